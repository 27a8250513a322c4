#include "nist_strd.h"
#include "numdist.h"
#include "scrcollecteddata.h"
#include "scrrectablelist.h"
#include "scrrun.h"
#include "scrstat_ref.inc"
#include "scrstatistics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
double const kNaN = std::numeric_limits<double>::quiet_NaN();

using CGen = CScrRunGen;

SScrRunSeries const& Series()
{
    return ScrRunSeries();
}

void ExpectRelative(double dActual, double dExpected, double dTolerance)
{
    EXPECT_LE(std::fabs(dActual - dExpected), dTolerance * std::fabs(dExpected))
        << dActual << " against " << dExpected;
}

// A recorded table of float32 columns with its data source's variable ids.
struct STable
{
    SScrRecTable m_desc;
    CScrCollTableData m_table;

    STable(std::vector<std::uint16_t> vSignals, std::vector<std::uint32_t> const& vTimes,
           std::vector<std::vector<double>> const& vColumns)
    {
        m_desc.m_vSignals = std::move(vSignals);
        auto const uiValues = static_cast<std::uint16_t>(vColumns.size());
        std::vector<char> buffer(CScrRecPoint::Size(uiValues));
        for (std::size_t i = 0; i < vTimes.size(); ++i)
        {
            CScrRecPoint point(buffer.data());
            point.SetTime(CTimeInterval(vTimes[i]));
            for (std::uint16_t c = 0; c < uiValues; ++c)
                point.Set(c, vColumns[c][i]);
            EXPECT_TRUE(m_table.AppendPoint(point, uiValues));
        }
    }
};

class CChoice : public C2DCommonDataInterface
{
public:
    CChoice(std::uint16_t uiMode, std::uint16_t uiX, std::uint16_t uiY, bool fRange = false,
            double dMin = 0, double dMax = 1)
        : m_uiMode(uiMode), m_uiX(uiX), m_uiY(uiY), m_fRange(fRange), m_dMin(dMin), m_dMax(dMax)
    {
    }
    double GetXMax() const override { return m_dMax; }
    double GetXMin() const override { return m_dMin; }
    std::uint16_t GetXMode() const override { return m_uiMode; }
    std::uint16_t const& GetXVariable() const override { return m_uiX; }
    std::uint16_t const& GetYVariable() const override { return m_uiY; }
    std::uint16_t IsXRangeLimited() const override { return m_fRange; }

private:
    std::uint16_t m_uiMode, m_uiX, m_uiY, m_fRange;
    double m_dMin, m_dMax;
};

std::array<double, e2DStatCount> AllStatistics(SScr2DData& data)
{
    Fit2DBand(data);
    std::array<double, e2DStatCount> a{};
    for (std::uint16_t k = 0; k < e2DStatCount; ++k)
        EXPECT_TRUE(Get2DStatistic(k, data, a[k]));
    return a;
}
} // namespace

TEST(ScrStatistics, OneDimensionalEqualsExactReference)
{
    SScrRunSeries const& s = Series();
    SScr1DStats const r = Compute1DStats(s.m_vTimes, s.m_vPressure, 60);
    ASSERT_EQ(r.m_nCount, 10000u);
    for (int i = 0; i < e1DStatCount; ++i)
    {
        SCOPED_TRACE(i);
        ExpectRelative(r.m_adValue[i], s_adPressure1D[i], 1e-10);
    }

    // A steady pressure: the spread is tiny beside the value, where power sums fail.
    CGen g(777);
    std::vector<double> vSteady;
    std::vector<std::uint32_t> vTimes;
    for (std::uint32_t i = 0; i < 100000; ++i)
    {
        vSteady.push_back(static_cast<float>(19.5 + g.Normal(1e-4)));
        vTimes.push_back(3600000u + 500u * i);
    }
    SScr1DStats const steady = Compute1DStats(vTimes, vSteady, 60);
    ExpectRelative(steady.m_adValue[e1DMean], s_adSteady1D[0], 1e-10);
    ExpectRelative(steady.m_adValue[e1DStdDev], s_adSteady1D[1], 1e-10);

    std::vector<double> const vNumAcc1 = {10000001, 10000003, 10000002};
    std::vector<std::uint32_t> const vThree = {0, 1, 2};
    ExpectRelative(Compute1DStats(vThree, vNumAcc1, 60).m_adValue[e1DStdDev], std::sqrt(2.0 / 3.0),
                   1e-12);
}

TEST(ScrStatistics, OneDimensionalEdgeCases)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::vector<std::uint32_t> m_vTimes;
        std::vector<double> m_vValues;
        int m_iStat;
        double m_dExpected;
    };
    SCase const aCases[] = {
        {"61 s is one minute", {0, 30000, 61000}, {1, 1, 1}, e1DDuration, 1},
        {"30 s is none", {0, 30000}, {1, 1}, e1DDuration, 0},
        {"windows {1, 5} and {2, 9}", {0, 1800000, 3600000, 4200000}, {1, 5, 2, 9}, e1DDrift, 7},
        {"relative SD of 9, 10, 11", {0, 1, 2}, {9, 10, 11}, e1DRelStdDev, std::sqrt(2.0 / 3) / 10},
        {"one record's mean", {5}, {3.25}, e1DMean, 3.25},
        {"one record's SD", {5}, {3.25}, e1DStdDev, 0},
        {"one record's drift", {5}, {3.25}, e1DDrift, 0},
        {"negative mean: no relative SD", {0, 1}, {-1, -3}, e1DRelStdDev, 0},
        {"clock passing zero", {0xFFFFFFF0u, 60000}, {1, 1}, e1DDuration, 1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        EXPECT_NEAR(Compute1DStats(c.m_vTimes, c.m_vValues, 60).m_adValue[c.m_iStat], c.m_dExpected,
                    1e-15);
    }

    // A value that is not a number leaves no statistic of the values a number.
    SScr1DStats const nan =
        Compute1DStats(std::vector<std::uint32_t>{0, 1, 2}, std::vector<double>{1, kNaN, 3}, 60);
    for (int i = 0; i < e1DStatCount; ++i)
        EXPECT_EQ(std::isnan(nan.m_adValue[i]), i != e1DDuration) << i;
}

TEST(ScrStatistics, LimitsAndWhichWins)
{
    SScrLimitLevel const both1{true, true, 1, 2};
    SScrLimitLevel const both2{true, true, 0, 3};
    SScrLimitLevel const none{};
    struct SCase
    {
        double m_dValue;
        SScrLimitLevel m_first, m_second;
        EScrLimitOutcome m_e;
    };
    SCase const aCases[] = {
        {1, both1, both2, eLimitsWithin},
        {2, both1, both2, eLimitsWithin},
        {2.5, both1, both2, eLimitsOutsideUpper1},
        {0.5, both1, both2, eLimitsOutsideLower1},
        {4, both1, both2, eLimitsOutsideUpper1},
        {-1, both1, both2, eLimitsOutsideLower1},
        {4, none, both2, eLimitsOutsideUpper2},
        {-1, none, both2, eLimitsOutsideLower2},
        {3, none, both2, eLimitsWithin},
        {7, none, none, eLimitsNone},
        {kNaN, both1, both2, eLimitsNoValue},
        {kNaN, none, none, eLimitsNoValue},
        {std::numeric_limits<double>::infinity(), none, both2, eLimitsNoValue},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_dValue);
        EXPECT_EQ(TestScrLimits(c.m_dValue, c.m_first, c.m_second), c.m_e);
    }
    EXPECT_EQ(GetLimitLevel(eLimitsOutsideLower2), 2);
    EXPECT_EQ(GetLimitLevel(eLimitsNoValue), 4);
}

TEST(ScrStatistics, TwoDimensionalEqualsExactReference)
{
    SScrRunSeries const& s = Series();
    struct SCase
    {
        char const* m_pszWhat;
        CChoice m_choice;
        std::vector<double> const& m_vX;
        std::vector<double> const& m_vY;
        double const* m_pdExpected;
        unsigned m_nCount;
    };
    SCase const aCases[] = {
        {"clock time", CChoice(e2DClockTime, 0, 3), s.m_vTemp, s.m_vPressure, s_adClock,
         s_adClockCount},
        {"elapsed time", CChoice(e2DElapsedTime, 0, 3), s.m_vTemp, s.m_vPressure, s_adElapsed,
         s_adElapsedCount},
        {"elapsed range", CChoice(e2DElapsedTime, 0, 3, true, 10, 50), s.m_vTemp, s.m_vPressure,
         s_adElapsedRange, s_adElapsedRangeCount},
        {"variable", CChoice(e2DVariable, 7, 4), s.m_vTemp, s.m_vFollow, s_adVariable,
         s_adVariableCount},
        {"variable range", CChoice(e2DVariable, 7, 4, true, 24, 26), s.m_vTemp, s.m_vFollow,
         s_adVariableRange, s_adVariableRangeCount},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        SScr2DData data;
        Fit2DSeries(s.m_vTimes, c.m_vX, c.m_vY, c.m_choice, data);
        ASSERT_EQ(data.m_fit.m_nCount, c.m_nCount);
        std::array<double, e2DStatCount> const a = AllStatistics(data);
        for (std::uint16_t k = 0; k < e2DStatCount; ++k)
        {
            SCOPED_TRACE(k);
            ExpectRelative(a[k], c.m_pdExpected[k], 1e-10);
        }
    }
}

TEST(ScrStatistics, NorrisAsFloat32Records)
{
    NNistStrd::SSet const& norris = NNistStrd::s_aSets[0];
    std::vector<std::uint32_t> vTimes;
    std::vector<double> vX, vY;
    for (std::size_t i = 0; i < static_cast<std::size_t>(norris.m_iCount); ++i)
    {
        vTimes.push_back(static_cast<std::uint32_t>(i * 1000));
        vX.push_back(norris.m_pdX[i]);
        vY.push_back(norris.m_pdY[i]);
    }
    STable t({1, 2}, vTimes, {vX, vY});
    SScr2DData data;
    Fit2DData(t.m_desc, t.m_table, data, CChoice(e2DVariable, 1, 2));
    ExpectRelative(data.m_fit.Slope(), norris.m_dB1, 1e-7);
    EXPECT_NEAR(data.m_fit.Intercept(), norris.m_dB0, 1e-5);
    double const r = data.m_fit.Correlation();
    EXPECT_NEAR(r * r, norris.m_dRSquared, 1e-9);
}

TEST(ScrStatistics, TwoDimensionalEdgeCases)
{
    auto const statistics = [](std::vector<double> x, std::vector<double> y)
    {
        SScr2DData data;
        data.m_vX = std::move(x);
        data.m_vY = std::move(y);
        Fit2DPoints(data);
        return AllStatistics(data);
    };
    // All y equal: every point in the band, whose slope is 0, so is the band's span.
    auto const flat = statistics({1, 2, 3}, {5, 5, 5});
    EXPECT_EQ(flat[e2DBandSlope], 0);
    EXPECT_EQ(flat[e2DBandSpan], 0);
    // Two points: an exact line.
    auto const two = statistics({1, 3}, {2, 6});
    EXPECT_DOUBLE_EQ(two[e2DSlope], 2);
    EXPECT_DOUBLE_EQ(two[e2DIntercept], 0);
    EXPECT_DOUBLE_EQ(two[e2DCorrelation], 1);
    EXPECT_DOUBLE_EQ(two[e2DMaxRelDeviation], 0);
    EXPECT_DOUBLE_EQ(statistics({1, 3}, {6, 2})[e2DCorrelation], -1);
    // Vertical points: no slope, intercept or correlation; x on y gives the common x.
    auto const vertical = statistics({4, 4, 4}, {1, 2, 3});
    EXPECT_EQ(vertical[e2DSlope], 0);
    EXPECT_EQ(vertical[e2DIntercept], 0);
    EXPECT_EQ(vertical[e2DCorrelation], 0);
    EXPECT_DOUBLE_EQ(vertical[e2DInterceptXOnY], 4);
    // Fewer than two points in the band: no band slope or span.
    auto const sparse = statistics({0, 1, 2}, {0, 0.5, 10});
    EXPECT_EQ(sparse[e2DBandSlope], k2DNoValue);
    EXPECT_EQ(sparse[e2DBandSpan], k2DNoValue);
    // A recorded NaN leaves the y statistics no number.
    auto const nan = statistics({0, 1, 2}, {1, kNaN, 3});
    for (std::uint16_t k : {e2DSlope, e2DStdDevY, e2DMinY, e2DMaxY, e2DCorrelation})
        EXPECT_TRUE(std::isnan(nan[k])) << k;
    EXPECT_EQ(nan[e2DMinX], 0);
    double d = 1;
    EXPECT_FALSE(Get2DStatistic(15, SScr2DData{}, d));
    EXPECT_EQ(d, 0);
}

TEST(ScrStatistics, ElapsedRangeKeepsItsBoundsAndMissingColumnsReadNothing)
{
    // Records each minute from 2 h on: the range 0 to 10 keeps the first eleven.
    std::vector<std::uint32_t> vTimes;
    std::vector<double> vY;
    for (std::uint32_t i = 0; i < 30; ++i)
    {
        vTimes.push_back(7200000u + 60000u * i);
        vY.push_back(i);
    }
    STable t({5}, vTimes, {vY});
    SScr2DData data;
    Fit2DData(t.m_desc, t.m_table, data, CChoice(e2DElapsedTime, 0, 5, true, 0, 10));
    EXPECT_EQ(data.m_fit.m_nCount, 11u);
    EXPECT_EQ(data.m_dMaxY, 10);

    // An id the source lists beyond the values its records hold is missing too.
    STable wide({5, 6}, vTimes, {vY});
    EXPECT_EQ(FindScrColumn(wide.m_desc, wide.m_table, 6), eMissingColumn);
    EXPECT_EQ(FindScrColumn(wide.m_desc, wide.m_table, 9), eMissingColumn);
    EXPECT_EQ(FindScrColumn(wide.m_desc, wide.m_table, 5), 0);
    Fit2DData(wide.m_desc, wide.m_table, data, CChoice(e2DVariable, 6, 5));
    EXPECT_TRUE(data.m_fXMissing);
    EXPECT_EQ(data.m_fit.m_nCount, 0u);
}
