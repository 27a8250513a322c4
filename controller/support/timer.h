// CTimer: an interval timer for loops that sleep in steps until a total time has passed,
// and the short waits of the serial protocols. Every wait is a wait on the controller's
// (possibly scaled or simulated) time base, never a counting loop.
#pragma once

#include "tmtimer.h"

#include <cstdint>

class CTimer : public CTimeTimer
{
public:
    CTimer(double dTotalSeconds, double dStepSeconds, double dFraction);

    void Reset();
    void Sleep();
    bool IsExpired();
    std::uint32_t ElapsedSteps() const { return m_ulElapsedSteps; }
    std::uint32_t Total() const { return m_ulTotal; }

    static void SleepFor(double dSeconds);
    static void BusyWaitMs(int n);
    static void BusyWaitUs(int n);

private:
    std::uint32_t m_ulTotal;
    double m_dStep;
    std::uint32_t m_ulElapsedSteps = 0;
};
