// How the browse button looks: a raised face with three dots, sunk while the mouse holds it
// down, the dots grey while the control is disabled.
#include "windc.h"
#include "wineditbrowse.h"
#include "winpaint.h"

void PaintEditBrowseButton(CWnd& wnd, IDeviceContext& dc)
{
    SRect const r = EditBrowseButtonRect(wnd);
    if (r.IsEmpty())
        return;
    bool const fPressed = wnd.IsPressed();
    dc.FillRect(r, s_crButtonFace);
    TColorRef const crTopLeft = fPressed ? s_crShadow : s_crLight;
    TColorRef const crBottomRight = fPressed ? s_crLight : s_crDarkShadow;
    SPoint const tl{r.m_left, r.m_top};
    SPoint const br{r.m_right - 1, r.m_bottom - 1};
    dc.DrawLine(tl, {br.m_x, tl.m_y}, crTopLeft);
    dc.DrawLine(tl, {tl.m_x, br.m_y}, crTopLeft);
    dc.DrawLine({tl.m_x, br.m_y}, {br.m_x + 1, br.m_y}, crBottomRight);
    dc.DrawLine({br.m_x, tl.m_y}, {br.m_x, br.m_y}, crBottomRight);

    // Three dots of 2 x 2 pixels, 2 apart, in the middle; pushed a pixel while pressed.
    int const iShift = fPressed ? 1 : 0;
    int const x0 = (r.m_left + r.m_right) / 2 - 5 + iShift;
    int const y0 = (r.m_top + r.m_bottom) / 2 - 1 + iShift;
    TColorRef const cr = wnd.IsEnabled() ? s_crFrame : s_crGrayText;
    for (int i = 0; i < 3; ++i)
        dc.FillRect(SRect{x0 + 4 * i, y0, x0 + 4 * i + 2, y0 + 2}, cr);
}
