// The drawing helpers that the framework's windows share: the application's dialog font
// with its metrics, a font per screen resolution, and the progress bar painter. The fonts
// are the current window model's; their descriptions and metrics are made once (per
// resolution) and kept until ReleaseFonts, process-wide, on the user-interface thread.
#pragma once

#include "cstr.h"
#include "windc.h"

#include <map>
#include <string>

// A font as the program asks for it. The height is the logical one: negative, the height of
// the characters in pixels; positive, that of the cell. The model does not tell the two
// apart: either becomes the font's pixel size.
struct SLogFont
{
    std::wstring m_sFace;
    int m_iHeight = 0;
    int m_iWeight = 400;
    int m_iOutPrecision = 0;
    int m_iClipPrecision = 0;
    int m_iQuality = 0;
};

struct STextMetrics
{
    int m_iHeight = 0; // the cell
    int m_iAveCharWidth = 0;
    int m_iExternalLeading = 0;
    int m_iOverhang = 0;
};

// Fonts by screen resolution, all copied from the one for 96 dots per inch with the height
// scaled (height x 96 / dpi in integers, then + 0.5 truncated toward zero).
class CDpiFontCache
{
public:
    struct SEntry
    {
        SLogFont m_logFont;
        SFontDesc m_desc; // what the model draws with
        STextMetrics m_metrics;
    };

    explicit CDpiFontCache(SLogFont const& base96) : m_base(base96) {}

    // A resolution of 0 or below is taken as 96.
    SEntry const& Get(int iDpi);
    // The current model's font for the entry; 0 without a model.
    TFontHandle GetFont(int iDpi);
    void Clear() { m_entries.clear(); }

    static int ScaleHeight(int iHeight96, int iDpi);

private:
    SLogFont m_base;
    std::map<int, SEntry> m_entries;
};

// The 8-point "MS Shell Dlg 2" font of the current window model, made on first use; every
// framework window and field that creates its own control sets it on it. 0 without a model.
TFontHandle GetDialogFont();
STextMetrics const& GetDialogTextMetrics();
// The model lays windows out at 96 dots per inch, with a main window or without.
int GetScreenDpi();
// The heavy "MS Shell Dlg 2" font of 8 points for a resolution, and its metrics.
TFontHandle GetDpiFont(int iDpi);
STextMetrics const& GetDpiTextMetrics(int iDpi);
SLogFont const& GetDpiLogFont(int iDpi);
TFontHandle GetCurrentDpiFont();
// A bar filled to the percentage (limited to 0..100) with the text centred in grey over it,
// outlined in black. The text is drawn in the font selected into the context.
void DrawProgressBar(IDeviceContext& dc, SRect const& rect, TColorRef crBar, CStr const& sText,
                     int iPercent);
// Forgets the dialog font's metrics and every cached font (at the program's end).
void ReleaseFonts();
