// GetCompressibilityFactor along a sweep of neighbouring points, up and back down both axes
// of a 40 x 30 grid, where the interval hints keep each search to a step or two; beside it
// the same sweep with the hints reset before every lookup. compressibility_compare.py sets
// the sweep beside compressibility_peer.py (scipy's RegularGridInterpolator on the same
// grid and points); the "sum" counter lets it check that both computed the same values.
#include "gascompressibility.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr std::uint32_t s_uiPressures = 40;
constexpr std::uint32_t s_uiTemperatures = 30;
constexpr int s_iPoints = 10000;

double Pressure(std::uint32_t ui)
{
    return 0.1 * std::pow(1.15, ui);
}

double Temperature(std::uint32_t ui)
{
    return 70.0 + 8.0 * ui;
}

CGasCompressibilityTable MakeGrid()
{
    CGasCompressibilityTable table;
    table.m_vPressures = CNumVector<double>(s_uiPressures);
    table.m_vTemperatures = CNumVector<double>(s_uiTemperatures);
    for (std::uint32_t ui = 0; ui < s_uiPressures; ++ui)
        table.m_vPressures[ui] = Pressure(ui);
    for (std::uint32_t ui = 0; ui < s_uiTemperatures; ++ui)
        table.m_vTemperatures[ui] = Temperature(ui);
    table.m_mCompressibility.SetDim(s_uiPressures, s_uiTemperatures);
    for (std::uint32_t i = 0; i < s_uiPressures; ++i)
        for (std::uint32_t j = 0; j < s_uiTemperatures; ++j)
        {
            double const p = Pressure(i);
            double const t = Temperature(j);
            table.m_mCompressibility[i][j] = 1.0 - p * (0.012 - 0.9 / t) / 3.0 + 0.0004 * p * p;
        }
    table.SizeSeriesToTemperatures();
    return table;
}

// Up the axes in the first half of the sweep and back down in the second.
std::vector<std::pair<double, double>> MakeSweep()
{
    std::vector<std::pair<double, double>> points;
    double const p0 = Pressure(0);
    double const p1 = Pressure(s_uiPressures - 1);
    double const t0 = Temperature(0);
    double const t1 = Temperature(s_uiTemperatures - 1);
    for (int k = 0; k < s_iPoints; ++k)
    {
        double const f = k < s_iPoints / 2 ? 2.0 * k / s_iPoints : 2.0 - 2.0 * k / s_iPoints;
        points.emplace_back(p0 + (p1 - p0) * f, t0 + (t1 - t0) * f);
    }
    return points;
}

void Sweep(benchmark::State& state, bool fResetHints)
{
    CGasCompressibilityTable table = MakeGrid();
    std::vector<std::pair<double, double>> const points = MakeSweep();
    double dSum = 0.0;
    for (auto _ : state)
    {
        dSum = 0.0;
        for (auto const& [p, t] : points)
        {
            if (fResetHints)
                table.m_iPressureHint = table.m_iTemperatureHint = 0;
            dSum += table.GetCompressibilityFactor(p, t);
        }
        benchmark::DoNotOptimize(dSum);
    }
    state.SetItemsProcessed(state.iterations() * s_iPoints);
    state.counters["sum"] = dSum;
}

void BM_CompressibilitySweep(benchmark::State& state)
{
    Sweep(state, false);
}
void BM_CompressibilityFreshSearch(benchmark::State& state)
{
    Sweep(state, true);
}
} // namespace

BENCHMARK(BM_CompressibilitySweep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompressibilityFreshSearch)->Unit(benchmark::kMicrosecond);
