/*
 * Computes the statistics of recorded columns, judges values against limits and converts results
 * to display units. For one variable the path is FindScrColumn, ReadScrColumn, Compute1DStats. For
 * x/y data, Fit2DData reads the columns, Fit2DSeries keeps the points inside the x range and
 * Fit2DPoints makes the first fit. Fit2DBand must come after that, since it uses the fit and the
 * extremes, and Get2DStatistic then only picks results out of the SScr2DData that the steps share.
 * Values that are not numbers are carried through on purpose instead of being dropped.
 */
#include "scrstatistics.h"

#include "numdist.h"
#include "numspread.h"
#include "scrcollecteddata.h"
#include "scrfamily.h"
#include "scrrectablelist.h"

#include <cmath>
#include <limits>

namespace
{
double const kNaN = std::numeric_limits<double>::quiet_NaN();

// Once a value is not a number the result stays so.
void KeepMax(double& d, double v)
{
    // A comparison with a NaN is false, so a NaN already in d is never replaced by a number, while
    // a NaN in v needs the explicit test to get in.
    if (std::isnan(v) || v > d)
        d = v;
}

void KeepMin(double& d, double v)
{
    if (std::isnan(v) || v < d)
        d = v;
}

bool AnyNaN(std::span<double const> values)
{
    for (double d : values)
        if (std::isnan(d))
            return true;
    return false;
}

void Extremes(std::span<double const> values, double& dMin, double& dMax)
{
    CNumDistribution dist;
    for (double d : values)
        dist.Add(d);
    dMin = dist.Min();
    dMax = dist.Max();
    // Set explicitly, so the result does not depend on how the distribution treats a NaN among its
    // values.
    if (AnyNaN(values))
        dMin = dMax = kNaN;
}

// Splits the run into consecutive windows and returns the largest spread (highest minus lowest)
// found in one of them. With a window of 1 minute, times 0, 30000, 60000, 90000 and values 1, 3,
// 2, 7, the first window spreads 2 and the second 5, so the drift is 5. A window of 0 minutes puts
// each value in a window of its own and gives 0 for finite values. The spans must not be empty,
// which Compute1DStats checks.
double ScanDrift(std::span<std::uint32_t const> times, std::span<double const> values,
                 std::uint16_t wDriftMinutes)
{
    // The longest window, 65535 minutes, is 3,932,100,000 ms and still fits 32 bits.
    std::uint32_t const ulWindow = std::uint32_t{wDriftMinutes} * 60000u;
    std::uint32_t ulStart = times[0];
    double dLo = values[0];
    double dHi = values[0];
    double dDrift = 0;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        double const v = values[i];
        // The unsigned 32-bit difference stays right when the millisecond count wraps past its
        // maximum between the two stamps.
        if (static_cast<std::uint32_t>(times[i] - ulStart) < ulWindow)
        {
            KeepMin(dLo, v);
            KeepMax(dHi, v);
        }
        else
        {
            KeepMax(dDrift, dHi - dLo);
            dLo = dHi = v;
            ulStart = times[i];
        }
    }
    // No later value closes the last window, so its spread is taken in here.
    KeepMax(dDrift, dHi - dLo);
    return dDrift;
}

} // namespace

std::uint16_t FindScrColumn(SScrRecTable const& desc, CScrCollTableData& table,
                            std::uint16_t uiVariable)
{
    std::uint16_t const uiColumn = FindVariableIndex(desc, uiVariable);
    // The index must lie inside both the description and the actual records, because a table may
    // hold fewer values per point than the description lists.
    if (uiColumn >= desc.m_vSignals.size() || uiColumn >= table.GetValuesPerPoint())
        return eMissingColumn;
    return uiColumn;
}

bool ReadScrColumn(CScrCollTableData& table, std::uint16_t uiColumn,
                   std::vector<std::uint32_t>& times, std::vector<double>& values)
{
    times.clear();
    values.clear();
    if (uiColumn >= table.GetValuesPerPoint())
        return false;
    std::uint32_t const n = table.GetPointCount();
    times.reserve(n);
    values.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        CScrRecPoint const point = table.GetRecord(i);
        // Reading stops at the first invalid record and still counts as success, so the vectors
        // can be shorter than the point count but stay equal in length.
        if (!point.IsValid())
            break;
        times.push_back(point.GetTime().m_ulMs);
        values.push_back(point.Get(uiColumn));
    }
    return true;
}

SScr1DStats Compute1DStats(std::span<std::uint32_t const> times, std::span<double const> values,
                           std::uint16_t wDriftMinutes)
{
    SScr1DStats s;
    s.m_nCount = values.size();
    // With no values, or stamps that do not pair up with them, the statistics all stay 0; the
    // count still tells how many values came in.
    if (values.empty() || times.size() != values.size())
        return s;
    SNumSpread const spread = NumSpread(values);
    double* const a = s.m_adValue;
    a[e1DMean] = spread.m_dMean;
    a[e1DStdDev] = std::isnan(spread.m_dMean) ? kNaN : spread.m_dStdDev;
    // The relative deviation is a fraction, not a percentage: a mean of 20 and a deviation of 0.5
    // give 0.025. A zero or negative mean gives 0. The NaN case comes first because the test for a
    // positive mean would turn it into 0.
    if (std::isnan(spread.m_dMean))
        a[e1DRelStdDev] = kNaN;
    else
        a[e1DRelStdDev] = spread.m_dMean > 0 ? a[e1DStdDev] / spread.m_dMean : 0;
    Extremes(values, a[e1DMin], a[e1DMax]);
    // Whole minutes, the last half minute rounding down.
    std::uint64_t const ullSpan =
        static_cast<std::uint32_t>(times.back() - times.front()) + std::uint64_t{29000};
    // 30000 ms plus 29000 gives 0 minutes, 31000 ms gives 1. The sum is made in 64 bits so that
    // adding 29000 to a long span cannot overflow.
    a[e1DDuration] = static_cast<double>(ullSpan / 60000u);
    a[e1DDrift] = ScanDrift(times, values, wDriftMinutes);
    return s;
}

EScrLimitOutcome TestScrLimits(double dValue, SScrLimitLevel const& first,
                               SScrLimitLevel const& second)
{
    // Tested before the limits, so a NaN or an infinity gives no value even when no limit is set.
    if (!std::isfinite(dValue))
        return eLimitsNoValue;
    if (!first.IsSet() && !second.IsSet())
        return eLimitsNone;
    // The first level is tested completely before the second. With upper limits of 10 and 8, a
    // value of 12 reports the first level only and 9 reports the second.
    if (first.m_fUpperOn && dValue > first.m_dUpper)
        return eLimitsOutsideUpper1;
    if (first.m_fLowerOn && dValue < first.m_dLower)
        return eLimitsOutsideLower1;
    if (second.m_fUpperOn && dValue > second.m_dUpper)
        return eLimitsOutsideUpper2;
    if (second.m_fLowerOn && dValue < second.m_dLower)
        return eLimitsOutsideLower2;
    return eLimitsWithin;
}

int GetLimitLevel(EScrLimitOutcome e)
{
    switch (e)
    {
    case eLimitsWithin:
        return 0;
    case eLimitsOutsideUpper1:
    case eLimitsOutsideLower1:
        return 1;
    case eLimitsOutsideUpper2:
    case eLimitsOutsideLower2:
        return 2;
    case eLimitsNone:
        return 3;
    case eLimitsNoValue:
        break;
    }
    // Reached for eLimitsNoValue and for numbers outside the enumeration. The levels are codes and
    // not a scale of severity: 3 means nothing was tested.
    return 4;
}

SScrLineFit FitScrLine(std::span<double const> x, std::span<double const> y)
{
    SScrLineFit f;
    std::size_t const n = std::min(x.size(), y.size());
    f.m_nCount = n;
    if (n == 0)
        return f;
    double dSumX = 0, dSumY = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        dSumX += x[i];
        dSumY += y[i];
    }
    double const dN = static_cast<double>(n);
    f.m_dMeanX = dSumX / dN;
    f.m_dMeanY = dSumY / dN;
    // The second pass sums deviations from the means. For x = 1, 2, 3 and y = 2, 4, 6 it gives Sxx
    // 2, Syy 8 and Sxy 4, hence slope 2, intercept 0 and correlation 1.
    double dDx = 0, dDy = 0, dXX = 0, dYY = 0, dXY = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        double const dx = x[i] - f.m_dMeanX;
        double const dy = y[i] - f.m_dMeanY;
        dDx += dx;
        dDy += dy;
        dXX += dx * dx;
        dYY += dy * dy;
        dXY += dx * dy;
    }
    // The rounding left in the means is taken out again.
    f.m_dSxx = std::max(0.0, dXX - dDx * dDx / dN);
    // Clamped because rounding could leave a tiny negative sum of squares, which has no meaning as
    // a spread.
    f.m_dSyy = std::max(0.0, dYY - dDy * dDy / dN);
    f.m_dSxy = dXY - dDx * dDy / dN;
    // std::max(0.0, NaN) returns 0, so the clamping above would hide a NaN; it is put back here
    // for all three sums.
    if (std::isnan(dXX) || std::isnan(dYY))
        f.m_dSxx = f.m_dSyy = f.m_dSxy = kNaN;
    return f;
}

double SScrLineFit::Slope() const
{
    return m_dSxx == 0 ? 0 : m_dSxy / m_dSxx;
}

double SScrLineFit::Intercept() const
{
    // When all x are equal there is no slope, and the intercept is reported as 0 too, not as the
    // mean of y.
    return m_dSxx == 0 ? 0 : m_dMeanY - Slope() * m_dMeanX;
}

double SScrLineFit::InterceptXOnY() const
{
    // Comes from the opposite fit, x on y: the x that line gives at y = 0. It is not the point
    // where the first line crosses the x axis.
    return m_dSyy == 0 ? 0 : m_dMeanX - m_dSxy / m_dSyy * m_dMeanY;
}

double SScrLineFit::Covariance() const
{
    // Divides by the number of points, not by one less: Sxy 4 over three points gives 1.333.
    return m_nCount == 0 ? 0 : m_dSxy / static_cast<double>(m_nCount);
}

double SScrLineFit::Correlation() const
{
    double const d = m_dSxx * m_dSyy;
    if (std::isnan(d))
        return kNaN;
    return d > 0 ? m_dSxy / std::sqrt(d) : 0;
}

void Fit2DData(SScrRecTable const& desc, CScrCollTableData& table, SScr2DData& data,
               C2DCommonDataInterface const& choice)
{
    data = SScr2DData{};
    std::uint16_t const uiMode = choice.GetXMode();
    std::uint16_t uiXColumn = 0;
    if (Is2DVariableMode(uiMode))
    {
        uiXColumn = FindScrColumn(desc, table, choice.GetXVariable());
        data.m_fXMissing = uiXColumn == eMissingColumn;
    }
    std::uint16_t const uiYColumn = FindScrColumn(desc, table, choice.GetYVariable());
    data.m_fYMissing = uiYColumn == eMissingColumn;
    std::vector<std::uint32_t> vTimes;
    std::vector<double> vX, vY;
    // If a needed column is missing the vectors stay empty, and the call below yields a fit with a
    // count of 0. The missing flags tell this from a range that excluded every point.
    if (!data.m_fXMissing && !data.m_fYMissing)
    {
        ReadScrColumn(table, uiYColumn, vTimes, vY);
        // The second read refills vTimes from the same records, so stamps, x and y still match by
        // index.
        if (Is2DVariableMode(uiMode))
            ReadScrColumn(table, uiXColumn, vTimes, vX);
    }
    Fit2DSeries(vTimes, vX, vY, choice, data);
}

void Fit2DSeries(std::span<std::uint32_t const> times, std::span<double const> xValues,
                 std::span<double const> yValues, C2DCommonDataInterface const& choice,
                 SScr2DData& data)
{
    data.m_vX.clear();
    data.m_vY.clear();
    std::uint16_t const uiMode = choice.GetXMode();
    std::size_t n = std::min(times.size(), yValues.size());
    if (Is2DVariableMode(uiMode))
        n = std::min(n, xValues.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        double x = 0;
        // Times become minutes. Elapsed time counts from the first record of the series, even if
        // the x range excludes that record: stamp 90000 after a first stamp of 30000 is 1.
        if (uiMode == e2DClockTime)
            x = static_cast<double>(times[i]) / 60000.0;
        else if (uiMode == e2DElapsedTime)
            x = (static_cast<double>(times[i]) - static_cast<double>(times[0])) / 60000.0;
        else
            x = xValues[i];
        // Both bounds are inclusive. A NaN x fails neither comparison, so it is kept and makes the
        // fit NaN.
        if (choice.IsXRangeLimited() && (x < choice.GetXMin() || x > choice.GetXMax()))
            continue;
        data.m_vX.push_back(x);
        data.m_vY.push_back(yValues[i]);
    }
    Fit2DPoints(data);
}

void Fit2DPoints(SScr2DData& data)
{
    data.m_fit = FitScrLine(data.m_vX, data.m_vY);
    Extremes(data.m_vX, data.m_dMinX, data.m_dMaxX);
    Extremes(data.m_vY, data.m_dMinY, data.m_dMaxY);
}

void Fit2DBand(SScr2DData& data)
{
    S2DBandResult& r = data.m_bandResult;
    r = S2DBandResult{};
    if (data.m_vY.empty())
        return;
    double const dRange = data.m_dMaxY - data.m_dMinY;
    // With y from 0 to 10 the band runs from 1 to 9, both ends included. If a y is NaN the levels
    // are NaN as well, no point falls in the band, and its slope and span have no value.
    r.m_dY10 = data.m_dMinY + 0.1 * dRange;
    r.m_dY90 = data.m_dMinY + 0.9 * dRange;
    std::vector<double> vBandX, vBandY;
    bool const fFitted = data.m_fit.m_nCount >= 2;
    double const dSlope = data.m_fit.Slope();
    double const dIntercept = data.m_fit.Intercept();
    for (std::size_t i = 0; i < data.m_vY.size(); ++i)
    {
        double const x = data.m_vX[i];
        double const y = data.m_vY[i];
        if (r.m_dY10 <= y && y <= r.m_dY90)
        {
            vBandX.push_back(x);
            vBandY.push_back(y);
        }
        if (fFitted)
        {
            double const dPredicted = dSlope * x + dIntercept;
            // The deviation is relative to the fitted value, so y = 11 against a fitted 10 gives
            // 0.1. Fitted values of 0 or less count as 0, which avoids dividing by them.
            double const dDev = dPredicted > 0 ? std::fabs(y - dPredicted) / dPredicted : 0;
            KeepMax(r.m_dMaxRelDeviation, std::isnan(dPredicted) ? kNaN : dDev);
        }
        // Compares x and y directly in their recorded units and needs no fit, so a single point is
        // enough.
        KeepMax(r.m_dMaxDifference, std::fabs(x - y));
    }
    data.m_band = FitScrLine(vBandX, vBandY);
}

bool Is2DFirstFitStatistic(std::uint16_t k)
{
    // Numbers 0 to 3, 6 and 11 rest on the first fit. Number 11 is nevertheless filled in by
    // Fit2DBand, because it needs a second look at each point.
    return k <= e2DCorrelation || k == e2DCovariance || k == e2DMaxRelDeviation;
}

bool Get2DStatistic(std::uint16_t k, SScr2DData const& data, double& dValue)
{
    dValue = 0;
    SScrLineFit const& f = data.m_fit;
    switch (k)
    {
    case e2DSlope:
        dValue = f.Slope();
        break;
    case e2DIntercept:
        dValue = f.Intercept();
        break;
    case e2DInterceptXOnY:
        dValue = f.InterceptXOnY();
        break;
    case e2DCorrelation:
        dValue = f.Correlation();
        break;
    case e2DStdDevX:
        dValue = NumSpread(data.m_vX).m_dStdDev;
        break;
    case e2DStdDevY:
        dValue = NumSpread(data.m_vY).m_dStdDev;
        break;
    case e2DCovariance:
        dValue = f.Covariance();
        break;
    case e2DMinX:
        dValue = data.m_dMinX;
        break;
    case e2DMaxX:
        dValue = data.m_dMaxX;
        break;
    case e2DMinY:
        dValue = data.m_dMinY;
        break;
    case e2DMaxY:
        dValue = data.m_dMaxY;
        break;
    case e2DMaxRelDeviation:
        dValue = data.m_bandResult.m_dMaxRelDeviation;
        break;
    case e2DBandSlope:
        dValue = data.m_band.m_nCount < 2 ? k2DNoValue : data.m_band.Slope();
        break;
    case e2DBandSpan:
        // The span is the x distance the band's line takes from the 10 to the 90 percent level:
        // levels 1 and 9 with slope 2 give 4. A flat line leaves 0, unlike a band with too few
        // points.
        if (data.m_band.m_nCount < 2)
            dValue = k2DNoValue;
        else if (double const dSlope = data.m_band.Slope(); dSlope != 0)
            dValue = (data.m_bandResult.m_dY90 - data.m_bandResult.m_dY10) / dSlope;
        break;
    case e2DMaxDifference:
        dValue = data.m_bandResult.m_dMaxDifference;
        break;
    default:
        return false;
    }
    // A deviation of values that are not numbers is not a number either.
    if ((k == e2DStdDevX && AnyNaN(data.m_vX)) || (k == e2DStdDevY && AnyNaN(data.m_vY)))
        dValue = kNaN;
    return true;
}

double GetUnitFactor(std::uint16_t uiVariable, std::uint32_t iFamily, std::uint16_t uiChoice)
{
    SScrFamilyTable const& t = GetScriptTypeTable(iFamily);
    // A variable or choice without a factor gets 1, which leaves the value in its recorded unit.
    if (t.m_pUnitChoices == nullptr || uiVariable >= t.m_nVariables)
        return 1;
    SScrUnitChoice const& c = t.m_pUnitChoices[uiVariable];
    if (c.m_pFactors == nullptr || uiChoice >= c.m_nChoices)
        return 1;
    return c.m_pFactors[uiChoice];
}

double Scale2DStatistic(std::uint32_t iFamily, std::uint16_t k, double dValue,
                        C2DCommonDataInterface const& choice, std::uint16_t iXUnit,
                        std::uint16_t iYUnit)
{
    double const fy = GetUnitFactor(choice.GetYVariable(), iFamily, iYUnit);
    double const fx = Is2DVariableMode(choice.GetXMode())
                          ? GetUnitFactor(choice.GetXVariable(), iFamily, iXUnit)
                          : 1.0;
    // Each statistic scales by its own dimension. With factors 1000 for y and 10 for x, a slope of
    // 2 becomes 200 and a covariance of 2 becomes 20000; ratios stay as they are. Time axes have
    // factor 1 and remain in minutes. Compare with k2DNoValue before scaling, as a factor changes
    // that marker too.
    switch (k)
    {
    case e2DSlope:
    case e2DBandSlope:
        return dValue * fy / fx;
    case e2DCovariance:
        return dValue * fy * fx;
    case e2DInterceptXOnY:
    case e2DStdDevX:
    case e2DMinX:
    case e2DMaxX:
    case e2DBandSpan:
        return dValue * fx;
    case e2DCorrelation:
    case e2DMaxRelDeviation:
        return dValue;
    default:
        return dValue * fy;
    }
}
