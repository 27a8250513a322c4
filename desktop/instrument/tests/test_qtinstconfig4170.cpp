// A high-pressure module's configuration dialog shown by the Qt driver on the offscreen
// platform, with the program's own template and texts; its picture is kept beside the tests.
#include "instconfig4170.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "formdialog.h"
#include "qttesting.h"

#include "../../document/tests/tempdir.h"

#include <QImage>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
// Counts how often the configuration announces that its dialog was closed with OK. The test
// expects exactly one, which shows that the click reached the dialog's own handling.
class COkCounter : public CInstConfigData
{
public:
    using CInstConfigData::CInstConfigData;
    void OnConfigDialogOK() override { ++m_iOk; }
    int m_iOk = 0;
};

TEST(QtInstConfig4170, TheDialogOfAHighPressureModuleShowsItsHardware)
{
    CTempDir dir;
    // The settings file is placed in the temporary folder before the configuration is made, so
    // loading a serial cannot touch real settings.
    CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(dir.Folder() + L"4175.INI")));
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);

    CWinModel model;
    CQtAttachment attachment(model);
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsVisible;
    main.m_rect = SRect{0, 0, 640, 480};
    CWnd* pMain = model.CreateWindow(main);
    // The main window belongs to the local model, so this global pointer is cleared again before
    // the test ends.
    SetAppMainWnd(pMain);

    auto pConfig = std::make_shared<CInstConfig4170>(1, 0);
    pConfig->SetVersions(CStr(L"BL 1.02"), CStr(L"4170 V3.04"));
    pConfig->SetVersion(CStr(L"Module V2.10"));
    pConfig->SetSerialAndReload(CStr(L"A1234"), CStr(), CStr(L"Unit %d"));
    pConfig->SetNominalCellVolume(100);
    pConfig->SetHighPressure(true);
    COkCounter listener(pConfig);
    listener.Attach();

    std::wstring sPressure;
    QImage shot;
    // Registered before ShowConfiguration, because that call does not return until the dialog is
    // closed. The function runs while the dialog waits, and its click on OK is what ends the wait.
    QtSystem().WhenWaiting(
        [&]
        {
            CWnd* pDialog = nullptr;
            // The dialog is recognised among the top-level windows by having a control 507, since
            // the main window is in the same list.
            for (TWndHandle h : model.GetTopLevelWindows())
                if (CWnd* p = model.FromHandle(h); p && p->GetDlgItem(507))
                    pDialog = p;
            ASSERT_TRUE(pDialog);
            ASSERT_TRUE(QtSystem().WaitUntilExposed(pDialog->GetHandle(), 5000));
            // The text and the picture are copied out here because the dialog is closed by the
            // time they are checked.
            sPressure = pDialog->GetDlgItem(507)->GetText();
            shot = QtDriver().Screenshot(pDialog->GetHandle());
            EXPECT_TRUE(QtSystem().SaveScreenshot(pDialog->GetHandle(), sDir + "/config.png"));
            QTest::mouseClick(QtDriver().Widget(pDialog->GetDlgItem(eIdOk)->GetHandle()),
                              Qt::LeftButton);
        });
    pConfig->ShowConfiguration();

    EXPECT_EQ(listener.m_iOk, 1);
    EXPECT_EQ(CStr(sPressure), CStr(1480u));
    EXPECT_FALSE(shot.isNull());
    SetAppMainWnd(nullptr);
    CDefaults::Instance().SetApplicationIniFile(CFileSpec());
}
} // namespace
