/*
 * Checks how CSysRoot turns the controller's absolute paths into paths below a chosen root folder,
 * and which ones it refuses. The fixture makes a new root inside a temporary folder for each test,
 * with room beside it where an escape would become visible. The tests go from the text of a path
 * to symbolic links, then to creating folders, which has to follow the same rules as mapping. The
 * last two cover the log lines written when files can't be kept, where repeated failures must not
 * repeat the line.
 */
#include "pctestsupport.h"
#include "reportlines.h"
#include "sysroot.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using NPcTest::CTempFolder;
using NPcTest::WriteFile;

namespace
{
// Put into the output string before a call that may be refused, so that a Map which clears or half
// fills it on failure is noticed.
std::string const s_sUntouched = "(untouched)";

// Components of a path that are not empty and not ".".
std::vector<std::string> Parts(std::string const& s)
{
    std::vector<std::string> v;
    std::size_t i = 0;
    // The loop also runs with i equal to the size, where it finds one empty part and stops.
    // "//mnt//usb" gives "mnt" and "usb". A ".." is kept as a part.
    while (i <= s.size())
    {
        // For the last part find returns npos, and the minimum turns that into the end of the
        // string.
        std::size_t const j = std::min(s.find('/', i), s.size());
        std::string const sPart = s.substr(i, j - i);
        if (!sPart.empty() && sPart != ".")
            v.push_back(sPart);
        i = j + 1;
    }
    return v;
}

class SysRoot : public ::testing::Test
{
protected:
    CTempFolder m_folder;
    // Uses m_folder, so it has to be declared after it: members are initialised in the order of
    // declaration.
    std::string m_sRoot = m_folder / "root";
    // Done in SetUp because ASSERT needs a function returning void, and a fatal failure here skips
    // the test body.
    void SetUp() override { ASSERT_TRUE(std::filesystem::create_directory(m_sRoot)); }
};
} // namespace

TEST_F(SysRoot, BoardPathsLieUnderTheRoot)
{
    struct SCase
    {
        char const* m_pszPath;
        char const* m_pszUnderRoot;
    };
    // Doubled slashes, "." and a closing slash disappear, everything else stays as it is. Names
    // such as "..." or "b.." are ordinary, since only a component that is exactly ".." is special,
    // and blanks or shell characters are neither quoted nor refused.
    SCase const aCases[] = {
        {"/etc/network/interfaces", "/etc/network/interfaces"},
        {"/etc/ssmtp/ssmtp.conf", "/etc/ssmtp/ssmtp.conf"},
        {"/var/opt/lib/vtr_runapp", "/var/opt/lib/vtr_runapp"},
        {"/var/opt/lib/4175/setup", "/var/opt/lib/4175/setup"},
        {"/var/opt/lib/print_filters/", "/var/opt/lib/print_filters"},
        {"/opt/bin/vtr_app.bin", "/opt/bin/vtr_app.bin"},
        {"/var/www/", "/var/www"},
        {"/var/spool/lpd/lp", "/var/spool/lpd/lp"},
        {"/var/spool/lpd/serial", "/var/spool/lpd/serial"},
        {"/tmp/lpd/7", "/tmp/lpd/7"},
        {"/mnt/usb", "/mnt/usb"},
        {"//etc///network/./interfaces", "/etc/network/interfaces"},
        {"/./var/./opt/", "/var/opt"},
        {"/...", "/..."},
        {"/..a/b../.c", "/..a/b../.c"},
        {"/a b/$(x);*", "/a b/$(x);*"},
    };
    CSysRoot const root(m_sRoot);
    for (SCase const& c : aCases)
    {
        std::string sMapped = s_sUntouched;
        std::string sError;
        EXPECT_TRUE(root.Map(c.m_pszPath, sMapped, &sError)) << c.m_pszPath << ": " << sError;
        EXPECT_EQ(sMapped, m_sRoot + c.m_pszUnderRoot) << c.m_pszPath;
    }
    std::string sMapped;
    // Apart from the table because here the root's own path is expected, without a slash at the
    // end.
    ASSERT_TRUE(root.Map("/", sMapped));
    EXPECT_EQ(sMapped, m_sRoot);
}

TEST_F(SysRoot, PathsThatCouldLeaveTheRootAreRefused)
{
    // Any ".." is refused, even where the result would stay inside, as in "/var/opt/lib/..". The
    // explicit lengths keep the zero bytes: a system call stops at the first one, so
    // "/etc/passwd\0.conf" would pass a check of its ending and still open "/etc/passwd".
    std::string const asPaths[] = {
        "",
        "etc/passwd",
        "./etc",
        "..",
        "/..",
        "/../etc/passwd",
        "/var/../../etc/passwd",
        "/var/opt/lib/..",
        "/a/./../b",
        "/a/..//",
        std::string("/etc/\0/x", 8),
        std::string("/etc/passwd\0.conf", 17),
        std::string("\0/etc", 5),
    };
    // The root "/" is tried as well, although nothing lies outside it: the same paths must be
    // refused there.
    for (CSysRoot const& root : {CSysRoot(m_sRoot), CSysRoot("/")})
        for (std::string const& sPath : asPaths)
        {
            std::string sMapped = s_sUntouched;
            std::string sError;
            EXPECT_FALSE(root.Map(sPath, sMapped, &sError)) << root.Root() << " " << sPath;
            EXPECT_EQ(sMapped, s_sUntouched) << sPath;
            EXPECT_FALSE(sError.empty()) << sPath;
        }
}

// Every path made of these components is either refused (exactly when one component is
// "..") or lies under the root with its components as given.
TEST_F(SysRoot, NoCombinationOfComponentsLeavesTheRoot)
{
    std::vector<std::string> const vsParts = {"a",   ".",  "..", "",   "...", "..a",
                                              "a..", ".a", "~",  "-x", " "};
    CSysRoot const root(m_sRoot);
    std::size_t const n = vsParts.size();
    // The code is read as a number of four digits in base n, lowest digit first, each digit
    // picking a component. With 11 components that makes 14641 paths; code 24 has the digits 2, 2,
    // 0, 0 and gives "/../../a/a".
    for (std::size_t uiCode = 0; uiCode < n * n * n * n; ++uiCode)
    {
        std::string sPath;
        bool fDotDot = false;
        for (std::size_t k = 0, c = uiCode; k < 4; ++k, c /= n)
        {
            sPath += "/" + vsParts[c % n];
            fDotDot = fDotDot || vsParts[c % n] == "..";
        }
        std::string sMapped;
        bool const fMapped = root.Map(sPath, sMapped);
        // Fatal, so that a broken rule stops at the first path and doesn't print thousands of
        // failures.
        ASSERT_EQ(fMapped, !fDotDot) << sPath;
        if (!fMapped)
            continue;
        // The slash is part of the prefix, so that a neighbour such as "root2" would not count as
        // inside. The root itself results when all four components are empty or ".".
        ASSERT_TRUE(sMapped == m_sRoot || sMapped.rfind(m_sRoot + "/", 0) == 0) << sPath;
        ASSERT_EQ(Parts(sMapped.substr(m_sRoot.size())), Parts(sPath)) << sPath;
    }
}

TEST_F(SysRoot, SymbolicLinksThatLeadOutOfTheRootAreRefused)
{
    std::filesystem::path const root(m_sRoot);
    std::filesystem::create_directories(root / "etc/network");
    std::filesystem::create_directories(m_folder.Path() / "outside");
    // A relative target counts from the folder that holds the link. So "../.." in the root leads
    // to the parent of the temporary folder, while "network/../../etc" in etc climbs only as far
    // as the root and comes back to etc. A ".." in a link is therefore judged by where it leads,
    // unlike one in the path passed to Map.
    std::filesystem::create_directory_symlink("/", root / "var");
    std::filesystem::create_directory_symlink("../..", root / "up");
    std::filesystem::create_symlink("loop", root / "loop");
    std::filesystem::create_directory_symlink("etc", root / "inside");
    std::filesystem::create_directory_symlink(root / "etc", root / "absinside");
    std::filesystem::create_directory_symlink("../outside", root / "sibling");
    std::filesystem::create_directory_symlink("network/../../etc", root / "etc/roundabout");
    std::filesystem::create_symlink("/etc/passwd", root / "etc/passwd");
    std::filesystem::create_symlink("/nonexistent-vtr-folder/x", root / "etc/dangling");
    std::filesystem::create_symlink("network/interfaces", root / "etc/current");

    struct SCase
    {
        char const* m_pszPath;
        bool m_fMapped;
    };
    SCase const aCases[] = {
        {"/var/opt/lib/vtr_runapp", false}, // a link to the machine's own root
        {"/up/etc/passwd", false},          // relative, climbing out
        {"/sibling/file", false},           // a folder beside the root
        {"/loop/x", false},                 // never ends
        {"/etc/passwd", false},             // the last component itself
        {"/etc/dangling", false},           // writing would create it outside
        {"/inside/network/interfaces", true},
        {"/absinside/network/interfaces", true},
        {"/etc/roundabout/network", true},
        {"/etc/current", true}, // a link inside, to a file not yet written
        {"/etc/network/interfaces", true},
        {"/new/folder/file", true},
    };
    CSysRoot const sysRoot(m_sRoot);
    for (SCase const& c : aCases)
    {
        std::string sMapped = s_sUntouched;
        std::string sError;
        EXPECT_EQ(sysRoot.Map(c.m_pszPath, sMapped, &sError), c.m_fMapped)
            << c.m_pszPath << ": " << sError;
        // An accepted path keeps the name of the link: "/inside/network/interfaces" is not
        // rewritten to the "etc" it leads to.
        EXPECT_EQ(sMapped, c.m_fMapped ? m_sRoot + c.m_pszPath : s_sUntouched) << c.m_pszPath;
    }
}

TEST_F(SysRoot, ARootReachedThroughALinkWorks)
{
    // Only the root's own name is a link here. Following it must not count as leaving the root,
    // and the result keeps the spelling with "rootlink".
    std::filesystem::create_directory_symlink("root", m_folder.Path() / "rootlink");
    CSysRoot const root(m_folder / "rootlink");
    std::string sMapped;
    std::string sError;
    EXPECT_TRUE(root.Map("/etc/network/interfaces", sMapped, &sError)) << sError;
    EXPECT_EQ(sMapped, m_folder / "rootlink/etc/network/interfaces");
}

TEST_F(SysRoot, TheBoardsRootLeavesPathsAsTheyAre)
{
    CSysRoot const root("/");
    for (char const* psz : {"/etc/network/interfaces", "/var/opt/lib/", "//mnt//usb", "/"})
    {
        std::string sMapped;
        ASSERT_TRUE(root.Map(psz, sMapped)) << psz;
        // Builds the tidy form from the parts without doubling the first slash: "//mnt//usb" grows
        // from "/" to "/mnt" to "/mnt/usb", and "/" has no parts and stays.
        std::string sExpected = "/";
        for (std::string const& sPart : Parts(psz))
            sExpected += (sExpected == "/" ? "" : "/") + sPart;
        EXPECT_EQ(sMapped, sExpected) << psz;
    }
}

TEST_F(SysRoot, AMissingRootFolderRefusesEverything)
{
    CSysRoot const root(m_folder / "not-there");
    std::string sMapped = s_sUntouched;
    std::string sError;
    EXPECT_FALSE(root.Map("/etc/network/interfaces", sMapped, &sError));
    EXPECT_EQ(sMapped, s_sUntouched);
    EXPECT_NE(sError.find("root folder"), std::string::npos) << sError;
    // Creating folders must not create the root itself, which the check after it confirms.
    EXPECT_FALSE(root.CreateFolders("/etc"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "not-there"));
}

TEST_F(SysRoot, CreatesTheFoldersOfAMappedPath)
{
    CSysRoot const root(m_sRoot);
    std::string sError;
    // Only the folders above the last component are made; the file itself is left to whoever
    // writes it.
    ASSERT_TRUE(root.CreateParentFolders("/var/spool/lpd/lp/file", &sError)) << sError;
    EXPECT_TRUE(std::filesystem::is_directory(m_sRoot + "/var/spool/lpd/lp"));
    EXPECT_FALSE(std::filesystem::exists(m_sRoot + "/var/spool/lpd/lp/file"));
    ASSERT_TRUE(root.CreateFolders("/mnt/usb", &sError)) << sError;
    EXPECT_TRUE(std::filesystem::is_directory(m_sRoot + "/mnt/usb"));
    // Again: folders that are there already are fine.
    EXPECT_TRUE(root.CreateFolders("/mnt/usb", &sError)) << sError;

    WriteFile(m_sRoot + "/afile", "x");
    // "/afile" is a regular file, so no folder can be made below it.
    EXPECT_FALSE(root.CreateFolders("/afile/sub", &sError));
    EXPECT_FALSE(root.CreateFolders("/../escape", &sError));
    EXPECT_FALSE(root.CreateParentFolders("/../escape/file", &sError));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "escape"));
    // The link leads to the temporary folder, so "/out/escape" would appear at the same place as
    // "/../escape" above, and one existence check serves for both.
    std::filesystem::create_directory_symlink(m_folder.Path(), m_sRoot + "/out");
    EXPECT_FALSE(root.CreateFolders("/out/escape", &sError));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "escape"));
}

// What a person reads in the controller's log when files cannot be kept: one line per cause,
// however often the writes are tried.
TEST_F(SysRoot, AMissingRootIsOneLineForEveryFileUnderIt)
{
    // Made before the first report, since the lines are read back from it.
    CReportLines const lines;
    std::string const sMissing = m_folder / "not-there";
    CSysRoot const root(sMissing);
    // Nine calls in all, for two files and with the reason given once as text and once as an errno
    // value. The missing root is the cause of each, so a single line is expected.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE(NSysRootReport::CheckRoot(root));
        NSysRootReport::CannotWrite(root, "Unit 1: calibration file",
                                    "/var/opt/lib/4175/calibration/1001", root.Refusal("/var"));
        NSysRootReport::CannotWrite(root, "options file", "/var/opt/lib/4175/setup/1001", ENOENT);
    }
    ASSERT_EQ(lines.Lines().size(), 1u);
    EXPECT_EQ(lines.Lines()[0],
              "vtr_app: root folder " + sMissing +
                  ": No such file or directory; no calibration, options or data file can be kept "
                  "until it is there (\"root\" in the settings)");

    // Another root with another cause gets its own line, in spite of the one already written.
    WriteFile(m_folder / "afile", "x");
    EXPECT_FALSE(NSysRootReport::CheckRoot(CSysRoot(m_folder / "afile")));
    ASSERT_EQ(lines.Lines().size(), 2u);
    EXPECT_NE(lines.Lines()[1].find(": not a folder;"), std::string::npos) << lines.Lines()[1];
}

TEST_F(SysRoot, EachFileThatCannotBeWrittenIsOneLine)
{
    CReportLines const lines;
    CSysRoot const root(m_sRoot);
    EXPECT_TRUE(NSysRootReport::CheckRoot(root));
    // With a usable root each file is a cause of its own, so six calls give two lines. The errno
    // value is spelled out as the system's text, and a reason passed as text is printed as it is.
    for (int i = 0; i < 3; ++i)
    {
        NSysRootReport::CannotWrite(root, "Unit 2: calibration file", m_sRoot + "/a", EACCES);
        NSysRootReport::CannotWrite(root, "options file", m_sRoot + "/b", "why");
    }
    EXPECT_EQ(lines.Lines(),
              (std::vector<std::string>{"vtr_app: Unit 2: calibration file " + m_sRoot +
                                            "/a cannot be written: Permission denied",
                                        "vtr_app: options file " + m_sRoot +
                                            "/b cannot be written: why"}));
    // Refusal gives an empty string for a path that can be mapped, so a caller can tell the two
    // outcomes apart by its text alone.
    EXPECT_EQ(root.Refusal("/var/x"), "");
    EXPECT_NE(root.Refusal("/../x"), "");
}
