// The crash handler in forked children: each child installs it on a folder and clock of the
// test's own, with a message program that records what it was asked to show, and then
// fails (or is asked to close); the parent reads the exit status, the dump and the record.
#include "crashhandler.h"

#include "utf8.h"
#include "winmodel.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// 2021-03-07 14:05:30 local time; children take what the parent set before the fork.
std::int64_t g_iClockSeconds = 1615125930;
std::int64_t TestClock()
{
    return g_iClockSeconds;
}
// TestClock's default time without its seconds: 1615125930 is 14:05:30 in UTC, so the expected
// names hold where local time is UTC.
constexpr char const* s_pszDumpName = "log_14.05_March-07-2021.dmp";

std::string ReadFile(std::filesystem::path const& path)
{
    // A file that cannot be opened gives an empty string, so a dump that was not written shows up
    // as a failed search in the caller.
    std::ifstream is(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
}

std::string Text(unsigned int uiId)
{
    return ToUtf8(CStr(uiId).Text());
}

// What escapes the child's work ends it through std::terminate, never in the test runner.
void RunNoexcept(std::function<void(CCrashHandler&)> const& fn, CCrashHandler& handler) noexcept
{
    fn(handler);
}

// How a child ended. A failed fork returns the initial values, not exited and -1, which match no
// status or signal the tests expect.
struct SChildEnd
{
    bool m_fExited = false;
    int m_iStatus = -1; // the exit status, or the signal that ended it
};

class CrashHandlerTest : public testing::Test
{
protected:
    CrashHandlerTest()
    {
        m_program = m_dir.Path() / "program";
        std::filesystem::create_directories(m_program);
        m_shown = m_dir.Path() / "shown.txt";
        m_recorder = m_dir.Path() / "show-message";
        // The script appends its first argument and a newline to shown.txt, so two messages leave
        // two lines in the order they were shown. The temporary stream closes at the end of this
        // statement, so the script is complete before any child is forked.
        std::ofstream(m_recorder) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_shown.string()
                                  << "'\n";
        std::filesystem::permissions(m_recorder, std::filesystem::perms::owner_all);
    }

    // Runs fn in a child with the handler installed; the child ends with 0 when fn returns.
    // A child that does not end within a minute is killed (and reported as signal 9).
    SChildEnd RunChild(std::function<void(CCrashHandler&)> const& fn)
    {
        // The child works on a copy of the test's memory: what it sets in CCrashHandler, the
        // environment or its signal handlers does not reach the parent. Results come back through
        // the exit status and through files.
        pid_t const pid = ::fork();
        if (pid == 0)
        {
            // These settings are static and are made before the handler exists, so no failure
            // inside fn can meet the real folder, clock or message program.
            CCrashHandler::SetProgramFolder(CStr(m_program.wstring()));
            CCrashHandler::SetClock(&TestClock);
            CCrashHandler::SetMessageProgram(m_recorder.string());
            // The child never returns into the test: nothing is destroyed there.
            auto* pHandler = new CCrashHandler;
            pHandler->InstallProcessHandlers();
            pHandler->InstallThreadHandlers();
            RunNoexcept(fn, *pHandler);
            ::_exit(0);
        }
        SChildEnd end;
        if (pid < 0)
            return end;
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int iStatus = 0;
        // WNOHANG makes waitpid return 0 while the child runs, so the deadline is looked at about
        // every 5 ms instead of blocking on a child that hangs.
        while (::waitpid(pid, &iStatus, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &iStatus, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        end.m_fExited = WIFEXITED(iStatus);
        // Each macro is valid only for its own kind of end, and callers have to look at m_fExited
        // too: 15 with m_fExited false is SIGTERM, not exit status 15.
        end.m_iStatus = end.m_fExited ? WEXITSTATUS(iStatus) : WTERMSIG(iStatus);
        return end;
    }

    std::filesystem::path Dump() const { return m_program / "Log" / s_pszDumpName; }
    std::vector<std::filesystem::path> Dumps() const
    {
        std::vector<std::filesystem::path> dumps;
        // With the error code, a missing "Log" folder gives an empty list instead of an exception.
        std::error_code ec;
        for (auto const& entry : std::filesystem::directory_iterator(m_program / "Log", ec))
            dumps.push_back(entry.path());
        return dumps;
    }

    CTempDir m_dir;
    std::filesystem::path m_program;
    std::filesystem::path m_shown;
    std::filesystem::path m_recorder;
};

// Volatile, so the compiler cannot work out the limit and fold the recursion. 2^30 calls of at
// least 512 bytes each would need 512 GiB; a stack of 8 MiB is used up after at most 16384 of
// them.
volatile int g_iDepthLimit = 1 << 30;
// The volatile array forces a real frame for each call, and adding ac[0] after the inner call
// prevents a tail call, which could become a loop that uses no stack.
int Recurse(int i)
{
    volatile char ac[512];
    ac[0] = static_cast<char>(i);
    return i < g_iDepthLimit ? Recurse(i + 1) + ac[0] : 0;
}

struct SCrashCase
{
    char const* m_pszName;
    void (*m_pfnFail)();
    char const* m_pszSignalLine;
    char const* m_pszReason; // null: none expected
};

TEST_F(CrashHandlerTest, EachFailureWritesItsDumpShowsTheTextAndEndsWithStatusOne)
{
    // Address 16 lies in the unmapped first page, so the write raises SIGSEGV with code 1,
    // SEGV_MAPERR; the overflow row leaves the code open. The terminate, exception and allocation
    // rows reach the handler without a signal and are told apart by their reason.
    // St13runtime_error is the mangled form of std::runtime_error, 13 being the length of the
    // name.
    static SCrashCase const s_aCases[] = {
        {"segmentation fault",
         [] { *reinterpret_cast<int volatile*>(static_cast<std::uintptr_t>(16)) = 1; },
         "Signal: 11 SIGSEGV, code 1", nullptr},
        {"stack overflow", [] { Recurse(0); }, "Signal: 11 SIGSEGV, code", nullptr},
        {"abort", [] { std::abort(); }, "Signal: 6 SIGABRT", nullptr},
        {"std::terminate", [] { std::terminate(); }, "Signal: none", "Reason: std::terminate\n"},
        {"an uncaught exception", [] { throw std::runtime_error("lost"); }, "Signal: none",
         "Reason: std::terminate with an exception of type St13runtime_error\n"},
        // The sanitizers' allocator fails before the new handler: it is called as the
        // library's operator new calls it.
        {"a failed allocation", [] { std::get_new_handler()(); }, "Signal: none",
         "Reason: an allocation failed\n"},
        {"SIGFPE", [] { ::raise(SIGFPE); }, "Signal: 8 SIGFPE", nullptr},
        {"SIGILL", [] { ::raise(SIGILL); }, "Signal: 4 SIGILL", nullptr},
        {"SIGBUS", [] { ::raise(SIGBUS); }, "Signal: 7 SIGBUS", nullptr},
    };
    for (SCrashCase const& c : s_aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // The dump has the same name in each round and the recorder appends, so leftovers of the
        // previous row would falsify the checks below.
        std::filesystem::remove_all(m_program / "Log");
        std::filesystem::remove(m_shown);
        SChildEnd const end = RunChild([&](CCrashHandler&) { c.m_pfnFail(); });
        EXPECT_TRUE(end.m_fExited);
        // Status 1 shows that the handler ended the process itself; a signal's default action
        // would leave m_fExited false.
        EXPECT_EQ(end.m_iStatus, 1);
        std::string const sDump = ReadFile(Dump());
        EXPECT_NE(sDump.find(c.m_pszSignalLine), std::string::npos) << sDump.substr(0, 400);
        if (c.m_pszReason)
        {
            EXPECT_NE(sDump.find(c.m_pszReason), std::string::npos) << sDump.substr(0, 400);
        }
#if defined(__x86_64__)
        EXPECT_NE(sDump.find("Registers:\n  rax 0x"), std::string::npos);
        EXPECT_NE(sDump.find("\n  rip 0x"), std::string::npos);
#endif
        // backtrace_symbols_fd: one line per frame, each with its address in brackets.
        std::size_t const uiTrace = sDump.find("Backtrace:\n");
        ASSERT_NE(uiTrace, std::string::npos);
        EXPECT_NE(sDump.find("[0x", uiTrace), sDump.find("Modules:\n"));
        EXPECT_EQ(ReadFile(m_shown), Text(CCrashHandler::eStoppedText) + "\n");
        EXPECT_EQ(Dumps().size(), 1u);
    }
}

// A fault handler that was there before (as the sanitizers' is) still reports, after the dump.
std::atomic<int> g_iMarkerFd{-1};
// Stands in for a handler installed earlier. It uses write, which is allowed in a signal handler,
// and returns normally, so ending the process is left to the crash handler. 9 is the length of
// "previous" plus the newline.
void MarkingHandler(int, siginfo_t*, void*)
{
    (void)!::write(g_iMarkerFd.load(), "previous\n", 9);
}

TEST_F(CrashHandlerTest, TheHandlerBeforeUsIsCalledAfterTheDump)
{
    std::filesystem::path const marker = m_dir.Path() / "marker.txt";
    // Opened before the fork so that the child inherits the descriptor and the handler there only
    // has to write to it.
    g_iMarkerFd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(g_iMarkerFd.load(), 0);
    struct sigaction previous
    {
    };
    struct sigaction marking
    {
    };
    marking.sa_sigaction = &MarkingHandler;
    marking.sa_flags = SA_SIGINFO;
    ::sigaction(SIGSEGV, &marking, &previous);
    // The child inherits the marking handler through the fork, so it is already in place when
    // RunChild installs the crash handler over it.
    SChildEnd const end = RunChild([](CCrashHandler&) { ::raise(SIGSEGV); });
    ::sigaction(SIGSEGV, &previous, nullptr);
    ::close(g_iMarkerFd.exchange(-1));
    EXPECT_TRUE(end.m_fExited);
    EXPECT_EQ(end.m_iStatus, 1);
    EXPECT_EQ(ReadFile(marker), "previous\n");
    EXPECT_NE(ReadFile(Dump()).find("Signal: 11 SIGSEGV"), std::string::npos);
}

TEST_F(CrashHandlerTest, TheDumpTypeVariableChoosesTheDetailByItsExactName)
{
    struct SCase
    {
        char const* m_pszValue; // null: unset
        char const* m_pszTypeLine;
        bool m_fStack;
    };
    // The first two rows must stay the default and MiniDumpNormal, in this order: the size
    // comparison after the loop takes them by index. A wrong case or a trailing blank falls back
    // to full memory, 0x2.
    static SCase const s_aCases[] = {
        {nullptr, "Dump type: MiniDumpWithFullMemory (0x00000002)\n", true},
        {"MiniDumpNormal", "Dump type: MiniDumpNormal (0x00000000)\n", false},
        {"minidumpnormal", "Dump type: MiniDumpWithFullMemory (0x00000002)\n", true},
        {"MiniDumpNormal ", "Dump type: MiniDumpWithFullMemory (0x00000002)\n", true},
        {"MiniDumpWithDataSegs", "Dump type: MiniDumpWithDataSegs (0x00000001)\n", true},
        {"MiniDumpWithThreadInfo", "Dump type: MiniDumpWithThreadInfo (0x00001000)\n", false},
    };
    std::size_t aSizes[2] = {};
    for (std::size_t i = 0; i < std::size(s_aCases); ++i)
    {
        SCase const& c = s_aCases[i];
        SCOPED_TRACE(c.m_pszValue ? c.m_pszValue : "(unset)");
        std::filesystem::remove_all(m_program / "Log");
        SChildEnd const end = RunChild(
            [&](CCrashHandler&)
            {
                // The handler is already installed here, so the expected lines need the variable
                // to be read later than that. Unsetting it matters too, since the child inherits
                // the environment of the test run.
                if (c.m_pszValue)
                    ::setenv("VTR_MINI_DUMP_TYPE", c.m_pszValue, 1);
                else
                    ::unsetenv("VTR_MINI_DUMP_TYPE");
                std::abort();
            });
        EXPECT_EQ(end.m_iStatus, 1);
        std::string const sDump = ReadFile(Dump());
        EXPECT_NE(sDump.find(c.m_pszTypeLine), std::string::npos) << sDump.substr(0, 400);
        EXPECT_EQ(sDump.find("\nStack from 0x") != std::string::npos, c.m_fStack);
        if (i < 2)
            aSizes[i] = sDump.size();
    }
    EXPECT_LT(aSizes[1], aSizes[0]) << "MiniDumpNormal is not smaller than the default";
}

TEST_F(CrashHandlerTest, TheDumpTypesAreKnownByTheirPublishedValues)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint32_t m_uValue;
    };
    // The single flags are the powers of two from 0x1 to 0x40000; MiniDumpValidTypeFlags covers
    // bits 0 to 20. 0x2 is also the answer to an unknown name, so its own row would pass even if
    // that name were not recognised.
    static SCase const s_aCases[] = {
        {"MiniDumpNormal", 0x0},
        {"MiniDumpWithDataSegs", 0x1},
        {"MiniDumpWithFullMemory", 0x2},
        {"MiniDumpWithHandleData", 0x4},
        {"MiniDumpFilterMemory", 0x8},
        {"MiniDumpScanMemory", 0x10},
        {"MiniDumpWithUnloadedModules", 0x20},
        {"MiniDumpWithIndirectlyReferencedMemory", 0x40},
        {"MiniDumpFilterModulePaths", 0x80},
        {"MiniDumpWithProcessThreadData", 0x100},
        {"MiniDumpWithPrivateReadWriteMemory", 0x200},
        {"MiniDumpWithoutOptionalData", 0x400},
        {"MiniDumpWithFullMemoryInfo", 0x800},
        {"MiniDumpWithThreadInfo", 0x1000},
        {"MiniDumpWithCodeSegs", 0x2000},
        {"MiniDumpWithoutAuxiliaryState", 0x4000},
        {"MiniDumpWithFullAuxiliaryState", 0x8000},
        {"MiniDumpWithPrivateWriteCopyMemory", 0x10000},
        {"MiniDumpIgnoreInaccessibleMemory", 0x20000},
        {"MiniDumpWithTokenInformation", 0x40000},
        {"MiniDumpValidTypeFlags", 0x1FFFFF},
        // One name only, exactly: everything else is the default, full memory.
        {"MiniDumpNormal|MiniDumpWithDataSegs", 0x2},
        {"MINIDUMPNORMAL", 0x2},
        {"MiniDump", 0x2},
        {"", 0x2},
        {nullptr, 0x2},
    };
    for (SCase const& c : s_aCases)
        EXPECT_EQ(CCrashHandler::ParseDumpType(c.m_pszName), c.m_uValue)
            << (c.m_pszName ? c.m_pszName : "(null)");
}

TEST(CrashDumpName, TheLocalTimeMakesTheNameWithoutLocale)
{
    struct SCase
    {
        std::int64_t m_iSeconds;
        char const* m_pszName;
    };
    // Seconds are dropped, not rounded: 1709251199 is 23:59:59 on a leap day and gives 23.59. -60
    // is one minute before the epoch and has to fall into 1969.
    static SCase const s_aCases[] = {
        {1615125930, "log_14.05_March-07-2021.dmp"},
        {0, "log_00.00_January-01-1970.dmp"},
        {1709251199, "log_23.59_February-29-2024.dmp"},
        {970304820, "log_09.07_September-30-2000.dmp"},
        {-60, "log_23.59_December-31-1969.dmp"},
    };
    for (SCase const& c : s_aCases)
    {
        char szName[48];
        CCrashHandler::FormatDumpName(c.m_iSeconds, szName, sizeof szName);
        EXPECT_STREQ(szName, c.m_pszName);
    }
    // A short buffer is cut, never overrun.
    char szShort[8] = "xxxxxxx";
    // Eight bytes hold seven characters and the terminator, so log_00.00_January-01-1970.dmp ends
    // after "log_00.".
    CCrashHandler::FormatDumpName(0, szShort, sizeof szShort);
    EXPECT_STREQ(szShort, "log_00.");
}

TEST_F(CrashHandlerTest, TwoCrashesInOneMinuteLeaveOneFileWithTheSecond)
{
    g_iClockSeconds = 1615125910; // 14:05:10
    EXPECT_EQ(RunChild([](CCrashHandler&) { ::raise(SIGSEGV); }).m_iStatus, 1);
    g_iClockSeconds = 1615125950; // 14:05:50
    EXPECT_EQ(RunChild([](CCrashHandler&) { std::abort(); }).m_iStatus, 1);
    // Put back before the first ASSERT, which could leave the function and hand the changed clock
    // to later tests.
    g_iClockSeconds = 1615125930;
    ASSERT_EQ(Dumps().size(), 1u);
    std::string const sDump = ReadFile(Dump());
    EXPECT_NE(sDump.find("Signal: 6 SIGABRT"), std::string::npos);
    // The second dump replaces the first; a file opened for appending would still contain SIGSEGV.
    EXPECT_EQ(sDump.find("SIGSEGV"), std::string::npos);
    EXPECT_EQ(ReadFile(m_shown),
              Text(CCrashHandler::eStoppedText) + "\n" + Text(CCrashHandler::eStoppedText) + "\n");
}

TEST_F(CrashHandlerTest, AMissingLogFolderIsMadeAndOneThatCannotBeIsShown)
{
    ASSERT_FALSE(std::filesystem::exists(m_program / "Log"));
    EXPECT_EQ(RunChild([](CCrashHandler&) { std::abort(); }).m_iStatus, 1);
    EXPECT_TRUE(std::filesystem::is_directory(m_program / "Log"));
    EXPECT_TRUE(std::filesystem::is_regular_file(Dump()));
    // Only the owner may read a dump: it holds the process's memory.
    EXPECT_EQ(std::filesystem::status(Dump()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // "Log" is a file: no dump, text 3031 first, and the process still ends.
    std::filesystem::remove_all(m_program / "Log");
    std::filesystem::remove(m_shown);
    // A regular file of this name stops the folder from being made even for root, which missing
    // write permission would not.
    std::ofstream(m_program / "Log") << "not a folder";
    EXPECT_EQ(RunChild([](CCrashHandler&) { std::abort(); }).m_iStatus, 1);
    EXPECT_EQ(ReadFile(m_shown), Text(CCrashHandler::eNoDumpFileText) + "\n" +
                                     Text(CCrashHandler::eStoppedText) + "\n");
    EXPECT_EQ(ReadFile(m_program / "Log"), "not a folder");
}

TEST_F(CrashHandlerTest, ALinkInPlaceOfTheDumpIsNotFollowed)
{
    std::filesystem::create_directories(m_program / "Log");
    std::filesystem::path const target = m_dir.Path() / "elsewhere.txt";
    std::ofstream(target) << "kept";
    // The fixed clock makes the dump's name known in advance. Writing through the link would
    // destroy "kept"; instead the link counts as a dump file that cannot be made, with the same
    // two texts and status 1.
    std::filesystem::create_symlink(target, Dump());
    EXPECT_EQ(RunChild([](CCrashHandler&) { std::abort(); }).m_iStatus, 1);
    EXPECT_EQ(ReadFile(target), "kept");
    EXPECT_EQ(ReadFile(m_shown), Text(CCrashHandler::eNoDumpFileText) + "\n" +
                                     Text(CCrashHandler::eStoppedText) + "\n");
}

TEST_F(CrashHandlerTest, WithoutAMessageProgramTheTextGoesToStandardError)
{
    std::filesystem::path const err = m_dir.Path() / "stderr.txt";
    SChildEnd const end = RunChild(
        [&](CCrashHandler&)
        {
            // Replaces the recorder that RunChild has set. The handler is already installed, so
            // the setting has to take effect after installation too.
            CCrashHandler::SetMessageProgram("");
            std::freopen(err.c_str(), "w", stderr);
            std::abort();
        });
    EXPECT_EQ(end.m_iStatus, 1);
    EXPECT_NE(ReadFile(err).find(Text(CCrashHandler::eStoppedText)), std::string::npos);
    // The script alone creates shown.txt, so its absence shows that the recorder was not started.
    EXPECT_FALSE(std::filesystem::exists(m_shown));
}

// A close request in a child: a window of the model that the request closes; the child ends
// with 0 once it is gone, with 2 when it is still there after ten seconds.
void CloseWindowOnRequest(CCrashHandler& handler, int iSignal)
{
    CWinModel model;
    SCreateParams params;
    params.m_uStyle = eWsPopup | eWsVisible;
    // Kept by handle because closing destroys the window, and a pointer could not be asked
    // afterwards whether it is still valid.
    TWndHandle const hWnd = model.CreateWindow(params)->GetHandle();
    // The request only posts eWmClose; the window goes when PumpMessages below handles it.
    // Capturing the model by reference holds because this function ends in _exit.
    handler.SetCloseRequest([&model, hWnd] { model.PostFromThread(hWnd, eWmClose); });
    ::raise(iSignal);
    // Ten seconds lie well inside RunChild's minute, so a window that stays open is reported as
    // status 2 and not as a killed child.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (model.FromHandle(hWnd) && std::chrono::steady_clock::now() < deadline)
    {
        model.PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::_exit(model.FromHandle(hWnd) ? 2 : 0);
}

TEST_F(CrashHandlerTest, TermIntAndHupCloseTheMainWindowWithoutADump)
{
    for (int iSignal : {SIGTERM, SIGINT, SIGHUP})
    {
        SCOPED_TRACE(iSignal);
        SChildEnd const end =
            RunChild([&](CCrashHandler& handler) { CloseWindowOnRequest(handler, iSignal); });
        EXPECT_TRUE(end.m_fExited);
        EXPECT_EQ(end.m_iStatus, 0);
        EXPECT_FALSE(std::filesystem::exists(m_program / "Log"));
        EXPECT_FALSE(std::filesystem::exists(m_shown));
    }
}

TEST_F(CrashHandlerTest, ARequestBeforeTheWindowExistsIsHandedOnOnceItDoes)
{
    SChildEnd const end = RunChild(
        [](CCrashHandler& handler)
        {
            // An empty request differs from none at all: the signal below is kept for later
            // instead of ending the process.
            handler.SetCloseRequest({});
            ::raise(SIGTERM);
            std::atomic<int> iCalls{0};
            handler.SetCloseRequest([&] { ++iCalls; });
            auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (iCalls.load() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Nothing is called after this.
            handler.SetCloseRequest({});
            ::_exit(iCalls.load() == 1 ? 0 : 3);
        });
    EXPECT_EQ(end.m_iStatus, 0);
}

TEST_F(CrashHandlerTest, UntilTheApplicationTakesRequestsTheSignalsEndTheProcess)
{
    // Without a call of SetCloseRequest, SIGTERM keeps its default action and m_iStatus holds the
    // signal number.
    SChildEnd const end = RunChild([](CCrashHandler&) { ::raise(SIGTERM); });
    EXPECT_FALSE(end.m_fExited);
    EXPECT_EQ(end.m_iStatus, SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(m_program / "Log"));

    // A signal the program was started to ignore stays ignored.
    std::signal(SIGHUP, SIG_IGN);
    // SIG_IGN is inherited through the fork, as it would be from a parent that started the
    // program. Status 4 would mean that the request was called, 5 that the handler replaced
    // SIG_IGN.
    SChildEnd const ignored = RunChild(
        [](CCrashHandler& handler)
        {
            handler.SetCloseRequest([] { ::_exit(4); });
            struct sigaction current
            {
            };
            ::sigaction(SIGHUP, nullptr, &current);
            ::raise(SIGHUP);
            ::_exit(current.sa_handler == SIG_IGN ? 0 : 5);
        });
    std::signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(ignored.m_iStatus, 0);
}

// The handler puts back what it replaced: a process without one fails as before.
TEST_F(CrashHandlerTest, AHandlerGoneLeavesTheSignalsAsTheyWere)
{
    SChildEnd const end = RunChild(
        [](CCrashHandler& handler)
        {
            // With a request set the handler has taken over SIGTERM, so the deletion has something
            // to undo; status 4 would mean that the request was still called.
            handler.SetCloseRequest([] { ::_exit(4); });
            // RunChild made the handler with new and does not touch it after fn, so it can be
            // deleted here. If the raise below returned, RunChild's _exit(0) would make m_fExited
            // true.
            delete &handler;
            ::raise(SIGTERM);
        });
    EXPECT_FALSE(end.m_fExited);
    EXPECT_EQ(end.m_iStatus, SIGTERM);
}
} // namespace
