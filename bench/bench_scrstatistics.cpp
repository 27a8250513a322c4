// A service-test item's statistics over 1,000,000 recorded points: the one-dimensional set
// (mean, deviations, extremes, duration, drift) and the first fit of y on elapsed time with
// its distributions, each in two passes from the deviations. scrstatistics_peer.py computes
// numpy's and scipy's on the same float32 values.
#include "scrstatistics.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr std::uint32_t culPoints = 1000000;

// The peer's values: 0.5 s apart, a slow rise with a saw-tooth noise, as float32.
struct SSeries
{
    std::vector<std::uint32_t> m_vTimes;
    std::vector<double> m_vValues;
    SSeries()
    {
        for (std::uint32_t i = 0; i < culPoints; ++i)
        {
            m_vTimes.push_back(3600000u + 500u * i);
            double const dNoise = static_cast<double>((i * 7919u) % 1000u) / 1000.0 - 0.5;
            m_vValues.push_back(static_cast<float>(19.5 + 0.002 * (i / 120.0) + 0.05 * dNoise));
        }
    }
};

SSeries const& Series()
{
    static SSeries const s;
    return s;
}

class CElapsed : public C2DCommonDataInterface
{
public:
    double GetXMax() const override { return 0; }
    double GetXMin() const override { return 0; }
    std::uint16_t GetXMode() const override { return e2DElapsedTime; }
    std::uint16_t const& GetXVariable() const override { return m_ui; }
    std::uint16_t const& GetYVariable() const override { return m_ui; }
    std::uint16_t IsXRangeLimited() const override { return 0; }

private:
    std::uint16_t m_ui = 0;
};

void BM_Scr1DStatistics(benchmark::State& state)
{
    SSeries const& s = Series();
    for (auto _ : state)
    {
        SScr1DStats const stats = Compute1DStats(s.m_vTimes, s.m_vValues, 60);
        benchmark::DoNotOptimize(stats.m_adValue[e1DStdDev]);
    }
}
BENCHMARK(BM_Scr1DStatistics)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Scr2DFirstFit(benchmark::State& state)
{
    SSeries const& s = Series();
    CElapsed const choice;
    for (auto _ : state)
    {
        SScr2DData data;
        Fit2DSeries(s.m_vTimes, s.m_vValues, s.m_vValues, choice, data);
        benchmark::DoNotOptimize(data.m_fit.Slope());
    }
}
BENCHMARK(BM_Scr2DFirstFit)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
