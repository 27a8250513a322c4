#include "filecombos.h"

#include "coordsubset.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "filetypes.h"
#include "hookregistry.h"
#include "shelllibrary.h"
#include "winlistbase.h"

#include <algorithm>

namespace
{
TActiveDocumentHook g_pfnActiveDocument = nullptr;
NHooks::CRegistration const s_hookActiveDocument("SetActiveDocumentHook", &g_pfnActiveDocument);
wchar_t const s_szBrowsePrefix[] = L"\u2022 ";
std::uint32_t const s_ulNoPath = static_cast<std::uint32_t>(-1);

bool RunFileSelector(CComboAddBrowseCtrl&, CStr const& sInitialPath, CFileSpec& chosen);
CComboAddBrowseCtrl::TBrowseRunner g_pfnBrowse = &RunFileSelector;

// The attribute column groups by the active document's type; the first row that fits wins.
struct SColumnRow
{
    std::uint16_t m_uwType;
    int m_aiGroups[4];
};
SColumnRow const s_aColumnRows[] = {
    {300, {1, 5, 4, 6}}, {501, {2, 5, 4, 6}},  {901, {2, 1, 4, 6}},
    {625, {2, 1, 5, 6}}, {1401, {2, 1, 5, 4}},
};

std::vector<int> ColumnGroupsForActiveDocument()
{
    CCoordSubset* pActive = g_pfnActiveDocument ? g_pfnActiveDocument() : nullptr;
    if (!pActive)
        return {};
    for (SColumnRow const& row : s_aColumnRows)
        if (pActive->IsType(row.m_uwType))
            return {std::begin(row.m_aiGroups), std::end(row.m_aiGroups)};
    return {};
}

bool RunFileSelector(CComboAddBrowseCtrl& combo, CStr const& sInitialPath, CFileSpec& chosen)
{
    SFileSelectParams params = GetFileSelectParams(CComboAddBrowseCtrl::eBrowseMode);
    params.LoadTitle(CComboAddBrowseCtrl::eBrowseTitleText);
    params.LoadOkText(CComboAddBrowseCtrl::eBrowseOkText);
    params.SetMultiSelect(false);
    params.SetMustExist(true);
    std::unique_ptr<CFileSelector> pSelector = MakeFileSelector(params, sInitialPath);
    for (int iGroup : combo.GetBrowseColumnGroups())
        pSelector->AddExcludedKind(iGroup);
    pSelector->AddTypeFilter(
        CFileTypeData().FindByExtension(CFileSpec(sInitialPath).GetPath()).m_lType);
    if (!pSelector->Run() || pSelector->GetSelectedPath().IsEmpty())
        return false;
    chosen = CFileSpec(pSelector->GetSelectedPath());
    return true;
}

CFileManager* Manager()
{
    return g_pFileSubsystem ? &g_pFileSubsystem->GetFileManager() : nullptr;
}
} // namespace

void SetActiveDocumentHook(TActiveDocumentHook pfn)
{
    g_pfnActiveDocument = pfn;
}

void CComboAddBrowseCtrl::SetBrowseRunner(TBrowseRunner pfn)
{
    g_pfnBrowse = pfn ? pfn : &RunFileSelector;
}

CComboAddBrowseCtrl::CComboAddBrowseCtrl(int iControlId, CStr* pCurrentFile,
                                         CFileSelectorInfo* pInfo, CStr const& sPattern)
    : CVXComboBoxField(iControlId), m_pCurrentFile(pCurrentFile),
      m_sBrowseText(static_cast<unsigned int>(eBrowseText)), m_sPattern(sPattern), m_pInfo(pInfo)
{
    CStr const sDirectory = m_pInfo ? m_pInfo->GetDirectoryText() : CStr();
    m_fLibraryFolder = IsShellLibrarySpec(CFileSpec(sDirectory));
    if (m_fLibraryFolder)
    {
        std::vector<CFileSpec> folders;
        GetLibraryFolders(CFileSpec(sDirectory), folders);
        for (CFileSpec const& f : folders)
            m_mapFolderTimes[f.GetFolder()] = 0;
    }
    else if (m_pInfo)
        m_mapFolderTimes[m_pInfo->GetSpec().GetFolder()] = 0;
}

bool CComboAddBrowseCtrl::Attach(CVXBaseView* pView)
{
    bool const f = CVXComboBoxField::Attach(pView);
    m_iLastSelection = GetCurSel();
    return f;
}

CStr CComboAddBrowseCtrl::GetItemText(int iIndex)
{
    CStr const s = CVXComboBoxField::GetItemText(iIndex);
    CStr const sPrefix(s_szBrowsePrefix);
    return s.Left(sPrefix.GetLength()) == sPrefix ? s.Mid(sPrefix.GetLength()) : s;
}

void CComboAddBrowseCtrl::OnEditChange()
{
    CWnd* pWnd = GetSafeWnd();
    if (pWnd && m_pCurrentFile)
        *m_pCurrentFile = (pWnd->GetStyle() & 0x3u) == eCbsSimple ? CStr() : CStr(pWnd->GetText());
}

bool CComboAddBrowseCtrl::GetSelectedFile(CFileSpec&)
{
    Browse(eDisplayNameAttribute);
    return false;
}

void CComboAddBrowseCtrl::UpdateList()
{
    AppendBrowseEntry();
    m_iLastSelection = GetCurSel();
}

void CComboAddBrowseCtrl::AppendBrowseEntry()
{
    if (m_fShowBrowse)
        AddItemData(CStr(s_szBrowsePrefix) + m_sBrowseText, s_ulNoPath, false);
}

bool CComboAddBrowseCtrl::IsBrowseItem(int iIndex)
{
    return iIndex >= 0 && iIndex < GetCount() && GetItemText(iIndex) == m_sBrowseText &&
           GetItemData(iIndex) == s_ulNoPath;
}

int CComboAddBrowseCtrl::PathIndex(int iIndex)
{
    if (iIndex < 0 || iIndex >= GetCount())
        return -1;
    std::uint32_t const ul = GetItemData(iIndex);
    return ul == s_ulNoPath ? -1 : static_cast<int>(ul);
}

int CComboAddBrowseCtrl::AddFileItem(CStr const& sPath, CStr const& sName, bool fSelect)
{
    m_Paths.push_back(sPath);
    return AddItemData(sName, static_cast<std::uint32_t>(m_Paths.size() - 1), fSelect);
}

void CComboAddBrowseCtrl::SetCurrentFile(CStr const& sName)
{
    if (m_pCurrentFile)
        *m_pCurrentFile = sName;
    Rebuild(true);
}

bool CComboAddBrowseCtrl::FolderChanged()
{
    bool fChanged = false;
    if (m_fLibraryFolder && m_pInfo)
    {
        std::vector<CFileSpec> folders;
        GetLibraryFolders(CFileSpec(m_pInfo->GetDirectoryText()), folders);
        for (CFileSpec const& f : folders)
        {
            auto const it = m_mapFolderTimes.find(f.GetFolder());
            if (it == m_mapFolderTimes.end())
            {
                m_mapFolderTimes[f.GetFolder()] = 0;
                fChanged = true;
                continue;
            }
            TTime64 const t = f.GetFolderWriteTime();
            fChanged = fChanged || t != it->second;
            it->second = t;
        }
        return fChanged;
    }
    for (auto& [sFolder, tStored] : m_mapFolderTimes)
    {
        CFileSpec folder;
        folder.SetFolder(sFolder);
        TTime64 const t = folder.GetFolderWriteTime();
        fChanged = fChanged || t != tStored;
        tStored = t;
    }
    return fChanged;
}

void CComboAddBrowseCtrl::Rebuild(bool fForce)
{
    bool const fChanged = FolderChanged();
    if (!fChanged && !fForce)
        return;
    ResetContent();
    m_Paths.clear();
    CComboAddBrowseCtrl::UpdateList();
}

void CComboAddBrowseCtrl::Browse(int iAttribute)
{
    int const iSel = GetCurSel();
    if (iSel < 0 || GetItemText(iSel) != m_sBrowseText)
        return;
    CFileSpec initial;
    initial.SetFolder(m_pInfo ? m_pInfo->GetSpec().GetFolder() : CStr());
    initial.SetFileName(m_sPattern);
    int const iGroup = CFileTypeData().FindByExtension(m_sPattern).m_lLibraryGroup;
    if (UseShellLibraries(iGroup))
        initial = CFileSpec(GetLibraryPathForGroup(iGroup));
    m_LastColumnGroups.clear();
    if (m_sPattern.CompareNoCase(L"*.ADP") != 0)
        m_LastColumnGroups = ColumnGroupsForActiveDocument();
    CFileSpec chosen;
    if (!g_pfnBrowse(*this, initial.GetPath(), chosen))
    {
        SetSelection(m_iLastSelection, true);
        m_iLastSelection = GetCurSel();
        return;
    }
    if (int const iLast = GetCount() - 1; IsBrowseItem(iLast))
        if (CWnd* pWnd = GetSafeWnd())
            pWnd->SendMessage(eCbDeleteString, static_cast<TWParam>(iLast));
    CFileManager* pManager = Manager();
    CStr const sName = pManager ? pManager->GetCachedAttribute(chosen, iAttribute) : CStr();
    int const iNew = AddFileItem(chosen.GetPath(), sName, false);
    AppendBrowseEntry();
    SetSelection(iNew, true);
    if (m_pCurrentFile)
        *m_pCurrentFile = sName;
    m_iLastSelection = GetCurSel();
}

bool CComboAddBrowseCtrl::GetSelectedFileOrCurrent(CFileSpec& file)
{
    Browse(eDisplayNameAttribute);
    int iPath = PathIndex(GetCurSel());
    if (iPath < 0)
    {
        CFileManager* pManager = Manager();
        for (int i = static_cast<int>(m_Paths.size()) - 1; i >= 0 && pManager; --i)
            if (m_pCurrentFile &&
                pManager->GetCachedAttribute(CFileSpec(m_Paths[i]), eDisplayNameAttribute) ==
                    *m_pCurrentFile)
            {
                iPath = i;
                break;
            }
        if (iPath < 0)
            return false;
    }
    if (m_pCurrentFile)
        for (int i = 0; i < GetCount(); ++i)
            if (PathIndex(i) == iPath)
                *m_pCurrentFile = GetItemText(i);
    file = CFileSpec(m_Paths[static_cast<std::size_t>(iPath)]);
    return true;
}

// ---------------------------------------------------------------------------------------

CFileSelectComboField::CFileSelectComboField(int iControlId, CFileSelectorInfo* pInfo,
                                             CStr* pCurrentFile, CStr const& sPattern,
                                             bool fShowCurrentFile, CStr const& sCreatorFilter)
    : CComboAddBrowseCtrl(iControlId, pCurrentFile, pInfo, sPattern),
      m_fShowCurrentFile(fShowCurrentFile), m_sCreatorFilter(sCreatorFilter)
{
}

bool CFileSelectComboField::OnSelChangeHook()
{
    Browse(eDisplayNameAttribute);
    return GetCurSel() >= 0;
}

bool CFileSelectComboField::GetSelectedFile(CFileSpec& file)
{
    Browse(eDisplayNameAttribute);
    int const iPath = PathIndex(GetCurSel());
    if (iPath < 0)
        return false;
    if (m_pCurrentFile)
        *m_pCurrentFile = GetItemText(GetCurSel());
    file = CFileSpec(m_Paths[static_cast<std::size_t>(iPath)]);
    return true;
}

void CFileSelectComboField::Rebuild(bool fForce)
{
    bool const fChanged = FolderChanged();
    if (!fChanged && !fForce)
        return;
    ResetContent();
    m_Paths.clear();
    if (m_fAddEmptyEntry)
    {
        m_Paths.push_back(CStr());
        AddItemData(m_sEmptyEntryText, s_ulNoPath, false);
    }
    if (m_fShowCurrentFile && m_pCurrentFile && !m_pCurrentFile->IsEmpty())
    {
        m_Paths.push_back(CStr());
        AddItemData(*m_pCurrentFile, s_ulNoPath, true);
    }
    FillList();
    CComboAddBrowseCtrl::UpdateList();
}

void CFileSelectComboField::FillList()
{
    ListFiles();
}

void CFileSelectComboField::ListFiles()
{
    CFileManager* pManager = Manager();
    if (!pManager || !g_pFileSubsystem)
        return;
    SFileTypeEntry const& type = CFileTypeData().FindByExtension(m_sPattern);
    CStr const sFolder = type.m_lLibraryGroup == CFileTypeData::eNoLibrary
                             ? (m_pInfo ? m_pInfo->GetDirectoryText() : CStr())
                             : g_pFileSubsystem->GetTypeDirectory(type.m_lLibraryGroup);
    CFileSpec folder;
    if (IsShellLibrarySpec(CFileSpec(sFolder)))
        folder = CFileSpec(sFolder);
    else
        folder.SetFolder(sFolder);
    std::vector<SFileListRow> rows;
    pManager->ListFileAttributes(folder, rows, {}, {});
    CFileSpec const pattern(m_sPattern);
    bool fFirst = true;
    for (SFileListRow const& row : rows)
    {
        bool const fFirstOfFolder = fFirst;
        fFirst = false;
        CFileSpec file;
        file.SetFolder(row.m_sFolder);
        file.SetFileName(row.m_sFileName);
        if (!m_sCreatorFilter.IsEmpty() && row.m_sCreator != m_sCreatorFilter)
            continue;
        if (!file.IsSameExtension(pattern))
            continue;
        bool fFiltered = false;
        for (SAttributeFilter const& f : m_Filters)
        {
            CStr const s = pManager->GetCachedAttribute(file, f.m_uwAttribute);
            fFiltered = fFiltered || (!s.IsEmpty() && (s == f.m_sValue) != f.m_fMustEqual);
        }
        if (fFiltered || !AcceptFile(file))
            continue;
        AddFileItem(file.GetPath(), row.m_sDisplayName,
                    fFirstOfFolder && m_pCurrentFile && m_pCurrentFile->IsEmpty());
    }
}

// ---------------------------------------------------------------------------------------

CMethodCombo::CMethodCombo(int iControlId, CStr* pCurrentFile, int iDocumentType,
                           CStr const& sCreatorFilter)
    : CFileSelectComboField(
          iControlId,
          g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfoForKind(eMethodKind) : nullptr,
          pCurrentFile, CStr(L"*.MTH"), true, sCreatorFilter),
      m_iDocumentType(iDocumentType)
{
}

void CMethodCombo::FillList()
{
    CCoordSubset* pDefault =
        g_pFileSubsystem
            ? g_pFileSubsystem->GetTypeData(static_cast<std::uint16_t>(m_iDocumentType))
            : nullptr;
    if (pDefault)
        AddFileItem(pDefault->GetFileSpec().GetPath(),
                    CStr(static_cast<unsigned int>(eDefaultMethodText)), false);
    ListFiles();
}
