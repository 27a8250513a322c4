/*
 * Runs the list box, check list box, combo box, dropped combo list, list view and header controls,
 * whose items live in a state object kept on the window. A message enters one of the SWndProcs
 * procedures, which fetches that state, handles the message with the helpers above it and tells
 * the parent through NotifyParent, SendToOwner or SendNotify. A combo box's state is also a list
 * box state, so both share the item messages; the dropped list owns no items and works on its
 * combo box's state. Columns live in the header, rows in the list view. Scroll bars are brought up
 * to date as a handler returns.
 */
#include "winlists.h"

#include "winprocs.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace
{
constexpr int s_iComboListId = 1000; // the drop-down list's id, as the window system has it
constexpr int s_iComboEditId = 1001;
// Rows moved for each full wheel step of 120 in ScrollByWheel; a closed combo box ignores it and
// moves its selection by one item.
constexpr int s_iWheelLines = 3;

// The window's state of its kind, made at its first message.
template <class TState> TState& KindState(CWnd& wnd)
{
    // The cast gives null both when there is no state yet and when the state is of another type;
    // either way a fresh TState is set below.
    if (auto* p = dynamic_cast<TState*>(wnd.GetKindState()))
        return *p;
    wnd.SetKindState(std::make_unique<TState>());
    return static_cast<TState&>(*wnd.GetKindState());
}

// Unlike KindState this creates nothing: it answers null when the window holds no combo box state,
// so callers have to test the result before use.
CComboBoxState* ComboState(CWnd& wnd)
{
    return dynamic_cast<CComboBoxState*>(wnd.GetKindState());
}
CHeaderState* HeadState(CWnd& wnd)
{
    return dynamic_cast<CHeaderState*>(wnd.GetKindState());
}

// Going through the signed pointer-wide type keeps a wParam of -1 as -1, which FindItem takes as
// "from the first item" and eLvmSetItemState as "all rows".
int Index(TWParam w)
{
    return static_cast<int>(static_cast<std::intptr_t>(w));
}

// Makes an own copy of a null-terminated text passed in an lParam; a null pointer becomes an empty
// string.
std::wstring TextParam(TLParam l)
{
    return l ? std::wstring(reinterpret_cast<wchar_t const*>(l)) : std::wstring();
}

// Copies a text into a caller's buffer of cch characters (with its end), answers the length.
int CopyText(std::wstring const& s, wchar_t* psz, int cch)
{
    // Without a usable buffer nothing is written and the full length is answered, not a clipped
    // one.
    if (!psz || cch <= 0)
        return static_cast<int>(s.size());
    // One character is kept back for the end mark: "hello" into a buffer of 4 copies "hel", sets
    // psz[3] to 0 and answers 3.
    std::size_t const n = std::min(s.size(), static_cast<std::size_t>(cch - 1));
    std::copy_n(s.begin(), n, psz);
    psz[n] = 0;
    return static_cast<int>(n);
}

// Takes its text by value, so the caller's string stays as it was. Sorting and searching compare
// texts in this form, which makes both ignore case.
std::wstring Lower(std::wstring s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return s;
}

// A combo box is ruled out by kind because its style bits are read with the eCbs constants, so the
// eLbs test would say nothing about it.
bool IsMultiSel(CWnd const& wnd)
{
    return (wnd.GetStyle() & (eLbsMultipleSel | eLbsExtendedSel)) != 0 &&
           wnd.GetKind() != EWndKind::eComboBox;
}

// Decides whether an item's lParam is a text to copy or a plain value: it is a value only for
// owner-drawn styles without the matching HasStrings bit.
bool StoresStrings(CWnd const& wnd)
{
    std::uint32_t const uStyle = wnd.GetStyle();
    if (wnd.GetKind() == EWndKind::eComboBox)
        return (uStyle & eCbsOwnerDrawFixed) == 0 || (uStyle & eCbsHasStrings) != 0;
    return (uStyle & (eLbsOwnerDrawFixed | eLbsOwnerDrawVariable)) == 0 ||
           (uStyle & eLbsHasStrings) != 0;
}

bool IsSorted(CWnd const& wnd)
{
    if (wnd.GetKind() == EWndKind::eComboBox)
        return (wnd.GetStyle() & eCbsSort) != 0;
    return (wnd.GetStyle() & eLbsSort) != 0;
}

// ---------------------------------------------------------------------------------------
// Items, shared by list boxes and combo boxes

int InsertItem(CWnd& wnd, CListBoxState& st, int iIndex, TLParam lParam, bool fSortable)
{
    // An index of -1 appends, an index past the end is refused with s_lLbErr, and the answer is
    // the place where the item really went. That place differs from the wish when the list is
    // sorted and fSortable is set.
    int const n = static_cast<int>(st.m_items.size());
    SListItem item;
    if (StoresStrings(wnd))
        item.m_sText = TextParam(lParam);
    else
        item.m_lData = lParam; // owner-drawn without strings: the value is the item
    if (iIndex < 0 || iIndex > n)
    {
        if (iIndex >= 0)
            return static_cast<int>(s_lLbErr);
        iIndex = n;
    }
    if (fSortable && IsSorted(wnd) && StoresStrings(wnd))
    {
        // The binary search needs the items to be in lower-case order already. upper_bound puts an
        // equal text after those present: "Banana" added to "apple", "banana", "pear" goes to
        // index 2.
        std::wstring const sKey = Lower(item.m_sText);
        iIndex = static_cast<int>(std::upper_bound(st.m_items.begin(), st.m_items.end(), sKey,
                                                   [](std::wstring const& k, SListItem const& it)
                                                   { return k < Lower(it.m_sText); }) -
                                  st.m_items.begin());
    }
    st.m_items.insert(st.m_items.begin() + iIndex, item);
    // The selection follows its item: with item 1 selected, an insertion at 0 or 1 makes it 2. A
    // selection of -1 is below any insertion index and stays -1.
    if (st.m_iCurSel >= iIndex)
        ++st.m_iCurSel;
    // The first item put into an empty list must leave the caret at 0; without the test on n it
    // would move to 1, past the only item.
    if (st.m_iCaret >= iIndex && n > 0)
        ++st.m_iCaret;
    wnd.Invalidate();
    return iIndex;
}

// Answers the number of items left, or s_lLbErr for a bad index. Deleting the selected item leaves
// no selection; deleting one before it moves the selection down by one, so that it stays on the
// same item.
int DeleteItem(CWnd& wnd, CListBoxState& st, int iIndex)
{
    int const n = static_cast<int>(st.m_items.size());
    if (iIndex < 0 || iIndex >= n)
        return static_cast<int>(s_lLbErr);
    st.m_items.erase(st.m_items.begin() + iIndex);
    if (st.m_iCurSel == iIndex)
        st.m_iCurSel = -1;
    else if (st.m_iCurSel > iIndex)
        --st.m_iCurSel;
    // The caret moves back when an earlier item goes or when it stood on the last one: in a list
    // of 3 with the caret at 2, deleting any item gives 1. The lower limit of 0 also serves a list
    // that has become empty.
    if (st.m_iCaret > iIndex || st.m_iCaret >= n - 1)
        st.m_iCaret = std::max(0, st.m_iCaret - 1);
    // n still counts the deleted item, so n - 2 is the last index of the shortened list; the inner
    // max keeps the upper limit from falling below 0.
    st.m_iTop = std::clamp(st.m_iTop, 0, std::max(0, n - 2));
    wnd.Invalidate();
    return n - 1;
}

// The first item after iStart (wrapping around) whose text begins with, or is, the text.
int FindItem(CListBoxState const& st, int iStart, std::wstring const& sText, bool fExact)
{
    int const n = static_cast<int>(st.m_items.size());
    if (n == 0)
        return static_cast<int>(s_lLbErr);
    std::wstring const sKey = Lower(sText);
    // A start outside the list becomes -1, so that the first item tested is index 0.
    int const iFrom = iStart < 0 || iStart >= n ? -1 : iStart;
    // Runs k up to n, so the start item itself is tested last and is found again when it is the
    // only match. With 4 items and a start of 2 the order is 3, 0, 1, 2. An empty text matches the
    // first item tested when fExact is false.
    for (int k = 1; k <= n; ++k)
    {
        int const i = (iFrom + k) % n;
        std::wstring const s = Lower(st.m_items[static_cast<std::size_t>(i)].m_sText);
        if (fExact ? s == sKey : s.compare(0, sKey.size(), sKey) == 0)
            return i;
    }
    return static_cast<int>(s_lLbErr);
}

bool ValidIndex(CListBoxState const& st, int i)
{
    return i >= 0 && i < static_cast<int>(st.m_items.size());
}

// Counts whole rows only: an inner height of 100 with items of 16 gives 6. Both lower limits
// matter, one against a division by zero, the other so that paging and scrolling have at least one
// row to work with.
int RowsPerPage(CWnd const& wnd)
{
    return std::max(1, ListInnerRect(wnd).Height() / std::max(1, ListItemHeight(wnd)));
}

// Moves the top row by the least that shows item i, and not at all if it is in view or negative.
// With 5 rows and the top at 0, item 7 gives a top of 3, so rows 3 to 7 show. The caller repaints.
void ScrollIntoView(CWnd const& wnd, CListBoxState& st, int i, int iRows)
{
    if (i < 0)
        return;
    if (i < st.m_iTop)
        st.m_iTop = i;
    else if (i >= st.m_iTop + iRows)
        st.m_iTop = i - iRows + 1;
    (void)wnd;
}

// Sets the flag of one item and clears the others in the same pass. It touches neither caret nor
// anchor, which callers move themselves.
void SelectOnly(CListBoxState& st, int i)
{
    for (std::size_t k = 0; k < st.m_items.size(); ++k)
        st.m_items[k].m_fSelected = static_cast<int>(k) == i;
}

// Selects both ends and all between, with a and b in either order, as the anchor may lie below or
// above the clicked item. Items outside the range keep their flags unless fClearOthers is set.
void SelectRange(CListBoxState& st, int a, int b, bool fClearOthers)
{
    int const lo = std::min(a, b);
    int const hi = std::max(a, b);
    for (std::size_t k = 0; k < st.m_items.size(); ++k)
    {
        int const i = static_cast<int>(k);
        if (i >= lo && i <= hi)
            st.m_items[k].m_fSelected = true;
        else if (fClearOthers)
            st.m_items[k].m_fSelected = false;
    }
}

// The item messages that list boxes and combo boxes share; false when it is none of them.
bool ItemMessage(CWnd& wnd, CListBoxState& st, unsigned int uMsg, TWParam wParam, TLParam lParam,
                 TLResult& lResult)
{
    // Answers go out through lResult, and the return value tells only whether the message was
    // handled, because an answer of 0 or s_lLbErr is a valid result too.
    int const n = static_cast<int>(st.m_items.size());
    int const i = Index(wParam);
    switch (uMsg)
    {
    case eLbAddString:
    case eCbAddString:
        // Here -1 means "at the end", which InsertItem replaces by the sorted place if the style
        // asks for sorting. The insert messages below pass false and keep the index they were
        // given.
        lResult = InsertItem(wnd, st, -1, lParam, true);
        return true;
    case eLbInsertString:
    case eCbInsertString:
        lResult = InsertItem(wnd, st, i, lParam, false);
        return true;
    case eLbDeleteString:
    case eCbDeleteString:
        lResult = DeleteItem(wnd, st, i);
        return true;
    case eLbGetCount:
    case eCbGetCount:
        lResult = n;
        return true;
    case eLbGetText:
    case eCbGetLbText:
        // The message carries no buffer size, so the copy is practically unlimited: the caller
        // must provide room for the length told by eLbGetTextLen plus the end mark.
        lResult = ValidIndex(st, i) ? CopyText(st.m_items[static_cast<std::size_t>(i)].m_sText,
                                               reinterpret_cast<wchar_t*>(lParam), 0x7FFFFFFF)
                                    : s_lLbErr;
        return true;
    case eLbGetTextLen:
    case eCbGetLbTextLen:
        lResult =
            ValidIndex(st, i)
                ? static_cast<TLResult>(st.m_items[static_cast<std::size_t>(i)].m_sText.size())
                : s_lLbErr;
        return true;
    case eLbGetItemData:
    case eCbGetItemData:
        // For owner-drawn items without strings this is the value given at insertion, since
        // InsertItem stores it in the same field. Setting the item data therefore replaces such an
        // item's value.
        lResult = ValidIndex(st, i) ? st.m_items[static_cast<std::size_t>(i)].m_lData : s_lLbErr;
        return true;
    case eLbSetItemData:
    case eCbSetItemData:
        if (!ValidIndex(st, i))
        {
            lResult = s_lLbErr;
            return true;
        }
        st.m_items[static_cast<std::size_t>(i)].m_lData = lParam;
        lResult = 0;
        return true;
    case eLbFindString:
    case eCbFindString:
        // The wParam is the item after which the search starts, so passing the last hit finds the
        // next one.
        lResult = FindItem(st, i, TextParam(lParam), false);
        return true;
    case eLbFindStringExact:
    case eCbFindStringExact:
        lResult = FindItem(st, i, TextParam(lParam), true);
        return true;
    case eLbGetTopIndex:
    case eCbGetTopIndex:
        lResult = st.m_iTop;
        return true;
    case eLbSetTopIndex:
    case eCbSetTopIndex:
        if (!ValidIndex(st, i))
        {
            lResult = s_lLbErr;
            return true;
        }
        st.m_iTop = i;
        wnd.Invalidate();
        lResult = 0;
        return true;
    case eLbGetItemHeight:
        lResult = ListItemHeight(wnd);
        return true;
    case eLbSetItemHeight:
        // The lower limit of 1 matters because ListItemHeight takes a height of 0 as "not set" and
        // falls back to the font.
        st.m_iItemHeight = std::clamp(static_cast<int>(lParam), 1, 255);
        wnd.Invalidate();
        lResult = 0;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------
// List boxes

void NotifyIf(CWnd& wnd, unsigned int uCode)
{
    // Selection and double-click notices depend on the eLbsNotify style; focus and check notices
    // are sent by NotifyParent directly and don't.
    if (wnd.GetStyle() & eLbsNotify)
        wnd.GetModel().NotifyParent(wnd.GetHandle(), uCode);
}

// Holds for plain list boxes only, so a check list box never asks its owner for a height.
bool IsOwnerDrawn(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eListBox &&
           (wnd.GetStyle() & (eLbsOwnerDrawFixed | eLbsOwnerDrawVariable)) != 0;
}

void MeasureItems(CWnd& wnd, CListBoxState& st, unsigned int uCtlType)
{
    // The owner gets the address of this local and changes it in place, so the pointer is good
    // only during the call. It is filled with the present height first: an owner that doesn't
    // answer leaves the height as it was. The one answer serves all rows, with the variable style
    // too, as the state keeps a single height.
    SMeasureItem mi;
    mi.m_uCtlType = uCtlType;
    mi.m_uCtlId = static_cast<unsigned>(wnd.GetDlgCtrlId());
    mi.m_iItemWidth = wnd.GetRect().Width();
    mi.m_iItemHeight = ListItemHeight(wnd);
    SendToOwner(wnd, eWmMeasureItem, static_cast<TWParam>(wnd.GetDlgCtrlId()),
                reinterpret_cast<TLParam>(&mi));
    if (mi.m_iItemHeight > 0)
        st.m_iItemHeight = mi.m_iItemHeight;
}

// The item under a point of the client area, clamped to the last; -1 for an empty list.
int ItemFromPoint(CWnd const& wnd, CListBoxState const& st, SPoint pt, bool* pOutside = nullptr)
{
    int const n = static_cast<int>(st.m_items.size());
    SRect const r = ListInnerRect(wnd);
    // Points above the first row need their own case because integer division rounds towards zero:
    // 5 pixels above with rows of 16 would otherwise count as row 0.
    int const iRow = pt.m_y < r.m_top ? -1 : (pt.m_y - r.m_top) / std::max(1, ListItemHeight(wnd));
    int const i = st.m_iTop + iRow;
    // Worked out before the empty list returns and before the clamp hides the miss, so the caller
    // can tell a real hit from the nearest item.
    if (pOutside)
        *pOutside = iRow < 0 || i >= n || pt.m_x < r.m_left || pt.m_x >= r.m_right;
    if (n == 0)
        return -1;
    return std::clamp(i, 0, n - 1);
}

// Expects a valid index, which both callers check. It sends no notice, so a check set by the
// program through eClbSetCheck stays silent, while ToggleCheck tells the parent.
void SetCheck(CWnd& wnd, CListBoxState& st, int i, int iCheck)
{
    st.m_items[static_cast<std::size_t>(i)].m_iCheck = iCheck;
    wnd.Invalidate();
}

void ToggleCheck(CWnd& wnd, CListBoxState& st, int i)
{
    if (!ValidIndex(st, i))
        return;
    SetCheck(wnd, st, i, st.m_items[static_cast<std::size_t>(i)].m_iCheck ? 0 : 1);
    wnd.GetModel().NotifyParent(wnd.GetHandle(), eClbnChkChange);
}

// Moves the caret by a key as a person's selection; false for a key that is not for this.
bool ListBoxKey(CWnd& wnd, CListBoxState& st, unsigned int uVk)
{
    CWinModel& model = wnd.GetModel();
    int const n = static_cast<int>(st.m_items.size());
    int const iRows = RowsPerPage(wnd);
    // With single selection the keys start from the selected item, and from the caret only while
    // nothing is selected; with multiple selection they start from the caret.
    int iCaret = st.m_iCaret;
    if (!IsMultiSel(wnd) && st.m_iCurSel >= 0)
        iCaret = st.m_iCurSel;
    // The owner sees the key first, with the caret index in the high word. An answer of -2 means
    // that it has dealt with the key, and nothing more happens here; other answers let the key run
    // on.
    if ((wnd.GetStyle() & eLbsWantKeyboardInput) && n > 0)
    {
        TLResult const lAnswer =
            SendToOwner(wnd, eWmVKeyToItem, MakeWParam(uVk, static_cast<unsigned>(iCaret)),
                        static_cast<TLParam>(wnd.GetHandle()));
        if (lAnswer == -2)
            return true;
    }
    int iNew = -1;
    switch (uVk)
    {
    case eVkUp:
        iNew = iCaret - 1;
        break;
    case eVkDown:
        iNew = iCaret + 1;
        break;
    case eVkLeft:
    case eVkRight:
        // Counted as handled, though a single column has nowhere to go sideways.
        return true;
    case eVkHome:
        iNew = 0;
        break;
    case eVkEnd:
        iNew = n - 1;
        break;
    case eVkPrior:
        // The first press goes to the top visible row, the next one a page further, keeping one
        // row in common. With 5 rows, the top at 10 and the caret at 12, it goes to 10, then to 6.
        // eVkNext mirrors this at the bottom: 14, then 18.
        iNew = iCaret == st.m_iTop ? iCaret - (iRows - 1) : st.m_iTop;
        break;
    case eVkNext:
        iNew = iCaret == st.m_iTop + iRows - 1 ? iCaret + (iRows - 1) : st.m_iTop + iRows - 1;
        break;
    case eVkSpace:
        if (wnd.GetKind() == EWndKind::eCheckListBox)
        {
            ToggleCheck(wnd, st, iCaret);
            return true;
        }
        // In a single selection list Space does nothing, because the selection already follows the
        // caret.
        if (!IsMultiSel(wnd) || !ValidIndex(st, iCaret))
            return true;
        // Toggles with the eLbsMultipleSel style or with Control held; in an extended list without
        // Control the item becomes the only selected one.
        if ((wnd.GetStyle() & eLbsMultipleSel) || model.IsKeyDown(eVkControl))
            st.m_items[static_cast<std::size_t>(iCaret)].m_fSelected =
                !st.m_items[static_cast<std::size_t>(iCaret)].m_fSelected;
        else
            SelectOnly(st, iCaret);
        // Later Shift ranges start from the item that Space acted on.
        st.m_iAnchor = iCaret;
        wnd.Invalidate();
        NotifyIf(wnd, eLbnSelChange);
        return true;
    default:
        return false;
    }
    // Must come before the clamp, whose upper limit of n - 1 would be -1 here and so below its
    // lower limit, which std::clamp doesn't allow.
    if (n == 0)
        return true;
    iNew = std::clamp(iNew, 0, n - 1);
    std::uint32_t const uStyle = wnd.GetStyle();
    st.m_iCaret = iNew;
    if (uStyle & eLbsMultipleSel)
    {
        // The caret moves alone; Space selects.
    }
    else if (uStyle & eLbsExtendedSel)
    {
        // Shift selects from the anchor, which stays put so that the next Shift key reshapes the
        // same range; Control with it keeps the other items. Control alone moves just the caret,
        // and without either key selection and anchor both go to the new item.
        if (model.IsKeyDown(eVkShift))
            SelectRange(st, st.m_iAnchor, iNew, !model.IsKeyDown(eVkControl));
        else if (!model.IsKeyDown(eVkControl))
        {
            SelectOnly(st, iNew);
            st.m_iAnchor = iNew;
        }
    }
    else
    {
        st.m_iCurSel = iNew;
        st.m_iAnchor = iNew;
    }
    ScrollIntoView(wnd, st, iNew, iRows);
    wnd.Invalidate();
    // Under eLbsMultipleSel a movement key changes no selection, so no change is announced.
    if ((uStyle & eLbsMultipleSel) == 0)
        NotifyIf(wnd, eLbnSelChange);
    return true;
}

// Applies a press to focus, selection, caret and check box, but leaves the eLbnSelChange notice to
// the button's release, for which it sets m_fCaptured. A disabled list ignores the press before it
// can take the focus.
void ListBoxButtonDown(CWnd& wnd, CListBoxState& st, SMessage const& msg)
{
    CWinModel& model = wnd.GetModel();
    if (!wnd.IsEnabled())
        return;
    if (model.GetFocus() != wnd.GetHandle())
        model.SetFocus(wnd.GetHandle());
    SPoint const pt = PointFromLParam(msg.m_lParam);
    // Clamped to the items, so a press below the last one acts on the last one; only an empty list
    // gives -1.
    int const i = ItemFromPoint(wnd, st, pt);
    if (i < 0)
        return;
    std::uint32_t const uStyle = wnd.GetStyle();
    bool const fShift = (msg.m_wParam & eMkShift) != 0;
    bool const fControl = (msg.m_wParam & eMkControl) != 0;
    std::size_t const k = static_cast<std::size_t>(i);
    if (uStyle & eLbsMultipleSel)
        st.m_items[k].m_fSelected = !st.m_items[k].m_fSelected;
    else if (uStyle & eLbsExtendedSel)
    {
        // A Shift click leaves the anchor alone, so several in a row all reach from the same item.
        // The other two branches set a new anchor.
        if (fShift)
            SelectRange(st, st.m_iAnchor, i, !fControl);
        else if (fControl)
        {
            st.m_items[k].m_fSelected = !st.m_items[k].m_fSelected;
            st.m_iAnchor = i;
        }
        else
        {
            SelectOnly(st, i);
            st.m_iAnchor = i;
        }
    }
    else
        st.m_iCurSel = i;
    st.m_iCaret = i;
    st.m_fCaptured = true;
    ScrollIntoView(wnd, st, i, RowsPerPage(wnd));
    wnd.Invalidate();
    // A click on an item's box also toggles its check, the item being the caret already.
    if (wnd.GetKind() == EWndKind::eCheckListBox &&
        pt.m_x < ListInnerRect(wnd).m_left + ListItemHeight(wnd))
        ToggleCheck(wnd, st, i);
}

void ScrollByWheel(CWnd& wnd, int& iTop, int iCount, int iRows, TWParam wParam)
{
    // The turn sits in the high word as a signed 16-bit number; the cast restores the sign, which
    // is positive for a turn away from the user.
    int const iDelta = static_cast<std::int16_t>(HighWord(wParam));
    int const iMax = std::max(0, iCount - iRows);
    // With the top at 4, a turn of -240 is two steps of 3 rows and gives 10. Turns smaller than
    // 120 divide to 0 and move nothing. The clamp keeps the last page full, or the top at 0 when
    // all rows fit.
    iTop = std::clamp(iTop - iDelta / 120 * s_iWheelLines, 0, iMax);
    wnd.Invalidate();
}

// A list made with eWsVScroll shows the vertical bar while it holds more rows than fit:
// range the rows, page the rows that fit, position the top row.
void ShowListBar(CWnd& wnd, bool fWanted, int iCount, int iRows, int iTop)
{
    bool const fShow = fWanted && iCount > iRows;
    SScrollInfo si;
    if (fShow)
    {
        // For 20 rows of which 6 fit, the range ends at 19, the page is 6 and the highest position
        // is 14.
        si.m_iMax = iCount - 1;
        si.m_iPage = iRows;
        si.m_iPos = std::clamp(iTop, 0, iCount - iRows);
    }
    // Runs after nearly each message, so it leaves early when the bar is hidden and should be, or
    // already shows these very numbers.
    if (wnd.IsScrollBarShown(eSbVert) == fShow && (!fShow || wnd.GetScrollInfo(eSbVert) == si))
        return;
    wnd.GetModel().SetScrollInfo(wnd.GetHandle(), eSbVert, si);
}

// The top row after a bar's request (eWmVScroll's wParam), as the keys and the wheel clamp it.
int ScrolledTop(TWParam wParam, int iTop, int iCount, int iRows)
{
    // Only works out the new top row; ScrollByBar stores it. Steps may overshoot freely in the
    // switch, as the clamp at the end brings them back.
    switch (LowWord(wParam))
    {
    case eSbLineUp:
        --iTop;
        break;
    case eSbLineDown:
        ++iTop;
        break;
    case eSbPageUp:
        iTop -= iRows;
        break;
    case eSbPageDown:
        iTop += iRows;
        break;
    case eSbThumbTrack:
    case eSbThumbPosition:
        iTop = static_cast<std::int16_t>(HighWord(wParam));
        break;
    case eSbTop:
        iTop = 0;
        break;
    case eSbBottom:
        // Deliberately too far: with 20 rows and 6 on a page the clamp turns 20 into 14.
        iTop = iCount;
        break;
    default:
        // A request not listed above leaves the top row exactly as it was, without the clamp.
        return iTop;
    }
    return std::clamp(iTop, 0, std::max(0, iCount - iRows));
}

bool ScrollByBar(CWnd& wnd, int& iTop, int iCount, int iRows, SMessage const& msg)
{
    if (msg.m_lParam != 0) // from a scroll bar control: not the list's own bar
        return false;
    int const iNew = ScrolledTop(msg.m_wParam, iTop, iCount, iRows);
    // Repaints only on a real move, so a thumb dragged within the same row costs nothing. The
    // answer is true all the same, as the message was the list's own.
    if (iNew != iTop)
    {
        iTop = iNew;
        wnd.Invalidate();
    }
    return true;
}

// Runs its function when the scope ends: the bar follows whatever a message changed.
template <class TFn> class CAtEnd
{
public:
    explicit CAtEnd(TFn fn) : m_fn(std::move(fn)) {}
    // A copy would run the function a second time when it is destroyed.
    CAtEnd(CAtEnd const&) = delete;
    CAtEnd& operator=(CAtEnd const&) = delete;
    // Runs on each way out of the scope, after the return value has been worked out, so handlers
    // may return from anywhere. The function must not throw, since an exception leaving this
    // destructor ends the program.
    ~CAtEnd() { m_fn(); }

private:
    TFn m_fn;
};

// ---------------------------------------------------------------------------------------
// Combo boxes

void SetComboText(CWnd& combo, CComboBoxState& st)
{
    // Brings the texts into line with m_iCurSel, which callers change first. Without a valid
    // selection the text becomes empty.
    std::wstring const sText = ValidIndex(st, st.m_iCurSel)
                                   ? st.m_items[static_cast<std::size_t>(st.m_iCurSel)].m_sText
                                   : std::wstring();
    CWinModel& model = combo.GetModel();
    if (CWnd* pEdit = model.FromHandle(st.m_hEdit))
    {
        // The program's own change of the edit part is no edit change of the user's.
        st.m_fQuietEdit = true;
        // The quiet flag covers this one call: the edit part's change report arrives as
        // eWmCommand, where the flag holds back the two edit notices to the parent while the text
        // is still taken over.
        pEdit->SetWindowText(sText);
        st.m_fQuietEdit = false;
        // The range from 0 to -1 selects the whole text, so that typing replaces it.
        pEdit->SendMessage(eEmSetSel, 0, -1);
    }
    SWndProcs::SetText(combo, sText);
    combo.Invalidate();
    // The dropped list shows the combo box's selection but is a window of its own, so repainting
    // the combo box wouldn't refresh it.
    if (CWnd* pList = model.FromHandle(st.m_hList))
        pList->Invalidate();
}

// Works out how many rows the dropped list shows: those that fit in the height given at creation,
// no more than there are items and at least one. With a full height of 120, a field of 24 and
// items of 16, (120 - 24 - 2) / 16 gives room for 5; with 3 items it is 3. The 2 is for the list's
// border lines.
int ComboListRows(CWnd const& combo, CComboBoxState const& st)
{
    int const iItem = std::max(1, ListItemHeight(combo));
    int const iRoom = std::max(0, st.m_iFullHeight - combo.GetRect().Height() - 2) / iItem;
    int const n = static_cast<int>(st.m_items.size());
    return std::max(1, std::min(n, std::max(iRoom, 1)));
}

// Moves the selection for keys, wheel, typed characters and clicks. Callers may pass an index
// outside the list, as Page Up from item 1 does, because it is clamped here. When that ends on the
// item already selected, nothing changes and the parent hears nothing.
void ComboSelect(CWnd& combo, CComboBoxState& st, int i, bool fNotify)
{
    int const n = static_cast<int>(st.m_items.size());
    if (n == 0)
        return;
    i = std::clamp(i, 0, n - 1);
    if (i == st.m_iCurSel)
        return;
    st.m_iCurSel = i;
    st.m_iCaret = i;
    ScrollIntoView(combo, st, i, ComboListRows(combo, st));
    SetComboText(combo, st);
    if (fNotify)
        combo.GetModel().NotifyParent(combo.GetHandle(), eCbnSelChange);
}

// Does nothing when the list is already down or the style is eCbsSimple, which has no list to
// drop.
void DropDown(CWnd& combo, CComboBoxState& st)
{
    CWinModel& model = combo.GetModel();
    TWndHandle const h = combo.GetHandle();
    if (st.m_fDropped || (combo.GetStyle() & eCbsTypeMask) == eCbsSimple)
        return;
    // Told before the list is measured, so items that the parent adds in reply are counted in the
    // height below.
    model.NotifyParent(h, eCbnDropDown);
    CWnd* pList = model.FromHandle(st.m_hList);
    if (!model.FromHandle(h) || !pList)
        return;
    st.m_fDropped = true;
    SRect const rc = combo.GetRect();
    int const iHeight = ComboListRows(combo, st) * ListItemHeight(combo) + 2;
    // The list is a child of the combo box's parent, so both rectangles are in the same
    // coordinates: it starts at the field's bottom edge with the same width.
    pList->MoveWindow(SRect{rc.m_left, rc.m_bottom, rc.m_right, rc.m_bottom + iHeight});
    ScrollIntoView(combo, st, st.m_iCurSel, ComboListRows(combo, st));
    model.PlaceInZOrder(pList->GetHandle(), true);
    pList->ShowWindow(true);
    combo.Invalidate();
}

// The fOk flag chooses only the first notice; the selection stays as it is either way.
void CloseUp(CWnd& combo, CComboBoxState& st, bool fOk)
{
    CWinModel& model = combo.GetModel();
    TWndHandle const h = combo.GetHandle();
    // Sent even when the list isn't down, unlike eCbnCloseUp. Callers that want silence for a
    // closed list have to test m_fDropped first.
    model.NotifyParent(h, fOk ? eCbnSelEndOk : eCbnSelEndCancel);
    if (!st.m_fDropped || !model.FromHandle(h))
        return;
    st.m_fDropped = false;
    if (CWnd* pList = model.FromHandle(st.m_hList))
        pList->ShowWindow(false);
    combo.Invalidate();
    // Sent last, when m_fDropped is already false and the list hidden, so a parent that asks for
    // the dropped state gets the new one.
    model.NotifyParent(h, eCbnCloseUp);
}

// Keys of the combo box, from itself or its edit part; false: not the combo box's key.
bool ComboKey(CWnd& combo, CComboBoxState& st, SMessage const& msg)
{
    unsigned const uVk = static_cast<unsigned>(msg.m_wParam);
    bool const fEdit = st.m_hEdit != 0;
    if (msg.m_uMsg == eWmSysKeyDown)
    {
        // With Alt held only Up and Down belong to the combo box, and both open or close the list;
        // other keys go back to the caller for the default handling.
        if (uVk != eVkDown && uVk != eVkUp)
            return false;
        if (st.m_fDropped)
            CloseUp(combo, st, true);
        else
            DropDown(combo, st);
        return true;
    }
    int const n = static_cast<int>(st.m_items.size());
    int const iRows = ComboListRows(combo, st);
    switch (uVk)
    {
    case eVkF4:
        if (st.m_fDropped)
            CloseUp(combo, st, true);
        else
            DropDown(combo, st);
        return true;
    case eVkReturn:
    case eVkEscape:
        // While the list is closed Enter and Escape are not taken, which leaves them to whoever
        // handles them next.
        if (!st.m_fDropped)
            return false;
        CloseUp(combo, st, uVk == eVkReturn);
        return true;
    case eVkUp:
        // From no selection (-1) Up goes to the first item, as Down does through -1 + 1.
        ComboSelect(combo, st, st.m_iCurSel < 0 ? 0 : st.m_iCurSel - 1, true);
        return true;
    case eVkDown:
        ComboSelect(combo, st, st.m_iCurSel + 1, true);
        return true;
    case eVkPrior:
        // A page is one row short of the visible rows, so one row stays in common. With one
        // visible row the step is 0 and nothing moves.
        ComboSelect(combo, st, st.m_iCurSel - (iRows - 1), true);
        return true;
    case eVkNext:
        ComboSelect(combo, st, st.m_iCurSel + (iRows - 1), true);
        return true;
    case eVkHome:
    case eVkEnd:
        if (fEdit && !st.m_fDropped)
            return false; // the edit part's caret
        ComboSelect(combo, st, uVk == eVkHome ? 0 : n - 1, true);
        return true;
    default:
        return false;
    }
}

TLResult ComboDlgCode(CComboBoxState const& st)
{
    TLResult lCode = eDlgcWantArrows | eDlgcWantChars;
    if (st.m_fDropped)
        lCode |= eDlgcWantAllKeys; // Enter and Escape close the list
    return lCode;
}

// Focus passing between the combo box and its edit part stays within the control and is ignored.
// The test for 0 is needed because a combo box without an edit part has an m_hEdit of 0, which
// would match a focus that goes to no window.
void ComboFocusLeaves(CWnd& combo, CComboBoxState& st, TWndHandle hTo)
{
    if (hTo == combo.GetHandle() || (hTo != 0 && hTo == st.m_hEdit))
        return;
    // An open list is closed as cancelled, so the parent hears eCbnSelEndCancel before
    // eCbnKillFocus.
    if (st.m_fDropped)
        CloseUp(combo, st, false);
    combo.Invalidate();
    combo.GetModel().NotifyParent(combo.GetHandle(), eCbnKillFocus);
}

// The edit part of a drop-down combo box hands the combo box's keys and focus to it.
class CComboEditHook : public CWndHook
{
public:
    explicit CComboEditHook(TWndHandle hCombo) : m_hCombo(hCombo) {}
    TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        // Looked up afresh for each message, because the hook holds a handle and not a pointer;
        // once the combo box can't be found, messages simply pass through.
        CWnd* pCombo = wnd.GetModel().FromHandle(m_hCombo);
        CComboBoxState* pSt = pCombo ? ComboState(*pCombo) : nullptr;
        if (!pSt)
            return next(msg);
        switch (msg.m_uMsg)
        {
        case eWmGetDlgCode:
            // Adds the combo box's wishes to the edit part's own, so an open list gets Enter and
            // Escape though the focus is in the edit part.
            return next(msg) | ComboDlgCode(*pSt);
        case eWmKeyDown:
        case eWmSysKeyDown:
            // A key that the combo box takes never reaches the edit part, so Up and Down change
            // the selection instead of moving its caret.
            if (ComboKey(*pCombo, *pSt, msg))
                return 0;
            return next(msg);
        case eWmSetFocus:
        {
            // Handed on by the combo box, which tells of it itself.
            TLResult const l = next(msg);
            // When the focus comes from the combo box itself, its eWmSetFocus handler sends the
            // notice; sending it here as well would tell the parent twice.
            if (static_cast<TWndHandle>(msg.m_wParam) != m_hCombo)
                wnd.GetModel().NotifyParent(m_hCombo, eCbnSetFocus);
            return l;
        }
        case eWmKillFocus:
        {
            TLResult const l = next(msg);
            // Runs after the edit part has handled its own loss of focus. The wParam names the
            // window that gets the focus.
            ComboFocusLeaves(*pCombo, *pSt, static_cast<TWndHandle>(msg.m_wParam));
            return l;
        }
        default:
            return next(msg);
        }
    }

private:
    TWndHandle m_hCombo;
};

// One row of text and 8 pixels more. LayoutCombo puts the edit part 3 pixels in from the top and
// bottom, so with rows of 16 the field is 24 high and the edit part 18.
int ComboFieldHeight(CWnd const& combo)
{
    return ListItemHeight(combo) + 8;
}

// Shrinks the window to its field. The height asked for at creation is that of field and list
// together, so eWmCreate saves it in m_iFullHeight before calling this.
void LayoutCombo(CWnd& combo, CComboBoxState& st)
{
    SRect r = combo.GetRect();
    r.m_bottom = r.m_top + ComboFieldHeight(combo);
    combo.MoveWindow(r);
    // Leaves a square at the right, as wide as the field is high, for the arrow: in a field of 120
    // by 24 the edit part ends at 95 and the arrow starts at 96, as eWmLButtonDown reckons it too.
    if (CWnd* pEdit = combo.GetModel().FromHandle(st.m_hEdit))
        pEdit->MoveWindow(SRect{3, 3, std::max(3, r.Width() - r.Height() - 1), r.Height() - 3});
}

// The dropped list shows the bar for its combo box's items.
void ShowComboListBar(CWinModel& model, TWndHandle hCombo)
{
    // Takes a handle because it runs at the end of a message that may have destroyed the combo
    // box; each window is looked up and tested before use.
    CWnd* pCombo = model.FromHandle(hCombo);
    CComboBoxState const* pSt = pCombo ? ComboBoxStateOf(*pCombo) : nullptr;
    CWnd* pList = pSt ? model.FromHandle(pSt->m_hList) : nullptr;
    if (pList && !pCombo->IsDestroying() && !pList->IsDestroying())
        ShowListBar(*pList, pSt->m_fVScroll, static_cast<int>(pSt->m_items.size()),
                    ComboListRows(*pCombo, *pSt), pSt->m_iTop);
}

// ---------------------------------------------------------------------------------------
// List views

int ViewRows(CWnd const& view)
{
    // The header takes its height from the rows' space: 200 inside with a header of 24 and rows of
    // 20 leaves room for 8 whole rows. The result is at least 1, however small the window.
    SRect const r = ListInnerRect(view);
    return std::max(1, (r.Height() - HeaderHeight(view)) / std::max(1, ListItemHeight(view)));
}

// The columns are kept only in the header's state, so the list view reads them through here. Null
// means that there is no header window or that it has no state yet.
CHeaderState* HeaderOf(CWnd& view, CListViewState& st)
{
    CWnd* pHeader = view.GetModel().FromHandle(st.m_hHeader);
    return pHeader ? HeadState(*pHeader) : nullptr;
}

void NotifyItem(CWnd& view, int iCode, int iItem, unsigned uNew, unsigned uOld, unsigned uChanged,
                TLParam lParam, int iSubItem = 0)
{
    SNmListView nm;
    nm.m_iItem = iItem;
    nm.m_iSubItem = iSubItem;
    nm.m_uNewState = uNew;
    nm.m_uOldState = uOld;
    nm.m_uChanged = uChanged;
    nm.m_lParam = lParam;
    SendNotify(view, iCode, nm.m_hdr);
}

void SetRowState(CWnd& view, CListViewState& st, int i, unsigned uState, unsigned uMask);

// One row's state; a new focus or (single selection) a new selection leaves the others first.
void SetOneState(CWnd& view, CListViewState& st, int i, unsigned uState, unsigned uMask)
{
    if (i < 0 || i >= static_cast<int>(st.m_rows.size()))
        return;
    unsigned const uOld = st.m_rows[static_cast<std::size_t>(i)].m_uState;
    // Only bits in the mask change: a selected row given eLvisFocused under a mask of both bits
    // ends up focused and not selected.
    unsigned const uNew = (uOld & ~uMask) | (uState & uMask);
    unsigned const uGained = uNew & ~uOld;
    // Only a bit that this row newly gains is taken from the others. Focus is held by one row at a
    // time in any list view, selection only under eLvsSingleSel.
    unsigned uOthers = uGained & eLvisFocused;
    if (view.GetStyle() & eLvsSingleSel)
        uOthers |= uGained & eLvisSelected;
    if (uOthers)
        for (std::size_t k = 0; k < st.m_rows.size(); ++k)
            if (static_cast<int>(k) != i && (st.m_rows[k].m_uState & uOthers))
                SetOneState(view, st, static_cast<int>(k), 0, uOthers);
    // The inner calls notify the parent, whose code may have removed rows, so the index is tested
    // again and the reference to the row is taken only now.
    if (i >= static_cast<int>(st.m_rows.size()))
        return;
    SListViewRow& row = st.m_rows[static_cast<std::size_t>(i)];
    if (row.m_uState == uNew)
        return;
    unsigned const uWas = row.m_uState;
    // Stored before the notice goes out, so a parent that asks for the row's state in reply gets
    // the new one.
    row.m_uState = uNew;
    view.Invalidate();
    NotifyItem(view, eLvnItemChanged, i, uNew, uWas, eLvifState, row.m_lParam);
}

void SetRowState(CWnd& view, CListViewState& st, int i, unsigned uState, unsigned uMask)
{
    // A negative index stands for all rows. The focus bit is then dropped from the mask, because
    // just one row can have it.
    if (i >= 0)
    {
        SetOneState(view, st, i, uState, uMask);
        return;
    }
    for (std::size_t k = 0; k < st.m_rows.size(); ++k)
        SetOneState(view, st, static_cast<int>(k), uState, uMask & ~eLvisFocused);
}

// Scrolls by the least that shows the row, as ScrollIntoView does for list boxes, but with the
// rows below the header and with its own repaint.
void EnsureVisible(CWnd& view, CListViewState& st, int i)
{
    int const iRows = ViewRows(view);
    if (i < st.m_iTop)
        st.m_iTop = i;
    else if (i >= st.m_iTop + iRows)
        st.m_iTop = i - iRows + 1;
    st.m_iTop = std::max(0, st.m_iTop);
    view.Invalidate();
}

int NextItem(CListViewState const& st, int iStart, unsigned uFlags)
{
    int const n = static_cast<int>(st.m_rows.size());
    // Only these two bits filter, and a row must have all that are asked for. With neither given
    // each row matches, so the answer is simply the neighbour.
    unsigned const uWant = uFlags & (eLvniSelected | eLvniFocused);
    int const iStep = (uFlags & eLvniAbove) ? -1 : 1;
    // The start row itself is left out: from 2 the search begins at 3, or at 1 with eLvniAbove. A
    // negative start begins at the first row, or at the last one when going up.
    for (int i = iStart < 0 ? (iStep > 0 ? 0 : n - 1) : iStart + iStep; i >= 0 && i < n; i += iStep)
        if ((st.m_rows[static_cast<std::size_t>(i)].m_uState & uWant) == uWant)
            return i;
    return -1;
}

// A person's choice of a row: focus and selection move to it.
void ChooseRow(CWnd& view, CListViewState& st, int i, bool fToggle)
{
    // A press on no row takes the selection away from all rows and leaves the focus where it was.
    if (i < 0)
    {
        SetRowState(view, st, -1, 0, eLvisSelected);
        return;
    }
    if (fToggle && (view.GetStyle() & eLvsSingleSel) == 0)
    {
        // Control flips this row's selection and moves the focus to it; the other rows keep their
        // selection. Under eLvsSingleSel the toggle is ignored and the row is chosen in the plain
        // way.
        unsigned const uSel = st.m_rows[static_cast<std::size_t>(i)].m_uState & eLvisSelected;
        SetOneState(view, st, i, eLvisFocused | (uSel ^ eLvisSelected),
                    eLvisFocused | eLvisSelected);
        return;
    }
    // The other rows are cleared first, so the parent hears of the losses before the gain. The
    // size is read again at each turn, as those notices run the parent's code.
    for (std::size_t k = 0; k < st.m_rows.size(); ++k)
        if (static_cast<int>(k) != i)
            SetOneState(view, st, static_cast<int>(k), 0, eLvisFocused | eLvisSelected);
    SetOneState(view, st, i, eLvisFocused | eLvisSelected, eLvisFocused | eLvisSelected);
    EnsureVisible(view, st, i);
}

// Unlike ItemFromPoint this doesn't clamp: a point on the header or below the last row gives -1,
// which ChooseRow takes as "no row".
int RowFromPoint(CWnd const& view, CListViewState const& st, SPoint pt)
{
    SRect const r = ListInnerRect(view);
    int const y = pt.m_y - r.m_top - HeaderHeight(view);
    // Tested before the division, which would round a small negative distance to row 0.
    if (y < 0)
        return -1;
    int const i = st.m_iTop + y / std::max(1, ListItemHeight(view));
    return i < static_cast<int>(st.m_rows.size()) ? i : -1;
}

// Stretches the header over the top of the inner area. It has to run again whenever size or font
// changes, since both enter into the rectangle.
void LayoutHeader(CWnd& view, CListViewState& st)
{
    CWnd* pHeader = view.GetModel().FromHandle(st.m_hHeader);
    if (!pHeader)
        return;
    SRect const r = ListInnerRect(view);
    pHeader->MoveWindow(SRect{r.m_left, r.m_top, r.m_right, r.m_top + HeaderHeight(view)});
}

// Adds up widths from the left until the right edge passes x. With widths of 50 and 80, x = 49 is
// column 0, x = 50 is column 1 and x = 130 is past the last, so -1.
int HeaderItemFromX(CHeaderState const& st, int x)
{
    int xRight = 0;
    for (std::size_t i = 0; i < st.m_items.size(); ++i)
    {
        xRight += st.m_items[i].m_cxy;
        if (x < xRight)
            return static_cast<int>(i);
    }
    return -1;
}

// Carries over only the fields that the mask names, so changing one property of a column leaves
// the others alone in the header.
void ColumnToHeader(SLvColumn const& col, SHdItem& hd)
{
    if (col.m_uMask & eLvcfWidth)
    {
        hd.m_uMask |= eHdiWidth;
        hd.m_cxy = col.m_cx;
    }
    if (col.m_uMask & eLvcfText)
    {
        hd.m_uMask |= eHdiText;
        // Only the pointer is handed on; the header copies the text while it handles the message,
        // so the caller's text has to last until then.
        hd.m_pszText = col.m_pszText;
    }
    if (col.m_uMask & eLvcfFmt)
    {
        hd.m_uMask |= eHdiFormat;
        // Of the format just the two lowest bits pass, and eHdfString is added; eLvmGetColumn
        // masks with the same value, so the caller gets back those bits without the addition.
        hd.m_iFmt = (col.m_iFmt & 0x3) | eHdfString;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------

CComboBoxState::~CComboBoxState()
{
    // The state owns the hook that eWmCreate made for the edit part. The eWmDestroy handler
    // unhooks it first, so that the edit part doesn't go on using it.
    delete m_pEditHook;
}

// Answers for combo boxes as well, since their state derives from the list box's; ListItemHeight
// relies on this. Null for other windows, and for one whose state hasn't been made.
CListBoxState const* ListBoxStateOf(CWnd const& wnd)
{
    return dynamic_cast<CListBoxState const*>(wnd.GetKindState());
}
CComboBoxState const* ComboBoxStateOf(CWnd const& wnd)
{
    return dynamic_cast<CComboBoxState const*>(wnd.GetKindState());
}
CListViewState const* ListViewStateOf(CWnd const& wnd)
{
    return dynamic_cast<CListViewState const*>(wnd.GetKindState());
}
CHeaderState const* HeaderStateOf(CWnd const& wnd)
{
    return dynamic_cast<CHeaderState const*>(wnd.GetKindState());
}

// A height that was set or measured wins; otherwise it comes from the font, with 4 pixels added
// for list views. It is worked out on each call, so a new font takes effect at once where no
// height is set.
int ListItemHeight(CWnd const& wnd)
{
    if (CListBoxState const* p = ListBoxStateOf(wnd); p && p->m_iItemHeight > 0)
        return p->m_iItemHeight;
    int const iFont = wnd.GetModel().GetFontDesc(wnd.GetFont())->m_iHeight;
    return wnd.GetKind() == EWndKind::eListView ? iFont + 4 : iFont;
}

// Answers 0 for a missing or hidden header, so the rows then start at the top edge. A font of 16
// gives 24. The font is the list view's own, which eWmSetFont also passes on to the header.
int HeaderHeight(CWnd const& wnd)
{
    CListViewState const* p = ListViewStateOf(wnd);
    CWnd const* pHeader = p ? wnd.GetModel().FromHandle(p->m_hHeader) : nullptr;
    if (!pHeader || (pHeader->GetStyle() & eWsVisible) == 0)
        return 0;
    return wnd.GetModel().GetFontDesc(wnd.GetFont())->m_iHeight + 8;
}

// Takes the border off the client area, 2 pixels a side for a client edge, else 1 for a plain
// border. Drawing space, hit tests and row counts all have to start from this rectangle to agree.
SRect ListInnerRect(CWnd const& wnd)
{
    SRect r = wnd.GetClientRect();
    int const d = (wnd.GetExStyle() & eWsExClientEdge) ? 2 : (wnd.GetStyle() & eWsBorder) ? 1 : 0;
    return SRect{r.m_left + d, r.m_top + d, r.m_right - d, r.m_bottom - d};
}

TLResult SendNotify(CWnd& control, int iCode, SNmHdr& hdr)
{
    // Fills in the sender and sends the header's address. Callers pass the header within a larger
    // structure and the receiver casts back to that structure, so the header has to be its first
    // member.
    hdr.m_hWndFrom = control.GetHandle();
    hdr.m_uIdFrom = static_cast<std::uintptr_t>(control.GetDlgCtrlId());
    hdr.m_iCode = iCode;
    return SendToOwner(control, eWmNotify, static_cast<TWParam>(control.GetDlgCtrlId()),
                       reinterpret_cast<TLParam>(&hdr));
}

TLResult SendToOwner(CWnd& control, unsigned int uMsg, TWParam wParam, TLParam lParam)
{
    CWinModel& model = control.GetModel();
    TWndHandle const h = control.GetHandle();
    // The control gets the message first in its reflected form. A non-zero answer counts as
    // handled and the parent isn't asked; 0 means "go on".
    if (TLResult const l = model.SendMessage(h, eWmReflect + uMsg, wParam, lParam))
        return l;
    // Looked up again by the handle saved above, because the reflected message may have destroyed
    // the control; then there is no parent to ask and the answer is 0.
    CWnd* pControl = model.FromHandle(h);
    CWnd* pParent = pControl ? pControl->GetParent() : nullptr;
    return pParent ? model.SendMessage(pParent->GetHandle(), uMsg, wParam, lParam) : 0;
}

// Serves plain and check list boxes. Messages shared with combo boxes are tried first through
// ItemMessage, the rest fall to the switch. The values n and i are read once at the start, so they
// describe the list as it was before the message.
TLResult SWndProcs::ListBoxProc(CWnd& wnd, SMessage const& msg)
{
    CListBoxState& st = KindState<CListBoxState>(wnd);
    CWinModel& model = wnd.m_model;
    int const n = static_cast<int>(st.m_items.size());
    int const i = Index(msg.m_wParam);
    bool const fMulti = IsMultiSel(wnd);
    // Holds the handle and not the window, since the message may destroy it; at the end of the
    // scope window and state are looked up again. Being declared ahead of the returns, it covers
    // them all.
    CAtEnd const bar(
        [&model, h = wnd.m_hWnd]
        {
            CWnd* p = model.FromHandle(h);
            CListBoxState const* pSt = p ? ListBoxStateOf(*p) : nullptr;
            if (pSt && !p->IsDestroying())
                ShowListBar(*p, pSt->m_fVScroll, static_cast<int>(pSt->m_items.size()),
                            RowsPerPage(*p), pSt->m_iTop);
        });
    TLResult lResult = 0;
    if (ItemMessage(wnd, st, msg.m_uMsg, msg.m_wParam, msg.m_lParam, lResult))
        return lResult;
    switch (msg.m_uMsg)
    {
    case eWmCreate:
        // Remembers the wish from creation, apart from whether the bar is showing at the moment,
        // which changes with the number of rows.
        st.m_fVScroll = (wnd.m_uStyle & eWsVScroll) != 0;
        if (IsOwnerDrawn(wnd))
            MeasureItems(wnd, st, eOdtListBox);
        return 0;
    case eWmGetDlgCode:
        return eDlgcWantArrows | eDlgcWantChars;
    case eWmSetFocus:
        wnd.Invalidate();
        model.NotifyParent(wnd.m_hWnd, eLbnSetFocus);
        return 0;
    case eWmKillFocus:
        // A button press still open is forgotten, so its release sends no selection notice.
        st.m_fCaptured = false;
        wnd.Invalidate();
        model.NotifyParent(wnd.m_hWnd, eLbnKillFocus);
        return 0;
    case eWmKeyDown:
        ListBoxKey(wnd, st, static_cast<unsigned>(msg.m_wParam));
        return 0;
    case eWmChar:
    {
        // A character takes the caret to the next item that begins with it.
        wchar_t const c = static_cast<wchar_t>(msg.m_wParam);
        // Space is left out because ListBoxKey has already used it to select or check.
        if (c < 0x20 || c == L' ')
            return 0;
        // Starts after the present item, so typing the same letter again steps through the items
        // that begin with it and then wraps around.
        int const iFound =
            FindItem(st, fMulti ? st.m_iCaret : st.m_iCurSel, std::wstring(1, c), false);
        if (iFound < 0)
            return 0;
        st.m_iCaret = iFound;
        if (!fMulti)
            st.m_iCurSel = iFound;
        else if (wnd.m_uStyle & eLbsExtendedSel)
            SelectOnly(st, iFound);
        ScrollIntoView(wnd, st, iFound, RowsPerPage(wnd));
        wnd.Invalidate();
        NotifyIf(wnd, eLbnSelChange);
        return 0;
    }
    case eWmLButtonDown:
        ListBoxButtonDown(wnd, st, msg);
        return 0;
    case eWmLButtonUp:
        if (st.m_fCaptured)
        {
            // The notice for a click goes out here and not at the press, once, and only if the
            // press began on an item.
            st.m_fCaptured = false;
            if (n > 0)
                NotifyIf(wnd, eLbnSelChange);
        }
        return 0;
    case eWmLButtonDblClk:
        if (wnd.IsEnabled())
            NotifyIf(wnd, eLbnDblClk);
        return 0;
    case eWmMouseWheel:
        ScrollByWheel(wnd, st.m_iTop, n, RowsPerPage(wnd), msg.m_wParam);
        return 0;
    case eWmVScroll:
        ScrollByBar(wnd, st.m_iTop, n, RowsPerPage(wnd), msg);
        return 0;
    case eLbResetContent:
        // Selection, caret, anchor and top row go back to their start values; item height, tab
        // stops and horizontal extent stay.
        st.m_items.clear();
        st.m_iCurSel = -1;
        st.m_iCaret = st.m_iAnchor = st.m_iTop = 0;
        wnd.Invalidate();
        return 0;
    case eLbSetCurSel:
        if (fMulti)
            return s_lLbErr;
        // An invalid index such as -1 clears the selection, which is how a program deselects, yet
        // the answer is then s_lLbErr. No notice is sent for a change by the program.
        st.m_iCurSel = ValidIndex(st, i) ? i : -1;
        if (st.m_iCurSel >= 0)
        {
            st.m_iCaret = i;
            ScrollIntoView(wnd, st, i, RowsPerPage(wnd));
        }
        wnd.Invalidate();
        return st.m_iCurSel >= 0 ? i : s_lLbErr;
    case eLbGetCurSel:
        // With multiple selection there is no single selected item, so the caret stands in for it.
        if (fMulti)
            return n > 0 ? st.m_iCaret : s_lLbErr;
        return st.m_iCurSel;
    case eLbSetSel:
    {
        // Here the wParam is the new flag and the lParam the item, the other way round from most
        // list messages; -1 means all items.
        int const iItem = static_cast<int>(msg.m_lParam);
        if (!fMulti || (iItem != -1 && !ValidIndex(st, iItem)))
            return s_lLbErr;
        for (int k = 0; k < n; ++k)
            if (iItem == -1 || k == iItem)
                st.m_items[static_cast<std::size_t>(k)].m_fSelected = msg.m_wParam != 0;
        // Caret and anchor follow a single item, so the next Shift range starts from it; setting
        // all items leaves them alone.
        if (iItem >= 0)
            st.m_iCaret = st.m_iAnchor = iItem;
        wnd.Invalidate();
        return 0;
    }
    case eLbGetSel:
        if (!ValidIndex(st, i))
            return s_lLbErr;
        return fMulti ? st.m_items[static_cast<std::size_t>(i)].m_fSelected : i == st.m_iCurSel;
    case eLbGetSelCount:
        if (!fMulti)
            return s_lLbErr;
        return std::count_if(st.m_items.begin(), st.m_items.end(),
                             [](SListItem const& it) { return it.m_fSelected; });
    case eLbGetSelItems:
    {
        if (!fMulti)
            return s_lLbErr;
        // The wParam gives the room in the caller's array. Indexes are written in rising order
        // until it is full, and the answer is how many were written, 0 for a null array.
        int* pOut = reinterpret_cast<int*>(msg.m_lParam);
        int iCount = 0;
        for (int k = 0; k < n && iCount < i && pOut; ++k)
            if (st.m_items[static_cast<std::size_t>(k)].m_fSelected)
                pOut[iCount++] = k;
        return iCount;
    }
    case eLbSelectString:
    {
        int const iFound = FindItem(st, i, TextParam(msg.m_lParam), false);
        // With multiple selection the index found is answered but nothing is selected.
        if (iFound >= 0 && !fMulti)
        {
            st.m_iCurSel = st.m_iCaret = iFound;
            ScrollIntoView(wnd, st, iFound, RowsPerPage(wnd));
            wnd.Invalidate();
        }
        return iFound;
    }
    case eLbSetCaretIndex:
        if (!ValidIndex(st, i))
            return s_lLbErr;
        st.m_iCaret = i;
        ScrollIntoView(wnd, st, i, RowsPerPage(wnd));
        wnd.Invalidate();
        return 0;
    case eLbGetCaretIndex:
        return st.m_iCaret;
    case eLbSetTabStops:
    {
        // The new stops replace the old ones, so a count of 0 or a null array just clears them.
        // They are stored in any case; the answer tells whether the style uses them.
        st.m_tabStops.clear();
        int const* p = reinterpret_cast<int const*>(msg.m_lParam);
        for (int k = 0; p && k < i; ++k)
            st.m_tabStops.push_back(p[k]);
        wnd.Invalidate();
        return (wnd.m_uStyle & eLbsUseTabStops) != 0;
    }
    case eLbGetHorizontalExtent:
        return st.m_iHorizontalExtent;
    case eLbSetHorizontalExtent:
        st.m_iHorizontalExtent = std::max(0, i);
        wnd.Invalidate();
        return 0;
    case eLbGetItemRect:
    {
        SRect* pRect = reinterpret_cast<SRect*>(msg.m_lParam);
        // An empty list accepts any index, so a caller can still learn where a row would be.
        if (!pRect || (n > 0 && !ValidIndex(st, i)))
            return s_lLbErr;
        SRect const r = ListInnerRect(wnd);
        int const h = ListItemHeight(wnd);
        // Counted from the top row, so an item scrolled out above lies higher than the inner area.
        // With the top at 3, rows of 16 and an inner top of 1, item 5 starts at 33.
        int const y = r.m_top + (i - st.m_iTop) * h;
        *pRect = SRect{r.m_left, y, r.m_right, y + h};
        return 1;
    }
    case eLbItemFromPoint:
    {
        bool fOutside = true;
        int const iItem = ItemFromPoint(wnd, st, PointFromLParam(msg.m_lParam), &fOutside);
        // The low word is the nearest item, the high word 1 if the point misses the items. An
        // empty list answers item 0 with the high word set.
        return static_cast<TLResult>(
            MakeWParam(static_cast<unsigned>(std::max(iItem, 0)), fOutside ? 1 : 0));
    }
    case eClbSetCheck:
        if (wnd.m_eKind != EWndKind::eCheckListBox || !ValidIndex(st, i))
            return s_lLbErr;
        SetCheck(wnd, st, i, msg.m_lParam ? 1 : 0);
        return 0;
    case eClbGetCheck:
        if (wnd.m_eKind != EWndKind::eCheckListBox || !ValidIndex(st, i))
            return s_lLbErr;
        return st.m_items[static_cast<std::size_t>(i)].m_iCheck;
    case eWmSetFont:
        // The default handling goes first, so the repaint finds the window with its new font.
        DefWindowProc(wnd, msg);
        wnd.Invalidate();
        return 0;
    default:
        return DefWindowProc(wnd, msg);
    }
}

// Items, selection and top row of the field and of its dropped list are all kept here. Item
// messages go to ItemMessage, except for deletion, which may have to change the shown text.
TLResult SWndProcs::ComboBoxProc(CWnd& wnd, SMessage const& msg)
{
    CComboBoxState& st = KindState<CComboBoxState>(wnd);
    CWinModel& model = wnd.m_model;
    int const i = Index(msg.m_wParam);
    // Only eCbsDropDown gets an edit part; the other types show the selected item's text
    // themselves.
    bool const fEdit = (wnd.m_uStyle & eCbsTypeMask) == eCbsDropDown;
    CAtEnd const bar([&model, h = wnd.m_hWnd] { ShowComboListBar(model, h); });
    TLResult lResult = 0;
    switch (msg.m_uMsg)
    {
    case eCbDeleteString:
        // Taken ahead of ItemMessage because, once the selected item is gone, the text shown for
        // it has to be emptied too.
        lResult = DeleteItem(wnd, st, i);
        if (lResult >= 0 && st.m_iCurSel < 0)
            SetComboText(wnd, st);
        return lResult;
    default:
        break;
    }
    if (msg.m_uMsg >= eCbAddString && msg.m_uMsg <= eCbSetTopIndex &&
        ItemMessage(wnd, st, msg.m_uMsg, msg.m_wParam, msg.m_lParam, lResult))
    {
        // InsertItem and its fellows repaint only the combo box, while the changed items are shown
        // by the list window.
        if (CWnd* pList = model.FromHandle(st.m_hList))
            pList->Invalidate();
        return lResult;
    }
    switch (msg.m_uMsg)
    {
    case eWmCreate:
    {
        // Has to be read before LayoutCombo cuts the window down to the field; ComboListRows works
        // from it for the window's whole life.
        st.m_iFullHeight = wnd.m_rect.Height();
        st.m_fVScroll = (wnd.m_uStyle & eWsVScroll) != 0;
        // The list is made a child of the combo box's parent, as inside the combo box it would be
        // cut off at the field's edge. Its style has no eWsVisible, so it stays hidden until
        // DropDown.
        if (CWnd* pParent = wnd.GetParent(); pParent && (wnd.m_uStyle & eWsChild))
        {
            SCreateParams list;
            list.m_eKind = EWndKind::eComboList;
            list.m_iId = s_iComboListId;
            list.m_uStyle = eWsChild | eWsBorder;
            list.m_hParent = pParent->m_hWnd;
            list.m_hOwner = wnd.m_hWnd;
            if (CWnd* pList = model.CreateWindow(list))
            {
                st.m_hList = pList->m_hWnd;
                pList->m_hOwner = wnd.m_hWnd; // whose items it shows
            }
        }
        if (fEdit)
        {
            SCreateParams edit;
            edit.m_eKind = EWndKind::eEdit;
            edit.m_iId = s_iComboEditId;
            edit.m_uStyle = eWsChild | eWsVisible | eEsAutoHScroll;
            edit.m_hParent = wnd.m_hWnd;
            // Belongs to the state, whose destructor deletes it; the edit part merely uses it.
            st.m_pEditHook = new CComboEditHook(wnd.m_hWnd);
            edit.m_pHook = st.m_pEditHook;
            if (CWnd* pEdit = model.CreateWindow(edit))
                st.m_hEdit = pEdit->m_hWnd;
        }
        LayoutCombo(wnd, st);
        return 0;
    }
    case eWmDestroy:
        if (CWnd* pEdit = model.FromHandle(st.m_hEdit))
            pEdit->Unhook(st.m_pEditHook);
        // As a child of the parent the list wouldn't go with the combo box, so it is destroyed
        // here by hand.
        model.DestroyWindow(st.m_hList);
        st.m_hList = 0;
        return 0;
    case eWmSetFont:
        // Order matters: the combo box takes the font first, then its parts, and LayoutCombo comes
        // last because the field's height follows from the font.
        DefWindowProc(wnd, msg);
        if (CWnd* pEdit = model.FromHandle(st.m_hEdit))
            pEdit->SendMessage(eWmSetFont, msg.m_wParam, msg.m_lParam);
        if (CWnd* pList = model.FromHandle(st.m_hList))
            pList->SendMessage(eWmSetFont, msg.m_wParam, msg.m_lParam);
        LayoutCombo(wnd, st);
        return 0;
    case eWmGetDlgCode:
        return ComboDlgCode(st);
    case eWmSetFocus:
    {
        TWndHandle const hFrom = static_cast<TWndHandle>(msg.m_wParam);
        if (CWnd* pEdit = model.FromHandle(st.m_hEdit))
        {
            // A combo box with an edit part doesn't keep the focus but hands it on. The hook sees
            // it coming from the combo box and stays silent, so the notice below is the only one.
            model.SetFocus(pEdit->m_hWnd);
            pEdit->SendMessage(eEmSetSel, 0, -1);
            // Focus that comes back from the edit part never left the control, so the parent isn't
            // told.
            if (hFrom != st.m_hEdit)
                model.NotifyParent(wnd.m_hWnd, eCbnSetFocus);
            return 0;
        }
        wnd.Invalidate();
        model.NotifyParent(wnd.m_hWnd, eCbnSetFocus);
        return 0;
    }
    case eWmKillFocus:
        ComboFocusLeaves(wnd, st, static_cast<TWndHandle>(msg.m_wParam));
        return 0;
    case eWmKeyDown:
    case eWmSysKeyDown:
        // Plain keys end here whether used or not; only unused Alt keys go on to the default
        // handling.
        if (!ComboKey(wnd, st, msg) && msg.m_uMsg == eWmSysKeyDown)
            return DefWindowProc(wnd, msg);
        return 0;
    case eWmChar:
    {
        wchar_t const c = static_cast<wchar_t>(msg.m_wParam);
        // With an edit part, characters are text to type and not a search.
        if (fEdit || c < 0x20)
            return 0;
        int const iFound = FindItem(st, st.m_iCurSel, std::wstring(1, c), false);
        if (iFound >= 0)
            ComboSelect(wnd, st, iFound, true);
        return 0;
    }
    case eWmLButtonDown:
    {
        if (!wnd.IsEnabled())
            return 0;
        SPoint const pt = PointFromLParam(msg.m_lParam);
        TWndHandle const hFocus = model.GetFocus();
        if (hFocus != wnd.m_hWnd && (st.m_hEdit == 0 || hFocus != st.m_hEdit))
            model.SetFocus(wnd.m_hWnd);
        // The arrow is the square at the right end: in a field of 120 by 24 it starts at x = 96.
        bool const fOnArrow = pt.m_x >= wnd.m_rect.Width() - wnd.m_rect.Height();
        // Beside the arrow the edit part has the field, so a press there doesn't open the list;
        // without an edit part the whole field does.
        if (fEdit && !fOnArrow)
            return 0;
        if (st.m_fDropped)
            CloseUp(wnd, st, true);
        else
            DropDown(wnd, st);
        return 0;
    }
    case eWmMouseWheel:
        if (!st.m_fDropped)
        {
            int const iDelta = static_cast<std::int16_t>(HighWord(msg.m_wParam));
            // A closed combo box moves by one item for each wheel message, whatever the size of
            // the turn; a positive turn goes up.
            ComboSelect(wnd, st, st.m_iCurSel + (iDelta > 0 ? -1 : 1), true);
        }
        else if (CWnd* pList = model.FromHandle(st.m_hList))
            ScrollByWheel(*pList, st.m_iTop, static_cast<int>(st.m_items.size()),
                          ComboListRows(wnd, st), msg.m_wParam);
        return 0;
    case eWmCommand:
        // The edit part's change is the combo box's edit change.
        if (static_cast<TWndHandle>(msg.m_lParam) == st.m_hEdit &&
            HighWord(msg.m_wParam) == eEnChange && st.m_hEdit != 0)
        {
            // The combo box's own text follows the edit part in any case; only the notices depend
            // on the quiet flag.
            if (CWnd* pEdit = model.FromHandle(st.m_hEdit))
                SetText(wnd, pEdit->GetText());
            if (!st.m_fQuietEdit)
            {
                model.NotifyParent(wnd.m_hWnd, eCbnEditUpdate);
                model.NotifyParent(wnd.m_hWnd, eCbnEditChange);
            }
        }
        return 0;
    case eCbResetContent:
        st.m_items.clear();
        st.m_iCurSel = -1;
        st.m_iCaret = st.m_iTop = 0;
        SetComboText(wnd, st);
        return 0;
    case eCbSetCurSel:
        st.m_iCurSel = ValidIndex(st, i) ? i : -1;
        if (st.m_iCurSel >= 0)
            st.m_iCaret = i;
        // Does nothing for -1. The text is then set in either case, so clearing the selection
        // empties the field, and no eCbnSelChange is sent for the program's own change.
        ScrollIntoView(wnd, st, st.m_iCurSel, ComboListRows(wnd, st));
        SetComboText(wnd, st);
        return st.m_iCurSel >= 0 ? i : s_lLbErr;
    case eCbGetCurSel:
        return st.m_iCurSel;
    case eCbSelectString:
    {
        int const iFound = FindItem(st, i, TextParam(msg.m_lParam), false);
        // Without a match selection and text stay as they were.
        if (iFound >= 0)
        {
            st.m_iCurSel = st.m_iCaret = iFound;
            SetComboText(wnd, st);
        }
        return iFound;
    }
    case eCbShowDropDown:
        // The test for an open list below matters: CloseUp on a closed one would still send
        // eCbnSelEndCancel.
        if (msg.m_wParam)
            DropDown(wnd, st);
        else if (st.m_fDropped)
            CloseUp(wnd, st, false);
        return 1;
    case eCbGetDroppedState:
        return st.m_fDropped ? 1 : 0;
    case eWmSetText:
    {
        std::wstring const sText = TextParam(msg.m_lParam);
        if (CWnd* pEdit = model.FromHandle(st.m_hEdit))
        {
            // An edit part takes any text, while without one the text must equal an item's, apart
            // from case, and selects that item; otherwise s_lLbErr is answered and nothing
            // changes.
            pEdit->SetWindowText(sText);
            return 1;
        }
        int const iFound = FindItem(st, -1, sText, true);
        if (iFound < 0)
            return s_lLbErr;
        st.m_iCurSel = st.m_iCaret = iFound;
        SetComboText(wnd, st);
        return 1;
    }
    default:
        return DefWindowProc(wnd, msg);
    }
}

// The dropped list makes no state of its own: it finds its combo box through m_hOwner and acts on
// that one's items, top row and selection. Without such an owner it behaves as a plain window.
TLResult SWndProcs::ComboListProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    CWnd* pCombo = model.FromHandle(wnd.m_hOwner);
    CComboBoxState* pSt = pCombo ? ComboState(*pCombo) : nullptr;
    if (!pSt)
        return DefWindowProc(wnd, msg);
    CAtEnd const bar([&model, h = pCombo->m_hWnd] { ShowComboListBar(model, h); });
    switch (msg.m_uMsg)
    {
    case eWmGetDlgCode:
        // Asks for no keys, as the combo box and its edit part handle them.
        return 0;
    case eWmVScroll:
        ScrollByBar(wnd, pSt->m_iTop, static_cast<int>(pSt->m_items.size()),
                    ComboListRows(*pCombo, *pSt), msg);
        return 0;
    case eWmLButtonDown:
    {
        // The item under the button becomes the selection; the release chooses it.
        SPoint const pt = PointFromLParam(msg.m_lParam);
        // The 1 is the border line above the first row: y = 40 with rows of 16 is row 2. Rows
        // outside the items are clamped by ComboSelect.
        int const iRow = (pt.m_y - 1) / std::max(1, ListItemHeight(*pCombo));
        pSt->m_fCaptured = true;
        ComboSelect(*pCombo, *pSt, pSt->m_iTop + iRow, true);
        return 0;
    }
    case eWmLButtonUp:
        // Only a release that follows a press in this list closes it, so letting go of the button
        // that opened the list leaves it open.
        if (pSt->m_fCaptured)
        {
            pSt->m_fCaptured = false;
            CloseUp(*pCombo, *pSt, true);
        }
        return 0;
    case eWmMouseWheel:
        ScrollByWheel(wnd, pSt->m_iTop, static_cast<int>(pSt->m_items.size()),
                      ComboListRows(*pCombo, *pSt), msg.m_wParam);
        return 0;
    default:
        return DefWindowProc(wnd, msg);
    }
}

// Rows, with their texts, state bits and program value, are kept here, while columns are passed on
// to the header window. State changes go through SetOneState, which notifies the parent, so code
// that runs after one has to allow for rows changed by it.
TLResult SWndProcs::ListViewProc(CWnd& wnd, SMessage const& msg)
{
    CListViewState& st = KindState<CListViewState>(wnd);
    CWinModel& model = wnd.m_model;
    int const n = static_cast<int>(st.m_rows.size());
    int const i = Index(msg.m_wParam);
    bool const fValid = i >= 0 && i < n;
    CAtEnd const bar(
        [&model, h = wnd.m_hWnd]
        {
            CWnd* p = model.FromHandle(h);
            CListViewState const* pSt = p ? ListViewStateOf(*p) : nullptr;
            if (pSt && !p->IsDestroying())
                ShowListBar(*p, pSt->m_fVScroll, static_cast<int>(pSt->m_rows.size()), ViewRows(*p),
                            pSt->m_iTop);
        });
    switch (msg.m_uMsg)
    {
    case eWmCreate:
    {
        st.m_fVScroll = (wnd.m_uStyle & eWsVScroll) != 0;
        SCreateParams header;
        header.m_eKind = EWndKind::eHeader;
        // Without eHdsButtons the header ignores presses, so eLvsNoSortHeader also means that no
        // column click is reported.
        header.m_uStyle =
            eWsChild | eWsVisible | ((wnd.m_uStyle & eLvsNoSortHeader) ? 0 : eHdsButtons);
        header.m_hParent = wnd.m_hWnd;
        if (CWnd* pHeader = model.CreateWindow(header))
            st.m_hHeader = pHeader->m_hWnd;
        LayoutHeader(wnd, st);
        return 0;
    }
    case eWmSize:
        LayoutHeader(wnd, st);
        return 0;
    case eWmSetFont:
        DefWindowProc(wnd, msg);
        if (CWnd* pHeader = model.FromHandle(st.m_hHeader))
            pHeader->SendMessage(eWmSetFont, msg.m_wParam, msg.m_lParam);
        LayoutHeader(wnd, st);
        return 0;
    case eWmGetDlgCode:
        return eDlgcWantArrows | eDlgcWantChars;
    case eWmSetFocus:
    case eWmKillFocus:
    {
        wnd.Invalidate();
        SNmHdr hdr;
        SendNotify(wnd, msg.m_uMsg == eWmSetFocus ? eNmSetFocus : eNmKillFocus, hdr);
        return 0;
    }
    case eWmKeyDown:
    {
        unsigned const uVk = static_cast<unsigned>(msg.m_wParam);
        SNmLvKeyDown nm;
        nm.m_uVKey = uVk;
        // Sent for each key, also for those the switch below doesn't use.
        SendNotify(wnd, eLvnKeyDown, nm.m_hdr);
        int const iFocus = NextItem(st, -1, eLvniFocused);
        int const iRows = ViewRows(wnd);
        int iNew = -1;
        switch (uVk)
        {
        case eVkUp:
            // With no focused row iFocus is -1: Up and Down both lead to row 0. Page steps may
            // leave the range and are clamped below: row 3 less 7 gives 0.
            iNew = iFocus < 0 ? 0 : iFocus - 1;
            break;
        case eVkDown:
            iNew = iFocus + 1;
            break;
        case eVkHome:
            iNew = 0;
            break;
        case eVkEnd:
            iNew = n - 1;
            break;
        case eVkPrior:
            iNew = iFocus - (iRows - 1);
            break;
        case eVkNext:
            iNew = iFocus + (iRows - 1);
            break;
        case eVkReturn:
        {
            SNmHdr hdr;
            SendNotify(wnd, eNmReturn, hdr);
            return 0;
        }
        default:
            return 0;
        }
        // The clamp needs at least one row, or its upper limit would lie below its lower one.
        if (n > 0)
            ChooseRow(wnd, st, std::clamp(iNew, 0, n - 1), false);
        return 0;
    }
    case eWmLButtonDown:
    {
        if (!wnd.IsEnabled())
            return 0;
        if (model.GetFocus() != wnd.m_hWnd)
            model.SetFocus(wnd.m_hWnd);
        int const iRow = RowFromPoint(wnd, st, PointFromLParam(msg.m_lParam));
        ChooseRow(wnd, st, iRow, (msg.m_wParam & eMkControl) != 0);
        st.m_fCaptured = true;
        return 0;
    }
    case eWmLButtonUp:
    case eWmLButtonDblClk:
    {
        // A release counts as a click only after a press in this window; a double click is
        // reported in any case.
        if (msg.m_uMsg == eWmLButtonUp && !st.m_fCaptured)
            return 0;
        st.m_fCaptured = false;
        SPoint const pt = PointFromLParam(msg.m_lParam);
        SNmListView nm;
        // Taken from where the button is now, not from where it was pressed, and -1 outside the
        // rows, so the parent has to check it.
        nm.m_iItem = RowFromPoint(wnd, st, pt);
        nm.m_ptAction = pt;
        SendNotify(wnd, msg.m_uMsg == eWmLButtonUp ? eNmClick : eNmDblClk, nm.m_hdr);
        return 0;
    }
    case eWmMouseWheel:
        ScrollByWheel(wnd, st.m_iTop, n, ViewRows(wnd), msg.m_wParam);
        return 0;
    case eWmVScroll:
        ScrollByBar(wnd, st.m_iTop, n, ViewRows(wnd), msg);
        return 0;
    case eWmNotify:
    {
        // The header's click is the list view's column click.
        SNmHdr const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (pHdr && pHdr->m_hWndFrom == st.m_hHeader && pHdr->m_iCode == eHdnItemClick)
        {
            SNmListView nm;
            // The cast holds because SNmHeader begins with the header. The column goes out as the
            // subitem.
            nm.m_iSubItem = reinterpret_cast<SNmHeader const*>(pHdr)->m_iItem;
            SendNotify(wnd, eLvnColumnClick, nm.m_hdr);
        }
        return 0;
    }
    case eLvmGetItemCount:
        return n;
    case eLvmInsertItem:
    {
        SLvItem const* p = reinterpret_cast<SLvItem const*>(msg.m_lParam);
        // Only whole rows can be inserted; the texts of further columns are set afterwards with
        // eLvmSetItem or eLvmSetItemText.
        if (!p || p->m_iSubItem != 0 || p->m_iItem < 0)
            return -1;
        // An index past the end appends: 10 in a view of 3 rows gives 3, which is also the answer.
        int const iAt = std::min(p->m_iItem, n);
        SListViewRow row;
        row.m_texts.push_back((p->m_uMask & eLvifText) && p->m_pszText ? p->m_pszText : L"");
        if (p->m_uMask & eLvifParam)
            row.m_lParam = p->m_lParam;
        st.m_rows.insert(st.m_rows.begin() + iAt, row);
        // Applied once the row is in place and not copied into it, so that focus and single
        // selection leave the other rows and the parent is told.
        if (p->m_uMask & eLvifState)
            SetRowState(wnd, st, iAt, p->m_uState, p->m_uStateMask);
        wnd.Invalidate();
        return iAt;
    }
    case eLvmSetItem:
    case eLvmGetItem:
    {
        SLvItem* p = reinterpret_cast<SLvItem*>(msg.m_lParam);
        if (!p || p->m_iItem < 0 || p->m_iItem >= n || p->m_iSubItem < 0)
            return 0;
        SListViewRow& row = st.m_rows[static_cast<std::size_t>(p->m_iItem)];
        std::size_t const uSub = static_cast<std::size_t>(p->m_iSubItem);
        if (msg.m_uMsg == eLvmGetItem)
        {
            // A column for which the row has no text yet reads as empty.
            if (p->m_uMask & eLvifText)
                CopyText(uSub < row.m_texts.size() ? row.m_texts[uSub] : L"", p->m_pszText,
                         p->m_cchTextMax);
            if (p->m_uMask & eLvifParam)
                p->m_lParam = row.m_lParam;
            if (p->m_uMask & eLvifState)
                p->m_uState = row.m_uState & p->m_uStateMask;
            return 1;
        }
        if (p->m_uMask & eLvifText)
        {
            // The row grows up to the column asked for and never shrinks here: setting column 3 in
            // a row with one text makes four, the ones between being empty.
            row.m_texts.resize(std::max(row.m_texts.size(), uSub + 1));
            row.m_texts[uSub] = p->m_pszText ? p->m_pszText : L"";
        }
        if (p->m_uMask & eLvifParam)
            row.m_lParam = p->m_lParam;
        wnd.Invalidate();
        // Comes last, because it notifies the parent, whose code may change the rows and leave the
        // reference above dangling.
        if (p->m_uMask & eLvifState)
            SetRowState(wnd, st, p->m_iItem, p->m_uState, p->m_uStateMask);
        return 1;
    }
    case eLvmSetItemText:
    case eLvmGetItemText:
    {
        SLvItem* p = reinterpret_cast<SLvItem*>(msg.m_lParam);
        if (!p || !fValid || p->m_iSubItem < 0)
            return 0;
        SListViewRow& row = st.m_rows[static_cast<std::size_t>(i)];
        std::size_t const uSub = static_cast<std::size_t>(p->m_iSubItem);
        if (msg.m_uMsg == eLvmGetItemText)
            return CopyText(uSub < row.m_texts.size() ? row.m_texts[uSub] : L"", p->m_pszText,
                            p->m_cchTextMax);
        row.m_texts.resize(std::max(row.m_texts.size(), uSub + 1));
        row.m_texts[uSub] = p->m_pszText ? p->m_pszText : L"";
        wnd.Invalidate();
        return 1;
    }
    case eLvmDeleteItem:
    {
        if (!fValid)
            return 0;
        // Sent while the row still exists, so the parent can use its lParam to free what belongs
        // to it.
        NotifyItem(wnd, eLvnDeleteItem, i, 0, 0, 0,
                   st.m_rows[static_cast<std::size_t>(i)].m_lParam);
        // Tested again, as the parent's code may have removed rows during the notice.
        if (i < static_cast<int>(st.m_rows.size()))
            st.m_rows.erase(st.m_rows.begin() + i);
        st.m_iTop = std::clamp(st.m_iTop, 0, std::max(0, static_cast<int>(st.m_rows.size()) - 1));
        wnd.Invalidate();
        return 1;
    }
    case eLvmDeleteAllItems:
        // One notice with an item of -1 stands for all rows; there is none for the single rows.
        NotifyItem(wnd, eLvnDeleteAllItems, -1, 0, 0, 0, 0);
        st.m_rows.clear();
        st.m_iTop = 0;
        wnd.Invalidate();
        return 1;
    case eLvmGetNextItem:
        return NextItem(st, i, static_cast<unsigned>(msg.m_lParam));
    case eLvmEnsureVisible:
        if (!fValid)
            return 0;
        EnsureVisible(wnd, st, i);
        return 1;
    case eLvmGetTopIndex:
        return st.m_iTop;
    case eLvmGetCountPerPage:
        return ViewRows(wnd);
    case eLvmSetItemState:
    {
        SLvItem const* p = reinterpret_cast<SLvItem const*>(msg.m_lParam);
        if (!p || (i != -1 && !fValid))
            return 0;
        SetRowState(wnd, st, i, p->m_uState, p->m_uStateMask);
        return 1;
    }
    case eLvmGetItemState:
        return fValid ? static_cast<TLResult>(st.m_rows[static_cast<std::size_t>(i)].m_uState &
                                              static_cast<unsigned>(msg.m_lParam))
                      : 0;
    case eLvmGetSelectedCount:
        return std::count_if(st.m_rows.begin(), st.m_rows.end(),
                             [](SListViewRow const& r)
                             { return (r.m_uState & eLvisSelected) != 0; });
    case eLvmSortItems:
    {
        // The function compares the rows' m_lParam values, not their texts or indexes, and gets
        // the wParam as its third argument. It mustn't ask the view for rows meanwhile, since the
        // sort is moving them.
        auto const pfn = reinterpret_cast<TLvCompare>(msg.m_lParam);
        if (!pfn)
            return 0;
        TLParam const lSort = static_cast<TLParam>(msg.m_wParam);
        // Rows move as a whole, so selection, focus and texts stay with them. Being stable, the
        // sort keeps equal rows in their former order, so sorting by one column and then another
        // combines both.
        std::stable_sort(st.m_rows.begin(), st.m_rows.end(),
                         [pfn, lSort](SListViewRow const& a, SListViewRow const& b)
                         { return pfn(a.m_lParam, b.m_lParam, lSort) < 0; });
        wnd.Invalidate();
        return 1;
    }
    case eLvmSetExtendedStyle:
    {
        std::uint32_t const uOld = st.m_uExStyle;
        // A mask of 0 means all bits. With old bits 1, mask 4 and value 4 the result is 5; with
        // mask 0 it is 4. The old bits are answered.
        std::uint32_t const uMask = msg.m_wParam ? static_cast<std::uint32_t>(msg.m_wParam) : ~0u;
        st.m_uExStyle = (uOld & ~uMask) | (static_cast<std::uint32_t>(msg.m_lParam) & uMask);
        wnd.Invalidate();
        return uOld;
    }
    case eLvmGetExtendedStyle:
        return st.m_uExStyle;
    case eLvmGetHeader:
        return st.m_hHeader;
    case eLvmSetSelectedColumn:
        st.m_iSelectedColumn = i;
        wnd.Invalidate();
        return 0;
    case eLvmInsertColumn:
    case eLvmSetColumn:
    {
        SLvColumn const* p = reinterpret_cast<SLvColumn const*>(msg.m_lParam);
        if (!p)
            return -1;
        SHdItem hd;
        ColumnToHeader(*p, hd);
        // A new column without a format still has to be marked as text; eLvmSetColumn skips this
        // so as not to overwrite the format already there.
        if (msg.m_uMsg == eLvmInsertColumn && (hd.m_uMask & eHdiFormat) == 0)
        {
            hd.m_uMask |= eHdiFormat;
            hd.m_iFmt = eHdfString;
        }
        // The header's answer is passed on as it is: the new index or -1 for an insertion, 1 or 0
        // for a change.
        return model.SendMessage(st.m_hHeader,
                                 msg.m_uMsg == eLvmInsertColumn ? eHdmInsertItem : eHdmSetItem,
                                 msg.m_wParam, reinterpret_cast<TLParam>(&hd));
    }
    case eLvmGetColumn:
    {
        SLvColumn* p = reinterpret_cast<SLvColumn*>(msg.m_lParam);
        CHeaderState* pHead = HeaderOf(wnd, st);
        if (!p || !pHead || i < 0 || i >= static_cast<int>(pHead->m_items.size()))
            return 0;
        SHeaderItem const& item = pHead->m_items[static_cast<std::size_t>(i)];
        if (p->m_uMask & eLvcfWidth)
            p->m_cx = item.m_cxy;
        if (p->m_uMask & eLvcfFmt)
            p->m_iFmt = item.m_iFmt & 0x3;
        if (p->m_uMask & eLvcfText)
            CopyText(item.m_sText, p->m_pszText, p->m_cchTextMax);
        return 1;
    }
    case eLvmGetColumnWidth:
    {
        CHeaderState* pHead = HeaderOf(wnd, st);
        if (!pHead || i < 0 || i >= static_cast<int>(pHead->m_items.size()))
            return 0;
        return pHead->m_items[static_cast<std::size_t>(i)].m_cxy;
    }
    case eLvmSetColumnWidth:
    {
        SHdItem hd;
        // With the width as the only mask bit, the header leaves text and format of the column
        // alone.
        hd.m_uMask = eHdiWidth;
        hd.m_cxy = static_cast<int>(msg.m_lParam);
        wnd.Invalidate();
        return model.SendMessage(st.m_hHeader, eHdmSetItem, msg.m_wParam,
                                 reinterpret_cast<TLParam>(&hd));
    }
    case eLvmDeleteColumn:
        // The header goes first and refuses an invalid index, so the rows are touched only when a
        // column really went.
        if (!model.SendMessage(st.m_hHeader, eHdmDeleteItem, msg.m_wParam))
            return 0;
        // Drops the same column's text from each row so that the later texts stay under their
        // columns. Rows with fewer texts have nothing to drop.
        for (SListViewRow& row : st.m_rows)
            if (i < static_cast<int>(row.m_texts.size()))
                row.m_texts.erase(row.m_texts.begin() + i);
        wnd.Invalidate();
        return 1;
    default:
        return DefWindowProc(wnd, msg);
    }
}

// Keeps the columns' widths, texts and formats for the list view and turns a press and release on
// one column into eHdnItemClick. Storing a width doesn't tell the list view anything but to
// repaint.
TLResult SWndProcs::HeaderProc(CWnd& wnd, SMessage const& msg)
{
    CHeaderState& st = KindState<CHeaderState>(wnd);
    int const n = static_cast<int>(st.m_items.size());
    int const i = Index(msg.m_wParam);
    bool const fValid = i >= 0 && i < n;
    switch (msg.m_uMsg)
    {
    case eHdmGetItemCount:
        return n;
    case eHdmInsertItem:
    case eHdmSetItem:
    {
        SHdItem const* p = reinterpret_cast<SHdItem const*>(msg.m_lParam);
        // The failure answers differ because 0 is a valid index for an insertion but means "no"
        // for a change.
        if (!p || i < 0 || (msg.m_uMsg == eHdmSetItem && !fValid))
            return msg.m_uMsg == eHdmSetItem ? 0 : -1;
        int const iAt = msg.m_uMsg == eHdmInsertItem ? std::min(i, n) : i;
        if (msg.m_uMsg == eHdmInsertItem)
            st.m_items.insert(st.m_items.begin() + iAt, SHeaderItem{});
        // Taken after the insertion, which may move the items in memory.
        SHeaderItem& item = st.m_items[static_cast<std::size_t>(iAt)];
        // No width is below 0, so the edges that HeaderItemFromX adds up never run backwards.
        if (p->m_uMask & eHdiWidth)
            item.m_cxy = std::max(0, p->m_cxy);
        if (p->m_uMask & eHdiText)
            item.m_sText = p->m_pszText ? p->m_pszText : L"";
        if (p->m_uMask & eHdiFormat)
            item.m_iFmt = p->m_iFmt;
        if (p->m_uMask & eHdiBitmap)
            item.m_uBitmap = p->m_uBitmap;
        wnd.Invalidate();
        // The parent is repainted too, as its rows are laid out by these columns.
        if (CWnd* pParent = wnd.GetParent())
            pParent->Invalidate();
        return msg.m_uMsg == eHdmInsertItem ? iAt : 1;
    }
    case eHdmGetItem:
    {
        SHdItem* p = reinterpret_cast<SHdItem*>(msg.m_lParam);
        if (!p || !fValid)
            return 0;
        SHeaderItem const& item = st.m_items[static_cast<std::size_t>(i)];
        if (p->m_uMask & eHdiWidth)
            p->m_cxy = item.m_cxy;
        if (p->m_uMask & eHdiText)
            CopyText(item.m_sText, p->m_pszText, p->m_cchTextMax);
        if (p->m_uMask & eHdiFormat)
            p->m_iFmt = item.m_iFmt;
        if (p->m_uMask & eHdiBitmap)
            p->m_uBitmap = item.m_uBitmap;
        return 1;
    }
    case eHdmDeleteItem:
        if (!fValid)
            return 0;
        // Removes the column only; the matching texts in the rows are dropped by the list view's
        // eLvmDeleteColumn, so deleting through the header directly leaves them in place.
        st.m_items.erase(st.m_items.begin() + i);
        wnd.Invalidate();
        return 1;
    case eWmLButtonDown:
        if ((wnd.m_uStyle & eHdsButtons) && wnd.IsEnabled())
        {
            // Becomes -1 for a press to the right of the last column, and the release then counts
            // for nothing.
            st.m_iPressed = HeaderItemFromX(st, PointFromLParam(msg.m_lParam).m_x);
            wnd.Invalidate();
        }
        return 0;
    case eWmLButtonUp:
    {
        int const iPressed = st.m_iPressed;
        // Cleared before anything else, so the press is over on each way out and also when the
        // parent's code runs during the notice.
        st.m_iPressed = -1;
        if (iPressed < 0)
            return 0;
        wnd.Invalidate();
        if (HeaderItemFromX(st, PointFromLParam(msg.m_lParam).m_x) != iPressed)
            return 0; // released elsewhere: no click
        SNmHeader nm;
        nm.m_iItem = iPressed;
        SendNotify(wnd, eHdnItemClick, nm.m_hdr);
        return 0;
    }
    default:
        return DefWindowProc(wnd, msg);
    }
}

// Finds a message's name by going through the table from the start and answers null for a number
// that isn't in it, so callers must allow for that. The names are string literals: they last as
// long as the program and mustn't be freed. A message added to the controls needs its own line
// here to be named.
char const* ListMessageName(unsigned int uMsg)
{
    struct SName
    {
        unsigned int m_uMsg;
        char const* m_pszName;
    };
    static SName const s_aNames[] = {
        {eLbAddString, "eLbAddString"},
        {eLbInsertString, "eLbInsertString"},
        {eLbDeleteString, "eLbDeleteString"},
        {eLbResetContent, "eLbResetContent"},
        {eLbSetSel, "eLbSetSel"},
        {eLbSetCurSel, "eLbSetCurSel"},
        {eLbGetSel, "eLbGetSel"},
        {eLbGetCurSel, "eLbGetCurSel"},
        {eLbGetText, "eLbGetText"},
        {eLbGetTextLen, "eLbGetTextLen"},
        {eLbGetCount, "eLbGetCount"},
        {eLbSelectString, "eLbSelectString"},
        {eLbGetTopIndex, "eLbGetTopIndex"},
        {eLbFindString, "eLbFindString"},
        {eLbGetSelCount, "eLbGetSelCount"},
        {eLbGetSelItems, "eLbGetSelItems"},
        {eLbSetTabStops, "eLbSetTabStops"},
        {eLbGetHorizontalExtent, "eLbGetHorizontalExtent"},
        {eLbSetHorizontalExtent, "eLbSetHorizontalExtent"},
        {eLbSetTopIndex, "eLbSetTopIndex"},
        {eLbGetItemRect, "eLbGetItemRect"},
        {eLbGetItemData, "eLbGetItemData"},
        {eLbSetItemData, "eLbSetItemData"},
        {eLbSetCaretIndex, "eLbSetCaretIndex"},
        {eLbGetCaretIndex, "eLbGetCaretIndex"},
        {eLbSetItemHeight, "eLbSetItemHeight"},
        {eLbGetItemHeight, "eLbGetItemHeight"},
        {eLbFindStringExact, "eLbFindStringExact"},
        {eLbItemFromPoint, "eLbItemFromPoint"},
        {eClbSetCheck, "eClbSetCheck"},
        {eClbGetCheck, "eClbGetCheck"},
        {eCbAddString, "eCbAddString"},
        {eCbDeleteString, "eCbDeleteString"},
        {eCbGetCount, "eCbGetCount"},
        {eCbGetCurSel, "eCbGetCurSel"},
        {eCbGetLbText, "eCbGetLbText"},
        {eCbGetLbTextLen, "eCbGetLbTextLen"},
        {eCbInsertString, "eCbInsertString"},
        {eCbResetContent, "eCbResetContent"},
        {eCbFindString, "eCbFindString"},
        {eCbSelectString, "eCbSelectString"},
        {eCbSetCurSel, "eCbSetCurSel"},
        {eCbShowDropDown, "eCbShowDropDown"},
        {eCbGetItemData, "eCbGetItemData"},
        {eCbSetItemData, "eCbSetItemData"},
        {eCbGetDroppedState, "eCbGetDroppedState"},
        {eCbFindStringExact, "eCbFindStringExact"},
        {eCbGetTopIndex, "eCbGetTopIndex"},
        {eCbSetTopIndex, "eCbSetTopIndex"},
        {eLvmGetItemCount, "eLvmGetItemCount"},
        {eLvmDeleteItem, "eLvmDeleteItem"},
        {eLvmDeleteAllItems, "eLvmDeleteAllItems"},
        {eLvmGetNextItem, "eLvmGetNextItem"},
        {eLvmEnsureVisible, "eLvmEnsureVisible"},
        {eLvmDeleteColumn, "eLvmDeleteColumn"},
        {eLvmGetColumnWidth, "eLvmGetColumnWidth"},
        {eLvmSetColumnWidth, "eLvmSetColumnWidth"},
        {eLvmGetHeader, "eLvmGetHeader"},
        {eLvmGetTopIndex, "eLvmGetTopIndex"},
        {eLvmGetCountPerPage, "eLvmGetCountPerPage"},
        {eLvmSetItemState, "eLvmSetItemState"},
        {eLvmGetItemState, "eLvmGetItemState"},
        {eLvmSortItems, "eLvmSortItems"},
        {eLvmGetSelectedCount, "eLvmGetSelectedCount"},
        {eLvmSetExtendedStyle, "eLvmSetExtendedStyle"},
        {eLvmGetExtendedStyle, "eLvmGetExtendedStyle"},
        {eLvmGetItem, "eLvmGetItem"},
        {eLvmSetItem, "eLvmSetItem"},
        {eLvmInsertItem, "eLvmInsertItem"},
        {eLvmGetColumn, "eLvmGetColumn"},
        {eLvmSetColumn, "eLvmSetColumn"},
        {eLvmInsertColumn, "eLvmInsertColumn"},
        {eLvmGetItemText, "eLvmGetItemText"},
        {eLvmSetItemText, "eLvmSetItemText"},
        {eLvmSetSelectedColumn, "eLvmSetSelectedColumn"},
        {eHdmGetItemCount, "eHdmGetItemCount"},
        {eHdmDeleteItem, "eHdmDeleteItem"},
        {eHdmGetItem, "eHdmGetItem"},
        {eHdmSetItem, "eHdmSetItem"},
        {eHdmInsertItem, "eHdmInsertItem"},
    };
    for (SName const& n : s_aNames)
        if (n.m_uMsg == uMsg)
            return n.m_pszName;
    return nullptr;
}
