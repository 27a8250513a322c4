// The analysis windows of unit 1 in the window model: their commands, the frame's size and
// steps, the unit held busy by the open window's selection, the other windows refused, the
// buttons of the schematic and log pages, and the close box ending the selection.
#include "analysiscontroller.h"
#include "analysisframe.h"
#include "analysiswizard.h"
#include "filemanager.h"
#include "instrument.h"
#include "manualcontrolview4170.h"
#include "subsetfile.h"
#include "unitwindowrig.h"
#include "winmenu.h"

#include <gtest/gtest.h>

using namespace NUnitWindowTest;

namespace
{
// One unit with three controllers, one per mode, all on the same configuration. The busy state of
// that configuration is what lets one open window lock out the other two.
class AnalysisControllerTest : public CUnitWindowTest
{
protected:
    AnalysisControllerTest()
    {
        CMenu& popup = m_Host.m_Menu.AppendPopup(L"Analysis");
        // The ids are 4030 plus the mode. The items must exist in the host's menu, because
        // IsGrayed reads their state back from it.
        for (unsigned int uId : {4030u, 4031u, 4032u})
            popup.AppendItem(uId, L"item");
        SetDocumentFileManager(&m_Manager);
        m_pConfig = MakeConfig();
        CSubsetFile(nullptr, m_pConfig->GetHardwareDir(), SSubsetKey{}, 2).Commit();
        // The unit gets a configuration and nothing else: the other arguments are null or empty
        // records, which is enough to open windows and select.
        m_pUnit =
            std::make_shared<CInstrument>(nullptr, nullptr, nullptr, nullptr, m_pConfig, nullptr,
                                          CInstrument::SManualRecord{}, CInstrument::SOperRecord{});
        // Pushed in mode order, so that a controller's index is its mode; Choose and the tests
        // rely on this.
        for (int nMode : {0, 1, 2})
            m_apControllers.push_back(CAnalysisController::Create(m_pUnit, nullptr, nMode));
    }
    ~AnalysisControllerTest() override
    {
        // The controllers share the unit, so they are dropped first. The file manager pointer is
        // cleared while m_Manager still exists.
        m_apControllers.clear();
        m_pUnit.reset();
        SetDocumentFileManager(nullptr);
    }
    bool IsGrayed(unsigned int uId)
    {
        // The menu holds the state of the last update, so all the controllers refresh their items
        // before one is read.
        for (auto const& p : m_apControllers)
            p->UpdateCommand(p->GetCommandId());
        int const iState = m_Host.m_Menu.GetMenuState(uId);
        // A missing item gives -1, which has all its bits set and would pass for grayed without
        // the first test.
        return iState != -1 && (iState & CMenu::eGrayed) != 0;
    }
    // Calls the command directly, even when its menu item is grayed; this is how the refusal
    // itself is reached.
    void Choose(int nMode) { m_apControllers[std::size_t(nMode)]->OnCommand(nullptr); }

    CFileManager m_Manager;
    std::shared_ptr<CInstConfig4170> m_pConfig;
    std::shared_ptr<CInstrument> m_pUnit;
    std::vector<std::shared_ptr<CAnalysisController>> m_apControllers;
};
} // namespace

TEST_F(AnalysisControllerTest, TheOpenWindowHoldsTheUnitAndTheOthersAreRefused)
{
    ASSERT_EQ(m_apControllers.size(), 3u);
    for (int nMode : {0, 1, 2})
    {
        ASSERT_TRUE(m_apControllers[std::size_t(nMode)]);
        EXPECT_EQ(m_apControllers[std::size_t(nMode)]->GetCommandId(), 4030u + unsigned(nMode));
    }
    // Modes run from 0 to 2, so 3 gives no controller.
    EXPECT_FALSE(CAnalysisController::Create(m_pUnit, nullptr, 3));
    EXPECT_FALSE(IsGrayed(4030) || IsGrayed(4031) || IsGrayed(4032));

    Choose(0);
    auto* pFrame = dynamic_cast<CAnalysisFrame*>(m_apControllers[0]->GetFrame());
    ASSERT_TRUE(pFrame && pFrame->GetWnd());
    CAnalysisWizard* pWizard = m_apControllers[0]->GetAnalysisWizard();
    EXPECT_EQ(pWizard->GetStateId(), CAnalysisWizard::eSelectState);
    // No run has been started; the selection page alone holds the unit.
    EXPECT_TRUE(m_pConfig->IsBusy());
    SRect const rc = pFrame->GetWnd()->GetClientRect();
    // The frame is sized in characters of the dialog font: with an average width of 6, for
    // example, the client area would be 780 wide.
    EXPECT_EQ(rc.Width(), 130 * GetDialogTextMetrics().m_iAveCharWidth);
    EXPECT_EQ(rc.Height(), 42 * GetDialogTextMetrics().m_iHeight);
    ASSERT_EQ(pFrame->GetSteps().size(), 3u);
    EXPECT_TRUE(pFrame->GetStatusView());
    EXPECT_TRUE(pFrame->GetButtonView());
    EXPECT_TRUE(pFrame->GetHeader());

    // The open window's own command stays enabled, so that it can be chosen again.
    EXPECT_FALSE(IsGrayed(4030));
    EXPECT_TRUE(IsGrayed(4031));
    EXPECT_TRUE(IsGrayed(4032));
    // Messages may be pending already, so the count is taken first and exactly one more is
    // expected.
    std::size_t const nBefore = PendingMessages().size();
    Choose(1);
    // The refusal must leave no frame behind as well as show its message.
    EXPECT_FALSE(m_apControllers[1]->GetFrame());
    std::vector<std::wstring> const asMessages = PendingMessages();
    ASSERT_EQ(asMessages.size(), nBefore + 1);
    EXPECT_EQ(asMessages.back(), CStr(1994u).Text());

    // Choosing the open window again does not start its wizard over.
    Choose(0);
    EXPECT_EQ(pWizard->GetStateId(), CAnalysisWizard::eSelectState);

    // The close box presses the close button: the selection ends and the unit is free.
    pFrame->GetWnd()->SendMessage(eWmClose);
    // Closing is finished by messages still in the queue, so the frame is checked only after the
    // loop has run.
    RunLoop();
    EXPECT_FALSE(m_apControllers[0]->GetFrame());
    // The wizard is still read here although its frame has gone, so it must outlive the frame.
    EXPECT_FALSE(pWizard->IsActive());
    EXPECT_FALSE(m_pConfig->IsBusy());
    EXPECT_FALSE(IsGrayed(4031));
}

TEST_F(AnalysisControllerTest, TheSchematicAndLogPagesShowCancelOnlyWhileARunGoesOn)
{
    Choose(0);
    auto* pFrame = dynamic_cast<CAnalysisFrame*>(m_apControllers[0]->GetFrame());
    ASSERT_TRUE(pFrame);
    CAnalysisWizard* pWizard = m_apControllers[0]->GetAnalysisWizard();
    struct
    {
        std::int16_t m_nState;
        std::int32_t m_iStep;
        // Whether button 2 (cancel) is expected; button 3 must then show the opposite, so exactly
        // one of the two is visible.
        bool m_fCancel;
    } const aCases[] = {{1, 1, false}, {1, 2, false}, {2, 1, true}, {2, 2, true}};
    for (auto const& c : aCases)
    {
        // Names the failing row: state 2 with step 1 is traced as 21.
        SCOPED_TRACE(c.m_iStep + 10 * c.m_nState);
        // The rows are sorted by state, so the state changes once, at the third row, and the steps
        // within a state run on the same state object.
        if (c.m_nState != pWizard->GetStateId())
            pWizard->ChangeState(pWizard->CreateState(c.m_nState), c.m_nState, false);
        pFrame->SelectStep(c.m_iStep);
        EXPECT_FALSE(pWizard->IsButtonVisible(0));
        EXPECT_FALSE(pWizard->IsButtonVisible(1));
        EXPECT_EQ(pWizard->IsButtonVisible(2), c.m_fCancel);
        EXPECT_EQ(pWizard->IsButtonVisible(3), !c.m_fCancel);
    }
    // The run state was put in by hand, so it is removed before the wizard is stopped.
    pWizard->ChangeState(nullptr, 0, false);
    pWizard->Stop();
    RunLoop();
}

TEST_F(AnalysisControllerTest, TheSchematicRemembersItsLastControl)
{
    CAnalysisController& c = *m_apControllers[0];
    // Each pair is the index reported and the index kept. A negative index leaves the last one in
    // place: after 3, -1 keeps 3; after 0, -7 keeps 0. Zero is a real control and is stored.
    for (auto [iIndex, iKept] : {std::pair{3, 3}, {-1, 3}, {0, 0}, {-7, 0}})
    {
        c.OnCurrentControlChanged(iIndex);
        EXPECT_EQ(c.GetCurrentControl(), iKept);
    }
}

TEST_F(AnalysisControllerTest, TheSchematicPageShowsTheUnitFromItsLastControl)
{
    m_pConfig->SetUnitState(1); // manual control on
    Choose(0);
    auto* pFrame = dynamic_cast<CAnalysisFrame*>(m_apControllers[0]->GetFrame());
    ASSERT_TRUE(pFrame);
    CAnalysisController& c = *m_apControllers[0];
    pFrame->SelectStep(CAnalysisFrame::eManualStep);
    auto* pView = dynamic_cast<CManualControlView4170*>(c.GetView());
    ASSERT_TRUE(pView);
    EXPECT_TRUE(pView->IsInteractive());
    // The index is kept and not the control, because the view and its controls go when the page
    // changes.
    int const iExpansion = pView->IndexOf(pView->GetValveControl(1));
    pView->SelectIfSelectable(iExpansion);
    EXPECT_EQ(c.GetCurrentControl(), iExpansion);

    // The log page closes the schematic; shown again, it starts from the control it had.
    pFrame->SelectStep(CAnalysisFrame::eLogStep);
    EXPECT_EQ(c.GetView(), nullptr);
    pFrame->SelectStep(CAnalysisFrame::eManualStep);
    // The page has been built anew, so the old view pointer must not be used; the view is fetched
    // again.
    pView = dynamic_cast<CManualControlView4170*>(c.GetView());
    ASSERT_TRUE(pView);
    EXPECT_EQ(pView->GetCurrent(), iExpansion);
    // Ends the selection and lets the queued closing finish while the fixture still exists.
    m_apControllers[0]->GetAnalysisWizard()->Stop();
    RunLoop();
}
