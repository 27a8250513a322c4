#include "tmtimer.h"

#include <time.h>

namespace
{
TTimeSource g_pfnTimeSource = nullptr;
}

void SetTimeSource(TTimeSource pfnSource)
{
    g_pfnTimeSource = pfnSource;
}

std::uint32_t MonotonicNowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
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
    m_ulStart = Unsafe_Now();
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
