#include "redrawlock.h"

CRedrawLock::CRedrawLock(CWnd* pWnd, bool fRepaint) : m_fRepaint(fRepaint)
{
    if (!pWnd)
        return;
    m_pModel = &pWnd->GetModel();
    m_hWnd = pWnd->GetHandle();
    pWnd->SendMessage(eWmSetRedraw, 0);
}

CRedrawLock::~CRedrawLock()
{
    CWnd* pWnd = m_pModel ? m_pModel->FromHandle(m_hWnd) : nullptr;
    if (!pWnd)
        return;
    pWnd->SendMessage(eWmSetRedraw, 1);
    // The window layer paints on demand: invalidating is the update as well.
    if (m_fRepaint)
        pWnd->Invalidate();
}
