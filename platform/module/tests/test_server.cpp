/*
 * Plays the controller against a simulated chain of modules: commands ended by ";" go down a byte
 * stream, and the replies are compared as exact text. Most cases run CSimServer on its own thread
 * behind a socketpair, while others put it behind a pseudo terminal or start the whole program as
 * a child process. A second channel, a Unix socket with one command per text line, changes values
 * and faults while the line is in use. Since the two channels have no order between them, a test
 * waits for the reply on one before it relies on the effect on the other. Logs are read after the
 * server has ended.
 */
#include "modulechain.h"
#include "pseudoterminal.h"
#include "simserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

// Reads until the text holds the terminator, or 5 s have gone by.
std::string ReadUntil(int fd, char chTerminator)
{
    // A read takes whatever is there, so the result may run past the terminator; that text goes to
    // the caller and is not kept for the next call. After a timeout or a closed peer the caller
    // gets what has come so far, which then shows up in its failed comparison.
    std::string s;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (s.find(chTerminator) == std::string::npos && std::chrono::steady_clock::now() < deadline)
    {
        pollfd p{fd, POLLIN, 0};
        // Without the poll, a read on a silent descriptor would block past the deadline. Each wait
        // is cut to 100 ms so that the loop condition is checked again.
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char ac[256];
        ssize_t const n = ::read(fd, ac, sizeof ac);
        if (n <= 0)
            break;
        s.append(ac, static_cast<std::size_t>(n));
    }
    return s;
}

// Has to return void, because ASSERT macros leave the function with a plain return. A failure here
// ends this helper, not the test that called it; a short write counts as a failure.
void WriteText(int fd, std::string const& s)
{
    ASSERT_EQ(::write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

// A file that cannot be opened gives an empty string, so a search for a log entry in it fails
// rather than throws.
std::string ReadFile(fs::path const& p)
{
    std::ifstream is(p);
    std::stringstream ss;
    ss << is.rdbuf();
    return ss.str();
}

// Returns a connected descriptor that the caller must close, or -1 when either the socket or the
// connection fails.
int Connect(fs::path const& p)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string const s = p.string();
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    int const fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// mkdtemp writes the final name over the X's in place. If it fails, path stays empty, and the
// destructor then removes nothing. The error_code form of remove_all keeps the destructor from
// throwing over a file system error.
struct TempDir
{
    fs::path path;
    TempDir()
    {
        std::string s = (fs::temp_directory_path() / "vtrmod.XXXXXX").string();
        if (::mkdtemp(s.data()))
            path = s;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path.empty())
            fs::remove_all(path, ec);
    }
};

// The server on one end of a socketpair, run on its own thread; the test is the controller
// on the other end.
struct ModuleSimServerTest : ::testing::Test
{
    // Declared first and so destroyed last: the directory is removed after the server object that
    // has its log and control socket in it.
    TempDir dir;
    CSimChain chain{3};
    // End 0 goes to the server and end 1 is the test's. The value -1 means not open, so TearDown
    // skips the ends when Start stopped before the socketpair was made.
    int aiPair[2] = {-1, -1};
    std::unique_ptr<CSimServer> pServer;
    std::thread thread;

    // The tests connect to the control socket straight after this returns, without a retry. They
    // rely on Open having set it up, which is why Open comes before the thread and not inside it.
    void Start(SServerOptions options)
    {
        ASSERT_FALSE(dir.path.empty());
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, aiPair), 0);
        pServer = std::make_unique<CSimServer>(aiPair[0], chain, options);
        std::string sError;
        ASSERT_TRUE(pServer->Open(sError)) << sError;
        thread = std::thread([this] { pServer->Run(); });
    }
    // May be called again, as the first test does before TearDown. Both guards are needed: after
    // "quit" the test has already joined the thread and reset the server.
    void StopServer()
    {
        if (pServer)
            pServer->Stop();
        if (thread.joinable())
            thread.join();
    }
    void TearDown() override
    {
        // The thread must be joined before the descriptors are closed, or Run could still use a
        // number that is closed or already given to another file.
        StopServer();
        for (int fd : aiPair)
            if (fd >= 0)
                ::close(fd);
    }
    SServerOptions Options()
    {
        SServerOptions o;
        o.dTimeScale = 100;
        o.sLogPath = (dir.path / "chain.log").string();
        o.sControlPath = (dir.path / "control").string();
        return o;
    }
};
} // namespace

TEST_F(ModuleSimServerTest, AnswersOnTheLineAndLogsEveryByte)
{
    Start(Options());
    WriteText(aiPair[1], "1QRY;");
    EXPECT_EQ(ReadUntil(aiPair[1], ';'), "1QRY4170,1.1;");
    // A set command brings no reply, so the next text on the line has to be the answer to the 2GSN
    // that follows.
    WriteText(aiPair[1], "2SSN4711;");
    WriteText(aiPair[1], "2GSN;");
    EXPECT_EQ(ReadUntil(aiPair[1], ';'), "2GSN4711;");
    // Three bytes: a carriage return, a backslash and 0x01, with no ";" to end them. They are
    // still expected in the log.
    WriteText(aiPair[1], "\r\\\x01");
    StopServer();
    std::string const sLog = ReadFile(dir.path / "chain.log");
    EXPECT_NE(sLog.find(" rx 1QRY;\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find(" tx 1QRY4170,1.1;\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find(" rx 2SSN4711;\n"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find(" tx 2GSN4711;\n"), std::string::npos) << sLog;
    // Unescaped, the expected entry reads \r, then two backslashes, then \x01: the log doubles a
    // backslash so that it can't be taken for the start of an escape.
    EXPECT_NE(sLog.find(" rx \\r\\\\\\x01\n"), std::string::npos) << sLog;
}

TEST_F(ModuleSimServerTest, ControlSocketSetsValuesAndEndsTheServer)
{
    Start(Options());
    int const fd = Connect(dir.path / "control");
    ASSERT_GE(fd, 0);
    // Two commands in one write get two replies.
    WriteText(fd, "set 0 serial 4444\nget 0 serial\n");
    std::string sReplies = ReadUntil(fd, '\n');
    // One read may bring both replies or just the first. Reading again when both are there would
    // wait out the full 5 s for nothing.
    if (sReplies == "ok\n")
        sReplies += ReadUntil(fd, '\n');
    EXPECT_EQ(sReplies, "ok\nok 4444\n");
    WriteText(aiPair[1], "0GSN;");
    EXPECT_EQ(ReadUntil(aiPair[1], ';'), "0GSN4444;");
    WriteText(fd, "fault 0 garble\n");
    EXPECT_EQ(ReadUntil(fd, '\n'), "ok\n");
    WriteText(aiPair[1], "0GSN;");
    // Which bytes the fault changes is left open. If the ";" is among them, ReadUntil still ends
    // at its time limit.
    std::string const s = ReadUntil(aiPair[1], ';');
    EXPECT_EQ(s.find("GSN"), std::string::npos) << s;
    WriteText(fd, "quit\n");
    EXPECT_EQ(ReadUntil(fd, '\n'), "ok\n");
    // No Stop here: "quit" alone has to make Run return, otherwise this join would not end.
    thread.join();
    ::close(fd);
    // The socket file goes with the server.
    pServer.reset();
    EXPECT_FALSE(fs::exists(dir.path / "control"));
}

TEST_F(ModuleSimServerTest, InterconnectResetsTheFirstModule)
{
    SServerOptions o = Options();
    o.sInterconnectIn = (dir.path / "interconnect_in").string();
    o.sInterconnectOut = (dir.path / "interconnect_out").string();
    Start(o);
    // As the controller opens the board's lines.
    int const fdIn = ::open(o.sInterconnectIn.c_str(), O_RDWR | O_CLOEXEC);
    // On a FIFO, O_NONBLOCK lets the open return without a writer. ReadUntil polls before it
    // reads, so it still waits for data.
    int const fdOut = ::open(o.sInterconnectOut.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fdIn, 0);
    ASSERT_GE(fdOut, 0);
    WriteText(fdIn, "1");
    // The echo is awaited before anything goes down the line, as bytes on another descriptor could
    // otherwise overtake the change.
    EXPECT_EQ(ReadUntil(fdOut, '1'), "1");
    WriteText(aiPair[1], "\r");
    // Between "1" and "2" a carriage return brings text that ends in ">" instead of ";". After "2"
    // the module answers 0QRY in the usual form again.
    EXPECT_NE(ReadUntil(aiPair[1], '>').find("Ver"), std::string::npos);
    WriteText(fdIn, "2");
    EXPECT_EQ(ReadUntil(fdOut, '2'), "2");
    WriteText(aiPair[1], "0QRY;");
    EXPECT_EQ(ReadUntil(aiPair[1], ';'), "0QRY4170,1.1;");
    WriteText(fdIn, "3");
    int const fd = Connect(dir.path / "control");
    ASSERT_GE(fd, 0);
    // The beep is counted before the next command is read: poll until it shows.
    std::string sBeeps;
    // Stops at the first "ok 1", for example after two replies of "ok 0". Any other count uses up
    // the 50 tries and is shown by the check below.
    for (int i = 0; i < 50 && sBeeps != "ok 1\n"; ++i)
    {
        WriteText(fd, "beeps\n");
        sBeeps = ReadUntil(fd, '\n');
    }
    EXPECT_EQ(sBeeps, "ok 1\n");
    ::close(fd);
    ::close(fdIn);
    ::close(fdOut);
}

TEST(ModuleSimPseudoTerminal, TheControllerReadsOneReplyPerLineRead)
{
    TempDir dir;
    CSimChain chain(2);
    CPseudoTerminal pty;
    std::string sError;
    ASSERT_TRUE(pty.Open(sError)) << sError;
    fs::path const link = dir.path / "dev" / "ttyAM1";
    // Nothing here creates the "dev" directory, so Link has to make it.
    ASSERT_TRUE(pty.Link(link.string(), sError)) << sError;
    SServerOptions o;
    o.dTimeScale = 100;
    CSimServer server(pty.Master(), chain, o);
    ASSERT_TRUE(server.Open(sError)) << sError;
    // From here to the join only EXPECT is used in this body: an ASSERT would return while the
    // thread is joinable, and its destructor would end the whole test program.
    std::thread thread([&server] { server.Run(); });

    // The port as the controller sets it up: raw 8N1, line mode with ";" as line end.
    int const fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
    {
        termios tio{};
        ::tcgetattr(fd, &tio);
        tio.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
        tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        // With echo on, the terminal would send each reply back to the server as if the controller
        // had typed it.
        tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        tio.c_lflag |= ICANON;
        // In line mode the VEOL character ends a line and stays in the data, so the read below
        // returns all 13 bytes of "0QRY4170,1.1;".
        tio.c_cc[VEOL] = ';';
        tio.c_cc[VEOF] = 4;
        ::tcsetattr(fd, TCSANOW, &tio);
        WriteText(fd, "0QRY;");
        // One read gives the whole reply: line mode ends it at the ";".
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 5000), 1);
        char ac[64];
        ssize_t const n = ::read(fd, ac, sizeof ac);
        // A failed read gives -1, which as a size would be huge; it is turned into an empty string
        // that fails the comparison.
        EXPECT_EQ(std::string(ac, n > 0 ? static_cast<std::size_t>(n) : 0), "0QRY4170,1.1;");
        ::close(fd);
    }
    server.Stop();
    thread.join();
}

TEST(ModuleSimProgram, StartsServesAndEnds)
{
    TempDir dir;
    std::string const sLink = (dir.path / "dev" / "ttyAM1").string();
    std::string const sControl = (dir.path / "module.ctl").string();
    std::string const sLog = (dir.path / "chain.log").string();
    std::vector<std::string> asArgs = {VTR_MODULE_SIM_PROGRAM,
                                       "--link",
                                       sLink,
                                       "--modules",
                                       "2",
                                       "--module",
                                       "1:serial=ABCD",
                                       "--fault",
                                       "0:old",
                                       "--time-scale",
                                       "50",
                                       "--log",
                                       sLog,
                                       "--control",
                                       sControl};
    // These pointers lead into the strings of asArgs, which must stay unchanged until the spawn.
    // The null at the end marks the end of the argument list.
    std::vector<char*> apsz;
    for (std::string& s : asArgs)
        apsz.push_back(s.data());
    apsz.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, apsz[0], nullptr, nullptr, apsz.data(), environ), 0);

    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The link is the sign that the program is up; opening the port before it exists would fail.
    while (!fs::is_symlink(sLink) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::is_symlink(sLink));

    int const fd = ::open(sLink.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    if (fd >= 0)
    {
        WriteText(fd, "0QRY;1GSN;");
        // Two replies, in as many reads as the terminal makes of them.
        std::string s;
        for (int i = 0; i < 20 && std::count(s.begin(), s.end(), ';') < 2; ++i)
            s += ReadUntil(fd, ';');
        // Both start options show here: the "old" fault makes module 0 report 1.0 where other
        // tests get 1.1, and module 1 has the serial ABCD.
        EXPECT_EQ(s, "0QRY4170,1.0;1GSNABCD;");
        ::close(fd);
    }
    // The client form of the program.
    auto run = [&](std::vector<std::string> as)
    {
        std::vector<char*> ap;
        for (std::string& s : as)
            ap.push_back(s.data());
        ap.push_back(nullptr);
        pid_t p = 0;
        // The start value -1 does not count as a normal exit, so a failed spawn gives -1, just
        // like a child ended by a signal.
        int iStatus = -1;
        if (::posix_spawn(&p, ap[0], nullptr, nullptr, ap.data(), environ) == 0)
            ::waitpid(p, &iStatus, 0);
        return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    };
    EXPECT_EQ(run({VTR_MODULE_SIM_PROGRAM, "--send", sControl, "get", "1", "serial"}), 0);
    // The chain was started with two modules, so there is no module 5, and the client reports the
    // refused command as exit code 1.
    EXPECT_EQ(run({VTR_MODULE_SIM_PROGRAM, "--send", sControl, "get", "5", "serial"}), 1);
    EXPECT_EQ(run({VTR_MODULE_SIM_PROGRAM, "--send", sControl, "quit"}), 0);

    int iStatus = -1;
    // Waits about 5 s at most (500 times 10 ms). While the child runs, WNOHANG returns 0 and
    // iStatus keeps its -1, which leads to the kill below.
    for (int i = 0; i < 500; ++i)
    {
        if (::waitpid(pid, &iStatus, WNOHANG) == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(iStatus))
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &iStatus, 0);
    }
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0);
    // Link and socket are gone; the log shows the exact frames.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sLink)));
    EXPECT_FALSE(fs::exists(sControl));
    std::string const s = ReadFile(sLog);
    EXPECT_NE(s.find(" rx 0QRY;\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" rx 1GSN;\n"), std::string::npos) << s;
    // Unlike the rx patterns, the tx ones have no line end, so they match whatever follows the
    // frame in the log.
    EXPECT_NE(s.find(" tx 0QRY4170,1.0;"), std::string::npos) << s;
    EXPECT_NE(s.find(" tx 1GSNABCD;"), std::string::npos) << s;
}

TEST_F(ModuleSimServerTest, TheGasMovesOnTheScaledClock)
{
    SServerOptions o = Options();
    o.dTimeScale = 1000;
    Start(o);
    // A fill to 19.5 psig takes about 20 s of simulated time: 20 ms here.
    WriteText(aiPair[1], "0DOP1,2,8232188,0;0GTS;");
    // The query is in the same write as the fill command, so it is answered while the fill is
    // still under way: "A" now, "I" once it is done.
    EXPECT_EQ(ReadUntil(aiPair[1], ';'), "0GTSA;");
    std::string s;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s != "0GTSI;" && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        WriteText(aiPair[1], "0GTS;");
        s = ReadUntil(aiPair[1], ';');
    }
    EXPECT_EQ(s, "0GTSI;");
    WriteText(aiPair[1], "0GTP;");
    s = ReadUntil(aiPair[1], ';');
    // Must stop the test on a mismatch, since substr(4) throws on a shorter text. stol then reads
    // the digits up to the ";".
    ASSERT_EQ(s.substr(0, 4), "0GTP");
    // Less the fill's heat, which droops away: up to 0.01 psig, about 4000 counts.
    EXPECT_GT(std::stol(s.substr(4)), 8232188 - 6000) << s;
    int const fd = Connect(dir.path / "control");
    ASSERT_GE(fd, 0);
    WriteText(fd, "physics 0\n");
    std::string const sPhysics = ReadUntil(fd, '\n');
    ASSERT_EQ(sPhysics.substr(0, 8), "ok time=") << sPhysics;
    // The value after "time=" is simulated time. Being above 19 after such a short real wait shows
    // that the physics follows the scaled clock.
    EXPECT_GT(std::stod(sPhysics.substr(8)), 19.0) << sPhysics;
    ::close(fd);
}

TEST_F(ModuleSimServerTest, AQueryIsAnsweredAfterItsOwnBytesAndTheAnswersHaveCrossedTheLine)
{
    SServerOptions o = Options();
    o.dTimeScale = 1;
    Start(o);
    // A set command, then a query behind it: 9 + 5 bytes down, 9 back up.
    auto const t0 = std::chrono::steady_clock::now();
    WriteText(aiPair[1], "2SSN4711;2GSN;");
    EXPECT_EQ(ReadUntil(aiPair[1], ';'), "2GSN4711;");
    auto const took = std::chrono::steady_clock::now() - t0;
    // Only a lower bound: a busy machine can make the exchange slower, but it can't be faster than
    // 9 + 5 + 9 = 23 byte times. A scale of 1 makes those real time.
    EXPECT_GE(took, std::chrono::nanoseconds(23 * CSimServer::kByteTimeNs));
}

// Which queued bytes have reached the controller's side at a moment, and when the next do.
TEST(ModuleSimLine, BytesArriveInGroupsEndingAtTheirLastBytesTime)
{
    constexpr std::uint64_t t = CSimServer::kByteTimeNs;
    // Bytes queued back to back from time 0, as Queue lays them out; "|" leaves a gap of one
    // byte time on the line before the next byte.
    auto const line = [](std::string const& sBytes)
    {
        std::deque<SLineByte> bytes;
        std::uint64_t ull = 0;
        for (char ch : sBytes)
        {
            ull += t;
            // The time has already moved on, but no byte is stored. "abc|de" gives a, b, c at 1, 2
            // and 3 byte times and d, e at 5 and 6.
            if (ch == '|')
                continue;
            bytes.push_back({ull, ch});
        }
        return bytes;
    };
    // One moment on a line: the queued text, the time now, how many bytes count as arrived, and
    // when the next group will be complete. At 11 byte times "0GTSI;0GTVE;" has 6 bytes there, and
    // the other 6 come together at 12.
    struct SCase
    {
        char const* m_pszBytes;
        std::uint64_t m_ullNow;
        std::size_t m_nArrived;
        // UINT64_MAX when no queued byte is still on its way.
        std::uint64_t m_ullNext;
    } const aCases[] = {
        {"", 100 * t, 0, UINT64_MAX},
        {"x", 0, 0, t},
        {"x", t, 1, UINT64_MAX},
        // A reply comes whole when its ";" does, not a byte before.
        {"0QRY4170,1.1;", 12 * t, 0, 13 * t},
        {"0QRY4170,1.1;", 13 * t, 13, UINT64_MAX},
        // Two replies back to back: the first whole, the second still on its way.
        {"0GTSI;0GTVE;", 6 * t, 6, 12 * t},
        {"0GTSI;0GTVE;", 11 * t, 6, 12 * t},
        {"0GTSI;0GTVE;", 12 * t, 12, UINT64_MAX},
        // The boot loader's prompt and a line feed end groups too.
        {"ok>x", 3 * t, 3, 4 * t},
        {"ab\ncd", 3 * t, 3, 5 * t},
        // A long run without an end comes in groups of 16.
        {"0123456789abcdefghijklmnopqrstuv", 15 * t, 0, 16 * t},
        {"0123456789abcdefghijklmnopqrstuv", 16 * t, 16, 32 * t},
        {"0123456789abcdefghijklmnopqrstuv", 32 * t, 32, UINT64_MAX},
        // A gap on the line ends a group: what came before it is there.
        {"abc|de", 4 * t, 3, 6 * t},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_pszBytes << " at " << c.m_ullNow / t);
        // No row expects 0, so a call that leaves the next time unset fails the check.
        std::uint64_t ullNext = 0;
        EXPECT_EQ(ArrivedBytes(line(c.m_pszBytes), c.m_ullNow, ullNext), c.m_nArrived);
        EXPECT_EQ(ullNext, c.m_ullNext);
    }
}
