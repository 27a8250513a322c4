#include "controllermain.h"

#include "bootcontrol.h"
#include "pcsettings.h"
#include "scrscript4170.h"
#include "sysroot.h"
#include "tasks.h"
#include "tasksignals.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
char const cszAppVersion[] = "4175 V4.00 Nov 23 2019";

// Set by the handlers of the main process only.
volatile std::sig_atomic_t g_fChildEnded = 0;
volatile std::sig_atomic_t g_fStopRequested = 0;

void ChildEndedHandler(int)
{
    g_fChildEnded = 1;
}
void StopHandler(int)
{
    g_fStopRequested = 1;
}

// The signals main waits for; blocked except while it is suspended, so that none can slip
// in between testing a flag and suspending.
sigset_t MainSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int iSignal : {SIGUSR1, SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, iSignal);
    return set;
}

// A shared segment made for this run: private key, exclusive, owner only.
class CSegments
{
public:
    ~CSegments() { RemoveAll(); }

    void* Create(std::size_t nSize)
    {
        int const iId = ::shmget(IPC_PRIVATE, nSize, IPC_CREAT | IPC_EXCL | 0600);
        if (iId < 0)
            return nullptr;
        void* const p = ::shmat(iId, nullptr, 0);
        if (p == reinterpret_cast<void*>(-1))
        {
            ::shmctl(iId, IPC_RMID, nullptr);
            return nullptr;
        }
        m_vsSegments.push_back({iId, p});
        return p;
    }

    void RemoveAll()
    {
        for (SSegment const& s : m_vsSegments)
        {
            ::shmdt(s.m_p);
            ::shmctl(s.m_iId, IPC_RMID, nullptr);
        }
        m_vsSegments.clear();
    }

private:
    struct SSegment
    {
        int m_iId;
        void* m_p;
    };
    std::vector<SSegment> m_vsSegments;
};

struct SSlotBlocks
{
    STaskUIShared* m_pShared = nullptr;
    SAMStatus* m_pStatus = nullptr;
};

// Every child starts with the signal state it would have had without main's waiting.
void BecomeChild(sigset_t const& sOldMask, char const* pszName)
{
    for (int iSignal : {SIGUSR1, SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        std::signal(iSignal, SIG_DFL);
    sigprocmask(SIG_SETMASK, &sOldMask, nullptr);
    ::prctl(PR_SET_NAME, pszName, 0, 0, 0);
}

// An entry function that returns is a fault; main sees the process end like any other.
[[noreturn]] void EntryReturned(int iLine)
{
    std::fprintf(stderr, "main: assertion \"false\" failed in int main(), line %d\n", iLine);
    std::fflush(stderr);
    std::_Exit(134);
}

bool ParseArguments(int iArgc, char** ppszArgv, std::string& sSettings)
{
    for (int i = 1; i < iArgc; ++i)
    {
        std::string const sArg = ppszArgv[i];
        if ((sArg == "--settings" || sArg == "-s") && i + 1 < iArgc)
            sSettings = ppszArgv[++i];
        else
            return false;
    }
    return true;
}

// Waits until the children have ended, killing those that outlast the grace time. True
// when the console process ended because it could not start.
bool ReapChildren(std::vector<pid_t>& vChildren, pid_t iConsolePid)
{
    bool fConsoleFailed = false;
    auto const tDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;)
    {
        pid_t pid;
        int iStatus;
        while ((pid = ::waitpid(-1, &iStatus, WNOHANG)) > 0)
        {
            std::erase(vChildren, pid);
            if (pid == iConsolePid && WIFEXITED(iStatus) &&
                WEXITSTATUS(iStatus) == g_iConsoleStartupFailed)
                fConsoleFailed = true;
        }
        if (vChildren.empty() || (pid < 0 && errno == ECHILD))
            return fConsoleFailed;
        if (std::chrono::steady_clock::now() >= tDeadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (pid_t pid : vChildren)
        ::kill(pid, SIGKILL);
    for (pid_t pid : vChildren)
        ::waitpid(pid, nullptr, 0);
    vChildren.clear();
    return fConsoleFailed;
}
} // namespace

int ControllerMain(int iArgc, char** ppszArgv)
{
    std::string sSettings;
    if (!ParseArguments(iArgc, ppszArgv, sSettings))
    {
        std::fprintf(stderr, "usage: %s [--settings FILE]\n", iArgc > 0 ? ppszArgv[0] : "vtr_app");
        return 2;
    }
    if (!sSettings.empty())
    {
        std::string sError;
        if (!CPcSettings::Instance().Load(sSettings, &sError))
        {
            std::fprintf(stderr, "%s\n", sError.c_str());
            return 2;
        }
    }
    CPcSettings::Instance().Apply();
    // Said here once, before any child is forked: every file the children keep lies under it.
    NSysRootReport::CheckRoot(CSysRoot(CPcSettings::Instance().Root()));
    // The network record as the system's files and the live interface have it now. Read
    // before SIGCHLD is watched: the ifconfig child it runs is no task, and its end must not
    // count as one of the children ending.
    CNetworkInterface const network(CPcSettings::Instance());

    g_fIPCInitDoneFlag = 0;
    g_fChildEnded = 0;
    g_fStopRequested = 0;
    int const iMainPid = ::getpid();
    sigset_t const sWaited = MainSignals();
    sigset_t sOldMask;
    sigprocmask(SIG_BLOCK, &sWaited, &sOldMask);
    sigset_t sSuspendMask = sOldMask;
    for (int iSignal : {SIGUSR1, SIGCHLD, SIGTERM, SIGINT, SIGHUP})
        sigdelset(&sSuspendMask, iSignal);
    InstallHandler(SIGUSR1, IPCInitDoneHandler);
    InstallHandler(SIGCHLD, ChildEndedHandler);
    for (int iSignal : {SIGTERM, SIGINT, SIGHUP})
        InstallHandler(iSignal, StopHandler);
    // The console's handlers are inherited, so that a signal sent to the console before it
    // has set them up cannot end it (both signals end a process by default).
    InstallHandler(SIGUSR2, TaskChainInitDone);
    InstallHandler(COMPortSignal(), TaskCOMPort);

    CBootControl::SetAppVersion(cszAppVersion);

    CSegments segments;
    SSharedSetup* pSetup = nullptr;
    SSlotBlocks asBlocks[g_iModuleSlots];
    STaskUIData asUI[g_iModuleSlots];
    STaskControlData asControl[g_iModuleSlots];
    STaskChainModule asChain[g_iModuleSlots];
    std::vector<int> viPipeEnds;

    // Undoes what was built; safe at every stage of the build.
    auto const fnTearDown = [&]
    {
        for (SSlotBlocks& s : asBlocks)
        {
            if (s.m_pShared)
                s.m_pShared->~STaskUIShared();
            if (s.m_pStatus)
                s.m_pStatus->~SAMStatus();
            s = SSlotBlocks();
        }
        if (pSetup)
            pSetup->~SSharedSetup();
        pSetup = nullptr;
        SUnitSelections::Instance()->m_pSharedSetup = nullptr;
        segments.RemoveAll();
        for (int iFd : viPipeEnds)
            ::close(iFd);
        viPipeEnds.clear();
        sigprocmask(SIG_SETMASK, &sOldMask, nullptr);
    };

    void* const pvSetup = segments.Create(sizeof(SSharedSetup));
    if (!pvSetup)
    {
        std::fprintf(stderr, "Cannot create the shared set-up block (error %d)\n", errno);
        fnTearDown();
        return 1;
    }
    pSetup = new (pvSetup) SSharedSetup;
    pSetup->m_NetworkInterface = network;
    SUnitSelections::Instance()->m_pSharedSetup = pSetup;

    for (int i = 0; i < g_iModuleSlots; ++i)
    {
        int aiKey[2] = {-1, -1};
        int aiCommand[2] = {-1, -1};
        if (::pipe2(aiKey, O_CLOEXEC) < 0)
            std::printf("Pipe Failed on screen(%d): %d\n", i, errno);
        if (::pipe2(aiCommand, O_CLOEXEC) < 0)
            std::printf("Pipe Failed on module(%d): %d\n", i, errno);
        for (int iFd : {aiKey[0], aiKey[1], aiCommand[0], aiCommand[1]})
            if (iFd >= 0)
                viPipeEnds.push_back(iFd);

        void* const pvShared = segments.Create(sizeof(STaskUIShared));
        void* const pvStatus = pvShared ? segments.Create(sizeof(SAMStatus)) : nullptr;
        if (!pvStatus)
        {
            std::fprintf(stderr, "Cannot create the shared blocks of module %d (error %d)\n", i,
                         errno);
            fnTearDown();
            return 1;
        }
        SSlotBlocks& s = asBlocks[i];
        s.m_pShared = new (pvShared) STaskUIShared;
        s.m_pStatus = new (pvStatus) SAMStatus;
        s.m_pStatus->Clear();
        // Held until the chain process has filled the block for the first time.
        s.m_pStatus->m_Semaphore.Obtain();

        asUI[i] = {s.m_pShared, aiKey[1], s.m_pStatus};
        asControl[i] = {i, aiKey[0], aiCommand[1], s.m_pShared, s.m_pStatus, pSetup};
        asChain[i] = {aiCommand[0], s.m_pStatus};
    }

    CScrScript4170::Init();
    std::fflush(stdout);

    std::vector<pid_t> vChildren;
    pid_t const iConsolePid = ::fork();
    if (iConsolePid == 0)
    {
        BecomeChild(sOldMask, "vtr_console");
        TaskUI(asUI, g_iModuleSlots);
        EntryReturned(154);
    }
    if (iConsolePid > 0)
        vChildren.push_back(iConsolePid);

    if (iConsolePid > 0)
    {
        pid_t const iChainPid = ::fork();
        if (iChainPid == 0)
        {
            BecomeChild(sOldMask, "vtr_chain");
            TaskChain(asChain, asControl[0], g_iModuleSlots, iMainPid, iConsolePid);
            EntryReturned(165);
        }
        if (iChainPid > 0)
            vChildren.push_back(iChainPid);
    }

    // A child that ends while the modules are being brought up ends the start-up too.
    bool const fForked = vChildren.size() == 2;
    while (fForked && !g_fIPCInitDoneFlag && !g_fChildEnded && !g_fStopRequested)
        sigsuspend(&sSuspendMask);

    if (fForked && g_fIPCInitDoneFlag && !g_fChildEnded && !g_fStopRequested)
        for (int i = 0; i < g_iModuleSlots; ++i)
        {
            pid_t const pid = ::fork();
            if (pid == 0)
            {
                char szName[] = "vtr_control0";
                szName[sizeof(szName) - 2] = static_cast<char>('0' + i);
                BecomeChild(sOldMask, szName);
                TaskControl(asControl[i], iConsolePid);
                EntryReturned(182);
            }
            if (pid < 0)
                break;
            vChildren.push_back(pid);
        }

    // Running: until a child ends or main is asked to stop.
    while (!g_fChildEnded && !g_fStopRequested && !vChildren.empty())
        sigsuspend(&sSuspendMask);

    for (pid_t pid : vChildren)
        ::kill(pid, SIGTERM);
    // The ones that ended already are reaped here too; no child outlives the blocks.
    bool const fConsoleFailed = ReapChildren(vChildren, iConsolePid);
    fnTearDown();
    if (fConsoleFailed)
    {
        std::fprintf(stderr, "vtr_app: start-up failed: the desktop link's ports could not be "
                             "opened (see above)\n");
        return 1;
    }
    return 0;
}
