// What the list kinds send for each input: the notifications their parent receives, as
// message-sequence tables, and the selection they are left with.
#include "winlists.h"
#include "winmdi.h"
#include "winpaint.h"
#include "wintesting.h"

#include <string>
#include <vector>

namespace
{
constexpr int s_iRow = 16; // the system font's line height: one list row
constexpr int s_iViewRow = 20;

SSeqEntry Told(unsigned int uCode)
{
    return SentW(1, eWmCommand, MakeWParam(10, uCode));
}

// The notification codes of control 10 that the parent (1) received, in order.
std::vector<unsigned> ToldCodes(CMessageSequence const& seq)
{
    std::vector<unsigned> codes;
    for (SSeqEntry const& e : seq.Entries())
        if (e.m_iWindow == 1 && e.m_sWhat == MessageName(eWmCommand) && LowWord(e.m_wParam) == 10)
            codes.push_back(HighWord(e.m_wParam));
    return codes;
}

// The row's middle in a bordered list.
int RowY(int i)
{
    return 1 + i * s_iRow + s_iRow / 2;
}

// The cases' steps drive the fixture from outside, so what they use is public.
class CWinListTest : public CWinTest
{
public:
    using CWinTest::m_input;
    using CWinTest::m_model;
    CWinListTest() { m_pTop = Create(EWndKind::eGeneric, 1, 0); }

    CWnd* Make(EWndKind eKind, std::uint32_t uStyle, int cy = 100)
    {
        SCreateParams p;
        p.m_eKind = eKind;
        p.m_iId = 10;
        p.m_uStyle = eWsChild | eWsVisible | eWsTabStop | uStyle;
        p.m_rect = SRect{10, 10, 130, 10 + cy};
        p.m_hParent = m_pTop->GetHandle();
        return m_model.CreateWindow(p);
    }
    void Fill(CWnd* p, std::vector<std::wstring> const& items, unsigned uAdd = eLbAddString)
    {
        for (std::wstring const& s : items)
            p->SendMessage(uAdd, 0, reinterpret_cast<TLParam>(s.c_str()));
    }
    // Items "item 0" to "item n-1".
    void FillNumbered(CWnd* p, int n)
    {
        for (int i = 0; i < n; ++i)
            Fill(p, {L"item " + std::to_wstring(i)});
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
    void Mouse(CWnd* p, unsigned uMsg, int x, int y, TWParam wKeys = 0)
    {
        m_model.PostMessage(p->GetHandle(), uMsg, wKeys, MakePointLParam(SPoint{x, y}));
        m_model.PumpMessages();
    }
    void Click(CWnd* p, int x, int y, TWParam wKeys = 0)
    {
        Mouse(p, eWmLButtonDown, x, y, wKeys | eMkLButton);
        Mouse(p, eWmLButtonUp, x, y, wKeys);
    }
    std::vector<int> Selected(CWnd* p)
    {
        std::vector<int> v;
        int const n = static_cast<int>(p->SendMessage(eLbGetCount));
        for (int i = 0; i < n; ++i)
            if (p->SendMessage(eLbGetSel, static_cast<TWParam>(i)) > 0)
                v.push_back(i);
        return v;
    }

    CWnd* m_pTop = nullptr;
};

// ---------------------------------------------------------------------------------------
// List boxes

struct SListCase
{
    char const* m_pszName;
    std::uint32_t m_uStyle;
    std::function<void(CWinListTest&, CWnd*)> m_act;
    std::vector<unsigned> m_told; // the notification codes the parent got, in order
    std::vector<int> m_selected;
};

class CListBoxCases : public CWinListTest, public testing::WithParamInterface<SListCase>
{
};

TEST_P(CListBoxCases, NotifiesAndSelects)
{
    SListCase const& c = GetParam();
    CWnd* pList = Make(EWndKind::eListBox, eWsBorder | c.m_uStyle);
    Fill(pList, {L"alpha", L"beta", L"gamma", L"delta", L"epsilon"});
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand});
    c.m_act(*this, pList);
    EXPECT_EQ(ToldCodes(seq), c.m_told);
    EXPECT_EQ(Selected(pList), c.m_selected);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CListBoxCases,
    testing::Values(
        // A mouse selection is told when the button goes up; the focus first.
        SListCase{"Click",
                  eLbsNotify,
                  [](CWinListTest& t, CWnd* p) { t.Click(p, 20, RowY(2)); },
                  {eLbnSetFocus, eLbnSelChange},
                  {2}},
        SListCase{"ClickWithoutNotify",
                  0,
                  [](CWinListTest& t, CWnd* p) { t.Click(p, 20, RowY(2)); },
                  {eLbnSetFocus},
                  {2}},
        SListCase{"ClickBelowTheItemsTakesTheLast",
                  eLbsNotify,
                  [](CWinListTest& t, CWnd* p) { t.Click(p, 20, 95); },
                  {eLbnSetFocus, eLbnSelChange},
                  {4}},
        SListCase{"DoubleClick",
                  eLbsNotify,
                  [](CWinListTest& t, CWnd* p)
                  {
                      t.Click(p, 20, RowY(1));
                      t.Mouse(p, eWmLButtonDblClk, 20, RowY(1), eMkLButton);
                      t.Mouse(p, eWmLButtonUp, 20, RowY(1));
                  },
                  {eLbnSetFocus, eLbnSelChange, eLbnDblClk},
                  {1}},
        SListCase{"TheProgramsSelectionIsNotTold",
                  eLbsNotify,
                  [](CWinListTest&, CWnd* p) { p->SendMessage(eLbSetCurSel, 3); },
                  {},
                  {3}},
        SListCase{"KeysMoveAndTellAtOnce",
                  eLbsNotify,
                  [](CWinListTest& t, CWnd* p)
                  {
                      t.m_model.SetFocus(p->GetHandle());
                      t.m_input.Key(eVkDown).Key(eVkDown).Key(eVkUp).Key(eVkEnd).Key(eVkDown);
                      t.Play();
                  },
                  {eLbnSetFocus, eLbnSelChange, eLbnSelChange, eLbnSelChange, eLbnSelChange,
                   eLbnSelChange},
                  {4}},
        SListCase{"CharacterFindsTheNextItem",
                  eLbsNotify,
                  [](CWinListTest& t, CWnd* p)
                  {
                      t.m_model.SetFocus(p->GetHandle());
                      t.m_input.Type(L"ee");
                      t.Play();
                  },
                  {eLbnSetFocus, eLbnSelChange, eLbnSelChange},
                  {4}},
        SListCase{"MultipleClicksToggle",
                  eLbsNotify | eLbsMultipleSel,
                  [](CWinListTest& t, CWnd* p)
                  {
                      t.Click(p, 20, RowY(1));
                      t.Click(p, 20, RowY(3));
                      t.Click(p, 20, RowY(1));
                  },
                  {eLbnSetFocus, eLbnSelChange, eLbnSelChange, eLbnSelChange},
                  {3}},
        SListCase{"MultipleArrowsMoveTheCaretSpaceSelects",
                  eLbsNotify | eLbsMultipleSel,
                  [](CWinListTest& t, CWnd* p)
                  {
                      t.m_model.SetFocus(p->GetHandle());
                      t.m_input.Key(eVkDown).Key(eVkDown).Key(eVkSpace);
                      t.Play();
                  },
                  {eLbnSetFocus, eLbnSelChange},
                  {2}},
        SListCase{"ExtendedShiftAndCtrl",
                  eLbsNotify | eLbsExtendedSel,
                  [](CWinListTest& t, CWnd* p)
                  {
                      t.Click(p, 20, RowY(1));
                      t.Click(p, 20, RowY(3), eMkShift);
                      t.Click(p, 20, RowY(2), eMkControl);
                  },
                  {eLbnSetFocus, eLbnSelChange, eLbnSelChange, eLbnSelChange},
                  {1, 3}},
        SListCase{"ExtendedShiftArrows",
                  eLbsNotify | eLbsExtendedSel,
                  [](CWinListTest& t, CWnd* p)
                  {
                      t.m_model.SetFocus(p->GetHandle());
                      t.m_input.Key(eVkHome).Key(eVkDown, true).Key(eVkDown, true);
                      t.Play();
                  },
                  {eLbnSetFocus, eLbnSelChange, eLbnSelChange, eLbnSelChange},
                  {0, 1, 2}},
        SListCase{"DisabledTakesNoClick",
                  eLbsNotify | eWsDisabled,
                  [](CWinListTest& t, CWnd* p) { t.Click(p, 20, RowY(2)); },
                  {},
                  {}}),
    [](testing::TestParamInfo<SListCase> const& info) { return info.param.m_pszName; });

TEST_F(CWinListTest, ListBoxItemMessages)
{
    CWnd* pList = Make(EWndKind::eListBox, eLbsSort | eLbsNotify);
    Fill(pList, {L"pear", L"Apple", L"fig"});
    wchar_t sz[16] = {};
    pList->SendMessage(eLbGetText, 0, reinterpret_cast<TLParam>(sz));
    EXPECT_EQ(std::wstring(sz), L"Apple"); // sorted without regard to case
    EXPECT_EQ(pList->SendMessage(eLbInsertString, 1, reinterpret_cast<TLParam>(L"kiwi")), 1);
    EXPECT_EQ(pList->SendMessage(eLbInsertString, 9, reinterpret_cast<TLParam>(L"x")), s_lLbErr);
    EXPECT_EQ(pList->SendMessage(eLbFindStringExact, static_cast<TWParam>(-1),
                                 reinterpret_cast<TLParam>(L"FIG")),
              2);
    EXPECT_EQ(pList->SendMessage(eLbFindString, 2, reinterpret_cast<TLParam>(L"p")), 3);
    EXPECT_EQ(pList->SendMessage(eLbFindStringExact, static_cast<TWParam>(-1),
                                 reinterpret_cast<TLParam>(L"fi")),
              s_lLbErr);
    pList->SendMessage(eLbSetItemData, 3, 77);
    pList->SendMessage(eLbSetCurSel, 3);
    EXPECT_EQ(pList->SendMessage(eLbDeleteString, 1), 3); // the count left
    EXPECT_EQ(pList->SendMessage(eLbGetCurSel), 2);       // the selection moved with its item
    EXPECT_EQ(pList->SendMessage(eLbGetItemData, 2), 77);
    EXPECT_EQ(pList->SendMessage(eLbGetTextLen, 2), 4);
    EXPECT_EQ(pList->SendMessage(eLbSetSel, 1, 0), s_lLbErr); // single selection
    EXPECT_EQ(pList->SendMessage(eLbSetCurSel, static_cast<TWParam>(-1)), s_lLbErr);
    EXPECT_EQ(pList->SendMessage(eLbGetCurSel), -1);
    pList->SendMessage(eLbSetHorizontalExtent, 250);
    EXPECT_EQ(pList->SendMessage(eLbGetHorizontalExtent), 250);
    pList->SendMessage(eLbResetContent);
    EXPECT_EQ(pList->SendMessage(eLbGetCount), 0);
}

TEST_F(CWinListTest, MultipleSelectionItems)
{
    CWnd* pList = Make(EWndKind::eListBox, eLbsExtendedSel);
    Fill(pList, {L"a", L"b", L"c", L"d"});
    pList->SendMessage(eLbSetSel, 1, static_cast<TLParam>(-1));
    pList->SendMessage(eLbSetSel, 0, 2);
    int aItems[4] = {};
    EXPECT_EQ(pList->SendMessage(eLbGetSelItems, 4, reinterpret_cast<TLParam>(aItems)), 3);
    EXPECT_EQ(aItems[2], 3);
    EXPECT_EQ(pList->SendMessage(eLbGetSelCount), 3);
    EXPECT_EQ(pList->SendMessage(eLbSetCurSel, 1), s_lLbErr);
}

TEST_F(CWinListTest, ScrollingFollowsTheCaretAndTheWheel)
{
    CWnd* pList = Make(EWndKind::eListBox, eWsBorder | eLbsNotify, 2 + 3 * s_iRow);
    FillNumbered(pList, 10);
    m_model.SetFocus(pList->GetHandle());
    m_input.Key(eVkNext).Key(eVkNext);
    Play();
    EXPECT_EQ(pList->SendMessage(eLbGetCurSel), 4);
    EXPECT_EQ(pList->SendMessage(eLbGetTopIndex), 2);
    m_model.PostMessage(pList->GetHandle(), eWmMouseWheel, MakeWParam(0, 120), 0);
    m_model.PumpMessages();
    EXPECT_EQ(pList->SendMessage(eLbGetTopIndex), 0);
    m_model.PostMessage(pList->GetHandle(), eWmMouseWheel,
                        MakeWParam(0, static_cast<unsigned>(-360)), 0);
    m_model.PumpMessages();
    EXPECT_EQ(pList->SendMessage(eLbGetTopIndex), 7); // no further than the last page
    Click(pList, 20, RowY(0));
    EXPECT_EQ(pList->SendMessage(eLbGetCurSel), 7);
}

// Lists with eWsVScroll in ten rows: the bar, and a person's use of it.
struct SBarCase
{
    char const* m_pszName;
    EWndKind m_eKind;
    std::uint32_t m_uStyle;
    int m_iItems;
    enum EAction
    {
        eNone,
        eDownArrow,
        eTrackBelowThumb,
        eThumbToEnd,
        eWheel,
        eEndKey
    } m_eAction;
    int m_iTop; // afterwards; -1: no bar
};

class CListBarCases : public CWinListTest, public testing::WithParamInterface<SBarCase>
{
};

TEST_P(CListBarCases, BarFollowsTheRows)
{
    SBarCase const& c = GetParam();
    bool const fView = c.m_eKind == EWndKind::eListView;
    bool const fCombo = c.m_eKind == EWndKind::eComboBox;
    // Ten rows inside the border: below a view's header, or in a combo box's dropped list
    // below its field (both a row and 8 high).
    int const iField = s_iRow + 8;
    int const cy = fView ? 2 + iField + 10 * s_iViewRow : 2 + 10 * s_iRow + (fCombo ? iField : 0);
    CWnd* pList = Make(c.m_eKind, eWsBorder | c.m_uStyle, cy);
    for (int i = 0; i < c.m_iItems; ++i)
    {
        std::wstring const sItem = L"item " + std::to_wstring(100 + i);
        if (fView)
        {
            SLvItem item;
            item.m_uMask = eLvifText;
            item.m_iItem = i;
            item.m_pszText = const_cast<wchar_t*>(sItem.c_str());
            pList->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
        }
        else
            Fill(pList, {sItem}, fCombo ? eCbAddString : eLbAddString);
    }
    auto const top = [&]
    {
        return static_cast<int>(pList->SendMessage(fView    ? eLvmGetTopIndex
                                                   : fCombo ? eCbGetTopIndex
                                                            : eLbGetTopIndex));
    };
    if (fCombo)
        pList->SendMessage(eCbShowDropDown, 1);
    CWnd* pBarred = fCombo ? m_model.FromHandle(ComboBoxStateOf(*pList)->m_hList) : pList;
    ASSERT_NE(pBarred, nullptr);
    if (c.m_iTop < 0)
    {
        EXPECT_FALSE(pBarred->IsScrollBarShown(eSbVert));
        EXPECT_EQ(pBarred->GetClientRect().Width(), pBarred->GetRect().Width());
        return;
    }
    ASSERT_TRUE(pBarred->IsScrollBarShown(eSbVert));
    EXPECT_EQ(pBarred->GetScrollInfo(eSbVert), (SScrollInfo{0, c.m_iItems - 1, 10, 0, 1}));
    EXPECT_EQ(pBarred->GetClientRect().Width(), pBarred->GetRect().Width() - s_iScrollBarSize);

    SScrollBarParts const bar = GetScrollBarParts(*pBarred, eSbVert);
    auto const at = [&](int x, int y)
    {
        SPoint const pt = m_model.ClientToScreen(pBarred->GetHandle(), SPoint{x, y});
        SPoint const origin = m_model.ClientToScreen(m_pTop->GetHandle(), SPoint{});
        return SPoint{pt.m_x - origin.m_x, pt.m_y - origin.m_y};
    };
    int const x = bar.m_rcBar.m_left + s_iScrollBarSize / 2;
    TWndHandle const hTop = m_pTop->GetHandle();
    switch (c.m_eAction)
    {
    case SBarCase::eDownArrow:
        m_input.ClickAt(at(x, bar.m_rcMore.m_top + 4), hTop);
        break;
    case SBarCase::eTrackBelowThumb:
        m_input.ClickAt(at(x, bar.m_rcThumb.m_bottom + 4), hTop);
        break;
    case SBarCase::eThumbToEnd:
        m_input.Drag(at(x, bar.m_rcThumb.m_top + 4), at(x, bar.m_rcBar.m_bottom + 40), hTop);
        break;
    case SBarCase::eWheel:
        m_input.Wheel(at(20, 20), -120, hTop);
        break;
    case SBarCase::eEndKey:
        m_model.SetFocus(pList->GetHandle());
        m_input.Key(eVkEnd);
        break;
    case SBarCase::eNone:
        break;
    }
    Play();
    EXPECT_EQ(top(), c.m_iTop);
    EXPECT_EQ(pBarred->GetScrollInfo(eSbVert).m_iPos, c.m_iTop);
    if (fCombo)
    {
        EXPECT_EQ(pList->SendMessage(eCbGetDroppedState), 1); // the bar's click keeps it down
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, CListBarCases,
    testing::Values(
        SBarCase{"ListShowsTheBar", EWndKind::eListBox, eWsVScroll, 30, SBarCase::eNone, 0},
        SBarCase{"DownArrowOneRow", EWndKind::eListBox, eWsVScroll, 30, SBarCase::eDownArrow, 1},
        SBarCase{"TrackBelowThumbOnePage", EWndKind::eListBox, eWsVScroll, 30,
                 SBarCase::eTrackBelowThumb, 10},
        SBarCase{"ThumbToTheEndShowsTheLastRows", EWndKind::eListBox, eWsVScroll, 30,
                 SBarCase::eThumbToEnd, 20},
        SBarCase{"WheelMovesTheThumb", EWndKind::eListBox, eWsVScroll, 30, SBarCase::eWheel, 3},
        SBarCase{"EndKeyMovesTheThumb", EWndKind::eListBox, eWsVScroll, 30, SBarCase::eEndKey, 20},
        SBarCase{"AllFitNoBar", EWndKind::eListBox, eWsVScroll, 5, SBarCase::eNone, -1},
        SBarCase{"NoStyleNoBar", EWndKind::eListBox, 0, 30, SBarCase::eNone, -1},
        SBarCase{"CheckListTrack", EWndKind::eCheckListBox, eWsVScroll, 30,
                 SBarCase::eTrackBelowThumb, 10},
        SBarCase{"DroppedListArrow", EWndKind::eComboBox, eWsVScroll | eCbsDropDownList, 30,
                 SBarCase::eDownArrow, 1},
        SBarCase{"DroppedListThumb", EWndKind::eComboBox, eWsVScroll | eCbsDropDownList, 30,
                 SBarCase::eThumbToEnd, 20},
        SBarCase{"ListViewTrack", EWndKind::eListView, eWsVScroll | eLvsReport, 30,
                 SBarCase::eTrackBelowThumb, 10},
        SBarCase{"ListViewFitsNoBar", EWndKind::eListView, eWsVScroll | eLvsReport, 5,
                 SBarCase::eNone, -1}),
    [](testing::TestParamInfo<SBarCase> const& info) { return info.param.m_pszName; });

// The bar comes and goes with the items, and follows the program's top index.
TEST_F(CWinListTest, BarFollowsItemsAndTheProgram)
{
    CWnd* pList = Make(EWndKind::eListBox, eWsBorder | eWsVScroll, 2 + 10 * s_iRow);
    FillNumbered(pList, 11);
    EXPECT_TRUE(pList->IsScrollBarShown(eSbVert));
    pList->SendMessage(eLbSetTopIndex, 1);
    EXPECT_EQ(pList->GetScrollInfo(eSbVert).m_iPos, 1);
    pList->SendMessage(eLbDeleteString, 0);
    EXPECT_FALSE(pList->IsScrollBarShown(eSbVert));
    Fill(pList, {L"again"});
    EXPECT_TRUE(pList->IsScrollBarShown(eSbVert));
    pList->SendMessage(eLbResetContent);
    EXPECT_FALSE(pList->IsScrollBarShown(eSbVert));
}

// The owner measures once at creation and draws every row that shows.
class CItemOwner : public CWndHook
{
public:
    TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmMeasureItem)
        {
            reinterpret_cast<SMeasureItem*>(msg.m_lParam)->m_iItemHeight = 20;
            return 1;
        }
        if (msg.m_uMsg == eWmDrawItem)
        {
            auto const* p = reinterpret_cast<SDrawItem const*>(msg.m_lParam);
            m_drawn.push_back({p->m_iItem, p->m_rcItem.m_top, static_cast<int>(p->m_uState),
                               static_cast<int>(p->m_lItemData)});
            return 1;
        }
        return next(msg);
    }
    std::vector<std::vector<int>> m_drawn;
};

TEST_F(CWinListTest, OwnerDrawnItemsAskTheOwner)
{
    CItemOwner owner;
    m_pTop->Hook(&owner);
    CMessageSequence seq(m_model);
    seq.Only({eWmMeasureItem, eWmReflect + eWmMeasureItem});
    CWnd* pList = Make(EWndKind::eListBox, eLbsOwnerDrawFixed, 50);
    EXPECT_SEQUENCE(seq, {
                             Sent(10, eWmReflect + eWmMeasureItem),
                             SentW(1, eWmMeasureItem, 10),
                         });
    EXPECT_EQ(pList->SendMessage(eLbGetItemHeight), 20);
    // Without eLbsHasStrings the value added is the item's data.
    pList->SendMessage(eLbAddString, 0, 501);
    pList->SendMessage(eLbAddString, 0, 502);
    pList->SendMessage(eLbAddString, 0, 503);
    pList->SendMessage(eLbSetCurSel, 1);
    CRecordingDC dc;
    PaintWindow(*pList, dc);
    EXPECT_EQ(owner.m_drawn, (std::vector<std::vector<int>>{
                                 {0, 0, 0, 501}, {1, 20, eOdsSelected, 502}, {2, 40, 0, 503}}));
    m_pTop->Unhook(&owner);
}

TEST_F(CWinListTest, EachTabGoesToTheFirstStopBeyondTheTextBeforeIt)
{
    CWnd* pList = Make(EWndKind::eListBox, eWsBorder | eLbsUseTabStops, 60);
    pList->MoveWindow(SRect{10, 10, 600, 70});
    int const aiStops[3] = {0, 20, 40};
    pList->SendMessage(eLbSetTabStops, 3, reinterpret_cast<TLParam>(aiStops));
    Fill(pList, {L"a\tb\tc", std::wstring(40, L'a') + L"\tb\tc"});
    CRecordingDC dc;
    PaintWindow(*pList, dc);
    std::vector<int> ax;
    for (SDrawOp const& op : dc.Ops())
        if (op.m_eKind == SDrawOp::eText)
            ax.push_back(op.m_rect.m_left);
    ASSERT_EQ(ax.size(), 6u) << dc.Listing();
    int const iAve = m_model.GetFontDesc(pList->GetFont())->m_iAveCharWidth;
    // The stop at 0 lies behind the first part: the second part goes to 20, the third to 40.
    EXPECT_EQ(ax[1] - ax[0], 20 * iAve / 4);
    EXPECT_EQ(ax[2] - ax[0], 40 * iAve / 4);
    // Past the last stop each part follows the one before.
    EXPECT_GT(ax[4] - ax[3], 40 * iAve / 4);
    EXPECT_GT(ax[5], ax[4]);
}

// ---------------------------------------------------------------------------------------
// Check-list boxes

TEST_F(CWinListTest, CheckListToggledBySpaceAndTheBox)
{
    CWnd* pList = Make(EWndKind::eCheckListBox, eWsBorder | eLbsNotify);
    Fill(pList, {L"one", L"two", L"three"});
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand});
    Click(pList, 60, RowY(1)); // on the text: selects only
    Click(pList, 5, RowY(2));  // on the box: selects, then checks
    m_input.Key(eVkUp).Key(eVkSpace);
    Play();
    EXPECT_SEQUENCE(seq, {
                             Told(eLbnSetFocus),
                             Told(eLbnSelChange),
                             Told(eClbnChkChange),
                             Told(eLbnSelChange),
                             Told(eLbnSelChange),
                             Told(eClbnChkChange),
                         });
    EXPECT_EQ(pList->SendMessage(eClbGetCheck, 0), 0);
    EXPECT_EQ(pList->SendMessage(eClbGetCheck, 1), 1);
    EXPECT_EQ(pList->SendMessage(eClbGetCheck, 2), 1);
    EXPECT_EQ(pList->SendMessage(eLbGetCaretIndex), 1);
    pList->SendMessage(eClbSetCheck, 2, 0); // the program's check is not told
    EXPECT_EQ(pList->SendMessage(eClbGetCheck, 2), 0);
    EXPECT_EQ(pList->SendMessage(eClbGetCheck, 3), s_lLbErr);
}

// ---------------------------------------------------------------------------------------
// Combo boxes

struct SComboCase
{
    char const* m_pszName;
    std::uint32_t m_uStyle;
    std::function<void(CWinListTest&, CWnd*)> m_act;
    std::vector<unsigned> m_told;
    int m_iSel;
    bool m_fDropped;
};

class CComboCases : public CWinListTest, public testing::WithParamInterface<SComboCase>
{
};

TEST_P(CComboCases, NotifiesAndSelects)
{
    SComboCase const& c = GetParam();
    CWnd* pCombo = Make(EWndKind::eComboBox, c.m_uStyle, 100);
    Fill(pCombo, {L"red", L"green", L"blue", L"black"}, eCbAddString);
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand});
    c.m_act(*this, pCombo);
    EXPECT_EQ(ToldCodes(seq), c.m_told);
    EXPECT_EQ(pCombo->SendMessage(eCbGetCurSel), c.m_iSel);
    EXPECT_EQ(pCombo->SendMessage(eCbGetDroppedState), c.m_fDropped ? 1 : 0);
    CWnd* pList = m_model.FromHandle(ComboBoxStateOf(*pCombo)->m_hList);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->IsWindowVisible(), c.m_fDropped);
}

CWnd* ListOf(CWinListTest&, CWnd* pCombo)
{
    return pCombo->GetModel().FromHandle(ComboBoxStateOf(*pCombo)->m_hList);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CComboCases,
    testing::Values(
        SComboCase{"ClickDropsDown",
                   eCbsDropDownList,
                   [](CWinListTest& t, CWnd* p) { t.Click(p, 20, 5); },
                   {eCbnSetFocus, eCbnDropDown},
                   -1,
                   true},
        SComboCase{"ClickAnItemOfTheList",
                   eCbsDropDownList,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.Click(p, 20, 5);
                       t.Click(ListOf(t, p), 20, 1 + 2 * s_iRow + 3);
                   },
                   {eCbnSetFocus, eCbnDropDown, eCbnSelChange, eCbnSelEndOk, eCbnCloseUp},
                   2,
                   false},
        SComboCase{"F4ThenEscape",
                   eCbsDropDownList,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.m_model.SetFocus(p->GetHandle());
                       t.m_input.Key(eVkF4).Key(eVkDown).Key(eVkEscape);
                       t.Play();
                   },
                   {eCbnSetFocus, eCbnDropDown, eCbnSelChange, eCbnSelEndCancel, eCbnCloseUp},
                   0,
                   false},
        SComboCase{"AltDownThenEnter",
                   eCbsDropDownList,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.m_model.SetFocus(p->GetHandle());
                       t.m_model.PostMessage(p->GetHandle(), eWmSysKeyDown, eVkDown, s_lAltFlag);
                       t.m_model.PumpMessages();
                       t.m_input.Key(eVkReturn);
                       t.Play();
                   },
                   {eCbnSetFocus, eCbnDropDown, eCbnSelEndOk, eCbnCloseUp},
                   -1,
                   false},
        SComboCase{"ArrowsWhileClosed",
                   eCbsDropDownList,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.m_model.SetFocus(p->GetHandle());
                       t.m_input.Key(eVkDown).Key(eVkDown).Key(eVkDown).Key(eVkUp).Key(eVkEnd);
                       t.m_input.Key(eVkDown); // at the end: nothing
                       t.Play();
                   },
                   {eCbnSetFocus, eCbnSelChange, eCbnSelChange, eCbnSelChange, eCbnSelChange,
                    eCbnSelChange},
                   3,
                   false},
        SComboCase{"CharacterSelects",
                   eCbsDropDownList,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.m_model.SetFocus(p->GetHandle());
                       t.m_input.Type(L"bb");
                       t.Play();
                   },
                   {eCbnSetFocus, eCbnSelChange, eCbnSelChange},
                   3,
                   false},
        SComboCase{"TheFocusLeavingClosesTheList",
                   eCbsDropDownList,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.Click(p, 20, 5);
                       t.m_model.SetFocus(t.m_pTop->GetHandle());
                   },
                   {eCbnSetFocus, eCbnDropDown, eCbnSelEndCancel, eCbnCloseUp, eCbnKillFocus},
                   -1,
                   false},
        SComboCase{"TheProgramsDropAndSelection",
                   eCbsDropDownList,
                   [](CWinListTest&, CWnd* p)
                   {
                       p->SendMessage(eCbSetCurSel, 1);
                       p->SendMessage(eCbShowDropDown, 1);
                   },
                   {eCbnDropDown},
                   1,
                   true},
        SComboCase{"TypingInTheEditPart",
                   eCbsDropDown,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.m_model.SetFocus(p->GetHandle());
                       t.m_input.Type(L"x").Key(eVkDown);
                       t.Play();
                   },
                   {eCbnSetFocus, eCbnEditUpdate, eCbnEditChange, eCbnSelChange},
                   0,
                   false},
        SComboCase{"EditPartClickOnTheArrowOnly",
                   eCbsDropDown,
                   [](CWinListTest& t, CWnd* p)
                   {
                       t.Click(p, 20, 5);
                       t.Click(p, p->GetRect().Width() - 3, 5);
                   },
                   {eCbnSetFocus, eCbnDropDown},
                   -1,
                   true}),
    [](testing::TestParamInfo<SComboCase> const& info) { return info.param.m_pszName; });

TEST_F(CWinListTest, ComboTextFollowsTheSelection)
{
    CWnd* pCombo = Make(EWndKind::eComboBox, eCbsDropDownList, 100);
    EXPECT_EQ(pCombo->GetRect().Height(), s_iRow + 8); // the field; the rest is for the list
    Fill(pCombo, {L"one", L"two", L"three"}, eCbAddString);
    EXPECT_EQ(pCombo->SendMessage(eCbSelectString, static_cast<TWParam>(-1),
                                  reinterpret_cast<TLParam>(L"T")),
              1);
    EXPECT_EQ(pCombo->GetText(), L"two");
    EXPECT_EQ(pCombo->SendMessage(eCbFindStringExact, static_cast<TWParam>(-1),
                                  reinterpret_cast<TLParam>(L"THREE")),
              2);
    pCombo->SendMessage(eCbSetItemData, 2, 9);
    EXPECT_EQ(pCombo->SendMessage(eCbGetItemData, 2), 9);
    pCombo->SendMessage(eCbDeleteString, 1);
    EXPECT_EQ(pCombo->SendMessage(eCbGetCurSel), -1);
    EXPECT_EQ(pCombo->GetText(), L"");
    pCombo->SendMessage(eCbSetCurSel, 1);
    EXPECT_EQ(pCombo->GetText(), L"three");

    CWnd* pEdit = Make(EWndKind::eComboBox, eCbsDropDown, 100);
    Fill(pEdit, {L"one"}, eCbAddString);
    CMessageSequence seq(m_model);
    seq.Only({eWmCommand});
    pEdit->SendMessage(eCbSetCurSel, 0); // the program's text in the edit part is no edit change
    EXPECT_TRUE(ToldCodes(seq).empty());
    EXPECT_EQ(m_model.FromHandle(ComboBoxStateOf(*pEdit)->m_hEdit)->GetText(), L"one");
}

TEST_F(CWinListTest, FormControlOfTheListsIdIsFoundBeforeTheList)
{
    Make(EWndKind::eComboBox, eCbsDropDownList, 100); // its list goes under the top window
    SCreateParams p;
    p.m_eKind = EWndKind::eStatic;
    p.m_iId = 1000; // the id the system gives a combo's list
    p.m_uStyle = eWsChild | eWsVisible;
    p.m_rect = SRect{10, 150, 130, 170};
    p.m_hParent = m_pTop->GetHandle();
    CWnd* pLabel = m_model.CreateWindow(p);
    EXPECT_EQ(m_pTop->GetDlgItem(1000), pLabel);
}

// Ends its dialog on Cancel.
class CCancelHook : public CWndHook
{
public:
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmCommand && LowWord(msg.m_wParam) == eIdCancel)
        {
            wnd.GetModel().EndDialog(wnd.GetHandle(), eIdCancel);
            return 0;
        }
        return next(msg);
    }
};

TEST_F(CWinListTest, DroppedComboTakesEscapeFromTheDialog)
{
    SDialogTemplate tmpl;
    tmpl.m_uiId = 600;
    tmpl.m_rect = SRect{0, 0, 200, 100};
    SDialogItemTemplate combo;
    combo.m_eKind = EWndKind::eComboBox;
    combo.m_iId = 10;
    combo.m_uStyle = eWsVisible | eWsTabStop | eCbsDropDownList;
    combo.m_rect = SRect{5, 5, 100, 60};
    tmpl.m_items.push_back(combo);
    CCancelHook hook;
    bool fDroppedAfterFirst = true;
    m_input.Key(eVkF4).Key(eVkEscape);
    m_input.Call(
        [&]
        {
            CWnd* pCombo = m_model.FromHandle(m_model.GetFocus());
            fDroppedAfterFirst = pCombo && pCombo->SendMessage(eCbGetDroppedState) != 0;
        });
    m_input.Key(eVkEscape);
    EXPECT_EQ(m_model.RunModalDialogIndirect(tmpl, 0, &hook), eIdCancel);
    EXPECT_FALSE(fDroppedAfterFirst); // the first Escape closed the list, the second the dialog
    EXPECT_EQ(m_input.Remaining(), 0u);
}

// ---------------------------------------------------------------------------------------
// List views

class CWinListViewTest : public CWinListTest
{
public:
    CWnd* MakeView(std::uint32_t uStyle = eLvsReport | eLvsSingleSel)
    {
        CWnd* pView = Make(EWndKind::eListView, uStyle, 150);
        for (wchar_t const* psz : {L"Name", L"Size"})
        {
            SLvColumn col;
            col.m_uMask = eLvcfText | eLvcfWidth;
            col.m_cx = 60;
            col.m_pszText = const_cast<wchar_t*>(psz);
            pView->SendMessage(eLvmInsertColumn, 9, reinterpret_cast<TLParam>(&col));
        }
        int k = 0;
        for (wchar_t const* psz : {L"b", L"c", L"a"})
        {
            SLvItem item;
            item.m_uMask = eLvifText | eLvifParam;
            item.m_iItem = k;
            item.m_pszText = const_cast<wchar_t*>(psz);
            item.m_lParam = 100 + k;
            pView->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
            std::wstring const sSize = std::to_wstring(10 * (3 - k));
            SLvItem sub;
            sub.m_iSubItem = 1;
            sub.m_pszText = const_cast<wchar_t*>(sSize.c_str());
            pView->SendMessage(eLvmSetItemText, static_cast<TWParam>(k),
                               reinterpret_cast<TLParam>(&sub));
            ++k;
        }
        return pView;
    }
    std::wstring Text(CWnd* pView, int i, int iSub)
    {
        wchar_t sz[32] = {};
        SLvItem item;
        item.m_iSubItem = iSub;
        item.m_pszText = sz;
        item.m_cchTextMax = 32;
        pView->SendMessage(eLvmGetItemText, static_cast<TWParam>(i),
                           reinterpret_cast<TLParam>(&item));
        return sz;
    }
    static int ViewY(int i) { return s_iViewRow + s_iViewRow * i + 5; } // below the header
};

// The notifications as the parent reads them: code, item, sub-item, new and old state.
class CNotifyLog : public CWndHook
{
public:
    TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg != eWmNotify)
            return next(msg);
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        std::vector<int> entry{pHdr->m_iCode};
        if (pHdr->m_iCode == eLvnItemChanged || pHdr->m_iCode == eNmClick ||
            pHdr->m_iCode == eNmDblClk || pHdr->m_iCode == eLvnColumnClick)
        {
            auto const* p = reinterpret_cast<SNmListView const*>(pHdr);
            entry.insert(entry.end(), {p->m_iItem, p->m_iSubItem, static_cast<int>(p->m_uNewState),
                                       static_cast<int>(p->m_uOldState)});
        }
        if (pHdr->m_iCode == eLvnKeyDown)
            entry.push_back(static_cast<int>(reinterpret_cast<SNmLvKeyDown const*>(pHdr)->m_uVKey));
        m_log.push_back(entry);
        return 0;
    }
    std::vector<std::vector<int>> m_log;
};

constexpr int s_iSF = eLvisSelected | eLvisFocused;

TEST_F(CWinListViewTest, ClicksKeysAndHeader)
{
    CWnd* pView = MakeView();
    CNotifyLog log;
    m_pTop->Hook(&log);
    Click(pView, 30, ViewY(1));
    m_input.Key(eVkDown);
    Play();
    Mouse(pView, eWmLButtonDblClk, 30, ViewY(2), eMkLButton);
    CWnd* pHeader = m_model.FromHandle(static_cast<TWndHandle>(pView->SendMessage(eLvmGetHeader)));
    ASSERT_NE(pHeader, nullptr);
    Click(pHeader, 70, 5);                             // the second column
    Mouse(pHeader, eWmLButtonDown, 10, 5, eMkLButton); // pressed on one column,
    Mouse(pHeader, eWmLButtonUp, 70, 5);               // released on another: no click
    EXPECT_EQ(log.m_log, (std::vector<std::vector<int>>{
                             {eNmSetFocus},
                             {eLvnItemChanged, 1, 0, s_iSF, 0},
                             {eNmClick, 1, 0, 0, 0},
                             {eLvnKeyDown, eVkDown},
                             {eLvnItemChanged, 1, 0, 0, s_iSF},
                             {eLvnItemChanged, 2, 0, s_iSF, 0},
                             {eNmDblClk, 2, 0, 0, 0},
                             {eLvnColumnClick, -1, 1, 0, 0},
                         }));
    EXPECT_EQ(pView->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected), 2);
    EXPECT_EQ(pView->SendMessage(eLvmGetSelectedCount), 1);
    m_pTop->Unhook(&log);
}

TEST_F(CWinListViewTest, MultipleSelectionAndTheProgramsStates)
{
    CWnd* pView = MakeView(eLvsReport);
    Click(pView, 30, ViewY(0));
    Click(pView, 30, ViewY(2), eMkControl);
    EXPECT_EQ(pView->SendMessage(eLvmGetSelectedCount), 2);
    EXPECT_EQ(pView->SendMessage(eLvmGetNextItem, 0, eLvniSelected), 2);
    EXPECT_EQ(pView->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniFocused), 2);
    SLvItem clear;
    clear.m_uStateMask = eLvisSelected;
    pView->SendMessage(eLvmSetItemState, static_cast<TWParam>(-1),
                       reinterpret_cast<TLParam>(&clear));
    EXPECT_EQ(pView->SendMessage(eLvmGetSelectedCount), 0);
    // A click on no row clears the selection too.
    Click(pView, 30, ViewY(1));
    Click(pView, 30, ViewY(5));
    EXPECT_EQ(pView->SendMessage(eLvmGetSelectedCount), 0);
}

int CompareByParam(TLParam l1, TLParam l2, TLParam lSort)
{
    return lSort > 0 ? static_cast<int>(l1 - l2) : static_cast<int>(l2 - l1);
}

TEST_F(CWinListViewTest, ItemsSortDeleteAndScroll)
{
    CWnd* pView = MakeView();
    EXPECT_EQ(Text(pView, 2, 0), L"a");
    EXPECT_EQ(Text(pView, 2, 1), L"10");
    EXPECT_EQ(pView->SendMessage(eLvmSortItems, static_cast<TWParam>(-1),
                                 reinterpret_cast<TLParam>(&CompareByParam)),
              1);
    EXPECT_EQ(Text(pView, 0, 0), L"a"); // descending by lParam: 102, 101, 100
    EXPECT_EQ(Text(pView, 0, 1), L"10");
    SLvItem get;
    get.m_uMask = eLvifParam;
    get.m_iItem = 2;
    pView->SendMessage(eLvmGetItem, 0, reinterpret_cast<TLParam>(&get));
    EXPECT_EQ(get.m_lParam, 100);
    EXPECT_EQ(pView->SendMessage(eLvmGetColumnWidth, 1), 60);
    pView->SendMessage(eLvmSetColumnWidth, 1, 80);
    EXPECT_EQ(pView->SendMessage(eLvmGetColumnWidth, 1), 80);
    EXPECT_EQ(pView->SendMessage(eLvmDeleteItem, 0), 1);
    EXPECT_EQ(pView->SendMessage(eLvmGetItemCount), 2);
    EXPECT_EQ(pView->SendMessage(eLvmDeleteItem, 5), 0);
    for (int i = 0; i < 20; ++i)
    {
        SLvItem item;
        item.m_uMask = eLvifText;
        item.m_iItem = 100;
        item.m_pszText = const_cast<wchar_t*>(L"x");
        pView->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
    }
    int const iPage = static_cast<int>(pView->SendMessage(eLvmGetCountPerPage));
    EXPECT_EQ(iPage, (150 - s_iViewRow) / s_iViewRow);
    pView->SendMessage(eLvmEnsureVisible, 21);
    EXPECT_EQ(pView->SendMessage(eLvmGetTopIndex), 22 - iPage);
    pView->SendMessage(eLvmDeleteAllItems);
    EXPECT_EQ(pView->SendMessage(eLvmGetItemCount), 0);
}

// ---------------------------------------------------------------------------------------
// Templates and looks

TEST_F(CWinListTest, TemplatesHoldTheListKinds)
{
    SDialogTemplate tmpl;
    ASSERT_TRUE(LoadDialogTemplate(m_model, 502, tmpl));
    ASSERT_EQ(tmpl.m_items.size(), 4u);
    EXPECT_EQ(tmpl.m_items[0].m_eKind, EWndKind::eListBox);
    EXPECT_EQ(tmpl.m_items[0].m_uStyle, 0x50A10003u);
    EXPECT_EQ(tmpl.m_items[1].m_eKind, EWndKind::eCheckListBox);
    EXPECT_EQ(tmpl.m_items[2].m_eKind, EWndKind::eComboBox);
    EXPECT_EQ(tmpl.m_items[3].m_eKind, EWndKind::eListView);
    TWndHandle const hDlg = m_model.CreateDialogIndirect(tmpl, 0, nullptr);
    CWnd* pDlg = m_model.FromHandle(hDlg);
    ASSERT_NE(pDlg, nullptr);
    // The combo's list and the view's header come with them; the tab order stays.
    EXPECT_EQ(m_model.GetNextDlgTabItem(hDlg, pDlg->GetDlgItem(201)->GetHandle(), false),
              pDlg->GetDlgItem(202)->GetHandle());
    EXPECT_EQ(m_model.GetNextDlgTabItem(hDlg, pDlg->GetDlgItem(202)->GetHandle(), false),
              pDlg->GetDlgItem(203)->GetHandle());
    m_model.DestroyWindow(hDlg);
}

TEST_F(CWinListTest, SelectionAndSortMarkShow)
{
    CWnd* pList = Make(EWndKind::eListBox, eWsBorder, 50);
    Fill(pList, {L"a", L"b"});
    pList->SendMessage(eLbSetCurSel, 1);
    CRecordingDC dc;
    PaintWindow(*pList, dc);
    SDrawOp highlight;
    highlight.m_eKind = SDrawOp::eFill;
    highlight.m_rect = SRect{1, 1 + s_iRow, 119, 1 + 2 * s_iRow};
    highlight.m_cr = s_crHighlight;
    EXPECT_NE(std::find(dc.Ops().begin(), dc.Ops().end(), highlight), dc.Ops().end())
        << dc.Listing();

    // The header's mark: a triangle of lines at the right of its column.
    CWnd* pView = Make(EWndKind::eListView, eLvsReport, 100);
    SLvColumn col;
    col.m_uMask = eLvcfText | eLvcfWidth;
    col.m_cx = 80;
    col.m_pszText = const_cast<wchar_t*>(L"Name");
    pView->SendMessage(eLvmInsertColumn, 0, reinterpret_cast<TLParam>(&col));
    CWnd* pHeader = m_model.FromHandle(static_cast<TWndHandle>(pView->SendMessage(eLvmGetHeader)));
    auto const countLines = [&]
    {
        CRecordingDC hdc;
        PaintWindow(*pHeader, hdc);
        return std::count_if(hdc.Ops().begin(), hdc.Ops().end(),
                             [](SDrawOp const& op)
                             { return op.m_eKind == SDrawOp::eLine && op.m_cr == s_crDarkShadow; });
    };
    EXPECT_EQ(countLines(), 0);
    SHdItem hd;
    hd.m_uMask = eHdiFormat;
    hd.m_iFmt = eHdfString | eHdfSortDown;
    pHeader->SendMessage(eHdmSetItem, 0, reinterpret_cast<TLParam>(&hd));
    EXPECT_EQ(countLines(), 4);
}
} // namespace
