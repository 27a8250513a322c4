// CInPlaceEdit: the in-place editor of the grid field's cells (the grid's standard editor,
// wingrid.h, with what the forms add). It asks its cell about every typed character
// (AcceptsChar: a refused printable character is dropped without a word) and about every
// changed text (OnTextChanged, which may set the cell's error flag), tells the grid the
// cell's error state (OnEditErrorState), and is red while its cell is in error, white
// otherwise. It widens itself to its text, up to the grid's right edge; Ctrl with an arrow
// or a Page key ends the edit and moves on; a Tab is handed to the grid as well, so that
// the form's tab order goes on from the grid. One end of an edit runs at a time in the
// process.
//
// Made by the cell when editing begins; its window owns it.
#pragma once

#include "wingrid.h"

class CInPlaceEdit : public CGridInPlaceEdit
{
public:
    static constexpr TColorRef s_crWhite = 0xFFFFFF;
    static constexpr TColorRef s_crRed = 0x0000FF;

    // The cell may be null: the editor then checks nothing.
    CInPlaceEdit(CGridCell* pCell, int iRow, int iColumn, std::wstring sInitial, unsigned int uKey);

    CGridCell* GetCell() const { return m_pCell; }
    // An end of an edit is being handled somewhere in the process.
    static bool IsEnding() { return ms_fEnding; }

protected:
    void EndEdit(CWnd& wnd, TWndHandle hFocusTo) override;
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;
    void OnTextChanged(CWnd& wnd);
    void Widen(CWnd& wnd);

    CGridCell* m_pCell; // not owned
    TColorRef m_crWhiteBrush = s_crWhite;
    TColorRef m_crRedBrush = s_crRed;

private:
    static bool ms_fEnding;
};
