#include "dirattrcache.h"

#include "attrcachefiles.h"
#include "directory.h"
#include "documentlog.h"
#include "filemanager.h"
#include "subsetfile.h"
#include "utf8.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

namespace
{
CDirAttrCache::TAskYesNo g_pfnAskYesNo = nullptr;
CDirAttrCache::TPumpMessages g_pfnPumpMessages = nullptr;
CDirAttrCache::TPendingAttribute g_pfnPendingAttribute = nullptr;
CDirAttrCache::TBusyWait g_pfnBusyWait = nullptr;

void WaitWhileBusy(int iMilliseconds)
{
    if (g_pfnBusyWait)
        g_pfnBusyWait(iMilliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(iMilliseconds));
}

// The database cannot tell a stored '*' from an apostrophe, and the path layer takes '*'
// and '?' for wildcards, so such a name is never written to it.
bool IsStorableName(CStr const& sFileName)
{
    return sFileName.Text().find_first_of(L"*?") == std::wstring::npos;
}

CStr ToStoredName(CStr const& sFileName)
{
    std::wstring s = sFileName.Text();
    for (wchar_t& c : s)
        if (c == L'\'')
            c = L'*';
    return CStr(s);
}

CStr FromStoredName(std::wstring s)
{
    for (wchar_t& c : s)
        if (c == L'*')
            c = L'\'';
    return CStr(std::move(s));
}

bool BindText(sqlite3_stmt* p, int iIndex, CStr const& s)
{
    std::string const sUtf8 = ToUtf8(s.Text());
    return sqlite3_bind_text(p, iIndex, sUtf8.c_str(), static_cast<int>(sUtf8.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

std::wstring ColumnText(sqlite3_stmt* p, int iColumn)
{
    unsigned char const* psz = sqlite3_column_text(p, iColumn);
    int const n = sqlite3_column_bytes(p, iColumn);
    if (!psz || n <= 0)
        return {};
    return FromUtf8(std::string(reinterpret_cast<char const*>(psz), static_cast<std::size_t>(n)));
}

// Finalizes on every way out.
class CStatement
{
public:
    // Preparing reads the schema, which another process's exclusive lock keeps busy
    // like any statement: it is retried the same way.
    CStatement(sqlite3* pDb, char const* pszSql)
    {
        if (!pDb)
            return;
        m_iResult = sqlite3_prepare_v2(pDb, pszSql, -1, &m_p, nullptr);
        for (int i = 0; m_iResult == SQLITE_BUSY && i < CDirAttrCache::eBusyTries; ++i)
        {
            sqlite3_finalize(m_p);
            m_p = nullptr;
            WaitWhileBusy(CDirAttrCache::eBusyWaitMs);
            m_iResult = sqlite3_prepare_v2(pDb, pszSql, -1, &m_p, nullptr);
        }
        if (m_iResult != SQLITE_OK)
        {
            sqlite3_finalize(m_p);
            m_p = nullptr;
        }
    }
    int Result() const { return m_iResult; }
    ~CStatement() { sqlite3_finalize(m_p); }
    CStatement(CStatement const&) = delete;
    CStatement& operator=(CStatement const&) = delete;
    sqlite3_stmt* Get() const { return m_p; }

private:
    sqlite3_stmt* m_p = nullptr;
    int m_iResult = SQLITE_ERROR;
};

// A message box shows a failure to open a folder's database once per text.
void PostUnique(CStr const& sText)
{
    static std::set<std::wstring> s_Posted;
    if (s_Posted.insert(sText.Text()).second)
        ShowDocumentMessage(sText);
    LogToApplication(sText);
}

CStr DatabaseErrorText(CFileSpec const& path, char const* pszError)
{
    return CStr(L"The file list cache " + path.GetPath().Text() + L" cannot be used: " +
                FromUtf8(pszError ? pszError : "unknown error"));
}

TTime64 FolderWriteTime(CFileSpec const& databasePath)
{
    return databasePath.GetFolderWriteTime();
}
} // namespace

// Closes the connection when one operation ends, whichever way it ends.
class CDirAttrCache::COperation
{
public:
    explicit COperation(CDirAttrCache& cache) : m_Cache(cache) {}
    ~COperation() { m_Cache.CloseDatabase(); }
    COperation(COperation const&) = delete;
    COperation& operator=(COperation const&) = delete;

private:
    CDirAttrCache& m_Cache;
};

void CDirAttrCache::SetAskYesNo(TAskYesNo pfn)
{
    g_pfnAskYesNo = pfn;
}
void CDirAttrCache::SetMessagePump(TPumpMessages pfn)
{
    g_pfnPumpMessages = pfn;
}
void CDirAttrCache::SetPendingAttributeSource(TPendingAttribute pfn)
{
    g_pfnPendingAttribute = pfn;
}
void CDirAttrCache::SetBusyWait(TBusyWait pfn)
{
    g_pfnBusyWait = pfn;
}

CDirAttrCache::CDirAttrCache(CFileManager* pOwner, CFileSpec const& path,
                             std::vector<SFileAttribute> const& filter)
    : m_pOwner(pOwner), m_Filter(filter)
{
    m_DatabasePath.SetPath(path.GetFolder() + GetAttrCacheFileName());
    if (!m_DatabasePath.FolderExists())
    {
        m_fValid = false;
        return;
    }
    bool fOpen = false;
    {
        COperation operation(*this);
        fOpen = OpenForOperation();
    }
    if (!fOpen)
    {
        // A damaged database is only a cache: the next cache of the folder starts afresh.
        // One that another process still holds busy is not damaged and stays.
        m_fValid = false;
        if (m_iLastFailure != SQLITE_BUSY && m_iLastFailure != SQLITE_LOCKED)
            m_DatabasePath.RemoveFile();
        return;
    }
    if (LoadAll() != eOk)
        m_fValid = false;
}

CDirAttrCache::~CDirAttrCache()
{
    CloseDatabase();
}

CFileSpec CDirAttrCache::FileIn(CStr const& sFileName) const
{
    return CFileSpec(m_DatabasePath.GetFolder() + sFileName);
}

bool CDirAttrCache::IsCacheOf(CFileSpec const& path) const
{
    return path.GetFolder() == m_DatabasePath.GetFolder();
}

void CDirAttrCache::CloseDatabase()
{
    if (m_pConnection)
        sqlite3_close_v2(m_pConnection);
    m_pConnection = nullptr;
}

bool CDirAttrCache::Check(int iResult, bool fReport)
{
    if (iResult == SQLITE_OK || iResult == SQLITE_ROW || iResult == SQLITE_DONE)
        return true;
    m_iLastFailure = iResult;
    if (fReport)
        LogToApplication(DatabaseErrorText(m_DatabasePath, m_pConnection
                                                               ? sqlite3_errmsg(m_pConnection)
                                                               : sqlite3_errstr(iResult)));
    return false;
}

int CDirAttrCache::Step(sqlite3_stmt* pStatement)
{
    if (!m_pConnection || !pStatement)
        return SQLITE_ERROR;
    int iResult = sqlite3_step(pStatement);
    for (int i = 0; iResult == SQLITE_BUSY && i < eBusyTries; ++i)
    {
        WaitWhileBusy(eBusyWaitMs);
        sqlite3_reset(pStatement);
        iResult = sqlite3_step(pStatement);
    }
    return iResult;
}

bool CDirAttrCache::Exec(char const* pszSql)
{
    CStatement statement(m_pConnection, pszSql);
    if (!statement.Get())
        return Check(statement.Result(), true);
    return Check(Step(statement.Get()), true);
}

bool CDirAttrCache::ExecNamed(char const* pszSql, CStr const& sStoredName)
{
    CStatement statement(m_pConnection, pszSql);
    if (!statement.Get())
        return Check(statement.Result(), true);
    if (!BindText(statement.Get(), 1, sStoredName))
        return Check(SQLITE_ERROR, true);
    return Check(Step(statement.Get()), true);
}

bool CDirAttrCache::OpenDatabase()
{
    CloseDatabase();
    std::string const sPath = m_DatabasePath.GetNativePath();
    int const iResult = sqlite3_open_v2(sPath.c_str(), &m_pConnection,
                                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool fOpen = iResult == SQLITE_OK;
    if (!fOpen)
        m_iLastFailure = iResult;
    // A file that is no database shows itself only at the first statement.
    if (fOpen)
        fOpen = Exec("PRAGMA journal_mode = TRUNCATE") && Exec("PRAGMA synchronous = OFF");
    if (!fOpen)
    {
        PostUnique(DatabaseErrorText(m_DatabasePath, m_pConnection ? sqlite3_errmsg(m_pConnection)
                                                                   : sqlite3_errstr(iResult)));
        CloseDatabase();
        return false;
    }
    return true;
}

bool CDirAttrCache::HasTable(char const* pszName)
{
    CStatement statement(m_pConnection,
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?");
    if (!statement.Get() ||
        sqlite3_bind_text(statement.Get(), 1, pszName, -1, SQLITE_STATIC) != SQLITE_OK)
        return false;
    return Step(statement.Get()) == SQLITE_ROW;
}

bool CDirAttrCache::CreateTables()
{
    CloseDatabase();
    if (!OpenDatabase())
        return false;
    bool fOk = true;
    if (!HasTable("Attributes"))
        fOk = Exec("CREATE TABLE Attributes (FileName VARCHAR NOT NULL, AttributeID INTEGER, "
                   "Value VARCHAR,   PRIMARY KEY(FileName, AttributeID))");
    if (fOk && !HasTable("LastModified"))
        fOk = Exec("CREATE TABLE LastModified (FileName VARCHAR NOT NULL, TimeStamp INTEGER,  "
                   "PRIMARY KEY(FileName, TimeStamp))");
    CloseDatabase();
    return fOk;
}

bool CDirAttrCache::OpenForOperation()
{
    if (OpenDatabase() && HasTable("Attributes") && HasTable("LastModified"))
        return OpenDatabase();
    return CreateTables() && OpenDatabase();
}

int CDirAttrCache::LoadAll()
{
    if (FolderWriteTime(m_DatabasePath) == m_tFolderTime)
        return eOk;
    m_Entries.clear();
    COperation operation(*this);
    if (!OpenForOperation())
        return eFailed;
    std::vector<SEntry> gone;
    {
        CStatement query(m_pConnection,
                         "SELECT Attributes.FileName, Attributes.AttributeID, Attributes.Value, "
                         "LastModified.TimeStamp FROM Attributes, LastModified WHERE "
                         "Attributes.FileName = LastModified.FileName ORDER BY "
                         "Attributes.FileName;");
        if (!query.Get())
        {
            Check(SQLITE_ERROR, true);
            return eFailed;
        }
        SEntry entry;
        bool fHaveEntry = false;
        auto finish = [&]
        {
            if (!fHaveEntry)
                return;
            if (entry.m_lExists)
                m_Entries[entry.m_sFileName] = entry;
            else
                gone.push_back(entry);
        };
        int iResult = Step(query.Get());
        while (iResult == SQLITE_ROW)
        {
            CStr const sName = FromStoredName(ColumnText(query.Get(), 0));
            std::int64_t const iId = sqlite3_column_int64(query.Get(), 1);
            if (iId != 5 && iId >= INT16_MIN && iId <= INT16_MAX)
            {
                if (!fHaveEntry || !(sName == entry.m_sFileName))
                {
                    finish();
                    entry = SEntry();
                    entry.m_sFileName = sName;
                    fHaveEntry = true;
                    if (FileIn(sName).FileExists())
                    {
                        entry.m_lExists = 1;
                        entry.m_tWriteTime = sqlite3_column_int64(query.Get(), 3);
                    }
                    else
                        m_iStale = 3;
                }
                entry.m_Attributes.SetAttribute(static_cast<std::int16_t>(iId),
                                                CStr(ColumnText(query.Get(), 2)));
            }
            iResult = sqlite3_step(query.Get());
        }
        if (!Check(iResult, true))
            return eFailed;
        finish();
    }
    for (SEntry const& entry : gone)
        DeleteFileRows(entry);
    return eOk;
}

int CDirAttrCache::Refresh(std::vector<SFileListRow>& list,
                           std::vector<SFileAttribute> const& inclusion,
                           std::vector<SFileAttribute> const& exclusion)
{
    m_ulFilesRead = 0;
    if (!m_fValid)
        return eFailed;
    {
        COperation operation(*this);
        if (!OpenForOperation())
            return eFailed;
        std::error_code ec;
        std::filesystem::directory_iterator it(m_DatabasePath.GetNativeFolder(), ec);
        bool fAsked = false;
        bool fWalked = !ec;
        std::set<CStr> seen;
        for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        {
            // One look at each entry. Only regular files: a pipe or a device of the
            // folder is never opened, as reading it could block the listing.
            struct stat st = {};
            if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
            TTime64 const tNow = static_cast<TTime64>(st.st_mtim.tv_sec);
            CStr const sName(FromUtf8(it->path().filename().string()));
            seen.insert(sName);
            if (!IsStorableName(sName))
            {
                // Not a path the container file opens: its attributes are read straight
                // from the bytes and kept in memory only, so that filters see them.
                auto const found = m_Entries.find(sName);
                if (found != m_Entries.end() && found->second.m_tWriteTime == tNow)
                    continue;
                SEntry entry;
                entry.m_sFileName = sName;
                entry.m_tWriteTime = tNow;
                entry.m_lExists = 1;
                std::ifstream is(it->path(), std::ios::binary);
                SContainerStreamInfo const info = ReadContainerStream(is);
                if (info.m_fValid)
                    entry.m_Attributes = info.m_Attributes;
                m_Entries[sName] = entry;
                continue;
            }
            auto const found = m_Entries.find(sName);
            if (found != m_Entries.end() && found->second.m_tWriteTime == tNow)
                continue;
            CFileSpec const path = FileIn(sName);
            // What an existing file needs besides the look above: a name and an extension.
            if (path.GetName().IsEmpty() || path.GetExtension().IsEmpty() ||
                IsAttrCacheFileName(sName))
                continue;
            if (m_ulFilesRead > eFilesPerPump && !fAsked)
            {
                fAsked = true;
                if (g_pfnAskYesNo &&
                    !g_pfnAskYesNo(CStr(L"Many files of this folder have changed. Reading "
                                        L"them may take a while. Read them now?")))
                {
                    fWalked = false;
                    break;
                }
            }
            // Through the owner a file that a part holds open is shared, not opened twice.
            CSubsetFile* pFile = nullptr;
            std::unique_ptr<CSubsetFile> pOwnFile;
            if (m_pOwner)
                pFile = m_pOwner->OpenFile(nullptr, path, CFileManager::eModeLook, 0,
                                           CFileManager::eKindReadOnly);
            else
            {
                pOwnFile = std::make_unique<CSubsetFile>(nullptr, path, GetEmptySubsetKey(), 3);
                if (pOwnFile->IsValid() && pOwnFile->GetLastError() != 13)
                    pFile = pOwnFile.get();
            }
            if (!pFile)
                continue;
            ++m_ulFilesRead;
            if (m_ulFilesRead % eFilesPerPump == 0 && g_pfnPumpMessages)
                g_pfnPumpMessages();
            SEntry entry;
            entry.m_sFileName = sName;
            entry.m_tWriteTime = tNow;
            entry.m_Attributes = pFile->GetAttributes();
            entry.m_lExists = 1;
            if (m_pOwner)
                m_pOwner->CloseFileFor(nullptr, pFile);
            m_Entries[sName] = entry;
            StoreAttributes(entry);
        }
        // The folder's time has whole seconds: a file deleted in the second of the last
        // rescan leaves it unchanged, so the walk itself drops what it no longer finds.
        if (fWalked && !ec)
            DropUnseen(seen);
    }
    m_tFolderTime = FolderWriteTime(m_DatabasePath);
    BuildList(list, inclusion, exclusion);
    return eOk;
}

int CDirAttrCache::RefreshIfFolderExists(std::vector<SFileListRow>& list,
                                         std::vector<SFileAttribute> const& inclusion,
                                         std::vector<SFileAttribute> const& exclusion)
{
    if (!m_DatabasePath.FolderExists())
        return eNoFolder;
    LoadAll();
    return Refresh(list, inclusion, exclusion);
}

void CDirAttrCache::BuildList(std::vector<SFileListRow>& list,
                              std::vector<SFileAttribute> const& inclusion,
                              std::vector<SFileAttribute> const& exclusion) const
{
    list.clear();
    auto matchesAny =
        [](CFAttrGroup const& group, std::vector<SFileAttribute> const& items, bool fSkipVersion)
    {
        for (SFileAttribute const& item : items)
        {
            if (fSkipVersion && item.m_iId == 3)
                continue;
            if (item.m_sText.IsEmpty() || group.GetText(item.m_iId) == item.m_sText)
                return true;
        }
        return false;
    };
    auto considered = [](std::vector<SFileAttribute> const& items)
    {
        for (SFileAttribute const& item : items)
            if (item.m_iId != 3)
                return true;
        return false;
    };
    // With no inclusion item at all every file is listed, as callers of an unfiltered list
    // expect.
    bool const fAll = !considered(inclusion) && !considered(m_Filter);
    for (auto const& [sName, entry] : m_Entries)
    {
        CFAttrGroup const& group = entry.m_Attributes;
        if (!exclusion.empty() && matchesAny(group, exclusion, false))
            continue;
        if (!fAll && !matchesAny(group, inclusion, true) && !matchesAny(group, m_Filter, true))
            continue;
        // Names are case-sensitive here: two names equal in upper case are two files.
        SFileListRow row;
        row.m_sFileName = sName;
        row.m_sDisplayName = group.GetText(4);
        row.m_sCreator = group.GetText(0);
        row.m_sText9 = group.GetText(9);
        row.m_tWriteTime = entry.m_tWriteTime;
        row.m_uwNumber =
            static_cast<std::uint16_t>(std::wcstol(group.GetText(3).Text().c_str(), nullptr, 10));
        list.push_back(row);
    }
}

bool CDirAttrCache::GetAttributes(CFileSpec const& path, CFAttrGroup& out) const
{
    auto const it = m_Entries.find(path.GetFileName());
    if (it == m_Entries.end())
        return false;
    out = it->second.m_Attributes;
    return true;
}

CStr CDirAttrCache::GetAttributeText(CFileSpec const& path, std::int16_t iId) const
{
    if (!path.FileExists())
        return g_pfnPendingAttribute ? g_pfnPendingAttribute(path, iId) : CStr();
    auto const it = m_Entries.find(path.GetFileName());
    return it == m_Entries.end() ? CStr() : it->second.m_Attributes.GetText(iId);
}

TTime64 CDirAttrCache::GetCachedTime(CFileSpec const& path) const
{
    auto const it = m_Entries.find(path.GetFileName());
    return it == m_Entries.end() ? 0 : it->second.m_tWriteTime;
}

void CDirAttrCache::SetAttributes(CFileSpec const& path, std::vector<SFileAttribute> const& values)
{
    CStr const sName = path.GetFileName();
    SEntry entry;
    auto const it = m_Entries.find(sName);
    if (it != m_Entries.end())
        entry = it->second;
    else
        entry.m_sFileName = sName;
    entry.m_Attributes.SetAttributes(values);
    m_Entries[sName] = entry;
    COperation operation(*this);
    if (m_fValid && OpenForOperation())
        StoreAttributes(entry);
}

void CDirAttrCache::StoreFileAttributes(CFileSpec const& path, CFAttrGroup const& group,
                                        TTime64 tTime)
{
    SEntry entry;
    entry.m_sFileName = path.GetFileName();
    entry.m_tWriteTime = tTime;
    entry.m_Attributes = group;
    entry.m_lExists = 1;
    m_Entries[entry.m_sFileName] = entry;
    COperation operation(*this);
    if (m_fValid && OpenForOperation())
        StoreAttributes(entry);
}

bool CDirAttrCache::StoreAttributes(SEntry const& entry)
{
    if (!IsStorableName(entry.m_sFileName))
        return false;
    CStr const sStored = ToStoredName(entry.m_sFileName);
    if (!Exec("BEGIN IMMEDIATE TRANSACTION"))
        return false;
    bool fOk = ExecNamed("DELETE FROM Attributes WHERE FileName = ?", sStored);
    if (fOk)
    {
        CStatement insert(
            m_pConnection,
            "INSERT INTO Attributes (FileName, AttributeID , Value) VALUES (?, ?, ?)");
        fOk = insert.Get() != nullptr;
        CFAttrGroup const& group = entry.m_Attributes;
        for (std::uint16_t i = 0; fOk && i < group.GetCount(); ++i)
        {
            fOk = BindText(insert.Get(), 1, sStored) &&
                  sqlite3_bind_int(insert.Get(), 2, group.GetIdAt(i)) == SQLITE_OK &&
                  BindText(insert.Get(), 3, group.GetTextAt(i)) && Check(Step(insert.Get()), true);
            sqlite3_reset(insert.Get());
        }
    }
    if (fOk)
        fOk = StoreTimeStamp(sStored, FileIn(entry.m_sFileName)) && Exec("COMMIT TRANSACTION");
    if (!fOk)
    {
        Exec("ROLLBACK TRANSACTION");
        return false;
    }
    m_Entries[entry.m_sFileName] = entry;
    return true;
}

bool CDirAttrCache::StoreTimeStamp(CStr const& sStoredName, CFileSpec const& path)
{
    if (!ExecNamed("DELETE FROM LastModified WHERE FileName = ?", sStoredName))
        return false;
    CStatement insert(m_pConnection,
                      "INSERT INTO LastModified (FileName, TimeStamp) VALUES (?, ?)");
    return insert.Get() && BindText(insert.Get(), 1, sStoredName) &&
           sqlite3_bind_int64(insert.Get(), 2, path.GetWriteTime()) == SQLITE_OK &&
           Check(Step(insert.Get()), true);
}

void CDirAttrCache::DropUnseen(std::set<CStr> const& seen)
{
    std::vector<SEntry> gone;
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (seen.count(it->first))
        {
            ++it;
            continue;
        }
        gone.push_back(it->second);
        it = m_Entries.erase(it);
    }
    for (SEntry const& entry : gone)
    {
        m_iStale = 3;
        if (IsStorableName(entry.m_sFileName))
            DeleteFileRows(entry);
    }
}

// Runs on the connection of the load that found the file gone.
void CDirAttrCache::DeleteFileRows(SEntry const& entry)
{
    if (!Exec("BEGIN DEFERRED TRANSACTION"))
        return;
    if (ExecNamed("DELETE FROM Attributes WHERE FileName = ?", ToStoredName(entry.m_sFileName)) &&
        Exec("COMMIT TRANSACTION"))
        return;
    Exec("ROLLBACK TRANSACTION");
}
