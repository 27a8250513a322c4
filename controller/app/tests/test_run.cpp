// The system as tools/run starts it: the run folder laid out by tools/runfolder, the module
// simulator with three modules, vtr_app with the folder's settings and the board view with
// its screen file, each its own program. Every module reaches its idle screen, chosen from
// the keypad the way a person does, and the controller's log tells of no file it could not
// keep. Whatever happens, every process and the shared memory go with the test.
#include "controllerconsole.h"
#include "controllerinstance.h"
#include "screenlines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <sys/wait.h>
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
        m_view.Stop();
        // A controller that does not end on SIGTERM is killed; what it made then goes here.
        pid_t const pid = m_controller.Pid();
        if (pid > 0 && !m_controller.Stop())
        {
            for (SSegmentInfo const& s : SegmentsOf(pid))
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
    void Start()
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

        ASSERT_TRUE(m_controller.Start({VTR_APP, "--settings", Run("pc.settings")}, -1,
                                       Run("controller.log"),
                                       {"VTR_RECORDING_LOG=" + Run("commands.log")}));
        ASSERT_TRUE(RecordSemaphores());
    }

    // The semaphores of the controller's blocks, for a tear-down after a kill.
    bool RecordSemaphores()
    {
        pid_t const pid = m_controller.Pid();
        if (!WaitFor([&] { return SegmentsOf(pid).size() == 13; }))
            return false;
        return WaitFor(
            [&]
            {
                m_siSemaphores.clear();
                for (SSegmentInfo const& s : SegmentsOf(pid))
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
        return vsRows.size() == 4 && vsRows[0].rfind(sTop, 0) == 0 &&
               vsRows[2] == Line20(CControllerConsole::Text(NNamedValues::EValue(1000))) &&
               (vsRows[3].rfind("P = ", 0) == 0 || vsRows[3].rfind("T = ", 0) == 0);
    }

    bool Keys(std::string const& s) const
    {
        return ::write(m_iKeys, s.data(), s.size()) == static_cast<ssize_t>(s.size());
    }

    NPcTest::CTempFolder m_folder;
    std::string const m_sRun = m_folder / "instance";
    CProgram m_simulator;
    CProgram m_view;
    CProgram m_controller;
    int m_iKeys = -1;
    std::set<int> m_siSemaphores;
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
    EXPECT_TRUE(SegmentsOf(pid).empty());
    for (int iId : m_siSemaphores)
        EXPECT_FALSE(SemaphoreExists(iId)) << "semaphore " << iId;
    std::string const sLog = ReadText(Run("controller.log"));
    EXPECT_EQ(sLog.find("cannot be written"), std::string::npos) << sLog;
    EXPECT_EQ(sLog.find("root folder"), std::string::npos) << sLog;
}
