// 4175 in a folder laid out as an installation, on a virtual X display with a window manager:
// the splash that start-up shows when the settings ask for it, and the main window put
// somewhere else by the window manager and found there at the next start.
#include "xsession.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

using NXSession::CXSession;
using NXSession::SWindow;

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(fs::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
}

class XDesktop : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string sMissing;
        if (!CXSession::Available(&sMissing))
            GTEST_SKIP() << sMissing << " is not installed (tools/setup installs it)";
        m_folder = fs::temp_directory_path() /
                   ("vtr_4175_x_" + std::to_string(::getpid()) + "_" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        m_dir = m_folder / "4175";
        fs::remove_all(m_folder);
        fs::create_directories(m_dir);
        ASSERT_TRUE(m_x.Start(m_folder));
    }
    void TearDown() override
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_x.Stop();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // The installation with settings of its own: its lock in its folder, and the lines given.
    void LayOut(std::string const& sSettings)
    {
        std::ofstream(m_dir / "4175.INI", std::ios::binary)
            << "[private]\nLockFolder=" << m_dir.string() << "\n"
            << sSettings;
        ASSERT_EQ(m_x.Status({"/bin/bash", VTR_DESKTOPFOLDER, VTR_BUILD_DIR, m_dir.string()}), 0);
    }

    void StartProgram()
    {
        m_pid = m_x.StartProgram(
            {(m_dir / "4175").string(), "--answer-messages", (m_folder / "messages.txt").string()},
            m_folder / "4175.out", m_folder);
        ASSERT_GT(m_pid, 0);
    }

    // The program's main window, once it is there and has the keyboard.
    SWindow MainWindow()
    {
        std::optional<SWindow> const main = m_x.WaitForWindow(VTR_PRODUCT_TEXT, 60s, true);
        EXPECT_TRUE(main) << ReadFile(m_folder / "4175.out");
        if (!main)
            return {};
        EXPECT_TRUE(CXSession::Wait([&] { return m_x.Focused() == main->sId; }, 20s));
        return *main;
    }

    // File > Exit with the keys, as a person ends the program; its exit status (bounded).
    int Exit()
    {
        m_x.Key({"alt+f", "x"});
        int iStatus = -1;
        bool const fEnded =
            CXSession::Wait([&] { return ::waitpid(m_pid, &iStatus, WNOHANG) == m_pid; }, 30s);
        if (!fEnded)
            return -1;
        m_pid = -1;
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }

    fs::path m_folder;
    fs::path m_dir;
    CXSession m_x;
    pid_t m_pid = -1;
};

// With "ShowSplash" on, start-up shows the program's splash over the desktop (its picture's
// size, no caption, before the main window), plays its tone through the player that the
// settings name (a stand-in that writes its arguments), and goes on by itself once the
// animation has played.
TEST_F(XDesktop, TheSplashShowsWithItsToneAndClosesByItselfBeforeTheMainWindow)
{
    fs::path const player = m_folder / "player.sh";
    std::ofstream(player) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexec sleep 60\n";
    fs::permissions(player, fs::perms::owner_all);
    ASSERT_NO_FATAL_FAILURE(LayOut("ShowSplash=1\nSplashSoundPlayer=" + player.string() + "\n"));
    ASSERT_NO_FATAL_FAILURE(StartProgram());

    // The splash is the program's only window of its size.
    auto const splash = [&]
    {
        std::istringstream is(
            m_x.Output({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(m_pid)}));
        for (std::string sId; std::getline(is, sId);)
            if (m_x.Output({"xdotool", "getwindowgeometry", sId}).find("Geometry: 320x160") !=
                std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(CXSession::Wait([&] { return splash(); }, 60s)) << ReadFile(m_folder / "4175.out");
    EXPECT_FALSE(m_x.WaitForWindow(VTR_PRODUCT_TEXT, 0s, true)) << "the main window came first";
    EXPECT_TRUE(CXSession::Wait([&] { return fs::exists(m_folder / "player.sh.args"); }, 20s));
    EXPECT_EQ(ReadFile(m_folder / "player.sh.args"), (m_dir / "splash.wav").string() + "\n");
    EXPECT_TRUE(CXSession::Wait([&] { return !splash(); }, 30s)) << "the splash stays";

    SWindow const main = MainWindow();
    ASSERT_FALSE(main.sId.empty());
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(ReadFile(m_folder / "messages.txt"), "");
}

// The window manager moves the main window (an X request from outside, as a person's drag
// of its title bar ends in); the program ends from its menu and, started again, opens the
// window on that spot with its size.
TEST_F(XDesktop, TheMainWindowMovedByTheWindowManagerIsThereAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(LayOut(""));
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SWindow const first = MainWindow();
    ASSERT_FALSE(first.sId.empty());
    // Somewhere else on the screen, towards its middle.
    int const x = first.x + (first.x > 100 ? -71 : 71), y = first.y + (first.y > 100 ? -43 : 43);
    m_x.Status(
        {"xdotool", "windowmove", "--sync", first.sId, std::to_string(x), std::to_string(y)});
    std::optional<SWindow> moved;
    ASSERT_TRUE(CXSession::Wait(
        [&]
        {
            moved = m_x.WaitForWindow(VTR_PRODUCT_TEXT, 0s, true);
            return moved && moved->x != first.x && moved->y != first.y;
        },
        20s));
    // The keys come after the move: the program has seen it when it ends.
    ASSERT_EQ(Exit(), 0);
    EXPECT_NE(ReadFile(m_dir / "4175.INI").find("MainWinPos="), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(StartProgram());
    SWindow const again = MainWindow();
    ASSERT_FALSE(again.sId.empty());
    std::optional<SWindow> placed;
    EXPECT_TRUE(CXSession::Wait(
        [&]
        {
            placed = m_x.WaitForWindow(VTR_PRODUCT_TEXT, 0s, true);
            return placed && placed->x == moved->x && placed->y == moved->y;
        },
        20s))
        << "moved to " << moved->x << "," << moved->y << "; opened at " << (placed ? placed->x : -1)
        << "," << (placed ? placed->y : -1);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->cx, first.cx);
    EXPECT_EQ(placed->cy, first.cy);
    EXPECT_EQ(Exit(), 0);
    EXPECT_EQ(ReadFile(m_folder / "messages.txt"), "");
}
} // namespace
