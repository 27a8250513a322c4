// The graph sets' pages: control charts and correlation graphs over a store the test fills,
// their numbers against tests/fixtures/spccharts_ref.py (numpy, scipy) and NIST's certified
// values, read from the model at full precision and as the statistics tables' text, and
// the layout of the graphs on the page.
#include "graphrecords.h"
#include "nist_strd.h"
#include "numpolynomial.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "reporttable.h"
#include "samplefiles4170test.h"
#include "spcdata.h"
#include "spcopt.h"
#include "spcreport.h"

#include "spccharts_ref.inc"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
enum : std::uint16_t
{
    eY1 = 105,
    eY2 = 106,
    eY3 = 107
};

void ExpectClose(double dGot, double dWant, bool fExact, char const* pszWhat)
{
    if (fExact)
        EXPECT_EQ(dGot, dWant) << pszWhat;
    else
        EXPECT_LE(std::fabs(dGot - dWant), 1e-12 * std::max(1.0, std::fabs(dWant)))
            << pszWhat << ": " << dGot << " != " << dWant;
}

class SpcCharts : public CSampleFiles4170Test
{
protected:
    SpcCharts()
        : m_pOptions(std::make_unique<NKyn::CSPCOpt>(&Manager(), Path(L"t.SPC"),
                                                     CCoordSubset::eModeEdit, nullptr)),
          m_Store(m_pOptions.get())
    {
        for (std::uint16_t uw : {eY1, eY2, eY3})
            m_pOptions->GetVarList().AddVariable(NKyn::CSPCVariable(uw));
        m_pSet = std::make_unique<CSPCGraphSet>(m_pOptions.get(), CSPCGraphSet::eFirstId);
        m_pSet->Clear();
        m_pSet->SetErrorSwitch(true);
    }

    // Sample i (file "Snn", analysed i days after the first) with the given values; NaN is
    // no value.
    void AddSample(std::vector<std::pair<std::uint16_t, double>> const& values)
    {
        std::size_t const i = m_Store.GetCount();
        wchar_t ac[16];
        std::swprintf(ac, 16, L"S%02zu.SMP", i);
        auto p = std::make_shared<CSPCData>(Path(ac));
        p->SetTime(static_cast<TTime64>(1700000000 + 86400 * i));
        for (auto const& [uwId, d] : values)
            if (!std::isnan(d))
                p->SetValue(uwId, d);
        m_Store.InsertByFile(p);
    }
    void Fill(std::uint16_t uwId, std::vector<double> const& v)
    {
        for (double d : v)
            AddSample({{uwId, d}});
    }
    void FillPairs(std::vector<double> const& x, std::vector<double> const& y)
    {
        for (std::size_t i = 0; i < x.size(); ++i)
            AddSample({{eY1, x[i]}, {eY2, y[i]}});
    }

    CReportTypeData& Generate()
    {
        m_Store.SortByTime();
        m_pModel = std::make_unique<CReportModel>();
        CReportTypeData* const pPage = m_pModel->AddReportType(CStr(L"page"));
        m_pSet->GenerateReport(0, m_Store, nullptr, *m_pModel, pPage);
        return *pPage;
    }
    template <class T> static std::vector<T*> ItemsOf(CReportTypeData& page)
    {
        std::vector<T*> v;
        for (auto& entry : page.GetItems())
            if (auto* p = dynamic_cast<T*>(entry.m_pItem.get()))
                v.push_back(p);
        return v;
    }
    // The statistics table's cells in order.
    static std::vector<std::wstring> Cells(CReportTableData const& table)
    {
        std::vector<std::wstring> v;
        for (std::size_t i = 0; i < table.GetColumnCount(); ++i)
            v.push_back(const_cast<CReportTableData&>(table)
                            .GetColumn(static_cast<int>(i))
                            ->GetCellText(0)
                            .Text());
        return v;
    }
    static std::wstring Cell(unsigned int uiText, double d)
    {
        return CStr(FormatFromStringId(uiText) % d).Text();
    }
    static std::wstring Cell(unsigned int uiText, std::size_t n)
    {
        return CStr(FormatFromStringId(uiText) % n).Text();
    }
    // Each overlay's level at x = 0 and slope.
    static std::vector<std::pair<double, double>> Lines(CReportGraphData const& graph)
    {
        std::vector<std::pair<double, double>> v;
        for (auto const& p : graph.GetOverlays())
        {
            CNumPolynomial const& poly = p->GetCurve().GetPolynomial();
            v.emplace_back(poly.GetCoefficient(0), poly.GetCoefficient(1));
        }
        return v;
    }

    std::unique_ptr<NKyn::CSPCOpt> m_pOptions;
    CSPCAllData m_Store;
    std::unique_ptr<CSPCGraphSet> m_pSet;
    std::unique_ptr<CReportModel> m_pModel;
};

// Mean, sample deviation and variation of a control chart, its centre on the mean and its
// limits at mean +- 3 SD; the curve holds the values in display units.
TEST_F(SpcCharts, ControlChartNumbersAgreeWithNumpy)
{
    for (SRefChartCase const& c : s_aRefCharts)
    {
        SCOPED_TRACE(c.m_pszName);
        m_Store.Clear();
        Fill(eY1, c.m_vValues);
        m_pSet->m_uwCalc = CSPCGraphSet::eControlChart;
        m_pSet->m_auwYVars = {eY1, 0, 0};
        CSPCControlData& control = m_pSet->m_Control[0];
        control.m_uwCenter = CSPCControlData::eCenterMean;
        control.m_uwLimit = CSPCControlData::eLimitSigma;
        control.m_NSigma.SetValue(3);
        CReportTypeData& page = Generate();
        auto const graphs = ItemsOf<CReportGraphData>(page);
        auto const tables = ItemsOf<CReportTableData>(page);
        ASSERT_EQ(graphs.size(), 1u);
        ASSERT_EQ(tables.size(), 1u);
        SSPCChartStatistics const s = SSPCChartStatistics::Of(c.m_vValues);
        ExpectClose(s.m_dMean, c.m_dMean, c.m_fExact, "mean");
        ExpectClose(s.m_dStdDev, c.m_dStdDev, c.m_fExact, "SD");
        ExpectClose(s.m_dCoefVar, c.m_dCoefVar, c.m_fExact, "CV");
        auto const lines = Lines(*graphs[0]);
        ASSERT_EQ(lines.size(), 3u);
        ExpectClose(lines[0].first, c.m_dMean, c.m_fExact, "centre");
        ExpectClose(lines[1].first, c.m_dUpper, c.m_fExact, "upper");
        ExpectClose(lines[2].first, c.m_dLower, c.m_fExact, "lower");
        for (auto const& line : lines)
            EXPECT_EQ(line.second, 0.0);
        ASSERT_EQ(graphs[0]->GetCurves().size(), 1u);
        CRSGraphCurveData const& curve = *graphs[0]->GetCurves()[0];
        EXPECT_EQ(curve.GetSlot(1).m_pColumn->GetNumbers(), c.m_vValues);
        EXPECT_EQ(
            Cells(*tables[0]),
            (std::vector<std::wstring>{Cell(2302, s.m_dMean), Cell(2303, s.m_dStdDev),
                                       Cell(2304, s.m_dCoefVar), Cell(2306, c.m_vValues.size())}));
    }
    // The text a user reads.
    EXPECT_EQ(Cell(2303, SSPCChartStatistics::Of(s_aRefCharts[0].m_vValues).m_dStdDev),
              CStr(FormatFromStringId(2303) % L"2.13809").Text());
}

// The centre and limit modes: none, the computed mean and SD, the stored values; the sigma
// limits stay on the computed mean under a stored centre.
TEST_F(SpcCharts, CentreAndLimitLinesFollowTheirModes)
{
    Fill(eY1, {2, 4, 4, 4, 5, 5, 7, 9});
    m_pSet->m_uwCalc = CSPCGraphSet::eControlChart;
    m_pSet->m_auwYVars = {eY1, 0, 0};
    double const dSD = std::sqrt(32.0 / 7.0);
    struct SCase
    {
        std::uint16_t m_uwCenter, m_uwLimit;
        std::vector<double> m_vLevels;
    };
    for (SCase const& c : {SCase{0, 0, {}}, SCase{1, 0, {5}}, SCase{2, 0, {6.5}},
                           SCase{2, 1, {6.5, 5 + 2 * dSD, 5 - 2 * dSD}}, SCase{0, 2, {8.25, 1.5}},
                           SCase{1, 2, {5, 8.25, 1.5}}})
    {
        SCOPED_TRACE(c.m_uwCenter * 10 + c.m_uwLimit);
        CSPCControlData& control = m_pSet->m_Control[0];
        control.m_uwCenter = c.m_uwCenter;
        control.m_uwLimit = c.m_uwLimit;
        control.m_Center.SetValue(6.5);
        control.m_NSigma.SetValue(2);
        control.m_Upper.SetValue(8.25);
        control.m_Lower.SetValue(1.5);
        auto const graphs = ItemsOf<CReportGraphData>(Generate());
        ASSERT_EQ(graphs.size(), 1u);
        std::vector<double> vLevels;
        for (auto const& line : Lines(*graphs[0]))
            vLevels.push_back(line.first);
        ASSERT_EQ(vLevels.size(), c.m_vLevels.size());
        for (std::size_t i = 0; i < vLevels.size(); ++i)
            EXPECT_NEAR(vLevels[i], c.m_vLevels[i], 1e-14);
        for (std::size_t i = 0; i < graphs[0]->GetOverlays().size(); ++i)
        {
            CRSGraphOverlayData const& line = *graphs[0]->GetOverlays()[i];
            bool const fLimit = i > 0 || c.m_uwCenter == 0;
            EXPECT_EQ(line.m_nPenStyle, fLimit ? 1u : 0u) << i;
            EXPECT_EQ(line.m_crColor, 0x0000FFu);
        }
    }
}

// Slope, intercept, r and count of a correlation graph and its regression line; an x
// without spread gives slope 0, intercept the mean of y and r 0.
TEST_F(SpcCharts, CorrelationNumbersAgreeWithLinregress)
{
    for (SRefFitCase const& c : s_aRefFits)
    {
        SCOPED_TRACE(c.m_pszName);
        m_Store.Clear();
        FillPairs(c.m_vX, c.m_vY);
        m_pSet->m_uwCalc = CSPCGraphSet::eCorrelation;
        m_pSet->m_uwXVar = eY1;
        m_pSet->m_auwYVars = {eY2, 0, 0};
        CReportTypeData& page = Generate();
        auto const graphs = ItemsOf<CReportGraphData>(page);
        auto const tables = ItemsOf<CReportTableData>(page);
        ASSERT_EQ(graphs.size(), 1u);
        ASSERT_EQ(tables.size(), 1u);
        SSPCCorrelation const fit = SSPCCorrelation::Of(c.m_vX, c.m_vY);
        ExpectClose(fit.m_dSlope, c.m_dSlope, c.m_fExact, "slope");
        ExpectClose(fit.m_dIntercept, c.m_dIntercept, c.m_fExact, "intercept");
        ExpectClose(fit.m_dR, c.m_dR, c.m_fExact, "r");
        EXPECT_EQ(fit.m_nCount, c.m_vX.size());
        auto const lines = Lines(*graphs[0]);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, fit.m_dIntercept);
        EXPECT_EQ(lines[0].second, fit.m_dSlope);
        CRSGraphCurveData const& curve = *graphs[0]->GetCurves()[0];
        EXPECT_EQ(curve.GetSlot(0).m_pColumn->GetNumbers(), c.m_vX);
        EXPECT_EQ(curve.GetSlot(1).m_pColumn->GetNumbers(), c.m_vY);
        EXPECT_EQ(Cells(*tables[0]),
                  (std::vector<std::wstring>{Cell(2311, fit.m_dSlope), Cell(2312, fit.m_dIntercept),
                                             Cell(2313, fit.m_dR), Cell(2314, c.m_vX.size())}));
    }
}

// NIST's Norris set (lower difficulty) through a correlation graph: slope and intercept to
// 12 digits, r against the root of the certified R squared.
TEST_F(SpcCharts, TheNorrisSetGivesItsCertifiedLine)
{
    NNistStrd::SSet const& norris = NNistStrd::s_aSets[0];
    std::vector<double> const x(norris.m_pdX, norris.m_pdX + norris.m_iCount);
    std::vector<double> const y(norris.m_pdY, norris.m_pdY + norris.m_iCount);
    SSPCCorrelation const fit = SSPCCorrelation::Of(x, y);
    EXPECT_NEAR(fit.m_dSlope, norris.m_dB1, 1e-12 * std::fabs(norris.m_dB1));
    EXPECT_NEAR(fit.m_dIntercept, norris.m_dB0, 1e-12 * std::fabs(norris.m_dB0));
    EXPECT_NEAR(fit.m_dR, std::sqrt(norris.m_dRSquared), 1e-12);
    // The graph's regression line is that fit.
    FillPairs(x, y);
    m_pSet->m_uwCalc = CSPCGraphSet::eCorrelation;
    m_pSet->m_uwXVar = eY1;
    m_pSet->m_auwYVars = {eY2, 0, 0};
    auto const graphs = ItemsOf<CReportGraphData>(Generate());
    ASSERT_EQ(graphs.size(), 1u);
    auto const lines = Lines(*graphs[0]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0].second, norris.m_dB1, 1e-12 * std::fabs(norris.m_dB1));
    EXPECT_NEAR(lines[0].first, norris.m_dB0, 1e-12 * std::fabs(norris.m_dB0));
}

// NIST's univariate sets through control charts (centre on the mean, limits at 1 SD): the
// chart's mean and SD to at least 8 digits; NumAcc4's values are inexact in binary, which
// leaves a double about 8.3 of them.
TEST_F(SpcCharts, TheUnivariateSetsGiveTheirCertifiedMeanAndDeviation)
{
    for (NNistStrd::SUnivariateSet const& set : NNistStrd::UnivariateSets())
    {
        SCOPED_TRACE(set.m_pszName);
        m_Store.Clear();
        Fill(eY1, set.m_vValues);
        m_pSet->m_uwCalc = CSPCGraphSet::eControlChart;
        m_pSet->m_auwYVars = {eY1, 0, 0};
        CSPCControlData& control = m_pSet->m_Control[0];
        control.m_uwCenter = CSPCControlData::eCenterMean;
        control.m_uwLimit = CSPCControlData::eLimitSigma;
        control.m_NSigma.SetValue(1);
        auto const graphs = ItemsOf<CReportGraphData>(Generate());
        ASSERT_EQ(graphs.size(), 1u);
        auto const lines = Lines(*graphs[0]);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NEAR(lines[0].first, set.m_dMean, 1e-13 * set.m_dMean);
        EXPECT_NEAR(lines[1].first - lines[0].first, set.m_dStdDev, 1e-8 * set.m_dStdDev);
        EXPECT_NEAR(lines[0].first - lines[2].first, set.m_dStdDev, 1e-8 * set.m_dStdDev);
        SSPCChartStatistics const s = SSPCChartStatistics::Of(set.m_vValues);
        EXPECT_EQ(s.m_nCount, set.m_vValues.size());
        EXPECT_NEAR(s.m_dStdDev, set.m_dStdDev, 1e-8 * set.m_dStdDev);
    }
}

// Graphs share the page's height and link below each other through their tables; a
// variable no longer held is reported and skipped, none left gives the error table.
TEST_F(SpcCharts, GraphsShareThePageAndSkipRemovedVariables)
{
    for (std::uint16_t uw : {eY1, eY2, eY3})
        Fill(uw, {1, 2, 3});
    m_pSet->m_uwCalc = CSPCGraphSet::eControlChart;
    struct SCase
    {
        std::array<std::uint16_t, 3> m_auwIds;
        std::vector<int> m_vBottoms;
        std::size_t m_uiErrors;
    };
    for (SCase const& c : {SCase{{eY1, 0, 0}, {650}, 0}, SCase{{eY1, 0, eY3}, {325, 325}, 0},
                           SCase{{eY1, eY2, eY3}, {216, 216, 216}, 0},
                           SCase{{eY1, 199, eY3}, {325, 325}, 1}, SCase{{198, 199, 0}, {}, 3}})
    {
        SCOPED_TRACE(c.m_auwIds[1]);
        m_pSet->ClearErrors();
        m_pSet->m_auwYVars = c.m_auwIds;
        CReportTypeData& page = Generate();
        auto const graphs = ItemsOf<CReportGraphData>(page);
        auto const tables = ItemsOf<CReportTableData>(page);
        ASSERT_EQ(graphs.size(), c.m_vBottoms.size());
        EXPECT_EQ(m_pSet->m_lstErrors.size(), c.m_uiErrors);
        if (c.m_vBottoms.empty())
        {
            EXPECT_EQ(m_pSet->m_lstErrors.back(), CStr(CSPCGraphSet::eTextNothingToDraw));
            EXPECT_EQ(tables.size(), 1u); // the error table
            continue;
        }
        if (c.m_uiErrors)
            EXPECT_EQ(m_pSet->m_lstErrors[0], CStr(CSPCGraphSet::eTextMissingVariable));
        ASSERT_EQ(tables.size(), graphs.size());
        for (std::size_t i = 0; i < graphs.size(); ++i)
        {
            EXPECT_EQ(graphs[i]->GetRect(), (SRect{75, 0, 775, c.m_vBottoms[i]}));
            EXPECT_EQ(graphs[i]->m_anLinkId[0],
                      i == 0 ? -1 : static_cast<std::int32_t>(tables[i - 1]->GetId()));
            if (i > 0)
                EXPECT_EQ(graphs[i]->m_anLinkValue[0], 18);
            EXPECT_EQ(tables[i]->m_anLinkId[0], static_cast<std::int32_t>(graphs[i]->GetId()));
            EXPECT_EQ(tables[i]->m_anLinkValue[0], 6);
            EXPECT_EQ(tables[i]->GetRect(), (SRect{75, 0, 775, 14}));
        }
    }
}

// A variable without samples gets its titled graph and nothing else; sort 1 runs x from 0
// to n + 1 in file order; the point labels of a correlation count every sample.
TEST_F(SpcCharts, EmptyGraphsSortAndPointLabels)
{
    constexpr double dNone = std::numeric_limits<double>::quiet_NaN();
    AddSample({{eY1, 1.0}, {eY2, 10.0}});
    AddSample({{eY1, 2.0}, {eY2, dNone}});
    AddSample({{eY1, 3.0}, {eY2, 30.0}});
    m_pSet->m_uwCalc = CSPCGraphSet::eControlChart;
    m_pSet->m_uwSort = NSPC::eSortFileName;
    m_pSet->m_auwYVars = {eY3, eY2, 0};
    CReportTypeData& chart = Generate();
    auto const graphs = ItemsOf<CReportGraphData>(chart);
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(ItemsOf<CReportTableData>(chart).size(), 1u);
    NKyn::CSPCVariable const third(eY3);
    EXPECT_EQ(graphs[0]->GetTitleItem()->GetText(),
              CStr(FormatFromStringId(2299) % third.GetLabel(2).Text() % CStr(2301u).Text()));
    EXPECT_TRUE(graphs[0]->GetCurves().empty());
    EXPECT_TRUE(graphs[0]->GetAxes().empty());
    CRSGraphAxisData const* const pX = graphs[1]->FindAxis(1);
    ASSERT_NE(pX, nullptr);
    EXPECT_EQ(pX->m_sTitle, CStr(2301u));
    EXPECT_FALSE(pX->m_bAutoMin || pX->m_bAutoMax);
    EXPECT_EQ(pX->m_dMin, 0.0);
    EXPECT_EQ(pX->m_dMax, 4.0);
    CRSGraphCurveData const& curve = *graphs[1]->GetCurves()[0];
    EXPECT_EQ(curve.GetSlot(0).m_pColumn->GetNumbers(), (std::vector<double>{1, 3}));

    m_pOptions->m_uwLabelPoints = 1;
    m_pSet->m_uwCalc = CSPCGraphSet::eCorrelation;
    m_pSet->m_uwXVar = eY1;
    m_pSet->m_auwYVars = {eY2, 0, 0};
    auto const pairs = ItemsOf<CReportGraphData>(Generate());
    ASSERT_EQ(pairs.size(), 1u);
    CDataSetColumn const* const pLabels = pairs[0]->GetCurves()[0]->GetSlot(3).m_pColumn;
    ASSERT_NE(pLabels, nullptr);
    EXPECT_EQ(pLabels->GetStrings(), (std::vector<CStr>{CStr(L"1"), CStr(L"3")}));
}
// A chart page saved as a report file and opened again keeps its lines, points and
// statistics, and its y axis still reaches the limits apart from the points.
TEST_F(SpcCharts, ChartPagesComeBackFromAReportFile)
{
    std::vector<double> const vX{2, 4, 4, 4, 5, 5, 7, 9};
    std::vector<double> vY;
    for (double d : vX)
        vY.push_back(2 * d + 1);
    FillPairs(vX, vY);
    m_Store.SortByTime();
    CReportModel model;
    m_pSet->m_uwCalc = CSPCGraphSet::eControlChart;
    m_pSet->m_auwYVars = {eY1, 0, 0};
    CSPCControlData& control = m_pSet->m_Control[0];
    control.m_uwCenter = CSPCControlData::eCenterMean;
    control.m_uwLimit = CSPCControlData::eLimitSigma;
    control.m_NSigma.SetValue(3);
    m_pSet->GenerateReport(0, m_Store, nullptr, model, model.AddReportType(CStr(L"chart")));
    m_pSet->m_uwCalc = CSPCGraphSet::eCorrelation;
    m_pSet->m_uwXVar = eY1;
    m_pSet->m_auwYVars = {eY2, 0, 0};
    m_pSet->GenerateReport(0, m_Store, nullptr, model, model.AddReportType(CStr(L"fit")));
    std::stringstream file;
    ASSERT_TRUE(model.WriteReportFile(file));
    CReportModel back;
    ASSERT_TRUE(back.ReadReportFile(file));
    ASSERT_EQ(back.GetReportTypes().size(), 2u);

    double const dSpread = 3 * std::sqrt(32.0 / 7.0);
    for (CReportModel* pModel : {&model, &back})
    {
        SCOPED_TRACE(pModel == &model ? "generated" : "opened again");
        auto type = pModel->GetReportTypes().begin();
        auto const chart = ItemsOf<CReportGraphData>(*type->m_pType);
        auto const chartTables = ItemsOf<CReportTableData>(*type->m_pType);
        ++type;
        auto const fit = ItemsOf<CReportGraphData>(*type->m_pType);
        auto const fitTables = ItemsOf<CReportTableData>(*type->m_pType);
        ASSERT_EQ(chart.size(), 1u);
        ASSERT_EQ(fit.size(), 1u);
        ASSERT_EQ(chartTables.size(), 1u);
        ASSERT_EQ(fitTables.size(), 1u);

        auto const lines = Lines(*chart[0]);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].first, 5.0);
        EXPECT_NEAR(lines[1].first, 5 + dSpread, 1e-14);
        EXPECT_NEAR(lines[2].first, 5 - dSpread, 1e-14);
        for (std::size_t i = 0; i < 3; ++i)
        {
            CRSGraphOverlayData const& line = *chart[0]->GetOverlays()[i];
            EXPECT_EQ(line.m_nPenStyle, i == 0 ? 0u : 1u);
            EXPECT_EQ(line.m_crColor, 0x0000FFu);
            EXPECT_TRUE(line.m_bShown);
        }
        CDataSetColumn const* const pPoints = chart[0]->GetCurves()[0]->GetSlot(1).m_pColumn;
        ASSERT_NE(pPoints, nullptr);
        EXPECT_EQ(pPoints->GetNumbers(), vX);
        SSPCChartStatistics const s = SSPCChartStatistics::Of(vX);
        EXPECT_EQ(Cells(*chartTables[0]),
                  (std::vector<std::wstring>{Cell(2302, s.m_dMean), Cell(2303, s.m_dStdDev),
                                             Cell(2304, s.m_dCoefVar), Cell(2306, vX.size())}));
        chart[0]->UpdateAxes();
        CRSGraphAxisData const* const pY = chart[0]->FindAxis(2);
        ASSERT_NE(pY, nullptr);
        EXPECT_LE(pY->m_dAutoLow, 5 - dSpread);
        EXPECT_GE(pY->m_dAutoHigh, 5 + dSpread);

        ASSERT_EQ(Lines(*fit[0]), (std::vector<std::pair<double, double>>{{1.0, 2.0}}));
        EXPECT_EQ(Cells(*fitTables[0]),
                  (std::vector<std::wstring>{Cell(2311, 2.0), Cell(2312, 1.0), Cell(2313, 1.0),
                                             Cell(2314, vX.size())}));
    }
}
} // namespace
