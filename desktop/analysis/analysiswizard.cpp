/*
 * Runs the steps of an analysis window as a table of states and events, and stores them so that a
 * run can go on after a restart. The mode picks the table: 0 ends a run in a review, 1 returns to
 * the selection, 2 works through a queue of samples. Forward checks and signs the samples before
 * the run state is made; TakeNextSequenceSample feeds the later entries of the queue.
 * OnStateChanged saves the whole wizard and sets the resume lock, but does nothing while the
 * constructor is loading. ReadBody, WriteBody and GetSize have to agree on one layout.
 */
#include "analysiswizard.h"

#include "accountinfo.h"
#include "accountprompt.h"
#include "analcond4170.h"
#include "analysisstate.h"
#include "appmainwnd.h"
#include "checkfield.h"
#include "comboboxfield.h"
#include "formdialog.h"
#include "instconfig4170.h"
#include "instinitstartup.h"
#include "instrument.h"
#include "instrumentquantities.h"
#include "optionkeys.h"
#include "reportdest.h"
#include "reportdestdlg.h"
#include "sample4170.h"
#include "samplepartfile.h"
#include "samplesdata4170.h"
#include "storedform.h"
#include "wizardheader.h"

namespace
{
// The indent and the line end are part of each problem, so that GetSampleProblems can join several
// by plain appending.
CStr ProblemLine(CStr const& sText)
{
    return CStr(L"  ") + sText + CStr(L"\r\n");
}

bool ConfirmSignedInUser()
{
    return ConfirmUser(GetLoggedInUserName(), GetLoggedInUserDomain(), GetAppMainWnd());
}

void ShowProblemsDialog(CStr const& sText)
{
    CVXPostErrorDlg dlg(GetAppMainWnd(), sText, true, false);
    dlg.RunModal();
}

bool RunDestinationDialog(CReportDest& report, CReportDest& exportDest)
{
    CReportDestDlg dlg(GetAppMainWnd(), report, exportDest);
    if (CVXComboBoxTypedField<std::int16_t>* pContent = dlg.GetContentField())
    {
        // The choice is set up from the export destination alone; the report's own content is not
        // looked at. The flag is true for the entry equal to the current value, so a value above 2
        // flags none.
        std::uint32_t const ulContent = exportDest.m_eContent;
        pContent->AddItemValue(CStr(CAnalysisWizard::eContentFirstText), 0, ulContent == 0);
        pContent->AddItemValue(CStr(CAnalysisWizard::eContentSecondText), 1, ulContent == 1);
        pContent->AddItemValue(CStr(CAnalysisWizard::eContentThirdText), 2, ulContent == 2);
    }
    return dlg.RunModal();
}
} // namespace

CAnalysisWizard::SHooks& CAnalysisWizard::GetHooks()
{
    // The static is filled with the real dialogs on the first call and returned by reference, so a
    // replacement stays in force for every wizard until it is put back.
    static SHooks s_hooks{&ConfirmSignedInUser, &GetCurrentUserText, &ShowProblemsDialog,
                          &RunDestinationDialog};
    return s_hooks;
}

std::unique_ptr<CAnalysisWizard> CAnalysisWizard::Create(std::weak_ptr<CInstrument> pInstrument,
                                                         std::shared_ptr<CInstConfigBase> pUnit,
                                                         std::shared_ptr<CInstLog> pInstLog,
                                                         int nMode)
{
    // The constructor uses pUnit without a test, so a null one must be stopped here. The mode
    // becomes part of the stored id: modes 0 to 2 give 1410 to 1412.
    if (pInstrument.expired() || !pUnit || nMode < 0 || nMode > 2)
        return nullptr;
    return std::unique_ptr<CAnalysisWizard>(
        new CAnalysisWizard(std::move(pInstrument), std::move(pUnit), std::move(pInstLog), nMode));
}

// The base class reads the directory from pUnit first; the parameter is moved into m_pUnit only
// afterwards. The shared objects are made here once and later changed in place, except m_pSamples,
// which can be replaced as a whole.
CAnalysisWizard::CAnalysisWizard(std::weak_ptr<CInstrument> pInstrument,
                                 std::shared_ptr<CInstConfigBase> pUnit,
                                 std::shared_ptr<CInstLog> pInstLog, int nMode)
    : CCoordSubset(GetDocumentFileManager(), pUnit->GetHardwareDir(), eModeEdit, 1,
                   EEditShare::eOwnSegment),
      m_pInstrument(std::move(pInstrument)), m_pUnit(std::move(pUnit)),
      m_pInstLog(std::move(pInstLog)), m_pSamples(std::make_shared<CSamplesData4170>()),
      m_pReportDest(std::make_shared<CReportDest>()),
      m_pExportDest(std::make_shared<CReportDest>()),
      m_pQuickStartMethod(std::make_shared<CFileSpec>()),
      m_pSequence(std::make_shared<TSequence>()), m_nMode(nMode)
{
    Clear();
    ChangeState(nullptr, eNoState, false);
    AddTransitions();
    // The unit's state file may hold only the calibration wizards' parts: then this one starts
    // cleared.
    ConnectAndLoadIfStored(*this);
    // Loading may have rebuilt a run state. The lock is taken directly, because OnStateChanged
    // still ignores calls until m_bLoading is cleared below.
    if (Resume() && IsActive())
        HoldResumeLock(true);
    m_bLoading = false;
    CCoordSubset::Save(CFileSpec());
    CommitIfWritable();
}

CAnalysisWizard::~CAnalysisWizard()
{
    // The state may still look at the samples and the wizard while it goes. A run still in
    // progress keeps its count of the resume lock: the program comes back to it.
    EndState();
}

void CAnalysisWizard::AddTransitions()
{
    AddTransition(eNoState, eEventNext, eSelectState);
    AddTransition(eSelectState, eEventClose, eNoState);
    AddTransition(eSelectState, eEventForward, eAnalysisState);
    // In mode 0 both ways out of a run lead to the review, and from there back to the selection or
    // to the end. The early return keeps the direct way from run to selection out of this mode.
    if (m_nMode == 0)
    {
        AddTransition(eAnalysisState, eEventOther, eReviewState);
        AddTransition(eAnalysisState, eEventForward, eReviewState);
        AddTransition(eReviewState, eEventForward, eSelectState);
        AddTransition(eReviewState, eEventClose, eNoState);
        return;
    }
    // Only a sequence may go from a run straight into another one. This is the event
    // TakeNextSequenceSample returns when it has put the next entry in place.
    if (m_nMode == 2)
        AddTransition(eAnalysisState, eEventNext, eAnalysisState);
    AddTransition(eAnalysisState, eEventForward, eSelectState);
    AddTransition(eAnalysisState, eEventOther, eSelectState);
}

void CAnalysisWizard::SetButtonsOf(std::int16_t nState)
{
    switch (nState)
    {
    case eSelectState:
        ShowButton(0, false);
        ShowButton(1, true);
        SetButtonText(1, CStr(eForwardText));
        // In mode 2 a queued entry is enough: with no open sample but one entry in the queue the
        // button is enabled, because Forward then takes its samples from the queue.
        EnableButton(1, (m_pSamples && m_pSamples->CountOpenSamples() != 0) ||
                            (m_nMode == 2 && !m_pSequence->empty()));
        ShowButton(2, false);
        ShowButton(3, true);
        SetButtonText(3, CStr(eCloseText));
        EnableButton(3, true);
        break;
    case eAnalysisState:
        ShowButton(0, false);
        ShowButton(1, false);
        EnableButton(1, false);
        ShowButton(2, true);
        SetButtonText(2, CStr(eCancelText));
        EnableButton(2, true);
        ShowButton(3, true);
        SetButtonText(3, CStr(eCloseText));
        EnableButton(3, false);
        break;
    case eReviewState:
        ShowButton(0, false);
        EnableButton(0, false);
        ShowButton(1, true);
        SetButtonText(1, CStr(eReviewForwardText));
        EnableButton(1, true);
        ShowButton(2, false);
        EnableButton(2, false);
        ShowButton(3, true);
        EnableButton(3, true);
        break;
    default:
        break;
    }
}

CWizzardState* CAnalysisWizard::CreateState(std::int16_t nId)
{
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    CWizzardState* pState = nullptr;
    switch (nId)
    {
    case eSelectState:
        if (pUnit)
            pUnit->ClearPrompt();
        // Leftover samples are emptied only when none is open and the first has no file name. A
        // set that still names a file is kept for the selection to show.
        if (m_pSamples && m_pSamples->CountOpenSamples() == 0 &&
            m_pSamples->GetFileSpec(0).IsEmpty())
            m_pSamples->Clear();
        pState = NewSelectSamplesState(*this, m_pSamples, m_pUnit, m_nMode);
        break;
    case eAnalysisState:
        if (m_pSamples)
            pState = new CAnalysisState(*this, m_pHeader, m_pSamples, m_pUnit, m_pInstrument);
        break;
    case eReviewState:
        if (m_pSamples)
            pState = new CReviewState(*this, m_pHeader, m_pSamples, m_pUnit, m_pInstrument);
        break;
    default:
        break;
    }
    if ((nId == eAnalysisState || nId == eReviewState) && m_pHeader && m_pHeader->GetStepFrame() &&
        pUnit)
        pUnit->ClearPrompt();
    SetButtonsOf(nId);
    return pState;
}

CVXFrameInterface* CAnalysisWizard::CreateView(CWizzardView* pView)
{
    // The test needs the three state ids to stay consecutive, from eSelectState to eReviewState.
    // Without a current state there is no view, and nothing is saved.
    if (m_nStateId < eSelectState || m_nStateId > eReviewState)
        return nullptr;
    CVXFrameInterface* pContent = CWizzardStateMgr::CreateView(pView);
    SetButtonsOf(m_nStateId);
    OnStateChanged();
    return pContent;
}

void CAnalysisWizard::OnButton1()
{
    Forward();
}

bool CAnalysisWizard::Forward()
{
    if (m_nStateId != eSelectState)
    {
        OnEvent(eEventForward);
        return true;
    }
    if (!m_pSamples)
        return false;
    if (m_nMode == 2)
    {
        if (m_pSequence->empty())
            return false;
        // The front entry becomes the current samples but stays in the queue for now, so that
        // ValidateSamples still checks it along with the rest.
        m_pSamples = std::dynamic_pointer_cast<CSamplesData4170>(m_pSequence->front());
        if (!m_pSamples)
            return false;
    }
    // The samples' windows are closed before the check, so the check comes after any refusal to
    // close. Either failure leaves the wizard in the selection.
    if (!m_pSamples->CloseOpenWindows() || !ValidateSamples())
        return false;
    if (IsOptionKey(eSignInOption))
    {
        SHooks const& hooks = GetHooks();
        // A missing hook counts as a refusal, so with the option set no run starts unless the user
        // has been confirmed.
        if (!hooks.m_pfnConfirmUser || !hooks.m_pfnConfirmUser())
            return false;
        CStr const sUser = hooks.m_pfnCurrentUserText ? hooks.m_pfnCurrentUserText() : CStr();
        StampUser(*m_pSamples, sUser);
        // The front of the queue is the same object as m_pSamples and is already stamped. The
        // others are stamped now, because TakeNextSequenceSample starts them later without asking
        // for the user again.
        for (std::shared_ptr<CAnalysisSamplesData> const& p : *m_pSequence)
            if (p && p != m_pSamples)
                StampUser(*p, sUser);
    }
    // The entry leaves the queue only when the checks and the sign-in have passed. A refusal above
    // leaves the queue as long as it was.
    if (m_nMode == 2)
        m_pSequence->pop_front();
    OnEvent(eEventForward);
    // The new state got the header in its constructor; it is handed over again now that the state
    // is the current one. If the event did not lead to a run, this is left out.
    if (m_nStateId == eAnalysisState)
        SetHeader(m_pHeader);
    return true;
}

void CAnalysisWizard::StampUser(CAnalysisSamplesData& samples, CStr const& sUser)
{
    samples.SetSecondTextOfAll(sUser);
}

void CAnalysisWizard::OnButton3()
{
    if (m_pState)
        return;
    ClearSamples();
    m_pSequence->clear();
    OnStateChanged();
    OnEvent(eEventClose);
}

void CAnalysisWizard::ClearSamples()
{
    if (m_pSamples)
        m_pSamples->Clear();
}

void CAnalysisWizard::Start()
{
    CWizzardStateMgr::Start();
    // The selection is entered directly, not by an event. The unit is marked busy after that, and
    // the last call saves the wizard in its new state.
    ChangeState(CreateState(eSelectState), eSelectState, true);
    m_pUnit->SetBusy();
    OnStateChanged();
}

void CAnalysisWizard::Stop()
{
    if (!m_bLoading)
        HoldResumeLock(false);
    ClearSamples();
    CWizzardHandler::Stop();
    // Called after the samples are emptied, so that the file no longer holds those of the stopped
    // window.
    OnStateChanged();
    if (m_pUnit->IsBusy())
        m_pUnit->ClearBusy();
}

bool CAnalysisWizard::Resume()
{
    if (!m_pState)
        return false;
    auto* pState = dynamic_cast<CAnalysisState*>(m_pState);
    // A run that cannot be taken up, or a state of another kind, falls through to the lines below:
    // the unit is freed and the state dropped, so the wizard begins with no state.
    if (pState && pState->ResumeSaved())
    {
        m_pUnit->SetBusy();
        m_uStatus = eStatusRunning;
        return true;
    }
    if (m_pUnit->IsBusy())
        m_pUnit->ClearBusy();
    m_uStatus = eStatusRunning;
    ChangeState(nullptr, eNoState, false);
    return false;
}

void CAnalysisWizard::OnStateChanged()
{
    if (m_bLoading)
        return;
    // Only a run is taken up after a restart, and only a run makes closing ask: a window that
    // waits in the selection or the review holds no lock.
    HoldResumeLock(m_nStateId == eAnalysisState);
    CCoordSubset::Save(CFileSpec());
    CommitIfWritable();
}

void CAnalysisWizard::HoldResumeLock(bool fHold)
{
    // The lock is counted, and m_fLocked records whether this wizard holds its one count. Repeated
    // calls with the same value change nothing, so OnStateChanged can call this after every step.
    if (fHold == m_fLocked)
        return;
    if (fHold)
        RunOnceLock();
    else
        RunOnceUnlock();
    m_fLocked = fHold;
}

void CAnalysisWizard::SetHeader(CWizardHeader* pHeader)
{
    // The header is kept even when no state can use it yet, because CreateState passes it to the
    // next run or review.
    m_pHeader = pHeader;
    if (m_nStateId == eAnalysisState || m_nStateId == eReviewState)
        if (auto* pCommon = dynamic_cast<CKynStateCommon*>(m_pState))
            pCommon->SetHeader(pHeader);
}

void CAnalysisWizard::Clear()
{
    if (m_pSamples)
        m_pSamples->Clear();
    m_pReportDest->Clear();
    m_pExportDest->Clear();
    m_wInsert = 0;
    *m_pQuickStartMethod = CFileSpec();
    CFileSpec method;
    // The quick-start method is emptied first and filled only if the hook exists and finds a
    // default path; otherwise it stays empty.
    if (auto pfn = CCoordSubset::GetHooks().m_pfnGetDefaultDocumentPath;
        pfn && pfn(CSamplesData4170::eDocType, method))
        *m_pQuickStartMethod = method;
    m_wPauseSequence = 0;
    m_pSequence->clear();
}

std::uint32_t CAnalysisWizard::GetSize()
{
    std::uint32_t ul = 11;
    ul += m_pSamples ? m_pSamples->GetSize() : CSamplesData4170().GetSize();
    ul += m_pReportDest->GetSize() + m_pExportDest->GetSize() + m_pQuickStartMethod->GetSize();
    for (std::shared_ptr<CAnalysisSamplesData> const& p : *m_pSequence)
        ul += p->GetSize();
    // The run's record is counted under the same condition under which WriteBody writes it. If the
    // two differed, the size would not match the bytes.
    if (auto* pState = dynamic_cast<CAnalysisState*>(m_pState);
        pState && m_nStateId == eAnalysisState)
        ul += pState->GetRecordSize();
    return ul;
}

std::int16_t CAnalysisWizard::ReadBody(std::istream& is)
{
    if (!m_pSamples)
        m_pSamples = std::make_shared<CSamplesData4170>();
    // The operands are evaluated from left to right, so their order is the order in the file and
    // must stay that of WriteBody. The first failing read ends the whole load.
    if (!m_pSamples->Read(is) || !m_pReportDest->Read(is) || !m_pExportDest->Read(is) ||
        !NStored::ReadU16(is, m_wInsert) || !m_pQuickStartMethod->Read(is) ||
        !NStored::ReadU16(is, m_wPauseSequence))
        return 0;
    m_pSequence->clear();
    std::uint32_t ulCount = 0;
    if (!NStored::ReadU32(is, ulCount))
        return 0;
    // Every entry takes bytes; a count beyond them fails at the first missing one.
    for (std::uint32_t i = 0; i < ulCount; ++i)
    {
        auto p = std::make_shared<CSamplesData4170>();
        if (!p->Read(is))
            return 0;
        m_pSequence->push_back(std::move(p));
    }
    std::uint16_t uwState = 0;
    if (!NStored::ReadU16(is, uwState))
        return 0;
    // Only a run is rebuilt. A stored selection or review comes back as no state, which is not a
    // failure: the samples and the queue read above are kept.
    if (uwState != static_cast<std::uint16_t>(eAnalysisState))
    {
        ChangeState(nullptr, eNoState, false);
        return is ? 1 : 0;
    }
    // The state has to exist before its record, since the record is read into it. CreateState
    // needs the samples read above, and a record that fails takes the new state away again.
    auto* pState = static_cast<CAnalysisState*>(CreateState(eAnalysisState));
    ChangeState(pState, eAnalysisState, false);
    if (!pState || !pState->ReadRecord(is))
    {
        ChangeState(nullptr, eNoState, false);
        return 0;
    }
    return is ? 1 : 0;
}

std::int16_t CAnalysisWizard::WriteBody(std::ostream& os)
{
    // Missing samples are written as an empty set, because ReadBody expects a set at this place
    // before the destinations.
    if (m_pSamples)
        m_pSamples->Write(os);
    else
        CSamplesData4170().Write(os);
    m_pReportDest->Write(os);
    m_pExportDest->Write(os);
    NStored::WriteU16(os, m_wInsert);
    m_pQuickStartMethod->Write(os);
    NStored::WriteU16(os, m_wPauseSequence);
    NStored::WriteU32(os, static_cast<std::uint32_t>(m_pSequence->size()));
    for (std::shared_ptr<CAnalysisSamplesData> const& p : *m_pSequence)
        p->Write(os);
    auto* pState = dynamic_cast<CAnalysisState*>(m_pState);
    // A run without its state object is stored as no run: nothing could take it up.
    std::int16_t const nStored =
        m_nStateId == eAnalysisState && !pState ? std::int16_t{eNoState} : m_nStateId;
    NStored::WriteU16(os, static_cast<std::uint16_t>(nStored));
    if (pState && m_nStateId == eAnalysisState)
        pState->WriteRecord(os);
    return os ? 1 : 0;
}

CVXRadioField* CAnalysisWizard::AddInsertSelector(CVXBaseView& view)
{
    auto const* pConfig = dynamic_cast<CInstConfig4170 const*>(m_pUnit.get());
    return pConfig ? pConfig->CreateCupSelector(m_wInsert, view, eInsertFirstId) : nullptr;
}

CVXCheckField* CAnalysisWizard::AddSequencePauseCheck(CVXBaseView& view)
{
    // The field works on the wizard's own member through this pointer, so the wizard has to
    // outlive the field. The cast changes only the sign of the 16-bit type.
    auto* pField = new CVXCheckField(ePauseCheckId, reinterpret_cast<short*>(&m_wPauseSequence));
    view.AddField(pField);
    return pField;
}

bool CAnalysisWizard::EditDestinations()
{
    // The dialog edits the shared objects themselves, so copies are taken first and assigned back
    // after a cancel. Assigning keeps the objects in place for whoever holds a pointer to them.
    // The result is true in both cases.
    CReportDest const report(*m_pReportDest);
    CReportDest const exportDest(*m_pExportDest);
    SHooks const& hooks = GetHooks();
    if (!hooks.m_pfnEditDestinations ||
        !hooks.m_pfnEditDestinations(*m_pReportDest, *m_pExportDest))
    {
        m_pReportDest->Assign(report);
        m_pExportDest->Assign(exportDest);
    }
    return true;
}

CStr CAnalysisWizard::GetSampleProblems(CAnalysisSamplesData const* pSamples)
{
    // With no usable sample this one line is the whole answer. The later checks add up, so one
    // sample can show method, status and pressure lines together. Only the first sample of the set
    // is checked.
    if (!pSamples || pSamples->CountOpenSamples() == 0)
        return ProblemLine(CStr(eNoSampleText));
    auto const pSample = std::dynamic_pointer_cast<NKyn::CSample4170>(pSamples->GetSample(0));
    if (!pSample)
        return ProblemLine(CStr(eNoSampleText));
    NKyn::CAnalCond4170Data const& cond = pSample->GetAnalysisConditions().GetData();
    auto const* pConfig = dynamic_cast<CInstConfig4170 const*>(m_pUnit.get());
    CStr sText;
    if (pConfig && pConfig->HasOptionBit1() && cond.m_uAnalysisType != NKyn::eAnalStandard)
        sText += ProblemLine(CStr(eMethodText));
    if (pSample->GetStatus() != CSampleBase::eStatusNotAnalysed)
        sText += ProblemLine(CStr(eNotNewText));
    double const dMax = g_fmtKynLowFillPressure.GetMaximum();
    // Without a known configuration the high-pressure exception does not apply and the limit is
    // checked. A pressure equal to the limit passes, and two pressures above it still give one
    // line.
    if ((!pConfig || !pConfig->IsHighPressure()) &&
        (cond.m_PurgeFillPressure.GetValue() > dMax || cond.m_CycleFillPressure.GetValue() > dMax))
    {
        DKynLowFillPressure const max(dMax);
        sText += ProblemLine(CStr(FormatFromStringId(eFillPressureText) % max.GetTextWithUnit(0)));
    }
    return sText;
}

bool CAnalysisWizard::ValidateSamples()
{
    CStr sText;
    if (m_nMode != 2)
        sText = GetSampleProblems(m_pSamples.get());
    else
    {
        if (m_pSequence->empty())
            sText = CStr(eNoSampleText) + CStr(L"\r\n");
        for (std::shared_ptr<CAnalysisSamplesData> const& p : *m_pSequence)
            if (!GetSampleProblems(p.get()).IsEmpty())
                sText += p->GetFileSpec(0).GetFileName() + CStr(L":\r\n");
    }
    if (sText.IsEmpty())
        return true;
    if (SHooks const& hooks = GetHooks(); hooks.m_pfnShowProblems)
        hooks.m_pfnShowProblems(sText);
    return false;
}

int CAnalysisWizard::TakeNextSequenceSample()
{
    if (m_nMode != 2)
        return eEventForward;
    // The finished samples are emptied before any test, so they are gone whether the sequence goes
    // on or ends here.
    ClearSamples();
    std::shared_ptr<CInstrument> const pUnit = m_pInstrument.lock();
    // A pause, an empty queue or a unit with status 3 ends the sequence; entries not yet run stay
    // in the queue. If the unit is already gone, its status is not tested.
    if (m_wPauseSequence || m_pSequence->empty() || (pUnit && pUnit->GetOperationStatus() == 3))
        return eEventForward;
    // The entry was checked at the start, but it may have changed since then. One with problems
    // stays at the front of the queue, and the wizard returns to the selection without a message.
    if (!GetSampleProblems(m_pSequence->front().get()).IsEmpty())
        return eEventForward;
    auto pNext = std::dynamic_pointer_cast<CSamplesData4170>(m_pSequence->front());
    if (!pNext)
        return eEventForward;
    m_pSamples = std::move(pNext);
    if (!m_pSamples->CloseOpenWindows())
        return eEventForward;
    m_pSequence->pop_front();
    // Saved after the entry has left the queue, so that a restart does not find it both as the
    // current samples and as one still to run.
    OnStateChanged();
    return eEventNext;
}
