// CVXGridField: a form field over a grid whose cells the user edits in place. A data
// interface of the form's (CVXGridData) sets the grid up, loads it, and supplies and checks
// the cell texts; column descriptors (CVXGridColumn) give the headings and the hints shown
// while a column's cell is current. A cell whose edited text the data interface rejects
// keeps the text with its error flag: it is shown red, and the corner cell shows a red "X"
// while any cell is in error, which keeps the form's OK refused.
//
// Rows and columns of the data interface and of the descriptors are counted without the
// fixed header row and column: the first data cell is (0, 0). The field's cells are
// CVXBaseGridCell (edited by CInPlaceEdit) unless the form chooses CVXGridCellCombo.
//
// The form owns the field (through its view), the data interface and nothing else: the
// field owns its descriptors and its cells, not the data interface.
#pragma once

#include "unitselectionchangenotify.h"
#include "vxfield.h"
#include "wingrid.h"

#include <cstdint>
#include <memory>
#include <vector>

class CVXGridField;

// What the field's cells add to the grid's: four values for the forms that fill the grid
// (a tag, own colours, a precision and a line count; only own colours mean something to the
// field: while it is 0 the field paints the cell's error state), the modified state, and a
// value to refresh.
template <class TBase> class TVXGridCell : public TBase
{
public:
    virtual bool IsModified() const { return (this->GetState() & eGvisModified) != 0; }
    virtual void SetModified(bool fModified)
    {
        unsigned int const uOld = this->GetState();
        unsigned int const uNew = fModified ? uOld | eGvisModified : uOld & ~eGvisModified;
        if (uNew != uOld)
            this->SetState(uNew);
    }
    // Loads the cell from the form's data again (a unit change); the base keeps its text.
    virtual void RefreshValue() {}
    virtual void ReservedNotify(void*) {}

    std::int32_t m_iTag = 0;
    std::int32_t m_iOwnColours = 0;
    std::int32_t m_iPrecision = 8;
    std::int32_t m_iLines = 1;
};

class CVXBaseGridCell : public TVXGridCell<CGridCell>
{
protected:
    std::unique_ptr<CGridInPlaceEdit> MakeEditor(int iRow, int iColumn, unsigned int uKey) override;
};

class CVXGridCellCombo : public TVXGridCell<CGridCellCombo>
{
};

// The data interface of a grid field, given by the form that shows the grid.
class CVXGridData
{
public:
    virtual ~CVXGridData();

    // At attach: the dialog font, one fixed row and column, the corner cell centred on one
    // line, editing unless the data is read-only.
    void SetupGrid();
    virtual void Load() = 0;
    // The field loses the focus: whether its current cell's text is valid.
    virtual void OnCurrentCellState(bool) {}
    virtual bool ValidateCellText(int iRow, int iColumn, CStr const& sText) = 0;
    virtual void SetCellText(int iRow, int iColumn, CStr const& sText) = 0;
    virtual void OnComboCellSelected(int, int) {}
    virtual void OnSelectionChanged() {}
    // A key pressed in the grid: the key, its repeat count and flags.
    virtual void OnKey(unsigned int, unsigned int, unsigned int) {}
    // The cell's text in the grid, checked by ValidateCellText.
    bool ValidateCell(int iRow, int iColumn);

    CVXGridField* GetGrid() const { return m_pGrid; }
    bool IsReadOnly() const { return m_fReadOnly; }
    void SetReadOnly(bool fReadOnly) { m_fReadOnly = fReadOnly; }

private:
    friend class CVXGridField;
    CVXGridField* m_pGrid = nullptr;
    bool m_fReadOnly = false;
};

// The heading and the hint of a data column.
class CVXGridColumn
{
public:
    CVXGridColumn(int iColumn, CStr sHeading, CStr sStatusText)
        : m_iColumn(iColumn), m_sHeading(std::move(sHeading)), m_sStatusText(std::move(sStatusText))
    {
    }
    virtual ~CVXGridColumn() = default;

    int GetColumn() const { return m_iColumn; }
    virtual CStr GetHeading() const { return m_sHeading; }
    virtual CStr GetStatusText() const { return m_sStatusText; }

private:
    int m_iColumn;
    CStr m_sHeading;
    CStr m_sStatusText;
};

class CVXGridField : public CGridCtrl, public CVXField, public CUnitSelectionChangeNotify
{
public:
    static constexpr TColorRef s_crError = MakeRgb(255, 0, 0);

    explicit CVXGridField(int iControlId, CVXGridData* pData = nullptr);
    ~CVXGridField() override;

    void SetDataInterface(CVXGridData* pData);
    CVXGridData* GetDataInterface() const { return m_pData; }
    // A column's descriptor; one given later for the same column takes its place.
    void AddColumn(std::unique_ptr<CVXGridColumn> pColumn);
    CVXGridColumn* FindColumn(int iColumn) const;

    // Data cells (without the fixed row and column).
    CStr GetCellText(int iRow, int iColumn) const;
    bool IsCellInError(int iRow, int iColumn) const;
    void SetCellError(int iRow, int iColumn, bool fError);
    // Grid cells (with the fixed row and column); (-1, -1) when there is none.
    SCellId GetCurrentCell() const { return m_current; }
    SCellId GetLastFocusCell() const { return m_lastFocus; }

    bool Attach(CVXBaseView* pView) override;
    CWnd* GetWnd() override { return GetSafeWnd(); }
    CSubclassWnd* GetObject() override { return this; }
    void Refresh() override;
    bool HasError() override;
    void MarkOwnerModified() override;
    bool ValidateEdit(int iRow, int iColumn, std::wstring const& sText) override;
    void UnitsReset() override { Refresh(); }

protected:
    friend class CVXGridData;

    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    void OnFocusEntered(TWndHandle hFrom) override;
    void OnFocusLeft(TWndHandle hTo) override;
    void OnSelectionChanged();
    // The corner cell's "X" while a cell is in error.
    void UpdateErrorMark();
    // The status text of the current column's descriptor, and shown while the field is
    // current.
    CStr ColumnStatusText() const;
    void ShowColumnStatus();

    SCellId m_current;
    SCellId m_lastFocus;
    CVXGridData* m_pData = nullptr;
    std::vector<std::unique_ptr<CVXGridColumn>> m_columns;
    bool m_fRefreshPending = true;
};
