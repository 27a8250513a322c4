// The model's own non-client parts: the captions of MDI children (title, minimise, maximise
// and close boxes) and scroll bars. Hit testing (CWinModel::HitTest) and painting
// (PaintNonClient) share these measures, so a click lands where the box is drawn.
#pragma once

#include "windc.h"
#include "winmodel.h"

inline constexpr int s_iMdiCaptionHeight = 20;
inline constexpr int s_iScrollBarSize = 17;
inline constexpr int s_iMinimisedWidth = 160; // a minimised child: its caption only

// The boxes of a caption 0, 0, width, s_iMdiCaptionHeight; an absent box stays empty.
struct SCaptionBoxes
{
    SRect m_rcMin;
    SRect m_rcMax;
    SRect m_rcClose;
};
SCaptionBoxes GetCaptionBoxes(CWnd const& wnd, int iWidth);
// The hit code of a point in the caption's coordinates.
int CaptionHitTest(CWnd const& wnd, SPoint ptCaption);

// A scroll bar's parts in the window's client coordinates (the bar lies beyond the client
// area): the whole bar, the two arrows and the thumb.
struct SScrollBarParts
{
    SRect m_rcBar;
    SRect m_rcLess; // line up / left
    SRect m_rcMore; // line down / right
    SRect m_rcThumb;
    int m_iTrack = 0; // pixels the thumb can travel
};
SScrollBarParts GetScrollBarParts(CWnd const& wnd, int iBar);

// The non-client parts in the frame's coordinates (0, 0 at GetFrameRect's top-left): an MDI
// child's caption (PaintCaption) and the scroll bars shown.
void PaintNonClient(CWnd& wnd, IDeviceContext& dc);
// An MDI child's caption in rect: active or inactive, the title and the boxes.
void PaintMdiCaption(CWnd& wnd, IDeviceContext& dc, SRect const& rect);
