#include "clocksetter.h"
#include "cmdrunner.h"
#include "pcsettings.h"
#include "pctestsupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using NPcTest::CScopedEnv;
using NPcTest::CTempFolder;
using NPcTest::ReadRecordedCalls;
using NPcTest::SRecordedCall;
using NPcTest::WriteFile;

namespace
{
// Processes of a group that have not ended yet (zombies have ended).
std::vector<int> LiveMembersOf(int iGroup)
{
    std::vector<int> v;
    DIR* pDir = opendir("/proc");
    if (!pDir)
        return v;
    while (dirent* pEntry = readdir(pDir))
    {
        // Entries that are not processes, such as "self" or "..", give 0 and are skipped.
        int const iPid = std::atoi(pEntry->d_name);
        if (iPid <= 0)
            continue;
        std::ifstream in(std::string("/proc/") + pEntry->d_name + "/stat");
        std::string sStat;
        std::getline(in, sStat);
        // The command name stands in parentheses and may itself hold blanks or ")", so the fields
        // are counted from the last ")". After it come the state, the parent and the process
        // group. A process that ended since the folder was read leaves the line empty and is
        // passed over.
        std::size_t const i = sStat.rfind(')');
        if (i == std::string::npos)
            continue;
        std::istringstream fields(sStat.substr(i + 1));
        char cState = 0;
        int iParent = 0, iPgrp = 0;
        fields >> cState >> iParent >> iPgrp;
        if (iPgrp == iGroup && cState != 'Z' && cState != 'X')
            v.push_back(iPid);
    }
    closedir(pDir);
    return v;
}

// Kills what a test's command left behind, however the test ends.
struct SKillGroupAtEnd
{
    int m_iGroup = -1;
    ~SKillGroupAtEnd()
    {
        // The check matters: kill with 0 would signal the test's own group, and the initial -1
        // would turn into process 1.
        if (m_iGroup > 0)
            kill(-m_iGroup, SIGKILL);
    }
};

// Every command of the settings points at the recording stand-in, which logs into the
// test's folder; the system clock is never set from here.
class CommandRunner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_sStandIn.empty())
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
        std::string sText = "clock.system = off\n";
        for (std::size_t i = 0; i < g_nCommands; ++i)
            sText += "command." + std::string(CPcSettings::CommandName(static_cast<ECommand>(i))) +
                     " = " + m_sStandIn + "\n";
        WriteFile(m_folder / "test.settings", sText);
        std::string sError;
        ASSERT_TRUE(m_settings.Load(m_folder / "test.settings", &sError)) << sError;
        // Makes sure the "off" was understood before a test could reach the machine's clock.
        ASSERT_FALSE(m_settings.SetsSystemClock());
    }

    std::vector<SRecordedCall> Calls() const { return ReadRecordedCalls(m_sLog); }

    // Members are built in the order they are declared, and each of the next ones needs an earlier
    // one: the log path needs the folder, and the environment variable needs the log path.
    // Reordering them would use a string that does not exist yet.
    std::string const m_sStandIn = VTR_RECORDING_COMMAND;
    CTempFolder m_folder;
    std::string const m_sLog = m_folder / "calls.log";
    CScopedEnv m_envLog{"VTR_RECORDING_LOG", m_sLog};
    CPcSettings m_settings;
};

// Gives the clock tests their own suite name while they keep the fixture's set-up.
class ClockSetter : public CommandRunner
{
};
} // namespace

TEST_F(CommandRunner, ArgumentsArriveExactlyAsGiven)
{
    std::string const sMarker = m_folder / "marker";
    // The cases go from no arguments through blanks, an empty string and line breaks to characters
    // a shell would act on. The sixth tries to create the marker file in several ways, and the
    // last has bytes that are not valid UTF-8 and one argument of 10000 characters.
    std::vector<std::vector<std::string>> const vCases = {
        {},
        {"eth0"},
        {"-r", "-PPrint", "/tmp/lpd/7"},
        {"a b", "  leading", "trailing  ", "", "\t", "line\nbreak"},
        {";", "$(x)", "`id`", "*", "?", "~", "a|b", "&", "'\"\\", "$HOME", "#"},
        {"-c", "4", "127.0.0.1; touch " + sMarker, "> " + sMarker, "$(touch " + sMarker + ")"},
        {"\xe4\xf6\xfc", std::string(10000, 'x')},
    };
    CCommandRunner const runner(m_settings);
    for (std::vector<std::string> const& vsArgs : vCases)
    {
        // Starts each case with an empty log, so that exactly one call is expected below.
        std::filesystem::remove(m_sLog);
        SCommandResult const result = runner.Run(ECommand::Ping, vsArgs);
        EXPECT_TRUE(result.Succeeded()) << result.Describe();
        std::vector<SRecordedCall> const vCalls = Calls();
        ASSERT_EQ(vCalls.size(), 1u);
        // The recorded list begins with argv[0], which is the path of the program as the settings
        // name it.
        std::vector<std::string> vsExpected{m_sStandIn};
        vsExpected.insert(vsExpected.end(), vsArgs.begin(), vsArgs.end());
        EXPECT_EQ(vCalls[0].m_vsArgv, vsExpected);
    }
    // One look after the loop is enough, since no case removes the marker once it is there.
    EXPECT_FALSE(std::filesystem::exists(sMarker)) << "a shell took part";
}

TEST_F(CommandRunner, EachCommandRunsTheProgramItsKeyNames)
{
    // One link to the stand-in per command, named after it, as a PC run lays them out.
    std::filesystem::create_directory(m_folder.Path() / "bin");
    std::string sText = "clock.system = off\n";
    for (std::size_t i = 0; i < g_nCommands; ++i)
    {
        std::string const sName(CPcSettings::CommandName(static_cast<ECommand>(i)));
        std::filesystem::create_symlink(m_sStandIn, m_folder.Path() / "bin" / sName);
        // The relative path is taken from the settings file's folder, so this also covers that
        // rule of the settings.
        sText += "command." + sName + " = bin/" + sName + "\n";
    }
    WriteFile(m_folder / "links.settings", sText);
    CPcSettings settings;
    ASSERT_TRUE(settings.Load(m_folder / "links.settings"));
    CCommandRunner const runner(settings);
    struct SCase
    {
        ECommand m_eCommand;
        char const* m_pszName;
    };
    // The names are written out here instead of taken from CommandName, so a swapped pair in that
    // table would show.
    SCase const aCases[] = {
        {ECommand::Ifup, "ifup"},         {ECommand::Ifdown, "ifdown"},
        {ECommand::Ifconfig, "ifconfig"}, {ECommand::Hwclock, "hwclock"},
        {ECommand::Lpr, "lpr"},           {ECommand::Sendmail, "sendmail"},
        {ECommand::Mount, "mount"},       {ECommand::Umount, "umount"},
        {ECommand::Ping, "ping"},         {ECommand::Sync, "sync"},
    };
    for (SCase const& c : aCases)
        EXPECT_TRUE(runner.Run(c.m_eCommand, {"x"}).Succeeded()) << c.m_pszName;
    std::vector<SRecordedCall> const vCalls = Calls();
    // Stops the test on a wrong count, because the loop below indexes aCases by the number of
    // calls.
    ASSERT_EQ(vCalls.size(), std::size(aCases));
    // All links lead to the same program, so only argv[0] tells them apart. It must be the link's
    // path, not the file it points to.
    for (std::size_t i = 0; i < vCalls.size(); ++i)
        EXPECT_EQ(vCalls[i].m_vsArgv.front(),
                  m_folder / ("bin/" + std::string(aCases[i].m_pszName)));
}

TEST_F(CommandRunner, StandardInputIsDelivered)
{
    std::string sBinary;
    // One MiB is more than a Linux pipe holds by default (64 KiB), so the input cannot go over in
    // one write. The multiplication wraps around, which is well defined for unsigned values, and
    // the low byte is kept: i = 2 gives 15838 >> 5 = 494, stored as 238.
    for (unsigned int i = 0; i < (1u << 20); ++i)
        sBinary.push_back(static_cast<char>((i * 7919u) >> 5));
    // The length 10 is given because the string would otherwise end at the NUL, after "nul". The
    // first input holds a line with a lone dot, which must arrive like any other text.
    std::string const asInputs[] = {
        "To: service@example.invalid\nSubject: report\n\nbody\n.\n",
        std::string("nul\0inside", 10),
        sBinary,
    };
    CCommandRunner const runner(m_settings);
    for (std::string const& sInput : asInputs)
    {
        std::filesystem::remove(m_sLog);
        SCommandOptions options;
        options.m_sInput = sInput;
        SCommandResult const result =
            runner.Run(ECommand::Sendmail, {"service@example.invalid"}, options);
        EXPECT_TRUE(result.Succeeded()) << result.Describe();
        EXPECT_FALSE(result.m_fInputCut);
        std::vector<SRecordedCall> const vCalls = Calls();
        ASSERT_EQ(vCalls.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not a megabyte of
        // bytes.
        EXPECT_TRUE(vCalls[0].m_sInput == sInput) << "input of " << sInput.size() << " bytes";
    }
    // Without input the command reads an empty standard input, not the controller's.
    std::filesystem::remove(m_sLog);
    EXPECT_TRUE(runner.Run(ECommand::Lpr, {}).Succeeded());
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].m_sInput, "");
}

TEST_F(CommandRunner, TheExitStatusIsReturned)
{
    struct SCase
    {
        char const* m_pszExit;
        int m_iStatus;
    };
    // An exit status keeps its low eight bits, so -1 arrives as 255. 127 is what a shell returns
    // for a command it cannot find; here it must count as the status of a program that did start.
    SCase const aCases[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"127", 127}, {"255", 255}, {"-1", 255}};
    CCommandRunner const runner(m_settings);
    for (SCase const& c : aCases)
    {
        CScopedEnv env("VTR_RECORDING_EXIT", c.m_pszExit);
        SCommandResult const result = runner.Run(ECommand::Ifdown, {"eth0"});
        EXPECT_TRUE(result.m_fStarted) << c.m_pszExit;
        EXPECT_TRUE(result.m_fExited) << c.m_pszExit;
        EXPECT_EQ(result.m_iExitStatus, c.m_iStatus);
        EXPECT_EQ(result.Succeeded(), c.m_iStatus == 0) << c.m_pszExit;
        if (c.m_iStatus != 0)
        {
            EXPECT_NE(result.Describe().find("exit status " + std::to_string(c.m_iStatus)),
                      std::string::npos)
                << result.Describe();
        }
    }
}

TEST_F(CommandRunner, AProgramThatCannotStartIsReported)
{
    WriteFile(m_folder / "not-executable", "#!/bin/sh\nexit 0\n");
    // Executable but without "#!", so the kernel refuses it with ENOEXEC. A start through execvp
    // would hand such a file to the shell instead, and the test would then see it run.
    WriteFile(m_folder / "no-format", "just text, no interpreter line\n");
    chmod((m_folder / "no-format").c_str(), 0755);
    struct SCase
    {
        std::string m_sProgram;
        int m_iError;
    };
    // The folder itself stands for a path that exists but is no program; executing a folder gives
    // EACCES.
    std::vector<SCase> const vCases = {
        {m_folder / "missing", ENOENT},     {m_folder / "missing-folder/ifup", ENOENT},
        {m_folder.Path().string(), EACCES}, {m_folder / "not-executable", EACCES},
        {m_folder / "no-format", ENOEXEC},
    };
    CCommandRunner const runner(m_settings);
    for (SCase const& c : vCases)
    {
        SCommandResult const result = runner.RunProgram(c.m_sProgram, {"eth0"});
        EXPECT_FALSE(result.m_fStarted) << c.m_sProgram;
        EXPECT_EQ(result.m_iStartError, c.m_iError) << c.m_sProgram;
        EXPECT_FALSE(result.Succeeded()) << c.m_sProgram;
        EXPECT_NE(result.Describe().find("cannot be started"), std::string::npos)
            << result.Describe();
    }
}

TEST_F(CommandRunner, AProgramThatOutrunsTheTimeOutIsKilledWithItsGroup)
{
    // Both times are far beyond the time-out of one second, so neither the program nor the child
    // it leaves can end by itself while the test looks.
    CScopedEnv envSleep("VTR_RECORDING_SLEEP", "600");
    CScopedEnv envLinger("VTR_RECORDING_LINGER", "600");
    SKillGroupAtEnd killAtEnd;
    CCommandRunner const runner(m_settings);
    SCommandOptions options;
    options.m_uiTimeoutSeconds = 1;
    SCommandResult const result = runner.Run(ECommand::Ifup, {"eth0"}, options);
    // Set before the first check, because a failed ASSERT leaves the test at once and the group
    // must still be killed.
    killAtEnd.m_iGroup = result.m_iProcessId;
    EXPECT_TRUE(result.m_fStarted);
    EXPECT_TRUE(result.m_fTimedOut);
    EXPECT_FALSE(result.m_fExited);
    EXPECT_EQ(result.m_iSignal, SIGKILL);
    EXPECT_FALSE(result.Succeeded());
    ASSERT_EQ(Calls().size(), 1u); // it did start and was waiting
    // The process id doubles as the group id: the command leads a group of its own, which is what
    // lets LiveMembersOf and the final kill use this number.
    EXPECT_EQ(Calls()[0].m_iGroup, result.m_iProcessId);
    // The child it left behind goes too; the kill is sent at once, but its delivery is
    // not, so this waits a bounded while.
    std::vector<int> viLive = LiveMembersOf(result.m_iProcessId);
    // At most 500 waits of 20 ms, so about ten seconds before a survivor counts as a failure.
    for (int i = 0; i < 500 && !viLive.empty(); ++i)
    {
        usleep(20000);
        viLive = LiveMembersOf(result.m_iProcessId);
    }
    // The message is evaluated only when the check fails, and then the vector has a first element.
    EXPECT_TRUE(viLive.empty()) << "first survivor: " << viLive.front();
}

TEST_F(CommandRunner, TheWaitEndsWithTheProgramNotWithItsOutput)
{
    // ifup leaves a DHCP client running that may hold the output pipe open for good.
    CScopedEnv envLinger("VTR_RECORDING_LINGER", "600");
    // Here the lingering child is meant to survive the run, so the test has to end it itself.
    SKillGroupAtEnd killAtEnd;
    CCommandRunner const runner(m_settings);
    SCommandOptions options;
    // Shorter than the 600 seconds of the child: a runner that waited for the end of the output
    // would reach this time-out and fail the next checks.
    options.m_uiTimeoutSeconds = 60;
    SCommandResult const result = runner.Run(ECommand::Ifup, {"eth0"}, options);
    killAtEnd.m_iGroup = result.m_iProcessId;
    EXPECT_FALSE(result.m_fTimedOut);
    EXPECT_TRUE(result.Succeeded()) << result.Describe();
}

TEST_F(CommandRunner, OutputIsCapturedUpToTheBound)
{
    std::string const sOutput =
        "eth0      Link encap:Ethernet\n"
        "          inet 10.1.2.3 netmask 255.255.254.0 broadcast 10.1.3.255\n";
    CScopedEnv env("VTR_RECORDING_OUTPUT", sOutput);
    CCommandRunner const runner(m_settings);
    SCommandResult result = runner.Run(ECommand::Ifconfig, {"eth0"});
    EXPECT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_EQ(result.m_sOutput, sOutput);
    EXPECT_FALSE(result.m_fOutputCut);

    SCommandOptions options;
    // Ten bytes are "eth0" and the six blanks after it. A cut output is flagged but does not make
    // the command a failure.
    options.m_uiMaxOutput = 10;
    result = runner.Run(ECommand::Ifconfig, {"eth0"}, options);
    EXPECT_TRUE(result.Succeeded()) << result.Describe();
    EXPECT_EQ(result.m_sOutput, sOutput.substr(0, 10));
    EXPECT_TRUE(result.m_fOutputCut);
}

TEST_F(CommandRunner, MuchInputAndOutputAtOnceDoNotStall)
{
    // The stand-in echoes as it reads: a runner that wrote all input before reading any
    // output, or stopped reading at the bound, would hang until the time-out.
    CScopedEnv env("VTR_RECORDING_ECHO", "1");
    std::string sInput;
    for (unsigned int i = 0; i < (1u << 20); ++i)
        sInput.push_back(static_cast<char>('a' + i % 26));
    CCommandRunner const runner(m_settings);
    SCommandOptions options;
    options.m_sInput = sInput;
    options.m_uiMaxOutput = 1000;
    options.m_uiTimeoutSeconds = 60;
    SCommandResult const result = runner.Run(ECommand::Lpr, {"-PPrint"}, options);
    EXPECT_FALSE(result.m_fTimedOut);
    EXPECT_TRUE(result.Succeeded()) << result.Describe();
    // The result keeps the first 1000 bytes, while the recorded input below must be the whole
    // megabyte, so the runner has to go on emptying the pipe after the bound.
    EXPECT_EQ(result.m_sOutput, sInput.substr(0, 1000));
    EXPECT_TRUE(result.m_fOutputCut);
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Calls()[0].m_sInput == sInput);
}

TEST_F(CommandRunner, AProgramThatStopsReadingIsReportedAndDoesNotEndTheController)
{
    CScopedEnv env("VTR_RECORDING_NOINPUT", "1");
    CCommandRunner const runner(m_settings);
    SCommandOptions options;
    // Four MiB do not fit into the pipe, so the runner is still writing when the program ends
    // without reading.
    options.m_sInput = std::string(4 << 20, 'm');
    SCommandResult const result = runner.Run(ECommand::Sendmail, {"a@example.invalid"}, options);
    // Still here: the broken pipe did not end this process.
    EXPECT_TRUE(result.m_fExited);
    EXPECT_EQ(result.m_iExitStatus, 0);
    EXPECT_TRUE(result.m_fInputCut);
    // The status is 0, yet the run does not count as a success because part of the input was never
    // delivered.
    EXPECT_FALSE(result.Succeeded());
    // A runner that blocks SIGPIPE while it writes must also take the signal away again. One left
    // pending would end the process as soon as the signal is unblocked.
    sigset_t setPending;
    sigpending(&setPending);
    EXPECT_EQ(sigismember(&setPending, SIGPIPE), 0);
}

TEST_F(CommandRunner, TheControllersDescriptorsStayWithTheController)
{
    int const fdLeak = open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    // Numbers 0 to 2 are the standard streams, which a command has open anyway, so a lower number
    // could not show a leak.
    ASSERT_GE(fdLeak, 3);
    // Closes the descriptor on each way out, including a failed ASSERT below.
    struct SClose
    {
        int m_fd;
        ~SClose() { close(m_fd); }
    } closeAtEnd{fdLeak};
    CCommandRunner const runner(m_settings);
    EXPECT_TRUE(runner.Run(ECommand::Ifup, {"eth0"}).Succeeded());
    ASSERT_EQ(Calls().size(), 1u);
    std::istringstream fds(Calls()[0].m_sDescriptors);
    // The recorded list is plain numbers separated by blanks; the loop ends when no further number
    // can be read.
    for (int fd = 0; fds >> fd;)
        EXPECT_NE(fd, fdLeak) << "open in the command: " << Calls()[0].m_sDescriptors;
}

TEST_F(ClockSetter, TheHardwareClockFollowsThroughTheRunnerAndItsFailureIsReported)
{
    struct SCase
    {
        char const* m_pszName;
        char const* m_pszExit;
        bool m_fMissing;
        bool m_fLocal;
        bool m_fSucceeds;
    };
    SCase const aCases[] = {
        {"status 0", "0", false, false, true},
        {"status 0, local time", "0", false, true, true},
        {"status 1", "1", false, false, false},
        {"status 1, local time", "1", false, true, false},
        {"program missing", "0", true, false, false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::filesystem::remove(m_sLog);
        // This file sets no command but hwclock, so the others keep the board's real programs.
        // Nothing but the clock setter should be run with these settings.
        WriteFile(m_folder / "clock.settings",
                  "clock.system = off\ncommand.hwclock = " +
                      (c.m_fMissing ? m_folder / "missing" : m_sStandIn) + "\n");
        CPcSettings settings;
        ASSERT_TRUE(settings.Load(m_folder / "clock.settings"));
        ASSERT_FALSE(settings.SetsSystemClock());
        CScopedEnv env("VTR_RECORDING_EXIT", c.m_pszExit);
        CClockSetter const setter(settings);
        // tm counts years from 1900 and months from 0, so this is 17 May 2031, 09:00. The -1
        // leaves it to the C library to find out whether summer time applies.
        std::tm tmLocal{};
        tmLocal.tm_year = 2031 - 1900;
        tmLocal.tm_mon = 4;
        tmLocal.tm_mday = 17;
        tmLocal.tm_hour = 9;
        tmLocal.tm_isdst = -1;
        // Both ways of giving the time are tried; 1'950'000'000 is 17 October 2031, 10:40 UTC.
        SClockResult const result =
            c.m_fLocal ? setter.SetLocalTime(tmLocal) : setter.SetTime(1'950'000'000);
        // With the system clock skipped, success depends on the hardware clock command alone.
        EXPECT_TRUE(result.m_fSystemSkipped);
        EXPECT_FALSE(result.m_fSystemSet);
        EXPECT_EQ(result.Succeeded(), c.m_fSucceeds) << result.Describe();
        if (!c.m_fSucceeds)
        {
            EXPECT_NE(result.Describe().find("hardware clock not set"), std::string::npos)
                << result.Describe();
        }
        std::vector<SRecordedCall> const vCalls = Calls();
        // A program that is missing cannot log anything, so the failure has to come from the
        // runner's start error.
        if (c.m_fMissing)
            EXPECT_TRUE(vCalls.empty());
        else
        {
            ASSERT_EQ(vCalls.size(), 1u);
            // The same single argument is expected for both ways: the time itself is not passed to
            // the command.
            EXPECT_EQ(vCalls[0].m_vsArgv, (std::vector<std::string>{m_sStandIn, "--systohc"}));
        }
    }
}
