// The wizard machine on a test wizard of three states, as message-sequence tables: events
// moving it through its table (and ignored where nothing matches), its stored state id, the
// buttons' flags, and, in a unit frame of the window model, the button bar's default
// button, the close box pressing the wizard's button, the end of the wizard closing the
// frame and a state's content leaving with its state.
#include "wizardmachinetesting.h"

#include <sstream>

namespace
{
std::string SavedBytes(CWizzardHandler& wizard)
{
    std::ostringstream os;
    EXPECT_TRUE(wizard.Save(os));
    return os.str();
}

class CWizardMachineTest : public CWizardWindowTest
{
protected:
    // Events with the record on.
    void Raise(CWizzardHandler& wizard, std::vector<int> const& aiEvents)
    {
        // Only what happens inside the record is compared, so events that just bring a wizard to
        // its starting state are raised without this helper.
        Record(
            [&]
            {
                for (int iEvent : aiEvents)
                    wizard.OnEvent(iEvent);
            });
    }
};

TEST_F(CWizardMachineTest, EventsMoveTheWizardThroughItsTable)
{
    struct SCase
    {
        char const* m_pszWhat;
        std::vector<int> m_aiBefore; // events raised first, unrecorded
        std::vector<int> m_aiEvents;
        std::vector<SSeqEntry> m_expected;
        std::int16_t m_nId;
    };
    // The order of the notes matters. The next state is created before the running one is stopped
    // and destroyed, and starts only after that; at the end the wizard's own Stop comes before the
    // state's. Id 0 is the entry and -1 the end, from which not even event 0 leads back. Event
    // 0x10000 has the low word 0 and would start state 1 if it were cut to 16 bits.
    SCase const aCases[] = {
        {"0 at the entry creates and starts state 1",
         {},
         {0},
         {Noted("CreateState", 1), Noted("Start", 1), Noted("OnStateChanged", 1)},
         1},
        {"1 in state 1 stops it and starts state 2",
         {0},
         {1},
         {Noted("CreateState", 2), Noted("Stop", 1), Noted("~State", 1), Noted("Start", 2),
          Noted("OnStateChanged", 2)},
         2},
        {"3 in state 1 ends the wizard",
         {0},
         {3},
         {Noted("Wizard.Stop", 1), Noted("Stop", 1), Noted("~State", 1),
          Noted("OnStateChanged", -1)},
         -1},
        {"events without a transition are ignored", {0}, {0, 2, 4, -1}, {}, 1},
        {"an event beyond 16 bits does not match its low word", {}, {0x10000}, {}, 0},
        {"after the end nothing moves", {0, 3}, {0, 1, 3}, {}, -1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CTestWizard wizard(m_seq);
        for (int iEvent : c.m_aiBefore)
            wizard.OnEvent(iEvent);
        Raise(wizard, c.m_aiEvents);
        EXPECT_TRUE(m_seq.Matches(c.m_expected));
        EXPECT_EQ(wizard.GetStateId(), c.m_nId);
        // Only positive ids have a state object; neither the entry (0) nor the end (-1) has one.
        EXPECT_EQ(wizard.GetState() != nullptr, c.m_nId > 0);
    }
}

TEST_F(CWizardMachineTest, OfTwoEqualTransitionsTheFirstIsTaken)
{
    CTestWizard wizard(m_seq);
    // Event 1 now has the targets 2 and 5 from state 1, and 0 and 5 from state 2. The first of
    // each pair wins: two events lead from 1 to 2 and then to target 0, which ends the wizard with
    // id -1 instead of returning it to the entry.
    wizard.AddTransition(1, 1, 5); // after (1, 1, 2)
    wizard.AddTransition(2, 1, 0);
    wizard.AddTransition(2, 1, 5);
    wizard.OnEvent(0);
    Raise(wizard, {1, 1});
    EXPECT_SEQUENCE(m_seq, {Noted("CreateState", 2), Noted("Stop", 1), Noted("~State", 1),
                            Noted("Start", 2), Noted("OnStateChanged", 2), Noted("Wizard.Stop", 2),
                            Noted("Stop", 2), Noted("~State", 2), Noted("OnStateChanged", -1)});
    EXPECT_EQ(wizard.GetTransitions().size(), 6u);
}

TEST_F(CWizardMachineTest, TheStoredIdIsTwoBytesAndLoadingLeavesNoState)
{
    CTestWizard wizard(m_seq);
    // The length has to be given, as a literal that begins with a zero byte would otherwise make
    // an empty string.
    EXPECT_EQ(SavedBytes(wizard), std::string("\x00\x00", 2));
    wizard.OnEvent(0);
    wizard.OnEvent(1);
    EXPECT_EQ(SavedBytes(wizard), std::string("\x02\x00", 2));

    struct SCase
    {
        std::string m_sStored;
        bool m_fRead;
        std::int16_t m_nId;
    };
    // The low byte comes first, so 34 12 is read as 0x1234. A single byte makes Load return false
    // and sets the id to -1, which is then saved as FF FF and not as the byte that was read.
    SCase const aCases[] = {
        {std::string("\xFF\xFF", 2), true, -1},
        {std::string("\x01\x00", 2), true, 1},
        {std::string("\x34\x12", 2), true, 0x1234},
        {std::string("\x01", 1), false, -1}, // cut short: no state rather than half an id
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_nId);
        CTestWizard restored(m_seq);
        // A state must be running so that Load has one to end. It ends even when the read fails,
        // and without the Wizard.Stop and OnStateChanged that a transition to the end brings.
        restored.OnEvent(0);
        std::istringstream is(c.m_sStored);
        Record([&] { EXPECT_EQ(restored.Load(is), c.m_fRead); });
        // The running state ends; no state object is made for the restored id.
        EXPECT_SEQUENCE(m_seq, {Noted("Stop", 1), Noted("~State", 1)});
        EXPECT_EQ(restored.GetStateId(), c.m_nId);
        EXPECT_EQ(restored.GetState(), nullptr);
        EXPECT_EQ(SavedBytes(restored), c.m_fRead ? c.m_sStored : std::string("\xFF\xFF", 2));
    }
    // With id -1 no event has any effect.
    CTestWizard idle(m_seq);
    std::istringstream is(std::string("\xFF\xFF", 2));
    idle.Load(is);
    // 0xFFFF is among the events because its 16 bits equal those of the id -1; it must have no
    // effect either.
    Raise(idle, {0, 1, 2, 3, 0xFFFF});
    EXPECT_SEQUENCE(m_seq, {});
    EXPECT_EQ(idle.GetStateId(), -1);
}

TEST_F(CWizardMachineTest, ButtonsGoToTheStateOrWithoutOneToTheWizard)
{
    CTestWizard wizard(m_seq);
    Record(
        [&]
        {
            // Buttons run from 0 to 3, so 4 and -1 leave no note. Once event 0 has started state
            // 1, the presses are noted by the state and no longer by the wizard.
            for (int i : {0, 1, 2, 3, 4, -1})
                wizard.OnButton(i);
            wizard.OnEvent(0);
            wizard.OnButton(1);
            wizard.OnButton(3);
        });
    EXPECT_SEQUENCE(m_seq, {Noted("Wizard.Button0"), Noted("Wizard.Button1"),
                            Noted("Wizard.Button2"), Noted("Wizard.Button3"),
                            Noted("CreateState", 1), Noted("Start", 1), Noted("OnStateChanged", 1),
                            Noted("State.Button1", 1), Noted("State.Button3", 1)});
}

TEST_F(CWizardMachineTest, AButtonIsActiveOnlyWhenVisibleAndEnabled)
{
    struct SCase
    {
        bool m_fVisible;
        bool m_fEnabled;
        bool m_fActive;
    };
    SCase const aCases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_fVisible << c.m_fEnabled);
        CTestWizard wizard(m_seq);
        wizard.ShowButton(2, c.m_fVisible);
        wizard.EnableButton(2, c.m_fEnabled);
        EXPECT_EQ(wizard.IsButtonActive(2), c.m_fActive);
        // A state asks its wizard.
        CTestState state(&wizard, 9, m_seq, false);
        EXPECT_EQ(state.IsButtonActive(2), c.m_fActive);
        EXPECT_TRUE(wizard.IsButtonActive(1));
    }
    CTestWizard wizard(m_seq);
    // These indexes lie just outside 0 to 3: writing to them changes nothing and asking gives
    // false. The next loop shows that the four real buttons are still active with their captions,
    // strings 2025 to 2028, so no neighbour was hit.
    for (int i : {-1, 4})
    {
        wizard.EnableButton(i, false);
        wizard.ShowButton(i, false);
        wizard.SetButtonText(i, CStr(L"x"));
        EXPECT_FALSE(wizard.IsButtonActive(i));
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(wizard.IsButtonActive(i));
        EXPECT_EQ(wizard.GetButtonText(i), CStr(2025u + static_cast<unsigned int>(i)));
    }
}

TEST_F(CWizardMachineTest, TheDefaultButtonIsTheFirstActiveOfOneZeroTwoThree)
{
    struct SCase
    {
        char const* m_pszWhat;
        bool m_afActive[4];
        int m_iDefaultId; // the bar's default button; that of all active before
    };
    // Button 1 is preferred, then 0, 2 and 3: with 0 and 2 active the default is 500, with 2 and 3
    // it is 502. With none active the earlier default is kept.
    SCase const aCases[] = {
        {"all active", {true, true, true, true}, 501},
        {"0 and 2", {true, false, true, false}, 500},
        {"2 and 3", {false, false, true, true}, 502},
        {"3 alone", {false, false, false, true}, 503},
        {"none: the default stays", {false, false, false, false}, 501},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CTestWizard wizard(m_seq);
        CTestStepFrame* pFrame = OpenFrame(&wizard);
        auto* pBar = dynamic_cast<CWizzardButtonView*>(pFrame->GetButtonView());
        ASSERT_NE(pBar, nullptr);
        // With all four active this settles the default on 501, the value each case starts from
        // and the last case must still find.
        wizard.UpdateButtons();
        ASSERT_NE(pBar->GetDefaultButton(), nullptr);
        EXPECT_EQ(pBar->GetDefaultButton()->GetControlId(), 501);
        // Away from the bar, in another top-level window (the main window would hand the focus
        // on to its active child): a button losing its enabling with the focus drops the default.
        SCreateParams away;
        away.m_eKind = EWndKind::eGeneric;
        away.m_uStyle = eWsPopup | eWsVisible;
        away.m_rect = SRect{0, 0, 50, 20};
        CWnd* pAway = m_model.CreateWindow(away);
        m_model.SetFocus(pAway->GetHandle());
        for (int i = 0; i < 4; ++i)
            wizard.EnableButton(i, c.m_afActive[i]);
        wizard.UpdateButtons();
        ASSERT_NE(pBar->GetDefaultButton(), nullptr);
        EXPECT_EQ(pBar->GetDefaultButton()->GetControlId(), c.m_iDefaultId);
        CWnd* pBarWnd = pBar->GetWnd();
        // The reply carries the id in its low word and a flag in the high word, which is masked
        // off. The window's answer has to agree with the bar's own default button.
        EXPECT_EQ(pBarWnd->SendMessage(eDmGetDefId) & 0xFFFF, c.m_iDefaultId);
        for (int i = 0; i < 4; ++i)
        {
            // Visible but disabled is not active: the bar disables it and offers none.
            EXPECT_EQ(pBarWnd->GetDlgItem(500 + i)->IsEnabled(), c.m_afActive[i]) << i;
            EXPECT_EQ(pBar->GetActiveButton(i) != nullptr, c.m_afActive[i]) << i;
        }
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
        m_model.DestroyWindow(pAway->GetHandle());
    }
}

TEST_F(CWizardMachineTest, TheBarShowsTheWizardsFlagsAndCaptionsAndClicksItsButtons)
{
    CTestWizard wizard(m_seq);
    CTestStepFrame* pFrame = OpenFrame(&wizard);
    CWnd* pBar = pFrame->GetButtonView()->GetWnd();
    wizard.ShowButton(0, false);
    wizard.SetButtonText(3, CStr(L"Finish"));
    EXPECT_FALSE(pBar->GetDlgItem(500)->IsWindowVisible());
    EXPECT_EQ(pBar->GetDlgItem(503)->GetText(), L"Finish");
    EXPECT_EQ(pBar->GetDlgItem(501)->GetText(), CStr(2026u).Text());
    // Narrows the recorded messages to clicks, so the sequence shows each click followed by the
    // wizard's note for it.
    m_seq.Only({eBmClick});
    Record(
        [&]
        {
            for (int iId : {501, 502, 503})
                pBar->GetDlgItem(iId)->SendMessage(eBmClick);
        });
    m_seq.Only({});
    EXPECT_SEQUENCE(m_seq, {Sent(501, eBmClick), Noted("Wizard.Button1"), Sent(502, eBmClick),
                            Noted("Wizard.Button2"), Sent(503, eBmClick), Noted("Wizard.Button3")});
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(CWizardMachineTest, TheCloseBoxPressesButtonTwoOrThreeInstead)
{
    struct SCase
    {
        char const* m_pszWhat;
        bool m_fTwoActive;
        bool m_fThreeActive;
        std::vector<SSeqEntry> m_expected;
        bool m_fClosed;
    };
    // Button 2 has precedence: with both active only 502 is pressed. The close then goes no
    // further, and the click is posted, so it is handled after the close message. Only with
    // neither button active does the frame leave the MDI client.
    SCase const aCases[] = {
        {"button 2 active",
         true,
         true,
         {Sent(0, eWmClose), Posted(502, eBmClick), Noted("Wizard.Button2")},
         false},
        {"only button 3 active",
         false,
         true,
         {Sent(0, eWmClose), Posted(503, eBmClick), Noted("Wizard.Button3")},
         false},
        {"neither", false, false, {Sent(0, eWmClose), Sent(s_iClientId, eWmMdiDestroy)}, true},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        CTestWizard wizard(m_seq);
        CTestStepFrame* pFrame = OpenFrame(&wizard);
        // Button 2 is switched by enabling and button 3 by showing, as either flag is enough to
        // make a button inactive.
        wizard.EnableButton(2, c.m_fTwoActive);
        wizard.ShowButton(3, c.m_fThreeActive);
        // Kept by handle, because in the last case the frame is gone when it is checked.
        TWndHandle const hFrame = pFrame->GetWnd()->GetHandle();
        m_seq.Only({eWmClose, eBmClick, eWmMdiDestroy});
        Record([&] { m_model.SendMessage(hFrame, eWmClose); });
        m_seq.Only({});
        EXPECT_TRUE(m_seq.Matches(c.m_expected));
        EXPECT_EQ(m_model.FromHandle(hFrame) == nullptr, c.m_fClosed);
        if (!c.m_fClosed)
            m_model.DestroyWindow(hFrame);
        EXPECT_EQ(wizard.GetButtonView(), nullptr); // the bar went with its frame
    }
}

TEST_F(CWizardMachineTest, TheEndOfTheWizardTakesTheBarAwayAndClosesTheFrame)
{
    CTestWizard wizard(m_seq);
    CTestStepFrame* pFrame = OpenFrame(&wizard);
    TWndHandle const hFrame = pFrame->GetWnd()->GetHandle();
    wizard.OnEvent(0);
    m_seq.Only({eWmClose, eBmClick, eWmMdiDestroy});
    // The frame's close is posted, not sent, and comes after OnStateChanged, so the state is
    // already gone when the frame handles it.
    Record([&] { wizard.OnEvent(3); });
    m_seq.Only({});
    // Its buttons 2 and 3 no longer hold the frame: the close goes through.
    EXPECT_SEQUENCE(m_seq, {Noted("Wizard.Stop", 1), Noted("Stop", 1), Noted("~State", 1),
                            Noted("OnStateChanged", -1), Posted(0, eWmClose),
                            Sent(s_iClientId, eWmMdiDestroy)});
    EXPECT_EQ(m_model.FromHandle(hFrame), nullptr);
    // The wizard outlives its frame here, so its pointers to the bar and the view must be null
    // once the windows are gone.
    EXPECT_EQ(wizard.GetButtonView(), nullptr);
    EXPECT_EQ(wizard.GetView(), nullptr);
    EXPECT_EQ(wizard.GetStatus(), CWizzardState::eStatusStopped);
}

TEST_F(CWizardMachineTest, AStatesContentLetsGoOfTheMouseAndLeavesWithItsState)
{
    CTestWizard wizard(m_seq, true);
    CTestStepFrame* pFrame = OpenFrame(&wizard);
    CWizzardView* pView = wizard.GetView();
    ASSERT_NE(pView, nullptr);
    pFrame->SelectStep(1); // a step whose content is made anew
    m_seq.Only({eWmCancelMode, eWmDestroy});
    Record([&] { wizard.OnEvent(0); });
    // The content is asked for last, once the state has started and the change has been announced.
    EXPECT_SEQUENCE(m_seq, {Noted("CreateState", 1), Noted("Start", 1), Noted("OnStateChanged", 1),
                            Noted("CreateView", 1)});
    CWnd* pContent = pView->GetContentWnd();
    ASSERT_NE(pContent, nullptr);
    EXPECT_EQ(pContent->GetRect(), pFrame->GetContentRect());
    // Frame, view and wizard all refer to the same content object, held by the frame at index 1 of
    // its views.
    EXPECT_EQ(pFrame->GetViews()[1], pView->GetContent());
    EXPECT_EQ(wizard.GetStateView(), pView->GetContent());
    Record([&] { wizard.OnEvent(1); });
    m_seq.Only({});
    // The old content leaves between Stop and ~State, while its state still exists. Child 701
    // first gets WM_CANCELMODE, on which a window gives up the mouse capture; only then are the
    // content window and its child destroyed. The new content is made after state 2 has started.
    EXPECT_SEQUENCE(m_seq, {Noted("CreateState", 2), Noted("Stop", 1), Sent(701, eWmCancelMode),
                            Sent(0, eWmDestroy), Sent(701, eWmDestroy), Noted("~State", 1),
                            Noted("Start", 2), Noted("OnStateChanged", 2), Noted("CreateView", 2)});
    ASSERT_NE(pView->GetContentWnd(), nullptr);
    EXPECT_NE(pView->GetContentWnd()->GetDlgItem(702), nullptr);
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}

TEST_F(CWizardMachineTest, TheFramesNoticeGoesToTheWizardOfItsBar)
{
    CTestWizard wizard(m_seq);
    CTestStepFrame* pFrame = OpenFrame(&wizard);
    // The notice arrives at the wizard with its first value, 7, unchanged; the second value is not
    // part of the note.
    Record([&] { pFrame->OnFrameNotify(7, 0); });
    EXPECT_SEQUENCE(m_seq, {Noted("OnFrameNotify", 7)});
    m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
}
} // namespace
