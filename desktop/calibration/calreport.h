// The calibration report's pieces that other report builders may share: a note text item
// placed below the item before it.
#pragma once

#include "cstr.h"

class CReportDataItemBase;
class CReportTextData;
class CReportTypeData;

// Linked below pPrevious when there is one; read-only, plain text, from nLeft to 775.
CReportTextData* AddNoteTextItem(CReportTypeData* pReportType, CReportDataItemBase* pPrevious,
                                 CStr const& sText, int nLeft, bool bBold, bool bCentred);
