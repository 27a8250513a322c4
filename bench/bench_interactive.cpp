// One regeneration of each interactive report page after a keystroke, on a sample of 999
// cycles: the trend page's trend graph with 25 overlay sample files (read again, as the page
// reads them) and its range graph (volume against cycle), and the foam page's graph (the
// same curve) with its method A report; each graph drawn into its pane's 450 x 310 image
// through the Qt driver. bench/interactive_peer.py draws the same graphs from the same
// arrays with matplotlib's Agg canvas; bench/compare.py runs both.
#include "benchdocuments.h"
#include "benchwindows.h"
#include "cyclereport.h"
#include "defaultsample4170.h"
#include "filesubsystem.h"
#include "logger.h"
#include "method4170.h"
#include "overlaylist.h"
#include "reportentries4170.h"
#include "reportgraph.h"
#include "reportgraphwin.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "trendplot.h"
#include "winpicture.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

using namespace NKyn;

namespace
{
constexpr int s_nCycles = 999;
constexpr int s_nOverlays = 25;
constexpr int s_iPaneWidth = 450;
constexpr int s_iPaneHeight = 310;

// The rule interactive_peer.py repeats: pressures of cycle i of sample k (k = 0 the shown one).
float P1(int i, int k)
{
    return 18.0f + 0.01f * static_cast<float>((i * 7 + k * 3) % 11);
}
float P2(int i, int k)
{
    return 6.5f + 0.005f * static_cast<float>((i * 5 + k) % 7);
}

class CBenchFiles : public CFileSubsystem
{
public:
    CBenchFiles() : CFileSubsystem(CStr(L"4175")) {}
    void SetDefault(std::uint16_t uwType, CCoordSubset* p) { m_mapDefaults[uwType].reset(p); }
};

void Fill(CSample4170& sample, int k)
{
    SCellVolumes set;
    set.m_CellVolume = DKynCellVolume(12.5);
    set.m_ExpansionVolume = DKynExpansionVolume(8.75);
    CCollectedData4170& data = sample.GetCollected();
    data.SetCalibrationSet(0, set);
    data.SelectCalibrationSet(0, 1);
    for (int i = 0; i < s_nCycles; ++i)
        data.PutAnalysisCycle(P1(i, k), P2(i, k), 21.5f, 60u * static_cast<unsigned>(i + 1),
                              i % 50 == 0 ? 1 : 0, static_cast<std::uint16_t>(i));
    sample.GetInfo().SetSampleMass(DKynSampleMass(2.0));
}

struct SBench
{
    SBench()
    {
        CLogger::SetInstance(std::make_shared<CLogger>());
        m_Folder = std::filesystem::temp_directory_path() /
                   ("bench_interactive_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        CFileManager& manager = m_Files.GetFileManager();
        RegisterBenchDocuments(manager);
        m_Files.SetDefault(1401, CreateDefaultSample4170(manager, Path(L"4175.SMP"), CStr(L"4175"),
                                                         CCoordSubset::eModeEdit));
        m_Files.SetDefault(1420, CreateMethod4170(Path(L"default.MTH"), 4, false));
        InstallReportOptions4170();
        m_pSample =
            std::make_unique<CSample4170>(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        Fill(*m_pSample, 0);
        OverlayList& overlays =
            dynamic_cast<CReportOptions4170&>(*m_pSample->GetReportOptions()).m_OverlayList;
        for (int k = 1; k <= s_nOverlays; ++k)
        {
            CFileSpec const path = Path(L"o" + std::to_wstring(k) + L".SMP");
            std::unique_ptr<CSample4170> p(
                dynamic_cast<CSample4170*>(CreateSample4170(path, CCoordSubset::eModeEdit)));
            if (!p)
                continue;
            Fill(*p, k);
            p->SetStatus(CSampleBase::eStatusAnalysed);
            if (p->Save(CFileSpec()) != 0)
                overlays.m_asFile[static_cast<std::size_t>(k - 1)] = path.GetPath();
        }
    }
    ~SBench()
    {
        SetDocumentFileManager(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }
    CFileSpec Path(std::wstring const& s) const
    {
        return CFileSpec(CStr((m_Folder / s).wstring()));
    }

    std::filesystem::path m_Folder;
    CBenchFiles m_Files;
    std::unique_ptr<CSample4170> m_pSample;
};

// The graph drawn into an image of its pane's size, as the pane window paints it.
bool Draw(CWinModel& model, CReportGraphData& graph, SPicture& picture)
{
    graph.SetRect({0, 0, s_iPaneWidth, s_iPaneHeight}, false);
    CReportGraphWin win;
    win.LinkData(&graph);
    return model.RenderPicture(
        s_iPaneWidth, s_iPaneHeight, [&win](IDeviceContext& dc) { win.Paint(dc); }, picture);
}

// The page's range pane, and the foam page's graph: volume against cycle, every point.
void RangeGraph(CSample4170& sample, STrendCurveMap& map, CReportGraphData& graph,
                CReportModel& model)
{
    SetupTrendAxes(sample, graph, CGraphAxisOptions(), CGraphAxisOptions(), NTrendPlot::eXCycle,
                   NTrendPlot::eYVolume, NTrendPlot::eYNone);
    std::uint16_t uwColor = 0;
    PlotTrendQuantity(map, graph, model, nullptr, sample.GetCollected().GetAnalysisSet(),
                      MakeReportCalculator(sample), NTrendPlot::eYVolume, 2, 0, uwColor,
                      CStr(L"Volume"), false, false);
}

template <class F> void RunWithModel(benchmark::State& state, F const& regenerate)
{
    SBenchWindows windows;
    SBench bench;
    SPicture picture;
    for (auto _ : state)
        if (!regenerate(bench, windows.m_Model, picture))
        {
            state.SkipWithError("the driver draws no images");
            break;
        }
}

void BM_TrendPageRegeneration(benchmark::State& state)
{
    CTrendPlotDataEdit settings(NTrendPlot::eXCycle, NTrendPlot::eYVolume, true);
    settings.m_eOverlay = NTrendPlot::eYOverlayFiles;
    settings.m_fMeanLine = settings.m_fReferenceLine = settings.m_fSigmaLines =
        settings.m_fLimitLines = 1;
    STrendCurveMap trendMap, rangeMap;
    CReportModel model;
    CReportGraphData trend, range;
    RunWithModel(state,
                 [&](SBench& bench, CWinModel& win, SPicture& picture)
                 {
                     BuildTrendGraph(trendMap, trend, model, settings, *bench.m_pSample,
                                     settings.GetName());
                     RangeGraph(*bench.m_pSample, rangeMap, range, model);
                     bool const fDrawn = Draw(win, trend, picture);
                     benchmark::DoNotOptimize(picture.m_pixels.data());
                     return fDrawn && Draw(win, range, picture);
                 });
    state.counters["curves"] = static_cast<double>(trend.GetCurves().size());
}

void BM_FoamPageRegeneration(benchmark::State& state)
{
    STrendCurveMap map;
    CReportModel model;
    CReportGraphData graph;
    CReportSpumex foam;
    RunWithModel(state,
                 [&](SBench& bench, CWinModel& win, SPicture& picture)
                 {
                     bench.m_pSample->GetCollected().SetAnalysisType(1);
                     RangeGraph(*bench.m_pSample, map, graph, model);
                     CReportTypeData* pType = model.AddReportType(foam.GetName());
                     foam.BuildReportItems(0, *bench.m_pSample, pType, model, nullptr);
                     model.RemoveReportType(pType);
                     bool const fDrawn = Draw(win, graph, picture);
                     benchmark::DoNotOptimize(picture.m_pixels.data());
                     return fDrawn;
                 });
}
} // namespace

BENCHMARK(BM_TrendPageRegeneration)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FoamPageRegeneration)->Unit(benchmark::kMillisecond)->Iterations(5);
