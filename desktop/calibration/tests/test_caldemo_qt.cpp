// The volume-scale window on the demo unit's results page under the Qt driver on the
// offscreen platform: a screenshot of the whole window.
#include "caldemorig.h"
#include "qttesting.h"

#include <filesystem>

using namespace NCalDemo;

TEST_F(CalibrationOnTheDemoUnit, TheVolumeScaleResultsPageOnTheScreen)
{
    CWinModel& model = m_Rig.m_Loop.m_Model;
    // Attached before the demo starts, so the attachment is in place when the demo's windows are
    // opened.
    CQtAttachment attached(model);
    ASSERT_TRUE(StartDemo());
    CCalibVolumeScaleWizard* pScale = ScaleToResults();
    ASSERT_TRUE(pScale);
    auto* pPage = NCalTest::Page<CCalibVolumeScaleView>(*System().GetWindows()[2]);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(CCalibVolumeScaleView::eStepTextId),
              CStr(unsigned{CCalibVolumeScaleWizard::eResultText}).Text());
    m_pMain->ShowWindow(true);
    TWndHandle const h = System().GetWindows()[2]->GetFrame()->GetWnd()->GetHandle();
    std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/volume_scale_results.png";
    std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    // This only registers the callback; it runs during RunUntilWaitingIsDone below. It captures h
    // and sPath by reference, so both must outlive that call, and the file can be checked only
    // after it.
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sPath));
        });
    ASSERT_TRUE(RunUntilWaitingIsDone(model));
    // Without a file this overload of file_size throws, so a missing screenshot fails the test
    // just as a tiny one does.
    EXPECT_GT(std::filesystem::file_size(sPath), 1000u);
    pScale->OnButton(3);
    m_Rig.m_Loop.RunFor(100);
}
