/*
 * Turns seconds and milliseconds into microsecond sleeps on the time base, and sums the nominal
 * step time, in milliseconds, beside the measured time.
 */
#include "timer.h"

// A step of 1 s with a fraction of 0.25 sleeps 0.75 s.
CTimer::CTimer(double dTotalSeconds, double dStepSeconds, double dFraction)
    : m_ulTotal(static_cast<std::uint32_t>(dTotalSeconds * 1000)),
      m_dStep(dStepSeconds * (1 - dFraction))
{
    CTimeTimer::Reset();
}

void CTimer::Reset()
{
    m_ulElapsedSteps = 0;
    CTimeTimer::Reset();
}

void CTimer::Sleep()
{
    SleepFor(m_dStep);
    m_ulElapsedSteps += static_cast<std::uint32_t>(m_dStep * 1000);
}

void CTimer::SleepFor(double dSeconds)
{
    if (dSeconds > 0)
        SleepMicroseconds(static_cast<std::uint64_t>(dSeconds * 1e6));
}

// Returning true also starts the next interval, so later calls measure from here.
bool CTimer::IsExpired()
{
    if (Elapsed() < m_ulTotal)
        return false;
    m_ulElapsedSteps = 0;
    CTimeTimer::Reset();
    return true;
}

void CTimer::BusyWaitMs(int n)
{
    if (n > 0)
        SleepMicroseconds(static_cast<std::uint64_t>(n) * 1000);
}

void CTimer::BusyWaitUs(int n)
{
    if (n > 0)
        SleepMicroseconds(static_cast<std::uint64_t>(n));
}
