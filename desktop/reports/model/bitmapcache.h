// The process-wide cache of bitmap files that image items name by path: each file is read
// once, when the first item draws it, and its bytes are shared until the last item lets go.
// Entries are counted references; paths are compared as equal texts.
//
// A bitmap file (and the bytes an image item carries) begins so:
//
//   0   u16  "BM"
//   2   u32  file size (not trusted)
//   10  u32  offset of the pixel bits from the start of the file
//   14  u32  size of the bitmap information that follows (at least 12)
//
// The info and bits pointers are handed out only when the information fits in the bytes
// and the bits offset lies inside them, past the information.
#pragma once

#include "cstr.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SBitmapLayout
{
    bool m_bValid = false;
    std::size_t m_uiInfo = 0; // offset of the bitmap information
    std::size_t m_uiBits = 0; // offset of the pixel bits
};

// Where the bitmap information and the bits of a bitmap file's bytes lie, or not valid.
SBitmapLayout GetBitmapLayout(unsigned char const* pBytes, std::size_t uiSize);

class CBitmapCache
{
public:
    enum : std::uint32_t
    {
        eFileHeaderSize = 14,
        eMinInfoSize = 12
    };
    // No picture of a report is this large; a bigger "bitmap" is not read.
    static constexpr std::uint64_t s_uMaxFileBytes = 64u * 1024u * 1024u;

    static CBitmapCache& Instance();

    void AddBitmapFile(CStr const& sPath);
    void ReleaseBitmapFile(CStr const& sPath);
    // Null when the path is not cached or its file could not be read as a bitmap.
    unsigned char const* GetCachedBits(CStr const& sPath) const;
    unsigned char const* GetCachedInfo(CStr const& sPath) const;
    // The bytes from the colour bits to the file's end (0 when it is not cached).
    std::size_t GetCachedBitsSize(CStr const& sPath) const;

    // 0 when the path is not cached.
    int GetRefCount(CStr const& sPath) const;
    std::size_t GetCount() const { return m_Entries.size(); }

private:
    struct SEntry
    {
        CStr m_sPath;
        int m_nRefs = 0;
        std::vector<unsigned char> m_Bytes;
        unsigned char const* m_pInfo = nullptr;
        unsigned char const* m_pBits = nullptr;
    };

    // The entry's index, or the entry count when the path is not cached.
    std::size_t Find(CStr const& sPath) const;
    SEntry const* Get(CStr const& sPath) const;
    static void Load(SEntry& entry);

    std::vector<SEntry> m_Entries;
};
