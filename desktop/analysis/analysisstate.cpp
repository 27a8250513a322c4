/*
 * Carries a sample through its run on the instrument and then through review. CAnalysisState
 * stamps the sample, sends the start command and, driven by the instrument's notices, fetches
 * missing data one request at a time until the unit has ended and nothing is missing; FinishRun
 * then closes the sample and hands the wizard its next event. CReviewState shows the samples
 * read-only and releases them when it stops. Both share the header, view and lower window handling
 * of CKynStateCommon. The samples object is shared with the wizard's states, and a run is kept in
 * slot 0.
 */
#include "analysisstate.h"

#include "analcond4170.h"
#include "analysisstateview.h"
#include "analysiswizard.h"
#include "collecteddata4170.h"
#include "defaults.h"
#include "hookregistry.h"
#include "instconfig4170.h"
#include "instlog.h"
#include "instrumentsystem4170.h"
#include "reportdest.h"
#include "sample4170.h"
#include "sampleinformation.h"
#include "samplelog.h"
#include "samplesdata4170.h"
#include "startanalysis.h"
#include "storedform.h"
#include "wizardheader.h"
#include "wizzardview.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace
{
TTime64 Now()
{
    return CDefaults::Instance().Now();
}

CStr CompactPath(CSampleBase& sample)
{
    return sample.GetFileSpec().GetCompactText(CSampleBase::eCompactPathChars);
}
} // namespace

// The unit's script log, which passes the instrument's log lines of a run into the sample's
// log; a unit without one leaves them out.
static CUnitScriptLog* FindRunLog(int iUnitIndex)
{
    CInstrumentSystem4170 const* pSystem = GetInstrumentSystem4170(iUnitIndex);
    return pSystem ? pSystem->GetLogMonitor() : nullptr;
}

// ---------------------------------------------------------------------------------------

CKynStateCommon::CKynStateCommon(CWizardHeader* pHeader, std::shared_ptr<CSamplesData4170> pSamples)
    : m_pCommonSamples(std::move(pSamples)), m_pHeader(pHeader)
{
}

// The view is cut off first, so it cannot call into a half-destroyed state. The lower window is
// only posted a close message and shuts after this destructor has returned.
CKynStateCommon::~CKynStateCommon()
{
    ForgetView();
    if (CWnd* pLower = GetLowerWindow())
        pLower->PostMessage(eWmClose);
    SetLowerWindow(nullptr);
}

CWnd* CKynStateCommon::GetLowerWindow() const
{
    // The window is kept as model and handle and looked up on each call, not held as a pointer.
    // One that is already being destroyed counts as none.
    CWnd* pWnd = m_pLowerModel && m_hLower ? m_pLowerModel->FromHandle(m_hLower) : nullptr;
    return pWnd && !pWnd->IsDestroying() ? pWnd : nullptr;
}

void CKynStateCommon::SetLowerWindow(CWnd* pWnd)
{
    m_pLowerModel = pWnd ? &pWnd->GetModel() : nullptr;
    m_hLower = pWnd ? pWnd->GetHandle() : 0;
    m_iLowerHeight = pWnd ? pWnd->GetRect().Height() : 0;
}

void CKynStateCommon::ForgetView()
{
    // The page may stay on the screen a little longer than the state: it must not reach back.
    if (m_pView)
        m_pView->OnCommonGone();
    // Cleared even though the view may still be on the screen; from here on the state treats
    // itself as having no view.
    m_pView = nullptr;
}

CVXFrameInterface* CKynStateCommon::CreateStateView(CWizzardView* pWizardView)
{
    CVXViewFrame* pFrame = pWizardView ? pWizardView->GetFrame() : nullptr;
    if (!pFrame)
        return nullptr;
    return new CAnalysisStateView(pFrame, this);
}

void CKynStateCommon::SetHeader(CWizardHeader* pHeader)
{
    // Null is a valid value and just detaches the header. A new header is first bound to the
    // samples by the derived state's BindHeader, then its three value prompts are switched off.
    m_pHeader = pHeader;
    if (!m_pHeader)
        return;
    BindHeader();
    m_pHeader->PromptSetValueA(false);
    m_pHeader->PromptSetValueB(false);
    m_pHeader->PromptSetValueC(false);
}

// ---------------------------------------------------------------------------------------

CAnalysisState::CAnalysisState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                               std::shared_ptr<CSamplesData4170> pSamples,
                               std::shared_ptr<CInstConfigBase> pUnit,
                               std::weak_ptr<CInstrument> pInstrument)
    : CWizzardState(&wizard), CKynStateCommon(pHeader, pSamples), m_pWizard(&wizard),
      m_pSamples(std::move(pSamples)), m_pUnit(std::move(pUnit)),
      m_pInstrument(std::move(pInstrument))
{
}

CAnalysisState::~CAnalysisState()
{
    if (m_pWaitPrompt)
    {
        // Closing it from here is no answer: the instrument keeps waiting.
        m_pWaitPrompt->ForgetOwner();
        m_pWaitPrompt = nullptr;
    }
    // Released only after the prompt has forgotten its owner, so closing the window cannot call
    // back into this object.
    m_pPromptHolder.reset();
    if (m_pHeader)
    {
        m_pHeader->PromptResetFields();
        m_pHeader->PromptClear();
    }
}

NKyn::CSample4170* CAnalysisState::GetRunSample() const
{
    // Null when there are no samples, when slot 0 is empty or when its sample is of another class;
    // callers have to check.
    return m_pSamples ? dynamic_cast<NKyn::CSample4170*>(m_pSamples->GetSample(0).get()) : nullptr;
}

unsigned char CAnalysisState::GetUnitIndex() const
{
    // Unit numbers count from 1 and the instrument calls take an index from 0, so unit 3 gives 2.
    // Without a configuration the index is 0.
    return static_cast<unsigned char>(m_pUnit ? m_pUnit->GetUnit() - 1 : 0);
}

void CAnalysisState::SetUnitPrompt(CInstrument& unit, CSampleBase& sample)
{
    CSampleInformationBase* pInfo = sample.GetSampleInformation();
    unit.SetPrompt(sample.GetFileSpec().GetName(), pInfo ? pInfo->GetTitle() : CStr(), 1);
}

// Writes the identity of the run into the sample before the instrument is started. The one time t
// goes into both the collected data and the sample itself, so the two start times agree.
void CAnalysisState::StampSample(NKyn::CSample4170& sample, TTime64 t)
{
    NKyn::CCollectedData4170& data = sample.GetCollected();
    auto const* pConfig = dynamic_cast<CInstConfig4170 const*>(m_pUnit.get());
    data.SetStartTime(SDateTime(t));
    data.SetUnit(m_pUnit->GetUnit());
    data.SetSerial(m_pUnit->GetSerial());
    std::uint16_t const uwInsert = m_pWizard->GetInsert();
    if (pConfig)
    {
        data.SetNominalCellVolume(static_cast<float>(pConfig->GetNominalCellVolume()));
        data.SetReversedFormula(pConfig->HasOptionBit1() ? 1 : 0);
        // Calibration stamps that are not all valid are warned of before the run; the run
        // still takes the unit's own volumes, and 1.0 only when it has no calibration data.
        int const iSets = pConfig->GetCupCount();
        data.SelectCalibrationSet(uwInsert, static_cast<std::uint16_t>(iSets));
        for (int i = 0; i < 3; ++i)
        {
            NKyn::SCellVolumes set;
            // All three sets are written whatever the cup count. With two cups, sets 0 and 1 take
            // the unit's labels and volumes, and set 2 keeps its default name with 1.0 for both
            // volumes.
            if (i < iSets)
            {
                set.m_sName = pConfig->GetCupLabel(i);
                set.m_CellVolume = DKynCellVolume(pConfig->GetCellVolume(i));
                set.m_ExpansionVolume = DKynExpansionVolume(pConfig->GetExpansionVolume(i));
            }
            else
            {
                set.m_CellVolume = DKynCellVolume(1.0);
                set.m_ExpansionVolume = DKynExpansionVolume(1.0);
            }
            data.SetCalibrationSet(static_cast<unsigned int>(i), set);
        }
        data.SetFirstOptionFlag(pConfig->HasOptionBit0() ? 1 : 0);
    }
    data.SetAnalysisType(sample.GetAnalysisConditions().GetData().m_uAnalysisType);
    sample.SetStartTime(t);
    sample.SetUnitNumber(m_pUnit->GetUnit());
    sample.SetSerialText(m_pUnit->GetSerial());
    // Set before the save, so that the stored sample already counts as being analysed while the
    // run is going on.
    sample.SetStatus(CSampleBase::eStatusAnalysing);
    sample.Save(CFileSpec());
    sample.CommitIfWritable();
}

// The order matters: the samples are reopened for the run, the sample is stamped and saved, the
// script log is pointed at it, and only then does the instrument get the start command. The log
// entries follow, and the wizard and header are told last.
void CAnalysisState::StartAnalysis()
{
    if (m_pSamples)
    {
        m_pSamples->ReleaseAll();
        m_pSamples->RefreshAll(CSampleBase::eModeRun);
        m_pSamples->SetUnitState(0, eUnitStarted);
    }
    if (NKyn::CSample4170* pSample = GetRunSample())
    {
        // Taken once for the stamp and the script log's start of run, so both carry the same time.
        // The log entries further down read the clock again.
        TTime64 const t = Now();
        StampSample(*pSample, t);
        if (CUnitScriptLog* pRunLog = FindRunLog(GetUnitIndex()))
        {
            // Connected before the start command goes out, so the instrument's first lines of the
            // run already find the sample's log.
            pRunLog->SetSampleLog(pSample->GetSampleLog());
            pRunLog->BeginRun(SDateTime(t));
        }
        if (std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock())
        {
            SStartAnalysis start{};
            FillStartAnalysis(start, *pSample, m_pWizard->GetInsert());
            SetUnitPrompt(*pUnit, *pSample);
            // The front end is held weakly by the instrument, so it is locked just for this call.
            if (std::shared_ptr<CComOperFE> const pOper = pUnit->GetOperFE().lock())
                pOper->StartAnalysis(start, GetUnitIndex());
            CStr const sSerial(FormatFromStringId(eSerialText) % m_pUnit->GetSerial().Text());
            CStr const sPath = CompactPath(*pSample);
            CStr const& sUser = pSample->GetCollected().GetUser();
            CStr const sText =
                sUser.IsEmpty()
                    ? CStr(FormatFromStringId(eStartText) % sSerial.Text() % sPath.Text())
                    : CStr(FormatFromStringId(eStartByUserText) % sUser.Text() % sSerial.Text() %
                           sPath.Text());
            SDateTime const now(Now());
            if (std::shared_ptr<CSampleLog> const pLog = pSample->GetSampleLog())
                pLog->AddItem(now, sText);
            if (m_pWizard->GetInstLog())
                m_pWizard->GetInstLog()->AddAnalysisEntry(now, sText, false);
        }
    }
    m_pWizard->OnStateChanged();
    BindHeader();
    CWizzardState::Start();
    // Comes last, as in ResumeSaved: the instrument is attached as the source of notices once
    // sample and wizard are ready to handle them.
    COperationSnk::SetInstrument(m_pInstrument);
}

// Takes up a run that was already going on. Nothing is stamped and no start command is sent; the
// log numbers and unit state are left as Load or SetRecord restored them. Returns false if there
// are no samples or slot 0 is empty.
bool CAnalysisState::ResumeSaved()
{
    if (!m_pSamples)
        return false;
    m_pSamples->ReleaseAll();
    m_pSamples->RefreshAll(CSampleBase::eModeRun);
    if (!m_pSamples->GetSample(0))
        return false;
    NKyn::CSample4170* pSample = GetRunSample();
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    if (pSample && pUnit)
        SetUnitPrompt(*pUnit, *pSample);
    // Only the connection is renewed. BeginRun is left out because the run began earlier.
    if (CUnitScriptLog* pRunLog = FindRunLog(GetUnitIndex()); pRunLog && pSample)
        pRunLog->SetSampleLog(pSample->GetSampleLog());
    // Set directly in place of CWizzardState::Start, which StartAnalysis uses for a fresh run.
    m_uStatus = eStatusRunning;
    COperationSnk::SetInstrument(m_pInstrument);
    return true;
}

void CAnalysisState::Stop()
{
    // The header lets go of the sample before the view is dropped, and its fields are reset only
    // after the instrument's prompt is cleared. The wizard hears of the change last, when the base
    // has stopped.
    if (m_pHeader)
        m_pHeader->PromptSetSample(nullptr);
    ForgetView();
    if (std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock())
        pUnit->SetPrompt(CStr(), CStr(), 0);
    if (m_pHeader)
    {
        m_pHeader->PromptResetFields();
        m_pHeader->PromptClear();
    }
    CWizzardState::Stop();
    m_pWizard->OnStateChanged();
}

void CAnalysisState::BindHeader()
{
    if (m_pHeader)
        m_pHeader->PromptShowWait(this, m_pSamples);
}

void CAnalysisState::OnButton2()
{
    RequestCancel();
}

// Only puts the question to the user; the run goes on until CancelRun sends the command.
void CAnalysisState::RequestCancel()
{
    if (m_pHeader)
        m_pHeader->OpenPrompt(0, eCancelPromptText);
}

void CAnalysisState::CancelRun()
{
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    std::shared_ptr<CComOperFE> const pOper = pUnit ? pUnit->GetOperFE().lock() : nullptr;
    // If the unit cannot be told, the sample's unit state is left alone too, so it does not show a
    // cancel that was not sent.
    if (!pOper)
        return;
    // This does not end the state. The run is closed by FinishRun, once OnOperationProgress sees
    // the unit report status 2 or 3 with no data missing.
    pOper->Cancel(GetUnitIndex());
    if (m_pSamples)
    {
        m_pSamples->SetUnitState(0, eUnitCancelled);
        m_pSamples->SetUnitValue(0, 0);
    }
}

bool CAnalysisState::GetUnitMark(int, int)
{
    // The mark is on only while slot 0 has unit state 1; both arguments are ignored.
    return m_pSamples && m_pSamples->GetUnitState(0) == 1;
}

void CAnalysisState::ContinueRun()
{
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    if (std::shared_ptr<CComOperFE> const pOper = pUnit ? pUnit->GetOperFE().lock() : nullptr)
        pOper->Continue(GetUnitIndex());
}

void CAnalysisState::OnPromptClosed()
{
    if (m_pUnit)
        m_pUnit->SetOperating(false);
    // Dropping the pointer lets the next wait notice open a new prompt, since OnWaitState opens
    // one only while this is null.
    m_pWaitPrompt = nullptr;
}

void CAnalysisState::OnWaitState(std::uint32_t ulValue)
{
    if (ulValue != 1)
        return;
    if (m_pUnit)
        m_pUnit->SetOperating(true);
    // The notice may repeat while the unit waits; a prompt that is already open is kept and no
    // second one is made.
    if (!m_pWaitPrompt)
        OpenWaitPrompt();
}

void CAnalysisState::OpenWaitPrompt()
{
    CStr const sTitle = m_pUnit ? m_pUnit->GetTitle() : CStr();
    CWnd* pParent = m_pHeader ? m_pHeader->GetSafeWnd() : nullptr;
    auto* pPrompt = new CWaitPrompt(pParent, this, sTitle, CStr(eWaitText));
    m_pPromptHolder = std::make_unique<CModelessOwner>(pPrompt);
    // If the window cannot be made, the holder goes first and the prompt is deleted here.
    // m_pWaitPrompt is set only on success, so after a failure a later notice tries again.
    if (!m_pPromptHolder->Create(pParent))
    {
        m_pPromptHolder.reset();
        delete pPrompt;
        return;
    }
    m_pWaitPrompt = pPrompt;
}

void CAnalysisState::OnLogNumbers(std::uint16_t, std::uint16_t uwNext)
{
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    if (!pUnit)
        return;
    std::uint32_t const ulStatus = pUnit->GetOperationStatus();
    // The notice gives the number of the next record, so the last one written is one less: 8 gives
    // 7. The cast keeps it in 16 bits, and 0 wraps to 65535.
    std::uint16_t const uwLast = static_cast<std::uint16_t>(uwNext - 1);
    // With status 0 both numbers move together; with status 1 only the seen one does. If a run
    // begins at 5 and writes up to 9, seen is 9 and settled still 5, and OnOperationProgress
    // closes that gap before the run is finished. Other statuses leave both as they are.
    if (ulStatus == 0 || ulStatus == 1)
        m_wLastLogSeen = uwLast;
    if (ulStatus == 0)
        m_wLastLogSettled = uwLast;
    m_pWizard->OnStateChanged();
}

// Marks the records up to this one as settled and saves the sample, then tries to move on.
// OnOperationProgress may finish the run from here, so nothing follows that call.
void CAnalysisState::OnLogTaken(std::uint16_t uwRecord)
{
    m_wLastLogSettled = uwRecord;
    if (NKyn::CSample4170* pSample = GetRunSample())
        pSample->Save(CFileSpec());
    m_pWizard->OnStateChanged();
    OnOperationProgress();
}

void CAnalysisState::OnUpdateDone()
{
    // Counts notices down before data is asked for. From 2, the first call leaves 1 and does
    // nothing; the second finds 1, leaves 0 and sets off OnOperationProgress. Further calls go
    // below zero, and from there they serve to time a pending request.
    int const nBefore = m_nSettleCount--;
    if (nBefore == 1)
    {
        OnOperationProgress();
        return;
    }
    // The increment stands last, so a notice is counted only while a request is open. Each new
    // request starts again from 0.
    if (m_nSettleCount < 0 && m_bRequestPending && ++m_nPendingNotices >= eLostReplyNotices)
    {
        // A link reset drops the sinks of pending requests: this reply is not coming.
        m_bRequestPending = false;
        m_ePending = eNone;
        OnOperationProgress();
    }
}

// Asks for the first thing the sample lacks, in the order analysis cycles, repeat cycles, P1
// traces, P2 traces. Returns true as long as something is missing, which keeps the caller from
// finishing the run. There is one request at a time; the reply leads back here through ReplyStored
// and OnOperationProgress.
bool CAnalysisState::RequestMissing(NKyn::CSample4170& sample, CInstrument& unit, CComOperFE& oper)
{
    NKyn::CCollectedData4170 const& data = sample.GetCollected();
    NKyn::CAnalCond4170Data const& cond = sample.GetAnalysisConditions().GetData();
    unsigned char const ubUnit = GetUnitIndex();
    auto const ask = [&](ERequest eKind, std::uint32_t ulCycle)
    {
        // Kind and cycle are noted before the request is sent, because RcvEquilData drops a trace
        // that does not match them.
        m_bRequestPending = true;
        m_ePending = eKind;
        m_ulPendingCycle = ulCycle;
        m_nPendingNotices = 0;
        bool fSent = false;
        switch (eKind)
        {
        case eAnalysisData:
            fSent = oper.ReqAnalysisData(ubUnit, this);
            break;
        case eRepeatData:
            fSent = oper.ReqRepeatData(ubUnit, this);
            break;
        case eP1Trace:
            fSent = oper.ReqP1EquilData(ulCycle, ubUnit, this);
            break;
        default:
            fSent = oper.ReqP2EquilData(ulCycle, ubUnit, this);
            break;
        }
        if (!fSent)
        {
            // A full queue takes nothing; the next notice asks again.
            m_bRequestPending = false;
            m_ePending = eNone;
        }
        // True even when nothing was sent: the data is still missing, and false would let the run
        // be finished without it.
        return true;
    };
    // Compares what the sample holds with what the unit counts. With 4 cycles held and 6 on the
    // unit the series is asked for, and the reply is stored from index 0, not from the fifth
    // cycle.
    if (data.GetAnalysisSet().m_P1.Size() < unit.GetAnalysisDataCount())
        return ask(eAnalysisData, 0);
    if (data.GetRepeatSet().m_P1.Size() < unit.GetRepeatDataCount())
        return ask(eRepeatData, 0);
    std::uint32_t const ulTraceCycles = unit.GetEquilibrationCycleCount();
    std::uint32_t const ulP1 = data.GetP1TraceCount();
    // The number of traces held is also the next cycle to ask for: with 2 held, cycle 2 is next.
    // It has to stay below both the sample's limit and the unit's count, so a limit of 5 with 3
    // cycles on the unit gives cycles 0, 1 and 2 for now.
    if (cond.m_uCollectP1Traces && !m_afNoMoreTraces[0] && ulP1 < cond.m_P1TraceCycles.GetValue() &&
        ulP1 < ulTraceCycles)
        return ask(eP1Trace, ulP1);
    std::uint32_t const ulP2 = data.GetP2TraceCount();
    if (cond.m_uCollectP2Traces && !m_afNoMoreTraces[1] && ulP2 < cond.m_P2TraceCycles.GetValue() &&
        ulP2 < ulTraceCycles)
        return ask(eP2Trace, ulP2);
    return false;
}

// The one place that decides what comes next, called after each notice or reply that may have
// changed something. It can be called at any time: while notices are still being counted down, a
// request is open, or the sample or instrument is gone, it does nothing.
void CAnalysisState::OnOperationProgress()
{
    if (m_nSettleCount > 0 || m_bRequestPending)
        return;
    NKyn::CSample4170* pSample = GetRunSample();
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    std::shared_ptr<CComOperFE> const pOper = pUnit ? pUnit->GetOperFE().lock() : nullptr;
    if (!pSample || !pUnit || !pOper)
        return;
    std::uint32_t const ulStatus = pUnit->GetOperationStatus();
    if (ulStatus == 0)
        return;
    // Comes before the check for the end, so data is fetched during the run as well and the run
    // cannot be closed while something is missing.
    if (RequestMissing(*pSample, *pUnit, *pOper))
        return;
    if (ulStatus != 2 && ulStatus != 3)
        return;
    if (m_wLastLogSettled != m_wLastLogSeen)
    {
        // Nothing is missing and the unit is idle: its records of the run are the sample's
        // by now, and waiting for another settling would wait for ever.
        OnLogTaken(m_wLastLogSeen);
        // OnLogTaken has made both numbers equal and called this method again, and that inner call
        // goes on to FinishRun. The state may be gone by now, so the outer call has to leave at
        // once.
        return;
    }
    FinishRun(*pSample, *pUnit, pOper.get());
}

// Closes the sample in a fixed order: log entries, status and end time, save, reports, and only
// then the word to the unit that it may go idle. The wizard's next event is sent last.
void CAnalysisState::FinishRun(NKyn::CSample4170& sample, CInstrument& unit, CComOperFE* pOper)
{
    TTime64 const t = Now();
    SDateTime const when(t);
    if (std::shared_ptr<CSampleLog> const pLog = sample.GetSampleLog())
        pLog->AddItem(when, CStr(eEndLogText));
    if (m_pWizard->GetInstLog())
        m_pWizard->GetInstLog()->AddAnalysisEntry(
            when, CStr(FormatFromStringId(eEndText) % CompactPath(sample).Text()), false);
    NKyn::CCollectedData4170& data = sample.GetCollected();
    // A run that ended before its first cycle counts as not analysed: its collected data is
    // cleared and it gets no end time.
    if (data.GetCycleCount() > 0)
    {
        sample.SetStatus(CSampleBase::eStatusAnalysed);
        sample.SetEndTime(t);
    }
    else
    {
        sample.SetStatus(CSampleBase::eStatusNotAnalysed);
        data.Clear();
    }
    sample.Save(CFileSpec());
    sample.CommitIfWritable();
    // Status 3 also ends a run, but without the automatic report and export. They come after the
    // save, so they work on the finished sample.
    if (unit.GetOperationStatus() != 3)
    {
        std::shared_ptr<CReportDest> const& pReport = m_pWizard->GetReportDest();
        if (pReport && pReport->m_fReportActive)
            CSampleBase::ReportSampleFile(sample.GetFileSpec(), *pReport, false);
        std::shared_ptr<CReportDest> const& pExport = m_pWizard->GetExportDest();
        if (pExport && pExport->m_fExportActive)
            sample.ReportToDestination(*pExport);
    }
    if (pOper)
        pOper->DoneToIdle(GetUnitIndex());
    if (m_pSamples)
        m_pSamples->SetUnitState(0, eUnitEnded);
    // The wizard may replace this state: nothing may touch it afterwards.
    CAnalysisWizard* pWizard = m_pWizard;
    pWizard->OnEvent(pWizard->TakeNextSequenceSample());
}

void CAnalysisState::ReplyStored()
{
    // Cleared first, because OnOperationProgress returns at once while a request is pending and
    // the next one would not be sent.
    m_bRequestPending = false;
    m_ePending = eNone;
    OnOperationProgress();
}

void CAnalysisState::RcvAnalysisData(TFloats const& p1, TFloats const& p2,
                                     TFloats const& temperature, TWords const& seconds,
                                     TBytes const& exclusion)
{
    // Only cycles present in all five arrays are stored: with 5 pressures but 4 times, n is 4. The
    // cap of 0xFFFF keeps the index within the 16 bits it is passed in.
    std::size_t const n = std::min<std::size_t>(
        {p1.Size(), p2.Size(), temperature.Size(), seconds.Size(), exclusion.Size(), 0xFFFF});
    if (n != 0)
        if (NKyn::CSample4170* pSample = GetRunSample())
        {
            NKyn::CCollectedData4170& data = pSample->GetCollected();
            // The whole series goes in between BeginUpdate and EndUpdate, and the save falls
            // inside the pair, before the update is declared ended.
            data.BeginUpdate();
            data.Load();
            for (std::size_t i = 0; i < n; ++i)
                data.PutAnalysisCycle(p1[i], p2[i], temperature[i], seconds[i], exclusion[i],
                                      static_cast<std::uint16_t>(i));
            pSample->Save(CFileSpec());
            data.EndUpdate();
        }
    // Called even when nothing was stored, as the request has been answered either way.
    ReplyStored();
}

void CAnalysisState::RcvRepeatData(TFloats const& p1, TFloats const& p2, TFloats const& temperature,
                                   TWords const& seconds, TBytes const& exclusion)
{
    // The same rule as in RcvAnalysisData: the shortest array sets the number of cycles, and each
    // goes in under its own index in the repeat series.
    std::size_t const n = std::min<std::size_t>(
        {p1.Size(), p2.Size(), temperature.Size(), seconds.Size(), exclusion.Size(), 0xFFFF});
    if (n != 0)
        if (NKyn::CSample4170* pSample = GetRunSample())
        {
            NKyn::CCollectedData4170& data = pSample->GetCollected();
            data.BeginUpdate();
            for (std::size_t i = 0; i < n; ++i)
                data.PutRepeatCycle(p1[i], p2[i], temperature[i], seconds[i], exclusion[i],
                                    static_cast<std::uint16_t>(i));
            pSample->Save(CFileSpec());
            data.EndUpdate();
        }
    ReplyStored();
}

void CAnalysisState::RcvEquilData(std::uint32_t ulCycle, std::uint32_t ulSeconds,
                                  std::uint32_t ulKind, TFloats const& points)
{
    // Kind 1 is a P1 trace and 2 a P2 trace. Any other kind is dropped and leaves the request
    // open; OnUpdateDone gives it up after enough notices.
    ERequest const eKind = ulKind == 1 ? eP1Trace : ulKind == 2 ? eP2Trace : eNone;
    // Only the trace asked for: a late duplicate of an earlier one would be stored twice.
    if (eKind == eNone || eKind != m_ePending || ulCycle != m_ulPendingCycle)
        return;
    if (NKyn::CSample4170* pSample = GetRunSample())
    {
        NKyn::CCollectedData4170& data = pSample->GetCollected();
        auto const held = [&]
        { return eKind == eP1Trace ? data.GetP1TraceCount() : data.GetP2TraceCount(); };
        // The count is taken before and after the store, which is how a trace that was not kept is
        // noticed.
        std::uint16_t const uwBefore = held();
        data.BeginUpdate();
        data.AddEquilibrationTrace(static_cast<std::uint16_t>(ulCycle), ulSeconds,
                                   static_cast<std::uint16_t>(ulKind), points);
        data.EndUpdate();
        pSample->Save(CFileSpec());
        // A trace without points is not kept, so the same cycle would be asked for ever.
        if (held() == uwBefore)
            m_afNoMoreTraces[eKind == eP1Trace ? 0 : 1] = true;
    }
    ReplyStored();
}

bool CAnalysisState::Load(std::istream& is)
{
    std::uint16_t uwVersion = 0;
    std::uint16_t uwSeen = 0;
    std::uint16_t uwSettled = 0;
    std::uint8_t ubUnitState = 0;
    // Everything is read into locals first. A wrong version or a short stream sets the fail bit
    // and leaves the members and the unit state as they were.
    if (!NStored::ReadU16(is, uwVersion) || uwVersion != eRecordVersion ||
        !NStored::ReadU16(is, uwSeen) || !NStored::ReadU16(is, uwSettled) ||
        !NStored::ReadU8(is, ubUnitState))
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    m_wLastLogSeen = uwSeen;
    m_wLastLogSettled = uwSettled;
    if (m_pSamples)
        m_pSamples->SetUnitState(0, ubUnitState);
    return true;
}

bool CAnalysisState::Save(std::ostream& os)
{
    // The fields go out in the order Load reads them; a change to either needs the same change in
    // the other and a new record version.
    NStored::WriteU16(os, eRecordVersion);
    NStored::WriteU16(os, m_wLastLogSeen);
    NStored::WriteU16(os, m_wLastLogSettled);
    NStored::WriteU8(os, static_cast<std::uint8_t>(m_pSamples ? m_pSamples->GetUnitState(0) : 0));
    return static_cast<bool>(os);
}

std::array<std::uint8_t, CAnalysisState::eRecordSize> CAnalysisState::GetRecord() const
{
    std::uint16_t const uwState = m_pSamples ? m_pSamples->GetUnitState(0) : 0;
    // The same fields as in Save, as a fixed array with the low byte first: a last seen record of
    // 258 is stored as 2, 1. Of the unit state only the low 8 bits are kept.
    return {static_cast<std::uint8_t>(eRecordVersion),
            0,
            static_cast<std::uint8_t>(m_wLastLogSeen),
            static_cast<std::uint8_t>(m_wLastLogSeen >> 8),
            static_cast<std::uint8_t>(m_wLastLogSettled),
            static_cast<std::uint8_t>(m_wLastLogSettled >> 8),
            static_cast<std::uint8_t>(uwState)};
}

void CAnalysisState::SetRecord(std::array<std::uint8_t, eRecordSize> const& a)
{
    // The reverse of GetRecord: bytes 2 and 1 give 2 | (1 << 8) = 258. The version bytes a[0] and
    // a[1] are not looked at here.
    m_wLastLogSeen = static_cast<std::uint16_t>(a[2] | (a[3] << 8));
    m_wLastLogSettled = static_cast<std::uint16_t>(a[4] | (a[5] << 8));
    if (m_pSamples)
        m_pSamples->SetUnitState(0, a[6]);
}

// ---------------------------------------------------------------------------------------

CReviewState::CReviewState(CAnalysisWizard& wizard, CWizardHeader* pHeader,
                           std::shared_ptr<CSamplesData4170> pSamples,
                           std::shared_ptr<CInstConfigBase> pUnit,
                           std::weak_ptr<CInstrument> pInstrument)
    : CWizzardState(&wizard), CKynStateCommon(pHeader, pSamples), m_pWizard(&wizard),
      m_pSamples(std::move(pSamples)), m_pUnit(std::move(pUnit)),
      m_pInstrument(std::move(pInstrument))
{
}

CReviewState::~CReviewState() = default;

// Shows the finished samples. They are released from the run and opened again read-only before the
// header is bound to them, and the unit is marked as operating until Stop.
void CReviewState::Start()
{
    if (m_pUnit)
        m_pUnit->SetOperating(true);
    if (m_pSamples)
    {
        m_pSamples->ReleaseAll();
        m_pSamples->RefreshAll(CCoordSubset::eModeReadOnly);
    }
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    std::shared_ptr<CSampleBase> const pSample = m_pSamples ? m_pSamples->GetSample(0) : nullptr;
    if (pUnit && pSample)
    {
        CSampleInformationBase* pInfo = pSample->GetSampleInformation();
        pUnit->SetPrompt(pSample->GetFileSpec().GetName(), pInfo ? pInfo->GetTitle() : CStr(), 1);
    }
    BindHeader();
    CWizzardState::Start();
}

void CReviewState::Stop()
{
    if (m_pUnit)
        m_pUnit->SetOperating(false);
    // CAnalysisState leaves the script log connected to the sample's log when it stops. It is
    // disconnected here, before the samples are let go, so later lines of the unit do not end up
    // in this sample.
    if (m_pUnit)
        if (CUnitScriptLog* pRunLog = FindRunLog(m_pUnit->GetUnit() - 1))
            pRunLog->SetSampleLog({});
    if (m_pHeader)
        m_pHeader->PromptSetSample(nullptr);
    // Header and view let go of the samples before they are released and cleared below; the other
    // way round they would still refer to samples being taken away.
    ForgetView();
    if (m_pSamples)
    {
        m_pSamples->ReleaseAll();
        m_pSamples->Clear();
    }
    if (m_pHeader)
    {
        m_pHeader->PromptResetFields();
        m_pHeader->PromptClear();
    }
    CWizzardState::Stop();
    m_pWizard->OnStateChanged();
}

void CReviewState::BindHeader()
{
    if (m_pHeader)
        m_pHeader->PromptSet(m_pSamples);
}

void CReviewState::OnButton1()
{
    // The graph observes the samples, so it has to stop before they are released and cleared, or
    // it would react to their going.
    if (CAnalysisGraphView* pGraph = m_pView ? m_pView->GetGraph() : nullptr)
        pGraph->StopObserving();
    if (m_pSamples)
    {
        m_pSamples->ReleaseAll();
        m_pSamples->Clear();
    }
    // Last on purpose: the event may make the wizard replace this state, so no member may be used
    // after it.
    m_pWizard->OnEvent(CAnalysisWizard::eEventForward);
}

void CReviewState::OnButton3()
{
    // Unlike button 1, this does not release the samples itself; it only quiets the graph and
    // sends the close event.
    if (CAnalysisGraphView* pGraph = m_pView ? m_pView->GetGraph() : nullptr)
        pGraph->StopObserving();
    m_pWizard->OnEvent(CAnalysisWizard::eEventClose);
}

bool CReviewState::Load(std::istream& is)
{
    std::uint16_t uwVersion = 0;
    // The record holds nothing but its version. One that does not match sets the stream's fail
    // bit, so that whoever reads on from the same stream notices it too.
    if (!NStored::ReadU16(is, uwVersion) || uwVersion != eRecordVersion)
    {
        is.setstate(std::ios::failbit);
        return false;
    }
    return true;
}

bool CReviewState::Save(std::ostream& os)
{
    NStored::WriteU16(os, eRecordVersion);
    return static_cast<bool>(os);
}
