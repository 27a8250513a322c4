// What the start-up handshake's tests put around it: an owner that records what the
// handshake tells the unit start-up, and the message boxes answered by the test (a log
// interface of its own behind a logger installed for the test's lifetime).
#pragma once

#include "comminstinitbase.h"
#include "logger.h"
#include "loguiinterface.h"
#include "msgbox.h"
#include "programpath.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace NStartupTest
{
using TEvents = std::vector<std::string>;

inline std::string Narrow(CStr const& s)
{
    std::string out;
    for (wchar_t c : s.Text())
        out += static_cast<char>(c);
    return out;
}

class COwner : public CCommInstInitBase
{
public:
    CStr GetUnitTitle() override { return CStr(L"Unit 1 (T1)"); }
    void OnStartupDone(bool f) override { Note(f ? "done 1" : "done 0"); }
    void OnStartupFailed() override { Note("failed"); }
    bool OnLinkFailing(int i) override
    {
        Note("failing " + std::to_string(i));
        return CCommInstInitBase::OnLinkFailing(i);
    }
    void ShowUnitMessage(int i) override { Note("message " + std::to_string(i)); }
    void SetProgressText(int i) override { Note("progress " + std::to_string(i)); }
    void SetProgressStatus(CStr const&) override {}
    void SetProgressBootVersion(CStr const& s) override { m_sBoot = Narrow(s); }
    void SetProgressAppVersion(CStr const& s) override { m_sApp = Narrow(s); }
    void CloseProgressDialog() override { Note("close"); }
    CWnd* GetProgressWindow() override { return nullptr; }

    bool IsDone() const
    {
        for (std::string const& s : m_aEvents)
            if (s.starts_with("done"))
                return true;
        return false;
    }

    void Note(std::string s) { m_aEvents.push_back(std::move(s)); }
    TEvents m_aEvents;
    std::string m_sBoot;
    std::string m_sApp;
};

struct SLogged
{
    std::vector<std::string> m_aQuestions;
    std::vector<std::string> m_aLog;
    std::deque<int> m_aAnswers; // No once they run out
};

class CTestLogUI : public CLogUIInterface
{
public:
    CTestLogUI(SLogged& logged, CFileSpec log) : m_Logged(logged), m_Log(std::move(log)) {}
    CFileSpec GetLogFile() override { return m_Log; }
    unsigned int GetMaxLogSize() override { return 409600; }
    void AddLine(CStr const&) override {}
    int ShowLogWindow(bool) override { return 0; }
    int Show(CStr const& sText, int iKind, CWnd*, bool) override
    {
        if (iKind == eMsgLog)
            m_Logged.m_aLog.push_back(Narrow(sText));
        if (iKind != eMsgAskYesNo)
            return eAnswerOkYes;
        m_Logged.m_aQuestions.push_back(Narrow(sText));
        if (m_Logged.m_aAnswers.empty())
            return eAnswerNo;
        int const i = m_Logged.m_aAnswers.front();
        m_Logged.m_aAnswers.pop_front();
        return i;
    }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    SLogged& m_Logged;
    CFileSpec m_Log;
};

// A logger of the test's own whose message boxes the test answers, its log beside the
// program file given; the program's logger comes back when it goes.
class CAnsweringLogger
{
public:
    explicit CAnsweringLogger(CFileSpec const& program)
        : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        SetProgramFileSpec(program);
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CTestLogUI>(m_Logged, log); });
        CMsgBox::OpenLog();
    }
    ~CAnsweringLogger()
    {
        CLogger::SetInstance(m_pOldLogger);
        SetProgramFileSpec(CFileSpec());
    }
    CAnsweringLogger(CAnsweringLogger const&) = delete;
    CAnsweringLogger& operator=(CAnsweringLogger const&) = delete;

    SLogged m_Logged;

private:
    std::shared_ptr<CLogger> m_pOldLogger;
};

inline constexpr char cszUpdateQuestion[] =
    "Unit 1 (T1) runs other software than this installation. Install this installation's "
    "software on the instrument now?";
} // namespace NStartupTest
