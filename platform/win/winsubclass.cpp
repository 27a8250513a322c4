/*
 * Ties an object to one window through its message chain, keeping the model and the handle rather
 * than a pointer to the window. Each use looks the handle up again, so a window that no longer
 * exists comes out as null. Messages enter through OnMessage, which keeps the handle current
 * before it calls the overridable WindowProc.
 */
#include "winsubclass.h"

CSubclassWnd::~CSubclassWnd()
{
    UnsubclassWindow();
}

bool CSubclassWnd::SubclassWindow(CWinModel& model, TWndHandle hWnd)
{
    if (GetSafeWnd())
        return false;
    CWnd* pWnd = model.FromHandle(hWnd);
    if (!pWnd)
        return false;
    m_pModel = &model;
    m_hWnd = hWnd;
    pWnd->Hook(this);
    return true;
}

bool CSubclassWnd::SubclassDlgItem(int iId, CWnd& parent)
{
    CWnd* pItem = parent.GetDlgItem(iId);
    return pItem && SubclassWindow(parent.GetModel(), pItem->GetHandle());
}

bool CSubclassWnd::CreateWindow(CWinModel& model, SCreateParams params)
{
    if (GetSafeWnd())
        return false;
    m_pModel = &model;
    params.m_pHook = this;
    // The handle is known only when the window exists; its first messages find it through
    // the window they come with.
    CWnd* pWnd = model.CreateWindow(params);
    // On failure this clears a handle that OnMessage may already have taken from an early message.
    m_hWnd = pWnd ? pWnd->GetHandle() : 0;
    return pWnd != nullptr;
}

void CSubclassWnd::UnsubclassWindow()
{
    if (CWnd* pWnd = GetSafeWnd())
        pWnd->Unhook(this);
    m_hWnd = 0;
}

void CSubclassWnd::DestroyHeldWindow()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    CWinModel& model = pWnd->GetModel();
    TWndHandle const h = pWnd->GetHandle();
    // Unhooking comes first, so this object sees none of the destruction's messages; it also
    // zeroes m_hWnd, hence the copied handle.
    UnsubclassWindow();
    model.DestroyWindow(h);
}

CWnd* CSubclassWnd::GetSafeWnd() const
{
    return m_pModel && m_hWnd ? m_pModel->FromHandle(m_hWnd) : nullptr;
}

TWndHandle CSubclassWnd::GetSafeHwnd() const
{
    return GetSafeWnd() ? m_hWnd : 0;
}

TLResult CSubclassWnd::WindowProc(CWnd&, SMessage const& msg, CNextHook const& next)
{
    return next(msg);
}

TLResult CSubclassWnd::OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (m_hWnd == 0)
    {
        m_pModel = &wnd.GetModel();
        m_hWnd = wnd.GetHandle(); // created by CreateWindow, before it returned
    }
    if (msg.m_uMsg == eWmNcDestroy)
    {
        wnd.Unhook(this);
        m_hWnd = 0;
    }
    return WindowProc(wnd, msg, next);
}
