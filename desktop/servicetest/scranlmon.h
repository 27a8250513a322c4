// CScrAnlMon: the wizard state that drives one service-test run over a unit's script
// channel. It sends the program, follows the script's state, answers operator waits, pulls
// the recorded tables one block at a time until the PC holds every point, waits for the log
// to be complete, and only then tells the module the run is done. Three observers do the
// detail: CScrAnlMonCtrl (script state and prompts), CScrAnlMonTable (table blocks) and
// CScrAnlMonLog (log numbers). The concrete run state supplies the document side.
//
// CScrWaitPrompt asks the operator to go on; CScrWaitPromptData asks for a number, and
// CScrWaitPromptDataDefault does so from the family's variable record. Both are modeless,
// owned by the ctrl, at most one of each.
//
// Finishers: the grace time after the script ended, the log's final pass and the tables'
// final pass each count one; the done request goes out when all three have come in, and the
// run closes once the module reports its script idle.
#pragma once

#include "debugshowstate.h"
#include "formdialog.h"
#include "scranlmonrecord.h"
#include "scrcommtransport.h"
#include "tm1shot.h"
#include "waitprompt.h"
#include "wizzardstate.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

class CAnalysisSamplesData;
class CInstConfigBase;
class CScrAnlMon;
class CScrAnlMonCtrl;
class CScrScriptBase;
class CScrStatusAsker;
struct SScrVariableDesc;

class CScrWaitPrompt : public CWaitPrompt
{
public:
    // OK goes on, Cancel cancels the script.
    CScrWaitPrompt(CWnd* pParent, CWaitPromptOwner* pOwner, CStr const& sTitle, CStr const& sText);
    void OnCancel() override;

private:
    CWaitPromptOwner* m_pScrOwner;
};

// A prompt for the number a value wait asks for; OK sends it, Cancel cancels the script.
class CScrWaitPromptData : public CVXFormDialog
{
public:
    CScrWaitPromptData(CWnd* pParent, int iTemplate, CStr const& sTitle, CScrAnlMonCtrl* pCtrl);
    bool OnAccept() override;
    void OnCancel() override;
    // The number to send, from the committed fields; false keeps the prompt open.
    virtual bool GetValue(float& fValue) = 0;
    void ForgetCtrl() { m_pCtrl = nullptr; }

protected:
    CScrAnlMonCtrl* m_pCtrl;
};

class CScrWaitPromptDataDefault : public CScrWaitPromptData
{
public:
    enum : int
    {
        eTemplate = 1133,
        eValueId = 2018,
        eLabelId = 2019,
        eUnitId = 2123,
        eTextId = 2017
    };

    CScrWaitPromptDataDefault(CWnd* pParent, CStr const& sTitle, CScrAnlMonCtrl* pCtrl,
                              SScrVariableDesc const& variable, CStr const& sText);
    bool GetValue(float& fValue) override;
    // The largest number the width and decimals can show: 999.99 for 6 and 2.
    static double LargestValue(std::uint16_t nWidth, std::uint16_t nDecimals);
    double GetEntered() const { return m_dValue; }

private:
    double m_dValue = 0;
};

class CScrAnlMonCtrl : public CScrStateNotify, public CTimeOneShotEvH, public CWaitPromptOwner
{
public:
    enum : std::uint32_t
    {
        eGraceMs = 2000
    };

    CScrAnlMonCtrl(CScrCommTransport* pChannel, CScrAnlMon& monitor, std::uint32_t iFamily);
    ~CScrAnlMonCtrl() override;

    void OnRunState(std::uint8_t ubState) override;
    void OnSuspended(bool fSuspended) override;
    void OnContinueWait(bool fWait, std::uint8_t ubKind, std::uint16_t uiPrompt) override;
    void OnValueWait(bool fWait, std::uint16_t uiVariable) override;
    // The grace timer.
    void TimeExpired() override;

    // CWaitPromptOwner: the operator prompt's answers.
    void ContinueRun() override;
    void RequestCancel() override;
    void OnPromptClosed() override;
    // The data prompt's answers.
    void ContinueWithValue(float fValue);
    void OnDataPromptClosed();

    void SetActive(bool f) { m_fActive = f; }
    bool IsActive() const { return m_fActive; }
    void Detach();
    void CloseWaitPrompt();
    void CloseDataPrompt();
    CScrWaitPrompt* GetWaitPrompt() const;
    CScrWaitPromptData* GetDataPrompt() const;
    bool IsGraceRunning() const { return m_GraceTimer.IsRunning(); }

private:
    bool m_fActive = false;
    CScrAnlMon& m_Monitor;
    std::uint32_t m_iFamily;
    std::unique_ptr<CModelessOwner> m_pWaitPrompt;
    std::unique_ptr<CModelessOwner> m_pDataPrompt;
    CTimeOneShot m_GraceTimer;
};

class CScrAnlMonTable : public CScrDataNotify, public CTimeOneShotEvH
{
public:
    enum : std::uint16_t
    {
        eTables = 128
    };
    enum : std::uint32_t
    {
        eRetryMs = 5000
    };
    enum EMode : std::uint8_t
    {
        eIdle = 0,
        eRunning = 1,
        eFinal = 2
    };

    CScrAnlMonTable(CScrCommTransport* pChannel, CScrAnlMon& monitor);
    ~CScrAnlMonTable() override;

    void OnTableRange(std::uint16_t uiTable, std::uint16_t uiLowest, std::uint16_t uiHighest,
                      std::uint16_t uiPoints) override;
    void OnTableBlock(std::unique_ptr<CScrRecBlock> pBlock) override;
    void OnTableBlockGivenUp(std::uint16_t uiTable, std::uint16_t uiBlock) override;
    // The retry timer.
    void TimeExpired() override;
    // The status asked for after a link reset gave a request up: it is asked again.
    void OnStatus();

    void RequestNext();
    void SetMode(EMode e) { m_eMode = e; }
    EMode GetMode() const { return m_eMode; }
    bool IsPending() const { return m_fPending; }
    bool IsRetryRunning() const { return m_RetryTimer.IsRunning(); }
    std::uint16_t GetCursor(std::uint16_t ui) const { return m_auiCursor[ui % eTables]; }
    std::uint16_t GetTaken(std::uint16_t ui) const { return m_auiTaken[ui % eTables]; }
    void Clear();
    void RestartStopwatches();
    void ToRecord(SScrAnlMonRecord& r) const;
    void FromRecord(SScrAnlMonRecord const& r);

private:
    using TWords = std::array<std::uint16_t, eTables>;
    TWords m_auiHighest{};
    TWords m_auiLowest{};
    TWords m_auiPoints{};
    TWords m_auiCursor{};
    TWords m_auiTaken{};
    std::array<CTimeTimer, eTables> m_aStopwatch;
    CTimeOneShot m_RetryTimer;
    EMode m_eMode = eIdle;
    std::uint16_t m_uiReqTable = 0;
    std::uint16_t m_uiReqBlock = 0;
    bool m_fPending = false;
    bool m_fGivenUp = false;
    CScrAnlMon& m_Monitor;
};

class CScrAnlMonLog : public CScrDataNotify
{
public:
    enum EPhase : std::uint8_t
    {
        eIdle = 0,
        eRunning = 1,
        eFinal = 2
    };

    // Attaches itself: the numbers the channel replays now count as received.
    CScrAnlMonLog(CScrCommTransport* pChannel, CScrAnlMon& monitor);

    void OnLogRange(std::uint16_t uiFirst, std::uint16_t uiNext) override;
    void OnLogRecordNumber(std::uint16_t uiNumber) override;
    void BeginFinal();

    void SetPhase(EPhase e) { m_ePhase = e; }
    EPhase GetPhase() const { return m_ePhase; }
    std::uint16_t GetAvailable() const { return m_uiAvailable; }
    std::uint16_t GetReceived() const { return m_uiReceived; }
    void SetNumbers(std::uint16_t uiAvailable, std::uint16_t uiReceived)
    {
        m_uiAvailable = uiAvailable;
        m_uiReceived = uiReceived;
    }

private:
    void Complete();

    CScrAnlMon& m_Monitor;
    std::uint16_t m_uiAvailable = 0;
    std::uint16_t m_uiReceived = 0;
    EPhase m_ePhase = eIdle;
};

class CScrAnlMon : public CWizzardState, public CDebugShowStateItem, public CTimeOneShotEvH
{
public:
    enum : std::uint32_t
    {
        eProgramSize = 1024000,
        eFinishMs = 2000,
        eFinishAgainMs = 1000,
        eFinishers = 3
    };
    enum : unsigned int
    {
        eTextOverflow = 2385,
        eTextTooManyTables = 30423
    };
    // Unit states the run writes.
    enum : std::uint16_t
    {
        eUnitStarted = 0,
        eUnitRunning = 1,
        eUnitSuspended = 2,
        eUnitCancelled = 3,
        eUnitCompleted = 4,
        eUnitFinished = 5
    };

    CScrAnlMon(CWizzardState* pWizard, std::shared_ptr<CInstConfigBase> pUnit,
               CScrCommTransport* pChannel, std::shared_ptr<CAnalysisSamplesData> pSamples,
               std::uint32_t iFamily);
    ~CScrAnlMon() override;

    // Sends the program and starts following the run; false, with a message and nothing
    // sent, when the builder flagged the program or the channel refused it.
    virtual bool Enter();
    std::uint32_t GetSaveSize() const { return SScrAnlMonRecord::eSize; }
    bool Load(std::istream& is) override;
    bool Save(std::ostream& os) override;
    // Takes a loaded run up again: the observers attached and counting. The run state
    // answers false when the channel reports no script running.
    virtual bool Reattach();
    virtual void OnReattachRefused() {}
    // Before the channel's first status: asks for one and calls Reattach when it comes, and
    // OnReattachRefused when that answers false.
    bool AwaitStatus();
    bool IsAwaitingStatus() const { return m_fAwaitingStatus; }

    virtual CStr GetTitle() = 0;
    virtual CStr GetPromptText(std::uint16_t uiPrompt) = 0;
    virtual void BuildProgram(CScrScriptBase& program) = 0;
    virtual std::uint16_t GetStepCount() = 0;
    virtual void OnScriptStarted() = 0;
    virtual void OnRunEnded() = 0;
    virtual void DescribeInstrument() = 0;
    virtual void OnTableBlock(CScrRecBlock const& block, std::uint16_t uiTaken) = 0;
    virtual void AttachSampleLog() = 0;
    virtual void DetachSampleLog() = 0;
    virtual void OnRunFinished() = 0;
    virtual CStr GetDataPromptText(std::uint16_t /*uiStep*/, std::uint16_t /*uiVariable*/)
    {
        return CStr();
    }
    virtual CScrWaitPromptData* CreateDataPrompt(CScrAnlMonCtrl* /*pCtrl*/,
                                                 std::uint16_t /*uiStep*/,
                                                 std::uint16_t /*uiVariable*/,
                                                 CStr const& /*sCaption*/)
    {
        return nullptr;
    }
    virtual void OnSuspendChanged(bool fSuspended);
    virtual void SaveSamples();
    virtual void SetUnitState(std::uint32_t uiUnit, std::uint16_t uiState);
    // Where prompts open; none here (a top-level prompt).
    virtual CWnd* GetPromptParent();

    // The observers' calls.
    void OnScriptStateChanged(std::uint8_t ubState);
    void OnGraceTimeOver();
    // Asks for a status until one comes; then OnStatusArrived.
    void AskStatus();
    void OnStatusArrived();
    void FinisherDone();
    // The finish timer.
    void TimeExpired() override;

    // CDebugShowStateItem
    CStr const* GetDebugName() const override { return &m_sDebugName; }
    void ShowState(std::ostream& os) const override;

    CScrAnlMonCtrl& GetCtrl() { return *m_pCtrl; }
    CScrAnlMonTable& GetTable() { return *m_pTable; }
    CScrAnlMonLog& GetLog() { return *m_pLog; }
    CScrCommTransport* GetChannel() const { return m_pChannel; }
    std::shared_ptr<CInstConfigBase> const& GetUnit() const { return m_pUnit; }
    std::shared_ptr<CAnalysisSamplesData> const& GetSamples() const { return m_pSamples; }
    std::uint16_t GetPendingFinishers() const { return m_uiPending; }
    std::uint32_t GetScriptState() const { return m_ulScriptState; }
    bool IsFinishRunning() const { return m_FinishTimer.IsRunning(); }

protected:
    // Message of a program the builder flagged; the program is not sent.
    virtual void ShowProgramRefused(unsigned int uiText);
    // The observers attached and counting, for a run just sent or taken up again.
    void BeginFollowing();

private:
    // Owned, deleted ctrl first.
    CScrAnlMonCtrl* m_pCtrl;
    CScrAnlMonTable* m_pTable;
    CScrAnlMonLog* m_pLog;
    CStr m_sDebugName;
    CTimeOneShot m_FinishTimer;
    std::uint32_t m_ulScriptState = 0;
    std::uint16_t m_uiPending = 0;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    CScrCommTransport* m_pChannel;
    std::shared_ptr<CAnalysisSamplesData> m_pSamples;
    bool m_fAwaitingStatus = false;
    bool m_fDoneSent = false;
    std::unique_ptr<CScrStatusAsker> m_pAsker;
};
