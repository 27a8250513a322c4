#include "graphaxisview.h"

#include "rptdrawfont.h"
#include "winmodel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace
{
constexpr double s_dBelow = 0.99999999;
constexpr double s_dAbove = 1.00000001;
constexpr double s_dPixelLimit = 268435456.0; // 2^28
constexpr double s_adSteps[] = {1.0, 2.0, 5.0};
// Far enough for any double's decade; a step beyond it has under- or overflowed.
constexpr int s_iDecadeLimit = 400;
constexpr int s_iMaxDecimals = 40;
constexpr TColorRef s_crAxisBlack = MakeRgb(0, 0, 0);

enum EAxisGridStyle : std::uint8_t
{
    eAxisGridSolid = 1,
    eAxisGridDotted = 2
};

// A tick step: {1, 2, 5}[i] x 10^m.
struct SStep
{
    int m_i = 0;
    int m_m = 0;
    double Value() const
    {
        if (std::abs(m_m) > s_iDecadeLimit)
            return 0.0;
        return s_adSteps[m_i] * std::pow(10.0, m_m);
    }
    SStep Down(bool bLinear) const
    {
        if (!bLinear && m_m > 1)
            return {0, m_m - 1};
        if (m_i > 0)
            return {m_i - 1, m_m};
        return {2, m_m - 1};
    }
};

int ToPixel(double d)
{
    if (std::isnan(d))
        return static_cast<int>(-s_dPixelLimit);
    return static_cast<int>(std::clamp(d, -s_dPixelLimit, s_dPixelLimit));
}

std::wstring Printf(char const* pszFormat, double d)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, pszFormat, d);
    return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

std::wstring Printf(char const* pszFormat, int n)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, pszFormat, n);
    return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

void DrawTextAt(IDeviceContext& dc, int x, int y, std::wstring const& s)
{
    if (s.empty())
        return;
    int const w = dc.TextWidth(s);
    dc.DrawText({x, y, x + w, y + dc.LineHeight()}, s, eDtLeft | eDtSingleLine | eDtNoPrefix);
}

// A grid line on an opaque background: the gaps of a dotted one take the background's
// colour.
void DrawGridLine(IDeviceContext& dc, SPoint from, SPoint to, std::uint8_t nStyle, TColorRef cr)
{
    dc.SaveState();
    dc.SetBkMode(eBkOpaque);
    dc.DrawPenLine(from, to, SPen{nStyle == eAxisGridDotted ? ePenDot : ePenSolid, 1, cr});
    dc.RestoreState();
}
} // namespace

CRSGraphAxisView::CRSGraphAxisView(CRSGraphAxisData& axis) : m_Axis(axis) {}

void CRSGraphAxisView::SetDataRange(double dMin, double dMax)
{
    if (!std::isfinite(dMin) || !std::isfinite(dMax))
    {
        dMin = m_Axis.m_bLinear ? 0.0 : 1.0;
        dMax = 1.0;
    }
    m_Axis.SetDataRange(dMin, dMax);
}

std::pair<double, double> CRSGraphAxisView::GetDisplayRange() const
{
    double lo = m_Axis.m_bAutoMin ? m_Axis.m_dAutoLow : m_Axis.m_dMin;
    double hi = m_Axis.m_bAutoMax ? m_Axis.m_dAutoHigh : m_Axis.m_dMax;
    if (!std::isfinite(lo) || !std::isfinite(hi))
    {
        lo = m_Axis.m_bLinear ? 0.0 : 1.0;
        hi = 1.0;
    }
    if (!m_Axis.m_bLinear)
    {
        lo = std::max(lo, s_dSmallestLog);
        hi = std::max(hi, s_dSmallestLog);
    }
    hi = std::max(lo, hi);
    if (lo == 0.0 && hi == 0.0)
        hi = 1.0;
    double const w = (std::fabs(hi) + std::fabs(lo)) * 1e-6 * 0.5;
    if (w > hi - lo)
    {
        lo -= w / 2;
        hi += w / 2;
    }
    return {lo, hi};
}

double CRSGraphAxisView::FloorToStep(double v, double s)
{
    return s * std::floor(v / s * (v > 0 ? s_dAbove : s_dBelow));
}

double CRSGraphAxisView::CeilToStep(double v, double s)
{
    return s * std::ceil(v / s * (v > 0 ? s_dBelow : s_dAbove));
}

double CRSGraphAxisView::RoundDownInDecade(double v, double s)
{
    double const l = std::log10(v);
    double const p = std::floor(l);
    double const f = std::pow(10.0, l - p);
    double const f2 = std::floor(f / s * s_dAbove) * s;
    return f2 < 1 ? std::pow(10.0, p) : f2 * std::pow(10.0, p);
}

double CRSGraphAxisView::RoundUpInDecade(double v, double s)
{
    double const l = std::log10(v);
    double const p = std::floor(l);
    double const f = std::pow(10.0, l - p);
    if (f == 1.0)
        return std::pow(10.0, p);
    return std::ceil(f / s * s_dBelow) * s * std::pow(10.0, p);
}

void CRSGraphAxisView::ForEachTick(double dStart, double dEnd, double dStep,
                                   std::function<void(double)> const& visit) const
{
    if (!(dStep > 0) || !std::isfinite(dStep) || !std::isfinite(dStart) || !std::isfinite(dEnd))
        return;
    double const dLimit = dEnd * s_dAbove;
    if (m_Axis.m_bLinear)
    {
        double const dFirst =
            std::ceil(dStart / dStep * (dStart > 0 ? s_dBelow : s_dAbove)) * dStep;
        for (int j = 0; j < eTooManyTicks; ++j)
        {
            double const v = dFirst + j * dStep;
            if (!(v < dLimit))
                break;
            visit(v);
        }
        return;
    }
    if (!(dStart > 0))
        return;
    if (dStart != m_dFirstMajor)
        dStart = RoundUpInDecade(dStart, dStep);
    double const l = std::log10(dStart);
    double p = std::floor(l);
    double f = std::pow(10.0, l - p);
    double const d = std::floor(std::log10(dStep));
    for (int j = 0; j < eTooManyTicks; ++j)
    {
        double const v = f * std::pow(10.0, p);
        if (!(v < dLimit))
            break;
        visit(v);
        if (d >= 1)
            p += d;
        else
        {
            if (f < dStep * 0.5 + 1 && dStep > 1.1)
                f = 0;
            f += dStep;
            if (f > 10 - dStep * 0.5)
            {
                f = 1;
                p += 1;
            }
        }
    }
}

std::vector<double> CRSGraphAxisView::Ticks(double dStart, double dEnd, double dStep) const
{
    std::vector<double> v;
    ForEachTick(dStart, dEnd, dStep, [&v](double d) { v.push_back(d); });
    return v;
}

bool CRSGraphAxisView::NeedsScientificLabels(double dMin, double dMax, double dStep)
{
    auto const exponent = [dStep](double x)
    { return std::floor(std::log10(std::fabs(x != 0.0 ? x : dStep))); };
    auto const outside = [&](double x)
    {
        double const e = exponent(x);
        return !(e >= -5 && e <= 8);
    };
    return outside(dMax) || outside(dMin);
}

int CRSGraphAxisView::ApplyTickSteps(double dMajor, double dMinor, double dLo, double dHi)
{
    if (!(dMajor > 0) || !std::isfinite(dMajor) || !(dMinor > 0))
    {
        m_dMinimum = dLo;
        m_dMaximum = dHi;
        m_dMajorStep = dMajor > 0 && std::isfinite(dMajor) ? dMajor : 0.0;
        m_dMinorStep = 0.0;
        m_dFirstMajor = dLo;
        return eTooManyTicks;
    }
    bool const bAutoMin = m_Axis.m_bAutoMin;
    bool const bAutoMax = m_Axis.m_bAutoMax;
    if (m_Axis.m_bLinear)
    {
        m_dMinimum = bAutoMin ? FloorToStep(dLo, dMinor) : dLo;
        m_dMaximum = bAutoMax ? CeilToStep(dHi, dMinor) : dHi;
        m_dFirstMajor = bAutoMin ? m_dMinimum : CeilToStep(m_dMinimum, dMajor);
    }
    else
    {
        m_dMinimum = bAutoMin ? RoundDownInDecade(dLo, dMinor) : dLo;
        m_dMaximum = bAutoMax ? RoundUpInDecade(dHi, dMinor) : dHi;
        m_dLogMinimum = std::log10(m_dMinimum);
        m_dLogMaximum = std::log10(m_dMaximum);
        if (dMajor <= 10)
            m_dFirstMajor = RoundUpInDecade(m_dMinimum, dMajor);
        else
            m_dFirstMajor = bAutoMin ? m_dMinimum : RoundUpInDecade(m_dMinimum, dMajor);
    }
    m_dMajorStep = dMajor;
    m_bScientific = NeedsScientificLabels(m_dMinimum, m_dMaximum, dMajor);
    m_bMantissaShown = m_Axis.m_bLinear || dMajor < 10;
    if (!std::isfinite(m_dMinimum) || !std::isfinite(m_dMaximum))
        return eTooManyTicks;
    int n = 0;
    ForEachTick(m_dFirstMajor, m_dMaximum, dMajor, [&n](double) { ++n; });
    return n;
}

int CRSGraphAxisView::ComputeTicks(int iTarget)
{
    int const iLimit = std::min<int>(iTarget, eMaxMajorTicks);
    bool const bLinear = m_Axis.m_bLinear;
    auto const [lo, hi] = GetDisplayRange();
    SStep major;
    double const L = bLinear ? std::log10(hi - lo) : 0.0;
    if (bLinear && !std::isfinite(L))
    {
        // The range overflows: no step fits it.
        int const n = ApplyTickSteps(0.0, 0.0, lo, hi);
        m_dMinorStep = 0.0;
        return n;
    }
    if (bLinear)
    {
        double const m = std::floor(L);
        double const f = std::pow(10.0, L - m);
        major = {f < 2 ? 0 : f < 5 ? 1 : 2, static_cast<int>(m)};
    }
    else
        major = {0, static_cast<int>(std::ceil(std::log10(hi)) - std::floor(std::log10(lo)))};
    SStep minor = major.Down(bLinear).Down(bLinear);
    int iCount = ApplyTickSteps(major.Value(), minor.Value(), lo, hi);
    // Each pass steps down once; the decades of a double bound the passes.
    for (int iPass = 0; iPass < 4 * s_iDecadeLimit; ++iPass)
    {
        SStep const major2 = major.Down(bLinear);
        SStep const minor2 = major2.Down(bLinear).Down(bLinear);
        int const iCount2 = ApplyTickSteps(major2.Value(), minor2.Value(), lo, hi);
        if (iCount >= 2 && iCount2 > iLimit)
        {
            iCount = ApplyTickSteps(major.Value(), minor.Value(), lo, hi);
            break;
        }
        major = major2;
        minor = minor2;
        iCount = iCount2;
    }
    m_dMinorStep = minor.Value();
    return iCount;
}

std::wstring CRSGraphAxisView::FormatGroupedNumber(double v, int n)
{
    std::wstring const sSign = v < 0 ? L"-" : L"";
    double const a = std::fabs(v) + 0.5 * std::pow(10.0, -std::max(n, 0));
    double const dWhole = std::floor(a);
    auto I = static_cast<std::uint32_t>(std::clamp(dWhole, 0.0, 4294967295.0));
    std::wstring s;
    while (I > 999)
    {
        s = Printf(",%03d", static_cast<int>(I % 1000)) + s;
        I /= 1000;
    }
    s = sSign + Printf("%d", static_cast<int>(I)) + s;
    if (n > 0)
    {
        s += L'.';
        double g = a - dWhole;
        for (int i = 0; i < std::min(n, s_iMaxDecimals); ++i)
        {
            int const iDigit = std::clamp(static_cast<int>(g * 10), 0, 9);
            s += static_cast<wchar_t>(L'0' + iDigit);
            g = g * 10 - iDigit;
        }
    }
    return s;
}

CRSGraphAxisView::SLabel CRSGraphAxisView::FormatTickLabel(double v, double dStep, bool bLinear,
                                                           bool bScientific, bool bMantissaShown)
{
    if (!bLinear && v > 0)
        dStep = std::min(dStep, 1.0) * std::pow(10.0, std::floor(std::log10(v)));
    if (!(dStep > 0) || !std::isfinite(dStep) || !std::isfinite(v))
        return {L"????", L""};
    double const es = std::floor(std::log10(dStep));
    double ev = es;
    double mv = 0.0;
    if (v != 0.0)
    {
        double const l = std::log10(std::fabs(v));
        ev = std::floor(l);
        mv = std::pow(10.0, l - ev);
    }
    if (bScientific)
    {
        SLabel label;
        if (bMantissaShown)
        {
            int const n = static_cast<int>(std::clamp(ev - es, 0.0, double{s_iMaxDecimals}));
            char szFormat[32];
            std::snprintf(szFormat, sizeof szFormat, v >= 0 ? "%%.%df x 10" : "-%%.%df x 10", n);
            label.m_sMantissa = Printf(szFormat, mv);
        }
        else
            label.m_sMantissa = L"10";
        label.m_sExponent = Printf("%d", static_cast<int>(ev));
        return label;
    }
    int const n =
        dStep >= 1
            ? 0
            : static_cast<int>(std::min<double>(std::ceil(std::log10(1 / dStep)), s_iMaxDecimals));
    return {FormatGroupedNumber(v, n), L""};
}

CRSGraphAxisView::SSize CRSGraphAxisView::MeasureTickLabelText(IDeviceContext& dc,
                                                               SLabel const& label)
{
    int const mw = label.m_sMantissa.empty() ? 0 : dc.TextWidth(label.m_sMantissa);
    int const mh = label.m_sMantissa.empty() ? 0 : dc.LineHeight();
    int const ew = label.m_sExponent.empty() ? 0 : dc.TextWidth(label.m_sExponent);
    int const eh = label.m_sExponent.empty() ? 0 : dc.LineHeight();
    return {mw + ew, std::max(eh / 2 + mh, eh)};
}

void CRSGraphAxisView::DrawTickLabelText(IDeviceContext& dc, SLabel const& label, int x, int y,
                                         int iKind)
{
    SSize const size = MeasureTickLabelText(dc, label);
    int const mw = label.m_sMantissa.empty() ? 0 : dc.TextWidth(label.m_sMantissa);
    int const eh = label.m_sExponent.empty() ? 0 : dc.LineHeight();
    int const w = size.m_cx;
    int const h = size.m_cy;
    switch (iKind)
    {
    case CRSGraphAxisData::eBottom:
        x -= w / 2;
        break;
    case CRSGraphAxisData::eTop:
        x -= w / 2;
        y -= h;
        break;
    case CRSGraphAxisData::eRight:
    case CRSGraphAxisData::eDepthBack:
        y -= h / 2;
        break;
    default:
        x -= w;
        y -= h / 2;
        break;
    }
    DrawTextAt(dc, x, y + eh / 2, label.m_sMantissa);
    DrawTextAt(dc, x + mw, y, label.m_sExponent);
}

int CRSGraphAxisView::Dpi(IDeviceContext& dc) const
{
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    return iDpi > 0 ? iDpi : 96;
}

void CRSGraphAxisView::MeasureLabels(IDeviceContext& dc)
{
    if (!m_bPlaced)
        ComputeTicks(eInitialTarget);
    dc.SelectFont(FontOf(m_Axis.m_LabelFont, Dpi(dc)));
    int iExtent = 0;
    int iAlong = 0;
    bool const bVertical =
        m_Axis.m_nKind == CRSGraphAxisData::eLeft || m_Axis.m_nKind == CRSGraphAxisData::eRight;
    ForEachTick(m_dFirstMajor, m_dMaximum, m_dMajorStep,
                [&](double v)
                {
                    SSize const size =
                        MeasureTickLabelText(dc, FormatTickLabel(v, m_dMajorStep, m_Axis.m_bLinear,
                                                                 m_bScientific, m_bMantissaShown));
                    iExtent = std::max(iExtent, bVertical ? size.m_cx : size.m_cy);
                    iAlong = std::max(iAlong, bVertical ? size.m_cy : size.m_cx);
                });
    m_iLabelExtent = iExtent;
    m_iOverhangBefore = m_iOverhangAfter = iAlong / 2 + 1;
}

void CRSGraphAxisView::Measure(IDeviceContext& dc, int iAreaWidth, int iAreaHeight,
                               bool* pSizeChanged, bool* pOverhangChanged)
{
    int const iOldTitle = m_iTitleHeight;
    int const iOldExtent = m_iLabelExtent;
    int const iOldTick = m_iTickLength;
    int const iOldBefore = m_iOverhangBefore;
    int const iOldAfter = m_iOverhangAfter;
    int const iDpi = Dpi(dc);
    bool const bVertical =
        m_Axis.m_nKind == CRSGraphAxisData::eLeft || m_Axis.m_nKind == CRSGraphAxisData::eRight;
    int const iLength = bVertical ? std::abs(m_iTop - m_iBottom) : m_iRight - m_iLeft;
    std::wstring const sTitle = m_Axis.m_sTitle.Text();
    if (sTitle.empty())
    {
        m_iTitleHeight = 0;
        m_iTitleWidth = iLength;
        m_iTitleLines = 1;
        m_iTitleLineHeight = 0;
    }
    else
    {
        // Measured unturned: the lines lie along the axis either way.
        SFontDesc font = FontOf(m_Axis.m_TitleFont, iDpi);
        font.m_iEscapement = 0;
        m_iTitleLineHeight = LineHeightOf(dc, font);
        std::vector<std::wstring> const lines = WordBrokenLines(dc, sTitle, iLength);
        int iWidest = 0;
        for (std::wstring const& s : lines)
            iWidest = std::max(iWidest, dc.TextWidth(s));
        m_iTitleLines = static_cast<int>(lines.size());
        m_iTitleHeight = m_iTitleLines * m_iTitleLineHeight;
        m_iTitleWidth = std::max(iWidest, iLength);
    }
    MeasureLabels(dc);
    dc.SelectFont(SFontDesc{});
    m_iTickLength = dc.TextWidth(L"A");
    if (m_Axis.IsDepth())
    {
        m_iDepthWidth = iAreaWidth / 4;
        m_iDepthHeight = iAreaHeight / 4;
    }
    else
        m_iDepthWidth = m_iDepthHeight = 0;
    if (pSizeChanged)
        *pSizeChanged = m_iTitleHeight != iOldTitle || m_iLabelExtent != iOldExtent ||
                        m_iTickLength != iOldTick;
    if (pOverhangChanged)
        *pOverhangChanged = m_iOverhangBefore != iOldBefore || m_iOverhangAfter != iOldAfter;
}

int CRSGraphAxisView::GetRoom() const
{
    return m_iTickLength + m_iLabelExtent + static_cast<int>(1.5 * m_iTitleHeight);
}

int CRSGraphAxisView::SetPlotRect(int iLeft, int iBottom, int iRight, int iTop, bool bKeepTicks)
{
    m_iLeft = iLeft;
    m_iBottom = iBottom;
    m_iRight = iRight;
    m_iTop = iTop;
    m_bPlaced = true;
    int const iOverhang = std::max(1, std::max(m_iOverhangBefore, m_iOverhangAfter));
    int iTarget = 0;
    switch (m_Axis.m_nKind)
    {
    case CRSGraphAxisData::eBottom:
    case CRSGraphAxisData::eTop:
        iTarget = (iRight - iLeft) / (4 * iOverhang);
        break;
    case CRSGraphAxisData::eDepthFront:
    case CRSGraphAxisData::eDepthBack:
        iTarget = m_iDepthHeight / (4 * iOverhang);
        break;
    default:
        iTarget = (iBottom - iTop) / std::max(1, m_iOverhangBefore + m_iOverhangAfter) / 3;
        break;
    }
    if (!m_Axis.m_bLinear &&
        !(m_Axis.m_nKind == CRSGraphAxisData::eLeft || m_Axis.m_nKind == CRSGraphAxisData::eRight))
        iTarget /= 2;
    if (bKeepTicks)
        return iTarget;
    return ComputeTicks(iTarget);
}

int CRSGraphAxisView::MaxAxisLabelExtent(IDeviceContext& dc,
                                         std::vector<CRSGraphAxisView*> const& views)
{
    if (views.empty())
        return -1;
    int iMax = 0;
    for (CRSGraphAxisView* p : views)
    {
        p->MeasureLabels(dc);
        iMax = std::max(iMax, p->m_iLabelExtent);
    }
    return iMax;
}

double CRSGraphAxisView::Scaled(double v) const
{
    return m_Axis.m_bLinear ? v : std::log10(v);
}

void CRSGraphAxisView::Ends(double& p0, double& p1, double& v0, double& v1) const
{
    bool const bHorizontal = m_Axis.IsHorizontal();
    p0 = bHorizontal ? m_iLeft : m_iBottom;
    p1 = bHorizontal ? m_iRight : m_iTop;
    v0 = m_Axis.m_bLinear ? m_dMinimum : m_dLogMinimum;
    v1 = m_Axis.m_bLinear ? m_dMaximum : m_dLogMaximum;
    if (m_Axis.m_bReversed)
        std::swap(v0, v1);
}

int CRSGraphAxisView::ValueToPixel(double v) const
{
    double p0 = 0, p1 = 0, v0 = 0, v1 = 0;
    Ends(p0, p1, v0, v1);
    if (v1 == v0)
        return ToPixel(p0 + s_dPixelRounding);
    return ToPixel(std::floor((p1 - p0) * (v - v0) / (v1 - v0) + p0 + s_dPixelRounding));
}

int CRSGraphAxisView::ValueToPixelChecked(double v, bool& bInside) const
{
    bInside = m_dMinimum <= v && v <= m_dMaximum && (m_Axis.m_bLinear || v > 0);
    return bInside ? ValueToPixel(Scaled(v)) : 0;
}

double CRSGraphAxisView::PixelToValue(int p) const
{
    double p0 = 0, p1 = 0, v0 = 0, v1 = 0;
    Ends(p0, p1, v0, v1);
    double const v = p1 == p0 ? v0 : (p - p0) * (v1 - v0) / (p1 - p0) + v0;
    return m_Axis.m_bLinear ? v : std::pow(10.0, v);
}

int CRSGraphAxisView::DepthOffsetX(double z) const
{
    double s = Scaled(m_dMinimum);
    double e = Scaled(m_dMaximum);
    if (m_Axis.m_bReversed)
        std::swap(s, e);
    if (e == s)
        return 0;
    return ToPixel(std::trunc((Scaled(z) - s) * m_iDepthWidth / (e - s)));
}

int CRSGraphAxisView::DepthOffsetY(double z) const
{
    double s = Scaled(m_dMinimum);
    double e = Scaled(m_dMaximum);
    if (m_Axis.m_bReversed)
        std::swap(s, e);
    if (e == s)
        return 0;
    return -ToPixel(std::trunc((Scaled(z) - s) * m_iDepthHeight / (e - s)));
}

void CRSGraphAxisView::Draw(IDeviceContext& dc)
{
    Draw(dc, -1);
}

void CRSGraphAxisView::Draw(IDeviceContext& dc, int iPanelIndex)
{
    if (!m_Axis.IsVisible())
        return;
    if (m_Axis.m_nKind != CRSGraphAxisData::eDepthFront)
        DrawTitle(dc, eKeep, eKeep, iPanelIndex);
    DrawAxis(dc, eKeep, eKeep);
}

void CRSGraphAxisView::Draw(IDeviceContext& dc, int iBottom, int iTop, bool bDrawAxis)
{
    if (!m_Axis.IsVisible())
        return;
    if (m_Axis.IsHorizontal() && iBottom != eKeep)
    {
        DrawTitle(dc, iBottom, iTop, -1);
        DrawAxis(dc, iBottom, iTop);
        return;
    }
    if (m_Axis.m_nKind != CRSGraphAxisData::eDepthFront)
        DrawTitle(dc, eKeep, eKeep, -1);
    if (bDrawAxis)
        DrawAxis(dc, eKeep, eKeep);
}

void CRSGraphAxisView::DrawAxis(IDeviceContext& dc, int iBottom, int iTop)
{
    int const iKind = m_Axis.m_nKind;
    int const iBottomEdge = iBottom != eKeep ? iBottom : m_iBottom;
    int const iTopEdge = iTop != eKeep ? iTop : m_iTop;
    TColorRef const cr = m_Axis.m_crAxis;
    dc.SelectFont(FontOf(m_Axis.m_LabelFont, Dpi(dc)));
    dc.SetTextColor(m_Axis.m_LabelFont.GetColor());
    int iLine = 0;
    int iTickEnd = 0;
    switch (iKind)
    {
    case CRSGraphAxisData::eBottom:
        iLine = iBottomEdge + m_iOffset;
        iTickEnd = iLine + m_iTickLength;
        dc.DrawLine({m_iLeft, iLine}, {m_iRight, iLine}, cr);
        break;
    case CRSGraphAxisData::eTop:
        iLine = iTopEdge - m_iOffset;
        iTickEnd = iLine - m_iTickLength;
        dc.DrawLine({m_iLeft, iLine}, {m_iRight, iLine}, cr);
        break;
    case CRSGraphAxisData::eLeft:
        iLine = m_iLeft - m_iOffset;
        iTickEnd = iLine - m_iTickLength;
        dc.DrawLine({iLine, m_iBottom}, {iLine, m_iTop}, cr);
        break;
    case CRSGraphAxisData::eRight:
        iLine = m_iRight + m_iOffset;
        iTickEnd = iLine + m_iTickLength;
        dc.DrawLine({iLine, m_iBottom}, {iLine, m_iTop}, cr);
        break;
    default:
        break;
    }
    bool const bLinear = m_Axis.m_bLinear;
    bool const bHorizontal = m_Axis.IsHorizontal();
    bool const bDepth = m_Axis.IsDepth();
    ForEachTick(m_dFirstMajor, m_dMaximum, m_dMajorStep,
                [&](double v)
                {
                    SLabel const label =
                        FormatTickLabel(v, m_dMajorStep, bLinear, m_bScientific, m_bMantissaShown);
                    if (bDepth)
                    {
                        int const x = m_iRight + DepthOffsetX(v);
                        int const y = m_iBottom + DepthOffsetY(v);
                        dc.DrawLine({x + m_iTickLength, y}, {x, y}, cr);
                        DrawTickLabelText(dc, label, x + m_iTickLength, y, iKind);
                        return;
                    }
                    int const p = ValueToPixel(Scaled(v));
                    if (bHorizontal)
                    {
                        dc.DrawLine({p, iTickEnd}, {p, iLine}, cr);
                        DrawTickLabelText(dc, label, p, iTickEnd, iKind);
                    }
                    else
                    {
                        dc.DrawLine({iTickEnd, p}, {iLine, p}, cr);
                        DrawTickLabelText(dc, label, iTickEnd, p, iKind);
                    }
                });
    double const dMinorStart = bLinear          ? CeilToStep(m_dMinimum, m_dMinorStep)
                               : m_dMinimum > 0 ? RoundUpInDecade(m_dMinimum, m_dMinorStep)
                                                : m_dMinimum;
    int const iMid = (iTickEnd + iLine) / 2;
    ForEachTick(dMinorStart, m_dMaximum, m_dMinorStep,
                [&](double v)
                {
                    if (bDepth)
                    {
                        int const x = m_iRight + DepthOffsetX(v);
                        int const y = m_iBottom + DepthOffsetY(v);
                        dc.DrawLine({x, y}, {x + m_iTickLength / 2, y}, cr);
                        return;
                    }
                    int const p = ValueToPixel(Scaled(v));
                    if (bHorizontal)
                        dc.DrawLine({p, iMid}, {p, iLine}, cr);
                    else
                        dc.DrawLine({iMid, p}, {iLine, p}, cr);
                });
    DrawCursorValues(dc);
}

void CRSGraphAxisView::DrawGrid(IDeviceContext& dc, int iBottom, int iTop)
{
    if (m_Axis.IsDepth() || !m_Axis.IsVisible())
        return;
    int const iBottomEdge = iBottom != eKeep ? iBottom : m_iBottom;
    int const iTopEdge = iTop != eKeep ? iTop : m_iTop;
    bool const bHorizontal = m_Axis.IsHorizontal();
    TColorRef const cr = m_Axis.m_crAxis;
    auto const gridLine = [&](double v, std::uint8_t nStyle)
    {
        int const p = ValueToPixel(Scaled(v));
        if (bHorizontal)
        {
            if (p != m_iLeft && p != m_iRight)
                DrawGridLine(dc, {p, iTopEdge}, {p, iBottomEdge}, nStyle, cr);
        }
        else if (p != m_iBottom && p != m_iTop)
            DrawGridLine(dc, {m_iLeft, p}, {m_iRight, p}, nStyle, cr);
    };
    for (auto const& [nStyle, dStep] : {std::pair{m_Axis.m_nMinorGrid, m_dMinorStep},
                                        std::pair{m_Axis.m_nMajorGrid, m_dMajorStep}})
    {
        std::uint8_t const n = nStyle;
        if (n == eAxisGridSolid || n == eAxisGridDotted)
            ForEachTick(m_dFirstMajor, m_dMaximum, dStep, [&](double v) { gridLine(v, n); });
    }
}

void CRSGraphAxisView::DrawTitle(IDeviceContext& dc, int iBottom, int iTop, int iPanelIndex)
{
    std::wstring const sTitle = m_Axis.m_sTitle.Text();
    if (sTitle.empty())
        return;
    int const iKind = m_Axis.m_nKind;
    int const iBottomEdge = iBottom != eKeep ? iBottom : m_iBottom;
    int const iTopEdge = iTop != eKeep ? iTop : m_iTop;
    int const iCentre = (m_iLeft + m_iRight + m_iOverhangAfter - m_iOverhangBefore) / 2;
    int const iMiddle = (m_iTop + m_iBottom + m_iOverhangBefore - m_iOverhangAfter) / 2;
    int const iOneAndHalf = static_cast<int>(1.5 * m_iTitleHeight);
    int x = 0;
    int y = 0;
    switch (iKind)
    {
    case CRSGraphAxisData::eBottom:
        x = iCentre;
        y = iBottomEdge + m_iOffset + m_iTickLength + m_iLabelExtent;
        break;
    case CRSGraphAxisData::eTop:
        x = iCentre;
        y = iTopEdge - m_iOffset - m_iTickLength - m_iLabelExtent - m_iTitleHeight;
        break;
    case CRSGraphAxisData::eLeft:
        x = m_iLeft - iOneAndHalf - m_iOffset - m_iTickLength - m_iLabelExtent + 1;
        if (iPanelIndex >= 0 && iPanelIndex % 2 == 0)
            x -= eStackedTitleShift;
        y = iMiddle;
        break;
    case CRSGraphAxisData::eRight:
        x = m_iRight + m_iOffset + m_iTickLength + m_iLabelExtent + iOneAndHalf - 1;
        y = iMiddle;
        break;
    default:
        x = m_iRight + m_iOffset + m_iTickLength + m_iLabelExtent + m_iDepthWidth / 2 +
            2 * m_iTitleHeight - 2;
        y = m_iBottom - (m_iDepthHeight + m_iLabelExtent) / 3;
        break;
    }
    SFontDesc const font = FontOf(m_Axis.m_TitleFont, Dpi(dc));
    dc.SelectFont(font);
    dc.SetTextColor(m_Axis.m_TitleFont.GetColor());
    int const n = std::max(1, m_iTitleLines);
    std::size_t const uiPiece = sTitle.size() / static_cast<std::size_t>(n);
    for (int j = 0; j < n; ++j)
    {
        std::wstring const sPiece =
            n == 1 ? sTitle : sTitle.substr(j * uiPiece, j == n - 1 ? std::wstring::npos : uiPiece);
        int const iShift = j * m_iTitleLineHeight;
        int px = x;
        int py = y;
        if (iKind == CRSGraphAxisData::eLeft)
            px += iShift;
        else if (iKind == CRSGraphAxisData::eRight)
            px -= iShift;
        else
            py += iShift;
        // Centred on the anchor, its top at it; a turned line turns about the box's top-left
        // corner, upwards on the left, downwards on the right.
        int const w = dc.TextWidth(sPiece);
        int const h = std::max(1, m_iTitleLineHeight);
        SRect rc{px - w / 2, py, px - w / 2 + w, py + h};
        if (font.m_iEscapement == 900)
            rc = {px, py + w / 2, px + w, py + w / 2 + h};
        else if (font.m_iEscapement == 2700)
            rc = {px, py - w / 2, px + w, py - w / 2 + h};
        dc.DrawText(rc, sPiece, eDtCenter | eDtSingleLine | eDtNoPrefix);
    }
}

void CRSGraphAxisView::ShowCursorValue(CWnd* pWnd, int iCursor, bool bShow, int x, int y)
{
    if ((iCursor != 0 && iCursor != 1) || m_Axis.IsDepth())
        return;
    auto const i = static_cast<std::size_t>(iCursor);
    if (m_abCursorDrawn[i])
    {
        if (pWnd)
            pWnd->Invalidate();
        m_abCursorDrawn[i] = false;
    }
    if (!bShow)
    {
        m_abCursorPending[i] = false;
        return;
    }
    double const v = PixelToValue(m_Axis.IsHorizontal() ? x : y);
    m_aCursorLabels[i] =
        FormatTickLabel(v, m_dMinorStep / 10, m_Axis.m_bLinear, m_bScientific, true);
    // Measured as the label font measures on screen.
    CRecordingDC measure;
    measure.SelectFont(FontOf(m_Axis.m_LabelFont, 96));
    SSize const size = MeasureTickLabelText(measure, m_aCursorLabels[i]);
    int const w = size.m_cx + 2;
    int const h = size.m_cy + 2;
    int iLeft = 0;
    int iTop = 0;
    switch (m_Axis.m_nKind)
    {
    case CRSGraphAxisData::eBottom:
        iLeft = x - w / 2;
        iTop = m_iBottom + m_iOffset + m_iTickLength;
        break;
    case CRSGraphAxisData::eTop:
        iLeft = x - w / 2;
        iTop = m_iTop - m_iOffset - m_iTickLength - h;
        break;
    case CRSGraphAxisData::eLeft:
        iLeft = m_iLeft - m_iOffset - m_iTickLength - w;
        iTop = y - h / 2;
        break;
    default:
        iLeft = m_iRight + m_iOffset + m_iTickLength;
        iTop = y - h / 2;
        break;
    }
    m_aCursorBoxes[i] = {iLeft, iTop, iLeft + w, iTop + h};
    m_abCursorPending[i] = true;
    if (pWnd)
        pWnd->Invalidate();
}

void CRSGraphAxisView::DrawCursorValues(IDeviceContext& dc)
{
    for (std::size_t i = 0; i < 2; ++i)
    {
        if (!m_abCursorPending[i])
            continue;
        SRect const& rc = m_aCursorBoxes[i];
        dc.FillRect(rc, s_crCursorBox);
        dc.FrameRect(rc, s_crAxisBlack);
        dc.SetTextColor(s_crAxisBlack);
        DrawTickLabelText(dc, m_aCursorLabels[i], rc.m_left + 1, (rc.m_top + rc.m_bottom) / 2,
                          CRSGraphAxisData::eRight);
        m_abCursorDrawn[i] = true;
    }
}
