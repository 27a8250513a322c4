// CAnalysisWizard: the state machine of one analysis window: 1 the choice of the samples,
// 2 the run on the unit, 3 the review. It keeps what the states share (the run's samples,
// the chamber insert, the end-of-run destinations, the quick-start method, the sequence
// still to run) and is a part of the unit's state file (type 1410 + mode), so that a run in
// progress is taken up after a restart. Between Start and its end it holds the unit busy
// and one count of the resume lock. Its controller owns it.
#pragma once

#include "coordsubset.h"
#include "cstr.h"
#include "wizzardstate.h"

#include <cstdint>
#include <list>
#include <memory>

class CAnalysisSamplesData;
class CInstConfigBase;
class CInstLog;
class CInstrument;
class CReportDest;
class CSamplesData4170;
class CVXBaseView;
class CVXCheckField;
class CVXRadioField;
class CWizardHeader;

class CAnalysisWizard : public CWizzardHandler, public CCoordSubset
{
public:
    enum : std::int16_t
    {
        eNoState = 0,
        eSelectState = 1,
        eAnalysisState = 2,
        eReviewState = 3,
        eEndedState = -1
    };
    enum : std::int16_t
    {
        eEventNext = 0, // the sequence's next sample
        eEventForward = 1,
        eEventOther = 2,
        eEventClose = 3
    };
    enum : std::uint16_t
    {
        eSubsetBase = 1410
    };
    enum : unsigned int
    {
        eForwardText = 2030,
        eCloseText = 2028,
        eCancelText = 2027,
        eReviewForwardText = 2026,
        eNoSampleText = 2632,
        eNotNewText = 30200,
        eMethodText = 30201,
        eFillPressureText = 30202,
        eContentFirstText = 30213,
        eContentSecondText = 30215,
        eContentThirdText = 30214
    };
    enum : int
    {
        eSignInOption = 8,
        eInsertFirstId = 1000,
        ePauseCheckId = 100
    };
    using TSequence = std::list<std::shared_ptr<CAnalysisSamplesData>>;

    // Null when the unit is gone.
    static std::unique_ptr<CAnalysisWizard> Create(std::weak_ptr<CInstrument> pInstrument,
                                                   std::shared_ptr<CInstConfigBase> pUnit,
                                                   std::shared_ptr<CInstLog> pInstLog, int nMode);
    ~CAnalysisWizard() override;

    // CWizzardHandler
    void OnButton1() override;
    void OnButton3() override;
    void Start() override;
    void Stop() override;
    void OnStateChanged() override;
    CWizzardState* CreateState(std::int16_t nId) override;
    // The current state's view, after which its buttons are set again and the wizard saved.
    CVXFrameInterface* CreateView(CWizzardView* pView) override;

    // The forward handling; false when the wizard stays where it is.
    bool Forward();
    // Takes up a wizard read from its file: true when its run goes on.
    bool Resume();

    // CCoordSubset
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;
    std::uint8_t GetVersion() override { return 1; }
    std::int16_t GetSubsetId() override { return static_cast<std::int16_t>(eSubsetBase + m_nMode); }

    bool IsActive() const { return m_nStateId != eNoState && m_nStateId != eEndedState; }
    void SetHeader(CWizardHeader* pHeader);
    CWizardHeader* GetHeader() const { return m_pHeader; }
    // Null when the unit has no calibration data to name the inserts.
    CVXRadioField* AddInsertSelector(CVXBaseView& view);
    CVXCheckField* AddSequencePauseCheck(CVXBaseView& view);
    bool EditDestinations();
    // The problems of one entry as lines of text; empty when it can run.
    CStr GetSampleProblems(CAnalysisSamplesData const* pSamples);
    bool ValidateSamples();
    int TakeNextSequenceSample();

    std::shared_ptr<CSamplesData4170> const& GetSamples() const { return m_pSamples; }
    void SetSamples(std::shared_ptr<CSamplesData4170> pSamples)
    {
        m_pSamples = std::move(pSamples);
    }
    std::shared_ptr<CReportDest> const& GetReportDest() const { return m_pReportDest; }
    std::shared_ptr<CReportDest> const& GetExportDest() const { return m_pExportDest; }
    std::uint16_t& GetInsert() { return m_wInsert; }
    std::shared_ptr<CFileSpec> const& GetQuickStartMethod() const { return m_pQuickStartMethod; }
    std::uint16_t& GetPauseSequence() { return m_wPauseSequence; }
    std::shared_ptr<TSequence> const& GetSequence() const { return m_pSequence; }
    std::shared_ptr<CInstConfigBase> const& GetUnit() const { return m_pUnit; }
    std::weak_ptr<CInstrument> const& GetInstrument() const { return m_pInstrument; }
    std::shared_ptr<CInstLog> const& GetInstLog() const { return m_pInstLog; }
    int GetMode() const { return m_nMode; }
    bool IsLoading() const { return m_bLoading; }

    // What the wizard asks of the layers around it; tests install their own.
    struct SHooks
    {
        // The signed-in user confirms with the password; false when refused.
        bool (*m_pfnConfirmUser)() = nullptr;
        // The text that names the signed-in user.
        CStr (*m_pfnCurrentUserText)() = nullptr;
        // Shows the problems of the chosen samples.
        void (*m_pfnShowProblems)(CStr const& sText) = nullptr;
        // Runs the end-of-run destination dialog on the two destinations; true after OK.
        bool (*m_pfnEditDestinations)(CReportDest& report, CReportDest& exportDest) = nullptr;
    };
    static SHooks& GetHooks();

protected:
    CAnalysisWizard(std::weak_ptr<CInstrument> pInstrument, std::shared_ptr<CInstConfigBase> pUnit,
                    std::shared_ptr<CInstLog> pInstLog, int nMode);

private:
    void AddTransitions();
    void SetButtonsOf(std::int16_t nState);
    void StampUser(CAnalysisSamplesData& samples, CStr const& sUser);
    void ClearSamples();
    void HoldResumeLock(bool fHold);

    std::weak_ptr<CInstrument> m_pInstrument;
    std::shared_ptr<CInstConfigBase> m_pUnit;
    std::shared_ptr<CInstLog> m_pInstLog;
    std::shared_ptr<CSamplesData4170> m_pSamples;
    std::shared_ptr<CReportDest> m_pReportDest;
    std::shared_ptr<CReportDest> m_pExportDest;
    std::uint16_t m_wInsert = 0;
    std::shared_ptr<CFileSpec> m_pQuickStartMethod;
    std::uint16_t m_wPauseSequence = 0;
    std::shared_ptr<TSequence> m_pSequence;
    int m_nMode;
    bool m_bLoading = true;
    bool m_fLocked = false; // holds a count of the resume lock
    CWizardHeader* m_pHeader = nullptr;
};

// The selection state (state 1) of a wizard; made by the selection's own files.
CWizzardState* NewSelectSamplesState(CAnalysisWizard& wizard,
                                     std::shared_ptr<CSamplesData4170> const& pSamples,
                                     std::shared_ptr<CInstConfigBase> const& pUnit, int nMode);
