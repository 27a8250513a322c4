#include "directory.h"

#include "pctestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using NPcTest::CTempFolder;
using NPcTest::WriteFile;

namespace
{
namespace fs = std::filesystem;

// Fixed modification times, far from this machine's clock.
constexpr std::time_t s_tOld = 1'100'000'000;

// Every directory lives under a root folder of its own that the test removes.
class Directory : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_folder.Path().empty()); }

    // The place of a board path under the test's root.
    std::string Under(std::string const& sBoardPath) const
    {
        return m_folder.Path().string() + sBoardPath;
    }

    static void Touch(std::string const& sPlace, std::time_t tModified)
    {
        WriteFile(sPlace, "x");
        SetTime(sPlace, tModified);
    }
    static void SetTime(std::string const& sPlace, std::time_t tModified)
    {
        timespec const ats[2] = {{tModified, 0}, {tModified, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, sPlace.c_str(), ats, AT_SYMLINK_NOFOLLOW), 0) << sPlace;
    }
    static std::vector<std::string> Names(std::vector<SDirectoryEntry> const& vEntries)
    {
        std::vector<std::string> vs;
        for (SDirectoryEntry const& entry : vEntries)
            vs.push_back(entry.m_sName);
        std::sort(vs.begin(), vs.end());
        return vs;
    }
    static std::vector<std::string> FilesIn(std::string const& sPlace)
    {
        std::vector<std::string> vs;
        for (fs::directory_entry const& entry : fs::directory_iterator(sPlace))
            vs.push_back(entry.path().filename().string());
        std::sort(vs.begin(), vs.end());
        return vs;
    }

    CTempFolder m_folder;
    CSysRoot m_root{m_folder.Path().string()};
};

TEST_F(Directory, TheTreeIsMadeUnderTheRootOnFirstUse)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sPlace;
        std::string m_sBoardPath;
    };
    CSetupDirectory const setup("4175", "  SN 0042  ", m_root);
    CStatusDirectory const status("4175", " state ", m_root);
    CCalibrationDirectory const calibration("4175", 3, m_root);
    CDataDirectory const data("4175", "  SN 0042 ", m_root);
    CHTMLDirectory const html("4175", " SN 0042  ", m_root);
    SCase const aCases[] = {
        {"setup", setup.GetPlace(), "/var/opt/lib/4175/setup"},
        {"status", status.GetPlace(), "/var/opt/lib/4175/status"},
        {"calibration", calibration.GetPlace(), "/var/opt/lib/4175/calibration"},
        {"data", data.GetPlace(), "/var/opt/lib/4175/data/SN 0042"},
        {"html", html.GetPlace(), "/var/www/SN 0042"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        EXPECT_EQ(c.m_sPlace, Under(c.m_sBoardPath));
        EXPECT_TRUE(fs::is_directory(c.m_sPlace));
    }
    EXPECT_EQ(setup.GetPath(), "/var/opt/lib/4175/setup");
    EXPECT_EQ(setup.GetFileName(), "SN 0042");
    EXPECT_EQ(status.GetFileName(), "state");
    EXPECT_EQ(calibration.GetUnitLinkName(), "unit_3");
    EXPECT_EQ(setup.GetExtension(), "");
    EXPECT_EQ(html.GetExtension(), ".html");

    // Made again over an existing tree, nothing changes.
    WriteFile(Under("/var/opt/lib/4175/setup/SN 0042"), "kept");
    CSetupDirectory const again("4175", "SN 0042", m_root);
    EXPECT_TRUE(again.FileExists("SN 0042"));
}

TEST_F(Directory, APathThatTheRootRefusesIsMissingAndGivesNoFilePaths)
{
    CTempFolder const outside;
    fs::create_symlink(outside.Path(), m_folder / "var");
    CSetupDirectory const setup("4175", "SN", m_root);
    EXPECT_EQ(setup.GetPlace(), "");
    EXPECT_EQ(setup.PathTo("SN"), "");
    EXPECT_EQ(setup.MakeUniqueFilePath("SN"), "");
    EXPECT_FALSE(setup.FileExists("SN"));
    EXPECT_TRUE(setup.GetListing().empty());
    EXPECT_TRUE(fs::is_empty(outside.Path())) << "made folders outside the root";
}

TEST_F(Directory, FilePathsAndTheCommonSettingsFile)
{
    CSetupDirectory const setup("4175", "SN", m_root);
    EXPECT_EQ(setup.PathTo("  Pr\xfc"
                           "fung 1  "),
              Under("/var/opt/lib/4175/setup/Pr\xfc"
                    "fung 1"));
    EXPECT_EQ(setup.CommonSettingsFilePath(), Under("/var/opt/lib/4175/setup/common"));
    EXPECT_FALSE(setup.CommonSettingsFileExists());
    WriteFile(setup.CommonSettingsFilePath(), "settings");
    EXPECT_TRUE(setup.CommonSettingsFileExists());

    CDataDirectory const data("4175", "SN", m_root);
    CHTMLDirectory const html("4175", "SN", m_root);
    EXPECT_EQ(data.OffsetCalibrationFilePath(),
              Under("/var/opt/lib/4175/data/SN/offset-calibration"));
    EXPECT_EQ(data.SlopeCalibrationFilePath(),
              Under("/var/opt/lib/4175/data/SN/slope-calibration"));
    CAnalysisDirectory const& analysis = html;
    EXPECT_EQ(analysis.OffsetCalibrationFilePath(), Under("/var/www/SN/offset-calibration.html"));
    EXPECT_EQ(analysis.SlopeCalibrationFilePath(), Under("/var/www/SN/slope-calibration.html"));
}

TEST_F(Directory, FileExistsForFilesAndLinksButNotForFolders)
{
    CDirectory const dir("/var/opt/lib/4175/setup", m_root);
    std::string const sPlace = dir.GetPlace();
    WriteFile(sPlace + "/plain", "x");
    fs::create_directory(sPlace + "/folder");
    fs::create_symlink(sPlace + "/gone", sPlace + "/dangling");
    fs::create_symlink(sPlace + "/folder", sPlace + "/to-folder");
    struct SCase
    {
        char const* m_pszName;
        bool m_fExists;
    };
    SCase const aCases[] = {
        {"plain", true},      {"dangling", true}, {"to-folder", true}, {"folder", false},
        {"missing", false},   {"", false},        {".", false},        {"..", false},
        {"folder/..", false}, // not a way up: the slash is part of the name
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        EXPECT_EQ(dir.FileExists(c.m_pszName), c.m_fExists);
    }
}

// Names that would leave the folder are changed into names inside it; everything else,
// blanks and Latin-1 letters included, is kept.
TEST_F(Directory, NamesThatWouldLeaveTheirFolderStayInIt)
{
    CDirectory const dir("/var/opt/lib/4175/data/SN", m_root);
    struct SCase
    {
        std::string m_sName;
        char const* m_pszFile;
    };
    SCase const aCases[] = {
        {"../x", ".._x"},
        {"/etc/passwd", "_etc_passwd"},
        {"..", "__"},
        {".", "_"},
        {" .. ", "__"},
        {std::string("a\0b", 3), "a_b"},
        {"..data", "..data"},
        {"Gr\xf6\xdf"
         "e 3 ",
         "Gr\xf6\xdf"
         "e 3"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszFile);
        EXPECT_EQ(dir.PathTo(c.m_sName), dir.GetPlace() + "/" + c.m_pszFile);
        EXPECT_EQ(dir.MakeUniqueFilePath(c.m_sName), dir.GetPlace() + "/" + c.m_pszFile);
    }

    // Serial numbers and model texts name folders the same way.
    CDataDirectory const data("..", " ../../x ", m_root);
    EXPECT_EQ(data.GetPlace(), Under("/var/opt/lib/__/data/.._.._x"));
    CHTMLDirectory const html("4175", "..", m_root);
    EXPECT_EQ(html.GetPlace(), Under("/var/www/__"));
    CSetupDirectory const setup("4175", "../common", m_root);
    EXPECT_EQ(setup.GetFileName(), ".._common");
    EXPECT_EQ(FilesIn(m_folder.Path().string()), (std::vector<std::string>{"var"}));
}

// A link planted in a folder must not lead a writer out of the root.
TEST_F(Directory, AFilePathThroughALinkOutOfTheRootIsRefused)
{
    CTempFolder const outside;
    CDirectory const dir("/var/www/SN", m_root);
    fs::create_symlink(outside.Path(), dir.GetPlace() + "/out");
    fs::create_symlink(outside / "report.html", dir.GetPlace() + "/report.html");
    EXPECT_EQ(dir.PathTo("out"), "");
    EXPECT_EQ(dir.PathTo("report.html"), "");
    fs::create_symlink(dir.GetPlace() + "/inside", dir.GetPlace() + "/near");
    EXPECT_EQ(dir.PathTo("near"), dir.GetPlace() + "/near");
}

TEST_F(Directory, UniqueNamesCountOnFromTwo)
{
    CHTMLDirectory const html("4175", "SN", m_root);
    CDataDirectory const data("4175", "SN", m_root);
    struct SCase
    {
        char const* m_pszName;
        CDirectory const* m_pDir;
        std::vector<std::string> m_vsExisting;
        std::string m_sBase;
        char const* m_pszExpected;
    };
    SCase const aCases[] = {
        {"html, two taken",
         &html,
         {"Sample 1.html", "Sample 1-2.html"},
         "  Sample 1 ",
         "Sample 1-3.html"},
        {"html, empty base", &html, {}, "", "untitled.html"},
        {"html, blank base, untitled taken", &html, {"untitled.html"}, "   ", "untitled-2.html"},
        {"html, only the name without extension taken", &html, {"run"}, "run", "run.html"},
        {"html, a gap", &html, {"run.html", "run-3.html"}, "run", "run-2.html"},
        {"data, no extension", &data, {"run", "run-2", "run-3", "run-4"}, "run", "run-5"},
        {"data, none taken", &data, {"other"}, "run", "run"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::string const sPlace = c.m_pDir->GetPlace();
        for (fs::directory_entry const& entry : fs::directory_iterator(sPlace))
            fs::remove(entry.path());
        for (std::string const& sName : c.m_vsExisting)
            WriteFile(sPlace + "/" + sName, "x");
        EXPECT_EQ(c.m_pDir->MakeUniqueFilePath(c.m_sBase), sPlace + "/" + c.m_pszExpected);
    }
}

TEST_F(Directory, RecentFilePathCountsBackFromTheNewest)
{
    CDirectory const dir("/var/opt/lib/4175/data/SN", m_root);
    std::string const sPlace = dir.GetPlace();
    EXPECT_EQ(dir.RecentFilePath(0), "");
    EXPECT_EQ(dir.RecentFilePath(-1), "");
    // Made out of age order, so that the system's order is not the answer.
    Touch(sPlace + "/middle", s_tOld + 200);
    Touch(sPlace + "/newest", s_tOld + 300);
    Touch(sPlace + "/oldest", s_tOld + 100);
    struct SCase
    {
        int m_n;
        char const* m_pszName;
    };
    SCase const aCases[] = {
        {0, "newest"}, {1, "middle"}, {2, "oldest"}, {3, nullptr}, {100, nullptr}, {-1, "newest"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_n);
        EXPECT_EQ(dir.RecentFilePath(c.m_n), c.m_pszName ? sPlace + "/" + c.m_pszName : "");
    }
}

TEST_F(Directory, EntriesOfEqualAgeKeepTheSystemsOrder)
{
    CDirectory const dir("/var/opt/lib/4175/data/SN", m_root);
    std::string const sPlace = dir.GetPlace();
    for (int i = 0; i < 40; ++i)
        Touch(sPlace + "/run" + std::to_string(i), s_tOld);
    std::vector<SDirectoryEntry> const vListing = dir.GetListing();
    ASSERT_EQ(vListing.size(), 40u);
    for (int n = 0; n < 40; ++n)
        EXPECT_EQ(dir.RecentFilePath(n), sPlace + "/" + vListing[39 - n].m_sName) << n;
}

TEST_F(Directory, ListingHasEveryEntryWithTheAgeOfWhatALinkPointsAt)
{
    CDirectory const dir("/var/opt/lib/4175/calibration", m_root);
    std::string const sPlace = dir.GetPlace();
    Touch(sPlace + "/file", s_tOld + 10);
    fs::create_symlink(sPlace + "/file", sPlace + "/link");
    SetTime(sPlace + "/link", s_tOld + 99);
    fs::create_symlink(sPlace + "/gone", sPlace + "/dangling");
    SetTime(sPlace + "/dangling", s_tOld + 55);
    fs::create_directory(sPlace + "/folder");
    SetTime(sPlace + "/folder", s_tOld + 20);

    std::vector<SDirectoryEntry> vListing = dir.GetListing();
    std::sort(vListing.begin(), vListing.end(),
              [](SDirectoryEntry const& a, SDirectoryEntry const& b)
              { return a.m_sName < b.m_sName; });
    ASSERT_EQ(Names(vListing), (std::vector<std::string>{"dangling", "file", "folder", "link"}));
    EXPECT_EQ(vListing[0].m_tModified, s_tOld + 55); // the link's own age
    EXPECT_EQ(vListing[1].m_tModified, s_tOld + 10);
    EXPECT_EQ(vListing[2].m_tModified, s_tOld + 20);
    EXPECT_EQ(vListing[3].m_tModified, s_tOld + 10); // the target's age
    EXPECT_TRUE(vListing[1] < vListing[2]);
    EXPECT_FALSE(vListing[3] < vListing[1]);
}

TEST_F(Directory, DeletingOldFilesSparesTheCalibrationFiles)
{
    struct SCase
    {
        char const* m_pszName;
        bool m_fHtml;
        int m_n;
        std::vector<std::string> m_vsLeft;
    };
    // Seven runs, run0 the oldest, and the two calibration files older than all of them.
    SCase const aCases[] = {
        {"data, -1 keeps five",
         false,
         -1,
         {"offset-calibration", "run2", "run3", "run4", "run5", "run6", "slope-calibration"}},
        {"data, 0 keeps none", false, 0, {"offset-calibration", "slope-calibration"}},
        {"data, 2", false, 2, {"offset-calibration", "run5", "run6", "slope-calibration"}},
        {"data, more than there are",
         false,
         10,
         {"offset-calibration", "run0", "run1", "run2", "run3", "run4", "run5", "run6",
          "slope-calibration"}},
        // The calibration reports are reports like the others there.
        {"html, -1", true, -1, {"run2", "run3", "run4", "run5", "run6"}},
        {"html, 6", true, 6, {"run1", "run2", "run3", "run4", "run5", "run6"}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::string const sSerial = std::string("SN ") + c.m_pszName;
        std::unique_ptr<CAnalysisDirectory> const pDir =
            c.m_fHtml
                ? std::unique_ptr<CAnalysisDirectory>(new CHTMLDirectory("4175", sSerial, m_root))
                : std::unique_ptr<CAnalysisDirectory>(new CDataDirectory("4175", sSerial, m_root));
        std::string const sExtension = pDir->GetExtension();
        Touch(pDir->OffsetCalibrationFilePath(), s_tOld);
        Touch(pDir->SlopeCalibrationFilePath(), s_tOld + 1);
        for (int i = 6; i >= 0; --i)
            Touch(pDir->GetPlace() + "/run" + std::to_string(i) + sExtension, s_tOld + 100 + i);
        EXPECT_EQ(Names(pDir->GetDataFileListing()).size(), c.m_fHtml ? 9u : 7u);

        pDir->DeleteOldFiles(c.m_n);
        std::vector<std::string> vsExpected;
        for (std::string const& sName : c.m_vsLeft)
            vsExpected.push_back(sName + sExtension);
        std::sort(vsExpected.begin(), vsExpected.end());
        EXPECT_EQ(FilesIn(pDir->GetPlace()), vsExpected);
    }
}

TEST_F(Directory, DataFileListingLeavesOutExactlyTheCalibrationFiles)
{
    CDataDirectory const data("4175", "SN", m_root);
    for (char const* pszName :
         {"offset-calibration", "slope-calibration", "offset-calibration.html",
          "offset-calibration-2", "Slope-calibration", "run"})
        WriteFile(data.GetPlace() + "/" + pszName, "x");
    EXPECT_EQ(Names(data.GetDataFileListing()),
              (std::vector<std::string>{"Slope-calibration", "offset-calibration-2",
                                        "offset-calibration.html", "run"}));
    EXPECT_TRUE(IsCalibrationFile({"offset-calibration", 0}));
    EXPECT_TRUE(IsCalibrationFile({"slope-calibration", 0}));
    EXPECT_FALSE(IsCalibrationFile({"slope-calibration ", 0}));
}

TEST_F(Directory, TheUnitLinkFollowsTheChosenCalibrationFile)
{
    CCalibrationDirectory calibration("4175", 2, m_root);
    std::string const sPlace = calibration.GetPlace();
    std::string const sLink = sPlace + "/unit_2";

    EXPECT_FALSE(calibration.UnitLinkExists());
    EXPECT_FALSE(calibration.UpdateUnitLink("cal A")); // no such file
    EXPECT_FALSE(fs::is_symlink(sLink));

    WriteFile(sPlace + "/cal A", "a");
    WriteFile(sPlace + "/cal B", "b");
    EXPECT_TRUE(calibration.UpdateUnitLink("cal A"));
    EXPECT_EQ(calibration.GetUnitLinkTarget(), sPlace + "/cal A");
    EXPECT_TRUE(calibration.UnitLinkExists());
    EXPECT_TRUE(calibration.UpdateUnitLink("cal A")); // already there

    EXPECT_TRUE(calibration.UpdateUnitLink("cal B"));
    EXPECT_EQ(calibration.GetUnitLinkTarget(), sPlace + "/cal B");
    std::ifstream in(sLink);
    std::string sText;
    in >> sText;
    EXPECT_EQ(sText, "b"); // the link leads to the file

    // Another slot's link is its own.
    CCalibrationDirectory const other("4175", 5, m_root);
    EXPECT_FALSE(other.UnitLinkExists());

    fs::remove(sPlace + "/cal B");
    EXPECT_FALSE(calibration.UnitLinkExists());
    EXPECT_FALSE(fs::is_symlink(sLink)) << "a link to a deleted file is removed";
    EXPECT_EQ(calibration.GetUnitLinkTarget(), "");
}

TEST_F(Directory, AUnitLinkThatNamesNoFileOfTheFolderIsRemoved)
{
    CCalibrationDirectory const calibration("4175", 1, m_root);
    std::string const sPlace = calibration.GetPlace();
    std::string const sLink = sPlace + "/unit_1";
    WriteFile(sPlace + "/cal", "x");
    struct SCase
    {
        char const* m_pszName;
        std::string m_sTarget;
        bool m_fKept;
    };
    SCase const aCases[] = {
        {"full path", sPlace + "/cal", true},
        {"a file of that name elsewhere counts as this folder's", "/elsewhere/cal", true},
        {"no slash", "cal", false},
        {"ends in a slash", sPlace + "/", false},
        {"missing file", sPlace + "/gone", false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        fs::remove(sLink);
        fs::create_symlink(c.m_sTarget, sLink);
        EXPECT_EQ(calibration.UnitLinkExists(), c.m_fKept);
        EXPECT_EQ(fs::is_symlink(sLink), c.m_fKept);
    }
    // A plain file in the link's place is not a link and has no target.
    fs::remove(sLink);
    WriteFile(sLink, "x");
    EXPECT_FALSE(calibration.UnitLinkExists());
    EXPECT_FALSE(fs::exists(sLink));
}

TEST_F(Directory, ALongLinkTargetIsCutTo255Characters)
{
    CCalibrationDirectory const calibration("4175", 4, m_root);
    std::string const sTarget = "/" + std::string(300, 'c');
    fs::create_symlink(sTarget, calibration.GetPlace() + "/unit_4");
    EXPECT_EQ(calibration.GetUnitLinkTarget(), sTarget.substr(0, 255));
}

TEST(TrimSpaces, RemovesOuterBlanksOnly)
{
    struct SCase
    {
        char const* m_pszText;
        char const* m_pszTrimmed;
    };
    SCase const aCases[] = {
        {"  a b  ", "a b"}, {"", ""},           {"    ", ""},
        {"x", "x"},         {"\ta\t", "\ta\t"}, {" \xe9 ", "\xe9"},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(TrimSpaces(c.m_pszText), c.m_pszTrimmed) << '"' << c.m_pszText << '"';
}
} // namespace
