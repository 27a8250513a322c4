// The calibration report's pieces that others share: a note text item placed below the item
// before it, and the cell volume a volume-offset run found, which its wizard shows.
#pragma once

#include "cstr.h"

class CCalVolumeResults;
class CReportDataItemBase;
class CReportTextData;
class CReportTypeData;

// Linked below pPrevious when there is one; read-only, plain text, from nLeft to 775.
CReportTextData* AddNoteTextItem(CReportTypeData* pReportType, CReportDataItemBase* pPrevious,
                                 CStr const& sText, int nLeft, bool bBold, bool bCentred);

// The cell volume a volume-offset run found: the mean over its cycles that count, as the
// report shows it; false when no cycle counts.
bool ZeroRunCellVolume(CCalVolumeResults const& r, bool fReversed, double& dCell);
