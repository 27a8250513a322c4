// The fixture of the end-to-end tests of remote operation: the whole controller on the
// module simulator, its settings on free loopback ports, and the desktop side's stand-in
// peer that announces itself, connects and talks to the link's channels.
#pragma once

#include "bootcontrol.h"
#include "controllerinstance.h"
#include "linkpeer.h"
#include "linktestsupport.h"
#include "pcsettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "linkserver_ref.inc"

namespace NRemoteTest
{
using namespace NControllerTest;
using namespace std::chrono_literals;
using NLinkPeer::CLinkPeer;
using NLinkTest::CRecordingChannel;
using NLinkTest::TBytes;

template <class TRecord> bool FromBytes(TBytes const& v, TRecord& record)
{
    if (v.size() != TRecord::eSize)
        return false;
    std::copy(v.begin(), v.end(), record.m_aubBytes);
    return true;
}

template <class TRecord> TBytes ToBytes(TRecord const& record)
{
    return TBytes(record.m_aubBytes, record.m_aubBytes + TRecord::eSize);
}

class CRemoteFixture : public ::testing::Test
{
protected:
    explicit CRemoteFixture(int iTimeScale) : m_iTimeScale(iTimeScale) {}

    // The controller on iModules simulated modules, its settings with free loopback ports
    // (the instance chooses them), an instrument identity that the fixture's datagram names,
    // and the link's system commands as the recording stand-in (its ifconfig gives eth0 the
    // datagram's address).
    void Start(int iModules, std::vector<std::string> vsSimulator = {})
    {
        vsSimulator.insert(vsSimulator.begin(), {"--modules", std::to_string(iModules),
                                                 "--time-scale", std::to_string(m_iTimeScale)});
        bool fPrepared = false;
        m_pInstance = std::make_unique<CControllerInstance>(
            0, &vsSimulator, [&](std::string const& sFolder) { fPrepared = Prepare(sFolder); });
        ASSERT_TRUE(fPrepared);
        ASSERT_GT(m_pInstance->Pid(), 0);
        ASSERT_TRUE(m_pInstance->Attach());
    }

    bool Prepare(std::string const& sFolder)
    {
        std::string const sSettings = sFolder + "/pc.settings";
        std::string sText = NLinkServerTest::ReadText(sSettings);
        sText = Replaced(sText, "time.scale", std::to_string(m_iTimeScale));
        NPcTest::WriteFile(sSettings, sText);
        std::string sError;
        if (!m_Settings.Load(sSettings, &sError))
        {
            ADD_FAILURE() << sError;
            return false;
        }
        std::filesystem::create_directories(sFolder + "/bin");
        for (std::size_t i = 0; i < g_nCommands; ++i)
            std::filesystem::create_symlink(
                VTR_RECORDING_COMMAND,
                sFolder + "/bin/" +
                    std::string(CPcSettings::CommandName(static_cast<ECommand>(i))));
        m_pLog = std::make_unique<NPcTest::CScopedEnv>("VTR_RECORDING_LOG", sFolder + "/calls.log");
        m_pOutput = std::make_unique<NPcTest::CScopedEnv>(
            "VTR_RECORDING_OUTPUT",
            NLinkServerTest::IfconfigOutput("127.0.0.5", "255.0.0.0", "127.255.255.255"));
        std::filesystem::create_directories(sFolder + "/root/etc/network");
        NPcTest::WriteFile(sFolder + "/root/etc/network/interfaces",
                           "auto eth0\niface eth0 inet static\n");
        if (m_fnPrepare)
            m_fnPrepare(sFolder);
        return CBootControl::SetBroadcastID("4175", "S123", m_Settings);
    }

    // The controller ended and started again on the same modules and folder; the link is
    // down until the next Link.
    void Restart()
    {
        m_pPeer.reset();
        m_Loop = NLinkPeer::CLinkLoop();
        ASSERT_TRUE(m_pInstance->Restart());
        ASSERT_TRUE(m_pInstance->Attach());
    }

    // Datagram, connection and link reset, tried again until the console process serves.
    // A busy controller takes the datagram and the connection late: each try waits twice as
    // long as the one before, or a controller slower than the first wait is never linked.
    void Link()
    {
        auto const tEnd = std::chrono::steady_clock::now() + 60s;
        std::chrono::milliseconds upWait = 2s;
        while (std::chrono::steady_clock::now() < tEnd)
        {
            m_Loop = NLinkPeer::CLinkLoop();
            m_pPeer = std::make_unique<CLinkPeer>(m_Settings);
            m_Loop.Add(&m_pPeer->m_Physical);
            if (m_pPeer->SendDatagramBytes(NLinkServerRef::kDatagramMatch))
            {
                std::this_thread::sleep_for(50ms);
                if (m_pPeer->Connect())
                {
                    m_pPeer->Reset();
                    if (PumpUntil([&] { return m_pPeer->IsUp(); }, upWait))
                        return;
                    upWait *= 2;
                }
            }
            std::this_thread::sleep_for(200ms);
        }
        m_pPeer.reset();
        FAIL() << "the controller never took the link";
    }

    // Drives the peer's side until the condition holds; bounded by wall-clock time.
    template <class F> bool PumpUntil(F fnDone, std::chrono::milliseconds timeout = 10s)
    {
        auto const tEnd = std::chrono::steady_clock::now() + timeout;
        while (!fnDone())
        {
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            m_Loop.Step(5);
        }
        return true;
    }

    void Send(int iChannel, unsigned char ubID, TBytes const& data)
    {
        m_pPeer->Channel(iChannel).Send(ubID, data);
    }

    // A request and the first reply of that id that follows it.
    bool Request(int iChannel, unsigned char ubID, TBytes const& data, unsigned char ubReply,
                 TBytes& reply)
    {
        CRecordingChannel& channel = m_pPeer->Channel(iChannel);
        std::size_t uiSeen = channel.m_aReceived.size();
        channel.Send(ubID, data);
        return PumpUntil(
            [&]
            {
                for (; uiSeen < channel.m_aReceived.size(); ++uiSeen)
                    if (channel.m_aReceived[uiSeen].m_ubID == ubReply)
                    {
                        reply = channel.m_aReceived[uiSeen].m_Data;
                        return true;
                    }
                return false;
            });
    }

    bool InstConfig(CComInitTypes::SInstConfig& config)
    {
        TBytes reply;
        return Request(1, CComInitTypes::eReqInstConfig, {}, CComInitTypes::eRcvInstConfig,
                       reply) &&
               FromBytes(reply, config);
    }
    bool FullStatus(CComManualTypes::SFullHardwareState& state)
    {
        TBytes reply;
        return Request(2, CComManualTypes::eReqFullStatus, {}, CComManualTypes::eFullStatus,
                       reply) &&
               FromBytes(reply, state);
    }
    bool OperState(CComOperTypes::SOperationState& state)
    {
        TBytes reply;
        return Request(3, CComOperTypes::eReqOperState, {}, CComOperTypes::eRcvOperState, reply) &&
               FromBytes(reply, state);
    }
    // The link up, the instrument's configuration complete, and every module it names ready.
    void LinkUntilReady(CComInitTypes::SInstConfig& config)
    {
        ASSERT_NO_FATAL_FAILURE(Link());
        ASSERT_TRUE(
            WaitFor([&] { return InstConfig(config) && config.Get(config.culStatus) == 1; }, 60s));
        ASSERT_NO_FATAL_FAILURE(WaitUntilModulesReady(int(config.Get(config.culModuleCount))));
    }
    // Every control process reads its key pipe (a key for a slot that the console process
    // has not yet seen is dropped), and each module's start-up venting is over.
    void WaitUntilModulesReady(int iModules)
    {
        // Start() has attached the blocks already.
        ASSERT_TRUE(WaitFor(
            [&]
            {
                for (STaskUIShared const* p : m_pInstance->m_vpShared)
                    if (p->m_sScreenData.m_aszTopLine[0] == 0 ||
                        p->m_ControllerLog.GetNumLogs() == 0)
                        return false;
                return ChildrenOf(m_pInstance->Pid()).size() == g_vsChildNames.size();
            },
            60s))
            << "the control processes never all ran";
        for (int i = 0; i < iModules; ++i)
        {
            std::string const sModule = std::to_string(i);
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    return m_pInstance->ChainLog().find(sModule + "STVE;") != std::string::npos &&
                           m_pInstance->Simulator("get " + sModule + " valves") == "ok 0";
                },
                60s))
                << "module " << i << " never vented at start-up";
        }
        // The status blocks follow the modules' valves with the next reading.
        CComManualTypes::SFullHardwareState state;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                if (!FullStatus(state))
                    return false;
                for (int i = 0; i < iModules; ++i)
                    for (std::size_t v = 0; v < 4; ++v)
                        if (state.GetModule(std::size_t(i)).IsValveOpen(v))
                            return false;
                return true;
            },
            20s))
            << "the full status never showed every valve closed";
    }

    // The four lines that module iModule's control process shows, for failure messages.
    std::string Screen(int iModule) const
    {
        std::string const sUnit = "Unit" + std::to_string(iModule + 1);
        for (STaskUIShared const* p : m_pInstance->m_vpShared)
        {
            STaskUIScreenData const& r = p->m_sScreenData;
            if (std::string(r.m_aszTopLine, ::strnlen(r.m_aszTopLine, 5)) != sUnit)
                continue;
            std::string s = "\n|" + std::string(r.m_aszTopLine, ::strnlen(r.m_aszTopLine, 20));
            for (int i = 0; i < 3; ++i)
                s += "|\n|" + std::string(r.m_aachLines[i], 20);
            return s + "|";
        }
        return "\nno screen of " + sUnit;
    }

    int m_iTimeScale;
    // What a test adds to the folder before the controller starts.
    std::function<void(std::string const&)> m_fnPrepare;
    std::unique_ptr<NPcTest::CScopedEnv> m_pLog;
    std::unique_ptr<NPcTest::CScopedEnv> m_pOutput;
    CPcSettings m_Settings;
    std::unique_ptr<CControllerInstance> m_pInstance;
    NLinkPeer::CLinkLoop m_Loop;
    std::unique_ptr<CLinkPeer> m_pPeer;
};
} // namespace NRemoteTest
