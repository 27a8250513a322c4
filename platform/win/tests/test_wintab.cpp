// What the tab control tells its parent for each input, as message-sequence tables, and how
// an owner-drawn one asks for its tabs.
#include "winpaint.h"
#include "wintab.h"
#include "wintesting.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int s_iTabs = 10;
constexpr int s_cxTab = 60;
constexpr int s_cyTab = 20;

// The parent notes each code it is told; it refuses changes when asked to.
class CTabOwner : public CWndHook
{
public:
    explicit CTabOwner(CMessageSequence& seq) : m_seq(seq) {}
    TLResult OnMessage(CWnd&, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmDrawItem)
            m_drawn.push_back(*reinterpret_cast<SDrawItem const*>(msg.m_lParam));
        if (msg.m_uMsg != eWmNotify)
            return next(msg);
        int const iCode = reinterpret_cast<SNmHdr const*>(msg.m_lParam)->m_iCode;
        m_seq.Note("told", static_cast<TWParam>(iCode));
        return iCode == eTcnSelChanging && m_fRefuse ? 1 : 0;
    }

    CMessageSequence& m_seq;
    bool m_fRefuse = false;
    std::vector<SDrawItem> m_drawn;
};

SSeqEntry Told(int iCode)
{
    return SSeqEntry{-1, "told", eNote | eWParam, static_cast<TWParam>(iCode), 0};
}

// The cases' steps drive the fixture from outside, so what they use is public.
class CWinTabTest : public CWinTest
{
public:
    using CWinTest::m_input;
    using CWinTest::m_model;
    CWinTabTest() : m_seq(m_model), m_owner(m_seq)
    {
        m_pTop = Create(EWndKind::eGeneric, 1, 0);
        m_pTop->MoveWindow(SRect{0, 0, 400, 300});
        m_pTop->Hook(&m_owner);
        m_pOther = Create(EWndKind::eEdit, 20, m_pTop->GetHandle());
        SCreateParams p;
        p.m_eKind = EWndKind::eTabControl;
        p.m_iId = s_iTabs;
        p.m_uStyle = eWsChild | eWsVisible | eWsTabStop | eTcsFixedWidth;
        p.m_rect = SRect{10, 10, 250, 110};
        p.m_hParent = m_pTop->GetHandle();
        m_pTab = m_model.CreateWindow(p);
        for (wchar_t const* psz : {L"Sample", L"Method", L"Report"})
        {
            std::wstring s = psz;
            STcItem item;
            item.m_uMask = eTcifText | eTcifParam;
            item.m_pszText = s.data();
            item.m_lParam = 100 + static_cast<TLParam>(Count());
            m_pTab->SendMessage(eTcmInsertItem, 99, reinterpret_cast<TLParam>(&item));
        }
        m_pTab->SendMessage(eTcmSetItemSize, 0, static_cast<TLParam>(MakeWParam(s_cxTab, s_cyTab)));
        m_model.SetFocus(m_pOther->GetHandle());
    }
    ~CWinTabTest() override { m_pTop->Unhook(&m_owner); }

    int Count() { return static_cast<int>(m_pTab->SendMessage(eTcmGetItemCount)); }
    // A press and release on a tab's middle, or below the tabs.
    void ClickTab(int i)
    {
        SPoint const pt{2 + i * s_cxTab + s_cxTab / 2, 2 + s_cyTab / 2};
        m_input.ClickAt(m_model.ClientToScreen(m_pTab->GetHandle(), pt), m_pTop->GetHandle());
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

    CMessageSequence m_seq;
    CTabOwner m_owner;
    CWnd* m_pTop = nullptr;
    CWnd* m_pOther = nullptr;
    CWnd* m_pTab = nullptr;
};

struct STabCase
{
    char const* m_pszName;
    std::function<void(CWinTabTest&)> m_act;
    std::vector<SSeqEntry> m_seq;
    int m_iSelected; // afterwards
};

class CTabControlCases : public CWinTabTest, public testing::WithParamInterface<STabCase>
{
};

TEST_P(CTabControlCases, NotifiesAndSelects)
{
    STabCase const& c = GetParam();
    m_seq.Only({eWmSetFocus, eWmReflect + eWmNotify, eWmNotify});
    m_seq.Clear();
    c.m_act(*this);
    EXPECT_TRUE(m_seq.Matches(c.m_seq));
    EXPECT_EQ(m_pTab->SendMessage(eTcmGetCurSel), c.m_iSelected);
}

SSeqEntry const s_aAsked[] = {Sent(s_iTabs, eWmReflect + eWmNotify), Sent(1, eWmNotify),
                              Told(eTcnSelChanging)};
SSeqEntry const s_aTold[] = {Sent(s_iTabs, eWmReflect + eWmNotify), Sent(1, eWmNotify),
                             Told(eTcnSelChange)};

std::vector<SSeqEntry> Steps(std::initializer_list<SSeqEntry const*> parts)
{
    std::vector<SSeqEntry> v;
    for (SSeqEntry const* p : parts)
        v.insert(v.end(), p, p + 3);
    return v;
}
std::vector<SSeqEntry> FocusThen(std::vector<SSeqEntry> v)
{
    v.insert(v.begin(), Sent(s_iTabs, eWmSetFocus));
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CTabControlCases,
    testing::Values(
        // A press takes the focus, then asks and tells.
        STabCase{"ClickOnATab",
                 [](CWinTabTest& t)
                 {
                     t.ClickTab(2);
                     t.Play();
                 },
                 FocusThen(Steps({s_aAsked, s_aTold})), 2},
        STabCase{"ClickOnTheSelectedTab",
                 [](CWinTabTest& t)
                 {
                     t.ClickTab(0);
                     t.Play();
                 },
                 FocusThen({}), 0},
        STabCase{"ClickBesideTheTabs",
                 [](CWinTabTest& t)
                 {
                     t.ClickTab(3);
                     t.Play();
                 },
                 FocusThen({}), 0},
        STabCase{"RefusedClick",
                 [](CWinTabTest& t)
                 {
                     t.m_owner.m_fRefuse = true;
                     t.ClickTab(1);
                     t.Play();
                 },
                 FocusThen(Steps({s_aAsked})), 0},
        STabCase{"ArrowsHomeAndEnd",
                 [](CWinTabTest& t)
                 {
                     t.m_model.SetFocus(t.m_pTab->GetHandle());
                     t.m_seq.Clear();
                     // Left at the first tab moves nothing; Home on it neither.
                     t.m_input.Key(eVkLeft).Key(eVkRight).Key(eVkEnd).Key(eVkRight).Key(eVkHome);
                     t.Play();
                 },
                 Steps({s_aAsked, s_aTold, s_aAsked, s_aTold, s_aAsked, s_aTold}), 0},
        STabCase{"RefusedKey",
                 [](CWinTabTest& t)
                 {
                     t.m_model.SetFocus(t.m_pTab->GetHandle());
                     t.m_seq.Clear();
                     t.m_owner.m_fRefuse = true;
                     t.m_input.Key(eVkRight);
                     t.Play();
                 },
                 Steps({s_aAsked}), 0},
        // The program's own change is never told.
        STabCase{"SetCurSel",
                 [](CWinTabTest& t)
                 {
                     EXPECT_EQ(t.m_pTab->SendMessage(eTcmSetCurSel, 2), 0);
                     EXPECT_EQ(t.m_pTab->SendMessage(eTcmSetCurSel, 7), -1);
                     EXPECT_EQ(t.m_pTab->SendMessage(eTcmGetCurFocus), 2);
                 },
                 {},
                 2}),
    [](testing::TestParamInfo<STabCase> const& info) { return info.param.m_pszName; });

TEST_F(CWinTabTest, TabsKeepTheirItemsAndSelectionAsTabsComeAndGo)
{
    EXPECT_EQ(m_model.FromHandle(m_pTab->GetHandle())->GetClassName(), s_szTabControlClass);
    EXPECT_EQ(m_pTab->SendMessage(eTcmGetCurSel), 0); // the first tab inserted
    m_pTab->SendMessage(eTcmSetCurSel, 1);
    STcHitTestInfo hit{{2 + 2 * s_cxTab + 5, 5}};
    EXPECT_EQ(m_pTab->SendMessage(eTcmHitTest, 0, reinterpret_cast<TLParam>(&hit)), 2);
    EXPECT_EQ(hit.m_uFlags, eTchtOnItem);
    hit.m_pt = SPoint{5, 50};
    EXPECT_EQ(m_pTab->SendMessage(eTcmHitTest, 0, reinterpret_cast<TLParam>(&hit)), -1);
    EXPECT_EQ(hit.m_uFlags, eTchtNowhere);

    std::wstring sFirst = L"Limits";
    STcItem item;
    item.m_uMask = eTcifText;
    item.m_pszText = sFirst.data();
    EXPECT_EQ(m_pTab->SendMessage(eTcmInsertItem, 0, reinterpret_cast<TLParam>(&item)), 0);
    EXPECT_EQ(m_pTab->SendMessage(eTcmGetCurSel), 2); // still "Method"
    EXPECT_EQ(m_pTab->SendMessage(eTcmDeleteItem, 2), 1);
    EXPECT_EQ(m_pTab->SendMessage(eTcmGetCurSel), -1);
    EXPECT_EQ(m_pTab->SendMessage(eTcmDeleteItem, 9), 0);

    wchar_t sz[4] = {};
    STcItem out;
    out.m_uMask = eTcifText | eTcifParam;
    out.m_pszText = sz;
    out.m_cchTextMax = 4; // the text is cut to the buffer
    ASSERT_EQ(m_pTab->SendMessage(eTcmGetItem, 2, reinterpret_cast<TLParam>(&out)), 1);
    EXPECT_EQ(std::wstring(sz), L"Rep");
    EXPECT_EQ(out.m_lParam, 102);

    // The page below the tabs, and back.
    SRect rc{0, 0, 200, 100};
    m_pTab->SendMessage(eTcmAdjustRect, 0, reinterpret_cast<TLParam>(&rc));
    EXPECT_EQ(rc, (SRect{2, 2 + s_cyTab + 2, 198, 98}));
    m_pTab->SendMessage(eTcmAdjustRect, 1, reinterpret_cast<TLParam>(&rc));
    EXPECT_EQ(rc, (SRect{0, 0, 200, 100}));
    EXPECT_EQ(m_pTab->SendMessage(eTcmDeleteAllItems), 1);
    EXPECT_EQ(Count(), 0);
}

TEST_F(CWinTabTest, AnOwnerDrawnControlAsksForEachTabWithItsData)
{
    m_pTab->ModifyStyle(0, eTcsOwnerDrawFixed);
    m_pTab->SendMessage(eTcmSetCurSel, 1);
    CRecordingDC dc;
    PaintWindow(*m_pTab, dc);
    ASSERT_EQ(m_owner.m_drawn.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SDrawItem const& di = m_owner.m_drawn[static_cast<std::size_t>(i)];
        EXPECT_EQ(di.m_uCtlType, eOdtTab);
        EXPECT_EQ(di.m_uCtlId, static_cast<unsigned>(s_iTabs));
        EXPECT_EQ(di.m_iItem, i);
        EXPECT_EQ(di.m_uState, i == 1 ? unsigned(eOdsSelected) : 0u);
        EXPECT_EQ(di.m_lItemData, 100 + i);
        EXPECT_EQ(di.m_pDC, &dc);
        EXPECT_EQ(di.m_rcItem, (SRect{2 + i * s_cxTab, 2, 2 + (i + 1) * s_cxTab, 2 + s_cyTab}));
    }
}
TEST_F(CWinTabTest, TemplatesMakeTabControls)
{
    TWndHandle const hDlg = m_model.CreateDialogFromTemplate(542, m_pTop->GetHandle(), nullptr);
    CWnd* pTab = m_model.FromHandle(hDlg)->GetDlgItem(300);
    ASSERT_NE(pTab, nullptr);
    EXPECT_EQ(pTab->GetKind(), EWndKind::eTabControl);
    EXPECT_EQ(pTab->GetClassName(), s_szTabControlClass);
    EXPECT_EQ(pTab->GetStyle(), eWsChild | eWsVisible | eWsTabStop);
}
} // namespace
