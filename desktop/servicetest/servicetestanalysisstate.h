// CServiceTestAnalysisState: the run state of every service-test and diagnostic wizard. It
// runs the script of the service-test document in slot 0 of the run's samples, writes the
// recorded tables and the log into that document, drives the frame's header (its suspend,
// resume and skip commands and the cancel confirmation) and the wizard's buttons, and after
// the run offers repeat (button 0), back to the selection (1) and end (3).
//
// The wizard owns the state; the samples are shared with the wizard, the header is the
// frame's and the view the wizard view's (it clears itself from the state when it goes).
#pragma once

#include "analysisstateinterface.h"
#include "scranlmon.h"

#include <cstdint>
#include <functional>
#include <memory>

class CReportDest;
class CScrAnlScript;
class CScrSample;
class CUnitScriptLog;
class CWizardHeader;
class CWizzardHandler;

class CServiceTestAnalysisState : public CScrAnlMon, public CAnalysisStateInterface
{
public:
    enum : unsigned int
    {
        eTextStarted = 2528,
        eTextFinished = 2529,
        eTextBackCaption = 2026,
        eTextCancelPrompt = 2178,
        eTextInstrument = 2221,
        eScriptTextChars = 35
    };
    // Wizard events the buttons raise.
    enum : int
    {
        eEventRepeat = 0,
        eEventBack = 1,
        eEventEnd = 3
    };
    enum : std::uint16_t
    {
        eStatusAnalysed = 1,
        eStatusRunning = 2,
        eStatusNotRun = 8
    };
    // Wizard kinds.
    enum : int
    {
        eKindServiceTest = 0,
        eKindDegasTest = 1,
        eKindUserDiag = 2,
        eKindScheduled = 3
    };

    // What the state reaches of its wizard and unit; each hook may be empty.
    struct SHooks
    {
        std::function<void(int iEvent)> m_fnEvent; // the wizard's OnEvent
        std::function<void()> m_fnStartNext;       // kind 3: the wizard's start
        std::function<void()> m_fnCloseReports;    // the view's report panes
    };

    CServiceTestAnalysisState(CWizzardState* pWizard, std::shared_ptr<CInstConfigBase> pUnit,
                              CScrCommTransport* pChannel, CUnitScriptLog* pLogMonitor,
                              std::shared_ptr<CAnalysisSamplesData> pSamples, int iKind,
                              CReportDest* pReportDest, SHooks hooks);
    ~CServiceTestAnalysisState() override;

    // CWizzardState: entering starts the run, leaving lets go of header and view.
    void Start() override { Enter(); }
    void Stop() override;
    void OnButton0() override;
    void OnButton1() override;
    void OnButton2() override;
    void OnButton3() override;
    bool Enter() override;
    bool Reattach() override;
    void OnReattachRefused() override;

    // CScrAnlMon
    CStr GetTitle() override;
    CStr GetPromptText(std::uint16_t uiPrompt) override;
    void BuildProgram(CScrScriptBase& program) override;
    std::uint16_t GetStepCount() override;
    void OnScriptStarted() override;
    void OnRunEnded() override;
    void DescribeInstrument() override;
    void OnTableBlock(CScrRecBlock const& block, std::uint16_t uiTaken) override;
    void AttachSampleLog() override;
    void DetachSampleLog() override;
    void OnRunFinished() override;
    CWnd* GetPromptParent() override;
    std::uint32_t GetScriptFamily() override;

    // CAnalysisStateInterface
    void CancelRun() override;
    void Suspend() override;
    void Resume() override;
    void Skip() override;
    bool GetUnitMark(int iKind, int iUnit) override;
    bool AsksUnitsToCancel() override { return false; }
    bool AsksUnitsToSuspendOrResume() override { return false; }
    bool AsksUnitsToSkip() override { return false; }

    // The frame's header, or none.
    void SetPromptPanel(CWizardHeader* pPanel);
    void SetView(CVXFrameInterface* pView) { m_pView = pView; }
    CVXFrameInterface* GetView() const { return m_pView; }
    bool IsFinished() const { return m_fFinished; }
    int GetKind() const { return m_iKind; }
    CScrSample* GetDocument() const;

private:
    void BindPromptPanel();
    // While the module runs: Cancel only, neither Close nor Repeat nor Back; the opposite
    // otherwise.
    void EnableRunningButtons(bool fRunning = true);
    void SetCommands(bool fResume, bool fSkip, bool fSuspend);
    void LogRunText(unsigned int uiText);
    void ReopenSamples();
    void ReleaseAndRaise(int iEvent);
    void SetScriptOnChannel();
    void ClearScriptOnChannel();
    CScrAnlScript* GetScript() const;

    CReportDest* m_pReportDest;
    CVXFrameInterface* m_pView = nullptr;
    CWizardHeader* m_pPanel = nullptr;
    CUnitScriptLog* m_pLogMonitor;
    bool m_fFinished = false;
    int m_iKind;
    SHooks m_Hooks;
};
