// A 32-bit board reading a folder whose entries carry 64-bit offsets (as on a PC's file
// system under the emulator) would see an empty listing with the 32-bit interface.
#define _FILE_OFFSET_BITS 64

#include "directory.h"

#include "consoletexts.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The longest link target kept; a longer one is cut.
constexpr std::size_t s_uiMaxLinkTarget = 255;
} // namespace

// ---- CDirectoryResource ----

CDirectoryResource::CDirectoryResource(std::string sPlace) : m_sPath(std::move(sPlace))
{
    if (!m_sPath.empty())
        m_pDir = opendir(m_sPath.c_str());
}

CDirectoryResource::~CDirectoryResource()
{
    if (m_pDir)
        closedir(m_pDir);
}

// ---- free functions ----

std::string TrimSpaces(std::string_view svText)
{
    std::size_t const iFirst = svText.find_first_not_of(' ');
    if (iFirst == std::string_view::npos)
        return std::string();
    std::size_t const iLast = svText.find_last_not_of(' ');
    return std::string(svText.substr(iFirst, iLast - iFirst + 1));
}

bool IsCalibrationFile(SDirectoryEntry const& entry)
{
    return entry.m_sName == s_szOffsetCalibrationFileName ||
           entry.m_sName == s_szSlopeCalibrationFileName;
}

// ---- CDirectory ----

CDirectory::CDirectory(std::string sPath, CSysRoot const& root)
    : m_sPath(std::move(sPath)), m_Root(root)
{
    if (!m_Root.Map(m_sPath, m_sPlace))
        m_sPlace.clear();
    // Folder by folder from the top, so that a fresh root grows the whole tree.
    for (std::size_t i = m_sPath.find('/', 1); i != std::string::npos; i = m_sPath.find('/', i + 1))
        MakeDirectoryIfMissing(m_sPath.substr(0, i));
    MakeDirectoryIfMissing(m_sPath);
}

std::string CDirectory::SafeName(std::string_view svName)
{
    std::string sName(svName);
    for (char& c : sName)
        if (c == '/' || c == '\0')
            c = '_';
    if (sName == "." || sName == "..")
        std::fill(sName.begin(), sName.end(), '_');
    return sName;
}

std::string CDirectory::EntryPlace(std::string_view svFileName) const
{
    if (m_sPlace.empty())
        return std::string();
    return (m_sPlace == "/" ? std::string() : m_sPlace) + "/" + SafeName(svFileName);
}

std::string CDirectory::PathTo(std::string_view svFileName) const
{
    if (m_sPlace.empty())
        return std::string();
    // Mapped as a whole, so that a link planted in the folder cannot lead a writer out of
    // the root.
    std::string sMapped;
    if (!m_Root.Map(m_sPath + "/" + SafeName(TrimSpaces(svFileName)), sMapped))
        return std::string();
    return sMapped;
}

bool CDirectory::FileExists(std::string_view svFileName) const
{
    std::string const sPlace = EntryPlace(svFileName);
    struct stat st
    {
    };
    return !sPlace.empty() && lstat(sPlace.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void CDirectory::MakeDirectoryIfMissing(std::string const& sPath) const
{
    std::string sPlace;
    if (!m_Root.Map(sPath, sPlace))
        return;
    if (CDirectoryResource(sPlace).IsOpen())
        return;
    // Another process may make it at the same moment; that is as good.
    (void)mkdir(sPlace.c_str(), 0777);
}

std::vector<SDirectoryEntry> CDirectory::GetListing() const
{
    std::vector<SDirectoryEntry> vEntries;
    CDirectoryResource const dir(m_sPlace);
    if (!dir.IsOpen())
        return vEntries;
    while (dirent const* pEntry = readdir(dir.GetHandle()))
    {
        if (std::strcmp(pEntry->d_name, ".") == 0 || std::strcmp(pEntry->d_name, "..") == 0)
            continue;
        SDirectoryEntry entry;
        entry.m_sName = pEntry->d_name;
        std::string const sPlace = EntryPlace(entry.m_sName);
        struct stat st
        {
        };
        // A dangling link still has an age of its own; it then sorts by when it was made.
        if (stat(sPlace.c_str(), &st) == 0 || lstat(sPlace.c_str(), &st) == 0)
            entry.m_tModified = st.st_mtime;
        vEntries.push_back(std::move(entry));
    }
    return vEntries;
}

std::string CDirectory::RecentFilePath(int n) const
{
    std::vector<SDirectoryEntry> vEntries = GetListing();
    std::size_t const uiBack = n < 0 ? 0u : static_cast<std::size_t>(n);
    if (vEntries.size() <= uiBack)
        return std::string();
    std::stable_sort(vEntries.begin(), vEntries.end());
    return PathTo(vEntries[vEntries.size() - 1 - uiBack].m_sName);
}

std::string CDirectory::MakeUniqueFilePath(std::string sBaseName) const
{
    sBaseName = TrimSpaces(sBaseName);
    if (sBaseName.empty())
        sBaseName = s_szUntitledFileName;
    std::string sCandidate = sBaseName;
    for (unsigned int uiCounter = 1; FileExists(sCandidate + m_sExtension);)
        sCandidate = sBaseName + "-" + std::to_string(++uiCounter);
    return PathTo(sCandidate + m_sExtension);
}

// ---- CSetupDirectory, CStatusDirectory ----

CSetupDirectory::CSetupDirectory(std::string_view svModel, std::string_view svFileName,
                                 CSysRoot const& root)
    : CDirectory(s_szSetupPrefix + SafeName(svModel) + "/setup", root),
      m_sFileName(SafeName(TrimSpaces(svFileName)))
{
}

bool CSetupDirectory::CommonSettingsFileExists() const
{
    return FileExists(s_szCommonSettingsFileName);
}

std::string CSetupDirectory::CommonSettingsFilePath() const
{
    return PathTo(s_szCommonSettingsFileName);
}

CStatusDirectory::CStatusDirectory(std::string_view svModel, std::string_view svFileName,
                                   CSysRoot const& root)
    : CDirectory(s_szSetupPrefix + SafeName(svModel) + "/status", root),
      m_sFileName(SafeName(TrimSpaces(svFileName)))
{
}

// ---- CCalibrationDirectory ----

CCalibrationDirectory::CCalibrationDirectory(std::string_view svModel, int iSlot,
                                             CSysRoot const& root)
    : CDirectory(s_szSetupPrefix + SafeName(svModel) + "/calibration", root),
      m_sUnitLinkName("unit_" + std::to_string(iSlot))
{
}

std::string CCalibrationDirectory::GetUnitLinkTarget() const
{
    std::string const sPlace = EntryPlace(m_sUnitLinkName);
    char acTarget[s_uiMaxLinkTarget];
    ssize_t const n = sPlace.empty() ? -1 : readlink(sPlace.c_str(), acTarget, sizeof acTarget);
    return n > 0 ? std::string(acTarget, static_cast<std::size_t>(n)) : std::string();
}

bool CCalibrationDirectory::UnitLinkExists() const
{
    if (!FileExists(m_sUnitLinkName))
        return false;
    std::string const sTarget = GetUnitLinkTarget();
    std::size_t const iSlash = sTarget.rfind('/');
    std::string const sFile =
        iSlash == std::string::npos ? std::string() : sTarget.substr(iSlash + 1);
    if (!sFile.empty() && FileExists(sFile))
        return true;
    // A link to a file that is gone (or that was never ours) would hand the module a
    // calibration it does not have.
    (void)unlink(EntryPlace(m_sUnitLinkName).c_str());
    return false;
}

bool CCalibrationDirectory::UpdateUnitLink(std::string_view svFileName)
{
    if (!FileExists(svFileName))
        return false;
    std::string const sFullPath = PathTo(svFileName);
    if (sFullPath.empty())
        return false;
    if (UnitLinkExists() && GetUnitLinkTarget() == sFullPath)
        return true;
    std::string const sLink = EntryPlace(m_sUnitLinkName);
    (void)unlink(sLink.c_str());
    return symlink(sFullPath.c_str(), sLink.c_str()) == 0;
}

// ---- CAnalysisDirectory ----

std::string CAnalysisDirectory::OffsetCalibrationFilePath() const
{
    return PathTo(s_szOffsetCalibrationFileName);
}

std::string CAnalysisDirectory::SlopeCalibrationFilePath() const
{
    return PathTo(s_szSlopeCalibrationFileName);
}

std::vector<SDirectoryEntry> CAnalysisDirectory::GetDataFileListing() const
{
    std::vector<SDirectoryEntry> vEntries = GetListing();
    std::erase_if(vEntries, IsCalibrationFile);
    return vEntries;
}

void CAnalysisDirectory::DeleteOldFiles(int n)
{
    std::size_t const uiKeep = n < 0 ? 5u : static_cast<std::size_t>(n);
    std::vector<SDirectoryEntry> vEntries = GetDataFileListing();
    if (vEntries.size() <= uiKeep)
        return;
    std::stable_sort(vEntries.begin(), vEntries.end());
    for (std::size_t i = 0; i < vEntries.size() - uiKeep; ++i)
        (void)unlink(EntryPlace(vEntries[i].m_sName).c_str());
}

// ---- CDataDirectory, CHTMLDirectory ----

CDataDirectory::CDataDirectory(std::string_view svModel, std::string_view svSerialNumber,
                               CSysRoot const& root)
    : CAnalysisDirectory(s_szDataPrefix + SafeName(svModel) + "/data/" +
                             SafeName(TrimSpaces(svSerialNumber)),
                         root)
{
}

CHTMLDirectory::CHTMLDirectory(std::string_view /*svModel*/, std::string_view svSerialNumber,
                               CSysRoot const& root)
    : CAnalysisDirectory(
          std::string(s_szHTMLPrefix) + "www/" + SafeName(TrimSpaces(svSerialNumber)), root)
{
    SetExtension(".html");
}

std::string CHTMLDirectory::OffsetCalibrationFilePath() const
{
    return PathTo(s_szOffsetCalibrationFileName + GetExtension());
}

std::string CHTMLDirectory::SlopeCalibrationFilePath() const
{
    return PathTo(s_szSlopeCalibrationFileName + GetExtension());
}
