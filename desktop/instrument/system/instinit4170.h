// The start-up of one unit's link. The unit factory (CreateUnitStartup) makes a
// CInstInit4170 per unit, strictly one after another: it opens the unit's progress dialog
// (CCommInstInitDialog, template 1105), builds the link (the simulated instrument of demo
// mode, or the TCP layer to the instrument), runs the channel-0 handshake and then hands the
// link to CInstInitInit4170, which reads the configuration, makes one configuration, script
// channel and instrument system per module, reads calibrations and first states, enters the
// units into manager 0 and polls the instrument's state every 500 ms from then on.
//
// Ownership: the start-up object owns its physical layer, data link, channel-0 client and
// configuration-reply handler; the handler shares its endpoints and script channels with the
// units; the last instrument system of the link deletes the start-up object. A start-up that
// never produced a unit lives, with its link stopped, until the program ends.
#pragma once

#include "comfe.h"
#include "comminstinitbase.h"
#include "commphysicaltcp.h"
#include "instconfigbase.h"
#include "instrumentmanager.h"
#include "tm1shot.h"

#include <array>
#include <cstdint>
#include <memory>

class CCommDataLink;
class CCommPhysical;
class CInstInit4170;
class CInstInitStartup;
class CInstrumentSystem4170;
class CModelessOwner;
class CScrCommTransport;

// A unit's configuration as its start-up knows it: no command, nothing to show.
class CInstConfigStartup : public CInstConfigBase
{
public:
    explicit CInstConfigStartup(std::uint16_t nUnit) : CInstConfigBase(nUnit, 0) {}
};

class CInitItemNotify
{
public:
    virtual ~CInitItemNotify() = default;
    virtual void RefreshStatus() = 0;
};

class CInstInitInit4170 : public CComInitFENotify,
                          public CComManualFENotify,
                          public CComOperFENotify,
                          public CInitItemNotify,
                          public CTimeOneShotEvH
{
public:
    enum : std::uint32_t
    {
        ePollMs = 500,
        eMaxModules = 6,
        eUnitReadyText = 2532
    };

    CInstInitInit4170(CCommDataLink* pLink, CInstInit4170* pOwner);
    ~CInstInitInit4170() override;

    // Asks for the configuration; a handshake that succeeds again on the same link comes
    // here too and keeps what is there.
    void Begin();

    void RcvInstConfig(CComInitTypes::SInstConfig const& config) override;
    void RcvCalibration(CComOperTypes::SCalibration const& calibration) override;
    void RcvOperState(CComOperTypes::SOperationState const& state) override;
    void FullStatus(CComManualTypes::SFullHardwareState const& state) override;
    void RefreshStatus() override;
    void TimeExpired() override;

    // Every request the handler sends ("configuration", "calibration" with its module,
    // "operation state", "full state"), for the program's trace and tests; null: none.
    using TRequestTrace = void (*)(char const* pszRequest, int iModule);
    static void SetRequestTrace(TRequestTrace pfn);

    int GetModuleCount() const { return m_iModules; }
    bool IsPolling() const { return m_PollTimer.IsRunning(); }
    bool IsConfigRetryPending() const { return m_ConfigRetryTimer.IsRunning(); }
    bool IsManualOutstanding() const { return m_fManualOutstanding; }
    bool IsOperOutstanding() const { return m_fOperOutstanding; }
    std::shared_ptr<CComInitFE> const& GetInitFE() const { return m_pInitFE; }
    std::shared_ptr<CComOperFE> const& GetOperFE() const { return m_pOperFE; }

private:
    CInstrumentSystem4170* System(int i) const;
    void RequestNextCalibration();
    void Poll();
    bool ReqConfig();
    bool ReqCalibration(int iModule);
    bool ReqOperState();
    bool ReqFullStatus();

    CCommDataLink* m_pLink;
    std::shared_ptr<CComInitFE> m_pInitFE;
    std::shared_ptr<CComManualFE> m_pManualFE;
    std::shared_ptr<CComOperFE> m_pOperFE;
    CTimeOneShot m_PollTimer;
    CTimeOneShot m_ConfigRetryTimer;
    std::array<std::shared_ptr<CScrCommTransport>, eMaxModules> m_apScript;
    // The systems of this link that still wait for their first records.
    std::array<bool, eMaxModules> m_afNew{};
    CInstInit4170* m_pOwner;
    CComOperTypes::SOperationState m_SavedOper;
    bool m_fFirstStatus = false;
    bool m_fManualOutstanding = false;
    bool m_fOperOutstanding = false;
    int m_iModules = 0;
    int m_iCalibration = 0;

    class CRetry : public CTimeOneShotEvH
    {
    public:
        explicit CRetry(CInstInitInit4170& owner) : m_Owner(owner) {}
        void TimeExpired() override;

    private:
        CInstInitInit4170& m_Owner;
    } m_Retry{*this};
};

class CInstInit4170 : public CCommInstInitBase,
                      public CInstrumentComBase,
                      public CCommPhysicalTCPNotify,
                      public CTimeOneShotEvH
{
public:
    enum : int
    {
        eDialogTemplate = 1105,
        eCaptionText = 1997,
        eBootVersionId = 1016,
        eAppVersionId = 1032,
        eStatusId = 1044,
        eConnectingText = 2370,
        eNoConnectionYetText = 2371,
        eFailedText = 2017,
        eGaveUpText = 30000,
        eConnectWaitMs = 30000,
        eNextUnitMs = 10,
        eDemoModulesDefault = 1
    };
    enum EMode : int
    {
        eModeNone = 0,
        eModeConnecting = 1,
        eModeEnded = 2
    };

    explicit CInstInit4170(std::uint16_t nUnit);
    ~CInstInit4170() override;

    // CCommInstInitBase
    CStr GetUnitTitle() override;
    void OnStartupDone(bool fSuccess) override;
    void OnStartupFailed() override;
    bool OnLinkFailing(int iRetries) override;
    void ShowUnitMessage(int iTextId) override;
    void SetProgressText(int iTextId) override;
    void SetProgressStatus(CStr const& sText) override;
    void SetProgressBootVersion(CStr const& sText) override;
    void SetProgressAppVersion(CStr const& sText) override;
    void CloseProgressDialog() override;
    CWnd* GetProgressWindow() override;

    // CCommPhysicalTCPNotify
    void OnConnected(CCommPhysicalTCP* pPhysical) override;
    void OnConnectFailed(CCommPhysicalTCP* pPhysical, int iReason) override;

    void TimeExpired() override;

    // The first full state has been handled: the next unit starts.
    void UnitStarted();

    std::uint16_t GetUnitNumber() const { return m_nUnit; }
    int GetMode() const { return m_iMode; }
    bool IsStarted() const { return m_fStarted; }
    CCommDataLink* GetDataLink() const { return m_pDataLink.get(); }
    CCommPhysical* GetPhysical() const { return m_pPhysical.get(); }
    CInstInitStartup* GetStartupClient() const { return m_pStartup.get(); }
    CInstInitInit4170* GetInitHandler() const { return m_pInit.get(); }
    std::shared_ptr<CInstConfigStartup> const& GetStartupConfig() const { return m_pConfig; }
    bool IsProgressOpen() const;

    // The live start-up objects, for the program's inspection and tests.
    static int GetLiveCount();
    static CInstInit4170* GetLive(int i);

private:
    void SetLine(int iControlId, CStr const& sText);
    void StartHandshake();
    void StartNextUnit();
    void StopLink();

    CTimeOneShot m_Timer;
    int m_iMode = eModeNone;
    bool m_fStarted = false;
    std::uint16_t m_nUnit;
    std::unique_ptr<CCommPhysical> m_pPhysical;
    std::unique_ptr<CCommDataLink> m_pDataLink;
    std::unique_ptr<CInstInitStartup> m_pStartup;
    std::unique_ptr<CInstInitInit4170> m_pInit;
    std::shared_ptr<CInstConfigStartup> m_pConfig;
    std::shared_ptr<CModelessOwner> m_pDialog;
};

// The start-up callback of manager 0 and its unit factory.
void StartInstrumentUnits(int iManager);
void CreateUnitStartup(std::uint16_t nUnit);
// The script-step catalogue's registration, installed by the service tests; none so far.
void SetScriptCatalogueRegistration(CInitStartupType::TRegisterCatalogue pfn);
// At shut-down: the start-up objects that hold no unit (failed or still connecting).
void DeleteIdleUnitStartups();
