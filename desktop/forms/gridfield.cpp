/*
 * Carries an in-place edit from the grid to the form's data interface and on to the owning view,
 * and keeps the error colours, the corner mark and the status text in step with it. Two countings
 * meet here: m_current, m_lastFocus and the grid's own calls include the fixed rows and columns,
 * while calls to CVXGridData and the column descriptors do not, so methods convert as they pass
 * from one to the other. Field and data interface point at each other without ownership, and each
 * destructor clears the pointer the other side holds. Attach must come before anything is set up
 * or loaded.
 */
#include "gridfield.h"

#include "baseview.h"
#include "dialogfont.h"
#include "inplaceedit.h"
#include "windc.h"

namespace
{
// The field's part of a cell of either of its kinds; nothing for a cell of another kind.
template <class TFn> void WithFieldCell(CGridCellBase* pCell, TFn fn)
{
    // The two cell kinds are separate instances of TVXGridCell with no common field base, hence
    // two casts and a generic fn. A null cell fails both casts and fn is not called.
    if (auto* pText = dynamic_cast<CVXBaseGridCell*>(pCell))
        fn(*pText);
    else if (auto* pCombo = dynamic_cast<CVXGridCellCombo*>(pCell))
        fn(*pCombo);
}
} // namespace

std::unique_ptr<CGridInPlaceEdit> CVXBaseGridCell::MakeEditor(int iRow, int iColumn,
                                                              unsigned int uKey)
{
    return std::make_unique<CInPlaceEdit>(this, iRow, iColumn, m_sText, uKey);
}

// ---------------------------------------------------------------------------------------

CVXGridData::~CVXGridData()
{
    if (m_pGrid)
        m_pGrid->m_pData = nullptr;
}

void CVXGridData::SetupGrid()
{
    if (!m_pGrid)
        return;
    m_pGrid->SetFont(GetDialogFont());
    // Counts are only raised, so a form that set two header rows keeps them; data row 0 is then
    // grid row 2.
    if (m_pGrid->GetFixedRowCount() < 1)
        m_pGrid->SetFixedRowCount(1);
    if (m_pGrid->GetFixedColumnCount() < 1)
        m_pGrid->SetFixedColumnCount(1);
    m_pGrid->SetItemFormat(0, 0, eDtCenter | eDtVCenter | eDtSingleLine | eDtNoPrefix);
    // The read-only flag takes effect here alone: SetReadOnly after this call changes nothing in
    // the grid until SetupGrid runs again.
    m_pGrid->SetEditable(!m_fReadOnly);
}

bool CVXGridData::ValidateCell(int iRow, int iColumn)
{
    return m_pGrid && ValidateCellText(iRow, iColumn, m_pGrid->GetCellText(iRow, iColumn));
}

// ---------------------------------------------------------------------------------------

CVXGridField::CVXGridField(int iControlId, CVXGridData* pData) : CVXField(iControlId)
{
    SetDefaultCellType(CellType<CVXBaseGridCell>());
    SetDataInterface(pData);
}

CVXGridField::~CVXGridField()
{
    if (m_pData)
        m_pData->m_pGrid = nullptr;
    // Before the field's part goes, so that nothing of it hears the window any more.
    DetachWindow();
}

void CVXGridField::SetDataInterface(CVXGridData* pData)
{
    // Giving the same interface again clears its back pointer and then restores it; null just lets
    // the old one go. Nothing is loaded here, as Attach does that.
    if (m_pData)
        m_pData->m_pGrid = nullptr;
    m_pData = pData;
    if (m_pData)
        m_pData->m_pGrid = this;
}

void CVXGridField::AddColumn(std::unique_ptr<CVXGridColumn> pColumn)
{
    if (!pColumn)
        return;
    for (auto& p : m_columns)
        if (p->GetColumn() == pColumn->GetColumn())
        {
            // This destroys the earlier descriptor, so a pointer obtained from FindColumn for this
            // column must not be kept across the call.
            p = std::move(pColumn);
            return;
        }
    m_columns.push_back(std::move(pColumn));
}

CVXGridColumn* CVXGridField::FindColumn(int iColumn) const
{
    for (auto const& p : m_columns)
        if (p->GetColumn() == iColumn)
            return p.get();
    return nullptr;
}

CStr CVXGridField::GetCellText(int iRow, int iColumn) const
{
    return CStr(GetItemText(iRow + GetFixedRowCount(), iColumn + GetFixedColumnCount()));
}

bool CVXGridField::IsCellInError(int iRow, int iColumn) const
{
    auto const* pCell = dynamic_cast<CGridCell const*>(
        GetCell(iRow + GetFixedRowCount(), iColumn + GetFixedColumnCount()));
    return pCell && pCell->IsError();
}

void CVXGridField::SetCellError(int iRow, int iColumn, bool fError)
{
    int const r = iRow + GetFixedRowCount();
    int const c = iColumn + GetFixedColumnCount();
    auto* pCell = dynamic_cast<CGridCell*>(GetCell(r, c));
    // A negative data index would reach a header: row -1 with one fixed row gives grid row 0.
    if (!pCell || r < GetFixedRowCount() || c < GetFixedColumnCount())
        return;
    pCell->SetError(fError);
    bool fOwnColours = false;
    // A cell with its own colours still carries the error flag and counts in HasError; only the
    // painting is left to the form.
    WithFieldCell(pCell, [&](auto& cell) { fOwnColours = cell.m_iOwnColours != 0; });
    if (!fOwnColours)
        SetItemBkColour(r, c, fError ? s_crError : s_crGridDefault);
    // The whole grid is scanned again, because clearing this cell's error says nothing about the
    // others.
    UpdateErrorMark();
}

bool CVXGridField::HasError()
{
    for (int r = GetFixedRowCount(); r < GetRowCount(); ++r)
        for (int c = GetFixedColumnCount(); c < GetColumnCount(); ++c)
            if (auto const* p = dynamic_cast<CGridCell const*>(GetCell(r, c)); p && p->IsError())
                return true;
    return false;
}

void CVXGridField::UpdateErrorMark()
{
    if (!IsValid(0, 0))
        return;
    bool const fError = HasError();
    SetItemText(0, 0, fError ? L"X" : L"");
    SetItemFgColour(0, 0, fError ? s_crError : s_crGridDefault);
}

void CVXGridField::MarkOwnerModified()
{
    if (!m_pOwner)
        return;
    if (m_fCountsForModified)
        m_pOwner->SetModified(true);
    // The report covers the whole grid: correcting one cell still ends in OnFieldInvalid while
    // another is in error. It is sent even when the field does not count for the modified state.
    if (HasError())
        m_pOwner->OnFieldInvalid(this);
    else
        m_pOwner->OnFieldValid(this);
}

bool CVXGridField::Attach(CVXBaseView* pView)
{
    if (GetSafeWnd())
        return true;
    if (!AttachControl(pView, *this))
        return false;
    if (m_pData)
    {
        // The fixed row and column must exist before Load, since data cell positions are offset by
        // them.
        m_pData->SetupGrid();
        m_pData->Load();
    }
    // The flag starts true, so the first attach refreshes the loaded cells and writes the
    // headings, unless Load has already called Refresh.
    if (m_fRefreshPending)
        Refresh();
    return true;
}

bool CVXGridField::ValidateEdit(int iRow, int iColumn, std::wstring const& sText)
{
    if (!CGridCtrl::ValidateEdit(iRow, iColumn, sText))
        return false;
    if (iRow < GetFixedRowCount())
        return true;
    // A cancelled form writes nothing while it closes.
    if (!IsCommitEnabled())
        return false;
    // The data interface checks the cell's text in the grid.
    SetItemText(iRow, iColumn, sText);
    int const r = iRow - GetFixedRowCount();
    int const c = iColumn - GetFixedColumnCount();
    if (m_pData)
    {
        // The data interface receives the text before it is checked, so it must cope with invalid
        // text. ValidateCell then reads the grid again, so a text that SetCellText rewrote there
        // is the one checked.
        m_pData->SetCellText(r, c, CStr(sText));
        bool const fValid = m_pData->ValidateCell(r, c);
        SetCellError(r, c, !fValid);
        if (fValid)
            Commit();
    }
    MarkOwnerModified();
    return true;
}

void CVXGridField::OnSelectionChanged()
{
    m_current = GetFocusCell();
    int const r = m_current.m_iRow - GetFixedRowCount();
    int const c = m_current.m_iColumn - GetFixedColumnCount();
    // The test is for the grid's own combo class, so combo cells without the field's part are
    // reported too.
    if (m_pData && dynamic_cast<CGridCellCombo*>(GetCell(m_current.m_iRow, m_current.m_iColumn)))
        m_pData->OnComboCellSelected(r, c);
    ShowColumnStatus();
    if (m_pData)
        m_pData->OnSelectionChanged();
}

CStr CVXGridField::ColumnStatusText() const
{
    CVXGridColumn const* pColumn = FindColumn(m_current.m_iColumn - GetFixedColumnCount());
    return pColumn ? pColumn->GetStatusText() : CStr();
}

void CVXGridField::ShowColumnStatus()
{
    m_sStatusText = ColumnStatusText();
    ShowStatusText();
}

void CVXGridField::Refresh()
{
    if (!GetSafeWnd())
    {
        m_fRefreshPending = true;
        return;
    }
    m_fRefreshPending = false;
    SetRedraw(false);
    for (auto const& pColumn : m_columns)
    {
        int const c = pColumn->GetColumn() + GetFixedColumnCount();
        // A descriptor may name a column the grid lacks: data column 3 with one fixed column needs
        // at least five grid columns.
        if (c >= GetColumnCount())
            continue;
        for (int r = GetFixedRowCount(); r < GetRowCount(); ++r)
            WithFieldCell(GetCell(r, c), [](auto& cell) { cell.RefreshValue(); });
        if (GetFixedRowCount() > 0)
            SetItemText(0, c, pColumn->GetHeading().Text());
    }
    SetRedraw(true);
    // Otherwise a unit change would replace the hint of whichever field has the focus.
    if (m_pOwner && m_pOwner->GetCurrentField() == this)
        ShowColumnStatus();
}

void CVXGridField::OnFocusEntered(TWndHandle hFrom)
{
    SCellId cell = m_lastFocus;
    // The remembered cell may be gone if the grid has shrunk; the first data cell then takes its
    // place, provided there is one.
    if (!IsValid(cell.m_iRow, cell.m_iColumn))
        cell = SCellId{GetFixedRowCount(), GetFixedColumnCount()};
    if (IsValid(cell.m_iRow, cell.m_iColumn))
    {
        m_current = cell;
        SetFocusCell(cell.m_iRow, cell.m_iColumn);
    }
    m_sStatusText = ColumnStatusText();
    OnSetFocus();
    CGridCtrl::OnFocusEntered(hFrom);
}

void CVXGridField::OnFocusLeft(TWndHandle hTo)
{
    m_lastFocus = m_current;
    OnKillFocus();
    int const r = m_current.m_iRow - GetFixedRowCount();
    int const c = m_current.m_iColumn - GetFixedColumnCount();
    // Only reports validity; the cell's error flag stays as the last edit left it.
    if (m_pData && r >= 0 && c >= 0 && IsValid(m_current.m_iRow, m_current.m_iColumn))
        m_pData->OnCurrentCellState(m_pData->ValidateCell(r, c));
    if (IsValid(m_current.m_iRow, m_current.m_iColumn))
        SetItemState(m_current.m_iRow, m_current.m_iColumn,
                     GetItemState(m_current.m_iRow, m_current.m_iColumn) & ~eGvisFocused);
    CGridCtrl::OnFocusLeft(hTo);
}

TLResult CVXGridField::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmReflect + eWmNotify:
    {
        // The parent hears the grid as well.
        auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
        if (pHdr && pHdr->m_iCode == eGvnSelChanged)
            OnSelectionChanged();
        return 0;
    }
    case eWmKeyDown:
    {
        // The grid handles the key first, so OnKey sees its effect. A message parameter of
        // 0x01500001 is passed on as repeat count 1 and flags 0x0150.
        TLResult const r = CGridCtrl::WindowProc(wnd, msg, next);
        auto const u = static_cast<std::uintptr_t>(msg.m_lParam);
        if (m_pData)
            m_pData->OnKey(static_cast<unsigned int>(msg.m_wParam), LowWord(u), HighWord(u));
        return r;
    }
    default:
        return CGridCtrl::WindowProc(wnd, msg, next);
    }
}
