#include "logmessage.h"
#include "logrecordref.h"
#include "scrlogmonitor.h"

#include <gtest/gtest.h>

#include <sys/sem.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using NLogRef::s_asLogRef;
using NLogRef::SLogRefCase;

std::string Hex(char const* p, std::size_t n)
{
    static char const s_szDigits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
    {
        auto const ub = static_cast<unsigned char>(p[i]);
        s += s_szDigits[ub >> 4];
        s += s_szDigits[ub & 15];
        s += ' ';
    }
    return s;
}

// A ring over memory of its own, filled with a pattern so that bytes a writer should not
// touch can be told from those it wrote.
struct SRing
{
    explicit SRing(unsigned short uiSize, char cFill = 0)
        : m_vcMemory(uiSize + 64u, cFill), m_Monitor(m_Semaphore, m_vcMemory.data(), uiSize)
    {
    }

    // Stores a record whose value words hold its own number, to show later that it is intact.
    unsigned short Write(unsigned short uiValues)
    {
        unsigned short const uiNumber = m_Monitor.GetNextLogNumber();
        CScrLogRecord record = m_Monitor.GetNextLog(uiValues);
        record.SetCode(eLogStepReached);
        record.SetSource(eLogSourceScript);
        record.SetScriptFlag(1);
        for (unsigned short i = 0; i < uiValues; ++i)
            record.SetWord(i, uiNumber + 0x10000u * i);
        m_Monitor.StoreNextLog();
        return uiNumber;
    }

    int SemaphoreValue() const { return semctl(m_Semaphore.GetId(), 0, GETVAL); }

    CSemaphore m_Semaphore;
    std::vector<char> m_vcMemory;
    CScrLogMonitor m_Monitor;
};

struct SCopy
{
    unsigned short m_uiSize = 0;
    std::vector<unsigned short> m_vuiNumbers;
    bool m_fWellFormed = true;
    bool m_fIntact = true; // every value word still holds its record's number
};

// Copies from uiNumber on and walks the copy record by record, checking each against the
// bytes that are there.
SCopy CopyFrom(CScrLogMonitor& monitor, unsigned short uiNumber)
{
    SCopy copy;
    char* pData = nullptr;
    copy.m_uiSize = monitor.CopyData(uiNumber, &pData);
    std::unique_ptr<char[]> const owner(pData);
    EXPECT_NE(pData, nullptr);
    std::size_t ulPos = 0;
    while (pData && ulPos < copy.m_uiSize)
    {
        unsigned short const uiLength =
            CScrLogRecord::CheckedLength(pData + ulPos, copy.m_uiSize - ulPos);
        if (uiLength == 0)
        {
            copy.m_fWellFormed = false;
            break;
        }
        CScrLogRecord const record(pData + ulPos);
        copy.m_vuiNumbers.push_back(record.GetNumber());
        for (unsigned short i = 0; i < record.GetNumValues(); ++i)
            if (record.GetWord(i) != record.GetNumber() + 0x10000u * i)
                copy.m_fIntact = false;
        ulPos += uiLength;
    }
    return copy;
}

std::vector<unsigned short> Sequence(unsigned short uiFirst, unsigned uiCount)
{
    std::vector<unsigned short> v;
    for (unsigned i = 0; i < uiCount; ++i)
        v.push_back(static_cast<unsigned short>(uiFirst + i));
    return v;
}

TEST(LogRecord, StoredRecordsMatchTheReferenceBytes)
{
    SRing ring(1024);
    std::string sExpected;
    for (SLogRefCase const& ref : s_asLogRef)
    {
        CScrLogRecord record = ring.m_Monitor.GetNextLog(ref.m_uiValues);
        ASSERT_TRUE(record.IsValid()) << ref.m_pszName;
        record.SetTime(ref.m_ulTime);
        record.SetCode(ref.m_uiCode);
        record.SetSource(ref.m_uiSource);
        record.SetScriptFlag(ref.m_uiScriptFlag);
        for (unsigned short i = 0; i < ref.m_uiValues; ++i)
        {
            if (ref.m_fFloats)
                record.SetFloat(i, ref.m_af[i]);
            else
                record.SetWord(i, ref.m_aul[i]);
        }
        ring.m_Monitor.StoreNextLog();
        sExpected.append(ref.m_pBytes, ref.m_uiSize);
    }
    char* pData = nullptr;
    unsigned short const uiSize = ring.m_Monitor.CopyData(0, &pData);
    std::unique_ptr<char[]> const owner(pData);
    ASSERT_EQ(uiSize, sExpected.size());
    EXPECT_EQ(Hex(pData, uiSize), Hex(sExpected.data(), sExpected.size()));
}

TEST(LogRecord, ReferenceBytesReadBackFieldByField)
{
    unsigned short uiNumber = 0;
    for (SLogRefCase const& ref : s_asLogRef)
    {
        SCOPED_TRACE(ref.m_pszName);
        std::vector<char> vc(ref.m_pBytes, ref.m_pBytes + ref.m_uiSize);
        ASSERT_EQ(CScrLogRecord::CheckedLength(vc.data(), vc.size()), ref.m_uiSize);
        CScrLogRecord const record(vc.data());
        EXPECT_EQ(record.GetLength(), ref.m_uiSize);
        EXPECT_EQ(record.GetNumber(), uiNumber++);
        EXPECT_EQ(record.GetTime(), ref.m_ulTime);
        EXPECT_EQ(record.GetCode(), ref.m_uiCode);
        EXPECT_EQ(record.GetSource(), ref.m_uiSource);
        EXPECT_EQ(record.GetScriptFlag(), ref.m_uiScriptFlag);
        ASSERT_EQ(record.GetNumValues(), ref.m_uiValues);
        for (unsigned short i = 0; i < ref.m_uiValues; ++i)
        {
            if (ref.m_fFloats)
                EXPECT_EQ(record.GetFloat(i), ref.m_af[i]);
            else
                EXPECT_EQ(record.GetWord(i), ref.m_aul[i]);
        }
        // A value word the record does not have reads as 0, whatever follows it.
        EXPECT_EQ(record.GetWord(ref.m_uiValues), 0u);
    }
}

TEST(LogRecord, LengthsAreCheckedAgainstTheBytesThere)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint16_t m_uiLength;
        std::size_t m_ulAvailable;
        unsigned short m_uiExpected;
    };
    SCase const asCases[] = {
        {"header only", 16, 16, 16},
        {"two values", 24, 40, 24},
        {"zero length", 0, 40, 0},
        {"shorter than a header", 12, 40, 0},
        {"not whole value words", 18, 40, 0},
        {"longer than the bytes there", 24, 20, 0},
        {"fewer bytes than a header", 16, 15, 0},
        {"length far beyond the buffer", 0xFFFC, 40, 0},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::vector<char> vc(40, 0);
        vc[0] = static_cast<char>(c.m_uiLength & 0xFF);
        vc[1] = static_cast<char>(c.m_uiLength >> 8);
        EXPECT_EQ(CScrLogRecord::CheckedLength(vc.data(), c.m_ulAvailable), c.m_uiExpected);
    }
    EXPECT_EQ(CScrLogRecord::CheckedLength(nullptr, 40), 0);
}

TEST(LogRecord, WritesStayInsideTheRecord)
{
    SRing ring(256, 0x5A);
    CScrLogRecord record = ring.m_Monitor.GetNextLog(1);
    record.SetWord(0, 0x01020304);
    record.SetWord(1, 0xFFFFFFFF);
    record.SetFloat(2, 1.0f);
    ring.m_Monitor.StoreNextLog();
    char const* const p = ring.m_vcMemory.data();
    EXPECT_EQ(Hex(p + 16, 4), "04 03 02 01 ");
    // Reserved word and everything after the record keep what was there.
    EXPECT_EQ(Hex(p + 14, 2), "5a 5a ");
    EXPECT_TRUE(std::all_of(p + 20, p + ring.m_vcMemory.size(), [](char c) { return c == 0x5A; }));
}

TEST(LogRing, AFullRingKeepsTheNewestRecords)
{
    // 42 records of 24 bytes fit before the first wrap; afterwards one record's room stays
    // free in front of the oldest, and record 99 is written into place 15 of its second
    // pass, so that places 17-41 (records 59-83) and 0-15 (84-99) are held.
    SRing ring(1024);
    for (int i = 0; i < 100; ++i)
        ring.Write(2);
    EXPECT_EQ(ring.m_Monitor.GetOldestLogNumber(), 59);
    EXPECT_EQ(ring.m_Monitor.GetNextLogNumber(), 100);
    SCopy const copy = CopyFrom(ring.m_Monitor, ring.m_Monitor.GetOldestLogNumber());
    EXPECT_TRUE(copy.m_fWellFormed);
    EXPECT_TRUE(copy.m_fIntact);
    EXPECT_EQ(copy.m_uiSize, 41 * 24);
    EXPECT_EQ(copy.m_vuiNumbers, Sequence(59, 41));
}

// Rings of several sizes under records of mixed lengths: after every record the ring holds
// an unbroken run of intact records ending with the newest, starting at the oldest number,
// and it drops no more than it must.
TEST(LogRing, MixedLengthsAlwaysLeaveAnUnbrokenRunOfIntactRecords)
{
    struct SCase
    {
        unsigned short m_uiSize;
        std::vector<unsigned short> m_vuiValues; // value words of successive records, cycled
    };
    SCase const asCases[] = {
        {1024, {2}},
        {1024, {0, 1, 2}},
        {1000, {2, 0}},
        {100, {0, 2, 1, 2}},
        {64, {2, 2, 0}},
        {16384, {2, 1, 0, 2, 2}},
        {40, {2}},
        {24, {2, 1}},
        {137, {1, 0, 2, 2, 1}},
        // The first pass ends with a 16-byte record flush with the ring's end; the second
        // comes to 4 bytes before that record and then needs 24: the write position wraps
        // while the oldest records still lie ahead of it.
        {100, {1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2}},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE("ring of " + std::to_string(c.m_uiSize));
        SRing ring(c.m_uiSize);
        unsigned uiBytesWritten = 0;
        for (unsigned i = 0; i < 3000; ++i)
        {
            unsigned short const uiValues = c.m_vuiValues[i % c.m_vuiValues.size()];
            unsigned short const uiNumber = ring.Write(uiValues);
            uiBytesWritten += CScrLogRecord::Size(uiValues);
            SCopy const copy = CopyFrom(ring.m_Monitor, ring.m_Monitor.GetOldestLogNumber());
            ASSERT_TRUE(copy.m_fWellFormed) << "after record " << i;
            ASSERT_TRUE(copy.m_fIntact) << "after record " << i;
            ASSERT_FALSE(copy.m_vuiNumbers.empty()) << "after record " << i;
            ASSERT_EQ(copy.m_vuiNumbers.front(), ring.m_Monitor.GetOldestLogNumber());
            ASSERT_EQ(copy.m_vuiNumbers.back(), uiNumber);
            ASSERT_EQ(copy.m_vuiNumbers, Sequence(copy.m_vuiNumbers.front(),
                                                  static_cast<unsigned>(copy.m_vuiNumbers.size())));
            ASSERT_LE(copy.m_uiSize, c.m_uiSize);
            // Room lost to the wrap is less than two records at the end and one in front
            // of the oldest.
            unsigned const uiFloor = c.m_uiSize > 72 ? c.m_uiSize - 72u : 0u;
            ASSERT_GE(copy.m_uiSize, std::min(uiBytesWritten, uiFloor)) << "after record " << i;
        }
        EXPECT_EQ(ring.m_vcMemory[c.m_uiSize], 0) << "a record passed the ring's end";
    }
}

TEST(LogRing, CopyDataFromANumber)
{
    struct SCase
    {
        char const* m_pszName;
        unsigned short m_uiFrom;
        unsigned short m_uiFirstCopied; // also the oldest number afterwards
        unsigned m_uiCopied;
    };
    // The ring holds records 0-9.
    SCase const asCases[] = {
        {"the next number: nothing, ring emptied", 10, 10, 0},
        {"the oldest number: every record", 0, 0, 10},
        {"a number inside: from it on", 4, 4, 6},
        {"the newest record", 9, 9, 1},
        {"beyond the next number: nothing dropped", 11, 0, 10},
        {"before the oldest in wrapping order: nothing dropped", 65535, 0, 10},
        {"far outside: nothing dropped", 40000, 0, 10},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SRing ring(1024);
        for (int i = 0; i < 10; ++i)
            ring.Write(1);
        SCopy const copy = CopyFrom(ring.m_Monitor, c.m_uiFrom);
        EXPECT_EQ(copy.m_uiSize, c.m_uiCopied * 20);
        EXPECT_EQ(copy.m_vuiNumbers, Sequence(c.m_uiFirstCopied, c.m_uiCopied));
        EXPECT_EQ(ring.m_Monitor.GetOldestLogNumber(), c.m_uiFirstCopied);
        EXPECT_EQ(ring.m_Monitor.GetNumLogs(), c.m_uiCopied);
        EXPECT_EQ(ring.SemaphoreValue(), 1);
    }
}

// The numbers wrap at 65,536; dropping follows their wrapping order. Steps run in order on
// one ring.
TEST(LogRing, RemoveLogsUpToAcrossTheNumberWrap)
{
    SRing ring(256);
    for (unsigned i = 0; i < 65540; ++i)
        ring.Write(0);
    // 16 records of 16 bytes fill the ring before it wraps, 15 are held afterwards.
    ASSERT_EQ(ring.m_Monitor.GetNextLogNumber(), 4);
    ASSERT_EQ(ring.m_Monitor.GetOldestLogNumber(), 65525);

    struct SStep
    {
        char const* m_pszName;
        unsigned short m_uiUpTo;
        unsigned short m_uiOldestAfter;
    };
    SStep const asSteps[] = {
        {"just before the oldest: nothing", 65524, 65525},
        {"just after the next: nothing", 5, 65525},
        {"the oldest: nothing", 65525, 65525},
        {"zero: the records before it", 0, 0},
        {"two", 2, 2},
        {"the next: all", 4, 4},
        {"beyond the next of an empty ring: nothing", 5, 4},
    };
    for (SStep const& s : asSteps)
    {
        SCOPED_TRACE(s.m_pszName);
        ring.m_Monitor.RemoveLogsUpTo(s.m_uiUpTo);
        EXPECT_EQ(ring.m_Monitor.GetOldestLogNumber(), s.m_uiOldestAfter);
        SCopy const copy = CopyFrom(ring.m_Monitor, ring.m_Monitor.GetOldestLogNumber());
        EXPECT_EQ(copy.m_vuiNumbers,
                  Sequence(s.m_uiOldestAfter, static_cast<unsigned short>(4 - s.m_uiOldestAfter)));
    }
}

TEST(LogRing, ClearAllMessagesEmptiesAndNumberingGoesOn)
{
    struct SCase
    {
        char const* m_pszName;
        int m_iRecords;
    };
    SCase const asCases[] = {
        {"empty ring", 0}, {"before the first wrap", 10}, {"wrapped", 50}, {"wrapped twice", 95}};
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SRing ring(1024);
        for (int i = 0; i < c.m_iRecords; ++i)
            ring.Write(2);
        ring.m_Monitor.ClearAllMessages();
        EXPECT_EQ(ring.m_Monitor.GetNumLogs(), 0);
        EXPECT_EQ(ring.m_Monitor.GetOldestLogNumber(), c.m_iRecords);
        EXPECT_EQ(CopyFrom(ring.m_Monitor, ring.m_Monitor.GetOldestLogNumber()).m_uiSize, 0);
        EXPECT_EQ(ring.SemaphoreValue(), 1);

        EXPECT_EQ(ring.Write(1), c.m_iRecords);
        SCopy copy = CopyFrom(ring.m_Monitor, ring.m_Monitor.GetOldestLogNumber());
        EXPECT_EQ(copy.m_vuiNumbers, Sequence(static_cast<unsigned short>(c.m_iRecords), 1));
        // And the ring keeps working through its wraps from wherever it was left.
        for (int i = 0; i < 120; ++i)
            ring.Write(static_cast<unsigned short>(i % 3));
        copy = CopyFrom(ring.m_Monitor, ring.m_Monitor.GetOldestLogNumber());
        EXPECT_TRUE(copy.m_fWellFormed && copy.m_fIntact);
        ASSERT_FALSE(copy.m_vuiNumbers.empty());
        EXPECT_EQ(copy.m_vuiNumbers.back(), c.m_iRecords + 120);
    }
}

TEST(LogRing, TheChangedFlagFollowsEveryChange)
{
    struct SCase
    {
        char const* m_pszName;
        void (*m_pfnAction)(SRing&);
        bool m_fChanged;
    };
    SCase const asCases[] = {
        {"a record stored", [](SRing& r) { r.Write(0); }, true},
        {"copy from the oldest", [](SRing& r) { CopyFrom(r.m_Monitor, 0); }, false},
        {"copy that drops", [](SRing& r) { CopyFrom(r.m_Monitor, 2); }, true},
        {"remove outside the range", [](SRing& r) { r.m_Monitor.RemoveLogsUpTo(100); }, false},
        {"clear", [](SRing& r) { r.m_Monitor.ClearAllMessages(); }, true},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SRing ring(64);
        EXPECT_TRUE(ring.m_Monitor.IsChanged()) << "a new ring is reported once";
        for (int i = 0; i < 3; ++i)
            ring.Write(0);
        ring.m_Monitor.ClearChanged();
        c.m_pfnAction(ring);
        EXPECT_EQ(ring.m_Monitor.IsChanged(), c.m_fChanged);
    }
}

TEST(LogRing, TheSemaphoreIsHeldExactlyWhileARecordIsWritten)
{
    SRing ring(256);
    ASSERT_EQ(ring.SemaphoreValue(), 1);
    CScrLogRecord record = ring.m_Monitor.GetNextLog(2);
    EXPECT_TRUE(record.IsValid());
    EXPECT_EQ(ring.SemaphoreValue(), 0);
    ring.m_Monitor.StoreNextLog();
    EXPECT_EQ(ring.SemaphoreValue(), 1);

    // A record larger than the ring has no place; the pair still takes and gives back.
    record = ring.m_Monitor.GetNextLog(70);
    EXPECT_FALSE(record.IsValid());
    EXPECT_EQ(ring.SemaphoreValue(), 0);
    ring.m_Monitor.StoreNextLog();
    EXPECT_EQ(ring.SemaphoreValue(), 1);
    EXPECT_EQ(ring.m_Monitor.GetNextLogNumber(), 1);

    // A store without a record in hand must not open the semaphore to two holders.
    ring.m_Monitor.StoreNextLog();
    EXPECT_EQ(ring.SemaphoreValue(), 1);
    EXPECT_EQ(ring.m_Monitor.GetNextLogNumber(), 1);
}

// Damage to the ring's bytes (another process writing where it should not) is found when
// the damaged record is dropped; the ring empties itself and goes on.
TEST(LogRing, DamagedRecordsEmptyTheRingCleanly)
{
    struct SCase
    {
        char const* m_pszName;
        unsigned m_uiOffset; // into the oldest record
        std::uint16_t m_uiValue;
    };
    SCase const asCases[] = {
        {"length zero", 0, 0},
        {"length below a header", 0, 8},
        {"length not whole words", 0, 22},
        {"length past the ring's end", 0, 2000},
        {"number out of sequence in the record after it", 26, 999},
        {"length of the record after it zero", 24, 0},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SRing ring(256);
        for (int i = 0; i < 10; ++i)
            ring.Write(2); // 240 bytes, the oldest at the ring's start
        char* const p = ring.m_vcMemory.data() + c.m_uiOffset;
        p[0] = static_cast<char>(c.m_uiValue & 0xFF);
        p[1] = static_cast<char>(c.m_uiValue >> 8);
        ring.Write(2); // wraps and must drop the oldest
        EXPECT_EQ(ring.m_Monitor.GetOldestLogNumber(), ring.m_Monitor.GetNextLogNumber() - 1)
            << "only the record just stored is left";
        for (int i = 0; i < 30; ++i)
            ring.Write(1);
        SCopy const copy = CopyFrom(ring.m_Monitor, ring.m_Monitor.GetOldestLogNumber());
        EXPECT_TRUE(copy.m_fWellFormed && copy.m_fIntact);
        ASSERT_FALSE(copy.m_vuiNumbers.empty());
        EXPECT_EQ(copy.m_vuiNumbers.back(), 40);
    }
}
} // namespace
