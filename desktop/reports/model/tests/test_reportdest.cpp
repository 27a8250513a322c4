// The report destination record: its defaults, its copies, and its stored form against the
// images that tests/fixtures/reportdest_ref.py builds with Python's struct module: written
// by this version, read from every version, and refused when damaged or cut short.
#include "reportdest.h"
#include "reportdest_ref.inc"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Every field, for comparing two records.
struct SFields
{
    std::uint16_t m_fReportActive;
    std::uint16_t m_fExportActive;
    int m_iKind;
    std::wstring m_sPath;
    std::uint16_t m_usCopies;
    int m_iFileType;
    std::uint16_t m_eContent;
    bool operator==(SFields const&) const = default;
};

SFields FieldsOf(CReportDest const& d)
{
    return SFields{
        d.m_fReportActive, d.m_fExportActive, d.m_eDestKind, d.m_FileSpec.GetPath().Text(),
        d.m_usCopies,      d.m_eFileType,     d.m_eContent};
}

void PrintTo(SFields const& f, std::ostream* os)
{
    *os << "{report " << f.m_fReportActive << ", export " << f.m_fExportActive << ", kind "
        << f.m_iKind << ", path " << testing::PrintToString(f.m_sPath) << ", copies "
        << f.m_usCopies << ", type " << f.m_iFileType << ", content " << f.m_eContent << "}";
}

SFields const s_defaults{0, 0, CReportDest::eDestScreen, L"*.RPT", 1, CReportDest::eFileRep, 0};

std::string Written(CReportDest& d)
{
    std::ostringstream os;
    EXPECT_NE(d.Write(os), 0);
    return os.str();
}

std::int16_t ReadInto(CReportDest& d, std::string const& sImage)
{
    std::istringstream is(sImage);
    return d.Read(is);
}

// A record with every field away from its default, to see what a read keeps.
CReportDest Altered()
{
    CReportDest d(CReportDest::eDestPrinter, CFileSpec(L"/old/Keep.TXT"), 1, 8,
                  CReportDest::eFilePdf, 1);
    d.m_eContent = 1;
    return d;
}

TEST(CReportDestTest, DefaultsAndTheArgumentConstructor)
{
    CReportDest fresh;
    EXPECT_EQ(FieldsOf(fresh), s_defaults);
    EXPECT_EQ(fresh.GetFileSpec().GetFileName(), L"*.RPT");

    // An empty spec gets the spreadsheet template; a spec with a name keeps it.
    CReportDest screen(CReportDest::eDestScreen, CFileSpec(), 1, 1, CReportDest::eFileXls, 1);
    EXPECT_EQ(FieldsOf(screen),
              (SFields{1, 1, CReportDest::eDestScreen, L"*.XLS", 1, CReportDest::eFileXls, 0}));
    CReportDest folderOnly(CReportDest::eDestFile, CFileSpec(L"/data/out/"), 0, 2,
                           CReportDest::eFileXml, 0);
    EXPECT_EQ(folderOnly.GetFileSpec().GetPath(), L"/data/out/*.XLS");
    CReportDest named(CReportDest::eDestFile, CFileSpec(L"/data/out/R1.TXT"), 0, 2,
                      CReportDest::eFileTxt, 0);
    EXPECT_EQ(named.GetFileSpec().GetPath(), L"/data/out/R1.TXT");

    // Clear brings an altered record back to the defaults.
    CReportDest altered = Altered();
    altered.Clear();
    EXPECT_EQ(FieldsOf(altered), s_defaults);
}

TEST(CReportDestTest, CopiesAndAssignTakeEveryFieldButNoSnapshots)
{
    CReportDest source = Altered();
    source.PushUndo();
    CReportDest copy(source);
    EXPECT_EQ(FieldsOf(copy), FieldsOf(source));
    EXPECT_EQ(copy.GetUndoCount(), 0u);
    CReportDest assigned;
    assigned.Assign(source);
    EXPECT_EQ(FieldsOf(assigned), FieldsOf(source));
    CReportDest other;
    other = source;
    EXPECT_EQ(FieldsOf(other), FieldsOf(source));
    EXPECT_EQ(other.GetUndoCount(), 0u);

    source.SetFileFromPath(CStr(L"/new/N*.PDF"));
    EXPECT_EQ(source.GetFileSpec().GetPath(), L"/new/N*.PDF");
    source.SetFile(CFileSpec(L"/other/O.XML"));
    EXPECT_EQ(source.GetFileSpec().GetPath(), L"/other/O.XML");
    EXPECT_EQ(copy.GetFileSpec().GetPath(), L"/old/Keep.TXT");
}

TEST(CReportDestTest, WritesTheCurrentVersionByteForByte)
{
    CReportDest fresh;
    EXPECT_EQ(Written(fresh), s_sDefaults);
    EXPECT_EQ(fresh.GetSize(), s_sDefaults.size());

    CReportDest full(CReportDest::eDestFile, CFileSpec(L"/data/reports/Run*.XLS"), 1, 3,
                     CReportDest::eFileTxt, 1);
    full.m_eContent = 2;
    EXPECT_EQ(Written(full), s_sV6);
    EXPECT_EQ(full.GetSize(), s_sV6.size());

    // Read back, it equals the record in all seven fields.
    CReportDest back;
    ASSERT_NE(ReadInto(back, s_sV6), 0);
    EXPECT_EQ(FieldsOf(back), FieldsOf(full));
    EXPECT_EQ(back.GetStoredVersion(), 6);
}

TEST(CReportDestTest, ReadsEveryVersionKeepingWhatAnOlderOneLacks)
{
    std::wstring const sRun = L"/data/reports/Run*.XLS";
    // Read over an altered record: report 1, export 1, printer, 8 copies, PDF, content 1.
    struct SCase
    {
        char const* m_pszName;
        std::string const& m_sImage;
        SFields m_want;
    } const cases[] = {
        {"6", s_sV6, {1, 1, CReportDest::eDestFile, sRun, 3, CReportDest::eFileTxt, 2}},
        {"5", s_sV5, {1, 1, CReportDest::eDestPrinter, sRun, 7, CReportDest::eFileXml, 1}},
        {"4", s_sV4, {1, 1, CReportDest::eDestFile, sRun, 4, CReportDest::eFilePdf, 1}},
        {"3, its text dropped",
         s_sV3,
         {1, 1, CReportDest::eDestFile, sRun, 5, CReportDest::eFilePdf, 1}},
        {"2", s_sV2, {1, 1, CReportDest::eDestPrinter, sRun, 9, CReportDest::eFilePdf, 1}},
        // Report active 0 and one copy, whatever the record held.
        {"1", s_sV1, {0, 1, CReportDest::eDestFile, sRun, 1, CReportDest::eFilePdf, 1}},
        {"1 with the old path form",
         s_sV1OldPath,
         {0, 1, CReportDest::eDestFile, L"/data/caf\u00e9/R*.RPT", 1, CReportDest::eFilePdf, 1}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CReportDest d = Altered();
        std::istringstream is(c.m_sImage);
        EXPECT_NE(d.Read(is), 0);
        EXPECT_EQ(FieldsOf(d), c.m_want);
        // The whole image was taken, nothing more.
        EXPECT_EQ(is.tellg(), static_cast<std::streamoff>(c.m_sImage.size()));
    }
}

TEST(CReportDestTest, DamagedOrShortImagesAreRefusedAndLeaveTheDefaults)
{
    struct SCase
    {
        char const* m_pszName;
        std::string m_sImage;
    };
    std::vector<SCase> cases = {
        {"version 7", s_sV7},
        {"version 0", s_sV0},
        {"empty", std::string()},
        {"a text longer than any record", s_sHugeText},
        {"version 3 with its dropped text cut", s_sV3TextShort},
    };
    // Every image of this version and of version 1 cut anywhere before its end.
    for (std::size_t n = 1; n < s_sV6.size(); ++n)
        cases.push_back({"version 6 cut", s_sV6.substr(0, n)});
    for (std::size_t n = 1; n < s_sV1.size(); ++n)
        cases.push_back({"version 1 cut", s_sV1.substr(0, n)});
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.m_pszName << ", " << c.m_sImage.size() << " bytes");
        CReportDest d = Altered();
        EXPECT_EQ(ReadInto(d, c.m_sImage), 0);
        EXPECT_EQ(FieldsOf(d), s_defaults);
    }

    // A stream that has failed already gives nothing either.
    CReportDest d = Altered();
    std::istringstream is(s_sV6);
    is.setstate(std::ios::failbit);
    EXPECT_EQ(d.Read(is), 0);
    EXPECT_EQ(FieldsOf(d), s_defaults);
}

TEST(CReportDestTest, UndoSnapshotComesBackWhole)
{
    CReportDest d = Altered();
    d.PushUndo();
    d.Clear();
    d.RestoreUndo();
    EXPECT_EQ(FieldsOf(d), FieldsOf(Altered()));
}
} // namespace
