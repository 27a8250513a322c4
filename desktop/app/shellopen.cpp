#include "shellopen.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
std::string& Program()
{
    static std::string s_sProgram = "xdg-open";
    return s_sProgram;
}
} // namespace

void SetShellOpenProgram(std::string sProgram)
{
    Program() = std::move(sProgram);
}

std::string const& GetShellOpenProgram()
{
    return Program();
}

bool ShellOpen(std::string const& sPath)
{
    return ShellOpenResult(sPath) == 0;
}

int ShellOpenResult(std::string const& sPath)
{
    if (sPath.empty() || Program().empty())
        return EINVAL;
    // The opener would start and fail on its own, out of the caller's sight.
    if (sPath.front() == '/' && ::access(sPath.c_str(), F_OK) != 0)
        return ENOENT;
    std::string sProgram = Program();
    std::string sArgument = sPath;
    char* apszArgs[] = {sProgram.data(), sArgument.data(), nullptr};
    pid_t pid = 0;
    if (int const iError =
            ::posix_spawnp(&pid, sProgram.c_str(), nullptr, nullptr, apszArgs, environ))
        return iError;
    // The opener may stay as long as its viewer does; it is reaped aside so that the
    // caller never waits on it and no zombie is left.
    std::thread(
        [pid]
        {
            int iStatus = 0;
            ::waitpid(pid, &iStatus, 0);
        })
        .detach();
    return 0;
}
