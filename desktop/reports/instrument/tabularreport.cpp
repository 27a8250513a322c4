// The tabular report's generator and settings listing.
#include "basereporteditor.h"
#include "checkfield.h"
#include "comboboxfield.h"
#include "container.h"
#include "cyclereport.h"
#include "editfield.h"
#include "exportoptions.h"
#include "formtemplate.h"
#include "numspread.h"
#include "optionkeys.h"
#include "parametertable.h"
#include "reportentries4170.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"

#include <boost/format.hpp>

#include <functional>

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eTextColumnKind = 23000,
    eTextCycleHeading = 23700,
    eTextFirstQuantityHeading = 23701,
    eTextElapsedHeading = 23710,
    eTextAsphaltHeading = 23723,
    eTextStatsHeading = 23729,
    eTextAverageHeading = 23730,
    eTextStdDevHeading = 23731,
    eTextCoefVarHeading = 23732,
    eTextFirstStatsLabel = 23733,
    eTextNoteEnvelope = 23743,
    eTextNoteOther = 23744,
    eTextNoConcentration = 23251,
    eTextColumnLabel = 2100,
    eTextAverage = 23861,
    eTextStdDev = 23862,
    eTextCoefVar = 23863
};
enum : int
{
    eMaxKind = 25,
    eCycleKind = 1,
    eElapsedKind = 11,
    eStatsLeft = 175,
    eStatsRight = 675
};

// The quantity behind column kinds 2 to 10 and 12 to 25: the per-cycle values' index
// (below), whether the values are deviations, and the formatter.
struct SKind
{
    int m_iValues;
    bool m_fDeviation;
    TFormatter<double> const* m_pFormatter;
};

// Per-cycle value vectors: P1, P2, then the ten statistics quantities from 2 on.
enum : int
{
    eValuesP1 = 0,
    eValuesP2 = 1,
    eValuesFirstQuantity = 2,
    eValuesCount = 12
};

SKind KindOf(int iKind)
{
    auto quantity = [](int k, bool fDev) {
        return SKind{eValuesFirstQuantity + k, fDev, &CSummaryReportData::GetQuantityFormatter(k)};
    };
    switch (iKind)
    {
    case 2:
    case 12:
        return {eValuesP1, iKind == 12, &g_fmtKynFillPressure};
    case 3:
    case 13:
        return {eValuesP2, iKind == 13, &g_fmtKynFillPressure};
    case 10:
        return quantity(6, false);
    default:
        break;
    }
    if (iKind >= 4 && iKind <= 9)
        return quantity(iKind - 4, false);
    if (iKind >= 14 && iKind <= 19)
        return quantity(iKind - 14, true);
    if (iKind >= 20 && iKind <= 22)
        return quantity(iKind - 13, false);
    return quantity(iKind - 16, true); // 23 to 25
}

unsigned int HeadingOf(int iKind)
{
    if (iKind >= 20)
        return eTextAsphaltHeading + static_cast<unsigned int>(iKind - 20);
    return eTextFirstQuantityHeading + static_cast<unsigned int>(iKind - 2);
}

bool NeedsReferenceNote(int iValues)
{
    return iValues == eValuesFirstQuantity + 3 || iValues == eValuesFirstQuantity + 5;
}

bool IsConcentration(int iKind)
{
    return iKind == 8 || iKind == 18;
}

// Every per-cycle vector of the first data set, each as long as the shorter of its inputs.
std::vector<std::vector<double>> CycleVectors(SCycleValues const& c)
{
    CCalcDensora const& calc = c.m_Calc;
    std::size_t const n = std::min(c.m_P1.Size(), c.m_P2.Size());
    std::vector<double> vT = ToValues(c.m_Temperature);
    if (vT.size() > n)
        vT.resize(n);
    std::vector<std::vector<double>> v(eValuesCount);
    v[eValuesP1] = ToValues(c.m_P1);
    v[eValuesP2] = ToValues(c.m_P2);
    std::function<CCalcDensora::TVector()> const aCompute[] = {
        [&] { return calc.Volume(c.m_P1, c.m_P2); },
        [&] { return calc.Density(c.m_P1, c.m_P2); },
        [&] { return calc.SpecificGravity(c.m_P1, c.m_P2, c.m_Temperature); },
        [&] { return calc.TotalPoreVolume(c.m_P1, c.m_P2); },
        [&] { return calc.TotalSolidsConcentration(c.m_P1, c.m_P2); },
        [&] { return calc.PercentPorosity(c.m_P1, c.m_P2); },
        [&] { return CCalcDensora::TVector(); },
        [&] { return calc.AsphaltVolume60F(c.m_P1, c.m_P2, c.m_Temperature); },
        [&] { return calc.AsphaltDensity60F(c.m_P1, c.m_P2, c.m_Temperature); },
        [&] { return calc.AsphaltSpecificGravity60F(c.m_P1, c.m_P2, c.m_Temperature); },
    };
    for (int k = 0; k < 10; ++k)
        v[static_cast<std::size_t>(eValuesFirstQuantity + k)] =
            k == 6 ? vT : ToValues(aCompute[k]());
    return v;
}

void FillColumn(CColumnTable& table, int iColumn, int iKind, SCycleValues const& c,
                std::vector<std::vector<double>> const& vectors, bool& fReference)
{
    auto heading = [&](CStr const& sHeading, int nWidth)
    {
        table.SetColumnHeading(iColumn, sHeading);
        if (STableColumnInfo* pInfo = table.GetColumnInfo(iColumn))
        {
            pInfo->m_nWidth = nWidth;
            pInfo->SetAlignment(STableColumnInfo::eAlignRight);
        }
    };
    if (iKind == eCycleKind)
    {
        heading(TextOf(eTextCycleHeading), 50);
        for (std::size_t i = 0; i < c.m_P1.Size(); ++i)
        {
            bool const fExcluded = i < c.m_Excluded.size() && c.m_Excluded[i] != 0;
            table.AddCellText(iColumn,
                              CStr(boost::wformat(L"%6d%s") % (i + 1) % (fExcluded ? L"*" : L"")));
        }
        return;
    }
    if (iKind == eElapsedKind)
    {
        heading(TextOf(eTextElapsedHeading), 100);
        for (std::uint32_t ul : c.m_Elapsed)
            table.AddCellText(iColumn, ElapsedTimeText(ul));
        return;
    }
    SKind const kind = KindOf(iKind);
    TFormatter<double> const& f = *kind.m_pFormatter;
    heading(CStr(FormatFromStringId(HeadingOf(iKind)) % f.GetUnitLabel().Text()), 100);
    std::vector<double> const& values = vectors[static_cast<std::size_t>(kind.m_iValues)];
    double const dAverage = kind.m_fDeviation ? NumSpread(values, c.m_Excluded).m_dMean : 0.0;
    for (double d : values)
        table.AddCellText(iColumn, QuantityCellText(f, d - dAverage));
    fReference = fReference || NeedsReferenceNote(kind.m_iValues);
}
} // namespace

CReportDataItemBase* CTabularReportDataEdit::BuildReportItems(int /*iInstance*/,
                                                              CSample4170& sample,
                                                              CReportTypeData* pReportType,
                                                              CReportModel& model,
                                                              CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    std::uint16_t nColumns = 0;
    for (ETableColumn e : m_aeColumn)
        nColumns = static_cast<std::uint16_t>(nColumns + (e != 0 ? 1 : 0));
    SCycleValues const c(sample);
    std::vector<std::vector<double>> const vectors = CycleVectors(c);
    bool const fConcentration = c.m_Calc.CanCalculateTotalSolidsConc();

    CReportDataItemBase* pLast = pPrevious;
    CColumnTable table(pReportType, &pLast, GetName(), nColumns, eLeft, eRight, model);
    pLast = table.GetTable();
    bool fReference = false;
    bool fNoConcentration = false;
    int iColumn = 0;
    for (ETableColumn e : m_aeColumn)
    {
        int const iKind = e;
        if (iKind == 0 || iKind > eMaxKind)
            continue;
        if (IsConcentration(iKind) && !fConcentration)
        {
            fNoConcentration = true;
            continue;
        }
        FillColumn(table, iColumn++, iKind, c, vectors, fReference);
    }

    auto any = [](TFlags const& a)
    { return std::any_of(a.begin(), a.end(), [](std::uint16_t uw) { return uw != 0; }); };
    bool const fA = any(m_anAverage), fS = any(m_anStdDev), fV = any(m_anCoefVar);
    if (fA || fS || fV)
    {
        std::uint16_t const nStats = static_cast<std::uint16_t>(1 + fA + fS + fV);
        CColumnTable stats(pReportType, &pLast, CStr(), nStats, eStatsLeft, eStatsRight, model);
        pLast = stats.GetTable();
        int const iAverage = fA ? 1 : -1;
        int const iStdDev = fS ? 1 + fA : -1;
        int const iCoefVar = fV ? 1 + fA + fS : -1;
        auto heading = [&](int iColumn, unsigned int uiText)
        {
            stats.SetColumnHeading(iColumn, TextOf(uiText));
            if (STableColumnInfo* pInfo = stats.GetColumnInfo(iColumn))
            {
                pInfo->SetAlignment(STableColumnInfo::eAlignLeft);
                pInfo->m_nWidth = iColumn == 0 ? 200 : 100;
            }
        };
        heading(0, eTextStatsHeading);
        heading(iAverage, eTextAverageHeading);
        heading(iStdDev, eTextStdDevHeading);
        heading(iCoefVar, eTextCoefVarHeading);
        for (int k = 0; k < eQuantityCount; ++k)
        {
            std::size_t const u = static_cast<std::size_t>(k);
            if (k == 4 && fNoConcentration)
                continue;
            if (m_anAverage[u] == 0 && m_anStdDev[u] == 0 && m_anCoefVar[u] == 0)
                continue;
            TFormatter<double> const& f = CSummaryReportData::GetQuantityFormatter(k);
            SNumSpread const spread = NumSpread(
                vectors[static_cast<std::size_t>(eValuesFirstQuantity + k)], c.m_Excluded);
            auto cell = [&](int iColumnOf, std::uint16_t uwFlag, double d)
            {
                if (iColumnOf >= 0)
                    stats.AddCellText(iColumnOf, uwFlag != 0 ? QuantityTextWithUnit(f, d) : CStr());
            };
            stats.AddCellText(0, TextOf(eTextFirstStatsLabel + static_cast<unsigned int>(k)));
            cell(iAverage, m_anAverage[u], spread.m_dMean);
            cell(iStdDev, m_anStdDev[u], spread.m_dStdDev);
            cell(iCoefVar, m_anCoefVar[u], spread.m_dCoefVar);
            fReference = fReference || k == 3 || k == 5;
        }
    }
    if (fReference)
    {
        bool const fEnvelope = sample.GetInfo().m_MaterialProperties.m_eDensityType == 0;
        pLast = AddReportNote(*pReportType, TextOf(fEnvelope ? eTextNoteEnvelope : eTextNoteOther),
                              pLast, eLeft, eRight, 50, 0);
    }
    if (fNoConcentration)
        pLast =
            AddReportNote(*pReportType, TextOf(eTextNoConcentration), pLast, eLeft, eRight, 50, 0);
    return pLast;
}

CReportDataItemBase* CTabularReportDataEdit::AddReportParameters(CReportModel& model,
                                                                 CReportTypeData* pReportType,
                                                                 CExportOptions* pOptions,
                                                                 CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    bool const fLabels = !pOptions || pOptions->m_afFlags[CExportOptions::eLabelsFlag];
    CReportDataItemBase* pLast = pPrevious;
    {
        CParameterTable columns(fLabels, pReportType, &pLast, GetName() + m_sNameSuffix, eLeft,
                                eRight, model);
        columns.SetTitle(GetName());
        for (int i = 0; i < eColumnCount; ++i)
        {
            int const iKind = m_aeColumn[static_cast<std::size_t>(i)];
            CStr const sLabel(FormatFromStringId(eTextColumnLabel) % (i + 1));
            columns.AddRow(sLabel, iKind <= eMaxKind
                                       ? TextOf(eTextColumnKind + static_cast<unsigned int>(iKind))
                                       : CStr());
        }
        pLast = columns.GetTable();
    }
    CParameterTable stats(fLabels, pReportType, &pLast, GetName(), eLeft, eRight, model);
    stats.SetTitle(TextOf(eTextStatsHeading));
    for (int k = 0; k < eQuantityCount; ++k)
    {
        std::size_t const u = static_cast<std::size_t>(k);
        stats.AddRowById(eTextFirstStatsLabel + static_cast<unsigned int>(k), CStr());
        stats.AddYesNoRowById(eTextAverage, m_anAverage[u] != 0);
        stats.AddYesNoRowById(eTextStdDev, m_anStdDev[u] != 0);
        stats.AddYesNoRowById(eTextCoefVar, m_anCoefVar[u] != 0);
        stats.AddBlankRow();
    }
    return stats.GetTable();
}

void CTabularReportDataEdit::OpenEditor(CVXBaseView* pOwner)
{
    auto* pEditor = dynamic_cast<Editor*>(pOwner);
    auto* pFrame = pEditor ? dynamic_cast<CContainer*>(pEditor->GetHost()) : nullptr;
    if (!pFrame)
        return;
    int const iTemplate = IsOptionKey(eOptionAsphalt) ? CTabularReportEditor::eFormAsphalt
                                                      : CTabularReportEditor::eFormStandard;
    if (int const iPage = pFrame->FindSubFrame(iTemplate); iPage >= 0)
    {
        pFrame->ShowSubFrame(iPage, 5);
        return;
    }
    if (!HasFormTemplate(pFrame, iTemplate))
        return;
    int const iPage = pFrame->AddSubFrame(pFrame->GetEditorKey(pEditor), pFrame->GetSubset());
    if (CContainer* pPage = pFrame->GetSubFrame(iPage))
    {
        new CTabularReportEditor(iTemplate, pOwner, *this, pPage);
        pFrame->ActivateSubFrame(iPage);
    }
}

namespace
{
// The title is the report's name in the list of the page that opened this one: a committed
// title renames its line there at once, not only when this page closes.
class CTabularTitleField : public CVXTextEditField
{
public:
    CTabularTitleField(CStr* pTitle, CVXBaseView* pOwner)
        : CVXTextEditField(CTabularReportEditor::eTitle, pTitle, CTabularReportData::eAnsiTitle),
          m_pOwner(pOwner)
    {
    }

    bool Commit() override
    {
        bool const fCommitted = CVXTextEditField::Commit();
        if (fCommitted)
            RefreshReportNamesOf(m_pOwner);
        return fCommitted;
    }

private:
    CVXBaseView* m_pOwner;
};
} // namespace

CTabularReportEditor::CTabularReportEditor(int iTemplateId, CVXBaseView* pOwner,
                                           CTabularReportDataEdit& report,
                                           CTabPanelContainer* pHost)
    : CVXIEditor(iTemplateId, pHost, &report, nullptr, CStr()), m_pOwner(pOwner)
{
    SaveUndo();
    AddField(new CTabularTitleField(&report.m_sTitle, pOwner));
    int const nKinds = IsOptionKey(eOptionAsphalt) ? eMaxKind : 19;
    for (int i = 0; i < CTabularReportData::eColumnCount; ++i)
    {
        ETableColumn& eKind = report.m_aeColumn[static_cast<std::size_t>(i)];
        auto* pCombo = new CVXComboBoxTypedField<ETableColumn>(eFirstColumn + i, &eKind);
        for (int v = 0; v <= nKinds; ++v)
            pCombo->AddItemData(TextOf(eTextColumnKind + static_cast<unsigned int>(v)),
                                static_cast<std::uint32_t>(v), v == eKind);
        AddField(pCombo);
    }
    int const nOffered = std::min<int>(GetTabularColumnCount(), CTabularReportData::eQuantityCount);
    for (int i = 0; i < nOffered; ++i)
    {
        std::size_t const u = static_cast<std::size_t>(i);
        AddField(new CVXCheckField(eAverage + i, &report.m_anAverage[u]));
        AddField(new CVXCheckField(eStdDev + i, &report.m_anStdDev[u]));
        AddField(new CVXCheckField(eCoefVar + i, &report.m_anCoefVar[u]));
    }
    BindFields();
    if (CWnd* pWnd = GetWnd())
        for (int i = 0; i < CTabularReportData::eColumnCount; ++i)
            if (CWnd* pLabel = pWnd->GetDlgItem(eFirstColumnLabel + i))
                pLabel->SetWindowText(CStr(FormatFromStringId(eTextColumnLabel) % (i + 1)).Text());
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
}

CTabularReportEditor::~CTabularReportEditor()
{
    // The title may have changed.
    if (m_pOwner)
        m_pOwner->RefreshFields();
    RefreshReportNamesOf(m_pOwner);
}
} // namespace NKyn
