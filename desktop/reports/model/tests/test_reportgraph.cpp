// The graph item and its records: what its views are told, the legend switch past 18
// curves, binding curves to columns by id, axes against the grid interface, the stored
// body with its titles and legend (and the records it cannot store yet), and its XML.
#include "itembytes.h"
#include "itemxml.h"
#include "reportgraph.h"

#include "numpolynomial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace
{
// Keeps the hints in the order they arrive, so that a test can compare the whole sequence and
// catch an extra notification as well as a wrong one.
class CHintRecorder : public CLinkView<CReportDataItemBase>
{
public:
    void OnDataChange(std::uint32_t ulHint) override { m_Hints.push_back(ulHint); }
    std::vector<std::uint32_t> m_Hints;
};

// Builds a column that carries its own id. The callers give the same number again as the map key,
// and the binding tests rely on the two agreeing, because curves are matched to columns by id.
std::unique_ptr<CDataSetColumn> Numbers(int nId, std::vector<double> const& v)
{
    auto p = std::make_unique<CDataSetColumn>(nId);
    p->SetNumbers(v.data(), v.size());
    return p;
}
} // namespace

TEST(ReportGraph, ViewsAreToldFiveWhateverTheItemReports)
{
    // Four different reports go in and four fives come out, which checks two things at once: the
    // item's own hint value is replaced, and the update pair around the text hint adds no
    // notification of its own.
    CReportGraphData graph;
    CHintRecorder view;
    graph.AttachView(&view);
    CDataSetColumn column(0);
    // The arguments after the name are pairs of column and axis id for x, y and a third slot. A
    // null column with axis 0 leaves the third slot out of use.
    graph.AddCurve(CStr(L"c"), &column, 1, &column, 2, nullptr, 0); // hint 10
    graph.ResetLinks();                                             // hint 4
    graph.MoveTo(10, 10, true);                                     // hint 1
    graph.BeginUpdate();
    graph.NotifyViews(eHintText);
    graph.EndUpdate();
    EXPECT_EQ(view.m_Hints, (std::vector<std::uint32_t>{5, 5, 5, 5}));
    // The view is declared after the graph and is destroyed before it, so it is detached while
    // both still exist.
    graph.DetachView(&view);
}

TEST(ReportGraph, The19thCurveMovesATopOrBottomLegendToTheLeft)
{
    // Modes 1, 2 and 5 turn into 3 at the 19th curve, while 0, 4 and 6 stay as they are. The first
    // two rows fix the boundary: 18 curves leave mode 2 alone and 19 change it. The last row shows
    // that a legend already at 3 stays there.
    struct SCase
    {
        std::uint8_t m_nMode;
        std::size_t m_uiCurves;
        std::uint8_t m_nAfter;
    } const aCases[] = {
        {2, 18, 2}, {2, 19, 3}, {1, 19, 3}, {5, 19, 3},
        {4, 19, 4}, {0, 19, 0}, {6, 19, 6}, {3, 25, 3},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(c.m_nMode) << ", " << c.m_uiCurves << " curves");
        CReportGraphData graph;
        graph.m_Legend.m_nMode = c.m_nMode;
        // Curves without a name or columns still count, since the switch depends on the number of
        // curves and not on their data.
        for (std::size_t ui = 0; ui < c.m_uiCurves; ++ui)
            graph.AddCurve(CStr(), nullptr, 0, nullptr, 0, nullptr, 0);
        EXPECT_EQ(graph.m_Legend.m_nMode, c.m_nAfter);
    }
}

TEST(ReportGraph, ANewGraphHasItsTitlesAndLegendDefaults)
{
    CReportGraphData graph;
    EXPECT_EQ(graph.GetKind(), CReportDataItemBase::eGraph);
    EXPECT_EQ(graph.m_Legend.m_nMode, 0);
    EXPECT_EQ(graph.m_Legend.m_Font.m_bUseStyle, 1);
    EXPECT_EQ(graph.m_Legend.m_Font.m_nStyle, 9);
    // Title and subtitle differ just in their style number, 5 against 1; alignment, automatic
    // height and uniform format are expected to be the same for both.
    struct SCase
    {
        CReportTextData const* m_pItem;
        std::uint16_t m_nStyle;
    } const aCases[] = {{graph.GetTitleItem(), 5}, {graph.GetSubtitleItem(), 1}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        EXPECT_EQ(c.m_pItem->GetFont().m_nStyle, c.m_nStyle);
        EXPECT_EQ(c.m_pItem->GetFont().m_bUseStyle, 1);
        EXPECT_EQ(c.m_pItem->m_byStyle & CReportTextData::eAlignMask, 1); // centred
        EXPECT_TRUE(c.m_pItem->m_byStyle & CReportTextData::eAutoHeight);
        EXPECT_TRUE(c.m_pItem->m_byStyle & CReportTextData::eUniformFormat);
    }
    // Both items belong to one graph, so equal ids would make them indistinguishable to a lookup
    // by id.
    EXPECT_NE(graph.GetTitleItem()->GetId(), graph.GetSubtitleItem()->GetId());
}

TEST(ReportGraph, CurvesBindTheirColumnsByIdAndCountTheShorterOne)
{
    CDataSetColumnMap first;
    first.Add(0, Numbers(0, {1, 2, 3}));
    first.Add(1, Numbers(1, {4, 5}));
    CReportGraphData graph;
    // The x column has three values and the y column two, so the curve has two points. The last
    // argument is the list of line breaks, which must come back unchanged.
    CRSGraphCurveData* pCurve = graph.AddCurve(CStr(L"c"), first.FindColumn(0), 1,
                                               first.FindColumn(1), 2, nullptr, 0, {1, 2});
    EXPECT_EQ(pCurve->GetPointCount(), 2u);
    EXPECT_EQ(pCurve->GetLineBreaks(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(pCurve->GetSlot(2).m_bInUse);
    EXPECT_EQ(pCurve->GetSlot(1).m_nAxisId, 2u);

    // The columns a file gives back are new objects under the same ids.
    CDataSetColumnMap second;
    // The columns go in with id 1 first, so a binding that went by position instead of id would
    // swap x and y and fail the two pointer checks below.
    second.Add(1, Numbers(1, {7, 8, 9, 10}));
    second.Add(0, Numbers(0, {1, 2, 3, 4}));
    graph.BindToColumns(&second);
    EXPECT_EQ(pCurve->GetSlot(0).m_pColumn, second.FindColumn(0));
    EXPECT_EQ(pCurve->GetSlot(1).m_pColumn, second.FindColumn(1));
    // The count follows the newly bound columns: both have four values now, where the old pair
    // gave two points.
    EXPECT_EQ(pCurve->GetPointCount(), 4u);
    // The graph keeps the address of the map it was bound to, not a copy of the map.
    EXPECT_EQ(graph.m_pColumnMap, &second);

    CDataSetColumnMap third;
    third.Add(0, Numbers(0, {1}));
    graph.BindToColumns(&third); // no column 1: the y slot stays unbound
    // A failed lookup must clear the slot. Keeping the old pointer would leave the curve tied to a
    // column of the previous map.
    EXPECT_EQ(pCurve->GetSlot(1).m_pColumn, nullptr);
    // The x column still has one value, but a curve with an unbound y slot has no points at all.
    EXPECT_EQ(pCurve->GetPointCount(), 0u);
}

TEST(ReportGraph, MarkersAboveTenAreIgnored)
{
    CRSGraphCurveData curve;
    // 10 is the highest marker accepted. The call with 11 has no effect, so the 10 set before it
    // is still there.
    curve.SetMarker(10);
    curve.SetMarker(11);
    EXPECT_EQ(curve.m_nMarker, 10);
}

TEST(ReportGraph, ALinkedCurveGoesRightAfterTheCurveWithItsShownFlag)
{
    CRSGraphCurveData curve;
    curve.m_bShown = false;
    // LinkCurve takes ownership, so the raw pointer has to be fetched before the move; afterwards
    // the unique pointer is empty.
    auto pLast = std::make_unique<CRSGraphCurveData>();
    CRSGraphCurveData* p = pLast.get();
    curve.LinkCurve(std::move(pLast));
    auto pMiddle = std::make_unique<CRSGraphCurveData>();
    CRSGraphCurveData* pM = pMiddle.get();
    // The second link goes between the curve and the one linked earlier, which gives the order
    // curve, middle, last: the reverse of the order of the calls.
    curve.LinkCurve(std::move(pMiddle));
    ASSERT_EQ(curve.GetLinkedCurve(), pM);
    ASSERT_EQ(pM->GetLinkedCurve(), p);
    // Neither linked curve was hidden by the test itself; both took the false flag from the curve
    // they were linked to.
    EXPECT_FALSE(p->m_bShown);
    EXPECT_FALSE(pM->m_bShown);
}

TEST(ReportGraph, AxesRangeOverTheirCurvesAndTakeTheGrid)
{
    CDataSetColumnMap columns;
    // The x column mixes a negative value, a fraction and a NaN to show what a range leaves out.
    // With the axis not linear, -2 and the NaN are skipped and 0.5 to 8 remains.
    columns.Add(0, Numbers(0, {-2, 0.5, NAN, 8}));
    columns.Add(1, Numbers(1, {3, 30, 300}));
    CReportGraphData graph;
    CRSGraphAxisData* pX = graph.AddAxis(CRSGraphAxisData::eBottom, 1, CStr(L"x"));
    CRSGraphAxisData* pY = graph.AddAxis(CRSGraphAxisData::eLeft, 2, CStr(L"y"));
    // No curve refers to axis id 3, so this axis has no data to take a range from.
    CRSGraphAxisData* pUnused = graph.AddAxis(CRSGraphAxisData::eRight, 3, CStr(L"z"));
    graph.AddCurve(CStr(), columns.FindColumn(0), 1, columns.FindColumn(1), 2, nullptr, 0);
    pX->m_bLinear = false; // only the positive values count
    // A fixed upper limit is kept apart from the automatic range: after the update the automatic
    // high end is still 300, and 1000 turns up as the saved maximum.
    pY->m_bAutoMax = false;
    pY->m_dMax = 1000;
    graph.UpdateAxes();
    EXPECT_DOUBLE_EQ(pX->m_dAutoLow, 0.5);
    // 8 is the fourth x value although the y column has just three, so the range covers the whole
    // x column and not merely the points that have a partner.
    EXPECT_DOUBLE_EQ(pX->m_dAutoHigh, 8);
    EXPECT_DOUBLE_EQ(pY->m_dAutoLow, 3);
    EXPECT_DOUBLE_EQ(pY->m_dAutoHigh, 300); // the data's, whatever the limit
    EXPECT_TRUE(pY->m_bSavedValid);
    EXPECT_EQ(pY->m_dSavedMax, 1000);
    // An axis without curves still gets a defined low end, 0.1, instead of keeping whatever an
    // empty scan would leave.
    EXPECT_DOUBLE_EQ(pUnused->m_dAutoLow, 0.1);
    // Axes are found by their id and not by their position in the list; an id that no axis has
    // gives null.
    EXPECT_EQ(graph.FindAxis(2), pY);
    EXPECT_EQ(graph.FindAxis(9), nullptr);

    // What the settings hub reads and sets.
    IGridAxis& grid = *pX;
    EXPECT_EQ(grid.GetAxisKind(), 0);
    // The mode flag follows the linear setting: false for the x axis, which was switched above,
    // and true for the y axis, which was left as created.
    EXPECT_FALSE(grid.GetModeFlag());
    // The two grid settings are written through the interface and read back from the axis's own
    // fields, solid as 1 and dotted as 2. A change to either numbering has to be made on both
    // sides.
    grid.SetMajorGrid(IGridAxis::s_nGridSolid);
    grid.SetMinorGrid(IGridAxis::s_nGridDotted);
    EXPECT_EQ(pX->m_nMajorGrid, 1);
    EXPECT_EQ(pX->m_nMinorGrid, 2);
    EXPECT_TRUE(static_cast<IGridAxis&>(*pY).GetModeFlag());
    // Nothing here sets the title's turn, so it comes from the side passed to AddAxis: left and
    // right axes get different values.
    EXPECT_EQ(pY->m_TitleFont.m_nEscapement, 900);
    EXPECT_EQ(pUnused->m_TitleFont.m_nEscapement, 2700);
    EXPECT_EQ(CRSGraphAxisData().m_nMajorGrid, IGridAxis::s_nGridDotted);
}

TEST(ReportGraph, ALineOverlayIsTheStraightLineWithoutBounds)
{
    CReportGraphData graph;
    // The arguments are slope, intercept, x axis id and y axis id. At x = 3 the line gives 2 * 3 +
    // 1 = 7.
    CRSGraphOverlayData* p = graph.AddLineOverlay(2.0, 1.0, 1, 2);
    EXPECT_DOUBLE_EQ(p->GetCurve().Value(3.0), 7.0);
    // Without a bound the line has a value at any x, which lets it run over the full width of an
    // axis and not just between the data points.
    EXPECT_EQ(p->GetCurve().GetLowMode(), CNumPolyCurve::eNoBound);
    EXPECT_EQ(p->m_nXAxisId, 1u);
    EXPECT_EQ(p->m_nYAxisId, 2u);
    EXPECT_TRUE(p->m_bShown);
}

// Control limits and a fitted line lie apart from the points; the automatic range must
// hold them, or they fall off the plot.
TEST(ReportGraph, TheYRangeHoldsTheShownLinesOverTheXRange)
{
    struct SCase
    {
        char const* m_pszName;
        double m_dSlope, m_dIntercept;
        bool m_bShown;
        std::uint32_t m_nYAxis;
        bool m_bFixedX; // x fixed from -1 to 20 rather than the data's 1 to 8
        double m_dLow, m_dHigh;
    };
    // The data's y values run from 2 to 9, and a line can widen that but never narrow it. With
    // slope 2 over x from 1 to 8 the line runs from 2 to 16, so the high end becomes 16. With
    // slope -1 and intercept 5 over x from -1 to 20 it runs from 6 down to -15, so the low end
    // becomes -15 and the high end stays 9.
    SCase const cases[] = {
        {"upper limit", 0, 11.4143, true, 2, false, 2, 11.4143},
        {"lower limit", 0, -1.41427, true, 2, false, -1.41427, 9},
        {"slope over the data's x", 2, 0, true, 2, false, 2, 16},
        {"slope over a fixed x", -1, 5, true, 2, true, -15, 9},
        {"hidden", 0, 100, false, 2, false, 2, 9},
        {"against the other y axis", 0, 100, true, 3, false, 2, 9},
    };
    CDataSetColumnMap columns;
    columns.Add(0, Numbers(0, {1, 2, 3, 4, 5, 6, 7, 8}));
    columns.Add(1, Numbers(1, {2, 4, 4, 4, 5, 5, 7, 9}));
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CReportGraphData graph;
        // The y axis is added before the x axis, yet the part of its range that comes from a line
        // depends on the x range. The update therefore has to give the same result whatever the
        // order of the list.
        CRSGraphAxisData* pY = graph.AddAxis(CRSGraphAxisData::eLeft, 2, CStr(L"y"));
        CRSGraphAxisData* pX = graph.AddAxis(CRSGraphAxisData::eBottom, 1, CStr(L"x"));
        graph.AddAxis(CRSGraphAxisData::eRight, 3, CStr(L"z"));
        graph.AddCurve(CStr(), columns.FindColumn(0), 1, columns.FindColumn(1), 2, nullptr, 0);
        if (c.m_bFixedX)
        {
            // Fixed limits change where the line is evaluated but not the x axis's own automatic
            // range, which is still checked to be 1 to 8 at the end.
            pX->m_bAutoMin = pX->m_bAutoMax = false;
            pX->m_dMin = -1;
            pX->m_dMax = 20;
        }
        // The shown flag is changed after the overlay has been added, which works because
        // UpdateAxes is called later and the range is worked out there.
        graph.AddLineOverlay(c.m_dSlope, c.m_dIntercept, 1, c.m_nYAxis)->m_bShown = c.m_bShown;
        graph.UpdateAxes();
        EXPECT_DOUBLE_EQ(pY->m_dAutoLow, c.m_dLow);
        EXPECT_DOUBLE_EQ(pY->m_dAutoHigh, c.m_dHigh);
        EXPECT_DOUBLE_EQ(pX->m_dAutoLow, 1); // lines widen no x axis
        EXPECT_DOUBLE_EQ(pX->m_dAutoHigh, 8);
    }
}

// Point labels of five characters (8 x 16 pixels each, half an "A" from their point) stay
// inside a plot of 400 x 250 pixels at every label position; the range grows only on the
// sides the labels take, and labels before their points keep a further margin of 8 %.
TEST(ReportGraph, AutomaticRangesMakeRoomForPointLabels)
{
    std::vector<double> v;
    // The values 0 to 10 serve as both x and y, so the points lie on a diagonal and the first and
    // last ones put labels into opposite corners of the plot.
    for (int i = 0; i <= 10; ++i)
        v.push_back(i);
    CDataSetColumnMap columns;
    columns.Add(0, Numbers(0, v));
    auto pLabels = std::make_unique<CDataSetColumn>(1);
    // The loop runs over the values just to get one label for each of the eleven points; the value
    // itself is not used.
    for ([[maybe_unused]] double d : v)
        pLabels->AddString(CStr(L"label"));
    columns.Add(1, std::move(pLabels));
    for (std::uint8_t nPos = 0; nPos < 9; ++nPos)
    {
        SCOPED_TRACE(static_cast<int>(nPos));
        CReportGraphData graph;
        CRSGraphAxisData* pX = graph.AddAxis(CRSGraphAxisData::eBottom, 1, CStr(L"x"));
        CRSGraphAxisData* pY = graph.AddAxis(CRSGraphAxisData::eLeft, 2, CStr(L"y"));
        CRSGraphCurveData* pCurve =
            graph.AddCurve(CStr(), columns.FindColumn(0), 1, columns.FindColumn(0), 2, nullptr, 0);
        // Slot 3 takes the labels. They are text and belong to no axis, hence the axis id 0.
        pCurve->SetColumn(3, columns.FindColumn(1), 0);
        pCurve->m_nLabelPosition = nPos;
        graph.UpdateAxes();
        // The position number is a row and a column of a three by three field. The column gives
        // fx: -2 puts the label left of the point, -1 centres it and 0 puts it to the right; the
        // row gives fy the same way for above, centred and below. Position 5 has column 2 and row
        // 1, so fx = 0 and fy = -1: to the right, centred in height.
        int const fx = nPos % 3 - 2, fy = nPos / 3 - 2;
        double dLeft = 400, dRight = 0, dTop = 250, dBottom = 0;
        for (double d : v)
        {
            // Data values become pixels by the automatic range. The y formula starts from the high
            // end because pixel rows count downwards.
            double const x = (d - pX->m_dAutoLow) / (pX->m_dAutoHigh - pX->m_dAutoLow) * 400;
            double const y = (pY->m_dAutoHigh - d) / (pY->m_dAutoHigh - pY->m_dAutoLow) * 250;
            // The label is 40 pixels wide and 16 high, with a gap of 4. For fx = -2 its left edge
            // is x - 40 - 4, so it ends 4 pixels before the point; for fx = -1 it is x - 20
            // without a gap; for fx = 0 it is x + 4.
            double const l = x + 40.0 * fx / 2 + 4 * (fx + 1), t = y + 16.0 * fy / 2 + 4 * (fy + 1);
            dLeft = std::min(dLeft, l);
            dRight = std::max(dRight, l + 40);
            dTop = std::min(dTop, t);
            dBottom = std::max(dBottom, t + 16);
        }
        // Labels left of their points must stay 32 pixels, 8 % of 400, away from the edge; in the
        // other positions touching the edge is enough. The 1e-9 absorbs rounding in the conversion
        // to pixels.
        EXPECT_GE(dLeft, fx == -2 ? 0.08 * 400 - 1e-9 : -1e-9);
        EXPECT_LE(dRight, 400 + 1e-9);
        EXPECT_GE(dTop, fy == -2 ? 0.08 * 250 - 1e-9 : -1e-9);
        EXPECT_LE(dBottom, 250 + 1e-9);
        // The low end stays exactly at the data's 0 when no label reaches past it: for x when
        // labels lie to the right, for y when they lie above. Centred labels reach over on both
        // sides and so move it.
        EXPECT_EQ(pX->m_dAutoLow == 0, fx == 0);
        EXPECT_EQ(pY->m_dAutoLow == 0, fy == -2);
    }
}

TEST(ReportGraph, TitlesLegendAndFieldsComeBackFromTheBody)
{
    CReportGraphData graph;
    graph.SetTitleText(CStr(L"Volume"));
    graph.SetSubtitleText(CStr(L"Run 2"));
    // The legend values written here differ from a new graph's mode 0 and font style 9, so a field
    // that the reader skipped would show up as its default.
    graph.m_byOption = 7;
    graph.m_crFrame = 0x00123456;
    graph.m_Legend.m_nMode = 4;
    graph.m_Legend.m_Font.m_nStyle = 3;
    graph.m_Legend.m_Font.m_nSize = 17;
    bool bGood = false;
    std::string const sBody = BodyOf(graph, &bGood);
    ASSERT_TRUE(bGood);
    std::istringstream is(sBody);
    CReportGraphData back;
    ASSERT_TRUE(back.ReadBinary(is));
    // Reaching the end exactly matters because a body is followed by other data in a report file;
    // a byte left over or read too many would shift what comes next.
    EXPECT_EQ(is.peek(), EOF);
    EXPECT_EQ(back.GetTitleItem()->GetText(), CStr(L"Volume"));
    EXPECT_EQ(back.GetSubtitleItem()->GetText(), CStr(L"Run 2"));
    EXPECT_EQ(back.GetTitleItem()->GetName(), graph.GetTitleItem()->GetName());
    EXPECT_EQ(back.m_byOption, 7);
    EXPECT_EQ(back.m_crFrame, 0x00123456u);
    EXPECT_EQ(back.m_Legend.m_nMode, 4);
    EXPECT_EQ(back.m_Legend.m_Font.m_nStyle, 3);
    EXPECT_EQ(back.m_Legend.m_Font.m_nSize, 17);
    // Writing the read graph again and comparing bytes also covers stored fields that have no
    // check of their own above.
    EXPECT_EQ(BodyOf(back), sBody);
}

TEST(ReportGraph, EveryRecordComesBackFromTheBody)
{
    CDataSetColumnMap columns;
    columns.Add(0, Numbers(0, {1, 2, 3}));
    CReportGraphData graph;
    graph.AddAxis(0, 1, CStr(L"x"));
    graph.AddCurve(CStr(L"c"), columns.FindColumn(0), 1, columns.FindColumn(0), 1, nullptr, 0);
    // The overlay names y axis 2, which this graph does not have. Storing it still works, as
    // records hold axis ids and need no matching axis.
    graph.AddLineOverlay(1, 0, 1, 2);
    auto pSurface = std::make_unique<CRSGraphSurfaceData>();
    // The same column id given twice counts as two y columns, which is the count of 2 expected
    // after reading.
    pSurface->SetYColumnIds({0, 0});
    graph.SetSurface(std::move(pSurface));
    bool bGood = false;
    std::string const sBody = BodyOf(graph, &bGood);
    ASSERT_TRUE(bGood);
    std::istringstream is(sBody);
    CReportGraphData back;
    // The new graph is never bound to a column map, yet it must write the same bytes again. The
    // ids of the columns therefore have to survive in the records without the columns themselves.
    ASSERT_TRUE(back.ReadBinary(is));
    EXPECT_EQ(back.GetAxes().size(), 1u);
    EXPECT_EQ(back.GetCurves().size(), 1u);
    EXPECT_EQ(back.GetOverlays().size(), 1u);
    ASSERT_NE(back.GetSurface(), nullptr);
    EXPECT_EQ(back.GetSurface()->GetYCount(), 2);
    EXPECT_EQ(BodyOf(back), sBody);
    ExpectEveryCutFails<CReportGraphData>(sBody, 7);
}

TEST(ReportGraph, OldAndDamagedBodies)
{
    CReportGraphData graph;
    graph.SetTitleText(CStr(L"T"));
    std::string const sBody = BodyOf(graph);
    // The stamp follows the fields common to all items, and the version lies two bytes into it.
    std::size_t const uiStamp = BaseSize(graph);
    std::ostringstream subtitle;
    graph.GetSubtitleItem()->WriteBinary(subtitle);
    std::ostringstream legend;
    graph.m_Legend.Write(legend);
    // The legend is the last record in the body, so its start is found by counting back its own
    // size from the end.
    std::size_t const uiLegend = sBody.size() - legend.str().size();

    // Version 16 stores the title alone.
    std::string s16 = sBody;
    // Setting the low byte is enough to turn the version into 16, as the check of the read version
    // below confirms.
    s16[uiStamp + 2] = 16;
    // The subtitle lies directly before the legend, so its bytes are the ones to remove for a body
    // that stores the title alone.
    s16.erase(uiLegend - subtitle.str().size(), subtitle.str().size());
    {
        std::istringstream is(s16);
        CReportGraphData back;
        // Text set before the read shows that an old body leaves the subtitle untouched instead of
        // clearing it.
        back.SetSubtitleText(CStr(L"kept"));
        ASSERT_TRUE(back.ReadBinary(is));
        EXPECT_EQ(back.m_uwReadVersion, 16);
        EXPECT_EQ(back.GetTitleItem()->GetText(), CStr(L"T"));
        EXPECT_EQ(back.GetSubtitleItem()->GetText(), CStr(L"kept"));
    }
    // A legend record of another version fails the stream.
    std::string sLegend2 = sBody;
    // The first byte of the legend record is its version, so this changes nothing else in the
    // body.
    sLegend2[uiLegend] = 2;
    ExpectReadFails<CReportGraphData>(sLegend2);
    // Cut anywhere: the read fails and nothing runs past the end.
    ExpectEveryCutFails<CReportGraphData>(sBody, 7);
}

TEST(ReportGraph, XmlHasTheTitlesAndEachCurveAgainstItsAxesTitles)
{
    CDataSetColumnMap columns;
    // Three x values meet two y values, so the XML of the first curve holds two numbers for each
    // axis. Numbers are written with six significant digits, which turns 1234567 into 1.23457e+06.
    columns.Add(0, Numbers(0, {0.1, 1234567, 3}));
    columns.Add(1, Numbers(1, {2.5, -1}));
    CReportGraphData graph;
    graph.SetTitleText(CStr(L"Title"));
    graph.SetSubtitleText(CStr(L"Sub"));
    graph.AddAxis(0, 1, CStr(L"Pressure"));
    graph.AddAxis(2, 2, CStr(L"Volume"));
    CRSGraphCurveData* pCurve = graph.AddCurve(CStr(L"first"), columns.FindColumn(0), 1,
                                               columns.FindColumn(1), 2, nullptr, 0);
    auto pLinked = std::make_unique<CRSGraphCurveData>();
    pLinked->m_sName = L"linked";
    // Both slots name axis 1, yet the expected XML puts the y values under Volume, the title of
    // axis 2. A linked curve is written against the axes of the curve it is linked to.
    pLinked->SetColumn(0, columns.FindColumn(1), 1);
    pLinked->SetColumn(1, columns.FindColumn(0), 1);
    pCurve->LinkCurve(std::move(pLinked));
    // Axes 7 and 8 do not exist. The curve is still written, with empty axis titles.
    graph.AddCurve(CStr(L"lost"), columns.FindColumn(0), 7, columns.FindColumn(0), 8, nullptr, 0);

    EXPECT_EQ(
        ItemXml(graph),
        "<r><graph><title>Title</title><subtitle>Sub</subtitle>"
        "<curve><title>first</title>"
        "<curvedata axistitle=\"Pressure\"><number>0.1</number><number>1.23457e+06</number>"
        "</curvedata><curvedata axistitle=\"Volume\"><number>2.5</number><number>-1</number>"
        "</curvedata></curve>"
        "<curve><title>linked</title>"
        "<curvedata axistitle=\"Pressure\"><number>2.5</number><number>-1</number></curvedata>"
        "<curvedata axistitle=\"Volume\"><number>0.1</number><number>1.23457e+06</number>"
        "</curvedata></curve>"
        "<curve><title>lost</title>"
        "<curvedata axistitle=\"\"><number>0.1</number><number>1.23457e+06</number>"
        "<number>3</number></curvedata><curvedata axistitle=\"\"><number>0.1</number>"
        "<number>1.23457e+06</number><number>3</number></curvedata></curve>"
        "</graph></r>");
    // Without a y column a curve writes nothing, nor do the curves linked to it.
    pCurve->SetColumn(1, nullptr, 2);
    pugi::xml_document none;
    pugi::xml_node r = ItemTree(graph, none);
    // The first curve element is now the one named lost, which proves that both the first curve
    // and its linked one are gone.
    EXPECT_EQ(r.child("graph").child("curve").child("title").text().as_string(),
              std::string("lost"));
}
