#include "rptdrawfont.h"

#include <algorithm>
#include <cstdlib>

SFontDesc FontOf(SRptFont const& font, int iDpi)
{
    SRptLogFont const lf = font.GetLogFont(iDpi);
    SFontDesc d;
    d.m_sFace = lf.m_sFace;
    int const iHeight = lf.m_lfHeight != 0 ? std::abs(lf.m_lfHeight) : std::max(1, iDpi / 8);
    d.m_iPixelHeight = iHeight;
    d.m_iHeight = iHeight;
    d.m_iAveCharWidth = std::max(1, iHeight / 2);
    d.m_iPointHeight10 = iHeight * 720 / std::max(1, iDpi);
    d.m_iWeight = lf.m_lfWeight > 0 ? lf.m_lfWeight : 400;
    d.m_fItalic = lf.m_bItalic;
    d.m_fUnderline = lf.m_bUnderline;
    d.m_fStrikeOut = lf.m_bStrikeOut;
    d.m_iEscapement = lf.m_lfEscapement;
    return d;
}

int LineHeightOf(IDeviceContext& dc, SFontDesc const& font)
{
    dc.SelectFont(font);
    return std::max(dc.LineHeight(), font.m_iPixelHeight);
}
