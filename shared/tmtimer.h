// Time base of the link and of every timer: a 32-bit millisecond count that wraps.
// Instants are only ever compared through their signed 32-bit difference.
//
// "Now" comes from the monotonic clock, so that setting the system time neither fires
// nor holds back pending timers. Tests and simulations replace the source.
#pragma once

#include <cstdint>

// A time interval in milliseconds.
struct CTimeInterval
{
    CTimeInterval(std::uint32_t ulMs = 0) : m_ulMs(ulMs) {}
    std::uint32_t m_ulMs;
};

using TTimeSource = std::uint32_t (*)();

// Replaces the process-wide time source; null restores the monotonic clock.
void SetTimeSource(TTimeSource pfnSource);

// The monotonic clock in milliseconds modulo 2^32, running TimeScale() times as fast as the
// wall clock.
std::uint32_t MonotonicNowMs();

// Simulations and tests run time faster (a scale of 60 makes a minute pass in a second).
// Set once at start-up, before any timer runs.
void SetTimeScale(double dScale);
double TimeScale();

// Sleeps are waits on the same time base: with a replaced time source the replacement's
// sleeper moves it on; otherwise the thread sleeps for the scaled time.
using TSleeper = void (*)(std::uint64_t ullMicroseconds);
void SetSleeper(TSleeper pfnSleeper);
void SleepMicroseconds(std::uint64_t ullMicroseconds);

// Signed difference a - b of two instants; valid while they lie less than 2^31 ms apart.
inline std::int32_t TimeDiff(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b);
}

// Millisecond stopwatch that can be paused; a plain value.
class CTimeTimer
{
public:
    CTimeTimer() { Reset(); }

    void Reset();
    // Started at an instant the caller has just read.
    void Reset(std::uint32_t ulNow);
    void Suspend();
    void Resume();
    std::uint32_t Elapsed() const;
    bool IsSuspended() const { return m_fSuspended; }

    static std::uint32_t Unsafe_Now();

private:
    std::uint32_t m_ulStart = 0;
    std::uint32_t m_ulSuspendTime = 0;
    bool m_fSuspended = false;
};
