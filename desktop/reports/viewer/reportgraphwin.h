// CReportGraphWin: the window that draws one graph item: the shown axes through their
// painters (graphaxisview.h), the title and legend (graphlegendview.h), the shown curves from
// the last to the first, the graph's overlays and its surface (graphcurveview.h), and the
// frame; it rescales on notice 5. It keeps nothing of the graph: every paint builds its
// painters from the item. A right click on a graph that allows interaction asks the handler the
// owner set, until the viewer's context menu takes its place. In a report window it is the graph
// item's item window.
//
// The plot lies inside the item's rectangle (its top-left corner at the window's origin)
// with fixed margins for the labels and titles.
#pragma once

#include "graphaxisview.h"
#include "graphlegendview.h"
#include "graphpropdlg.h"
#include "reportgraph.h"
#include "reportitemview.h"
#include "winmenu.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// What an editor adds to a graph window's context menu: its entries, inserted from a
// position, and the commands it answers itself.
class CGraphMenuContext
{
public:
    virtual ~CGraphMenuContext() = default;
    // The number of entries inserted.
    virtual int AddMenuItems(CMenu& /*menu*/, int /*iPosition*/) { return 0; }
    // True when the command was the contributor's.
    virtual bool OnMenuCommand(unsigned int /*uCommand*/) { return false; }
};

class CReportGraphWin : public CReportDataItemViewBase, public CModalDlgManager
{
public:
    enum : int
    {
        eMarginLeft = 64,
        eMarginTop = 24,
        eMarginRight = 80, // the item reaches 46 past the window's parent
        eMarginBottom = 60,
        eTickLength = 4,
        eMarkerHalf = 3
    };
    enum : unsigned int
    {
        eMenuId = 202,
        eCmdAutoScale = 34019,
        eCmdRestoreScale = 34020,
        eCmdTitle = 34021,
        eCmdLegend = 34022,
        eCmdCopyPicture = 34023,
        eCmdCopyText = 34024,
        eCmdShowCurve = 34100, // + the hidden curve's count
        eCmdHideCurve = 34200, // + the shown curve's count
        eCmdCurveProperties = 34300,
        eCmdAxisProperties = 34400,
        eMaxMenuCurves = 100, // so that no id runs into the next range
        eNoAxesText = 2783
    };
    struct SRange
    {
        double m_dLow = 0.0;
        double m_dHigh = 1.0;
    };

    CReportGraphData* GetGraph() const;
    void SetContextHandler(std::function<void()> fn) { m_fnContext = std::move(fn); }
    // Asked first, in the order added; not owned.
    void AddMenuContext(CGraphMenuContext* pContext) { m_vpMenuContexts.push_back(pContext); }

    // Where the plot lies in the window.
    SRect GetPlotRect() const;
    // The same, its left edge as far right as the left axes' labels and titles need,
    // measured in their fonts on the context.
    SRect GetPlotRect(IDeviceContext& dc) const;
    // The range an axis is drawn over: its limits, or the data's, widened to whole ticks
    // where automatic and never empty.
    static SRange GetDrawnRange(CRSGraphAxisData const& axis);
    // The pixel of a value pair on the two axes.
    static SPoint ToPixel(SRect const& rcPlot, SRange const& x, SRange const& y, double dX,
                          double dY, bool fXReversed = false, bool fYReversed = false);

    // Single plot (false) or one panel per curve (true).
    void SetDrawMode(bool bStacked) { m_bStacked = bStacked; }
    bool GetDrawMode() const { return m_bStacked; }

    void Paint(IDeviceContext& dc) override;
    bool IsGraphItem() const override { return true; }
    // A graph is drawn at 96 dots per inch whatever the screen has.
    void ReadDeviceResolution(CWnd* pWnd) override;
    void Redraw() override;
    // The screen drawing, scaled to the placement on the page.
    SRect PrintItem(IDeviceContext& dc, int nPage, SRect const& rcArea) override;
    // The title lines, then each shown curve and the surface as text.
    void CopyAsText(std::wostream& os) override;
    // The graph as drawn, as a metafile on the clipboard (with a PNG of it where the
    // window layer draws images) and its text form beside it; the frame at the graph's 96
    // dots per inch.
    void CopyAsMetafile();

    // Notice 5 rescales the automatic axes and repaints.
    void OnDataChange(std::uint32_t ulCode) override;

    // The band's corners in pixels: both automatic flags of every shown axis go off and its
    // limits become the values at the corners (depth axes are left alone).
    void ZoomToBand(SPoint a, SPoint b);
    // Cursor 0 or 1 at a pixel of the plot; outside it the cursor hides.
    void MoveCursor(int iCursor, bool bShow, SPoint pt);
    void ClearCursors();
    bool IsCursorShown(int iCursor) const { return m_abCursor[iCursor]; }
    SPoint GetCursor(int iCursor) const { return m_aptCursor[iCursor]; }
    bool IsBandActive() const { return m_bBand; }

    // Menu 202 as it is shown over this graph; false when it cannot be.
    bool PrepareMenu(CMenu& popup) const;
    void ShowContextMenu(SPoint pt);
    // Commands of the menu; false for ids of others.
    bool OnCommand(unsigned int uId);
    // The graph's curves that are drawn (shown, or not) are shown or hidden by their count.
    void OnCurveMenuCommand(unsigned int uId);
    void AutoScale();
    void RestoreScale();
    // The property dialogs; false when the window went while one was open.
    bool EditTitle();
    bool EditLegend();
    bool EditCurve(unsigned int uIndex);
    bool EditAxis(unsigned int uIndex);

    // The range an owner chose on a horizontal axis: an automatic rescale starts that axis'
    // data range from it.
    virtual bool GetSelectedRange(CRSGraphAxisData const& /*axis*/, double& /*dLow*/,
                                  double& /*dHigh*/) const
    {
        return false;
    }

protected:
    void Rescale();
    void OnLButtonDown(SPoint pt, unsigned int uKeys);
    void OnMouseMove(SPoint pt);
    void OnLButtonUp(SPoint pt, unsigned int uKeys);
    void Invalidate();
    void OnContextRequest();
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

public:
    // The painters of the shown axes by id, and those that draw against them, built for one
    // paint or command; they refer to each other and stay where they were made.
    using TAxisViews = std::map<std::uint32_t, std::unique_ptr<CRSGraphAxisView>>;
    struct SPainters
    {
        SPainters() = default;
        SPainters(SPainters const&) = delete;
        SPainters& operator=(SPainters const&) = delete;
        TAxisViews m_Axes;
        TCurveViews m_Curves;
        std::vector<std::unique_ptr<CRSGraphOverlayView>> m_Overlays;
        std::unique_ptr<CRSGraphSurfaceView> m_pSurface;
        std::unique_ptr<CRSGraphTitleView> m_pTitle;
        std::unique_ptr<CRSGraphLegendView> m_pLegend;
        int m_iAreaWidth = 0;
        SPoint m_ptLegend;
        int m_iReservedAbove = 0;
        SRect m_rcPlot;
        // Stacked mode: a curve with axis painters of its own in its rectangle.
        struct SPanel
        {
            std::unique_ptr<CRSGraphAxisView> m_pX;
            std::unique_ptr<CRSGraphAxisView> m_pY;
            std::shared_ptr<CRSGraphCurveView> m_pCurve;
            SRect m_rc;
        };
        std::vector<SPanel> m_Panels;
    };
    // The panels' height for a graph of n curves in a height: what is left after the gaps,
    // shared, but never below 80.
    static int PanelHeight(int nCurves, int iHeight);
    // The panels one below the other, 15 pixels apart.
    void LayoutStacked(IDeviceContext& dc, SPainters& painters) const;
    // Builds the painters and lays them out; the plot rectangle is returned.
    SRect Layout(IDeviceContext& dc, SPainters& painters) const;

    // A marker kind no other painter of the list draws (0 when all are taken; 9 for a curve
    // without markers).
    static std::uint8_t PickDistinctMarker(TCurveViews const& curves,
                                           CRSGraphCurveView const& curve);

protected:
    // Drawn over the plot after the curves, before the frame.
    virtual void PaintOver(IDeviceContext& /*dc*/, SPainters const& /*painters*/) {}

private:
    // The axes in the order of the menu: vertical ones, horizontal ones, depth axes.
    std::vector<CRSGraphAxisData*> MenuAxes() const;
    void AfterDialog(bool bRescale);
    void BuildPainters(SPainters& painters) const;
    void ApplySelectedRanges();

    // How the last paint mapped each shown axis: a value (log10 on logarithmic axes) at
    // two pixels, so that a zoom reads the pixels as they were drawn.
    struct SAxisMap
    {
        int m_p0 = 0;
        int m_p1 = 1;
        double m_v0 = 0.0;
        double m_v1 = 1.0;
        double ValueAt(int p) const;
    };
    std::map<std::uint32_t, SAxisMap> m_AxisMaps;
    SRect m_rcPlotDrawn;
    // Stacked mode: each panel as drawn, the maps of its two axes.
    struct SPanelMap
    {
        SRect m_rc;
        std::uint32_t m_nX = 0, m_nY = 0;
        SAxisMap m_x, m_y;
    };
    std::vector<SPanelMap> m_PanelMaps;
    bool m_bStacked = false;
    void PaintStacked(IDeviceContext& dc, SPainters& painters);
    static SAxisMap MapOf(CRSGraphAxisView const& view, SRect const& rc);
    bool m_bBand = false;
    SPoint m_ptBandStart;
    SPoint m_ptBandEnd;
    bool m_abCursor[2] = {false, false};
    SPoint m_aptCursor[2];

    std::function<void()> m_fnContext;
    std::vector<CGraphMenuContext*> m_vpMenuContexts;
};
