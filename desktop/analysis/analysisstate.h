// The run and review states of the analysis wizard. CAnalysisState starts the chosen sample
// on the unit (request 15), follows the unit's operation state, fetches the cycles, repeat
// cycles and equilibration traces into the sample's collected data one request at a time,
// shows the operator prompt, and at the end finishes the sample, writes the logs, serves the
// end-of-run destinations, releases the unit (request 14) and moves the wizard on. Its 7-byte
// record follows the state id in the wizard's part, so that a run survives a restart.
// CReviewState shows the finished run (normal mode only). The wizard owns its current state.
#pragma once

#include "analysisstateinterface.h"
#include "instrument.h"
#include "waitprompt.h"
#include "winbase.h"
#include "wizzardstate.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

class CAnalysisWizard;
class CInstConfigBase;
class CSampleBase;
class CSamplesData4170;
class CWizardHeader;
namespace NKyn
{
class CSample4170;
}

class CAnalysisStateView;
class CWinModel;
class CWnd;

// What the run state and the review state share: the frame's header and the state view.
class CKynStateCommon
{
public:
    CKynStateCommon(CWizardHeader* pHeader, std::shared_ptr<CSamplesData4170> pSamples);
    // A view that outlives the state forgets it; the lower window is closed.
    virtual ~CKynStateCommon();
    // Binds a new header (or none) to the state.
    void SetHeader(CWizardHeader* pHeader);
    CWizardHeader* GetHeader() const { return m_pHeader; }
    CAnalysisStateView* GetView() const { return m_pView; }
    void SetView(CAnalysisStateView* pView) { m_pView = pView; }
    std::shared_ptr<CSamplesData4170> const& GetCommonSamples() const { return m_pCommonSamples; }
    // A window shown under the graph, which the run's own parts never make; the page gives
    // it the height it had when handed over. Null once it has gone; closed when the state goes.
    CWnd* GetLowerWindow() const;
    int GetLowerHeight() const { return m_iLowerHeight; }
    void SetLowerWindow(CWnd* pWnd);

protected:
    virtual void BindHeader() = 0;
    // The page of the run and of the review.
    CVXFrameInterface* CreateStateView(CWizzardView* pWizardView);
    void ForgetView();

    std::shared_ptr<CSamplesData4170> m_pCommonSamples;
    CWizardHeader* m_pHeader = nullptr;
    CAnalysisStateView* m_pView = nullptr;
    // By handle: the window may close before the state does.
    CWinModel* m_pLowerModel = nullptr;
    TWndHandle m_hLower = 0;
    int m_iLowerHeight = 0;
};

class CAnalysisState : public CWizzardState,
                       public CKynStateCommon,
                       public CWaitPromptOwner,
                       public CAnalysisStateInterface,
                       public COperationSnk
{
public:
    enum : std::uint32_t
    {
        eRecordSize = 7
    };
    enum : std::uint16_t
    {
        eRecordVersion = 1
    };
    enum : int
    {
        eSettleNotices = 4,
        // Processed notices with a request pending after which its reply counts as lost.
        eLostReplyNotices = 30
    };
    enum : std::uint16_t
    {
        eUnitStarted = 0,
        eUnitCancelled = 3,
        eUnitEnded = 5
    };
    enum : unsigned int
    {
        eCancelPromptText = 2178,
        eStartText = 30193,
        eStartByUserText = 30206,
        eSerialText = 2542,
        eEndLogText = 2522,
        eEndText = 30194,
        eWaitText = 30196
    };
    // What a pending request asked for.
    enum ERequest : std::uint8_t
    {
        eNone,
        eAnalysisData,
        eRepeatData,
        eP1Trace,
        eP2Trace
    };

    CAnalysisState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                   std::shared_ptr<CSamplesData4170> pSamples,
                   std::shared_ptr<CInstConfigBase> pUnit, std::weak_ptr<CInstrument> pInstrument);
    ~CAnalysisState() override;

    // CWizzardState: entering starts the run, leaving lets go of the unit's prompt.
    void Start() override { StartAnalysis(); }
    void Stop() override;
    void OnButton2() override;
    CVXFrameInterface* CreateView(CWizzardView* pView) override { return CreateStateView(pView); }
    bool Load(std::istream& is) override;
    bool Save(std::ostream& os) override;
    std::uint32_t GetRecordSize() const { return eRecordSize; }
    // The wizard's names for the record.
    bool ReadRecord(std::istream& is) { return Load(is); }
    bool WriteRecord(std::ostream& os) { return Save(os); }
    std::array<std::uint8_t, eRecordSize> GetRecord() const;
    void SetRecord(std::array<std::uint8_t, eRecordSize> const& a);
    // Takes up a run read back after a restart; false without a sample to follow.
    bool ResumeSaved();

    void StartAnalysis();
    void OnOperationProgress();

    // CAnalysisStateInterface
    void CancelRun() override;
    bool GetUnitMark(int iKind, int iUnit) override;

    // CWaitPromptOwner
    void ContinueRun() override;
    void RequestCancel() override;
    void OnPromptClosed() override;

    // COperationSnk and its replies
    void RcvAnalysisData(TFloats const& p1, TFloats const& p2, TFloats const& temperature,
                         TWords const& seconds, TBytes const& exclusion) override;
    void RcvRepeatData(TFloats const& p1, TFloats const& p2, TFloats const& temperature,
                       TWords const& seconds, TBytes const& exclusion) override;
    void RcvEquilData(std::uint32_t ulCycle, std::uint32_t ulSeconds, std::uint32_t ulKind,
                      TFloats const& points) override;
    void OnOperationStatus(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) override
    {
        OnOperationProgress();
    }
    void OnWaitState(std::uint32_t ulValue) override;
    void OnDataCountChanged() override { OnOperationProgress(); }
    void OnLogNumbers(std::uint16_t uwFirst, std::uint16_t uwNext) override;
    void OnUpdateDone() override;
    // The log records up to the number have reached the sample.
    void OnLogTaken(std::uint16_t uwRecord);

    bool IsRequestPending() const { return m_bRequestPending; }
    CWaitPrompt* GetWaitPrompt() const { return m_pWaitPrompt; }
    std::uint16_t GetLastLogSeen() const { return m_wLastLogSeen; }
    std::uint16_t GetLastLogSettled() const { return m_wLastLogSettled; }

protected:
    void BindHeader() override;

private:
    NKyn::CSample4170* GetRunSample() const;
    unsigned char GetUnitIndex() const;
    void SetUnitPrompt(CInstrument& unit, CSampleBase& sample);
    void StampSample(NKyn::CSample4170& sample, TTime64 t);
    bool RequestMissing(NKyn::CSample4170& sample, CInstrument& unit, CComOperFE& oper);
    void FinishRun(NKyn::CSample4170& sample, CInstrument& unit, CComOperFE* pOper);
    void ReplyStored();
    void OpenWaitPrompt();

    CAnalysisWizard* m_pWizard;
    std::shared_ptr<CSamplesData4170> m_pSamples;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::weak_ptr<CInstrument> m_pInstrument;
    bool m_bRequestPending = false;
    CWaitPrompt* m_pWaitPrompt = nullptr;
    int m_nSettleCount = eSettleNotices;
    std::uint16_t m_wLastLogSeen = 0;
    std::uint16_t m_wLastLogSettled = 0;
    // Not in the record: what is asked, for how many notices, and the trace kinds whose
    // reply came back empty (asking again would ask for ever).
    ERequest m_ePending = eNone;
    std::uint32_t m_ulPendingCycle = 0;
    int m_nPendingNotices = 0;
    std::array<bool, 2> m_afNoMoreTraces{};
    std::unique_ptr<CModelessOwner> m_pPromptHolder;
};

class CReviewState : public CWizzardState, public CKynStateCommon
{
public:
    enum : std::uint16_t
    {
        eRecordVersion = 1
    };

    CReviewState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                 std::shared_ptr<CSamplesData4170> pSamples, std::shared_ptr<CInstConfigBase> pUnit,
                 std::weak_ptr<CInstrument> pInstrument);
    ~CReviewState() override;

    void Start() override;
    void Stop() override;
    void OnButton1() override;
    void OnButton3() override;
    CVXFrameInterface* CreateView(CWizzardView* pView) override { return CreateStateView(pView); }
    bool Load(std::istream& is) override;
    bool Save(std::ostream& os) override;
    std::uint32_t GetRecordSize() const { return 2; }

protected:
    void BindHeader() override;

private:
    CAnalysisWizard* m_pWizard;
    std::shared_ptr<CSamplesData4170> m_pSamples;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::weak_ptr<CInstrument> m_pInstrument;
};
