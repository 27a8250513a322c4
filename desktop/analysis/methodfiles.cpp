/*
 * Finds a method's file by the method's name, and names new sample files after a method. Lookups
 * share one table for the whole process: each call first compares the folders' write times with
 * the recorded ones, reloads the entries if one is newer, then searches them. Naming does not use
 * the table; it loads the method document and lets its sample-ID control decide where the file
 * goes and whose numbering applies.
 */
#include "methodfiles.h"

#include "filelistrow.h"
#include "filemanager.h"
#include "fileselectorinfo.h"
#include "filesubsystem.h"
#include "method4170.h"
#include "samplebase.h"
#include "sampleidcontrol.h"
#include "shelllibrary.h"

#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr std::uint16_t s_uwSampleType = 1401;
constexpr std::uint16_t s_uwMethodType = 1420;
constexpr int s_iMethodKind = 3;

struct SMethodEntry
{
    CStr m_sName;
    CFileSpec m_File;
};

struct SMethodTable
{
    std::vector<SMethodEntry> m_Entries;
    // Latest write time seen for each folder; a folder not in the map counts as time 0.
    std::map<CFileSpec, TTime64> m_FolderTimes;
};

SMethodTable& Table()
{
    static SMethodTable s_Table;
    return s_Table;
}

CSampleBase* TypeDocument(std::uint16_t uwType)
{
    return g_pFileSubsystem ? dynamic_cast<CSampleBase*>(g_pFileSubsystem->GetTypeData(uwType))
                            : nullptr;
}

CFileSpec DefaultSampleFile()
{
    CSampleBase* pDefault = TypeDocument(s_uwSampleType);
    return pDefault ? pDefault->GetFileSpec() : CFileSpec();
}

std::vector<CFileSpec> MethodFolders()
{
    std::vector<CFileSpec> folders;
    if (!g_pFileSubsystem)
        return folders;
    CFileSpec folder;
    folder.SetFolder(g_pFileSubsystem->GetSelectorInfoForKind(s_iMethodKind).GetDirectoryText());
    if (IsShellLibrarySpec(folder))
        GetLibraryFolders(folder, folders);
    else
        folders.push_back(folder);
    return folders;
}

void Rebuild(SMethodTable& table)
{
    table.m_Entries.clear();
    CSampleBase* pDefault = TypeDocument(s_uwSampleType);
    if (!g_pFileSubsystem || !pDefault)
        return;
    CStr const sCreator = pDefault->GetCreatorName();
    CFileSpec directory;
    directory.SetFolder(g_pFileSubsystem->GetTypeDirectory(s_iMethodKind));
    std::vector<SFileListRow> rows;
    g_pFileSubsystem->GetFileManager().ListFileAttributes(directory, rows, {}, {});
    for (SFileListRow const& row : rows)
    {
        CFileSpec file;
        // A row without a folder of its own is taken to lie in the listed directory.
        file.SetFolder(row.m_sFolder.IsEmpty() ? directory.GetFolder() : row.m_sFolder);
        file.SetFileName(row.m_sFileName);
        if (row.m_sCreator == sCreator && file.HasExtensionOf(CStr(L"*.MTH")))
            table.m_Entries.push_back(SMethodEntry{row.m_sDisplayName, file});
    }
}
} // namespace

CFileSpec FindMethodFileByName(CStr const& sName)
{
    SMethodTable& table = Table();
    bool fStale = false;
    // Goes through every folder even after one is found newer, so that all new times are recorded
    // at once and the next call need not rebuild again. For example, a folder stored at 500 and
    // now at 620 is stale once; the next call compares 620 with 620 and keeps the table.
    for (CFileSpec const& folder : MethodFolders())
    {
        TTime64 const t = folder.GetFolderWriteTime();
        auto const it = table.m_FolderTimes.find(folder);
        TTime64 const tSeen = it == table.m_FolderTimes.end() ? 0 : it->second;
        if (t > tSeen)
        {
            table.m_FolderTimes[folder] = t;
            fStale = true;
        }
    }
    if (fStale)
        Rebuild(table);
    // When two methods share a name, the first in listing order wins.
    for (SMethodEntry const& entry : table.m_Entries)
        if (entry.m_sName == sName)
            return entry.m_File;
    return DefaultSampleFile();
}

void ResetMethodFileTable()
{
    Table() = SMethodTable();
}

void NameSampleFromMethod(CFileSpec& spec, CFileSpec const& method)
{
    CSampleBase* pDefaultMethod = TypeDocument(s_uwMethodType);
    std::unique_ptr<NKyn::CMethod4170> pMethod;
    if (method.IsComplete() && method.HasExtensionOf(CStr(L"*.MTH")) && g_pFileSubsystem)
    {
        // Edited, so that a number the search skips stays used.
        pMethod = std::make_unique<NKyn::CMethod4170>(&g_pFileSubsystem->GetFileManager(), method,
                                                      CCoordSubset::eModeEdit);
        pMethod->ConnectAndLoad();
        if (!pMethod->IsLoaded())
            pMethod.reset();
    }
    // No method, a wrong extension and a failed load all end here, with the default name for the
    // sample type.
    if (!pMethod)
    {
        spec.SetFolder(CurrentSampleFolder());
        CSampleBase::SetDefaultFileName(spec, s_uwSampleType);
        return;
    }
    NewSampleIDControl const& control = pMethod->GetSampleIdControl();
    if (control.m_fUseFolder != 0 && control.m_fAutoNumber != 0)
    {
        spec.SetFolder(control.GetNewSampleFolder());
        CSampleBase::MakeUniqueFileName(spec, pMethod.get(), pMethod.get());
        return;
    }
    spec.SetFolder(CurrentSampleFolder());
    CSampleBase::MakeUniqueFileName(spec, pDefaultMethod, pMethod.get());
}
