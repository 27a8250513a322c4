// CDirAttrCache: the attribute cache of one document folder, which file lists read
// instead of opening every file. It keeps each file's attribute group and write time in
// the SQLite database "VTRDIR.DB3" of the folder and rescans only files whose write time
// changed. The open-file manager owns one per folder. The connection is held only for the
// length of one operation so that other programs can use the database between them.
//
// Database:
//   Attributes   (FileName VARCHAR NOT NULL, AttributeID INTEGER, Value VARCHAR,
//                 PRIMARY KEY(FileName, AttributeID))
//   LastModified (FileName VARCHAR NOT NULL, TimeStamp INTEGER,
//                 PRIMARY KEY(FileName, TimeStamp))   seconds since 1970
// FileName is the name without folder, an apostrophe stored as '*'. A name that itself
// holds '*' would read back as a different name, so such a file is kept in memory only.
#pragma once

#include "cstr.h"
#include "datetime.h"
#include "fileattr.h"
#include "filelistrow.h"
#include "filespec.h"

#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

class CFileManager;
struct sqlite3;
struct sqlite3_stmt;

class CDirAttrCache
{
public:
    struct SEntry
    {
        CStr m_sFileName;
        TTime64 m_tWriteTime = 0;
        CFAttrGroup m_Attributes;
        std::int32_t m_lExists = 0;
    };

    enum : int
    {
        eOk = 0,
        eNoFolder = 1,
        eFailed = 5
    };
    enum : unsigned int
    {
        eTextManyFiles = 1395,
        eTextDatabaseError = 2492
    };
    enum : int
    {
        eBusyWaitMs = 100,
        eBusyTries = 500,
        eFilesPerPump = 100
    };

    // Hooks of the layers above: the question before a long rescan (yes when unset), the
    // pump of pending window messages, the main window's attributes of files not yet on
    // disk, and the wait while the database is busy (tests replace it).
    using TAskYesNo = bool (*)(CStr const& sText);
    using TPumpMessages = void (*)();
    using TPendingAttribute = CStr (*)(CFileSpec const& path, std::int16_t iId);
    using TBusyWait = void (*)(int iMilliseconds);
    static void SetAskYesNo(TAskYesNo pfn);
    static void SetMessagePump(TPumpMessages pfn);
    static void SetPendingAttributeSource(TPendingAttribute pfn);
    static void SetBusyWait(TBusyWait pfn);

    CDirAttrCache(CFileManager* pOwner, CFileSpec const& path,
                  std::vector<SFileAttribute> const& filter);
    ~CDirAttrCache();
    CDirAttrCache(CDirAttrCache const&) = delete;
    CDirAttrCache& operator=(CDirAttrCache const&) = delete;

    int LoadAll();
    int Refresh(std::vector<SFileListRow>& list, std::vector<SFileAttribute> const& inclusion,
                std::vector<SFileAttribute> const& exclusion);
    int RefreshIfFolderExists(std::vector<SFileListRow>& list,
                              std::vector<SFileAttribute> const& inclusion,
                              std::vector<SFileAttribute> const& exclusion);
    // Copies the cached attributes of a file into out; false when it is not cached.
    bool GetAttributes(CFileSpec const& path, CFAttrGroup& out) const;
    CStr GetAttributeText(CFileSpec const& path, std::int16_t iId) const;
    TTime64 GetCachedTime(CFileSpec const& path) const;
    // Whether path's folder is this cache's folder.
    bool IsCacheOf(CFileSpec const& path) const;
    void SetAttributes(CFileSpec const& path, std::vector<SFileAttribute> const& values);
    void StoreFileAttributes(CFileSpec const& path, CFAttrGroup const& group, TTime64 tTime);

    // One row of the load: an attribute row of a file beside one of the file's time stamps.
    // The texts are the database's bytes, valid during the call only.
    struct SJoinedRow
    {
        std::string_view m_sFileName;
        std::int64_t m_iId = 0;
        std::string_view m_sValue;
        std::int64_t m_iTimeStamp = 0;
    };
    using TRowSink = std::function<void(SJoinedRow const&)>;
    enum class EJoin
    {
        eInMemory, // where the database is as this cache makes it; else as eOrdered
        eOrdered   // SQLite's join in the order of the file names' index
    };
    // Every row of the two tables joined on the file name, in the order of the name, the
    // time stamp and the attribute id, all in one read of the database. *pfInMemory tells
    // which way they were read. Returns SQLite's result of the read.
    static int ReadJoinedRows(sqlite3* pConnection, EJoin eJoin, TRowSink const& sink,
                              bool* pfInMemory = nullptr);

    bool IsValid() const { return m_fValid; }
    int GetStale() const { return m_iStale; }
    CFileSpec const& GetDatabasePath() const { return m_DatabasePath; }
    // Files opened by the latest Refresh.
    std::uint32_t GetFilesRead() const { return m_ulFilesRead; }

private:
    class COperation;

    bool OpenForOperation();
    void CloseDatabase();
    bool OpenDatabase();
    bool HasTable(char const* pszName);
    bool CreateTables();
    // A rescan passes the write time it has just read, which is the file's current one.
    // Inside a rescan's batch (BeginBatch) the file's rows are one savepoint of the batch's
    // transaction, elsewhere a transaction of their own: either way all or none of them.
    bool StoreAttributes(SEntry const& entry, TTime64 const* ptWriteTime = nullptr);
    void BeginBatch() { m_fBatching = true; }
    // Commits what the batch holds; the next store starts another transaction.
    void CommitBatch();
    void EndBatch();
    bool StoreTimeStamp(CStr const& sStoredName, CStr const& sFileName, TTime64 const* ptWriteTime);
    void DeleteFileRows(SEntry const& entry);
    // Forgets the entries of files a complete walk of the folder did not find; seen is
    // sorted.
    void DropUnseen(std::vector<SEntry const*> const& seen);
    // The statement of this text prepared once per connection, reset; null on failure, with
    // SQLite's result.
    sqlite3_stmt* Prepared(char const* pszSql, int& iResult);
    void FinalizePrepared();
    int Step(sqlite3_stmt* pStatement);
    bool Check(int iResult, bool fReport);
    bool Exec(char const* pszSql);
    bool ExecNamed(char const* pszSql, CStr const& sStoredName);
    void BuildList(std::vector<SFileListRow>& list, std::vector<SFileAttribute> const& inclusion,
                   std::vector<SFileAttribute> const& exclusion) const;
    CFileSpec FileIn(CStr const& sFileName) const;

    // What a load found: the folder's write time to the nanosecond, and the database's
    // file and its change counter (SQLite counts every committed change in its header).
    // While both are the same a second load would find the same.
    struct SLoadStamp
    {
        bool m_fValid = false;
        std::int64_t m_iFolderSeconds = 0;
        std::int64_t m_iFolderNanoseconds = 0;
        std::uint64_t m_uDatabaseFile = 0;
        std::int64_t m_iDatabaseSize = 0;
        std::uint32_t m_ulChangeCounter = 0;
        bool operator==(SLoadStamp const&) const = default;
    };
    SLoadStamp ReadLoadStamp() const;

    CFileManager* m_pOwner; // opens files for a rescan
    CFileSpec m_DatabasePath;
    std::map<CStr, SEntry> m_Entries;
    TTime64 m_tFolderTime = -1; // no rescan yet
    bool m_fValid = true;
    int m_iStale = 0;
    sqlite3* m_pConnection = nullptr;
    std::vector<SFileAttribute> m_Filter;
    std::uint32_t m_ulFilesRead = 0;
    int m_iLastFailure = 0; // the SQLite result of the latest failed statement
    SLoadStamp m_LoadStamp;
    bool m_fBatching = false;  // a rescan stores files in batches
    bool m_fBatchOpen = false; // the batch's transaction is open
    std::vector<std::pair<char const*, sqlite3_stmt*>> m_Prepared; // of the open connection
};
