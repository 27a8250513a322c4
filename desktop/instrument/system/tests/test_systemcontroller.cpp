// One unit against the controller's own program on three simulated modules, its windows
// shown by the Qt driver offscreen: the progress dialog with the controller's versions, the
// three modules' units with their serials and menus, the requests in order, unit 2's
// configuration dialog from its menu command and its information file as Python reads it.
#include "controllerrun.h"
#include "defaults.h"
#include "inifile.h"
#include "instinit4170.h"
#include "instinitstartup.h"
#include "instrumentsystem4170.h"
#include "qttesting.h"
#include "zmenu.h"

#include "appmainwnd.h"

#include <QImage>
#include <QTest>

using namespace NControllerRun;

namespace
{
// Filled by the request trace, whose lambda captures nothing and so needs a global to write to.
std::vector<std::string> g_aRequests;

// Cuts each wide character down to one byte, which is right only for ASCII such as the serials,
// versions and captions compared here.
std::string Text(std::wstring const& s)
{
    return std::string(s.begin(), s.end());
}

class UnitsOnTheController : public CControllerRun
{
protected:
    // Describes how far the start-up has come. It is added to the message when the wait for the
    // units times out, as a bare timeout would not show which stage was stuck.
    static std::string State()
    {
        std::ostringstream s;
        s << "\nstart-ups " << CInstInit4170::GetLiveCount() << ", units held "
          << GetInstrumentManager(0)->GetHeldCount() << ", locked " << IsRunOnceLocked()
          << ", requests";
        for (std::string const& r : g_aRequests)
            s << " [" << r << "]";
        // There is a start-up object only while a unit is coming up, so mode, link and progress
        // status are left out once it has gone.
        if (CInstInit4170* p = CInstInit4170::GetLive(0))
        {
            s << ", mode " << p->GetMode() << ", handshake " << (p->GetStartupClient() != nullptr);
            if (auto* pTCP = dynamic_cast<CCommPhysicalTCP*>(p->GetPhysical()))
                s << ", TCP state " << pTCP->GetState();
            if (CWnd* pWnd = p->GetProgressWindow())
                s << ", status " << Text(pWnd->GetDlgItem(CInstInit4170::eStatusId)->GetText());
        }
        return s.str();
    }
};

} // namespace

TEST_F(UnitsOnTheController, ThreeModulesComeUpWithTheirMenusAndDialogs)
{
    StartSimulator(3);
    // A fatal failure inside the helper would only return from the helper, so this wrapper ends
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(StartController());
    // The desktop's settings: the unit of the run folder's identity, one unit to start.
    WriteText(m_sIni, ReadText(m_sIni) + "Units=1\n");
    // The firmware image is placed in the Hardware folder under the run's data folder, with the
    // name that SetDefaultImageName gives below plus the extension.
    fs::create_directories(Run("data/Hardware"));
    fs::copy_file(VTR_FIRMWARE_IMAGE, Run("data/Hardware/4175.BIN"));
    CDefaults::Instance().SetApplicationIniFile(
        CFileSpec(CStr(FromAnsi(m_sIni.c_str(), m_sIni.size()))));
    std::string const sData = Run("data").string() + "/";
    CDefaults::Instance().SetDataFolder(CStr(FromAnsi(sData.c_str(), sData.size())));
    CDefaults::Instance().SetDefaultImageName(CStr(L"4175"));
    std::string const sShots = VTR_SCREENSHOT_DIR;
    fs::create_directories(sShots);

    CQtAttachment attachment(m_model);
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsVisible;
    main.m_rect = SRect{0, 0, 800, 600};
    CWnd* pMain = m_model.CreateWindow(main);
    SetAppMainWnd(pMain);
    // The menu and the main window's setting refer to objects of this test, so both are detached
    // again at the end.
    zMenu menu;
    for (wchar_t const* psz : {L"File", L"Options", L"Window"})
        menu.AppendPopup(psz);
    m_model.SetMenu(pMain->GetHandle(), &menu);

    g_aRequests.clear();
    // Keeps the first six requests only, so whatever is asked later can't disturb the comparison.
    // A negative module number means the request has none: "configuration" stays as it is, while
    // "calibration" with module 0 becomes "calibration 0".
    CInstInitInit4170::SetRequestTrace(
        [](char const* psz, int iModule)
        {
            if (g_aRequests.size() < 6)
                g_aRequests.push_back(iModule < 0 ? psz : psz + (" " + std::to_string(iModule)));
        });
    // The start function has to be installed before the manager is started, as the start is what
    // makes use of it.
    GetInstrumentManager(0)->SetStartup(&StartInstrumentUnits, 1020);
    StartInstrumentManager(0);

    // The progress dialog once it shows both versions the controller reported.
    std::string sBoot, sApp;
    QImage progress;
    // Finds the progress dialog by its application version field, since no pointer to it is handed
    // out. A null result means that it is not open.
    auto const fnDialog = [&]() -> CWnd*
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(CInstInit4170::eAppVersionId))
                return p;
        return nullptr;
    };
    // The condition also does work: on the way it takes the dialog's texts and picture once, as
    // progress stays null until then. If the window is not exposed within 5 seconds, the next
    // round tries again.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            CWnd* p = fnDialog();
            if (p && progress.isNull() &&
                !p->GetDlgItem(CInstInit4170::eAppVersionId)->GetText().empty())
            {
                sBoot = Text(p->GetDlgItem(CInstInit4170::eBootVersionId)->GetText());
                sApp = Text(p->GetDlgItem(CInstInit4170::eAppVersionId)->GetText());
                if (QtSystem().WaitUntilExposed(p->GetHandle(), 5000))
                {
                    progress = QtDriver().Screenshot(p->GetHandle());
                    QtSystem().SaveScreenshot(p->GetHandle(), sShots + "/progress1105.png");
                }
            }
            // Both parts are needed: the lock shows that the start-up has finished, and the count
            // that each of the three modules has its unit, although the setting asks for one.
            return !IsRunOnceLocked() && GetInstrumentManager(0)->GetHeldCount() == 3;
        },
        120s))
        << Logs() << State();
    EXPECT_FALSE(progress.isNull()) << "versions [" << sBoot << "] [" << sApp << "]";
    // The running application reports no boot-loader text of its own.
    EXPECT_EQ(sApp.rfind("4175 V", 0), 0u) << sApp;
    // The dialog and the finished unit's configuration must agree on the application version.
    EXPECT_EQ(sApp, Text(GetInstrumentSystem4170(0)->GetConfig()->GetVersion2().Text()));
    EXPECT_EQ(fnDialog(), nullptr); // closed once the unit is up

    // The configuration comes first, then one calibration per module in module order, then the two
    // state requests.
    EXPECT_EQ(g_aRequests,
              (std::vector<std::string>{"configuration", "calibration 0", "calibration 1",
                                        "calibration 2", "operation state", "full state"}));
    CInstInitInit4170::SetRequestTrace(nullptr);

    std::vector<std::string> aSerials;
    for (int i = 0; i < 3; ++i)
    {
        CInstrumentSystem4170* p = GetInstrumentSystem4170(i);
        ASSERT_NE(p, nullptr);
        aSerials.push_back(Text(p->GetConfig()->GetSerial().Text()));
        // The weak reference must still lead to a live instrument after the start-up object has
        // gone.
        EXPECT_FALSE(p->GetInstrument().expired());
        // File is at position 0, so unit 1's menu is at 1 and unit 3's at 3.
        EXPECT_EQ(Text(menu.GetItem(static_cast<std::size_t>(1 + i)).m_sText),
                  "Unit &" + std::to_string(i + 1));
    }
    // Asks the simulator itself for each module's serial, which proves that unit i + 1 really
    // belongs to module i and that no two were swapped.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ("ok " + aSerials[static_cast<std::size_t>(i)],
                  Simulator("get " + std::to_string(i) + " serial"));

    // Unit 2's configuration dialog from its menu command.
    std::string sSerialShown;
    // Must be set up before the command is fired. The dialog holds FireEvent until it is closed,
    // so this function runs meanwhile, reads the serial and clicks OK to let the test go on.
    QtSystem().WhenWaiting(
        [&]
        {
            CWnd* pDialog = nullptr;
            // The configuration dialog is recognised by its control 505, which is also where the
            // serial is shown.
            for (TWndHandle h : m_model.GetTopLevelWindows())
                if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(505))
                    pDialog = p;
            ASSERT_TRUE(pDialog);
            ASSERT_TRUE(QtSystem().WaitUntilExposed(pDialog->GetHandle(), 5000));
            sSerialShown = Text(pDialog->GetDlgItem(505)->GetText());
            EXPECT_TRUE(
                QtSystem().SaveScreenshot(pDialog->GetHandle(), sShots + "/unit2config.png"));
            QTest::mouseClick(QtDriver().Widget(pDialog->GetDlgItem(eIdOk)->GetHandle()),
                              Qt::LeftButton);
        });
    ASSERT_NE(menu.FindItem(4103), nullptr);
    menu.FireEvent(nullptr, eEventCommand, 4103);
    EXPECT_EQ(sSerialShown, aSerials[1]);

    CInstrumentSystem4170* pUnit2 = GetInstrumentSystem4170(1);
    pUnit2->WriteInfoFile();
    // A separate Python program reads the file, so the check does not rest on the code that wrote
    // it. Its output goes to infofile.out and is shown on failure.
    CProgram check;
    ASSERT_TRUE(check.Start({"/usr/bin/python3", VTR_INFOFILE_CHECK,
                             pUnit2->GetConfig()->GetInfoFile().GetNativePath(), aSerials[1]},
                            Run("infofile.out")));
    std::optional<int> const iStatus = check.WaitForEnd(30s);
    // A timeout, an end by a signal and an exit code other than 0 all count as failures.
    EXPECT_TRUE(iStatus && WIFEXITED(*iStatus) && WEXITSTATUS(*iStatus) == 0)
        << ReadText(Run("infofile.out"));

    // The units go first, while the menu bar they put their popups in is still attached. Then the
    // menu and main window are detached before the locals are destroyed, and the process-wide
    // defaults are emptied for later tests.
    ShutDownInstruments();
    m_model.SetMenu(pMain->GetHandle(), nullptr);
    SetAppMainWnd(nullptr);
    CDefaults::Instance().SetApplicationIniFile(CFileSpec());
    CDefaults::Instance().SetDataFolder(CStr());
}
