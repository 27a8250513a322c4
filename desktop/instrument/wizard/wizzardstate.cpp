/*
 * Runs a wizard as a state machine driven by a table. OnEvent looks up the current state id and
 * the event, and ChangeState then ends the old state, starts the next one and calls UpdateButtons,
 * which lets the wizard view fetch the new content and the bar choose its default button. A plain
 * state passes its button and view calls to its delegate. The wizard at the end of that chain
 * keeps the flags and captions itself, so they hold whether or not a button bar exists at the
 * time.
 */
#include "wizzardstate.h"

#include "instrumentsystemframe.h"
#include "wizzardview.h"

#include <istream>
#include <ostream>

namespace
{
bool IsButtonIndex(int iButton)
{
    return iButton >= 0 && iButton < CWizzardState::eButtonCount;
}

// A control that tracks the mouse or holds a menu lets go before its window goes.
void CancelModeOfDescendants(CWnd& wnd)
{
    // Works on its own list of handles and looks each one up again, so a window destroyed while a
    // sibling handled the message is skipped.
    std::vector<TWndHandle> const children = wnd.GetChildren();
    for (TWndHandle h : children)
        if (CWnd* pChild = wnd.GetModel().FromHandle(h))
        {
            pChild->SendMessage(eWmCancelMode);
            CancelModeOfDescendants(*pChild);
        }
}
} // namespace

CWizzardState::~CWizzardState()
{
    m_pDelegate = nullptr;
}

bool CWizzardState::IsButtonActive(int iButton)
{
    return m_pDelegate ? m_pDelegate->IsButtonActive(iButton) : false;
}

void CWizzardState::OnButton(int iButton)
{
    switch (iButton)
    {
    case 0:
        OnButton0();
        break;
    case 1:
        OnButton1();
        break;
    case 2:
        OnButton2();
        break;
    case 3:
        OnButton3();
        break;
    default:
        break;
    }
}

void CWizzardState::EnableButton(int iButton, bool fEnable)
{
    if (m_pDelegate)
        m_pDelegate->EnableButton(iButton, fEnable);
}

void CWizzardState::SetButtonText(int iButton, CStr const& sText)
{
    if (m_pDelegate)
        m_pDelegate->SetButtonText(iButton, sText);
}

void CWizzardState::UpdateButtons()
{
    if (m_pDelegate)
        m_pDelegate->UpdateButtons();
}

CVXFrameInterface* CWizzardState::GetStateView()
{
    return m_pDelegate ? m_pDelegate->GetStateView() : nullptr;
}

// Agrees to closing and leaves the status at running; it is Stop that sets it to stopped.
bool CWizzardState::Close()
{
    m_uStatus = eStatusRunning;
    return true;
}

void CWizzardState::OnStateChanged()
{
    if (m_pDelegate)
        m_pDelegate->OnStateChanged();
}

CWizzardButtonView* CWizzardState::GetButtonView()
{
    return m_pDelegate ? m_pDelegate->GetButtonView() : nullptr;
}

// Deletes the state without calling its Stop. In a CWizzardHandler the derived destructor has
// already run, so the wizard view and its content are gone by now.
CWizzardStateMgr::~CWizzardStateMgr()
{
    delete m_pState;
}

void CWizzardStateMgr::OnButton(int iButton)
{
    if (m_pState)
        m_pState->OnButton(iButton);
    else
        CWizzardState::OnButton(iButton);
}

// Leaves the wizard running but without a state. Id -1 matches no transition, so OnEvent does
// nothing until ChangeState or Load supplies an id.
void CWizzardStateMgr::Start()
{
    m_uStatus = eStatusRunning;
    EndState();
    m_nStateId = -1;
    OnStateChanged();
    UpdateButtons();
}

void CWizzardStateMgr::Stop()
{
    EndState();
    m_nStateId = -1;
    OnStateChanged();
    UpdateButtons();
    // Set last: while the old state ends and the buttons update, the wizard still has its earlier
    // status.
    m_uStatus = eStatusStopped;
}

CVXFrameInterface* CWizzardStateMgr::CreateView(CWizzardView* pView)
{
    return m_pState ? m_pState->CreateView(pView) : nullptr;
}

// Restores the id alone; m_pState stays null until ChangeState installs an object for it. The old
// state is ended before the read, so a failed read does not bring it back.
bool CWizzardStateMgr::Load(std::istream& is)
{
    EndState();
    m_nStateId = -1;
    UpdateButtons();
    unsigned char aub[2] = {};
    if (!is.read(reinterpret_cast<char*>(aub), sizeof aub))
        return false;
    // Low byte first: 0x2C 0x01 gives 300, and 0xFF 0xFF gives -1, the id for no state.
    m_nStateId = static_cast<std::int16_t>(aub[0] | aub[1] << 8);
    return true;
}

bool CWizzardStateMgr::Save(std::ostream& os)
{
    // Goes through the unsigned type so that the shift brings in no sign bits: -1 becomes 0xFFFF
    // and is written as two 0xFF bytes.
    auto const uw = static_cast<std::uint16_t>(m_nStateId);
    char const ac[2] = {static_cast<char>(uw & 0xFF), static_cast<char>(uw >> 8)};
    return static_cast<bool>(os.write(ac, sizeof ac));
}

// The current state decides and can refuse by returning false; without one, closing is allowed.
bool CWizzardStateMgr::Close()
{
    m_uStatus = eStatusRunning;
    return m_pState ? m_pState->Close() : true;
}

// Takes ownership of pState, which must not be the current state, because EndState deletes that
// one first. Start runs before UpdateButtons, so what the state sets up there is in place when its
// view is made and the default button is chosen. With fStart false the state is installed and
// shown but not started.
void CWizzardStateMgr::ChangeState(CWizzardState* pState, std::int16_t nId, bool fStart)
{
    EndState();
    m_pState = pState;
    m_nStateId = nId;
    if (m_pState && fStart)
        m_pState->Start();
    if (fStart)
        OnStateChanged();
    UpdateButtons();
}

void CWizzardStateMgr::EndState()
{
    if (!m_pState)
        return;
    // The state is stopped and its content released while the object still exists, since a view
    // being destroyed may still refer to the state that made it.
    m_pState->Stop();
    ReleaseStateContent();
    // Cleared first: whatever the state's destructor calls finds no current state.
    CWizzardState* pOld = m_pState;
    m_pState = nullptr;
    delete pOld;
}

CWizzardHandler::CWizzardHandler()
{
    // Buttons 0 to 3 start with the texts 2025 to 2028.
    for (int i = 0; i < eButtonCount; ++i)
        m_asCaption[i] = CStr(eFirstCaptionText + static_cast<unsigned int>(i));
}

// The bar is only told to forget the wizard, as the frame owns it, while the wizard view is
// deleted here. The view forgets the wizard first, so its destructor does not call back into an
// object being destroyed. The current state outlives the view, because the base destructor deletes
// it afterwards.
CWizzardHandler::~CWizzardHandler()
{
    if (m_pButtonView)
        m_pButtonView->ForgetWizard();
    if (CWizzardView* pView = m_pView)
    {
        pView->ForgetWizard();
        m_pView = nullptr;
        delete pView;
    }
}

bool CWizzardHandler::IsButtonActive(int iButton)
{
    return IsButtonVisible(iButton) && IsButtonEnabled(iButton);
}

void CWizzardHandler::Stop()
{
    if (m_pButtonView)
    {
        CInstrumentSystemFrame* pFrame = m_pButtonView->GetSystemFrame();
        pFrame->SetButtonView(nullptr);
        pFrame->RemoveView(m_pButtonView);
        // Posted, not sent: Stop can be running inside a button click that led to OnEvent, and the
        // window must not close under those calls.
        if (CWnd* pWnd = pFrame->GetWnd())
            pWnd->PostMessage(eWmClose);
    }
    CWizzardStateMgr::Stop();
}

// The flag is stored even without a bar; a bar made later reads it in its constructor.
void CWizzardHandler::EnableButton(int iButton, bool fEnable)
{
    if (!IsButtonIndex(iButton))
        return;
    m_anEnabled[iButton] = fEnable ? 1 : 0;
    if (m_pButtonView)
        m_pButtonView->UpdateButtonEnable(iButton);
}

void CWizzardHandler::SetButtonText(int iButton, CStr const& sText)
{
    if (!IsButtonIndex(iButton))
        return;
    m_asCaption[iButton] = sText;
    if (m_pButtonView)
        m_pButtonView->UpdateButtonText(iButton);
}

void CWizzardHandler::ShowButton(int iButton, bool fShow)
{
    if (!IsButtonIndex(iButton))
        return;
    m_anVisible[iButton] = fShow ? 1 : 0;
    if (m_pButtonView)
        m_pButtonView->UpdateButtonVisible(iButton);
}

// Content comes first and the default button second, so flags changed while the content is made
// count in the choice.
void CWizzardHandler::UpdateButtons()
{
    if (m_pView)
        m_pView->Refresh();
    if (m_pButtonView)
        m_pButtonView->ChooseDefaultButton();
}

CVXFrameInterface* CWizzardHandler::GetStateView()
{
    return m_pView ? m_pView->GetContent() : nullptr;
}

// With a transition {1, 5, 2}, event 5 in state 1 moves to state 2; an event without a match is
// ignored. Ids and events are compared as 16-bit unsigned values, so an entry whose event is
// stored as -1 matches event 65535.
void CWizzardHandler::OnEvent(int iEvent)
{
    // No transition starts from a negative id, and no event outside 16 bits matches.
    if (m_nStateId < 0 || iEvent < 0 || iEvent > 0xFFFF)
        return;
    for (SWizardTransition const& t : m_aTransitions)
    {
        if (static_cast<std::uint16_t>(t.m_nFrom) != static_cast<std::uint16_t>(m_nStateId) ||
            static_cast<std::uint16_t>(t.m_nEvent) != static_cast<std::uint16_t>(iEvent))
            continue;
        // Copied out of the table, because creating or starting a state may add transitions and
        // move the vector's elements. The return below ends the loop for the same reason.
        std::int16_t const nTo = t.m_nTo;
        // The new state is created before ChangeState ends the old one, so for a moment both
        // exist.
        if (nTo == 0)
            Stop();
        else
            ChangeState(CreateState(nTo), nTo, true);
        return;
    }
}

CWizzardButtonView* CWizzardHandler::CreateButtonView(CInstrumentSystemFrame* pFrame)
{
    m_pButtonView = new CWizzardButtonView(pFrame, this);
    pFrame->SetActiveView(m_pButtonView);
    return m_pButtonView;
}

CWizzardView* CWizzardHandler::CreateWizardView(CInstrumentSystemFrame* pFrame)
{
    if (!m_pView)
        m_pView = new CWizzardView(pFrame, this);
    return m_pView;
}

void CWizzardHandler::AddTransition(std::int16_t nFrom, std::int16_t nEvent, std::int16_t nTo)
{
    m_aTransitions.push_back(SWizardTransition{nFrom, nEvent, nTo});
}

bool CWizzardHandler::IsButtonVisible(int iButton) const
{
    return IsButtonIndex(iButton) && m_anVisible[iButton] != 0;
}

bool CWizzardHandler::IsButtonEnabled(int iButton) const
{
    return IsButtonIndex(iButton) && m_anEnabled[iButton] != 0;
}

CStr CWizzardHandler::GetButtonText(int iButton) const
{
    return IsButtonIndex(iButton) ? m_asCaption[iButton] : CStr();
}

// Content stays in place across a change of state when the view's refresh flag is off and it has
// content; the next Refresh would not replace it either.
void CWizzardHandler::ReleaseStateContent()
{
    if (!m_pView || !m_pView->WillRebuild())
        return;
    if (CWnd* pContent = m_pView->GetContentWnd())
        CancelModeOfDescendants(*pContent);
    m_pView->SetContent(nullptr);
}
