// What check boxes, radio groups and tooltips send for each input, as message-sequence
// tables.
#include "winbuttons.h"
#include "wintesting.h"
#include "wintooltip.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The cases' steps drive the fixture from outside, so what they use is public.
class CButtonTest : public CWinTest
{
public:
    using CWinTest::m_input;
    using CWinTest::m_model;
    // Asks the model for its list again in each round, because destroying one window may take
    // others with it, as a tool takes the tooltip it owns. The loop ends only because
    // DestroyWindow removes the front window from that list.
    ~CButtonTest() override
    {
        while (!m_model.GetTopLevelWindows().empty())
            m_model.DestroyWindow(m_model.GetTopLevelWindows().front());
    }
    // Runs the script that the test queued in m_input and returns when it is used up. Until this
    // is called, a queued click or key has had no effect.
    void Play()
    {
        SInputEvent e;
        while (m_input.NextInput(e))
        {
            // Pumping after each event lets the messages posted by one input be handled before the
            // next is applied. Applied all at once, a second click would be judged by the state
            // from before the first.
            m_model.ApplyInput(e);
            m_model.PumpMessages();
        }
    }
    int FocusId() const
    {
        // With no focus the handle leads to no window, and the result is -1, which is no control's
        // id here.
        CWnd* p = m_model.FromHandle(m_model.GetFocus());
        return p ? p->GetDlgCtrlId() : -1;
    }
    // Template 504: push button 301, auto radio buttons 311 to 313 (the middle one checked),
    // auto check box 321, OK.
    CWnd* OpenGroupDialog()
    {
        m_pDlg = m_model.FromHandle(m_model.CreateDialogFromTemplate(504, 0, nullptr));
        if (m_pDlg)
        {
            // Cases send real clicks and Tab keys, so the dialog has to be visible by then.
            m_pDlg->ShowWindow(true);
            // This check happens before a test makes its CMessageSequence, so it is not part of
            // any expected sequence.
            CheckRadioButton(*m_pDlg, 311, 313, 312);
        }
        // Null when the template could not be made. Callers assert on this before they use Item,
        // Focus or Checks, which follow m_pDlg without a test.
        return m_pDlg;
    }
    CWnd* Item(int iId) const { return m_pDlg->GetDlgItem(iId); }
    // Moves the focus at once, unlike keys and clicks, which wait in m_input for Play.
    void Focus(int iId) { m_model.SetFocus(Item(iId)->GetHandle()); }
    // The checks in the fixed order 311, 312, 313, so {0, 1, 0} means that the middle button is
    // checked.
    std::vector<int> Checks() const
    {
        std::vector<int> v;
        for (int iId : {311, 312, 313})
            v.push_back(static_cast<int>(Item(iId)->SendMessage(eBmGetCheck)));
        return v;
    }

    // Not owned here: the model destroys the dialog, at the latest from the destructor's loop.
    CWnd* m_pDlg = nullptr;
};

// Expects the message at the button itself, with the new check as its wParam.
SSeqEntry SetCheck(int iId, unsigned uCheck)
{
    return SentW(iId, eBmSetCheck, uCheck);
}
SSeqEntry Clicked(int iParent, int iId)
{
    // The parent gets the command, and the control is known by the wParam: its id in the low word,
    // the notification code in the high word.
    return SentW(iParent, eWmCommand, MakeWParam(static_cast<unsigned>(iId), eBnClicked));
}

// ---------------------------------------------------------------------------------------
// Check boxes, in a plain window (no dialog manager)

struct SCheckCase
{
    char const* m_pszName;
    // Joined with the common styles when the box is made, so a case can add eWsDisabled to the
    // button type.
    std::uint32_t m_uType;
    // Runs once the box exists and recording has begun. It may queue input for Play or send to the
    // box directly.
    std::function<void(CButtonTest&, CWnd*)> m_act;
    unsigned m_uCheck; // afterwards
    // The complete list of checks set and commands sent, in order. An empty list demands that
    // neither occurs.
    std::vector<SSeqEntry> m_seq;
};

class CCheckCases : public CButtonTest, public testing::WithParamInterface<SCheckCase>
{
};

TEST_P(CCheckCases, SendsAndKeeps)
{
    SCheckCase const& c = GetParam();
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pBox = Create(EWndKind::eButton, 10, pTop->GetHandle(), L"&Wait",
                        eWsChild | eWsVisible | eWsTabStop | c.m_uType);
    m_model.SetFocus(pTop->GetHandle()); // active: clicks find the box
    // Made after the windows and the focus are set up, so their messages are not recorded.
    CMessageSequence seq(m_model);
    // eBmGetCheck is not among these, so the query below can come before the comparison without
    // adding an entry.
    seq.Only({eBmSetCheck, eWmCommand});
    c.m_act(*this, pBox);
    // Does nothing for a case that sent its message directly and queued no input.
    Play();
    EXPECT_EQ(pBox->SendMessage(eBmGetCheck), static_cast<TLResult>(c.m_uCheck));
    EXPECT_TRUE(seq.Matches(c.m_seq));
}

// The last argument turns m_pszName into part of the test's name, so the names must differ within
// the suite and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CCheckCases,
    testing::Values(
        // The box changes before its parent hears of the click.
        SCheckCase{"ClickTogglesFirst",
                   eBsAutoCheckBox,
                   [](CButtonTest& t, CWnd*) { t.m_input.Click(10); },
                   eBstChecked,
                   {SetCheck(10, eBstChecked), Clicked(1, 10)}},
        SCheckCase{"SecondClickUnchecks",
                   eBsAutoCheckBox,
                   [](CButtonTest& t, CWnd*) { t.m_input.Click(10).Click(10); },
                   eBstUnchecked,
                   {SetCheck(10, eBstChecked), Clicked(1, 10), SetCheck(10, eBstUnchecked),
                    Clicked(1, 10)}},
        SCheckCase{"SpaceClicksTheFocus",
                   eBsAutoCheckBox,
                   [](CButtonTest& t, CWnd* p)
                   {
                       // Click names its target by id, but a key goes to whatever has the focus,
                       // so the box needs it first. The focus messages do not pass the recorder's
                       // filter.
                       t.m_model.SetFocus(p->GetHandle());
                       t.m_input.Key(eVkSpace);
                   },
                   eBstChecked,
                   {SetCheck(10, eBstChecked), Clicked(1, 10)}},
        // A plain check box leaves its check to the program.
        SCheckCase{"PlainBoxOnlyTells",
                   eBsCheckBox,
                   [](CButtonTest& t, CWnd*) { t.m_input.Click(10); },
                   eBstUnchecked,
                   {Clicked(1, 10)}},
        SCheckCase{"ProgramsCheckIsNotTold",
                   eBsAutoCheckBox,
                   [](CButtonTest&, CWnd* p) { p->SendMessage(eBmSetCheck, eBstChecked); },
                   eBstChecked,
                   {SetCheck(10, eBstChecked)}},
        SCheckCase{"DisabledBoxIgnoresTheClick",
                   eBsAutoCheckBox | eWsDisabled,
                   [](CButtonTest& t, CWnd*) { t.m_input.Click(10); },
                   eBstUnchecked,
                   {}}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

// Works by direct messages alone: no input is queued, so Play is not needed.
TEST_F(CButtonTest, StateImageAndIcons)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pBox = Create(EWndKind::eButton, 10, pTop->GetHandle(), L"Box",
                        eWsChild | eWsVisible | eBsAutoCheckBox);
    CWnd* pPush = Create(EWndKind::eButton, 11, pTop->GetHandle(), L"Open");
    pBox->SendMessage(eBmSetCheck, eBstChecked);
    // Without the focus the state below would hold the check alone, since eBmGetState reports both
    // in one value.
    m_model.SetFocus(pBox->GetHandle());
    EXPECT_EQ(pBox->SendMessage(eBmGetState), TLResult(eBstChecked | eBstFocus));
    pPush->SendMessage(eBmSetCheck, eBstChecked); // a push button has no check
    EXPECT_EQ(pPush->SendMessage(eBmGetCheck), 0);

    TIconHandle const hIcon = LoadIconResource(2100);
    // The handle is the resource's own number, and 0 stands for failure, as the two lookups below
    // show.
    EXPECT_EQ(hIcon, 2100u);
    EXPECT_EQ(IconSize(hIcon).m_x, 16);
    EXPECT_EQ(IconSize(hIcon).m_y, 16);
    EXPECT_EQ(LoadIconResource(2011), 0u); // a bitmap, not an icon
    EXPECT_EQ(LoadIconResource(2119), 0u); // free
    // Setting an image returns the one it replaces: 0 here, as there was none, and hIcon in the
    // last line, where 0 takes the icon away again.
    EXPECT_EQ(pPush->SendMessage(eBmSetImage, eImageIcon, static_cast<TLParam>(hIcon)), 0);
    EXPECT_EQ(pPush->SendMessage(eBmGetImage, eImageIcon), TLResult(hIcon));
    // Images are asked for by type, so a button that holds an icon answers 0 for a bitmap.
    EXPECT_EQ(pPush->SendMessage(eBmGetImage, eImageBitmap), 0);
    EXPECT_EQ(pPush->SendMessage(eBmSetImage, eImageIcon, 0), TLResult(hIcon));
}

// ---------------------------------------------------------------------------------------
// An auto radio group in a dialog: the mouse, Space, the arrow keys and Tab

struct SRadioCase
{
    char const* m_pszName;
    // Runs with the focus on push button 301 unless it moves the focus itself.
    std::function<void(CButtonTest&)> m_act;
    std::vector<int> m_checks; // 311, 312, 313 afterwards
    // Id of the control that has the focus after the input, inside the group or beyond it.
    int m_iFocus;
    // Empty for the Tab cases: reaching a button by Tab neither sets a check nor sends a command,
    // whereas the arrow keys do both.
    std::vector<SSeqEntry> m_seq;
};

class CRadioCases : public CButtonTest, public testing::WithParamInterface<SRadioCase>
{
};

TEST_P(CRadioCases, SendsAndChecks)
{
    SRadioCase const& c = GetParam();
    // Has to stop the test here, since the lines below go through m_pDlg.
    ASSERT_NE(OpenGroupDialog(), nullptr);
    // 301 stands before the group, so a single Tab from here enters it. Template state at this
    // point is {0, 1, 0}.
    Focus(301);
    CMessageSequence seq(m_model);
    // With focus messages left out, one expected list serves a click and a key alike. Where the
    // focus ended is checked separately.
    seq.Only({eBmSetCheck, eWmCommand});
    c.m_act(*this);
    Play();
    EXPECT_EQ(Checks(), c.m_checks);
    EXPECT_EQ(FocusId(), c.m_iFocus);
    EXPECT_TRUE(seq.Matches(c.m_seq));
}

// The whole group hears the click, in its order, before the dialog does.
std::vector<SSeqEntry> Chose(int iId)
{
    // Each comparison becomes the wParam 0 or 1. Chose(313) gives 311 set to 0, 312 to 0, 313 to
    // 1, then the command from 313 to dialog 504. Buttons that were already unchecked are told as
    // well.
    return {SetCheck(311, iId == 311), SetCheck(312, iId == 312), SetCheck(313, iId == 313),
            Clicked(504, iId)};
}

std::function<void(CButtonTest&)> FocusThenKey(int iId, unsigned int uVk, bool fShift = false)
{
    // Captures by value, because the function is stored in the case table and called long after
    // iId, uVk and fShift are gone.
    return [=](CButtonTest& t)
    {
        // The focus moves now and the key is only queued, so the key finds the new focus when Play
        // applies it.
        t.Focus(iId);
        t.m_input.Key(uVk, fShift);
    };
}

// Starting from 312 checked, the arrow cases show that focus and check move together: Down from
// 312 gives 313, and Up from 311 goes round to 313.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CRadioCases,
    testing::Values(
        SRadioCase{"ClickChecksOneOfTheGroup",
                   [](CButtonTest& t) { t.m_input.Click(313); },
                   {0, 0, 1},
                   313,
                   Chose(313)},
        SRadioCase{"SpaceClicksTheFocus", FocusThenKey(311, eVkSpace), {1, 0, 0}, 311, Chose(311)},
        SRadioCase{"DownMovesAndChecks", FocusThenKey(312, eVkDown), {0, 0, 1}, 313, Chose(313)},
        SRadioCase{
            "UpFromTheFirstWrapsToTheLast", FocusThenKey(311, eVkUp), {0, 0, 1}, 313, Chose(313)},
        // The disabled button is passed, and unchecked with the rest.
        SRadioCase{"RightPassesADisabledButton",
                   [](CButtonTest& t)
                   {
                       // Takes effect before the key is played. Right from 311 would reach 312,
                       // finds it disabled and goes on to 313, yet 312 still gets its eBmSetCheck
                       // of 0.
                       t.Item(312)->EnableWindow(false);
                       // Builds the shared action and calls it straight away on the same fixture.
                       FocusThenKey(311, eVkRight)(t);
                   },
                   {0, 0, 1},
                   313,
                   Chose(313)},
        // Only the checked button holds a tab stop, so Tab and Shift+Tab enter there.
        SRadioCase{"TabEntersAtTheCheckedButton",
                   [](CButtonTest& t) { t.m_input.Tab(); },
                   {0, 1, 0},
                   312,
                   {}},
        SRadioCase{"ShiftTabEntersAtTheCheckedButton",
                   FocusThenKey(321, eVkTab, true),
                   {0, 1, 0},
                   312,
                   {}},
        SRadioCase{"TabLeavesTheGroup", FocusThenKey(312, eVkTab), {0, 1, 0}, 321, {}}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

TEST_F(CButtonTest, TemplateKindsAndTheirStyles)
{
    ASSERT_NE(OpenGroupDialog(), nullptr);
    EXPECT_EQ(Item(312)->GetKind(), EWndKind::eButton);
    // The type is a value within the style bits, not a flag, so it has to be masked out before
    // comparing.
    EXPECT_EQ(Item(312)->GetStyle() & eBsTypeMask, eBsAutoRadioButton);
    EXPECT_EQ(Item(321)->GetStyle() & eBsTypeMask, eBsAutoCheckBox);
    // The check carries the tab stop, from the first button to the checked one.
    EXPECT_EQ(Item(311)->GetStyle() & eWsTabStop, 0u);
    // 312 is the button that OpenGroupDialog checked, so the stop moved there together with the
    // check.
    EXPECT_NE(Item(312)->GetStyle() & eWsTabStop, 0u);
    // Asked from the last member, yet the answer starts at 311: the group comes in dialog order,
    // whichever button is given.
    EXPECT_EQ(GetDlgGroup(m_model, Item(313)->GetHandle()),
              (std::vector<TWndHandle>{Item(311)->GetHandle(), Item(312)->GetHandle(),
                                       Item(313)->GetHandle()}));
    // 399 is outside the range 311 to 313. The call reports failure but still unchecks the range,
    // so {0, 1, 0} becomes {0, 0, 0}.
    EXPECT_FALSE(CheckRadioButton(*m_pDlg, 311, 313, 399));
    EXPECT_EQ(Checks(), (std::vector<int>{0, 0, 0}));
}

// Enter on a focused push button clicks that button, not the default one, and the button
// hears of it first.
TEST_F(CButtonTest, EnterClicksTheFocusedPushButton)
{
    ASSERT_NE(OpenGroupDialog(), nullptr);
    Focus(301);
    CMessageSequence seq(m_model);
    // The reflected form is the command as the button itself receives it. As the filter admits a
    // command from any control, one from the default button would break the match.
    seq.Only({eWmCommand, eWmReflect + eWmCommand});
    m_input.Key(eVkReturn);
    Play();
    // Both entries have the same wParam and differ in the window: first button 301, then its
    // dialog 504.
    EXPECT_SEQUENCE(
        seq, {SentW(301, eWmReflect + eWmCommand, MakeWParam(301, eBnClicked)), Clicked(504, 301)});
}

// ---------------------------------------------------------------------------------------
// Tooltips

std::uint32_t s_uNow = 0;
// A plain function, so that its address can serve as the model's clock. Time stands still except
// when a Wait event moves it.
std::uint32_t Now()
{
    return s_uNow;
}

// Builds a top window, a button in it as the tool, and a tooltip that the button owns, then
// registers the button with the tip. Tests script the pointer and the clock, so no real time
// passes.
class CToolTipTest : public CButtonTest
{
public:
    CToolTipTest()
    {
        // The clock value is global and keeps what the last test left in it, so it is put back
        // before the model starts to read it.
        s_uNow = 1000;
        m_model.SetClock(&Now);
        SCreateParams top;
        top.m_uStyle = eWsPopup | eWsVisible;
        // Screen position. The offset 100, 50 is what turns client points into the screen points
        // that RestThenLeave expects.
        top.m_rect = SRect{100, 50, 400, 250};
        top.m_iId = 1;
        m_pTop = m_model.CreateWindow(top);
        m_pTool = Create(EWndKind::eButton, 10, m_pTop->GetHandle(), L"&Open");
        // The tool covers 20 to 120 by 30 to 50 in the top window, so Hover's 30, 35 is on it and
        // 200, 150 is off it.
        m_pTool->MoveWindow(SRect{20, 30, 120, 50});
        m_model.SetFocus(m_pTop->GetHandle()); // active, the tips show
        SCreateParams tip;
        tip.m_eKind = EWndKind::eToolTip;
        tip.m_iId = 90;
        tip.m_uStyle = eWsPopup | eTtsAlwaysTip;
        tip.m_sClassName = s_szToolTipClass;
        // Owned by the tool, not by the top window. This ties the tip's life to the button, which
        // ToolsGoWithTheirWindows relies on.
        tip.m_hOwner = m_pTool->GetHandle();
        m_pTip = m_model.CreateWindow(tip);
        STtToolInfo info;
        // With eTtfIdIsHwnd the tool's id is its window handle. With eTtfSubclass the tip follows
        // the tool's mouse messages itself, so no test relays them.
        info.m_uFlags = eTtfIdIsHwnd | eTtfSubclass;
        info.m_hWnd = m_pTop->GetHandle();
        info.m_uId = m_pTool->GetHandle();
        info.m_pszText = L"Open a file";
        // The answer is kept for RestThenLeave to check. The message must be sent, not posted,
        // because info lives on this stack.
        m_lAdded = m_pTip->SendMessage(eTtmAddToolW, 0, reinterpret_cast<TLParam>(&info));
    }
    // At a point of the tool, in the top window's client area.
    void Hover(int x = 30, int y = 35) { m_input.MouseMove(SPoint{x, y}, m_pTop->GetHandle()); }
    void Wait(std::uint32_t uMs)
    {
        // Queued as an event, so the clock moves at its place in the script and Play's pump then
        // finds any timer that fell due. Changed directly, the time would pass before the hover
        // was even applied.
        m_input.Call([uMs] { s_uNow += uMs; });
    }
    bool Shown() const { return (m_pTip->GetStyle() & eWsVisible) != 0; }

    CWnd* m_pTop = nullptr;
    CWnd* m_pTool = nullptr;
    CWnd* m_pTip = nullptr;
    TLResult m_lAdded = 0;
};

struct STipCase
{
    char const* m_pszName;
    std::function<void(CToolTipTest&)> m_act;
    // Whether the tip is visible once the script has ended, not whether it was shown at some time.
    bool m_fShown;
};

class CToolTipCases : public CToolTipTest, public testing::WithParamInterface<STipCase>
{
};

TEST_P(CToolTipCases, ShowsOnlyWhileThePointerRests)
{
    GetParam().m_act(*this);
    Play();
    EXPECT_EQ(Shown(), GetParam().m_fShown);
    // A hidden tip must also give an empty text, so a tip that is hidden but still active for its
    // tool fails here.
    EXPECT_EQ(GetToolTipText(*m_pTip), GetParam().m_fShown ? L"Open a file" : L"");
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CToolTipCases,
    testing::Values(
        STipCase{"RestsForTheDelay",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     // The clock goes from 1000 to 1500. Exactly 500 ms is enough, and the next
                     // case shows that 499 is not.
                     t.Wait(500);
                 },
                 true},
        STipCase{"NotYet",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     t.Wait(499);
                 },
                 false},
        // Each move starts the wait again.
        STipCase{"MovedMeanwhile",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     t.Wait(300);
                     t.Hover(40, 35);
                     // The first hover is at 1000, the second at 1300 and the end at 1600. That is
                     // 600 ms after the first but only 300 after the last, so nothing shows.
                     t.Wait(300);
                 },
                 false},
        STipCase{"LeftBeforeTheDelay",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     t.Wait(100);
                     // Off the tool but still over the top window, so this tests leaving the tool
                     // and not the program.
                     t.m_input.MouseMove(SPoint{200, 150}, t.m_pTop->GetHandle());
                     t.Wait(500);
                 },
                 false},
        STipCase{"LeftAfterShowing",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     t.Wait(500);
                     t.m_input.MouseMove(SPoint{200, 150}, t.m_pTop->GetHandle());
                 },
                 false},
        STipCase{"LeftAllWindows",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     t.Wait(500);
                     // Here the pointer is over none of the windows, so no other window gets a
                     // move that could tell of it.
                     t.m_input.MouseLeave();
                 },
                 false},
        // A press hides it, and resting on the tool again shows nothing until it was left.
        STipCase{"PressedAndRestingAgain",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     t.Wait(500);
                     t.m_input.ClickAt(SPoint{30, 35}, t.m_pTop->GetHandle());
                     // One pixel on and still inside the tool, so this is a new move but not a new
                     // entry.
                     t.Hover(31, 35);
                     t.Wait(500);
                 },
                 false},
        STipCase{"PressedLeftAndBack",
                 [](CToolTipTest& t)
                 {
                     t.m_input.ClickAt(SPoint{30, 35}, t.m_pTop->GetHandle());
                     t.m_input.MouseMove(SPoint{200, 150}, t.m_pTop->GetHandle());
                     // The point outside in between makes this a fresh entry, so the earlier press
                     // no longer holds the tip back.
                     t.Hover();
                     t.Wait(500);
                 },
                 true},
        STipCase{"ToolDeleted",
                 [](CToolTipTest& t)
                 {
                     t.Hover();
                     // Queued, so the tool is removed after the hover has begun the delay. Sent
                     // directly, the removal would come before the hover.
                     t.m_input.Call(
                         [&t]
                         {
                             // Window and id are enough to find the entry. Flags and text are left
                             // at their defaults.
                             STtToolInfo info;
                             info.m_hWnd = t.m_pTop->GetHandle();
                             info.m_uId = t.m_pTool->GetHandle();
                             t.m_pTip->SendMessage(eTtmDelToolW, 0,
                                                   reinterpret_cast<TLParam>(&info));
                         });
                     t.Wait(500);
                 },
                 false}),
    [](auto const& info) { return std::string(info.param.m_pszName); });

// What the tool and the tip receive: the move, the tip's timer, the tip shown beside the
// pointer without taking the focus; then the move elsewhere, the tool told it was left.
TEST_F(CToolTipTest, RestThenLeave)
{
    // The constructor's registration is checked here, once for all the tooltip tests.
    EXPECT_EQ(m_lAdded, 1);
    EXPECT_EQ(m_pTip->SendMessage(eTtmGetToolCount), 1);
    CMessageSequence seq(m_model);
    // Focus and activation are let through although none is expected, so a tip that took either
    // would break the match.
    seq.Only({eWmMouseMove, eWmMouseLeave, eWmTimer, eWmShowWindow, eWmSetFocus, eWmActivate});
    Hover();
    Wait(500);
    // Looks at the tip in the middle of the script, because it is hidden again by the time Play
    // returns.
    m_input.Call(
        [&]
        {
            // A failed ASSERT leaves only this lambda. The rest of the script still plays.
            ASSERT_TRUE(Shown());
            // Below the pointer, which is at the screen's 130, 85.
            SRect const& r = m_pTip->GetRect();
            EXPECT_EQ(r.m_left, 130);
            // Client 30, 35 plus the top window's 100, 50 gives 130, 85, and the tip starts 20
            // pixels lower, at 105.
            EXPECT_EQ(r.m_top, 85 + 20);
            // Eleven characters of 6 pixels and 8 more for the margins: 66 + 8 = 74.
            EXPECT_EQ(r.Width(), 6 * 11 + 8); // "Open a file" in the dialog font's widths
            EXPECT_EQ(m_model.GetFocus(), m_pTop->GetHandle());
        });
    m_input.MouseMove(SPoint{200, 150}, m_pTop->GetHandle());
    Play();
    EXPECT_FALSE(Shown());
    // The tool at 20, 30 gets the move to 30, 35 as 10, 5 in its own coordinates. On leaving, the
    // tool hears of it and the tip hides before the top window handles its move.
    EXPECT_SEQUENCE(seq, {
                             SSeqEntry{10, "eWmMouseMove", ePosted | eParams, 0,
                                       MakePointLParam(SPoint{10, 5})},
                             SSeqEntry{90, "eWmTimer", ePosted | eWParam, s_uToolTipTimer, 0},
                             SentW(90, eWmShowWindow, 1),
                             Posted(10, eWmMouseLeave),
                             SentW(90, eWmShowWindow, 0),
                             Posted(1, eWmMouseMove),
                         });
}

// A tool that goes takes only its own entry; the tip goes with the tool that owns it, also
// when that goes with its parent.
TEST_F(CToolTipTest, ToolsGoWithTheirWindows)
{
    // The handle can still be looked up after the tip is destroyed, which is how its end is
    // checked below.
    TWndHandle const hTip = m_pTip->GetHandle();
    CWnd* pOther = Create(EWndKind::eButton, 11, m_pTop->GetHandle(), L"Other");
    STtToolInfo info;
    info.m_uFlags = eTtfIdIsHwnd | eTtfSubclass;
    info.m_hWnd = m_pTop->GetHandle();
    info.m_uId = pOther->GetHandle();
    info.m_pszText = L"Other";
    EXPECT_EQ(m_pTip->SendMessage(eTtmAddToolW, 0, reinterpret_cast<TLParam>(&info)), 1);
    m_model.DestroyWindow(pOther->GetHandle());
    // The constructor's tool and this one made two, and destroying pOther leaves one. The tip
    // itself stays, as m_pTool owns it.
    EXPECT_EQ(m_pTip->SendMessage(eTtmGetToolCount), 1);
    // Goes down the chain: the top window takes its child m_pTool, and that takes the tip it owns.
    m_model.DestroyWindow(m_pTop->GetHandle());
    EXPECT_EQ(m_model.FromHandle(hTip), nullptr);
    // A missing tool window is refused.
    SCreateParams tip;
    tip.m_eKind = EWndKind::eToolTip;
    tip.m_uStyle = eWsPopup;
    CWnd* pTip = m_model.CreateWindow(tip);
    // info still holds the handles of the windows destroyed above, so it describes a tool that no
    // longer exists.
    EXPECT_EQ(pTip->SendMessage(eTtmAddToolW, 0, reinterpret_cast<TLParam>(&info)), 0);
}

} // namespace
