// A whole controller started from a settings file in a folder of its own, on a fake chain
// of modules or on the module simulator, and watched from outside through the System V
// listings and its shared blocks. Everything it made is removed however a test ends.
#pragma once

#include "controllermain.h"
#include "fakechain.h"
#include "linkpeer.h"
#include "pctestsupport.h"
#include "taskdata.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/sem.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace NControllerTest
{
using namespace std::chrono_literals;

struct SSegmentInfo
{
    int m_iId;
    std::size_t m_nSize;
};

// The segments that a process created from tSince on, from the system's listing. A process
// killed leaves its segments behind, and process numbers come round again (often, where
// they end at 32768): the segments of an earlier process with the same number are not its.
inline std::vector<SSegmentInfo> SegmentsOf(pid_t pid, std::time_t tSince = 0)
{
    std::vector<SSegmentInfo> v;
    std::ifstream in("/proc/sysvipc/shm");
    std::string sLine;
    std::getline(in, sLine); // column names
    while (std::getline(in, sLine))
    {
        std::istringstream is(sLine);
        long lKey, lPerms, lCpid, lLpid, lAttached, lUid, lGid, lCuid, lCgid;
        long long llAttachTime, llDetachTime, llChangeTime;
        int iId;
        std::size_t nSize;
        if (is >> lKey >> iId >> lPerms >> nSize >> lCpid >> lLpid >> lAttached >> lUid >> lGid >>
                lCuid >> lCgid >> llAttachTime >> llDetachTime >> llChangeTime &&
            lCpid == pid && llChangeTime >= static_cast<long long>(tSince))
            v.push_back({iId, nSize});
    }
    return v;
}

// The live children of a process by their names.
inline std::map<std::string, pid_t> ChildrenOf(pid_t pid)
{
    std::map<std::string, pid_t> children;
    for (auto const& entry : std::filesystem::directory_iterator("/proc"))
    {
        std::string const sName = entry.path().filename().string();
        if (sName.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string sStat;
        std::getline(stat, sStat);
        std::size_t const nParen = sStat.rfind(')');
        if (nParen == std::string::npos)
            continue;
        std::istringstream is(sStat.substr(nParen + 1));
        char chState = 0;
        long lParent = 0;
        if (!(is >> chState >> lParent) || lParent != pid || chState == 'Z')
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string sComm;
        std::getline(comm, sComm);
        children[sComm] = static_cast<pid_t>(std::stol(sName));
    }
    return children;
}

inline bool SemaphoreExists(int iId)
{
    return semctl(iId, 0, GETVAL) >= 0 || errno != EINVAL;
}

template <class F> bool WaitFor(F fnDone, std::chrono::milliseconds timeout = 30s)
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

// A settings text with one key's line set to the value (appended when there is none).
inline std::string Replaced(std::string sText, std::string const& sKey, std::string const& sValue)
{
    std::size_t const nAt = sText.find("\n" + sKey + " = ");
    if (nAt == std::string::npos)
        return sText + sKey + " = " + sValue + "\n";
    std::size_t const nEnd = sText.find('\n', nAt + 1);
    return sText.replace(nAt + 1, nEnd - nAt - 1, sKey + " = " + sValue);
}

// The link's ports of a settings text made free ones: a port held by anyone else ends a
// PC run's start-up.
inline std::string WithFreePorts(std::string const& sText)
{
    return Replaced(Replaced(sText, "net.udp_port", std::to_string(NLinkPeer::FreePort(true))),
                    "net.tcp_port", std::to_string(NLinkPeer::FreePort(false)));
}

inline std::vector<std::string> const g_vsChildNames = {
    "vtr_console",  "vtr_chain",    "vtr_control0", "vtr_control1",
    "vtr_control2", "vtr_control3", "vtr_control4", "vtr_control5"};

// One controller, forked from this test and run from the sample settings file.
class CControllerInstance
{
public:
    // With simulator arguments the chain is the module simulator, else a fake of iModules.
    // fnBeforeStart is called with the instance's folder just before the controller starts
    // (to put devices of the test where the settings name them).
    explicit CControllerInstance(int iModules = 6,
                                 std::vector<std::string> const* pvsSimulator = nullptr,
                                 std::function<void(std::string const&)> const& fnBeforeStart = {})
        : m_chain(m_folder / "dev/ttyAM1", pvsSimulator ? -1 : iModules)
    {
        if (pvsSimulator && !StartSimulator(*pvsSimulator))
            return;
        // The sample settings, with time running fast enough that absent modules cost little.
        std::ifstream in(VTR_SAMPLE_SETTINGS);
        std::string sText((std::istreambuf_iterator<char>(in)), {});
        std::size_t const nScale = sText.find("time.scale = 1\n");
        if (nScale != std::string::npos)
            sText.replace(nScale, 15, "time.scale = 50\n");
        std::string const sSettings = m_folder / "pc.settings";
        NPcTest::WriteFile(sSettings, WithFreePorts(sText));
        if (!pvsSimulator && !m_chain.IsRunning())
            return;
        if (fnBeforeStart)
            fnBeforeStart(m_folder.Path().string());
        Launch();
    }
    ~CControllerInstance()
    {
        Detach();
        if (m_pid > 0 && !m_fEnded)
        {
            for (auto const& [sName, pid] : ChildrenOf(m_pid))
                ::kill(pid, SIGKILL);
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        // Whatever a killed controller left behind. After a clean end its semaphores are
        // gone and their numbers may already belong to another test's.
        if (!m_fEnded)
        {
            for (SSegmentInfo const& s : Segments())
                ::shmctl(s.m_iId, IPC_RMID, nullptr);
            for (int iId : m_siSemaphores)
                semctl(iId, 0, IPC_RMID);
        }
        if (m_simulator > 0)
        {
            ::kill(m_simulator, SIGTERM);
            ::waitpid(m_simulator, nullptr, 0);
        }
    }
    CControllerInstance(CControllerInstance const&) = delete;
    CControllerInstance& operator=(CControllerInstance const&) = delete;

    pid_t Pid() const { return m_pid; }
    // The segments this instance's controller made.
    std::vector<SSegmentInfo> Segments() const { return SegmentsOf(m_pid, m_tLaunched); }

    // Ends the controller as the board's shut-down does (SIGTERM) and starts it again in the
    // same folder on the same chain; Attach again before using the blocks.
    bool Restart()
    {
        Detach();
        if (m_pid <= 0 || ::kill(m_pid, SIGTERM) != 0 || WaitForEnd() < 0)
            return false;
        m_fEnded = false;
        Launch();
        return m_pid > 0;
    }

    // Attaches every block once start-up has made them.
    bool Attach()
    {
        if (m_pid <= 0)
            return false;
        bool const fSegments = WaitFor([&] { return Segments().size() == 13; });
        if (!fSegments)
            return false;
        for (SSegmentInfo const& s : Segments())
        {
            void* const p = ::shmat(s.m_iId, nullptr, 0);
            if (p == reinterpret_cast<void*>(-1))
                return false;
            m_vpAttached.push_back(p);
            if (s.m_nSize == sizeof(SSharedSetup))
                m_pSetup = static_cast<SSharedSetup*>(p);
            else if (s.m_nSize == sizeof(SAMStatus))
                m_vpStatus.push_back(static_cast<SAMStatus*>(p));
            else if (s.m_nSize == sizeof(STaskUIShared))
                m_vpShared.push_back(static_cast<STaskUIShared*>(p));
        }
        if (!m_pSetup || m_vpStatus.size() != 6 || m_vpShared.size() != 6)
            return false;
        // A segment is listed before main has built the block in it; its semaphores are
        // there once all 18 identifiers differ.
        return WaitFor(
            [&]
            {
                m_siSemaphores.clear();
                for (SAMStatus* p : m_vpStatus)
                    m_siSemaphores.insert(p->m_Semaphore.GetId());
                for (STaskUIShared* p : m_vpShared)
                {
                    m_siSemaphores.insert(p->m_TaskSemaphore.GetId());
                    m_siSemaphores.insert(p->m_ScrSystem.GetSemaphore().GetId());
                }
                return m_siSemaphores.size() == 18;
            });
    }

    // Attaches every block once the six control processes have claimed their screens.
    bool WaitUntilRunning()
    {
        return Attach() && WaitFor(
                               [&]
                               {
                                   for (STaskUIShared const* p : m_vpShared)
                                       if (p->m_sScreenData.m_aszTopLine[0] == 0 ||
                                           p->m_ControllerLog.GetNumLogs() == 0)
                                           return false;
                                   return ChildrenOf(m_pid).size() == g_vsChildNames.size();
                               });
    }

    void Detach()
    {
        for (void* p : m_vpAttached)
            ::shmdt(p);
        m_vpAttached.clear();
        m_vpStatus.clear();
        m_vpShared.clear();
        m_pSetup = nullptr;
    }

    // The exit status of main once it has ended.
    int WaitForEnd()
    {
        int iStatus = -1;
        bool const fEnded = WaitFor(
            [&]
            {
                pid_t const pid = ::waitpid(m_pid, &iStatus, WNOHANG);
                return pid == m_pid;
            });
        m_fEnded = fEnded;
        return fEnded ? iStatus : -1;
    }

    // Nothing that start-up made is left: no segment, no semaphore, no child.
    void ExpectNothingLeft(std::map<std::string, pid_t> const& children) const
    {
        EXPECT_TRUE(Segments().empty());
        EXPECT_EQ(m_siSemaphores.size(), 18u);
        for (int iId : m_siSemaphores)
            EXPECT_FALSE(SemaphoreExists(iId)) << "semaphore " << iId;
        for (auto const& [sName, pid] : children)
            EXPECT_TRUE(::kill(pid, 0) < 0 && errno == ESRCH) << sName << " still runs";
    }

    SSharedSetup* m_pSetup = nullptr;
    std::vector<SAMStatus*> m_vpStatus;
    std::vector<STaskUIShared*> m_vpShared;
    std::set<int> m_siSemaphores;

    // The first slot's block while only the chain process writes to a display: the one
    // display that is no longer as main made it. (The system lists segments in no fixed
    // order, so slot 0 cannot be told by its place in the listing.)
    STaskUIShared const* ChainDisplay() const
    {
        STaskUIShared const* pFound = nullptr;
        for (STaskUIShared const* p : m_vpShared)
        {
            STaskUIScreenData const& s = p->m_sScreenData;
            bool const fTouched =
                s.m_aszTopLine[0] != 0 ||
                std::string(s.m_aachLines[0], sizeof(s.m_aachLines)) != std::string(60, ' ');
            if (fTouched && pFound)
                return nullptr;
            if (fTouched)
                pFound = p;
        }
        return pFound;
    }

    std::string Path(std::string const& sName) const { return m_folder / sName; }
    // The simulator's log of the bytes on the chain.
    std::string ChainLog() const
    {
        std::ifstream in(Path("module.log"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A control command to the simulator; its reply line.
    std::string Simulator(std::string const& sCommand) const;

private:
    bool StartSimulator(std::vector<std::string> const& vsArgs);

    void Launch()
    {
        std::string const sSettings = m_folder / "pc.settings";
        m_tLaunched = std::time(nullptr);
        m_pid = ::fork();
        if (m_pid == 0)
        {
            // The console process makes a terminal on its standard input raw; the test's
            // own terminal is none of its business.
            int const iNull = ::open("/dev/null", O_RDONLY);
            if (iNull > 0)
            {
                ::dup2(iNull, 0);
                ::close(iNull);
            }
            char szProgram[] = "vtr_app";
            char szOption[] = "--settings";
            std::vector<char> vPath(sSettings.begin(), sSettings.end());
            vPath.push_back('\0');
            char* apsz[] = {szProgram, szOption, vPath.data(), nullptr};
            std::_Exit(ControllerMain(3, apsz));
        }
    }

    NPcTest::CTempFolder m_folder;
    CFakeChain m_chain;
    pid_t m_simulator = -1;
    pid_t m_pid = -1;
    std::time_t m_tLaunched = 0;
    bool m_fEnded = false;
    std::vector<void*> m_vpAttached;
};
} // namespace NControllerTest

#ifdef VTR_MODULE_SIMULATOR
#include "simcontrol.h"

inline bool
NControllerTest::CControllerInstance::StartSimulator(std::vector<std::string> const& vsArgs)
{
    std::vector<std::string> vs = {VTR_MODULE_SIMULATOR,
                                   "--link",
                                   Path("dev/ttyAM1"),
                                   "--time-scale",
                                   "50",
                                   "--log",
                                   Path("module.log"),
                                   "--control",
                                   Path("module.ctl"),
                                   "--interconnect",
                                   Path("dev/interconnect_in") + "," +
                                       Path("dev/interconnect_out")};
    vs.insert(vs.end(), vsArgs.begin(), vsArgs.end());
    std::filesystem::create_directories(Path("dev"));
    m_simulator = ::fork();
    if (m_simulator == 0)
    {
        std::vector<char*> vp;
        for (std::string& s : vs)
            vp.push_back(s.data());
        vp.push_back(nullptr);
        ::execv(vp[0], vp.data());
        std::_Exit(127);
    }
    return m_simulator > 0 &&
           WaitFor([&] { return std::filesystem::is_symlink(Path("dev/ttyAM1")); });
}

inline std::string
NControllerTest::CControllerInstance::Simulator(std::string const& sCommand) const
{
    std::string sReply, sError;
    SendControlCommand(Path("module.ctl"), sCommand, sReply, sError);
    return sReply;
}
#else
inline bool NControllerTest::CControllerInstance::StartSimulator(std::vector<std::string> const&)
{
    return false;
}
inline std::string NControllerTest::CControllerInstance::Simulator(std::string const&) const
{
    return "";
}
#endif
