// The grid control of the window model: a table of cells with a fixed header row and column,
// edited cell by cell in place. CGridCtrl is the C++ side of a grid window (kind eGrid): it
// hooks the window as CSubclassWnd objects do and owns the cells; programs reach the grid
// through its methods, as they would a control kit's class. Cells are objects of their own
// (CGridCell, CGridCellCombo, or a program's class chosen per cell with SetCellType); a cell
// starts the in-place editor when editing begins, a child window of the grid that sends the
// grid its text when it loses the focus and then closes.
//
// What it does:
// - A click selects and focuses a cell; the arrows move the focus cell; a printable
//   character, Backspace, Enter, F2, or a click on the focus cell while the grid has the
//   focus start editing it with that key. Escape, Enter and Tab end the edit; Escape gives
//   back the text of the start and takes nothing.
// - The grid tells its parent through eWmNotify: eGvnSelChanged when the person moves the
//   focus cell (never for SetFocusCell), eGvnEndLabelEdit when an edit has ended.
// - ValidateEdit decides whether an edited text is taken; a taken text that differs marks
//   the cell modified (eGvisModified).
// - SetRedraw (false) suspends drawing: nothing is painted or invalidated until it is
//   allowed again, which repaints once when something changed meanwhile.
#pragma once

#include "winlistbase.h"
#include "winsubclass.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGridCtrl;
class CGridInPlaceEdit;
class IDeviceContext;

inline constexpr wchar_t s_szGridClass[] = L"VtrGrid";
inline constexpr TColorRef s_crGridDefault = 0xFFFFFFFF; // a cell colour: the grid's own
// The keys that begin an edit: a character as itself, a key pressed (eWmKeyDown) as its
// virtual key with s_uGridKeyPress (so that "(" is no Down arrow and "q" no F2), a click as
// s_uVkLButton.
inline constexpr unsigned int s_uGridKeyPress = 0x10000;
inline constexpr unsigned int s_uVkLButton = 0x01;
inline constexpr int s_iInPlaceId = 100; // the in-place editor's control id

// Cell states.
enum EGridItemState : unsigned int
{
    eGvisFocused = 0x0001,
    eGvisSelected = 0x0002,
    eGvisReadOnly = 0x0008,
    eGvisFixed = 0x0010,
    eGvisFixedRow = 0x0020,
    eGvisFixedCol = 0x0040,
    eGvisModified = 0x0080
};

// Notification codes: the in-place editor's to its grid (the list view's end of a label
// edit), and the grid's own to its parent.
enum EGridNotify : int
{
    eLvnEndLabelEdit = -176, // SNmGridEndEdit
    eGvnSelChanged = 0x7E60, // SNmGridView: the new focus cell
    eGvnEndLabelEdit = 0x7E61
};

struct SCellId
{
    int m_iRow = -1;
    int m_iColumn = -1;
    bool IsValid() const { return m_iRow >= 0 && m_iColumn >= 0; }
    bool operator==(SCellId const&) const = default;
};

struct SNmGridView
{
    SNmHdr m_hdr;
    int m_iRow = -1;
    int m_iColumn = -1;
};

struct SNmGridEndEdit
{
    SNmHdr m_hdr;
    int m_iRow = -1;
    int m_iColumn = -1;
    std::wstring m_sText;
    unsigned int m_uLastKey = 0; // the key that ended it; 0: the focus went elsewhere
    TWndHandle m_hFocusTo = 0;   // the window taking the focus
};

// A cell as the grid sees it: state, format and colours; its text and its editing belong
// to the cell's class. The grid owns its cells.
class CGridCellBase
{
public:
    CGridCellBase() = default;
    virtual ~CGridCellBase() = default;
    CGridCellBase(CGridCellBase const&) = delete;
    CGridCellBase& operator=(CGridCellBase const&) = delete;

    virtual void SetText(std::wstring const& sText) = 0;
    virtual std::wstring const& GetText() const = 0;
    virtual void SetState(unsigned int uState) { m_uState = uState; }
    virtual unsigned int GetState() const { return m_uState; }
    virtual void SetFormat(unsigned int uFormat) { m_uFormat = uFormat; } // EDrawTextFlags
    virtual unsigned int GetFormat() const { return m_uFormat; }
    virtual void SetTextClr(TColorRef cr) { m_crText = cr; }
    virtual TColorRef GetTextClr() const { return m_crText; }
    virtual void SetBackClr(TColorRef cr) { m_crBack = cr; }
    virtual TColorRef GetBackClr() const { return m_crBack; }
    // Opens the in-place editor over the rectangle (the grid's client coordinates), begun by
    // the key; false when the cell cannot be edited.
    virtual bool Edit(int iRow, int iColumn, SRect const& rect, unsigned int uKey) = 0;
    // The edit has ended, whether its text was taken or not.
    virtual void OnEndEdit() { m_fEditing = false; }

    // Text, state, format and colours of another cell (a cell whose type changes keeps them).
    void CopyFrom(CGridCellBase const& other);
    bool IsEditing() const { return m_fEditing; }
    bool IsFixed() const { return (GetState() & eGvisFixed) != 0; }
    bool IsFocused() const { return (GetState() & eGvisFocused) != 0; }
    bool IsSelected() const { return (GetState() & eGvisSelected) != 0; }
    bool IsReadOnly() const { return (GetState() & eGvisReadOnly) != 0; }
    CGridCtrl* GetGrid() const { return m_pGrid; }

protected:
    friend class CGridCtrl;
    CGridCtrl* m_pGrid = nullptr;
    bool m_fEditing = false;

private:
    unsigned int m_uState = 0;
    unsigned int m_uFormat = 0;
    TColorRef m_crText = s_crGridDefault;
    TColorRef m_crBack = s_crGridDefault;
};

// The standard cell: a text edited in an edit window. It carries an error flag (an editor
// paints a cell in error red), the longest text its editor takes (0: no limit), and asks
// whether a typed character is taken and what a changed text means while it is edited.
class CGridCell : public CGridCellBase
{
public:
    void SetText(std::wstring const& sText) override { m_sText = sText; }
    std::wstring const& GetText() const override { return m_sText; }
    bool Edit(int iRow, int iColumn, SRect const& rect, unsigned int uKey) override;

    virtual void SetTextLimit(int iCount) { m_iTextLimit = iCount; }
    virtual bool AcceptsChar(wchar_t) { return true; }
    // The editor's text changed; the cell may set its error flag.
    virtual bool OnTextChanged(int, int, std::wstring const&) { return true; }

    int GetTextLimit() const { return m_iTextLimit; }
    bool IsError() const { return m_fError; }
    void SetError(bool fError) { m_fError = fError; }

protected:
    // The editor Edit opens: the standard one here.
    virtual std::unique_ptr<CGridInPlaceEdit> MakeEditor(int iRow, int iColumn, unsigned int uKey);

    std::wstring m_sText;
    bool m_fError = false;
    int m_iTextLimit = 0;
};

// A cell whose text is one of its options, chosen in a drop-down list in place.
class CGridCellCombo : public CGridCell
{
public:
    bool Edit(int iRow, int iColumn, SRect const& rect, unsigned int uKey) override;

    void SetOptions(std::vector<std::wstring> options) { m_options = std::move(options); }
    std::vector<std::wstring> const& GetOptions() const { return m_options; }

protected:
    std::vector<std::wstring> m_options;
};

// The window part of an in-place editor, made by a cell when editing begins. It ends the
// edit when it loses the focus: its text goes to the grid in an end-of-edit notification
// (eWmNotify, eLvnEndLabelEdit, SNmGridEndEdit) and it closes itself (a posted eWmClose).
// Escape gives back the text of the start; Escape, Tab and Enter give the focus back to the
// grid. From OpenWindow on the window owns the object: it deletes itself when the window
// goes.
class CGridInPlaceWnd : public CSubclassWnd
{
public:
    int GetRow() const { return m_iRow; }
    int GetColumn() const { return m_iColumn; }
    unsigned int GetLastKey() const { return m_uLastKey; }
    std::wstring const& GetInitialText() const { return m_sInitial; }

protected:
    CGridInPlaceWnd(int iRow, int iColumn, std::wstring sInitial, unsigned int uKey);

    // Makes the window in the grid (id s_iInPlaceId) and gives it the focus; false when it
    // could not be made, and the caller still owns the object.
    bool OpenWindow(CGridCtrl& grid, SCreateParams params);
    // After the window exists, before it takes the focus; and once it has it.
    virtual void OnCreated(CWnd&) {}
    virtual void OnFocused(CWnd&) {}
    virtual void RestoreInitial(CWnd& wnd) = 0;
    // The notification and the close, once.
    virtual void EndEdit(CWnd& wnd, TWndHandle hFocusTo);
    // Remembers the key and gives the focus to the grid, which ends the edit.
    void EndByKey(CWnd& wnd, unsigned int uKey);
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    TWndHandle m_hGrid = 0;
    int m_iRow;
    int m_iColumn;
    std::wstring m_sInitial;
    unsigned int m_uFirstKey;
    unsigned int m_uLastKey = 0;
    bool m_fEnded = false;

private:
    bool m_fOwnedByWindow = false;
};

// The standard in-place editor: an edit window with the cell's alignment, a border and
// automatic scrolling, the cell's text and limit, in the grid's font. The key that began
// the edit decides what is selected: a click, Enter or F2 put the caret at the end; Backspace
// too, and then takes a character away; Tab, Space, the Page keys, Home, End and the arrows
// select all; another character selects all and replaces it.
class CGridInPlaceEdit : public CGridInPlaceWnd
{
public:
    CGridInPlaceEdit(int iRow, int iColumn, std::wstring sInitial, unsigned int uKey, int iLimit);

    bool Open(CGridCtrl& grid, SRect const& rect, unsigned int uFormat);
    // Child, visible, border and automatic scrolling, aligned as the cell's format.
    static std::uint32_t EditStyle(unsigned int uFormat);

protected:
    void OnCreated(CWnd& wnd) override;
    void OnFocused(CWnd& wnd) override;
    void RestoreInitial(CWnd& wnd) override;

    int m_iLimit;
    SRect m_rcEdit; // where it was opened
};

// The in-place list of a combo cell: a drop-down list box of the options, the cell's text
// selected; a click drops the list, a character picks the next option beginning with it.
class CGridInPlaceList : public CGridInPlaceWnd
{
public:
    CGridInPlaceList(int iRow, int iColumn, std::wstring sInitial, unsigned int uKey,
                     std::vector<std::wstring> options);

    bool Open(CGridCtrl& grid, SRect const& rect);

protected:
    void OnCreated(CWnd& wnd) override;
    void OnFocused(CWnd& wnd) override;
    void RestoreInitial(CWnd& wnd) override;

    std::vector<std::wstring> m_options;
};

class CGridCtrl : public CSubclassWnd
{
public:
    using TCellFactory = std::function<std::unique_ptr<CGridCellBase>()>;
    template <class TCell> static TCellFactory CellType()
    {
        return [] { return std::make_unique<TCell>(); };
    }
    static constexpr std::uint32_t s_uDefaultStyle = eWsChild | eWsVisible | eWsBorder | eWsTabStop;

    CGridCtrl(int iRows = 0, int iColumns = 0, int iFixedRows = 0, int iFixedColumns = 0);
    ~CGridCtrl() override;

    // A grid window of its own under the parent (class s_szGridClass).
    bool Create(CWinModel& model, TWndHandle hParent, int iId, SRect const& rect,
                std::uint32_t uStyle = s_uDefaultStyle);

    // Shape. Fixed rows and columns come first; the counts keep room for them.
    bool SetRowCount(int iRows);
    bool SetColumnCount(int iColumns);
    bool SetFixedRowCount(int iFixedRows);
    bool SetFixedColumnCount(int iFixedColumns);
    int GetRowCount() const { return static_cast<int>(m_cells.size()); }
    int GetColumnCount() const { return m_iColumns; }
    int GetFixedRowCount() const { return m_iFixedRows; }
    int GetFixedColumnCount() const { return m_iFixedColumns; }
    // 0: the default, from the window's font.
    bool SetRowHeight(int iRow, int iHeight);
    bool SetColumnWidth(int iColumn, int iWidth);
    int GetRowHeight(int iRow) const;
    int GetColumnWidth(int iColumn) const;

    // Cells. New cells are of the default type (CGridCell unless set); SetCellType replaces
    // one with a cell of the factory's type that keeps text, state, format and colours.
    bool IsValid(int iRow, int iColumn) const;
    CGridCellBase* GetCell(int iRow, int iColumn) const;
    void SetDefaultCellType(TCellFactory factory) { m_defaultCell = std::move(factory); }
    bool SetCellType(int iRow, int iColumn, TCellFactory const& factory);
    bool SetItemText(int iRow, int iColumn, std::wstring const& sText);
    std::wstring GetItemText(int iRow, int iColumn) const;
    bool SetItemState(int iRow, int iColumn, unsigned int uState);
    unsigned int GetItemState(int iRow, int iColumn) const;
    bool SetItemFormat(int iRow, int iColumn, unsigned int uFormat);
    unsigned int GetItemFormat(int iRow, int iColumn) const;
    bool SetItemBkColour(int iRow, int iColumn, TColorRef cr);
    bool SetItemFgColour(int iRow, int iColumn, TColorRef cr);
    TColorRef GetItemBkColour(int iRow, int iColumn) const;
    TColorRef GetItemFgColour(int iRow, int iColumn) const;

    // The colours of cells without their own.
    void SetTextColor(TColorRef cr) { SetColour(m_crText, cr); }
    void SetTextBkColor(TColorRef cr) { SetColour(m_crTextBk, cr); }
    void SetFixedTextColor(TColorRef cr) { SetColour(m_crFixedText, cr); }
    void SetFixedBkColor(TColorRef cr) { SetColour(m_crFixedBk, cr); }
    TColorRef GetTextColor() const { return m_crText; }
    TColorRef GetTextBkColor() const { return m_crTextBk; }
    TColorRef GetFixedTextColor() const { return m_crFixedText; }
    TColorRef GetFixedBkColor() const { return m_crFixedBk; }

    // The focus cell is also the one selected cell. The program's move tells nobody.
    SCellId GetFocusCell() const { return m_focus; }
    void SetFocusCell(int iRow, int iColumn);

    // Layout, in the window's client coordinates; a cell outside the grid is empty, a point
    // on no cell gives an invalid id.
    SRect GetCellRect(int iRow, int iColumn) const;
    SCellId GetCellFromPt(SPoint pt) const;
    void SetFont(TFontHandle hFont);

    // Drawing.
    void SetRedraw(bool fAllow);
    bool IsRedrawAllowed() const { return m_fRedraw; }
    void Invalidate();
    void RedrawCell(int iRow, int iColumn);
    void Draw(IDeviceContext& dc); // winpaintgrid.cpp

    // Editing. A cell is editable when the grid is, and it is neither fixed nor read-only.
    void SetEditable(bool fEditable) { m_fEditable = fEditable; }
    bool IsEditable() const { return m_fEditable; }
    bool IsCellEditable(int iRow, int iColumn) const;
    bool EditCell(int iRow, int iColumn, unsigned int uKey);
    // Ends an edit in progress: the focus returns to the grid.
    void EndEditing();
    bool IsEditing() const { return m_edit.IsValid(); }
    SCellId GetEditCell() const { return m_edit; }
    TWndHandle GetInPlaceWnd() const { return m_hInPlace; }
    // Whether an edited text is taken.
    virtual bool ValidateEdit(int, int, std::wstring const&) { return true; }
    // The editor's cell changed its error state while it is edited.
    virtual void OnEditErrorState(bool) {}

protected:
    friend class CGridInPlaceWnd;

    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    // The focus came to the grid, or left it, from or to a window that is not the grid's
    // own in-place editor.
    virtual void OnFocusEntered(TWndHandle hFrom);
    virtual void OnFocusLeft(TWndHandle hTo);
    virtual void OnEndInPlaceEdit(SNmGridEndEdit const& nm);
    // Leaves the window before the object goes: the in-place editor, which points at a
    // cell, goes with it, and nothing of the object hears its end.
    void DetachWindow();
    // The person's moves of the focus cell: selected, focused, told to the parent.
    bool MoveFocusCell(int iRow, int iColumn);
    bool MoveByKey(unsigned int uVk);
    bool IsOwnWindow(TWndHandle hWnd) const;
    void OnKeyDown(unsigned int uVk);
    void OnChar(wchar_t c);
    void OnButtonDown(SPoint pt);
    void OnButtonUp(SPoint pt);
    int DefaultRowHeight() const;
    int DefaultColumnWidth() const;

private:
    // Changes a cell and redraws it; false when there is no such cell.
    template <class TFn> bool ChangeCell(int iRow, int iColumn, TFn fn);
    void SetColour(TColorRef& crMember, TColorRef cr);
    std::unique_ptr<CGridCellBase> MakeCell(int iRow, int iColumn);
    void MarkFixedStates();
    void Notify(int iCode, SCellId cell);

    std::vector<std::vector<std::unique_ptr<CGridCellBase>>> m_cells; // rows of columns
    std::vector<int> m_rowHeights;
    std::vector<int> m_columnWidths;
    int m_iColumns = 0;
    int m_iFixedRows = 0;
    int m_iFixedColumns = 0;
    TCellFactory m_defaultCell;
    TColorRef m_crText;
    TColorRef m_crTextBk;
    TColorRef m_crFixedText;
    TColorRef m_crFixedBk;
    SCellId m_focus;
    SCellId m_edit;
    SCellId m_clickEdit; // pressed on the focus cell while the grid had the focus
    TWndHandle m_hInPlace = 0;
    bool m_fEditable = true;
    bool m_fRedraw = true;
    bool m_fRedrawPending = false;
};

// The grid object behind a grid window; null when none hooks it.
CGridCtrl* GridCtrlOf(CWnd const& wnd);
// How a grid window looks: its object draws it; a window without one is an empty grid.
void PaintGridWindow(CWnd& wnd, IDeviceContext& dc);
