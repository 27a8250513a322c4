// Scheduled diagnostic starts on the settings hub's clock, in a time zone the test sets:
// when an entry is due, how long the schedule timer waits, the started flags over a window
// past midnight, a busy unit, and the countdown dialog that starts the tests unless skipped.
#include "schedstart.h"

#include "instrumentcontroller.h"
#include "unitwindowrig.h"

#include "tm1shot.h"
#include "tmtimer.h"

#include <cstdlib>
#include <ctime>

using namespace NUnitWindowTest;

namespace
{
// Two separate clocks: g_tNow is wall time in seconds for the schedule, g_ulMs runs the timers in
// milliseconds. Setting one leaves the other alone, so a test can move to a time of day without
// letting a countdown expire.
TTime64 g_tNow = 0;
std::uint32_t g_ulMs = 1000;

TTime64 HubClock()
{
    return g_tNow;
}
std::uint32_t TimerClock()
{
    return g_ulMs;
}

// A local time of 10 March 2026 (a Tuesday) or of another day of that month.
TTime64 At(int iHour, int iMinute, int iSecond = 0, int iDay = 10)
{
    // mktime reads the local zone, so the fixture must have set TZ before a test calls this. Years
    // count from 1900 and months from 0, hence 2 for March.
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = iDay;
    tm.tm_hour = iHour;
    tm.tm_min = iMinute;
    tm.tm_sec = iSecond;
    tm.tm_isdst = -1;
    return static_cast<TTime64>(std::mktime(&tm));
}

// Keeps the schedule in memory and counts the saves and reloads. As the tests use it, entry 0 is
// monthly, 1 weekly, 2 daily and 3 runs once.
class CFakeSchedule : public CUnitDiagSchedule
{
public:
    SScheduleEntry const& GetEntry(int i) const override { return m_aEntries[i]; }
    bool IsStarted(int i) const override { return m_afStarted[i]; }
    void SetStarted(int i, bool f) override
    {
        m_afStarted[i] = f;
        // Counts each setting to true, even of a flag that is true already, so a second start
        // within one window cannot hide behind the flag.
        m_iStarts += f ? 1 : 0;
    }
    std::uint16_t GetWeekday() const override { return m_wWeekday; }
    std::uint16_t GetMonthDay() const override { return m_wMonthDay; }
    void ResetEntry(int i) override
    {
        m_aEntries[i] = SScheduleEntry();
        m_afStarted[i] = false;
    }
    CStr GetFolder(int i) const override
    {
        return CStr(L"/results/") + CStr(static_cast<unsigned int>(eFolderFirstText + i)) + L"/";
    }
    void CreateFolders() override {}
    // Gives the user's answer to the edit without opening a dialog.
    bool Edit() override { return m_fConfirm; }
    bool Reload() override
    {
        ++m_iReloads;
        return true;
    }
    bool Save() override
    {
        ++m_iSaves;
        return true;
    }

    // The tests pass times dated 10 March, yet expect the daily entry to start or wait on later
    // days too; what counts there is the time of day.
    void Enable(int i, TTime64 tStart, TTime64 tEnd,
                std::vector<std::wstring> const& files = {L"/templates/leak.SST"})
    {
        m_aEntries[i].m_tStart = tStart;
        m_aEntries[i].m_tEnd = tEnd;
        m_aEntries[i].m_files.clear();
        for (std::wstring const& s : files)
            m_aEntries[i].m_files.emplace_back(CStr(s));
    }

    SScheduleEntry m_aEntries[eEntryCount];
    bool m_afStarted[eEntryCount] = {};
    std::uint16_t m_wWeekday = 2;  // Tuesday
    std::uint16_t m_wMonthDay = 9; // the 10th
    bool m_fConfirm = false;
    int m_iStarts = 0;
    int m_iSaves = 0;
    int m_iReloads = 0;
};
// Points at the schedule made last and does not own it; a new system in a test moves it on to that
// system's schedule.
CFakeSchedule* g_pSchedule = nullptr;

std::unique_ptr<CUnitDiagSchedule> MakeSchedule(std::shared_ptr<CInstConfigBase> const&)
{
    auto p = std::make_unique<CFakeSchedule>();
    // Taken before the pointer is handed over to the caller.
    g_pSchedule = p.get();
    return p;
}

struct SWizard : CSchedDiagRun
{
    // The new list replaces the old one while m_iRuns goes on counting, so a repeated start is
    // noticed.
    void SetSchedule(std::vector<CFileSpec> const& files) override
    {
        m_aFiles.clear();
        for (CFileSpec const& f : files)
            m_aFiles.push_back(f.GetPath().Text());
        ++m_iRuns;
    }
    void SetAsk(std::uint16_t w) override { m_wAsk = w; }
    void SetCountdown(std::uint16_t w) override { m_wCountdown = w; }

    std::vector<std::wstring> m_aFiles;
    int m_iRuns = 0;
    std::uint16_t m_wAsk = 0;
    std::uint16_t m_wCountdown = 0;
};

class CRunController : public CInstrumentControllerBase
{
public:
    explicit CRunController(std::shared_ptr<CInstConfigBase> pConfig)
        : CInstrumentControllerBase(std::move(pConfig), g_AnalysisWindowKind)
    {
    }
    void NewFrame() override { ++m_iShown; }
    int m_iShown = 0;
};

// The folder already ends in a slash: SN7, /templates/leak.SST and type 0 give
// /results/Daily/SN7-leak.SST-0.
CFileSpec MakeResult(CFileSpec const& templ, int iScriptType, CStr const& sSerial,
                     CStr const& sFolder)
{
    return CFileSpec(sFolder + sSerial + L"-" + templ.GetFileName() +
                     CStr(MakeFormat(L"-%d") % iScriptType));
}

class ScheduledStarts : public CUnitWindowTest
{
protected:
    ScheduledStarts()
    {
        // The old value is copied because a later setenv may invalidate the pointer from getenv;
        // the flag tells an unset variable from an empty one.
        char const* psz = std::getenv("TZ");
        m_fHadZone = psz != nullptr;
        if (psz)
            m_sZone = psz;
        // Three hours east of UTC, no summer time: the times of day are this zone's.
        setenv("TZ", "XST-3", 1);
        tzset();
        // The clocks, factories and hooks go in before MakeSystem, so that the system can find
        // them from its first step.
        CDefaults::Instance().SetClock(&HubClock);
        SetTimeSource(&TimerClock);
        SetDiagScheduleFactory(&MakeSchedule);
        SetScheduledResultMaker(&MakeResult);
        CInstrumentSystemBase::SetScheduleHooks(&RunScheduledStarts, &EditDiagnosticSchedule);
        m_pSystem = MakeSystem();
        m_pController = std::make_shared<CRunController>(m_pSystem->GetConfig());
        m_pSystem->CreateServiceTestController(3, m_pController, &m_Wizard);
    }
    ~ScheduledStarts() override
    {
        // The system ends first, while the clocks and hooks it may use are still in place; after
        // that the settings are taken back.
        m_pSystem.reset();
        m_pController.reset();
        CInstrumentSystemBase::SetScheduleHooks(nullptr, nullptr);
        SetScheduledResultMaker(nullptr);
        SetDiagScheduleFactory(nullptr);
        SetTimeSource(nullptr);
        CDefaults::Instance().SetClock(nullptr);
        if (m_fHadZone)
            setenv("TZ", m_sZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        g_pSchedule = nullptr;
    }

    CFakeSchedule& Schedule() { return *g_pSchedule; }
    CTimeOneShot& Timer() { return m_pSystem->GetScheduleTimer(); }
    void RunAt(TTime64 t)
    {
        g_tNow = t;
        m_pSystem->RunScheduledStarts();
    }
    // The countdown dialog of a scheduled start, when one is open.
    CWnd* Dialog() const
    {
        // The dialog is recognised by its control 1007, which holds the message text; the main
        // window is left out.
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p != m_pMain && p->GetDlgItem(1007))
                return p;
        return nullptr;
    }
    // Moves the timer clock and ticks at once, so a timer that has come due fires within this
    // call.
    void Advance(std::uint32_t ulMs)
    {
        g_ulMs += ulMs;
        CTimeOneShot::Tick();
    }

    bool m_fHadZone = false;
    std::string m_sZone;
    SWizard m_Wizard;
    std::unique_ptr<CInstrumentSystemBase> m_pSystem;
    std::shared_ptr<CRunController> m_pController;
};
} // namespace

TEST_F(ScheduledStarts, TheTimerWaitsForTheNearestWindow)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::vector<int> m_aiEnabled; // entry, window start hour:minute, end hour:minute
        TTime64 m_tNow;
        int m_iStarted;         // -1: none
        std::uint32_t m_ulWait; // 0: the timer stays stopped
    };
    // Five numbers describe an entry; this fills them in for entry 2, the daily one.
    auto const daily = [](int h1, int m1, int h2, int m2) {
        return std::vector<int>{2, h1, m1, h2, m2};
    };
    // Waits below 7,200 s are taken exactly, longer ones are cut to one hour: from 10:00:01 to
    // 12:00 is 7,199 s and gives 7199000, while a second earlier the timer gets 3600000. On the
    // 12th the daily entry is 1,800 s away, so it decides over the weekly one.
    SCase const aCases[] = {
        {"before its window", daily(9, 0, 9, 30), At(8, 45), -1, 900000},
        {"at its start", daily(9, 0, 9, 30), At(9, 0), 2, 0},
        {"after midnight in a window over midnight", daily(23, 0, 1, 0), At(0, 30), 2, 0},
        {"after its window", daily(9, 0, 9, 30), At(9, 31), -1, 3600000},
        {"monthly on another day", {0, 9, 0, 11, 0}, At(10, 0, 0, 11), -1, 3600000},
        {"monthly on its day", {0, 9, 0, 11, 0}, At(10, 0), 0, 0},
        {"weekly on another day", {1, 9, 0, 11, 0}, At(10, 0, 0, 12), -1, 3600000},
        {"a wait of 7,200 s", daily(12, 0, 13, 0), At(10, 0), -1, 3600000},
        {"a wait of 7,199 s", daily(12, 0, 13, 0), At(10, 0, 1), -1, 7199000},
        {"the smaller of two waits",
         {2, 10, 30, 11, 0, 1, 9, 0, 11, 0},
         At(10, 0, 0, 12),
         -1,
         1800000},
        {"nothing to run", {}, At(10, 0), -1, 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        m_pSystem = MakeSystem();
        // Adding 4 to k, not taking 4 from the size, matters for the empty list, where the
        // unsigned difference would wrap round.
        for (std::size_t k = 0; k + 4 < c.m_aiEnabled.size(); k += 5)
            Schedule().Enable(c.m_aiEnabled[k], At(c.m_aiEnabled[k + 1], c.m_aiEnabled[k + 2]),
                              At(c.m_aiEnabled[k + 3], c.m_aiEnabled[k + 4]));
        RunAt(c.m_tNow);
        for (int i = 0; i < CUnitDiagSchedule::eEntryCount; ++i)
        {
            EXPECT_EQ(Schedule().IsStarted(i), i == c.m_iStarted) << i;
        }
        EXPECT_EQ(Timer().IsRunning(), c.m_ulWait != 0);
        if (c.m_ulWait != 0)
        {
            EXPECT_EQ(Timer().GetInterval(), c.m_ulWait);
        }
        EXPECT_EQ(Dialog() != nullptr, c.m_iStarted >= 0);
    }
}

TEST_F(ScheduledStarts, AWindowOverMidnightStartsOnceUntilItHasEnded)
{
    Schedule().Enable(2, At(23, 0), At(1, 0));
    struct SStep
    {
        TTime64 m_tNow;
        bool m_fStarted;
        int m_iStarts;
    };
    // The steps build on one another: the flag outlives midnight, falls one second after the end,
    // at 1:00:01, without adding a start, and the window of the next evening counts as the second.
    SStep const aSteps[] = {
        {At(23, 0), true, 1},        {At(23, 30), true, 1},       {At(0, 30, 0, 11), true, 1},
        {At(1, 0, 1, 11), false, 1}, {At(23, 0, 0, 11), true, 2},
    };
    for (SStep const& s : aSteps)
    {
        SCOPED_TRACE(s.m_tNow);
        RunAt(s.m_tNow);
        EXPECT_EQ(Schedule().IsStarted(2), s.m_fStarted);
        EXPECT_EQ(Schedule().m_iStarts, s.m_iStarts);
    }
}

TEST_F(ScheduledStarts, ABusyUnitDefersTheStartUntilItIsIdle)
{
    Schedule().Enable(2, At(9, 0), At(9, 30));
    // The clock is set without RunAt, so the start at the end can come from ClearBusy alone.
    g_tNow = At(9, 10);
    m_pSystem->GetConfig()->SetBusy();
    EXPECT_FALSE(Schedule().IsStarted(2));
    EXPECT_FALSE(Timer().IsRunning());
    EXPECT_EQ(Dialog(), nullptr);
    m_pSystem->GetConfig()->ClearBusy(); // the idle notice looks again
    EXPECT_TRUE(Schedule().IsStarted(2));
    EXPECT_NE(Dialog(), nullptr);
}

TEST_F(ScheduledStarts, NobodyAnsweringStartsTheTestsAfterAMinute)
{
    Schedule().Enable(2, At(9, 0), At(9, 30), {L"/templates/leak.SST", L"/templates/valve.SST"});
    // Two different values, so that a mix-up on the way to the wizard would show.
    Schedule().m_aEntries[2].m_wAsk = 1;
    Schedule().m_aEntries[2].m_wCountdown = 30;
    RunAt(At(9, 5));
    CWnd* pDialog = Dialog();
    ASSERT_NE(pDialog, nullptr);
    std::wstring const sMessage = pDialog->GetDlgItem(1007)->GetText();
    EXPECT_NE(sMessage.find(L"(Daily)"), std::wstring::npos)
        << std::string(sMessage.begin(), sMessage.end());
    EXPECT_NE(sMessage.find(L"/templates/valve.SST : \r\n"), std::wstring::npos);
    EXPECT_NE(sMessage.find(L" 1 minute"), std::wstring::npos);

    // One millisecond short of the minute nothing may have run; the next one completes 60000 and
    // starts the tests.
    Advance(59999);
    EXPECT_EQ(m_Wizard.m_iRuns, 0);
    Advance(1);
    EXPECT_EQ(Dialog(), nullptr);
    // One result per template, in the templates' order.
    EXPECT_EQ(m_Wizard.m_aFiles, (std::vector<std::wstring>{L"/results/Daily/SN7-leak.SST-0",
                                                            L"/results/Daily/SN7-valve.SST-0"}));
    EXPECT_EQ(m_Wizard.m_wAsk, 1);
    EXPECT_EQ(m_Wizard.m_wCountdown, 30);
    EXPECT_EQ(m_pController->m_iShown, 1);
    EXPECT_EQ(GetScheduledTestFiles().size(), 2u);
}

TEST_F(ScheduledStarts, TheOperatorStartsNowOrSkipsAndTheOnceEntryRunsOnce)
{
    struct SCase
    {
        int m_iEntry;
        int m_iButton; // 1 OK: start now; 2 Cancel: skip
        int m_iRuns;
        bool m_fStillThere; // the entry keeps its templates
    };
    SCase const aCases[] = {
        {2, 1, 1, true},
        {2, 2, 0, true},
        {3, 1, 1, false},
        {3, 2, 0, false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_iEntry << " " << c.m_iButton);
        // Assigning clears the counts and keeps the object's address. The new system needs the
        // controller and the wizard registered afresh.
        m_Wizard = SWizard();
        m_pSystem = MakeSystem();
        m_pSystem->CreateServiceTestController(3, m_pController, &m_Wizard);
        Schedule().Enable(c.m_iEntry, At(9, 0), At(9, 30));
        RunAt(At(9, 5));
        CWnd* pDialog = Dialog();
        ASSERT_NE(pDialog, nullptr);
        pDialog->GetDlgItem(c.m_iButton)->SendMessage(eBmClick);
        RunLoop();
        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_EQ(m_Wizard.m_iRuns, c.m_iRuns);
        // Entry 3 loses its templates whether run or skipped, entry 2 keeps them.
        EXPECT_EQ(Schedule().GetFileCount(c.m_iEntry) != 0, c.m_fStillThere);
        // Skipped or run, the entry waits for its next window; a skip looks again at once, a
        // run when the unit is idle again.
        if (c.m_fStillThere)
        {
            EXPECT_TRUE(Schedule().IsStarted(c.m_iEntry));
            EXPECT_EQ(Timer().IsRunning(), c.m_iButton == 2);
        }
        // Nothing runs when the countdown would have ended.
        Advance(60000);
        EXPECT_EQ(m_Wizard.m_iRuns, c.m_iRuns);
    }
}

TEST_F(ScheduledStarts, EditingTheScheduleKeepsOrDropsTheEditsAndLooksAgain)
{
    for (bool fConfirm : {true, false})
    {
        SCOPED_TRACE(fConfirm);
        m_pSystem = MakeSystem();
        Schedule().m_fConfirm = fConfirm;
        Schedule().Enable(2, At(9, 0), At(9, 30));
        g_tNow = At(8, 0);
        m_pSystem->EditDiagnosticSchedule();
        EXPECT_EQ(Schedule().m_iSaves, fConfirm ? 1 : 0);
        // One reload happens in both cases; a refused edit brings a second one, which drops the
        // edits, and no save.
        EXPECT_EQ(Schedule().m_iReloads, fConfirm ? 1 : 2);
        // From 8:00 to 9:00 is 3,600 s, below the limit of 7,200 s, so the wait is exact.
        EXPECT_EQ(Timer().GetInterval(), 3600000u);
    }
}
