#include "tm1shot.h"

CTimeOneShot* CTimeOneShot::ms_pcHead = nullptr;

CTimeOneShot::CTimeOneShot()
{
    m_Timer.Reset();
}

CTimeOneShot::~CTimeOneShot()
{
    m_eState = eStopped;
    Unlink();
}

bool CTimeOneShot::HasHandler()
{
    return m_pHandler != nullptr;
}

void CTimeOneShot::OnTimer()
{
    // Stopped before the call, so that the handler may start it again.
    m_eState = eStopped;
    Unlink();
    if (m_pHandler)
        m_pHandler->TimeExpired();
}

void CTimeOneShot::Start(CTimeInterval interval)
{
    Unlink();
    m_ulInterval = interval.m_ulMs;
    m_eState = eRunning;
    // One reading for both: the link starts two timers per packet, and the clock is its
    // largest cost after the system calls.
    std::uint32_t const ulNow = CTimeTimer::Unsafe_Now();
    m_Timer.Reset(ulNow);
    m_ulExpiry = ulNow + m_ulInterval;
    Link();
}

void CTimeOneShot::Stop()
{
    m_eState = eStopped;
    Unlink();
}

void CTimeOneShot::Suspend()
{
    if (m_eState != eRunning)
        return;
    std::uint32_t const ulElapsed = m_Timer.Elapsed();
    m_ulInterval = ulElapsed <= m_ulInterval ? m_ulInterval - ulElapsed : 0;
    Unlink();
    m_eState = eSuspended;
}

void CTimeOneShot::Resume()
{
    if (m_eState == eSuspended)
        Start(m_ulInterval);
}

void CTimeOneShot::Link()
{
    // Placed before the first timer due at the same instant or later: a timer started
    // later with an equal expiry fires first.
    if (!ms_pcHead || TimeDiff(ms_pcHead->m_ulExpiry, m_ulExpiry) >= 0)
    {
        m_pPrev = nullptr;
        m_pNext = ms_pcHead;
        if (ms_pcHead)
            ms_pcHead->m_pPrev = this;
        ms_pcHead = this;
        return;
    }
    CTimeOneShot* pAfter = ms_pcHead;
    while (pAfter->m_pNext && TimeDiff(pAfter->m_pNext->m_ulExpiry, m_ulExpiry) < 0)
        pAfter = pAfter->m_pNext;
    m_pPrev = pAfter;
    m_pNext = pAfter->m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = this;
    pAfter->m_pNext = this;
}

void CTimeOneShot::Unlink()
{
    if (m_pPrev)
        m_pPrev->m_pNext = m_pNext;
    else if (ms_pcHead == this)
        ms_pcHead = m_pNext;
    if (m_pNext)
        m_pNext->m_pPrev = m_pPrev;
    m_pPrev = nullptr;
    m_pNext = nullptr;
}

void CTimeOneShot::Tick()
{
    std::uint32_t const ulNow = CTimeTimer::Unsafe_Now();
    while (ms_pcHead && TimeDiff(ulNow, ms_pcHead->m_ulExpiry) >= 0)
        ms_pcHead->OnTimer();
}
