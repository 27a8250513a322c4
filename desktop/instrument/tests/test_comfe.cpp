// The desktop's endpoints of channels 1-3 against a far end played by hand: a link stack on
// the other side of a reliable simulated medium whose channels record the requests and send
// the replies each test names. Request and reply bytes come from chanfe_ref.py.
#include "comfe.h"
#include "linkharness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace NLinkTest;

namespace
{
#include "chanfe_ref.inc"

using NChanFERef::SMessage;

// Looks a message up by its name in a table that must hold at least one entry. A miss is recorded
// as a non-fatal failure and the first entry is returned so the reference stays valid. The test
// then runs on with the wrong bytes, so later mismatches in the same test can stem from a mistyped
// name.
SMessage const& Golden(SMessage const* pBegin, SMessage const* pEnd, std::string const& sName)
{
    for (SMessage const* p = pBegin; p != pEnd; ++p)
        if (sName == p->m_pszName)
            return *p;
    ADD_FAILURE() << "no golden message " << sName;
    return *pBegin;
}
SMessage const& GoldenReply(std::string const& sName)
{
    return Golden(std::begin(NChanFERef::kReplies), std::end(NChanFERef::kReplies), sName);
}
// Copies the table's bytes into a vector so that a mismatch can be compared and printed by the
// test macros.
TBytes Bytes(SMessage const& m)
{
    return TBytes(m.m_pBytes, m.m_pBytes + m.m_uiSize);
}

// What a sink was handed, in the reply's own wire form: a decoder that drops or changes
// anything shows as a difference from the bytes that were sent.
struct SCall
{
    // The name given to the sink by its test, so that two sinks of the same class can be told
    // apart in one shared log.
    std::string m_sSink;
    std::string m_sOp;
    TBytes m_Data;
};

// Works for any record that exposes m_aubBytes and its size as eSize. The whole record is copied,
// so a single byte lost or moved in decoding shows up.
template <class TRecord> TBytes RecordBytes(TRecord const& record)
{
    return TBytes(record.m_aubBytes, record.m_aubBytes + TRecord::eSize);
}

// Writes to a log it does not own, so the log must outlive the sink. The tests get this by
// declaring the rig, which holds the log, before the sinks.
class CSink : public CComInitFENotify
{
public:
    CSink(std::vector<SCall>& log, std::string sName) : m_Log(log), m_sName(std::move(sName)) {}
    void RcvInstConfig(CComInitTypes::SInstConfig const& config) override
    {
        m_Log.push_back({m_sName, "RcvInstConfig", RecordBytes(config)});
    }

private:
    std::vector<SCall>& m_Log;
    std::string m_sName;
};

class CManualSink : public CComManualFENotify
{
public:
    CManualSink(std::vector<SCall>& log, std::string sName) : m_Log(log), m_sName(std::move(sName))
    {
    }
    void FullStatus(CComManualTypes::SFullHardwareState const& state) override
    {
        m_Log.push_back({m_sName, "FullStatus", RecordBytes(state)});
    }

private:
    std::vector<SCall>& m_Log;
    std::string m_sName;
};

// Turns each callback back into wire bytes and logs it through Note. Several sinks may share one
// log, and the order of its entries is then the order in which the endpoint called them.
class COperSink : public CComOperFENotify
{
public:
    COperSink(std::vector<SCall>& log, std::string sName) : m_Log(log), m_sName(std::move(sName)) {}
    void RcvOperState(CComOperTypes::SOperationState const& state) override
    {
        Note("RcvOperState", RecordBytes(state));
    }
    void RcvLogData(std::uint32_t ulSize, unsigned char const* p) override
    {
        // The bytes are copied here, so the log entry does not depend on how long the pointer
        // stays valid after the callback.
        Note("RcvLogData", NLinkTest::TBytes(p, p + ulSize));
    }
    void RcvCalibration(CComOperTypes::SCalibration const& calibration) override
    {
        Note("RcvCalibration", RecordBytes(calibration));
    }
    void RcvZeroVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                 TWords const& u, TBytes const& b) override
    {
        Vectors("RcvZeroVolumeReportData", f1, f2, f3, u, b);
    }
    void RcvScaleVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                  TWords const& u, TBytes const& b) override
    {
        Vectors("RcvScaleVolumeReportData", f1, f2, f3, u, b);
    }
    void RcvAnalysisData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                         TBytes const& b) override
    {
        Vectors("RcvAnalysisData", f1, f2, f3, u, b);
    }
    void RcvRepeatData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                       TBytes const& b) override
    {
        Vectors("RcvRepeatData", f1, f2, f3, u, b);
    }
    // The decoded arguments are put back into a reply structure and encoded again, which lets the
    // test compare this call with the golden bytes like the others. The buffer is sized before the
    // writer is set on it, because the writer only gets a bare pointer.
    void RcvEquilData(std::uint32_t ulCycle, std::uint32_t ulElapsed, std::uint32_t ulKind,
                      TFloats const& readings) override
    {
        SEquilReply reply;
        reply.m_ulCycle = ulCycle;
        reply.m_ulElapsed = ulElapsed;
        reply.m_ulKind = ulKind;
        reply.m_Readings = readings;
        NLinkTest::TBytes data(reply.Size());
        CWireWriter w(data.data());
        reply.Encode(w);
        Note("RcvEquilData", data);
    }

    // Optional hook, empty by default, that runs inside each callback. A test whose hook captures
    // its own locals by reference must clear it before those locals go out of scope.
    std::function<void()> m_fnOnReply;

private:
    // Logs first and runs the hook second, so that whatever the hook sets off comes after this
    // entry in the log.
    void Note(char const* pszOp, NLinkTest::TBytes data)
    {
        m_Log.push_back({m_sName, pszOp, std::move(data)});
        if (m_fnOnReply)
            m_fnOnReply();
    }
    // Shared by the four report callbacks, which differ only in the operation name. Encoding the
    // five vectors again also covers their counts, so an element dropped from one vector or moved
    // to another changes the bytes.
    void Vectors(char const* pszOp, TFloats const& f1, TFloats const& f2, TFloats const& f3,
                 TWords const& u, TBytes const& b)
    {
        NLinkTest::TBytes data(SVectorReply::EncodedSize(f1, f2, f3, u, b));
        CWireWriter w(data.data());
        SVectorReply::Encode(w, f1, f2, f3, u, b);
        Note(pszOp, data);
    }

    std::vector<SCall>& m_Log;
    std::string m_sName;
};

// One near end and one far end on the two sides of the same medium. The member order matters: the
// endpoints are declared after the link and the link after the medium, so they are destroyed
// before what they point to.
struct SRig
{
    // The link is only brought up in the body, when all members exist, including the endpoints and
    // the log that are set up by their own declarations.
    SRig()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_Far(m_Medium.Side(1), {1, 2, 3}, false)
    {
        Connect();
    }
    // Serves both the first connection and a later reset. The fatal assertion only leaves this
    // function, so after a failed start the test itself still runs on.
    void Connect()
    {
        // Taken before Init so that the wait needs a new link-up. On a second call the count is
        // already above zero, and a plain test for "up" would pass at once.
        int const iUp = m_Monitor.m_iLinkUp;
        m_Link.Init();
        ASSERT_TRUE(RunUntil([&] { return m_Monitor.m_iLinkUp > iUp; }));
    }
    bool RunUntil(std::function<bool()> const& fnDone, std::uint32_t ulMaxMs = 5000)
    {
        return NLinkTest::RunUntil(m_Medium, fnDone, ulMaxMs);
    }
    // Used where there is no condition to wait for, above all to show that nothing more arrives.
    // The time passes in the simulated medium.
    void Settle() { NLinkTest::RunFor(m_Medium, 200); }
    CRecordingChannel& Far(int iChannel) { return m_Far.Channel(iChannel); }
    std::size_t FarCount()
    {
        return Far(1).m_aReceived.size() + Far(2).m_aReceived.size() + Far(3).m_aReceived.size();
    }
    // Sends the golden replies in turn and lets them arrive.
    void Reply(std::initializer_list<char const*> aNames)
    {
        // Each golden message carries its own channel and id, so a test names only the message.
        // All of them are queued before the medium runs, so several replies can be under way
        // together.
        for (char const* pszName : aNames)
        {
            SMessage const& m = GoldenReply(pszName);
            Far(m.m_iChannel).Send(static_cast<unsigned char>(m.m_iID), Bytes(m));
        }
        Settle();
    }

    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    CComInitFE m_Init{&m_Link};
    CComManualFE m_Manual{&m_Link};
    CComOperFE m_Oper{&m_Link};
    SStack m_Far;
    std::vector<SCall> m_Log;
};

struct SExpected
{
    char const* m_pszSink;
    char const* m_pszOp;
    // Name of the golden reply whose bytes the callback's arguments must encode back to.
    char const* m_pszReply;
};

void ExpectCalls(std::vector<SCall> const& log, std::vector<SExpected> const& expected)
{
    // Fatal, because the loop below indexes both lists with the same counter and would run past
    // the shorter one.
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t ui = 0; ui < log.size(); ++ui)
    {
        SCOPED_TRACE(ui);
        EXPECT_EQ(log[ui].m_sSink, expected[ui].m_pszSink);
        EXPECT_EQ(log[ui].m_sOp, expected[ui].m_pszOp);
        EXPECT_EQ(log[ui].m_Data, Bytes(GoldenReply(expected[ui].m_pszReply)));
    }
}
} // namespace

// Makes each request in the table once and checks the channel, id and payload that the far end
// receives. No replies are sent, so the sinks stay pending throughout; the eleven that pile up on
// channel 3 stay below the 32 its ring takes.
TEST(ChannelEndpoints, EveryRequestSendsItsGoldenBytes)
{
    SRig t;
    COperSink sink(t.m_Log, "A");
    CSink init(t.m_Log, "I");
    CManualSink manual(t.m_Log, "M");
    CComOperTypes::SCalibration calibration;
    CComOperTypes::SStartAnalysis start;
    // The pattern must match the one behind the golden bytes: index 0 gives 5, index 1 gives 12,
    // and index 36 gives 257, which wraps to 1. Since 7 is odd, no value repeats within the 108
    // bytes, so a shifted or swapped byte shows.
    for (std::size_t ui = 0; ui < 108; ++ui)
        calibration.m_aubBytes[ui] = static_cast<unsigned char>((ui * 7 + 5) % 256);
    // Same idea with another step, so the two records cannot be mistaken for each other: index 84
    // gives 257, which wraps to 1, and the 188 values are again all different.
    for (std::size_t ui = 0; ui < 188; ++ui)
        start.m_aubBytes[ui] = static_cast<unsigned char>((ui * 3 + 5) % 256);
    CComManualFE& m = t.m_Manual;
    CComOperFE& o = t.m_Oper;
    struct SCase
    {
        char const* m_pszName;
        std::function<bool()> m_fnCall;
    };
    // The names are lookup keys into the golden requests, so the arguments in a name and in its
    // call must be changed together. The float arguments, such as 1.0625, have exact binary forms,
    // which leaves no rounding in the expected bytes. 4000000000 does not fit a signed 32-bit
    // number and so checks that the value travels unsigned.
    std::vector<SCase> const aCases = {
        {"ReqInstConfig", [&] { return t.m_Init.ReqInstConfig(&init); }},
        {"ReqFullStatus", [&] { return m.ReqFullStatus(&manual); }},
        {"ReqOpenValve 3 2", [&] { return m.ReqOpenValve(3, 2); }},
        {"ReqCloseValve 1 0", [&] { return m.ReqCloseValve(1, 0); }},
        {"ReqSetBusyLED 2 5", [&] { return m.ReqSetBusyLED(2, 5); }},
        {"ReqQueryResponse 0 1", [&] { return m.ReqQueryResponse(0, 1); }},
        {"ReqOperState", [&] { return o.ReqOperState(&sink); }},
        {"ReqCalibration 1", [&] { return o.ReqCalibration(1, &sink); }},
        {"ReqZeroVolumeReportData 2 1", [&] { return o.ReqZeroVolumeReportData(2, 1, &sink); }},
        {"ReqScaleVolumeReportData 0 2", [&] { return o.ReqScaleVolumeReportData(0, 2, &sink); }},
        {"SendCalibration 4", [&] { return o.SendCalibration(calibration, 4); }},
        {"CalibrateTemperatureOffset 21.5 1",
         [&] { return o.CalibrateTemperatureOffset(21.5f, 1, &sink); }},
        {"ZeroPressureGauge 2", [&] { return o.ZeroPressureGauge(2); }},
        {"CalibratePressureScale 1.0625 3",
         [&] { return o.CalibratePressureScale(1.0625f, 3, &sink); }},
        {"ResetPressureCalibration 0", [&] { return o.ResetPressureCalibration(0, &sink); }},
        {"CalibrateVolumeOffset 5 1", [&] { return o.CalibrateVolumeOffset(start, 5, 1); }},
        {"CalibrateVolumeScale 97.25 0 2",
         [&] { return o.CalibrateVolumeScale(start, 97.25f, 0, 2); }},
        {"Continue 1", [&] { return o.Continue(1); }},
        {"Cancel 2", [&] { return o.Cancel(2); }},
        {"DoneToIdle 3", [&] { return o.DoneToIdle(3); }},
        {"StartAnalysis 4", [&] { return o.StartAnalysis(start, 4); }},
        {"ReqAnalysisData 4", [&] { return o.ReqAnalysisData(4, &sink); }},
        {"ReqRepeatData 5", [&] { return o.ReqRepeatData(5, &sink); }},
        {"ReqP1EquilData 77 2", [&] { return o.ReqP1EquilData(77, 2, &sink); }},
        {"ReqP2EquilData 4000000000 5", [&] { return o.ReqP2EquilData(4000000000u, 5, &sink); }},
    };
    // Makes a request that is added to the reference but not to this table fail the test. Only the
    // counts are compared here; the names are checked one by one in the lookup.
    ASSERT_EQ(aCases.size(), std::size(NChanFERef::kRequests));
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SMessage const& g =
            Golden(std::begin(NChanFERef::kRequests), std::end(NChanFERef::kRequests), c.m_pszName);
        std::size_t const uiBefore = t.Far(g.m_iChannel).m_aReceived.size();
        EXPECT_TRUE(c.m_fnCall());
        // Fatal, because without a new message the call to back() below would read the previous
        // request or an empty list.
        ASSERT_TRUE(t.RunUntil([&] { return t.Far(g.m_iChannel).m_aReceived.size() > uiBefore; }));
        CRecordingChannel::SMessage const& sent = t.Far(g.m_iChannel).m_aReceived.back();
        EXPECT_EQ(sent.m_ubID, g.m_iID);
        EXPECT_EQ(sent.m_Data, Bytes(g));
    }
    // The total over all three channels shows that no call sent a second message or one on a wrong
    // channel.
    EXPECT_EQ(t.FarCount(), aCases.size());
}

// Each case scripts requests and replies, then compares the log with the expected calls. The rule
// under test is that a reply goes to the sink that has waited longest, whatever the reply's kind.
TEST(ChannelEndpoints, RepliesReachTheSinksOfTheirRequestsInOrder)
{
    struct SCase
    {
        char const* m_pszName;
        std::function<void(SRig&, COperSink&, COperSink&)> m_fnSteps;
        std::vector<SExpected> m_aCalls;
    };
    std::vector<SCase> const aCases = {
        {"two ReqOperState answered in order",
         [](SRig& t, COperSink& a, COperSink& b)
         {
             t.m_Oper.ReqOperState(&a);
             t.m_Oper.ReqOperState(&b);
             t.Reply({"state", "state2"});
         },
         {{"A", "RcvOperState", "state"}, {"B", "RcvOperState", "state2"}}},
        {"a 531-byte reply 100 is dropped and its sink kept",
         [](SRig& t, COperSink& a, COperSink&)
         {
             t.m_Oper.ReqOperState(&a);
             t.Reply({"state531"});
             // The sink must still be waiting: had the bad reply used up its place in the ring,
             // the good one that follows would reach nobody.
             EXPECT_TRUE(a.IsPending());
             t.Reply({"state"});
         },
         {{"A", "RcvOperState", "state"}}},
        {"reply 103 with all counts 0 (20 bytes): five empty vectors",
         [](SRig& t, COperSink& a, COperSink&)
         {
             t.m_Oper.ReqZeroVolumeReportData(0, 1, &a);
             t.Reply({"zero0"});
         },
         {{"A", "RcvZeroVolumeReportData", "zero0"}}},
        {"reply 105 with five counts of 3 (71 bytes)",
         [](SRig& t, COperSink& a, COperSink&)
         {
             // The 71 bytes are five 4-byte counts (20), three vectors of three floats (36), three
             // 4-byte words (12) and three single bytes (3).
             t.m_Oper.ReqAnalysisData(0, &a);
             t.Reply({"analysis3"});
         },
         {{"A", "RcvAnalysisData", "analysis3"}}},
        {"reply 107 with n = 0",
         [](SRig& t, COperSink& a, COperSink&)
         {
             t.m_Oper.ReqP2EquilData(9, 0, &a);
             t.Reply({"equil0"});
         },
         {{"A", "RcvEquilData", "equil0"}}},
        {"the write position wraps from 31 to 0",
         [](SRig& t, COperSink& a, COperSink& b)
         {
             // Each round adds one request and answers it, so the write position moves from 0 to
             // 31 while the ring never holds more than one entry.
             for (int i = 0; i < 31; ++i)
             {
                 t.m_Oper.ReqOperState(&a);
                 t.Reply({"state"});
             }
             ASSERT_EQ(t.m_Oper.GetRing().WritePosition(), 31u);
             // Drops the 31 warm-up calls, so the expected list names only the two around the
             // wrap. Those requests take positions 31 and 0, which leaves the write position at 1.
             t.m_Log.clear();
             t.m_Oper.ReqOperState(&a);
             t.m_Oper.ReqOperState(&b);
             EXPECT_EQ(t.m_Oper.GetRing().WritePosition(), 1u);
             t.Reply({"state", "state2"});
         },
         {{"A", "RcvOperState", "state"}, {"B", "RcvOperState", "state2"}}},
        {"a destroyed sink's reply is consumed without a call",
         [](SRig& t, COperSink&, COperSink& b)
         {
             {
                 COperSink gone(t.m_Log, "gone");
                 t.m_Oper.ReqCalibration(0, &gone);
                 t.m_Oper.ReqOperState(&b);
             }
             // "cal" uses up the place left by the destroyed sink. If that place had vanished with
             // the sink, the replies would be off by one and "cal" would go to b.
             t.Reply({"cal", "state"});
         },
         {{"B", "RcvOperState", "state"}}},
        {"malformed replies and unknown ids leave the ring as it was",
         [](SRig& t, COperSink& a, COperSink&)
         {
             t.m_Oper.ReqAnalysisData(0, &a);
             // The first four must leave a's place alone. If any of them took it, the valid reply
             // at the end would find no sink.
             t.Reply({"analysisPastEnd", "analysis19", "unknown", "equilShort", "analysis3"});
         },
         {{"A", "RcvAnalysisData", "analysis3"}}},
        {"a reply with nothing pending reaches nobody and moves nothing",
         [](SRig& t, COperSink& a, COperSink&)
         {
             // If this early reply moved the read position, the request made next would be missed.
             // Answering that one with "state2" shows which of the two replies got through.
             t.Reply({"state"});
             t.m_Oper.ReqOperState(&a);
             t.Reply({"state2"});
         },
         {{"A", "RcvOperState", "state2"}}},
        {"each reply kind reaches its operation",
         [](SRig& t, COperSink& a, COperSink& b)
         {
             t.m_Oper.ReqCalibration(0, &a);
             t.m_Oper.ReqScaleVolumeReportData(0, 0, &b);
             t.m_Oper.ReqRepeatData(0, &a);
             t.m_Oper.ReqP1EquilData(3, 0, &b);
             // Answered by "log" below, not by a state: the ring's order picks the sink, while the
             // reply's id picks the callback.
             t.m_Oper.ReqOperState(&a);
             t.Reply({"cal", "scale3", "repeat3", "equil2", "log"});
         },
         {{"A", "RcvCalibration", "cal"},
          {"B", "RcvScaleVolumeReportData", "scale3"},
          {"A", "RcvRepeatData", "repeat3"},
          {"B", "RcvEquilData", "equil2"},
          {"A", "RcvLogData", "log"}}},
        {"a sink queues its next request from inside its reply",
         [](SRig& t, COperSink& a, COperSink&)
         {
             int iPolls = 0;
             a.m_fnOnReply = [&]
             {
                 // Only the first reply asks again. A request from the second one would stay
                 // unanswered and break the check for an empty ring.
                 if (++iPolls == 1)
                     t.m_Oper.ReqOperState(&a);
             };
             t.m_Oper.ReqOperState(&a);
             t.Reply({"state", "state2"});
             // The hook refers to iPolls, which ends with this lambda, while the sink lives on in
             // the caller.
             a.m_fnOnReply = nullptr;
         },
         {{"A", "RcvOperState", "state"}, {"A", "RcvOperState", "state2"}}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // A fresh rig for each case starts the ring at position 0 with an empty log. The sinks
        // come after it and so are destroyed first.
        SRig t;
        COperSink a(t.m_Log, "A");
        COperSink b(t.m_Log, "B");
        c.m_fnSteps(t, a, b);
        ExpectCalls(t.m_Log, c.m_aCalls);
        // Holds for all cases: the scripts answer every request that was accepted, so nothing may
        // be left waiting.
        EXPECT_EQ(t.m_Oper.GetRing().Pending(), 0u);
        EXPECT_FALSE(a.IsPending());
        EXPECT_FALSE(b.IsPending());
    }
}

TEST(ChannelEndpoints, InitialisationAndManualRepliesReachTheirSinks)
{
    SRig t;
    CSink init(t.m_Log, "I");
    CManualSink manual(t.m_Log, "M");
    t.m_Init.ReqInstConfig(&init);
    t.m_Manual.ReqFullStatus(&manual);
    // Wrong sizes first: a channel-3 record on channel 2, and nothing at all on channel 1.
    t.Far(2).Send(100, Bytes(GoldenReply("state")));
    // These two go out ahead of the good replies on the same channels. If either were accepted or
    // used up a pending sink, the expected calls below would not match.
    t.Far(1).Send(100, {});
    t.Reply({"status", "config"});
    ExpectCalls(t.m_Log, {{"M", "FullStatus", "status"}, {"I", "RcvInstConfig", "config"}});
}

TEST(ChannelEndpoints, ALinkResetReleasesEveryPendingSinkWithoutACall)
{
    SRig t;
    COperSink a(t.m_Log, "A");
    COperSink b(t.m_Log, "B");
    CManualSink manual(t.m_Log, "M");
    t.m_Oper.ReqOperState(&a);
    t.m_Oper.ReqCalibration(0, &b);
    t.m_Manual.ReqFullStatus(&manual);
    // Waits until the far end has all three requests, so the reset strikes while replies are owed
    // and not while requests are still queued.
    ASSERT_TRUE(t.RunUntil([&] { return t.FarCount() == 3; }));
    t.Connect();
    // Sinks learn of the reset only by no longer being pending; none of their callbacks is called.
    EXPECT_TRUE(t.m_Log.empty());
    EXPECT_FALSE(a.IsPending());
    EXPECT_FALSE(b.IsPending());
    EXPECT_FALSE(manual.IsPending());
    EXPECT_EQ(t.m_Oper.GetRing().Pending(), 0u);
    // A reply to a request from before the reset finds nobody; the next request's own
    // reply reaches its sink.
    t.Reply({"cal"});
    t.m_Oper.ReqOperState(&b);
    t.Reply({"state"});
    ExpectCalls(t.m_Log, {{"B", "RcvOperState", "state"}});
}

// The link stops before a unit's start-up takes it down: a request on its way out comes back
// to its endpoint and is freed (LeakSanitizer sees one left behind), and nobody waits on.
TEST(ChannelEndpoints, AStoppedLinkFreesTheRequestsOnTheirWayAndReleasesTheSinks)
{
    SRig t;
    CManualSink manual(t.m_Log, "M");
    ASSERT_TRUE(t.m_Manual.ReqSetBusyLED(1, 0)); // under way: the medium is not run
    ASSERT_TRUE(t.m_Manual.ReqFullStatus(&manual));
    t.m_Link.Stop();
    EXPECT_TRUE(t.m_Manual.IsSendQueueEmpty());
    EXPECT_FALSE(manual.IsPending());
    EXPECT_EQ(t.m_Manual.GetRing().Pending(), 0u);
    // A request without a sink is still accepted after the stop but goes nowhere. The count of
    // zero below covers it and the two earlier requests.
    EXPECT_TRUE(t.m_Oper.Continue(0));
    t.Settle();
    EXPECT_EQ(t.FarCount(), 0u);
    EXPECT_TRUE(t.m_Log.empty());
}

// Fills the ring with one sink waiting 32 times, then follows how a single reply makes room for
// one more request.
TEST(ChannelEndpoints, ThirtyTwoPendingSinksRefuseTheNextRequestUntilAReplyComes)
{
    SRig t;
    COperSink a(t.m_Log, "A");
    COperSink b(t.m_Log, "B");
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(t.m_Oper.ReqOperState(&a));
    EXPECT_FALSE(t.m_Oper.ReqOperState(&b));
    // A refused request must not leave its sink marked as waiting, since no reply would ever
    // release it.
    EXPECT_FALSE(b.IsPending());
    // Requests without a sink still go.
    EXPECT_TRUE(t.m_Oper.Continue(0));
    t.Settle();
    // 32 state requests and one Continue: the refused request was not sent.
    EXPECT_EQ(t.Far(3).m_aReceived.size(), 33u);
    t.Reply({"state"});
    EXPECT_TRUE(t.m_Oper.ReqOperState(&b));
    // One reply has already been used, so 31 places belong to a and the last to b. Replies 0 to 30
    // go to a and reply 31, the only "state2", goes to b.
    for (int i = 0; i < 32; ++i)
        t.Far(3).Send(100, Bytes(GoldenReply(i == 31 ? "state2" : "state")));
    t.Settle();
    // One reply before b's request and 32 after it.
    ASSERT_EQ(t.m_Log.size(), 33u);
    for (std::size_t ui = 0; ui < 32; ++ui)
        EXPECT_EQ(t.m_Log[ui].m_sSink, "A");
    ExpectCalls({t.m_Log.back()}, {{"B", "RcvOperState", "state2"}});
}

TEST(ChannelEndpoints, AFullSendQueueRefusesARequestAndLeavesTheRingAlone)
{
    SRig t;
    COperSink a(t.m_Log, "A");
    // Nothing moves while the medium is not run: the transport's queue fills.
    int iQueued = 0;
    // The limit of 100 only keeps the loop from running forever if the queue never refuses.
    while (iQueued < 100 && t.m_Oper.Continue(0))
        ++iQueued;
    EXPECT_EQ(iQueued, 64);
    EXPECT_FALSE(t.m_Oper.ReqCalibration(0, &a));
    EXPECT_FALSE(a.IsPending());
    // The sink must not stay in the ring when its request could not be queued, or it would take
    // the reply meant for a later request.
    EXPECT_EQ(t.m_Oper.GetRing().Pending(), 0u);
    ASSERT_TRUE(t.RunUntil([&] { return t.Far(3).m_aReceived.size() == 64; }));
    EXPECT_TRUE(t.m_Oper.ReqCalibration(0, &a));
    t.Reply({"cal"});
    ExpectCalls(t.m_Log, {{"A", "RcvCalibration", "cal"}});
    // The 64 queued requests and the one accepted after the queue drained; the refused one never
    // went out.
    EXPECT_EQ(t.Far(3).m_aReceived.size(), 65u);
}

// Covers both lifetimes: an endpoint that dies while a sink waits on it, and a sink that moves to
// a second endpoint while the first still owes it a reply.
TEST(ChannelEndpoints, SinksAndEndpointsMayGoInEitherOrder)
{
    SRig t;
    // An endpoint of another link, which is never brought up.
    CScriptedPhysical otherPhysical(true, true);
    CCommDataLink otherLink(&otherPhysical);
    COperSink kept(t.m_Log, "kept");
    {
        CComOperFE gone(&otherLink);
        gone.ReqOperState(&kept);
        EXPECT_TRUE(kept.IsPending());
    }
    // The endpoint went first, so it must have cleared the sink's pending state on its way out.
    EXPECT_FALSE(kept.IsPending());
    // Waiting at a second endpoint lets go of the first, which would otherwise keep a
    // pointer to a sink that remembers only the second.
    t.m_Oper.ReqOperState(&kept);
    {
        CComOperFE other(&otherLink);
        other.ReqOperState(&kept);
        // The first endpoint forgets the sink but keeps its place in the ring, because the reply
        // to that request is still to come and must be matched to it.
        EXPECT_EQ(t.m_Oper.GetRing().Pending(), 1u);
    }
    EXPECT_FALSE(kept.IsPending());
    // This reply uses up the place that no longer has a sink, so nothing is logged.
    t.Reply({"state"});
    EXPECT_TRUE(t.m_Log.empty());
}
