// How check boxes, radio buttons, buttons' images and tooltips look.
#include "winbuttons.h"
#include "winpaint.h"
#include "wintooltip.h"

#include <cmath>

namespace
{
constexpr int s_iBox = 13;    // a check box's square
constexpr int s_iCircle = 12; // a radio button's circle
constexpr int s_iTextGap = 4; // between the box and the text, and an image and a text
constexpr TColorRef s_crInfo = MakeRgb(255, 255, 225); // the tooltip's background

// A disc of the radius around the middle of the box, one row of pixels at a time.
void FillDisc(IDeviceContext& dc, SRect const& box, double dRadius, TColorRef cr)
{
    // The middle may fall between two pixels: a box from 0 to 12 has it at 5.5, which keeps the
    // disc symmetrical.
    double const cx = (box.m_left + box.m_right - 1) / 2.0;
    double const cy = (box.m_top + box.m_bottom - 1) / 2.0;
    for (int y = box.m_top; y < box.m_bottom; ++y)
    {
        double const dy = y - cy;
        // Keeps a negative number out of the square root: with radius 5 in a 12 pixel box, the top
        // and bottom rows are 5.5 away and stay empty.
        if (std::fabs(dy) > dRadius)
            continue;
        double const dHalf = std::sqrt(dRadius * dRadius - dy * dy);
        // Rounds inwards, so the row stays within the circle. With radius 2.5 around 5.5, row 3
        // has a half width of 0 and gives x0 = 6 and x1 = 5, which the test below skips; row 4 has
        // 2 and fills pixels 4 to 7.
        int const x0 = static_cast<int>(std::ceil(cx - dHalf));
        int const x1 = static_cast<int>(std::floor(cx + dHalf));
        if (x1 >= x0)
            dc.FillRect(SRect{x0, y, x1 + 1, y + 1}, cr);
    }
}

// The tick of a checked box: columns of three pixels, down to the left arm's end, then up.
void Tick(IDeviceContext& dc, SRect const& box, TColorRef cr)
{
    // Top pixel of each column, counted from the box's top. The tick takes columns and rows 3 to
    // 9, the middle of a 13 pixel box, so a change of s_iBox needs new numbers here.
    static int const s_aiTop[] = {5, 6, 7, 6, 5, 4, 3};
    for (int i = 0; i < 7; ++i)
        dc.FillRect(SRect{box.m_left + 3 + i, box.m_top + s_aiTop[i], box.m_left + 4 + i,
                          box.m_top + s_aiTop[i] + 3},
                    cr);
}
} // namespace

void PaintCheckButton(CWnd& wnd, IDeviceContext& dc, SRect const& rc)
{
    CWinModel& model = wnd.GetModel();
    SCtlColor const colours = model.GetCtlColor(wnd.GetHandle());
    if (!colours.m_fTransparentText)
        dc.FillRect(rc, colours.m_crBackground);
    bool const fEnabled = wnd.IsEnabled();
    TColorRef const crInside = fEnabled ? s_crWindow : s_crButtonFace;
    TColorRef const crMark = fEnabled ? s_crFrame : s_crGrayText;
    CButtonState const* pState = ButtonStateOf(wnd);
    bool const fChecked = pState && pState->m_uCheck == eBstChecked;
    int iRight = 0;
    if (IsRadioButton(wnd))
    {
        int const y = rc.m_top + (rc.Height() - s_iCircle) / 2;
        SRect const box{rc.m_left, y, rc.m_left + s_iCircle, y + s_iCircle};
        // The order matters: the inside covers the dark disc but for a ring, and the mark goes on
        // top.
        FillDisc(dc, box, 6.0, s_crDarkShadow);
        FillDisc(dc, box, 5.0, crInside);
        if (fChecked)
            FillDisc(dc, box, 2.5, crMark);
        iRight = box.m_right;
    }
    else
    {
        // Centred in height: in 20 pixels the box starts at 3. Box and gap together put the text
        // 17 from the left.
        int const y = rc.m_top + (rc.Height() - s_iBox) / 2;
        SRect const box{rc.m_left, y, rc.m_left + s_iBox, y + s_iBox};
        dc.FrameRect(box, s_crDarkShadow);
        dc.FillRect(SRect{box.m_left + 1, box.m_top + 1, box.m_right - 1, box.m_bottom - 1},
                    crInside);
        if (fChecked)
            Tick(dc, box, crMark);
        iRight = box.m_right;
    }
    dc.SelectFont(*model.GetFontDesc(wnd.GetFont()));
    dc.SetTextColor(fEnabled ? colours.m_crText : s_crGrayText);
    SRect const rText{iRight + s_iTextGap, rc.m_top, rc.m_right, rc.m_bottom};
    std::wstring const& sText = wnd.GetText();
    dc.DrawText(rText, sText, eDtLeft | eDtVCenter | eDtSingleLine);
    if (model.GetFocus() == wnd.GetHandle() && !sText.empty())
    {
        // Around the text, one pixel out.
        int const iLine = dc.LineHeight();
        // Centred as the text is: a height of 20 and a 13 pixel line give yTop 3 and a rectangle
        // from 2 to 17. Its width comes from TextAsShown, as the text was drawn without
        // eDtNoPrefix.
        int const yTop = rc.m_top + (rc.Height() - iLine) / 2;
        dc.SetTextColor(s_crFrame);
        dc.DrawFocusRect(SRect{rText.m_left - 1, yTop - 1,
                               rText.m_left + dc.TextWidth(TextAsShown(sText)) + 1,
                               yTop + iLine + 1});
    }
}

// Selects no font and sets no text colour: PaintButton has done both, and has already shifted
// rText for a pressed button.
void PaintPushButtonContent(CWnd& wnd, IDeviceContext& dc, SRect const& rText)
{
    CButtonState const* pState = ButtonStateOf(wnd);
    TIconHandle const hIcon = pState ? pState->m_hIcon : 0;
    SPoint const size = IconSize(hIcon);
    std::wstring const& sText = wnd.GetText();
    unsigned int const uFormat = eDtVCenter | eDtSingleLine;
    if (size.m_x == 0)
    {
        dc.DrawText(rText, sText, eDtCenter | uFormat);
        return;
    }
    int const y = rText.m_top + (rText.Height() - size.m_y) / 2;
    // With eBsIcon the image stands alone even if the window has a text.
    if ((wnd.GetStyle() & eBsIcon) || sText.empty())
    {
        dc.DrawBitmap({rText.m_left + (rText.Width() - size.m_x) / 2, y}, hIcon);
        return;
    }
    // Image and text side by side, the two in the middle.
    int const iWidth = size.m_x + s_iTextGap + dc.TextWidth(TextAsShown(sText));
    // An image 16 wide and a text of 30 take 50 with the gap; in 80 pixels the image starts 15
    // from the left and the text at 35.
    int const x = rText.m_left + (rText.Width() - iWidth) / 2;
    dc.DrawBitmap({x, y}, hIcon);
    dc.DrawText(SRect{x + size.m_x + s_iTextGap, rText.m_top, rText.m_right, rText.m_bottom}, sText,
                eDtLeft | uFormat);
}

void PaintToolTip(CWnd& wnd, IDeviceContext& dc, SRect const& rc)
{
    dc.FillRect(rc, s_crInfo);
    dc.FrameRect(rc, s_crDarkShadow);
    dc.SelectFont(*wnd.GetModel().GetFontDesc(wnd.GetFont()));
    dc.SetTextColor(s_crFrame);
    // The text comes from GetToolTipText, not from the window's own text, and an & in it is drawn
    // as it stands.
    dc.DrawText(SRect{rc.m_left + 4, rc.m_top + 2, rc.m_right - 4, rc.m_bottom - 2},
                GetToolTipText(wnd), eDtLeft | eDtSingleLine | eDtNoPrefix);
}
