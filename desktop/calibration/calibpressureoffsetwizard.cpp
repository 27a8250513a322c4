/*
 * Zeroes a unit's pressure gauge in two steps, with m_wStep deciding what each handler accepts.
 * Start shows the instruction page, button 0 sends the zeroing command, and the instrument's
 * status reports then end the wizard. The step is also the whole stored body, so after a restart
 * Resume can tell a page that was merely open from a zeroing that was under way.
 */
#include "calibpressureoffsetwizard.h"

#include "caldata.h"
#include "comfe.h"
#include "instconfigbase.h"
#include "storedform.h"
#include "textstateview.h"

CCalibPressureOffsetWizard::CCalibPressureOffsetWizard(std::shared_ptr<CCalData> pCalData,
                                                       std::shared_ptr<CInstConfigBase> pConfig,
                                                       std::shared_ptr<CInstLog> pInstLog,
                                                       std::weak_ptr<CInstrument> pInstrument)
    : CCalibWizardBase(std::move(pCalData), std::move(pConfig), std::move(pInstLog),
                       std::move(pInstrument))
{
    ConnectPart();
}

void CCalibPressureOffsetWizard::Start()
{
    // The unit is held before the captions change, unlike the volume wizards.
    CWizzardHandler::Start();
    m_pConfig->SetOperating(true);
    SetButtonText(0, CStr(eForwardText));
    SetButtonText(3, CStr(eCancelText));
    EnableButton(0, true);
    EnableButton(3, true);
    m_wStep = eInstructionStep;
    ChangeState(nullptr, eInstructionStep, true);
    m_pConfig->SetBusy();
    SaveAndFlush();
}

void CCalibPressureOffsetWizard::OnButton0()
{
    // A press outside the instruction step leaves the button disabled and does nothing more, so
    // the command goes out once.
    EnableButton(0, false);
    if (m_wStep != eInstructionStep)
        return;
    m_pConfig->SetOperating(false);
    // CreateStepView picks its text from m_wStep, so the step has to change before the page does.
    m_wStep = eZeroingStep;
    TakeResumeLock();
    GoToStep(eZeroingStep, false);
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->ZeroPressureGauge(UnitIndex());
    SaveAndFlush();
}

CVXFrameInterface* CCalibPressureOffsetWizard::CreateStepView(CVXViewFrame* pFrame)
{
    if (m_wStep != eInstructionStep && m_wStep != eZeroingStep)
        return nullptr;
    auto* pView = new CTextStateView(pFrame);
    pView->SetText(m_wStep == eInstructionStep ? eInstructionText : eZeroingText);
    return pView;
}

void CCalibPressureOffsetWizard::OnOperationStatus(std::uint32_t ulStatus, std::uint32_t,
                                                   std::uint32_t, std::uint32_t)
{
    // Any status other than running ends the wizard. Only a finished run requests the new
    // calibration, and a status that is neither finished nor cancelled stops without an
    // acknowledgement.
    if (m_wStep != eZeroingStep || ulStatus == eStatusRunning)
        return;
    if (ulStatus == eStatusFinished || ulStatus == eStatusCancelled)
        SendDoneToIdle();
    if (ulStatus == eStatusFinished)
        m_pCalData->RequestCalibration();
    if (ulStatus == eStatusCancelled)
        EndCancelled();
    else
        Stop();
}

bool CCalibPressureOffsetWizard::Resume()
{
    ShowFirstButtons();
    if (m_wStep == eInstructionStep)
    {
        m_wStep = 0;
        return true;
    }
    // A zeroing that finished in the meantime needs only the new calibration. One still running
    // keeps step 2, so OnOperationStatus can close it later.
    if (m_wStep == eZeroingStep && FindRun() == ERunFound::eFinished)
    {
        m_pCalData->RequestCalibration();
        m_wStep = 0;
    }
    EnableButton(0, false);
    if (m_wStep == 0)
        ChangeState(nullptr, 0, false);
    return true;
}

std::int16_t CCalibPressureOffsetWizard::ReadBody(std::istream& is)
{
    std::uint16_t wStep = 0;
    if (!NStored::ReadU16(is, wStep) || wStep > eZeroingStep)
        return 0;
    m_wStep = wStep;
    return 1;
}

std::int16_t CCalibPressureOffsetWizard::WriteBody(std::ostream& os)
{
    NStored::WriteU16(os, m_wStep);
    return os ? 1 : 0;
}
