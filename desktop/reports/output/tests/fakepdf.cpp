// A stand-in of the PDF library that notes every call in order, in the file that the
// environment's FAKE_PDF_CALLS names. Built once
// complete and once without DPLSaveToFile, to show that a library missing a function is not
// loaded.
#include "windc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace
{
class CNullDC : public IDeviceContext
{
public:
    SDeviceCaps GetDeviceCaps() const override { return {96, 96, 793, 1123}; }
    void SelectFont(SFontDesc const&) override {}
    void SetTextColor(TColorRef) override {}
    void SetClipRect(SRect const*) override {}
    void FillRect(SRect const&, TColorRef) override {}
    void FrameRect(SRect const&, TColorRef) override {}
    void DrawLine(SPoint, SPoint, TColorRef) override {}
    void DrawFocusRect(SRect const&) override {}
    void DrawText(SRect const&, std::wstring const&, unsigned int) override {}
    void DrawBitmap(SPoint, unsigned int) override {}
    int TextWidth(std::wstring const& s) override { return static_cast<int>(s.size()) * 7; }
    int LineHeight() override { return 16; }
};

// Appends to the file as well, so that the calls outlive the library.
class CCalls
{
public:
    CCalls& operator+=(std::string const& s)
    {
        m_s += s;
        if (char const* psz = std::getenv("FAKE_PDF_CALLS"))
            std::ofstream(psz, std::ios::app) << s;
        return *this;
    }
    std::size_t find(char const* psz) const { return m_s.find(psz); }
    char const* c_str() const { return m_s.c_str(); }

private:
    std::string m_s;
};

CCalls& Calls()
{
    static CCalls s_calls;
    return s_calls;
}
CNullDC g_dc;
} // namespace

FAKE_API int DPLCreateLibrary()
{
    Calls() += "create ";
    return 7;
}
FAKE_API void* DPLGetCanvasDC(int, int iWidth, int iHeight)
{
    Calls() += "canvas(" + std::to_string(iWidth) + "x" + std::to_string(iHeight) + ") ";
    return &g_dc;
}
FAKE_API int DPLLoadFromCanvasDC(int, double dDpi, int iOptions)
{
    Calls() +=
        "load(" + std::to_string(static_cast<int>(dDpi)) + "," + std::to_string(iOptions) + ") ";
    return 1;
}
FAKE_API int DPLNewPageFromCanvasDC(int, double dDpi, int iOptions)
{
    Calls() +=
        "page(" + std::to_string(static_cast<int>(dDpi)) + "," + std::to_string(iOptions) + ") ";
    // The third page fails: its error is logged, and the document is saved all the same.
    return Calls().find("page(96,3) canvas(793x1123) page") == std::string::npos ? 1 : 0;
}
#ifndef FAKE_PDF_WITHOUT_SAVE
FAKE_API int DPLSaveToFile(int, wchar_t const* pszPath)
{
    Calls() += "save ";
    std::ofstream(std::filesystem::path(pszPath)) << "%PDF-1.4 of the stand-in";
    return 1;
}
#endif
FAKE_API int DPLLastErrorCode(int)
{
    Calls() += "error ";
    return 302;
}
FAKE_API int DPLReleaseLibrary(int)
{
    Calls() += "release";
    return 1;
}
