#include "scrprocess.h"

CScrProcess::TMicroStep const* CScrProcess::ms_ppfnMicroSteps = nullptr;
std::uint16_t CScrProcess::ms_uiMicroSteps = 0;
CScrProcess::TCondition const* CScrProcess::ms_ppfnConditions = nullptr;
std::uint16_t CScrProcess::ms_uiConditions = 0;
CScrProcess::TRepeatEnd CScrProcess::ms_pfnRepeatEnd = nullptr;
CScrProcess::TCondition const* CScrProcess::ms_ppfnDoIf = nullptr;

CScrProcess::CScrProcess(unsigned long ulId) : m_uiId(static_cast<std::uint16_t>(ulId)) {}

CScrProcess::~CScrProcess()
{
    ReleaseProgram();
    delete[] m_pParameters;
}

// Running the program comes with the script engine; so far a program is only kept.
bool CScrProcess::SetScript(unsigned char* pProgram, unsigned long ulLength, bool fOwned)
{
    if (m_ubState != eIdle)
        return false;
    ReleaseProgram();
    m_pProgram = pProgram;
    m_ulLength = static_cast<std::uint32_t>(ulLength);
    m_fOwned = fOwned;
    return true;
}

void CScrProcess::StartScript() {}
void CScrProcess::ExecuteScript() {}
void CScrProcess::DoneScript() {}

void CScrProcess::GetStepParameters(unsigned char*&, unsigned int&, unsigned char const*&,
                                    unsigned long&, unsigned long&)
{
}

void CScrProcess::SetMicroSteps(TMicroStep const* ppfnSteps, unsigned short uiCount)
{
    ms_ppfnMicroSteps = ppfnSteps;
    ms_uiMicroSteps = ppfnSteps ? uiCount : 0;
}

void CScrProcess::SetRepeatCondition(TCondition const* ppfnConditions, unsigned short uiCount)
{
    ms_ppfnConditions = ppfnConditions;
    ms_uiConditions = ppfnConditions ? uiCount : 0;
}

void CScrProcess::SetRepeatEndCallback(TRepeatEnd pfnCallback)
{
    ms_pfnRepeatEnd = pfnCallback;
}

void CScrProcess::SetDoIfCondition(TCondition const* ppfnConditions)
{
    ms_ppfnDoIf = ppfnConditions;
}

void CScrProcess::ReleaseProgram()
{
    if (m_fOwned)
        delete[] m_pProgram;
    m_pProgram = nullptr;
    m_ulLength = 0;
    m_fOwned = false;
}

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
