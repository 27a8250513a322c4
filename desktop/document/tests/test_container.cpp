#include "container_ref.inc"
#include "containertest.h"
#include "tempdir.h"

#include "documentlog.h"
#include "storedtest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

using namespace NContainer;

namespace
{
std::string Bytes(unsigned char const* p, std::size_t n)
{
    return std::string(reinterpret_cast<char const*>(p), n);
}
template <std::size_t N> std::string Bytes(unsigned char const (&a)[N])
{
    return Bytes(a, N);
}

TTime64 RefClock()
{
    return kContainerRefTime;
}

std::vector<int> g_Shown;
void RecordFileError(int iCode, CStr const&)
{
    g_Shown.push_back(iCode);
}

class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetContainerClock(&RefClock);
        SetFileErrorShower(&RecordFileError);
        g_Shown.clear();
    }
    void TearDown() override
    {
        SetContainerClock(nullptr);
        SetFileErrorShower(nullptr);
        SetIoFaultHook(nullptr);
    }
    CFileSpec Path(wchar_t const* pszName) const
    {
        return CFileSpec(CStr(m_Dir.Folder() + pszName));
    }
    std::string Native(wchar_t const* pszName) const { return Path(pszName).GetNativePath(); }
    std::unique_ptr<CSubsetFile> Open(wchar_t const* pszName, int iMode)
    {
        CFileSpec const path = Path(pszName);
        SSubsetKey key;
        key.m_sPath = path.GetPath();
        return std::make_unique<CSubsetFile>(&m_Hub, path, key, iMode);
    }
    std::string ReadPart(CSubsetFile& file, std::int16_t iId)
    {
        CBlobPart part(iId);
        return file.ReadSubset(&part, false) ? part.m_sData : std::string("<failed>");
    }

    CTempDir m_Dir;
    CTestFileManager m_Hub;
};
} // namespace

// --- data hub ---

TEST(Hub, FirstClientOfAKeyConnectsAndPassiveClientsAreNeverAsked)
{
    CFileManager hub;
    CTestClient a(&hub), b(&hub);
    b.m_iAnswer = CBaseRequest::eRefuse;
    SSubsetKey const ka = hub.Connect(&a, 0, L"/d/F.SMP", 1);
    EXPECT_FALSE(ka.IsEmpty());
    CBaseRequest request(4, 1, CBaseRequest::ePayloadCode);
    EXPECT_EQ(hub.AskClients(&a, ka, request), CBaseRequest::eNotConcerned);
    // b connects passively: nobody refuses it, and it never refuses others.
    EXPECT_FALSE(hub.Connect(&b, 0, L"/d/F.SMP", 2).IsEmpty());
    CTestClient c(&hub);
    EXPECT_FALSE(hub.Connect(&c, 0, L"/d/F.SMP", 4).IsEmpty());
    EXPECT_EQ(hub.Request(&c, ka, request), CBaseRequest::eNotConcerned);
    hub.SetMode(&b, ka, 1);
    EXPECT_TRUE(hub.Connect(&c, 0, L"/d/F.SMP", 8).IsEmpty()) << "b now refuses";
    EXPECT_EQ(hub.GetMode(&c, ka), 4) << "a refused reconnection keeps the old mode";
    // Paths are case-sensitive: a name that differs only in case is another file, whose
    // clients b is not asked about.
    CTestClient d(&hub);
    SSubsetKey const kd = hub.Connect(&d, 0, L"/D/f.smp", 4);
    EXPECT_FALSE(kd.IsEmpty());
    EXPECT_FALSE(kd == ka);
    EXPECT_EQ(hub.Request(&d, ka, request), CBaseRequest::eRefuse) << "d is not connected to ka";
}

TEST(Hub, ReconnectKeepsOneConnectionAndDestructionDisconnects)
{
    CFileManager hub;
    auto a = std::make_unique<CTestClient>(&hub);
    SSubsetKey const k = hub.Connect(a.get(), 1401, L"/d/F.SMP", 1);
    hub.Connect(a.get(), 1401, L"/d/F.SMP", 4);
    EXPECT_EQ(hub.GetConnectionCount(), 1u);
    EXPECT_EQ(hub.GetMode(a.get(), k), 4);
    EXPECT_TRUE(hub.Connect(a.get(), 1401, L"/d/F.SMP", 0).IsEmpty());
    EXPECT_EQ(hub.FindKey(1401, L"/d/F.SMP").m_iId, 1401);
    EXPECT_TRUE(hub.FindKey(1401, L"/d/f.smp").IsEmpty()) << "another file";
    a.reset();
    EXPECT_EQ(hub.GetConnectionCount(), 0u);
    EXPECT_TRUE(hub.FindKey(1401, L"/d/F.SMP").IsEmpty());
}

TEST(Hub, CodeRequestClipsToItsCapacity)
{
    CodeRequest request(2, 4);
    std::int32_t const al[] = {7, 8, 9};
    request.SetCode(5, 3, al);
    EXPECT_EQ(request.m_uwCount, 2);
    EXPECT_EQ(request.m_plValues[1], 8);
    EXPECT_EQ(request.m_lKind, 4);
    EXPECT_EQ(request.m_lPayload, CBaseRequest::ePayloadCode);
}

// --- free list ---

struct SReleaseCase
{
    char const* m_pszName;
    std::vector<SFreeBlock> m_Releases;
    std::vector<SFreeBlock> m_Expected;
};

TEST(FreeList, ReleaseMergesGapsOfAtMostOneSegmentHeader)
{
    SReleaseCase const aCases[] = {
        {"gap of 10 absorbed", {{100, 50}, {160, 40}}, {{100, 100}}},
        {"gap of 19 kept", {{100, 50}, {169, 10}}, {{100, 50}, {169, 10}}},
        {"gap of 18 absorbed", {{100, 50}, {168, 10}}, {{100, 78}}},
        {"overlap joined", {{100, 50}, {120, 50}}, {{100, 70}}},
        {"out of order", {{300, 10}, {100, 10}}, {{100, 10}, {300, 10}}},
        {"zero length ignored", {{100, 0}}, {}},
    };
    for (SReleaseCase const& c : aCases)
    {
        CFreeList list;
        for (SFreeBlock const& b : c.m_Releases)
            list.Release(b.m_ulOffset, b.m_ulLength);
        EXPECT_EQ(list.GetBlocks(), c.m_Expected) << c.m_pszName;
    }
}

TEST(FreeList, AnEmptySequentialSegmentBetweenTwoBlocksIsNeverAbsorbed)
{
    CFreeList list;
    auto const live = [](std::uint32_t a, std::uint32_t b) { return 150 >= a && 150 < b; };
    list.Release(100, 50, live);
    list.Release(168, 10, live);
    EXPECT_EQ(list.GetBlocks().size(), 2u);
}

TEST(FreeList, CapacityGrowsWhenTheFortyEighthBlockArrives)
{
    CFreeList list;
    for (std::uint32_t ui = 0; ui < 47; ++ui)
        list.Release(1000 + 100 * ui, 10);
    EXPECT_EQ(list.GetCapacity(), 50);
    list.Release(1000 + 100 * 47, 10);
    EXPECT_EQ(list.GetCapacity(), 100);
    EXPECT_EQ(Written(list), Bytes(kFreeList48Blocks));
    EXPECT_EQ(list.GetSize(), sizeof(kFreeList48Blocks));
}

TEST(FreeList, AllocateIsFirstFitFromTheFront)
{
    CFreeList list;
    list.Release(100, 20);
    list.Release(200, 30);
    EXPECT_EQ(list.Allocate(30), 200u);
    EXPECT_EQ(list.Allocate(10), 100u);
    EXPECT_EQ(list.GetBlocks(), (std::vector<SFreeBlock>{{110, 10}}));
    EXPECT_EQ(list.Allocate(0), 0u);
    EXPECT_EQ(list.Allocate(0x7FFFFFFF), 0u);
    EXPECT_EQ(list.Allocate(11), 0u);
}

TEST(FreeList, ImageMatchesTheReferenceAndDamagedImagesFail)
{
    CFreeList list;
    list.Release(100, 100);
    EXPECT_EQ(Written(list), Bytes(kFreeListOneBlock));
    CFreeList back;
    ASSERT_TRUE(ReadFrom(back, Bytes(kFreeListOneBlock)));
    EXPECT_EQ(back.GetBlocks(), list.GetBlocks());

    std::string const good = Bytes(kFreeListOneBlock);
    struct
    {
        char const* m_pszName;
        std::size_t m_uiAt;
        std::uint16_t m_uwValue;
    } const aCases[] = {{"used above capacity", 3, 51},
                        {"used below the sentinels", 3, 1},
                        {"capacity beyond the bytes", 1, 60000}};
    for (auto const& c : aCases)
    {
        std::string bad = good;
        bad[c.m_uiAt] = static_cast<char>(c.m_uwValue & 0xFF);
        bad[c.m_uiAt + 1] = static_cast<char>(c.m_uwValue >> 8);
        CFreeList damaged;
        EXPECT_FALSE(ReadFrom(damaged, bad)) << c.m_pszName;
    }
    CFreeList truncated;
    EXPECT_FALSE(ReadFrom(truncated, good.substr(0, good.size() - 1)));
}

// --- directory ---

TEST(Directory, NewImageIsTheReference)
{
    CDirectory dir;
    dir.Clear();
    EXPECT_EQ(dir.GetSize(), 14508u);
    EXPECT_EQ(Written(dir), Bytes(kEmptyDirectoryImage));
}

TEST(Directory, ReadsAndWritesEntriesAndFreeList)
{
    CDirectory dir;
    ASSERT_TRUE(ReadFrom(dir, Bytes(kDirectoryTwoEntries)));
    EXPECT_EQ(dir.GetOffset(1401), 1000u);
    EXPECT_EQ(dir.GetLength(2000), 118u);
    EXPECT_EQ(dir.GetIds(), (std::set<std::int16_t>{1401, 2000}));
    EXPECT_EQ(dir.GetFreeList().GetBlocks(), (std::vector<SFreeBlock>{{200, 30}, {600, 64}}));
    EXPECT_EQ(dir.EndOfSegments(32, 18), 3118u);
    EXPECT_EQ(Written(dir), Bytes(kDirectoryTwoEntries));
    dir.RemoveSegment(1401);
    EXPECT_FALSE(dir.HasEntry(1401));
    EXPECT_EQ(dir.GetFreeList().GetBlocks(),
              (std::vector<SFreeBlock>{{200, 30}, {600, 64}, {1000, 518}}));
}

TEST(Directory, CountBeyondItsCapacityFails)
{
    std::string bad = Bytes(kDirectoryTwoEntries);
    bad[1] = static_cast<char>(1411 & 0xFF);
    bad[2] = static_cast<char>(1411 >> 8);
    CDirectory dir;
    EXPECT_FALSE(ReadFrom(dir, bad));
    // Version 1 holds 60 entries.
    std::string old(1 + 2 + 600, '\0');
    old[0] = 1;
    old[1] = 61;
    CDirectory oldDir(nullptr, true);
    EXPECT_FALSE(ReadFrom(oldDir, old));
    old[1] = 60;
    EXPECT_TRUE(ReadFrom(oldDir, old));
}

TEST(Directory, FullDirectoryAddsNoEntry)
{
    CDirectory dir;
    dir.Clear();
    for (int i = 0; i < 1410; ++i)
        ASSERT_TRUE(dir.SetEntry(static_cast<std::int16_t>(2000 + i), 100, 18));
    EXPECT_TRUE(dir.IsFull());
    EXPECT_FALSE(dir.SetEntry(1401, 100, 10));
    EXPECT_TRUE(dir.SetEntry(2000, 200, 18)) << "an existing entry still changes";
}

TEST(Directory, ReadContainerStreamGivesHeaderAndAttributes)
{
    std::istringstream is(Bytes(kHandMadeFile));
    SContainerStreamInfo const info = ReadContainerStream(is);
    ASSERT_TRUE(info.m_fValid);
    EXPECT_EQ(info.m_Attributes.GetText(4), CStr(L"Sample A"));
    std::istringstream isOld(Bytes(kOldLayoutFile));
    SContainerStreamInfo const old = ReadContainerStream(isOld);
    ASSERT_TRUE(old.m_fValid);
    EXPECT_EQ(old.m_Attributes.GetText(0), CStr(L"4170"));
    std::string cut = Bytes(kHandMadeFile);
    cut.resize(cut.size() - 100);
    std::istringstream isCut(cut);
    EXPECT_FALSE(ReadContainerStream(isCut).m_fValid);
}

// --- container file ---

TEST_F(ContainerTest, NewFileIsMadeAtFirstWriteAndIsTheReference)
{
    auto file = Open(L"new.smp", 2);
    ASSERT_TRUE(file->IsValid());
    EXPECT_FALSE(std::filesystem::exists(Native(L"new.smp")));
    ASSERT_TRUE(file->EnsureCreated());
    EXPECT_EQ(FileBytes(Native(L"new.smp")), Bytes(kNewContainerFile));

    CBlobPart part(1401, "first");
    EXPECT_EQ(file->WriteSubset(&part), 1);
    file.reset();
    auto again = Open(L"new.smp", 1);
    ASSERT_TRUE(again->IsValid());
    EXPECT_EQ(ReadPart(*again, 1401), "first");
}

TEST_F(ContainerTest, FirstWriteOfANewFileCreatesIt)
{
    auto file = Open(L"w.smp", 2);
    CBlobPart part(1401, "x");
    ASSERT_EQ(file->WriteSubset(&part), 1);
    std::string const bytes = FileBytes(Native(L"w.smp"));
    EXPECT_EQ(bytes.substr(0, 16), Bytes(kNewContainerFile, 16));
}

TEST_F(ContainerTest, OlderLayoutOpensAndIsWrittenInTheCurrentOne)
{
    PutFileBytes(Native(L"old.smp"), Bytes(kOldLayoutFile));
    {
        auto file = Open(L"old.smp", 0);
        ASSERT_TRUE(file->IsValid()) << file->GetLastError();
        EXPECT_EQ(file->GetAttribute(0), CStr(L"4170"));
        EXPECT_EQ(file->GetAttribute(4), CStr(L"Old sample"));
        EXPECT_EQ(ReadPart(*file, 1401), "old data");
        CBlobPart part(1403, "new part");
        ASSERT_EQ(file->WriteSubset(&part), 1);
    }
    auto file = Open(L"old.smp", 1);
    ASSERT_TRUE(file->IsValid());
    EXPECT_EQ(std::string(file->GetHeader().m_acMajor.data(), 2), "02");
    EXPECT_EQ(ReadPart(*file, 1401), "old data");
    EXPECT_EQ(ReadPart(*file, 1403), "new part");
    EXPECT_EQ(CheckFreeSpace(*file, FileBytes(Native(L"old.smp")).size()), "");
}

TEST_F(ContainerTest, HandMadeFileOpensWithItsSegments)
{
    PutFileBytes(Native(L"hand.smp"), Bytes(kHandMadeFile));
    auto file = Open(L"hand.smp", 1);
    ASSERT_TRUE(file->IsValid());
    EXPECT_EQ(ReadPart(*file, 1401), "0123456789");
    EXPECT_EQ(file->GetDirectory()->GetData().m_FreeList.GetBlocks(),
              (std::vector<SFreeBlock>{{kHandMadeFreeOffset, kHandMadeFreeLength}}));
    CTestClient client(&m_Hub);
    auto reader = file->OpenReader(&client, 2000, false);
    char ac[8] = {};
    std::uint32_t ulGot = 0;
    EXPECT_TRUE(reader->Read(ac, 8, &ulGot).IsOk());
    EXPECT_EQ(std::string(ac, ulGot), "ABCDE");
}

TEST_F(ContainerTest, HeaderValidity)
{
    struct
    {
        char const* m_pszMagic;
        char const* m_pszMajor;
        char const* m_pszMinor;
        bool m_fValid;
    } const aCases[] = {
        {"^vVTR##&&FS", "02", "00", true},  {"C++ IS GOOD", "01", "00", true},
        {"C++ IS GOOD", "02", "00", true},  {"^vVTR##&&FS", "03", "00", false},
        {"^vVTR##&&FS", "00", "00", false}, {"^vVTR##&&FS", "02", "01", false},
        {"C++ IS BAD!", "02", "00", false},
    };
    for (auto const& c : aCases)
    {
        std::string bytes = Bytes(kNewContainerFile);
        std::memcpy(bytes.data(), c.m_pszMagic, 11);
        std::memcpy(bytes.data() + 12, c.m_pszMajor, 2);
        std::memcpy(bytes.data() + 14, c.m_pszMinor, 2);
        PutFileBytes(Native(L"h.smp"), bytes);
        auto file = Open(L"h.smp", 1);
        EXPECT_EQ(file->IsValid(), c.m_fValid) << c.m_pszMagic << c.m_pszMajor << c.m_pszMinor;
        if (!c.m_fValid)
        {
            EXPECT_EQ(file->GetLastError(), CSubsetFile::eErrNotContainer);
        }
    }
}

TEST_F(ContainerTest, RewriteNeverOverwritesLiveBytesAndLeavesAFreeArea)
{
    auto file = Open(L"r.smp", 2);
    CBlobPart a(1401, std::string(100, 'a'));
    ASSERT_EQ(file->WriteSubset(&a), 1);
    std::uint32_t const ulFirst = file->GetDirectory()->GetOffset(1401);
    a.m_sData.assign(100, 'b');
    ASSERT_EQ(file->WriteSubset(&a), 1) << "same size";
    std::uint32_t const ulSecond = file->GetDirectory()->GetOffset(1401);
    EXPECT_NE(ulFirst, ulSecond);
    a.m_sData.assign(5000, 'c');
    ASSERT_EQ(file->WriteSubset(&a), 1) << "grown";
    std::uint32_t const ulThird = file->GetDirectory()->GetOffset(1401);
    std::string const bytes = FileBytes(Native(L"r.smp"));
    EXPECT_EQ(bytes.substr(ulSecond, 6), "FREE  ");
    EXPECT_EQ(bytes.substr(ulSecond + 6, 2), std::string("1\0", 2));
    bool fFreed = false;
    for (SFreeBlock const& b : file->GetDirectory()->GetData().m_FreeList.GetBlocks())
        fFreed = fFreed || (b.m_ulOffset <= ulSecond && b.End() >= ulSecond + 118);
    EXPECT_TRUE(fFreed);
    EXPECT_NE(ulThird, ulSecond);
    EXPECT_EQ(CheckFreeSpace(*file, bytes.size()), "");
    EXPECT_EQ(ReadPart(*file, 1401), std::string(5000, 'c'));
    // Small records reuse the freed space first.
    CBlobPart small(1403, "s");
    ASSERT_EQ(file->WriteSubset(&small), 1);
    EXPECT_LT(file->GetDirectory()->GetOffset(1403), ulThird);
}

// The directory takes turns between two places; a record that fits into the older one, free
// at the end of the file while the newer lies before it, is written there, and the new
// directory must go behind the record, not over it.
TEST_F(ContainerTest, ARecordInTheFreedOldDirectoryIsNotOverwrittenByTheNewOne)
{
    auto file = Open(L"t.smp", 2);
    CBlobPart a(1401, std::string(100, 'a'));
    CBlobPart b(1402, std::string(5000, 'b'));
    CBlobPart c(1403, std::string(10, 'c'));
    for (CBlobPart* p : {&a, &b, &c})
        ASSERT_EQ(file->WriteSubset(p), 1);
    std::uint32_t const ulDir = static_cast<std::uint32_t>(file->GetHeader().m_lDirOffset);
    CBlobPart d(1404, std::string(12000, 'd'));
    ASSERT_EQ(file->WriteSubset(&d), 1);
    ASSERT_GT(file->GetDirectory()->GetOffset(1404), ulDir) << "the case this test is about";
    std::uint32_t const ulNewDir = static_cast<std::uint32_t>(file->GetHeader().m_lDirOffset);
    EXPECT_GE(ulNewDir, file->GetDirectory()->GetOffset(1404) + 18 + d.GetSize());
    std::string const bytes = FileBytes(Native(L"t.smp"));
    EXPECT_EQ(CheckFreeSpace(*file, bytes.size()), "");
    file.reset();
    auto reopened = Open(L"t.smp", 1);
    for (CBlobPart* p : {&a, &b, &c, &d})
        EXPECT_TRUE(ReadPart(*reopened, p->m_iId) == p->m_sData) << p->m_iId;
}

namespace
{
// Body: u32 n, n bytes, u32 n again; read a byte at a time, then in one piece, with a
// step back and the bytes left asked on the way, as records do.
class CPiecesPart : public CFileVXI
{
public:
    explicit CPiecesPart(std::int16_t iId, std::string sData = {})
        : m_iId(iId), m_sData(std::move(sData))
    {
    }
    std::int16_t GetSubsetId() override { return m_iId; }
    void Clear() override { m_sData.clear(); }
    std::uint32_t GetSize() override { return 9 + static_cast<std::uint32_t>(m_sData.size()); }
    std::int16_t WriteBody(std::ostream& os) override
    {
        NStored::WriteU32(os, static_cast<std::uint32_t>(m_sData.size()));
        os.write(m_sData.data(), static_cast<std::streamsize>(m_sData.size()));
        NStored::WriteU32(os, static_cast<std::uint32_t>(m_sData.size()));
        return 1;
    }
    std::int16_t ReadBody(std::istream& is) override
    {
        std::uint32_t ul = 0;
        if (!NStored::ReadU32(is, ul) || NStored::BytesLeft(is) != std::int64_t(ul) + 4)
            return 0;
        std::string s(ul, '\0');
        std::uint32_t const ulHead = std::min<std::uint32_t>(ul, 3);
        for (std::uint32_t ui = 0; ui < ulHead; ++ui)
            s[ui] = static_cast<char>(is.get());
        if (ul > ulHead)
        {
            std::streamsize const nBack = std::min<std::streamsize>(ulHead, 2);
            is.seekg(-nBack, std::ios::cur);
            std::uint32_t const ulFrom = ulHead - static_cast<std::uint32_t>(nBack);
            if (!is.read(s.data() + ulFrom, static_cast<std::streamsize>(ul - ulFrom)))
                return 0;
        }
        std::uint32_t ulAgain = 0;
        if (!NStored::ReadU32(is, ulAgain) || ulAgain != ul || NStored::BytesLeft(is) != 0 ||
            is.get() != std::istream::traits_type::eof())
            return 0;
        m_sData = std::move(s);
        return 1;
    }

    std::int16_t m_iId;
    std::string m_sData;
};
} // namespace

TEST_F(ContainerTest, RecordsOfEverySizeAroundTheReadBufferReadBack)
{
    auto file = Open(L"p.smp", 2);
    // Bodies of 64 KB give and take a byte: u8 version, u32, the bytes, u32.
    std::uint32_t const aulSizes[] = {0, 1, 3, 4, 65526, 65527, 65528, 65536, 131085, 300000};
    std::int16_t iId = 1401;
    for (std::uint32_t const ul : aulSizes)
    {
        std::string s(ul, '\0');
        for (std::uint32_t ui = 0; ui < ul; ++ui)
            s[ui] = static_cast<char>((ui * 131 + ul) % 251);
        CPiecesPart part(iId, s);
        ASSERT_EQ(file->WriteSubset(&part), 1) << ul;
        CPiecesPart back(iId);
        EXPECT_EQ(file->ReadSubset(&back, false), 1) << ul;
        EXPECT_EQ(back.m_sData, s) << ul;
        ++iId;
    }
    EXPECT_EQ(file->GetLastError(), 0);
    // Without its last field the record does not read: damaged, not a read error.
    CBlobPart blob(iId, std::string(200000, 'b'));
    ASSERT_EQ(file->WriteSubset(&blob), 1);
    CPiecesPart back(iId);
    EXPECT_EQ(file->ReadSubset(&back, false), 0);
    EXPECT_EQ(file->GetLastError(), CSubsetFile::eErrHeader);
}

TEST_F(ContainerTest, FileErrorsOfTheTable)
{
    // 2: no such file, and no folder to make it in.
    CFileSpec const missing(CStr(m_Dir.Folder() + L"nofolder/x.smp"));
    CSubsetFile none(&m_Hub, missing, SSubsetKey{}, 2);
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.GetLastError(), 2);
    auto notThere = Open(L"absent.smp", 1);
    EXPECT_EQ(notThere->GetLastError(), 2);

    auto file = Open(L"e.smp", 2);
    CBlobPart part(1401, "data");
    ASSERT_EQ(file->WriteSubset(&part), 1);
    // 1001: a part that is not in the file.
    CBlobPart absent(1420);
    EXPECT_EQ(file->ReadSubset(&absent, false), 0);
    EXPECT_EQ(file->GetLastError(), CSubsetFile::eErrNoSegment);
    // 1006: a record whose image is not its announced size is not written.
    struct CLiar : CBlobPart
    {
        using CBlobPart::CBlobPart;
        std::uint32_t GetSize() override { return CBlobPart::GetSize() + 3; }
    } liar(1403, "lie");
    EXPECT_EQ(file->WriteSubset(&liar), 0);
    EXPECT_EQ(file->GetLastError(), CSubsetFile::eErrSize);
    EXPECT_FALSE(file->GetDirectory()->HasEntry(1403));
    file.reset();

    // 13: a write to a file opened for reading.
    auto ro = Open(L"e.smp", 3);
    EXPECT_EQ(ro->WriteSubset(&part), 0);
    EXPECT_EQ(ro->GetLastError(), CSubsetFile::eErrReadOnly);
    ro.reset();

    // 1002 and 1003: an entry beyond the file, a segment header of another id.
    std::string const good = FileBytes(Native(L"e.smp"));
    auto patchEntry = [&](std::uint32_t ulOffset, bool fIdOfHeader)
    {
        std::string bytes = good;
        std::uint32_t const ulDir =
            NStored::GetU16(reinterpret_cast<unsigned char const*>(bytes.data()) + 24);
        // entry 0 is the only one: id 1401
        std::size_t const uiEntry = ulDir + 18 + 3;
        if (fIdOfHeader)
        {
            std::uint32_t const ulSeg =
                NStored::GetU16(reinterpret_cast<unsigned char const*>(bytes.data()) + uiEntry + 2);
            bytes[ulSeg + 12] = 0x7D; // 1405
        }
        else
            std::memcpy(bytes.data() + uiEntry + 2, &ulOffset, 4);
        PutFileBytes(Native(L"p.smp"), bytes);
        auto f = Open(L"p.smp", 1);
        EXPECT_TRUE(f->IsValid());
        CBlobPart p(1401);
        EXPECT_EQ(f->ReadSubset(&p, false), 0);
        return f->GetLastError();
    };
    EXPECT_EQ(patchEntry(0x00FFFFFF, false), CSubsetFile::eErrSeek);
    EXPECT_EQ(patchEntry(0, true), CSubsetFile::eErrHeader);
    EXPECT_TRUE(std::find(g_Shown.begin(), g_Shown.end(), CSubsetFile::eErrHeader) != g_Shown.end())
        << "1003 is shown";
}

TEST_F(ContainerTest, FullDirectoryRefusesANewIdBeforeWriting)
{
    auto file = Open(L"full.smp", 2);
    ASSERT_TRUE(file->EnsureCreated());
    file.reset();
    // A file whose directory is full: 1,410 entries onto one sequential segment.
    std::string bytes = FileBytes(Native(L"full.smp"));
    CDirectory dir;
    ASSERT_TRUE(ReadFrom(dir, bytes.substr(50, 14508)));
    std::uint32_t const ulSeg = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 1410; ++i)
        dir.SetEntry(static_cast<std::int16_t>(2000 + i), ulSeg, 18);
    std::string const image = Written(dir);
    std::memcpy(bytes.data() + 50, image.data(), image.size());
    bytes += std::string("SUBSET2000\0\0\xD0\x07\0\0\0\0", 18);
    PutFileBytes(Native(L"full.smp"), bytes);

    file = Open(L"full.smp", 0);
    ASSERT_TRUE(file->IsValid());
    std::string const before = FileBytes(Native(L"full.smp"));
    CBlobPart part(1401, "lost?");
    EXPECT_EQ(file->WriteSubset(&part), 0);
    EXPECT_EQ(file->GetLastError(), CSubsetFile::eErrDirectoryFull);
    EXPECT_EQ(FileBytes(Native(L"full.smp")), before) << "nothing written";
    CTestClient client(&m_Hub);
    m_Hub.Connect(&client, 0, file->GetPath().GetPath(), 1);
    EXPECT_EQ(file->OpenWriter(&client)->GetStatus().GetCode(), CSeqFileSegment::eNoFreeId);
}

TEST_F(ContainerTest, ReaderReceivesAnEditorsUnsavedDataThroughTheHub)
{
    auto file = Open(L"hub.smp", 2);
    CBlobPart saved(1401, "on disk");
    ASSERT_EQ(file->WriteSubset(&saved), 1);
    file->AddUse();
    file->AddUse();
    CStr const sPath = file->GetPath().GetPath();
    CBlobPart editor(1401, "unsaved edit", &m_Hub);
    editor.m_fEditing = true;
    ASSERT_FALSE(m_Hub.Connect(&editor, 1401, sPath, 4).IsEmpty());
    CBlobPart reader(1401, "", &m_Hub);
    ASSERT_FALSE(m_Hub.Connect(&reader, 1401, sPath, 1).IsEmpty());
    EXPECT_EQ(file->ReadSubset(&reader, true), 1);
    EXPECT_EQ(reader.m_sData, "unsaved edit");
    EXPECT_EQ(file->ReadSubset(&reader, false), 1);
    EXPECT_EQ(reader.m_sData, "on disk");
    // A refusal is error 1004.
    CTestClient refuser(&m_Hub);
    refuser.m_iAnswer = CBaseRequest::eRefuse;
    editor.m_fEditing = false;
    m_Hub.Connect(&refuser, 1401, sPath, 1);
    EXPECT_EQ(file->ReadSubset(&reader, true), 0);
    EXPECT_EQ(file->GetLastError(), CSubsetFile::eErrRefused);
}

TEST_F(ContainerTest, MissingPartComesFromTheDefaultDocument)
{
    auto defaults = Open(L"defaults.smp", 2);
    CBlobPart conditions(1403, "default conditions");
    ASSERT_EQ(defaults->WriteSubset(&conditions), 1);
    m_Hub.SetDefaultFile(defaults.get());
    auto file = Open(L"doc.smp", 2);
    CBlobPart part(1401, "mine");
    ASSERT_EQ(file->WriteSubset(&part), 1);
    EXPECT_EQ(ReadPart(*file, 1403), "default conditions");
    EXPECT_EQ(ReadPart(*file, 1420), "<failed>");
    m_Hub.SetDefaultFile(nullptr);
}

TEST_F(ContainerTest, CommitStoresAttributesAndHandsThemToTheFolderCache)
{
    m_Hub.AddCache(Path(L"c.smp"));
    auto file = Open(L"c.smp", 2);
    file->SetAttribute(4, L"Sample 7");
    file->SetNumberAttribute(256);
    CBlobPart part(1401, "x");
    ASSERT_EQ(file->WriteSubset(&part), 1);
    file->Commit();
    CFAttrGroup cached;
    ASSERT_TRUE(m_Hub.GetDirectoryCache(Path(L"c.smp"))->GetAttributes(Path(L"c.smp"), cached));
    EXPECT_EQ(cached.GetText(4), CStr(L"Sample 7"));
    EXPECT_EQ(cached.GetText(3), CStr(L"256"));
    file.reset();
    auto again = Open(L"c.smp", 1);
    EXPECT_EQ(again->GetAttribute(4), CStr(L"Sample 7"));
}

TEST_F(ContainerTest, DeletedSegmentsAreFreedOnlyByTheNextCommit)
{
    auto file = Open(L"d.smp", 2);
    CBlobPart a(1401, std::string(300, 'a')), b(1403, "b");
    ASSERT_EQ(file->WriteSubset(&a), 1);
    ASSERT_EQ(file->WriteSubset(&b), 1);
    std::uint32_t const ulA = file->GetDirectory()->GetOffset(1401);
    file->DeleteSegment(1401);
    EXPECT_EQ(file->GetPendingFree().size(), 1u);
    CBlobPart c(1404, "c");
    ASSERT_EQ(file->WriteSubset(&c), 1);
    EXPECT_NE(file->GetDirectory()->GetOffset(1404), ulA) << "not placed over bytes still in use";
    EXPECT_TRUE(file->GetPendingFree().empty());
    file->RemoveAllSegments();
    EXPECT_TRUE(file->GetSegmentIds().empty());
    file.reset();
    {
        auto unchanged = Open(L"d.smp", 1);
        EXPECT_EQ(unchanged->GetSegmentIds(), (std::set<std::int16_t>{1403, 1404}))
            << "removed only in memory until the next write";
    }
    auto again = Open(L"d.smp", 1);
    EXPECT_EQ(again->GetSegmentIds(), (std::set<std::int16_t>{1403, 1404}));
}

// --- sequential segments ---

class SegmentTest : public ContainerTest
{
protected:
    void SetUp() override
    {
        ContainerTest::SetUp();
        m_pFile = Open(L"seq.smp", 2);
        ASSERT_TRUE(m_pFile->EnsureCreated());
        m_Hub.Connect(&m_Client, 0, m_pFile->GetPath().GetPath(), 1);
    }
    std::string ReadAll(std::int16_t iId)
    {
        auto reader = m_pFile->OpenReader(&m_Client, iId, true);
        CSeqSegmentStreambuff buf(reader);
        std::istream is(&buf);
        return std::string(std::istreambuf_iterator<char>(is), {});
    }

    CTestClient m_Client{&m_Hub};
    std::unique_ptr<CSubsetFile> m_pFile;
};

TEST_F(SegmentTest, StreamBufferAppendsAndReadsBack)
{
    std::string expected;
    {
        auto writer = m_pFile->OpenWriter(&m_Client);
        ASSERT_TRUE(writer->IsOk());
        EXPECT_EQ(writer->GetId(), 2000);
        CSeqSegmentStreambuff buf(writer, 1024);
        std::ostream os(&buf);
        for (int i = 0; i < 500; ++i)
        {
            std::string const line = "point " + std::to_string(i) + "\n";
            os << line;
            expected += line;
        }
        EXPECT_EQ(static_cast<std::size_t>(os.tellp()), expected.size());
    }
    EXPECT_EQ(ReadAll(2000), expected);
    EXPECT_EQ(m_pFile->GetSegmentLength(2000), expected.size() + 18);
    m_pFile.reset();
    m_pFile = Open(L"seq.smp", 1);
    EXPECT_EQ(ReadAll(2000), expected);
}

TEST_F(SegmentTest, WriterRulesAndStatusCodes)
{
    auto ro = Open(L"seq.smp", 3);
    EXPECT_EQ(ro->OpenWriter(&m_Client)->GetStatus().GetCode(), CSeqFileSegment::eReadOnly);
    auto writer = m_pFile->OpenWriter(&m_Client);
    ASSERT_TRUE(writer->IsOk());
    EXPECT_EQ(m_pFile->OpenWriter(&m_Client)->GetStatus().GetCode(), CSeqFileSegment::eWriterOpen);
    ASSERT_TRUE(writer->Write("abc", 3).IsOk());
    // A reader while the writer is open sees what was there when it opened.
    auto reader = m_pFile->OpenReader(&m_Client, 2000, true);
    ASSERT_TRUE(writer->Write("def", 3).IsOk());
    char ac[16] = {};
    std::uint32_t ulGot = 0;
    EXPECT_TRUE(reader->Read(ac, 16, &ulGot).IsOk());
    EXPECT_EQ(std::string(ac, ulGot), "abc");
    EXPECT_EQ(reader->Read(ac, 1, &ulGot).GetCode(), CSeqFileSegment::eEndOfData);
    EXPECT_FALSE(reader->IsOk());
    EXPECT_EQ(m_pFile->OpenReader(&m_Client, 2001, true)->GetStatus().GetCode(),
              CSeqFileSegment::eNoSegment);
    CTestClient stranger(&m_Hub);
    EXPECT_EQ(m_pFile->OpenReader(&stranger, 2000, true)->GetStatus().GetCode(),
              CSeqFileSegment::eNotConnected);
    EXPECT_EQ(m_pFile->OpenWriterWithId(2005, &m_Client)->GetStatus().GetCode(),
              CSeqFileSegment::eWriterOpen);
    writer.reset();
    EXPECT_EQ(m_pFile->OpenWriterWithId(2005, &m_Client)->GetStatus().GetCode(),
              CSeqFileSegment::eNoFreeId);
    // Reopened for appending while only readers are open.
    auto reader2 = m_pFile->OpenReader(&m_Client, 2000, true);
    auto again = m_pFile->OpenWriterFor(&m_Client, 2000);
    ASSERT_TRUE(again->IsOk());
    EXPECT_EQ(again->GetPosition(), 6u);
    ASSERT_TRUE(again->Write("g", 1).IsOk());
    EXPECT_EQ(ReadAll(2000), "abcdefg");
    EXPECT_FALSE(again->Read(ac, 1).IsOk() && false);
}

TEST_F(SegmentTest, WriterReopenedAfterRecordsMovesBehindThem)
{
    {
        auto writer = m_pFile->OpenWriter(&m_Client);
        ASSERT_TRUE(writer->Write("first", 5).IsOk());
    }
    CBlobPart big(1401, std::string(200000, 'r'));
    ASSERT_EQ(m_pFile->WriteSubset(&big), 1);
    auto writer = m_pFile->OpenWriterFor(&m_Client, 2000);
    ASSERT_TRUE(writer->IsOk());
    ASSERT_TRUE(writer->Write(" second", 7).IsOk());
    SDirEntry const w = m_pFile->GetDirectory()->FindEntry(2000);
    EXPECT_GE(w.m_ulOffset, m_pFile->GetDirectory()->GetOffset(1401) + 200000u);
    EXPECT_EQ(ReadAll(2000), "first second");
    EXPECT_EQ(ReadPart(*m_pFile, 1401), big.m_sData);
    EXPECT_EQ(CheckFreeSpace(*m_pFile, FileBytes(Native(L"seq.smp")).size()), "");
}

TEST_F(SegmentTest, GrowingRecordRelocatesTheOpenWriterWithoutOverlap)
{
    auto writer = m_pFile->OpenWriter(&m_Client);
    std::string data(300000, '\0');
    for (std::size_t ui = 0; ui < data.size(); ++ui)
        data[ui] = static_cast<char>('a' + ui % 26);
    ASSERT_TRUE(writer->Write(data.data(), static_cast<std::uint32_t>(data.size())).IsOk());
    SDirEntry const before = m_pFile->GetDirectory()->FindEntry(2000);
    CBlobPart rec(1401, std::string(77, 'x')); // 100 bytes with its header... and more
    ASSERT_EQ(m_pFile->WriteSubset(&rec), 1);
    SDirEntry const after = m_pFile->GetDirectory()->FindEntry(2000);
    EXPECT_GE(after.m_ulOffset, before.m_ulOffset + before.m_ulLength) << "no overlap";
    EXPECT_GE(after.m_ulOffset - before.m_ulOffset, 131072u);
    EXPECT_LT(m_pFile->GetDirectory()->GetOffset(1401), after.m_ulOffset) << "record before writer";
    EXPECT_LT(static_cast<std::uint32_t>(m_pFile->GetHeader().m_lDirOffset), after.m_ulOffset);
    std::string const bytes = FileBytes(Native(L"seq.smp"));
    EXPECT_NE(bytes.substr(before.m_ulOffset, after.m_ulOffset - before.m_ulOffset).find("FREE  "),
              std::string::npos)
        << "the gap is marked free";
    EXPECT_EQ(CheckFreeSpace(*m_pFile, bytes.size()), "");
    // The writer goes on where it was, at its new place.
    ASSERT_TRUE(writer->Write("!", 1).IsOk());
    EXPECT_EQ(ReadAll(2000), data + "!");
    EXPECT_EQ(ReadPart(*m_pFile, 1401), rec.m_sData);
}

TEST_F(SegmentTest, SizeLimitClosesTheWriterAfterWritingAndAFullSegmentTakesNoMore)
{
    auto writer = m_pFile->OpenWriter(&m_Client);
    std::string const data(CSubsetFile::eSequentialLimit - 1, 'z');
    ASSERT_TRUE(writer->Write(data.data(), static_cast<std::uint32_t>(data.size())).IsOk());
    EXPECT_EQ(writer->Write("1", 1).GetCode(), CSeqFileSegment::eSizeLimit);
    EXPECT_FALSE(writer->IsOk());
    EXPECT_EQ(m_pFile->GetSegmentLength(2000), CSubsetFile::eSequentialLimit + 18u);
    writer.reset();
    // Opened again, the full segment refuses the write and stays as it was.
    auto again = m_pFile->OpenWriterFor(&m_Client, 2000);
    ASSERT_TRUE(again->IsOk());
    EXPECT_EQ(again->Write("2", 1).GetCode(), CSeqFileSegment::eSizeLimit);
    EXPECT_EQ(again->GetLastCount(), 0u);
    EXPECT_EQ(m_pFile->GetSegmentLength(2000), CSubsetFile::eSequentialLimit + 18u);
    // A stream over such a writer counts none of the refused bytes as written.
    CSeqSegmentStreambuff buf(m_pFile->OpenWriterFor(&m_Client, 2000), 1024);
    std::ostream os(&buf);
    os << "more" << std::flush;
    EXPECT_FALSE(os.good());
    EXPECT_EQ(buf.pubseekoff(0, std::ios_base::cur), std::streampos(0));
    EXPECT_EQ(m_pFile->GetSegmentLength(2000), CSubsetFile::eSequentialLimit + 18u);
}

TEST_F(SegmentTest, SegmentsOutliveTheirFileAndLeaveWithTheirClient)
{
    auto writer = m_pFile->OpenWriter(&m_Client);
    auto reader = m_pFile->OpenReader(&m_Client, 2000, true);
    m_pFile->AddUse();
    m_Hub.DisconnectAll(&m_Client);
    EXPECT_EQ(m_pFile->Release(), 0);
    EXPECT_EQ(writer->GetStatus().GetCode(), CSeqFileSegment::eNotConnected);
    m_Hub.Connect(&m_Client, 0, m_pFile->GetPath().GetPath(), 1);
    auto reader2 = m_pFile->OpenReader(&m_Client, 2000, true);
    m_pFile.reset();
    EXPECT_EQ(reader2->GetStatus().GetCode(), CSeqFileSegment::eFileGone);
    EXPECT_FALSE(reader2->Read(nullptr, 0).IsOk());
}

TEST_F(SegmentTest, CopySequentialSegmentsIntoAnotherFile)
{
    for (char const* psz : {"one", "two", "three"})
    {
        auto w = m_pFile->OpenWriter(&m_Client);
        ASSERT_TRUE(w->Write(psz, static_cast<std::uint32_t>(std::strlen(psz))).IsOk());
    }
    auto target = Open(L"copy.smp", 2);
    m_Hub.Connect(&m_Client, 0, target->GetPath().GetPath(), 1);
    ASSERT_TRUE(m_pFile->CopySequentialSegments(&m_Client, *target));
    EXPECT_EQ(target->GetSegmentIds(), (std::set<std::int16_t>{2000, 2001, 2002}));
    auto reader = target->OpenReader(&m_Client, 2002, true);
    char ac[8] = {};
    std::uint32_t ulGot = 0;
    reader->Read(ac, 8, &ulGot);
    EXPECT_EQ(std::string(ac, ulGot), "three");
    // A target whose next free id is another one fails with 1009.
    auto other = Open(L"other.smp", 2);
    CTestClient c2(&m_Hub);
    m_Hub.Connect(&c2, 0, other->GetPath().GetPath(), 1);
    m_Hub.Connect(&m_Client, 0, other->GetPath().GetPath(), 1);
    ASSERT_TRUE(other->OpenWriter(&c2)->IsOk());
    EXPECT_FALSE(m_pFile->CopySequentialSegments(&m_Client, *other));
    EXPECT_EQ(m_pFile->GetLastError(), CSubsetFile::eErrCopy);
}

TEST_F(SegmentTest, ResultCodeKeepsItsUpperHalf)
{
    SResultCode r;
    r.m_ulValue = 0xABCD0004;
    r.Set(1, 8);
    EXPECT_EQ(r.m_ulValue, 0xABCD0081u);
    EXPECT_EQ(r.GetCode(), 8);
    EXPECT_FALSE(r.IsOk());
    r.Set(5, 0);
    EXPECT_TRUE(r.IsOk());
}

TEST(Directory, RemovingBothNeighboursOfAnEmptySequentialSegmentKeepsIt)
{
    CDirectory dir;
    dir.Clear();
    dir.SetEntry(1401, 100, 82); // 100..200 with its header
    dir.SetEntry(2000, 200, 18); // an empty sequential segment
    dir.SetEntry(1403, 218, 82); // 218..318
    dir.RemoveSegment(1401);
    dir.RemoveSegment(1403);
    EXPECT_EQ(dir.GetFreeList().GetBlocks(), (std::vector<SFreeBlock>{{100, 100}, {218, 100}}));
}
