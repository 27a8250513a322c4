/*
 * Gives socket events a message-only window and passes them to a virtual handler. Select aims a
 * socket at this window; WindowProc checks each message before decoding it. Both ways the window
 * can end also stop its selections.
 */
#include "socketwnd.h"

#include "netsocket.h"

CSocketWindow::CSocketWindow(CWinModel& model, wchar_t const* pszClass, wchar_t const* pszTitle)
{
    SCreateParams params;
    params.m_uStyle = 0;
    params.m_sClassName = pszClass;
    params.m_sText = pszTitle;
    params.m_fMessageOnly = true;
    CreateWindow(model, params);
}

CSocketWindow::~CSocketWindow()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    // Fetched before the window is detached, because the calls below still need both.
    TWndHandle const h = pWnd->GetHandle();
    CWinModel& model = pWnd->GetModel();
    NSocket::ForgetWindow(model, h);
    UnsubclassWindow();
    model.DestroyWindow(h);
}

bool CSocketWindow::Select(int iSocket, unsigned int uMsg, unsigned int uEvents)
{
    CWnd* pWnd = GetSafeWnd();
    return pWnd && NSocket::Select(iSocket, pWnd->GetModel(), pWnd->GetHandle(), uMsg, uEvents);
}

TLResult CSocketWindow::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmNcDestroy)
        NSocket::ForgetWindow(wnd.GetModel(), wnd.GetHandle());
    else if (msg.m_uMsg >= eWmUser && msg.m_uMsg < eWmApp)
    {
        // Every message in this range is taken for a socket message, so one with another kind of
        // wParam would be dropped here.
        if (!NSocket::IsCurrent(msg.m_wParam))
            return 0;
        if (OnSocketMessage(msg.m_uMsg, NSocket::SocketOf(msg.m_wParam),
                            NSocket::EventOf(msg.m_lParam), NSocket::ErrorOf(msg.m_lParam)))
            return 0;
    }
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
