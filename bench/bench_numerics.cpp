// Cost of the numbers behind a result: one analysis of 999 cycles with every statistic,
// and the running smoother per pressure reading.
#include "calcdensora.h"
#include "numsmoothsg.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void BM_AnalysisResult999Cycles(benchmark::State& state)
{
    std::uint32_t const n = 999;
    CNumVector<double> p1(n), p2(n), t(n);
    CNumVector<unsigned char> excluded(n);
    for (std::uint32_t ui = 0; ui < n; ++ui)
    {
        p1[ui] = 19.5 + 0.001 * std::sin(ui * 0.7);
        p2[ui] = 9.9 + 0.001 * std::cos(ui * 0.3);
        t[ui] = 24.8 + 0.01 * (ui % 7);
        excluded[ui] = ui < 3;
    }
    CCalcDensora calc(148.2, 75.3, false, 120.0, 0.0);
    calc.SetBulkDensity(1.5);
    for (auto _ : state)
    {
        CNumVector<double> const v = calc.Volume(p1, p2);
        CNumVector<double> const d = calc.Density(p1, p2);
        CNumVector<double> const sg = calc.SpecificGravity(p1, p2, t);
        CNumVector<double> const av = calc.AsphaltVolume60F(p1, p2, t);
        CNumVector<double> const por = calc.PercentPorosity(p1, p2);
        double dSum = 0;
        for (CNumVector<double> const* pv : {&v, &d, &sg, &av, &por})
        {
            CNumDistribution const dist = CCalcDensoraCore::Statistics(*pv, excluded);
            dSum += dist.Ave() + dist.SampleStdDev() + dist.CoefVar() + dist.Skewness() +
                    dist.Kurtosis() + dist.Min() + dist.Max();
        }
        benchmark::DoNotOptimize(dSum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_AnalysisResult999Cycles);

void BM_SmoothPerReading(benchmark::State& state)
{
    CNumSmoothSG smoother(static_cast<unsigned>(state.range(0)));
    double dX = 0;
    for (auto _ : state)
    {
        smoother.AddPoint(17.3 + 0.001 * std::sin(dX));
        dX += 0.1;
        double const d = smoother.Smooth() + smoother.Deriv1() + smoother.Deriv2();
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SmoothPerReading)->Arg(9)->Arg(11)->Arg(25);
} // namespace
