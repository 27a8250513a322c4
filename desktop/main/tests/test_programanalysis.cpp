// The program 4175 on Qt's offscreen platform against the controller's own program on two
// simulated modules: unit 2's normal analysis window opens from its command, the unit is
// busy with it, the unit's other analysis windows are refused, and its status pane shows the
// idle module with its pressure and temperature; in service mode unit 1's service test runs
// a chosen document's script on the module through its operator's prompt to the end.
#include "controllerrun.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace NControllerRun;

namespace
{
class AnalysisOnTheController : public CControllerRun
{
};

std::vector<std::string> Lines(std::string const& s)
{
    std::vector<std::string> v;
    std::istringstream is(s);
    for (std::string sLine; std::getline(is, sLine);)
        v.push_back(sLine);
    return v;
}

// The text of an id as the resource module's table has it.
std::string StringText(int iId)
{
    std::string const sPrefix = std::to_string(iId) + "\t";
    for (std::string const& s : Lines(ReadText(VTR_STRINGS_TXT)))
        if (s.rfind(sPrefix, 0) == 0)
            return s.substr(sPrefix.size());
    return std::string();
}
} // namespace

TEST_F(AnalysisOnTheController, UnitTwosAnalysisWindowOpensAndHoldsTheUnit)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulator(2));
    ASSERT_NO_FATAL_FAILURE(StartController());
    fs::path const dir = Run("desktop");
    fs::create_directories(dir / "Hardware");
    fs::copy_file(VTR_FIRMWARE_IMAGE, dir / "Hardware" / "4175.BIN");
    fs::copy_file(VTR_PROGRAM_4175, dir / "4175");
    fs::permissions(dir / "4175", fs::perms::owner_exec, fs::perm_options::add);
    WriteText(dir / "4175.INI",
              ReadText(m_sIni) + "Units=1\nARPPurgeProgram=\nLockFolder=" + dir.string() + "\n");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CProgram desktop;
    ASSERT_TRUE(desktop.Start({(dir / "4175").string(), "--unit-command", "4130", "--unit-command",
                               "4131", "--units-report", (dir / "units.txt").string(),
                               "--units-screenshot", (dir / "analysis.png").string(),
                               "--answer-messages", (dir / "messages.txt").string()},
                              Run("desktop.out")));
    std::optional<int> const iStatus = desktop.WaitForEnd(120s);
    ::unsetenv("QT_QPA_PLATFORM");
    ASSERT_TRUE(iStatus && WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0)
        << ReadText(Run("desktop.out")) << ReadText(dir / "messages.txt") << Logs();
    std::string const sReport = ReadText(dir / "units.txt");
    std::string const sMessages = ReadText(dir / "messages.txt");
    // The simulator's factory calibration carries no time stamps: the unit is not calibrated.
    std::string const sUncalibrated = StringText(30002).substr(0, StringText(30002).find('%'));
    std::size_t const iFirst = sMessages.find(sUncalibrated);
    std::size_t const iRefused = sMessages.find(StringText(1994));
    EXPECT_NE(iFirst, std::string::npos) << sMessages;
    EXPECT_NE(iRefused, std::string::npos) << sMessages;
    EXPECT_LT(iFirst, iRefused) << sMessages;

    EXPECT_NE(sReport.find("busy 1 1\n"), std::string::npos) << sReport;
    EXPECT_NE(sReport.find("busy 0 0\n"), std::string::npos) << sReport;
    for (char const* psz : {"command 4130 enabled\n", "command 4131 grayed\n",
                            "command 4132 grayed\n", "command 4030 enabled\n"})
        EXPECT_NE(sReport.find(psz), std::string::npos) << psz << sReport;
    int iWidth = 0;
    int iHeight = 0;
    for (std::string const& s : Lines(sReport))
        if (s.rfind("window AnalysisWindow ", 0) == 0)
        {
            std::istringstream is(s.substr(22));
            int x = 0, y = 0;
            is >> x >> y >> iWidth >> iHeight;
        }
    // 130 average character widths by 42 lines of the dialog font, at the least.
    EXPECT_GE(iWidth, 130 * 5) << sReport;
    EXPECT_GE(iHeight, 42 * 12) << sReport;
    EXPECT_NE(sReport.find("status AnalysisWindow 1 " + StringText(30050) + "\n"),
              std::string::npos)
        << sReport;
    for (char const* pszItem : {"status AnalysisWindow 5 ", "status AnalysisWindow 6 "})
    {
        std::size_t const i = sReport.find(pszItem);
        ASSERT_NE(i, std::string::npos) << pszItem << sReport;
        std::string const sValue = sReport.substr(i + std::strlen(pszItem),
                                                  sReport.find('\n', i) - i - std::strlen(pszItem));
        EXPECT_NE(sValue.find_first_of("0123456789"), std::string::npos) << sValue;
        EXPECT_NE(sValue.find(' '), std::string::npos) << sValue; // the number, then its unit
    }
    EXPECT_TRUE(fs::exists(dir / "analysis.png"));
    if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
        fs::copy_file(dir / "analysis.png", pszKeep, fs::copy_options::overwrite_existing);
}

// The service test's window in service mode: the service folder's document chosen with
// Browse, Next (501) runs its script on the module; in its half hour's wait the header's
// suspend (501), resume (502) and skip (500) each ask and act; the operator's prompt shows
// its text. 4175 is killed there and started again: the module ran on, the run is taken up,
// the prompt shows again and OK goes on into the recording. There the link drops (4175 held
// past the controller's idle time) and comes back: the points flow on, a whole record block
// more. Killed again, the run taken up asks from the cursors of its last saved step, behind
// what the document holds. Once the run has ended Close (503) lets the unit go.
// The module had the fill valve opened and closed in that order, and the document ends as
// run with the run's log and its three stored points, each once, as are the recorded ones.
TEST_F(AnalysisOnTheController, UnitOnesServiceTestRunsAChosenDocumentThroughItsPrompt)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulator(1));
    // The controller closes a link that has been silent for its shortest idle time.
    WriteText(Run("pc.settings"), Replaced(ReadText(Run("pc.settings")), "net.idle_timeout", "10"));
    ASSERT_NO_FATAL_FAILURE(StartController());
    fs::path const dir = Run("desktop");
    fs::create_directories(dir / "Hardware");
    for (char const* pszFolder : {"data", "param", "service/template"})
        fs::create_directories(dir / pszFolder);
    fs::copy_file(VTR_FIRMWARE_IMAGE, dir / "Hardware" / "4175.BIN");
    fs::copy_file(VTR_PROGRAM_4175, dir / "4175");
    fs::permissions(dir / "4175", fs::perms::owner_exec, fs::perm_options::add);
    WriteText(dir / "4175.INI", ReadText(m_sIni) + "Units=1\nARPPurgeProgram=\nLockFolder=" +
                                    dir.string() + "\nStartServiceMode=1\n");
    fs::path const document = dir / "service" / "RUN.ZEZ";
    CProgram python;
    ASSERT_TRUE(
        python.Start({VTR_PYTHON_EXE, VTR_SCRDOCUMENT_REF_PY, "--run-file", document.string()},
                     Run("python.out")));
    ASSERT_EQ(python.WaitForEnd(60s), std::optional<int>(0)) << ReadText(Run("python.out"));
    // The document's data blocks (2000 on) as its reference script lists them, each its
    // version byte, its count of points, their count of values and the points (a u32 time
    // stamp, the values as f32): "Store" has one value, "Continuous" two. Empty when the
    // script cannot read it.
    struct SData
    {
        int nStored = 0;
        std::vector<std::vector<unsigned long>> aaulRecorded;
        std::size_t Recorded() const
        {
            std::size_t n = 0;
            for (auto const& a : aaulRecorded)
                n += a.size();
            return n;
        }
    };
    auto const readData = [&](std::string const& sListingName)
    {
        SData data;
        CProgram read;
        if (!read.Start({VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", document.string(), "3000"},
                        Run(sListingName)) ||
            read.WaitForEnd(60s) != std::optional<int>(0))
            return data;
        for (std::string const& s : Lines(ReadText(Run(sListingName))))
            if (s.rfind("segment 2", 0) == 0 && s.size() > 13 && s[12] == ' ')
            {
                std::string const sHex = s.substr(s.rfind(' ') + 1);
                auto const u = [&](std::size_t uiByte, int nBytes)
                {
                    std::string sValue;
                    for (int k = nBytes - 1; k >= 0; --k)
                        sValue += sHex.substr(2 * (uiByte + std::size_t(k)), 2);
                    return std::stoul(sValue, nullptr, 16);
                };
                // A listing taken while the program writes may hold fewer points than counted.
                if (sHex.size() < 10)
                    continue;
                unsigned long const nValues = u(3, 2);
                unsigned long const nPoints =
                    std::min<unsigned long>(u(1, 2), (sHex.size() / 2 - 5) / (4 * (nValues + 1)));
                if (nValues == 1)
                    data.nStored += int(nPoints);
                else
                {
                    data.aaulRecorded.emplace_back();
                    for (unsigned long k = 0; k < nPoints; ++k)
                        data.aaulRecorded.back().push_back(u(5 + k * 12, 4));
                }
            }
        return data;
    };
    std::size_t const uiLogBefore = ReadText(Run("module.log")).size();
    // Each start opens the service test's window as the unit menu does, unless a run taken
    // up opens it: then the command would come once the wizard has let go of the unit.
    auto const start = [&](CProgram& desktop, std::string const& sOut, std::string const& sKeys)
    {
        std::vector<std::string> vsArgs = {(dir / "4175").string(),
                                           "--units-report",
                                           (dir / "units.txt").string(),
                                           "--units-screenshot",
                                           (dir / (sOut + ".png")).string(),
                                           "--answer-messages",
                                           (dir / "messages.txt").string(),
                                           "--keys-after",
                                           "50",
                                           sKeys};
        if (sOut == "desktop.out")
            vsArgs.insert(vsArgs.begin() + 1, {"--unit-command", "4007"});
        return desktop.Start(vsArgs, Run(sOut),
                             {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + dir.string()});
    };
    // The first start's keys end in the operator's wait: its report asks to close with the
    // unit running (answered no), and the program is killed there.
    CProgram first;
    ASSERT_TRUE(start(first, "desktop.out",
                      "click=600,focus=1430,shift+r,shift+u,shift+n,period,shift+z,shift+e,shift+z,"
                      "return,click=501,click=501,dialog,click=1,click=502,dialog,click=1,"
                      "click=500,dialog,click=1,dialog"));
    // The close asked with the unit running.
    std::string const sAsked = StringText(1988) + "\n";
    ASSERT_TRUE(WaitFor([&] { return ReadText(dir / "messages.txt") == sAsked; }, 90s))
        << ReadText(Run("desktop.out")) << ReadText(dir / "messages.txt") << Logs();
    std::string const sOut = ReadText(Run("desktop.out"));
    ::kill(first.Pid(), SIGKILL);
    ASSERT_TRUE(first.WaitForEnd(20s));
    // Started again it takes the run up: the prompt shows again and OK goes on into the
    // recording; killed there again (while skip asks), and started once more, the recording's
    // half hour is skipped, and once the run has ended Close (503) lets the unit go
    // ("started"): the report closes then.
    CProgram second;
    ASSERT_TRUE(start(second, "second.out", "dialog,shot=prompt,click=1,click=500,dialog"));
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadText(Run("second.out")).find("dialog Skip the current step") !=
                   std::string::npos;
        },
        90s))
        << ReadText(Run("second.out")) << ReadText(dir / "messages.txt") << Logs();
    // The link dropped while "Continuous" records: 4175 held past the idle time, the
    // controller closes the connection. Let go on, it links again and the document takes new
    // points, at least a full record block of two values (84 points) more: past the cursors
    // its wizard saved at the last step.
    ::kill(second.Pid(), SIGSTOP);
    ASSERT_TRUE(WaitFor(
        [&] {
            return ReadText(Run("controller.log")).find("nothing received for 10 s") !=
                   std::string::npos;
        },
        60s))
        << Logs();
    std::size_t const nHeld = readData("held.txt").Recorded();
    ::kill(second.Pid(), SIGCONT);
    ASSERT_TRUE(WaitFor([&] { return readData("flowing.txt").Recorded() >= nHeld + 84; }, 90s))
        << nHeld << ReadText(Run("second.out")) << Logs();
    std::string const sSecond = ReadText(Run("second.out"));
    ::kill(second.Pid(), SIGKILL);
    ASSERT_TRUE(second.WaitForEnd(20s));
    CProgram again;
    ASSERT_TRUE(start(again, "again.out", "click=500,dialog,click=1,click=503,started"));
    std::optional<int> const iStatus = again.WaitForEnd(90s);
    std::string const sAgain = ReadText(Run("again.out"));
    ASSERT_TRUE(iStatus && WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0)
        << sAgain << ReadText(dir / "messages.txt") << Logs();
    if (char const* pszKeep = std::getenv("VTR_KEEP_SCREENSHOT"))
        for (char const* pszShot : {"desktop.out", "again.out", "prompt"})
            fs::copy_file(dir / (std::string(pszShot) + ".png"),
                          std::string(pszKeep) + "-" + pszShot + ".png",
                          fs::copy_options::overwrite_existing);
    EXPECT_EQ(ReadText(dir / "messages.txt"), sAsked);
    EXPECT_NE(sSecond.find("dialog Unit 1 (1001): [Check the cell] [OK]"), std::string::npos)
        << sSecond;
    EXPECT_NE(sSecond.find("key click=1: window: Unit 1 (1001)\n"), std::string::npos) << sSecond;
    EXPECT_NE(sAgain.find("dialog Skip the current step of the analysis on Unit 1 (1001)?"),
              std::string::npos)
        << sAgain;
    // Prompt 1132 with the step's text.
    EXPECT_NE(sOut.find("dialog Unit 1 (1001): [Check the cell] [OK]"), std::string::npos) << sOut;
    // Suspend, resume and skip each asked first, then acted and logged in the unit's log: the
    // skipped half hour let the run go on at once.
    std::size_t iAt = 0;
    for (char const* pszAsked : {"dialog Suspend the analysis on Unit 1 (1001)?",
                                 "dialog Resume the analysis on Unit 1 (1001)?",
                                 "dialog Skip the current step of the analysis on Unit 1 (1001)?",
                                 "dialog Unit 1 (1001): [Check the cell]"})
    {
        iAt = sOut.find(pszAsked, iAt);
        ASSERT_NE(iAt, std::string::npos) << pszAsked << sOut;
    }
    std::string sUnitLog;
    for (char c : ReadText(dir / "Hardware" / "1001.log"))
        if (c != '\0')
            sUnitLog += c;
    iAt = 0;
    for (char const* pszDone : {"Service test RUN started.", "Analysis suspended by the operator",
                                "Analysis resumed by the operator", "Step skipped by the operator",
                                "Service test RUN finished."})
    {
        iAt = sUnitLog.find(pszDone, iAt);
        ASSERT_NE(iAt, std::string::npos) << pszDone << sUnitLog;
    }
    std::string const sLog = ReadText(Run("module.log")).substr(uiLogBefore);
    std::size_t const iOpen = sLog.find(" rx 0STV1;");
    ASSERT_NE(iOpen, std::string::npos) << sLog;
    EXPECT_NE(sLog.find(" rx 0STV0;", iOpen), std::string::npos) << sLog;

    SData const data = readData("listing.txt");
    std::string const sListing = ReadText(Run("listing.txt"));
    // Ended as run (attribute 3 "1") with the run's log (705).
    EXPECT_NE(sListing.find("attribute 3 31\n"), std::string::npos) << sListing << sOut;
    EXPECT_NE(sListing.find("segment 705 "), std::string::npos) << sListing;
    // "Store" holds its three points, "Continuous" its points across both kills and the
    // link's drop, each once: their time stamps rise.
    EXPECT_EQ(data.nStored, 3) << sListing;
    EXPECT_GE(data.Recorded(), nHeld + 84) << sListing;
    for (auto const& aul : data.aaulRecorded)
        for (std::size_t k = 1; k < aul.size(); ++k)
            ASSERT_LT(aul[k - 1], aul[k]) << k << sListing;
}
