/*
 * Draws a window of the model into a device context. PaintWindow switches on the window's kind:
 * labels, push buttons, edits and status bars are drawn here, other controls by painters from the
 * included headers, and frames and views by messages sent to them. The device context carries
 * font, text colour and clip rectangle from one call to the next, so the painters here set font
 * and colour before they draw text, and PaintEdit takes its clip off again.
 */
#include "winpaint.h"

#include "winbuttons.h"
#include "wineditbrowse.h"
#include "wingrid.h"
#include "winlists.h"
#include "winmdi.h"
#include "winpicture.h"
#include "wintab.h"
#include "wintooltip.h"
#include "winupdown.h"
#include "datetimepicker.h"

#include <algorithm>

namespace
{
constexpr TColorRef s_crEditBorder = MakeRgb(122, 122, 122);

// Nothing is clamped: a rectangle 3 wide from 0, inset by 2, runs from 2 to 1, so a caller that
// needs room must test the result.
SRect Inset(SRect const& r, int dx, int dy)
{
    return SRect{r.m_left + dx, r.m_top + dy, r.m_right - dx, r.m_bottom - dy};
}

void SelectWindowFont(CWnd& wnd, IDeviceContext& dc)
{
    dc.SelectFont(*wnd.GetModel().GetFontDesc(wnd.GetFont()));
}

// Light top and left, dark bottom and right: a raised edge; swapped: sunken.
void Edge(IDeviceContext& dc, SRect const& r, TColorRef crTopLeft, TColorRef crBottomRight)
{
    dc.DrawLine({r.m_left, r.m_top}, {r.m_right - 1, r.m_top}, crTopLeft);
    dc.DrawLine({r.m_left, r.m_top}, {r.m_left, r.m_bottom - 1}, crTopLeft);
    // The bottom and right lines come last, so the top right and bottom left corners, where the
    // lines meet, take their colour.
    dc.DrawLine({r.m_left, r.m_bottom - 1}, {r.m_right, r.m_bottom - 1}, crBottomRight);
    dc.DrawLine({r.m_right - 1, r.m_top}, {r.m_right - 1, r.m_bottom - 1}, crBottomRight);
}

void PaintStatic(CWnd& wnd, IDeviceContext& dc, SRect const& rc)
{
    SCtlColor const colours = wnd.GetModel().GetCtlColor(wnd.GetHandle());
    if (!colours.m_fTransparentText)
        dc.FillRect(rc, colours.m_crBackground);
    std::uint32_t const uStyle = wnd.GetStyle();
    unsigned int uFormat = eDtWordBreak;
    // Right is tested first and wins if both bits are set; with neither, the text stays at the
    // left.
    if (uStyle & eSsRight)
        uFormat |= eDtRight;
    else if (uStyle & eSsCenter)
        uFormat |= eDtCenter;
    if (uStyle & eSsNoPrefix)
        uFormat |= eDtNoPrefix;
    SelectWindowFont(wnd, dc);
    dc.SetTextColor(wnd.IsEnabled() ? colours.m_crText : s_crGrayText);
    dc.DrawText(rc, wnd.GetText(), uFormat);
}

void PaintButton(CWnd& wnd, IDeviceContext& dc, SRect const& rc)
{
    dc.FillRect(rc, s_crButtonFace);
    SRect r = rc;
    // The type is a number held in the masked bits, not a flag, so it is compared whole. All that
    // follows works on the r left inside the frame.
    if ((wnd.GetStyle() & eBsTypeMask) == eBsDefPushButton)
    {
        dc.FrameRect(r, s_crFrame);
        r = Inset(r, 1, 1);
    }
    bool const fPressed = wnd.IsPressed();
    if (fPressed)
    {
        dc.FrameRect(r, s_crDarkShadow);
        dc.FrameRect(Inset(r, 1, 1), s_crShadow);
    }
    else
    {
        Edge(dc, r, s_crLight, s_crDarkShadow);
        Edge(dc, Inset(r, 1, 1), s_crButtonFace, s_crShadow);
    }
    SelectWindowFont(wnd, dc);
    dc.SetTextColor(wnd.IsEnabled() ? s_crFrame : s_crGrayText);
    SRect rText = Inset(r, 2, 2);
    // The content moves one pixel right and down with the press. In a default button of 75 x 23,
    // rText is {3, 3, 72, 20} at rest and {4, 4, 73, 21} pressed.
    if (fPressed)
        rText = SRect{rText.m_left + 1, rText.m_top + 1, rText.m_right + 1, rText.m_bottom + 1};
    PaintPushButtonContent(wnd, dc, rText);
    // The focus rectangle is measured from r and not from rText, so it stays still while the
    // content moves.
    if (wnd.GetModel().GetFocus() == wnd.GetHandle())
    {
        dc.SetTextColor(s_crFrame);
        dc.DrawFocusRect(Inset(r, 3, 3));
    }
}

void PaintEdit(CWnd& wnd, IDeviceContext& dc, SRect const& rc)
{
    CWinModel& model = wnd.GetModel();
    SCtlColor const colours = model.GetCtlColor(wnd.GetHandle());
    SRect rInner = rc;
    // The sunken edge wins over a plain border if both styles are set. A 100 pixel wide edit with
    // the edge keeps 96 for the background and, after the margins, 92 for text.
    if (wnd.GetExStyle() & eWsExClientEdge)
    {
        Edge(dc, rInner, s_crShadow, s_crLight);
        Edge(dc, Inset(rInner, 1, 1), s_crDarkShadow, s_crButtonFace);
        rInner = Inset(rInner, 2, 2);
    }
    else if (wnd.GetStyle() & eWsBorder)
    {
        dc.FrameRect(rInner, s_crEditBorder);
        rInner = Inset(rInner, 1, 1);
    }
    dc.FillRect(rInner, colours.m_crBackground);

    SRect const rText =
        SRect{rInner.m_left + 2, rInner.m_top + 1, rInner.m_right - 2, rInner.m_bottom - 1};
    if (rText.IsEmpty())
        return;
    SelectWindowFont(wnd, dc);
    TColorRef const crText = wnd.IsEnabled() ? colours.m_crText : s_crGrayText;
    dc.SetTextColor(crText);
    // A password edit holds its text as any other; only what is drawn hides it.
    std::wstring const sText = (wnd.GetStyle() & (eEsPassword | eEsMultiline)) == eEsPassword
                                   ? std::wstring(wnd.GetText().size(), s_cPasswordBullet)
                                   : wnd.GetText();
    // Has to be taken off on each way out below: for an edit with a browse button, PaintWindow
    // draws the button next through the same context, and a clip left behind would cut it away.
    dc.SetClipRect(&rText);
    if (wnd.GetStyle() & eEsMultiline)
    {
        // Caret and selection of multi-line edits are not drawn yet.
        dc.DrawText(rText, sText, eDtLeft | eDtWordBreak | eDtNoPrefix);
        dc.SetClipRect(nullptr);
        return;
    }
    int const iLength = static_cast<int>(sText.size());
    // The selection may run backwards, and positions past the text are clamped to its length.
    // Start 5 and end 2 give iStart 2, iEnd 5 and the caret at 2, as the caret follows GetSelEnd.
    int const iStart = std::clamp(std::min(wnd.GetSelStart(), wnd.GetSelEnd()), 0, iLength);
    int const iEnd = std::clamp(std::max(wnd.GetSelStart(), wnd.GetSelEnd()), 0, iLength);
    int const iCaret = std::clamp(wnd.GetSelEnd(), 0, iLength);
    // Measures the string as drawn, so a password's caret falls between bullets. The font must be
    // selected by now.
    auto const widthTo = [&](int i)
    { return dc.TextWidth(sText.substr(0, static_cast<std::size_t>(i))); };
    // The text scrolls left so that the caret stays in view.
    int const xCaret = widthTo(iCaret);
    // The extra 1 keeps a column for the caret: with 92 pixels of room and the caret at 120, the
    // text moves 29 left and the caret lands on column 91, the last one.
    int const iScroll = std::max(0, xCaret - rText.Width() + 1);
    // To count as fitting, right-aligned text must be narrower than the room, not equal to it, as
    // the last column is left for the caret.
    int const xText = widthTo(iLength);
    // Right-aligned text that fits ends at the right; longer text scrolls as any other.
    int const x0 = (wnd.GetStyle() & eEsRight) && xText < rText.Width() ? rText.m_right - 1 - xText
                                                                        : rText.m_left - iScroll;
    int const iLine = dc.LineHeight();
    int const xRight = std::max(rText.m_right, x0 + xText + 1);
    unsigned int const uFormat = eDtLeft | eDtSingleLine | eDtNoPrefix;
    dc.DrawText(SRect{x0, rText.m_top, xRight, rText.m_top + iLine}, sText, uFormat);
    bool const fFocused = model.GetFocus() == wnd.GetHandle();
    // The whole text is already drawn; the selected part is painted over it, fill first and
    // letters on top. The caret shows just where the selection is empty.
    if (fFocused && iStart < iEnd)
    {
        int const xs = x0 + widthTo(iStart);
        int const xe = x0 + widthTo(iEnd);
        dc.FillRect(SRect{xs, rText.m_top, xe, rText.m_top + iLine}, s_crHighlight);
        dc.SetTextColor(s_crLight);
        dc.DrawText(
            SRect{xs, rText.m_top, xe + 1, rText.m_top + iLine},
            sText.substr(static_cast<std::size_t>(iStart), static_cast<std::size_t>(iEnd - iStart)),
            uFormat);
        dc.SetTextColor(crText);
    }
    else if (fFocused)
        dc.DrawLine({x0 + xCaret, rText.m_top}, {x0 + xCaret, rText.m_top + iLine}, s_crFrame);
    dc.SetClipRect(nullptr);
}

void PaintStatusBar(CWnd& wnd, IDeviceContext& dc, SRect const& rc)
{
    dc.FillRect(rc, s_crButtonFace);
    dc.DrawLine({rc.m_left, rc.m_top}, {rc.m_right, rc.m_top}, s_crShadow);
    SelectWindowFont(wnd, dc);
    dc.SetTextColor(s_crFrame);
    dc.DrawText(SRect{rc.m_left + 4, rc.m_top + 1, rc.m_right - 4, rc.m_bottom}, wnd.GetText(),
                eDtLeft | eDtVCenter | eDtSingleLine | eDtNoPrefix);
}
} // namespace

void PaintWindow(CWnd& wnd, IDeviceContext& dc)
{
    SRect const rc = wnd.GetClientRect();
    // Also keeps the erase and paint messages below from being sent.
    if (rc.IsEmpty())
        return;
    switch (wnd.GetKind())
    {
    case EWndKind::eStatic:
        PaintStatic(wnd, dc, rc);
        break;
    case EWndKind::eButton:
        if (IsCheckBox(wnd) || IsRadioButton(wnd))
            PaintCheckButton(wnd, dc, rc);
        else
            PaintButton(wnd, dc, rc);
        break;
    case EWndKind::eToolTip:
        PaintToolTip(wnd, dc, rc);
        break;
    case EWndKind::eEdit:
        PaintEdit(wnd, dc, rc);
        break;
    case EWndKind::eStatusBar:
        PaintStatusBar(wnd, dc, rc);
        break;
    case EWndKind::eListBox:
    case EWndKind::eCheckListBox:
    case EWndKind::eComboBox:
    case EWndKind::eComboList:
    case EWndKind::eListView:
    case EWndKind::eHeader:
        PaintListWindow(wnd, dc);
        break;
    case EWndKind::eTabControl:
        PaintTabControl(wnd, dc);
        break;
    case EWndKind::eUpDown:
        PaintUpDownWindow(wnd, dc);
        break;
    case EWndKind::eGrid:
        PaintGridWindow(wnd, dc);
        break;
    case EWndKind::ePicture:
        PaintPictureWindow(wnd, dc);
        break;
    case EWndKind::eEditBrowse:
        PaintEdit(wnd, dc, EditBrowseEditRect(wnd));
        PaintEditBrowseButton(wnd, dc);
        break;
    case EWndKind::eDateTimePick:
        PaintDateTimePickWindow(wnd, dc);
        break;
    case EWndKind::eDialog:
    case EWndKind::eGeneric:
    case EWndKind::eMdiChild:
    {
        // Frames and views may fill their background and draw their content themselves.
        TWndHandle const h = wnd.GetHandle();
        CWinModel& model = wnd.GetModel();
        auto const wDc = reinterpret_cast<TWParam>(&dc);
        // Zero means nobody filled the background. The fill has to come before eWmPaint, or it
        // would cover the content.
        if (model.SendPaintMessage(h, eWmEraseBkgnd, wDc) == 0)
            dc.FillRect(rc, s_crButtonFace);
        model.SendPaintMessage(h, eWmPaint, wDc);
        break;
    }
    // No eWmPaint follows here: the client area gets a background and nothing more.
    case EWndKind::eMdiClient:
        // The frame around it may paint its background (a picture where no child is).
        if (wnd.GetModel().SendPaintMessage(wnd.GetHandle(), eWmEraseBkgnd,
                                            reinterpret_cast<TWParam>(&dc)) == 0)
            dc.FillRect(rc, s_crAppWorkspace);
        break;
    }
}

void PaintCaption(CWnd& wnd, IDeviceContext& dc, SRect const& rect)
{
    if (wnd.GetKind() == EWndKind::eMdiChild)
    {
        PaintMdiCaption(wnd, dc, rect);
        return;
    }
    dc.FillRect(rect, s_crCaption);
    SelectWindowFont(wnd, dc);
    dc.SetTextColor(s_crFrame);
    dc.DrawText(SRect{rect.m_left + 6, rect.m_top, rect.m_right - 6, rect.m_bottom}, wnd.GetText(),
                eDtLeft | eDtVCenter | eDtSingleLine | eDtNoPrefix);
}
