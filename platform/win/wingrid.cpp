/*
 * Runs a grid control: a table of cells with fixed rows and columns, one focus cell and at most
 * one edit in progress. Keys and clicks reach CGridCtrl::WindowProc, which moves the focus cell or
 * calls EditCell, and the cell opens a child window as its editor. The editor ends when it loses
 * the keyboard focus: it notifies the grid, which validates and stores the text, and the editor's
 * window later closes and deletes its object. m_edit and m_hInPlace name the running edit, and a
 * report that does not match them is ignored.
 */
#include "wingrid.h"

#include "windc.h"
#include "winlists.h"
#include "winpaint.h"
#include "winprocs.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int s_iListRows = 6; // options a combo cell's dropped list shows at once

bool IsMoveKey(unsigned int uVk)
{
    switch (uVk)
    {
    case eVkUp:
    case eVkDown:
    case eVkLeft:
    case eVkRight:
    case eVkPrior:
    case eVkNext:
        return true;
    default:
        return false;
    }
}
} // namespace

TLResult SWndProcs::GridProc(CWnd& wnd, SMessage const& msg)
{
    // A grid window without its object: the dialog manager's answer of a grid, nothing else.
    if (msg.m_uMsg == eWmGetDlgCode)
        return eDlgcWantArrows | eDlgcWantChars;
    return DefWindowProc(wnd, msg);
}

// Finds the grid object among the window's hooks, searching from the last to the first; null when
// none of them is a CGridCtrl.
CGridCtrl* GridCtrlOf(CWnd const& wnd)
{
    auto const& hooks = wnd.GetHooks();
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (auto* p = dynamic_cast<CGridCtrl*>(*it))
            return p;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Cells

void CGridCellBase::CopyFrom(CGridCellBase const& other)
{
    // Only these shared properties are carried over. What a derived cell adds, such as a text
    // limit or a list of options, has to be set again on the new cell.
    SetText(other.GetText());
    SetState(other.GetState());
    SetFormat(other.GetFormat());
    SetTextClr(other.GetTextClr());
    SetBackClr(other.GetBackClr());
}

std::unique_ptr<CGridInPlaceEdit> CGridCell::MakeEditor(int iRow, int iColumn, unsigned int uKey)
{
    return std::make_unique<CGridInPlaceEdit>(iRow, iColumn, m_sText, uKey, m_iTextLimit);
}

bool CGridCell::Edit(int iRow, int iColumn, SRect const& rect, unsigned int uKey)
{
    // A cell outside a grid has no window to put an editor in, and a null editor counts as a
    // refusal to edit.
    std::unique_ptr<CGridInPlaceEdit> pEdit = m_pGrid ? MakeEditor(iRow, iColumn, uKey) : nullptr;
    if (!pEdit)
        return false;
    // Set before Open, because opening moves the focus and may already run the edit to its end;
    // set afterwards, it would mark an edit that is over.
    m_fEditing = true;
    if (!pEdit->Open(*m_pGrid, rect, GetFormat()))
    {
        m_fEditing = false;
        return false;
    }
    pEdit.release(); // its window owns it
    return true;
}

bool CGridCellCombo::Edit(int iRow, int iColumn, SRect const& rect, unsigned int uKey)
{
    if (!m_pGrid)
        return false;
    auto pList = std::make_unique<CGridInPlaceList>(iRow, iColumn, m_sText, uKey, m_options);
    m_fEditing = true;
    if (!pList->Open(*m_pGrid, rect))
    {
        m_fEditing = false;
        return false;
    }
    // Open returned true, so the window owns the object and may even have deleted it already.
    // release() only drops the pointer and does not touch the object.
    pList.release();
    return true;
}

// ---------------------------------------------------------------------------------------
// In-place editors

CGridInPlaceWnd::CGridInPlaceWnd(int iRow, int iColumn, std::wstring sInitial, unsigned int uKey)
    : m_iRow(iRow), m_iColumn(iColumn), m_sInitial(std::move(sInitial)), m_uFirstKey(uKey)
{
}

// Creates the editor's window as a child of the grid and gives it the focus. False means that no
// window was made and the caller still owns this object; true means that the window owns it, even
// if both are gone by the time of the return.
bool CGridInPlaceWnd::OpenWindow(CGridCtrl& grid, SCreateParams params)
{
    CWnd* pGrid = grid.GetSafeWnd();
    if (!pGrid)
        return false;
    CWinModel& model = pGrid->GetModel();
    m_hGrid = pGrid->GetHandle();
    params.m_iId = s_iInPlaceId;
    params.m_uStyle |= eWsChild | eWsVisible;
    params.m_hParent = m_hGrid;
    if (!CreateWindow(model, params))
        return false;
    // Until this is set, eWmNcDestroy does not delete the object, so a creation that fails halfway
    // leaves it to the caller's unique_ptr.
    m_fOwnedByWindow = true;
    TWndHandle const h = GetSafeHwnd();
    // The grid must know the handle before the focus moves: OnEndInPlaceEdit compares it with the
    // sender and would drop the report of an edit that ends at once.
    grid.m_hInPlace = h;
    // From here a handler may take the window, and this object with it: look before each step.
    if (CWnd* p = model.FromHandle(h))
        OnCreated(*p);
    if (!model.FromHandle(h))
        return true;
    model.SetFocus(h);
    if (CWnd* p = model.FromHandle(h))
        OnFocused(*p);
    return true;
}

void CGridInPlaceWnd::EndByKey(CWnd& wnd, unsigned int uKey)
{
    // The key is stored first, since SetFocus brings eWmKillFocus to this window and EndEdit then
    // reads m_uLastKey for its report.
    m_uLastKey = uKey;
    wnd.GetModel().SetFocus(m_hGrid);
}

void CGridInPlaceWnd::EndEdit(CWnd& wnd, TWndHandle hFocusTo)
{
    // Losing the focus can happen more than once before the posted close arrives; the flag lets
    // only the first time report to the grid.
    if (m_fEnded)
        return;
    m_fEnded = true;
    CWinModel& model = wnd.GetModel();
    TWndHandle const h = wnd.GetHandle();
    // The record lives on the stack, which is enough because SendMessage returns only after the
    // grid has handled it. A receiver that needs the text later has to copy it.
    SNmGridEndEdit nm;
    nm.m_hdr = SNmHdr{h, static_cast<std::uintptr_t>(wnd.GetDlgCtrlId()), eLvnEndLabelEdit};
    nm.m_iRow = m_iRow;
    nm.m_iColumn = m_iColumn;
    nm.m_sText = wnd.GetText();
    nm.m_uLastKey = m_uLastKey;
    nm.m_hFocusTo = hFocusTo;
    // The grid's answer may take this window: only the locals are used after it.
    model.SendMessage(m_hGrid, eWmNotify, nm.m_hdr.m_uIdFrom, reinterpret_cast<TLParam>(&nm));
    // Posted rather than sent, because this runs inside the window's own eWmKillFocus handling,
    // and the window should not go away beneath it.
    model.PostMessage(h, eWmClose);
}

TLResult CGridInPlaceWnd::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmGetDlgCode:
        // Enter, Escape and Tab end the edit, so the dialog manager leaves them alone.
        return next(msg) | eDlgcWantAllKeys | eDlgcWantTab | eDlgcWantArrows | eDlgcWantChars;
    case eWmChar:
        switch (msg.m_wParam)
        {
        case eVkEscape:
            // The old content is put back before the edit ends, so the report carries the initial
            // text; the grid also skips storing when the last key is Escape.
            RestoreInitial(wnd);
            EndByKey(wnd, eVkEscape);
            return 0;
        case eVkTab:
        case eVkReturn:
            EndByKey(wnd, static_cast<unsigned int>(msg.m_wParam));
            return 0;
        default:
            return next(msg);
        }
    case eWmKillFocus:
    {
        TLResult const r = next(msg);
        EndEdit(wnd, static_cast<TWndHandle>(msg.m_wParam));
        // Only the local result is used here, as the grid's answer to EndEdit may have destroyed
        // the window and this object.
        return r;
    }
    case eWmNcDestroy:
    {
        // The rest of the chain runs first, because nothing of this object may be used after the
        // delete.
        TLResult const r = next(msg);
        if (m_fOwnedByWindow)
            delete this;
        return r;
    }
    default:
        return next(msg);
    }
}

CGridInPlaceEdit::CGridInPlaceEdit(int iRow, int iColumn, std::wstring sInitial, unsigned int uKey,
                                   int iLimit)
    : CGridInPlaceWnd(iRow, iColumn, std::move(sInitial), uKey), m_iLimit(iLimit)
{
}

// Carries the cell's alignment over to the edit control. Right wins when both alignment bits are
// set, and left is what remains when neither is.
std::uint32_t CGridInPlaceEdit::EditStyle(unsigned int uFormat)
{
    std::uint32_t uStyle = eWsChild | eWsVisible | eWsBorder | eEsAutoHScroll;
    if (uFormat & eDtRight)
        uStyle |= eEsRight;
    else if (uFormat & eDtCenter)
        uStyle |= eEsCenter;
    return uStyle;
}

bool CGridInPlaceEdit::Open(CGridCtrl& grid, SRect const& rect, unsigned int uFormat)
{
    SCreateParams params;
    params.m_eKind = EWndKind::eEdit;
    params.m_uStyle = EditStyle(uFormat);
    params.m_sText = m_sInitial;
    params.m_rect = rect;
    m_rcEdit = rect;
    return OpenWindow(grid, params);
}

void CGridInPlaceEdit::OnCreated(CWnd& wnd)
{
    // A negative limit is passed as zero, since a cast to the unsigned parameter would turn it
    // into a huge number.
    wnd.SendMessage(eEmLimitText, static_cast<TWParam>(std::max(0, m_iLimit)));
}

// Places the caret according to what began the edit. With "12" in the cell, a click, Enter or F2
// puts the caret after the 2, Backspace leaves "1", and typing 7 replaces the whole text with "7".
// Tab and Space only select everything.
void CGridInPlaceEdit::OnFocused(CWnd& wnd)
{
    auto const n = static_cast<TWParam>(wnd.GetText().size());
    bool const fPress = (m_uFirstKey & s_uGridKeyPress) != 0;
    unsigned int const uCode = m_uFirstKey & ~s_uGridKeyPress;
    // F2 counts only with the key-press flag, because its key code 0x71 is also the character "q";
    // a typed q must go on to replace the text.
    if (m_uFirstKey == s_uVkLButton || uCode == eVkReturn || (fPress && uCode == eVkF2))
    {
        wnd.SendMessage(eEmSetSel, n, static_cast<TLParam>(n));
        return;
    }
    if (uCode == eVkBack)
    {
        wnd.SendMessage(eEmSetSel, n, static_cast<TLParam>(n));
        // Posted, so the character is handled as ordinary input after the editor has finished
        // opening.
        wnd.PostMessage(eWmChar, eVkBack, 1);
        return;
    }
    wnd.SendMessage(eEmSetSel, 0, -1);
    bool const fSelectOnly = fPress || uCode == eVkTab || uCode == eVkSpace;
    if (!fSelectOnly)
        wnd.PostMessage(eWmChar, uCode, 1); // replaces the selection
}

void CGridInPlaceEdit::RestoreInitial(CWnd& wnd)
{
    wnd.SetWindowText(m_sInitial);
}

CGridInPlaceList::CGridInPlaceList(int iRow, int iColumn, std::wstring sInitial, unsigned int uKey,
                                   std::vector<std::wstring> options)
    : CGridInPlaceWnd(iRow, iColumn, std::move(sInitial), uKey), m_options(std::move(options))
{
}

// Opens a drop-down list over the cell. Its height is the cell's plus 1 to 6 option lines plus 2:
// a cell 19 high with 3 options and a line height of 13 gives 19 + 39 + 2 = 60. Ten options are
// sized as six, and an empty list still gets one line.
bool CGridInPlaceList::Open(CGridCtrl& grid, SRect const& rect)
{
    CWnd* pGrid = grid.GetSafeWnd();
    if (!pGrid)
        return false;
    int const iRows = std::clamp(static_cast<int>(m_options.size()), 1, s_iListRows);
    int const iLine = pGrid->GetModel().GetFontDesc(pGrid->GetFont())->m_iHeight;
    SCreateParams params;
    params.m_eKind = EWndKind::eComboBox;
    params.m_uStyle = eCbsDropDownList | eWsVScroll;
    // The height holds the field and its dropped list.
    params.m_rect = SRect{rect.m_left, rect.m_top, rect.m_right,
                          rect.m_top + rect.Height() + iRows * iLine + 2};
    return OpenWindow(grid, params);
}

void CGridInPlaceList::OnCreated(CWnd& wnd)
{
    for (std::wstring const& s : m_options)
        wnd.SendMessage(eCbAddString, 0, reinterpret_cast<TLParam>(s.c_str()));
    // The options must be in the list before this, since it selects the initial text by searching
    // them.
    RestoreInitial(wnd);
}

// A click drops the list at once. A typed character is passed on to choose an option; Enter and F2
// carry the key-press flag and Backspace lies below 0x20, so these only give the list the focus.
void CGridInPlaceList::OnFocused(CWnd& wnd)
{
    if (m_uFirstKey == s_uVkLButton)
        wnd.SendMessage(eCbShowDropDown, 1);
    else if ((m_uFirstKey & s_uGridKeyPress) == 0 && m_uFirstKey >= 0x20)
        wnd.PostMessage(eWmChar, m_uFirstKey, 1); // the next option beginning with it
}

void CGridInPlaceList::RestoreInitial(CWnd& wnd)
{
    // A start index of -1 searches from the first option. Without an exact match the result is -1,
    // and selecting -1 leaves the list with no selection.
    TLResult const i = wnd.SendMessage(eCbFindStringExact, static_cast<TWParam>(-1),
                                       reinterpret_cast<TLParam>(m_sInitial.c_str()));
    wnd.SendMessage(eCbSetCurSel, static_cast<TWParam>(i));
}

// ---------------------------------------------------------------------------------------
// CGridCtrl

CGridCtrl::CGridCtrl(int iRows, int iColumns, int iFixedRows, int iFixedColumns)
    : m_defaultCell(CellType<CGridCell>()), m_crText(s_crFrame), m_crTextBk(s_crWindow),
      m_crFixedText(s_crFrame), m_crFixedBk(s_crButtonFace)
{
    // Columns come before rows so that each new row is created at its full width. The fixed counts
    // come last, as they mark cells that must exist.
    SetColumnCount(iColumns);
    SetRowCount(iRows);
    SetFixedRowCount(iFixedRows);
    SetFixedColumnCount(iFixedColumns);
}

CGridCtrl::~CGridCtrl()
{
    DetachWindow();
}

// Parts the object from its window, which itself stays alive. Without a window there is nothing to
// do, so a second call is harmless.
void CGridCtrl::DetachWindow()
{
    if (!GetSafeHwnd())
        return;
    CWinModel* pModel = GetModel();
    TWndHandle const hInPlace = m_hInPlace;
    // The hook is removed before the editor is destroyed, so whatever the editor reports as it
    // goes no longer reaches this object. The model and the handle are read beforehand, while the
    // grid still has its window.
    UnsubclassWindow();
    if (pModel->FromHandle(hInPlace))
        pModel->DestroyWindow(hInPlace);
}

bool CGridCtrl::Create(CWinModel& model, TWndHandle hParent, int iId, SRect const& rect,
                       std::uint32_t uStyle)
{
    SCreateParams params;
    params.m_eKind = EWndKind::eGrid;
    params.m_iId = iId;
    params.m_uStyle = uStyle | eWsChild;
    params.m_rect = rect;
    params.m_hParent = hParent;
    params.m_sClassName = s_szGridClass;
    return CreateWindow(model, params);
}

// Makes a cell for a position that need not exist yet: the indexes serve only to work out its
// fixed bits. An unset factory, or one that returns null, falls back to a plain CGridCell.
std::unique_ptr<CGridCellBase> CGridCtrl::MakeCell(int iRow, int iColumn)
{
    std::unique_ptr<CGridCellBase> pCell = m_defaultCell ? m_defaultCell() : nullptr;
    if (!pCell)
        pCell = std::make_unique<CGridCell>();
    pCell->m_pGrid = this;
    unsigned int uFixed = 0;
    if (iRow < m_iFixedRows)
        uFixed |= eGvisFixed | eGvisFixedRow;
    if (iColumn < m_iFixedColumns)
        uFixed |= eGvisFixed | eGvisFixedCol;
    pCell->SetState(uFixed);
    return pCell;
}

// Brings the cells' fixed bits into line with the current counts and leaves their other state bits
// alone. A cell in both a fixed row and a fixed column gets all three bits.
void CGridCtrl::MarkFixedStates()
{
    unsigned int const uMask = eGvisFixed | eGvisFixedRow | eGvisFixedCol;
    for (int r = 0; r < GetRowCount(); ++r)
        for (int c = 0; c < m_iColumns; ++c)
        {
            unsigned int uFixed = 0;
            if (r < m_iFixedRows)
                uFixed |= eGvisFixed | eGvisFixedRow;
            if (c < m_iFixedColumns)
                uFixed |= eGvisFixed | eGvisFixedCol;
            CGridCellBase& cell =
                *m_cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            cell.SetState((cell.GetState() & ~uMask) | uFixed);
        }
    // A fixed cell cannot hold the focus, so a focus that the new counts have covered is dropped.
    if (CGridCellBase const* p = GetCell(m_focus.m_iRow, m_focus.m_iColumn); p && p->IsFixed())
        m_focus = SCellId{};
}

// Grows or shrinks the table at its end; the remaining rows keep their cells and heights. Going
// from 5 rows to 3 drops rows 3 and 4, lowers a fixed count above 3 to 3, and clears a focus that
// was in a dropped row. A negative count changes nothing.
bool CGridCtrl::SetRowCount(int iRows)
{
    if (iRows < 0)
        return false;
    // The edit ends while its cell still exists, because ending it stores the text in that cell.
    if (m_edit.m_iRow >= iRows)
        EndEditing();
    auto const n = static_cast<std::size_t>(iRows);
    m_cells.resize(std::min(n, m_cells.size()));
    while (m_cells.size() < n)
    {
        int const r = GetRowCount();
        std::vector<std::unique_ptr<CGridCellBase>> row;
        for (int c = 0; c < m_iColumns; ++c)
            row.push_back(MakeCell(r, c));
        m_cells.push_back(std::move(row));
    }
    // A height of 0 stands for the default, which GetRowHeight works out when asked.
    m_rowHeights.resize(n, 0);
    m_iFixedRows = std::min(m_iFixedRows, iRows);
    if (m_focus.m_iRow >= iRows)
        m_focus = SCellId{};
    Invalidate();
    return true;
}

bool CGridCtrl::SetColumnCount(int iColumns)
{
    if (iColumns < 0)
        return false;
    if (m_edit.m_iColumn >= iColumns)
        EndEditing();
    auto const n = static_cast<std::size_t>(iColumns);
    for (std::size_t r = 0; r < m_cells.size(); ++r)
    {
        auto& row = m_cells[r];
        row.resize(std::min(n, row.size()));
        while (row.size() < n)
            row.push_back(MakeCell(static_cast<int>(r), static_cast<int>(row.size())));
    }
    m_columnWidths.resize(n, 0);
    // MakeCell took each new column's index from the growing row, so the member can wait until all
    // rows have the new width.
    m_iColumns = iColumns;
    m_iFixedColumns = std::min(m_iFixedColumns, iColumns);
    if (m_focus.m_iColumn >= iColumns)
        m_focus = SCellId{};
    Invalidate();
    return true;
}

bool CGridCtrl::SetFixedRowCount(int iFixedRows)
{
    if (iFixedRows < 0)
        return false;
    // More fixed rows than rows enlarges the grid. The new count is stored only afterwards,
    // because SetRowCount works with the old one; MarkFixedStates then corrects the cells just
    // made.
    if (iFixedRows > GetRowCount())
        SetRowCount(iFixedRows);
    m_iFixedRows = iFixedRows;
    MarkFixedStates();
    Invalidate();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int iFixedColumns)
{
    if (iFixedColumns < 0)
        return false;
    if (iFixedColumns > m_iColumns)
        SetColumnCount(iFixedColumns);
    m_iFixedColumns = iFixedColumns;
    MarkFixedStates();
    Invalidate();
    return true;
}

// Zero is accepted and restores the default height, so it cannot be used to hide a row.
// SetColumnWidth treats zero in the same way.
bool CGridCtrl::SetRowHeight(int iRow, int iHeight)
{
    if (iRow < 0 || iRow >= GetRowCount() || iHeight < 0)
        return false;
    m_rowHeights[static_cast<std::size_t>(iRow)] = iHeight;
    Invalidate();
    return true;
}

bool CGridCtrl::SetColumnWidth(int iColumn, int iWidth)
{
    if (iColumn < 0 || iColumn >= m_iColumns || iWidth < 0)
        return false;
    m_columnWidths[static_cast<std::size_t>(iColumn)] = iWidth;
    Invalidate();
    return true;
}

// The font's line height plus 6, or 13 + 6 = 19 before there is a window. As it is not stored,
// rows without a height of their own follow a change of font.
int CGridCtrl::DefaultRowHeight() const
{
    CWnd const* pWnd = GetSafeWnd();
    int const iLine = pWnd ? pWnd->GetModel().GetFontDesc(pWnd->GetFont())->m_iHeight : 13;
    return iLine + 6;
}

int CGridCtrl::DefaultColumnWidth() const
{
    CWnd const* pWnd = GetSafeWnd();
    int const iAve = pWnd ? pWnd->GetModel().GetFontDesc(pWnd->GetFont())->m_iAveCharWidth : 6;
    // Room for twelve average characters, or 6 * 12 = 72 without a window.
    return iAve * 12;
}

int CGridCtrl::GetRowHeight(int iRow) const
{
    if (iRow < 0 || iRow >= GetRowCount())
        return 0;
    int const h = m_rowHeights[static_cast<std::size_t>(iRow)];
    return h > 0 ? h : DefaultRowHeight();
}

int CGridCtrl::GetColumnWidth(int iColumn) const
{
    if (iColumn < 0 || iColumn >= m_iColumns)
        return 0;
    int const w = m_columnWidths[static_cast<std::size_t>(iColumn)];
    return w > 0 ? w : DefaultColumnWidth();
}

bool CGridCtrl::IsValid(int iRow, int iColumn) const
{
    return iRow >= 0 && iRow < GetRowCount() && iColumn >= 0 && iColumn < m_iColumns;
}

CGridCellBase* CGridCtrl::GetCell(int iRow, int iColumn) const
{
    if (!IsValid(iRow, iColumn))
        return nullptr;
    return m_cells[static_cast<std::size_t>(iRow)][static_cast<std::size_t>(iColumn)].get();
}

// Replaces a cell by one of another kind, keeping its text, state, format and colours. An edit of
// that cell ends first, even when the factory then returns null and the old cell stays.
bool CGridCtrl::SetCellType(int iRow, int iColumn, TCellFactory const& factory)
{
    if (!IsValid(iRow, iColumn) || !factory)
        return false;
    if (m_edit == SCellId{iRow, iColumn})
        EndEditing();
    std::unique_ptr<CGridCellBase> pCell = factory();
    if (!pCell)
        return false;
    auto& slot = m_cells[static_cast<std::size_t>(iRow)][static_cast<std::size_t>(iColumn)];
    pCell->m_pGrid = this;
    // The old cell must still be in its slot here, as it is the source of the copy. Its state
    // brings the fixed and focus bits along.
    pCell->CopyFrom(*slot);
    slot = std::move(pCell);
    Invalidate();
    return true;
}

// Common path of the SetItem functions: looks the cell up, applies the change and asks for a
// repaint. False means that there is no such cell and nothing was changed.
template <class TFn> bool CGridCtrl::ChangeCell(int iRow, int iColumn, TFn fn)
{
    CGridCellBase* pCell = GetCell(iRow, iColumn);
    if (!pCell)
        return false;
    fn(*pCell);
    RedrawCell(iRow, iColumn);
    return true;
}

bool CGridCtrl::SetItemText(int iRow, int iColumn, std::wstring const& sText)
{
    return ChangeCell(iRow, iColumn, [&](CGridCellBase& cell) { cell.SetText(sText); });
}

// Replaces the whole state, including the fixed, focus and read-only bits. To add one bit, combine
// it with GetItemState first.
bool CGridCtrl::SetItemState(int iRow, int iColumn, unsigned int uState)
{
    return ChangeCell(iRow, iColumn, [&](CGridCellBase& cell) { cell.SetState(uState); });
}

bool CGridCtrl::SetItemFormat(int iRow, int iColumn, unsigned int uFormat)
{
    return ChangeCell(iRow, iColumn, [&](CGridCellBase& cell) { cell.SetFormat(uFormat); });
}

bool CGridCtrl::SetItemBkColour(int iRow, int iColumn, TColorRef cr)
{
    return ChangeCell(iRow, iColumn, [&](CGridCellBase& cell) { cell.SetBackClr(cr); });
}

bool CGridCtrl::SetItemFgColour(int iRow, int iColumn, TColorRef cr)
{
    return ChangeCell(iRow, iColumn, [&](CGridCellBase& cell) { cell.SetTextClr(cr); });
}

std::wstring CGridCtrl::GetItemText(int iRow, int iColumn) const
{
    CGridCellBase const* pCell = GetCell(iRow, iColumn);
    return pCell ? pCell->GetText() : std::wstring();
}

unsigned int CGridCtrl::GetItemState(int iRow, int iColumn) const
{
    CGridCellBase const* pCell = GetCell(iRow, iColumn);
    return pCell ? pCell->GetState() : 0;
}

unsigned int CGridCtrl::GetItemFormat(int iRow, int iColumn) const
{
    CGridCellBase const* pCell = GetCell(iRow, iColumn);
    return pCell ? pCell->GetFormat() : 0;
}

TColorRef CGridCtrl::GetItemBkColour(int iRow, int iColumn) const
{
    CGridCellBase const* pCell = GetCell(iRow, iColumn);
    return pCell ? pCell->GetBackClr() : s_crGridDefault;
}

TColorRef CGridCtrl::GetItemFgColour(int iRow, int iColumn) const
{
    CGridCellBase const* pCell = GetCell(iRow, iColumn);
    return pCell ? pCell->GetTextClr() : s_crGridDefault;
}

void CGridCtrl::SetColour(TColorRef& crMember, TColorRef cr)
{
    crMember = cr;
    Invalidate();
}

// Moves the focus and selection marks from the old cell to the new one without notifying anyone.
// An invalid position leaves the grid without a focus cell. Fixed cells are not refused here;
// MoveFocusCell does that.
void CGridCtrl::SetFocusCell(int iRow, int iColumn)
{
    unsigned int const uMark = eGvisFocused | eGvisSelected;
    if (CGridCellBase* p = GetCell(m_focus.m_iRow, m_focus.m_iColumn))
        p->SetState(p->GetState() & ~uMark);
    m_focus = IsValid(iRow, iColumn) ? SCellId{iRow, iColumn} : SCellId{};
    if (CGridCellBase* p = GetCell(m_focus.m_iRow, m_focus.m_iColumn))
        p->SetState(p->GetState() | uMark);
    Invalidate();
}

// The user's way of moving: it refuses fixed cells and the cell that already has the focus, and
// sends eGvnSelChanged after a real move only.
bool CGridCtrl::MoveFocusCell(int iRow, int iColumn)
{
    CGridCellBase const* pCell = GetCell(iRow, iColumn);
    if (!pCell || pCell->IsFixed() || m_focus == SCellId{iRow, iColumn})
        return false;
    SetFocusCell(iRow, iColumn);
    Notify(eGvnSelChanged, m_focus);
    return true;
}

bool CGridCtrl::MoveByKey(unsigned int uVk)
{
    // A grid with fixed cells only has nowhere to go. The test also keeps the lower bounds given
    // to std::clamp below from exceeding the upper ones, which would be undefined.
    if (!IsMoveKey(uVk) || GetRowCount() <= m_iFixedRows || m_iColumns <= m_iFixedColumns)
        return false;
    if (!m_focus.IsValid())
        return MoveFocusCell(m_iFixedRows, m_iFixedColumns);
    int r = m_focus.m_iRow;
    int c = m_focus.m_iColumn;
    switch (uVk)
    {
    case eVkUp:
        --r;
        break;
    case eVkDown:
        ++r;
        break;
    case eVkLeft:
        --c;
        break;
    case eVkRight:
        ++c;
        break;
    case eVkPrior:
        // The Page keys jump to the first row that is not fixed and to the last row, keeping the
        // column; they do not move by a screenful.
        r = m_iFixedRows;
        break;
    default: // eVkNext
        r = GetRowCount() - 1;
        break;
    }
    // At an edge the clamp gives the same cell again and MoveFocusCell returns false. With one
    // fixed row, Up from row 1 gives 0, which becomes 1.
    return MoveFocusCell(std::clamp(r, m_iFixedRows, GetRowCount() - 1),
                         std::clamp(c, m_iFixedColumns, m_iColumns - 1));
}

void CGridCtrl::Notify(int iCode, SCellId cell)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    SNmGridView nm;
    nm.m_iRow = cell.m_iRow;
    nm.m_iColumn = cell.m_iColumn;
    SendNotify(*pWnd, iCode, nm.m_hdr);
}

// Adds up the sizes before the cell, starting one pixel in when the window has a border. With
// columns 72 wide, rows 19 high and a border, cell (1, 2) gives left 145, top 20, right 217,
// bottom 39. An invalid cell gives an empty rectangle.
SRect CGridCtrl::GetCellRect(int iRow, int iColumn) const
{
    CWnd const* pWnd = GetSafeWnd();
    if (!IsValid(iRow, iColumn))
        return SRect{};
    int const d = pWnd && (pWnd->GetStyle() & eWsBorder) ? 1 : 0;
    int x = d;
    for (int c = 0; c < iColumn; ++c)
        x += GetColumnWidth(c);
    int y = d;
    for (int r = 0; r < iRow; ++r)
        y += GetRowHeight(r);
    return SRect{x, y, x + GetColumnWidth(iColumn), y + GetRowHeight(iRow)};
}

SCellId CGridCtrl::GetCellFromPt(SPoint pt) const
{
    CWnd const* pWnd = GetSafeWnd();
    int const d = pWnd && (pWnd->GetStyle() & eWsBorder) ? 1 : 0;
    SCellId cell;
    // The step adds the width of column c before c advances; the other order would shift every
    // later column. The right edge is exclusive, so a point on a boundary belongs to the next
    // column.
    for (int c = 0, x = d; c < m_iColumns; x += GetColumnWidth(c), ++c)
        if (pt.m_x >= x && pt.m_x < x + GetColumnWidth(c))
            cell.m_iColumn = c;
    for (int r = 0, y = d; r < GetRowCount(); y += GetRowHeight(r), ++r)
        if (pt.m_y >= y && pt.m_y < y + GetRowHeight(r))
            cell.m_iRow = r;
    // A point that meets a column but no row, or the reverse, yields no cell instead of half a
    // position.
    return cell.IsValid() ? cell : SCellId{};
}

void CGridCtrl::SetFont(TFontHandle hFont)
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->SendMessage(eWmSetFont, hFont, 0);
    Invalidate();
}

void CGridCtrl::SetRedraw(bool fAllow)
{
    m_fRedraw = fAllow;
    // However many changes came while drawing was off, they lead to a single repaint, and to none
    // if nothing changed.
    if (fAllow && std::exchange(m_fRedrawPending, false))
        Invalidate();
}

void CGridCtrl::Invalidate()
{
    if (!m_fRedraw)
    {
        m_fRedrawPending = true;
        return;
    }
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

void CGridCtrl::RedrawCell(int, int)
{
    // The window layer repaints whole windows.
    Invalidate();
}

bool CGridCtrl::IsCellEditable(int iRow, int iColumn) const
{
    CGridCellBase const* pCell = GetCell(iRow, iColumn);
    return m_fEditable && pCell && !pCell->IsFixed() && !pCell->IsReadOnly();
}

// Starts an edit unless one is running, the window is missing or disabled, or the cell refuses.
// uKey says what began it: s_uVkLButton for a click, a key code with s_uGridKeyPress, or a plain
// character.
bool CGridCtrl::EditCell(int iRow, int iColumn, unsigned int uKey)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !pWnd->IsEnabled() || IsEditing() || !IsCellEditable(iRow, iColumn))
        return false;
    if (m_focus != SCellId{iRow, iColumn})
        SetFocusCell(iRow, iColumn);
    // Set before the editor opens, since an edit that ends while opening is recognised by this
    // value. A failed opening resets it below.
    m_edit = SCellId{iRow, iColumn};
    if (!GetCell(iRow, iColumn)->Edit(iRow, iColumn, GetCellRect(iRow, iColumn), uKey))
    {
        m_edit = SCellId{};
        m_hInPlace = 0;
        return false;
    }
    RedrawCell(iRow, iColumn);
    return true;
}

// Ends the edit from the grid's side. An editor with the focus is made to lose it, so its text
// takes the normal path through OnEndInPlaceEdit before SetFocus returns. For one without the
// focus the text is not stored.
void CGridCtrl::EndEditing()
{
    if (!IsEditing())
        return;
    CWinModel* pModel = GetModel();
    TWndHandle const h = GetSafeHwnd();
    if (h && pModel->FromHandle(m_hInPlace) && pModel->GetFocus() == m_hInPlace)
        pModel->SetFocus(h); // the editor ends the edit as it loses the focus
    if (!IsEditing())
        return;
    // An editor without the focus never reported: it goes without being heard.
    if (CGridCellBase* pCell = GetCell(m_edit.m_iRow, m_edit.m_iColumn))
        pCell->OnEndEdit();
    if (h && pModel->FromHandle(m_hInPlace))
        pModel->PostMessage(m_hInPlace, eWmClose);
    // Once these are cleared, a late report from the closing editor fails the test in
    // OnEndInPlaceEdit.
    m_edit = SCellId{};
    m_hInPlace = 0;
    Invalidate();
}

void CGridCtrl::OnEndInPlaceEdit(SNmGridEndEdit const& nm)
{
    SCellId const cell{nm.m_iRow, nm.m_iColumn};
    if (!IsEditing() || cell != m_edit || nm.m_hdr.m_hWndFrom != m_hInPlace)
        return; // an editor whose edit the grid has ended already
    // Cleared before any handler runs, so that validation and the notification find the grid idle
    // and the same edit cannot be ended twice.
    m_edit = SCellId{};
    m_hInPlace = 0;
    if (CGridCellBase* pCell = GetCell(cell.m_iRow, cell.m_iColumn))
    {
        pCell->OnEndEdit();
        std::wstring const sOld = pCell->GetText();
        if (nm.m_uLastKey != eVkEscape && ValidateEdit(cell.m_iRow, cell.m_iColumn, nm.m_sText))
            if (CGridCellBase* p = GetCell(cell.m_iRow, cell.m_iColumn))
            {
                p->SetText(nm.m_sText);
                // Confirming unchanged text does not mark the cell as modified.
                if (nm.m_sText != sOld)
                    p->SetState(p->GetState() | eGvisModified);
            }
    }
    RedrawCell(cell.m_iRow, cell.m_iColumn);
    Notify(eGvnEndLabelEdit, cell);
    if (nm.m_hFocusTo != 0 && nm.m_hFocusTo == GetSafeHwnd())
        MoveByKey(nm.m_uLastKey); // Ctrl with an arrow or a Page key moves on
    else if (!IsOwnWindow(nm.m_hFocusTo))
        OnFocusLeft(nm.m_hFocusTo);
}

// Tells focus moves inside the grid, such as to its editor, from real entering and leaving. A
// handle the model does not know counts as outside, as does any handle while the grid has no
// window.
bool CGridCtrl::IsOwnWindow(TWndHandle hWnd) const
{
    CWinModel* pModel = GetModel();
    CWnd const* p = pModel && GetSafeHwnd() ? pModel->FromHandle(hWnd) : nullptr;
    return p && p->IsChildOf(GetSafeHwnd());
}

void CGridCtrl::OnFocusEntered(TWndHandle)
{
    Invalidate();
}

void CGridCtrl::OnFocusLeft(TWndHandle)
{
    Invalidate();
}

void CGridCtrl::OnKeyDown(unsigned int uVk)
{
    if (uVk == eVkReturn || uVk == eVkF2)
    {
        // The flag marks a key press, so the editor does not take the key code for a typed
        // character.
        if (m_focus.IsValid())
            EditCell(m_focus.m_iRow, m_focus.m_iColumn, s_uGridKeyPress | uVk);
        return;
    }
    MoveByKey(uVk);
}

void CGridCtrl::OnChar(wchar_t c)
{
    // Backspace and characters from 0x20 on begin an edit, except 0x7F. Enter, Tab and Escape lie
    // below 0x20 and do not.
    bool const fStarts = c == eVkBack || (c >= 0x20 && c != 0x7F);
    if (fStarts && m_focus.IsValid())
        EditCell(m_focus.m_iRow, m_focus.m_iColumn, static_cast<unsigned int>(c));
}

// A press on a new cell only moves the focus cell; a press on the focus cell, with the grid
// already focused, prepares an edit that OnButtonUp opens. A double click on an editable cell
// therefore edits it: its first press selects, its second prepares and the release opens.
void CGridCtrl::OnButtonDown(SPoint pt)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd || !pWnd->IsEnabled())
        return;
    CWinModel& model = pWnd->GetModel();
    TWndHandle const h = pWnd->GetHandle();
    // Read before SetFocus, so the click that brings the focus to the grid cannot also prepare an
    // edit.
    bool const fHadFocus = model.GetFocus() == h;
    m_clickEdit = SCellId{};
    if (!fHadFocus)
        model.SetFocus(h); // an edit in progress ends first
    // Handlers run by the focus change may have taken the grid's window.
    if (!GetSafeWnd())
        return;
    SCellId const cell = GetCellFromPt(pt);
    CGridCellBase const* pCell = GetCell(cell.m_iRow, cell.m_iColumn);
    if (!pCell || pCell->IsFixed())
        return;
    if (fHadFocus && cell == m_focus)
        m_clickEdit = cell;
    else
        MoveFocusCell(cell.m_iRow, cell.m_iColumn);
}

void CGridCtrl::OnButtonUp(SPoint pt)
{
    // Taking the cell out at once makes it good for one release only. A release over another cell
    // drops the edit.
    SCellId const cell = std::exchange(m_clickEdit, SCellId{});
    if (cell.IsValid() && GetCellFromPt(pt) == cell)
        EditCell(cell.m_iRow, cell.m_iColumn, s_uVkLButton);
}

TLResult CGridCtrl::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmGetDlgCode:
    {
        // Enter begins an edit, so the dialog manager leaves it to the grid then.
        TLResult lCode = eDlgcWantArrows | eDlgcWantChars;
        // The dialog manager passes the message it is asking about, or null for a general
        // question. When the focus cell cannot be edited, Enter is not claimed and stays with the
        // dialog.
        auto const* pMsg = reinterpret_cast<SMessage const*>(msg.m_lParam);
        if (pMsg && (pMsg->m_uMsg == eWmKeyDown || pMsg->m_uMsg == eWmChar) &&
            pMsg->m_wParam == eVkReturn && IsCellEditable(m_focus.m_iRow, m_focus.m_iColumn))
            lCode |= eDlgcWantAllKeys;
        return lCode;
    }
    case eWmSetFocus:
    {
        TLResult const r = next(msg);
        auto const hFrom = static_cast<TWndHandle>(msg.m_wParam);
        if (!IsOwnWindow(hFrom))
            OnFocusEntered(hFrom);
        return r;
    }
    case eWmKillFocus:
    {
        auto const hTo = static_cast<TWndHandle>(msg.m_wParam);
        if (!IsOwnWindow(hTo))
            OnFocusLeft(hTo);
        return next(msg);
    }
    case eWmKeyDown:
        OnKeyDown(static_cast<unsigned int>(msg.m_wParam));
        return 0;
    case eWmChar:
        OnChar(static_cast<wchar_t>(msg.m_wParam));
        return 0;
    case eWmLButtonDown:
    case eWmLButtonDblClk:
        OnButtonDown(PointFromLParam(msg.m_lParam));
        return 0;
    case eWmLButtonUp:
        OnButtonUp(PointFromLParam(msg.m_lParam));
        return 0;
    case eWmNotify:
    {
        // The editor sends its SNmGridEndEdit through the address of the whole record, so m_hdr
        // must remain its first member. Any child that sends this code to the grid must send that
        // same record.
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (pHdr && pHdr->m_iCode == eLvnEndLabelEdit)
        {
            OnEndInPlaceEdit(*reinterpret_cast<SNmGridEndEdit const*>(pHdr));
            return 0;
        }
        return next(msg);
    }
    case eWmSetRedraw:
        SetRedraw(msg.m_wParam != 0);
        return 0;
    case eWmSetFont:
    case eWmSize:
    {
        // The window takes the new font or size first, since the default row heights and column
        // widths are computed from its font.
        TLResult const r = next(msg);
        Invalidate();
        return r;
    }
    default:
        (void)wnd;
        return next(msg);
    }
}
