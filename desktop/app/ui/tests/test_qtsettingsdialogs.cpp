// The shell's settings dialogs shown by the Qt driver as a person sees them, from the
// program's own templates over settings of their own: the option password, the signal
// names and the balance settings. Each is closed by its close box; the screenshots are
// written beside the tests.
#include "appmainwnd.h"
#include "commbalanceeditor.h"
#include "defaults.h"
#include "dialogfont.h"
#include "inifile.h"
#include "logger.h"
#include "mainframe.h"
#include "optionspassword.h"
#include "qttesting.h"
#include "selectiveadssignaleditor.h"

#include "../../../document/tests/tempdir.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr int s_iCaption = 22;
constexpr int s_iStatusBar = 23;

TEST(QtSettingsDialogs, APersonSeesTheThreeSettingsDialogs)
{
    CTempDir dir;
    CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(dir.Folder() + L"4175.INI")));
    {
        CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
        CStr const sSection(L"Selective Adsorption");
        ini.WriteString(sSection, CStr(L"SuffixSeparator"), CStr(L"."));
        ini.WriteString(sSection, CStr(L"Gas1"), CStr(L"FIC07.SP"));
        ini.WriteString(CIniFile::ePrivate, CStr(L"BalancePort"), CStr(L"COM22"));
    }
    auto const pPreviousLogger = CLogger::SetInstance(std::make_shared<CLogger>());
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    {
        CWinModel model;
        CQtAttachment attachment(model);
        CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 800, 600});
        SetAppMainWnd(pMain);
        // The next wait, inside the dialog's own loop: the dialog with the control is shot
        // and closed.
        auto const shoot = [&](int iControlId, std::string const& sName, QSize size)
        {
            QtSystem().WhenWaiting(
                [&model, iControlId, sName, size, sDir]
                {
                    TWndHandle h = 0;
                    for (TWndHandle hTop : model.GetTopLevelWindows())
                        if (CWnd* p = model.FromHandle(hTop); p && p->GetDlgItem(iControlId))
                            h = hTop;
                    ASSERT_NE(h, 0u) << sName;
                    ASSERT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
                    EXPECT_EQ(QtDriver().Screenshot(h).size(), size) << sName;
                    EXPECT_TRUE(QtSystem().SaveScreenshot(h, sDir + "/" + sName));
                    SInputEvent close;
                    close.m_eKind = SInputEvent::eClose;
                    close.m_hWnd = h;
                    QtSystem().PostInputAfter(0, close);
                });
        };
        // Widths from the templates' dialog units, in the dialog font as Qt draws it.
        auto const width = [](int iUnits) {
            return DialogUnitsToPixels(MakeDialogFontDesc(L"MS Shell Dlg", 8), {0, 0, iUnits, 0})
                .Width();
        };
        shoot(COptionsPassword::ePasswordId, "optionpassword.png",
              QSize(width(200), s_iCaption + 101 + s_iStatusBar));
        {
            COptionsPassword dlg(pMain, 1);
            EXPECT_FALSE(dlg.RunModal());
        }
        shoot(CSelectiveAdsSignalEditor::eFirstFieldId, "signalnames.png",
              QSize(width(300), s_iCaption + 260 + s_iStatusBar));
        {
            CSelectiveAdsSignalEditor const editor;
            EXPECT_FALSE(editor.IsAccepted());
        }
        shoot(CCommBalanceEditor::ePortId, "balance.png",
              QSize(width(240), s_iCaption + 159 + s_iStatusBar));
        {
            CCommBalanceEditor const editor;
            EXPECT_FALSE(editor.IsAccepted());
        }
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }
    CLogger::SetInstance(pPreviousLogger);
    CDefaults::Instance().SetApplicationIniFile(CFileSpec());
}
} // namespace
