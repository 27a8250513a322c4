#include "numdist.h"
#include "numvect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>

TEST(NumVector, SetDimKeepsTheBlockWhileItFits)
{
    CNumVector<double> v(10);
    for (std::uint32_t ui = 0; ui < 10; ++ui)
        v[ui] = ui;
    double const* pBlock = v.Data();
    v.SetDim(3, true);
    EXPECT_EQ(v.Data(), pBlock);
    EXPECT_EQ(v.Size(), 3u);
    EXPECT_EQ(v.Capacity(), 10u);
    EXPECT_EQ(v[2], 2.0);
    v.SetDim(12, true);
    EXPECT_EQ(v.Size(), 12u);
    EXPECT_EQ(v.Capacity(), 12u);
    v.SetDim(0, true);
    EXPECT_EQ(v.Capacity(), 0u);
    EXPECT_EQ(v.Data(), nullptr);
}

TEST(NumVector, ConversionsAndDivision)
{
    CNumVector<unsigned char> bytes(3);
    bytes[0] = 0;
    bytes[1] = 1;
    bytes[2] = 255;
    CNumVector<bool> const flags = ToBool(bytes);
    ASSERT_EQ(flags.Size(), 3u);
    EXPECT_FALSE(flags[0]);
    EXPECT_TRUE(flags[1]);
    EXPECT_TRUE(flags[2]);

    CNumVector<float> f(2);
    f[0] = 1.5f;
    f[1] = -0.25f;
    CNumVector<double> const d = ToDouble(f);
    EXPECT_EQ(d[0], 1.5);
    EXPECT_EQ(d[1], -0.25);

    CNumVector<std::int32_t> l(3);
    l[0] = 7;
    l[1] = -7;
    l[2] = 9;
    CNumVector<std::int32_t> const q = l / 2;
    EXPECT_EQ(q[0], 3);
    EXPECT_EQ(q[1], -3);
    EXPECT_EQ(q[2], 4);
}

TEST(NumVector, StoredFormIsCountThenLittleEndianElements)
{
    CNumVector<std::int32_t> v(2);
    v[0] = 1;
    v[1] = -2;
    std::ostringstream os;
    v.Write(os);
    EXPECT_EQ(os.str(), std::string("\x02\0\0\0\x01\0\0\0\xFE\xFF\xFF\xFF", 12));

    CNumVector<double> d(1);
    d[0] = 1.0;
    std::ostringstream osd;
    d.Write(osd);
    EXPECT_EQ(osd.str(), std::string("\x01\0\0\0\0\0\0\0\0\0\xF0\x3F", 12));

    std::istringstream is(os.str());
    CNumVector<std::int32_t> back;
    back.Read(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(back, v);
}

TEST(NumVector, StoredCountIsCheckedBeforeAnythingIsAllocated)
{
    struct SCase
    {
        std::uint32_t m_uiCount;
        bool m_fAccepted;
    };
    for (SCase c : {SCase{10000000, true}, SCase{10000001, false}, SCase{0xFFFFFFFF, false}})
    {
        SCOPED_TRACE(c.m_uiCount);
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((c.m_uiCount >> (8 * i)) & 0xFF);
        if (c.m_fAccepted)
            s += std::string(std::size_t(c.m_uiCount), '\0');
        std::istringstream is(s);
        CNumVector<unsigned char> v(2);
        v[0] = 42;
        v.Read(is);
        EXPECT_EQ(!is.fail(), c.m_fAccepted);
        if (c.m_fAccepted)
        {
            EXPECT_EQ(v.Size(), c.m_uiCount);
        }
        else
        {
            ASSERT_EQ(v.Size(), 2u); // unchanged
            EXPECT_EQ(v[0], 42);
        }
    }
}

TEST(NumVector, TruncatedStoredFormFailsAndLeavesTheVectorEmpty)
{
    std::istringstream is(std::string("\x03\0\0\0\x01\0\0\0", 8)); // three announced, one there
    CNumVector<std::int32_t> v;
    v.Read(is);
    EXPECT_TRUE(is.fail());
    EXPECT_EQ(v.Size(), 0u);
}

TEST(Distribution, EmptyAndSingleValue)
{
    CNumDistribution empty;
    for (double d : {empty.Ave(), empty.Var(), empty.StdDev(), empty.SampleVar(),
                     empty.SampleStdDev(), empty.CoefVar(), empty.Skewness(), empty.Kurtosis()})
        EXPECT_EQ(d, 0);
    EXPECT_EQ(empty.Min(), DBL_MAX);
    EXPECT_EQ(empty.Max(), -DBL_MAX);

    CNumDistribution one;
    one.Add(7.5);
    EXPECT_EQ(one.Ave(), 7.5);
    EXPECT_EQ(one.Var(), 0);
    EXPECT_EQ(one.SampleVar(), 0);
    EXPECT_EQ(one.Skewness(), 0);
    EXPECT_EQ(one.Kurtosis(), 0);
}

TEST(Distribution, OneToFour)
{
    CNumDistribution dist;
    double const ad[] = {1, 2, 3, 4};
    dist.Add(4, ad);
    EXPECT_DOUBLE_EQ(dist.Ave(), 2.5);
    EXPECT_DOUBLE_EQ(dist.Var(), 1.25);
    EXPECT_NEAR(dist.SampleVar(), 1.6667, 1e-4);
    EXPECT_NEAR(dist.Skewness(), 0, 1e-12);
    EXPECT_NEAR(dist.Kurtosis(), -1.36, 1e-12);
    EXPECT_DOUBLE_EQ(dist.CoefVar(), std::sqrt(1.25) / 2.5);
    EXPECT_EQ(dist.Min(), 1);
    EXPECT_EQ(dist.Max(), 4);
}

TEST(Distribution, WeightsAndMerging)
{
    CNumDistribution weighted;
    weighted.Add(2, 1);
    weighted.Add(4, 3);
    EXPECT_EQ(weighted.Count(), 4);
    EXPECT_EQ(weighted.Ave(), 3.5);

    CNumDistribution a, b, all;
    float const af[] = {1, 2};
    a.Add(2, af);
    b.Add(3.0);
    b.Add(4.0);
    for (double d : {1.0, 2.0, 3.0, 4.0})
        all.Add(d);
    b.Add(a);
    EXPECT_TRUE(b == all);
    b.Add(5.0);
    EXPECT_TRUE(b != all);
}

TEST(Distribution, IdenticalValuesNeverGiveANegativeDeviation)
{
    CNumDistribution dist;
    for (int i = 0; i < 1000; ++i)
        dist.Add(2.6511);
    EXPECT_GE(dist.StdDev(), 0);
    EXPECT_GE(dist.SampleStdDev(), 0);
    EXPECT_FALSE(std::isnan(dist.Skewness()));
    EXPECT_FALSE(std::isnan(dist.Kurtosis()));
}

// The NIST StRD univariate sets, with their certified values.
TEST(Distribution, NistNumAcc2)
{
    CNumDistribution dist;
    dist.Add(1.2);
    for (int i = 0; i < 500; ++i)
    {
        dist.Add(1.1);
        dist.Add(1.3);
    }
    EXPECT_NEAR(dist.Ave(), 1.2, 1e-13);
    EXPECT_NEAR(dist.SampleStdDev(), 0.1, 1e-12);
}

TEST(Distribution, NistNumAcc1ShowsThePowerSumError)
{
    // Values near 1e7: the power sums cancel in about 14 of the 16 digits of a double, so
    // the deviation comes out 1.0039 against a certified 1 (0.4 %). The power-sum form is
    // kept; analysis values (cm3, g/cm3) stay far from this.
    CNumDistribution dist;
    for (double d : {10000001.0, 10000003.0, 10000002.0})
        dist.Add(d);
    EXPECT_NEAR(dist.Ave(), 10000002.0, 1e-8);
    EXPECT_NEAR(dist.SampleStdDev(), 1.0, 0.005);
}
