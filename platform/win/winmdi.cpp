// MDI frames, scroll bars, the mouse and the system keys of the window model.
#include "winmdi.h"
#include "winmenu.h"

#include "winprocs.h"

#include <algorithm>
#include <utility>

namespace
{
// The right and bottom edges are outside, so neighbouring rectangles do not both claim a point and
// an empty rectangle contains nothing.
bool Contains(SRect const& r, SPoint pt)
{
    return pt.m_x >= r.m_left && pt.m_x < r.m_right && pt.m_y >= r.m_top && pt.m_y < r.m_bottom;
}

SRect Offset(SRect const& r, int dx, int dy)
{
    return SRect{r.m_left + dx, r.m_top + dy, r.m_right + dx, r.m_bottom + dy};
}

// Packs a size for eWmSize, width in the low word and height in the high word. A negative side
// becomes 0 first, since the cast to unsigned would turn it into a huge number.
TLResult SizeLParam(SRect const& r)
{
    return static_cast<TLParam>(MakeWParam(static_cast<unsigned>(std::max(0, r.Width())),
                                           static_cast<unsigned>(std::max(0, r.Height()))));
}

// The largest position: the last page ends at the range's end.
int MaxScrollPos(SScrollInfo const& si)
{
    // With a range of 0 to 99 and a page of 10 the result is 90, because positions 90 to 99 fill
    // the last page. A page of 0 counts as 1 and gives 99. A page larger than the range gives the
    // minimum, so the result is never below m_iMin and can serve as the upper bound of a clamp.
    return std::max(si.m_iMin, si.m_iMax - std::max(si.m_iPage, 1) + 1);
}

// Tells the kinds that pass the menu key up to their parent (DefSystemProc) from those that deal
// with it themselves. A new window kind counts as a control until it is excluded here.
bool IsControlKind(EWndKind eKind)
{
    return eKind != EWndKind::eGeneric && eKind != EWndKind::eDialog &&
           eKind != EWndKind::eMdiClient && eKind != EWndKind::eMdiChild;
}

// The size type sent with eWmSize: 1 minimised, 2 maximised, 0 normal. Minimised wins if both
// style bits are set.
unsigned int SizeType(CWnd const& wnd)
{
    return wnd.IsIconic() ? 1u : wnd.IsZoomed() ? 2u : 0u;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Geometry

SRect CWnd::GetClientRect() const
{
    // m_rect already leaves out an MDI child's caption, so only shown scroll bars are taken off,
    // the vertical one from the width and the horizontal one from the height. A window smaller
    // than its bars gets an empty client area, not a negative one.
    int const cx = m_rect.Width() - (m_afScrollShown[eSbVert] ? s_iScrollBarSize : 0);
    int const cy = m_rect.Height() - (m_afScrollShown[eSbHorz] ? s_iScrollBarSize : 0);
    return SRect{0, 0, std::max(0, cx), std::max(0, cy)};
}

// The outer rectangle in the parent's client coordinates. An MDI child's caption lies above
// m_rect, so its client origin stays at m_rect's top left and caption points have a negative
// client y.
SRect CWnd::GetFrameRect() const
{
    SRect r = m_rect;
    if (m_eKind == EWndKind::eMdiChild)
        r.m_top -= s_iMdiCaptionHeight;
    return r;
}

// Lays the boxes out from the right edge, each 16 wide with a gap of 2. For a width of 200 the
// first is at 182 to 198 and the next at 164 to 180. A box whose style bit is missing takes no
// room, so the others move up to the right.
SCaptionBoxes GetCaptionBoxes(CWnd const& wnd, int iWidth)
{
    SCaptionBoxes boxes;
    std::uint32_t const uStyle = wnd.GetStyle();
    int iRight = iWidth - 2;
    auto const next = [&iRight]()
    {
        SRect const r{iRight - 16, 3, iRight, s_iMdiCaptionHeight - 3};
        iRight -= 18;
        return r;
    };
    if (uStyle & eWsSysMenu)
        boxes.m_rcClose = next();
    if (uStyle & eWsMaximizeBox)
        boxes.m_rcMax = next();
    if (uStyle & eWsMinimizeBox)
        boxes.m_rcMin = next();
    return boxes;
}

// Takes a point relative to the frame's top left. It does not check that the point is in the
// caption at all: whatever misses the boxes is reported as eHtCaption, so callers must test the
// frame themselves.
int CaptionHitTest(CWnd const& wnd, SPoint pt)
{
    SCaptionBoxes const boxes = GetCaptionBoxes(wnd, wnd.GetFrameRect().Width());
    if (Contains(boxes.m_rcClose, pt))
        return eHtClose;
    if (Contains(boxes.m_rcMax, pt))
        return eHtMaxButton;
    if (Contains(boxes.m_rcMin, pt))
        return eHtMinButton;
    return eHtCaption;
}

// Works out the parts of a bar in the window's client coordinates. Hit handling and dragging in
// DefSystemProc rest on the same numbers, so a change here moves what the mouse acts on too.
SScrollBarParts GetScrollBarParts(CWnd const& wnd, int iBar)
{
    SScrollBarParts parts;
    SRect const client = wnd.GetClientRect();
    bool const fVert = iBar == eSbVert;
    int const s = s_iScrollBarSize;
    // The bar lies just outside the client rectangle, which GetClientRect has already shortened
    // for it.
    parts.m_rcBar = fVert ? SRect{client.m_right, 0, client.m_right + s, client.m_bottom}
                          : SRect{0, client.m_bottom, client.m_right, client.m_bottom + s};
    SRect const& b = parts.m_rcBar;
    int const iLength = fVert ? b.Height() : b.Width();
    // In a bar shorter than two arrows each arrow gets half the length, so they do not overlap and
    // the space between them is not negative.
    int const iArrow = std::min(s, iLength / 2);
    parts.m_rcLess = fVert ? SRect{b.m_left, b.m_top, b.m_right, b.m_top + iArrow}
                           : SRect{b.m_left, b.m_top, b.m_left + iArrow, b.m_bottom};
    parts.m_rcMore = fVert ? SRect{b.m_left, b.m_bottom - iArrow, b.m_right, b.m_bottom}
                           : SRect{b.m_right - iArrow, b.m_top, b.m_right, b.m_bottom};
    SScrollInfo const& si = wnd.GetScrollInfo(iBar);
    int const iSpace = iLength - 2 * iArrow;
    int const iRange = si.m_iMax - si.m_iMin + 1;
    // The thumb's share of the space is the page's share of the range: 100 pixels, a range of 0 to
    // 99 and a page of 10 give 10 pixels. It is kept at 8 pixels or more, but the lower limit
    // shrinks with the space because clamp needs its bounds in order. Without a range or a page
    // the thumb is square, space permitting.
    int const iThumb = iRange <= 0 || si.m_iPage <= 0
                           ? std::min(iSpace, s)
                           : std::clamp(iSpace * si.m_iPage / iRange, std::min(8, iSpace), iSpace);
    parts.m_iTrack = iSpace - iThumb;
    int const iSteps = MaxScrollPos(si) - si.m_iMin;
    // The track is what the thumb can travel, so the largest position puts it right against the
    // far arrow. In the example above the track is 90 and the largest position 90, so position 45
    // is 45 pixels past the arrow. With nothing to scroll the thumb stays at the start, which also
    // avoids dividing by zero.
    int const iAt = iArrow + (iSteps > 0 ? parts.m_iTrack * (si.m_iPos - si.m_iMin) / iSteps : 0);
    parts.m_rcThumb = fVert ? SRect{b.m_left, b.m_top + iAt, b.m_right, b.m_top + iAt + iThumb}
                            : SRect{b.m_left + iAt, b.m_top, b.m_left + iAt + iThumb, b.m_bottom};
    return parts;
}

// Runs the window's hook chain at once, without the queue. The result is 0 for a handle that no
// longer names a window.
TLResult CWinModel::SendPaintMessage(TWndHandle hWnd, unsigned int uMsg, TWParam wParam)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd)
        return 0;
    // The depth count keeps the graveyard from being released while an outer dispatch is still
    // running; the outermost call releases it on its way out.
    ++m_iDispatchDepth;
    // The chain is a copy, so a hook that adds or removes hooks during the call does not change
    // the list being walked.
    std::vector<CWndHook*> const chain = pWnd->m_hooks;
    TLResult const lResult = CallChain(hWnd, chain, 0, SMessage{hWnd, uMsg, wParam, 0});
    if (--m_iDispatchDepth == 0)
        ReleaseGraveyard();
    return lResult;
}

// ---------------------------------------------------------------------------------------
// Finding windows and points

TWndHandle CWinModel::FindWindow(std::wstring const& sClass, std::wstring const& sTitle) const
{
    // An empty class or title matches everything; the first match in the order of m_topLevel wins.
    // Message-only windows are left to FindMessageWindow, and windows being destroyed are not
    // found.
    for (TWndHandle h : m_topLevel)
        if (CWnd* p = FromHandle(h); p && !p->m_fMessageOnly && !p->m_fDestroying &&
                                     (sClass.empty() || p->m_sClassName == sClass) &&
                                     (sTitle.empty() || p->m_sText == sTitle))
            return h;
    return 0;
}

TWndHandle CWinModel::FindMessageWindow(std::wstring const& sClass,
                                        std::wstring const& sTitle) const
{
    for (TWndHandle h : m_topLevel)
        if (CWnd* p = FromHandle(h); p && p->m_fMessageOnly && !p->m_fDestroying &&
                                     (sClass.empty() || p->m_sClassName == sClass) &&
                                     (sTitle.empty() || p->m_sText == sTitle))
            return h;
    return 0;
}

// Each m_rect is relative to the parent's client area, so adding the origins up to the top-level
// window gives the screen point. For an unknown handle the point comes back unchanged.
SPoint CWinModel::ClientToScreen(TWndHandle hWnd, SPoint pt) const
{
    for (CWnd const* p = FromHandle(hWnd); p; p = p->GetParent())
    {
        pt.m_x += p->m_rect.m_left;
        pt.m_y += p->m_rect.m_top;
    }
    return pt;
}

SPoint CWinModel::ScreenToClient(TWndHandle hWnd, SPoint pt) const
{
    // The screen position of the client's own origin is the offset to take away, which keeps this
    // the exact inverse of ClientToScreen.
    SPoint const origin = ClientToScreen(hWnd, SPoint{});
    return SPoint{pt.m_x - origin.m_x, pt.m_y - origin.m_y};
}

// Goes down from hBase to the innermost window under the point, one level per turn. pt starts in
// hBase's client coordinates, and the returned point is in those of the window hit. An unknown
// base gives an empty hit.
CWinModel::SHit CWinModel::HitTest(TWndHandle hBase, SPoint pt) const
{
    CWnd* p = FromHandle(hBase);
    if (!p)
        return {};
    for (;;)
    {
        // Bars come before children because they lie outside the client area, where a child's
        // rectangle may still reach. In the corner where two shown bars meet, the vertical one
        // wins.
        SRect const client = p->GetClientRect();
        if (p->m_afScrollShown[eSbVert] && pt.m_x >= client.m_right)
            return SHit{p->m_hWnd, eHtVScroll, pt};
        if (p->m_afScrollShown[eSbHorz] && pt.m_y >= client.m_bottom)
            return SHit{p->m_hWnd, eHtHScroll, pt};
        CWnd* pNext = nullptr;
        // The children are in z-order with the topmost first, so the first one that contains the
        // point hides those below it. The frame rectangle is tested so that a caption counts as
        // part of its MDI child.
        for (TWndHandle h : p->m_children)
        {
            CWnd* c = FromHandle(h);
            if (!c || (c->m_uStyle & eWsVisible) == 0 || !Contains(c->GetFrameRect(), pt))
                continue;
            // The parent gets the hit, not a sibling that lies underneath the disabled window.
            if (!c->IsEnabled())
                return SHit{p->m_hWnd, eHtClient, pt}; // a disabled window takes no mouse
            pNext = c;
            break;
        }
        if (!pNext)
            return SHit{p->m_hWnd, eHtClient, pt};
        SRect const frame = pNext->GetFrameRect();
        SPoint const local{pt.m_x - pNext->m_rect.m_left, pt.m_y - pNext->m_rect.m_top};
        // Above the client origin there is only an MDI child's caption, so the search ends here.
        // The caption test wants the point relative to the frame, while the hit carries the client
        // point with its negative y.
        if (local.m_y < 0)
            return SHit{pNext->m_hWnd,
                        CaptionHitTest(*pNext, {pt.m_x - frame.m_left, pt.m_y - frame.m_top}),
                        local};
        p = pNext;
        pt = local;
    }
}

// ---------------------------------------------------------------------------------------
// MDI

CWnd* CWinModel::GetMdiClient(TWndHandle hFrameOrClient) const
{
    // Accepts either the client itself or the frame that holds it as a direct child. A window with
    // no such child gives null.
    CWnd* p = FromHandle(hFrameOrClient);
    if (!p || p->m_eKind == EWndKind::eMdiClient)
        return p;
    for (TWndHandle h : p->m_children)
        if (CWnd* c = FromHandle(h); c && c->m_eKind == EWndKind::eMdiClient)
            return c;
    return nullptr;
}

TWndHandle CWinModel::GetMdiActive(TWndHandle hFrameOrClient) const
{
    CWnd* pClient = GetMdiClient(hFrameOrClient);
    // The stored handle may outlive its window, so it is checked before it is handed out.
    return pClient && FromHandle(pClient->m_hMdiActive) ? pClient->m_hMdiActive : 0;
}

// Places new children in a cascade, each one caption height further right and down, and starts
// again at the top left when the next would no longer fit.
SRect CWinModel::GetDefaultMdiRect(TWndHandle hFrameOrClient) const
{
    CWnd* pClient = GetMdiClient(hFrameOrClient);
    if (!pClient)
        return {};
    SRect const client = pClient->GetClientRect();
    int const s = s_iMdiCaptionHeight;
    int iCount = 0;
    for (TWndHandle h : pClient->m_children)
        if (CWnd* c = FromHandle(h); c && c->m_eKind == EWndKind::eMdiChild && !c->m_fDestroying)
            ++iCount;
    // A caption height of 20 and a client of 800 by 600 would give 10 steps, so 11 places before
    // the cascade repeats. Each frame is then 600 by 400, and the last one, at 200, 200, ends
    // exactly in the client's bottom right corner.
    int const iStagger = client.Height() / (3 * s);
    int const k = iCount % (iStagger + 1);
    int const x = k * s;
    int const y = k * s;
    // The top is one caption height lower than the frame because the result is an m_rect, which
    // leaves the caption out.
    return SRect{x, y + s, x + client.Width() - iStagger * s, y + client.Height() - iStagger * s};
}

CWnd* CWinModel::CreateMdiChild(TWndHandle hFrameOrClient, SCreateParams params)
{
    CWnd* pClient = GetMdiClient(hFrameOrClient);
    if (!pClient)
        return nullptr;
    // Kind, parent and the child and caption styles are forced, whatever the caller passed; params
    // is a copy, so the caller's own stays as it was. A pop-up style would contradict the child
    // style and is removed.
    params.m_eKind = EWndKind::eMdiChild;
    params.m_hParent = pClient->m_hWnd;
    params.m_uStyle = (params.m_uStyle & ~eWsPopup) | eWsChild | eWsCaption;
    params.m_uExStyle |= eWsExMdiChild;
    // Only a size of zero in both directions asks for the default place; a rectangle with one side
    // set is used as given.
    if (params.m_rect.Width() == 0 && params.m_rect.Height() == 0)
        params.m_rect = GetDefaultMdiRect(pClient->m_hWnd);
    CWnd* pChild = CreateWindow(params);
    if (!pChild)
        return nullptr;
    TWndHandle const h = pChild->m_hWnd;
    // The first rectangle is also the one to restore to, so that a child maximised later has a
    // place to go back to.
    pChild->m_rcRestore = pChild->m_rect;
    if (pChild->m_uStyle & eWsVisible)
        MdiActivate(h);
    // The messages of the activation may have destroyed the child, so it is looked up again and
    // the result can be null even though creation worked.
    return FromHandle(h);
}

// Makes a child the active one: the old child is told first, then the new one comes to the top,
// takes the focus if it may, and is told last. Every message can run program code that destroys
// windows, hence the repeated lookups by handle.
void CWinModel::MdiActivate(TWndHandle hChild)
{
    CWnd* pChild = FromHandle(hChild);
    if (!pChild || pChild->m_eKind != EWndKind::eMdiChild || pChild->m_fDestroying)
        return;
    CWnd* pClient = pChild->GetParent();
    TWndHandle const hOld = pClient->m_hMdiActive;
    if (hOld == hChild)
        return;
    // Set before any message goes out, so that handlers asking for the active child see the new
    // one and a nested call for the same child returns at once.
    pClient->m_hMdiActive = hChild;
    if (FromHandle(hOld))
    {
        SendMessage(hOld, eWmNcActivate, 0);
        // Both children get the same pair: wParam is the child losing the activation, lParam the
        // one gaining it.
        SendMessage(hOld, eWmMdiActivate, hOld, static_cast<TLParam>(hChild));
        if (CWnd* pOld = FromHandle(hOld))
            pOld->Invalidate();
    }
    if (!FromHandle(hChild))
        return;
    PlaceInZOrder(hChild, true);
    SendMessage(hChild, eWmNcActivate, 1);
    // The child takes the focus, unless one of its windows has it already (the
    // activation of a view may have placed it) or another top-level window is active.
    CWnd* pFocus = FromHandle(m_hFocus);
    CWnd* pNow = FromHandle(hChild);
    bool const fHolds = pFocus && (pFocus == pNow || pFocus->IsChildOf(hChild));
    // A hidden child gets no focus, and neither does one whose top-level window is not the active
    // one, so activating a child in the background does not pull the focus away from another
    // window.
    if (pNow && !fHolds && pNow->IsWindowVisible() &&
        (m_hActive == 0 || m_hActive == pNow->GetTopLevel()->m_hWnd))
        SetFocus(hChild);
    SendMessage(hChild, eWmMdiActivate, hOld, static_cast<TLParam>(hChild));
    if (CWnd* p = FromHandle(hChild))
        p->Invalidate();
}

// Called when a child is being hidden. Unless it is the active one, nothing has to change.
void CWinModel::MdiChildLeaving(CWnd& child)
{
    CWnd* pClient = child.GetParent();
    if (child.m_eKind != EWndKind::eMdiChild || !pClient || pClient->m_hMdiActive != child.m_hWnd)
        return;
    // The next child in the z-order that is shown takes over; with none, nobody is active.
    for (TWndHandle h : pClient->m_children)
        if (CWnd* c = FromHandle(h); c && c != &child && c->m_eKind == EWndKind::eMdiChild &&
                                     !c->m_fDestroying && (c->m_uStyle & eWsVisible))
        {
            // m_hMdiActive still names the leaving child, so MdiActivate sends it the deactivation
            // messages. The loop ends here because the activation may reorder the list being
            // walked.
            MdiActivate(h);
            return;
        }
    TWndHandle const hOld = child.m_hWnd;
    // Cleared before the messages, so handlers already see that no child is active. The 0 in
    // lParam says that nobody takes over.
    pClient->m_hMdiActive = 0;
    SendMessage(hOld, eWmNcActivate, 0);
    SendMessage(hOld, eWmMdiActivate, hOld, 0);
}

// Returns true when the key was used up, in which case it must not be dispatched again. With Alt
// held, or outside an MDI child, the key goes on its normal way.
bool CWinModel::TranslateMdiKey(SMessage const& msg)
{
    // Ctrl+Tab and Ctrl+F6 step through the children (Shift: backwards), Ctrl+F4 closes one,
    // before any dialog or view sees the key.
    if (msg.m_uMsg != eWmKeyDown || !IsKeyDown(eVkControl) || IsKeyDown(eVkMenu))
        return false;
    unsigned int uCommand = 0;
    if (msg.m_wParam == eVkTab || msg.m_wParam == eVkF6)
        uCommand = IsKeyDown(eVkShift) ? eScPrevWindow : eScNextWindow;
    else if (msg.m_wParam == eVkF4)
        uCommand = eScClose;
    else
        return false;
    for (CWnd* p = FromHandle(msg.m_hWnd); p; p = p->GetParent())
        if (p->m_eKind == EWndKind::eMdiChild)
        {
            CWnd* pClient = p->GetParent();
            TWndHandle const hActive = pClient ? pClient->m_hMdiActive : 0;
            if (!FromHandle(hActive))
                return false;
            // The command goes to the client's active child, which need not be the one found above
            // the key's window. MdiChildProc turns it into eWmMdiNext or a close.
            SendMessage(hActive, eWmSysCommand, uCommand, static_cast<TLParam>(msg.m_wParam));
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------
// Scroll bars

void CWinModel::SetScrollInfo(TWndHandle hWnd, int iBar, SScrollInfo const& info)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd)
        return;
    // Doubles as the array index: 1 for the vertical bar, 0 for anything else.
    int const i = iBar == eSbVert;
    SScrollInfo si = info;
    // Page and line are put right before the position, because MaxScrollPos depends on the page.
    si.m_iPage = std::max(0, si.m_iPage);
    si.m_iLine = std::max(1, si.m_iLine);
    si.m_iPos = std::clamp(si.m_iPos, si.m_iMin, MaxScrollPos(si));
    pWnd->m_aScroll[i] = si;
    // A bar shows only while the page does not cover the whole range. For 0 to 99 a page of 99
    // still shows it and a page of 100 hides it.
    bool const fShow = si.m_iMax > si.m_iMin && si.m_iPage <= si.m_iMax - si.m_iMin;
    std::uint32_t const uBit = i ? eWsVScroll : eWsHScroll;
    if (fShow != pWnd->m_afScrollShown[i])
    {
        // Recorded before eWmSize goes out: the client size sent depends on it, and a size handler
        // that calls SetScrollInfo again with the same outcome finds no change and sends no
        // further eWmSize.
        pWnd->m_afScrollShown[i] = fShow;
        pWnd->ModifyStyle(fShow ? 0 : uBit, fShow ? uBit : 0);
        // The client area changed with the bar.
        SendMessage(hWnd, eWmSize, SizeType(*pWnd), SizeLParam(pWnd->GetClientRect()));
    }
    if (CWnd* p = FromHandle(hWnd))
        p->Invalidate();
}

// Returns the position before the call. It moves no content; the caller compares old and new and
// scrolls by the difference. A position outside the range is clamped, so callers may overshoot.
int CWinModel::SetScrollPos(TWndHandle hWnd, int iBar, int iPos)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd)
        return 0;
    SScrollInfo& si = pWnd->m_aScroll[iBar == eSbVert];
    int const iOld = si.m_iPos;
    si.m_iPos = std::clamp(iPos, si.m_iMin, MaxScrollPos(si));
    if (si.m_iPos != iOld)
        pWnd->Invalidate();
    return iOld;
}

void CWinModel::ScrollWindow(TWndHandle hWnd, int dx, int dy)
{
    CWnd* pWnd = FromHandle(hWnd);
    if (!pWnd || (dx == 0 && dy == 0))
        return;
    // A copy of the list and a lookup for each handle, so that children created or destroyed while
    // others move do not upset the loop.
    std::vector<TWndHandle> const children = pWnd->m_children;
    for (TWndHandle h : children)
        if (CWnd* c = FromHandle(h))
            c->MoveWindow(Offset(c->m_rect, dx, dy));
    if (CWnd* p = FromHandle(hWnd))
        p->Invalidate();
}

// ---------------------------------------------------------------------------------------
// The mouse

void CWinModel::ApplyMouseInput(SInputEvent const& input)
{
    if (input.m_eKind == SInputEvent::eMouseLeave)
    {
        // The tracked handle is cleared as it is used, so one leave is reported for each window
        // entered.
        PostMessage(std::exchange(m_hTrackLeave, 0), eWmMouseLeave);
        return;
    }
    // The input point is in the client coordinates of this window; when the named one is gone, the
    // active window stands in for it.
    CWnd* pBase = FromHandle(input.m_hWnd);
    if (!pBase)
        pBase = FromHandle(m_hActive);
    if (!pBase)
        return;
    unsigned int const uKeys =
        (input.m_fShift ? eMkShift : 0u) | (input.m_fControl ? eMkControl : 0u);
    // Kept as a screen point because the receiver can be another window than the base; post
    // converts it for whichever window gets the message.
    SPoint const ptScreen = ClientToScreen(pBase->m_hWnd, input.m_pt);
    // Client messages carry the client point, non-client ones the hit and the screen point.
    auto const post =
        [&](TWndHandle h, int iHit, unsigned int uClient, unsigned int uNc, unsigned int uButton)
    {
        // Non-client messages lose the key and button flags, as their wParam is taken by the hit
        // code.
        if (iHit == eHtClient)
            PostMessage(h, uClient, uKeys | uButton, MakePointLParam(ScreenToClient(h, ptScreen)));
        else
            PostMessage(h, uNc, static_cast<TWParam>(iHit), MakePointLParam(ptScreen));
    };
    switch (input.m_eKind)
    {
    case SInputEvent::eMouseDown:
    case SInputEvent::eDoubleClick:
    {
        SHit const hit = HitTest(pBase->m_hWnd, input.m_pt);
        if (!hit.m_hWnd)
            return;
        // A press inside an MDI child brings it forward first.
        for (CWnd* p = FromHandle(hit.m_hWnd); p; p = p->GetParent())
            if (p->m_eKind == EWndKind::eMdiChild)
            {
                MdiActivate(p->m_hWnd);
                break;
            }
        // The activation may have destroyed the window that was hit.
        if (!FromHandle(hit.m_hWnd))
            return;
        // From here until the release, moves go to this window with the hit code of the press,
        // wherever the mouse is. Dragging a scroll thumb or a caption depends on that.
        m_hCapture = hit.m_hWnd;
        m_iCaptureHit = hit.m_iHit;
        if (input.m_eKind == SInputEvent::eMouseDown)
            post(hit.m_hWnd, hit.m_iHit, eWmLButtonDown, eWmNcLButtonDown, eMkLButton);
        else
            post(hit.m_hWnd, hit.m_iHit, eWmLButtonDblClk, eWmNcLButtonDblClk, eMkLButton);
        // A double click's release follows at once.
        if (input.m_eKind == SInputEvent::eDoubleClick)
        {
            post(hit.m_hWnd, hit.m_iHit, eWmLButtonUp, eWmNcLButtonUp, 0);
            m_hCapture = 0;
        }
        break;
    }
    case SInputEvent::eMouseMove:
        // While a button is held the captured window gets the moves and no leave is tracked, even
        // if the mouse passes over other windows.
        if (FromHandle(m_hCapture))
            post(m_hCapture, m_iCaptureHit, eWmMouseMove, eWmNcMouseMove, eMkLButton);
        else if (SHit const hit = HitTest(pBase->m_hWnd, input.m_pt); hit.m_hWnd)
        {
            // The window left hears of it before the one entered sees the move.
            if (m_hTrackLeave != hit.m_hWnd)
                PostMessage(std::exchange(m_hTrackLeave, 0), eWmMouseLeave);
            post(hit.m_hWnd, hit.m_iHit, eWmMouseMove, eWmNcMouseMove, 0);
        }
        break;
    case SInputEvent::eMouseUp:
        if (FromHandle(m_hCapture))
            post(m_hCapture, m_iCaptureHit, eWmLButtonUp, eWmNcLButtonUp, 0);
        else if (SHit const hit = HitTest(pBase->m_hWnd, input.m_pt); hit.m_hWnd)
            post(hit.m_hWnd, hit.m_iHit, eWmLButtonUp, eWmNcLButtonUp, 0);
        // The capture ends with every release, including one whose captured window has been
        // destroyed meanwhile.
        m_hCapture = 0;
        break;
    case SInputEvent::eRightClick:
        // Only the client area answers the right button here.
        if (SHit const hit = HitTest(pBase->m_hWnd, input.m_pt);
            hit.m_hWnd && hit.m_iHit == eHtClient)
        {
            // The hit is known to be in the client area, so the second message code is only there
            // to fill the parameter.
            post(hit.m_hWnd, hit.m_iHit, eWmRButtonDown, eWmRButtonDown, eMkRButton);
            post(hit.m_hWnd, hit.m_iHit, eWmRButtonUp, eWmRButtonUp, 0);
        }
        break;
    case SInputEvent::eWheel:
        // The wheel goes to the window under the mouse, not to the one with the focus. The turn
        // sits in the high word and is read back as a signed 16-bit number in DefSystemProc; the
        // point is a screen point even over a client area.
        if (SHit const hit = HitTest(pBase->m_hWnd, input.m_pt); hit.m_hWnd)
            PostMessage(hit.m_hWnd, eWmMouseWheel,
                        MakeWParam(uKeys, static_cast<unsigned>(input.m_iDelta)),
                        MakePointLParam(ptScreen));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Procedures

void SWndProcs::PlaceWindow(CWnd& wnd, SRect const& rect, unsigned int uSizeType)
{
    CWinModel& model = wnd.m_model;
    TWndHandle const h = wnd.m_hWnd;
    SRect const old = wnd.m_rect;
    if (old == rect && uSizeType == 0)
        return;
    // Stored before the driver and the window hear of it, so that both find the new geometry.
    wnd.m_rect = rect;
    if (model.m_driver.m_fnRectChanged)
        model.m_driver.m_fnRectChanged(wnd);
    if (old.m_left != rect.m_left || old.m_top != rect.m_top)
        model.SendMessage(h, eWmMove, 0, MakePointLParam({rect.m_left, rect.m_top}));
    // The move handler may have destroyed the window.
    CWnd* p = model.FromHandle(h);
    if (p && (uSizeType != 0 || old.Width() != rect.Width() || old.Height() != rect.Height()))
        model.SendMessage(h, eWmSize, uSizeType, SizeLParam(p->GetClientRect()));
}

TLResult SWndProcs::DefSystemProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    TWndHandle const h = wnd.m_hWnd;
    switch (msg.m_uMsg)
    {
    // Alt+Tab and Alt+Escape are not menu characters and are dropped.
    case eWmSysChar:
        // Alt+key that no dialog took: the menu key with that character.
        if (msg.m_wParam != eVkTab && msg.m_wParam != eVkEscape)
            model.SendMessage(h, eWmSysCommand, eScKeyMenu, static_cast<TLParam>(msg.m_wParam));
        return 0;
    case eWmSysKeyUp:
        if (model.m_fLoneSysKey && (msg.m_wParam == eVkF10 || msg.m_wParam == eVkMenu))
        {
            // Cleared before sending, so one lone press gives one menu command. Its lParam of 0
            // means no character, and therefore no pop-up is opened below.
            model.m_fLoneSysKey = false;
            model.SendMessage(h, eWmSysCommand, eScKeyMenu, 0);
        }
        return 0;
    case eWmSysCommand:
        // The low bits of a system command can carry other data, so they are masked off before
        // comparing.
        switch (msg.m_wParam & eScCommandMask)
        {
        case eScKeyMenu:
            // A control or an MDI client hands the menu key to the window it sits in; a
            // window with a menu bar opens the pop-up whose mnemonic came with it; views keep
            // it.
            if ((IsControlKind(wnd.m_eKind) || wnd.m_eKind == EWndKind::eMdiClient) &&
                wnd.m_hParent)
                return model.SendMessage(wnd.m_hParent, msg.m_uMsg, msg.m_wParam, msg.m_lParam);
            if (CMenu* pMenu = model.GetMenu(h); pMenu && msg.m_lParam > 0)
                if (int const i = pMenu->FindMnemonic(static_cast<wchar_t>(msg.m_lParam)); i >= 0)
                    model.OpenMenuPopup(h, static_cast<std::size_t>(i));
            return 0;
        case eScClose:
            // Closing goes through eWmClose, which lets the window's own procedure decide what
            // happens.
            model.SendMessage(h, eWmClose);
            return 0;
        case eScMinimize:
            // For windows other than MDI children only the style bits and the size message change
            // here; m_rect is left alone. MdiChildProc handles these commands itself and does move
            // the child.
            wnd.ModifyStyle(eWsMaximize, eWsMinimize);
            model.SendMessage(h, eWmSize, 1, 0);
            return 0;
        case eScMaximize:
            wnd.ModifyStyle(eWsMinimize, eWsMaximize);
            model.SendMessage(h, eWmSize, 2, SizeLParam(wnd.GetClientRect()));
            return 0;
        case eScRestore:
            // A window in its normal state has nothing to restore and gets no size message.
            if (!wnd.IsIconic() && !wnd.IsZoomed())
                return 0;
            wnd.ModifyStyle(eWsMinimize | eWsMaximize, 0);
            model.SendMessage(h, eWmSize, 0, SizeLParam(wnd.GetClientRect()));
            return 0;
        default:
            return 0;
        }
    case eWmMouseWheel:
    {
        // A window with a vertical bar scrolls by lines; others hand the wheel to their parent.
        if (wnd.m_afScrollShown[eSbVert])
        {
            auto const iDelta = static_cast<std::int16_t>(HighWord(msg.m_wParam));
            // With 3 lines to a step of 120, a delta of -120 gives -3, that is three eSbLineDown
            // and then one eSbEndScroll. A delta too small for a whole line scrolls nothing but
            // still counts as handled.
            int const iLines = iDelta * s_iWheelLines / s_iWheelDelta;
            for (int i = 0; i < std::abs(iLines) && model.FromHandle(h); ++i)
                model.SendMessage(h, eWmVScroll, iLines > 0 ? eSbLineUp : eSbLineDown);
            if (iLines != 0)
                model.SendMessage(h, eWmVScroll, eSbEndScroll);
            return 1;
        }
        // The wheel climbs from parent to parent until a window with a vertical bar takes it.
        if (wnd.m_hParent)
            return model.SendMessage(wnd.m_hParent, msg.m_uMsg, msg.m_wParam, msg.m_lParam);
        return 0;
    }
    case eWmHScroll:
    case eWmVScroll:
    {
        int const iBar = msg.m_uMsg == eWmVScroll ? eSbVert : eSbHorz;
        // A nonzero lParam means the message comes from a scroll bar control, not from the
        // window's own bar.
        if (msg.m_lParam != 0 || !wnd.m_afScrollShown[iBar])
            return 0;
        SScrollInfo const si = wnd.m_aScroll[iBar];
        int iPos = si.m_iPos;
        switch (LowWord(msg.m_wParam))
        {
        case eSbLineUp:
            iPos -= si.m_iLine;
            break;
        case eSbLineDown:
            iPos += si.m_iLine;
            break;
        case eSbPageUp:
            iPos -= std::max(si.m_iPage, 1);
            break;
        case eSbPageDown:
            iPos += std::max(si.m_iPage, 1);
            break;
        case eSbThumbTrack:
        case eSbThumbPosition:
            // Read as signed, so that ranges with a negative minimum work.
            iPos = static_cast<std::int16_t>(HighWord(msg.m_wParam));
            break;
        case eSbTop:
            iPos = si.m_iMin;
            break;
        case eSbBottom:
            iPos = MaxScrollPos(si);
            break;
        default:
            return 0;
        }
        // iPos may lie outside the range here. SetScrollPos clamps it, so the distance is taken
        // from the position actually stored.
        int const iOld = model.SetScrollPos(h, iBar, iPos);
        int const iNew = wnd.m_aScroll[iBar].m_iPos;
        // The content moves against the position, one pixel per unit: going from 10 to 13 moves
        // the children up by 3. At the end of the range nothing moves.
        if (iNew != iOld)
            model.ScrollWindow(h, iBar == eSbHorz ? iOld - iNew : 0,
                               iBar == eSbVert ? iOld - iNew : 0);
        return 0;
    }
    case eWmNcLButtonDown:
    case eWmNcLButtonDblClk:
    case eWmNcMouseMove:
    case eWmNcLButtonUp:
    {
        // Scroll bars: the arrows step a line, the track a page, the thumb follows the mouse.
        int const iHit = static_cast<int>(msg.m_wParam);
        if (iHit != eHtVScroll && iHit != eHtHScroll)
            return 0;
        int const iBar = iHit == eHtVScroll ? eSbVert : eSbHorz;
        unsigned int const uScroll = iBar == eSbVert ? eWmVScroll : eWmHScroll;
        // Non-client messages carry a screen point, while the bar's parts are in client
        // coordinates.
        SPoint const pt = model.ScreenToClient(h, PointFromLParam(msg.m_lParam));
        SScrollBarParts const parts = GetScrollBarParts(wnd, iBar);
        if (msg.m_uMsg == eWmNcLButtonDown || msg.m_uMsg == eWmNcLButtonDblClk)
        {
            // The drag state belongs to the model, not to the window, so each press on a bar first
            // ends whatever an earlier drag left behind.
            model.m_fDragThumb = false;
            if (Contains(parts.m_rcLess, pt))
                model.SendMessage(h, uScroll, eSbLineUp);
            else if (Contains(parts.m_rcMore, pt))
                model.SendMessage(h, uScroll, eSbLineDown);
            else if (Contains(parts.m_rcThumb, pt))
            {
                model.m_fDragThumb = true;
                // The drag remembers where it began. Every later position is worked out from this
                // start, not from the previous move, so rounding errors do not add up.
                model.m_ptDragFrom = pt;
                model.m_iDragPos = wnd.m_aScroll[iBar].m_iPos;
            }
            else
            {
                bool const fBefore = iBar == eSbVert ? pt.m_y < parts.m_rcThumb.m_top
                                                     : pt.m_x < parts.m_rcThumb.m_left;
                model.SendMessage(h, uScroll, fBefore ? eSbPageUp : eSbPageDown);
            }
            return 0;
        }
        // Moving over a bar without having pressed there does nothing.
        if (msg.m_uMsg == eWmNcMouseMove && model.m_hCapture != h)
            return 0;
        // The release comes through here too, so a drag ends with a final eSbThumbPosition at the
        // place where the button went up.
        if (model.m_fDragThumb)
        {
            SScrollInfo const& si = wnd.m_aScroll[iBar];
            int const iMoved =
                iBar == eSbVert ? pt.m_y - model.m_ptDragFrom.m_y : pt.m_x - model.m_ptDragFrom.m_x;
            int const iSteps = MaxScrollPos(si) - si.m_iMin;
            // Pixels are scaled to positions: with a track of 90 pixels and 900 steps, 10 pixels
            // move 100 positions. If the thumb fills its track there is no travel to divide by and
            // the position stays.
            int const iPos = parts.m_iTrack > 0
                                 ? model.m_iDragPos + iMoved * iSteps / parts.m_iTrack
                                 : si.m_iPos;
            int const iClamped = std::clamp(iPos, si.m_iMin, MaxScrollPos(si));
            unsigned int const uCode =
                msg.m_uMsg == eWmNcMouseMove ? eSbThumbTrack : eSbThumbPosition;
            model.SendMessage(h, uScroll, MakeWParam(uCode, static_cast<unsigned>(iClamped)));
        }
        if (msg.m_uMsg == eWmNcLButtonUp)
        {
            model.m_fDragThumb = false;
            // The thumb message may have destroyed the window. The end of scrolling is reported
            // after arrow and page presses as well, not just after a drag.
            if (model.FromHandle(h))
                model.SendMessage(h, uScroll, eSbEndScroll);
        }
        return 0;
    }
    default:
        return 0;
    }
}

TLResult SWndProcs::MdiClientProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    TWndHandle const h = wnd.m_hWnd;
    // Accepts wParam only if it names an MDI child of this very client, so that a stale or foreign
    // handle makes the requests below do nothing.
    auto const child = [&]() -> CWnd*
    {
        CWnd* p = model.FromHandle(static_cast<TWndHandle>(msg.m_wParam));
        return p && p->m_hParent == h && p->m_eKind == EWndKind::eMdiChild ? p : nullptr;
    };
    switch (msg.m_uMsg)
    {
    case eWmMdiCreate:
    {
        // lParam is a pointer to the creation parameters, so this message has to be sent while
        // they are alive; a null pointer creates nothing.
        auto const* pParams = reinterpret_cast<SCreateParams const*>(msg.m_lParam);
        CWnd* p = pParams ? model.CreateMdiChild(h, *pParams) : nullptr;
        return p ? static_cast<TLResult>(p->m_hWnd) : 0;
    }
    case eWmMdiDestroy:
        if (CWnd* p = child())
            model.DestroyWindow(p->m_hWnd);
        return 0;
    case eWmMdiActivate:
        if (CWnd* p = child())
            model.MdiActivate(p->m_hWnd);
        return 0;
    case eWmMdiRestore:
        // Restoring and maximising go through the child's own eWmSysCommand, so the rules for its
        // restore rectangle stay in one place, MdiChildProc.
        if (CWnd* p = child())
            model.SendMessage(p->m_hWnd, eWmSysCommand, eScRestore);
        return 0;
    case eWmMdiMaximize:
        if (CWnd* p = child())
            model.SendMessage(p->m_hWnd, eWmSysCommand, eScMaximize);
        return 0;
    case eWmMdiGetActive:
    {
        TWndHandle const hActive = model.GetMdiActive(h);
        // The flag is optional: a caller that only wants the handle passes 0.
        if (auto* pfMaximised = reinterpret_cast<bool*>(msg.m_lParam))
            *pfMaximised = hActive && model.FromHandle(hActive)->IsZoomed();
        return static_cast<TLResult>(hActive);
    }
    case eWmMdiNext:
    {
        // Next: the child below the active one comes up and the active one goes to the
        // bottom, so that repeated steps visit every child; previous: the bottom one.
        std::vector<TWndHandle> shown;
        // Collected first, because the activation below reorders the client's children.
        for (TWndHandle hc : wnd.m_children)
            if (CWnd* c = model.FromHandle(hc); c && c->m_eKind == EWndKind::eMdiChild &&
                                                !c->m_fDestroying && (c->m_uStyle & eWsVisible))
                shown.push_back(hc);
        TWndHandle const hFrom = child() ? static_cast<TWndHandle>(msg.m_wParam) : wnd.m_hMdiActive;
        auto const it = std::find(shown.begin(), shown.end(), hFrom);
        // With fewer than two shown children, or a start that is not among them, there is nowhere
        // to step to.
        if (shown.size() < 2 || it == shown.end())
            return 0;
        if (msg.m_lParam != 0)
            model.MdiActivate(shown.back());
        else
        {
            // From the order A, B, C with A active, B comes up and A goes to the bottom, leaving
            // B, C, A; the next step brings C. Without moving A down, the steps would swap A and B
            // for ever. Below the last child it wraps round to the first.
            auto const itNext = it + 1 == shown.end() ? shown.begin() : it + 1;
            model.MdiActivate(*itNext);
            model.PlaceInZOrder(hFrom, false);
        }
        return 0;
    }
    case eWmSetFocus:
        // The client does not keep the focus itself when it has a visible active child.
        if (CWnd* p = model.FromHandle(wnd.m_hMdiActive); p && p->IsWindowVisible())
            model.SetFocus(p->m_hWnd);
        return 0;
    case eWmSize:
    {
        // Maximised children fill the client.
        std::vector<TWndHandle> const children = wnd.m_children;
        for (TWndHandle hc : children)
            if (CWnd* c = model.FromHandle(hc); c && c->IsZoomed())
            {
                // The top is one caption height down so that the caption above it just fits into
                // the client. The size type 2 makes sure the child gets eWmSize.
                SRect const client = wnd.GetClientRect();
                PlaceWindow(*c, SRect{0, s_iMdiCaptionHeight, client.m_right, client.m_bottom}, 2);
            }
        return 0;
    }
    default:
        return DefWindowProc(wnd, msg);
    }
}

TLResult SWndProcs::MdiChildProc(CWnd& wnd, SMessage const& msg)
{
    CWinModel& model = wnd.m_model;
    TWndHandle const h = wnd.m_hWnd;
    CWnd* pClient = wnd.GetParent();
    switch (msg.m_uMsg)
    {
    case eWmNcLButtonDown:
        model.MdiActivate(h);
        if (msg.m_wParam == eHtCaption && model.FromHandle(h))
        {
            // Start point and start rectangle of a caption drag. The handle is checked because the
            // activation may have destroyed the child.
            model.m_ptDragFrom = PointFromLParam(msg.m_lParam);
            model.m_rcDragFrom = wnd.m_rect;
        }
        return 0;
    case eWmNcMouseMove:
        // Dragging the caption moves the child (a maximised one stays).
        if (model.m_hCapture == h && model.m_iCaptureHit == eHtCaption && !wnd.IsZoomed())
        {
            SPoint const pt = PointFromLParam(msg.m_lParam);
            // The mouse's whole way since the press is added to the rectangle at the press, so the
            // child keeps its place under the pointer.
            SRect const to = Offset(model.m_rcDragFrom, pt.m_x - model.m_ptDragFrom.m_x,
                                    pt.m_y - model.m_ptDragFrom.m_y);
            PlaceWindow(wnd, to, 0);
            // A normal child takes its new place as the one to restore to; a minimised one keeps
            // the rectangle it had before, so dragging it does not lose its normal size.
            if (CWnd* p = model.FromHandle(h); p && !p->IsIconic())
                p->m_rcRestore = to;
        }
        return 0;
    case eWmNcLButtonUp:
    {
        // A box acts when the button is released over it.
        SPoint const pt = PointFromLParam(msg.m_lParam);
        SRect const frame = wnd.GetFrameRect();
        // The frame rectangle is in the client's coordinates, so the screen point is brought there
        // before the two are compared.
        SPoint const ptParent = pClient ? model.ScreenToClient(pClient->m_hWnd, pt) : pt;
        int const iHitNow =
            CaptionHitTest(wnd, {ptParent.m_x - frame.m_left, ptParent.m_y - frame.m_top});
        int const iPressed = static_cast<int>(msg.m_wParam);
        // wParam holds the box that was pressed, because of the capture. The release must hit the
        // same one, and the frame is tested as well since CaptionHitTest does not do it.
        if (iHitNow != iPressed || !Contains(frame, ptParent))
            return 0;
        if (iPressed == eHtClose)
            model.SendMessage(h, eWmSysCommand, eScClose, msg.m_lParam);
        else if (iPressed == eHtMinButton)
            model.SendMessage(h, eWmSysCommand, wnd.IsIconic() ? eScRestore : eScMinimize,
                              msg.m_lParam);
        else if (iPressed == eHtMaxButton)
            model.SendMessage(h, eWmSysCommand, wnd.IsZoomed() ? eScRestore : eScMaximize,
                              msg.m_lParam);
        return 0;
    }
    case eWmNcLButtonDblClk:
        if (msg.m_wParam == eHtCaption)
            model.SendMessage(h, eWmSysCommand,
                              wnd.IsZoomed() || wnd.IsIconic() ? eScRestore : eScMaximize,
                              msg.m_lParam);
        return 0;
    case eWmSysCommand:
    {
        if (!pClient)
            return 0;
        SRect const client = pClient->GetClientRect();
        switch (msg.m_wParam & eScCommandMask)
        {
        case eScMinimize:
        {
            if (wnd.IsIconic())
                return 0;
            // A maximised child already saved its normal rectangle. Saving again would replace it
            // by the maximised one, and restoring would no longer bring the normal size back.
            if (!wnd.IsZoomed())
                wnd.m_rcRestore = wnd.m_rect;
            int iIcons = 0;
            for (TWndHandle hc : pClient->m_children)
                if (CWnd* c = model.FromHandle(hc); c && c != &wnd && c->IsIconic())
                    ++iIcons;
            // Minimised children stand side by side: with two others minimised, this one starts at
            // twice the minimised width.
            int const x = iIcons * s_iMinimisedWidth;
            wnd.ModifyStyle(eWsMaximize, eWsMinimize);
            // The rectangle has no height and lies on the client's bottom edge, so only the
            // caption above it is seen. The style is changed first, so that the size handler finds
            // the child minimised.
            PlaceWindow(wnd, SRect{x, client.m_bottom, x + s_iMinimisedWidth, client.m_bottom}, 1);
            return 0;
        }
        case eScMaximize:
            if (wnd.IsZoomed())
                return 0;
            // As when minimising, the rectangle is saved only from the normal state.
            if (!wnd.IsIconic())
                wnd.m_rcRestore = wnd.m_rect;
            wnd.ModifyStyle(eWsMinimize, eWsMaximize);
            PlaceWindow(wnd, SRect{0, s_iMdiCaptionHeight, client.m_right, client.m_bottom}, 2);
            model.MdiActivate(h);
            return 0;
        case eScRestore:
            if (!wnd.IsIconic() && !wnd.IsZoomed())
                return 0;
            wnd.ModifyStyle(eWsMinimize | eWsMaximize, 0);
            // Leads back to the normal rectangle from either state, even if the child was
            // maximised and then minimised.
            PlaceWindow(wnd, wnd.m_rcRestore, 0);
            model.MdiActivate(h);
            return 0;
        case eScNextWindow:
        case eScPrevWindow:
            // The child itself is the starting point, and a nonzero lParam asks for the previous
            // one.
            model.SendMessage(pClient->m_hWnd, eWmMdiNext, h,
                              (msg.m_wParam & eScCommandMask) == eScPrevWindow);
            return 0;
        case eScKeyMenu:
            // The menu key goes on to the main window, the owner of the menu bar.
            if (pClient->m_hParent)
                return model.SendMessage(pClient->m_hParent, msg.m_uMsg, msg.m_wParam,
                                         msg.m_lParam);
            return 0;
        default:
            // The remaining commands get the general treatment; a close comes back to this
            // procedure as eWmClose.
            return DefSystemProc(wnd, msg);
        }
    }
    case eWmClose:
        // The client destroys the child, so closing and an eWmMdiDestroy sent by the program take
        // the same path.
        if (pClient)
            model.SendMessage(pClient->m_hWnd, eWmMdiDestroy, h);
        return 0;
    case eWmShowWindow:
        // On hiding, the activation passes to another child first; on showing, the child becomes
        // the active one.
        if (msg.m_wParam == 0)
            model.MdiChildLeaving(wnd);
        else if (model.FromHandle(h))
        {
            // Shown: visible at once, so that it can take the focus as it comes forward.
            wnd.ModifyStyle(0, eWsVisible);
            model.MdiActivate(h);
        }
        return 0;
    default:
        return DefWindowProc(wnd, msg);
    }
}
