/*
 * Keeps a list of time-stamped texts in memory and moves it between the file, other open copies,
 * the screen and reports. m_uiSynchronised splits the list into entries the file already had and
 * entries added here since; loading and successful writes move that mark, while AddItem leaves it.
 * A write first asks the other copies through a claim, and a refusal leads to WriteRefused, which
 * in the editing and run modes merges before it stores. Version 2 logs need a second step after
 * ReadBody, in which ReadParts has CSampleLogSubset append to the same list.
 */
#include "samplelog.h"

#include "appmainwnd.h"
#include "collecteddatabase.h"
#include "editfield.h"
#include "formdialog.h"
#include "listboxfield.h"
#include "optionkeys.h"
#include "parametertable.h"
#include "storedform.h"
#include "subsetfile.h"
#include "winlistbase.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace
{
// Reads up to ulCount entries into items and stops at the first that fails, which is kept
// cleared when fKeepFailed is set; false when one failed.
bool ReadEntries(std::istream& is, std::uint32_t ulCount, std::vector<CSampleLogItem>& items,
                 bool fKeepFailed)
{
    for (std::uint32_t ul = 0; ul < ulCount; ++ul)
    {
        CSampleLogItem item;
        if (item.Read(is) == 0)
        {
            if (fKeepFailed)
                items.push_back(item);
            return false;
        }
        items.push_back(std::move(item));
    }
    return true;
}

// The modes in which a copy holds the log: it refuses another writer's claim.
bool HoldsLog(int iMode)
{
    return iMode == CCoordSubset::eModeEdit || iMode == CollectedDataBase::eModeRun ||
           iMode == CollectedDataBase::eModeReread || iMode == CCoordSubset::eModeEditOwn;
}
} // namespace

CSampleLogItem::CSampleLogItem()
{
    m_Time.Clear();
}

CSampleLogItem::CSampleLogItem(SDateTime const& time, CStr const& sText)
    : m_Time(time), m_sText(sText)
{
}

void CSampleLogItem::Clear()
{
    m_Time.Clear();
    m_sText.Clear();
}

std::uint32_t CSampleLogItem::GetSize()
{
    return eTimeBytes + static_cast<std::uint32_t>(m_sText.GetStoredSize());
}

std::int16_t CSampleLogItem::ReadBody(std::istream& is)
{
    m_Time.Read(is);
    if (!is)
        return 0;
    if (IsNewStringFormatNext(is))
    {
        m_sText.Read(is);
        return is ? 1 : 0;
    }
    // The older text form: a byte count and that many narrow bytes.
    std::uint16_t uwBytes = 0;
    // uwBytes comes from the file, so CanHold must accept it before ReadAscii is asked for that
    // many bytes; a refused count fails the entry.
    if (!NStored::ReadU16(is, uwBytes) || !NStored::CanHold(is, uwBytes, 1))
        return 0;
    m_sText.Clear();
    if (uwBytes > 0)
        m_sText.ReadAscii(is, uwBytes);
    return is ? 1 : 0;
}

std::int16_t CSampleLogItem::WriteBody(std::ostream& os)
{
    m_Time.Write(os);
    m_sText.Write(os);
    return os.good() ? 1 : 0;
}

CSampleLog::CSampleLog(CCoordSubset* pParent) : CCoordSubset(pParent) {}

void CSampleLog::Clear()
{
    m_Items.clear();
    m_nParts = 0;
    m_nWord = 0;
}

std::uint32_t CSampleLog::GetSize()
{
    // Version byte 1, word 2 and entry count 4, as stored: an empty log takes 7 bytes, and each
    // entry adds 18 for its time plus its text.
    std::uint32_t ulSize = 7;
    for (CSampleLogItem& item : m_Items)
        ulSize += item.GetSize();
    return ulSize;
}

std::int16_t CSampleLog::ReadBody(std::istream& is)
{
    // Entries read before a failure stay in m_Items, so a caller that needs the former list must
    // copy it first, as ReadAgainKeepingNew does.
    m_Items.clear();
    m_nParts = 0;
    if (!NStored::ReadU16(is, m_nWord))
        return 0;
    switch (GetStoredVersion())
    {
    case 1:
    {
        std::uint16_t uwCount = 0;
        return NStored::ReadU16(is, uwCount) && ReadEntries(is, uwCount, m_Items, false) ? 1 : 0;
    }
    case 2:
        // The entries follow in further segments (Reload).
        return NStored::ReadU16(is, m_nParts) ? 1 : 0;
    default:
    {
        std::uint32_t ulCount = 0;
        return NStored::ReadU32(is, ulCount) && ReadEntries(is, ulCount, m_Items, false) ? 1 : 0;
    }
    }
}

std::int16_t CSampleLog::WriteBody(std::ostream& os)
{
    // Whatever version was read, the version 3 layout with its 32-bit count goes out, and the word
    // passes through unchanged.
    NStored::WriteU16(os, m_nWord);
    NStored::WriteU32(os, static_cast<std::uint32_t>(m_Items.size()));
    for (CSampleLogItem& item : m_Items)
        item.Write(os);
    return os.good() ? 1 : 0;
}

bool CSampleLog::AddItem(SDateTime const& time, CStr const& sText)
{
    if (sText.IsEmpty())
        return false;
    // The list is extended before the display and observers are told, so an observer that calls
    // GetItems finds the new entry last. m_uiSynchronised stays put, which marks the entry as not
    // yet stored.
    m_Items.emplace_back(time, sText);
    if (m_pDisplay)
    {
        // The newest entry on top.
        m_pDisplay->InsertItem(0, CStr(time.GetDateTimeText().Text() + L"\t" + sText.Text()));
        if (CWnd* pWnd = m_pDisplay->GetSafeWnd())
            pWnd->SendMessage(eLbSetTopIndex, 0);
    }
    // Copied: an observer may leave while it is told.
    std::vector<CSampleLogNotify*> const observers = m_Observers;
    for (CSampleLogNotify* pObserver : observers)
        pObserver->OnSampleLogChanged();
    return true;
}

bool CSampleLog::AddUserComment(CWnd* pParent)
{
    CStr sComment;
    CMessageFormDlg dialog(pParent ? pParent : GetAppMainWnd(), eCommentTemplate);
    dialog.AddField(new CVXTextEditField(eCommentField, &sComment, 0));
    if (!dialog.RunModal() || sComment.IsEmpty())
        return false;
    return AddItem(SDateTime(), CStr(FormatFromStringId(eCommentText) % sComment.Text()));
}

void CSampleLog::AddObserver(CSampleLogNotify* pObserver)
{
    // A null or already listed observer is ignored, so one RemoveObserver is enough to end the
    // calls.
    if (pObserver &&
        std::find(m_Observers.begin(), m_Observers.end(), pObserver) == m_Observers.end())
        m_Observers.push_back(pObserver);
}

void CSampleLog::RemoveObserver(CSampleLogNotify* pObserver)
{
    std::erase(m_Observers, pObserver);
}

int CSampleLog::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    // The base class decides first and its answer stands. Otherwise only a segment-written request
    // for this log's own key is judged; an empty key matches nothing.
    int const iBase = CCoordSubset::OnRequest(key, request);
    if (iBase != CBaseRequest::eNotConcerned)
        return iBase;
    if (request.m_lKind != CollectedDataBase::eKindSegmentWritten || m_Key.IsEmpty() ||
        key != m_Key)
        return CBaseRequest::eNotConcerned;
    return HoldsLog(GetOpenMode()) ? CBaseRequest::eRefuse : CBaseRequest::eAccept;
}

void CSampleLog::OnNotify(SSubsetKey const& key, CBaseRequest& notification)
{
    if (notification.m_lKind != CollectedDataBase::eKindSegmentWritten || m_Key.IsEmpty() ||
        key != m_Key)
        return;
    // A copy in eModeRun or eModeEditOwn does not reread here; it catches up in WriteRefused when
    // its own claim is refused.
    int const iMode = GetOpenMode();
    if (iMode == eModeEdit || iMode == CollectedDataBase::eModeReread)
        ReadAgainKeepingNew();
}

std::int16_t CSampleLog::ReadAgainKeepingNew()
{
    CSubsetFile* pRoot = GetRootFile();
    if (!m_fLoaded || !pRoot)
        return 0;
    std::vector<CSampleLogItem> const before = m_Items;
    std::uint16_t const uwWord = m_nWord;
    // With m_uiSynchronised at 5 and 7 entries, the last 2 are new; if the file now holds 6, the
    // list ends with 8 entries and the mark at 6. std::min keeps the start within the list when
    // that is shorter than the mark.
    std::vector<CSampleLogItem> const added(
        before.begin() + static_cast<std::ptrdiff_t>(std::min(m_uiSynchronised, before.size())),
        before.end());
    std::int16_t const iRead = pRoot->ReadSubset(this, false);
    if (iRead == 0 || (GetStoredVersion() == 2 && !ReadParts(*pRoot)))
    {
        // What cannot be read again is not given up for it.
        m_Items = before;
        m_nWord = uwWord;
        m_nParts = 0;
        return 0;
    }
    m_nParts = 0;
    // The mark must be set before the new entries are appended. Set afterwards, it would count
    // them as stored, and the next reread would drop them.
    MarkSynchronised();
    m_Items.insert(m_Items.end(), added.begin(), added.end());
    return iRead;
}

bool CSampleLog::ReadParts(CSubsetFile& file)
{
    std::uint16_t const uwParts = m_nParts;
    for (std::uint16_t uw = 0; uw < uwParts; ++uw)
    {
        // Three parts give ids 1100, 1101 and 1102, read in that order because each appends to the
        // end of the log. The first that fails ends the loop, with whatever was appended so far
        // left in the list.
        CSampleLogSubset part(*this, uw);
        part.Connect();
        if (part.Reload(&file) == 0)
            return false;
    }
    return true;
}

void CSampleLog::OnLoaded()
{
    CCoordSubset::OnLoaded();
    // An old log's entries follow in further segments; those read before a damaged one stay.
    if (CSubsetFile* pRoot = GetRootFile(); pRoot && m_nParts != 0)
        ReadParts(*pRoot);
    // With the count at zero, a later ReadParts does nothing until ReadBody meets a version 2
    // record again, so no entries are appended twice.
    m_nParts = 0;
    MarkSynchronised();
}

std::int16_t CSampleLog::Reload(CSubsetFile* pFile)
{
    std::int16_t iRead = CCoordSubset::Reload(pFile);
    if (iRead != 0 && GetStoredVersion() == 2 && pFile && !ReadParts(*pFile))
        iRead = 0;
    // An old log's entries are written back in one segment.
    m_nParts = 0;
    MarkSynchronised();
    return iRead;
}

std::int16_t CSampleLog::WriteSegment(CSubsetFile* pFile)
{
    if (!pFile)
        return 0;
    CSegmentClaim claim(*this, *pFile);
    if (claim.GetKey().IsEmpty())
        return 0;
    std::int16_t const iWritten =
        claim.Ask() ? CCoordSubset::WriteSegment(pFile) : WriteRefused(pFile);
    // Only a write that succeeded moves the mark; after a failure the new entries still count as
    // unsaved and survive the next reread.
    if (iWritten != 0)
        MarkSynchronised();
    return iWritten;
}

std::int16_t CSampleLog::WriteRefused(CSubsetFile* pFile)
{
    int const iMode = GetOpenMode();
    switch (iMode)
    {
    case eModeEdit:
    case CollectedDataBase::eModeReread:
    case eModeEditOwn:
        // What the current writer stored, with this copy's new entries after it.
        ReadAgainKeepingNew();
        // The base class write is called directly: this class's WriteSegment would claim the key
        // again and could be refused into this method once more.
        return CCoordSubset::WriteSegment(pFile);
    case CollectedDataBase::eModeRun:
    {
        // The run, too, reads first: an editor's comment saved since stays in the file.
        ReadAgainKeepingNew();
        std::int16_t const iWritten = CCoordSubset::WriteSegment(pFile);
        if (!m_Key.IsEmpty() && m_pHub)
        {
            CBaseRequest written(CollectedDataBase::eKindSegmentWritten, 1,
                                 CBaseRequest::ePayloadNone);
            m_pHub->Broadcast(this, m_Key, written);
        }
        return iWritten;
    }
    default:
        return 0;
    }
}

unsigned int CSampleLog::GetLogTableTitleId()
{
    return IsOptionKey(eOptionSignIn) ? eSignInTitleText : eTitleText;
}

std::unique_ptr<CColumnTable> CSampleLog::CreateLogTableWriter(CReportTypeData* pReportType,
                                                               CReportDataItemBase** ppPrevious,
                                                               CReportModel& model) const
{
    auto pTable = std::make_unique<CColumnTable>(
        pReportType, ppPrevious, CStr(GetLogTableTitleId()), 3, eTableLeft, eTableRight, model);
    struct SColumn
    {
        unsigned int m_uiHeading;
        int m_nWidth;
        std::uint8_t m_byAlign;
    };
    // Column order must match FillLogTable: 0 date, 1 time, 2 text. The widths add up to 700, the
    // distance from eTableLeft 75 to eTableRight 775.
    SColumn const aColumns[] = {{eDateHeading, 100, STableColumnInfo::eAlignCenter},
                                {eTimeHeading, 100, STableColumnInfo::eAlignCenter},
                                {eTextHeading, 500, STableColumnInfo::eAlignLeft}};
    for (int i = 0; i < 3; ++i)
    {
        SColumn const& c = aColumns[i];
        pTable->SetColumnHeading(i, CStr(c.m_uiHeading));
        if (STableColumnInfo* pInfo = pTable->GetColumnInfo(i))
        {
            pInfo->m_nWidth = c.m_nWidth;
            pInfo->SetAlignment(c.m_byAlign);
        }
    }
    return pTable;
}

void CSampleLog::FillLogTable(CColumnTable& table) const
{
    for (int i = 0; i < 3; ++i)
        table.ClearColumn(i);
    if (m_Items.empty())
    {
        for (int i = 0; i < 3; ++i)
            table.AddCellText(i, CStr());
        return;
    }
    // For 2500 entries this is 500, so entries 500 to 2499 are shown. The comparison keeps the
    // unsigned subtraction from wrapping round when there are fewer than 2000.
    std::size_t const uiFirst = m_Items.size() > eTableRows ? m_Items.size() - eTableRows : 0;
    for (std::size_t ui = uiFirst; ui < m_Items.size(); ++ui)
    {
        CSampleLogItem const& item = m_Items[ui];
        table.AddCellText(0, item.m_Time.GetDateText());
        table.AddCellText(1, item.m_Time.GetTimeText());
        table.AddCellText(2, item.m_sText);
    }
}

CReportDataItemBase* CSampleLog::AddLogTable(CReportTypeData* pReportType,
                                             CReportDataItemBase* pPrevious,
                                             CReportModel& model) const
{
    if (!pReportType)
        return pPrevious;
    // The writer gets the address of this local, so the caller's own pointer is not changed
    // through it.
    CReportDataItemBase* pLast = pPrevious;
    std::unique_ptr<CColumnTable> const pWriter = CreateLogTableWriter(pReportType, &pLast, model);
    FillLogTable(*pWriter);
    return pWriter->GetTable();
}

CReportDataItemBase* CSampleLog::AddReportParameters(CReportModel& model,
                                                     CReportTypeData* pReportType,
                                                     CExportOptions* /*pOptions*/,
                                                     CReportDataItemBase* pPrevious)
{
    return AddLogTable(pReportType, pPrevious, model);
}

CSampleLogSubset::CSampleLogSubset(CSampleLog& log, std::uint16_t uwIndex)
    : CCoordSubset(&log), m_Log(log), m_uwIndex(uwIndex)
{
}

std::int16_t CSampleLogSubset::ReadBody(std::istream& is)
{
    std::uint16_t uwCount = 0;
    if (!NStored::ReadU16(is, uwCount))
        return 0;
    std::vector<CSampleLogItem> items;
    bool const fWhole = ReadEntries(is, uwCount, items, true);
    // Passed on even when reading failed: if the third of five entries is damaged, the log gains
    // two good ones and a cleared one, and the part still returns 0. OnLoaded keeps them;
    // ReadAgainKeepingNew puts the former list back.
    for (CSampleLogItem const& item : items)
        m_Log.AppendStoredItem(item);
    return fWhole ? 1 : 0;
}

int CSampleLogSubset::OnRequest(SSubsetKey const& key, CBaseRequest& request)
{
    int const iBase = CCoordSubset::OnRequest(key, request);
    if (iBase != CBaseRequest::eNotConcerned ||
        request.m_lKind != CollectedDataBase::eKindSegmentWritten)
        return iBase;
    return HoldsLog(GetOpenMode()) ? CBaseRequest::eRefuse : CBaseRequest::eAccept;
}
