#include "activeunit.h"
#include "quantitykind.h"
#include "units.h"
#include "unitselectionchangenotify.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace
{
// The active units are program-wide: every test starts and ends with the defaults.
class UnitSelection : public ::testing::Test
{
protected:
    void SetUp() override { UnitDefaultsSetup(); }
    void TearDown() override { UnitDefaultsSetup(); }
};

using UnitDefaults = UnitSelection;
using UnitFollowers = UnitSelection;
using UnitSettings = UnitSelection;
using ActiveUnitWalk = UnitSelection;

struct SCall
{
    int m_iKind; // -1 for UnitsReset
    std::int16_t m_nUnit;
    bool operator==(SCall const&) const = default;
};

class CRecorder : public CUnitSelectionChangeNotify
{
public:
    void UnitSelectionChanged(int iKind, std::int16_t nUnit) override
    {
        m_aCalls.push_back({iKind, nUnit});
    }
    void UnitsReset() override { m_aCalls.push_back({-1, 0}); }

    std::vector<SCall> m_aCalls;
};

// Test kinds of their own, registered after start-up so that the program's indices stay.
struct STestKinds
{
    SUnitDef m_aLeader[3] = {
        {5, 10051, 10052, 1.0, 0.0}, {6, 10074, 10075, 2.0, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}};
    SUnitDef m_aFollower[3] = {
        {5, 10051, 10052, 1.0, 0.0}, {6, 10074, 10075, 3.0, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}};
    SUnitDef m_aOther[3] = {
        {5, 10051, 10052, 1.0, 0.0}, {9, 10076, 10077, 4.0, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}};
    SUnitDef m_aLoose[2] = {{5, 10051, 10052, 1.0, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}};
    CQuantityKind m_leader = QuantityKindRegister(m_aLeader, L"TestLeader", true, false);
    CQuantityKind m_follower = QuantityKindRegister(m_aFollower, L"TestFollower", true, false);
    CQuantityKind m_other = QuantityKindRegister(m_aOther, L"TestOther", true, false);
    CQuantityKind m_loose = QuantityKindRegister(m_aLoose, L"", true, false);
};

STestKinds const& TestKinds()
{
    static STestKinds const s_kinds;
    return s_kinds;
}

int ActiveUnitCount()
{
    // Fixed-unit kinds never have an entry, so their index is the list's length.
    return FindActiveUnitIndex(PictureSize);
}

std::vector<int> Chain(CQuantityKind const& leader)
{
    std::vector<int> aiKinds;
    for (int i = FindActiveUnit(leader).m_iFirstFollower; i != -1;)
    {
        int iKind = -1;
        for (int k = 0; k < GetQuantityKindCount(); ++k)
            if (FindActiveUnitIndex(CQuantityKind(k)) == i)
                iKind = k;
        aiKinds.push_back(iKind);
        i = iKind < 0 ? -1 : FindActiveUnit(CQuantityKind(iKind)).m_iNextFollower;
    }
    return aiKinds;
}
} // namespace

TEST_F(UnitDefaults, EveryKindShowsItsDefaultOrItsLeadersUnit)
{
    struct SCase
    {
        CQuantityKind const& m_kind;
        std::int16_t m_nUnit;
    };
    SCase const cases[] = {
        {AbsAnlTemp, 57},
        {AbsTemp, 54},
        {AbsTempInternalC, 54},
        {AbsTempRate, 54},
        {SurfaceArea, eUnitNeutral},
        {Area_cm, 49},
        {Area_nm, eUnitNeutral},
        {BJHPoreDim, 29},
        {BJHPoreDim_Inv, 29},
        {Poresize, 2},
        {Poresize_Inv, 2},
        {Counts, eUnitNeutral},
        {Cumulative, 7},
        {Cumulative_Title, 7},
        {Cumulative_Axis, 7},
        {Cycles, eUnitNeutral},
        {Density, eUnitNeutral},
        {DifferentialArea, 0},
        {DifferentialVolume, 0},
        {Energy, eUnitNeutral},
        {Force, 46},
        {GasAdsorbed, 27},
        {GasAmount, 27},
        {GasAdsorbed_Inv, 27},
        {GasUptake, 27},
        {GasAdsorbed_STP, eUnitNeutral},
        {GasPressure_Ln, 34},
        {GasAdsorbed_Log, 27},
        {GasPressure_Log, 34},
        {GasOutgasRate, 34},
        {GasSaturationSym, 39},
        {GasPressure, 34},
        {GasPressureFlowChem, 75},
        {GasPressure_Inv, 34},
        {GasPressureSym_Inv, 39},
        {GasPressureRate, 34},
        {GasPressureRate_s, 34},
        {GasPressureSym, 39},
        {GasPressure_Sqrt, 34},
        {GasQuantityPV, 34},
        {GaugePressure, 12},
        {GaugePressureRate, 12},
        {PictureSize, eUnitNeutral},
        {Height, 48},
        {Height_Area, 48},
        {Intrusion, 66},
        {Intrusion_Normalized, 66},
        {Intrusion_Total, 66},
        {GasPressureSym_Ln, 39},
        {NeutralKind, eUnitNeutral},
        {LengthVolume, 58},
        {Length_cm, 47},
        {SampleMass, eUnitNeutral},
        {TimeHours, eUnitNeutral},
        {FlowRate, eUnitNeutral},
        {FlowRate_STP, eUnitNeutral},
        {TimeMilliseconds, eUnitNeutral},
        {Frequency, eUnitNeutral},
        {Percent, eUnitNeutral},
        {Pressure, 12},
        {PressureRate, 12},
        {Pressure_Inv, 12},
        {Pressure_Inv2, 12},
        {RelTemp, 54},
        {Relation, 4},
        {GasPressureSym_BET, 39},
        {Length, 0},
        {Length_Inv, 0},
        {Length_Area, 0},
        {Surface_m2, eUnitNeutral},
        {Temperature_C, eUnitNeutral},
        {ThermalConductivity, eUnitNeutral},
        {LiquidVolume, eUnitNeutral},
        {TimeMinutes, eUnitNeutral},
        {TimeSeconds, eUnitNeutral},
        {Voltage, eUnitNeutral},
        {Viscosity, 19},
        {PoreVolume, eUnitNeutral},
        {VolumeAbsolute, 60},
        {VolumeSpecific, 62},
        {Volume_STP, eUnitNeutral},
        {Volume_cm, 51},
        {Weight_g, eUnitNeutral},
        {ElectricCurrent, eUnitNeutral},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.m_kind.GetIndex()));
        EXPECT_EQ(c.m_kind.GetUnit(), c.m_nUnit);
        bool const fFixed = c.m_kind.GetEntry().m_fFixedUnit;
        EXPECT_EQ(FindActiveUnitIndex(c.m_kind) == ActiveUnitCount(), fFixed);
        if (fFixed)
        {
            CActiveUnit const& neutral = FindActiveUnit(c.m_kind);
            EXPECT_EQ(neutral.m_iKind, NeutralKind.GetIndex());
            EXPECT_EQ(neutral.m_iFirstFollower, -1);
            EXPECT_EQ(neutral.m_iNextFollower, -1);
        }
    }
}

TEST_F(UnitDefaults, SetupRebuildsTheListFromScratch)
{
    GaugePressure.SelectUnit(21);
    GasPressure.SelectUnit(32);
    GasPressureRate.SelectUnit(37);
    SetDefaultUnit(TestKinds().m_loose, 5);
    UnitDefaultsSetup();
    EXPECT_EQ(GaugePressure.GetUnit(), 12);
    EXPECT_EQ(GaugePressureRate.GetUnit(), 12);
    EXPECT_EQ(GasPressure.GetUnit(), 34);
    EXPECT_EQ(GasPressureRate.GetUnit(), 34);
    EXPECT_EQ(TestKinds().m_loose.GetUnit(), eUnitNeutral);
    // The links hold again, once each.
    GaugePressure.SelectUnit(21);
    EXPECT_EQ(GaugePressureRate.GetUnit(), 21);
    EXPECT_THAT(Chain(GaugePressure), ElementsAre(GaugePressureRate.GetIndex()));
}

TEST_F(UnitFollowers, NewFollowersGoToTheFrontOfTheChain)
{
    EXPECT_THAT(Chain(GasPressure), ElementsAre(33, 38, 26, 28, 29, 36, 35, 39));
    EXPECT_THAT(Chain(Length), ElementsAre(17, 18, 68, 67));
    EXPECT_THAT(Chain(AbsTemp), ElementsAre(63, 2, 3));
    EXPECT_THAT(Chain(GasPressureRate), ElementsAre());
}

TEST_F(UnitFollowers, OnlyALeaderWithAUnitGainsFollowersAndOnlyOnce)
{
    STestKinds const& t = TestKinds();
    int const iCount = ActiveUnitCount();

    SetUnitFollower(t.m_follower, t.m_leader); // the leader has no entry yet
    EXPECT_EQ(FindActiveUnitIndex(t.m_follower), ActiveUnitCount());
    SetUnitFollower(t.m_follower, PictureSize); // nor has a fixed-unit kind
    EXPECT_EQ(ActiveUnitCount(), iCount);

    SetDefaultUnit(t.m_leader, 6);
    SetUnitFollower(t.m_follower, t.m_leader);
    EXPECT_EQ(t.m_follower.GetUnit(), 6);
    SetDefaultUnit(t.m_other, 9);
    SetUnitFollower(t.m_other, t.m_leader); // already has an entry: stays on its own
    EXPECT_EQ(t.m_other.GetUnit(), 9);
    EXPECT_THAT(Chain(t.m_leader), ElementsAre(t.m_follower.GetIndex()));

    // A default for a kind with an entry changes that entry and nothing else.
    int const iLeader = FindActiveUnitIndex(t.m_leader);
    SetDefaultUnit(t.m_leader, 5);
    EXPECT_EQ(FindActiveUnitIndex(t.m_leader), iLeader);
    EXPECT_EQ(t.m_leader.GetUnit(), 5);
    EXPECT_EQ(t.m_follower.GetUnit(), 6);
    EXPECT_EQ(ActiveUnitCount(), iCount + 3);

    t.m_leader.SelectUnit(6);
    EXPECT_EQ(t.m_follower.GetUnit(), 6);
    EXPECT_EQ(t.m_other.GetUnit(), 9);
    EXPECT_DOUBLE_EQ(t.m_follower.ToUnit(1.0, t.m_follower.GetUnit()), 3.0);
}

TEST_F(UnitSelection, ALeadersUnitGoesToItsFollowersAndEveryObserverHearsOnce)
{
    CRecorder first;
    CRecorder second;
    EXPECT_TRUE(GaugePressure.SelectUnit(21));
    EXPECT_EQ(GaugePressure.GetUnit(), 21);
    EXPECT_EQ(GaugePressureRate.GetUnit(), 21);
    EXPECT_DOUBLE_EQ(GaugePressureRate.ToUnit(0.5, GaugePressureRate.GetUnit()),
                     0.5 * 6.8947332607512255);
    EXPECT_EQ(GaugePressureRate.GetUnitText(GaugePressureRate.GetUnit(), true).Text(), L"kPag/min");
    EXPECT_THAT(first.m_aCalls, ElementsAre(SCall{GaugePressure.GetIndex(), 21}));
    EXPECT_THAT(second.m_aCalls, ElementsAre(SCall{GaugePressure.GetIndex(), 21}));
    EXPECT_EQ(Pressure.GetUnit(), 12); // other kinds keep theirs
}

TEST_F(UnitSelection, FollowersWithoutTheLeadersUnitShowValuesUnconverted)
{
    Pressure.SelectUnit(22);
    EXPECT_DOUBLE_EQ(Pressure.ToUnit(2.0, Pressure.GetUnit()), 2 * 6894.733260751225);
    for (CQuantityKind const* pKind : {&Pressure_Inv, &Pressure_Inv2})
    {
        SCOPED_TRACE("kind " + std::to_string(pKind->GetIndex()));
        EXPECT_EQ(pKind->GetUnit(), 22);
        EXPECT_EQ(pKind->ToUnit(2.0, pKind->GetUnit()), 2.0);
        EXPECT_EQ(pKind->FromUnit(2.0, pKind->GetUnit()), 2.0);
        EXPECT_TRUE(pKind->GetUnitText(pKind->GetUnit(), true).IsEmpty());
    }
}

TEST_F(UnitSelection, ObserversHearOfKindsThatHaveNoChoiceToo)
{
    struct SCase
    {
        char const* m_pszWhat;
        CQuantityKind const& m_kind;
        std::int16_t m_nUnit;
    };
    SCase const cases[] = {
        {"fixed-unit kind", PictureSize, 5},
        {"kind without an entry", TestKinds().m_loose, 5},
        {"neutral kind", NeutralKind, 34},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CRecorder recorder;
        int const iCount = ActiveUnitCount();
        EXPECT_TRUE(c.m_kind.SelectUnit(c.m_nUnit));
        EXPECT_EQ(c.m_kind.GetUnit(), eUnitNeutral);
        EXPECT_EQ(ActiveUnitCount(), iCount);
        EXPECT_THAT(recorder.m_aCalls, ElementsAre(SCall{c.m_kind.GetIndex(), c.m_nUnit}));
    }
}

TEST_F(UnitSelection, SelectingAFollowerLeavesItsLeaderAndSiblings)
{
    GasPressureRate.SelectUnit(36);
    EXPECT_EQ(GasPressureRate.GetUnit(), 36);
    EXPECT_EQ(GasPressure.GetUnit(), 34);
    EXPECT_EQ(GasPressureRate_s.GetUnit(), 34);
    // The unit is not checked against the table.
    GasPressure.SelectUnit(12);
    EXPECT_EQ(GasPressure.GetUnit(), 12);
    EXPECT_EQ(GasPressure.ToUnit(9.0, GasPressure.GetUnit()), 9.0);
}

TEST_F(ActiveUnitWalk, VisitsEveryEntryInListOrderWithItsKind)
{
    struct SVisit
    {
        std::vector<int> m_aiKinds;
        bool m_fConsistent = true;
    } visit;
    auto const pfnRecord = [](void* pContext, SQuantityKindEntry const& entry, std::int16_t nUnit,
                              SUnitDef const* pUnits, CQuantityKind const& kind)
    {
        auto& v = *static_cast<SVisit*>(pContext);
        v.m_aiKinds.push_back(kind.GetIndex());
        v.m_fConsistent = v.m_fConsistent && &entry == &kind.GetEntry() &&
                          pUnits == entry.m_pUnits && nUnit == kind.GetUnit();
        return false;
    };
    int const iCount = ForEachActiveUnit(&visit, pfnRecord);
    EXPECT_EQ(iCount, static_cast<int>(visit.m_aiKinds.size()));
    EXPECT_TRUE(visit.m_fConsistent);
    // The defaults in their order, then the followers in the order they were linked.
    int const aiExpected[] = {66, 9,  64, 12, 59, 40, 60, 76, 21, 7,  31, 32, 37, 1,  0,
                              50, 78, 79, 51, 5,  81, 20, 43, 45, 67, 68, 10, 14, 13, 61,
                              62, 39, 35, 36, 29, 28, 26, 38, 33, 3,  2,  27, 22, 65, 48,
                              23, 8,  18, 17, 30, 41, 44, 63, 34, 47, 46, 24};
    EXPECT_THAT(visit.m_aiKinds, ElementsAreArray(aiExpected));
}

TEST_F(ActiveUnitWalk, ACallbackReturningTrueCopiesTheEntrysUnitToItsFollowers)
{
    struct SCase
    {
        char const* m_pszWhat;
        PFActiveUnitCallback m_pfn;
        std::int16_t m_nRate;
    };
    SCase const cases[] = {
        {"false: followers keep their own",
         [](void*, SQuantityKindEntry const&, std::int16_t, SUnitDef const*, CQuantityKind const&)
         { return false; },
         21},
        {"true: the leader's unit as it is",
         [](void*, SQuantityKindEntry const&, std::int16_t, SUnitDef const*,
            CQuantityKind const& kind) { return kind.GetIndex() == GaugePressure.GetIndex(); },
         12},
        {"true: the unit the callback left in the entry",
         [](void*, SQuantityKindEntry const&, std::int16_t, SUnitDef const*,
            CQuantityKind const& kind)
         {
             if (kind.GetIndex() != GaugePressure.GetIndex())
                 return false;
             SetDefaultUnit(GaugePressure, 30); // changes the entry only
             return true;
         },
         30},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        UnitDefaultsSetup();
        GaugePressureRate.SelectUnit(21);
        ForEachActiveUnit(nullptr, c.m_pfn);
        EXPECT_EQ(GaugePressureRate.GetUnit(), c.m_nRate);
    }
}

// The settings loader and saver of the form framework store each named kind's choice as the
// name text of its unit; here a map stands in for the settings file.
namespace
{
using TStore = std::map<std::wstring, std::wstring>;

bool SaveChoice(void* pContext, SQuantityKindEntry const& entry, std::int16_t nUnit,
                SUnitDef const*, CQuantityKind const& kind)
{
    if (!entry.m_sName.IsEmpty())
        (*static_cast<TStore*>(pContext))[entry.m_sName.Text()] =
            kind.GetUnitText(nUnit, false).Text();
    return false;
}

bool LoadChoice(void* pContext, SQuantityKindEntry const& entry, std::int16_t nUnit,
                SUnitDef const* pUnits, CQuantityKind const& kind)
{
    if (entry.m_sName.IsEmpty())
        return false;
    TStore const& store = *static_cast<TStore*>(pContext);
    auto const it = store.find(entry.m_sName.Text());
    std::wstring const sValue =
        it != store.end() ? it->second : kind.GetUnitText(nUnit, false).Text();
    for (SUnitDef const* pRow = pUnits; pRow->m_nUnit != eUnitTableEnd; ++pRow)
        if (CStr(static_cast<unsigned int>(pRow->m_uiNameId)).Text() == sValue)
        {
            kind.SelectUnit(pRow->m_nUnit);
            break;
        }
    return true;
}
} // namespace

TEST_F(UnitSettings, StoredChoicesComeBackWithTheirFollowers)
{
    GaugePressure.SelectUnit(21);
    GasPressure.SelectUnit(32);
    Length.SelectUnit(18);
    AbsTemp.SelectUnit(53);
    TStore store;
    ForEachActiveUnit(&store, SaveChoice);
    EXPECT_EQ(store.count(L""), 0u); // kinds without a name are never stored
    EXPECT_EQ(store[L"GaugePressure"], L"kPag");

    UnitDefaultsSetup();
    ForEachActiveUnit(&store, LoadChoice);
    struct SCase
    {
        CQuantityKind const& m_kind;
        std::int16_t m_nUnit;
    };
    SCase const cases[] = {{GaugePressure, 21},    {GaugePressureRate, 21}, {GasPressure, 32},
                           {GasPressure_Inv, 32},  {GasPressure_Sqrt, 32},  {Length, 18},
                           {Length_Inv, 18},       {DifferentialArea, 18},  {AbsTemp, 53},
                           {AbsTempInternalC, 53}, {Pressure, 12}};
    for (SCase const& c : cases)
        EXPECT_EQ(c.m_kind.GetUnit(), c.m_nUnit) << "kind " << c.m_kind.GetIndex();
}

TEST_F(UnitSettings, TheTwoGasPressureRatesShareOneKeyAndTheLastStoredWins)
{
    ASSERT_EQ(GasPressureRate.GetEntry().m_sName.Text(),
              GasPressureRate_s.GetEntry().m_sName.Text());
    GasPressureRate.SelectUnit(37);
    GasPressureRate_s.SelectUnit(33);
    TStore store;
    ForEachActiveUnit(&store, SaveChoice);
    EXPECT_EQ(store[L"GasPressureRate"], GasPressureRate_s.GetUnitText(33, false).Text());

    UnitDefaultsSetup();
    ForEachActiveUnit(&store, LoadChoice);
    EXPECT_EQ(GasPressureRate.GetUnit(), 33);
    EXPECT_EQ(GasPressureRate_s.GetUnit(), 33);
}

TEST(UnitSelectionList, EntriesAreCopiedInOrder)
{
    std::size_t const uiBefore = GetActiveUnitList().size();
    SUnitSelectionEntry entries[] = {{&GaugePressure, 210, {12, 21}}, {&Length, 300, {0, 1, 18}}};
    AddUnitSelectionEntries(2, entries);
    entries[0].m_anUnits.push_back(99); // the list holds copies
    AddUnitSelectionEntries(0, entries);
    std::vector<SUnitSelectionEntry> const& list = GetActiveUnitList();
    ASSERT_EQ(list.size(), uiBefore + 2);
    EXPECT_EQ(list[uiBefore].m_pKind, &GaugePressure);
    EXPECT_EQ(list[uiBefore].m_nFirstControlId, 210);
    EXPECT_THAT(list[uiBefore].m_anUnits, ElementsAre(12, 21));
    EXPECT_EQ(list[uiBefore + 1].m_pKind, &Length);
    EXPECT_THAT(list[uiBefore + 1].m_anUnits, ElementsAre(0, 1, 18));
}

TEST(UnitSelectionChangeNotify, ObserversAreToldInTheOrderTheyJoined)
{
    std::vector<int> aiOrder;
    class COrdered : public CUnitSelectionChangeNotify
    {
    public:
        COrdered(std::vector<int>& aiOrder, int iId) : m_aiOrder(aiOrder), m_iId(iId) {}
        void UnitsReset() override { m_aiOrder.push_back(m_iId); }
        void UnitSelectionChanged(int, std::int16_t) override { m_aiOrder.push_back(-m_iId); }
        std::vector<int>& m_aiOrder;
        int m_iId;
    };
    COrdered a(aiOrder, 1);
    auto b = std::make_unique<COrdered>(aiOrder, 2);
    COrdered c(aiOrder, 3);
    COrdered const d(a); // a copy is an observer of its own, joining now
    NotifyUnitsReset();
    EXPECT_THAT(aiOrder, ElementsAre(1, 2, 3, 1));
    aiOrder.clear();
    b.reset();
    NotifyUnitsReset();
    Length.SelectUnit(0);
    EXPECT_THAT(aiOrder, ElementsAre(1, 3, 1, -1, -3, -1));
}

namespace
{
// While observer m_iActor is told, it destroys the observers in m_aiGone.
struct SLeaving
{
    int m_iActor;
    std::vector<int> m_aiGone;
    std::unique_ptr<CUnitSelectionChangeNotify> m_apObservers[4];
    std::vector<int> m_aiTold;

    void Told(int i)
    {
        m_aiTold.push_back(i);
        if (i == m_iActor)
            for (int iGone : m_aiGone)
                m_apObservers[iGone].reset();
    }
};

class CLeaving : public CUnitSelectionChangeNotify
{
public:
    CLeaving(SLeaving& context, int iId) : m_context(context), m_iId(iId) {}
    // Nothing of this object is touched after Told: it may have destroyed it.
    void UnitsReset() override { m_context.Told(m_iId); }

private:
    SLeaving& m_context;
    int m_iId;
};
} // namespace

TEST(UnitSelectionChangeNotify, ObserversMayLeaveWhileBeingTold)
{
    struct SCase
    {
        char const* m_pszWhat;
        int m_iActor;
        std::vector<int> m_aiGone;
        std::vector<int> m_aiTold;
    };
    SCase const cases[] = {
        {"itself", 1, {1}, {0, 1, 2, 3}},
        {"one before it", 2, {0}, {0, 1, 2, 3}},
        {"the next one", 1, {2}, {0, 1, 3}},
        {"itself and all others", 2, {0, 1, 2, 3}, {0, 1, 2}},
        {"the last one, from the first", 0, {3}, {0, 1, 2}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        SLeaving context{c.m_iActor, c.m_aiGone, {}, {}};
        for (int i = 0; i < 4; ++i)
            context.m_apObservers[i] = std::make_unique<CLeaving>(context, i);
        NotifyUnitsReset();
        EXPECT_EQ(context.m_aiTold, c.m_aiTold);
        // Whoever is left hears the next notification once.
        context.m_aiTold.clear();
        context.m_iActor = -1;
        NotifyUnitsReset();
        std::vector<int> aiLeft;
        for (int i = 0; i < 4; ++i)
            if (context.m_apObservers[i])
                aiLeft.push_back(i);
        EXPECT_EQ(context.m_aiTold, aiLeft);
    }
}
