// CRedrawLock: a scope guard around bulk changes of a list control. While it lives the
// control does not redraw; when it goes, drawing is back on and, with repaint set, the
// whole control is drawn anew. A null window, or one gone meanwhile, is left alone.
#pragma once

#include "winmodel.h"

class CRedrawLock
{
public:
    CRedrawLock(CWnd* pWnd, bool fRepaint);
    ~CRedrawLock();
    CRedrawLock(CRedrawLock const&) = delete;
    CRedrawLock& operator=(CRedrawLock const&) = delete;

private:
    CWinModel* m_pModel = nullptr;
    TWndHandle m_hWnd = 0;
    bool m_fRepaint;
};
