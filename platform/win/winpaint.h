// How each window kind of the model looks: its client area drawn through a device context
// (windc.h), in the window's own client coordinates. The Qt driver calls it for every paint
// of a window; tests call it with the recording backend. Children are painted on their own.
// Colours of edits and labels come from GetCtlColor, so a field's state (error, warning,
// disabled) shows as the field answers it.
#pragma once

#include "windc.h"
#include "winmodel.h"

// The look of the system this program was written for, in 0x00BBGGRR.
inline constexpr TColorRef s_crLight = MakeRgb(255, 255, 255);  // 3D highlight
inline constexpr TColorRef s_crShadow = MakeRgb(160, 160, 160); // 3D shadow
inline constexpr TColorRef s_crDarkShadow = MakeRgb(105, 105, 105);
inline constexpr TColorRef s_crGrayText = MakeRgb(109, 109, 109);
inline constexpr TColorRef s_crHighlight = MakeRgb(0, 120, 215); // selected text
inline constexpr TColorRef s_crFrame = MakeRgb(0, 0, 0);
inline constexpr TColorRef s_crCaption = MakeRgb(153, 180, 209); // a caption bar
inline constexpr TColorRef s_crInactiveCaption = MakeRgb(191, 205, 219);
inline constexpr TColorRef s_crAppWorkspace = MakeRgb(171, 171, 171); // an MDI client
inline constexpr TColorRef s_crScrollBar = MakeRgb(230, 230, 230);

// Frames and views (generic, dialog and MDI child kinds) are first asked to fill their
// background (eWmEraseBkgnd) and then to draw (eWmPaint), both with the IDeviceContext* in
// wParam (SendPaintMessage); the face colour fills where nobody answers the first.
void PaintWindow(CWnd& wnd, IDeviceContext& dc);

// A caption bar of the given height above a top-level window's client area (screenshots
// show it; the window manager draws the real one).
void PaintCaption(CWnd& wnd, IDeviceContext& dc, SRect const& rect);
