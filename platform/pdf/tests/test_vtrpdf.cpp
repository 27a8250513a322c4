#include "runtofile.h"
#include "tempdir.h"
#include "vtrpdf.h"
#include "windc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace
{
std::string ReadText(std::filesystem::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
}

// One page of 793 by 1123 pixels at 96 per inch with a text near its top.
bool DrawPage(int iInstance, std::wstring const& sText, bool fFirst)
{
    auto* pDC = static_cast<IDeviceContext*>(DPLGetCanvasDC(iInstance, 793, 1123));
    if (!pDC)
        return false;
    EXPECT_EQ(pDC->GetDeviceCaps(), (SDeviceCaps{96, 96, 793, 1123}));
    SFontDesc font;
    font.m_iHeight = 16;
    pDC->SelectFont(font);
    pDC->SetTextColor(0);
    pDC->DrawText({96, 96, 700, 130}, sText, eDtLeft | eDtSingleLine | eDtNoPrefix);
    pDC->FrameRect({90, 90, 703, 1033}, 0x000000FF);
    return fFirst ? DPLLoadFromCanvasDC(iInstance, 96.0, 3) != 0
                  : DPLNewPageFromCanvasDC(iInstance, 96.0, 3) != 0;
}

TEST(PdfLibrary, PagesBecomeA4PagesWithTheirTexts)
{
    CTempDir dir;
    int const i = DPLCreateLibrary();
    ASSERT_GT(i, 0);
    ASSERT_TRUE(DrawPage(i, L"First page density", true));
    ASSERT_TRUE(DrawPage(i, L"Second page volume", false));
    ASSERT_TRUE(DrawPage(i, L"Third page \u00e4\u00f6\u00fc", false));
    std::filesystem::path const file = dir.Path() / "doc.pdf";
    ASSERT_NE(DPLSaveToFile(i, file.wstring().c_str()), 0);
    EXPECT_EQ(DPLLastErrorCode(i), ePdfNoError);
    EXPECT_NE(DPLReleaseLibrary(i), 0);

    std::filesystem::path const info = dir.Path() / "info.txt";
    ASSERT_EQ(RunToFile({"/usr/bin/pdfinfo", file.string()}, info.string()), 0);
    std::string const sInfo = ReadText(info);
    std::size_t const uPages = sInfo.find("Pages:");
    ASSERT_NE(uPages, std::string::npos) << sInfo;
    EXPECT_EQ(std::stoi(sInfo.substr(uPages + 6)), 3) << sInfo;
    EXPECT_NE(sInfo.find("(A4)"), std::string::npos) << sInfo;
    EXPECT_EQ(RunToFile({"/usr/bin/qpdf", "--check", file.string()}, info.string()), 0);
    struct
    {
        char const* m_pszPage;
        char const* m_pszText;
    } const pages[] = {{"1", "First page density"},
                       {"2", "Second page volume"},
                       {"3", "Third page \xc3\xa4\xc3\xb6\xc3\xbc"}};
    for (auto const& p : pages)
    {
        std::filesystem::path const text = dir.Path() / "page.txt";
        ASSERT_EQ(RunToFile({"/usr/bin/pdftotext", "-f", p.m_pszPage, "-l", p.m_pszPage,
                             file.string(), text.string()},
                            info.string()),
                  0);
        EXPECT_NE(ReadText(text).find(p.m_pszText), std::string::npos) << p.m_pszPage;
    }
}

TEST(PdfLibrary, FailuresSayWhy)
{
    CTempDir dir;
    std::wstring const sFile = (dir.Path() / "x.pdf").wstring();
    int const i = DPLCreateLibrary();
    ASSERT_GT(i, 0);
    struct
    {
        char const* m_pszName;
        std::function<bool()> m_call;
        int m_iError;
    } const cases[] = {
        {"saving without pages", [&] { return DPLSaveToFile(i, sFile.c_str()) != 0; }, ePdfNoPages},
        {"a page without canvas", [&] { return DPLLoadFromCanvasDC(i, 96, 3) != 0; }, ePdfNoCanvas},
        {"a canvas of no size", [&] { return DPLGetCanvasDC(i, 0, 100) != nullptr; },
         ePdfNoPageSize},
        {"a path into no folder",
         [&] { return DrawPage(i, L"x", true) && DPLSaveToFile(i, L"/no/such/folder/x.pdf") != 0; },
         ePdfCannotCreateFile},
    };
    for (auto const& c : cases)
    {
        EXPECT_FALSE(c.m_call()) << c.m_pszName;
        EXPECT_EQ(DPLLastErrorCode(i), c.m_iError) << c.m_pszName;
    }
    EXPECT_EQ(DPLLastErrorCode(i), ePdfCannotCreateFile);
    EXPECT_NE(DPLReleaseLibrary(i), 0);
    EXPECT_EQ(DPLLastErrorCode(i), ePdfBadInstance);
    EXPECT_EQ(DPLReleaseLibrary(i), 0);
    EXPECT_EQ(DPLGetCanvasDC(i, 10, 10), nullptr);
}
} // namespace
