// The records a report graph owns: axes, curves, line overlays, the surface and the legend.
// The graph item (reportgraph.h) keeps them and the report file carries them inside the
// graph's body; the viewer only draws them. Curves and the surface refer to the model's
// data-set columns by id and keep a pointer that binding against a column map resolves.
//
// Legend record, stored inside the graph body:
//
//   u8 1 (record version) | u8 mode | stored font (48-byte block, u8 use-style, u16 style)
//
// The other records have no stored form yet: a graph that holds any of them cannot be
// written, and a stored graph that counts any of them cannot be read.
#pragma once

#include "cstr.h"
#include "datasetcolumn.h"
#include "gridaxis.h"
#include "reportitem.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

namespace pugi
{
class xml_node;
}

class CNumPolyCurve;
class CRSGraphCurveData;

class CRSGraphAxisData : public IGridAxis
{
public:
    enum EKind : std::uint8_t
    {
        eBottom = 0,
        eTop = 1,
        eLeft = 2,
        eRight = 3
    };

    // The form an axis has before a stored one is read: kind 0, id 0, dotted major grid.
    CRSGraphAxisData();
    CRSGraphAxisData(std::uint8_t nKind, std::uint32_t nId);
    virtual ~CRSGraphAxisData() = default;

    // What the settings hub reads and sets; the mode flag is the linear-scale flag.
    int GetAxisKind() const override { return m_nKind; }
    bool GetModeFlag() const override { return m_bLinear; }
    void SetMajorGrid(std::uint8_t nGrid) override { m_nMajorGrid = nGrid; }
    void SetMinorGrid(std::uint8_t nGrid) override { m_nMinorGrid = nGrid; }

    bool IsHorizontal() const { return m_nKind < eLeft; }
    void SetVisible(bool bVisible) { m_bVisible = bVisible; }
    bool IsVisible() const { return m_bVisible; }

    // The range of the values that the curves drawn against this axis hold (only positive
    // ones on a logarithmic axis); the limits stay when no curve gives a value.
    void UpdateRange(std::vector<std::unique_ptr<CRSGraphCurveData>> const& curves);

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
    bool m_bReversed = false;
    std::uint8_t m_nMajorGrid = 0;
    std::uint8_t m_nMinorGrid = 0;
    std::uint32_t m_crGrid = 0;
    // Run time only.
    bool m_bVisible = true;
    double m_dAutoLow = 0.1;
    double m_dAutoHigh = 1.0;
};

class CRSGraphCurveData
{
public:
    enum : int
    {
        eSlotCount = 5, // 0 x, 1 y, 2 a third column, 3 point labels, 4 selection marks
        eMarkerAuto = 10
    };
    struct SSlot
    {
        bool m_bInUse = false;
        int m_nColumnId = -1;
        CStr m_sHeading; // the column's heading when it was bound
        std::uint32_t m_nAxisId = 0;
        CDataSetColumn* m_pColumn = nullptr; // not owned
    };

    CRSGraphCurveData() = default;
    CRSGraphCurveData(CRSGraphCurveData const&) = delete;
    CRSGraphCurveData& operator=(CRSGraphCurveData const&) = delete;
    virtual ~CRSGraphCurveData() = default;

    // Bindings above 4 are ignored; a null column empties the slot.
    void SetAxisQuantity(int iSlot, CDataSetColumn* pColumn, std::uint32_t nAxisId);
    SSlot const& GetSlot(int iSlot) const { return m_aSlots[iSlot]; }
    // Appends the curve at the end of this curve's chain, which owns it.
    void LinkCurve(std::unique_ptr<CRSGraphCurveData> pCurve);
    CRSGraphCurveData* GetLinkedCurve() const { return m_pLinked.get(); }

    void SetLinearInterpolation(bool bLinear) { m_bLinear = bLinear; }
    void SetLineColor(std::uint32_t cr) { m_crLine = cr; }
    void SetMarkerColor(std::uint32_t cr) { m_crMarker = cr; }
    void SetLineStyle(std::uint32_t nStyle) { m_nLineStyle = nStyle; }
    void SetGraphType(std::uint8_t nType) { m_nGraphType = nType; }
    // 0 to 10 (10 chooses by itself); other values keep the marker.
    void SetMarker(std::uint8_t nMarker);
    // The point indices before which the line is broken.
    void SetPoints(std::vector<std::uint32_t> points) { m_Points = std::move(points); }
    std::vector<std::uint32_t> const& GetPoints() const { return m_Points; }
    // This curve and every curve linked to it.
    void Show();

    // The smaller entry count of the x and the y column; 0 while either is unbound.
    std::size_t GetPointCount() const;
    // Each slot in use finds its column by id; a missing one leaves the slot unbound.
    void BindColumns(CDataSetColumnMap* pColumns);
    // The curve's element and those of the curves linked to it.
    void WriteXml(pugi::xml_node& node, CStr const& sXTitle, CStr const& sYTitle) const;

    CStr m_sName;
    std::uint8_t m_nGraphType = 1;
    std::uint8_t m_nMarker = 0;
    bool m_bLinear = false; // straight segments instead of a smoothed line
    bool m_bShown = true;
    std::uint32_t m_crLine = 0;
    std::uint32_t m_crMarker = 0;
    std::uint32_t m_nLineStyle = 0;

private:
    SSlot m_aSlots[eSlotCount];
    std::vector<std::uint32_t> m_Points;
    std::unique_ptr<CRSGraphCurveData> m_pLinked;
};

class CRSGraphOverlayData
{
public:
    CRSGraphOverlayData();
    ~CRSGraphOverlayData();
    CRSGraphOverlayData(CRSGraphOverlayData const&) = delete;
    CRSGraphOverlayData& operator=(CRSGraphOverlayData const&) = delete;
    // An unbounded empty polynomial against axes 0 and 0, shown, black, solid.
    void Reset();
    CNumPolyCurve& GetCurve() { return *m_pCurve; }
    CNumPolyCurve const& GetCurve() const { return *m_pCurve; }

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

class CRSGraphSurfaceData
{
public:
    CRSGraphSurfaceData() = default;
    CRSGraphSurfaceData(CRSGraphSurfaceData const&) = delete;
    CRSGraphSurfaceData& operator=(CRSGraphSurfaceData const&) = delete;
    virtual ~CRSGraphSurfaceData() = default;

    // Binds the x column, each y column and the z column (only when its id is not 0).
    void BindColumns(CDataSetColumnMap* pColumns);

    std::uint32_t m_nXAxisId = 0;
    std::uint32_t m_nYAxisId = 0;
    std::uint32_t m_nZAxisId = 0;
    int m_nXColumnId = 0;
    std::vector<int> m_YColumnIds;
    int m_nZColumnId = 0; // 0: the traces stand at depths 1, 2, ...
    // Run time only.
    CDataSetColumn* m_pXColumn = nullptr;
    std::vector<CDataSetColumn*> m_YColumns;
    CDataSetColumn* m_pZColumn = nullptr;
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
