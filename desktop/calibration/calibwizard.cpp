/*
 * Moves a calibration from step to step and stores the step in the unit's state file, with step 0
 * meaning that none is in progress. Start enters step 1, GoToStep changes the page, and Stop gives
 * back the busy flag, the operating flag and the resume lock before the cleared step is saved.
 * ConnectPart brings a stored step back into line with the instrument through Resume and FindRun,
 * and holds off SaveAndFlush until that is done.
 */
#include "calibwizard.h"

#include "caldata.h"
#include "comfe.h"
#include "instinitstartup.h"
#include "instlog.h"
#include "msgbox.h"
#include "samplepartfile.h"
#include "subsetfile.h"
#include "viewframe.h"
#include "wizzardview.h"

CCalibWizardBase::CCalibWizardBase(std::shared_ptr<CCalData> pCalData,
                                   std::shared_ptr<CInstConfigBase> pConfig,
                                   std::shared_ptr<CInstLog> pInstLog,
                                   std::weak_ptr<CInstrument> pInstrument)
    : CCoordSubset(GetDocumentFileManager(), pConfig->GetHardwareDir(), eModeEdit, 1,
                   EEditShare::eOwnSegment),
      m_pCalData(std::move(pCalData)), m_pConfig(std::move(pConfig)),
      m_pInstLog(std::move(pInstLog)), m_pInstrument(std::move(pInstrument))
{
    ChangeState(nullptr, 0, false);
}

// A calibration still in progress keeps its count of the resume lock: the program comes
// back to it.
CCalibWizardBase::~CCalibWizardBase() = default;

void CCalibWizardBase::ConnectPart()
{
    // While this is set SaveAndFlush returns at once, so a Resume that calls GoToStep does not
    // write a half-restored step; the result is saved once at the end.
    m_fConnecting = true;
    // A state file without the part is no error: the wizard starts cleared.
    if (!ConnectAndLoadIfStored(*this))
        Clear();
    // A state file that cannot be written is left alone for the wizard's life.
    if (IsLoaded() && CCoordSubset::Save(CFileSpec()) == 0)
        m_fLoaded = 0;
    if (m_wStep != 0)
        Resume();
    // The step is tested again because Resume may have changed it: FindRun sets it to 0 for a
    // cancelled run, and then neither lock nor busy flag may be taken.
    if (m_wStep != 0 && IsRunStep(m_wStep))
    {
        TakeResumeLock();
        m_pConfig->SetBusy();
    }
    ShowButton(0, true);
    ShowButton(1, false);
    ShowButton(2, false);
    ShowButton(3, true);
    m_fConnecting = false;
    SetInstrument(m_pInstrument);
    SaveAndFlush();
}

void CCalibWizardBase::Clear()
{
    ChangeState(nullptr, 0, false);
    m_wStep = 0;
}

void CCalibWizardBase::ShowFirstButtons()
{
    // The base's Start is called here and not in Start itself, so that a wizard taken up in a
    // stored step gets it too.
    CWizzardHandler::Start();
    SetButtonText(0, CStr(eForwardText));
    SetButtonText(3, CStr(eCancelText));
    EnableButton(0, true);
    EnableButton(3, true);
}

CCalibWizardBase::ERunFound CCalibWizardBase::FindRun(bool fIdleIsFinished)
{
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    if (!pUnit)
        return ERunFound::eRunning;
    std::uint32_t const ulStatus = pUnit->GetOperationStatus();
    if (ulStatus == eStatusRunning)
        return ERunFound::eRunning;
    // An idle unit (0) with fIdleIsFinished set is acknowledged and returns eFinished. Without it,
    // idle falls through to step 0 and eGone with nothing sent.
    if (ulStatus == eStatusFinished || ulStatus == eStatusCancelled ||
        (fIdleIsFinished && ulStatus == eStatusIdle))
        SendDoneToIdle();
    if (ulStatus == eStatusFinished || (fIdleIsFinished && ulStatus == eStatusIdle))
        return ERunFound::eFinished;
    // Cancelled while the program was away: acknowledged, not announced again.
    m_wStep = 0;
    return ERunFound::eGone;
}

void CCalibWizardBase::Start()
{
    ShowFirstButtons();
    m_wStep = 1;
    m_pConfig->SetOperating(true);
    ChangeState(nullptr, 1, true);
    m_pConfig->SetBusy();
    SaveAndFlush();
}

void CCalibWizardBase::Stop()
{
    // Both flags are tested first, because ConnectPart sets busy again only for a run step and
    // does not set operating at all.
    if (m_pConfig->IsBusy())
        m_pConfig->ClearBusy();
    if (m_pConfig->IsOperating())
        m_pConfig->SetOperating(false);
    ReleaseResumeLock();
    m_wStep = 0;
    CWizzardHandler::Stop();
    ChangeState(nullptr, 0, false);
    SaveAndFlush();
}

void CCalibWizardBase::OnButton3()
{
    // During a run the button only asks the instrument to cancel; the wizard stays in its step and
    // keeps its lock.
    if (IsInstrumentRunning())
    {
        if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
            pOperFE->Cancel(UnitIndex());
        return;
    }
    Stop();
}

CVXFrameInterface* CCalibWizardBase::CreateView(CWizzardView* pView)
{
    CVXViewFrame* pFrame = pView ? pView->GetFrame() : nullptr;
    return pFrame && m_wStep != 0 ? CreateStepView(pFrame) : nullptr;
}

void CCalibWizardBase::GoToStep(std::uint16_t wStep, bool fSave)
{
    m_wStep = wStep;
    ChangeState(nullptr, static_cast<std::int16_t>(wStep), true);
    if (fSave)
        SaveAndFlush();
}

void CCalibWizardBase::SaveAndFlush()
{
    if (m_fConnecting)
        return;
    CCoordSubset::Save(CFileSpec());
    CommitIfWritable();
}

void CCalibWizardBase::TakeResumeLock()
{
    // The flag limits the wizard to one count of the lock, however often this is called, so that a
    // single release balances it.
    if (m_fLocked)
        return;
    RunOnceLock();
    m_fLocked = true;
}

void CCalibWizardBase::ReleaseResumeLock()
{
    if (!m_fLocked)
        return;
    RunOnceUnlock();
    m_fLocked = false;
}

std::shared_ptr<CComOperFE> CCalibWizardBase::OperFE() const
{
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    return pUnit ? pUnit->GetOperFE().lock() : nullptr;
}

unsigned char CCalibWizardBase::UnitIndex() const
{
    // Unit numbers count from 1 and the channel's index from 0, so unit 1 gives index 0.
    return static_cast<unsigned char>(m_pConfig->GetUnit() - 1);
}

void CCalibWizardBase::SendDoneToIdle()
{
    if (std::shared_ptr<CComOperFE> const pOperFE = OperFE())
        pOperFE->DoneToIdle(UnitIndex());
}

void CCalibWizardBase::EndCancelled()
{
    // The text is fetched before Stop, which sets the step to 0.
    CStr const sText(GetCancelText());
    if (m_pInstLog)
        m_pInstLog->AddCalibrationEntry(SDateTime(), sText, true);
    CMsgBox().Post(sText);
    Stop();
}
