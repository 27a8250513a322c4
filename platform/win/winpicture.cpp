/*
 * Keeps an image in memory as rows of 32-bit pixels that can be filled, overlaid with scaled and
 * partly transparent pictures, and copied out and put back in pieces. Colours come in and go out
 * as TColorRef, but are stored with red and blue swapped and full alpha, and the operations keep
 * that alpha full. Drawing is clipped to the canvas, so callers may pass rectangles that reach
 * outside it. The rest serves the picture window, which is painted by whoever answers its paint
 * message and passes mouse clicks to its parent.
 */
#include "winpicture.h"

#include "windc.h"
#include "winmodel.h"
#include "winprocs.h"

#include <algorithm>

namespace
{
std::uint32_t ToArgb(TColorRef cr)
{
    // TColorRef has red in the low byte, the stored pixel has blue there: 0x00FF8040 becomes
    // 0xFF4080FF.
    return 0xFF000000u | (cr & 0xFFu) << 16 | (cr & 0xFF00u) | (cr >> 16 & 0xFFu);
}

// src over dst with src's alpha.
std::uint32_t Blend(std::uint32_t uDst, std::uint32_t uSrc)
{
    // Full and zero alpha are settled without arithmetic; both give what the formula below would
    // for an opaque uDst.
    std::uint32_t const a = uSrc >> 24;
    if (a == 0xFF)
        return uSrc | 0xFF000000u;
    if (a == 0)
        return uDst;
    std::uint32_t uOut = 0xFF000000u;
    for (int iShift = 0; iShift < 24; iShift += 8)
    {
        std::uint32_t const s = uSrc >> iShift & 0xFF;
        std::uint32_t const d = uDst >> iShift & 0xFF;
        // Adding 127 rounds to the nearest value instead of down. With s 200, d 100 and a 128 the
        // result is 150. The source colour must not already be multiplied by its alpha.
        uOut |= ((s * a + d * (255 - a) + 127) / 255) << iShift;
    }
    return uOut;
}

// A rectangle wholly outside comes back with its edges crossed, so callers test for empty or rely
// on loops that then do not run.
SRect Clip(SRect const& rect, int iWidth, int iHeight)
{
    return SRect{std::max(rect.m_left, 0), std::max(rect.m_top, 0), std::min(rect.m_right, iWidth),
                 std::min(rect.m_bottom, iHeight)};
}
} // namespace

// m_pixels is sized from the two members, not the arguments, so both must be declared before it in
// the class. Negative sizes give an empty canvas.
CCanvas::CCanvas(int iWidth, int iHeight, TColorRef crFill)
    : m_iWidth(std::max(iWidth, 0)), m_iHeight(std::max(iHeight, 0)),
      m_pixels(static_cast<std::size_t>(m_iWidth) * static_cast<std::size_t>(m_iHeight),
               ToArgb(crFill))
{
}

TColorRef CCanvas::GetPixel(int x, int y) const
{
    // A point outside reads as 0, which cannot be told from a black pixel.
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight)
        return 0;
    std::uint32_t const u = m_pixels[static_cast<std::size_t>(y) * m_iWidth + x];
    return MakeRgb(u >> 16 & 0xFF, u >> 8 & 0xFF, u & 0xFF);
}

void CCanvas::FillRect(SRect const& rect, TColorRef cr)
{
    SRect const r = Clip(rect, m_iWidth, m_iHeight);
    if (r.IsEmpty())
        return;
    std::uint32_t const u = ToArgb(cr);
    for (int y = r.m_top; y < r.m_bottom; ++y)
        std::fill_n(m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_iWidth + r.m_left,
                    std::max(r.Width(), 0), u);
}

bool CCanvas::DrawPicture(SRect const& rect, SPicture const& picture, int iConstantAlpha)
{
    std::uint32_t const uConstant = static_cast<std::uint32_t>(std::clamp(iConstantAlpha, 0, 255));
    // The loops below index by width and height alone, so a picture whose pixel count does not
    // match is refused. A valid picture that lies wholly off the canvas still returns true.
    if (picture.IsEmpty() || rect.IsEmpty() ||
        picture.m_pixels.size() != static_cast<std::size_t>(picture.m_iWidth) *
                                       static_cast<std::size_t>(picture.m_iHeight))
        return false;
    SRect const r = Clip(rect, m_iWidth, m_iHeight);
    for (int y = r.m_top; y < r.m_bottom; ++y)
    {
        // Nearest-pixel scaling, measured from the unclipped rect so that clipping does not change
        // the scale. With 10 source rows over a height of 25, row 24 reads source row 9. The wide
        // type keeps the product from overflowing.
        int const ySrc = static_cast<int>(static_cast<long long>(y - rect.m_top) *
                                          picture.m_iHeight / rect.Height());
        for (int x = r.m_left; x < r.m_right; ++x)
        {
            int const xSrc = static_cast<int>(static_cast<long long>(x - rect.m_left) *
                                              picture.m_iWidth / rect.Width());
            std::uint32_t& uDst = m_pixels[static_cast<std::size_t>(y) * m_iWidth + x];
            std::uint32_t uSrc =
                picture.m_pixels[static_cast<std::size_t>(ySrc) * picture.m_iWidth + xSrc];
            // The constant alpha scales the pixel's own: 128 with a constant of 128 gives 64.
            if (uConstant != 255)
                uSrc = (uSrc & 0x00FFFFFFu) | (((uSrc >> 24) * uConstant + 127) / 255) << 24;
            uDst = Blend(uDst, uSrc);
        }
    }
    return true;
}

CCanvas CCanvas::CopyArea(SRect const& rect) const
{
    // The copy holds only the part inside the canvas and can be smaller than asked. To put back a
    // copy taken from x = -5, place it at x = 0.
    SRect const r = Clip(rect, m_iWidth, m_iHeight);
    if (r.IsEmpty())
        return CCanvas();
    CCanvas area(r.Width(), r.Height(), 0);
    for (int y = r.m_top; y < r.m_bottom; ++y)
        std::copy_n(m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_iWidth + r.m_left,
                    r.Width(),
                    area.m_pixels.begin() + static_cast<std::ptrdiff_t>(y - r.m_top) * r.Width());
    return area;
}

void CCanvas::PutArea(SPoint ptTopLeft, CCanvas const& area)
{
    SRect const to{ptTopLeft.m_x, ptTopLeft.m_y, ptTopLeft.m_x + area.m_iWidth,
                   ptTopLeft.m_y + area.m_iHeight};
    SRect const r = Clip(to, m_iWidth, m_iHeight);
    if (r.IsEmpty())
        return;
    // Pixels are replaced, not blended. The source starts as far in as the clip cut off: an area
    // put at x = -3 is read from its column 3.
    for (int y = r.m_top; y < r.m_bottom; ++y)
        std::copy_n(area.m_pixels.begin() +
                        static_cast<std::ptrdiff_t>(y - to.m_top) * area.m_iWidth +
                        (r.m_left - to.m_left),
                    std::max(r.Width(), 0),
                    m_pixels.begin() + static_cast<std::ptrdiff_t>(y) * m_iWidth + r.m_left);
}

void PaintPictureWindow(CWnd& wnd, IDeviceContext& dc)
{
    // The context's address travels in the message's wParam. An answer of zero means nobody
    // painted, so the window is filled plainly.
    if (wnd.GetModel().SendPaintMessage(wnd.GetHandle(), eWmPaint,
                                        reinterpret_cast<TWParam>(&dc)) == 0)
        dc.FillRect(wnd.GetClientRect(), s_crButtonFace);
}

TLResult SWndProcs::PictureProc(CWnd& wnd, SMessage const& msg)
{
    switch (msg.m_uMsg)
    {
    case eWmGetDlgCode:
        return eDlgcStatic;
    case eWmLButtonDown:
    case eWmLButtonUp:
    case eWmLButtonDblClk:
    {
        // Like a label, the picture lets the mouse through to the window it lies on.
        CWnd* pParent = wnd.GetParent();
        if (!pParent)
            break;
        // The point is relative to the picture and must be made relative to the parent: 5, 7 in a
        // picture at 40, 30 becomes 45, 37. The parent's answer is returned, and the default
        // handling is skipped.
        SPoint const pt = PointFromLParam(msg.m_lParam);
        SRect const& rc = wnd.GetRect();
        return pParent->SendMessage(msg.m_uMsg, msg.m_wParam,
                                    MakePointLParam(SPoint{pt.m_x + rc.m_left, pt.m_y + rc.m_top}));
    }
    default:
        break;
    }
    return DefWindowProc(wnd, msg);
}
