// The record selection that graphs and tables of a run share, and the table item (kind 0):
// chosen records of one recorded table in up to eight columns of clock time, elapsed time or
// a recorded variable.
#pragma once

#include "scrrptitem.h"

#include <array>
#include <cstdint>
#include <vector>

class CColumnTable;

struct SScrRecordSelection
{
    std::uint16_t m_iStep = 1;
    std::uint16_t m_fFrom = 0;
    double m_dFrom = 0.0;
    std::uint16_t m_fTo = 0;
    double m_dTo = 10000.0;
    std::uint16_t m_eCountMode = 1; // 0 the first records, 1 the last
    std::uint32_t m_nFirst = 2000;
    std::uint32_t m_nLast = 2000;
    std::uint16_t m_fRelativeTimes = 1;
};

// Records first, first + step, ... below end; count of them.
struct SScrSelectedRecords
{
    std::uint64_t m_ulFirst = 0;
    std::uint64_t m_ulStep = 1;
    std::uint64_t m_ulCount = 0;
};

// In 64 bits: a start or end past every record's time selects from the end of the table.
// fEveryBelowEnd lists every first + k x step below end (the table's rule); otherwise
// (end - first) / step records (the graph's).
SScrSelectedRecords SelectScrRecords(SScrRecordSelection const& sel, CScrCollTableData& table,
                                     bool fEveryBelowEnd);
// The selection's stored fields: step, start, end, count mode and the counts, as u32 or (in
// older records) u16.
bool ReadScrSelection(std::istream& is, SScrRecordSelection& sel, bool fWideCounts);
void WriteScrSelection(std::ostream& os, SScrRecordSelection const& sel);
// h:mm:ss.cc of a millisecond time; the hours are not wrapped at 24.
CStr FormatScrRecordTime(std::uint32_t ulMs);

class CScrRptTable : public CScrRptVersionedItem, public CScrShowIfBase
{
public:
    enum : unsigned int
    {
        eTextSettingsTitle = 2099,
        eTextColumn = 2100,
        eTextColumnNone = 2101,
        eTextColumnClock = 2102,
        eTextColumnElapsed = 2157
    };
    enum EColumnKind : std::uint16_t
    {
        eColumnNone = 0,
        eColumnClock = 1,
        eColumnVariable = 2,
        eColumnElapsed = 3
    };
    enum : std::size_t
    {
        eColumns = 8
    };
    struct SActiveColumn
    {
        std::uint16_t m_eKind;
        std::uint16_t m_uiVariable;
        std::uint16_t m_uiRecordColumn;
    };

    explicit CScrRptTable(std::uint32_t iFamily);

    void Clear() override;
    std::uint8_t GetVersion() override { return 6; }
    std::uint32_t GetSize() override;
    std::int16_t WriteBody(std::ostream& os) override;

    CStr GetTitle() const override { return m_sTitle; }
    std::uint16_t GetItemKind() const override { return eScrItemTable; }
    bool IsShown(CScrCollectedData const* pData) override { return m_Condition.Matches(pData); }
    // The settings: title, show-if rows and the item's own.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;
    CReportDataItemBase* BuildReportTable(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious, SScrRecTable const& desc,
                                          CScrCollTableData& table) override;

    // The columns in order that the recorded table can fill.
    std::vector<SActiveColumn> CollectColumns(SScrRecTable const& desc,
                                              CScrCollTableData& table) const;
    void FillRows(CColumnTable& writer, std::vector<SActiveColumn> const& columns,
                  CScrCollTableData& table) const;

    std::uint32_t m_iFamily;
    CStr m_sTitle;
    SScrRecordSelection m_sel;
    std::array<std::uint16_t, eColumns> m_aColumnKind{};
    std::array<std::uint16_t, eColumns> m_aColumnVariable{};

protected:
    std::int16_t ReadVersion(std::istream& is, std::uint8_t ubVersion) override;
};
