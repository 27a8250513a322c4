// The collected tables of a run in real container files: the merge of the module's record
// blocks, the data blocks of about 56 KB with their ids, the stored forms against
// tests/fixtures/scrcollected_ref.py, and a long run read back in a fresh process and by
// the container's reference script.
#include "containerreadback.h"
#include "containertest.h"
#include "samplelog.h"
#include "scrcollecteddata.h"
#include "storedimage.h"
#include "subsetfile.h"
#include "tempdir.h"
#include "textdocument.h"

#include "scrcollected_ref.inc"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A record block as the channel hands it over: header, then points of time i x 100 ms and
// values i + 0.5, i + 1.5, ...
std::unique_ptr<CScrRecBlock> Block(std::uint16_t uiTable, std::uint16_t uiValues,
                                    std::uint16_t uiNumber, std::uint16_t nPoints,
                                    bool fFull = false, std::uint32_t ulFirst = 0)
{
    std::size_t const n = 12 + 4u * (uiValues + 1u) * nPoints;
    std::unique_ptr<char[]> p(new char[n]());
    auto const put16 = [&](std::size_t o, std::uint16_t ui) { std::memcpy(&p[o], &ui, 2); };
    put16(0, uiTable);
    put16(2, uiValues);
    put16(4, fFull ? 1 : 0);
    put16(6, uiNumber);
    put16(8, nPoints);
    for (std::uint32_t i = 0; i < nPoints; ++i)
    {
        CScrRecPoint point(&p[12 + 4u * (uiValues + 1u) * i]);
        point.SetTime(CTimeInterval((ulFirst + i) * 100));
        for (std::uint16_t v = 0; v < uiValues; ++v)
            point.Set(v, static_cast<float>(ulFirst + i + v + 0.5));
    }
    return std::make_unique<CScrRecBlock>(std::move(p));
}

class CCounter : public CScrCollTableDataNotify, public CScrCollDataNotify
{
public:
    void OnTableChanged() override { ++m_nTable; }
    void OnCollDataChanged() override { ++m_nData; }
    int m_nTable = 0;
    int m_nData = 0;
};

// A service-test document with its sample log and its collected data.
class CRunDocument : public CTextDocument
{
public:
    CRunDocument(CFileManager* pHub, CFileSpec const& path, int iMode)
        : CTextDocument(1050, pHub, path, iMode), m_Log(this)
    {
        ConnectAndLoad();
        ConnectAndLoadIfStored(m_Log);
        m_pData = std::make_unique<CScrCollectedData>(this);
        m_pData->SetNote([this](CStr const& s) { m_Log.AddItem(SDateTime(), s); });
    }
    ~CRunDocument() override { m_pData.reset(); }
    CSampleLog m_Log;
    std::unique_ptr<CScrCollectedData> m_pData;
};

class CCollectedDataTest : public ::testing::Test
{
protected:
    CFileSpec Path(std::wstring const& s) const { return CFileSpec(CStr(m_Dir.Folder() + s)); }
    std::string File(std::wstring const& s) const { return ToAnsi(m_Dir.Folder() + s); }
    CTempDir m_Dir;
    CFileManager m_Manager{CStr(L"4175"), true};
};

} // namespace

TEST_F(CCollectedDataTest, MergesEachBlockOnlyBeyondWhatItTookAlready)
{
    CRunDocument doc(&m_Manager, Path(L"merge.ZEZ"), 4);
    CScrCollectedData& data = *doc.m_pData;
    CScrCollTableData& table = data.GetTable(2);
    CCounter counter;
    table.AddNotify(&counter);
    data.AddNotify(&counter);
    struct SStep
    {
        char const* m_pszWhat;
        std::uint16_t m_uiValues, m_uiNumber, nPoints;
        bool m_fFull;
        std::uint32_t m_nExpected;
        bool m_fTold;
    } const aSteps[] = {
        {"first sight", 2, 0, 5, false, 5, true},
        {"grown", 2, 0, 8, false, 8, true},
        {"again", 2, 0, 8, true, 8, true},
        {"next block from 0", 2, 1, 3, false, 11, true},
        {"another number restarts", 2, 4, 2, false, 13, true},
        // Asked again from a cursor that lags, as after a restart: stored once already.
        {"an earlier block", 2, 0, 8, true, 13, false},
        {"the block before", 2, 3, 5, false, 13, false},
        {"the expected block goes on", 2, 4, 3, false, 14, true},
        {"more values than a point", 253, 4, 3, false, 14, false},
        {"other values", 3, 4, 3, false, 14, false},
    };
    int n = 0;
    for (SStep const& s : aSteps)
    {
        SCOPED_TRACE(s.m_pszWhat);
        data.MergeBlock(*Block(2, s.m_uiValues, s.m_uiNumber, s.nPoints, s.m_fFull));
        EXPECT_EQ(table.GetPointCount(), s.m_nExpected);
        n += s.m_fTold;
        EXPECT_EQ(counter.m_nTable, n);
        EXPECT_EQ(counter.m_nData, n);
    }
    // Block 1 was taken from point 0, and block 4 from point 0 too, then on from point 2.
    EXPECT_EQ(table.GetRecord(8).GetTime().m_ulMs, 0u);
    EXPECT_EQ(table.GetRecord(11).GetTime().m_ulMs, 0u);
    EXPECT_EQ(table.GetRecord(12).Get(1), 2.5f);
    EXPECT_EQ(table.GetRecord(13).GetTime().m_ulMs, 200u);
    EXPECT_FALSE(table.GetRecord(14).IsValid());
    EXPECT_EQ(table.GetRecord(14).Get(0), 0.0f);
    EXPECT_EQ(table.FindRecordAtOrAfter(150), 2u);
    EXPECT_EQ(table.FindRecordAtOrAfter(100000), 14u);
    EXPECT_EQ(&data.GetTable(200), &data.GetTable(0));
    data.MergeBlock(*Block(128, 1, 0, 1));
    EXPECT_EQ(data.GetTable(0).GetPointCount(), 0u);
    table.RemoveNotify(&counter);
    data.RemoveNotify(&counter);
}

TEST_F(CCollectedDataTest, StartsANewDataBlockPast56320BytesAndStopsAtId2999)
{
    CRunDocument doc(&m_Manager, Path(L"blocks.ZEZ"), 4);
    CScrCollectedData& data = *doc.m_pData;
    CScrCollTableData& table = data.GetTable(0);
    for (std::uint32_t i = 0; i < 2818; i += 40)
        data.MergeBlock(*Block(0, 4, static_cast<std::uint16_t>(i / 40),
                               static_cast<std::uint16_t>(std::min<std::uint32_t>(40, 2818 - i)),
                               true, i));
    ASSERT_EQ(table.GetBlocks().size(), 2u);
    EXPECT_EQ(table.GetBlocks()[0].m_nPoints, 2817);
    EXPECT_EQ(table.GetBlocks()[1].m_uiId, 2001);
    EXPECT_EQ(table.GetRecord(2816).GetTime().m_ulMs, 281600u); // from the file again
    EXPECT_EQ(table.GetRecord(2817).Get(3), 2820.5f);
    // Another table's first block comes after the last of all.
    data.MergeBlock(*Block(5, 1, 0, 1));
    EXPECT_EQ(data.GetTable(5).GetBlocks()[0].m_uiId, 2002);

    // Every id used: a table whose last block is 2999 and full drops the next point once
    // noted in the sample log.
    std::ostringstream os;
    NStored::WriteU8(os, 1);
    NStored::WriteU16(os, 1);
    NStored::WriteU16(os, 2999);
    NStored::WriteU16(os, 2817);
    NStored::WriteU32(os, 2817);
    NStored::WriteU16(os, 4);
    ASSERT_TRUE(ReadFrom(data.GetTable(7), os.str()));
    std::size_t const nLog = doc.m_Log.GetItemCount();
    data.MergeBlock(*Block(7, 4, 0, 2));
    EXPECT_EQ(data.GetTable(7).GetPointCount(), 2817u);
    EXPECT_EQ(data.GetTable(7).GetBlocks().size(), 1u);
    EXPECT_EQ(doc.m_Log.GetItemCount(), nLog + 1);
    data.MergeBlock(*Block(1, 1, 0, 1));
    EXPECT_EQ(data.GetTable(1).GetPointCount(), 0u);
    EXPECT_EQ(doc.m_Log.GetItemCount(), nLog + 1);
}

TEST_F(CCollectedDataTest, ReadsEveryVersionAndRefusesCountsThatDoNotFit)
{
    CScrCollectedData data(nullptr);
    data.CopyMarkers({{7, 9}, {8, 1}});
    ASSERT_TRUE(ReadFrom(data, NCollectedRef::ksV1));
    EXPECT_EQ(data.GetTable(3).GetPointCount(), 7u);
    EXPECT_EQ(data.GetTable(100).GetPointCount(), 0u);
    EXPECT_EQ(data.GetInstrumentText(), L"Unit 1");
    EXPECT_EQ(data.GetItemMarker(7), 9); // versions before 4 keep the map
    ASSERT_TRUE(ReadFrom(data, NCollectedRef::ksV3));
    EXPECT_EQ(data.GetTable(100).GetPointCount(), 1u);
    EXPECT_EQ(data.GetItemMarker(8), 1);
    ASSERT_TRUE(ReadFrom(data, NCollectedRef::ksV4));
    EXPECT_EQ(data.GetItemMarker(7), 2);
    EXPECT_EQ(data.GetItemMarker(300), 1);
    data.Clear();
    EXPECT_EQ(data.GetItemMarker(300), 0);
    ASSERT_TRUE(ReadFrom(data, NCollectedRef::ksV4));
    EXPECT_EQ(Written(data), NCollectedRef::ksV4);

    for (std::string const& s : {NCollectedRef::ksBadCount, NCollectedRef::ksTooManyBlocks,
                                 NCollectedRef::ksV4.substr(0, 900)})
    {
        CScrCollectedData bad(nullptr);
        ASSERT_TRUE(ReadFrom(bad, NCollectedRef::ksV4));
        EXPECT_FALSE(ReadFrom(bad, s));
        EXPECT_EQ(bad.GetTable(3).GetPointCount(), 0u);
        EXPECT_EQ(bad.GetItemMarker(7), 0);
    }
    CScrCollDataBlock block(2000, 0, nullptr);
    ASSERT_TRUE(ReadFrom(block, NCollectedRef::ksBlock));
    EXPECT_EQ(block.GetPoint(1).GetTime().m_ulMs, 500u);
    EXPECT_EQ(block.GetPoint(1).Get(1), 25.0f);
    EXPECT_EQ(Written(block), NCollectedRef::ksBlock);
    for (std::string const& s : {NCollectedRef::ksBlockTooBig, NCollectedRef::ksBlockTooManyValues,
                                 NCollectedRef::ksBlock.substr(0, 20)})
    {
        EXPECT_FALSE(ReadFrom(block, s));
        EXPECT_EQ(block.GetNumPoints(), 0);
    }
}

TEST_F(CCollectedDataTest, TakesTenTableObserversAndNoEleventh)
{
    CScrCollectedData data(nullptr);
    std::vector<CCounter> counters(11);
    for (CCounter& c : counters)
        data.GetTable(0).AddNotify(&c);
    data.GetTable(0).TellObservers();
    for (std::size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i].m_nTable, i < 10 ? 1 : 0) << i;
    data.GetTable(0).RemoveNotify(&counters[0]);
    data.GetTable(0).AddNotify(&counters[10]);
    data.GetTable(0).TellObservers();
    EXPECT_EQ(counters[10].m_nTable, 1);
    for (CCounter& c : counters)
        data.GetTable(0).RemoveNotify(&c);
}

TEST_F(CCollectedDataTest, ALongRunInModeFiveReadsBackPointForPointInAFreshProcess)
{
    std::uint32_t const nPoints = 100000;
    {
        CRunDocument doc(&m_Manager, Path(L"long.ZEZ"), CollectedDataBase::eModeRun);
        for (std::uint32_t i = 0; i < nPoints; i += 80)
            doc.m_pData->MergeBlock(*Block(1, 2, static_cast<std::uint16_t>(i / 80), 80, true, i));
        ASSERT_EQ(doc.m_pData->GetTable(1).GetPointCount(), nPoints);
        ASSERT_TRUE(doc.m_pData->SaveTo(doc.GetRootFile()));
    }
    pid_t const pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        int iBad = 0;
        {
            CFileManager manager(CStr(L"4175"), true);
            CRunDocument doc(&manager, Path(L"long.ZEZ"), CCoordSubset::eModeReadOnly);
            CScrCollTableData& table = doc.m_pData->GetTable(1);
            iBad = table.GetPointCount() != nPoints;
            for (std::uint32_t i = 0; i < nPoints && !iBad; ++i)
            {
                CScrRecPoint const p = table.GetRecord(i);
                iBad = p.GetTime().m_ulMs != i * 100 || p.Get(0) != static_cast<float>(i + 0.5) ||
                       p.Get(1) != static_cast<float>(i + 1.5);
            }
        }
        ::_exit(iBad ? 3 : 0);
    }
    int iStatus = 0;
    ASSERT_EQ(::waitpid(pid, &iStatus, 0), pid);
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;

    // The reader with ids below 3000 as records: 100,000 points of 12 bytes in blocks of
    // 4694 points (4693 x 12 is not above 56320, 4694 x 12 is).
    std::string const sLines = File(L"long.lines");
    ASSERT_EQ(RunToFile({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", File(L"long.ZEZ"), "3000"},
                        sLines),
              0);
    std::ifstream is(sLines);
    std::set<int> ids;
    std::uint64_t ullPoints = 0;
    for (std::string sLine; std::getline(is, sLine);)
    {
        std::istringstream line(sLine);
        std::string sKind, sHex;
        int iId = 0;
        std::size_t uiLength = 0;
        line >> sKind >> iId >> uiLength >> sHex;
        ids.insert(iId);
        if (iId >= 2000 && iId < 3000)
        {
            std::string const sBytes = Unhex(sHex);
            std::uint16_t const n =
                NStored::GetU16(reinterpret_cast<unsigned char const*>(sBytes.data()) + 1);
            EXPECT_EQ(sBytes.size(), 5u + 12u * n) << iId;
            EXPECT_EQ(n, iId < 2021 ? 4694 : nPoints - 21 * 4694) << iId;
            ullPoints += n;
        }
    }
    EXPECT_EQ(ids.count(CScrCollectedData::eSegment), 1u);
    EXPECT_EQ(ids.count(2021), 1u);
    EXPECT_EQ(ids.count(2022), 0u);
    EXPECT_EQ(ullPoints, nPoints);
}
