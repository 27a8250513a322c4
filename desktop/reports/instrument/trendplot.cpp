/*
 * Plots a quantity of a sample's cycles against cycle number, minutes or temperature, and lists
 * the plot's settings in a table. BuildTrendGraph leads the way: SetupTrendAxes comes first
 * because later steps look the axes up by id, then PlotTrendQuantity draws the main quantity, and
 * runs again for overlay files or a second quantity. An STrendCurveMap ties fixed keys to curve
 * positions in one graph, so a later pass with the same map finds its curves again and hides those
 * no longer wanted. Statistics are worked out in stored units and converted where they are
 * plotted, and uwColor passes by reference through the calls to hand out colours in turn.
 */
#include "trendplot.h"

#include "collecteddata4170.h"
#include "cyclereport.h"
#include "defaults.h"
#include "exportoptions.h"
#include "filespec.h"
#include "graphrecords.h"
#include "numpolynomial.h"
#include "numspread.h"
#include "overlaylist.h"
#include "parametertable.h"
#include "reportentries4170.h"
#include "reportgraph.h"
#include "reportmodel.h"
#include "reportoptions4170.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace NKyn
{
namespace
{
using NTrendPlot::EXAxis;
using NTrendPlot::EYAxis;

// eTextXAxis and eTextYAxis are bases: the name of a choice lies at base + 2 * choice, so Y
// quantity 3 has text 23059 + 6 = 23065.
enum : unsigned int
{
    eTextXAxis = 23053,
    eTextYAxis = 23059,
    eTextTrendNoConcentration = 23251,
    eTextSubtitle = 23807,
    eTextName = 23808,
    eTextExcluded = 23810,
    eTextReference = 23811,
    eTextSigma = 23812,
    eTextLimits = 23813,
    eTextNSigma = 23814,
    eTextRange = 23806,
    eTextRangeRow = 23805,
    eTextTrendNoData = 3140
};
// Keys of the curve map. Set k of a keyed plot uses eKeySample + k and its excluded points
// eKeyExcluded + k, so k = 1 gives 6 and 33. k must not pass 26: 5 + 26 = 31 is the last overlay
// key, and 32 already belongs to the excluded points of set 0.
enum : int
{
    eKeyReference = 0,
    eKeyUpperSigma = 1,
    eKeyLowerSigma = 2,
    eKeyLimit1 = 3,
    eKeyLimit2 = 4,
    eKeySample = 5,
    eKeyExcluded = 32,
    eFirstOverlayKey = 6,
    eLastOverlayKey = 31
};
enum : std::uint32_t
{
    eXAxisId = 1,
    eGraphLinkValue = 6
};
enum : std::uint8_t
{
    eMarkerCircle = 1,
    eMarkerExcluded = 2,
    eMarkerNone = 9,
    eTypeLine = 1,
    eTypeMarkers = 2,
    eTypeBoth = 3
};

// Fallback for a choice that has no formatter of its own. It is static because callers receive a
// reference that must outlive the call.
TFormatter<double> const& GenericFormatter()
{
    static TFormatter<double> const s_fmt =
        MakeFixedFormatter(CQuantity(), -1.0e9, 1.0e9, 0.0, 11, 4);
    return s_fmt;
}

// A quantity without a unit keeps its bare name; otherwise "Volume" with the unit "cc" becomes
// "Volume (cc)".
CStr AxisTitle(CStr const& sChoice, TFormatter<double> const& f)
{
    CStr const sUnit = f.GetUnitLabel();
    if (sUnit.IsEmpty())
        return sChoice;
    return sChoice + L" (" + sUnit + L")";
}

// The per-cycle values of quantity eY, as long as the shortest of the vectors it rests on.
std::vector<double> TrendValues(CCollectedData4170::SCycleSet const& set, CCalcDensora const& calc,
                                EYAxis eY, std::size_t n)
{
    using TVector = CCalcDensora::TVector;
    // Local vectors brought to n entries, so that the calculator works on inputs of one length
    // even when the set's own vectors differ.
    TVector p1(set.m_P1);
    TVector p2(set.m_P2);
    TVector t(set.m_Temperature);
    for (TVector* p : {&p1, &p2, &t})
        p->SetDim(static_cast<std::uint32_t>(n), true);
    TVector v;
    switch (eY)
    {
    case NTrendPlot::eYP1:
        v = p1;
        break;
    case NTrendPlot::eYP2:
        v = p2;
        break;
    case NTrendPlot::eYVolume:
        v = calc.Volume(p1, p2);
        break;
    case NTrendPlot::eYDensity:
        v = calc.Density(p1, p2);
        break;
    case NTrendPlot::eYSpecificGravity:
        v = calc.SpecificGravity(p1, p2, t);
        break;
    case NTrendPlot::eYPoreVolume:
        v = calc.TotalPoreVolume(p1, p2);
        break;
    case NTrendPlot::eYConcentration:
        v = calc.TotalSolidsConcentration(p1, p2);
        break;
    case NTrendPlot::eYPorosity:
        v = calc.PercentPorosity(p1, p2);
        break;
    case NTrendPlot::eYTemperature:
        v = t;
        break;
    case NTrendPlot::eYAsphaltVolume:
        v = calc.AsphaltVolume60F(p1, p2, t);
        break;
    case NTrendPlot::eYAsphaltDensity:
        v = calc.AsphaltDensity60F(p1, p2, t);
        break;
    case NTrendPlot::eYAsphaltSpecificGravity:
        v = calc.AsphaltSpecificGravity60F(p1, p2, t);
        break;
    // An unknown quantity leaves v empty and would come out as n zeros below; PlotTrendQuantity
    // returns before that, since such a quantity has no formatter.
    default:
        break;
    }
    // The result has exactly n entries whatever the calculator returned, because the plot loop
    // indexes it up to n. With 8 values and n = 10 the last two are 0; with 12 values the surplus
    // is cut off.
    std::vector<double> values(v.Data(), v.Data() + std::min<std::size_t>(v.Size(), n));
    values.resize(n, 0.0);
    return values;
}

// The colour holds red in its lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
// The automatic colour flag and the use of the style are switched off along with it, so that the
// font carries this colour itself.
void SetColor(SRptFont& font, std::uint32_t cr)
{
    font.m_byRed = static_cast<std::uint8_t>(cr & 0xFF);
    font.m_byGreen = static_cast<std::uint8_t>((cr >> 8) & 0xFF);
    font.m_byBlue = static_cast<std::uint8_t>((cr >> 16) & 0xFF);
    font.m_byEffects = static_cast<std::uint8_t>(font.m_byEffects & ~SRptFont::eAutoColor);
    font.m_bUseStyle = 0;
}

// An axis that is already there only gets the new title; nKind counts only when the axis has to be
// created.
CRSGraphAxisData* FindOrAddAxis(CReportGraphData& graph, std::uint8_t nKind, std::uint32_t nId,
                                CStr const& sTitle)
{
    if (CRSGraphAxisData* pAxis = graph.FindAxis(nId))
    {
        pAxis->m_sTitle = sTitle;
        return pAxis;
    }
    return graph.AddAxis(nKind, nId, sTitle);
}

// A fixed end of the axis options, in the display unit the axis shows.
double DisplayValue(TFormattedNumeric<double> const& q)
{
    return q.GetFormatter().ToDisplayUnit(q.GetValue());
}

void StyleLine(CRSGraphCurveData& curve, std::uint32_t cr)
{
    curve.SetSmoothed(true);
    curve.SetMarker(eMarkerNone);
    curve.SetGraphType(eTypeLine);
    curve.SetMarkerColor(cr);
    curve.SetLineStyle(0);
    curve.SetLineColor(cr);
}

// A horizontal line over the first and last cycle's x: curve, level overlay and name.
void PlotLevel(STrendCurveMap& map, CReportGraphData& graph, CReportModel& model, int iKey,
               std::vector<double> const& ends, double dLevel, std::uint32_t nYAxis,
               std::uint32_t cr, CStr const& sName)
{
    // ends holds the x of the first and last cycle, so ends 1 and 10 with level 4 give the points
    // (1, 4) and (10, 4). One cycle gives a single point, and no cycles give none.
    std::vector<STrendPoint> points;
    for (double dX : ends)
        points.push_back({dX, dLevel});
    if (CRSGraphCurveData* pCurve = GetTrendCurve(map, iKey, points, nYAxis, graph, model))
    {
        StyleLine(*pCurve, cr);
        pCurve->m_sName = sName;
        SetCurveLevelLine(*pCurve, dLevel, cr);
    }
}

// A key that was never drawn is passed over, so callers can switch a line off without knowing
// whether an earlier pass made it.
void ShowKey(int iKey, STrendCurveMap const& map, CReportGraphData& graph, bool fShown)
{
    if (CRSGraphCurveData* pCurve = FindTrendCurve(iKey, map, graph))
        pCurve->SetShown(fShown);
}

// Adds behind whatever the columns already hold, which is why GetExcludedPointsCurve empties its
// curve first. Slot 0 takes x and slot 1 takes y; a slot without a column is skipped.
void AppendPoints(CRSGraphCurveData& curve, std::vector<STrendPoint> const& points)
{
    CDataSetColumn* pX = curve.GetSlot(0).m_pColumn;
    CDataSetColumn* pY = curve.GetSlot(1).m_pColumn;
    for (STrendPoint const& p : points)
    {
        if (pX)
            pX->AddNumber(p.m_dX);
        if (pY)
            pY->AddNumber(p.m_dY);
    }
}

void EmptyCurve(CRSGraphCurveData& curve)
{
    for (int iSlot : {0, 1})
        if (CDataSetColumn* pColumn = curve.GetSlot(iSlot).m_pColumn)
            pColumn->Clear();
    curve.m_sName.Clear();
}

// The first item of a chain has nothing before it, so its links are reset instead.
void LinkItem(CReportDataItemBase& item, CReportDataItemBase* pPrevious, std::uint32_t nValue)
{
    if (pPrevious)
        item.LinkTo(pPrevious, nValue);
    else
        item.ResetLinks();
}
} // namespace

// Entries stand in the order of EYAxis, because the value itself is the index; a new quantity
// needs its entry here and its case in TrendValues. Null for a value past the end is the sign by
// which PlotTrendQuantity knows that there is nothing to draw.
TFormatter<double> const* GetTrendYFormatter(EYAxis eY)
{
    static TFormatter<double> const* const s_ap[] = {
        &g_fmtKynFillPressure,  &g_fmtKynFillPressure,    &g_fmtKynVolume,
        &g_fmtKynDensity,       &g_fmtKynSpecificGravity, &g_fmtKynPoreVolume,
        &g_fmtKynConcentration, &g_fmtKynPercentPorosity, &g_fmtKynTemperature,
        &g_fmtKynVolume,        &g_fmtKynDensity,         &g_fmtKynSpecificGravity};
    return eY < std::size(s_ap) ? s_ap[eY] : nullptr;
}

TFormatter<double> const& GetTrendXFormatter(EXAxis eX)
{
    switch (eX)
    {
    case NTrendPlot::eXCycle:
        return g_CountFormatter;
    case NTrendPlot::eXMinutes:
        return g_fmtKynMinutes;
    case NTrendPlot::eXTemperature:
        return g_fmtKynTemperature;
    }
    return GenericFormatter();
}

// Puts the same stored number under the formatter of quantity eY. The parameter table relies on
// this to show a limit or reference value in the unit of the quantity now chosen, whichever
// formatter the setting itself carries.
TFormattedNumeric<double> MakeTrendYValue(EYAxis eY, double dValue)
{
    TFormatter<double> const* pFormatter = GetTrendYFormatter(eY);
    return TFormattedNumeric<double>(pFormatter ? *pFormatter : GenericFormatter(), dValue);
}

TFormattedNumeric<double> MakeTrendXValue(EXAxis eX, double dValue)
{
    return TFormattedNumeric<double>(GetTrendXFormatter(eX), dValue);
}

// Cycle numbers are plain counts and get no unit, minutes and temperature get theirs in brackets,
// and a value outside the three choices gives an empty title.
CStr GetTrendXAxisTitle(EXAxis eX)
{
    CStr const sChoice = TextOf(eTextTrendXChoice + 2u * eX);
    switch (eX)
    {
    case NTrendPlot::eXCycle:
        return sChoice;
    case NTrendPlot::eXMinutes:
    case NTrendPlot::eXTemperature:
        return AxisTitle(sChoice, GetTrendXFormatter(eX));
    }
    return CStr();
}

CStr GetTrendYAxisTitle(EYAxis eY)
{
    CStr const sChoice = TextOf(eTextTrendYChoice + 2u * eY);
    TFormatter<double> const* pFormatter = GetTrendYFormatter(eY);
    return pFormatter ? AxisTitle(sChoice, *pFormatter) : sChoice;
}

// --- curves ---------------------------------------------------------------------------------

CRSGraphCurveData* GetTrendCurve(STrendCurveMap& map, int iKey,
                                 std::vector<STrendPoint> const& points, std::uint32_t nYAxis,
                                 CReportGraphData& graph, CReportModel& model, int k)
{
    // Only the fixed keys 0 to 5 may be asked for directly; overlay curves are reached through
    // eKeySample with k. So k = 2 turns key 5 into 7, while k = -1 or 0 leaves it at 5.
    if (iKey > eKeySample || iKey < 0)
        return nullptr;
    if (iKey == eKeySample && k >= 0)
        iKey += k;
    auto const it = map.find(iKey);
    // A key seen for the first time gets the position the next new curve will have: in a graph
    // with three curves that is 3. A known key keeps its old position, so a redraw reuses the
    // curve.
    int const iIndex = it != map.end() ? it->second : static_cast<int>(graph.GetCurves().size());
    map[iKey] = iIndex;
    CRSGraphCurveData* pCurve = GetOrAddCurve(graph, model, iIndex, eXAxisId, nYAxis);
    if (!pCurve)
        return nullptr;
    AppendPoints(*pCurve, points);
    // Needed for reused curves, which ShowKey or HideOverlayCurves may have hidden on an earlier
    // pass.
    pCurve->SetShown(true);
    return pCurve;
}

// The excluded points hang on the main curve of the same set as its linked curve, so GetTrendCurve
// has to run first with the same map and k; without that main curve the result is null. A negative
// k means set 0 here, matching the unkeyed main curve.
CRSGraphCurveData* GetExcludedPointsCurve(STrendCurveMap& map,
                                          std::vector<STrendPoint> const& points,
                                          std::uint32_t nYAxis, CReportGraphData& graph,
                                          CReportModel& model, int k)
{
    int const iSet = std::max(k, 0);
    auto const it = map.find(eKeySample + iSet);
    if (it == map.end())
        return nullptr;
    CRSGraphCurveData* pMain = GetCurveAt(graph, it->second);
    if (!pMain)
        return nullptr;
    if (!pMain->GetLinkedCurve())
    {
        // The linked curve has no position of its own in the graph, so this key is stored with the
        // main curve's position, and looking it up with FindTrendCurve returns the main curve.
        map[eKeyExcluded + iSet] = it->second;
        auto pLinked = std::make_unique<CRSGraphCurveData>();
        pLinked->SetColumn(0, model.NewDataSetColumn().m_pColumn.get(), eXAxisId);
        pLinked->SetColumn(1, model.NewDataSetColumn().m_pColumn.get(), nYAxis);
        pMain->LinkCurve(std::move(pLinked));
    }
    CRSGraphCurveData* pCurve = pMain->GetLinkedCurve();
    // The linked curve is reused from pass to pass. Emptying it removes points of cycles that have
    // since been taken back in, and its name, which the caller sets again.
    EmptyCurve(*pCurve);
    AppendPoints(*pCurve, points);
    return pCurve;
}

CRSGraphCurveData* FindTrendCurve(int iKey, STrendCurveMap const& map, CReportGraphData& graph)
{
    auto const it = map.find(iKey);
    return it == map.end() ? nullptr : GetCurveAt(graph, it->second);
}

void HideOverlayCurves(STrendCurveMap const& map, CReportGraphData& graph)
{
    for (int iKey = eFirstOverlayKey; iKey <= eLastOverlayKey; ++iKey)
        ShowKey(iKey, map, graph, false);
}

// A curve that already has an overlay only gets its level replaced, so crColor takes effect just
// on the first call. Mind the argument order: the level comes first in CNumPolynomial but second
// in SetOverlayLine.
void SetCurveLevelLine(CRSGraphCurveData& curve, double dLevel, std::uint32_t crColor)
{
    if (CRSGraphOverlayData* pOverlay = curve.GetOverlay())
    {
        pOverlay->GetCurve() = CNumPolyCurve(CNumPolynomial(dLevel, 0.0));
        return;
    }
    CRSGraphOverlayData* pOverlay = curve.SetOverlayLine(0.0, dLevel);
    pOverlay->m_nKind = 0;
    pOverlay->m_crColor = crColor;
}

// --- the graph ------------------------------------------------------------------------------

double PlotTrendQuantity(STrendCurveMap& map, CReportGraphData& graph, CReportModel& model,
                         CTrendPlotData const* pSettings, CCollectedData4170 const& data,
                         CCalcDensora const& calc, EYAxis eY, std::uint32_t nYAxis, int k,
                         std::uint16_t& uwColor, CStr const& sName, bool fWithLines, bool fKeyed)
{
    // Plots the cycles of the analysis set; the overload below does the work and accepts any cycle
    // set.
    return PlotTrendQuantity(map, graph, model, pSettings, data.GetAnalysisSet(), calc, eY, nYAxis,
                             k, uwColor, sName, fWithLines, fKeyed);
}

// Returns the mean in stored units, or 0 when the quantity is unknown or no cycle counts. With
// settings, included and excluded cycles go to separate curves; without them every cycle goes to
// one curve. The subtitle and the level lines are added only when fWithLines is set and settings
// are given.
double PlotTrendQuantity(STrendCurveMap& map, CReportGraphData& graph, CReportModel& model,
                         CTrendPlotData const* pSettings, CCollectedData4170::SCycleSet const& set,
                         CCalcDensora const& calc, EYAxis eY, std::uint32_t nYAxis, int k,
                         std::uint16_t& uwColor, CStr const& sName, bool fWithLines, bool fKeyed)
{
    // A stored quantity beyond the twelve draws nothing.
    TFormatter<double> const* pY = GetTrendYFormatter(eY);
    if (!pY)
        return 0.0;
    TFormatter<double> const& fY = *pY;
    // A file from elsewhere may hold vectors of unequal length: the shortest counts.
    std::size_t const n = std::min({set.m_P1.Size(), set.m_P2.Size(), set.m_Temperature.Size(),
                                    set.m_Elapsed.Size(), set.m_Exclusion.Size()});
    std::vector<double> const values = TrendValues(set, calc, eY, n);
    std::vector<unsigned char> const excluded(set.m_Exclusion.Data(), set.m_Exclusion.Data() + n);
    // all_of is true for an empty range, so a set with no cycles counts as having no data, just
    // like one with all cycles excluded. Mean and deviation are then 0 instead of whatever a
    // spread over nothing would give.
    bool const fNoData =
        std::all_of(excluded.begin(), excluded.end(), [](unsigned char ub) { return ub != 0; });
    SNumSpread const spread = NumSpread(values, excluded);
    double const dMean = fNoData ? 0.0 : spread.m_dMean;
    double const dStdDev = fNoData ? 0.0 : spread.m_dStdDev;

    EXAxis const eX = pSettings ? pSettings->m_eXAxis : NTrendPlot::eXCycle;
    std::vector<STrendPoint> included;
    std::vector<STrendPoint> outside;
    std::vector<double> ends;
    double dX = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        switch (eX)
        {
        case NTrendPlot::eXCycle:
            dX = static_cast<double>(i + 1);
            break;
        case NTrendPlot::eXMinutes:
            // The stored time is divided by 60 to get minutes before the unit conversion: 90
            // becomes 1.5.
            dX = g_fmtKynMinutes.ToDisplayUnit(static_cast<double>(set.m_Elapsed.Data()[i]) / 60.0);
            break;
        case NTrendPlot::eXTemperature:
            dX = g_fmtKynTemperature.ToDisplayUnit(set.m_Temperature.Data()[i]);
            break;
        }
        STrendPoint const p{dX, fY.ToDisplayUnit(values[i])};
        (excluded[i] == 0 || !pSettings ? included : outside).push_back(p);
        // Collects the x of the first and last cycle, which the level lines span. A single cycle
        // meets both conditions but is added once. Excluded cycles count too, so the lines keep
        // their length when an end cycle is excluded.
        if (i == 0 || i + 1 == n)
            ends.push_back(dX);
    }

    if (CRSGraphAxisData* pX = graph.FindAxis(eXAxisId))
    {
        if (eX == NTrendPlot::eXCycle)
        {
            // Cycle numbers get a fixed range: 1 to 10 for ten cycles, and 0 to 2 for a single
            // one, which puts its point in the middle. Set 0 writes the range afresh, while later
            // sets can only raise the upper end: ten cycles with an overlay of fifteen end at 15.
            pX->m_bAutoMin = pX->m_bAutoMax = false;
            double const dLow = n < 2 ? 0.0 : 1.0;
            double const dHigh = n < 2 ? 2.0 : static_cast<double>(n);
            pX->m_dMin = k == 0 ? dLow : std::max(dLow, pX->m_dMin);
            pX->m_dMax = k == 0 ? dHigh : std::max(dHigh, pX->m_dMax);
        }
        else
        {
            // These axes scale themselves. The first and last x are stored in ascending order
            // because temperature may fall from start to end: 25.3 followed by 24.9 gives 24.9 to
            // 25.3.
            pX->m_bAutoMin = pX->m_bAutoMax = true;
            if (!ends.empty())
            {
                pX->m_dMin = std::min(ends.front(), ends.back());
                pX->m_dMax = std::max(ends.front(), ends.back());
            }
        }
    }

    // An unkeyed plot uses key 5 whatever k is; k then matters only for the cycle range above.
    int const iSet = fKeyed ? k : -1;
    CRSGraphCurveData* pCurve =
        GetTrendCurve(map, eKeySample, included, nYAxis, graph, model, iSet);
    std::uint32_t const cr = GetDefaultCurveColor(uwColor);
    if (pCurve)
    {
        pCurve->SetSmoothed(true);
        pCurve->SetMarker(eMarkerCircle);
        bool const fLines = !pSettings || pSettings->m_fLines != 0;
        bool const fPoints = !pSettings || pSettings->m_fPoints != 0;
        // With neither lines nor points wanted the curve is hidden, not removed, so its place in
        // the map stays valid for the next pass.
        if (fLines || fPoints)
            pCurve->SetGraphType(fLines && fPoints ? eTypeBoth : fLines ? eTypeLine : eTypeMarkers);
        else
            pCurve->Hide();
        pCurve->SetMarkerColor(cr);
        pCurve->SetLineStyle(0);
        pCurve->SetLineColor(cr);
        pCurve->m_sName = sName;
    }
    if (pSettings)
        if (CRSGraphCurveData* pOut =
                GetExcludedPointsCurve(map, outside, nYAxis, graph, model, iSet))
        {
            pOut->SetSmoothed(true);
            pOut->SetMarker(eMarkerExcluded);
            pOut->SetGraphType(eTypeMarkers);
            pOut->SetMarkerColor(cr);
            pOut->SetLineStyle(0);
            pOut->SetLineColor(cr);
            pOut->m_sName = TextOf(eTextExcluded);
            pOut->m_bLegendSameLine = true;
            // Hidden with its curve when neither lines nor points are drawn.
            pOut->SetShown(pCurve && pCurve->m_bShown);
        }
    // Advanced only now, so the curve, its excluded points and its mean line share one colour, and
    // before the return below, so the next quantity still gets another.
    ++uwColor;
    // Overlays leave here: the subtitle and the level lines describe the main quantity alone.
    if (!fWithLines || !pSettings)
        return dMean;
    CTrendPlotData const& s = *pSettings;

    CStr const sNoData = TextOf(eTextTrendNoData);
    CStr const sUnit = fY.GetUnitLabel();
    CStr const sMean = fNoData ? sNoData : fY.FormatUnpadded(dMean);
    CStr const sStdDev = fNoData ? sNoData : fY.FormatUnpadded(dStdDev);
    graph.SetSubtitleText(CStr(FormatFromStringId(eTextSubtitle) % sMean.Text() % sUnit.Text() %
                               sStdDev.Text() % sUnit.Text()));

    if (s.m_fMeanLine != 0 && !fNoData && pCurve)
        SetCurveLevelLine(*pCurve, fY.ToDisplayUnit(dMean), cr);
    // A reused curve may still carry the mean line of an earlier pass, so the line is switched off
    // here when it is no longer wanted or there is no mean.
    if (pCurve && pCurve->GetOverlay())
        pCurve->GetOverlay()->m_bShown = s.m_fMeanLine != 0 && !fNoData;

    // Each group of lines takes a colour only when drawn. Starting from colour 0 for the main
    // curve, the reference line gets 1, sigma 2 and the limits 3; with the reference line off,
    // sigma gets 1 and the limits 2.
    if (s.m_fReferenceLine != 0)
    {
        double const dY = fY.ToDisplayUnit(s.m_ReferenceValue.GetValue());
        PlotLevel(map, graph, model, eKeyReference, ends, dY, nYAxis,
                  GetDefaultCurveColor(uwColor++), TextOf(eTextReference));
    }
    // Runs whether or not the line was drawn, to hide one left by an earlier pass with the same
    // map; the sigma and limit lines below are treated alike.
    ShowKey(eKeyReference, map, graph, s.m_fReferenceLine != 0);

    bool const fSigma = s.m_fSigmaLines != 0 && !fNoData;
    if (fSigma)
    {
        double const dN = s.m_NSigma.GetValue();
        std::uint32_t const crSigma = GetDefaultCurveColor(uwColor++);
        // The level is computed in stored units and converted as a whole: mean 10, deviation 0.2
        // and 3 sigma give 10.6 above and 9.4 below. The pair shares a colour, and only the upper
        // line has a name.
        PlotLevel(map, graph, model, eKeyUpperSigma, ends, fY.ToDisplayUnit(dMean + dStdDev * dN),
                  nYAxis, crSigma, TextOf(eTextSigma));
        PlotLevel(map, graph, model, eKeyLowerSigma, ends, fY.ToDisplayUnit(dMean - dStdDev * dN),
                  nYAxis, crSigma, CStr());
    }
    ShowKey(eKeyUpperSigma, map, graph, fSigma);
    ShowKey(eKeyLowerSigma, map, graph, fSigma);

    // Limits come from the settings and not from the cycles, so unlike the sigma lines they do not
    // depend on fNoData.
    if (s.m_fLimitLines != 0)
    {
        std::uint32_t const crLimit = GetDefaultCurveColor(uwColor++);
        PlotLevel(map, graph, model, eKeyLimit1, ends, fY.ToDisplayUnit(s.m_Limit1.GetValue()),
                  nYAxis, crLimit, TextOf(eTextLimits));
        PlotLevel(map, graph, model, eKeyLimit2, ends, fY.ToDisplayUnit(s.m_Limit2.GetValue()),
                  nYAxis, crLimit, CStr());
    }
    ShowKey(eKeyLimit1, map, graph, s.m_fLimitLines != 0);
    ShowKey(eKeyLimit2, map, graph, s.m_fLimitLines != 0);
    return dMean;
}

// Has to run before PlotTrendQuantity, which replaces the automatic x range set here by a fixed
// one when plotting by cycle. Existing axes are reused, so calling it again on the same graph
// brings them up to date without adding a second set.
void SetupTrendAxes(CSample4170& /*sample*/, CReportGraphData& graph,
                    CGraphAxisOptions const& xOptions, CGraphAxisOptions const& yOptions, EXAxis eX,
                    EYAxis eY, EYAxis eOverlay)
{
    graph.m_Legend.m_nMode = 0;
    auto fixed = [](CRSGraphAxisData& axis, CGraphAxisOptions const& options)
    {
        // The options' own automatic flag reaches only the listing.
        axis.m_bAutoMin = axis.m_bAutoMax = true;
        axis.m_dMin = DisplayValue(options.m_Minimum);
        axis.m_dMax = DisplayValue(options.m_Maximum);
        axis.m_bLinear = true;
        axis.m_crAxis = 0;
        SetColor(axis.m_TitleFont, 0);
        SetColor(axis.m_LabelFont, 0);
    };
    CRSGraphAxisData* pX =
        FindOrAddAxis(graph, CRSGraphAxisData::eBottom, eXAxisId, GetTrendXAxisTitle(eX));
    CDefaults::Instance().ApplyHorzGrid(*pX);
    // Comes after the grid defaults, so that the range, scale and colours set here are the ones
    // that stay.
    fixed(*pX, xOptions);
    pX->m_bReversed = false;
    CRSGraphAxisData* pY =
        FindOrAddAxis(graph, CRSGraphAxisData::eLeft, eTrendYAxisId, GetTrendYAxisTitle(eY));
    CDefaults::Instance().ApplyVertGrid(*pY);
    fixed(*pY, yOptions);

    CRSGraphAxisData* pRight = graph.FindAxis(eTrendRightAxisId);
    // Overlay files are drawn on the left axis and "none" draws nothing more, so neither needs a
    // right axis. One from an earlier choice is hidden rather than deleted, and is found again by
    // its id when a second quantity is chosen.
    if (eOverlay == NTrendPlot::eYOverlayFiles || eOverlay == NTrendPlot::eYNone)
    {
        if (pRight)
            pRight->SetVisible(false);
        return;
    }
    pRight = FindOrAddAxis(graph, CRSGraphAxisData::eRight, eTrendRightAxisId,
                           GetTrendYAxisTitle(eOverlay));
    pRight->SetVisible(true);
    CDefaults::Instance().ApplyVertGrid(*pRight);
    pRight->m_bAutoMin = pRight->m_bAutoMax = true;
    pRight->m_bLinear = true;
    std::uint32_t const cr = GetDefaultCurveColor(3);
    pRight->m_crAxis = cr;
    SetColor(pRight->m_TitleFont, cr);
    SetColor(pRight->m_LabelFont, cr);
}

// Can be called again for the same graph, provided the same map comes with it. The order matters:
// axes, main quantity, hiding of old overlay curves, then the overlays now wanted.
void BuildTrendGraph(STrendCurveMap& map, CReportGraphData& graph, CReportModel& model,
                     CTrendPlotData const& s, CSample4170& sample, CStr const& sName)
{
    graph.SetTitleText(sName);
    SetupTrendAxes(sample, graph, s.m_XAxis, s.m_YAxis, s.m_eXAxis, s.m_eYAxis, s.m_eOverlay);
    CCalcDensora const calc = MakeReportCalculator(sample);
    std::uint16_t uwColor = 0;
    double const dMean =
        PlotTrendQuantity(map, graph, model, &s, sample.GetCollected(), calc, s.m_eYAxis,
                          eTrendYAxisId, 0, uwColor, sName, true, false);
    // A thousandth of the mean: 2.5 gives 0.0025, and with no included cycles it is 0.
    if (CRSGraphAxisData* pY = graph.FindAxis(eTrendYAxisId))
        pY->m_dMinSpan = dMean * 0.001;
    graph.m_Legend.m_nMode = 1;
    // Hides all overlay curves of the last pass. Those drawn again below are shown by
    // GetTrendCurve, so a file taken off the list simply stays hidden.
    HideOverlayCurves(map, graph);

    if (s.m_eOverlay == NTrendPlot::eYOverlayFiles)
    {
        auto const* pOptions = dynamic_cast<CReportOptions4170 const*>(sample.GetReportOptions());
        int const nFiles = pOptions ? pOptions->m_OverlayList.GetCount() : 0;
        for (int i = 0; i < nFiles; ++i)
        {
            CFileSpec const path(pOptions->m_OverlayList.m_asFile[static_cast<std::size_t>(i)]);
            // A file that is gone or no sample is left out without a message: a run's report
            // must not stop at a prompt.
            if (path.IsEmpty() || !path.FileExists())
                continue;
            // The overlay sample lives for one turn of the loop only, which is enough because its
            // values are added to the graph's columns before pDoc goes.
            std::unique_ptr<CCoordSubset> const pDoc(
                CreateSample4170(path, CCoordSubset::eModeReadOnly));
            auto* pOverlay = dynamic_cast<CSample4170*>(pDoc.get());
            // The cast gives null both for a failed open and for a document of another kind; a
            // sample that did not load or is no standard analysis is skipped in the same way.
            if (!pOverlay || !pOverlay->IsLoaded() || !pOverlay->IsStandardAnalysis())
                continue;
            CCalcDensora const overlayCalc = MakeReportCalculator(*pOverlay);
            // Asked of each overlay with its own calculator, since the main sample being able to
            // give a concentration says nothing about the others.
            if (s.m_eYAxis == NTrendPlot::eYConcentration &&
                !overlayCalc.CanCalculateTotalSolidsConc())
                continue;
            CStr const sCurve = path.GetName() + L": " + pOverlay->GetInfo().GetTitle();
            // The set number follows the place in the list, not the count of files drawn: when the
            // second of three files is skipped, the others keep keys 6 and 8. The colour does move
            // on only with files drawn.
            PlotTrendQuantity(map, graph, model, &s, pOverlay->GetCollected(), overlayCalc,
                              s.m_eYAxis, eTrendYAxisId, i + 1, uwColor, sCurve, false, true);
        }
    }
    else if (s.m_eOverlay < NTrendPlot::eYOverlayFiles)
    {
        CStr const sCurve(FormatFromStringId(eTextName) %
                          TextOf(eTextYAxis + 2u * s.m_eOverlay).Text() %
                          TextOf(eTextXAxis + 2u * s.m_eXAxis).Text());
        // A second quantity of the same sample, drawn against the right axis. Passing 1 gives it
        // key 6 and leaves the main curve under key 5 untouched.
        PlotTrendQuantity(map, graph, model, &s, sample.GetCollected(), calc, s.m_eOverlay,
                          eTrendRightAxisId, 1, uwColor, sCurve, false, true);
    }
}

// --- the report -----------------------------------------------------------------------------

CReportDataItemBase* CTrendPlotDataEdit::BuildReportItems(int /*iInstance*/, CSample4170& sample,
                                                          CReportTypeData* pReportType,
                                                          CReportModel& model,
                                                          CReportDataItemBase* pPrevious)
{
    // The return value is what the next item will be linked to, so with nothing added the chain
    // continues from pPrevious.
    if (!pReportType)
        return pPrevious;
    // Without the data for a concentration a short read-only text takes the graph's place, 50 high
    // instead of 650, linked in the same way so that following items need not know the difference.
    if (m_eYAxis == NTrendPlot::eYConcentration &&
        !MakeReportCalculator(sample).CanCalculateTotalSolidsConc())
    {
        auto* pText = static_cast<CReportTextData*>(pReportType->AddTextItem());
        pText->SetText(TextOf(eTextTrendNoConcentration));
        pText->m_bPlainText = 1;
        pText->SetRect(SRect{eLeft, 0, eRight, 50}, false);
        pText->SetReadOnly(true);
        LinkItem(*pText, pPrevious, eGraphLinkValue);
        return pText;
    }
    auto* pGraph = static_cast<CReportGraphData*>(pReportType->AddGraphItem());
    pGraph->SetRect(SRect{eLeft, 0, eRight, 650}, false);
    LinkItem(*pGraph, pPrevious, eGraphLinkValue);
    // A fresh map suits a fresh graph; the interactive editor instead keeps its maps, because it
    // fills the same panes repeatedly.
    STrendCurveMap map;
    BuildTrendGraph(map, *pGraph, model, *this, sample, GetName());
    return pGraph;
}

// Lists the settings as table rows and returns the table for the next item to link to, or
// pPrevious when there is no report type. Lines that are switched off still have their values
// listed; only the axis ranges are left out, while automatic.
CReportDataItemBase* CTrendPlotDataEdit::AddReportParameters(CReportModel& model,
                                                             CReportTypeData* pReportType,
                                                             CExportOptions* pOptions,
                                                             CReportDataItemBase* pPrevious)
{
    if (!pReportType)
        return pPrevious;
    enum : unsigned int
    {
        eRowX = 23790,
        eRowY = 23791,
        eRowOverlay = 23792,
        eRowMean = 23793,
        eRowReference = 23794,
        eRowReferenceValue = 23795,
        eRowSigma = 23796,
        eRowNSigma = 23797,
        eRowLimits = 23798,
        eRowLimit1 = 23799,
        eRowLimit2 = 23800,
        eRowLines = 23801,
        eRowPoints = 23802,
        eRowXAuto = 23803,
        eRowYAuto = 23804
    };
    // Labels are on unless export options are given that turn them off.
    bool const fLabels = !pOptions || pOptions->m_afFlags[CExportOptions::eLabelsFlag];
    CReportDataItemBase* pLast = pPrevious;
    CParameterTable table(fLabels, pReportType, &pLast, GetName() + m_sNameSuffix, eLeft, eRight,
                          model);
    table.SetTitle(GetName());
    auto yValue = [&](TFormattedNumeric<double> const& q)
    { return MakeTrendYValue(m_eYAxis, q.GetValue()).GetTextWithUnit(0); };
    // Only the upper end carries the unit, so the row names it once for both numbers.
    auto range = [&](TFormattedNumeric<double> const& low, TFormattedNumeric<double> const& high)
    {
        table.AddRowById(eTextRangeRow,
                         CStr(FormatFromStringId(eTextRange) %
                              low.GetFormatter().FormatUnpadded(low.GetValue()).Text() %
                              high.GetTextWithUnit(0).Text()));
    };
    table.AddRowById(eRowX, TextOf(eTextTrendXChoice + 2u * m_eXAxis));
    table.AddRowById(eRowY, TextOf(eTextTrendYChoice + 2u * m_eYAxis));
    table.AddRowById(eRowOverlay, TextOf(eTextTrendYChoice + 2u * m_eOverlay));
    table.AddYesNoRowById(eRowMean, m_fMeanLine != 0);
    table.AddYesNoRowById(eRowReference, m_fReferenceLine != 0);
    table.AddRowById(eRowReferenceValue, yValue(m_ReferenceValue));
    table.AddYesNoRowById(eRowSigma, m_fSigmaLines != 0);
    table.AddRowById(eRowNSigma,
                     CStr(FormatFromStringId(eTextNSigma) %
                          m_NSigma.GetFormatter().FormatUnpadded(m_NSigma.GetValue()).Text()));
    table.AddYesNoRowById(eRowLimits, m_fLimitLines != 0);
    table.AddRowById(eRowLimit1, yValue(m_Limit1));
    table.AddRowById(eRowLimit2, yValue(m_Limit2));
    table.AddYesNoRowById(eRowLines, m_fLines != 0);
    table.AddYesNoRowById(eRowPoints, m_fPoints != 0);
    table.AddYesNoRowById(eRowXAuto, m_XAxis.m_fAutoRange != 0);
    // The stored ends are shown under the formatter of the x quantity now chosen, and only when
    // the options do not call the range automatic.
    if (m_XAxis.m_fAutoRange == 0)
        range(MakeTrendXValue(m_eXAxis, m_XAxis.m_Minimum.GetValue()),
              MakeTrendXValue(m_eXAxis, m_XAxis.m_Maximum.GetValue()));
    table.AddYesNoRowById(eRowYAuto, m_YAxis.m_fAutoRange != 0);
    if (m_YAxis.m_fAutoRange == 0)
        range(MakeTrendYValue(m_eYAxis, m_YAxis.m_Minimum.GetValue()),
              MakeTrendYValue(m_eYAxis, m_YAxis.m_Maximum.GetValue()));
    return table.GetTable();
}
} // namespace NKyn
