// The Qt driver offscreen with a window model attached, for the benchmarks that draw into
// images; detached when it goes.
#pragma once

#include "qtwindowsystem.h"
#include "winmodel.h"

#include <cstdlib>

// Set before the driver starts, which reads it.
struct SBenchOffscreen
{
    SBenchOffscreen() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
};

struct SBenchWindows : SBenchOffscreen
{
    SBenchWindows() : m_System(s_argc, s_argv) { m_System.Attach(m_Model); }
    ~SBenchWindows() { m_System.Detach(); }
    SBenchWindows(SBenchWindows const&) = delete;
    SBenchWindows& operator=(SBenchWindows const&) = delete;

    static inline int s_argc = 1;
    static inline char s_szName[] = "bench";
    static inline char* s_argv[] = {s_szName, nullptr};
    CQtWindowSystem m_System;
    CWinModel m_Model;
};
