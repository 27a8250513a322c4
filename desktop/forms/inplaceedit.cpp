/*
 * Sits between the edit window and the grid's standard editor. Each message enters WindowProc,
 * which answers it here or passes it to the base class. A change notification goes on to the cell
 * through OnTextChanged, and the next colour request reads the cell's error state. EndEdit drops
 * the cell pointer before the base ends the edit, so every use of m_pCell needs its null check.
 */
#include "inplaceedit.h"

#include <algorithm>
#include <cwctype>

bool CInPlaceEdit::ms_fEnding = false;

CInPlaceEdit::CInPlaceEdit(CGridCell* pCell, int iRow, int iColumn, std::wstring sInitial,
                           unsigned int uKey)
    : CGridInPlaceEdit(iRow, iColumn, std::move(sInitial), uKey, pCell ? pCell->GetTextLimit() : 0),
      m_pCell(pCell)
{
}

void CInPlaceEdit::EndEdit(CWnd& wnd, TWndHandle hFocusTo)
{
    // An end that sets off another one, for example through a focus change, returns here at once.
    if (ms_fEnding)
        return;
    ms_fEnding = true;
    // From here the grid has the cell; what it does may replace it.
    m_pCell = nullptr;
    CGridInPlaceEdit::EndEdit(wnd, hFocusTo); // may take this object with its window
    // Only the static flag may be touched after the base call, since the object may be gone.
    ms_fEnding = false;
}

void CInPlaceEdit::OnTextChanged(CWnd& wnd)
{
    if (m_pCell)
    {
        m_pCell->OnTextChanged(m_iRow, m_iColumn, wnd.GetText());
        if (CGridCtrl* pGrid = m_pCell->GetGrid())
            pGrid->OnEditErrorState(m_pCell->IsError());
    }
    // Repainting makes the control ask for its colours again, which shows the new error state.
    wnd.Invalidate();
}

void CInPlaceEdit::Widen(CWnd& wnd)
{
    CWinModel& model = wnd.GetModel();
    CWnd const* pGrid = model.FromHandle(m_hGrid);
    SRect const r = wnd.GetRect();
    int const iNeed = model.MeasureText(wnd.GetFont(), wnd.GetText() + L"  ");
    if (!pGrid || iNeed <= r.Width())
        return;
    // With left 10, right 60, a need of 80 and a grid edge at 75, the right side moves to 75. The
    // editor never shrinks.
    int const iRight = std::min(r.m_left + iNeed, pGrid->GetClientRect().m_right);
    if (iRight > r.m_right)
        wnd.MoveWindow(SRect{r.m_left, r.m_top, iRight, r.m_bottom});
}

TLResult CInPlaceEdit::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    CWinModel& model = wnd.GetModel();
    switch (msg.m_uMsg)
    {
    case eWmReflect + eWmCtlColor:
        if (auto* p = reinterpret_cast<SCtlColor*>(msg.m_lParam))
        {
            bool const fError = m_pCell && m_pCell->IsError();
            p->m_crBackground = fError ? m_crRedBrush : m_crWhiteBrush;
            p->m_fTransparentText = fError;
        }
        return 1;
    case eWmReflect + eWmCommand:
        if (HighWord(msg.m_wParam) != eEnChange)
            return 0;
        OnTextChanged(wnd);
        return 1;
    case eWmChar:
    {
        wchar_t const c = static_cast<wchar_t>(msg.m_wParam);
        if (c == eVkEscape || c == eVkTab || c == eVkReturn)
            return CGridInPlaceEdit::WindowProc(wnd, msg, next);
        // Control characters such as Backspace are not printable, so they pass without asking the
        // cell.
        if (m_pCell && std::iswprint(static_cast<wint_t>(c)) && !m_pCell->AcceptsChar(c))
            return 0;
        // The base may destroy the window while handling the character, so the window is looked up
        // again by handle before widening.
        TWndHandle const h = wnd.GetHandle();
        TLResult const r = CGridInPlaceEdit::WindowProc(wnd, msg, next);
        if (CWnd* p = model.FromHandle(h))
            Widen(*p);
        return r;
    }
    case eWmKeyDown:
        switch (msg.m_wParam)
        {
        case eVkPrior:
        case eVkNext:
        case eVkLeft:
        case eVkUp:
        case eVkRight:
        case eVkDown:
            if (!model.IsKeyDown(eVkControl))
                break;
            EndByKey(wnd, static_cast<unsigned int>(msg.m_wParam));
            return 0;
        case eVkTab:
            // Posted, so the grid gets the Tab only after this message has been handled.
            model.PostMessage(m_hGrid, eWmKeyDown, msg.m_wParam, msg.m_lParam);
            break;
        default:
            break;
        }
        return CGridInPlaceEdit::WindowProc(wnd, msg, next);
    case eWmSysChar:
        return 0;
    default:
        return CGridInPlaceEdit::WindowProc(wnd, msg, next);
    }
}
