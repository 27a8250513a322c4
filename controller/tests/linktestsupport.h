// A run of the link server's tests: a temporary folder with the root of every system path,
// a settings file whose commands are the recording stand-in (logging into the folder) and
// whose ports are free loopback ports, and an ifconfig stand-in output that gives eth0 its
// live address. Boot control's process-wide state is put back at the end.
#pragma once

#include "bootcontrol.h"
#include "linkharness.h"
#include "linkpeer.h"
#include "pcsettings.h"
#include "pctestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace NLinkServerTest
{
inline std::string IfconfigOutput(char const* pszAddress, char const* pszMask,
                                  char const* pszBroadcast)
{
    return std::string("eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu 1500\n"
                       "        inet ") +
           pszAddress + "  netmask " + pszMask + "  broadcast " + pszBroadcast +
           "\n        ether 00:11:22:33:44:55  txqueuelen 1000  (Ethernet)\n";
}

// Only the interface's own line: no IPv4 address yet.
inline std::string const g_sNoAddress =
    "eth0: flags=4099<UP,BROADCAST,MULTICAST>  mtu 1500\n"
    "        ether 00:11:22:33:44:55  txqueuelen 1000  (Ethernet)\n";

using NPcTest::ReadText;

class CLinkServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::string(VTR_RECORDING_COMMAND).empty())
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
        std::filesystem::create_directories(Root());
        // One name per command, so that the log tells them apart by argv[0].
        std::filesystem::create_directories(m_folder / "bin");
        for (std::size_t i = 0; i < g_nCommands; ++i)
            std::filesystem::create_symlink(
                VTR_RECORDING_COMMAND,
                m_folder /
                    ("bin/" + std::string(CPcSettings::CommandName(static_cast<ECommand>(i)))));
        WriteSettings({});
        SetIfconfig(IfconfigOutput("127.0.0.5", "255.0.0.0", "127.255.255.255"));
        m_pLog = std::make_unique<NPcTest::CScopedEnv>("VTR_RECORDING_LOG", m_folder / "calls.log");
        CBootControl::ForgetCaches();
        CBootControl::InitDone(false);
    }
    void TearDown() override
    {
        CBootControl::ForgetCaches();
        CBootControl::SetExitHook(nullptr);
        CBootControl::SetAppVersion("", m_Settings);
    }

    // Extra lines override nothing: each names a key not set below.
    void WriteSettings(std::vector<std::pair<std::string, std::string>> const& vOverride)
    {
        std::string sText = "root = root\nnet.address = 127.0.0.1\nnet.broadcast = off\n"
                            "clock.system = off\n";
        sText += "net.udp_port = " + std::to_string(m_uiUdpPort) + "\n";
        sText += "net.tcp_port = " + std::to_string(m_uiTcpPort) + "\n";
        for (std::size_t i = 0; i < g_nCommands; ++i)
        {
            std::string const sName(CPcSettings::CommandName(static_cast<ECommand>(i)));
            std::string sProgram = "bin/" + sName;
            for (auto const& [sKey, sValue] : vOverride)
                if (sKey == sName)
                    sProgram = sValue;
            sText += "command." + sName + " = " + sProgram + "\n";
        }
        NPcTest::WriteFile(m_folder / "test.settings", sText);
        std::string sError;
        ASSERT_TRUE(m_Settings.Load(m_folder / "test.settings", &sError)) << sError;
    }

    void SetIfconfig(std::string const& sOutput)
    {
        m_pIfconfig.reset();
        m_pIfconfig = std::make_unique<NPcTest::CScopedEnv>("VTR_RECORDING_OUTPUT", sOutput);
    }

    std::string Root() const { return m_folder / "root"; }
    std::string InRoot(std::string const& sBoardPath) const { return Root() + sBoardPath; }
    void WriteInRoot(std::string const& sBoardPath, std::string const& sText) const
    {
        std::filesystem::create_directories(
            std::filesystem::path(InRoot(sBoardPath)).parent_path());
        NPcTest::WriteFile(InRoot(sBoardPath), sText);
    }

    // The recorded commands as "name arg ..." lines, the program's folder left out.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> vs;
        for (NPcTest::SRecordedCall const& call :
             NPcTest::ReadRecordedCalls(m_folder / "calls.log"))
        {
            std::string s = call.m_vsArgv.empty()
                                ? std::string()
                                : std::filesystem::path(call.m_vsArgv[0]).filename().string();
            for (std::size_t i = 1; i < call.m_vsArgv.size(); ++i)
                s += " " + call.m_vsArgv[i];
            vs.push_back(s);
        }
        return vs;
    }
    std::size_t CallCount() const
    {
        return NPcTest::ReadRecordedCalls(m_folder / "calls.log").size();
    }
    void ForgetCalls() const { std::filesystem::remove(m_folder / "calls.log"); }

    NLinkTest::CFakeClock m_Clock;
    NPcTest::CTempFolder m_folder;
    CPcSettings m_Settings;
    std::uint16_t m_uiUdpPort = NLinkPeer::FreePort(true);
    std::uint16_t m_uiTcpPort = NLinkPeer::FreePort(false);
    std::unique_ptr<NPcTest::CScopedEnv> m_pLog;
    std::unique_ptr<NPcTest::CScopedEnv> m_pIfconfig;
};
} // namespace NLinkServerTest
