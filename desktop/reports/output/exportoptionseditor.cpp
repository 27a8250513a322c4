/*
 * Binds six checks to the caller's switches and adds the destination's fields to the same dialog.
 * The function that runs it loads the settings first, may put fixed values over them, and stores
 * them again only after an accepted run.
 */
#include "exportoptionseditor.h"

#include "checkfield.h"
#include "mainframebase.h"
#include "reportdestsubeditor.h"

CExportOptionsEditor::CExportOptionsEditor(CReportDest& destination, CExportOptions& options,
                                           bool fAllSwitches, bool fSwitch5, int iFormId)
    : CMessageFormDlg(GetMainFrame() ? GetMainFrame()->GetSafeWnd() : nullptr, iFormId)
{
    // The position is the switch's index in m_afFlags, not the order of the control numbers: the
    // last switch has control 121.
    int const aiIds[CExportOptions::eFlagCount] = {eSwitch0Id, eSwitch1Id, eSwitch2Id,
                                                   eSwitch3Id, eSwitch4Id, eSwitch5Id};
    CVXCheckField* apChecks[CExportOptions::eFlagCount] = {};
    for (std::size_t i = 0; i < CExportOptions::eFlagCount; ++i)
    {
        apChecks[i] = new CVXCheckField(aiIds[i], &options.m_afFlags[i]);
        AddField(apChecks[i]);
    }
    if (!fAllSwitches)
        for (std::size_t i : {1u, 2u, 3u, 4u})
            apChecks[i]->Disable();
    if (fSwitch5)
        apChecks[2]->EnableWhenChecked(apChecks[5], false);
    else
        apChecks[5]->Disable();
    CreateReportDestSubEditor(destination, this);
}

bool RunExportOptionsDialog(CReportDest& destination, CExportOptions& options, bool fUseSettings,
                            bool fAllSwitches, bool fSwitch5, int iFormId, CStr const& sCaption)
{
    // This runs even without fUseSettings. The resets below skip switch 1, so it keeps whatever
    // this load left in it.
    options.LoadSettings(destination);
    if (!fUseSettings)
    {
        options.m_afFlags[0] = true;
        options.m_afFlags[2] = true;
        options.m_afFlags[3] = false;
        options.m_afFlags[4] = false;
        options.m_afFlags[5] = fSwitch5;
        options.m_usExtra = 0;
    }
    CExportOptionsEditor dlg(destination, options, fAllSwitches, fSwitch5, iFormId);
    if (!sCaption.IsEmpty())
        dlg.SetCaption(sCaption);
    if (!dlg.RunModal())
        return false;
    // A run that began with the fixed values does not overwrite the stored settings.
    if (fUseSettings)
        options.SaveSettings(destination);
    return true;
}
