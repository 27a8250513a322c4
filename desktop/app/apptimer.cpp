/*
 * Drives the one-shot timers from one window timer: the constructor attaches to the given window
 * or makes its own, WindowProc turns each tick into CTimeOneShot::Tick, and the destructor undoes
 * it.
 */
#include "apptimer.h"

#include "tm1shot.h"

CAppTimer::CAppTimer(CWinModel& model, TWndHandle hWnd)
{
    if (hWnd == 0)
    {
        SCreateParams params;
        params.m_uStyle = 0;
        params.m_sClassName = L"VtrAppTimer";
        params.m_fMessageOnly = true;
        m_fOwnWindow = CreateWindow(model, params);
    }
    else
        SubclassWindow(model, hWnd);
    if (CWnd* pWnd = GetSafeWnd())
        m_fRunning = model.SetTimer(pWnd->GetHandle(), eTimerId, eIntervalMs);
}

CAppTimer::~CAppTimer()
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    // Handle and model are fetched before the subclass comes off, since DestroyWindow still needs
    // both afterwards.
    TWndHandle const h = pWnd->GetHandle();
    CWinModel& model = pWnd->GetModel();
    model.KillTimer(h, eTimerId);
    UnsubclassWindow();
    if (m_fOwnWindow)
        model.DestroyWindow(h);
}

TLResult CAppTimer::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    if (msg.m_uMsg == eWmTimer && msg.m_wParam == eTimerId)
    {
        // Our tick ends here; other timers' messages go on to the base class.
        CTimeOneShot::Tick();
        return 0;
    }
    if (msg.m_uMsg == eWmNcDestroy)
        m_fRunning = false; // the model drops the window's timers with it
    return CSubclassWnd::WindowProc(wnd, msg, next);
}
