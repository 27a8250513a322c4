// A unit's script log monitor on a script channel whose far end the tests play by hand: the
// numbers it asks for, the wrap past 65,535, a record at next, the entry times, a link reset
// during a reply, and its place kept in the unit's state file. And the unit's log-text
// formatter as a table of records.
#include "defaults.h"
#include "filemanager.h"
#include "linkharness.h"
#include "samplelog.h"
#include "scranlscript.h"
#include "scrlogmonitor.h"
#include "storedform.h"
#include "subsetfile.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace NLinkTest;

namespace
{
// The far end opens channel 4, while the transport is built with ciChannel - 4, which is 0. The
// two must change together or no message meets its receiver.
constexpr int ciChannel = 4;

// A 28-byte status with no tables. Only the log's first number, at offset 22, and its next number,
// at 24, are set; the zeros elsewhere stand for an idle run and a table count of 0.
std::string Status(std::uint16_t uiFirst, std::uint16_t uiNext)
{
    std::string s(28, '\0');
    NStored::PutU16(reinterpret_cast<unsigned char*>(s.data()) + 22, uiFirst);
    NStored::PutU16(reinterpret_cast<unsigned char*>(s.data()) + 24, uiNext);
    return s;
}

// A record: length, number, time, code, flags, kind, then the values.
std::string Record(std::uint16_t uiNumber, std::uint32_t ulTime, std::uint16_t uiCode,
                   std::uint16_t uiFlags, std::uint16_t uiKind, std::vector<float> const& af = {})
{
    // The header takes 16 bytes and each value 4, so two values give 24. The length field counts
    // the header too, which lets a reader step from one record to the next when several are joined
    // in one message.
    std::string s(16 + 4 * af.size(), '\0');
    auto* p = reinterpret_cast<unsigned char*>(s.data());
    NStored::PutU16(p, static_cast<std::uint16_t>(s.size()));
    NStored::PutU16(p + 2, uiNumber);
    NStored::PutU32(p + 4, ulTime);
    NStored::PutU16(p + 8, uiCode);
    NStored::PutU16(p + 10, uiFlags);
    NStored::PutU16(p + 12, uiKind);
    for (std::size_t i = 0; i < af.size(); ++i)
        std::memcpy(p + 16 + 4 * i, &af[i], 4);
    return s;
}

// The image that Make hands to Read: a byte 1, four 16-bit numbers of which the last is 0, then a
// date and time. The order and widths must match what the monitor reads.
std::string Place(std::uint16_t uiFirst, std::uint16_t uiNext, std::uint16_t uiWanted)
{
    std::ostringstream os;
    NStored::WriteU8(os, 1);
    for (std::uint16_t ui : {uiFirst, uiNext, uiWanted, std::uint16_t{0}})
        NStored::WriteU16(os, ui);
    // A cleared date stands for a run start that is not known. SDateTime writes it itself, so the
    // image follows that type's own layout.
    SDateTime none;
    none.Clear();
    none.Write(os);
    return os.str();
}

class CScrLogMonitorTest : public ::testing::Test
{
protected:
    CScrLogMonitorTest()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {ciChannel}, false)
    {
    }
    void SetUp() override { ASSERT_TRUE(Connect(1)); }
    // iTimes is the total of link-ups since the monitor was made, not the number still to come.
    // After SetUp has used 1, a test that resets the link passes 2; passing 1 again would be met
    // at once by the old count.
    bool Connect(int iTimes)
    {
        m_Link.Init();
        bool const f = RunUntil(
            m_Medium, [&] { return m_Monitor.m_iLinkUp >= iTimes; }, 60000);
        RunFor(m_Medium, 300);
        return f;
    }
    // Runs the clock on by 300 after sending, so the message has been delivered and handled before
    // the caller checks anything.
    void FarSends(unsigned char ubID, std::string const& s)
    {
        m_Far.Channel(ciChannel).Send(ubID, TBytes(s.begin(), s.end()));
        RunFor(m_Medium, 300);
    }
    // The first numbers of the log requests the far end got since the last call.
    std::vector<std::uint32_t> Requests()
    {
        RunFor(m_Medium, 300);
        std::vector<std::uint32_t> v;
        // The exchange leaves the received list empty, so a request is reported by one call only.
        // The number comes low byte first; the top byte is widened to unsigned before its shift,
        // since a value of 128 or more would reach the sign bit of an int.
        for (auto const& m : std::exchange(m_Far.Channel(ciChannel).m_aReceived, {}))
            if (m.m_ubID == CScrCommTransportBase::eReqLogData && m.m_Data.size() == 4)
                v.push_back(m.m_Data[0] | (m.m_Data[1] << 8) | (m.m_Data[2] << 16) |
                            (static_cast<std::uint32_t>(m.m_Data[3]) << 24));
        return v;
    }
    std::unique_ptr<CScrLogMonitor> Make(std::string const& sPlace = {})
    {
        // The owner has a default file spec, so a starting place is given through sPlace instead.
        // The callback keeps only the record's number, read at offset 2.
        auto p = std::make_unique<CScrLogMonitor>(
            m_pChannel, std::make_shared<CInstSystemContext>(CStr(L"Unit 1"), CFileSpec()),
            [this](char const* pRecord, CUnitScriptLog&) {
                m_aNumbers.push_back(
                    NStored::GetU16(reinterpret_cast<unsigned char const*>(pRecord) + 2));
            });
        if (!sPlace.empty())
        {
            std::istringstream is(sPlace);
            EXPECT_NE(p->Read(is), 0);
        }
        // Attach comes after Read, so the wanted number is in place before a status can make the
        // monitor choose what to ask for.
        p->Attach();
        return p;
    }

    // Members are built in this order and destroyed in reverse. The link needs the medium, and the
    // channel's initializer takes the link's address, so neither may move above what it uses.
    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    SStack m_Far;
    std::shared_ptr<CScrCommTransport> m_pChannel =
        std::make_shared<CScrCommTransport>(&m_Link, ciChannel - 4);
    std::vector<std::uint16_t> m_aNumbers;
};
} // namespace

TEST_F(CScrLogMonitorTest, AsksForWhatItHasNotSeenWithinTheNumbersTheModuleHolds)
{
    // What counts is the distance from first, modulo 65,536. From 65530 to 4 the module holds 10
    // numbers: 65534 lies 4 past first and is kept, while 9 lies 15 past it, so wanted falls back
    // to 65530. With first 10 and next 20, a wanted 20 is 10 past first, equal to the count held,
    // and nothing is asked.
    struct SCase
    {
        char const* m_pszName;
        std::uint16_t m_uiFirst, m_uiNext, m_uiWanted;
        std::vector<std::uint32_t> m_aExpected;
        std::uint16_t m_uiWantedAfter;
    } const aCases[] = {
        {"wanted below first", 10, 20, 5, {10}, 10},
        {"wrapped past 0, wanted inside", 65535 - 5, 4, 65535 - 1, {65534}, 65534},
        {"wrapped, wanted beyond", 65530, 4, 9, {65530}, 65530},
        {"all seen", 10, 20, 20, {}, 20},
        {"log restarted", 0, 3, 40, {0}, 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // A channel of its own that has had no status yet.
        m_pChannel.reset();
        // The old transport is released before this one is made. Assigning alone would build the
        // second while the first still lived on the same link channel.
        m_pChannel = std::make_shared<CScrCommTransport>(&m_Link, ciChannel - 4);
        auto const pMonitor = Make(Place(0, 0, c.m_uiWanted));
        FarSends(CScrCommTransportBase::eStatus, Status(c.m_uiFirst, c.m_uiNext));
        // A request carries just the number to start from, so one status gives at most one entry
        // here. As no reply is played, the request is still outstanding below.
        EXPECT_EQ(Requests(), c.m_aExpected);
        EXPECT_EQ(pMonitor->GetWanted(), c.m_uiWantedAfter);
        EXPECT_EQ(pMonitor->IsOutstanding(), !c.m_aExpected.empty());
    }
}

TEST_F(CScrLogMonitorTest, TakesAReplyRecordByRecordAndAsksForTheRestAfterIt)
{
    auto const pMonitor = Make(Place(0, 0, 10));
    FarSends(CScrCommTransportBase::eStatus, Status(10, 14));
    ASSERT_EQ(Requests(), std::vector<std::uint32_t>{10});
    // A reply in progress: a new status asks nothing more.
    FarSends(CScrCommTransportBase::eStatus, Status(10, 15));
    EXPECT_EQ(Requests(), std::vector<std::uint32_t>{});
    // Both records travel in one message. Each must reach the callback separately, and wanted then
    // stands at 12, below the 15 of the last status, so a new request follows without another
    // status.
    FarSends(CScrCommTransportBase::eLogData, Record(10, 0, 1, 0, 0) + Record(11, 0, 1, 0, 0));
    EXPECT_EQ(m_aNumbers, (std::vector<std::uint16_t>{10, 11}));
    EXPECT_EQ(pMonitor->GetWanted(), 12);
    EXPECT_EQ(Requests(), std::vector<std::uint32_t>{12});

    // A record numbered next while the ring is full: next and first move on together.
    pMonitor->OnLogNumbers(21, 20);
    // First 21 and next 20 mean 65,535 numbers are held, leaving out 20 alone. Taking record 20
    // moves next to 21; if first stayed at 21 the two would be equal and the log would look empty,
    // so first becomes 22.
    std::string const sRecord = Record(20, 0, 1, 0, 0);
    pMonitor->OnLogData(sRecord.data());
    EXPECT_EQ(pMonitor->GetNext(), 21);
    EXPECT_EQ(pMonitor->GetFirst(), 22);
    EXPECT_EQ(pMonitor->GetWanted(), 21);
}

TEST_F(CScrLogMonitorTest, ALinkResetDuringAReplyAsksAgain)
{
    auto const pMonitor = Make(Place(0, 0, 3));
    FarSends(CScrCommTransportBase::eStatus, Status(3, 9));
    ASSERT_EQ(Requests(), std::vector<std::uint32_t>{3});
    ASSERT_TRUE(pMonitor->IsOutstanding());
    // The link goes down with the request for 3 unanswered. No record was taken, so the repeated
    // request has to start from 3 again.
    ASSERT_TRUE(Connect(2));
    EXPECT_EQ(Requests(), std::vector<std::uint32_t>{3});
    FarSends(CScrCommTransportBase::eLogData, Record(3, 0, 1, 0, 0));
    // A single 3 shows that asking twice did not deliver the record twice.
    EXPECT_EQ(m_aNumbers, std::vector<std::uint16_t>{3});
}

TEST_F(CScrLogMonitorTest, EntryTimesCountFromTheRunsStartInWholeSeconds)
{
    auto const pMonitor = Make();
    // The time of day is overwritten below, so the expected hours do not depend on how the 64-bit
    // time converts to local time.
    SDateTime start(TTime64(1700000000));
    start.m_iHours = 12;
    start.m_iMinutes = 0;
    start.m_iSeconds = 0;
    pMonitor->BeginRun(start);
    // 90,500 ms is 90 whole seconds, the half second being dropped: 12:00:00 becomes 12:01:30.
    SDateTime const at = pMonitor->GetEntryTime(90500);
    EXPECT_EQ(at.m_iHours, 12);
    EXPECT_EQ(at.m_iMinutes, 1);
    EXPECT_EQ(at.m_iSeconds, 30);
    // Without a known start, or at time 0: the program's clock.
    CDefaults::Instance().SetClock([] { return TTime64(1600000000); });
    EXPECT_EQ(pMonitor->GetEntryTime(0), SDateTime(TTime64(1600000000)));
    pMonitor->EndRun();
    EXPECT_EQ(pMonitor->GetEntryTime(90500), SDateTime(TTime64(1600000000)));
    // CDefaults is one shared instance, so the fixed clock is taken off again to keep it out of
    // later tests.
    CDefaults::Instance().SetClock(nullptr);
}

TEST_F(CScrLogMonitorTest, KeepsItsPlaceInTheUnitsStateFile)
{
    CTempDir dir;
    CFileManager manager(CStr(L"4175"), true);
    // The manager is set through a global call but lives on this stack, so the pointer is cleared
    // at the end, before the manager goes.
    SetDocumentFileManager(&manager);
    CFileSpec const file(CStr(dir.Folder() + L"unit1.sst"));
    auto const owner = std::make_shared<CInstSystemContext>(CStr(L"Unit 1"), file);
    {
        // The inner scope ends this monitor before the second one opens the same file. It starts
        // with no saved place, so the status of 4 to 6 makes it ask from 4, and two records bring
        // wanted to 6.
        CScrLogMonitor monitor(m_pChannel, owner, {});
        monitor.Attach();
        FarSends(CScrCommTransportBase::eStatus, Status(4, 6));
        FarSends(CScrCommTransportBase::eLogData, Record(4, 0, 1, 0, 0) + Record(5, 0, 1, 0, 0));
        EXPECT_EQ(monitor.GetWanted(), 6);
    }
    {
        // This one is never attached, so the three numbers must be there from construction alone.
        CScrLogMonitor again(m_pChannel, owner, {});
        EXPECT_EQ(again.GetWanted(), 6);
        EXPECT_EQ(again.GetNext(), 6);
        EXPECT_EQ(again.GetFirst(), 4);
        ASSERT_NE(again.GetRootFile(), nullptr);
        EXPECT_EQ(again.GetRootFile()->GetSegmentIds().count(CUnitScriptLog::eSegment), 1u);
    }
    SetDocumentFileManager(nullptr);
}

namespace
{
// Turns each routed call into one line, "where time text", so a whole case compares as a list of
// strings, order included. A message has no time of its own and is noted with 0.
class CFakeLog : public CUnitScriptLog
{
public:
    void SetSampleLog(std::weak_ptr<CSampleLog>) override {}
    void BeginRun(SDateTime const&) override {}
    void PostLogMessage(CStr const& s) override { Note("message", 0, s); }
    void WriteRunLog(std::uint32_t ulMs, CStr const& s) override { Note("run", ulMs, s); }
    void AddLogEntry(std::uint32_t ui, std::uint32_t ulMs, CStr const& s) override
    {
        Note("target" + std::to_string(ui), ulMs, s);
    }
    bool GetStepText(std::uint16_t ui, CStr& s) const override
    {
        // False stands for a unit without a step list; the caller's string is left as it was.
        if (!m_fSteps)
            return false;
        s = CStr(L"step ") + CStr(std::to_wstring(ui));
        return true;
    }
    CScrScriptRecord* GetScriptRecord() override { return nullptr; }
    void Attach() override {}
    void Detach() override {}

    void Note(std::string const& sWhere, std::uint32_t ulMs, CStr const& s)
    {
        m_aCalls.push_back(sWhere + " " + std::to_string(ulMs) + " " + ToAnsi(s.Text()));
    }
    bool m_fSteps = true;
    std::vector<std::string> m_aCalls;
};

// Expected texts are built from the same string table as the real ones, so a change of wording
// does not break the cases.
std::string Text(unsigned uiId)
{
    return ToAnsi(CStr(uiId).Text());
}

std::string Text(unsigned uiId, std::vector<double> const& ad)
{
    boost::wformat fmt = FormatFromStringId(uiId);
    for (double d : ad)
        fmt % d;
    return ToAnsi(fmt.str());
}
} // namespace

TEST(ScriptLogFormatter, TurnsEachRecordIntoItsTextAndRoutesItByItsFlags)
{
    // The record brings 3 and 0.5 and the formatter fills the rest with 0. Both values are exact
    // as floats, so widening them to double cannot alter the printed text.
    std::vector<double> const ad12 = {3, 0.5, 0, 0, 0, 0, 0, 0};
    struct SCase
    {
        char const* m_pszName;
        // Among the flags, 1 routes to the target, 2 to the message and 4 to the run log, so 7
        // reaches all three, in the order message, run log, target. The text ids used here are
        // 30060 plus the code: code 12 gives 30072. Code 18 is different: its first value picks
        // the step whose text is used.
        std::string m_sRecord;
        bool m_fSteps;
        std::vector<std::string> m_aCalls;
    } const aCases[] = {
        {"analyzer: message, run log, target 0",
         Record(1, 0, 6, 7, 0),
         true,
         {"message 0 " + Text(30066), "run 0 " + Text(30066), "target0 0 " + Text(30066)}},
        {"script step", Record(2, 1500, 18, 1, 1, {0}), true, {"target0 1500 step 0"}},
        {"script step without a step list", Record(2, 1500, 18, 1, 1, {0}), false, {}},
        {"values, the missing ones 0",
         Record(3, 10, 12, 4, 1, {3, 0.5f}),
         true,
         {"run 10 " + Text(30072, ad12)}},
        {"message bit only", Record(4, 0, 21, 2, 0), true, {"message 0 " + Text(30081)}},
        {"no bit", Record(4, 0, 21, 0, 0), true, {}},
        {"another kind: empty text, routed", Record(5, 7, 9, 1, 4), true, {"target0 7 "}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CFakeLog log;
        log.m_fSteps = c.m_fSteps;
        FormatScriptLogRecord(c.m_sRecord.data(), log);
        EXPECT_EQ(log.m_aCalls, c.m_aCalls);
    }
}
