#include "winemf.h"

#include "emfwriting.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

namespace
{
enum EEmfRecord : std::uint32_t
{
    eHeader = 1,
    ePolygon = 3,
    ePolyline = 4,
    eSetWindowExt = 9,
    eSetWindowOrg = 10,
    eSetViewportExt = 11,
    eSetViewportOrg = 12,
    eEof = 14,
    eSetMapMode = 17,
    eSetBkMode = 18,
    eSetTextAlign = 22,
    eSetTextColor = 24,
    eSetBkColor = 25,
    eMoveTo = 27,
    eIntersectClip = 30,
    eSaveDc = 33,
    eRestoreDc = 34,
    eSelectObject = 37,
    eCreatePen = 38,
    eCreateBrush = 39,
    eDeleteObject = 40,
    eEllipse = 42,
    eRectangle = 43,
    eLineTo = 54,
    eStretchDIBits = 81,
    eCreateFont = 82,
    eTextOutW = 84,
    ePolygon16 = 86,
    ePolyline16 = 87
};

// The smallest size of each record this player reads; others need their 8 bytes.
std::size_t MinimumSize(std::uint32_t uType)
{
    static std::map<std::uint32_t, std::size_t> const s_sizes = {
        {eHeader, 88},        {ePolygon, 28},        {ePolyline, 28},       {eSetWindowExt, 16},
        {eSetWindowOrg, 16},  {eSetViewportExt, 16}, {eSetViewportOrg, 16}, {eEof, 20},
        {eSetMapMode, 12},    {eSetBkMode, 12},      {eSetTextAlign, 12},   {eSetTextColor, 12},
        {eSetBkColor, 12},    {eMoveTo, 16},         {eIntersectClip, 24},  {eSaveDc, 8},
        {eRestoreDc, 12},     {eSelectObject, 12},   {eCreatePen, 28},      {eCreateBrush, 24},
        {eDeleteObject, 12},  {eEllipse, 24},        {eRectangle, 24},      {eLineTo, 16},
        {eStretchDIBits, 80}, {eCreateFont, 104},    {eTextOutW, 76},       {ePolygon16, 28},
        {ePolyline16, 28}};
    auto const it = s_sizes.find(uType);
    return it == s_sizes.end() ? 8 : it->second;
}

constexpr std::uint32_t s_uEmfSignature = 0x464D4520; // " EMF"
constexpr std::uint32_t s_uStockBit = 0x80000000;
constexpr std::int64_t s_llMaxDibPixels = 16 * 1024 * 1024;

class CEmfBytes
{
public:
    explicit CEmfBytes(std::string_view s) : m_s(s) {}
    std::uint32_t U32(std::size_t n) const
    {
        if (n > m_s.size() || m_s.size() - n < 4)
            return 0;
        std::uint32_t u = 0;
        for (std::size_t i = 0; i < 4; ++i)
            u |= std::uint32_t(static_cast<unsigned char>(m_s[n + i])) << (8 * i);
        return u;
    }
    std::int32_t I32(std::size_t n) const { return static_cast<std::int32_t>(U32(n)); }
    std::uint16_t U16(std::size_t n) const
    {
        if (n > m_s.size() || m_s.size() - n < 2)
            return 0;
        return static_cast<std::uint16_t>(static_cast<unsigned char>(m_s[n]) |
                                          static_cast<unsigned char>(m_s[n + 1]) << 8);
    }
    std::int16_t I16(std::size_t n) const { return static_cast<std::int16_t>(U16(n)); }
    std::uint8_t U8(std::size_t n) const
    {
        return n < m_s.size() ? static_cast<std::uint8_t>(m_s[n]) : 0;
    }

private:
    std::string_view m_s;
};

struct SEmfObject
{
    enum EKind
    {
        ePen,
        eBrush,
        eFont
    } m_eKind = ePen;
    SPen m_pen;
    SBrush m_brush;
    bool m_fNull = false; // a null pen or brush draws nothing
    SFontDesc m_font;
    int m_iFontHeight = 0; // logical units
};

struct SEmfState
{
    SEmfObject m_pen{SEmfObject::ePen, SPen{ePenSolid, 1, 0}, {}, false, {}, 0};
    SEmfObject m_brush{
        SEmfObject::eBrush, {}, SBrush{eBrushSolid, 0, MakeRgb(255, 255, 255)}, false, {}, 0};
    SEmfObject m_font{SEmfObject::eFont, {}, {}, false, SFontDesc{}, 12};
    TColorRef m_crText = 0;
    TColorRef m_crBack = MakeRgb(255, 255, 255);
    int m_iBkMode = eBkOpaque;
    std::uint32_t m_uTextAlign = 0;
    SPoint m_ptCurrent;
    int m_iMapMode = 1;
    SPoint m_ptWindowOrg;
    SPoint m_ptWindowExt{1, 1};
    SPoint m_ptViewportOrg;
    SPoint m_ptViewportExt{1, 1};
    std::optional<SRect> m_clip;
};

SEmfObject Stock(std::uint32_t uIndex)
{
    SEmfObject o;
    switch (uIndex & ~s_uStockBit)
    {
    case 0: // white brush
        o.m_eKind = SEmfObject::eBrush;
        o.m_brush = {eBrushSolid, 0, MakeRgb(255, 255, 255)};
        break;
    case 1:
        o.m_eKind = SEmfObject::eBrush;
        o.m_brush = {eBrushSolid, 0, MakeRgb(192, 192, 192)};
        break;
    case 2:
        o.m_eKind = SEmfObject::eBrush;
        o.m_brush = {eBrushSolid, 0, MakeRgb(128, 128, 128)};
        break;
    case 3:
        o.m_eKind = SEmfObject::eBrush;
        o.m_brush = {eBrushSolid, 0, MakeRgb(64, 64, 64)};
        break;
    case 4:
        o.m_eKind = SEmfObject::eBrush;
        o.m_brush = {eBrushSolid, 0, 0};
        break;
    case 5:
        o.m_eKind = SEmfObject::eBrush;
        o.m_fNull = true;
        break;
    case 6:
        o.m_pen = {ePenSolid, 1, MakeRgb(255, 255, 255)};
        break;
    case 7:
        o.m_pen = {ePenSolid, 1, 0};
        break;
    case 8:
        o.m_fNull = true;
        break;
    default:
        o.m_eKind = SEmfObject::eFont;
        o.m_iFontHeight = 12;
        break;
    }
    return o;
}

class CPlayer
{
public:
    CPlayer(IDeviceContext& dc, SRect const& rcFrame, SRect const& rcDest, std::string_view bytes)
        : m_dc(dc), m_rcFrame(rcFrame), m_rcDest(rcDest), m_bytesView(bytes)
    {
    }

    void Record(CEmfBytes const& b, std::uint32_t uType, std::size_t at, std::size_t nSize);

private:
    // Logical units to the reference device, then onto the destination. A file's numbers
    // can be anything: each step is held in a range where the next cannot overflow, and the
    // result where differences of two points still fit an int.
    static std::int64_t Held(std::int64_t v, std::int64_t limit)
    {
        return std::clamp(v, -limit, limit);
    }
    SPoint Map(int x, int y) const
    {
        constexpr std::int64_t eStep = std::int64_t{1} << 31;
        constexpr std::int64_t eOut = std::int64_t{1} << 29;
        std::int64_t dx = Held(std::int64_t{x} - m_s.m_ptWindowOrg.m_x, eStep);
        std::int64_t dy = Held(std::int64_t{y} - m_s.m_ptWindowOrg.m_y, eStep);
        if ((m_s.m_iMapMode == 7 || m_s.m_iMapMode == 8) && m_s.m_ptWindowExt.m_x != 0 &&
            m_s.m_ptWindowExt.m_y != 0)
        {
            dx = dx * m_s.m_ptViewportExt.m_x / m_s.m_ptWindowExt.m_x;
            dy = dy * m_s.m_ptViewportExt.m_y / m_s.m_ptWindowExt.m_y;
        }
        dx = Held(dx + m_s.m_ptViewportOrg.m_x - m_rcFrame.m_left, eStep);
        dy = Held(dy + m_s.m_ptViewportOrg.m_y - m_rcFrame.m_top, eStep);
        std::int64_t const fw =
            std::max<std::int64_t>(1, std::int64_t{m_rcFrame.m_right} - m_rcFrame.m_left);
        std::int64_t const fh =
            std::max<std::int64_t>(1, std::int64_t{m_rcFrame.m_bottom} - m_rcFrame.m_top);
        std::int64_t const dw = std::int64_t{m_rcDest.m_right} - m_rcDest.m_left;
        std::int64_t const dh = std::int64_t{m_rcDest.m_bottom} - m_rcDest.m_top;
        return {static_cast<int>(Held(m_rcDest.m_left + dx * dw / fw, eOut)),
                static_cast<int>(Held(m_rcDest.m_top + dy * dh / fh, eOut))};
    }
    int MapHeight(int h) const
    {
        SPoint const a = Map(0, 0),
                     b = Map(0, h < 0 ? -std::max(h, -std::numeric_limits<int>::max()) : h);
        return std::max(1, std::abs(b.m_y - a.m_y));
    }
    SRect MapRect(CEmfBytes const& b, std::size_t at) const
    {
        SPoint const a = Map(b.I32(at), b.I32(at + 4));
        SPoint const c = Map(b.I32(at + 8), b.I32(at + 12));
        return {std::min(a.m_x, c.m_x), std::min(a.m_y, c.m_y), std::max(a.m_x, c.m_x),
                std::max(a.m_y, c.m_y)};
    }
    SPen Pen() const { return m_s.m_pen.m_pen; }
    SBrush Brush() const
    {
        return m_s.m_brush.m_fNull ? SBrush{eBrushHollow, 0, 0} : m_s.m_brush.m_brush;
    }
    void ApplyClip()
    {
        SRect rc = m_rcDest;
        if (m_s.m_clip)
            rc = {std::max(rc.m_left, m_s.m_clip->m_left), std::max(rc.m_top, m_s.m_clip->m_top),
                  std::min(rc.m_right, m_s.m_clip->m_right),
                  std::min(rc.m_bottom, m_s.m_clip->m_bottom)};
        m_dc.SetClipRect(&rc);
    }
    std::vector<SPoint> Points(CEmfBytes const& b, std::size_t at, std::size_t nSize,
                               bool f16) const
    {
        std::size_t const n = b.U32(at + 24);
        std::size_t const nEach = f16 ? 4 : 8;
        std::vector<SPoint> pts;
        if (n > (nSize - 28) / nEach)
            return pts;
        for (std::size_t i = 0; i < n; ++i)
        {
            std::size_t const p = at + 28 + i * nEach;
            pts.push_back(f16 ? Map(b.I16(p), b.I16(p + 2)) : Map(b.I32(p), b.I32(p + 4)));
        }
        return pts;
    }

    IDeviceContext& m_dc;
    SRect m_rcFrame;
    SRect m_rcDest;
    std::string_view m_bytesView;
    SEmfState m_s;
    std::vector<SEmfState> m_saved;
    std::map<std::uint32_t, SEmfObject> m_objects;
};

void CPlayer::Record(CEmfBytes const& b, std::uint32_t uType, std::size_t at, std::size_t nSize)
{
    switch (uType)
    {
    case eSetWindowExt:
        m_s.m_ptWindowExt = {b.I32(at + 8), b.I32(at + 12)};
        break;
    case eSetWindowOrg:
        m_s.m_ptWindowOrg = {b.I32(at + 8), b.I32(at + 12)};
        break;
    case eSetViewportExt:
        m_s.m_ptViewportExt = {b.I32(at + 8), b.I32(at + 12)};
        break;
    case eSetViewportOrg:
        m_s.m_ptViewportOrg = {b.I32(at + 8), b.I32(at + 12)};
        break;
    case eSetMapMode:
        m_s.m_iMapMode = b.I32(at + 8);
        break;
    case eSetBkMode:
        m_s.m_iBkMode = b.I32(at + 8) == eBkTransparent ? eBkTransparent : eBkOpaque;
        break;
    case eSetTextAlign:
        m_s.m_uTextAlign = b.U32(at + 8);
        break;
    case eSetTextColor:
        m_s.m_crText = b.U32(at + 8) & 0x00FFFFFF;
        break;
    case eSetBkColor:
        m_s.m_crBack = b.U32(at + 8) & 0x00FFFFFF;
        break;
    case eMoveTo:
        m_s.m_ptCurrent = Map(b.I32(at + 8), b.I32(at + 12));
        break;
    case eLineTo:
    {
        SPoint const pt = Map(b.I32(at + 8), b.I32(at + 12));
        if (!m_s.m_pen.m_fNull)
            m_dc.DrawPenLine(m_s.m_ptCurrent, pt, Pen());
        m_s.m_ptCurrent = pt;
        break;
    }
    case eIntersectClip:
    {
        SRect const rc = MapRect(b, at + 8);
        if (m_s.m_clip)
            m_s.m_clip = SRect{std::max(rc.m_left, m_s.m_clip->m_left),
                               std::max(rc.m_top, m_s.m_clip->m_top),
                               std::min(rc.m_right, m_s.m_clip->m_right),
                               std::min(rc.m_bottom, m_s.m_clip->m_bottom)};
        else
            m_s.m_clip = rc;
        ApplyClip();
        break;
    }
    case eSaveDc:
        if (m_saved.size() < 256)
            m_saved.push_back(m_s);
        break;
    case eRestoreDc:
    {
        // Relative (negative): that many states back.
        std::int32_t const i = b.I32(at + 8);
        if (i < 0 && static_cast<std::size_t>(-static_cast<std::int64_t>(i)) <= m_saved.size())
        {
            m_saved.resize(m_saved.size() - static_cast<std::size_t>(-(i + 1)));
            bool const fClip = m_saved.back().m_clip != m_s.m_clip;
            m_s = m_saved.back();
            m_saved.pop_back();
            if (fClip)
                ApplyClip();
        }
        break;
    }
    case eCreatePen:
    {
        SEmfObject o;
        std::uint32_t const uStyle = b.U32(at + 12);
        o.m_fNull = (uStyle & 0xF) == 5;
        o.m_pen = {static_cast<int>(std::min<std::uint32_t>(uStyle & 0xF, ePenDashDotDot)),
                   std::max(1, MapHeight(b.I32(at + 16))), b.U32(at + 24) & 0x00FFFFFF};
        if (b.I32(at + 16) <= 1)
            o.m_pen.m_iWidth = 1;
        m_objects[b.U32(at + 8)] = o;
        break;
    }
    case eCreateBrush:
    {
        SEmfObject o;
        o.m_eKind = SEmfObject::eBrush;
        std::uint32_t const uStyle = b.U32(at + 12);
        o.m_fNull = uStyle == 1;
        o.m_brush = {uStyle == 2 ? eBrushHatched : eBrushSolid,
                     static_cast<int>(std::min<std::uint32_t>(b.U32(at + 20), eHatchDiagCross)),
                     b.U32(at + 16) & 0x00FFFFFF};
        m_objects[b.U32(at + 8)] = o;
        break;
    }
    case eCreateFont:
    {
        SEmfObject o;
        o.m_eKind = SEmfObject::eFont;
        o.m_iFontHeight = b.I32(at + 12);
        o.m_font.m_iEscapement = b.I32(at + 20);
        o.m_font.m_iWeight = b.I32(at + 28) >= 600 ? 700 : 400;
        o.m_font.m_fItalic = b.U8(at + 32) != 0;
        o.m_font.m_fUnderline = b.U8(at + 33) != 0;
        o.m_font.m_fStrikeOut = b.U8(at + 34) != 0;
        for (std::size_t i = 0; i < 32; ++i)
        {
            wchar_t const c = static_cast<wchar_t>(b.U16(at + 40 + 2 * i));
            if (!c)
                break;
            o.m_font.m_sFace += c;
        }
        m_objects[b.U32(at + 8)] = o;
        break;
    }
    case eSelectObject:
    {
        std::uint32_t const u = b.U32(at + 8);
        SEmfObject const* p = nullptr;
        SEmfObject stock;
        if (u & s_uStockBit)
        {
            stock = Stock(u);
            p = &stock;
        }
        else if (auto const it = m_objects.find(u); it != m_objects.end())
            p = &it->second;
        if (!p)
            break;
        (p->m_eKind == SEmfObject::ePen     ? m_s.m_pen
         : p->m_eKind == SEmfObject::eBrush ? m_s.m_brush
                                            : m_s.m_font) = *p;
        break;
    }
    case eDeleteObject:
        m_objects.erase(b.U32(at + 8));
        break;
    case eRectangle:
    {
        SRect const rc = MapRect(b, at + 8);
        m_dc.DrawPolygon({{rc.m_left, rc.m_top},
                          {rc.m_right, rc.m_top},
                          {rc.m_right, rc.m_bottom},
                          {rc.m_left, rc.m_bottom}},
                         m_s.m_pen.m_fNull ? SPen{ePenNull, 0, 0} : Pen(), Brush());
        break;
    }
    case eEllipse:
        m_dc.DrawEllipse(MapRect(b, at + 8), m_s.m_pen.m_fNull ? SPen{ePenNull, 0, 0} : Pen(),
                         Brush());
        break;
    case ePolygon:
    case ePolygon16:
        if (auto const pts = Points(b, at, nSize, uType == ePolygon16); pts.size() >= 2)
            m_dc.DrawPolygon(pts, m_s.m_pen.m_fNull ? SPen{ePenNull, 0, 0} : Pen(), Brush());
        break;
    case ePolyline:
    case ePolyline16:
        if (auto const pts = Points(b, at, nSize, uType == ePolyline16); !m_s.m_pen.m_fNull)
            for (std::size_t i = 1; i < pts.size(); ++i)
                m_dc.DrawPenLine(pts[i - 1], pts[i], Pen());
        break;
    case eTextOutW:
    {
        std::size_t const nChars = b.U32(at + 44);
        std::size_t const nOff = b.U32(at + 48);
        if (nOff > nSize || nChars > (nSize - nOff) / 2)
            break;
        std::wstring s;
        for (std::size_t i = 0; i < nChars; ++i)
            s += static_cast<wchar_t>(b.U16(at + nOff + 2 * i));
        SFontDesc fd = m_s.m_font.m_font;
        // No text is taller than this on any page or screen.
        int const h = std::min(MapHeight(m_s.m_font.m_iFontHeight), 1 << 15);
        fd.m_iPixelHeight = fd.m_iHeight = h;
        fd.m_iAveCharWidth = std::max(1, h / 2);
        fd.m_iPointHeight10 = h * 720 / 96;
        m_dc.SelectFont(fd);
        m_dc.SetTextColor(m_s.m_crText);
        m_dc.SetBkMode(m_s.m_iBkMode);
        m_dc.SetBkColor(m_s.m_crBack);
        SPoint const pt = Map(b.I32(at + 36), b.I32(at + 40));
        int const w = m_dc.TextWidth(s);
        int const lh = std::max(h, m_dc.LineHeight());
        int x = pt.m_x;
        // Alignment: 2 right, 6 centre; 8 bottom, 24 baseline (taken as the bottom).
        if ((m_s.m_uTextAlign & 6) == 6)
            x -= w / 2;
        else if (m_s.m_uTextAlign & 2)
            x -= w;
        int y = pt.m_y;
        if (m_s.m_uTextAlign & 8)
            y -= lh;
        m_dc.DrawText({x, y, x + w, y + lh}, s, eDtSingleLine | eDtNoPrefix | eDtLeft);
        break;
    }
    case eStretchDIBits:
    {
        std::size_t const uOffBmi = b.U32(at + 48), uCbBmi = b.U32(at + 52);
        std::size_t const uOffBits = b.U32(at + 56), uCbBits = b.U32(at + 60);
        if (uOffBmi > nSize || nSize - uOffBmi < uCbBmi || uOffBits > nSize ||
            nSize - uOffBits < uCbBits)
            break;
        SPicture pic;
        std::string_view const all(m_bytesView);
        if (!DecodeDib(all.substr(at + uOffBmi, uCbBmi), all.substr(at + uOffBits, uCbBits), pic))
            break;
        int const xDest = b.I32(at + 24), yDest = b.I32(at + 28);
        int const cxDest = b.I32(at + 72), cyDest = b.I32(at + 76);
        SPoint const a = Map(xDest, yDest);
        SPoint const c = Map(xDest + cxDest, yDest + cyDest);
        StretchDIBits(m_dc,
                      {std::min(a.m_x, c.m_x), std::min(a.m_y, c.m_y), std::max(a.m_x, c.m_x),
                       std::max(a.m_y, c.m_y)},
                      pic);
        break;
    }
    default:
        break;
    }
}
} // namespace

std::shared_ptr<CEnhMetafile> CEnhMetafile::FromBytes(std::string bytes)
{
    CEmfBytes const b(bytes);
    std::size_t const nHeader = b.U32(4);
    if (b.U32(0) != eHeader || b.U32(40) != s_uEmfSignature || nHeader < MinimumSize(eHeader) ||
        nHeader > bytes.size() || nHeader % 4 != 0)
        return nullptr;
    auto p = std::shared_ptr<CEnhMetafile>(new CEnhMetafile());
    // The frame (hundredths of a millimetre) in the reference device's pixels, or else the
    // bounds.
    std::int64_t const cxDev = b.I32(72), cyDev = b.I32(76);
    std::int64_t const cxMm = b.I32(80), cyMm = b.I32(84);
    if (cxDev > 0 && cyDev > 0 && cxMm > 0 && cyMm > 0)
        p->m_rcFrame = {static_cast<int>(b.I32(24) * cxDev / (cxMm * 100)),
                        static_cast<int>(b.I32(28) * cyDev / (cyMm * 100)),
                        static_cast<int>(b.I32(32) * cxDev / (cxMm * 100)),
                        static_cast<int>(b.I32(36) * cyDev / (cyMm * 100))};
    else
        p->m_rcFrame = {b.I32(8), b.I32(12), b.I32(16), b.I32(20)};
    p->m_records.push_back({eHeader, 0, nHeader});
    for (std::size_t at = nHeader; at < bytes.size();)
    {
        std::uint32_t const uType = b.U32(at);
        std::size_t const nSize = b.U32(at + 4);
        // A record that does not fit, or is shorter than its kind, ends the picture.
        if (bytes.size() - at < 8 || nSize < 8 || nSize % 4 != 0 || nSize > bytes.size() - at ||
            nSize < MinimumSize(uType))
            break;
        p->m_records.push_back({uType, at, nSize});
        if (uType == eEof)
            break;
        at += nSize;
    }
    p->m_bytes = std::move(bytes);
    return p;
}

std::shared_ptr<CEnhMetafile> CEnhMetafile::ReadFile(std::filesystem::path const& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) ||
        std::filesystem::file_size(path, ec) >= s_uMaxFileBytes || ec)
        return nullptr;
    std::ifstream is(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
    return is.bad() ? nullptr : FromBytes(std::move(bytes));
}

void CEnhMetafile::Play(IDeviceContext& dc, SRect const& rc) const
{
    CEmfBytes const b(m_bytes);
    dc.SaveState();
    CPlayer player(dc, m_rcFrame, rc, m_bytes);
    SRect const clip = rc;
    dc.SetClipRect(&clip);
    for (SRecord const& r : m_records)
        player.Record(b, r.m_uType, r.m_nAt, r.m_nSize);
    dc.SetClipRect(nullptr);
    dc.RestoreState();
}

bool DecodeDib(std::string_view info, std::string_view bits, SPicture& picture)
{
    CEmfBytes const h(info);
    if (info.size() < 40 || h.U32(0) < 40)
        return false;
    std::int64_t const iWidth = h.I32(4), iHeight = h.I32(8);
    std::uint16_t const uBits = h.U16(14);
    if (h.U32(16) != 0 || (uBits != 24 && uBits != 32))
        return false;
    std::int64_t const iRows = iHeight < 0 ? -iHeight : iHeight;
    std::int64_t const llStride = (iWidth * uBits + 31) / 32 * 4;
    if (iWidth <= 0 || iRows == 0 || iWidth * iRows > s_llMaxDibPixels ||
        llStride * iRows > static_cast<std::int64_t>(bits.size()))
        return false;
    CEmfBytes const p(bits);
    picture.m_iWidth = static_cast<int>(iWidth);
    picture.m_iHeight = static_cast<int>(iRows);
    picture.m_pixels.assign(static_cast<std::size_t>(iWidth * iRows), 0);
    std::size_t const nPixel = uBits / 8;
    for (std::int64_t y = 0; y < iRows; ++y)
    {
        // A bottom-up bitmap keeps its lowest row first.
        std::int64_t const iRow = iHeight > 0 ? iRows - 1 - y : y;
        for (std::int64_t x = 0; x < iWidth; ++x)
        {
            std::size_t const n = static_cast<std::size_t>(iRow * llStride + x * nPixel);
            picture.m_pixels[static_cast<std::size_t>(y * iWidth + x)] =
                0xFF000000u | std::uint32_t(p.U8(n + 2)) << 16 | std::uint32_t(p.U8(n + 1)) << 8 |
                p.U8(n);
        }
    }
    return true;
}

void StretchDIBits(IDeviceContext& dc, SRect const& rcDest, SPicture const& picture)
{
    int const w = rcDest.m_right - rcDest.m_left;
    int const h = rcDest.m_bottom - rcDest.m_top;
    if (w <= 0 || h <= 0 || picture.IsEmpty() ||
        static_cast<std::int64_t>(w) * h > s_llMaxDibPixels)
        return;
    CCanvas canvas(w, h, MakeRgb(255, 255, 255));
    canvas.DrawPicture({0, 0, w, h}, picture);
    dc.DrawCanvas({rcDest.m_left, rcDest.m_top}, canvas);
}

namespace
{
constexpr std::uint32_t s_uStockNullBrush = s_uStockBit | 5;
constexpr std::uint32_t s_uStockBlackPen = s_uStockBit | 7;
constexpr std::uint32_t s_uStockNullPen = s_uStockBit | 8;
constexpr std::uint32_t s_uStockFont = s_uStockBit | 13;
// The object table: the reserved entry, then one pen, one brush, one font.
constexpr std::int32_t s_iPenHandle = 1;
constexpr std::int32_t s_iBrushHandle = 2;
constexpr std::int32_t s_iFontHandle = 3;
constexpr std::int32_t s_iHandles = 4;

using NEmfWriting::PutU32;

void PutUtf16(std::string& s, std::wstring const& sText)
{
    for (wchar_t c : sText)
    {
        auto const u = static_cast<std::uint32_t>(c) & 0xFFFF;
        s.push_back(static_cast<char>(u & 0xFF));
        s.push_back(static_cast<char>(u >> 8));
    }
    while (s.size() % 4 != 0)
        s.push_back(0);
}

bool SameFont(SFontDesc const& a, SFontDesc const& b)
{
    return a.m_sFace == b.m_sFace && FontPixelHeight(a) == FontPixelHeight(b) &&
           a.m_iWeight == b.m_iWeight && a.m_fItalic == b.m_fItalic &&
           a.m_fUnderline == b.m_fUnderline && a.m_fStrikeOut == b.m_fStrikeOut &&
           a.m_iEscapement == b.m_iEscapement;
}

// The text as drawn: "&x" shows x, "&&" one "&", unless the format takes "&" as it is.
std::wstring WithoutPrefixes(std::wstring const& s, unsigned int uFormat)
{
    if ((uFormat & eDtNoPrefix) && !(uFormat & eDtHidePrefix))
        return s;
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == L'&' && i + 1 < s.size())
            ++i;
        out += s[i];
    }
    return out;
}

} // namespace

CEmfWriterDC::CEmfWriterDC(IDeviceContext& dc, int iWidth, int iHeight)
    : m_dc(dc), m_iWidth(std::max(1, iWidth)), m_iHeight(std::max(1, iHeight))
{
    // The state a clip change goes back to.
    Record(eSaveDc, {});
    Record(eSetBkMode, {eBkTransparent});
    m_fileBkMode = eBkTransparent;
}

void CEmfWriterDC::Record(std::uint32_t uType, std::vector<std::int32_t> const& values)
{
    PutU32(m_records, uType);
    PutU32(m_records, static_cast<std::uint32_t>(8 + 4 * values.size()));
    for (std::int32_t i : values)
        PutU32(m_records, static_cast<std::uint32_t>(i));
    ++m_uRecords;
}

std::string CEmfWriterDC::Finish(std::wstring const& sDescription) const
{
    // The reference device: a screen of 96 dots per inch.
    std::string out =
        NEmfWriting::Header(m_iWidth, m_iHeight, m_iWidth * 2540 / 96, m_iHeight * 2540 / 96,
                            m_uRecords + 2, s_iHandles, {1920, 1440, 508, 381}, sDescription);
    out += m_records;
    NEmfWriting::End(out);
    return out;
}

void CEmfWriterDC::UsePen(SPen const& pen)
{
    if (m_filePen && *m_filePen == pen)
        return;
    m_filePen = pen;
    if (pen.m_iStyle == ePenNull)
    {
        Record(eSelectObject, {static_cast<std::int32_t>(s_uStockNullPen)});
        return;
    }
    if (m_fPenMade)
    {
        Record(eSelectObject, {static_cast<std::int32_t>(s_uStockBlackPen)});
        Record(eDeleteObject, {s_iPenHandle});
    }
    Record(eCreatePen, {s_iPenHandle, pen.m_iStyle, std::max(1, pen.m_iWidth), 0,
                        static_cast<std::int32_t>(pen.m_cr)});
    Record(eSelectObject, {s_iPenHandle});
    m_fPenMade = true;
}

void CEmfWriterDC::UseBrush(SBrush const& brush)
{
    if (m_fileBrush && *m_fileBrush == brush)
        return;
    m_fileBrush = brush;
    if (brush.m_iStyle == eBrushHollow)
    {
        Record(eSelectObject, {static_cast<std::int32_t>(s_uStockNullBrush)});
        return;
    }
    if (m_fBrushMade)
    {
        Record(eSelectObject, {static_cast<std::int32_t>(s_uStockNullBrush)});
        Record(eDeleteObject, {s_iBrushHandle});
    }
    bool const fHatched = brush.m_iStyle == eBrushHatched;
    Record(eCreateBrush, {s_iBrushHandle, fHatched ? 2 : 0, static_cast<std::int32_t>(brush.m_cr),
                          fHatched ? brush.m_iHatch : 0});
    Record(eSelectObject, {s_iBrushHandle});
    m_fBrushMade = true;
}

void CEmfWriterDC::UseTextState()
{
    if (!m_fileFont || !SameFont(*m_fileFont, m_s.m_font))
    {
        m_fileFont = m_s.m_font;
        if (m_fFontMade)
        {
            Record(eSelectObject, {static_cast<std::int32_t>(s_uStockFont)});
            Record(eDeleteObject, {s_iFontHandle});
        }
        SFontDesc const& f = m_s.m_font;
        // A LOGFONTW: the character height (negative), the turn of the line, weight and
        // effects, the face in 32 characters.
        std::vector<std::int32_t> v = {s_iFontHandle,
                                       -FontPixelHeight(f),
                                       0,
                                       f.m_iEscapement,
                                       f.m_iEscapement,
                                       f.m_iWeight,
                                       (f.m_fItalic ? 1 : 0) | (f.m_fUnderline ? 1 << 8 : 0) |
                                           (f.m_fStrikeOut ? 1 << 16 : 0) | (1 << 24),
                                       0};
        std::wstring sFace = f.m_sFace.substr(0, 31);
        sFace.resize(32, L'\0');
        for (std::size_t i = 0; i < 32; i += 2)
            v.push_back(
                static_cast<std::int32_t>((static_cast<std::uint32_t>(sFace[i]) & 0xFFFF) |
                                          (static_cast<std::uint32_t>(sFace[i + 1]) << 16)));
        Record(eCreateFont, v);
        Record(eSelectObject, {s_iFontHandle});
        m_fFontMade = true;
    }
    if (m_fileText != m_s.m_crText)
        Record(eSetTextColor, {static_cast<std::int32_t>(m_s.m_crText)});
    m_fileText = m_s.m_crText;
    if (m_fileBkMode != m_s.m_iBkMode)
        Record(eSetBkMode, {m_s.m_iBkMode});
    m_fileBkMode = m_s.m_iBkMode;
    if (m_s.m_iBkMode == eBkOpaque && m_fileBack != m_s.m_crBack)
    {
        Record(eSetBkColor, {static_cast<std::int32_t>(m_s.m_crBack)});
        m_fileBack = m_s.m_crBack;
    }
}

void CEmfWriterDC::SelectFont(SFontDesc const& font)
{
    m_s.m_font = font;
    m_dc.SelectFont(font);
}

void CEmfWriterDC::SetTextColor(TColorRef cr)
{
    m_s.m_crText = cr;
    m_dc.SetTextColor(cr);
}

void CEmfWriterDC::SetBkMode(int iMode)
{
    m_s.m_iBkMode = iMode == eBkOpaque ? eBkOpaque : eBkTransparent;
    m_dc.SetBkMode(iMode);
}

void CEmfWriterDC::SetBkColor(TColorRef cr)
{
    m_s.m_crBack = cr;
    m_dc.SetBkColor(cr);
}

void CEmfWriterDC::WriteClip()
{
    // A clip only narrows in a metafile: the saved state without one comes back first, and
    // with it the stock objects.
    Record(eRestoreDc, {-1});
    Record(eSaveDc, {});
    m_filePen.reset();
    m_fileBrush.reset();
    m_fileFont.reset();
    m_fileText.reset();
    m_fileBack.reset();
    m_fileBkMode.reset();
    m_fPenMade = m_fBrushMade = m_fFontMade = false;
    if (m_s.m_clip)
        Record(eIntersectClip,
               {m_s.m_clip->m_left, m_s.m_clip->m_top, m_s.m_clip->m_right, m_s.m_clip->m_bottom});
}

void CEmfWriterDC::SetClipRect(SRect const* pRect)
{
    m_s.m_clip = pRect ? std::optional<SRect>(*pRect) : std::nullopt;
    WriteClip();
    m_dc.SetClipRect(pRect);
}

void CEmfWriterDC::SaveState()
{
    m_states.push_back(m_s);
    m_dc.SaveState();
}

void CEmfWriterDC::RestoreState()
{
    m_dc.RestoreState();
    if (m_states.empty())
        return;
    bool const fClip = m_states.back().m_clip != m_s.m_clip;
    m_s = m_states.back();
    m_states.pop_back();
    if (fClip)
        WriteClip();
}

void CEmfWriterDC::FillRect(SRect const& rect, TColorRef cr)
{
    m_dc.FillRect(rect, cr);
    UsePen({ePenNull, 0, 0});
    UseBrush({eBrushSolid, 0, cr});
    Record(eRectangle, {rect.m_left, rect.m_top, rect.m_right, rect.m_bottom});
}

void CEmfWriterDC::FrameRect(SRect const& rect, TColorRef cr)
{
    m_dc.FrameRect(rect, cr);
    UsePen({ePenSolid, 1, cr});
    UseBrush({eBrushHollow, 0, 0});
    Record(eRectangle, {rect.m_left, rect.m_top, rect.m_right - 1, rect.m_bottom - 1});
}

void CEmfWriterDC::DrawLine(SPoint from, SPoint to, TColorRef cr)
{
    m_dc.DrawLine(from, to, cr);
    UsePen({ePenSolid, 1, cr});
    Record(ePolyline,
           {std::min(from.m_x, to.m_x), std::min(from.m_y, to.m_y), std::max(from.m_x, to.m_x),
            std::max(from.m_y, to.m_y), 2, from.m_x, from.m_y, to.m_x, to.m_y});
}

void CEmfWriterDC::DrawPenLine(SPoint from, SPoint to, SPen const& pen)
{
    m_dc.DrawPenLine(from, to, pen);
    if (pen.m_iStyle == ePenNull)
        return;
    UsePen(pen);
    if (pen.m_iStyle != ePenSolid)
    {
        // The gaps of a broken pen.
        if (m_fileBkMode != m_s.m_iBkMode)
            Record(eSetBkMode, {m_s.m_iBkMode});
        m_fileBkMode = m_s.m_iBkMode;
        if (m_s.m_iBkMode == eBkOpaque && m_fileBack != m_s.m_crBack)
            Record(eSetBkColor, {static_cast<std::int32_t>(m_s.m_crBack)});
        if (m_s.m_iBkMode == eBkOpaque)
            m_fileBack = m_s.m_crBack;
    }
    Record(ePolyline,
           {std::min(from.m_x, to.m_x), std::min(from.m_y, to.m_y), std::max(from.m_x, to.m_x),
            std::max(from.m_y, to.m_y), 2, from.m_x, from.m_y, to.m_x, to.m_y});
}

void CEmfWriterDC::DrawPolygon(std::vector<SPoint> const& points, SPen const& pen,
                               SBrush const& brush)
{
    m_dc.DrawPolygon(points, pen, brush);
    if (points.size() < 2)
        return;
    UsePen(pen);
    UseBrush(brush);
    std::vector<std::int32_t> v = {points[0].m_x, points[0].m_y, points[0].m_x, points[0].m_y,
                                   static_cast<std::int32_t>(points.size())};
    for (SPoint const& pt : points)
    {
        v[0] = std::min(v[0], pt.m_x);
        v[1] = std::min(v[1], pt.m_y);
        v[2] = std::max(v[2], pt.m_x);
        v[3] = std::max(v[3], pt.m_y);
        v.push_back(pt.m_x);
        v.push_back(pt.m_y);
    }
    Record(ePolygon, v);
}

void CEmfWriterDC::DrawEllipse(SRect const& rect, SPen const& pen, SBrush const& brush)
{
    m_dc.DrawEllipse(rect, pen, brush);
    UsePen(pen);
    UseBrush(brush);
    Record(eEllipse, {rect.m_left, rect.m_top, rect.m_right, rect.m_bottom});
}

void CEmfWriterDC::DrawFocusRect(SRect const& rect)
{
    m_dc.DrawFocusRect(rect);
    UsePen({ePenDot, 1, m_s.m_crText});
    UseBrush({eBrushHollow, 0, 0});
    Record(eRectangle, {rect.m_left, rect.m_top, rect.m_right - 1, rect.m_bottom - 1});
}

void CEmfWriterDC::WriteText(SPoint pt, std::wstring const& sLine)
{
    if (sLine.empty())
        return;
    int const w = m_dc.TextWidth(sLine);
    int const h = m_dc.LineHeight();
    // EMR_EXTTEXTOUTW: bounds, the graphics mode, scales, then the text: its reference point
    // (the top-left corner, as the alignment of 0 says), its characters and their advances.
    std::vector<std::int32_t> v = {pt.m_x,
                                   pt.m_y,
                                   pt.m_x + w - 1,
                                   pt.m_y + h - 1,
                                   1,
                                   0,
                                   0,
                                   pt.m_x,
                                   pt.m_y,
                                   static_cast<std::int32_t>(sLine.size()),
                                   76,
                                   0,
                                   0,
                                   0,
                                   -1,
                                   -1};
    std::string sChars;
    PutUtf16(sChars, sLine);
    v.push_back(static_cast<std::int32_t>(76 + sChars.size()));
    std::size_t const nAt = m_records.size();
    Record(eTextOutW, v);
    m_records += sChars;
    int iBefore = 0;
    for (std::size_t i = 1; i <= sLine.size(); ++i)
    {
        int const iAfter = m_dc.TextWidth(sLine.substr(0, i));
        PutU32(m_records, static_cast<std::uint32_t>(iAfter - iBefore));
        iBefore = iAfter;
    }
    std::size_t const nSize = m_records.size() - nAt;
    for (std::size_t i = 0; i < 4; ++i)
        m_records[nAt + 4 + i] = static_cast<char>((nSize >> (8 * i)) & 0xFF);
}

void CEmfWriterDC::DrawText(SRect const& rect, std::wstring const& sText, unsigned int uFormat)
{
    m_dc.DrawText(rect, sText, uFormat);
    std::wstring const s = WithoutPrefixes(sText, uFormat);
    if (s.empty())
        return;
    UseTextState();
    int const lh = m_dc.LineHeight();
    std::vector<std::wstring> lines;
    if (uFormat & eDtSingleLine)
        lines.push_back(s);
    else
        lines = WordBrokenLines(
            m_dc, s, (uFormat & eDtWordBreak) ? rect.Width() : std::numeric_limits<int>::max());
    int y = rect.m_top;
    if ((uFormat & eDtSingleLine) && (uFormat & eDtVCenter))
        y += (rect.Height() - lh) / 2;
    else if ((uFormat & eDtSingleLine) && (uFormat & eDtBottom))
        y = rect.m_bottom - lh;
    // A turned line runs from the rectangle's top-left corner along its angle.
    int const iTurn = m_s.m_font.m_iEscapement;
    for (std::wstring const& sLine : lines)
    {
        int const w = m_dc.TextWidth(sLine);
        int const iInto = (uFormat & eDtCenter)  ? (rect.Width() - w) / 2
                          : (uFormat & eDtRight) ? rect.Width() - w
                                                 : 0;
        SPoint pt{rect.m_left + iInto, y};
        if (iTurn == 900)
            pt = {rect.m_left, y - iInto};
        else if (iTurn == 2700)
            pt = {rect.m_left, y + iInto};
        WriteText(pt, sLine);
        y += lh;
    }
}
