// Reports that are document parts of their own: CReportTypeBase is stored as one segment of
// a container file under its type code and carries its own settings; the statistical
// process control reports derive from it. A report-options record keeps the reports it can
// produce in a CReportListBase, a list in a fixed order that deletes its reports only while
// it owns them, and refers to them by their 16-bit report key. The file subsystem keeps the
// lists registered per document type.
#pragma once

#include "coordsubset.h"
#include "ptrtable.h"
#include "report.h"

#include <cstdint>

class CReportTypeBase : public CCoordSubset, public CReport
{
public:
    // A child part of the owner; the report is offered while option flag nOptionKey is set.
    CReportTypeBase(CCoordSubset* pOwner, int nOptionKey);
    // A top-level part bound to the file.
    CReportTypeBase(CFileManager* pHub, CFileSpec const& path, int iMode, int nOptionKey);
    ~CReportTypeBase() override;

    virtual int GetEditorFormId() = 0;
    // 0: no tab in the report-options editor.
    virtual int GetEditorTabId() { return GetEditorFormId(); }
    virtual std::uint16_t GetReportKey() = 0;
    using CReport::GetName;
    virtual CStr& GetName(CStr& sOut) = 0;
    // A report of the same kind and settings owned by the part, or null.
    virtual CReportTypeBase* Clone(CCoordSubset* pOwner) = 0;

    int HasEditor() override { return 1; }
    CStr GetPageTitle(int iIndex) override;
    int GetPageCount() override { return 0; }

    bool IsAvailable() const;
    int GetOptionKey() const { return m_nOptionKey; }

protected:
    int m_nOptionKey;
};

class CReportListBase : public NMeta::IsDataContainer
{
public:
    enum : unsigned int
    {
        eTextType = 3564
    };

    CReportListBase() = default;
    CReportListBase(CReportListBase const&) = delete;
    CReportListBase& operator=(CReportListBase const&) = delete;
    virtual ~CReportListBase();

    std::uint16_t GetCount() const { return m_Reports.GetCount(); }
    // Null for an index out of range.
    CReportTypeBase* GetAt(std::uint16_t uwIndex) const { return m_Reports.GetAt(uwIndex); }
    // The first report with the key, or -1.
    int IndexOfKey(std::uint16_t uwKey) const;
    CReportTypeBase* FindByKey(std::uint16_t uwKey) const;
    int Add(CReportTypeBase* pReport);
    // Deletes the reports only while the list owns them.
    void ClearReports() { m_Reports.RemoveAll(); }
    void SetOwner(std::uint16_t uwOwner) { m_Reports.SetOwner(uwOwner); }
    std::uint16_t IsOwner() const { return m_Reports.IsOwner(); }
    // Every report back to its defaults, in list order.
    void ResetReports();
    // Owning copies of the source's reports, each owned by the part, in the source's order.
    void CopyFrom(CReportListBase const& source, CCoordSubset* pOwner);

    PtrTable<CReportTypeBase> m_Reports;
};
