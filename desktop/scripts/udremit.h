// The report items of one script result, on the main thread after the slot's job ended: a
// graph of its curves, a column table per table, a parameter table per summary section, or
// the error table of a failed run.
#pragma once

#include "udrresults.h"

class CReport;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;

// The first new item goes below pLast (null: at the top); the last item emitted, or pLast
// when nothing was.
CReportDataItemBase* EmitScriptResults(CReport& report, SUDRResultItem const& item,
                                       CReportModel& model, CReportTypeData* pType,
                                       CReportDataItemBase* pLast);
