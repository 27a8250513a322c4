#include "qpainterdc.h"

#include "resources.h"
#include "winpicture.h"

#include <QBrush>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QPolygon>
#include <QString>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
QRect ToQRect(SRect const& r)
{
    return QRect(r.m_left, r.m_top, r.Width(), r.Height());
}

bool IsDialogFace(std::wstring const& sFace)
{
    static wchar_t const* const s_apszFaces[] = {L"MS Shell Dlg",  L"MS Shell Dlg 2", L"System",
                                                 L"MS Sans Serif", L"Tahoma",         L"Segoe UI"};
    return sFace.empty() || std::any_of(std::begin(s_apszFaces), std::end(s_apszFaces),
                                        [&](wchar_t const* p) { return sFace == p; });
}
} // namespace

// The image and its painter are made before the context that draws with them.
class CImageHolder
{
protected:
    CImageHolder(int iWidth, int iHeight)
        : m_image(std::max(1, iWidth), std::max(1, iHeight), QImage::Format_RGB32)
    {
        m_image.fill(Qt::white);
        m_imagePainter.begin(&m_image);
    }
    QImage m_image;
    QPainter m_imagePainter;
};

class CQImageDC : private CImageHolder, public CQPainterDC
{
public:
    CQImageDC(int iWidth, int iHeight) : CImageHolder(iWidth, iHeight), CQPainterDC(m_imagePainter)
    {
    }
    // Ends the painting, so that the image holds everything drawn.
    QImage const& Finish()
    {
        if (m_imagePainter.isActive())
            m_imagePainter.end();
        return m_image;
    }
};

QColor ToQColor(TColorRef cr)
{
    return QColor(static_cast<int>(cr & 0xFF), static_cast<int>((cr >> 8) & 0xFF),
                  static_cast<int>((cr >> 16) & 0xFF));
}

QFont ToQFont(SFontDesc const& font)
{
    QFont f(IsDialogFace(font.m_sFace) ? QStringLiteral("DejaVu Sans")
                                       : QString::fromStdWString(font.m_sFace));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, FontPixelHeight(font)));
    f.setWeight(font.m_iWeight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.m_fItalic);
    f.setUnderline(font.m_fUnderline);
    f.setStrikeOut(font.m_fStrikeOut);
    return f;
}

int QtTextWidth(SFontDesc const& font, std::wstring const& sText)
{
    return QFontMetrics(ToQFont(font)).horizontalAdvance(QString::fromStdWString(sText));
}

void QtFillFontMetrics(SFontDesc& font)
{
    // The dialog base unit's width: the alphabet's mean advance, rounded as the window
    // system rounds it.
    QFontMetrics const metrics(ToQFont(font));
    int const iAlphabet = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    font.m_iAveCharWidth = std::max(1, (iAlphabet / 26 + 1) / 2);
    font.m_iHeight = metrics.height();
}

int QtLineHeight(SFontDesc const& font)
{
    return QFontMetrics(ToQFont(font)).height();
}

CQPainterDC::CQPainterDC(QPainter& painter) : m_painter(painter)
{
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_font = ToQFont(SFontDesc{});
}

void CQPainterDC::SelectFont(SFontDesc const& font)
{
    m_font = ToQFont(font);
    m_iEscapement = font.m_iEscapement;
}

SDeviceCaps CQPainterDC::GetDeviceCaps() const
{
    SDeviceCaps caps;
    caps.m_iColors = m_iColors;
    if (QPaintDevice const* pDevice = m_painter.device())
    {
        caps.m_iDpiX = pDevice->logicalDpiX();
        caps.m_iDpiY = pDevice->logicalDpiY();
        caps.m_iWidth = pDevice->width();
        caps.m_iHeight = pDevice->height();
    }
    return caps;
}

void CQPainterDC::SetClipRect(SRect const* pRect)
{
    if (pRect)
        m_painter.setClipRect(ToQRect(*pRect));
    else
        m_painter.setClipping(false);
}

void CQPainterDC::FillRect(SRect const& rect, TColorRef cr)
{
    if (!rect.IsEmpty())
        m_painter.fillRect(ToQRect(rect), ToQColor(cr));
}

void CQPainterDC::FrameRect(SRect const& rect, TColorRef cr)
{
    if (rect.IsEmpty())
        return;
    QColor const c = ToQColor(cr);
    int const w = rect.Width();
    int const h = rect.Height();
    m_painter.fillRect(QRect(rect.m_left, rect.m_top, w, 1), c);
    m_painter.fillRect(QRect(rect.m_left, rect.m_bottom - 1, w, 1), c);
    m_painter.fillRect(QRect(rect.m_left, rect.m_top, 1, h), c);
    m_painter.fillRect(QRect(rect.m_right - 1, rect.m_top, 1, h), c);
}

void CQPainterDC::DrawLine(SPoint from, SPoint to, TColorRef cr)
{
    QColor const c = ToQColor(cr);
    if (from.m_y == to.m_y)
    {
        int const x0 = std::min(from.m_x, to.m_x);
        int const x1 = std::max(from.m_x, to.m_x);
        // The end point is left out: from a line going right, the last pixel on the right.
        int const xStart = from.m_x <= to.m_x ? x0 : x0 + 1;
        if (x1 > x0)
            m_painter.fillRect(QRect(xStart, from.m_y, x1 - x0, 1), c);
    }
    else if (from.m_x == to.m_x)
    {
        int const y0 = std::min(from.m_y, to.m_y);
        int const y1 = std::max(from.m_y, to.m_y);
        int const yStart = from.m_y <= to.m_y ? y0 : y0 + 1;
        m_painter.fillRect(QRect(from.m_x, yStart, 1, y1 - y0), c);
    }
    else
    {
        m_painter.setPen(c);
        m_painter.drawLine(from.m_x, from.m_y, to.m_x, to.m_y);
    }
}

void CQPainterDC::DrawPenLine(SPoint from, SPoint to, SPen const& pen)
{
    static Qt::PenStyle const s_aStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                             Qt::DashDotLine, Qt::DashDotDotLine};
    Qt::PenStyle const style = pen.m_iStyle >= 0 && pen.m_iStyle <= ePenDashDotDot
                                   ? s_aStyles[pen.m_iStyle]
                                   : Qt::SolidLine;
    if (style == Qt::SolidLine && pen.m_iWidth <= 1)
    {
        DrawLine(from, to, pen.m_cr);
        return;
    }
    int const iWidth = std::max(1, pen.m_iWidth);
    double const dPhase = pen == m_patternPen && from == m_ptPatternEnd ? m_dPatternPhase : 0.0;
    m_painter.save();
    QPen qpen(ToQColor(pen.m_cr));
    qpen.setStyle(style);
    qpen.setWidth(iWidth);
    qpen.setCapStyle(Qt::FlatCap);
    if (style != Qt::SolidLine)
    {
        // The offset is counted in pen widths.
        qpen.setDashOffset(dPhase / iWidth);
        m_patternPen = pen;
        m_ptPatternEnd = to;
        m_dPatternPhase = dPhase + std::hypot(to.m_x - from.m_x, to.m_y - from.m_y);
    }
    m_painter.setPen(qpen);
    m_painter.setBackgroundMode(m_fOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(QBrush(ToQColor(m_crBack)));
    m_painter.drawLine(from.m_x, from.m_y, to.m_x, to.m_y);
    m_painter.restore();
}

namespace
{
QBrush ToQBrush(SBrush const& brush)
{
    static Qt::BrushStyle const s_aHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                Qt::FDiagPattern, Qt::BDiagPattern,
                                                Qt::CrossPattern, Qt::DiagCrossPattern};
    if (brush.m_iStyle == eBrushHollow)
        return QBrush(Qt::NoBrush);
    if (brush.m_iStyle == eBrushHatched && brush.m_iHatch >= 0 && brush.m_iHatch <= 5)
        return QBrush(ToQColor(brush.m_cr), s_aHatches[brush.m_iHatch]);
    return QBrush(ToQColor(brush.m_cr));
}

QPen ToQPen(SPen const& pen)
{
    if (pen.m_iStyle == ePenNull)
        return QPen(Qt::NoPen);
    static Qt::PenStyle const s_aStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                             Qt::DashDotLine, Qt::DashDotDotLine};
    QPen qpen(ToQColor(pen.m_cr));
    qpen.setStyle(pen.m_iStyle >= 0 && pen.m_iStyle <= ePenDashDotDot ? s_aStyles[pen.m_iStyle]
                                                                      : Qt::SolidLine);
    qpen.setWidth(std::max(1, pen.m_iWidth));
    return qpen;
}
} // namespace

void CQPainterDC::DrawPolygon(std::vector<SPoint> const& points, SPen const& pen,
                              SBrush const& brush)
{
    QPolygon poly;
    for (SPoint const& pt : points)
        poly << QPoint(pt.m_x, pt.m_y);
    m_painter.save();
    m_painter.setPen(ToQPen(pen));
    m_painter.setBrush(ToQBrush(brush));
    m_painter.drawPolygon(poly);
    m_painter.restore();
}

void CQPainterDC::DrawEllipse(SRect const& rect, SPen const& pen, SBrush const& brush)
{
    m_painter.save();
    m_painter.setPen(ToQPen(pen));
    m_painter.setBrush(ToQBrush(brush));
    m_painter.drawEllipse(rect.m_left, rect.m_top, rect.Width() - 1, rect.Height() - 1);
    m_painter.restore();
}

void CQPainterDC::SaveState()
{
    m_states.push_back({m_font, m_iEscapement, m_crText, m_fOpaque, m_crBack});
    m_painter.save();
}

void CQPainterDC::RestoreState()
{
    if (m_states.empty())
        return;
    SState const& st = m_states.back();
    m_font = st.m_font;
    m_iEscapement = st.m_iEscapement;
    m_crText = st.m_crText;
    m_fOpaque = st.m_fOpaque;
    m_crBack = st.m_crBack;
    m_states.pop_back();
    m_painter.restore();
}

void CQPainterDC::DrawFocusRect(SRect const& rect)
{
    if (rect.IsEmpty())
        return;
    QColor const c = ToQColor(m_crText);
    for (int x = rect.m_left; x < rect.m_right; x += 2)
    {
        m_painter.fillRect(QRect(x, rect.m_top, 1, 1), c);
        m_painter.fillRect(QRect(x, rect.m_bottom - 1, 1, 1), c);
    }
    for (int y = rect.m_top; y < rect.m_bottom; y += 2)
    {
        m_painter.fillRect(QRect(rect.m_left, y, 1, 1), c);
        m_painter.fillRect(QRect(rect.m_right - 1, y, 1, 1), c);
    }
}

void CQPainterDC::DrawText(SRect const& rect, std::wstring const& sText, unsigned int uFormat)
{
    if (sText.empty() || rect.IsEmpty())
        return;
    int iFlags = 0;
    if (uFormat & eDtRight)
        iFlags |= Qt::AlignRight;
    else if (uFormat & eDtCenter)
        iFlags |= Qt::AlignHCenter;
    else
        iFlags |= Qt::AlignLeft;
    if ((uFormat & eDtSingleLine) && (uFormat & eDtVCenter))
        iFlags |= Qt::AlignVCenter;
    else if ((uFormat & eDtSingleLine) && (uFormat & eDtBottom))
        iFlags |= Qt::AlignBottom;
    else
        iFlags |= Qt::AlignTop;
    if (uFormat & eDtSingleLine)
        iFlags |= Qt::TextSingleLine;
    else if (uFormat & eDtWordBreak)
        iFlags |= Qt::TextWordWrap;
    if (uFormat & eDtHidePrefix)
        iFlags |= Qt::TextHideMnemonic;
    else if ((uFormat & eDtNoPrefix) == 0)
        iFlags |= Qt::TextShowMnemonic;
    m_painter.setFont(m_font);
    m_painter.setPen(ToQColor(m_crText));
    m_painter.setBackgroundMode(m_fOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(ToQColor(m_crBack));
    if (m_iEscapement != 0)
    {
        // The line turns about the rectangle's top-left corner, counter-clockwise.
        m_painter.save();
        m_painter.translate(rect.m_left, rect.m_top);
        m_painter.rotate(-m_iEscapement / 10.0);
        m_painter.drawText(QRect(0, 0, rect.Width(), rect.Height()), iFlags,
                           QString::fromStdWString(sText));
        m_painter.restore();
    }
    else
        m_painter.drawText(ToQRect(rect), iFlags, QString::fromStdWString(sText));
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

namespace
{
QImage const& ResourceImage(unsigned int uiBitmapId)
{
    // Decoded once: the module's bitmaps never change.
    static std::map<unsigned int, QImage> s_images;
    auto it = s_images.find(uiBitmapId);
    if (it == s_images.end())
    {
        QImage image;
        if (SBitmapResource const* p = FindBitmapResource(uiBitmapId))
            image.loadFromData(p->m_pPng, static_cast<int>(p->m_uiSize), "PNG");
        it = s_images.emplace(uiBitmapId, image).first;
    }
    return it->second;
}
} // namespace

void CQPainterDC::DrawBitmap(SPoint ptTopLeft, unsigned int uiBitmapId)
{
    QImage const& image = ResourceImage(uiBitmapId);
    if (!image.isNull())
        m_painter.drawImage(QPoint(ptTopLeft.m_x, ptTopLeft.m_y), image);
}

void CQPainterDC::BitBlt(SRect const& dest, unsigned int uiBitmapId, SPoint ptSource,
                         unsigned int uRop)
{
    QImage const& image = ResourceImage(uiBitmapId);
    if (image.isNull() || dest.Width() <= 0 || dest.Height() <= 0)
        return;
    QImage source = image.copy(ptSource.m_x, ptSource.m_y, dest.Width(), dest.Height())
                        .convertToFormat(QImage::Format_RGB32);
    if (image.depth() == 1 || image.isGrayscale())
    {
        // Ink takes the text colour, paper the background colour.
        QRgb const rgbInk = ToQColor(m_crText).rgb();
        QRgb const rgbPaper = ToQColor(m_crBack).rgb();
        for (int y = 0; y < source.height(); ++y)
        {
            auto* pLine = reinterpret_cast<QRgb*>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                pLine[x] = qGray(pLine[x]) < 128 ? rgbInk : rgbPaper;
        }
    }
    QPainter::CompositionMode const eMode =
        uRop == eSrcInvert  ? QPainter::RasterOp_SourceXorDestination
        : uRop == eSrcErase ? QPainter::RasterOp_SourceAndNotDestination
                            : QPainter::CompositionMode_Source;
    QPainter::CompositionMode const eOld = m_painter.compositionMode();
    m_painter.setCompositionMode(eMode);
    m_painter.drawImage(QPoint(dest.m_left, dest.m_top), source);
    m_painter.setCompositionMode(eOld);
}

int CQPainterDC::TextWidth(std::wstring const& sText)
{
    return QFontMetrics(m_font).horizontalAdvance(QString::fromStdWString(sText));
}

int CQPainterDC::LineHeight()
{
    return QFontMetrics(m_font).height();
}

void CQPainterDC::DrawCanvas(SPoint ptTopLeft, CCanvas const& canvas)
{
    if (canvas.IsEmpty())
        return;
    // The canvas's pixels are Qt's 32-bit RGB already; the image only borrows them.
    QImage const image(reinterpret_cast<uchar const*>(canvas.Pixels()), canvas.Width(),
                       canvas.Height(), canvas.Width() * 4, QImage::Format_RGB32);
    m_painter.drawImage(QPoint(ptTopLeft.m_x, ptTopLeft.m_y), image);
}

std::unique_ptr<IDeviceContext> CQPainterDC::CreateBuffer(int iWidth, int iHeight)
{
    return std::make_unique<CQImageDC>(iWidth, iHeight);
}

void CQPainterDC::CopyBuffer(SPoint ptTopLeft, IDeviceContext& buffer)
{
    if (auto* pImage = dynamic_cast<CQImageDC*>(&buffer))
        m_painter.drawImage(QPoint(ptTopLeft.m_x, ptTopLeft.m_y), pImage->Finish());
}
