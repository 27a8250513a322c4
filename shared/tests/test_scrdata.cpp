#include "linkharness.h"
#include "scrdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using NLinkTest::CFakeClock;

namespace
{
// Records one point of v values in a table.
void Record(CScrRecBlockSet& set, unsigned short uiTable, unsigned short uiValues, float fBase)
{
    CScrRecPoint point = set.GetNextPoint(uiTable);
    for (unsigned short ui = 0; ui < uiValues; ++ui)
        point.Set(ui, fBase + ui);
    set.StoreNextPoint(uiTable);
}
} // namespace

TEST(RecordBlocks, TablesShareThePool)
{
    CScrRecBlockSet set(100);
    set.SetNumTables(3);
    for (unsigned short ui = 0; ui < 3; ++ui)
        EXPECT_EQ(set.GetTable(ui).m_uiBlocks, 33u);
    EXPECT_EQ(set.GetTable(1).m_pFirst, set.GetTable(0).m_pFirst + 33);
    EXPECT_EQ(set.GetTable(3).m_uiBlocks, 0u);
    set.SetNumTables(200);
    EXPECT_EQ(set.GetNumTables(), 128u);
}

TEST(RecordBlocks, PointsFillBlocksAndTheRingOverwritesTheOldest)
{
    CFakeClock clock;
    CScrRecBlockSet set(100);
    set.Start();
    set.SetNumTables(3);
    set.SetupTable(1, 3);
    EXPECT_EQ(set.GetBlock(1, 0)->GetMaxPoints(), 63u);
    for (int i = 0; i < 63; ++i)
        Record(set, 1, 3, static_cast<float>(i));
    EXPECT_EQ(set.GetMaxBlockNum(1), 0u);
    EXPECT_TRUE(set.GetBlock(1, 0)->IsFull());
    Record(set, 1, 3, 63); // the 64th point starts block 1
    EXPECT_EQ(set.GetMaxBlockNum(1), 1u);
    EXPECT_EQ(set.GetNumPoints(1), 1u);

    // Blocks 0-32 full: the point that starts block 33 takes the place of block 0.
    for (int i = 64; i < 63 * 33; ++i)
        Record(set, 1, 3, static_cast<float>(i));
    EXPECT_EQ(set.GetMinBlockNum(1), 0u);
    CFakeClock::Advance(250);
    Record(set, 1, 3, 5000);
    EXPECT_EQ(set.GetMaxBlockNum(1), 33u);
    EXPECT_EQ(set.GetMinBlockNum(1), 1u);
    EXPECT_EQ(set.GetBlock(1, 33), set.GetBlock(1, 0));
    CScrRecPoint const point = set.GetBlock(1, 33)->GetPoint(0);
    EXPECT_EQ(point.Get(2), 5002.0f);
    EXPECT_EQ(point.GetTime().m_ulMs, 250u);
    EXPECT_EQ(set.GetBlock(1, 33)->GetBlockNumber(), 33u);
    EXPECT_EQ(set.GetBlock(1, 33)->GetTable(), 1u);

    set.Done();
    EXPECT_TRUE(set.GetBlock(1, 33)->IsFull());
    EXPECT_FALSE(set.IsRecording());
}

TEST(RecordBlocks, SetupTableOnlyBeforeTheFirstPoint)
{
    CFakeClock clock;
    CScrRecBlockSet set(10);
    set.Start();
    set.SetNumTables(2);
    set.SetupTable(0, 2);
    Record(set, 0, 2, 1);
    set.SetupTable(0, 5);
    EXPECT_EQ(set.GetTable(0).m_uiValues, 2u);
    set.SetupTable(7, 1); // no such table
    // Points that would not fit a block: 300 values, and 16,383 and 65,535, whose 16-bit
    // point sizes wrap to 0.
    for (unsigned short const uiValues : {300, 16383, 65535})
    {
        set.SetupTable(1, uiValues);
        EXPECT_EQ(set.GetTable(1).m_uiValues, 0u) << uiValues;
    }
}

TEST(RecordBlocks, PointsWithNowhereToGoAreLostAndStillReleaseTheSemaphore)
{
    CFakeClock clock;
    CSemaphore semaphore;
    ASSERT_TRUE(semaphore.IsValid());
    std::vector<char> shared(CScrRecBlockSet::SharedSize(10));
    CScrRecBlockSet set(10, semaphore, shared.data());
    set.SetNumTables(2);
    set.SetupTable(0, 2);
    set.ClearChanged();
    Record(set, 0, 2, 1); // recording is off
    Record(set, 9, 2, 1); // no such table
    EXPECT_EQ(set.GetNumPoints(0), 0u);
    EXPECT_FALSE(set.IsChanged());
    // Had the semaphore been kept, this would wait for ever.
    char* pCopy = nullptr;
    EXPECT_EQ(set.CopyBlock(0, 0, &pCopy), 12u);
    delete[] pCopy;
}

TEST(RecordBlocks, CopyOfABlockIsItsHeaderAndPoints)
{
    CFakeClock clock;
    CScrRecBlockSet set(4);
    set.Start();
    set.SetNumTables(1);
    set.SetupTable(0, 2);
    for (int i = 0; i < 5; ++i)
        Record(set, 0, 2, static_cast<float>(10 * i));
    char* pCopy = nullptr;
    unsigned short const uiSize = set.CopyBlock(0, 0, &pCopy);
    ASSERT_EQ(uiSize, 72u);
    CScrRecBlock copy(true, pCopy);
    EXPECT_EQ(copy.GetNumPoints(), 5u);
    EXPECT_EQ(copy.GetMaxPoints(), 5u);
    EXPECT_EQ(copy.GetPoint(4).Get(1), 41.0f);
    // Little-endian header: table 0, 2 values, not full, block 0, 5 points.
    EXPECT_EQ(std::memcmp(pCopy, "\0\0\x02\0\0\0\0\0\x05\0\0\0", 12), 0);
    delete[] pCopy;
    EXPECT_EQ(CScrRecBlock::CalcSize(2, 5), 72u);
}

TEST(RecordBlocks, DamagedPointCountNeverCopiesBeyondTheBlock)
{
    CScrRecBlock block;
    block.SetData(0, 0, 1);
    block.SetNumPoints(5000); // as a damaged header would say
    char* pCopy = nullptr;
    EXPECT_LE(block.CopyBlock(&pCopy), CScrRecBlock::eBlockSize);
    delete[] pCopy;
    // A values count whose point size wraps the 16-bit size holds no point.
    block.SetData(0, 0, 16383);
    EXPECT_EQ(block.GetMaxPoints(), 0u);
    EXPECT_EQ(block.CopyBlock(&pCopy), CScrRecBlock::eHeaderSize);
    delete[] pCopy;
}

// A writer process fills a table while this one copies blocks: every copy shows whole
// points only, each point's values agreeing with its index.
TEST(RecordBlocks, WriterAndReaderProcessesSeeNoTornBlock)
{
    std::size_t const uiBytes = sizeof(CScrRecBlockSet) + CScrRecBlockSet::SharedSize(64);
    void* pv = mmap(nullptr, uiBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pv, MAP_FAILED);
    struct SUnmap
    {
        void* m_p;
        std::size_t m_n;
        ~SUnmap() { munmap(m_p, m_n); }
    } unmap{pv, uiBytes};
    auto const pSemaphore = std::make_unique<CSemaphore>();
    ASSERT_TRUE(pSemaphore->IsValid());
    char* pb = static_cast<char*>(pv);
    auto* pSet = new (pb) CScrRecBlockSet(64, *pSemaphore, pb + sizeof(CScrRecBlockSet));
    pSet->Start();
    pSet->SetNumTables(1);
    pSet->SetupTable(0, 3);

    unsigned short const uiPoints = 63 * 40; // wraps the 64-block ring
    pid_t const pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        for (unsigned short ui = 0; ui < uiPoints; ++ui)
        {
            CScrRecPoint point = pSet->GetNextPoint(0);
            for (unsigned short uv = 0; uv < 3; ++uv)
                point.Set(uv, static_cast<float>(ui));
            pSet->StoreNextPoint(0);
        }
        _exit(0);
    }
    int iTorn = 0;
    int iCopies = 0;
    int iStatus = 0;
    while (waitpid(pid, &iStatus, WNOHANG) == 0 || iCopies < 10)
    {
        unsigned short const uiBlock = pSet->GetMaxBlockNum(0);
        char* pCopy = nullptr;
        unsigned short const uiSize = pSet->CopyBlock(0, uiBlock, &pCopy);
        CScrRecBlock copy(true, pCopy);
        if (uiSize != CScrRecBlock::CalcSize(copy.GetValues(), copy.GetNumPoints()))
            ++iTorn;
        for (unsigned short up = 0; up < copy.GetNumPoints(); ++up)
        {
            CScrRecPoint const point = copy.GetPoint(up);
            float const fFirst = point.Get(0);
            if (point.Get(1) != fFirst || point.Get(2) != fFirst ||
                fFirst != static_cast<float>(copy.GetBlockNumber() * 63 + up))
                ++iTorn;
        }
        delete[] pCopy;
        ++iCopies;
    }
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    EXPECT_EQ(iTorn, 0);
    EXPECT_EQ(pSet->GetMaxBlockNum(0), 39u);
    EXPECT_EQ(pSet->GetMinBlockNum(0), 0u);
    pSet->~CScrRecBlockSet();
}

TEST(Semaphore, OnlyTheCreatorRemovesIt)
{
    auto pSemaphore = std::make_unique<CSemaphore>();
    int const iId = pSemaphore->GetId();
    pid_t const pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        pSemaphore.reset(); // a child leaving early
        _exit(0);
    }
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    pSemaphore->Obtain();
    pSemaphore->Release();
    EXPECT_EQ(pSemaphore->GetId(), iId);
    pSemaphore.reset();
    // Gone now: a new semaphore works on its own.
    CSemaphore again;
    EXPECT_TRUE(again.IsValid());
}
