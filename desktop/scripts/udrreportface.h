// What the instrument's script report answers as a report of the sample's report list: its
// name, one item per script result, the slots' titles, the items themselves and the options
// table. The report record holds the state; these work on it.
#pragma once

#include "kynpyscript.h"
#include "udrstate.h"

class CReport;
class CReportDataItemBase;
class CReportModel;
class CReportTypeData;

namespace NKyn::NUDRReport
{
enum : unsigned int
{
    eNameText = 3040,
    eNoResultsText = 2201,
    eSlotText = 3063,
    eTitleText = 3064,
    eScriptText = 3065
};
enum : int
{
    eTitleCount = SUDRState::eSlots
};

CStr GetName();
int GetItemCount(SUDRState const& state);
CStr GetItemName(SUDRState const& state, int iItem);
// A slot's title; text 3062 beyond the five.
CStr GetTitle(SUDRState& state, int iSlot);
// The error table of text 2201 while there are no results; else the item's report items.
CReportDataItemBase* BuildReportItems(CReport& report, SUDRState const& state, int iItem,
                                      CReportModel& model, CReportTypeData* pType,
                                      CReportDataItemBase* pLast);
// Per slot a yes/no row, for an enabled one its title and script, and a blank row.
CReportDataItemBase* AddOptionsTable(SUDRState& state, CReportModel& model, CReportTypeData* pType,
                                     CReportDataItemBase* pLast);
// The run of the report's scripts for its samples (the current one first).
bool RunScripts(CUserDefReportType& type, CReport& report, bool fInteractiveOnly,
                CPyScript::TSamples samples);
} // namespace NKyn::NUDRReport
