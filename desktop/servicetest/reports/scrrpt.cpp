/*
 * Stores, copies and writes out the two kinds of report: a list of items evaluated over one
 * recorded table, and the log of the run. For a data report, the source name is resolved to a
 * descriptor and a table with records, and both are handed to each item whose condition holds.
 * Output is chained: every step takes the item placed last and returns the new last one, so the
 * next part lands below it. The enabled flag is stored and listed in the settings but not tested
 * when a report is generated, which leaves that decision to the caller.
 */
#include "scrrpt.h"

#include "parametertable.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "samplelog.h"
#include "scrcollecteddata.h"
#include "scrrectablelist.h"
#include "storedform.h"

#include <sstream>

namespace
{
// Version 1 kept titles as ASCII text in a field of 64, so the stream is checked for that much
// before reading. Later versions use the string's own stored form.
bool ReadTitle(std::istream& is, CStr& s, std::uint8_t ubVersion)
{
    if (ubVersion >= 2)
        s.Read(is);
    else if (NStored::CanHold(is, 1, 64))
        s.ReadAscii(is, 64);
    else
        return false;
    return static_cast<bool>(is);
}

// Below the previous item, as a heading would be: a report of several data sources keeps
// each error line in its place instead of over the first report.
CReportDataItemBase* AddErrorLine(CReportTypeData* pReportType, CReportDataItemBase* pPrevious,
                                  unsigned uiTextId, CStr const& sSource)
{
    auto* pItem = static_cast<CReportTextData*>(pReportType->AddTextItem());
    pItem->SetText(
        CStr((MakeFormat(L"Error:%s :  %s") % CStr(uiTextId).Text() % sSource.Text()).str()));
    pItem->SetRect(SRect{30, 0, 775, 20}, false);
    // Without a previous item the line stays unlinked at the top position of its rectangle.
    if (pPrevious != nullptr)
        pItem->LinkTo(pPrevious, 6);
    return pItem;
}

} // namespace

CReportDataItemBase* AddScrReportSettings(CScrRpt const& report, CStr const& sTitle,
                                          CStr const* pDataSource, CReportModel& model,
                                          CReportTypeData* pReportType,
                                          CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = pPrevious;
    // The table receives the address of pLast, so that variable has to outlive it; the caller's
    // own pointer is not touched.
    CParameterTable table(pReportType, &pLast, sTitle, 75, 775, model);
    if (pDataSource != nullptr)
    {
        table.AddRowById(CScrRptItem::eTextTitleRow, report.GetTitle());
        // A report that has no data source and is not the log gets the enabled row alone.
        table.AddRowById(eTextDataSourceRow, *pDataSource);
    }
    else if (report.GetKind() == eScrRptLog)
        table.AddRowById(CScrRptItem::eTextTitleRow, report.GetTitle());
    table.AddYesNoRowById(eTextEnabledRow, report.IsEnabled());
    return table.GetTable();
}

CReportDataItemBase* AddScrHeading(CReportTypeData* pReportType, CReportDataItemBase* pPrevious,
                                   CStr const& sTitle)
{
    auto* pHeading = static_cast<CReportTextData*>(pReportType->AddTextItem());
    pHeading->SetText(sTitle);
    // The font is a copy, so the changes take effect only through SetFont below.
    SRptFont font = pHeading->GetFont();
    font.m_nSize = 18;
    font.m_byEffects |= SRptFont::eBold;
    font.m_bUseStyle = 0;
    pHeading->SetFont(font);
    pHeading->m_byFlags = 1;
    pHeading->SetRect(SRect{30, 0, 775, 20}, false);
    if (pPrevious != nullptr)
        pHeading->LinkTo(pPrevious, 6);
    else
        pHeading->ResetLinks();
    return pHeading;
}

CScrCollTableData* FindScrSourceTable(CScrRecTableList const& list, CScrCollectedData& data,
                                      CStr const& sSource, SScrRecTable const*& pDesc)
{
    // pDesc is set even when the function then returns null for a table without records, so
    // callers must test the returned table and not the descriptor.
    pDesc = list.Find(sSource);
    if (pDesc == nullptr)
        return nullptr;
    // The position of a descriptor in the list is also the index of its table in the collected
    // data, so the two must be kept in the same order. The bound guards GetTable against a
    // position beyond the tables the data can hold.
    std::uint16_t const i = list.IndexOf(sSource);
    if (i >= CScrCollectedData::eTables)
        return nullptr;
    CScrCollTableData& table = data.GetTable(i);
    return table.GetPointCount() > 0 ? &table : nullptr;
}

CScrRptData::CScrRptData(std::uint32_t iFamily) : m_iFamily(iFamily)
{
    CScrRptData::Clear();
}

void CScrRptData::Clear()
{
    m_sTitle = L"Report";
    m_sDataSource = L"Continuous";
    m_wEnabled = 1;
    m_vItems.clear();
}

std::uint32_t CScrRptData::GetSize()
{
    // The final 4 covers the enabled flag and the item count, 2 bytes each; the leading 1 is a
    // byte written outside WriteBody. Each item adds 2 bytes to its own size.
    std::uint32_t ul = 1 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize()) +
                       static_cast<std::uint32_t>(m_sDataSource.GetStoredSize()) + 4;
    for (std::unique_ptr<CScrRptItem> const& p : m_vItems)
        ul += p->GetSize() + 2;
    return ul;
}

std::int16_t CScrRptData::ReadBody(std::istream& is)
{
    std::uint8_t const v = m_ubVersion;
    Clear();
    std::uint16_t n = 0;
    if (!ReadTitle(is, m_sTitle, v) || !ReadTitle(is, m_sDataSource, v) ||
        !NStored::ReadU16(is, m_wEnabled) || !NStored::ReadU16(is, n))
        return 0;
    // The items carry no family of their own in the stream, so the report's is passed on. One
    // unreadable item fails the whole report and empties the list, so no partly read list remains,
    // though the title, source and flag keep what was read.
    for (std::uint16_t i = 0; i < n; ++i)
    {
        std::unique_ptr<CScrRptItem> p = ReadScrRptItem(m_iFamily, is);
        if (!p)
        {
            m_vItems.clear();
            return 0;
        }
        m_vItems.push_back(std::move(p));
    }
    return 1;
}

std::int16_t CScrRptData::WriteBody(std::ostream& os)
{
    m_sTitle.Write(os);
    m_sDataSource.Write(os);
    NStored::WriteU16(os, m_wEnabled);
    // The count goes ahead of the items because ReadBody uses it to know how many to expect.
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_vItems.size()));
    for (std::unique_ptr<CScrRptItem> const& p : m_vItems)
        if (!WriteScrRptItem(os, p.get()))
            return 0;
    return os.good() ? 1 : 0;
}

std::unique_ptr<CScrRpt> CScrRptData::Clone()
{
    // The items are held by unique_ptr and cannot be copied directly, so the copy goes through the
    // stored form. Anything that WriteBody leaves out is therefore lost in the copy, except the
    // family, which is passed to the constructor. If writing fails, the result is a default report
    // and not null.
    auto p = std::make_unique<CScrRptData>(m_iFamily);
    std::stringstream ss;
    if (Write(ss) != 0)
        p->Read(ss);
    return p;
}

bool CScrRptData::IsShown(CScrCollectedData const* pData)
{
    // One shown item is enough; a report without items is never shown.
    for (std::unique_ptr<CScrRptItem> const& p : m_vItems)
        if (p->IsShown(pData))
            return true;
    return false;
}

SScrEvalTable CScrRptData::BuildReportTable(CScrRecTableList const& list, CScrCollectedData& data)
{
    SScrEvalTable t;
    t.m_sTitle = m_sTitle;
    SScrRecTable const* pDesc = nullptr;
    CScrCollTableData* const pTable = FindScrSourceTable(list, data, m_sDataSource, pDesc);
    if (pTable == nullptr)
    {
        // An unknown source and one without records give the same result here, whereas Generate
        // tells them apart.
        t.m_vResults.push_back(NoDataEvalResult(m_sDataSource));
        return t;
    }
    for (std::unique_ptr<CScrRptItem> const& p : m_vItems)
    {
        if (!p->IsShown(&data))
            continue;
        SScrEvalResult r = p->Evaluate(*pDesc, *pTable);
        // Results without flags are dropped, so the table can come back with a title and no
        // results although items were evaluated.
        if (r.HasFlags())
            t.m_vResults.push_back(std::move(r));
    }
    return t;
}

CReportDataItemBase* CScrRptData::Generate(CReportTypeData* pReportType, CReportModel& model,
                                           CReportDataItemBase* pPrevious,
                                           CScrRecTableList const& list, CScrCollectedData& data)
{
    // FindScrSourceTable returns null both for an unknown source and for one without records, so
    // the unknown source is tested first to give it its own error text.
    if (list.Find(m_sDataSource) == nullptr)
        return AddErrorLine(pReportType, pPrevious, 2204, m_sDataSource);
    SScrRecTable const* pDesc = nullptr;
    CScrCollTableData* const pTable = FindScrSourceTable(list, data, m_sDataSource, pDesc);
    if (pTable == nullptr)
        return AddErrorLine(pReportType, pPrevious, 2210, m_sDataSource);
    // The heading is written before any condition is tested, so it appears even when no item is
    // shown.
    CReportDataItemBase* pLast = AddScrHeading(pReportType, pPrevious, m_sTitle);
    for (std::unique_ptr<CScrRptItem> const& p : m_vItems)
        if (p->IsShown(&data))
            pLast = p->BuildReportTable(pReportType, model, pLast, *pDesc, *pTable);
    return pLast;
}

bool CScrRptData::InsertItem(std::size_t s, std::unique_ptr<CScrRptItem> pItem)
{
    // s equal to the count is allowed and appends, so with three items 0 to 3 are valid. A refused
    // item is destroyed on return, since the parameter owns it.
    if (s > m_vItems.size() || !pItem)
        return false;
    m_vItems.insert(m_vItems.begin() + static_cast<std::ptrdiff_t>(s), std::move(pItem));
    return true;
}

bool CScrRptData::DeleteItem(std::size_t s)
{
    if (s >= m_vItems.size())
        return false;
    // The item after the deleted one moves into position s; after deleting the last item, s is the
    // trailing empty entry.
    m_vItems.erase(m_vItems.begin() + static_cast<std::ptrdiff_t>(s));
    return true;
}

std::size_t CScrRptData::MoveItemUp(std::size_t s)
{
    // The first item and the trailing empty entry stay where they are.
    if (s < 1 || s >= m_vItems.size())
        return s;
    std::swap(m_vItems[s], m_vItems[s - 1]);
    return s - 1;
}

std::size_t CScrRptData::MoveItemDown(std::size_t s)
{
    // Written as s + 1 so that an empty list does not wrap the unsigned count below 0. With three
    // items, s = 1 swaps and returns 2, while s = 2 is returned unchanged.
    if (s + 1 >= m_vItems.size())
        return s;
    std::swap(m_vItems[s], m_vItems[s + 1]);
    return s + 1;
}

void CScrRptLog::Clear()
{
    m_sTitle = CStr(3313u);
    m_wEnabled = 1;
}

std::int16_t CScrRptLog::ReadBody(std::istream& is)
{
    std::uint8_t const v = m_ubVersion;
    Clear();
    // The read order is that of WriteBody; a failed title read leaves the flag at the 1 set by
    // Clear.
    return ReadTitle(is, m_sTitle, v) && NStored::ReadU16(is, m_wEnabled) ? 1 : 0;
}

std::int16_t CScrRptLog::WriteBody(std::ostream& os)
{
    m_sTitle.Write(os);
    NStored::WriteU16(os, m_wEnabled);
    return os.good() ? 1 : 0;
}

std::unique_ptr<CScrRpt> CScrRptLog::Clone()
{
    auto p = std::make_unique<CScrRptLog>();
    // With two plain fields a direct copy is enough, but a field added to the log must be added
    // here too.
    p->m_sTitle = m_sTitle;
    p->m_wEnabled = m_wEnabled;
    return p;
}

CReportDataItemBase* CScrRptLog::Generate(CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious,
                                          CSampleLog const* pLog) const
{
    // Returning pPrevious when there is no log keeps the chain intact for the report that follows.
    return pLog != nullptr ? pLog->AddLogTable(pReportType, pPrevious, model) : pPrevious;
}

CReportDataItemBase* CScrRptData::AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                                 CExportOptions* pOptions,
                                                 CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast =
        AddScrReportSettings(*this, CStr(), &m_sDataSource, model, pReportType, pPrevious);
    // The settings list every item, including those whose condition would hide them in the
    // generated report.
    for (std::unique_ptr<CScrRptItem> const& p : m_vItems)
        pLast = p->AddReportTable(model, pReportType, pOptions, pLast);
    return pLast;
}

CReportDataItemBase* CScrRptLog::AddReportTable(CReportModel& model, CReportTypeData* pReportType,
                                                CExportOptions* /*pOptions*/,
                                                CReportDataItemBase* pPrevious)
{
    // The null data source selects the form of the settings table that lists the log's title
    // without a source row.
    return AddScrReportSettings(*this, CStr(), nullptr, model, pReportType, pPrevious);
}
