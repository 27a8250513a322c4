// CreateMainFrame: the application's main window as the shell has it so far, a top-level
// window with its MDI client, where frames such as the error log window live. The shell's
// main frame takes its place later; the program's start-up and the tests make it.
#pragma once

#include "winmodel.h"

// Captioned with the application's title; the client fills the window.
CWnd* CreateMainFrame(CWinModel& model, SRect const& rect);
