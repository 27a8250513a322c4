// A run of a sample document on the demo unit, on the fake clock: the live graph follows the
// run and the review shows the same.
#include "demorunrig.h"
#include "rungraphcheck.h"

using namespace NDemoRun;

TEST_F(AnalysisOnTheDemoUnit, TheLiveGraphFollowsTheRunAndTheReview)
{
    ASSERT_TRUE(StartDemo());
    CInstrumentSystem4170* pSystem = GetInstrumentSystem4170(0);
    std::shared_ptr<CInstrument> const pUnit = pSystem->GetInstrument().lock();
    ASSERT_TRUE(pUnit);
    std::shared_ptr<CInstConfig4170> const pConfig = pSystem->GetConfig4170();

    CFileSpec const path = MakeSample();
    m_pWizard = CAnalysisWizard::Create(pUnit, pConfig, pSystem->GetInstLog(), 0);
    ASSERT_TRUE(m_pWizard);
    m_pWizard->Start();
    ASSERT_TRUE(m_pWizard->GetSamples()->SetSampleFile(0, path));
    ASSERT_TRUE(m_pWizard->Forward());
    ASSERT_EQ(m_pWizard->GetStateId(), 2);
    auto* pFrame = new CPaneFrame;
    ASSERT_TRUE(pFrame->CreateFrame(SRect{0, 0, 700, 500}));
    CAnalysisStateView* pPage = ShowStatePage(*m_pWizard, pFrame);
    ASSERT_TRUE(pPage && pPage->GetGraph());
    SGraphCheck check;
    ASSERT_TRUE(m_Rig.m_Loop.RunUntil(
        [&]
        {
            if (m_pWizard->GetStateId() == 2 && RunSample(*m_pWizard) && pPage->GetGraph())
                check.Check(*pPage->GetGraph(), *RunSample(*m_pWizard));
            return m_pWizard->GetStateId() == 3;
        },
        600000))
        << "status " << pUnit->GetOperationStatus();
    // The demo gives the last cycle and the run's end in one step: the page still shows it.
    check.Check(*pPage->GetGraph(), *RunSample(*m_pWizard));
    EXPECT_EQ(check.m_Seen, (std::set<std::uint32_t>{1, 2, 3}));
    EXPECT_GT(check.m_nChecks, 0);
    EXPECT_EQ(check.m_nMismatches, 0) << check.m_sFirstMismatch;
    m_Rig.m_Loop.m_Model.DestroyWindow(pPage->GetSafeHwnd());
    pPage = ShowStatePage(*m_pWizard, pFrame);
    ASSERT_TRUE(pPage && pPage->GetGraph() && RunSample(*m_pWizard));
    SGraphCheck review;
    review.Check(*pPage->GetGraph(), *RunSample(*m_pWizard));
    EXPECT_EQ(review.m_nChecks, 1);
    EXPECT_EQ(review.m_nMismatches, 0) << review.m_sFirstMismatch;
    EXPECT_EQ(review.m_ulMostCycles, 3u);
    m_pWizard->OnButton(3);
    m_Rig.m_Loop.m_Model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    // The busy light's request is still on its way out when the units shut down.
    EXPECT_FALSE(m_pWizard->IsActive());
    EXPECT_FALSE(pConfig->IsBusy());
}
