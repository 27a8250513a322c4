// The foam report: the open and closed cells of a foam sample by the foam method of its run.
#include "cyclereport.h"
#include "foamgeometry.h"
#include "numspread.h"
#include "parametertable.h"
#include "reportentries4170.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "sample4170.h"

#include <boost/format.hpp>

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eTextFirstTitle = 23761,
    eTextFirstSet = 23226,
    eTextSecondSet = 23227,
    eTextCycle = 23700,
    eTextP1 = 23701,
    eTextP2 = 23702,
    eTextVolume = 23703,
    eTextDeviation = 23713,
    eTextElapsed = 23710,
    eTextOpenColumn = 23766,
    eTextClosedColumn = 23767,
    eTextStatistics = 23769,
    eTextMassVolume = 23771,
    eTextMassVolumePercent = 23772,
    eTextOpen = 23773,
    eTextClosed = 23774,
    eTextOpenVolume = 23775,
    eTextClosedVolume = 23776,
    eTextClosedB = 23777,
    eTextMassVolumePercentB = 23778,
    eTextChangeP1 = 23779,
    eTextChangePercent = 23780,
    eTextChangeP2 = 23781,
    eTextChangeE = 23782,
    eTextChangePercentE = 23783,
    eTextMassVolumePercentE = 23784,
    eTextNoData = 3140
};
enum : int
{
    eMethodA = 1,
    eMethodB = 2,
    eMethodC = 3,
    eMethodD = 4,
    eMethodE = 5,
    eSecondLeft = 120
};

struct SSpumexColumn
{
    unsigned int m_uiText;
    int m_nWidth;
    TFormatter<double> const* m_pFormatter;
};

SSpumexColumn const s_aSpumexColumnsAC[] = {{eTextCycle, 45, nullptr},
                                            {eTextP1, 93, &g_fmtKynFillPressure},
                                            {eTextP2, 93, &g_fmtKynFillPressure},
                                            {eTextVolume, 93, &g_fmtKynVolume},
                                            {eTextDeviation, 93, &g_fmtKynVolume},
                                            {eTextOpenColumn, 93, nullptr},
                                            {eTextClosedColumn, 93, nullptr},
                                            {eTextElapsed, 93, nullptr}};
SSpumexColumn const s_aSpumexColumnsB[] = {{eTextCycle, 45, nullptr},
                                           {eTextP1, 93, &g_fmtKynFillPressure},
                                           {eTextP2, 93, &g_fmtKynFillPressure},
                                           {eTextVolume, 93, &g_fmtKynVolume},
                                           {eTextDeviation, 93, &g_fmtKynVolume},
                                           {eTextElapsed, 93, nullptr}};
SSpumexColumn const s_aSpumexColumnsDE[] = {{eTextCycle, 45, nullptr},
                                            {eTextP1, 93, &g_fmtKynFillPressure},
                                            {eTextP2, 93, &g_fmtKynFillPressure},
                                            {eTextVolume, 93, &g_fmtKynVolume}};

std::span<SSpumexColumn const> SpumexLayout(int iMethod)
{
    switch (iMethod)
    {
    case eMethodA:
    case eMethodC:
        return s_aSpumexColumnsAC;
    case eMethodB:
        return s_aSpumexColumnsB;
    case eMethodD:
    case eMethodE:
        return s_aSpumexColumnsDE;
    default:
        return {};
    }
}

CStr GetSpumexTitleId(int iMethod)
{
    if (iMethod < eMethodA || iMethod > eMethodE)
        return CStr();
    return TextOf(eTextFirstTitle + static_cast<unsigned int>(iMethod - 1));
}

std::uint16_t GetSpumexColumnCount(int iMethod)
{
    return static_cast<std::uint16_t>(SpumexLayout(iMethod).size());
}

CStr GetSpumexColumnHeading(int iColumn, int iMethod)
{
    std::span<SSpumexColumn const> const layout = SpumexLayout(iMethod);
    if (iColumn < 0 || static_cast<std::size_t>(iColumn) >= layout.size())
        return CStr();
    SSpumexColumn const& c = layout[static_cast<std::size_t>(iColumn)];
    if (!c.m_pFormatter)
        return TextOf(c.m_uiText);
    return CStr(FormatFromStringId(c.m_uiText) % c.m_pFormatter->GetUnitLabel().Text());
}

void SetSpumexColumns(CColumnTable& table, int iMethod)
{
    std::span<SSpumexColumn const> const layout = SpumexLayout(iMethod);
    for (std::size_t i = 0; i < layout.size(); ++i)
    {
        int const iColumn = static_cast<int>(i);
        table.SetColumnHeading(iColumn, GetSpumexColumnHeading(iColumn, iMethod));
        STableColumnInfo* pInfo = table.GetColumnInfo(iColumn);
        if (!pInfo)
            continue;
        pInfo->m_nWidth = layout[i].m_nWidth;
        pInfo->SetAlignment(STableColumnInfo::eAlignRight);
        if (layout[i].m_pFormatter)
        {
            pInfo->m_eFormat = STableColumnInfo::eFixed;
            pInfo->m_nPrecision = layout[i].m_pFormatter->GetFormatSpec().m_iPrecision;
        }
    }
}

void AddCycleNumberColumn(CColumnTable& table, int iColumn, std::vector<unsigned char> const& ex)
{
    if (STableColumnInfo* pInfo = table.GetColumnInfo(iColumn))
        pInfo->SetAlignment(STableColumnInfo::eAlignLeft);
    for (std::size_t i = 0; i < ex.size(); ++i)
        table.AddCellText(iColumn, CStr(boost::wformat(ex[i] != 0 ? L"%6u*" : L"%6u") % (i + 1)));
}

void AddQuantityColumn(CColumnTable& table, int iColumn, TFormatter<double> const& f,
                       std::vector<double> const& v)
{
    for (double d : v)
        table.AddCellText(iColumn, QuantityCellText(f, d));
}

void AddElapsedTimeColumn(CColumnTable& table, int iColumn, std::vector<std::uint32_t> const& v)
{
    for (std::uint32_t ul : v)
        table.AddCellText(iColumn, ElapsedTimeText(ul));
}

void SetVolumeStatisticsText(CReportTextData& text, SNumSpread const& s)
{
    double const dAverage = s.m_nCount == 0 ? 0.0 : s.m_dMean;
    double const dSigma = s.m_nCount == 0 ? 0.0 : s.m_dStdDev;
    text.SetText(CStr(FormatFromStringId(eTextStatistics) %
                      QuantityTextWithUnit(g_fmtKynVolume, dAverage).Text() %
                      QuantityTextWithUnit(g_fmtKynVolume, dSigma).Text()));
}

CStr Percent(double d)
{
    return CStr(boost::wformat(L"%.2f%%") % d);
}

double OpenPercent(double dVg, double dVolume)
{
    return dVg < 1e-9 ? 0.0 : (dVg - dVolume) / dVg * 100;
}

double Share(double dVg, double dVolume)
{
    return dVg < 1e-9 ? 0.0 : dVolume / dVg * 100;
}

// The writers of one foam report; the second table and text only for method B.
struct SSpumexItems
{
    std::unique_ptr<CParameterTable> m_pParameters;
    std::unique_ptr<CColumnTable> m_pFirst;
    CReportTextData* m_pFirstText = nullptr;
    std::unique_ptr<CColumnTable> m_pSecond;
    CReportTextData* m_pSecondText = nullptr;
};

CReportTextData* AddStatisticsText(CReportTypeData& type, CReportDataItemBase* pPrevious)
{
    return AddReportNote(type, CStr(), pPrevious, CReport4170::eLeft, CReport4170::eRight, 25, 0);
}

CReportDataItemBase* CreateSpumexItems(SSpumexItems& items, int iMethod, CReportTypeData& type,
                                       CReportModel& model, CReportDataItemBase* pPrevious)
{
    CReportDataItemBase* pLast = pPrevious;
    items.m_pParameters = std::make_unique<CParameterTable>(
        &type, &pLast, CStr(), CReport4170::eLeft, CReport4170::eRight, model);
    items.m_pParameters->SetTitle(GetSpumexTitleId(iMethod));
    pLast = items.m_pParameters->GetTable();
    items.m_pFirst = std::make_unique<CColumnTable>(
        &type, &pLast, iMethod == eMethodB ? TextOf(eTextFirstSet) : CStr(),
        GetSpumexColumnCount(iMethod), CReport4170::eLeft, CReport4170::eRight, model);
    SetSpumexColumns(*items.m_pFirst, iMethod);
    pLast = items.m_pFirst->GetTable();
    if (iMethod >= eMethodA && iMethod <= eMethodC)
        pLast = items.m_pFirstText = AddStatisticsText(type, pLast);
    if (iMethod == eMethodB)
    {
        items.m_pSecond = std::make_unique<CColumnTable>(&type, &pLast, TextOf(eTextSecondSet),
                                                         GetSpumexColumnCount(eMethodB),
                                                         eSecondLeft, CReport4170::eRight, model);
        SetSpumexColumns(*items.m_pSecond, eMethodB);
        pLast = items.m_pSecond->GetTable();
        pLast = items.m_pSecondText = AddStatisticsText(type, pLast);
    }
    return pLast;
}

// One data set's volumes and their statistics over the included cycles.
struct SSpumexRun
{
    SSpumexRun(CCalcDensora const& calc, CCollectedData4170::SCycleSet const& set)
        : m_vP1(set.m_P1), m_vP2(set.m_P2), m_vVolume(calc.Volume(m_vP1, m_vP2)),
          m_vExcluded(set.m_Exclusion), m_P1(ToValues(m_vP1)), m_P2(ToValues(m_vP2)),
          m_Volume(ToValues(m_vVolume)),
          m_Elapsed(set.m_Elapsed.Data(), set.m_Elapsed.Data() + set.m_Elapsed.Size()),
          m_Excluded(set.m_Exclusion.Data(), set.m_Exclusion.Data() + set.m_Exclusion.Size()),
          m_Spread(NumSpread(m_Volume, m_Excluded))
    {
    }
    double Average() const { return m_Volume.empty() ? 0.0 : m_Spread.m_dMean; }

    CCalcDensoraCore::TVector m_vP1, m_vP2, m_vVolume;
    CNumVector<unsigned char> m_vExcluded;
    std::vector<double> m_P1, m_P2, m_Volume;
    std::vector<std::uint32_t> m_Elapsed;
    std::vector<unsigned char> m_Excluded;
    SNumSpread m_Spread;
};

void AddRunColumns(CColumnTable& table, SSpumexRun const& run)
{
    AddCycleNumberColumn(table, 0, run.m_Excluded);
    AddQuantityColumn(table, 1, g_fmtKynFillPressure, run.m_P1);
    AddQuantityColumn(table, 2, g_fmtKynFillPressure, run.m_P2);
    AddQuantityColumn(table, 3, g_fmtKynVolume, run.m_Volume);
}

void AddDeviationColumn(CColumnTable& table, SSpumexRun const& run)
{
    for (double d : run.m_Volume)
        table.AddCellText(4, QuantityCellText(g_fmtKynVolume, d - run.Average()));
}

SFoamGeometry Geometry(CSample4170 const& sample, bool fCutSurface)
{
    SFoamGeometry g;
    g.m_dPi = 3.141592653589793;
    if (fCutSurface)
        sample.ComputeCutSurface(g);
    else
        sample.ComputeGeometricVolume(g);
    return g;
}

double MassVolume(SFoamGeometry const& g)
{
    return g.m_dExpectedDensity > 0 ? g.m_dSampleMass / g.m_dExpectedDensity : 0.0;
}

// Methods A and C: the cut-cell volume c is 0 for C.
void FillSpumexOpenCells(SSpumexItems& items, CSample4170& sample, bool fCutSurface)
{
    if (!items.m_pParameters || !items.m_pFirst || !items.m_pFirstText)
        return;
    SFoamGeometry const g = Geometry(sample, fCutSurface);
    double const dVg = g.m_dVolume;
    double const dCut = fCutSurface ? g.m_dCutCellVolume : 0.0;
    SSpumexRun const run(MakeReportCalculator(sample), sample.GetCollected().GetAnalysisSet());
    CColumnTable& table = *items.m_pFirst;
    AddRunColumns(table, run);
    AddDeviationColumn(table, run);
    for (double d : run.m_Volume)
    {
        double const dOpen = OpenPercent(dVg, d + dCut);
        table.AddCellNumber(5, dOpen);
        table.AddCellNumber(6, 100 - dOpen);
    }
    AddElapsedTimeColumn(table, 7, run.m_Elapsed);
    SetVolumeStatisticsText(*items.m_pFirstText, run.m_Spread);
    CParameterTable& rows = *items.m_pParameters;
    double const dOpen = OpenPercent(dVg, run.Average() + dCut);
    rows.AddRowById(eTextMassVolume, QuantityTextWithUnit(g_fmtKynVolume, MassVolume(g)));
    rows.AddRowById(eTextMassVolumePercent, Percent(MassVolumePercent(g)));
    rows.AddRowById(eTextOpen, Percent(dOpen));
    rows.AddRowById(eTextClosed, Percent(100 - dOpen));
}

double AddSpumexRunTables(CCalcDensora const& calc, CColumnTable& table, CReportTextData& text,
                          CCollectedData4170::SCycleSet const& set)
{
    SSpumexRun const run(calc, set);
    AddRunColumns(table, run);
    AddDeviationColumn(table, run);
    AddElapsedTimeColumn(table, 5, run.m_Elapsed);
    SetVolumeStatisticsText(text, run.m_Spread);
    return run.Average();
}

void FillSpumexMethodB(SSpumexItems& items, CSample4170& sample)
{
    if (!items.m_pParameters || !items.m_pFirst || !items.m_pFirstText || !items.m_pSecond ||
        !items.m_pSecondText)
        return;
    SFoamGeometry const g = Geometry(sample, false);
    double const dVg = g.m_dVolume;
    CCalcDensora const calc = MakeReportCalculator(sample);
    CCollectedData4170 const& data = sample.GetCollected();
    double const dV1 =
        AddSpumexRunTables(calc, *items.m_pFirst, *items.m_pFirstText, data.GetAnalysisSet());
    double const dV2 =
        AddSpumexRunTables(calc, *items.m_pSecond, *items.m_pSecondText, data.GetRepeatSet());
    double const dClosed = dV1 - dV2 + dV1;
    CParameterTable& rows = *items.m_pParameters;
    rows.AddRowById(eTextOpenVolume, QuantityTextWithUnit(g_fmtKynVolume, dVg - dClosed));
    rows.AddRowById(eTextOpen, Percent(OpenPercent(dVg, dClosed)));
    rows.AddRowById(eTextClosedVolume, QuantityTextWithUnit(g_fmtKynVolume, dClosed));
    rows.AddRowById(eTextClosedB, Percent(Share(dVg, dClosed)));
    rows.AddRowById(eTextMassVolume, QuantityTextWithUnit(g_fmtKynVolume, MassVolume(g)));
    rows.AddRowById(eTextMassVolumePercentB, Percent(MassVolumePercent(g)));
}

void FillSpumexMethodD(SSpumexItems& items, CSample4170& sample)
{
    if (!items.m_pParameters || !items.m_pFirst)
        return;
    SFoamGeometry const g = Geometry(sample, false);
    SSpumexRun const run(MakeReportCalculator(sample), sample.GetCollected().GetAnalysisSet());
    AddRunColumns(*items.m_pFirst, run);
    double const dA = EvaluateCompressibility(run.m_vVolume, run.m_vP1, run.m_vExcluded);
    double const dB = EvaluateCompressibility(run.m_vVolume, run.m_vP2, run.m_vExcluded);
    CParameterTable& rows = *items.m_pParameters;
    rows.AddRowById(eTextChangeP1, QuantityTextWithUnit(g_fmtKynVolume, dA));
    rows.AddRowById(eTextChangePercent, Percent(Share(g.m_dVolume, dA)));
    rows.AddRowById(eTextChangeP2, QuantityTextWithUnit(g_fmtKynVolume, dB));
    rows.AddRowById(eTextChangePercent, Percent(Share(g.m_dVolume, dB)));
}

void FillSpumexMethodE(SSpumexItems& items, CSample4170& sample)
{
    if (!items.m_pParameters || !items.m_pFirst)
        return;
    SFoamGeometry const g = Geometry(sample, false);
    SSpumexRun const run(MakeReportCalculator(sample), sample.GetCollected().GetAnalysisSet());
    AddRunColumns(*items.m_pFirst, run);
    CParameterTable& rows = *items.m_pParameters;
    // Nothing is defined before the third cycle.
    if (run.m_Volume.size() < 3)
    {
        rows.AddRowByIds(eTextChangeE, eTextNoData);
        rows.AddRowByIds(eTextChangePercentE, eTextNoData);
    }
    else
    {
        double const d = run.m_Volume[2] - run.m_Volume[0];
        rows.AddRowById(eTextChangeE, QuantityTextWithUnit(g_fmtKynVolume, d));
        rows.AddRowById(eTextChangePercentE, Percent(Share(g.m_dVolume, d)));
    }
    rows.AddRowById(eTextMassVolumePercentE, Percent(MassVolumePercent(g)));
}
} // namespace

CReportDataItemBase* CReportSpumex::BuildReportItems(int /*iInstance*/, CSample4170& sample,
                                                     CReportTypeData* pReportType,
                                                     CReportModel& model,
                                                     CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    int const iMethod = sample.GetCollected().GetAnalysisType();
    SSpumexItems items;
    CReportDataItemBase* const pLast =
        CreateSpumexItems(items, iMethod, *pReportType, model, pPrevious);
    switch (iMethod)
    {
    case eMethodA:
        FillSpumexOpenCells(items, sample, true);
        break;
    case eMethodB:
        FillSpumexMethodB(items, sample);
        break;
    case eMethodC:
        FillSpumexOpenCells(items, sample, false);
        break;
    case eMethodD:
        FillSpumexMethodD(items, sample);
        break;
    case eMethodE:
        FillSpumexMethodE(items, sample);
        break;
    default:
        break;
    }
    return pLast;
}
} // namespace NKyn
