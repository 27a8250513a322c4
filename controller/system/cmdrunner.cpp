#include "cmdrunner.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A descriptor closed when the owner goes, whatever way the run ends.
class CFd
{
public:
    CFd() = default;
    explicit CFd(int fd) : m_fd(fd) {}
    CFd(CFd const&) = delete;
    CFd& operator=(CFd const&) = delete;
    ~CFd() { Close(); }

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    void Reset(int fd)
    {
        Close();
        m_fd = fd;
    }
    void Close()
    {
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// Descriptors above 2, so that a controller started with its standard streams closed
// cannot have a pipe end land on 0 or 1 and be clobbered by the child's dup2.
int MoveAbove2(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int const fdNew = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return fdNew;
}

bool MakePipe(CFd& fdRead, CFd& fdWrite)
{
    int afd[2];
    if (pipe2(afd, O_CLOEXEC) != 0)
        return false;
    fdRead.Reset(MoveAbove2(afd[0]));
    fdWrite.Reset(MoveAbove2(afd[1]));
    return fdRead.IsOpen() && fdWrite.IsOpen();
}

double MonotonicSeconds()
{
    // The real clock, not the scaled time base: a tool takes as long as it takes.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(char* const* ppszArgv, int fdIn, int fdOut, int fdReport, int iMaxFd)
{
    // Ignored signals and the blocked mask survive exec; the tool gets the defaults.
    sigset_t setNone;
    sigemptyset(&setNone);
    sigprocmask(SIG_SETMASK, &setNone, nullptr);
    for (int i = 1; i < NSIG; ++i)
    {
        struct sigaction saOld
        {
        };
        if (sigaction(i, nullptr, &saOld) == 0 && saOld.sa_handler == SIG_IGN)
        {
            struct sigaction saDefault
            {
            };
            saDefault.sa_handler = SIG_DFL;
            sigaction(i, &saDefault, nullptr);
        }
    }
    // Its own group, so that a time-out also ends whatever it started.
    setpgid(0, 0);
    if (dup2(fdIn, 0) < 0 || dup2(fdOut, 1) < 0)
    {
        int const iErr = errno;
        ssize_t const n = write(fdReport, &iErr, sizeof iErr);
        (void)n;
        _exit(127);
    }
    // The controller's serial lines, sockets and pipes must not live on in a daemon that
    // a tool starts (ifup leaves a DHCP client running).
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
        for (int fd = 3; fd <= iMaxFd; ++fd)
            fcntl(fd, F_SETFD, FD_CLOEXEC);
    execv(ppszArgv[0], ppszArgv);
    int const iErr = errno;
    ssize_t const n = write(fdReport, &iErr, sizeof iErr);
    (void)n;
    _exit(127);
}

void NoteStatus(SCommandResult& result, int iStatus)
{
    if (WIFEXITED(iStatus))
    {
        result.m_fExited = true;
        result.m_iExitStatus = WEXITSTATUS(iStatus);
    }
    else if (WIFSIGNALED(iStatus))
        result.m_iSignal = WTERMSIG(iStatus);
}

// Writing into a pipe whose reader has gone raises SIGPIPE, which would end the controller.
// The signal is held back on this thread while the input is written, and one that this
// write caused is taken off again.
class CHoldSigPipe
{
public:
    CHoldSigPipe()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        sigset_t setPending;
        sigpending(&setPending);
        m_fWasPending = sigismember(&setPending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &set, &m_setOld);
    }
    ~CHoldSigPipe()
    {
        sigset_t setPending;
        sigpending(&setPending);
        if (!m_fWasPending && sigismember(&setPending, SIGPIPE) == 1)
        {
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGPIPE);
            timespec const tsZero{};
            while (sigtimedwait(&set, nullptr, &tsZero) < 0 && errno == EINTR)
            {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_setOld, nullptr);
    }
    CHoldSigPipe(CHoldSigPipe const&) = delete;
    CHoldSigPipe& operator=(CHoldSigPipe const&) = delete;

private:
    sigset_t m_setOld{};
    bool m_fWasPending = false;
};
} // namespace

bool SCommandResult::Succeeded() const
{
    return m_fStarted && m_fExited && m_iExitStatus == 0 && !m_fTimedOut && !m_fInputCut;
}

std::string SCommandResult::Describe() const
{
    std::string s = m_sProgram + ": ";
    if (!m_fStarted)
        return s + "cannot be started: " + std::strerror(m_iStartError);
    if (m_fTimedOut)
        return s + "did not end in time and was killed";
    if (!m_fExited && m_iSignal == 0)
        return s + "its end was not seen (reaped elsewhere)";
    if (!m_fExited)
        return s + "ended by signal " + std::to_string(m_iSignal);
    if (m_fInputCut)
        return s + "ended before reading all of its input (exit status " +
               std::to_string(m_iExitStatus) + ")";
    return s + "exit status " + std::to_string(m_iExitStatus);
}

CCommandRunner::CCommandRunner(CPcSettings const& settings) : m_pSettings(&settings) {}

SCommandResult CCommandRunner::Run(ECommand eCommand, std::vector<std::string> const& vsArgs,
                                   SCommandOptions const& options) const
{
    return RunProgram(m_pSettings->Program(eCommand), vsArgs, options);
}

SCommandResult CCommandRunner::RunProgram(std::string const& sProgram,
                                          std::vector<std::string> const& vsArgs,
                                          SCommandOptions const& options) const
{
    SCommandResult result;
    result.m_sProgram = sProgram;
    auto const fNotStarted = [&](int iErr)
    {
        result.m_iStartError = iErr;
        return result;
    };

    // Everything the child needs is made before the fork.
    std::vector<std::string> vsArgv;
    vsArgv.reserve(vsArgs.size() + 1);
    vsArgv.push_back(sProgram);
    vsArgv.insert(vsArgv.end(), vsArgs.begin(), vsArgs.end());
    std::vector<char*> vpszArgv;
    for (std::string& s : vsArgv)
        vpszArgv.push_back(s.data());
    vpszArgv.push_back(nullptr);

    CFd fdInRead, fdInWrite, fdOutRead, fdOutWrite, fdReportRead, fdReportWrite;
    if (options.m_sInput.empty())
        fdInRead.Reset(MoveAbove2(open("/dev/null", O_RDONLY | O_CLOEXEC)));
    else
        MakePipe(fdInRead, fdInWrite);
    if (!fdInRead.IsOpen() || !MakePipe(fdOutRead, fdOutWrite) ||
        !MakePipe(fdReportRead, fdReportWrite))
        return fNotStarted(errno);
    rlimit rl{};
    int iMaxFd = 1023;
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
        iMaxFd = static_cast<int>(std::min<rlim_t>(rl.rlim_cur, 65536)) - 1;

    pid_t const pid = fork();
    if (pid < 0)
        return fNotStarted(errno);
    if (pid == 0)
        ExecChild(vpszArgv.data(), fdInRead.Get(), fdOutWrite.Get(), fdReportWrite.Get(), iMaxFd);
    setpgid(pid, pid); // also here, so that a kill right after the fork reaches the group
    result.m_iProcessId = pid;
    fdInRead.Close();
    fdOutWrite.Close();
    fdReportWrite.Close();

    // The report pipe closes on a successful exec; otherwise it carries errno.
    int iExecError = 0;
    ssize_t nReport;
    while ((nReport = read(fdReportRead.Get(), &iExecError, sizeof iExecError)) < 0 &&
           errno == EINTR)
    {
    }
    if (nReport > 0)
    {
        int iStatus = 0;
        while (waitpid(pid, &iStatus, 0) < 0 && errno == EINTR)
        {
        }
        return fNotStarted(nReport == sizeof iExecError ? iExecError : EIO);
    }
    result.m_fStarted = true;

    fcntl(fdOutRead.Get(), F_SETFL, fcntl(fdOutRead.Get(), F_GETFL) | O_NONBLOCK);
    if (fdInWrite.IsOpen())
        fcntl(fdInWrite.Get(), F_SETFL, fcntl(fdInWrite.Get(), F_GETFL) | O_NONBLOCK);
    CHoldSigPipe holdSigPipe;

    std::size_t uiWritten = 0;
    char acBuffer[4096];
    auto const fDrainOutput = [&]
    {
        for (;;)
        {
            ssize_t const n = read(fdOutRead.Get(), acBuffer, sizeof acBuffer);
            if (n > 0)
            {
                std::size_t const uiRoom = options.m_uiMaxOutput - result.m_sOutput.size();
                std::size_t const uiTake = std::min(uiRoom, static_cast<std::size_t>(n));
                result.m_sOutput.append(acBuffer, uiTake);
                if (uiTake < static_cast<std::size_t>(n))
                    result.m_fOutputCut = true;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || errno != EAGAIN)
                fdOutRead.Close();
            return;
        }
    };
    auto const fFeedInput = [&]
    {
        while (uiWritten < options.m_sInput.size())
        {
            ssize_t const n = write(fdInWrite.Get(), options.m_sInput.data() + uiWritten,
                                    options.m_sInput.size() - uiWritten);
            if (n > 0)
            {
                uiWritten += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            break; // EPIPE: the reader has gone
        }
        fdInWrite.Close();
    };

    unsigned int const uiTimeout = options.m_uiTimeoutSeconds
                                       ? options.m_uiTimeoutSeconds
                                       : m_pSettings->CommandTimeoutSeconds();
    double const dDeadline = MonotonicSeconds() + uiTimeout;
    int iStatus = 0;
    for (;;)
    {
        pid_t const pidDone = waitpid(pid, &iStatus, WNOHANG);
        if (pidDone == pid)
            break;
        if (pidDone < 0 && errno != EINTR)
        {
            // Someone else reaped it (SIGCHLD ignored): nothing is known of its end.
            result.m_fInputCut = uiWritten < options.m_sInput.size();
            return result;
        }
        double const dLeft = dDeadline - MonotonicSeconds();
        if (dLeft <= 0)
        {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            while (waitpid(pid, &iStatus, 0) < 0 && errno == EINTR)
            {
            }
            result.m_fTimedOut = true;
            break;
        }
        // The end of the program is what ends the wait, not the end of its output: a
        // daemon it started may hold the pipe open for good. Hence the waits in slices.
        pollfd apfd[2];
        nfds_t nfd = 0;
        if (fdOutRead.IsOpen())
            apfd[nfd++] = {fdOutRead.Get(), POLLIN, 0};
        if (fdInWrite.IsOpen())
            apfd[nfd++] = {fdInWrite.Get(), POLLOUT, 0};
        int const iSliceMs = std::min(20, static_cast<int>(dLeft * 1000.0) + 1);
        poll(apfd, nfd, iSliceMs); // a failed poll only shortens the slice
        if (fdOutRead.IsOpen())
            fDrainOutput();
        if (fdInWrite.IsOpen())
            fFeedInput();
    }
    if (fdOutRead.IsOpen())
        fDrainOutput();
    NoteStatus(result, iStatus);
    result.m_fInputCut = uiWritten < options.m_sInput.size();
    return result;
}
