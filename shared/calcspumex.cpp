#include "calcspumex.h"

#include <algorithm>

double CCalcSpumexMethodD::AverageVolumeChange(CNumVector<double> const& vVolumes,
                                               CNumVector<double> const& vPressures,
                                               CNumVector<bool> const& vExcluded) const
{
    std::uint32_t const n = std::min({vVolumes.Size(), vPressures.Size(), vExcluded.Size()});
    std::uint32_t uiPrev = 0;
    while (uiPrev < n && vExcluded[uiPrev])
        ++uiPrev;
    double dSum = 0;
    int iCount = 0;
    for (std::uint32_t j = uiPrev + 1; j < n; ++j)
    {
        if (vExcluded[j] || vPressures[uiPrev] == vPressures[j])
            continue;
        dSum += (vVolumes[uiPrev] - vVolumes[j]) / (vPressures[uiPrev] - vPressures[j]);
        ++iCount;
        uiPrev = j;
    }
    return iCount > 0 ? dSum / iCount : 0.0;
}

double CCalcSpumexMethodD::AverageVolumeChange(CNumVector<double> const& vVolumes,
                                               CNumVector<double> const& vPressures,
                                               CNumVector<unsigned char> const& vExcluded) const
{
    return AverageVolumeChange(vVolumes, vPressures, ToBool(vExcluded));
}
