// MDI frames, captions, scroll bars, the mouse and the menu key, as message sequences.
#include "windc.h"
#include "winmdi.h"
#include "winpaint.h"
#include "winplacement.h"
#include "wintesting.h"

#include <string>
#include <vector>

namespace
{
// Checks the window model's MDI side by driving it and comparing what the windows heard, and in
// which order, with literal tables. The fixtures build a small tree of windows with fixed ids, and
// an expected entry names its window by that id. Queued input does nothing until the model runs,
// so a test can queue it, then create and narrow the recorder, and only then pump. After the
// sequence the tests check the state left behind: rectangles, active child, focus and capture.
// Child rectangles leave out the caption, which lies above them as part of the frame rectangle.
SSeqEntry SentP(int iWindow, unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    return SSeqEntry{iWindow, MessageName(uMsg), eSent | eParams, wParam, lParam};
}
SSeqEntry PostedP(int iWindow, unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    return SSeqEntry{iWindow, MessageName(uMsg), ePosted | eParams, wParam, lParam};
}
// Expects the wParam alone. The 0 only fills the lParam's place, which suits mouse messages, whose
// lParam is a point the test does not spell out.
SSeqEntry PostedW(int iWindow, unsigned int uMsg, TWParam wParam)
{
    return SSeqEntry{iWindow, MessageName(uMsg), ePosted | eWParam, wParam, 0};
}

// A main window (1) at the screen's origin whose MDI client (2) fills 600 x 400 of it.
class CWinMdiTest : public CWinTest
{
protected:
    // Windows 1 and 2 both start at 0,0 and have the same size, so a point has the same numbers in
    // the main window, in its client and on the screen. The client goes through SCreateParams
    // because it needs its own window kind.
    CWinMdiTest()
    {
        m_pFrame = Create(EWndKind::eGeneric, 1, 0);
        m_pFrame->MoveWindow(SRect{0, 0, 600, 400});
        SCreateParams p;
        p.m_eKind = EWndKind::eMdiClient;
        p.m_iId = 2;
        p.m_rect = SRect{0, 0, 600, 400};
        p.m_hParent = m_pFrame->GetHandle();
        m_pClient = m_model.CreateWindow(p);
    }
    // An empty rectangle leaves the place to the model's cascade, a given one is the child's area
    // below its caption. Passing 0 as the style makes a hidden child. The system menu and both
    // size boxes are added in either case, so the caption tests can rely on them. Creation is
    // asked of the main window, not of the client.
    CWnd* Child(int iId, SRect rect = {}, std::uint32_t uStyle = eWsVisible)
    {
        SCreateParams p;
        p.m_iId = iId;
        p.m_sText = L"Child " + std::to_wstring(iId);
        p.m_uStyle = uStyle | eWsSysMenu | eWsMinimizeBox | eWsMaximizeBox;
        p.m_rect = rect;
        return m_model.CreateMdiChild(m_pFrame->GetHandle(), p);
    }
    // The condition is never true, so the run ends when the model has nothing left to handle.
    // Input and posted messages queued by a test take effect here.
    void Pump()
    {
        m_model.RunUntil([] { return false; });
    }
    // A point of a child's caption, in the client's coordinates.
    static SPoint CaptionPoint(CWnd const& child, int x)
    {
        SRect const f = child.GetFrameRect();
        return SPoint{x < 0 ? f.m_right + x : f.m_left + x, f.m_top + s_iMdiCaptionHeight / 2};
    }

    CWnd* m_pFrame = nullptr;
    CWnd* m_pClient = nullptr;
};

TEST_F(CWinMdiTest, ActivationTellsTheOldChildThenTheNewOne)
{
    // The recorder has to exist before the first child, because creating a visible child already
    // activates it and those messages head the table.
    CMessageSequence seq(m_model);
    seq.Only({eWmNcActivate, eWmMdiActivate, eWmSetFocus, eWmKillFocus});
    TWndHandle const hA = Child(10)->GetHandle();
    TWndHandle const hB = Child(11)->GetHandle();
    // Both sides of a change hear the same pair, the child losing activation in wParam and the one
    // gaining it in lParam. The old child hears everything about its loss before the new caption
    // lights up, then the focus moves, and the new child's eWmMdiActivate closes the change. The 0
    // in the first entry stands for no previous child.
    m_model.SendMessage(m_pClient->GetHandle(), eWmMdiActivate, hA);
    EXPECT_SEQUENCE(seq, {
                             SentW(10, eWmNcActivate, 1),
                             SentW(10, eWmSetFocus, 0),
                             SentP(10, eWmMdiActivate, 0, TLParam(hA)),
                             SentW(10, eWmNcActivate, 0),
                             SentP(10, eWmMdiActivate, hA, TLParam(hB)),
                             SentW(11, eWmNcActivate, 1),
                             SentW(10, eWmKillFocus, hB),
                             SentW(11, eWmSetFocus, hA),
                             SentP(11, eWmMdiActivate, hA, TLParam(hB)),
                             SentW(2, eWmMdiActivate, hA),
                             SentW(11, eWmNcActivate, 0),
                             SentP(11, eWmMdiActivate, hB, TLParam(hA)),
                             SentW(10, eWmNcActivate, 1),
                             SentW(11, eWmKillFocus, hA),
                             SentW(10, eWmSetFocus, hB),
                             SentP(10, eWmMdiActivate, hB, TLParam(hA)),
                         });
    // Starts as true so that the false checked below proves that the call wrote its answer.
    bool fMaximised = true;
    EXPECT_EQ(m_pClient->SendMessage(eWmMdiGetActive, 0, reinterpret_cast<TLParam>(&fMaximised)),
              TLResult(hA));
    EXPECT_FALSE(fMaximised);
    EXPECT_EQ(m_pClient->GetChildren().front(), hA); // the active child is on top
}

TEST_F(CWinMdiTest, FocusAlreadyInsideTheChildStaysWhereItIs)
{
    // A frame that focused its view before it came forward keeps that focus.
    CWnd* pA = Child(10);
    // The edit is inside child 10, which goes to the background when child 11 is created.
    // Activating 10 again must not pull the focus from the edit up to the child itself.
    CWnd* pEdit = Create(EWndKind::eEdit, 20, pA->GetHandle());
    Child(11);
    m_model.SetFocus(pEdit->GetHandle());
    m_model.MdiActivate(pA->GetHandle());
    // The active child can be asked for through the main window, as here, or through the client,
    // as further down.
    EXPECT_EQ(m_model.GetMdiActive(m_pFrame->GetHandle()), pA->GetHandle());
    EXPECT_EQ(m_model.GetFocus(), pEdit->GetHandle());
    // Hidden windows are not activated when created; showing one activates it.
    CWnd* pHidden = Child(12, {}, 0);
    // Child 12 was created without the visible style, so child 10 is still active although a newer
    // window exists.
    EXPECT_EQ(m_model.GetMdiActive(m_pClient->GetHandle()), pA->GetHandle());
    pHidden->ShowWindow(true);
    EXPECT_EQ(m_model.GetMdiActive(m_pClient->GetHandle()), pHidden->GetHandle());
    EXPECT_EQ(m_model.GetFocus(), pHidden->GetHandle());
}

// The keyboard given back to the main window (a dialog or a menu closed) goes on to the
// active child, so that its keys and mnemonics work again.
TEST_F(CWinMdiTest, TheFrameHandsTheFocusToTheActiveChild)
{
    CWnd* pA = Child(10);
    m_model.MdiActivate(pA->GetHandle());
    m_model.SetFocus(m_pFrame->GetHandle());
    EXPECT_EQ(m_model.GetFocus(), pA->GetHandle());
    // Without a child the frame keeps it.
    m_model.DestroyWindow(pA->GetHandle());
    // The same call as above with no child left, which shows that passing the focus on depends on
    // an active child and is not a fixed rule of the main window.
    m_model.SetFocus(m_pFrame->GetHandle());
    EXPECT_EQ(m_model.GetFocus(), m_pFrame->GetHandle());
}

TEST_F(CWinMdiTest, DefaultPlacesCascadeAndWrapBeforeLeavingTheClient)
{
    // Six steps of a caption's height fit into 400 pixels at a third of the height each.
    std::vector<SRect> const expected = {
        {0, 20, 480, 280},   {20, 40, 500, 300},   {40, 60, 520, 320},   {60, 80, 540, 340},
        {80, 100, 560, 360}, {100, 120, 580, 380}, {120, 140, 600, 400}, {0, 20, 480, 280},
    };
    // Each frame is 480 x 280, the client less six steps of 20 each way, and its expected top is
    // 20 lower because the caption is left out. The seventh child ends exactly at 600, 400, so the
    // eighth starts again at the first place. The children have to stay alive and be created in
    // this order, as the place depends on how many came before.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Child(10 + static_cast<int>(i))->GetRect(), expected[i]) << i;
    // A given rectangle is taken as it is and plays no part in the cascade.
    CWnd* pGiven = Child(30, SRect{5, 25, 105, 125});
    EXPECT_EQ(pGiven->GetRect(), (SRect{5, 25, 105, 125}));
    EXPECT_EQ(pGiven->GetFrameRect(), (SRect{5, 5, 105, 125})); // the caption above
}

TEST_F(CWinMdiTest, GoneOrHiddenActiveChildHandsOverToTheNext)
{
    TWndHandle const hA = Child(10)->GetHandle();
    TWndHandle const hB = Child(11)->GetHandle();
    TWndHandle const hC = Child(12)->GetHandle();
    CMessageSequence seq(m_model);
    seq.Only({eWmNcActivate, eWmMdiActivate, eWmClose, eWmMdiDestroy, eWmDestroy});
    // Closing takes a detour: the child's eWmClose becomes an eWmMdiDestroy to the client, and the
    // client destroys the child. Child 12 hands its activation to 11 before its own eWmDestroy, so
    // the successor is active while the old window still exists.
    m_model.PostMessage(hC, eWmClose);
    Pump();
    EXPECT_SEQUENCE(seq, {
                             Posted(12, eWmClose),
                             SentW(2, eWmMdiDestroy, hC),
                             SentW(12, eWmNcActivate, 0),
                             Sent(12, eWmMdiActivate),
                             SentW(11, eWmNcActivate, 1),
                             Sent(11, eWmMdiActivate),
                             Sent(12, eWmDestroy),
                         });
    // Hiding the active child passes the activation on just as destroying it does. B still exists
    // afterwards but is no candidate, which is why destroying A next leaves nobody active.
    m_model.FromHandle(hB)->ShowWindow(false);
    EXPECT_EQ(m_model.GetMdiActive(m_pClient->GetHandle()), hA);
    seq.Clear();
    m_model.DestroyWindow(hA); // the last one shown: nobody is active
    // With no successor the leaving child gets 0 as the window being activated, and no second
    // eWmMdiActivate follows.
    EXPECT_SEQUENCE(seq, {
                             SentW(10, eWmNcActivate, 0),
                             SentP(10, eWmMdiActivate, hA, 0),
                             Sent(10, eWmDestroy),
                         });
    EXPECT_EQ(m_model.GetMdiActive(m_pClient->GetHandle()), 0u);
}

TEST_F(CWinMdiTest, NextAndPreviousVisitEveryChild)
{
    TWndHandle const hA = Child(10)->GetHandle();
    TWndHandle const hB = Child(11)->GetHandle();
    TWndHandle const hC = Child(12)->GetHandle(); // active; z-order C B A
    TWndHandle const hClient = m_pClient->GetHandle();
    // Going on must put the child just left at the bottom of the z-order. From C B A the order
    // becomes B A C, then A C B, then C B A. If the old child merely stayed second, the visits
    // would swing between B and C and A would never come up.
    std::vector<TWndHandle> visited;
    for (int i = 0; i < 3; ++i)
    {
        // A wParam of 0 means the step starts from the active child. The lParam gives the
        // direction, 0 for the next and 1 for the previous.
        m_model.SendMessage(hClient, eWmMdiNext, 0, 0);
        visited.push_back(m_model.GetMdiActive(hClient));
    }
    EXPECT_EQ(visited, (std::vector<TWndHandle>{hB, hA, hC}));
    // The previous child is the one at the bottom, so C B A becomes A C B.
    m_model.SendMessage(hClient, eWmMdiNext, 0, 1); // back to the one before: A
    EXPECT_EQ(m_model.GetMdiActive(hClient), hA);
    // Ctrl+Tab and Ctrl+Shift+F6 from inside a child, before any dialog sees the key.
    m_input.Key(eVkTab, false, true).Key(eVkF6, true, true);
    // Both keys are queued already but not handled, so the recorder misses nothing. Ctrl+Tab goes
    // from A to C and leaves C B A, and Ctrl+Shift+F6 then takes the bottom one, A. Each key shows
    // up as a system command to the child active at that moment, which passes it to the client
    // with its own handle.
    CMessageSequence seq(m_model);
    seq.Only({eWmSysCommand, eWmMdiNext});
    Pump();
    EXPECT_SEQUENCE(seq, {
                             SentW(10, eWmSysCommand, eScNextWindow),
                             SentP(2, eWmMdiNext, hA, 0),
                             SentW(12, eWmSysCommand, eScPrevWindow),
                             SentP(2, eWmMdiNext, hC, 1),
                         });
    EXPECT_EQ(m_model.GetMdiActive(hClient), hA);
}

TEST_F(CWinMdiTest, MinimiseMaximiseAndRestore)
{
    CWnd* pA = Child(10, SRect{10, 30, 210, 130});
    Child(11, SRect{50, 70, 250, 170});
    TWndHandle const hA = pA->GetHandle();
    // One command and the state it must leave. The steps run on the same child without a reset, so
    // a step's outcome depends on those before it and their order matters.
    struct SStep
    {
        unsigned int m_uCommand; // eWmSysCommand, or an MDI message to the client
        SRect m_rect;
        bool m_fIconic;
        bool m_fZoomed;
        // The eWmSize kind: 0 restored, 1 minimised, 2 maximised. The marker -1 expects silence,
        // as for the last step, which restores a child that is already normal.
        TWParam m_wSizeType; // -1: no eWmSize
    };
    // A minimised child has an area of no height at the client's bottom left, leaving just a
    // caption 160 wide. A maximised one fills the client below its caption, hence the top of 20.
    // Steps three to six go from maximised to minimised and back before restoring, and {10, 30,
    // 210, 130} must still come back: neither state may be stored as the normal rectangle.
    std::vector<SStep> const steps = {
        {eScMinimize, {0, 400, 160, 400}, true, false, 1},
        {eWmMdiRestore, {10, 30, 210, 130}, false, false, 0},
        {eScMaximize, {0, 20, 600, 400}, false, true, 2},
        {eScMinimize, {0, 400, 160, 400}, true, false, 1},
        {eScMaximize, {0, 20, 600, 400}, false, true, 2},
        {eScRestore, {10, 30, 210, 130}, false, false, 0},
        {eScRestore, {10, 30, 210, 130}, false, false, TWParam(-1)},
    };
    CMessageSequence seq(m_model);
    seq.Only({eWmSize});
    for (SStep const& s : steps)
    {
        seq.Clear();
        // The MDI message goes to the client and names the child in its wParam, while the system
        // commands go to the child itself.
        if (s.m_uCommand == eWmMdiRestore)
            m_pClient->SendMessage(eWmMdiRestore, hA);
        else
            pA->SendMessage(eWmSysCommand, s.m_uCommand);
        EXPECT_EQ(pA->GetRect(), s.m_rect) << std::hex << s.m_uCommand;
        EXPECT_EQ(pA->IsIconic(), s.m_fIconic);
        EXPECT_EQ(pA->IsZoomed(), s.m_fZoomed);
        if (s.m_wSizeType == TWParam(-1))
            EXPECT_SEQUENCE(seq, {});
        else
            EXPECT_SEQUENCE(seq, {SentW(10, eWmSize, s.m_wSizeType)});
    }
    // Restoring or maximising brings the child forward.
    EXPECT_EQ(m_model.GetMdiActive(m_pClient->GetHandle()), hA);
    // A maximised child follows its client.
    pA->SendMessage(eWmSysCommand, eScMaximize);
    // The maximised rectangle is worked out again from the new client size: 500 wide and 300 high,
    // less the caption of 20 at the top.
    m_pClient->MoveWindow(SRect{0, 0, 500, 300});
    EXPECT_EQ(pA->GetRect(), (SRect{0, 20, 500, 300}));
}

TEST_F(CWinMdiTest, CaptionBoxesActOnReleaseOverThemselves)
{
    struct SCase
    {
        char const* m_pszName;
        int m_xPress; // from the caption's left, or (negative) its right
        int m_xRelease;
        unsigned int m_uCommand; // 0: none
    };
    // The boxes from the right: close at -18..-2, maximise at -36..-20, minimise at -54..-38.
    std::vector<SCase> const cases = {
        {"close", -10, -10, eScClose},
        {"close, released elsewhere", -10, -45, 0},
        {"maximise", -28, -28, eScMaximize},
        {"minimise", -46, -46, eScMinimize},
        {"title", 30, 30, 0},
    };
    for (SCase const& c : cases)
    {
        // A new child each round, so that a case starts from the normal state even after one that
        // maximised or minimised it.
        CWnd* pA = Child(10, SRect{10, 30, 210, 130});
        TWndHandle const hA = pA->GetHandle();
        m_input.MouseDown(CaptionPoint(*pA, c.m_xPress), m_pClient->GetHandle())
            .MouseUp(CaptionPoint(*pA, c.m_xRelease), m_pClient->GetHandle());
        CMessageSequence seq(m_model);
        seq.Only({eWmNcLButtonDown, eWmNcLButtonUp, eWmSysCommand, eWmClose});
        Pump();
        // Works out the hit code from the press alone: -10 is the close box, -28 is past -18 and
        // so the maximise box, -46 is past -36 and so the minimise box, and 30 is the plain
        // caption.
        std::vector<SSeqEntry> expected = {
            PostedW(10, eWmNcLButtonDown,
                    c.m_xPress < 0 && c.m_xPress >= -18   ? eHtClose
                    : c.m_xPress < 0 && c.m_xPress >= -36 ? eHtMaxButton
                    : c.m_xPress < 0                      ? eHtMinButton
                                                          : eHtCaption),
        };
        // The release carries the code of the press, even when the button comes up over something
        // else.
        expected.push_back(PostedW(10, eWmNcLButtonUp, expected[0].m_wParam));
        if (c.m_uCommand)
            expected.push_back(SentW(10, eWmSysCommand, c.m_uCommand));
        if (c.m_uCommand == eScClose)
            expected.push_back(Sent(10, eWmClose));
        EXPECT_TRUE(seq.Matches(expected)) << c.m_pszName;
        // Only a completed click on the close box may take the child away, so the handle must
        // still find a window in the other cases.
        EXPECT_EQ(m_model.FromHandle(hA) == nullptr, c.m_uCommand == eScClose) << c.m_pszName;
        // Makes room for the next child with id 10. After the close case the handle is dead
        // already, so this relies on destroying an unknown handle being harmless.
        m_model.DestroyWindow(hA);
    }
}

TEST_F(CWinMdiTest, DraggingTheCaptionMovesTheChild)
{
    CWnd* pA = Child(10, SRect{10, 30, 210, 130});
    CWnd* pB = Child(11, SRect{300, 30, 500, 130}); // active
    SPoint const from = CaptionPoint(*pA, 40);
    // Without a step count the drag makes two moves. It starts at {50, 20} and ends at {100, 40},
    // so the first move stops at {75, 30} and puts the child at {35, 40}, the second at {60, 50}.
    m_input.Drag(from, SPoint{from.m_x + 50, from.m_y + 20}, m_pClient->GetHandle());
    CMessageSequence seq(m_model);
    // eWmSize is listened for although the table has none: dragging the caption must leave the
    // size alone.
    seq.Only({eWmNcLButtonDown, eWmNcMouseMove, eWmNcLButtonUp, eWmMove, eWmSize, eWmMdiActivate});
    Pump();
    EXPECT_SEQUENCE(seq, {
                             Sent(11, eWmMdiActivate), // the press brings it forward
                             Sent(10, eWmMdiActivate),
                             PostedW(10, eWmNcLButtonDown, eHtCaption),
                             PostedW(10, eWmNcMouseMove, eHtCaption),
                             SentP(10, eWmMove, 0, MakePointLParam({35, 40})),
                             PostedW(10, eWmNcMouseMove, eHtCaption),
                             SentP(10, eWmMove, 0, MakePointLParam({60, 50})),
                             PostedW(10, eWmNcLButtonUp, eHtCaption),
                         });
    EXPECT_EQ(pA->GetRect(), (SRect{60, 50, 260, 150}));
    EXPECT_EQ(pB->GetRect(), (SRect{300, 30, 500, 130}));
}

// A form view (3) of 200 x 100 in child 10, with an edit (20) and, over a disabled button
// (21), the place where clicks reach the view instead.
class CWinMouseTest : public CWinMdiTest
{
protected:
    // Three coordinate systems nest here. The child's area starts at {10, 30} in the client and
    // the view at the child's origin, so the edit covers {20, 80, 120, 100} in the client and the
    // disabled button {130, 80, 200, 100}. The view is smaller than the child, which leaves a
    // strip where a point hits the child itself. The literal points in the tests below depend on
    // these numbers.
    CWinMouseTest()
    {
        m_pChild = Child(10, SRect{10, 30, 310, 230});
        m_pView = Create(EWndKind::eGeneric, 3, m_pChild->GetHandle(), L"", eWsChild | eWsVisible);
        m_pView->MoveWindow(SRect{0, 0, 200, 100});
        m_pEdit = Create(EWndKind::eEdit, 20, m_pView->GetHandle());
        m_pEdit->MoveWindow(SRect{10, 50, 110, 70});
        CWnd* pButton = Create(EWndKind::eButton, 21, m_pView->GetHandle());
        pButton->MoveWindow(SRect{120, 50, 190, 70});
        pButton->EnableWindow(false);
    }
    CWnd* m_pChild = nullptr;
    CWnd* m_pView = nullptr;
    CWnd* m_pEdit = nullptr;
};

TEST_F(CWinMouseTest, PointsFindTheWindowUnderThem)
{
    struct SCase
    {
        SPoint m_pt; // in the client
        int m_iId;
        int m_iHit;
        // The point in the coordinates of the window found. {25, 85} less the child's {10, 30} and
        // the edit's {10, 50} is {5, 5}. On the caption y is negative, since the origin is below
        // it: 15 - 30 = -15.
        SPoint m_ptLocal;
    };
    std::vector<SCase> const cases = {
        {{25, 85}, 20, eHtClient, {5, 5}},     // the edit
        {{135, 85}, 3, eHtClient, {125, 55}},  // the disabled button: the view
        {{15, 140}, 10, eHtClient, {5, 110}},  // the child beside its view
        {{20, 15}, 10, eHtCaption, {10, -15}}, // its caption
        {{400, 300}, 2, eHtClient, {400, 300}},
    };
    for (SCase const& c : cases)
    {
        CWinModel::SHit const hit = m_model.HitTest(m_pClient->GetHandle(), c.m_pt);
        CWnd* p = m_model.FromHandle(hit.m_hWnd);
        // An assertion that ends the test, because the next line uses the pointer.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDlgCtrlId(), c.m_iId) << c.m_pt.m_x << "," << c.m_pt.m_y;
        EXPECT_EQ(hit.m_iHit, c.m_iHit);
        EXPECT_EQ(hit.m_pt.m_x, c.m_ptLocal.m_x);
        EXPECT_EQ(hit.m_pt.m_y, c.m_ptLocal.m_y);
    }
}

TEST_F(CWinMouseTest, ClicksDoubleClicksAndDragsGoWhereThePressWent)
{
    TWndHandle const hFrame = m_pFrame->GetHandle(); // points in the main window this time
    m_input.ClickAt({25, 85}, hFrame, true)
        .DoubleClickAt({15, 140}, hFrame)
        .Drag({20, 150}, {500, 10}, hFrame, 1)
        .MouseMove({25, 85}, hFrame);
    CMessageSequence seq(m_model);
    // eWmSetFocus is in the list to show that the edit alone takes the focus: the later presses on
    // the child bring no further focus message.
    seq.Only({eWmLButtonDown, eWmLButtonUp, eWmLButtonDblClk, eWmMouseMove, eWmSetFocus});
    Pump();
    EXPECT_SEQUENCE(seq,
                    {
                        PostedP(20, eWmLButtonDown, eMkLButton | eMkShift, MakePointLParam({5, 5})),
                        Sent(20, eWmSetFocus), // the edit takes the focus
                        PostedP(20, eWmLButtonUp, eMkShift, MakePointLParam({5, 5})),
                        PostedP(10, eWmLButtonDown, eMkLButton, MakePointLParam({5, 110})),
                        PostedP(10, eWmLButtonUp, 0, MakePointLParam({5, 110})),
                        PostedP(10, eWmLButtonDblClk, eMkLButton, MakePointLParam({5, 110})),
                        PostedP(10, eWmLButtonUp, 0, MakePointLParam({5, 110})),
                        PostedP(10, eWmLButtonDown, eMkLButton, MakePointLParam({10, 120})),
                        // outside the child, still its mouse until the release
                        PostedP(10, eWmMouseMove, eMkLButton, MakePointLParam({490, -20})),
                        PostedP(10, eWmLButtonUp, 0, MakePointLParam({490, -20})),
                        PostedP(20, eWmMouseMove, 0, MakePointLParam({5, 5})),
                    });
    // The release at the end of the drag has to give the capture back. Otherwise the last move
    // would have gone to the child and not to the edit.
    EXPECT_EQ(m_model.GetCapture(), 0u);
}

// The right button reaches the client under it, press and release together; on a caption
// it does nothing here.
TEST_F(CWinMouseTest, RightClicksReachTheClientUnderThem)
{
    TWndHandle const hFrame = m_pFrame->GetHandle();
    m_input.RightClickAt({135, 85}, hFrame).RightClickAt({20, 15}, hFrame);
    CMessageSequence seq(m_model);
    // The left button is listened for to show that a right click is not turned into one. The first
    // click lies over the disabled button and so reaches the view; the second lies on the child's
    // caption and leaves no entry.
    seq.Only({eWmRButtonDown, eWmRButtonUp, eWmLButtonDown});
    Pump();
    EXPECT_SEQUENCE(seq, {
                             PostedP(3, eWmRButtonDown, eMkRButton, MakePointLParam({125, 55})),
                             PostedP(3, eWmRButtonUp, 0, MakePointLParam({125, 55})),
                         });
    EXPECT_EQ(m_model.GetCapture(), 0u);
}

TEST_F(CWinMouseTest, PressInAnInactiveChildActivatesItFirst)
{
    // The new child takes the activation from child 10 and lies to the right of it, so the click
    // still finds the edit.
    Child(11, SRect{350, 30, 550, 130});
    m_input.ClickAt({25, 85}, m_pClient->GetHandle());
    CMessageSequence seq(m_model);
    seq.Only({eWmLButtonDown, eWmMdiActivate, eWmSetFocus});
    Pump();
    // The child's frame takes the focus as part of its activation, and only then does the edit
    // hear the press and take the focus over. In the other order the activation would pull the
    // focus away from the edit just clicked.
    EXPECT_SEQUENCE(seq, {
                             Sent(11, eWmMdiActivate),
                             Sent(10, eWmSetFocus),
                             Sent(10, eWmMdiActivate),
                             Posted(20, eWmLButtonDown),
                             Sent(20, eWmSetFocus),
                         });
}

TEST_F(CWinMouseTest, WheelAndBarsScrollTheView)
{
    TWndHandle const hView = m_pView->GetHandle();
    // 300 pixels of content in 100 shown, 10 a line.
    m_model.SetScrollInfo(hView, eSbVert, SScrollInfo{0, 299, 100, 0, 10});
    // The bar appears because 300 does not fit into 100, and it takes its strip from the client
    // area, which ends at 183 instead of 200.
    EXPECT_TRUE(m_pView->IsScrollBarShown(eSbVert));
    EXPECT_EQ(m_pView->GetClientRect(), (SRect{0, 0, 200 - s_iScrollBarSize, 100}));
    // The wheel over the edit reaches the view through the edit's parent.
    m_input.Wheel({25, 85}, -s_iWheelDelta, m_pClient->GetHandle());
    CMessageSequence seq(m_model);
    seq.Only({eWmMouseWheel, eWmVScroll});
    Pump();
    // One notch of the wheel is three lines followed by an end of scrolling, so the position
    // becomes 3 x 10 = 30.
    EXPECT_SEQUENCE(seq, {
                             Posted(20, eWmMouseWheel),
                             Sent(3, eWmMouseWheel),
                             SentW(3, eWmVScroll, eSbLineDown),
                             SentW(3, eWmVScroll, eSbLineDown),
                             SentW(3, eWmVScroll, eSbLineDown),
                             SentW(3, eWmVScroll, eSbEndScroll),
                         });
    EXPECT_EQ(m_pView->GetScrollInfo(eSbVert).m_iPos, 30);
    // Scrolling moves the child windows as well: the edit's top goes from 50 to 20.
    EXPECT_EQ(m_pEdit->GetRect(), (SRect{10, 20, 110, 40})); // the content moved up
    // The bar in the view's client coordinates: x 183..200, arrows 0..17 and 83..100, the
    // thumb a third of the 66 between.
    struct SCase
    {
        SPoint m_pt;
        int m_iPos;
    };
    // Each click starts from the position the one before left, at first the wheel's 30. A page is
    // 100, so the second click in the track would reach 230 and stops at 300 - 100 = 200. The
    // thumb moves too: at 200 it covers y 61 to 83, which is why y 20 is then above it.
    std::vector<SCase> const cases = {
        {{190, 5}, 20},   // arrow up: a line
        {{190, 95}, 30},  // arrow down
        {{190, 80}, 130}, // the track below the thumb: a page
        {{190, 80}, 200}, // the end of the range less the page
        {{190, 20}, 100}, // above the thumb
    };
    for (SCase const& c : cases)
    {
        m_input.ClickAt(c.m_pt, hView);
        Pump();
        EXPECT_EQ(m_pView->GetScrollInfo(eSbVert).m_iPos, c.m_iPos) << c.m_pt.m_y;
    }
    // The thumb follows the mouse: 44 pixels of travel for 200 positions.
    SScrollBarParts const parts = GetScrollBarParts(*m_pView, eSbVert);
    SPoint const thumb{190, parts.m_rcThumb.m_top + 2};
    // One move of 22 pixels up is half of the 44 pixels of travel, thus 100 positions, and takes
    // the view from 100 back to 0. The edit is then at its first place again.
    m_input.Drag(thumb, SPoint{190, thumb.m_y - 22}, hView, 1);
    seq.Clear();
    Pump();
    EXPECT_SEQUENCE(seq, {
                             SentW(3, eWmVScroll, MakeWParam(eSbThumbTrack, 0)),
                             SentW(3, eWmVScroll, MakeWParam(eSbThumbPosition, 0)),
                             SentW(3, eWmVScroll, eSbEndScroll),
                         });
    EXPECT_EQ(m_pEdit->GetRect(), (SRect{10, 50, 110, 70}));
    // A range that fits hides the bar and gives the strip back.
    m_model.SetScrollInfo(hView, eSbVert, SScrollInfo{0, 99, 100, 0, 10});
    // The range 0 to 99 is exactly one page of 100, so there is nothing to scroll.
    EXPECT_FALSE(m_pView->IsScrollBarShown(eSbVert));
    EXPECT_EQ(m_pView->GetClientRect(), (SRect{0, 0, 200, 100}));
}

TEST_F(CWinMouseTest, MenuKeyReachesTheViewAndTheMainWindow)
{
    // The system command starts at the window with the focus and climbs to its parent until one
    // keeps it. The edit passes it on and the view does not, so the child and the main window hear
    // nothing.
    m_model.SetFocus(m_pEdit->GetHandle());
    m_input.Key(eVkF10).Alt(L'q');
    CMessageSequence seq(m_model);
    seq.Only({eWmSysKeyDown, eWmSysKeyUp, eWmSysChar, eWmSysCommand});
    Pump();
    // F10 gives its command on release and without a letter, Alt with a letter as soon as the
    // character arrives. Letting go of Alt would count as the menu key only if no other key had
    // come in between.
    EXPECT_SEQUENCE(seq, {
                             PostedW(20, eWmSysKeyDown, eVkF10), PostedW(20, eWmSysKeyUp, eVkF10),
                             SentP(20, eWmSysCommand, eScKeyMenu, 0),
                             SentP(3, eWmSysCommand, eScKeyMenu, 0), // the view keeps it
                             PostedW(20, eWmSysKeyDown, eVkMenu), PostedW(20, eWmSysChar, L'q'),
                             SentP(20, eWmSysCommand, eScKeyMenu, L'q'),
                             SentP(3, eWmSysCommand, eScKeyMenu, L'q'),
                             PostedW(20, eWmSysKeyUp, eVkMenu), // not alone: no menu key
                         });
    // A child frame hands the key to the main window.
    seq.Clear();
    // Posted straight to the child, as the view would have kept it. The main window is next to
    // hear it, with the letter intact, and the client in between gets no entry.
    m_model.PostMessage(m_pChild->GetHandle(), eWmSysCommand, eScKeyMenu, L'q');
    Pump();
    EXPECT_SEQUENCE(
        seq, {
                 SSeqEntry{10, MessageName(eWmSysCommand), ePosted | eParams, eScKeyMenu, L'q'},
                 SentP(1, eWmSysCommand, eScKeyMenu, L'q'),
             });
}

TEST_F(CWinTest, WindowsFoundByClassAndTopMostBoxes)
{
    SCreateParams p;
    p.m_uStyle = eWsPopup | eWsVisible;
    p.m_sClassName = L"Listener";
    p.m_sText = L"one";
    p.m_fMessageOnly = true;
    // Both windows get the same class and title, and this one comes first. A search for ordinary
    // windows must still pass over it, and the search for message-only windows must return it.
    CWnd* pMessage = m_model.CreateWindow(p);
    p.m_fMessageOnly = false;
    CWnd* pShown = m_model.CreateWindow(p);
    EXPECT_FALSE(pMessage->IsWindowVisible());
    EXPECT_FALSE(pMessage->ShowWindow(true));
    EXPECT_FALSE(pMessage->IsWindowVisible()); // never shown
    EXPECT_EQ(m_model.FindMessageWindow(L"Listener"), pMessage->GetHandle());
    EXPECT_EQ(m_model.FindWindow(L"Listener", L"one"), pShown->GetHandle());
    EXPECT_EQ(m_model.FindWindow(L"Listener", L"two"), 0u);
    EXPECT_EQ(m_model.FindMessageWindow(L"Other"), 0u);
    // Nothing in the test answers the boxes. The model records them in order, and the one with Yes
    // and No is answered with No.
    m_model.MessageBox(0, L"?", L"t", eMbYesNo | eMbIconQuestion | eMbTopMost);
    m_model.MessageBox(0, L"!", L"t", eMbOk);
    ASSERT_EQ(m_model.GetMessageBoxes().size(), 2u);
    EXPECT_TRUE(m_model.GetMessageBoxes()[0].IsTopMost());
    EXPECT_EQ(m_model.GetMessageBoxes()[0].m_iAnswer, eIdNo);
    EXPECT_FALSE(m_model.GetMessageBoxes()[1].IsTopMost());
}

TEST_F(CWinMdiTest, CaptionsShowWhichChildIsActive)
{
    CWnd* pA = Child(10, SRect{10, 30, 210, 130});
    CWnd* pB = Child(11, SRect{50, 70, 250, 170});
    // Paints one child's frame into a recorder of its own and returns the drawing operations in
    // order, so that the two children can be compared.
    auto const paint = [](CWnd& wnd)
    {
        CRecordingDC dc;
        PaintNonClient(wnd, dc);
        return dc.Ops();
    };
    std::vector<SDrawOp> const a = paint(*pA);
    std::vector<SDrawOp> const b = paint(*pB);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // The caption's background comes first, under the boxes and the text. Its coordinates start at
    // the frame's own corner, not at the child's place in the client.
    EXPECT_EQ(a.front().m_rect, (SRect{0, 0, 200, s_iMdiCaptionHeight}));
    EXPECT_EQ(a.front().m_cr, s_crInactiveCaption);
    EXPECT_EQ(b.front().m_cr, s_crCaption);
    // The close box is drawn where the hit test finds it.
    SCaptionBoxes const boxes = GetCaptionBoxes(*pA, 200);
    // For a width of 200 this is the strip from -18 to -2 that the clicks above aim at. Drawing
    // and hit test have to share these rectangles, or a person would press beside the box they
    // see.
    EXPECT_EQ(boxes.m_rcClose, (SRect{182, 3, 198, 17}));
    EXPECT_EQ(CaptionHitTest(*pA, {190, 10}), eHtClose);
    bool fDrawn = false;
    for (SDrawOp const& op : a)
        fDrawn = fDrawn || (op.m_eKind == SDrawOp::eFill && op.m_rect == boxes.m_rcClose);
    EXPECT_TRUE(fDrawn);
}
} // namespace

namespace
{
// A drawing view: fills its own background and draws a line.
class CDrawingHook : public CWndHook
{
public:
    // Answers the two painting messages itself by not calling next, so the handlers behind it do
    // not see them. Everything else has to be passed on for the window to go on working.
    TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        // The wParam holds a device context only for the two messages below. For others the
        // pointer means nothing and is not used.
        auto* pDc = reinterpret_cast<IDeviceContext*>(msg.m_wParam);
        if (msg.m_uMsg == eWmEraseBkgnd)
        {
            pDc->FillRect(SRect{0, 0, 10, 10}, MakeRgb(1, 2, 3));
            // Nonzero says that the background is done, which keeps the model from filling it with
            // its own colour.
            return 1;
        }
        if (msg.m_uMsg == eWmPaint)
        {
            pDc->DrawLine({0, 0}, {5, 5}, 0);
            return 0;
        }
        return next(msg);
    }
};

TEST_F(CWinTest, ViewsPaintThemselvesUnrecorded)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pView = Create(EWndKind::eGeneric, 3, pTop->GetHandle());
    CDrawingHook hook;
    pView->Hook(&hook);
    // Left without a filter, so that the empty table at the end covers every message: the erase
    // and paint messages reach the hook but must not appear as entries.
    CMessageSequence seq(m_model);
    CRecordingDC dc;
    PaintWindow(*pView, dc);
    // Comes before the assertion that can end the test early. The hook is a local object and must
    // not stay attached to the view once it is gone.
    pView->Unhook(&hook);
    ASSERT_EQ(dc.Ops().size(), 2u);
    EXPECT_EQ(dc.Ops()[0].m_cr, MakeRgb(1, 2, 3)); // no face fill of the model's own
    EXPECT_EQ(dc.Ops()[1].m_eKind, SDrawOp::eLine);
    EXPECT_SEQUENCE(seq, {});
}
} // namespace

// Placements: a child's and a main window's show state with the normal rectangle kept aside
// while minimised or maximised, as the program stores and restores them.
TEST_F(CWinMdiTest, PlacementsKeepTheNormalRectangleAside)
{
    SWindowPlacement placement;
    // A handle that belongs to no window makes both calls return false.
    EXPECT_FALSE(m_model.GetWindowPlacement(9999, placement));
    EXPECT_FALSE(m_model.SetWindowPlacement(9999, placement));

    // A child's rectangles are its frame, caption included.
    CWnd* pChild = Child(10, SRect{20, 30 + s_iMdiCaptionHeight, 220, 130});
    ASSERT_TRUE(m_model.GetWindowPlacement(pChild->GetHandle(), placement));
    EXPECT_EQ(placement.m_iShowCmd, eSwShowNormal);
    EXPECT_EQ(placement.m_rcNormalPosition, (SRect{20, 30, 220, 130}));
    // What is asked for and what is reported back can differ: eSwMinimize is reported as
    // eSwShowMinimized. The rows build on each other, since eSwShow keeps whatever state it finds,
    // here the minimised one of the row before.
    struct SCase
    {
        int m_iShowCmd;
        int m_iReported;
        bool m_fZoomed, m_fIconic;
    } const aCases[] = {
        {eSwShowMaximized, eSwShowMaximized, true, false},
        {eSwShowMinimized, eSwShowMinimized, false, true},
        {eSwShowNormal, eSwShowNormal, false, false},
        {eSwMinimize, eSwShowMinimized, false, true},
        {eSwShow, eSwShowMinimized, false, true}, // shows, keeps the state
        {eSwRestore, eSwShowNormal, false, false},
    };
    for (SCase const& c : aCases)
    {
        SWindowPlacement to;
        to.m_iShowCmd = c.m_iShowCmd;
        to.m_rcNormalPosition = SRect{40, 50, 240, 150};
        to.m_ptMinPosition = SPoint{7, 8};
        ASSERT_TRUE(m_model.SetWindowPlacement(pChild->GetHandle(), to));
        EXPECT_EQ(pChild->IsZoomed(), c.m_fZoomed) << c.m_iShowCmd;
        EXPECT_EQ(pChild->IsIconic(), c.m_fIconic) << c.m_iShowCmd;
        ASSERT_TRUE(m_model.GetWindowPlacement(pChild->GetHandle(), placement));
        EXPECT_EQ(placement.m_iShowCmd, c.m_iReported) << c.m_iShowCmd;
        // The rectangle given comes back unchanged even while the child is maximised or minimised,
        // when its real one is different.
        EXPECT_EQ(placement.m_rcNormalPosition, to.m_rcNormalPosition) << c.m_iShowCmd;
        EXPECT_EQ(placement.m_ptMinPosition.m_x, 7);
    }
    // The last row left the child normal, so the stored frame now applies, with its top lowered by
    // the caption from 50 to 70.
    EXPECT_EQ(pChild->GetRect(), (SRect{40, 50 + s_iMdiCaptionHeight, 240, 150}));

    // A main window maximised fills the work area and hears it; a person restores it.
    m_model.SetWorkArea(SRect{0, 0, 1024, 768});
    CMessageSequence seq(m_model);
    seq.Only({eWmSize, eWmMove, eWmShowWindow});
    SWindowPlacement to;
    to.m_iShowCmd = eSwShowMaximized;
    to.m_rcNormalPosition = SRect{0, 0, 600, 400};
    // The main window already stands at 0, 0, so maximising it changes the size alone and gives no
    // eWmMove.
    ASSERT_TRUE(m_model.SetWindowPlacement(m_pFrame->GetHandle(), to));
    EXPECT_TRUE(m_pFrame->IsZoomed());
    EXPECT_EQ(m_pFrame->GetRect(), (SRect{0, 0, 1024, 768}));
    SInputEvent placed;
    placed.m_eKind = SInputEvent::eWindowPlaced;
    placed.m_hWnd = m_pFrame->GetHandle();
    placed.m_uCode = eSwShowNormal;
    placed.m_rect = SRect{30, 40, 630, 440};
    // Applied at once, without the queue. The placement from outside gives a move to {30, 40} and
    // a size of 630 - 30 by 440 - 40, that is 600 x 400.
    m_model.ApplyInput(placed);
    // The event still carries the old rectangle. Minimising reports a size of 0 and no move, and
    // the normal rectangle stays {30, 40, 630, 440}.
    placed.m_uCode = eSwShowMinimized;
    m_model.ApplyInput(placed);
    EXPECT_SEQUENCE(seq, {
                             SentP(1, eWmSize, 2, MakePointLParam({1024, 768})),
                             SentP(1, eWmMove, 0, MakePointLParam({30, 40})),
                             SentP(1, eWmSize, 0, MakePointLParam({600, 400})),
                             SentP(1, eWmSize, 1, 0),
                         });
    ASSERT_TRUE(m_model.GetWindowPlacement(m_pFrame->GetHandle(), placement));
    EXPECT_EQ(placement.m_iShowCmd, eSwShowMinimized);
    EXPECT_EQ(placement.m_rcNormalPosition, (SRect{30, 40, 630, 440}));
    // Children are placed by the program, never by the window system.
    placed.m_hWnd = pChild->GetHandle();
    placed.m_uCode = eSwShowMaximized;
    m_model.ApplyInput(placed);
    EXPECT_FALSE(pChild->IsZoomed());

    // Placed hidden: not shown, the state applied.
    CWnd* pHidden = Create(EWndKind::eGeneric, 3, 0);
    pHidden->ShowWindow(false);
    // Reuses the placement made for the main window, so its normal rectangle {0, 0, 600, 400} is
    // what the hidden window must end up with.
    to.m_iShowCmd = eSwHide;
    ASSERT_TRUE(m_model.SetWindowPlacement(pHidden->GetHandle(), to));
    EXPECT_FALSE(pHidden->IsWindowVisible());
    EXPECT_EQ(pHidden->GetRect(), (SRect{0, 0, 600, 400}));
}
