#include "servicetestanalysisstate.h"

#include "analysissamplesdata.h"
#include "defaults.h"
#include "instconfigbase.h"
#include "instlog.h"
#include "reportdest.h"
#include "samplelog.h"
#include "scranalysiscond.h"
#include "scranlscript.h"
#include "scrcollecteddata.h"
#include "scrlogmonitor.h"
#include "scrsample.h"
#include "scrscriptbase.h"
#include "wizardheader.h"

namespace
{
TTime64 Now()
{
    return CDefaults::Instance().Now();
}
} // namespace

CServiceTestAnalysisState::CServiceTestAnalysisState(
    CWizzardState* pWizard, std::shared_ptr<CInstConfigBase> pUnit, CScrCommTransport* pChannel,
    CUnitScriptLog* pLogMonitor, std::shared_ptr<CAnalysisSamplesData> pSamples, int iKind,
    CReportDest* pReportDest, SHooks hooks)
    : CScrAnlMon(pWizard, std::move(pUnit), pChannel, std::move(pSamples), 0),
      m_pReportDest(pReportDest), m_pLogMonitor(pLogMonitor), m_iKind(iKind),
      m_Hooks(std::move(hooks))
{
}

CServiceTestAnalysisState::~CServiceTestAnalysisState()
{
    if (auto* pMonitor = dynamic_cast<CScrLogMonitor*>(m_pLogMonitor))
        pMonitor->SetScript(nullptr);
    if (m_pLogMonitor)
        m_pLogMonitor->SetSampleLog({});
}

CScrSample* CServiceTestAnalysisState::GetDocument() const
{
    return GetSamples() ? dynamic_cast<CScrSample*>(GetSamples()->GetSample(0).get()) : nullptr;
}

CScrAnlScript* CServiceTestAnalysisState::GetScript() const
{
    CScrSample* pDoc = GetDocument();
    return pDoc ? &pDoc->GetConditions().GetScript() : nullptr;
}

void CServiceTestAnalysisState::ReopenSamples()
{
    if (!GetSamples())
        return;
    GetSamples()->ReleaseAll();
    GetSamples()->RefreshAll(CAnalysisSamplesData::eModeRun);
}

void CServiceTestAnalysisState::ReleaseAndRaise(int iEvent)
{
    if (GetSamples())
        GetSamples()->ReleaseAll();
    // The event may delete this state: nothing may follow it.
    if (m_Hooks.m_fnEvent)
        m_Hooks.m_fnEvent(iEvent);
}

void CServiceTestAnalysisState::LogRunText(unsigned int uiText)
{
    CScrSample* pDoc = GetDocument();
    if (!pDoc)
        return;
    CStr const sText(FormatFromStringId(uiText) % pDoc->GetFileSpec().GetName().Text());
    SDateTime const now(Now());
    pDoc->LogEvent(now, sText);
    if (m_pPanel && m_pPanel->GetInstLog())
        m_pPanel->GetInstLog()->AddAnalysisEntry(now, sText, false);
}

void CServiceTestAnalysisState::SetScriptOnChannel()
{
    CScrSample* pDoc = GetDocument();
    if (!GetChannel() || !pDoc)
        return;
    GetChannel()->SetScriptInfo(pDoc->GetFileSpec().GetCompactText(eScriptTextChars), 1);
    if (auto* pMonitor = dynamic_cast<CScrLogMonitor*>(m_pLogMonitor))
        pMonitor->SetScript(GetScript());
}

void CServiceTestAnalysisState::ClearScriptOnChannel()
{
    if (auto* pMonitor = dynamic_cast<CScrLogMonitor*>(m_pLogMonitor))
        pMonitor->SetScript(nullptr);
    if (GetChannel())
        GetChannel()->ClearScriptNumber();
}

bool CServiceTestAnalysisState::Enter()
{
    m_fFinished = false;
    ReopenSamples();
    CScrSample* pDoc = GetDocument();
    if (!pDoc)
    {
        ReleaseAndRaise(eEventEnd);
        return false;
    }
    // Checked before anything is written: a refused program leaves the document as it was.
    {
        CScrScriptBase program(eProgramSize);
        BuildProgram(program);
        if (program.IsOverflow() || program.IsTooManyTables())
        {
            ShowProgramRefused(program.IsOverflow() ? eTextOverflow : eTextTooManyTables);
            ReleaseAndRaise(eEventBack);
            return false;
        }
    }
    LogRunText(eTextStarted);
    SetScriptOnChannel();
    // Started before its view is set up: set up first, the view showed the buttons of an
    // ended run for a moment, Close among them, which does nothing while a run starts.
    CWizzardState::Start();
    UpdateButtons();
    BindPromptPanel();
    if (!CScrAnlMon::Enter())
    {
        ClearScriptOnChannel();
        EnableRunningButtons(false);
        ReleaseAndRaise(eEventBack);
        return false;
    }
    pDoc->GetCollected().CopyMarkers({});
    pDoc->SetStatus(eStatusRunning);
    pDoc->Save(CFileSpec());
    EnableRunningButtons();
    return true;
}

void CServiceTestAnalysisState::EnableRunningButtons(bool fRunning)
{
    EnableButton(0, !fRunning);
    EnableButton(1, !fRunning);
    EnableButton(3, !fRunning);
    EnableButton(2, fRunning);
}

void CServiceTestAnalysisState::BindPromptPanel()
{
    if (!m_pPanel)
        return;
    m_pPanel->PromptShowWait(this, GetSamples());
    m_pPanel->PromptSetSample(nullptr);
    m_pPanel->PromptSet(GetSamples());
}

void CServiceTestAnalysisState::SetCommands(bool fResume, bool fSkip, bool fSuspend)
{
    if (!m_pPanel)
        return;
    m_pPanel->PromptSetValueA(fResume);
    m_pPanel->PromptSetValueB(fSkip);
    m_pPanel->PromptSetValueC(fSuspend);
}

void CServiceTestAnalysisState::SetPromptPanel(CWizardHeader* pPanel)
{
    m_pPanel = pPanel;
    if (!m_pPanel)
        return;
    BindPromptPanel();
    SetCommands(true, true, true);
}

std::uint32_t CServiceTestAnalysisState::GetScriptFamily()
{
    CScrSample* pDoc = GetDocument();
    return pDoc ? pDoc->GetFamily() : CScrAnlMon::GetScriptFamily();
}

CWnd* CServiceTestAnalysisState::GetPromptParent()
{
    return m_pPanel ? m_pPanel->GetSafeWnd() : CScrAnlMon::GetPromptParent();
}

void CServiceTestAnalysisState::Stop()
{
    m_pView = nullptr;
    if (m_pPanel)
    {
        m_pPanel->PromptResetFields();
        m_pPanel->PromptClear();
    }
    CWizzardState::Stop();
    UpdateButtons();
}

bool CServiceTestAnalysisState::Reattach()
{
    if (!GetChannel())
        return false;
    if (!GetChannel()->IsStatusReceived())
        return AwaitStatus();
    if (GetChannel()->GetRunState() == 0)
        return false;
    ReopenSamples();
    if (!GetDocument())
        return false;
    CWizzardState::Start();
    CScrAnlMon::Reattach();
    GetChannel()->SetScriptState(GetStepCount());
    SetScriptOnChannel();
    // The wizard set the buttons up before the status came: those of an ended run.
    EnableRunningButtons();
    return true;
}

void CServiceTestAnalysisState::OnReattachRefused()
{
    ReleaseAndRaise(eEventEnd);
}

CStr CServiceTestAnalysisState::GetTitle()
{
    return GetUnit() ? GetUnit()->GetTitle() : CStr();
}

CStr CServiceTestAnalysisState::GetPromptText(std::uint16_t uiPrompt)
{
    CScrAnlScript* pScript = GetScript();
    return pScript ? pScript->GetOperatorText(uiPrompt) : CStr();
}

void CServiceTestAnalysisState::BuildProgram(CScrScriptBase& program)
{
    if (CScrAnlScript* pScript = GetScript())
        pScript->Compile(program);
}

std::uint16_t CServiceTestAnalysisState::GetStepCount()
{
    CScrAnlScript* pScript = GetScript();
    return pScript ? pScript->GetCount() : 0;
}

void CServiceTestAnalysisState::OnScriptStarted()
{
    if (CScrSample* pDoc = GetDocument())
        pDoc->GetCollected().SetStartTime(Now());
    SetUnitState(0, eUnitRunning);
    SetCommands(false, true, true);
}

void CServiceTestAnalysisState::OnRunEnded()
{
    if (CScrSample* pDoc = GetDocument())
        pDoc->GetCollected().SetEndTime(Now());
}

void CServiceTestAnalysisState::DescribeInstrument()
{
    CScrSample* pDoc = GetDocument();
    if (!pDoc || !GetUnit())
        return;
    pDoc->GetCollected().SetInstrumentText(
        CStr(FormatFromStringId(eTextInstrument) % GetUnit()->GetUnit() %
             GetUnit()->GetSerial().Text()));
}

void CServiceTestAnalysisState::OnTableBlock(CScrRecBlock const& block, std::uint16_t)
{
    if (CScrSample* pDoc = GetDocument())
        pDoc->GetCollected().MergeBlock(block);
}

void CServiceTestAnalysisState::AttachSampleLog()
{
    CScrSample* pDoc = GetDocument();
    if (m_pLogMonitor && pDoc)
        m_pLogMonitor->SetSampleLog(pDoc->GetSampleLog());
}

void CServiceTestAnalysisState::DetachSampleLog()
{
    if (m_pLogMonitor)
        m_pLogMonitor->SetSampleLog({});
}

void CServiceTestAnalysisState::OnRunFinished()
{
    m_fFinished = true;
    LogRunText(eTextFinished);
    CScrSample* pDoc = GetDocument();
    if (m_iKind != eKindScheduled)
    {
        if (CWizzardHandler* pWizard = dynamic_cast<CWizzardHandler*>(GetDelegate()))
        {
            pWizard->ShowButton(0, true);
            pWizard->ShowButton(1, true);
        }
        SetButtonText(1, CStr(eTextBackCaption));
        EnableButton(0, true);
        EnableButton(1, true);
        EnableButton(3, true);
        EnableButton(2, false);
    }
    ClearScriptOnChannel();
    CFileSpec file;
    if (pDoc)
    {
        pDoc->SetStatus(eStatusAnalysed);
        pDoc->Save(CFileSpec());
        file = pDoc->GetFileSpec();
    }
    SetUnitState(0, eUnitFinished);
    if (m_iKind == eKindScheduled)
    {
        if (m_Hooks.m_fnStartNext)
            m_Hooks.m_fnStartNext();
        return;
    }
    if (m_pReportDest && m_pReportDest->m_fReportActive && !file.IsEmpty())
        CSampleBase::ReportSampleFile(file, *m_pReportDest, false);
}

void CServiceTestAnalysisState::CancelRun()
{
    SetCommands(false, false, false);
    if (GetChannel())
        GetChannel()->Cancel();
    if (GetSamples())
        GetSamples()->SetOneValue(0);
}

void CServiceTestAnalysisState::Suspend()
{
    SetCommands(true, false, false);
    if (GetChannel())
        GetChannel()->Suspend();
}

void CServiceTestAnalysisState::Resume()
{
    SetCommands(false, true, true);
    if (GetChannel())
        GetChannel()->Resume();
}

void CServiceTestAnalysisState::Skip()
{
    if (GetChannel())
        GetChannel()->Skip();
}

bool CServiceTestAnalysisState::GetUnitMark(int, int iUnit)
{
    return iUnit == 0;
}

void CServiceTestAnalysisState::OnButton0()
{
    if (!m_fFinished)
        return;
    if (CScrSample* pDoc = GetDocument())
    {
        pDoc->GetCollected().Clear();
        pDoc->SetStatus(eStatusNotRun);
        pDoc->Save(CFileSpec());
    }
    if (m_Hooks.m_fnEvent)
        m_Hooks.m_fnEvent(eEventRepeat);
}

void CServiceTestAnalysisState::OnButton1()
{
    if (!m_fFinished)
        return;
    if (m_Hooks.m_fnCloseReports)
        m_Hooks.m_fnCloseReports();
    ReleaseAndRaise(eEventBack);
}

void CServiceTestAnalysisState::OnButton2()
{
    if (m_fFinished)
        return;
    SetCommands(false, false, false);
    if (m_pPanel)
        m_pPanel->OpenPrompt(0, eTextCancelPrompt);
}

void CServiceTestAnalysisState::OnButton3()
{
    if (!m_fFinished)
        return;
    if (m_Hooks.m_fnCloseReports)
        m_Hooks.m_fnCloseReports();
    ReleaseAndRaise(eEventEnd);
}
