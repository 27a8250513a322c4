// The analysis window of a demo unit's reviewed run under the Qt driver on the offscreen
// platform: a screenshot of the whole window, the live graph with the status pane below.
#include "demorunrig.h"

#include "analysiscontroller.h"
#include "analysisframe.h"
#include "qtwindowsystem.h"
#include "resources.h"

#include <filesystem>

using namespace NDemoRun;

namespace
{
int s_argc = 1;
char s_szName[] = "analysis_demo_qt_tests";
char* s_argv[] = {s_szName, nullptr};
CQtWindowSystem* s_pSystem = nullptr;

class CQtEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        s_pSystem = new CQtWindowSystem(s_argc, s_argv);
    }
    void TearDown() override
    {
        delete s_pSystem;
        s_pSystem = nullptr;
    }
};
testing::Environment* const s_pEnvironment = testing::AddGlobalTestEnvironment(new CQtEnvironment);
} // namespace

TEST_F(AnalysisOnTheDemoUnit, TheReviewedRunsWindowOnTheScreen)
{
    CWinModel& model = m_Rig.m_Loop.m_Model;
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    source.m_pfnFindMenu = &FindMenuResource;
    model.SetResourceSource(source);
    s_pSystem->Attach(model);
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
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil([&] { return pWizard->GetStateId() == 3; }, 600000));
    m_Main.GetSafeWnd()->ShowWindow(true);
    TWndHandle const h = pController->GetFrame()->GetWnd()->GetHandle();
    std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/demorun_review.png";
    std::filesystem::create_directories(VTR_SCREENSHOT_DIR);
    bool fDone = false;
    s_pSystem->WhenWaiting(
        [&]
        {
            EXPECT_TRUE(s_pSystem->WaitUntilExposed(h, 5000));
            EXPECT_TRUE(s_pSystem->SaveScreenshot(h, sPath));
            fDone = true;
            SInputEvent wake;
            wake.m_eKind = SInputEvent::eCall;
            s_pSystem->PostInputAfter(0, wake);
        });
    model.RunUntil([&] { return fDone; });
    EXPECT_GT(std::filesystem::file_size(sPath), 1000u);
    pWizard->OnButton(3);
    m_Rig.m_Loop.RunFor(100);
    s_pSystem->Detach();
}
