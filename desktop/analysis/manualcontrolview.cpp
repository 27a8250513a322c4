/*
 * Routes window messages to one current control out of a set looked up by index, and paints the
 * whole set. Clicks, arrows and tab end in SetCurrent, which takes the focus look from the old
 * control, gives it to the new one and tells the observers. That look needs three things at once:
 * a control at the current index, an active view and the focus flag. Repaints are queued and
 * flushed as a single window invalidation; the drawing itself is left to Draw.
 */
#include "manualcontrolview.h"

#include "winmenu.h"

#include <algorithm>

namespace
{
constexpr unsigned int s_uVkF9 = 0x78;
} // namespace

CManualControlObserver::~CManualControlObserver()
{
    // The view keeps raw pointers to its observers, so one that dies while linked must leave the
    // set, or the view would later call a dead object.
    if (m_pView)
        m_pView->DetachObserver(this);
}

void CManualControlObserver::OnViewClosed()
{
    // When the view's destructor calls this, the member set is already empty, so the erase finds
    // nothing and leaves the caller's loop alone.
    if (m_pView)
        m_pView->DetachObserver(this);
    m_pView = nullptr;
}

void CManualControlObserver::Attach(CManualControlViewBase* pView)
{
    // Leaves the old view first, so an observer is in one set at a time; attaching null only
    // detaches.
    if (m_pView)
        m_pView->DetachObserver(this);
    m_pView = pView;
    if (pView)
        pView->AttachObserver(this);
}

CManualControlViewBase::CManualControlViewBase(CVXViewFrame* pFrame, SRect const& rect)
    : CVXDrawView(pFrame, rect, 0xFFFFFF)
{
}

CManualControlViewBase::~CManualControlViewBase()
{
    // The loop runs over a local set because OnViewClosed calls DetachObserver, which erases from
    // the member; erasing from the set being walked would invalidate the iterator.
    std::set<CManualControlObserver*> const observers = std::move(m_setObservers);
    m_setObservers.clear();
    for (CManualControlObserver* p : observers)
        p->OnViewClosed();
}

TLResult CManualControlViewBase::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    SPoint const pt = PointFromLParam(msg.m_lParam);
    auto const uFlags = static_cast<unsigned int>(msg.m_wParam);
    switch (msg.m_uMsg)
    {
    case eWmMouseMove:
        OnMouseMove(uFlags, pt);
        return 0;
    case eWmRButtonUp:
        OnRButtonUp(uFlags, pt);
        return 0;
    case eWmLButtonDown:
        OnLButtonDown(uFlags, pt);
        return 0;
    case eWmLButtonDblClk:
        OnLButtonDblClk(uFlags, pt);
        return 0;
    case eWmKeyUp:
        OnKeyUp();
        return 0;
    case eWmKeyDown:
        OnKeyDown(static_cast<unsigned int>(msg.m_wParam));
        return 0;
    case eWmGetDlgCode:
        // Asks for every key, so that a dialog's own navigation does not swallow tab and the
        // arrows before OnKeyDown gets them.
        return eDlgcWantAllKeys;
    case eWmCommand:
        // Only menu commands reach the current control.
        if ((msg.m_wParam >> 16) == 0)
            if (CMCControl* p = GetViewControl(m_iCurrent))
                p->OnCommand(static_cast<unsigned int>(msg.m_wParam & 0xFFFF), this);
        return 1;
    default:
        return CVXDrawView::WindowProc(wnd, msg, next);
    }
}

void CManualControlViewBase::Draw(IDeviceContext& dc)
{
    SDeviceCaps const caps = dc.GetDeviceCaps();
    CWnd* pWnd = GetSafeWnd();
    int const cx = pWnd ? pWnd->GetRect().Width() : caps.m_iWidth;
    int const cy = pWnd ? pWnd->GetRect().Height() : caps.m_iHeight;
    std::unique_ptr<IDeviceContext> pBuffer = dc.CreateBuffer(cx, cy);
    IDeviceContext& target = pBuffer ? *pBuffer : dc;
    // EraseBackground paints nothing, so this fill is what removes the previous picture. If no
    // buffer could be made, it goes straight to the window's context.
    target.FillRect(SRect{0, 0, cx, cy}, 0xFFFFFF);
    for (int i = 0; i < GetViewControlCount(); ++i)
        if (CMCControl* p = GetViewControl(i))
        {
            if (p->IsEnabled())
                p->Draw(target);
            else
                p->DrawDisabled(target);
        }
    // The current control is drawn a second time, after all the others, so that a neighbour cannot
    // cover its focus look. With nothing current the lookup gets -1 and must answer null.
    if (CMCControl* p = GetViewControl(m_iCurrent); p && m_fActive && m_fHasFocus)
    {
        p->SetFocus();
        p->Draw(target);
        // A control without a focus look of its own is framed, 2 pixels out.
        if (!p->DrawsOwnFocus())
        {
            // A control at (10, 20) of size 30 by 15 gets a frame from (8, 18) to (42, 37).
            SPoint const pt = p->GetPosition();
            SMCSize const size = p->GetSize();
            target.SetTextColor(0);
            target.DrawFocusRect(
                SRect{pt.m_x - 2, pt.m_y - 2, pt.m_x + size.m_cx + 2, pt.m_y + size.m_cy + 2});
        }
    }
    if (pBuffer)
        dc.CopyBuffer(SPoint{0, 0}, *pBuffer);
}

void CManualControlViewBase::RedrawControl(int i)
{
    // The paint draws the control's focus look, or the frame of one that has none.
    if (CMCControl* p = GetViewControl(i))
    {
        AddPendingRepaint(p);
        FlushPendingRepaints();
    }
}

void CManualControlViewBase::Unfocus()
{
    // Must run before the index or either flag changes: it uses their old values to find the
    // control that wears the focus look.
    if (CMCControl* p = GetViewControl(m_iCurrent); p && m_fActive && m_fHasFocus)
    {
        p->KillFocus();
        RedrawControl(m_iCurrent);
    }
}

void CManualControlViewBase::FocusCurrent()
{
    if (CMCControl* p = GetViewControl(m_iCurrent); p && m_fActive && m_fHasFocus)
    {
        p->SetFocus();
        RedrawControl(m_iCurrent);
    }
}

void CManualControlViewBase::SetCurrent(int /*iOld*/, int iNew)
{
    // Choosing the control that is already current takes the look off and puts it back, and the
    // observers are still told.
    Unfocus();
    m_iCurrent = iNew;
    if (iNew >= 0)
        FocusCurrent();
    // Walks a copy, so an observer may attach or detach from within the callback. An index of -1,
    // meaning no current control, is reported as well.
    std::set<CManualControlObserver*> const observers = m_setObservers;
    for (CManualControlObserver* p : observers)
        p->OnCurrentControlChanged(iNew);
}

void CManualControlViewBase::SetActive(bool fActive)
{
    // The look is removed while the old flag still holds. Activation then moves the current
    // control to the first usable one in tab order, whatever was current before.
    Unfocus();
    m_fActive = fActive;
    if (fActive)
    {
        SetInitialFocus();
        if (m_iCurrent < 0)
            FocusFirstControl();
    }
    FocusCurrent();
}

void CManualControlViewBase::SetInitialFocus()
{
    if (!m_fActive)
        return;
    if (CVXViewFrame* pFrame = GetFrame())
        pFrame->SetActiveView(this);
    FocusFirstControl();
}

void CManualControlViewBase::SetHasFocus(bool fHasFocus)
{
    Unfocus();
    m_fHasFocus = fHasFocus;
    if (fHasFocus)
        FocusCurrent();
}

void CManualControlViewBase::TakeFocus()
{
    // The flag goes first, so the current control has its look queued before the window is given
    // the keyboard focus.
    SetHasFocus(true);
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().SetFocus(pWnd->GetHandle());
}

void CManualControlViewBase::FocusFirstControl()
{
    if (!m_fActive)
        return;
    // The tab list holds pointers while SetCurrent wants an index, hence the inner search. If no
    // control is enabled and selectable, the current one stays and the window still takes the
    // focus.
    for (CMCControl* p : GetViewTabList())
        if (p && p->IsEnabled() && p->IsSelectable())
        {
            for (int i = 0; i < GetViewControlCount(); ++i)
                if (GetViewControl(i) == p)
                    SetCurrent(m_iCurrent, i);
            break;
        }
    TakeFocus();
}

void CManualControlViewBase::FocusLastControl()
{
    if (!m_fActive)
        return;
    std::vector<CMCControl*> const& tabs = GetViewTabList();
    for (auto it = tabs.rbegin(); it != tabs.rend(); ++it)
        if (*it && (*it)->IsEnabled() && (*it)->IsSelectable())
        {
            for (int i = 0; i < GetViewControlCount(); ++i)
                if (GetViewControl(i) == *it)
                    SetCurrent(m_iCurrent, i);
            break;
        }
    TakeFocus();
}

void CManualControlViewBase::SelectIfSelectable(int i)
{
    // An index without a control, such as -1, leaves the current control as it is; it does not
    // clear it.
    if (CMCControl* p = GetViewControl(i); p && p->IsEnabled() && p->IsSelectable())
        SetCurrent(m_iCurrent, i);
}

int CManualControlViewBase::HitTestControls(SPoint pt) const
{
    // Where controls overlap, the one whose left edge is nearest to the point wins. For x = 50 and
    // hits starting at 10 and 40 the distances are 40 and 10, so the second is taken; on a tie the
    // lower index stays.
    int iBest = -1;
    int iBestDistance = 0;
    for (int i = 0; i < GetViewControlCount(); ++i)
    {
        CMCControl* p = GetViewControl(i);
        if (!p || !p->IsEnabled() || !p->IsSelectable() || !p->HitTest(pt))
            continue;
        int const iDistance = pt.m_x - p->GetPosition().m_x;
        if (iBest < 0 || iDistance < iBestDistance)
        {
            iBest = i;
            iBestDistance = iDistance;
        }
    }
    return iBest;
}

void CManualControlViewBase::ActivateCurrent()
{
    if (CMCControl* p = GetViewControl(m_iCurrent); p && m_fInteractive)
        p->Activate(this);
}

void CManualControlViewBase::OnMouseMove(unsigned int, SPoint pt)
{
    if (!m_fInteractive)
        return;
    // Off the controls the arrow comes back.
    CMCControl* p = GetViewControl(HitTestControls(pt));
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->GetModel().SetCursorResource(pWnd->GetHandle(), p ? p->GetCursorId() : 0);
}

void CManualControlViewBase::OnLButtonDown(unsigned int, SPoint pt)
{
    int const i = HitTestControls(pt);
    if (i < 0)
        return;
    // With the focus flag set first, SetCurrent can give the clicked control its look at once.
    TakeFocus();
    SetCurrent(m_iCurrent, i);
}

void CManualControlViewBase::OnLButtonDblClk(unsigned int, SPoint pt)
{
    int const i = HitTestControls(pt);
    if (i < 0)
        return;
    // The focus is not taken here: Windows sends a plain button-down before the double click, and
    // OnLButtonDown has done it.
    SetCurrent(m_iCurrent, i);
    if (m_fInteractive)
        if (CMCControl* p = GetViewControl(i))
            p->Activate(this);
}

void CManualControlViewBase::OnRButtonUp(unsigned int, SPoint pt)
{
    int const i = HitTestControls(pt);
    if (i < 0)
        return;
    // The menu is built for the current control, so the one under the mouse has to become current
    // first.
    SetCurrent(m_iCurrent, i);
    ShowControlMenu(pt);
}

void CManualControlViewBase::ShowControlMenu(SPoint pt)
{
    CMCControl* p = GetViewControl(m_iCurrent);
    CWnd* pWnd = GetSafeWnd();
    if (!p || !m_fInteractive || !pWnd)
        return;
    // Done before the menu test, so a control without a menu still brings the focus to the view.
    TakeFocus();
    if (p->GetMenuId() == 0)
        return;
    CMenu menu;
    if (!menu.LoadMenu(pWnd->GetModel(), p->GetMenuId()) || menu.GetItemCount() == 0)
        return;
    CMenu* pPopup = menu.GetSubMenu(0);
    if (!pPopup)
        return;
    // The control adjusts the items before they are shown; the state test after the choice reads
    // the same popup.
    p->PrepareMenu(*pPopup);
    SPoint const ptScreen = pWnd->GetModel().ClientToScreen(pWnd->GetHandle(), pt);
    // Zero means nothing was chosen. Otherwise the command is sent to this view's window, where
    // WindowProc hands it to the current control. The window is fetched again because it may have
    // gone while the menu was open.
    unsigned int const uCommand =
        pWnd->GetModel().TrackPopupMenu(pWnd->GetHandle(), *pPopup, ptScreen);
    // A grayed item cannot be chosen.
    if (uCommand != 0 &&
        (pPopup->GetMenuState(uCommand) & (CMenu::eGrayed | CMenu::eDisabled)) == 0)
        if (CWnd* pView = GetSafeWnd())
            pView->SendMessage(eWmCommand, uCommand);
}

void CManualControlViewBase::OnKeyDown(unsigned int uVk)
{
    CMCControl* p = GetViewControl(m_iCurrent);
    CWnd* pWnd = GetSafeWnd();
    // Without a current control every key is dropped, tab included.
    if (!p || !pWnd)
        return;
    CWinModel const& model = pWnd->GetModel();
    bool const fAlt = model.IsKeyDown(eVkMenu);
    bool const fControl = model.IsKeyDown(eVkControl);
    bool const fShift = model.IsKeyDown(eVkShift);
    if (!fAlt && !fControl)
    {
        // With shift held, space and the arrows skip this switch and reach the control through
        // OnKey below; so does any key pressed with alt or control.
        if (!fShift)
            switch (uVk)
            {
            case eVkSpace:
                ActivateCurrent();
                return;
            case eVkLeft:
                SetCurrent(m_iCurrent, ControlLeft(m_iCurrent));
                return;
            case eVkUp:
                SetCurrent(m_iCurrent, ControlAbove(m_iCurrent));
                return;
            case eVkRight:
                SetCurrent(m_iCurrent, ControlRight(m_iCurrent));
                return;
            case eVkDown:
                SetCurrent(m_iCurrent, ControlBelow(m_iCurrent));
                return;
            default:
                break;
            }
        if (uVk == eVkTab)
        {
            // An index of -1 means the tab order is used up: SetCurrent clears the focus look,
            // then the frame moves on to the next or previous view.
            int const iNext = fShift ? PrevTabControl(m_iCurrent) : NextTabControl(m_iCurrent);
            SetCurrent(m_iCurrent, iNext);
            if (iNext == -1)
                if (CVXViewFrame* pFrame = GetFrame())
                {
                    if (fShift)
                        pFrame->FocusPrevView();
                    else
                        pFrame->FocusNextView();
                }
            return;
        }
        if (fShift && uVk == s_uVkF9)
        {
            ShowControlMenu(p->GetPosition());
            return;
        }
    }
    // A view that is not interactive passes no keys to its controls; the key only brings the focus
    // here.
    if (m_fInteractive)
        p->OnKey(uVk, fAlt, fControl);
    else
        TakeFocus();
}

void CManualControlViewBase::AddPendingRepaint(CMCControl* p)
{
    // A control changed several times before a flush is queued once, at its first place.
    if (p && std::find(m_vecPending.begin(), m_vecPending.end(), p) == m_vecPending.end())
        m_vecPending.push_back(p);
}

void CManualControlViewBase::FlushPendingRepaints()
{
    // An empty queue neither counts as a flush nor invalidates the window, so callers may flush
    // without checking.
    if (m_vecPending.empty())
        return;
    // The window model paints on its own schedule: the queued controls are drawn with the
    // next paint, which draws through one buffer.
    m_vecLastFlushed = std::move(m_vecPending);
    m_vecPending.clear();
    ++m_nFlushes;
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Invalidate();
}

void CManualControlViewBase::ResetCurrent()
{
    // Set directly, not through SetCurrent: no control gets KillFocus and no observer is told. The
    // queue is dropped because its pointers may belong to controls about to be replaced.
    m_iCurrent = -1;
    m_vecPending.clear();
}

// ---------------------------------------------------------------------------------------

void CManualControlViewGraph::Build(std::vector<std::string> const& rows,
                                    std::vector<CMCControl*> const& prototypes)
{
    // Comes before the parse, so that neither the index nor the queue refers to the old controls.
    ResetCurrent();
    ParseGrid(rows, prototypes);
}

void CManualControlViewGraph::SetInteractive(bool fInteractive)
{
    // The controls are armed or disarmed first, then the base flag that gates keys, menus and
    // activation follows.
    for (int i = 0; i < GetControlCount(); ++i)
        GetControl(i)->SetArmed(fInteractive);
    CManualControlViewBase::SetInteractive(fInteractive);
}
