#include "eventgroup.h"

#include "tmtimer.h"

void CEventGroup::Set(unsigned long ulBits)
{
    m_pSemaphore->Obtain();
    m_ulFlags |= static_cast<std::uint32_t>(ulBits);
    m_pSemaphore->Release();
}

void CEventGroup::Clear(unsigned long ulBits)
{
    m_pSemaphore->Obtain();
    m_ulFlags &= ~static_cast<std::uint32_t>(ulBits);
    m_pSemaphore->Release();
}

bool CEventGroup::WaitHandleEvents(unsigned long ulMilliseconds)
{
    return m_pHandler && m_pHandler->WaitHandleEvents(ulMilliseconds);
}

bool CEventGroup::RetrieveMS(unsigned long ulMask, unsigned long* pulFound,
                             unsigned long ulMilliseconds)
{
    CTimeTimer timer;
    for (;;)
    {
        m_pSemaphore->Obtain();
        unsigned long const ulFound = m_ulFlags & ulMask;
        m_pSemaphore->Release();
        if (pulFound)
            *pulFound = ulFound;
        if (ulFound)
        {
            Clear(ulFound);
            return true;
        }
        if (!m_pHandler)
            return false;
        unsigned long const ulElapsed = timer.Elapsed();
        unsigned long const ulLeft = ulElapsed < ulMilliseconds ? ulMilliseconds - ulElapsed : 0;
        if (!m_pHandler->WaitHandleEvents(ulLeft))
            return false;
    }
}
