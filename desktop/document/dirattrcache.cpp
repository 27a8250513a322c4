#include "dirattrcache.h"

#include "attrcachefiles.h"
#include "directory.h"
#include "documentlog.h"
#include "filemanager.h"
#include "hookregistry.h"
#include "subsetfile.h"
#include "utf8.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
CDirAttrCache::TAskYesNo g_pfnAskYesNo = nullptr;
CDirAttrCache::TPumpMessages g_pfnPumpMessages = nullptr;
CDirAttrCache::TPendingAttribute g_pfnPendingAttribute = nullptr;
CDirAttrCache::TBusyWait g_pfnBusyWait = nullptr;
NHooks::CRegistration const s_hookAskYesNo("CDirAttrCache::SetAskYesNo", &g_pfnAskYesNo);
NHooks::CRegistration const s_hookMessagePump("CDirAttrCache::SetMessagePump", &g_pfnPumpMessages);
NHooks::CRegistration const s_hookPendingAttribute("CDirAttrCache::SetPendingAttributeSource",
                                                   &g_pfnPendingAttribute);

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

// The wide text of UTF-8 bytes; plain ASCII, the usual case, without the decoder.
void TextOfUtf8(char const* p, std::size_t n, std::wstring& out)
{
    for (std::size_t ui = 0; ui < n; ++ui)
        if (static_cast<unsigned char>(p[ui]) >= 0x80)
        {
            out = FromUtf8(std::string(p, n));
            return;
        }
    out.assign(p, p + n);
}
std::wstring TextOfUtf8(char const* p, std::size_t n)
{
    std::wstring s;
    TextOfUtf8(p, n, s);
    return s;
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

int StepWhileBusy(sqlite3_stmt* pStatement)
{
    int iResult = sqlite3_step(pStatement);
    for (int i = 0; iResult == SQLITE_BUSY && i < CDirAttrCache::eBusyTries; ++i)
    {
        WaitWhileBusy(CDirAttrCache::eBusyWaitMs);
        sqlite3_reset(pStatement);
        iResult = sqlite3_step(pStatement);
    }
    return iResult;
}

int ExecWhileBusy(sqlite3* pDb, char const* pszSql)
{
    CStatement statement(pDb, pszSql);
    return statement.Get() ? StepWhileBusy(statement.Get()) : statement.Result();
}

constexpr char kCreateAttributes[] =
    "CREATE TABLE Attributes (FileName VARCHAR NOT NULL, AttributeID INTEGER, "
    "Value VARCHAR,   PRIMARY KEY(FileName, AttributeID))";
constexpr char kCreateLastModified[] =
    "CREATE TABLE LastModified (FileName VARCHAR NOT NULL, TimeStamp INTEGER,  "
    "PRIMARY KEY(FileName, TimeStamp))";

std::string_view ColumnBytes(sqlite3_stmt* p, int iColumn)
{
    auto const* psz = reinterpret_cast<char const*>(sqlite3_column_text(p, iColumn));
    int const n = sqlite3_column_bytes(p, iColumn);
    return psz && n > 0 ? std::string_view(psz, static_cast<std::size_t>(n)) : std::string_view();
}

// The ordered join walks the time stamps' index and seeks each file's attributes by their
// index, and each value from there in the table.
int OrderedJoin(sqlite3* pDb, CDirAttrCache::TRowSink const& sink)
{
    CStatement query(pDb, "SELECT Attributes.FileName, Attributes.AttributeID, Attributes.Value, "
                          "LastModified.TimeStamp FROM LastModified CROSS JOIN Attributes WHERE "
                          "Attributes.FileName = LastModified.FileName ORDER BY "
                          "LastModified.FileName;");
    if (!query.Get())
        return SQLITE_ERROR;
    int iResult = StepWhileBusy(query.Get());
    while (iResult == SQLITE_ROW)
    {
        sink({ColumnBytes(query.Get(), 0), sqlite3_column_int64(query.Get(), 1),
              ColumnBytes(query.Get(), 2), sqlite3_column_int64(query.Get(), 3)});
        iResult = sqlite3_step(query.Get());
    }
    return iResult;
}

// Only in the tables this cache creates, UTF-8 and with no index of another's, is the
// ordered join's order that of the names' bytes and the ids, which the join in memory
// rebuilds. Returns SQLite's result of the reads.
int ReadSchema(sqlite3* pDb, bool& fOwn)
{
    fOwn = false;
    CStatement encoding(pDb, "PRAGMA encoding");
    if (!encoding.Get())
        return encoding.Result();
    int iResult = StepWhileBusy(encoding.Get());
    if (iResult != SQLITE_ROW)
        return iResult;
    if (ColumnBytes(encoding.Get(), 0) != "UTF-8")
        return SQLITE_DONE;
    std::multiset<std::string> const expected = {
        std::string("index|sqlite_autoindex_Attributes_1|Attributes|"),
        std::string("index|sqlite_autoindex_LastModified_1|LastModified|"),
        std::string("table|Attributes|Attributes|") + kCreateAttributes,
        std::string("table|LastModified|LastModified|") + kCreateLastModified};
    std::multiset<std::string> found;
    CStatement master(pDb, "SELECT type, name, tbl_name, sql FROM sqlite_master");
    if (!master.Get())
        return master.Result();
    iResult = StepWhileBusy(master.Get());
    for (; iResult == SQLITE_ROW; iResult = sqlite3_step(master.Get()))
    {
        std::string sRow;
        for (int i = 0; i < 4; ++i)
            sRow.append(i ? "|" : "").append(ColumnBytes(master.Get(), i));
        found.insert(std::move(sRow));
    }
    fOwn = iResult == SQLITE_DONE && found == expected;
    return iResult;
}

constexpr int kNotPlain = -1;

// Both tables read in their stored order, without a seek per row, and joined here: the
// attribute rows grouped by name and sorted by id, then given with each time stamp in the
// stamps' own order. kNotPlain, with nothing given yet, where a name is no text or an id
// no integer: SQLite orders those its own way.
int JoinInMemory(sqlite3* pDb, CDirAttrCache::TRowSink const& sink)
{
    struct SText
    {
        std::size_t m_uiAt = 0;
        std::size_t m_uiSize = 0;
    };
    struct SRow
    {
        SText m_Name;
        SText m_Value;
        std::int64_t m_iId = 0;
    };
    std::string bytes;
    std::vector<SRow> rows;
    auto keep = [&bytes](std::string_view s)
    {
        SText const text{bytes.size(), s.size()};
        bytes.append(s);
        return text;
    };
    auto view = [&bytes](SText text)
    { return std::string_view(bytes).substr(text.m_uiAt, text.m_uiSize); };
    {
        CStatement query(pDb, "SELECT FileName, AttributeID, Value FROM Attributes");
        if (!query.Get())
            return SQLITE_ERROR;
        int iResult = StepWhileBusy(query.Get());
        for (; iResult == SQLITE_ROW; iResult = sqlite3_step(query.Get()))
        {
            if (sqlite3_column_type(query.Get(), 0) != SQLITE_TEXT ||
                sqlite3_column_type(query.Get(), 1) != SQLITE_INTEGER)
                return kNotPlain;
            std::string_view const sName = ColumnBytes(query.Get(), 0);
            SRow row;
            // A file's rows are usually written together: its name is kept once.
            row.m_Name = !rows.empty() && view(rows.back().m_Name) == sName ? rows.back().m_Name
                                                                            : keep(sName);
            row.m_iId = sqlite3_column_int64(query.Get(), 1);
            row.m_Value = keep(ColumnBytes(query.Get(), 2));
            rows.push_back(row);
        }
        if (iResult != SQLITE_DONE)
            return iResult;
    }
    // Runs of one name in stored order, sorted by name; runs of the same name meet there.
    // A name's first 8 bytes, zero-padded, as a number ordered as the bytes are: most runs
    // are told apart without reaching their names.
    auto prefix = [](std::string_view s)
    {
        std::uint64_t u = 0;
        for (std::size_t ui = 0; ui < 8; ++ui)
            u = (u << 8) | (ui < s.size() ? static_cast<unsigned char>(s[ui]) : 0u);
        return u;
    };
    struct SRun
    {
        std::uint64_t m_uPrefix = 0;
        std::uint32_t m_uiFirst = 0;
        std::uint32_t m_uiEnd = 0;
    };
    std::vector<SRun> runs;
    for (std::uint32_t ui = 0; ui < rows.size(); ++ui)
        if (runs.empty() || rows[ui].m_Name.m_uiAt != rows[runs.back().m_uiFirst].m_Name.m_uiAt)
            runs.push_back({prefix(view(rows[ui].m_Name)), ui, ui + 1});
        else
            runs.back().m_uiEnd = ui + 1;
    std::sort(runs.begin(), runs.end(),
              [&](SRun const& a, SRun const& b)
              {
                  if (a.m_uPrefix != b.m_uPrefix)
                      return a.m_uPrefix < b.m_uPrefix;
                  int const i =
                      view(rows[a.m_uiFirst].m_Name).compare(view(rows[b.m_uiFirst].m_Name));
                  return i != 0 ? i < 0 : a.m_uiFirst < b.m_uiFirst;
              });
    struct SGroup
    {
        SText m_Name;
        std::uint32_t m_uiFirst = 0;
        std::uint32_t m_uiEnd = 0;
    };
    std::vector<std::uint32_t> order;
    order.reserve(rows.size());
    std::vector<SGroup> groups;
    for (SRun const& run : runs)
    {
        SText const name = rows[run.m_uiFirst].m_Name;
        if (groups.empty() || view(groups.back().m_Name) != view(name))
            groups.push_back({name, static_cast<std::uint32_t>(order.size()), 0});
        for (std::uint32_t ui = run.m_uiFirst; ui < run.m_uiEnd; ++ui)
            order.push_back(ui);
        groups.back().m_uiEnd = static_cast<std::uint32_t>(order.size());
    }
    for (SGroup const& group : groups)
        std::sort(order.begin() + group.m_uiFirst, order.begin() + group.m_uiEnd,
                  [&](std::uint32_t a, std::uint32_t b) { return rows[a].m_iId < rows[b].m_iId; });

    std::vector<std::pair<SText, std::int64_t>> stamps;
    {
        CStatement query(pDb, "SELECT FileName, TimeStamp FROM LastModified ORDER BY FileName, "
                              "TimeStamp");
        if (!query.Get())
            return SQLITE_ERROR;
        int iResult = StepWhileBusy(query.Get());
        for (; iResult == SQLITE_ROW; iResult = sqlite3_step(query.Get()))
        {
            if (sqlite3_column_type(query.Get(), 0) != SQLITE_TEXT)
                return kNotPlain;
            std::string_view const sName = ColumnBytes(query.Get(), 0);
            SText const name = !stamps.empty() && view(stamps.back().first) == sName
                                   ? stamps.back().first
                                   : keep(sName);
            stamps.emplace_back(name, sqlite3_column_int64(query.Get(), 1));
        }
        if (iResult != SQLITE_DONE)
            return iResult;
    }
    auto group = groups.begin();
    for (auto const& [name, iTime] : stamps)
    {
        std::string_view const sName = view(name);
        while (group != groups.end() && view(group->m_Name) < sName)
            ++group;
        if (group == groups.end())
            break;
        if (view(group->m_Name) != sName)
            continue;
        for (std::uint32_t ui = group->m_uiFirst; ui < group->m_uiEnd; ++ui)
        {
            SRow const& row = rows[order[ui]];
            sink({sName, row.m_iId, view(row.m_Value), iTime});
        }
    }
    return SQLITE_DONE;
}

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

// A name the path layer takes apart as it stands: a stem and an extension of plain
// letters, digits, "_" and "-". Any other name is looked at through the path layer.
bool IsPlainName(std::string_view s)
{
    std::size_t const uiDot = s.find('.');
    if (uiDot == 0 || uiDot == std::string_view::npos || uiDot + 1 == s.size() ||
        s.find('.', uiDot + 1) != std::string_view::npos)
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.'))
            return false;
    return true;
}

// The folder's entries read once, by name, with the type the folder gives, in a table
// that finds a name by its bytes.
class CFolderEntries
{
public:
    // False when the folder cannot be read.
    bool Read(std::string const& sFolder)
    {
        DIR* pDir = ::opendir(sFolder.c_str());
        if (!pDir)
            return false;
        std::vector<std::pair<SText, unsigned char>> entries;
        while (dirent const* p = ::readdir(pDir))
        {
            std::string_view const sName(p->d_name);
            entries.push_back({{static_cast<std::uint32_t>(m_Bytes.size()),
                                static_cast<std::uint32_t>(sName.size())},
                               p->d_type});
            m_Bytes.append(sName);
        }
        ::closedir(pDir);
        std::size_t uiSize = 16;
        while (uiSize < 2 * entries.size())
            uiSize *= 2;
        m_Slots.assign(uiSize, SSlot());
        for (auto const& [text, ubType] : entries)
        {
            std::size_t ui = Slot(View(text));
            while (m_Slots[ui].m_fUsed)
                ui = (ui + 1) & (uiSize - 1);
            m_Slots[ui] = {text, ubType, true};
        }
        return true;
    }
    // The entry's type, or null when the folder has no entry of that name.
    unsigned char const* Find(std::string_view sName) const
    {
        if (m_Slots.empty())
            return nullptr;
        for (std::size_t ui = Slot(sName); m_Slots[ui].m_fUsed;
             ui = (ui + 1) & (m_Slots.size() - 1))
            if (View(m_Slots[ui].m_Text) == sName)
                return &m_Slots[ui].m_ubType;
        return nullptr;
    }

private:
    struct SText
    {
        std::uint32_t m_uiAt = 0;
        std::uint32_t m_uiSize = 0;
    };
    struct SSlot
    {
        SText m_Text;
        unsigned char m_ubType = 0;
        bool m_fUsed = false;
    };
    std::string_view View(SText text) const
    {
        return std::string_view(m_Bytes).substr(text.m_uiAt, text.m_uiSize);
    }
    std::size_t Slot(std::string_view s) const
    {
        return std::hash<std::string_view>()(s) & (m_Slots.size() - 1);
    }
    std::string m_Bytes;
    std::vector<SSlot> m_Slots;
};

// A document usually carries a few attributes: its group is made once with room for them.
constexpr std::uint16_t kTypicalAttributes = 4;

// The entries of a map by the exact text of their keys, in one open-addressed table.
class CExactIndex
{
public:
    using TEntries = std::map<CStr, CDirAttrCache::SEntry>;
    explicit CExactIndex(TEntries& entries)
    {
        std::size_t uiSize = 16;
        while (uiSize < 2 * entries.size())
            uiSize *= 2;
        m_Slots.assign(uiSize, nullptr);
        for (TEntries::value_type& item : entries)
        {
            std::size_t ui = Slot(item.first.Text());
            while (m_Slots[ui])
                ui = (ui + 1) & (uiSize - 1);
            m_Slots[ui] = &item;
        }
    }
    CDirAttrCache::SEntry* Find(std::wstring const& sName) const
    {
        for (std::size_t ui = Slot(sName); m_Slots[ui]; ui = (ui + 1) & (m_Slots.size() - 1))
            if (m_Slots[ui]->first.Text() == sName)
                return &m_Slots[ui]->second;
        return nullptr;
    }

private:
    std::size_t Slot(std::wstring const& s) const
    {
        return std::hash<std::wstring>()(s) & (m_Slots.size() - 1);
    }
    std::vector<TEntries::value_type*> m_Slots;
};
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
    // Closing rolls an uncommitted batch back: the next load reads the database.
    if (m_fBatchOpen)
        m_LoadStamp = SLoadStamp();
    m_fBatchOpen = false;
    m_fBatching = false;
    FinalizePrepared();
    if (m_pConnection)
        sqlite3_close_v2(m_pConnection);
    m_pConnection = nullptr;
}

void CDirAttrCache::FinalizePrepared()
{
    for (auto const& [pszSql, pStatement] : m_Prepared)
        sqlite3_finalize(pStatement);
    m_Prepared.clear();
}

sqlite3_stmt* CDirAttrCache::Prepared(char const* pszSql, int& iResult)
{
    iResult = SQLITE_OK;
    for (auto const& [psz, pStatement] : m_Prepared)
        if (psz == pszSql)
            return pStatement;
    if (!m_pConnection)
    {
        iResult = SQLITE_ERROR;
        return nullptr;
    }
    // Retried while busy, as CStatement does.
    sqlite3_stmt* p = nullptr;
    iResult = sqlite3_prepare_v2(m_pConnection, pszSql, -1, &p, nullptr);
    for (int i = 0; iResult == SQLITE_BUSY && i < eBusyTries; ++i)
    {
        sqlite3_finalize(p);
        p = nullptr;
        WaitWhileBusy(eBusyWaitMs);
        iResult = sqlite3_prepare_v2(m_pConnection, pszSql, -1, &p, nullptr);
    }
    if (iResult != SQLITE_OK)
    {
        sqlite3_finalize(p);
        return nullptr;
    }
    m_Prepared.emplace_back(pszSql, p);
    return p;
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
    return StepWhileBusy(pStatement);
}

int CDirAttrCache::ReadJoinedRows(sqlite3* pConnection, EJoin eJoin, TRowSink const& sink,
                                  bool* pfInMemory)
{
    if (pfInMemory)
        *pfInMemory = false;
    if (!pConnection)
        return SQLITE_ERROR;
    // One read transaction: the tables read one after the other are of one state however
    // another program writes meanwhile.
    int iResult = ExecWhileBusy(pConnection, "BEGIN DEFERRED TRANSACTION");
    if (iResult != SQLITE_DONE)
        return iResult;
    bool fOwn = false;
    if (eJoin == EJoin::eInMemory)
        iResult = ReadSchema(pConnection, fOwn);
    if (iResult == SQLITE_DONE)
    {
        iResult = fOwn ? JoinInMemory(pConnection, sink) : kNotPlain;
        if (iResult == kNotPlain)
            iResult = OrderedJoin(pConnection, sink);
        else if (pfInMemory)
            *pfInMemory = true;
    }
    ExecWhileBusy(pConnection, "COMMIT TRANSACTION");
    return iResult;
}

bool CDirAttrCache::Exec(char const* pszSql)
{
    int iResult = SQLITE_OK;
    sqlite3_stmt* const p = Prepared(pszSql, iResult);
    if (!p)
        return Check(iResult, true);
    bool const fOk = Check(Step(p), true);
    sqlite3_reset(p);
    return fOk;
}

bool CDirAttrCache::ExecNamed(char const* pszSql, CStr const& sStoredName)
{
    int iResult = SQLITE_OK;
    sqlite3_stmt* const p = Prepared(pszSql, iResult);
    if (!p)
        return Check(iResult, true);
    if (!BindText(p, 1, sStoredName))
        return Check(SQLITE_ERROR, true);
    bool const fOk = Check(Step(p), true);
    sqlite3_reset(p);
    return fOk;
}

bool CDirAttrCache::OpenDatabase()
{
    CloseDatabase();
    std::string const sPath = m_DatabasePath.GetNativePath();
    // A connection serves one operation on one thread: it needs no mutex of SQLite's
    // around every call.
    int const iResult =
        sqlite3_open_v2(sPath.c_str(), &m_pConnection,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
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
        fOk = Exec(kCreateAttributes);
    if (fOk && !HasTable("LastModified"))
        fOk = Exec(kCreateLastModified);
    CloseDatabase();
    return fOk;
}

bool CDirAttrCache::OpenForOperation()
{
    if (OpenDatabase() && HasTable("Attributes") && HasTable("LastModified"))
        return OpenDatabase();
    return CreateTables() && OpenDatabase();
}

CDirAttrCache::SLoadStamp CDirAttrCache::ReadLoadStamp() const
{
    SLoadStamp stamp;
    struct stat st = {};
    if (!m_pConnection || ::stat(m_DatabasePath.GetNativeFolder().c_str(), &st) != 0)
        return stamp;
    stamp.m_iFolderSeconds = st.st_mtim.tv_sec;
    stamp.m_iFolderNanoseconds = st.st_mtim.tv_nsec;
    // Through the connection's own file: a descriptor of our own, once closed, would drop
    // the connection's locks.
    sqlite3_file* pFile = nullptr;
    sqlite3_int64 iSize = 0;
    unsigned char aub[4] = {};
    if (sqlite3_file_control(m_pConnection, "main", SQLITE_FCNTL_FILE_POINTER, &pFile) !=
            SQLITE_OK ||
        !pFile || !pFile->pMethods || pFile->pMethods->xFileSize(pFile, &iSize) != SQLITE_OK ||
        iSize < 28 || pFile->pMethods->xRead(pFile, aub, 4, 24) != SQLITE_OK ||
        ::stat(m_DatabasePath.GetNativePath().c_str(), &st) != 0)
        return stamp;
    stamp.m_uDatabaseFile = static_cast<std::uint64_t>(st.st_ino);
    stamp.m_iDatabaseSize = iSize;
    stamp.m_ulChangeCounter = (std::uint32_t{aub[0]} << 24) | (std::uint32_t{aub[1]} << 16) |
                              (std::uint32_t{aub[2]} << 8) | aub[3];
    stamp.m_fValid = true;
    return stamp;
}

int CDirAttrCache::LoadAll()
{
    if (FolderWriteTime(m_DatabasePath) == m_tFolderTime)
        return eOk;
    COperation operation(*this);
    if (!OpenForOperation())
    {
        m_Entries.clear();
        m_LoadStamp = SLoadStamp();
        return eFailed;
    }
    // Read before the rows: whatever changes after it makes the next load read them again.
    SLoadStamp const stamp = ReadLoadStamp();
    if (stamp.m_fValid && m_LoadStamp.m_fValid && stamp == m_LoadStamp)
        return eOk;
    m_LoadStamp = SLoadStamp();
    m_Entries.clear();
    // The folder's entries read once answer whether a plain name exists, instead of a look
    // per file; any other name is looked at through the path layer.
    CFolderEntries folderEntries;
    bool const fHaveEntries = folderEntries.Read(m_DatabasePath.GetNativeFolder()) &&
                              !FileIn(CStr(L"A.B")).GetFolder().IsEmpty() &&
                              FileIn(CStr(L"A.B")).IsComplete();
    auto exists = [&](std::string_view sStored, CStr const& sName)
    {
        if (!fHaveEntries || !IsPlainName(sStored))
            return FileIn(sName).FileExists();
        unsigned char const* const pubType = folderEntries.Find(sStored);
        if (!pubType)
            return false;
        if (*pubType == DT_LNK || *pubType == DT_UNKNOWN)
            return FileIn(sName).FileExists();
        return true;
    };
    std::vector<SEntry> gone;
    {
        // An existing file's entry is made in the map itself (replacing any entry of that
        // name), so that its attributes are never copied; one that is gone is kept aside.
        SEntry goneEntry;
        SEntry* pEntry = nullptr;
        std::string sStoredName; // the current entry's name as the rows give it
        auto finish = [&]
        {
            if (pEntry == &goneEntry)
                gone.push_back(goneEntry);
        };
        auto const take = [&](SJoinedRow const& row)
        {
            std::int64_t const iId = row.m_iId;
            if (iId == 5 || iId < INT16_MIN || iId > INT16_MAX)
                return;
            std::string_view const sRowName = row.m_sFileName;
            auto name = [&]
            { return FromStoredName(TextOfUtf8(sRowName.data(), sRowName.size())); };
            // The same bytes are the same name; only a new one is converted and compared.
            bool fNew = !pEntry;
            CStr sName;
            if (!fNew && sRowName != sStoredName)
            {
                sName = name();
                fNew = !(sName == pEntry->m_sFileName);
            }
            else if (fNew)
                sName = name();
            if (fNew)
            {
                finish();
                sStoredName.assign(sRowName);
                if (exists(sRowName, sName))
                {
                    std::size_t const uiBefore = m_Entries.size();
                    pEntry = &m_Entries.try_emplace(m_Entries.end(), sName)->second;
                    if (m_Entries.size() == uiBefore)
                        *pEntry = SEntry();
                    pEntry->m_lExists = 1;
                    pEntry->m_tWriteTime = row.m_iTimeStamp;
                    pEntry->m_Attributes.Reserve(kTypicalAttributes);
                }
                else
                {
                    goneEntry = SEntry();
                    pEntry = &goneEntry;
                    m_iStale = 3;
                }
                pEntry->m_sFileName = std::move(sName);
            }
            pEntry->m_Attributes.SetAttribute(
                SFileAttribute(static_cast<std::int16_t>(iId),
                               CStr(TextOfUtf8(row.m_sValue.data(), row.m_sValue.size()))));
        };
        if (!Check(ReadJoinedRows(m_pConnection, EJoin::eInMemory, take), true))
            return eFailed;
        finish();
    }
    for (SEntry const& entry : gone)
        DeleteFileRows(entry);
    if (gone.empty())
        m_LoadStamp = stamp;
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
        std::string const sFolder = m_DatabasePath.GetNativeFolder();
        DIR* const pDir = ::opendir(sFolder.c_str());
        bool fAsked = false;
        bool fWalked = pDir != nullptr;
        bool fReadFailed = false;
        std::vector<SEntry const*> seen;
        seen.reserve(m_Entries.size());
        // The walk's names come in the folder's order, where each step of the map would
        // compare by the locale: a name is first looked up by its exact text, without an
        // allocation per entry; only one not found so asks the map.
        CExactIndex const byText(m_Entries);
        std::wstring sText; // the entry's name, its room kept from entry to entry
        auto see = [&seen](SEntry const& entry) { seen.push_back(&entry); };
        // The folder's names, in order: files read and stored in the folder's order (a
        // hash's on most file systems) would insert all over the database's indexes, and
        // every batch would write back pages of all of them.
        std::vector<std::string> names;
        while (pDir)
        {
            errno = 0;
            dirent const* pEntry = ::readdir(pDir);
            if (!pEntry)
            {
                fReadFailed = errno != 0;
                break;
            }
            // Neither a folder nor a pipe or a device: only regular files are looked at, and
            // a pipe or a device of the folder is never opened, as reading it could block
            // the listing.
            unsigned char const ubType = pEntry->d_type;
            if (ubType == DT_REG || ubType == DT_LNK || ubType == DT_UNKNOWN)
                names.emplace_back(pEntry->d_name);
        }
        std::sort(names.begin(), names.end());
        // One transaction per file would cost a journal's round of writes each.
        BeginBatch();
        for (std::string const& sNative : names)
        {
            // One look at each entry, relative to the folder already open.
            struct stat st = {};
            if (::fstatat(::dirfd(pDir), sNative.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            TTime64 const tNow = static_cast<TTime64>(st.st_mtim.tv_sec);
            TextOfUtf8(sNative.data(), sNative.size(), sText);
            SEntry const* pFound = byText.Find(sText);
            // Most entries need no name of their own: only a file to read or one not found
            // by its exact text.
            CStr sName;
            if (!pFound)
            {
                sName = CStr(sText);
                auto const found = m_Entries.find(sName);
                pFound = found == m_Entries.end() ? nullptr : &found->second;
            }
            if (pFound)
                see(*pFound);
            if (pFound && pFound->m_tWriteTime == tNow)
                continue;
            if (sName.IsEmpty())
                sName = CStr(sText);
            if (!IsStorableName(sName))
            {
                // Not a path the container file opens: its attributes are read straight
                // from the bytes and kept in memory only, so that filters see them.
                SEntry entry;
                entry.m_sFileName = sName;
                entry.m_tWriteTime = tNow;
                entry.m_lExists = 1;
                std::ifstream is(std::filesystem::path(sFolder) / sNative, std::ios::binary);
                SContainerStreamInfo const info = ReadContainerStream(is);
                if (info.m_fValid)
                    entry.m_Attributes = info.m_Attributes;
                see(m_Entries[sName] = std::move(entry));
                continue;
            }
            CFileSpec const path = FileIn(sName);
            // What an existing file needs besides the look above: a name and an extension.
            if (path.GetName().IsEmpty() || path.GetExtension().IsEmpty() ||
                IsAttrCacheFileName(sName))
                continue;
            if (m_ulFilesRead > eFilesPerPump && !fAsked)
            {
                fAsked = true;
                if (g_pfnAskYesNo)
                    CommitBatch();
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
            // A batch holds the files read between two pumps: what the pump runs may use
            // the database, and another program waits no longer than that for it.
            if (m_ulFilesRead % eFilesPerPump == 0)
            {
                CommitBatch();
                if (g_pfnPumpMessages)
                    g_pfnPumpMessages();
            }
            SEntry entry;
            entry.m_sFileName = sName;
            entry.m_tWriteTime = tNow;
            entry.m_Attributes = pFile->GetAttributes();
            entry.m_lExists = 1;
            if (m_pOwner)
                m_pOwner->CloseFileFor(nullptr, pFile);
            SEntry const& stored = m_Entries[sName] = entry;
            see(stored);
            StoreAttributes(entry, &tNow);
        }
        EndBatch();
        if (pDir)
            ::closedir(pDir);
        // The folder's time has whole seconds: a file deleted in the second of the last
        // rescan leaves it unchanged, so the walk itself drops what it no longer finds.
        if (fWalked && !fReadFailed)
        {
            std::sort(seen.begin(), seen.end());
            seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
            // Every entry seen, the usual case, leaves nothing to look for.
            if (seen.size() != m_Entries.size())
                DropUnseen(seen);
        }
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
    list.reserve(m_Entries.size());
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
        list.push_back(std::move(row));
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

bool CDirAttrCache::StoreAttributes(SEntry const& entry, TTime64 const* ptWriteTime)
{
    if (!IsStorableName(entry.m_sFileName))
        return false;
    CStr const sStored = ToStoredName(entry.m_sFileName);
    if (m_fBatching && !m_fBatchOpen)
    {
        if (!Exec("BEGIN IMMEDIATE TRANSACTION"))
            return false;
        m_fBatchOpen = true;
    }
    bool const fBatch = m_fBatchOpen;
    if (!Exec(fBatch ? "SAVEPOINT FileRows" : "BEGIN IMMEDIATE TRANSACTION"))
        return false;
    bool fOk = ExecNamed("DELETE FROM Attributes WHERE FileName = ?", sStored);
    if (fOk)
    {
        int iResult = SQLITE_OK;
        sqlite3_stmt* const pInsert = Prepared(
            "INSERT INTO Attributes (FileName, AttributeID , Value) VALUES (?, ?, ?)", iResult);
        fOk = pInsert != nullptr;
        if (!fOk)
            Check(iResult, true);
        CFAttrGroup const& group = entry.m_Attributes;
        for (std::uint16_t i = 0; fOk && i < group.GetCount(); ++i)
        {
            fOk = BindText(pInsert, 1, sStored) &&
                  sqlite3_bind_int(pInsert, 2, group.GetIdAt(i)) == SQLITE_OK &&
                  BindText(pInsert, 3, group.GetTextAt(i)) && Check(Step(pInsert), true);
            sqlite3_reset(pInsert);
        }
    }
    if (fOk)
        fOk = StoreTimeStamp(sStored, entry.m_sFileName, ptWriteTime) &&
              Exec(fBatch ? "RELEASE FileRows" : "COMMIT TRANSACTION");
    if (!fOk)
    {
        // What memory holds may now differ from the database: the next load reads it.
        m_LoadStamp = SLoadStamp();
        if (!fBatch)
            Exec("ROLLBACK TRANSACTION");
        else if (!Exec("ROLLBACK TO FileRows") || !Exec("RELEASE FileRows"))
            CommitBatch(); // SQLite may have ended the whole transaction on the failure
        return false;
    }
    m_Entries[entry.m_sFileName] = entry;
    return true;
}

void CDirAttrCache::CommitBatch()
{
    if (!m_fBatchOpen)
        return;
    m_fBatchOpen = false;
    bool const fOpen = m_pConnection && sqlite3_get_autocommit(m_pConnection) == 0;
    if (fOpen && Exec("COMMIT TRANSACTION"))
        return;
    // The batch's files are in memory only: the next load reads the database.
    m_LoadStamp = SLoadStamp();
    if (m_pConnection && sqlite3_get_autocommit(m_pConnection) == 0)
        Exec("ROLLBACK TRANSACTION");
}

void CDirAttrCache::EndBatch()
{
    CommitBatch();
    m_fBatching = false;
}

bool CDirAttrCache::StoreTimeStamp(CStr const& sStoredName, CStr const& sFileName,
                                   TTime64 const* ptWriteTime)
{
    if (!ExecNamed("DELETE FROM LastModified WHERE FileName = ?", sStoredName))
        return false;
    int iResult = SQLITE_OK;
    sqlite3_stmt* const pInsert =
        Prepared("INSERT INTO LastModified (FileName, TimeStamp) VALUES (?, ?)", iResult);
    if (!pInsert)
        return false;
    bool const fOk =
        BindText(pInsert, 1, sStoredName) &&
        sqlite3_bind_int64(pInsert, 2,
                           ptWriteTime ? *ptWriteTime : FileIn(sFileName).GetWriteTime()) ==
            SQLITE_OK &&
        Check(Step(pInsert), true);
    sqlite3_reset(pInsert);
    return fOk;
}

void CDirAttrCache::DropUnseen(std::vector<SEntry const*> const& seen)
{
    std::vector<SEntry> gone;
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (std::binary_search(seen.begin(), seen.end(), &it->second))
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
    m_LoadStamp = SLoadStamp();
    Exec("ROLLBACK TRANSACTION");
}
