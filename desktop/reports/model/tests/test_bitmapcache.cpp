// The bitmap layout check that guards every pointer into picture bytes, and the shared cache
// of bitmap files: counted entries, files it refuses to read.
#include "bitmapcache.h"

#include "../../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Builds bitmap bytes with chosen sizes and offsets, then checks which of them the layout check
// accepts and how the cache treats files made from them. PutU32 stores its value low byte first,
// as bitmap headers do, and needs four bytes from the given place; Bitmap calls it only where they
// fit. The cache is one shared instance, so a test releases what it adds and compares counts with
// the count it started from.
void PutU32(std::vector<unsigned char>& v, std::size_t at, std::uint32_t ul)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<unsigned char>(ul >> (8 * i));
}

// A file header and an information block of uiInfo bytes, bits at uiBits, uiSize in all.
std::vector<unsigned char> Bitmap(std::size_t uiSize, std::uint32_t uiInfo, std::uint32_t uiBits)
{
    // The bytes start as zeros and a header field is written only if it fits whole. A size of 16
    // or 17 thus gives the bits offset but no information size, which begins at 14 and ends at 18.
    std::vector<unsigned char> v(uiSize, 0);
    if (uiSize >= 2)
    {
        v[0] = 'B';
        v[1] = 'M';
    }
    if (uiSize >= 14)
        PutU32(v, 10, uiBits);
    if (uiSize >= 18)
        PutU32(v, 14, uiInfo);
    return v;
}

void WriteFile(std::filesystem::path const& p, std::vector<unsigned char> const& v)
{
    std::ofstream os(p, std::ios::binary);
    os.write(reinterpret_cast<char const*>(v.data()), static_cast<std::streamsize>(v.size()));
}

CStr PathText(std::filesystem::path const& p)
{
    return CStr(p.wstring());
}
} // namespace

TEST(BitmapLayout, PointersOnlyWhenHeaderInformationAndBitsFit)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::size_t m_uiSize;
        std::uint32_t m_uiInfo;
        std::uint32_t m_uiBits;
        // The information starts at 14, so 40 bytes of it end at 54, and 256 colours of 4 bytes
        // move the bits to 1078. An offset of 58 in 58 bytes leaves no bits at all. 14 +
        // 0xFFFFFFFF is 13 in 32-bit arithmetic, which would pass a plain size comparison.
        bool m_bValid;
    } const aCases[] = {
        {"usual 40-byte information, one pixel row", 58, 40, 54, true},
        {"core information of 12 bytes", 30, 12, 26, true},
        {"colour table between information and bits", 1078 + 4, 40, 1078, true},
        {"too short for the information size", 17, 40, 54, false},
        {"information larger than the bytes", 40, 40, 54, false},
        {"information size below 12", 58, 8, 54, false},
        {"bits offset at the end", 58, 40, 58, false},
        {"bits offset past the end", 58, 40, 0xFFFFFFF0u, false},
        {"bits offset inside the file header", 58, 40, 4, false},
        {"bits offset inside the information", 58, 40, 30, false},
        {"information size that wraps", 58, 0xFFFFFFFFu, 54, false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        std::vector<unsigned char> const v = Bitmap(c.m_uiSize, c.m_uiInfo, c.m_uiBits);
        SBitmapLayout const layout = GetBitmapLayout(v.data(), v.size());
        EXPECT_EQ(layout.m_bValid, c.m_bValid);
        if (c.m_bValid)
        {
            EXPECT_EQ(layout.m_uiInfo, 14u);
            EXPECT_EQ(layout.m_uiBits, c.m_uiBits);
        }
    }
    EXPECT_FALSE(GetBitmapLayout(nullptr, 0).m_bValid);
}

TEST(BitmapCache, OneEntryPerPathCountedAndFreedAtZero)
{
    CTempDir dir;
    std::vector<unsigned char> const a = Bitmap(58, 40, 54);
    std::vector<unsigned char> const b = Bitmap(62, 40, 54);
    WriteFile(dir.Path() / "a.bmp", a);
    WriteFile(dir.Path() / "b.bmp", b);
    CStr const sA = PathText(dir.Path() / "a.bmp");
    CStr const sB = PathText(dir.Path() / "b.bmp");
    CBitmapCache& cache = CBitmapCache::Instance();
    std::size_t const uiBefore = cache.GetCount();

    // A goes in before B so that removing A leaves a gap for B to fill. Adding A again raises its
    // count to 2 and makes no new entry.
    cache.AddBitmapFile(sA);
    cache.AddBitmapFile(sB);
    cache.AddBitmapFile(sA);
    EXPECT_EQ(cache.GetCount(), uiBefore + 2);
    EXPECT_EQ(cache.GetRefCount(sA), 2);
    unsigned char const* pInfoB = cache.GetCachedInfo(sB);
    ASSERT_NE(pInfoB, nullptr);
    // Both pointers lead into the same bytes: the bits at 54 lie 40 after the information at 14.
    EXPECT_EQ(cache.GetCachedBits(sB), pInfoB + 40);

    cache.ReleaseBitmapFile(sA);
    EXPECT_EQ(cache.GetRefCount(sA), 1);
    cache.ReleaseBitmapFile(sA);
    EXPECT_EQ(cache.GetRefCount(sA), 0);
    EXPECT_EQ(cache.GetCachedBits(sA), nullptr);
    // B took A's place in the array; its bytes did not move.
    EXPECT_EQ(cache.GetCachedInfo(sB), pInfoB);
    cache.ReleaseBitmapFile(sB);
    EXPECT_EQ(cache.GetCount(), uiBefore);
    cache.ReleaseBitmapFile(sB); // not cached: nothing happens
    EXPECT_EQ(cache.GetCount(), uiBefore);
}

TEST(BitmapCache, FilesItWillNotReadGiveEntriesWithoutBytes)
{
    CTempDir dir;
    // 16 bytes end before the information size is complete; in the next file the bits offset 900
    // lies past its 58 bytes.
    WriteFile(dir.Path() / "short.bmp", Bitmap(16, 40, 54));
    WriteFile(dir.Path() / "damaged.bmp", Bitmap(58, 40, 900));
    {
        // The block closes the stream, so the header is on disk before the file is resized. The
        // header itself is valid, which leaves the size, one byte over the limit, as the reason
        // for refusal.
        std::ofstream os(dir.Path() / "huge.bmp", std::ios::binary);
        std::vector<unsigned char> const v = Bitmap(58, 40, 54);
        os.write(reinterpret_cast<char const*>(v.data()), 58);
    }
    // Sparse: no disk space is used for the bytes past the header.
    std::filesystem::resize_file(dir.Path() / "huge.bmp", CBitmapCache::s_uMaxFileBytes + 1);
    std::filesystem::create_directory(dir.Path() / "folder.bmp");

    for (char const* psz : {"missing.bmp", "short.bmp", "damaged.bmp", "huge.bmp", "folder.bmp"})
    {
        SCOPED_TRACE(psz);
        CStr const s = PathText(dir.Path() / psz);
        CBitmapCache::Instance().AddBitmapFile(s);
        // A refused file is still entered and counted, so callers pair each add with a release
        // whether or not there are bytes.
        EXPECT_EQ(CBitmapCache::Instance().GetRefCount(s), 1);
        EXPECT_EQ(CBitmapCache::Instance().GetCachedBits(s), nullptr);
        EXPECT_EQ(CBitmapCache::Instance().GetCachedInfo(s), nullptr);
        CBitmapCache::Instance().ReleaseBitmapFile(s);
        EXPECT_EQ(CBitmapCache::Instance().GetRefCount(s), 0);
    }
}
