/*
 * Builds an analysis window around the controller's wizard. The constructor adds the three steps,
 * then the status, button and header views, and selects the wizard step last, when the header is
 * there for CreateStepView to use. The manual and log steps are wizard views too, with the
 * schematic or the log set into them as content. The wizard holds a plain pointer to the header,
 * so it is told whenever that header is replaced or goes.
 */
#include "analysisframe.h"

#include "analysiscontroller.h"
#include "analysiswizard.h"
#include "dialogfont.h"
#include "instlog.h"
#include "instrument.h"
#include "manualcontrolview4170.h"
#include "statusview.h"
#include "wizardheader.h"
#include "wizzardview.h"

CAnalysisFrame::CAnalysisFrame(CAnalysisController& controller,
                               std::shared_ptr<CInstConfigBase> pConfig,
                               std::weak_ptr<CInstrument> pInstrument)
    : CWizardFrameBase(controller), m_AnalysisController(controller),
      m_pWizard(controller.GetAnalysisWizard()), m_pConfig(std::move(pConfig)),
      m_pInstrument(std::move(pInstrument))
{
    AddStep(CStr(eWizardStepText), eWizardStep, 1);
    AddStep(CStr(eManualStepText), eManualStep, 0);
    AddStep(CStr(eLogStepText), eLogStep, 0);
    // The child views need a window to sit in; without one the frame is left without status and
    // button views.
    if (GetWnd())
        SetStatusView(CreateStandardStatusView(this, m_pConfig, m_pInstrument));
    if (CAnalysisWizard* pWizard = m_AnalysisController.GetAnalysisWizard(); pWizard && GetWnd())
        SetButtonView(pWizard->CreateButtonView(this));
    SetHeader(CreateHeader());
    SelectStep(eWizardStep);
    SetMinTrackRect(SRect{0, 0, GetMinWidth(), GetMinHeight()});
}

CAnalysisFrame::~CAnalysisFrame()
{
    // Only this frame's own header is withdrawn. If the wizard has been given another one since,
    // that one stays; after ForgetWizard the wizard is not touched at all.
    if (m_pWizard && m_pWizard->GetHeader() == GetHeader())
        m_pWizard->SetHeader(nullptr);
}

int CAnalysisFrame::GetMinHeight()
{
    // Measured in text lines so that it follows the dialog font: with a text height of 16 the
    // result is 42 * 16 = 672.
    return eMinLines * GetDialogTextMetrics().m_iHeight;
}

int CAnalysisFrame::GetMinWidth()
{
    return eMinChars * GetDialogTextMetrics().m_iAveCharWidth;
}

CWizardHeaderViewBase* CAnalysisFrame::CreateHeader()
{
    CAnalysisWizard* pWizard = m_AnalysisController.GetAnalysisWizard();
    if (!pWizard || !GetWnd())
        return nullptr;
    // The old header is taken from the wizard before the instrument is checked, so a return
    // without a new header leaves no stale pointer behind.
    pWizard->SetHeader(nullptr);
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    if (!pUnit)
        return nullptr;
    auto* pHeader = new CWizardHeader(this, m_pConfig, m_AnalysisController.GetInstLog());
    pWizard->SetHeader(pHeader);
    pHeader->PromptResetFields();
    return pHeader;
}

CVXFrameInterface* CAnalysisFrame::CreateStepView(std::int32_t iId)
{
    CAnalysisWizard* pWizard = m_AnalysisController.GetAnalysisWizard();
    if (!pWizard || iId < eWizardStep || iId > eLogStep)
        return nullptr;
    if (iId == eWizardStep)
    {
        CWizzardView* pView = pWizard->CreateWizardView(this);
        if (pView)
        {
            // The wizard page starts with no sample in the header; the refresh that follows works
            // on the cleared header.
            if (CWizardHeader* pHeader = pWizard->GetHeader())
                pHeader->PromptSetSample(nullptr);
            pView->Refresh();
        }
        return pView;
    }
    // Outside the wizard page buttons 0 and 1 are hidden. Button 2 shows only while the wizard is
    // in its analysis state, button 3 only while it is not.
    bool const fRunning = pWizard->GetStateId() == CAnalysisWizard::eAnalysisState;
    pWizard->ShowButton(0, false);
    pWizard->ShowButton(1, false);
    pWizard->ShowButton(3, !fRunning);
    pWizard->ShowButton(2, fRunning);
    CWizzardView* pView = pWizard->CreateWizardView(this);
    if (!pView)
        return nullptr;
    // Stays null when there is no log or the instrument is gone; the wizard view is then returned
    // with empty content.
    CVXFrameInterface* pContent = nullptr;
    if (iId == eLogStep)
    {
        if (std::shared_ptr<CInstLog> const& pLog = m_AnalysisController.GetInstLog())
        {
            SRect const& rc = GetContentRect();
            pContent = dynamic_cast<CVXFrameInterface*>(
                pLog->CreateView(this, rc.m_left, rc.m_top, rc.m_right, rc.m_bottom, 0));
        }
    }
    else if (std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock())
    {
        auto* pSchematic =
            new CManualControlView4170(this, GetContentRect(), pUnit->GetConfig(), pUnit);
        // The controller outlives the single schematic, so the control chosen on an earlier visit
        // is selected again. Attach then makes the controller the observer of this new view.
        pSchematic->SelectIfSelectable(m_AnalysisController.GetCurrentControl());
        m_AnalysisController.Attach(pSchematic);
        pContent = pSchematic;
    }
    pView->SetContent(pContent);
    return pView;
}
