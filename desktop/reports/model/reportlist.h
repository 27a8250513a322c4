#pragma once

// A report-options record keeps the reports it can produce in a CReportListBase: a list of
// report parts in a fixed order that deletes them only while it owns them. The report
// bases themselves (settings, editors, cloning) come with the report documents; what is
// here is what the file subsystem needs to keep and free the lists registered per document
// type.

#include <cstdint>
#include <vector>

class CReportTypeBase
{
public:
    virtual ~CReportTypeBase() = default;
};

class CReportListBase
{
public:
    CReportListBase() = default;
    CReportListBase(CReportListBase const&) = delete;
    CReportListBase& operator=(CReportListBase const&) = delete;
    virtual ~CReportListBase();

    std::uint16_t GetCount() const { return static_cast<std::uint16_t>(m_Reports.size()); }
    // Null for an index out of range.
    CReportTypeBase* GetAt(std::uint16_t uwIndex) const;
    int Add(CReportTypeBase* pReport);
    // Deletes the reports only while the list owns them.
    void ClearReports();
    void SetOwner(std::uint16_t uwOwner) { m_uwOwner = uwOwner; }
    std::uint16_t IsOwner() const { return m_uwOwner; }

private:
    std::vector<CReportTypeBase*> m_Reports;
    std::uint16_t m_uwOwner = 0;
};
