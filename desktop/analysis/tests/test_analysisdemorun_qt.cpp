// The analysis window of a demo unit's reviewed run under the Qt driver on the offscreen
// platform: a screenshot of the whole window, the live graph with the status pane below.
#include "demorunrig.h"

#include "analysiscontroller.h"
#include "analysisframe.h"
#include "qttesting.h"
#include "resources.h"

#include <filesystem>

using namespace NDemoRun;

TEST_F(AnalysisOnTheDemoUnit, TheReviewedRunsWindowOnTheScreen)
{
    CWinModel& model = m_Rig.m_Loop.m_Model;
    // The windows made later take their strings, dialogs and menus through the model, so the
    // lookups are set before the demo starts.
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    source.m_pfnFindMenu = &FindMenuResource;
    model.SetResourceSource(source);
    QtSystem().Attach(model);
    ASSERT_TRUE(StartDemo());
    CInstrumentSystem4170* pSystem = GetInstrumentSystem4170(0);
    std::shared_ptr<CInstrument> const pUnit = pSystem->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    CFileSpec const path = MakeSample();
    std::shared_ptr<CAnalysisController> const pController =
        CAnalysisController::Create(pUnit, pSystem->GetInstLog(), 0);
    ASSERT_TRUE(pController);
    pController->OnCommand(nullptr);
    CAnalysisWizard* pWizard = pController->GetAnalysisWizard();
    ASSERT_TRUE(pWizard && pController->GetFrame());
    ASSERT_TRUE(pWizard->GetSamples()->SetSampleFile(0, path));
    ASSERT_TRUE(pWizard->Forward());
    // State 3 is the review, reached by the run itself: nothing here presses a button between
    // Forward and this point.
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil([&] { return pWizard->GetStateId() == 3; }, 600000));
    m_Main.GetSafeWnd()->ShowWindow(true);
    TWndHandle const h = pController->GetFrame()->GetWnd()->GetHandle();
    std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/demorun_review.png";
    std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    // The lambda is handed over here and has run by the time RunUntilWaitingIsDone returns. It
    // holds h and sPath by reference, so both must outlive that call.
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sPath));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    // file_size throws when the file is missing, so an unsaved screenshot fails here too.
    EXPECT_GT(std::filesystem::file_size(sPath), 1000u);
    pWizard->OnButton(3);
    // The loop runs on after the review closes, so that what the closing leaves queued is handled
    // before Qt is detached.
    m_Rig.m_Loop.RunFor(100);
    QtSystem().Detach();
}
