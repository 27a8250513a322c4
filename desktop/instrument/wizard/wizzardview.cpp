/*
 * Puts a wizard's content and its button bar into the frame of a unit window and keeps both in
 * step with the wizard. Refresh asks the wizard for content and SetContent swaps it in: the old
 * view leaves and its window is destroyed, then the new one is added, activated and sized. The
 * content view remembers windows by handle and looks them up again, because the frame or the
 * content may go before it does. The bar reads flags and captions from the wizard and reports
 * clicks back to it by button index.
 */
#include "wizzardview.h"

#include "buttonfield.h"
#include "dialogfont.h"
#include "instrumentsystemframe.h"
#include "wizzardstate.h"

namespace
{
constexpr int s_aiDefaultOrder[] = {1, 0, 2, 3};
constexpr int s_iContentPlace = 1;
constexpr int s_iButtonBarPlace = 2;
} // namespace

// Notes the frame window's model and handle now, so that LiveFrame can later test for the window
// without touching a frame that may be gone. A frame without a window at this point counts as gone
// from the start.
CWizzardView::CWizzardView(CInstrumentSystemFrame* pFrame, CWizzardHandler* pWizard)
    : CVXFrameInterface(pFrame), m_pSystemFrame(pFrame),
      m_pModel(pFrame && pFrame->GetWnd() ? &pFrame->GetWnd()->GetModel() : nullptr),
      m_hFrame(pFrame && pFrame->GetWnd() ? pFrame->GetWnd()->GetHandle() : 0), m_pWizard(pWizard)
{
}

CWizzardView::~CWizzardView()
{
    // Done first, while the content can still be taken out of a living frame.
    SetContent(nullptr);
    if (m_pWizard)
        m_pWizard->DetachView();
    if (!LiveFrame())
        m_pFrame = nullptr; // nothing to leave
}

// The stored frame pointer is handed out only while its window handle still resolves; other code
// here should go through this check rather than use m_pSystemFrame unchecked.
CInstrumentSystemFrame* CWizzardView::LiveFrame() const
{
    return m_pModel && m_pModel->FromHandle(m_hFrame) ? m_pSystemFrame : nullptr;
}

bool CWizzardView::AcceptsFocus()
{
    return m_pContent && m_pContent->AcceptsFocus();
}

void CWizzardView::Activate()
{
    if (m_pContent)
        m_pContent->Activate();
}

CWnd* CWizzardView::GetContentWnd() const
{
    return m_hContent && LiveFrame() ? m_pModel->FromHandle(m_hContent) : nullptr;
}

// The refresh flag starts true and is not cleared here, so until SetRefresh(false) each call asks
// the state for its view again. A null answer removes the present content.
void CWizzardView::Refresh()
{
    if (WillRebuild() && m_pWizard)
        SetContent(m_pWizard->CreateView(this));
}

void CWizzardView::SetContent(CVXFrameInterface* pContent)
{
    if (pContent && pContent == m_pContent)
        return; // a state that hands out the view it made keeps it
    // The old view, its window and whether it ever had one are noted before the members are
    // cleared. Clearing comes before the destruction, so calls made during it find no content.
    CVXFrameInterface* pOld = m_pContent;
    CWnd* pOldWnd = GetContentWnd();
    bool const fOldHadWnd = m_hContent != 0;
    m_pContent = nullptr;
    m_hContent = 0;
    // Three cases: a live window is destroyed after its view leaves the frame; a view that never
    // had a window is deleted directly; one whose window has already gone is left alone, since
    // deleting it would be a second delete.
    if (pOld)
    {
        // A view whose window is gone went with it, and left the frame as it went.
        if (pOldWnd)
        {
            m_pSystemFrame->RemoveView(pOld);
            pOldWnd->GetModel().DestroyWindow(pOldWnd->GetHandle());
        }
        else if (!fOldHadWnd)
            delete pOld;
    }
    // Looked up only now, after the old window has been destroyed, so the answer is current.
    CInstrumentSystemFrame* pFrame = LiveFrame();
    if (!pContent || !pFrame)
        return;
    pFrame->AddView(pContent, s_iContentPlace);
    m_pContent = pContent;
    CWnd* pWnd = pContent->GetWnd();
    m_hContent = pWnd ? pWnd->GetHandle() : 0;
    CWizzardButtonView* pBar = m_pWizard ? m_pWizard->GetButtonView() : nullptr;
    // The bar becomes the active view when there is one. Otherwise this view does, and its
    // Activate passes on to the content, which is why m_pContent is set beforehand.
    pFrame->SetActiveView(pBar ? static_cast<CVXFrameInterface*>(pBar) : this);
    if (CVXFrameInterface* pActive = pFrame->GetActiveView())
        pActive->Activate();
    SRect const rcContent = pFrame->GetContentRect();
    // An empty rectangle, as before the frame has a size, leaves the window as it is.
    if (pWnd && !rcContent.IsEmpty())
        pWnd->MoveWindow(rcContent);
}

// ---------------------------------------------------------------------------------------

CWizzardButtonView::CWizzardButtonView(CInstrumentSystemFrame* pFrame, CWizzardHandler* pWizard)
    : CVXView(pFrame), m_pSystemFrame(pFrame), m_pWizard(pWizard)
{
    pFrame->AddView(this, s_iButtonBarPlace);
    CWnd* pWnd = GetSafeWnd();
    // Wide enough for eight capital H plus 8: a measured 64 gives 72.
    int const cx = (pWnd ? pWnd->GetModel().MeasureText(GetDialogFont(), L"HHHHHHHH") : 0) + 8;
    int const cy = GetDialogTextMetrics().m_iHeight + 8;
    for (int i = 0; i < CWizzardState::eButtonCount; ++i)
    {
        int const iId = eFirstButtonId + i;
        CStr const sText = m_pWizard ? m_pWizard->GetButtonText(i) : CStr();
        auto* pButton = new CVXButtonField(this, SRect{0, 0, cx, cy}, 0, sText, iId);
        pButton->AddHandler(this, &CWizzardButtonView::OnClick, eEventClick,
                            static_cast<std::uint32_t>(iId));
        m_apButtons[i] = pButton;
        // Next and back from the left edge, cancel and finish from the right.
        AddLayoutField(pButton, i < 2 ? 2 : 1);
    }
    AddTabSentinels();
    BindFields();
    // Flags are applied once all four buttons are stored and bound, because the update finds each
    // button through m_apButtons.
    for (int i = 0; i < CWizzardState::eButtonCount; ++i)
        UpdateButtonVisible(i);
    CheckControlSizes();
}

CWizzardButtonView::~CWizzardButtonView()
{
    // Null when the wizard went first and called ForgetWizard; otherwise the wizard must drop its
    // pointer to this bar.
    if (m_pWizard)
        m_pWizard->DetachButtonView();
    if (m_pFrame)
        m_pFrame->RemoveView(this);
}

bool CWizzardButtonView::IsActive(int iButton) const
{
    return m_pWizard && m_pWizard->IsButtonActive(iButton);
}

CVXButtonField* CWizzardButtonView::GetButton(int iButton) const
{
    return iButton >= 0 && iButton < CWizzardState::eButtonCount ? m_apButtons[iButton] : nullptr;
}

void CWizzardButtonView::UpdateButtonEnable(int iButton)
{
    CVXButtonField* pButton = GetButton(iButton);
    if (!pButton)
        return;
    if (IsActive(iButton))
    {
        pButton->Enable(true);
        return;
    }
    // The default is dropped before the focused button is disabled, so Enter is not left tied to
    // it; ChooseDefaultButton picks another at the next UpdateButtons.
    if (pButton->HasFocus() && m_pDefault)
        SetDefault(nullptr);
    pButton->Disable();
}

void CWizzardButtonView::UpdateButtonVisible(int iButton)
{
    CVXButtonField* pButton = GetButton(iButton);
    if (!pButton)
        return;
    pButton->Show(m_pWizard && m_pWizard->IsButtonVisible(iButton));
    // Being active needs both flags, so a hidden button is also disabled, and one shown again
    // regains its enabled state here.
    UpdateButtonEnable(iButton);
}

void CWizzardButtonView::UpdateButtonText(int iButton)
{
    CVXButtonField* pButton = GetButton(iButton);
    if (!pButton || !m_pWizard)
        return;
    pButton->SetText(m_pWizard->GetButtonText(iButton));
    CheckControlSizes();
}

void CWizzardButtonView::ChooseDefaultButton()
{
    // With button 1 disabled and button 0 hidden, an active button 2 becomes the default.
    for (int iButton : s_aiDefaultOrder)
        if (IsActive(iButton))
        {
            SetDefault(m_apButtons[iButton]);
            return;
        }
}

CVXButtonField* CWizzardButtonView::GetActiveButton(int iButton)
{
    return IsActive(iButton) ? GetButton(iButton) : nullptr;
}

// The old button loses the default style before the new one gains it, so the two do not show it
// together. Null leaves no default.
void CWizzardButtonView::SetDefault(CVXButtonField* pButton)
{
    if (m_pDefault && m_pDefault->GetWnd())
        m_pDefault->GetWnd()->ModifyStyle(eBsDefPushButton, 0);
    m_pDefault = pButton;
    if (m_pDefault && m_pDefault->GetWnd())
        m_pDefault->GetWnd()->ModifyStyle(0, eBsDefPushButton);
}

int CWizzardButtonView::OnClick(zEvent* pEvent)
{
    // Id 502 becomes button 2. The call may stop the wizard and take this bar out of its frame, so
    // nothing of the bar is used afterwards.
    if (m_pWizard)
        m_pWizard->OnButton(static_cast<int>(pEvent->m_nId) - eFirstButtonId);
    return 0;
}
