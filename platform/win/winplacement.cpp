// Window placements: a window's show state with its normal rectangle (winplacement.h).
#include "winplacement.h"

#include "winprocs.h"

namespace
{
// The placement's rectangles are the window's frame (an MDI child's with its caption); the
// model keeps the client area.
int CaptionHeight(CWnd const& wnd)
{
    return wnd.GetRect().m_top - wnd.GetFrameRect().m_top;
}

SRect FrameToRect(CWnd const& wnd, SRect r)
{
    r.m_top += CaptionHeight(wnd);
    return r;
}

bool IsMinimiseCommand(int iShowCmd)
{
    return iShowCmd == eSwShowMinimized || iShowCmd == eSwMinimize ||
           iShowCmd == eSwShowMinNoActive;
}

// Show commands that leave the state as it is: they only show the window.
bool KeepsState(int iShowCmd)
{
    return iShowCmd == eSwHide || iShowCmd == eSwShow || iShowCmd == eSwShowNa;
}
} // namespace

bool CWinModel::GetWindowPlacement(TWndHandle hWnd, SWindowPlacement& placement) const
{
    CWnd const* p = FromHandle(hWnd);
    if (!p)
        return false;
    placement.m_uFlags = p->m_uPlacementFlags;
    placement.m_ptMinPosition = p->m_ptMinPosition;
    placement.m_ptMaxPosition = p->m_ptMaxPosition;
    // A hidden window reports the state it shows in, as the window system does.
    placement.m_iShowCmd =
        p->IsIconic() ? eSwShowMinimized : (p->IsZoomed() ? eSwShowMaximized : eSwShowNormal);
    SRect r = p->IsIconic() || p->IsZoomed() ? p->m_rcRestore : p->m_rect;
    r.m_top -= CaptionHeight(*p);
    placement.m_rcNormalPosition = r;
    return true;
}

bool CWinModel::SetWindowPlacement(TWndHandle hWnd, SWindowPlacement const& placement)
{
    CWnd* p = FromHandle(hWnd);
    if (!p)
        return false;
    p->m_uPlacementFlags = placement.m_uFlags;
    p->m_ptMinPosition = placement.m_ptMinPosition;
    p->m_ptMaxPosition = placement.m_ptMaxPosition;
    SRect const rcNormal = FrameToRect(*p, placement.m_rcNormalPosition);
    int const iCmd = placement.m_iShowCmd;
    bool const fNormalNow = !p->IsIconic() && !p->IsZoomed();
    if (fNormalNow)
        SWndProcs::PlaceWindow(*p, rcNormal, 0);
    else
        p->m_rcRestore = rcNormal;
    if (!FromHandle(hWnd))
        return true;
    if (!KeepsState(iCmd))
    {
        int const iState = IsMinimiseCommand(iCmd)
                               ? eSwShowMinimized
                               : (iCmd == eSwShowMaximized ? eSwShowMaximized : eSwShowNormal);
        if (p->m_eKind == EWndKind::eMdiChild)
        {
            // The client lays its children out: minimised ones along its bottom edge.
            unsigned int const uCommand = iState == eSwShowMinimized   ? eScMinimize
                                          : iState == eSwShowMaximized ? eScMaximize
                                                                       : eScRestore;
            SendMessage(hWnd, eWmSysCommand, uCommand);
        }
        else
            SetShowState(*p, iState, iState == eSwShowMaximized ? m_rcWorkArea : rcNormal);
    }
    if (iCmd != eSwHide)
        if (CWnd* pLeft = FromHandle(hWnd))
            pLeft->ShowWindow(true);
    return true;
}

void CWinModel::SetShowState(CWnd& wnd, int iState, SRect const& rect)
{
    bool const fNormalBefore = !wnd.IsIconic() && !wnd.IsZoomed();
    if (iState == eSwShowMinimized)
    {
        if (wnd.IsIconic())
            return;
        if (fNormalBefore)
            wnd.m_rcRestore = wnd.m_rect;
        wnd.ModifyStyle(eWsMaximize, eWsMinimize);
        wnd.SendMessage(eWmSize, 1, 0);
        return;
    }
    if (iState == eSwShowMaximized)
    {
        if (fNormalBefore)
            wnd.m_rcRestore = wnd.m_rect;
        bool const fChanged = !wnd.IsZoomed();
        wnd.ModifyStyle(eWsMinimize, eWsMaximize);
        if (fChanged || !(wnd.m_rect == rect))
            SWndProcs::PlaceWindow(wnd, rect, 2);
        return;
    }
    SRect const old = wnd.m_rect;
    wnd.ModifyStyle(eWsMinimize | eWsMaximize, 0);
    SWndProcs::PlaceWindow(wnd, rect, 0);
    // Restored at its old size: the window still hears that it is normal again.
    if (!fNormalBefore && old.Width() == rect.Width() && old.Height() == rect.Height())
        if (CWnd* p = FromHandle(wnd.m_hWnd))
            p->SendMessage(eWmSize, 0,
                           static_cast<TLParam>(MakeWParam(static_cast<unsigned>(rect.Width()),
                                                           static_cast<unsigned>(rect.Height()))));
}

void CWinModel::ApplyWindowPlaced(SInputEvent const& input)
{
    // Only top-level windows are placed by the window system; a child's place is the
    // program's.
    CWnd* p = FromHandle(input.m_hWnd);
    if (!p || p->m_hParent)
        return;
    int const iState = static_cast<int>(input.m_uCode);
    if (iState == eSwShowMinimized)
        SetShowState(*p, eSwShowMinimized, p->m_rect);
    else if (iState == eSwShowMaximized)
        SetShowState(*p, eSwShowMaximized, input.m_rect.IsEmpty() ? m_rcWorkArea : input.m_rect);
    else if (!input.m_rect.IsEmpty())
        SetShowState(*p, eSwShowNormal, input.m_rect);
    else // restored where the window was before
        SetShowState(*p, eSwShowNormal,
                     p->IsIconic() || p->IsZoomed() ? p->m_rcRestore : p->m_rect);
}
