// A service-test program run end to end: the desktop side's stand-in peer sends it on the
// first module's script channel, the slot's control process runs it on the module
// simulator, and the peer follows it through status replies, log records and record
// blocks, answering its operator wait, suspending, resuming, skipping and cancelling it.
#include "comstartup.h"
#include "remotefixture.h"
#include "scrdata.h"
#include "taskuishared.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "script_ref.inc"

using namespace NRemoteTest;

namespace
{
// Slow enough that a delay of the program lasts long enough to act on it over the link.
constexpr int ciTimeScale = 10;
constexpr int ciChannel = 4; // the first module's script channel

using T = CScrCommTransportBase;

struct SStatus
{
    std::uint32_t m_ulSteps = 0;
    int m_iState = -1;
    bool m_fSuspended = false;
    std::uint16_t m_uiStep = 0;
    std::uint16_t m_uiHighest = 0;
    std::uint16_t m_uiExternalCounter = 0;
    bool m_fExternal = false;
    int m_iExternalKind = 0;
    std::uint16_t m_uiExternalCode = 0;
    std::uint16_t m_uiOldestLog = 0;
    std::uint16_t m_uiNextLog = 0;
    std::uint16_t m_uiTables = 0;
    T::STableState m_asTables[T::eMaxTables];

    bool Decode(TBytes const& b)
    {
        if (b.size() < T::eStatusSize)
            return false;
        auto const u16 = [&](std::size_t at) { return std::uint16_t(b[at] | b[at + 1] << 8); };
        std::memcpy(&m_ulSteps, b.data(), 4);
        m_iState = b[4];
        m_fSuspended = b[5] != 0;
        m_uiStep = u16(6);
        m_uiHighest = u16(8);
        m_uiExternalCounter = u16(10);
        m_fExternal = b[12] != 0;
        m_iExternalKind = b[13];
        m_uiExternalCode = u16(14);
        m_uiOldestLog = u16(22);
        m_uiNextLog = u16(24);
        return b[19] == 1 && T::DecodeTableList(b.data(), b.size(), m_asTables, &m_uiTables);
    }
};

struct SLogRecord
{
    std::uint16_t m_uiNumber;
    std::uint32_t m_ulTime;
    std::uint16_t m_uiCode;
    std::uint16_t m_uiSource;
    TBytes m_Values;
};

std::vector<SLogRecord> DecodeLog(TBytes const& b, bool* pfWhole)
{
    std::vector<SLogRecord> v;
    std::size_t at = 0;
    auto const u16 = [&](std::size_t i) { return std::uint16_t(b[i] | b[i + 1] << 8); };
    while (at + 16 <= b.size())
    {
        std::uint16_t const uiLength = u16(at);
        if (uiLength < 16 || at + uiLength > b.size())
            break;
        SLogRecord r;
        r.m_uiNumber = u16(at + 2);
        std::memcpy(&r.m_ulTime, &b[at + 4], 4);
        r.m_uiCode = u16(at + 8);
        r.m_uiSource = u16(at + 10);
        r.m_Values.assign(b.begin() + long(at) + 16, b.begin() + long(at) + uiLength);
        v.push_back(r);
        at += uiLength;
    }
    *pfWhole = at == b.size();
    return v;
}

class RemoteScript : public CRemoteFixture
{
protected:
    RemoteScript() : CRemoteFixture(ciTimeScale) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(1));
        ASSERT_NO_FATAL_FAILURE(Link());
        ASSERT_NO_FATAL_FAILURE(WaitUntilModulesReady(1));
        m_pSlot = SlotOfUnit(1);
        ASSERT_NE(m_pSlot, nullptr);
    }

    STaskUIShared* SlotOfUnit(int iUnit) const
    {
        std::string const sUnit = "Unit" + std::to_string(iUnit);
        for (STaskUIShared* p : m_pInstance->m_vpShared)
            if (std::strncmp(p->m_sScreenData.m_aszTopLine, sUnit.c_str(), 5) == 0)
                return p;
        return nullptr;
    }

    CRecordingChannel& Script() { return m_pPeer->Channel(ciChannel); }

    // Every status reply that has arrived since the last call, decoded.
    std::vector<SStatus> NewStatuses()
    {
        std::vector<SStatus> v;
        auto const& received = Script().m_aReceived;
        for (; m_uiSeen < received.size(); ++m_uiSeen)
            if (received[m_uiSeen].m_ubID == T::eStatus)
            {
                SStatus s;
                EXPECT_TRUE(s.Decode(received[m_uiSeen].m_Data));
                v.push_back(s);
                m_vHistory.push_back(s);
            }
        return v;
    }

    // Follows the status replies (sent by the controller on every change, or asked for)
    // until one satisfies the condition.
    template <class F> bool WaitForStatus(F fnDone, SStatus& found, std::chrono::seconds timeout)
    {
        auto const tEnd = std::chrono::steady_clock::now() + timeout;
        auto tAsk = std::chrono::steady_clock::now();
        for (;;)
        {
            for (SStatus const& s : NewStatuses())
                if (fnDone(s))
                {
                    found = s;
                    return true;
                }
            auto const tNow = std::chrono::steady_clock::now();
            if (tNow > tEnd)
                return false;
            // A status that never changes is never sent unasked.
            if (tNow >= tAsk)
            {
                Script().Send(T::eReqStatus, {});
                tAsk = tNow + 1s;
            }
            m_Loop.Step(5);
        }
    }

    SStatus Status()
    {
        SStatus s;
        TBytes reply;
        EXPECT_TRUE(Request(ciChannel, T::eReqStatus, {}, T::eStatus, reply));
        EXPECT_TRUE(s.Decode(reply));
        return s;
    }

    std::vector<SLogRecord> Log(std::uint16_t uiFrom)
    {
        TBytes reply;
        EXPECT_TRUE(Request(ciChannel, T::eReqLogData,
                            {std::uint8_t(uiFrom), std::uint8_t(uiFrom >> 8), 0, 0}, T::eLogData,
                            reply));
        bool fWhole = false;
        std::vector<SLogRecord> v = DecodeLog(reply, &fWhole);
        EXPECT_TRUE(fWhole) << "log reply of " << reply.size() << " bytes";
        return v;
    }

    std::vector<std::uint16_t> LogCodes(std::uint16_t uiFrom)
    {
        std::vector<std::uint16_t> v;
        for (SLogRecord const& r : Log(uiFrom))
            v.push_back(r.m_uiCode);
        return v;
    }

    void Command(unsigned char ubID, TBytes const& data = {}) { Script().Send(ubID, data); }

    // The valve states the chain sent to module 0, in order, each kept once per change.
    std::vector<std::string> ValveCommands() const
    {
        std::vector<std::string> v;
        std::string const sLog = m_pInstance->ChainLog();
        for (std::size_t at = sLog.find("0STV"); at != std::string::npos;
             at = sLog.find("0STV", at + 1))
        {
            std::string const s = sLog.substr(at + 4, 1);
            if (v.empty() || v.back() != s)
                v.push_back(s);
        }
        return v;
    }

    STaskUIShared* m_pSlot = nullptr;
    std::size_t m_uiSeen = 0;
    std::vector<SStatus> m_vHistory;
};

TBytes Bytes(std::string const& s)
{
    return TBytes(s.begin(), s.end());
}

TBytes FloatBytes(float f)
{
    TBytes b(4);
    std::memcpy(b.data(), &f, 4);
    return b;
}
} // namespace

// The whole road of one run and of a second one that is cancelled; the peer leaves and
// comes back while the program waits for the operator.
TEST_F(RemoteScript, AProgramRunsUnderTheOperatorsControlAndReportsWhatItDid)
{
    SStatus s = Status();
    ASSERT_EQ(s.m_iState, 0);
    std::size_t const uiValvesBefore = ValveCommands().size();

    Command(T::eRunProgram, Bytes(NScriptRef::ksRemoteProgram));
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return x.m_iState == 1; }, s, 20s));
    // The fill, the pressure wait, then the operator wait of step 2.
    ASSERT_TRUE(
        WaitForStatus([](SStatus const& x) { return x.m_fExternal && x.m_uiStep == 2; }, s, 120s))
        << "state " << s.m_iState << " step " << s.m_uiStep;
    EXPECT_EQ(s.m_iExternalKind, 1);
    EXPECT_EQ(s.m_uiExternalCode, 7);
    EXPECT_EQ(s.m_iState, 1);
    EXPECT_EQ(s.m_uiTables, 2);

    // The peer goes away and comes back: the program still waits for the operator.
    m_pPeer.reset();
    std::this_thread::sleep_for(500ms);
    ASSERT_NO_FATAL_FAILURE(Link());
    m_uiSeen = 0;
    s = Status();
    EXPECT_EQ(s.m_iState, 1);
    EXPECT_TRUE(s.m_fExternal);
    EXPECT_EQ(s.m_uiStep, 2);

    // Continue with a value, on the new connection, ends the wait.
    Command(T::eContinueValue, FloatBytes(2.5f));
    ASSERT_TRUE(
        WaitForStatus([](SStatus const& x) { return !x.m_fExternal && x.m_uiStep == 3; }, s, 20s));
    EXPECT_EQ(m_pSlot->m_ScrSystem.GetControl().GetExternalData(), 2.5f);

    // Suspend and resume the delay of step 3, then skip the rest of it.
    Command(T::eSuspend);
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return x.m_fSuspended; }, s, 20s));
    Command(T::eResume);
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return !x.m_fSuspended; }, s, 20s));
    EXPECT_EQ(s.m_uiStep, 3);
    Command(T::eSkip);

    // The loop's delays, then the epilogue, which vents for a while, then the end.
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return x.m_iState == 2; }, s, 60s));
    EXPECT_EQ(s.m_uiStep, 5);
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return x.m_iState == 3; }, s, 60s));
    EXPECT_EQ(s.m_uiHighest, 5);

    std::vector<std::string> vsValves = ValveCommands();
    vsValves.erase(vsValves.begin(), vsValves.begin() + long(uiValvesBefore));
    // Valve characters: '1' fill open, '0' all closed, '4' vent open.
    EXPECT_EQ(vsValves, (std::vector<std::string>{"1", "0", "4", "0"}));

    // The log: steps 1-5 reached, the suspension and the resumption, in order.
    std::vector<SLogRecord> const vLog = Log(s.m_uiOldestLog);
    std::vector<std::uint16_t> vCodes;
    std::vector<std::uint32_t> vSteps;
    for (SLogRecord const& r : vLog)
    {
        if (r.m_uiSource != 1)
            continue;
        vCodes.push_back(r.m_uiCode);
        if (r.m_uiCode == 18 && r.m_Values.size() == 4)
            vSteps.push_back(r.m_Values[0] | r.m_Values[1] << 8);
    }
    EXPECT_EQ(vSteps, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    auto const Has = [&](std::uint16_t ui)
    { return std::find(vCodes.begin(), vCodes.end(), ui) != vCodes.end(); };
    EXPECT_TRUE(Has(14) && Has(15)) << "the pressure wait's records";
    EXPECT_TRUE(Has(19) && Has(20)) << "suspended and resumed";
    ASSERT_GE(vLog.size(), 2u);
    // From a number on: that record first, and all after it.
    std::uint16_t const uiFrom = vLog[1].m_uiNumber;
    std::vector<SLogRecord> const vLater = Log(uiFrom);
    ASSERT_FALSE(vLater.empty());
    EXPECT_EQ(vLater.front().m_uiNumber, uiFrom);
    EXPECT_EQ(vLater.size(), vLog.size() - 1);

    // The blocks as the slot's record memory holds them.
    ASSERT_EQ(s.m_uiTables, 2);
    EXPECT_GT(s.m_asTables[0].m_uiPoints, 0) << "recorded every 100 ms";
    EXPECT_EQ(s.m_asTables[1].m_uiPoints, 1) << "recorded once";
    char const* const pMemory = m_pSlot->m_ScrSystem.GetRecordMemory();
    char const* const pBlocks = pMemory + (CScrSystemArm::eRecordBlocks + 1) * sizeof(CScrRecBlock);
    for (std::uint16_t uiTable = 0; uiTable < 2; ++uiTable)
    {
        TBytes reply;
        ASSERT_TRUE(
            Request(ciChannel, T::eReqTableBlock,
                    {std::uint8_t(uiTable), 0, std::uint8_t(s.m_asTables[uiTable].m_uiNewest), 0},
                    T::eTableBlock, reply));
        std::size_t const uiIndex =
            uiTable * (CScrSystemArm::eRecordBlocks / 2) + s.m_asTables[uiTable].m_uiNewest;
        char const* const pBlock = pBlocks + uiIndex * CScrRecBlock::eBlockSize;
        ASSERT_GE(reply.size(), 12u);
        EXPECT_EQ(reply.size(), CScrRecBlock::CalcSize(reply[2], reply[8]));
        EXPECT_EQ(TBytes(pBlock, pBlock + reply.size()), reply) << "table " << uiTable;
    }

    // Done: idle again, and the same program runs anew; this time it is cancelled during
    // the delay of step 3, so the epilogue runs and the run ends as cancelled.
    Command(T::eDone);
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return x.m_iState == 0; }, s, 20s));
    std::uint16_t const uiNextLog = s.m_uiNextLog;
    std::size_t const uiValvesFirst = ValveCommands().size();
    Command(T::eRunProgram, Bytes(NScriptRef::ksRemoteProgram));
    ASSERT_TRUE(
        WaitForStatus([](SStatus const& x) { return x.m_fExternal && x.m_uiStep == 2; }, s, 120s));
    Command(T::eContinue);
    ASSERT_TRUE(
        WaitForStatus([](SStatus const& x) { return !x.m_fExternal && x.m_uiStep == 3; }, s, 20s));
    Command(T::eCancel);
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return x.m_iState == 4; }, s, 60s));
    EXPECT_EQ(s.m_uiHighest, 5) << "the epilogue's step ran";
    std::vector<std::string> vsSecond = ValveCommands();
    vsSecond.erase(vsSecond.begin(), vsSecond.begin() + long(uiValvesFirst));
    EXPECT_EQ(vsSecond, (std::vector<std::string>{"1", "0", "4", "0"}));
    std::vector<std::uint16_t> const vSecondCodes = LogCodes(uiNextLog);
    EXPECT_NE(std::find(vSecondCodes.begin(), vSecondCodes.end(), 21), vSecondCodes.end())
        << "cancelled";

    Command(T::eDone);
    ASSERT_TRUE(WaitForStatus([](SStatus const& x) { return x.m_iState == 0; }, s, 20s));

    // State 2 was reported during each epilogue, before the end.
    int iEpilogues = 0;
    for (std::size_t i = 1; i < m_vHistory.size(); ++i)
        if (m_vHistory[i].m_iState == 2 && m_vHistory[i - 1].m_iState != 2)
            ++iEpilogues;
    EXPECT_EQ(iEpilogues, 2);
}
