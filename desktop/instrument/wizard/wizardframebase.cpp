/*
 * Moves a unit frame between numbered steps and builds the header whose drop-down list shows and
 * changes the current one. Steps must be added before the header is made, because its constructor
 * reads them once, and SelectStep shows content only when a header is set. A choice in the list
 * goes through OnStepChosen to SelectStep, which marks the entry, asks the derived class for the
 * content and makes it the current view. The header remembers the last step selected, so that
 * marking the entry does not start the round again.
 */
#include "wizardframebase.h"

#include "dialogfont.h"
#include "wizzardstate.h"
#include "wizzardview.h"

#include <algorithm>

namespace
{
constexpr std::uint32_t s_uLabelStyle = eWsChild | eWsVisible | eSsCenter;
constexpr std::uint32_t s_uStepListStyle = 0x50210003u; // drop-down list, vertical scroll bar

CWnd* MakeControl(CWnd& parent, EWndKind eKind, int iId, std::uint32_t uStyle, CStr const& sText,
                  SRect const& rect)
{
    SCreateParams params;
    params.m_eKind = eKind;
    params.m_iId = iId;
    params.m_uStyle = uStyle;
    params.m_sText = sText.Text();
    params.m_rect = rect;
    params.m_hParent = parent.GetHandle();
    CWnd* pWnd = parent.GetModel().CreateWindow(params);
    // Callers measure their text with the dialog font, so the control must draw with the same one
    // to fit. A window that could not be created is returned as null.
    if (pWnd)
        pWnd->SendMessage(eWmSetFont, static_cast<TWParam>(GetDialogFont()), 0);
    return pWnd;
}
} // namespace

CWizardFrameBase::CWizardFrameBase(CInstrumentControllerBase& controller)
    : CInstrumentSystemFrame(controller)
{
}

CWizardFrameBase::~CWizardFrameBase()
{
    // The header's window normally went with the frame's, and the frame forgot it then.
    delete GetHeader();
    SetHeader(nullptr);
    m_aSteps.clear();
}

// Passes the notice to the wizard behind the button bar; without such a bar or wizard it is
// dropped.
void CWizardFrameBase::OnFrameNotify(std::uintptr_t uFirst, std::intptr_t iSecond)
{
    auto* pBar = dynamic_cast<CWizzardButtonView*>(GetButtonView());
    if (CWizzardHandler* pWizard = pBar ? pBar->GetWizard() : nullptr)
        pWizard->OnFrameNotify(uFirst, iSecond);
}

bool CWizardFrameBase::AddStep(CStr const& sTitle, std::int32_t iId, std::uint8_t fRebuild)
{
    if (std::any_of(m_aSteps.begin(), m_aSteps.end(),
                    [iId](SStep const& s) { return s.m_iId == iId; }))
        return false;
    m_aSteps.push_back(SStep{iId, sTitle, fRebuild});
    return true;
}

void CWizardFrameBase::SelectStep(std::int32_t iId)
{
    auto const it = std::find_if(m_aSteps.begin(), m_aSteps.end(),
                                 [iId](SStep const& s) { return s.m_iId == iId; });
    // An unknown id is not refused: it becomes the current step and counts as one to be made
    // again.
    std::uint8_t const fRebuild = it != m_aSteps.end() ? it->m_fRebuild : 1;
    // Stored before the header is looked for, so a step selected earlier is still the one a new
    // header shows as chosen.
    m_iCurrentStep = iId;
    auto* pHeader = dynamic_cast<CWizardHeaderViewBase*>(GetHeader());
    if (!pHeader)
        return;
    // The outgoing view is marked before the new one is set. When two steps share one view, the
    // call at the end has the last word: entering a step with m_fRebuild 0 leaves the mark off.
    if (auto* pView = dynamic_cast<CWizzardView*>(GetCurrentView()))
        pView->SetRefresh(true);
    pHeader->SelectStepEntry(iId);
    CVXFrameInterface* pStepView = CreateStepView(iId);
    SetCurrentView(pStepView);
    if (auto* pView = dynamic_cast<CWizzardView*>(pStepView))
        pView->SetRefresh(fRebuild != 0);
}

CStr const& CWizardFrameBase::GetStepTitle(std::size_t uIndex) const
{
    return uIndex < m_aSteps.size() ? m_aSteps[uIndex].m_sTitle : m_aSteps.front().m_sTitle;
}

// ---------------------------------------------------------------------------------------

CWizardHeaderViewBase::CWizardHeaderViewBase(CWizardFrameBase* pFrame)
    : CVXView(pFrame,
              SRect{0, 0,
                    pFrame && pFrame->GetWnd() ? pFrame->GetWnd()->GetClientRect().Width() : 0,
                    3 * GetDialogTextMetrics().m_iHeight}),
      m_pStepFrame(pFrame)
{
    pFrame->AddView(this, CInstrumentSystemFrame::eHeaderPlace);
    CWnd* pWnd = GetSafeWnd();
    // Without a window both field pointers stay null, which SelectStepEntry allows for.
    if (!pWnd)
        return;
    CWinModel& model = pWnd->GetModel();
    TFontHandle const hFont = GetDialogFont();
    int const cyText = GetDialogTextMetrics().m_iHeight;

    CStr const sLabel(eLabelText);
    MakeControl(*pWnd, EWndKind::eStatic, eLabelId, s_uLabelStyle, sLabel,
                SRect{0, 0, model.MeasureText(hFont, sLabel.Text()), cyText});
    m_pLabel = new CVXStaticField(eLabelId);
    AddLayoutField(m_pLabel, 2);

    int cxWidest = 0;
    for (CWizardFrameBase::SStep const& step : pFrame->GetSteps())
        cxWidest = std::max(cxWidest, model.MeasureText(hFont, step.m_sTitle.Text()));
    // The height leaves two text lines for each step: three steps at a text height of 16 give 96.
    // With no steps it would be 0, so one text line is the least used below.
    int const cyList = static_cast<int>(pFrame->GetSteps().size()) * 2 * cyText;
    MakeControl(*pWnd, EWndKind::eComboBox, eStepListId, s_uStepListStyle, CStr(),
                SRect{0, 0, cxWidest * 3 / 2, std::max(cyList, cyText)});
    // Both start equal, so a notice raised while the list is filled selects no step.
    m_iSelected = pFrame->GetCurrentStep();
    m_iLastSelected = m_iSelected;
    // The field is tied to m_iSelected, which is where OnStepChosen finds the user's choice.
    m_pStepList = new CVXComboBoxTypedField<std::int32_t>(eStepListId, &m_iSelected);
    for (CWizardFrameBase::SStep const& step : pFrame->GetSteps())
        m_pStepList->AddItemData(step.m_sTitle, static_cast<std::uint32_t>(step.m_iId),
                                 step.m_iId == m_iSelected);
    m_pStepList->AddHandler(this, &CWizardHeaderViewBase::OnStepChosen, eEventSelChange,
                            eStepListId);
    AddLayoutField(m_pStepList, 2);
    AddTabSentinels();
    BindFields();
    SetInitialField(m_pStepList);
}

CWizardHeaderViewBase::~CWizardHeaderViewBase()
{
    // Cleared only if the frame still points here, so that another header set since then stays.
    if (m_pStepFrame && m_pStepFrame->GetHeader() == this)
        m_pStepFrame->SetHeader(nullptr);
}

void CWizardHeaderViewBase::SelectStepEntry(std::int32_t iId)
{
    // Remembered first: the list's own notice of the change then selects nothing again.
    m_iLastSelected = iId;
    m_iSelected = iId;
    if (!m_pStepList)
        return;
    // An id that is not in the list leaves the shown entry as it was.
    for (int i = 0; i < m_pStepList->GetCount(); ++i)
        if (static_cast<std::int32_t>(m_pStepList->GetItemData(i)) == iId)
        {
            m_pStepList->SetSelection(i, true);
            return;
        }
}

int CWizardHeaderViewBase::OnStepChosen(zEvent*)
{
    // With step 0 shown and 1 picked, the values are 1 and 0 and the step is selected; the notice
    // that follows from marking the entry finds 1 and 1 and stops. -1 means nothing is chosen.
    if (m_iSelected != -1 && m_iSelected != m_iLastSelected)
    {
        m_iLastSelected = m_iSelected;
        m_pStepFrame->SelectStep(m_iSelected);
    }
    return 0;
}
