// The graph window's drawing as recorded primitives: every point lands on the pixel that
// the axis ranges and the item rectangle give, lines join the points except at breaks,
// linked curves draw in their own colour, hidden axes and curves draw nothing, grids come in
// their style and colour, and notice 5 rescales the automatic axes.
#include "graphaxisview.h"
#include "reportgraph.h"
#include "reportgraphwin.h"
#include "reportmodel.h"
#include "winemf.h"
#include "wininput.h"
#include "winmodel.h"
#include "winpicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sstream>

namespace
{
constexpr TColorRef s_crRed = MakeRgb(255, 0, 0);
constexpr TColorRef s_crGreen = MakeRgb(0, 225, 0);
constexpr TColorRef s_crGrid = MakeRgb(0, 0, 200);

class ReportGraphWinTest : public testing::Test
{
protected:
    ReportGraphWinTest()
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 600, 400};
        m_pParent = m_model.CreateWindow(params);
        m_graph.SetRect({0, 0, 400, 300}, false);
        CRSGraphAxisData* pX = m_graph.AddAxis(0, 1, CStr(L"Cycle"));
        pX->m_bAutoMin = pX->m_bAutoMax = false;
        pX->m_dMin = 0.0;
        pX->m_dMax = 10.0;
        pX->m_nMajorGrid = 0;
        pX->m_nMinorGrid = 0;
        CRSGraphAxisData* pY = m_graph.AddAxis(2, 2, CStr(L"Volume (cm³)"));
        pY->m_bAutoMin = pY->m_bAutoMax = false;
        pY->m_dMin = 0.0;
        pY->m_dMax = 100.0;
        pY->m_nMajorGrid = 1; // solid at the ticks
        pY->m_nMinorGrid = 0;
        pY->m_crAxis = s_crGrid;
        m_graph.AddAxis(3, 3, CStr(L"Hidden"))->SetVisible(false);
        m_pX = m_model2.NewDataSetColumn().m_pColumn.get();
        m_pY = m_model2.NewDataSetColumn().m_pColumn.get();
        m_pX->SetNumbers(m_adX, std::size(m_adX));
        m_pY->SetNumbers(m_adY, std::size(m_adY));
        m_pCurve = m_graph.AddCurve(CStr(L"Run"), m_pX, 1, m_pY, 2, nullptr, 0);
        m_pCurve->SetGraphType(3);
        m_pCurve->SetSmoothed(false);
        m_pCurve->SetUseDefaultWidth(false); // 1 pixel: lines reach the plot's edges
        m_pCurve->SetMarker(0);
        m_pCurve->SetLineColor(s_crRed);
        m_pCurve->SetMarkerColor(s_crRed);
        EXPECT_TRUE(m_win.CreateItemWindow(&m_graph, m_pParent));
    }
    ~ReportGraphWinTest() override { m_model.DestroyWindow(m_pParent->GetHandle()); }

    std::vector<SDrawOp> Paint()
    {
        CRecordingDC dc;
        m_win.Paint(dc);
        return dc.Ops();
    }
    // The pixel of a value pair by the plot inside the item rectangle {0, 0, 400, 300}:
    // left 64, top 24, right 400 - 80, bottom 300 - 60, the last pixels inclusive, with the
    // axes' rounding offset.
    static SPoint Expected(double dX, double dY)
    {
        double const dLeft = 64, dTop = 24, dRight = 319, dBottom = 239;
        double const dOffset = CRSGraphAxisView::s_dPixelRounding;
        return {static_cast<int>(std::floor((dRight - dLeft) * dX / 10.0 + dLeft + dOffset)),
                static_cast<int>(std::floor((dTop - dBottom) * dY / 100.0 + dBottom + dOffset))};
    }
    static bool HasLine(std::vector<SDrawOp> const& ops, SPoint a, SPoint b, TColorRef cr)
    {
        return std::any_of(ops.begin(), ops.end(),
                           [&](SDrawOp const& op)
                           {
                               return op.m_eKind == SDrawOp::eLine && op.m_cr == cr &&
                                      op.m_rect == SRect{a.m_x, a.m_y, b.m_x, b.m_y};
                           });
    }
    // Marker 0, a plus sign: its bar across the point.
    static bool HasMarker(std::vector<SDrawOp> const& ops, SPoint p, TColorRef cr)
    {
        return std::any_of(ops.begin(), ops.end(),
                           [&](SDrawOp const& op)
                           {
                               SRect const& r = op.m_rect;
                               return op.m_eKind == SDrawOp::eLine && op.m_cr == cr &&
                                      r.m_top == p.m_y && r.m_bottom == p.m_y &&
                                      r.m_left < r.m_right && (r.m_left + r.m_right) / 2 == p.m_x;
                           });
    }
    static std::vector<std::wstring> Texts(std::vector<SDrawOp> const& ops)
    {
        std::vector<std::wstring> v;
        for (SDrawOp const& op : ops)
            if (op.m_eKind == SDrawOp::eText)
                v.push_back(op.m_sText);
        return v;
    }

    CWinModel m_model;
    CWnd* m_pParent = nullptr;
    CReportModel m_model2;
    CReportGraphData m_graph;
    CReportGraphWin m_win;
    CDataSetColumn* m_pX = nullptr;
    CDataSetColumn* m_pY = nullptr;
    CRSGraphCurveData* m_pCurve = nullptr;
    double m_adX[4] = {1, 2.5, 7, 10};
    double m_adY[4] = {10, 55.5, 20, 100};
};

TEST_F(ReportGraphWinTest, PointsLandOnThePixelsOfTheAxisRanges)
{
    EXPECT_EQ(m_win.GetPlotRect(), (SRect{64, 24, 320, 240}));
    std::vector<SDrawOp> const ops = Paint();
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(HasMarker(ops, Expected(m_adX[i], m_adY[i]), s_crRed)) << i;
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_TRUE(HasLine(ops, Expected(m_adX[i - 1], m_adY[i - 1]), Expected(m_adX[i], m_adY[i]),
                            s_crRed))
            << i;
    // The corners of the ranges are the plot's corners.
    EXPECT_EQ(Expected(0, 0), (SPoint{64, 239}));
    EXPECT_EQ(Expected(10, 100), (SPoint{319, 24}));
    // Tick labels and titles of the shown axes only (215 pixels of y axis take 3 labels);
    // solid grid lines on the y axis's ticks, but for those on the plot's edges.
    std::vector<std::wstring> const texts = Texts(ops);
    for (wchar_t const* s : {L"0", L"2", L"10", L"50", L"100", L"Cycle", L"Volume (cm³)"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), s), texts.end()) << s;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), L"Hidden"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), L"20"), texts.end());
    EXPECT_TRUE(HasLine(ops, {64, Expected(0, 50).m_y}, {319, Expected(0, 50).m_y}, s_crGrid));
    EXPECT_FALSE(HasLine(ops, {64, Expected(0, 0).m_y}, {319, Expected(0, 0).m_y}, s_crGrid));
    // The curves draw inside the plot only.
    auto const clip = std::find_if(ops.begin(), ops.end(),
                                   [](SDrawOp const& op) { return op.m_eKind == SDrawOp::eClip; });
    ASSERT_NE(clip, ops.end());
    EXPECT_EQ(clip->m_rect, m_win.GetPlotRect());
}

TEST_F(ReportGraphWinTest, BreaksLinkedCurvesHiddenCurvesAndDottedGrids)
{
    m_pCurve->SetLineBreaks({2});
    auto pLinked = std::make_unique<CRSGraphCurveData>();
    pLinked->SetColumn(0, m_pX, 1);
    pLinked->SetColumn(1, m_pX, 2); // y = x, drawn in green
    pLinked->SetGraphType(3);
    pLinked->SetSmoothed(false);
    pLinked->SetUseDefaultWidth(false);
    pLinked->SetMarker(0);
    pLinked->SetLineColor(s_crGreen);
    pLinked->SetMarkerColor(s_crGreen);
    m_pCurve->LinkCurve(std::move(pLinked));
    m_graph.FindAxis(1)->m_nMajorGrid = 2;
    m_graph.FindAxis(1)->m_crAxis = s_crGrid;
    std::vector<SDrawOp> ops = Paint();
    EXPECT_TRUE(HasLine(ops, Expected(1, 10), Expected(2.5, 55.5), s_crRed));
    EXPECT_FALSE(HasLine(ops, Expected(2.5, 55.5), Expected(7, 20), s_crRed)); // the break
    EXPECT_TRUE(HasLine(ops, Expected(7, 20), Expected(10, 100), s_crRed));
    EXPECT_TRUE(HasMarker(ops, Expected(2.5, 2.5), s_crGreen));
    EXPECT_TRUE(HasLine(ops, Expected(1, 1), Expected(2.5, 2.5), s_crGreen));
    // A dotted grid line at x = 2 across the plot, its gaps in the background.
    int const x = Expected(2, 0).m_x;
    auto const grid = std::find_if(ops.begin(), ops.end(),
                                   [&](SDrawOp const& op)
                                   {
                                       return op.m_eKind == SDrawOp::eLine && op.m_cr == s_crGrid &&
                                              op.m_rect == SRect{x, 24, x, 239};
                                   });
    ASSERT_NE(grid, ops.end());
    EXPECT_EQ(grid->m_pen.m_iStyle, ePenDot);
    EXPECT_TRUE(grid->m_fOpaque);

    m_pCurve->m_bShown = false;
    m_pCurve->GetLinkedCurve()->m_bShown = false;
    ops = Paint();
    EXPECT_FALSE(HasMarker(ops, Expected(1, 10), s_crRed));
    EXPECT_FALSE(HasMarker(ops, Expected(1, 1), s_crGreen));
}

TEST_F(ReportGraphWinTest, NoticeFiveRescalesTheAutomaticAxes)
{
    CRSGraphAxisData* pY = m_graph.FindAxis(2);
    pY->m_bAutoMin = pY->m_bAutoMax = true;
    m_win.OnDataChange(CReportDataItemViewBase::eNoticeRescale);
    CReportGraphWin::SRange r = CReportGraphWin::GetDrawnRange(*pY);
    // 10 to 100 on whole minor ticks of 2.
    EXPECT_EQ(r.m_dLow, 10.0);
    EXPECT_EQ(r.m_dHigh, 100.0);
    double const adMore[] = {1, 2.5, 7, 10, 11};
    double const adY[] = {10, 55.5, 20, 100, 230};
    m_pX->SetNumbers(adMore, 5);
    m_pY->SetNumbers(adY, 5);
    m_win.OnDataChange(CReportDataItemViewBase::eNoticeRescale);
    r = CReportGraphWin::GetDrawnRange(*pY);
    EXPECT_EQ(r.m_dLow, 10.0);
    EXPECT_EQ(r.m_dHigh, 230.0);
    // One value alone still gets a scale around it; a fixed range stays as it is.
    pY->m_dAutoLow = pY->m_dAutoHigh = 2.0;
    r = CReportGraphWin::GetDrawnRange(*pY);
    EXPECT_LT(r.m_dLow, 2.0);
    EXPECT_GT(r.m_dHigh, 2.0);
    r = CReportGraphWin::GetDrawnRange(*m_graph.FindAxis(1));
    EXPECT_EQ(r.m_dLow, 0.0);
    EXPECT_EQ(r.m_dHigh, 10.0);
    // A narrow range of huge values, finer than a double resolves: the paint still ends.
    pY->m_dAutoLow = 1e17;
    pY->m_dAutoHigh = 1e17 + 64;
    EXPECT_FALSE(Paint().empty());
    // A right click asks the owner only while the item allows interaction.
    int nAsked = 0;
    m_win.SetContextHandler([&nAsked] { ++nAsked; });
    m_graph.m_byFlags &= static_cast<std::uint8_t>(~CReportDataItemBase::eFlagEditable);
    m_win.GetSafeWnd()->SendMessage(eWmRButtonUp);
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    m_win.GetSafeWnd()->SendMessage(eWmRButtonUp);
    EXPECT_EQ(nAsked, 1);
}
} // namespace

TEST_F(ReportGraphWinTest, TheTurnedTitleStaysLeftOfTheWidestTickLabelAsMeasured)
{
    // Six-digit labels in a font of 12 pixels a character: the plot makes room for them.
    m_graph.FindAxis(2)->m_dMax = 100000.0;
    auto const measure = [](SFontDesc const&, std::wstring const& s)
    { return 12 * static_cast<int>(s.size()); };
    CRecordingDC dc(measure);
    m_win.Paint(dc);
    std::vector<SDrawOp> const& ops = dc.Ops();
    auto const title = std::find_if(
        ops.begin(), ops.end(), [](SDrawOp const& op) { return op.m_sText == L"Volume (cm³)"; });
    ASSERT_NE(title, ops.end());
    // Turned upwards about its top left corner, the line lies right of its left edge.
    int const iTitleRight = title->m_rect.m_left + title->m_rect.Height();
    auto const clip = std::find_if(ops.begin(), ops.end(),
                                   [](SDrawOp const& op) { return op.m_eKind == SDrawOp::eClip; });
    ASSERT_NE(clip, ops.end());
    int iLabels = 0;
    for (SDrawOp const& op : ops)
        if (op.m_eKind == SDrawOp::eText && op.m_rect.m_right <= clip->m_rect.m_left &&
            op.m_sText != title->m_sText)
        {
            ++iLabels;
            EXPECT_GE(op.m_rect.m_left, iTitleRight) << dc.Listing();
        }
    EXPECT_GT(iLabels, 2);
    EXPECT_GT(clip->m_rect.m_left, CReportGraphWin::eMarginLeft);
}

TEST_F(ReportGraphWinTest, TitleLegendAndTextCopy)
{
    m_graph.SetTitleText(CStr(L"Volume by cycle"));
    m_graph.m_Legend.m_nMode = 4; // stacked on the right: the plot gives way
    std::vector<SDrawOp> const ops = Paint();
    std::vector<std::wstring> const texts = Texts(ops);
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Volume by cycle"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"Run"), texts.end());
    CRecordingDC dc;
    SRect const plot = m_win.GetPlotRect(dc);
    EXPECT_GT(plot.m_top, m_win.GetPlotRect().m_top);
    EXPECT_LT(plot.m_right, m_win.GetPlotRect().m_right);

    std::wostringstream os;
    m_win.CopyAsText(os);
    std::wstring const sHead =
        L"Volume by cycle\n\n\nRun\nCycle\tVolume (cm³)\n1" + std::wstring(15, L' ') + L"\t 10\n";
    EXPECT_EQ(os.str().substr(0, sHead.size()), sHead);
}

TEST_F(ReportGraphWinTest, ARubberBandZoomsUnlessItIsThinAndThenPlacesTheCursor)
{
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    Paint();
    CWnd& wnd = *m_win.GetSafeWnd();
    auto const drag = [&](SPoint a, SPoint b, unsigned int uKeys = 0)
    {
        auto const lp = [](SPoint p) { return static_cast<TLParam>(p.m_x | (p.m_y << 16)); };
        wnd.SendMessage(eWmLButtonDown, uKeys, lp(a));
        wnd.SendMessage(eWmMouseMove, uKeys, lp(b));
        wnd.SendMessage(eWmLButtonUp, uKeys, lp(b));
    };
    CRSGraphAxisData const& x = *m_graph.FindAxis(1);
    CRSGraphAxisData const& y = *m_graph.FindAxis(2);
    m_win.MoveCursor(1, true, Expected(5, 50));
    ASSERT_TRUE(m_win.IsCursorShown(1));
    drag(Expected(2, 20), {Expected(2, 20).m_x + 4, Expected(2, 20).m_y - 100});
    EXPECT_EQ(x.m_dMax, 10.0); // no zoom
    EXPECT_TRUE(m_win.IsCursorShown(0));
    EXPECT_EQ(m_win.GetCursor(0), (SPoint{Expected(2, 20).m_x + 4, Expected(2, 20).m_y - 100}));
    EXPECT_FALSE(m_win.IsCursorShown(1));
    EXPECT_FALSE(m_win.IsBandActive());

    drag(Expected(2, 20), Expected(6, 80));
    EXPECT_FALSE(x.m_bAutoMin || x.m_bAutoMax || y.m_bAutoMin || y.m_bAutoMax);
    EXPECT_NEAR(x.m_dMin, 2.0, 0.05);
    EXPECT_NEAR(x.m_dMax, 6.0, 0.05);
    EXPECT_NEAR(y.m_dMin, 20.0, 0.5);
    EXPECT_NEAR(y.m_dMax, 80.0, 0.5);
    EXPECT_FALSE(m_win.IsCursorShown(0));
    // A band started outside the plot, or with Ctrl, is no band.
    drag({2, 2}, {200, 200});
    drag(Expected(3, 30), Expected(5, 60), eMkControl);
    EXPECT_NEAR(x.m_dMax, 6.0, 0.05);
    // On a logarithmic axis from 1 to 10,000 the band's fifth and four fifths of the height
    // give 10^0.8 and 10^3.2.
    m_graph.FindAxis(2)->m_bLinear = false;
    m_graph.FindAxis(2)->m_dMin = 1.0;
    m_graph.FindAxis(2)->m_dMax = 1e4;
    Paint();
    drag(Expected(3, 20), Expected(5, 80));
    EXPECT_NEAR(std::log10(y.m_dMin), 0.8, 0.02);
    EXPECT_NEAR(std::log10(y.m_dMax), 3.2, 0.02);
}

namespace
{
struct SMenuLine
{
    unsigned int m_uId;
    std::wstring m_sText;
    unsigned int m_uFlags;
    bool operator==(SMenuLine const&) const = default;
};

std::vector<SMenuLine> LinesOf(CMenu const* pMenu)
{
    std::vector<SMenuLine> v;
    if (pMenu)
        for (std::size_t i = 0; i < pMenu->GetItemCount(); ++i)
        {
            CMenu::SItem const& item = pMenu->GetItem(i);
            v.push_back({item.m_uId, item.m_sText,
                         item.m_uFlags & (CMenu::eChecked | CMenu::eGrayed | CMenu::eSeparator)});
        }
    return v;
}
} // namespace

TEST_F(ReportGraphWinTest, TheContextMenuListsCurvesAndAxesAndHidesAndShowsCurves)
{
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    CRSGraphCurveData* pSecond = m_graph.AddCurve(CStr(L"Second"), m_pX, 1, m_pY, 2, nullptr, 0);
    pSecond->Hide();
    m_graph.AddAxis(0, 4, CStr(L"Top time")); // a second horizontal axis
    CRSGraphAxisData* pY2 = m_graph.AddAxis(3, 5, CStr(L"Right"));
    ASSERT_TRUE(pY2);
    std::vector<SMenuLine> curves, properties, axes;
    unsigned int uAnswer = 0;
    m_model.SetMenuResponder(
        [&](CMenu const& menu, SPoint)
        {
            curves = LinesOf(menu.GetSubMenu(3));
            properties = LinesOf(menu.GetSubMenu(5));
            axes = LinesOf(menu.GetSubMenu(6));
            return uAnswer;
        });
    CWnd& wnd = *m_win.GetSafeWnd();
    wnd.SendMessage(eWmRButtonUp, 0, 10 | (10 << 16));
    EXPECT_EQ(curves,
              (std::vector<SMenuLine>{{34200, L"Run", CMenu::eChecked}, {34100, L"Second", 0}}));
    EXPECT_EQ(properties, (std::vector<SMenuLine>{{34300, L"Run", 0}}));
    // Vertical axes first, then the separator and the horizontal ones; hidden ones not.
    EXPECT_EQ(axes, (std::vector<SMenuLine>{{34400, L"Volume (cm³)", 0},
                                            {34401, L"Right", 0},
                                            {0, L"", CMenu::eSeparator},
                                            {34402, L"Cycle", 0},
                                            {34403, L"Top time", 0}}));

    // Hiding the shown curve and showing it again keep the ranges.
    CRSGraphAxisData const& y = *m_graph.FindAxis(2);
    double const dMax = y.m_dMax;
    uAnswer = 34200;
    wnd.SendMessage(eWmRButtonUp, 0, 10 | (10 << 16));
    EXPECT_FALSE(m_pCurve->m_bShown);
    EXPECT_EQ(curves.size(), 2u);
    uAnswer = 34100;
    wnd.SendMessage(eWmRButtonUp, 0, 10 | (10 << 16));
    EXPECT_TRUE(m_pCurve->m_bShown);
    EXPECT_FALSE(pSecond->m_bShown);
    EXPECT_EQ(y.m_dMax, dMax);

    // Without a shown axis the axes become one greyed item, and the curves' properties grey.
    for (auto const& e : m_graph.GetAxes())
        e.m_pAxis->SetVisible(false);
    std::vector<SMenuLine> top;
    m_model.SetMenuResponder(
        [&](CMenu const& menu, SPoint)
        {
            top = LinesOf(&menu);
            return 0u;
        });
    wnd.SendMessage(eWmRButtonUp, 0, 10 | (10 << 16));
    ASSERT_GT(top.size(), 6u);
    EXPECT_EQ(top[6], (SMenuLine{34400, m_model.LoadString(2783), CMenu::eGrayed}));
    EXPECT_EQ(top[5].m_uFlags & CMenu::eGrayed, static_cast<unsigned>(CMenu::eGrayed));
}

TEST_F(ReportGraphWinTest, EachCurveSubmenuStopsAtAHundred)
{
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    for (int i = 0; i < 120; ++i)
        m_graph.AddCurve(CStr(L"c"), m_pX, 1, m_pY, 2, nullptr, 0);
    std::size_t nCurves = 0;
    std::size_t nProperties = 0;
    m_model.SetMenuResponder(
        [&](CMenu const& menu, SPoint)
        {
            nCurves = menu.GetSubMenu(3)->GetItemCount();
            nProperties = menu.GetSubMenu(5)->GetItemCount();
            return 0u;
        });
    m_win.GetSafeWnd()->SendMessage(eWmRButtonUp, 0, 10 | (10 << 16));
    EXPECT_EQ(nCurves, 100u);
    EXPECT_EQ(nProperties, 100u);
}

TEST_F(ReportGraphWinTest, RestoringAfterZoomsAndAutomaticScalingGivesTheRangesAsBuilt)
{
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    m_graph.UpdateAxes(); // as the report is built
    CWnd& wnd = *m_win.GetSafeWnd();
    auto const drag = [&](SPoint a, SPoint b)
    {
        Paint();
        auto const lp = [](SPoint p) { return static_cast<TLParam>(p.m_x | (p.m_y << 16)); };
        wnd.SendMessage(eWmLButtonDown, 0, lp(a));
        wnd.SendMessage(eWmMouseMove, 0, lp(b));
        wnd.SendMessage(eWmLButtonUp, 0, lp(b));
    };
    drag(Expected(2, 20), Expected(8, 80));
    drag(Expected(3, 30), Expected(6, 60));
    CRSGraphAxisData const& x = *m_graph.FindAxis(1);
    EXPECT_LT(x.m_dMax, 8.0);
    wnd.SendMessage(eWmCommand, CReportGraphWin::eCmdAutoScale);
    EXPECT_TRUE(x.m_bAutoMin && x.m_bAutoMax);
    wnd.SendMessage(eWmCommand, CReportGraphWin::eCmdRestoreScale);
    EXPECT_FALSE(x.m_bAutoMin || x.m_bAutoMax);
    EXPECT_EQ(x.m_dMin, 0.0);
    EXPECT_EQ(x.m_dMax, 10.0);
}

TEST_F(ReportGraphWinTest, OnTwoColoursLineCurvesGetMarkersOfTheirOwn)
{
    m_pCurve->SetGraphType(1);
    CRSGraphCurveData* pSecond = m_graph.AddCurve(CStr(L"Second"), m_pX, 1, m_pX, 2, nullptr, 0);
    pSecond->SetGraphType(1);
    pSecond->SetSmoothed(false);
    auto const count = [](std::vector<SDrawOp> const& ops, SDrawOp::EKind eKind)
    {
        return std::count_if(ops.begin(), ops.end(),
                             [eKind](SDrawOp const& op) { return op.m_eKind == eKind; });
    };
    EXPECT_EQ(count(Paint(), SDrawOp::eEllipse), 0);
    for (int nColors : {2, 256})
    {
        SCOPED_TRACE(nColors);
        CRecordingDC dc;
        dc.SetDeviceCaps({96, 96, 400, 300, nColors});
        m_win.Paint(dc);
        // The second curve draws first and takes marker 0, the plus; the first takes 1, the
        // circle, at a quarter, half and three quarters of its four points.
        EXPECT_EQ(count(dc.Ops(), SDrawOp::eEllipse), nColors == 2 ? 3 : 0);
    }
    EXPECT_EQ(m_pCurve->m_nMarker, 0); // the records keep their markers
}

// The menu's dialogs write into the graph on OK: the legend's place, an axis' limits (the
// vertical axis is the first), and the window draws what they chose.
TEST_F(ReportGraphWinTest, TheLegendAndAxisCommandsWriteTheirDialogsIntoTheGraph)
{
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    CScriptedInput input;
    m_model.SetInputSource(&input);
    input.Click(CRSGraphLegendDlg::eFirstMode + 4).Click(eIdOk);
    EXPECT_TRUE(m_win.OnCommand(CReportGraphWin::eCmdLegend));
    EXPECT_EQ(m_graph.m_Legend.m_nMode, 4);
    input.Call(
        [this]
        {
            for (TWndHandle h : m_model.GetTopLevelWindows())
                if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(CRSGraphAxisDlg::eMax))
                {
                    m_model.SetFocus(p->GetDlgItem(CRSGraphAxisDlg::eMax)->GetHandle());
                    p->GetDlgItem(CRSGraphAxisDlg::eMax)->SendMessage(eEmSetSel, 0, -1);
                }
        });
    input.Type(L"60").Click(eIdOk);
    EXPECT_TRUE(m_win.OnCommand(CReportGraphWin::eCmdAxisProperties));
    EXPECT_EQ(m_graph.FindAxis(2)->m_dMax, 60.0);
    input.Click(eIdCancel);
    EXPECT_TRUE(m_win.OnCommand(CReportGraphWin::eCmdAxisProperties));
    EXPECT_EQ(m_graph.FindAxis(2)->m_dMax, 60.0);
    m_model.SetInputSource(nullptr);
    std::vector<std::wstring> const texts = Texts(Paint());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"60"), texts.end());
}

// Stacked, each shown curve gets a panel of its own, 15 pixels below the one before: three
// curves in 200 pixels leave less than 80 each, so the panels are 80 high; curves cannot be
// hidden from the menu there, and a band zooms its own panel's axes.
TEST_F(ReportGraphWinTest, StackedPanelsShareTheHeightButKeepEightyPixels)
{
    EXPECT_EQ(CReportGraphWin::PanelHeight(3, 200), 80);
    EXPECT_EQ(CReportGraphWin::PanelHeight(3, 600), 168);
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    m_graph.SetRect({0, 0, 400, 200}, false);
    for (wchar_t const* psz : {L"Second", L"Third"})
        m_graph.AddCurve(CStr(psz), m_pX, 1, m_pY, 2, nullptr, 0);
    m_win.SetDrawMode(true);
    std::vector<SRect> frames;
    for (SDrawOp const& op : Paint())
        if (op.m_eKind == SDrawOp::ePolygon && op.m_points.size() == 4 &&
            op.m_brush.m_iStyle == eBrushHollow)
            frames.push_back({op.m_points[0].m_x, op.m_points[0].m_y, op.m_points[2].m_x + 1,
                              op.m_points[2].m_y + 1});
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(frames[i].m_top, static_cast<int>(15 + 95 * i)) << i;
        EXPECT_EQ(frames[i].Height(), 80) << i;
        EXPECT_EQ(frames[i].m_left, frames[0].m_left) << i;
    }
    std::vector<SMenuLine> curves;
    m_model.SetMenuResponder(
        [&](CMenu const& menu, SPoint)
        {
            curves = LinesOf(menu.GetSubMenu(3));
            return 0u;
        });
    m_win.GetSafeWnd()->SendMessage(eWmRButtonUp, 0, 10 | (10 << 16));
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_NE(curves[0].m_uFlags & CMenu::eGrayed, 0u);
    // A band across the second panel's middle half zooms x and y to it.
    CWnd& wnd = *m_win.GetSafeWnd();
    SRect const& rc = frames[1];
    auto const at = [](int x, int y) { return static_cast<TLParam>(x | (y << 16)); };
    wnd.SendMessage(eWmLButtonDown, 0, at(rc.m_left + 10, rc.m_top + 20));
    wnd.SendMessage(eWmMouseMove, 0, at(rc.m_left + 100, rc.m_top + 60));
    wnd.SendMessage(eWmLButtonUp, 0, at(rc.m_left + 100, rc.m_top + 60));
    CRSGraphAxisData const& y = *m_graph.FindAxis(2);
    EXPECT_FALSE(y.m_bAutoMax);
    EXPECT_GT(y.m_dMin, 20.0);
    EXPECT_LT(y.m_dMax, 80.0);
}

// What a person sees of a primitive, whichever way it was drawn: a line by its ends, pen and
// colour; a filled or framed rectangle as the polygon of its corners; a text by its
// characters, font and colour. Clipping is left out.
std::vector<std::wstring> Seen(std::vector<SDrawOp> const& ops)
{
    std::vector<std::wstring> seen;
    auto const pen = [](SPen p)
    {
        return p.m_iStyle == ePenNull
                   ? std::wstring(L" no pen")
                   : L" pen " + std::to_wstring(p.m_iStyle) + L" " +
                         std::to_wstring(std::max(1, p.m_iWidth)) + L" " + std::to_wstring(p.m_cr);
    };
    auto const brush = [](SBrush b)
    {
        return b.m_iStyle == eBrushHollow
                   ? std::wstring(L" hollow")
                   : L" brush " + std::to_wstring(b.m_iStyle) + L" " +
                         std::to_wstring(b.m_iStyle == eBrushHatched ? b.m_iHatch : 0) + L" " +
                         std::to_wstring(b.m_cr);
    };
    auto const polygon = [&](std::vector<SPoint> const& pts, SPen p, SBrush b)
    {
        std::wstring s = L"polygon";
        for (SPoint const& pt : pts)
            s += L" " + std::to_wstring(pt.m_x) + L"," + std::to_wstring(pt.m_y);
        return s + pen(p) + brush(b);
    };
    auto const corners = [](int l, int t, int r, int b) {
        return std::vector<SPoint>{{l, t}, {r, t}, {r, b}, {l, b}};
    };
    for (SDrawOp const& op : ops)
    {
        SRect const& r = op.m_rect;
        switch (op.m_eKind)
        {
        case SDrawOp::eLine:
            seen.push_back(L"line " + std::to_wstring(r.m_left) + L"," + std::to_wstring(r.m_top) +
                           L" " + std::to_wstring(r.m_right) + L"," + std::to_wstring(r.m_bottom) +
                           pen({op.m_pen.m_iStyle, op.m_pen.m_iWidth, op.m_cr}));
            break;
        case SDrawOp::eFill:
            seen.push_back(polygon(corners(r.m_left, r.m_top, r.m_right, r.m_bottom),
                                   {ePenNull, 0, 0}, {eBrushSolid, 0, op.m_cr}));
            break;
        case SDrawOp::eFrame:
            seen.push_back(polygon(corners(r.m_left, r.m_top, r.m_right - 1, r.m_bottom - 1),
                                   {ePenSolid, 1, op.m_cr}, {eBrushHollow, 0, 0}));
            break;
        case SDrawOp::ePolygon:
            seen.push_back(polygon(op.m_points, op.m_pen, op.m_brush));
            break;
        case SDrawOp::eEllipse:
            seen.push_back(L"ellipse " + std::to_wstring(r.m_left) + L"," +
                           std::to_wstring(r.m_top) + L" " + std::to_wstring(r.m_right) + L"," +
                           std::to_wstring(r.m_bottom) + pen(op.m_pen) + brush(op.m_brush));
            break;
        case SDrawOp::eText:
            seen.push_back(L"text " + op.m_sText + L" in " + op.m_sFace + L" " +
                           std::to_wstring(op.m_iPixelHeight) + L" " + std::to_wstring(op.m_cr));
            break;
        case SDrawOp::eClip:
            break;
        default:
            seen.push_back(L"other " + std::to_wstring(op.m_eKind));
            break;
        }
    }
    return seen;
}

// Copy as picture puts a metafile of the client area on the clipboard, its frame in
// hundredths of a millimetre at 96 dots per inch; Ctrl+C does the same. Played back at its
// own size it draws what the window drew: the same lines, shapes and texts in the same
// order, each text starting inside the rectangle it was drawn in.
TEST_F(ReportGraphWinTest, CopyAsPictureGivesAMetafileOfTheClientArea)
{
    m_graph.SetTitleText(CStr(L"Volume by cycle"));
    m_pCurve->SetMarker(1); // a circle: an ellipse
    m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
    ASSERT_TRUE(m_win.OnCommand(CReportGraphWin::eCmdCopyPicture));
    std::string const bytes = m_model.GetClipboardMetafile();
    ASSERT_TRUE(IsEnhancedMetafile(bytes));
    SRect const rc = m_win.GetSafeWnd()->GetClientRect();
    auto const i32 = [&bytes](std::size_t n)
    {
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < 4; ++i)
            u |= std::uint32_t(static_cast<unsigned char>(bytes[n + i])) << (8 * i);
        return static_cast<std::int32_t>(u);
    };
    EXPECT_EQ(i32(32), rc.Width() * 2540 / 96 - 1);
    EXPECT_EQ(i32(36), rc.Height() * 2540 / 96 - 1);

    auto const pEmf = CEnhMetafile::FromBytes(bytes);
    ASSERT_TRUE(pEmf);
    CRecordingDC played;
    pEmf->Play(played, pEmf->GetFrame());
    CRecordingDC direct;
    m_win.Paint(direct);
    std::vector<std::wstring> const seen = Seen(direct.Ops());
    EXPECT_EQ(Seen(played.Ops()), seen);
    for (char const* psz : {"text Volume by cycle", "ellipse ", "line ", "polygon "})
        EXPECT_TRUE(
            std::any_of(seen.begin(), seen.end(),
                        [psz](std::wstring const& s)
                        { return s.rfind(std::wstring(psz, psz + std::strlen(psz)), 0) == 0; }))
            << psz;
    std::vector<SDrawOp> directTexts, playedTexts;
    std::copy_if(direct.Ops().begin(), direct.Ops().end(), std::back_inserter(directTexts),
                 [](SDrawOp const& op) { return op.m_eKind == SDrawOp::eText; });
    std::copy_if(played.Ops().begin(), played.Ops().end(), std::back_inserter(playedTexts),
                 [](SDrawOp const& op) { return op.m_eKind == SDrawOp::eText; });
    ASSERT_EQ(playedTexts.size(), directTexts.size());
    for (std::size_t i = 0; i < directTexts.size(); ++i)
    {
        SRect const& d = directTexts[i].m_rect;
        SRect const& p = playedTexts[i].m_rect;
        EXPECT_TRUE(p.m_left >= d.m_left && p.m_left <= d.m_right && p.m_top >= d.m_top &&
                    p.m_top <= std::max(d.m_top, d.m_bottom))
            << i;
    }
}

// A cursor shows its values on the axes: the x value under the plot and the y value beside
// it, each in a box of its own.
TEST_F(ReportGraphWinTest, ACursorShowsItsValuesOnTheAxes)
{
    std::vector<std::wstring> const before = Texts(Paint());
    m_win.MoveCursor(0, true, Expected(5, 50));
    std::vector<std::wstring> const after = Texts(Paint());
    ASSERT_EQ(after.size(), before.size() + 2);
    std::vector<double> values;
    for (std::size_t i = before.size(); i < after.size(); ++i)
        values.push_back(std::wcstod(after[i].c_str(), nullptr));
    std::sort(values.begin(), values.end());
    EXPECT_NEAR(values[0], 5.0, 0.05);
    EXPECT_NEAR(values[1], 50.0, 0.5);
}

// A legend at the right stands beyond the right axis' labels and title, not over them.
TEST_F(ReportGraphWinTest, ALegendAtTheRightClearsTheRightAxis)
{
    m_graph.m_Legend.m_nMode = 4;
    auto const legendLeft = [this]
    {
        for (SDrawOp const& op : Paint())
            if (op.m_eKind == SDrawOp::eText && op.m_sText == L"Run")
                return op.m_rect.m_left;
        return -1;
    };
    int const iWithout = legendLeft();
    m_graph.FindAxis(3)->SetVisible(true);
    int const iWith = legendLeft();
    ASSERT_GT(iWithout, 0);
    CRecordingDC dc;
    CRSGraphAxisView right(*m_graph.FindAxis(3));
    right.Measure(dc, 400, 300, nullptr, nullptr);
    EXPECT_GE(iWith - iWithout, right.GetRoom() / 2);
    EXPECT_GT(iWith, iWithout);
}
