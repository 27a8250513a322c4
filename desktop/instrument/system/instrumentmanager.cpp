#include "instrumentmanager.h"

#include "appmainwnd.h"
#include "comdtlnk.h"

#include <memory>

namespace
{
std::unique_ptr<CInstrumentManager> g_apManagers[CInstrumentManager::eManagerCount];
constexpr int s_iMaxUnits4170 = 6;
} // namespace

void CInstrumentManager::SetStartup(TStartup pfnStartup, int iValue)
{
    m_pfnStartup = pfnStartup;
    m_iStartupValue = iValue;
}

void CInstrumentManager::Start()
{
    if (m_fStarted)
        return;
    m_fStarted = true;
    if (m_pfnStartup)
        m_pfnStartup(*this);
}

void CInstrumentManager::Shutdown()
{
    m_fStarted = false;
    m_pfnStartup = nullptr;
    m_iStartupValue = 0;
    m_iMaxUnits = 0;
}

CInstrumentManager* GetInstrumentManager(int n)
{
    if (n < 0 || n >= static_cast<int>(CInstrumentManager::eManagerCount))
        return nullptr;
    if (!g_apManagers[n])
        g_apManagers[n] = std::make_unique<CInstrumentManager>(n);
    return g_apManagers[n].get();
}

bool SetInstrumentStartup(CInstrumentManager::TStartup pfnStartup, int n, int iValue)
{
    CInstrumentManager* pManager = GetInstrumentManager(n);
    if (!pManager)
        return false;
    pManager->SetStartup(pfnStartup, iValue);
    CWnd* pMain = GetAppMainWnd();
    return pMain &&
           pMain->PostMessage(CInstrumentManager::eStartupMessage + static_cast<unsigned int>(n));
}

void StartInstrumentManager(int n)
{
    if (CInstrumentManager* pManager = GetInstrumentManager(n))
        pManager->Start();
}

bool CanInstrumentsClose(int)
{
    for (auto const& p : g_apManagers)
        if (p && !p->CanClose())
            return false;
    return true;
}

void ShutDownInstruments()
{
    for (auto const& p : g_apManagers)
        if (p)
            p->Shutdown();
}

void ShutdownInstrumentManager(CInstrumentManager* pManager)
{
    if (pManager)
        pManager->Shutdown();
}

void SetRetransmitTimeout(std::uint32_t ulMs)
{
    CCommDataLink::ms_ulTimeoutLengthmsec = ulMs;
}

void RegisterUnitStartup4170(CInstrumentManager& manager)
{
    manager.SetMaxUnits(s_iMaxUnits4170);
}
