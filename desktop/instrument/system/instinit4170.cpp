/*
 * Brings up one unit's link and keeps its units supplied with state afterwards. CInstInit4170
 * builds the physical layer, starts the handshake on it and, on success, creates or reuses a
 * CInstInitInit4170 and calls Begin. From there each reply triggers the next request:
 * configuration, one calibration per module, operation state, full state, and then the poll timer.
 * The first full state sets up the new units and lets the next unit's start-up begin; a failure
 * reaches the same next step through a short timer. Stopping a unit can end in the deletion of the
 * link's own objects, so the reply handlers that stop units hold a CDeferUnitDeletion.
 */
#include "instinit4170.h"

#include "appmainwnd.h"
#include "comdtlnk.h"
#include "defaults.h"
#include "demophysical4170.h"
#include "formdialog.h"
#include "hookregistry.h"
#include "inifile.h"
#include "instinitstartup.h"
#include "instlog.h"
#include "instrument.h"
#include "instrumentsystem4170.h"
#include "msgbox.h"
#include "scrcommtransport.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{
CInitStartupType::TRegisterCatalogue g_pfnRegisterCatalogue = nullptr;
CInstInitInit4170::TRequestTrace g_pfnTrace = nullptr;
NHooks::CRegistration const s_hookScriptCatalogue("SetScriptCatalogueRegistration",
                                                  &g_pfnRegisterCatalogue);

void Trace(char const* psz, int iModule = -1)
{
    if (g_pfnTrace)
        g_pfnTrace(psz, iModule);
}
// Start-up objects in order of creation. CreateUnitStartup keeps no pointer to what it makes, so
// this list is how DeleteIdleUnitStartups finds the objects that no instrument system will delete.
std::vector<CInstInit4170*>& Live()
{
    static std::vector<CInstInit4170*> s_apLive;
    return s_apLive;
}

// The unit's progress dialog; cancelling it gives the unit up.
class CCommInstInitDialog : public CVXFormDialog
{
public:
    CCommInstInitDialog(CWnd* pParent, CCommInstInitBase* pOwner, CStr const& sTitle)
        : CVXFormDialog(pParent, CInstInit4170::eDialogTemplate, sTitle), m_pOwner(pOwner)
    {
    }
    void OnCancel() override
    {
        // The owner moves into a local and the member is cleared before the base class runs: a
        // further cancel then finds null and reports nothing, and the call below reads no member
        // of the dialog.
        CCommInstInitBase* const pOwner = m_pOwner;
        m_pOwner = nullptr;
        CVXFormDialog::OnCancel();
        // OnStartupFailed only arms a timer, so the dialog is not destroyed while its own cancel
        // handler is still running.
        if (pOwner)
            pOwner->OnStartupFailed();
    }

private:
    CCommInstInitBase* m_pOwner;
};

// The reference is valid because GetInstrumentManager creates the managers on demand and returns
// null only for numbers other than 0 and 1.
CInitStartupType& Manager0()
{
    return *GetInstrumentManager(0);
}
} // namespace

// ---- configuration-reply handler ----

CInstInitInit4170::CInstInitInit4170(CCommDataLink* pLink, CInstInit4170* pOwner)
    : m_pLink(pLink), m_pInitFE(std::make_shared<CComInitFE>(pLink)), m_pOwner(pOwner)
{
    // TimeExpired does not say which timer ran out, so the two timers need two handlers: polling
    // comes to this object, the configuration retry to m_Retry.
    m_PollTimer.SetHandler(this);
    m_ConfigRetryTimer.SetHandler(&m_Retry);
}

CInstInitInit4170::~CInstInitInit4170()
{
    // Both timers point into this object, so neither may expire once it is being destroyed.
    m_PollTimer.Stop();
    m_ConfigRetryTimer.Stop();
}

// Both outstanding flags start as true although nothing has been sent yet. That keeps a poll timer
// still running from an earlier handshake from slipping requests into the start-up sequence;
// RcvOperState and FullStatus clear the flags when the sequence gets to them.
void CInstInitInit4170::Begin()
{
    m_fFirstStatus = true;
    m_fManualOutstanding = true;
    m_fOperOutstanding = true;
    ReqConfig();
}

void CInstInitInit4170::CRetry::TimeExpired()
{
    m_Owner.ReqConfig();
}

CInstrumentSystem4170* CInstInitInit4170::System(int i) const
{
    CInstrumentSystem4170* p = GetInstrumentSystem4170(i);
    // Another link's unit at that place is not this link's business.
    return p && p->GetStartup() == m_pOwner ? p : nullptr;
}

void CInstInitInit4170::RcvInstConfig(CComInitTypes::SInstConfig const& config)
{
    if (config.Get(CComInitTypes::SInstConfig::culStatus) == 0)
    {
        // Not ready yet: asked again a little later, not in a tight loop.
        m_ConfigRetryTimer.Start(CTimeInterval(ePollMs));
        return;
    }
    // A unit stopped here may be the link's last: it must not delete this handler under us.
    CDeferUnitDeletion const defer;
    // The former count is kept so that places which the new configuration no longer has can be
    // stopped below.
    int const iOld = m_iModules;
    // The limit is applied while the count is still unsigned: 0xFFFFFFFF becomes 6, whereas a cast
    // first would make it -1.
    m_iModules = static_cast<int>(std::min<std::uint32_t>(
        config.Get(CComInitTypes::SInstConfig::culModuleCount), eMaxModules));
    CInstConfigStartup const& startup = *m_pOwner->GetStartupConfig();
    for (int i = 0; i < m_iModules; ++i)
    {
        CComInitTypes::SInstModule const module = config.GetModule(static_cast<std::size_t>(i));
        CStr const sSerial(
            FromAnsi(module.GetSerialNumber().c_str(), module.GetSerialNumber().size()));
        auto const uPlace = static_cast<std::size_t>(i);
        // After a repeated handshake the place may already hold a unit. The serial number decides
        // whether it stays or is stopped and replaced.
        if (CInstrumentSystem4170* pOld = System(i))
        {
            if (pOld->GetConfig4170()->GetSerial() == sSerial)
            {
                // FullStatus calls InitUnit only for places marked here as new.
                m_afNew[uPlace] = false;
                continue; // the same module keeps its unit
            }
            pOld->StopUnit();
        }
        // Places count from 0, configurations from 1: the module at place 0 gets configuration 1.
        auto pConfig = std::make_shared<CInstConfig4170>(static_cast<std::uint16_t>(i + 1));
        pConfig->SetVersions(startup.GetVersion1(), startup.GetVersion2());
        pConfig->SetVersion(
            CStr(FromAnsi(module.GetVersion().c_str(), module.GetVersion().size())));
        pConfig->SetSerialAndReload(sSerial, CStr(), CStr(L"Unit %d"));
        pConfig->SetNominalCellVolume(
            static_cast<std::uint16_t>(module.Get(CComInitTypes::SInstModule::culChamberVolume)));
        pConfig->SetOptionBit0(module.Get(CComInitTypes::SInstModule::culTemperatureControl) != 0);
        pConfig->SetOptionBit1(module.Get(CComInitTypes::SInstModule::culReversedPlumbing) != 0);
        pConfig->SetHighPressure(module.Get(CComInitTypes::SInstModule::culHighPressure) != 0);
        // The script channel belongs to the place, not to the module, so a replaced module takes
        // over the one already there.
        if (!m_apScript[uPlace])
            m_apScript[uPlace] = std::make_shared<CScrCommTransport>(m_pLink, i);
        // The system gets no owner here: AddUnit puts it into the manager's place, and the manager
        // deletes it on removal or shut-down.
        auto* pSystem = new CInstrumentSystem4170(m_pOwner, pConfig);
        // The unit is entered in the manager now but gets its endpoints and first states only in
        // FullStatus.
        m_afNew[uPlace] = true;
        Manager0().AddUnit(i, pSystem, Manager0().GetMenuBase() + i);
    }
    // With four modules before and two now, places 2 and 3 are stopped.
    for (int i = m_iModules; i < iOld; ++i)
        if (CInstrumentSystem4170* pOld = System(i))
            pOld->StopUnit();
    // Created once and then kept, because units from an earlier configuration share these
    // endpoints.
    if (!m_pOperFE)
        m_pOperFE = std::make_shared<CComOperFE>(m_pLink);
    if (!m_pManualFE)
        m_pManualFE = std::make_shared<CComManualFE>(m_pLink);
    m_iCalibration = 0;
    // With no module there is no calibration reply to carry the sequence on, so it goes straight
    // to the operation state.
    if (m_iModules == 0)
        ReqOperState();
    else
        ReqCalibration(0);
}

// The reply is matched to its module by m_iCalibration alone. Calibrations must therefore be
// requested one at a time, the next one only after this reply is handled.
void CInstInitInit4170::RcvCalibration(CComOperTypes::SCalibration const& calibration)
{
    if (CInstrumentSystem4170* pSystem = System(m_iCalibration))
        if (TCalSystemFactory const pfn = GetCalSystemFactory())
            pSystem->SetCalSystem(
                pfn(calibration, m_pOperFE, pSystem->GetConfig4170(), pSystem->GetInstLog()));
    // Sent on even if the place holds no system or no factory is installed; otherwise the start-up
    // would stop here.
    RequestNextCalibration();
}

// With three modules the index runs 0, 1, 2; at 2 the test 2 < 2 fails and the operation state
// follows.
void CInstInitInit4170::RequestNextCalibration()
{
    if (m_iCalibration < m_iModules - 1)
    {
        ++m_iCalibration;
        ReqCalibration(m_iCalibration);
    }
    else
        ReqOperState();
}

void CInstInitInit4170::RcvOperState(CComOperTypes::SOperationState const& state)
{
    m_fOperOutstanding = false;
    CDeferUnitDeletion const defer; // as in RcvInstConfig
    // In the start-up round the record is kept, because InitUnit needs it together with the full
    // state that is requested here.
    if (m_fFirstStatus)
    {
        m_SavedOper = state;
        ReqFullStatus();
    }
    int const iCount = static_cast<int>(std::min<std::uint32_t>(
        state.Get(CComOperTypes::SOperationState::culModuleCount), eMaxModules));
    // A state record may list fewer modules than the configuration. With four configured and three
    // reported, places 0 to 2 get their state and the unit at place 3 is stopped by the second
    // loop.
    for (int i = 0; i < iCount && i < m_iModules; ++i)
        if (CInstrumentSystem4170* pSystem = System(i))
            if (auto pUnit = pSystem->GetInstrument().lock())
                pUnit->OnOperationState(state.GetModule(static_cast<std::size_t>(i)));
    for (int i = iCount; i < m_iModules; ++i)
        if (CInstrumentSystem4170* pSystem = System(i))
            pSystem->StopUnit();
}

void CInstInitInit4170::FullStatus(CComManualTypes::SFullHardwareState const& state)
{
    // Cleared first: the poll below may ask again at once.
    m_fManualOutstanding = false;
    if (m_fFirstStatus)
    {
        // Cleared before the poll, so that the operation state it asks for counts as an ordinary
        // one and starts no second start-up round.
        m_fFirstStatus = false;
        Poll();
        for (int i = 0; i < m_iModules; ++i)
        {
            CInstrumentSystem4170* pSystem = System(i);
            auto const uPlace = static_cast<std::size_t>(i);
            // Units kept from before were set up in an earlier round and must not be set up twice.
            if (!pSystem || !m_afNew[uPlace])
                continue;
            m_afNew[uPlace] = false;
            pSystem->InitUnit(m_pInitFE, m_pManualFE, m_pOperFE, m_apScript[uPlace],
                              state.GetModule(uPlace), m_SavedOper.GetModule(uPlace));
            if (auto const& pLog = pSystem->GetInstLog())
                pLog->AddMessageEntry(
                    SDateTime(),
                    CStr(FormatFromStringId(eUnitReadyText) % pSystem->GetConfig()->GetTitle()),
                    false);
        }
        // Reached after every successful handshake, but UnitStarted acts only the first time, so a
        // repeated handshake starts no further unit.
        m_pOwner->UnitStarted();
    }
    // This runs in the first round too, so a unit just set up also gets this state as its first
    // update.
    for (int i = 0; i < m_iModules; ++i)
        if (CInstrumentSystem4170* pSystem = System(i))
            if (auto pUnit = pSystem->GetInstrument().lock())
                pUnit->OnHardwareState(state.GetModule(static_cast<std::size_t>(i)));
}

// Asks at once without looking at m_fManualOutstanding. Before the first usable configuration
// there is no endpoint and the call does nothing.
void CInstInitInit4170::RefreshStatus()
{
    if (m_pManualFE)
        ReqFullStatus();
}

// Each flag takes the result of its request: a request that could not be sent leaves it false and
// is tried again at the next tick, while an unanswered one holds back its successor. The timer
// fires once per start, so it is restarted here whether or not anything was sent.
void CInstInitInit4170::Poll()
{
    if (!m_fOperOutstanding && m_pOperFE)
        m_fOperOutstanding = ReqOperState();
    if (!m_fManualOutstanding && m_pManualFE)
        m_fManualOutstanding = ReqFullStatus();
    m_PollTimer.Start(CTimeInterval(ePollMs));
}

void CInstInitInit4170::TimeExpired()
{
    Poll();
}

void CInstInitInit4170::SetRequestTrace(TRequestTrace pfn)
{
    g_pfnTrace = pfn;
}

bool CInstInitInit4170::ReqConfig()
{
    Trace("configuration");
    return m_pInitFE->ReqInstConfig(this);
}

// Needs m_pOperFE, which RcvInstConfig creates before it starts the calibration sequence.
bool CInstInitInit4170::ReqCalibration(int iModule)
{
    Trace("calibration", iModule);
    return m_pOperFE->ReqCalibration(static_cast<unsigned char>(iModule), this);
}

bool CInstInitInit4170::ReqOperState()
{
    Trace("operation state");
    return m_pOperFE->ReqOperState(this);
}

bool CInstInitInit4170::ReqFullStatus()
{
    Trace("full state");
    return m_pManualFE->ReqFullStatus(this);
}

// ---- start-up object ----

CInstInit4170::CInstInit4170(std::uint16_t nUnit)
    : m_nUnit(nUnit), m_pConfig(std::make_shared<CInstConfigStartup>(nUnit))
{
    Live().push_back(this);
    m_Timer.SetHandler(this);
    CWnd* pMain = GetAppMainWnd();
    auto* pDialog = new CCommInstInitDialog(pMain, this, GetUnitTitle());
    m_pDialog = std::make_shared<CModelessOwner>(pDialog);
    // Without a dialog the start-up still goes on: IsProgressOpen then returns false and SetLine
    // drops its texts.
    if (!m_pDialog->Create(pMain))
    {
        m_pDialog.reset();
        delete pDialog;
    }
    SetLine(eStatusId, CStr(static_cast<unsigned int>(eConnectingText)));

    if (m_pConfig->IsDemoSerial())
    {
        std::uint16_t nModules = eDemoModulesDefault;
        m_pConfig->ReadSettingInt(CStr(L"DemoModules"), nModules, eDemoModulesDefault);
        // A stored 0 becomes 1 and too large a number becomes the simulation's maximum; the value
        // actually used is written back.
        nModules = std::clamp<std::uint16_t>(nModules, 1, CDemoPhysical4170::eMaxModules);
        m_pConfig->WriteSettingInt(CStr(L"DemoModules"), nModules);
        m_pPhysical = std::make_unique<CDemoPhysical4170>(nModules);
        // Demo mode has no connection to wait for, so the handshake starts inside the constructor.
        // With TCP it starts in OnConnected.
        StartHandshake();
        return;
    }
    CStr sLocal;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadString(CIniFile::ePrivate, CStr(L"PCIP"), sLocal, 512, CStr(L"0.0.0.0"));
    CStr sAddr;
    m_pConfig->ReadSetting(CStr(L"TCPAddr"), sAddr, CStr(L"0.0.0.0"), nullptr, true);
    auto pTCP = std::make_unique<CCommPhysicalTCP>(this);
    // Port 1040 unless the unit's settings name another ("TCPPort").
    STCPLinkSettings const settings =
        STCPLinkSettings::Read(CDefaults::Instance().GetApplicationIniFile().GetNativePath(),
                               m_pConfig->GetSectionName().Text());
    pTCP->SetSettings(settings);
    // Mode, timer and m_pPhysical are set before Open and Start, so that a notification coming out
    // of those calls finds them ready; set afterwards, they would overwrite what OnConnected had
    // done.
    m_iMode = eModeConnecting;
    m_Timer.Start(CTimeInterval(eConnectWaitMs));
    CCommPhysicalTCP* const p = pTCP.get();
    m_pPhysical = std::move(pTCP);
    p->Open(CStr(L"4175"), m_pConfig->GetSerial(), sAddr, settings.m_uiTCPPort, sLocal);
    p->Start();
}

CInstInit4170::~CInstInit4170()
{
    std::erase(Live(), this);
    m_Timer.Stop();
    // The dialog holds a plain pointer to this object, so it goes first.
    m_pDialog.reset();
    StopLink();
}

int CInstInit4170::GetLiveCount()
{
    return static_cast<int>(Live().size());
}

CInstInit4170* CInstInit4170::GetLive(int i)
{
    return i >= 0 && i < GetLiveCount() ? Live()[static_cast<std::size_t>(i)] : nullptr;
}

void DeleteIdleUnitStartups()
{
    // A copy, because each destructor removes its object from Live() while the loop runs.
    std::vector<CInstInit4170*> const apLive = Live();
    for (CInstInit4170* p : apLive)
        if (p->GetSystemCount() == 0)
            delete p;
}

// Takes the link down from the top: clients first, then the data link they point to, then the
// physical layer below it. It may run twice, as for a given-up unit that is deleted later; the
// second call finds only null pointers.
void CInstInit4170::StopLink()
{
    // The endpoints get back what they still have queued, also what was on its way out.
    if (m_pDataLink)
        m_pDataLink->Stop();
    m_pInit.reset();
    m_pStartup.reset();
    m_pDataLink.reset();
    m_pPhysical.reset();
}

// Needs m_pPhysical. The data link and the client are built upwards from it.
void CInstInit4170::StartHandshake()
{
    m_pDataLink = std::make_unique<CCommDataLink>(m_pPhysical.get());
    m_pStartup = std::make_unique<CInstInitStartup>(m_pDataLink.get(), this, m_pConfig);
    m_pStartup->Start();
}

CStr CInstInit4170::GetUnitTitle()
{
    return m_pConfig->GetTitle();
}

void CInstInit4170::OnConnected(CCommPhysicalTCP* pPhysical)
{
    m_iMode = eModeNone;
    m_Timer.Stop();
    pPhysical->ClearNotify();
    // Needed again because the wait may have run out already and put the "no connection yet" text
    // here; the connection attempt goes on after that.
    SetLine(eStatusId, CStr(static_cast<unsigned int>(eConnectingText)));
    StartHandshake();
}

void CInstInit4170::OnConnectFailed(CCommPhysicalTCP* pPhysical, int)
{
    pPhysical->ClearNotify();
    ShowUnitMessage(eGaveUpText);
    OnStartupFailed();
}

void CInstInit4170::OnStartupDone(bool fSuccess)
{
    if (!fSuccess)
    {
        OnStartupFailed();
        return;
    }
    // A handshake that succeeds again on the same link keeps its endpoints and units.
    if (!m_pInit)
        m_pInit = std::make_unique<CInstInitInit4170>(m_pDataLink.get(), this);
    m_pInit->Begin();
}

void CInstInit4170::OnStartupFailed()
{
    // Once ended, or once the unit came up, a late failure starts no second next unit.
    if (m_iMode == eModeEnded || m_fStarted)
        return;
    ShowUnitMessage(eFailedText);
    m_iMode = eModeEnded;
    // The callers are still inside the dialog, the data link or the physical layer. Closing these
    // is left to TimeExpired 10 ms later, when the calls have returned.
    m_Timer.Start(CTimeInterval(eNextUnitMs));
}

bool CInstInit4170::OnLinkFailing(int iRetries)
{
    if (iRetries < eStopRetries)
        return false;
    // The data link is still inside its report: what the stop deletes goes afterwards.
    CDeferUnitDeletion const defer;
    StopAllUnits();
    return true;
}

void CInstInit4170::ShowUnitMessage(int iTextId)
{
    CMsgBox().Post(CStr(FormatFromStringId(static_cast<unsigned int>(iTextId)) % GetUnitTitle()));
}

// One timer serves both waits, and m_iMode tells which one ended. An expired connection wait only
// changes the text; an ended start-up is torn down and the next unit begins.
void CInstInit4170::TimeExpired()
{
    switch (m_iMode)
    {
    case eModeEnded:
        m_iMode = eModeNone;
        CloseProgressDialog();
        // A given-up unit's link stops: a TCP layer would go on discovering for ever.
        StopLink();
        StartNextUnit();
        break;
    case eModeConnecting:
        SetLine(eStatusId, CStr(static_cast<unsigned int>(eNoConnectionYetText)));
        break;
    default:
        break;
    }
}

void CInstInit4170::UnitStarted()
{
    if (m_fStarted)
        return;
    // From here on OnStartupFailed ignores late failures, so the next unit is not started a second
    // time.
    m_fStarted = true;
    CloseProgressDialog();
    StartNextUnit();
}

void CInstInit4170::StartNextUnit()
{
    CreateUnitStartup(static_cast<std::uint16_t>(m_nUnit + 1));
}

// The dialog object can outlast its window, for instance after a cancel, so the window is checked
// as well.
bool CInstInit4170::IsProgressOpen() const
{
    return m_pDialog && m_pDialog->GetDialog() && m_pDialog->GetDialog()->GetSafeWnd();
}

void CInstInit4170::SetLine(int iControlId, CStr const& sText)
{
    if (!IsProgressOpen())
        return;
    if (CWnd* pItem = m_pDialog->GetDialog()->GetSafeWnd()->GetDlgItem(iControlId))
        pItem->SetWindowText(sText.Text());
}

void CInstInit4170::SetProgressText(int iTextId)
{
    SetLine(eStatusId, CStr(static_cast<unsigned int>(iTextId)));
}

void CInstInit4170::SetProgressStatus(CStr const& sText)
{
    SetLine(eStatusId, sText);
}

void CInstInit4170::SetProgressBootVersion(CStr const& sText)
{
    SetLine(eBootVersionId, sText);
}

void CInstInit4170::SetProgressAppVersion(CStr const& sText)
{
    SetLine(eAppVersionId, sText);
}

void CInstInit4170::CloseProgressDialog()
{
    m_pDialog.reset();
}

CWnd* CInstInit4170::GetProgressWindow()
{
    return IsProgressOpen() ? m_pDialog->GetDialog()->GetSafeWnd() : nullptr;
}

// ---- factory ----

void SetScriptCatalogueRegistration(CInitStartupType::TRegisterCatalogue pfn)
{
    g_pfnRegisterCatalogue = pfn;
}

// At most six units are started, however many the settings ask for.
void StartInstrumentUnits(int)
{
    Manager0().Start(&CreateUnitStartup, g_pfnRegisterCatalogue, 6);
}

void CreateUnitStartup(std::uint16_t nUnit)
{
    // Units count from 1. With two units the calls for 1 and 2 create start-ups, and the call for
    // 3 releases the lock that CInitStartupType::Start took.
    if (nUnit > Manager0().GetUnitCount())
    {
        RunOnceUnlock();
        return;
    }
    new CInstInit4170(nUnit); // its link's last instrument system deletes it
}
