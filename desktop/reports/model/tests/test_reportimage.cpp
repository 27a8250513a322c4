// The bitmap layout check that guards every pointer into picture bytes, the shared cache of
// bitmap files (counted entries, files it refuses to read), and the image item: its file
// types, its shared bitmaps and its stored body, old and damaged ones included.
#include "bitmapcache.h"
#include "itembytes.h"
#include "itemxml.h"
#include "reportimage.h"
#include "utf8.h"

#include "../../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Stores ul least significant byte first at v[at] to v[at + 3]. Nothing here checks the range, so
// the caller must make sure that at + 4 bytes exist; Bitmap does so with its size tests.
void PutU32(std::vector<unsigned char>& v, std::size_t at, std::uint32_t ul)
{
    // Shifting instead of copying memory gives the same order on any host: 54 becomes the bytes 36
    // 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<unsigned char>(ul >> (8 * i));
}

// A file header and an information block of uiInfo bytes, bits at uiBits, uiSize in all.
std::vector<unsigned char> Bitmap(std::size_t uiSize, std::uint32_t uiInfo, std::uint32_t uiBits)
{
    // Whatever is not set below stays 0, the width and height in the information block included.
    // The layout expected of these buffers therefore rests on the total size and the two 32-bit
    // fields alone.
    std::vector<unsigned char> v(uiSize, 0);
    // Each field is written only when the buffer can hold all of it, so small sizes give cut
    // headers instead of writes past the vector. With 16 bytes, for example, the bits offset at 10
    // to 13 is there, but the information size at 14 to 17 is not.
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
    // The stream closes when the function returns, so the whole file is written out before a test
    // loads or resizes it.
    std::ofstream os(p, std::ios::binary);
    os.write(reinterpret_cast<char const*>(v.data()), static_cast<std::streamsize>(v.size()));
}

// Cache entries are looked up by this text. A test that asks for a count has to build the path in
// the same way as the one it loaded.
CStr PathText(std::filesystem::path const& p)
{
    return CStr(p.wstring());
}
} // namespace

// Each row breaks one rule of the layout. The file header takes 14 bytes, so a 40-byte information
// block ends at 54, and 58 bytes leave 4 for the pixels. The valid colour table row has 1024 bytes
// between the two: 14 + 40 + 1024 = 1078. The row with 17 bytes is one short of the 18 needed to
// read the information size. In the wrapping row, 14 + 0xFFFFFFFF is 13 in 32-bit arithmetic,
// which would pass a plain comparison with the size.
TEST(BitmapLayout, PointersOnlyWhenHeaderInformationAndBitsFit)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::size_t m_uiSize;
        std::uint32_t m_uiInfo;
        std::uint32_t m_uiBits;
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
        // The offsets are compared for valid layouts only; for a refused one the test promises
        // nothing about them.
        if (c.m_bValid)
        {
            // The information block starts right after the 14-byte file header, whatever its own
            // size is.
            EXPECT_EQ(layout.m_uiInfo, 14u);
            EXPECT_EQ(layout.m_uiBits, c.m_uiBits);
        }
    }
    // An empty vector may hand over a null pointer with size 0, so this pair must be refused
    // without reading a byte.
    EXPECT_FALSE(GetBitmapLayout(nullptr, 0).m_bValid);
}

// Follows the counts of two paths through adding and releasing. The first release of A takes its
// count from 2 to 1 and leaves the entry alone; the second takes it to 0 and removes the entry. A
// path without an entry answers with count 0 and null pointers.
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
    // The cache is one instance for the whole process, so entries are counted relative to what is
    // already there.
    std::size_t const uiBefore = cache.GetCount();

    cache.AddBitmapFile(sA);
    cache.AddBitmapFile(sB);
    cache.AddBitmapFile(sA);
    EXPECT_EQ(cache.GetCount(), uiBefore + 2);
    EXPECT_EQ(cache.GetRefCount(sA), 2);
    // Kept from before A is removed, to show later that pointers handed out for one file survive
    // the removal of another.
    unsigned char const* pInfoB = cache.GetCachedInfo(sB);
    ASSERT_NE(pInfoB, nullptr);
    // The bits lie at 54 and the information at 14 from the start of the file, hence 40 bytes
    // apart.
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

// A refused file still gets a counted entry, with null pointers in place of bytes. Adding and
// releasing therefore stay paired, and a caller has to test the pointers, not the count, before
// drawing.
TEST(BitmapCache, FilesItWillNotReadGiveEntriesWithoutBytes)
{
    CTempDir dir;
    WriteFile(dir.Path() / "short.bmp", Bitmap(16, 40, 54));
    // The header is complete, but it puts the bits at 900 in a file of 58 bytes, so the layout
    // check fails.
    WriteFile(dir.Path() / "damaged.bmp", Bitmap(58, 40, 900));
    {
        // The inner block closes the stream before the file is resized; otherwise buffered bytes
        // could still be written afterwards.
        std::ofstream os(dir.Path() / "huge.bmp", std::ios::binary);
        // A valid bitmap, so the only thing left to refuse is the size, one byte over the limit.
        std::vector<unsigned char> const v = Bitmap(58, 40, 54);
        os.write(reinterpret_cast<char const*>(v.data()), 58);
    }
    // Sparse: no disk space is used for the bytes past the header.
    std::filesystem::resize_file(dir.Path() / "huge.bmp", CBitmapCache::s_uMaxFileBytes + 1);
    std::filesystem::create_directory(dir.Path() / "folder.bmp");
    // Opening a pipe for reading blocks until something opens it for writing. The cache must look
    // at the kind of file first, or this test would hang instead of failing.
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe.bmp").c_str(), 0600), 0);

    for (char const* psz :
         {"missing.bmp", "short.bmp", "damaged.bmp", "huge.bmp", "folder.bmp", "pipe.bmp"})
    {
        SCOPED_TRACE(psz);
        CStr const s = PathText(dir.Path() / psz);
        CBitmapCache::Instance().AddBitmapFile(s);
        EXPECT_EQ(CBitmapCache::Instance().GetRefCount(s), 1);
        EXPECT_EQ(CBitmapCache::Instance().GetCachedBits(s), nullptr);
        EXPECT_EQ(CBitmapCache::Instance().GetCachedInfo(s), nullptr);
        CBitmapCache::Instance().ReleaseBitmapFile(s);
        EXPECT_EQ(CBitmapCache::Instance().GetRefCount(s), 0);
    }
}

// Besides the type, this fixes what LoadFile leaves behind: the path is kept even when the call
// returns false, and earlier bitmap bytes are dropped in both cases.
TEST(ReportImage, LoadFileTellsBitmapsFromMetafilesAndRefusesWhatItCannotRead)
{
    CTempDir dir;
    WriteFile(dir.Path() / "logo.bmp", Bitmap(58, 40, 54));
    // Only the first two bytes are set and the other 38 stay 0, yet the file has to count as a
    // metafile. The type is thus told without a complete metafile header.
    std::vector<unsigned char> meta(40, 0);
    meta[0] = 0xD7; // a placeable metafile's key
    meta[1] = 0xCD;
    WriteFile(dir.Path() / "logo.wmf", meta);
    WriteFile(dir.Path() / "short.bmp",
              std::vector<unsigned char>{'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    std::filesystem::create_directory(dir.Path() / "folder.bmp");
    ASSERT_EQ(::mkfifo((dir.Path() / "pipe.bmp").c_str(), 0600), 0);
    struct SCase
    {
        char const* m_pszFile;
        bool m_bResult;
        CReportImageData::EImageType m_eType;
    } const aCases[] = {
        {"logo.bmp", true, CReportImageData::eBitmapFile},
        {"logo.wmf", true, CReportImageData::eMetafile},
        {"short.bmp", false, CReportImageData::eNone}, // 13 bytes: no file header
        {"missing.bmp", false, CReportImageData::eNone},
        {"folder.bmp", false, CReportImageData::eNone},
        {"pipe.bmp", false, CReportImageData::eNone}, // opening it would wait for a writer
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszFile);
        CReportImageData image;
        image.SetBitmapData(Bitmap(58, 40, 54)); // whatever it held goes
        EXPECT_EQ(image.LoadFile(PathText(dir.Path() / c.m_pszFile)), c.m_bResult);
        EXPECT_EQ(image.GetImageType(), c.m_eType);
        EXPECT_EQ(image.GetPath(), PathText(dir.Path() / c.m_pszFile));
        // Holds for the bitmap file as well: its bytes belong to the cache, and the item keeps
        // just the path.
        EXPECT_TRUE(image.GetData().empty());
        if (c.m_eType != CReportImageData::eBitmapFile)
        {
            EXPECT_EQ(image.GetBits(), nullptr);
        }
    }
}

// An image takes its cache reference when its bits or information are first asked for, and takes
// no second one later. The count runs 0 after loading, 2 once both have asked, 1 when the first
// image is destroyed and 0 when the second changes to bytes of its own.
TEST(ReportImage, TwoImagesOfOneBitmapFileShareOneCacheEntry)
{
    CTempDir dir;
    WriteFile(dir.Path() / "logo.bmp", Bitmap(62, 40, 54));
    CStr const sPath = PathText(dir.Path() / "logo.bmp");
    CBitmapCache& cache = CBitmapCache::Instance();
    // Held by pointer so that the first image can be destroyed in the middle of the test.
    auto pFirst = std::make_unique<CReportImageData>();
    auto pSecond = std::make_unique<CReportImageData>();
    ASSERT_TRUE(pFirst->LoadFile(sPath));
    ASSERT_TRUE(pSecond->LoadFile(sPath));
    EXPECT_EQ(cache.GetRefCount(sPath), 0); // nothing is read before it is drawn
    unsigned char const* pBits = pFirst->GetBits();
    ASSERT_NE(pBits, nullptr);
    EXPECT_EQ(pSecond->GetBits(), pBits);
    // Both pointers lead into the one shared buffer: 14 + 40 is the bits offset 54.
    EXPECT_EQ(pSecond->GetBitmapInfo() + 40, pBits);
    EXPECT_EQ(cache.GetRefCount(sPath), 2);
    pFirst->GetBits(); // drawn again: still one reference
    EXPECT_EQ(cache.GetRefCount(sPath), 2);
    pFirst.reset();
    EXPECT_EQ(cache.GetRefCount(sPath), 1);
    pSecond->SetBitmapData(Bitmap(58, 40, 54)); // lets go of the path
    EXPECT_EQ(cache.GetRefCount(sPath), 0);
}

TEST(ReportImage, BodiesOfEveryTypeComeBack)
{
    CTempDir dir;
    WriteFile(dir.Path() / "logo.bmp", Bitmap(58, 40, 54));
    std::vector<unsigned char> const bytes = Bitmap(60, 40, 54);
    // The loop value is the image type itself: 0 nothing, 1 own bitmap bytes, 2 a bitmap file, 3 a
    // metafile.
    for (int iType = 0; iType <= 3; ++iType)
    {
        SCOPED_TRACE(iType);
        CReportImageData image;
        if (iType == 1)
            image.SetBitmapData(bytes);
        else if (iType >= 2)
            image.LoadFile(iType == 2 ? PathText(dir.Path() / "logo.bmp") : CStr(L"missing.wmf"));
        // No such file exists, so LoadFile fails and leaves type none but keeps the path. Setting
        // the type by hand gives a metafile body without needing a real metafile.
        if (iType == 3)
            image.m_eImageType = CReportImageData::eMetafile;
        // Four different values, so that two sides swapped in reading or writing would show.
        image.m_rcRect = {1, 2, 3, 4};
        std::string const sBody = BodyOf(image);
        std::istringstream is(sBody);
        CReportImageData back;
        ASSERT_TRUE(back.ReadBinary(is));
        // The read must stop exactly at the end of the body, since a byte left over or taken too
        // many would shift whatever follows in a stream.
        EXPECT_EQ(is.peek(), EOF);
        EXPECT_EQ(back.GetImageType(), iType);
        EXPECT_EQ(back.GetPath(), image.GetPath());
        EXPECT_EQ(back.GetData(), image.GetData());
        EXPECT_EQ(back.GetRect(), image.GetRect());
        EXPECT_EQ(back.GetName(), image.GetName());
        // Writing the copy again also catches stored fields that the comparisons above do not look
        // at.
        EXPECT_EQ(BodyOf(back), sBody);
        if (iType == 1)
        {
            ASSERT_NE(back.GetBitmapInfo(), nullptr);
            // Both pointers lead into the item's own vector, not into the cache, so they last only
            // as long as that data is unchanged.
            EXPECT_EQ(back.GetBitmapInfo(), back.GetData().data() + 14);
            EXPECT_EQ(back.GetBits(), back.GetData().data() + 54);
        }
    }
}

TEST(ReportImage, BytesThatHoldNoBitmapAreKeptButDrawNothing)
{
    // In turn: 10 bytes, shorter than a file header; bits starting at the very end of 58 bytes; an
    // information block that would end at 14 + 100 = 114 of 58; and no bytes at all.
    for (std::vector<unsigned char> const& v :
         {Bitmap(10, 0, 0), Bitmap(58, 40, 58), Bitmap(58, 100, 54), std::vector<unsigned char>{}})
    {
        SCOPED_TRACE(v.size());
        CReportImageData image;
        image.SetBitmapData(v);
        std::istringstream is(BodyOf(image));
        CReportImageData back;
        ASSERT_TRUE(back.ReadBinary(is));
        EXPECT_EQ(back.GetData(), v);
        EXPECT_EQ(back.GetBits(), nullptr);
        EXPECT_EQ(back.GetBitmapInfo(), nullptr);
        EXPECT_EQ(BodyOf(back), BodyOf(image)); // written back unchanged
    }
}

// Builds the older body from a current one. After the base fields comes a stamp with the version
// in its bytes 2 and 3, then the type byte at 4, then the byte count. Changing the version and
// taking out the type byte leaves the count directly behind the stamp, and the reader has to
// supply the bitmap data type itself.
TEST(ReportImage, AVersion17BodyHasNoTypeByteAndHoldsBitmapBytes)
{
    CReportImageData image;
    image.SetBitmapData(Bitmap(58, 40, 54));
    std::string sBody = BodyOf(image);
    std::size_t const uiStamp = BaseSize(image);
    PutU16(sBody, uiStamp + 2, 17);
    sBody.erase(uiStamp + 4, 1); // the type byte
    std::istringstream is(sBody);
    CReportImageData back;
    ASSERT_TRUE(back.ReadBinary(is));
    EXPECT_EQ(back.m_uwReadVersion, 17);
    EXPECT_EQ(back.GetImageType(), CReportImageData::eBitmapData);
    EXPECT_EQ(back.GetData(), image.GetData());
    EXPECT_NE(back.GetBits(), nullptr);
}

TEST(ReportImage, DamagedBodiesFailWithoutData)
{
    CReportImageData image;
    image.SetBitmapData(Bitmap(58, 40, 54));
    std::string const sBody = BodyOf(image);
    // Offset of the type byte. The 32-bit byte count follows at uiType + 1 to uiType + 4, lowest
    // byte first.
    std::size_t const uiType = BaseSize(image) + 4;
    struct SCase
    {
        char const* m_pszWhat;
        std::string m_sBody;
    };
    std::string sHugeCount = sBody;
    // The count was 58, or 0x3A; setting its two high bytes leaves that low byte in place.
    sHugeCount[uiType + 4] = '\xFF'; // byte count 0xFFFF003A: far more than is left
    sHugeCount[uiType + 3] = '\xFF';
    std::string sType7 = sBody;
    sType7[uiType] = 7;
    // The first cut loses the last picture byte. The second keeps the type and only two of the
    // four count bytes. Type 7 lies beyond the known values 0 to 3.
    SCase const aCases[] = {
        {"cut inside the bytes", sBody.substr(0, sBody.size() - 1)},
        {"cut inside the byte count", sBody.substr(0, uiType + 3)},
        {"count beyond the bytes left", sHugeCount},
        {"unknown image type", sType7},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        ExpectReadFails<CReportImageData>(c.m_sBody);
        // An image that held bytes keeps none.
        std::istringstream is(c.m_sBody);
        CReportImageData back;
        // Filled beforehand, so a failed read that left the old picture in place would be noticed.
        back.SetBitmapData(Bitmap(58, 40, 54));
        back.ReadBinary(is);
        EXPECT_TRUE(back.GetData().empty());
        EXPECT_EQ(back.GetBits(), nullptr);
    }
}

TEST(ReportImage, XmlNamesTheTypeAndThePath)
{
    struct SCase
    {
        CReportImageData::EImageType m_eType;
        char const* m_pszType; // null: no attribute
        wchar_t const* m_pszPath;
    } const aCases[] = {
        {CReportImageData::eNone, nullptr, L""},
        {CReportImageData::eBitmapData, "bitmapdata", L""},
        {CReportImageData::eBitmapFile, "bitmapfile", L"C:\\logo.bmp"},
        {CReportImageData::eMetafile, "metafile", L"C:\\logo.wmf"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(int(c.m_eType));
        CReportImageData image;
        // The fields are set directly because LoadFile would look for these paths on disk.
        image.m_eImageType = c.m_eType;
        image.m_sPath = c.m_pszPath;
        pugi::xml_document doc;
        pugi::xml_node node = ItemTree(image, doc).child("image");
        ASSERT_TRUE(node);
        pugi::xml_attribute type = node.attribute("type");
        // A missing attribute converts to false, so this also checks that an image without a type
        // writes none.
        EXPECT_EQ(bool(type), c.m_pszType != nullptr);
        if (c.m_pszType)
        {
            EXPECT_STREQ(type.value(), c.m_pszType);
        }
        // The path is the text of the node and is empty for the two types that have no file.
        EXPECT_EQ(std::string(node.text().get()), ToUtf8(c.m_pszPath));
    }
}
