// The instrument log view in a frame of the main window and the log report dialog with its
// date picker, shown by the Qt driver on the offscreen platform as a person sees them; the
// screenshots are written beside the tests.
#include "instlogviewtesting.h"
#include "listboxfield.h"
#include "qttesting.h"
#include "reportlogdlg.h"

#include <QImage>

#include <ctime>
#include <filesystem>
#include <string>

namespace
{
constexpr int s_iCaption = 22;
constexpr int s_iStatusBar = 23;

// The share of a picture's pixels in a colour, 0x00BBGGRR.
double ShareOf(QImage const& image, TColorRef cr)
{
    QRgb const rgb = qRgb(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF);
    long lCount = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lCount += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF) ? 1 : 0;
    return static_cast<double>(lCount) / (image.width() * image.height());
}

TEST(QtInstLogView, APersonSeesTheLogViewInAFrameAndTheReportDialog)
{
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    CWinModel model;
    CQtAttachment attachment(model);
    CInstLogViewScene scene(model, SRect{0, 0, 900, 620});
    std::time_t const t = std::time(nullptr) - 3 * 86400;
    wchar_t const* const apszTexts[] = {L"Analysis of Quartz 12 finished", L"Leak test passed",
                                        L"Valve check", L"Calibration of cell 2 saved"};
    std::int32_t const aiCategories[] = {eLogAnalysis, eLogCalibration, eLogMessage,
                                         eLogCalibration};
    for (int i = 0; i < 24; ++i)
        scene.m_pLog->AddEntry(aiCategories[i % 4], SDateTime(t + 600 * i), CStr(apszTexts[i % 4]),
                               false);
    CInstLogView* pView = scene.OpenView(SRect{10, 30, 800, 480});
    ASSERT_NE(pView, nullptr);
    scene.m_pFrame->GetWnd()->SetWindowText(L"Instrument Log - V300");
    EXPECT_EQ(pView->GetList()->GetCount(), 24);

    TWndHandle const hMain = scene.m_pMain->GetHandle();
    ASSERT_TRUE(QtSystem().WaitUntilExposed(hMain, 5000));
    QImage const view = QtDriver().Screenshot(hMain);
    EXPECT_EQ(view.size(), QSize(900, s_iCaption + 620));
    // The list is white and fills most of the frame.
    EXPECT_GT(ShareOf(view, s_crWindow), 0.25);
    EXPECT_TRUE(QtSystem().SaveScreenshot(hMain, sDir + "/instlogview.png"));

    scene.m_pUnit->m_settings[L"LogStartDate"] = std::to_wstring(t);
    QtSystem().WhenWaiting(
        [&model, sDir]
        {
            TWndHandle h = 0;
            for (TWndHandle hTop : model.GetTopLevelWindows())
                if (CWnd* p = model.FromHandle(hTop); p && p->GetDlgItem(CReportLogDlg::ePickerId))
                    h = hTop;
            ASSERT_NE(h, 0u);
            ASSERT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            // 220 by 126 dialog units (the day and the destination's fields) in the dialog
            // font as Qt draws it.
            SRect const rc =
                DialogUnitsToPixels(MakeDialogFontDesc(L"MS Shell Dlg", 8), {0, 0, 220, 126});
            EXPECT_EQ(QtDriver().Screenshot(h).size(),
                      QSize(rc.Width(), s_iCaption + rc.Height() + s_iStatusBar));
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sDir + "/reportlogdlg.png"));
            SInputEvent close;
            close.m_eKind = SInputEvent::eClose;
            close.m_hWnd = h;
            QtSystem().PostInputAfter(0, close);
        });
    CReportDest dest;
    CReportLogDlg dlg(scene.m_pMain, CReportLogDlg::eTemplateId, dest, scene.m_pUnit);
    EXPECT_FALSE(dlg.RunModal());
}
} // namespace
