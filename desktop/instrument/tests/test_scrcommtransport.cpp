// A module's script channel against a far end that the tests play by hand: a complete link
// stack on the other side of a reliable simulated medium, whose channel 4 only records and
// sends what each test says.
#include "defaults.h"
#include "linkharness.h"
#include "scrcommtransport.h"
#include "scrscriptrecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "script_ref.inc"
#include "scrstatus_ref.inc"

using namespace NLinkTest;

namespace
{
// The channel number is the module number plus 4, so the endpoint below, made with ciChannel - 4,
// is that of module 0.
constexpr int ciChannel = 4;
using TEvents = std::vector<std::string>;

// Copies by range and not as a C string, so zero bytes inside a message are kept.
TBytes Bytes(std::string const& s)
{
    return TBytes(s.begin(), s.end());
}

// Joins a name and its numbers with blanks: "Step" with 3 and 4 gives "Step 3 4". The recorder and
// the expected lists share this form.
std::string Text(char const* pszName, std::initializer_list<long> al)
{
    std::ostringstream os;
    os << pszName;
    for (long l : al)
        os << ' ' << l;
    return os.str();
}

// One observer of both kinds, noting every call in a list it may share with others.
class CRecorder : public CScrStateNotify, public CScrDataNotify
{
public:
    // Gives both bases the endpoint but attaches to neither. A test attaches one side, both or
    // none; a recorder that is only the sink of a request needs no attaching.
    CRecorder(CScrCommTransport* pEndpoint, TEvents& events, char const* pszTag = "")
        : CScrStateNotify(pEndpoint), CScrDataNotify(pEndpoint), m_Events(events), m_sTag(pszTag)
    {
    }
    void AttachBoth()
    {
        CScrStateNotify::Attach();
        CScrDataNotify::Attach();
    }

    void OnRunState(std::uint8_t ub) override { Note("RunState", {ub}); }
    void OnSuspended(bool f) override { Note("Suspended", {f}); }
    // The cast is explicit because braces refuse a narrowing conversion, and long has only 32 bits
    // on some platforms.
    void OnStepCount(std::uint32_t ul) override { Note("StepCount", {long(ul)}); }
    void OnStep(std::uint16_t a, std::uint16_t b) override { Note("Step", {a, b}); }
    void OnScriptState(int i) override { Note("ScriptState", {i}); }
    void OnContinueWait(bool f, std::uint8_t ub, std::uint16_t ui) override
    {
        Note("ContinueWait", {f, ub, ui});
    }
    void OnValueWait(bool f, std::uint16_t ui) override { Note("ValueWait", {f, ui}); }
    void OnStatusDone() override { Note("StatusDone", {}); }
    void OnScriptInfo(CStr const& s, int i) override
    {
        Note((std::string("ScriptInfo ") + s.GetAsciiPtr()).c_str(), {i});
    }
    void OnLogRange(std::uint16_t a, std::uint16_t b) override { Note("LogRange", {a, b}); }
    void OnTableRange(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) override
    {
        Note("TableRange", {a, b, c, d});
    }
    // The record's number is read as 16 bits at offset 2. The hook is moved into a local variable
    // before it is called, so it outlives the recorder it may destroy.
    void OnLogRecord(char const* p) override
    {
        Note("LogRecord", {LoadU16(p + 2)});
        // The call may destroy this recorder, and the function with it.
        if (auto fn = std::move(m_fnOnRecord))
            fn();
    }
    void OnLogDone() override { Note("LogDone", {}); }
    void OnLogRecordNumber(std::uint16_t ui) override { Note("LogRecordNumber", {ui}); }
    // The block is handed over for good, so it is kept here for the test to look into its points
    // after the reply is done.
    void OnTableBlock(std::unique_ptr<CScrRecBlock> pBlock) override
    {
        Note("TableBlock", {pBlock->GetTable(), pBlock->GetBlockNumber(), pBlock->GetNumPoints()});
        m_pBlock = std::move(pBlock);
    }
    void OnLogGivenUp() override { Note("LogGivenUp", {}); }
    void OnTableBlockGivenUp(std::uint16_t a, std::uint16_t b) override
    {
        Note("TableBlockGivenUp", {a, b});
    }

    std::unique_ptr<CScrRecBlock> m_pBlock;
    std::function<void()> m_fnOnRecord;

private:
    void Note(char const* pszName, std::initializer_list<long> al)
    {
        // The tag comes first, so with the tag "second " an entry reads "second LogRecord 3".
        // Recorders that share a list thereby show in which order they were called.
        m_Events.push_back(m_sTag + Text(pszName, al));
    }
    TEvents& m_Events;
    std::string m_sTag;
};

// Notes the start times and counts the ends of runs, so a refused request can be shown to have
// left no trace in the record.
class CTestRecord : public CScrScriptRecord
{
public:
    void StartRun(TTime64 t) override { m_aStarts.push_back(t); }
    void EndRun() override { ++m_iEnds; }
    std::vector<TTime64> m_aStarts;
    int m_iEnds = 0;
};

// A message travels from Far() over the medium and m_Link to m_Endpoint, which tells its observers
// or the sink of a pending request; requests go the opposite way and end in the far channel's
// list. Nothing moves until the medium is run, so the helpers below settle it, and a test that
// calls the endpoint directly sees its effects before anything is delivered.
class ScriptChannel : public ::testing::Test
{
protected:
    ScriptChannel()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {ciChannel}, false)
    {
    }
    void SetUp() override { ASSERT_TRUE(Connect()); }
    bool Connect()
    {
        // The count before the start is remembered, so this waits for a new link-up and is not
        // satisfied by an earlier one.
        int const i = m_Monitor.m_iLinkUp;
        m_Link.Init();
        bool const f = RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp > i; }, 60000);
        Settle();
        return f;
    }
    void Settle() { RunFor(m_Medium, 300); }
    CRecordingChannel& Far() { return m_Far.Channel(ciChannel); }
    void FarSends(unsigned char ubID, std::string const& s)
    {
        // After this returns the message has been delivered and the endpoint's notifications are
        // in the lists, so a test can compare at once.
        Far().Send(ubID, Bytes(s));
        Settle();
    }
    void Status(std::string const& s) { FarSends(CScrCommTransportBase::eStatus, s); }
    std::vector<CRecordingChannel::SMessage> FarGot()
    {
        // Runs the medium first so that queued requests arrive, then takes the list and leaves it
        // empty. Tests that expect exactly one message also depend on the endpoint sending nothing
        // of its own accord when the link comes up.
        Settle();
        return std::exchange(Far().m_aReceived, {});
    }

    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    SStack m_Far;
    // Declared after the link, whose address it takes, so it is built later and destroyed earlier.
    CScrCommTransport m_Endpoint{&m_Link, ciChannel - 4};
    TEvents m_Events;
};

NScrChannelRef::SChange const& Change(char const* pszName)
{
    for (auto const& c : NScrChannelRef::kChanges)
        if (std::string(c.m_pszName) == pszName)
            return c;
    // A misspelt name fails the test here. The first pair is returned because a reference has to
    // refer to something.
    ADD_FAILURE() << "no status pair " << pszName;
    return NScrChannelRef::kChanges[0];
}
} // namespace

// Each pair of status images is sent in turn: the first sets the state to compare with, and the
// second may tell only what differs from it. An accepted status ends with StatusDone even if
// nothing changed.
TEST_F(ScriptChannel, AStatusTellsOnlyWhatChanged)
{
    struct SCase
    {
        char const* m_pszName;
        TEvents m_Events;
    };
    // Some values are told together: a new step count also repeats the step, giving "StepCount 8"
    // and "Step 3 4". Wait flags are compared by truth, but their counters count as well, so a
    // changed counter alone tells "ContinueWait 0 0 0". A status whose tables are cut short tells
    // nothing, not even StatusDone.
    SCase const aCases[] = {
        {"identical", {"StatusDone"}},
        {"run state", {"RunState 2", "StatusDone"}},
        {"suspended", {"Suspended 1", "StatusDone"}},
        {"suspended byte, same truth", {"StatusDone"}},
        {"steps executed", {"StepCount 8", "Step 3 4", "StatusDone"}},
        {"current step", {"Step 4 4", "StatusDone"}},
        {"highest step", {"Step 3 9", "StatusDone"}},
        {"continue wait starts", {"ContinueWait 1 3 4660", "StatusDone"}},
        {"continue-wait counter only", {"ContinueWait 0 0 0", "StatusDone"}},
        {"continue-wait byte, same truth", {"StatusDone"}},
        {"value wait starts", {"ValueWait 1 9", "StatusDone"}},
        {"value-wait counter only", {"ValueWait 0 0", "StatusDone"}},
        {"oldest log", {"LogRange 4 5", "StatusDone"}},
        {"next log", {"LogRange 3 6", "StatusDone"}},
        {"one table's points", {"TableRange 1 2 129 2", "StatusDone"}},
        {"a table more", {"TableRange 2 0 0 5", "StatusDone"}},
        {"unused bytes of a table", {"StatusDone"}},
        {"no tables, 28 bytes", {"RunState 3", "StatusDone"}},
        // Beyond the 128 kept ranges every status reports the table again.
        {"table 128 is never kept", {"TableRange 128 128 129 2", "StatusDone"}},
        // Not taken in at all: the next status is told against the one before.
        {"tables cut short", {}},
    };
    CRecorder observer(&m_Endpoint, m_Events);
    observer.AttachBoth();
    // Guards the reference data: 28 bytes is the length of a status without any table, which must
    // still be accepted.
    EXPECT_EQ(Change("no tables, 28 bytes").m_Second.size(), 28u);
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        NScrChannelRef::SChange const& images = Change(c.m_pszName);
        Status(images.m_First);
        m_Events.clear();
        Status(images.m_Second);
        EXPECT_EQ(m_Events, c.m_Events);
    }
    // The status before this one was cut short. The getters must show the values of the last
    // complete status.
    Status(Change("run state").m_Second);
    EXPECT_EQ(m_Endpoint.GetRunState(), 2);
    EXPECT_EQ(m_Endpoint.GetStep(), 3);
}

// Until a status has been received, attaching replays nothing, not even the script info and state
// that are already set. After that, a state observer gets the full state and a data observer the
// ranges.
TEST_F(ScriptChannel, ObserversAreReplayedTheLastStatusInTheirOrder)
{
    m_Endpoint.SetScriptInfo(L"Leak", 7);
    m_Endpoint.SetScriptState(2);
    TEvents early;
    CRecorder before(&m_Endpoint, early);
    before.AttachBoth();
    EXPECT_EQ(early, TEvents{});
    EXPECT_FALSE(m_Endpoint.IsStatusReceived());

    Status(Change("continue wait starts").m_Second);
    EXPECT_TRUE(m_Endpoint.IsStatusReceived());
    // The first status is compared with the endpoint's initial values. Suspended is still 0 and is
    // left out, whereas ValueWait is told although it holds zeros.
    EXPECT_EQ(early, (TEvents{"RunState 1", "StepCount 7", "Step 3 4", "ContinueWait 1 3 4660",
                              "ValueWait 0 0", "LogRange 3 5", "TableRange 0 0 1 6",
                              "TableRange 1 2 129 1", "StatusDone"}));

    // The replay differs from what a status tells: it includes the script info, the script state
    // and Suspended 0, but no StepCount.
    CRecorder late(&m_Endpoint, m_Events);
    late.CScrStateNotify::Attach();
    EXPECT_EQ(m_Events,
              (TEvents{"ScriptInfo Leak 7", "ScriptState 2", "RunState 1", "Suspended 0",
                       "Step 3 4", "ContinueWait 1 3 4660", "ValueWait 0 0", "StatusDone"}));
    m_Events.clear();
    late.CScrDataNotify::Attach();
    // The data replay consists of the ranges alone, without a closing StatusDone.
    EXPECT_EQ(m_Events, (TEvents{"LogRange 3 5", "TableRange 0 0 1 6", "TableRange 1 2 129 1"}));
}

// Twenty-one recorders attach in order, and the last finds no free slot of either kind. State and
// data slots are counted apart, which the different totals below make visible.
TEST_F(ScriptChannel, ObserverSlotsAreTwentyAndFreedByTheObserver)
{
    std::vector<std::unique_ptr<CRecorder>> a;
    for (int i = 0; i < 21; ++i)
    {
        a.push_back(std::make_unique<CRecorder>(&m_Endpoint, m_Events, i == 20 ? "extra " : ""));
        a.back()->AttachBoth();
    }
    Status(Change("identical").m_First);
    for (std::string const& s : m_Events)
        EXPECT_EQ(s.find("extra"), std::string::npos) << s;

    // A destroyed observer frees both its slots, a detached data observer its data slot;
    // the next observer takes the first free one of each kind.
    a[3].reset();
    a[5]->CScrDataNotify::Detach();
    CRecorder next(&m_Endpoint, m_Events, "next ");
    next.AttachBoth();
    m_Events.clear();
    Status(Change("next log").m_Second);
    Status(Change("run state").m_Second);
    // Whole entries are compared, so an entry with a tag is not counted among those without one.
    auto const count = [&](char const* psz)
    { return std::count(m_Events.begin(), m_Events.end(), psz); };
    // Of the twenty attached recorders, a[3] is destroyed and a[5] has given up its data slot: 20
    // - 2 = 18 hear the log range, while 20 - 1 = 19 hear the run state. The new recorder is
    // counted by its tag.
    EXPECT_EQ(count("LogRange 3 6"), 18);
    EXPECT_EQ(count("next LogRange 3 6"), 1);
    EXPECT_EQ(count("RunState 2"), 19);
    EXPECT_EQ(count("next RunState 2"), 1);
    // The recorder that was turned away is not attached later on, even though slots have become
    // free since.
    EXPECT_EQ(count("extra RunState 2"), 0);
    a.clear();
}

TEST_F(ScriptChannel, RequestsSendTheirBytes)
{
    CRecorder sink(&m_Endpoint, m_Events);
    using R = std::function<bool()>;
    // The arguments are chosen to show their encoding: 0x12345 does not fit in 16 bits, and 0x102
    // has two different bytes, so a swapped byte order would be seen.
    std::vector<std::pair<char const*, R>> const aCalls = {
        {"status", [&] { return m_Endpoint.ReqStatus(); }},
        {"log data", [&] { return m_Endpoint.ReqLogData(0x12345, &sink); }},
        {"table block", [&] { return m_Endpoint.ReqTableBlock(3, 0x102, &sink); }},
        {"continue", [&] { return m_Endpoint.Continue(); }},
        {"continue with a value", [&] { return m_Endpoint.ContinueData(2.5f); }},
        {"skip", [&] { return m_Endpoint.Skip(); }},
        {"suspend", [&] { return m_Endpoint.Suspend(); }},
        {"resume", [&] { return m_Endpoint.Resume(); }},
        {"cancel", [&] { return m_Endpoint.Cancel(); }},
        {"done", [&] { return m_Endpoint.DoneScript(); }},
    };
    // The calls and the reference entries are matched by position, so both the length and, below,
    // each name are checked before bytes are compared.
    ASSERT_EQ(std::size(NScrChannelRef::kRequests), aCalls.size());
    for (std::size_t ui = 0; ui < aCalls.size(); ++ui)
    {
        NScrChannelRef::SRequest const& ref = NScrChannelRef::kRequests[ui];
        SCOPED_TRACE(ref.m_pszName);
        ASSERT_EQ(std::string(aCalls[ui].first), ref.m_pszName);
        EXPECT_TRUE(aCalls[ui].second());
        auto const got = FarGot();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].m_ubID, ref.m_ubID);
        EXPECT_EQ(got[0].m_Data, Bytes(ref.m_Payload));
    }
}

// A request that the queue refuses must return false and change nothing: no sink remembered, no
// script state set, no run started or ended in the record.
TEST_F(ScriptChannel, AFullSendQueueRefusesARequestAndKeepsNothingOfIt)
{
    // Not run: nothing leaves the queue.
    int i = 0;
    // Fills the queue with the shortest way to make a message, until one is refused. The limit of
    // 100 ends the loop should the queue never fill up.
    while (m_Endpoint.Continue() && i < 100)
        ++i;
    ASSERT_LT(i, 100);
    CRecorder sink(&m_Endpoint, m_Events);
    CTestRecord record;
    m_Endpoint.SetScriptRecord(&record);
    EXPECT_FALSE(m_Endpoint.ReqLogData(1, &sink));
    EXPECT_FALSE(m_Endpoint.ExecuteScript(std::make_unique<char[]>(8), 8, 4));
    EXPECT_FALSE(m_Endpoint.DoneScript());
    // An accepted ExecuteScript would have set the state to its last argument, 4; -1 shows that
    // none was set.
    EXPECT_EQ(m_Endpoint.GetScriptState(), -1);
    EXPECT_TRUE(record.m_aStarts.empty());
    EXPECT_EQ(record.m_iEnds, 0);
    // Lets the queued messages go out, so that the reply sent next meets a working channel.
    Settle();
    Far().m_aReceived.clear();
    // The refused request took no sink: a log reply now is nobody's.
    FarSends(CScrCommTransportBase::eLogData, NScrChannelRef::kLogs[0].m_Reply);
    EXPECT_EQ(m_Events, TEvents{});
}

// There is one place for a log sink, and a second request takes it over. The first reply therefore
// goes to the second sink, although it answers the first request, and the second reply reaches
// nobody, the watcher included. An attached data observer hears the number after each record but
// gets no LogDone.
TEST_F(ScriptChannel, ALogReplyGoesToTheLastSinkOnly)
{
    TEvents events1;
    CRecorder first(&m_Endpoint, events1, "first ");
    CRecorder second(&m_Endpoint, m_Events, "second ");
    CRecorder watcher(&m_Endpoint, m_Events, "watcher ");
    watcher.CScrDataNotify::Attach();
    ASSERT_TRUE(m_Endpoint.ReqLogData(3, &first));
    ASSERT_TRUE(m_Endpoint.ReqLogData(4, &second));
    ASSERT_EQ(FarGot().size(), 2u);
    // The far end answers both; the second answer finds no sink.
    FarSends(CScrCommTransportBase::eLogData, NScrChannelRef::kLogs[0].m_Reply);
    FarSends(CScrCommTransportBase::eLogData, NScrChannelRef::kLogs[0].m_Reply);
    EXPECT_EQ(events1, TEvents{});
    EXPECT_EQ(m_Events,
              (TEvents{"second LogRecord 3", "watcher LogRecordNumber 3", "second LogRecord 4",
                       "watcher LogRecordNumber 4", "second LogRecord 5",
                       "watcher LogRecordNumber 5", "second LogDone"}));
}

// Takes replies of different shapes and expects one call for each whole record in them. LogDone
// follows in each case, also when the reply held no whole record.
TEST_F(ScriptChannel, ALogReplyIsWalkedOnlyOverWholeRecords)
{
    for (NScrChannelRef::SLog const& c : NScrChannelRef::kLogs)
    {
        SCOPED_TRACE(c.m_pszName);
        m_Events.clear();
        CRecorder sink(&m_Endpoint, m_Events);
        ASSERT_TRUE(m_Endpoint.ReqLogData(0, &sink));
        FarSends(CScrCommTransportBase::eLogData, c.m_Reply);
        TEvents expected;
        for (unsigned ui : c.m_aNumbers)
            expected.push_back(Text("LogRecord", {long(ui)}));
        expected.push_back("LogDone");
        EXPECT_EQ(m_Events, expected);
    }
}

TEST_F(ScriptChannel, ASinkThatGoesAwayIsNotCalled)
{
    // Gone between two records of its reply.
    auto pSink = std::make_unique<CRecorder>(&m_Endpoint, m_Events);
    // The reply holds the records 3, 4 and 5, and the sink is destroyed while it handles the
    // first. Neither the other two nor LogDone may be delivered.
    pSink->m_fnOnRecord = [&] { pSink.reset(); };
    ASSERT_TRUE(m_Endpoint.ReqLogData(0, pSink.get()));
    FarSends(CScrCommTransportBase::eLogData, NScrChannelRef::kLogs[0].m_Reply);
    EXPECT_EQ(m_Events, TEvents{"LogRecord 3"});

    // Gone before its replies.
    m_Events.clear();
    pSink = std::make_unique<CRecorder>(&m_Endpoint, m_Events);
    ASSERT_TRUE(m_Endpoint.ReqLogData(0, pSink.get()));
    // The same sink now waits for a log and for a block, so its destructor has to withdraw it from
    // both places.
    ASSERT_TRUE(m_Endpoint.ReqTableBlock(0, 0, pSink.get()));
    pSink.reset();
    FarSends(CScrCommTransportBase::eLogData, NScrChannelRef::kLogs[0].m_Reply);
    FarSends(CScrCommTransportBase::eTableBlock, NScriptRef::ksRecordingBlock0);
    EXPECT_EQ(m_Events, TEvents{});
}

TEST_F(ScriptChannel, ATableBlockGoesToItsSinkWhole)
{
    CRecorder sink(&m_Endpoint, m_Events);
    std::string const& block = NScriptRef::ksRecordingBlock0;
    // Without a request the block is nobody's.
    FarSends(CScrCommTransportBase::eTableBlock, block);
    ASSERT_TRUE(m_Endpoint.ReqTableBlock(0, 0, &sink));
    // Fewer bytes than its header counts points for: dropped, the sink still waits.
    FarSends(CScrCommTransportBase::eTableBlock, block.substr(0, block.size() - 1));
    EXPECT_EQ(m_Events, TEvents{});
    FarSends(CScrCommTransportBase::eTableBlock, block);
    EXPECT_EQ(m_Events, TEvents{"TableBlock 0 0 11"});
    ASSERT_TRUE(sink.m_pBlock);
    EXPECT_EQ(sink.m_pBlock->GetValues(), 2);
    // With 11 points of 2 values, point 10 and value 1 are the last ones in the block, so this
    // also shows that the block arrived complete.
    EXPECT_FLOAT_EQ(sink.m_pBlock->GetPoint(10).Get(1), NScriptRef::cfTemperature);
    // The sink was used up by the delivery above. The same block sent again finds no request, and
    // the count stays at one.
    FarSends(CScrCommTransportBase::eTableBlock, block);
    EXPECT_EQ(m_Events.size(), 1u);
}

// Starting a script sets the state, notes the start in the record and forgets the table ranges of
// the previous run, all before the far end has answered. The message's payload is the program
// itself, unchanged.
TEST_F(ScriptChannel, ExecuteScriptStartsARunAndClearsTheTableRanges)
{
    CRecorder observer(&m_Endpoint, m_Events);
    observer.AttachBoth();
    CTestRecord record;
    m_Endpoint.SetScriptRecord(&record);
    std::string const status = Change("identical").m_First;
    Status(status);
    m_Events.clear();

    std::string const& program = NScriptRef::ksRecordingProgram;
    // The buffer is passed on with the request, so the endpoint owns it from then on. Its size
    // travels separately because a plain array does not know it.
    auto pProgram = std::make_unique<char[]>(program.size());
    std::copy(program.begin(), program.end(), pProgram.get());
    // The run's start is the program's clock, not the system's.
    CDefaults::Instance().SetClock([] { return TTime64(1700000123); });
    ASSERT_TRUE(m_Endpoint.ExecuteScript(std::move(pProgram), program.size(), 5));
    // The clock is a global setting and is put back right after the call, so later steps and tests
    // do not see the fixed time.
    CDefaults::Instance().SetClock(nullptr);
    EXPECT_EQ(m_Events, TEvents{"ScriptState 5"});
    EXPECT_EQ(m_Endpoint.GetTableRange(1), CScrCommTransport::STableRange{});
    EXPECT_EQ(record.m_aStarts, std::vector<TTime64>{1700000123});
    auto const got = FarGot();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].m_ubID, CScrCommTransportBase::eRunProgram);
    EXPECT_EQ(got[0].m_Data, Bytes(program));

    m_Events.clear();
    Status(status);
    // The status is byte for byte the one sent before the run, yet both ranges are told again,
    // because ExecuteScript had cleared them. The other values were kept and stay silent.
    EXPECT_EQ(m_Events, (TEvents{"TableRange 0 0 1 6", "TableRange 1 2 129 1", "StatusDone"}));

    ASSERT_TRUE(m_Endpoint.DoneScript());
    EXPECT_EQ(record.m_iEnds, 1);
    EXPECT_EQ(FarGot().at(0).m_ubID, CScrCommTransportBase::eDone);
}

// Both requests have reached the far end but are unanswered when the link starts again. Their
// sinks are told that no answer will come; the block's sink also gets the table and block number
// it had asked for.
TEST_F(ScriptChannel, ALinkResetGivesUpThePendingRequests)
{
    CRecorder log(&m_Endpoint, m_Events, "log ");
    CRecorder block(&m_Endpoint, m_Events, "block ");
    ASSERT_TRUE(m_Endpoint.ReqLogData(3, &log));
    ASSERT_TRUE(m_Endpoint.ReqTableBlock(1, 9, &block));
    ASSERT_EQ(FarGot().size(), 2u);
    // A program still queued when the link goes is handed back and released.
    ASSERT_TRUE(m_Endpoint.ExecuteScript(std::make_unique<char[]>(16), 16, 1));
    m_Events.clear();
    m_Link.Init();
    // Compared before the medium is run again, so the sinks are told within Init itself and not
    // when the link comes back.
    EXPECT_EQ(m_Events, (TEvents{"log LogGivenUp", "block TableBlockGivenUp 1 9"}));
    // SetUp has already counted one link-up, so this waits for the second.
    ASSERT_TRUE(RunUntil(
        m_Medium, [&] { return m_Monitor.m_iLinkUp > 1; }, 60000));
    Settle();

    // Answers that come late find nobody waiting.
    m_Events.clear();
    FarSends(CScrCommTransportBase::eLogData, NScrChannelRef::kLogs[0].m_Reply);
    FarSends(CScrCommTransportBase::eTableBlock, NScriptRef::ksRecordingBlock0);
    EXPECT_EQ(m_Events, TEvents{});
    // The channel works on: a status asked for after the restart comes to its observers.
    CRecorder observer(&m_Endpoint, m_Events);
    observer.CScrStateNotify::Attach();
    // Drops whatever arrived around the restart, so that the status request is the only message
    // counted below.
    Far().m_aReceived.clear();
    ASSERT_TRUE(m_Endpoint.ReqStatus());
    auto const got = FarGot();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].m_ubID, CScrCommTransportBase::eReqStatus);
    Status(Change("run state").m_Second);
    EXPECT_EQ(m_Events.back(), "StatusDone");
}

// While the program's debug table exists, a channel made then is listed under its module.
TEST_F(ScriptChannel, AChannelMadeWhileTheDebugTableExistsIsListedUnderItsModule)
{
    CreateDebugStateTable(1262);
    {
        // The fixture's own endpoint was made before the table and does not appear in it. The
        // inner scope ends this one's life before the count below, which shows that its entry goes
        // with it.
        CScrCommTransport endpoint(&m_Link, 2);
        EXPECT_EQ(g_pDebugShowState->Dump(),
                  "CDebugShowState::OnShowStatus\nScript channel of module 2\n");
    }
    EXPECT_EQ(g_pDebugShowState->GetCount(), 0);
    DeleteDebugStateTable();
}
