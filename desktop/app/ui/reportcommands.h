// The file menu's report, export, list and import commands hand the chosen files on; these
// are the pieces they share with the rest of the program.
#pragma once

#include "cstr.h"
#include "datetime.h"
#include "filespec.h"

#include <cstdint>

class CReportDest;
class CWnd;

enum : unsigned int
{
    eReportLogTemplate = 1267,
    eReportTitleText = 1618,
    eExportOkText = 2427,
    eExportTitleText = 1602,
    eOpenReportsTitleText = 1590,
    eListTitleText = 1603,
    eListOkText = 2425,
    eNoReportText = 1568,
    eReplaceFileText = 1502,
    eImportedText = 1790,
    eImportExtraText = 1792,
    eImportFailedText = 1793
};

// Reads the report file and shows it in a report window; says 1568 with the path when the
// file holds no report. True when a window shows it.
bool OpenReportFile(CStr const& sPath);
// Converts sample uwIndex of a data file of another format into a new sample at target
// (which gets "-" and the index in its name when the source holds several); the number of
// samples the source holds, 0 when nothing was imported.
std::uint16_t ImportDataFile(CFileSpec const& source, std::uint16_t uwIndex, CFileSpec& target,
                             CStr& sReport, bool& fChanged, std::uint16_t& uwTypeOut);
// The application number of the name cached as attribute 0 of the file; 0 when none.
int GetApplicationNumber(CFileSpec const& path);
CStr FormatImportFailure(CFileSpec const& source, CFileSpec const& target, CStr const& sExtra);

// The log report dialog as the audit trail runs it: true when accepted, with the chosen
// start. CReportLogDlg unless another is installed (null puts it back).
using TRunReportLogDialog = bool (*)(CWnd* pParent, unsigned int uTemplate,
                                     CReportDest& destination, CStr const& sCaption,
                                     TTime64& tStart);
void SetReportLogDialogRunner(TRunReportLogDialog pfnRun);
