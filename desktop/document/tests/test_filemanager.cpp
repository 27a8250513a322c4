// The open-file manager on a temporary data folder of real container files: sharing,
// refusals, read-only and exclusive files, listings through the SQLite cache, and a
// second process that holds the cache database busy.
#include "containertest.h"
#include "dblockholder.h"
#include "filemanager.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

namespace
{
namespace fs = std::filesystem;

// A document part as the hub sees it: answers every question alike and counts them.
class CPart : public CBaseVXI
{
public:
    explicit CPart(Hub* pHub, int iAnswer = CBaseRequest::eNotConcerned)
        : CBaseVXI(pHub), m_iAnswer(iAnswer)
    {
    }
    void OnNotify(SSubsetKey const&, CBaseRequest&) override {}
    int OnRequest(SSubsetKey const&, CBaseRequest&) override
    {
        ++m_iAsked;
        return m_iAnswer;
    }
    int m_iAnswer;
    int m_iAsked = 0;
};

class FileManagerTest : public ::testing::Test
{
protected:
    FileManagerTest()
    {
        m_Manager.SetAttributeFilters(
            {SFileAttribute(0, L"4170", 6), SFileAttribute(0, L"4175", 6)});
    }
    void TearDown() override { CDirAttrCache::SetBusyWait(nullptr); }

    CFileSpec Path(std::wstring const& sName) const
    {
        return CFileSpec(CStr(m_Dir.Folder() + sName));
    }
    CFileSpec Folder() const { return CFileSpec(CStr(m_Dir.Folder())); }
    std::string Db() const { return (m_Dir.Path() / "VTRDIR.DB3").string(); }

    // A document written by another program instance: application (0), display name (4),
    // text 9 and status (3), with a given write time.
    void MakeDocument(std::wstring const& sName, std::wstring const& sDisplay,
                      std::int64_t tSeconds, std::wstring const& sApplication = L"4175",
                      std::wstring const& sStatus = L"2")
    {
        {
            CSubsetFile file(nullptr, Path(sName), SSubsetKey{}, 2);
            ASSERT_TRUE(file.IsValid()) << fs::path(sName).string();
            file.SetAttribute(0, CStr(sApplication));
            file.SetAttribute(4, CStr(sDisplay));
            file.SetAttribute(9, CStr(L"note " + sDisplay));
            file.SetAttribute(3, CStr(sStatus));
            CBlobPart part(1401, "sample data");
            ASSERT_EQ(file.WriteSubset(&part), 1);
            file.Commit();
        }
        SetTime(m_Dir.Path() / fs::path(sName), tSeconds);
    }
    static void SetTime(fs::path const& p, std::int64_t tSeconds)
    {
        fs::last_write_time(p, std::chrono::file_clock::from_sys(
                                   std::chrono::sys_seconds(std::chrono::seconds(tSeconds))));
    }
    // The folder's time moves on too, so that no test waits for the clock.
    void TouchFolder(std::int64_t tSeconds) { SetTime(m_Dir.Path(), tSeconds); }

    std::vector<SFileListRow> List(int iExpected = 0)
    {
        std::vector<SFileListRow> rows;
        EXPECT_EQ(m_Manager.ListFileAttributes(Folder(), rows, {}, {}), iExpected);
        return rows;
    }
    static std::vector<std::wstring> Names(std::vector<SFileListRow> const& rows)
    {
        std::vector<std::wstring> out;
        for (SFileListRow const& row : rows)
            out.push_back(row.m_sFileName.Text());
        return out;
    }
    std::multiset<std::string> Rows(char const* pszSql) const { return DatabaseRows(Db(), pszSql); }

    CTempDir m_Dir;
    CFileManager m_Manager;
};

TEST_F(FileManagerTest, TwoDocumentPartsShareOneOpenFile)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    CPart first(&m_Manager), second(&m_Manager);
    CSubsetFile* pFirst = m_Manager.OpenFor(&first, Path(L"a.smp"), 1, 1);
    ASSERT_NE(pFirst, nullptr);
    CSubsetFile* pSecond = m_Manager.OpenFor(&second, Path(L"a.smp"), 1, 1);
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(pFirst->GetUseCount(), 2);
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 1u);
    // Opened again by a part that holds it: the same file, no second count.
    EXPECT_EQ(m_Manager.OpenFor(&first, Path(L"a.smp"), 1, 1), pFirst);
    EXPECT_EQ(pFirst->GetUseCount(), 2);

    // What one part writes the other reads from the same file.
    CBlobPart written(1402, "shared record", &m_Manager);
    ASSERT_EQ(pFirst->WriteSubset(&written), 1);
    CBlobPart read(1402, {}, &m_Manager);
    ASSERT_EQ(pSecond->ReadSubset(&read, false), 1);
    EXPECT_EQ(read.m_sData, "shared record");

    m_Manager.CloseFileFor(&first, pFirst);
    ASSERT_EQ(m_Manager.GetOpenFiles().GetCount(), 1u);
    EXPECT_EQ(pSecond->GetUseCount(), 1);
    EXPECT_FALSE(m_Manager.IsConnected(&first, SSubsetKey{0, Path(L"a.smp").GetPath()}));
    // A part that no longer holds the file closes nothing.
    m_Manager.CloseFileFor(&first, pSecond);
    EXPECT_EQ(pSecond->GetUseCount(), 1);
    m_Manager.CloseAllFor(&second);
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 0u);
}

TEST_F(FileManagerTest, RefusalExclusiveHoldAndReadOnlyFileGiveTheirCodes)
{
    MakeDocument(L"held.smp", L"Held", 1700000000);
    MakeDocument(L"ro.smp", L"Read only", 1700000000);
    ::chmod((m_Dir.Path() / "ro.smp").c_str(), 0444);
    fs::create_directory(m_Dir.Path() / "nocache");
    fs::create_directory(m_Dir.Path() / "nocache" / "VTRDIR.DB3"); // no database can be made
    fs::copy_file(m_Dir.Path() / "held.smp", m_Dir.Path() / "nocache" / "n.smp");

    // The holder holds both files, so that a hub question would be refused.
    CPart holder(&m_Manager);
    CSubsetFile* pHeld = m_Manager.OpenFor(&holder, Path(L"held.smp"), 1, 1);
    ASSERT_NE(pHeld, nullptr);
    CSubsetFile* pReadOnly = m_Manager.OpenFile(&holder, Path(L"ro.smp"), 1, 1, 3);
    ASSERT_NE(pReadOnly, nullptr);

    struct SCase
    {
        char const* pszWhat;
        std::wstring sName;
        int iHolderAnswer;
        bool fExclusive;
        int iMode, iKind;
        std::uint16_t uwCacheCheck;
        int iError; // 0: opens
    };
    SCase const cases[] = {
        {"holder refuses", L"held.smp", CBaseRequest::eRefuse, false, 1, 2, 1, 1000},
        {"mode 0", L"held.smp", CBaseRequest::eAccept, false, 0, 2, 1, 1000},
        {"exclusive, edit", L"held.smp", CBaseRequest::eAccept, true, 4, 2, 1, 13},
        {"exclusive, read", L"held.smp", CBaseRequest::eAccept, true, 1, 2, 1, 13},
        {"exclusive, mode 3", L"held.smp", CBaseRequest::eAccept, true, 3, 2, 1, 0},
        {"exclusive, mode 8", L"held.smp", CBaseRequest::eAccept, true, 8, 2, 1, 0},
        {"read-only, writable kind", L"ro.smp", CBaseRequest::eRefuse, false, 1, 2, 1, 13},
        {"read-only, kind 1", L"ro.smp", CBaseRequest::eRefuse, false, 1, 1, 1, 13},
        {"read-only, read-only kind", L"ro.smp", CBaseRequest::eAccept, false, 1, 3, 1, 0},
        {"no cache", L"nocache/n.smp", CBaseRequest::eAccept, false, 1, 3, 1, 1010},
        {"no cache, not asked for", L"nocache/n.smp", CBaseRequest::eAccept, false, 1, 3, 0, 0},
        {"missing file, read-only kind", L"none.smp", CBaseRequest::eAccept, false, 1, 3, 1, 2},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        holder.m_iAnswer = c.iHolderAnswer;
        holder.m_iAsked = 0;
        pHeld->SetExclusive(c.fExclusive);
        CPart requester(&m_Manager);
        CSubsetFile* pFile =
            m_Manager.OpenFile(&requester, Path(c.sName), c.iMode, c.uwCacheCheck, c.iKind);
        SSubsetKey const key{0, Path(c.sName).GetPath()};
        if (c.iError == 0)
        {
            ASSERT_NE(pFile, nullptr);
            EXPECT_TRUE(m_Manager.IsConnected(&requester, key));
            m_Manager.CloseFileFor(&requester, pFile);
        }
        else
        {
            EXPECT_EQ(pFile, nullptr);
            EXPECT_EQ(m_Manager.GetLastError(), c.iError);
            EXPECT_FALSE(m_Manager.IsConnected(&requester, key));
        }
        // The holder's files stay open for it whatever happened to the requester.
        EXPECT_EQ(pHeld->GetUseCount(), 1);
        EXPECT_EQ(pReadOnly->GetUseCount(), 1);
        EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 2u);
        if (c.sName == L"ro.smp" && c.iKind != 3)
        {
            EXPECT_EQ(holder.m_iAsked, 0); // refused before the hub is asked
        }
    }
    pHeld->SetExclusive(false);
    m_Manager.CloseAllFor(&holder);
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 0u);
}

TEST_F(FileManagerTest, AFailedOpenLeavesTheRequestersEarlierOpenAsItWas)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    CPart editor(&m_Manager), other(&m_Manager);
    SSubsetKey const key{0, Path(L"a.smp").GetPath()};
    CSubsetFile* pFile = m_Manager.OpenFor(&editor, Path(L"a.smp"), 1, 1);
    ASSERT_EQ(m_Manager.OpenFor(&other, Path(L"a.smp"), 1, 1), pFile);

    // The other part refuses the editor's move to edit mode: the editor keeps its open.
    other.m_iAnswer = CBaseRequest::eRefuse;
    EXPECT_EQ(m_Manager.OpenFor(&editor, Path(L"a.smp"), 4, 1), nullptr);
    EXPECT_EQ(m_Manager.GetLastError(), 1000);
    EXPECT_EQ(m_Manager.GetMode(&editor, key), 1);
    EXPECT_EQ(pFile->GetUseCount(), 2);

    // Held exclusively by the other part: the editor's earlier open stays too.
    other.m_iAnswer = CBaseRequest::eAccept;
    pFile->SetExclusive(true);
    EXPECT_EQ(m_Manager.OpenFor(&editor, Path(L"a.smp"), 4, 1), nullptr);
    EXPECT_EQ(m_Manager.GetLastError(), 13);
    EXPECT_EQ(m_Manager.GetMode(&editor, key), 1);
    EXPECT_EQ(pFile->GetUseCount(), 2);
    pFile->SetExclusive(false);

    m_Manager.CloseFileFor(&editor, pFile);
    ASSERT_EQ(m_Manager.GetOpenFiles().GetCount(), 1u);
    EXPECT_EQ(pFile->GetUseCount(), 1);
    m_Manager.CloseFileFor(&other, pFile);
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 0u);
}

TEST_F(FileManagerTest, ListingGivesEveryDocumentsAttributesThroughTheCache)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000, L"4175", L"2");
    MakeDocument(L"b.smp", L"Beta", 1700000100, L"4170", L"16");
    MakeDocument(L"c.smp", L"Other", 1700000200, L"Someone else", L"1");
    PutFileBytes((m_Dir.Path() / "notes.txt").string(), "no container");
    // Opening a pipe would wait for a writer for ever; the listing never opens one.
    ASSERT_EQ(::mkfifo((m_Dir.Path() / "pipe.smp").c_str(), 0644), 0);

    std::vector<SFileListRow> const rows = List();
    ASSERT_EQ(Names(rows), (std::vector<std::wstring>{L"a.smp", L"b.smp"}));
    EXPECT_EQ(rows[1].m_sFolder, CStr(m_Dir.Folder()));
    EXPECT_EQ(rows[1].m_sDisplayName, CStr(L"Beta"));
    EXPECT_EQ(rows[1].m_sCreator, CStr(L"4170"));
    EXPECT_EQ(rows[1].m_sText9, CStr(L"note Beta"));
    EXPECT_EQ(rows[1].m_tWriteTime, 1700000100);
    EXPECT_EQ(rows[1].m_uwNumber, 16);
    EXPECT_EQ(Rows("SELECT FileName, Value FROM Attributes WHERE AttributeID = 4"),
              (std::multiset<std::string>{"a.smp|Alpha", "b.smp|Beta", "c.smp|Other"}));

    // A required application lists its files too; an excluded one hides them.
    std::vector<SFileListRow> more;
    EXPECT_EQ(m_Manager.ListFileAttributes(Folder(), more, {SFileAttribute(0, L"Someone else")},
                                           {SFileAttribute(0, L"4170")}),
              0);
    EXPECT_EQ(Names(more), (std::vector<std::wstring>{L"a.smp", L"c.smp"}));

    EXPECT_EQ(m_Manager.GetCachedAttribute(Path(L"b.smp"), 4), CStr(L"Beta"));
    EXPECT_EQ(m_Manager.GetCachedFileTime(Path(L"b.smp")), 1700000100);
    EXPECT_EQ(m_Manager.GetCachedFileTime(Path(L"none.smp")), 0);
    std::vector<SFileAttribute> attributes;
    m_Manager.GetCachedAttributes(Path(L"a.smp"), attributes);
    EXPECT_EQ(attributes.size(), 4u);
    EXPECT_TRUE(m_Manager.SetCachedAttribute(Path(L"a.smp"), 9, CStr(L"checked")));
    EXPECT_EQ(Rows("SELECT Value FROM Attributes WHERE FileName = 'a.smp' AND AttributeID = 9"),
              (std::multiset<std::string>{"checked"}));

    // Without a cache: empty, unchanged, zero, false and 1.
    CFileSpec const nowhere(CStr(m_Dir.Folder() + L"none/x.smp"));
    EXPECT_EQ(m_Manager.GetCachedAttribute(nowhere, 4), CStr());
    attributes.assign(1, SFileAttribute(4, L"kept"));
    m_Manager.GetCachedAttributes(nowhere, attributes);
    EXPECT_EQ(attributes.size(), 1u);
    EXPECT_EQ(m_Manager.GetCachedFileTime(nowhere), 0);
    EXPECT_FALSE(m_Manager.SetCachedAttribute(nowhere, 4, CStr(L"x")));
    std::vector<SFileListRow> none(1);
    EXPECT_EQ(m_Manager.ListFileAttributes(nowhere, none, {}, {}), 1);
    EXPECT_EQ(none.size(), 1u);
}

TEST_F(FileManagerTest, OnlyAChangedFileIsRescannedAndADeletedOneLosesItsRows)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    MakeDocument(L"b.smp", L"Beta", 1700000000);
    MakeDocument(L"gone.smp", L"Gone", 1700000000);
    MakeDocument(L"quick.smp", L"Quick", 1700000000);
    TouchFolder(1700000000);
    List();
    CDirAttrCache* pCache = m_Manager.GetDirectoryCache(Folder());
    ASSERT_NE(pCache, nullptr);
    EXPECT_EQ(pCache->GetFilesRead(), 4u);

    // Another instance rewrites b; nothing else changes.
    MakeDocument(L"b.smp", L"Beta 2", 1700000500);
    TouchFolder(1700000500);
    std::vector<SFileListRow> rows = List();
    EXPECT_EQ(pCache->GetFilesRead(), 1u);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].m_sDisplayName, CStr(L"Beta 2"));
    EXPECT_EQ(Rows("SELECT TimeStamp FROM LastModified WHERE FileName = 'b.smp'"),
              (std::multiset<std::string>{"1700000500"}));

    // The load finds the file gone: its attribute rows go, its time stamp row stays.
    fs::remove(m_Dir.Path() / "gone.smp");
    TouchFolder(1700000600);
    rows = List();
    EXPECT_EQ(Names(rows), (std::vector<std::wstring>{L"a.smp", L"b.smp", L"quick.smp"}));
    EXPECT_EQ(pCache->GetFilesRead(), 0u);
    EXPECT_EQ(Rows("SELECT DISTINCT FileName FROM Attributes"),
              (std::multiset<std::string>{"a.smp", "b.smp", "quick.smp"}));
    EXPECT_EQ(Rows("SELECT FileName FROM LastModified"),
              (std::multiset<std::string>{"a.smp", "b.smp", "gone.smp", "quick.smp"}));

    // Deleted within the second of that rescan, the folder's time stays as it was; the
    // walk drops the file all the same.
    fs::remove(m_Dir.Path() / "quick.smp");
    TouchFolder(1700000600);
    EXPECT_EQ(Names(List()), (std::vector<std::wstring>{L"a.smp", L"b.smp"}));
    EXPECT_EQ(Rows("SELECT DISTINCT FileName FROM Attributes"),
              (std::multiset<std::string>{"a.smp", "b.smp"}));
}

TEST_F(FileManagerTest, NamesWithQuotesApostrophesStarsAndCaseWork)
{
    struct SCase
    {
        std::wstring sName;
        char const* pszStored; // null: listed, but kept out of the database
    };
    SCase const cases[] = {
        {L"it's.smp", "it*s.smp"},
        {L"say \"hi\".smp", "say \"hi\".smp"},
        {L"o'x'); DROP TABLE Attributes; --.smp", "o*x*); DROP TABLE Attributes; --.smp"},
        {L"it*s.smp", nullptr}, // must not turn into "it's.smp"
        {L"Case.smp", "Case.smp"},
        {L"CASE.smp", "CASE.smp"},
    };
    for (SCase const& c : cases)
        if (c.pszStored)
            MakeDocument(c.sName, L"T " + c.sName, 1700000000);
        else // the path layer takes '*' for a pattern; the file is written past it
            fs::copy_file(m_Dir.Path() / "it's.smp", m_Dir.Path() / fs::path(c.sName));

    std::vector<SFileListRow> const rows = List();
    std::set<std::wstring> listed;
    for (SFileListRow const& row : rows)
        listed.insert(row.m_sFileName.Text());
    for (SCase const& c : cases)
        EXPECT_TRUE(listed.count(c.sName)) << fs::path(c.sName).string();
    std::multiset<std::string> stored;
    for (SCase const& c : cases)
        if (c.pszStored)
            stored.insert(c.pszStored);
    EXPECT_EQ(Rows("SELECT FileName FROM LastModified"), stored);
    EXPECT_EQ(m_Manager.GetCachedAttribute(Path(L"it's.smp"), 4), CStr(L"T it's.smp"));

    // Such names open, and two names that differ in case are two files.
    CPart part(&m_Manager);
    for (SCase const& c : cases)
        if (c.pszStored)
        {
            CSubsetFile* pFile = m_Manager.OpenFor(&part, Path(c.sName), 1, 1);
            ASSERT_NE(pFile, nullptr) << fs::path(c.sName).string();
            EXPECT_EQ(pFile->GetAttribute(4), CStr(L"T " + c.sName));
        }
    EXPECT_NE(m_Manager.GetOpenFiles().FindBySpec(Path(L"Case.smp")),
              m_Manager.GetOpenFiles().FindBySpec(Path(L"CASE.smp")));
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 5u);
    m_Manager.CloseAllFor(&part);
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 0u);
}

CLockHolder* g_pHolder = nullptr;
int g_iWaits = 0;

void ReleaseOnThirdWait(int iMilliseconds)
{
    EXPECT_EQ(iMilliseconds, 100);
    if (++g_iWaits == 3 && g_pHolder)
        g_pHolder->Release();
}

TEST_F(FileManagerTest, ADatabaseThatAnotherProcessHoldsIsRetried)
{
    // The write lock stops the rescan's store; the exclusive lock stops even the reads
    // of a new cache.
    for (char const* pszBegin : {"BEGIN IMMEDIATE", "BEGIN EXCLUSIVE"})
    {
        SCOPED_TRACE(pszBegin);
        CFileManager manager;
        MakeDocument(L"a.smp", L"Alpha", 1700000000);
        {
            std::vector<SFileListRow> rows;
            ASSERT_EQ(manager.ListFileAttributes(Folder(), rows, {}, {}), 0);
        }
        MakeDocument(L"b.smp", L"Beta", 1700000100);
        TouchFolder(1700000100);
        CFileManager fresh;
        CFileManager& user = std::string(pszBegin) == "BEGIN IMMEDIATE" ? manager : fresh;

        CLockHolder holder(Db(), pszBegin);
        ASSERT_TRUE(holder.IsHeld());
        g_pHolder = &holder;
        g_iWaits = 0;
        CDirAttrCache::SetBusyWait(ReleaseOnThirdWait);
        std::vector<SFileListRow> rows;
        EXPECT_EQ(user.ListFileAttributes(Folder(), rows, {}, {}), 0);
        g_pHolder = nullptr;
        CDirAttrCache::SetBusyWait(nullptr);
        EXPECT_EQ(g_iWaits, 3);
        EXPECT_EQ(holder.m_iExit, 0);
        EXPECT_EQ(Names(rows), (std::vector<std::wstring>{L"a.smp", L"b.smp"}));
        EXPECT_EQ(Rows("SELECT FileName FROM LastModified"),
                  (std::multiset<std::string>{"a.smp", "b.smp"}));
        fs::remove(m_Dir.Path() / "b.smp");
        fs::remove(Db());
    }
}

TEST_F(FileManagerTest, ABusyDatabaseThatNeverFreesIsKeptNotDeleted)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    List();
    CLockHolder holder(Db(), "BEGIN EXCLUSIVE");
    ASSERT_TRUE(holder.IsHeld());
    g_pHolder = nullptr;
    g_iWaits = 0;
    CDirAttrCache::SetBusyWait(ReleaseOnThirdWait);
    CFileManager other;
    CPart part(&other);
    EXPECT_EQ(other.OpenFor(&part, Path(L"a.smp"), 1, 1), nullptr);
    EXPECT_EQ(other.GetLastError(), 1010);
    EXPECT_GE(g_iWaits, 500);
    CDirAttrCache::SetBusyWait(nullptr);
    holder.Release();
    // Only busy, not damaged: the rows are all still there for the next cache.
    EXPECT_EQ(Rows("SELECT FileName FROM LastModified"), (std::multiset<std::string>{"a.smp"}));
    EXPECT_NE(other.OpenFor(&part, Path(L"a.smp"), 1, 1), nullptr);
    other.CloseAllFor(&part);
}

TEST(FileManagerNames, ApplicationNamesAndKnownApplications)
{
    CFileManager manager(CStr(L"4175"), false);
    manager.AddApplicationName(1401, CStr(L"4170"));
    manager.AddApplicationName(1401, CStr(L"4175")); // the own name goes first
    manager.AddApplicationName(1401, CStr(L"4170")); // once only
    manager.AddApplicationName(1403, CStr(L"4170"));
    manager.AddApplicationName(1403, CStr(L"Other"));
    struct SCase
    {
        std::int16_t iType;
        wchar_t const* pszName;
    };
    SCase const cases[] = {{1401, L"4175"}, {1403, L"4170"}, {320, L"4175"}, {0, L"4175"}};
    for (SCase const& c : cases)
        EXPECT_EQ(manager.GetApplicationName(c.iType), CStr(c.pszName)) << c.iType;
    EXPECT_TRUE(manager.IsKnownApplication(CStr(L"Other")));
    EXPECT_TRUE(manager.IsKnownApplication(CStr(L"4175")));
    EXPECT_FALSE(manager.IsKnownApplication(CStr(L"Stranger")));
    EXPECT_FALSE(manager.IsPlatformApplication(1401));

    // A platform application knows every name.
    CFileManager platform(CStr(L"Veltrana Studio"), false);
    EXPECT_TRUE(platform.IsPlatformApplication(0));
    EXPECT_TRUE(platform.IsPlatformApplication(1401)); // no names: the own one
    EXPECT_TRUE(platform.IsKnownApplication(CStr(L"Stranger")));
    CFileManager nameless(CStr(), false);
    EXPECT_EQ(nameless.GetApplicationName(7), CStr());
}

// Files of the family's other applications are known to it and carry their application's
// number; a new list replaces the old one whole.
TEST(FileManagerNames, TheApplicationListKnowsItsNamesAndNumbers)
{
    CFileManager manager(CStr(L"4175"), false);
    manager.AddApplicationName(1401, CStr(L"4175"));
    manager.SetApplicationNames({SFileAttribute(0, L"4170", 6), SFileAttribute(0, L"4175", 6),
                                 SFileAttribute(0, L"4170", 9)});
    struct SCase
    {
        wchar_t const* pszName;
        bool fKnown;
        std::int16_t iNumber;
    };
    SCase const listed[] = {{L"4170", true, 6}, {L"4175", true, 6}, {L"Stranger", false, 0}};
    for (SCase const& c : listed)
    {
        EXPECT_EQ(manager.IsKnownApplication(CStr(c.pszName)), c.fKnown) << c.pszName;
        EXPECT_EQ(manager.FindApplicationType(CStr(c.pszName)), c.iNumber) << c.pszName;
    }

    manager.SetApplicationNames({SFileAttribute(0, L"Other", 7)});
    SCase const replaced[] = {{L"4170", false, 0}, {L"4175", true, 0}, {L"Other", true, 7}};
    for (SCase const& c : replaced)
    {
        EXPECT_EQ(manager.IsKnownApplication(CStr(c.pszName)), c.fKnown) << c.pszName;
        EXPECT_EQ(manager.FindApplicationType(CStr(c.pszName)), c.iNumber) << c.pszName;
    }
}

TEST_F(FileManagerTest, NewFiltersMakeNewCaches)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000, L"4175");
    MakeDocument(L"b.smp", L"Beta", 1700000000, L"4170");
    EXPECT_EQ(Names(List()), (std::vector<std::wstring>{L"a.smp", L"b.smp"}));
    m_Manager.SetAttributeFilters({SFileAttribute(0, L"4170", 6)});
    EXPECT_EQ(m_Manager.GetAttributeFilters().size(), 1u);
    EXPECT_EQ(Names(List()), (std::vector<std::wstring>{L"b.smp"}));
}

TEST_F(FileManagerTest, WellKnownFilesAndTheDefaultDocument)
{
    MakeDocument(L"default.smp", L"Defaults", 1700000000);
    {
        CSubsetFile file(nullptr, Path(L"default.smp"), SSubsetKey{}, 2);
        CBlobPart part(1402, "default conditions");
        ASSERT_EQ(file.WriteSubset(&part), 1);
    }
    MakeDocument(L"doc.smp", L"Document", 1700000000);
    MakeDocument(L"ro.smp", L"Read only", 1700000000);
    ::chmod((m_Dir.Path() / "ro.smp").c_str(), 0444);

    m_Manager.SetFileForId(Path(L"default.smp"), 7);
    CSubsetFile* pDefault = m_Manager.GetFileForId(7);
    ASSERT_NE(pDefault, nullptr);
    EXPECT_EQ(m_Manager.GetDefaultFile(), pDefault);
    EXPECT_TRUE(m_Manager.IsFileOpen(Path(L"default.smp")));
    EXPECT_FALSE(m_Manager.IsFileOpen(Path(L"DEFAULT.smp")));
    EXPECT_FALSE(m_Manager.IsFileOpen(Path(L"doc.smp")));

    // A part that its file lacks comes from the default document.
    CPart reader(&m_Manager);
    CSubsetFile* pDoc = m_Manager.OpenFor(&reader, Path(L"doc.smp"), 1, 1);
    ASSERT_NE(pDoc, nullptr);
    CBlobPart missing(1402, {}, &m_Manager);
    EXPECT_EQ(pDoc->ReadSubset(&missing, false), 1);
    EXPECT_EQ(missing.m_sData, "default conditions");
    CBlobPart nowhere(1499, {}, &m_Manager);
    EXPECT_EQ(pDoc->ReadSubset(&nowhere, false), 0);
    m_Manager.CloseAllFor(&reader);

    // A part that shares the default document: the well-known hold stays its own.
    CPart sharer(&m_Manager);
    EXPECT_EQ(m_Manager.OpenFor(&sharer, Path(L"default.smp"), 1, 1), pDefault);
    EXPECT_EQ(pDefault->GetUseCount(), 2);
    m_Manager.CloseAllFor(&sharer);
    EXPECT_EQ(pDefault->GetUseCount(), 1);

    // A path that cannot be written keeps the default document as it was.
    m_Manager.SetFileForId(Path(L"ro.smp"), 8);
    EXPECT_EQ(m_Manager.GetFileForId(8), nullptr);
    EXPECT_EQ(m_Manager.GetLastError(), 13);
    EXPECT_EQ(m_Manager.GetDefaultFile(), pDefault);

    // An id without a bound path closes its file and holds none.
    m_Manager.ReopenFileForId(9);
    EXPECT_EQ(m_Manager.GetFileForId(9), nullptr);
    m_Manager.SetFileForId(Path(L"none/missing.smp"), 7);
    EXPECT_EQ(m_Manager.GetFileForId(7), nullptr);
    EXPECT_EQ(m_Manager.GetDefaultFile(), nullptr);
    EXPECT_EQ(m_Manager.GetOpenFiles().GetCount(), 0u);
}

// Descriptors of this process that name the path.
int OpenDescriptorsOf(fs::path const& file)
{
    int n = 0;
    std::error_code ec;
    for (fs::directory_entry const& e : fs::directory_iterator("/proc/self/fd", ec))
    {
        std::error_code ecLink;
        if (fs::read_symlink(e.path(), ecLink) == file)
            ++n;
    }
    return n;
}

TEST_F(FileManagerTest, FilesStillOpenAtTheEndAreFlushedAndClosed)
{
    MakeDocument(L"a.smp", L"Alpha", 1700000000);
    MakeDocument(L"b.smp", L"Beta", 1700000000);
    fs::path const a = fs::canonical(m_Dir.Path() / "a.smp");
    {
        auto pManager = std::make_unique<CFileManager>();
        CPart part(pManager.get());
        CSubsetFile* pFile = pManager->OpenFor(&part, Path(L"a.smp"), 4, 1);
        ASSERT_NE(pFile, nullptr);
        pManager->SetFileForId(Path(L"b.smp"), 3);
        CBlobPart record(1402, "written last");
        ASSERT_EQ(pFile->WriteSubset(&record), 1);
        EXPECT_EQ(OpenDescriptorsOf(a), 1);
        part.SetHub(nullptr); // the part is gone before the manager, without closing
        pManager.reset();
        EXPECT_EQ(OpenDescriptorsOf(a), 0);
    }
    CSubsetFile file(nullptr, Path(L"a.smp"), SSubsetKey{}, 3);
    CBlobPart read(1402);
    ASSERT_EQ(file.ReadSubset(&read, false), 1);
    EXPECT_EQ(read.m_sData, "written last");
}

// Shell libraries as the selector settings install them: a ".library-ms" path names
// the folders listed in the test's table.
std::vector<CFileSpec> g_LibraryFolders;
int g_iLibraryResult = 0;

bool IsTestLibrary(CFileSpec const& path)
{
    return path.HasExtensionOf(CStr(L"*.library-ms"));
}

int GetTestLibraryFolders(CFileSpec const&, std::vector<CFileSpec>& out)
{
    out = g_LibraryFolders;
    return g_iLibraryResult;
}

TEST_F(FileManagerTest, ALibraryListsTheFilesOfEachOfItsFolders)
{
    fs::create_directory(m_Dir.Path() / "one");
    fs::create_directory(m_Dir.Path() / "two");
    MakeDocument(L"one/a.smp", L"Alpha", 1700000000);
    MakeDocument(L"two/b.smp", L"Beta", 1700000000);
    MakeDocument(L"two/c.smp", L"Gamma", 1700000000);
    CFileManager::SetShellLibraryHooks(IsTestLibrary, GetTestLibraryFolders);
    CFileSpec const library = Path(L"Samples.library-ms");
    CFileSpec const one(CStr(m_Dir.Folder() + L"one/"));
    CFileSpec const two(CStr(m_Dir.Folder() + L"two/"));

    // Rows are appended after what out held; a failure leaves it, a folder without cache
    // empties it.
    struct SCase
    {
        char const* pszWhat;
        std::vector<CFileSpec> folders;
        int iCode;
        int iResult;
        std::vector<std::wstring> folderOfEachRow;
    };
    std::wstring const sOne = one.GetFolder().Text(), sTwo = two.GetFolder().Text();
    SCase const cases[] = {
        {"both folders", {one, two}, 0, 0, {L"before", sOne, sTwo, sTwo}},
        {"the library fails", {one}, -1, 1, {L"before"}},
        {"no folders", {}, 0, 1, {L"before"}},
        {"a folder without cache", {one, CFileSpec(CStr(m_Dir.Folder() + L"none/"))}, 0, 1, {}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        g_LibraryFolders = c.folders;
        g_iLibraryResult = c.iCode;
        std::vector<SFileListRow> rows(1);
        rows[0].m_sFolder = CStr(L"before");
        EXPECT_EQ(m_Manager.ListFileAttributes(library, rows, {}, {}), c.iResult);
        std::vector<std::wstring> folders;
        for (SFileListRow const& row : rows)
            folders.push_back(row.m_sFolder.Text());
        EXPECT_EQ(folders, c.folderOfEachRow);
    }
    CFileManager::SetShellLibraryHooks(nullptr, nullptr);
}
} // namespace
