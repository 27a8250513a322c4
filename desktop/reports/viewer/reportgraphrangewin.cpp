#include "reportgraphrangewin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr double s_dRangePixelLimit = 1e7;

int RangeClampedPixel(double d)
{
    return std::isnan(d) ? static_cast<int>(-s_dRangePixelLimit)
                         : static_cast<int>(std::clamp(d, -s_dRangePixelLimit, s_dRangePixelLimit));
}
} // namespace

int CReportGraphRangeWin::SAxisMap::ValueToPixelChecked(double v, bool& bInside) const
{
    bInside = m_dMin <= v && v <= m_dMax && (m_bLinear || v > 0);
    if (!bInside)
        return 0;
    double const s = m_bLinear ? v : std::log10(v);
    double const r = CRSGraphAxisView::s_dPixelRounding;
    if (m_v1 == m_v0)
        return RangeClampedPixel(m_p0 + r);
    return RangeClampedPixel(std::floor((m_p1 - m_p0) * (s - m_v0) / (m_v1 - m_v0) + m_p0 + r));
}

double CReportGraphRangeWin::SAxisMap::PixelToValue(int p) const
{
    double const v = m_p1 == m_p0 ? m_v0 : (p - m_p0) * (m_v1 - m_v0) / (m_p1 - m_p0) + m_v0;
    return m_bLinear ? v : std::pow(10.0, v);
}

CReportGraphRangeWin::SAxisMap CReportGraphRangeWin::MapOf(CRSGraphAxisView const& view,
                                                           SRect const& rcPlot)
{
    CRSGraphAxisData const& axis = view.GetAxis();
    SAxisMap m;
    m.m_nId = axis.m_nId;
    m.m_bLinear = axis.m_bLinear;
    m.m_dMin = view.GetMinimum();
    m.m_dMax = view.GetMaximum();
    bool const bHorizontal = axis.IsHorizontal();
    m.m_p0 = bHorizontal ? rcPlot.m_left : rcPlot.m_bottom - 1;
    m.m_p1 = bHorizontal ? rcPlot.m_right - 1 : rcPlot.m_top;
    auto const scaled = [&](double v)
    { return axis.m_bLinear ? v : std::log10(std::max(v, CRSGraphAxisView::s_dSmallestLog)); };
    m.m_v0 = scaled(m.m_dMin);
    m.m_v1 = scaled(m.m_dMax);
    if (axis.m_bReversed)
        std::swap(m.m_v0, m.m_v1);
    return m;
}

void CReportGraphRangeWin::SetSelection(TExclusionFlags const& flags,
                                        CReportGraphRangeWinNotify* pSink, int nId)
{
    m_Flags = flags;
    m_pSink = pSink;
    m_nId = nId;
}

bool CReportGraphRangeWin::GetSelectedRange(CRSGraphAxisData const& axis, double& dLow,
                                            double& dHigh) const
{
    if (!m_Main || axis.m_nId != m_Main->m_X.m_nId)
        return false;
    dLow = m_dMarker1;
    dHigh = m_dMarker2;
    if (!axis.m_bLinear && m_dMarker1 == 0.0)
        dLow = m_dMarker2;
    return true;
}

CReportGraphRangeWin::SHit CReportGraphRangeWin::HitTestMarkers(SPoint pt) const
{
    SHit h;
    if (!m_Main)
        return h;
    SAxisMap const& x = m_Main->m_X;
    SAxisMap const& y = m_Main->m_Y;
    bool bIn1 = false, bIn2 = false, bInA = false, bInB = false;
    int const p1 = x.ValueToPixelChecked(m_dMarker1, bIn1);
    int const p2 = x.ValueToPixelChecked(m_dMarker2, bIn2);
    int const yA = y.ValueToPixelChecked(y.m_dMin, bInA);
    int const yB = y.ValueToPixelChecked(y.m_dMax, bInB);
    if (!bInA || !bInB)
        return h;
    bool const bLevel = std::min(yA, yB) <= pt.m_y && pt.m_y <= std::max(yA, yB);
    h.m_bNear1 = bIn1 && std::abs(p1 - pt.m_x) < eNearMarker && bLevel;
    h.m_bNear2 = bIn2 && std::abs(p2 - pt.m_x) < eNearMarker && bLevel;
    if ((bIn1 && bIn2) || !bLevel)
        return h;
    SRect const& rc = m_Main->m_rcPlot;
    int const lo = std::min(rc.m_left, rc.m_right);
    int const hi = std::max(rc.m_left, rc.m_right);
    h.m_bLeftZone = lo - eZoneOuter < pt.m_x && pt.m_x < lo - 1;
    h.m_bRightZone = hi + 1 < pt.m_x && pt.m_x < hi + eZoneOuter;
    auto const offAxis = [&](double d, bool bIn)
    { return !bIn && ((d < x.m_dMin && h.m_bLeftZone) || (d > x.m_dMax && h.m_bRightZone)); };
    h.m_bNear1 = h.m_bNear1 || offAxis(m_dMarker1, bIn1);
    h.m_bNear2 = h.m_bNear2 || offAxis(m_dMarker2, bIn2);
    return h;
}

void CReportGraphRangeWin::PaintOver(IDeviceContext& dc, SPainters const& painters)
{
    CRSGraphAxisView const* pX = nullptr;
    CRSGraphAxisView const* pY = nullptr;
    for (auto const& [nId, pView] : painters.m_Axes)
    {
        std::uint8_t const nKind = pView->GetAxis().m_nKind;
        if (nKind == CRSGraphAxisData::eBottom && !pX)
            pX = pView.get();
        else if (nKind == CRSGraphAxisData::eLeft && !pY)
            pY = pView.get();
    }
    m_Main.reset();
    if (!pX || !pY)
        return;
    m_Main =
        SMainAxes{MapOf(*pX, painters.m_rcPlot), MapOf(*pY, painters.m_rcPlot), painters.m_rcPlot};
    if (!m_bRangeShown)
        return;
    SAxisMap const& x = m_Main->m_X;
    SAxisMap const& y = m_Main->m_Y;
    bool bInA = false, bInB = false;
    int yA = y.ValueToPixelChecked(y.m_dMin, bInA);
    int yB = y.ValueToPixelChecked(y.m_dMax, bInB);
    if (!bInA || !bInB)
        return;
    SRect const& rc = painters.m_rcPlot;
    yA = std::clamp(yA, rc.m_top, rc.m_bottom - 1);
    yB = std::clamp(yB, rc.m_top, rc.m_bottom - 1);
    SPen const pen{ePenSolid, 2, MakeRgb(0, 0, 255)};
    SHit const hit = HitTestMarkers(m_ptMouse);
    int const lo = std::min(rc.m_left, rc.m_right);
    int const hi = std::max(rc.m_left, rc.m_right);
    for (int i = 0; i < 2; ++i)
    {
        bool bIn = false;
        int p = x.ValueToPixelChecked(i == 0 ? m_dMarker1 : m_dMarker2, bIn);
        if (!bIn)
        {
            // Off the axis, a marker shows beside the plot only while the mouse is over it.
            if (!(i == 0 ? hit.m_bNear1 : hit.m_bNear2))
                continue;
            if (hit.m_bLeftZone)
                p = lo - eZoneLine;
            else if (hit.m_bRightZone)
                p = hi + eZoneLine;
            else
                continue;
        }
        dc.DrawPenLine({p, yA}, {p, yB}, pen);
    }
}

bool CReportGraphRangeWin::TogglePointAt(SPoint pt)
{
    CReportGraphData* pGraph = GetGraph();
    if (!m_Main || !pGraph || pGraph->GetCurves().empty())
        return false;
    CRSGraphCurveData const& curve = *pGraph->GetCurves().front();
    CDataSetColumn const* pXs = curve.GetSlot(0).m_pColumn;
    CDataSetColumn const* pYs = curve.GetSlot(1).m_pColumn;
    if (!curve.GetSlot(0).m_bInUse || !curve.GetSlot(1).m_bInUse || !pXs || !pYs ||
        pXs->GetNumbers().empty() || pYs->GetNumbers().empty())
        return false;
    std::vector<double> const& xs = pXs->GetNumbers();
    std::vector<double> const& ys = pYs->GetNumbers();
    std::size_t const n = std::min(xs.size(), ys.size());
    std::size_t iBest = n;
    long long nBest = std::numeric_limits<long long>::max();
    SPoint ptBest;
    for (std::size_t i = 0; i < n; ++i)
    {
        bool bInX = false, bInY = false;
        int const px = m_Main->m_X.ValueToPixelChecked(xs[i], bInX);
        int const py = m_Main->m_Y.ValueToPixelChecked(ys[i], bInY);
        if (!bInX || !bInY)
            continue;
        long long const dx = px - pt.m_x, dy = py - pt.m_y;
        if (dx * dx + dy * dy < nBest)
        {
            nBest = dx * dx + dy * dy;
            iBest = i;
            ptBest = {px, py};
        }
    }
    SRect const& rc = m_Main->m_rcPlot;
    if (iBest == n || ptBest.m_x < rc.m_left || ptBest.m_x >= rc.m_right || ptBest.m_y < rc.m_top ||
        ptBest.m_y >= rc.m_bottom || std::abs(ptBest.m_x - pt.m_x) > ePointReach ||
        std::abs(ptBest.m_y - pt.m_y) > ePointReach)
        return false;
    if (m_Flags.size() != xs.size())
        m_Flags.assign(xs.size(), 0);
    m_Flags[iBest] = m_Flags[iBest] == 0 ? 1 : 0;
    if (m_pSink)
        m_pSink->OnPointsExcluded(m_nId, m_Flags);
    return true;
}

std::optional<SPoint> CReportGraphRangeWin::GetPointPixel(std::size_t i) const
{
    CReportGraphData* pGraph = GetGraph();
    if (!m_Main || !pGraph || pGraph->GetCurves().empty())
        return std::nullopt;
    CRSGraphCurveData const& curve = *pGraph->GetCurves().front();
    CDataSetColumn const* pXs = curve.GetSlot(0).m_bInUse ? curve.GetSlot(0).m_pColumn : nullptr;
    CDataSetColumn const* pYs = curve.GetSlot(1).m_bInUse ? curve.GetSlot(1).m_pColumn : nullptr;
    if (!pXs || !pYs || i >= pXs->GetNumbers().size() || i >= pYs->GetNumbers().size())
        return std::nullopt;
    bool bInX = false, bInY = false;
    SPoint const pt{m_Main->m_X.ValueToPixelChecked(pXs->GetNumbers()[i], bInX),
                    m_Main->m_Y.ValueToPixelChecked(pYs->GetNumbers()[i], bInY)};
    SRect const& rc = m_Main->m_rcPlot;
    if (!bInX || !bInY || pt.m_x < rc.m_left || pt.m_x >= rc.m_right || pt.m_y < rc.m_top ||
        pt.m_y >= rc.m_bottom)
        return std::nullopt;
    return pt;
}

void CReportGraphRangeWin::SetCursor(unsigned int uId)
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().SetCursorResource(pWnd->GetHandle(), uId);
}

void CReportGraphRangeWin::MouseMove(SPoint pt)
{
    if (m_nState == eDragMarker1 || m_nState == eDragMarker2)
    {
        if (!m_Main)
            return;
        SRect const& rc = m_Main->m_rcPlot;
        int const x = std::clamp(pt.m_x, rc.m_left, rc.m_right - 1);
        (m_nState == eDragMarker1 ? m_dMarker1 : m_dMarker2) = m_Main->m_X.PixelToValue(x);
        Invalidate();
        return;
    }
    SHit const hit = HitTestMarkers(pt);
    if (hit.m_bNear1 || hit.m_bNear2)
    {
        if (m_nState != eOverMarker1 && m_nState != eOverMarker2)
            SetCursor(eCursorSizeWE);
        m_nState = hit.m_bNear1 ? eOverMarker1 : eOverMarker2;
    }
    else
    {
        if (m_nState != eIdle)
            SetCursor(0);
        m_nState = eIdle;
    }
    Invalidate();
}

TLResult CReportGraphRangeWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (IsSelectable() &&
        (msg.m_uMsg == eWmMouseMove || msg.m_uMsg == eWmLButtonDown || msg.m_uMsg == eWmLButtonUp))
    {
        SPoint const pt{static_cast<std::int16_t>(msg.m_lParam & 0xFFFF),
                        static_cast<std::int16_t>((msg.m_lParam >> 16) & 0xFFFF)};
        unsigned int const uKeys = static_cast<unsigned int>(msg.m_wParam);
        bool const bDragging = m_nState == eDragMarker1 || m_nState == eDragMarker2;
        if (msg.m_uMsg == eWmMouseMove)
        {
            m_ptMouse = pt;
            if (m_bRangeShown && !IsBandActive())
            {
                MouseMove(pt);
                return 0;
            }
        }
        else if (msg.m_uMsg == eWmLButtonDown)
        {
            if (m_bRangeShown && (m_nState == eOverMarker1 || m_nState == eOverMarker2))
            {
                HoldChanges(true);
                wnd.GetModel().SetCapture(wnd.GetHandle());
                m_nState += 2;
                return 0;
            }
            if (m_nState != eIdle)
                return 0;
            if ((uKeys & eMkControl) != 0)
            {
                TogglePointAt(pt);
                return 0;
            }
        }
        else if (bDragging)
        {
            HoldChanges(false);
            wnd.GetModel().ReleaseCapture();
            if (m_Main && pt.m_x >= m_Main->m_rcPlot.m_left && pt.m_x < m_Main->m_rcPlot.m_right)
            {
                (m_nState == eDragMarker1 ? m_dMarker1 : m_dMarker2) =
                    m_Main->m_X.PixelToValue(pt.m_x);
                Invalidate();
            }
            // Still over the marker as far as the cursor goes: the move below turns it back
            // to the arrow when the release is elsewhere.
            m_nState -= 2;
            MouseMove(pt);
            return 0;
        }
    }
    return CReportGraphWin::WindowProc(wnd, msg, next);
}
