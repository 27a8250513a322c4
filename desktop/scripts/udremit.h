// The report items of one script result, on the main thread after the slot's job ended: a
// graph of its curves, a column table per table, a parameter table per summary section, or
// the error table of a failed run.
#pragma once

#include "udrresults.h"

class CReport;
class CReportDataItemBase;
class CReportGraphData;
class CReportModel;
class CReportTypeData;

// The first new item goes below pLast (null: at the top); the last item emitted, or pLast
// when nothing was.
CReportDataItemBase* EmitScriptResults(CReport& report, SUDRResultItem const& item,
                                       CReportModel& model, CReportTypeData* pType,
                                       CReportDataItemBase* pLast);
// A graph result's axes and curves, with their default colours and markers, into a graph.
void FillScriptGraph(SUDRGraph const& graph, CReportModel& model, CReportGraphData& graphItem);
