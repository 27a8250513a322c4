#include "comchannels.h"
#include "comstartup.h"
#include "linkharness.h"
#include "scrprogram.h"

#include "channels_ref.inc"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace NLinkTest;

namespace
{
std::string Text(float f)
{
    std::ostringstream os;
    os << f;
    return os.str();
}

template <class TRecord> bool IsPattern(TRecord const& record, TBytes const& expected)
{
    return TBytes(record.m_aubBytes, record.m_aubBytes + TRecord::eSize) == expected;
}

TBytes Calibration()
{
    TBytes b(108);
    for (int i = 0; i < 108; ++i)
        b[i] = static_cast<unsigned char>((i * 7) % 256);
    return b;
}

TBytes Start()
{
    TBytes b(188);
    for (int i = 0; i < 188; ++i)
        b[i] = static_cast<unsigned char>((i * 3 + 1) % 256);
    return b;
}

TBytes Pattern(std::size_t n, int k)
{
    TBytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>((i * k + 5) % 256);
    return b;
}

template <class TRecord> TRecord Record(TBytes const& bytes)
{
    TRecord record;
    std::copy(bytes.begin(), bytes.end(), record.m_aubBytes);
    return record;
}

std::vector<std::string> g_aCalls;

void Call(std::string const& s)
{
    g_aCalls.push_back(s);
}

std::string Start(CComOperTypes::SStartAnalysis const& start)
{
    return IsPattern(start, Start()) ? "start" : "bad start";
}

class CInitStub : public CComInitBaseBE
{
public:
    using CComInitBaseBE::CComInitBaseBE;
    void ReqInstConfig() override { Call("ReqInstConfig"); }
};

class CManualStub : public CComManualBaseBE
{
public:
    using CComManualBaseBE::CComManualBaseBE;
    void ReqFullStatus() override { Call("ReqFullStatus"); }
    void ReqOpenValve(CFixedEnum32<EValve> const& v, unsigned char const& m) override
    {
        Call("ReqOpenValve " + std::to_string(v.Raw()) + " " + std::to_string(m));
    }
    void ReqCloseValve(CFixedEnum32<EValve> const& v, unsigned char const& m) override
    {
        Call("ReqCloseValve " + std::to_string(v.Raw()) + " " + std::to_string(m));
    }
    void ReqCloseAllValves(unsigned char const& m) override
    {
        Call("ReqCloseAllValves " + std::to_string(m));
    }
    void ReqSetBusyLED(CFixedEnum32<ELEDState> const& s, unsigned char const& m) override
    {
        Call("ReqSetBusyLED " + std::to_string(s.Raw()) + " " + std::to_string(m));
    }
    void ReqQueryResponse(CFixedEnum32<bool> const& f, unsigned char const& m) override
    {
        Call("ReqQueryResponse " + std::to_string(f.Raw()) + " " + std::to_string(m));
    }
};

class COperStub : public CComOperBaseBE
{
public:
    using CComOperBaseBE::CComOperBaseBE;
    static std::string N(signed char c) { return std::to_string(static_cast<int>(c)); }
    void ReqOperState() override { Call("ReqOperState"); }
    void ReqLogData(unsigned short const& r, unsigned char const& m) override
    {
        Call("ReqLogData " + std::to_string(r) + " " + std::to_string(m));
    }
    void ReqCalibration(signed char const& m) override { Call("ReqCalibration " + N(m)); }
    void ReqZeroVolumeReportData(signed char const& m, signed char const& a) override
    {
        Call("ReqZeroVolumeReportData " + N(m) + " " + N(a));
    }
    void ReqScaleVolumeReportData(signed char const& m, signed char const& a) override
    {
        Call("ReqScaleVolumeReportData " + N(m) + " " + N(a));
    }
    void SendCalibration(SCalibration const& c, signed char const& m) override
    {
        Call(std::string("SendCalibration ") + (IsPattern(c, Calibration()) ? "cal " : "bad ") +
             N(m));
    }
    void CalibrateTemperatureOffset(float const& f, signed char const& m) override
    {
        Call("CalibrateTemperatureOffset " + Text(f) + " " + N(m));
    }
    void ZeroPressureGauge(signed char const& m) override { Call("ZeroPressureGauge " + N(m)); }
    void CalibratePressureScale(float const& f, signed char const& m) override
    {
        Call("CalibratePressureScale " + Text(f) + " " + N(m));
    }
    void ResetPressureCalibration(signed char const& m) override
    {
        Call("ResetPressureCalibration " + N(m));
    }
    void CalibrateVolumeOffset(SStartAnalysis const& s, signed char const& m,
                               signed char const& a) override
    {
        Call("CalibrateVolumeOffset " + Start(s) + " " + N(m) + " " + N(a));
    }
    void CalibrateVolumeScale(SStartAnalysis const& s, float const& f, signed char const& m,
                              signed char const& a) override
    {
        Call("CalibrateVolumeScale " + Start(s) + " " + Text(f) + " " + N(m) + " " + N(a));
    }
    void Continue(signed char const& m) override { Call("Continue " + N(m)); }
    void Cancel(signed char const& m) override { Call("Cancel " + N(m)); }
    void DoneToIdle(signed char const& m) override { Call("DoneToIdle " + N(m)); }
    void StartAnalysis(SStartAnalysis const& s, signed char const& m) override
    {
        Call("StartAnalysis " + Start(s) + " " + N(m));
    }
    void ReqAnalysisData(signed char const& m) override { Call("ReqAnalysisData " + N(m)); }
    void ReqRepeatData(signed char const& m) override { Call("ReqRepeatData " + N(m)); }
    void ReqP1EquilData(std::uint32_t const& c, signed char const& m) override
    {
        Call("ReqP1EquilData " + std::to_string(c) + " " + N(m));
    }
    void ReqP2EquilData(std::uint32_t const& c, signed char const& m) override
    {
        Call("ReqP2EquilData " + std::to_string(c) + " " + N(m));
    }
};

// The desktop as requester (recording channels 1-3) and the controller's request sides,
// over two link stacks.
class Channels : public testing::Test
{
protected:
    Channels()
        : m_Medium(CSimMedium::eReliable), m_Desktop(m_Medium.Side(0), {1, 2, 3}, true),
          m_ControllerLink(&m_Medium.Side(1)), m_Init(&m_ControllerLink),
          m_Manual(&m_ControllerLink), m_Oper(&m_ControllerLink)
    {
        g_aCalls.clear();
        m_Desktop.m_Link.Init();
        EXPECT_TRUE(RunUntil(
            m_Medium, [&] { return m_Desktop.m_pMonitor->m_iLinkUp == 1; }, 1000));
    }

    void Request(int iChannel, int iID, TBytes const& payload)
    {
        m_Desktop.Channel(iChannel).Send(static_cast<unsigned char>(iID), payload);
        RunUntil(
            m_Medium,
            [&] { return m_Desktop.Channel(iChannel).m_aSent.size() > m_uiSentBefore[iChannel]; },
            1000);
        m_uiSentBefore[iChannel] = m_Desktop.Channel(iChannel).m_aSent.size();
        RunFor(m_Medium, 5);
    }

    unsigned long Dropped() const
    {
        return m_Init.DroppedCount() + m_Manual.DroppedCount() + m_Oper.DroppedCount();
    }

    CFakeClock m_Clock;
    CSimMedium m_Medium;
    SStack m_Desktop;
    CCommDataLink m_ControllerLink;
    CInitStub m_Init;
    CManualStub m_Manual;
    COperStub m_Oper;
    std::size_t m_uiSentBefore[4] = {};
};
} // namespace

TEST_F(Channels, GoldenRequestsReachTheirHandlers)
{
    for (SGoldenRequest const& golden : s_aGoldenRequests)
    {
        SCOPED_TRACE(golden.m_pszCall);
        g_aCalls.clear();
        TBytes const payload(golden.m_pBytes, golden.m_pBytes + golden.m_uiSize);
        Request(golden.m_iChannel, golden.m_iID, payload);
        EXPECT_EQ(g_aCalls, std::vector<std::string>{golden.m_pszCall});
    }
    EXPECT_EQ(Dropped(), 0u);
}

TEST_F(Channels, RequestsOfTheWrongSizeAreDroppedAndCounted)
{
    unsigned long ulExpected = 0;
    for (SGoldenRequest const& golden : s_aGoldenRequests)
    {
        if (golden.m_iID == 0)
            continue;
        SCOPED_TRACE(golden.m_pszCall);
        TBytes const payload(golden.m_pBytes, golden.m_pBytes + golden.m_uiSize);
        TBytes shorter(payload.begin(), payload.end() - 1);
        TBytes longer = payload;
        longer.push_back(0);
        Request(golden.m_iChannel, golden.m_iID, shorter);
        Request(golden.m_iChannel, golden.m_iID, longer);
        ulExpected += 2;
        EXPECT_TRUE(g_aCalls.empty());
    }
    for (int iID : {20, 99, 255})
        Request(3, iID, TBytes{1});
    Request(2, 6, TBytes(5, 0));
    Request(1, 1, TBytes{});
    EXPECT_TRUE(g_aCalls.empty());
    EXPECT_EQ(Dropped(), ulExpected + 5);
}

TEST_F(Channels, OversizedRequestGetsNoBufferAndIsIgnored)
{
    Request(3, 0, TBytes(5000, 0xAA));
    Request(3, 15, TBytes(189 + 2000, 0));
    EXPECT_TRUE(g_aCalls.empty());
    EXPECT_EQ(m_Oper.DroppedCount(), 2u);
    Request(3, 0, TBytes(1024, 0)); // within the limit: request 0 takes any payload
    EXPECT_EQ(g_aCalls, std::vector<std::string>{"ReqOperState"});
}

TEST_F(Channels, RepliesAreTheGoldenBytes)
{
    CNumVector<float> f1(3), f2(3), f3(3), empty;
    CNumVector<std::uint32_t> u(3), noWords;
    CNumVector<unsigned char> b(3), noBytes;
    float const af1[] = {1.5f, 2.5f, 3.5f}, af2[] = {-1, 0, 1}, af3[] = {0.25f, 0.5f, 0.75f};
    std::uint32_t const aul[] = {1, 2, 4000000000u};
    unsigned char const aub[] = {0, 1, 255};
    for (std::uint32_t ui = 0; ui < 3; ++ui)
    {
        f1[ui] = af1[ui];
        f2[ui] = af2[ui];
        f3[ui] = af3[ui];
        u[ui] = aul[ui];
        b[ui] = aub[ui];
    }
    CNumVector<float> readings(4);
    readings[0] = 17.25f;
    readings[1] = 17.5f;
    readings[2] = 17.625f;
    readings[3] = -2.0f;
    std::string const sLog = "log records as they are";

    EXPECT_TRUE(m_Init.RcvInstConfig(Record<CComInitTypes::SInstConfig>(Pattern(344, 3))));
    EXPECT_TRUE(m_Manual.FullStatus(Record<CComManualTypes::SFullHardwareState>(Pattern(388, 5))));
    EXPECT_TRUE(m_Oper.RcvOperState(Record<CComOperTypes::SOperationState>(Pattern(532, 11))));
    EXPECT_TRUE(m_Oper.RcvLogData(sLog.size(), sLog.data()));
    EXPECT_TRUE(m_Oper.RcvCalibration(Record<CComOperTypes::SCalibration>(Calibration())));
    EXPECT_TRUE(m_Oper.RcvZeroVolumeReportData(f1, f2, f3, u, b));
    EXPECT_TRUE(m_Oper.RcvScaleVolumeReportData(f1, f2, f3, u, b));
    EXPECT_TRUE(m_Oper.RcvAnalysisData(f1, f2, f3, u, b));
    EXPECT_TRUE(m_Oper.RcvRepeatData(empty, empty, empty, noWords, noBytes));
    EXPECT_TRUE(m_Oper.RcvEquilData(3, 45, 1, readings));
    EXPECT_TRUE(m_Oper.RcvEquilData(9, 0, 2, empty));
    RunFor(m_Medium, 50);

    std::size_t auiNext[4] = {};
    for (SGoldenReply const& golden : s_aGoldenReplies)
    {
        SCOPED_TRACE(std::to_string(golden.m_iChannel) + "/" + std::to_string(golden.m_iID));
        auto const& received = m_Desktop.Channel(golden.m_iChannel).m_aReceived;
        ASSERT_LT(auiNext[golden.m_iChannel], received.size());
        auto const& message = received[auiNext[golden.m_iChannel]++];
        EXPECT_EQ(message.m_ubID, golden.m_iID);
        EXPECT_EQ(message.m_Data, TBytes(golden.m_pBytes, golden.m_pBytes + golden.m_uiSize));
    }
}

TEST_F(Channels, ReplyThatFindsTheQueueFullIsFreedAndReported)
{
    CComOperTypes::SCalibration const calibration;
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE(m_Oper.RcvCalibration(calibration));
    EXPECT_FALSE(m_Oper.RcvCalibration(calibration)); // freed: the leak checker would say
    EXPECT_EQ(m_Oper.UnsentCount(), 1u);
    RunFor(m_Medium, 200);
    EXPECT_EQ(m_Desktop.Channel(3).m_aReceived.size(), 64u);
}

TEST(ChannelDecoding, VectorRepliesCheckEveryCount)
{
    auto u32 = [](std::uint32_t ul)
    {
        return TBytes{static_cast<unsigned char>(ul), static_cast<unsigned char>(ul >> 8),
                      static_cast<unsigned char>(ul >> 16), static_cast<unsigned char>(ul >> 24)};
    };
    auto cat = [](std::initializer_list<TBytes> parts)
    {
        TBytes all;
        for (TBytes const& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    TBytes const zero = u32(0);
    struct SCase
    {
        char const* m_pszName;
        TBytes m_Bytes;
        bool m_fOk;
    };
    std::vector<SCase> const cases = {
        {"five empty vectors", cat({zero, zero, zero, zero, zero}), true},
        {"second vector cut short", cat({u32(1), u32(0), u32(1)}), false},
        {"a float and a byte", cat({u32(1), u32(0x3F800000), zero, zero, zero, u32(1), TBytes{7}}),
         true},
        {"count beyond the bytes", cat({u32(0x40000000), zero, zero, zero, zero}), false},
        {"ends inside a count", TBytes{0, 0}, false},
        {"missing vectors", cat({zero, zero}), false},
        {"bytes left over", cat({zero, zero, zero, zero, zero, TBytes{1}}), false},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        SVectorReply reply;
        EXPECT_EQ(reply.Decode(c.m_Bytes.data(), c.m_Bytes.size()), c.m_fOk);
    }
    SEquilReply equil;
    TBytes const good = cat({u32(3), u32(45), u32(1), u32(1), u32(0x41200000)});
    ASSERT_TRUE(equil.Decode(good.data(), good.size()));
    EXPECT_EQ(equil.m_Readings[0], 10.0f);
    EXPECT_FALSE(equil.Decode(good.data(), good.size() - 1));
}

TEST(ChannelDecoding, StartupAndScriptRecordsReadOnlyTheBytesPresent)
{
    unsigned char const aub[] = {2, 0x10, 0x27, 0, 0, 0xFF};
    CCommStartupBase::SDownloadInfo info;
    CWireReader r(aub, 5);
    ASSERT_TRUE(info.Decode(r));
    EXPECT_EQ(info.m_ubKind, 2);
    EXPECT_EQ(info.m_ulImageSize, 10000u);
    CWireReader shortReader(aub, 4);
    EXPECT_FALSE(info.Decode(shortReader));

    CScrCommTransportBase::SReqTableBlock block;
    CWireReader r2(aub, 3);
    EXPECT_FALSE(block.Decode(r2));

    TBytes status(28, 0);
    status[26] = 2;
    TBytes const tables = {1, 0, 5, 0, 63, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
    status.insert(status.end(), tables.begin(), tables.end());
    CScrCommTransportBase::STableState aTables[128];
    std::uint16_t uiTables = 0;
    ASSERT_TRUE(
        CScrCommTransportBase::DecodeTableList(status.data(), status.size(), aTables, &uiTables));
    EXPECT_EQ(uiTables, 2u);
    EXPECT_EQ(aTables[0].m_uiNewest, 5u);
    EXPECT_EQ(aTables[0].m_uiPoints, 63u);
    EXPECT_EQ(aTables[1].m_uiPoints, 3u);
    EXPECT_FALSE(CScrCommTransportBase::DecodeTableList(status.data(), status.size() - 1, aTables,
                                                        &uiTables));
    status[26] = 129;
    EXPECT_FALSE(
        CScrCommTransportBase::DecodeTableList(status.data(), status.size(), aTables, &uiTables));
    EXPECT_EQ(uiTables, 0u);
}

TEST(ScriptProgram, StepsAreReadWithinTheProgram)
{
    TBytes program;
    auto step = [&](std::uint32_t ulCode, TBytes const& params)
    {
        TBytes head(8);
        CWireWriter hw(head.data());
        hw.U32(ulCode);
        hw.U32(static_cast<std::uint32_t>(params.size()));
        program.insert(program.end(), head.begin(), head.end());
        program.insert(program.end(), params.begin(), params.end());
    };
    step(NScrStep::eRepeatBegin, {3, 0});
    step(NScrStep::eModWaitTime, {0xE8, 3, 0, 0});
    step(NScrStep::eRepeatEnd, {});
    CScrProgramReader reader(program.data(), program.size());
    SScrStep s;
    std::vector<std::uint32_t> codes;
    while (reader.Next(s))
        codes.push_back(s.m_ulCode);
    EXPECT_EQ(codes, (std::vector<std::uint32_t>{32754, 5, 32755}));
    EXPECT_FALSE(reader.IsDamaged());

    program.resize(program.size() + 8, 0);
    program[program.size() - 4] = 0xFF; // a length far beyond the end
    CScrProgramReader damaged(program.data(), program.size());
    int iSteps = 0;
    while (damaged.Next(s))
        ++iSteps;
    EXPECT_EQ(iSteps, 3);
    EXPECT_TRUE(damaged.IsDamaged());
    CScrProgramReader empty(nullptr, 100);
    EXPECT_FALSE(empty.Next(s));
}
