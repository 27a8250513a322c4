// A report font to the font dialog's pixel height and back, at the device's resolution or,
// without one, at 96 pixels per inch; the dialog's style text.
#include "rptfontconvert.h"

#include <gtest/gtest.h>

namespace
{
TEST(RptFontConvert, HeightsComeBackAsTheSizeThatGivesThem)
{
    struct SCase
    {
        int m_iHeight;
        int m_iDpi;
        int m_iSize;
    } const cases[] = {
        {-13, 96, 14}, // 14 x 96 / 100 truncated gives 13 again
        {-13, 0, 14},  // no resolution: 96
        {-12, 96, 13}, {-10, 72, 14},
        {-20, 600, 3}, // 4 would give 24 pixels
        {0, 96, 0},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_iHeight << " at " << c.m_iDpi);
        EXPECT_EQ(FontSizeFromHeight(c.m_iHeight, c.m_iDpi), c.m_iSize);
    }
}

TEST(RptFontConvert, RecordToDialogAndBack)
{
    SRptFont font;
    font.m_bUseStyle = 0;
    font.SetFace(CStr(L"Serif"), 14, 0);
    font.m_byEffects = SRptFont::eItalic;
    font.m_nEscapement = 900;
    SRptLogFont const lf = FontForDialog(font, 0);
    EXPECT_EQ(lf.m_lfHeight, -13);
    EXPECT_EQ(lf.m_lfEscapement, 900);
    EXPECT_EQ(FontStyleText(lf), L"Italic");

    SRptLogFont bold = lf;
    bold.m_lfWeight = 700;
    bold.m_bItalic = false;
    bold.m_sFace = L"Sans";
    EXPECT_EQ(FontStyleText(bold), L"Bold");
    bold.m_bItalic = true;
    EXPECT_EQ(FontStyleText(bold), L"Bold Italic");
    bold.m_lfWeight = 400;
    bold.m_bItalic = false;
    EXPECT_EQ(FontStyleText(bold), L"Regular");

    bold.m_lfWeight = 700;
    StoreDialogFont(bold, 96, font);
    EXPECT_EQ(font.m_nSize, 14);
    EXPECT_EQ(font.m_sFace, L"Sans");
    EXPECT_EQ(font.m_byEffects & 0x0F, SRptFont::eBold);
}
} // namespace
