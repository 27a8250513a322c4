// The system as tools/run starts it: the run folder laid out by tools/runfolder, the module
// simulator with three modules, vtr_app with the folder's settings and the board view with
// its screen file, each its own program. Every module reaches its idle screen, chosen from
// the keypad the way a person does, and the controller's log tells of no file it could not
// keep. Whatever happens, every process and the shared memory go with the test.
#include "accesscode_ref.inc"
#include "controllerconsole.h"
#include "controllerinstance.h"
#include "linkpeer.h"
#include "linktestsupport.h"
#include "screenlines.h"
#include "setupoptions.h"
#include "sharedsetup.h"
#include "simcontrol.h"
#include "sysroot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace NControllerTest;

namespace
{
constexpr char s_szTimeScale[] = "50";

using NPcTest::ReadText;

// One program of the run, started with its standard input and output where the run puts
// them; it is ended when the object goes, if it has not ended before.
class CProgram
{
public:
    CProgram() = default;
    CProgram(CProgram const&) = delete;
    CProgram& operator=(CProgram const&) = delete;
    ~CProgram() { Stop(); }

    bool Start(std::vector<std::string> vsArgs, int iInput, std::string const& sOutput,
               std::vector<std::string> const& vsEnvironment = {})
    {
        m_pid = ::fork();
        if (m_pid == 0)
        {
            int const iOut = ::open(sOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (iInput < 0)
                iInput = ::open("/dev/null", O_RDONLY);
            if (iOut < 0 || iInput < 0 || ::dup2(iInput, 0) < 0 || ::dup2(iOut, 1) < 0 ||
                ::dup2(iOut, 2) < 0)
                std::_Exit(126);
            for (std::string const& s : vsEnvironment)
                ::putenv(const_cast<char*>(s.c_str()));
            std::vector<char*> vp;
            for (std::string& s : vsArgs)
                vp.push_back(s.data());
            vp.push_back(nullptr);
            ::execv(vp[0], vp.data());
            std::_Exit(127);
        }
        return m_pid > 0;
    }
    pid_t Pid() const { return m_pid; }

    // The exit status once the program has ended by itself (bounded).
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout = 60s)
    {
        int iStatus = 0;
        if (m_pid <= 0 ||
            !WaitFor([&] { return ::waitpid(m_pid, &iStatus, WNOHANG) == m_pid; }, timeout))
            return std::nullopt;
        m_pid = -1;
        return iStatus;
    }
    // SIGTERM, then SIGKILL to a program that does not end in time.
    std::optional<int> Stop(std::chrono::milliseconds timeout = 20s)
    {
        if (m_pid <= 0)
            return std::nullopt;
        ::kill(m_pid, SIGTERM);
        if (std::optional<int> const iStatus = WaitForEnd(timeout))
            return iStatus;
        Kill();
        return std::nullopt;
    }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        for (auto const& [sName, pid] : ChildrenOf(m_pid))
            ::kill(pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

class SystemRun : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_iKeys >= 0)
            ::close(m_iKeys);
        if (m_iTerminal >= 0)
            ::close(m_iTerminal);
        m_view.Stop();
        // A controller that does not end on SIGTERM is killed; what it made then goes here.
        pid_t const pid = m_controller.Pid();
        if (pid > 0 && !m_controller.Stop())
        {
            for (SSegmentInfo const& s : SegmentsOf(pid, m_tController))
                ::shmctl(s.m_iId, IPC_RMID, nullptr);
            for (int iId : m_siSemaphores)
                semctl(iId, 0, IPC_RMID);
        }
        m_simulator.Stop();
    }

    std::string Run(std::string const& sName) const { return m_sRun + "/" + sName; }

    // The layout through the same script as tools/run, with the test's time scale.
    void LayOut()
    {
        CProgram script;
        ASSERT_TRUE(script.Start({VTR_RUNFOLDER, m_sRun, VTR_RECORDING_COMMAND, s_szTimeScale}, -1,
                                 m_folder / "runfolder.out"));
        std::optional<int> const iStatus = script.WaitForEnd();
        ASSERT_TRUE(iStatus && WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0)
            << ReadText(m_folder / "runfolder.out");
        NPcTest::WriteFile(Run("pc.settings"), WithFreePorts(ReadText(Run("pc.settings"))));
    }

    // The three programs, in tools/run's order and with its arguments.
    void Start(std::vector<std::string> vsEnvironment = {})
    {
        ASSERT_TRUE(m_simulator.Start(
            {VTR_MODULE_SIMULATOR, "--link", Run("dev/ttyAM1"), "--modules", "3", "--time-scale",
             s_szTimeScale, "--control", Run("module.ctl"), "--interconnect",
             Run("dev/interconnect_in") + "," + Run("dev/interconnect_out")},
            -1, Run("simulator.log")));
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::is_symlink(Run("dev/ttyAM1")); }))
            << ReadText(Run("simulator.log"));

        int aiKeys[2];
        ASSERT_EQ(::pipe2(aiKeys, O_CLOEXEC), 0);
        m_iKeys = aiKeys[1];
        NPcTest::WriteFile(Run("notes.txt"), "the run's notes\n");
        bool const fView =
            m_view.Start({VTR_BOARD_VIEW, "--lcd", Run("dev/lcd"), "--keypad", Run("dev/kpd"),
                          "--screen", Run("lcd.txt"), "--notes", Run("notes.txt")},
                         aiKeys[0], Run("view.out"));
        ::close(aiKeys[0]);
        ASSERT_TRUE(fView);
        ASSERT_TRUE(WaitFor(
            [&]
            {
                return std::filesystem::is_symlink(Run("dev/lcd")) &&
                       std::filesystem::is_symlink(Run("dev/kpd"));
            }))
            << ReadText(Run("view.out"));

        vsEnvironment.push_back("VTR_RECORDING_LOG=" + Run("commands.log"));
        m_tController = std::time(nullptr);
        ASSERT_TRUE(m_controller.Start({VTR_APP, "--settings", Run("pc.settings")}, -1,
                                       Run("controller.log"), vsEnvironment));
        ASSERT_TRUE(RecordSemaphores());
    }

    // The semaphores of the controller's blocks, for a tear-down after a kill.
    bool RecordSemaphores()
    {
        pid_t const pid = m_controller.Pid();
        if (!WaitFor([&] { return SegmentsOf(pid, m_tController).size() == 13; }))
            return false;
        return WaitFor(
            [&]
            {
                m_siSemaphores.clear();
                for (SSegmentInfo const& s : SegmentsOf(pid, m_tController))
                {
                    void* const p = ::shmat(s.m_iId, nullptr, SHM_RDONLY);
                    if (p == reinterpret_cast<void*>(-1))
                        continue;
                    if (s.m_nSize == sizeof(SAMStatus))
                        m_siSemaphores.insert(static_cast<SAMStatus*>(p)->m_Semaphore.GetId());
                    else if (s.m_nSize == sizeof(STaskUIShared))
                    {
                        auto* const pShared = static_cast<STaskUIShared*>(p);
                        m_siSemaphores.insert(pShared->m_TaskSemaphore.GetId());
                        m_siSemaphores.insert(pShared->m_ScrSystem.GetSemaphore().GetId());
                    }
                    ::shmdt(p);
                }
                return m_siSemaphores.size() == 18;
            });
    }

    // The screen file shows unit iUnit (1-3) at the dispatcher's idle display: its top line,
    // the valves, the idle prompt and the pressure or the temperature.
    bool ShowsIdle(int iUnit) const
    {
        std::string const sScreen = ReadText(Run("lcd.txt"));
        std::vector<std::string> vsRows;
        for (std::size_t i = 0; i < sScreen.size();)
        {
            std::size_t const j = std::min(sScreen.find('\n', i), sScreen.size());
            vsRows.push_back(sScreen.substr(i, j - i));
            i = j + 1;
        }
        std::string const sTop = "Unit" + std::to_string(iUnit) + " SN100" + std::to_string(iUnit);
        // The last column marks waiting messages.
        return vsRows.size() == 4 && vsRows[0].rfind(sTop, 0) == 0 && vsRows[2].size() == 20 &&
               vsRows[2].substr(0, 19) ==
                   Line20(CControllerConsole::Text(NNamedValues::EValue(1000))).substr(0, 19) &&
               (vsRows[3].rfind("P = ", 0) == 0 || vsRows[3].rfind("T = ", 0) == 0);
    }

    bool Keys(std::string const& s) const
    {
        return ::write(m_iKeys, s.data(), s.size()) == static_cast<ssize_t>(s.size());
    }

    // The four rows of the screen file, trailing blanks dropped.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> vsRows;
        std::istringstream s(ReadText(Run("lcd.txt")));
        for (std::string sRow; std::getline(s, sRow);)
            vsRows.push_back(sRow.substr(0, sRow.find_last_not_of(' ') + 1));
        vsRows.resize(4);
        return vsRows;
    }

    // The prompt row shows sPrompt (and the value row sValue, when given).
    bool WaitForPrompt(std::string const& sPrompt, std::string const& sValue = {}) const
    {
        return WaitFor(
            [&]
            {
                std::vector<std::string> const vs = Rows();
                return vs[2] == sPrompt && (sValue.empty() || vs[3] == sValue);
            },
            60s);
    }

    // Enter at every prompt of a group until sPrompt shows. sLast is the prompt that took
    // the last keys: the screen is written a row at a time, so a prompt still showing has
    // not yet given way and must not take a second Enter.
    bool EnterUntil(std::string const& sPrompt, std::string& sLast) const
    {
        return WaitFor(
            [&]
            {
                std::string const sRow = Rows()[2];
                if (sRow == sPrompt)
                    return true;
                // A prompt ends in ':' or '?', and one being written has not settled.
                if (sRow.empty() || sRow == sLast || (sRow.back() != ':' && sRow.back() != '?'))
                    return false;
                std::this_thread::sleep_for(30ms);
                if (Rows()[2] == sRow)
                {
                    sLast = sRow;
                    Keys("E");
                }
                return false;
            },
            120s);
    }

    // A pseudo-terminal whose slave lies where the settings name the serial terminal.
    bool OpenTerminal()
    {
        m_iTerminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_iTerminal < 0 || ::grantpt(m_iTerminal) != 0 || ::unlockpt(m_iTerminal) != 0)
            return false;
        std::error_code ec;
        std::filesystem::create_symlink(::ptsname(m_iTerminal), Run("dev/ttyAM0"), ec);
        return !ec;
    }

    NPcTest::CTempFolder m_folder;
    std::string const m_sRun = m_folder / "instance";
    CProgram m_simulator;
    CProgram m_view;
    CProgram m_controller;
    int m_iKeys = -1;
    int m_iTerminal = -1;
    std::set<int> m_siSemaphores;
    std::time_t m_tController = 0; // when the controller was started
};
} // namespace

TEST_F(SystemRun, EveryModuleReachesItsIdleScreen)
{
    ASSERT_NO_FATAL_FAILURE(LayOut());
    std::string const sSettings = ReadText(Run("pc.settings"));
    EXPECT_NE(sSettings.find("\ntime.scale = " + std::string(s_szTimeScale) + "\n"),
              std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(Run("root/var/opt/lib")));
    for (char const* psz : {"ifup", "ifdown", "ifconfig", "hwclock", "lpr", "sendmail", "mount",
                            "umount", "ping", "sync"})
        EXPECT_TRUE(
            std::filesystem::equivalent(Run(std::string("bin/") + psz), VTR_RECORDING_COMMAND))
            << psz;

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 120s)) << ReadText(Run("lcd.txt"));
    for (int iUnit : {2, 3})
    {
        ASSERT_TRUE(Keys("AC" + std::to_string(iUnit)));
        EXPECT_TRUE(WaitFor([&] { return ShowsIdle(iUnit); }, 60s)) << "unit " << iUnit << ":\n"
                                                                    << ReadText(Run("lcd.txt"));
    }
    ASSERT_TRUE(Keys("ac1"));
    EXPECT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 60s)) << ReadText(Run("lcd.txt"));
    EXPECT_TRUE(std::filesystem::exists(Run("root/var/opt/lib/4175/calibration/1003")));

    // As tools/run ends it: the controller goes on SIGTERM and takes its blocks with it.
    pid_t const pid = m_controller.Pid();
    std::optional<int> const iStatus = m_controller.Stop();
    ASSERT_TRUE(iStatus) << "the controller did not end on SIGTERM";
    EXPECT_TRUE(WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0) << *iStatus;
    EXPECT_TRUE(SegmentsOf(pid, m_tController).empty());
    for (int iId : m_siSemaphores)
        EXPECT_FALSE(SemaphoreExists(iId)) << "semaphore " << iId;
    std::string const sLog = ReadText(Run("controller.log"));
    EXPECT_EQ(sLog.find("cannot be written"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("root folder"), std::string::npos) << sLog;
}

// The set-up menu from the keypad through all five groups, then Done: the options files,
// the serial terminal's line, the network configuration under the root and the hardware
// clock all take the new values.
TEST_F(SystemRun, TheSetupMenuWalkedFromTheKeypadReachesFilesPortNetworkAndClock)
{
    using NNamedValues::EValue;
    auto const Text = [](int i) { return CControllerConsole::Text(EValue(i)); };
    ASSERT_NO_FATAL_FAILURE(LayOut());
    NPcTest::WriteFile(Run("root/etc/network/interfaces"), "auto eth0\niface eth0 inet static\n");
    ASSERT_TRUE(OpenTerminal());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 120s)) << ReadText(Run("lcd.txt"));
    std::string const sSetupType = Text(1500);

    struct SStep
    {
        std::string m_sPrompt; // waited for
        std::string m_sValue;  // and its value row, when not empty
        std::string m_sKeys;
    };
    std::vector<SStep> const vSteps = {
        {sSetupType, Text(1501), "E"},         {"Number of Purges:", "", "5E"},
        {sSetupType, Text(1501), "C"},         {sSetupType, Text(1502), "E"},
        {"Anls Display Mode?", "", "2E"},      {sSetupType, Text(1502), "C"},
        {sSetupType, Text(1503), "E"},         {sSetupType, Text(1503), "C"},
        {sSetupType, Text(1504), "E"},         {"IP Address?", "", "2E"},
        {"IP Address:", "", "127.0.0.1E"},     {"Baud Rate?", "", "6E"},
        {sSetupType, Text(1504), "C"},         {sSetupType, Text(1505), "E"},
        {"Date (DD/MM/YY):", "", "01.02.26E"}, {sSetupType, Text(1505), "S"},
    };
    std::string sLast = Rows()[2];
    ASSERT_TRUE(Keys("A2"));
    for (SStep const& step : vSteps)
    {
        SCOPED_TRACE(step.m_sPrompt + " " + step.m_sValue);
        // Prompts of a group that the walk does not change take Enter.
        ASSERT_TRUE(EnterUntil(step.m_sPrompt, sLast)) << ReadText(Run("lcd.txt"));
        ASSERT_TRUE(WaitForPrompt(step.m_sPrompt, step.m_sValue)) << ReadText(Run("lcd.txt"));
        std::vector<std::string> const vsBefore = Rows();
        sLast = vsBefore[2];
        ASSERT_TRUE(Keys(step.m_sKeys));
        ASSERT_TRUE(WaitFor([&] { return Rows() != vsBefore; }, 60s)) << ReadText(Run("lcd.txt"));
    }
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 60s)) << ReadText(Run("lcd.txt"));

    // The files read back as changed.
    SSharedSetup shared;
    SSetupOptions options;
    options.Bind(&shared);
    std::string sProblem;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            return options.Load("4175", "1001", CSysRoot(Run("root")), &sProblem) &&
                   options.m_AnalysisParameters.m_tPurgeCount.GetValue() == 5;
        },
        60s))
        << sProblem;
    EXPECT_EQ(options.m_ReportOptions.m_tDisplayMode.GetValue(), 103);
    EXPECT_EQ(shared.m_eBaudRate, 607);

    // The terminal's line runs at the new rate.
    int const iSlave = ::open(Run("dev/ttyAM0").c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(iSlave, 0);
    termios attributes{};
    EXPECT_EQ(::tcgetattr(iSlave, &attributes), 0);
    EXPECT_EQ(::cfgetospeed(&attributes), B4800);
    ::close(iSlave);

    // The address went into the root's configuration and the interface was restarted; the
    // date went to the hardware clock's command.
    EXPECT_NE(ReadText(Run("root/etc/network/interfaces")).find("127.0.0.1"), std::string::npos)
        << ReadText(Run("root/etc/network/interfaces"));
    std::vector<std::string> vsCommands;
    for (NPcTest::SRecordedCall const& call : NPcTest::ReadRecordedCalls(Run("commands.log")))
        vsCommands.push_back(std::filesystem::path(call.m_vsArgv.at(0)).filename().string() +
                             (call.m_vsArgv.size() > 1 ? " " + call.m_vsArgv[1] : ""));
    auto const fnCalled = [&](std::string const& sName)
    {
        return std::count_if(vsCommands.begin(), vsCommands.end(),
                             [&](std::string const& s) { return s.rfind(sName, 0) == 0; });
    };
    std::string sAll;
    for (std::string const& s : vsCommands)
        sAll += s + "\n";
    EXPECT_EQ(fnCalled("ifdown"), 1) << sAll;
    EXPECT_EQ(fnCalled("ifup"), 1) << sAll;
    // This machine's clock stays as it was; only the hardware clock's command runs.
    EXPECT_EQ(fnCalled("hwclock --systohc"), 1) << sAll;
    std::time_t const tNow = std::time(nullptr);
    std::tm tmNow{};
    ::localtime_r(&tNow, &tmNow);
    EXPECT_FALSE(tmNow.tm_year == 126 && tmNow.tm_mon == 1 && tmNow.tm_mday == 1);
    auto const itDown =
        std::find_if(vsCommands.begin(), vsCommands.end(),
                     [](std::string const& s) { return s.rfind("ifdown", 0) == 0; });
    auto const itUp = std::find_if(vsCommands.begin(), vsCommands.end(),
                                   [](std::string const& s) { return s.rfind("ifup", 0) == 0; });
    EXPECT_LT(itDown, itUp) << sAll;
}

// A factory reset's marker is taken by the first control process to delete it: that one
// module says so, once, and the marker is gone.
TEST_F(SystemRun, AResetMarkerIsToldByExactlyOneModule)
{
    ASSERT_NO_FATAL_FAILURE(LayOut());
    std::string const sMarker = Run("root/var/opt/lib/vtr_reset");
    NPcTest::WriteFile(sMarker, "");
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 120s)) << ReadText(Run("lcd.txt"));
    int iTelling = 0;
    for (int iUnit = 1; iUnit <= 3; ++iUnit)
    {
        SCOPED_TRACE(iUnit);
        if (iUnit > 1)
        {
            ASSERT_TRUE(Keys("AC" + std::to_string(iUnit)));
            ASSERT_TRUE(WaitFor([&] { return ShowsIdle(iUnit); }, 60s)) << ReadText(Run("lcd.txt"));
        }
        // The screen file is written as the LCD's bytes come, so a row is read whole only
        // once it shows what is waited for; a row that never does costs the bound.
        auto const fnMarked = [&]
        {
            std::string const sRow = Rows()[2];
            return sRow.size() == 20 && sRow[19] == '*';
        };
        if (!WaitFor(fnMarked, 10s))
            continue; // nothing waiting
        // Change steps through the waiting messages.
        auto const fnTells = [&]
        {
            std::vector<std::string> const vs = Rows();
            return vs[2] == "Reset to factory" && vs[3] == "defaults";
        };
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_TRUE(Keys("C"));
            if (WaitFor(fnTells, 10s))
            {
                ++iTelling;
                break;
            }
        }
    }
    EXPECT_EQ(iTelling, 1);
    EXPECT_FALSE(std::filesystem::exists(sMarker));
}

// A controller serial number set in service mode is the one that discovery datagrams must
// name from then on.
TEST_F(SystemRun, AControllerSerialNumberSetInServiceModeNamesTheInstrument)
{
    ASSERT_NO_FATAL_FAILURE(LayOut());
    std::string const sIdentity = Run("root/var/opt/lib/vtr_broadcast_id");
    NPcTest::WriteFile(sIdentity, "4175\nS123\n");
    NPcTest::WriteFile(Run("root/etc/network/interfaces"), "auto eth0\niface eth0 inet static\n");
    ASSERT_NO_FATAL_FAILURE(
        Start({"VTR_RECORDING_OUTPUT=" +
               NLinkServerTest::IfconfigOutput("127.0.0.1", "255.0.0.0", "127.255.255.255")}));
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 120s)) << ReadText(Run("lcd.txt"));

    // Service, then Escape at once; the code; every parameter kept but the controller's.
    std::string sLast = Rows()[2];
    ASSERT_TRUE(Keys("AEAX"));
    for (auto const& [sPrompt, sKeys] : std::vector<std::pair<std::string, std::string>>{
             {"Password:", std::string(s_pszServiceCode) + "E"}, {"Controller S/N:", "4321E"}})
    {
        SCOPED_TRACE(sPrompt);
        ASSERT_TRUE(EnterUntil(sPrompt, sLast)) << ReadText(Run("lcd.txt"));
        sLast = sPrompt;
        ASSERT_TRUE(Keys(sKeys));
    }
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 60s)) << ReadText(Run("lcd.txt"));
    std::string const sNewIdentity = ReadText(sIdentity);
    EXPECT_NE(sNewIdentity.find("4321"), std::string::npos) << sNewIdentity;
    EXPECT_EQ(sNewIdentity.find("S123"), std::string::npos) << sNewIdentity;

    CPcSettings settings;
    std::string sError;
    ASSERT_TRUE(settings.Load(Run("pc.settings"), &sError)) << sError;
    // True when the link comes up after a datagram naming sSerial.
    auto const fnLinks = [&](char const* pszSerial)
    {
        NLinkPeer::CLinkLoop loop;
        NLinkPeer::CLinkPeer peer(settings);
        loop.Add(&peer.m_Physical);
        CCommTCPBase::SInstrumentIPAddr datagram;
        std::copy_n("4175", 4, datagram.m_acModel);
        std::copy_n(pszSerial, 4, datagram.m_acSerial);
        std::uint8_t const aubAddress[4] = {127, 0, 0, 1};
        std::copy_n(aubAddress, 4, datagram.m_aubAddress);
        if (!peer.SendDatagram(datagram))
            return false;
        // The datagram is taken before the connection that it names.
        std::this_thread::sleep_for(100ms);
        if (!peer.Connect())
            return false;
        peer.Reset();
        return loop.RunUntil([&] { return peer.IsUp() || !peer.m_Physical.IsConnected(); }, 4000) &&
               peer.IsUp();
    };
    EXPECT_FALSE(fnLinks("S123")) << "the old number";
    // A datagram the console process had not yet read when the connection came is tried
    // again, as the desktop program does.
    bool fLinked = false;
    for (int iTry = 0; iTry < 5 && !fLinked; ++iTry)
        fLinked = fnLinks("4321");
    EXPECT_TRUE(fLinked) << "the new number";
}

// A calibration loaded from the USB stick (the stand-in's mount point under the root)
// replaces the module's file and reaches the module.
TEST_F(SystemRun, ACalibrationLoadedFromTheStickReachesTheModule)
{
    using NNamedValues::EValue;
    auto const Text = [](int i) { return CControllerConsole::Text(EValue(i)); };
    ASSERT_NO_FATAL_FAILURE(LayOut());
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 120s)) << ReadText(Run("lcd.txt"));

    // Unit 1's own file, as the controller keeps it.
    std::filesystem::path pathFile;
    for (auto const& e :
         std::filesystem::recursive_directory_iterator(Run("root/var/opt/lib/4175/calibration")))
        if (e.is_regular_file() && !e.is_symlink() && e.path().filename() == "1001")
            pathFile = e.path();
    ASSERT_FALSE(pathFile.empty());
    std::string sBytes = ReadText(pathFile);
    ASSERT_EQ(sBytes.size(), 92u);
    // New cell and expansion volumes of the empty cell (the first insert).
    float const fCell = 12.5f, fExpansion = 9.25f;
    std::memcpy(sBytes.data() + 32, &fCell, 4);
    std::memcpy(sBytes.data() + 56, &fExpansion, 4);
    NPcTest::WriteFile(Run("root/mnt/usb/1001"), sBytes);

    std::string sLast = Rows()[2];
    ASSERT_TRUE(Keys("A."));
    ASSERT_TRUE(EnterUntil(Text(302), sLast)) << ReadText(Run("lcd.txt"));
    // Change steps to the load.
    for (int i = 0; i < 6 && Rows()[3] != Text(113); ++i)
    {
        std::vector<std::string> const vsBefore = Rows();
        ASSERT_TRUE(Keys("C"));
        ASSERT_TRUE(WaitFor([&] { return Rows() != vsBefore; }, 60s));
    }
    ASSERT_EQ(Rows()[3], Text(113));
    sLast = Text(302);
    ASSERT_TRUE(Keys("E"));
    for (auto const& [sPrompt, sKeys] : std::vector<std::pair<std::string, std::string>>{
             {"Insert USB stick", "E"}, {"Load cal. for SN:", "1001E"}})
    {
        SCOPED_TRACE(sPrompt);
        ASSERT_TRUE(WaitForPrompt(sPrompt)) << ReadText(Run("lcd.txt"));
        sLast = sPrompt;
        ASSERT_TRUE(Keys(sKeys));
    }
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 60s)) << ReadText(Run("lcd.txt"));
    EXPECT_EQ(ReadText(pathFile), sBytes);
    std::string sReply, sError;
    ASSERT_TRUE(SendControlCommand(Run("module.ctl"), "get 0 calibration", sReply, sError))
        << sError;
    // Pressure and temperature fields, then the empty cell's volumes.
    std::vector<std::string> vsFields;
    std::istringstream fields(sReply.substr(sReply.find(' ') + 1));
    for (std::string sField; std::getline(fields, sField, ',');)
        vsFields.push_back(sField);
    ASSERT_GE(vsFields.size(), 8u) << sReply;
    EXPECT_DOUBLE_EQ(std::stod(vsFields[6]), 12.5) << sReply;
    EXPECT_DOUBLE_EQ(std::stod(vsFields[7]), 9.25) << sReply;
}

// The quality tests from the board's keypad: behind the code the menu walks its eight
// groups, the status LED page switches the simulated module's busy LED, the serial test
// borrows the terminal port from the console process and gives it back, and the pixel test
// lights every cell of the board view.
TEST_F(SystemRun, TheQualityTestsWalkedFromTheKeypad)
{
    using NNamedValues::EValue;
    auto const Text = [](int i) { return CControllerConsole::Text(EValue(i)); };
    ASSERT_NO_FATAL_FAILURE(LayOut());
    ASSERT_TRUE(OpenTerminal());
    termios sRaw{};
    ::cfmakeraw(&sRaw);
    ASSERT_EQ(::tcsetattr(m_iTerminal, TCSANOW, &sRaw), 0);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 120s)) << ReadText(Run("lcd.txt"));
    auto const fnShows = [&](int iPrompt, int iValue)
    { return WaitForPrompt(Text(iPrompt), Text(iValue)); };
    auto const fnGet = [&](std::string const& sKey)
    {
        std::string sReply, sError;
        SendControlCommand(Run("module.ctl"), "get 0 " + sKey, sReply, sError);
        return sReply;
    };
    auto const fnTerminal = [&](std::string const& s)
    { return ::write(m_iTerminal, s.data(), s.size()) == static_cast<ssize_t>(s.size()); };

    // Service, then key 23 at once, and the quality-test code.
    std::string sLast = Rows()[2];
    ASSERT_TRUE(Keys("AEAS"));
    ASSERT_TRUE(EnterUntil("Password:", sLast)) << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys(std::string(s_pszQualityTestCode) + "E"));
    ASSERT_TRUE(fnShows(2100, 2101)) << ReadText(Run("lcd.txt"));
    for (int iGroup = 2102; iGroup <= 2109; ++iGroup)
    {
        int const iShown = iGroup == 2109 ? 2101 : iGroup;
        ASSERT_TRUE(Keys("C"));
        ASSERT_TRUE(fnShows(2100, iShown)) << iShown << "\n" << ReadText(Run("lcd.txt"));
        // The groups without a test show the menu again.
        if (iShown >= 2104)
        {
            ASSERT_TRUE(Keys("E"));
        }
    }

    // "On" on the status LED page, and the module's busy LED goes on.
    ASSERT_TRUE(Keys("E"));
    ASSERT_TRUE(fnShows(2200, 2300)) << ReadText(Run("lcd.txt"));
    EXPECT_TRUE(WaitFor([&] { return fnGet("busy") == "ok 0"; }, 10s)) << fnGet("busy");
    ASSERT_TRUE(Keys("C"));
    ASSERT_TRUE(fnShows(2200, 2400)) << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys("E"));
    ASSERT_TRUE(fnShows(2200, 2401)) << ReadText(Run("lcd.txt"));
    EXPECT_TRUE(WaitFor([&] { return fnGet("busy") == "ok 1"; }, 10s)) << fnGet("busy");
    // Leaving the page puts it out again.
    ASSERT_TRUE(Keys("CCE"));
    ASSERT_TRUE(fnShows(2201, 2300)) << ReadText(Run("lcd.txt"));
    EXPECT_TRUE(WaitFor([&] { return fnGet("busy") == "ok 0"; }, 10s)) << fnGet("busy");
    // Leaving the power LED's page leaves it on.
    ASSERT_TRUE(Keys("EEEE"));
    ASSERT_TRUE(fnShows(2205, 2600)) << ReadText(Run("lcd.txt"));
    EXPECT_TRUE(WaitFor([&] { return fnGet("power") == "ok 1"; }, 10s)) << fnGet("power");
    // The fill valve (bit 0 of the module's valve digit) opens and closes.
    auto const fnFillOpen = [&]
    {
        std::string const s = fnGet("valves");
        return s.size() == 4 && (std::stoi(s.substr(3), nullptr, 16) & 1) != 0;
    };
    ASSERT_TRUE(Keys("C"));
    ASSERT_TRUE(fnShows(2205, fnFillOpen() ? 2701 : 2700)) << ReadText(Run("lcd.txt"));
    bool const fWasOpen = fnFillOpen();
    ASSERT_TRUE(Keys("E"));
    EXPECT_TRUE(WaitFor([&] { return fnFillOpen() != fWasOpen; }, 10s)) << fnGet("valves");
    ASSERT_TRUE(Keys("E"));
    EXPECT_TRUE(WaitFor([&] { return fnFillOpen() == fWasOpen; }, 10s)) << fnGet("valves");
    // Through the other pages of the group, back to the menu, on to the interconnect test's
    // pixel page.
    ASSERT_TRUE(Keys("CCEEEE"));
    ASSERT_TRUE(fnShows(2100, 2101)) << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys("CE"));
    ASSERT_TRUE(fnShows(2900, 3100)) << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys("EE"));
    ASSERT_TRUE(fnShows(2902, 3100)) << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys("CE"));
    std::string sFull;
    for (int i = 0; i < 20; ++i)
        sFull += "\u2588";
    EXPECT_TRUE(WaitFor([&] { return Rows() == std::vector<std::string>(4, sFull); }, 10s))
        << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys("E"));
    // The test's Enter ends the group at its last option.
    ASSERT_TRUE(fnShows(2100, 2102)) << ReadText(Run("lcd.txt"));

    // The serial test: while it waits for the terminal, a byte typed there reaches no module.
    ASSERT_TRUE(Keys("CE"));
    ASSERT_TRUE(fnShows(3000, 3100)) << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys("CE"));
    ASSERT_TRUE(WaitForPrompt(Text(3000), "attach terminal")) << ReadText(Run("lcd.txt"));
    // An Enter typed on the terminal would start the test if the console process read it.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fnTerminal("\r"));
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Rows()[3], "attach terminal");
    pollfd pNothing{m_iTerminal, POLLIN, 0};
    EXPECT_EQ(::poll(&pNothing, 1, 0), 0) << "no prompt yet";
    ASSERT_TRUE(Keys("E"));
    std::string const sPrompt = "Enter the characters 9Fd~[! and then press Enter\r\n";
    std::string sSent;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            char ach[128];
            pollfd p{m_iTerminal, POLLIN, 0};
            if (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN))
            {
                ssize_t const n = ::read(m_iTerminal, ach, sizeof ach);
                if (n > 0)
                    sSent.append(ach, static_cast<std::size_t>(n));
            }
            return sSent.size() >= sPrompt.size();
        },
        10s));
    EXPECT_EQ(sSent, sPrompt);
    ASSERT_TRUE(fnTerminal("9Fd~[!\r"));
    ASSERT_TRUE(WaitForPrompt(Text(3000), "Passed")) << ReadText(Run("lcd.txt"));
    // The second Enter gives the port back: the terminal's key 14 reaches the module again.
    ASSERT_TRUE(Keys("E"));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fnTerminal("\x0e"));
    ASSERT_TRUE(fnShows(3000, 3101)) << ReadText(Run("lcd.txt"));

    // Out through the group's other options, and key 23 leaves the menu.
    ASSERT_TRUE(Keys("CEEE"));
    ASSERT_TRUE(fnShows(2100, 2103)) << ReadText(Run("lcd.txt"));
    ASSERT_TRUE(Keys("S"));
    ASSERT_TRUE(WaitFor([&] { return ShowsIdle(1); }, 60s)) << ReadText(Run("lcd.txt"));
}
