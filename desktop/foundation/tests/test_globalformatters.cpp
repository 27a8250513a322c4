#include "globalformatters.h"

#include "formattednumeric.h"
#include "localescope.h"
#include "units.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
class GlobalFormatters : public ::testing::Test
{
protected:
    void SetUp() override { UnitDefaultsSetup(); }
    void TearDown() override { UnitDefaultsSetup(); }

    CLocaleScope m_classic{"C"};
};

TEST_F(GlobalFormatters, Definitions)
{
    struct SRow
    {
        char const* m_pszName;
        TFormatter<double> const& m_formatter;
        int m_iKind; // -1: a plain number
        double m_dMinimum;
        double m_dMaximum;
        double m_dDefault;
        int m_iWidth;
        int m_iPrecision;
    } const aRows[] = {
        {"ActiveGasPctConc", g_fmtActiveGasPctConc, 58, 0, 100, 0, 7, 3},
        {"AdsorbateCSArea", g_fmtAdsorbateCSArea, 6, 0.001, 99.999, 0.162, 6, 3},
        {"AdsorbateMolWeight", g_fmtAdsorbateMolWeight, -1, 2, 1000, 28.01, 7, 2},
        {"MFCGasConstant", g_fmtMFCGasConstant, -1, 0.01, 2, 1, 5, 3},
        {"ManifoldPress", g_fmtManifoldPress, 31, 0.01, 7650, 925, 7, 2},
        {"Kelvin", g_fmtKelvin, 1, 0, 1000, 0, 7, 2},
        {"HardSphereDiameter", g_fmtHardSphereDiameter, 66, 1, 10, 3.86, 4, 1},
        {"VaporParamA", g_fmtVaporParamA, -1, 0, 9999.9999, 0, 9, 4},
        {"VaporParamB", g_fmtVaporParamB, -1, 0, 9999.9999, 0, 9, 4},
        {"VaporParamC", g_fmtVaporParamC, -1, -400, 0, 0, 9, 4},
        {"VaporTemperature", g_fmtVaporTemperature, 2, 20, 43, 43, 4, 1},
        {"ThermalConductivity", g_fmtThermalConductivity, -1, 0.01, 100, 1, 6, 2},
        {"BitmapWidth", g_fmtBitmapWidth, 42, 0.1, 7.5, 2, 5, 3},
        {"BitmapHeight", g_fmtBitmapHeight, 42, 0.1, 7.5, 0.25, 5, 3},
        {"AxisValue", g_fmtAxisValue, -1, -10000, 10000, 0, 11, 4},
        {"NSigma", g_fmtNSigma, -1, 0, 9, 3, 3, 1},
        {"SampleMass", g_fmtSampleMass, 52, 0.0001, 999.9999, 1, 8, 4},
        {"SampleDensity", g_fmtSampleDensity, 16, 0, 99.999, 1, 6, 3},
        {"General0", g_fmtGeneral0, -1, 2.2250738585072014e-308, 1.7976931348623157e308, 0, 12, 0},
    };
    for (auto const& r : aRows)
    {
        SCOPED_TRACE(r.m_pszName);
        TFormatter<double> const& f = r.m_formatter;
        auto const& apKinds = f.GetQuantity().GetKinds();
        if (r.m_iKind < 0)
            EXPECT_TRUE(apKinds.empty());
        else
        {
            ASSERT_EQ(apKinds.size(), 1u);
            EXPECT_EQ(apKinds.front()->GetIndex(), r.m_iKind);
        }
        EXPECT_EQ(f.GetMinimum(), r.m_dMinimum);
        EXPECT_EQ(f.GetMaximum(), r.m_dMaximum);
        EXPECT_EQ(f.GetDefault(), r.m_dDefault);
        EXPECT_EQ(TFormattedNumeric<double>(f).GetValue(), r.m_dDefault);
        EXPECT_EQ(f.GetRawFormatSpec(), (SFormatSpec{r.m_iWidth, r.m_iPrecision, 0, 0.0, 0.0, 0}));
        EXPECT_EQ(f.GetRawUnpaddedSpec(), (SFormatSpec{0, r.m_iPrecision, 0, 0.0, 0.0, 0}));
    }
}

TEST_F(GlobalFormatters, ManifoldPressureInKilopascals)
{
    TFormattedNumeric<double> const value(g_fmtManifoldPress);
    EXPECT_EQ(value.GetValue(), 925.0);
    EXPECT_EQ(value.Format().Text(), L" 925.00");
    GasPressure.SelectUnit(32);
    EXPECT_EQ(value.Format().Text(), L" 123.323");
}

TEST_F(GlobalFormatters, VaporParameterCShowsAboveItsMaximum)
{
    TFormattedNumeric<double> value(g_fmtVaporParamC);
    EXPECT_EQ(value.SetValue(1.0), 1.0);
    EXPECT_EQ(value.Format().Text(), L"   1.0000");
    EXPECT_EQ(value.SetValue(-400.00001), -400.0);
    EXPECT_EQ(value.SetValue(0.00004), 0.0);
    EXPECT_EQ(value.SetValue(-400.0001), -400.0001);
}

TEST_F(GlobalFormatters, PlaceholderNumberNeverHoldsZero)
{
    double const dSmallest = std::numeric_limits<double>::min();
    struct SCase
    {
        double m_dValue;
        double m_dStored;
    } const aCases[] = {
        {0.0, dSmallest}, {-0.4, dSmallest}, {5.0, 5.0},     {-0.6, -0.6},
        {-3.0, -3.0},     {1e-300, 1e-300},  {1e300, 1e300},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_dValue);
        TFormattedNumeric<double> value(g_fmtGeneral0);
        EXPECT_EQ(value.SetValue(c.m_dValue), c.m_dStored);
    }
}
} // namespace
