/*
 * Runs short Python scripts, emits what they leave into a real report model and checks the report
 * items that come out. RunTestScript gives a job whose results are walked in order;
 * EmitScriptResults turns one result into an item placed after the previous one and returns the
 * item to go on from. The fixture holds the report, the model and one report type that the emitted
 * items go into. A result that emits nothing gives back the item passed in, and both the helper
 * and the last test rely on that.
 */
#include "scripttesting.h"

#include "datasetcolumn.h"
#include "graphrecords.h"
#include "overlaylist.h"
#include "report.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "udr_polyfit_ref.inc"
#include "udremit.h"

#include <gtest/gtest.h>

namespace
{
// One slot's results emitted into a report type of a real model, items in order.
class UDREmitTest : public testing::Test
{
protected:
    // Chains the calls: what one call returns is the pLast of the next, so each new item is placed
    // after the one emitted before it. A call that returns pLast itself emitted nothing and adds
    // no entry, so the list can be shorter than the results.
    std::vector<CReportDataItemBase*> EmitAll(CUDRSubReport const& results,
                                              CReportDataItemBase* pLast = nullptr)
    {
        std::vector<CReportDataItemBase*> lst;
        for (SUDRResultItem const& item : results.GetItems())
        {
            CReportDataItemBase* const pNew =
                EmitScriptResults(m_report, item, m_model, m_pType, pLast);
            if (pNew != pLast)
                lst.push_back(pNew);
            pLast = pNew;
        }
        return lst;
    }
    // Id and value must match at the same index: the link to the item above has to be the one that
    // carries nValue, not some other link of the item.
    static bool IsLinkedBelow(CReportDataItemBase const& item, CReportDataItemBase const& above,
                              int nValue)
    {
        for (std::size_t i = 0; i < item.m_anLinkId.size(); ++i)
            if (item.m_anLinkId[i] == static_cast<std::int32_t>(above.GetId()) &&
                item.m_anLinkValue[i] == nValue)
                return true;
        return false;
    }

    CBaseReport m_report;
    CReportModel m_model;
    // Made from m_model, so it has to stay declared after it; members are initialised in the order
    // of their declaration.
    CReportTypeData* m_pType = m_model.AddReportType(CStr(L"User"));
};

TEST_F(UDREmitTest, ScriptBuiltListsFollowTheConversionRules)
{
    // Lists the script fills itself, past the module's checks.
    std::shared_ptr<CTestScript> const pJob = RunTestScript(CStr(
        L"def g(title, ylabel, curves):\n"
        L"    return {'title': title, 'xlabel': 'x', 'ylabel': ylabel, 'yylabel': '',\n"
        L"            'xlinear': True, 'ylinear': True, 'yylinear': True,\n"
        L"            'xrange': (None, None), 'yrange': (None, None), 'yyrange': (None, None),\n"
        L"            'xbars_id': '', 'graph': curves}\n"
        L"def c(name, x, y, marker=10, color=-1):\n"
        L"    return {'name': name, 'x': x, 'y': y, 'yaxis': True, 'color': color,\n"
        L"            'linestyle': 0, 'marker': marker, 'graphtype': 3, 'lininterp': False}\n"
        L"_graph.append(g('no y label', '', [c('a', [1.0], [2.0])]))\n"
        L"_graph.append(g('no names', 'y', [c('', [1.0], [2.0])]))\n"
        L"_graph.append(g('kept', 'y', [c('a', [1.0, 2, 3, 4, 5], [1.0, 2, 3]),\n"
        L"                              c('b', [1.0], [2.0], 4, 255), c('c', [1.0], [2.0])]))\n"
        L"_table.append({'title': 'empty', 'tables': [{'name': 't', 'columns': []}]})\n"));
    ASSERT_TRUE(pJob->GetError().IsEmpty()) << pJob->GetError().GetAsciiPtr();
    CUDRSubReport const& results = *pJob->GetResults();
    // Of the four entries only 'kept' remains: the graph with an empty y label, the graph whose
    // one curve has no name and the table without columns are dropped.
    ASSERT_EQ(results.GetCount(), 1);
    SUDRGraph const& graph = *results.GetGraph(0);
    EXPECT_EQ(graph.m_sTitle, CStr(L"T : kept"));
    // Five x values meet three y values; the shorter list sets the count, so three points are
    // left.
    EXPECT_EQ(graph.m_vCurves.at(0).m_vPoints.size(), 3u);

    std::vector<CReportDataItemBase*> const items = EmitAll(results);
    ASSERT_EQ(items.size(), 1u);
    auto const& emitted = static_cast<CReportGraphData const&>(*items[0]);
    EXPECT_EQ(emitted.GetRect(), (SRect{75, 0, 775, 650}));
    auto const& curves = emitted.GetCurves();
    ASSERT_EQ(curves.size(), 3u);
    // Curves a and c both ask for colour -1 and get the default colour of their index, 0 and 2.
    // For a, which has three points, its saturation is adjusted by 0.4; for c, with one point, it
    // stays as it is. Curve b keeps its own 255.
    EXPECT_EQ(curves[0]->m_crLine, AdjustColorSaturation(GetDefaultCurveColor(0), 0.4f));
    EXPECT_EQ(curves[1]->m_crLine, 255u);
    EXPECT_EQ(curves[1]->m_nMarker, 4);
    EXPECT_EQ(curves[2]->m_crLine, GetDefaultCurveColor(2));
    // Marker 10 is replaced by the curve's index, here 2, while the 4 given for b is kept.
    EXPECT_EQ(curves[2]->m_nMarker, 2);
    // 'lininterp' is False in the script, which turns smoothing on.
    EXPECT_TRUE(curves[0]->m_bSmoothed);
    EXPECT_EQ(emitted.FindAxis(3), nullptr);
}

TEST_F(UDREmitTest, FitGraphHoldsNumpysPointsBelowTheItemBefore)
{
    std::shared_ptr<CTestScript> const pJob = RunTestScript(
        CStr(L"x = np.arange(1.0, 9.0)\n"
             L"y = np.array([11.87, 11.91, 11.84, 11.95, 11.89, 11.93, 11.86, 11.90])\n"
             L"xs = np.linspace(1.0, 8.0, 15)\n"
             L"graph('Fit', 'Cycle', 'Volume').add('fit', xs, np.polyval(np.polyfit(x, y, 2), xs),"
             L" interpolation='linear')\n"
             L"table('T').addtable('Pressures').addcolumn('P1', [18.5, 18.6]).addcolumn('P2', [9, "
             L"9.1])\n"
             L"summary('S').add('Volume', ['Mean', 'SD'], [np.mean(y), np.std(y)])\n"));
    ASSERT_TRUE(pJob->GetError().IsEmpty()) << pJob->GetError().GetAsciiPtr();
    // Gives the first emitted item something to be linked below.
    CReportDataItemBase* const pBefore = m_pType->AddTextItem();
    std::vector<CReportDataItemBase*> const items = EmitAll(*pJob->GetResults(), pBefore);
    ASSERT_EQ(items.size(), 3u);
    auto const& graph = static_cast<CReportGraphData const&>(*items[0]);
    EXPECT_EQ(graph.GetRect(), (SRect{75, 0, 775, 630}));
    // The graph hangs below the text item with link value 6, whereas the summary further down
    // hangs below the table with 12.
    EXPECT_TRUE(IsLinkedBelow(graph, *pBefore, 6));
    CRSGraphCurveData const& curve = *graph.GetCurves().at(0);
    EXPECT_FALSE(curve.m_bSmoothed);
    std::vector<double> const& vx = curve.GetSlot(0).m_pColumn->GetNumbers();
    std::vector<double> const& vy = curve.GetSlot(1).m_pColumn->GetNumbers();
    // The loop indexes the reference arrays by the emitted size, so both sizes must match before
    // it starts. linspace from 1 to 8 with 15 points gives steps of 0.5.
    ASSERT_EQ(vx.size(), std::size(s_adFitX));
    ASSERT_EQ(vy.size(), std::size(s_adFitY));
    for (std::size_t i = 0; i < vx.size(); ++i)
    {
        // The x values may differ by a few units in the last place only. The y values come out of
        // a least-squares fit, whose last digits can depend on the maths library, hence the
        // absolute tolerance.
        EXPECT_DOUBLE_EQ(vx[i], s_adFitX[i]);
        EXPECT_NEAR(vy[i], s_adFitY[i], 1e-12);
    }
    // The y column is headed by the axis label, not by the curve's name 'fit'.
    EXPECT_EQ(curve.GetSlot(1).m_pColumn->GetHeading(), CStr(L"Volume"));
    EXPECT_EQ(items[1]->GetKind(), CReportDataItemBase::eTable);
    EXPECT_TRUE(IsLinkedBelow(*items[2], *items[1], 12));
}

TEST_F(UDREmitTest, OutputEmitsAnErrorTableOnlyWithAnErrorText)
{
    CUDRSubReport results;
    results.AddOutput(std::make_shared<SUDROutput>());
    auto pFailed = std::make_shared<SUDROutput>();
    pFailed->m_sErrorText = CStr(L"bad line");
    results.AddOutput(pFailed);
    CReportDataItemBase* const pBefore = m_pType->AddTextItem();
    // The first output has no error text, so the item passed in comes back unchanged.
    EXPECT_EQ(EmitScriptResults(m_report, results.GetItems()[0], m_model, m_pType, pBefore),
              pBefore);
    CReportDataItemBase* const pError =
        EmitScriptResults(m_report, results.GetItems()[1], m_model, m_pType, pBefore);
    ASSERT_NE(pError, pBefore);
    EXPECT_EQ(pError->GetKind(), CReportDataItemBase::eTable);
    // One entry for two outputs: the one without a text added nothing to the report's errors
    // either.
    EXPECT_EQ(m_report.m_lstErrors, std::vector<CStr>{CStr(L"bad line")});
}
} // namespace
