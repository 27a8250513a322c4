#include "scrcontrol.h"

// The waits come with the script engine; until then they end at once.

CScrControl::CScrControl(CScrProcess* pProcess, CEventGroup& events)
    : m_pEvents(&events), m_pProcess(pProcess)
{
    if (m_pProcess)
        m_pProcess->Add(this);
}

CScrControl::~CScrControl()
{
    if (m_pProcess)
        m_pProcess->Remove(this);
}

unsigned short CScrControl::GetID() const
{
    return m_pProcess ? m_pProcess->GetID() : 0;
}

void CScrControl::OnContinueExternal()
{
    m_pEvents->Set(eEventContinue);
}

void CScrControl::OnContinueExternalData(float fValue)
{
    m_fExternalData = fValue;
    m_fChanged = true;
    m_pEvents->Set(eEventContinue);
}

void CScrControl::OnSkip()
{
    m_pEvents->Set(eEventSkip);
}

void CScrControl::OnSuspend()
{
    if (!m_fSuspended)
        m_pEvents->Set(eEventSuspend);
}

void CScrControl::OnResume()
{
    if (m_fSuspended)
        m_pEvents->Set(eEventResume);
}

void CScrControl::OnCancel()
{
    for (CScrControlMon* const& pSlot : m_apMonitors)
        if (CScrControlMon* const p = pSlot)
            p->OnCancel(this);
    if (m_pProcess)
        m_pProcess->CancelScript();
    m_pEvents->Set(eEventCancel);
}

void CScrControl::ClearEvents()
{
    m_pEvents->Clear(0xFFFFFFFFu);
}

void CScrControl::SetActive(bool fActive)
{
    if (fActive && !m_fActive)
        ClearEvents();
    m_fActive = fActive;
    m_fChanged = true;
}

void CScrControl::Add(CScrControlMon* pMonitor)
{
    for (CScrControlMon*& pSlot : m_apMonitors)
        if (!pSlot)
        {
            pSlot = pMonitor;
            return;
        }
}

void CScrControl::Remove(CScrControlMon* pMonitor)
{
    for (CScrControlMon*& pSlot : m_apMonitors)
        if (pSlot == pMonitor)
            pSlot = nullptr;
}
int CScrControl::Wait(CTimeInterval const&)
{
    return eWaitEnded;
}
int CScrControl::Wait(unsigned long, unsigned long, CTimeInterval const&)
{
    return eWaitEnded;
}
int CScrControl::WaitNoSuspend(unsigned long, unsigned long, CTimeInterval const&, CTimeInterval*)
{
    return eWaitEnded;
}
int CScrControl::WaitResume()
{
    return eWaitEnded;
}
void CScrControl::StartExternalWait(std::uint8_t ubKind, std::uint16_t uiCode)
{
    m_pEvents->Clear(eEventContinue);
    m_ubExternalKind = ubKind;
    m_uiExternalCode = uiCode;
    m_fExternalWait = true;
    ++m_uiExternalCounter;
    m_fChanged = true;
}

void CScrControl::StopExternalWait()
{
    m_fExternalWait = false;
    ++m_uiExternalCounter;
    m_fChanged = true;
}
int CScrControl::WaitExternal(std::uint8_t, std::uint16_t, CTimeInterval const&)
{
    return eWaitEnded;
}
int CScrControl::WaitExternal(std::uint8_t, std::uint16_t)
{
    return eWaitEnded;
}
int CScrControl::WaitExternalData(std::uint16_t, float*)
{
    return eWaitEnded;
}
int CScrControl::WaitExternalData(std::uint16_t, double*)
{
    return eWaitEnded;
}
int CScrControl::WaitEvent(unsigned long, unsigned long, CTimeInterval const&, CScrControlCancel*,
                           unsigned long)
{
    return eWaitEnded;
}
void CScrControl::OnStart(CScrProcess*)
{
    if (!m_fActive)
        ClearEvents();
    m_fActive = true;
    m_fChanged = true;
}

void CScrControl::OnTerminate(CScrProcess*)
{
    ClearEvents();
}

void CScrControl::OnReset(CScrProcess*)
{
    m_fActive = false;
    m_fChanged = true;
}
