#include "reportgraphwin.h"

#include "curvedefaults.h"
#include "rptdrawfont.h"
#include "winemf.h"
#include "winpicture.h"
#include "winpreview.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <ostream>
#include <set>
#include <sstream>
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
    {
        // Beyond the right axes' labels and titles.
        int iRoomRight = 0;
        for (auto const& [nId, pView] : p.m_Axes)
            if (pView->GetAxis().m_nKind == CRSGraphAxisData::eRight)
                iRoomRight = std::max(iRoomRight, pView->GetRoom());
        p.m_ptLegend = {plot.m_right + iRoomRight + iLegendWidth, plot.m_top};
    }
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

int CReportGraphWin::PanelHeight(int nCurves, int iHeight)
{
    nCurves = std::max(1, nCurves);
    int const iShare = (iHeight - 15 * nCurves - 50) / nCurves;
    return std::max(80, iShare);
}

void CReportGraphWin::LayoutStacked(IDeviceContext& dc, SPainters& p) const
{
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return;
    SRect const& rcItem = GetItem()->GetRect();
    int const iWidth = rcItem.Width();
    int const iPanel = PanelHeight(static_cast<int>(pGraph->GetCurves().size()), rcItem.Height());
    for (auto const& pCurve : pGraph->GetCurves())
    {
        CRSGraphAxisData* pX = pGraph->FindAxis(pCurve->GetSlot(0).m_nAxisId);
        CRSGraphAxisData* pY = pGraph->FindAxis(pCurve->GetSlot(1).m_nAxisId);
        if (!pCurve->m_bShown || !pX || !pY || !pX->IsVisible() || !pY->IsVisible())
            continue;
        SPainters::SPanel panel;
        panel.m_pX = std::make_unique<CRSGraphAxisView>(*pX);
        panel.m_pY = std::make_unique<CRSGraphAxisView>(*pY);
        panel.m_pCurve = std::make_shared<CRSGraphCurveView>(*pCurve, *panel.m_pX, *panel.m_pY);
        p.m_Panels.push_back(std::move(panel));
    }
    // The y labels of all panels take one width, so that the panels' left edges line up.
    std::vector<CRSGraphAxisView*> ys;
    for (auto& panel : p.m_Panels)
    {
        panel.m_pX->Measure(dc, iWidth - 35, iPanel, nullptr, nullptr);
        panel.m_pY->Measure(dc, iWidth - 35, iPanel, nullptr, nullptr);
        ys.push_back(panel.m_pY.get());
    }
    int const iExtent = CRSGraphAxisView::MaxAxisLabelExtent(dc, ys) + 5;
    int iLeftRoom = 0;
    int iRightRoom = 0;
    for (auto& panel : p.m_Panels)
    {
        panel.m_pY->SetLabelExtent(iExtent);
        iLeftRoom = std::max(iLeftRoom, panel.m_pY->GetRoom());
        iRightRoom = std::max(iRightRoom, panel.m_pX->GetOverhang());
    }
    int const iLeft = std::max(1, 35 + iLeftRoom);
    int const iRight = std::max(iLeft + 2, iWidth - iRightRoom);
    int iTop = 15;
    for (auto& panel : p.m_Panels)
    {
        int const iBottom = iTop + iPanel;
        panel.m_rc = {iLeft, iTop, iRight, iBottom};
        panel.m_pX->SetPlotRect(iLeft, iBottom - 1, iRight - 1, iTop, false);
        panel.m_pY->SetPlotRect(iLeft, iBottom - 1, iRight - 1, iTop, false);
        panel.m_pY->SetLabelExtent(iExtent);
        panel.m_pCurve->SetPlotRect(iLeft, iBottom - 1, iRight - 1, iTop);
        iTop = iBottom + 15;
    }
}

CReportGraphWin::SAxisMap CReportGraphWin::MapOf(CRSGraphAxisView const& view, SRect const& rc)
{
    bool const bHorizontal = view.GetAxis().IsHorizontal();
    SAxisMap map;
    map.m_p0 = bHorizontal ? rc.m_left : rc.m_bottom - 1;
    map.m_p1 = bHorizontal ? rc.m_right - 1 : rc.m_top;
    // The painter gives values; a logarithmic axis maps their logarithms linearly.
    auto const scaled = [&view](int p)
    {
        double const v = view.PixelToValue(p);
        return view.IsLinear() ? v : std::log10(v);
    };
    map.m_v0 = scaled(map.m_p0);
    map.m_v1 = scaled(map.m_p1);
    return map;
}

void CReportGraphWin::PaintStacked(IDeviceContext& dc, SPainters& p)
{
    LayoutStacked(dc, p);
    dc.SetBkMode(eBkTransparent);
    int iLowest = 0;
    for (auto const& panel : p.m_Panels)
        iLowest = std::max(iLowest, panel.m_rc.m_bottom);
    SCurveDefaults defaults;
    GetCurveDefaults(defaults);
    SPen const frame{ePenSolid, std::max<int>(1, defaults.wFrameWidth), GetGraph()->m_crFrame};
    m_PanelMaps.clear();
    int k = 0;
    for (auto const& panel : p.m_Panels)
    {
        SRect const& rc = panel.m_rc;
        panel.m_pCurve->SetMarkerMode(false);
        // Only the lowest panel carries the x axis; every panel its grid.
        if (rc.m_bottom == iLowest)
            panel.m_pX->Draw(dc, rc.m_bottom - 1, rc.m_top, true);
        panel.m_pX->DrawGrid(dc, rc.m_bottom - 1, rc.m_top);
        panel.m_pY->Draw(dc, k++);
        panel.m_pY->DrawGrid(dc, CRSGraphAxisView::eKeep, CRSGraphAxisView::eKeep);
        dc.SetClipRect(&rc);
        panel.m_pCurve->Draw(dc);
        dc.SetClipRect(nullptr);
        dc.DrawPolygon({{rc.m_left, rc.m_top},
                        {rc.m_right - 1, rc.m_top},
                        {rc.m_right - 1, rc.m_bottom - 1},
                        {rc.m_left, rc.m_bottom - 1}},
                       frame, {eBrushHollow, 0, 0});
        m_PanelMaps.push_back({rc, panel.m_pX->GetAxis().m_nId, panel.m_pY->GetAxis().m_nId,
                               MapOf(*panel.m_pX, rc), MapOf(*panel.m_pY, rc)});
    }
    if (p.m_Panels.empty())
        return;
    int const iFirstTop = p.m_Panels.front().m_rc.m_top;
    SPen const cross{ePenDot, 1, 0};
    for (int i = 0; i < 2; ++i)
        if (m_abCursor[i])
        {
            SPoint const c = m_aptCursor[i];
            dc.DrawPenLine({m_rcPlotDrawn.m_left, c.m_y}, {m_rcPlotDrawn.m_right, c.m_y}, cross);
            dc.DrawPenLine({c.m_x, iFirstTop}, {c.m_x, iLowest}, cross);
            // The y value in the panel of the cursor, the x value on every panel.
            for (auto const& panel : p.m_Panels)
            {
                panel.m_pX->ShowCursorValue(nullptr, i, true, c.m_x, c.m_y);
                if (panel.m_rc == m_rcPlotDrawn)
                    panel.m_pY->ShowCursorValue(nullptr, i, true, c.m_x, c.m_y);
            }
        }
    for (auto const& panel : p.m_Panels)
    {
        panel.m_pX->DrawCursorValues(dc);
        panel.m_pY->DrawCursorValues(dc);
    }
    if (m_bBand)
        dc.DrawFocusRect({std::min(m_ptBandStart.m_x, m_ptBandEnd.m_x),
                          std::min(m_ptBandStart.m_y, m_ptBandEnd.m_y),
                          std::max(m_ptBandStart.m_x, m_ptBandEnd.m_x) + 1,
                          std::max(m_ptBandStart.m_y, m_ptBandEnd.m_y) + 1});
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
    ApplySelectedRanges();
}

void CReportGraphWin::ApplySelectedRanges()
{
    CReportGraphData* pGraph = GetGraph();
    if (!pGraph)
        return;
    for (auto const& e : pGraph->GetAxes())
    {
        CRSGraphAxisData& axis = *e.m_pAxis;
        double dLow = 0, dHigh = 0;
        if (!axis.IsHorizontal() || !GetSelectedRange(axis, dLow, dHigh))
            continue;
        axis.SetDataRange(std::min({dLow, dHigh, axis.m_dAutoLow}),
                          std::max({dLow, dHigh, axis.m_dAutoHigh}));
    }
}

void CReportGraphWin::OnContextRequest()
{
    // The handler may end this window (a dialog runs while the run goes on).
    std::function<void()> const fn = m_fnContext;
    if (fn)
        fn();
}

bool CReportGraphWin::PrepareMenu(CMenu& popup) const
{
    CReportGraphData const* pGraph = GetGraph();
    CWnd const* pWnd = GetSafeWnd();
    if (!pGraph || !pWnd)
        return false;
    CMenu* pCurves = popup.GetSubMenu(3);
    CMenu* pProperties = popup.GetSubMenu(5);
    CMenu* pAxes = popup.GetSubMenu(6);
    if (!pCurves || !pProperties || !pAxes)
        return false;
    pCurves->DeleteItem(0);
    pProperties->DeleteItem(0);
    unsigned int h = 0;
    unsigned int n = 0;
    for (auto const& pCurve : pGraph->GetCurves())
    {
        if (pCurve->IsEmpty(true))
            continue;
        std::wstring const sName = pCurve->m_sName.Text();
        if (!pCurve->m_bShown && h < eMaxMenuCurves)
            pCurves->AppendItem(eCmdShowCurve + h++, sName);
        else if (pCurve->m_bShown && n < eMaxMenuCurves)
        {
            pCurves->AppendItem(eCmdHideCurve + n, sName,
                                CMenu::eChecked | (m_bStacked ? CMenu::eGrayed : 0u));
            pProperties->AppendItem(eCmdCurveProperties + n++, sName);
        }
    }
    // The vertical axes come first, the horizontal ones after the separator.
    unsigned int k = 0;
    std::size_t nPos = 0;
    for (bool bVertical : {true, false})
    {
        if (!bVertical)
            ++nPos;
        for (auto const& e : pGraph->GetAxes())
        {
            CRSGraphAxisData const& axis = *e.m_pAxis;
            if (!axis.IsVisible() || axis.IsDepth() || axis.IsHorizontal() == bVertical)
                continue;
            pAxes->InsertItem(nPos++, eCmdAxisProperties + k++, axis.m_sTitle.Text());
        }
    }
    if (k == 0)
    {
        popup.DeleteItem(6);
        popup.InsertItem(6, eCmdAxisProperties, pWnd->GetModel().LoadString(eNoAxesText),
                         CMenu::eGrayed);
        popup.EnableItemAt(5, false);
    }
    return true;
}

void CReportGraphWin::ShowContextMenu(SPoint pt)
{
    if (m_bBand)
        return;
    auto const prepare = [this](CMenu& popup)
    {
        if (!PrepareMenu(popup))
            return false;
        int iPosition = 0;
        for (CGraphMenuContext* p : m_vpMenuContexts)
            iPosition += p->AddMenuItems(popup, iPosition);
        return true;
    };
    unsigned int const uCommand = TrackItemMenu(eMenuId, pt, prepare);
    if (uCommand == 0)
        return;
    for (CGraphMenuContext* p : m_vpMenuContexts)
        if (p->OnMenuCommand(uCommand))
            return;
    if (CWnd* p = GetSafeWnd())
        p->SendMessage(eWmCommand, uCommand);
}

void CReportGraphWin::OnCurveMenuCommand(unsigned int uId)
{
    CReportGraphData* pGraph = GetGraph();
    if (!pGraph)
        return;
    bool const bShow = uId < eCmdHideCurve;
    unsigned int const uWanted = uId - (bShow ? eCmdShowCurve : eCmdHideCurve);
    unsigned int i = 0;
    for (auto const& pCurve : pGraph->GetCurves())
    {
        if (pCurve->IsEmpty(true) || pCurve->m_bShown == bShow)
            continue;
        if (i++ == uWanted)
        {
            pCurve->SetShown(bShow);
            break;
        }
    }
    ClearCursors();
}

// The data ranges follow the curves; the saved ranges stay those of the graph as it was
// built or read, for the restore.
void CReportGraphWin::AutoScale()
{
    CReportGraphData* pGraph = GetGraph();
    // Stacked: each panel's y axis takes its own curve's values, its x axis goes automatic.
    if (pGraph && m_bStacked)
        for (auto const& pCurve : pGraph->GetCurves())
        {
            CRSGraphAxisData* pX = pGraph->FindAxis(pCurve->GetSlot(0).m_nAxisId);
            CRSGraphAxisData* pY = pGraph->FindAxis(pCurve->GetSlot(1).m_nAxisId);
            CDataSetColumn const* pColumn = pCurve->GetSlot(1).m_pColumn;
            if (!pCurve->m_bShown || !pX || !pY)
                continue;
            pX->m_bAutoMin = pX->m_bAutoMax = true;
            if (pColumn && pColumn->GetCount() > 0)
            {
                pY->m_dMin = pColumn->GetMin();
                pY->m_dMax = pColumn->GetMax();
            }
        }
    if (pGraph)
    {
        for (auto const& e : pGraph->GetAxes())
            if (!e.m_pAxis->IsDepth() && !m_bStacked)
                e.m_pAxis->m_bAutoMin = e.m_pAxis->m_bAutoMax = true;
        pGraph->UpdateRanges();
    }
    ApplySelectedRanges();
    ClearCursors();
}

void CReportGraphWin::RestoreScale()
{
    if (CReportGraphData* pGraph = GetGraph())
    {
        for (auto const& e : pGraph->GetAxes())
            e.m_pAxis->RestoreRange();
        if (!m_bStacked)
            pGraph->UpdateRanges();
    }
    ClearCursors();
}

std::vector<CRSGraphAxisData*> CReportGraphWin::MenuAxes() const
{
    std::vector<CRSGraphAxisData*> v;
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return v;
    for (int iGroup : {0, 1, 2})
        for (auto const& e : pGraph->GetAxes())
        {
            CRSGraphAxisData& axis = *e.m_pAxis;
            int const iOf = axis.IsDepth() ? 2 : axis.IsHorizontal() ? 1 : 0;
            if (axis.IsVisible() && iOf == iGroup)
                v.push_back(&axis);
        }
    return v;
}

void CReportGraphWin::AfterDialog(bool bRescale)
{
    if (CReportGraphData* pGraph = GetGraph(); pGraph && bRescale)
        pGraph->UpdateRanges();
    ClearCursors();
    Invalidate();
}

bool CReportGraphWin::EditTitle()
{
    CReportGraphData* pGraph = GetGraph();
    if (!pGraph || !pGraph->GetTitleItem())
        return true;
    CRSGraphTitleDlg dlg(*pGraph->GetTitleItem());
    int const iResult = dlg.DoModal(CRSGraphTitleDlg::eTemplate, *this, GetSafeWnd());
    if (iResult == eDlgWindowClosed)
        return false;
    if (iResult == eIdOk)
    {
        dlg.Apply(*pGraph->GetTitleItem());
        AfterDialog(false);
    }
    return true;
}

bool CReportGraphWin::EditLegend()
{
    CReportGraphData* pGraph = GetGraph();
    if (!pGraph)
        return true;
    CRSGraphLegendDlg dlg(pGraph->m_Legend);
    int const iResult = dlg.DoModal(CRSGraphLegendDlg::eTemplate, *this, GetSafeWnd());
    if (iResult == eDlgWindowClosed)
        return false;
    if (iResult == eIdOk)
    {
        dlg.Apply(pGraph->m_Legend);
        AfterDialog(false);
    }
    return true;
}

bool CReportGraphWin::EditCurve(unsigned int uIndex)
{
    CReportGraphData* pGraph = GetGraph();
    if (!pGraph)
        return true;
    unsigned int n = 0;
    for (auto const& pCurve : pGraph->GetCurves())
    {
        if (pCurve->IsEmpty(true) || !pCurve->m_bShown || n++ != uIndex)
            continue;
        CRSGraphCurveDlg dlg(*pCurve);
        int const iResult = dlg.DoModal(CRSGraphCurveDlg::eTemplate, *this, GetSafeWnd());
        if (iResult == eDlgWindowClosed)
            return false;
        if (iResult == eIdOk)
        {
            dlg.Apply(*pCurve);
            AfterDialog(false);
        }
        break;
    }
    return true;
}

bool CReportGraphWin::EditAxis(unsigned int uIndex)
{
    std::vector<CRSGraphAxisData*> const axes = MenuAxes();
    if (uIndex >= axes.size())
        return true;
    CRSGraphAxisData& axis = *axes[uIndex];
    SRange const shown = GetDrawnRange(axis);
    CRSGraphAxisDlg dlg(axis, shown.m_dLow, shown.m_dHigh);
    int const iResult = dlg.DoModal(CRSGraphAxisDlg::eTemplate, *this, GetSafeWnd());
    if (iResult == eDlgWindowClosed)
        return false;
    if (iResult == eIdOk)
    {
        dlg.Apply(axis);
        AfterDialog(true);
    }
    return true;
}

bool CReportGraphWin::OnCommand(unsigned int uId)
{
    if (!IsSelectable())
        return false;
    HoldChanges(true);
    // A dialog's window may go while the dialog is open: then nothing of it is touched.
    bool bAlive = true;
    if (uId == eCmdTitle)
        bAlive = EditTitle();
    else if (uId == eCmdLegend)
        bAlive = EditLegend();
    else if (uId >= eCmdCurveProperties && uId < eCmdAxisProperties)
        bAlive = EditCurve(uId - eCmdCurveProperties);
    else if (uId >= eCmdAxisProperties && uId < eCmdAxisProperties + 100)
        bAlive = EditAxis(uId - eCmdAxisProperties);
    if (!bAlive)
        return true;
    if (uId == eCmdTitle || uId == eCmdLegend ||
        (uId >= eCmdCurveProperties && uId < eCmdAxisProperties + 100))
    {
        HoldChanges(false);
        return true;
    }
    bool bDone = true;
    if (uId == eCmdAutoScale)
        AutoScale();
    else if (uId == eCmdRestoreScale)
        RestoreScale();
    else if (uId == eCmdCopyPicture)
        CopyAsMetafile();
    else if (uId == eCmdCopyText)
    {
        std::wostringstream os;
        CopyAsText(os);
        if (CWnd* pWnd = GetSafeWnd())
            pWnd->GetModel().SetClipboardText(os.str());
    }
    else if (uId >= eCmdShowCurve && uId < eCmdCurveProperties)
        OnCurveMenuCommand(uId);
    else
        bDone = false;
    HoldChanges(false);
    return bDone;
}

std::uint8_t CReportGraphWin::PickDistinctMarker(TCurveViews const& curves,
                                                 CRSGraphCurveView const& curve)
{
    if (curve.GetCurve().m_nMarker == SMarkerShape::eNone)
        return SMarkerShape::eNone;
    bool abUsed[10] = {};
    for (auto const& p : curves)
    {
        if (p.get() == &curve)
            continue;
        std::uint8_t const nType = p->GetCurve().m_nGraphType;
        if ((nType == 2 || nType == 3) && p->GetCurve().m_nMarker < 10)
            abUsed[p->GetCurve().m_nMarker] = true;
        else if (p->IsMarkerMode() && p->GetAssignedMarker() < 10)
            abUsed[p->GetAssignedMarker()] = true;
    }
    for (std::uint8_t k = 0; k < 10; ++k)
        if (!abUsed[k])
            return k;
    return 0;
}

void CReportGraphWin::Paint(IDeviceContext& dc)
{
    if (CWnd* pWnd = GetSafeWnd())
        dc.FillRect(pWnd->GetClientRect(), s_crWhite);
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return;
    SPainters p;
    if (m_bStacked)
    {
        PaintStacked(dc, p);
        return;
    }
    SRect const rcPlot = Layout(dc, p);
    dc.SetBkMode(eBkTransparent);
    for (auto const& [nId, pView] : p.m_Axes)
        pView->DrawGrid(dc, CRSGraphAxisView::eKeep, CRSGraphAxisView::eKeep);
    for (auto const& [nId, pView] : p.m_Axes)
        pView->Draw(dc);
    if (p.m_pTitle)
        p.m_pTitle->Draw(dc, p.m_iReservedAbove);
    dc.SetClipRect(&rcPlot);
    // The first curve ends on top. A device of two colours tells line curves apart by
    // markers of their own.
    int const nColors = dc.GetDeviceCaps().m_iColors;
    bool const bMarkLines = nColors > 0 && nColors <= 2 &&
                            std::count_if(p.m_Curves.begin(), p.m_Curves.end(),
                                          [](std::shared_ptr<CRSGraphCurveView> const& c)
                                          { return c->GetCurve().m_nGraphType == 1; }) > 1;
    for (auto const& pCurve : p.m_Curves)
        pCurve->SetMarkerMode(false);
    for (auto it = p.m_Curves.rbegin(); it != p.m_Curves.rend(); ++it)
    {
        if (bMarkLines && (*it)->GetCurve().m_nGraphType == 1)
            (*it)->SetMarkerMode(true, PickDistinctMarker(p.m_Curves, **it));
        (*it)->Draw(dc);
    }
    for (auto const& pOverlay : p.m_Overlays)
        pOverlay->Draw(dc);
    if (p.m_pSurface)
        p.m_pSurface->Draw(dc);
    dc.SetClipRect(nullptr);
    p.m_pLegend->Draw(dc, p.m_ptLegend.m_x, p.m_ptLegend.m_y);
    m_rcPlotDrawn = rcPlot;
    m_AxisMaps.clear();
    for (auto const& [nId, pView] : p.m_Axes)
        m_AxisMaps[nId] = MapOf(*pView, rcPlot);
    // The crosses of the cursors with their values on every axis, and the band while it is
    // dragged.
    SPen const cross{ePenDot, 1, 0};
    for (int i = 0; i < 2; ++i)
        if (m_abCursor[i])
        {
            SPoint const c = m_aptCursor[i];
            dc.DrawPenLine({rcPlot.m_left, c.m_y}, {rcPlot.m_right, c.m_y}, cross);
            dc.DrawPenLine({c.m_x, rcPlot.m_top}, {c.m_x, rcPlot.m_bottom}, cross);
            for (auto const& [nId, pView] : p.m_Axes)
                pView->ShowCursorValue(nullptr, i, true, c.m_x, c.m_y);
        }
    for (auto const& [nId, pView] : p.m_Axes)
        pView->DrawCursorValues(dc);
    if (m_bBand)
        dc.DrawFocusRect({std::min(m_ptBandStart.m_x, m_ptBandEnd.m_x),
                          std::min(m_ptBandStart.m_y, m_ptBandEnd.m_y),
                          std::max(m_ptBandStart.m_x, m_ptBandEnd.m_x) + 1,
                          std::max(m_ptBandStart.m_y, m_ptBandEnd.m_y) + 1});
    PaintOver(dc, p);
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
    SDeviceCaps caps;
    caps.m_iColors = dc.GetDeviceCaps().m_iColors;
    CScaledDC scaled(dc, {rc.m_left, rc.m_top}, dScale, caps);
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

void CReportGraphWin::CopyAsMetafile()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !GetGraph())
        return;
    SRect const rc = pWnd->GetClientRect();
    int const w = std::max(1, rc.Width());
    int const h = std::max(1, rc.Height());
    // One paint gives the picture's pixels and its metafile's records.
    std::string sMetafile;
    auto const draw = [&](IDeviceContext& dc)
    {
        CEmfWriterDC emf(dc, w, h);
        Paint(emf);
        sMetafile = emf.Finish(L"meta");
    };
    SPicture picture;
    CWinModel& model = pWnd->GetModel();
    if (!model.RenderPicture(w, h, draw, picture))
    {
        CRecordingDC dc;
        draw(dc);
        picture.m_iWidth = w;
        picture.m_iHeight = h;
        picture.m_pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h),
                                0xFFFFFFFFu);
    }
    std::wostringstream os;
    CopyAsText(os);
    model.SetClipboardPicture(std::move(sMetafile), picture, os.str());
}

void CReportGraphWin::OnDataChange(std::uint32_t ulCode)
{
    if (ulCode == eNoticeRescale && !IsHoldingChanges())
        Rescale();
    CReportDataItemViewBase::OnDataChange(ulCode);
}

double CReportGraphWin::SAxisMap::ValueAt(int p) const
{
    return m_p1 == m_p0 ? m_v0 : m_v0 + (p - m_p0) * (m_v1 - m_v0) / (m_p1 - m_p0);
}

void CReportGraphWin::Invalidate()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

void CReportGraphWin::ZoomToBand(SPoint a, SPoint b)
{
    CReportGraphData* pGraph = GetGraph();
    if (!pGraph)
        return;
    for (auto const& e : pGraph->GetAxes())
    {
        CRSGraphAxisData& axis = *e.m_pAxis;
        auto const it = m_AxisMaps.find(axis.m_nId);
        if (axis.IsDepth() || it == m_AxisMaps.end())
            continue;
        bool const bHorizontal = axis.IsHorizontal();
        double v0 = it->second.ValueAt(bHorizontal ? a.m_x : a.m_y);
        double v1 = it->second.ValueAt(bHorizontal ? b.m_x : b.m_y);
        if (!axis.m_bLinear)
        {
            v0 = std::pow(10.0, v0);
            v1 = std::pow(10.0, v1);
        }
        axis.m_bAutoMin = axis.m_bAutoMax = false;
        axis.m_dMin = std::min(v0, v1);
        axis.m_dMax = std::max(v0, v1);
    }
    ClearCursors();
    Invalidate();
}

void CReportGraphWin::MoveCursor(int iCursor, bool bShow, SPoint pt)
{
    if (iCursor < 0 || iCursor > 1)
        return;
    SRect const& rc = m_rcPlotDrawn;
    bShow = bShow && pt.m_x >= rc.m_left && pt.m_x < rc.m_right && pt.m_y >= rc.m_top &&
            pt.m_y < rc.m_bottom;
    if (!bShow && !m_abCursor[iCursor])
        return;
    m_abCursor[iCursor] = bShow;
    m_aptCursor[iCursor] = pt;
    Invalidate();
}

void CReportGraphWin::ClearCursors()
{
    m_abCursor[0] = m_abCursor[1] = false;
    Invalidate();
}

void CReportGraphWin::OnLButtonDown(SPoint pt, unsigned int uKeys)
{
    HoldChanges(true);
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().SetCapture(pWnd->GetHandle());
    if (m_bStacked)
    {
        // The band and the cursors stay in the panel they started in, on its axes.
        for (SPanelMap const& panel : m_PanelMaps)
        {
            SRect const& rc = panel.m_rc;
            if (pt.m_x >= rc.m_left && pt.m_x < rc.m_right && pt.m_y >= rc.m_top &&
                pt.m_y < rc.m_bottom)
            {
                m_rcPlotDrawn = rc;
                m_AxisMaps.clear();
                m_AxisMaps[panel.m_nX] = panel.m_x;
                m_AxisMaps[panel.m_nY] = panel.m_y;
                m_bBand = true;
                m_ptBandStart = m_ptBandEnd = pt;
                Invalidate();
                break;
            }
        }
        return;
    }
    if ((uKeys & (eMkShift | eMkControl)) != 0)
        return;
    SRect const& rc = m_rcPlotDrawn;
    if (pt.m_x >= rc.m_left && pt.m_x < rc.m_right && pt.m_y >= rc.m_top && pt.m_y < rc.m_bottom)
    {
        m_bBand = true;
        m_ptBandStart = m_ptBandEnd = pt;
        Invalidate();
    }
}

void CReportGraphWin::OnMouseMove(SPoint pt)
{
    if (!m_bBand)
        return;
    SRect const& rc = m_rcPlotDrawn;
    m_ptBandEnd = {std::clamp(pt.m_x, rc.m_left, rc.m_right - 1),
                   std::clamp(pt.m_y, rc.m_top, rc.m_bottom - 1)};
    Invalidate();
}

void CReportGraphWin::OnLButtonUp(SPoint pt, unsigned int uKeys)
{
    bool const bShift = (uKeys & eMkShift) != 0;
    bool const bCtrl = (uKeys & eMkControl) != 0;
    if (m_bStacked)
    {
        if (!m_bBand)
            MoveCursor(0, false, pt);
        else
        {
            m_bBand = false;
            if (std::abs(m_ptBandEnd.m_x - m_ptBandStart.m_x) > 4 &&
                std::abs(m_ptBandEnd.m_y - m_ptBandStart.m_y) > 4)
                ZoomToBand(m_ptBandStart, m_ptBandEnd);
            else
                MoveCursor(0, true, m_ptBandEnd);
        }
    }
    else if (bShift && !bCtrl)
        MoveCursor(1, true, pt);
    else if (!bCtrl)
    {
        if (!m_bBand)
            ClearCursors();
        else
        {
            m_bBand = false;
            int const w = std::abs(m_ptBandEnd.m_x - m_ptBandStart.m_x);
            int const h = std::abs(m_ptBandEnd.m_y - m_ptBandStart.m_y);
            if (w > 4 && h > 4)
                ZoomToBand(m_ptBandStart, m_ptBandEnd);
            else
            {
                MoveCursor(0, true, m_ptBandEnd);
                MoveCursor(1, false, m_ptBandEnd);
            }
        }
    }
    m_bBand = false;
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().ReleaseCapture();
    HoldChanges(false);
    Invalidate();
}

TLResult CReportGraphWin::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (IsSelectable())
    {
        SPoint const pt{static_cast<std::int16_t>(msg.m_lParam & 0xFFFF),
                        static_cast<std::int16_t>((msg.m_lParam >> 16) & 0xFFFF)};
        unsigned int const uKeys = static_cast<unsigned int>(msg.m_wParam);
        switch (msg.m_uMsg)
        {
        case eWmLButtonDown:
            OnLButtonDown(pt, uKeys);
            return 0;
        case eWmMouseMove:
            OnMouseMove(pt);
            break;
        case eWmLButtonUp:
            OnLButtonUp(pt, uKeys);
            return 0;
        default:
            break;
        }
    }
    if (msg.m_uMsg == eWmKeyUp && IsSelectable())
    {
        // Ctrl+C copies the picture, Shift+F9 opens the menu at the corner.
        CWinModel& model = wnd.GetModel();
        if (msg.m_wParam == 'C' && model.IsKeyDown(eVkControl))
        {
            CopyAsMetafile();
            return 0;
        }
        if (msg.m_wParam == eVkF1 + 8 && model.IsKeyDown(eVkShift))
        {
            ShowContextMenu({0, 0});
            return 0;
        }
    }
    if (msg.m_uMsg == eWmRButtonUp && IsSelectable())
    {
        if (m_fnContext)
            OnContextRequest();
        else
            ShowContextMenu({static_cast<std::int16_t>(msg.m_lParam & 0xFFFF),
                             static_cast<std::int16_t>((msg.m_lParam >> 16) & 0xFFFF)});
        return 0;
    }
    if (msg.m_uMsg == eWmCommand && (msg.m_wParam >> 16) == 0 &&
        OnCommand(static_cast<unsigned int>(msg.m_wParam)))
        return 0;
    return CReportDataItemViewBase::WindowProc(wnd, msg, next);
}
