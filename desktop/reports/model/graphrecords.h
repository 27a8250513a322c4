// The records a report graph owns: axes, curves, line overlays, the surface and the legend.
// The graph item (reportgraph.h) keeps them and the report file carries them inside the
// graph's body; the viewer only draws them. Curves and the surface refer to the model's
// data-set columns by id and keep a pointer that ResolveColumns finds.
//
// Stored forms (little-endian; text and font as the report file stores them):
//   legend, version 1   u8 1 | u8 mode | font
//   surface, version 2  u8 2 | u32 x, y, z axis ids | u32 x column | u32 z column (from 2)
//                       | u16 n | n x u32 y columns
//   axis, version 3     u8 3 | u8 kind | u32 id | text title | font title | u8 linear, auto
//                       min, auto max | f64 min, max | font labels | u8 reversed, major grid
//                       | u8 minor grid (from 3) | u32 colour | f64 minimum span (from 2)
//   overlay, version 3  u8 3 | u16 kind (from 2) | curve (from 3; before: f64 slope,
//                       intercept) | f64 position (from 2) | u8 shown | u32 colour, pen
//                       style, x axis, y axis
//   curve, version 6    u8 6 | text name | 5 x text heading | u8 type, marker, smoothed,
//                       shown | u32 line colour, line style, fill colour | i32 hatch | u8
//                       default hatch, default width (from 4) | u16 width (from 4) | u8 label
//                       position | font | 5 x u8 in use | 5 x u32 column | 5 x u32 axis
//                       | u8 linked (from 2) and the linked curve | u16 overlay (from 3) and
//                       the overlay | u8 legend same line (from 5)
//   Curves before 6 have four slots. A newer version than these fails the stream.
#pragma once

#include "cstr.h"
#include "datasetcolumn.h"
#include "gridaxis.h"
#include "reportitem.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <vector>

class CXmlStream;

class CNumPolyCurve;
class CRSGraphCurveData;
class CXlsSheetWriter;

class CRSGraphAxisData : public IGridAxis
{
public:
    enum EKind : std::uint8_t
    {
        eBottom = 0,
        eTop = 1,
        eLeft = 2,
        eRight = 3,
        eDepthFront = 4, // depth axes of a surface
        eDepthBack = 5
    };
    enum : std::uint8_t
    {
        eVersion = 3
    };

    // The form an axis has before a stored one is read: kind 0, id 0, dotted major grid.
    CRSGraphAxisData();
    CRSGraphAxisData(std::uint8_t nKind, std::uint32_t nId);
    CRSGraphAxisData(CRSGraphAxisData const&) = default;
    CRSGraphAxisData& operator=(CRSGraphAxisData const&) = default;
    virtual ~CRSGraphAxisData() = default;

    // What the settings hub reads and sets; the mode flag is the linear-scale flag.
    int GetAxisKind() const override { return m_nKind; }
    bool GetModeFlag() const override { return m_bLinear; }
    void SetMajorGrid(std::uint8_t nGrid) override { m_nMajorGrid = nGrid; }
    void SetMinorGrid(std::uint8_t nGrid) override { m_nMinorGrid = nGrid; }

    bool IsHorizontal() const { return m_nKind < eLeft; }
    bool IsDepth() const { return m_nKind >= eDepthFront; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }

    // The data range of the curves drawn against this axis and of the further values (only
    // positive values on a logarithmic axis), through SetDataRange; the range stays when
    // nothing gives a value. A curve with point labels widens its range so that its labels
    // stay inside the plot.
    void UpdateRange(std::vector<std::unique_ptr<CRSGraphCurveData>> const& curves,
                     std::span<double const> further = {});
    // The curve's range (lo, hi) on this axis grown for the room its point labels take.
    void WidenForLabels(CRSGraphCurveData const& curve, double& dLow, double& dHigh) const;
    // Stores the extremes of the drawn data as the automatic range, no narrower than the
    // minimum span.
    void SetDataRange(double dLow, double dHigh);
    void SaveRange();
    void RestoreRange();

    void Write(std::ostream& os) const;
    // Any version 1 to 3; another fails the stream and leaves the record as it was.
    bool Read(std::istream& is);

    std::uint8_t m_nKind = eBottom;
    std::uint32_t m_nId = 0;
    CStr m_sTitle;
    SRptFont m_TitleFont;
    SRptFont m_LabelFont;
    bool m_bLinear = true;
    bool m_bAutoMin = true;
    bool m_bAutoMax = true;
    double m_dMin = 0.1;
    double m_dMax = 1.0;
    double m_dMinSpan = 0.0;
    bool m_bReversed = false;
    std::uint8_t m_nMajorGrid = 0;
    std::uint8_t m_nMinorGrid = 0;
    std::uint32_t m_crAxis = 0;
    bool m_bSavedValid = false;
    double m_dSavedMin = 0.0;
    double m_dSavedMax = 0.0;
    bool m_bSavedAutoMin = false;
    bool m_bSavedAutoMax = false;
    // Never stored.
    bool m_bLogAllowed = true;
    bool m_bVisible = true;
    double m_dAutoLow = 0.1;
    double m_dAutoHigh = 1.0;
};

class CRSGraphOverlayData
{
public:
    enum : std::uint8_t
    {
        eVersion = 3
    };
    CRSGraphOverlayData();
    ~CRSGraphOverlayData();
    CRSGraphOverlayData(CRSGraphOverlayData const&) = delete;
    CRSGraphOverlayData& operator=(CRSGraphOverlayData const&) = delete;
    // An unbounded empty polynomial against axes 0 and 0, shown, black, solid.
    void Reset();
    CNumPolyCurve& GetCurve() { return *m_pCurve; }
    CNumPolyCurve const& GetCurve() const { return *m_pCurve; }

    void Write(std::ostream& os) const;
    // Any version 1 to 3; the first two store a straight line as slope and intercept.
    bool Read(std::istream& is);

    std::uint16_t m_nKind = 0; // 0 the curve, 1 a vertical line at m_dPosition
    // Held apart so that the numeric vectors' stream helpers stay out of this header.
    std::unique_ptr<CNumPolyCurve> m_pCurve;
    double m_dPosition = 0.0;
    bool m_bShown = true;
    std::uint32_t m_crColor = 0;
    std::uint32_t m_nPenStyle = 0;
    std::uint32_t m_nXAxisId = 0;
    std::uint32_t m_nYAxisId = 0;
};

class CRSGraphCurveData
{
public:
    enum : int
    {
        eSlotCount = 5, // 0 x, 1 y, 2 a third column, 3 point labels, 4 selection marks
        eMarkerAuto = 10
    };
    enum : std::uint8_t
    {
        eVersion = 6
    };
    enum : std::size_t
    {
        // Deeper chains are refused on reading: a crafted file could nest without end.
        eMaxChain = 1000
    };
    struct SSlot
    {
        bool m_bInUse = false;
        int m_nColumnId = 0;
        CStr m_sHeading; // the column's heading when it was bound
        std::uint32_t m_nAxisId = 0;
        CDataSetColumn* m_pColumn = nullptr; // not owned
    };

    CRSGraphCurveData();
    // The colour is that of the line, the fill and the point labels.
    CRSGraphCurveData(std::uint8_t nGraphType, std::uint8_t nMarker, std::uint8_t nLabelPosition,
                      bool bSmoothed, std::uint32_t crColor, std::uint32_t nLineStyle,
                      CStr const& sName, bool bShown, bool bLegendSameLine, bool bUseDefaultHatch,
                      bool bUseDefaultWidth, std::uint16_t nLineWidth, std::int32_t nHatch);
    CRSGraphCurveData(CRSGraphCurveData const&) = delete;
    CRSGraphCurveData& operator=(CRSGraphCurveData const&) = delete;
    virtual ~CRSGraphCurveData();

    // Binds slot 0 to 4 (0 for any other, which changes nothing); a null column empties it.
    int SetColumn(int iSlot, CDataSetColumn* pColumn, std::uint32_t nAxisId);
    SSlot const& GetSlot(int iSlot) const { return m_aSlots[iSlot]; }
    // Inserts a single curve right after this one; it takes this curve's shown flag.
    void LinkCurve(std::unique_ptr<CRSGraphCurveData> pCurve);
    CRSGraphCurveData* GetLinkedCurve() const { return m_pLinked.get(); }
    // A new straight-line overlay against the x and y slots' axes, in place of any other.
    CRSGraphOverlayData* SetOverlayLine(double dSlope, double dIntercept);
    CRSGraphOverlayData* GetOverlay() const { return m_pOverlay.get(); }

    // Each style setter passes the change on to the linked curve when that curve shared the
    // old value, and stores it here unless the style is locked.
    void SetGraphType(std::uint8_t nType);
    // 0 to 10 (10 chooses by itself); other values keep the marker.
    void SetMarker(std::uint8_t nMarker);
    void SetSmoothed(bool bSmoothed);
    void SetLineColor(std::uint32_t cr);
    void SetLineStyle(std::uint32_t nStyle);
    void SetMarkerColor(std::uint32_t cr);
    void SetHatch(std::int32_t nHatch);
    void SetUseDefaultHatch(bool bUse);
    void SetUseDefaultWidth(bool bUse);
    void SetLineWidth(std::uint16_t nWidth);
    // This curve, its whole chain and their overlays, locked or not.
    void SetShown(bool bShown);
    void Show() { SetShown(true); }
    void Hide() { SetShown(false); }

    // The point indices before which the line is broken.
    void SetLineBreaks(std::vector<std::uint32_t> breaks) { m_LineBreaks = std::move(breaks); }
    std::vector<std::uint32_t> const& GetLineBreaks() const { return m_LineBreaks; }

    // The smaller entry count of the x and the y column; 0 while either is unbound.
    std::size_t GetPointCount() const;
    // False without an x column; else whether it has no entries (and, asked with the
    // chain, neither has any linked curve).
    bool IsEmpty(bool bIncludeLinked) const;
    // Each used slot of the chain finds its column by id, and by heading when one was kept.
    void ResolveColumns(CDataSetColumnMap* pColumns);

    void Write(std::ostream& os) const;
    // Any version 1 to 6, the chain and the overlay with it.
    bool Read(std::istream& is);
    // A curve element per curve of the chain, when the x and the y column are bound.
    void WriteXml(CXmlStream& xml, CStr const& sXTitle, CStr const& sYTitle) const;
    // The chain's blocks side by side: name, axis titles, x and y values.
    virtual void ExportToSheet(CXlsSheetWriter& sheet, CStr const& sXTitle, CStr const& sYTitle,
                               int iRow, int iCol, int& iRows, int& iCols) const;

    CStr m_sName;
    std::uint8_t m_nGraphType = 1;
    std::uint8_t m_nMarker = 0;
    bool m_bSmoothed = true;
    bool m_bShown = true;
    bool m_bLegendSameLine = false;
    std::uint32_t m_crLine = 0;
    std::uint32_t m_crMarker = 0; // the fill of bars
    std::int32_t m_nHatch = -1;
    std::uint32_t m_nLineStyle = 0;
    bool m_bUseDefaultHatch = true;
    bool m_bUseDefaultWidth = true;
    std::uint16_t m_nLineWidth = 1;
    std::uint8_t m_nLabelPosition = 4;
    SRptFont m_LabelFont;
    bool m_bStyleLocked = false;

private:
    bool ReadHead(std::istream& is, std::uint8_t& nVersion, bool& bLinked);
    bool ReadTail(std::istream& is, std::uint8_t nVersion);
    void WriteHead(std::ostream& os) const;
    void WriteTail(std::ostream& os) const;

    SSlot m_aSlots[eSlotCount];
    std::vector<std::uint32_t> m_LineBreaks;
    std::unique_ptr<CRSGraphCurveData> m_pLinked;
    std::unique_ptr<CRSGraphOverlayData> m_pOverlay;
};

class CRSGraphSurfaceData
{
public:
    enum : std::uint8_t
    {
        eVersion = 2
    };
    CRSGraphSurfaceData() = default;
    CRSGraphSurfaceData(CRSGraphSurfaceData const&) = delete;
    CRSGraphSurfaceData& operator=(CRSGraphSurfaceData const&) = delete;
    virtual ~CRSGraphSurfaceData() = default;

    void SetYColumnIds(std::vector<int> ids);
    std::vector<int> const& GetYColumnIds() const { return m_YColumnIds; }
    std::size_t GetCapacity() const { return m_YColumnIds.size(); }
    std::uint16_t GetYCount() const { return m_nYCount; }
    std::vector<CDataSetColumn*> const& GetYColumns() const { return m_YColumns; }
    // Binds the x column, each y column and the z column (only when its id is not 0).
    void ResolveColumns(CDataSetColumnMap* pColumns);

    void Write(std::ostream& os) const;
    // Version 1 or 2; the id array grows only when the count exceeds its capacity.
    bool Read(std::istream& is);
    // x values and a column per trace, no headings; a shorter y column leaves cells empty.
    virtual void ExportToSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                               int& iCols) const;

    std::uint32_t m_nXAxisId = 0;
    std::uint32_t m_nYAxisId = 0;
    std::uint32_t m_nZAxisId = 0;
    int m_nXColumnId = 0;
    int m_nZColumnId = 0; // 0: the traces stand at depths 1, 2, ...
    // Run time only.
    CDataSetColumn* m_pXColumn = nullptr;
    CDataSetColumn* m_pZColumn = nullptr;

private:
    std::uint16_t m_nYCount = 0;
    std::vector<int> m_YColumnIds; // its size is the capacity
    std::vector<CDataSetColumn*> m_YColumns;
};

struct SRSGraphLegendData
{
    enum : std::uint8_t
    {
        eVersion = 1,
        eDefaultStyle = 9
    };
    explicit SRSGraphLegendData(std::uint8_t nMode = 0);

    void Write(std::ostream& os) const;
    // A record version other than 1 fails the stream and leaves the record as it was.
    bool Read(std::istream& is);

    std::uint8_t m_nMode;
    SRptFont m_Font;
};
using SGraphLegendOptions = SRSGraphLegendData;
