// The version data the build compiles into the program, read back from the program's file:
// its strings are the build's (cmake/version.cmake), found by translation and name; files
// that are no program of ours, or whose block is damaged, give nothing.
#include "fileversioninfo.h"

#include "../../document/tests/tempdir.h"
#include "filebytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The build's version strings, as cmake/version.cmake gives them to the block's generator.
struct SExpected
{
    wchar_t const* m_pszName;
    wchar_t const* m_pszValue;
};
SExpected const s_aExpected[] = {
#include "versionstrings.inc"
};

std::string OwnPath()
{
    std::string s(4096, '\0');
    ssize_t const n = ::readlink("/proc/self/exe", s.data(), s.size() - 1);
    s.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return s;
}

CFileSpec Spec(std::string const& sPath)
{
    CStr s;
    s.SetString(sPath.c_str());
    return CFileSpec(s);
}

void Put16(std::vector<std::uint8_t>& v, std::size_t u, std::uint16_t x)
{
    v[u] = static_cast<std::uint8_t>(x);
    v[u + 1] = static_cast<std::uint8_t>(x >> 8);
}
void Put32(std::vector<std::uint8_t>& v, std::size_t u, std::uint32_t x)
{
    Put16(v, u, static_cast<std::uint16_t>(x));
    Put16(v, u + 2, static_cast<std::uint16_t>(x >> 16));
}
void Put64(std::vector<std::uint8_t>& v, std::size_t u, std::uint64_t x)
{
    Put32(v, u, static_cast<std::uint32_t>(x));
    Put32(v, u + 4, static_cast<std::uint32_t>(x >> 32));
}

// A small 64-bit little-endian ELF file of the given sections (and its name table).
std::string MakeElf(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> const& sections)
{
    std::vector<std::uint8_t> file(64, 0);
    std::string names(1, '\0');
    struct SPlaced
    {
        std::uint32_t m_uName;
        std::uint64_t m_uOffset, m_uSize;
    };
    std::vector<SPlaced> placed;
    for (auto const& [sName, bytes] : sections)
    {
        placed.push_back({static_cast<std::uint32_t>(names.size()), file.size(), bytes.size()});
        names += sName + '\0';
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    std::uint32_t const uNamesName = static_cast<std::uint32_t>(names.size());
    names += std::string(".shstrtab") + '\0';
    placed.push_back({uNamesName, file.size(), names.size()});
    file.insert(file.end(), names.begin(), names.end());
    while (file.size() % 8)
        file.push_back(0);
    std::uint64_t const uShOff = file.size();
    file.resize(file.size() + 64 * (placed.size() + 1), 0); // section 0 is empty
    for (std::size_t i = 0; i < placed.size(); ++i)
    {
        std::size_t const u = uShOff + 64 * (i + 1);
        Put32(file, u, placed[i].m_uName);
        Put32(file, u + 4, i + 1 == placed.size() ? 3 : 1); // string table, program bits
        Put64(file, u + 0x18, placed[i].m_uOffset);
        Put64(file, u + 0x20, placed[i].m_uSize);
    }
    std::memcpy(file.data(),
                "\x7F"
                "ELF\x02\x01\x01",
                7);
    Put64(file, 0x28, uShOff);
    Put16(file, 0x3A, 64);
    Put16(file, 0x3C, static_cast<std::uint16_t>(placed.size() + 1));
    Put16(file, 0x3E, static_cast<std::uint16_t>(placed.size()));
    return std::string(file.begin(), file.end());
}

// Where a UTF-16 key lies in a block.
std::size_t FindKey(std::vector<std::uint8_t> const& block, char const* pszKey)
{
    std::vector<std::uint8_t> key;
    for (char const* p = pszKey; *p; ++p)
        key.insert(key.end(), {static_cast<std::uint8_t>(*p), 0});
    auto const it = std::search(block.begin(), block.end(), key.begin(), key.end());
    return it == block.end() ? std::string::npos : static_cast<std::size_t>(it - block.begin());
}

class FileVersionInfoTest : public testing::Test
{
protected:
    FileVersionInfoTest() { EXPECT_TRUE(m_Own.Open()); }

    // The program's block with a change, in an ELF file of its own.
    CFileSpec WriteVariant(std::string const& sName, std::vector<std::uint8_t> const& block)
    {
        std::filesystem::path const path = m_Dir.Path() / sName;
        WriteBytes(path, MakeElf({{".text", {0x90, 0x90}}, {".vtr_version", block}}));
        return Spec(path.string());
    }

    CTempDir m_Dir;
    CFileVersionInfo m_Own;
};
} // namespace

TEST_F(FileVersionInfoTest, TheProgramReportsTheBuildsVersionData)
{
    ASSERT_TRUE(m_Own.IsValid());
    EXPECT_EQ(m_Own.GetFixedInfo().m_uSignature, 0xFEEF04BDu);
    EXPECT_EQ(m_Own.GetFixedInfo().m_uFileType, 1u);
    ASSERT_EQ(m_Own.GetTranslationCount(), 1);
    EXPECT_EQ(m_Own.GetTranslation(0), 0x04B00409u);
    for (SExpected const& e : s_aExpected)
    {
        wchar_t szValue[256];
        EXPECT_TRUE(m_Own.QueryString(e.m_pszName, szValue, 256)) << e.m_pszName;
        EXPECT_STREQ(szValue, e.m_pszValue) << e.m_pszName;
    }
    // The strings by index are the same ones, and the absent ones are absent.
    int iFound = 0;
    for (int i = 0; i < CFileVersionInfo::eStringCount; ++i)
    {
        wchar_t szValue[256];
        if (m_Own.GetString(i, szValue, 256))
        {
            ++iFound;
            EXPECT_NE(std::wstring(szValue), L"");
        }
        else
            EXPECT_STREQ(szValue, L"");
    }
    EXPECT_EQ(iFound, static_cast<int>(std::size(s_aExpected)));
    // The program's file read from outside gives the same record.
    CFileVersionInfo file;
    EXPECT_TRUE(file.OpenFile(Spec(OwnPath())));
    EXPECT_EQ(file.GetBlock(), m_Own.GetBlock());
    // A module named by an address inside the program is the program.
    CFileVersionInfo byAddress;
    EXPECT_TRUE(byAddress.Open(&s_aExpected));
    EXPECT_EQ(byAddress.GetBlock(), m_Own.GetBlock());
}

TEST_F(FileVersionInfoTest, QueriesByIndexNameAndCapacity)
{
    wchar_t szValue[8] = {L'x', L'x', L'x', L'x', L'x', L'x', L'x', L'x'};
    EXPECT_FALSE(m_Own.GetString(13, szValue, 8));
    EXPECT_FALSE(m_Own.GetString(-1, szValue, 8));
    EXPECT_EQ(m_Own.GetStringPath(CFileVersionInfo::GetStringName(9)),
              CStr(L"\\StringFileInfo\\040904B0\\ProductName"));
    // Capacity 1: an empty text, and the value exists.
    EXPECT_TRUE(m_Own.GetString(9, szValue, 1));
    EXPECT_EQ(szValue[0], L'\0');
    EXPECT_EQ(szValue[1], L'x');
    // Cut to capacity - 1 characters, the rest of the buffer zero.
    EXPECT_TRUE(m_Own.QueryString(L"productname", szValue, 4));
    auto const product = std::find_if(std::begin(s_aExpected), std::end(s_aExpected),
                                      [](SExpected const& e)
                                      { return std::wstring(e.m_pszName) == L"ProductName"; });
    ASSERT_NE(product, std::end(s_aExpected));
    EXPECT_EQ(std::wstring(szValue, 4), std::wstring(product->m_pszValue).substr(0, 3) + L'\0');
    // Without a buffer: only whether it exists.
    EXPECT_TRUE(m_Own.QueryString(L"ProductVersion", nullptr, 0));
    EXPECT_FALSE(m_Own.QueryString(L"SpecialBuild", nullptr, 0));
    EXPECT_FALSE(m_Own.QueryString(L"", nullptr, 0));
    EXPECT_FALSE(m_Own.QueryString(L"ProductName", szValue, 0));
    EXPECT_FALSE(m_Own.QueryString(nullptr, szValue, 8));
    EXPECT_STREQ(szValue, L"");
}

TEST_F(FileVersionInfoTest, FilesWithoutGoodVersionDataGiveNothing)
{
    std::vector<std::uint8_t> const good = m_Own.GetBlock();
    ASSERT_FALSE(good.empty());
    std::vector<std::uint8_t> badSignature = good;
    // The record follows the root's key (15 characters and the zero) on a 4-byte boundary.
    std::size_t const uRecord = (FindKey(good, "VS_VERSION_INFO") + 32 + 3) & ~std::size_t{3};
    badSignature[uRecord + 1] ^= 0xFF;
    std::vector<std::uint8_t> noTranslation = good;
    ASSERT_NE(FindKey(good, "Translation"), std::string::npos);
    noTranslation[FindKey(good, "Translation")] = 'X';
    std::vector<std::uint8_t> overlong = good;
    Put16(overlong, FindKey(good, "ProductName") - 6, 0xFFF0); // beyond its table
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 40);

    std::filesystem::path const text = m_Dir.Path() / "text.exe";
    WriteBytes(text, "#!/bin/sh\necho no program of ours\n");
    std::filesystem::path const cut = m_Dir.Path() / "cut.exe";
    WriteBytes(cut, MakeElf({{".vtr_version", good}}).substr(0, 200)); // headers gone
    struct SCase
    {
        char const* m_pszName;
        CFileSpec m_File;
        bool m_fOpenFile; // the fixed record alone is still good
    } const aCases[] = {
        {"no such file", Spec((m_Dir.Path() / "missing.exe").string()), false},
        {"not ELF", Spec(text.string()), false},
        {"ELF cut short", Spec(cut.string()), false},
        {"no version section",
         [&]
         {
             std::filesystem::path const p = m_Dir.Path() / "plain.exe";
             WriteBytes(p, MakeElf({{".text", {0x90}}, {".data", good}}));
             return Spec(p.string());
         }(),
         false},
        {"wrong signature", WriteVariant("sig.exe", badSignature), false},
        {"block cut short", WriteVariant("short.exe", truncated), false},
        {"no translation list", WriteVariant("notr.exe", noTranslation), true},
    };
    for (SCase const& c : aCases)
    {
        CFileVersionInfo info;
        EXPECT_FALSE(info.OpenModuleFile(c.m_File)) << c.m_pszName;
        EXPECT_FALSE(info.IsValid()) << c.m_pszName;
        EXPECT_TRUE(info.GetBlock().empty()) << c.m_pszName;
        wchar_t szValue[16] = {L'x'};
        EXPECT_FALSE(info.GetString(9, szValue, 16)) << c.m_pszName;
        EXPECT_STREQ(szValue, L"") << c.m_pszName;
        EXPECT_EQ(info.OpenFile(c.m_File), c.m_fOpenFile) << c.m_pszName;
        // The fixed record alone names no translation: no string is found.
        EXPECT_FALSE(info.GetString(9, szValue, 16)) << c.m_pszName;
    }
    // A string node that claims more than its table holds is not found; the others are.
    CFileVersionInfo info;
    ASSERT_TRUE(info.OpenModuleFile(WriteVariant("long.exe", overlong)));
    wchar_t szValue[64];
    EXPECT_FALSE(info.QueryString(L"ProductName", szValue, 64));
    EXPECT_TRUE(info.QueryString(L"CompanyName", szValue, 64));
    // And the good block in a file of its own reads as the program's.
    ASSERT_TRUE(info.OpenModuleFile(WriteVariant("good.exe", good)));
    EXPECT_TRUE(info.QueryString(L"ProductName", szValue, 64));
}
