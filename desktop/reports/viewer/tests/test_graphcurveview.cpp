// The curve, overlay and surface painters on the recording backend: what each draws, as
// lists of primitives, against axes with fixed limits whose pixels are easy to read.
#include "graphcurveview.h"

#include "datasetcolumn.h"
#include "numintrp.h"
#include "numpolynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace
{
// x 0 .. 300 over the pixels 100 .. 400, y 0 .. 250 over 300 .. 50 (linear): a value's pixel
// is 100 + x and 300 - y.
constexpr int kLeft = 100;
constexpr int kBottom = 300;
constexpr int kRight = 400;
constexpr int kTop = 50;

struct SAxis
{
    SAxis(std::uint8_t nKind, double dMin, double dMax, bool bLinear = true)
        : m_Axis(nKind, nKind + 1u), m_View(m_Axis)
    {
        m_Axis.m_bLinear = bLinear;
        m_Axis.m_bAutoMin = m_Axis.m_bAutoMax = false;
        m_Axis.m_dMin = dMin;
        m_Axis.m_dMax = dMax;
        CRecordingDC dc;
        m_View.SetDataRange(dMin, dMax);
        m_View.Measure(dc, 400, 400, nullptr, nullptr);
        m_View.SetPlotRect(kLeft, kBottom, kRight, kTop, true);
        m_View.ComputeTicks(15);
    }
    CRSGraphAxisData m_Axis;
    CRSGraphAxisView m_View;
};

struct SGraph
{
    explicit SGraph(bool bLogY = false)
        : m_X(CRSGraphAxisData::eBottom, 0, 300),
          m_Y(CRSGraphAxisData::eLeft, bLogY ? 1 : 0, bLogY ? 1000 : 250, !bLogY)
    {
        m_Curve.m_bUseDefaultWidth = false;
        m_Curve.m_nLineWidth = 1;
        m_Curve.m_bUseDefaultHatch = false;
    }
    void Set(std::vector<double> const& x, std::vector<double> const& y)
    {
        m_ColX.Clear();
        m_ColY.Clear();
        m_ColX.AddNumbers(x.data(), x.size());
        m_ColY.AddNumbers(y.data(), y.size());
        m_Curve.SetColumn(0, &m_ColX, m_X.m_Axis.m_nId);
        m_Curve.SetColumn(1, &m_ColY, m_Y.m_Axis.m_nId);
    }
    CRSGraphCurveView View()
    {
        CRSGraphCurveView view(m_Curve, m_X.m_View, m_Y.m_View);
        view.SetPlotRect(kLeft, kBottom, kRight, kTop);
        return view;
    }
    CRecordingDC Drawn()
    {
        CRecordingDC dc;
        SFontDesc font;
        font.m_iAveCharWidth = 8;
        font.m_iHeight = 14;
        dc.SelectFont(font);
        View().Draw(dc);
        return dc;
    }
    SAxis m_X;
    SAxis m_Y;
    CDataSetColumn m_ColX{1};
    CDataSetColumn m_ColY{2};
    CRSGraphCurveData m_Curve;
};

std::vector<SDrawOp> OpsOf(CRecordingDC const& dc, SDrawOp::EKind eKind)
{
    std::vector<SDrawOp> v;
    for (SDrawOp const& op : dc.Ops())
        if (op.m_eKind == eKind)
            v.push_back(op);
    return v;
}

std::vector<SRect> LinesOf(CRecordingDC const& dc)
{
    std::vector<SRect> v;
    for (SDrawOp const& op : OpsOf(dc, SDrawOp::eLine))
        v.push_back(op.m_rect);
    return v;
}

SRect Seg(double x0, double y0, double x1, double y1)
{
    return {100 + static_cast<int>(x0), 300 - static_cast<int>(y0), 100 + static_cast<int>(x1),
            300 - static_cast<int>(y1)};
}
} // namespace

TEST(GraphCurveView, AxesOfTheFixtureMapAsTheyShould)
{
    SGraph g;
    EXPECT_EQ(g.m_X.m_View.ValueToPixel(0), kLeft);
    EXPECT_EQ(g.m_X.m_View.ValueToPixel(300), kRight);
    EXPECT_EQ(g.m_Y.m_View.ValueToPixel(0), kBottom);
    EXPECT_EQ(g.m_Y.m_View.ValueToPixel(250), kTop);
}

TEST(GraphCurveView, StraightLinesBreakAndDropPointsTheAxisCannotShow)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct SCase
    {
        char const* m_pszName;
        bool m_bLogY;
        std::vector<double> m_x, m_y;
        std::vector<std::uint32_t> m_breaks;
        std::size_t m_nKept;
        std::vector<std::uint32_t> m_keptBreaks;
        std::vector<SRect> m_lines;
    };
    SCase const cases[] = {
        {"five points, break 3",
         false,
         {0, 10, 20, 30, 40},
         {0, 10, 20, 30, 40},
         {3},
         5,
         {3},
         {Seg(0, 0, 10, 10), Seg(10, 10, 20, 20), Seg(30, 30, 40, 40)}},
        {"log y 10, 0, 100 with break 2", true, {0, 10, 20}, {10, 0, 100}, {2}, 2, {1}, {}},
        {"a point that is not a number",
         false,
         {0, nan, 20},
         {0, 5, 20},
         {},
         2,
         {},
         {Seg(0, 0, 20, 20)}},
        {"breaks at 0 and the end go, duplicates fold",
         false,
         {0, 10, 20},
         {0, 0, 0},
         {3, 0, 2, 2},
         3,
         {2},
         {Seg(0, 0, 10, 0)}},
        {"a break past the points ignores them all",
         false,
         {0, 10, 20},
         {0, 0, 0},
         {1, 7},
         3,
         {1, 7},
         {Seg(0, 0, 10, 0), Seg(10, 0, 20, 0)}},
        {"clipped at the plot",
         false,
         {-100, 100},
         {100, 100},
         {},
         2,
         {},
         {{kLeft, 200, 200, 200}}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        SGraph g(c.m_bLogY);
        g.m_Curve.m_bSmoothed = false;
        g.m_Curve.m_nGraphType = 1;
        g.Set(c.m_x, c.m_y);
        g.m_Curve.SetLineBreaks(c.m_breaks);
        EXPECT_EQ(g.View().GetPointCount(), c.m_nKept);
        EXPECT_EQ(g.View().GetLineBreaks(), c.m_keptBreaks);
        EXPECT_EQ(LinesOf(g.Drawn()), c.m_lines);
    }
}

TEST(GraphCurveView, SmoothedRunsFollowTheInterpolationPerColumn)
{
    SGraph g;
    g.m_Curve.m_bSmoothed = true;
    g.m_Curve.m_nGraphType = 1;
    g.Set({100, 200, 300, 200, 100}, {10, 100, 50, 20, 200});
    g.m_Curve.SetLineBreaks({1});
    CRSGraphCurveView view = g.View();
    EXPECT_EQ(view.GetRunCount(), 2u);
    std::vector<SRect> const lines = LinesOf(g.Drawn());
    // Every column of both runs is drawn, at the interpolation's value of its run; none is
    // left out for the break, which a decreasing run discards.
    std::multimap<int, int> drawn;
    for (SRect const& l : lines)
    {
        EXPECT_LE(std::abs(l.m_right - l.m_left), 1);
        drawn.emplace(l.m_right, l.m_bottom);
    }
    auto const akima = [](double y0, double y1, double y2)
    {
        double const x[] = {100, 200, 300};
        double const y[] = {y0, y1, y2};
        return CNumInterpolate(3, x, y, CNumInterpolate::eAkima);
    };
    CNumInterpolate const up = akima(10, 100, 50);
    CNumInterpolate const down = akima(200, 20, 50);
    for (int x = 101; x <= 300; ++x)
    {
        auto const [lo, hi] = drawn.equal_range(100 + x);
        std::multiset<int> ys;
        for (auto it = lo; it != hi; ++it)
            ys.insert(it->second);
        EXPECT_EQ(ys, (std::multiset<int>{g.m_Y.m_View.ValueToPixel(up.Interpolate(x)),
                                          g.m_Y.m_View.ValueToPixel(down.Interpolate(x))}))
            << x;
    }
}

TEST(GraphCurveView, EqualXSmoothedIsAVerticalStep)
{
    SGraph g;
    g.m_Curve.m_bSmoothed = true;
    g.m_Curve.m_nGraphType = 1;
    g.Set({50, 50}, {20, 120});
    EXPECT_EQ(LinesOf(g.Drawn()), (std::vector<SRect>{Seg(50, 20, 50, 120)}));
    // Knots closer than a pixel column: a point each, and the walk ends.
    g.Set({50, 50.2, 50.4}, {20, 20, 20});
    EXPECT_TRUE(LinesOf(g.Drawn()).empty());
}

TEST(GraphCurveView, BarsSpanThePlotMeetAtMidpointsAndLonePiecesTakeThreePixels)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<double> m_x;
        std::vector<std::uint32_t> m_breaks;
        std::vector<std::pair<int, int>> m_edges;
    };
    SCase const cases[] = {
        {"one point", {50}, {}, {{100, 400}}},
        {"neighbours", {100, 200}, {}, {{150, 250}, {250, 350}}},
        {"three points", {100, 150, 250}, {}, {{175, 225}, {225, 300}, {300, 400}}},
        {"lone pieces between breaks",
         {100, 150, 250},
         {1, 2},
         {{199, 201}, {249, 251}, {349, 351}}},
        {"a lone piece after a pair", {100, 150, 250}, {2}, {{175, 225}, {225, 275}, {349, 351}}},
        {"clipped at the right edge", {200, 300}, {}, {{250, 350}, {350, 400}}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        SGraph g;
        g.m_Curve.m_nGraphType = 0;
        g.m_Curve.m_nHatch = -1;
        g.m_Curve.m_crMarker = MakeRgb(0, 0, 255);
        g.Set(c.m_x, std::vector<double>(c.m_x.size(), 100));
        g.m_Curve.SetLineBreaks(c.m_breaks);
        std::vector<SDrawOp> const polys = OpsOf(g.Drawn(), SDrawOp::ePolygon);
        ASSERT_EQ(polys.size(), c.m_edges.size());
        for (std::size_t i = 0; i < polys.size(); ++i)
        {
            auto const [l, r] = c.m_edges[i];
            EXPECT_EQ(polys[i].m_points,
                      (std::vector<SPoint>{{l, 300}, {l, 200}, {r, 200}, {r, 300}}))
                << i;
            EXPECT_EQ(polys[i].m_brush, (SBrush{eBrushSolid, 0, MakeRgb(0, 0, 255)}));
            EXPECT_EQ(polys[i].m_pen, (SPen{ePenSolid, 1, MakeRgb(0, 0, 255)}));
        }
    }
}

TEST(GraphCurveView, MarkersByKindInsideThePlotOnly)
{
    // "A" is 8 wide in the fixture's font: a half size of 4.
    SGraph g;
    g.m_Curve.m_nGraphType = 2;
    g.Set({100, 500}, {100, 100});
    g.m_Curve.m_nMarker = 9;
    EXPECT_TRUE(g.Drawn().Ops().empty());
    g.m_Curve.m_nMarker = 1;
    std::vector<SDrawOp> const ellipses = OpsOf(g.Drawn(), SDrawOp::eEllipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].m_rect, (SRect{196, 196, 205, 205})); // 2s + 1 across
    EXPECT_EQ(ellipses[0].m_brush.m_iStyle, eBrushHollow);
    g.m_Curve.m_nMarker = 3;
    std::vector<SDrawOp> const polys = OpsOf(g.Drawn(), SDrawOp::ePolygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].m_points, (std::vector<SPoint>{{196, 204}, {200, 196}, {204, 204}}));
    g.m_Curve.m_nMarker = 0;
    EXPECT_EQ(LinesOf(g.Drawn()), (std::vector<SRect>{{196, 200, 204, 200},
                                                      {204, 200, 200, 200},
                                                      {200, 200, 200, 196},
                                                      {200, 196, 200, 204},
                                                      {200, 204, 200, 200}}));
}

TEST(GraphCurveView, SelectedPointsAreFilledAndTheMarkerModeTakesThreePoints)
{
    SGraph g;
    g.m_Curve.m_nGraphType = 2;
    g.m_Curve.m_nMarker = 5;
    g.Set({0, 10, 20, 30, 40, 50, 60, 70}, {0, 10, 20, 30, 40, 50, 60, 70});
    CDataSetColumn marks(3);
    std::vector<double> const m = {0, 1, 0, 0, 0, 0, 0, 0};
    marks.AddNumbers(m.data(), m.size());
    g.m_Curve.SetColumn(4, &marks, 0);
    std::vector<SDrawOp> const polys = OpsOf(g.Drawn(), SDrawOp::ePolygon);
    ASSERT_EQ(polys.size(), 8u);
    EXPECT_EQ(polys.back().m_brush.m_iStyle, eBrushSolid); // the filled pass comes last
    EXPECT_EQ(polys.back().m_points[0], (SPoint{106, 286}));

    g.m_Curve.m_nGraphType = 1;
    g.m_Curve.m_bSmoothed = false;
    CRSGraphCurveView view = g.View();
    view.SetMarkerMode(true, 6);
    CRecordingDC dc;
    view.Draw(dc);
    std::vector<SDrawOp> const marked = OpsOf(dc, SDrawOp::ePolygon);
    ASSERT_EQ(marked.size(), 3u);
    EXPECT_EQ(marked[0].m_points[1].m_y, 300 - 20); // n/4, n/2, 3n/4 of 8
    EXPECT_EQ(marked[1].m_points[1].m_y, 300 - 40);
    EXPECT_EQ(marked[2].m_points[1].m_y, 300 - 60);
}

TEST(GraphCurveView, PointLabelsAtTheNinePlaces)
{
    // "A" is 8 wide in the fixture's font: h = 4. The label's own extent w x ht is read from
    // what was drawn; its corner lies at (X + w fx / 2 + dx, Y + ht fy / 2 + dy).
    struct SCase
    {
        int m_iPosition;
        int m_fx, m_dx, m_fy, m_dy;
    };
    SCase const cases[] = {{0, -2, -4, -2, -4}, {1, -1, 0, -2, -4}, {2, 0, 4, -2, -4},
                           {3, -2, -4, -1, 0},  {4, -1, 0, -1, 0},  {5, 0, 4, -1, 0},
                           {6, -2, -4, 0, 4},   {7, -1, 0, 0, 4},   {8, 0, 4, 0, 4}};
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_iPosition);
        SGraph g;
        g.m_Curve.m_nGraphType = 2;
        g.m_Curve.m_nMarker = 9;
        g.m_Curve.m_nLabelPosition = static_cast<std::uint8_t>(c.m_iPosition);
        g.m_Curve.m_crLine = MakeRgb(200, 0, 0);
        g.Set({100, 350}, {100, 100});
        CDataSetColumn labels(3);
        labels.AddString(CStr(L"ab"));
        labels.AddString(CStr(L"cd"));
        g.m_Curve.SetColumn(3, &labels, 0);
        CRecordingDC const dc = g.Drawn();
        std::vector<SDrawOp> const texts = OpsOf(dc, SDrawOp::eText);
        ASSERT_EQ(texts.size(), 1u) << dc.Listing(); // the second point lies outside
        EXPECT_EQ(texts[0].m_sText, L"ab");
        EXPECT_EQ(texts[0].m_cr, MakeRgb(200, 0, 0));
        int const w = texts[0].m_rect.Width();
        int const ht = texts[0].m_rect.Height();
        ASSERT_GT(w, 0);
        ASSERT_GT(ht, 0);
        EXPECT_EQ(texts[0].m_rect.m_left, 200 + w * c.m_fx / 2 + c.m_dx);
        EXPECT_EQ(texts[0].m_rect.m_top, 200 + ht * c.m_fy / 2 + c.m_dy);
    }
}

TEST(GraphCurveView, OverlaysAreClippedAboveAndBelow)
{
    SGraph g;
    CRSGraphOverlayData overlay;
    overlay.m_nKind = 1;
    overlay.m_dPosition = 150;
    overlay.m_crColor = MakeRgb(0, 128, 0);
    CRSGraphOverlayView view(overlay, g.m_X.m_View, g.m_Y.m_View);
    view.SetPlotRect(kLeft, kBottom, kRight, kTop);
    CRecordingDC dc;
    view.Draw(dc);
    EXPECT_EQ(LinesOf(dc), (std::vector<SRect>{{250, 300, 250, 50}}));

    // y = x - 100 leaves the plot below up to x = 100 and above from x = 350 (beyond the
    // axis): the line runs from the floor at x = 100 up to the roof.
    overlay.m_nKind = 0;
    overlay.GetCurve() = CNumPolyCurve(CNumPolynomial(-100.0, 1.0));
    CRecordingDC poly;
    view.Draw(poly);
    std::vector<SRect> const lines = LinesOf(poly);
    ASSERT_FALSE(lines.empty());
    for (SRect const& l : lines)
    {
        EXPECT_GE(l.m_left, 199);
        EXPECT_LE(l.m_right, 400);
        EXPECT_GE(l.m_bottom, 50);
        EXPECT_LE(l.m_bottom, 300);
    }
    EXPECT_EQ(lines.front().m_left, 199);
    EXPECT_EQ(lines.front().m_top, 300);
}

TEST(GraphCurveView, ThreeTracesStandFromTheFrontToAQuarterBack)
{
    SAxis x(CRSGraphAxisData::eBottom, 0, 300);
    SAxis y(CRSGraphAxisData::eLeft, 0, 250);
    SAxis z(CRSGraphAxisData::eDepthFront, 1, 3);
    CRSGraphSurfaceData surface;
    surface.SetYColumnIds({11, 12, 13});
    CDataSetColumnMap columns;
    for (int id : {10, 11, 12, 13})
    {
        std::vector<double> const values = {0, id == 10 ? 100.0 : 0.0};
        auto p = std::make_unique<CDataSetColumn>(id);
        p->AddNumbers(values.data(), values.size());
        columns.Add(id, std::move(p));
    }
    surface.m_nXColumnId = 10;
    surface.ResolveColumns(&columns);
    CRSGraphSurfaceView view(surface, x.m_View, y.m_View, z.m_View);
    view.SetPlotRect(kLeft, kBottom, kRight, kTop);
    CRecordingDC dc;
    view.Draw(dc);
    std::vector<SDrawOp> const polys = OpsOf(dc, SDrawOp::ePolygon);
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].m_points[0], (SPoint{100, 300}));             // the front trace, unshifted
    EXPECT_EQ(polys[1].m_points[2], (SPoint{200 + 100, 300 - 100})); // a quarter of 400
    EXPECT_EQ(polys[0].m_brush.m_cr, CRSGraphSurfaceView::ShadeOf(0));
    std::wostringstream os;
    view.WriteText(os);
    EXPECT_EQ(os.str(), L"0\t0\t0\t0\n100\t0\t0\t0\n");
}

TEST(GraphCurveView, TextExportPadsXToSixteen)
{
    SGraph g;
    g.m_Curve.m_sName = CStr(L"run");
    g.m_X.m_Axis.m_sTitle = CStr(L"t");
    g.m_Y.m_Axis.m_sTitle = CStr(L"p");
    g.Set({12.5, 1}, {3, 0.25});
    std::wostringstream os;
    g.View().WriteText(os);
    EXPECT_EQ(os.str(), L"run\nt\tp\n12.5" + std::wstring(12, L' ') + L"\t 3\n1" +
                            std::wstring(15, L' ') + L"\t 0.25\n");
}
