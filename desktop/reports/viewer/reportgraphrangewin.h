// CReportGraphRangeWin: a graph window with two vertical range markers dragged along the x
// axis and per-point flags toggled by Ctrl-clicking points of the graph's first curve; the
// owner hears of each toggle through CReportGraphRangeWinNotify. Both tools work only while
// the graph has a bottom and a left axis (its main axes).
#pragma once

#include "reportgraphwin.h"

#include <cstdint>
#include <optional>
#include <vector>

// One flag per point; non-zero excludes the point.
using TExclusionFlags = std::vector<std::int16_t>;

class CReportGraphRangeWinNotify
{
public:
    virtual ~CReportGraphRangeWinNotify() = default;
    virtual void OnRangeChanged(int /*nPane*/, bool /*fForce*/, double /*xMin*/, double /*xMax*/) {}
    virtual void OnPointsExcluded(int /*nPane*/, TExclusionFlags const& /*flags*/) {}
};

class CReportGraphRangeWin : public CReportGraphWin
{
public:
    enum : unsigned int
    {
        eCursorSizeWE = CWinModel::eCursorSizeWE
    };
    enum EMarkerState : int
    {
        eIdle = 0,
        eOverMarker1 = 1,
        eOverMarker2 = 2,
        eDragMarker1 = 3,
        eDragMarker2 = 4
    };
    enum : int
    {
        eNearMarker = 2, // pixels either side of a marker's line
        ePointReach = 9, // pixels from a point a Ctrl-click may land
        eZoneOuter = 7,  // a marker off the axis is grabbed 1 to 7 pixels beside the plot
        eZoneLine = 3    // and drawn 3 pixels beside it
    };
    struct SHit
    {
        bool m_bNear1 = false;
        bool m_bNear2 = false;
        bool m_bLeftZone = false;
        bool m_bRightZone = false;
    };

    void SetSelection(TExclusionFlags const& flags, CReportGraphRangeWinNotify* pSink, int nId);
    void ShowRange(bool bShow) { m_bRangeShown = bShow; }
    TExclusionFlags const& GetPointFlags() const { return m_Flags; }
    double GetMarker(int i) const { return i == 0 ? m_dMarker1 : m_dMarker2; }
    int GetMarkerState() const { return m_nState; }

    bool GetSelectedRange(CRSGraphAxisData const& axis, double& dLow, double& dHigh) const override;

    // As of the last paint; nothing near without both main axes.
    SHit HitTestMarkers(SPoint pt) const;
    // The nearest point of the first curve within reach of the pixel is flipped.
    bool TogglePointAt(SPoint pt);
    // Where the last paint put point i of the first curve; nothing when it was not drawn in
    // the plot.
    std::optional<SPoint> GetPointPixel(std::size_t i) const;

protected:
    void PaintOver(IDeviceContext& dc, SPainters const& painters) override;
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

private:
    // How the last paint mapped a main axis.
    struct SAxisMap
    {
        std::uint32_t m_nId = 0;
        bool m_bLinear = true;
        double m_dMin = 0.0; // displayed
        double m_dMax = 1.0;
        double m_p0 = 0, m_p1 = 1, m_v0 = 0, m_v1 = 1;
        int ValueToPixelChecked(double v, bool& bInside) const;
        double PixelToValue(int p) const;
    };
    struct SMainAxes
    {
        SAxisMap m_X;
        SAxisMap m_Y;
        SRect m_rcPlot;
    };
    static SAxisMap MapOf(CRSGraphAxisView const& view, SRect const& rcPlot);

    void MouseMove(SPoint pt);
    void SetCursor(unsigned int uId);

    double m_dMarker1 = 0.0;
    double m_dMarker2 = 0.0;
    TExclusionFlags m_Flags;
    int m_nId = 0;
    CReportGraphRangeWinNotify* m_pSink = nullptr;
    int m_nState = eIdle;
    bool m_bRangeShown = true;
    std::optional<SMainAxes> m_Main;
    SPoint m_ptMouse{-10000, -10000};
};
