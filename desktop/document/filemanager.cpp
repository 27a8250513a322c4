/*
 * Opens document files once per path, shares them among requesters, and keeps attribute caches by
 * folder. OpenFile connects the requester under the file's key, finds or makes the open entry and
 * counts a use; CloseFileFor disconnects, gives the use back and destroys the entry when none is
 * left. Files for a numeric id are opened without a requester, and one of them serves as the
 * default file for ReadFromDefaultFile. Attribute queries and folder lists go through
 * GetDirectoryCache, which makes caches on demand with the current filters. The files and caches
 * handed out stay owned by the manager.
 */
#include "filemanager.h"

#include "hookregistry.h"
#include "subsetfile.h"

#include <algorithm>
#include <iterator>

namespace
{
// One for the program: a default document that itself lacks the part must not ask again.
bool g_fReadingDefaultFile = false;

// The two hooks work as a pair: while either is null, no path counts as a shell library.
CFileManager::TIsShellLibrary g_pfnIsShellLibrary = nullptr;
CFileManager::TGetLibraryFolders g_pfnGetLibraryFolders = nullptr;
NHooks::CRegistration const s_hookShellLibraries("CFileManager::SetShellLibraryHooks",
                                                 [] {
                                                     return g_pfnIsShellLibrary != nullptr &&
                                                            g_pfnGetLibraryFolders != nullptr;
                                                 });

// The applications of the maker's software platform: its files are accepted everywhere.
wchar_t const* const g_apszPlatformApplications[] = {
    L"Veltrana Studio",     L"Veltrana Studio Basic", L"Veltrana Studio Plus",
    L"Veltrana Studio Pro", L"Veltrana Studio Lab",   L"Veltrana Archive",
};

// Tests both pointers, so a caller that got true may call g_pfnGetLibraryFolders without a test of
// its own.
bool IsShellLibrary(CFileSpec const& path)
{
    return g_pfnIsShellLibrary && g_pfnGetLibraryFolders && g_pfnIsShellLibrary(path);
}

// The one key under which every requester of a path is connected.
SSubsetKey FileKey(CFileSpec const& path)
{
    SSubsetKey key;
    key.m_iId = 0;
    key.m_sPath = path.GetPath();
    return key;
}
} // namespace

SOpenFileEntry::SOpenFileEntry(CFileSpec const& path, std::unique_ptr<CSubsetFile> pFile,
                               SSubsetKey key)
    : CFileSpec(path), m_pFile(std::move(pFile)), m_Key(std::move(key))
{
}

// Defined here, where CSubsetFile is a complete type, because the unique_ptr member has to delete
// it.
SOpenFileEntry::~SOpenFileEntry() = default;

FileDataList::~FileDataList() = default;

SOpenFileEntry* FileDataList::FindBySpec(CFileSpec const& path) const
{
    // The cast compares the entry as a path; its file and key play no part.
    for (std::unique_ptr<SOpenFileEntry> const& p : m_Entries)
        if (static_cast<CFileSpec const&>(*p) == path)
            return p.get();
    return nullptr;
}

SOpenFileEntry* FileDataList::FindByFile(CSubsetFile const* pFile) const
{
    if (!pFile)
        return nullptr;
    for (std::unique_ptr<SOpenFileEntry> const& p : m_Entries)
        if (p->m_pFile.get() == pFile)
            return p.get();
    return nullptr;
}

SOpenFileEntry* FileDataList::FindByKey(SSubsetKey const& key) const
{
    // Entries opened without a requester have an empty key, so an empty key would find an
    // unrelated one of them.
    if (key.IsEmpty())
        return nullptr;
    for (std::unique_ptr<SOpenFileEntry> const& p : m_Entries)
        if (p->m_Key == key)
            return p.get();
    return nullptr;
}

SOpenFileEntry* FileDataList::Add(std::unique_ptr<SOpenFileEntry> pEntry)
{
    // The list holds pointers to the entries, so the returned address stays good while the list
    // grows, until Remove or Clear.
    m_Entries.push_back(std::move(pEntry));
    return m_Entries.back().get();
}

void FileDataList::Remove(SOpenFileEntry const* pEntry)
{
    std::erase_if(m_Entries,
                  [pEntry](std::unique_ptr<SOpenFileEntry> const& p) { return p.get() == pEntry; });
}

void CFileManager::SetShellLibraryHooks(TIsShellLibrary pfnIsLibrary,
                                        TGetLibraryFolders pfnGetFolders)
{
    g_pfnIsShellLibrary = pfnIsLibrary;
    g_pfnGetLibraryFolders = pfnGetFolders;
}

CFileManager::CFileManager(CStr sApplication, bool fOpenWithoutCache)
    : m_sApplication(std::move(sApplication)), m_fOpenWithoutCache(fOpenWithoutCache)
{
    // Type 0 holds the program's own name, the one GetApplicationName falls back to.
    AddApplicationName(0, m_sApplication);
}

CFileManager::~CFileManager()
{
    // The pointers are copied out and the map emptied first, so that closing does not work on the
    // map being walked. A file opened for two ids stands in the list twice and so gives back both
    // of its uses.
    std::vector<CSubsetFile*> wellKnown;
    for (auto const& [uwId, pFile] : m_WellKnownFiles)
        if (pFile)
            wellKnown.push_back(pFile);
    m_WellKnownFiles.clear();
    for (CSubsetFile* pFile : wellKnown)
        CloseFileFor(nullptr, pFile);
    m_pDefaultFile = nullptr;
    // Parts that never closed their files: what they wrote reaches the disk and the files
    // are closed, while the hub they are connected to still exists.
    for (std::size_t ui = 0; ui < m_OpenFiles.GetCount(); ++ui)
        m_OpenFiles.GetAt(ui)->m_pFile->FlushAndRewind();
    m_OpenFiles.Clear();
    // This points into m_Caches and must not outlast it.
    m_pCurrentCache = nullptr;
    m_Caches.clear();
}

void CFileManager::AddApplicationName(std::int16_t iType, CStr const& sName)
{
    std::vector<CStr>& names = m_ApplicationNames[iType];
    if (std::find(names.begin(), names.end(), sName) != names.end())
        return;
    std::vector<CStr> const& own = m_ApplicationNames[0];
    // GetApplicationName returns the first name of a type, so the program's own name is put in
    // front of those already there; others go to the end.
    if (!own.empty() && own.front() == sName)
        names.insert(names.begin(), sName);
    else
        names.push_back(sName);
    m_ApplicationTypes.emplace(sName, iType);
}

void CFileManager::SetApplicationNames(std::vector<SFileAttribute> const& applications)
{
    m_Applications = applications;
}

std::vector<SFileAttribute> const&
CFileManager::SetAttributeFilters(std::vector<SFileAttribute> const& filters)
{
    // Each cache holds a copy of the old filters.
    m_pCurrentCache = nullptr;
    // GetDirectoryCache builds the caches again with the new filters when they are next asked for.
    // Cache pointers obtained before this call are dead after it.
    m_Caches.clear();
    m_Filters = filters;
    return m_Filters;
}

// Takes back what Connect did in a failed OpenFile. A requester that held the file before gets its
// old mode again; a new one is disconnected. Without a requester or a key there is nothing to take
// back.
void CFileManager::UndoConnect(CBaseVXI* pRequester, SSubsetKey const& key, bool fWasConnected,
                               std::int32_t lOldMode)
{
    if (!pRequester || key.IsEmpty())
        return;
    if (fWasConnected)
        SetMode(pRequester, key, lOldMode);
    else
        Disconnect(pRequester, key);
}

// Returns null with m_iLastError set on failure. The order matters: the writable test comes before
// Connect and needs no undoing, while each failure after a successful Connect must go through
// UndoConnect, or the requester would stay connected to a file it did not get.
CSubsetFile* CFileManager::OpenFile(CBaseVXI* pRequester, CFileSpec const& path, int iMode,
                                    std::uint16_t uwCacheCheck, int iKind)
{
    SOpenFileEntry* pEntry = m_OpenFiles.FindBySpec(path);
    SSubsetKey key = GetEmptySubsetKey();
    bool fConnectedBefore = false;
    if (iKind != eKindReadOnly && !path.IsWritable())
    {
        m_iLastError = eErrNotWritable;
        return nullptr;
    }
    SSubsetKey const fileKey = FileKey(path);
    // The old connection and mode have to be noted before Connect, which is given the new mode;
    // UndoConnect needs them.
    bool const fWasConnected = pRequester && IsConnected(pRequester, fileKey);
    std::int32_t const lOldMode = fWasConnected ? GetMode(pRequester, fileKey) : 0;
    if (pRequester)
    {
        // Asked before Connect, after which the answer would no longer tell a first open from a
        // repeated one.
        if (pEntry)
            fConnectedBefore = IsConnected(pRequester, pEntry->m_Key);
        key = Connect(pRequester, fileKey.m_iId, fileKey.m_sPath, iMode);
        if (key.IsEmpty())
        {
            // The requester keeps whatever it held before.
            m_iLastError = eErrRefused;
            return nullptr;
        }
    }
    // The folder must have a usable cache, unless the file is just looked at, the caller passes 0
    // for uwCacheCheck or the manager was made to open without one.
    if (iMode != eModeLook && uwCacheCheck != 0 && !m_fOpenWithoutCache && !GetDirectoryCache(path))
    {
        m_iLastError = eErrNoCache;
        UndoConnect(pRequester, key, fWasConnected, lOldMode);
        return nullptr;
    }
    if (pEntry)
    {
        CSubsetFile* pFile = pEntry->m_pFile.get();
        // A file held exclusively can still be looked at or opened in one of the two share modes;
        // other modes are turned away.
        if (pFile->IsExclusive() && iMode != eModeLook && iMode != eModeShareRead &&
            iMode != eModeShareEdit)
        {
            m_iLastError = eErrNotWritable;
            UndoConnect(pRequester, key, fWasConnected, lOldMode);
            return nullptr;
        }
        // A requester counts once however often it opens the file, which matches the single
        // release in CloseFileFor. Opens without a requester add a use each time.
        if (!fConnectedBefore)
            pFile->AddUse();
        // The file was first opened without a requester and has no key yet. It takes this one,
        // since CloseFileFor tests the connection by the entry's key and CloseAllFor finds the
        // entry by it.
        if (pEntry->m_Key.IsEmpty() && !key.IsEmpty())
        {
            pEntry->m_Key = key;
            pFile->AdoptKey(key);
        }
        return pFile;
    }
    // Looking opens the file read-only even when iKind asks for more.
    int const iOpenKind = (iMode == eModeLook || !path.IsWritable()) ? int(eKindReadOnly) : iKind;
    auto pFile = std::make_unique<CSubsetFile>(this, path, key, iOpenKind);
    if (!pFile->IsValid())
    {
        // The file's own error goes first; the general one is used when it reports none.
        m_iLastError =
            pFile->GetLastError() ? pFile->GetLastError() : int(CSubsetFile::eErrNotContainer);
        pFile.reset();
        UndoConnect(pRequester, key, fWasConnected, lOldMode);
        return nullptr;
    }
    pFile->AddUse();
    // Taken before the move below leaves pFile empty.
    CSubsetFile* const pOpened = pFile.get();
    m_OpenFiles.Add(std::make_unique<SOpenFileEntry>(path, std::move(pFile), key));
    return pOpened;
}

void CFileManager::Forget(CSubsetFile const* pFile)
{
    // Clears pointers without touching the file. The ids stay in the map with null, which
    // GetFileForId returns as not open.
    if (m_pDefaultFile == pFile)
        m_pDefaultFile = nullptr;
    for (auto& [uwId, p] : m_WellKnownFiles)
        if (p == pFile)
            p = nullptr;
}

// The file is looked up by address, so a null pointer or one no longer in the list is ignored
// without being followed. A null requester releases a use taken without one, as the files for ids
// have.
void CFileManager::CloseFileFor(CBaseVXI* pRequester, CSubsetFile* pFile)
{
    SOpenFileEntry* pEntry = m_OpenFiles.FindByFile(pFile);
    if (!pEntry)
        return;
    if (pRequester)
    {
        // A requester that is not connected must not give back a use that belongs to another.
        if (!IsConnected(pRequester, pEntry->m_Key))
            return;
        Disconnect(pRequester, pEntry->m_Key);
    }
    // With two requesters and one id on the same file there are three uses, and the first two
    // closes end here.
    if (pFile->ReleaseOpen() > 0)
        return;
    // Nothing may point at the file once it is closed.
    Forget(pFile);
    // Destroys the entry and the file it owns; pEntry and pFile must not be used after this.
    m_OpenFiles.Remove(pEntry);
}

void CFileManager::CloseAllFor(CBaseVXI* pRequester)
{
    // The keys are collected first because CloseFileFor disconnects the requester and so changes
    // its connections during the loop. Keys that belong to no open file are skipped.
    std::vector<SSubsetKey> keys;
    CollectKeys(pRequester, keys);
    for (SSubsetKey const& key : keys)
        if (SOpenFileEntry* pEntry = m_OpenFiles.FindByKey(key))
            CloseFileFor(pRequester, pEntry->m_pFile.get());
}

bool CFileManager::IsFileOpen(CFileSpec const& path) const
{
    // Looks at the files opened for an id, not at m_OpenFiles: a file held by requesters alone
    // gives false.
    for (auto const& [uwId, pFile] : m_WellKnownFiles)
        if (pFile && pFile->GetPath() == path)
            return true;
    return false;
}

std::vector<std::uint16_t> CFileManager::GetWellKnownTypes() const
{
    std::vector<std::uint16_t> types;
    // Walks the paths, not the files, so an id whose file could not be opened is listed too.
    for (auto const& [uwId, path] : m_WellKnownPaths)
        types.push_back(uwId);
    return types;
}

CStr CFileManager::GetApplicationName(std::int16_t iType) const
{
    auto it = m_ApplicationNames.find(iType);
    if (it != m_ApplicationNames.end() && !it->second.empty())
        return it->second.front();
    it = m_ApplicationNames.find(0);
    if (it != m_ApplicationNames.end() && !it->second.empty())
        return it->second.front();
    return CStr();
}

std::int16_t CFileManager::FindApplicationType(CStr const& sName) const
{
    // The list from SetApplicationNames goes before the names added one by one. An unknown name
    // gives 0, which is also the type of the program's own name.
    for (SFileAttribute const& application : m_Applications)
        if (application.m_sText == sName)
            return static_cast<std::int16_t>(application.m_lKind);
    auto const it = m_ApplicationTypes.find(sName);
    return it != m_ApplicationTypes.end() ? it->second : std::int16_t{0};
}

bool CFileManager::IsPlatformApplication(std::int16_t iType) const
{
    // A type without names falls back to the program's own name, so the answer is then about this
    // program.
    CStr const sName = GetApplicationName(iType);
    return std::any_of(std::begin(g_apszPlatformApplications), std::end(g_apszPlatformApplications),
                       [&](wchar_t const* psz) { return sName == psz; });
}

bool CFileManager::IsKnownApplication(CStr const& sName) const
{
    // A program of the platform accepts any name, even one it has no record of.
    if (IsPlatformApplication(0))
        return true;
    // The names it writes itself stay known without a list.
    return m_ApplicationTypes.count(sName) != 0 ||
           std::any_of(m_Applications.begin(), m_Applications.end(),
                       [&](SFileAttribute const& application)
                       { return application.m_sText == sName; });
}

bool CFileManager::HasApplicationName(std::int16_t iType, CStr const& sName) const
{
    // Unlike GetApplicationName this does not fall back to type 0.
    auto const it = m_ApplicationNames.find(iType);
    return it != m_ApplicationNames.end() &&
           std::find(it->second.begin(), it->second.end(), sName) != it->second.end();
}

CDirAttrCache* CFileManager::GetDirectoryCache(CFileSpec const& path)
{
    // Calls in a row tend to ask for the same folder, so the cache used last is tried before the
    // search.
    if (m_pCurrentCache && m_pCurrentCache->IsCacheOf(path))
        return m_pCurrentCache;
    for (std::unique_ptr<CDirAttrCache> const& p : m_Caches)
        if (p->IsCacheOf(path))
            return m_pCurrentCache = p.get();
    auto pCache = std::make_unique<CDirAttrCache>(this, path, m_Filters);
    // An invalid cache is not kept, so the next call for the folder tries again.
    if (!pCache->IsValid())
    {
        m_pCurrentCache = nullptr;
        return nullptr;
    }
    m_Caches.push_back(std::move(pCache));
    return m_pCurrentCache = m_Caches.back().get();
}

CStr CFileManager::GetCachedAttribute(CFileSpec const& file, int iId)
{
    CDirAttrCache* pCache = GetDirectoryCache(file);
    return pCache ? pCache->GetAttributeText(file, static_cast<std::int16_t>(iId)) : CStr();
}

void CFileManager::GetCachedAttributes(CFileSpec const& file, std::vector<SFileAttribute>& out)
{
    CDirAttrCache* pCache = GetDirectoryCache(file);
    if (!pCache)
        return;
    // Emptied here because the group appends its records. Without a cache the function has
    // returned already and out keeps its content.
    out.clear();
    CFAttrGroup group;
    if (pCache->GetAttributes(file, group))
        group.GetAttributes(out);
}

TTime64 CFileManager::GetCachedFileTime(CFileSpec const& file)
{
    CDirAttrCache* pCache = GetDirectoryCache(file);
    return pCache ? pCache->GetCachedTime(file) : 0;
}

bool CFileManager::SetCachedAttribute(CFileSpec const& file, int iId, CStr const& sText)
{
    CDirAttrCache* pCache = GetDirectoryCache(file);
    if (!pCache)
        return false;
    // True tells the caller that the folder has a cache, nothing about the outcome of this call.
    pCache->SetAttributes(file, {SFileAttribute(static_cast<std::int16_t>(iId), sText)});
    return true;
}

int CFileManager::ListFileAttributes(CFileSpec const& folder, std::vector<SFileListRow>& out,
                                     std::vector<SFileAttribute> const& required,
                                     std::vector<SFileAttribute> const& excluded)
{
    if (IsShellLibrary(folder))
    {
        std::vector<CFileSpec> folders;
        if (g_pfnGetLibraryFolders(folder, folders) < 0 || folders.empty())
            return eListNoCache;
        int iResult = eListNoCache;
        for (CFileSpec const& one : folders)
        {
            // One folder without a cache fails the whole library: the rows gathered so far are
            // dropped instead of showing a partial list.
            CDirAttrCache* pCache = GetDirectoryCache(one);
            if (!pCache)
            {
                out.clear();
                return eListNoCache;
            }
            // Each folder fills its own vector, so that its name is set on its own rows and not on
            // those of the folders before it.
            std::vector<SFileListRow> rows;
            iResult = pCache->RefreshIfFolderExists(rows, required, excluded);
            CStr const sFolder = one.GetFolder();
            for (SFileListRow& row : rows)
            {
                row.m_sFolder = sFolder;
                out.push_back(std::move(row));
            }
        }
        // This is the result of the last folder; those of the earlier ones are not combined with
        // it.
        return iResult;
    }
    CDirAttrCache* pCache = GetDirectoryCache(folder);
    if (!pCache)
        return eListNoCache;
    int const iResult = pCache->RefreshIfFolderExists(out, required, excluded);
    CStr const sFolder = folder.GetFolder();
    for (SFileListRow& row : out)
        row.m_sFolder = sFolder;
    return iResult;
}

void CFileManager::SetFileForId(CFileSpec const& path, std::uint16_t uwId)
{
    // Stored first, because ReopenFileForId takes the path from this map.
    m_WellKnownPaths[uwId] = path;
    ReopenFileForId(uwId);
}

void CFileManager::ReopenFileForId(std::uint16_t uwId)
{
    auto const it = m_WellKnownFiles.find(uwId);
    if (it != m_WellKnownFiles.end() && it->second)
    {
        CSubsetFile* const pFile = it->second;
        if (pFile == m_pDefaultFile)
            m_pDefaultFile = nullptr;
        // The id lets go of the file even when other uses keep it open; Forget would clear the
        // pointer only at the last use.
        it->second = nullptr;
        CloseFileFor(nullptr, pFile);
    }
    auto const path = m_WellKnownPaths.find(uwId);
    // An id without a path is left closed.
    if (path == m_WellKnownPaths.end())
        return;
    // Opened without a requester, so the id holds one use, which the close above gives back next
    // time. The path must be writable, and its folder needs a cache unless the manager opens
    // without one.
    CSubsetFile* const pFile = OpenFile(nullptr, path->second, eModeRead, 1, eKindWritable);
    m_WellKnownFiles[uwId] = pFile;
    // The file opened last becomes the default. A path that is not writable leaves the current
    // default in place; another failure leaves none.
    if (pFile || m_iLastError != eErrNotWritable)
        m_pDefaultFile = pFile;
}

CSubsetFile* CFileManager::GetFileForId(std::uint16_t uwId) const
{
    auto const it = m_WellKnownFiles.find(uwId);
    return it == m_WellKnownFiles.end() ? nullptr : it->second;
}

std::int16_t CFileManager::ReadFromDefaultFile(CFileVXI* pPart, std::uint16_t uwId)
{
    // The flag stops a nested request made while the default file is being read, which would
    // otherwise go round without end.
    if (g_fReadingDefaultFile || !m_pDefaultFile || !pPart)
        return 0;
    g_fReadingDefaultFile = true;
    std::int16_t iResult = 0;
    std::set<std::int16_t> const ids = m_pDefaultFile->GetSegmentIds();
    // The default file is read only when it has a segment of this id; otherwise the result stays
    // 0, as for a refused request.
    if (ids.count(static_cast<std::int16_t>(uwId)))
        iResult = m_pDefaultFile->ReadSubset(pPart, true);
    g_fReadingDefaultFile = false;
    return iResult;
}
