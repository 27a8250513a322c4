// A virtual X display with a window manager, driven as a person drives it: Xvfb (a display it
// chooses itself, no TCP listener), openbox on it, and X input events sent through xdotool
// (the X test extension), so that focus, stacking and the keyboard go the way they go on a
// desktop. Windows are found by their titles; screenshots are taken of one window at a time
// (xwd -id; a capture of the root leaves windows of other visuals black).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace NXSession
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// One top-level window as the window manager sees it: its client area on the screen.
struct SWindow
{
    std::string sId;
    std::string sName;
    int x = 0;
    int y = 0;
    int cx = 0;
    int cy = 0;
};

class CXSession
{
public:
    CXSession() = default;
    CXSession(CXSession const&) = delete;
    CXSession& operator=(CXSession const&) = delete;
    ~CXSession() { Stop(); }

    static bool Available(std::string* psMissing)
    {
        for (char const* psz : {"/usr/bin/Xvfb", "/usr/bin/openbox", "/usr/bin/xdotool",
                                "/usr/bin/xprop", "/usr/bin/xwd", "/usr/bin/xwdtopnm",
                                "/usr/bin/pnmtopng"})
            if (::access(psz, X_OK) != 0)
            {
                *psMissing = psz;
                return false;
            }
        return true;
    }

    // The server, then the window manager once the server takes clients.
    bool Start(fs::path const& folder)
    {
        m_folder = folder;
        int aiPipe[2] = {-1, -1};
        if (::pipe(aiPipe) != 0)
            return false;
        m_pidServer = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(aiPipe[1]), "-nolisten",
                             "tcp", "-screen", "0", "1280x1024x24"},
                            folder / "xvfb.log", aiPipe[0]);
        ::close(aiPipe[1]);
        char c = 0;
        std::string sNumber;
        // Written once the server accepts clients; the pipe ends if it fails.
        while (::read(aiPipe[0], &c, 1) == 1 && c != '\n')
            sNumber += c;
        ::close(aiPipe[0]);
        if (sNumber.empty())
            return false;
        m_sDisplay = ":" + sNumber;
        m_pidManager = Spawn({"/usr/bin/openbox", "--sm-disable"}, folder / "openbox.log", -1,
                             {"DISPLAY=" + m_sDisplay});
        // The manager owns the screen once it has named its check window on the root.
        return Wait(
            [&] {
                return Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                       std::string::npos;
            },
            20s);
    }

    void Stop()
    {
        for (pid_t* p : {&m_pidManager, &m_pidServer})
            if (*p > 0)
            {
                ::kill(*p, SIGTERM);
                ::waitpid(*p, nullptr, 0);
                *p = -1;
            }
    }

    std::string const& Display() const { return m_sDisplay; }

    // A program started on the display with ProgramEnvironment's settings (standard output
    // to the file, standard error beside it); its process id, or -1.
    pid_t StartProgram(std::vector<std::string> const& vsArgs, fs::path const& out,
                       fs::path const& folder) const
    {
        return Spawn(vsArgs, out, -1, ProgramEnvironment(folder));
    }

    // What a program started on the display runs with, its settings and run-time folders
    // under the given folder (made here).
    std::vector<std::string> ProgramEnvironment(fs::path const& folder) const
    {
        // The X keyboard library calls strndup on buffers without a terminator, which is
        // valid but trips AddressSanitizer's strict string checks.
        std::string sAsan = "ASAN_OPTIONS=";
        if (char const* psz = std::getenv("ASAN_OPTIONS"))
        {
            std::istringstream is(psz);
            for (std::string s; std::getline(is, s, ':');)
                if (!s.empty() && s.rfind("strict_string_checks", 0) != 0)
                    sAsan += s + ":";
        }
        fs::create_directories(folder / "config");
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all);
        return {"DISPLAY=" + m_sDisplay, "QT_QPA_PLATFORM=xcb", sAsan,
                "XDG_CONFIG_HOME=" + (folder / "config").string(),
                "XDG_RUNTIME_DIR=" + (folder / "runtime").string()};
    }

    // The visible top-level windows with a title, in the manager's stacking order.
    std::vector<SWindow> Windows() const
    {
        std::vector<SWindow> v;
        // Every window: a popup menu has no name of its own that a search by name would match.
        std::istringstream is(Output({"xdotool", "search", "--onlyvisible", "--name", ""}));
        for (std::string sId; std::getline(is, sId);)
        {
            SWindow w;
            w.sId = sId;
            w.sName = Output({"xdotool", "getwindowname", sId});
            while (!w.sName.empty() && w.sName.back() == '\n')
                w.sName.pop_back();
            if (w.sName.empty() || w.sName == "Openbox")
                continue;
            std::istringstream geo(Output({"xdotool", "getwindowgeometry", "--shell", sId}));
            for (std::string s; std::getline(geo, s);)
            {
                std::size_t const i = s.find('=');
                if (i == std::string::npos)
                    continue;
                int const iValue = std::atoi(s.c_str() + i + 1);
                std::string const sKey = s.substr(0, i);
                if (sKey == "X")
                    w.x = iValue;
                else if (sKey == "Y")
                    w.y = iValue;
                else if (sKey == "WIDTH")
                    w.cx = iValue;
                else if (sKey == "HEIGHT")
                    w.cy = iValue;
            }
            v.push_back(w);
        }
        return v;
    }

    static bool Titled(SWindow const& w, std::string const& sTitle, bool fExact)
    {
        return fExact ? w.sName == sTitle : w.sName.find(sTitle) != std::string::npos;
    }

    // The first window whose title holds sTitle (or is sTitle), once there (bounded).
    std::optional<SWindow> WaitForWindow(std::string const& sTitle,
                                         std::chrono::milliseconds timeout = 30s,
                                         bool fExact = false) const
    {
        std::optional<SWindow> found;
        Wait(
            [&] {
                for (SWindow const& w : Windows())
                    if (Titled(w, sTitle, fExact))
                    {
                        found = w;
                        return true;
                    }
                return false;
            },
            timeout);
        return found;
    }

    bool WaitForNoWindow(std::string const& sTitle, std::chrono::milliseconds timeout = 30s,
                         bool fExact = false) const
    {
        return Wait(
            [&] {
                for (SWindow const& w : Windows())
                    if (Titled(w, sTitle, fExact))
                        return false;
                return true;
            },
            timeout);
    }

    // The window that has the keyboard.
    std::string Focused() const
    {
        std::string s = Output({"xdotool", "getwindowfocus", "-f"});
        while (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }

    // Keys pressed on whatever window has the keyboard ("alt+f", "Return"), one after another.
    void Key(std::vector<std::string> const& vsKeys) const
    {
        std::vector<std::string> v = {"xdotool", "key", "--delay", "80"};
        v.insert(v.end(), vsKeys.begin(), vsKeys.end());
        Output(v);
    }
    void Type(std::string const& sText) const
    {
        Output({"xdotool", "type", "--delay", "30", sText});
    }
    // A click of the left button at a point of the window's client area.
    void Click(SWindow const& w, int x, int y) const
    {
        // Relative to the window itself: under a reparenting manager the position xdotool
        // reports for a window is not always where its client area lies.
        Output({"xdotool", "mousemove", "--window", w.sId, std::to_string(x), std::to_string(y),
                "click", "1"});
    }

    // A PNG of one window as it shows on the screen.
    bool Shot(SWindow const& w, fs::path const& png) const
    {
        fs::path const xwd = m_folder / "shot.xwd";
        fs::path const pnm = m_folder / "shot.pnm";
        return Status({"xwd", "-id", w.sId, "-silent", "-out", xwd.string()}) == 0 &&
               Status({"xwdtopnm", xwd.string()}, pnm) == 0 &&
               Status({"pnmtopng", pnm.string()}, png) == 0 && fs::file_size(png) > 0;
    }

    template <class F> static bool Wait(F fnDone, std::chrono::milliseconds timeout)
    {
        auto const tEnd = std::chrono::steady_clock::now() + timeout;
        while (!fnDone())
        {
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    // A tool on the display: its standard output.
    std::string Output(std::vector<std::string> const& vsArgs) const
    {
        fs::path const out = m_folder / "tool.out";
        Status(vsArgs, out);
        std::string s;
        if (FILE* f = std::fopen(out.c_str(), "rb"))
        {
            char ach[4096];
            for (std::size_t n; (n = std::fread(ach, 1, sizeof ach, f)) > 0;)
                s.append(ach, n);
            std::fclose(f);
        }
        return s;
    }

    int Status(std::vector<std::string> const& vsArgs, fs::path const& out = {}) const
    {
        pid_t const pid = Spawn(vsArgs, out.empty() ? m_folder / "tools.log" : out, -1,
                                {"DISPLAY=" + m_sDisplay}, !out.empty());
        int iStatus = 0;
        if (pid <= 0 || ::waitpid(pid, &iStatus, 0) != pid)
            return -1;
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }

private:
    // Standard output (truncated when fTruncate) and error to the file; the tool is found on
    // the PATH; iClose is closed in the child.
    static pid_t Spawn(std::vector<std::string> vsArgs, fs::path const& out, int iClose,
                       std::vector<std::string> vsEnvironment = {}, bool fTruncate = false)
    {
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (iClose >= 0)
            ::posix_spawn_file_actions_addclose(&actions, iClose);
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                           O_WRONLY | O_CREAT | (fTruncate ? O_TRUNC : O_APPEND),
                                           0644);
        ::posix_spawn_file_actions_addopen(&actions, 2, (out.string() + ".err").c_str(),
                                           O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<std::string> vsEnv;
        for (char** pp = environ; *pp; ++pp)
        {
            std::string const s = *pp;
            bool fReplaced = false;
            for (std::string const& sNew : vsEnvironment)
                fReplaced |= s.compare(0, sNew.find('=') + 1, sNew, 0, sNew.find('=') + 1) == 0;
            if (!fReplaced)
                vsEnv.push_back(s);
        }
        vsEnv.insert(vsEnv.end(), vsEnvironment.begin(), vsEnvironment.end());
        std::vector<char*> argv;
        for (std::string& s : vsArgs)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& s : vsEnv)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        int const iSpawn =
            ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        ::posix_spawn_file_actions_destroy(&actions);
        return iSpawn == 0 ? pid : -1;
    }

    fs::path m_folder;
    std::string m_sDisplay;
    pid_t m_pidServer = -1;
    pid_t m_pidManager = -1;
};
} // namespace NXSession
