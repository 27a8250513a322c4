#include "scrprocess.h"

CScrProcess::CScrProcess(unsigned long ulId) : m_uiId(static_cast<std::uint16_t>(ulId)) {}

void CScrProcess::Add(CScrProcessMon* pMonitor)
{
    for (CScrProcessMon*& pSlot : m_apMonitors)
        if (!pSlot)
        {
            pSlot = pMonitor;
            return;
        }
}

void CScrProcess::Remove(CScrProcessMon* pMonitor)
{
    for (CScrProcessMon*& pSlot : m_apMonitors)
        if (pSlot == pMonitor)
            pSlot = nullptr;
}

// A watcher may remove itself while being told, so each slot is read just before its call.
void CScrProcess::NotifyReset()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnReset(this);
}

void CScrProcess::NotifyStart()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnStart(this);
}

void CScrProcess::NotifyTerminate()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnTerminate(this);
}

void CScrProcess::NotifyDone()
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnDone(this);
}

void CScrProcess::NotifyStep(unsigned short uiStep)
{
    for (CScrProcessMon* const& pSlot : m_apMonitors)
        if (CScrProcessMon* const p = pSlot)
            p->OnStep(uiStep, this);
}
