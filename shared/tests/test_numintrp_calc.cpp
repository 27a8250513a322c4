#include "calcdensora.h"
#include "numintrp.h"

#include "numerics_ref.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace
{
CNumVector<double> Vec(std::initializer_list<double> l)
{
    CNumVector<double> v(static_cast<std::uint32_t>(l.size()));
    std::uint32_t ui = 0;
    for (double d : l)
        v[ui++] = d;
    return v;
}

template <std::size_t N> constexpr std::size_t Count(double const (&)[N])
{
    return N;
}
} // namespace

TEST(WaterTable, AgreesWithTheTanakaFormulaAtEveryTabulatedDegree)
{
    ASSERT_EQ(Count(s_adTanakaT), 40u);
    for (std::size_t i = 0; i < Count(s_adTanakaT); ++i)
    {
        EXPECT_EQ(s_adWaterT[i], s_adTanakaT[i]);
        EXPECT_NEAR(s_adWaterDensity[i], s_adTanakaDensity[i], 1.5e-6) << s_adTanakaT[i] << " C";
        EXPECT_EQ(WaterDensity().Interpolate(s_adTanakaT[i]), s_adWaterDensity[i]);
    }
}

TEST(WaterTable, LinearBetweenAndBeyondItsPoints)
{
    struct SCase
    {
        double m_dT;
        double m_dDensity;
    };
    for (SCase c : {SCase{20, 0.9982072}, SCase{20.5, 0.99810135}, SCase{0, 0.9998606},
                    SCase{25.25, 0.9970476 + 0.25 * (0.9967864 - 0.9970476)},
                    SCase{100, 0.9590661 + (0.9590661 - 0.9597785)}})
        EXPECT_NEAR(WaterDensity().Interpolate(c.m_dT), c.m_dDensity, 1e-12) << c.m_dT;
    EXPECT_EQ(WaterDensity().GetComputeDataSize(), 1596);
}

TEST(Interpolate, SetSortsAndMergesEqualX)
{
    double const adX[] = {3, 1, 2, 2};
    double const adY[] = {30, 10, 20, 40};
    CNumInterpolate table(4, adX, adY, CNumInterpolate::eLinear);
    EXPECT_EQ(table.X(), Vec({1, 2, 3}));
    EXPECT_EQ(table.Y(), Vec({10, 30, 30}));

    double const adXa[] = {1, 3, 2, 4};
    double const adYa[] = {1, 3, 2, 4};
    table.SetAscending(4, adXa, adYa);
    EXPECT_EQ(table.X(), Vec({1, 3, 4}));
    table.SetDescending(4, adXa, adYa); // from the last: 4, then nothing above it
    EXPECT_EQ(table.X(), Vec({4}));
    table.SetAscending(0, adXa, adYa);
    EXPECT_EQ(table.Interpolate(5), 0);
}

TEST(Interpolate, DegenerateTables)
{
    CNumInterpolate empty;
    EXPECT_EQ(empty.Interpolate(3), 0);
    EXPECT_EQ(empty.Slope(3), 0);
    EXPECT_EQ(empty.NextExtreme(3), 0);
    double const dX = 2, dY = 7;
    CNumInterpolate one(1, &dX, &dY, CNumInterpolate::eAkima);
    EXPECT_EQ(one.Interpolate(-100), 7);
    EXPECT_EQ(one.Slope(2), 0);
    EXPECT_EQ(one.NextExtreme(0), 2);
    double const adX[] = {0, 1, 5};
    double const adY[] = {0, 1, 0};
    CNumInterpolate linear(3, adX, adY, static_cast<CNumInterpolate::EType>(7));
    EXPECT_EQ(linear.Interpolate(0.5), 0.5); // unknown types interpolate linearly
    EXPECT_EQ(linear.NextExtreme(-3), 5);
    EXPECT_EQ(linear.NextExtreme(0.5), 5);
    EXPECT_EQ(linear.Slope(2), -0.25);
}

TEST(Interpolate, AkimaStaysWithinEachIntervalAndFindsThePeak)
{
    double const adX[] = {0, 1, 2, 3};
    double const adY[] = {0, 1, 0, 1};
    CNumInterpolate table(4, adX, adY, CNumInterpolate::eAkima);
    EXPECT_EQ(table.PointSlopes(), Vec({2, 0, 1, 1}));
    for (double d = -0.5; d <= 3.5; d += 0.01)
    {
        double const dY = table.Interpolate(d);
        EXPECT_GE(dY, 0);
        EXPECT_LE(dY, 1);
    }
    EXPECT_NEAR(table.NextExtreme(0), 1, 1e-12);
    EXPECT_EQ(table.Interpolate(1), 1);
    EXPECT_EQ(table.Slope(-1), 0);
    EXPECT_EQ(table.Slope(0), 2);
}

TEST(Interpolate, AkimaMatchesScipyOnInteriorIntervals)
{
    CNumInterpolate table(static_cast<unsigned>(Count(s_adAkimaX)), s_adAkimaX, s_adAkimaY,
                          CNumInterpolate::eAkima);
    ASSERT_GT(Count(s_adAkimaQueryX), 20u);
    for (std::size_t i = 0; i < Count(s_adAkimaQueryX); ++i)
        EXPECT_NEAR(table.Interpolate(s_adAkimaQueryX[i]), s_adAkimaQueryY[i], 1e-9)
            << s_adAkimaQueryX[i];
}

TEST(Interpolate, StreamFormsRoundTrip)
{
    double const adX[] = {1, 2, 4};
    double const adY[] = {0.5, -1, 3};
    CNumInterpolate table(3, adX, adY, CNumInterpolate::eAkima);
    std::stringstream binary;
    table.Write(binary);
    EXPECT_EQ(binary.str().size(), table.GetComputeDataSize());
    CNumInterpolate back;
    back.Read(binary);
    EXPECT_EQ(back.GetType(), CNumInterpolate::eAkima);
    EXPECT_EQ(back.X(), table.X());
    EXPECT_EQ(back.Interpolate(3), table.Interpolate(3));

    std::stringstream text;
    text << table;
    EXPECT_EQ(text.str(), "1\n3\n1 0.5\n2 -1\n4 3\n");
    CNumInterpolate fromText;
    text >> fromText;
    EXPECT_EQ(fromText.Y(), table.Y());
}

TEST(Interpolate, DamagedStoredFormsFailAndLeaveNoHalfTable)
{
    auto u32 = [](std::uint32_t ui)
    {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>((ui >> (8 * i)) & 0xFF);
        return s;
    };
    std::string const dbl(8, '\0');
    struct SCase
    {
        char const* m_pszName;
        std::string m_s;
    };
    std::vector<SCase> const cases = {
        {"count beyond the limit", u32(0) + u32(10000001)},
        {"x and y counts differ", u32(0) + u32(2) + dbl + dbl + u32(1) + dbl},
        {"ends inside y", u32(0) + u32(1) + dbl + u32(1) + "abc"},
        {"ends before the type", "ab"},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        double const adX[] = {1, 2};
        double const adY[] = {1, 2};
        CNumInterpolate table(2, adX, adY, CNumInterpolate::eLinear);
        std::istringstream is(c.m_s);
        table.Read(is);
        EXPECT_TRUE(is.fail());
        EXPECT_EQ(table.X().Size(), table.Y().Size());
        EXPECT_EQ(table.Interpolate(1.5), table.X().Size() ? table.Interpolate(1.5) : 0);
    }
    std::istringstream text("0\n4000000000\n1 2\n");
    CNumInterpolate table;
    text >> table;
    EXPECT_TRUE(text.fail());
}

// ---- calculation core ----

TEST(CalcCore, GasExpansionAgreesWithTheReferenceEquation)
{
    ASSERT_EQ(Count(s_adExpansion) % 7, 0u);
    for (std::size_t i = 0; i < Count(s_adExpansion); i += 7)
    {
        double const* p = s_adExpansion + i;
        CCalcDensoraCore calc(p[0], p[1], false, p[4], 0);
        EXPECT_NEAR(calc.Volume(p[2], p[3]), p[5], 1e-12);
        EXPECT_NEAR(calc.Density(p[2], p[3]), p[6], 1e-12);
    }
}

TEST(CalcCore, WorkedExamples)
{
    struct SCase
    {
        double m_dP1, m_dP2;
        bool m_fReversed;
        double m_dVolume;
    };
    for (SCase c : {SCase{20, 10, false, 5}, SCase{20, 10, true, 5}, SCase{30, 10, false, 7.5},
                    SCase{30, 10, true, 0}, SCase{15, 15, false, 0}})
    {
        CCalcDensoraCore calc(10, 5, c.m_fReversed, 10, 0);
        EXPECT_DOUBLE_EQ(calc.Volume(c.m_dP1, c.m_dP2), c.m_dVolume) << c.m_dP1 << c.m_fReversed;
    }
    CCalcDensoraCore calc(10, 5, false, 10, 0);
    EXPECT_DOUBLE_EQ(calc.Density(20, 10), 2.0);
    CCalcDensoraCore four(10, 6, false, 10, 0); // V = 10 - 6 / (2 - 1) = 4
    EXPECT_DOUBLE_EQ(four.Density(20, 10), 2.5);
    EXPECT_NEAR(four.SpecificGravity(20, 10, 20), 2.504490, 5e-7);
    EXPECT_NEAR(VolumeCorrection(CelsiusToFahrenheit(15.5556)), 1.0000007, 1e-7);
    EXPECT_NEAR(VolumeCorrection(60), 1.00000065, 5e-9);
    double const dFactor = VolumeCorrection(CelsiusToFahrenheit(25));
    EXPECT_DOUBLE_EQ(four.AsphaltVolume60F(20, 10, 25), 4 * dFactor);
    EXPECT_DOUBLE_EQ(four.AsphaltDensity60F(20, 10, 25), 10 / (4 * dFactor));
    EXPECT_DOUBLE_EQ(four.AsphaltSpecificGravity60F(20, 10, 25), 10 / (4 * dFactor) / 0.999017);
    CCalcDensoraCore offset(10, 5, false, 10, 1);
    EXPECT_DOUBLE_EQ(offset.Volume(20, 10), 4);
}

TEST(CalcCore, DegenerateCyclesGiveZeroNeverInfOrNaN)
{
    double const dNaN = std::numeric_limits<double>::quiet_NaN();
    double const dInf = std::numeric_limits<double>::infinity();
    struct SCase
    {
        char const* m_pszName;
        double m_dP1, m_dP2, m_dT, m_dMass;
        bool m_fReversed;
    };
    for (SCase c :
         {SCase{"equal pressures", 12, 12, 20, 10, false}, SCase{"zero P2", 12, 0, 20, 10, false},
          SCase{"zero P2, reversed", 12, 0, 20, 10, true}, SCase{"zero P1", 0, 10, 20, 10, false},
          SCase{"negative P2", 12, -3, 20, 10, true},
          SCase{"NaN pressure", dNaN, 10, 20, 10, false},
          SCase{"infinite pressure", dInf, 10, 20, 10, true},
          SCase{"NaN temperature", 20, 10, dNaN, 10, false},
          SCase{"huge temperature", 20, 10, 1e9, 10, false},
          SCase{"NaN mass", 20, 10, 20, dNaN, false},
          SCase{"ratio rounds to one", 1.0 + 2e-16, 1.0, 20, 10, false}})
    {
        SCOPED_TRACE(c.m_pszName);
        CCalcDensora calc(10, 5, c.m_fReversed, c.m_dMass, 0);
        calc.SetBulkDensity(1.5);
        calc.SetSolidsDensity(2.5);
        calc.SetLiquidDensity(1.0);
        for (double d :
             {calc.Volume(c.m_dP1, c.m_dP2), calc.Density(c.m_dP1, c.m_dP2),
              calc.SpecificGravity(c.m_dP1, c.m_dP2, c.m_dT),
              calc.AsphaltVolume60F(c.m_dP1, c.m_dP2, c.m_dT),
              calc.AsphaltDensity60F(c.m_dP1, c.m_dP2, c.m_dT),
              calc.AsphaltSpecificGravity60F(c.m_dP1, c.m_dP2, c.m_dT),
              calc.PercentPorosity(c.m_dP1, c.m_dP2), calc.TotalPoreVolume(c.m_dP1, c.m_dP2),
              calc.TotalSolidsConcentration(c.m_dP1, c.m_dP2)})
            EXPECT_TRUE(std::isfinite(d));
    }
    CCalcDensoraCore calc(10, 5, false, 10, 0);
    EXPECT_EQ(calc.Volume(12, 12), 0);
    EXPECT_EQ(calc.Density(12, 12), 0);
    EXPECT_EQ(calc.SpecificGravity(12, 12, 20), 0);
    EXPECT_EQ(calc.AsphaltSpecificGravity60F(12, 12, 20), 0);
    EXPECT_EQ(calc.Volume(12, 0), 0);
}

TEST(CalcCore, PorosityPoreVolumeAndSolidsConcentration)
{
    CCalcDensora calc(10, 6, false, 10, 0); // density 2.5 at P1 = 20, P2 = 10
    calc.SetBulkDensity(1.5);
    EXPECT_NEAR(calc.PercentPorosity(20, 10), 40, 1e-12);
    EXPECT_NEAR(calc.TotalPoreVolume(20, 10), 0.266667, 5e-7);

    CCalcDensora slurry(10, 10.0 - 10.0 / 1.5, false, 10, 0); // density 1.5
    slurry.SetSolidsDensity(2.5);
    slurry.SetLiquidDensity(1.0);
    EXPECT_TRUE(slurry.CanCalculateTotalSolidsConc());
    EXPECT_NEAR(slurry.TotalSolidsConcentration(20, 10), 55.5556, 5e-5);
    slurry.SetSolidsDensity(1.0);
    EXPECT_FALSE(slurry.CanCalculateTotalSolidsConc());
    CNumVector<double> const tsc = slurry.TotalSolidsConcentration(Vec({20, 30}), Vec({10, 10}));
    EXPECT_EQ(tsc, Vec({0, 0}));
}

TEST(CalcCore, VectorFormsTakeTheShortestArgument)
{
    CCalcDensora calc(10, 5, false, 10, 0);
    CNumVector<double> const p1 = Vec({20, 30, 25});
    CNumVector<double> const p2 = Vec({10, 10, 10, 10, 10});
    CNumVector<double> const t = Vec({20, 21});
    CNumVector<double> const v = calc.Volume(p1, p2);
    ASSERT_EQ(v.Size(), 3u);
    EXPECT_EQ(v[1], calc.Volume(30, 10));
    EXPECT_EQ(calc.Density(p1, p2).Size(), 3u);
    EXPECT_EQ(calc.PercentPorosity(p1, p2).Size(), 3u);
    CNumVector<double> const sg = calc.SpecificGravity(p1, p2, t);
    ASSERT_EQ(sg.Size(), 2u);
    EXPECT_EQ(sg[1], calc.SpecificGravity(30, 10, 21));
    EXPECT_EQ(calc.AsphaltVolume60F(p1, p2, t).Size(), 2u);
    EXPECT_EQ(calc.AsphaltDensity60F(p1, p2, t).Size(), 2u);
    EXPECT_EQ(calc.AsphaltSpecificGravity60F(p1, p2, t).Size(), 2u);
}

TEST(CalcCore, StatisticsAgreeWithNumpyAndLeaveOutFlaggedCycles)
{
    CNumVector<double> data(static_cast<std::uint32_t>(Count(s_adStatData)));
    for (std::uint32_t ui = 0; ui < data.Size(); ++ui)
        data[ui] = s_adStatData[ui];
    CNumDistribution const dist = CCalcDensoraCore::Statistics(data);
    double const* e = s_adStatExpected;
    EXPECT_NEAR(dist.Ave(), e[0], 1e-13);
    EXPECT_NEAR(dist.Var(), e[1], 1e-10);
    EXPECT_NEAR(dist.StdDev(), e[2], 1e-9);
    EXPECT_NEAR(dist.SampleVar(), e[3], 1e-10);
    EXPECT_NEAR(dist.SampleStdDev(), e[4], 1e-9);
    EXPECT_NEAR(dist.CoefVar(), e[5], 1e-9);
    EXPECT_NEAR(dist.Skewness(), e[6], 0.05); // power sums of values near 2.65 lose digits here
    EXPECT_NEAR(dist.Kurtosis(), e[7], 0.5);
    EXPECT_EQ(dist.Min(), e[8]);
    EXPECT_EQ(dist.Max(), e[9]);

    CNumVector<unsigned char> flags(3);
    flags[0] = 0;
    flags[1] = 7;
    flags[2] = 0;
    CNumDistribution const kept = CCalcDensoraCore::Statistics(Vec({1, 100, 3}), flags);
    EXPECT_EQ(kept.Count(), 2);
    EXPECT_EQ(kept.Ave(), 2);
}
