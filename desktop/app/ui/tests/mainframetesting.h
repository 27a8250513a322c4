// The main frame as the program runs it: the application object starts on the window model
// with a program folder and settings of the test's own, registers the program's document
// kinds, and runs the test's script in its message loop. The instrument system is a record
// of what the frame asked of it.
#pragma once

#include "baseapp.h"
#include "defaults.h"
#include "filesubsystem.h"
#include "mainframebase.h"
#include "programtesting.h"
#include "sampleevents.h"
#include "zmenu.h"

#include "../../../document/tests/textdocument.h"

#include <functional>
#include <memory>
#include <vector>

// What the frame asked of the instrument system and the interpreter.
struct SInstrumentRecord
{
    std::vector<int> m_vecStarted;
    std::vector<std::uint32_t> m_vecTimeouts;
    int m_iCloseQuestions = 0;
    int m_iShutDowns = 0;
    bool m_fMayClose = true;
    bool m_fUserAllowed = true;
    CStr m_sInterpreterHome;
    std::function<void()> m_fnDuringShutDown;
};

inline SInstrumentRecord& InstrumentRecord()
{
    static SInstrumentRecord s_Record;
    return s_Record;
}

// Events of one kind as a server fires them; never takes them from the others.
struct CEventRecorder
{
    int OnEvent(zEvent* pEvent)
    {
        m_vecIds.push_back(pEvent->m_nId);
        m_vecParams.push_back(pEvent->m_nParam);
        return 0;
    }
    std::vector<std::uint32_t> m_vecIds;
    std::vector<std::uint32_t> m_vecParams;
};

// A default sample that tells the observers each time it has written itself, as samples do.
class CTellingSample : public CTextDocument
{
public:
    using CTextDocument::CTextDocument;
    // Its editor is an empty page, enough for its frame to stand.
    int CreateBasicEditor(CContainer*) override { return 1; }
    int Save(CFileSpec const& path) override
    {
        ++m_iSaves;
        int const iResult = CTextDocument::Save(path);
        CSampleEvtNotify::NotifySaved(GetFileSpec(), nullptr);
        return iResult;
    }
    int m_iSaves = 0;
};

class CFrameTestApp : public CBaseApp
{
public:
    CCoordSubset* CreateDefaultSample(CFileManager& manager, CFileSpec const& file,
                                      int iMode) override
    {
        return MakeTestDefaultSample<CTellingSample>(manager, file, iMode);
    }
    void RegisterModel() override {}
    CMainFrameBase* CreateMainFrame() override
    {
        return new CMainFrameBase(CMainFrameBase::eDefaultIconId, nullptr);
    }
    CFileSubsystem* CreateFileSubsystem() override { return new CFileSubsystem(CStr(L"4175")); }
    // The program's registrations, in its order.
    void SetUpMainFrame(CMainFrameBase* pFrame) override
    {
        pFrame->RegisterDocumentKind(1401, 1401, CStr(L"*.SMP"), true, true);
        if (InstrumentRecord().m_fUserAllowed)
        {
            pFrame->RegisterDocumentKind(1401, 1420, CStr(L"*.MTH"), false, true);
            pFrame->RegisterDocumentKind(1401, 1403, CStr(L"*.ANC"), false, false);
            pFrame->RegisterDocumentKind(1401, 1404, CStr(L"*.RPO"), false, false);
            pFrame->RegisterDocumentKind(1401, 1419, CStr(L"*.CUP"), false, false);
            pFrame->RegisterDocumentKind(596, 596, CStr(L"*.SPC"), false, false);
        }
        pFrame->RegisterStatusMask(1401, 7);
    }
    void StartInstruments() override {}
};

class MainFrameTest : public CProgramTest
{
protected:
    MainFrameTest()
    {
        InstrumentRecord() = {};
        SMainFrameHooks& hooks = GetMainFrameHooks();
        hooks.m_pfnSetRetransmitTimeout = [](std::uint32_t ulMs)
        { InstrumentRecord().m_vecTimeouts.push_back(ulMs); };
        hooks.m_pfnStartInstrumentManager = [](int i)
        { InstrumentRecord().m_vecStarted.push_back(i); };
        hooks.m_pfnCanInstrumentsClose = [](int)
        {
            ++InstrumentRecord().m_iCloseQuestions;
            return InstrumentRecord().m_fMayClose;
        };
        hooks.m_pfnShutDownInstruments = []
        {
            ++InstrumentRecord().m_iShutDowns;
            if (InstrumentRecord().m_fnDuringShutDown)
                InstrumentRecord().m_fnDuringShutDown();
        };
        hooks.m_pfnSetInterpreterHome = [](CStr const& s)
        { InstrumentRecord().m_sInterpreterHome = s; };
        hooks.m_pfnIsUserAllowed = [] { return InstrumentRecord().m_fUserAllowed; };
        WriteSettings();
    }
    ~MainFrameTest() override
    {
        m_pApp.reset();
        InstrumentRecord() = {};
    }

    // Runs the script given so far in the program's loop; the program ends when it runs out.
    int Run() { return m_pApp->RunApplication(m_model); }
    // Only while the program runs.
    CMainFrameBase& Frame() const { return *m_pApp->GetMainFrame(); }
    TWndHandle FrameHandle() const { return Frame().GetSafeHwnd(); }
    zMenu& Menu() const { return *m_pApp->GetMainMenu(); }
    void SendCommand(unsigned int uId, unsigned int uCode = 0)
    {
        m_model.SendMessage(FrameHandle(), eWmCommand, static_cast<TWParam>(uId | (uCode << 16)));
    }

    std::unique_ptr<CFrameTestApp> m_pApp = std::make_unique<CFrameTestApp>();
};
