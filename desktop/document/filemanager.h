// CFileManager: the open-file manager and the application's data hub. It shares one
// CSubsetFile per path among the document parts that use it, keeps the attribute cache
// of each document folder, the application names and attribute filters that decide
// which files the selectors offer, and the well-known default documents. The file
// subsystem owns the one manager; the manager owns the open files and the caches.
//
// Every open by a document part goes through the hub: the parts already connected to the
// file may refuse it. A requester is any hub client (a document part); none means a look
// of the program itself. Paths are case-sensitive here, so two files whose names differ
// only in case are two open files.
//
// Hub modes: 1 read, 2 passive, 4 edit, 8 and 9; 512 is a short look without requester.
// Open kinds: 1 and 2 ask for a writable file (2 creates it when missing), 3 read only.
//
// Last error after a failed open: 13 not writable or held exclusively, 1000 refused by
// the hub, eErrNoCache the folder has no attribute cache, else the container's code.
// It is only ever set; read it right after the failed call.
#pragma once

#include "dirattrcache.h"
#include "fileattr.h"
#include "filelistrow.h"
#include "filespec.h"
#include "hub.h"
#include "subsetkey.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CSubsetFile;

// One open container file: its path (the entry is the path), the file and the hub key
// of its requesters ({0, path}; the empty key while only the program itself holds it).
struct SOpenFileEntry : public CFileSpec
{
    SOpenFileEntry(CFileSpec const& path, std::unique_ptr<CSubsetFile> pFile, SSubsetKey key);
    ~SOpenFileEntry() override;
    SOpenFileEntry(SOpenFileEntry const&) = delete;
    SOpenFileEntry& operator=(SOpenFileEntry const&) = delete;

    std::unique_ptr<CSubsetFile> m_pFile;
    SSubsetKey m_Key;
};

// The open files in the order they were opened; a path appears at most once.
class FileDataList
{
public:
    FileDataList() = default;
    virtual ~FileDataList();
    FileDataList(FileDataList const&) = delete;
    FileDataList& operator=(FileDataList const&) = delete;

    SOpenFileEntry* FindBySpec(CFileSpec const& path) const;
    SOpenFileEntry* FindByFile(CSubsetFile const* pFile) const;
    SOpenFileEntry* FindByKey(SSubsetKey const& key) const;
    SOpenFileEntry* Add(std::unique_ptr<SOpenFileEntry> pEntry);
    // Closes the entry's file.
    void Remove(SOpenFileEntry const* pEntry);
    void Clear() { m_Entries.clear(); }
    std::size_t GetCount() const { return m_Entries.size(); }
    SOpenFileEntry* GetAt(std::size_t ui) const { return m_Entries[ui].get(); }

private:
    std::vector<std::unique_ptr<SOpenFileEntry>> m_Entries;
};

class CFileManager : public Hub
{
public:
    enum : int
    {
        eModeRead = 1,
        eModeShareRead = 3, // 3 and 8 may share a file that another part holds exclusively
        eModeEdit = 4,
        eModeShareEdit = 8,
        eModeLook = 512
    };
    enum : int
    {
        eKindWritable = 1,
        eKindCreate = 2,
        eKindReadOnly = 3
    };
    enum : int
    {
        eErrNotWritable = 13,
        eErrRefused = 1000,
        eErrNoCache = 1010
    };
    enum : int
    {
        eListNoCache = 1
    };

    // Shell libraries belong to the selector settings above this library, which install
    // these: whether a path names a library file, and its folders (a result code below 0
    // is a failure).
    using TIsShellLibrary = bool (*)(CFileSpec const& path);
    using TGetLibraryFolders = int (*)(CFileSpec const& library, std::vector<CFileSpec>& out);
    static void SetShellLibraryHooks(TIsShellLibrary pfnIsLibrary,
                                     TGetLibraryFolders pfnGetFolders);

    explicit CFileManager(CStr sApplication = CStr(L"4175"), bool fOpenWithoutCache = false);
    // Flushes and closes every file still open; destroys the caches.
    ~CFileManager() override;

    void AddApplicationName(std::int16_t iType, CStr const& sName);
    // The applications whose files this one reads as its own: each entry's text is a name in
    // attribute 0, its kind the application's number. Replaces the earlier list.
    void SetApplicationNames(std::vector<SFileAttribute> const& applications);
    std::vector<SFileAttribute> const&
    SetAttributeFilters(std::vector<SFileAttribute> const& filters);
    std::vector<SFileAttribute> const& GetAttributeFilters() const { return m_Filters; }

    // Null on failure, with the reason in the last error. A refusal leaves the
    // requester's earlier opens and connections as they were.
    CSubsetFile* OpenFile(CBaseVXI* pRequester, CFileSpec const& path, int iMode,
                          std::uint16_t uwCacheCheck, int iKind);
    CSubsetFile* OpenFor(CBaseVXI* pRequester, CFileSpec const& path, int iMode,
                         std::uint16_t uwCacheCheck)
    {
        return OpenFile(pRequester, path, iMode, uwCacheCheck, eKindCreate);
    }
    // A requester that is not connected to the file closes nothing.
    void CloseFileFor(CBaseVXI* pRequester, CSubsetFile* pFile);
    void CloseAllFor(CBaseVXI* pRequester);
    // Whether one of the well-known files has this path.
    bool IsFileOpen(CFileSpec const& path) const;
    // The type ids of the well-known files, ascending.
    std::vector<std::uint16_t> GetWellKnownTypes() const;
    int GetLastError() const { return m_iLastError; }
    FileDataList const& GetOpenFiles() const { return m_OpenFiles; }

    CStr GetApplicationName(std::int16_t iType) const;
    bool IsPlatformApplication(std::int16_t iType) const;
    bool IsKnownApplication(CStr const& sName) const;
    // Whether the name is one of the application names of that type (kind).
    bool HasApplicationName(std::int16_t iType, CStr const& sName) const;
    // The number of the first application listed under the name; else the type the name was
    // first added under; 0 for an unknown name.
    std::int16_t FindApplicationType(CStr const& sName) const;

    // The cache of the path's folder, made on first use; null when the folder has none.
    CDirAttrCache* GetDirectoryCache(CFileSpec const& path);
    CStr GetCachedAttribute(CFileSpec const& file, int iId);
    void GetCachedAttributes(CFileSpec const& file, std::vector<SFileAttribute>& out);
    TTime64 GetCachedFileTime(CFileSpec const& file);
    bool SetCachedAttribute(CFileSpec const& file, int iId, CStr const& sText);
    // The rows of a folder or of every folder of a shell library; the cache's result,
    // eListNoCache when there is no cache.
    int ListFileAttributes(CFileSpec const& folder, std::vector<SFileListRow>& out,
                           std::vector<SFileAttribute> const& required,
                           std::vector<SFileAttribute> const& excluded);

    void SetFileForId(CFileSpec const& path, std::uint16_t uwId);
    void ReopenFileForId(std::uint16_t uwId);
    CSubsetFile* GetFileForId(std::uint16_t uwId) const;
    CSubsetFile* GetDefaultFile() const { return m_pDefaultFile; }
    // Reads a part from the default document when its directory holds the id; 0 when
    // there is none, it lacks the id, or such a read is already under way.
    std::int16_t ReadFromDefaultFile(CFileVXI* pPart, std::uint16_t uwId);

protected:
    // Puts a requester's connection back as it was before a failed open.
    void UndoConnect(CBaseVXI* pRequester, SSubsetKey const& key, bool fWasConnected,
                     std::int32_t lOldMode);
    void Forget(CSubsetFile const* pFile);

    CStr m_sApplication;
    bool m_fOpenWithoutCache;
    int m_iLastError = 0;
    FileDataList m_OpenFiles;
    std::vector<std::unique_ptr<CDirAttrCache>> m_Caches;
    CDirAttrCache* m_pCurrentCache = nullptr;
    std::vector<SFileAttribute> m_Filters;
    std::map<std::uint16_t, CSubsetFile*> m_WellKnownFiles;
    std::map<std::uint16_t, CFileSpec> m_WellKnownPaths;
    CSubsetFile* m_pDefaultFile = nullptr;
    std::map<std::int16_t, std::vector<CStr>> m_ApplicationNames;
    std::map<CStr, std::int16_t> m_ApplicationTypes;
    std::vector<SFileAttribute> m_Applications;
};
