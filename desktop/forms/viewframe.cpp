#include "viewframe.h"

#include "appmainwnd.h"

#include <algorithm>

void FillTrackSizes(SMinMaxInfo& info, SRect const& rcMin, SRect const& rcMax)
{
    if (rcMin.Width() != 0)
        info.m_ptMinTrackSize.m_x = rcMin.Width();
    if (rcMin.Height() != 0)
        info.m_ptMinTrackSize.m_y = rcMin.Height();
    if (rcMax.Width() != 0)
        info.m_ptMaxTrackSize.m_x = rcMax.Width();
    if (rcMax.Height() != 0)
        info.m_ptMaxTrackSize.m_y = rcMax.Height();
}

CVXFrameInterface::~CVXFrameInterface()
{
    if (m_pFrame)
        m_pFrame->RemoveView(this);
}

// ---------------------------------------------------------------------------------------

CSelfDeletingWnd::~CSelfDeletingWnd()
{
    DestroyOwnWindow();
}

void CSelfDeletingWnd::DestroyOwnWindow()
{
    if (CWnd* pWnd = GetSafeWnd())
    {
        TWndHandle const h = pWnd->GetHandle();
        CWinModel& model = pWnd->GetModel();
        UnsubclassWindow();
        model.DestroyWindow(h);
    }
}

TLResult CSelfDeletingWnd::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg != eWmNcDestroy)
        return CSubclassWnd::WindowProc(wnd, msg, next);
    // The window is forgotten already: the object may delete itself.
    TLResult const r = next(msg);
    PostNcDestroy();
    return r;
}

// ---------------------------------------------------------------------------------------

CVXViewFrame::~CVXViewFrame()
{
    // The views' windows go first, while the views can still leave the frame's list; a view
    // still listed after that outlives the frame.
    DestroyOwnWindow();
    for (CVXFrameInterface* p : m_views)
        if (p)
            p->m_pFrame = nullptr;
}

void CVXViewFrame::RemoveView(CVXFrameInterface* pView)
{
    if (!pView)
        return;
    std::replace(m_views.begin(), m_views.end(), pView, static_cast<CVXFrameInterface*>(nullptr));
    if (m_pActiveView == pView)
        m_pActiveView = nullptr;
}

void CVXViewFrame::AddView(CVXFrameInterface* pView, int iIndex)
{
    if (!pView)
        return;
    RemoveView(pView);
    if (iIndex >= 0 && static_cast<std::size_t>(iIndex) < m_views.size())
        m_views[static_cast<std::size_t>(iIndex)] = pView;
    else
        m_views.push_back(pView);
}

void CVXViewFrame::Activate()
{
    CWnd* pWnd = GetSafeWnd();
    CWnd* pClient = pWnd ? pWnd->GetParent() : nullptr;
    if (!pClient)
        return;
    TWndHandle const h = pWnd->GetHandle();
    pClient->SendMessage(pWnd->IsIconic() ? eWmMdiRestore : eWmMdiActivate, h);
    if (m_pActiveView && pWnd->GetModel().FromHandle(h))
        m_pActiveView->Activate();
}

CWnd* CVXViewFrame::GetStatusBar() const
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd ? pWnd->GetModel().FromHandle(m_hStatusBar) : nullptr;
}

void CVXViewFrame::SetStatusText(CStr const& sText)
{
    if (CWnd* pBar = GetStatusBar())
        pBar->SendMessage(eSbSetText, 255, reinterpret_cast<TLParam>(sText.GetStringPtr()));
}

void CVXViewFrame::SetActiveView(CVXFrameInterface* pView)
{
    if (pView && pView != m_pActiveView && pView->AcceptsFocus() &&
        std::find(m_views.begin(), m_views.end(), pView) != m_views.end())
        m_pActiveView = pView;
}

bool CVXViewFrame::FocusView(bool fNext)
{
    if (!m_pActiveView)
        return true;
    auto const itActive = std::find(m_views.begin(), m_views.end(), m_pActiveView);
    auto const accepts = [](CVXFrameInterface* p) { return p && p->AcceptsFocus(); };
    CVXFrameInterface* pCandidate = nullptr;
    if (fNext)
    {
        // The first accepting view after the active one, else the first of the list.
        auto it = std::find_if(itActive == m_views.end() ? m_views.end() : itActive + 1,
                               m_views.end(), accepts);
        if (it == m_views.end())
            it = std::find_if(m_views.begin(), m_views.end(), accepts);
        pCandidate = it == m_views.end() ? nullptr : *it;
    }
    else
    {
        // The nearest accepting view before the active one, else the last of the list.
        auto const itFrom =
            std::make_reverse_iterator(itActive == m_views.end() ? m_views.begin() : itActive);
        auto it = std::find_if(itFrom, m_views.rend(), accepts);
        if (it == m_views.rend())
            it = std::find_if(m_views.rbegin(), m_views.rend(), accepts);
        pCandidate = it == m_views.rend() ? nullptr : *it;
    }
    if (!pCandidate)
        return false;
    m_pActiveView = pCandidate;
    if (fNext)
        pCandidate->FocusFirst();
    else
        pCandidate->FocusLast();
    pCandidate->Activate();
    return true;
}

bool CVXViewFrame::FocusNextView()
{
    return FocusView(true);
}

bool CVXViewFrame::FocusPrevView()
{
    return FocusView(false);
}

bool CVXViewFrame::OnMouseWheelHook(unsigned int, int, int, int)
{
    return false; // the default handling follows
}

void CVXViewFrame::GetTrackSizes(SMinMaxInfo& info)
{
    FillTrackSizes(info, m_rcMinTrack, m_rcMaxTrack);
}

bool CVXViewFrame::EraseBackground(IDeviceContext& dc)
{
    if (CWnd* pWnd = GetSafeWnd())
        dc.FillRect(pWnd->GetClientRect(), m_crBackground);
    return true;
}

bool CVXViewFrame::CreateFrame(SRect const& rect)
{
    m_fCreated = true;
    CWnd* pMain = GetAppMainWnd();
    if (!pMain || GetSafeWnd())
        return false;
    CWinModel& model = pMain->GetModel();
    SCreateParams params;
    params.m_uStyle = s_uFrameStyle;
    params.m_rect = rect.Width() == 0 && rect.Height() == 0 ? SRect{} : rect;
    params.m_pHook = this;
    CWnd* pWnd = model.CreateMdiChild(pMain->GetHandle(), params);
    if (!pWnd)
        return false;
    pWnd->ModifyStyleEx(eWsExClientEdge, 0);
    TWndHandle const h = pWnd->GetHandle();
    if (SetupFrame())
        return true;
    // The window takes the frame along (PostNcDestroy); nothing of it is touched after.
    model.DestroyWindow(h);
    return false;
}

TLResult CVXViewFrame::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    switch (msg.m_uMsg)
    {
    case eWmSize:
    {
        TLResult const r = next(msg);
        OnSizeHook(static_cast<unsigned>(msg.m_wParam),
                   static_cast<int>(LowWord(static_cast<std::uintptr_t>(msg.m_lParam))),
                   static_cast<int>(HighWord(static_cast<std::uintptr_t>(msg.m_lParam))));
        return r;
    }
    case eWmMove:
    {
        TLResult const r = next(msg);
        SPoint const pt = PointFromLParam(msg.m_lParam);
        OnMoveHook(pt.m_x, pt.m_y);
        return r;
    }
    case eWmClose:
        if (!CanClose())
            return 0;
        OnCloseHook();
        FireEvent(this, eEventFrameClose, eCloseEvent);
        return next(msg);
    case eWmDestroy:
    {
        OnDestroyHook();
        TLResult const r = next(msg);
        FireEvent(this, eEventFrameClose, eDestroyEvent);
        return r;
    }
    case eWmMdiActivate:
    {
        TLResult const r = next(msg);
        TWndHandle const hActivated = static_cast<TWndHandle>(msg.m_lParam);
        OnMDIActivateHook(hActivated == wnd.GetHandle(), hActivated,
                          static_cast<TWndHandle>(msg.m_wParam));
        return r;
    }
    case eWmNcActivate:
    {
        TLResult const r = next(msg);
        if (msg.m_wParam != 0 && m_pActiveView)
            m_pActiveView->Activate();
        return r;
    }
    case eWmSetFocus:
    {
        // The frame hands the focus to its active view, as the class library's frames do.
        CWnd* pView = m_pActiveView ? m_pActiveView->GetWnd() : nullptr;
        if (pView && pView->IsWindowVisible())
        {
            wnd.GetModel().SetFocus(pView->GetHandle());
            return 0;
        }
        return next(msg);
    }
    case eWmEraseBkgnd:
        return msg.m_wParam && EraseBackground(*reinterpret_cast<IDeviceContext*>(msg.m_wParam))
                   ? 1
                   : 0;
    case eWmGetMinMaxInfo:
    {
        TLResult const r = next(msg);
        if (msg.m_lParam)
            GetTrackSizes(*reinterpret_cast<SMinMaxInfo*>(msg.m_lParam));
        return r;
    }
    case eWmMouseWheel:
    {
        SPoint const pt = PointFromLParam(msg.m_lParam);
        if (OnMouseWheelHook(LowWord(msg.m_wParam),
                             static_cast<std::int16_t>(HighWord(msg.m_wParam)), pt.m_x, pt.m_y))
            return 1;
        return next(msg);
    }
    case eWmSysCommand:
    {
        TLResult const r = next(msg);
        // The menu key with a character: after the menu bar, each view that takes the focus
        // may own the mnemonic. Alt or F10 alone (no character) is the menu bar's only.
        if ((msg.m_wParam & eScCommandMask) != eScKeyMenu || msg.m_lParam == 0)
            return r;
        wchar_t const cKey = static_cast<wchar_t>(msg.m_lParam);
        TWndHandle const h = wnd.GetHandle();
        CWinModel& model = wnd.GetModel();
        std::vector<CVXFrameInterface*> const views = m_views;
        for (CVXFrameInterface* p : views)
        {
            if (!model.FromHandle(h))
                break;
            if (p && std::find(m_views.begin(), m_views.end(), p) != m_views.end() &&
                p->AcceptsFocus() && p->HandleMnemonic(cKey))
                break;
        }
        return r;
    }
    default:
        return CSelfDeletingWnd::WindowProc(wnd, msg, next);
    }
}
