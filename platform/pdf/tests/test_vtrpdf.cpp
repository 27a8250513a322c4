/*
 * Drives the PDF library through its exported functions and has other programs judge the files it
 * writes. Each test makes a temporary folder and a library instance of its own. A page goes from a
 * fresh canvas through drawing calls to the load or new-page call, and saving comes after the last
 * page. The first test needs pdfinfo, qpdf and pdftotext under /usr/bin.
 */
#include "pdfcheck.h"
#include "runtofile.h"
#include "tempdir.h"
#include "vtrpdf.h"
#include "windc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace
{
// Gives the file's raw bytes; a file that cannot be opened gives an empty text, so a later search
// in it fails.
std::string ReadText(std::filesystem::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
}

// 10 mm in points, less what rounding to whole pixels takes.
constexpr double s_dMargin = 10 / 25.4 * 72 - 0.5;

// One page of 793 by 1123 pixels at 96 per inch with a text near its top.
bool DrawPage(int iInstance, std::wstring const& sText, bool fFirst)
{
    auto* pDC = static_cast<IDeviceContext*>(DPLGetCanvasDC(iInstance, 793, 1123));
    // Reported through the result, as gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    if (!pDC)
        return false;
    // The printable area, 10 mm (38 pixels) in from every edge.
    EXPECT_EQ(pDC->GetDeviceCaps(), (SDeviceCaps{96, 96, 717, 1047}));
    SFontDesc font;
    font.m_iHeight = 16;
    pDC->SelectFont(font);
    pDC->SetTextColor(0);
    pDC->DrawText({96, 96, 700, 130}, sText, eDtLeft | eDtSingleLine | eDtNoPrefix);
    pDC->FrameRect({90, 90, 703, 1033}, 0x000000FF);
    // Either call takes the canvas away from the instance, so pDC must not be used after it. The
    // first one also drops the pages gathered before.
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
    // The file is complete before this, as DPLSaveToFile ends its painter itself.
    EXPECT_NE(DPLReleaseLibrary(i), 0);

    std::filesystem::path const info = dir.Path() / "info.txt";
    ASSERT_EQ(RunToFile({"/usr/bin/pdfinfo", file.string()}, info.string()), 0);
    std::string const sInfo = ReadText(info);
    std::size_t const uPages = sInfo.find("Pages:");
    ASSERT_NE(uPages, std::string::npos) << sInfo;
    // 6 is the length of "Pages:"; stoi skips the blanks before the number.
    EXPECT_EQ(std::stoi(sInfo.substr(uPages + 6)), 3) << sInfo;
    EXPECT_NE(sInfo.find("(A4)"), std::string::npos) << sInfo;
    EXPECT_EQ(RunToFile({"/usr/bin/qpdf", "--check", file.string()}, info.string()), 0);
    // The expected texts are UTF-8 bytes, to compare with the raw output of pdftotext.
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
        // The same number for the first and last page limits the output to that page, so a text on
        // the wrong page is noticed.
        ASSERT_EQ(RunToFile({"/usr/bin/pdftotext", "-f", p.m_pszPage, "-l", p.m_pszPage,
                             file.string(), text.string()},
                            info.string()),
                  0);
        EXPECT_NE(ReadText(text).find(p.m_pszText), std::string::npos) << p.m_pszPage;
    }
}

// Texts drawn into the printable area's corners, as a report laid out for it puts them, lie
// inside the page's margins.
TEST(PdfLibrary, APageKeepsItsMargins)
{
    CTempDir dir;
    int const i = DPLCreateLibrary();
    ASSERT_GT(i, 0);
    auto* pDC = static_cast<IDeviceContext*>(DPLGetCanvasDC(i, 793, 1123));
    ASSERT_NE(pDC, nullptr);
    SDeviceCaps const caps = pDC->GetDeviceCaps();
    SFontDesc font;
    font.m_iHeight = 16;
    pDC->SelectFont(font);
    pDC->SetTextColor(0);
    // The whole printable area, 717 by 1047 here. A text at its left edge lands 38 pixels into the
    // page, which is 38 / 96 * 72 = 28.5 points and so beyond the limit of about 27.85.
    SRect const all{0, 0, caps.m_iWidth, caps.m_iHeight};
    struct
    {
        wchar_t const* m_pszText;
        unsigned int m_uFormat;
    } const corners[] = {{L"topleft", eDtLeft},
                         {L"topright", eDtRight},
                         {L"bottomleft", eDtLeft | eDtBottom},
                         {L"bottomright", eDtRight | eDtBottom}};
    for (auto const& c : corners)
        pDC->DrawText(all, c.m_pszText, c.m_uFormat | eDtSingleLine | eDtNoPrefix);
    ASSERT_NE(DPLLoadFromCanvasDC(i, 96.0, 3), 0);
    std::filesystem::path const file = dir.Path() / "margins.pdf";
    ASSERT_NE(DPLSaveToFile(i, file.wstring().c_str()), 0);
    EXPECT_NE(DPLReleaseLibrary(i), 0);

    SPdfWordBoxes const words = PdfWordsOutsideMargins(file, s_dMargin);
    // Without the count, a page with no words at all would pass the next check.
    EXPECT_EQ(words.m_nWords, 4);
    EXPECT_EQ(words.m_outside, std::vector<std::string>());
}

TEST(PdfLibrary, FailuresSayWhy)
{
    CTempDir dir;
    std::wstring const sFile = (dir.Path() / "x.pdf").wstring();
    int const i = DPLCreateLibrary();
    ASSERT_GT(i, 0);
    // The order matters, as the cases share one instance: the last one adds a page, after which
    // saving without pages could not be tested.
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
    // Asking for the error does not clear it.
    EXPECT_EQ(DPLLastErrorCode(i), ePdfCannotCreateFile);
    EXPECT_NE(DPLReleaseLibrary(i), 0);
    // A released id is unknown from here on, so the code comes from the failed lookup and not from
    // a stored error.
    EXPECT_EQ(DPLLastErrorCode(i), ePdfBadInstance);
    EXPECT_EQ(DPLReleaseLibrary(i), 0);
    EXPECT_EQ(DPLGetCanvasDC(i, 10, 10), nullptr);
}
} // namespace
