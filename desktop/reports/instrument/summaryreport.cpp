#include "summaryreport.h"

#include "calcdensora.h"
#include "checkfield.h"
#include "combinedreport.h"
#include "container.h"
#include "cyclereport.h"
#include "exportoptions.h"
#include "formtemplate.h"
#include "numericeditfield.h"
#include "numspread.h"
#include "optionkeys.h"
#include "parametertable.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"
#include "trendplot.h"

#include <functional>
#include <vector>

namespace NKyn
{
bool CSummaryReportDataEdit::BuildSummaryRows(CSample4170& sample, CParameterTable& table)
{
    CCalcDensora const calc = MakeReportCalculator(sample);
    CCollectedData4170::SCycleSet const& set = sample.GetCollected().GetAnalysisSet();
    CCalcDensora::TVector const p1(set.m_P1);
    CCalcDensora::TVector const p2(set.m_P2);
    CCalcDensora::TVector const t(set.m_Temperature);
    std::vector<unsigned char> const excluded(set.m_Exclusion.Data(),
                                              set.m_Exclusion.Data() + set.m_Exclusion.Size());
    // A cycle without a flag counts as included.
    std::uint32_t const nCycles = std::min(p1.Size(), p2.Size());
    bool fNoData = true;
    for (std::uint32_t i = 0; i < nCycles && fNoData; ++i)
        fNoData = i < excluded.size() && excluded[i] != 0;

    std::function<CCalcDensora::TVector()> const aCompute[eQuantityCount] = {
        [&] { return calc.Volume(p1, p2); },
        [&] { return calc.Density(p1, p2); },
        [&] { return calc.SpecificGravity(p1, p2, t); },
        [&] { return calc.TotalPoreVolume(p1, p2); },
        [&] { return calc.TotalSolidsConcentration(p1, p2); },
        [&] { return calc.PercentPorosity(p1, p2); },
        [&]
        {
            CCalcDensora::TVector v(t);
            if (v.Size() > nCycles)
                v.SetDim(nCycles, true);
            return v;
        },
        [&] { return calc.AsphaltVolume60F(p1, p2, t); },
        [&] { return calc.AsphaltDensity60F(p1, p2, t); },
        [&] { return calc.AsphaltSpecificGravity60F(p1, p2, t); },
    };

    bool fReference = false;
    int const nOffered = std::min<int>(GetTabularColumnCount(), eQuantityCount);
    for (int i = 0; i < nOffered; ++i)
    {
        std::size_t const u = static_cast<std::size_t>(i);
        if (m_anAverage[u] == 0 && m_anStdDev[u] == 0 && m_anCoefVar[u] == 0 &&
            m_anLimitTest[u] == 0)
            continue;
        if (i == 3 || i == 5)
            fReference = true;
        if (i == 4 && !calc.CanCalculateTotalSolidsConc())
        {
            table.AddRow(TextOf(eTextFirstHeading + 4) + L":", TextOf(eTextNoConcentration));
            continue;
        }
        std::vector<double> const values = ToValues(aCompute[i]());
        SNumSpread const spread = NumSpread(values, excluded);
        TFormatter<double> const& f = GetLowerLimit(i).GetFormatter();
        CStr const sUnit = f.GetUnitLabel();
        auto const valueText = [&](double d)
        { return fNoData ? TextOf(eTextNoData) : f.FormatUnpadded(d) + L" " + sUnit; };

        table.AddRowById(eTextFirstHeading + static_cast<unsigned int>(i), CStr());
        if (m_anAverage[u] != 0)
            table.AddRowById(eTextAverage, valueText(spread.m_dMean));
        if (m_anStdDev[u] != 0)
            table.AddRowById(eTextStdDev, valueText(spread.m_dStdDev));
        if (m_anCoefVar[u] != 0)
            table.AddRowById(eTextCoefVar, valueText(spread.m_dCoefVar));
        if (m_anLimitTest[u] != 0)
        {
            double const dLower = GetLowerLimit(i).GetValue();
            double const dUpper = GetUpperLimit(i).GetValue();
            CStr const sLabel(FormatFromStringId(eTextLimits) % f.FormatUnpadded(dLower).Text() %
                              f.FormatUnpadded(dUpper).Text() % sUnit.Text());
            bool const fPass = !fNoData && dLower <= spread.m_dMean && spread.m_dMean <= dUpper;
            table.AddRow(sLabel, TextOf(fPass ? eTextPass : eTextFail));
        }
        table.AddBlankRow();
    }
    return fReference;
}

CReportDataItemBase* CSummaryReportDataEdit::BuildReportItems(int /*iInstance*/,
                                                              CSample4170& sample,
                                                              CReportTypeData* pReportType,
                                                              CReportModel& model,
                                                              CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    CReportDataItemBase* pLast = pPrevious;
    bool fReference = false;
    {
        CParameterTable table(pReportType, &pLast, GetName() + m_sNameSuffix, eLeft, eRight, model);
        fReference = BuildSummaryRows(sample, table);
        pLast = table.GetTable();
    }
    if (fReference)
    {
        auto* pNote = static_cast<CReportTextData*>(pReportType->AddTextItem());
        bool const fEnvelope = sample.GetInfo().m_MaterialProperties.m_eDensityType == 0;
        pNote->SetText(TextOf(fEnvelope ? eTextNoteEnvelope : eTextNoteOther));
        pNote->SetRect(SRect{eLeft, 0, eRight, 50}, false);
        pNote->SetReadOnly(true);
        pNote->LinkTo(pLast, 0);
        pLast = pNote;
    }
    return pLast;
}

CReportDataItemBase* CSummaryReportDataEdit::AddReportParameters(CReportModel& model,
                                                                 CReportTypeData* pReportType,
                                                                 CExportOptions* pOptions,
                                                                 CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    bool const fLabels = !pOptions || pOptions->m_afFlags[CExportOptions::eLabelsFlag];
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(fLabels, pReportType, &pLast, GetName() + m_sNameSuffix, eLeft, eRight,
                          model);
    table.SetTitle(GetName());
    int const nOffered = std::min<int>(GetTabularColumnCount(), eQuantityCount);
    for (int i = 0; i < nOffered; ++i)
    {
        std::size_t const u = static_cast<std::size_t>(i);
        table.AddRowById(eTextFirstHeading + static_cast<unsigned int>(i), CStr());
        table.AddYesNoRowById(eTextAverage, m_anAverage[u] != 0);
        table.AddYesNoRowById(eTextStdDev, m_anStdDev[u] != 0);
        table.AddYesNoRowById(eTextCoefVar, m_anCoefVar[u] != 0);
        table.AddYesNoRowById(eTextLimitFlag, m_anLimitTest[u] != 0);
        if (m_anLimitTest[u] != 0)
        {
            table.AddRowById(eTextLower, GetLowerLimit(i).GetTextWithUnit(0));
            table.AddRowById(eTextUpper, GetUpperLimit(i).GetTextWithUnit(0));
        }
    }
    return table.GetTable();
}

void CSummaryReportDataEdit::OpenEditor(CVXBaseView* pOwner)
{
    int const iTemplate = IsOptionKey(eOptionAsphalt) ? eFormAsphalt : eFormStandard;
    OpenReportPage(pOwner, iTemplate,
                   [&](CTabPanelContainer* pPage)
                   { new CSummaryReportEditor(iTemplate, *this, pPage); });
}

CSummaryReportEditor::CSummaryReportEditor(int iTemplateId, CSummaryReportDataEdit& report,
                                           CTabPanelContainer* pHost)
    : CVXIEditor(iTemplateId, pHost, &report, nullptr, CStr())
{
    SaveUndo();
    int const nOffered = std::min<int>(GetTabularColumnCount(), CSummaryReportData::eQuantityCount);
    for (int i = 0; i < nOffered; ++i)
    {
        std::size_t const u = static_cast<std::size_t>(i);
        auto check = [&](int iBase, std::uint16_t* pFlag)
        {
            auto* pField = new CVXCheckField(iBase + i, pFlag);
            AddField(pField);
            return pField;
        };
        check(eAverage, &report.m_anAverage[u]);
        check(eStdDev, &report.m_anStdDev[u]);
        check(eCoefVar, &report.m_anCoefVar[u]);
        CVXCheckField* pLimit = check(eLimitTest, &report.m_anLimitTest[u]);
        auto limit = [&](int iId, int iCaption, int iUnits, TFormattedNumeric<double>& value)
        {
            auto* pField =
                new CVXNumericEditField<double>(iId + i, value, static_cast<unsigned>(iCaption + i),
                                                static_cast<unsigned>(iUnits + i));
            AddField(pField);
            pLimit->EnableWhenChecked(pField, true);
        };
        limit(eLower, eLowerCaption, eLowerUnits, report.GetLowerLimit(i));
        limit(eUpper, eUpperCaption, eUpperUnits, report.GetUpperLimit(i));
    }
    BindFields();
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
}
} // namespace NKyn
