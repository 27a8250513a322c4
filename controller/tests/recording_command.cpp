// Stand-in for a system command (ifup, hwclock, lpr, sendmail ...): records how it was
// called and behaves as the test asks, through the environment it inherits:
//   VTR_RECORDING_LOG     file that each call appends one record to
//   VTR_RECORDING_EXIT    exit status (default 0)
//   VTR_RECORDING_OUTPUT  text written to standard output
//   VTR_RECORDING_ECHO    "1": copies standard input to standard output while reading it
//   VTR_RECORDING_NOINPUT "1": closes standard input without reading it
//   VTR_RECORDING_SLEEP   seconds to wait before exiting (a tool that hangs)
//   VTR_RECORDING_LINGER  seconds for which a child of it keeps standard output open after
//                         it has exited (a tool that leaves a daemon behind)
//
// A record, every field length-prefixed so that blanks, newlines and shell characters come
// back exactly:
//   call <pid> <pgid>
//   arg <length>:<bytes>        one per argv entry, argv[0] first
//   stdin <length>:<bytes>
//   fds <descriptors above 2 open at start, blank-separated>
//   end
//
// Plain C++ and POSIX only: the cross build compiles it for the build machine, since a
// program under qemu-arm can start only programs of the machine it runs on.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace
{
char const* Env(char const* pszName)
{
    char const* psz = std::getenv(pszName);
    return psz && *psz ? psz : nullptr;
}

void WriteAll(int fd, char const* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const k = write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
}

void AppendField(std::string& s, char const* pszName, std::string const& sValue)
{
    s += pszName;
    s += ' ';
    s += std::to_string(sValue.size());
    s += ':';
    s += sValue;
    s += '\n';
}

std::string OpenDescriptors()
{
    std::string s;
    DIR* pDir = opendir("/proc/self/fd");
    if (!pDir)
        return "?";
    int const fdDir = dirfd(pDir);
    std::vector<int> vfd;
    while (dirent* pEntry = readdir(pDir))
    {
        int const fd = std::atoi(pEntry->d_name);
        if (pEntry->d_name[0] != '.' && fd > 2 && fd != fdDir)
            vfd.push_back(fd);
    }
    closedir(pDir);
    for (int const fd : vfd)
    {
        if (!s.empty())
            s += ' ';
        s += std::to_string(fd);
    }
    return s;
}

void SleepSeconds(char const* pszSeconds)
{
    unsigned int uiLeft = static_cast<unsigned int>(std::strtoul(pszSeconds, nullptr, 10));
    while (uiLeft > 0)
        uiLeft = sleep(uiLeft);
}
} // namespace

int main(int argc, char** argv)
{
    // Taken first, before this program opens anything itself.
    std::string const sDescriptors = OpenDescriptors();

    bool const fEcho =
        Env("VTR_RECORDING_ECHO") && std::strcmp(Env("VTR_RECORDING_ECHO"), "1") == 0;
    if (char const* psz = Env("VTR_RECORDING_OUTPUT"))
        WriteAll(1, psz, std::strlen(psz));

    std::string sInput;
    char acBuffer[65536];
    if (Env("VTR_RECORDING_NOINPUT"))
        close(0);
    for (;;)
    {
        ssize_t const n = read(0, acBuffer, sizeof acBuffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sInput.append(acBuffer, static_cast<std::size_t>(n));
        if (fEcho)
            WriteAll(1, acBuffer, static_cast<std::size_t>(n));
    }

    std::string sRecord =
        "call " + std::to_string(getpid()) + " " + std::to_string(getpgrp()) + "\n";
    for (int i = 0; i < argc; ++i)
        AppendField(sRecord, "arg", argv[i]);
    AppendField(sRecord, "stdin", sInput);
    sRecord += "fds " + sDescriptors + "\nend\n";
    if (char const* pszLog = Env("VTR_RECORDING_LOG"))
    {
        // One write in append mode, so that records of calls at the same time stay whole.
        int const fd = open(pszLog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0)
        {
            WriteAll(fd, sRecord.data(), sRecord.size());
            close(fd);
        }
    }

    if (char const* psz = Env("VTR_RECORDING_LINGER"))
        if (fork() == 0)
        {
            SleepSeconds(psz);
            _exit(0);
        }
    if (char const* psz = Env("VTR_RECORDING_SLEEP"))
        SleepSeconds(psz);
    char const* pszExit = Env("VTR_RECORDING_EXIT");
    return pszExit ? std::atoi(pszExit) : 0;
}
