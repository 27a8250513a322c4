/*
 * Runs the sample-selection step: Start opens the first position for editing, CreateView builds
 * the view for the mode, and GoForward asks that view before the wizard moves on. A view reports
 * itself to the state from its base constructor, so the state's view pointer is filled as a side
 * effect of making one. State and view hold plain pointers to each other, which their destructors
 * clear. Stop ends the unit's operating status and releases the samples.
 */
#include "selectsamplesstate.h"

#include "analysiswizard.h"
#include "buttonfield.h"
#include "instconfig4170.h"
#include "samplebase.h"
#include "samplesdata4170.h"
#include "selectnormalview.h"
#include "selectquickstartview.h"
#include "selectsequenceview.h"
#include "wizzardview.h"

CWizzardState* NewSelectSamplesState(CAnalysisWizard& wizard,
                                     std::shared_ptr<CSamplesData4170> const& pSamples,
                                     std::shared_ptr<CInstConfigBase> const& pUnit, int nMode)
{
    return new CSelectSamplesState(&wizard, pSamples, pUnit, nMode);
}

CSelectSamplesState::CSelectSamplesState(CAnalysisWizard* pWizard,
                                         std::shared_ptr<CSamplesData4170> pSamples,
                                         std::shared_ptr<CInstConfigBase> pUnit, int iMode)
    : CWizzardState(pWizard), m_pWizard(pWizard), m_pSamples(std::move(pSamples)),
      m_pUnit(std::move(pUnit)), m_nMode(iMode)
{
}

CSelectSamplesState::~CSelectSamplesState()
{
    if (m_pView)
        m_pView->ForgetState();
}

void CSelectSamplesState::Start()
{
    if (m_pUnit)
        m_pUnit->SetOperating(true);
    if (m_pSamples)
    {
        m_pSamples->OpenSlot(0, CAnalysisSamplesData::eModeEdit, false, 0);
        // The position can be empty even after OpenSlot, hence the test before two info values and
        // the sequence ID of the sample are blanked.
        if (std::shared_ptr<CSampleBase> pSample = m_pSamples->GetSample(0))
        {
            pSample->SetInfoValue2(CStr());
            pSample->SetInfoValue3(CStr());
            pSample->ApplySequenceId(CStr());
        }
    }
    CWizzardState::Start();
}

void CSelectSamplesState::Stop()
{
    if (m_pUnit)
        m_pUnit->SetOperating(false);
    if (m_pSamples)
        m_pSamples->ReleaseAll();
    CWizzardState::Stop();
}

CVXFrameInterface* CSelectSamplesState::CreateView(CWizzardView* pWizardView)
{
    // Cleared first, so that the test after the switch sees only a view made by this call.
    m_pView = nullptr;
    CVXViewFrame* pFrame = pWizardView ? pWizardView->GetFrame() : nullptr;
    if (!pFrame)
        return nullptr;
    switch (m_nMode)
    {
    case eModeNormal:
        // The result of new is not kept: the base constructor calls SetView, which fills m_pView.
        new CSelectNormalView(this, pFrame, m_pSamples);
        break;
    case eModeQuickStart:
        new CSelectQuickStartView(this, pFrame, m_pSamples,
                                  m_pWizard ? m_pWizard->GetQuickStartMethod()
                                            : std::make_shared<CFileSpec>());
        break;
    case eModeSequence:
        new CSelectSequenceView(this, pFrame,
                                m_pWizard ? m_pWizard->GetSequence()
                                          : std::make_shared<CAnalysisWizard::TSequence>());
        break;
    default:
        return nullptr;
    }
    if (!m_pView)
        return nullptr;
    if (m_pWizard)
        m_pWizard->AddInsertSelector(*m_pView);
    auto const* pConfig = dynamic_cast<CInstConfig4170 const*>(m_pUnit.get());
    // A unit that is not a CInstConfig4170 counts as having no cups, which hides the whole insert
    // group.
    m_pView->HideUnusedInserts(pConfig ? pConfig->GetCupCount() : 0);
    auto* pDestinations = new CVXButtonField(eDestinationsId);
    // The button is wired only when AddField hands back this very object; otherwise it is still
    // ours to delete.
    if (m_pView->AddField(pDestinations).m_pField == pDestinations)
        pDestinations->AddHandler(m_pView, &CSelectSamplesStateView::OnEditDestinations,
                                  eEventClick, eDestinationsId);
    else
        delete pDestinations;
    m_pView->BindFields();
    return m_pView;
}

bool CSelectSamplesState::GoForward()
{
    if (m_pView)
    {
        // CanLeave comes before Apply, so a refusal leaves the samples without the view's edits.
        if (!m_pView->CanLeave())
            return false;
        m_pView->Apply();
    }
    // The wizard may leave this state, and delete it, on its way.
    return m_pWizard ? m_pWizard->Forward() : false;
}

void CSelectSamplesState::OnButton3()
{
    // Only a quick start makes its sample on the spot, so the other modes close without deleting a
    // file. The discard comes before the close event, which may end this state.
    if (m_nMode == eModeQuickStart)
        DiscardQuickStartSample(m_pSamples.get());
    if (m_pWizard)
        m_pWizard->OnEvent(eCloseEvent);
}

void CSelectSamplesState::SaveWizard()
{
    if (m_pWizard)
        m_pWizard->OnStateChanged();
}

CSelectSamplesStateView::CSelectSamplesStateView(CSelectSamplesState* pState, CVXViewFrame* pFrame,
                                                 int iTemplateId)
    : CVXFormView(pFrame, iTemplateId), m_pState(pState)
{
    if (m_pState)
        m_pState->SetView(this);
}

CSelectSamplesStateView::~CSelectSamplesStateView()
{
    // Another view may have registered since; its pointer must stay, so only our own is cleared.
    if (m_pState && m_pState->GetView() == this)
        m_pState->SetView(nullptr);
}

void CSelectSamplesStateView::EnableForward(bool fEnable)
{
    if (m_pState)
        m_pState->EnableButton(CSelectSamplesState::eForwardButton, fEnable);
}

void CSelectSamplesStateView::HideUnusedInserts(int iInsertCount)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return;
    // A negative count is taken as 0. With 2 inserts the loop starts at i = 2 and hides only
    // button 1002; with 0 it hides 1000 to 1002; with 3 or more it hides none.
    for (int i = iInsertCount < 0 ? 0 : iInsertCount; i < eInsertButtons; ++i)
        if (CWnd* pButton = pWnd->GetDlgItem(eFirstInsertId + i))
            pButton->ShowWindow(false);
}

int CSelectSamplesStateView::OnEditDestinations(zEvent* /*pEvent*/)
{
    if (m_pState && m_pState->GetWizard())
        m_pState->GetWizard()->EditDestinations();
    return 1;
}
