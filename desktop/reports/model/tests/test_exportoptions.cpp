// The export options in a real settings file: the packed flags and the destination's four
// keys, read back and written, with what is out of range left alone.
#include "defaults.h"
#include "exportoptions.h"
#include "inifile.h"
#include "reportdest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Runs the export options against a real settings file and a destination with known contents. The
// constructor notes the application's settings file and export kind, then points both at test
// values; the destructor puts them back, because CDefaults is shared by the whole process. Write
// and Read go through the settings file itself, so a test sees what is stored rather than what an
// options object remembers. Tests start from m_dest, a file destination with three copies and the
// XML type, while the shared default kind is the printer.
class ExportOptionsSettings : public testing::Test
{
protected:
    ExportOptionsSettings()
    {
        // The process id and the test's name keep runs at the same time out of each other's
        // settings. The closing slash makes it a folder path to which file names are simply
        // appended.
        m_sFolder = (std::filesystem::path(testing::TempDir()) /
                     ("exportopts-" + std::to_string(::getpid()) + "-" +
                      testing::UnitTest::GetInstance()->current_test_info()->name()))
                        .wstring() +
                    L"/";
        std::filesystem::create_directories(m_sFolder);
        m_ini = CFileSpec(CStr(m_sFolder + L"settings.ini"));
        std::filesystem::remove(m_ini.GetNativePath());
        // The old values must be read before the two Set calls below, or the destructor would
        // restore the test's own.
        m_oldIni = CDefaults::Instance().GetApplicationIniFile();
        m_usOldKind = CDefaults::Instance().GetExportDestination();
        CDefaults::Instance().SetApplicationIniFile(m_ini);
        CDefaults::Instance().SetExportDestination(CReportDest::eDestPrinter);
        m_dest = CReportDest(CReportDest::eDestFile, CFileSpec(CStr(L"/data/out/R*.XLS")), 1, 3,
                             CReportDest::eFileXml, 1);
    }
    ~ExportOptionsSettings() override
    {
        CDefaults::Instance().SetApplicationIniFile(m_oldIni);
        CDefaults::Instance().SetExportDestination(m_usOldKind);
    }
    void Write(wchar_t const* pszKey, std::wstring const& sValue)
    {
        CIniFile const ini(m_ini);
        ini.WriteString(CIniFile::ePrivate, CStr(pszKey), CStr(sValue));
    }
    std::wstring Read(wchar_t const* pszKey)
    {
        CIniFile const ini(m_ini);
        CStr s;
        // The default tells a missing key from one stored with an empty value.
        ini.ReadString(CIniFile::ePrivate, CStr(pszKey), s, 600, CStr(L"<none>"));
        return s.Text();
    }

    std::wstring m_sFolder;
    CFileSpec m_ini;
    CFileSpec m_oldIni;
    std::uint16_t m_usOldKind = 0;
    CReportDest m_dest;
};

TEST_F(ExportOptionsSettings, NoKeysChangeOnlyTheKind)
{
    CExportOptions options;
    options.LoadSettings(m_dest);
    // 37 is 1 + 4 + 32, so flags 0, 2 and 5 are on by default. The kind becomes the printer
    // because without a key it comes from CDefaults.
    EXPECT_EQ(options.GetPackedFlags(), 37u);
    EXPECT_EQ(m_dest.m_eDestKind, CReportDest::eDestPrinter);
    EXPECT_EQ(m_dest.GetFileSpec().GetPath(), L"/data/out/R*.XLS");
    EXPECT_EQ(m_dest.m_eFileType, CReportDest::eFileXml);
    EXPECT_EQ(m_dest.m_usCopies, 3);
}

TEST_F(ExportOptionsSettings, StoredValuesInAndOutOfRange)
{
    struct SCase
    {
        char const* m_pszWhat;
        wchar_t const* m_pszKey;
        std::wstring m_sValue;
        // Only one key is stored per case, so the other two columns show the unchanged values:
        // kind 1 from CDefaults, type 2 and 3 copies from m_dest. Copies are taken from 1 to 9, so
        // 0 and 10 leave the 3.
        int m_iKind, m_iType, m_iCopies;
    } const cases[] = {
        {"kind 0", L"ExportDest", L"0", 0, 2, 3},
        {"kind 5 keeps the hub's", L"ExportDest", L"5", 1, 2, 3},
        {"kind 3 is no kind", L"ExportDest", L"3", 1, 2, 3},
        {"type 4", L"ExportType", L"4", 1, 4, 3},
        {"type 6 is not kept", L"ExportType", L"6", 1, 2, 3},
        {"copies 9", L"ExportCopies", L"9", 1, 2, 9},
        {"copies 10 are not kept", L"ExportCopies", L"10", 1, 2, 3},
        {"copies 0", L"ExportCopies", L"0", 1, 2, 3},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // The file is removed so that the key of the case before is gone, and the copy of m_dest
        // keeps one case from changing the next.
        std::filesystem::remove(m_ini.GetNativePath());
        Write(c.m_pszKey, c.m_sValue);
        CReportDest dest = m_dest;
        CExportOptions options;
        options.LoadSettings(dest);
        EXPECT_EQ(dest.m_eDestKind, c.m_iKind);
        EXPECT_EQ(dest.m_eFileType, c.m_iType);
        EXPECT_EQ(dest.m_usCopies, c.m_iCopies);
    }
}

TEST_F(ExportOptionsSettings, FlagsAndFolderFromTheFile)
{
    // 65573 is 65536 + 37: the low word gives flags 0, 2 and 5, and the high word gives the extra
    // value 1.
    Write(L"ExportFlags", L"65573");
    Write(L"ExportDirectory", m_sFolder);
    CExportOptions options;
    options.LoadSettings(m_dest);
    std::array<bool, 6> const expected{true, false, true, false, false, true};
    EXPECT_EQ(options.m_afFlags, expected);
    EXPECT_EQ(options.m_usExtra, 1);
    EXPECT_EQ(m_dest.GetFileSpec().GetFolder(), m_sFolder);
    // The stored folder replaces only the folder, and the name pattern stays.
    EXPECT_EQ(m_dest.GetFileSpec().GetFileName(), L"R*.XLS");
}

TEST_F(ExportOptionsSettings, SavingKeepsWhatIsNotStored)
{
    Write(L"ExportCopies", L"4");
    Write(L"ExportType", L"2");
    CExportOptions options;
    // Flag 1 adds 2 to the default 37, hence the 39 expected below.
    options.m_afFlags[1] = true;
    // Ten copies are out of range, so the 4 already stored survives; the type is likewise left at
    // the stored 2.
    m_dest.m_usCopies = 10;
    m_dest.m_eFileType = CReportDest::eFileEcd;
    m_dest.m_eDestKind = CReportDest::eDestScreen;
    options.SaveSettings(m_dest);
    EXPECT_EQ(Read(L"ExportFlags"), L"39") << "the base packs its extra word to 0";
    EXPECT_EQ(Read(L"ExportCopies"), L"4");
    EXPECT_EQ(Read(L"ExportType"), L"2");
    EXPECT_EQ(Read(L"ExportDest"), L"0");
    EXPECT_EQ(Read(L"ExportDirectory"), L"/data/out/");
    // Saving also hands the kind to CDefaults, which supplies it when a later load finds no key.
    EXPECT_EQ(CDefaults::Instance().GetExportDestination(), CReportDest::eDestScreen);

    // Read back into another destination: all but the copies and the type.
    CReportDest other;
    other.m_usCopies = 2;
    CExportOptions loaded;
    loaded.LoadSettings(other);
    EXPECT_EQ(other.m_eDestKind, CReportDest::eDestScreen);
    EXPECT_EQ(other.m_usCopies, 4);
    EXPECT_EQ(other.m_eFileType, CReportDest::eFileXml);
    EXPECT_EQ(loaded.GetPackedFlags(), 39u);
}
} // namespace
