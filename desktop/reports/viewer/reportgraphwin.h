// CReportGraphWin: the window that draws one graph item. So far it draws what a live graph
// uses: the shown axes (linear scale, tick labels, titles, both grid-line styles in the grid
// colour) and the shown curves (lines between points, markers, linked curves), and rescales
// on notice 5. It keeps nothing of the graph: every paint reads the item. A right click on a
// graph that allows interaction asks the handler the owner set, until the viewer's context
// menu takes its place. In a report window it is the graph item's item window.
//
// The plot lies inside the item's rectangle (its top-left corner at the window's origin)
// with fixed margins for the labels and titles.
#pragma once

#include "reportgraph.h"
#include "reportitemview.h"

#include <functional>
#include <utility>

class CReportGraphWin : public CReportDataItemViewBase
{
public:
    enum : int
    {
        eMarginLeft = 64,
        eMarginTop = 24,
        eMarginRight = 80, // the item reaches 46 past the window's parent
        eMarginBottom = 60,
        eTickLength = 4,
        eMarkerHalf = 3,
        eMaxTicks = 50
    };
    struct SRange
    {
        double m_dLow = 0.0;
        double m_dHigh = 1.0;
    };

    CReportGraphData* GetGraph() const;
    void SetContextHandler(std::function<void()> fn) { m_fnContext = std::move(fn); }

    // Where the plot lies in the window.
    SRect GetPlotRect() const;
    // The same, its left edge as far right as the left axes' widest tick label and turned
    // title need, measured in their fonts on the context.
    SRect GetPlotRect(IDeviceContext& dc) const;
    // The range an axis is drawn over: its limits, or the data's, widened to whole ticks
    // where automatic and never empty.
    static SRange GetDrawnRange(CRSGraphAxisData const& axis);
    // The pixel of a value pair on the two axes.
    static SPoint ToPixel(SRect const& rcPlot, SRange const& x, SRange const& y, double dX,
                          double dY, bool fXReversed = false, bool fYReversed = false);
    // The distance between two ticks of a range.
    static double TickStep(double dLow, double dHigh);

    void Paint(IDeviceContext& dc) override;
    bool IsGraphItem() const override { return true; }
    // A graph is drawn at 96 dots per inch whatever the screen has.
    void ReadDeviceResolution(CWnd* pWnd) override;
    void Redraw() override;
    // The screen drawing, scaled to the placement on the page.
    SRect PrintItem(IDeviceContext& dc, int nPage, SRect const& rcArea) override;
    // The title.
    void CopyAsText(std::wostream& os) override;

    // Notice 5 rescales the automatic axes and repaints.
    void OnDataChange(std::uint32_t ulCode) override;

protected:
    void Rescale();
    void OnContextRequest();
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    void DrawAxis(IDeviceContext& dc, CRSGraphAxisData const& axis, SRect const& rcPlot) const;
    void DrawCurve(IDeviceContext& dc, CRSGraphCurveData const& curve, SRect const& rcPlot) const;

    std::function<void()> m_fnContext;
};
