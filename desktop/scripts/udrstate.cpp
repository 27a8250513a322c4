/*
 * Keeps, stores and names the parts of a script report's state: the script list, the slot
 * configurations and the results. Slots refer to scripts by id, never by position, and id 0 stands
 * for no script. The read and write methods of a record must handle the same fields in the same
 * order, and its GetSize must add up to the same bytes. The result methods treat the slots' lists
 * as one long list, which is never stored.
 */
#include "udrstate.h"

#include "reportstream.h"
#include "storedform.h"

#include <algorithm>
#include <istream>
#include <ostream>

using NReportStream::ReadU16;
using NReportStream::ReadU32;
using NReportStream::WriteU16;
using NReportStream::WriteU32;

namespace
{
// The least a stored script entry takes: its id, two empty texts and its flags.
constexpr std::int64_t kMinEntryBytes = 4 + 7 + 7;
} // namespace

std::uint32_t CUDRScripts::GetSize()
{
    // The 9 bytes are the version (1), the count (4) and the next id (4). The 8 bytes per entry
    // are its id and its flags.
    std::uint32_t ul = 9;
    for (SUDRScriptEntry const& e : m_lstScripts)
        ul += 8 + static_cast<std::uint32_t>(e.m_sName.GetStoredSize() + e.m_sText.GetStoredSize());
    return ul;
}

std::int16_t CUDRScripts::ReadBody(std::istream& is)
{
    Reset();
    std::uint32_t ulCount = 0;
    std::uint32_t ulNext = 0;
    if (!ReadU32(is, ulCount) || !ReadU32(is, ulNext))
        return 0;
    std::int64_t const llLeft = NStored::BytesLeft(is);
    // Checked before any entry is read, so a damaged count cannot start a long loop. An entry
    // takes at least 18 bytes, so a count of 3 needs 54 and fails with 50 left. A negative llLeft
    // skips this test, and the max keeps a negative limit from turning into a huge unsigned one.
    if (ulCount > static_cast<std::uint32_t>(std::max(m_nMaxScripts, 0)) ||
        (llLeft >= 0 && static_cast<std::int64_t>(ulCount) * kMinEntryBytes > llLeft))
        return 0;
    std::uint32_t ulHighest = 0;
    for (std::uint32_t i = 0; i < ulCount; ++i)
    {
        SUDRScriptEntry e;
        if (!ReadU32(is, e.m_nId))
            return 0;
        e.m_sName.Read(is);
        e.m_sText.Read(is);
        // Version 1 entries have no flags and keep the default of 1 from SUDRScriptEntry.
        // WriteBody writes the flags in any case.
        if (m_ubVersion >= 2 && !ReadU32(is, e.m_nFlags))
            return 0;
        if (!is)
            return 0;
        ulHighest = std::max(ulHighest, e.m_nId);
        m_lstScripts.push_back(std::move(e));
    }
    // With a stored next id of 3 and a highest id of 7 the next is 8; with a stored 12 it stays
    // 12.
    m_nNextId = std::max(ulNext, ulHighest + 1);
    return is.good() ? 1 : 0;
}

std::int16_t CUDRScripts::WriteBody(std::ostream& os)
{
    WriteU32(os, static_cast<std::uint32_t>(m_lstScripts.size()));
    WriteU32(os, m_nNextId);
    for (SUDRScriptEntry const& e : m_lstScripts)
    {
        WriteU32(os, e.m_nId);
        e.m_sName.Write(os);
        e.m_sText.Write(os);
        WriteU32(os, e.m_nFlags);
    }
    return os.good() ? 1 : 0;
}

std::uint32_t CUDRScripts::Add(CStr const& sName, CStr const& sText)
{
    if (GetCount() >= m_nMaxScripts)
        return 0;
    // Remove does not lower the counter, so a slot that still holds a removed script's id finds
    // nothing rather than a newer script.
    std::uint32_t const nId = m_nNextId++;
    m_lstScripts.push_back(SUDRScriptEntry{nId, sName, sText, 1});
    return nId;
}

bool CUDRScripts::Remove(std::uint32_t nId)
{
    if (nId == 0)
        return false;
    std::size_t const uiBefore = m_lstScripts.size();
    m_lstScripts.remove_if([nId](SUDRScriptEntry const& e) { return e.m_nId == nId; });
    return m_lstScripts.size() != uiBefore;
}

// The pointer leads into a std::list, so it stays valid while other entries come and go, until
// this entry is removed or the list is reset.
SUDRScriptEntry* CUDRScripts::Find(std::uint32_t nId)
{
    auto const it = std::find_if(m_lstScripts.begin(), m_lstScripts.end(),
                                 [nId](SUDRScriptEntry const& e) { return e.m_nId == nId; });
    return nId != 0 && it != m_lstScripts.end() ? &*it : nullptr;
}

CStr CUDRScripts::GetName(std::uint32_t nId) const
{
    // The cast only reaches the non-const Find, which changes nothing.
    SUDRScriptEntry const* p = const_cast<CUDRScripts*>(this)->Find(nId);
    return p ? p->m_sName : CStr();
}

CStr CUDRScripts::GetText(std::uint32_t nId) const
{
    SUDRScriptEntry const* p = const_cast<CUDRScripts*>(this)->Find(nId);
    return p ? p->m_sText : CStr();
}

void CUDRScripts::Reset()
{
    m_nNextId = 1;
    m_lstScripts.clear();
}

void SUDRConfig::Reset()
{
    m_bEnabled = 0;
    m_nOption = 0;
    m_nScriptId = 0;
    m_bInteractive = false;
    m_sTitle = CStr(eDefaultTitleText);
}

std::uint32_t SUDRConfig::GetSize()
{
    // The version byte, then 4 bytes enabled, 2 option and 4 script id make 11; the title adds its
    // own size.
    return 11 + static_cast<std::uint32_t>(m_sTitle.GetStoredSize());
}

std::int16_t SUDRConfig::ReadBody(std::istream& is)
{
    if (!ReadU32(is, m_bEnabled) || !ReadU16(is, m_nOption) || !ReadU32(is, m_nScriptId))
        return 0;
    m_sTitle.Read(is);
    return is.good() ? 1 : 0;
}

std::int16_t SUDRConfig::WriteBody(std::ostream& os)
{
    WriteU32(os, m_bEnabled);
    WriteU16(os, m_nOption);
    WriteU32(os, m_nScriptId);
    m_sTitle.Write(os);
    return os.good() ? 1 : 0;
}

SUDRState::SUDRState(int nMaxScripts) : m_pScripts(std::make_shared<CUDRScripts>(nMaxScripts))
{
    for (auto& p : m_apResults)
        p = std::make_shared<CUDRSubReport>();
}

int SUDRState::GetResultCount() const
{
    int n = 0;
    for (auto const& p : m_apResults)
        n += p ? p->GetCount() : 0;
    return n;
}

SUDRResultItem SUDRState::GetResult(int iIndex) const
{
    for (auto const& p : m_apResults)
    {
        // With lists of 2, 0 and 3 items, index 3 becomes 1 after the first list and gives the
        // second item of the third. A negative index passes every list and ends in the empty item.
        if (!p || iIndex < 0)
            continue;
        if (iIndex < p->GetCount())
            return p->GetItems()[static_cast<std::size_t>(iIndex)];
        iIndex -= p->GetCount();
    }
    return SUDRResultItem();
}

// A title that occurs once is returned as it is. Otherwise the kind is added, and a number too if
// that kind shares the title. Two graphs and one table, all titled Fit, become Fit with the graph
// text and 1, Fit with the graph text and 2, and Fit with the table text alone.
CStr SUDRState::GetResultName(int iIndex) const
{
    SUDRResultItem const item = GetResult(iIndex);
    CStr const sName = item.GetTitle();
    int const iKind = item.GetKind();
    int nSameName = 0;
    int nSameKind = 0;
    int nOrdinal = 0;
    int const nCount = GetResultCount();
    for (int i = 0; i < nCount; ++i)
    {
        SUDRResultItem const other = GetResult(i);
        if (other.GetTitle() != sName)
            continue;
        ++nSameName;
        if (other.GetKind() != iKind)
            continue;
        ++nSameKind;
        // Counts up to and including the item itself, so numbering starts at 1 and follows list
        // order.
        if (i <= iIndex)
            nOrdinal = nSameKind;
    }
    if (nSameName <= 1)
        return sName;
    CStr sKind;
    if (iKind == 1)
        sKind = CStr(eGraphKindText);
    else if (iKind == 2)
        sKind = CStr(eTableKindText);
    else if (iKind == 3)
        sKind = CStr(eSummaryKindText);
    if (nSameKind == 1)
        return CStr(MakeFormat(L"%s (%s)") % sName.Text() % sKind.Text());
    return CStr(MakeFormat(L"%s (%s %d)") % sName.Text() % sKind.Text() % nOrdinal);
}

SUDRStateKyn::SUDRStateKyn(int nMaxScripts) : SUDRState(nMaxScripts)
{
    // Every slot needs a configuration object, since running, clearing and storing the report all
    // dereference them without a test.
    for (auto& p : m_apConfigs)
        p = std::make_shared<SUDRConfig>();
}
