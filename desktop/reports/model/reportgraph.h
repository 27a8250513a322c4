// The graph item (kind 2): the data side of a report graph. It owns its axes, curves, line
// overlays, an optional surface (graphrecords.h), two title items that belong to no report
// type, and the legend record; its curves draw their values from data-set columns of the
// model, bound by id. Its views are told 5 for every change.
//
// Graph item body: common fields; u16 0x1D06, u16 17; u8 option; u32 frame colour;
// u32 axis count and the axes; u32 curve count and the curves; u32 overlay count and the
// overlays; u8 1 and the surface, or u8 0; the full text item bodies of the title and
// (from version 17) the subtitle; the legend record.
#pragma once

#include "graphrecords.h"
#include "reportitem.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CReportGraphData : public CReportDataItemBase, public CReportVersionCtrl
{
public:
    enum : std::uint16_t
    {
        eClassCode = 0x1D06,
        eVersion = 17,
        eFirstSubtitleVersion = 17
    };
    enum : std::size_t
    {
        eLegendCurveLimit = 18 // more curves than this do not fit a legend at the top
    };
    enum : std::uint8_t
    {
        eLegendLeftList = 3
    };
    struct SAxisEntry
    {
        std::uint32_t m_nKey;
        std::unique_ptr<CRSGraphAxisData> m_pAxis;
    };

    CReportGraphData();
    ~CReportGraphData() override;

    // Option 0, black frame, no surface, new title (style 5) and subtitle (style 1).
    void Reset();

    CRSGraphAxisData* AddAxis(std::uint8_t nKind, std::uint32_t nId, CStr const& sName);
    // The first axis with that id, or null.
    CRSGraphAxisData* FindAxis(std::uint32_t nId) const;
    // Slots whose column is null stay unbound.
    CRSGraphCurveData* AddCurve(CStr const& sName, CDataSetColumn* pColumn0, std::uint32_t nAxis0,
                                CDataSetColumn* pColumn1, std::uint32_t nAxis1,
                                CDataSetColumn* pColumn2, std::uint32_t nAxis2,
                                std::vector<std::uint32_t> points = {});
    // The line y = intercept + slope x, without bounds.
    CRSGraphOverlayData* AddLineOverlay(double dSlope, double dIntercept, std::uint32_t nXAxis,
                                        std::uint32_t nYAxis);
    // Takes the surface (null removes it).
    void SetSurface(std::unique_ptr<CRSGraphSurfaceData> pSurface);
    CRSGraphSurfaceData* GetSurface() const { return m_pSurface.get(); }

    CReportTextData* GetTitleItem() const { return m_lstTitles[0].get(); }
    CReportTextData* GetSubtitleItem() const { return m_lstTitles[1].get(); }
    void SetTitleText(CStr const& sText) { GetTitleItem()->SetText(sText); }
    void SetSubtitleText(CStr const& sText) { GetSubtitleItem()->SetText(sText); }

    // Each axis takes the range of its data, a vertical one also that of the shown straight
    // lines against it over their x axis's range, so that lines apart from the points are
    // drawn.
    void UpdateRanges();
    // UpdateRanges, and each axis saves its limits.
    void UpdateAxes();
    void BindToColumns(CDataSetColumnMap* pColumns) override;
    void NotifyView(CLinkView<CReportDataItemBase>* pView, std::uint32_t ulHint) override;

    std::list<SAxisEntry> const& GetAxes() const { return m_lstAxes; }
    std::vector<std::unique_ptr<CRSGraphCurveData>> const& GetCurves() const { return m_lstCurves; }
    std::vector<std::unique_ptr<CRSGraphOverlayData>> const& GetOverlays() const
    {
        return m_lstOverlays;
    }

    void WriteBinary(std::ostream& os) const override;
    bool ReadBinary(std::istream& is) override;
    // Everything after the stamp.
    virtual bool ReadBody(std::istream& is, std::uint16_t uwVersion);
    void PutIntoSheet(CXlsSheetWriter& sheet, int iRow, int iCol, int& iRows,
                      int& iCols) const override;
    void WriteXml(CXmlStream& xml) const override;

    std::uint8_t m_byOption = 0; // stored, read by nothing
    std::uint32_t m_crFrame = 0;
    SRSGraphLegendData m_Legend;
    CDataSetColumnMap* m_pColumnMap = nullptr; // not owned

private:
    // The values of the lines against that y axis at the ends of their x range.
    std::vector<double> LineValues(std::uint32_t nYAxis) const;

    std::list<SAxisEntry> m_lstAxes;
    std::vector<std::unique_ptr<CRSGraphCurveData>> m_lstCurves;
    std::vector<std::unique_ptr<CRSGraphOverlayData>> m_lstOverlays;
    std::unique_ptr<CRSGraphSurfaceData> m_pSurface;
    std::unique_ptr<CReportTextData> m_lstTitles[2]; // keys 0 title, 1 subtitle
};
