// The folder attribute cache over real container files and its SQLite database.
#include "containertest.h"
#include "dblockholder.h"
#include "dirattrcache.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class AttrCacheTest : public ::testing::Test
{
protected:
    void TearDown() override { CDirAttrCache::SetBusyWait(nullptr); }

    CFileSpec Path(std::wstring const& sName) const
    {
        return CFileSpec(CStr(m_Dir.Folder() + sName));
    }
    std::string Db() const { return (m_Dir.Path() / "VTRDIR.DB3").string(); }

    // A document file with a display name (4), a creator (0) and a status (3).
    void MakeDocument(std::wstring const& sName, std::wstring const& sDisplay,
                      std::int64_t tSeconds, std::wstring const& sStatus = L"256")
    {
        {
            CFileSpec const path = Path(sName);
            CSubsetFile file(nullptr, path, SSubsetKey{}, 2);
            ASSERT_TRUE(file.IsValid());
            file.SetAttribute(4, CStr(sDisplay));
            file.SetAttribute(0, CStr(L"4175"));
            file.SetAttribute(3, CStr(sStatus));
            CBlobPart part(1401, "data");
            ASSERT_EQ(file.WriteSubset(&part), 1);
            file.Commit();
        }
        SetTime(sName, tSeconds);
    }
    void SetTime(std::wstring const& sName, std::int64_t tSeconds)
    {
        fs::path const p = m_Dir.Path() / fs::path(sName);
        auto const t = std::chrono::file_clock::from_sys(
            std::chrono::sys_seconds(std::chrono::seconds(tSeconds)));
        fs::last_write_time(p, t);
    }
    // The folder's time too, so that a test need not wait for the clock to move on.
    void SetFolderTime(std::int64_t tSeconds)
    {
        fs::last_write_time(m_Dir.Path(),
                            std::chrono::file_clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(tSeconds))));
    }

    std::vector<SFileListRow> List(CDirAttrCache& cache)
    {
        std::vector<SFileListRow> rows;
        EXPECT_EQ(cache.RefreshIfFolderExists(rows, {}, {}), 0);
        return rows;
    }

    // Rows of one table straight from the database: "name|id|value" or "name|time".
    std::multiset<std::string> Rows(char const* pszSql) { return DatabaseRows(Db(), pszSql); }
    void ExecSql(char const* pszSql)
    {
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(Db().c_str(), &pDb), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(pDb, pszSql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(pDb);
    }

    CTempDir m_Dir;
    CTestFileManager m_Owner;
};

std::vector<std::wstring> Names(std::vector<SFileListRow> const& rows)
{
    std::vector<std::wstring> out;
    for (SFileListRow const& row : rows)
        out.push_back(row.m_sFileName.Text());
    return out;
}

TEST_F(AttrCacheTest, ListingGivesEveryDocumentsAttributesThroughTheDatabase)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000, L"16");
    MakeDocument(L"b.smp", L"Beta", 1700000100, L"512");
    PutFileBytes((m_Dir.Path() / "notes.txt").string(), "not a container");
    PutFileBytes((m_Dir.Path() / "CACHE.VTR").string(), "old cache");
    fs::create_directory(m_Dir.Path() / "sub.smp");

    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    ASSERT_TRUE(cache.IsValid());
    std::vector<SFileListRow> const rows = List(cache);
    ASSERT_EQ(Names(rows), (std::vector<std::wstring>{L"a.smp", L"b.smp"}));
    EXPECT_EQ(rows[0].m_sDisplayName, CStr(L"Alpha"));
    EXPECT_EQ(rows[0].m_sCreator, CStr(L"4175"));
    EXPECT_EQ(rows[0].m_tWriteTime, 1700000000);
    EXPECT_EQ(rows[0].m_uwNumber, 16);
    EXPECT_EQ(rows[1].m_uwNumber, 512);
    EXPECT_EQ(cache.GetAttributeText(Path(L"b.smp"), 4), CStr(L"Beta"));
    EXPECT_EQ(cache.GetCachedTime(Path(L"b.smp")), 1700000100);

    EXPECT_EQ(Rows("SELECT FileName, AttributeID, Value FROM Attributes"),
              (std::multiset<std::string>{"a.smp|0|4175", "a.smp|3|16", "a.smp|4|Alpha",
                                          "b.smp|0|4175", "b.smp|3|512", "b.smp|4|Beta"}));
    EXPECT_EQ(Rows("SELECT FileName, TimeStamp FROM LastModified"),
              (std::multiset<std::string>{"a.smp|1700000000", "b.smp|1700000100"}));

    // A second cache of the folder takes everything from the database and opens nothing.
    CDirAttrCache again(&m_Owner, Path(L"x.smp"), {});
    std::vector<SFileListRow> const second = List(again);
    EXPECT_EQ(again.GetFilesRead(), 0u);
    ASSERT_EQ(Names(second), Names(rows));
    EXPECT_EQ(second[1].m_sDisplayName, CStr(L"Beta"));
}

TEST_F(AttrCacheTest, OnlyAChangedFileIsRescanned)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    MakeDocument(L"b.smp", L"Beta", 1700000000);
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    List(cache);
    EXPECT_EQ(cache.GetFilesRead(), 2u);

    // Both change on disk, but only a's write time moves: b keeps its cached text.
    MakeDocument(L"a.smp", L"Alpha 2", 1700000500);
    MakeDocument(L"b.smp", L"Beta 2", 1700000000);
    SetFolderTime(1700000600);
    std::vector<SFileListRow> const rows = List(cache);
    EXPECT_EQ(cache.GetFilesRead(), 1u);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].m_sDisplayName, CStr(L"Alpha 2"));
    EXPECT_EQ(rows[0].m_tWriteTime, 1700000500);
    EXPECT_EQ(rows[1].m_sDisplayName, CStr(L"Beta"));
    EXPECT_EQ(Rows("SELECT TimeStamp FROM LastModified WHERE FileName = 'a.smp'"),
              (std::multiset<std::string>{"1700000500"}));

    // Nothing changed: the load does nothing and the rescan opens nothing.
    EXPECT_EQ(cache.LoadAll(), 0);
    List(cache);
    EXPECT_EQ(cache.GetFilesRead(), 0u);
}

TEST_F(AttrCacheTest, DeletedFileLosesItsAttributeRowsAtTheNextLoad)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    MakeDocument(L"gone.smp", L"Gone", 1700000000);
    {
        CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
        List(cache);
    }
    fs::remove(m_Dir.Path() / "gone.smp");
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    EXPECT_EQ(cache.GetStale(), 3);
    EXPECT_EQ(Names(List(cache)), (std::vector<std::wstring>{L"a.smp"}));
    EXPECT_EQ(Rows("SELECT DISTINCT FileName FROM Attributes"),
              (std::multiset<std::string>{"a.smp"}));
    // Its time stamp row stays, as the load leaves LastModified alone.
    EXPECT_EQ(Rows("SELECT FileName FROM LastModified"),
              (std::multiset<std::string>{"a.smp", "gone.smp"}));
}

// A new cache loads the database, and its first listing loads it again only when the
// folder or the database changed in between: what another program wrote is read.
TEST_F(AttrCacheTest, AListingAfterTheLoadReadsWhatAnotherProgramWroteMeanwhile)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    MakeDocument(L"b.smp", L"Beta", 1700000000);
    {
        CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
        List(cache);
    }
    // The folder's time alone would not tell: it stays the same throughout.
    SetFolderTime(1700000100);
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    ExecSql("UPDATE Attributes SET Value = 'Other' WHERE FileName = 'b.smp' AND AttributeID = 4");
    SetFolderTime(1700000100);
    std::vector<SFileListRow> rows = List(cache);
    EXPECT_EQ(cache.GetFilesRead(), 0u);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].m_sDisplayName, CStr(L"Other"));

    // A file gone between the load and the listing is dropped by either.
    SetFolderTime(1700000100);
    CDirAttrCache again(&m_Owner, Path(L"x.smp"), {});
    fs::remove(m_Dir.Path() / "a.smp");
    SetFolderTime(1700000100);
    EXPECT_EQ(Names(List(again)), (std::vector<std::wstring>{L"b.smp"}));
    EXPECT_EQ(again.GetStale(), 3);
    EXPECT_EQ(Rows("SELECT DISTINCT FileName FROM Attributes"),
              (std::multiset<std::string>{"b.smp"}));
}

// The load asks the folder once which files exist; a link whose target is gone, like any
// name the path layer must take apart, is still looked at one by one.
TEST_F(AttrCacheTest, ALoadTellsExistingFilesFromLinksToNothing)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    MakeDocument(L"link.smp", L"Link", 1700000000);
    MakeDocument(L"with space.smp", L"Spaced", 1700000000);
    MakeDocument(L"nodot", L"No extension", 1700000000);
    {
        CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
        EXPECT_EQ(Names(List(cache)),
                  (std::vector<std::wstring>{L"a.smp", L"link.smp", L"with space.smp"}));
    }
    ExecSql("INSERT INTO Attributes VALUES ('nodot', 4, 'x'), ('ghost.smp', 4, 'Ghost')");
    ExecSql("INSERT INTO LastModified VALUES ('nodot', 1700000000), ('ghost.smp', 1700000000)");
    fs::remove(m_Dir.Path() / "link.smp");
    fs::create_symlink(m_Dir.Path() / "missing.smp", m_Dir.Path() / "link.smp");
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    EXPECT_EQ(cache.GetStale(), 3);
    EXPECT_EQ(Rows("SELECT DISTINCT FileName FROM Attributes"),
              (std::multiset<std::string>{"a.smp", "with space.smp"}));
    EXPECT_EQ(Names(List(cache)), (std::vector<std::wstring>{L"a.smp", L"with space.smp"}));
}

TEST_F(AttrCacheTest, ALoadJoinsEveryAttributeRowOfAFileWithItsEarliestTimeStamp)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    MakeDocument(L"b.smp", L"Beta", 1700000100);
    {
        CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
        List(cache);
    }
    // What another program may leave: a second time stamp of one file, a row added later
    // and a time stamp of a file with no attributes.
    ExecSql("INSERT INTO LastModified VALUES ('a.smp', 1699999000), ('c.smp', 1700000000)");
    ExecSql("INSERT INTO Attributes VALUES ('a.smp', 1, 'Added')");
    MakeDocument(L"c.smp", L"Gamma", 1700000000);
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    EXPECT_EQ(cache.GetCachedTime(Path(L"a.smp")), 1699999000);
    EXPECT_EQ(cache.GetCachedTime(Path(L"b.smp")), 1700000100);
    EXPECT_EQ(cache.GetCachedTime(Path(L"c.smp")), 0);
    CFAttrGroup group;
    ASSERT_TRUE(cache.GetAttributes(Path(L"a.smp"), group));
    std::vector<std::pair<std::int16_t, std::wstring>> attributes;
    for (std::uint16_t uw = 0; uw < group.GetCount(); ++uw)
        attributes.emplace_back(group.GetIdAt(uw), group.GetTextAt(uw).Text());
    EXPECT_EQ(attributes, (std::vector<std::pair<std::int16_t, std::wstring>>{
                              {0, L"4175"}, {1, L"Added"}, {3, L"256"}, {4, L"Alpha"}}));
    std::vector<SFileListRow> const rows = List(cache);
    ASSERT_EQ(Names(rows), (std::vector<std::wstring>{L"a.smp", L"b.smp", L"c.smp"}));
    EXPECT_EQ(rows[2].m_sDisplayName, CStr(L"Gamma"));
    EXPECT_EQ(cache.GetFilesRead(), 2u);
}

TEST_F(AttrCacheTest, NamesWithQuotesApostrophesAndStarsAreListed)
{
    struct SCase
    {
        std::wstring sName;
        char const* pszStored; // null: kept in memory only
    };
    SCase const cases[] = {
        {L"it's.smp", "it*s.smp"},
        {L"say \"hi\".smp", "say \"hi\".smp"},
        {L"x'); DROP TABLE Attributes; --.smp", "x*); DROP TABLE Attributes; --.smp"},
        {L"it*s.smp", nullptr}, // would read back as "it's.smp"
        {L"why?.smp", nullptr},
        {L"Case.smp", "Case.smp"},
        {L"CASE.smp", "CASE.smp"}, // a different file here
    };
    for (SCase const& c : cases)
        if (c.pszStored)
            MakeDocument(c.sName, L"T " + c.sName, 1700000000);
        else // the path layer takes these names for patterns; written past it
            PutFileBytes((m_Dir.Path() / fs::path(c.sName)).string(), "some bytes");
    {
        CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
        std::vector<SFileListRow> const rows = List(cache);
        EXPECT_EQ(rows.size(), std::size(cases));
        for (SCase const& c : cases)
        {
            if (c.pszStored)
            {
                EXPECT_EQ(cache.GetAttributeText(Path(c.sName), 4), CStr(L"T " + c.sName))
                    << c.sName;
            }
        }
        std::vector<std::wstring> const names = Names(rows);
        EXPECT_NE(std::find(names.begin(), names.end(), L"it*s.smp"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), L"why?.smp"), names.end());
    }
    std::multiset<std::string> expected;
    for (SCase const& c : cases)
        if (c.pszStored)
            expected.insert(c.pszStored);
    EXPECT_EQ(Rows("SELECT FileName FROM LastModified"), expected);

    // Read back from the database: the apostrophe returns and nothing needs opening.
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    EXPECT_EQ(cache.GetAttributeText(Path(L"it's.smp"), 4), CStr(L"T it's.smp"));
    EXPECT_EQ(cache.GetAttributeText(Path(L"x'); DROP TABLE Attributes; --.smp"), 4),
              CStr(L"T x'); DROP TABLE Attributes; --.smp"));
    EXPECT_EQ(cache.GetCachedTime(Path(L"it*s.smp")), 0);
    EXPECT_EQ(List(cache).size(), std::size(cases));
    EXPECT_EQ(cache.GetFilesRead(), 0u);
}

TEST_F(AttrCacheTest, RowsOfAttributeFiveAreIgnoredAndFiltersApply)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000, L"256");
    MakeDocument(L"b.smp", L"Beta", 1700000000, L"512");
    {
        CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
        List(cache);
    }
    ExecSql("INSERT INTO Attributes VALUES ('a.smp', 5, 'ignored')");
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    EXPECT_EQ(cache.GetAttributeText(Path(L"a.smp"), 5), CStr());

    struct SCase
    {
        std::vector<SFileAttribute> inclusion, exclusion;
        std::vector<std::wstring> names;
    };
    SCase const cases[] = {
        {{}, {}, {L"a.smp", L"b.smp"}},
        {{SFileAttribute(4, L"Beta")}, {}, {L"b.smp"}},
        {{SFileAttribute(4, L"")}, {SFileAttribute(4, L"Alpha")}, {L"b.smp"}},
        {{}, {SFileAttribute(0, L"")}, {}},
        {{SFileAttribute(4, L"Nobody")}, {}, {}},
    };
    for (SCase const& c : cases)
    {
        std::vector<SFileListRow> rows;
        EXPECT_EQ(cache.Refresh(rows, c.inclusion, c.exclusion), 0);
        EXPECT_EQ(Names(rows), c.names);
    }
}

TEST_F(AttrCacheTest, CommitAndSetAttributesReachTheDatabase)
{
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    CSubsetFile file(nullptr, Path(L"a.smp"), SSubsetKey{}, 1);
    cache.StoreFileAttributes(Path(L"a.smp"), file.GetAttributes(), 1700000000);
    cache.SetAttributes(Path(L"a.smp"), {SFileAttribute(9, L"note")});
    EXPECT_EQ(cache.GetAttributeText(Path(L"a.smp"), 9), CStr(L"note"));
    EXPECT_EQ(Rows("SELECT Value FROM Attributes WHERE AttributeID = 9"),
              (std::multiset<std::string>{"note"}));
}

// SQLite's count of committed changes, from the database's header.
std::uint32_t ChangeCounter(std::string const& sDb)
{
    std::string const bytes = FileBytes(sDb);
    if (bytes.size() < 28)
        return 0;
    std::uint32_t ul = 0;
    for (int i = 24; i < 28; ++i)
        ul = (ul << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return ul;
}

TEST_F(AttrCacheTest, ARescanStoresManyFilesPerTransactionAndEachFileWhole)
{
    // The third file's time stamp is refused: its attribute rows go with it, the others stay.
    std::vector<std::wstring> asNames;
    for (int i = 0; i < 150; ++i)
    {
        asNames.push_back(L"d" + std::to_wstring(1000 + i) + L".smp");
        MakeDocument(asNames.back(), L"Doc", 1700000000 + i);
    }
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    ASSERT_TRUE(cache.IsValid());
    ExecSql("CREATE TRIGGER refuse AFTER INSERT ON LastModified WHEN NEW.FileName = 'd1002.smp' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    std::uint32_t const ulBefore = ChangeCounter(Db());
    std::vector<SFileListRow> const rows = List(cache);
    EXPECT_EQ(cache.GetFilesRead(), 150u);
    EXPECT_EQ(rows.size(), 150u);
    EXPECT_LE(ChangeCounter(Db()) - ulBefore, 2u) << "a transaction per hundred files";
    EXPECT_TRUE(Rows("SELECT FileName FROM Attributes WHERE FileName = 'd1002.smp'").empty());
    EXPECT_EQ(Rows("SELECT FileName FROM LastModified").size(), 149u);
    EXPECT_EQ(Rows("SELECT FileName FROM Attributes").size(), 149u * 3);
}

TEST_F(AttrCacheTest, MissingFolderGivesAnInvalidCache)
{
    CFileSpec const path(CStr(m_Dir.Folder() + L"none/x.smp"));
    CDirAttrCache cache(&m_Owner, path, {});
    EXPECT_FALSE(cache.IsValid());
    std::vector<SFileListRow> rows;
    EXPECT_EQ(cache.RefreshIfFolderExists(rows, {}, {}), 1);
    EXPECT_EQ(cache.Refresh(rows, {}, {}), 5);
}

TEST_F(AttrCacheTest, DamagedDatabaseFailsCleanlyAndIsStartedAfresh)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    std::string garbage(8192, '\x5A');
    garbage.replace(0, 16, "SQLite format 3");
    for (std::string const& bytes : {garbage, std::string(4096, '\0') + "x", std::string("junk")})
    {
        PutFileBytes(Db(), bytes);
        CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
        EXPECT_FALSE(cache.IsValid());
        std::vector<SFileListRow> rows;
        EXPECT_EQ(cache.Refresh(rows, {}, {}), 5);
        EXPECT_TRUE(rows.empty());
        EXPECT_FALSE(fs::exists(Db()));

        CDirAttrCache fresh(&m_Owner, Path(L"x.smp"), {});
        EXPECT_TRUE(fresh.IsValid());
        EXPECT_EQ(Names(List(fresh)), (std::vector<std::wstring>{L"a.smp"}));
    }
}

// The load joins the two tables in memory where the database is the cache's own; wherever
// it does, it must give the rows of SQLite's ordered join, row for row.
TEST_F(AttrCacheTest, TheJoinInMemoryGivesTheRowsOfTheOrderedJoin)
{
    {
        // The cache of the empty folder makes the database.
        CDirAttrCache make(&m_Owner, Path(L"x.smp"), {});
    }
    // The tables as the cache made them, for a database of another text encoding.
    std::vector<std::string> schema;
    for (std::string const& sSql : Rows("SELECT sql FROM sqlite_master WHERE type = 'table'"))
        schema.push_back(sSql);
    ASSERT_EQ(schema.size(), 2u);

    struct SCase
    {
        char const* pszWhat;
        char const* pszSql; // run on the emptied tables
        bool fInMemory;
        bool fUtf16 = false;
    };
    SCase const cases[] = {
        {"a file's rows apart and out of order",
         "INSERT INTO Attributes VALUES ('b.smp', 4, 'B'), ('a.smp', 9, 'nine'), "
         "('c.smp', 0, '4175'), ('a.smp', 0, '4170'), ('b.smp', 0, '4175'), ('a.smp', 3, '16');"
         "INSERT INTO LastModified VALUES ('c.smp', 3), ('a.smp', 1), ('b.smp', 2)",
         true},
        {"names of quotes, stars, spaces and other scripts, names that begin others",
         "INSERT INTO Attributes VALUES ('it*s.smp', 4, 'x'), ('say \"hi\".smp', 4, 'y'), "
         "('with space.smp', 4, 'z'), ('caf\xc3\xa9.smp', 4, 'e'), ('\xe6\x97\xa5.smp', 4, 'j'), "
         "('Z.smp', 4, 'upper'), ('a', 4, 'short'), ('a.smp', 4, 'mid'), ('a.smp2', 4, 'long'), "
         "('x*); DROP TABLE Attributes; --.smp', 4, 'q'), ('sample 10.smp', 4, 'ten'), "
         "('sample 1.smp', 4, 'one'), ('sample 2.smp', 4, 'two'), ('sample 1', 4, 'bare');"
         "INSERT INTO LastModified SELECT DISTINCT FileName, 7 FROM Attributes",
         true},
        {"files with one table's rows only",
         "INSERT INTO Attributes VALUES ('only attributes.smp', 4, 'a'), ('both.smp', 4, 'b');"
         "INSERT INTO LastModified VALUES ('only stamp.smp', 5), ('both.smp', 6), ('zz.smp', 1)",
         true},
        {"a file of several time stamps of every kind",
         "INSERT INTO Attributes VALUES ('a.smp', 4, 'A'), ('a.smp', 0, '4175'), ('b.smp', 4, 'B');"
         "INSERT INTO LastModified VALUES ('a.smp', 1700000000), ('a.smp', -5), ('a.smp', NULL), "
         "('a.smp', 'soon'), ('a.smp', '1699999999'), ('a.smp', 2.5), ('b.smp', 1)",
         true},
        {"ids of every range and values of every kind",
         "INSERT INTO Attributes VALUES ('a.smp', 5, 'five'), ('a.smp', -3, 'minus'), "
         "('a.smp', 40000, 'wide'), ('a.smp', 0, NULL), ('a.smp', 1, 42), ('a.smp', 2, ''), "
         "('a.smp', 6, 1.25), ('a.smp', 7, X'4142'), ('a.smp', '8', 'text id of digits');"
         "INSERT INTO LastModified VALUES ('a.smp', 1)",
         true},
        {"no rows at all", "", true},
        {"a name that is no text",
         "INSERT INTO Attributes VALUES ('a.smp', 4, 'A'), (X'622E736D70', 4, 'blob');"
         "INSERT INTO LastModified VALUES ('a.smp', 1), (X'622E736D70', 1)",
         false},
        {"an id that is no integer",
         "INSERT INTO Attributes VALUES ('a.smp', 4, 'A'), ('a.smp', 'x', 'text'), "
         "('a.smp', 2.5, 'real'), ('a.smp', NULL, 'none');"
         "INSERT INTO LastModified VALUES ('a.smp', 1)",
         false},
        {"a time stamp's name that is no text",
         "INSERT INTO Attributes VALUES ('a.smp', 4, 'A');"
         "INSERT INTO LastModified VALUES ('a.smp', 1), (X'612E736D70', 2)",
         false},
        {"an index of another program's",
         "CREATE INDEX ByName ON Attributes (FileName);"
         "INSERT INTO Attributes VALUES ('a.smp', 4, 'A'), ('a.smp', 0, '4175');"
         "INSERT INTO LastModified VALUES ('a.smp', 1)",
         false},
        {"a database in UTF-16",
         "INSERT INTO Attributes VALUES ('caf\xc3\xa9.smp', 4, 'e'), ('cafz.smp', 4, 'z');"
         "INSERT INTO LastModified VALUES ('caf\xc3\xa9.smp', 1), ('cafz.smp', 1)",
         false, true},
    };
    auto read = [](sqlite3* pDb, CDirAttrCache::EJoin eJoin, bool& fInMemory)
    {
        std::vector<std::string> out;
        EXPECT_EQ(CDirAttrCache::ReadJoinedRows(
                      pDb, eJoin,
                      [&out](CDirAttrCache::SJoinedRow const& row)
                      {
                          out.push_back(
                              std::string(row.m_sFileName) + "|" + std::to_string(row.m_iId) + "|" +
                              std::string(row.m_sValue) + "|" + std::to_string(row.m_iTimeStamp));
                      },
                      &fInMemory),
                  SQLITE_DONE);
        return out;
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        std::string const sDb = (m_Dir.Path() / (c.fUtf16 ? "utf16.db3" : "VTRDIR.DB3")).string();
        sqlite3* pDb = nullptr;
        ASSERT_EQ(sqlite3_open(sDb.c_str(), &pDb), SQLITE_OK);
        if (c.fUtf16)
        {
            ASSERT_EQ(sqlite3_exec(pDb, "PRAGMA encoding = 'UTF-16le'", nullptr, nullptr, nullptr),
                      SQLITE_OK);
            for (std::string const& sSql : schema)
                ASSERT_EQ(sqlite3_exec(pDb, sSql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        ASSERT_EQ(sqlite3_exec(pDb,
                               "DROP INDEX IF EXISTS ByName; DELETE FROM Attributes; "
                               "DELETE FROM LastModified",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(pDb, c.pszSql, nullptr, nullptr, nullptr), SQLITE_OK);
        bool fInMemory = !c.fInMemory;
        bool fOrderedInMemory = true;
        std::vector<std::string> const joined =
            read(pDb, CDirAttrCache::EJoin::eInMemory, fInMemory);
        std::vector<std::string> const ordered =
            read(pDb, CDirAttrCache::EJoin::eOrdered, fOrderedInMemory);
        EXPECT_EQ(fInMemory, c.fInMemory);
        EXPECT_FALSE(fOrderedInMemory);
        EXPECT_EQ(joined, ordered);
        EXPECT_EQ(joined.empty(), *c.pszSql == '\0');
        sqlite3_close(pDb);
    }
}

CLockHolder* g_pHolder = nullptr;
int g_iWaits = 0;
int g_iReleaseAfter = 0;

void CountingWait(int iMilliseconds)
{
    EXPECT_EQ(iMilliseconds, 100);
    if (++g_iWaits == g_iReleaseAfter && g_pHolder)
        g_pHolder->Release();
}

TEST_F(AttrCacheTest, BusyDatabaseIsRetriedUntilTheOtherProcessLetsGo)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    CLockHolder holder(Db());
    ASSERT_TRUE(holder.IsHeld());
    g_pHolder = &holder;
    g_iWaits = 0;
    g_iReleaseAfter = 3;
    CDirAttrCache::SetBusyWait(CountingWait);
    std::vector<SFileListRow> const rows = List(cache);
    g_pHolder = nullptr;
    EXPECT_EQ(g_iWaits, 3);
    EXPECT_EQ(holder.m_iExit, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Rows("SELECT FileName, TimeStamp FROM LastModified"),
              (std::multiset<std::string>{"a.smp|1700000000"}));
}

TEST_F(AttrCacheTest, BusyDatabaseGivesUpAfterFiveHundredWaits)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    CDirAttrCache cache(&m_Owner, Path(L"x.smp"), {});
    CLockHolder holder(Db());
    ASSERT_TRUE(holder.IsHeld());
    g_pHolder = nullptr;
    g_iWaits = 0;
    CDirAttrCache::SetBusyWait(CountingWait);
    std::vector<SFileListRow> const rows = List(cache);
    // The write transaction never began: one statement, 500 waits; the file is still listed.
    EXPECT_EQ(g_iWaits, 500);
    EXPECT_EQ(rows.size(), 1u);
    holder.Release();
    EXPECT_EQ(Rows("SELECT FileName FROM LastModified"), (std::multiset<std::string>{}));
}
} // namespace
