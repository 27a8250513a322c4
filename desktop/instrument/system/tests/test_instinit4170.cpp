// The units' start-up on demo mode's link: one unit of several modules comes up with its
// menus, the module count is clamped and written back, the poll keeps one request of a kind
// outstanding, a handshake that succeeds again keeps its units, replies that drop modules
// stop their units, and a lost link takes everything down. A unit whose TCP layer gives up
// lets the next one start.
#include "instinit4170.h"

#include "comdemo.h"
#include "comdtlnk.h"
#include "demophysical4170.h"
#include "instlog.h"
#include "instrumentsystem4170.h"
#include "systemrig.h"

#include <gtest/gtest.h>

using namespace NSystemTest;

namespace
{
// A new fixture, and with it a new rig, is made for each test, so settings, logged messages and
// the menu host start afresh; the rig's destructor shuts the instruments down before the next test
// begins.
class UnitStartup : public testing::Test
{
protected:
    CInitStartupType& Manager() { return *GetInstrumentManager(0); }
    // The link is found through the unit at position 0, so this gives null once that unit has
    // gone. A test that stops the units must take the pointer beforehand.
    CInstInit4170* Startup() const
    {
        CInstrumentSystemBase* p = GetInstrumentManager(0)->GetUnit(0);
        return p ? dynamic_cast<CInstInit4170*>(p->GetStartup()) : nullptr;
    }
    // "Units" 1, a demo unit with that many modules, until it is up.
    bool StartDemo(int iModules)
    {
        m_Rig.SetUnits(1);
        m_Rig.SetUnit(1, L"Serial", CStr(L"DEM1"));
        m_Rig.SetUnit(1, L"DemoModules", CStr(MakeFormat(L"%d") % iModules));
        Manager().SetStartup(&StartInstrumentUnits, 1020);
        StartInstrumentManager(0);
        // Waits for the run-once lock to clear, which also happens when a start is given up. True
        // therefore means that the start-up has ended, and the tests check for themselves which
        // units are held.
        return m_Rig.m_Loop.RunUntil([] { return !IsRunOnceLocked(); }, 60000);
    }
    // Empty positions are skipped, so the list shows the order of the units but not where a gap
    // lies.
    std::vector<std::wstring> Serials()
    {
        std::vector<std::wstring> a;
        for (int i = 0; i < 6; ++i)
            if (CInstrumentSystemBase* p = Manager().GetUnit(i))
                a.push_back(p->GetConfig()->GetSerial().Text());
        return a;
    }
    SSystemRig m_Rig;
};
} // namespace

// The trace lambda captures nothing, so what it records goes into a global, which the test clears
// before it starts.
std::vector<std::string> g_aDemoRequests;

TEST_F(UnitStartup, ADemoUnitOfThreeModulesComesUpWithItsMenus)
{
    g_aDemoRequests.clear();
    CInstInitInit4170::SetRequestTrace(
        [](char const* psz, int iModule)
        {
            // Polling goes on asking after the start-up, so recording stops at seven entries to
            // keep the comparison exact. A negative module leaves the name alone; otherwise the
            // index is appended, as in "calibration" with 0, which gives "calibration 0".
            if (g_aDemoRequests.size() < 7)
                g_aDemoRequests.push_back(iModule < 0 ? psz
                                                      : psz + (" " + std::to_string(iModule)));
        });
    ASSERT_TRUE(StartDemo(3));
    CInstInitInit4170::SetRequestTrace(nullptr);
    // The simulated instrument is not ready at the first question.
    EXPECT_EQ(g_aDemoRequests,
              (std::vector<std::string>{"configuration", "configuration", "calibration 0",
                                        "calibration 1", "calibration 2", "operation state",
                                        "full state"}));
    EXPECT_EQ(Serials(), (std::vector<std::wstring>{L"Demo1", L"Demo2", L"Demo3"}));
    // The unit menus stand between File and Options, in unit order, so the main menu's own popups
    // keep their order around them.
    EXPECT_EQ(m_Rig.m_Host.Captions(),
              (std::vector<std::wstring>{L"File", L"Unit &1", L"Unit &2", L"Unit &3", L"Options",
                                         L"Window"}));
    CInstInit4170* pStartup = Startup();
    ASSERT_NE(pStartup, nullptr);
    EXPECT_TRUE(pStartup->IsStarted());
    EXPECT_FALSE(pStartup->IsProgressOpen());
    EXPECT_EQ(pStartup->GetSystemCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        CInstrumentSystem4170* p = GetInstrumentSystem4170(i);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(p->GetInstrument().expired());
        // The filter leaves just the message category, so entries of other categories cannot come
        // before the ready message. For position 0 the text is "Unit 1 (Demo1) is ready."
        NInstLog::SFilter filter;
        filter.m_aCategories = {eLogMessage};
        NInstLog::CIterator it = p->GetInstLog()->CreateIterator(1, filter);
        ASSERT_FALSE(it.IsEnd());
        EXPECT_EQ(it.Current().m_sText.Text(), L"Unit " + std::to_wstring(i + 1) + L" (Demo" +
                                                   std::to_wstring(i + 1) + L") is ready.");
    }
    EXPECT_TRUE(pStartup->GetInitHandler()->IsPolling());
}

TEST_F(UnitStartup, TheDemoModuleCountIsClampedAndWrittenBack)
{
    // One case for each end of the range: a setting of 0 is raised to 1 and a setting of 9 is
    // lowered to 6. The corrected number must appear in the settings as well as in the units held.
    struct SCase
    {
        int m_iSetting;
        int m_iModules;
    } const aCases[] = {{0, 1}, {9, 6}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iSetting);
        ASSERT_TRUE(StartDemo(c.m_iSetting));
        EXPECT_EQ(m_Rig.ReadUnitInt(1, L"DemoModules"), c.m_iModules);
        EXPECT_EQ(Manager().GetHeldCount(), c.m_iModules);
        // The second case needs a start without a link left from the first; the rig itself shuts
        // down only at the end of the test.
        ShutDownInstruments();
        EXPECT_EQ(CInstInit4170::GetLiveCount(), 0);
    }
}

TEST_F(UnitStartup, ThePollNeverHasTwoRequestsOfAKindOutstanding)
{
    ASSERT_TRUE(StartDemo(2));
    CInstInitInit4170* pInit = Startup()->GetInitHandler();
    std::uint32_t ulMax = 0;
    // The condition serves as a probe: it notes the highest number of pending operation requests
    // and returns false, so the loop runs its full 3000 ms instead of ending early.
    m_Rig.m_Loop.RunUntil(
        [&]
        {
            ulMax = std::max(ulMax, pInit->GetOperFE()->GetRing().Pending());
            return false;
        },
        3000);
    EXPECT_LE(ulMax, 1u);
}

TEST_F(UnitStartup, AHandshakeThatSucceedsAgainKeepsTheUnits)
{
    ASSERT_TRUE(StartDemo(3));
    std::vector<CInstrumentSystemBase*> const aBefore = {Manager().GetUnit(0), Manager().GetUnit(1),
                                                         Manager().GetUnit(2)};
    CInstInitInit4170* pInit = Startup()->GetInitHandler();
    // Reports a successful handshake directly, without the link having gone down. The same handler
    // must stay, with its manual and operation requests already out before the loop runs again.
    Startup()->OnStartupDone(true);
    EXPECT_EQ(Startup()->GetInitHandler(), pInit);
    EXPECT_TRUE(pInit->IsManualOutstanding());
    EXPECT_TRUE(pInit->IsOperOutstanding());
    m_Rig.m_Loop.RunFor(3000);
    std::vector<CInstrumentSystemBase*> const aAfter = {Manager().GetUnit(0), Manager().GetUnit(1),
                                                        Manager().GetUnit(2)};
    EXPECT_EQ(aAfter, aBefore);
    // Equal pointers alone would not prove that the units were kept, as a new unit could be given
    // a freed address; the absence of a stop message settles it.
    EXPECT_EQ(m_Rig.Logged("was stopped"), 0);
}

TEST_F(UnitStartup, ANotReadyConfigurationIsAskedAgainAfterHalfASecond)
{
    ASSERT_TRUE(StartDemo(1));
    CInstInitInit4170* pInit = Startup()->GetInitHandler();
    CComInitTypes::SInstConfig notReady; // status 0
    pInit->RcvInstConfig(notReady);
    EXPECT_EQ(pInit->GetInitFE()->GetRing().Pending(), 0u); // not at once
    EXPECT_TRUE(pInit->IsConfigRetryPending());
    // The two runs enclose the half second: at 450 ms the retry is still waiting, and at 550 ms it
    // has been made.
    m_Rig.m_Loop.RunFor(450);
    EXPECT_TRUE(pInit->IsConfigRetryPending());
    m_Rig.m_Loop.RunFor(100);
    EXPECT_FALSE(pInit->IsConfigRetryPending());
    m_Rig.m_Loop.RunFor(1000);
    EXPECT_EQ(Manager().GetHeldCount(), 1);
}

TEST_F(UnitStartup, AnOperationStateOfFewerModulesStopsTheRest)
{
    ASSERT_TRUE(StartDemo(3));
    CComOperTypes::SOperationState state;
    state.Set(CComOperTypes::SOperationState::culModuleCount, 2u);
    // The reply is handed straight to the handler and the loop does not run before the checks, so
    // the unit must be stopped within this call. Count 2 keeps positions 0 and 1; position 2 is
    // the one logged as Unit 3.
    Startup()->GetInitHandler()->RcvOperState(state);
    EXPECT_EQ(Manager().GetHeldCount(), 2);
    EXPECT_EQ(Manager().GetUnit(2), nullptr);
    EXPECT_EQ(m_Rig.Logged("Unit 3 (Demo3) was stopped"), 1);
}

TEST_F(UnitStartup, AConfigurationCountAboveSixCountsAsSix)
{
    ASSERT_TRUE(StartDemo(1));
    CComInitTypes::SInstConfig config;
    config.Set(CComInitTypes::SInstConfig::culStatus, 1u);
    // The count claims seven modules while six are filled in below, so a count taken as it stands
    // would reach past the last module supplied.
    config.Set(CComInitTypes::SInstConfig::culModuleCount, 7u);
    for (std::size_t ui = 0; ui < 6; ++ui)
    {
        CComInitTypes::SInstModule module;
        module.SetSerialNumber("Demo" + std::to_string(ui + 1));
        config.SetModule(ui, module);
    }
    Startup()->GetInitHandler()->RcvInstConfig(config);
    EXPECT_EQ(Startup()->GetInitHandler()->GetModuleCount(), 6);
    EXPECT_EQ(Manager().GetHeldCount(), 6);
    // The demo instrument has one module: its operation state stops the other five.
    m_Rig.m_Loop.RunFor(2000);
    EXPECT_EQ(Manager().GetHeldCount(), 1);
}

TEST_F(UnitStartup, ALostLinkTakesItsUnitsAndItselfDownAfterTheReport)
{
    ASSERT_TRUE(StartDemo(2));
    // Taken before the link fails, because Startup() looks through unit 0 and that unit is gone
    // straight after the report.
    CInstInit4170* pStartup = Startup();
    EXPECT_TRUE(pStartup->OnLinkFailing(12));
    // Still inside the report: the link is there until the loop runs.
    EXPECT_EQ(CInstInit4170::GetLiveCount(), 1);
    EXPECT_EQ(Manager().GetHeldCount(), 0);
    m_Rig.m_Loop.RunFor(10);
    EXPECT_EQ(CInstInit4170::GetLiveCount(), 0);
    EXPECT_EQ(m_Rig.m_Host.Captions(), (std::vector<std::wstring>{L"File", L"Options", L"Window"}));
    EXPECT_EQ(m_Rig.Logged("was stopped"), 2);
    EXPECT_FALSE(pStartup == nullptr);
}

TEST_F(UnitStartup, AUnitWhoseTCPLayerGivesUpLetsTheNextStart)
{
    m_Rig.SetUnits(2);
    m_Rig.SetUnit(1, L"Serial", CStr(L"T100"));
    m_Rig.SetUnit(1, L"TCPAddr", CStr(L"0.0.0.0"));
    m_Rig.SetUnit(2, L"Serial", CStr(L"DEM2"));
    Manager().SetStartup(&StartInstrumentUnits, 1020);
    StartInstrumentManager(0);
    // Checked before the loop has run: the TCP layer gives up while the manager is still starting
    // the unit, and both messages are logged by then.
    EXPECT_EQ(m_Rig.Logged("Unit 1 (T100): the instrument could not be reached"), 1);
    EXPECT_EQ(m_Rig.Logged("Unit 1 (T100) could not be started"), 1);
    EXPECT_EQ(CInstInit4170::GetLiveCount(), 1);
    m_Rig.m_Loop.RunFor(5);
    EXPECT_EQ(CInstInit4170::GetLiveCount(), 1); // unit 2 waits 10 ms
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil([] { return CInstInit4170::GetLiveCount() == 2; }, 200));
    // The first unit's failure does not end the start-up; the lock stays held while unit 2 is
    // coming up.
    EXPECT_TRUE(IsRunOnceLocked());
    // The given-up unit's TCP layer no longer discovers.
    EXPECT_EQ(CInstInit4170::GetLive(0)->GetPhysical(), nullptr);
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil([] { return !IsRunOnceLocked(); }, 60000));
    // The demo instrument names its modules itself, so the serial is Demo1 although the unit's
    // setting says DEM2.
    EXPECT_EQ(Serials(), (std::vector<std::wstring>{L"Demo1"}));
}

TEST_F(UnitStartup, ACancelledStartUpGivesTheUnitUpAndStopsItsLink)
{
    m_Rig.SetUnits(1);
    m_Rig.SetUnit(1, L"Serial", CStr(L"DEM1"));
    Manager().SetStartup(&StartInstrumentUnits, 1020);
    StartInstrumentManager(0);
    CInstInit4170* pStartup = CInstInit4170::GetLive(0);
    ASSERT_NE(pStartup, nullptr);
    m_Rig.m_Loop.RunFor(100);
    CWnd* pDialog = pStartup->GetProgressWindow();
    ASSERT_NE(pDialog, nullptr);
    // SendMessage returns after the dialog has handled the command, so the message can be looked
    // for at once; the lock is released later, from the loop.
    pDialog->SendMessage(eWmCommand, eIdCancel);
    EXPECT_EQ(m_Rig.Logged("Unit 1 (DEM1) could not be started"), 1);
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil([] { return !IsRunOnceLocked(); }, 100));
    EXPECT_EQ(pStartup->GetPhysical(), nullptr);
    EXPECT_FALSE(pStartup->IsProgressOpen());
    // Three more seconds give a late reply or timer the chance to bring the unit up after all or
    // to report the failure a second time.
    m_Rig.m_Loop.RunFor(3000);
    EXPECT_EQ(Manager().GetHeldCount(), 0);
    EXPECT_EQ(m_Rig.Logged("could not be started"), 1);
}

TEST_F(UnitStartup, AnOperationStateWithoutModulesTakesTheWholeLinkDownFromTheLoop)
{
    ASSERT_TRUE(StartDemo(1));
    CComOperTypes::SOperationState none;
    Startup()->GetInitHandler()->RcvOperState(none);
    // The units go within the call, while the link object waits for the loop, the same order as
    // when a link is lost.
    EXPECT_EQ(Manager().GetHeldCount(), 0);
    EXPECT_EQ(CInstInit4170::GetLiveCount(), 1); // still inside the handler's reply
    m_Rig.m_Loop.RunFor(10);
    EXPECT_EQ(CInstInit4170::GetLiveCount(), 0);
}

TEST_F(UnitStartup, AHandshakeAgainStopsTheModulesThatChangedOrWent)
{
    ASSERT_TRUE(StartDemo(3));
    CInstrumentSystemBase* const pFirst = Manager().GetUnit(0);
    auto* pDemo = dynamic_cast<CDemoPhysical4170*>(Startup()->GetPhysical());
    ASSERT_NE(pDemo, nullptr);
    auto* pInitDemo = dynamic_cast<CComInitDemo*>(pDemo->GetEndpoint(1));
    ASSERT_NE(pInitDemo, nullptr);
    // Module 2 exchanged and module 3 gone while the link was away.
    auto& config = const_cast<CComInitTypes::SInstConfig&>(pInitDemo->GetConfig());
    // This is a copy, so the new serial number reaches the configuration only through SetModule.
    // Index 1 is the module of unit 2.
    CComInitTypes::SInstModule module = config.GetModule(1);
    module.SetSerialNumber("Swap2");
    config.SetModule(1, module);
    config.Set(CComInitTypes::SInstConfig::culModuleCount, 2u);

    Startup()->OnStartupDone(true);
    // The old unit 2 would already pass the first two conditions, so the serial number is compared
    // too; the instrument check makes sure that the replacement is fully up.
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil(
        [&]
        {
            CInstrumentSystem4170* p = GetInstrumentSystem4170(1);
            return p && !p->GetInstrument().expired() &&
                   p->GetConfig()->GetSerial() == CStr(L"Swap2");
        },
        5000));
    // Module 1 did not change, so its unit must be the same object and not a rebuilt one.
    EXPECT_EQ(Manager().GetUnit(0), pFirst);
    EXPECT_EQ(Manager().GetUnit(2), nullptr);
    EXPECT_EQ(Serials(), (std::vector<std::wstring>{L"Demo1", L"Swap2"}));
    EXPECT_EQ(m_Rig.Logged("Unit 2 (Demo2) was stopped"), 1);
    EXPECT_EQ(m_Rig.Logged("Unit 3 (Demo3) was stopped"), 1);
    EXPECT_EQ(m_Rig.m_Host.Captions(),
              (std::vector<std::wstring>{L"File", L"Unit &1", L"Unit &2", L"Options", L"Window"}));
}
