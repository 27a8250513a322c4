// The page of a reviewed run under the Qt driver on the offscreen platform: a screenshot of
// the live graph of seven cycles of a foam method, the run and its repeat analysis.
#include "livegraphtesting.h"
#include "qttesting.h"
#include "resources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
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
    QtSystem().Attach(m_model);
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
    QtSystem().WhenWaiting(
        [&]
        {
            EXPECT_TRUE(QtSystem().WaitUntilExposed(h, 5000));
            EXPECT_TRUE(QtSystem().SaveScreenshot(h, sPath));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(m_model));
    EXPECT_GT(std::filesystem::file_size(sPath), 1000u);
    QtSystem().Detach();
}
} // namespace
