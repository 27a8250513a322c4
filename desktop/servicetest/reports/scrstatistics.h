// The statistics of service-test report items: one recorded variable over a run, and a
// variable against time or another variable, each judged against two levels of limits.
// Everything is taken from deviations from the means (two passes over the recorded table,
// which is in memory): a steady pressure of about 20 with noise of 1e-4 keeps its spread,
// which power sums lose.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

class CScrCollTableData;
struct SScrRecTable;

// A variable's column of a recorded table, or eMissingColumn when the data source does not
// record it or its records hold fewer values than that column.
enum : std::uint16_t
{
    eMissingColumn = 0xFFFF
};
std::uint16_t FindScrColumn(SScrRecTable const& desc, CScrCollTableData& table,
                            std::uint16_t uiVariable);

enum E1DStat : std::uint16_t
{
    e1DMean = 0,
    e1DStdDev,
    e1DRelStdDev,
    e1DMin,
    e1DMax,
    e1DDuration,
    e1DDrift,
    e1DStatCount
};

struct SScr1DStats
{
    std::size_t m_nCount = 0;
    double m_adValue[e1DStatCount] = {};
};

// Time stamps in ms, one per value. A value that is not a number leaves every statistic of
// the values not a number; the duration depends on the time stamps alone.
SScr1DStats Compute1DStats(std::span<std::uint32_t const> times, std::span<double const> values,
                           std::uint16_t wDriftMinutes);
// Reads the column of every record; false when the column is missing.
bool ReadScrColumn(CScrCollTableData& table, std::uint16_t uiColumn,
                   std::vector<std::uint32_t>& times, std::vector<double>& values);

// One limit level; the upper limit is tested before the lower one.
struct SScrLimitLevel
{
    bool m_fLowerOn = false;
    bool m_fUpperOn = false;
    double m_dLower = 0;
    double m_dUpper = 0;
    bool IsSet() const { return m_fLowerOn || m_fUpperOn; }
};

enum EScrLimitOutcome : int
{
    eLimitsWithin = 0,
    eLimitsOutsideUpper1,
    eLimitsOutsideLower1,
    eLimitsOutsideUpper2,
    eLimitsOutsideLower2,
    eLimitsNone,
    // Not a finite number: never within any limit.
    eLimitsNoValue
};

// A value equal to a limit passes.
EScrLimitOutcome TestScrLimits(double dValue, SScrLimitLevel const& first,
                               SScrLimitLevel const& second);
// 0 within, 1 outside a first-level limit, 2 outside a second-level limit, 3 no limits,
// 4 no value.
int GetLimitLevel(EScrLimitOutcome e);

// A straight-line fit of y on x from the deviations from the means; results whose divisor
// is 0 are 0.
struct SScrLineFit
{
    std::size_t m_nCount = 0;
    double m_dMeanX = 0;
    double m_dMeanY = 0;
    double m_dSxx = 0;
    double m_dSyy = 0;
    double m_dSxy = 0;

    double Slope() const;
    double Intercept() const;
    double InterceptXOnY() const;
    double Covariance() const;
    double Correlation() const;
};
SScrLineFit FitScrLine(std::span<double const> x, std::span<double const> y);

// The x/y choice as the computation sees it; the items and the summary variables answer it.
class C2DCommonDataInterface
{
public:
    virtual ~C2DCommonDataInterface() = default;
    virtual double GetXMax() const = 0;
    virtual double GetXMin() const = 0;
    virtual std::uint16_t GetXMode() const = 0;
    virtual std::uint16_t const& GetXVariable() const = 0;
    virtual std::uint16_t const& GetYVariable() const = 0;
    virtual std::uint16_t IsXRangeLimited() const = 0;
};

enum E2DXMode : std::uint16_t
{
    e2DClockTime = 0,
    e2DElapsedTime = 1,
    e2DVariable = 2
};

// A mode beyond the stored ones counts as a variable, as it always has.
inline bool Is2DVariableMode(std::uint16_t uiMode)
{
    return uiMode > e2DElapsedTime;
}

enum E2DStat : std::uint16_t
{
    e2DSlope = 0,
    e2DIntercept,
    e2DInterceptXOnY,
    e2DCorrelation,
    e2DStdDevX,
    e2DStdDevY,
    e2DCovariance,
    e2DMinX,
    e2DMaxX,
    e2DMinY,
    e2DMaxY,
    e2DMaxRelDeviation,
    e2DBandSlope,
    e2DBandSpan,
    e2DMaxDifference,
    e2DStatCount
};

struct S2DBandResult
{
    double m_dMaxRelDeviation = 0;
    double m_dMaxDifference = 0;
    double m_dY10 = 0;
    double m_dY90 = 0;
};

// The points of one item inside its x range, and what the two passes make of them.
struct SScr2DData
{
    bool m_fXMissing = false;
    bool m_fYMissing = false;
    std::vector<double> m_vX;
    std::vector<double> m_vY;
    SScrLineFit m_fit;
    SScrLineFit m_band;
    S2DBandResult m_bandResult;
    double m_dMinX = 0, m_dMaxX = 0, m_dMinY = 0, m_dMaxY = 0;
};

// The first pass: the points inside the x range, the first fit and the distributions.
void Fit2DData(SScrRecTable const& desc, CScrCollTableData& table, SScr2DData& data,
               C2DCommonDataInterface const& choice);
// The same from the columns of a table already read; x values are used in mode 2 only.
void Fit2DSeries(std::span<std::uint32_t const> times, std::span<double const> xValues,
                 std::span<double const> yValues, C2DCommonDataInterface const& choice,
                 SScr2DData& data);
void Fit2DPoints(SScr2DData& data);
// The band levels, then the second pass over the same points.
void Fit2DBand(SScr2DData& data);

// No value of statistics 12 and 13 (fewer than two points in the band).
inline constexpr double k2DNoValue = 2.2250738585072014e-308;
bool Is2DFirstFitStatistic(std::uint16_t k);
// False for numbers above 14, value 0.
bool Get2DStatistic(std::uint16_t k, SScr2DData const& data, double& dValue);

double GetUnitFactor(std::uint16_t uiVariable, std::uint32_t iFamily, std::uint16_t uiChoice);
double Scale2DStatistic(std::uint32_t iFamily, std::uint16_t k, double dValue,
                        C2DCommonDataInterface const& choice, std::uint16_t iXUnit,
                        std::uint16_t iYUnit);
