/*
 * Puts the run's buttons into the step header: skip, suspend and resume, one report button per
 * sample slot, and a graph button. PromptShowWait supplies the run's owner and samples and makes
 * the buttons on first use; PromptResetFields hides them and forgets the owner. An action button
 * opens a modeless prompt, and its OK calls the owner and then writes the log entries. The action
 * may destroy the header while the prompt is still working, so the two part through ForgetHeader
 * and IsAccepting, and the prompt keeps its own hold on samples and log.
 */
#include "wizardheader.h"

#include "analysissamplesdata.h"
#include "analysisstateinterface.h"
#include "checkfield.h"
#include "dialogfont.h"
#include "instconfigbase.h"
#include "instlog.h"
#include "livegraphinterface.h"
#include "reportdest.h"
#include "samplebase.h"

namespace
{
constexpr std::uint32_t s_uButtonStyle = 0x50010000u; // child, visible, tab stop
constexpr int s_aiActionIds[] = {CWizardHeader::eSkipId, CWizardHeader::eSuspendId,
                                 CWizardHeader::eResumeId};

// Reports of a unit's sample go to the screen, whatever the run's own destination says.
CReportDest const& ScreenDestination()
{
    static CReportDest const s_dest;
    return s_dest;
}
} // namespace

CWizardHeader::CWizardHeader(CWizardFrameBase* pFrame, std::shared_ptr<CInstConfigBase> pConfig,
                             std::shared_ptr<CInstLog> pLog)
    : CWizardHeaderViewBase(pFrame), m_pConfig(std::move(pConfig)), m_pLog(std::move(pLog))
{
}

CWizardHeader::~CWizardHeader()
{
    // A prompt still open holds a plain pointer to this header, so it must be told before the
    // header goes.
    if (CVXFormDialog* pDialog = GetPrompt())
    {
        auto* pPrompt = static_cast<CAnalysisStatePromptBase*>(pDialog);
        pPrompt->ForgetHeader();
        // True when this destructor runs from within the prompt's own OnAccept, for example
        // because cancelling the run closed the frame. Deleting the dialog then would pull it away
        // under its running method, so the owner is made to let go of it first.
        if (pPrompt->IsAccepting())
        {
            // It is acting now and closes itself when done.
            pPrompt->RemoveObserver(m_pPrompt.get());
            m_pPrompt->OnDialogDestroyed();
        }
    }
    m_pPrompt.reset();
}

// Null both when no prompt was opened and when the owner no longer has a dialog.
CVXFormDialog* CWizardHeader::GetPrompt() const
{
    return m_pPrompt ? m_pPrompt->GetDialog() : nullptr;
}

CVXButtonField* CWizardHeader::MakeRunButton(int iId, unsigned int uiText, unsigned int uiBitmap,
                                             int iFactorPercent, bool fVisible)
{
    return MakeRunButton(iId, CStr(uiText), uiBitmap, iFactorPercent, fVisible);
}

// Makes one button and adds it to the layout. A bitmap id of 0 marks a spacer, which gets its
// width from a sample text. Returns null when the header has no window, so callers check before
// adding a handler.
CVXButtonField* CWizardHeader::MakeRunButton(int iId, CStr const& sText, unsigned int uiBitmap,
                                             int iFactorPercent, bool fVisible)
{
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return nullptr;
    bool const fBitmap = m_fBitmapButtons && uiBitmap != 0;
    SRect rect;
    if (fBitmap)
    {
        int const cy = eSystemIconHeight + 3;
        // The width is a percentage of the height in whole pixels: a height of 35 at 150 percent
        // gives 52. Text buttons ignore the percentage and take their width from the text.
        rect = SRect{0, 0, cy * iFactorPercent / 100, cy};
    }
    else
    {
        // A spacer has no text of its own: it keeps the room of eight capitals.
        std::wstring const sMeasured = uiBitmap ? sText.Text() : std::wstring(L"HHHHHHHH");
        rect = SRect{0, 0, pWnd->GetModel().MeasureText(GetDialogFont(), sMeasured) + 8,
                     GetDialogTextMetrics().m_iHeight + 8};
    }
    auto* pButton =
        new CVXButtonField(this, rect, s_uButtonStyle, sText, iId, fBitmap ? uiBitmap : 0u);
    AddLayoutField(pButton, 1);
    pButton->Show(fVisible);
    return pButton;
}

void CWizardHeader::PromptShowWait(CAnalysisStateInterface* pOwner,
                                   std::shared_ptr<CAnalysisSamplesData> pSamples)
{
    // A plain pointer: the owner must stay alive until PromptResetFields or a later call replaces
    // it.
    m_pOwner = pOwner;
    if (m_pOwner)
    {
        // Made once; later calls only show the buttons again.
        if (!m_fActionButtons)
        {
            struct SAction
            {
                int m_iId;
                unsigned int m_uiText;
                unsigned int m_uiBitmap;
            };
            SAction const aActions[] = {{eSkipId, eSkipText, eSkipBitmap},
                                        {eSuspendId, eSuspendText, eSuspendBitmap},
                                        {eResumeId, eResumeText, eResumeBitmap}};
            for (SAction const& a : aActions)
                if (CVXButtonField* p = MakeRunButton(a.m_iId, a.m_uiText, a.m_uiBitmap, 100, true))
                    p->AddHandler(this, &CWizardHeader::OnAction, eEventClick,
                                  static_cast<std::uint32_t>(a.m_iId));
            MakeRunButton(eActionSpacerId, CStr(), 0, 100, false);
            m_fActionButtons = true;
        }
        // The buttons appear disabled on every call with an owner. Each has to be turned on with
        // EnableRunControl once its action is possible.
        for (int iId : s_aiActionIds)
        {
            ShowRunControl(iId, true);
            EnableRunControl(iId, false);
        }
    }
    // Null samples leave the earlier ones and their buttons as they are.
    if (pSamples)
    {
        m_pSamples = pSamples;
        if (!m_fReportButtons)
            CreateReportButtons();
        else
        {
            for (CVXButtonField* p : m_apReportButtons)
                if (p)
                    p->Show(true);
            ShowRunControl(eGraphId, true);
        }
    }
    // Comes last, when all buttons have been made or shown, so that the layout counts them.
    LayoutFields();
}

// Needs m_pSamples, which PromptShowWait sets just before the call.
void CWizardHeader::CreateReportButtons()
{
    std::uint32_t const uSlots = m_pSamples->GetSlotCount();
    bool const fSingle = m_pSamples->IsSingleSlot();
    // Indexed by slot. A slot without a button keeps null, which is why the loops over this list
    // test each entry.
    m_apReportButtons.assign(uSlots, nullptr);
    for (std::uint32_t i = 0; i < uSlots; ++i)
    {
        // A single-slot run gets one button, for the selected slot, and that button keeps the
        // slot's own id.
        if (fSingle && i != m_pSamples->GetSelectedSlot())
            continue;
        CStr const sText =
            uSlots == 1 ? CStr(eSingleReportText) : CStr(FormatFromStringId(eReportText) % (i + 1));
        // Slot 2 of 4 gets the id eFirstReportId + 2 and a text with the number 3. OnReport
        // subtracts the first id to get back to the slot.
        int const iId = eFirstReportId + static_cast<int>(i);
        CVXButtonField* p =
            MakeRunButton(iId, sText, eFirstReportBitmap + static_cast<unsigned int>(i), 150, true);
        if (p)
            p->AddHandler(this, &CWizardHeader::OnReport, eEventClick,
                          static_cast<std::uint32_t>(iId));
        m_apReportButtons[i] = p;
    }
    if (!m_pReportSpacer)
        m_pReportSpacer = MakeRunButton(eReportSpacerId, CStr(), 0, 100, false);
    if (m_fGraphButton && !m_pGraphButton)
    {
        m_pGraphButton = MakeRunButton(eGraphId, eGraphText, eGraphBitmap, 150, true);
        if (m_pGraphButton)
        {
            m_pGraphButton->AddHandler(this, &CWizardHeader::OnGraph, eEventClick, eGraphId);
            // The graph may have been set before this button existed, when EnableRunControl found
            // no field, so its state is taken over here.
            m_pGraphButton->Enable(m_pGraph != nullptr);
        }
    }
    m_fReportButtons = true;
}

// Only changes the samples that later reports and prompts use; the buttons stay as they are.
void CWizardHeader::PromptSet(std::shared_ptr<CAnalysisSamplesData> pSamples)
{
    m_pSamples = std::move(pSamples);
}

void CWizardHeader::PromptResetFields()
{
    // Cleared first: without an owner OpenPrompt opens nothing. Samples and graph are kept.
    m_pOwner = nullptr;
    // Leaves a prompt open that is carrying out its action, since this call may come from that
    // very action.
    ClosePrompt();
    for (int iId : s_aiActionIds)
        ShowRunControl(iId, false);
    // Hidden and not deleted, so the next PromptShowWait can show the same buttons.
    for (CVXButtonField* p : m_apReportButtons)
        if (p)
            p->Hide();
    ShowRunControl(eGraphId, false);
    EnableRunControl(eGraphId, false);
}

// The graph is kept as a plain pointer. Passing null turns the graph button off, and callers
// should do so before the graph goes away.
void CWizardHeader::PromptSetSample(CLiveGraphInterface* pGraph)
{
    m_pGraph = pGraph;
    if (m_pGraph)
        m_pGraph->SetUnit(m_pConfig ? m_pConfig->GetUnit() : 0);
    EnableRunControl(eGraphId, m_pGraph != nullptr);
}

void CWizardHeader::EnableRunControl(int iId, bool fEnable)
{
    // A control that has not been made yet is skipped, so callers need not know which buttons
    // exist.
    if (CVXField* p = FindField(iId))
        p->Enable(fEnable);
}

void CWizardHeader::ShowRunControl(int iId, bool fShow)
{
    if (CVXField* p = FindField(iId))
        p->Show(fShow);
}

void CWizardHeader::OpenPrompt(int iKind, unsigned int uiMessage)
{
    if (!m_pOwner)
        return;
    CStr const sTitle = m_pConfig ? m_pConfig->GetTitle() : CStr();
    CStr const sMessage(FormatFromStringId(uiMessage) % sTitle.Text());
    // The old prompt goes before the new one is built, because the constructor of the new one
    // resets the unit values both would share.
    ClosePrompt();
    auto* pDialog =
        new CAnalysisStatePromptBase(GetSafeWnd(), iKind, sMessage, this, m_pOwner, m_pSamples);
    m_pPrompt = std::make_unique<CModelessOwner>(pDialog);
    if (!m_pPrompt->Create(GetSafeWnd()))
    {
        // When the window cannot be created, the owner is dropped first and the dialog is then
        // deleted here by hand.
        m_pPrompt.reset();
        delete pDialog;
    }
}

void CWizardHeader::ClosePrompt()
{
    auto* pPrompt = static_cast<CAnalysisStatePromptBase*>(GetPrompt());
    // An accepting prompt is still on the call stack and must not be deleted under itself.
    if (pPrompt && pPrompt->IsAccepting())
        return;
    m_pPrompt.reset();
}

// Turns the button into the kind number the prompt works with: 1 suspends, 2 resumes, 3 skips.
// Kind 0, cancelling, is known to the prompt but has no button here.
int CWizardHeader::OnAction(zEvent* pEvent)
{
    switch (static_cast<int>(pEvent->m_nId))
    {
    case eSkipId:
        OpenPrompt(3, eSkipMessage);
        break;
    case eSuspendId:
        OpenPrompt(1, eSuspendMessage);
        break;
    case eResumeId:
        OpenPrompt(2, eResumeMessage);
        break;
    default:
        break;
    }
    return 0;
}

int CWizardHeader::OnReport(zEvent* pEvent)
{
    // Closes an open prompt even when there turns out to be no report to show.
    ClosePrompt();
    if (!m_pSamples)
        return 0;
    auto const uSlot = static_cast<std::uint32_t>(static_cast<int>(pEvent->m_nId) - eFirstReportId);
    // A slot without a sample shows nothing. The shared pointer keeps the sample alive while its
    // report is made.
    if (std::shared_ptr<CSampleBase> pSample = m_pSamples->GetSample(uSlot))
        CSampleBase::ReportSampleFile(pSample->GetFileSpec(), ScreenDestination(), false, true);
    return 0;
}

int CWizardHeader::OnGraph(zEvent*)
{
    if (m_pGraph)
        m_pGraph->Print();
    return 0;
}

// ---------------------------------------------------------------------------------------

CAnalysisStatePromptBase::CAnalysisStatePromptBase(CWnd* pParent, int iKind, CStr const& sMessage,
                                                   CWizardHeader* pHeader,
                                                   CAnalysisStateInterface* pOwner,
                                                   std::shared_ptr<CAnalysisSamplesData> pSamples)
    : CVXFormDialog(pParent,
                    ShowsUnits(iKind, pOwner, pSamples.get()) ? eUnitsTemplate : eMessageTemplate,
                    sMessage),
      m_pHeader(pHeader), m_pOwner(pOwner), m_pSamples(std::move(pSamples)), m_iKind(iKind),
      m_fUnitChecks(ShowsUnits(iKind, pOwner, m_pSamples.get())), m_sMessage(sMessage),
      m_pLog(pHeader ? pHeader->GetInstLog() : nullptr)
{
    // Clears the values of all slots first, so that a tick left from an earlier prompt cannot
    // count as chosen in this one.
    std::uint32_t const uSlots = m_pSamples ? m_pSamples->GetSlotCount() : 0;
    for (std::uint32_t i = 0; i < uSlots; ++i)
        m_pSamples->SetUnitValue(i, 0);
    if (!m_fUnitChecks)
    {
        auto* pText = new CVXStaticField(eMessageId);
        pText->SetText(sMessage);
        AddField(pText);
        return;
    }
    for (std::uint32_t i = 0; i < eCheckCount; ++i)
    {
        // The dialog has a fixed number of boxes. Those beyond the slot count are hidden and tied
        // to m_nSpare, so each field still has a place to write to.
        int const iId = eFirstCheckId + static_cast<int>(i);
        // The prompt values are 16-bit words; the check box writes 0 or 1 into them.
        std::uint16_t* puw = i < uSlots ? m_pSamples->GetUnitValueRef(i) : nullptr;
        auto* pCheck = new CVXCheckField(iId, puw ? reinterpret_cast<short*>(puw) : &m_nSpare);
        pCheck->SetText(CStr(FormatFromStringId(CWizardHeader::eReportText) % (i + 1)));
        AddField(pCheck);
        if (!puw)
        {
            pCheck->Hide();
            continue;
        }
        std::uint16_t const uwState = m_pSamples->GetUnitState(i);
        // Resuming is open only to units in state 2, and suspending only to units that are not in
        // it. A unit without a sample, or in state 0 or 5, is locked for every kind. A locked unit
        // keeps the value 0 set above.
        bool const fLocked = !m_pSamples->GetSample(i) || uwState == 0 || uwState == 5 ||
                             (iKind == 2 && uwState != 2) || (iKind == 1 && uwState == 2);
        if (fLocked)
        {
            pCheck->Disable();
            continue;
        }
        pCheck->Enable(true);
        // The box starts ticked when the owner marks the unit for this kind of action; the user
        // can still change it.
        m_pSamples->SetUnitValue(
            i, m_pOwner && m_pOwner->GetUnitMark(iKind, static_cast<int>(i)) ? 1 : 0);
    }
}

// Decides between the plain message and the unit check boxes. It works from its arguments alone,
// because the constructor needs the answer to pick the template before the base class is built.
bool CAnalysisStatePromptBase::ShowsUnits(int iKind, CAnalysisStateInterface* pOwner,
                                          CAnalysisSamplesData const* pSamples)
{
    if (!pSamples || pSamples->IsSingleSlot())
        return false;
    // Without an owner to ask, or with a kind above 3, the boxes are shown.
    if (iKind > 3 || !pOwner)
        return true;
    switch (iKind)
    {
    case 0:
        return pOwner->AsksUnitsToCancel();
    case 1:
    case 2:
        return pOwner->AsksUnitsToSuspendOrResume();
    default:
        return pOwner->AsksUnitsToSkip();
    }
}

bool CAnalysisStatePromptBase::OnAccept()
{
    // A prompt whose header is gone does nothing more.
    if (!m_pHeader)
        return true;
    // From here to the end, ClosePrompt and the header's destructor leave this dialog alone. Both
    // buttons are disabled so that the action cannot be started twice.
    m_fAccepting = true;
    if (m_pOkField)
        m_pOkField->Disable();
    if (m_pCancelField)
        m_pCancelField->Disable();
    // The action may take the header away; the samples and the log stay for the entries.
    std::shared_ptr<CAnalysisSamplesData> const pSamples = m_pSamples;
    std::uint32_t const uSlots = pSamples ? pSamples->GetSlotCount() : 0;
    bool const fSingle = pSamples && pSamples->IsSingleSlot();
    std::uint32_t const uSelected = fSingle ? pSamples->GetSelectedSlot() : 0;
    // A single slot has no check box, so the owner's mark for it decides the value.
    if (fSingle)
        pSamples->SetUnitValue(
            uSelected,
            m_pOwner && m_pOwner->GetUnitMark(m_iKind, static_cast<int>(uSelected)) ? 1 : 0);
    else if (m_fUnitChecks)
    {
        bool fAny = false;
        for (std::uint32_t i = 0; i < uSlots && !fAny; ++i)
            fAny = pSamples->HasUnitValue(i);
        // No unit ticked means that there is nothing to do: the owner is not called and nothing is
        // logged.
        if (!fAny)
        {
            m_fAccepting = false;
            return true;
        }
    }
    unsigned int uiLog = 0;
    // The header may be gone after any of these calls, so the code below uses only the local
    // samples and members of the dialog itself.
    if (m_pOwner)
        switch (m_iKind)
        {
        case 0:
            m_pOwner->CancelRun();
            if (pSamples)
                pSamples->SetOneValue(1);
            uiLog = eCancelLog;
            break;
        case 1:
            m_pOwner->Suspend();
            uiLog = eSuspendLog;
            break;
        case 2:
            m_pOwner->Resume();
            uiLog = eResumeLog;
            break;
        case 3:
            m_pOwner->Skip();
            uiLog = eSkipLog;
            break;
        default:
            break;
        }
    // Logged after the action. A kind outside 0 to 3 leaves the text id at 0 and so makes no
    // entries.
    if (uiLog != 0 && pSamples)
    {
        if (fSingle)
            AddLogEntries(uiLog, pSamples->GetSample(uSelected).get(), uSelected);
        else
            for (std::uint32_t i = 0; i < uSlots; ++i)
                if (pSamples->HasUnitValue(i))
                    AddLogEntries(uiLog, pSamples->GetSample(i).get(), i);
    }
    m_fAccepting = false;
    return true;
}

void CAnalysisStatePromptBase::AddLogEntries(unsigned int uiText, CSampleBase* pSample,
                                             std::uint32_t uUnit)
{
    if (!pSample)
        return;
    // The text takes the sample's path and the unit's number counted from 1, so index 2 is written
    // as 3.
    CStr const sText(FormatFromStringId(uiText) % pSample->GetFileSpec().GetPath().Text() %
                     (uUnit + 1));
    // One time serves both logs, so the two entries agree. Either log may be absent without
    // affecting the other.
    SDateTime const now;
    if (pSample->GetSampleLog())
        pSample->LogEvent(now, sText);
    if (m_pLog)
        m_pLog->AddAnalysisEntry(now, sText, false);
}
