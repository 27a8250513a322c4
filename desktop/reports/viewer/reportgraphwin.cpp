#include "reportgraphwin.h"

#include "rptdrawfont.h"
#include "winpreview.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <ostream>
#include <set>
#include <string>

namespace
{
constexpr TColorRef s_crWhite = MakeRgb(255, 255, 255);

enum EGraphTypeBits : std::uint8_t
{
    eDrawLines = 0x01,
    eDrawMarkers = 0x02
};

void DrawMarker(IDeviceContext& dc, SPoint pt, std::uint8_t nMarker, TColorRef cr)
{
    int const h = CReportGraphWin::eMarkerHalf;
    SRect const box{pt.m_x - h, pt.m_y - h, pt.m_x + h + 1, pt.m_y + h + 1};
    switch (nMarker % 9)
    {
    case 0:
        dc.FrameRect(box, cr);
        break;
    case 1:
        dc.FillRect(box, cr);
        break;
    case 2:
        dc.DrawLine({box.m_left, pt.m_y}, {box.m_right, pt.m_y}, cr);
        dc.DrawLine({pt.m_x, box.m_top}, {pt.m_x, box.m_bottom}, cr);
        break;
    case 3:
        dc.DrawLine({box.m_left, box.m_top}, {box.m_right, box.m_bottom}, cr);
        dc.DrawLine({box.m_left, box.m_bottom - 1}, {box.m_right, box.m_top - 1}, cr);
        break;
    case 4:
        dc.FrameRect({box.m_left + 1, box.m_top + 1, box.m_right - 1, box.m_bottom - 1}, cr);
        break;
    case 5:
        dc.FillRect({box.m_left + 1, box.m_top + 1, box.m_right - 1, box.m_bottom - 1}, cr);
        break;
    case 6:
        dc.FillRect({pt.m_x - 1, box.m_top, pt.m_x + 2, box.m_bottom}, cr);
        break;
    case 7:
        dc.FillRect({box.m_left, pt.m_y - 1, box.m_right, pt.m_y + 2}, cr);
        break;
    default:
        dc.FrameRect(box, cr);
        dc.FillRect({pt.m_x, pt.m_y, pt.m_x + 1, pt.m_y + 1}, cr);
        break;
    }
}
} // namespace

CReportGraphData* CReportGraphWin::GetGraph() const
{
    CReportDataItemBase* pItem = GetItem();
    return pItem && pItem->GetKind() == CReportDataItemBase::eGraph
               ? static_cast<CReportGraphData*>(pItem)
               : nullptr;
}

SRect CReportGraphWin::GetPlotRect() const
{
    CReportDataItemBase const* pItem = GetItem();
    if (!pItem)
        return {};
    SRect const& rc = pItem->GetRect();
    SRect plot{eMarginLeft, eMarginTop, rc.Width() - eMarginRight, rc.Height() - eMarginBottom};
    plot.m_right = std::max(plot.m_right, plot.m_left + 2);
    plot.m_bottom = std::max(plot.m_bottom, plot.m_top + 2);
    return plot;
}

SRect CReportGraphWin::GetPlotRect(IDeviceContext& dc) const
{
    TAxisViews views;
    return Layout(dc, views);
}

SRect CReportGraphWin::Layout(IDeviceContext& dc, TAxisViews& views) const
{
    SRect plot = GetPlotRect();
    views.clear();
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return plot;
    for (auto const& e : pGraph->GetAxes())
        if (e.m_pAxis->IsVisible())
            views.emplace(e.m_pAxis->m_nId, std::make_unique<CRSGraphAxisView>(*e.m_pAxis));
    SRect const rcArea = plot;
    // Measured unplaced, then placed and measured again: the ticks follow the plot's size.
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        plot = rcArea;
        for (auto const& [nId, pView] : views)
        {
            pView->Measure(dc, rcArea.Width(), rcArea.Height(), nullptr, nullptr);
            // The left axes' labels and titles end 2 pixels clear of the window's edge.
            if (pView->GetAxis().m_nKind == CRSGraphAxisData::eLeft)
                plot.m_left = std::max(plot.m_left, 2 + pView->GetRoom());
        }
        plot.m_right = std::max(plot.m_right, plot.m_left + 2);
        for (auto const& [nId, pView] : views)
            pView->SetPlotRect(plot.m_left, plot.m_bottom - 1, plot.m_right - 1, plot.m_top, false);
    }
    return plot;
}

CReportGraphWin::SRange CReportGraphWin::GetDrawnRange(CRSGraphAxisData const& axis)
{
    CRSGraphAxisData copy = axis;
    CRSGraphAxisView view(copy);
    view.ComputeTicks(CRSGraphAxisView::eMaxMajorTicks);
    return {view.GetMinimum(), view.GetMaximum()};
}

SPoint CReportGraphWin::ToPixel(SRect const& rcPlot, SRange const& x, SRange const& y, double dX,
                                double dY, bool fXReversed, bool fYReversed)
{
    double fx = (dX - x.m_dLow) / (x.m_dHigh - x.m_dLow);
    double fy = (dY - y.m_dLow) / (y.m_dHigh - y.m_dLow);
    if (fXReversed)
        fx = 1.0 - fx;
    if (fYReversed)
        fy = 1.0 - fy;
    // Far-off values are held a little outside the plot, where the clip cuts them.
    fx = std::clamp(fx, -10.0, 11.0);
    fy = std::clamp(fy, -10.0, 11.0);
    return {rcPlot.m_left + static_cast<int>(std::lround(fx * (rcPlot.Width() - 1))),
            rcPlot.m_bottom - 1 - static_cast<int>(std::lround(fy * (rcPlot.Height() - 1)))};
}

void CReportGraphWin::Rescale()
{
    if (CReportGraphData* pGraph = GetGraph())
        pGraph->UpdateAxes();
}

void CReportGraphWin::OnContextRequest()
{
    // The handler may end this window (a dialog runs while the run goes on).
    std::function<void()> const fn = m_fnContext;
    if (fn)
        fn();
}

void CReportGraphWin::Paint(IDeviceContext& dc)
{
    if (CWnd* pWnd = GetSafeWnd())
        dc.FillRect(pWnd->GetClientRect(), s_crWhite);
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return;
    TAxisViews views;
    SRect const rcPlot = Layout(dc, views);
    for (auto const& [nId, pView] : views)
        pView->DrawGrid(dc, CRSGraphAxisView::eKeep, CRSGraphAxisView::eKeep);
    for (auto const& [nId, pView] : views)
        pView->Draw(dc);
    dc.SetClipRect(&rcPlot);
    for (auto const& pFirst : pGraph->GetCurves())
        for (CRSGraphCurveData const* p = pFirst.get(); p; p = p->GetLinkedCurve())
            if (p->m_bShown)
                DrawCurve(dc, *p, views);
    dc.SetClipRect(nullptr);
}

void CReportGraphWin::DrawCurve(IDeviceContext& dc, CRSGraphCurveData const& curve,
                                TAxisViews const& views) const
{
    CRSGraphCurveData::SSlot const& sx = curve.GetSlot(0);
    CRSGraphCurveData::SSlot const& sy = curve.GetSlot(1);
    if (!sx.m_pColumn || !sy.m_pColumn)
        return;
    auto const itX = views.find(sx.m_nAxisId);
    auto const itY = views.find(sy.m_nAxisId);
    if (itX == views.end() || itY == views.end())
        return;
    CRSGraphAxisView const& vx = *itX->second;
    CRSGraphAxisView const& vy = *itY->second;
    std::vector<double> const& xs = sx.m_pColumn->GetNumbers();
    std::vector<double> const& ys = sy.m_pColumn->GetNumbers();
    std::size_t const n = std::min(xs.size(), ys.size());
    std::set<std::uint32_t> const breaks(curve.GetLineBreaks().begin(),
                                         curve.GetLineBreaks().end());
    auto const drawable = [](CRSGraphAxisView const& v, double d)
    { return std::isfinite(d) && (v.IsLinear() || d > 0); };
    auto const finite = [&](std::size_t i) { return drawable(vx, xs[i]) && drawable(vy, ys[i]); };
    auto const scaled = [](CRSGraphAxisView const& v, double d)
    { return v.IsLinear() ? d : std::log10(d); };
    auto const pixel = [&](std::size_t i) -> SPoint {
        return {vx.ValueToPixel(scaled(vx, xs[i])), vy.ValueToPixel(scaled(vy, ys[i]))};
    };
    if ((curve.m_nGraphType & eDrawLines) != 0)
        for (std::size_t i = 1; i < n; ++i)
            if (finite(i - 1) && finite(i) && breaks.count(static_cast<std::uint32_t>(i)) == 0)
                dc.DrawLine(pixel(i - 1), pixel(i), curve.m_crLine);
    if ((curve.m_nGraphType & eDrawMarkers) != 0)
        for (std::size_t i = 0; i < n; ++i)
            if (finite(i))
                DrawMarker(dc, pixel(i), curve.m_nMarker, curve.m_crMarker);
}

void CReportGraphWin::ReadDeviceResolution(CWnd* /*pWnd*/)
{
    m_nResX = 96;
    m_nResY = 96;
}

void CReportGraphWin::Redraw()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

SRect CReportGraphWin::PrintItem(IDeviceContext& dc, int nPage, SRect const& /*rcArea*/)
{
    SPagePlacement const* p = FindPlacement(nPage);
    CReportDataItemBase const* pItem = GetItem();
    if (!p || !pItem || pItem->GetRect().Width() <= 0)
        return {};
    SRect const rc = p->m_rcOnPage;
    // The plot is laid out in the item's hundredths as pixels; the page scales them.
    double const dScale = static_cast<double>(rc.Width()) / pItem->GetRect().Width();
    SRect const clip{rc.m_left, rc.m_top, rc.m_right + 1, rc.m_bottom + 1};
    dc.SetClipRect(&clip);
    CScaledDC scaled(dc, {rc.m_left, rc.m_top}, dScale, SDeviceCaps{});
    Paint(scaled);
    dc.SetClipRect(nullptr);
    return rc;
}

void CReportGraphWin::CopyAsText(std::wostream& os)
{
    if (CReportGraphData const* pGraph = GetGraph())
        if (CReportTextData const* pTitle = pGraph->GetTitleItem())
            os << pTitle->GetText().Text();
}

void CReportGraphWin::OnDataChange(std::uint32_t ulCode)
{
    if (ulCode == eNoticeRescale && !IsHoldingChanges())
        Rescale();
    CReportDataItemViewBase::OnDataChange(ulCode);
}

TLResult CReportGraphWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmRButtonUp && IsSelectable())
    {
        OnContextRequest();
        return 0;
    }
    return CReportDataItemViewBase::WindowProc(wnd, msg, next);
}
