// A graph of 10,000 points drawn three ways at once (a straight line, a smoothed curve and
// markers) into a 1200 x 800 image through the Qt driver's image device context, beside
// matplotlib's Agg canvas drawing the same (graphdraw_peer.py; bench/compare.py runs both).
// The driver runs offscreen.
#include "benchwindows.h"
#include "reportgraph.h"
#include "reportgraphwin.h"
#include "reportmodel.h"
#include "winpicture.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int s_nPoints = 10000;
constexpr int s_iWidth = 1200;
constexpr int s_iHeight = 800;

void BM_GraphDrawnIntoAnImage(benchmark::State& state)
{
    SBenchWindows windows;
    CWinModel& model = windows.m_Model;

    CReportModel data;
    CReportGraphData graph;
    graph.SetRect({0, 0, s_iWidth, s_iHeight}, false);
    graph.AddAxis(0, 1, CStr(L"x"));
    graph.AddAxis(2, 2, CStr(L"y"));
    std::vector<double> x(s_nPoints), y(s_nPoints);
    for (int i = 0; i < s_nPoints; ++i)
    {
        x[static_cast<std::size_t>(i)] = i * 0.01;
        y[static_cast<std::size_t>(i)] = std::sin(i * 0.01) + 0.1 * std::sin(i * 0.37);
    }
    CDataSetColumn* pX = data.NewDataSetColumn().m_pColumn.get();
    pX->SetNumbers(x.data(), x.size());
    // Each look on its own copy of the values, one above the other.
    for (int k = 0; k < 3; ++k)
    {
        std::vector<double> v(y);
        for (double& d : v)
            d += 3.0 * k;
        CDataSetColumn* pY = data.NewDataSetColumn().m_pColumn.get();
        pY->SetNumbers(v.data(), v.size());
        CRSGraphCurveData* pCurve =
            graph.AddCurve(CStr(L"curve " + std::to_wstring(k)), pX, 1, pY, 2, nullptr, 0);
        pCurve->SetGraphType(k == 2 ? 2 : 1);
        pCurve->SetSmoothed(k == 1);
        pCurve->SetMarker(1);
    }
    graph.UpdateAxes();
    CReportGraphWin win;
    win.LinkData(&graph);
    SPicture picture;
    for (auto _ : state)
    {
        bool const bDrawn = model.RenderPicture(
            s_iWidth, s_iHeight, [&win](IDeviceContext& dc) { win.Paint(dc); }, picture);
        if (!bDrawn)
        {
            state.SkipWithError("the driver draws no images");
            break;
        }
        benchmark::DoNotOptimize(picture.m_pixels.data());
    }
}
} // namespace

BENCHMARK(BM_GraphDrawnIntoAnImage)->Unit(benchmark::kMillisecond)->Iterations(5);
