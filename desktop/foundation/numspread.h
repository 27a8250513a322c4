// The mean and spread of the values a report or a statistic includes, taken in two passes
// over the values themselves (mean first, then the deviations from it, corrected by their
// own mean): power sums lose the spread of values that lie close together, and give a
// deviation where twenty equal values have none.
#pragma once

#include <cstddef>
#include <span>

struct SNumSpread
{
    std::size_t m_nCount = 0;
    double m_dMean = 0.0;
    // Population form: divided by the count. 0 for fewer than two values.
    double m_dStdDev = 0.0;
    // Standard deviation / mean, a ratio; 0 when the mean is not positive or nothing counts.
    double m_dCoefVar = 0.0;
};

// Value i counts unless excluded[i] is nonzero; a value without a flag counts.
SNumSpread NumSpread(std::span<double const> values, std::span<unsigned char const> excluded);
SNumSpread NumSpread(std::span<double const> values);

// Sums of deviations about the mean, for sample statistics and least squares: the mean is
// sum / n corrected by the mean deviation from it, and the sums are taken about that
// corrected mean, so that equal values have exactly no spread (deviations about the plain
// sum / n keep its rounding).
struct SNumDeviations
{
    std::size_t m_nCount = 0;
    double m_dMean = 0.0;
    double m_dSquares = 0.0; // the sum of squared deviations
};
SNumDeviations NumDeviations(std::span<double const> values);

// The same over pairs (x[i], y[i]), as many as the shorter span holds.
struct SNumPairedDeviations
{
    std::size_t m_nCount = 0;
    double m_dMeanX = 0.0;
    double m_dMeanY = 0.0;
    double m_dSxx = 0.0;
    double m_dSyy = 0.0;
    double m_dSxy = 0.0; // the sum of the deviations' products
};
SNumPairedDeviations NumPairedDeviations(std::span<double const> x, std::span<double const> y);
