// The value types: their texts in each unit selection, conversions against the exact unit
// definitions (1 in = 2.54 cm; 1 psi = 6.894757293168361 kPa), the shared limits and formats
// with their first-construction and switched values, and the count and text types.
#include "units.h"
#include "unitstestsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace vtr_test;

namespace
{
constexpr char const* cszDegC = "\xB0"
                                "C"; // the ISO 8859-1 degree sign, one byte

using TText = std::function<std::string()>;

template <class D> TText Shown(double dValue, bool fUnit = true, int iExtra = 0)
{
    return [=] { return D(dValue).GetValueString(fUnit, iExtra); };
}

TText Percentage(double dValue)
{
    return [=] { return DPercentage(dValue, -99.99, 99.99).GetValueString(true, 0); };
}

TText Compressibility(double dValue, double dPressureStep)
{
    return [=]
    {
        DCompressibility value(dValue);
        value.GetPressureStep().SetValue(dPressureStep);
        return value.GetValueString(true, 0);
    };
}
} // namespace

// ---- Texts in every unit selection

struct SShownCase
{
    char const* pszName;
    NNamedValues::EValue ePressure;
    NNamedValues::EValue eSampleSize;
    TText pfnText;
    std::string sExpected;
};

class UnitTypesShown : public CUnitsTest, public ::testing::WithParamInterface<SShownCase>
{
};

TEST_P(UnitTypesShown, InTheSelectedUnitWithTheTypesFormat)
{
    SelectUnits(GetParam().ePressure, GetParam().eSampleSize);
    EXPECT_EQ(GetParam().pfnText(), GetParam().sExpected);
}

// Second-unit numbers from the exact definitions: 19.85 psi = 136.86093 kPa, 0.05 psi =
// 0.34474 kPa, 16.387064 cm3 = 1 in3, 6.4516 cm2 = 1 in2, 2.54 cm = 1 in, 100 cm3 =
// 6.10237 in3, 10 cm = 3.93701 in.
INSTANTIATE_TEST_SUITE_P(
    Pressures, UnitTypesShown,
    ::testing::Values(
        SShownCase{"PressurePsig", ePsig, eCm, Shown<DPressure>(19.85), "19.850 psig"},
        SShownCase{"PressureKPag", eKPag, eCm, Shown<DPressure>(19.85), "136.86 kPag"},
        SShownCase{"PressureShortNumber", ePsig, eCm, Shown<DPressure>(5.0), " 5.000 psig"},
        SShownCase{"PressureIgnoresSampleSize", ePsig, eIn, Shown<DPressure>(5.0), " 5.000 psig"},
        SShownCase{"PressureOneWiderNoUnit", eKPag, eCm, Shown<DPressure>(5.0, false, 1),
                   " 34.474"},
        SShownCase{"RatePsig", ePsig, eCm, Shown<DEquilibrationRate>(0.05), "0.0500 psig/min"},
        SShownCase{"RateKPag", eKPag, eCm, Shown<DEquilibrationRate>(0.05), " 0.3447 kPag/min"},
        SShownCase{"PercentCompressibilityPsig", ePsig, eCm, Shown<DPercentCompressibility>(-0.2),
                   "-0.20 %/psig"},
        SShownCase{"PercentCompressibilityKPag", eKPag, eCm, Shown<DPercentCompressibility>(1.0),
                   " 0.15 %/kPag"}),
    [](auto const& info) { return std::string(info.param.pszName); });

INSTANTIATE_TEST_SUITE_P(
    Sizes, UnitTypesShown,
    ::testing::Values(
        SShownCase{"GlobalVolumeCm3", ePsig, eCm, Shown<DGlobalVolume>(16.387064), " 16.3871 cm3"},
        SShownCase{"GlobalVolumeIn3", ePsig, eIn, Shown<DGlobalVolume>(16.387064), "  1.0000 in3"},
        SShownCase{"GlobalVolumeIgnoresPressure", eKPag, eCm, Shown<DGlobalVolume>(2.0),
                   "  2.0000 cm3"},
        SShownCase{"VolumeIn3", ePsig, eIn, Shown<DVolume>(16.387064), "  1.0000 in3"},
        SShownCase{"GeometricVolumeIn3", ePsig, eIn, Shown<DGeometricVolume>(100.0),
                   "  6.1024 in3"},
        SShownCase{"AreaCm2", ePsig, eCm, Shown<DArea>(6.4516), "6.4516 cm2"},
        SShownCase{"AreaIn2", ePsig, eIn, Shown<DArea>(6.4516), "1.0000 in2"},
        SShownCase{"LengthCm", ePsig, eCm, Shown<DLength>(2.54), "2.5400 cm"},
        SShownCase{"LengthIn", ePsig, eIn, Shown<DLength>(2.54), "1.0000 in"},
        SShownCase{"TenCmInInches", ePsig, eIn, Shown<DLength>(10.0), "3.9370 in"}),
    [](auto const& info) { return std::string(info.param.pszName); });

// Types with one unit stay in it whatever is selected.
INSTANTIATE_TEST_SUITE_P(
    FixedUnits, UnitTypesShown,
    ::testing::Values(
        SShownCase{"Cm3Volume", eKPag, eIn, Shown<DCm3Volume>(10.5), " 10.5000 cm3"},
        SShownCase{"CellVolume", eKPag, eIn, Shown<DCellVolume>(10.5), " 10.5000 cm3"},
        SShownCase{"ExpansionVolume", eKPag, eIn, Shown<DExpansionVolume>(5.0), "  5.0000 cm3"},
        SShownCase{"CalibrationVolume", eKPag, eIn, Shown<DCalibrationVolume>(35.1234567),
                   " 35.123457 cm3"},
        SShownCase{"Mass", eKPag, eIn, Shown<DMass>(1.5), "  1.5000 g"},
        SShownCase{"Temperature", eKPag, eIn, Shown<DTemperature>(23.46),
                   std::string("23.5 ") + cszDegC},
        SShownCase{"NegativeTemperature", ePsig, eCm, Shown<DTemperature>(-5.0),
                   std::string("-5.0 ") + cszDegC},
        SShownCase{"EnteredTemperature", eKPag, eIn, Shown<DEnteredTemperature>(25.0),
                   std::string("25.000 ") + cszDegC},
        SShownCase{"Density", eKPag, eIn, Shown<DDensity>(2.7), " 2.7000 g/cm3"},
        SShownCase{"SpecificGravityHasNoUnit", eKPag, eIn, Shown<DSpecificGravity>(2.5), " 2.5000"},
        SShownCase{"ResinDensity", ePsig, eCm, Shown<DResinDensity>(1.1), " 1.1000 g/cm3"},
        SShownCase{"PercentageAgainstItsSign", eKPag, eIn, Percentage(12.5), " 12.50%"},
        SShownCase{"PercentageTwoDecimals", ePsig, eCm, Percentage(12.34), " 12.34%"},
        SShownCase{"RunPrecisionTolerance", ePsig, eCm, Shown<DRunPrecisionTolerance>(0.5),
                   "  0.50%"}),
    [](auto const& info) { return std::string(info.param.pszName); });

// A volume change of 0.2 cm3 over a step of 2 psig, shown per unit of the pressure in force:
// 0.2 / (2 x 6.8947573) = 0.0145 cm3/kPag; in3 = cm3 / 16.387064.
INSTANTIATE_TEST_SUITE_P(
    Compressibility, UnitTypesShown,
    ::testing::Values(
        SShownCase{"CmPsig", ePsig, eCm, Compressibility(0.2, 2.0), "  0.1000 cm3/psig"},
        SShownCase{"CmKPag", eKPag, eCm, Compressibility(0.2, 2.0), "  0.0145 cm3/kPag"},
        SShownCase{"InPsig", ePsig, eIn, Compressibility(0.2, 2.0), "  0.0061 in3/psig"},
        SShownCase{"InKPag", eKPag, eIn, Compressibility(0.2, 2.0), "  0.0009 in3/kPag"},
        SShownCase{"StepOfOnePsigAsMade", ePsig, eCm, Shown<DCompressibility>(-0.01),
                   " -0.0100 cm3/psig"}),
    [](auto const& info) { return std::string(info.param.pszName); });

INSTANTIATE_TEST_SUITE_P(
    Counts, UnitTypesShown,
    ::testing::Values(SShownCase{"CycleCount", eKPag, eIn,
                                 [] { return ICycleCount(5).GetValueString(true, 0); }, "  5"},
                      SShownCase{"PurgeCountZero", ePsig, eCm,
                                 [] { return IPurgeCount(0).GetValueString(true, 0); }, "  0"},
                      SShownCase{"IntervalSeconds", ePsig, eCm,
                                 [] { return IIntervalSeconds(60).GetValueString(true, 0); },
                                 "   60 s"}),
    [](auto const& info) { return std::string(info.param.pszName); });

// ---- Conversion factors to full precision

struct SFactorCase
{
    char const* pszName;
    NNamedValues::EValue ePressure;
    NNamedValues::EValue eSampleSize;
    TText pfnText;
    char const* pszExpected;
};

class UnitFactors : public CUnitsTest, public ::testing::WithParamInterface<SFactorCase>
{
};

TEST_P(UnitFactors, AgreeWithTheUnitDefinitionsToFourteenDecimals)
{
    SelectUnits(GetParam().ePressure, GetParam().eSampleSize);
    EXPECT_EQ(GetParam().pfnText(), GetParam().pszExpected);
}

// 1 / 2.54 = 0.393700787401574803..., 1 / 6.4516 = 0.155000310000620001...,
// 1 / 16.387064 = 0.061023744094732283...
INSTANTIATE_TEST_SUITE_P(
    Sizes, UnitFactors,
    ::testing::Values(
        SFactorCase{"Length", ePsig, eIn, Shown<DLength>(1.0, false, 10), "0.39370078740157"},
        SFactorCase{"Area", ePsig, eIn, Shown<DArea>(1.0, false, 10), "0.15500031000062"},
        SFactorCase{"Volume", ePsig, eIn, Shown<DVolume>(1.0, false, 10), "  0.06102374409473"},
        SFactorCase{"GlobalVolume", ePsig, eIn, Shown<DGlobalVolume>(1.0, false, 10),
                    "  0.06102374409473"}),
    [](auto const& info) { return std::string(info.param.pszName); });

// The instrument fixes the pressure factor at 6.8947573 rather than the exact
// 6.894757293168361: 1000 psig shows 6894.7573000 kPag where the definition gives
// 6894.7572932 (1e-9 relative). The percent compressibility uses its reciprocal
// 0.14503773758649924 (exact 0.14503773773020923). Hold to the instrument's factor.
INSTANTIATE_TEST_SUITE_P(
    Pressures, UnitFactors,
    ::testing::Values(
        SFactorCase{"Pressure", eKPag, eCm, Shown<DPressure>(1000.0, false, 5), "6894.7573000"},
        SFactorCase{"Rate", eKPag, eCm, Shown<DEquilibrationRate>(1000.0, false, 3),
                    "6894.7573000"},
        SFactorCase{"PercentCompressibility", eKPag, eCm,
                    Shown<DPercentCompressibility>(1.0, false, 12), " 0.14503773758650"}),
    [](auto const& info) { return std::string(info.param.pszName); });

// ---- Unit selections

TEST_F(CUnitsTest, OnePressureUnitChangeSwitchesEveryPressureTypeAndKeepsTheValues)
{
    DPressure const pressure(19.85);
    DEquilibrationRate const rate(0.05);
    DPercentCompressibility const percent(1.0);
    DCompressibility const compressibility(0.2);
    DLength const length(2.54);

    SelectUnits(eKPag, eCm);

    EXPECT_EQ(pressure.GetValueString(true, 0), "136.86 kPag");
    EXPECT_EQ(rate.GetValueString(true, 0), " 0.3447 kPag/min");
    EXPECT_EQ(percent.GetValueString(true, 0), " 0.15 %/kPag");
    EXPECT_EQ(compressibility.GetUnit(), "cm3/kPag");
    EXPECT_EQ(length.GetValueString(true, 0), "2.5400 cm");
    EXPECT_EQ(pressure.GetValue(), 19.85);
    EXPECT_EQ(rate.GetValue(), 0.05);

    SelectUnits(ePsig, eIn);

    EXPECT_EQ(pressure.GetValueString(true, 0), "19.850 psig");
    EXPECT_EQ(compressibility.GetUnit(), "in3/psig");
    EXPECT_EQ(length.GetValueString(true, 0), "1.0000 in");
}

TEST_F(CUnitsTest, ValueMadeBeforeTheBlockIsBoundShowsItsBaseUnit)
{
    SUnitSelections::Instance()->m_pSharedSetup = nullptr;
    DPressure const pressure(19.85);
    DLength const length(2.54);
    SUnitSelections::Instance()->m_pSharedSetup = &m_sSetup;
    SelectUnits(eKPag, eIn);
    EXPECT_EQ(pressure.GetValueString(true, 0), "19.850 psig");
    EXPECT_EQ(length.GetValueString(true, 0), "2.5400 cm");
}

// ---- Shared limits and formats

struct SSettings
{
    SValueFormat sFormat;
    SValueFormat sFormat2;
    double dMinimum;
    double dMaximum;
};

SSettings Read(TFormattedValue<double> const& value)
{
    return SSettings{value.GetFormat(), value.GetFormat2(), value.GetMinimum(), value.GetMaximum()};
}

using TMade = std::unique_ptr<TFormattedValue<double>>;

template <class D> TMade Make()
{
    return std::make_unique<D>(1.0);
}

struct SSwitchCase
{
    char const* pszName;
    std::function<void()> pfnSwitch;
    std::function<TMade()> pfnMake;
    SSettings sExpected;
};

constexpr SValueFormat Fixed(int iWidth, int iPrecision)
{
    return SValueFormat{iWidth, iPrecision, '.'};
}

constexpr SValueFormat cStart = Fixed(1, 1); // never used: the type has no second unit

void Normal()
{
    // Through the other setting and back, so that the switch itself is what sets the values.
    SwitchPressureDependentTypes(true);
    SwitchPressureDependentTypes(false);
    SwitchCellDependentTypes(eLargeCell);
    SwitchCellDependentTypes(eNormalCell);
}

void Large()
{
    SwitchPressureDependentTypes(true);
    SwitchCellDependentTypes(eLargeCell);
}

class SharedTypeSwitch : public CUnitsTest, public ::testing::WithParamInterface<SSwitchCase>
{
};

void ExpectSettings(SSettings const& sActual, SSettings const& sExpected)
{
    EXPECT_EQ(sActual.sFormat, sExpected.sFormat);
    EXPECT_EQ(sActual.sFormat2, sExpected.sFormat2);
    EXPECT_DOUBLE_EQ(sActual.dMinimum, sExpected.dMinimum);
    EXPECT_DOUBLE_EQ(sActual.dMaximum, sExpected.dMaximum);
}

// A value made before the switch and one made after it both read the switched settings.
TEST_P(SharedTypeSwitch, AppliesToOldAndNewValuesOfTheType)
{
    TMade const pOld = GetParam().pfnMake(); // the first value of the type
    GetParam().pfnSwitch();
    TMade const pNew = GetParam().pfnMake();
    {
        SCOPED_TRACE("value made before the switch");
        ExpectSettings(Read(*pOld), GetParam().sExpected);
    }
    {
        SCOPED_TRACE("value made after the switch");
        ExpectSettings(Read(*pNew), GetParam().sExpected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SharedTypeSwitch,
    ::testing::Values(
        SSwitchCase{
            "PressureNormal", Normal, Make<DPressure>, {Fixed(6, 3), Fixed(6, 2), 0.0, 19.85}},
        SSwitchCase{"PressureHigh", Large, Make<DPressure>, {Fixed(6, 2), Fixed(6, 1), 0.0, 500.0}},
        SSwitchCase{"RateNormal",
                    Normal,
                    Make<DEquilibrationRate>,
                    {Fixed(6, 4), Fixed(7, 4), 0.0001, 9.0}},
        SSwitchCase{
            "RateHigh", Large, Make<DEquilibrationRate>, {Fixed(6, 3), Fixed(7, 3), 0.001, 99.0}},
        SSwitchCase{
            "Cm3VolumeNormal", Normal, Make<DCm3Volume>, {Fixed(8, 4), cStart, 0.01, 999.0}},
        SSwitchCase{"Cm3VolumeLarge", Large, Make<DCm3Volume>, {Fixed(8, 3), cStart, 0.1, 9999.0}},
        SSwitchCase{
            "CellVolumeLarge", Large, Make<DCellVolume>, {Fixed(8, 3), cStart, 0.1, 9999.0}},
        SSwitchCase{"ExpansionVolumeNormal",
                    Normal,
                    Make<DExpansionVolume>,
                    {Fixed(8, 4), cStart, 0.5, 999.0}},
        SSwitchCase{"ExpansionVolumeLarge",
                    Large,
                    Make<DExpansionVolume>,
                    {Fixed(8, 3), cStart, 5.0, 9999.0}},
        SSwitchCase{"CalibrationVolumeNormal",
                    Normal,
                    Make<DCalibrationVolume>,
                    {Fixed(10, 6), cStart, 0.000001, 999.0}},
        SSwitchCase{"CalibrationVolumeLarge",
                    Large,
                    Make<DCalibrationVolume>,
                    {Fixed(10, 5), cStart, 0.00001, 9999.0}},
        SSwitchCase{"GlobalVolumeNormal",
                    Normal,
                    Make<DGlobalVolume>,
                    {Fixed(8, 4), Fixed(8, 4), 0.0001, 100.0}},
        SSwitchCase{"GlobalVolumeLarge",
                    Large,
                    Make<DGlobalVolume>,
                    {Fixed(8, 3), Fixed(8, 3), 0.001, 9999.999}},
        SSwitchCase{"MassNormal", Normal, Make<DMass>, {Fixed(8, 4), Fixed(8, 4), 0.0, 10000.0}},
        SSwitchCase{"MassLarge", Large, Make<DMass>, {Fixed(9, 3), Fixed(9, 3), 0.0, 25000.0}}),
    [](auto const& info) { return std::string(info.param.pszName); });

// The first value of each shared type in a process sets the normal column.
INSTANTIATE_TEST_SUITE_P(
    FirstConstruction, SharedTypeSwitch,
    ::testing::Values(
        SSwitchCase{"Pressure", [] {}, Make<DPressure>, {Fixed(6, 3), Fixed(6, 2), 0.0, 19.85}},
        SSwitchCase{
            "Rate", [] {}, Make<DEquilibrationRate>, {Fixed(6, 4), Fixed(7, 4), 0.0001, 9.0}},
        SSwitchCase{
            "ExpansionVolume", [] {}, Make<DExpansionVolume>, {Fixed(8, 4), cStart, 0.5, 999.0}},
        SSwitchCase{"CalibrationVolume",
                    [] {},
                    Make<DCalibrationVolume>,
                    {Fixed(10, 6), cStart, 0.000001, 999.0}},
        SSwitchCase{
            "GlobalVolume", [] {}, Make<DGlobalVolume>, {Fixed(8, 4), Fixed(8, 4), 0.0001, 100.0}},
        SSwitchCase{"Mass", [] {}, Make<DMass>, {Fixed(8, 4), Fixed(8, 4), 0.0, 10000.0}}),
    [](auto const& info) { return std::string(info.param.pszName); });

TEST_F(CUnitsTest, GlobalVolumesOldAndNewShowThreeDecimalsAfterTheLargeCellSwitch)
{
    DGlobalVolume const old(16.387064);
    EXPECT_EQ(old.GetValueString(true, 0), " 16.3871 cm3");
    SwitchCellDependentTypes(eLargeCell);
    DGlobalVolume const made(1.5);
    EXPECT_EQ(old.GetValueString(true, 0), "  16.387 cm3");
    EXPECT_EQ(made.GetValueString(true, 0), "   1.500 cm3");
}

// A switch made before any value of the type exists must survive that type's first value
// (global volumes are first made when a result is shown, long after the set-up switched).
TEST_F(CUnitsTest, SwitchBeforeTheFirstValueOfATypeSurvivesItsConstruction)
{
    SwitchCellDependentTypes(eLargeCell);
    SwitchPressureDependentTypes(true);
    EXPECT_EQ(DGlobalVolume(16.387064).GetValueString(true, 0), "  16.387 cm3");
    EXPECT_EQ(DMass(1.5).GetValueString(true, 0), "    1.500 g");
    EXPECT_EQ(DCm3Volume(10.5).GetMaximum(), 9999.0);
    EXPECT_EQ(DExpansionVolume(10.5).GetMinimum(), 5.0);
    EXPECT_EQ(DCalibrationVolume(1.0).GetValueString(true, 0), "   1.00000 cm3");
    EXPECT_EQ(DPressure(19.85).GetValueString(true, 0), " 19.85 psig");
    EXPECT_EQ(DEquilibrationRate(0.05).GetMaximum(), 99.0);
}

TEST_F(CUnitsTest, ExpansionVolumeHasItsOwnMinimumAndTheCellVolumeMaximum)
{
    DExpansionVolume const expansion(1.0);
    DCellVolume const cell(1.0);
    EXPECT_LT(0.4, expansion.GetMinimum());
    EXPECT_GE(0.4, cell.GetMinimum());
    EXPECT_EQ(expansion.GetMaximum(), cell.GetMaximum());

    DExpansionVolume other(2.0);
    other.SetMinimum(0.25);
    EXPECT_EQ(expansion.GetMinimum(), 0.25);
    EXPECT_EQ(cell.GetMinimum(), 0.01); // the cell volume's own minimum is untouched
}

TEST_F(CUnitsTest, UnknownCellTypeChangesNothing)
{
    SwitchCellDependentTypes(eLargeCell);
    SwitchCellDependentTypes(static_cast<ECellType>(2));
    EXPECT_EQ(DGlobalVolume(1.5).GetValueString(true, 0), "   1.500 cm3");
    EXPECT_EQ(DExpansionVolume(10.0).GetMinimum(), 5.0);
}

TEST_F(CUnitsTest, SetMaximumOnOneValueLimitsEveryValueOfTheTypeOnly)
{
    DMass first(1.0);
    DMass const second(2.0);
    DGlobalVolume const volume(3.0);
    first.SetMaximum(50.0);
    EXPECT_EQ(second.GetMaximum(), 50.0);
    EXPECT_EQ(volume.GetMaximum(), 100.0);
}

TEST_F(CUnitsTest, CopyOfASharedValueKeepsTheSettingsOfBeforeTheSwitch)
{
    DGlobalVolume const volume(16.387064);
    TFormattedValue<double> const copy(volume);
    SwitchCellDependentTypes(eLargeCell);
    EXPECT_EQ(copy.GetValueString(true, 0), " 16.3871 cm3");
    EXPECT_EQ(copy.GetMaximum(), 100.0);
    EXPECT_EQ(volume.GetMaximum(), 9999.999);
}

// ---- Limits of the types with their own

struct SLimitCase
{
    char const* pszName;
    std::function<double()> pfnMinimum;
    std::function<double()> pfnMaximum;
    double dMinimum;
    double dMaximum;
};

template <class D> std::function<double()> Minimum()
{
    return [] { return D(1.0).GetMinimum(); };
}

template <class D> std::function<double()> Maximum()
{
    return [] { return D(1.0).GetMaximum(); };
}

class OwnLimits : public CUnitsTest, public ::testing::WithParamInterface<SLimitCase>
{
};

TEST_P(OwnLimits, AreTheTypesLimitsInTheBaseUnit)
{
    SelectUnits(eKPag, eIn); // limits stay in the base unit
    EXPECT_DOUBLE_EQ(GetParam().pfnMinimum(), GetParam().dMinimum);
    EXPECT_DOUBLE_EQ(GetParam().pfnMaximum(), GetParam().dMaximum);
}

INSTANTIATE_TEST_SUITE_P(
    Types, OwnLimits,
    ::testing::Values(SLimitCase{"Temperature", Minimum<DTemperature>(), Maximum<DTemperature>(),
                                 -100, 100},
                      SLimitCase{"EnteredTemperature", Minimum<DEnteredTemperature>(),
                                 Maximum<DEnteredTemperature>(), 0, 50},
                      SLimitCase{"Density", Minimum<DDensity>(), Maximum<DDensity>(), -1000, 1000},
                      SLimitCase{"SpecificGravity", Minimum<DSpecificGravity>(),
                                 Maximum<DSpecificGravity>(), -1000, 1000},
                      SLimitCase{"ResinDensity", Minimum<DResinDensity>(), Maximum<DResinDensity>(),
                                 0.0001, 99.9999},
                      SLimitCase{"RunPrecisionTolerance", Minimum<DRunPrecisionTolerance>(),
                                 Maximum<DRunPrecisionTolerance>(), 0.01, 50},
                      SLimitCase{"Length", Minimum<DLength>(), Maximum<DLength>(), 0.0001, 9.9999},
                      SLimitCase{"Area", Minimum<DArea>(), Maximum<DArea>(), 0.0001, 999.9999},
                      SLimitCase{"Volume", Minimum<DVolume>(), Maximum<DVolume>(), 0.0001, 100},
                      SLimitCase{"GeometricVolume", Minimum<DGeometricVolume>(),
                                 Maximum<DGeometricVolume>(), 0.0001, 100},
                      SLimitCase{"Compressibility", Minimum<DCompressibility>(),
                                 Maximum<DCompressibility>(), -999.9999, 999.9999},
                      SLimitCase{"PercentCompressibility", Minimum<DPercentCompressibility>(),
                                 Maximum<DPercentCompressibility>(), -99.99, 99.99},
                      SLimitCase{"Percentage", [] { return DPercentage(1, -5, 7).GetMinimum(); },
                                 [] { return DPercentage(1, -5, 7).GetMaximum(); }, -5, 7}),
    [](auto const& info) { return std::string(info.param.pszName); });

struct SCountLimitCase
{
    char const* pszName;
    std::function<TFormattedValue<int>()> pfnMake;
    int iMinimum;
    int iMaximum;
    char cSeparator;
};

class CountLimits : public CUnitsTest, public ::testing::WithParamInterface<SCountLimitCase>
{
};

// A purge count may be 0, a cycle count may not; no count lets the point key type a point.
TEST_P(CountLimits, AreTheCountsLimits)
{
    TFormattedValue<int> const value = GetParam().pfnMake();
    EXPECT_EQ(value.GetMinimum(), GetParam().iMinimum);
    EXPECT_EQ(value.GetMaximum(), GetParam().iMaximum);
    EXPECT_EQ(value.GetFormat().m_cSeparator, GetParam().cSeparator);
}

INSTANTIATE_TEST_SUITE_P(
    Types, CountLimits,
    ::testing::Values(SCountLimitCase{"CycleCount", [] { return ICycleCount(3); }, 1, 999, '\0'},
                      SCountLimitCase{"PurgeCount", [] { return IPurgeCount(3); }, 0, 999, '\0'},
                      SCountLimitCase{"IntervalSeconds", [] { return IIntervalSeconds(30); }, 10,
                                      99999, '\0'}),
    [](auto const& info) { return std::string(info.param.pszName); });

// ---- Texts

struct STextTypeCase
{
    char const* pszName;
    std::function<TFormattedValue<std::string>(std::string)> pfnMake;
    std::size_t nWidth;
    char cSeparator;
};

class TextTypes : public ::testing::TestWithParam<STextTypeCase>
{
};

TEST_P(TextTypes, HoldAtMostTheirWidth)
{
    std::string const sLong(GetParam().nWidth + 5, 'x');
    TFormattedValue<std::string> const value = GetParam().pfnMake(sLong);
    EXPECT_EQ(value.GetValueString(false), std::string(GetParam().nWidth, 'x'));
    EXPECT_EQ(value.GetValueString(true), sLong);
    EXPECT_EQ(value.GetFormat().m_cSeparator, GetParam().cSeparator);
}

INSTANTIATE_TEST_SUITE_P(
    Types, TextTypes,
    ::testing::Values(
        STextTypeCase{"Description", [](std::string s) { return SZDescription(std::move(s)); }, 20,
                      '-'},
        STextTypeCase{"IPAddress", [](std::string s) { return SZIPAddress(std::move(s)); }, 15,
                      '.'},
        STextTypeCase{"EMailAddress", [](std::string s) { return SZEMailAddress(std::move(s)); },
                      320, '.'}),
    [](auto const& info) { return std::string(info.param.pszName); });

struct SPadCase
{
    char const* pszName;
    char const* pszText;
    unsigned int uWidth;
    char const* pszExpected;
};

class PadText : public ::testing::TestWithParam<SPadCase>
{
};

TEST_P(PadText, LeftAlignsInTheFieldAndNeverCuts)
{
    EXPECT_EQ(Pad(GetParam().pszText, GetParam().uWidth), GetParam().pszExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PadText,
                         ::testing::Values(SPadCase{"WiderTextUnchanged", "abc", 2, "abc"},
                                           SPadCase{"ExactWidthUnchanged", "abc", 3, "abc"},
                                           SPadCase{"BlanksAfter", "abc", 5, "abc  "},
                                           SPadCase{"EmptyTextAllBlanks", "", 2, "  "},
                                           SPadCase{"EmptyInNoField", "", 0, ""}),
                         [](auto const& info) { return std::string(info.param.pszName); });
