// How the up-down control looks: two buttons stacked, each with its arrow; the one the mouse
// holds down drawn pressed, grey arrows while the control is disabled.
#include "winpaint.h"
#include "winupdown.h"

#include <algorithm>

namespace
{
// The arrow's rows for a button: both buttons take the smaller one's (the upper, of an odd
// height), so that the two arrows match.
int ArrowRows(SRect const& r)
{
    int const iHalf = std::max(1, std::min(r.Width() - 6, r.Height() - 4) / 2);
    return (iHalf + 1) / 2 + 1;
}

void ArrowButton(IDeviceContext& dc, SRect const& r, bool fUp, int iRows, bool fPressed,
                 bool fEnabled)
{
    dc.FillRect(r, s_crButtonFace);
    TColorRef const crOuterTopLeft = fPressed ? s_crShadow : s_crLight;
    TColorRef const crOuterBottomRight = fPressed ? s_crLight : s_crDarkShadow;
    SPoint const tl{r.m_left, r.m_top};
    SPoint const br{r.m_right - 1, r.m_bottom - 1};
    dc.DrawLine(tl, {br.m_x, tl.m_y}, crOuterTopLeft);
    dc.DrawLine(tl, {tl.m_x, br.m_y}, crOuterTopLeft);
    dc.DrawLine({tl.m_x, br.m_y}, {br.m_x + 1, br.m_y}, crOuterBottomRight);
    dc.DrawLine({br.m_x, tl.m_y}, {br.m_x, br.m_y}, crOuterBottomRight);

    // The arrow: rows widening away from its tip, pushed a pixel while pressed.
    int const iShift = fPressed ? 1 : 0;
    int const xMid = (r.m_left + r.m_right) / 2 + iShift;
    int const yTop = (r.m_top + r.m_bottom - iRows) / 2 + iShift;
    TColorRef const cr = fEnabled ? s_crFrame : s_crGrayText;
    for (int k = 0; k < iRows; ++k)
    {
        int const y = fUp ? yTop + k : yTop + iRows - 1 - k;
        dc.DrawLine({xMid - k, y}, {xMid + k + 1, y}, cr);
    }
}
} // namespace

void PaintUpDownWindow(CWnd& wnd, IDeviceContext& dc)
{
    SRect const rc = wnd.GetClientRect();
    CUpDownState const* pSt = UpDownStateOf(wnd);
    CUpDownState::EArrow const ePressed = pSt ? pSt->m_ePressed : CUpDownState::eNone;
    int const yMid = rc.m_top + rc.Height() / 2;
    bool const fEnabled = wnd.IsEnabled();
    SRect const rcUp{rc.m_left, rc.m_top, rc.m_right, yMid};
    int const iRows = ArrowRows(rcUp);
    ArrowButton(dc, rcUp, true, iRows, ePressed == CUpDownState::eUp, fEnabled);
    ArrowButton(dc, SRect{rc.m_left, yMid, rc.m_right, rc.m_bottom}, false, iRows,
                ePressed == CUpDownState::eDown, fEnabled);
}
