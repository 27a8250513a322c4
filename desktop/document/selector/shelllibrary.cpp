/*
 * Keeps shell libraries as small XML files, each a list of folders with one marked for saving, and
 * remembers for each library group which file belongs to it. CShellLibrary loads, edits and writes
 * one file, while the free functions share a process-wide registry of selector records keyed by
 * group. UpdateShellLibraries writes the files and then calls SetUpShellLibraries, which fills the
 * registry once and gives the file manager its way into the lookups here. Queries for a group's
 * folders take the path from the registry and read the file afresh. ResetShellLibraries empties
 * the registry and allows another set-up.
 */
#include "shelllibrary.h"

#include "filemanager.h"
#include "filesubsystem.h"
#include "filetypes.h"
#include "msgbox.h"
#include "reportfilewrite.h"
#include "shellopen.h"
#include "utf8.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
char const s_szRoot[] = "library";
char const s_szFolder[] = "folder";
char const s_szPath[] = "path";
char const s_szDefaultSave[] = "defaultSave";
wchar_t const s_szLibraryPattern[] = L"*.library-ms";
wchar_t const s_szLibraryExtension[] = L".library-ms";

// The index is the library group, 0 to 10, so the order must stay in step with the group numbers.
// GetLibraryFileName checks against eLastLibraryGroup and not the array's size, so a new last
// group needs an entry here too.
wchar_t const* const s_apszLibraryFiles[] = {
    L"Adsorptive Properties.library-ms", L"Analysis Conditions.library-ms",
    L"Degas Conditions.library-ms",      L"Methods.library-ms",
    L"Report Options.library-ms",        L"Sample Information.library-ms",
    L"Penetrometer.library-ms",          L"Material Properties.library-ms",
    L"Sample Tube.library-ms",           L"SPC Reports.library-ms",
    L"Sample Cup Properties.library-ms",
};

// IsShellLibrarySpec and UseShellLibraries both want more than 5: the initial 10 turns libraries
// on, and SetSystemMajorVersion(5) makes both answer false whatever is on the disk.
int s_iSystemMajorVersion = 10;

struct SRegistry
{
    std::map<int, CFileSelectorInfo> m_Records;
    bool m_fSetUpPending = true; // armed at start-up, cleared by the one set-up
    CFileSelectorInfo m_Default;
};

SRegistry& Registry()
{
    // Built at the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static SRegistry s_Registry;
    return s_Registry;
}

CStr const& EmptyText()
{
    // Gives functions that return a reference something lasting to refer to when they have no
    // text.
    static CStr const s_sEmpty;
    return s_sEmpty;
}

// A folder text as the library keeps it: a full path ending with a separator.
bool ToFolder(CStr const& sText, CFileSpec& out)
{
    CFileSpec folder;
    folder.SetFolder(sText);
    // A refused text leaves out untouched; only a full path without wildcards gets through.
    if (folder.GetDrive().IsEmpty() || folder.HasWildcard() || folder.GetFolder().IsEmpty() ||
        folder.GetFolder().GetAt(0) != L'/')
        return false;
    out = folder;
    return true;
}

// Only the folder texts are compared: a file name in either spec plays no part, and links are not
// followed.
bool SameFolder(CFileSpec const& a, CFileSpec const& b)
{
    return a.GetFolder() == b.GetFolder();
}

CFileSpec LibraryFile(CStr const& sLibraryFolder, int iGroup)
{
    CFileSpec file;
    file.SetFolder(sLibraryFolder);
    file.SetFileName(CStr(GetLibraryFileName(iGroup)));
    file.SetExtension(CStr(s_szLibraryExtension));
    return file;
}
} // namespace

// The path is taken over before anything can fail, so after eShellNotFound the object can still be
// filled and Commit creates the file, which is how UpdateShellLibraries makes new libraries. After
// any failure the folder list is empty.
int CShellLibrary::Load(CFileSpec const& file)
{
    m_File = file;
    m_Folders.clear();
    m_uiDefaultSave = 0;

    std::ifstream is(file.GetNativePath(), std::ios::binary);
    if (!is)
        return eShellNotFound;
    // Room for one byte over the limit: a file of exactly eMaxFileBytes passes, and a longer one
    // shows itself by filling the extra byte, without being read to its end.
    std::string bytes;
    bytes.resize(eMaxFileBytes + 1);
    is.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::size_t const uiRead = static_cast<std::size_t>(is.gcount());
    if (uiRead > eMaxFileBytes)
        return eShellInvalidData;
    bytes.resize(uiRead);

    pugi::xml_document doc;
    pugi::xml_parse_result const parsed =
        doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
    pugi::xml_node const root = doc.document_element();
    if (!parsed || std::string(root.name()) != s_szRoot)
        return eShellInvalidData;

    // Gathered in locals first, so one bad folder or one too many refuses the file without leaving
    // half a list in the object.
    std::vector<CFileSpec> folders;
    std::size_t uiDefault = 0;
    for (pugi::xml_node const node : root.children(s_szFolder))
    {
        CFileSpec folder;
        if (folders.size() >= eMaxFolders ||
            !ToFolder(CStr(FromUtf8(node.attribute(s_szPath).value())), folder))
            return eShellInvalidData;
        // The size before the push is the index this folder is about to get: a mark on the third
        // folder gives 2. With several marks the last one wins, and with none the first folder, 0,
        // is the default.
        if (node.attribute(s_szDefaultSave).as_bool())
            uiDefault = folders.size();
        folders.push_back(folder);
    }
    m_Folders = std::move(folders);
    m_uiDefaultSave = uiDefault;
    return eShellOk;
}

int CShellLibrary::Commit()
{
    if (m_File.IsEmpty())
        return eShellFail;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(s_szRoot);
    root.append_attribute("version") = 1;
    for (std::size_t ui = 0; ui < m_Folders.size(); ++ui)
    {
        pugi::xml_node node = root.append_child(s_szFolder);
        node.append_attribute(s_szPath) = ToUtf8(m_Folders[ui].GetFolder().Text()).c_str();
        if (ui == m_uiDefaultSave)
            node.append_attribute(s_szDefaultSave) = 1;
    }

    // A crash while writing leaves the old file: the new one only replaces it whole.
    std::string const sPath = m_File.GetNativePath();
    // Beside the target, so the rename stays within one file system; the process id keeps two
    // running programs from writing the same temporary file.
    std::string const sTemp = sPath + ".tmp" + std::to_string(::getpid());
    {
        // The block closes the stream before the file is synced and renamed.
        std::ofstream os(sTemp, std::ios::binary | std::ios::trunc);
        if (!os)
            return eShellWriteFault;
        doc.save(os, "  ", pugi::format_default, pugi::encoding_utf8);
        os.flush();
        if (!os)
        {
            std::remove(sTemp.c_str());
            return eShellWriteFault;
        }
    }
    // On the disk before it replaces the old file, or a crash could leave a cut one, which
    // would then be refused whole.
    if (SyncFile(sTemp) != 0 || std::rename(sTemp.c_str(), sPath.c_str()) != 0)
    {
        std::remove(sTemp.c_str());
        return eShellWriteFault;
    }
    return eShellOk;
}

// A folder that is no full path, is already listed or exceeds eMaxFolders is dropped without a
// word; a caller that needs to know compares the number of folders before and after.
void CShellLibrary::AddFolder(CFileSpec const& folder)
{
    CFileSpec kept;
    if (!ToFolder(folder.GetFolder(), kept) || m_Folders.size() >= eMaxFolders)
        return;
    for (CFileSpec const& f : m_Folders)
        if (SameFolder(f, kept))
            return;
    m_Folders.push_back(kept);
}

// Keeps the default index on the same folder when an earlier one goes: with default 2, removing
// folder 0 makes it 1, while removing folder 3 leaves it at 2. Only the object changes until
// Commit.
bool CShellLibrary::RemoveFolder(CFileSpec const& folder)
{
    for (std::size_t ui = 0; ui < m_Folders.size(); ++ui)
        if (SameFolder(m_Folders[ui], folder))
        {
            m_Folders.erase(m_Folders.begin() + static_cast<std::ptrdiff_t>(ui));
            if (m_uiDefaultSave == ui)
                m_uiDefaultSave = 0; // the first folder takes over, as for an unmarked file
            else if (m_uiDefaultSave > ui)
                --m_uiDefaultSave;
            return true;
        }
    return false;
}

CFileSpec CShellLibrary::GetDefaultSaveFolder() const
{
    // With no folders the index 0 is out of range too, and the answer is an empty spec.
    return m_uiDefaultSave < m_Folders.size() ? m_Folders[m_uiDefaultSave] : CFileSpec();
}

bool CShellLibrary::SetDefaultSaveFolder(CFileSpec const& folder)
{
    for (std::size_t ui = 0; ui < m_Folders.size(); ++ui)
        if (SameFolder(m_Folders[ui], folder))
        {
            m_uiDefaultSave = ui;
            return true;
        }
    return false;
}

// Follows links to the real folder, which must exist; out is written only on success.
int CShellLibrary::ResolveFolder(CFileSpec const& folder, CFileSpec& out)
{
    std::error_code ec;
    fs::path const native(folder.GetNativeFolder());
    if (native.empty() || !fs::is_directory(native, ec))
        return eShellNotFound;
    fs::path const canonical = fs::canonical(native, ec);
    if (ec)
        return eShellNotFound;
    std::wstring sText = FromUtf8(canonical.string());
    // A canonical path has no closing separator except for the root itself, so "/data/x" becomes
    // "/data/x/" and "/" stays as it is.
    if (sText.empty() || sText.back() != L'/')
        sText += L'/';
    out = CFileSpec();
    out.SetFolder(CStr(sText));
    return eShellOk;
}

int GetSystemMajorVersion()
{
    return s_iSystemMajorVersion;
}

void SetSystemMajorVersion(int iMajor)
{
    s_iSystemMajorVersion = iMajor;
}

wchar_t const* GetLibraryFileName(int iGroup)
{
    if (iGroup < 0 || iGroup > eLastLibraryGroup)
        return nullptr;
    return s_apszLibraryFiles[iGroup];
}

bool IsShellLibrarySpec(CFileSpec const& spec)
{
    if (GetSystemMajorVersion() <= 5 || !spec.IsComplete() ||
        !spec.HasExtensionOf(CStr(s_szLibraryPattern)))
        return false;
    // With the error code, a path that cannot be examined counts as no library instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(fs::path(spec.GetNativePath()), ec);
}

// The first record stored for a group stays; a later one is ignored until ResetShellLibraries
// clears the registry.
void StoreLibraryInfo(int iGroup, CFileSelectorInfo info, bool fPresent)
{
    SRegistry& registry = Registry();
    if (!IsShellLibrarySpec(info.GetSpec()) || registry.m_Records.count(iGroup) != 0)
        return;
    info.SetLibraryPresent(fPresent);
    registry.m_Records.emplace(iGroup, std::move(info));
}

// Does its work once: later calls return at once, whatever groups they name, until
// ResetShellLibraries arms it again.
void SetUpShellLibraries(std::vector<int> const& groups, bool fListedAreEnabled)
{
    SRegistry& registry = Registry();
    if (!registry.m_fSetUpPending)
        return;
    registry.m_fSetUpPending = false;
    // The manager's listings sit below this library; they learn of libraries through these.
    CFileManager::SetShellLibraryHooks(IsShellLibrarySpec, GetLibraryFolders);

    // Without a file subsystem the default record's folder (none) is the library folder.
    CFileSelectorInfo const base =
        g_pFileSubsystem ? g_pFileSubsystem->GetSelectorInfo(CFileSubsystem::eLibraryKind)
                         : CFileSelectorInfo::GetDefault();
    CStr const sLibraryFolder = base.GetSpec().GetFolder();
    CStr sMissing;
    for (int iGroup = 0; iGroup <= eLastLibraryGroup; ++iGroup)
    {
        // Each group starts from the plain record, so a missing file never leaves the
        // group holding the previous group's library.
        CFileSelectorInfo working = base;
        CFileSpec const candidate = LibraryFile(sLibraryFolder, iGroup);
        working.SetLibraryPath(candidate);

        bool const fListed = std::find(groups.begin(), groups.end(), iGroup) != groups.end();
        // The list names either the groups to use or those to leave out: with groups 2 and 5
        // listed, true enables just these two and false enables all the others.
        bool const fEnabled = fListedAreEnabled ? fListed : !fListed;
        bool fPresent = false;
        if (fEnabled && IsShellLibrarySpec(candidate))
        {
            fPresent = true;
            RefreshLibraryFolders(candidate);
        }
        else if (fEnabled)
            sMissing.AppendWithSeparator(CStr(GetLibraryFileName(iGroup)), CStr(L", "));
        StoreLibraryInfo(iGroup, working, fPresent);
    }
    if (!sMissing.IsEmpty())
        CMsgBox().PostUnique(CStr(static_cast<unsigned int>(eMissingLibrariesText)) + sMissing);
}

// Writes the files before the set-up, so that libraries created here are found and recorded as
// present. If the set-up has already run, the files are still brought up to date but the registry
// stays as it was.
void UpdateShellLibraries(std::vector<int> const& groups, bool fListedAreEnabled)
{
    CFileSpec const libraryFolder =
        g_pFileSubsystem ? g_pFileSubsystem->GetSelectorInfo(CFileSubsystem::eLibraryKind).GetSpec()
                         : CFileSpec();
    for (int iGroup = 0; iGroup <= eLastLibraryGroup && libraryFolder.FolderExists(); ++iGroup)
    {
        bool const fListed = std::find(groups.begin(), groups.end(), iGroup) != groups.end();
        // The same choice as in SetUpShellLibraries: a group is enabled when being listed equals
        // the flag.
        if (fListed != fListedAreEnabled)
            continue;
        CShellLibrary library;
        int const iLoaded = library.Load(LibraryFile(libraryFolder.GetFolder(), iGroup));
        // One that cannot be read is the user's to mend; writing it would lose it.
        if (iLoaded != eShellOk && iLoaded != eShellNotFound)
            continue;
        // The group's own folder: that of its file type's records.
        CFileSpec const own =
            g_pFileSubsystem
                ->GetSelectorInfoForFileType(CFileTypeData().FindByLibraryGroup(iGroup).m_lType)
                .GetSpec();
        // AddFolder does not report whether it added anything, so the count tells; an unchanged
        // library is not written again.
        std::size_t const uiBefore = library.GetFolders().size();
        if (own.FolderExists())
            library.AddFolder(own);
        if (library.GetFolders().size() == uiBefore)
            continue;
        if (iLoaded == eShellNotFound)
            library.SetDefaultSaveFolder(own);
        library.Commit();
    }
    SetUpShellLibraries(groups, fListedAreEnabled);
}

// Answers from what the set-up recorded, without looking at the disk; LibraryFileExists checks
// that the file is there now.
bool HasLibraryForGroup(int iGroup)
{
    if (iGroup == eNoLibraryGroup)
        return false;
    auto const& records = Registry().m_Records;
    auto const it = records.find(iGroup);
    return it != records.end() && it->second.IsLibraryPresent();
}

CStr const& GetLibraryPathForGroup(int iGroup)
{
    if (!HasLibraryForGroup(iGroup))
        return EmptyText();
    return Registry().m_Records.at(iGroup).GetLibraryPath();
}

bool LibraryFileExists(int iGroup)
{
    CFileSpec const path(GetLibraryPathForGroup(iGroup));
    return path.IsComplete() && path.FileExists();
}

bool UseShellLibraries(int iGroup)
{
    return GetSystemMajorVersion() > 5 && LibraryFileExists(iGroup);
}

bool AnyShellLibraryAvailable()
{
    for (auto const& [iGroup, info] : Registry().m_Records)
        if (UseShellLibraries(iGroup))
            return true;
    return false;
}

// Unknown groups share one spare record, blanked at each such call so that an earlier caller's
// changes do not show. The next call for an unknown group therefore wipes what a held reference
// shows, and ResetShellLibraries ends the life of the stored records.
CFileSelectorInfo& GetLibrarySelectorInfo(int iGroup)
{
    SRegistry& registry = Registry();
    auto const it = registry.m_Records.find(iGroup);
    if (it != registry.m_Records.end())
        return it->second;
    registry.m_Default = CFileSelectorInfo();
    return registry.m_Default;
}

// Case does not matter; if several groups match, the lowest number wins, since the map is walked
// in order.
int GetLibraryGroupForLibraryName(CStr const& sName)
{
    for (auto const& [iGroup, info] : Registry().m_Records)
    {
        CFileSpec const path(info.GetLibraryPath());
        if (path.GetName().CompareNoCase(sName) == 0)
            return iGroup;
    }
    return eNoLibraryGroup;
}

int LoadShellLibrary(CFileSpec const& library, CShellLibrary& out)
{
    if (!IsShellLibrarySpec(library))
        return eShellFalse;
    return out.Load(library);
}

// Appends to out without clearing it. Folders that do not exist at the moment are left out, though
// they stay in the library file.
int GetLibraryFolders(CFileSpec const& library, std::vector<CFileSpec>& out)
{
    if (!IsShellLibrarySpec(library))
        return eShellFalse;
    CShellLibrary shell;
    int const iCode = LoadShellLibrary(library, shell);
    if (iCode != eShellOk)
        return iCode;
    for (CFileSpec const& folder : shell.GetFolders())
    {
        CFileSpec resolved;
        if (CShellLibrary::ResolveFolder(folder, resolved) != eShellOk)
            resolved = folder;
        if (resolved.FolderExists())
            out.push_back(resolved);
    }
    return eShellOk;
}

void RefreshLibraryFolders(CFileSpec const& library)
{
    std::vector<CFileSpec> discarded;
    GetLibraryFolders(library, discarded);
}

int PruneLibraryFolders(CFileSpec const& library)
{
    CShellLibrary shell;
    int const iCode = LoadShellLibrary(library, shell);
    if (iCode != eShellOk)
        return iCode;
    // Gathered first, so the list is not changed while it is walked. A missing folder listed twice
    // is gathered twice, and each RemoveFolder call takes out one entry.
    std::vector<CFileSpec> gone;
    for (CFileSpec const& folder : shell.GetFolders())
    {
        CFileSpec resolved;
        if (CShellLibrary::ResolveFolder(folder, resolved) != eShellOk || !resolved.FolderExists())
            gone.push_back(folder);
    }
    for (CFileSpec const& folder : gone)
        shell.RemoveFolder(folder);
    // The file is written only when something was removed.
    return gone.empty() ? eShellOk : shell.Commit();
}

bool ManageLibrary(CFileSpec const& library)
{
    return IsShellLibrarySpec(library) && ShellOpen(library.GetNativePath());
}

// Gives the folder with links resolved, or an empty spec when the group has no library, the file
// cannot be loaded or the folder no longer exists.
CFileSpec GetLibraryDefaultSaveFolder(int iGroup)
{
    if (!HasLibraryForGroup(iGroup))
        return GetEmptyFileSpec();
    CFileSpec const library(GetLibraryPathForGroup(iGroup));
    if (!IsShellLibrarySpec(library))
        return GetEmptyFileSpec();
    CShellLibrary shell;
    CFileSpec resolved;
    if (shell.Load(library) != eShellOk ||
        CShellLibrary::ResolveFolder(shell.GetDefaultSaveFolder(), resolved) != eShellOk)
        return CFileSpec();
    return resolved;
}

// The file manager keeps the hooks it was given; only the records and the once-only mark are
// reset.
void ResetShellLibraries()
{
    SRegistry& registry = Registry();
    registry.m_Records.clear();
    registry.m_fSetUpPending = true;
}
