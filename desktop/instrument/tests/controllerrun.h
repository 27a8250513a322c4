// The controller's own programs as the desktop's link tests meet them: a run folder laid out
// by tools/runfolder with free loopback ports and the instrument's identity, the module
// simulator and vtr_app started as programs in it (every process goes with the fixture),
// and one desktop side (TCP layer, data link, start-up channel) pumped with its sockets,
// window messages and one-shot timers.
#pragma once

#include "comdtlnk.h"
#include "commphysicaltcp.h"
#include "commstartupfe.h"
#include "loopback.h"
#include "netsocket.h"
#include "profile.h"
#include "simcontrol.h"
#include "tm1shot.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace NControllerRun
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline std::string ReadText(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(fs::path const& path, void const* p, std::size_t n)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(static_cast<char const*>(p), static_cast<std::streamsize>(n));
}

inline void WriteText(fs::path const& path, std::string const& s)
{
    WriteBytes(path, s.data(), s.size());
}

// A settings text with one key's line set to the value.
inline std::string Replaced(std::string sText, std::string const& sKey, std::string const& sValue)
{
    std::size_t const nAt = sText.find("\n" + sKey + " = ");
    if (nAt == std::string::npos)
        return sText + sKey + " = " + sValue + "\n";
    std::size_t const nEnd = sText.find('\n', nAt + 1);
    return sText.replace(nAt + 1, nEnd - nAt - 1, sKey + " = " + sValue);
}

template <class F> bool WaitFor(F fnDone, std::chrono::milliseconds timeout)
{
    auto const tEnd = std::chrono::steady_clock::now() + timeout;
    while (!fnDone())
    {
        if (std::chrono::steady_clock::now() > tEnd)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The processes whose parent is pid.
inline std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::vector<pid_t> children;
    for (fs::directory_entry const& e : fs::directory_iterator("/proc"))
    {
        std::string const sStat = ReadText(e.path() / "stat");
        std::size_t const nEnd = sStat.rfind(')');
        if (nEnd == std::string::npos)
            continue;
        std::istringstream s(sStat.substr(nEnd + 2));
        char chState = 0;
        pid_t parent = 0;
        if (s >> chState >> parent && parent == pid)
            children.push_back(static_cast<pid_t>(std::atoi(e.path().filename().c_str())));
    }
    return children;
}

// One program of the run; ended when the object goes, if it has not ended before.
class CProgram
{
public:
    CProgram() = default;
    CProgram(CProgram const&) = delete;
    CProgram& operator=(CProgram const&) = delete;
    ~CProgram() { Stop(); }

    bool Start(std::vector<std::string> vsArgs, std::string const& sOutput,
               std::vector<std::string> vsEnvironment = {})
    {
        m_pid = ::fork();
        if (m_pid == 0)
        {
            // A process group of its own: a kill reaches the controller's children too.
            ::setpgid(0, 0);
            int const iIn = ::open("/dev/null", O_RDONLY);
            int const iOut = ::open(sOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (iIn < 0 || iOut < 0 || ::dup2(iIn, 0) < 0 || ::dup2(iOut, 1) < 0 ||
                ::dup2(iOut, 2) < 0)
                std::_Exit(126);
            for (std::string& s : vsEnvironment)
                ::putenv(s.data());
            std::vector<char*> vp;
            for (std::string& s : vsArgs)
                vp.push_back(s.data());
            vp.push_back(nullptr);
            ::execv(vp[0], vp.data());
            std::_Exit(127);
        }
        if (m_pid > 0)
            ::setpgid(m_pid, m_pid);
        return m_pid > 0;
    }
    pid_t Pid() const { return m_pid; }

    // The exit status once the program has ended (bounded).
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout)
    {
        int iStatus = 0;
        if (m_pid <= 0 ||
            !WaitFor([&] { return ::waitpid(m_pid, &iStatus, WNOHANG) == m_pid; }, timeout))
            return std::nullopt;
        m_pid = -1;
        return iStatus;
    }
    // SIGTERM, then SIGKILL to the whole group when it does not end in time; the shared
    // memory that a killed controller leaves goes too.
    std::optional<int> Stop(std::chrono::milliseconds timeout = 20s)
    {
        if (m_pid <= 0)
            return std::nullopt;
        pid_t const pid = m_pid;
        std::vector<pid_t> vChildren = ChildrenOf(pid);
        vChildren.push_back(pid);
        ::kill(pid, SIGTERM);
        if (std::optional<int> const iStatus = WaitForEnd(timeout))
            return iStatus;
        ::kill(-pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        m_pid = -1;
        RemoveSegmentsOf(vChildren);
        return std::nullopt;
    }

private:
    static void RemoveSegmentsOf(std::vector<pid_t> const& vPids)
    {
        std::istringstream s(ReadText("/proc/sysvipc/shm"));
        std::string sLine;
        std::getline(s, sLine);
        while (std::getline(s, sLine))
        {
            std::istringstream line(sLine);
            long lKey = 0, lId = 0, lPerms = 0, lSize = 0, lCreator = 0;
            if (line >> lKey >> lId >> lPerms >> lSize >> lCreator &&
                std::find(vPids.begin(), vPids.end(), pid_t(lCreator)) != vPids.end())
                ::shmctl(static_cast<int>(lId), IPC_RMID, nullptr);
        }
    }

    pid_t m_pid = -1;
};

// The start-up channel as a unit's start-up uses it: the link wait after the first
// connection, and a record of what came back.
class CStartup : public CCommStartupFE
{
public:
    using CCommStartupFE::CCommStartupFE;
    void OnLinkReady() override { ++m_iReady; }
    void OnQueryReply(unsigned char const* p) override
    {
        m_oCRC = static_cast<std::uint16_t>(p[8] | p[9] << 8);
    }
    void OnSessionId(std::uint32_t ul) override { m_oSessionId = ul; }
    // As the program's start-up: twelve retries before it takes over.
    bool LinkFailing(unsigned long ulCount) override { return ulCount >= 12; }
    int m_iReady = 0;
    std::optional<std::uint16_t> m_oCRC;
    std::optional<std::uint32_t> m_oSessionId;
};

// The data link, counting what its layer tells it.
class CCountingLink : public CCommDataLink
{
public:
    using CCommDataLink::CCommDataLink;
    void Connected() override
    {
        ++m_iConnected;
        CCommDataLink::Connected();
    }
    void Disconnected() override
    {
        ++m_iDisconnected;
        CCommDataLink::Disconnected();
    }
    int m_iConnected = 0;
    int m_iDisconnected = 0;
};

// One desktop side: the TCP layer, the data link on it and channel 0 on that. The first
// connection starts the link wait, as a unit's start-up does.
struct SDesktop : CCommPhysicalTCPNotify
{
    void OnConnected(CCommPhysicalTCP*) override
    {
        if (!m_fStarted)
            m_Startup.StartLinkWait();
        m_fStarted = true;
    }
    void OnConnectFailed(CCommPhysicalTCP*, int iReason) override
    {
        m_vFailures.push_back(iReason);
    }
    void OnClosed(CCommPhysicalTCP*) override { ++m_iClosed; }

    CCommPhysicalTCP m_Physical{this};
    CCountingLink m_Link{&m_Physical};
    CStartup m_Startup{&m_Link};
    std::vector<int> m_vFailures;
    int m_iClosed = 0;
    bool m_fStarted = false;
};

// A run folder of the test's own, with the controller's programs and a desktop side.
class CControllerRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder =
            fs::path(::testing::TempDir()) /
            ("vtr_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
             "_" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        ASSERT_NO_FATAL_FAILURE(LayOut());
    }
    void TearDown() override
    {
        m_controller.Stop();
        m_simulator.Stop();
        if (!HasFailure())
            fs::remove_all(m_folder);
    }

    fs::path Run(std::string const& sName) const { return m_folder / sName; }

    // The run folder as tools/run lays it out (the build's firmware image the installed
    // program), with free ports and the identity the datagram names.
    void LayOut()
    {
        CProgram script;
        ASSERT_TRUE(script.Start({VTR_RUNFOLDER, m_folder.string(), VTR_RECORDING_COMMAND,
                                  std::to_string(m_iTimeScale), VTR_FIRMWARE_IMAGE},
                                 Run("runfolder.out")));
        std::optional<int> const iStatus = script.WaitForEnd(60s);
        ASSERT_TRUE(iStatus && WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0)
            << ReadText(Run("runfolder.out"));
        WriteText(Run("root/var/opt/lib/vtr_broadcast_id"), "4175\nS123\n");
        ChoosePorts();
    }

    // Free loopback ports into the controller's settings and the unit's.
    void ChoosePorts()
    {
        m_uiUdpPort = NLoopback::Udp().Port();
        m_uiTcpPort = NLoopback::Tcp(false).Port();
        std::string sSettings = ReadText(Run("pc.settings"));
        sSettings = Replaced(sSettings, "net.udp_port", std::to_string(m_uiUdpPort));
        sSettings = Replaced(sSettings, "net.tcp_port", std::to_string(m_uiTcpPort));
        WriteText(Run("pc.settings"), sSettings);
        // The unit's settings as the desktop keeps them.
        m_sIni = Run("unit.ini").string();
        WriteText(m_sIni, "[Unit 1]\nSerial=S123\nTCPAddr=127.0.0.1\nDiscoveryAddr=127.0.0.1\n"
                          "DiscoveryPort=" +
                              std::to_string(m_uiUdpPort) + "\nTCPPort=" +
                              std::to_string(m_uiTcpPort) + "\n[private]\nDiscoveryLocalPort=0\n");
    }

    // The simulator on iModules modules with settings of the test's own ("A:KEY=VALUE");
    // every byte on the chain goes to module.log.
    void StartSimulator(int iModules, std::vector<std::string> const& vsModuleSettings = {})
    {
        std::vector<std::string> vsArgs = {VTR_MODULE_SIMULATOR,
                                           "--link",
                                           Run("dev/ttyAM1").string(),
                                           "--modules",
                                           std::to_string(iModules),
                                           "--time-scale",
                                           std::to_string(m_iTimeScale),
                                           "--control",
                                           Run("module.ctl").string(),
                                           "--log",
                                           Run("module.log").string(),
                                           "--interconnect",
                                           Run("dev/interconnect_in").string() + "," +
                                               Run("dev/interconnect_out").string()};
        for (std::string const& s : vsModuleSettings)
            vsArgs.insert(vsArgs.end(), {"--module", s});
        ASSERT_TRUE(m_simulator.Start(vsArgs, Run("simulator.log")));
        ASSERT_TRUE(WaitFor([&] { return fs::is_symlink(Run("dev/ttyAM1")); }, 20s))
            << ReadText(Run("simulator.log"));
    }

    // One control command to the simulator; its reply line.
    std::string Simulator(std::string const& sCommand) const
    {
        std::string sReply, sError;
        return SendControlCommand(Run("module.ctl").string(), sCommand, sReply, sError) ? sReply
                                                                                        : sError;
    }

    // vtr_app with the folder's settings; its interface stand-in reports the address the
    // unit's settings name, so the datagram asks it to keep it.
    void StartController()
    {
        for (int iTry = 1;; ++iTry)
        {
            ASSERT_TRUE(m_controller.Start(
                {VTR_APP, "--settings", Run("pc.settings").string()}, Run("controller.log"),
                {"VTR_RECORDING_LOG=" + Run("commands.log").string(),
                 "VTR_RECORDING_OUTPUT=eth0: flags=4163<UP,BROADCAST,RUNNING,MULTICAST>  mtu "
                 "1500\n"
                 "        inet 127.0.0.1  netmask 255.0.0.0  broadcast 127.255.255.255\n"
                 "        ether 00:11:22:33:44:55  txqueuelen 1000  (Ethernet)\n"}));
            // A datagram sent before the controller listens is lost, and a connection made
            // after it would wait in the backlog unnamed; the desktop side waits meanwhile.
            bool fEnded = false;
            bool const fHeld = WaitFor(
                                   [&]
                                   {
                                       fEnded = m_controller.WaitForEnd(0ms).has_value();
                                       return fEnded || (IsHeld(SOCK_DGRAM, m_uiUdpPort) &&
                                                         IsHeld(SOCK_STREAM, m_uiTcpPort));
                                   },
                                   60s) &&
                               !fEnded;
            if (fHeld)
            {
                m_fPortsShared = true;
                return;
            }
            // Another process may have taken a chosen port before the controller bound it;
            // as long as nobody has been told the ports, other ones do.
            ASSERT_TRUE(fEnded && !m_fPortsShared && iTry < 3)
                << "the controller never opened its ports" << Logs();
            ChoosePorts();
        }
    }

    // True when someone else has the loopback port bound.
    static bool IsHeld(int iType, std::uint16_t uiPort)
    {
        int const fd = ::socket(AF_INET, iType | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(uiPort);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool const fHeld = ::bind(fd, reinterpret_cast<sockaddr const*>(&addr), sizeof addr) != 0 &&
                           errno == EADDRINUSE;
        ::close(fd);
        return fHeld;
    }

    // A desktop side opened from the unit's settings, discovering.
    std::unique_ptr<SDesktop> Open()
    {
        auto pDesktop = std::make_unique<SDesktop>();
        Open(pDesktop->m_Physical);
        return pDesktop;
    }
    // A TCP layer of the test's own opened the same way.
    void Open(CCommPhysicalTCP& physical)
    {
        std::wstring const sUnit = L"Unit 1";
        STCPLinkSettings const settings = STCPLinkSettings::Read(m_sIni, sUnit);
        EXPECT_EQ(settings.m_uiTCPPort, m_uiTcpPort);
        EXPECT_EQ(settings.m_uiDiscoveryPort, m_uiUdpPort);
        std::wstring const sSerial = NProfile::GetString(m_sIni, sUnit, L"Serial", L"", 32);
        std::wstring const sAddr = NProfile::GetString(m_sIni, sUnit, L"TCPAddr", L"", 32);
        physical.SetSettings(settings);
        physical.Open(L"4175", CStr(sSerial.c_str()), CStr(sAddr.c_str()), settings.m_uiTCPPort,
                      L"");
        physical.Start();
    }

    // The link up iReady times over iConnections connections, the query answered and the
    // session id exchanged.
    void LinkUp(SDesktop& desktop, int iReady, int iConnections)
    {
        ASSERT_TRUE(PumpUntil(
            [&] {
                return desktop.m_Startup.m_iReady == iReady &&
                       desktop.m_Link.m_iConnected == iConnections;
            },
            60s))
            << "state " << desktop.m_Physical.GetState() << ", link-ups "
            << desktop.m_Startup.m_iReady << ", connections " << desktop.m_Link.m_iConnected
            << Logs() << LinkStatus(desktop);
        desktop.m_Startup.m_oCRC.reset();
        desktop.m_Startup.m_oSessionId.reset();
        desktop.m_Startup.SendQuery();
        desktop.m_Startup.SendSessionId();
        ASSERT_TRUE(PumpUntil(
            [&] { return desktop.m_Startup.m_oCRC && desktop.m_Startup.m_oSessionId; }, 10s))
            << Logs();
        EXPECT_EQ(desktop.m_Startup.m_iReady, iReady);
        EXPECT_EQ(desktop.m_Link.m_iDisconnected, iConnections - 1);
    }

    // Polls the sockets, the window messages and the one-shot timers until fnDone.
    template <class F> bool PumpUntil(F fnDone, std::chrono::milliseconds timeout)
    {
        auto const tEnd = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            CTimeOneShot::Tick();
            if (fnDone())
                return true;
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            // Poll returns at once while no socket is selected.
            if (NSocket::Poll(10) == 0)
                std::this_thread::sleep_for(5ms);
            m_model.PumpMessages();
        }
    }

    static std::string LinkStatus(SDesktop const& desktop)
    {
        std::ostringstream s;
        desktop.m_Link.FillDebugStatus(s);
        char sz[4096] = {};
        desktop.m_Physical.FillDebugStatus(sz);
        return "\ndata link:\n" + s.str() + "\nTCP layer:\n" + sz;
    }

    std::string Logs() const
    {
        return "\ncontroller:\n" + ReadText(Run("controller.log")) + "\nsimulator:\n" +
               ReadText(Run("simulator.log"));
    }

    // Simulated time runs this many times as fast in the controller and the simulator.
    int m_iTimeScale = 50;

    fs::path m_folder;
    std::uint16_t m_uiUdpPort = 0;
    bool m_fPortsShared = false; // a controller has listened on them
    std::uint16_t m_uiTcpPort = 0;
    std::string m_sIni;
    CProgram m_simulator;
    CProgram m_controller;
    CWinModel m_model;
};
} // namespace NControllerRun
