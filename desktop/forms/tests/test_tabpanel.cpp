// The row of tabs over a frame's sub-editors, run through the window model: two-line labels,
// the tabs' sizes, a sub-editor's tab in red while it has a field in error (as the recording
// backend sees it), and the focus moving between the tabs and the sub-editors.
#include "appmainwnd.h"
#include "dialogfont.h"
#include "editfield.h"
#include "formstesting.h"
#include "formview.h"
#include "tabpanel.h"
#include "winpaint.h"
#include "wintab.h"

#include <algorithm>
#include <memory>

namespace
{
// A frame that shows one sub-editor at a time below its tabs, as the document frame does.
class CTabHost : public CVXViewFrame, public CTabPanelContainer
{
public:
    explicit CTabHost(CMessageSequence* pSeq) : m_pSeq(pSeq) {}

    bool SetupFrame() override { return true; }
    CVXViewFrame* GetContainerFrame() override { return this; }
    CWnd* GetContainerWnd() override { return GetWnd(); }
    void ShowEditor(int iIndex, bool fFocus) override
    {
        m_pSeq->Note("ShowEditor", static_cast<TWParam>(iIndex));
        for (std::size_t i = 0; i < m_editors.size(); ++i)
            m_editors[i]->GetWnd()->ShowWindow(static_cast<int>(i) == iIndex);
        if (fFocus)
            m_editors[static_cast<std::size_t>(iIndex)]->SetInitialFocus();
    }
    void OnViewValidityChanged(bool fErrors, CVXFrameInterface* pView) override
    {
        auto const it = std::find(m_editors.begin(), m_editors.end(), pView);
        if (m_pTabs && it != m_editors.end())
            m_pTabs->SetTabHighlight(static_cast<int>(it - m_editors.begin()), fErrors);
    }
    // The panel's tests have no record editors.
    void AddEditor(Editor*) override {}
    void UpdateButtons(CVXBaseView*) override {}
    void DisableButtons(CVXBaseView*) override {}
    void CloseSubFramesOf(Editor*) override {}
    void SetStatusText(CStr const& sText) override { CVXViewFrame::SetStatusText(sText); }

    CMessageSequence* m_pSeq;
    std::unique_ptr<CTabPanel> m_pTabs;
    std::vector<CVXFormView*> m_editors;
};

class CTabPanelTest : public CFormsFrameTest
{
protected:
    // The tabs first among the frame's views, then a sub-editor (templates 642 and 643 in
    // turn) for each title; the first one shown.
    CTabHost* NewHost(std::vector<std::wstring> const& titles)
    {
        auto* pHost = new CTabHost(&m_seq);
        EXPECT_TRUE(pHost->CreateFrame(SRect{0, 20, 500, 400}));
        pHost->GetWnd()->ShowWindow(true);
        pHost->m_pTabs = std::make_unique<CTabPanel>(pHost, SRect{0, 0, 403, 50});
        pHost->AddView(pHost->m_pTabs.get());
        for (std::size_t i = 0; i < titles.size(); ++i)
        {
            int const iFirst = i % 2 ? 1003 : 1001;
            auto* pView = new CVXFormView(pHost, i % 2 ? 643 : 642, SRect{0, 50, 300, 110});
            for (int iId : {iFirst, iFirst + 1})
                pView->AddField(new CVXTextEditField(iId, &m_asText[iId - 1001], 20,
                                                     CVXEditField::eOptPrintable, 0, 0));
            pView->AddTabSentinels();
            pView->BindFields();
            pView->GetWnd()->SetWindowText(titles[i]);
            pView->GetWnd()->ShowWindow(i == 0);
            pHost->AddView(pView);
            pHost->m_editors.push_back(pView);
            pHost->m_pTabs->AddTab(pView);
        }
        pHost->m_pTabs->GetWnd()->ShowWindow(true);
        return pHost;
    }
    int FocusId()
    {
        CWnd* p = m_model.FromHandle(m_model.GetFocus());
        return p ? p->GetDlgCtrlId() : -1;
    }
    std::wstring TabText(CWnd* pTabs, int i)
    {
        wchar_t sz[64] = {};
        STcItem item;
        item.m_uMask = eTcifText;
        item.m_pszText = sz;
        item.m_cchTextMax = 64;
        pTabs->SendMessage(eTcmGetItem, static_cast<TWParam>(i), reinterpret_cast<TLParam>(&item));
        return sz;
    }

    CStr m_asText[4] = {CStr(L"a"), CStr(L"b"), CStr(L"c"), CStr(L"d")};
};

TEST(TabPanelLabel, TitlesBreakIntoTwoLines)
{
    struct SCase
    {
        wchar_t const* m_pszTitle;
        wchar_t const* m_pszLabel;
    };
    SCase const aCases[] = {
        {L"Gas pressure", L"Gas\npressure"},
        // 17 characters: the second blank (10) is past the middle, the first (4) is not.
        {L"Free space volume", L"Free space\nvolume"},
        // 9 characters: the blanks at 5 and 7 lie past the middle.
        {L"a b c d e", L"a b c\nd\ne"},
        {L"Summary", L"Summary"},
        {L"Run\nlog data", L"Run\nlog data"},
        // A break at the very start does not count; the one blank breaks.
        {L"\nRun log", L"\nRun\nlog"},
        {L" Leading", L" Leading"},
        // Several blanks, none of them past the middle.
        {L"ab cd efghijklmnop", L"ab cd efghijklmnop"},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(CTabPanel::TwoLineLabel(CStr(c.m_pszTitle)).Text(), c.m_pszLabel)
            << CStr(c.m_pszTitle).GetAsciiPtr();
}

TEST_F(CTabPanelTest, TabsAreSizedForTheWidestLineAndThreeLinesHigh)
{
    CTabHost* pHost = NewHost({L"Summary", L"Gas pressure", L"Free space volume"});
    CTabPanel& tabs = *pHost->m_pTabs;
    CWnd* pTabs = tabs.GetWnd();
    ASSERT_NE(pTabs, nullptr);
    EXPECT_EQ(pTabs->GetDlgCtrlId(), CTabPanel::eControlId);
    EXPECT_EQ(pTabs->GetStyle(), CTabPanel::s_uStyle | eWsVisible);
    EXPECT_EQ(pTabs->GetExStyle(), eWsExClientEdge);
    EXPECT_EQ(pTabs->GetClassName(), s_szTabControlClass);
    EXPECT_EQ(pTabs->GetFont(), GetDialogFont());
    EXPECT_EQ(pHost->GetViews().front(), &tabs);
    EXPECT_EQ(TabText(pTabs, 2), L"Free space\nvolume");
    // The dialog font: 13 pixels a line, 6 a character. "Summary" (42) set the first width,
    // "pressure" (48) and "Free space" (60) widened it; the text is centred in the tab's
    // height before the size was set (13 + 6).
    EXPECT_EQ(tabs.GetTabHeight(), 39);
    EXPECT_EQ(tabs.GetTabWidth(), 60);
    EXPECT_EQ(tabs.GetTextOffset(), 3);
    SRect rc;
    pTabs->SendMessage(eTcmGetItemRect, 2, reinterpret_cast<TLParam>(&rc));
    EXPECT_EQ(rc, (SRect{122, 2, 182, 41}));
}

TEST_F(CTabPanelTest, FitTabWidthsSpreadsTheTabsOverTheWidth)
{
    struct SCase
    {
        int m_iTabs;
        int m_iWidth;
        int m_iAnswer;
        int m_iTabWidth; // afterwards
    };
    SCase const aCases[] = {
        {4, 403, 0, 100},
        {3, 100, 1, 32}, // 97 / 3 = 32 each, 100 / 3 = 33
        {5, 5, 0, 60},   // as many tabs as pixels: unchanged
        {6, 5, 0, 60},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iTabs);
        CTabHost* pHost = NewHost(
            std::vector<std::wstring>(static_cast<std::size_t>(c.m_iTabs), L"Free space volume"));
        CTabPanel& tabs = *pHost->m_pTabs;
        tabs.GetWnd()->MoveWindow(SRect{0, 0, c.m_iWidth, 50});
        EXPECT_EQ(tabs.FitTabWidths(), c.m_iAnswer);
        EXPECT_EQ(tabs.GetTabWidth(), c.m_iTabWidth);
        SRect rc;
        tabs.GetWnd()->SendMessage(eTcmGetItemRect, static_cast<TWParam>(c.m_iTabs - 1),
                                   reinterpret_cast<TLParam>(&rc));
        EXPECT_EQ(rc.Width(), c.m_iTabWidth);
        delete pHost;
    }
}

TEST_F(CTabPanelTest, ASubEditorWithAFieldInErrorHasARedTab)
{
    CTabHost* pHost = NewHost({L"Sample", L"Gas pressure"});
    CWnd* pTabs = pHost->m_pTabs->GetWnd();
    struct SLook
    {
        TColorRef m_crFill = 0;
        bool m_fOpaque = false;
        SRect m_rcText;
    };
    // How each tab was drawn: the fill of its rectangle and its label.
    auto const looks = [&]
    {
        CRecordingDC dc;
        PaintWindow(*pTabs, dc);
        std::vector<SLook> v(2);
        for (int i = 0; i < 2; ++i)
        {
            SRect const r = TabItemRect(*pTabs, i);
            for (SDrawOp const& op : dc.Ops())
                if (op.m_eKind == SDrawOp::eFill && op.m_rect == r)
                    v[static_cast<std::size_t>(i)].m_crFill = op.m_cr;
                else if (op.m_eKind == SDrawOp::eText && op.m_rect.m_left == r.m_left)
                {
                    v[static_cast<std::size_t>(i)].m_fOpaque = op.m_fOpaque;
                    v[static_cast<std::size_t>(i)].m_rcText = op.m_rect;
                    EXPECT_EQ(op.m_uFormat, eDtCenter | eDtWordBreak);
                }
        }
        return v;
    };
    struct SStep
    {
        int m_iView;
        int m_iId;
        wchar_t const* m_pszText;
        TColorRef m_acrFill[2]; // the first tab is the selected one
    };
    TColorRef const crRed = CTabPanel::s_crHighlight;
    SStep const aSteps[] = {
        {1, 1003, L"", {s_crShadow, crRed}},
        {0, 1001, L"", {crRed, crRed}}, // the highlight wins over the selection
        {0, 1001, L"a", {s_crShadow, crRed}},
        {1, 1003, L"c", {s_crShadow, s_crButtonFace}},
    };
    for (SStep const& s : aSteps)
    {
        SCOPED_TRACE(s.m_iId);
        SCOPED_TRACE(s.m_pszText);
        CWnd* pEdit =
            pHost->m_editors[static_cast<std::size_t>(s.m_iView)]->GetWnd()->GetDlgItem(s.m_iId);
        m_model.SendMessage(pEdit->GetHandle(), eWmSetText, 0,
                            reinterpret_cast<TLParam>(s.m_pszText));
        std::vector<SLook> const v = looks();
        for (int i = 0; i < 2; ++i)
        {
            SLook const& look = v[static_cast<std::size_t>(i)];
            EXPECT_EQ(look.m_crFill, s.m_acrFill[i]) << "tab " << i;
            // Red tabs show the label on the red; the others on their own colour.
            EXPECT_EQ(look.m_fOpaque, s.m_acrFill[i] != crRed) << "tab " << i;
            SRect const r = TabItemRect(*pTabs, i);
            EXPECT_EQ(look.m_rcText, (SRect{r.m_left, r.m_top + 3, r.m_right, r.m_bottom + 3}));
        }
    }
}

TEST_F(CTabPanelTest, AClickedTabShowsItsSubEditorAndShiftTabLeavesForThePreviousView)
{
    CTabHost* pHost = NewHost({L"Sample", L"Gas pressure"});
    CTabPanel* pTabs = pHost->m_pTabs.get();
    pHost->m_editors[0]->SetInitialFocus();
    ASSERT_EQ(FocusId(), 1001);
    SRect const r = TabItemRect(*pTabs->GetWnd(), 1);
    SPoint const pt =
        m_model.ClientToScreen(pTabs->GetWnd()->GetHandle(), SPoint{r.m_left + 10, r.m_top + 10});

    m_seq.Only({eWmSetFocus});
    CVXFrameInterface* pActiveAfterClick = nullptr;
    m_input.ClickAt(pt, m_pMain->GetHandle())
        .Call([&] { pActiveAfterClick = pHost->GetActiveView(); })
        .Tab(true);
    Play();
    EXPECT_SEQUENCE(m_seq, {
                               // The press takes the focus to the tabs, the change shows the
                               // second sub-editor with the focus, and the tabs take it back.
                               Sent(CTabPanel::eControlId, eWmSetFocus),
                               Noted("ShowEditor", 1),
                               Sent(1003, eWmSetFocus),
                               Sent(CTabPanel::eControlId, eWmSetFocus),
                               // Shift+Tab: the view before the tabs (round to the last) and
                               // its last field.
                               Sent(1004, eWmSetFocus),
                           });
    EXPECT_EQ(pActiveAfterClick, pTabs);
    EXPECT_EQ(pTabs->GetCurrentTab(), 1);
    EXPECT_EQ(pTabs->GetWnd()->SendMessage(eTcmGetCurSel), 1);
    EXPECT_FALSE(pHost->m_editors[0]->GetWnd()->IsWindowVisible());
    EXPECT_EQ(pHost->GetActiveView(), pHost->m_editors[1]);
}

TEST_F(CTabPanelTest, TheMenuKeyGoesToTheFrameOnceAndDeletingThePanelLeavesTheFrame)
{
    CTabHost* pHost = NewHost({L"Sample"});
    CTabPanel* pTabs = pHost->m_pTabs.get();
    TWndHandle const hTabs = pTabs->GetWnd()->GetHandle();
    m_model.SetFocus(hTabs);
    m_seq.Only({eWmSysCommand});
    m_input.Alt(L'x');
    Play();
    EXPECT_SEQUENCE(m_seq, {
                               Sent(CTabPanel::eControlId, eWmSysCommand),
                               Posted(0, eWmSysCommand), // the frame, which offers it to
                               Sent(0, eWmSysCommand),   // its views and the main window
                           });

    pHost->m_pTabs.reset();
    EXPECT_EQ(m_model.FromHandle(hTabs), nullptr);
    EXPECT_EQ(pHost->GetViews().front(), nullptr);
}
} // namespace
