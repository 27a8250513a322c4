#include "tmtimer.h"

#include <cerrno>
#include <time.h>

namespace
{
TTimeSource g_pfnTimeSource = nullptr;
TSleeper g_pfnSleeper = nullptr;
double g_dTimeScale = 1.0;
} // namespace

void SetTimeScale(double dScale)
{
    g_dTimeScale = dScale > 0 ? dScale : 1.0;
}

double TimeScale()
{
    return g_dTimeScale;
}

void SetSleeper(TSleeper pfnSleeper)
{
    g_pfnSleeper = pfnSleeper;
}

void SleepMicroseconds(std::uint64_t ullMicroseconds)
{
    if (g_pfnSleeper)
    {
        g_pfnSleeper(ullMicroseconds);
        return;
    }
    double const dNs = static_cast<double>(ullMicroseconds) * 1000.0 / g_dTimeScale;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(dNs / 1e9);
    ts.tv_nsec = static_cast<long>(dNs - static_cast<double>(ts.tv_sec) * 1e9);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR)
    {
    }
}

void SetTimeSource(TTimeSource pfnSource)
{
    g_pfnTimeSource = pfnSource;
}

std::uint32_t MonotonicNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (g_dTimeScale != 1.0)
    {
        long double const ldMs = (static_cast<long double>(ts.tv_sec) * 1000.0L +
                                  static_cast<long double>(ts.tv_nsec) / 1e6L) *
                                 g_dTimeScale;
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ldMs));
    }
    // Computed in 32 bits on purpose: the counter wraps, comparisons stay signed.
    return static_cast<std::uint32_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint32_t>(ts.tv_nsec / 1000000);
}

std::uint32_t CTimeTimer::Unsafe_Now()
{
    return g_pfnTimeSource ? g_pfnTimeSource() : MonotonicNowMs();
}

void CTimeTimer::Reset()
{
    Reset(Unsafe_Now());
}

void CTimeTimer::Reset(std::uint32_t ulNow)
{
    m_ulStart = ulNow;
    m_fSuspended = false;
}

void CTimeTimer::Suspend()
{
    if (!m_fSuspended)
    {
        m_ulSuspendTime = Unsafe_Now();
        m_fSuspended = true;
    }
}

void CTimeTimer::Resume()
{
    if (m_fSuspended)
    {
        m_ulStart += Unsafe_Now() - m_ulSuspendTime;
        m_fSuspended = false;
    }
}

std::uint32_t CTimeTimer::Elapsed() const
{
    return (m_fSuspended ? m_ulSuspendTime : Unsafe_Now()) - m_ulStart;
}
