// CFileSelectorInfo: the remembered settings of the file selector for one data kind (or,
// in the shell-library registry, one library group): the working folder with the file
// name pattern (or the path of a library file), the status chosen in the status filter,
// the list's sort column and order. They live in the INI files under the record's name:
//
//   [<name>]
//   Status=<decimal>         status choice, 0 = all
//   SortColumn=<decimal>
//   SortAscending=<decimal>  non-zero: ascending
//   Directory=<folder>       the working folder; default: base data folder + default folder
//
// A working folder that is missing, or lies outside the allowed area while users sign
// in, is reported once with the record's folder message and replaced by the data folder
// plus the default folder (or the data folder itself).
#pragma once

#include "cstr.h"
#include "filespec.h"

#include <cstdint>

class CIniFile;

class CFileSelectorInfo
{
public:
    enum : int
    {
        eDefaultFolderMessage = 1566,
        eDefaultRecordMessage = 1944,
        eReadBufferChars = 10000
    };

    CFileSelectorInfo() = default;
    CFileSelectorInfo(CStr const& sName, CStr const& sDefaultFolder, CStr const& sPattern,
                      std::int32_t lStatus, std::int32_t lFolderMessage);
    CFileSelectorInfo(CFileSelectorInfo const&) = default;
    CFileSelectorInfo& operator=(CFileSelectorInfo const&) = default;
    virtual ~CFileSelectorInfo() = default;

    void LoadSettings();
    // "Status" and "Directory" from the instrument's INI file, the rest as LoadSettings.
    void LoadSettingsFromInstrumentIni();
    void SaveSettings() const;

    // Nothing in the default record or in a library record.
    void SetDirectory(CStr const& sFolder);
    // The library path for a library record, else the working folder.
    CStr const& GetDirectoryText() const;
    // Empty unless the record names a library file.
    CStr const& GetLibraryPath() const;
    // Paths that name no existing library file are ignored.
    void SetLibraryPath(CFileSpec const& path);

    CStr const& GetName() const { return m_sName; }
    CFileSpec const& GetSpec() const { return m_Spec; }
    CFileSpec& GetSpec() { return m_Spec; }
    std::int32_t GetStatus() const { return m_lStatus; }
    void SetStatus(std::int32_t lStatus) { m_lStatus = lStatus; }
    std::int32_t GetFolderMessage() const { return m_lFolderMessage; }
    std::int32_t GetSortColumn() const { return m_lSortColumn; }
    void SetSortColumn(std::int32_t lColumn) { m_lSortColumn = lColumn; }
    std::int32_t GetSortAscending() const { return m_lSortAscending; }
    void SetSortAscending(std::int32_t lAscending) { m_lSortAscending = lAscending; }
    CStr const& GetDefaultFolder() const { return m_sDefaultFolder; }
    bool IsLibraryPresent() const { return m_fLibraryPresent; }
    void SetLibraryPresent(bool fPresent) { m_fLibraryPresent = fPresent; }

    // The record for a type without settings: no name, "*.*", folder message 1944.
    static CFileSelectorInfo const& GetDefault();
    // Same name, path, status choice and folder message.
    bool IsLike(CFileSelectorInfo const& other) const;

private:
    void Load(CIniFile const& statusIni);

    CStr m_sName;
    CFileSpec m_Spec;
    std::int32_t m_lStatus = 0;
    std::int32_t m_lFolderMessage = 0;
    std::int32_t m_lSortColumn = 0;
    std::int32_t m_lSortAscending = 0;
    CStr m_sDefaultFolder;
    bool m_fLibraryPresent = false;
};

// The user's folder while users sign in and somebody is (the signed-in user's text and a
// separator), else the program's data folder.
CStr GetBaseDataFolder();
// Reports and replaces a working folder that is missing or not allowed; text 1566 for a
// message id of 0.
void EnsureFolderExists(CFileSpec& spec, int iMessageId, CStr const& sDefaultFolder);
// While users sign in: the path, made canonical, lies at or below the data folder or the
// signed-in user's folder, compared by whole components. Always true otherwise.
bool IsWithinAllowedFolders(CFileSpec const& spec);
// The same test of a path against one root; an empty or relative root allows nothing,
// and a relative path is never within.
bool IsPathWithinFolder(CStr const& sPath, CStr const& sRoot);
