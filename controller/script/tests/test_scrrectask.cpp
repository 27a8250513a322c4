/*
 * Drives the recording task and its data store with a fake clock and a hand-operated interpreter,
 * and reads the stored points back. The interpreter's notifications open and close the store,
 * while the task samples signal functions into it, either on a timer or one point per call. Signal
 * functions are registered statically, so the fixture installs them before each test and removes
 * them afterwards. Tables must be set up after the start notification, because that clears them.
 * The block memory is filled with a pattern beforehand, which shows which values were written and
 * which were left alone.
 */
#include "linkharness.h"
#include "scrrecdata.h"
#include "scrrectask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using NLinkTest::CFakeClock;

namespace
{
// The interpreter's life cycle, driven by hand.
class CTestProcess : public CScrProcess
{
public:
    // The using declarations make the notifications public, so a test can send them one at a time
    // and in an order of its choice, without running a program.
    CTestProcess() : CScrProcess(1) {}
    using CScrProcess::NotifyDone;
    using CScrProcess::NotifyReset;
    using CScrProcess::NotifyStart;
    using CScrProcess::NotifyStep;
    using CScrProcess::NotifyTerminate;
};

// Signal k reads k + 0.5, except 50, which has no function; the table has 100 entries.
template <std::size_t K> double Signal()
{
    return K + 0.5;
}
// Expands to one function address per index, so a signal's number is its position in the vector
// and its value tells which function was called: signal 7 reads 7.5.
template <std::size_t... K> auto MakeSignals(std::index_sequence<K...>)
{
    return std::vector<CScrRecTask::TSignal>{&Signal<K>...};
}
std::vector<CScrRecTask::TSignal> g_vpfnSignals = MakeSignals(std::make_index_sequence<100>());

// Extra signals: 3 gives 42.25 and checks it was given the control; 4 refuses the point;
// 129 lies beyond the value slots; 0 also has a plain signal, which wins.
// Only compared, never used: the recording task merely passes the control on.
alignas(8) char g_acControl[8];
CScrControl* const g_pControl = reinterpret_cast<CScrControl*>(g_acControl);
// Affects only signal 4. The fixture sets it back, along with the call counter, for each test.
bool g_fRefuse = false;
int g_iExtraCalls = 0;
bool ExtraThree(CScrControl* pControl, double* pd)
{
    ++g_iExtraCalls;
    *pd = pControl == g_pControl ? 42.25 : -1.0;
    return true;
}
bool ExtraRefuse(CScrControl*, double* pd)
{
    ++g_iExtraCalls;
    *pd = 7.0;
    return !g_fRefuse;
}
bool ExtraZero(CScrControl*, double* pd)
{
    ++g_iExtraCalls;
    *pd = -3.0;
    return true;
}
bool ExtraBeyondSlots(CScrControl*, double* pd)
{
    ++g_iExtraCalls;
    *pd = 1.0;
    return true;
}

// Recording memory is filled with a pattern, so a value never set is told from one set to 0.
constexpr char s_cFill = 0x7F;
float Unset()
{
    // Four fill bytes read as a float. The pattern is a large finite number and not a NaN, so an
    // untouched value compares equal to it; with a NaN every such comparison would fail.
    std::uint32_t const ul = 0x7F7F7F7F;
    float f;
    std::memcpy(&f, &ul, 4);
    return f;
}

class ScriptRecording : public ::testing::Test
{
protected:
    enum : unsigned short
    {
        eBlocks = 8
    };

    ScriptRecording()
        : m_vcMemory(CScrRecBlockSet::SharedSize(eBlocks), s_cFill),
          m_Data(&m_Process, m_Semaphore, eBlocks, m_vcMemory.data()), m_Task(&m_Process, &m_Data)
    {
        // Leaves a hole inside the table, as opposed to a number past its end, so both ways of
        // having no function can be tested.
        g_vpfnSignals[50] = nullptr;
        CScrRecTask::SetSignals(g_vpfnSignals.data(), static_cast<unsigned short>(100));
        // 130 entries, so that index 129 is within the registered table and only the limit on
        // value slots can keep it out.
        m_vpfnExtra.assign(130, nullptr);
        m_vpfnExtra[0] = &ExtraZero;
        m_vpfnExtra[3] = &ExtraThree;
        m_vpfnExtra[4] = &ExtraRefuse;
        m_vpfnExtra[129] = &ExtraBeyondSlots;
        CScrRecTask::SetSignalsExtra(m_vpfnExtra.data(), 130);
        g_fRefuse = false;
        g_iExtraCalls = 0;
    }
    ~ScriptRecording() override
    {
        // The registration outlives the fixture, while the extra table is a member of it. It has
        // to be withdrawn here, before the members are destroyed, or the task class would keep a
        // pointer to freed memory.
        CScrRecTask::SetSignals(nullptr, 0);
        CScrRecTask::SetSignalsExtra(nullptr, 0);
    }

    // A started script with one table of v values per point.
    void StartScript(unsigned short uiTables, unsigned short uiValues)
    {
        // Has to come first: the start notification clears the tables, so any set up before it
        // would be lost.
        m_Process.NotifyStart();
        m_Data.SetNumTables(uiTables);
        for (unsigned short t = 0; t < uiTables; ++t)
            m_Data.SetupTable(t, uiValues);
    }
    static void Tick(std::uint32_t ulMs)
    {
        // The clock moves first, then the timers that have become due are run. Tick(0) therefore
        // fires what is already due without letting time pass.
        CFakeClock::Advance(ulMs);
        CTimeOneShot::Tick();
    }
    // The pool's memory starts with the block records, so only the blocks are refilled.
    void Refill()
    {
        // After a reset there are no tables. With a single one, all blocks of the pool can be
        // reached through table 0; the final reset takes that table away again.
        m_Data.SetNumTables(1);
        for (unsigned short k = 0; k < eBlocks; ++k)
            std::memset(m_Data.GetBlock(0, k)->Memory(), s_cFill, CScrRecBlock::eBlockSize);
        m_Data.Reset();
    }
    CScrRecPoint Point(unsigned short uiTable, unsigned short uiIndex)
    {
        // Looks in the table's first block only, which is enough for the few points taken here.
        return m_Data.GetBlock(uiTable, 0)->GetPoint(uiIndex);
    }

    // The order of these members matters. The data store needs the memory, semaphore and process,
    // and the task needs the process and the store, so each is built after what it uses and
    // destroyed before it.
    CFakeClock m_Clock;
    CSemaphore m_Semaphore;
    std::vector<char> m_vcMemory;
    CTestProcess m_Process;
    CScrRecData m_Data;
    CScrRecTask m_Task;
    std::vector<CScrRecTask::TSignalExtra> m_vpfnExtra;
};

TEST_F(ScriptRecording, StartRecordSamplesAtOnceAndThenEveryInterval)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint32_t m_ulInterval;
        std::vector<unsigned short> m_vuiSignals;
        std::uint32_t m_ulExpectedInterval;
        unsigned short m_uiExpectedSignals;
    };
    // Signals 0 to 79, of which the first 64 are kept: value 63 reads 63.5 and values 64 to 79
    // stay unset.
    std::vector<unsigned short> vui80;
    for (unsigned short i = 0; i < 80; ++i)
        vui80.push_back(i);
    SCase const asCases[] = {
        {"80 signals keep 64", 100, vui80, 100, 64},
        {"5 ms samples every 10 ms", 5, {1, 2}, 10, 2},
        {"0 ms samples every 10 ms", 0, {1}, 10, 1},
        {"10 ms is kept", 10, {7, 8, 9}, 10, 3},
        {"no signals still takes points", 250, {}, 250, 0},
        {"signals without a function stay unset", 40, {50, 99, 100, 65535}, 40, 4},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        StartScript(1, 80);
        m_Task.StartRecord(0, CTimeInterval(c.m_ulInterval),
                           static_cast<unsigned short>(c.m_vuiSignals.size()),
                           c.m_vuiSignals.data());
        EXPECT_TRUE(m_Task.IsRecording());
        EXPECT_EQ(m_Task.GetNumSignals(), c.m_uiExpectedSignals);
        EXPECT_EQ(m_Data.GetNumPoints(0), 0) << "the first point waits for the loop's tick";
        Tick(0);
        ASSERT_EQ(m_Data.GetNumPoints(0), 1);
        // One millisecond short of the interval must bring nothing, the next one a point. With 5
        // ms asked for and 10 used, the ticks are 0, 9, 1 and 10, and the points lie at 0, 10 and
        // 20.
        Tick(c.m_ulExpectedInterval - 1);
        EXPECT_EQ(m_Data.GetNumPoints(0), 1);
        Tick(1);
        ASSERT_EQ(m_Data.GetNumPoints(0), 2);
        Tick(c.m_ulExpectedInterval);
        ASSERT_EQ(m_Data.GetNumPoints(0), 3);

        for (unsigned short k = 0; k < 3; ++k)
        {
            CScrRecPoint const point = Point(0, k);
            EXPECT_EQ(point.GetTime().m_ulMs, k * c.m_ulExpectedInterval);
            for (unsigned short i = 0; i < 80; ++i)
            {
                // Positions past the end of the signal list get a number that has no function, so
                // they are expected to be unset like any other missing signal.
                unsigned short const uiSignal =
                    i < c.m_vuiSignals.size() ? c.m_vuiSignals[i] : 0xFFFF;
                // Of 50, 99, 100 and 65535 only 99 gives a value, 99.5. The other three still
                // count as signals and keep their positions.
                bool const fSet = i < c.m_uiExpectedSignals && uiSignal < 100 && uiSignal != 50;
                EXPECT_EQ(point.Get(i), fSet ? static_cast<float>(uiSignal + 0.5) : Unset())
                    << "point " << k << " value " << i;
            }
        }
        m_Task.StopRecord();
        m_Process.NotifyDone();
        m_Process.NotifyReset();
        // The next case reuses the same blocks, and old samples in them would pass for values
        // written by that case.
        Refill();
    }
}

TEST_F(ScriptRecording, StartRecordWhileRecordingChangesNothing)
{
    StartScript(2, 4);
    unsigned short const auiFirst[] = {1, 2};
    unsigned short const auiSecond[] = {5, 6, 7, 8};
    m_Task.StartRecord(0, CTimeInterval(100), 2, auiFirst);
    Tick(0);
    Tick(30);
    // Differs from the first call in table, interval, count and signals, so taking over any one of
    // them would show.
    m_Task.StartRecord(1, CTimeInterval(10), 4, auiSecond);
    EXPECT_EQ(m_Task.GetTable(), 0);
    EXPECT_EQ(m_Task.GetNumSignals(), 2);
    EXPECT_EQ(m_Task.GetInterval().m_ulMs, 100u);
    // A restart would take its first point here. The clock is at 30, then 90 without a new point,
    // and at 100 the first recording's second one is due.
    Tick(0);
    Tick(60);
    EXPECT_EQ(m_Data.GetNumPoints(0), 1) << "no extra point and the old interval";
    Tick(10);
    EXPECT_EQ(m_Data.GetNumPoints(0), 2);
    EXPECT_EQ(m_Data.GetNumPoints(1), 0);
    EXPECT_EQ(Point(0, 1).Get(1), 2.5f);
    // The table has room for 4 values but the first recording has 2 signals, so a value here would
    // have come from the refused second list.
    EXPECT_EQ(Point(0, 1).Get(2), Unset());
}

TEST_F(ScriptRecording, RecordingStopsByRequestAndWithTheInterpreter)
{
    struct SCase
    {
        char const* m_pszName;
        // Only lambdas without captures convert to this pointer type, so the task and the process
        // are handed in.
        void (*m_pfnStop)(CScrRecTask&, CTestProcess&);
        bool m_fTablesKept;
    };
    SCase const asCases[] = {
        {"StopRecord", [](CScrRecTask& t, CTestProcess&) { t.StopRecord(); }, true},
        {"interpreter done", [](CScrRecTask&, CTestProcess& p) { p.NotifyDone(); }, true},
        {"interpreter reset", [](CScrRecTask&, CTestProcess& p) { p.NotifyReset(); }, false},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        StartScript(1, 2);
        unsigned short const auiSignals[] = {3, 4};
        m_Task.StartRecord(0, CTimeInterval(20), 2, auiSignals);
        Tick(0);
        Tick(20);
        ASSERT_EQ(m_Data.GetNumPoints(0), 2);
        c.m_pfnStop(m_Task, m_Process);
        EXPECT_FALSE(m_Task.IsRecording());
        // A stop or the end of the script leaves the tables for reading; a reset removes them, and
        // the point count of the missing table then reads 0.
        EXPECT_EQ(m_Data.GetNumTables(), c.m_fTablesKept ? 1 : 0);
        Tick(20);
        Tick(100);
        EXPECT_EQ(m_Data.GetNumPoints(0), c.m_fTablesKept ? 2 : 0) << "no point after the stop";

        // Recording can start again in the next script.
        m_Process.NotifyReset();
        StartScript(1, 2);
        m_Task.StartRecord(0, CTimeInterval(20), 2, auiSignals);
        Tick(0);
        EXPECT_EQ(m_Data.GetNumPoints(0), 1);
        m_Process.NotifyDone();
        m_Process.NotifyReset();
    }
}

TEST_F(ScriptRecording, RecordDataTakesOnePointFromSignalsAndExtraSignals)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<unsigned short> m_vuiSignals;
        bool m_fRefuse;
        bool m_fPointTaken;
        std::vector<float> m_vfExpected; // the table's 4 values
    };
    float const u = Unset();
    // Signals 3, 4 and 0 have both kinds of function and the plain value is stored, so 3 gives 3.5
    // and not 42.25. The extra function is still asked: with refusal on, signal 4 prevents the
    // whole point although it has a plain value. Signal 120 has neither kind. A list of 7 for a
    // table of 4 is cut to its first four, and signal 129 leaves its value unset without costing
    // the point.
    SCase const asCases[] = {
        {"plain signals", {1, 2}, false, true, {1.5f, 2.5f, u, u}},
        {"a signal without any function stays unset", {5, 50, 7}, false, true, {5.5f, u, 7.5f, u}},
        {"extra signal value", {3, 1}, false, true, {3.5f, 1.5f, u, u}},
        {"extra signal only", {120, 3}, false, true, {u, 3.5f, u, u}},
        {"a plain signal wins over an extra one", {0}, false, true, {0.5f, u, u, u}},
        {"an extra signal may refuse the point", {1, 4}, true, false, {u, u, u, u}},
        {"more signals than the table holds",
         {1, 2, 3, 4, 5, 6, 7},
         false,
         true,
         {1.5f, 2.5f, 3.5f, 4.5f}},
        {"no value slot beyond 128", {129}, false, true, {u, u, u, u}},
    };
    for (SCase const& c : asCases)
    {
        SCOPED_TRACE(c.m_pszName);
        StartScript(1, 4);
        g_fRefuse = c.m_fRefuse;
        m_Task.RecordData(0, static_cast<unsigned short>(c.m_vuiSignals.size()),
                          c.m_vuiSignals.data(), g_pControl);
        ASSERT_EQ(m_Data.GetNumPoints(0), c.m_fPointTaken ? 1 : 0);
        CScrRecPoint const point = Point(0, 0);
        for (unsigned short i = 0; i < 4 && c.m_fPointTaken; ++i)
            EXPECT_EQ(point.Get(i), c.m_vfExpected[i]) << "value " << i;
        // The point after it is never touched.
        CScrRecPoint const next = Point(0, 1);
        EXPECT_EQ(next.GetTime().m_ulMs, 0x7F7F7F7Fu);
        for (unsigned short i = 0; i < 4; ++i)
            EXPECT_EQ(next.Get(i), u);
        m_Process.NotifyDone();
        m_Process.NotifyReset();
        Refill();
    }
}

TEST_F(ScriptRecording, ExtraSignalValuesComeFromTheirCall)
{
    // Signal 3 has a plain function too (3.5), so its extra value shows only through a
    // table without plain signals.
    CScrRecTask::SetSignals(nullptr, 0);
    StartScript(1, 3);
    unsigned short const auiSignals[] = {3, 0, 4};
    m_Task.RecordData(0, 3, auiSignals, g_pControl);
    ASSERT_EQ(m_Data.GetNumPoints(0), 1);
    EXPECT_EQ(Point(0, 0).Get(0), 42.25f) << "the control was passed on";
    EXPECT_EQ(Point(0, 0).Get(1), -3.0f);
    EXPECT_EQ(Point(0, 0).Get(2), 7.0f);
    // One call for each listed signal, so no function is asked twice for the same point.
    EXPECT_EQ(g_iExtraCalls, 3);
}

TEST_F(ScriptRecording, RecordedDataFollowsTheInterpreter)
{
    // Moves the clock away from zero first. The point taken later at 540 must read 40, which it
    // can do only if the start at 500 became the new zero.
    Tick(500);
    m_Data.SetNumTables(1);
    m_Data.SetupTable(0, 1);
    unsigned short const auiSignal[] = {9};
    m_Task.RecordData(0, 1, auiSignal, nullptr);
    EXPECT_EQ(m_Data.GetNumPoints(0), 0) << "not recording before the script starts";

    m_Process.NotifyStart();
    EXPECT_TRUE(m_Data.IsRecording());
    EXPECT_EQ(m_Data.GetNumTables(), 0) << "the start clears the tables";
    m_Data.SetNumTables(1);
    m_Data.SetupTable(0, 1);
    Tick(40);
    m_Task.RecordData(0, 1, auiSignal, nullptr);
    ASSERT_EQ(m_Data.GetNumPoints(0), 1);
    EXPECT_EQ(Point(0, 0).GetTime().m_ulMs, 40u) << "time base restarted by the start";
    EXPECT_EQ(Point(0, 0).Get(0), 9.5f);

    m_Process.NotifyTerminate();
    m_Process.NotifyStep(3);
    EXPECT_TRUE(m_Data.IsRecording()) << "only the end stops recording";

    m_Process.NotifyDone();
    EXPECT_FALSE(m_Data.IsRecording());
    // The block holds a single point, yet it is closed when the script ends.
    EXPECT_TRUE(m_Data.GetBlock(0, 0)->IsFull());
    EXPECT_EQ(m_Data.GetNumTables(), 1) << "the tables stay for the desktop to fetch";

    m_Process.NotifyReset();
    EXPECT_EQ(m_Data.GetNumTables(), 0);
}

TEST_F(ScriptRecording, WatchersThatAreGoneAreNotTold)
{
    {
        // The task is destroyed first, then the store, then its memory, while the process they
        // registered with lives on. Recording is still running at that moment, so the task goes
        // away with its timer set.
        std::vector<char> vcMemory(CScrRecBlockSet::SharedSize(2));
        CScrRecData data(&m_Process, m_Semaphore, 2, vcMemory.data());
        CScrRecTask task(&m_Process, &data);
        data.SetNumTables(1);
        data.SetupTable(0, 1);
        unsigned short const auiSignal[] = {1};
        task.StartRecord(0, CTimeInterval(10), 1, auiSignal);
    }
    // Under the sanitizers a call into either would be a use after free; the timer of the
    // task is gone from the timer list too.
    m_Process.NotifyStart();
    // Well past the 10 ms interval, so a timer left behind would fire here. The fixture's own task
    // was never started, so the timer list must be empty at the end.
    Tick(50);
    m_Process.NotifyDone();
    m_Process.NotifyReset();
    EXPECT_FALSE(m_Data.IsRecording());
    EXPECT_EQ(CTimeOneShot::Head(), nullptr);
}
} // namespace
