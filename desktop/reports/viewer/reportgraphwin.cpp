#include "reportgraphwin.h"

#include "curvedefaults.h"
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
    SPainters painters;
    return Layout(dc, painters);
}

void CReportGraphWin::BuildPainters(SPainters& p) const
{
    CReportGraphData const* pGraph = GetGraph();
    for (auto const& e : pGraph->GetAxes())
        if (e.m_pAxis->IsVisible())
            p.m_Axes.emplace(e.m_pAxis->m_nId, std::make_unique<CRSGraphAxisView>(*e.m_pAxis));
    auto const find = [&p](std::uint32_t nId) -> CRSGraphAxisView const*
    {
        auto const it = p.m_Axes.find(nId);
        return it == p.m_Axes.end() ? nullptr : it->second.get();
    };
    for (auto const& pCurve : pGraph->GetCurves())
    {
        CRSGraphAxisView const* pX = find(pCurve->GetSlot(0).m_nAxisId);
        CRSGraphAxisView const* pY = find(pCurve->GetSlot(1).m_nAxisId);
        if (pCurve->m_bShown && pX && pY)
            p.m_Curves.push_back(std::make_shared<CRSGraphCurveView>(*pCurve, *pX, *pY));
    }
    for (auto const& pOverlay : pGraph->GetOverlays())
    {
        CRSGraphAxisView const* pX = find(pOverlay->m_nXAxisId);
        CRSGraphAxisView const* pY = find(pOverlay->m_nYAxisId);
        if (pOverlay->m_bShown && pX && pY)
            p.m_Overlays.push_back(std::make_unique<CRSGraphOverlayView>(*pOverlay, *pX, *pY));
    }
    if (CRSGraphSurfaceData const* pSurface = pGraph->GetSurface();
        pSurface && pSurface->GetYCount() > 1)
    {
        CRSGraphAxisView const* pX = find(pSurface->m_nXAxisId);
        CRSGraphAxisView const* pY = find(pSurface->m_nYAxisId);
        CRSGraphAxisView const* pZ = find(pSurface->m_nZAxisId);
        if (pX && pY && pZ)
            p.m_pSurface = std::make_unique<CRSGraphSurfaceView>(*pSurface, *pX, *pY, *pZ);
    }
    if (pGraph->GetTitleItem() && pGraph->GetSubtitleItem())
        p.m_pTitle = std::make_unique<CRSGraphTitleView>(
            *pGraph->GetTitleItem(), *pGraph->GetSubtitleItem(), p.m_iAreaWidth);
    p.m_pLegend = std::make_unique<CRSGraphLegendView>(pGraph->m_Legend, p.m_Curves);
}

SRect CReportGraphWin::Layout(IDeviceContext& dc, SPainters& p) const
{
    SRect plot = GetPlotRect();
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return plot;
    BuildPainters(p);
    CReportDataItemBase const* pItem = GetItem();
    p.m_iAreaWidth = pItem->GetRect().Width();
    int const nMode = pGraph->m_Legend.m_nMode;
    SRect const rcArea = plot;
    int iLegendWidth = 0;
    int iLegendHeight = 0;
    // Measured unplaced, then placed and measured again: the ticks follow the plot's size.
    for (int iPass = 0; iPass < 2; ++iPass)
    {
        plot = rcArea;
        int iRoomLeft = 0;
        for (auto const& [nId, pView] : p.m_Axes)
        {
            pView->Measure(dc, rcArea.Width(), rcArea.Height(), nullptr, nullptr);
            // The left axes' labels and titles end 2 pixels clear of the window's edge.
            if (pView->GetAxis().m_nKind == CRSGraphAxisData::eLeft)
                iRoomLeft = std::max(iRoomLeft, pView->GetRoom());
        }
        plot.m_left = std::max(plot.m_left, 2 + iRoomLeft);
        if (p.m_pTitle)
        {
            p.m_pTitle->Measure(dc, nullptr, nullptr);
            plot.m_top += p.m_pTitle->GetTotalHeight();
        }
        p.m_pLegend->Measure(dc, std::max(0, plot.Width()));
        iLegendWidth = p.m_pLegend->GetWidth();
        iLegendHeight = p.m_pLegend->GetHeight();
        if (CRSGraphLegendView::IsLeft(nMode))
            plot.m_left += iLegendWidth;
        else if (CRSGraphLegendView::IsRight(nMode))
            plot.m_right -= iLegendWidth;
        else if (CRSGraphLegendView::IsAbove(nMode))
            plot.m_top += iLegendHeight;
        else if (CRSGraphLegendView::IsBelow(nMode))
            plot.m_bottom -= iLegendHeight;
        plot.m_right = std::max(plot.m_right, plot.m_left + 2);
        plot.m_bottom = std::max(plot.m_bottom, plot.m_top + 2);
        for (auto const& [nId, pView] : p.m_Axes)
            pView->SetPlotRect(plot.m_left, plot.m_bottom - 1, plot.m_right - 1, plot.m_top, false);
    }
    int const iLeft = plot.m_left, iBottom = plot.m_bottom - 1, iRight = plot.m_right - 1,
              iTop = plot.m_top;
    for (auto const& pCurve : p.m_Curves)
        pCurve->SetPlotRect(iLeft, iBottom, iRight, iTop);
    for (auto const& pOverlay : p.m_Overlays)
        pOverlay->SetPlotRect(iLeft, iBottom, iRight, iTop);
    if (p.m_pSurface)
        p.m_pSurface->SetPlotRect(iLeft, iBottom, iRight, iTop);
    if (p.m_pTitle)
        p.m_pTitle->SetPlotRect(iLeft, iBottom, iRight, iTop);
    // The legend stands in the room made for it, clear of the axes' own room on that side.
    p.m_iReservedAbove = 0;
    if (CRSGraphLegendView::IsLeft(nMode))
        p.m_ptLegend = {plot.m_left - iLegendWidth, plot.m_top};
    else if (CRSGraphLegendView::IsRight(nMode))
        p.m_ptLegend = {plot.m_right + iLegendWidth, plot.m_top};
    else if (CRSGraphLegendView::IsAbove(nMode))
    {
        p.m_ptLegend = {plot.m_left, plot.m_top};
        p.m_iReservedAbove = iLegendHeight;
    }
    else if (CRSGraphLegendView::IsBelow(nMode))
        p.m_ptLegend = {(plot.m_left + plot.m_right - iLegendWidth) / 2, plot.m_bottom};
    else
        p.m_ptLegend = {plot.m_left + 4, plot.m_top + 4}; // modes that keep no room: inside
    p.m_rcPlot = plot;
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
    SPainters p;
    SRect const rcPlot = Layout(dc, p);
    dc.SetBkMode(eBkTransparent);
    for (auto const& [nId, pView] : p.m_Axes)
        pView->DrawGrid(dc, CRSGraphAxisView::eKeep, CRSGraphAxisView::eKeep);
    for (auto const& [nId, pView] : p.m_Axes)
        pView->Draw(dc);
    if (p.m_pTitle)
        p.m_pTitle->Draw(dc, p.m_iReservedAbove);
    dc.SetClipRect(&rcPlot);
    // The first curve ends on top.
    for (auto it = p.m_Curves.rbegin(); it != p.m_Curves.rend(); ++it)
    {
        (*it)->SetMarkerMode(false);
        (*it)->Draw(dc);
    }
    for (auto const& pOverlay : p.m_Overlays)
        pOverlay->Draw(dc);
    if (p.m_pSurface)
        p.m_pSurface->Draw(dc);
    dc.SetClipRect(nullptr);
    p.m_pLegend->Draw(dc, p.m_ptLegend.m_x, p.m_ptLegend.m_y);
    SCurveDefaults defaults;
    GetCurveDefaults(defaults);
    SPen const frame{ePenSolid, std::max<int>(1, defaults.wFrameWidth), pGraph->m_crFrame};
    dc.DrawPolygon({{rcPlot.m_left, rcPlot.m_top},
                    {rcPlot.m_right - 1, rcPlot.m_top},
                    {rcPlot.m_right - 1, rcPlot.m_bottom - 1},
                    {rcPlot.m_left, rcPlot.m_bottom - 1}},
                   frame, {eBrushHollow, 0, 0});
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
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return;
    if (CReportTextData const* pTitle = pGraph->GetTitleItem())
        os << pTitle->GetText().Text() << L'\n';
    if (CReportTextData const* pSubtitle = pGraph->GetSubtitleItem())
        os << pSubtitle->GetText().Text();
    os << L"\n\n";
    CRecordingDC dc;
    SPainters p;
    Layout(dc, p);
    for (auto const& pCurve : p.m_Curves)
    {
        pCurve->WriteText(os);
        os << L'\n';
    }
    if (p.m_pSurface)
    {
        p.m_pSurface->WriteText(os);
        os << L'\n';
    }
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
