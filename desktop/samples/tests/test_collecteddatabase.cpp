// The collected-data head: its stored form against tests/fixtures/samplebase_ref.py, every
// older version, damaged bodies, the code's letter, and the head's claim on its segment
// between two documents of one file.
#include "collecteddatabase.h"
#include "containertest.h"
#include "samplebaseref.h"
#include "storedimage.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

// The stored-image tests compare these values with prepared byte images, so changing one here
// means regenerating s_HeadV4 and its relatives. The eight bytes of Value8 all differ, so a wrong
// byte order would show up in the comparison.
void FillHead(CollectedDataBase& data)
{
    data.SetCode(65);
    data.SetUnit(3);
    data.SetAux(7);
    data.SetText1(CStr(L"alpha"));
    data.SetHeaderText(CStr(L"beta"));
    data.SetSerial(CStr(L"SN-1234"));
    data.SetUser(CStr(L"four"));
    data.SetFlag(0x8001);
    data.SetStartTime(Stamp(s_aiStart));
    data.SetEndTime(Stamp(s_aiEnd));
    data.SetValue8(0x0102030405060708ull);
    data.SetTime3(Stamp(s_aiThird));
}
} // namespace

TEST(CollectedDataBaseStored, WritesTheReferenceImageAndReadsItBack)
{
    CollectedDataBase data(nullptr);
    EXPECT_EQ(Written(data), Bytes(s_HeadV4Empty));
    // The size is taken while the head is still empty, 101 in all, and so has to be checked before
    // FillHead adds text.
    EXPECT_EQ(data.GetSize(), 73u + 4 * 7);
    FillHead(data);
    EXPECT_EQ(Written(data), Bytes(s_HeadV4));

    // Reading goes into a fresh head, so nothing left over from writing can make the round trip
    // pass.
    CollectedDataBase back(nullptr);
    ASSERT_TRUE(ReadFrom(back, Bytes(s_HeadV4)));
    EXPECT_EQ(Written(back), Bytes(s_HeadV4));
    EXPECT_EQ(back.GetStartTime(), Stamp(s_aiStart));
    EXPECT_EQ(back.GetTime3(), Stamp(s_aiThird));
    EXPECT_EQ(back.GetValue8(), 0x0102030405060708ull);
}

TEST(CollectedDataBaseStored, OlderVersionsGiveTheDefaultsOfWhatTheyLack)
{
    // Each row lists what a body of that version must yield. V3 has no user, V2 also lacks the
    // value and the third time, and V1 also lacks Aux and Text1.
    struct SCase
    {
        SBytes const& m_Bytes;
        std::uint16_t m_uwAux;
        wchar_t const* m_pszText1;
        wchar_t const* m_pszUser;
        std::uint64_t m_ullValue;
        bool m_fThird;
    } const aCases[] = {
        {s_HeadV5, 7, L"alpha", L"four", 0x0102030405060708ull, true}, // read as 4
        {s_HeadV4, 7, L"alpha", L"four", 0x0102030405060708ull, true},
        {s_HeadV3, 7, L"alpha", L"", 0x0102030405060708ull, true},
        {s_HeadV2, 7, L"alpha", L"", 0, false},
        {s_HeadV1, 0, L"", L"", 0, false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_Bytes.m_uiSize);
        CollectedDataBase data(nullptr);
        // These two fields are filled beforehand to prove that a read resets what the body lacks:
        // after V2 the value must be 0, not 99, and the user empty.
        data.SetUser(CStr(L"held before"));
        data.SetValue8(99);
        ASSERT_TRUE(ReadFrom(data, Bytes(c.m_Bytes)));
        EXPECT_EQ(data.GetCode(), 65);
        EXPECT_EQ(data.GetLetter(), L'A');
        EXPECT_EQ(data.GetUnit(), 3);
        EXPECT_EQ(data.GetAux(), c.m_uwAux);
        EXPECT_EQ(data.GetText1().Text(), c.m_pszText1);
        EXPECT_EQ(data.GetSerial().Text(), L"SN-1234");
        EXPECT_EQ(data.GetUser().Text(), c.m_pszUser);
        EXPECT_EQ(data.GetFlag(), 0x8001);
        EXPECT_EQ(data.GetEndTime(), Stamp(s_aiEnd));
        EXPECT_EQ(data.GetValue8(), c.m_ullValue);
        EXPECT_EQ(data.GetTime3().IsEmpty(), !c.m_fThird);
    }

    // A head read from V3 is written back as a different image, so an old body is not expected to
    // survive a save byte for byte.
    CollectedDataBase v3(nullptr);
    ASSERT_TRUE(ReadFrom(v3, Bytes(s_HeadV3)));
    EXPECT_EQ(Written(v3), Bytes(s_HeadV3Written));
}

TEST(CollectedDataBaseStored, AShortBodyOrAnotherRecordVersionIsRefusedAndClears)
{
    std::string newer = Bytes(s_HeadV4);
    newer[0] = 2;
    // Three bodies must fail: one cut short, one of full length whose first byte is changed to 2,
    // and one of a single zero byte.
    for (std::string const& s : {Bytes(s_HeadV4Short), newer, std::string(1, '\0')})
    {
        CollectedDataBase data(nullptr);
        // The head is filled first so that the checks below can tell a cleared head from one left
        // untouched by the failed read. Code 32 is also what a new head shows, as a blank.
        FillHead(data);
        EXPECT_FALSE(ReadFrom(data, s));
        EXPECT_EQ(data.GetCode(), 32);
        EXPECT_TRUE(data.GetSerial().IsEmpty());
        EXPECT_TRUE(data.GetUser().IsEmpty());
        EXPECT_TRUE(data.GetStartTime().IsEmpty());
    }
}

TEST(CollectedDataBaseStored, TheCodeShowsAsAPrintableLetter)
{
    // The cases sit at the edges of the ranges: 0 and 31 are added to 'A', so 7 gives 'H'; 32 to
    // 126 stand for themselves; from 127 upwards the letter is 'Z'.
    struct
    {
        std::uint8_t m_ubCode;
        wchar_t m_c;
    } const aCases[] = {{0, L'A'},   {7, L'H'},   {31, L'A' + 31}, {32, L' '}, {65, L'A'},
                        {126, L'~'}, {127, L'Z'}, {200, L'Z'},     {255, L'Z'}};
    CollectedDataBase data(nullptr);
    for (auto const& c : aCases)
    {
        data.SetCode(c.m_ubCode);
        EXPECT_EQ(data.GetLetter(), c.m_c) << int(c.m_ubCode);
    }
    EXPECT_EQ(CollectedDataBase(nullptr).GetLetter(), L' ');
}

TEST(CollectedDataBaseStored, AStampNotSetShowsNoText)
{
    CollectedDataBase data(nullptr);
    EXPECT_TRUE(data.GetStartTimeText().IsEmpty());
    // Only year and day are set and the rest stays as Clear left it; such a partly filled stamp
    // must give no text.
    SDateTime early;
    early.Clear();
    early.m_iYear = 70;
    early.m_iDay = 5;
    data.SetEndTime(early);
    EXPECT_TRUE(data.GetEndTimeText().IsEmpty());
    data.SetStartTime(TTime64(1700000000));
    EXPECT_EQ(data.GetStartTime(), SDateTime(TTime64(1700000000)));
    // The expected text comes from the same conversion instead of a literal, so the test does not
    // depend on how the local time is formatted.
    EXPECT_EQ(data.GetStartTimeText(), SDateTime(TTime64(1700000000)).GetDateTimeText());
    EXPECT_FALSE(data.GetStartTimeText().IsEmpty());
}

namespace
{
// A document of a file holding one collected-data head.
class CHeadDocument : public CTextDocument
{
public:
    // The document connects before its head does. As a member, m_Data is destroyed before the
    // CTextDocument base, so the document it was given outlives it.
    CHeadDocument(CFileManager* pHub, CFileSpec const& path, int iMode)
        : CTextDocument(1401, pHub, path, iMode), m_Data(this)
    {
        ConnectAndLoad();
        m_Data.ConnectAndLoad();
    }
    CollectedDataBase m_Data;
};

// Counts the merges that WriteSegment triggers through the virtual call, then leaves the real work
// to the base class.
class CMergingHead : public CollectedDataBase
{
public:
    using CollectedDataBase::CollectedDataBase;
    std::int16_t MergeStoredAndWrite(CSubsetFile* pFile) override
    {
        ++m_nMerged;
        return CollectedDataBase::MergeStoredAndWrite(pFile);
    }
    int m_nMerged = 0;
};

class CollectedDataHubTest : public ::testing::Test
{
protected:
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    // Declared before the manager, so the folder is removed only after the manager is gone.
    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
};
} // namespace

TEST_F(CollectedDataHubTest, AnEditingCopyRefusesTheClaimOfAnother)
{
    CFileSpec const path = Path(L"a.SMP");
    CHeadDocument run(&m_Manager, path, 8);
    run.m_Data.SetSerial(CStr(L"S1"));
    // The serial must be in the file before the reader opens it, since the reader is later
    // expected to show S1.
    ASSERT_NE(run.m_Data.WriteSegment(run.GetRootFile()), 0);
    EXPECT_FALSE(run.m_Data.IsRefusedAtOpen());

    // A reader of the same file: its claim is refused by the running copy, so its own writes
    // merge first.
    CHeadDocument reader(&m_Manager, path, 3);
    EXPECT_FALSE(reader.m_Data.IsRefusedAtOpen());
    CBaseRequest claim(CollectedDataBase::eKindSegmentWritten, 1, CBaseRequest::ePayloadNone);
    // The reader's head is passed as the sender, so the answer comes from the running copy holding
    // the same key.
    EXPECT_EQ(m_Manager.Request(&reader.m_Data, reader.m_Data.GetKey(), claim),
              CBaseRequest::eRefuse);
    EXPECT_EQ(reader.m_Data.GetSerial().Text(), L"S1");

    // The running copy in its turn is not refused by a reader.
    EXPECT_EQ(m_Manager.Request(&run.m_Data, run.m_Data.GetKey(), claim), CBaseRequest::eAccept);
}

TEST_F(CollectedDataHubTest, TheSecondOfTwoEditingCopiesIsRefusedAndItsSaveMerges)
{
    struct SCase
    {
        int m_iFirst, m_iSecond;
    } const aCases[] = {{4, 8}, {8, 8}, {7, 4}};
    int n = 0;
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iFirst * 10 + c.m_iSecond);
        // The counter gives each case its own file, b0.SMP to b2.SMP, so no case finds what an
        // earlier one wrote.
        CFileSpec const path = Path(L"b" + std::to_wstring(n++) + L".SMP");
        CHeadDocument first(&m_Manager, path, c.m_iFirst);
        ASSERT_NE(first.m_Data.WriteSegment(first.GetRootFile()), 0);
        EXPECT_FALSE(first.m_Data.IsRefusedAtOpen());

        // A plain document is used because CHeadDocument would bring its own head, which does not
        // count merges.
        CTextDocument other(1401, &m_Manager, path, c.m_iSecond);
        other.ConnectAndLoad();
        CMergingHead head(&other);
        head.ConnectAndLoad();
        EXPECT_TRUE(head.IsRefusedAtOpen());
        // Being refused at open does not block saving: the write still succeeds, after exactly one
        // merge.
        EXPECT_NE(head.WriteSegment(other.GetRootFile()), 0);
        EXPECT_EQ(head.m_nMerged, 1);
    }
}

TEST_F(CollectedDataHubTest, AWriteToAnotherFileClaimsItsKeyForTheWriteOnly)
{
    CHeadDocument source(&m_Manager, Path(L"from.SMP"), 4);
    source.m_Data.SetSerial(CStr(L"S2"));
    CTextDocument target(1401, &m_Manager, Path(L"to.SMP"), 4);
    target.ConnectAndLoad();
    // Counted once both documents are connected, so an equal count after the write shows that the
    // claim on the target's key was given up again.
    std::size_t const uiConnections = m_Manager.GetConnectionCount();
    EXPECT_NE(source.m_Data.WriteSegment(target.GetRootFile()), 0);
    EXPECT_EQ(m_Manager.GetConnectionCount(), uiConnections);

    // A separate reader checks the result through the file itself; the target document has no head
    // that could show it.
    CHeadDocument reader(&m_Manager, Path(L"to.SMP"), 3);
    EXPECT_EQ(reader.m_Data.GetSerial().Text(), L"S2");

    CollectedDataBase unbound(nullptr);
    EXPECT_EQ(unbound.WriteSegment(nullptr), 0);
    // Without a document the head writes nothing and returns 0, even when the file it is given is
    // usable.
    EXPECT_EQ(unbound.WriteSegment(target.GetRootFile()), 0);
}
