/*
 * Turns curve, overlay and surface records into pixels on a device context, and into tab-separated
 * text. A curve view filters and scales its points once, when constructed; drawing then maps those
 * stored points through the two axis views, so the axes must have their range and placement, and
 * SetPlotRect must have run, before Draw. On logarithmic axes the stored points are already log10
 * values, which is what the axis mapping expects. Linked curves form a chain that plot rectangle,
 * marker mode, legend, drawing and text all follow. Legend drawing uses sizes stored by the
 * measuring call, so measuring comes first. A surface keeps raw values until the last step and
 * paints quads trace by trace, later ones over earlier ones.
 */
#include "graphcurveview.h"

#include "curvedefaults.h"
#include "numintrp.h"
#include "numpolynomial.h"
#include "rptdrawfont.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace
{
// The pen's place between segments, as the window system keeps it.
class CPenPath
{
public:
    CPenPath(IDeviceContext& dc, SPen const& pen) : m_dc(dc), m_pen(pen) {}
    void MoveTo(SPoint pt) { m_pt = pt; }
    // The end point becomes the next start, so successive calls join up; the first call needs a
    // MoveTo before it.
    void LineTo(SPoint pt)
    {
        m_dc.DrawPenLine(m_pt, pt, m_pen);
        m_pt = pt;
    }

private:
    IDeviceContext& m_dc;
    SPen m_pen;
    SPoint m_pt;
};

// The segment clipped to the plot shrunk by g; a segment beginning a new piece only moves.
void ClippedSegment(CPenPath& path, SPoint a, SPoint b, SPlotRect const& plot, int g,
                    bool bMoveOnly)
{
    // Axis pixels stay within +-2^28, so these differences fit an int.
    int const dx = b.m_x - a.m_x;
    int const dy = b.m_y - a.m_y;
    // A vertical or horizontal segment lying wholly beside the plot is dropped early; the pen
    // still moves to b, where the next segment begins.
    if ((dx == 0 && (a.m_x < plot.m_left || a.m_x > plot.m_right)) ||
        (dy == 0 && (a.m_y < plot.m_top || a.m_y > plot.m_bottom)))
    {
        path.MoveTo(b);
        return;
    }
    // The visible part of the segment is kept as a parameter interval, 0 at a and 1 at b; each
    // axis can only shrink it.
    double t0 = 0.0;
    double t1 = 1.0;
    // Intersects the interval with the part where one coordinate lies between lo and hi. With p0 =
    // 0, d = 100 and limits 20 and 80 it becomes 0.2 to 0.8.
    auto const narrow = [&](int p0, int d, int lo, int hi)
    {
        // A pen wider than the plot makes the shrunk limits cross, so they are put back in order.
        if (lo > hi)
            std::swap(lo, hi);
        if (d == 0)
        {
            // No travel in this direction means the coordinate is inside for the whole segment or
            // for none of it; -1 lies below any t0 and so marks the segment as invisible.
            if (p0 < lo || p0 > hi)
                t1 = -1.0;
            return;
        }
        double ta = static_cast<double>(lo - p0) / d;
        double tb = static_cast<double>(hi - p0) / d;
        // A segment running towards smaller pixels meets hi first, so the two crossings are
        // ordered before they are used.
        if (ta > tb)
            std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    };
    narrow(a.m_x, dx, plot.m_left + g, plot.m_right - g);
    narrow(a.m_y, dy, plot.m_top + g, plot.m_bottom - g);
    if (t0 > t1)
    {
        path.MoveTo(b);
        return;
    }
    // Floor of the value plus one half rounds halves upwards for both signs: an offset of 2.5
    // becomes 3 and -2.5 becomes -2.
    auto const at = [&](double t) -> SPoint
    {
        return {a.m_x + static_cast<int>(std::floor(dx * t + 0.5)),
                a.m_y + static_cast<int>(std::floor(dy * t + 0.5))};
    };
    SPoint const p0 = at(t0);
    SPoint const p1 = at(t1);
    if (p0 == p1)
        return;
    // A start cut off by the plot edge leaves the pen in the wrong place. With t0 at 0 the pen is
    // expected at a already, so callers move to the first point and then pass consecutive
    // segments.
    if (t0 > 0.0)
        path.MoveTo(p0);
    if (bMoveOnly)
        path.MoveTo(p1);
    else
        path.LineTo(p1);
}

// The logarithm has no guard here: on a logarithmic axis d must be positive. The curve constructor
// and the overlay's vertical line test this before they call.
double Scaled(CRSGraphAxisView const& v, double d)
{
    return v.IsLinear() ? d : std::log10(d);
}

// The displayed range, log10 on logarithmic axes.
std::pair<double, double> Shown(CRSGraphAxisView const& v)
{
    if (v.IsLinear())
        return {v.GetMinimum(), v.GetMaximum()};
    // The floor keeps the logarithm finite: a limit of zero gives -30 instead of minus infinity.
    return {std::log10(std::max(v.GetMinimum(), CRSGraphAxisView::s_dSmallestLog)),
            std::log10(std::max(v.GetMaximum(), CRSGraphAxisView::s_dSmallestLog))};
}

// Tied to the font selected at the moment of the call, so markers grow with the text; a letter 9
// pixels wide gives 4.
int HalfMarkerSize(IDeviceContext& dc)
{
    return dc.TextWidth(L"A") / 2;
}
} // namespace

SMarkerShape SMarkerShape::Of(int nKind)
{
    struct SUnit
    {
        int m_n;
        SPoint m_a[6];
    };
    // Corner offsets in units of the half marker size, with y growing downwards. The entries for
    // kinds 0 and 2 pass through the centre again between strokes, so one unbroken pen path can
    // draw them; the entry for kind 1 holds two opposite corners of an ellipse's box.
    static SUnit const s_aShapes[] = {
        {6, {{-1, 0}, {1, 0}, {0, 0}, {0, -1}, {0, 1}, {0, 0}}},
        {2, {{-1, -1}, {1, 1}}},
        {6, {{-1, -1}, {1, 1}, {0, 0}, {1, -1}, {-1, 1}, {0, 0}}},
        {3, {{-1, 1}, {0, -1}, {1, 1}}},
        {3, {{-1, -1}, {0, 1}, {1, -1}}},
        {4, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}},
        {4, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}}},
        {4, {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}}},
        {4, {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}}},
        {0, {}},
    };
    SMarkerShape shape;
    shape.m_nKind = nKind;
    // Negative kinds and kinds beyond eNone fall back to entry 0, which keeps the index inside the
    // table.
    SUnit const& u = s_aShapes[nKind >= 0 && nKind < eNone ? nKind : nKind == eNone ? eNone : 0];
    shape.m_nPoints = u.m_n;
    // All six slots are copied whatever the kind; m_nPoints tells how many of them count.
    std::copy(u.m_a, u.m_a + 6, shape.m_aPoints);
    return shape;
}

void SMarkerShape::Draw(IDeviceContext& dc, SPoint pt, int s, SPen const& pen,
                        SBrush const& brush) const
{
    if (m_nPoints == 0)
        return;
    std::vector<SPoint> points;
    // With s = 4 at (100, 50), kind 3 becomes (96, 54), (100, 46), (104, 54), a triangle pointing
    // up.
    for (int i = 0; i < m_nPoints; ++i)
        points.push_back({pt.m_x + m_aPoints[i].m_x * s, pt.m_y + m_aPoints[i].m_y * s});
    if (m_nKind == 1)
    {
        // The added pixel makes the box 2s + 1 wide and high, so that pt is its middle pixel.
        dc.DrawEllipse({points[0].m_x, points[0].m_y, points[1].m_x + 1, points[1].m_y + 1}, pen,
                       brush);
        return;
    }
    // These two kinds are bare strokes: the brush is not used, and their hollow and filled forms
    // look alike.
    if (m_nKind == 0 || m_nKind == 2)
    {
        CPenPath path(dc, pen);
        path.MoveTo(points[0]);
        for (std::size_t i = 1; i < points.size(); ++i)
            path.LineTo(points[i]);
        return;
    }
    dc.DrawPolygon(points, pen, brush);
}

CRSGraphOverlayView::CRSGraphOverlayView(CRSGraphOverlayData const& overlay,
                                         CRSGraphAxisView const& x, CRSGraphAxisView const& y)
    : m_Overlay(overlay), m_X(x), m_Y(y)
{
}

void CRSGraphOverlayView::SetPlotRect(int iLeft, int iBottom, int iRight, int iTop)
{
    m_Plot = {iLeft, iBottom, iRight, iTop};
}

// Kind 0 samples a function once per pixel column; kind 1 is a vertical line at a fixed x. Both
// work in the axes' scaled values.
void CRSGraphOverlayView::Draw(IDeviceContext& dc) const
{
    SPen const pen{static_cast<int>(m_Overlay.m_nPenStyle), 1, m_Overlay.m_crColor};
    CPenPath path(dc, pen);
    auto const [xmin, xmax] = Shown(m_X);
    auto const [ymin, ymax] = Shown(m_Y);
    if (m_Overlay.m_nKind == 0)
    {
        if (!m_Overlay.m_bShown)
            return;
        int const c0 = m_X.ValueToPixel(xmin);
        int const c1 = m_X.ValueToPixel(xmax);
        // On a reversed axis the minimum lies at the larger pixel, so the walk runs leftwards.
        int const step = c1 >= c0 ? 1 : -1;
        int iPrevMark = 0;
        SPoint ptPrev;
        for (int c = c0;; c += step)
        {
            double const x = m_X.PixelToValue(c);
            // The function takes plain x values, while the axis returns log10 of them on a
            // logarithmic axis, hence the power.
            double y = m_Overlay.GetCurve().Value(m_X.IsLinear() ? x : std::pow(10.0, x));
            // A result with no logarithm is sent far below any displayed range and is then treated
            // as under the lower edge.
            if (!m_Y.IsLinear())
                y = y > 0 ? std::log10(y) : -1e30;
            int iMark = 0;
            // Written as a negation so that NaN, which fails every comparison, also lands here and
            // is held at the upper edge.
            if (!(y <= ymax))
            {
                y = ymax;
                iMark = 1;
            }
            else if (y < ymin)
            {
                y = ymin;
                iMark = -1;
            }
            SPoint const pt{c, m_Y.ValueToPixel(y)};
            // Columns held at the same edge draw nothing after the first. For marks 0, 1, 1, 1, 0
            // the line runs up to the first clamped point, the next two are skipped, and the pen
            // then moves to the last clamped point and draws from the edge back inside.
            if (c == c0)
                path.MoveTo(pt);
            else if (iMark == 0 || iMark != iPrevMark)
            {
                if (iPrevMark != 0)
                    path.MoveTo(ptPrev);
                path.LineTo(pt);
            }
            iPrevMark = iMark;
            ptPrev = pt;
            // Tested after the work, so the last column is included and a range one column wide
            // still gets its single pass.
            if (c == c1)
                break;
        }
    }
    else if (m_Overlay.m_nKind == 1)
    {
        // A position at or below zero has no place on a logarithmic axis.
        if (!m_X.IsLinear() && m_Overlay.m_dPosition <= 0)
            return;
        if (!m_Y.IsLinear() && (m_Y.GetMinimum() <= 0 || m_Y.GetMaximum() <= 0))
            return;
        int const x = m_X.ValueToPixel(Scaled(m_X, m_Overlay.m_dPosition));
        SPoint const a{x, m_Y.ValueToPixel(ymin)};
        SPoint const b{x, m_Y.ValueToPixel(ymax)};
        path.MoveTo(a);
        ClippedSegment(path, a, b, m_Plot, 0, false);
    }
}

// One stretch of a smoothed curve: either points whose x strictly rises or falls, which a table
// can interpolate, or a vertical step between two points of equal x.
struct CRSGraphCurveView::SRun
{
    CNumInterpolate m_Table{CNumInterpolate::eAkima};
    // When set, drawing reads the three step values and leaves the table alone.
    bool m_bStep = false;
    double m_dStepX = 0.0;
    double m_dStepY0 = 0.0;
    double m_dStepY1 = 0.0;
    // Counted from the run's first point: an entry k means that the segment between its points k -
    // 1 and k is a gap.
    std::vector<std::uint32_t> m_Breaks;
};

// Defined after SRun because moving and destroying the vector of runs needs the complete type.
CRSGraphCurveView::CRSGraphCurveView(CRSGraphCurveView&&) noexcept = default;
CRSGraphCurveView::~CRSGraphCurveView() = default;

std::size_t CRSGraphCurveView::GetRunCount() const
{
    return m_Runs.size();
}

// Slot 0 gives x, slot 1 y and slot 3 the optional label texts. Points that cannot be shown are
// dropped, and labels and line breaks are adjusted with them so that all indices refer to the kept
// points.
CRSGraphCurveView::CRSGraphCurveView(CRSGraphCurveData const& curve, CRSGraphAxisView const& x,
                                     CRSGraphAxisView const& y)
    : m_Curve(curve), m_X(x), m_Y(y)
{
    m_LineBreaks = curve.GetLineBreaks();
    CDataSetColumn const* pX = curve.GetSlot(0).m_pColumn;
    CDataSetColumn const* pY = curve.GetSlot(1).m_pColumn;
    CRSGraphCurveData::SSlot const& sLabels = curve.GetSlot(3);
    CDataSetColumn const* pLabels = sLabels.m_bInUse ? sLabels.m_pColumn : nullptr;
    if (pX && pY && pX->GetKind() == CDataSetColumn::eNumbers &&
        pY->GetKind() == CDataSetColumn::eNumbers)
    {
        std::vector<double> const& xs = pX->GetNumbers();
        std::vector<double> const& ys = pY->GetNumbers();
        std::size_t const n = std::min(xs.size(), ys.size());
        // NaN and infinities are refused on both kinds of axis, zero and negative values on
        // logarithmic ones.
        auto const keep = [](CRSGraphAxisView const& v, double d)
        { return std::isfinite(d) && (v.IsLinear() || d > 0); };
        for (std::size_t j = 0; j < n; ++j)
        {
            if (!keep(m_X, xs[j]) || !keep(m_Y, ys[j]))
            {
                // Breaks behind the dropped point move down by one. With a break at 3 and point 1
                // dropped, uKept is 1 and the break becomes 2. A break on the dropped point itself
                // stays, so the next kept point begins the new piece.
                std::uint32_t const uKept = static_cast<std::uint32_t>(m_x.size());
                for (std::uint32_t& b : m_LineBreaks)
                    if (b > uKept)
                        --b;
                continue;
            }
            m_x.push_back(Scaled(m_X, xs[j]));
            m_y.push_back(Scaled(m_Y, ys[j]));
            if (pLabels)
            {
                std::vector<CStr> const& texts = pLabels->GetStrings();
                // Pushed for each kept point, empty when the column is too short, because
                // DrawLabels needs as many labels as points.
                m_Labels.push_back(j < texts.size() ? texts[j].Text() : std::wstring());
            }
        }
    }
    // Dropping points can merge breaks: 1 and 2 both become 1 when point 1 goes. Sorted, unique
    // entries are also what the later binary searches rely on.
    std::sort(m_LineBreaks.begin(), m_LineBreaks.end());
    m_LineBreaks.erase(std::unique(m_LineBreaks.begin(), m_LineBreaks.end()), m_LineBreaks.end());
    // The first point starts a piece anyway, so a break at 0 says nothing.
    if (!m_LineBreaks.empty() && m_LineBreaks.front() == 0)
        m_LineBreaks.erase(m_LineBreaks.begin());
    // Such a break is left when the points it introduced were all dropped; no piece follows it.
    if (!m_LineBreaks.empty() && m_LineBreaks.back() == m_x.size())
        m_LineBreaks.pop_back();
    // Must follow the clean-up of the breaks, which are distributed over the runs here.
    if (curve.m_bSmoothed && !m_x.empty())
        BuildSmoothing();
    // The linked view builds its own linked view in turn, so the records must not link in a loop.
    if (CRSGraphCurveData const* pLinked = curve.GetLinkedCurve())
        m_pLinked = std::make_unique<CRSGraphCurveView>(*pLinked, x, y);
    if (CRSGraphOverlayData const* pOverlay = curve.GetOverlay())
        m_pOverlay = std::make_unique<CRSGraphOverlayView>(*pOverlay, x, y);
}

void CRSGraphCurveView::SetPlotRect(int iLeft, int iBottom, int iRight, int iTop)
{
    m_Plot = {iLeft, iBottom, iRight, iTop};
    if (m_pLinked)
        m_pLinked->SetPlotRect(iLeft, iBottom, iRight, iTop);
    if (m_pOverlay)
        m_pOverlay->SetPlotRect(iLeft, iBottom, iRight, iTop);
}

void CRSGraphCurveView::SetMarkerMode(bool bOn, std::uint8_t nMarker)
{
    for (CRSGraphCurveView* p = this; p; p = p->m_pLinked.get())
    {
        p->m_bMarkerMode = bOn;
        p->m_nAssignedMarker = nMarker;
    }
}

// Splits the points into runs that share their end points. For x = 1, 2, 3, 3, 2 the runs cover
// points 0 to 2 (rising), 2 to 3 (a step) and 3 to 4 (falling). Fewer than two points give no
// runs, and nothing smoothed is drawn.
void CRSGraphCurveView::BuildSmoothing()
{
    m_Runs.clear();
    std::size_t const n = m_x.size();
    if (n < 2)
        return;
    bool bDecreasing = false;
    std::size_t iFirst = 0;
    while (n - iFirst >= 2)
    {
        SRun run;
        std::size_t iLast = iFirst + 1;
        if (m_x[iLast] == m_x[iFirst])
        {
            run.m_bStep = true;
            run.m_dStepX = m_x[iFirst];
            run.m_dStepY0 = m_y[iFirst];
            run.m_dStepY1 = m_y[iLast];
            // Two equal x values cannot be interpolated between, so the second is replaced by a
            // distant one; the step is drawn from its own fields.
            double const ax[2] = {m_x[iFirst], DBL_MAX};
            double const ay[2] = {m_y[iFirst], m_y[iLast]};
            run.m_Table.Set(2, ax, ay);
        }
        else
        {
            bool const bDown = m_x[iLast] < m_x[iFirst];
            bDecreasing = bDecreasing || bDown;
            // Equality ends the run as well, which leaves each table with strictly ordered x
            // values.
            while (iLast + 1 < n &&
                   (bDown ? m_x[iLast + 1] < m_x[iLast] : m_x[iLast + 1] > m_x[iLast]))
                ++iLast;
            run.m_Table.Set(static_cast<unsigned>(iLast - iFirst + 1), &m_x[iFirst], &m_y[iFirst]);
        }
        // A break at iFirst concerns the segment before it and so belongs to the previous run. A
        // run starting at 4 stores a break at 6 as 2.
        for (std::uint32_t b : m_LineBreaks)
            if (b > iFirst && b <= iLast)
                run.m_Breaks.push_back(static_cast<std::uint32_t>(b - iFirst));
        m_Runs.push_back(std::move(run));
        if (iLast == n - 1)
            break;
        // The last point is reused as the next first point, so neighbouring runs meet without a
        // hole.
        iFirst = iLast;
    }
    // One falling run clears the breaks of all runs: a smoothed curve that turns back is drawn
    // without gaps.
    if (bDecreasing)
        for (SRun& run : m_Runs)
            run.m_Breaks.clear();
}

// The stored values are already scaled; applying the logarithm again here would misplace them.
SPoint CRSGraphCurveView::Pixel(std::size_t i) const
{
    return {m_X.ValueToPixel(m_x[i]), m_Y.ValueToPixel(m_y[i])};
}

// Expects at least one point, which Draw has checked.
void CRSGraphCurveView::DrawLine(IDeviceContext& dc, SPen const& pen)
{
    if (m_Curve.m_bSmoothed)
    {
        // Covers a curve whose smoothing flag was set after construction.
        if (m_Runs.empty())
            BuildSmoothing();
        DrawSmoothed(dc, pen);
        return;
    }
    std::size_t const n = m_x.size();
    // Breaks count only if all of them lie within the points; a single one beyond the end makes
    // the line run unbroken.
    bool const bBreaks = std::all_of(m_LineBreaks.begin(), m_LineBreaks.end(),
                                     [n](std::uint32_t b) { return b < n; });
    // Half the pen width is kept free at the plot edges so that a thick line does not spill over;
    // a width of 5 gives 2.
    int const g = pen.m_iWidth / 2;
    CPenPath path(dc, pen);
    path.MoveTo(Pixel(0));
    for (std::size_t i = 1; i < n; ++i)
    {
        bool const bBreak =
            bBreaks && std::binary_search(m_LineBreaks.begin(), m_LineBreaks.end(), i);
        ClippedSegment(path, Pixel(i - 1), Pixel(i), m_Plot, g, bBreak);
    }
}

// Samples each run's table once per pixel column between neighbouring knots, limited to the
// displayed x range, and then clips the resulting polyline to the plot.
void CRSGraphCurveView::DrawSmoothed(IDeviceContext& dc, SPen const& pen) const
{
    auto const [xmin, xmax] = Shown(m_X);
    int const g = pen.m_iWidth / 2;
    for (SRun const& run : m_Runs)
    {
        std::vector<SPoint> points;
        std::vector<bool> gaps; // per point after the first: its segment is only a move
        if (run.m_bStep)
        {
            points = {{m_X.ValueToPixel(run.m_dStepX), m_Y.ValueToPixel(run.m_dStepY0)},
                      {m_X.ValueToPixel(run.m_dStepX), m_Y.ValueToPixel(run.m_dStepY1)}};
            gaps = {false, false};
        }
        else
        {
            CNumVector<double> const& knots = run.m_Table.X();
            for (std::uint32_t k = 1; k < knots.Size(); ++k)
            {
                double const a = std::max(knots[k - 1], xmin);
                double const b = std::min(knots[k], xmax);
                // The knot interval lies wholly outside the displayed range.
                if (a > b)
                    continue;
                bool const bGap =
                    std::find(run.m_Breaks.begin(), run.m_Breaks.end(), k) != run.m_Breaks.end();
                int const c0 = m_X.ValueToPixel(a);
                int const c1 = m_X.ValueToPixel(b);
                // Points and gap flags grow together. The first point of a run has no segment
                // leading to it and is never a gap.
                auto const add = [&](int c, double x)
                {
                    points.push_back({c, m_Y.ValueToPixel(run.m_Table.Interpolate(x))});
                    gaps.push_back(bGap && points.size() > 1);
                };
                add(c0, a);
                // An interval within one pixel column adds one sample; going on would divide by
                // zero columns below.
                if (c1 == c0)
                    continue;
                int const step = c1 > c0 ? 1 : -1;
                // Spreads the columns evenly over the interval: from a = 2 at pixel 100 to b = 4
                // at pixel 110, column 105 samples x = 3.
                for (int c = c0 + step; c != c1; c += step)
                    add(c, a + (b - a) * (c - c0) / (c1 - c0));
                // The end is sampled at b itself, so the curve meets the knot without rounding
                // error.
                add(c1, b);
            }
        }
        if (points.size() < 2)
            continue;
        CPenPath path(dc, pen);
        path.MoveTo(points[0]);
        for (std::size_t i = 1; i < points.size(); ++i)
            ClippedSegment(path, points[i - 1], points[i], m_Plot, g, gaps[i]);
    }
}

// Draws either the hollow or the filled markers, so Draw calls it twice and each visible point
// appears in one of the passes. In marker mode a few sample points get the assigned marker
// instead.
void CRSGraphCurveView::DrawMarkers(IDeviceContext& dc, SPen const& pen, bool bFilled) const
{
    int const s = HalfMarkerSize(dc);
    SMarkerShape const shape =
        SMarkerShape::Of(m_bMarkerMode ? m_nAssignedMarker : m_Curve.m_nMarker);
    SBrush const brush{bFilled ? eBrushSolid : eBrushHollow, 0, m_Curve.m_crLine};
    std::size_t const n = m_x.size();
    auto const draw = [&](std::size_t i)
    {
        SPoint const pt = Pixel(i);
        // Only the centre is tested; a marker near the edge may reach past the plot by its half
        // size.
        if (m_Plot.Contains(pt))
            shape.Draw(dc, pt, s, pen, brush);
    };
    if (m_bMarkerMode)
    {
        // Points at a quarter, half and three quarters of the curve: 2, 4 and 6 of 8 points. Very
        // short curves repeat an index.
        for (std::size_t i : {n / 4, n / 2, 3 * n / 4})
            if (i < n)
                draw(i);
        return;
    }
    CRSGraphCurveData::SSlot const& marks = m_Curve.GetSlot(4);
    std::vector<double> const* pMarks =
        marks.m_bInUse && marks.m_pColumn ? &marks.m_pColumn->GetNumbers() : nullptr;
    for (std::size_t i = 0; i < n; ++i)
    {
        bool const bMarked = pMarks && i < pMarks->size() && (*pMarks)[i] != 0;
        if (bMarked == bFilled)
            draw(i);
    }
}

// Each bar reaches halfway to its neighbours, and the line breaks separate groups of bars.
void CRSGraphCurveView::DrawBars(IDeviceContext& dc, SPen const& /*pen*/, SBrush const& brush) const
{
    SPen const barPen{ePenSolid, 1, m_Curve.m_crMarker};
    std::size_t const n = m_x.size();
    // std::clamp requires ordered limits, so the plot's top must not exceed its bottom, nor its
    // left its right.
    auto const clampY = [&](int y) { return std::clamp(y, m_Plot.m_top, m_Plot.m_bottom); };
    auto const clampX = [&](int x) { return std::clamp(x, m_Plot.m_left, m_Plot.m_right); };
    // Bars stand on zero, or on the lower end of a logarithmic range, where zero does not exist.
    // If zero is not displayed, the clamp puts the base on the nearer plot edge.
    int const iBase = clampY(m_Y.ValueToPixel(m_Y.IsLinear() ? 0.0 : Shown(m_Y).first));
    auto const bar = [&](int l, int r, int top)
    {
        l = clampX(l);
        r = clampX(r);
        // Keeps a very narrow bar visible.
        if (l == r)
            ++r;
        dc.DrawPolygon({{l, iBase}, {l, top}, {r, top}, {r, iBase}}, barPen, brush);
    };
    // With no neighbour to give a width, a single point fills the displayed range.
    if (n == 1)
    {
        auto const [xmin, xmax] = Shown(m_X);
        bar(m_X.ValueToPixel(xmin), m_X.ValueToPixel(xmax), clampY(Pixel(0).m_y));
        return;
    }
    auto const isBreak = [&](std::size_t i)
    { return std::binary_search(m_LineBreaks.begin(), m_LineBreaks.end(), i); };
    auto const X = [&](std::size_t i) { return Pixel(i).m_x; };
    for (std::size_t i = 0; i < n; ++i)
    {
        bool const bFirst = i == 0 || isBreak(i);
        bool const bLast = i == n - 1 || isBreak(i + 1);
        int l = 0;
        int r = 0;
        if (bFirst && bLast)
        {
            // A piece of one point has no neighbour inside it to take a width from.
            l = X(i) - 1;
            r = X(i) + 1;
        }
        else if (bFirst)
        {
            // The free side mirrors the inner half: for pixels 100 and 120 the bar runs from 90 to
            // 110. With pixels within +-2^28 the sum stays within 2^30 and fits an int.
            l = (3 * X(i) - X(i + 1)) / 2;
            r = (X(i) + X(i + 1)) / 2;
        }
        else if (bLast)
        {
            l = (X(i - 1) + X(i)) / 2;
            r = (3 * X(i) - X(i - 1)) / 2;
        }
        else
        {
            l = (X(i - 1) + X(i)) / 2;
            r = (X(i) + X(i + 1)) / 2;
        }
        bar(l, r, clampY(Pixel(i).m_y));
    }
}

void CRSGraphCurveView::DrawLabels(IDeviceContext& dc) const
{
    if (m_Labels.empty() || m_Labels.size() != m_x.size())
        return;
    // Each row holds the factors for half the text width, the half marker size, half the text
    // height and the half marker size again. Rows go from above to below, and within them from
    // left to right.
    static int const s_aPlace[9][4] = {{-2, -1, -2, -1}, {-1, 0, -2, -1}, {0, 1, -2, -1},
                                       {-2, -1, -1, 0},  {-1, 0, -1, 0},  {0, 1, -1, 0},
                                       {-2, -1, 0, 1},   {-1, 0, 0, 1},   {0, 1, 0, 1}};
    // Measured before the label font is selected, so that it matches the size the markers were
    // drawn with.
    int const h = HalfMarkerSize(dc);
    int const(&place)[4] = s_aPlace[m_Curve.m_nLabelPosition % 9];
    dc.SaveState();
    SFontDesc const font = FontOf(m_Curve.m_LabelFont, dc.GetDeviceCaps().m_iDpiY);
    dc.SelectFont(font);
    dc.SetTextColor(m_Curve.m_crLine);
    int const ht = LineHeightOf(dc, font);
    for (std::size_t i = 0; i < m_x.size(); ++i)
    {
        SPoint const pt = Pixel(i);
        if (!m_Plot.Contains(pt))
            continue;
        int const w = dc.TextWidth(m_Labels[i]);
        // For place 0 with w = 40, ht = 12 and h = 4, a point at (100, 50) puts the text at (56,
        // 34), its lower right corner just clear of the marker.
        int const x = pt.m_x + w * place[0] / 2 + place[1] * h;
        int const y = pt.m_y + ht * place[2] / 2 + place[3] * h;
        dc.DrawText({x, y, x + w, y + ht}, m_Labels[i], eDtLeft | eDtSingleLine | eDtNoPrefix);
    }
    dc.RestoreState();
}

// A stored width of zero still gives a pen of one pixel.
int CRSGraphCurveView::GetPenWidth() const
{
    SCurveDefaults defaults;
    GetCurveDefaults(defaults);
    return std::max<int>(1,
                         m_Curve.m_bUseDefaultWidth ? defaults.wLineWidth : m_Curve.m_nLineWidth);
}

// A negative result means a solid fill; callers test the sign before using it as a hatch.
int CRSGraphCurveView::GetHatch() const
{
    SCurveDefaults defaults;
    GetCurveDefaults(defaults);
    return m_Curve.m_bUseDefaultHatch ? defaults.nFillStyle : m_Curve.m_nHatch;
}

// Stores the sizes that DrawLegendEntry relies on. A curve without a name gets zero height and
// takes no room.
void CRSGraphCurveView::MeasureLegendEntry(IDeviceContext& dc)
{
    m_iEntryHeight = m_iEntryWidth = m_iSampleWidth = 0;
    std::wstring const sName = m_Curve.m_sName.Text();
    if (!sName.empty())
    {
        m_iEntryHeight = dc.LineHeight();
        m_iSampleWidth = dc.TextWidth(L"XXXX");
        // With a sample of 40 and a name of 60 the entry is 120 wide, which leaves 20 free behind
        // the name.
        m_iEntryWidth = dc.TextWidth(sName) + m_iSampleWidth * 3 / 2;
    }
    m_iTotalHeight = m_iEntryHeight;
    m_iTotalWidth = m_iEntryWidth;
    if (m_pLinked)
    {
        // Measured even when it will not share the line, so that the linked view's own sizes are
        // current.
        m_pLinked->MeasureLegendEntry(dc);
        if (!m_pLinked->m_Curve.m_sName.Text().empty() && m_pLinked->m_Curve.m_bLegendSameLine)
            m_iTotalWidth += m_pLinked->m_iTotalWidth;
    }
}

void CRSGraphCurveView::DrawLegendEntry(IDeviceContext& dc, int iLeft, int iTop) const
{
    int const h = m_iEntryHeight;
    if (h == 0)
        return;
    std::wstring const sName = m_Curve.m_sName.Text();
    int const iNameWidth = dc.TextWidth(sName);
    dc.SaveState();
    dc.SetTextColor(m_Curve.m_crLine);
    dc.DrawText({iLeft + m_iSampleWidth, iTop, iLeft + m_iSampleWidth + iNameWidth, iTop + h},
                sName, eDtLeft | eDtSingleLine | eDtNoPrefix);
    dc.RestoreState();
    // The sample stops at three quarters of its width, which leaves a gap before the name.
    int const r = iLeft + m_iSampleWidth * 3 / 4;
    int const m = GetPenWidth();
    int const iHatch = GetHatch();
    int const nType = m_Curve.m_nGraphType;
    if (nType == 0)
        dc.DrawPolygon(
            {{iLeft, iTop + h / 8},
             {r, iTop + h / 8},
             {r, iTop + 7 * h / 8},
             {iLeft, iTop + 7 * h / 8}},
            {ePenSolid, 1, m_Curve.m_crMarker},
            {iHatch < 0 ? eBrushSolid : eBrushHatched, std::max(0, iHatch), m_Curve.m_crMarker});
    if (nType == 1 || nType == 3)
        dc.DrawPenLine({iLeft, iTop + h / 2}, {r, iTop + h / 2},
                       {static_cast<int>(m_Curve.m_nLineStyle), m, m_Curve.m_crLine});
    // A plain line shows a marker only in marker mode, as it does in the plot.
    if (nType == 2 || nType == 3 || (nType == 1 && m_bMarkerMode))
        SMarkerShape::Of(m_bMarkerMode ? m_nAssignedMarker : m_Curve.m_nMarker)
            .Draw(dc, {(iLeft + r) / 2, iTop + h / 2}, HalfMarkerSize(dc),
                  {ePenSolid, m, m_Curve.m_crLine}, {eBrushHollow, 0, m_Curve.m_crLine});
    // The total exceeds the entry's own width only if measuring found a named linked curve that
    // shares the line.
    if (m_pLinked && m_iTotalWidth != m_iEntryWidth)
        m_pLinked->DrawLegendEntry(dc, iLeft + m_iSampleWidth + iNameWidth, iTop);
}

void CRSGraphCurveView::Draw(IDeviceContext& dc)
{
    // Without points the curve itself, whose drawing reads point 0, is skipped, but a linked curve
    // and the overlay are still drawn.
    if (!m_x.empty())
    {
        int const iHatch = GetHatch();
        SPen const pen{static_cast<int>(m_Curve.m_nLineStyle), GetPenWidth(), m_Curve.m_crLine};
        SBrush const brush{iHatch < 0 ? eBrushSolid : eBrushHatched, std::max(0, iHatch),
                           m_Curve.m_crMarker};
        // Marker outlines stay solid even when the line is dashed.
        SPen const solid{ePenSolid, pen.m_iWidth, m_Curve.m_crLine};
        switch (m_Curve.m_nGraphType)
        {
        case 0:
            DrawBars(dc, pen, brush);
            break;
        case 1:
            DrawLine(dc, pen);
            if (m_bMarkerMode)
                DrawMarkers(dc, pen, false);
            break;
        case 2:
        case 3:
            // The line goes first so that the markers lie on top of it.
            if (m_Curve.m_nGraphType == 3)
                DrawLine(dc, pen);
            DrawMarkers(dc, solid, false);
            DrawMarkers(dc, solid, true);
            break;
        default:
            break;
        }
        DrawLabels(dc);
    }
    if (m_pLinked && m_pLinked->m_Curve.m_bShown)
        m_pLinked->Draw(dc);
    // Last, so that the overlay lies over this curve and its linked curves.
    if (m_pOverlay)
        m_pOverlay->Draw(dc);
}

// Writes the record's columns as they are, not the filtered and scaled points, so values missing
// from the plot still appear in the text.
void CRSGraphCurveView::WriteText(std::wostream& os) const
{
    CDataSetColumn const* pX = m_Curve.GetSlot(0).m_pColumn;
    CDataSetColumn const* pY = m_Curve.GetSlot(1).m_pColumn;
    if (!pX || !pY || m_Curve.IsEmpty(true))
        return;
    os << m_Curve.m_sName.Text() << L'\n';
    os << m_X.GetAxis().m_sTitle.Text() << L'\t' << m_Y.GetAxis().m_sTitle.Text() << L'\n';
    std::vector<double> const& xs = pX->GetNumbers();
    std::vector<double> const& ys = pY->GetNumbers();
    for (std::size_t i = 0; i < std::min(xs.size(), ys.size()); ++i)
    {
        char szX[64];
        std::snprintf(szX, sizeof szX, "%.6g", xs[i]);
        char szFormat[32];
        // The blank printed with this width fills the x column to 16 characters: "1.5" gets 13.
        // Six significant digits never reach 16 characters, so the width stays positive.
        int const iPad = std::abs(16 - static_cast<int>(std::strlen(szX)));
        // The doubled percent signs survive into a second format string; for a pad of 13 it reads
        // %s%13c, a tab, a blank and %.6g.
        std::snprintf(szFormat, sizeof szFormat, "%%s%%%dc\t %%.6g\n", iPad);
        char szRow[160];
        std::snprintf(szRow, sizeof szRow, szFormat, szX, ' ', ys[i]);
        for (char const* p = szRow; *p; ++p)
            os << static_cast<wchar_t>(*p);
    }
    if (m_pLinked)
    {
        os << L'\n';
        m_pLinked->WriteText(os);
    }
}

CRSGraphSurfaceView::CRSGraphSurfaceView(CRSGraphSurfaceData const& surface,
                                         CRSGraphAxisView const& x, CRSGraphAxisView const& y,
                                         CRSGraphAxisView const& z)
    : m_Surface(surface), m_X(x), m_Y(y), m_Z(z)
{
}

void CRSGraphSurfaceView::SetPlotRect(int iLeft, int iBottom, int iRight, int iTop)
{
    m_Plot = {iLeft, iBottom, iRight, iTop};
}

// Runs from green through blue to red: 0 gives (0, 255, 0), 128 gives (0, 0, 255) and 255 gives
// (254, 0, 1). Beyond 0 to 255 the components would leave their range.
TColorRef CRSGraphSurfaceView::ShadeOf(int c)
{
    return c <= 127 ? MakeRgb(0, 255 - 2 * c, 2 * c) : MakeRgb(2 * c - 256, 0, 511 - 2 * c);
}

// Fills the strip between each pair of neighbouring traces with one quad per x interval, clipped
// to the displayed ranges and coloured by height.
void CRSGraphSurfaceView::Draw(IDeviceContext& dc) const
{
    std::vector<CDataSetColumn*> const& traces = m_Surface.GetYColumns();
    if (!m_Surface.m_pXColumn || traces.size() < 2)
        return;
    SPen const pen{ePenSolid, 1, 0};
    std::vector<double> const& xs = m_Surface.m_pXColumn->GetNumbers();
    std::vector<double> const* pZ =
        m_Surface.m_pZColumn ? &m_Surface.m_pZColumn->GetNumbers() : nullptr;
    // Plain values even on logarithmic axes; clipping and colouring use them, and the logarithm is
    // taken just before the pixels are computed.
    double const xmin = m_X.GetMinimum();
    double const xmax = m_X.GetMaximum();
    double const ymin = m_Y.GetMinimum();
    double const ymax = m_Y.GetMaximum();
    // Traces without a z value are spaced by their number, starting at 1.
    auto const depth = [&](std::size_t k)
    { return pZ && k < pZ->size() ? (*pZ)[k] : static_cast<double>(k + 1); };
    auto const value = [&](std::size_t t, std::size_t i)
    {
        std::vector<double> const& v = traces[t] ? traces[t]->GetNumbers() : xs;
        // NaN marks a trace that ends early, and the test for finite corners then skips the quad.
        return i < v.size() ? v[i] : std::nan("");
    };
    for (std::size_t t = 1; t < traces.size(); ++t)
    {
        int const dx0 = m_Z.DepthOffsetX(depth(t - 1));
        int const dy0 = m_Z.DepthOffsetY(depth(t - 1));
        int const dx1 = m_Z.DepthOffsetX(depth(t));
        int const dy1 = m_Z.DepthOffsetY(depth(t));
        for (std::size_t i = 1; i < xs.size(); ++i)
        {
            double xa = xs[i - 1];
            double xb = xs[i];
            double ya0 = value(t - 1, i - 1);
            double yb0 = value(t - 1, i);
            double ya1 = value(t, i - 1);
            double yb1 = value(t, i);
            // Equal x values would divide by zero in cut.
            if (xa == xb || !std::isfinite(xa) || !std::isfinite(xb) || !std::isfinite(ya0) ||
                !std::isfinite(yb0) || !std::isfinite(ya1) || !std::isfinite(yb1))
                continue;
            // The clipping below needs rising x, so the y values change sides together with their
            // x.
            if (xa > xb)
            {
                std::swap(xa, xb);
                std::swap(ya0, yb0);
                std::swap(ya1, yb1);
            }
            if (xb < xmin || xa > xmax)
                continue;
            double const ys[4] = {ya0, yb0, ya1, yb1};
            if (std::all_of(ys, ys + 4, [&](double y) { return y > ymax; }) ||
                std::all_of(ys, ys + 4, [&](double y) { return y < ymin; }))
                continue;
            // Reads both traces on the straight line at x. For xa = 0, xb = 10, ya0 = 0 and yb0 =
            // 8, a cut at 2.5 gives 2.
            auto const cut = [&](double x, double& y0, double& y1)
            {
                double const f = (x - xa) / (xb - xa);
                y0 = ya0 + (yb0 - ya0) * f;
                y1 = ya1 + (yb1 - ya1) * f;
            };
            if (xa < xmin)
            {
                cut(xmin, ya0, ya1);
                // Moved only after the cut, which still needs the old xa; the new corner lies on
                // the same line, so a second cut at the right is unaffected.
                xa = xmin;
            }
            if (xb > xmax)
            {
                double y0 = 0;
                double y1 = 0;
                cut(xmax, y0, y1);
                yb0 = y0;
                yb1 = y1;
                xb = xmax;
            }
            for (double* p : {&ya0, &yb0, &ya1, &yb1})
                *p = std::clamp(*p, ymin, ymax);
            // The highest corner decides the colour. In a range from 0 to 10 a height of 5 gives
            // 127; a range without extent gives 0 instead of a division by zero.
            double const v = std::max({ya0, yb0, ya1, yb1});
            int const c =
                ymax > ymin ? std::clamp(static_cast<int>((v - ymin) * 255 / (ymax - ymin)), 0, 255)
                            : 0;
            auto const X = [&](double d) { return m_X.ValueToPixel(Scaled(m_X, d)); };
            auto const Y = [&](double d) { return m_Y.ValueToPixel(Scaled(m_Y, d)); };
            // The corners run along the first trace and back along the second, so that the outline
            // does not cross itself.
            dc.DrawPolygon({{X(xa) + dx0, Y(ya0) + dy0},
                            {X(xb) + dx0, Y(yb0) + dy0},
                            {X(xb) + dx1, Y(yb1) + dy1},
                            {X(xa) + dx1, Y(ya1) + dy1}},
                           pen, {eBrushSolid, 0, ShadeOf(c)});
        }
    }
}

void CRSGraphSurfaceView::WriteText(std::wostream& os) const
{
    if (!m_Surface.m_pXColumn)
        return;
    std::vector<double> const& xs = m_Surface.m_pXColumn->GetNumbers();
    for (std::size_t i = 0; i < xs.size(); ++i)
    {
        os << xs[i];
        for (CDataSetColumn const* p : m_Surface.GetYColumns())
        {
            // The tab is written even when the trace has no value here, which keeps the later
            // columns aligned.
            os << L'\t';
            if (p && i < p->GetNumbers().size())
                os << p->GetNumbers()[i];
        }
        os << L'\n';
    }
}
