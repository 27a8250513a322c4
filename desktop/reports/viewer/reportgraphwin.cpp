#include "reportgraphwin.h"

#include "rptdrawfont.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <set>
#include <string>

namespace
{
constexpr TColorRef s_crWhite = MakeRgb(255, 255, 255);
constexpr TColorRef s_crBlack = MakeRgb(0, 0, 0);
// Keeps ticks that land on a limit through rounding.
constexpr double s_dTickSlack = 1e-9;

enum EGridLine : std::uint8_t
{
    eGridNone = 0,
    eGridSolid = 1,
    eGridDotted = 2
};

constexpr int eTurnedDown = 2700; // tenths of a degree: a right axis's title

enum EGraphTypeBits : std::uint8_t
{
    eDrawLines = 0x01,
    eDrawMarkers = 0x02
};

void DrawGridLine(IDeviceContext& dc, SPoint from, SPoint to, std::uint8_t nStyle, TColorRef cr)
{
    if (nStyle == eGridSolid)
    {
        dc.DrawLine(from, to, cr);
        return;
    }
    if (nStyle != eGridDotted)
        return;
    bool const fHorizontal = from.m_y == to.m_y;
    int const iFrom = fHorizontal ? from.m_x : from.m_y;
    int const iTo = fHorizontal ? to.m_x : to.m_y;
    for (int i = iFrom; i < iTo; i += 2)
        if (fHorizontal)
            dc.DrawLine({i, from.m_y}, {i + 1, from.m_y}, cr);
        else
            dc.DrawLine({from.m_x, i}, {from.m_x, i + 1}, cr);
}

std::wstring TickText(double dValue, double dStep)
{
    int const nDecimals =
        dStep >= 1.0 ? 0 : std::min(12, static_cast<int>(std::ceil(-std::log10(dStep) - 1e-9)));
    if (std::fabs(dValue) < dStep * 1e-6)
        dValue = 0.0; // no "-0"
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.*f", nDecimals, dValue);
    return buf;
}

std::vector<double> Ticks(CReportGraphWin::SRange const& r)
{
    std::vector<double> v;
    double const dStep = CReportGraphWin::TickStep(r.m_dLow, r.m_dHigh);
    double const dSlack = dStep * 1e-6;
    double const dFirst = std::ceil(r.m_dLow / dStep - s_dTickSlack) * dStep;
    // Counted, not summed: a step below the values' precision would never get anywhere.
    for (int k = 0; k <= CReportGraphWin::eMaxTicks; ++k)
    {
        double const d = dFirst + k * dStep;
        if (d > r.m_dHigh + dSlack)
            break;
        v.push_back(d);
    }
    return v;
}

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
    SRect plot = GetPlotRect();
    CReportGraphData const* pGraph = GetGraph();
    if (!pGraph)
        return plot;
    int const iDpi = dc.GetDeviceCaps().m_iDpiY > 0 ? dc.GetDeviceCaps().m_iDpiY : 96;
    for (auto const& e : pGraph->GetAxes())
    {
        CRSGraphAxisData const& axis = *e.m_pAxis;
        if (!axis.IsVisible() || axis.IsHorizontal() || axis.m_nKind == CRSGraphAxisData::eRight)
            continue;
        SRange const r = GetDrawnRange(axis);
        double const dStep = TickStep(r.m_dLow, r.m_dHigh);
        dc.SelectFont(FontOf(axis.m_LabelFont, iDpi));
        int iWidest = 0;
        for (double d : Ticks(r))
            iWidest = std::max(iWidest, dc.TextWidth(TickText(d, dStep)));
        // The labels end beside the ticks; 2 pixels stay at the window's edge, and a title
        // turned along the axis lies there, 2 pixels clear of the labels.
        int iNeed = 2 + iWidest + 2 + eTickLength;
        SFontDesc const titleFont = FontOf(axis.m_TitleFont, iDpi);
        if (!axis.m_sTitle.IsEmpty() && titleFont.m_iEscapement != 0 &&
            titleFont.m_iEscapement != eTurnedDown)
            iNeed += LineHeightOf(dc, titleFont) + 2;
        plot.m_left = std::max(plot.m_left, iNeed);
    }
    plot.m_right = std::max(plot.m_right, plot.m_left + 2);
    return plot;
}

double CReportGraphWin::TickStep(double dLow, double dHigh)
{
    double const dSpan = dHigh - dLow;
    if (!(dSpan > 0.0) || !std::isfinite(dSpan))
        return 1.0;
    double const dRaw = dSpan / 5.0;
    double const dPower = std::pow(10.0, std::floor(std::log10(dRaw)));
    double const dMantissa = dRaw / dPower;
    double const dNice = dMantissa < 1.5   ? 1.0
                         : dMantissa < 3.0 ? 2.0
                         : dMantissa < 7.0 ? 5.0
                                           : 10.0;
    return dNice * dPower;
}

CReportGraphWin::SRange CReportGraphWin::GetDrawnRange(CRSGraphAxisData const& axis)
{
    SRange r{axis.m_bAutoMin ? axis.m_dAutoLow : axis.m_dMin,
             axis.m_bAutoMax ? axis.m_dAutoHigh : axis.m_dMax};
    if (!std::isfinite(r.m_dLow) || !std::isfinite(r.m_dHigh))
        r = SRange{};
    if (r.m_dHigh < r.m_dLow)
        std::swap(r.m_dLow, r.m_dHigh);
    if (r.m_dHigh == r.m_dLow)
    {
        // A single value (one cycle) still gets a scale around it.
        double const d = r.m_dLow == 0.0 ? 1.0 : std::fabs(r.m_dLow) * 0.1;
        r.m_dLow -= d;
        r.m_dHigh += d;
    }
    double const dStep = TickStep(r.m_dLow, r.m_dHigh);
    if (axis.m_bAutoMin)
        r.m_dLow = std::floor(r.m_dLow / dStep + s_dTickSlack) * dStep;
    if (axis.m_bAutoMax)
        r.m_dHigh = std::ceil(r.m_dHigh / dStep - s_dTickSlack) * dStep;
    return r;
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
    SRect const rcPlot = GetPlotRect(dc);
    for (auto const& e : pGraph->GetAxes())
        if (e.m_pAxis->IsVisible())
            DrawAxis(dc, *e.m_pAxis, rcPlot);
    dc.SetClipRect(&rcPlot);
    for (auto const& pFirst : pGraph->GetCurves())
        for (CRSGraphCurveData const* p = pFirst.get(); p; p = p->GetLinkedCurve())
            if (p->m_bShown)
                DrawCurve(dc, *p, rcPlot);
    dc.SetClipRect(nullptr);
}

void CReportGraphWin::DrawAxis(IDeviceContext& dc, CRSGraphAxisData const& axis,
                               SRect const& rcPlot) const
{
    int const iDpi = dc.GetDeviceCaps().m_iDpiY > 0 ? dc.GetDeviceCaps().m_iDpiY : 96;
    SRange const r = GetDrawnRange(axis);
    double const dStep = TickStep(r.m_dLow, r.m_dHigh);
    std::vector<double> const ticks = Ticks(r);
    bool const fHorizontal = axis.IsHorizontal();
    bool const fRight = axis.m_nKind == CRSGraphAxisData::eRight;
    SRange const unit{0.0, 1.0};
    auto const at = [&](double d)
    {
        return fHorizontal ? ToPixel(rcPlot, r, unit, d, 0.0, axis.m_bReversed).m_x
                           : ToPixel(rcPlot, unit, r, 0.0, d, false, axis.m_bReversed).m_y;
    };
    auto const gridLine = [&](double d, std::uint8_t nStyle)
    {
        int const i = at(d);
        if (fHorizontal)
            DrawGridLine(dc, {i, rcPlot.m_top}, {i, rcPlot.m_bottom - 1}, nStyle, axis.m_crAxis);
        else
            DrawGridLine(dc, {rcPlot.m_left + 1, i}, {rcPlot.m_right, i}, nStyle, axis.m_crAxis);
    };
    for (double d : ticks)
    {
        gridLine(d, axis.m_nMajorGrid);
        if (d + dStep / 2 <= r.m_dHigh)
            gridLine(d + dStep / 2, axis.m_nMinorGrid);
    }
    if (!ticks.empty() && ticks.front() - dStep / 2 >= r.m_dLow)
        gridLine(ticks.front() - dStep / 2, axis.m_nMinorGrid);

    // The axis line along the plot's edge, its ticks outside.
    if (fHorizontal)
        dc.DrawLine({rcPlot.m_left, rcPlot.m_bottom - 1}, {rcPlot.m_right, rcPlot.m_bottom - 1},
                    s_crBlack);
    else
    {
        int const x = fRight ? rcPlot.m_right - 1 : rcPlot.m_left;
        dc.DrawLine({x, rcPlot.m_top}, {x, rcPlot.m_bottom}, s_crBlack);
    }
    SFontDesc const labelFont = FontOf(axis.m_LabelFont, iDpi);
    int const iLine = LineHeightOf(dc, labelFont);
    dc.SetTextColor(axis.m_LabelFont.GetColor());
    for (double d : ticks)
    {
        int const i = at(d);
        std::wstring const sText = TickText(d, dStep);
        if (fHorizontal)
        {
            int const y = rcPlot.m_bottom - 1;
            dc.DrawLine({i, y}, {i, y + eTickLength + 1}, s_crBlack);
            dc.DrawText({i - 50, y + eTickLength + 2, i + 50, y + eTickLength + 2 + iLine}, sText,
                        eDtCenter | eDtSingleLine | eDtNoPrefix);
        }
        else if (fRight)
        {
            int const x = rcPlot.m_right - 1;
            dc.DrawLine({x, i}, {x + eTickLength + 1, i}, s_crBlack);
            dc.DrawText(
                {x + eTickLength + 3, i - iLine / 2, x + eMarginRight, i - iLine / 2 + iLine},
                sText, eDtLeft | eDtSingleLine | eDtNoPrefix);
        }
        else
        {
            dc.DrawLine({rcPlot.m_left - eTickLength, i}, {rcPlot.m_left, i}, s_crBlack);
            dc.DrawText({0, i - iLine / 2, rcPlot.m_left - eTickLength - 2, i - iLine / 2 + iLine},
                        sText, eDtRight | eDtSingleLine | eDtNoPrefix);
        }
    }
    if (axis.m_sTitle.IsEmpty())
        return;
    SFontDesc const titleFont = FontOf(axis.m_TitleFont, iDpi);
    int const iTitleLine = LineHeightOf(dc, titleFont);
    dc.SetTextColor(axis.m_TitleFont.GetColor());
    if (fHorizontal)
    {
        int const y = rcPlot.m_bottom + eTickLength + 4 + iLine;
        dc.DrawText({rcPlot.m_left, y, rcPlot.m_right, y + iTitleLine}, axis.m_sTitle.Text(),
                    eDtCenter | eDtSingleLine | eDtNoPrefix);
    }
    else if (titleFont.m_iEscapement != 0)
    {
        // Turned along the axis, centred on it; the line turns about its top-left corner.
        int const iWidth = dc.TextWidth(axis.m_sTitle.Text());
        int const yMid = (rcPlot.m_top + rcPlot.m_bottom) / 2;
        SRect const rc =
            titleFont.m_iEscapement == eTurnedDown
                ? SRect{rcPlot.m_right + eMarginRight - 2, yMid - iWidth / 2,
                        rcPlot.m_right + eMarginRight - 2 + iWidth, yMid - iWidth / 2 + iTitleLine}
                : SRect{2, yMid + iWidth / 2, 2 + iWidth, yMid + iWidth / 2 + iTitleLine};
        dc.DrawText(rc, axis.m_sTitle.Text(), eDtLeft | eDtSingleLine | eDtNoPrefix);
    }
    else
    {
        // Above the axis when the font does not turn.
        int const y = std::max(0, rcPlot.m_top - iTitleLine - 4);
        dc.DrawText({4, y, rcPlot.m_right, y + iTitleLine}, axis.m_sTitle.Text(),
                    (fRight ? eDtRight : eDtLeft) | eDtSingleLine | eDtNoPrefix);
    }
}

void CReportGraphWin::DrawCurve(IDeviceContext& dc, CRSGraphCurveData const& curve,
                                SRect const& rcPlot) const
{
    CReportGraphData const* pGraph = GetGraph();
    CRSGraphCurveData::SSlot const& sx = curve.GetSlot(0);
    CRSGraphCurveData::SSlot const& sy = curve.GetSlot(1);
    if (!pGraph || !sx.m_pColumn || !sy.m_pColumn)
        return;
    CRSGraphAxisData const* pX = pGraph->FindAxis(sx.m_nAxisId);
    CRSGraphAxisData const* pY = pGraph->FindAxis(sy.m_nAxisId);
    if (!pX || !pY || !pX->IsVisible() || !pY->IsVisible())
        return;
    SRange const rx = GetDrawnRange(*pX);
    SRange const ry = GetDrawnRange(*pY);
    std::vector<double> const& xs = sx.m_pColumn->GetNumbers();
    std::vector<double> const& ys = sy.m_pColumn->GetNumbers();
    std::size_t const n = std::min(xs.size(), ys.size());
    std::set<std::uint32_t> const breaks(curve.GetLineBreaks().begin(),
                                         curve.GetLineBreaks().end());
    auto const finite = [&](std::size_t i) { return std::isfinite(xs[i]) && std::isfinite(ys[i]); };
    auto const pixel = [&](std::size_t i)
    { return ToPixel(rcPlot, rx, ry, xs[i], ys[i], pX->m_bReversed, pY->m_bReversed); };
    if ((curve.m_nGraphType & eDrawLines) != 0)
        for (std::size_t i = 1; i < n; ++i)
            if (finite(i - 1) && finite(i) && breaks.count(static_cast<std::uint32_t>(i)) == 0)
                dc.DrawLine(pixel(i - 1), pixel(i), curve.m_crLine);
    if ((curve.m_nGraphType & eDrawMarkers) != 0)
        for (std::size_t i = 0; i < n; ++i)
            if (finite(i))
                DrawMarker(dc, pixel(i), curve.m_nMarker, curve.m_crMarker);
}
