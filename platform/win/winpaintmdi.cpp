// The non-client parts the model draws itself: MDI captions and scroll bars.
#include "winmdi.h"
#include "winpaint.h"

#include <algorithm>

namespace
{
SRect Offset(SRect const& r, int dx, int dy)
{
    return SRect{r.m_left + dx, r.m_top + dy, r.m_right + dx, r.m_bottom + dy};
}

// The light lines stop one pixel short, which leaves the bottom left and top right corners to the
// dark ones.
void RaisedBox(IDeviceContext& dc, SRect const& r)
{
    dc.FillRect(r, s_crButtonFace);
    dc.DrawLine({r.m_left, r.m_top}, {r.m_right - 1, r.m_top}, s_crLight);
    dc.DrawLine({r.m_left, r.m_top}, {r.m_left, r.m_bottom - 1}, s_crLight);
    dc.DrawLine({r.m_left, r.m_bottom - 1}, {r.m_right, r.m_bottom - 1}, s_crDarkShadow);
    dc.DrawLine({r.m_right - 1, r.m_top}, {r.m_right - 1, r.m_bottom - 1}, s_crDarkShadow);
}

// A small filled triangle pointing up, down, left or right, centred in r.
void Arrow(IDeviceContext& dc, SRect const& r, int iDir)
{
    int const cx = (r.m_left + r.m_right) / 2;
    int const cy = (r.m_top + r.m_bottom) / 2;
    for (int i = 0; i < 4; ++i)
    {
        // Half the width of line i. Up and left widen from the tip, 1, 3, 5 and 7 pixels; down and
        // right narrow in the reverse order. The lines lie from two before the centre to one after
        // it.
        int const d = iDir == 0 || iDir == 2 ? i : 3 - i; // 0 up, 1 down, 2 left, 3 right
        int const o = i - 2;
        if (iDir <= 1)
            dc.DrawLine({cx - d, cy + o}, {cx + d + 1, cy + o}, s_crFrame);
        else
            dc.DrawLine({cx + o, cy - d}, {cx + o, cy + d + 1}, s_crFrame);
    }
}

// The parts are placed relative to the window, while the drawing surface starts at the frame's
// corner; dx and dy make up the difference. The bar's ground comes first because the buttons and
// the thumb lie on it.
void PaintScrollBar(CWnd& wnd, IDeviceContext& dc, int iBar, int dx, int dy)
{
    SScrollBarParts const parts = GetScrollBarParts(wnd, iBar);
    bool const fVert = iBar == eSbVert;
    dc.FillRect(Offset(parts.m_rcBar, dx, dy), s_crScrollBar);
    RaisedBox(dc, Offset(parts.m_rcLess, dx, dy));
    Arrow(dc, Offset(parts.m_rcLess, dx, dy), fVert ? 0 : 2);
    RaisedBox(dc, Offset(parts.m_rcMore, dx, dy));
    Arrow(dc, Offset(parts.m_rcMore, dx, dy), fVert ? 1 : 3);
    RaisedBox(dc, Offset(parts.m_rcThumb, dx, dy));
}
} // namespace

void PaintMdiCaption(CWnd& wnd, IDeviceContext& dc, SRect const& rect)
{
    CWnd* pClient = wnd.GetParent();
    // The parent keeps track of the active child, so a window without a parent is drawn as
    // inactive.
    bool const fActive =
        pClient && wnd.GetModel().GetMdiActive(pClient->GetHandle()) == wnd.GetHandle();
    dc.FillRect(rect, fActive ? s_crCaption : s_crInactiveCaption);
    SCaptionBoxes const boxes = GetCaptionBoxes(wnd, rect.Width());
    int iTextRight = rect.m_right - 6;
    // Ends the text four pixels left of the leftmost box that exists, whatever order the boxes
    // stand in. The boxes are relative to the caption, hence the added rect.m_left.
    for (SRect const* p : {&boxes.m_rcClose, &boxes.m_rcMax, &boxes.m_rcMin})
        if (!p->IsEmpty())
            iTextRight = std::min(iTextRight, rect.m_left + p->m_left - 4);
    dc.SelectFont(*wnd.GetModel().GetFontDesc(0));
    dc.SetTextColor(fActive ? s_crFrame : s_crGrayText);
    dc.DrawText(SRect{rect.m_left + 6, rect.m_top, iTextRight, rect.m_bottom}, wnd.GetText(),
                eDtLeft | eDtVCenter | eDtSingleLine | eDtNoPrefix);
    int const dx = rect.m_left;
    int const dy = rect.m_top;
    if (!boxes.m_rcClose.IsEmpty())
    {
        SRect const r = Offset(boxes.m_rcClose, dx, dy);
        RaisedBox(dc, r);
        dc.DrawLine({r.m_left + 4, r.m_top + 3}, {r.m_right - 4, r.m_bottom - 3}, s_crFrame);
        // The mirror image of the first stroke, given that a line leaves out its end point: in a
        // box 16 wide both cover columns 4 to 11.
        dc.DrawLine({r.m_right - 5, r.m_top + 3}, {r.m_left + 3, r.m_bottom - 3}, s_crFrame);
    }
    if (!boxes.m_rcMax.IsEmpty())
    {
        SRect const r = Offset(boxes.m_rcMax, dx, dy);
        RaisedBox(dc, r);
        SRect const inner{r.m_left + 4, r.m_top + 3, r.m_right - 4, r.m_bottom - 3};
        dc.FrameRect(inner, s_crFrame);
        if (wnd.IsZoomed() || wnd.IsIconic()) // restores: a second frame behind
            dc.DrawLine({inner.m_left + 2, inner.m_top + 2}, {inner.m_right - 2, inner.m_top + 2},
                        s_crFrame);
    }
    if (!boxes.m_rcMin.IsEmpty())
    {
        SRect const r = Offset(boxes.m_rcMin, dx, dy);
        RaisedBox(dc, r);
        // A single line near the bottom, inset by the same four pixels at the sides as the other
        // signs.
        dc.DrawLine({r.m_left + 4, r.m_bottom - 4}, {r.m_right - 4, r.m_bottom - 4}, s_crFrame);
    }
}

void PaintNonClient(CWnd& wnd, IDeviceContext& dc)
{
    SRect const frame = wnd.GetFrameRect();
    SRect const& rect = wnd.GetRect();
    // The window's place inside its frame. For an MDI child dy is also the height of the caption:
    // a frame top of 100 and a window top of 120 give a caption of 20.
    int const dx = rect.m_left - frame.m_left;
    int const dy = rect.m_top - frame.m_top;
    if (wnd.GetKind() == EWndKind::eMdiChild)
        PaintCaption(wnd, dc, SRect{0, 0, frame.Width(), dy});
    for (int iBar : {eSbHorz, eSbVert})
        if (wnd.IsScrollBarShown(iBar))
            PaintScrollBar(wnd, dc, iBar, dx, dy);
    // With both bars shown, neither covers the square where they meet, so it is filled from the
    // client area's corner to the window's.
    if (wnd.IsScrollBarShown(eSbHorz) && wnd.IsScrollBarShown(eSbVert))
    {
        SRect const client = wnd.GetClientRect();
        dc.FillRect(
            Offset(SRect{client.m_right, client.m_bottom, rect.Width(), rect.Height()}, dx, dy),
            s_crButtonFace);
    }
}
