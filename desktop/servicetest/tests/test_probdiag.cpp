// The problem-diagnostic package written to real files and read back entry by entry, and the
// texts kept in the unit's file.
#include "filemanager.h"
#include "logger.h"
#include "msgbox.h"
#include "probdiag.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <zip.h>

namespace fs = std::filesystem;

namespace
{
fs::path g_archive;

CFileSpec ChooseTheTestsPath(CStr const&, CStr const&)
{
    return g_archive.empty() ? CFileSpec() : CFileSpec(CStr(g_archive.wstring()));
}

std::string Read(fs::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
}

// Each entry's name with its bytes.
std::map<std::string, std::string> Entries(fs::path const& archive)
{
    std::map<std::string, std::string> m;
    int iError = 0;
    zip_t* p = zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &iError);
    if (!p)
        return m;
    for (zip_int64_t i = 0; i < zip_get_num_entries(p, 0); ++i)
    {
        zip_stat_t st;
        zip_stat_index(p, static_cast<zip_uint64_t>(i), 0, &st);
        std::string s(st.size, '\0');
        zip_file_t* pFile = zip_fopen_index(p, static_cast<zip_uint64_t>(i), 0);
        zip_fread(pFile, s.data(), st.size);
        zip_fclose(pFile);
        m[st.name] = s;
    }
    zip_close(p);
    return m;
}

class CProblemPackageTest : public ::testing::Test
{
protected:
    CProblemPackageTest()
        : m_pOldLogger(CLogger::SetInstance(std::make_shared<CLogger>())),
          m_pfnOldChooser(SetPackagePathChooser(&ChooseTheTestsPath))
    {
        char const* psz = std::getenv("TMPDIR");
        m_sOldTmp = psz ? psz : "";
        m_fHadTmp = psz != nullptr;
        fs::create_directories(m_dir.Path() / "tmp");
        ::setenv("TMPDIR", (m_dir.Path() / "tmp").c_str(), 1);
        fs::create_directories(m_dir.Path() / "unit");
        fs::create_directories(m_dir.Path() / "out");
        for (char const* psz : {"4175.INI", "infoS1.dat", "S1.LOG", "calS1.dat"})
            std::ofstream(m_dir.Path() / "unit" / psz) << "content of " << psz;
        m_unit.m_sSerial = CStr(L"S1");
        m_unit.m_ini = Spec("unit/4175.INI");
        m_unit.m_info = Spec("unit/infoS1.dat");
        m_unit.m_log = Spec("unit/S1.LOG");
        m_unit.m_cal = Spec("unit/calS1.dat");
        m_unit.m_fnWriteInfo = [this] { ++m_nInfoWritten; };
        m_asText = {CStr(L"Ann"), CStr(L"It leaks\r\nafter a run"), CStr(L"Lab"), CStr(L"555"),
                    CStr(L"ann@lab.example")};
    }
    ~CProblemPackageTest() override
    {
        if (m_fHadTmp)
            ::setenv("TMPDIR", m_sOldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        SetPackagePathChooser(m_pfnOldChooser);
        CLogger::SetInstance(m_pOldLogger);
        g_archive.clear();
    }

    CFileSpec Spec(std::string const& sRelative) const
    {
        return CFileSpec(CStr((m_dir.Path() / sRelative).wstring()));
    }
    bool Create(std::vector<CFileSpec> const& chosen)
    {
        return CreateProblemPackage(m_asText, CStr(L"Call\r\nme"), chosen, m_unit);
    }
    bool TempIsEmpty() const { return fs::is_empty(m_dir.Path() / "tmp"); }
    std::size_t Messages() const { return CLogger::Instance().GetPending().size(); }

    CTempDir m_dir;
    std::shared_ptr<CLogger> m_pOldLogger;
    TPackagePathChooser m_pfnOldChooser;
    std::string m_sOldTmp;
    bool m_fHadTmp = false;
    SPackageUnit m_unit;
    int m_nInfoWritten = 0;
    std::array<CStr, CProblemDiagnosticData::eUserTexts> m_asText;
};

TEST(ProblemPackage, TheProposedNameTakesTheSerialAndTheDateSafeForAFileName)
{
    std::tm date{};
    date.tm_year = 2024 - 1900;
    date.tm_mon = 2;
    date.tm_mday = 5;
    EXPECT_EQ(ProposedPackageName(CStr(L"S1"), date).Text(),
              L"ProblemDiagnostics_S1_2024-03-05.zip");
    EXPECT_EQ(ProposedPackageName(CStr(L"A/B"), date).Text().find(L'/'), std::wstring::npos);
}

TEST_F(CProblemPackageTest, WithoutChosenFilesTheArchiveHoldsTheUserInformationAndTheUnitsFiles)
{
    g_archive = m_dir.Path() / "out" / "p.zip";
    ASSERT_TRUE(Create({}));
    std::map<std::string, std::string> const entries = Entries(g_archive);
    ASSERT_EQ(entries.size(), 5u);
    for (char const* psz : {"4175.INI", "infoS1.dat", "S1.LOG", "calS1.dat"})
        EXPECT_EQ(entries.at(psz), Read(m_dir.Path() / "unit" / psz)) << psz;
    EXPECT_EQ(entries.at("UserInformation.TXT"),
              BuildUserInformation(m_asText, CStr(L"Call\r\nme")));
    EXPECT_EQ(m_nInfoWritten, 1);
    EXPECT_EQ(Messages(), 0u);
    EXPECT_TRUE(TempIsEmpty());
    // Nothing beside the archive either.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path() / "out"), fs::directory_iterator()),
              1);
}

TEST(ProblemPackage, TheUserInformationIsUtf16WithItsMarkAndSingleLineEnds)
{
    std::array<CStr, CProblemDiagnosticData::eUserTexts> const asText = {
        CStr(L"Ann"), CStr(L"a\r\nb"), CStr(), CStr(), CStr(L"\x20AC")};
    std::string const s = BuildUserInformation(asText, CStr(L"x\r\ny"));
    std::u16string u(s.size() / 2, u'\0');
    for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = static_cast<char16_t>(static_cast<unsigned char>(s[2 * i]) |
                                     static_cast<unsigned char>(s[2 * i + 1]) << 8);
    std::wstring w;
    for (char16_t c : u)
        w += static_cast<wchar_t>(c);
    std::wstring const sExpected = L"\xFEFF" + CStr(2909u).Text() + L"Ann\n" + CStr(2910u).Text() +
                                   L"a\nb\n" + CStr(2911u).Text() + L"\n" + CStr(2912u).Text() +
                                   L"\n" + CStr(2913u).Text() + L"\x20AC\n" + CStr(2914u).Text() +
                                   L"x\ny\n";
    EXPECT_EQ(w, sExpected);
}

TEST_F(CProblemPackageTest, TwoChosenFilesOfOneNameAreBothKept)
{
    for (char const* psz : {"a", "b"})
    {
        fs::create_directories(m_dir.Path() / psz);
        std::ofstream(m_dir.Path() / psz / "S.SMP") << "sample " << psz;
    }
    g_archive = m_dir.Path() / "out" / "p.zip";
    ASSERT_TRUE(Create({Spec("a/S.SMP"), Spec("b/S.SMP")}));
    std::map<std::string, std::string> const entries = Entries(g_archive);
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries.at("S.SMP"), "sample a");
    EXPECT_EQ(entries.at("S (2).SMP"), "sample b");
}

// Cancelled, or a folder that cannot take the archive (a missing one, a file): no archive,
// no file beside it, the private folder gone, and a file error unless cancelled.
TEST_F(CProblemPackageTest, NoArchiveIsLeftWhenCancelledOrUnwritable)
{
    std::ofstream(m_dir.Path() / "out" / "file") << "x";
    struct SCase
    {
        char const* m_pszPath;
        std::size_t m_uiMessages;
    };
    for (SCase const& c : {SCase{"", 0}, SCase{"missing/p.zip", 1}, SCase{"out/file/p.zip", 1}})
    {
        CLogger::SetInstance(std::make_shared<CLogger>());
        g_archive = *c.m_pszPath ? m_dir.Path() / c.m_pszPath : fs::path();
        EXPECT_FALSE(Create({})) << c.m_pszPath;
        EXPECT_EQ(Messages(), c.m_uiMessages) << c.m_pszPath;
        if (c.m_uiMessages != 0)
            EXPECT_EQ(CLogger::Instance().GetPending().front().m_sText.Left(10).Text(),
                      CStr(CMsgBox::eFileErrorText).Left(10).Text());
        EXPECT_FALSE(fs::exists(m_dir.Path() / "missing")) << c.m_pszPath;
        EXPECT_EQ(
            std::distance(fs::directory_iterator(m_dir.Path() / "out"), fs::directory_iterator()),
            1)
            << c.m_pszPath;
        EXPECT_TRUE(TempIsEmpty()) << c.m_pszPath;
    }
}

// The texts in the unit's file: kept by a save, back in a new part; a file that does not read
// leaves them empty and says so once.
TEST(ProblemDiagnosticData, TheTextsComeBackFromTheFileAndADamagedFileGivesEmptyOnes)
{
    CTempDir dir;
    auto const pOldLogger = CLogger::SetInstance(std::make_shared<CLogger>());
    CFileSpec const path(CStr((dir.Path() / "probdiagS1.dat").wstring()));
    {
        CFileManager manager(CStr(L"4175"), true);
        CProblemDiagnosticData data(&manager, path);
        EXPECT_TRUE(fs::exists(path.GetNativePath()));
        data.m_asUserText = {CStr(L"Ann"), CStr(L"two\r\nlines"), CStr(L"Lab"), CStr(), CStr(L"e")};
        ASSERT_TRUE(data.SaveToFile());
    }
    {
        CFileManager manager(CStr(L"4175"), true);
        CProblemDiagnosticData data(&manager, path);
        EXPECT_EQ(data.m_asUserText[1].Text(), L"two\r\nlines");
        EXPECT_EQ(data.m_asUserText[4].Text(), L"e");
    }
    EXPECT_EQ(CLogger::Instance().GetPending().size(), 0u);
    std::ofstream(path.GetNativePath(), std::ios::trunc) << "not a container";
    {
        CFileManager manager(CStr(L"4175"), true);
        CProblemDiagnosticData data(&manager, path);
        for (CStr const& s : data.m_asUserText)
            EXPECT_TRUE(s.IsEmpty());
    }
    EXPECT_EQ(CLogger::Instance().GetPending().size(), 1u);
    CLogger::SetInstance(pOldLogger);
}
} // namespace
