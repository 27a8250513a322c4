/*
 * Drives the window model through the fixture's m_model and checks focus, activation, destruction,
 * hooks, edits, buttons, timers, idle work, message boxes, driver callbacks, menus and injected
 * input. The usual path is to create windows, attach a CMessageSequence, narrow it with Only, act,
 * and compare the recorded entries together with their order. Entries name a window by its control
 * id, so windows that take part in one sequence get different ids. Sent messages have taken effect
 * when the call returns, while posted ones and timer ticks wait for PumpMessages or RunUntil. The
 * timer tests share the static s_uTestNow, so they set a start value before handing TestNow to the
 * model.
 */
#include "windc.h"
#include "winmenu.h"
#include "winpaint.h"
#include "winsubclass.h"
#include "wintesting.h"

#include <string>
#include <thread>
#include <vector>

namespace
{
TEST_F(CWinTest, FocusMovesWithKillThenSet)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pA = Create(EWndKind::eEdit, 10, pTop->GetHandle());
    CWnd* pB = Create(EWndKind::eEdit, 11, pTop->GetHandle());
    // Attached once the windows exist, so nothing that creation sends can get into the list.
    CMessageSequence seq(m_model);
    seq.Only({eWmSetFocus, eWmKillFocus, eWmActivate});
    // SetFocus answers the window that had the focus before the call: nobody at first, then pA,
    // and pB itself when it is focused already.
    EXPECT_EQ(m_model.SetFocus(pA->GetHandle()), 0u);
    EXPECT_EQ(m_model.SetFocus(pB->GetHandle()), pA->GetHandle());
    EXPECT_EQ(m_model.SetFocus(pB->GetHandle()), pB->GetHandle()); // no messages
    // Activation comes before the first focus message. The word parameter names the other side of
    // the change: eWmKillFocus carries the window that gains the focus, eWmSetFocus the one that
    // lost it, or 0 when nobody had it.
    EXPECT_SEQUENCE(seq, {
                             SentW(1, eWmActivate, 1), // the focus brings its window forward
                             SentW(10, eWmSetFocus, 0),
                             SentW(10, eWmKillFocus, pB->GetHandle()),
                             SentW(11, eWmSetFocus, pA->GetHandle()),
                         });
    // The active window is the top-level one, although the focus sits in a child of it.
    EXPECT_EQ(m_model.GetActiveWindow(), pTop->GetHandle());
}

// The two ways of losing the focus end differently: disabling leaves nobody focused, while hiding
// hands the focus to the parent.
TEST_F(CWinTest, DisablingOrHidingTheFocusTakesItAway)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pA = Create(EWndKind::eEdit, 10, pTop->GetHandle());
    m_model.SetFocus(pA->GetHandle());
    pA->EnableWindow(false);
    EXPECT_EQ(m_model.GetFocus(), 0u);
    // Enabled and focused again, so that the hiding below starts from a window that really holds
    // the focus.
    pA->EnableWindow(true);
    m_model.SetFocus(pA->GetHandle());
    pA->ShowWindow(false);
    EXPECT_EQ(m_model.GetFocus(), pTop->GetHandle());
}

// Messages a program posts at once are answered one after another from the keyboard: the one
// that goes hands the activation and the keys to the next of the same owner, in front of the
// owner; the last hands them back to the owner.
TEST_F(CWinTest, AnOwnedWindowThatGoesActivatesTheNextOneOfItsOwner)
{
    CWnd* pMain = Create(EWndKind::eGeneric, 1, 0);
    // Posts a visible pop-up that is tied to the main window as its owner, not as its parent, and
    // gives it one button. The button's id is 100 plus the pop-up's, so post(2) yields button 102
    // and post(3) button 103.
    auto const post = [&](int iId)
    {
        SCreateParams p;
        p.m_eKind = EWndKind::eGeneric;
        p.m_iId = iId;
        p.m_uStyle = eWsPopup | eWsVisible;
        p.m_rect = SRect{0, 0, 100, 20};
        p.m_hOwner = pMain->GetHandle();
        CWnd* pPost = m_model.CreateWindow(p);
        return std::pair{pPost, Create(EWndKind::eButton, 100 + iId, pPost->GetHandle())};
    };
    auto const [pFirst, pFirstOk] = post(2);
    auto const [pSecond, pSecondOk] = post(3);
    m_model.SetFocus(pSecondOk->GetHandle());
    // Focusing a button activates the pop-up around it. The rest of the test has no meaning unless
    // the second pop-up is the active one here, hence the assertion.
    ASSERT_EQ(m_model.GetActiveWindow(), pSecond->GetHandle());
    TWndHandle const hFirst = pFirst->GetHandle();
    m_model.DestroyWindow(pSecond->GetHandle());
    EXPECT_EQ(m_model.GetActiveWindow(), hFirst);
    // The keys are put inside the pop-up that is about to go, so its destruction has to move the
    // focus as well as the activation.
    m_model.SetFocus(pFirstOk->GetHandle());
    m_model.DestroyWindow(hFirst);
    EXPECT_EQ(m_model.GetActiveWindow(), pMain->GetHandle());
    EXPECT_EQ(m_model.GetFocus(), pMain->GetHandle());
}

TEST_F(CWinTest, DestroyOrderAndHandles)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pA = Create(EWndKind::eGeneric, 10, pTop->GetHandle());
    Create(EWndKind::eEdit, 20, pA->GetHandle());
    CWnd* pB = Create(EWndKind::eEdit, 11, pTop->GetHandle());
    // The handle is copied out because pTop must not be used once the window is destroyed, and the
    // checks below still need the number.
    TWndHandle const hTop = pTop->GetHandle();
    m_model.SetFocus(pB->GetHandle());
    CMessageSequence seq(m_model);
    seq.Only({eWmDestroy, eWmNcDestroy, eWmKillFocus});
    EXPECT_TRUE(m_model.DestroyWindow(hTop));
    // The tree is 1 with children 10 and 11, and 20 below 10. eWmDestroy goes from a parent down
    // to its children and eWmNcDestroy comes back up after them. The branch of 10 is finished
    // completely before 11 hears anything, and window 1 gets the last message of all.
    EXPECT_SEQUENCE(seq, {
                             SentW(11, eWmKillFocus, 0), // the focus leaves first
                             Sent(1, eWmDestroy),
                             Sent(10, eWmDestroy),
                             Sent(20, eWmDestroy),
                             Sent(20, eWmNcDestroy),
                             Sent(10, eWmNcDestroy),
                             Sent(11, eWmDestroy),
                             Sent(11, eWmNcDestroy),
                             Sent(1, eWmNcDestroy),
                         });
    // A handle whose window has gone is answered with a plain failure: lookup gives null, and
    // destroying or posting gives false.
    EXPECT_EQ(m_model.FromHandle(hTop), nullptr);
    EXPECT_FALSE(m_model.DestroyWindow(hTop));
    EXPECT_FALSE(m_model.PostMessage(hTop, eWmUser));
    CWnd* pNew = Create(EWndKind::eGeneric, 2, 0);
    EXPECT_GT(pNew->GetHandle(), hTop); // handles are not used twice
}

// Hooks in a window's chain: the newest sees a message first and may pass it on.
class CNamedHook : public CWndHook
{
public:
    // Keeps a reference to the log, not a copy, so that several hooks write into one list and
    // their order can be compared. The list has to outlive the hook.
    CNamedHook(std::string sName, std::vector<std::string>& log, bool fPass = true)
        : m_sName(std::move(sName)), m_log(log), m_fPass(fPass)
    {
    }
    // Adds 1 to whatever the rest of the chain returned, so the final result counts the hooks that
    // passed the message on. A hook that does not pass returns 100 without calling next, which
    // hides everything behind it.
    TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        // Other messages go through untouched and unlogged, so that the hook does not disturb the
        // window it sits on.
        if (msg.m_uMsg != eWmUser)
            return next(msg);
        m_log.push_back(m_sName);
        // The unhooking happens before next is called, while the chain is still being walked. That
        // is the case in which a removed hook could still be reached.
        if (m_pUnhook)
            m_pUnhookFrom->Unhook(m_pUnhook);
        return m_fPass ? next(msg) + 1 : 100;
    }
    std::string m_sName;
    std::vector<std::string>& m_log;
    bool m_fPass;
    // The two pointers are set together: when m_pUnhook is set, OnMessage calls through
    // m_pUnhookFrom without a test of its own.
    CWndHook* m_pUnhook = nullptr;
    CWnd* m_pUnhookFrom = nullptr;
};

TEST_F(CWinTest, HookChainNewestFirst)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    std::vector<std::string> log;
    CNamedHook a("a", log);
    CNamedHook b("b", log);
    CNamedHook c("c", log, false);
    pTop->Hook(&a);
    pTop->Hook(&b);
    EXPECT_EQ(pTop->SendMessage(eWmUser), 2); // b, a, then the default's 0
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    pTop->Hook(&c);
    log.clear();
    // c is the newest and does not pass on, so b and a stay silent and the 100 arrives unchanged.
    EXPECT_EQ(pTop->SendMessage(eWmUser), 100);
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));
    // A hook that unhooks a later one of the chain: that one is skipped.
    pTop->Unhook(&c);
    b.m_pUnhook = &a;
    b.m_pUnhookFrom = pTop;
    log.clear();
    // b removes a and then passes on, so the default's 0 is raised once, by b alone.
    EXPECT_EQ(pTop->SendMessage(eWmUser), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"b"}));
    // a has already been taken off by b during the last message, so b is the one still in the
    // chain. The hooks are locals and the window belongs to the model, so a hook left behind would
    // be a dangling pointer.
    pTop->Unhook(&b); // hooks leave before they go
}

// The object is a local that outlives the window. It has to drop its reference when the window is
// destroyed, or GetSafeWnd would hand out a dead pointer.
TEST_F(CWinTest, SubclassObjectForgetsItsWindowWhenItGoes)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CSubclassWnd object;
    EXPECT_TRUE(object.SubclassWindow(m_model, pTop->GetHandle()));
    // An object that is already attached refuses a second attachment, even to the same window.
    EXPECT_FALSE(object.SubclassWindow(m_model, pTop->GetHandle()));
    m_model.DestroyWindow(pTop->GetHandle());
    EXPECT_EQ(object.GetSafeWnd(), nullptr);
    EXPECT_EQ(object.GetSafeHwnd(), 0u);
}

TEST_F(CWinTest, EditReportsEveryChangeToItselfThenItsParent)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pEdit = Create(EWndKind::eEdit, 10, pTop->GetHandle());
    CMessageSequence seq(m_model);
    seq.Only({eWmSetText, eWmCommand, eWmReflect + eWmCommand, eWmChar});
    pEdit->SetWindowText(L"abc"); // the program's text is a change too
    // Posting only queues the character; the edit changes during PumpMessages below, which is why
    // its entries follow those of SetWindowText.
    m_model.PostMessage(pEdit->GetHandle(), eWmChar, L'd');
    m_model.PumpMessages();
    EXPECT_EQ(pEdit->GetText(), L"dabc"); // the caret was at the start
    // A change is announced twice, first reflected to the edit itself and then as eWmCommand to
    // the parent. The word parameter pairs the edit's id with the notification code.
    EXPECT_SEQUENCE(seq, {
                             Sent(10, eWmSetText),
                             SentW(10, eWmReflect + eWmCommand, MakeWParam(10, eEnChange)),
                             SentW(1, eWmCommand, MakeWParam(10, eEnChange)),
                             Posted(10, eWmChar),
                             SentW(10, eWmReflect + eWmCommand, MakeWParam(10, eEnChange)),
                             SentW(1, eWmCommand, MakeWParam(10, eEnChange)),
                         });
}

TEST_F(CWinTest, EditTypingPastingAndDeleting)
{
    // One row of the table: how the edit is set up, what is sent to it, and the text and number of
    // change notifications expected afterwards.
    struct SCase
    {
        char const* m_pszName;
        // Added to the child and visible styles that the loop supplies.
        std::uint32_t m_uStyle;
        // 0 sends no eEmLimitText at all and so leaves the edit's own limit in force.
        int m_iLimit;
        std::wstring m_sStart;
        std::vector<SMessage> m_msgs; // hWnd filled in
        std::wstring m_sClipboard;
        std::wstring m_sEnd;
        // Counts the notifications caused by m_msgs; the one for the start text is not included.
        int m_iChanges;
    };
    // Input that changes nothing must not notify. With limit 3, the fourth typed character is
    // refused, which makes three changes and not four. With limit 4, "xy" and the caret at 2, two
    // characters of "12345" still fit, so the text becomes "xy12" in a single change. A paste
    // stops at the first line break, and backspace at the start or delete at the end counts as no
    // change.
    std::vector<SCase> const cases = {
        {"typed within the limit",
         0,
         3,
         L"",
         {{0, eWmChar, 'a', 0}, {0, eWmChar, 'b', 0}, {0, eWmChar, 'c', 0}, {0, eWmChar, 'd', 0}},
         L"",
         L"abc",
         3},
        {"upper case", eEsUppercase, 0, L"", {{0, eWmChar, 'x', 0}}, L"", L"X", 1},
        {"lower case paste", eEsLowercase, 0, L"", {{0, eWmPaste, 0, 0}}, L"AbC", L"abc", 1},
        {"paste keeps one line", 0, 0, L"", {{0, eWmPaste, 0, 0}}, L"ab\r\ncd", L"ab", 1},
        {"paste cut to the limit",
         0,
         4,
         L"xy",
         {{0, eEmSetSel, 2, 2}, {0, eWmPaste, 0, 0}},
         L"12345",
         L"xy12",
         1},
        {"Ctrl+V pastes", 0, 0, L"", {{0, eWmChar, 0x16, 0}}, L"q", L"q", 1},
        {"backspace at the start", 0, 0, L"ab", {{0, eWmChar, eVkBack, 0}}, L"", L"ab", 0},
        {"backspace", 0, 0, L"ab", {{0, eEmSetSel, 2, 2}, {0, eWmChar, eVkBack, 0}}, L"", L"a", 1},
        {"delete a selection",
         0,
         0,
         L"abcd",
         {{0, eEmSetSel, 1, 3}, {0, eWmKeyDown, eVkDelete, 0}},
         L"",
         L"ad",
         1},
        {"delete at the end",
         0,
         0,
         L"ab",
         {{0, eWmKeyDown, eVkEnd, 0}, {0, eWmKeyDown, eVkDelete, 0}},
         L"",
         L"ab",
         0},
        {"read-only takes nothing",
         eEsReadOnly,
         0,
         L"r",
         {{0, eWmChar, 'a', 0}, {0, eWmPaste, 0, 0}},
         L"z",
         L"r",
         0},
        {"select all and type",
         0,
         0,
         L"old",
         {{0, eEmSetSel, 0, static_cast<TLParam>(-1)}, {0, eWmChar, 'n', 0}},
         L"",
         L"n",
         1},
    };
    for (SCase const& c : cases)
    {
        CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
        CWnd* pEdit =
            Create(EWndKind::eEdit, 10, pTop->GetHandle(), L"", eWsChild | eWsVisible | c.m_uStyle);
        if (c.m_iLimit)
            pEdit->SendMessage(eEmLimitText, static_cast<TWParam>(c.m_iLimit));
        // The program may set the text of a read-only edit; that style stops typing and pasting.
        // This runs before the recorder is attached, so its notification is not counted.
        pEdit->SetWindowText(c.m_sStart);
        m_model.SetClipboardText(c.m_sClipboard);
        CMessageSequence seq(m_model);
        seq.Only({eWmCommand});
        // The messages are sent directly through pEdit, so the 0 in the handle field of the table
        // rows plays no part.
        for (SMessage msg : c.m_msgs)
            pEdit->SendMessage(msg.m_uMsg, msg.m_wParam, msg.m_lParam);
        EXPECT_EQ(pEdit->GetText(), c.m_sEnd) << c.m_pszName;
        EXPECT_EQ(static_cast<int>(seq.Entries().size()), c.m_iChanges) << c.m_pszName;
        // Destroyed after the checks, so that the next row begins with a new edit and no text,
        // limit or selection is carried over.
        m_model.DestroyWindow(pTop->GetHandle());
    }
}

// Ctrl+C copies an edit's selection; a password edit gives nothing out and is drawn as
// bullets, whatever it holds.
TEST_F(CWinTest, APasswordEditIsNeverCopiedOutAndShowsBullets)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pPlain = Create(EWndKind::eEdit, 10, pTop->GetHandle(), L"", eWsChild | eWsVisible);
    CWnd* pPassword =
        Create(EWndKind::eEdit, 11, pTop->GetHandle(), L"", eWsChild | eWsVisible | eEsPassword);
    // Both edits go through the same steps, so the plain one proves that the copy would have
    // worked and the password style alone makes the difference.
    for (CWnd* pEdit : {pPlain, pPassword})
    {
        // Eleven characters, counting the space and the two quotation marks; the number of bullets
        // below depends on it.
        pEdit->SetWindowText(L"p\u00e4ss \"word\"");
        pEdit->SendMessage(eEmSetSel, 0, static_cast<TLParam>(-1));
        // A known text is placed first, so that a clipboard the edit left alone can be told from
        // one it emptied or overwrote.
        m_model.SetClipboardText(L"before");
        // 0x03 is the character that Ctrl+C produces. eWmCopy below asks for the same thing
        // without the keyboard, and both ways have to refuse for a password.
        pEdit->SendMessage(eWmChar, 0x03);
        EXPECT_EQ(m_model.GetClipboardText(), pEdit == pPlain ? L"p\u00e4ss \"word\"" : L"before");
        pEdit->SendMessage(eWmCopy);
        EXPECT_EQ(m_model.GetClipboardText(), pEdit == pPlain ? L"p\u00e4ss \"word\"" : L"before");
    }
    CRecordingDC dc;
    PaintWindow(*pPassword, dc);
    std::vector<std::wstring> drawn;
    for (SDrawOp const& op : dc.Ops())
        if (op.m_eKind == SDrawOp::eText)
            drawn.push_back(op.m_sText);
    // One text primitive with one bullet for each character, so neither the text nor a second
    // drawing of it shows up in the recording.
    EXPECT_EQ(drawn, std::vector<std::wstring>{std::wstring(11, s_cPasswordBullet)});
    // The program still reads what was typed.
    EXPECT_EQ(pPassword->GetText(), L"p\u00e4ss \"word\"");
    m_model.DestroyWindow(pTop->GetHandle());
}

TEST_F(CWinTest, ButtonClickTakesTheFocusFirst)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pEdit = Create(EWndKind::eEdit, 10, pTop->GetHandle());
    CWnd* pButton = Create(EWndKind::eButton, 20, pTop->GetHandle(), L"Go");
    m_model.SetFocus(pEdit->GetHandle());
    CMessageSequence seq(m_model);
    seq.Only({eWmKillFocus, eWmSetFocus, eWmCommand});
    // The focus moves from the edit to the button before the parent hears of the click, so an edit
    // that acts on losing the focus has done so by the time the command is handled.
    pButton->SendMessage(eBmClick);
    pButton->EnableWindow(false);
    pButton->SendMessage(eBmClick); // a disabled button does nothing
    EXPECT_SEQUENCE(seq, {
                             Sent(10, eWmKillFocus), Sent(20, eWmSetFocus),
                             SentW(1, eWmCommand, MakeWParam(20, eBnClicked)),
                             Sent(20, eWmKillFocus), // disabled: it loses the focus
                         });
}

// The time the model sees, in milliseconds. It keeps its value from one test to the next, so a
// test has to set it before using it.
std::uint32_t s_uTestNow = 0;
// A plain function cannot capture a local, so the time it answers lives in the static above.
std::uint32_t TestNow()
{
    return s_uTestNow;
}

TEST_F(CWinTest, TimersFollowTheInjectedClock)
{
    // 256 ms before the 32-bit count wraps. A period of 500 therefore falls due at 244 after the
    // wrap, and a plain comparison of the two numbers would take it for long past.
    s_uTestNow = 0xFFFFFF00u; // across the wrap of the millisecond count
    // The clock is replaced before SetTimer, so that the due time is reckoned from the test's time
    // and not from the real one.
    m_model.SetClock(&TestNow);
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CMessageSequence seq(m_model);
    seq.Only({eWmTimer});
    ASSERT_TRUE(m_model.SetTimer(pTop->GetHandle(), 7, 500));
    m_model.PumpMessages();
    EXPECT_TRUE(seq.Entries().empty());
    // One millisecond short of the period, so no tick may come; the single step after it makes the
    // timer exactly due.
    s_uTestNow += 499;
    m_model.PumpMessages();
    EXPECT_TRUE(seq.Entries().empty());
    s_uTestNow += 1;
    m_model.PumpMessages();
    s_uTestNow += 1600; // late: one tick, not three
    m_model.PumpMessages();
    // One tick from the exact hit and one from the late pump, although 1600 ms cover three periods
    // of 500. The word parameter is the timer's id.
    EXPECT_SEQUENCE(seq, {SSeqEntry{1, "eWmTimer", ePosted | eWParam, 7, 0},
                          SSeqEntry{1, "eWmTimer", ePosted | eWParam, 7, 0}});
    EXPECT_TRUE(m_model.KillTimer(pTop->GetHandle(), 7));
    // Killing a timer that no longer exists answers false.
    EXPECT_FALSE(m_model.KillTimer(pTop->GetHandle(), 7));
    s_uTestNow += 5000;
    seq.Clear();
    m_model.PumpMessages();
    EXPECT_TRUE(seq.Entries().empty());
}

TEST_F(CWinTest, IdleWorkRunsWhenTheQueueIsEmpty)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    std::vector<int> counts;
    // The handler receives the number of the idle round and returns whether it wants another. It
    // asks again at 0 and 1 and stops at 2, which gives the three counts below.
    int const iToken = m_model.AddIdleHandler(
        [&](int iCount)
        {
            counts.push_back(iCount);
            return iCount < 2; // wants three rounds
        });
    m_model.PostMessage(pTop->GetHandle(), eWmUser);
    m_model.PumpMessages();
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2}));
    // The handler refers to the local counts, while the model belongs to the fixture and lives
    // longer, so the handler must be removed before the test returns.
    m_model.RemoveIdleHandler(iToken);
    counts.clear();
    m_model.PumpMessages();
    EXPECT_TRUE(counts.empty());
}

TEST_F(CWinTest, MessageBoxesAreAnsweredByTheResponder)
{
    struct SCase
    {
        unsigned int m_uType;
        int m_iAnswer;
    };
    // Without anybody to ask, the answer that changes least.
    for (SCase const& c : {SCase{eMbOk, eIdOk}, SCase{eMbOkCancel, eIdCancel},
                           SCase{eMbYesNo, eIdNo}, SCase{eMbYesNoCancel, eIdCancel}})
        EXPECT_EQ(m_model.MessageBox(0, L"?", L"t", c.m_uType | eMbIconQuestion), c.m_iAnswer);
    SWinDriver driver;
    driver.m_fnMessageBox = [](SMessageBoxRequest const&) { return int(eIdYes); };
    m_model.SetDriver(driver);
    EXPECT_EQ(m_model.MessageBox(0, L"Driver?", L"t", eMbYesNo), eIdYes);
    // With both present the responder is asked first: the driver would say Yes, but the No of the
    // responder is what comes back.
    m_model.SetResponder([](SMessageBoxRequest const& r)
                         { return r.m_sText == L"Save?" ? int(eIdNo) : 0; });
    EXPECT_EQ(m_model.MessageBox(0, L"Save?", L"t", eMbYesNoCancel), eIdNo);
    // Four unanswered boxes, one answered by the driver and one by the responder. All are kept,
    // with the answer they were given.
    ASSERT_EQ(m_model.GetMessageBoxes().size(), 6u);
    EXPECT_EQ(m_model.GetMessageBoxes().back().m_sText, L"Save?");
    EXPECT_EQ(m_model.GetMessageBoxes().back().m_iAnswer, eIdNo);
}

// A program asked from another thread to end before it has a window: the box that is up is
// closed by the driver, and later boxes ask nobody and take the careful answer.
TEST_F(CWinTest, MessageBoxesEndedFromAThreadAskNobody)
{
    int iEnds = 0;
    int iAsked = 0;
    SWinDriver driver;
    driver.m_fnMessageBox = [&](SMessageBoxRequest const&)
    {
        ++iAsked;
        return int(eIdYes);
    };
    driver.m_fnEndMessageBox = [&] { ++iEnds; };
    m_model.SetDriver(driver);
    // The thread is joined before iEnds is read, so the count is complete and the two threads
    // never touch it at the same time.
    std::thread([this] { m_model.EndMessageBoxesFromThread(); }).join();
    EXPECT_EQ(iEnds, 1);
    // The responder shares the driver's counting function, so iAsked staying at 0 shows that
    // neither of them was asked.
    m_model.SetResponder(driver.m_fnMessageBox);
    EXPECT_EQ(m_model.MessageBox(0, L"?", L"t", eMbOk), eIdOk);
    EXPECT_EQ(m_model.MessageBox(0, L"?", L"t", eMbYesNo), eIdNo);
    EXPECT_EQ(iAsked, 0);
    // The driver's callbacks refer to locals of this test, so the model is given an empty driver
    // before those go out of scope.
    m_model.SetDriver(SWinDriver{});
}

TEST_F(CWinTest, TheDriverHearsOfChanges)
{
    std::vector<std::string> log;
    SWinDriver driver;
    driver.m_fnCreated = [&](CWnd const& w)
    { log.push_back("created " + std::to_string(w.GetDlgCtrlId())); };
    driver.m_fnTextChanged = [&](CWnd const& w)
    { log.push_back("text " + std::to_string(w.GetDlgCtrlId())); };
    driver.m_fnStyleChanged = [&](CWnd const& w)
    { log.push_back("style " + std::to_string(w.GetDlgCtrlId())); };
    driver.m_fnFocusChanged = [&](TWndHandle, TWndHandle) { log.push_back("focus"); };
    driver.m_fnDestroying = [&](CWnd const& w)
    { log.push_back("destroying " + std::to_string(w.GetDlgCtrlId())); };
    // Ten pixels for each character, so "abc" measures 30; a result of 30 can be traced to this
    // callback.
    driver.m_fnMeasureText = [](SFontDesc const&, std::wstring const& s)
    { return int(s.size()) * 10; };
    m_model.SetDriver(driver);
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pStatic = Create(EWndKind::eStatic, 5, pTop->GetHandle(), L"x");
    pStatic->SetWindowText(L"y");
    pStatic->EnableWindow(false);
    pStatic->EnableWindow(false); // no change, no call
    m_model.SetFocus(pTop->GetHandle());
    EXPECT_EQ(m_model.MeasureText(0, L"abc"), 30);
    m_model.DestroyWindow(pTop->GetHandle());
    // Creating a window with a text reports no text change. The second "focus" comes from
    // destroying the focused window and precedes the destroying calls, which go from the parent to
    // the child.
    EXPECT_EQ(log, (std::vector<std::string>{"created 1", "created 5", "text 5", "style 5", "focus",
                                             "focus", "destroying 1", "destroying 5"}));
}

TEST_F(CWinTest, RegisteredMessagesLieInTheirRange)
{
    unsigned int const a = m_model.RegisterMessage(L"VtrWinTestA");
    EXPECT_GE(a, 0xC001u);
    EXPECT_LE(a, 0xFFFEu);
    // The same name gives the same number again, so separate parts of a program can agree on a
    // message by its name. An empty name gets 0, which lies outside the range.
    EXPECT_EQ(m_model.RegisterMessage(L"VtrWinTestA"), a);
    EXPECT_NE(m_model.RegisterMessage(L"VtrWinTestB"), a);
    EXPECT_EQ(m_model.RegisterMessage(L""), 0u);
}

TEST_F(CWinTest, MenusFromTheResourceModule)
{
    // Before the menu: its going is told to the driver too.
    int iChanges = 0;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(m_model, 700));
    ASSERT_EQ(menu.GetItemCount(), 2u);
    CMenu* pFile = menu.GetSubMenu(0);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(menu.GetItem(0).m_sText, L"&File");
    ASSERT_EQ(pFile->GetItemCount(), 4u);
    // A separator occupies a position like any other item, so it counts towards the four.
    EXPECT_EQ(pFile->GetItem(2).m_uFlags, unsigned(CMenu::eSeparator));
    EXPECT_EQ(menu.GetMenuState(1002), int(CMenu::eGrayed));
    EXPECT_EQ(menu.GetMenuState(1003), int(CMenu::eChecked));
    EXPECT_EQ(menu.GetItem(1).m_uId, 1010u);
    // An unknown id is told apart from an item without flags by -1.
    EXPECT_EQ(menu.GetMenuState(4242), -1);

    SWinDriver driver;
    driver.m_fnMenuChanged = [&](TWndHandle, CMenu const*) { ++iChanges; };
    m_model.SetDriver(driver);
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    m_model.SetMenu(pTop->GetHandle(), &menu);
    EXPECT_TRUE(menu.EnableMenuItem(1002, true));
    EXPECT_TRUE(pFile->CheckMenuItem(1001, true)); // through the pop-up: still told
    // An id that is not found changes nothing and so must not reach the driver; iChanges below
    // would be 4 otherwise.
    EXPECT_FALSE(menu.EnableMenuItem(4242, true));
    EXPECT_EQ(menu.GetMenuState(1001), int(CMenu::eChecked));
    EXPECT_EQ(iChanges, 3); // shown, enabled, checked
    EXPECT_EQ(m_model.GetMenu(pTop->GetHandle()), &menu);

    CMenu none;
    // A failed load leaves the menu empty but usable.
    EXPECT_FALSE(none.LoadMenu(m_model, 701));
    EXPECT_EQ(none.GetItemCount(), 0u);
}

TEST_F(CWinTest, AMenuThatGoesLeavesNoMenuBehind)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    {
        // The inner scope ends the menu's life while the window lives on. The model holds a
        // pointer to the menu, so it has to be cleared at that moment.
        CMenu menu;
        menu.AppendItem(1, L"One");
        m_model.SetMenu(pTop->GetHandle(), &menu);
    }
    EXPECT_EQ(m_model.GetMenu(pTop->GetHandle()), nullptr);
}
} // namespace

TEST_F(CWinTest, NextTimerDueTellsAWaitingSourceWhenToWake)
{
    // 16 ms before the wrap, so both due times lie on the other side of it.
    s_uTestNow = 0xFFFFFFF0u;
    m_model.SetClock(&TestNow);
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    // Preset to a value no timer here could give, so the 40 read later must have been written by
    // NextTimerDue.
    std::uint32_t uMs = 12345;
    EXPECT_FALSE(m_model.NextTimerDue(uMs));
    ASSERT_TRUE(m_model.SetTimer(pTop->GetHandle(), 1, 300));
    ASSERT_TRUE(m_model.SetTimer(pTop->GetHandle(), 2, 40));
    ASSERT_TRUE(m_model.NextTimerDue(uMs));
    EXPECT_EQ(uMs, 40u);
    s_uTestNow += 100; // overdue (across the wrap): due now
    ASSERT_TRUE(m_model.NextTimerDue(uMs));
    EXPECT_EQ(uMs, 0u);
    // Its tick is queued and not yet handled: only the other timer is waited for.
    m_model.RunUntil([&] { return m_model.GetQueueLength() > 0; });
    ASSERT_TRUE(m_model.NextTimerDue(uMs));
    // Timer 1 was set for 300 ms and 100 have passed.
    EXPECT_EQ(uMs, 200u);
}

TEST_F(CWinTest, AClickOrCloseOnAWindowReachesThatWindow)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pOther = Create(EWndKind::eGeneric, 2, 0);
    CWnd* pButton = Create(EWndKind::eButton, 5, pOther->GetHandle(), L"B");
    m_model.SetFocus(pTop->GetHandle()); // the button's window is not the active one
    CMessageSequence seq(m_model);
    seq.Only({eWmLButtonDown, eWmLButtonUp, eWmClose});
    SInputEvent click;
    click.m_eKind = SInputEvent::eClick;
    click.m_uCode = 5;
    m_model.ApplyInput(click); // by id: in the active window there is no control 5
    // With a handle the click finds the button although its window is not active.
    click.m_hWnd = pButton->GetHandle();
    m_model.ApplyInput(click);
    SInputEvent close;
    close.m_eKind = SInputEvent::eClose;
    close.m_hWnd = pOther->GetHandle();
    m_model.ApplyInput(close);
    m_model.PumpMessages();
    // A click turns into a posted pair of button down and button up. There is one pair for two
    // clicks, since the click by id found no target.
    EXPECT_SEQUENCE(seq, {Posted(5, eWmLButtonDown), Posted(5, eWmLButtonUp), Posted(2, eWmClose)});
    // The active window survives, so the close went by its handle and not by activation.
    EXPECT_NE(m_model.FromHandle(pTop->GetHandle()), nullptr);
}

TEST_F(CWinTest, SpaceTypesASpaceAndClicksAButton)
{
    CWnd* pTop = Create(EWndKind::eGeneric, 1, 0);
    CWnd* pEdit = Create(EWndKind::eEdit, 2, pTop->GetHandle());
    CWnd* pButton = Create(EWndKind::eButton, 3, pTop->GetHandle(), L"B");
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand});
    // The focus changes are steps of the script, because they must happen between the keys. Made
    // directly here, both would run before the first character is typed.
    m_input.Call([&] { m_model.SetFocus(pEdit->GetHandle()); }).Type(L"a").Key(eVkSpace).Type(L"b");
    m_input.Call([&] { m_model.SetFocus(pButton->GetHandle()); }).Key(eVkSpace);
    // The condition never holds, so RunUntil does not stop partway through the script.
    m_model.RunUntil([] { return false; });
    EXPECT_EQ(pEdit->GetText(), L"a b");
    EXPECT_SEQUENCE(seq, {
                             SentW(1, eWmCommand, MakeWParam(2, eEnChange)),
                             SentW(1, eWmCommand, MakeWParam(2, eEnChange)),
                             SentW(1, eWmCommand, MakeWParam(2, eEnChange)),
                             SentW(1, eWmCommand, MakeWParam(3, eBnClicked)),
                         });
}
