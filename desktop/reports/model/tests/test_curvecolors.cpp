// Colour saturation of graph curves: the mean by integer division, halves rounded away from
// zero, limits at 0 and 255.
#include "overlaylist.h"
#include "winbase.h"

#include <gtest/gtest.h>

TEST(CurveColors, SaturationMovesTheChannelsAboutTheirMean)
{
    struct SCase
    {
        TColorRef m_cr;
        float m_fFactor;
        TColorRef m_crExpected;
    };
    SCase const aCases[] = {
        {MakeRgb(255, 0, 0), 0.4f, MakeRgb(153, 51, 51)},
        {MakeRgb(224, 0, 0), 0.4f, MakeRgb(134, 44, 44)},
        {MakeRgb(0, 0, 225), 1.5f, MakeRgb(0, 0, 255)},
        {MakeRgb(255, 0, 0), 0.5f, MakeRgb(170, 43, 43)},
        {MakeRgb(0, 225, 0), 0.5f, MakeRgb(38, 150, 38)},
        {MakeRgb(90, 90, 90), 0.5f, MakeRgb(90, 90, 90)},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(AdjustColorSaturation(c.m_cr, c.m_fFactor), c.m_crExpected) << std::hex << c.m_cr;
}
