// Shell libraries: a library joins several document folders under one name ("Methods",
// "Sample Information", ...), one per library group of the file-type table; when a group
// has one, the selectors of its file types work in the library instead of one folder.
//
// A library is a small XML file "<name>.library-ms" in the library folder (the folder of
// the file subsystem's record of data kind 9):
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <library version="1">
//     <folder path="/data/methods/" defaultSave="1"/>   full folder paths, UTF-8
//     <folder path="/lab/shared/methods/"/>
//   </library>
//
// A file that is not well-formed, has another root, a folder without a full path, more
// than eMaxFolders folders or more than eMaxFileBytes bytes is refused whole, so that a
// save never drops what could not be read. Saves go to a temporary file renamed into
// place. A folder that cannot be reached is left out of the folder list but stays in the
// file: a share that is down for a moment is not forgotten.
//
// The registry maps groups 0 to 10 to their library records; it is built once per run
// by SetUpShellLibraries and only read afterwards. Group 11 means no library throughout.
#pragma once

#include "cstr.h"
#include "fileselectorinfo.h"
#include "filespec.h"

#include <cstddef>
#include <vector>

// Result codes of the library operations, in the system's result-code form.
enum : int
{
    eShellOk = 0,
    eShellFalse = 1, // done, but there was no library to work on
    eShellFail = static_cast<int>(0x80004005u),
    eShellNotFound = static_cast<int>(0x80070002u),
    eShellInvalidData = static_cast<int>(0x8007000Du),
    eShellWriteFault = static_cast<int>(0x8007001Du)
};

enum : int
{
    eNoLibraryGroup = 11,
    eLastLibraryGroup = 10,
    eMissingLibrariesText = 3082
};

class CShellLibrary
{
public:
    enum : std::size_t
    {
        eMaxFolders = 1024,
        eMaxFileBytes = 1u << 20
    };

    // Reads the file; on failure the library is empty and the code says why.
    int Load(CFileSpec const& file);
    // Writes the folders back to the file it was loaded from (or was given).
    int Commit();
    void SetFile(CFileSpec const& file) { m_File = file; }
    CFileSpec const& GetFile() const { return m_File; }

    std::vector<CFileSpec> const& GetFolders() const { return m_Folders; }
    // A folder that is already there is not added twice.
    void AddFolder(CFileSpec const& folder);
    // False when the folder is not in the library.
    bool RemoveFolder(CFileSpec const& folder);
    // The marked default save folder, else the first folder; empty when there is none.
    CFileSpec GetDefaultSaveFolder() const;
    bool SetDefaultSaveFolder(CFileSpec const& folder);

    // The folder as the file system has it now (links resolved); eShellNotFound when it
    // cannot be reached.
    static int ResolveFolder(CFileSpec const& folder, CFileSpec& out);

private:
    CFileSpec m_File;
    std::vector<CFileSpec> m_Folders;
    std::size_t m_uiDefaultSave = 0;
};

// The system version that decides whether libraries are used at all (above 5). The
// program's own library files work everywhere; tests set an older system here.
int GetSystemMajorVersion();
void SetSystemMajorVersion(int iMajor);

// The library file name of a group 0 to 10; null for any other group.
wchar_t const* GetLibraryFileName(int iGroup);

bool IsShellLibrarySpec(CFileSpec const& spec);
void SetUpShellLibraries(std::vector<int> const& groups, bool fListedAreEnabled);
// Makes the library file of each enabled group that has none, with the folder of the
// group's file type in it, and adds that folder to one that lacks it; then sets up the
// registry from the files.
void UpdateShellLibraries(std::vector<int> const& groups, bool fListedAreEnabled);
// An entry already there is never replaced.
void StoreLibraryInfo(int iGroup, CFileSelectorInfo info, bool fPresent);
bool HasLibraryForGroup(int iGroup);
CStr const& GetLibraryPathForGroup(int iGroup);
bool LibraryFileExists(int iGroup);
bool UseShellLibraries(int iGroup);
bool AnyShellLibraryAvailable();
CFileSelectorInfo& GetLibrarySelectorInfo(int iGroup);
int GetLibraryGroupForLibraryName(CStr const& sName);
int LoadShellLibrary(CFileSpec const& library, CShellLibrary& out);
// The reachable folders, in the library's order.
int GetLibraryFolders(CFileSpec const& library, std::vector<CFileSpec>& out);
void RefreshLibraryFolders(CFileSpec const& library);
// Drops the folders that cannot be reached any more and saves the library when it dropped
// one; eShellFalse when the file is no library.
int PruneLibraryFolders(CFileSpec const& library);
// Opens the library file in the desktop's handler for it, where its folders are managed;
// false when the file is not a library or no handler could be started.
bool ManageLibrary(CFileSpec const& library);
CFileSpec GetLibraryDefaultSaveFolder(int iGroup);
// Empties the registry and lets SetUpShellLibraries run again (a new start).
void ResetShellLibraries();
