// The legend and the title block of a report graph. The legend holds one entry per curve
// look (the first curve of each name and style that has points), in a column, a row or a
// grid as its mode says; the title wraps at three quarters of the drawing area's width and
// the subtitle's lines follow it, centred over the plot.
#pragma once

#include "graphcurveview.h"
#include "graphrecords.h"
#include "reportitem.h"

#include <memory>
#include <vector>

using TCurveViews = std::vector<std::shared_ptr<CRSGraphCurveView>>;

class CRSGraphLegendView
{
public:
    CRSGraphLegendView(SRSGraphLegendData const& legend, TCurveViews const& curves);

    // Where a mode puts the legend.
    static bool IsStacked(int nMode);
    static bool IsLeft(int nMode) { return nMode == 3; }
    static bool IsRight(int nMode) { return nMode == 4; }
    static bool IsAbove(int nMode) { return nMode == 1 || nMode == 2; }
    static bool IsBelow(int nMode) { return nMode == 5; }
    static bool IsGrid(int nMode) { return nMode == 2 || nMode == 5; }

    void Measure(IDeviceContext& dc, int iAvailableWidth);
    // At the anchor: the legend's right edge for a legend right of the plot, its bottom edge
    // for one above, else its top-left corner.
    void Draw(IDeviceContext& dc, int x, int y) const;
    // The painters that get an entry, in list order.
    std::vector<CRSGraphCurveView*> Eligible() const;

    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    int GetColumns() const { return m_nColumns; }

private:
    SFontDesc Font(IDeviceContext& dc) const;

    SRSGraphLegendData const& m_Legend;
    TCurveViews const& m_Curves;
    int m_iHeight = 0;
    int m_iWidth = 0;
    int m_nColumns = 0;
    int m_nEntryWidth = 0;
    int m_nEntryHeight = 0;
};

class CRSGraphTitleView
{
public:
    // The width is that of the window's drawing area, read at each measure.
    CRSGraphTitleView(CReportTextData const& title, CReportTextData const& subtitle,
                      int const& iAreaWidth);
    void Measure(IDeviceContext& dc, bool* pHeightChanged, bool* pWidthChanged);
    void SetPlotRect(int iLeft, int iBottom, int iRight, int iTop);
    // The block ends iAbove pixels above the plot's top.
    void Draw(IDeviceContext& dc, int iAbove) const;

    int GetTotalHeight() const { return m_iTotalHeight; }
    int GetLargestWidth() const { return m_iLargestWidth; }
    int GetTitleHeight() const { return m_iTitleHeight; }
    int GetWrapWidth() const { return m_iWrapWidth; }

private:
    int m_iTotalHeight = 0;
    int m_iLargestWidth = 0;
    int m_iTitleHeight = 0;
    int m_iWrapWidth = 0;
    int m_iSubtitleWidth = 0;
    int m_iLeft = 0;
    int m_iRight = 0;
    int m_iBottom = 0;
    int m_iTop = 0;
    int const& m_iAreaWidth;
    CReportTextData const& m_Title;
    CReportTextData const& m_Subtitle;
};
