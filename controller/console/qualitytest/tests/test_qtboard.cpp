// The controller board and interconnect tests: the serial test on a pseudo-terminal with
// the console process's hand-over signal counted in this process, ping, mount and umount
// played by the recording stand-in under a root folder of the test's own, and the keypad,
// display and pixel tests on the module's console.
#include "qtfixture.h"

#include "comportsignal.h"
#include "pctestsupport.h"
#include "qualitytestmenu.h"

#include <array>
#include <csignal>
#include <filesystem>
#include <poll.h>
#include <pty.h>

using namespace NQualityTestTest;
using NNamedValues::EValue;
using NPcTest::CScopedEnv;
using NPcTest::ReadRecordedCalls;
using NPcTest::SRecordedCall;
using NPcTest::WriteFile;

namespace
{
namespace fs = std::filesystem;

// A signal handler may write only a few types, and volatile sig_atomic_t is one of them. The count
// rises in this process because the tests pass getpid() as the console process's id.
volatile std::sig_atomic_t g_nPortSignals = 0;
void CountPortSignal(int)
{
    // Written as an assignment because ++ on a volatile object is deprecated in C++20. The handler
    // is the one place that counts up; elsewhere the tests just set the counter to 0 or read it.
    g_nPortSignals = g_nPortSignals + 1;
}

// Builds a small world under one temporary folder: a root, a bin folder with the commands, a
// settings file and a pseudo-terminal for the serial port. The tests play the terminal on the
// master side, and the code under test opens the slave by its name.
class BoardTest : public QualityTestFixture
{
protected:
    // The members are initialised before this body runs, so the log path and its environment
    // variable are already in place when the commands are linked.
    BoardTest()
    {
        m_sStandIn = VTR_RECORDING_COMMAND;
        fs::create_directories(m_Folder.Path() / "root");
        fs::create_directories(m_Folder.Path() / "bin");
        // Raw, as the console process keeps the terminal port: nothing typed echoes back.
        termios sRaw{};
        ::cfmakeraw(&sRaw);
        // If no pseudo-terminal can be opened, m_sTerminal stays empty and the serial tests stop
        // at their first assertion. The slave stays open here as well, so the line does not hang
        // up when the test closes its own descriptor, and unread input can still be inspected
        // afterwards.
        if (::openpty(&m_iMaster, &m_iSlave, nullptr, &sRaw, nullptr) == 0)
            m_sTerminal = ::ttyname(m_iSlave);
        // The paths are relative and resolve against the folder of the settings file: bin/ping and
        // dev/sda1 appear in the recorded calls as paths below m_Folder.
        std::string sSettings = "root = root\nclock.system = off\ndevice.usb_partition = dev/sda1\n"
                                "device.terminal = " +
                                m_sTerminal + "\n";
        for (char const* psz : {"mount", "umount", "ping"})
        {
            // All three commands are links to one program. The recorded first argument is the path
            // of the link, which is how the tests tell mount, umount and ping apart.
            fs::create_symlink(m_sStandIn, m_Folder.Path() / "bin" / psz);
            sSettings += std::string("command.") + psz + " = bin/" + psz + "\n";
        }
        WriteFile(m_Folder / "test.settings", sSettings);
        EXPECT_TRUE(m_Settings.Load(m_Folder / "test.settings"));

        // The struct keyword is needed because sigaction is also the name of a function. The empty
        // braces zero the fields that are not set below.
        struct sigaction sAction
        {
        };
        sAction.sa_handler = CountPortSignal;
        sigemptyset(&sAction.sa_mask);
        // Restartable calls such as read or waitpid then resume after the signal instead of
        // failing with EINTR.
        sAction.sa_flags = SA_RESTART;
        ::sigaction(COMPortSignal(), &sAction, &m_OldAction);
        g_nPortSignals = 0;
    }
    // Puts the earlier signal action back, as it belongs to the whole process and would otherwise
    // outlast this test.
    ~BoardTest() override
    {
        ::sigaction(COMPortSignal(), &m_OldAction, nullptr);
        // openpty sets both descriptors or neither, so testing the master covers the slave too.
        if (m_iMaster >= 0)
        {
            ::close(m_iMaster);
            ::close(m_iSlave);
        }
    }
    void SetUp() override
    {
        // In SetUp a skip also keeps the test body from running.
        if (m_sStandIn.empty() || !fs::exists(m_sStandIn))
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
    }

    std::string Root() const { return (m_Folder.Path() / "root").string(); }
    // The mount point the board test is expected to use below its root. Files put here play the
    // contents of the stick, since mount is merely recorded and covers nothing.
    std::string Stick() const { return Root() + "/mnt/usb"; }
    // Reads the log afresh on each call. Counts add up over a whole test unless the test removes
    // the log in between.
    std::vector<SRecordedCall> Calls() const { return ReadRecordedCalls(m_sLog); }

    // One option of the board test, until it returns or the script runs out.
    int Option(int iOption)
    {
        // Each call makes a new test object, so nothing entered on an earlier page carries over.
        // Passing getpid() sends the hand-over signals to CountPortSignal.
        SQTCPUTest test(&m_Analyzer, ::getpid(), m_Settings, CSysRoot(Root()));
        CQualityTestEditor::TOption option(EValue(iOption), EValue(3000), EValue(3002));
        return Run([&] { return test.EditOption(option, *m_pConsole); });
    }
    // For scripts that end while the page is still open. There is no key to return, so what
    // matters is checked inside the script or afterwards.
    void OptionRunsOut(int iOption)
    {
        SQTCPUTest test(&m_Analyzer, ::getpid(), m_Settings, CSysRoot(Root()));
        CQualityTestEditor::TOption option(EValue(iOption), EValue(3000), EValue(3002));
        RunOut([&] { test.EditOption(option, *m_pConsole); });
    }

    // What the terminal has been sent so far.
    std::string FromPort() const
    {
        // Takes what is waiting without blocking and removes it from the line, so a second call
        // returns just what came in since the first.
        std::string s;
        char ach[256];
        pollfd p{m_iMaster, POLLIN, 0};
        // The zero timeout ends the loop once nothing is waiting. POLLIN is tested separately
        // because poll also returns 1 for a hang-up or an error alone.
        while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN))
        {
            ssize_t const n = ::read(m_iMaster, ach, sizeof ach);
            if (n <= 0)
                break;
            s.append(ach, static_cast<std::size_t>(n));
        }
        return s;
    }
    void Type(std::string const& s) const
    {
        // What is written to the master arrives as input on the slave, as if typed at the
        // terminal. A short write fails the check, so a reply cannot be cut unnoticed.
        EXPECT_EQ(::write(m_iMaster, s.data(), s.size()), static_cast<ssize_t>(s.size()));
    }

    // Must stay ahead of m_sLog and m_EnvLog: members are initialised in the order of declaration,
    // and the log path is built from this folder.
    NPcTest::CTempFolder m_Folder;
    std::string m_sStandIn;
    std::string m_sTerminal;
    int m_iMaster = -1;
    int m_iSlave = -1;
    CPcSettings m_Settings;
    std::string m_sLog = m_Folder / "calls.log";
    CScopedEnv m_EnvLog{"VTR_RECORDING_LOG", m_sLog};
    struct sigaction m_OldAction
    {
    };
};

// ---- Serial

TEST_F(BoardTest, TheSerialTestTakesThePortAndGivesItBack)
{
    ASSERT_FALSE(m_sTerminal.empty());
    std::string const sPrompt = "Enter the characters 9Fd~[! and then press Enter\r\n";
    struct SCase
    {
        char const* m_pszName;
        // A bar separates replies that are typed one after the other; it is never sent itself.
        std::string m_sReplies; // typed on the terminal, reply by reply
        std::string m_sShown;
    };
    // The return counts towards the six characters of a reply. "9Fd~[" and its return make six, so
    // the return is shown after "Failed: ". In "9fd~[!" the return is the seventh and is not
    // shown.
    SCase const aCases[] = {
        {"the pattern", "9Fd~[!\r", "Passed"},
        {"five characters", "9Fd~[\r", "Failed: 9Fd~[\r"},
        // Three and a return are no reply: the test waits for the next.
        {"three first", "abc\r|9Fd~[!\r", "Passed"},
        {"another six", "9fd~[!\r", "Failed: 9fd~[!"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Each case expects 1 after taking the port and 2 after giving it back, so the count must
        // start from 0 again.
        g_nPortSignals = 0;
        // "left over" is typed before the Enter that starts the test and is long enough to pass
        // for a reply. The pattern case can end in "Passed" only if that input is dropped first.
        // The keys before it must not start the test either, and the comparison with sPrompt shows
        // that nothing is echoed.
        Script()
            .Keys(C)
            .Shows("Serial?", "Test")
            .Keys(E)
            .Shows("Serial?", "attach terminal")
            .Then([&] { EXPECT_EQ(g_nPortSignals, 1); })
            .Keys(C + X + D)
            .Then([&] { Type("left over\r"); })
            .Keys(E)
            .Wait(0.4)
            .Then([&] { EXPECT_EQ(FromPort(), sPrompt); });
        std::string sReplies = c.m_sReplies;
        // Sends all replies but the last. "abc\r|9Fd~[!\r" splits into "abc\r", after which the
        // line must still be empty a second later, and "9Fd~[!\r", which is left for the script
        // below.
        for (std::size_t nBar; (nBar = sReplies.find('|')) != std::string::npos;)
        {
            std::string const sFirst = sReplies.substr(0, nBar);
            sReplies.erase(0, nBar + 1);
            // sFirst is captured by value because the step runs long after this pass of the loop
            // has ended.
            Script().Then([this, sFirst] { Type(sFirst); }).Wait(1).Shows("Serial?", "");
        }
        // The result alone does not give the port back: the count stays 1 until Enter and then
        // becomes 2. The result text stays on the line until key 14 moves to the next choice.
        Script()
            .Then([this, sReplies] { Type(sReplies); })
            .Wait(1)
            .Shows("Serial?", c.m_sShown)
            .Then([&] { EXPECT_EQ(g_nPortSignals, 1); })
            .Keys(E)
            .Then([&] { EXPECT_EQ(g_nPortSignals, 2); })
            .Shows("Serial?", c.m_sShown)
            .Keys(C)
            .Shows("Serial?", "Test");
        // Up to here the steps were just queued; the whole script is played now, while the locals
        // it refers to still exist.
        OptionRunsOut(3000);
        EXPECT_EQ(g_nPortSignals, 2);
        // The reply's carriage return is not left for the console process to take as Enter.
        pollfd p{m_iSlave, POLLIN, 0};
        // A result of 0 means that the slave has nothing left to read.
        EXPECT_EQ(::poll(&p, 1, 0), 0);
        // Drains the master, because the next case compares everything sent to the terminal with
        // the prompt alone.
        FromPort();
        ::tcflush(m_iMaster, TCIOFLUSH);
    }
}

// No reply ever comes: escape on the keypad gives the port back.
TEST_F(BoardTest, EscapeLeavesASerialTestWithoutReply)
{
    ASSERT_FALSE(m_sTerminal.empty());
    // The first Enter takes the port and the second starts the wait for a reply. Five seconds
    // later the count is still 1, so the wait has not given up by itself.
    Script()
        .Keys(C + E + E)
        .Wait(5)
        .Then([&] { EXPECT_EQ(g_nPortSignals, 1); })
        .Keys(X)
        .Then([&] { EXPECT_EQ(g_nPortSignals, 2); })
        .Keys(C)
        .Shows("Serial?", "Test");
    OptionRunsOut(3000);
    EXPECT_EQ(g_nPortSignals, 2);
}

// ---- Ethernet

TEST_F(BoardTest, PingSummariesGiveTheirResults)
{
    struct SCase
    {
        char const* m_pszOutput;
        char const* m_pszShown;
    };
    // The result comes from the loss percentage in the output: 0 passes, 25 and 100 are shown as
    // failures. The last output has no such summary and so counts as no connection.
    SCase const aCases[] = {
        {"PING 192.168.77.100 56(84) bytes of data.\n\n--- 192.168.77.100 ping statistics ---\n"
         "4 packets transmitted, 4 received, 0% packet loss, time 3004ms\n",
         "Passed"},
        {"4 packets transmitted, 3 received, 25% packet loss, time 3004ms\n", "Failed: 25% loss"},
        {"4 packets transmitted, 0 received, 100% packet loss, time 3004ms\n", "Failed: 100% loss"},
        {"ping: connect: Network is unreachable\n", "Connection failed!"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszShown);
        CScopedEnv const output("VTR_RECORDING_OUTPUT", c.m_pszOutput);
        // Key 14 steps through Next, Remote Address, Test and Cycle. Two steps reach Test, and two
        // more at the end come round to Next, where Enter leaves the page.
        Script()
            .Keys(C + C)
            .Shows("Ethernet?", "Test")
            .Keys(E)
            .Shows("IP: 192.168.77.100", c.m_pszShown)
            // Only Enter ends the result.
            .Keys(C + X)
            .Shows("IP: 192.168.77.100", c.m_pszShown)
            .Keys(E)
            .Shows("Ethernet?", "Test")
            .Keys(C + C + E);
        EXPECT_EQ(Option(3001), eKeyEnter);
    }
    std::vector<SRecordedCall> const vCalls = Calls();
    // One ping for each of the four cases, as the log is not removed between them.
    ASSERT_EQ(vCalls.size(), 4u);
    for (SRecordedCall const& call : vCalls)
        EXPECT_EQ(call.m_vsArgv, (std::vector<std::string>{(m_Folder.Path() / "bin/ping").string(),
                                                           "-c", "4", "192.168.77.100"}));
    // The number is read from the digits directly before "% packet loss", so this gives 75 and not
    // the 1 earlier in the line. Without digits it is 0, and without that text -1, which keeps "no
    // summary" apart from "no loss".
    EXPECT_EQ(SQTCPUTest::PacketLoss("1 received, 75% packet loss"), 75);
    EXPECT_EQ(SQTCPUTest::PacketLoss("% packet loss"), 0);
    EXPECT_EQ(SQTCPUTest::PacketLoss("no summary"), -1);
}

// Typed characters overwrite the field from the left; what stands behind them stays and
// goes into the command. Clear takes the last typed one out, the rest moving up.
TEST_F(BoardTest, TheAddressIsOverwrittenFromTheLeft)
{
    Script()
        .Keys(C)
        .Shows("Ethernet?", "Remote Address")
        .Keys(E)
        .Shows("Ping IP:", "192.168.77.100")
        .Keys("10.1")
        .Shows("Ping IP:", "10.1168.77.100")
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "cursor 2,4"); })
        // Key 14 keeps the character under the cursor, Clear drops the last typed one.
        .Keys(C + "9" + K(eKeyClear))
        .Shows("Ping IP:", "10.118.77.100")
        .Keys(K(eKeyClear) + K(eKeyClear) + K(eKeyClear) + K(eKeyClear) + K(eKeyClear) + "7")
        .Shows("Ping IP:", "7.77.100")
        .Keys(E)
        .Shows("Ethernet?", "Remote Address")
        .Keys(C + E)
        .Shows("IP: 7.77.100", "Connection failed!")
        .Keys(E)
        // Escape starts the page again, with the address back at its default.
        .Keys(X + C + C + E)
        .Shows("IP: 192.168.77.100", "Connection failed!")
        .Keys(E + C + C + E);
    EXPECT_EQ(Option(3001), eKeyEnter);
    std::vector<SRecordedCall> const vCalls = Calls();
    // One ping went to the edited address and one to the default that came back after Escape.
    ASSERT_EQ(vCalls.size(), 2u);
    EXPECT_EQ(vCalls[0].m_vsArgv.back(), "7.77.100");
    EXPECT_EQ(vCalls[1].m_vsArgv.back(), "192.168.77.100");

    // Twenty digits fill the field; more are not taken.
    Script()
        .Keys(C + E + std::string(22, '1'))
        .Shows("Ping IP:", std::string(20, '1'))
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "cursor 2,19"); });
    // The field is still being edited when the script ends, so no ping is sent.
    OptionRunsOut(3001);
}

TEST_F(BoardTest, CyclePingsUntilEnterAndAPingThatCannotStartShowsNothing)
{
    // A cycle starts one ping after another, and how many fit into the wait is not fixed, so just
    // a lower bound is checked.
    Script()
        .Keys(C + C + C)
        .Shows("Ethernet?", "Cycle")
        .Keys(E)
        .Shows("IP: 192.168.77.100", "Pinging...")
        .Wait(1)
        .Keys(E)
        .Shows("Ethernet?", "Cycle")
        .Then([&] { EXPECT_GE(Calls().size(), 3u); });
    OptionRunsOut(3001);
    // Taken before the link is removed, so the comparison at the end shows that no further ping
    // ran.
    std::size_t const nCalls = Calls().size();

    fs::remove(m_Folder.Path() / "bin/ping");
    // With no command to start, Test and Cycle both fall back to their choice on the page without
    // a result that needs Enter.
    Script()
        .Keys(C + C)
        .Keys(E)
        .Shows("Ethernet?", "Test")
        .Keys(C + E)
        .Wait(0.2)
        .Shows("Ethernet?", "Cycle")
        .Keys(C + E);
    EXPECT_EQ(Option(3001), eKeyEnter);
    EXPECT_EQ(Calls().size(), nCalls);
}

// ---- USB

TEST_F(BoardTest, TheStickPassesWithAllThreeMarkers)
{
    struct SCase
    {
        std::vector<std::string> m_vsFiles;
        char const* m_pszShown;
    };
    // The three names must match completely, including upper and lower case: "pass1" and
    // "Pass1.txt" do not count as Pass1. Other files and the order of the entries make no
    // difference.
    SCase const aCases[] = {
        {{"Pass2", "notes.txt", "Pass3", "Pass1", "PASS4"}, "Passed"},
        {{"Pass1", "Pass2"}, "Failed"},
        {{"pass1", "Pass2", "Pass3", "Pass1.txt"}, "Failed"},
        {{}, "Failed"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszShown);
        // Clears the files of the previous case, which could otherwise complete the set of
        // markers.
        fs::remove_all(Stick());
        fs::create_directories(Stick());
        for (std::string const& s : c.m_vsFiles)
            WriteFile(Stick() + "/" + s, "");
        // Each case expects exactly its own mount and umount.
        fs::remove(m_sLog);
        m_pVirtual->m_vEntryLog.clear();
        // Both calls are already recorded when the result appears, so the stick is unmounted well
        // before the prompt to remove it.
        Script()
            .Keys(C)
            .Shows("USB?", "Test")
            .Keys(E)
            .Shows("USB?", "Insert, then Enter")
            .Keys(E)
            .Shows("USB?", c.m_pszShown)
            .Then([&] { EXPECT_EQ(Calls().size(), 2u); })
            .Keys(C + X)
            .Shows("USB?", c.m_pszShown)
            .Keys(E)
            .Shows("USB?", "Remove, then Enter")
            .Keys(E);
        EXPECT_EQ(Option(3002), eKeyEnter);

        // Each entry stood on line 2 for three seconds.
        std::vector<std::string> vsShown;
        auto const& vLog = m_pVirtual->m_vEntryLog;
        // How long an entry stood is the time to the next one, so the last has no duration.
        // Writing i + 1 on the left also keeps an empty log from wrapping the unsigned size.
        for (std::size_t i = 0; i + 1 < vLog.size(); ++i)
        {
            // Skips prompts, results and other lines that are not file names of this case.
            if (std::find(c.m_vsFiles.begin(), c.m_vsFiles.end(), vLog[i].first) ==
                c.m_vsFiles.end())
                continue;
            vsShown.push_back(vLog[i].first);
            EXPECT_NEAR(vLog[i + 1].second - vLog[i].second, 3.0, 0.01) << vLog[i].first;
        }
        // The order in which a folder lists its entries is not defined, so both sides are sorted.
        // The comparison also fails if a file is shown twice or not at all.
        std::vector<std::string> vsSorted = vsShown, vsFiles = c.m_vsFiles;
        std::sort(vsSorted.begin(), vsSorted.end());
        std::sort(vsFiles.begin(), vsFiles.end());
        EXPECT_EQ(vsSorted, vsFiles);

        std::vector<SRecordedCall> const vCalls = Calls();
        ASSERT_EQ(vCalls.size(), 2u);
        // Besides the paths, this pins the options that make the system ignore set-user-id bits
        // and device files on the stick and refuse to run programs from it.
        EXPECT_EQ(vCalls[0].m_vsArgv,
                  (std::vector<std::string>{(m_Folder.Path() / "bin/mount").string(), "-t", "vfat",
                                            "-o", "nosuid,nodev,noexec",
                                            (m_Folder.Path() / "dev/sda1").string(), Stick()}));
        EXPECT_EQ(vCalls[1].m_vsArgv,
                  (std::vector<std::string>{(m_Folder.Path() / "bin/umount").string(), Stick()}));
    }
}

// A stick that does not mount leads back to the insert prompt, unmounted.
TEST_F(BoardTest, AFailedMountAsksForTheStickAgain)
{
    // All three markers are in place, so the failing mount is the sole reason for not passing at
    // first.
    fs::create_directories(Stick());
    for (char const* psz : {"Pass1", "Pass2", "Pass3"})
        WriteFile(Stick() + "/" + psz, "");
    // Optional, so that the script can end the failure in the middle of the run.
    std::optional<CScopedEnv> oFail;
    oFail.emplace("VTR_RECORDING_EXIT", "32");
    Script()
        .Keys(C + E + E)
        .Shows("USB?", "Insert, then Enter")
        .Then(
            [&]
            {
                // Umount is called although mount failed. The check stands inside a lambda, so a
                // failed assertion leaves just the lambda and not the test.
                std::vector<SRecordedCall> const vCalls = Calls();
                ASSERT_EQ(vCalls.size(), 2u);
                EXPECT_EQ(vCalls[1].m_vsArgv.at(0), (m_Folder.Path() / "bin/umount").string());
                oFail.reset();
            })
        .Keys(E)
        .Shows("USB?", "Passed")
        .Keys(E + E);
    EXPECT_EQ(Option(3002), eKeyEnter);
    // Two calls from the failed attempt and two from the one that passed.
    EXPECT_EQ(Calls().size(), 4u);
}

// Needs neither the console nor the commands, so it runs without the fixture.
TEST(QualityTestUSB, TheListingNamesEveryEntryAndFailsWithoutAFolder)
{
    NPcTest::CTempFolder folder;
    WriteFile(folder / "Pass1", "");
    std::vector<std::string> vs;
    // The listing keeps "." and "..", so a caller that wants files alone must allow for them.
    EXPECT_EQ(SQTCPUTest::GetUSBDir(folder.Path().string(), vs), 0);
    std::sort(vs.begin(), vs.end());
    EXPECT_EQ(vs, (std::vector<std::string>{".", "..", "Pass1"}));
    EXPECT_EQ(SQTCPUTest::GetUSBDir(folder / "none", vs), -1);
}

// The pages of the board and interconnect groups, in English and in German; the literal
// English texts of the tests stay English.
TEST_F(BoardTest, GoldenScreensOfTheBoardAndInterconnectPages)
{
    struct SCase
    {
        bool m_fGerman;
        std::vector<std::array<char const*, 3>> m_vLines;
    };
    SCase const aCases[] = {
        {false,
         {{"", "Quality Test?", "Analysis Test"},
          {"", "Quality Test?", "Interconnect Test"},
          {"Interconnect Test", "Keypad?", "Next"},
          {"Interconnect Test", "Keypad?", "Test"},
          {"Interconnect Test", "Keypad?", "Next"},
          {"Interconnect Test", "Display?", "Next"},
          {"Interconnect Test", "Pixel?", "Next"},
          {"", "Quality Test?", "Interconnect Test"},
          {"", "Quality Test?", "CPU Test"},
          {"CPU Test", "Serial?", "Next"},
          {"CPU Test", "Serial?", "Test"},
          {"CPU Test", "Serial?", "Next"},
          {"CPU Test", "Ethernet?", "Next"},
          {"CPU Test", "Ethernet?", "Remote Address"},
          {"CPU Test", "Ping IP:", "192.168.77.100"},
          {"CPU Test", "Ethernet?", "Remote Address"},
          {"CPU Test", "Ethernet?", "Test"},
          {"CPU Test", "Ethernet?", "Cycle"},
          {"CPU Test", "Ethernet?", "Next"},
          {"CPU Test", "USB?", "Next"},
          {"CPU Test", "USB?", "Test"},
          {"CPU Test", "USB?", "Insert, then Enter"},
          {"CPU Test", "USB?", "Failed"},
          {"CPU Test", "USB?", "Remove, then Enter"},
          {"", "Quality Test?", "CPU Test"}}},
        {true,
         {{"", "Qualit\344tstest?", "Analysentest"},
          {"", "Qualit\344tstest?", "Verbindungstest"},
          {"Verbindungstest", "Tastatur?", "Weiter"},
          {"Verbindungstest", "Tastatur?", "Test"},
          {"Verbindungstest", "Tastatur?", "Weiter"},
          {"Verbindungstest", "Anzeige?", "Weiter"},
          {"Verbindungstest", "Pixel?", "Weiter"},
          {"", "Qualit\344tstest?", "Verbindungstest"},
          {"", "Qualit\344tstest?", "CPU-Test"},
          {"CPU-Test", "Seriell?", "Weiter"},
          {"CPU-Test", "Seriell?", "Test"},
          {"CPU-Test", "Seriell?", "Weiter"},
          {"CPU-Test", "Ethernet?", "Weiter"},
          {"CPU-Test", "Ethernet?", "Fernadresse"},
          {"CPU-Test", "Ping IP:", "192.168.77.100"},
          {"CPU-Test", "Ethernet?", "Fernadresse"},
          {"CPU-Test", "Ethernet?", "Test"},
          {"CPU-Test", "Ethernet?", "Zyklus"},
          {"CPU-Test", "Ethernet?", "Weiter"},
          {"CPU-Test", "USB?", "Weiter"},
          {"CPU-Test", "USB?", "Test"},
          {"CPU-Test", "USB?", "Insert, then Enter"},
          {"CPU-Test", "USB?", "Failed"},
          {"CPU-Test", "USB?", "Remove, then Enter"},
          {"", "Qualit\344tstest?", "CPU-Test"}}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_fGerman ? "German" : "English");
        // Nothing in the loop switches the language back, so the English case has to come first.
        if (c.m_fGerman)
            German();
        m_pVirtual->m_aScreens.clear();
        SQualityTestMenu menu(&m_Analyzer, ::getpid(), m_Settings, CSysRoot(Root()));
        // Past the interconnect pages, then into each board page and out again; the empty
        // stick fails.
        Script().Keys(C + E + C + C + E + E + E + C + E + C + C + E + C + E + E + C + C + C + E +
                      C + E + E + E + E + D);
        // The closing D leaves the menu, which then returns 1; leaving by Escape would give 0.
        EXPECT_EQ(Run([&] { return menu.Edit(m_pConsole.get()); }), 1);
        std::vector<std::array<std::string, 3>> vShown;
        for (TScreen const& s : m_pVirtual->m_aScreens)
        {
            std::array<std::string, 3> a;
            for (std::size_t i = 0; i < 3; ++i)
            {
                a[i] = s[i + 1];
                // On a blank line find_last_not_of returns npos, and npos + 1 is 0, so the whole
                // string is erased.
                a[i].erase(a[i].find_last_not_of(' ') + 1);
            }
            // Screens that differ just in the parts left out, such as the cursor, would appear
            // twice here, so neighbouring repeats are merged.
            if (vShown.empty() || vShown.back() != a)
                vShown.push_back(a);
        }
        // Must stop the test on a difference, since the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(vShown.size(), c.m_vLines.size());
        for (std::size_t i = 0; i < vShown.size(); ++i)
            for (std::size_t j = 0; j < 3; ++j)
                EXPECT_EQ(vShown[i][j], c.m_vLines[i][j]) << i << "," << j;
    }
}

// ---- Interconnect

class InterconnectTest : public QualityTestFixture
{
protected:
    int Option(int iOption)
    {
        SQTInterconnectTest test(&m_Analyzer);
        CQualityTestEditor::TOption option(EValue(iOption), EValue(2900), EValue(2902));
        return Run([&] { return test.EditOption(option, *m_pConsole); });
    }
};

TEST_F(InterconnectTest, TheKeypadTestShowsEachKeyAsItsCharacter)
{
    // The keys and the text expected for them are built side by side, so position i in one belongs
    // to position i in the other.
    std::string sKeys, sShown;
    for (int iKey :
         {1, 15, 16, 18, 20, 21, 23, 24, 25, 26, 27, int('0'), int('9'), int('.'), 14, 2})
    {
        sKeys += K(iKey);
        sShown += SQTInterconnectTest::KeyCharacter(iKey);
    }
    // Eleven function keys give letters, and the two digits and the point stand for themselves.
    EXPECT_EQ(sShown.substr(0, 14), "ACPRTSVLMZE09.");
    // Keys 14 and 2 have no letter and come out as their own codes.
    EXPECT_EQ(sShown.substr(14), std::string("\x0e\x02"));
    // The sixteen keys put the cursor on column 16. "1234" fills the line to 20 and the cursor
    // stops on 19; "56" makes 22, so the first two characters drop out of view. Keys 14 and 23,
    // which have a meaning on other pages, are plain input here.
    Script()
        .Keys(C + E)
        .Shows("Keypad?", "")
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "cursor 2,0"); })
        .Keys(sKeys.substr(0, 5))
        .Shows("Keypad?", "ACPRT")
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "cursor 2,5"); })
        .Keys(sKeys.substr(5))
        .Shows("Keypad?", sShown)
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "cursor 2,16"); })
        .Keys("1234")
        .Shows("Keypad?", sShown + "1234")
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "cursor 2,19"); })
        // Beyond 20 the line shows the last 20 characters, the cursor staying on column 20.
        .Keys("56")
        .Shows("Keypad?", sShown.substr(2) + "123456")
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "cursor 2,19"); })
        .Keys(std::string(300, '5'))
        .Shows("Keypad?", std::string(20, '5'))
        // 321 characters are cut back to the last 20, and the line goes on from there.
        .Keys("6")
        .Shows("Keypad?", std::string(19, '5') + "6")
        .Keys("7")
        .Shows("Keypad?", std::string(18, '5') + "67")
        // Enter ends the test, and the group moves on.
        .Keys(E)
        .Shows("Display?", "Next")
        .Then([&] { EXPECT_EQ(Script().Screen()[4], "no cursor"); });
    // Runs the group instead of a single option because the script goes on to the Display page
    // after Enter.
    SQTInterconnectTest test(&m_Analyzer);
    RunOut([&] { m_pConsole->EditQltyTestGroup(test); });
}

TEST_F(InterconnectTest, TheDisplayTestScrollsAndWrapsFrom127To32)
{
    // Repeats the 96 codes from 32 to 127: index 95 holds 127 and index 96 is a space again.
    std::string sAll;
    for (int i = 0; i < 100; ++i)
        sAll += static_cast<char>(32 + i % 96);
    // A character is added every half second, the first at once. After 4.6 seconds that makes 1 +
    // 9 = 10, and after 48.1 seconds 1 + 96 = 97.
    Script()
        .Keys(C + E)
        .Wait(0.1)
        .Then([&] { EXPECT_EQ(Script().Screen()[3], " " + std::string(19, ' ')); })
        .Wait(4.5)
        .Shows("Display?", " !\"#$%&'()")
        // The 96th character is 127, then 32 comes again.
        .Wait(43.5)
        .Then(
            [&]
            {
                std::string const sLine = Script().Screen()[3];
                // Of 97 characters the line shows the last 20, which are indexes 77 to 96, ending
                // in 127 and the space after the wrap.
                EXPECT_EQ(sLine, sAll.substr(77, 20));
                EXPECT_EQ(sLine.substr(18), std::string("\x7f "));
            })
        .Keys(E);
    EXPECT_EQ(Option(2901), eKeyEnter);
}

TEST_F(InterconnectTest, ThePixelTestFillsTheFourLinesAndPutsThemBack)
{
    // Gives the context line some text, so that putting it back can be told from merely clearing
    // it.
    m_pConsole->SetLine(CControllerConsole::eContextLine, "Context");
    TScreen before;
    // The screen is kept after key 14, with "Test" on the line, because that is the state the
    // pixel test must restore. The comparison covers the cursor as well as the four lines.
    Script()
        .Keys(C)
        .Then([&] { before = Script().Screen(); })
        .Keys(E)
        .Then(
            [&]
            {
                TScreen const full = Script().Screen();
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(full[static_cast<std::size_t>(i)], std::string(20, '\xff')) << i;
            })
        .Wait(2)
        .Keys(C + X)
        .Then([&] { EXPECT_EQ(Script().Screen()[1], std::string(20, '\xff')); })
        .Keys(E)
        .Then([&] { EXPECT_EQ(Script().Screen(), before); })
        .Shows("Pixel?", "Test");
    // The test's Enter moves the group on: the last option ends it.
    EXPECT_EQ(Option(2902), eKeyEnter);
    // 2903 lies past the last option, 2902, and gives eKeyNone instead of a key.
    EXPECT_EQ(Option(2903), eKeyNone);
}
} // namespace
