// A user interface of the application log for tests: it shows nothing, keeps each message
// and answers questions from the test's list.
#pragma once

#include "logger.h"
#include "loguiinterface.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

struct SShown
{
    int m_iKind;
    std::wstring m_sText;
};

// Shows nothing: keeps each message and answers questions from the test's list (No or
// Cancel once it runs out).
class CAnsweringLogUI : public CLogUIInterface
{
public:
    CAnsweringLogUI(std::vector<SShown>& shown, std::deque<int>& answers, CFileSpec log)
        : m_Shown(shown), m_Answers(answers), m_Log(std::move(log))
    {
    }
    CFileSpec GetLogFile() override { return m_Log; }
    unsigned int GetMaxLogSize() override { return 409600; }
    void AddLine(CStr const&) override {}
    int ShowLogWindow(bool) override { return 0; }
    int Show(CStr const& sText, int iKind, CWnd*, bool) override
    {
        if (iKind == eMsgLog)
            return eAnswerOkYes;
        m_Shown.push_back({iKind, sText.Text()});
        if (iKind != eMsgAskYesNo && iKind != eMsgAskOkCancel && iKind != eMsgAskYesNoCancel)
            return eAnswerOkYes;
        if (m_Answers.empty())
            return iKind == eMsgAskYesNo ? eAnswerNo : eAnswerCancel;
        int const i = m_Answers.front();
        m_Answers.pop_front();
        return i;
    }
    bool ReplacePostedText(CStr const&, CStr const&) override { return false; }

private:
    std::vector<SShown>& m_Shown;
    std::deque<int>& m_Answers;
    CFileSpec m_Log;
};
