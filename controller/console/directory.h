// CDirectory and its derived classes: the folders of the controller's file tree (set-up,
// status and calibration files, each module's data files and HTML reports), created on
// first use. They build file paths, test for files, list a folder by age, delete old data
// files, make file names not yet taken and keep the per-slot links to the modules'
// calibration files. The spoolers and the controller core use CDirectory for folders of
// their own.
//
// A directory is named by its board path and lives under the root folder of the settings
// (CSysRoot): every path it hands out is the mapped one, which on the board is the same.
// A file name never leads out of its folder: "/" and NUL bytes in it become "_", and a
// name "." or ".." becomes "_" or "__"; every other byte stays, so the names of existing
// files (blanks, Latin-1 letters) keep working. The same holds for the model text and the
// serial number that name a folder. Nothing here reports errors beyond its results: a
// folder that cannot be made is missing, and its files then cannot be opened.
//
// Plain values; a caller makes one where needed. One thread per object.
#pragma once

#include "sysroot.h"

#include <ctime>
#include <dirent.h>
#include <string>
#include <string_view>
#include <vector>

// One entry of a folder; entries order by modification time only (less is older).
struct SDirectoryEntry
{
    std::string m_sName;
    std::time_t m_tModified = 0;

    bool operator<(SDirectoryEntry const& other) const { return m_tModified < other.m_tModified; }
};

// An open directory handle, closed with the object; null when the folder cannot be read.
class CDirectoryResource
{
public:
    explicit CDirectoryResource(std::string sPlace);
    ~CDirectoryResource();
    CDirectoryResource(CDirectoryResource const&) = delete;
    CDirectoryResource& operator=(CDirectoryResource const&) = delete;

    bool IsOpen() const { return m_pDir != nullptr; }
    DIR* GetHandle() const { return m_pDir; }
    std::string const& GetPath() const { return m_sPath; }

private:
    std::string m_sPath;
    DIR* m_pDir = nullptr;
};

namespace NConstants
{
// The instrument's model: the middle folder of the controller's file tree, and the name of
// the reports' mail sender.
inline constexpr char szModel[] = "4175";
} // namespace NConstants

// The text without leading and trailing blanks (0x20 only).
std::string TrimSpaces(std::string_view svText);
// The two calibration data files of an analysis folder, by exact name.
bool IsCalibrationFile(SDirectoryEntry const& entry);

class CDirectory
{
public:
    // Creates every missing folder of the board path under the root.
    explicit CDirectory(std::string sPath, CSysRoot const& root = CSysRoot());

    std::string const& GetPath() const { return m_sPath; } // the board path
    // Where the folder is; empty when the root refused its path, and then every file
    // path is empty too.
    std::string const& GetPlace() const { return m_sPlace; }
    std::string const& GetExtension() const { return m_sExtension; }

    // The full path of a file of this folder, the name without its outer blanks.
    std::string PathTo(std::string_view svFileName) const;
    // An entry of that name that is not a folder; a link counts even when it dangles.
    bool FileExists(std::string_view svFileName) const;
    // Creates the folder of this board path (0777 less the umask) when it cannot be read.
    void MakeDirectoryIfMissing(std::string const& sPath) const;
    // Every entry but "." and "..", in the system's order, with the modification time of
    // what a link points at (of the link itself when it dangles).
    std::vector<SDirectoryEntry> GetListing() const;
    // The full path of the entry modified n-th most recently (0 the newest, a negative n as
    // 0); empty when there are no more than n entries.
    std::string RecentFilePath(int n) const;
    // The full path of a file not there yet: base name (outer blanks removed, "untitled"
    // when nothing is left), then base-2, base-3 ..., each followed by the extension.
    std::string MakeUniqueFilePath(std::string sBaseName) const;

protected:
    void SetExtension(std::string sExtension) { m_sExtension = std::move(sExtension); }
    // The place of the entry itself, for calls that must not follow a link at its end.
    std::string EntryPlace(std::string_view svFileName) const;
    // A name that stays inside its folder (see above).
    static std::string SafeName(std::string_view svName);

private:
    std::string m_sPath;
    std::string m_sExtension;
    CSysRoot m_Root;
    std::string m_sPlace;
};

// The options files of the modules and the common settings file.
class CSetupDirectory : public CDirectory
{
public:
    CSetupDirectory(std::string_view svModel, std::string_view svFileName,
                    CSysRoot const& root = CSysRoot());

    std::string const& GetFileName() const { return m_sFileName; }
    bool CommonSettingsFileExists() const;
    std::string CommonSettingsFilePath() const;

private:
    std::string m_sFileName;
};

class CStatusDirectory : public CDirectory
{
public:
    CStatusDirectory(std::string_view svModel, std::string_view svFileName,
                     CSysRoot const& root = CSysRoot());

    std::string const& GetFileName() const { return m_sFileName; }

private:
    std::string m_sFileName;
};

// The modules' calibration files and, per module slot, the link "unit_<slot>" to the
// file that slot's module uses.
class CCalibrationDirectory : public CDirectory
{
public:
    CCalibrationDirectory(std::string_view svModel, int iSlot, CSysRoot const& root = CSysRoot());

    std::string const& GetUnitLinkName() const { return m_sUnitLinkName; }
    // What the link points at, at most 255 characters; empty when it cannot be read.
    std::string GetUnitLinkTarget() const;
    // The link names an existing file of this folder; a link that does not is removed.
    bool UnitLinkExists() const;
    // Points the link at that file of this folder; false when the file is missing or the
    // link cannot be made.
    bool UpdateUnitLink(std::string_view svFileName);

private:
    std::string m_sUnitLinkName;
};

// A module's folder of run files with its two calibration files among them.
class CAnalysisDirectory : public CDirectory
{
public:
    using CDirectory::CDirectory;
    virtual ~CAnalysisDirectory() = default;

    virtual std::string OffsetCalibrationFilePath() const;
    virtual std::string SlopeCalibrationFilePath() const;

    // The listing without the calibration files, order kept.
    std::vector<SDirectoryEntry> GetDataFileListing() const;
    // Keeps the n most recently modified data files (5 for a negative n), deletes the rest.
    void DeleteOldFiles(int n);
};

class CDataDirectory : public CAnalysisDirectory
{
public:
    CDataDirectory(std::string_view svModel, std::string_view svSerialNumber,
                   CSysRoot const& root = CSysRoot());
};

// The HTML reports of a module; every report file, the calibration reports too, ends in
// ".html", so the calibration reports age like any other report.
class CHTMLDirectory : public CAnalysisDirectory
{
public:
    // The model text is not part of this folder's path.
    CHTMLDirectory(std::string_view svModel, std::string_view svSerialNumber,
                   CSysRoot const& root = CSysRoot());

    std::string OffsetCalibrationFilePath() const override;
    std::string SlopeCalibrationFilePath() const override;
};
