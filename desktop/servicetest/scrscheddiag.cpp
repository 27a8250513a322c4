#include "scrscheddiag.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "editfield.h"
#include "formatter.h"
#include "instconfigbase.h"
#include "scrsample.h"
#include "scrsampleinfo.h"

CSchedDiagWizard::CSchedDiagWizard(CScrCommTransport* pChannel, CUnitScriptLog* pLogMonitor,
                                   std::shared_ptr<CInstConfigBase> pUnit)
    : CServiceTestWizard(eSchedDiag, pChannel, pLogMonitor, std::move(pUnit), false)
{
    for (SWizardTransition const& t :
         std::initializer_list<SWizardTransition>{{eNoState, eEventForward, eNextState},
                                                  {eNextState, eEventForward, eRunState},
                                                  {eNextState, eEventClose, eNoState},
                                                  {eNextState, eEventOther, eNextState},
                                                  {eRunState, eEventClose, eNoState},
                                                  {eRunState, eEventOther, eNoState},
                                                  {eRunState, eEventRepeat, eNextState}})
        AddTransition(t.m_nFrom, t.m_nEvent, t.m_nTo);
    CreateSamplesList();
}

void CSchedDiagWizard::Start()
{
    std::shared_ptr<CServiceTestSamplesData> const& pSamples = GetSamples();
    // The operator confirmed a cancel in the run that just ended.
    if (pSamples && pSamples->GetStopFlag())
    {
        End();
        return;
    }
    m_uStatus = eStatusRunning;
    ChangeState(nullptr, eNoState, true);
    if (pSamples)
        pSamples->Reset();
    if (!GetUnit()->IsBusy())
        GetUnit()->SetBusy();
    OnEvent(eEventForward);
}

void CSchedDiagWizard::End()
{
    // Stop ends the state, closes the frame, resets the samples and lets the unit go.
    Stop();
}

void CSchedDiagWizard::OnButton(int iButton)
{
    if (!GetState())
    {
        if (iButton == 2 || iButton == 3)
        {
            if (GetSamples())
                GetSamples()->Reset();
            OnEvent(eEventClose);
            End();
        }
        return;
    }
    bool const fRun = IsRunState();
    CServiceTestWizard::OnButton(iButton);
    if (fRun && IsRunState())
    {
        ShowButton(0, false);
        ShowButton(1, false);
        ShowButton(3, false);
        ShowButton(2, true);
    }
}

CWizzardState* CSchedDiagWizard::CreateState(std::int16_t nId)
{
    CWizzardState* pState = nullptr;
    if (nId == eNextState)
        pState = new CSchedDiagState(*this, GetSamples(), m_files, m_wAsk, m_wCountdown);
    else if (nId == eRunState)
        pState = CreateRunState([this] { Start(); });
    ShowButton(2, true);
    ShowButton(0, false);
    ShowButton(1, false);
    ShowButton(3, false);
    return pState;
}

// ---------------------------------------------------------------------------------------

CSchedDiagState::CSchedDiagState(CSchedDiagWizard& wizard,
                                 std::shared_ptr<CServiceTestSamplesData> pSamples,
                                 std::vector<CFileSpec>& files, std::uint16_t wAsk,
                                 std::uint16_t wCountdown)
    : CWizzardState(&wizard), m_Wizard(wizard), m_pSamples(std::move(pSamples)), m_files(files),
      m_wAsk(wAsk), m_wCountdown(wCountdown)
{
    m_Timer.SetHandler(this);
}

CSchedDiagState::~CSchedDiagState()
{
    m_Timer.Stop();
}

void CSchedDiagState::Raise(int iEvent)
{
    m_Wizard.OnEvent(iEvent);
}

void CSchedDiagState::Start()
{
    CWizzardState::Start();
    if (m_pSamples)
    {
        m_pSamples->ReleaseSample(0);
        m_pSamples->SetSample(0, nullptr);
    }
    if (!m_pSamples || m_files.empty() || m_pSamples->GetStopFlag())
    {
        Raise(CServiceTestWizard::eEventClose);
        return;
    }
    CFileSpec const file = m_files.front();
    bool fSkippable = false;
    {
        CScrSample document(m_pSamples->GetFamily(), GetDocumentFileManager(), file,
                            CCoordSubset::eModeReadOnly, false);
        fSkippable = document.IsOpened() && document.GetInfo().m_wSkippable != 0;
    }
    m_files.erase(m_files.begin());
    m_pSamples->AssignSample(0, file, CCoordSubset::eModeEdit, true);
    if (!fSkippable)
    {
        Raise(CServiceTestWizard::eEventForward);
        return;
    }
    if (!m_wAsk)
    {
        Raise(CServiceTestWizard::eEventOther);
        return;
    }
    m_Timer.Start(static_cast<std::uint32_t>(m_wCountdown) * 60000u);
    bool fRun = false;
    {
        CSchedSkipOrRunDlg dialog(
            *this, CStr(FormatFromStringId(eQuestionText) % (file.GetPath() + L"\n").Text()));
        m_pDialog = &dialog;
        fRun = dialog.RunModal();
        m_pDialog = nullptr;
    }
    m_Timer.Stop();
    Raise(fRun ? CServiceTestWizard::eEventForward : CServiceTestWizard::eEventOther);
}

void CSchedDiagState::OnButton2()
{
    Raise(CServiceTestWizard::eEventClose);
}

void CSchedDiagState::TimeExpired()
{
    m_Timer.Stop();
    // Nobody answered: the diagnostic is skipped.
    if (m_pDialog)
        m_pDialog->OnCancel();
}

// ---------------------------------------------------------------------------------------

CSchedSkipOrRunDlg::CSchedSkipOrRunDlg(CSchedDiagState& state, CStr const& sMessage)
    : CVXFormDialog(GetAppMainWnd(), eTemplateId), m_sMessage(sMessage), m_State(state)
{
    SetCaption(GetApplicationName());
    AddField(new CVXTextEditField(eMessageId, &m_sMessage, 0, 0u, 0u, 0u));
}

CSchedSkipOrRunDlg::~CSchedSkipOrRunDlg()
{
    m_State.GetTimer().Stop();
}
