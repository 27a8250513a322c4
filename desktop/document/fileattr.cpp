/*
 * Reads, searches, edits and writes the attribute set of one document file. ReadBody looks at the
 * first 16-bit value and takes either the table form or the older narrow block, then drops
 * repeated ids; ReadLegacyWideBlock is a separate entry for the wide form. Writing uses the table
 * form whatever form was read. Lookups and changes go through FindIndex, a scan from the front, so
 * where an id stands twice the first descriptor counts. The status attribute is compared as a
 * number, which needs the application attribute of the same group.
 */
#include "fileattr.h"

#include "storedform.h"

#include <algorithm>
#include <climits>
#include <cwctype>

wchar_t const* const g_pszLegacyStatusApplication = L"Veltos";

namespace
{
constexpr std::int16_t s_iStatusId = 3;
constexpr std::int16_t s_iApplicationId = 0;

struct SLegacyEntry
{
    std::uint16_t m_uwId;
    std::uint16_t m_uwLength;
    std::uint16_t m_uwOffset;
};

// Takes six bytes an entry, so entry 2 starts at byte 12. The caller must supply 72 readable bytes
// and room for twelve entries. The values are not checked here; both readers test them against
// their own pool.
void ParseEntries(unsigned char const* pEntries, SLegacyEntry* pOut)
{
    for (int i = 0; i < CFAttrGroup::eLegacyEntries; ++i)
        pOut[i] = {NStored::GetU16(pEntries + 6 * i), NStored::GetU16(pEntries + 6 * i + 2),
                   NStored::GetU16(pEntries + 6 * i + 4)};
}

// GetText returns a reference, so the text for an absent id has to outlive the call.
CStr const& SharedEmptyText()
{
    static CStr const s_sEmpty;
    return s_sEmpty;
}

// The C runtime's wide integer conversion: blanks, a sign, digits; 0 when there are none.
int LeadingInteger(std::wstring const& s)
{
    std::size_t ui = 0;
    while (ui < s.size() && std::iswspace(static_cast<wint_t>(s[ui])))
        ++ui;
    bool fNegative = false;
    if (ui < s.size() && (s[ui] == L'-' || s[ui] == L'+'))
        fNegative = s[ui++] == L'-';
    long long ll = 0;
    for (; ui < s.size() && s[ui] >= L'0' && s[ui] <= L'9'; ++ui)
    {
        ll = ll * 10 + (s[ui] - L'0');
        // Capping at 2147483648, one above INT_MAX, keeps ll from overflowing on long digit runs
        // and still lets "-2147483648" come out as INT_MIN; without the sign the clamp below gives
        // 2147483647.
        if (ll > static_cast<long long>(INT_MAX) + 1)
            ll = static_cast<long long>(INT_MAX) + 1;
    }
    if (fNegative)
        ll = -ll;
    return static_cast<int>(std::clamp<long long>(ll, INT_MIN, INT_MAX));
}
} // namespace

void CFAttrDesc::Clear()
{
    m_iId = eNoAttribute;
    m_sText.Clear();
}

std::uint32_t CFAttrDesc::GetSize()
{
    return 2 + static_cast<std::uint32_t>(m_sText.GetStoredSize());
}

std::int16_t CFAttrDesc::ReadBody(std::istream& is)
{
    std::uint16_t uwId = 0;
    if (!NStored::ReadU16(is, uwId))
        return 0;
    m_iId = static_cast<std::int16_t>(uwId);
    m_sText.Read(is);
    return is.good() ? 1 : 0;
}

std::int16_t CFAttrDesc::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, static_cast<std::uint16_t>(m_iId));
    m_sText.Write(os);
    return os.good() ? 1 : 0;
}

CFAttrGroup::CFAttrGroup(CFAttrGroup const& other) : CBaseDataContainer(other)
{
    // The descriptors are copied one at a time; the new table's default descriptor is not taken
    // from the source.
    for (std::uint16_t uw = 0; uw < other.GetCount(); ++uw)
        m_Table.Append(other.m_Table.GetAt(uw));
}

CFAttrGroup& CFAttrGroup::operator=(CFAttrGroup const& other)
{
    // Without this test a self-assignment would empty the table before copying from it.
    if (this != &other)
    {
        m_Table.RemoveAll();
        for (std::uint16_t uw = 0; uw < other.GetCount(); ++uw)
            m_Table.Append(other.m_Table.GetAt(uw));
    }
    return *this;
}

void CFAttrGroup::Clear()
{
    m_Table.RemoveAll();
}

std::uint32_t CFAttrGroup::GetSize()
{
    // The 2 is the marker. An empty table takes 5 bytes plus 9 for the default descriptor, so an
    // empty group gives 16.
    return m_Table.GetSize() + 2;
}

std::int16_t CFAttrGroup::ReadBody(std::istream& is)
{
    std::uint16_t uwFirst = 0;
    if (!NStored::ReadU16(is, uwFirst))
        return 0;
    // In the narrow block these two bytes are the id of the first entry, so they are handed on to
    // be put back in place.
    if (uwFirst == eMarker)
    {
        m_Table.RemoveAll();
        // A table this program cannot read (a newer version, a damaged body) is a failed
        // group, not an empty one that would be written back over the file's attributes.
        if (!m_Table.Read(is))
            return 0;
    }
    else if (!ReadNarrowBlock(is, uwFirst))
        return 0;
    RemoveDuplicates();
    return is.good() ? 1 : 0;
}

bool CFAttrGroup::ReadNarrowBlock(std::istream& is, std::uint16_t uwFirstId)
{
    // The first id has been read already: the rest of the 204-byte block.
    unsigned char aubBlock[6 * eLegacyEntries + eNarrowPoolBytes + 4];
    // Rebuilds the two bytes already taken from the stream, low byte first, so that the offsets
    // below count from the start of the block.
    aubBlock[0] = static_cast<unsigned char>(uwFirstId & 0xFF);
    aubBlock[1] = static_cast<unsigned char>(uwFirstId >> 8);
    if (!is.read(reinterpret_cast<char*>(aubBlock + 2), sizeof(aubBlock) - 2))
        return false;
    m_Table.RemoveAll();
    SLegacyEntry aEntries[eLegacyEntries];
    ParseEntries(aubBlock, aEntries);
    unsigned char const* const pPool = aubBlock + 6 * eLegacyEntries;
    std::uint16_t const uwCount = NStored::GetU16(pPool + eNarrowPoolBytes + 2);
    if (uwCount > eLegacyEntries)
        return false;
    for (int i = 0; i < uwCount; ++i)
    {
        SLegacyEntry const& entry = aEntries[i];
        // An empty entry ends the list even when the count promises more.
        if (entry.m_uwLength == 0)
            break;
        // The sum is made in int and cannot wrap at 16 bits. Offset 1 with length 127 just fits
        // the 128 bytes; offset 2 with length 127 does not, and one bad entry discards those
        // already taken.
        if (entry.m_uwLength >= eNarrowPoolBytes ||
            entry.m_uwOffset + entry.m_uwLength > eNarrowPoolBytes)
        {
            m_Table.RemoveAll();
            return false;
        }
        char const* const pText = reinterpret_cast<char const*>(pPool + entry.m_uwOffset);
        // The text ends at its length or at a zero byte before it.
        int const iLength =
            static_cast<int>(std::find(pText, pText + entry.m_uwLength, '\0') - pText);
        CStr sText;
        sText.SetString(pText, iLength);
        m_Table.Append(CFAttrDesc(static_cast<std::int16_t>(entry.m_uwId), sText));
    }
    return true;
}

bool CFAttrGroup::ReadLegacyWideBlock(std::istream& is)
{
    unsigned char aubBlock[6 * eLegacyEntries + 2 * eWidePoolUnits];
    bool const fRead =
        static_cast<bool>(is.read(reinterpret_cast<char*>(aubBlock), sizeof(aubBlock)));
    // Emptied before the result is looked at, so a block cut short leaves an empty group.
    m_Table.RemoveAll();
    if (!fRead)
        return false;
    SLegacyEntry aEntries[eLegacyEntries];
    ParseEntries(aubBlock, aEntries);
    unsigned char const* const pPool = aubBlock + 6 * eLegacyEntries;
    for (SLegacyEntry const& entry : aEntries)
    {
        if (entry.m_uwLength == 0)
            break;
        // Offsets and lengths count 16-bit units here: offset 30 with length 3 reaches 33 and
        // makes the block damaged.
        if (entry.m_uwOffset + entry.m_uwLength > eWidePoolUnits)
        {
            m_Table.RemoveAll();
            return false;
        }
        std::wstring sText;
        for (int i = 0; i < entry.m_uwLength; ++i)
        {
            std::uint16_t const uwUnit = NStored::GetU16(pPool + 2 * (entry.m_uwOffset + i));
            if (uwUnit == 0)
                break;
            sText += static_cast<wchar_t>(uwUnit);
        }
        // A text that starts with a zero unit ends the list as a zero length does; the entries
        // before it stay.
        if (sText.empty())
            break;
        m_Table.Append(CFAttrDesc(static_cast<std::int16_t>(entry.m_uwId), CStr(sText)));
    }
    return is.good();
}

void CFAttrGroup::RemoveDuplicates()
{
    for (std::uint16_t uw = 0; uw < m_Table.GetCount(); ++uw)
    {
        std::int16_t const iId = m_Table.GetAt(uw).m_iId;
        // After a removal the next descriptor slides into uwLater, so the index moves on only when
        // nothing was removed: ids 3, 5, 3, 3 become 3, 5.
        for (std::uint16_t uwLater = static_cast<std::uint16_t>(uw + 1);
             uwLater < m_Table.GetCount();)
        {
            if (m_Table.GetAt(uwLater).m_iId == iId)
                m_Table.RemoveAt(uwLater);
            else
                ++uwLater;
        }
    }
}

std::int16_t CFAttrGroup::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, eMarker);
    m_Table.Write(os);
    return os.good() ? 1 : 0;
}

std::uint16_t CFAttrGroup::FindIndex(std::int16_t iId) const
{
    for (std::uint16_t uw = 0; uw < m_Table.GetCount(); ++uw)
        if (m_Table.GetAt(uw).m_iId == iId)
            return uw;
    // This value cannot be a real index: a full table has 65,535 elements, so its last index is
    // 65,534.
    return eNotFound;
}

// An absent id and an empty text look the same to the caller. A reference into the table holds
// only until the table changes.
CStr const& CFAttrGroup::GetText(std::int16_t iId) const
{
    std::uint16_t const uw = FindIndex(iId);
    return uw == eNotFound ? SharedEmptyText() : m_Table.GetAt(uw).m_sText;
}

// The record's m_lKind is not kept; GetAttributes hands records back with kind 0.
void CFAttrGroup::SetAttribute(SFileAttribute const& attribute)
{
    std::uint16_t const uw = FindIndex(attribute.m_iId);
    if (uw == eNotFound)
    {
        m_Table.Append(CFAttrDesc(attribute.m_iId, attribute.m_sText));
        return;
    }
    CFAttrDesc& desc = m_Table.GetAt(uw);
    desc.m_iId = attribute.m_iId;
    desc.m_sText = attribute.m_sText;
}

void CFAttrGroup::SetAttribute(SFileAttribute&& attribute)
{
    std::uint16_t const uw = FindIndex(attribute.m_iId);
    if (uw == eNotFound)
    {
        m_Table.Append(CFAttrDesc(attribute.m_iId, std::move(attribute.m_sText)));
        return;
    }
    CFAttrDesc& desc = m_Table.GetAt(uw);
    desc.m_iId = attribute.m_iId;
    desc.m_sText = std::move(attribute.m_sText);
}

void CFAttrGroup::SetAttribute(std::int16_t iId, CStr const& sText)
{
    SetAttribute(SFileAttribute(iId, sText, 0));
}

void CFAttrGroup::SetAttributes(std::vector<SFileAttribute> const& attributes)
{
    // An id given twice ends with the later text, at the place of the first.
    for (SFileAttribute const& attribute : attributes)
        SetAttribute(attribute);
}

std::vector<SFileAttribute>& CFAttrGroup::GetAttributes(std::vector<SFileAttribute>& out) const
{
    for (std::uint16_t uw = 0; uw < m_Table.GetCount(); ++uw)
        out.emplace_back(m_Table.GetAt(uw).m_iId, m_Table.GetAt(uw).m_sText, 0);
    return out;
}

// An absent id fails. With fPresenceOnly a non-empty text is enough; otherwise an empty filter
// text accepts whatever value is there, and a set one must be equal.
bool CFAttrGroup::Matches(SFileAttribute const& filter, bool fPresenceOnly) const
{
    std::uint16_t const uw = FindIndex(filter.m_iId);
    if (uw == eNotFound)
        return false;
    CStr sValue = m_Table.GetAt(uw).m_sText;
    if (fPresenceOnly)
        return !sValue.IsEmpty();
    if (filter.m_sText.IsEmpty())
        return true;
    // The status is compared as a decimal number, so a stored "12 beta" matches the filter "12".
    // The filter text is not converted: for an old application's status "16" it has to say "256".
    if (filter.m_iId == s_iStatusId)
        sValue = CStr(MakeFormat(L"%d") %
                      GetApplicationVersionNumber(GetText(s_iApplicationId), GetText(s_iStatusId)));
    return filter.m_sText == sValue;
}

// One matching filter is enough for false; an empty list gives true. With fSkipVersion the filters
// on the status id are passed over.
bool CFAttrGroup::MatchesNone(std::vector<SFileAttribute> const& filters, bool fSkipVersion) const
{
    for (SFileAttribute const& filter : filters)
    {
        if (fSkipVersion && filter.m_iId == s_iStatusId)
            continue;
        if (Matches(filter, false))
            return false;
    }
    return true;
}

int GetApplicationVersionNumber(CStr const& sApplication, CStr const& sStatus)
{
    bool const fLegacy = (!sApplication.IsEmpty() && sApplication.GetAt(0) == L'9') ||
                         sApplication.Text() == g_pszLegacyStatusApplication;
    // Just the texts "16" and "32" are translated, and for these applications alone: their "17"
    // stays 17, and "16" from another application stays 16.
    if (fLegacy && sStatus.GetLength() == 2)
    {
        if (sStatus.Text() == L"16")
            return 256;
        if (sStatus.Text() == L"32")
            return 512;
    }
    return LeadingInteger(sStatus.Text());
}
