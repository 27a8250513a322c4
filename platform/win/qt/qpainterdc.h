// CQPainterDC: the device context on a QPainter, for the screen (a widget's paint), images
// and, later, printers and PDF. Colours arrive as 0x00BBGGRR and are turned into Qt's here;
// fills, frames and lines are whole pixels without anti-aliasing, so that what the recording
// backend lists is exactly what lands on the surface.
#pragma once

#include <vector>

#include "windc.h"

#include <QColor>
#include <QFont>
#include <QPainter>

QColor ToQColor(TColorRef cr);
// The Qt font for a font of the model; the faces of the system the program was written for
// become the sans face installed here.
QFont ToQFont(SFontDesc const& font);
int QtTextWidth(SFontDesc const& font, std::wstring const& sText);
// Fills the font's average character width and line height as Qt draws it.
void QtFillFontMetrics(SFontDesc& font);
int QtLineHeight(SFontDesc const& font);

class CQPainterDC : public IDeviceContext
{
public:
    explicit CQPainterDC(QPainter& painter);

    SDeviceCaps GetDeviceCaps() const override;
    // What the device can show, when it is not the screen's many (a grey-scale printer: 2).
    void SetColorCount(int iColors) { m_iColors = iColors; }
    void SelectFont(SFontDesc const& font) override;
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
    // Through Qt's raster operations, which only raster surfaces (images, the screen's
    // backing store) honour.
    void BitBlt(SRect const& dest, unsigned int uiBitmapId, SPoint ptSource,
                unsigned int uRop) override;
    int TextWidth(std::wstring const& sText) override;
    int LineHeight() override;
    void DrawCanvas(SPoint ptTopLeft, CCanvas const& canvas) override;
    // A QImage with a painter of its own.
    std::unique_ptr<IDeviceContext> CreateBuffer(int iWidth, int iHeight) override;
    void CopyBuffer(SPoint ptTopLeft, IDeviceContext& buffer) override;

private:
    QPainter& m_painter;
    int m_iColors = 0;
    QFont m_font;
    int m_iEscapement = 0;
    TColorRef m_crText = 0;
    bool m_fOpaque = false;
    TColorRef m_crBack = MakeRgb(255, 255, 255);
    // A patterned line that goes on where the last one ended, with the same pen, goes on
    // with its pattern: curves and overlay lines are drawn a few pixels at a time.
    SPoint m_ptPatternEnd;
    SPen m_patternPen{-1, 0, 0};
    double m_dPatternPhase = 0.0;
    struct SState
    {
        QFont m_font;
        int m_iEscapement;
        TColorRef m_crText;
        bool m_fOpaque;
        TColorRef m_crBack;
    };
    std::vector<SState> m_states;
};
