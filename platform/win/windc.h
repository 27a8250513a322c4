// IDeviceContext: the one drawing surface of the window layer. Controls, and later views,
// reports and graphs, draw through it; a backend turns the calls into pixels (the Qt
// driver's QPainter one: screen, image, printer) or into a list of primitives (the
// recording one, for tests). Colours stay in the stored 0x00BBGGRR form up to the backend.
// Coordinates are pixels of the surface; a rectangle covers left..right-1 and top..bottom-1.
//
// Whoever draws owns the context for the duration of one paint; it keeps no window.
#pragma once

#include "winbase.h"
#include "winmodel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCanvas;

// Text layout of DrawText; the values are those the program's drawing code was written with.
enum EDrawTextFlags : unsigned int
{
    eDtLeft = 0x0,
    eDtCenter = 0x1,
    eDtRight = 0x2,
    eDtVCenter = 0x4, // with eDtSingleLine
    eDtBottom = 0x8,  // with eDtSingleLine
    eDtWordBreak = 0x10,
    eDtSingleLine = 0x20,
    eDtNoPrefix = 0x800,     // "&" is a plain character
    eDtHidePrefix = 0x100000 // "&" marks nothing and is not shown
};

// What texts leave under them: nothing of their own (the default), or their lines filled
// with the background colour first.
enum EBkMode : int
{
    eBkTransparent = 1,
    eBkOpaque = 2
};

// A pen's dashes, as the window system numbers them.
enum EPenStyle : int
{
    ePenSolid = 0,
    ePenDash = 1,
    ePenDot = 2,
    ePenDashDot = 3,
    ePenDashDotDot = 4,
    ePenNull = 5 // no outline
};

struct SPen
{
    int m_iStyle = ePenSolid;
    int m_iWidth = 1; // pixels
    TColorRef m_cr = 0;
    bool operator==(SPen const&) const = default;
};

// What fills a polygon or an ellipse: one colour, one of the six hatch patterns (lines in
// the colour over what lies under them), or nothing.
enum EBrushStyle : int
{
    eBrushSolid = 0,
    eBrushHatched = 2,
    eBrushHollow = 1
};
enum EHatchStyle : int
{
    eHatchHorizontal = 0,
    eHatchVertical = 1,
    eHatchFDiagonal = 2,
    eHatchBDiagonal = 3,
    eHatchCross = 4,
    eHatchDiagCross = 5
};

struct SBrush
{
    int m_iStyle = eBrushSolid;
    int m_iHatch = eHatchHorizontal;
    TColorRef m_cr = 0;
    bool operator==(SBrush const&) const = default;
};

// How a blit combines its source with what the surface holds. A monochrome source is
// coloured first: its ink (0) in the text colour, its paper (1) in the background colour.
enum ERasterOp : unsigned int
{
    eSrcCopy = 0x00CC0020,   // the source
    eSrcInvert = 0x00660046, // source XOR destination
    eSrcErase = 0x00440328   // source AND NOT destination
};

// What a surface is: its dots per inch and its drawable size in its own pixels (a printer's
// printable area; a screen's paint, the window's client).
struct SDeviceCaps
{
    int m_iDpiX = 96;
    int m_iDpiY = 96;
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_iColors = 0; // how many it can show; 0: more than anyone counts (a screen)
    bool operator==(SDeviceCaps const&) const = default;
};

class IDeviceContext
{
public:
    virtual ~IDeviceContext() = default;

    virtual SDeviceCaps GetDeviceCaps() const { return {}; }

    // State for the texts drawn after.
    virtual void SelectFont(SFontDesc const& font) = 0;
    virtual void SetTextColor(TColorRef cr) = 0;
    // Drawing stops at the rectangle; null: the whole surface again.
    virtual void SetClipRect(SRect const* pRect) = 0;
    // How the texts after are drawn (EBkMode) and the colour of an opaque text's background
    // (white until set). A backend that draws transparent texts only may ignore both.
    virtual void SetBkMode(int) {}
    virtual void SetBkColor(TColorRef) {}

    virtual void FillRect(SRect const& rect, TColorRef cr) = 0;
    // One pixel wide, inside the rectangle.
    virtual void FrameRect(SRect const& rect, TColorRef cr) = 0;
    // Horizontal or vertical, one pixel wide; the end point is not drawn.
    virtual void DrawLine(SPoint from, SPoint to, TColorRef cr) = 0;
    // A line in any direction with the pen; the gaps of a broken pen take the background
    // colour while the background mode is opaque. A backend without pens draws it solid.
    virtual void DrawPenLine(SPoint from, SPoint to, SPen const& pen)
    {
        DrawLine(from, to, pen.m_cr);
    }
    // A closed polygon filled with the brush and outlined with the pen, and an ellipse in the
    // rectangle (right and bottom outside). A backend without fills draws the outline only.
    // Inline, as every member here: a backend in a library of its own (the PDF library's
    // stand-ins) links nothing of this one.
    virtual void DrawPolygon(std::vector<SPoint> const& points, SPen const& pen,
                             SBrush const& /*brush*/)
    {
        for (std::size_t i = 0; pen.m_iStyle != ePenNull && i < points.size(); ++i)
            DrawPenLine(points[i], points[(i + 1) % points.size()], pen);
    }
    virtual void DrawEllipse(SRect const& rect, SPen const& pen, SBrush const& /*brush*/)
    {
        FrameRect(rect, pen.m_cr);
    }
    // The font, colours, background mode and clip kept, and put back by the next restore.
    virtual void SaveState() {}
    virtual void RestoreState() {}
    // Every other pixel of the rectangle's edge in the text colour.
    virtual void DrawFocusRect(SRect const& rect) = 0;
    // Text laid out in the rectangle with the selected font and text colour, without a
    // background of its own unless the mode is opaque; "&x" underlines x unless eDtNoPrefix
    // or eDtHidePrefix.
    virtual void DrawText(SRect const& rect, std::wstring const& sText, unsigned int uFormat) = 0;
    // The resource module's bitmap (FindBitmapResource) at its own size, its top-left corner
    // at the point; nothing for an id the module lacks.
    virtual void DrawBitmap(SPoint ptTopLeft, unsigned int uiBitmapId) = 0;
    // The part of the resource module's bitmap at ptSource, as large as the destination,
    // combined into the destination by the operation (ERasterOp) in the text and background
    // colours of the moment. Nothing for an id the module lacks; a backend without pixels
    // may ignore it.
    virtual void BitBlt(SRect const& /*dest*/, unsigned int /*uiBitmapId*/, SPoint /*ptSource*/,
                        unsigned int /*uRop*/)
    {
    }
    // Width of a plain text (no prefix handling) and the line height, in the selected font.
    virtual int TextWidth(std::wstring const& sText) = 0;
    virtual int LineHeight() = 0;

    // A memory surface (winpicture.h) copied at its own size, its top-left corner at the
    // point. A backend without pixels may ignore it.
    virtual void DrawCanvas(SPoint, CCanvas const&) {}

    // An off-screen surface of that size that draws like this context (a memory bitmap), and
    // such a surface copied here in one go, its top-left corner at the point. Null from a
    // backend without one: the caller then draws here directly.
    virtual std::unique_ptr<IDeviceContext> CreateBuffer(int /*iWidth*/, int /*iHeight*/)
    {
        return nullptr;
    }
    virtual void CopyBuffer(SPoint, IDeviceContext&) {}
};

// One primitive as the recording backend keeps it, with the state it was drawn in.
struct SDrawOp
{
    enum EKind : int
    {
        eFill,
        eFrame,
        eLine,
        eFocus,
        eText,
        eClip,
        eBitmap,
        eCanvas,  // m_rect: where the canvas lies
        eBuffer,  // m_rect: where an off-screen surface was copied; its primitives follow
        eBlit,    // m_rect: the destination; m_uiBitmap, m_ptSource, m_uRop; m_cr, m_crBack
        ePolygon, // m_points, m_pen, m_brush
        eEllipse  // m_rect, m_pen, m_brush
    };
    EKind m_eKind = eFill;
    SRect m_rect;       // eLine: from (left, top) to (right, bottom); eClip: empty = none
    TColorRef m_cr = 0; // eText, eFocus: the text colour
    std::wstring m_sText;
    unsigned int m_uFormat = 0;
    std::wstring m_sFace; // eText: the font
    int m_iPixelHeight = 0;
    bool m_fOpaque = false;      // eText: drawn on its own background
    TColorRef m_crBack = 0;      // of an opaque text; eLine: of a pen's gaps when opaque
    unsigned int m_uiBitmap = 0; // eBitmap, eBlit: its id (m_rect: where it lies)
    SPoint m_ptSource;           // eBlit
    unsigned int m_uRop = 0;     // eBlit
    SPen m_pen{ePenSolid, 0, 0}; // eLine by DrawPenLine (width 0 otherwise)
    SBrush m_brush;
    std::vector<SPoint> m_points;

    bool operator==(SDrawOp const&) const = default;
};

// Records every primitive with its coordinates. Texts are measured by the measures given
// (the Qt backend's, for instance), else with the font's average character width and height.
class CRecordingDC : public IDeviceContext
{
public:
    using TMeasure = std::function<int(SFontDesc const&, std::wstring const&)>;
    using TLineHeight = std::function<int(SFontDesc const&)>;
    explicit CRecordingDC(TMeasure measure = {}, TLineHeight lineHeight = {})
        : m_measure(std::move(measure)), m_lineHeight(std::move(lineHeight))
    {
    }

    SDeviceCaps GetDeviceCaps() const override { return m_caps; }
    void SetDeviceCaps(SDeviceCaps const& caps) { m_caps = caps; }
    void SelectFont(SFontDesc const& font) override { m_font = font; }
    void SetTextColor(TColorRef cr) override { m_crText = cr; }
    void SetClipRect(SRect const* pRect) override;
    void SetBkMode(int iMode) override { m_fOpaque = iMode == eBkOpaque; }
    void SetBkColor(TColorRef cr) override { m_crBack = cr; }
    void FillRect(SRect const& rect, TColorRef cr) override;
    void FrameRect(SRect const& rect, TColorRef cr) override;
    void DrawLine(SPoint from, SPoint to, TColorRef cr) override;
    void DrawPenLine(SPoint from, SPoint to, SPen const& pen) override;
    void DrawPolygon(std::vector<SPoint> const& points, SPen const& pen,
                     SBrush const& brush) override;
    void DrawEllipse(SRect const& rect, SPen const& pen, SBrush const& brush) override;
    void SaveState() override;
    void RestoreState() override;
    void DrawFocusRect(SRect const& rect) override;
    void DrawText(SRect const& rect, std::wstring const& sText, unsigned int uFormat) override;
    void DrawBitmap(SPoint ptTopLeft, unsigned int uiBitmapId) override;
    void BitBlt(SRect const& dest, unsigned int uiBitmapId, SPoint ptSource,
                unsigned int uRop) override;
    int TextWidth(std::wstring const& sText) override;
    int LineHeight() override { return m_lineHeight ? m_lineHeight(m_font) : m_font.m_iHeight; }
    bool IsOpaque() const { return m_fOpaque; }
    void DrawCanvas(SPoint ptTopLeft, CCanvas const& canvas) override;
    // A recording of its own with the same measures; its primitives land here, moved to
    // where it is copied, after an eBuffer entry.
    std::unique_ptr<IDeviceContext> CreateBuffer(int iWidth, int iHeight) override;
    void CopyBuffer(SPoint ptTopLeft, IDeviceContext& buffer) override;

    std::vector<SDrawOp> const& Ops() const { return m_ops; }
    // One line a primitive, for failure messages.
    std::string Listing() const;

private:
    TMeasure m_measure;
    TLineHeight m_lineHeight;
    SDeviceCaps m_caps;
    SFontDesc m_font;
    TColorRef m_crText = 0;
    bool m_fOpaque = false;
    TColorRef m_crBack = MakeRgb(255, 255, 255);
    struct SState
    {
        SFontDesc m_font;
        TColorRef m_crText;
        bool m_fOpaque;
        TColorRef m_crBack;
    };
    std::vector<SState> m_states;
    std::vector<SDrawOp> m_ops;
    int m_iBufferWidth = 0;
    int m_iBufferHeight = 0;
};

// The pixel height of a font of the model at 96 dots per inch.
int FontPixelHeight(SFontDesc const& font);

// The window system's bump edge (raised outer, sunken inner) inside the rectangle, two
// pixels wide, in the standard scheme's 3-D colours.
void DrawBumpEdge(IDeviceContext& dc, SRect const& rect);
// The height that a text takes drawn word-broken into that width in the selected font: a
// line per line feed, and more where words do not fit (a word wider than the width stands
// alone on its line).
int WordBrokenTextHeight(IDeviceContext& dc, std::wstring const& sText, int iWidth);
// Those lines.
std::vector<std::wstring> WordBrokenLines(IDeviceContext& dc, std::wstring const& sText,
                                          int iWidth);
