// The painters of a graph's data inside the plot: CRSGraphCurveView draws one curve record
// (bars, straight or smoothed line, markers, point labels) with its linked curve and overlay,
// CRSGraphOverlayView a polynomial curve or a vertical line, CRSGraphSurfaceView the traces of
// a surface as shaded ribbons one behind the other. They are built from the records at each
// rebuild of the graph window and hold nothing beyond what they derive from them.
//
// Points a logarithmic axis cannot show, and points that are not finite, are left out when
// the painter is built; lines are clipped to the plot, markers, labels and bars stay inside.
#pragma once

#include "graphaxisview.h"
#include "graphrecords.h"
#include "windc.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

// A marker: up to six points in units of the half size, y growing downward.
struct SMarkerShape
{
    enum : int
    {
        eNone = 9
    };
    int m_nKind = 0;
    SPoint m_aPoints[6];
    int m_nPoints = 0;
    static SMarkerShape Of(int nKind);
    // Lines through the points (kinds 0 and 2), an ellipse (1), else a filled polygon.
    void Draw(IDeviceContext& dc, SPoint pt, int s, SPen const& pen, SBrush const& brush) const;
};

// The plot rectangle as the painters take it: bottom below top in pixels.
struct SPlotRect
{
    int m_left = 0;
    int m_bottom = 0;
    int m_right = 0;
    int m_top = 0;
    bool Contains(SPoint pt) const
    {
        return pt.m_x >= m_left && pt.m_x <= m_right && pt.m_y >= m_top && pt.m_y <= m_bottom;
    }
};

class CRSGraphOverlayView
{
public:
    CRSGraphOverlayView(CRSGraphOverlayData const& overlay, CRSGraphAxisView const& x,
                        CRSGraphAxisView const& y);
    void SetPlotRect(int iLeft, int iBottom, int iRight, int iTop);
    void Draw(IDeviceContext& dc) const;

private:
    CRSGraphOverlayData const& m_Overlay;
    SPlotRect m_Plot;
    CRSGraphAxisView const& m_X;
    CRSGraphAxisView const& m_Y;
};

class CRSGraphCurveView
{
public:
    CRSGraphCurveView(CRSGraphCurveData const& curve, CRSGraphAxisView const& x,
                      CRSGraphAxisView const& y);
    CRSGraphCurveView(CRSGraphCurveView&&) noexcept;
    ~CRSGraphCurveView();

    void SetPlotRect(int iLeft, int iBottom, int iRight, int iTop);
    // Markers of the assigned kind at a quarter, half and three quarters of a line curve,
    // for devices that cannot tell curves apart by colour; down the whole chain.
    void SetMarkerMode(bool bOn, std::uint8_t nMarker = 0);
    bool IsMarkerMode() const { return m_bMarkerMode; }
    std::uint8_t GetAssignedMarker() const { return m_nAssignedMarker; }
    void Draw(IDeviceContext& dc);
    void WriteText(std::wostream& os) const;

    CRSGraphCurveData const& GetCurve() const { return m_Curve; }
    CRSGraphCurveView* GetLinked() const { return m_pLinked.get(); }
    std::size_t GetPointCount() const { return m_x.size(); }
    std::vector<double> const& GetX() const { return m_x; }
    std::vector<double> const& GetY() const { return m_y; }
    std::vector<std::uint32_t> const& GetLineBreaks() const { return m_LineBreaks; }
    std::size_t GetRunCount() const;

    // The legend entry in the font selected: a sample of the look and the name, with the
    // entries of linked curves marked for the same line appended to the right.
    void MeasureLegendEntry(IDeviceContext& dc);
    void DrawLegendEntry(IDeviceContext& dc, int iLeft, int iTop) const;
    int GetEntryHeight() const { return m_iEntryHeight; }
    int GetEntryWidth() const { return m_iEntryWidth; }
    int GetTotalHeight() const { return m_iTotalHeight; }
    int GetTotalWidth() const { return m_iTotalWidth; }
    // The pen width and hatch drawn with, the curve defaults' where the record says.
    int GetPenWidth() const;
    int GetHatch() const;

private:
    // One Akima interpolation per x-monotone run; kept out of this header.
    struct SRun;
    void BuildSmoothing();
    void DrawLine(IDeviceContext& dc, SPen const& pen);
    void DrawSmoothed(IDeviceContext& dc, SPen const& pen) const;
    void DrawMarkers(IDeviceContext& dc, SPen const& pen, bool bFilled) const;
    void DrawBars(IDeviceContext& dc, SPen const& pen, SBrush const& brush) const;
    void DrawLabels(IDeviceContext& dc) const;
    SPoint Pixel(std::size_t i) const;

    CRSGraphCurveData const& m_Curve;
    int m_iEntryHeight = 0;
    int m_iEntryWidth = 0;
    int m_iSampleWidth = 0;
    int m_iTotalHeight = 0;
    int m_iTotalWidth = 0;
    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<std::uint32_t> m_LineBreaks;
    std::vector<std::wstring> m_Labels;
    SPlotRect m_Plot;
    CRSGraphAxisView const& m_X;
    CRSGraphAxisView const& m_Y;
    std::vector<SRun> m_Runs;
    bool m_bMarkerMode = false;
    std::uint8_t m_nAssignedMarker = 0;
    std::unique_ptr<CRSGraphCurveView> m_pLinked;
    std::unique_ptr<CRSGraphOverlayView> m_pOverlay;
};

class CRSGraphSurfaceView
{
public:
    CRSGraphSurfaceView(CRSGraphSurfaceData const& surface, CRSGraphAxisView const& x,
                        CRSGraphAxisView const& y, CRSGraphAxisView const& z);
    void SetPlotRect(int iLeft, int iBottom, int iRight, int iTop);
    void Draw(IDeviceContext& dc) const;
    void WriteText(std::wostream& os) const;
    // Green at the bottom of the range, blue in the middle, red at the top.
    static TColorRef ShadeOf(int c);

private:
    SPlotRect m_Plot;
    CRSGraphSurfaceData const& m_Surface;
    CRSGraphAxisView const& m_X;
    CRSGraphAxisView const& m_Y;
    CRSGraphAxisView const& m_Z;
};
