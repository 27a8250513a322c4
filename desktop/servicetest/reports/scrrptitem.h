// The bases of service-test report items: the show-if condition every item carries, the
// judgement an item hands to the run's pass/fail summary, and the tagged item stream of
// item lists.
#pragma once

#include "cstr.h"
#include "datacontainer.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <vector>

class CParameterTable;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;
class CScrCollectedData;
class CScrCollTableData;
struct SScrRecTable;

// Shown always, or only when each condition item is present (0), absent (1) or either (2).
class CScrShowIfData : public CDataContainer
{
public:
    explicit CScrShowIfData(std::uint32_t iFamily = 0);

    void Clear() override;
    std::uint8_t GetVersion() override;
    std::uint32_t GetSize() override
    {
        return 3 + 2 * static_cast<std::uint32_t>(m_aStates.size());
    }
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    // With no collected data no test is made.
    bool Matches(CScrCollectedData const* pData) const;
    void SetAlways(std::uint16_t f) { m_fAlways = f; }
    std::uint16_t GetAlways() const { return m_fAlways; }
    std::vector<std::uint32_t>& GetStates() { return m_aStates; }
    std::vector<std::uint32_t> const& GetStates() const { return m_aStates; }
    std::uint32_t GetFamily() const { return m_iFamily; }

private:
    std::uint16_t m_fAlways = 1;
    std::vector<std::uint32_t> m_aStates;
    std::uint32_t m_iFamily;
};

class CScrShowIfBase
{
public:
    explicit CScrShowIfBase(std::uint32_t iFamily) : m_Condition(iFamily) {}
    virtual ~CScrShowIfBase() = default;
    CScrShowIfData& GetCondition() { return m_Condition; }
    // The condition items that must be present, then those that must be absent, or the one
    // row that says the item is always shown.
    void DescribeConditions(CParameterTable& table) const;

protected:
    CScrShowIfData m_Condition;
};

struct SScrEvalResult
{
    CStr m_sName;
    std::uint8_t m_fWithin = 0;
    std::uint8_t m_fOutside1 = 0;
    std::uint8_t m_fOutside2 = 0;
    std::uint8_t m_fNoData = 0;
    bool HasFlags() const { return m_fWithin || m_fOutside1 || m_fOutside2 || m_fNoData; }
};
SScrEvalResult ClearEvalResult();
SScrEvalResult NoDataEvalResult(CStr const& sName);

struct SScrEvalTable
{
    CStr m_sTitle;
    std::vector<SScrEvalResult> m_vResults;
    bool AllPassed() const;
    bool HasResults() const;
};

enum EScrItemKind : std::uint16_t
{
    eScrItemTable = 0,
    eScrItemGraph = 1,
    eScrItem1DStat = 2,
    eScrItem2DStat = 3,
    eScrItemHistogram = 4,
    eScrItemSummarySub = 5
};

class CScrRptItem : public CDataContainer
{
public:
    enum : unsigned int
    {
        eTextTitleRow = 2096,
        eTextMustBeAbsent = 2707,
        eTextMustBePresent = 2708,
        eTextAlwaysShown = 2709
    };

    virtual CStr GetTitle() const = 0;
    virtual std::uint16_t GetItemKind() const = 0;
    virtual bool IsShown(CScrCollectedData const* pData) = 0;
    // Appends the item's section below the previous item; returns the last item it wrote.
    virtual CReportDataItemBase* BuildReportTable(CReportTypeData* pReportType, CReportModel& model,
                                                  CReportDataItemBase* pPrevious,
                                                  SScrRecTable const& desc,
                                                  CScrCollTableData& table) = 0;
    virtual SScrEvalResult Evaluate(SScrRecTable const& /*desc*/, CScrCollTableData& /*table*/)
    {
        return ClearEvalResult();
    }
};

// An item whose every stored version is read by one reader, version 0 included (the record
// base takes a version byte of 0 for none).
class CScrRptVersionedItem : public CScrRptItem
{
public:
    std::int16_t Read(std::istream& is) override;
    std::int16_t ReadBody(std::istream& is) override;

protected:
    // The body of that version into a cleared item.
    virtual std::int16_t ReadVersion(std::istream& is, std::uint8_t ubVersion) = 0;
};

// A variable's name in the family's table; empty when it has none.
CStr ScrVariableName(std::uint32_t iFamily, std::uint16_t uiVariable);
// An item's settings table below the previous item: the title row, the show-if rows, then
// the rows fAddRows adds. Returns the table.
CReportDataItemBase* AddScrItemSettings(CScrShowIfBase const& item, unsigned uiTableTitle,
                                        CStr const& sTitle, CReportModel& model,
                                        CReportTypeData* pReportType,
                                        CReportDataItemBase* pPrevious,
                                        std::function<void(CParameterTable&)> const& fAddRows);

// u16 kind, then the item's complete record.
bool WriteScrRptItem(std::ostream& os, CScrRptItem* pItem);
// Null for a kind it does not make or a record that does not read.
std::unique_ptr<CScrRptItem> ReadScrRptItem(std::uint32_t iFamily, std::istream& is);
