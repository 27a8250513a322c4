#include "dialogfont.h"

#include "winmodel.h"

#include <algorithm>
#include <memory>

namespace
{
constexpr int s_iBaseDpi = 96;
constexpr TColorRef s_crProgressText = 0x00A0A0A0;
constexpr TColorRef s_crProgressBack = 0x00FFFFFF;
constexpr TColorRef s_crProgressFrame = 0x00000000; // the context's default pen

int MulDivRound(int a, int b, int c)
{
    long long const p = static_cast<long long>(a) * b;
    return static_cast<int>(p >= 0 ? (p + c / 2) / c : (p - c / 2) / c);
}

// The model's description of a font of that pixel size: its metrics as drawn, or else the
// dialog font's proportions (11 pixels: a 13-pixel line, 6-pixel characters).
SFontDesc DescOf(SLogFont const& lf)
{
    int const iPixels = std::max(1, lf.m_iHeight < 0 ? -lf.m_iHeight : lf.m_iHeight);
    SFontDesc desc;
    desc.m_sFace = lf.m_sFace;
    desc.m_iPointHeight10 = (iPixels * 720 + s_iBaseDpi / 2) / s_iBaseDpi;
    desc.m_iWeight = lf.m_iWeight;
    desc.m_iHeight = MulDivRound(iPixels, 13, 11);
    desc.m_iAveCharWidth = std::max(1, MulDivRound(iPixels, 6, 11));
    FillFontMetrics(desc);
    return desc;
}

STextMetrics MetricsOf(SFontDesc const& desc)
{
    STextMetrics tm;
    tm.m_iHeight = desc.m_iHeight;
    tm.m_iAveCharWidth = desc.m_iAveCharWidth;
    return tm;
}

SFontDesc DialogFontDesc()
{
    return MakeDialogFontDesc(L"MS Shell Dlg 2", 8);
}

std::unique_ptr<STextMetrics>& DialogMetrics()
{
    static std::unique_ptr<STextMetrics> s_pMetrics;
    return s_pMetrics;
}

CDpiFontCache& DpiFonts()
{
    // 8 points at 96 dots per inch: 80 tenths give a character height of 11 pixels.
    static CDpiFontCache s_cache(
        SLogFont{L"MS Shell Dlg 2", -MulDivRound(80, s_iBaseDpi, 720), 900, 3, 2, 2});
    return s_cache;
}
} // namespace

int CDpiFontCache::ScaleHeight(int iHeight96, int iDpi)
{
    // Integer division first, then half a pixel added and truncated toward zero: a negative
    // height ends one step nearer zero.
    int const iScaled = iHeight96 * s_iBaseDpi / iDpi;
    return static_cast<int>(static_cast<double>(iScaled) + 0.5);
}

CDpiFontCache::SEntry const& CDpiFontCache::Get(int iDpi)
{
    if (iDpi <= 0)
        iDpi = s_iBaseDpi;
    if (m_entries.find(s_iBaseDpi) == m_entries.end())
    {
        SEntry base{m_base, DescOf(m_base), {}};
        base.m_metrics = MetricsOf(base.m_desc);
        m_entries.emplace(s_iBaseDpi, base);
    }
    auto it = m_entries.find(iDpi);
    if (it == m_entries.end())
    {
        SEntry entry;
        entry.m_logFont = m_entries.at(s_iBaseDpi).m_logFont;
        entry.m_logFont.m_iHeight = ScaleHeight(entry.m_logFont.m_iHeight, iDpi);
        entry.m_desc = DescOf(entry.m_logFont);
        entry.m_metrics = MetricsOf(entry.m_desc);
        it = m_entries.emplace(iDpi, entry).first;
    }
    return it->second;
}

TFontHandle CDpiFontCache::GetFont(int iDpi)
{
    CWinModel* pModel = CWinModel::Current();
    // The model keeps one font per description, so each model makes it once.
    return pModel ? pModel->FindOrCreateFont(Get(iDpi).m_desc) : 0;
}

TFontHandle GetDialogFont()
{
    CWinModel* pModel = CWinModel::Current();
    return pModel ? pModel->FindOrCreateFont(DialogFontDesc()) : 0;
}

STextMetrics const& GetDialogTextMetrics()
{
    std::unique_ptr<STextMetrics>& p = DialogMetrics();
    if (!p)
    {
        CWinModel* pModel = CWinModel::Current();
        SFontDesc const* pDesc = pModel ? pModel->GetFontDesc(GetDialogFont()) : nullptr;
        p = std::make_unique<STextMetrics>(MetricsOf(pDesc ? *pDesc : DialogFontDesc()));
    }
    return *p;
}

int GetScreenDpi()
{
    return s_iBaseDpi;
}

TFontHandle GetDpiFont(int iDpi)
{
    return DpiFonts().GetFont(iDpi);
}

STextMetrics const& GetDpiTextMetrics(int iDpi)
{
    return DpiFonts().Get(iDpi).m_metrics;
}

SLogFont const& GetDpiLogFont(int iDpi)
{
    return DpiFonts().Get(iDpi).m_logFont;
}

TFontHandle GetCurrentDpiFont()
{
    return GetDpiFont(GetScreenDpi());
}

void DrawProgressBar(IDeviceContext& dc, SRect const& rect, TColorRef crBar, CStr const& sText,
                     int iPercent)
{
    dc.FillRect(rect, s_crProgressBack);
    int const iWidth = rect.Width() * std::clamp(iPercent, 0, 100) / 100;
    if (iWidth > 0)
        dc.FillRect(SRect{rect.m_left, rect.m_top, rect.m_left + iWidth, rect.m_bottom}, crBar);
    dc.SetTextColor(s_crProgressText);
    dc.DrawText(rect, sText.Text(), eDtCenter | eDtVCenter | eDtSingleLine);
    dc.FrameRect(rect, s_crProgressFrame);
}

void ReleaseFonts()
{
    DialogMetrics().reset();
    DpiFonts().Clear();
}
