// The graph item (kind 1): chosen records of one recorded table drawn as up to six curves
// against clock time, elapsed time or another recorded variable.
#pragma once

#include "scrtableitem.h"

#include <array>
#include <cstdint>

class CReportGraphData;

// A graph item of the report's width below the previous item.
CReportGraphData* AddScrGraphItem(CReportTypeData* pReportType, CReportDataItemBase* pPrevious);

class CScrRptGraph : public CScrRptVersionedItem, public CScrShowIfBase
{
public:
    enum : std::size_t
    {
        eSlots = 7 // 0 the x quantity, 1 the first curve, 2-6 further curves
    };
    enum : unsigned int
    {
        eTextSettingsTitle = 2103,
        eTextPoints = 2104,
        eTextLines = 2105,
        eTextSlot = 2107,
        eTextXName = 2121,
        eTextNotShown = 2155
    };
    enum EXMode : std::uint16_t
    {
        eXClock = 0,
        eXElapsed = 1,
        eXVariable = 2
    };

    explicit CScrRptGraph(std::uint32_t iFamily);

    void Clear() override;
    std::uint8_t GetVersion() override { return 7; }
    std::uint32_t GetSize() override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr GetTitle() const override { return m_sTitle; }
    std::uint16_t GetItemKind() const override { return eScrItemGraph; }
    bool IsShown(CScrCollectedData const* pData) override { return m_Condition.Matches(pData); }
    // The settings: title, show-if rows and the item's own.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;
    CReportDataItemBase* BuildReportTable(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious, SScrRecTable const& desc,
                                          CScrCollTableData& table) override;

    // Title, axes and curves, then the curves' values; the curves stay empty when a column
    // they need is missing.
    void SetUpGraph(CReportGraphData& graph, CReportModel& model) const;
    void FillCurves(CReportGraphData& graph, SScrRecTable const& desc,
                    CScrCollTableData& table) const;
    // 3 lines and points, 1 lines, 2 points.
    std::uint8_t CurveKind() const;

    std::uint32_t m_iFamily;
    CStr m_sTitle;
    SScrRecordSelection m_sel;
    std::uint16_t m_fPoints = 0;
    std::uint16_t m_fLines = 1;
    std::array<std::uint16_t, eSlots> m_aVariable{};
    std::array<std::uint16_t, eSlots> m_aLinear{};
    std::array<std::uint16_t, eSlots> m_aAutoScale{};
    std::array<double, eSlots> m_adMin{};
    std::array<double, eSlots> m_adMax{};
    std::uint16_t m_eXMode = eXElapsed;
    std::array<std::uint16_t, eSlots> m_aShown{};

protected:
    std::int16_t ReadVersion(std::istream& is, std::uint8_t ubVersion) override;
};

// The name of an x quantity: clock time, elapsed time or the variable's name.
CStr ScrXName(std::uint32_t iFamily, std::uint16_t uiMode, std::uint16_t uiVariable);
