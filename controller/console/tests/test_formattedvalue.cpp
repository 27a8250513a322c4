// Formatted values on their own: the unit in force, the display text with its widths, unit
// gap and extra digits, copies against assignment, texts and the bare stored form. The
// values here are built directly, with the parameters of a psig/kPag pressure, so that a
// fault in the template shows apart from the tables of the unit types.
#include "formattedvalue.h"
#include "unitstestsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace vtr_test;

namespace
{
constexpr double cdPartPsiToKPa = 6.8947573;

TFormattedValue<double> PressureLike(double dValue, NNamedValues::EValue const* peSelection)
{
    return TFormattedValue<double>(dValue, 0.0, 19.85, SValueFormat{6, 3, '.'},
                                   SValueFormat{6, 2, '.'}, "psig", "kPag", cdPartPsiToKPa, 1,
                                   ePsig, peSelection);
}

// A shared type of the tests' own: its constructor sets nothing, so its statics show what
// every shared type starts with.
class DUntouched : public TGloballyFormattedValue<DUntouched, double>
{
public:
    explicit DUntouched(double dValue)
        : TGloballyFormattedValue(dValue, "u", "", 1.0, 1, Code(4703), nullptr)
    {
    }
};

class DTestShared : public TGloballyFormattedValue<DTestShared, double>
{
public:
    explicit DTestShared(double dValue)
        : TGloballyFormattedValue(dValue, "psig", "kPag", cdPartPsiToKPa, 1, ePsig, nullptr)
    {
    }
};

void SetTestShared(SValueFormat sFormat, double dMinimum, double dMaximum)
{
    DTestShared::ms_sFormat = sFormat;
    DTestShared::ms_sFormat2 = sFormat;
    DTestShared::ms_tMinimum = dMinimum;
    DTestShared::ms_tMaximum = dMaximum;
}
} // namespace

// ---- Unit in force

struct SUnitCase
{
    char const* pszName;
    bool fFollowsSlot;
    NNamedValues::EValue eSelection; // written to the slot after the value is made
    double dValue;
    char const* pszExpected;
};

class FormattedValueUnitInForce : public ::testing::TestWithParam<SUnitCase>
{
};

TEST_P(FormattedValueUnitInForce, ShowsTheSelectedUnitAsSelectedNow)
{
    SUnitCase const& c = GetParam();
    NNamedValues::EValue eSlot = ePsig;
    TFormattedValue<double> const value = PressureLike(c.dValue, c.fFollowsSlot ? &eSlot : nullptr);
    eSlot = c.eSelection; // the slot is read at formatting time, not at construction
    EXPECT_EQ(value.GetValueString(true, 0), c.pszExpected);
}

// kPag numbers: psig x 6.8947573 (the factor as the instrument fixes it; 1 psi is
// 6.894757293... kPa exactly, which rounds to the same texts here).
INSTANTIATE_TEST_SUITE_P(
    Cases, FormattedValueUnitInForce,
    ::testing::Values(SUnitCase{"NullSelectionNeverConverts", false, eKPag, 19.85, "19.850 psig"},
                      SUnitCase{"BaseSelected", true, ePsig, 19.85, "19.850 psig"},
                      SUnitCase{"SecondSelected", true, eKPag, 19.85, "136.86 kPag"},
                      SUnitCase{"ShortNumberRightAligned", true, ePsig, 5.0, " 5.000 psig"},
                      SUnitCase{"ShortNumberInSecondUnit", true, eKPag, 5.0, " 34.47 kPag"},
                      SUnitCase{"AnySelectionButTheBaseIsTheSecond", true, eCm, 19.85,
                                "136.86 kPag"},
                      SUnitCase{"Negative", true, ePsig, -1.5, "-1.500 psig"},
                      SUnitCase{"WiderThanFieldNotCut", true, ePsig, 12345.678, "12345.678 psig"},
                      SUnitCase{"RoundsToPrecision", true, ePsig, 0.12345, " 0.123 psig"},
                      SUnitCase{"RoundsUpToPrecision", true, ePsig, 2.7186, " 2.719 psig"},
                      SUnitCase{"Zero", true, eKPag, 0.0, "  0.00 kPag"}),
    [](auto const& info) { return std::string(info.param.pszName); });

TEST(FormattedValue, ConvertAndUnitFollowTheSlot)
{
    NNamedValues::EValue eSlot = ePsig;
    TFormattedValue<double> const value = PressureLike(2.0, &eSlot);
    EXPECT_DOUBLE_EQ(value.ConvertUnits(2.0), 2.0);
    EXPECT_EQ(value.GetUnit(), "psig");
    eSlot = eKPag;
    EXPECT_DOUBLE_EQ(value.ConvertUnits(2.0), 2.0 * cdPartPsiToKPa);
    EXPECT_EQ(value.GetUnit(), "kPag");
    EXPECT_DOUBLE_EQ(value.GetValue(), 2.0); // stored in the base unit throughout
}

// ---- Text with flags and extra digits

struct STextCase
{
    char const* pszName;
    NNamedValues::EValue eSelection;
    double dValue;
    bool fUnit;
    int iExtra;
    char const* pszExpected;
};

class FormattedValueText : public ::testing::TestWithParam<STextCase>
{
};

TEST_P(FormattedValueText, WidthAndPrecisionGrowByTheExtraDigits)
{
    STextCase const& c = GetParam();
    NNamedValues::EValue eSlot = c.eSelection;
    EXPECT_EQ(PressureLike(c.dValue, &eSlot).GetValueString(c.fUnit, c.iExtra), c.pszExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormattedValueText,
    ::testing::Values(STextCase{"NoUnit", ePsig, 19.85, false, 0, "19.850"},
                      STextCase{"OneExtraDigit", ePsig, 19.85, false, 1, "19.8500"},
                      STextCase{"OneExtraDigitPadsToSeven", ePsig, 5.0, false, 1, " 5.0000"},
                      STextCase{"ExtraDigitWithUnit", ePsig, 5.0, true, 1, " 5.0000 psig"},
                      STextCase{"FewerDigits", ePsig, 5.0, true, -1, " 5.00 psig"},
                      STextCase{"ExtraDigitInSecondUnit", eKPag, 5.0, true, 1, " 34.474 kPag"},
                      STextCase{"SecondUnitNoUnit", eKPag, 19.85, false, 0, "136.86"}),
    [](auto const& info) { return std::string(info.param.pszName); });

TEST(FormattedValue, FormatTakesANumberAlreadyInTheUnitInForce)
{
    NNamedValues::EValue eSlot = eKPag;
    TFormattedValue<double> const value = PressureLike(1.0, &eSlot);
    EXPECT_EQ(value.Format(10.0, 0), " 10.00"); // second format, no conversion
    eSlot = ePsig;
    EXPECT_EQ(value.Format(10.0, 0), "10.000");
}

TEST(FormattedValue, EmptyBaseUnitTextShowsTheNumberAloneEvenInTheSecondUnit)
{
    NNamedValues::EValue eSlot = eIn;
    TFormattedValue<double> const value(3.0, 0.0, 10.0, SValueFormat{6, 4, '.'},
                                        SValueFormat{6, 2, '.'}, "", "in3", 2.0, 1, eCm, &eSlot);
    EXPECT_EQ(value.GetValueString(true, 0), "  6.00");
    eSlot = eCm;
    EXPECT_EQ(value.GetValueString(true, 0), "3.0000");
}

struct SGapCase
{
    int iGap;
    char const* pszExpected;
};

class FormattedValueUnitGap : public ::testing::TestWithParam<SGapCase>
{
};

TEST_P(FormattedValueUnitGap, PutsThatManyBlanksBeforeTheUnit)
{
    TFormattedValue<double> const value(12.34, 0.0, 100.0, SValueFormat{6, 2, '.'}, SValueFormat{},
                                        "%", "", 1.0, GetParam().iGap, Code(4703), nullptr);
    EXPECT_EQ(value.GetValueString(true, 0), GetParam().pszExpected);
}

INSTANTIATE_TEST_SUITE_P(Gaps, FormattedValueUnitGap,
                         ::testing::Values(SGapCase{0, " 12.34%"}, SGapCase{1, " 12.34 %"},
                                           SGapCase{3, " 12.34   %"}),
                         [](auto const& info) { return "Gap" + std::to_string(info.param.iGap); });

// ---- Counts

TEST(FormattedValueInt, ConvertsByIntegerFactorAndIgnoresPrecision)
{
    NNamedValues::EValue eSlot = ePsig;
    TFormattedValue<int> const value(7, 0, 100, SValueFormat{4, 2, '\0'}, SValueFormat{5, 0, '\0'},
                                     "a", "b", 3, 1, ePsig, &eSlot);
    EXPECT_EQ(value.GetValueString(true, 0), "   7 a");
    eSlot = eKPag;
    EXPECT_EQ(value.ConvertUnits(7), 21);
    EXPECT_EQ(value.GetValueString(true, 0), "   21 b");
    EXPECT_EQ(value.GetValueString(false, 1), "    21");
}

// ---- Shared statics, copies and assignment

TEST(GloballyFormattedValue, StaticsStartAsWidthOnePrecisionOneAndZeroLimits)
{
    DUntouched const value(19.85);
    EXPECT_EQ(value.GetFormat(), (SValueFormat{1, 1, '.'}));
    EXPECT_EQ(value.GetFormat2(), (SValueFormat{1, 1, '.'}));
    EXPECT_EQ(value.GetMinimum(), 0.0);
    EXPECT_EQ(value.GetMaximum(), 0.0);
    EXPECT_EQ(value.GetValueString(true, 0), "19.9 u");
}

TEST(GloballyFormattedValue, EveryValueOfTheTypeSharesLimitsAndFormats)
{
    SetTestShared(SValueFormat{6, 3, '.'}, 0.0, 19.85);
    DTestShared a(1.0);
    DTestShared const b(2.0);
    a.SetMaximum(500.0);
    a.GetFormat() = SValueFormat{6, 1, '.'};
    EXPECT_EQ(b.GetMaximum(), 500.0);
    EXPECT_EQ(b.GetValueString(true, 0), "   2.0 psig");
}

TEST(GloballyFormattedValue, CopyKeepsTheSettingsOfTheMomentAssignmentKeepsFollowing)
{
    SetTestShared(SValueFormat{6, 3, '.'}, 0.0, 19.85);
    DTestShared const source(5.0);
    TFormattedValue<double> const copy(source); // as the value editor takes it
    DTestShared assigned(1.0);
    assigned = source;

    SetTestShared(SValueFormat{6, 1, '.'}, 0.0, 500.0);

    EXPECT_EQ(copy.GetValueString(true, 0), " 5.000 psig");
    EXPECT_EQ(copy.GetMaximum(), 19.85);
    EXPECT_EQ(assigned.GetValueString(true, 0), "   5.0 psig");
    EXPECT_EQ(assigned.GetMaximum(), 500.0);
}

TEST(FormattedValue, AssignmentCopiesUnitsSelectionAndLimits)
{
    NNamedValues::EValue eSlot = eKPag;
    TFormattedValue<double> target(0.0, -1.0, 1.0, SValueFormat{3, 0, '.'}, SValueFormat{}, "x", "",
                                   1.0, 0, Code(4703), nullptr);
    target = PressureLike(19.85, &eSlot);
    EXPECT_EQ(target.GetValueString(true, 0), "136.86 kPag");
    EXPECT_EQ(target.GetMinimum(), 0.0);
    EXPECT_EQ(target.GetMaximum(), 19.85);
}

// ---- Texts

struct SStringCase
{
    char const* pszName;
    char const* pszValue;
    int iWidth;
    bool fTrim;
    char const* pszExpected;
};

class FormattedText : public ::testing::TestWithParam<SStringCase>
{
};

TEST_P(FormattedText, TrimsBlanksOrCutsToTheWidth)
{
    SStringCase const& c = GetParam();
    TFormattedValue<std::string> const value(c.pszValue, SValueFormat{c.iWidth, 0, '-'});
    EXPECT_EQ(value.GetValueString(c.fTrim), c.pszExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormattedText,
    ::testing::Values(SStringCase{"TrimmedDropsTrailingBlanks", "ab  ", 3, true, "ab"},
                      SStringCase{"UntrimmedCutsToWidth", "ab  ", 3, false, "ab "},
                      SStringCase{"BlanksOnlyTrimToEmpty", "   ", 3, true, ""},
                      SStringCase{"ShorterThanWidthWhole", "xy", 20, false, "xy"},
                      SStringCase{"LeadingAndInnerBlanksKept", "  a b  ", 10, true, "  a b"},
                      SStringCase{"TrimIgnoresWidth", "abcdef", 3, true, "abcdef"}),
    [](auto const& info) { return std::string(info.param.pszName); });

// ---- Bare stored form

struct SWriteCase
{
    char const* pszName;
    double dValue;
    char const* pszExpected;
};

class FormattedValueWrite : public ::testing::TestWithParam<SWriteCase>
{
};

TEST_P(FormattedValueWrite, WritesTheBareBaseValueInDefaultNotation)
{
    NNamedValues::EValue eSlot = eKPag; // the shown unit does not reach the file
    std::ostringstream os;
    os << PressureLike(GetParam().dValue, &eSlot);
    EXPECT_EQ(os.str(), GetParam().pszExpected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormattedValueWrite,
    ::testing::Values(SWriteCase{"Decimal", 19.85, "19.85"}, SWriteCase{"Whole", 5.0, "5"},
                      SWriteCase{"SixSignificantDigits", 1234567.0, "1.23457e+06"},
                      SWriteCase{"Small", 0.0001, "0.0001"}, SWriteCase{"Negative", -0.5, "-0.5"}),
    [](auto const& info) { return std::string(info.param.pszName); });

TEST(FormattedValue, ReadingStoresTheNumberOnly)
{
    TFormattedValue<double> value = PressureLike(1.0, nullptr);
    std::istringstream is("7.5 abc");
    is >> value;
    EXPECT_EQ(value.GetValue(), 7.5);
    EXPECT_EQ(value.GetMaximum(), 19.85);
    EXPECT_EQ(value.GetValueString(true, 0), " 7.500 psig");
    is >> value; // not a number: the value stays
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(value.GetValue(), 7.5);
}

TEST(FormattedChoice, TravelsAsItsCodeAndKeepsItsRange)
{
    TFormattedValue<NNamedValues::EValue> choice(Code(800), Code(800), Code(801));
    std::istringstream is("801");
    is >> choice;
    std::ostringstream os;
    os << choice;
    EXPECT_EQ(os.str(), "801");
    EXPECT_EQ(choice.GetMinimum(), Code(800));
    EXPECT_EQ(choice.GetMaximum(), Code(801));
}
