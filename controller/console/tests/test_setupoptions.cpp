// The set-up options: defaults, limits and formats of every group, the binding to the
// shared set-up block, the cell- and pressure-dependent types, the nominal volumes of the
// chamber inserts, the old numbering of named values, and the serial port settings.
#include "ioserial.h"
#include "setupscope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace
{
using NNamedValues::EValue;

// One row of the defaults table. The getter lets one loop reach options that sit in different
// groups, and the first and last code stand for the whole range, so a choice is taken to be one
// unbroken run of codes.
struct SChoiceExpect
{
    char const* m_pszName;
    // Gives a reference into the options passed in, so the result may be used only while those
    // options exist.
    std::function<TChoice const&(SSetupOptions const&)> m_fnGet;
    int m_iValue, m_iFirst, m_iLast;
};
} // namespace

// Compares value, minimum and maximum of the choices with literal codes. In these rows the default
// is also the first code of the range, so an option that starts elsewhere would need its own
// m_iValue, as the table allows.
TEST(SetupOptions, ChoicesStartAtTheirDefaultsWithinTheirRanges)
{
    // Declared before the options so that it is set up before they are built and goes away after
    // them.
    CSetupScope const scope;
    SSetupOptions const s;
    // The lambdas spell out their return type on purpose. Without it they would return a copy of
    // the TChoice, and the reference handed on by m_fnGet would dangle.
    std::vector<SChoiceExpect> const vCases = {
        {"1600 method",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_AnalysisParameters.m_tAnalysisMethod; },
         4200, 4200, 4205},
        {"1602 sample volume",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_AnalysisParameters.m_tSampleVolumeBy; },
         4300, 4300, 4301},
        {"1603 shape",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_AnalysisParameters.m_tShapeType; },
         4400, 4400, 4403},
        {"1604 measure by",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_AnalysisParameters.m_tMeasureCellBy; },
         4500, 4500, 4501},
        {"1609 end by",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_AnalysisParameters.m_tEquilibrationMode; },
         400, 400, 401},
        {"1612 run precision",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_AnalysisParameters.m_tUseRunPrecision; },
         0, 0, 1},
        {"1700 display",
         [](SSetupOptions const& o) -> TChoice const& { return o.m_ReportOptions.m_tDisplayMode; },
         102, 102, 104},
        {"1701",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_ReportOptions.m_tRequestSampleID; },
         0, 0, 1},
        {"1702",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_ReportOptions.m_tRequestDescription; },
         0, 0, 1},
        {"1703",
         [](SSetupOptions const& o) -> TChoice const& { return o.m_ReportOptions.m_tPrintReport; },
         0, 0, 1},
        {"1704",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_ReportOptions.m_tTransmitReport; },
         0, 0, 1},
        {"1705",
         [](SSetupOptions const& o) -> TChoice const& { return o.m_ReportOptions.m_tEMailReport; },
         0, 0, 1},
        {"1707 format",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_ReportOptions.m_tTransmissionFormat; },
         500, 500, 501},
        {"1708",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_ReportOptions.m_tRequestInsert; },
         0, 0, 1},
        {"1709",
         [](SSetupOptions const& o) -> TChoice const&
         { return o.m_ReportOptions.m_tRequestCupMass; },
         0, 0, 1},
        {"set-up type", [](SSetupOptions const& o) -> TChoice const& { return o.m_tSetupType; },
         1501, 1501, 1505},
    };
    for (SChoiceExpect const& c : vCases)
    {
        TChoice const& t = c.m_fnGet(s);
        EXPECT_EQ(t.GetValue(), c.m_iValue) << c.m_pszName;
        EXPECT_EQ(t.GetMinimum(), c.m_iFirst) << c.m_pszName;
        EXPECT_EQ(t.GetMaximum(), c.m_iLast) << c.m_pszName;
    }
}

// Checks the numeric options through one table that holds the actual and the expected side of each
// property. The loose checks after the loop cover what does not fit the table: flags, calibration
// volumes, date and time.
TEST(SetupOptions, NumbersStartAtTheirDefaultsWithTheirLimitsAndFormats)
{
    CSetupScope const scope;
    SSetupOptions const s;
    SAnalysisParametersSetup const& a = s.m_AnalysisParameters;
    // Integer and floating options share this row type. The integers are widened to double, which
    // is exact for values such as 99999, so a single loop can compare both kinds.
    struct SCase
    {
        char const* m_pszName;
        double m_dValue, m_dMinimum, m_dMaximum;
        int m_iWidth, m_iPrecision;
        std::string m_sUnit;
        double m_dExpected, m_dExpectedMinimum, m_dExpectedMaximum;
        int m_iExpectedWidth, m_iExpectedPrecision;
        char const* m_pszExpectedUnit;
    };
    // Reads the option out at once and puts the expected values behind the actual ones. The order
    // must match the fields of SCase, since the braces fill them by position.
    auto const fnD = [](char const* psz, TFormattedValue<double> const& t, double dValue,
                        double dMin, double dMax, int iWidth, int iPrecision, char const* pszUnit)
    {
        return SCase{psz,
                     t.GetValue(),
                     t.GetMinimum(),
                     t.GetMaximum(),
                     t.GetFormat().m_iWidth,
                     t.GetFormat().m_iPrecision,
                     t.GetUnit(),
                     dValue,
                     dMin,
                     dMax,
                     iWidth,
                     iPrecision,
                     pszUnit};
    };
    // The same for integer options. The expected precision is fixed at 0 because no decimals are
    // shown for a whole number.
    auto const fnI = [](char const* psz, TFormattedValue<int> const& t, int iValue, int iMin,
                        int iMax, int iWidth, char const* pszUnit)
    {
        return SCase{psz,
                     double(t.GetValue()),
                     double(t.GetMinimum()),
                     double(t.GetMaximum()),
                     t.GetFormat().m_iWidth,
                     t.GetFormat().m_iPrecision,
                     t.GetUnit(),
                     double(iValue),
                     double(iMin),
                     double(iMax),
                     iWidth,
                     0,
                     pszUnit};
    };
    std::vector<SCase> const vCases = {
        fnD("1601 cell wall density", a.m_tCellWallDensity, 1.56, 0.0001, 99.9999, 7, 4, "g/cm3"),
        fnI("1605 purges", a.m_tPurgeCount, 10, 0, 999, 3, ""),
        fnD("1606 purge fill", a.m_tPurgeFillPressure, 19.5, 0.0, 19.85, 6, 3, "psig"),
        fnI("1607 cycles", a.m_tCycleCount, 10, 1, 999, 3, ""),
        fnD("1608 cycle fill", a.m_tCycleFillPressure, 19.5, 0.0, 19.85, 6, 3, "psig"),
        fnD("1610 rate", a.m_tEquilibrationRate, 0.005, 0.0001, 9.0, 6, 4, "psig/min"),
        fnI("1611 interval", a.m_tIntervalTime, 60, 10, 99999, 5, "s"),
        fnD("1613 percent", a.m_tRunPrecision, 0.05, 0.01, 50.0, 6, 2, "%"),
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // An exact comparison is intended even for the doubles: the default and the expectation
        // come from the same decimal literal, without arithmetic between them that could round.
        EXPECT_EQ(c.m_dValue, c.m_dExpected);
        EXPECT_EQ(c.m_dMinimum, c.m_dExpectedMinimum);
        EXPECT_EQ(c.m_dMaximum, c.m_dExpectedMaximum);
        EXPECT_EQ(c.m_iWidth, c.m_iExpectedWidth);
        EXPECT_EQ(c.m_iPrecision, c.m_iExpectedPrecision);
        EXPECT_EQ(c.m_sUnit, c.m_pszExpectedUnit);
    }
    // The expectation is the global flag and not a constant, because the default depends on
    // whether that flag is set when the options are built.
    EXPECT_EQ(a.m_fSpumexMethods, g_fIsSpumex);
    EXPECT_EQ(s.m_CalibrationData.GetNominalCellVolume(), 10);
    EXPECT_EQ(s.m_CalibrationData.m_eSampleCup, eNoInsert);
    EXPECT_FALSE(s.m_CalibrationData.m_fReversedPlumbing);
    // The volumes start at 0.0, which counts as empty: an unforced ResetNominalVolumes later fills
    // just such entries.
    for (std::size_t i = 0; i < eSampleCups; ++i)
    {
        EXPECT_EQ(s.m_CalibrationData.m_atCellVolume[i].GetValue(), 0.0);
        EXPECT_EQ(s.m_CalibrationData.m_atExpansionVolume[i].GetValue(), 0.0);
        EXPECT_EQ(s.m_CalibrationData.m_atReferenceVolume[i].GetValue(), 0.0);
    }
    EXPECT_EQ(s.m_UnitOptions.m_tDate.GetValue().GetValueString(), "01/01/00");
    EXPECT_EQ(s.m_UnitOptions.m_tTime.GetValue().GetValueString(true, true), "00:00:00");
    // Eight characters are what the default date 01/01/00 needs.
    EXPECT_EQ(s.m_UnitOptions.m_tDate.GetFormat().m_iWidth, 8);
    // Fresh options are unbound; only Bind gives them a shared block.
    EXPECT_EQ(s.m_pSharedSetup, nullptr);
}

// Checks the code range and title of each group, then how IncrementOption walks from one option to
// the next. The walk depends on the values of other options, so the flags and choices are set
// before each step.
TEST(SetupOptions, GroupsNameTheirOptionsAndTitles)
{
    CSetupScope const scope;
    SSetupOptions s;
    // The widest walk: foam methods, run precision, the insert asked for.
    s.m_AnalysisParameters.m_fSpumexMethods = true;
    // Run precision has to be switched on for 1613, its percentage, to be the last option of the
    // analysis group.
    s.m_AnalysisParameters.m_tUseRunPrecision.SetValue(NNamedValues::eYes);
    // This is set in the options the scope hands out, not in the local s whose groups are walked
    // below.
    scope.Options().m_ReportOptions.m_tRequestInsert.SetValue(NNamedValues::eYes);
    struct SCase
    {
        // The groups are reached through their common base, so the row must hold a reference; it
        // stays valid because s outlives the table.
        CEditor& m_rGroup;
        int m_iFirst, m_iLast, m_iTitle;
    };
    // The titles 1501 to 1505 are the same codes that the set-up type choice runs through, one for
    // each group.
    SCase const asCases[] = {
        {s.m_AnalysisParameters, 1600, 1613, 1501}, {s.m_ReportOptions, 1700, 1709, 1502},
        {s.m_CalibrationData, 1800, 1802, 1503},    {s.m_CommunicationsOptions, 1900, 1912, 1504},
        {s.m_UnitOptions, 2000, 2004, 1505},
    };
    for (SCase const& c : asCases)
    {
        EXPECT_EQ(c.m_rGroup.GetFirstOption(), c.m_iFirst);
        EXPECT_EQ(c.m_rGroup.GetLastOption(), c.m_iLast);
        EXPECT_EQ(c.m_rGroup.Title(), c.m_iTitle);
    }
    // The foam options are skipped unless the foam methods are offered and chosen.
    struct SStep
    {
        bool m_fSpumex;
        int m_iMethod, m_iFrom, m_iTo;
    };
    // With the foam methods offered, method 4201 steps from 1600 to 1601, while method 4200 jumps
    // from 1600 to 1605, past 1601 to 1604. In the same state 1610 goes to 1612 and leaves out the
    // interval time 1611.
    SStep const asSteps[] = {
        {true, 4201, 1600, 1601}, {true, 4200, 1600, 1605},  {true, 4200, 1610, 1612},
        {true, 4201, 1604, 1605}, {false, 4200, 1612, 1613},
    };
    for (SStep const& c : asSteps)
    {
        s.m_AnalysisParameters.m_fSpumexMethods = c.m_fSpumex;
        s.m_AnalysisParameters.m_tAnalysisMethod.SetValue(EValue(c.m_iMethod));
        // The position in the walk is itself a choice, limited to the codes of the group.
        // IncrementOption moves it in place, so a new one is made for every step.
        TChoice t(EValue(c.m_iFrom), EValue(1600), EValue(1613));
        s.m_AnalysisParameters.IncrementOption(t);
        EXPECT_EQ(t.GetValue(), c.m_iTo) << c.m_fSpumex << " " << c.m_iMethod << " " << c.m_iFrom;
    }
    // The unit group carries its own copy of the foam flag. Without foam methods the walk passes
    // over 2001 and goes from 2000 straight to 2002.
    for (bool fSpumex : {true, false})
    {
        s.m_UnitOptions.m_fSpumexMethods = fSpumex;
        TChoice t(EValue(2000), EValue(2000), EValue(2004));
        s.m_UnitOptions.IncrementOption(t);
        EXPECT_EQ(t.GetValue(), fSpumex ? 2001 : 2002);
    }
    // The report group has nothing to skip here, so 1700 is simply followed by 1701.
    TChoice t(EValue(1700), EValue(1700), EValue(1709));
    s.m_ReportOptions.IncrementOption(t);
    EXPECT_EQ(t.GetValue(), 1701);
}

// Follows the pointers that Bind spreads over the options and their groups. SetDefaults must reset
// the values behind these pointers but leave the pointers alone, or later changes would miss the
// shared block.
TEST(SetupOptions, TheInstanceBindsToTheSharedBlockAndSetDefaultsKeepsTheBinding)
{
    CSetupScope const scope;
    SSharedSetup shared;
    // The same object comes back on every call, so what is changed through p is seen by other
    // users of the instance.
    SSetupOptions* const p = SSetupOptions::Instance();
    EXPECT_EQ(p, SSetupOptions::Instance());
    p->Bind(&shared);
    EXPECT_EQ(p->m_pSharedSetup, &shared);
    // The groups keep pointers of their own, one to a part of the block and one to the whole, so
    // Bind has to update them together with the options.
    EXPECT_EQ(p->m_CommunicationsOptions.m_pNetworkInterface, &shared.m_NetworkInterface);
    EXPECT_EQ(p->m_UnitOptions.m_pSharedSetup, &shared);

    SSetupOptions copy;
    // Assignment copies the pointer and not the block behind it: a change in shared is then
    // visible through both objects.
    copy = *p;
    EXPECT_EQ(copy.m_pSharedSetup, &shared) << "a copy shares the binding";

    // These values are moved away from their defaults first, so that the checks after SetDefaults
    // cannot pass by chance.
    shared.m_eBaudRate = EValue(602);
    shared.m_eLanguage = EValue(903);
    p->m_AnalysisParameters.m_tCycleCount.SetValue(77);
    // A forced reset to 2000 also switches the volume types to the large-cell limits. That state
    // belongs to the types and not to this object, so SetDefaults has to undo it separately.
    p->m_CalibrationData.ResetNominalVolumes(2000, true);
    p->SetDefaults();
    // The defaults reach through the binding into the shared block: the baud rate goes from 602
    // back to 608 and the language from 903 to 900.
    EXPECT_EQ(shared.m_eBaudRate, 608);
    EXPECT_EQ(shared.m_eLanguage, 900);
    EXPECT_EQ(p->m_AnalysisParameters.m_tCycleCount.GetValue(), 10);
    EXPECT_EQ(p->m_CalibrationData.GetNominalCellVolume(), 10);
    EXPECT_EQ(p->m_CalibrationData.m_atCellVolume[1].GetValue(), 0.0);
    EXPECT_EQ(DCm3Volume().GetMaximum(), 999.0) << "volume types back to the normal cell";
    // The three pointers are checked again because resetting the groups to fresh ones would leave
    // them null.
    EXPECT_EQ(p->m_pSharedSetup, &shared);
    EXPECT_EQ(p->m_UnitOptions.m_pSharedSetup, &shared);
    EXPECT_EQ(p->m_CommunicationsOptions.m_pNetworkInterface, &shared.m_NetworkInterface);
}

// Pins both rules at their edges. Foam methods are supported at 9 and 999 but not at 1 and 1000;
// the plumbing is not reversed at 10 and 350 but is at 9 and 351.
TEST(SetupOptions, FoamMethodsAndReversedPlumbingByChamberVolume)
{
    struct SCase
    {
        int m_iVolume;
        bool m_fSpumex, m_fReversed;
    };
    SCase const asCases[] = {{1, false, true},   {9, true, true},     {10, true, false},
                             {100, true, false}, {350, true, false},  {351, true, true},
                             {999, true, true},  {1000, false, true}, {2000, false, true}};
    SCalibrationDataSetup setup;
    for (SCase const& c : asCases)
    {
        EXPECT_EQ(SSetupOptions::IsSpumexSupported(c.m_iVolume), c.m_fSpumex) << c.m_iVolume;
        // The field is set directly because SetNominalCellVolume would also switch the limits of
        // the volume types, which this test neither needs nor puts back.
        setup.m_iNominalCellVolume = c.m_iVolume;
        EXPECT_EQ(setup.DefaultReversedPlumbing(), c.m_fReversed) << c.m_iVolume;
    }
}

// The limits belong to the value types and not to single values, so a default-made DPressure() or
// DMass() is enough to read the current ones. Code that switches them changes the limits for later
// users as well.
TEST(SetupOptions, TypesSwitchWithThePressureRangeAndTheCellSize)
{
    CSetupScope const scope;
    // The high range is checked first and the low one after it, so that going back is tested too:
    // the pressure maximum goes to 500.0 and returns to 19.85.
    SSetupOptions::SetPressureDependentTypes(true);
    EXPECT_EQ(DPressure().GetMaximum(), 500.0);
    EXPECT_EQ(DPressure().GetFormat().m_iPrecision, 2);
    EXPECT_EQ(DPressure().GetFormat2().m_iPrecision, 1);
    EXPECT_EQ(DEquilibrationRate().GetMinimum(), 0.001);
    EXPECT_EQ(DEquilibrationRate().GetMaximum(), 99.0);
    SSetupOptions::SetPressureDependentTypes(false);
    EXPECT_EQ(DPressure().GetMaximum(), 19.85);
    EXPECT_EQ(DEquilibrationRate().GetFormat2().m_iWidth, 7);

    SCalibrationDataSetup setup;
    // Setting the volume is enough to switch the types. 2000 counts as a large cell and 500,
    // further down, does not.
    setup.SetNominalCellVolume(2000);
    EXPECT_TRUE(setup.HasLargeCell());
    EXPECT_EQ(DCm3Volume().GetMaximum(), 9999.0);
    EXPECT_EQ(DExpansionVolume().GetMinimum(), 5.0);
    EXPECT_EQ(DMass().GetMaximum(), 25000.0);
    EXPECT_EQ(DCalibrationVolume().GetFormat().m_iPrecision, 5);
    // Done while the large-cell limits are in force, so a fallback to the normal ones for an
    // unknown cell type would show.
    SSetupOptions::SetCellDependentTypes(static_cast<ECellType>(2));
    EXPECT_EQ(DCm3Volume().GetMaximum(), 9999.0) << "another cell type changes nothing";
    setup.SetNominalCellVolume(500);
    EXPECT_FALSE(setup.HasLargeCell());
    EXPECT_EQ(DCm3Volume().GetMaximum(), 999.0);
    EXPECT_EQ(DExpansionVolume().GetMinimum(), 0.5);
}

namespace
{
// Flattens the per-cup array so that one check compares the three cups and a failure prints them
// together. Index 1 is the large insert.
std::vector<double> Values(SCalibrationDataSetup::TPerCup<DCellVolume> const& a)
{
    return {a[0].GetValue(), a[1].GetValue(), a[2].GetValue()};
}
// A second overload is needed because the expansion volumes have a type of their own.
std::vector<double> Values(SCalibrationDataSetup::TPerCup<DExpansionVolume> const& a)
{
    return {a[0].GetValue(), a[1].GetValue(), a[2].GetValue()};
}
using V = std::vector<double>;
} // namespace

// Follows ResetNominalVolumes through an empty set-up, a second unforced call and a forced one.
// The order matters: each call keeps the expansion volumes it found as the Cal1 ones, so the
// expectations build on the call before.
TEST(SetupOptions, NominalVolumesFillTheEmptyEntriesOrAllWhenForced)
{
    CSetupScope const scope;
    SSetupOptions& s = scope.Options();
    s.SetDefaults();
    SCalibrationDataSetup& c = s.m_CalibrationData;
    // The defaults left the entries at 0.0, so even an unforced call fills them here.
    c.ResetNominalVolumes(10, false);
    EXPECT_EQ(Values(c.m_atCellVolume), (V{10, 3.5, 1.0}));
    EXPECT_EQ(Values(c.m_atExpansionVolume), (V{5, 5, 5}));
    EXPECT_EQ(Values(c.m_atCal1CellVolume), (V{10, 3.5, 1.0}));
    EXPECT_EQ(Values(c.m_atCal2CellVolume), (V{10, 3.5, 1.0}));
    EXPECT_EQ(Values(c.m_atCal2ExpansionVolume), (V{5, 5, 5}));
    // The first call still found zeros to keep, so Cal1 is 0 while the current volumes are already
    // 5. The second call finds 5 and keeps that.
    EXPECT_EQ(Values(c.m_atCal1ExpansionVolume), (V{0, 0, 0})) << "copied before the reset";
    c.ResetNominalVolumes(10, false);
    EXPECT_EQ(Values(c.m_atCellVolume), (V{10, 3.5, 1.0}));
    EXPECT_EQ(Values(c.m_atExpansionVolume), (V{5, 5, 5}));
    EXPECT_EQ(Values(c.m_atCal1ExpansionVolume), (V{5, 5, 5}));

    // When forced, entries that already hold a value are replaced too. The cell volumes of Cal1
    // follow to the new 2000, but its expansion volumes stay at the 5 from before.
    c.ResetNominalVolumes(2000, true);
    EXPECT_EQ(Values(c.m_atCellVolume), (V{2000, 1330, 670}));
    EXPECT_EQ(Values(c.m_atExpansionVolume), (V{1000, 1000, 1000}));
    EXPECT_EQ(Values(c.m_atCal1ExpansionVolume), (V{5, 5, 5})) << "the previous ones";
    EXPECT_EQ(Values(c.m_atCal1CellVolume), (V{2000, 1330, 670}));
    EXPECT_EQ(Values(c.m_atCal2ExpansionVolume), (V{1000, 1000, 1000}));
    EXPECT_EQ(DCm3Volume().GetMaximum(), 9999.0) << "large-cell limits";

    struct SCase
    {
        int m_iNominal;
        V m_vCells;
    };
    // The insert volumes are no fixed share of the cell. 100 gives 35 and 10, but 1 gives 0.1
    // twice, 2000 gives 1330 and 670, and 350 gives 350 for both inserts.
    SCase const asCases[] = {{1, {1, 0.1, 0.1}},
                             {100, {100, 35, 10}},
                             {2000, {2000, 1330, 670}},
                             {350, {350, 350, 350}}};
    for (SCase const& t : asCases)
    {
        // Forced, because the entries still hold the volumes of the case before and would
        // otherwise be kept.
        c.ResetNominalVolumes(t.m_iNominal, true);
        EXPECT_EQ(Values(c.m_atCellVolume), t.m_vCells) << t.m_iNominal;
        for (ESampleCup e : {eNoInsert, eLargeInsert, eSmallInsert})
            EXPECT_TRUE(c.ExpansionVolumeIsNominal(e));
    }
    // One entry is changed past the reset. Only the large insert may then lose its nominal state,
    // which shows that the cups are judged one by one.
    c.m_atExpansionVolume[1].SetValue(175.2);
    EXPECT_FALSE(c.ExpansionVolumeIsNominal(eLargeInsert)) << "a calibration stored another";
    EXPECT_TRUE(c.ExpansionVolumeIsNominal(eSmallInsert));
    // Neither 3 nor -1 is a cup. The query answers false and the two getters answer 0.0 instead of
    // reading outside the arrays.
    EXPECT_FALSE(c.ExpansionVolumeIsNominal(static_cast<ESampleCup>(3)));
    EXPECT_EQ(c.GetCellVolume(3), 0.0);
    EXPECT_EQ(c.GetExpansionVolume(-1), 0.0);
}

// Old numbers are moved in two steps: MapNamedOptions handles the choices in the options
// themselves, MapNamedCommonOptions the values in the bound shared block.
TEST(SetupOptions, OldNamedValuesAreMovedToTheCurrentCodes)
{
    CSetupScope const scope;
    SSetupOptions& s = scope.Options();
    SSharedSetup shared;
    s.SetDefaults();
    s.Bind(&shared);
    struct SCase
    {
        char const* m_pszName;
        TChoice* m_pChoice;
        int m_iStored, m_iMapped;
    };
    SAnalysisParametersSetup& a = s.m_AnalysisParameters;
    // An old number outside the known ones falls to the first code, as display 9 does with 102. A
    // current code is not recognised either: 4201 comes back as 4200, so the mapping is meant for
    // values still in the old numbering.
    SCase const asCases[] = {
        {"display 5", &s.m_ReportOptions.m_tDisplayMode, 5, 102},
        {"display 7", &s.m_ReportOptions.m_tDisplayMode, 7, 104},
        {"display 9 outside", &s.m_ReportOptions.m_tDisplayMode, 9, 102},
        {"method", &a.m_tAnalysisMethod, 254, 4205},
        {"sample volume", &a.m_tSampleVolumeBy, 256, 4301},
        {"shape", &a.m_tShapeType, 260, 4403},
        {"measure by", &a.m_tMeasureCellBy, 262, 4501},
        {"end by", &a.m_tEquilibrationMode, 35, 401},
        {"format", &s.m_ReportOptions.m_tTransmissionFormat, 36, 500},
        {"already current", &a.m_tAnalysisMethod, 4201, 4200},
    };
    for (SCase const& c : asCases)
    {
        // The old number lies outside the range of the choice, and SetValue has to store it all
        // the same or there would be nothing to map.
        c.m_pChoice->SetValue(EValue(c.m_iStored));
        s.MapNamedOptions();
        EXPECT_EQ(c.m_pChoice->GetValue(), c.m_iMapped) << c.m_pszName;
        // Puts the option back to its first code, so that the next case on the same option, such
        // as the three display ones, does not start from this result.
        c.m_pChoice->SetValue(c.m_pChoice->GetMinimum());
    }
    // These go straight into the block because they are plain values there, without a range. The
    // old numbers follow no common offset: 46 becomes 608, while 65 becomes 904.
    shared.m_eBaudRate = EValue(46);
    shared.m_eDataBits = EValue(48);
    shared.m_eStopBits = EValue(51);
    shared.m_eParity = EValue(54);
    shared.m_eXonXoff = EValue(56);
    shared.m_ePressureUnit = EValue(58);
    shared.m_eSampleSizeUnit = EValue(59);
    shared.m_eLanguage = EValue(65);
    s.MapNamedCommonOptions();
    EXPECT_EQ(shared.m_eBaudRate, 608);
    EXPECT_EQ(shared.m_eDataBits, 700);
    EXPECT_EQ(shared.m_eStopBits, 703);
    EXPECT_EQ(shared.m_eParity, 706);
    EXPECT_EQ(shared.m_eXonXoff, 708);
    EXPECT_EQ(shared.m_ePressureUnit, 801);
    EXPECT_EQ(shared.m_eSampleSizeUnit, 802);
    EXPECT_EQ(shared.m_eLanguage, 904);
}

namespace
{
// A pseudo-terminal whose far end stands in for serial port 0.
class CPortPair
{
public:
    // Leaves the far end's name empty when a step fails, since a constructor has no result to
    // return. The test checks that name before it opens the port.
    CPortPair()
    {
        m_iMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        // The far end can be opened only after grantpt and unlockpt, so both come before its name
        // is handed out.
        if (m_iMaster < 0 || ::grantpt(m_iMaster) < 0 || ::unlockpt(m_iMaster) < 0)
            return;
        // ptsname returns a buffer that a later call may overwrite, so the name is copied into a
        // string.
        m_sSlave = ::ptsname(m_iMaster);
        // Raw mode turns off echo, line buffering and character translation, so that the bytes of
        // the test pass unchanged and do not come back to their sender.
        termios t{};
        ::tcgetattr(m_iMaster, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_iMaster, TCSANOW, &t);
    }
    ~CPortPair()
    {
        if (m_iMaster >= 0)
            ::close(m_iMaster);
    }
    // A copy would close the same descriptor a second time.
    CPortPair(CPortPair const&) = delete;
    CPortPair& operator=(CPortPair const&) = delete;

    int Master() const { return m_iMaster; }
    std::string const& Slave() const { return m_sSlave; }

private:
    // -1 means that nothing was opened, and the destructor then closes nothing.
    int m_iMaster = -1;
    std::string m_sSlave;
};

// Asks the line itself for its output speed and not the options, so the checks see what Apply
// really did.
speed_t Speed(CIOSerial const& port)
{
    termios t{};
    port.GetAttributes(t);
    return ::cfgetospeed(&t);
}
} // namespace

// Applies a row of settings to one open port while bytes wait in both directions. A change of
// settings must not flush them, since a transfer may be under way at that moment.
TEST(SetupOptions, SerialSettingsApplyWithoutDiscardingWhatIsWaiting)
{
    CSetupScope const scope;
    CPortPair pair;
    ASSERT_FALSE(pair.Slave().empty());
    CIOSerial port(pair.Slave().c_str());
    ASSERT_TRUE(port.IsOpen());
    port.SetupForEmbedded();
    SSharedSetup shared;
    SSetupOptions& s = scope.Options();
    s.Bind(&shared);

    // Bytes on their way in and out while the settings are applied.
    ASSERT_EQ(::write(pair.Master(), "in", 2), 2);
    // Nothing reads these bytes until after the loop, so a flush in either direction shows as
    // missing text at the end.
    ASSERT_TRUE(port.WriteString("out"));

    struct SCase
    {
        int m_iBaud, m_iData, m_iStop, m_iParity, m_iXon;
        speed_t m_eSpeed;
        bool m_fStop2, m_fXon;
    };
    // The cases build on each other, because an unknown code keeps the setting in force. Baud 600
    // keeps the B19200 of the case before while stop bits and flow control change; in the last
    // case stop code 704 and flow code 709 keep two stop bits and XON.
    SCase const asCases[] = {
        {608, 701, 702, 704, 707, B9600, false, false},
        {608, 701, 702, 704, 707, B9600, false, false}, // no change
        {602, 700, 703, 705, 708, B110, true, true},
        {609, 701, 702, 706, 707, B19200, false, false},
        {600, 701, 703, 704, 708, B19200, true, true}, // unknown baud, the rest applied
        {604, 699, 704, 707, 709, B300, true, true},   // unknown others, kept
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_iBaud);
        shared.m_eBaudRate = EValue(c.m_iBaud);
        shared.m_eDataBits = EValue(c.m_iData);
        shared.m_eStopBits = EValue(c.m_iStop);
        shared.m_eParity = EValue(c.m_iParity);
        shared.m_eXonXoff = EValue(c.m_iXon);
        s.Apply(port);
        termios t{};
        ASSERT_TRUE(port.GetAttributes(t));
        EXPECT_EQ(Speed(port), c.m_eSpeed);
        // A pseudo-terminal always reads 8 data bits without parity, so only the speed, the
        // stop bits and the flow control show here.
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.m_fStop2);
        EXPECT_EQ((t.c_iflag & IXON) != 0, c.m_fXon);
    }
    char ach[8] = {};
    // Exactly the two bytes written before the first case must still be there after six calls of
    // Apply.
    EXPECT_EQ(port.Read(ach, 2, 2.0f, 0), 2u);
    EXPECT_EQ(std::string(ach, 2), "in") << "pending input kept";
    EXPECT_EQ(::read(pair.Master(), ach, 3), 3);
    EXPECT_EQ(std::string(ach, 3), "out") << "pending output kept";

    // Unbound, nothing is applied.
    s.Bind(nullptr);
    // The block still holds valid settings, but the options no longer point to it, so the port
    // stays at the B300 of the last case.
    s.Apply(port);
    EXPECT_EQ(Speed(port), B300);
}
