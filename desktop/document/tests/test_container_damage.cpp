// Damaged copies of container files: every stored count, length and offset is checked
// against the file, so a damaged file opens or fails with an error, and never reads out of
// bounds. Runs a table of damages over a file made by the container itself and replays the
// fuzz corpus (the reference files and what the fuzzer kept).
#include "container_ref.inc"
#include "containertest.h"
#include "fuzz_container.h"
#include "tempdir.h"

#include "documentlog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace
{
// Stands in as the error shower while the damage table runs, so the failures it provokes are not
// displayed. The test takes the codes from GetLastError instead.
void Quiet(int, CStr const&) {}

// Overwrites four bytes in the host's byte order; memcpy allows an unaligned position such as
// uiEntries + 2. If the four bytes do not all fit, the string stays as it is, so a damage can't
// make the file longer.
void PutU32(std::string& s, std::size_t uiAt, std::uint32_t ul)
{
    if (uiAt + 4 <= s.size())
        std::memcpy(s.data() + uiAt, &ul, 4);
}

// Reads what PutU32 writes. Fewer than four remaining bytes give 0, which a caller can't tell from
// a stored 0.
std::uint32_t GetU32(std::string const& s, std::size_t uiAt)
{
    std::uint32_t ul = 0;
    if (uiAt + 4 <= s.size())
        std::memcpy(&ul, s.data() + uiAt, 4);
    return ul;
}

// A file with attributes, three records, a free area and a sequential segment.
std::string MakeSample(CTempDir const& dir)
{
    CFileManager hub;
    CFileSpec const path(CStr(dir.Folder() + L"sample.smp"));
    SSubsetKey key;
    key.m_sPath = path.GetPath();
    {
        CSubsetFile file(&hub, path, key, 2);
        CTestClient client(&hub);
        hub.Connect(&client, 0, path.GetPath(), 1);
        file.SetAttribute(4, L"Sample");
        CBlobPart a(1401, std::string(400, 'a')), b(1403, "conditions"), c(1404, "options");
        file.WriteSubset(&a);
        file.WriteSubset(&b);
        file.WriteSubset(&c);
        // Record 1401 grows from 400 to 900 bytes after two more records were written, so it no
        // longer fits its old place. The second write is what gives the sample its free area.
        a.m_sData.assign(900, 'A');
        file.WriteSubset(&a);
        auto w = file.OpenWriter(&client);
        w->Write("points", 6);
        file.Commit();
    }
    // The bytes are taken after the block has ended. By then the writer, the client and the file
    // have been destroyed, in that order, so anything their destructors write is included.
    return FileBytes(path.GetNativePath());
}

// One row of the table: the name identifies the row in failure messages, and the function edits a
// private copy of the good bytes in place.
struct SDamage
{
    char const* m_pszName;
    std::function<void(std::string&)> m_Apply;
};
} // namespace

// Each damage is applied to a new copy of one good file. Opening may fail, but then with a known
// code. If the file opens, its free space must be consistent, each segment must read or report an
// error, and a new record must be writable and readable after reopening.
TEST(ContainerDamage, EveryDamageOpensOrFailsCleanly)
{
    CTempDir dir;
    std::string const good = MakeSample(dir);
    // The file header keeps the directory's offset at byte 24 and its length at byte 28, both 32
    // bits wide.
    std::uint32_t const ulDir = GetU32(good, 24);
    // The 18 bytes skipped are the segment header: a tag at 0, the id at 12 and a 32-bit length at
    // 14, which ends at 18.
    std::size_t const uiBody = ulDir + 18;    // directory record: version byte first
    // The body starts with a version byte and a two-byte count, hence 3. An entry is a two-byte
    // id, a four-byte offset at 2 and a four-byte length at 6.
    std::size_t const uiEntries = uiBody + 3; // 10-byte entries
    // The entry table has a fixed size whatever the count says: 14100 bytes are 1410 entries of 10
    // bytes. The free list follows directly behind it.
    std::size_t const uiFree = uiBody + 3 + 14100;
    // Offset of the first entry's segment header, used below both as a place to damage and as a
    // wrong target for other entries and free blocks.
    std::uint32_t const ulEntry0 = GetU32(good, uiEntries + 2);

    std::vector<SDamage> damages = {
        {"dir offset beyond file", [&](std::string& s) { PutU32(s, 24, 0x7FFFFF00); }},
        {"dir offset negative", [&](std::string& s) { PutU32(s, 24, 0xFFFFFFF0); }},
        {"dir offset inside header", [&](std::string& s) { PutU32(s, 24, 4); }},
        {"dir length huge", [&](std::string& s) { PutU32(s, 28, 0x7FFFFFFF); }},
        {"dir length short", [&](std::string& s) { PutU32(s, 28, 10); }},
        {"dir length negative", [&](std::string& s) { PutU32(s, 28, 0x80000000); }},
        {"dir count 1411",
         [&](std::string& s)
         {
             // Low byte first, 0x83 and 5 make 0x0583 = 1411, one more than the 1410 entries the
             // table has room for.
             s[uiBody + 1] = char(0x83);
             s[uiBody + 2] = 5;
         }},
        {"dir count 65535",
         [&](std::string& s)
         {
             // The largest count two bytes can hold. Its entries would take 655350 bytes, far more
             // than the table's 14100.
             s[uiBody + 1] = char(0xFF);
             s[uiBody + 2] = char(0xFF);
         }},
        {"dir version 0", [&](std::string& s) { s[uiBody] = 0; }},
        {"dir version 9", [&](std::string& s) { s[uiBody] = 9; }},
        {"entry offset beyond file", [&](std::string& s) { PutU32(s, uiEntries + 2, 0x70000000); }},
        {"entry offset zero", [&](std::string& s) { PutU32(s, uiEntries + 2, 0); }},
        {"entry length huge", [&](std::string& s) { PutU32(s, uiEntries + 6, 0xFFFFFFF0); }},
        {"entry id zero",
         [&](std::string& s)
         {
             s[uiEntries] = 0;
             s[uiEntries + 1] = 0;
         }},
        {"entries overlap", [&](std::string& s) { PutU32(s, uiEntries + 12, ulEntry0); }},
        {"free used above capacity", [&](std::string& s) { s[uiFree + 3] = 60; }},
        {"free capacity huge",
         [&](std::string& s)
         {
             // The capacity is the two bytes at 1 of the free list, the used count starts at 3.
             // Here the capacity becomes 65535 while the used count keeps its value.
             s[uiFree + 1] = char(0xFF);
             s[uiFree + 2] = char(0xFF);
         }},
        {"free block over a segment",
         [&](std::string& s)
         {
             // The used count is raised to 3 so that the block patched below is among those in
             // use. That block has its offset at 13 and its length at 17, and now claims 5000
             // bytes from the first entry's segment onwards.
             s[uiFree + 3] = 3;
             PutU32(s, uiFree + 13, ulEntry0);
             PutU32(s, uiFree + 17, 5000);
         }},
        {"free block beyond file",
         [&](std::string& s)
         {
             // An offset of 0x10000000 is 256 MiB, far behind the end of this small file, although
             // the length of 50 looks harmless by itself.
             s[uiFree + 3] = 3;
             PutU32(s, uiFree + 13, 0x10000000);
             PutU32(s, uiFree + 17, 50);
         }},
        {"free block covering all",
         [&](std::string& s)
         {
             // Offset 0 with the largest 32-bit length covers the header, the directory and all
             // segments. Read as a signed number the same length would be -1.
             s[uiFree + 3] = 3;
             PutU32(s, uiFree + 13, 0);
             PutU32(s, uiFree + 17, 0xFFFFFFFF);
         }},
        {"segment header id", [&](std::string& s) { s[ulEntry0 + 12] ^= 0x55; }},
        {"segment header tag", [&](std::string& s) { s[ulEntry0] = 'X'; }},
        {"segment header length", [&](std::string& s) { PutU32(s, ulEntry0 + 14, 0x7FFFFFFF); }},
        {"record inner length", [&](std::string& s) { PutU32(s, ulEntry0 + 19, 0xFFFFFFFF); }},
    };
    // The cuts sit around the boundaries: 31 takes the last byte of the directory length at 28 to
    // 31, 32 ends right behind that field, and ulDir + 10 falls inside the directory's 18-byte
    // segment header. The last one removes a single byte of the file.
    for (std::size_t ui :
         {0ul, 16ul, 31ul, 32ul, 40ul, std::size_t(ulDir) + 10, good.size() / 2, good.size() - 1})
        damages.push_back(
            {"truncated", [ui](std::string& s) { s.resize(std::min(ui, s.size())); }});

    // The shower is global to the process, so it is set before the first damaged file is opened
    // and put back to null at the end.
    SetFileErrorShower(&Quiet);
    CFileManager hub;
    for (SDamage const& d : damages)
    {
        // Starting from the good bytes for each row keeps the damages from adding up, so a failure
        // belongs to the named row alone.
        std::string bytes = good;
        d.m_Apply(bytes);
        CFileSpec const path(CStr(dir.Folder() + L"damaged.smp"));
        PutFileBytes(path.GetNativePath(), bytes);
        SSubsetKey key;
        key.m_sPath = path.GetPath();
        {
            // Mode 0 opens the file that is already there and still allows the write further down.
            CSubsetFile file(&hub, path, key, 0);
            if (!file.IsValid())
            {
                std::int32_t const l = file.GetLastError();
                // A refused file must name one of these four codes; any other value, 0 included,
                // fails the row. Nothing more can be checked on a file that did not open, so the
                // loop goes on to the next damage.
                EXPECT_TRUE(l == 1001 || l == 1002 || l == 1003 || l == 1005)
                    << d.m_pszName << " " << l;
                continue;
            }
            // CheckFreeSpace answers with a text, and the empty one means it found nothing to
            // complain about.
            EXPECT_EQ(CheckFreeSpace(file, bytes.size(), true), "") << d.m_pszName;
            for (std::int16_t const iId : file.GetSegmentIds())
            {
                CBlobPart part(iId);
                std::int16_t const iRead = file.ReadSubset(&part, false);
                // A damaged segment may fail to read here, since only its entry was accepted at
                // opening. What is not allowed is a failure that leaves the error code at 0.
                if (!iRead)
                {
                    EXPECT_NE(file.GetLastError(), 0) << d.m_pszName;
                }
            }
            // The sample has no segment 1420, so this write needs a new directory entry and room
            // for its data. A wrong free block that survived opening would be used up here.
            CBlobPart fresh(1420, "after the damage");
            EXPECT_EQ(file.WriteSubset(&fresh), 1) << d.m_pszName;
        }
        // What was written reads back, and the free space is sound again.
        CSubsetFile again(&hub, path, key, 1);
        // The first file object went out of scope before this one was made, so the checks below
        // see what is stored in the file and not what the writing object held in memory.
        ASSERT_TRUE(again.IsValid()) << d.m_pszName;
        CBlobPart back(1420);
        EXPECT_EQ(again.ReadSubset(&back, false), 1) << d.m_pszName;
        EXPECT_EQ(back.m_sData, "after the damage") << d.m_pszName;
        // The size is read again because the write may have changed it since the damaged bytes
        // were put there.
        EXPECT_EQ(CheckFreeSpace(again, FileBytes(path.GetNativePath()).size(), true), "")
            << d.m_pszName;
    }
    SetFileErrorShower(nullptr);
}

namespace
{
// The shower is a plain function pointer and can't carry state, so KeepCode and the tests share
// this list. Codes stay in it until a test clears it.
std::vector<int>& ShownCodes()
{
    static std::vector<int> s_Codes;
    return s_Codes;
}

void KeepCode(int iCode, CStr const&)
{
    ShownCodes().push_back(iCode);
}

// The whole data of a sequential segment, or the reader's failure code.
std::string ReadSequential(CSubsetFile& file, CBaseVXI& client, std::int16_t iId, int& iCode)
{
    // The reader comes back as an object even when the segment can't be opened; the failure shows
    // in its status.
    auto reader = file.OpenReader(&client, iId, true);
    std::string data;
    char ac[256];
    std::uint32_t ulGot = 0;
    // The loop ends at the first status that is not OK, and that includes the regular end of the
    // data. The caller therefore has to look at iCode: eEndOfData means the text is complete,
    // anything else that reading failed.
    while (reader->Read(ac, sizeof(ac), &ulGot).IsOk())
        data.append(ac, ulGot);
    iCode = reader->GetStatus().GetCode();
    return data;
}

// Where a directory entry of the file's bytes lies; 0 when the id has none.
std::size_t EntryAt(std::string const& bytes, std::int16_t iId)
{
    // The same layout as in the damage table: directory offset at 24, an 18-byte segment header, a
    // version byte, the count, then entries of 10 bytes.
    std::size_t const uiBody = GetU32(bytes, 24) + 18;
    std::uint16_t uwCount = 0;
    std::memcpy(&uwCount, bytes.data() + uiBody + 1, 2);
    for (std::size_t ui = 0; ui < uwCount; ++ui)
    {
        std::size_t const uiEntry = uiBody + 3 + 10 * ui;
        std::int16_t iEntryId = 0;
        std::memcpy(&iEntryId, bytes.data() + uiEntry, 2);
        if (iEntryId == iId)
            return uiEntry;
    }
    // No entry can lie at 0, as the smallest possible position is 18 + 3 = 21, so 0 is free to
    // mean "not found".
    return 0;
}
} // namespace

// A sequential segment's entry that points at other bytes of the file is refused like a
// record whose header does not match: the segment does not open, and the file reports
// the header error. Nothing of the other bytes is handed out as the segment's data.
TEST(ContainerDamage, SequentialEntryOnOtherBytesIsRefused)
{
    CTempDir dir;
    CFileSpec const good(CStr(dir.Folder() + L"good.smp"));
    std::uint32_t ulDeleted = 0, ulLive = 0, ulFirst = 0, ulSecond = 0;
    {
        CFileManager hub;
        SSubsetKey key;
        key.m_sPath = good.GetPath();
        CSubsetFile file(&hub, good, key, 2);
        CTestClient client(&hub);
        hub.Connect(&client, 0, good.GetPath(), 1);
        CBlobPart gone(1403, std::string(300, 'd')), kept(1401, std::string(300, 'k'));
        ASSERT_EQ(file.WriteSubset(&gone), 1);
        ASSERT_EQ(file.WriteSubset(&kept), 1);
        // Each writer is a temporary and is gone at the end of its statement, so the first segment
        // is finished before the second is opened. The two get the ids 2000 and 2001, as the
        // lookups below show.
        ASSERT_TRUE(file.OpenWriter(&client)->Write("first", 5).IsOk());
        ASSERT_TRUE(file.OpenWriter(&client)->Write("second", 6).IsOk());
        // The offsets are collected before the deletion, because segment 1403 has no directory
        // entry afterwards.
        ulDeleted = file.GetDirectory()->GetOffset(1403);
        ulLive = file.GetDirectory()->GetOffset(1401);
        ulFirst = file.GetDirectory()->GetOffset(2000);
        ulSecond = file.GetDirectory()->GetOffset(2001);
        file.DeleteSegment(1403);
        file.Commit();
    }
    std::string const bytes = FileBytes(good.GetNativePath());
    std::size_t const uiEntry = EntryAt(bytes, 2001);
    ASSERT_NE(uiEntry, 0u);
    ASSERT_EQ(EntryAt(bytes, 1403), 0u);
    // The deleted record's bytes are still there, behind a free-area mark.
    ASSERT_EQ(bytes.compare(ulDeleted, 6, "FREE  "), 0);
    // The data starts 23 bytes behind the segment's offset: 18 bytes of segment header, then a
    // version byte and a four-byte length.
    ASSERT_EQ(bytes.compare(ulDeleted + 23, 300, std::string(300, 'd')), 0);

    struct SCase
    {
        char const* m_pszName;
        std::function<void(std::string&)> m_Apply;
    };
    // Builds a damage that rewrites the offset field of entry 2001, two bytes into the entry, and
    // leaves its id and length alone. Both values are captured by copy because ulTo is gone when
    // the damage is applied.
    auto moveEntry = [uiEntry](std::uint32_t ulTo)
    { return [uiEntry, ulTo](std::string& s) { PutU32(s, uiEntry + 2, ulTo); }; };
    // The first three targets begin with a header of their own that does not belong to segment
    // 2001, the fourth is plain data. The last case leaves the entry right and writes 6, the true
    // size of "second", into the header's length field, which is refused as well.
    SCase const cases[] = {
        {"onto the deleted record", moveEntry(ulDeleted)},
        {"onto a live record", moveEntry(ulLive)},
        {"onto the other sequential segment", moveEntry(ulFirst)},
        {"into a record's data", moveEntry(ulLive + 23)},
        {"its own header with a length", [&](std::string& s) { PutU32(s, ulSecond + 14, 6); }},
    };

    SetFileErrorShower(&KeepCode);
    CFileManager hub;
    CTestClient client(&hub);
    CFileSpec const path(CStr(dir.Folder() + L"damaged.smp"));
    SSubsetKey key;
    key.m_sPath = path.GetPath();
    hub.Connect(&client, 0, path.GetPath(), 1);
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::string damaged = bytes;
        c.m_Apply(damaged);
        PutFileBytes(path.GetNativePath(), damaged);
        ShownCodes().clear();
        {
            CSubsetFile file(&hub, path, key, 0);
            // The wrong entry does not keep the file from opening. It is found when the segment
            // itself is opened.
            ASSERT_TRUE(file.IsValid());
            int iCode = -1;
            EXPECT_EQ(ReadSequential(file, client, 2001, iCode), "");
            EXPECT_EQ(iCode, CSeqFileSegment::eNoSegment);
            EXPECT_EQ(file.GetLastError(), CSubsetFile::eErrHeader);
            // Exactly one code in the list: the refusal is shown, and shown once.
            EXPECT_EQ(ShownCodes(), std::vector<int>{CSubsetFile::eErrHeader});
            // Not moved to the end for appending either: nothing of the file changes.
            auto writer = file.OpenWriterFor(&client, 2001);
            EXPECT_EQ(writer->GetStatus().GetCode(), CSeqFileSegment::eNoSegment);
            // A refused writer must not count as the file's open writer.
            EXPECT_FALSE(file.HasWriter());
            // The rest of the file is untouched by the refusal.
            EXPECT_EQ(ReadSequential(file, client, 2000, iCode), "first");
            EXPECT_EQ(iCode, CSeqFileSegment::eEndOfData);
            CBlobPart part(1401);
            EXPECT_EQ(file.ReadSubset(&part, false), 1);
            EXPECT_EQ(part.m_sData, std::string(300, 'k'));
        }
        // Compared after the file object is destroyed, so closing is covered too: neither the
        // refusals nor the reads wrote a single byte.
        EXPECT_EQ(FileBytes(path.GetNativePath()), damaged);
    }

    // The undamaged file reads and appends without a word.
    ShownCodes().clear();
    {
        SSubsetKey goodKey;
        goodKey.m_sPath = good.GetPath();
        CSubsetFile file(&hub, good, goodKey, 0);
        hub.Connect(&client, 0, good.GetPath(), 1);
        ASSERT_TRUE(file.IsValid());
        int iCode = -1;
        EXPECT_EQ(ReadSequential(file, client, 2001, iCode), "second");
        EXPECT_EQ(iCode, CSeqFileSegment::eEndOfData);
        auto writer = file.OpenWriterFor(&client, 2001);
        ASSERT_TRUE(writer->IsOk());
        EXPECT_TRUE(writer->Write(" more", 5).IsOk());
        // The writer is released before the segment is read again. The text must then be the old 6
        // bytes followed by the 5 new ones.
        writer.reset();
        EXPECT_EQ(ReadSequential(file, client, 2001, iCode), "second more");
        EXPECT_EQ(ReadSequential(file, client, 2000, iCode), "first");
        EXPECT_EQ(file.GetLastError(), 0);
    }
    // Checked outside the block, so a code shown while the file closes would be caught as well.
    EXPECT_TRUE(ShownCodes().empty());
    SetFileErrorShower(nullptr);
}

TEST(ContainerDamage, FuzzCorpusReplays)
{
    // These inputs need no folder and run in each build. The empty one and the 31 zero bytes are
    // shorter than a file header, whose directory length field ends at byte 32.
    std::vector<std::string> inputs = {
        std::string(reinterpret_cast<char const*>(kNewContainerFile), sizeof(kNewContainerFile)),
        std::string(reinterpret_cast<char const*>(kOldLayoutFile), sizeof(kOldLayoutFile)),
        std::string(reinterpret_cast<char const*>(kHandMadeFile), sizeof(kHandMadeFile)),
        std::string(),
        std::string(31, '\0'),
    };
#ifdef VTR_CONTAINER_CORPUS
    // With the error code passed in, a missing corpus folder gives an empty iteration instead of
    // an exception, and the built-in inputs still run.
    std::error_code ec;
    for (auto const& e : std::filesystem::directory_iterator(VTR_CONTAINER_CORPUS, ec))
        if (e.is_regular_file())
            inputs.push_back(FileBytes(e.path().string()));
#endif
    // The return value is a formality; the real demand is that each call comes back without a
    // crash or a sanitizer report.
    for (std::string const& s : inputs)
        EXPECT_EQ(VtrFuzzContainer(reinterpret_cast<std::uint8_t const*>(s.data()), s.size()), 0);
}
