/*
 * Holds the two instrument managers and controls how long their units live. A manager's start-up
 * callback leads to Start, which reads the unit count and calls the factory for unit 1; finished
 * systems come in through AddUnit, which gives them a place and a menu. Units leave through
 * StopUnit and RemoveUnit while the program runs, or through ShutDown at its end. While a
 * CDeferUnitDeletion exists, removed systems wait in a queue that a timer empties later, because
 * the code that stops a unit may itself belong to the link that dies with it.
 */
#include "instrumentmanager.h"

#include "appmainwnd.h"
#include "comdtlnk.h"
#include "defaults.h"
#include "inifile.h"
#include "instinit4170.h"
#include "instinitstartup.h"
#include "instlog.h"
#include "instrumentsystembase.h"
#include "msgbox.h"
#include "zmenu.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

namespace
{
enum : unsigned int
{
    // The manager's number is added to this value, so 1334 starts manager 0 and 1335 manager 1.
    eStartupMessage = 1334,
    eShutDownText = 2533
};

// The menu host used unless another is installed. It looks up the main window on each call, so it
// also works before the window exists or after it has gone.
class CMainWindowMenuHost : public CUnitMenuHost
{
public:
    zMenu* GetMenu() override
    {
        CWnd* pMain = GetAppMainWnd();
        return pMain ? dynamic_cast<zMenu*>(pMain->GetModel().GetMenu(pMain->GetHandle()))
                     : nullptr;
    }
    bool IsActiveChildMaximised() override
    {
        CWnd* pMain = GetAppMainWnd();
        if (!pMain)
            return false;
        CWnd const* pChild =
            pMain->GetModel().FromHandle(pMain->GetModel().GetMdiActive(pMain->GetHandle()));
        return pChild && pChild->IsZoomed();
    }
    // The window layer redraws the bar whenever its menu changes.
    void DrawMenuBar() override {}
    void PostCommand(unsigned int uId) override
    {
        if (CWnd* pMain = GetAppMainWnd())
            pMain->PostMessage(eWmCommand, uId);
    }
};

CUnitMenuHost* g_pMenuHost = nullptr;

struct SManagers
{
    CInitStartupAnalyzer m_Analyzer;
    CInitStartupPrepUnit m_PrepUnit;
};

std::unique_ptr<SManagers>& Managers()
{
    static std::unique_ptr<SManagers> s_pManagers;
    return s_pManagers;
}

// Keyed by address: an entry that outlived its configuration would be found again by another one
// created at the same address, which is why ForgetConfigManager must be called in time.
std::map<CInstConfigBase const*, int>& ConfigManagers()
{
    static std::map<CInstConfigBase const*, int> s_map;
    return s_map;
}

// The deletions that wait for a link's failure report to return.
class CDeferredDeletions : public CTimeOneShotEvH
{
public:
    CDeferredDeletions() { m_Timer.SetHandler(this); }
    ~CDeferredDeletions() override { m_Timer.Stop(); }

    void Add(CInstrumentSystemBase* p)
    {
        m_apSystems.push_back(p);
        m_Timer.Start(CTimeInterval(1));
    }
    void DeleteAll()
    {
        m_Timer.Stop();
        while (!m_apSystems.empty())
        {
            CInstrumentSystemBase* p = m_apSystems.front();
            // Taken out of the list before the deletion, so that a destructor that reaches this
            // queue again finds it consistent and does not meet the same system twice.
            m_apSystems.erase(m_apSystems.begin());
            delete p;
        }
    }
    int Count() const { return static_cast<int>(m_apSystems.size()); }
    void TimeExpired() override
    {
        // An expiry can fall inside a scope that is still open; the queue then waits another
        // millisecond.
        if (ms_iDeferDepth > 0)
            m_Timer.Start(CTimeInterval(1));
        else
            DeleteAll();
    }

    // A depth rather than a flag, because scopes can nest: leaving an inner one must not end the
    // protection of the outer one.
    static int ms_iDeferDepth;

private:
    CTimeOneShot m_Timer;
    std::vector<CInstrumentSystemBase*> m_apSystems;
};
int CDeferredDeletions::ms_iDeferDepth = 0;

CDeferredDeletions& Deferred()
{
    static CDeferredDeletions s_deferred;
    return s_deferred;
}

void DeleteSystem(CInstrumentSystemBase* pSystem)
{
    if (CDeferredDeletions::ms_iDeferDepth > 0)
        Deferred().Add(pSystem);
    else
        delete pSystem;
}

// Set while a unit is being stopped. Any StopUnit call made from within that work returns at once,
// so one stop gives one message and one removal.
bool g_fStopping = false;
} // namespace

CUnitMenuHost& CUnitMenuHost::Instance()
{
    static CMainWindowMenuHost s_host;
    return g_pMenuHost ? *g_pMenuHost : s_host;
}

void CUnitMenuHost::SetInstance(CUnitMenuHost* pHost)
{
    g_pMenuHost = pHost;
}

// The units go with ShutDownInstruments, which the main window calls while it closes; at
// process exit what their destructors reach may be gone already.
CInitStartupType::~CInitStartupType() = default;

void CInitStartupType::Start(TUnitFactory pfnFactory, TRegisterCatalogue pfnRegister,
                             std::uint16_t nMax)
{
    m_uMaxUnits = std::min<std::uint16_t>(nMax, eMaxPlaces);
    int iCount = 0;
    // For example, -1 in the file becomes 65535 and is then cut to m_uMaxUnits.
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadInt(CIniFile::ePrivate, GetCountKey(), iCount, 0);
    // Read as unsigned 16 bits: a negative count starts as many as allowed.
    m_uUnitCount = std::min(m_uMaxUnits, static_cast<std::uint16_t>(iCount));
    if (pfnRegister)
        pfnRegister();
    // Must come before the lock: with no unit the factory is never called, and the factory is what
    // releases the lock after the last unit.
    if (m_uUnitCount == 0)
        return;
    RunOnceLock();
    if (pfnFactory)
        pfnFactory(1);
}

CInstrumentSystemBase* CInitStartupType::GetUnit(int iIndex) const
{
    return iIndex >= 0 && iIndex < eMaxPlaces ? m_apUnits[static_cast<std::size_t>(iIndex)]
                                              : nullptr;
}

// Counts occupied places only, because an empty place has no menu and so takes up no position in
// the bar.
int CInitStartupType::HeldBelow(int iIndex) const
{
    int n = 0;
    for (int i = 0; i < iIndex && i < eMaxPlaces; ++i)
        n += m_apUnits[static_cast<std::size_t>(i)] != nullptr;
    return n;
}

int CInitStartupType::GetHeldCount() const
{
    return HeldBelow(eMaxPlaces);
}

void CInitStartupType::AddUnit(int iIndex, CInstrumentSystemBase* pSystem, int iMenuResource)
{
    if (iIndex >= 0 && iIndex < m_uMaxUnits && pSystem)
    {
        auto const uPlace = static_cast<std::size_t>(iIndex);
        // A different system in this place is removed together with its menu first. Adding the
        // same system again only builds its menu anew.
        if (m_apUnits[uPlace] && m_apUnits[uPlace] != pSystem)
            RemoveUnit(m_apUnits[uPlace]);
        m_apUnits[uPlace] = pSystem;
        pSystem->BuildUnitMenu(iIndex + 1, MenuPosition(iIndex), iMenuResource);
    }
    CUnitMenuHost::Instance().DrawMenuBar();
}

// Takes over the system: it is deleted, or queued for deletion, even if it holds no place here.
// Callers must not use the pointer afterwards.
void CInitStartupType::RemoveUnit(CInstrumentSystemBase* pSystem)
{
    auto const it = std::find(m_apUnits.begin(), m_apUnits.end(), pSystem);
    if (pSystem && it != m_apUnits.end())
    {
        int const iIndex = static_cast<int>(it - m_apUnits.begin());
        if (FindInstrumentManager(pSystem->GetConfig().get()) == this)
            pSystem->RemoveUnitMenu(MenuPosition(iIndex));
        *it = nullptr;
    }
    DeleteSystem(pSystem);
    CUnitMenuHost::Instance().DrawMenuBar();
}

// Asks only while units are held and the run-once lock is set. fAsked tells the caller that the
// user has already answered, and a text id of 0 selects the standard question.
bool CInitStartupType::CanClose(int iTextId, bool& fAsked) const
{
    if (GetHeldCount() == 0 || !IsRunOnceLocked())
        return true;
    CMsgBox box;
    box.AskYesNo(static_cast<unsigned int>(iTextId ? iTextId : eCloseQuestionText));
    fAsked = true;
    return box.IsYes();
}

void CInitStartupType::ShutDown()
{
    for (CInstrumentSystemBase*& p : m_apUnits)
    {
        if (!p)
            continue;
        if (auto const& pLog = p->GetInstLog())
            pLog->AddMessageEntry(SDateTime(),
                                  CStr(FormatFromStringId(eShutDownText) % p->GetUnitName()), true);
        CInstrumentSystemBase* const pSystem = p;
        // The place is emptied before the deletion, so that code reached from the destructor no
        // longer finds the dying unit. ShutDown deletes directly, without the deferral queue.
        p = nullptr;
        delete pSystem;
    }
}

CStr CInitStartupAnalyzer::FormatUnitName(int nUnit) const
{
    return CStr(MakeFormat(L"Unit %d") % nUnit);
}

int CInitStartupAnalyzer::MenuPosition(int iIndex) const
{
    // Position 0 belongs to the first fixed menu, and a maximised MDI child puts its system menu
    // in front of everything. For index 2 with both lower places held this gives 3, or 4 with a
    // maximised child.
    return 1 + HeldBelow(iIndex) + (CUnitMenuHost::Instance().IsActiveChildMaximised() ? 1 : 0);
}

CStr CInitStartupPrepUnit::FormatUnitName(int nUnit) const
{
    return CStr(MakeFormat(L"Preparation Unit %d") % nUnit);
}

bool CInstrumentComBase::AddSystem(CInstrumentSystemBase* pSystem)
{
    auto const it = std::find(m_apSystems.begin(), m_apSystems.end(), nullptr);
    if (it == m_apSystems.end())
        return false;
    *it = pSystem;
    return true;
}

// Returns true only when this call took out the last system, which is the sign that the link has
// no units left; an unknown system gives false.
bool CInstrumentComBase::RemoveSystem(CInstrumentSystemBase* pSystem)
{
    auto const it = std::find(m_apSystems.begin(), m_apSystems.end(), pSystem);
    if (it == m_apSystems.end())
        return false;
    *it = nullptr;
    return GetSystemCount() == 0;
}

int CInstrumentComBase::GetSystemCount() const
{
    return static_cast<int>(std::count_if(m_apSystems.begin(), m_apSystems.end(),
                                          [](auto* p) { return p != nullptr; }));
}

void CInstrumentComBase::StopAllUnits()
{
    // Each stop changes the list and the last one deletes this object.
    auto const apCopy = m_apSystems;
    for (CInstrumentSystemBase* p : apCopy)
        if (p)
            p->StopUnit();
}

void CInstrumentSystemBase::StopUnit()
{
    if (g_fStopping)
        return;
    g_fStopping = true;
    // The text is built now, while the unit can still give its name.
    CStr const sText(FormatFromStringId(eStoppedText) % GetUnitName());
    CMsgBox().Post(sText);
    if (m_pInstLog)
        m_pInstLog->AddMessageEntry(SDateTime(), sText, true);
    if (CInitStartupType* pManager = FindInstrumentManager(m_pConfig.get()))
        pManager->RemoveUnit(this);
    // RemoveUnit may have deleted this object, so nothing but the global may be touched from here
    // on.
    g_fStopping = false;
}

CDeferUnitDeletion::CDeferUnitDeletion()
{
    ++CDeferredDeletions::ms_iDeferDepth;
}

CDeferUnitDeletion::~CDeferUnitDeletion()
{
    // Leaving the outermost scope deletes nothing by itself. The queue's timer does that later,
    // when the code that opened the scope has returned.
    --CDeferredDeletions::ms_iDeferDepth;
}

void DeleteDeferredUnits()
{
    Deferred().DeleteAll();
}

int GetDeferredUnitCount()
{
    return Deferred().Count();
}

CInitStartupType* GetInstrumentManager(int n)
{
    std::unique_ptr<SManagers>& p = Managers();
    if (!p)
        p = std::make_unique<SManagers>();
    if (n == 0)
        return &p->m_Analyzer;
    if (n == 1)
        return &p->m_PrepUnit;
    return nullptr;
}

bool RegisterInstrumentStartup(CInitStartupType::TStartup pfnStartup, int n, int iMenuBase)
{
    CInitStartupType* pManager = GetInstrumentManager(n);
    if (!pManager)
        return false;
    pManager->SetStartup(pfnStartup, iMenuBase);
    CWnd* pMain = GetAppMainWnd();
    // Posted rather than called, so the start-up runs from the message loop. Without a main window
    // the result is false, although the callback stays registered.
    return pMain && pMain->PostMessage(eStartupMessage + static_cast<unsigned int>(n));
}

void StartInstrumentManager(int n)
{
    if (CInitStartupType* pManager = GetInstrumentManager(n))
        if (auto const pfn = pManager->GetStartup())
            pfn(n);
}

// The user is asked once at most: if manager 0 had to ask, its answer decides and manager 1 is not
// consulted.
bool CanInstrumentsClose(int iTextId)
{
    for (int n = 0; n < 2; ++n)
    {
        bool fAsked = false;
        bool const fAllowed = GetInstrumentManager(n)->CanClose(iTextId, fAsked);
        if (!fAllowed || fAsked)
            return fAllowed;
    }
    return true;
}

void ShutDownInstruments()
{
    // Queued systems have already left their places, so ShutDown would not find them. Start-up
    // objects without units are left over after both managers are empty, and the lock goes last,
    // because a start-up sequence cut short never reaches its own unlock.
    DeleteDeferredUnits();
    GetInstrumentManager(0)->ShutDown();
    GetInstrumentManager(1)->ShutDown();
    DeleteIdleUnitStartups();
    DiscardRunOnceLock();
}

void SetRetransmitTimeout(std::uint32_t ulMs)
{
    CCommDataLink::ms_ulTimeoutLengthmsec = ulMs;
}

// A configuration that was never entered belongs to manager 0.
CInitStartupType* FindInstrumentManager(CInstConfigBase const* pConfig)
{
    auto const& map = ConfigManagers();
    auto const it = map.find(pConfig);
    return GetInstrumentManager(it == map.end() ? 0 : it->second);
}

void EnterConfigManager(CInstConfigBase const* pConfig, int iManager)
{
    ConfigManagers()[pConfig] = iManager;
}

void ForgetConfigManager(CInstConfigBase const* pConfig)
{
    ConfigManagers().erase(pConfig);
}
