/*
 * Converts between report font records and dialog fonts, with each resolution passing through
 * FontPixelsPerInch so that zero or less never reaches a division.
 */
#include "rptfontconvert.h"

int FontPixelsPerInch(int iDeviceValue)
{
    return iDeviceValue > 0 ? iDeviceValue : eDefaultPixelsPerInch;
}

SRptLogFont FontForDialog(SRptFont const& font, int iPixelsPerInch)
{
    return font.GetLogFont(FontPixelsPerInch(iPixelsPerInch));
}

int FontSizeFromHeight(int iHeight, int iPixelsPerInch)
{
    long long const d = FontPixelsPerInch(iPixelsPerInch);
    // The division truncates, so the loops step to a size that gives the height back. For -16 at
    // 96, r starts at -16, which gives -15; -17 gives -16, so the size is 17.
    long long r = static_cast<long long>(iHeight) * 100 / d;
    while (d * r / 100 > iHeight)
        --r;
    while (d * r / 100 < iHeight)
        ++r;
    return static_cast<int>(-r);
}

std::wstring FontStyleText(SRptLogFont const& lf)
{
    // Only exactly 700 counts as bold, as in StoreDialogFont.
    bool const fBold = lf.m_lfWeight == 700;
    if (fBold)
        return lf.m_bItalic ? L"Bold Italic" : L"Bold";
    return lf.m_bItalic ? L"Italic" : L"Regular";
}

void StoreDialogFont(SRptLogFont const& lf, int iPixelsPerInch, SRptFont& font)
{
    // Other effect bits survive.
    std::uint8_t by = font.m_byEffects & ~(SRptFont::eBold | SRptFont::eItalic |
                                           SRptFont::eUnderline | SRptFont::eStrikeOut);
    if (lf.m_lfWeight == 700)
        by |= SRptFont::eBold;
    if (lf.m_bItalic)
        by |= SRptFont::eItalic;
    if (lf.m_bUnderline)
        by |= SRptFont::eUnderline;
    if (lf.m_bStrikeOut)
        by |= SRptFont::eStrikeOut;
    font.m_byEffects = by;
    font.m_nSize = FontSizeFromHeight(lf.m_lfHeight, iPixelsPerInch);
    font.m_sFace = CStr(lf.m_sFace);
}
