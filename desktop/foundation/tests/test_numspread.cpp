#include "numspread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(NumSpread, EqualValuesHaveNoSpread)
{
    // Power sums give 2.9e-7 here.
    std::vector<double> const v(20, 11.8765);
    SNumSpread const s = NumSpread(v);
    EXPECT_EQ(s.m_nCount, 20u);
    EXPECT_DOUBLE_EQ(s.m_dMean, 11.8765);
    EXPECT_EQ(s.m_dStdDev, 0.0);
    EXPECT_EQ(s.m_dCoefVar, 0.0);
}

TEST(NumSpread, CasesAgainstPopulationForms)
{
    struct SCase
    {
        std::vector<double> v;
        std::vector<unsigned char> x;
        std::size_t n;
        double dMean, dStdDev, dCoefVar;
    };
    // Expected values worked out by hand (population deviation, ratio coefficient).
    SCase const cases[] = {
        {{2, 4, 4, 4, 5, 5, 7, 9}, {}, 8, 5.0, 2.0, 0.4},
        {{1, 100, 3}, {0, 1, 0}, 2, 2.0, 1.0, 0.5},
        // A value without a flag counts.
        {{1, 3, 5}, {0}, 3, 3.0, std::sqrt(8.0 / 3.0), std::sqrt(8.0 / 3.0) / 3.0},
        {{-1, -3}, {}, 2, -2.0, 1.0, 0.0},
        {{7, 8}, {1, 1}, 0, 0.0, 0.0, 0.0},
        {{}, {}, 0, 0.0, 0.0, 0.0},
        // Far from zero, close together: the spread survives.
        {{1e9 + 1, 1e9 + 3}, {}, 2, 1e9 + 2, 1.0, 1.0 / (1e9 + 2)},
    };
    for (SCase const& c : cases)
    {
        SNumSpread const s = NumSpread(c.v, c.x);
        EXPECT_EQ(s.m_nCount, c.n);
        EXPECT_DOUBLE_EQ(s.m_dMean, c.dMean);
        EXPECT_NEAR(s.m_dStdDev, c.dStdDev, 1e-12 * (1 + c.dStdDev));
        EXPECT_NEAR(s.m_dCoefVar, c.dCoefVar, 1e-12);
    }
}
// Sums about the corrected mean: values alike give exactly none, where deviations about the
// plain sum / n keep its rounding (0.1 three times: 5.8e-34).
TEST(NumDeviations, EqualValuesHaveExactlyNoSpread)
{
    struct SCase
    {
        std::vector<double> v;
        double dMean, dSquares;
    };
    SCase const cases[] = {
        {std::vector<double>(20, 11.8765), 11.8765, 0.0},
        {{0.1, 0.1, 0.1}, 0.1, 0.0},
        {{1e9 + 1, 1e9 + 2, 1e9 + 3}, 1e9 + 2, 2.0},
        {{2, 4, 4, 4, 5, 5, 7, 9}, 5.0, 32.0},
        {{}, 0.0, 0.0},
    };
    for (SCase const& c : cases)
    {
        SNumDeviations const d = NumDeviations(c.v);
        EXPECT_EQ(d.m_nCount, c.v.size());
        EXPECT_EQ(d.m_dMean, c.dMean);
        EXPECT_EQ(d.m_dSquares, c.dSquares);
    }
    SNumPairedDeviations const p =
        NumPairedDeviations(std::vector<double>{0.1, 0.1, 0.1, 7}, std::vector<double>{1, 2, 3});
    EXPECT_EQ(p.m_nCount, 3u);
    EXPECT_EQ(p.m_dMeanX, 0.1);
    EXPECT_EQ(p.m_dSxx, 0.0);
    EXPECT_EQ(p.m_dSxy, 0.0);
    EXPECT_EQ(p.m_dSyy, 2.0);
}
} // namespace
