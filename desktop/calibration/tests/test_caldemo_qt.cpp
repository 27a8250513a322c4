// The volume-scale window on the demo unit's results page under the Qt driver on the
// offscreen platform: a screenshot of the whole window.
#include "caldemorig.h"
#include "qttesting.h"

#include "resources.h"

#include <filesystem>

using namespace NCalDemo;

TEST_F(CalibrationOnTheDemoUnit, TheVolumeScaleResultsPageOnTheScreen)
{
    CWinModel& model = m_Rig.m_Loop.m_Model;
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    source.m_pfnFindMenu = &FindMenuResource;
    model.SetResourceSource(source);
    CQtAttachment attached(model);
    ASSERT_TRUE(StartDemo());
    auto* pScale = Open<CCalibVolumeScaleWizard>(2, 4038);
    ASSERT_TRUE(pScale);
    pScale->GetPageStandardVolume().SetValue(5.0);
    pScale->OnButton(0);
    ASSERT_TRUE(RunToStep(*pScale, 3));
    pScale->OnButton(0);
    ASSERT_TRUE(RunToStep(*pScale, 5));
    auto* pPage = NCalTest::Page<CCalibVolumeScaleView>(*System().GetWindows()[2]);
    ASSERT_TRUE(pPage);
    EXPECT_EQ(pPage->GetControlText(CCalibVolumeScaleView::eStepTextId),
              CStr(unsigned{CCalibVolumeScaleWizard::eResultText}).Text());
    m_pMain->ShowWindow(true);
    TWndHandle const h = System().GetWindows()[2]->GetFrame()->GetWnd()->GetHandle();
    std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/volume_scale_results.png";
    std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sPath));
        });
    ASSERT_TRUE(RunUntilWaitingIsDone(model));
    EXPECT_GT(std::filesystem::file_size(sPath), 1000u);
    pScale->OnButton(3);
    m_Rig.m_Loop.RunFor(100);
}
