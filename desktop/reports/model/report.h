// CReport: what every report of the program answers (its names, how many report sections it
// makes, its editor and interactive pages) and the error texts it collects while it is being
// generated; a report that cannot make its content writes them as an error table instead
// (DoError). CBaseReport is one entry of a document's report list: a record that stores the
// report's include switch; the instrument's report records derive from it and store their
// own fields after the base's. The report list owns its records.
//
// Stored form of CBaseReport (little-endian):
//
//   0  u8   version 1
//   1  u16  include (0: the report is skipped when the sample's reports are generated)
//
// Subclasses write their fields after these three bytes.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "ptrtable.h"

#include <cstdint>
#include <vector>

class CReportDataItemBase;
class CReportModel;
class CReportTableData;
class CReportTypeData;
class CVXBaseView;
struct SFormatSpec;
struct STableColumnInfo;

class CReport
{
public:
    enum : std::uint16_t
    {
        eErrorSwitch = 0x0100, // high byte: AddError collects texts
        eDefaultFlags = eErrorSwitch
    };
    enum : int
    {
        eErrorLinkValue = 6
    };

    CReport() = default;
    CReport(CReport const&) = default;
    CReport& operator=(CReport const&) = default;
    virtual ~CReport();

    virtual CStr GetTypeName() = 0;
    virtual CStr GetName() = 0;
    virtual int HasEditor() = 0;
    // 0: the report has nothing to show.
    virtual int GetSectionCount() = 0;
    virtual CStr GetPageTitle(int /*iIndex*/) { return CStr(); }
    virtual int GetPageCount() { return 0; }

    // False, and nothing kept, while the error switch is off.
    bool AddError(unsigned int uiTextId);
    bool AddError(CStr const& sText);
    void ClearErrors() { m_lstErrors.clear(); }
    // The error table in the report type, linked to the previous item (may be null); the
    // collected texts stay.
    CReportTableData* DoError(CReportTypeData* pReportType, CReportModel& model,
                              CReportDataItemBase* pPrevious);

    bool IsErrorSwitchOn() const { return (m_wFlags >> 8) != 0; }
    void SetErrorSwitch(bool fOn)
    {
        m_wFlags = static_cast<std::uint16_t>((m_wFlags & 0x00FF) | (fOn ? eErrorSwitch : 0));
    }

    std::uint16_t m_wFlags = eDefaultFlags;
    std::vector<CStr> m_lstErrors;
};

class CBaseReport : public CDataContainer, public CReport
{
public:
    enum : unsigned int
    {
        eTextInclude = 3633
    };

    CBaseReport();
    ~CBaseReport() override;

    CStr GetTypeName() override { return CStr(L"CBaseReport"); }
    CStr GetName() override { return m_sName; }
    int HasEditor() override { return 0; }
    int GetSectionCount() override { return 1; }

    void Clear() override { m_wInclude = 1; }
    std::uint32_t GetSize() override { return 3; }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // The name of a section when the report is generated; the base's only name.
    virtual CStr& GetSectionName(CStr& sOut, int iIndex);
    virtual void OpenEditor(CVXBaseView* /*pOwner*/) {}

    std::uint16_t m_wInclude = 1;
    CStr m_sName;
};

// The member-description view of a list of report records: the table is its first member.
struct CBaseReportList
{
    PtrTable<CBaseReport> m_Reports;
};

// A table column's number format from a formatter's spec.
void ApplyFormatSpecToColumn(STableColumnInfo& column, SFormatSpec const& spec);
