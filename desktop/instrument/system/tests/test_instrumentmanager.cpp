// The managers: the order units start in under the reboot-resume lock, where their menus go,
// taking units down (also from inside a link's failure report) and the close question.
#include "instrumentmanager.h"

#include "instconfig4170.h"
#include "instrumentsystembase.h"
#include "systemrig.h"

#include <gtest/gtest.h>

using namespace NSystemTest;

namespace
{
// Each entry pairs a unit number with the state of the run-once lock at the moment the factory was
// called for it.
std::vector<std::pair<int, bool>> g_aFactoryCalls;

// Calls itself for n + 1 until n reaches the unit count, and only that last call releases the
// lock. With three units the recorded numbers are 1, 2, 3 and there is one unlock at the end.
void RecordingFactory(std::uint16_t n)
{
    g_aFactoryCalls.emplace_back(n, IsRunOnceLocked());
    // Each start-up ends at once and asks for the next unit, as the real one does.
    if (n < GetInstrumentManager(0)->GetUnitCount())
        RecordingFactory(static_cast<std::uint16_t>(n + 1));
    else
        RunOnceUnlock();
}

// Raised by each CCountedSystem destructor. It is a global, so the fixture sets it back to 0
// before each test.
int g_iDeleted = 0;

// A unit with a real configuration but no hardware. Unit 1 gets the serial S1, which is how the
// log text "Unit 1 (S1) was stopped" can be searched for later.
class CCountedSystem : public CInstrumentSystemBase
{
public:
    CCountedSystem(CInstrumentComBase* pStartup, std::uint16_t nUnit)
        : CInstrumentSystemBase(pStartup)
    {
        auto pConfig = std::make_shared<CInstConfig4170>(nUnit);
        pConfig->SetSerialAndReload(CStr(MakeFormat(L"S%d") % nUnit), CStr(), CStr(L"Unit %d"));
        SetConfig(pConfig, 0);
    }
    ~CCountedSystem() override { ++g_iDeleted; }
};

// Reports its own destruction through a flag of the test, because the raw pointer can't be asked
// once the object is gone. The flag must outlive the object.
class CCountedStartup : public CInstrumentComBase
{
public:
    explicit CCountedStartup(bool& fDeleted) : m_fDeleted(fDeleted) {}
    ~CCountedStartup() override { m_fDeleted = true; }

private:
    bool& m_fDeleted;
};

class InstrumentManager : public testing::Test
{
protected:
    InstrumentManager()
    {
        g_aFactoryCalls.clear();
        g_iDeleted = 0;
    }
    CInitStartupType& Manager() { return *GetInstrumentManager(0); }
    // The unit setting has to be in place before Start, since the factory compares against the
    // manager's unit count. The 6 passed here is the count that the settings 9 and -1 end up with
    // in CountsOfTheSettings.
    void StartWith(int iUnits)
    {
        m_Rig.SetUnits(iUnits);
        Manager().Start(&RecordingFactory, nullptr, 6);
    }
    SSystemRig m_Rig;
};
} // namespace

TEST_F(InstrumentManager, UnitsStartInOrderUnderOneLock)
{
    StartWith(3);
    EXPECT_EQ(g_aFactoryCalls,
              (std::vector<std::pair<int, bool>>{{1, true}, {2, true}, {3, true}}));
    EXPECT_FALSE(IsRunOnceLocked());
}

TEST_F(InstrumentManager, CountsOfTheSettings)
{
    // 9 is cut to the 6 that StartWith passes, and -1 gives 6 as well, while 0 starts nothing. The
    // same manager is started again for each case, so a start must not depend on what the one
    // before left.
    struct SCase
    {
        int m_iSetting;
        int m_iCount;
    } const aCases[] = {{0, 0}, {1, 1}, {6, 6}, {9, 6}, {-1, 6}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iSetting);
        g_aFactoryCalls.clear();
        StartWith(c.m_iSetting);
        EXPECT_EQ(Manager().GetUnitCount(), c.m_iCount);
        EXPECT_EQ(static_cast<int>(g_aFactoryCalls.size()), c.m_iCount);
        EXPECT_FALSE(IsRunOnceLocked());
    }
}

TEST_F(InstrumentManager, NoUnitsTakesNoLock)
{
    bool fCatalogue = false;
    // The lambda below captures nothing, so it reaches the local flag through this static pointer,
    // which is set afresh on each run.
    static bool* s_pfCatalogue = nullptr;
    s_pfCatalogue = &fCatalogue;
    m_Rig.SetUnits(0);
    RunOnceLock(); // a lock taken elsewhere: an empty start must not release it
    Manager().Start(
        &RecordingFactory, [] { *s_pfCatalogue = true; }, 6);
    EXPECT_TRUE(g_aFactoryCalls.empty());
    EXPECT_TRUE(fCatalogue);
    EXPECT_TRUE(IsRunOnceLocked());
    // The test took this lock itself, so it must also give it back, or the following tests would
    // begin locked.
    RunOnceUnlock();
}

TEST_F(InstrumentManager, MenusGoBetweenTheMainMenusPopups)
{
    StartWith(6);
    // Places count from 0 and units from 1. Leaving place 1 empty shows that menus go by the order
    // of the places held and not by a fixed position: Unit 3 comes directly after Unit 1.
    Manager().AddUnit(0, new CCountedSystem(nullptr, 1), 1020);
    Manager().AddUnit(2, new CCountedSystem(nullptr, 3), 1022);
    EXPECT_EQ(m_Rig.m_Host.Captions(),
              (std::vector<std::wstring>{L"File", L"Unit &1", L"Unit &3", L"Options", L"Window"}));
    m_Rig.m_Host.m_fMaximised = true;
    // The maximised child's system menu takes position 0.
    m_Rig.m_Host.m_Menu.InsertPopup(0, L"Child", nullptr);
    // With the child's menu at 0, File moves to 1 and Unit 1 to 2, so Unit 2 belongs at 3, ahead
    // of Unit 3.
    Manager().AddUnit(1, new CCountedSystem(nullptr, 2), 1021);
    EXPECT_EQ(m_Rig.m_Host.m_Menu.GetItem(3).m_sText, L"Unit &2");
    EXPECT_NE(m_Rig.m_Host.m_Menu.GetItem(3).m_pPopup->FindItem(4103), nullptr);
    int const iDraws = m_Rig.m_Host.m_iDraws;
    // The places run from 0 to 5, so the manager does not take a unit for place 6. The unique_ptr
    // therefore keeps the ownership, unlike the units above that are handed over with new.
    auto pOutside = std::make_unique<CCountedSystem>(nullptr, 4);
    Manager().AddUnit(6, pOutside.get(), 1026);
    EXPECT_EQ(m_Rig.m_Host.m_iDraws, iDraws + 1); // not held, but the bar is redrawn
    EXPECT_EQ(Manager().GetHeldCount(), 3);
}

TEST_F(InstrumentManager, AnOccupiedPlaceLosesItsUnitFirst)
{
    StartWith(6);
    Manager().AddUnit(0, new CCountedSystem(nullptr, 1), 1020);
    // The second unit for place 0 deletes the first and its menu goes too, so one deletion is
    // counted and the bar shows Unit 1 once.
    Manager().AddUnit(0, new CCountedSystem(nullptr, 1), 1020);
    EXPECT_EQ(g_iDeleted, 1);
    EXPECT_EQ(m_Rig.m_Host.Captions(),
              (std::vector<std::wstring>{L"File", L"Unit &1", L"Options", L"Window"}));
}

TEST_F(InstrumentManager, TheLastUnitOfALostLinkStopsAndTakesTheLinkAlong)
{
    StartWith(6);
    bool fLinkDeleted = false;
    auto* pStartup = new CCountedStartup(fLinkDeleted);
    Manager().AddUnit(0, new CCountedSystem(pStartup, 1), 1020);
    // Stopping the only unit also deletes the link object this call runs on, so pStartup must not
    // be used after it.
    pStartup->StopAllUnits();
    EXPECT_TRUE(fLinkDeleted);
    EXPECT_EQ(Manager().GetHeldCount(), 0);
    EXPECT_EQ(m_Rig.m_Host.Captions(), (std::vector<std::wstring>{L"File", L"Options", L"Window"}));
    EXPECT_EQ(m_Rig.Logged("Unit 1 (S1) was stopped"), 1);
}

TEST_F(InstrumentManager, UnitsStoppedInsideALinksReportGoFromTheLoop)
{
    StartWith(6);
    bool fLinkDeleted = false;
    auto* pStartup = new CCountedStartup(fLinkDeleted);
    Manager().AddUnit(0, new CCountedSystem(pStartup, 1), 1020);
    Manager().AddUnit(1, new CCountedSystem(pStartup, 2), 1021);
    {
        // While this object lives, stopped units leave the manager at once but are not deleted.
        // That keeps the link alive for the caller still working inside it, even if the message
        // loop runs meanwhile.
        CDeferUnitDeletion const defer;
        pStartup->StopAllUnits();
        EXPECT_FALSE(fLinkDeleted);
        EXPECT_EQ(Manager().GetHeldCount(), 0);
        m_Rig.m_Loop.RunFor(5); // the report has not returned yet
        EXPECT_FALSE(fLinkDeleted);
    }
    // The deferral has ended with the scope, so the loop now deletes both units and the link they
    // shared.
    m_Rig.m_Loop.RunFor(5);
    EXPECT_TRUE(fLinkDeleted);
    EXPECT_EQ(g_iDeleted, 2);
}

TEST_F(InstrumentManager, ClosingDuringAStartUpAsks)
{
    StartWith(6);
    Manager().AddUnit(0, new CCountedSystem(nullptr, 1), 1020);
    EXPECT_TRUE(CanInstrumentsClose(0)); // no start-up running: no question
    EXPECT_TRUE(m_Rig.m_Logger.m_Logged.m_aQuestions.empty());
    RunOnceLock();
    // The answers are used up in order: the first call gets No and refuses to close, the second
    // gets Yes and allows it.
    m_Rig.m_Logger.m_Logged.m_aAnswers = {eAnswerNo, eAnswerOkYes};
    EXPECT_FALSE(CanInstrumentsClose(0));
    EXPECT_TRUE(CanInstrumentsClose(0));
    ASSERT_EQ(m_Rig.m_Logger.m_Logged.m_aQuestions.size(), 2u);
    EXPECT_EQ(m_Rig.m_Logger.m_Logged.m_aQuestions[0],
              "A unit is still starting or running an operation. Close the application all the "
              "same?");
    RunOnceUnlock();
}
