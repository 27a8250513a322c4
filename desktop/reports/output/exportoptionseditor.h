// The options of an export or of a report of several files, with the destination they go
// to, in one dialog: six checks on the switches and the destination's report fields.
// Without the all-switches flag only the first (125) and the sixth (121) can be changed;
// the sixth follows the third (120) with the switch-5 flag and is disabled without it.
// Cancel leaves the destination and the options as the dialog left them: the caller of
// RunExportOptionsDialog keeps a copy where that matters.
#pragma once

#include "exportoptions.h"
#include "formdialog.h"
#include "reportdest.h"

class CExportOptionsEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eSwitch0Id = 125,
        eSwitch1Id = 124,
        eSwitch2Id = 120,
        eSwitch3Id = 122,
        eSwitch4Id = 123,
        eSwitch5Id = 121,
        eFilesForm = 1128 // the reports of several chosen files
    };

    CExportOptionsEditor(CReportDest& destination, CExportOptions& options, bool fAllSwitches,
                         bool fSwitch5, int iFormId);
};

// Loads the settings into the options and the destination, resets the switches unless
// fUseSettings, runs the dialog (a non-empty caption replaces the form's) and, when accepted
// with fUseSettings, saves the settings. True when accepted.
bool RunExportOptionsDialog(CReportDest& destination, CExportOptions& options, bool fUseSettings,
                            bool fAllSwitches, bool fSwitch5, int iFormId, CStr const& sCaption);
