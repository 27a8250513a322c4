// Crash tests of the writers of users' files: the writer runs in a child process that is
// traced, and is killed (SIGKILL) as it enters its Nth write or rename of a file under the
// test's folder, before the call does anything. What the writer reported saved comes back
// through a pipe. RunEveryStep runs N = 1, 2, 3, ... until a run completes and has the files
// checked after each. Needs ptrace on x86-64 (not under qemu-arm): Supported() says.
// The whole run also shows any file under the folder renamed while it held writes not yet
// flushed to the disk (fsync): after a power cut the new name could hold a cut file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <sys/user.h>
#endif

namespace NCrashTest
{
// The writer's channel back: each Report is one line the test reads after the run.
class CReporter
{
public:
    explicit CReporter(int iFd) : m_iFd(iFd) {}
    void Report(std::string const& s) const
    {
        std::string const sLine = s + "\n";
        [[maybe_unused]] ssize_t n = ::write(m_iFd, sLine.data(), sLine.size());
    }

private:
    int m_iFd;
};

struct SRun
{
    bool m_fCompleted = false;                  // the writer returned before its Nth step
    long m_lSteps = 0;                          // writes and renames it got to
    std::vector<std::string> m_Reports;         // what it reported, in order
    std::vector<std::string> m_UnsyncedRenames; // renamed with writes not yet on the disk
};

inline bool Supported()
{
#if defined(__x86_64__)
    return true;
#else
    return false;
#endif
}

#if defined(__x86_64__)
inline bool IsWrite(long lCall)
{
    return lCall == SYS_write || lCall == SYS_pwrite64 || lCall == SYS_writev ||
           lCall == SYS_pwritev || lCall == SYS_pwritev2;
}
inline bool IsRename(long lCall)
{
    return lCall == SYS_rename || lCall == SYS_renameat || lCall == SYS_renameat2;
}
// A write counts when its descriptor is a file under the folder.
inline bool UnderFolder(pid_t pid, long lFd, std::string const& sFolder)
{
    char acLink[4096];
    std::string const sFd = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(lFd);
    ssize_t const n = ::readlink(sFd.c_str(), acLink, sizeof acLink - 1);
    return n > 0 && std::string(acLink, static_cast<std::size_t>(n)).rfind(sFolder, 0) == 0;
}
inline std::string LinkText(std::string const& sLink)
{
    char acLink[4096];
    ssize_t const n = ::readlink(sLink.c_str(), acLink, sizeof acLink - 1);
    return n > 0 ? std::string(acLink, static_cast<std::size_t>(n)) : std::string();
}
inline std::string FdPath(pid_t pid, long lFd)
{
    return LinkText("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(lFd));
}
// A path argument of a call, made absolute against its folder descriptor.
inline std::string PathArgument(pid_t pid, long lDirFd, unsigned long long ullAddress)
{
    std::string sPath;
    int const iMem =
        ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (iMem < 0)
        return sPath;
    char ac[4096];
    ssize_t const n = ::pread(iMem, ac, sizeof ac, static_cast<off_t>(ullAddress));
    ::close(iMem);
    if (n > 0)
        sPath.assign(ac, strnlen(ac, static_cast<std::size_t>(n)));
    if (!sPath.empty() && sPath[0] != '/')
    {
        std::string const sBase = lDirFd == AT_FDCWD
                                      ? LinkText("/proc/" + std::to_string(pid) + "/cwd")
                                      : FdPath(pid, lDirFd);
        sPath = sBase + "/" + sPath;
    }
    return std::filesystem::path(sPath).lexically_normal().string();
}
#endif

// lKillAt 0: never killed (counts the steps of a whole run).
inline SRun RunKilledAt(std::string const& sFolder, long lKillAt,
                        std::function<void(CReporter const&)> const& fnWrite)
{
    SRun run;
#if defined(__x86_64__)
    int aiPipe[2];
    if (::pipe2(aiPipe, O_CLOEXEC) != 0)
        return run;
    pid_t const pid = ::fork();
    if (pid == 0)
    {
        ::close(aiPipe[0]);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        fnWrite(CReporter(aiPipe[1]));
        CReporter(aiPipe[1]).Report("\x01done");
        ::_exit(0); // no leak check or exit handlers of the parent's state
    }
    ::close(aiPipe[1]);
    int iStatus = 0;
    ::waitpid(pid, &iStatus, 0);
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    bool fEntry = true;
    int iSignal = 0;
    std::set<std::string> dirty; // files under the folder written since their last fsync
    std::string sOut;
    for (;;)
    {
        ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(iSignal));
        iSignal = 0;
        if (::waitpid(pid, &iStatus, 0) != pid || WIFEXITED(iStatus) || WIFSIGNALED(iStatus))
            break;
        if (!WIFSTOPPED(iStatus))
            continue;
        if (WSTOPSIG(iStatus) != (SIGTRAP | 0x80))
        {
            iSignal = WSTOPSIG(iStatus) == SIGTRAP ? 0 : WSTOPSIG(iStatus);
            continue;
        }
        if (fEntry)
        {
            user_regs_struct regs;
            ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            long const lCall = static_cast<long>(regs.orig_rax);
            if (IsWrite(lCall) && UnderFolder(pid, static_cast<long>(regs.rdi), sFolder))
                dirty.insert(FdPath(pid, static_cast<long>(regs.rdi)));
            else if (lCall == SYS_fsync || lCall == SYS_fdatasync)
                dirty.erase(FdPath(pid, static_cast<long>(regs.rdi)));
            else if (lCall == SYS_sync || lCall == SYS_syncfs)
                dirty.clear();
            else if (IsRename(lCall))
            {
                bool const fAt = lCall != SYS_rename;
                std::string const sFrom = PathArgument(
                    pid, fAt ? static_cast<long>(regs.rdi) : AT_FDCWD, fAt ? regs.rsi : regs.rdi);
                std::string const sTo = PathArgument(
                    pid, fAt ? static_cast<long>(regs.rdx) : AT_FDCWD, fAt ? regs.r10 : regs.rsi);
                dirty.erase(sTo);
                if (dirty.erase(sFrom) > 0)
                {
                    run.m_UnsyncedRenames.push_back(sFrom);
                    dirty.insert(sTo);
                }
            }
            if ((IsWrite(lCall) && UnderFolder(pid, static_cast<long>(regs.rdi), sFolder)) ||
                IsRename(lCall))
            {
                ++run.m_lSteps;
                if (run.m_lSteps == lKillAt)
                {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &iStatus, 0);
                    break;
                }
            }
        }
        fEntry = !fEntry;
    }
    char ac[4096];
    for (ssize_t n; (n = ::read(aiPipe[0], ac, sizeof ac)) > 0;)
        sOut.append(ac, static_cast<std::size_t>(n));
    ::close(aiPipe[0]);
    for (std::size_t uiStart = 0, uiEnd; (uiEnd = sOut.find('\n', uiStart)) != std::string::npos;
         uiStart = uiEnd + 1)
    {
        std::string sLine = sOut.substr(uiStart, uiEnd - uiStart);
        if (sLine == "\x01done")
            run.m_fCompleted = true;
        else
            run.m_Reports.push_back(std::move(sLine));
    }
#else
    static_cast<void>(sFolder);
    static_cast<void>(lKillAt);
    static_cast<void>(fnWrite);
#endif
    return run;
}

// Runs the writer once whole to count its steps, then killed at step N from a fresh start
// made by fnPrepare, and hands each run to fnCheck. Every step is taken while there are at
// most lMaxRuns; beyond that the first and last steps (where files are made and renamed)
// and evenly spaced ones between. The last run, at one step beyond the count, completes.
// Returns the number of steps of a whole run.
inline long RunEveryStep(std::string const& sFolder, std::function<void()> const& fnPrepare,
                         std::function<void(CReporter const&)> const& fnWrite,
                         std::function<void(SRun const&, long)> const& fnCheck, long lMaxRuns = 60)
{
    fnPrepare();
    SRun const whole = RunKilledAt(sFolder, 0, fnWrite);
    for (std::string const& sFile : whole.m_UnsyncedRenames)
        ADD_FAILURE() << sFile << " was renamed before its writes were flushed to the disk";
    long const lTotal = whole.m_lSteps;
    std::vector<long> points;
    if (lTotal <= lMaxRuns)
        for (long l = 1; l <= lTotal; ++l)
            points.push_back(l);
    else
    {
        long const lEnds = lMaxRuns / 3;
        for (long l = 1; l <= lEnds; ++l)
            points.push_back(l);
        long const lStride = std::max(1L, (lTotal - 2 * lEnds) / lEnds);
        for (long l = lEnds + lStride; l <= lTotal - lEnds; l += lStride)
            points.push_back(l);
        for (long l = lTotal - lEnds + 1; l <= lTotal; ++l)
            points.push_back(l);
    }
    points.push_back(lTotal + 1);
    for (long const l : points)
    {
        fnPrepare();
        fnCheck(RunKilledAt(sFolder, l, fnWrite), l);
    }
    return lTotal;
}
} // namespace NCrashTest
