// The page of a reviewed run under the Qt driver on the offscreen platform: a screenshot of
// the live graph of seven cycles of a foam method, the run and its repeat analysis.
#include "livegraphtesting.h"
#include "qtwindowsystem.h"
#include "resources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
int s_argc = 1;
char s_szName[] = "analysis_livegraph_qt_tests";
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

class LiveGraphQtTest : public LiveGraphTest
{
};

TEST_F(LiveGraphQtTest, TheReviewedRunsGraphOnTheScreen)
{
    CWinModel::SResourceSource source;
    source.m_pfnFindString = &FindResourceString;
    source.m_pfnFindDialog = &FindDialogResource;
    source.m_pfnFindMenu = &FindMenuResource;
    m_model.SetResourceSource(source);
    s_pSystem->Attach(m_model);
    // The repeat analysis a little below the run.
    std::shared_ptr<NKyn::CSample4170> const pSample = MakeSample(2, s_uCycles);
    for (std::uint16_t i = 0; i < s_uCycles; ++i)
    {
        std::size_t const k = i == 3 ? 0 : i; // not the cycle whose pressures are equal
        pSample->GetCollected().PutRepeatCycle(R::s_afP1[k], R::s_afP2[k] * 0.998f, R::s_afT[k],
                                               60u * i, 0, i);
    }
    auto* pPage = new CAnalysisStateView(m_pFrame, m_pCommon.get());
    ASSERT_TRUE(pPage->GetGraph());
    pPage->GetGraph()->SetUnit(3);
    m_pMain->GetSafeWnd()->ShowWindow(true);
    m_pFrame->GetWnd()->ShowWindow(true);
    TWndHandle const h = m_pFrame->GetWnd()->GetHandle();
    std::string const sPath = std::string(VTR_SCREENSHOT_DIR) + "/livegraph_review.png";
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
    m_model.RunUntil([&] { return fDone; });
    EXPECT_GT(std::filesystem::file_size(sPath), 1000u);
    s_pSystem->Detach();
}
} // namespace
