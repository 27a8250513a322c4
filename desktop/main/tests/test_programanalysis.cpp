// The program 4175 on Qt's offscreen platform against the controller's own program on two
// simulated modules: unit 2's normal analysis window opens from its command, the unit is
// busy with it, the unit's other analysis windows are refused, and its status pane shows the
// idle module with its pressure and temperature.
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
