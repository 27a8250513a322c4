#include "numspread.h"

#include <algorithm>
#include <cmath>

SNumSpread NumSpread(std::span<double const> values, std::span<unsigned char const> excluded)
{
    auto const included = [&](std::size_t i) { return i >= excluded.size() || excluded[i] == 0; };
    SNumSpread out;
    double dSum = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (included(i))
        {
            dSum += values[i];
            ++out.m_nCount;
        }
    if (out.m_nCount == 0)
        return out;
    double const n = static_cast<double>(out.m_nCount);
    double const dMean = dSum / n;
    double dSquares = 0.0;
    double dDeviations = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i)
        if (included(i))
        {
            double const d = values[i] - dMean;
            dSquares += d * d;
            dDeviations += d;
        }
    // The deviations' own mean takes out the rounding of the first pass.
    out.m_dMean = dMean + dDeviations / n;
    double const dVariance = (dSquares - dDeviations * dDeviations / n) / n;
    out.m_dStdDev = dVariance > 0.0 ? std::sqrt(dVariance) : 0.0;
    out.m_dCoefVar = out.m_dMean > 0.0 ? out.m_dStdDev / out.m_dMean : 0.0;
    return out;
}

SNumSpread NumSpread(std::span<double const> values)
{
    return NumSpread(values, {});
}

namespace
{
double CorrectedMean(std::span<double const> values)
{
    double dSum = 0.0;
    for (double d : values)
        dSum += d;
    double const n = static_cast<double>(values.size());
    double const dMean = dSum / n;
    double dDeviations = 0.0;
    for (double d : values)
        dDeviations += d - dMean;
    return dMean + dDeviations / n;
}
} // namespace

SNumDeviations NumDeviations(std::span<double const> values)
{
    SNumDeviations out;
    out.m_nCount = values.size();
    if (values.empty())
        return out;
    out.m_dMean = CorrectedMean(values);
    for (double d : values)
        out.m_dSquares += (d - out.m_dMean) * (d - out.m_dMean);
    return out;
}

SNumPairedDeviations NumPairedDeviations(std::span<double const> x, std::span<double const> y)
{
    SNumPairedDeviations out;
    out.m_nCount = std::min(x.size(), y.size());
    if (out.m_nCount == 0)
        return out;
    x = x.first(out.m_nCount);
    y = y.first(out.m_nCount);
    out.m_dMeanX = CorrectedMean(x);
    out.m_dMeanY = CorrectedMean(y);
    for (std::size_t i = 0; i < out.m_nCount; ++i)
    {
        double const dx = x[i] - out.m_dMeanX;
        double const dy = y[i] - out.m_dMeanY;
        out.m_dSxx += dx * dx;
        out.m_dSyy += dy * dy;
        out.m_dSxy += dx * dy;
    }
    return out;
}
