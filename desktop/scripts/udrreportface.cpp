#include "udrreportface.h"

#include "parametertable.h"
#include "report.h"
#include "udremit.h"

namespace NKyn::NUDRReport
{
CStr GetName()
{
    return CStr(eNameText);
}

int GetItemCount(SUDRState const& state)
{
    return state.GetResultCount();
}

CStr GetItemName(SUDRState const& state, int iItem)
{
    return state.GetResultName(iItem);
}

CStr GetTitle(SUDRState& state, int iSlot)
{
    if (iSlot < 0 || iSlot >= SUDRState::eSlots)
        return CStr(SUDRConfigBase::eDefaultTitleText);
    return state.GetConfigs()[static_cast<std::size_t>(iSlot)]->m_sTitle;
}

CReportDataItemBase* BuildReportItems(CReport& report, SUDRState const& state, int iItem,
                                      CReportModel& model, CReportTypeData* pType,
                                      CReportDataItemBase* pLast)
{
    if (state.GetResultCount() == 0)
    {
        report.AddError(eNoResultsText);
        return report.DoError(pType, model, pLast);
    }
    return EmitScriptResults(report, state.GetResult(iItem), model, pType, pLast);
}

CReportDataItemBase* AddOptionsTable(SUDRState& state, CReportModel& model, CReportTypeData* pType,
                                     CReportDataItemBase* pLast)
{
    CParameterTable table(pType, &pLast, GetName(), 75, 775, model);
    SUDRState::TConfigs const configs = state.GetConfigs();
    for (int i = 0; i < SUDRState::eSlots; ++i)
    {
        SUDRConfig const& config = *configs[static_cast<std::size_t>(i)];
        table.AddYesNoRow(CStr(MakeFormat(CStr(eSlotText)) % (i + 1)), config.m_bEnabled != 0);
        if (config.m_bEnabled)
        {
            table.AddRowById(eTitleText, config.m_sTitle);
            table.AddRowById(eScriptText, state.GetScripts()->GetName(config.m_nScriptId));
        }
        table.AddBlankRow();
    }
    return table.GetTable();
}

bool RunScripts(CUserDefReportType& type, CReport& report, bool fInteractiveOnly,
                CPyScript::TSamples samples)
{
    SCreateKynScript factory(type.GetState(), std::move(samples));
    return type.RunScripts(report, fInteractiveOnly, factory);
}
} // namespace NKyn::NUDRReport
