// The set-up menu on a real virtual console: each case is a key script from the set-up key
// on, the prompts it shows (line 1 of every screen the console asked for a key on) and what
// the options hold afterwards. The network and clock commands go to the recording stand-in
// under a root folder of the test's own; the machine's clock and network are never touched.
#include "controllerconsole.h"
#include "pctestsupport.h"
#include "scriptedconsole.h"
#include "setupoptions.h"
#include "setupscope.h"
#include "sharedsetup.h"
#include "units.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using namespace NConsoleTest;
using NPcTest::CScopedEnv;
using NPcTest::CTempFolder;
using NPcTest::ReadRecordedCalls;
using NPcTest::SRecordedCall;
using NPcTest::WriteFile;

std::string const csStatic = "auto eth0\niface eth0 inet static\n";
std::string const csDhcp = "auto eth0\niface eth0 inet dhcp\n";
std::string const csLease = "eth0: flags=4163<UP>\n"
                            "        inet 10.1.2.3  netmask 255.255.255.0  broadcast 10.1.2.255\n";

// Puts the menu between a pipe that carries the keys and a console that records the screens, with
// files and commands redirected through CPcSettings. SetUp also replaces process-wide state, the
// selections' shared set-up and g_fIsSpumex, which TearDown puts back.
class SetupMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sStandIn = VTR_RECORDING_COMMAND;
        // GTEST_SKIP returns from SetUp, so the test body does not run, but TearDown still does
        // and meets members that were not set up.
        if (m_sStandIn.empty() || !std::filesystem::exists(m_sStandIn))
            GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
        std::filesystem::create_directories(m_Folder.Path() / "root/etc/network");
        std::filesystem::create_directories(m_Folder.Path() / "root/etc/ssmtp");
        // Each command under its own name, so that the calls tell which one ran.
        std::filesystem::create_directories(m_Folder.Path() / "bin");
        // The names are relative. The checks look for the results under m_Folder, so they rely on
        // these being resolved against the settings file's folder.
        std::string sSettings = "root = root\nclock.system = off\n";
        for (char const* psz : {"ifup", "ifdown", "ifconfig", "hwclock"})
        {
            // The links all lead to one program; the name it was called by is what CommandNames
            // later takes from the recorded argv[0].
            std::filesystem::create_symlink(m_sStandIn, m_Folder.Path() / "bin" / psz);
            sSettings += std::string("command.") + psz + " = bin/" + psz + "\n";
        }
        WriteFile(m_Folder / "test.settings", sSettings);
        ASSERT_TRUE(CPcSettings::Instance().Load(m_Folder / "test.settings"));
        Interfaces(csStatic);

        // The old pointer is kept because the new one refers to an object of this fixture, which
        // is gone after the test.
        m_pSavedSelections = SUnitSelections::Instance()->m_pSharedSetup;
        SUnitSelections::Instance()->m_pSharedSetup = m_pShared.get();
        Options().Bind(m_pShared.get());
        m_fSavedSpumex = g_fIsSpumex;
        g_fIsSpumex = true;

        int aiPipe[2];
        // Non-blocking, so that emptying the pipe in FreshConsole ends instead of waiting for a
        // key; close-on-exec, so that the commands the menu starts do not inherit the ends.
        ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK), 0);
        m_iRead = aiPipe[0];
        m_iWrite = aiPipe[1];
        FreshConsole();
    }
    // A console of its own for each script, with nothing left in the pipe.
    void FreshConsole()
    {
        // The controller console was built on a raw pointer to the virtual one, so it is dropped
        // first and built last.
        m_pConsole.reset();
        m_pVirtual.reset();
        char c;
        // Keys that an earlier script left unread would otherwise be taken as the first keys of
        // the next one.
        while (::read(m_iRead, &c, 1) == 1)
        {
        }
        m_pVirtual = std::make_unique<CScriptedConsole>(m_iRead, m_iWrite, &m_pTask->m_sScreenData,
                                                        m_pTask->m_ScrSystem);
        m_pConsole = std::make_unique<CControllerConsole>(m_pVirtual.get());
    }
    void TearDown() override
    {
        m_pConsole.reset();
        m_pVirtual.reset();
        // Still -1 if SetUp ended before the pipe was made; both ends are opened together, so one
        // test covers both.
        if (m_iWrite >= 0)
        {
            ::close(m_iWrite);
            ::close(m_iRead);
        }
        g_fIsSpumex = m_fSavedSpumex;
        SUnitSelections::Instance()->m_pSharedSetup = m_pSavedSelections;
        // The loaded settings name paths in this test's temporary folder and must not reach a
        // later test.
        CPcSettings::Instance().SetDefaults();
    }

    void Interfaces(std::string const& sText) const
    {
        WriteFile(m_Folder / "root/etc/network/interfaces", sText);
    }
    SSetupOptions& Options() const { return m_Scope.Options(); }
    SSharedSetup& Shared() const { return *m_pShared; }
    int Run(std::string const& sKeys, int iChamber)
    {
        // The whole script is in the pipe before Edit starts, so no second thread is needed. A
        // script has to end in Done or Escape for Edit to return; the cases below expect 1 after
        // Done and 0 after Escape.
        m_pVirtual->Write(sKeys);
        return Options().Edit(*m_pConsole, iChamber);
    }
    // Line 1 of every screen recorded, a prompt shown again after another only once.
    std::vector<std::string> Prompts() const
    {
        std::vector<std::string> vs;
        for (TScreen const& s : m_pVirtual->m_aScreens)
        {
            std::string sLine = s[2];
            // On a blank line find_last_not_of gives npos, and npos + 1 is 0, so the whole line is
            // erased and an empty string remains.
            sLine.erase(sLine.find_last_not_of(' ') + 1);
            // Compared with the last prompt kept, not with all of them: three Change keys on
            // "Set-up Type?" give one entry, but coming back to it after a group gives another.
            if (vs.empty() || vs.back() != sLine)
                vs.push_back(sLine);
        }
        return vs;
    }
    std::vector<SRecordedCall> Calls() const { return ReadRecordedCalls(m_sLog); }

    CTempFolder m_Folder;
    std::string m_sStandIn;
    // The order of these members counts: the log path needs m_Folder, and the environment variable
    // below needs the log path.
    std::string m_sLog = m_Folder / "calls.log";
    CScopedEnv m_EnvLog{"VTR_RECORDING_LOG", m_sLog};
    CFakeClock m_Clock{100000};
    CSetupScope m_Scope;
    std::unique_ptr<SSharedSetup> m_pShared = std::make_unique<SSharedSetup>();
    SSharedSetup* m_pSavedSelections = nullptr;
    bool m_fSavedSpumex = false;
    std::unique_ptr<STaskUIShared> m_pTask = std::make_unique<STaskUIShared>();
    std::unique_ptr<CScriptedConsole> m_pVirtual;
    // Declared after m_pVirtual and so destroyed before it, the same order as in TearDown.
    std::unique_ptr<CControllerConsole> m_pConsole;
    int m_iRead = -1;
    int m_iWrite = -1;
};

// One-letter names keep the key scripts below readable: Enter, Done, Escape and Change.
std::string const E = csEnter;
std::string const D = csDone;
std::string const X = csEscape;
std::string const C = csChange;

using TCheck = std::function<void(SSetupOptions&, SSharedSetup&, std::string const& sRoot,
                                  std::vector<SRecordedCall> const&)>;

// One row of the table: the state to start from, the keys, and what must come out. The loop at the
// end of KeyScriptsWalkTheGroups applies the fields to fresh options.
struct SMenuCase
{
    char const* m_pszName;
    int m_iChamber;
    // Copied to g_fIsSpumex for the run. The foam prompts also depend on the chamber: 10 has them,
    // 1 and 2000 do not.
    bool m_fFoamBuild;
    // Runs after the defaults are set, so it can change single options. It is called without a
    // test, so a case with nothing to do passes Nothing, not nullptr.
    std::function<void(SSetupOptions&, SSharedSetup&)> m_fnBefore;
    std::string m_sInterfaces;
    std::string m_sIfconfig; // what the ifconfig stand-in prints
    std::string m_sKeys;
    int m_iResult;
    // As Prompts() returns them, with repeats in a row folded into one.
    std::vector<std::string> m_vsPrompts;
    // May be nullptr when the prompts say enough; the loop tests it before the call.
    TCheck m_fnCheck;
};

// The commands that ran, by name, in order.
std::vector<std::string> CommandNames(std::vector<SRecordedCall> const& vCalls)
{
    std::vector<std::string> vs;
    for (SRecordedCall const& c : vCalls)
        vs.push_back(std::filesystem::path(c.m_vsArgv.at(0)).filename().string());
    return vs;
}

void Nothing(SSetupOptions&, SSharedSetup&) {}

TEST_F(SetupMenuTest, KeyScriptsWalkTheGroups)
{
    auto const RunPrecision = [](bool fOn)
    {
        // fOn is captured by value because the inner function is stored in the table and called
        // long after RunPrecision has returned.
        return [fOn](SSetupOptions& o, SSharedSetup&)
        {
            o.m_AnalysisParameters.m_tUseRunPrecision.SetValue(fOn ? NNamedValues::eYes
                                                                   : NNamedValues::eNo);
        };
    };
    // How to read the scripts: at "Set-up Type?" Enter opens the analysis group, and one to four
    // Change keys first lead to report, calibration, communications and units. Inside a group
    // Enter alone accepts the value shown, and a typed digit or text before it replaces the value.
    // So E + E + D opens the analysis group, accepts the method and ends at the purges.
    std::vector<SMenuCase> const vCases = {
        {"foam methods, Standard: the method leads to the purges",
         10,
         true,
         Nothing,
         csStatic,
         "",
         E + E + D,
         1,
         {"Set-up Type?", "Analysis Method?", "Number of Purges:"},
         nullptr},
        {"foam methods, method A: the method leads to the cell wall density",
         10,
         true,
         Nothing,
         csStatic,
         "",
         E + "2" + E + D,
         1,
         {"Set-up Type?", "Analysis Method?", "Cell Wall Density:"},
         [](SSetupOptions& o, SSharedSetup&, std::string const&, auto&)
         { EXPECT_EQ(o.m_AnalysisParameters.m_tAnalysisMethod.GetValue(), 4201); }},
        {"1 cm3: no foam methods",
         1,
         true,
         Nothing,
         csStatic,
         "",
         E + D,
         1,
         {"Set-up Type?", "Number of Purges:"},
         nullptr},
        {"2000 cm3: no foam methods",
         2000,
         true,
         Nothing,
         csStatic,
         "",
         E + D,
         1,
         {"Set-up Type?", "Number of Purges:"},
         nullptr},
        {"a build without the foam methods",
         10,
         false,
         Nothing,
         csStatic,
         "",
         E + D,
         1,
         {"Set-up Type?", "Number of Purges:"},
         [](SSetupOptions& o, SSharedSetup&, std::string const&, auto&)
         { EXPECT_FALSE(o.m_AnalysisParameters.m_fSpumexMethods); }},
        {"fixed interval: the interval follows",
         1,
         true,
         Nothing,
         csStatic,
         "",
         E + E + E + E + E + "2" + E + D,
         1,
         {"Set-up Type?", "Number of Purges:", "Purge Fill Pressure:", "Number of Cycles:",
          "Cycle Fill Pressure:", "P1, P2 end by?", "Interval time:"},
         nullptr},
        {"equilibration: the rate, then run precision No ends the group",
         1,
         true,
         Nothing,
         csStatic,
         "",
         E + E + E + E + E + "1" + E + E + E + D,
         1,
         {"Set-up Type?", "Number of Purges:", "Purge Fill Pressure:", "Number of Cycles:",
          "Cycle Fill Pressure:", "P1, P2 end by?", "Equilibration Rate:", "Use Run Precision?",
          "Set-up Type?"},
         nullptr},
        {"run precision Yes: the percentage follows",
         1,
         true,
         RunPrecision(true),
         csStatic,
         "",
         E + E + E + E + E + E + E + E + D,
         1,
         {"Set-up Type?", "Number of Purges:", "Purge Fill Pressure:", "Number of Cycles:",
          "Cycle Fill Pressure:", "P1, P2 end by?", "Equilibration Rate:", "Use Run Precision?",
          "Percent Full-Scale:"},
         nullptr},
        {"4 cycles turn run precision off",
         1,
         true,
         RunPrecision(true),
         csStatic,
         "",
         E + E + E + "4" + E + D,
         1,
         {"Set-up Type?",
          "Number of Purges:", "Purge Fill Pressure:", "Number of Cycles:", "Cycle Fill Pressure:"},
         [](SSetupOptions& o, SSharedSetup&, std::string const&, auto&)
         {
             // The case starts with run precision on, and typing 4 switches it off without its
             // prompt being reached. The next case types 5 and keeps it, so the limit lies between
             // the two.
             EXPECT_EQ(o.m_AnalysisParameters.m_tCycleCount.GetValue(), 4);
             EXPECT_EQ(o.m_AnalysisParameters.m_tUseRunPrecision.GetValue(), NNamedValues::eNo);
         }},
        {"5 cycles leave run precision on",
         1,
         true,
         RunPrecision(true),
         csStatic,
         "",
         E + E + E + "5" + E + D,
         1,
         {"Set-up Type?",
          "Number of Purges:", "Purge Fill Pressure:", "Number of Cycles:", "Cycle Fill Pressure:"},
         [](SSetupOptions& o, SSharedSetup&, std::string const&, auto&)
         { EXPECT_EQ(o.m_AnalysisParameters.m_tUseRunPrecision.GetValue(), NNamedValues::eYes); }},
        {"Request Insert No: the current cup's cell volume first",
         10,
         true,
         [](SSetupOptions& o, SSharedSetup&) { o.m_CalibrationData.m_eSampleCup = eLargeInsert; },
         csStatic,
         "",
         C + C + E + "5" + E + D,
         1,
         {"Set-up Type?", "Cell Volume:", "Expansion Volume:"},
         [](SSetupOptions& o, SSharedSetup&, std::string const&, auto&)
         {
             // Volumes are kept per cup. The 5 must land in entry 1, that of the large insert
             // chosen beforehand, and leave entry 0 as it was.
             EXPECT_DOUBLE_EQ(o.m_CalibrationData.m_atCellVolume[1].GetValue(), 5.0);
             EXPECT_NE(o.m_CalibrationData.m_atCellVolume[0].GetValue(), 5.0);
         }},
        {"Request Insert Yes: the insert first",
         10,
         true,
         [](SSetupOptions& o, SSharedSetup&)
         { o.m_ReportOptions.m_tRequestInsert.SetValue(NNamedValues::eYes); },
         csStatic,
         "",
         C + C + E + "3" + E + D,
         1,
         {"Set-up Type?", "Chamber Insert?", "Cell Volume:"},
         [](SSetupOptions& o, SSharedSetup&, std::string const&, auto&)
         { EXPECT_EQ(o.m_CalibrationData.m_eSampleCup, eSmallInsert); }},
        {"DHCP without an address: the request waits until Escape",
         10,
         true,
         Nothing,
         csDhcp,
         "",
         C + C + C + E + E + X,
         0,
         {"Set-up Type?", "IP Address?", "Requesting address"},
         [](SSetupOptions&, SSharedSetup& s, std::string const&, auto& vCalls)
         {
             EXPECT_TRUE(s.m_NetworkInterface.UsingDHCP());
             EXPECT_EQ(CommandNames(vCalls), (std::vector<std::string>{"ifconfig", "ifconfig"}));
         }},
        {"DHCP with an address: the assigned address, then the mail options",
         10,
         true,
         Nothing,
         csDhcp,
         csLease,
         C + C + C + E + E + E + D,
         1,
         {"Set-up Type?", "IP Address?", "Assigned Address:", "E-mail Address:"},
         nullptr},
        {"the mail address refuses blanks and quotes",
         10,
         true,
         Nothing,
         csDhcp,
         csLease,
         C + C + C + E + E + E + "a b\"c@d" + E + D,
         1,
         {"Set-up Type?", "IP Address?", "Assigned Address:", "E-mail Address:", "E-mail Server:"},
         [](SSetupOptions&, SSharedSetup& s, std::string const&, auto&)
         { EXPECT_STREQ(s.m_szEMailAddress, "abc@d"); }},
        {"DHCP chosen: the network restarts and the lease shows",
         10,
         true,
         Nothing,
         csStatic,
         csLease,
         C + C + C + E + "1" + E + E + D,
         1,
         {"Set-up Type?", "IP Address?", "Assigned Address:", "E-mail Address:"},
         [](SSetupOptions&, SSharedSetup& s, std::string const& sRoot, auto& vCalls)
         {
             EXPECT_TRUE(s.m_NetworkInterface.HaveDHCPAddress());
             // ifconfig on opening the group, ifdown and ifup for the restart after the change to
             // DHCP, then ifconfig again to read the lease. Without a change of mode, as in the
             // DHCP cases above, there is no restart.
             EXPECT_EQ(CommandNames(vCalls),
                       (std::vector<std::string>{"ifconfig", "ifdown", "ifup", "ifconfig"}));
             EXPECT_NE(NPcTest::ReadText(sRoot + "/etc/network/interfaces").find("dhcp"),
                       std::string::npos);
         }},
        {"a static address: the file is rewritten and the interface restarted at Done",
         10,
         true,
         Nothing,
         csStatic,
         "",
         C + C + C + E + "2" + E + "10.0.0.7" + E + E + E + D,
         1,
         {"Set-up Type?", "IP Address?",
          "IP Address:", "Subnet Mask:", "Gateway:", "E-mail Address:"},
         [](SSetupOptions&, SSharedSetup& s, std::string const& sRoot, auto& vCalls)
         {
             // No ifconfig follows the restart here: the address was typed, so there is no lease
             // to read.
             EXPECT_EQ(CommandNames(vCalls),
                       (std::vector<std::string>{"ifconfig", "ifdown", "ifup"}));
             EXPECT_STREQ(s.m_NetworkInterface.GetIPAddress(), "10.0.0.7");
             EXPECT_NE(NPcTest::ReadText(sRoot + "/etc/network/interfaces").find("10.0.0.7"),
                       std::string::npos);
         }},
        {"Done inside a group keeps what was changed",
         10,
         true,
         Nothing,
         csStatic,
         "",
         C + E + "2" + E + "2" + D,
         1,
         {"Set-up Type?", "Anls Display Mode?", "Request Sample ID?"},
         [](SSetupOptions& o, SSharedSetup&, std::string const&, auto&)
         {
             EXPECT_EQ(o.m_ReportOptions.m_tDisplayMode.GetValue(), 103);
             // The second "2" is followed by Done without Enter, so Done has to take over the
             // entry still being typed.
             EXPECT_EQ(o.m_ReportOptions.m_tRequestSampleID.GetValue(), NNamedValues::eYes);
         }},
        {"Escape in the report group: the instance as before, the baud rate kept",
         1,
         true,
         Nothing,
         csStatic,
         "",
         E + "5" + E + E + E + E + E + E + E +                 // analysis, 5 purges
             C + C + C + E + E + E + E + E + E + E + "1" + E + // communications, 110 baud
             E + E + E + E +                                   // to the group's end
             C + C + C + E + "2" + E + "2" + E + X,            // report options
         0,
         {"Set-up Type?",
          "Number of Purges:",
          "Purge Fill Pressure:",
          "Number of Cycles:",
          "Cycle Fill Pressure:",
          "P1, P2 end by?",
          "Equilibration Rate:",
          "Use Run Precision?",
          "Set-up Type?",
          "IP Address?",
          "IP Address:",
          "Subnet Mask:",
          "Gateway:",
          "E-mail Address:",
          "E-mail Server:",
          "Baud Rate?",
          "Data Bits?",
          "Stop Bits?",
          "Parity?",
          "Xon/Xoff Protocol?",
          "Set-up Type?",
          "Anls Display Mode?",
          "Request Sample ID?",
          "Request Description?"},
         [](SSetupOptions& o, SSharedSetup& s, std::string const&, auto& vCalls)
         {
             // Purges were set to 5 and their group completed, yet Escape in a later group brings
             // back 10: the undo covers the whole menu visit, not just the open group. The groups
             // also wrap around: from communications, number 3 counted from 0, three Change keys
             // give 6, which is number 1 of five, the report group.
             EXPECT_EQ(o.m_AnalysisParameters.m_tPurgeCount.GetValue(), 10);
             EXPECT_EQ(o.m_ReportOptions.m_tDisplayMode.GetValue(), 102);
             // The baud rate belongs to SSharedSetup, not to the options instance that Escape
             // restores, so the typed choice stays.
             EXPECT_EQ(s.m_eBaudRate, 602);
             // The network prompts were all accepted unchanged, so nothing was restarted.
             EXPECT_EQ(CommandNames(vCalls), std::vector<std::string>{"ifconfig"});
         }},
        {"units without foam methods: no sample-size unit; a typed date sets the clock",
         1,
         true,
         Nothing,
         csStatic,
         "",
         C + C + C + C + E + E + E + "01.02.26" + E + E + D,
         1,
         {"Set-up Type?", "Pressure Units?", "Language?",
          "Date (DD/MM/YY):", "Time (HH:MM:SS):", "Set-up Type?"},
         [](SSetupOptions&, SSharedSetup&, std::string const&, auto& vCalls)
         { EXPECT_EQ(CommandNames(vCalls), std::vector<std::string>{"hwclock"}); }},
    };
    // All cases run in one fixture, with a single SetUp, so whatever a script can change has to be
    // reset here.
    for (SMenuCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        Options() = SSetupOptions();
        // The assignment replaces the whole object, so the link to the shared set-up is made
        // again.
        Options().Bind(m_pShared.get());
        Options().m_CalibrationData.ResetNominalVolumes(c.m_iChamber, true);
        Shared().SetDefaults();
        Shared().m_NetworkInterface.SetDefaults();
        Shared().m_NetworkInterface.ReadConfiguration();
        // Written after ReadConfiguration, which therefore still saw the previous file. A case
        // that starts from csDhcp passes only if Edit reads the file itself.
        Interfaces(c.m_sInterfaces);
        c.m_fnBefore(Options(), Shared());
        g_fIsSpumex = c.m_fFoamBuild;
        // Cleared after ReadConfiguration, so that only commands run from here on are compared.
        std::filesystem::remove(m_sLog);
        // Lives until the end of this pass, so one case's ifconfig output does not reach the next.
        CScopedEnv const envOutput("VTR_RECORDING_OUTPUT", c.m_sIfconfig);
        FreshConsole();
        // EXPECT, not ASSERT: after a failure the remaining cases still run, and the trace above
        // names the one that failed.
        EXPECT_EQ(Run(c.m_sKeys, c.m_iChamber), c.m_iResult);
        EXPECT_EQ(Prompts(), c.m_vsPrompts);
        if (c.m_fnCheck)
            c.m_fnCheck(Options(), Shared(), (m_Folder.Path() / "root").string(), Calls());
    }
}
} // namespace

namespace
{
// A language chosen in the unit group shows from the next screen on.
TEST_F(SetupMenuTest, ALanguageChosenShowsOnTheNextScreen)
{
    // With chamber 10 and the foam build the group also asks for a sample-size unit. The Enters
    // after the four Change keys therefore open the group and accept the pressure and sample-size
    // units; "2" is typed at the language, and Done is pressed at the date.
    EXPECT_EQ(Run(C + C + C + C + E + E + E + "2" + E + D, 10), 1);
    EXPECT_EQ(Shared().m_eLanguage, 901);
    std::vector<TScreen> const& vScreens = m_pVirtual->m_aScreens;
    // Must stop the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(vScreens.empty());
    // The group's title was shown before the change; today's date is the machine's.
    EXPECT_EQ(vScreens.back(), (TScreen{"Unit  SN1234   10cm3", "Unit Types          ",
                                        "Datum (TT/MM/JJ):   ", vScreens.back()[3], "cursor 2,0"}));
    Shared().m_eLanguage = NNamedValues::EValue(900);
}

// Every label and named value the menu shows fits its 20-character line in every language.
TEST(SetupMenuTexts, EveryNamedValueFitsItsLine)
{
    // First and last value of each range, both included. The numbers between the ranges are left
    // out of the check.
    std::pair<int, int> const aRanges[] = {
        {0, 1},       {102, 104},   {303, 313},   {400, 401},   {500, 501},   {600, 609},
        {700, 708},   {800, 803},   {900, 904},   {1500, 1505}, {1600, 1613}, {1700, 1709},
        {1800, 1802}, {1900, 1912}, {2000, 2004}, {3903, 3903}, {4200, 4205}, {4300, 4301},
        {4400, 4403}, {4500, 4501}, {704, 704},
    };
    for (int iLanguage = 900; iLanguage <= 904; ++iLanguage)
        for (auto const& [iFirst, iLast] : aRanges)
            for (int i = iFirst; i <= iLast; ++i)
            {
                // The text is copied into a std::string within this statement, so the pointer is
                // not used after the object returned by String is gone.
                std::string const s =
                    NNamedValues::String(NNamedValues::EValue(i), NNamedValues::EValue(iLanguage))
                        .GetStringPtr();
                // size() counts bytes, so a character stored in more than one byte would count
                // more than once against the 20 columns.
                EXPECT_LE(s.size(), 20u) << i << " in " << iLanguage << ": \"" << s << '"';
            }
}
} // namespace
