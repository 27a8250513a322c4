// A print spooler of a test's own: Debian's cupsd on a configuration in a temporary folder,
// its own socket, browsing off, one raw queue "testq" (the default) that writes each job to
// a file: never a real printer. Stopped with the object.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace NTestPrint
{
namespace fs = std::filesystem;

// Runs a program (an argument vector, no shell) to its end; its output into sOut.
inline int RunProgram(std::vector<std::string> const& args, std::string* psOut = nullptr,
                      pid_t* pBackground = nullptr)
{
    std::vector<char*> argv;
    for (std::string const& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    char szOut[] = "/tmp/vtr_print_out_XXXXXX";
    int const fd = psOut ? ::mkstemp(szOut) : -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int const iSpawn = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (iSpawn != 0)
    {
        if (fd >= 0)
            ::close(fd), ::unlink(szOut);
        return -1;
    }
    if (pBackground)
    {
        *pBackground = pid;
        return 0;
    }
    int iStatus = 0;
    ::waitpid(pid, &iStatus, 0);
    if (fd >= 0)
    {
        ::close(fd);
        std::ifstream is(szOut);
        *psOut = std::string(std::istreambuf_iterator<char>(is), {});
        ::unlink(szOut);
    }
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

inline bool HasProgram(char const* psz)
{
    for (char const* pszDir : {"/usr/sbin/", "/usr/bin/", "/sbin/", "/bin/"})
        if (::access((std::string(pszDir) + psz).c_str(), X_OK) == 0)
            return true;
    return false;
}

class CTestSpooler
{
public:
    CTestSpooler() = default;
    CTestSpooler(CTestSpooler const&) = delete;
    CTestSpooler& operator=(CTestSpooler const&) = delete;
    ~CTestSpooler() { Stop(); }
    // Before its folder goes.
    void Stop()
    {
        if (m_cupsd > 0)
        {
            ::kill(m_cupsd, SIGTERM);
            ::waitpid(m_cupsd, nullptr, 0);
        }
        m_cupsd = 0;
    }

    // Starts the spooler in the folder, CUPS_SERVER set to it for this process and its
    // children; false when this machine has none (the test is skipped then).
    bool Start(fs::path const& dir)
    {
        if (!HasProgram("cupsd") || !HasProgram("lpadmin") ||
            !fs::exists("/usr/lib/cups/daemon/cups-exec"))
            return false;
        fs::path const d = dir / "cups";
        for (char const* psz : {"spool", "tmp", "cache", "state", "bin/backend", "bin/filter"})
            fs::create_directories(d / psz);
        fs::create_directory_symlink("/usr/lib/cups/daemon", d / "bin" / "daemon");
        fs::permissions(d / "tmp", fs::perms::all | fs::perms::sticky_bit);
        m_jobs = dir / "jobs";
        fs::create_directories(m_jobs);
        // The spooler runs the device as its own unprivileged user.
        fs::permissions(m_jobs, fs::perms::all);
        fs::path const backend = d / "bin" / "backend" / "tofile";
        std::ofstream(backend) << "#!/bin/sh\n"
                                  "if [ $# -eq 0 ]; then echo 'file tofile \"Unknown\" \"Jobs as "
                                  "files\"'; exit 0; fi\n"
                                  "dir=\"${DEVICE_URI#tofile:}\"\n"
                                  "if [ -n \"$6\" ]; then cat \"$6\" > \"$dir/job$1\"; else cat > "
                                  "\"$dir/job$1\"; fi\n";
        fs::permissions(backend, fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
        m_sSocket = (d / "cups.sock").string();
        std::ofstream(d / "cupsd.conf")
            << "Listen " << m_sSocket
            << "\nBrowsing Off\nBrowseLocalProtocols none\n"
               "DefaultAuthType None\nWebInterface No\nLogLevel warn\n"
               "<Location />\nOrder allow,deny\nAllow all\n</Location>\n";
        std::ofstream(d / "cups-files.conf")
            << "ServerRoot " << d.string() << "\nRequestRoot " << (d / "spool").string()
            << "\nTempDir " << (d / "tmp").string() << "\nCacheDir " << (d / "cache").string()
            << "\nStateDir " << (d / "state").string() << "\nErrorLog "
            << (d / "error_log").string() << "\nServerBin " << (d / "bin").string()
            << "\nDataDir /usr/share/cups\n";
        if (RunProgram({"cupsd", "-f", "-c", (d / "cupsd.conf").string(), "-s",
                        (d / "cups-files.conf").string()},
                       nullptr, &m_cupsd) != 0)
            return false;
        // Bounded: the socket appears within moments of the start.
        for (int i = 0; i < 200 && !fs::exists(m_sSocket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::setenv("CUPS_SERVER", m_sSocket.c_str(), 1);
        return RunProgram({"lpadmin", "-p", "testq", "-E", "-v", "tofile:" + m_jobs.string(), "-m",
                           "raw"}) == 0 &&
               RunProgram({"lpadmin", "-d", "testq"}) == 0;
    }
    std::string const& GetSocket() const { return m_sSocket; }

    // The jobs the queue has written, once (bounded wait) none is left in it.
    std::vector<fs::path> WrittenJobs()
    {
        std::string sOut;
        for (int i = 0; i < 400; ++i)
        {
            RunProgram({"lpstat", "-o", "testq"}, &sOut);
            if (sOut.empty())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::vector<fs::path> jobs;
        for (auto const& e : fs::directory_iterator(m_jobs))
            jobs.push_back(e.path());
        std::sort(jobs.begin(), jobs.end(),
                  [](fs::path const& a, fs::path const& b)
                  {
                      return std::stoi(a.filename().string().substr(3)) <
                             std::stoi(b.filename().string().substr(3));
                  });
        return jobs;
    }

private:
    pid_t m_cupsd = 0;
    std::string m_sSocket;
    fs::path m_jobs;
};
} // namespace NTestPrint
