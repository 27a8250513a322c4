#include "calcdensora.h"
#include "graphrecords.h"
#include "numpolynomial.h"
#include "optionkeys.h"
#include "overlaylist.h"
#include "reportentries4170.h"
#include "reportgraph.h"
#include "reportlist4170.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "reporttable.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "samplefiles4170test.h"
#include "sampleinfo4170.h"
#include "samplelog.h"
#include "trendplot.h"
#include "trendplot_ref.inc"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace NKyn;
using NTrendPlot::EXAxis;
using NTrendPlot::EYAxis;

namespace
{
std::vector<double> Column(CRSGraphCurveData const& curve, int iSlot)
{
    CDataSetColumn const* p = curve.GetSlot(iSlot).m_pColumn;
    return p ? p->GetNumbers() : std::vector<double>();
}

struct SCycles
{
    std::vector<float> m_P1, m_P2, m_T;
    std::vector<unsigned> m_Elapsed;
    std::vector<unsigned char> m_Excluded;
};

SCycles CyclesOf(NTrendRef::SCase const& c)
{
    return {c.m_P1, c.m_P2, c.m_T, c.m_Elapsed, c.m_Excluded};
}

SCycles Plain(int n)
{
    SCycles s;
    for (int i = 0; i < n; ++i)
    {
        s.m_P1.push_back(18.0f + 0.01f * static_cast<float>(i));
        s.m_P2.push_back(6.5f);
        s.m_T.push_back(20.0f + static_cast<float>(i));
        s.m_Elapsed.push_back(60u * static_cast<unsigned>(i + 1));
        s.m_Excluded.push_back(0);
    }
    return s;
}

void Fill(CSample4170& sample, SCycles const& c)
{
    SCellVolumes set;
    set.m_CellVolume = DKynCellVolume(NTrendRef::kCell);
    set.m_ExpansionVolume = DKynExpansionVolume(NTrendRef::kExp);
    CCollectedData4170& data = sample.GetCollected();
    data.SetCalibrationSet(0, set);
    data.SelectCalibrationSet(0, 1);
    for (std::size_t i = 0; i < c.m_P1.size(); ++i)
        data.PutAnalysisCycle(c.m_P1[i], c.m_P2[i], c.m_T[i], c.m_Elapsed[i], c.m_Excluded[i],
                              static_cast<std::uint16_t>(i));
    CSampleInfo4170& info = sample.GetInfo();
    info.SetSampleMass(DKynSampleMass(NTrendRef::kMass));
    info.m_MaterialProperties.m_Density1 = DKynDensity(NTrendRef::kRef);
    info.m_MaterialProperties.m_Density3 = DKynDensity(NTrendRef::kLiq);
    info.m_MaterialProperties.m_Density4 = DKynDensity(NTrendRef::kSol);
}

class TrendPlot : public CSampleFiles4170Test
{
protected:
    TrendPlot() { InstallReportOptions4170(); }

    std::unique_ptr<CSample4170> NewSample(SCycles const& c)
    {
        auto p = std::make_unique<CSample4170>(static_cast<CFileManager*>(nullptr), CFileSpec(), 4);
        Fill(*p, c);
        return p;
    }

    // An analysed sample file, for the overlay list.
    CFileSpec SaveSample(std::wstring const& sName, SCycles const& c)
    {
        CFileSpec const path = Path(sName);
        std::unique_ptr<CSample4170> p(
            dynamic_cast<CSample4170*>(CreateSample4170(path, CCoordSubset::eModeEdit)));
        EXPECT_TRUE(p);
        if (!p)
            return path;
        Fill(*p, c);
        p->SetStatus(CSampleBase::eStatusAnalysed);
        EXPECT_NE(p->Save(CFileSpec()), 0);
        return path;
    }

    static OverlayList& Overlays(CSample4170& sample)
    {
        return dynamic_cast<CReportOptions4170&>(*sample.GetReportOptions()).m_OverlayList;
    }

    CReportGraphData* Build(CTrendPlotDataEdit& report, CSample4170& sample)
    {
        CReportTypeData* pType = m_Model.AddReportType(CStr(std::to_wstring(++m_nTypes).c_str()));
        return dynamic_cast<CReportGraphData*>(
            report.BuildReportItems(0, sample, pType, m_Model, nullptr));
    }

    static CTrendPlotDataEdit AllLines(EXAxis eX, EYAxis eY)
    {
        CTrendPlotDataEdit report(eX, eY, true);
        report.m_eOverlay = NTrendPlot::eYNone;
        report.m_fMeanLine = report.m_fReferenceLine = report.m_fSigmaLines = report.m_fLimitLines =
            1;
        report.m_NSigma = DNSigma(2.0);
        return report;
    }

    CReportModel m_Model;
    int m_nTypes = 0;
};

// The graph's curves by their names, shown ones only.
CRSGraphCurveData const* Named(CReportGraphData const& graph, CStr const& sName)
{
    for (auto const& p : graph.GetCurves())
        if (p->m_sName == sName && p->m_bShown)
            return p.get();
    return nullptr;
}

double Level(CRSGraphCurveData const& curve)
{
    return curve.GetOverlay() ? curve.GetOverlay()->GetCurve().Value(0.0) : -1.0e300;
}

TEST_F(TrendPlot, PointsStatisticsAndLinesAgainstTheReference)
{
    for (NTrendRef::SCase const& c : NTrendRef::kCases)
    {
        SCOPED_TRACE(c.m_pszName);
        auto pSample = NewSample(CyclesOf(c));
        std::vector<NTrendRef::SQuantity> quantities = c.m_Quantities;
        // Specific gravities and the values at 60 F come from the calculation core.
        CCalcDensora const calc = MakeReportCalculator(*pSample);
        for (int iY : {4, 9, 10, 11})
        {
            NTrendRef::SQuantity q{iY, {}, 0.0, 0.0};
            double dSum = 0.0, dSquares = 0.0;
            int nIn = 0;
            for (std::size_t i = 0; i < c.m_P1.size(); ++i)
            {
                double const p1 = c.m_P1[i], p2 = c.m_P2[i], t = c.m_T[i];
                double const v = iY == 4    ? calc.SpecificGravity(p1, p2, t)
                                 : iY == 9  ? calc.AsphaltVolume60F(p1, p2, t)
                                 : iY == 10 ? calc.AsphaltDensity60F(p1, p2, t)
                                            : calc.AsphaltSpecificGravity60F(p1, p2, t);
                q.m_Values.push_back(v);
                if (c.m_Excluded[i] == 0)
                    dSum += v, ++nIn;
            }
            if (nIn > 0)
            {
                q.m_dMean = dSum / nIn;
                for (std::size_t i = 0; i < c.m_P1.size(); ++i)
                    if (c.m_Excluded[i] == 0)
                        dSquares += (q.m_Values[i] - q.m_dMean) * (q.m_Values[i] - q.m_dMean);
                q.m_dStdDev = std::sqrt(dSquares / nIn);
            }
            quantities.push_back(q);
        }
        bool const fNoData = std::all_of(c.m_Excluded.begin(), c.m_Excluded.end(),
                                         [](unsigned char ub) { return ub != 0; });
        for (NTrendRef::SQuantity const& q : quantities)
            for (int iX = 0; iX < (q.m_iY == 2 ? 3 : 1); ++iX)
            {
                SCOPED_TRACE(testing::Message() << "Y " << q.m_iY << " X " << iX);
                EYAxis const eY = static_cast<EYAxis>(q.m_iY);
                CTrendPlotDataEdit report = AllLines(static_cast<EXAxis>(iX), eY);
                TFormatter<double> const& f = *GetTrendYFormatter(eY);
                // Entered in the display unit, drawn at that number.
                report.m_ReferenceValue = DGraphRange(f.FromDisplayUnit(2.5));
                report.m_Limit1 = DGraphRange(f.FromDisplayUnit(1.5));
                report.m_Limit2 = DGraphRange(f.FromDisplayUnit(3.5));
                CReportGraphData* pGraph = Build(report, *pSample);
                ASSERT_NE(pGraph, nullptr);
                CRSGraphCurveData const* pCurve = Named(*pGraph, report.GetName());
                ASSERT_NE(pCurve, nullptr);
                std::vector<double> inX, inY, outX, outY;
                for (std::size_t i = 0; i < q.m_Values.size(); ++i)
                {
                    bool const fIn = c.m_Excluded[i] == 0;
                    (fIn ? inX : outX).push_back(c.m_X[static_cast<std::size_t>(iX)][i]);
                    (fIn ? inY : outY).push_back(f.ToDisplayUnit(q.m_Values[i]));
                }
                auto near = [](std::vector<double> const& a, std::vector<double> const& b)
                {
                    ASSERT_EQ(a.size(), b.size());
                    for (std::size_t i = 0; i < a.size(); ++i)
                        EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::abs(b[i]))) << i;
                };
                near(Column(*pCurve, 0), inX);
                near(Column(*pCurve, 1), inY);
                ASSERT_NE(pCurve->GetLinkedCurve(), nullptr);
                near(Column(*pCurve->GetLinkedCurve(), 0), outX);
                near(Column(*pCurve->GetLinkedCurve(), 1), outY);

                CStr const sUnit = f.GetUnitLabel();
                CStr const sMean = fNoData ? CStr(3140u) : f.FormatUnpadded(q.m_dMean);
                CStr const sSd = fNoData ? CStr(3140u) : f.FormatUnpadded(q.m_dStdDev);
                EXPECT_EQ(pGraph->GetSubtitleItem()->GetText().Text(),
                          CStr(FormatFromStringId(23807) % sMean.Text() % sUnit.Text() %
                               sSd.Text() % sUnit.Text())
                              .Text());
                if (!fNoData)
                    EXPECT_NEAR(Level(*pCurve), f.ToDisplayUnit(q.m_dMean), 1e-9);
                else
                    EXPECT_TRUE(!pCurve->GetOverlay() || !pCurve->GetOverlay()->m_bShown);
                EXPECT_NEAR(pGraph->FindAxis(2)->m_dMinSpan, fNoData ? 0.0 : q.m_dMean * 0.001,
                            1e-12);
                CRSGraphCurveData const* pSigma = Named(*pGraph, CStr(23812u));
                EXPECT_EQ(pSigma != nullptr, !fNoData);
                if (pSigma)
                    EXPECT_NEAR(Level(*pSigma), f.ToDisplayUnit(q.m_dMean + 2 * q.m_dStdDev), 1e-9);
                CRSGraphCurveData const* pReference = Named(*pGraph, CStr(23811u));
                ASSERT_NE(pReference, nullptr);
                EXPECT_NEAR(Level(*pReference), 2.5, 1e-9);
                CRSGraphCurveData const* pLimit = Named(*pGraph, CStr(23813u));
                ASSERT_NE(pLimit, nullptr);
                EXPECT_NEAR(Level(*pLimit), 1.5, 1e-9);
            }
    }
}

TEST_F(TrendPlot, TheCycleAxisGrowsWithOverlaysAndOtherAxesTakeTheEndCycles)
{
    CFileSpec const eight = SaveSample(L"eight.SMP", Plain(8));
    CFileSpec const one = SaveSample(L"one.SMP", Plain(1));
    CFileSpec const missing = Path(L"missing.SMP");
    struct SCase
    {
        int m_nCycles;
        std::vector<CFileSpec> m_Overlays;
        double m_dMin, m_dMax;
        std::size_t m_nShownCurves;
    };
    SCase const cases[] = {
        {1, {}, 0, 2, 1},
        {5, {}, 1, 5, 1},
        {5, {eight}, 1, 8, 2},
        {5, {one}, 1, 5, 2},
        {5, {missing, one}, 1, 5, 2},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_nCycles << " cycles, " << c.m_Overlays.size());
        auto pSample = NewSample(Plain(c.m_nCycles));
        OverlayList& overlays = Overlays(*pSample);
        for (std::size_t i = 0; i < c.m_Overlays.size(); ++i)
            overlays.m_asFile[i] = c.m_Overlays[i].GetPath();
        CTrendPlotDataEdit report(NTrendPlot::eXCycle, NTrendPlot::eYVolume, true);
        report.m_eOverlay = NTrendPlot::eYOverlayFiles;
        report.m_fMeanLine = 0;
        CReportGraphData* pGraph = Build(report, *pSample);
        ASSERT_NE(pGraph, nullptr);
        CRSGraphAxisData const* pX = pGraph->FindAxis(1);
        EXPECT_FALSE(pX->m_bAutoMin || pX->m_bAutoMax);
        EXPECT_EQ(pX->m_dMin, c.m_dMin);
        EXPECT_EQ(pX->m_dMax, c.m_dMax);
        std::size_t nShown = 0;
        for (auto const& p : pGraph->GetCurves())
            nShown += p->m_bShown ? 1 : 0;
        EXPECT_EQ(nShown, c.m_nShownCurves);
    }

    // Temperature: the first and last cycle set the ends, the middle one lies outside them.
    SCycles cycles = Plain(3);
    cycles.m_T = {21.0f, 25.0f, 22.0f};
    auto pSample = NewSample(cycles);
    CTrendPlotDataEdit report(NTrendPlot::eXTemperature, NTrendPlot::eYVolume, true);
    report.m_eOverlay = NTrendPlot::eYNone;
    CRSGraphAxisData const* pX = Build(report, *pSample)->FindAxis(1);
    EXPECT_TRUE(pX->m_bAutoMin && pX->m_bAutoMax);
    EXPECT_DOUBLE_EQ(pX->m_dMin, 21.0);
    EXPECT_DOUBLE_EQ(pX->m_dMax, 22.0);
}

TEST_F(TrendPlot, LooksColoursLegendAndRebuilds)
{
    auto pSample = NewSample(Plain(5));
    CTrendPlotDataEdit report = AllLines(NTrendPlot::eXCycle, NTrendPlot::eYDensity);
    report.m_eOverlay = NTrendPlot::eYVolume;
    STrendCurveMap map;
    CReportGraphData graph;
    BuildTrendGraph(map, graph, m_Model, report, *pSample, report.GetName());
    auto colourOf = [&](int iKey) { return FindTrendCurve(iKey, map, graph)->m_crLine; };
    EXPECT_EQ(colourOf(5), GetDefaultCurveColor(0));
    EXPECT_EQ(FindTrendCurve(5, map, graph)->GetLinkedCurve()->m_crLine, GetDefaultCurveColor(0));
    EXPECT_EQ(colourOf(0), GetDefaultCurveColor(1));
    EXPECT_EQ(colourOf(1), GetDefaultCurveColor(2));
    EXPECT_EQ(colourOf(2), GetDefaultCurveColor(2));
    EXPECT_EQ(colourOf(3), GetDefaultCurveColor(3));
    EXPECT_EQ(colourOf(4), GetDefaultCurveColor(3));
    EXPECT_EQ(colourOf(6), GetDefaultCurveColor(4));
    EXPECT_EQ(graph.FindAxis(3)->m_crAxis, GetDefaultCurveColor(3));
    // One legend entry per pair: the second line of each has no name.
    EXPECT_TRUE(FindTrendCurve(2, map, graph)->m_sName.IsEmpty());
    EXPECT_TRUE(FindTrendCurve(4, map, graph)->m_sName.IsEmpty());
    EXPECT_EQ(graph.m_Legend.m_nMode, 1);

    // Again on the same map with fewer lines: every index kept, the rest hidden.
    STrendCurveMap const before = map;
    std::size_t const nCurves = graph.GetCurves().size();
    report.m_fSigmaLines = report.m_fLimitLines = 0;
    report.m_eOverlay = NTrendPlot::eYNone;
    report.m_fLines = report.m_fPoints = 0;
    BuildTrendGraph(map, graph, m_Model, report, *pSample, report.GetName());
    EXPECT_EQ(map, before);
    EXPECT_EQ(graph.GetCurves().size(), nCurves);
    for (int iKey : {1, 2, 3, 4, 5, 6})
        EXPECT_FALSE(FindTrendCurve(iKey, map, graph)->m_bShown) << iKey;
    EXPECT_FALSE(FindTrendCurve(5, map, graph)->GetLinkedCurve()->m_bShown);
    EXPECT_TRUE(FindTrendCurve(0, map, graph)->m_bShown);
    EXPECT_FALSE(graph.FindAxis(3)->IsVisible());

    // The axis options' automatic flags draw nothing differently.
    CTrendPlotDataEdit fixedRange = AllLines(NTrendPlot::eXMinutes, NTrendPlot::eYDensity);
    CTrendPlotDataEdit autoRange = AllLines(NTrendPlot::eXMinutes, NTrendPlot::eYDensity);
    fixedRange.m_XAxis.m_fAutoRange = fixedRange.m_YAxis.m_fAutoRange = 0;
    autoRange.m_XAxis.m_fAutoRange = autoRange.m_YAxis.m_fAutoRange = 1;
    CReportGraphData* pFixed = Build(fixedRange, *pSample);
    CReportGraphData* pAuto = Build(autoRange, *pSample);
    for (std::uint32_t nAxis : {1u, 2u})
    {
        EXPECT_EQ(pFixed->FindAxis(nAxis)->m_bAutoMin, pAuto->FindAxis(nAxis)->m_bAutoMin);
        EXPECT_EQ(pFixed->FindAxis(nAxis)->m_dMin, pAuto->FindAxis(nAxis)->m_dMin);
        EXPECT_EQ(pFixed->FindAxis(nAxis)->m_dMax, pAuto->FindAxis(nAxis)->m_dMax);
    }
}

TEST_F(TrendPlot, NoConcentrationAndQuantitiesBeyondTheTwelve)
{
    SCycles cycles = Plain(3);
    auto pSample = NewSample(cycles);
    // Equal liquid and solids densities: no concentration.
    pSample->GetInfo().m_MaterialProperties.m_Density4 = DKynDensity(NTrendRef::kLiq);
    CTrendPlotDataEdit report(NTrendPlot::eXCycle, NTrendPlot::eYConcentration, true);
    CReportTypeData* pType = m_Model.AddReportType(CStr(L"c"));
    auto* pText = dynamic_cast<CReportTextData*>(
        report.BuildReportItems(0, *pSample, pType, m_Model, nullptr));
    ASSERT_NE(pText, nullptr);
    EXPECT_TRUE(pText->GetText() == CStr(23251u));
    EXPECT_EQ(pType->GetItems().size(), 1u);

    // A stored quantity above 11 gives a graph without curves.
    CTrendPlotDataEdit odd(NTrendPlot::eXCycle, static_cast<EYAxis>(40), true);
    odd.m_eOverlay = static_cast<EYAxis>(41);
    CReportGraphData* pGraph = Build(odd, *pSample);
    ASSERT_NE(pGraph, nullptr);
    EXPECT_TRUE(pGraph->GetCurves().empty());
}

TEST_F(TrendPlot, ThePlotReadsTheShortestOfUnequalVectors)
{
    auto pSample = NewSample(Plain(4));
    // A file from elsewhere: one temperature short.
    auto& set =
        const_cast<CCollectedData4170::SCycleSet&>(pSample->GetCollected().GetAnalysisSet());
    set.m_Temperature.SetDim(3, true);
    CTrendPlotDataEdit report(NTrendPlot::eXTemperature, NTrendPlot::eYVolume, true);
    CReportGraphData* pGraph = Build(report, *pSample);
    ASSERT_NE(pGraph, nullptr);
    EXPECT_EQ(Column(*pGraph->GetCurves().front(), 0).size(), 3u);
}

TEST_F(TrendPlot, TheListingNamesEverySetting)
{
    CTrendPlotDataEdit report(NTrendPlot::eXMinutes, NTrendPlot::eYDensity, true);
    report.m_XAxis.m_fAutoRange = 0;
    CReportTypeData* pType = m_Model.AddReportType(CStr(L"l"));
    auto* pTable = dynamic_cast<CReportTableData*>(
        report.AddReportParameters(m_Model, pType, nullptr, nullptr));
    ASSERT_NE(pTable, nullptr);
    STableColumnInfo* pLabels = pTable->GetColumn(0);
    ASSERT_NE(pLabels, nullptr);
    std::vector<unsigned> ids;
    for (std::size_t i = 0; i < pLabels->GetEntryCount(); ++i)
        for (unsigned id = 23790; id <= 23805; ++id)
        {
            std::wstring const sLabel = pLabels->GetCellText(i).Text();
            if (sLabel == CStr(id).Text() || sLabel == CStr(id).Text() + L":")
                ids.push_back(id);
        }
    std::vector<unsigned> const expected = {23790, 23791, 23792, 23793, 23794, 23795, 23796, 23797,
                                            23798, 23799, 23800, 23801, 23802, 23803, 23805, 23804};
    EXPECT_EQ(ids, expected);
}

class SampleReports : public TrendPlot
{
};

TEST_F(SampleReports, CombinedOptionsAndLog)
{
    auto pSample = NewSample(Plain(3));
    pSample->LogEvent(SDateTime(1700000000), CStr(L"weighed"));
    CCombinedReportDataEdit combined;
    combined.Clear();
    CReportList4170& list = combined.GetList();
    for (int i = 0; i < list.GetCount(); ++i)
        if (CReport4170* p = list.GetItem(i))
            EXPECT_NE(p->m_wInclude, 0) << "Clear selects entry " << i;
    for (int i = 0; i < list.GetCount(); ++i)
        if (CReport4170* p = list.GetItem(i))
            p->m_wInclude = 0;

    CReportTypeData* pAlone = m_Model.AddReportType(CStr(L"none"));
    auto* pTitle = dynamic_cast<CReportTextData*>(
        combined.BuildReportItems(0, *pSample, pAlone, m_Model, nullptr));
    ASSERT_NE(pTitle, nullptr);
    EXPECT_EQ(pAlone->GetItems().size(), 1u);
    EXPECT_TRUE(pTitle->GetText() == CStr(23845u));
    EXPECT_TRUE((pTitle->GetFont().m_byEffects & SRptFont::eBold) != 0);
    EXPECT_EQ(pTitle->GetFont().m_bUseStyle, 0);

    // The options and sample-log entries, in list order, after the title.
    int iOptions = -1, iLog = -1;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (dynamic_cast<COptionsReportDataEdit*>(list.GetItem(i)))
            iOptions = i;
        if (dynamic_cast<CSampleLogReportDataEdit*>(list.GetItem(i)))
            iLog = i;
    }
    ASSERT_GE(iOptions, 0);
    ASSERT_GT(iLog, iOptions);
    list.GetItem(iOptions)->m_wInclude = 1;
    list.GetItem(iLog)->m_wInclude = 1;
    CReportTypeData* pBoth = m_Model.AddReportType(CStr(L"both"));
    combined.BuildReportItems(0, *pSample, pBoth, m_Model, nullptr);
    std::vector<CStr> titles;
    for (auto const& item : pBoth->GetItems())
    {
        if (auto* pText = dynamic_cast<CReportTextData*>(item.m_pItem.get()))
            titles.push_back(pText->GetText());
        else if (auto* pTable = dynamic_cast<CReportTableData*>(item.m_pItem.get()))
            titles.push_back(pTable->GetTitle());
    }
    // Title, options title, its three tables, the log.
    ASSERT_EQ(titles.size(), 6u);
    EXPECT_TRUE(titles[0] == CStr(23845u));
    EXPECT_TRUE(titles[1] == CStr(23150u));
    EXPECT_TRUE(titles[5] == CStr(3313u));

    SetOptionKey(eOptionSignIn);
    CSampleLogReportDataEdit log;
    EXPECT_TRUE(log.GetName() == CStr(3724u));
    ClearOptionKey(eOptionSignIn);
    EXPECT_TRUE(log.GetName() == CStr(3313u));
}
} // namespace
