// CWizardHeader: the header of a run's step frame. Besides the step list it shows, while a
// state follows a run, the run controls: three action buttons (skip 500, suspend 501,
// resume 502), one report button per unit of the run (520 + unit index) and the live
// graph's print button (551). An action button asks first: CAnalysisStatePromptBase, one
// check box per unit, then acts through the running state and logs what it did into the
// unit's instrument log and each sample's own log. At most one confirmation is open.
//
// The header belongs to its frame; the state it acts through, the graph and the samples'
// documents are the run's, the samples shared with it.
#pragma once

#include "formdialog.h"
#include "wizardframebase.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAnalysisSamplesData;
class CAnalysisStateInterface;
class CInstConfigBase;
class CInstLog;
class CLiveGraphInterface;
class CSampleBase;

class CWizardHeader : public CWizardHeaderViewBase
{
public:
    enum : int
    {
        eSkipId = 500,
        eSuspendId = 501,
        eResumeId = 502,
        eActionSpacerId = 503,
        eFirstReportId = 520,
        eReportSpacerId = 550,
        eGraphId = 551,
        eSystemIconHeight = 32
    };
    enum : unsigned int
    {
        eSkipText = 2175,
        eSuspendText = 2176,
        eResumeText = 2177,
        eSkipMessage = 2179,
        eSuspendMessage = 2180,
        eResumeMessage = 2181,
        eSingleReportText = 2245,
        eReportText = 2631,
        eGraphText = 2741,
        eSuspendBitmap = 2051,
        eResumeBitmap = 2052,
        eSkipBitmap = 2053,
        eGraphBitmap = 2060,
        eFirstReportBitmap = 2061
    };

    CWizardHeader(CWizardFrameBase* pFrame, std::shared_ptr<CInstConfigBase> pConfig,
                  std::shared_ptr<CInstLog> pLog);
    ~CWizardHeader() override;

    void PromptShowWait(CAnalysisStateInterface* pOwner,
                        std::shared_ptr<CAnalysisSamplesData> pSamples);
    void PromptSet(std::shared_ptr<CAnalysisSamplesData> pSamples);
    void PromptClear() { PromptSet(nullptr); }
    void PromptResetFields();
    void PromptSetSample(CLiveGraphInterface* pGraph);
    // The action buttons 502, 500 and 501.
    void PromptSetValueA(bool fEnable) { EnableRunControl(eResumeId, fEnable); }
    void PromptSetValueB(bool fEnable) { EnableRunControl(eSkipId, fEnable); }
    void PromptSetValueC(bool fEnable) { EnableRunControl(eSuspendId, fEnable); }
    void PromptShowValueA(bool fShow) { ShowRunControl(eResumeId, fShow); }
    void PromptShowValueB(bool fShow) { ShowRunControl(eSkipId, fShow); }
    void PromptShowValueC(bool fShow) { ShowRunControl(eSuspendId, fShow); }
    void PromptShowExtra(bool fShow) { ShowRunControl(eGraphId, fShow); }
    // Kind 0 confirms cancelling the run. Nothing without a state to act through.
    void OpenPrompt(int iKind, unsigned int uiMessage);
    // Closes the open confirmation unless it is the one acting now (it closes itself then).
    void ClosePrompt();

    CAnalysisStateInterface* GetActionOwner() const { return m_pOwner; }
    std::shared_ptr<CAnalysisSamplesData> const& GetPromptSamples() const { return m_pSamples; }
    CVXFormDialog* GetPrompt() const;
    std::shared_ptr<CInstLog> const& GetInstLog() const { return m_pLog; }
    CInstConfigBase& GetConfig() const { return *m_pConfig; }
    CLiveGraphInterface* GetGraph() const { return m_pGraph; }
    // Whether buttons show bitmaps (before PromptShowWait) and the graph button is offered.
    void SetBitmapButtons(bool f) { m_fBitmapButtons = f ? 1 : 0; }
    void SetGraphButton(bool f) { m_fGraphButton = f ? 1 : 0; }

private:
    CVXButtonField* MakeRunButton(int iId, unsigned int uiText, unsigned int uiBitmap,
                                  int iFactorPercent, bool fVisible);
    CVXButtonField* MakeRunButton(int iId, CStr const& sText, unsigned int uiBitmap,
                                  int iFactorPercent, bool fVisible);
    void EnableRunControl(int iId, bool fEnable);
    void ShowRunControl(int iId, bool fShow);
    void CreateReportButtons();
    int OnAction(zEvent* pEvent);
    int OnReport(zEvent* pEvent);
    int OnGraph(zEvent* pEvent);

    CAnalysisStateInterface* m_pOwner = nullptr;
    std::shared_ptr<CAnalysisSamplesData> m_pSamples;
    CLiveGraphInterface* m_pGraph = nullptr;
    std::uint8_t m_fBitmapButtons = 1;
    std::shared_ptr<CInstConfigBase> m_pConfig;
    std::shared_ptr<CInstLog> m_pLog;
    std::unique_ptr<CModelessOwner> m_pPrompt;
    bool m_fActionButtons = false;
    std::vector<CVXButtonField*> m_apReportButtons; // null where a unit has no button
    bool m_fReportButtons = false;
    CVXButtonField* m_pReportSpacer = nullptr;
    CVXButtonField* m_pGraphButton = nullptr;
    std::uint8_t m_fGraphButton = 1;
};

class CAnalysisStatePromptBase : public CVXFormDialog
{
public:
    enum : int
    {
        eMessageTemplate = 1132,
        eUnitsTemplate = 1261,
        eFirstCheckId = 100,
        eCheckCount = 6,
        eMessageId = 2017
    };
    enum : unsigned int
    {
        eCancelLog = 2635,
        eSuspendLog = 2525,
        eResumeLog = 2527,
        eSkipLog = 2523
    };

    CAnalysisStatePromptBase(CWnd* pParent, int iKind, CStr const& sMessage, CWizardHeader* pHeader,
                             CAnalysisStateInterface* pOwner,
                             std::shared_ptr<CAnalysisSamplesData> pSamples);

    bool OnAccept() override;
    void AddLogEntries(unsigned int uiText, CSampleBase* pSample, std::uint32_t uUnit);

    // Whether the dialog lets the user check the units acted on.
    static bool ShowsUnits(int iKind, CAnalysisStateInterface* pOwner,
                           CAnalysisSamplesData const* pSamples);
    bool HasUnitChecks() const { return m_fUnitChecks; }
    int GetKind() const { return m_iKind; }
    bool IsAccepting() const { return m_fAccepting; }
    void ForgetHeader() { m_pHeader = nullptr; }

private:
    CWizardHeader* m_pHeader;
    CAnalysisStateInterface* m_pOwner;
    std::shared_ptr<CAnalysisSamplesData> m_pSamples;
    short m_nSpare = 0; // bound to the check boxes of units the run does not have
    std::int32_t m_iKind;
    bool m_fUnitChecks;
    CStr m_sMessage;
    std::shared_ptr<CInstLog> m_pLog; // the header's, kept should the action take the header
    bool m_fAccepting = false;
};
