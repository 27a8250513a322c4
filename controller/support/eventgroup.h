// CEventGroup: a word of event flags in shared memory, changed only under its semaphore,
// with a timed wait whose waiting is delegated to a handler of the waiting process (a
// control process reads its key pipe there). The handler pointer means something only in
// the process that set it.
#pragma once

#include "csemaphore.h"

#include <cstdint>

class CEventGroupArmImp
{
public:
    virtual ~CEventGroupArmImp() = default;
    // Waits up to the time for something that may set flags and handles it; false when
    // nothing was handled.
    virtual bool WaitHandleEvents(unsigned long ulMilliseconds) = 0;
};

class CEventGroup
{
public:
    explicit CEventGroup(CSemaphore& semaphore) : m_pSemaphore(&semaphore) {}

    void SetHandler(CEventGroupArmImp* pHandler) { m_pHandler = pHandler; }
    void Set(unsigned long ulBits);
    void Clear(unsigned long ulBits);
    unsigned long Flags() const { return m_ulFlags; }

    // True with the bits of the mask that were set (now cleared); false when none came
    // within the time (0xFFFFFFFF waits without limit in practice).
    bool RetrieveMS(unsigned long ulMask, unsigned long* pulFound, unsigned long ulMilliseconds);
    bool WaitHandleEvents(unsigned long ulMilliseconds);

private:
    std::uint32_t m_ulFlags = 0;
    CSemaphore* m_pSemaphore;
    CEventGroupArmImp* m_pHandler = nullptr;
};
