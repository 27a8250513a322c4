// The attributes of a document file: pairs of a 16-bit id and a text (0 the application
// that wrote the file, 3 its status number, and so on; id 0x7FFF means none). CFAttrGroup
// is the attribute set of one file as the container file stores it and the attribute
// cache and the file selector read it; it owns its descriptors.
//
// CFAttrDesc stored form (no version byte): i16 id, then the text in the CStr stored form.
//
// CFAttrGroup stored form (no version byte of its own):
//
//   0  u16  marker 0xFFFF
//   2  ...  the CFAttrTable: u8 version 1, u16 count, u16 0, the default descriptor,
//           count descriptors
//
// The empty group is 16 bytes: FF FF 01 00 00 00 00 FF 7F E0 01 00 00 00 00 00.
//
// Older fixed forms, read only:
//
//   narrow block (204 bytes, read when the first u16 is not 0xFFFF):
//     0    12 x {u16 id, u16 length in bytes, u16 offset in bytes}
//     72   128-byte pool of Windows-1252 text
//     200  u16 ignored
//     202  u16 count of entries used (at most 12)
//   wide block (136 bytes, ReadLegacyWideBlock):
//     0    12 x {u16 id, u16 length in UTF-16 units, u16 offset in UTF-16 units}
//     72   64-byte pool of UTF-16LE text (32 units)
//
// An entry whose text would lie outside its pool, a narrow text of 128 bytes or more and
// a count above 12 make the block damaged: the read fails and the group is empty.
#pragma once

#include "cstr.h"
#include "datacontainer.h"
#include "dynamictable.h"

#include <vector>

struct SFileAttribute
{
    SFileAttribute() = default;
    SFileAttribute(std::int16_t iId, wchar_t const* pszText, std::int32_t lKind = 0)
        : m_iId(iId), m_sText(pszText), m_lKind(lKind)
    {
    }
    SFileAttribute(std::int16_t iId, CStr sText, std::int32_t lKind = 0)
        : m_iId(iId), m_sText(std::move(sText)), m_lKind(lKind)
    {
    }

    std::int16_t m_iId = 0;
    CStr m_sText;
    std::int32_t m_lKind = 0; // set by whoever makes the record; an application number in the
                              // file manager's list of applications
};

class CFAttrDesc : public CBaseDataContainer
{
public:
    enum : std::int16_t
    {
        eNoAttribute = 0x7FFF
    };

    CFAttrDesc() = default;
    CFAttrDesc(std::int16_t iId, CStr sText) : m_iId(iId), m_sText(std::move(sText)) {}
    CFAttrDesc(CFAttrDesc const&) = default;
    CFAttrDesc& operator=(CFAttrDesc const&) = default;
    // Moved when a table grows, not copied.
    CFAttrDesc(CFAttrDesc&&) noexcept = default;
    CFAttrDesc& operator=(CFAttrDesc&&) noexcept = default;

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    std::int16_t m_iId = eNoAttribute;
    CStr m_sText;
};

template <> struct TStoredSizeTraits<CFAttrDesc>
{
    static constexpr std::uint32_t ms_ulMinimum = 9; // id and an empty text
};

using CFAttrTable = TDynamicTableDC<CFAttrDesc>;

class CFAttrGroup : public CBaseDataContainer
{
public:
    enum : std::uint16_t
    {
        eMarker = 0xFFFF,
        eNotFound = 0xFFFF
    };
    enum : int
    {
        eLegacyEntries = 12,
        eNarrowPoolBytes = 128,
        eWidePoolUnits = 32
    };

    CFAttrGroup() = default;
    CFAttrGroup(CFAttrGroup const& other);
    CFAttrGroup& operator=(CFAttrGroup const& other);

    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    // The wide block of the container's attribute record of version 1.
    bool ReadLegacyWideBlock(std::istream& is);

    std::uint16_t GetCount() const { return m_Table.GetCount(); }
    // Room for that many descriptors, so that a group filled one by one grows once.
    void Reserve(std::uint16_t uwCount) { m_Table.Reserve(uwCount); }
    std::int16_t GetIdAt(std::uint16_t uwIndex) const { return m_Table.GetAt(uwIndex).m_iId; }
    CStr const& GetTextAt(std::uint16_t uwIndex) const { return m_Table.GetAt(uwIndex).m_sText; }
    std::uint16_t FindIndex(std::int16_t iId) const;
    CStr const& GetText(std::int16_t iId) const;
    // Replaces the descriptor of the id, or appends one at the end.
    void SetAttribute(SFileAttribute const& attribute);
    void SetAttribute(SFileAttribute&& attribute);
    void SetAttribute(std::int16_t iId, CStr const& sText);
    void SetAttributes(std::vector<SFileAttribute> const& attributes);
    // Appends one record per descriptor; the vector is not emptied first.
    std::vector<SFileAttribute>& GetAttributes(std::vector<SFileAttribute>& out) const;
    bool HasText(SFileAttribute const& attribute) const { return Matches(attribute, true); }
    bool Matches(SFileAttribute const& filter, bool fPresenceOnly) const;
    bool MatchesNone(std::vector<SFileAttribute> const& filters, bool fSkipVersion) const;

private:
    bool ReadNarrowBlock(std::istream& is, std::uint16_t uwFirstId);
    void RemoveDuplicates();

    CFAttrTable m_Table;
};

// The application name of the platform's sibling program whose old status numbers 16 and
// 32 mean 256 and 512.
extern wchar_t const* const g_pszLegacyStatusApplication;

// Attribute 3 as a number: the leading decimal integer of the status text, with the old
// status numbers of some applications translated.
int GetApplicationVersionNumber(CStr const& sApplication, CStr const& sStatus);
