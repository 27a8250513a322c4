// NKyn::CSummaryReportDataEdit: the summary report, the first page after a run: for each
// chosen quantity the average over the included cycles, optionally the deviation, the
// coefficient of variation and a pass/fail verdict of the average against two limits, in
// one two-column table, with a note when a value rests on the reference density.
#pragma once

#include "report4170.h"

class CParameterTable;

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

    // The quantity rows into the table; true when pore volume or porosity was written.
    bool BuildSummaryRows(CSample4170& sample, CParameterTable& table);
};
} // namespace NKyn
