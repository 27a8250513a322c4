// The program 4175 on Qt's offscreen platform against the controller's own program on three
// simulated modules, as tools/run starts them: its unit comes up and every module of the
// controller gets a unit with the simulator's serial and a menu after the first popup.
#include "controllerrun.h"

#include <gtest/gtest.h>

using namespace NControllerRun;

namespace
{
class ProgramOnTheController : public CControllerRun
{
};
} // namespace

TEST_F(ProgramOnTheController, ItsUnitComesUpWithTheThreeModules)
{
    ASSERT_NO_FATAL_FAILURE(StartSimulator(3));
    ASSERT_NO_FATAL_FAILURE(StartController());
    fs::path const dir = Run("desktop");
    fs::create_directories(dir / "Hardware");
    fs::copy_file(VTR_FIRMWARE_IMAGE, dir / "Hardware" / "4175.BIN");
    fs::copy_file(VTR_PROGRAM_4175, dir / "4175");
    fs::permissions(dir / "4175", fs::perms::owner_exec, fs::perm_options::add);
    // The unit's settings of the run folder, one unit to start, the lock in the folder.
    WriteText(dir / "4175.INI",
              ReadText(m_sIni) + "Units=1\nARPPurgeProgram=\nLockFolder=" + dir.string() + "\n");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CProgram desktop;
    ASSERT_TRUE(
        desktop.Start({(dir / "4175").string(), "--units-report", (dir / "units.txt").string(),
                       "--answer-messages", (dir / "messages.txt").string()},
                      Run("desktop.out")));
    std::optional<int> const iStatus = desktop.WaitForEnd(120s);
    ::unsetenv("QT_QPA_PLATFORM");
    ASSERT_TRUE(iStatus && WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0)
        << ReadText(Run("desktop.out")) << ReadText(dir / "messages.txt") << Logs();
    std::string sExpected;
    for (int i = 0; i < 3; ++i)
    {
        std::string const sSerial = Simulator("get " + std::to_string(i) + " serial");
        ASSERT_EQ(sSerial.rfind("ok ", 0), 0u) << sSerial;
        sExpected += "unit " + std::to_string(i) + " " + sSerial.substr(3) + "\n";
    }
    std::string const sReport = ReadText(dir / "units.txt");
    EXPECT_EQ(sReport.rfind(sExpected, 0), 0u) << sReport;
    EXPECT_NE(sReport.find("menu 1 Unit &1\nmenu 2 Unit &2\nmenu 3 Unit &3\n"), std::string::npos)
        << sReport;
    // The channels of the instrument's link own terminals on the ports after the base, which
    // the controller does not answer; the operator hears nothing of them.
    for (int iChannel : {1, 2, 3})
        EXPECT_NE(sReport.find("terminal " + std::to_string(51000 + iChannel) + "\n"),
                  std::string::npos)
            << sReport;
    std::string const sMessages = ReadText(dir / "messages.txt");
    for (char const* psz : {"5100", "connect", "socket"})
        EXPECT_EQ(sMessages.find(psz), std::string::npos) << sMessages;
}
