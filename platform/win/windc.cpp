#include "windc.h"

#include "resources.h"
#include "winpicture.h"

#include <algorithm>
#include <cstdio>

int FontPixelHeight(SFontDesc const& font)
{
    if (font.m_iPixelHeight > 0)
        return font.m_iPixelHeight;
    // Points are 1/72 inch; the dialog layout assumes 96 dots per inch.
    return (font.m_iPointHeight10 * 96 + 360) / 720;
}

void CRecordingDC::SetClipRect(SRect const* pRect)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eClip;
    if (pRect)
        op.m_rect = *pRect;
    m_ops.push_back(op);
}

void CRecordingDC::FillRect(SRect const& rect, TColorRef cr)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eFill;
    op.m_rect = rect;
    op.m_cr = cr;
    m_ops.push_back(op);
}

void CRecordingDC::FrameRect(SRect const& rect, TColorRef cr)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eFrame;
    op.m_rect = rect;
    op.m_cr = cr;
    m_ops.push_back(op);
}

void CRecordingDC::DrawLine(SPoint from, SPoint to, TColorRef cr)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eLine;
    op.m_rect = SRect{from.m_x, from.m_y, to.m_x, to.m_y};
    op.m_cr = cr;
    m_ops.push_back(op);
}

void CRecordingDC::DrawPenLine(SPoint from, SPoint to, SPen const& pen)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eLine;
    op.m_rect = SRect{from.m_x, from.m_y, to.m_x, to.m_y};
    op.m_cr = pen.m_cr;
    op.m_pen = pen;
    op.m_fOpaque = m_fOpaque;
    op.m_crBack = m_fOpaque ? m_crBack : 0;
    m_ops.push_back(op);
}

void CRecordingDC::DrawPolygon(std::vector<SPoint> const& points, SPen const& pen,
                               SBrush const& brush)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::ePolygon;
    op.m_cr = pen.m_cr;
    op.m_pen = pen;
    op.m_brush = brush;
    op.m_points = points;
    m_ops.push_back(op);
}

void CRecordingDC::DrawEllipse(SRect const& rect, SPen const& pen, SBrush const& brush)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eEllipse;
    op.m_rect = rect;
    op.m_cr = pen.m_cr;
    op.m_pen = pen;
    op.m_brush = brush;
    m_ops.push_back(op);
}

void CRecordingDC::SaveState()
{
    m_states.push_back({m_font, m_crText, m_fOpaque, m_crBack});
}

void CRecordingDC::RestoreState()
{
    if (m_states.empty())
        return;
    SState const& st = m_states.back();
    m_font = st.m_font;
    m_crText = st.m_crText;
    m_fOpaque = st.m_fOpaque;
    m_crBack = st.m_crBack;
    m_states.pop_back();
}

void CRecordingDC::DrawFocusRect(SRect const& rect)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eFocus;
    op.m_rect = rect;
    op.m_cr = m_crText;
    m_ops.push_back(op);
}

void CRecordingDC::DrawText(SRect const& rect, std::wstring const& sText, unsigned int uFormat)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eText;
    op.m_rect = rect;
    op.m_cr = m_crText;
    op.m_sText = sText;
    op.m_uFormat = uFormat;
    op.m_sFace = m_font.m_sFace;
    op.m_iPixelHeight = FontPixelHeight(m_font);
    op.m_fOpaque = m_fOpaque;
    op.m_crBack = m_fOpaque ? m_crBack : 0;
    m_ops.push_back(op);
}

void CRecordingDC::DrawCanvas(SPoint ptTopLeft, CCanvas const& canvas)
{
    SDrawOp op;
    op.m_eKind = SDrawOp::eCanvas;
    op.m_rect = SRect{ptTopLeft.m_x, ptTopLeft.m_y, ptTopLeft.m_x + canvas.Width(),
                      ptTopLeft.m_y + canvas.Height()};
    m_ops.push_back(op);
}

void CRecordingDC::DrawBitmap(SPoint ptTopLeft, unsigned int uiBitmapId)
{
    SBitmapResource const* pBitmap = FindBitmapResource(uiBitmapId);
    if (!pBitmap)
        return;
    SDrawOp op;
    op.m_eKind = SDrawOp::eBitmap;
    op.m_rect = SRect{ptTopLeft.m_x, ptTopLeft.m_y, ptTopLeft.m_x + pBitmap->m_iWidth,
                      ptTopLeft.m_y + pBitmap->m_iHeight};
    op.m_uiBitmap = uiBitmapId;
    m_ops.push_back(op);
}

void CRecordingDC::BitBlt(SRect const& dest, unsigned int uiBitmapId, SPoint ptSource,
                          unsigned int uRop)
{
    if (!FindBitmapResource(uiBitmapId))
        return;
    SDrawOp op;
    op.m_eKind = SDrawOp::eBlit;
    op.m_rect = dest;
    op.m_uiBitmap = uiBitmapId;
    op.m_ptSource = ptSource;
    op.m_uRop = uRop;
    op.m_cr = m_crText;
    op.m_crBack = m_crBack;
    m_ops.push_back(op);
}

int CRecordingDC::TextWidth(std::wstring const& sText)
{
    if (m_measure)
        return m_measure(m_font, sText);
    return static_cast<int>(sText.size()) * m_font.m_iAveCharWidth;
}

std::string CRecordingDC::Listing() const
{
    static char const* const s_apszKind[] = {"fill",   "frame", "line",   "focus",
                                             "text",   "clip",  "bitmap", "canvas",
                                             "buffer", "blit",  "poly",   "ellipse"};
    std::string s;
    for (SDrawOp const& op : m_ops)
    {
        char sz[160];
        std::snprintf(sz, sizeof sz, "%-5s (%d,%d)-(%d,%d) cr=%06X fmt=%X", s_apszKind[op.m_eKind],
                      op.m_rect.m_left, op.m_rect.m_top, op.m_rect.m_right, op.m_rect.m_bottom,
                      static_cast<unsigned>(op.m_cr), op.m_uFormat);
        s += sz;
        if (op.m_eKind == SDrawOp::eBitmap)
            s += " #" + std::to_string(op.m_uiBitmap);
        if (op.m_eKind == SDrawOp::eLine && op.m_pen.m_iWidth > 0)
        {
            std::snprintf(sz, sizeof sz, " pen=%d/%d%s", op.m_pen.m_iStyle, op.m_pen.m_iWidth,
                          op.m_fOpaque ? " opaque" : "");
            s += sz;
        }
        for (SPoint const& pt : op.m_points)
            s += " (" + std::to_string(pt.m_x) + "," + std::to_string(pt.m_y) + ")";
        if (op.m_eKind == SDrawOp::eBlit)
        {
            std::snprintf(sz, sizeof sz, " #%u from (%d,%d) rop=%08X on=%06X", op.m_uiBitmap,
                          op.m_ptSource.m_x, op.m_ptSource.m_y, op.m_uRop,
                          static_cast<unsigned>(op.m_crBack));
            s += sz;
        }
        if (op.m_eKind == SDrawOp::eText)
        {
            if (op.m_fOpaque)
            {
                std::snprintf(sz, sizeof sz, " on=%06X", static_cast<unsigned>(op.m_crBack));
                s += sz;
            }
            s += " \"";
            for (wchar_t c : op.m_sText)
                s += c == L'\n' ? '|' : c < 0x80 ? static_cast<char>(c) : '?';
            s += "\"";
        }
        s += "\n";
    }
    return s;
}

std::unique_ptr<IDeviceContext> CRecordingDC::CreateBuffer(int iWidth, int iHeight)
{
    auto p = std::make_unique<CRecordingDC>(m_measure, m_lineHeight);
    p->m_iBufferWidth = std::max(0, iWidth);
    p->m_iBufferHeight = std::max(0, iHeight);
    return p;
}

void CRecordingDC::CopyBuffer(SPoint ptTopLeft, IDeviceContext& buffer)
{
    auto* pBuffer = dynamic_cast<CRecordingDC*>(&buffer);
    if (!pBuffer)
        return;
    SDrawOp op;
    op.m_eKind = SDrawOp::eBuffer;
    op.m_rect = SRect{ptTopLeft.m_x, ptTopLeft.m_y, ptTopLeft.m_x + pBuffer->m_iBufferWidth,
                      ptTopLeft.m_y + pBuffer->m_iBufferHeight};
    m_ops.push_back(op);
    for (SDrawOp o : pBuffer->m_ops)
    {
        o.m_rect.m_left += ptTopLeft.m_x;
        o.m_rect.m_right += ptTopLeft.m_x;
        o.m_rect.m_top += ptTopLeft.m_y;
        o.m_rect.m_bottom += ptTopLeft.m_y;
        m_ops.push_back(o);
    }
}

void DrawBumpEdge(IDeviceContext& dc, SRect const& rect)
{
    auto frame = [&dc](SRect const& rc, TColorRef crTopLeft, TColorRef crBottomRight)
    {
        if (rc.IsEmpty())
            return;
        dc.DrawLine({rc.m_left, rc.m_top}, {rc.m_right, rc.m_top}, crTopLeft);
        dc.DrawLine({rc.m_left, rc.m_top}, {rc.m_left, rc.m_bottom}, crTopLeft);
        dc.DrawLine({rc.m_left, rc.m_bottom - 1}, {rc.m_right, rc.m_bottom - 1}, crBottomRight);
        dc.DrawLine({rc.m_right - 1, rc.m_top}, {rc.m_right - 1, rc.m_bottom}, crBottomRight);
    };
    frame(rect, GetSysColor(eColorBtnHighlight), GetSysColor(eColorBtnShadow));
    frame({rect.m_left + 1, rect.m_top + 1, rect.m_right - 1, rect.m_bottom - 1},
          GetSysColor(eColorBtnShadow), GetSysColor(eColorBtnHighlight));
}

std::vector<std::wstring> WordBrokenLines(IDeviceContext& dc, std::wstring const& sText, int iWidth)
{
    std::vector<std::wstring> lines;
    std::size_t uStart = 0;
    while (uStart <= sText.size())
    {
        std::size_t uEnd = sText.find(L'\n', uStart);
        if (uEnd == std::wstring::npos)
            uEnd = sText.size();
        std::wstring sLine;
        std::size_t i = uStart;
        while (i < uEnd)
        {
            std::size_t j = sText.find(L' ', i);
            if (j == std::wstring::npos || j > uEnd)
                j = uEnd;
            std::wstring const sWord = sText.substr(i, j - i);
            std::wstring const sTry = sLine.empty() ? sWord : sLine + L' ' + sWord;
            if (!sLine.empty() && dc.TextWidth(sTry) > iWidth)
            {
                lines.push_back(sLine);
                sLine = sWord;
            }
            else
                sLine = sTry;
            i = j + 1;
        }
        lines.push_back(sLine);
        uStart = uEnd + 1;
    }
    return lines;
}

int WordBrokenTextHeight(IDeviceContext& dc, std::wstring const& sText, int iWidth)
{
    return static_cast<int>(WordBrokenLines(dc, sText, iWidth).size()) * dc.LineHeight();
}
