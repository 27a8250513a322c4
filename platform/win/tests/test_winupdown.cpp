// What the up-down control sends for a press on its arrows and for its buddy's arrow keys,
// as message-sequence tables, and where its position ends up at the ends of its range.
#include "winpaint.h"
#include "winsubclass.h"
#include "wintesting.h"
#include "winupdown.h"

#include <algorithm>
#include <string>

namespace
{
constexpr int s_iParent = 1;
constexpr int s_iBuddy = 10;
constexpr int s_iUpDown = 11;

// The parent answers the step's question as the case says: 0 lets it go, another answer
// cancels it; a changed delta replaces the step.
class CParentHook : public CSubclassWnd
{
public:
    TLResult m_lAnswer = 0;
    int m_iNewDelta = 0; // 0: the control's own
    int m_iAskedPos = -1;
    int m_iAskedDelta = 0;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg != eWmNotify)
            return CSubclassWnd::WindowProc(wnd, msg, next);
        auto* pNm = reinterpret_cast<SNmUpDown*>(msg.m_lParam);
        if (pNm->m_hdr.m_iCode != eUdnDeltaPos)
            return 0;
        m_iAskedPos = pNm->m_iPos;
        m_iAskedDelta = pNm->m_iDelta;
        if (m_iNewDelta)
            pNm->m_iDelta = m_iNewDelta;
        return m_lAnswer;
    }
};

class CWinUpDownTest : public CWinTest
{
protected:
    CWinUpDownTest()
    {
        m_pTop = Create(EWndKind::eGeneric, s_iParent, 0);
        m_parent.SubclassWindow(m_model, m_pTop->GetHandle());
        m_pBuddy = Make(EWndKind::eEdit, s_iBuddy, SRect{10, 10, 70, 30}, eWsBorder);
    }
    CWnd* Make(EWndKind eKind, int iId, SRect const& rect, std::uint32_t uStyle)
    {
        SCreateParams p;
        p.m_eKind = eKind;
        p.m_iId = iId;
        p.m_uStyle = eWsChild | eWsVisible | uStyle;
        p.m_rect = rect;
        p.m_hParent = m_pTop->GetHandle();
        return m_model.CreateWindow(p);
    }
    // An up-down of 12 x 20 pixels beside the buddy, with its range and position.
    CWnd* MakeUpDown(std::uint32_t uStyle, int iLower, int iUpper, int iPos)
    {
        CWnd* p = Make(EWndKind::eUpDown, s_iUpDown, SRect{70, 10, 82, 30}, uStyle);
        p->SendMessage(eUdmSetBuddy, m_pBuddy->GetHandle());
        p->SendMessage(eUdmSetRange, 0,
                       static_cast<TLParam>(MakeWParam(static_cast<unsigned>(iUpper),
                                                       static_cast<unsigned>(iLower))));
        p->SendMessage(eUdmSetPos, 0, static_cast<TLParam>(iPos));
        return p;
    }
    void Play()
    {
        SInputEvent e;
        while (m_input.NextInput(e))
        {
            m_model.ApplyInput(e);
            m_model.PumpMessages();
        }
    }
    int Pos(CWnd* p)
    {
        return static_cast<std::int16_t>(
            LowWord(static_cast<std::uintptr_t>(p->SendMessage(eUdmGetPos))));
    }

    CWnd* m_pTop = nullptr;
    CParentHook m_parent;
    CWnd* m_pBuddy = nullptr;
};

SPoint UpArrow()
{
    return SPoint{75, 12};
}
SPoint DownArrow()
{
    return SPoint{75, 27};
}

SSeqEntry SentN(int iWindow, unsigned int uMsg, TWParam wParam)
{
    return SentW(iWindow, uMsg, wParam);
}

TEST_F(CWinUpDownTest, ArrowPressAsksStepsWritesTheBuddyAndScrolls)
{
    CWnd* pUpDown = MakeUpDown(eUdsSetBuddyInt, 0, 10, 5);
    EXPECT_EQ(m_pBuddy->GetText(), L"5");
    CMessageSequence seq(m_model);
    seq.Except({eWmReflect + eWmCtlColor, eWmGetDlgCode});
    m_input.ClickAt(UpArrow(), m_pTop->GetHandle());
    Play();
    // The press hands the focus to the buddy, then asks, steps and tells.
    EXPECT_SEQUENCE(seq, {Posted(s_iUpDown, eWmLButtonDown), Sent(s_iParent, eWmActivate),
                          Sent(s_iBuddy, eWmSetFocus),
                          SentN(s_iUpDown, eWmReflect + eWmNotify, s_iUpDown),
                          SentN(s_iParent, eWmNotify, s_iUpDown), Sent(s_iBuddy, eWmSetText),
                          SentN(s_iBuddy, eWmReflect + eWmCommand, MakeWParam(s_iBuddy, eEnChange)),
                          SentN(s_iParent, eWmCommand, MakeWParam(s_iBuddy, eEnChange)),
                          SentN(s_iParent, eWmVScroll, MakeWParam(eSbThumbPosition, 6)),
                          Posted(s_iUpDown, eWmLButtonUp)});
    EXPECT_EQ(m_pBuddy->GetText(), L"6");
    EXPECT_EQ(m_parent.m_iAskedPos, 5);
    EXPECT_EQ(m_parent.m_iAskedDelta, 1);
    EXPECT_EQ(Pos(pUpDown), 6);
}

TEST_F(CWinUpDownTest, CancelledStepLeavesEverythingButTheScrollMessage)
{
    MakeUpDown(eUdsSetBuddyInt, 0, 10, 5);
    m_model.SetFocus(m_pBuddy->GetHandle());
    m_parent.m_lAnswer = 1;
    CMessageSequence seq(m_model);
    seq.Only({eWmNotify, eWmSetText, eWmVScroll});
    m_input.ClickAt(DownArrow(), m_pTop->GetHandle());
    Play();
    EXPECT_SEQUENCE(seq, {SentN(s_iParent, eWmNotify, s_iUpDown),
                          SentN(s_iParent, eWmVScroll, MakeWParam(eSbThumbPosition, 5))});
    EXPECT_EQ(m_parent.m_iAskedDelta, -1);
    EXPECT_EQ(m_pBuddy->GetText(), L"5");
}

TEST_F(CWinUpDownTest, BuddysArrowKeysStepOnlyWithTheStyle)
{
    for (std::uint32_t const uStyle : {eUdsSetBuddyInt | eUdsArrowKeys, eUdsSetBuddyInt})
    {
        SCOPED_TRACE(uStyle);
        CWnd* pUpDown = MakeUpDown(uStyle, 0, 10, 5);
        m_model.SetFocus(m_pBuddy->GetHandle());
        CMessageSequence seq(m_model);
        seq.Only({eWmKeyDown, eWmNotify, eWmVScroll});
        m_input.Key(eVkDown).Key(eVkDown).Key(eVkUp);
        Play();
        bool const fKeys = (uStyle & eUdsArrowKeys) != 0;
        if (fKeys)
            EXPECT_SEQUENCE(seq,
                            {Posted(s_iBuddy, eWmKeyDown), SentN(s_iParent, eWmNotify, s_iUpDown),
                             SentN(s_iParent, eWmVScroll, MakeWParam(eSbThumbPosition, 4)),
                             Posted(s_iBuddy, eWmKeyDown), SentN(s_iParent, eWmNotify, s_iUpDown),
                             SentN(s_iParent, eWmVScroll, MakeWParam(eSbThumbPosition, 3)),
                             Posted(s_iBuddy, eWmKeyDown), SentN(s_iParent, eWmNotify, s_iUpDown),
                             SentN(s_iParent, eWmVScroll, MakeWParam(eSbThumbPosition, 4))});
        else
            EXPECT_SEQUENCE(seq, {Posted(s_iBuddy, eWmKeyDown), Posted(s_iBuddy, eWmKeyDown),
                                  Posted(s_iBuddy, eWmKeyDown)});
        EXPECT_EQ(m_pBuddy->GetText(), fKeys ? L"4" : L"5");
        m_model.DestroyWindow(pUpDown->GetHandle());
    }
}

// Steps at the ends of the range, inverted ranges, wrapping, a typed buddy text and a
// parent that changes the step.
struct SStepCase
{
    char const* m_pszName;
    std::uint32_t m_uStyle;
    int m_iLower;
    int m_iUpper;
    int m_iPos;
    std::wstring m_sTyped; // put into the buddy before the press; empty: none
    bool m_fUp;
    int m_iNewDelta;
    int m_iAskedDelta;
    int m_iPosAfter;
    std::wstring m_sBuddyAfter;
};

class CUpDownSteps : public CWinUpDownTest, public testing::WithParamInterface<SStepCase>
{
};

TEST_P(CUpDownSteps, EndsWithThePosition)
{
    SStepCase const& c = GetParam();
    CWnd* pUpDown = MakeUpDown(eUdsSetBuddyInt | c.m_uStyle, c.m_iLower, c.m_iUpper, c.m_iPos);
    if (!c.m_sTyped.empty())
        m_pBuddy->SetWindowText(c.m_sTyped);
    m_parent.m_iNewDelta = c.m_iNewDelta;
    CMessageSequence seq(m_model);
    seq.Only({eWmVScroll});
    m_input.ClickAt(c.m_fUp ? UpArrow() : DownArrow(), m_pTop->GetHandle());
    Play();
    EXPECT_EQ(m_parent.m_iAskedDelta, c.m_iAskedDelta);
    EXPECT_EQ(Pos(pUpDown), c.m_iPosAfter);
    EXPECT_EQ(m_pBuddy->GetText(), c.m_sBuddyAfter);
    EXPECT_SEQUENCE(seq,
                    {SentN(s_iParent, eWmVScroll,
                           MakeWParam(eSbThumbPosition, static_cast<unsigned>(c.m_iPosAfter)))});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CUpDownSteps,
    testing::Values(
        SStepCase{"StopsAtTheUpper", 0, 0, 10, 10, L"", true, 0, 1, 10, L"10"},
        SStepCase{"StopsAtTheLower", 0, 0, 10, 0, L"", false, 0, -1, 0, L"0"},
        SStepCase{"WrapsToTheLower", eUdsWrap, 0, 10, 10, L"", true, 0, 1, 0, L"0"},
        SStepCase{"WrapsToTheUpper", eUdsWrap, 0, 10, 0, L"", false, 0, -1, 10, L"10"},
        // The default range runs from 100 down to 0: up counts down.
        SStepCase{"InvertedRangeUpCountsDown", 0, 100, 0, 50, L"", true, 0, -1, 49, L"49"},
        SStepCase{"TypedTextIsSteppedFrom", 0, 0, 10, 2, L"7", true, 0, 1, 8, L"8"},
        SStepCase{"TypedTextOutsideIsIgnored", 0, 0, 10, 2, L"70", true, 0, 1, 3, L"3"},
        SStepCase{"ParentsDeltaIsTaken", 0, 0, 100, 50, L"", true, 10, 1, 60, L"60"},
        SStepCase{"ParentsDeltaStopsAtTheEnd", 0, 0, 100, 95, L"", true, 10, 1, 100, L"100"},
        SStepCase{"GroupsNoThousandsInTheClassicLocale", 0, 0, 5000, 1233, L"", true, 0, 1, 1234,
                  L"1234"}),
    [](testing::TestParamInfo<SStepCase> const& info) { return info.param.m_pszName; });

TEST_F(CWinUpDownTest, RangePositionAndBuddyMessages)
{
    CWnd* pUpDown = Make(EWndKind::eUpDown, s_iUpDown, SRect{70, 10, 82, 30}, eUdsSetBuddyInt);
    EXPECT_EQ(pUpDown->GetClassName(), L"msctls_updown32");
    EXPECT_EQ(pUpDown->SendMessage(eUdmGetRange), static_cast<TLResult>(MakeWParam(0, 100)));
    pUpDown->SendMessage(eUdmSetRange, 0, static_cast<TLParam>(MakeWParam(20, 1)));
    EXPECT_EQ(pUpDown->SendMessage(eUdmGetRange), static_cast<TLResult>(MakeWParam(20, 1)));
    EXPECT_EQ(pUpDown->SendMessage(eUdmSetPos, 0, 50), 0); // the old position; 50 clamps
    EXPECT_EQ(Pos(pUpDown), 20);
    EXPECT_EQ(pUpDown->SendMessage(eUdmSetBuddy, m_pBuddy->GetHandle()), 0);
    EXPECT_EQ(pUpDown->SendMessage(eUdmGetBuddy), static_cast<TLResult>(m_pBuddy->GetHandle()));
    // The buddy's text is read back; a text that is no position within the range is an error.
    for (auto const& [pszText, lAnswer] :
         {std::pair{L"7", MakeWParam(7, 0)}, std::pair{L"x", MakeWParam(7, 1)},
          std::pair{L"21", MakeWParam(7, 1)}, std::pair{L"", MakeWParam(7, 1)}})
    {
        m_pBuddy->SetWindowText(pszText);
        EXPECT_EQ(pUpDown->SendMessage(eUdmGetPos), static_cast<TLResult>(lAnswer)) << pszText;
    }
    // A buddy destroyed first leaves the control without one.
    m_model.DestroyWindow(m_pBuddy->GetHandle());
    EXPECT_EQ(pUpDown->SendMessage(eUdmGetPos), static_cast<TLResult>(MakeWParam(7, 0)));
}

TEST_F(CWinUpDownTest, AlignedControlMovesIntoTheBuddysEnd)
{
    CWnd* pUpDown = Make(EWndKind::eUpDown, s_iUpDown, SRect{200, 50, 212, 60}, eUdsAlignRight);
    pUpDown->SendMessage(eUdmSetBuddy, m_pBuddy->GetHandle());
    EXPECT_EQ(pUpDown->GetRect(), (SRect{58, 10, 70, 30}));
    EXPECT_EQ(m_pBuddy->GetRect(), (SRect{10, 10, 58, 30}));
}

TEST_F(CWinUpDownTest, TemplateKeywordMakesTheControl)
{
    SDialogTemplate tmpl;
    ASSERT_TRUE(LoadDialogTemplate(m_model, 541, tmpl));
    ASSERT_EQ(tmpl.m_items.size(), 2u);
    EXPECT_EQ(tmpl.m_items[1].m_eKind, EWndKind::eUpDown);
    EXPECT_EQ(tmpl.m_items[1].m_uStyle, 0x50000026u);
}

// A held arrow is drawn pressed (its light edge goes dark) until the button comes up; the
// arrows go grey with the control disabled.
TEST_F(CWinUpDownTest, HeldArrowAndDisabledLook)
{
    CWnd* pUpDown = MakeUpDown(0, 0, 10, 5);
    auto const count = [&](TColorRef cr)
    {
        CRecordingDC dc;
        PaintWindow(*pUpDown, dc);
        return std::count_if(dc.Ops().begin(), dc.Ops().end(),
                             [cr](SDrawOp const& op)
                             { return op.m_eKind == SDrawOp::eLine && op.m_cr == cr; });
    };
    EXPECT_EQ(count(s_crShadow), 0);
    EXPECT_EQ(count(s_crGrayText), 0);
    m_input.MouseDown(UpArrow(), m_pTop->GetHandle());
    Play();
    EXPECT_EQ(count(s_crShadow), 2);
    m_input.MouseUp(UpArrow(), m_pTop->GetHandle());
    Play();
    EXPECT_EQ(count(s_crShadow), 0);
    pUpDown->EnableWindow(false);
    EXPECT_GT(count(s_crGrayText), 0);
}

// The two arrows match, also when the control's odd height leaves the upper button a pixel
// shorter.
TEST_F(CWinUpDownTest, ArrowsMatchWhateverTheHeight)
{
    for (int iHeight : {19, 20, 23})
    {
        SCOPED_TRACE(iHeight);
        CWnd* pUpDown = Make(EWndKind::eUpDown, s_iUpDown, SRect{100, 10, 116, 10 + iHeight}, 0);
        CRecordingDC dc;
        PaintWindow(*pUpDown, dc);
        int aiRows[2] = {};
        for (SDrawOp const& op : dc.Ops())
            if (op.m_eKind == SDrawOp::eLine && op.m_cr == s_crFrame)
                ++aiRows[op.m_rect.m_top >= iHeight / 2];
        EXPECT_GT(aiRows[0], 1);
        EXPECT_EQ(aiRows[0], aiRows[1]);
        m_model.DestroyWindow(pUpDown->GetHandle());
    }
}
} // namespace
