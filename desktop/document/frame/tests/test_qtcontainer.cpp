// A document frame as a person sees it, through the Qt driver on Qt's offscreen platform: the
// tabs of the full editor page over the first editor, the status line and the strip with the
// save button (disabled until a change), the page combo, the report and close buttons. The
// screenshot is written beside the tests.
#include "buttonfield.h"
#include "comboboxfield.h"
#include "frametestenv.h"
#include "qttesting.h"
#include "vxview.h"

#include <QImage>

#include <filesystem>

namespace
{
class QtDocumentFrame : public FrameTest
{
};

TEST_F(QtDocumentFrame, AFrameShowsItsTabsStripAndPageCombo)
{
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    std::wstring const sFile = Path(L"alumina.smp");
    MakeSampleFile(sFile, "Alumina\n1.5");
    m_pSubsystem->m_fUserType1 = 1;
    ReleaseFonts();
    {
        CWinModel model;
        CQtAttachment attachment(model);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible | eWsCaption;
        main.m_sText = L"4175";
        main.m_rect = SRect{0, 0, 720, 460};
        CWnd* pMain = model.CreateWindow(main);
        SCreateParams client;
        client.m_eKind = EWndKind::eMdiClient;
        client.m_iId = 0xFF00;
        client.m_rect = SRect{0, 0, 720, 460};
        client.m_hParent = pMain->GetHandle();
        model.CreateWindow(client);
        SetAppMainWnd(pMain);

        CContainer* pFrame = OpenFrame(sFile);
        ASSERT_NE(pFrame, nullptr);
        pFrame->GetWnd()->MoveWindow(SRect{10, 32, 500, 322}); // its caption above
        pFrame->GetWnd()->ShowWindow(true);
        pFrame->ShowEditor(0, true);
        QImage shot;
        QtSystem().WhenWaiting(
            [&]
            {
                ASSERT_TRUE(QtSystem().WaitUntilExposed(pMain->GetHandle(), 5000));
                shot = QtDriver().Screenshot(pMain->GetHandle());
                EXPECT_TRUE(QtSystem().SaveScreenshot(pMain->GetHandle(), sDir + "/docframe.png"));
            });
        EXPECT_TRUE(RunUntilWaitingIsDone(model));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.width(), 720);

        // What the shot shows, as the model has it.
        ASSERT_NE(pFrame->GetTabs(), nullptr);
        EXPECT_EQ(pFrame->GetEditors().size(), 2u);
        ASSERT_NE(pFrame->GetPageCombo(), nullptr);
        EXPECT_TRUE(pFrame->GetPageCombo()->GetSafeWnd()->IsWindowVisible());
        EXPECT_FALSE(pFrame->GetSaveButton()->GetSafeWnd()->IsEnabled());
        SRect const rcStrip = pFrame->GetStrip()->GetWnd()->GetRect();
        EXPECT_EQ(rcStrip.m_bottom, pFrame->GetWnd()->GetClientRect().m_bottom);
        EXPECT_EQ(rcStrip.Height(), pFrame->GetStripHeight());

        model.DestroyWindow(model.GetMdiClient(pMain->GetHandle())->GetHandle());
        SetAppMainWnd(m_pMain);
        ReleaseFonts();
    }
}
} // namespace
