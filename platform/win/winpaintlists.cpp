// How the list kinds look: rows of items with the selection in the highlight colour, the
// caret's focus rectangle, check boxes, the combo box's field and arrow, the report view's
// rows under its header, and the header's items with their sort marks.
#include "winlists.h"
#include "winpaint.h"

#include <algorithm>

namespace
{
constexpr TColorRef s_crBorder = MakeRgb(122, 122, 122);
constexpr TColorRef s_crInactiveSel = MakeRgb(217, 217, 217); // selection without the focus
constexpr TColorRef s_crSortedColumn = MakeRgb(247, 247, 247);
constexpr int s_iCellMargin = 6;

void UseFont(CWnd const& wnd, IDeviceContext& dc)
{
    dc.SelectFont(*wnd.GetModel().GetFontDesc(wnd.GetFont()));
}

bool HasFocus(CWnd const& wnd)
{
    // Compares handles, so the focus on a child, such as a combo box's edit part, does not count.
    return wnd.GetModel().GetFocus() == wnd.GetHandle();
}

// Light top and left, dark bottom and right (a raised face), or the other way round.
void Bevel(IDeviceContext& dc, SRect const& r, bool fRaised)
{
    TColorRef const crA = fRaised ? s_crLight : s_crShadow;
    TColorRef const crB = fRaised ? s_crShadow : s_crLight;
    dc.DrawLine({r.m_left, r.m_top}, {r.m_right, r.m_top}, crA);
    dc.DrawLine({r.m_left, r.m_top}, {r.m_left, r.m_bottom}, crA);
    dc.DrawLine({r.m_right - 1, r.m_top}, {r.m_right - 1, r.m_bottom}, crB);
    dc.DrawLine({r.m_left, r.m_bottom - 1}, {r.m_right, r.m_bottom - 1}, crB);
}

// A border as the list's style asks, and the colours of its face.
SCtlColor ListFrame(CWnd& wnd, IDeviceContext& dc)
{
    // The window is asked for its colours through a reflected message that fills this struct. An
    // answer of zero means none were given, and the struct is then reset so that anything half
    // written into it is dropped.
    SCtlColor colours;
    if (!wnd.GetModel().SendMessage(wnd.GetHandle(), eWmReflect + eWmCtlColor, 0,
                                    reinterpret_cast<TLParam>(&colours)))
        colours = SCtlColor{};
    SRect const rc = wnd.GetClientRect();
    if (wnd.GetExStyle() & eWsExClientEdge)
    {
        // Two nested sunken bevels make an edge two pixels thick. The client edge is tested first,
        // so a list with both styles shows no flat border.
        Bevel(dc, rc, false);
        Bevel(dc, SRect{rc.m_left + 1, rc.m_top + 1, rc.m_right - 1, rc.m_bottom - 1}, false);
    }
    else if (wnd.GetStyle() & eWsBorder)
        dc.FrameRect(rc, s_crBorder);
    // Clears the inside for the callers, which therefore fill only selected rows and special
    // columns.
    dc.FillRect(ListInnerRect(wnd), colours.m_crBackground);
    return colours;
}

// A triangle of horizontal lines, pointing up or down, centred on x.
void Triangle(IDeviceContext& dc, int x, int yTop, int iHalf, bool fUp, TColorRef cr)
{
    for (int k = 0; k <= iHalf; ++k)
    {
        // Half the width of line k. With iHalf 3 and pointing down, the four lines are 7, 5, 3 and
        // 1 pixels wide; pointing up, they come in the reverse order.
        int const w = fUp ? k : iHalf - k;
        dc.DrawLine({x - w, yTop + k}, {x + w + 1, yTop + k}, cr);
    }
}

// A text with tabs: each part starts at the first tab stop beyond the text before it
// (dialog units of the font), as the window system places them; past the last of several
// stops a part follows at once.
void TabbedText(CWnd const& wnd, IDeviceContext& dc, SRect const& r, std::wstring const& sText,
                std::vector<int> const& stops)
{
    unsigned const uFormat = eDtLeft | eDtVCenter | eDtSingleLine | eDtNoPrefix;
    // The kind is tested before the style because a combo box's style bits have other meanings
    // than a list box's. A combo box does get here: its dropped list is painted with the combo box
    // itself as wnd.
    if (wnd.GetKind() == EWndKind::eComboBox || (wnd.GetStyle() & eLbsUseTabStops) == 0 ||
        sText.find(L'\t') == std::wstring::npos)
    {
        dc.DrawText(r, sText, uFormat);
        return;
    }
    int const iAve = wnd.GetModel().GetFontDesc(wnd.GetFont())->m_iAveCharWidth;
    // Gives the x of the next stop beyond x. A horizontal dialog unit is a quarter of the average
    // character width, hence the division by 4.
    auto const stopX = [&](int x)
    {
        if (stops.size() > 1)
        {
            // Takes the first stop that lies beyond x, so the stops must be in ascending order.
            // With stops 40 and 80 and an average width of 6 they lie 60 and 120 pixels in, and a
            // text ending at 70 continues at 120.
            for (int const iStop : stops)
                if (r.m_left + iStop * iAve / 4 > x)
                    return r.m_left + iStop * iAve / 4;
            return x;
        }
        // A single stop, or 32 units when there is none, repeats across the row. With an average
        // width of 6 the default step is 48 pixels, so a text ending 50 pixels in continues at 96.
        // The lower bound of 1 prevents a division by zero.
        int const iStep = std::max(1, (stops.size() == 1 ? stops[0] : 32) * iAve / 4);
        return r.m_left + ((x - r.m_left) / iStep + 1) * iStep;
    };
    int x = r.m_left;
    std::size_t uStart = 0;
    for (;;)
    {
        std::size_t const uTab = sText.find(L'\t', uStart);
        // For the last part uTab is npos, so the count is far too large and substr cuts it to the
        // end of the text.
        std::wstring const sPart = sText.substr(uStart, uTab - uStart);
        dc.DrawText(SRect{x, r.m_top, r.m_right, r.m_bottom}, sPart, uFormat);
        if (uTab == std::wstring::npos)
            break;
        // Moves at least one pixel beyond the text just drawn, which matters past the last stop,
        // where stopX hands back the x it was given.
        x = std::max(stopX(x + dc.TextWidth(sPart)), x + dc.TextWidth(sPart) + 1);
        uStart = uTab + 1;
    }
}

void CheckBox(IDeviceContext& dc, SRect const& r, bool fChecked)
{
    // At most 13 pixels, less in low rows: a row of 16 gives a box of 13 placed one pixel down, a
    // row of 12 gives a box of 10.
    int const iSize = std::min(13, r.Height() - 2);
    int const x = r.m_left + 1;
    int const y = r.m_top + (r.Height() - iSize) / 2;
    SRect const rBox{x, y, x + iSize, y + iSize};
    dc.FillRect(rBox, s_crWindow);
    dc.FrameRect(rBox, s_crDarkShadow);
    // Under 7 pixels there is no room for a tick, so a checked box then looks like an unchecked
    // one.
    if (!fChecked || iSize < 7)
        return;
    // A tick of short vertical strokes: down to the left third, then up to the right.
    int const iLeft = x + 2;
    int const iLow = y + iSize - 4;
    int const iWidth = iSize - 4;
    for (int k = 0; k < iWidth; ++k)
    {
        // For a box of 13 the tick has 9 strokes and turns at k = 3: the strokes end at iLow - 3,
        // - 2, - 1, then iLow, then climb to iLow - 5 at k = 8.
        int const yBottom = k < iWidth / 3 ? iLow - (iWidth / 3 - k) : iLow - (k - iWidth / 3);
        dc.DrawLine({iLeft + k, yBottom - 2}, {iLeft + k, yBottom + 1}, s_crFrame);
    }
}

// Draws the rows for list boxes and for a combo box's dropped list. The caller must have cleared
// rInner, since unselected rows get no background here. iSelected counts only for single
// selection.
void PaintItems(CWnd& wnd, IDeviceContext& dc, CListBoxState const& st, SRect const& rInner,
                int iSelected, bool fFocus, TColorRef crText)
{
    // A height of zero would put all rows at the same y, and the test against the bottom edge
    // would not end the loop.
    int const h = std::max(1, ListItemHeight(wnd));
    // In a multiple-selection list each item carries its own flag and iSelected is ignored. Combo
    // boxes are ruled out by kind, as their style bits mean something else.
    bool const fMulti = (wnd.GetStyle() & (eLbsMultipleSel | eLbsExtendedSel)) != 0 &&
                        wnd.GetKind() != EWndKind::eComboBox;
    bool const fCheck = wnd.GetKind() == EWndKind::eCheckListBox;
    // Only a plain list box hands its rows to the owner; a check list box is drawn here whatever
    // its owner-draw bits say.
    bool const fOwnerDraw = wnd.GetKind() == EWndKind::eListBox &&
                            (wnd.GetStyle() & (eLbsOwnerDrawFixed | eLbsOwnerDrawVariable)) != 0;
    dc.SetClipRect(&rInner);
    int const n = static_cast<int>(st.m_items.size());
    for (int i = st.m_iTop; i < n; ++i)
    {
        int const y = rInner.m_top + (i - st.m_iTop) * h;
        // Tests the top of the row, so a row only partly in view is still drawn and the clip cuts
        // it.
        if (y >= rInner.m_bottom)
            break;
        SListItem const& item = st.m_items[static_cast<std::size_t>(i)];
        SRect rRow{rInner.m_left, y, rInner.m_right, y + h};
        bool const fSel = fMulti ? item.m_fSelected : i == iSelected;
        if (fOwnerDraw)
        {
            // The owner gets the row's rectangle, state and data and must draw everything in it,
            // selection and focus included, because the rest of the loop is skipped. The struct
            // lives on the stack, so its address must not be kept after the message.
            SDrawItem di;
            di.m_uCtlType = eOdtListBox;
            di.m_uCtlId = static_cast<unsigned>(wnd.GetDlgCtrlId());
            di.m_iItem = i;
            di.m_uAction = eOdaDrawEntire;
            di.m_uState = (fSel ? eOdsSelected : 0u) |
                          (fFocus && i == st.m_iCaret ? eOdsFocus : 0u) |
                          (wnd.IsEnabled() ? 0u : eOdsDisabled);
            di.m_hWndItem = wnd.GetHandle();
            di.m_pDC = &dc;
            di.m_rcItem = rRow;
            di.m_lItemData = item.m_lData;
            SendToOwner(wnd, eWmDrawItem, static_cast<TWParam>(wnd.GetDlgCtrlId()),
                        reinterpret_cast<TLParam>(&di));
            continue;
        }
        if (fCheck)
        {
            CheckBox(dc, rRow, item.m_iCheck != 0);
            // The box takes a column as wide as the row is high plus one pixel. The highlight,
            // text and focus rectangle all start right of it: 17 pixels in for a row of 16.
            rRow.m_left += h + 1;
        }
        if (fSel)
            dc.FillRect(rRow, s_crHighlight);
        UseFont(wnd, dc);
        // Must be set anew for each row, since the focus rectangle below changes the text colour.
        // A selected row has light text even in a disabled list.
        dc.SetTextColor(fSel ? s_crLight : crText);
        TabbedText(wnd, dc, SRect{rRow.m_left + 2, rRow.m_top, rRow.m_right, rRow.m_bottom},
                   item.m_sText, st.m_tabStops);
        // The caret is kept apart from the selection, so in a multiple-selection list the
        // rectangle can lie on an unselected row.
        if (fFocus && i == st.m_iCaret)
        {
            dc.SetTextColor(s_crFrame);
            dc.DrawFocusRect(rRow);
        }
    }
    // An empty list has no caret row, so the focus is shown where the first row would be.
    if (fFocus && n == 0 && !fOwnerDraw)
    {
        dc.SetTextColor(s_crFrame);
        dc.DrawFocusRect(SRect{rInner.m_left, rInner.m_top, rInner.m_right, rInner.m_top + h});
    }
    dc.SetClipRect(nullptr);
}

void PaintListBox(CWnd& wnd, IDeviceContext& dc)
{
    CListBoxState const* pSt = ListBoxStateOf(wnd);
    SCtlColor const colours = ListFrame(wnd, dc);
    // Without a state the window still has its frame and background, just no rows.
    if (!pSt)
        return;
    PaintItems(wnd, dc, *pSt, ListInnerRect(wnd), pSt->m_iCurSel, HasFocus(wnd),
               wnd.IsEnabled() ? colours.m_crText : s_crGrayText);
}

void PaintComboBox(CWnd& wnd, IDeviceContext& dc)
{
    CComboBoxState const* pSt = ComboBoxStateOf(wnd);
    SRect const rc = wnd.GetClientRect();
    SCtlColor const colours = ListFrame(wnd, dc);
    // The button is nearly square and grows no wider for a tall box. In a client area of 100 by 22
    // it covers 83 to 99 across and 1 to 21 down, with the arrow centred on x = 91.
    int const iArrow = std::min(rc.Height(), 17);
    SRect const rButton{rc.m_right - iArrow, rc.m_top + 1, rc.m_right - 1, rc.m_bottom - 1};
    bool const fDropped = pSt && pSt->m_fDropped;
    dc.FillRect(rButton, s_crButtonFace);
    Bevel(dc, rButton, !fDropped);
    Triangle(dc, (rButton.m_left + rButton.m_right) / 2, rc.m_top + rc.Height() / 2 - 2, 3, false,
             wnd.IsEnabled() ? s_crFrame : s_crGrayText);
    if (!pSt || pSt->m_hEdit != 0)
        return; // the edit part shows the text
    SRect const rText{rc.m_left + 3, rc.m_top + 3, rButton.m_left - 1, rc.m_bottom - 3};
    // While the list is down the field is drawn plain, without highlight or focus rectangle.
    bool const fFocus = HasFocus(wnd) && !fDropped;
    if (fFocus)
        dc.FillRect(rText, s_crHighlight);
    UseFont(wnd, dc);
    // The disabled state is tested first, so grey wins over the light text of a focused field.
    dc.SetTextColor(!wnd.IsEnabled() ? s_crGrayText : fFocus ? s_crLight : colours.m_crText);
    dc.DrawText(SRect{rText.m_left + 1, rText.m_top, rText.m_right, rText.m_bottom}, wnd.GetText(),
                eDtLeft | eDtVCenter | eDtSingleLine | eDtNoPrefix);
    if (fFocus)
    {
        dc.SetTextColor(s_crFrame);
        dc.DrawFocusRect(rText);
    }
}

void PaintComboList(CWnd& wnd, IDeviceContext& dc)
{
    SRect const rc = wnd.GetClientRect();
    dc.FillRect(rc, s_crWindow);
    dc.FrameRect(rc, s_crFrame);
    // The dropped list holds no items of its own: they are in the state of the combo box that owns
    // it. If that cannot be found, only the empty frame is drawn.
    CWnd* pCombo = wnd.GetModel().FromHandle(wnd.GetOwner() ? wnd.GetOwner()->GetHandle() : 0);
    CComboBoxState const* pSt = pCombo ? ComboBoxStateOf(*pCombo) : nullptr;
    if (!pSt)
        return;
    SRect const rInner{rc.m_left + 1, rc.m_top + 1, rc.m_right - 1, rc.m_bottom - 1};
    // Passing the combo box makes its font and item height apply to the rows. Focus is given as
    // false, so no row gets a focus rectangle.
    PaintItems(*pCombo, dc, *pSt, rInner, pSt->m_iCurSel, false, s_crFrame);
}

void PaintHeader(CWnd& wnd, IDeviceContext& dc)
{
    SRect const rc = wnd.GetClientRect();
    dc.FillRect(rc, s_crButtonFace);
    CHeaderState const* pSt = HeaderStateOf(wnd);
    if (!pSt)
        return;
    UseFont(wnd, dc);
    int x = rc.m_left;
    for (std::size_t i = 0; i < pSt->m_items.size(); ++i)
    {
        SHeaderItem const& item = pSt->m_items[i];
        SRect const r{x, rc.m_top, x + item.m_cxy, rc.m_bottom};
        // Moved on before the width test, so an item that is skipped does not upset the positions
        // of those after it.
        x = r.m_right;
        if (r.Width() <= 0)
            continue;
        bool const fPressed = pSt->m_iPressed == static_cast<int>(i);
        Bevel(dc, r, !fPressed);
        // Sort marks: the modern flags, or the older bitmaps (2011 ascending, 2012 descending).
        bool fMark = (item.m_iFmt & (eHdfSortUp | eHdfSortDown)) != 0;
        bool fUp = (item.m_iFmt & eHdfSortUp) != 0;
        // The bitmap is looked at only when neither sort flag is set, so the flags win when an
        // item has both.
        if (!fMark && (item.m_iFmt & eHdfBitmap) && item.m_uBitmap != 0)
        {
            fMark = true;
            fUp = item.m_uBitmap == 2012;
        }
        // Room kept free for the mark. In an item from 0 to 100 the text runs from 6 to 82 and the
        // mark is centred on 90, reaching from 87 to 93.
        int const iMarkWidth = fMark ? 12 : 0;
        SRect rText{r.m_left + s_iCellMargin, r.m_top, r.m_right - s_iCellMargin - iMarkWidth,
                    r.m_bottom};
        if (fPressed)
            rText = SRect{rText.m_left + 1, rText.m_top + 1, rText.m_right + 1, rText.m_bottom + 1};
        // The low two bits hold the alignment; masking keeps the sort and bitmap flags out of the
        // comparison. Anything but right or centre is drawn left.
        unsigned const uAlign = (item.m_iFmt & 0x3) == eHdfRight    ? eDtRight
                                : (item.m_iFmt & 0x3) == eHdfCenter ? eDtCenter
                                                                    : eDtLeft;
        // Keeps a long text out of the next item. It is lifted again at the end of each pass, or
        // the next item's bevel would be cut off.
        dc.SetClipRect(&r);
        dc.SetTextColor(s_crFrame);
        dc.DrawText(rText, item.m_sText, uAlign | eDtVCenter | eDtSingleLine | eDtNoPrefix);
        if (fMark)
            Triangle(dc, r.m_right - s_iCellMargin - 4, r.m_top + r.Height() / 2 - 2, 3, fUp,
                     s_crDarkShadow);
        dc.SetClipRect(nullptr);
    }
}

void PaintListView(CWnd& wnd, IDeviceContext& dc)
{
    SCtlColor const colours = ListFrame(wnd, dc);
    CListViewState const* pSt = ListViewStateOf(wnd);
    if (!pSt)
        return;
    // The list has no column widths of its own: widths, order and alignment are read from the
    // header control. Without the header's state no rows are drawn.
    CWnd const* pHeader = wnd.GetModel().FromHandle(pSt->m_hHeader);
    CHeaderState const* pHead = pHeader ? HeaderStateOf(*pHeader) : nullptr;
    SRect const rInner = ListInnerRect(wnd);
    SRect const rRows{rInner.m_left, rInner.m_top + HeaderHeight(wnd), rInner.m_right,
                      rInner.m_bottom};
    if (rRows.IsEmpty() || !pHead)
        return;
    int const h = std::max(1, ListItemHeight(wnd));
    bool const fFocus = HasFocus(wnd);
    // Without the focus a selection shows only if the style asks for it, and then in the inactive
    // colour.
    bool const fShowSel = fFocus || (wnd.GetStyle() & eLvsShowSelAlways) != 0;
    dc.SetClipRect(&rRows);
    // Painted before the rows, so that a selected row covers the band. A negative index means no
    // column is marked.
    if (pSt->m_iSelectedColumn >= 0)
    {
        int x = rRows.m_left;
        for (std::size_t c = 0; c < pHead->m_items.size(); ++c)
        {
            if (static_cast<int>(c) == pSt->m_iSelectedColumn)
                dc.FillRect(SRect{x, rRows.m_top, x + pHead->m_items[c].m_cxy, rRows.m_bottom},
                            s_crSortedColumn);
            x += pHead->m_items[c].m_cxy;
        }
    }
    UseFont(wnd, dc);
    int const n = static_cast<int>(pSt->m_rows.size());
    for (int i = pSt->m_iTop; i < n; ++i)
    {
        int const y = rRows.m_top + (i - pSt->m_iTop) * h;
        if (y >= rRows.m_bottom)
            break;
        SListViewRow const& row = pSt->m_rows[static_cast<std::size_t>(i)];
        // The row ends with its last column or at the edge of the view, whichever comes first.
        // Columns of 80 and 60 in a view 200 wide give a highlight and focus rectangle of 140.
        int xRight = rRows.m_left;
        for (SHeaderItem const& col : pHead->m_items)
            xRight += col.m_cxy;
        SRect const rRow{rRows.m_left, y, std::min(xRight, rRows.m_right), y + h};
        bool const fSel = fShowSel && (row.m_uState & eLvisSelected) != 0;
        if (fSel)
            dc.FillRect(rRow, fFocus ? s_crHighlight : s_crInactiveSel);
        // Light text is used only on the strong highlight; on the pale inactive selection the
        // normal colour stays readable. Set for each row, as the focus rectangle changes it.
        dc.SetTextColor(!wnd.IsEnabled() ? s_crGrayText
                        : fSel && fFocus ? s_crLight
                                         : colours.m_crText);
        int x = rRows.m_left;
        for (std::size_t c = 0; c < pHead->m_items.size(); ++c)
        {
            SHeaderItem const& col = pHead->m_items[c];
            SRect const rCell{x + s_iCellMargin, y, x + col.m_cxy - s_iCellMargin, y + h};
            // Advanced before the test below, so that a skipped cell still takes up its column.
            x += col.m_cxy;
            // A row may hold fewer texts than there are columns. A column of 12 pixels or less has
            // nothing left between its two margins of 6.
            if (c >= row.m_texts.size() || rCell.IsEmpty())
                continue;
            unsigned const uAlign = (col.m_iFmt & 0x3) == eHdfRight    ? eDtRight
                                    : (col.m_iFmt & 0x3) == eHdfCenter ? eDtCenter
                                                                       : eDtLeft;
            dc.DrawText(rCell, row.m_texts[c], uAlign | eDtVCenter | eDtSingleLine | eDtNoPrefix);
        }
        if (fFocus && (row.m_uState & eLvisFocused))
        {
            dc.SetTextColor(s_crFrame);
            dc.DrawFocusRect(rRow);
        }
    }
    dc.SetClipRect(nullptr);
}
} // namespace

void PaintListWindow(CWnd& wnd, IDeviceContext& dc)
{
    // Kinds not named here are left undrawn, without even a background.
    switch (wnd.GetKind())
    {
    case EWndKind::eListBox:
    case EWndKind::eCheckListBox:
        PaintListBox(wnd, dc);
        break;
    case EWndKind::eComboBox:
        PaintComboBox(wnd, dc);
        break;
    case EWndKind::eComboList:
        PaintComboList(wnd, dc);
        break;
    case EWndKind::eListView:
        PaintListView(wnd, dc);
        break;
    case EWndKind::eHeader:
        PaintHeader(wnd, dc);
        break;
    default:
        break;
    }
}
