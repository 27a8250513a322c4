// The trend plot's graph: one point per cycle of one quantity against the cycle number, the
// cycle's time or its temperature, the excluded cycles as points of their own, and on request
// mean, reference, sigma and limit lines, a second quantity on a right axis or the same
// quantity of other sample files. The routines are shared with the editors that draw the
// same graph again after every change: a curve map keeps each curve's index in the graph, so
// that a curve no longer made is hidden and comes back at its place.
//
// Curve keys: 0 reference line, 1 and 2 the sigma pair, 3 and 4 the limit pair, 5 + k the
// points of data set k (0 the sample, 1 the second quantity or the first overlay file), 32 + k
// its excluded points (a curve linked to 5 + k).
#pragma once

#include "calcdensora.h"
#include "collecteddata4170.h"
#include "formattednumeric.h"
#include "report4170.h"

#include <cstdint>
#include <map>
#include <vector>

class CGraphAxisOptions;
class CReportGraphData;
class CReportModel;
class CRSGraphCurveData;

namespace NKyn
{
class CSample4170;

using STrendCurveMap = std::map<int, int>;

struct STrendPoint
{
    double m_dX = 0.0;
    double m_dY = 0.0;
};

enum : unsigned int
{
    // Choice texts: X at 23054 + 2 X, Y (and the second quantity) at 23060 + 2 Y.
    eTextTrendXChoice = 23054,
    eTextTrendYChoice = 23060,
    eTrendYAxisId = 2,
    eTrendRightAxisId = 3
};

// The formatter of a Y quantity 0 to 11; null for any other value.
TFormatter<double> const* GetTrendYFormatter(NTrendPlot::EYAxis eY);
// The formatter of an X quantity; a neutral one for values above 2.
TFormatter<double> const& GetTrendXFormatter(NTrendPlot::EXAxis eX);
TFormattedNumeric<double> MakeTrendYValue(NTrendPlot::EYAxis eY, double dValue);
TFormattedNumeric<double> MakeTrendXValue(NTrendPlot::EXAxis eX, double dValue);
CStr GetTrendXAxisTitle(NTrendPlot::EXAxis eX);
CStr GetTrendYAxisTitle(NTrendPlot::EYAxis eY);

void BuildTrendGraph(STrendCurveMap& map, CReportGraphData& graph, CReportModel& model,
                     CTrendPlotData const& settings, CSample4170& sample, CStr const& sName);
void SetupTrendAxes(CSample4170& sample, CReportGraphData& graph, CGraphAxisOptions const& xOptions,
                    CGraphAxisOptions const& yOptions, NTrendPlot::EXAxis eX, NTrendPlot::EYAxis eY,
                    NTrendPlot::EYAxis eOverlay);
// Plots quantity eY of one data set; pSettings null: cycle numbers, every point included, no
// lines. Returns the mean over the included cycles in base units (0 without any).
double PlotTrendQuantity(STrendCurveMap& map, CReportGraphData& graph, CReportModel& model,
                         CTrendPlotData const* pSettings, CCollectedData4170 const& data,
                         CCalcDensora const& calc, NTrendPlot::EYAxis eY, std::uint32_t nYAxis,
                         int k, std::uint16_t& uwColor, CStr const& sName, bool fWithLines,
                         bool fKeyed);
// The same over a data set of the collected data: the first (as above) or the second run.
double PlotTrendQuantity(STrendCurveMap& map, CReportGraphData& graph, CReportModel& model,
                         CTrendPlotData const* pSettings, CCollectedData4170::SCycleSet const& set,
                         CCalcDensora const& calc, NTrendPlot::EYAxis eY, std::uint32_t nYAxis,
                         int k, std::uint16_t& uwColor, CStr const& sName, bool fWithLines,
                         bool fKeyed);

// Key 5 becomes 5 + k when k is not negative; keys above 5 give null.
CRSGraphCurveData* GetTrendCurve(STrendCurveMap& map, int iKey,
                                 std::vector<STrendPoint> const& points, std::uint32_t nYAxis,
                                 CReportGraphData& graph, CReportModel& model, int k = -1);
CRSGraphCurveData* GetExcludedPointsCurve(STrendCurveMap& map,
                                          std::vector<STrendPoint> const& points,
                                          std::uint32_t nYAxis, CReportGraphData& graph,
                                          CReportModel& model, int k = -1);
CRSGraphCurveData* FindTrendCurve(int iKey, STrendCurveMap const& map, CReportGraphData& graph);
void HideOverlayCurves(STrendCurveMap const& map, CReportGraphData& graph);
// The curve's line overlay becomes y = dLevel; a new overlay takes the colour, an existing
// one keeps its own.
void SetCurveLevelLine(CRSGraphCurveData& curve, double dLevel, std::uint32_t crColor);
} // namespace NKyn
