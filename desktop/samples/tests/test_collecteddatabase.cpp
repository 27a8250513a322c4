// The collected-data head and the sample log: their stored forms against
// tests/fixtures/samplebase_ref.py, every older version, damaged bodies, and the head's claim
// on its segment between two documents of one file.
#include "collecteddatabase.h"
#include "containertest.h"
#include "samplelog.h"
#include "storedimage.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"

#include <gtest/gtest.h>

#include <sstream>

#include "samplebase_ref.inc"

namespace
{
std::string Bytes(SBytes const& b)
{
    return std::string(b.m_pBytes, b.m_uiSize);
}

SDateTime Stamp(short const (&ai)[9])
{
    SDateTime t;
    t.m_iSeconds = ai[0];
    t.m_iMinutes = ai[1];
    t.m_iHours = ai[2];
    t.m_iDay = ai[3];
    t.m_iMonth = ai[4];
    t.m_iYear = ai[5];
    t.m_iWeekday = ai[6];
    t.m_iYearDay = ai[7];
    t.m_iDaylightSaving = ai[8];
    return t;
}

void FillHead(CollectedDataBase& data)
{
    data.SetCode(65);
    data.SetUnitNumber(3);
    data.SetSecondNumber(7);
    data.SetFirstText(CStr(L"alpha"));
    data.SetSecondText(CStr(L"beta"));
    data.SetSerialText(CStr(L"SN-1234"));
    data.SetFourthText(CStr(L"four"));
    data.SetFlagWord(0x8001);
    data.SetStartTime(Stamp(s_aiStart));
    data.SetEndTime(Stamp(s_aiEnd));
    data.SetValue(0x0102030405060708ull);
    data.SetThirdTime(Stamp(s_aiThird));
}
} // namespace

TEST(CollectedDataBaseStored, WritesTheReferenceImageAndReadsItBack)
{
    CollectedDataBase data(nullptr);
    EXPECT_EQ(Written(data), Bytes(s_HeadV4Empty));
    EXPECT_EQ(data.GetSize(), 73u + 4 * 7);
    FillHead(data);
    EXPECT_EQ(Written(data), Bytes(s_HeadV4));

    CollectedDataBase back(nullptr);
    ASSERT_TRUE(ReadFrom(back, Bytes(s_HeadV4)));
    EXPECT_EQ(Written(back), Bytes(s_HeadV4));
    EXPECT_EQ(back.GetStartTime(), Stamp(s_aiStart));
    EXPECT_EQ(back.GetThirdTime(), Stamp(s_aiThird));
    EXPECT_EQ(back.GetValue(), 0x0102030405060708ull);
}

TEST(CollectedDataBaseStored, OlderVersionsLeaveWhatTheyLackAtItsDefault)
{
    struct SCase
    {
        SBytes const& m_Bytes;
        std::uint16_t m_uwSecond;
        wchar_t const* m_pszFirst;
        wchar_t const* m_pszFourth; // the fourth text before the read was "kept"
        std::uint64_t m_ullValue;
        bool m_fThird;
    } const aCases[] = {
        {s_HeadV3, 7, L"alpha", L"kept", 0x0102030405060708ull, true},
        {s_HeadV2, 7, L"alpha", L"kept", 0, false},
        {s_HeadV1, 0, L"", L"kept", 0, false},
    };
    for (SCase const& c : aCases)
    {
        CollectedDataBase data(nullptr);
        data.SetFourthText(CStr(L"kept"));
        data.SetValue(99);
        ASSERT_TRUE(ReadFrom(data, Bytes(c.m_Bytes))) << c.m_Bytes.m_uiSize;
        EXPECT_EQ(data.GetCode(), 65);
        EXPECT_EQ(data.GetUnitNumber(), 3);
        EXPECT_EQ(data.GetSecondNumber(), c.m_uwSecond);
        EXPECT_EQ(data.GetFirstText().Text(), c.m_pszFirst);
        EXPECT_EQ(data.GetSerialText().Text(), L"SN-1234");
        EXPECT_EQ(data.GetFourthText().Text(), c.m_pszFourth);
        EXPECT_EQ(data.GetFlagWord(), 0x8001);
        EXPECT_EQ(data.GetEndTime(), Stamp(s_aiEnd));
        EXPECT_EQ(data.GetValue(), c.m_ullValue);
        EXPECT_EQ(data.GetThirdTime().IsEmpty(), !c.m_fThird);
    }
}

TEST(CollectedDataBaseStored, ANewerOrShortBodyIsRefusedAndClears)
{
    for (SBytes const* p : {&s_HeadV5, &s_HeadV4Short})
    {
        CollectedDataBase data(nullptr);
        FillHead(data);
        EXPECT_FALSE(ReadFrom(data, Bytes(*p)));
        EXPECT_EQ(data.GetCode(), 32);
        EXPECT_TRUE(data.GetSerialText().IsEmpty());
        EXPECT_TRUE(data.GetStartTime().IsEmpty());
    }
}

TEST(CollectedDataBaseStored, TheCodeShowsAsAPrintableLetter)
{
    struct
    {
        std::uint8_t m_ubCode;
        wchar_t m_c;
    } const aCases[] = {{0, L'A'},  {5, L'F'},   {31, L'A' + 31}, {32, L' '},
                        {65, L'A'}, {126, L'~'}, {127, L'Z'},     {255, L'Z'}};
    CollectedDataBase data(nullptr);
    for (auto const& c : aCases)
    {
        data.SetCode(c.m_ubCode);
        EXPECT_EQ(data.GetLetter(), c.m_c) << int(c.m_ubCode);
    }
    EXPECT_TRUE(data.GetStartTimeText().IsEmpty());
}

TEST(SampleLogStored, KeepsTheEntriesAndAppendsInTheNewestForm)
{
    CSampleLog log(nullptr);
    ASSERT_TRUE(ReadFrom(log, Bytes(s_LogV1)));
    EXPECT_EQ(log.GetItemCount(), 2u);
    EXPECT_EQ(log.GetWord(), 9);
    EXPECT_FALSE(log.AddItem(Stamp(s_aiThird), CStr()));
    EXPECT_TRUE(log.AddItem(Stamp(s_aiThird), CStr(L"added")));
    EXPECT_EQ(Written(log), Bytes(s_LogV1Added));

    CSampleLog v3(nullptr);
    ASSERT_TRUE(ReadFrom(v3, Bytes(s_LogV3)));
    EXPECT_EQ(Written(v3), Bytes(s_LogV3));
}

TEST(SampleLogStored, AnOldLogInFurtherSegmentsIsKeptAsItWas)
{
    CSampleLog log(nullptr);
    ASSERT_TRUE(ReadFrom(log, Bytes(s_LogV2)));
    EXPECT_FALSE(log.CanAdd());
    EXPECT_FALSE(log.AddItem(Stamp(s_aiStart), CStr(L"lost")));
    EXPECT_EQ(Written(log), Bytes(s_LogV2));
}

TEST(SampleLogStored, CountsBeyondTheBytesAreRefused)
{
    for (SBytes const* p : {&s_LogV3Short, &s_LogV3Huge})
    {
        CSampleLog log(nullptr);
        EXPECT_FALSE(ReadFrom(log, Bytes(*p)));
        EXPECT_EQ(log.GetItemCount(), 0u);
    }
}

namespace
{
// A document of a file holding one collected-data head.
class CHeadDocument : public CTextDocument
{
public:
    CHeadDocument(CFileManager* pHub, CFileSpec const& path, int iMode)
        : CTextDocument(1401, pHub, path, iMode), m_Data(this)
    {
        ConnectAndLoad();
        m_Data.ConnectAndLoad();
    }
    CollectedDataBase m_Data;
};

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
    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
};
} // namespace

TEST_F(CollectedDataHubTest, AnEditingCopyRefusesTheClaimOfAnother)
{
    CFileSpec const path = Path(L"a.SMP");
    CHeadDocument run(&m_Manager, path, 8);
    run.m_Data.SetSerialText(CStr(L"S1"));
    ASSERT_NE(run.m_Data.WriteSegment(run.GetRootFile()), 0);
    EXPECT_FALSE(run.m_Data.IsRefusalPending());

    // A reader of the same file: its claim is refused by the running copy, so its own writes
    // merge first.
    CHeadDocument reader(&m_Manager, path, 3);
    EXPECT_FALSE(reader.m_Data.IsRefusalPending());
    CBaseRequest claim(CollectedDataBase::eKindSegmentWritten, 1, CBaseRequest::ePayloadNone);
    EXPECT_EQ(m_Manager.Request(&reader.m_Data, reader.m_Data.GetKey(), claim),
              CBaseRequest::eRefuse);
    EXPECT_EQ(reader.m_Data.GetSerialText().Text(), L"S1");

    // The running copy in its turn is not refused by a reader.
    EXPECT_EQ(m_Manager.Request(&run.m_Data, run.m_Data.GetKey(), claim), CBaseRequest::eAccept);
}

TEST_F(CollectedDataHubTest, ARefusedWriterMergesBeforeItWrites)
{
    CFileSpec const path = Path(L"b.SMP");
    CHeadDocument editor(&m_Manager, path, 8);
    ASSERT_NE(editor.m_Data.WriteSegment(editor.GetRootFile()), 0);

    CTextDocument other(1401, &m_Manager, path, 8);
    other.ConnectAndLoad();
    CMergingHead head(&other);
    head.ConnectAndLoad();
    EXPECT_TRUE(head.IsRefusalPending()); // the editor refused at binding
    EXPECT_NE(head.WriteSegment(other.GetRootFile()), 0);
    EXPECT_EQ(head.m_nMerged, 1);

    CollectedDataBase unbound(nullptr);
    EXPECT_EQ(unbound.WriteSegment(nullptr), 0);
}
