// The blocks the controller's processes share: their layouts (checked in the board's build
// too), the analysis records' bounds, and the script commands read from a key pipe.
#include "amstatus.h"
#include "scrsystemarm.h"
#include "sharedanalysisinfo.h"
#include "sharedsetup.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace
{
struct SField
{
    char const* pszName;
    std::size_t nOffset;
    std::size_t nExpected;
};

void ExpectLayout(std::vector<SField> const& vFields)
{
    for (SField const& s : vFields)
        EXPECT_EQ(s.nOffset, s.nExpected) << s.pszName;
}
} // namespace

TEST(SharedBlocks, SetupAndStatusLayoutsAreTheSameInEveryBuild)
{
    ExpectLayout({
        {"setup: flag", offsetof(SSharedSetup, m_fFlag), 84},
        {"setup: mail address", offsetof(SSharedSetup, m_szEMailAddress), 85},
        {"setup: baud rate", offsetof(SSharedSetup, m_eBaudRate), 408},
        {"setup: language", offsetof(SSharedSetup, m_eLanguage), 428},
        {"setup: sample-size unit", offsetof(SSharedSetup, m_eSampleSizeUnit), 436},
        {"setup: size", sizeof(SSharedSetup), 440},
        {"status: semaphore", offsetof(SAMStatus, m_Semaphore), 0},
        {"status: presence", offsetof(SAMStatus, m_ePresence), 4},
        {"status: serial number", offsetof(SAMStatus, m_szSerialNumber), 8},
        {"status: module status", offsetof(SAMStatus, m_ulModuleStatus), 24},
        {"status: valves", offsetof(SAMStatus, m_aulValves), 28},
        {"status: busy light", offsetof(SAMStatus, m_ulBusyLight), 48},
        {"status: pressure", offsetof(SAMStatus, m_fPressure), 60},
        {"status: operation queued", offsetof(SAMStatus, m_ubOperationQueued), 68},
        {"status: proposal flag", offsetof(SAMStatus, m_ubSerialNumberQuery), 74},
        {"status: calibration", offsetof(SAMStatus, m_sCalibration), 76},
        {"status: size", sizeof(SAMStatus), 160},
    });
}

TEST(SharedBlocks, SetupDefaultsLeaveTheNetworkAlone)
{
    SSharedSetup setup;
    setup.m_eLanguage = NNamedValues::EValue(902);
    setup.m_fFlag = true;
    std::strcpy(setup.m_szEMailAddress, "lab@example.org");
    // A network record that differs from its defaults.
    std::memcpy(reinterpret_cast<char*>(&setup.m_NetworkInterface) + 2, "10.0.0.5", 9);
    setup.SetDefaults();
    EXPECT_EQ(setup.m_eLanguage, 900);
    EXPECT_FALSE(setup.m_fFlag);
    EXPECT_STREQ(setup.m_szEMailAddress, "");
    EXPECT_STREQ(setup.m_NetworkInterface.GetIPAddress(), "10.0.0.5");
}

// ---- Analysis records

class SharedAnalysisTest : public ::testing::Test
{
protected:
    std::unique_ptr<SSharedAnalysisInfo> m_p = std::make_unique<SSharedAnalysisInfo>();
};

TEST_F(SharedAnalysisTest, StartsIdleWithTheImageBytesReadersLookAt)
{
    EXPECT_EQ(m_p->m_eOperation, NOperation::eNone);
    EXPECT_EQ(m_p->m_uiCycles, 0);
    EXPECT_EQ(m_p->m_uiReportCycles, 0);
    unsigned char const* pub = m_p->m_sState.m_aubBytes;
    EXPECT_EQ(pub[44], 2);
    for (int i : {45, 46, 47, 80, 81, 82, 83, 84, 85, 86, 87})
        EXPECT_EQ(pub[i], 0) << i;
}

TEST_F(SharedAnalysisTest, AddDataPointKeepsOnlyCyclesTheArraysHold)
{
    m_p->AddDataPoint(0, 20.0f, 10.0f, 25.0f, 12);
    m_p->AddDataPoint(998, 21.0f, 11.0f, 26.0f, 99);
    EXPECT_EQ(m_p->m_uiCycles, 999);
    EXPECT_EQ(m_p->m_afP1[998], 21.0f);
    EXPECT_EQ(m_p->m_aulSeconds[998], 99u);
    EXPECT_EQ(m_p->m_aubExcluded[998], 0);
    for (int iCycle : {999, 5000, -1})
    {
        m_p->AddDataPoint(iCycle, 1.0f, 1.0f, 1.0f, 1);
        EXPECT_EQ(m_p->m_uiCycles, 999) << iCycle;
    }
    // A repeat series counts apart.
    m_p->m_eOperation = NOperation::eRepeatAnalysis;
    m_p->AddDataPoint(2, 1.0f, 1.0f, 1.0f, 1);
    EXPECT_EQ(m_p->m_uiReportCycles, 3);
    EXPECT_EQ(m_p->m_uiCycles, 999);
    EXPECT_EQ(m_p->Count(), 3);
}

TEST_F(SharedAnalysisTest, SetDataCopiesAtMostTheArraysAndNeverANegativeCount)
{
    struct SCase
    {
        int iCycles;
        NOperation::EOperation eOperation;
        std::uint16_t uiCycles;
        std::uint16_t uiReportCycles;
    } const asCases[] = {
        {1200, NOperation::eAnalysis, 999, 0},
        {3, NOperation::eRepeatAnalysis, 0, 3},
        {-1, NOperation::eAnalysis, 0, 0},
    };
    for (SCase const& c : asCases)
    {
        m_p = std::make_unique<SSharedAnalysisInfo>();
        CCollectedCycles data;
        data.SetBeginningOfAnalysis(c.eOperation);
        for (int i = 0; i < std::max(c.iCycles, 0); ++i)
            data.AddDataPoint(i, 2.0 * i, 25.0, static_cast<std::uint32_t>(1000 * i + 999));
        if (c.iCycles < 0)
            data.DoDummyRun();
        m_p->SetData(data);
        EXPECT_EQ(m_p->m_uiCycles, c.uiCycles) << c.iCycles;
        EXPECT_EQ(m_p->m_uiReportCycles, c.uiReportCycles) << c.iCycles;
        if (c.iCycles >= 3)
        {
            EXPECT_EQ(m_p->m_afP1[2], 2.0f);
            EXPECT_EQ(m_p->m_afP2[2], 4.0f);
            EXPECT_EQ(m_p->m_aulSeconds[2], 2u) << "whole seconds";
        }
    }
}

TEST_F(SharedAnalysisTest, ExclusionFlagsFollowTheDataSet)
{
    CCollectedCycles data;
    for (int i = 0; i < 4; ++i)
        data.AddDataPoint(1, 1, 1, 0);
    data.m_vExcluded[1] = true;
    data.m_vExcluded[3] = true;
    m_p->SetData(data);
    EXPECT_EQ(std::vector<int>(m_p->m_aubExcluded, m_p->m_aubExcluded + 4),
              (std::vector<int>{0, 1, 0, 1}));
    data.m_vExcluded[1] = false;
    m_p->SetExclusionFlags(&data);
    EXPECT_EQ(m_p->m_aubExcluded[1], 0);
    m_p->SetExclusionFlags(nullptr);
    EXPECT_EQ(m_p->m_aubExcluded[3], 1);
}

TEST_F(SharedAnalysisTest, EquilibrationHandsOutTheNewestReadingsButNeverTheFirst)
{
    SSharedEquilibrationInfo& e = m_p->m_aEquilibration[0];
    e.SetEquilibrationDataSize(5000);
    EXPECT_EQ(e.m_ulDataSize, 999u);
    EXPECT_EQ(e.GetEquilibrationPoints(7).Size(), 0u) << "no readings";
    e.AddEquilibrationPoint(7, 1.0f);
    EXPECT_EQ(e.GetEquilibrationPoints(7).Size(), 0u) << "one reading";
    for (int i = 2; i <= 700; ++i)
        e.AddEquilibrationPoint(7, static_cast<float>(i));
    CNumVector<float> const v = e.GetEquilibrationPoints(7);
    ASSERT_EQ(v.Size(), 500u);
    EXPECT_EQ(v[0], 201.0f);
    EXPECT_EQ(v[499], 700.0f);

    e.SetEquilibrationDataSize(3);
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        e.AddEquilibrationPoint(0, f);
    CNumVector<float> const w = e.GetEquilibrationPoints(0);
    ASSERT_EQ(w.Size(), 3u);
    EXPECT_EQ(w[0], 3.0f);
    EXPECT_EQ(w[2], 5.0f);

    // Cycles the arrays do not hold.
    for (unsigned long ulCycle : {999ul, static_cast<unsigned long>(-1)})
    {
        e.AddEquilibrationPoint(ulCycle, 1.0f);
        EXPECT_EQ(e.GetEquilibrationPoints(ulCycle).Size(), 0u);
    }
}

// ---- Script commands on the key pipe

class ScriptPipeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_semaphore.IsValid());
        int aiPipe[2];
        ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        // Big enough for a program of a few hundred kilobytes without a reader.
        ::fcntl(m_iWrite, F_SETPIPE_SZ, 1 << 20);
    }
    void TearDown() override
    {
        ::close(m_iRead);
        if (m_iWrite >= 0)
            ::close(m_iWrite);
    }
    // Reads the key code as the virtual console does, then the command.
    void ReadCommand()
    {
        unsigned char ubKey = 0;
        ASSERT_EQ(::read(m_iRead, &ubKey, 1), 1);
        ASSERT_EQ(ubKey, 149);
        m_pSystem->ReadPipeCommand(m_iRead);
    }
    std::string Program() const
    {
        CScrProcess const& process = m_pSystem->GetProcess();
        return process.GetScript() ? std::string(reinterpret_cast<char const*>(process.GetScript()),
                                                 process.GetScriptLength())
                                   : "<none>";
    }
    bool PipeIsEmpty() const
    {
        int n = 0;
        return ::ioctl(m_iRead, FIONREAD, &n) == 0 && n == 0;
    }

    CSemaphore m_semaphore;
    CEventGroup m_events{m_semaphore};
    std::unique_ptr<CScrSystemArm> m_pSystem = std::make_unique<CScrSystemArm>(m_events, 1);
    int m_iRead = -1;
    int m_iWrite = -1;
};

// One step of a code without a function, carrying the rest as its parameters.
std::string InertProgram(std::size_t nSize)
{
    std::string s(nSize, 'p');
    std::uint32_t const aul[2] = {40000, static_cast<std::uint32_t>(nSize - 8)};
    std::memcpy(s.data(), aul, sizeof(aul));
    return s;
}

TEST_F(ScriptPipeTest, WritersAndReaderAgree)
{
    std::string const sProgram = InertProgram(300000);
    ASSERT_TRUE(CScrSystemArm::PipeCommandExecute(m_iWrite, char(149), sProgram.data(),
                                                  static_cast<unsigned>(sProgram.size())));
    ASSERT_TRUE(CScrSystemArm::PipeCommandContinueData(m_iWrite, char(149), -1.5f));
    ASSERT_TRUE(CScrSystemArm::PipeHeader(m_iWrite, char(149), CScrSystemArm::eCancel));
    ReadCommand();
    EXPECT_EQ(Program(), sProgram);
    EXPECT_EQ(m_pSystem->GetProcess().GetState(), CScrProcess::eEnded);
    ReadCommand();
    EXPECT_EQ(m_pSystem->GetControl().GetExternalData(), -1.5f);
    ReadCommand();
    EXPECT_TRUE(m_pSystem->GetProcess().IsCancelled());
    EXPECT_EQ(m_events.Flags(), CScrControl::eEventContinue | CScrControl::eEventCancel);
    EXPECT_TRUE(PipeIsEmpty());
}

// A broken or hostile command is dropped whole and never waits for ever.
TEST_F(ScriptPipeTest, BrokenCommandsAreDropped)
{
    std::string const sOld = InertProgram(11);
    ASSERT_TRUE(CScrSystemArm::PipeCommandExecute(m_iWrite, char(149), sOld.data(), 11));
    ReadCommand();

    struct SCase
    {
        char const* pszName;
        std::vector<unsigned char> bytes;
    } const asCases[] = {
        {"unknown sub-command", {149, 9}},
        {"length without a program", {149, 0, 10, 0, 0, 0, 'a', 'b'}},
        {"length beyond any program", {149, 0, 0xFF, 0xFF, 0xFF, 0x7F, 'x', 'y', 'z'}},
        {"value cut short", {149, 2, 0, 0}},
    };
    for (SCase const& c : asCases)
    {
        ASSERT_EQ(::write(m_iWrite, c.bytes.data(), c.bytes.size()),
                  static_cast<ssize_t>(c.bytes.size()));
        ReadCommand();
        EXPECT_EQ(Program(), sOld) << c.pszName;
        EXPECT_EQ(m_pSystem->GetControl().GetExternalData(), 0.0f) << c.pszName;
        // Only the unknown sub-command leaves bytes that are not its own: none here.
        EXPECT_TRUE(PipeIsEmpty()) << c.pszName;
    }
}
