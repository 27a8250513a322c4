// The instrument's quantities: every formatter as its table row gives it (limits, default,
// width, decimals, unit family), values built new and from stored numbers, a unit change
// on the length, and the graph range taking another quantity's formatter.
#include "instrumentquantities.h"

#include "units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>

namespace
{
// Formatters, unit kinds and the graph range's formatter are shared by the whole process, so each
// test starts from the default units and TearDown puts back what a test may have changed. Without
// that, a unit selected in one test would alter the texts expected in the next.
class QuantitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The classic locale prints a point and no digit grouping, which expected texts such as
        // "19.500" rely on.
        TFormatter<double>::UseLocale(std::locale::classic());
        TFormatter<unsigned short>::UseLocale(std::locale::classic());
        UnitDefaultsSetup();
    }
    void TearDown() override
    {
        // Undoes SelectUnit and ReplaceFormatter even when a test stops early at a failed ASSERT,
        // because gtest still calls TearDown then.
        UnitDefaultsSetup();
        DGraphRange::ReplaceFormatter(s_GraphRangeAtStart);
    }

    // A copy taken during static initialisation, before a test can replace the formatter. It is
    // held by value so that it keeps the starting limits, default and format for TearDown.
    static inline TFormatter<double> const s_GraphRangeAtStart{GetGraphRangeFormatter()};
};

template <class T> struct SRow
{
    char const* m_pszName;
    TFormatter<T> const& m_Formatter;
    // In the unit the value is stored in, not the one shown: Length's 9.9999 is centimetres.
    // ExpectRow compares exactly, so a row must hold the same literal as the formatter.
    T m_Minimum, m_Maximum, m_Default;
    // In each row the width is the length of the longer limit as printed with the row's decimals:
    // 999.9999 takes 8 characters, -10000 with four decimals takes 11, and a count up to 999 takes
    // 3.
    int m_iWidth, m_iDecimals;
    CQuantityKind const* m_pKind; // null: a plain number
    wchar_t const* m_pszDefaultText;
};

// Checks one row. The ASSERT inside returns from this helper only, so a row that fails there does
// not keep the later rows from being checked.
template <class T> void ExpectRow(SRow<T> const& r)
{
    SCOPED_TRACE(r.m_pszName);
    EXPECT_EQ(r.m_Formatter.GetMinimum(), r.m_Minimum);
    EXPECT_EQ(r.m_Formatter.GetMaximum(), r.m_Maximum);
    EXPECT_EQ(r.m_Formatter.GetDefault(), r.m_Default);
    // The two specifications must agree in everything but the width, which is 0 in the unpadded
    // one.
    SFormatSpec const padded = r.m_Formatter.GetRawFormatSpec();
    SFormatSpec const unpadded = r.m_Formatter.GetRawUnpaddedSpec();
    EXPECT_EQ(padded, (SFormatSpec{r.m_iWidth, r.m_iDecimals, SFormatSpec::eFixed, 0, 0, 0}));
    EXPECT_EQ(unpadded, (SFormatSpec{0, r.m_iDecimals, SFormatSpec::eFixed, 0, 0, 0}));
    std::vector<CQuantityKind const*> const& kinds = r.m_Formatter.GetQuantity().GetKinds();
    if (r.m_pKind)
    {
        // An ASSERT, because kinds[0] is read next and would be out of bounds in an empty list.
        ASSERT_EQ(kinds.size(), 1u);
        EXPECT_EQ(kinds[0]->GetIndex(), r.m_pKind->GetIndex());
    }
    else
        EXPECT_TRUE(kinds.empty());
    // The text is in the unit currently shown, so this holds only with the default units the
    // fixture sets.
    EXPECT_EQ(r.m_Formatter.FormatUnpadded(r.m_Default).Text(), r.m_pszDefaultText);
}

TEST_F(QuantitiesTest, EachFormatterAsItsRowGivesIt)
{
    SRow<double> const aDoubles[] = {
        {"ActiveArea", g_fmtKynActiveArea, 0.0001, 999.9999, 1, 8, 4, &Area_cm, L"1.0000"},
        {"CellVolume", g_fmtKynCellVolume, 0.0001, 9999.9999, 1, 9, 4, &Volume_cm, L"1.0000"},
        {"Concentration", g_fmtKynConcentration, 0, 100, 0, 8, 4, &Percent, L"0.0000"},
        {"Density", g_fmtKynDensity, 0.0001, 99.9999, 1, 7, 4, &Density, L"1.0000"},
        {"EquilRate", g_fmtKynEquilRate, 0.0001, 99, 0.005, 7, 4, &GaugePressureRate, L"0.0050"},
        {"EquilTime", g_fmtKynEquilTime, 10, 99999, 10, 5, 0, &TimeSeconds, L"10"},
        {"ExpansionVolume", g_fmtKynExpansionVolume, 0.0001, 9999.9999, 1, 9, 4, &Volume_cm,
         L"1.0000"},
        {"FillPressure", g_fmtKynFillPressure, 0, 500, 19.5, 7, 3, &GaugePressure, L"19.500"},
        {"Length", g_fmtKynLength, 0.0001, 9.9999, 1, 6, 4, &Length_cm, L"1.0000"},
        {"LowFillPressure", g_fmtKynLowFillPressure, 0, 19.85, 19.5, 6, 3, &GaugePressure,
         L"19.500"},
        {"Minutes", g_fmtKynMinutes, 0, 99999, 0, 8, 2, &TimeMinutes, L"0.00"},
        {"PercentPorosity", g_fmtKynPercentPorosity, 0, 100, 0, 6, 2, &Percent, L"0.00"},
        {"PoreVolume", g_fmtKynPoreVolume, 0, 99.9999, 1, 7, 4, &PoreVolume, L"1.0000"},
        {"ReferenceVolume", g_fmtKynReferenceVolume, 0.000001, 9999.999999, 1, 11, 6, &Volume_cm,
         L"1.000000"},
        {"RunPrecPercentFullScale", g_fmtKynRunPrecPercentFullScale, 0.01, 50, 0.05, 5, 2, nullptr,
         L"0.05"},
        {"SampleMass", g_fmtKynSampleMass, 0, 25000, 1, 10, 4, &SampleMass, L"1.0000"},
        {"SpecificGravity", g_fmtKynSpecificGravity, 0.0001, 99.9999, 1, 7, 4, nullptr, L"1.0000"},
        {"Temperature", g_fmtKynTemperature, 0, 52, 20, 5, 2, &Temperature_C, L"20.00"},
        {"Volume", g_fmtKynVolume, 0.001, 9999.9999, 1, 9, 4, &Volume_cm, L"1.0000"},
        {"GraphRange", GetGraphRangeFormatter(), -10000, 10000, 0, 11, 4, nullptr, L"0.0000"},
        {"Count", g_CountFormatter, 1, 999, 5, 3, 0, nullptr, L"5"},
    };
    for (SRow<double> const& r : aDoubles)
        ExpectRow(r);
    // Counts are held as unsigned short, so they need rows of their own type; they have no
    // decimals and no unit family.
    SRow<unsigned short> const aCounts[] = {
        {"Cycle", g_fmtKynCycle, 1, 999, 1, 3, 0, nullptr, L"1"},
        {"EquilDataCycles", g_fmtKynEquilDataCycles, 1, 999, 5, 3, 0, nullptr, L"5"},
        {"EquilDataPoints", g_fmtKynEquilDataPoints, 1, 500, 500, 3, 0, nullptr, L"500"},
        {"EquilReportCycles", g_fmtKynEquilReportCycles, 1, 8, 8, 1, 0, nullptr, L"8"},
        {"EquilReportPoints", g_fmtKynEquilReportPoints, 1, 60, 1, 2, 0, nullptr, L"1"},
        {"NumCycles", g_fmtKynNumCycles, 1, 999, 10, 3, 0, nullptr, L"10"},
        {"NumPurges", g_fmtKynNumPurges, 0, 999, 10, 3, 0, nullptr, L"10"},
        {"NumberOfPieces", g_fmtKynNumberOfPieces, 1, 99, 1, 2, 0, nullptr, L"1"},
        {"NumberOfSkins", g_fmtKynNumberOfSkins, 0, 2, 0, 1, 0, nullptr, L"0"},
        {"NumberOfSkinsCube", g_fmtKynNumberOfSkinsCube, 0, 6, 1, 1, 0, nullptr, L"1"},
    };
    for (SRow<unsigned short> const& r : aCounts)
        ExpectRow(r);
}

TEST_F(QuantitiesTest, NewValuesHoldTheDefaultAndStoredOnesAreKeptAsGiven)
{
    EXPECT_EQ(UKynNumPurges().GetValue(), 10);
    EXPECT_EQ(DKynFillPressure().GetValue(), 19.5);
    // Compared by address: a value refers to the shared formatter and does not carry a copy.
    EXPECT_EQ(&DKynVolume().GetFormatter(), &g_fmtKynVolume);
    // Out of range as stored: kept; clamping is SetValue's.
    EXPECT_EQ(DKynTemperature(80.0).GetValue(), 80.0);
    // 0 lies below the minimum of 1 and is still kept, as the constructor does not apply the
    // limits.
    EXPECT_EQ(UKynNumCycles(0).GetValue(), 0);
    UKynNumPurges purges;
    EXPECT_EQ(purges.SetValue(0), 0);
    // 0 is a count of purges but below every count of cycles.
    EXPECT_EQ(g_fmtKynNumPurges.GetMinimum(), 0);
    EXPECT_GT(g_fmtKynNumCycles.GetMinimum(), 0);
    DKynFillPressure const copy = DKynFillPressure(42.0);
    EXPECT_EQ(copy.GetValue(), 42.0);

    // A new fill pressure is 19.5 psig whatever unit is shown.
    GaugePressure.SelectUnit(21);
    // The stored number does not change with the shown unit, only its conversion does: 19.5 psi
    // times 6.894757 is about 134.448 kPa, inside the tolerance of 0.001. TearDown puts the unit
    // back.
    EXPECT_EQ(DKynFillPressure().GetValue(), 19.5);
    EXPECT_NEAR(g_fmtKynFillPressure.ToDisplayUnit(19.5), 134.447, 0.001);
}

// The decimals come from the formatter, not from the number: 123.4 loses its fraction and 2.5 is
// filled up to six places.
TEST_F(QuantitiesTest, EquilibrationTimeHasNoDecimalsAndReferenceVolumeSix)
{
    EXPECT_EQ(DKynEquilTime(123.4).FormatUnpadded().Text(), L"123");
    EXPECT_EQ(DKynReferenceVolume(2.5).FormatUnpadded().Text(), L"2.500000");
}

TEST_F(QuantitiesTest, LengthInInchesShowsTheSameCentimetres)
{
    ASSERT_TRUE(Length_cm.SelectUnit(48));
    DKynLength const length(2.54);
    EXPECT_NEAR(g_fmtKynLength.ToDisplayUnit(length.GetValue()), 1.0, 1e-12);
    // The text is parsed back instead of compared, so the test does not fix how many decimals are
    // shown in inches.
    EXPECT_EQ(std::stod(length.FormatUnpadded().Text()), 1.0);
    // The limit stays in centimetres: 9.9999 cm is 3.937 in.
    EXPECT_EQ(g_fmtKynLength.GetMaximum(), 9.9999);
    EXPECT_NEAR(g_fmtKynLength.ToDisplayUnit(g_fmtKynLength.GetMaximum()), 3.93697, 1e-5);
}

// 19.9 is chosen to lie between the two maxima, 19.85 and 500, so the same number is outside one
// range and inside the other.
TEST_F(QuantitiesTest, LowFillPressureEndsBelowWhatTheFillPressureTakes)
{
    double const d = 19.9;
    EXPECT_GT(d, g_fmtKynLowFillPressure.GetMaximum());
    EXPECT_LE(d, g_fmtKynFillPressure.GetMaximum());
    // Shown outside its range, the value is left for the field to refuse, not clamped.
    DKynLowFillPressure low;
    EXPECT_EQ(low.SetValue(d), d);
    DKynFillPressure fill;
    EXPECT_EQ(fill.SetValue(d), d);
}

TEST_F(QuantitiesTest, GraphRangeTakesTheFormatterOfTheChosenQuantity)
{
    // Built while the graph range still has its own four decimals. The "12.500" below, with the
    // fill pressure's three, shows that the formatter is looked up when the text is made, not when
    // the value is.
    DGraphRange const before(12.5);
    DGraphRange::ReplaceFormatter(g_fmtKynFillPressure);
    // Values made before and after follow the replacement.
    EXPECT_EQ(before.FormatUnpadded().Text(), L"12.500");
    // The default follows the replacement too: 19.5 from the fill pressure instead of the graph
    // range's 0.
    EXPECT_EQ(DGraphRange().GetValue(), 19.5);
    EXPECT_EQ(before.GetUnitLabel(), g_fmtKynFillPressure.GetUnitLabel());
    EXPECT_EQ(GetGraphRangeFormatter().GetMaximum(), 500);
    // Replacing it by itself changes nothing.
    DGraphRange::ReplaceFormatter(GetGraphRangeFormatter());
    EXPECT_EQ(GetGraphRangeFormatter().GetMaximum(), 500);
}
} // namespace
