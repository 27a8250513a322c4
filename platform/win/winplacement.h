// A window's placement: its show state with the rectangle it has when neither minimised nor
// maximised, as the program stores it between runs. The show commands keep the values of the
// window system the program was written for (it writes them into its settings).
//
// A top-level window of the model is normal, minimised (eWsMinimize: its rectangle stays, it
// is not seen) or maximised (eWsMaximize: it fills the work area); a window that is not normal
// keeps its normal rectangle aside. A presentation backend shows the state and reports a
// person's changes back as eWindowPlaced input.
#pragma once

#include "winbase.h"

#include <cstdint>

enum EShowCommand : int
{
    eSwHide = 0,
    eSwShowNormal = 1,
    eSwShowMinimized = 2,
    eSwShowMaximized = 3,
    eSwShowNoActivate = 4,
    eSwShow = 5,
    eSwMinimize = 6,
    eSwShowMinNoActive = 7,
    eSwShowNa = 8,
    eSwRestore = 9,
    eSwShowDefault = 10
};

struct SWindowPlacement
{
    std::uint32_t m_uFlags = 0;
    int m_iShowCmd = eSwShowNormal;
    SPoint m_ptMinPosition{-1, -1};
    SPoint m_ptMaxPosition{-1, -1};
    SRect m_rcNormalPosition;
};
