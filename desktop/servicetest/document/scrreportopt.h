// The report options of a service-test document: a title and the ordered list of report
// collections the document produces, each enabled or not; a part of every document and a
// stand-alone "*.SRO" file (segment 1053, or 1622 for family 1). The list lives in a
// separate segment.
//
// Stored list (version 1): u16 count, then per report u16 kind (0 log, 1 item list, 2
// summary) and the report's record. A kind this program does not know, or a report that
// does not read, leaves the list empty.
#pragma once

#include "datacontainer.h"
#include "scrrpt.h"
#include "scrsegmentedpart.h"

#include <memory>
#include <vector>

class CScrRecTableList;

class CScrRptList : public CDataContainer
{
public:
    explicit CScrRptList(std::uint32_t iFamily) : m_iFamily(iFamily) {}

    void Clear() override { RemoveAll(); }
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    // Each report's settings, in list order.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_vReports.size()); }
    CScrRpt* GetReport(std::uint16_t i) const
    {
        return i < m_vReports.size() ? m_vReports[i].get() : nullptr;
    }
    // A position above the count does nothing.
    void Insert(std::unique_ptr<CScrRpt> pReport, std::uint16_t uwPosition);
    void Remove(std::uint16_t uwPosition);
    void RemoveAll() { m_vReports.clear(); }
    // Two reports change places; a position beyond the count does nothing.
    void Swap(std::uint16_t i, std::uint16_t j);
    // Copies of every report of the other list at position, position + 1, ...
    void InsertCopies(CScrRptList const& other, std::uint16_t uwPosition);
    std::uint16_t CountEnabled() const;
    // A new report of a kind for the family; null for a kind not known.
    std::unique_ptr<CScrRpt> CreateReport(std::uint16_t uwKind) const;

    void SetTableList(CScrRecTableList* pTables) { m_pTables = pTables; }
    CScrRecTableList* GetTableList() const { return m_pTables; }
    std::uint32_t GetFamily() const { return m_iFamily; }

private:
    std::uint32_t m_iFamily;
    std::vector<std::unique_ptr<CScrRpt>> m_vReports;
    CScrRecTableList* m_pTables = nullptr; // the document's script's
};

class CScrReportOpt : public CScrSegmentedPart
{
public:
    enum : std::size_t
    {
        eListSizeHint = 1024
    };
    enum : unsigned int
    {
        eTextSettingsTitle = 2073,
        eTextTitleRow = 2074
    };

    CScrReportOpt(std::uint32_t iFamily, CCoordSubset* pDocument);
    CScrReportOpt(std::uint32_t iFamily, CFileManager* pHub, CFileSpec const& path, int iMode);

    std::int16_t GetSubsetId() override;
    void Clear() override;
    // The title, then the list's settings.
    CReportDataItemBase* AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                        CExportOptions* pOptions,
                                        CReportDataItemBase* pPrevious) override;

    CScrRptList& GetList() { return m_List; }

protected:
    CDataContainer& Content() override { return m_List; }
    std::size_t ContentSizeHint() override { return eListSizeHint; }
    wchar_t const* KindText() const override { return L"ROpts"; }

private:
    CScrRptList m_List;
};

// The file factories of the two families (codes 1053 and 1622).
CCoordSubset* CreateScrReportOpt(CFileSpec const& path, int iMode);
CCoordSubset* CreateScrReportOpt067(CFileSpec const& path, int iMode);
