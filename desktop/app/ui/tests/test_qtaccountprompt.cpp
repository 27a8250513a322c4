// The credential prompt shown by the Qt driver as a person sees it: the message, the user
// field pre-filled, the password as bullets and the previous attempt's failure. The
// screenshot is written beside the tests.
#include "accountprompt.h"
#include "appmainwnd.h"
#include "dialogfont.h"
#include "logger.h"
#include "mainframe.h"
#include "qttesting.h"

#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
TEST(QtCredentialPrompt, APersonSeesBulletsForThePassword)
{
    auto const pPreviousLogger = CLogger::SetInstance(std::make_shared<CLogger>());
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    {
        CWinModel model;
        CQtAttachment attachment(model);
        CWnd* pMain = CreateMainFrame(model, SRect{0, 0, 800, 600});
        SetAppMainWnd(pMain);
        QImage shot;
        QtSystem().WhenWaiting(
            [&]
            {
                TWndHandle h = 0;
                for (TWndHandle hTop : model.GetTopLevelWindows())
                    if (CWnd* p = model.FromHandle(hTop);
                        p && p->GetDlgItem(CCredentialPromptDlg::ePasswordId))
                        h = hTop;
                ASSERT_NE(h, 0u);
                CWnd* pPassword =
                    model.FromHandle(h)->GetDlgItem(CCredentialPromptDlg::ePasswordId);
                model.SetFocus(pPassword->GetHandle());
                for (wchar_t c : std::wstring(L"s3cret!"))
                    pPassword->SendMessage(eWmChar, static_cast<TWParam>(c));
                ASSERT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
                shot = QtDriver().Screenshot(h);
                EXPECT_TRUE(QtSystem().SaveScreenshot(h, sDir + "/signin.png"));
                SInputEvent close;
                close.m_eKind = SInputEvent::eClose;
                close.m_hWnd = h;
                QtSystem().PostInputAfter(0, close);
            });
        {
            CCredentialPromptDlg dlg(
                pMain, CStr(L"LABPC\\operator"),
                CStr(L"The user name or password of operator has not been accepted."));
            EXPECT_FALSE(dlg.RunModal());
            EXPECT_TRUE(dlg.GetPassword().IsEmpty());
        }
        // 230 x 100 dialog units in the dialog font as Qt draws it, the caption bar and the
        // status bar.
        SRect const dialog =
            DialogUnitsToPixels(MakeDialogFontDesc(L"MS Shell Dlg", 8), SRect{0, 0, 230, 100});
        EXPECT_EQ(shot.size(), QSize(dialog.Width(), 22 + dialog.Height() + 23));
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }
    CLogger::SetInstance(pPreviousLogger);
}
} // namespace
