// The equilibration report's generators and settings listing: how each cycle's pressures
// settled, reading by reading, as a table or a graph, or against the overlay samples.
#include "basereporteditor.h"
#include "checkfield.h"
#include "collecteddata4170.h"
#include "container.h"
#include "cyclereport.h"
#include "defaults.h"
#include "exportoptions.h"
#include "formtemplate.h"
#include "graphaxissubeditor.h"
#include "numericeditfield.h"
#include "optionkeys.h"
#include "overlaylist.h"
#include "parametertable.h"
#include "radiofield.h"
#include "reportentries4170.h"
#include "reportgraph.h"
#include "reportitem.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "sampleinfoeditors.h"

#include <boost/format.hpp>

#include <cmath>
#include <limits>
#include <memory>

namespace NKyn
{
namespace
{
enum : unsigned int
{
    eEqTextShortName = 23088,
    eEqTextCycleHeading = 23700,
    eEqTextCurveName = 23053,
    eEqTextSubtitleEvery = 23822,
    eEqTextSubtitleStep = 23823,
    eEqTextXTitle = 23839,
    eEqTextThisSample = 23840,
    eEqTextQuantity = 23826,
    eEqTextTable = 23827,
    eEqTextGraph = 23828,
    eEqTextFirstCycle = 23829,
    eEqTextStep = 23830,
    eEqTextNumber = 23831,
    eEqTextCycles = 23832,
    eEqTextPoints = 23833,
    eEqTextOverlay = 23834,
    eEqTextOverlayMode = 23835,
    eEqTextLines = 23801,
    eEqTextPointsFlag = 23802,
    eEqTextXAuto = 23803,
    eEqTextYAuto = 23804,
    eEqTextRange = 23805,
    eEqTextRangeFormat = 23806
};
enum : int
{
    eEqNoteLeft = 220,
    eEqNoteLinkValue = 12,
    eEqGraphLinkValue = 6,
    eEqColumnWidth = 75,
    eEqXAxisId = 1,
    eEqYAxisId = 2,
    eEqLegendMode = 2
};
enum : std::uint32_t
{
    eEqNoteTable = 23824,
    eEqNoteGraph = 23825
};

TFormatter<double> const& QuantityFormatter(int q)
{
    static TFormatter<double> const* const s_ap[] = {
        &g_fmtKynFillPressure,  &g_fmtKynFillPressure,    &g_fmtKynVolume,
        &g_fmtKynDensity,       &g_fmtKynSpecificGravity, &g_fmtKynPoreVolume,
        &g_fmtKynConcentration, &g_fmtKynPercentPorosity, &g_fmtKynVolume,
        &g_fmtKynDensity,       &g_fmtKynSpecificGravity};
    // A stored quantity outside the list reports the reading itself.
    return *s_ap[q >= 0 && q <= 10 ? q : 0];
}

CStr ShortName(int q)
{
    return TextOf(eEqTextShortName + 2 * static_cast<unsigned int>(q));
}

// Steps through the readings; a step of 0 from a file counts as 1.
std::size_t Step(std::uint16_t uw)
{
    return uw == 0 ? 1 : uw;
}

// The first data set's P1 and temperatures, over the shorter of the two.
struct SCycleInputs
{
    explicit SCycleInputs(CSample4170& sample) : m_Calc(MakeReportCalculator(sample))
    {
        CCollectedData4170::SCycleSet const& set = sample.GetCollected().GetAnalysisSet();
        std::uint32_t const n = std::min(set.m_P1.Size(), set.m_Temperature.Size());
        for (std::uint32_t i = 0; i < n; ++i)
        {
            m_P1.push_back(set.m_P1[i]);
            m_T.push_back(set.m_Temperature[i]);
        }
    }
    CCalcDensora m_Calc;
    std::vector<double> m_P1;
    std::vector<double> m_T;
};

// A new curve with two new data-set columns on axes 1 and 2.
CRSGraphCurveData* AddXYCurve(CReportGraphData& graph, CReportModel& model, CStr const& sName,
                              CDataSetColumn*& pX, CDataSetColumn*& pY)
{
    pX = model.NewDataSetColumn().m_pColumn.get();
    pY = model.NewDataSetColumn().m_pColumn.get();
    if (!pX || !pY)
        return nullptr;
    return graph.AddCurve(sName, pX, eEqXAxisId, pY, eEqYAxisId, nullptr, 0);
}
} // namespace

double PointPoreVolume(CCalcDensora const& calc, double dP1, double dP)
{
    return calc.TotalPoreVolume(dP1, dP);
}

double PointSolidsConcentration(CCalcDensora const& calc, double dP1, double dP)
{
    return calc.TotalSolidsConcentration(dP1, dP);
}

double CEquilReportDataEdit::PointValue(CCalcDensora const& calc, double dP1, double dT,
                                        double dP) const
{
    double d = dP;
    switch (static_cast<int>(m_eQuantity))
    {
    case 2:
        d = calc.Volume(dP1, dP);
        break;
    case 3:
        d = calc.Density(dP1, dP);
        break;
    case 4:
        d = calc.SpecificGravity(dP1, dP, dT);
        break;
    case 5:
        d = PointPoreVolume(calc, dP1, dP);
        break;
    case 6:
        d = PointSolidsConcentration(calc, dP1, dP);
        break;
    case 7:
        d = calc.PercentPorosity(dP1, dP);
        break;
    case 8:
        d = calc.AsphaltVolume60F(dP1, dP, dT);
        break;
    case 9:
        d = calc.AsphaltDensity60F(dP1, dP, dT);
        break;
    case 10:
        d = calc.AsphaltSpecificGravity60F(dP1, dP, dT);
        break;
    default:
        break;
    }
    return QuantityFormatter(m_eQuantity).ToDisplayUnit(d);
}

std::uint16_t CEquilReportDataEdit::GetTraceKind() const
{
    return m_eQuantity == eQuantityP1 ? CCollectedData4170::eKindP1 : CCollectedData4170::eKindP2;
}

std::vector<std::vector<float>> CEquilReportDataEdit::ExtractEquilTraces(std::uint16_t uwKind,
                                                                         CCollectedData4170& data,
                                                                         std::size_t nMax) const
{
    std::vector<std::vector<float>> traces;
    if (!data.HasTraceKinds())
        uwKind = 0;
    std::shared_ptr<CReadSegment> const pReader = data.OpenTraceSegment();
    if (!pReader)
        return traces;
    std::uint32_t uiWanted = m_FirstCycle.GetValue() > 0 ? m_FirstCycle.GetValue() - 1u : 0u;
    std::uint32_t const uiStep = m_CycleStep.GetValue();
    while (traces.size() < nMax)
    {
        SEquilibrationTrace const trace = data.ReadTraceRecord(*pReader, uwKind);
        if (!trace.m_fFound)
            break;
        if (trace.m_uwCycle != uiWanted)
            continue;
        traces.emplace_back(trace.m_Readings.Data(),
                            trace.m_Readings.Data() + trace.m_Readings.Size());
        uiWanted += uiStep;
    }
    return traces;
}

CStr CEquilReportDataEdit::GetShortName() const
{
    return ShortName(m_eQuantity);
}

CReportDataItemBase* CEquilReportDataEdit::BuildEquilTable(CSample4170& sample,
                                                           CReportTypeData& type,
                                                           CReportModel& model,
                                                           CReportDataItemBase* pPrevious)
{
    CCollectedData4170& data = sample.GetCollected();
    if (!data.HasTraceSegment())
        return AddReportNote(type, TextOf(eEqNoteTable), pPrevious, eEqNoteLeft, eRight, 25,
                             eEqNoteLinkValue);
    SCycleInputs const in(sample);
    std::vector<std::vector<float>> traces =
        ExtractEquilTraces(GetTraceKind(), data, m_Cycles.GetValue());
    std::size_t const uiFirst = m_FirstCycle.GetValue() > 0 ? m_FirstCycle.GetValue() - 1u : 0u;
    std::size_t const uiStep = m_CycleStep.GetValue();
    // A trace of a cycle the per-cycle vectors do not reach is not shown.
    while (!traces.empty() && uiFirst + (traces.size() - 1) * uiStep >= in.m_P1.size())
        traces.pop_back();

    CReportDataItemBase* pLast = pPrevious;
    CColumnTable table(&type, &pLast, GetSubtitle(), static_cast<std::uint16_t>(traces.size()),
                       eEqColumnWidth, eRight, model);
    std::size_t nLongest = 0;
    for (std::size_t c = 0; c < traces.size(); ++c)
    {
        int const iColumn = static_cast<int>(c);
        table.SetColumnHeading(
            iColumn, CStr(boost::wformat(L"%s\n %d") % TextOf(eEqTextCycleHeading).Text() %
                          (uiFirst + c * uiStep + 1)));
        if (STableColumnInfo* pInfo = table.GetColumnInfo(iColumn))
        {
            pInfo->m_nWidth = eEqColumnWidth;
            pInfo->SetAlignment(STableColumnInfo::eAlignRight);
        }
        nLongest = std::max(nLongest, traces[c].size());
    }
    for (std::size_t r = 0; r < nLongest; r += Step(m_PointStep.GetValue()))
        for (std::size_t c = 0; c < traces.size(); ++c)
        {
            std::size_t const i = uiFirst + c * uiStep;
            table.AddCellNumber(static_cast<int>(c),
                                r < traces[c].size()
                                    ? PointValue(in.m_Calc, in.m_P1[i], in.m_T[i], traces[c][r])
                                    : std::numeric_limits<double>::quiet_NaN());
        }
    return table.GetTable();
}

CStr CEquilReportDataEdit::GetSubtitle() const
{
    unsigned int const uiText =
        m_PointStep.GetValue() == 1 ? eEqTextSubtitleEvery : eEqTextSubtitleStep;
    return CStr(FormatFromStringId(uiText) % GetShortName().Text() % m_PointStep.GetValue());
}

CReportGraphData* CEquilReportDataEdit::AddEquilGraph(CReportTypeData& type,
                                                      CReportDataItemBase* pPrevious)
{
    auto* pGraph = static_cast<CReportGraphData*>(type.AddGraphItem());
    pGraph->SetRect(SRect{eLeft, 0, eRight, 650}, false);
    if (pPrevious)
        pGraph->LinkTo(pPrevious, eEqGraphLinkValue);
    else
        pGraph->ResetLinks();
    pGraph->SetTitleText(GetName());
    pGraph->m_Legend.m_nMode = eEqLegendMode;
    auto axis = [&](std::uint8_t nKind, std::uint32_t nId, CStr const& sTitle,
                    CGraphAxisOptions const& options)
    {
        CRSGraphAxisData* pAxis = pGraph->AddAxis(nKind, nId, sTitle);
        pAxis->m_bLinear = true;
        pAxis->m_bAutoMin = pAxis->m_bAutoMax = options.m_fAutoRange != 0;
        pAxis->m_dMin = options.m_Minimum.GetValue();
        pAxis->m_dMax = options.m_Maximum.GetValue();
        pAxis->m_bReversed = false;
        pAxis->m_crAxis = 0;
        return pAxis;
    };
    CDefaults::Instance().ApplyHorzGrid(
        *axis(CRSGraphAxisData::eBottom, eEqXAxisId, TextOf(eEqTextXTitle), m_XAxis));
    CStr const sYTitle(boost::wformat(L"%s (%s)") % GetShortName().Text() %
                       QuantityFormatter(m_eQuantity).GetUnitLabel().Text());
    CDefaults::Instance().ApplyVertGrid(
        *axis(CRSGraphAxisData::eLeft, eEqYAxisId, sYTitle, m_YAxis));
    pGraph->SetSubtitleText(GetSubtitle());
    return pGraph;
}

bool CEquilReportDataEdit::AddTraceCurve(std::vector<float> const& trace, double dP1, double dT,
                                         CCalcDensora const& calc, int iOrdinal, CStr const& sName,
                                         CReportGraphData& graph, CReportModel& model)
{
    CDataSetColumn* pX = nullptr;
    CDataSetColumn* pY = nullptr;
    CRSGraphCurveData* pCurve = AddXYCurve(graph, model, sName, pX, pY);
    if (!pCurve)
        return false;
    for (std::size_t i = 0; i < trace.size(); i += Step(m_PointStep.GetValue()))
    {
        pX->AddNumber(static_cast<double>(i));
        pY->AddNumber(PointValue(calc, dP1, dT, trace[i]));
    }
    pCurve->SetSmoothed(false);
    pCurve->SetMarker(1);
    std::uint8_t nType = 3;
    if (m_fLines != 0 && m_fPoints == 0)
        nType = 1;
    else if (m_fLines == 0 && m_fPoints != 0)
        nType = 2;
    pCurve->SetGraphType(nType);
    std::uint32_t const cr = GetDefaultCurveColor(iOrdinal % 16);
    pCurve->SetMarkerColor(cr);
    pCurve->SetLineColor(cr);
    pCurve->SetLineStyle(0);
    return true;
}

CReportDataItemBase*
CEquilReportDataEdit::AddCycleCurves(std::vector<std::vector<float>> const& traces,
                                     CSample4170& sample, CReportTypeData& type,
                                     CReportModel& model, CReportDataItemBase* pPrevious)
{
    SCycleInputs const in(sample);
    CReportGraphData* pGraph = AddEquilGraph(type, pPrevious);
    std::size_t const uiFirst = m_FirstCycle.GetValue() > 0 ? m_FirstCycle.GetValue() - 1u : 0u;
    for (std::size_t n = 0; n < traces.size(); ++n)
    {
        std::size_t const i = uiFirst + n * m_CycleStep.GetValue();
        if (i >= in.m_P1.size())
            break;
        CStr const sName(CStr(eEqTextCurveName).Text() + (boost::wformat(L"%d") % (i + 1)).str());
        if (!AddTraceCurve(traces[n], in.m_P1[i], in.m_T[i], in.m_Calc, static_cast<int>(n), sName,
                           *pGraph, model))
            break;
    }
    pGraph->UpdateAxes();
    return pGraph;
}

CReportDataItemBase* CEquilReportDataEdit::BuildEquilGraph(CSample4170& sample,
                                                           CReportTypeData& type,
                                                           CReportModel& model,
                                                           CReportDataItemBase* pPrevious)
{
    CCollectedData4170& data = sample.GetCollected();
    if (m_eOverlay != eOverlaySamples)
    {
        if (!data.HasTraceSegment())
            return AddReportNote(type, TextOf(eEqNoteGraph), pPrevious, eEqNoteLeft, eRight, 25,
                                 eEqNoteLinkValue);
        return AddCycleCurves(ExtractEquilTraces(GetTraceKind(), data, m_Cycles.GetValue()), sample,
                              type, model, pPrevious);
    }
    auto const* pOptions = dynamic_cast<CReportOptions4170 const*>(sample.GetReportOptions());
    if (!pOptions || pOptions->m_OverlayList.IsEmpty())
        return AddReportNote(type, TextOf(eEqNoteGraph), pPrevious, eEqNoteLeft, eRight, 25,
                             eEqNoteLinkValue);
    CReportGraphData* pGraph = AddEquilGraph(type, pPrevious);
    bool fAny = false;
    auto addFirstTrace = [&](CSample4170& from, int iOrdinal, CStr const& sName)
    {
        if (!from.GetCollected().HasTraceSegment())
            return;
        std::vector<std::vector<float>> const traces =
            ExtractEquilTraces(GetTraceKind(), from.GetCollected(), 1);
        SCycleInputs const in(from);
        if (traces.size() != 1 || in.m_P1.empty())
            return;
        // The first cycle's values, as the instrument's own reports take them.
        fAny = AddTraceCurve(traces[0], in.m_P1[0], in.m_T[0], in.m_Calc, iOrdinal, sName, *pGraph,
                             model) ||
               fAny;
    };
    addFirstTrace(sample, 0,
                  CStr(FormatFromStringId(eEqTextThisSample) % sample.GetInfo().GetTitle().Text()));
    OverlayList const& overlays = pOptions->m_OverlayList;
    for (int k = 0; k < OverlayList::eEntryCount; ++k)
    {
        CStr const& sPath = overlays.m_asFile[static_cast<std::size_t>(k)];
        if (sPath.IsBlank())
            continue;
        CFileSpec const path(sPath);
        if (!path.FileExists())
            continue;
        std::unique_ptr<CCoordSubset> pDoc(CreateSample4170(path, CCoordSubset::eModeReadOnly));
        auto* pOverlay = dynamic_cast<CSample4170*>(pDoc.get());
        if (!pOverlay)
            continue;
        addFirstTrace(*pOverlay, k + 1,
                      CStr(boost::wformat(L"%s: %s") % path.GetName().Text() %
                           pOverlay->GetInfo().GetTitle().Text()));
    }
    pGraph->UpdateAxes();
    if (!fAny)
        return AddReportNote(type, TextOf(eEqNoteGraph), pGraph, eEqNoteLeft, eRight, 25,
                             eEqNoteLinkValue);
    return pGraph;
}

CReportDataItemBase* CEquilReportDataEdit::BuildReportItems(int iInstance, CSample4170& sample,
                                                            CReportTypeData* pReportType,
                                                            CReportModel& model,
                                                            CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    if (iInstance == 0 && m_fTable != 0)
        return BuildEquilTable(sample, *pReportType, model, pPrevious);
    if (m_fGraph == 0)
        return pPrevious;
    return BuildEquilGraph(sample, *pReportType, model, pPrevious);
}

CReportDataItemBase* CEquilReportDataEdit::AddReportParameters(CReportModel& model,
                                                               CReportTypeData* pReportType,
                                                               CExportOptions* pOptions,
                                                               CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    bool const fLabels = !pOptions || pOptions->m_afFlags[CExportOptions::eLabelsFlag];
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(fLabels, pReportType, &pLast, GetName(), eLeft, eRight, model);
    table.AddRowById(eEqTextQuantity, GetShortName());
    table.AddYesNoRowById(eEqTextTable, m_fTable != 0);
    table.AddYesNoRowById(eEqTextGraph, m_fGraph != 0);
    table.AddRowById(eEqTextFirstCycle, m_FirstCycle.FormatUnpadded());
    table.AddRowById(eEqTextStep, CStr(FormatFromStringId(eEqTextNumber) % m_CycleStep.GetValue()));
    table.AddRowById(eEqTextCycles, CStr(FormatFromStringId(eEqTextNumber) % m_Cycles.GetValue()));
    table.AddRowById(eEqTextStep, CStr(FormatFromStringId(eEqTextPoints) % m_PointStep.GetValue()));
    table.AddRowById(eEqTextOverlay,
                     TextOf(eEqTextOverlayMode + static_cast<unsigned int>(m_eOverlay)));
    table.AddYesNoRowById(eEqTextLines, m_fLines != 0);
    table.AddYesNoRowById(eEqTextPointsFlag, m_fPoints != 0);
    auto range =
        [&](unsigned int uiAuto, CGraphAxisOptions const& axis, TFormatter<double> const& f)
    {
        table.AddYesNoRowById(uiAuto, axis.m_fAutoRange != 0);
        if (axis.m_fAutoRange != 0)
            return;
        TFormattedNumeric<double> const lo(f, axis.m_Minimum.GetValue());
        TFormattedNumeric<double> const hi(f, axis.m_Maximum.GetValue());
        table.AddRowById(eEqTextRange,
                         CStr(FormatFromStringId(eEqTextRangeFormat) % lo.FormatUnpadded().Text() %
                              hi.GetTextWithUnit(0).Text()));
    };
    range(eEqTextXAuto, m_XAxis, g_fmtKynMinutes);
    range(eEqTextYAuto, m_YAxis, QuantityFormatter(m_eQuantity));
    return table.GetTable();
}

void CEquilReportDataEdit::RetypeYLimits()
{
    TFormatter<double> const& f = QuantityFormatter(m_eQuantity);
    m_YAxis.SetMinimum(TFormattedNumeric<double>(f, m_YAxis.m_Minimum.GetValue()));
    m_YAxis.SetMaximum(TFormattedNumeric<double>(f, m_YAxis.m_Maximum.GetValue()));
}

void CEquilReportDataEdit::OpenEditor(CVXBaseView* pOwner)
{
    auto* pEditor = dynamic_cast<Editor*>(pOwner);
    auto* pFrame = pEditor ? dynamic_cast<CContainer*>(pEditor->GetHost()) : nullptr;
    if (!pFrame)
        return;
    if (int const iPage = pFrame->FindSubFrame(CEquilReportEditor::eForm); iPage >= 0)
    {
        pFrame->ShowSubFrame(iPage, 5);
        return;
    }
    if (!HasFormTemplate(pFrame, CEquilReportEditor::eForm))
        return;
    int const iPage = pFrame->AddSubFrame(pFrame->GetEditorKey(pEditor), pFrame->GetSubset());
    if (CContainer* pPage = pFrame->GetSubFrame(iPage))
    {
        new CEquilReportEditor(pOwner, *this, pPage);
        pFrame->ActivateSubFrame(iPage);
    }
}

CEquilReportEditor::CEquilReportEditor(CVXBaseView* pOwner, CEquilReportDataEdit& report,
                                       CTabPanelContainer* pHost)
    : CVXIEditor(eForm, pHost, &report, nullptr, CStr()), m_pOwner(pOwner), m_Report(report)
{
    SaveUndo();
    AddField(new CVXNumericEditField<unsigned short>(eFirstCycle, report.m_FirstCycle));
    AddField(new CVXNumericEditField<unsigned short>(eCycleStep, report.m_CycleStep));
    AddField(new CVXNumericEditField<unsigned short>(eCycles, report.m_Cycles));
    AddField(new CVXNumericEditField<unsigned short>(ePointStep, report.m_PointStep));
    m_pQuantity = new CVXComboBoxTypedField<EQuantity>(eQuantity, &report.m_eQuantity);
    int const nLast = IsOptionKey(eOptionAsphalt) ? 10 : 7;
    for (int q = 0; q <= nLast; ++q)
        m_pQuantity->AddItemData(ShortName(q), static_cast<std::uint32_t>(q),
                                 q == report.m_eQuantity);
    AddField(m_pQuantity);
    m_pQuantity->AddHandler(this, &CEquilReportEditor::OnQuantityChange, eEventSelChange, eQuantity,
                            0);
    report.m_XAxis.CreateSubEditor(this, eXAxisBase, false);
    report.m_YAxis.CreateSubEditor(this, eYAxisBase, false);
    AddField(new CVXCheckField(eLines, &report.m_fLines));
    AddField(new CVXCheckField(ePoints, &report.m_fPoints));
    AddField(new CVXCheckField(eTable, &report.m_fTable));
    AddField(new CVXCheckField(eGraph, &report.m_fGraph));
    if (report.m_eOverlay > eOverlaySamples)
        report.m_eOverlay = eOverlayCycles;
    AddField(new CVXRadioField(eOverlayFirst, eOverlayLast, &report.m_eOverlay));
    report.RetypeYLimits();
    // The x limits are times of the equilibration.
    report.m_XAxis.SetMinimum(
        TFormattedNumeric<double>(g_fmtKynEquilTime, report.m_XAxis.m_Minimum.GetValue()));
    report.m_XAxis.SetMaximum(
        TFormattedNumeric<double>(g_fmtKynEquilTime, report.m_XAxis.m_Maximum.GetValue()));
    BindFields();
    SetCaption(report.GetName());
    RefreshOwner();
    if (std::uint16_t uwMask = 0; QueryDocumentStatus(*this, uwMask))
        ApplyLockMask(uwMask, true);
}

CEquilReportEditor::~CEquilReportEditor()
{
    RefreshOwner();
}

void CEquilReportEditor::RefreshOwner()
{
    if (m_pOwner)
        m_pOwner->RefreshFields();
    RefreshReportNamesOf(m_pOwner);
}

int CEquilReportEditor::OnQuantityChange(zEvent*)
{
    int const i = m_pQuantity->GetCurSel();
    if (i < 0)
        return 0;
    m_Report.m_eQuantity = static_cast<EQuantity>(m_pQuantity->GetItemData(i));
    m_Report.RetypeYLimits();
    RefreshFields();
    SetCaption(m_Report.GetName());
    RefreshOwner();
    return 0;
}
} // namespace NKyn
