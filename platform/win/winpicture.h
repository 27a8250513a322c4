// Pictures of the window layer: a decoded picture (SPicture, what the driver's decoder makes
// of a file's bytes), a memory drawing surface (CCanvas) that pictures are drawn into, filled
// and copied from and to, and the picture control kind (EWndKind::ePicture), whose paint asks
// the object behind it to copy its canvas into the control.
//
// A canvas is plain memory: it belongs to whoever made it and may be drawn into on any thread
// that holds its owner's lock; only painting it into a device context needs the model's
// thread.
#pragma once

#include "winbase.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CWnd;
class IDeviceContext;

inline constexpr TColorRef s_crMenu = 0x00F0F0F0; // the system's menu background colour

// Pixels 0xAARRGGBB, rows top first, not premultiplied; alpha 0 lets the canvas show through.
struct SPicture
{
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint32_t> m_pixels;

    bool IsEmpty() const { return m_iWidth <= 0 || m_iHeight <= 0; }
};

// An enhanced metafile's first record (its header with the signature " EMF").
bool IsEnhancedMetafile(std::string_view bytes);
// The metafile's stretched bitmaps (EMR_STRETCHDIBITS, uncompressed 24 or 32 bits, copied)
// on a picture of its bounds, transparent where none lies; other drawing records are passed
// over. False when it is damaged or has no end record.
bool DecodeEnhancedMetafile(std::string_view bytes, SPicture& picture);
// The picture as an enhanced metafile of one stretched bitmap: its frame in hundredths of a
// millimetre, its description (" EMF" readers show it) ending in two zeros.
std::string EncodeEnhancedMetafile(SPicture const& picture, int iFrameWidth, int iFrameHeight,
                                   std::wstring const& sDescription);

class CCanvas
{
public:
    CCanvas() = default;
    CCanvas(int iWidth, int iHeight, TColorRef crFill);

    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }
    bool IsEmpty() const { return m_iWidth <= 0 || m_iHeight <= 0; }
    // Opaque pixels 0xFFRRGGBB, rows top first.
    std::uint32_t const* Pixels() const { return m_pixels.data(); }
    // 0x00BBGGRR; 0 outside.
    TColorRef GetPixel(int x, int y) const;

    // Everything clipped to the canvas.
    void FillRect(SRect const& rect, TColorRef cr);
    // The picture stretched to the rectangle (nearest pixel), over what is there; its alpha
    // is scaled by the constant alpha (of 255), for pictures blended in faintly.
    bool DrawPicture(SRect const& rect, SPicture const& picture, int iConstantAlpha = 255);
    // The area as a canvas of its own (cut to this one), and such a canvas put back.
    CCanvas CopyArea(SRect const& rect) const;
    void PutArea(SPoint ptTopLeft, CCanvas const& area);

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    std::vector<std::uint32_t> m_pixels;
};

// The picture control's paint: eWmPaint (wParam: the IDeviceContext*) to its chain; a
// control nobody paints shows the button face.
void PaintPictureWindow(CWnd& wnd, IDeviceContext& dc);
