#include "scrcontrol.h"

namespace
{
constexpr unsigned long culOperator =
    CScrControl::eEventCancel | CScrControl::eEventSuspend | CScrControl::eEventSkip;

// Time left of a wait that was broken off; never 0, which would not wait at all.
CTimeInterval Remaining(CTimeInterval const& timeout, CTimeTimer const& timer)
{
    if (timeout.m_ulMs == CScrControl::culForever)
        return timeout;
    std::uint32_t const ulElapsed = timer.Elapsed();
    return ulElapsed < timeout.m_ulMs ? timeout.m_ulMs - ulElapsed : 1;
}
} // namespace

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
int CScrControl::Wait(CTimeInterval const& timeout)
{
    int const iResult = Wait(0, 0, timeout);
    return iResult == eWaitTimeout ? eWaitEnded : iResult;
}

int CScrControl::Wait(unsigned long ulFirst, unsigned long ulSecond, CTimeInterval const& timeout)
{
    CTimeInterval left = timeout;
    for (;;)
    {
        int const iResult = WaitNoSuspend(ulFirst, ulSecond, left, &left);
        if (iResult != eWaitSuspended)
            return iResult;
        if (WaitResume() == eWaitCancelled)
            return eWaitCancelled;
    }
}

int CScrControl::WaitNoSuspend(unsigned long ulFirst, unsigned long ulSecond,
                               CTimeInterval const& timeout, CTimeInterval* pRemaining)
{
    CTimeTimer const timer;
    unsigned long ulFound = 0;
    if (!Retrieve(ulFirst | ulSecond | culOperator, timeout, ulFound))
        return eWaitTimeout;
    if (Report(ulFound, eEventCancel))
        return eWaitCancelled;
    if (Report(ulFound, eEventSuspend))
    {
        if (pRemaining)
            *pRemaining = Remaining(timeout, timer);
        return eWaitSuspended;
    }
    if (Report(ulFound, eEventSkip))
        return eWaitSkipped;
    return (ulFound & ulSecond) ? eWaitSecond : eWaitEnded;
}

int CScrControl::WaitResume()
{
    m_pEvents->Clear(eEventSuspend);
    m_fSuspended = true;
    m_fChanged = true;
    for (CScrControlMon* const& pSlot : m_apMonitors)
        if (CScrControlMon* const p = pSlot)
            p->OnSuspend(this);
    unsigned long ulFound = 0;
    bool const fCame = Retrieve(eEventCancel | eEventResume, culForever, ulFound);
    m_fSuspended = false;
    m_fChanged = true;
    // With nobody left to resume it (the key pipe is gone), a suspended script is ended the
    // way a cancel ends it, rather than left to go on by itself.
    if (!fCame)
    {
        if (m_pProcess)
            m_pProcess->CancelScript();
        return eWaitCancelled;
    }
    if (ulFound & eEventCancel)
        return eWaitCancelled;
    for (CScrControlMon* const& pSlot : m_apMonitors)
        if (CScrControlMon* const p = pSlot)
            p->OnResume(this);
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
int CScrControl::WaitExternal(std::uint8_t ubKind, std::uint16_t uiCode,
                              CTimeInterval const& timeout)
{
    bool const fOwn = !m_fExternalWait;
    if (fOwn)
        StartExternalWait(ubKind, uiCode);
    int const iResult = WaitContinue(timeout, nullptr);
    if (fOwn)
        StopExternalWait();
    return iResult;
}

int CScrControl::WaitExternal(std::uint8_t ubKind, std::uint16_t uiCode)
{
    return WaitExternal(ubKind, uiCode, culForever);
}

int CScrControl::WaitExternalData(std::uint16_t uiCode, float* pfValue)
{
    m_pEvents->Clear(eEventContinue);
    m_uiDataCode = uiCode;
    m_fDataWait = true;
    ++m_uiDataCounter;
    m_fChanged = true;
    int const iResult = WaitContinue(culForever, pfValue);
    m_fDataWait = false;
    ++m_uiDataCounter;
    m_fChanged = true;
    return iResult;
}

int CScrControl::WaitExternalData(std::uint16_t uiCode, double* pdValue)
{
    float f = 0;
    int const iResult = WaitExternalData(uiCode, &f);
    if (iResult == eWaitEnded && pdValue)
        *pdValue = f;
    return iResult;
}

int CScrControl::WaitEvent(unsigned long ulFirst, unsigned long ulSecond,
                           CTimeInterval const& timeout, CScrControlCancel* pHandler,
                           unsigned long ulArgument)
{
    bool fCancelled = false;
    bool fSkipped = false;
    int iResult = eWaitEnded;
    for (;;)
    {
        iResult = Wait(ulFirst, ulSecond, timeout);
        if (iResult == eWaitCancelled)
        {
            // The handler makes the awaited event come (or the time run out).
            if (!fCancelled && pHandler)
                pHandler->OnCancelWait(ulArgument);
            fCancelled = true;
        }
        else if (iResult == eWaitSkipped)
            fSkipped = true;
        else
            break;
    }
    if (fCancelled)
        return eWaitCancelled;
    if (fSkipped && (iResult == eWaitEnded || iResult == eWaitSuspended))
        return eWaitSkipped;
    return iResult;
}

// The operator's continue, skip or cancel ends it; a suspension holds it, after which it
// waits out the rest of its time.
int CScrControl::WaitContinue(CTimeInterval const& timeout, float* pfValue)
{
    CTimeInterval left = timeout;
    for (;;)
    {
        CTimeTimer const timer;
        unsigned long ulFound = 0;
        if (!Retrieve(eEventContinue | culOperator, left, ulFound))
            return eWaitTimeout;
        if (Report(ulFound, eEventCancel))
            return eWaitCancelled;
        if (Report(ulFound, eEventSkip))
            return eWaitSkipped;
        if (Report(ulFound, eEventContinue))
        {
            if (pfValue)
                *pfValue = m_fExternalData;
            return eWaitEnded;
        }
        Report(ulFound, eEventSuspend);
        left = Remaining(left, timer);
        if (WaitResume() == eWaitCancelled)
            return eWaitCancelled;
    }
}

bool CScrControl::Retrieve(unsigned long ulMask, CTimeInterval const& timeout,
                           unsigned long& ulFound)
{
    ulFound = 0;
    return m_pEvents->RetrieveMS(ulMask, &ulFound, timeout.m_ulMs) && ulFound;
}

// Retrieving took every bit that had come; those not acted on go back for the next wait.
bool CScrControl::Report(unsigned long ulFound, unsigned long ulEvent)
{
    if (!(ulFound & ulEvent))
        return false;
    if (unsigned long const ulOthers = ulFound & ~ulEvent)
        m_pEvents->Set(ulOthers);
    return true;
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
