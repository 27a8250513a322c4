/*
 * Exercises CPcSettings by writing small settings files into temporary folders, loading them and
 * reading the values back through its getters. One table of cases, with a getter for each key,
 * drives the tests of the defaults, of the list of keys, of a full file and of a partial one. The
 * other tests cover refused lines, the accepted form of a line, relative paths, and the rule that
 * a failed load leaves the object as it was. Loading only fills the object; Apply is a later step
 * that changes the time scale shared by the whole process. The last test loads the sample file
 * itself and checks where its paths and ports point.
 */
#include "pcsettings.h"
#include "pctestsupport.h"
#include "tmtimer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "accesscode_ref.inc"

using NPcTest::CTempFolder;
using NPcTest::WriteFile;

namespace
{
using TGetter = std::function<std::string(CPcSettings const&)>;

// The lambda captures the enumerator by value, because the getter is kept in a static table and
// runs long after this call has returned.
TGetter DeviceOf(EDevice e)
{
    return [e](CPcSettings const& s) { return s.Device(e); };
}
TGetter ProgramOf(ECommand e)
{
    return [e](CPcSettings const& s) { return s.Program(e); };
}
// Spells a switch as the settings file does, so that a bool getter can be compared with the
// table's text.
std::string OnOff(bool f)
{
    return f ? "on" : "off";
}

// One row per key, with all values as text so that paths, numbers and switches share one
// comparison. The file's text and the expected text are separate because a getter may format
// differently: time.scale is written "60", but std::to_string of the double gives "60.000000".
struct SKeyCase
{
    char const* m_pszKey;
    char const* m_pszBoard;    // the board's value, as the controller uses it
    char const* m_pszInFile;   // a value of a settings file
    char const* m_pszFromFile; // what the controller then uses
    TGetter m_fnGet;
};

// The board's values are those of its system: its device files, its tools, the instrument
// link's ports. Every key appears once.
std::vector<SKeyCase> const& KeyCases()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The paths meant for the file are absolute, since a relative one would come back with the
    // file's folder in front. The idle timeout of 0 is a legal value here, although 9 is refused
    // further down.
    static std::vector<SKeyCase> const s_vCases = {
        {"root", "/", "/srv/run/root", "/srv/run/root", [](auto& s) { return s.Root(); }},
        {"device.chain", "/dev/ttyAM1", "/dev/pts/41", "/dev/pts/41",
         DeviceOf(EDevice::ModuleChain)},
        {"device.terminal", "/dev/ttyAM0", "/dev/pts/42", "/dev/pts/42",
         DeviceOf(EDevice::Terminal)},
        {"device.lcd", "/dev/lcd", "/srv/run/lcd", "/srv/run/lcd", DeviceOf(EDevice::Lcd)},
        {"device.keypad", "/dev/kpd", "/srv/run/kpd", "/srv/run/kpd", DeviceOf(EDevice::Keypad)},
        {"device.interconnect_in", "/dev/interconnect_in", "/srv/run/ic_in", "/srv/run/ic_in",
         DeviceOf(EDevice::InterconnectIn)},
        {"device.interconnect_out", "/dev/interconnect_out", "/srv/run/ic_out", "/srv/run/ic_out",
         DeviceOf(EDevice::InterconnectOut)},
        {"device.printer", "/dev/usb/lp0", "/srv/run/lp0", "/srv/run/lp0",
         DeviceOf(EDevice::Printer)},
        {"device.usb_disk", "/dev/sda", "/srv/run/sda", "/srv/run/sda", DeviceOf(EDevice::UsbDisk)},
        {"device.usb_partition", "/dev/sda1", "/srv/run/sda1", "/srv/run/sda1",
         DeviceOf(EDevice::UsbPartition)},
        {"command.ifup", "/sbin/ifup", "/srv/bin/a", "/srv/bin/a", ProgramOf(ECommand::Ifup)},
        {"command.ifdown", "/sbin/ifdown", "/srv/bin/b", "/srv/bin/b", ProgramOf(ECommand::Ifdown)},
        {"command.ifconfig", "/sbin/ifconfig", "/srv/bin/c", "/srv/bin/c",
         ProgramOf(ECommand::Ifconfig)},
        {"command.hwclock", "/sbin/hwclock", "/srv/bin/d", "/srv/bin/d",
         ProgramOf(ECommand::Hwclock)},
        {"command.lpr", "/usr/bin/lpr", "/srv/bin/e", "/srv/bin/e", ProgramOf(ECommand::Lpr)},
        {"command.sendmail", "/usr/sbin/sendmail", "/srv/bin/f", "/srv/bin/f",
         ProgramOf(ECommand::Sendmail)},
        {"command.mount", "/bin/mount", "/srv/bin/g", "/srv/bin/g", ProgramOf(ECommand::Mount)},
        {"command.umount", "/bin/umount", "/srv/bin/h", "/srv/bin/h", ProgramOf(ECommand::Umount)},
        {"command.ping", "/bin/ping", "/srv/bin/i", "/srv/bin/i", ProgramOf(ECommand::Ping)},
        {"command.sync", "/bin/sync", "/srv/bin/j", "/srv/bin/j", ProgramOf(ECommand::Sync)},
        {"command.timeout", "30", "5", "5",
         [](auto& s) { return std::to_string(s.CommandTimeoutSeconds()); }},
        {"net.address", "0.0.0.0", "127.0.0.1", "127.0.0.1",
         [](auto& s) { return s.ListenAddress(); }},
        {"net.udp_port", "7", "17007", "17007",
         [](auto& s) { return std::to_string(s.DiscoveryPort()); }},
        {"net.tcp_port", "1040", "11040", "11040",
         [](auto& s) { return std::to_string(s.LinkPort()); }},
        {"net.broadcast", "on", "off", "off",
         [](auto& s) { return OnOff(s.DiscoveryBroadcast()); }},
        {"net.idle_timeout", "60", "0", "0",
         [](auto& s) { return std::to_string(s.LinkIdleSeconds()); }},
        {"mail.domain", "localdomain", "lab.example", "lab.example",
         [](auto& s) { return s.MailDomain(); }},
        {"time.scale", "1.000000", "60", "60.000000",
         [](auto& s) { return std::to_string(s.TimeScale()); }},
        {"clock.system", "on", "off", "off", [](auto& s) { return OnOff(s.SetsSystemClock()); }},
        {"access.service", s_pszServiceSetting, s_pszQualityTestSetting, s_pszQualityTestSetting,
         [](auto& s) { return s.ServiceModeCode().Format(); }},
        {"access.qualitytest", s_pszQualityTestSetting, s_pszServiceSetting, s_pszServiceSetting,
         [](auto& s) { return s.QualityTestModeCode().Format(); }},
    };
    return s_vCases;
}

// A file whose lines 1 and 2 set two values and whose line 3 is the one under test.
std::string FileWithThirdLine(std::string const& sLine)
{
    return "net.tcp_port = 11040\n# a comment\n" + sLine + "\ntime.scale = 60\n";
}
} // namespace

TEST(PcSettings, DefaultsAreTheBoardsValues)
{
    CPcSettings const settings;
    for (SKeyCase const& c : KeyCases())
        EXPECT_EQ(c.m_fnGet(settings), c.m_pszBoard) << c.m_pszKey;
    // An empty path is how the object says that no file has been loaded.
    EXPECT_TRUE(settings.LoadedFrom().empty());
}

TEST(PcSettings, EveryKeyIsTestedHere)
{
    // Comparing sets ignores the order and fails if a key is missing on either side. A row entered
    // twice would vanish in the set, but AFileSetsEveryKey would then write that key twice and its
    // load would be refused as "set twice".
    std::set<std::string> setTested;
    for (SKeyCase const& c : KeyCases())
        setTested.insert(c.m_pszKey);
    std::vector<std::string> const vsKeys = CPcSettings::KeyNames();
    EXPECT_EQ(setTested, std::set<std::string>(vsKeys.begin(), vsKeys.end()));
}

TEST(PcSettings, AFileSetsEveryKey)
{
    CTempFolder folder;
    std::string sText;
    for (SKeyCase const& c : KeyCases())
        sText += std::string(c.m_pszKey) + " = " + c.m_pszInFile + "\n";
    WriteFile(folder / "all.settings", sText);

    CPcSettings settings;
    std::string sError;
    // A fatal check, since after a failed load every row below would fail as well and bury the
    // reason in sError.
    ASSERT_TRUE(settings.Load(folder / "all.settings", &sError)) << sError;
    for (SKeyCase const& c : KeyCases())
        EXPECT_EQ(c.m_fnGet(settings), c.m_pszFromFile) << c.m_pszKey;
    EXPECT_TRUE(settings.KeysLeftAtDefault().empty());
    EXPECT_EQ(settings.LoadedFrom(), folder / "all.settings");
}

TEST(PcSettings, KeysAFileLeavesOutKeepTheBoardsValuesAndAreListed)
{
    CTempFolder folder;
    WriteFile(folder / "some.settings", "net.tcp_port = 11040\nclock.system = off\n");
    CPcSettings settings;
    ASSERT_TRUE(settings.Load(folder / "some.settings"));
    std::vector<std::string> const& vsLeft = settings.KeysLeftAtDefault();
    for (SKeyCase const& c : KeyCases())
    {
        // Only the two keys written above count as set. For them the file's value is expected, for
        // the rest the board's.
        bool const fSet =
            std::string(c.m_pszKey) == "net.tcp_port" || std::string(c.m_pszKey) == "clock.system";
        EXPECT_EQ(c.m_fnGet(settings), fSet ? c.m_pszFromFile : c.m_pszBoard) << c.m_pszKey;
        // Checks both directions at once: a key must be in the list if the file left it out, and
        // must not be there if the file set it.
        EXPECT_EQ(std::find(vsLeft.begin(), vsLeft.end(), c.m_pszKey) != vsLeft.end(), !fSet)
            << c.m_pszKey;
    }
}

TEST(PcSettings, ABadLineIsRejectedWithItsNumberAndChangesNothing)
{
    struct SCase
    {
        // A std::string and not a char pointer, because one case holds a zero byte in the middle.
        std::string m_sLine;
        char const* m_pszWhy;
    };
    std::vector<SCase> const vCases = {
        {"bogus.key = 1", "unknown key"},
        {"command.reboot = /sbin/reboot", "unknown key"},
        {"Root = /srv", "unknown key"},
        {"device.chain /dev/pts/1", "not a \"key = value\" line"},
        {"= /srv", "no key"},
        {"root =", "no value"},
        {"root =   ", "no value"},
        {std::string("root = /srv\0/x", 14), "not a \"key = value\" line"},
        {"net.udp_port = 0", "bad value"},
        {"net.udp_port = 65536", "bad value"},
        {"net.udp_port = 7x", "bad value"},
        {"net.udp_port = -7", "bad value"},
        {"net.udp_port = 0x10", "bad value"},
        {"net.udp_port = 10 40", "bad value"},
        {"net.tcp_port = 1040", "set twice"},
        {"net.address = localhost", "bad value"},
        {"net.address = 127.0.0.256", "bad value"},
        {"net.broadcast = maybe", "bad value"},
        {"clock.system = 2", "bad value"},
        {"time.scale = 0", "bad value"},
        {"time.scale = -2", "bad value"},
        {"time.scale = inf", "bad value"},
        {"time.scale = nan", "bad value"},
        {"time.scale = 1e999", "bad value"},
        {"time.scale = 1,5", "bad value"},
        {"time.scale = fast", "bad value"},
        {"command.timeout = 0", "bad value"},
        {"command.timeout = 3601", "bad value"},
        {"command.timeout = 1.5", "bad value"},
        // Shorter than two of the desktop program's polls would drop a live one.
        {"net.idle_timeout = 9", "bad value"},
        {"net.idle_timeout = 86401", "bad value"},
        // It ends the mail header's sender address: nothing that could start another line.
        {"mail.domain = a b", "bad value"},
        {"mail.domain = -x", "bad value"},
    };
    CTempFolder folder;
    std::string const sPath = folder / "bad.settings";
    for (SCase const& c : vCases)
    {
        // The checks below don't print the line under test, so the trace names it when one fails.
        SCOPED_TRACE(c.m_sLine);
        WriteFile(sPath, FileWithThirdLine(c.m_sLine));
        // A new object for each case, so that the defaults checked below can't be left over from
        // an earlier turn.
        CPcSettings settings;
        std::string sError;
        EXPECT_FALSE(settings.Load(sPath, &sError));
        // The message must begin its position with the path and the line number, counted from 1
        // and with the comment line included.
        EXPECT_NE(sError.find(sPath + ":3: "), std::string::npos) << sError;
        EXPECT_NE(sError.find(c.m_pszWhy), std::string::npos) << sError;
        // Line 1 was good, but a file is taken whole or not at all.
        EXPECT_EQ(settings.LinkPort(), 1040);
        EXPECT_EQ(settings.TimeScale(), 1.0);
        EXPECT_TRUE(settings.LoadedFrom().empty());
    }
}

TEST(PcSettings, AFailedLoadKeepsWhatWasLoadedBefore)
{
    CTempFolder folder;
    WriteFile(folder / "good.settings", "net.tcp_port = 11040\nroot = /srv/run\n");
    // The first line is valid on purpose: a loader that stored values as it read them would leave
    // the port at 2000 instead of 11040.
    WriteFile(folder / "bad.settings", "net.tcp_port = 2000\nwhat is this\n");
    CPcSettings settings;
    ASSERT_TRUE(settings.Load(folder / "good.settings"));
    // Two kinds of failure, a file with a bad line and one that doesn't exist. Both must name the
    // path, but no line number is asked for, as a missing file has none.
    for (std::string const& sPath : {folder / "bad.settings", folder / "missing.settings"})
    {
        SCOPED_TRACE(sPath);
        std::string sError;
        EXPECT_FALSE(settings.Load(sPath, &sError));
        EXPECT_NE(sError.find(sPath), std::string::npos) << sError;
        EXPECT_EQ(settings.LinkPort(), 11040);
        EXPECT_EQ(settings.Root(), "/srv/run");
        EXPECT_EQ(settings.LoadedFrom(), folder / "good.settings");
    }
}

TEST(PcSettings, BlanksCommentsAndLineEndsAroundTheValues)
{
    CTempFolder folder;
    // The port line has blanks in front, a tab after the sign and a carriage return before the
    // newline. All must be trimmed, since a number with anything behind it, such as "7x", is a bad
    // value. The last line has no newline, so its switch shows that the end of the file also ends
    // a line.
    WriteFile(folder / "form.settings", "# comment\n"
                                        "   # indented comment = with a sign\n"
                                        "\n"
                                        "\t \n"
                                        "net.tcp_port=2000\n"
                                        "  net.udp_port   =\t2001  \r\n"
                                        "command.lpr = /path with blanks/lpr #2\n"
                                        "net.broadcast = off");
    CPcSettings settings;
    std::string sError;
    ASSERT_TRUE(settings.Load(folder / "form.settings", &sError)) << sError;
    EXPECT_EQ(settings.LinkPort(), 2000);
    EXPECT_EQ(settings.DiscoveryPort(), 2001);
    // "#" inside a value belongs to it: a file name may hold one.
    EXPECT_EQ(settings.Program(ECommand::Lpr), "/path with blanks/lpr #2");
    EXPECT_FALSE(settings.DiscoveryBroadcast());
}

TEST(PcSettings, RelativePathsAreTakenFromTheFilesFolder)
{
    CTempFolder folder;
    // The settings file lies one level down, so that "../kpd" still ends up inside the temporary
    // folder.
    std::filesystem::create_directories(folder.Path() / "run");
    std::string const sFile = folder / "run/pc.settings";
    // Four values are relative, and the last is absolute and must come back unchanged.
    WriteFile(sFile, "root = sysroot\n"
                     "command.ifup = bin/ifup\n"
                     "device.lcd = ./dev/../dev/lcd\n"
                     "device.keypad = ../kpd\n"
                     "command.lpr = /abs/lpr\n");
    std::string const sRun = folder / "run";
    // The same file named from the working directory. Both spellings must give the same absolute
    // results, so the base has to be the file's folder made absolute and not the text that was
    // passed to Load.
    std::string const sRelative =
        std::filesystem::relative(sFile, std::filesystem::current_path()).string();
    ASSERT_FALSE(std::filesystem::path(sRelative).is_absolute());
    for (std::string const& sPath : {sFile, sRelative})
    {
        SCOPED_TRACE(sPath);
        CPcSettings settings;
        std::string sError;
        ASSERT_TRUE(settings.Load(sPath, &sError)) << sError;
        EXPECT_EQ(settings.Root(), sRun + "/sysroot");
        EXPECT_EQ(settings.Program(ECommand::Ifup), sRun + "/bin/ifup");
        // "./dev/../dev/lcd" is reduced to "dev/lcd" although no dev folder was created here, so
        // the result must not depend on that folder being there.
        EXPECT_EQ(settings.Device(EDevice::Lcd), sRun + "/dev/lcd");
        EXPECT_EQ(settings.Device(EDevice::Keypad), folder / "kpd");
        EXPECT_EQ(settings.Program(ECommand::Lpr), "/abs/lpr");
    }
}

TEST(PcSettings, ApplySetsTheTimeScaleOfTheTimers)
{
    // The time scale belongs to the process, so a changed value would speed up the timers of later
    // tests. The old value is read when the object is made, and the destructor puts it back even
    // if an ASSERT leaves the test early.
    struct SRestore
    {
        double m_dOld = ::TimeScale();
        ~SRestore() { SetTimeScale(m_dOld); }
    } restore;
    CTempFolder folder;
    WriteFile(folder / "fast.settings", "time.scale = 60\n");
    CPcSettings settings;
    ASSERT_TRUE(settings.Load(folder / "fast.settings"));
    // Set between Load and Apply, so that the 60 found at the end can only come from Apply and not
    // from a side effect of Load.
    SetTimeScale(1.0);
    settings.Apply();
    EXPECT_EQ(::TimeScale(), 60.0);
}

// The sample that PC runs copy into their run folder: it must set every key, and every
// path it names must lie in the run folder, or a run would use the machine's own devices,
// files, tools or clock.
TEST(PcSettings, TheSampleForPcRunsKeepsOffTheMachine)
{
    std::string const sSample = VTR_SAMPLE_SETTINGS;
    CPcSettings settings;
    std::string sError;
    ASSERT_TRUE(settings.Load(sSample, &sError)) << sError;
    // The message is only evaluated when the check fails, and then the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(settings.KeysLeftAtDefault().empty())
        << "first key left out: " << settings.KeysLeftAtDefault().front();

    // The closing slash makes the comparison stop at a whole folder name: without it, a path in
    // "/x/run2" would pass as lying in "/x/run".
    std::string const sFolder = std::filesystem::path(sSample).parent_path().string() + "/";
    std::vector<std::string> vsPaths{settings.Root()};
    // Counting and casting relies on the enumerators running from 0 to g_nDevices - 1 without
    // gaps. A new device is then covered without a change here; the commands work the same way.
    for (std::size_t i = 0; i < g_nDevices; ++i)
        vsPaths.push_back(settings.Device(static_cast<EDevice>(i)));
    for (std::size_t i = 0; i < g_nCommands; ++i)
        vsPaths.push_back(settings.Program(static_cast<ECommand>(i)));
    // rfind with position 0 can match only at the start, so this is a prefix test. It works on
    // plain text because Load has already resolved "..": a sample value of "../kpd" would show up
    // as a path outside the folder.
    for (std::string const& sPath : vsPaths)
        EXPECT_EQ(sPath.rfind(sFolder, 0), 0u) << sPath;

    EXPECT_FALSE(settings.SetsSystemClock());
    EXPECT_FALSE(settings.DiscoveryBroadcast());
    // The loopback address keeps the listener out of reach of other machines, and the ports must
    // differ from the board's defaults of 7 and 1040.
    EXPECT_EQ(settings.ListenAddress(), "127.0.0.1");
    EXPECT_NE(settings.DiscoveryPort(), 7);
    EXPECT_NE(settings.LinkPort(), 1040);
}
