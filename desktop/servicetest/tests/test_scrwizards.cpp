// The service-test wizards: the check that keeps a script from being sent, the split of the
// run view and its panes, a user diagnostic's result documents made from a template, a run
// taken up after a restart, and a scheduled series (skipped, run, cancelled).
#include "appmainwnd.h"
#include "filemanager.h"
#include "instconfigbase.h"
#include "instinitstartup.h"
#include "linkharness.h"
#include "mainframe.h"
#include "reportdest.h"
#include "resources.h"
#include "sampleinformation.h"
#include "scranalysiscond.h"
#include "scranlscript.h"
#include "scranlstep.h"
#include "scrcontroller.h"
#include "scrreportopt.h"
#include "scrrptviews.h"
#include "scrrunview.h"
#include "scrsample.h"
#include "scrsampleinfo.h"
#include "scrscheddiag.h"
#include "scrselectstate.h"
#include "scrstatitems.h"
#include "scrsummary.h"
#include "scrwizard.h"
#include "servicetestanalysisstate.h"
#include "tempdir.h"
#include "tm1shot.h"
#include "tmtimer.h"
#include "viewframe.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace
{
void AddRecordings(CScrAnlScript& script, int nTables)
{
    for (int i = 0; i < nTables; ++i)
    {
        auto p = std::make_unique<CScrAnlStoreRecording>();
        p->m_Record.SetName(CStr((MakeFormat(L"T%03d") % i).str()));
        script.InsertStep(std::move(p), script.GetCount());
    }
}
} // namespace

TEST(CServiceTestSelection, SendsAScriptOnlyWhenTheModuleCanRunIt)
{
    struct SCase
    {
        int m_nTables;
        unsigned int m_uiText;
    };
    for (SCase const c : {SCase{0, CServiceTestSelectSamplesState::eNoStepsText}, SCase{128, 0},
                          SCase{129, CServiceTestSelectSamplesState::eTooManyTablesText}})
    {
        SCOPED_TRACE(c.m_nTables);
        CScrAnlScript script(0);
        AddRecordings(script, c.m_nTables);
        EXPECT_EQ(CServiceTestSelectSamplesState::CheckScript(script), c.m_uiText);
    }
}

TEST(CServiceTestRunView, ReadsTheSplitIntoItsRange)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        double m_dSplit;
    };
    for (SCase const c :
         {SCase{L"0.5", 0.5}, SCase{L"0.25", 0.25}, SCase{L"0.05", 0.1}, SCase{L"2", 0.9},
          SCase{L"-3", 0.1}, SCase{L"nan", 0.5}, SCase{L"inf", 0.5}, SCase{L"-inf", 0.5},
          SCase{L"", 0.5}, SCase{L"x", 0.5}})
    {
        SCOPED_TRACE(CStr(c.m_pszText).GetAsciiPtr());
        EXPECT_EQ(ParseBodyPos(CStr(c.m_pszText)), c.m_dSplit);
    }
}

namespace
{
class CTestUnit : public CInstConfigBase
{
public:
    explicit CTestUnit(CFileSpec hardware) : CInstConfigBase(1, 0), m_Hardware(std::move(hardware))
    {
    }
    CStr GetSerial() const override { return CStr(L"SN42"); }
    CFileSpec GetHardwareDir() const override { return m_Hardware; }

private:
    CFileSpec m_Hardware;
};

class CUserDiagnosticTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterScriptCatalogue(); }
    CUserDiagnosticTest() : m_pPrevious(GetDocumentFileManager())
    {
        SetDocumentFileManager(&m_Manager);
    }
    ~CUserDiagnosticTest() override { SetDocumentFileManager(m_pPrevious); }
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }

    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
    CFileManager* m_pPrevious;
};
} // namespace

// Each result takes the first free running number from the wizard's, which it keeps; the
// typed comment replaces the template's field 2, and field 3 is cleared.
TEST_F(CUserDiagnosticTest, AResultFromATemplateTakesTheNextNumberAndTheComment)
{
    CFileSpec const templateFile = Path(L"diag.ZEZ");
    {
        CScrSample doc(0, &m_Manager, templateFile, 4, false);
        ASSERT_TRUE(doc.IsOpened());
        doc.GetConditions().GetScript().InsertStep(std::make_unique<CScrAnlCommentStep>(), 0);
        doc.GetInfo().m_sShortText = L"d";
        doc.GetInfo().SetInfoFieldValue(2, CStr(L"template's"));
        doc.GetInfo().SetInfoFieldValue(3, CStr(L"third"));
        doc.SetStatus(CSampleBase::eStatusNotAnalysed);
        ASSERT_EQ(doc.Save(templateFile), 1);
    }
    auto pUnit = std::make_shared<CTestUnit>(Path(L"SN42.sst"));
    CUserDiagWizard wizard(nullptr, nullptr, pUnit);
    CFileSpec folder;
    folder.SetFolder(CStr(m_Dir.Folder()));
    wizard.GetReportDest()->SetFile(folder);
    wizard.GetRunningNumber() = 4;
    // Number 5 is taken already.
    std::ofstream(ToAnsi(m_Dir.Folder() + L"dSN4200005.ZEZ"));
    struct SCase
    {
        wchar_t const* m_pszComment;
        wchar_t const* m_pszName;
        std::uint16_t m_uwNext;
    };
    for (SCase const c :
         {SCase{L"first run", L"dSN4200004.ZEZ", 4}, SCase{L"second run", L"dSN4200006.ZEZ", 6}})
    {
        SCOPED_TRACE(CStr(c.m_pszName).GetAsciiPtr());
        CServiceTestSelectSamplesState state(wizard, wizard.GetSamples(), pUnit);
        CServiceTestSelectSamplesState::Comment() = CStr(c.m_pszComment);
        state.TemplateChosen(templateFile);
        EXPECT_EQ(state.GetResultFile().GetFileName().Text(), c.m_pszName);
        EXPECT_TRUE(state.Next());
        CScrSample* pResult = wizard.GetSamples()->GetScrSample(0);
        ASSERT_NE(pResult, nullptr);
        EXPECT_EQ(pResult->GetFileSpec().GetFileName().Text(), c.m_pszName);
        EXPECT_EQ(pResult->GetInfo().GetInfoFieldValue(2).Text(), c.m_pszComment);
        EXPECT_EQ(pResult->GetInfo().GetInfoFieldValue(3).Text(), L"");
        EXPECT_EQ(pResult->GetConditions().GetScript().GetCount(), 1u);
        EXPECT_EQ(wizard.GetRunningNumber(), c.m_uwNext);
        wizard.GetSamples()->Reset();
    }
}

using namespace NLinkTest;

namespace
{
constexpr int ciWizardChannel = 4;

// A running status in an operator wait, as the module sends it.
std::string WaitingStatus()
{
    std::string b(28, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    p[4] = 1;
    p[12] = 1;
    return b;
}

// A wizard on a script channel whose far end the test plays, in a unit's state file of its
// own and a configuration folder of its own (the resume lock is kept there).
class CServiceTestWizardRunTest : public CUserDiagnosticTest
{
protected:
    CServiceTestWizardRunTest()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {ciWizardChannel}, false)
    {
        char const* psz = std::getenv("XDG_CONFIG_HOME");
        m_sConfig = psz ? psz : "";
        m_fConfig = psz != nullptr;
        ::setenv("XDG_CONFIG_HOME", ToAnsi(m_Dir.Folder()).c_str(), 1);
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 900, 700});
    }
    ~CServiceTestWizardRunTest() override
    {
        while (IsRunOnceLocked())
            RunOnceUnlock();
        if (m_fConfig)
            ::setenv("XDG_CONFIG_HOME", m_sConfig.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    void SetUp() override
    {
        m_Link.Init();
        ASSERT_TRUE(RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp >= 1; }, 60000));
        RunFor(m_Medium, 300);
    }
    void FarSends(unsigned char ubID, std::string const& s)
    {
        m_Far.Channel(ciWizardChannel).Send(ubID, TBytes(s.begin(), s.end()));
        RunFor(m_Medium, 300);
    }
    std::size_t Sent(unsigned char ubID)
    {
        RunFor(m_Medium, 300);
        std::size_t n = 0;
        for (auto const& m : std::exchange(m_Far.Channel(ciWizardChannel).m_aReceived, {}))
            n += m.m_ubID == ubID ? 1 : 0;
        return n;
    }

    // A document whose program waits for the operator: its run stays running.
    void WriteWaitingDocument(CFileSpec const& document)
    {
        CScrSample doc(0, &m_Manager, document, 4, false);
        auto pWait = std::make_unique<CScrAnlWaitStep>();
        pWait->m_uiType = CScrAnlWaitStep::eOperator;
        doc.GetConditions().GetScript().InsertStep(std::move(pWait), 0);
        doc.SetStatus(CSampleBase::eStatusNotAnalysed);
        ASSERT_EQ(doc.Save(document), 1);
    }

    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    SStack m_Far;
    CWinModel m_model;
    CWnd* m_pMain = nullptr;
    std::string m_sConfig;
    bool m_fConfig = false;
};
} // namespace

// The program killed while its run waits for the operator: the wizard's record in the unit's
// state file holds the run; a new wizard (the program started again) asks the channel for a
// status and takes the run up when the module reports it running, with the prompt shown again,
// the unit busy and the buttons of a running run; the resume lock stays from Start on.
TEST_F(CServiceTestWizardRunTest, ARestartTakesTheRunUpFromTheUnitsStateFile)
{
    CFileSpec const document = Path(L"run.ZEZ");
    ASSERT_NO_FATAL_FAILURE(WriteWaitingDocument(document));
    CFileSpec const hardware = Path(L"SN42.sst");
    {
        auto pChannel = std::make_shared<CScrCommTransport>(&m_Link, ciWizardChannel - 4);
        auto pUnit = std::make_shared<CTestUnit>(hardware);
        CServiceTestWizard wizard(0, pChannel.get(), nullptr, pUnit, true);
        wizard.Start();
        EXPECT_TRUE(IsRunOnceLocked());
        wizard.GetSamples()->AssignSample(0, document, 4, false);
        auto* pSelect = dynamic_cast<CServiceTestSelectSamplesState*>(wizard.GetState());
        ASSERT_NE(pSelect, nullptr);
        ASSERT_TRUE(pSelect->Next());
        ASSERT_TRUE(wizard.IsRunState());
        EXPECT_EQ(Sent(CScrCommTransportBase::eRunProgram), 1u);
        FarSends(CScrCommTransportBase::eStatus, WaitingStatus());
        wizard.Refresh();
        // Killed: nothing of the wizard's end runs.
        wizard.GetSamples()->ReleaseAll();
    }
    auto pChannel = std::make_shared<CScrCommTransport>(&m_Link, ciWizardChannel - 4);
    auto pUnit = std::make_shared<CTestUnit>(hardware);
    CServiceTestWizard again(0, pChannel.get(), nullptr, pUnit, true);
    ASSERT_TRUE(again.IsRunState());
    EXPECT_EQ(Sent(CScrCommTransportBase::eReqStatus), 1u);
    // Taken up or waiting to be, the run offers what a running one does: Cancel, not Repeat,
    // Back or Close.
    auto const running = [&]
    {
        for (int iButton : {0, 1, 3})
            EXPECT_FALSE(again.IsButtonActive(iButton)) << iButton;
        EXPECT_TRUE(again.IsButtonActive(2));
    };
    running();
    FarSends(CScrCommTransportBase::eStatus, WaitingStatus());
    CServiceTestAnalysisState* pRun = again.GetRunState();
    ASSERT_NE(pRun, nullptr);
    EXPECT_FALSE(pRun->IsAwaitingStatus());
    EXPECT_NE(pRun->GetCtrl().GetWaitPrompt(), nullptr);
    EXPECT_TRUE(pUnit->IsBusy());
    EXPECT_TRUE(IsRunOnceLocked());
    running();
}

namespace
{
// A wizard whose view makes its content again on every refresh, as the frame's view does,
// and that counts each offer of Repeat, Back or Close while its run state is there.
class CViewedWizard : public CServiceTestWizard
{
public:
    using CServiceTestWizard::CServiceTestWizard;
    void UpdateButtons() override
    {
        CServiceTestWizard::UpdateButtons();
        SetupButtons(m_nStateId);
    }
    void EnableButton(int iButton, bool fEnable) override
    {
        if (fEnable && iButton != 2 && IsRunState())
            ++m_iOffered;
        CServiceTestWizard::EnableButton(iButton, fEnable);
    }
    int m_iOffered = 0;
};
} // namespace

// A run that starts offers Cancel at once: the buttons of an ended run, set up with its view
// before the run counts as started, would take a Close that came meanwhile and do nothing.
TEST_F(CServiceTestWizardRunTest, AStartingRunNeverOffersCloseRepeatOrBack)
{
    CFileSpec const document = Path(L"run.ZEZ");
    ASSERT_NO_FATAL_FAILURE(WriteWaitingDocument(document));
    auto pChannel = std::make_shared<CScrCommTransport>(&m_Link, ciWizardChannel - 4);
    auto pUnit = std::make_shared<CTestUnit>(Path(L"SN42.sst"));
    CViewedWizard wizard(0, pChannel.get(), nullptr, pUnit, true);
    wizard.Start();
    wizard.GetSamples()->AssignSample(0, document, 4, false);
    auto* pSelect = dynamic_cast<CServiceTestSelectSamplesState*>(wizard.GetState());
    ASSERT_NE(pSelect, nullptr);
    ASSERT_TRUE(pSelect->Next());
    ASSERT_TRUE(wizard.IsRunState());
    EXPECT_EQ(wizard.m_iOffered, 0);
    for (int iButton : {0, 1, 3})
        EXPECT_FALSE(wizard.IsButtonActive(iButton)) << iButton;
    EXPECT_TRUE(wizard.IsButtonActive(2));
    EXPECT_EQ(Sent(CScrCommTransportBase::eRunProgram), 1u);
    wizard.GetSamples()->ReleaseAll();
}

namespace
{
class CRunViewFrame : public CVXViewFrame
{
public:
    bool SetupFrame() override { return true; }
};

using CServiceTestRunViewPanes = CUserDiagnosticTest;
} // namespace

// The chosen collection's panes list its entries and show the chosen ones: two or more
// entries make a second pane, which starts at the second entry.
TEST_F(CServiceTestRunViewPanes, ShowTheChosenEntriesOfTheChosenCollection)
{
    CWinModel model;
    CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 900, 700});
    SetAppMainWnd(pMain);
    CScrSample doc(0, &m_Manager, Path(L"run.ZEZ"), 4, false);
    ASSERT_TRUE(doc.IsOpened());
    AddRecordings(doc.GetConditions().GetScript(), 1);
    CScrRptList& list = doc.GetReportOptions().GetList();
    list.RemoveAll();
    auto pData = std::make_unique<CScrRptData>(0);
    pData->m_sDataSource = L"T000";
    for (wchar_t const* psz : {L"Mean", L"Drift", L"Spread"})
    {
        auto pItem = std::make_unique<CScrRpt1DStat>(0);
        pItem->m_sTitle = psz;
        pData->m_vItems.push_back(std::move(pItem));
    }
    auto pSummary = std::make_unique<CScrRptSummary>(0);
    pSummary->m_apSubRpts.push_back(std::make_unique<CScrSummarySubRpt>(0, pSummary.get()));
    pSummary->m_apSubRpts.back()->m_sTitle = L"Ratio";
    auto pLog = std::make_unique<CScrRptLog>();
    pLog->m_sTitle = L"Run log";
    list.Insert(std::move(pData), 0);
    list.Insert(std::move(pSummary), 1);
    list.Insert(std::move(pLog), 2);

    auto* pFrame = new CRunViewFrame;
    ASSERT_TRUE(pFrame->CreateFrame(SRect{0, 0, 820, 600}));
    auto* pView = new CServiceTestAnalysisStateView(nullptr, pFrame, &doc);
    ASSERT_EQ(pView->GetCollections().size(), 3u);
    // What each pane shows, "-" for no pane or no entry view.
    auto const shown = [&]
    {
        std::wstring s;
        for (int i = 0; i < 2; ++i)
        {
            auto const* p = dynamic_cast<CScrRptDataView const*>(pView->GetBody().Pane(i).get());
            s += (i ? L"|" : L"") + (p && p->GetEntryView()
                                         ? p->GetEntryView()->GetReportType()->GetName().Text()
                                         : std::wstring(L"-"));
        }
        return s;
    };
    // Its own style: the frame itself is not shown.
    auto const visible = [&](int iId)
    { return (pView->GetSafeWnd()->GetDlgItem(iId)->GetStyle() & eWsVisible) != 0; };
    struct SStep
    {
        int m_iCollection; // chosen, or -1 for a part chosen in the second pane
        int m_iPart;
        wchar_t const* m_pszShown;
        int m_nParts;
        bool m_fSecondCombo;
    } const aSteps[] = {
        {0, 0, L"Mean|Drift", 3, true}, {-1, 2, L"Mean|Spread", 3, true},
        {1, 0, L"Ratio|-", 1, false},   {2, 0, L"Run log|-", 1, false},
        {0, 0, L"Mean|Drift", 3, true},
    };
    for (SStep const& c : aSteps)
    {
        SCOPED_TRACE(c.m_pszShown);
        if (c.m_iCollection >= 0)
            pView->ChooseCollection(static_cast<std::size_t>(c.m_iCollection));
        else
            pView->ChoosePart(1, c.m_iPart);
        EXPECT_EQ(shown(), c.m_pszShown);
        EXPECT_EQ(pView->GetPartCount(), c.m_nParts);
        EXPECT_TRUE(visible(CServiceTestAnalysisStateView::eFirstComboId));
        EXPECT_EQ(visible(CServiceTestAnalysisStateView::eSecondComboId), c.m_fSecondCombo);
    }
    // The entry views are the frame's windows: over the view's pane and in front of the view,
    // also where the frame has placed the view below its header.
    pView->GetSafeWnd()->MoveWindow(SRect{0, 80, 820, 560});
    pView->ChooseCollection(2);
    auto const* pLogPane = dynamic_cast<CScrRptDataView const*>(pView->GetBody().Pane(0).get());
    ASSERT_TRUE(pLogPane && pLogPane->GetEntryView() && pLogPane->GetEntryView()->GetSafeWnd());
    CWnd const* pEntry = pLogPane->GetEntryView()->GetSafeWnd();
    EXPECT_EQ(pEntry->GetRect().m_left, CServiceTestAnalysisStateView::eMargin);
    EXPECT_EQ(pEntry->GetRect().m_top, 80 + CServiceTestAnalysisStateView::eTop);
    std::vector<TWndHandle> const& siblings = pFrame->GetSafeWnd()->GetChildren();
    auto const place = [&](TWndHandle h)
    { return std::find(siblings.begin(), siblings.end(), h) - siblings.begin(); };
    EXPECT_LT(place(pEntry->GetHandle()), place(pView->GetSafeWnd()->GetHandle()));
    model.DestroyWindow(pFrame->GetSafeWnd()->GetHandle());
    SetAppMainWnd(nullptr);
}

namespace
{
std::uint32_t g_ulTimerMs = 1000;
std::uint32_t TimerClock()
{
    return g_ulTimerMs;
}

// A scheduled series on the test's timer clock, with the program's dialogs; the operator's
// answers come from the modal loop's idle work.
class CSchedDiagWizardTest : public CServiceTestWizardRunTest
{
protected:
    CSchedDiagWizardTest()
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        m_model.SetResourceSource(source);
        SetAppMainWnd(m_pMain);
        SetTimeSource(&TimerClock);
        m_iIdle = m_model.AddIdleHandler([this](int) { return Answer(); });
    }
    ~CSchedDiagWizardTest() override
    {
        m_model.RemoveIdleHandler(m_iIdle);
        SetTimeSource(nullptr);
        SetAppMainWnd(nullptr);
    }
    CFileSpec Document(std::wstring const& sName, bool fSkippable)
    {
        CFileSpec const path = Path(sName);
        CScrSample doc(0, &m_Manager, path, 4, false);
        doc.GetConditions().GetScript().InsertStep(std::make_unique<CScrAnlCommentStep>(), 0);
        doc.GetInfo().m_wSkippable = fSkippable ? 1 : 0;
        doc.SetStatus(CSampleBase::eStatusNotAnalysed);
        EXPECT_EQ(doc.Save(path), 1);
        return path;
    }
    CWnd* Question() const
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p != m_pMain && p->GetDlgItem(1007))
                return p;
        return nullptr;
    }
    // Each question in turn: its text kept, then Cancel pressed or the countdown let run out.
    bool Answer()
    {
        CWnd* pQuestion = Question();
        if (!pQuestion || m_answers.empty())
            return false;
        m_asAsked.push_back(pQuestion->GetDlgItem(1007)->GetText());
        bool const fWait = m_answers.front();
        m_answers.erase(m_answers.begin());
        if (fWait)
        {
            g_ulTimerMs += 60000 - 1;
            CTimeOneShot::Tick();
            // Not yet: a minute is the countdown.
            EXPECT_EQ(Question(), pQuestion);
            g_ulTimerMs += 1;
            CTimeOneShot::Tick();
        }
        else
            pQuestion->GetDlgItem(2)->SendMessage(eBmClick);
        return false;
    }

    int m_iIdle = 0;
    std::vector<bool> m_answers; // true: nobody answers
    std::vector<std::wstring> m_asAsked;
};
} // namespace

// Skippable diagnostics with the ask flag: one skipped on Cancel, one when nobody answered in
// its minute; with the flag clear one is skipped unasked; then the series ends and lets the
// unit go.
TEST_F(CSchedDiagWizardTest, SkipsASkippableDiagnosticOnCancelOrWhenTheCountdownRunsOut)
{
    auto pUnit = std::make_shared<CTestUnit>(Path(L"SN42.sst"));
    CSchedDiagWizard wizard(nullptr, nullptr, pUnit);
    CFileSpec const a = Document(L"a.ZEZ", true);
    CFileSpec const b = Document(L"b.ZEZ", true);
    wizard.SetSchedule({a, b});
    wizard.SetAsk(1);
    wizard.SetCountdown(1);
    m_answers = {false, true};
    wizard.Start();
    ASSERT_EQ(m_asAsked.size(), 2u);
    EXPECT_NE(m_asAsked[0].find(a.GetPath().Text() + L"\n"), std::wstring::npos);
    EXPECT_NE(m_asAsked[1].find(b.GetPath().Text()), std::wstring::npos);
    EXPECT_EQ(Question(), nullptr);
    EXPECT_EQ(wizard.GetStateId(), CServiceTestWizard::eEndedState);
    EXPECT_FALSE(pUnit->IsBusy());
    EXPECT_EQ(wizard.GetSamples()->GetScrSample(0), nullptr);
    EXPECT_EQ(Sent(CScrCommTransportBase::eRunProgram), 0u);

    m_asAsked.clear();
    wizard.SetSchedule({Document(L"c.ZEZ", true)});
    wizard.SetAsk(0);
    wizard.Start();
    EXPECT_TRUE(m_asAsked.empty());
    EXPECT_EQ(wizard.GetStateId(), CServiceTestWizard::eEndedState);
    EXPECT_FALSE(pUnit->IsBusy());
}

// A diagnostic that cannot be skipped runs at once; a cancel the operator confirmed in it (the
// prompt panel sets the stop flag) ends the series when the run ends: the next document does
// not run.
TEST_F(CSchedDiagWizardTest, RunsOneThatCannotBeSkippedAndAConfirmedCancelEndsTheSeries)
{
    auto pChannel = std::make_shared<CScrCommTransport>(&m_Link, ciWizardChannel - 4);
    auto pUnit = std::make_shared<CTestUnit>(Path(L"SN42.sst"));
    CSchedDiagWizard wizard(pChannel.get(), nullptr, pUnit);
    CFileSpec const first = Document(L"first.ZEZ", false);
    wizard.SetSchedule({first, Document(L"second.ZEZ", false)});
    wizard.Start();
    ASSERT_TRUE(wizard.IsRunState());
    EXPECT_TRUE(pUnit->IsBusy());
    ASSERT_NE(wizard.GetSamples()->GetScrSample(0), nullptr);
    EXPECT_EQ(wizard.GetSamples()->GetScrSample(0)->GetFileSpec(), first);
    EXPECT_EQ(Sent(CScrCommTransportBase::eRunProgram), 1u);
    EXPECT_EQ(wizard.GetSchedule().size(), 1u);

    wizard.GetSamples()->SetOneValue(1);
    // What the run's end does.
    wizard.Start();
    EXPECT_EQ(wizard.GetStateId(), CServiceTestWizard::eEndedState);
    EXPECT_FALSE(pUnit->IsBusy());
    EXPECT_EQ(Sent(CScrCommTransportBase::eRunProgram), 0u);
}

// A scheduled start's result documents: each a copy of its template under the next free name
// of the serial in the entry's folder; a template that does not open gives none.
TEST_F(CUserDiagnosticTest, AScheduledResultIsTheTemplateUnderTheNextFreeNameInTheFolder)
{
    CFileSpec const templateFile = Path(L"diag.ZEZ");
    {
        CScrSample doc(0, &m_Manager, templateFile, 4, false);
        doc.GetConditions().GetScript().InsertStep(std::make_unique<CScrAnlCommentStep>(), 0);
        doc.GetInfo().m_sShortText = L"d";
        doc.SetStatus(CSampleBase::eStatusNotAnalysed);
        ASSERT_EQ(doc.Save(templateFile), 1);
    }
    std::filesystem::create_directories(ToAnsi(m_Dir.Folder() + L"Daily"));
    CStr const sFolder(m_Dir.Folder() + L"Daily/");
    CFileSpec const first = MakeScheduledResult(templateFile, 0, CStr(L"SN42"), sFolder);
    CFileSpec const second = MakeScheduledResult(templateFile, 0, CStr(L"SN42"), sFolder);
    EXPECT_EQ(first.GetPath().Text(), sFolder.Text() + L"dSN4200000.ZEZ");
    EXPECT_EQ(second.GetPath().Text(), sFolder.Text() + L"dSN4200001.ZEZ");
    CScrSample result(0, &m_Manager, second, 3, false);
    ASSERT_TRUE(result.IsOpened());
    EXPECT_EQ(result.GetConditions().GetScript().GetCount(), 1u);
    EXPECT_TRUE(MakeScheduledResult(Path(L"none.ZEZ"), 0, CStr(L"SN42"), sFolder).IsEmpty());
}
