// The export options of this instrument, their dialog and the export action of its sample
// files. NKyn::CExportOptions4170 adds three result sections to the six switches of the
// base (the cycle tables, the P1 and the P2 equilibration traces), kept in bits 0-2 of the
// base's extra word, so bits 16-18 of the stored "ExportFlags". The dialog edits options
// the caller owns and puts them back when cancelled; ExportSamples lives for one export.
#pragma once

#include "cycletables.h"
#include "exportoptions.h"
#include "formdialog.h"

#include <memory>
#include <vector>

class CFileSpec;
class CReportDest;

namespace NKyn
{
class CExportOptions4170 : public CExportOptions
{
public:
    enum : int
    {
        eCycleTables = 0,
        eP1Traces = 1,
        eP2Traces = 2
    };

    void UnpackFlags() override;
    void PackFlags() override;
    // Index 0 to 2; any other index is off.
    bool IsResultSectionOn(int iIndex) const;

    bool m_fCycleTables = false;
    bool m_fP1Traces = false;
    bool m_fP2Traces = false;
};

class CExportOptionsEditor : public CMessageFormDlg
{
public:
    enum : int
    {
        eFormWithDestination = 23032,
        eFormWithoutDestination = 23033,
        eConditionsCheck = 120,
        eSampleLogCheck = 124,
        eLabelsCheck = 125,
        eCycleTablesCheck = 200,
        eP1TracesCheck = 201,
        eP2TracesCheck = 202
    };

    // The dialog under the main window on the caller's options, which it edits in place.
    static std::unique_ptr<CExportOptionsEditor> Create(bool fEnableConditions,
                                                        bool fEnableSampleParts,
                                                        CReportDest* pDestination,
                                                        CExportOptions4170& options);

    // Cancel puts the options back as they were when the dialog was made.
    bool OnCancelQuery() override;

private:
    CExportOptionsEditor(int iTemplateId, CExportOptions4170& options);

    CExportOptions4170& m_Options;
    std::unique_ptr<CExportOptions4170> m_pBackup;
};

// What the collected data's tables read of export options; false for other options.
bool ReadCollDataExportFlags(CExportOptions* pOptions, SCollDataExportFlags& flags);

// The reports of the files at the destination, one report model per file that opens; false
// when the user cancelled or there is no main frame. The options argument is not used: the
// instrument's own options are loaded from the settings.
bool ExportSamples(std::vector<CFileSpec> const& files, CReportDest& destination,
                   CExportOptions& unused);
} // namespace NKyn
