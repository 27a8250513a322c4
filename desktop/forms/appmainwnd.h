// GetAppMainWnd: the application's main window, which frames are created under and which
// owns the framework's windows. Until the shell's main frame exists it is the window that
// the program (or a test) names: the current model's MDI main window.
#pragma once

#include "winmodel.h"

// Null when none is set, when it is gone, or when it belongs to a model that is not the
// current one.
CWnd* GetAppMainWnd();
// Null forgets it; a test that sets it forgets it before its model goes.
void SetAppMainWnd(CWnd* pWnd);
