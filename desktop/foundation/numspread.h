// The mean and spread of a series taken in two passes: the mean first, then the deviations
// from it, corrected by their own mean. Power sums lose the spread of nearly equal values
// (twenty equal volumes give a deviation of about 3e-7 from them), so every summary of
// results uses this one instead.
#pragma once

#include <span>

struct SNumSpread
{
    std::size_t m_nCount = 0;
    double m_dMean = 0;
    // Population deviation (divided by the count) and sample deviation (by count - 1).
    double m_dPopulationSD = 0;
    double m_dSampleSD = 0;
};

// An empty series gives all zero; one value gives both deviations 0.
SNumSpread TwoPassSpread(std::span<double const> values);
