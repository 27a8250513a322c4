#include "graphlegendview.h"

#include "rptdrawfont.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace
{
std::vector<std::wstring> LinesOf(std::wstring const& s)
{
    std::vector<std::wstring> lines;
    if (s.empty())
        return lines;
    std::wistringstream is(s);
    std::wstring line;
    while (std::getline(is, line))
        lines.push_back(line);
    return lines;
}
} // namespace

CRSGraphLegendView::CRSGraphLegendView(SRSGraphLegendData const& legend, TCurveViews const& curves)
    : m_Legend(legend), m_Curves(curves)
{
}

bool CRSGraphLegendView::IsStacked(int nMode)
{
    return nMode == 1 || nMode == 3 || nMode == 4;
}

SFontDesc CRSGraphLegendView::Font(IDeviceContext& dc) const
{
    return FontOf(m_Legend.m_Font, dc.GetDeviceCaps().m_iDpiY);
}

std::vector<CRSGraphCurveView*> CRSGraphLegendView::Eligible() const
{
    std::vector<CRSGraphCurveView*> v;
    for (std::size_t i = 0; i < m_Curves.size(); ++i)
    {
        CRSGraphCurveView* p = m_Curves[i].get();
        CRSGraphCurveData const& c = p->GetCurve();
        if (c.m_sName.Text().empty() || p->GetPointCount() == 0)
            continue;
        bool const bSeen =
            std::any_of(m_Curves.begin(), m_Curves.begin() + i,
                        [&c](std::shared_ptr<CRSGraphCurveView> const& q)
                        {
                            CRSGraphCurveData const& e = q->GetCurve();
                            return e.m_sName == c.m_sName && e.m_nGraphType == c.m_nGraphType &&
                                   e.m_nLineStyle == c.m_nLineStyle && e.m_crLine == c.m_crLine &&
                                   e.m_nMarker == c.m_nMarker;
                        });
        if (!bSeen)
            v.push_back(p);
    }
    return v;
}

void CRSGraphLegendView::Measure(IDeviceContext& dc, int iAvailableWidth)
{
    m_iWidth = m_iHeight = 0;
    int const nMode = m_Legend.m_nMode;
    if (nMode == 0)
        return;
    dc.SaveState();
    dc.SelectFont(Font(dc));
    std::vector<CRSGraphCurveView*> const entries = Eligible();
    int iWidest = 0;
    int iHighest = 0;
    int iSumWidth = 0;
    int iSumHeight = 0;
    for (CRSGraphCurveView* p : entries)
    {
        p->MeasureLegendEntry(dc);
        iWidest = std::max(iWidest, p->GetTotalWidth());
        iHighest = std::max(iHighest, p->GetTotalHeight());
        iSumWidth += p->GetTotalWidth();
        iSumHeight += p->GetTotalHeight();
    }
    dc.RestoreState();
    if (IsGrid(nMode))
    {
        m_nEntryWidth = iWidest;
        m_nEntryHeight = iHighest;
        m_nColumns = iWidest > 0 ? std::max(1, iAvailableWidth / iWidest) : 1;
        int const nRows = (static_cast<int>(entries.size()) + m_nColumns - 1) / m_nColumns;
        m_iHeight = nRows * iHighest;
        m_iWidth = iWidest * m_nColumns;
    }
    else if (IsStacked(nMode))
    {
        m_iHeight = iSumHeight;
        m_iWidth = iWidest;
    }
    else
    {
        m_iHeight = iHighest;
        m_iWidth = iSumWidth;
    }
}

void CRSGraphLegendView::Draw(IDeviceContext& dc, int x, int y) const
{
    int const nMode = m_Legend.m_nMode;
    if (nMode == 0)
        return;
    if (IsRight(nMode))
        x -= m_iWidth;
    if (IsAbove(nMode))
        y -= m_iHeight;
    dc.SaveState();
    dc.SelectFont(Font(dc));
    int k = 0;
    for (CRSGraphCurveView const* p : Eligible())
    {
        if (IsGrid(nMode))
            p->DrawLegendEntry(dc, x + (k % m_nColumns) * m_nEntryWidth,
                               y + (k / m_nColumns) * m_nEntryHeight);
        else if (IsStacked(nMode))
        {
            p->DrawLegendEntry(dc, x, y);
            y += p->GetTotalHeight();
        }
        else
        {
            p->DrawLegendEntry(dc, x, y);
            x += p->GetTotalWidth();
        }
        ++k;
    }
    dc.RestoreState();
}

CRSGraphTitleView::CRSGraphTitleView(CReportTextData const& title, CReportTextData const& subtitle,
                                     int const& iAreaWidth)
    : m_iAreaWidth(iAreaWidth), m_Title(title), m_Subtitle(subtitle)
{
}

void CRSGraphTitleView::Measure(IDeviceContext& dc, bool* pHeightChanged, bool* pWidthChanged)
{
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    dc.SaveState();
    dc.SelectFont(FontOf(m_Title.GetFont(), iDpi));
    std::wstring const sTitle = m_Title.GetText().Text();
    int const tw = dc.TextWidth(sTitle);
    int const th = sTitle.empty() ? 0 : dc.LineHeight();
    dc.SelectFont(FontOf(m_Subtitle.GetFont(), iDpi));
    int iSubHeight = 0;
    int iSubWidth = 0;
    for (std::wstring const& line : LinesOf(m_Subtitle.GetText().Text()))
    {
        iSubHeight += dc.LineHeight();
        iSubWidth = std::max(iSubWidth, dc.TextWidth(line));
    }
    dc.RestoreState();
    int const a = static_cast<int>(m_iAreaWidth * 0.75);
    int const nLines = a > 0 ? std::max(1, (tw + a - 1) / a) : 1;
    int const iTitleHeight = nLines * (th * 6 / 4);
    int const iTotal = iTitleHeight + iSubHeight;
    int const iLargest = std::max(a, iSubWidth);
    if (pHeightChanged)
        *pHeightChanged = iTotal != m_iTotalHeight;
    if (pWidthChanged)
        *pWidthChanged = iLargest != m_iLargestWidth;
    m_iTotalHeight = iTotal;
    m_iLargestWidth = iLargest;
    m_iTitleHeight = iTitleHeight;
    m_iWrapWidth = a;
    m_iSubtitleWidth = iSubWidth;
}

void CRSGraphTitleView::SetPlotRect(int iLeft, int iBottom, int iRight, int iTop)
{
    m_iLeft = iLeft;
    m_iBottom = iBottom;
    m_iRight = iRight;
    m_iTop = iTop;
}

void CRSGraphTitleView::Draw(IDeviceContext& dc, int iAbove) const
{
    int const iDpi = dc.GetDeviceCaps().m_iDpiY;
    int const x0 = (m_iLeft + m_iRight - m_iWrapWidth) / 2;
    int y = m_iTop - (m_iTotalHeight + iAbove);
    dc.SaveState();
    dc.SelectFont(FontOf(m_Title.GetFont(), iDpi));
    dc.SetTextColor(m_Title.GetFont().GetColor());
    dc.DrawText({x0, y, x0 + m_iWrapWidth, y + m_iTitleHeight}, m_Title.GetText().Text(),
                eDtCenter | eDtWordBreak | eDtNoPrefix);
    y += m_iTitleHeight;
    dc.SelectFont(FontOf(m_Subtitle.GetFont(), iDpi));
    dc.SetTextColor(m_Subtitle.GetFont().GetColor());
    for (std::wstring const& line : LinesOf(m_Subtitle.GetText().Text()))
    {
        int const w = dc.TextWidth(line);
        int const h = dc.LineHeight();
        int const x = (m_iLeft + m_iRight - w) / 2;
        dc.DrawText({x, y, x + w, y + h}, line, eDtLeft | eDtSingleLine | eDtNoPrefix);
        y += h;
    }
    dc.RestoreState();
}
