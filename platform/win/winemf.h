// The enhanced-metafile player of the window layer: a metafile's records checked once when
// it is read and played into any device context, stretched from its frame onto a
// rectangle. It plays the header, objects (pens, brushes, fonts, the stock ones), state
// (colours, background, text alignment, save and restore, clipping), lines, polygons,
// rectangles, ellipses, texts, bitmaps and the mapping records; other records are passed
// over by their size. Reading stops at the first damaged record: what lies before it plays.
//
// StretchDIBits draws a device-independent bitmap (uncompressed, 24 or 32 bits a pixel)
// stretched onto a rectangle.
#pragma once

#include "windc.h"
#include "winpicture.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CEnhMetafile
{
public:
    // Files larger than this are not taken for pictures.
    static constexpr std::uintmax_t s_uMaxFileBytes = 64u * 1024 * 1024;

    // Null when the bytes do not begin with a metafile header.
    static std::shared_ptr<CEnhMetafile> FromBytes(std::string bytes);
    // A regular file below the size limit, else null.
    static std::shared_ptr<CEnhMetafile> ReadFile(std::filesystem::path const& path);

    // The picture's frame in the reference device's pixels.
    SRect GetFrame() const { return m_rcFrame; }
    // The records that passed the checks (the header first).
    std::size_t RecordCount() const { return m_records.size(); }
    // Plays into the rectangle (right and bottom outside).
    void Play(IDeviceContext& dc, SRect const& rc) const;

private:
    struct SRecord
    {
        std::uint32_t m_uType;
        std::size_t m_nAt;
        std::size_t m_nSize;
    };
    std::string m_bytes;
    std::vector<SRecord> m_records;
    SRect m_rcFrame;
};

// Draws into a context and writes what it draws as the enhanced-metafile records that
// CEnhMetafile plays: pens, brushes and fonts as objects, lines, polygons, ellipses,
// rectangles, clipping, and texts laid out as the context lays them out (a text record a
// line, at its top-left corner). Texts are measured by that context. Bitmaps, canvases and
// buffers are drawn there only.
class CEmfWriterDC : public IDeviceContext
{
public:
    CEmfWriterDC(IDeviceContext& dc, int iWidth, int iHeight);

    // The metafile: the header (bounds in pixels, the frame in hundredths of a millimetre at
    // 96 dots per inch, the description), the records, the end record.
    std::string Finish(std::wstring const& sDescription) const;

    SDeviceCaps GetDeviceCaps() const override { return m_dc.GetDeviceCaps(); }
    void SelectFont(SFontDesc const& font) override;
    void SetTextColor(TColorRef cr) override;
    void SetClipRect(SRect const* pRect) override;
    void SetBkMode(int iMode) override;
    void SetBkColor(TColorRef cr) override;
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
    void DrawBitmap(SPoint ptTopLeft, unsigned int uiBitmapId) override
    {
        m_dc.DrawBitmap(ptTopLeft, uiBitmapId);
    }
    void BitBlt(SRect const& dest, unsigned int uiBitmapId, SPoint ptSource,
                unsigned int uRop) override
    {
        m_dc.BitBlt(dest, uiBitmapId, ptSource, uRop);
    }
    int TextWidth(std::wstring const& sText) override { return m_dc.TextWidth(sText); }
    int LineHeight() override { return m_dc.LineHeight(); }
    void DrawCanvas(SPoint ptTopLeft, CCanvas const& canvas) override
    {
        m_dc.DrawCanvas(ptTopLeft, canvas);
    }

private:
    void Record(std::uint32_t uType, std::vector<std::int32_t> const& values);
    void UsePen(SPen const& pen);
    void UseBrush(SBrush const& brush);
    void UseTextState();
    void WriteClip();
    void WriteText(SPoint pt, std::wstring const& sLine);

    IDeviceContext& m_dc;
    int m_iWidth;
    int m_iHeight;
    std::string m_records;
    std::uint32_t m_uRecords = 0;
    struct SState
    {
        SFontDesc m_font;
        TColorRef m_crText = 0;
        int m_iBkMode = eBkTransparent;
        TColorRef m_crBack = MakeRgb(255, 255, 255);
        std::optional<SRect> m_clip;
    };
    SState m_s;
    std::vector<SState> m_states;
    // What the file has selected; forgotten when its state is restored.
    std::optional<SPen> m_filePen;
    std::optional<SBrush> m_fileBrush;
    std::optional<SFontDesc> m_fileFont;
    std::optional<TColorRef> m_fileText;
    std::optional<TColorRef> m_fileBack;
    std::optional<int> m_fileBkMode;
    bool m_fPenMade = false;
    bool m_fBrushMade = false;
    bool m_fFontMade = false;
};

// A BITMAPINFOHEADER with its colour bits into a picture; false for any other kind.
bool DecodeDib(std::string_view info, std::string_view bits, SPicture& picture);
// The picture stretched onto the rectangle (right and bottom outside).
void StretchDIBits(IDeviceContext& dc, SRect const& rcDest, SPicture const& picture);
