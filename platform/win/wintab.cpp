/*
 * Runs a one-row tab control whose tabs, selected index and focused index live in the window's
 * kind state. Tab rectangles are not stored: they are worked out on request from the style, the
 * font and the set size, so a change of these needs only a repaint. Presses and keys share one
 * path that asks, checks the control again and then changes the selection, because the notified
 * code may alter or destroy it. Messages from the program change the state directly.
 */
#include "wintab.h"

#include "winlists.h"
#include "winprocs.h"

#include <algorithm>

namespace
{
constexpr int s_iRowInset = 2;     // the row of tabs starts this far in from the left and top
constexpr int s_iFixedWidth = 96;  // fixed-width tabs before the program sets a size
constexpr int s_iTextPadding = 12; // a tab of its own width: its text and this
constexpr int s_iPageInset = 2;    // the page's frame

// Creates the state on first use and replaces one of another type, so callers need no null check.
// Readers with a const window go through TabControlStateOf instead, which can give null.
CTabControlState& TabState(CWnd& wnd)
{
    if (auto* p = dynamic_cast<CTabControlState*>(wnd.GetKindState()))
        return *p;
    wnd.SetKindState(std::make_unique<CTabControlState>());
    return static_cast<CTabControlState&>(*wnd.GetKindState());
}

// Without a set height the row follows the font: its height plus 6, or 13 + 6 = 19 when the font
// has no description.
int ItemHeight(CWnd const& wnd, CTabControlState const& st)
{
    if (st.m_cyItem > 0)
        return st.m_cyItem;
    SFontDesc const* pFont = wnd.GetModel().GetFontDesc(wnd.GetFont());
    return (pFont ? pFont->m_iHeight : 13) + 6;
}

// Without eTcsFixedWidth the index goes unchecked into m_items, so callers must pass a valid one.
int ItemWidth(CWnd const& wnd, CTabControlState const& st, int i)
{
    if (wnd.GetStyle() & eTcsFixedWidth)
        return st.m_cxItem > 0 ? st.m_cxItem : s_iFixedWidth;
    return wnd.GetModel().MeasureText(wnd.GetFont(),
                                      st.m_items[static_cast<std::size_t>(i)].m_sText) +
           s_iTextPadding;
}

int HitItem(CWnd const& wnd, CTabControlState const& st, SPoint pt)
{
    for (int i = 0; i < static_cast<int>(st.m_items.size()); ++i)
    {
        SRect const r = TabItemRect(wnd, i);
        // Right and bottom edges are outside the tab, so neighbours do not overlap: with widths of
        // 96, x = 97 hits tab 0 and x = 98 hits tab 1.
        if (pt.m_x >= r.m_left && pt.m_x < r.m_right && pt.m_y >= r.m_top && pt.m_y < r.m_bottom)
            return i;
    }
    return -1;
}

void CopyItem(STabItem const& item, STcItem& out)
{
    if ((out.m_uMask & eTcifText) && out.m_pszText && out.m_cchTextMax > 0)
    {
        // One place is kept for the closing zero: a buffer of 4 receives "Tot" from "Total".
        std::size_t const n =
            std::min(item.m_sText.size(), static_cast<std::size_t>(out.m_cchTextMax - 1));
        std::copy_n(item.m_sText.begin(), n, out.m_pszText);
        out.m_pszText[n] = 0;
    }
    if (out.m_uMask & eTcifImage)
        out.m_iImage = item.m_iImage;
    if (out.m_uMask & eTcifParam)
        out.m_lParam = item.m_lParam;
}

// Fields outside the mask keep their values, so a set changes just what it names and an insert
// keeps the defaults for the rest. A null text with eTcifText set empties the text.
void TakeItem(STcItem const& in, STabItem& item)
{
    if (in.m_uMask & eTcifText)
        item.m_sText = in.m_pszText ? in.m_pszText : L"";
    if (in.m_uMask & eTcifImage)
        item.m_iImage = in.m_iImage;
    if (in.m_uMask & eTcifParam)
        item.m_lParam = in.m_lParam;
}

// A person's change of the selection: asked first, told after. The owner may refuse it, or
// take the control away meanwhile.
void ChangeSelection(CWnd& wnd, int iNew)
{
    CWinModel& model = wnd.GetModel();
    TWndHandle const h = wnd.GetHandle();
    SNmHdr asking;
    if (SendNotify(wnd, eTcnSelChanging, asking) != 0)
        return;
    // The handler may have destroyed the window or removed tabs, so the window is found again by
    // its handle and the index is checked against the present count.
    CWnd* p = model.FromHandle(h);
    if (!p || iNew >= static_cast<int>(TabState(*p).m_items.size()))
        return;
    CTabControlState& st = TabState(*p);
    st.m_iCurSel = st.m_iCurFocus = iNew;
    p->Invalidate();
    SNmHdr telling;
    // This stays the last step: the handler may destroy the control, and nothing here touches it
    // afterwards.
    SendNotify(*p, eTcnSelChange, telling);
}

// Reads the parameter as signed, so a passed -1 stays negative and fails the range checks.
int Index(TWParam w)
{
    return static_cast<int>(static_cast<std::intptr_t>(w));
}
} // namespace

CTabControlState const* TabControlStateOf(CWnd const& wnd)
{
    return dynamic_cast<CTabControlState const*>(wnd.GetKindState());
}

SRect TabItemRect(CWnd const& wnd, int iItem)
{
    CTabControlState const* pSt = TabControlStateOf(wnd);
    if (!pSt || iItem < 0 || iItem >= static_cast<int>(pSt->m_items.size()))
        return SRect{};
    int x = s_iRowInset;
    // The left edge is the inset plus the widths of the tabs before: with widths of 96, tab 1 runs
    // from 2 + 96 = 98 to 194.
    for (int i = 0; i < iItem; ++i)
        x += ItemWidth(wnd, *pSt, i);
    return SRect{x, s_iRowInset, x + ItemWidth(wnd, *pSt, iItem),
                 s_iRowInset + ItemHeight(wnd, *pSt)};
}

int TabRowBottom(CWnd const& wnd)
{
    CTabControlState const* pSt = TabControlStateOf(wnd);
    if (!pSt || pSt->m_items.empty())
        return 0;
    return s_iRowInset + ItemHeight(wnd, *pSt);
}

// The count and the index are read once, before the switch. They go stale as soon as a case calls
// out to other code, and the index has meaning only for messages that carry one in wParam.
TLResult SWndProcs::TabControlProc(CWnd& wnd, SMessage const& msg)
{
    CTabControlState& st = TabState(wnd);
    CWinModel& model = wnd.m_model;
    int const n = static_cast<int>(st.m_items.size());
    int const i = Index(msg.m_wParam);
    bool const fValid = i >= 0 && i < n;
    switch (msg.m_uMsg)
    {
    case eWmCreate:
        if (wnd.m_sClassName.empty())
            wnd.m_sClassName = s_szTabControlClass;
        return 0;
    case eWmGetDlgCode:
        return eDlgcWantArrows | eDlgcWantChars;
    case eWmSetFocus:
        if (st.m_iCurFocus < 0)
            st.m_iCurFocus = st.m_iCurSel;
        wnd.Invalidate();
        return 0;
    case eWmKillFocus:
        wnd.Invalidate();
        return 0;
    case eWmLButtonDown:
    case eWmLButtonDblClk:
    {
        if (!wnd.IsEnabled())
            return 0;
        TWndHandle const h = wnd.m_hWnd;
        if ((wnd.m_uStyle & eTcsFocusNever) == 0 && model.GetFocus() != h)
            model.SetFocus(h);
        // Moving the focus runs other handlers, which may destroy the control or change its tabs,
        // so from here on the window and its state are fetched afresh.
        CWnd* p = model.FromHandle(h);
        if (!p)
            return 0;
        int const iHit = HitItem(*p, TabState(*p), PointFromLParam(msg.m_lParam));
        if (iHit >= 0 && iHit != TabState(*p).m_iCurSel)
            ChangeSelection(*p, iHit);
        return 0;
    }
    case eWmKeyDown:
    {
        // Besides having nothing to select, an empty control would give the clamp below an upper
        // bound of -1, under its lower bound.
        if (n == 0)
            return 0;
        // With neither a selection nor a focused tab the keys start from 0: Right goes to tab 1 if
        // there is one, Left selects tab 0.
        int const iFrom = st.m_iCurSel >= 0 ? st.m_iCurSel : std::max(0, st.m_iCurFocus);
        unsigned const uVk = static_cast<unsigned>(msg.m_wParam);
        if (uVk != eVkLeft && uVk != eVkRight && uVk != eVkHome && uVk != eVkEnd)
            return 0;
        int const iNew = uVk == eVkHome  ? 0
                         : uVk == eVkEnd ? n - 1
                                         : std::clamp(iFrom + (uVk == eVkRight ? 1 : -1), 0, n - 1);
        // At the ends nothing is asked or told: with three tabs and tab 2 selected, Right gives 3,
        // clamped back to 2.
        if (iNew != st.m_iCurSel)
            ChangeSelection(wnd, iNew);
        return 0;
    }
    case eTcmGetItemCount:
        return n;
    case eTcmInsertItem:
    {
        STcItem const* p = reinterpret_cast<STcItem const*>(msg.m_lParam);
        if (!p || i < 0)
            return -1;
        int const iAt = std::min(i, n);
        STabItem item;
        TakeItem(*p, item);
        st.m_items.insert(st.m_items.begin() + iAt, item);
        // The first tab is selected; later ones leave the selected tab as it was.
        if (n == 0)
            st.m_iCurSel = st.m_iCurFocus = 0;
        else
        {
            // With tab 1 selected, an insert at 1 moves the selection to 2 and an insert at 2
            // leaves it. An index of -1 stays -1.
            if (st.m_iCurSel >= iAt)
                ++st.m_iCurSel;
            if (st.m_iCurFocus >= iAt)
                ++st.m_iCurFocus;
        }
        wnd.Invalidate();
        return iAt;
    }
    case eTcmSetItem:
    case eTcmGetItem:
        if (!fValid || !msg.m_lParam)
            return 0;
        if (msg.m_uMsg == eTcmGetItem)
        {
            CopyItem(st.m_items[static_cast<std::size_t>(i)],
                     *reinterpret_cast<STcItem*>(msg.m_lParam));
            return 1;
        }
        TakeItem(*reinterpret_cast<STcItem const*>(msg.m_lParam),
                 st.m_items[static_cast<std::size_t>(i)]);
        wnd.Invalidate();
        return 1;
    case eTcmDeleteItem:
        if (!fValid)
            return 0;
        st.m_items.erase(st.m_items.begin() + i);
        // Both indexes follow their tab: from 2, deleting tab 0 gives 1, deleting tab 3 changes
        // nothing, and deleting tab 2 itself gives -1, with no other tab selected in its place.
        for (int* pi : {&st.m_iCurSel, &st.m_iCurFocus})
            *pi = *pi == i ? -1 : *pi > i ? *pi - 1 : *pi;
        wnd.Invalidate();
        return 1;
    case eTcmDeleteAllItems:
        st.m_items.clear();
        st.m_iCurSel = st.m_iCurFocus = -1;
        wnd.Invalidate();
        return 1;
    case eTcmGetItemRect:
        if (!fValid || !msg.m_lParam)
            return 0;
        *reinterpret_cast<SRect*>(msg.m_lParam) = TabItemRect(wnd, i);
        return 1;
    case eTcmGetCurSel:
        return st.m_iCurSel;
    case eTcmSetCurSel:
    {
        if (!fValid)
            return -1;
        int const iOld = st.m_iCurSel;
        st.m_iCurSel = st.m_iCurFocus = i;
        wnd.Invalidate();
        return iOld;
    }
    case eTcmGetCurFocus:
        return st.m_iCurFocus;
    case eTcmSetCurFocus:
        if (fValid)
        {
            st.m_iCurFocus = i;
            wnd.Invalidate();
        }
        return 0;
    case eTcmSetItemSize:
    {
        // Packed before the fields change; a width never set is answered as the default 96, even
        // when the tabs take their widths from their texts.
        TLResult const lOld = static_cast<TLResult>(
            MakeWParam(static_cast<unsigned>(st.m_cxItem > 0 ? st.m_cxItem : s_iFixedWidth),
                       static_cast<unsigned>(ItemHeight(wnd, st))));
        auto const u = static_cast<std::uintptr_t>(msg.m_lParam);
        // Each half is read as a signed 16-bit number, so 0xFFFF becomes -1 and is then raised to
        // 0, which brings the default size back.
        st.m_cxItem = static_cast<std::int16_t>(LowWord(u));
        st.m_cyItem = static_cast<std::int16_t>(HighWord(u));
        st.m_cxItem = std::max(0, st.m_cxItem);
        st.m_cyItem = std::max(0, st.m_cyItem);
        wnd.Invalidate();
        return lOld;
    }
    case eTcmGetRowCount:
        return 1;
    case eTcmHitTest:
    {
        auto* p = reinterpret_cast<STcHitTestInfo*>(msg.m_lParam);
        if (!p)
            return -1;
        int const iHit = HitItem(wnd, st, p->m_pt);
        p->m_uFlags = iHit >= 0 ? eTchtOnItem : eTchtNowhere;
        return iHit;
    }
    case eTcmAdjustRect:
    {
        // The page's inside from the control's rectangle, or the other way round.
        auto* p = reinterpret_cast<SRect*>(msg.m_lParam);
        if (!p)
            return 0;
        // With tabs 19 high the top moves by 2 + 19 + 2 = 23: (0, 0, 200, 100) becomes (2, 23,
        // 198, 98), and a non-zero wParam turns that back. Without tabs the top moves by the
        // frame's 2 alone.
        int const iTop = (n > 0 ? s_iRowInset + ItemHeight(wnd, st) : 0) + s_iPageInset;
        int const d = msg.m_wParam ? -1 : 1;
        *p = SRect{p->m_left + d * s_iPageInset, p->m_top + d * iTop, p->m_right - d * s_iPageInset,
                   p->m_bottom - d * s_iPageInset};
        return 0;
    }
    default:
        return DefWindowProc(wnd, msg);
    }
}
