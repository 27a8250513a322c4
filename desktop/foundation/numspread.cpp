#include "numspread.h"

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
