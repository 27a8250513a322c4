#include "scriptfiles.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
struct SFileCase
{
    char const* pszName;
    std::string sBytes;
    int iCode;
    bool fKept;
    std::wstring sText;
};

void WriteFile(std::filesystem::path const& path, std::string const& bytes)
{
    std::ofstream os(path, std::ios::binary);
    os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ScriptFiles, EachEncodingGivesItsTextAndCode)
{
    using std::string_literals::operator""s;
    SFileCase const aCases[] = {
        {"utf8.py",
         "\xEF\xBB\xBF"
         "a\nb",
         0, true, L"a\r\nb"},
        {"cr.py", "a\rb", 0, true, L"a\r\nb"},
        {"lonecr.py", "a\r\nb\r", 0, true, L"a\r\nb\r"},
        {"accent.py",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         2, true, L"caf\u00E9"},
        {"markonly.py", "\xEF\xBB\xBF", 1, false, L""},
        {"c3.py",
         "\xEF\xBB\xBF"
         "x\xC3",
         2, true, L"x\uFFFD"},
        {"utf16le.py",
         "\xFF\xFE"
         "a\0\n\0b\0"s,
         0, true, L"a\r\nb"},
        {"utf16hi.py", "\xFF\xFE\xE9\0"s, 2, true, L"\u00E9"},
        {"utf16be.py", "\xFE\xFF\0a"s, 3, false, L""},
        {"utf32be.py", "\0\0\xFE\xFF\0\0\0a"s, 3, false, L""},
        {"ansi.py",
         "a\xFF"
         "b",
         0, true,
         L"a\u00FF"
         "b"},
    };
    CTempDir dir;
    for (SFileCase const& c : aCases)
    {
        SCOPED_TRACE(c.pszName);
        std::filesystem::path const path = dir.Path() / c.pszName;
        WriteFile(path, c.sBytes);
        std::vector<CStr> vNames;
        std::vector<CStr> vTexts;
        EXPECT_EQ(ReadScriptFiles({CStr(path.wstring())}, vNames, vTexts, 1), c.iCode);
        ASSERT_EQ(vTexts.size(), c.fKept ? 1u : 0u);
        ASSERT_EQ(vNames.size(), vTexts.size());
        if (c.fKept)
        {
            EXPECT_EQ(vNames[0].Text(), std::filesystem::path(c.pszName).wstring());
            EXPECT_EQ(vTexts[0].Text(), c.sText);
        }
    }
}

TEST(ScriptFiles, MissingFilesAreSkippedAndAFaultKeepsTheGoodOnes)
{
    CTempDir dir;
    WriteFile(dir.Path() / "good.py", "print(1)\n");
    WriteFile(dir.Path() / "bad.py", "\xFE\xFF");
    CStr const sGood(dir.Folder() + L"good.py");
    CStr const sBad(dir.Folder() + L"bad.py");
    CStr const sMissing(dir.Folder() + L"missing.py");

    std::vector<CStr> vNames;
    std::vector<CStr> vTexts;
    EXPECT_EQ(ReadScriptFiles({sMissing}, vNames, vTexts, 1), 0);
    EXPECT_TRUE(vTexts.empty());

    // A clean file after the fault does not reset the code.
    EXPECT_EQ(ReadScriptFiles({sGood, sBad, sGood}, vNames, vTexts, 0), 3);
    ASSERT_EQ(vTexts.size(), 2u);
    EXPECT_TRUE(vNames[0] == CStr(L"good.py"));
    EXPECT_EQ(vTexts[0].Text(), L"print(1)\r\n");

    // The most to take cuts the list.
    vNames.clear();
    vTexts.clear();
    EXPECT_EQ(ReadScriptFiles({sGood, sGood, sGood}, vNames, vTexts, 2), 0);
    EXPECT_EQ(vTexts.size(), 2u);
}
} // namespace
