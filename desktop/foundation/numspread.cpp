#include "numspread.h"

#include <cmath>

SNumSpread TwoPassSpread(std::span<double const> values)
{
    SNumSpread s;
    s.m_nCount = values.size();
    if (values.empty())
        return s;
    double dSum = 0;
    for (double d : values)
        dSum += d;
    double const n = static_cast<double>(values.size());
    s.m_dMean = dSum / n;
    double dSquares = 0;
    double dDeviations = 0;
    for (double d : values)
    {
        double const dDev = d - s.m_dMean;
        dSquares += dDev * dDev;
        dDeviations += dDev;
    }
    // The corrected form: the rounding left in the mean is taken out again.
    double const dCorrected = dSquares - dDeviations * dDeviations / n;
    if (dCorrected > 0)
    {
        s.m_dPopulationSD = std::sqrt(dCorrected / n);
        if (values.size() > 1)
            s.m_dSampleSD = std::sqrt(dCorrected / (n - 1));
    }
    return s;
}
