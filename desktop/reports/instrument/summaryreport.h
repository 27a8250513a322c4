// NKyn::CSummaryReportDataEdit: the summary report, the first page after a run: for each
// chosen quantity the average over the included cycles, optionally the deviation, the
// coefficient of variation and a pass/fail verdict of the average against two limits, in
// one two-column table, with a note when a value rests on the reference density.
#pragma once

#include "editor.h"
#include "report4170.h"

class CParameterTable;
class CTabPanelContainer;

namespace NKyn
{
class CSummaryReportDataEdit : public CSummaryReportData
{
public:
    enum : unsigned int
    {
        eTextName = 23850,
        eTextFirstHeading = 23851,
        eTextAverage = 23861,
        eTextStdDev = 23862,
        eTextCoefVar = 23863,
        eTextLimits = 23864,
        eTextPass = 23865,
        eTextFail = 23866,
        eTextLimitFlag = 23867,
        eTextLower = 23868,
        eTextUpper = 23869,
        eTextNoConcentration = 23870,
        eTextNoData = 3140,
        eTextNoteEnvelope = 23743,
        eTextNoteOther = 23744
    };
    enum : int
    {
        eFormStandard = 23007,
        eFormAsphalt = 23008
    };

    CSummaryReportDataEdit() { CSummaryReportDataEdit::Clear(); }

    CStr GetName() override { return CStr(static_cast<unsigned int>(eTextName)); }
    int HasEditor() override { return 1; }
    CReportDataItemBase* AddReportParameters(CReportModel& model, CReportTypeData* pReportType,
                                             CExportOptions* pOptions,
                                             CReportDataItemBase* pPrevious) override;
    CReportDataItemBase* BuildReportItems(int iInstance, CSample4170& sample,
                                          CReportTypeData* pReportType, CReportModel& model,
                                          CReportDataItemBase* pPrevious) override;

    // The editor page beside the requesting editor's, or that page brought forward.
    void OpenEditor(CVXBaseView* pOwner) override;

    // The quantity rows into the table; true when pore volume or porosity was written.
    bool BuildSummaryRows(CSample4170& sample, CParameterTable& table);
};

// The summary's page: four boxes and two limits per offered quantity; a quantity's limits
// are open only while its limit test is ticked.
class CSummaryReportEditor : public CVXIEditor
{
public:
    enum : int
    {
        eAverage = 100,
        eStdDev = 110,
        eCoefVar = 120,
        eLimitTest = 130,
        eLowerCaption = 140,
        eLower = 150,
        eLowerUnits = 160,
        eUpperCaption = 170,
        eUpper = 180,
        eUpperUnits = 190
    };

    CSummaryReportEditor(int iTemplateId, CSummaryReportDataEdit& report,
                         CTabPanelContainer* pHost);
};
} // namespace NKyn
