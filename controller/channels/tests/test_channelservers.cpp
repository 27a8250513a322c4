// The servers of channels 1-3 behind a complete data link, with the desktop side's link stack
// on a simulated reliable medium and the fake clock; the keypad object writes into real key
// pipes, which the tests read back as a module's control process would.
#include "channeltestsupport.h"
#include "cominitbe.h"
#include "commanualbe.h"
#include "comoperbe.h"
#include "keycode.h"
#include "linkharness.h"
#include "operation.h"
#include "protorecords.h"
#include "scrlogmonitor.h"
#include "sharedsetup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>

using namespace NChannelTest;
using NLinkTest::CRecordingChannel;
using NLinkTest::CSimMedium;
using NLinkTest::SStack;
using TBytes = NChannelTest::TBytes;

namespace
{
using SAMState = CComOperTypes::SOperationAMState;

// Spells a word out in wire order, lowest byte first, whatever the host's own order: 4 becomes 4,
// 0, 0, 0.
TBytes U32(std::uint32_t ul)
{
    return {static_cast<unsigned char>(ul), static_cast<unsigned char>(ul >> 8),
            static_cast<unsigned char>(ul >> 16), static_cast<unsigned char>(ul >> 24)};
}

// Sends the float's bit pattern, not its converted value: 1.0f is 0x3F800000 and goes out as 0, 0,
// 0x80, 0x3F.
TBytes F32(float f)
{
    std::uint32_t ul;
    std::memcpy(&ul, &f, 4);
    return U32(ul);
}

std::uint32_t AsU32(TBytes const& v, std::size_t i)
{
    // at() turns a reply that is too short into a failed test instead of a read past its end. The
    // top byte is cast first because shifting a promoted int by 24 could run into the sign bit.
    return v.at(i) | (v.at(i + 1) << 8) | (v.at(i + 2) << 16) |
           (static_cast<std::uint32_t>(v.at(i + 3)) << 24);
}

float AsF32(TBytes const& v, std::size_t i)
{
    std::uint32_t const ul = AsU32(v, i);
    float f;
    std::memcpy(&f, &ul, 4);
    return f;
}

// Joins the parts of a request. The left side is taken by value, so it can be extended and
// returned without touching the caller's bytes.
TBytes operator+(TBytes a, TBytes const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class TRecord> TBytes Image(TRecord const& r)
{
    return TBytes(r.m_aubBytes, r.m_aubBytes + TRecord::eSize);
}

// The operation server with its calibration wait in the test's hands.
class CTestOperBE : public CComOperBE
{
public:
    using CComOperBE::CComOperBE;
    // Each wait that the server asked for, in milliseconds and in order. No time passes in this
    // override, so a test can count the waits without spending them.
    std::vector<unsigned long> m_vulWaits;
    // Runs inside each wait, where a test can play the module's control process changing the
    // status block. When empty, the wait is only recorded.
    std::function<void()> m_fnDuringWait;

protected:
    void Wait(unsigned long ulMs) override
    {
        m_vulWaits.push_back(ulMs);
        if (m_fnDuringWait)
            m_fnDuringWait();
    }
};

// Joins a desktop-side link stack to the three channel servers over a simulated medium. Requests
// go in through the desktop's recording channels and replies are collected there, while the keys
// are read from the slots' pipes. SetUp has to bring the link up before a test sends anything.
class ChannelServers : public ::testing::Test
{
protected:
    // The desktop stack sits on side 0 of the medium with channels 1 to 3, and the controller's
    // link on side 1. Slots from uiSlots upwards get no blocks, so the servers treat them as
    // absent.
    explicit ChannelServers(unsigned uiSlots = 3)
        : m_Slots(uiSlots), m_Medium(CSimMedium::eReliable),
          m_Desktop(m_Medium.Side(0), {1, 2, 3}, true), m_Link(&m_Medium.Side(1)),
          m_Init(&m_Link, m_Slots.m_Link),
          m_Manual(&m_Link, m_Slots.m_pKeyPad.get(), m_Slots.m_Link),
          m_Oper(&m_Link, m_Slots.m_pKeyPad.get(), m_Slots.m_Link)
    {
        std::vector<SAMStatus::EPresence> v(uiSlots, SAMStatus::ePresent);
        // Every slot with blocks begins as present; tests that need another state overwrite it
        // before their first request.
        m_Slots.SetPresence(v);
        for (unsigned ui = 0; ui < uiSlots; ++ui)
        {
            SAMStatus& s = *m_Slots[ui].m_Status.Get();
            // The serial numbers become "S0", "S1" and so on. Only two characters are written,
            // since the cleared block already ends the text.
            s.m_szSerialNumber[0] = 'S';
            s.m_szSerialNumber[1] = static_cast<char>('0' + ui);
            s.m_iChamberVolume = 10;
            // The character '0' and not the number 0: its low four bits are clear, so no option is
            // reported.
            s.m_ulOptionBits = '0';
            s.m_ulBusyLight = '0';
        }
    }

    void SetUp() override
    {
        m_Desktop.m_Link.Init();
        // The limit is simulated time, which the medium's run moves on, so a link that does not
        // come up fails here without a real minute's wait.
        ASSERT_TRUE(NLinkTest::RunUntil(
            m_Medium, [&] { return m_Desktop.m_pMonitor->m_iLinkUp > 0; }, 60000));
    }

    CRecordingChannel& Channel(int i) { return m_Desktop.Channel(i); }

    // Sends a request; true with the first reply when one arrives.
    bool Request(int iChannel, unsigned char ubID, TBytes const& data,
                 CRecordingChannel::SMessage* pReply = nullptr, std::uint32_t ulMaxMs = 2000)
    {
        CRecordingChannel& channel = Channel(iChannel);
        // Taken before sending, so it is both the old count and the index of the reply to this
        // request.
        std::size_t const uiBefore = channel.m_aReceived.size();
        channel.Send(ubID, data);
        bool const fReplied = NLinkTest::RunUntil(
            m_Medium, [&] { return channel.m_aReceived.size() > uiBefore; }, ulMaxMs);
        // pReply is left untouched when nothing arrives, so a caller that goes on to read it must
        // assert the result first.
        if (fReplied && pReply)
            *pReply = channel.m_aReceived[uiBefore];
        return fReplied;
    }
    // A request that gets no reply: run until the server has had it.
    void Command(int iChannel, unsigned char ubID, TBytes const& data)
    {
        // Besides giving the server 200 ms to act, this checks that the request really has no
        // answer; a request that does get one needs Request instead.
        EXPECT_FALSE(Request(iChannel, ubID, data, nullptr, 200));
    }

    SSharedAnalysisInfo& Running(unsigned ui)
    {
        // The data set that starts, calibrations and state replies work on. Setting its operation
        // to eNone is how the tests play a module that has finished.
        return m_Slots[ui].m_Shared->m_asAnalysis[STaskUIShared::eRunningOperation];
    }

    // The clock comes first, so it is there before the medium, the links and the servers are built
    // and is destroyed after them. The servers at the end in turn go before the link and the slots
    // that they refer to.
    NLinkTest::CFakeClock m_Clock;
    CSlots m_Slots;
    CSimMedium m_Medium;
    SStack m_Desktop;
    CCommDataLink m_Link;
    CComInitBE m_Init;
    CComManualBE m_Manual;
    CTestOperBE m_Oper;
};

// A calibration that a module takes: the factory's offsets and scale, calibrated once.
CComOperTypes::SCalibration GoodCalibration()
{
    using C = CComOperTypes::SCalibration;
    // The offsets are whole and the scale positive because the acceptance check refuses a zero or
    // negative value in any of these three. Tests begin with this record and change one field, so
    // that the change alone decides the outcome.
    C record;
    record.Set(C::cfPressureOffset, 635813.0f);
    record.Set(C::clPressureOffsetTime, 1765432100);
    record.Set(C::cfPressureScale, 2.56e-6f);
    record.Set(C::cfTemperatureOffset, 1427188.0f);
    for (std::size_t ui = 0; ui < 3; ++ui)
    {
        record.Set(C::cfCellVolume, 11.8427f, C::CupBase(ui));
        record.Set(C::cfExpansionVolume, 8.5913f, C::CupBase(ui));
    }
    return record;
}

TBytes Start(float fSampleMass)
{
    // Sets only the sample mass and the cycle count. The mass lets a test tell one start image
    // from another when it compares the bytes in a pipe.
    CComOperTypes::SStartAnalysis start;
    start.Set(CComOperTypes::SStartAnalysis::cfSampleMass, fSampleMass);
    start.Set(CComOperTypes::SStartAnalysis::clNumberOfCycles, 5);
    return Image(start);
}
} // namespace

// ---- channel 1 ----

TEST_F(ChannelServers, ConfigurationWaitsUntilEveryModuleIsKnown)
{
    using P = SAMStatus;
    // Each case gives the presence of slots 0 to 2 and the status and count expected in the reply.
    // Slots 3 to 5 have no blocks in this fixture.
    struct SCase
    {
        std::vector<P::EPresence> m_vPresence;
        std::uint32_t m_ulStatus;
        std::uint32_t m_ulCount;
    } const aCases[] = {
        {{P::ePresenceUnknown, P::ePresenceUnknown, P::ePresenceUnknown}, 0, 0},
        {{P::ePresent, P::ePresenceUnknown, P::ePresent}, 0, 0},
        {{P::ePresent, P::ePresent, P::eAbsent}, 1, 2},
        // The walk stops at the first absent module; a later unknown one does not matter.
        {{P::ePresent, P::eAbsent, P::ePresenceUnknown}, 1, 1},
        {{P::eAbsent, P::ePresent, P::ePresent}, 1, 0},
        // Three slots with blocks, the other three without: as good as absent.
        {{P::ePresent, P::ePresent, P::ePresent}, 1, 3},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.m_vPresence));
        m_Slots.SetPresence(c.m_vPresence);
        CRecordingChannel::SMessage reply;
        ASSERT_TRUE(Request(1, CComInitTypes::eReqInstConfig, {}, &reply));
        EXPECT_EQ(reply.m_ubID, CComInitTypes::eRcvInstConfig);
        ASSERT_EQ(reply.m_Data.size(), 344u);
        EXPECT_EQ(AsU32(reply.m_Data, 0), c.m_ulStatus);
        // The count is compared only once the status says ready, so the zero counts in the first
        // two cases are just placeholders.
        if (c.m_ulStatus == 1)
        {
            EXPECT_EQ(AsU32(reply.m_Data, 4), c.m_ulCount);
        }
    }
}

TEST_F(ChannelServers, ConfigurationNamesEachPresentModule)
{
    m_Slots[1].m_Status->m_iChamberVolume = 100;
    // '0' + 8 is the character '8', 0x38. Bit 3 is set and bits 0 and 1 are clear, which gives
    // high pressure without temperature control.
    m_Slots[1].m_Status->m_ulOptionBits = '0' + 8;
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(1, CComInitTypes::eReqInstConfig, {}, &reply));
    CComInitTypes::SInstConfig config;
    // The reply is laid into the record type that the server fills, so the fields are read back
    // through the same descriptors and not by byte offsets.
    std::memcpy(config.m_aubBytes, reply.m_Data.data(), 344);
    EXPECT_EQ(config.Get(CComInitTypes::SInstConfig::culModuleCount), 3u);
    CComInitTypes::SInstModule const m1 = config.GetModule(1);
    EXPECT_EQ(m1.GetSerialNumber(), "S1");
    EXPECT_EQ(m1.GetVersion(), "1.1");
    EXPECT_EQ(m1.Get(CComInitTypes::SInstModule::culChamberVolume), 100u);
    EXPECT_EQ(m1.Get(CComInitTypes::SInstModule::culHighPressure), 1u);
    EXPECT_EQ(m1.Get(CComInitTypes::SInstModule::culTemperatureControl), 0u);
}

// ---- channel 2 ----

TEST_F(ChannelServers, FullStatusCountsAndDescribesThePresentModules)
{
    // Module 1 is used, not 0, so that a wrong entry size or base would show up in the offsets
    // below.
    SAMStatus& s = *m_Slots[1].m_Status.Get();
    s.m_aulValves[SAMStatus::eValveExpansion] = 1;
    s.m_ulBusyLight = '1';
    s.m_fPressure = 17.5f;
    s.m_fTemperature = 24.0f;
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(2, CComManualTypes::eReqFullStatus, {}, &reply));
    EXPECT_EQ(reply.m_ubID, CComManualTypes::eFullStatus);
    ASSERT_EQ(reply.m_Data.size(), 388u);
    EXPECT_EQ(AsU32(reply.m_Data, 0), 3u);
    // The count takes 4 bytes and each entry 64. Within an entry the four valves take bytes 0 to
    // 15, the busy LED is at 16, the pressure at 20 and the temperature at 24.
    std::size_t const uiModule1 = 4 + 64;
    EXPECT_EQ(AsU32(reply.m_Data, uiModule1 + 0), 0u);
    EXPECT_EQ(AsU32(reply.m_Data, uiModule1 + 4), 1u);
    EXPECT_EQ(AsU32(reply.m_Data, uiModule1 + 16), 1u);
    EXPECT_EQ(AsF32(reply.m_Data, uiModule1 + 20), 17.5f);
    EXPECT_EQ(AsF32(reply.m_Data, uiModule1 + 24), 24.0f);

    // A busy-LED character that is no state keeps the value last sent.
    s.m_ulBusyLight = '?';
    ASSERT_TRUE(Request(2, CComManualTypes::eReqFullStatus, {}, &reply));
    EXPECT_EQ(AsU32(reply.m_Data, uiModule1 + 16), 1u);
}

TEST_F(ChannelServers, StateRepliesCountNothingWithModuleZeroAbsent)
{
    // Counting stops at the first module that is not present, so with module 0 absent the two
    // present ones behind it do not count.
    m_Slots.SetPresence({SAMStatus::eAbsent, SAMStatus::ePresent, SAMStatus::ePresent});
    struct SCase
    {
        int m_iChannel;
        unsigned char m_ubID;
        std::size_t m_uiSize;
        // Where the count stands: the configuration reply has its status word first, while the
        // other two begin with the count.
        std::size_t m_uiCountAt;
    } const aCases[] = {
        {1, CComInitTypes::eReqInstConfig, 344, 4},
        {2, CComManualTypes::eReqFullStatus, 388, 0},
        {3, CComOperTypes::eReqOperState, 532, 0},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iChannel);
        CRecordingChannel::SMessage reply;
        ASSERT_TRUE(Request(c.m_iChannel, c.m_ubID, {}, &reply));
        ASSERT_EQ(reply.m_Data.size(), c.m_uiSize);
        EXPECT_EQ(AsU32(reply.m_Data, c.m_uiCountAt), 0u);
    }
}

TEST_F(ChannelServers, ManualRequestsBecomeKeysInTheModulesPipe)
{
    using M = CComManualTypes;
    // Except for close all, which is the module byte alone, each payload is a word and then the
    // module byte. Opening gives 128 plus the valve and closing 132 plus the valve, so closing
    // vent (2) gives 134. The LED keys run downwards, 139 less the state. Any answer but 0 means
    // yes. Valves above 3 and LED states above 2 give no key, and -1 arrives as a huge unsigned
    // number.
    struct SCase
    {
        char const* m_pszName;
        unsigned char m_ubID;
        TBytes m_Payload;
        TBytes m_Keys; // in module 2's pipe
    } const aCases[] = {
        {"open fill", M::eReqOpenValve, U32(0) + TBytes{2}, {128}},
        {"open bypass", M::eReqOpenValve, U32(3) + TBytes{2}, {131}},
        {"open valve 4", M::eReqOpenValve, U32(4) + TBytes{2}, {}},
        {"open valve -1", M::eReqOpenValve, U32(0xFFFFFFFF) + TBytes{2}, {}},
        {"close expansion", M::eReqCloseValve, U32(1) + TBytes{2}, {133}},
        {"close vent", M::eReqCloseValve, U32(2) + TBytes{2}, {134}},
        {"close valve 9", M::eReqCloseValve, U32(9) + TBytes{2}, {}},
        {"close all", M::eReqCloseAllValves, {2}, {136}},
        {"LED 0", M::eReqSetBusyLED, U32(0) + TBytes{2}, {139}},
        {"LED 1", M::eReqSetBusyLED, U32(1) + TBytes{2}, {138}},
        {"LED 2", M::eReqSetBusyLED, U32(2) + TBytes{2}, {137}},
        {"LED 3", M::eReqSetBusyLED, U32(3) + TBytes{2}, {}},
        {"answer yes", M::eReqQueryResponse, U32(5) + TBytes{2}, {140}},
        {"answer no", M::eReqQueryResponse, U32(0) + TBytes{2}, {141}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        Command(2, c.m_ubID, c.m_Payload);
        // Reading empties all the pipes, so each case starts with none of the previous one's keys.
        std::vector<TBytes> const vKeys = m_Slots.TakeAllKeys();
        EXPECT_EQ(vKeys[2], c.m_Keys);
        EXPECT_TRUE(vKeys[0].empty() && vKeys[1].empty());
    }
}

// ---- module numbers ----

TEST_F(ChannelServers, BadOrAbsentModuleNumbersAreIgnored)
{
    using O = CComOperTypes;
    using M = CComManualTypes;
    m_Slots[1].m_Status->m_ePresence = SAMStatus::eAbsent; // absent: its process never reads
    // 6 is the first number past the last slot, 0xFF and 0x80 would be negative as signed bytes,
    // and 200 is far outside. Module 1 has its blocks and a working pipe and is refused only
    // because it is absent.
    unsigned char const aubModules[] = {0xFF, 6, 0x80, 200, 1};
    CComOperTypes::SCalibration const calibration;
    for (unsigned char ubModule : aubModules)
    {
        SCOPED_TRACE(static_cast<int>(ubModule));
        TBytes const m{ubModule};
        // The module byte is not in the same place in every request: some end with it, the report
        // requests begin with it, and the volume calibrations carry it before their last byte.
        struct SCase
        {
            int m_iChannel;
            unsigned char m_ubID;
            TBytes m_Payload;
        } const aCases[] = {
            {2, M::eReqOpenValve, U32(0) + m},
            {2, M::eReqCloseValve, U32(0) + m},
            {2, M::eReqCloseAllValves, m},
            {2, M::eReqSetBusyLED, U32(1) + m},
            {2, M::eReqQueryResponse, U32(1) + m},
            {3, O::eReqLogData, TBytes{0, 0} + m},
            {3, O::eReqCalibration, m},
            {3, O::eReqZeroVolumeReportData, m + TBytes{0}},
            {3, O::eReqScaleVolumeReportData, m + TBytes{0}},
            {3, O::eSendCalibration, Image(calibration) + m},
            {3, O::eCalibrateTemperatureOffset, F32(20) + m},
            {3, O::eZeroPressureGauge, m},
            {3, O::eCalibratePressureScale, F32(100) + m},
            {3, O::eResetPressureCalibration, m},
            {3, O::eCalibrateVolumeOffset, Start(1) + m + TBytes{1}},
            {3, O::eCalibrateVolumeScale, Start(1) + F32(5) + m + TBytes{1}},
            {3, O::eContinue, m},
            {3, O::eCancel, m},
            {3, O::eDoneToIdle, m},
            {3, O::eStartAnalysis, Start(1) + m},
            {3, O::eReqAnalysisData, m},
            {3, O::eReqRepeatData, m},
            {3, O::eReqP1EquilData, U32(0) + m},
            {3, O::eReqP2EquilData, U32(0) + m},
        };
        for (SCase const& c : aCases)
        {
            SCOPED_TRACE(static_cast<int>(c.m_ubID));
            // Command also checks that there is no reply, so a request for data of a bad module
            // must stay unanswered.
            Command(c.m_iChannel, c.m_ubID, c.m_Payload);
        }
        for (TBytes const& v : m_Slots.TakeAllKeys())
            EXPECT_TRUE(v.empty());
        // A calibration for a module that is not there must not hold the server up in a wait.
        EXPECT_TRUE(m_Oper.m_vulWaits.empty());
        for (unsigned ui = 0; ui < m_Slots.Count(); ++ui)
        {
            // No slot may be marked as started, neither in the server's own flag nor in the shared
            // data set, or a later state reply would show it as running or finished.
            EXPECT_EQ(m_Oper.DoneFlag(ui), CComOperBE::eDoneIdle);
            EXPECT_EQ(Running(ui).m_eOperation, NOperation::eNone);
        }
    }
}

// ---- channel 3 ----

TEST_F(ChannelServers, StartAnalysisIsRunningAtOnceThenFinishedThenIdle)
{
    // The same image serves for the request and for the expected pipe content, with the module
    // byte added only to the request.
    TBytes const start = Start(4.25f);
    Command(3, CComOperTypes::eStartAnalysis, start + TBytes{1});
    EXPECT_EQ(m_Slots[1].TakeKeys(), TBytes{142} + start);

    auto status = [&](unsigned uiModule)
    {
        CRecordingChannel::SMessage reply;
        EXPECT_TRUE(Request(3, CComOperTypes::eReqOperState, {}, &reply));
        // The status word is 64 bytes into a module's 88-byte image, after the 4-byte count: for
        // module 1 that is byte 156.
        return AsU32(reply.m_Data, 4 + 88 * uiModule + 64);
    };
    // Before the module's control process has even read its key.
    EXPECT_EQ(status(1), SAMState::eStatusRunning);
    EXPECT_EQ(status(0), SAMState::eStatusIdle);
    // The analyzer is done and back to idle: finished until the desktop program says so.
    Running(1).m_eOperation = NOperation::eNone;
    // Finished is the combination of a data set without an operation and the server's own flag
    // still saying started. eDoneToIdle clears that flag, which turns the same data set into idle.
    EXPECT_EQ(status(1), SAMState::eStatusFinished);
    Command(3, CComOperTypes::eDoneToIdle, {1});
    EXPECT_EQ(status(1), SAMState::eStatusIdle);
    // A cancel is reported until the next start.
    Command(3, CComOperTypes::eStartAnalysis, start + TBytes{1});
    Command(3, CComOperTypes::eCancel, {1});
    // The pipe was not read between the start and the cancel, so both messages are still there one
    // after the other. The cancel is escape (27) and then enter (13).
    EXPECT_EQ(m_Slots[1].TakeKeys(), (TBytes{142} + start + TBytes{27, 13}));
    Running(1).m_eOperation = NOperation::eNone;
    // With the operation over, the status would be finished; the cancel takes precedence over
    // that.
    EXPECT_EQ(status(1), SAMState::eStatusCancelled);
    Command(3, CComOperTypes::eStartAnalysis, start + TBytes{1});
    EXPECT_EQ(status(1), SAMState::eStatusRunning);
}

TEST_F(ChannelServers, CommandThatCannotReachItsModuleLeavesNothingRunning)
{
    using O = CComOperTypes;
    // A control process that is gone: its pipe has no reader. (One that only stopped
    // reading still gets its commands queued.) The console process ignores SIGPIPE.
    struct sigaction sIgnore
    {
    };
    struct sigaction sOld
    {
    };
    // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process.
    // Ignored, it makes the write fail with EPIPE, and the server can act on that. The old handler
    // is put back at the end so that other tests keep theirs.
    sIgnore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &sIgnore, &sOld);
    ::close(m_Slots[1].m_aiPipe[0]);
    // Marks the read end as closed, so that the slot's destructor does not close a descriptor
    // number that may have been given out again by then.
    m_Slots[1].m_aiPipe[0] = -1;
    SSharedAnalysisInfo& data = Running(1);
    // Serves as a mark: a start that went through would make the data set its own, so finding 4
    // still there shows that the failed command left it alone.
    data.m_uiCycles = 4; // the last analysis's data stay readable
    struct SCase
    {
        char const* m_pszName;
        unsigned char m_ubID;
        TBytes m_Payload;
        // The last two requests are answered with the calibration even when the module cannot be
        // reached; the first four have no reply either way.
        bool m_fReply;
    } const aCases[] = {
        {"start", O::eStartAnalysis, Start(1) + TBytes{1}, false},
        {"zero gauge", O::eZeroPressureGauge, {1}, false},
        {"volume offset", O::eCalibrateVolumeOffset, Start(1) + TBytes{1, 0}, false},
        {"volume scale", O::eCalibrateVolumeScale, Start(1) + F32(1) + TBytes{1, 0}, false},
        {"reset pressure", O::eResetPressureCalibration, {1}, true},
        {"temperature", O::eCalibrateTemperatureOffset, F32(20) + TBytes{1}, true},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        EXPECT_EQ(Request(3, c.m_ubID, c.m_Payload, nullptr, 200), c.m_fReply);
        EXPECT_EQ(data.m_eOperation, NOperation::eNone);
        EXPECT_EQ(data.m_uiCycles, 4);
        // The flag has to stay idle as well, since a started flag beside an operation of eNone
        // would be reported as finished.
        EXPECT_EQ(m_Oper.DoneFlag(1), CComOperBE::eDoneIdle);
    }
    EXPECT_TRUE(m_Oper.m_vulWaits.empty()) << "no wait for a module that got nothing";
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(3, O::eReqOperState, {}, &reply));
    // Byte 156 is module 1's status word, as 4 + 88 + 64.
    EXPECT_EQ(AsU32(reply.m_Data, 4 + 88 + 64), SAMState::eStatusIdle);
    ::sigaction(SIGPIPE, &sOld, nullptr);
}

TEST_F(ChannelServers, OperationStateCopiesTheImageAndSetsTheReplyFields)
{
    SSharedAnalysisInfo& data = Running(2);
    // These fields belong to the module's process and must come through unchanged, unlike the
    // status set a few lines below.
    data.m_sState.Set(SAMState::culStage, std::uint32_t{SAMState::eStageCycles});
    data.m_sState.Set(SAMState::culProgressCurrent, 4u);
    data.m_sState.Set(SAMState::cfDensity, 2.5f);
    data.m_sState.Set(SAMState::culOperationKind, 0u);
    // 77 stands for whatever the shared image happens to hold: the server works the status out
    // from the operation and must overwrite it.
    data.m_sState.Set(SAMState::culOperationStatus, 77u); // the reply's own field
    data.m_eOperation = NOperation::eAnalysis;
    data.m_uiCycles = 7;
    data.m_uiReportCycles = 2;
    CScrLogMonitor& log = m_Slots[2].m_Shared->m_ControllerLog;
    for (int i = 0; i < 3; ++i)
    {
        // GetNextLog gives access to the record about to be written and StoreNextLog commits it,
        // so each pass adds one log.
        CScrLogRecord r = log.GetNextLog(0);
        r.SetCode(5);
        log.StoreNextLog();
    }
    // The server learns of a module's log only through this call. Modules 0 and 1 get none, which
    // the last check relies on.
    m_Oper.SetLogMonitor(2, &log);
    m_Oper.SetLogMonitor(-1, &log); // ignored
    m_Oper.SetLogMonitor(6, &log);  // ignored

    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqOperState, {}, &reply));
    ASSERT_EQ(reply.m_Data.size(), 532u);
    CComOperTypes::SOperationState state;
    std::memcpy(state.m_aubBytes, reply.m_Data.data(), 532);
    SAMState const m = state.GetModule(2);
    EXPECT_EQ(m.Get(SAMState::culStage), std::uint32_t{SAMState::eStageCycles});
    EXPECT_EQ(m.Get(SAMState::culProgressCurrent), 4u);
    EXPECT_EQ(m.Get(SAMState::cfDensity), 2.5f);
    EXPECT_EQ(m.Get(SAMState::culOperationStatus), std::uint32_t{SAMState::eStatusRunning});
    // Both point counts come from the data set's cycles and the repeat count from its report
    // cycles. The different values 7 and 2 would show a mix-up.
    EXPECT_EQ(m.Get(SAMState::culDataPoints), 7u);
    EXPECT_EQ(m.Get(SAMState::culCurrentDataPoints), 7u);
    EXPECT_EQ(m.Get(SAMState::culRepeatDataPoints), 2u);
    EXPECT_EQ(m.Get(SAMState::culOldestLog), std::uint32_t{log.GetOldestLogNumber()});
    EXPECT_EQ(m.Get(SAMState::culNextLog), std::uint32_t{log.GetNextLogNumber()});
    EXPECT_EQ(log.GetNumLogs(), 3u);
    // Idle modules report the idle kind; no log monitor gives 0.
    SAMState const m0 = state.GetModule(0);
    EXPECT_EQ(m0.Get(SAMState::culOperationKind), std::uint32_t{SAMState::eKindIdle});
    EXPECT_EQ(m0.Get(SAMState::culNextLog), 0u);
}

TEST_F(ChannelServers, OperationsSendTheirKeysAndMarkTheDataSet)
{
    using O = CComOperTypes;
    // The request carries the module byte after the start image, but the pipe message leaves it
    // out. A volume offset is therefore the key 143, the 188 image bytes and the last byte of the
    // request, 190 bytes in all.
    TBytes const start = Start(1.5f);
    struct SCase
    {
        char const* m_pszName;
        unsigned char m_ubID;
        TBytes m_Payload;
        TBytes m_Keys;
        NOperation::EOperation m_eOperation;
        // The expected flag is separate from the operation: resetting the pressure calibration
        // counts as started but does not mark the data set.
        std::uint32_t m_ulDone;
    } const aCases[] = {
        {"continue", O::eContinue, {0}, {13}, NOperation::eNone, CComOperBE::eDoneIdle},
        {"zero gauge",
         O::eZeroPressureGauge,
         {0},
         {26, 13, 13},
         NOperation::eOffsetCalibration,
         CComOperBE::eDoneStarted},
        {"volume offset", O::eCalibrateVolumeOffset, start + TBytes{0, 2},
         TBytes{143} + start + TBytes{2}, NOperation::eOffsetCalibration, CComOperBE::eDoneStarted},
        {"volume scale", O::eCalibrateVolumeScale, start + F32(9.75f) + TBytes{0, 1},
         TBytes{144} + start + F32(9.75f) + TBytes{1}, NOperation::eScaleCalibration,
         CComOperBE::eDoneStarted},
        {"reset pressure",
         O::eResetPressureCalibration,
         {0},
         {147},
         NOperation::eNone,
         CComOperBE::eDoneStarted},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Both marks of the previous case are removed here, so that the values checked below were
        // set by this case alone.
        Running(0).m_eOperation = NOperation::eNone;
        m_Oper.DoneToIdle(0);
        Channel(3).Send(c.m_ubID, c.m_Payload);
        // Some of these requests are answered and others not, so the link is simply run for a
        // while and replies are not judged.
        NLinkTest::RunFor(m_Medium, 200);
        EXPECT_EQ(m_Slots[0].TakeKeys(), c.m_Keys);
        EXPECT_EQ(Running(0).m_eOperation, c.m_eOperation);
        EXPECT_EQ(m_Oper.DoneFlag(0), c.m_ulDone);
    }
}

TEST_F(ChannelServers, AnalysisAndRepeatDataComeFromTheCurrentDataSet)
{
    SSharedAnalysisInfo& data = Running(0);
    data.m_eOperation = NOperation::eAnalysis;
    // Point i gets 20 + i, 10 + i, a constant 25 and 60 * (i + 1) seconds. The differing series
    // let the checks below tell which one ended up in which vector.
    for (int i = 0; i < 3; ++i)
        data.AddDataPoint(i, 20.0f + static_cast<float>(i), 10.0f + static_cast<float>(i), 25.0f,
                          60u * static_cast<unsigned>(i + 1));
    data.m_aubExcluded[1] = 1;
    data.m_uiReportCycles = 2;
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqAnalysisData, {0}, &reply));
    EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvAnalysisData);
    SVectorReply v;
    ASSERT_TRUE(v.Decode(reply.m_Data.data(), reply.m_Data.size()));
    ASSERT_EQ(v.m_F1.Size(), 3u);
    // Index 2 gives 20 + 2 = 22 in the first vector and 60 * 3 = 180 in the time vector, while
    // index 1 gives 10 + 1 = 11 in the second.
    EXPECT_EQ(v.m_F1[2], 22.0f);
    EXPECT_EQ(v.m_F2[1], 11.0f);
    EXPECT_EQ(v.m_F3[0], 25.0f);
    EXPECT_EQ(v.m_U[2], 180u);
    EXPECT_EQ(v.m_B[1], 1u);
    ASSERT_TRUE(Request(3, CComOperTypes::eReqRepeatData, {0}, &reply));
    EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvRepeatData);
    ASSERT_TRUE(v.Decode(reply.m_Data.data(), reply.m_Data.size()));
    // The repeat data take their length from the report cycles, 2, although the data set holds
    // three points.
    EXPECT_EQ(v.m_U.Size(), 2u);
    // A count beyond the arrays (a damaged block) is held at their end.
    data.m_uiCycles = 60000;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqAnalysisData, {0}, &reply));
    ASSERT_TRUE(v.Decode(reply.m_Data.data(), reply.m_Data.size()));
    // 999 is the capacity of the data arrays; without the limit the reply would be built from
    // memory past them.
    EXPECT_EQ(v.m_F1.Size(), 999u);
}

TEST_F(ChannelServers, CalibrationReportDataComeFromTheirOwnDataSets)
{
    STaskUIShared& shared = *m_Slots[2].m_Shared.Get();
    // The two data sets get different counts and values, so a reply made from the wrong one fails
    // on its size already.
    shared.m_asAnalysis[STaskUIShared::eLastOffsetCalibration].m_uiCycles = 1;
    shared.m_asAnalysis[STaskUIShared::eLastOffsetCalibration].m_afP1[0] = 3.0f;
    shared.m_asAnalysis[STaskUIShared::eLastScaleCalibration].m_uiCycles = 2;
    shared.m_asAnalysis[STaskUIShared::eLastScaleCalibration].m_afP1[1] = 4.0f;
    CRecordingChannel::SMessage reply;
    SVectorReply v;
    // The module number is the first byte here; the 0 after it is the rest of the two-byte
    // request.
    ASSERT_TRUE(Request(3, CComOperTypes::eReqZeroVolumeReportData, {2, 0}, &reply));
    EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvZeroVolumeReportData);
    ASSERT_TRUE(v.Decode(reply.m_Data.data(), reply.m_Data.size()));
    ASSERT_EQ(v.m_F1.Size(), 1u);
    EXPECT_EQ(v.m_F1[0], 3.0f);
    ASSERT_TRUE(Request(3, CComOperTypes::eReqScaleVolumeReportData, {2, 0}, &reply));
    EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvScaleVolumeReportData);
    ASSERT_TRUE(v.Decode(reply.m_Data.data(), reply.m_Data.size()));
    ASSERT_EQ(v.m_F1.Size(), 2u);
    EXPECT_EQ(v.m_F1[1], 4.0f);
}

TEST_F(ChannelServers, EquilibrationReadingsOfACycle)
{
    SSharedAnalysisInfo& data = Running(0);
    // Gives cycle 4 its elapsed time, 321, which the equilibration reply repeats beside the
    // readings.
    data.AddDataPoint(4, 1, 1, 1, 321);
    SSharedEquilibrationInfo& p2 = data.m_aEquilibration[1];
    // Room for three readings. The six added below are 10 to 15, of which the last three, 13, 14
    // and 15, remain, oldest first.
    p2.SetEquilibrationDataSize(3);
    for (int i = 0; i < 6; ++i)
        p2.AddEquilibrationPoint(4, 10.0f + static_cast<float>(i));
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqP2EquilData, U32(4) + TBytes{0}, &reply));
    EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvEquilData);
    SEquilReply equil;
    ASSERT_TRUE(equil.Decode(reply.m_Data.data(), reply.m_Data.size()));
    EXPECT_EQ(equil.m_ulCycle, 4u);
    EXPECT_EQ(equil.m_ulElapsed, 321u);
    // The kind tells the desktop side which pressure the readings belong to: 2 for the second and
    // 1 for the first.
    EXPECT_EQ(equil.m_ulKind, 2u);
    ASSERT_EQ(equil.m_Readings.Size(), 3u);
    EXPECT_EQ(equil.m_Readings[0], 13.0f);
    EXPECT_EQ(equil.m_Readings[2], 15.0f);
    ASSERT_TRUE(Request(3, CComOperTypes::eReqP1EquilData, U32(4) + TBytes{0}, &reply));
    ASSERT_TRUE(equil.Decode(reply.m_Data.data(), reply.m_Data.size()));
    EXPECT_EQ(equil.m_ulKind, 1u);
    // No readings were stored for the first pressure of this cycle. That is still a valid request,
    // so a reply arrives and is merely empty.
    EXPECT_EQ(equil.m_Readings.Size(), 0u);
    // Cycles the records cannot hold are requests for nothing.
    for (std::uint32_t ulCycle : {999u, 1000u, 0x80000000u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(ulCycle);
        EXPECT_FALSE(
            Request(3, CComOperTypes::eReqP1EquilData, U32(ulCycle) + TBytes{0}, nullptr, 200));
        EXPECT_FALSE(
            Request(3, CComOperTypes::eReqP2EquilData, U32(ulCycle) + TBytes{0}, nullptr, 200));
    }
}

TEST_F(ChannelServers, CalibrationIsReadAndWritten)
{
    SAMStatus& s = *m_Slots[1].m_Status.Get();
    // A negative offset can be read out like any other; the acceptance check concerns only records
    // being written.
    s.m_sCalibration.m_lPressureOffset = -300;
    s.m_sCalibration.m_afCellVolume[2] = 12.5f;
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqCalibration, {1}, &reply));
    EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvCalibration);
    ASSERT_EQ(reply.m_Data.size(), 108u);
    EXPECT_EQ(AsF32(reply.m_Data, 0), -300.0f);
    // The cup entries start at byte 24 and are 28 bytes apart, so cup 2's cell volume is at byte
    // 80.
    EXPECT_EQ(AsF32(reply.m_Data, 24 + 2 * 28), 12.5f);

    CComOperTypes::SCalibration record = GoodCalibration();
    // The fractions show that offsets are cut and not rounded: 41.7 becomes 41, and 1427188.9,
    // held in a float as 1427188.875, becomes 1427188.
    record.Set(CComOperTypes::SCalibration::cfPressureOffset, 41.7f);
    record.Set(CComOperTypes::SCalibration::cfTemperatureOffset, 1427188.9f);
    record.Set(CComOperTypes::SCalibration::cfExpansionVolume, 6.5f,
               CComOperTypes::SCalibration::CupBase(1));
    Command(3, CComOperTypes::eSendCalibration, Image(record) + TBytes{1});
    // Nothing reads the pipe in this test, so the new values in the status block were put there by
    // the server itself.
    EXPECT_EQ(s.m_sCalibration.m_lPressureOffset, 41);
    EXPECT_EQ(s.m_sCalibration.m_lTemperatureOffset, 1427188);
    EXPECT_EQ(s.m_sCalibration.m_afExpansionVolume[1], 6.5f);
    TBytes const keys = m_Slots[1].TakeKeys();
    // The message is the key 148 and the calibration structure byte for byte, with no module
    // number.
    ASSERT_EQ(keys.size(), 1u + SCalibrationData::eSize);
    EXPECT_EQ(keys[0], 148);
    SCalibrationData sent;
    std::memcpy(&sent, keys.data() + 1, SCalibrationData::eSize);
    // The module must receive exactly what the status block now shows, or the next reply would
    // differ from what the module uses.
    EXPECT_TRUE(sent == s.m_sCalibration);
}

// A record that the module would refuse leaves the replies' source as it was: the next
// reply 102 carries the old calibration. The key still goes, so that the module's control
// process refuses it in turn and logs the refusal.
TEST_F(ChannelServers, RefusedCalibrationLeavesTheReplyAsItWas)
{
    using C = CComOperTypes::SCalibration;
    SAMStatus& s = *m_Slots[2].m_Status.Get();
    // Put straight into the block through the same conversion that the server uses, so the test
    // starts from an acceptable calibration without sending one.
    s.m_sCalibration = MakeCalibrationData(GoodCalibration());
    SCalibrationData const before = s.m_sCalibration;
    CRecordingChannel::SMessage replyBefore;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqCalibration, {2}, &replyBefore));

    struct SCase
    {
        char const* m_pszName;
        // Spoils one field of an otherwise good record, so that this field alone is the reason for
        // the refusal.
        void (*m_fnBreak)(C&);
    };
    // The values 0.9 and 0.5 are positive in the request and become 0 only when the offset is cut
    // to an integer, so acceptance has to be judged on the converted form.
    SCase const aCases[] = {
        {"pressure offset 0", [](C& c) { c.Set(C::cfPressureOffset, 0.0f); }},
        {"pressure offset 0.9, kept as 0", [](C& c) { c.Set(C::cfPressureOffset, 0.9f); }},
        {"pressure offset negative", [](C& c) { c.Set(C::cfPressureOffset, -635813.0f); }},
        {"temperature offset 0.5, kept as 0", [](C& c) { c.Set(C::cfTemperatureOffset, 0.5f); }},
        {"pressure scale 0", [](C& c) { c.Set(C::cfPressureScale, 0.0f); }},
        {"pressure scale negative", [](C& c) { c.Set(C::cfPressureScale, -2.56e-6f); }},
        {"pressure scale NaN", [](C& c) { c.Set(C::cfPressureScale, std::nanf("")); }},
        {"pressure offset time -1", [](C& c) { c.Set(C::clPressureOffsetTime, -1); }},
        {"pressure scale time -1", [](C& c) { c.Set(C::clPressureScaleTime, -1); }},
        {"temperature time -1", [](C& c) { c.Set(C::clTemperatureOffsetTime, -1); }},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        C record = GoodCalibration();
        // Cup 0's cell volume is changed in every case as a mark: it must turn up in the pipe but
        // neither in the block nor in the reply.
        record.Set(C::cfCellVolume, 99.5f, C::CupBase(0));
        c.m_fnBreak(record);
        Command(3, CComOperTypes::eSendCalibration, Image(record) + TBytes{2});
        EXPECT_TRUE(s.m_sCalibration == before);
        CRecordingChannel::SMessage reply;
        ASSERT_TRUE(Request(3, CComOperTypes::eReqCalibration, {2}, &reply));
        EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvCalibration);
        // The whole reply is compared, so a refused record that was taken over only in part would
        // be noticed too.
        EXPECT_EQ(reply.m_Data, replyBefore.m_Data);
        TBytes const keys = m_Slots[2].TakeKeys();
        ASSERT_EQ(keys.size(), 1u + SCalibrationData::eSize);
        EXPECT_EQ(keys[0], 148);
        SCalibrationData sent;
        std::memcpy(&sent, keys.data() + 1, SCalibrationData::eSize);
        // The spoiled value has to reach the module as it was sent; a corrected one would be
        // accepted there and the two sides would disagree.
        EXPECT_FALSE(sent.IsAcceptable());
        EXPECT_EQ(sent.m_afCellVolume[0], 99.5f);
    }

    // The same marked record without a spoiled field. It shows that the refusals above were due to
    // that field and not to the cell volume.
    C record = GoodCalibration();
    record.Set(C::cfCellVolume, 99.5f, C::CupBase(0));
    Command(3, CComOperTypes::eSendCalibration, Image(record) + TBytes{2});
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqCalibration, {2}, &reply));
    EXPECT_EQ(AsF32(reply.m_Data, 24), 99.5f) << "a good record still takes effect";
}

TEST_F(ChannelServers, CalibrationsWaitForTheModulesNewTimeAtMostTwice)
{
    struct SCase
    {
        char const* m_pszName;
        unsigned char m_ubID;
        unsigned char m_ubKey;
        bool m_fTemperature;
        bool m_fModuleAnswers;
        // One wait when the calibration time has changed after the first, two when it has not.
        std::size_t m_uiWaits;
    } const aCases[] = {
        {"temperature, answered", CComOperTypes::eCalibrateTemperatureOffset, 145, true, true, 1},
        {"temperature, silent", CComOperTypes::eCalibrateTemperatureOffset, 145, true, false, 2},
        {"pressure, answered", CComOperTypes::eCalibratePressureScale, 146, false, true, 1},
        {"pressure, silent", CComOperTypes::eCalibratePressureScale, 146, false, false, 2},
    };
    SAMStatus& s = *m_Slots[0].m_Status.Get();
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The list goes on growing over the whole test, so each case has to empty it to count its
        // own waits.
        m_Oper.m_vulWaits.clear();
        // Runs within the server's wait, between the sending of the key and the reply, which is
        // where a real module would store its result.
        m_Oper.m_fnDuringWait = [&]
        {
            if (!c.m_fModuleAnswers)
                return;
            // The module's control process stores its new calibration meanwhile.
            (c.m_fTemperature ? s.m_sCalibration.m_lTemperatureOffsetTime
                              : s.m_sCalibration.m_lPressureScaleTime) += 60;
            // Set in the temperature cases as well, only as a mark: finding it in the reply shows
            // that the record was built after the wait.
            s.m_sCalibration.m_fPressureScale = 0.25f;
        };
        CRecordingChannel::SMessage reply;
        ASSERT_TRUE(Request(3, c.m_ubID, F32(21.5f) + TBytes{0}, &reply));
        EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvCalibration);
        // This vector is m_uiWaits entries of 1000, so both the number and the length of the waits
        // are checked.
        EXPECT_EQ(m_Oper.m_vulWaits, std::vector<unsigned long>(c.m_uiWaits, 1000));
        EXPECT_EQ(m_Slots[0].TakeKeys(), TBytes{c.m_ubKey} + F32(21.5f));
        EXPECT_EQ(m_Oper.DoneFlag(0), CComOperBE::eDoneStarted);
        if (c.m_fModuleAnswers)
        {
            // Byte 8 is the pressure scale, after the pressure offset and its time.
            EXPECT_EQ(AsF32(reply.m_Data, 8), 0.25f) << "the reply carries the new calibration";
        }
    }
}

TEST_F(ChannelServers, LogRequestHandsOverTheRingAndClearsTheMessageQueue)
{
    CScrLogMonitor& log = m_Slots[0].m_Shared->m_ControllerLog;
    for (std::uint16_t ui = 0; ui < 3; ++ui)
    {
        // Each record is stored with one data word, as the Size(1) below expects. Code and word
        // both rise with ui, which identifies the records in the reply.
        CScrLogRecord r = log.GetNextLog(1);
        r.SetCode(static_cast<unsigned short>(40 + ui));
        r.SetWord(0, 1000u + ui);
        log.StoreNextLog();
    }
    // Without the module's monitor there is nothing to hand over.
    EXPECT_FALSE(Request(3, CComOperTypes::eReqLogData, TBytes{0, 0, 0}, nullptr, 200));
    // The key that clears the module's message queue must not go out either when no log could be
    // handed over.
    EXPECT_TRUE(m_Slots[0].TakeKeys().empty());

    m_Oper.SetLogMonitor(0, &log);
    // The request names the oldest record the desktop side still wants. The cast keeps the sum a
    // 16-bit log number, which is then sent low byte first and followed by the module.
    std::uint16_t const uiSecond = static_cast<std::uint16_t>(log.GetOldestLogNumber() + 1);
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(
        3, CComOperTypes::eReqLogData,
        TBytes{static_cast<unsigned char>(uiSecond), static_cast<unsigned char>(uiSecond >> 8), 0},
        &reply));
    EXPECT_EQ(reply.m_ubID, CComOperTypes::eRcvLogData);
    // The first record was acknowledged and dropped; two remain, back to back.
    ASSERT_EQ(reply.m_Data.size(), 2u * CScrLogRecord::Size(1));
    CScrLogRecord const first(reinterpret_cast<char*>(reply.m_Data.data()));
    // ui = 1 gave code 40 + 1 and word 1000 + 1, so the reply does start with the second record.
    EXPECT_EQ(first.GetCode(), 41);
    EXPECT_EQ(first.GetWord(0), 1001u);
    // Key 150 tells the module to clear its message queue; it follows only after a request that
    // was answered.
    EXPECT_EQ(m_Slots[0].TakeKeys(), TBytes{150});
}

TEST_F(ChannelServers, ConstructionSetsThePressureUnitToPsig)
{
    SSharedSetup setup;
    // Starts from a value other than the expected 800, so the check can pass only if the
    // constructor has written the setting.
    setup.m_ePressureUnit = NNamedValues::EValue(801);
    SUnitSelections::Instance()->m_pSharedSetup = &setup;
    {
        CComOperBE const oper(&m_Link, m_Slots.m_pKeyPad.get(), m_Slots.m_Link);
        EXPECT_EQ(static_cast<int>(setup.m_ePressureUnit), 800);
    }
    // setup lives on this test's stack, so the process-wide selections must let go of it before
    // the test ends.
    SUnitSelections::Instance()->m_pSharedSetup = nullptr;
}

// ---- six modules ----

class SixModules : public ChannelServers
{
protected:
    // Gives every slot its blocks, so the servers find all six modules present.
    SixModules() : ChannelServers(6) {}
};

TEST_F(SixModules, EachModuleKeepsItsOwnState)
{
    TBytes const start = Start(2.0f);
    // Starts modules 0, 2 and 4 and leaves the odd ones alone.
    for (unsigned char ub = 0; ub < 6; ub += 2)
        Command(3, CComOperTypes::eStartAnalysis, start + TBytes{ub});
    // Module 3 was never started, yet the cancel still sends its keys and is reported. Module 4
    // then ends its operation and has to show as finished.
    Command(3, CComOperTypes::eCancel, {3});
    Running(4).m_eOperation = NOperation::eNone;
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(3, CComOperTypes::eReqOperState, {}, &reply));
    EXPECT_EQ(AsU32(reply.m_Data, 0), 6u);
    std::uint32_t const aulExpected[] = {SAMState::eStatusRunning,  SAMState::eStatusIdle,
                                         SAMState::eStatusRunning,  SAMState::eStatusCancelled,
                                         SAMState::eStatusFinished, SAMState::eStatusIdle};
    for (unsigned ui = 0; ui < 6; ++ui)
    {
        SCOPED_TRACE(ui);
        // Each module's status is 88 bytes after the previous one's: module 5's is at 4 + 440 + 64
        // = 508.
        EXPECT_EQ(AsU32(reply.m_Data, 4 + 88 * ui + 64), aulExpected[ui]);
        TBytes const keys = m_Slots[ui].TakeKeys();
        TBytes const expected =
            ui % 2 == 0 ? TBytes{142} + start : (ui == 3 ? TBytes{27, 13} : TBytes{});
        EXPECT_EQ(keys, expected);
    }
}

// ---- damaged and random requests ----

namespace
{
// The payload that follows each code a server may write into a pipe; -1 for a code no
// server writes.
int PayloadAfter(unsigned char ubCode)
{
    switch (ubCode)
    {
    case eKeyEnter:
    case eKeyZero:
    case eKeyEscape:
    case eKeyResetPressureCalibration:
    case eKeyClearMessageQueue:
        return 0;
    case eKeyStartAnalysis:
        return 188;
    case eKeyZeroVolume:
        // The 188-byte start image and one more byte; the volume scale below adds a 4-byte float
        // to that, which makes 193.
        return 189;
    case eKeyVolumeScale:
        return 193;
    case eKeyTemperatureOffset:
    case eKeyPressureScale:
        return 4;
    case eKeySetAMCalibration:
        return SCalibrationData::eSize;
    default:
        // The keys for valves, busy LED and query answers form one unbroken range of single-byte
        // messages.
        return ubCode >= eKeyOpenValve0 && ubCode <= eKeyQueryNo ? 0 : -1;
    }
}
} // namespace

TEST_F(ChannelServers, RandomRequestsLeaveOnlyWholeKnownMessagesInThePipes)
{
    // The fixed seed gives the same requests on every run, so a failure can be repeated.
    std::mt19937 random(21);
    // 0 to 2 are present, 3 and 5 are slots without blocks, and the rest lie outside the six
    // slots, on both sides of the signed-byte limit.
    unsigned char const aubModules[] = {0, 1, 2, 3, 5, 6, 7, 0x7F, 0x80, 0xFE, 0xFF};
    // What each module has received over the whole run, kept in order so that a message split
    // between two reads is joined again.
    std::vector<TBytes> vPipes(m_Slots.Count());
    auto drain = [&]
    {
        std::vector<TBytes> const v = m_Slots.TakeAllKeys();
        for (std::size_t ui = 0; ui < v.size(); ++ui)
            vPipes[ui].insert(vPipes[ui].end(), v[ui].begin(), v[ui].end());
    };
    for (int i = 0; i < 3000; ++i)
    {
        bool const fManual = random() % 3 == 0;
        unsigned char const ubID =
            static_cast<unsigned char>(fManual ? random() % 7 : random() % 22);
        // Normally the size that the code calls for: for the manual server one byte for code 3,
        // which is only a module number, and five for the others.
        std::uint32_t ulSize = fManual ? (ubID == 3 ? 1u : 5u) : CComOperBE::RequestSize(ubID);
        if (random() % 10 == 0)
            ulSize = random() % 200; // a size that is usually wrong
        // At least one byte is allocated, so an empty request still comes with a buffer.
        char* p = new char[ulSize ? ulSize : 1];
        for (std::uint32_t ul = 0; ul < ulSize; ++ul)
            p[ul] = static_cast<char>(random());
        // The module byte where each request carries it, and sometimes a huge cycle.
        if (ulSize > 0)
        {
            // The position follows each request's layout: behind the 2-byte log number for code 1,
            // behind the start image and a float (188 + 4) for code 11, and behind the start image
            // for most others from 10 up.
            std::size_t const uiModuleAt = fManual ? (ulSize == 1 ? 0 : 4)
                                                   : (ubID == 1                  ? 2
                                                      : ubID == 11               ? 192
                                                      : ubID >= 10 && ubID != 15 ? 188
                                                                                 : 0);
            // Code 15 is left out of the rule above because its size varies; with 189 bytes the
            // module comes last, at 188.
            if (ubID == 15 && ulSize == 189)
                p[188] = static_cast<char>(aubModules[random() % std::size(aubModules)]);
            else if (uiModuleAt < ulSize)
                p[uiModuleAt] = static_cast<char>(aubModules[random() % std::size(aubModules)]);
        }
        // The servers are called directly and not through the desktop stack, so a request of any
        // size and content reaches them as it is.
        if (fManual)
            m_Manual.MessageRecieved(ubID, p, ulSize);
        else
            m_Oper.MessageRecieved(ubID, p, ulSize);
        // Now and then the link gets time to send replies and the pipes are emptied, so neither
        // the send queues nor the pipes fill up during the run.
        if (i % 16 == 0)
        {
            NLinkTest::RunFor(m_Medium, 5);
            drain();
        }
    }
    // The last pass of the loop is not one that drains, so the keys of the final requests are
    // still in the pipes.
    drain();
    // Every reply the run queued goes out, so that the transports have them all back.
    EXPECT_TRUE(NLinkTest::RunUntil(
        m_Medium, [&] { return m_Oper.IsSendQueueEmpty() && m_Manual.IsSendQueueEmpty(); }, 60000));
    for (std::size_t ui = 0; ui < vPipes.size(); ++ui)
    {
        SCOPED_TRACE(ui);
        TBytes const& v = vPipes[ui];
        EXPECT_FALSE(v.empty()) << "the run reached every present module";
        std::size_t uiAt = 0;
        while (uiAt < v.size())
        {
            int const iPayload = PayloadAfter(v[uiAt]);
            // An unknown code has no known length, so the walk cannot go on past it and the test
            // stops here.
            ASSERT_GE(iPayload, 0) << "code " << static_cast<int>(v[uiAt]) << " at " << uiAt;
            uiAt += 1 + static_cast<std::size_t>(iPayload);
        }
        // A message cut short at the end would carry uiAt beyond the size, so equality shows that
        // the last one is complete as well.
        EXPECT_EQ(uiAt, v.size()) << "no message breaks off";
    }
}
