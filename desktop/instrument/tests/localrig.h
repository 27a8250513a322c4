// Demo mode's link in a test: a window model whose queue carries the local deliveries, the
// fake clock, and a run loop over both.
#pragma once

#include "linkharness.h"
#include "winmodel.h"

#include "tm1shot.h"

#include <functional>

struct SLocalLoop
{
    // Runs queue and timers one millisecond at a time until the condition holds or the
    // limit passes; answers whether it held.
    bool RunUntil(std::function<bool()> const& fnDone, std::uint32_t ulMaxMs = 5000)
    {
        for (std::uint32_t ul = 0; ul <= ulMaxMs; ++ul)
        {
            m_Model.PumpMessages();
            CTimeOneShot::Tick();
            m_Model.PumpMessages();
            if (fnDone())
                return true;
            NLinkTest::CFakeClock::Advance(1);
        }
        return false;
    }
    void RunFor(std::uint32_t ulMs)
    {
        RunUntil([] { return false; }, ulMs);
    }

    NLinkTest::CFakeClock m_Clock;
    CWinModel m_Model;
};
