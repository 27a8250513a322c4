// The histogram item (kind 4): how the values of up to six recorded variables of one table
// fall into common bins between two edges, on a linear or a logarithmic scale, drawn as one
// bar curve per variable.
#pragma once

#include "scrrptitem.h"

#include <array>
#include <cstdint>
#include <vector>

class CReportGraphData;

struct SScrHistogramCounts
{
    std::vector<double> m_vCentres;
    std::vector<std::vector<double>> m_vCounts; // one per shown slot, in slot order
};

class CScrRptHistogram : public CScrRptVersionedItem, public CScrShowIfBase
{
public:
    enum : std::size_t
    {
        eSlots = 6,
        eTextSettingsTitle = 2718,
        eMaxRecords = 65535
    };

    explicit CScrRptHistogram(std::uint32_t iFamily);

    void Clear() override;
    std::uint8_t GetVersion() override { return 4; }
    std::uint32_t GetSize() override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr GetTitle() const override { return m_sTitle; }
    std::uint16_t GetItemKind() const override { return eScrItemHistogram; }
    bool IsShown(CScrCollectedData const* pData) override { return m_Condition.Matches(pData); }
    // The settings: title, show-if rows and the item's own.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;
    CReportDataItemBase* BuildReportTable(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious, SScrRecTable const& desc,
                                          CScrCollTableData& table) override;

    // Empty when a shown slot's variable is missing from the table or the table is empty.
    SScrHistogramCounts CountBins(SScrRecTable const& desc, CScrCollTableData& table) const;

    std::uint32_t m_iFamily;
    CStr m_sTitle;
    std::array<std::uint16_t, eSlots> m_aVariable{};
    std::array<std::uint16_t, eSlots> m_aShown{};
    std::uint16_t m_fLinear = 1;
    double m_dMin = 0.0;
    double m_dMax = 1.0;
    std::uint16_t m_nBins = 128;

protected:
    std::int16_t ReadVersion(std::istream& is, std::uint8_t ubVersion) override;
};
