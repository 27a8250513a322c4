/*
 * Runs the scripts of a report's slots in order and sorts out what went wrong. RunScripts takes
 * configurations and scripts from the shared state, empties the slot's result list and asks the
 * caller's factory for a job when the slot is enabled and its script is known and trusted. A
 * script that was not trusted, was refused or was abandoned leaves an error item in its slot's own
 * list. Errors raised by the scripts are joined and go to the error sink once, after the loop.
 */
#include "udrreporttype.h"

#include "appmainwnd.h"
#include "formdialog.h"
#include "pymanager.h"
#include "report.h"
#include "scripttrust.h"
#include "scriptwait.h"
#include "udrscript.h"

namespace
{
void ShowErrorDialog(CStr const& sErrors)
{
    if (CWnd* pMain = GetAppMainWnd())
    {
        // A modeless dialog outlives this call, so it lives on the heap and is deleted here only
        // when its creation failed.
        auto* pDialog = new CVXPostErrorDlg(pMain, sErrors, true, false);
        if (!pDialog->CreateModeless(pMain))
            delete pDialog;
    }
}

CUserDefReportType::TErrorSink g_pfnErrorSink = &ShowErrorDialog;

void AddErrorItem(CUDRSubReport& results, CStr const& sTitle, CStr const& sText)
{
    auto pOutput = std::make_shared<SUDROutput>();
    pOutput->m_sTitle = sTitle;
    pOutput->m_sErrorText = sText;
    results.AddOutput(pOutput);
}
} // namespace

CUserDefReportType::CUserDefReportType(std::shared_ptr<SUDRState> pState)
    : m_pState(std::move(pState))
{
    // Puts new lists into the state it was given, so a list fetched from the state earlier is no
    // longer the one that runs fill.
    for (int i = 0; i < SUDRState::eSlots; ++i)
        m_pState->SetResults(i, std::make_shared<CUDRSubReport>());
}

void CUserDefReportType::SetErrorSink(TErrorSink pfnSink)
{
    g_pfnErrorSink = pfnSink ? pfnSink : &ShowErrorDialog;
}

bool CUserDefReportType::RunScripts(CReport& report, bool fInteractiveOnly, SCreateScript& factory)
{
    if (!CPyManager::IsPythonUsable())
    {
        report.AddError(s_uNotUsableText);
        return false;
    }
    SUDRState::TConfigs const configs = m_pState->GetConfigs();
    factory.BeginRun();
    CUDRScripts const& scripts = *m_pState->GetScripts();
    CStr sErrors;
    for (int i = 0; i < SUDRState::eSlots; ++i)
    {
        SUDRConfig const& config = *configs[static_cast<std::size_t>(i)];
        // Skipped before the Clear below, so an interactive run keeps the results of the other
        // slots.
        if (fInteractiveOnly && !config.m_bInteractive)
            continue;
        std::shared_ptr<CUDRSubReport> const& pResults = m_pState->GetResults(i);
        // Cleared before the enabled test, so a slot that was switched off ends up empty instead
        // of showing its last run.
        pResults->Clear();
        if (!config.m_bEnabled || !scripts.Holds(config.m_nScriptId))
            continue;
        CStr const sName = scripts.GetName(config.m_nScriptId);
        if (!NScriptTrust::CheckScript(sName, scripts.GetText(config.m_nScriptId)))
        {
            AddErrorItem(*pResults, config.m_sTitle,
                         CStr(MakeFormat(CStr(eUntrustedText)) % sName.Text()));
            continue;
        }
        std::shared_ptr<CUDRScript> const pJob = factory.Create(i, pResults, scripts);
        if (!pJob)
            continue;
        CScriptWait::EOutcome const eOutcome = CScriptWait::Run(pJob);
        if (eOutcome == CScriptWait::eRefused || eOutcome == CScriptWait::eAbandoned)
        {
            unsigned int const uiText = eOutcome == CScriptWait::eRefused
                                            ? CScriptWait::eBusyText
                                            : CScriptWait::eAbandonedText;
            AddErrorItem(*pResults, pJob->GetTitlePrefix(), CStr(uiText));
            continue;
        }
        CStr sError = pJob->GetError();
        // A stopped script may have left no error text; the standard one then stands in for it.
        if (eOutcome == CScriptWait::eStopped && sError.IsEmpty())
            sError = CStr(CScriptWait::eStoppedText);
        if (!sError.IsEmpty())
            sErrors.AppendWithSeparator(sError, CStr(L"\r\n"));
    }
    if (!sErrors.IsEmpty() && g_pfnErrorSink)
        g_pfnErrorSink(sErrors);
    return true;
}
