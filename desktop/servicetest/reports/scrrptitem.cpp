/*
 * Stores report items as a kind number followed by the item's own record, decides whether an item
 * is shown, and writes its settings table. ReadScrRptItem picks the class from the kind and lets
 * the new item read itself. The show-if condition is a list of states whose length comes from one
 * table of counts; reading, testing and describing all work on that list. Evaluation results are
 * sets of flags, which SScrEvalTable reduces to a verdict.
 */
#include "scrrptitem.h"

#include "parametertable.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrgraphitem.h"
#include "scrhistogram.h"
#include "scrstatitems.h"
#include "scrtableitem.h"
#include "storedform.h"

#include <istream>
#include <ostream>

namespace
{
// Condition items a record of each version stores, per family; neither lists any yet.
std::vector<std::uint16_t> const& ShowIfItemCounts(std::uint32_t /*iFamily*/)
{
    // The index is the stored version and the last entry is the current layout. A new layout is
    // appended; changing an existing entry would make older records read with the wrong length.
    static std::vector<std::uint16_t> const s_aCounts = {0, 0};
    return s_aCounts;
}
} // namespace

CScrShowIfData::CScrShowIfData(std::uint32_t iFamily) : m_iFamily(iFamily)
{
    CScrShowIfData::Clear();
}

void CScrShowIfData::Clear()
{
    m_fAlways = 1;
    m_aStates.assign(ShowIfItemCounts(m_iFamily).back(), 2);
}

std::uint8_t CScrShowIfData::GetVersion()
{
    return static_cast<std::uint8_t>(ShowIfItemCounts(m_iFamily).size() - 1);
}

std::int16_t CScrShowIfData::ReadBody(std::istream& is)
{
    std::vector<std::uint16_t> const& counts = ShowIfItemCounts(m_iFamily);
    // A version beyond the table is clamped to the last entry: version 7 with two entries uses
    // index 1.
    std::uint16_t const nStored = counts[std::min<std::size_t>(m_ubVersion, counts.size() - 1)];
    if (!NStored::ReadU16(is, m_fAlways))
        return 0;
    // Each state starts as 2, so an item that an older record does not hold puts no condition on
    // showing.
    m_aStates.assign(counts.back(), 2);
    for (std::uint16_t i = 0; i < nStored; ++i)
    {
        std::uint16_t ui = 0;
        if (!NStored::ReadU16(is, ui))
            return 0;
        // A surplus value is taken off the stream but dropped, which keeps the data after it in
        // step.
        if (i < m_aStates.size())
            m_aStates[i] = ui;
    }
    return 1;
}

std::int16_t CScrShowIfData::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_fAlways);
    for (std::uint32_t ul : m_aStates)
        NStored::WriteU16(os, static_cast<std::uint16_t>(ul));
    return os.good() ? 1 : 0;
}

bool CScrShowIfData::Matches(CScrCollectedData const* pData) const
{
    if (m_fAlways != 0 || pData == nullptr)
        return true;
    for (std::uint32_t i = 0; i < m_aStates.size(); ++i)
    {
        std::uint16_t const uiMarker = pData->GetItemMarker(i);
        // State 0 fails on a marker of 0 and state 1 on any other marker; state 2 is not tested.
        // One failing item is enough to hide the report item.
        if ((m_aStates[i] == 0 && uiMarker == 0) || (m_aStates[i] == 1 && uiMarker != 0))
            return false;
    }
    return true;
}

SScrEvalResult ClearEvalResult()
{
    return SScrEvalResult{};
}

SScrEvalResult NoDataEvalResult(CStr const& sName)
{
    SScrEvalResult r;
    r.m_sName = sName;
    r.m_fNoData = 1;
    return r;
}

bool SScrEvalTable::AllPassed() const
{
    // An empty list passes, and so does a result with no flag set; HasResults tells such a table
    // from one that was really judged.
    for (SScrEvalResult const& r : m_vResults)
        if (r.m_fOutside1 || r.m_fOutside2 || r.m_fNoData)
            return false;
    return true;
}

bool SScrEvalTable::HasResults() const
{
    for (SScrEvalResult const& r : m_vResults)
        if (r.HasFlags())
            return true;
    return false;
}

bool WriteScrRptItem(std::ostream& os, CScrRptItem* pItem)
{
    if (pItem == nullptr)
        return false;
    NStored::WriteU16(os, pItem->GetItemKind());
    return pItem->Write(os) != 0 && os.good();
}

std::int16_t CScrRptVersionedItem::Read(std::istream& is)
{
    // A leading 0 is a real version here, so it is consumed and its body read directly. Any other
    // byte, or the end of the stream, is left for the base class to handle.
    if (is.peek() != 0)
        return CDataContainer::Read(is);
    is.get();
    m_ubVersion = 0;
    Clear();
    if (ReadVersion(is, 0) != 0)
        return 1;
    Clear();
    return 0;
}

std::int16_t CScrRptVersionedItem::ReadBody(std::istream& is)
{
    std::uint8_t const v = m_ubVersion;
    Clear();
    return ReadVersion(is, v);
}

std::unique_ptr<CScrRptItem> ReadScrRptItem(std::uint32_t iFamily, std::istream& is)
{
    std::uint16_t uiKind = 0;
    if (!NStored::ReadU16(is, uiKind))
        return nullptr;
    // eScrItemSummarySub has no branch and gives null like an unknown kind. By then the kind is
    // consumed but the record is not, so the stream does not stand at the next item.
    std::unique_ptr<CScrRptItem> p;
    if (uiKind == eScrItemTable)
        p = std::make_unique<CScrRptTable>(iFamily);
    else if (uiKind == eScrItem1DStat)
        p = std::make_unique<CScrRpt1DStat>(iFamily);
    else if (uiKind == eScrItem2DStat)
        p = std::make_unique<CScrRpt2DStat>(iFamily);
    else if (uiKind == eScrItemGraph)
        p = std::make_unique<CScrRptGraph>(iFamily);
    else if (uiKind == eScrItemHistogram)
        p = std::make_unique<CScrRptHistogram>(iFamily);
    else
        return nullptr;
    if (p->Read(is) == 0)
        return nullptr;
    return p;
}

void CScrShowIfBase::DescribeConditions(CParameterTable& table) const
{
    CStr asNames[2];
    std::vector<std::uint32_t> const& states = m_Condition.GetStates();
    for (std::size_t i = 0; i < states.size(); ++i)
    {
        // The state indexes asNames, so values above 1 must be skipped. States {0, 2, 0, 1} put
        // the first and third names in the present row and the fourth in the absent row.
        if (states[i] > 1)
            continue;
        CStr& s = asNames[states[i]];
        if (!s.IsEmpty())
            s += CStr(L",");
        s += GetConditionItemName(m_Condition.GetFamily(), static_cast<std::uint32_t>(i));
    }
    if (asNames[0].IsEmpty() && asNames[1].IsEmpty())
    {
        table.AddRow(CStr(CScrRptItem::eTextAlwaysShown), CStr());
        return;
    }
    if (!asNames[0].IsEmpty())
        table.AddRowById(CScrRptItem::eTextMustBePresent, asNames[0]);
    if (!asNames[1].IsEmpty())
        table.AddRowById(CScrRptItem::eTextMustBeAbsent, asNames[1]);
}

CStr ScrVariableName(std::uint32_t iFamily, std::uint16_t uiVariable)
{
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    if (!t.m_pVariables || uiVariable >= t.m_nVariables ||
        t.m_pVariables[uiVariable].m_idLabel == 0)
        return CStr();
    return CStr(unsigned{t.m_pVariables[uiVariable].m_idLabel});
}

CReportDataItemBase* AddScrItemSettings(CScrShowIfBase const& item, unsigned uiTableTitle,
                                        CStr const& sTitle, CReportModel& model,
                                        CReportTypeData* pReportType,
                                        CReportDataItemBase* pPrevious,
                                        std::function<void(CParameterTable&)> const& fAddRows)
{
    // Only this local copy is handed to the table, so the next item has to be chained to the
    // returned pointer.
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(pReportType, &pLast, CStr(uiTableTitle), 75, 775, model);
    table.AddRowById(CScrRptItem::eTextTitleRow, sTitle);
    item.DescribeConditions(table);
    if (fAddRows)
        fAddRows(table);
    return table.GetTable();
}
