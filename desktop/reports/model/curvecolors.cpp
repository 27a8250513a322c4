#include "curvecolors.h"

#include <algorithm>
#include <cmath>

TColorRef AdjustColorSaturation(TColorRef cr, float fFactor)
{
    int const r = static_cast<int>(cr & 0xFF);
    int const g = static_cast<int>((cr >> 8) & 0xFF);
    int const b = static_cast<int>((cr >> 16) & 0xFF);
    int const m = (r + g + b) / 3;
    auto const adjust = [m, fFactor](int c)
    {
        // std::round rounds halves away from zero, in single precision here.
        float const f = std::round(static_cast<float>(c - m) * fFactor + static_cast<float>(m));
        return static_cast<unsigned>(std::clamp(static_cast<int>(f), 0, 255));
    };
    return MakeRgb(adjust(r), adjust(g), adjust(b));
}
