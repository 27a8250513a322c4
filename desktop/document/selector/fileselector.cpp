/*
 * Runs the dialog that chooses files or a folder, from its setup to the path the caller gets. The
 * constructor settles the starting folder, pattern and type filters and creates the fields;
 * BindFields fills them once the windows exist. Event handlers then change the folder, name,
 * pattern or status. RefreshList reads the folder into m_Entries and FillList shows the entries
 * that pass the filters; the rows hold pointers into m_Entries, so they must go before the entries
 * change. OnAccept turns the rows or the typed name into m_SelectedPaths, and Run reduces these to
 * one chosen path and asks for a report destination.
 */
#include "fileselector.h"

#include "appmainwnd.h"
#include "comboboxfield.h"
#include "defaults.h"
#include "dirselecteditfield.h"
#include "editfield.h"
#include "filemanager.h"
#include "filesubsystem.h"
#include "filetypes.h"
#include "listboxfield.h"
#include "listctrlfield.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "programpath.h"
#include "redrawlock.h"
#include "reportdesthooks.h"
#include "shelllibrary.h"
#include "signinstate.h"
#include "subsetfile.h"
#include "utf8.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cwchar>
#include <filesystem>

namespace
{
// Sort columns count from 1 because their sign carries the direction: a column 0 could not be told
// from its own negative.
enum : int
{
    eColumnName = 1,
    eColumnDescription = 2,
    eColumnTime = 3,
    eColumnStatus = 4,
    eColumn1640 = 5,
    eColumn1641 = 6
};
enum : unsigned int
{
    eNameOptions = 0x10200,  // path characters with wildcards, may be empty
    eExtraOptions = 0x10020, // printable, may be empty
    eHeadingName = 1636,
    eHeadingDescription = 1637,
    eHeadingDate = 1638,
    eHeadingStatus = 1639,
    eHeading1640 = 1640,
    eHeading1641 = 1641,
    eTitleEmf = 2655,
    eOkTextEmf = 2432,
    eEmfLabel = 1353
};
enum : int
{
    eTypeEmf = 32,
    eTypeBitmap = 33,
    eModeOpenFile = 1,
    eModeSaveFile = 2
};

// The extension a filter text stands for (".SMP" of "*.SMP" or ".SMP"); empty for "*.*",
// a combined filter or a text without one.
CStr PatternExtension(CStr const& sPattern)
{
    std::wstring const& s = sPattern.Text();
    // "*.SMP" has its last dot at 1 and gives ".SMP". A semicolon marks several patterns, which
    // have no single extension.
    std::size_t const uiDot = s.rfind(L'.');
    if (uiDot == std::wstring::npos || s.find(L';') != std::wstring::npos)
        return CStr();
    std::wstring const sExt = s.substr(uiDot);
    // A lone dot at the end is no extension. A wildcard rules out "*.*", and a slash means that
    // the dot belongs to a folder name, as in "a.b/c".
    if (sExt.size() < 2 || sExt.find_first_of(L"*?/\\") != std::wstring::npos)
        return CStr();
    return CStr(sExt);
}

std::vector<CStr> SplitPatterns(CStr const& sPattern)
{
    std::vector<CStr> out;
    std::wstring const& s = sPattern.Text();
    std::size_t uiStart = 0;
    // For "*.SMP; *.STB", 12 characters long, the first part ends at 5 and the second runs from 6
    // to 12; the start then becomes 13 and the loop ends. A start equal to the length gives one
    // more empty part, which is dropped.
    while (uiStart <= s.size())
    {
        std::size_t uiEnd = s.find(L';', uiStart);
        if (uiEnd == std::wstring::npos)
            uiEnd = s.size();
        CStr sPart(s.substr(uiStart, uiEnd - uiStart));
        sPart.Trim();
        if (!sPart.IsEmpty())
            out.push_back(sPart);
        uiStart = uiEnd + 1;
    }
    return out;
}

// A combined pattern ("*.SMP; *.STB") matches a name that one of its parts matches.
bool MatchesAnyPattern(CStr const& sName, CStr const& sPattern)
{
    CFileSpec name;
    name.SetFileName(sName);
    for (CStr const& sPart : SplitPatterns(sPattern))
    {
        CFileSpec pattern;
        pattern.SetFileName(sPart);
        if (name.MatchesPattern(pattern))
            return true;
    }
    // An empty pattern has no parts, so it matches no name at all.
    return false;
}

CStr Decimal(long long ll)
{
    return CStr(std::to_wstring(ll));
}

std::uint16_t DecimalStatus(CStr const& sText)
{
    // Text that does not begin with a number gives 0, the same as a stored "0". Callers that must
    // tell a missing status apart test the text for empty first.
    return static_cast<std::uint16_t>(std::wcstol(sText.Text().c_str(), nullptr, 10));
}

CStr HomeFolder()
{
    // The account's own entry, not the environment, says where the home folder is.
    passwd const* pEntry = ::getpwuid(::getuid());
    // There may be no entry for the account, or one without a folder; the empty result then keeps
    // the home folder out of the places. The entry lies in storage that the system library reuses,
    // so its text is taken over at once.
    if (!pEntry || !pEntry->pw_dir || !*pEntry->pw_dir)
        return CStr();
    CFileSpec folder;
    folder.SetFolder(CStr(FromUtf8(pEntry->pw_dir)));
    return folder.GetFolder();
}

// The list's columns after the date: status, 1640 and 1641 where shown, in that order.
template <bool fStatus, bool f1640> int CompareListRows(TLParam l1, TLParam l2, TLParam lSort)
{
    auto const* p1 = reinterpret_cast<SFileListRow const*>(l1);
    auto const* p2 = reinterpret_cast<SFileListRow const*>(l2);
    if (!p1 || !p2)
        return 0;
    int const iList = static_cast<int>(lSort < 0 ? -lSort : lSort); // list column + 1
    int iColumn = iList;
    // The first three list columns are fixed, but those after them move up when one is hidden.
    // Without the status column and with 1640 shown, list column 4 skips the 0, counts 1640 as the
    // fourth and gives sort column 5. With both hidden it gives 6.
    if (iList > eColumnTime)
    {
        int const aiAfterDate[] = {fStatus ? int(eColumnStatus) : 0, f1640 ? int(eColumn1640) : 0,
                                   eColumn1641};
        int iSeen = eColumnTime;
        // Stays 0 when no shown column has this place; CompareFileEntries then finds neither row
        // smaller and the two count as equal.
        iColumn = 0;
        for (int i : aiAfterDate)
            if (i != 0 && ++iSeen == iList)
            {
                iColumn = i;
                break;
            }
    }
    int const iSigned = lSort < 0 ? -iColumn : iColumn;
    // CompareFileEntries only says whether the first row goes before the second. Asking it both
    // ways round gives the -1, 0 or 1 that the list control expects.
    if (CompareFileEntries(*p1, *p2, iSigned))
        return -1;
    return CompareFileEntries(*p2, *p1, iSigned) ? 1 : 0;
}
} // namespace

// ---------------------------------------------------------------------------------------

bool CompareFileEntries(SFileListRow const& first, SFileListRow const& second, int iColumn)
{
    // Subfolders come first in either order, as in the system's dialog.
    if (first.m_fFolder != second.m_fFolder)
        return first.m_fFolder;
    // Descending order is the ascending test with the rows swapped. The folder test stands before
    // this, so the swap does not send folders to the end. INT32_MIN is kept out because its
    // negative does not fit an int.
    if (iColumn < 0)
        return iColumn != INT32_MIN && CompareFileEntries(second, first, -iColumn);
    switch (iColumn)
    {
    case eColumnName:
        return first.m_sFileName < second.m_sFileName;
    case eColumnDescription:
        return first.m_sDisplayName < second.m_sDisplayName;
    case eColumnTime:
        return first.m_tWriteTime < second.m_tWriteTime;
    case eColumnStatus:
        return first.m_uwNumber < second.m_uwNumber;
    case eColumn1640:
        return first.m_sCreator < second.m_sCreator;
    case eColumn1641:
        return first.m_sText9 < second.m_sText9;
    default:
        return false;
    }
}

TLvCompare GetFileEntryComparer(bool fStatusColumn, bool fColumn1640)
{
    // The list control passes the comparer one number, which holds column and direction. Which
    // columns are shown must therefore be built into the function itself. Column 1641 needs no
    // flag, as it comes last and moves nothing behind it.
    if (fStatusColumn)
        return fColumn1640 ? &CompareListRows<true, true> : &CompareListRows<true, false>;
    return fColumn1640 ? &CompareListRows<false, true> : &CompareListRows<false, false>;
}

std::unique_ptr<CFileSelector> MakeFileSelector(SFileSelectParams const& params,
                                                CStr const& sInitialPath)
{
    // Without settings nothing is remembered between runs, the mask 0 restricts no status, and a
    // null owner makes the application's main window the owner.
    return std::make_unique<CFileSelector>(params, sInitialPath, nullptr, 0, CStr(), nullptr);
}

CFileSpec BrowseForEmfFile()
{
    SFileSelectParams params = GetFileSelectParams(1);
    params.LoadTitle(eTitleEmf);
    params.LoadOkText(eOkTextEmf);
    CFileSpec start;
    CStr const& sProgramFolder = CDefaults::Instance().m_strProgramFolder;
    // Without a configured program folder the search starts where the program itself lies.
    start.SetFolder(sProgramFolder.IsEmpty() ? GetProgramFileSpec().GetFolder() : sProgramFolder);
    // The wildcard name is no file to choose: the constructor takes the extension from it and
    // starts with the pattern "*.EMF".
    start.SetFileName(CStr(L"*.EMF"));
    std::unique_ptr<CFileSelector> pSelector = MakeFileSelector(params, start.GetPath());
    // Replaces the filters the constructor made. The list then holds the combined filter at 0 and
    // the two types behind it.
    pSelector->SetTypeFilters({eTypeEmf, eTypeBitmap}, CStr(eEmfLabel));
    if (!pSelector->Run())
        return CFileSpec();
    return CFileSpec(pSelector->GetSelectedPath());
}

CFileSpec ChooseFileInFolder(bool fSave, int iTitleText, CStr const& sPattern, CStr const& sFolder,
                             CStr const& sProposed)
{
    SFileSelectParams params = GetFileSelectParams(fSave ? eModeSaveFile : eModeOpenFile);
    params.LoadTitle(static_cast<unsigned int>(iTitleText));
    params.SetPattern(sPattern);
    params.SetMultiSelect(false);
    // Saving may name a new file, while opening needs one that is there.
    params.SetMustExist(!fSave);
    CFileSpec start;
    start.SetFolder(sFolder);
    // Without a proposed name the pattern stands in the name field, so the dialog opens with a
    // filtered list and no file chosen.
    start.SetFileName(sProposed.IsEmpty() ? sPattern : sProposed);
    std::unique_ptr<CFileSelector> pSelector = MakeFileSelector(params, start.GetPath());
    // The first AddTypeFilter call drops the filters made by the constructor. For a pattern of
    // unknown type it is left out, so that those filters stay.
    if (std::int32_t const lType = CFileTypeData().FindByExtension(sPattern).m_lType; lType != 0)
        pSelector->AddTypeFilter(lType);
    if (!pSelector->Run())
        return CFileSpec();
    return CFileSpec(pSelector->GetSelectedPath());
}

std::optional<CStr> ChooseFolder(CStr const& sFolder, CWnd* pOwner)
{
    CFileSpec start;
    start.SetFolder(sFolder);
    start.SetFileName(CStr(L"*.*"));
    CFileSelector selector(GetFileSelectParams(CFileSelector::eModeFolder), start.GetPath(),
                           nullptr, 0, CStr(), pOwner);
    // No value means that no folder was chosen, which a caller can tell from a text. On success
    // the folder is the single path that OnAccept stored.
    if (!selector.Run())
        return std::nullopt;
    return selector.GetSelectedPath();
}

// The folder field of the selector: besides a folder it may hold one of the shell
// libraries that the selector lists.
class CSelectorFolderField : public CVXDirSelectEditField
{
public:
    using CVXDirSelectEditField::CVXDirSelectEditField;

    int Validate() override
    {
        if (IsEnabled() && GetSafeWnd())
        {
            // A library is a file that stands for folders. It is accepted here, before the base
            // class checks the text in its own way, and any earlier error mark is taken off.
            CFileSpec const library(GetText());
            if (IsShellLibrarySpec(library) && library.FileExists())
            {
                SetValid(true, eErrNone, true);
                GetSafeWnd()->Invalidate();
                return eErrNone;
            }
        }
        return CVXDirSelectEditField::Validate();
    }

    // Enter takes a typed folder over as leaving the field does.
    void TakeTypedFolder() { OnLoseFocus(); }
};

// ---------------------------------------------------------------------------------------

CFileSelector::CFileSelector(SFileSelectParams const& params, CStr const& sInitialPath,
                             CFileSelectorInfo* pSettings, std::uint32_t ulStatusMask,
                             CStr const& sExtraText, CWnd* pOwner)
    : CVXFormDialog(pOwner ? pOwner : GetAppMainWnd(),
                    params.m_lDialogId != 0 ? params.m_lDialogId : int(eOwnTemplateId)),
      m_Params(params), m_pSettings(pSettings), m_sExtraText(sExtraText), m_Filters(m_Params),
      m_ulStatusMask(ulStatusMask)
{
    int const iMode = m_Params.m_lMode;
    m_StartSpec = CFileSpec(sInitialPath);
    // The remembered directory helps out only where the caller's path names no folder. A
    // remembered library is taken with its whole path, a plain directory by its folder alone.
    if (m_StartSpec.GetFolder().IsEmpty() && m_pSettings &&
        !m_pSettings->GetDirectoryText().IsEmpty())
    {
        if (!m_pSettings->GetLibraryPath().IsEmpty())
            m_StartSpec.SetPath(m_pSettings->GetLibraryPath());
        else
            m_StartSpec.SetFolder(m_pSettings->GetSpec().GetFolder());
    }
    EnsureFolderExists(m_StartSpec, 0, CStr());
    if (!m_Params.m_sTitle.IsEmpty())
        SetCaption(m_Params.m_sTitle);

    bool const fLibrary = IsShellLibrarySpec(m_StartSpec);
    // From here on m_sFolder holds either a folder or the full path of a library file. Code that
    // builds a path from it must test for a library first, as CurrentSpec and RefreshList do.
    m_sFolder = fLibrary ? m_StartSpec.GetPath() : m_StartSpec.GetFolder();
    m_sFolderField = m_sFolder;

    CStr const& sExtension = m_StartSpec.GetExtension();
    // The starting pattern comes from the first source that has one: the extension of the initial
    // path ("plan.SMP" gives "*.SMP"), the parameters' pattern, the remembered file name, and at
    // last "*.*". A library's own extension says nothing about the files wanted, so it is passed
    // over.
    if (!fLibrary && !sExtension.IsEmpty())
        m_sPattern = CStr(L"*") + sExtension;
    else if (!m_Params.m_sPattern.IsEmpty())
        m_sPattern = m_Params.m_sPattern;
    else if (fLibrary || !m_pSettings || m_pSettings->GetSpec().GetFileName().IsEmpty())
        m_sPattern = CStr(L"*.*");
    else
        m_sPattern = m_pSettings->GetSpec().GetFileName();
    m_Filters.SetCurrent(m_sPattern);

    CFileTypeData const types;
    SFileTypeEntry const* pType = &types.FindByExtension(m_sPattern);
    // A library serves a group of types, so its name settles the type in place of the pattern,
    // provided the pattern's type belongs to a library group at all.
    if (fLibrary && pType->m_lLibraryGroup != CFileTypeData::eNoLibrary)
        pType = &types.FindByLibraryGroup(GetLibraryGroupForLibraryName(m_StartSpec.GetName()));
    // For an unknown type the list keeps the filter it was built with, the parameters' pattern.
    if (pType->m_lType != 0)
    {
        m_Filters.Clear();
        m_Filters.AddTypeFilter(pType->m_lType);
    }

    m_sFileName =
        fLibrary || m_StartSpec.GetFileName().IsEmpty() ? m_sPattern : m_StartSpec.GetFileName();

    // Modes 1, 2 and 13 had only the system's dialog: ours gives them a name (not for a
    // folder) and a folder field.
    bool const fOwnTemplate = m_Params.m_lDialogId == 0;
    // A mode may leave out some of the fields created from here on, so the other methods test the
    // field pointers for null before use.
    m_pOkField = new CVXButtonField(eOkId);
    AddField(m_pOkField);
    if (m_Params.m_fNameField || (fOwnTemplate && iMode != eModeFolder))
    {
        m_pName = new CVXTextEditField(eNameId, &m_sFileName, 0, eNameOptions, 0, 0);
        AddField(m_pName);
        SetInitialField(m_pName);
        m_pName->AddHandler(this, &CFileSelector::OnNameCommit, eEventCommit, eNameId, 0);
    }
    if (m_Params.m_fSecondCombo)
    {
        m_pSecondCombo = new CVXComboBoxTypedField<std::int32_t>(eSecondComboId, &m_lSecondChoice);
        AddField(m_pSecondCombo);
        AddField(new CVXStaticField(eSecondComboLabelId));
    }
    if (IsSystemMode() && iMode != eModeFolder)
    {
        m_pType = new CVXComboBoxTypedField<std::int32_t>(eTypeId, &m_lTypeChoice);
        AddField(m_pType);
        m_pType->AddHandler(this, &CFileSelector::OnTypeSelChange, eEventSelChange, eTypeId, 0);
    }
    if (m_Params.m_fStatusFilter)
    {
        m_pStatus = new CVXComboBoxTypedField<std::int32_t>(eStatusId, &m_lStatusChoice);
        AddField(m_pStatus);
        m_pStatus->AddHandler(this, &CFileSelector::OnStatusSelChange, eEventSelChange, eStatusId,
                              0);
        std::span<SStatusEntry const> const statuses = GetStatusList();
        // A mask of 0 lets each status through. Otherwise one shared bit is enough: with mask 6 a
        // status of 2 is offered and one of 8 is not.
        auto const inMask = [this](std::int32_t l)
        { return m_ulStatusMask == 0 || (static_cast<std::uint32_t>(l) & m_ulStatusMask) != 0; };
        // The number is needed before the second pass, because the entry with status 0 is offered
        // only when something was counted and may come before the others in the table.
        int iOffered = 0;
        for (SStatusEntry const& e : statuses)
            iOffered += inMask(e.m_lStatus) ? 1 : 0;
        for (SStatusEntry const& e : statuses)
        {
            if (e.m_lStatus == 0)
            {
                if (iOffered > 0)
                    m_pStatus->AddItemData(e.m_sText, 0, true);
            }
            else if (inMask(e.m_lStatus))
                m_pStatus->AddItemData(e.m_sText, static_cast<std::uint32_t>(e.m_lStatus), false);
            else if (e.m_lStatus != -1)
                m_Excluded.emplace_back(3, Decimal(e.m_lStatus), 0);
        }
    }
    if (m_Params.m_fExtraTextField)
    {
        m_pExtraText =
            new CVXTextEditField(eExtraTextId, &m_sExtraText, SFileSelectParams::eExtraTextMaxChars,
                                 eExtraOptions, 0, 0);
        AddField(m_pExtraText);
        AddField(new CVXStaticField(eExtraTextLabelId));
    }
    if (m_Params.m_fFolderField || fOwnTemplate)
    {
        m_pFolderField = new CSelectorFolderField(eFolderId, &m_sFolderField);
        AddField(m_pFolderField);
        m_pFolderField->AddHandler(this, &CFileSelector::OnFolderCommit, eEventCommit, eFolderId,
                                   0);
    }
    m_sFileNameCopy = m_sFileName;
    m_sExtraTextCopy = m_sExtraText;
    m_sPatternCopy = m_sPattern;
    // The folder choice lists the subfolders only.
    m_pList = new CVXListCtrlField(
        eListId, m_Params.m_fMultiSelect,
        GetFileEntryComparer(m_Params.m_fStatusFilter, m_Params.m_fColumn1640));
    // Without settings the list starts sorted by file name, ascending.
    m_pList->SetSortColumn(m_pSettings ? m_pSettings->GetSortColumn() : 0,
                           m_pSettings ? m_pSettings->GetSortAscending() != 0 : true);
    AddField(m_pList);
    m_pList->AddHandler(this, &CFileSelector::OnListSelChange, eEventSelChange, eListId, 0);
    m_pList->AddHandler(this, &CFileSelector::OnListDblClick, eEventDblClick, eListId, 0);
    if (m_Params.m_fReportDestination)
    {
        m_ReportDest.SetFileFromPath(m_Params.m_sReportPattern);
        CSubEditor* pEditor = nullptr;
        // In export mode the second combo box takes the place of the sub editor, so with both no
        // editor is added.
        if (iMode != eModeExport)
            pEditor = CreateReportDestSubEditorHooked(m_ReportDest, this);
        else if (!m_Params.m_fSecondCombo)
            pEditor = CreateExportDestSubEditorHooked(m_ReportDest, this);
        if (pEditor)
            AddSubEditor(pEditor);
    }
    if (IsSystemMode())
    {
        m_pPlaces = new CVXListBoxField(ePlacesId);
        AddField(m_pPlaces);
        m_pPlaces->AddHandler(this, &CFileSelector::OnPlaceSelChange, eEventSelChange, ePlacesId,
                              0);
    }
}

CFileSelector::~CFileSelector() = default;

bool CFileSelector::IsSystemMode() const
{
    int const iMode = m_Params.m_lMode;
    // True for modes 1 to 10 and from 13 up. These modes get the places list, the subfolders and
    // the further checks of CheckSystemChoice.
    return iMode > 0 && iMode != 11 && iMode != 12;
}

bool CFileSelector::IsSaveStyle() const
{
    return m_Params.m_lMode == 2 || m_Params.m_lMode > eModeFolder;
}

CFileManager* CFileSelector::Manager() const
{
    // Null while there is no file subsystem. Callers must test it; the dialog then still works on
    // folders, without a file listing.
    return g_pFileSubsystem ? &g_pFileSubsystem->GetFileManager() : nullptr;
}

CWnd* CFileSelector::ListWnd() const
{
    return m_pList ? m_pList->GetSafeWnd() : nullptr;
}

int CFileSelector::ListCount() const
{
    CWnd* pList = ListWnd();
    return pList ? static_cast<int>(pList->SendMessage(eLvmGetItemCount)) : 0;
}

std::vector<int> CFileSelector::SelectedRows() const
{
    std::vector<int> rows;
    CWnd* pList = ListWnd();
    if (!pList)
        return rows;
    // The search begins behind the given row, so -1 makes row 0 the first one looked at. The
    // control answers -1 when no selected row is left, which ends the loop.
    int i = -1;
    while ((i = static_cast<int>(
                pList->SendMessage(eLvmGetNextItem, static_cast<TWParam>(i), eLvniSelected))) >= 0)
        rows.push_back(i);
    return rows;
}

SFileListRow const* CFileSelector::RowEntry(int iRow) const
{
    CWnd* pList = ListWnd();
    if (!pList)
        return nullptr;
    // The row's parameter is the address that AddListRow stored, a pointer into m_Entries. Use it
    // before the entries are reloaded or cleared: ChangeFolder does so by way of RefreshList.
    SLvItem item;
    item.m_uMask = eLvifParam;
    item.m_iItem = iRow;
    if (!pList->SendMessage(eLvmGetItem, 0, reinterpret_cast<TLParam>(&item)))
        return nullptr;
    return reinterpret_cast<SFileListRow const*>(item.m_lParam);
}

CStr CFileSelector::RowPath(int iRow) const
{
    SFileListRow const* pEntry = RowEntry(iRow);
    if (!pEntry)
        return CStr();
    // A library's rows come from several folders: each keeps its own.
    CFileSpec path;
    path.SetFolder(pEntry->m_sFolder.IsEmpty() ? m_sFolder : pEntry->m_sFolder);
    path.SetFileName(pEntry->m_sFileName);
    return path.GetPath();
}

CStr const& CFileSelector::GetSelectedPath() const
{
    // The result is a reference, so the empty text must outlive the call. A reference to a real
    // path is good only until m_SelectedPaths changes.
    static CStr const s_sEmpty;
    return m_SelectedPaths.empty() ? s_sEmpty : m_SelectedPaths.front();
}

void CFileSelector::ShowNameText()
{
    if (m_pName)
        m_pName->Refresh();
}

// ---------------------------------------------------------------------------------------

void CFileSelector::SetTypeFilters(std::vector<int> const& types, CStr const& sCombinedDescription)
{
    for (int iType : types)
        AddTypeFilter(iType);
    // Comes last because it joins the patterns that are in the list at that moment.
    m_Filters.AddCombinedFilter(sCombinedDescription);
}

void CFileSelector::AddCombinedFilter(CStr const& sDescription)
{
    m_Filters.AddCombinedFilter(sDescription);
}

void CFileSelector::AddTypeFilter(int iType)
{
    // The filters from the constructor are only a default. The first type named by the caller
    // replaces them, and later ones are added behind it.
    if (m_fFirstFilterCall)
    {
        m_Filters.Clear();
        m_fFirstFilterCall = false;
    }
    m_Filters.AddTypeFilter(iType);
}

void CFileSelector::AddExcludedKind(int iKind)
{
    CFileManager* pManager = Manager();
    if (iKind == 0 || !pManager)
        return;
    // Copies the file manager's filters of this kind into the exclusions, so filters the manager
    // gains later are not covered.
    for (SFileAttribute const& filter : pManager->GetAttributeFilters())
        if (filter.m_lKind == iKind)
            m_Excluded.push_back(filter);
}

void CFileSelector::AddExcludedApplication(CStr const& sName)
{
    // An empty text would match every file in the listing.
    if (!sName.IsEmpty())
        m_Excluded.emplace_back(0, sName, 0);
}

void CFileSelector::AddAllowedApplication(CStr const& sName)
{
    // PassesItemFilter tests the exclusions first, so a name in both lists stays out of the list
    // there.
    if (!sName.IsEmpty())
        m_ExtraApplications.emplace_back(0, sName, 0);
}

void CFileSelector::SetAcceptAllListed()
{
    // Holds until OnListSelection runs, which returns the choice to the selected rows. A dialog
    // for a single file ignores the call.
    if (m_Params.m_fMultiSelect)
        m_fAcceptAllListed = true;
}

void CFileSelector::UpdateInfoForFile(CFileSpec const& file)
{
    if (!m_pSettings || m_Params.m_lMode == eModeNoShellFilter)
        return;
    CFileTypeData const types;
    // The way to the type leads through the filter's description: the pattern's extension finds
    // the filter, its text finds the table row, and the row has the type. An index beyond the
    // table falls back to row 0.
    std::size_t const uiRow = types.FindByDescription(m_Filters.FindDescriptionFor(file.GetPath()));
    std::span<SFileTypeEntry const> const table = CFileTypeData::GetTable();
    SFileTypeEntry const& row = uiRow < table.size() ? table[uiRow] : table[0];
    // From here on status, sorting and directory are remembered under the new type. The settings
    // belong to the file subsystem; the selector only points to them.
    if (row.m_lType != 0 && g_pFileSubsystem)
        m_pSettings = &g_pFileSubsystem->GetSelectorInfoForFileType(row.m_lType);
}

// ---------------------------------------------------------------------------------------

bool CFileSelector::BindFields()
{
    // The base class comes first, since the code below works on the windows of the fields.
    bool const fBound = CVXFormDialog::BindFields();
    CWnd* pWnd = GetSafeWnd();
    if (!pWnd)
        return fBound;
    if (!m_Params.m_sOkText.IsEmpty())
        if (CWnd* pOk = pWnd->GetDlgItem(eOkId))
            pOk->SetWindowText(m_Params.m_sOkText.Text());
    if (m_pList && m_pList->GetSafeWnd())
    {
        // This order of columns is shared with AddListRow, which writes the texts by position, and
        // with CompareListRows, which turns a position back into a sort column. Change the three
        // together.
        int iColumn = 0;
        m_pList->InsertColumnChars(iColumn++, CStr(eHeadingName), 13);
        m_pList->InsertColumnChars(iColumn++, CStr(eHeadingDescription), 25);
        m_pList->InsertColumnChars(iColumn++, CStr(eHeadingDate), 15);
        if (m_pStatus)
            m_pList->InsertColumnChars(iColumn++, CStr(eHeadingStatus), 8);
        if (m_Params.m_fColumn1640)
            m_pList->InsertColumnChars(iColumn++, CStr(eHeading1640), 10);
        if (m_Params.m_fColumn1641)
            m_pList->InsertColumnChars(iColumn++, CStr(eHeading1641), 25);
    }
    if (m_pStatus)
    {
        // The remembered status is looked up among the items offered, since this selector's mask
        // may leave it out.
        std::int32_t const lWanted = m_pSettings ? m_pSettings->GetStatus() : 0;
        int const iCount = m_pStatus->GetCount();
        int iFound = -1;
        int iLastAll = -1;
        for (int i = 0; i < iCount; ++i)
        {
            std::uint32_t const nData = m_pStatus->GetItemData(i);
            if (iFound < 0 && nData == static_cast<std::uint32_t>(lWanted))
                iFound = i;
            if (nData == 0)
                iLastAll = i;
        }
        // A status that is not offered falls back to the item with data 0, which FillList reads as
        // each status but the missing one.
        if (iFound >= 0)
            m_lStatusChoice = lWanted;
        else
        {
            iFound = iLastAll >= 0 ? iLastAll : 0;
            m_lStatusChoice = 0;
        }
        if (iCount > 0)
            m_pStatus->SetSelection(iFound, true);
    }
    if (m_pType)
    {
        // Items are added in filter order and none is skipped, so an item's position is the
        // filter's index; OnTypeChange relies on that.
        for (std::size_t ui = 0; ui < m_Filters.GetCount(); ++ui)
        {
            int const i = static_cast<int>(ui);
            CStr const sDescription = m_Filters.GetFilterText(i, CFileFilterList::eKindDescription);
            CStr const sPattern = m_Filters.GetFilterText(i, CFileFilterList::eKindPattern);
            m_pType->AddItemData(sDescription.IsEmpty() ? sPattern
                                                        : sDescription + L" (" + sPattern + L")",
                                 static_cast<std::uint32_t>(ui), false);
        }
        // The filter index counts from 1 and the combo box from 0. With a combined filter in front
        // and the current text "*.EMF" matching the filter behind it, 2 becomes item 1.
        int const iCurrent = m_Filters.GetCurrentFilterIndex() - 1;
        if (m_Filters.GetCount() > 0)
            m_pType->SetSelection(iCurrent >= 0 ? iCurrent : 0, true);
    }
    if (m_Params.m_lMode == 3 || m_Params.m_lMode == 4)
    {
        ShowControl(eExtraTextId, false);
        ShowControl(eExtraTextLabelId, false);
    }
    // The order matters: FollowLibrary may change the pattern and the current filter, and
    // RefreshList then fills the list by them.
    FillPlaces();
    if (IsSystemMode())
        FollowLibrary(true);
    RefreshList();
    // A start path that names a file may have its row selected by now. Taking the selection over
    // brings the name field and the OK button into line with it.
    if (!m_StartSpec.HasWildcard())
        OnListSelection();
    // Fills the list again with the status chosen above and stores that status in the settings.
    if (ListCount() > 0)
        OnStatusChanged();
    if (!m_pName && m_pList)
        SetInitialField(m_pList);
    if (!m_pSecondCombo)
    {
        ShowControl(eSecondComboId, false);
        ShowControl(eSecondComboLabelId, false);
        ShowControl(eHiddenInTemplateId, false);
    }
    UpdateOkButton();
    // The keyboard starts where a person types: in the file name, its text selected, so that
    // a name typed and Enter choose the file (the first control, the places, would take the
    // letters as a search among them). False: the dialog keeps the focus given here.
    // The dialog is not shown yet: the field's own style says whether the mode shows it.
    if (CWnd* pName = m_pName ? m_pName->GetWnd() : nullptr;
        fBound && pName && (pName->GetStyle() & eWsVisible) != 0 && pName->IsEnabled())
    {
        SetInitialField(m_pName);
        m_pName->SetFocus();
        return false;
    }
    return fBound;
}

void CFileSelector::FillPlaces()
{
    if (!m_pPlaces || !m_pPlaces->GetSafeWnd())
        return;
    // m_Places and the list box grow in step, one path for one item, because OnPlaceChosen uses
    // the item's position as the index into m_Places.
    m_Places.clear();
    m_pPlaces->ResetContent();
    for (int iGroup = 0; iGroup <= eLastLibraryGroup; ++iGroup)
        if (HasLibraryForGroup(iGroup) && LibraryFileExists(iGroup))
        {
            CFileSpec const library(GetLibraryPathForGroup(iGroup));
            m_Places.push_back(library.GetPath());
            m_pPlaces->AddItem(library.GetName());
        }
    CFileSpec data;
    data.SetFolder(CDefaults::Instance().GetDataFolder());
    if (!data.GetFolder().IsEmpty())
    {
        m_Places.push_back(data.GetFolder());
        m_pPlaces->AddItem(CStr(eTextDataPlace));
    }
    // With the sign-in option the signed-in user's name serves as the folder, and without a name
    // there is no such place. The home folder is offered only when the option is off.
    if (IsOptionKey(eOptionSignIn))
    {
        if (!GetSignedInUserName().IsEmpty())
        {
            CFileSpec user;
            user.SetFolder(GetSignedInUserName());
            m_Places.push_back(user.GetFolder());
            m_pPlaces->AddItem(user.GetFolder());
        }
    }
    else if (CStr const sHome = HomeFolder(); !sHome.IsEmpty())
    {
        m_Places.push_back(sHome);
        m_pPlaces->AddItem(CStr(eTextHomePlace));
    }
}

void CFileSelector::RefreshList()
{
    // The text is read as a full path first, as a library needs. If it is none, the spec is built
    // anew with the whole text as the folder.
    CFileSpec spec(m_sFolder);
    if (!IsShellLibrarySpec(spec))
    {
        spec = CFileSpec();
        spec.SetFolder(m_sFolder);
    }
    // The rows point into the entries: they go first (the listing may pump messages).
    DeleteRows();
    m_Entries.clear();
    if (CFileManager* pManager = Manager(); pManager && m_Params.m_lMode != eModeFolder)
    {
        if (IsSystemMode() && m_Params.m_lMode >= 3 && m_Params.m_lMode != eModeNoShellFilter)
        {
            // The application rules of these modes show files the listing's own inclusion
            // would drop (no application, a known one): every file but the excluded comes
            // back, and the item filter decides.
            std::vector<SFileAttribute> const all{SFileAttribute(0, CStr(), 0)};
            pManager->ListFileAttributes(spec, m_Entries, all, m_Excluded);
        }
        else
            pManager->ListFileAttributes(spec, m_Entries, m_ExtraApplications, m_Excluded);
        for (SFileListRow& entry : m_Entries)
        {
            // The listing reads a missing status as 0; the selector knows it as 128.
            if (entry.m_uwNumber != 0)
                continue;
            CFileSpec file;
            file.SetFolder(entry.m_sFolder);
            file.SetFileName(entry.m_sFileName);
            // An empty attribute means that no status was stored. A stored "0" is text and keeps
            // its 0.
            if (pManager->GetCachedAttribute(file, 3).IsEmpty())
                entry.m_uwNumber = eNoStatus;
        }
    }
    // Subfolders must be in m_Entries before FillList hands the addresses of the entries to the
    // rows. A library has no subfolders of its own to open.
    if (IsSystemMode() && m_pList && !IsShellLibrarySpec(spec))
        AddSubfolderEntries();
    if (m_pStatus)
        for (SFileListRow& entry : m_Entries)
        {
            entry.m_sStatusText = CStr();
            // The table's values are translated before they are compared with the entry's number.
            // The first that fits gives the text, and without a fit the column stays empty.
            for (SStatusEntry const& status : GetStatusList())
                if (TranslateStatus(static_cast<unsigned int>(status.m_lStatus)) ==
                    entry.m_uwNumber)
                {
                    entry.m_sStatusText = status.m_sText;
                    break;
                }
        }
    if (ListWnd())
        FillList(); // the redraw lock repaints the list at once
    else
        UpdateOkButton();
}

bool CFileSelector::IsNameInList(CStr const& sName, std::vector<SFileAttribute> const& list) const
{
    // Id 0 marks an application name. The same lists may hold status exclusions with id 3, whose
    // decimal text must not be taken for a name.
    for (SFileAttribute const& item : list)
        if (item.m_iId == 0 && item.m_sText.CompareNoCase(sName) == 0)
            return true;
    return false;
}

bool CFileSelector::IsExcluded(CStr const& sName) const
{
    return IsNameInList(sName, m_Excluded);
}

bool CFileSelector::PassesItemFilter(SFileListRow const& entry) const
{
    CFileSpec name;
    name.SetFileName(entry.m_sFileName);
    if (!m_Filters.Matches(name))
        return false;
    unsigned int const uiStatus = entry.m_uwNumber;
    unsigned int const uiTranslated = TranslateStatus(uiStatus);
    std::uint32_t const m = m_ulStatusMask;
    // The mask is read in three ways. With 0, files whose translated status has the missing bit
    // are hidden. From 1 to 255 it is tested against the translated status: mask 4 keeps 6 and
    // hides 2. From 256 up it is tested against the number as stored.
    if ((m == 0 && (uiTranslated & eNoStatus) != 0) ||
        (m > 0 && m < 256 && (uiTranslated & m) == 0) || (m >= 256 && (uiStatus & m) == 0))
        return false;
    // A file that names no application has nothing to check, so the status test alone decides.
    if (entry.m_sCreator.IsEmpty())
        return true;
    CFileManager* pManager = Manager();
    // Exclusion comes before the lists that allow a name, so a known application can still be shut
    // out.
    if (IsExcluded(entry.m_sCreator))
        return false;
    return (pManager && (pManager->IsKnownApplication(entry.m_sCreator) ||
                         IsNameInList(entry.m_sCreator, pManager->GetAttributeFilters()))) ||
           IsNameInList(entry.m_sCreator, m_ExtraApplications);
}

void CFileSelector::FillList()
{
    CWnd* pList = ListWnd();
    if (!pList)
    {
        UpdateOkButton();
        return;
    }
    // Emptying and selecting rows here must not reach OnListSelChange, which would overwrite the
    // name in the field. The former state is put back at the end, not simply switched on, since a
    // caller may have turned it off already.
    bool const fNotify = m_pList->GetNotifications();
    m_pList->SetNotifications(false);
    {
        // The inner block ends the lock, and with it the repaint, before notifications come back.
        CRedrawLock const lock(pList, true);
        pList->SendMessage(eLvmDeleteAllItems);
        bool const fItemFilter =
            IsSystemMode() && m_Params.m_lMode >= 3 && m_Params.m_lMode != eModeNoShellFilter;
        auto const uiChoice = static_cast<std::uint32_t>(m_lStatusChoice);
        for (std::size_t ui = 0; ui < m_Entries.size(); ++ui)
        {
            SFileListRow& entry = m_Entries[ui];
            // Folders skip the status, pattern and application tests, or a pattern such as "*.SMP"
            // would leave no way to a subfolder.
            if (entry.m_fFolder)
            {
                AddListRow(entry, ui);
                continue;
            }
            // Choice 0 shows each status but eNoStatus. Another choice shows an equal status at
            // once and otherwise needs a common bit: choice 2 shows 2 and also 6, but not 4.
            if (m_pStatus &&
                !(entry.m_uwNumber == uiChoice || (uiChoice == 0 && entry.m_uwNumber != eNoStatus)))
            {
                std::uint32_t ulValue = entry.m_uwNumber;
                // With a mask of 256 or more the choice is compared with the version number worked
                // out from the application and its status attribute, not with the status itself.
                if (m_ulStatusMask >= 256)
                {
                    CFileSpec file;
                    file.SetFolder(entry.m_sFolder);
                    file.SetFileName(entry.m_sFileName);
                    CFileManager* pManager = Manager();
                    ulValue = static_cast<std::uint32_t>(GetApplicationVersionNumber(
                        entry.m_sCreator,
                        pManager ? pManager->GetCachedAttribute(file, 3) : CStr()));
                }
                if ((ulValue & uiChoice) == 0)
                    continue;
            }
            if (!MatchesAnyPattern(entry.m_sFileName, m_sPattern))
                continue;
            if (fItemFilter && !PassesItemFilter(entry))
                continue;
            AddListRow(entry, ui);
        }
        int const iSort = m_pList->GetSortColumn();
        if (iSort >= 0)
        {
            // One is added so that column 0 can carry a sign too: column 0 descending becomes -1
            // and column 2 ascending becomes 3. CompareListRows takes it apart again.
            TLParam const lSort = m_pList->IsSortAscending() ? iSort + 1 : -(iSort + 1);
            pList->SendMessage(eLvmSortItems, static_cast<TWParam>(lSort),
                               reinterpret_cast<TLParam>(GetFileEntryComparer(
                                   m_pStatus != nullptr, m_Params.m_fColumn1640)));
        }
        // Selected rows stay in view after sorting.
        std::vector<int> const rows = SelectedRows();
        if (!rows.empty())
            pList->SendMessage(eLvmEnsureVisible, static_cast<TWParam>(rows.front()), 0);
    }
    m_pList->SetNotifications(fNotify);
    UpdateOkButton();
}

void CFileSelector::AddListRow(SFileListRow& entry, std::size_t)
{
    CWnd* pList = ListWnd();
    if (!pList)
        return;
    int const iRow = static_cast<int>(pList->SendMessage(eLvmGetItemCount));
    // The item structure takes a pointer to writable text, so a copy is handed over, which must
    // live until the message has been sent.
    std::wstring sName = entry.m_sFileName.Text();
    SLvItem item;
    item.m_uMask = eLvifText | eLvifParam;
    item.m_iItem = iRow;
    item.m_pszText = sName.data();
    // The row keeps the address of the entry itself, which is why the entry comes in by reference
    // and m_Entries must not change while rows exist.
    item.m_lParam = reinterpret_cast<TLParam>(&entry);
    // The control answers with the place it really gave the row. The texts and the selection below
    // go by that place, not by the one asked for.
    int const i =
        static_cast<int>(pList->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item)));
    if (i < 0)
        return;
    auto const setText = [&](int iSub, CStr const& sText)
    {
        std::wstring s = sText.Text();
        SLvItem sub;
        sub.m_iSubItem = iSub;
        sub.m_pszText = s.data();
        pList->SendMessage(eLvmSetItemText, static_cast<TWParam>(i),
                           reinterpret_cast<TLParam>(&sub));
    };
    // Column 0 got its text with the insertion. The others follow in the order in which BindFields
    // inserted them, with the same conditions.
    int iColumn = 1;
    setText(iColumn++, entry.m_sDisplayName);
    // The row whose name stands in the name field is selected. The mark stays in the entry, so a
    // later FillList selects the row again.
    if (entry.m_sFileName == m_sFileName)
    {
        entry.m_fSelected = true;
        pList->SendMessage(eLvmEnsureVisible, static_cast<TWParam>(i), 0);
    }
    if (entry.m_fSelected)
    {
        SLvItem state;
        state.m_uState = eLvisSelected;
        state.m_uStateMask = eLvisSelected;
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(i),
                           reinterpret_cast<TLParam>(&state));
    }
    setText(iColumn++, SDateTime(entry.m_tWriteTime).GetDateTimeText());
    if (m_pStatus)
        setText(iColumn++, entry.m_sStatusText);
    if (m_Params.m_fColumn1640)
        setText(iColumn++, entry.m_sCreator);
    if (m_Params.m_fColumn1641)
        setText(iColumn++, entry.m_sText9);
}

CFileSpec CFileSelector::CurrentSpec() const
{
    CFileSpec spec;
    CFileSpec const folder(m_sFolder);
    if (IsShellLibrarySpec(folder))
    {
        // A name typed in a library goes to the library's folder for new files.
        CShellLibrary library;
        // If the library cannot be loaded, the folder stays empty. The spec is then normally no
        // full path, and OnAccept does not take it.
        if (LoadShellLibrary(folder, library) >= 0)
            spec.SetFolder(library.GetDefaultSaveFolder().GetFolder());
    }
    else
        spec.SetFolder(m_sFolder);
    spec.SetFileName(m_sFileName);
    return spec;
}

void CFileSelector::UpdateOkButton()
{
    if (!m_pOkField || !m_pOkField->GetSafeWnd())
        return;
    int const iMode = m_Params.m_lMode;
    bool fEnable = false;
    // In the folder choice the folder shown is the answer, so neither rows nor a name count.
    if (iMode == eModeFolder)
    {
        CFileSpec folder;
        folder.SetFolder(m_sFolder);
        fEnable = folder.FolderExists();
    }
    else if (!SelectedRows().empty() || (ListCount() > 0 && m_fAcceptAllListed))
        fEnable = true;
    else
    {
        CFileSpec spec = CurrentSpec();
        // A name typed without an extension is judged with that of the start path. This works on a
        // copy; the name field is left as typed.
        if (spec.GetExtension().IsEmpty() && !m_sFileName.IsEmpty())
            spec.SetExtension(m_StartSpec.GetExtension());
        // Modes 3 and 4 allow OK without a full path, and OnAccept still makes its own test.
        fEnable = spec.IsFullPath() || iMode == 3 || iMode == 4;
    }
    // A field with an error blocks OK whatever was found above.
    m_pOkField->Enable(fEnable && !HasFieldErrors());
}

// ---------------------------------------------------------------------------------------

int CFileSelector::OnNameCommit(zEvent*)
{
    OnNameEdited();
    return 1;
}

int CFileSelector::OnStatusSelChange(zEvent*)
{
    OnStatusChanged();
    return 1;
}

int CFileSelector::OnFolderCommit(zEvent*)
{
    OnFolderChanged();
    return 1;
}

int CFileSelector::OnListSelChange(zEvent*)
{
    OnListSelection();
    return 1;
}

int CFileSelector::OnListDblClick(zEvent*)
{
    OnListDoubleClick();
    return 1;
}

int CFileSelector::OnTypeSelChange(zEvent*)
{
    if (m_pType)
        OnTypeChange(m_pType->GetCurSel());
    return 1;
}

int CFileSelector::OnPlaceSelChange(zEvent*)
{
    if (m_pPlaces)
        OnPlaceChosen(m_pPlaces->GetCurSel());
    return 1;
}

void CFileSelector::OnListSelection()
{
    // Once the user has touched the selection, OK no longer stands for the whole list.
    m_fAcceptAllListed = false;
    std::vector<int> const rows = SelectedRows();
    if (rows.size() == 1)
    {
        // A selected subfolder leaves the name alone, so a name typed for saving survives the way
        // through the folders.
        if (SFileListRow const* pEntry = RowEntry(rows.front()); pEntry && !pEntry->m_fFolder)
            m_sFileName = pEntry->m_sFileName;
        ShowNameText();
    }
    else if (rows.size() > 1)
    {
        // One field cannot show several names, so it shows the pattern. Its wildcard is also what
        // makes OnAccept take the selected rows instead of a typed name.
        m_sFileName = m_sPattern;
        ShowNameText();
    }
    UpdateOkButton();
}

void CFileSelector::OnListDoubleClick()
{
    // A folder must be tried first, since accepting would otherwise treat the row as a file.
    if (OpenSelectedFolder())
        return;
    if (!SelectedRows().empty())
        OnAcceptCommand();
    else
        OnListSelection();
}

void CFileSelector::AddSubfolderEntries()
{
    std::error_code ec;
    CFileSpec folder;
    folder.SetFolder(m_sFolder);
    // The forms with an error code do not throw: a folder that cannot be read simply gives no
    // subfolders, and an error on the way ends the loop with those found so far.
    for (std::filesystem::directory_iterator it(folder.GetNativePath(), ec), end; !ec && it != end;
         it.increment(ec))
    {
        std::string const sName = it->path().filename().string();
        std::error_code ecType;
        if (sName.empty() || sName.front() == '.' || !it->is_directory(ecType))
            continue; // hidden folders stay hidden, as in the system's dialog
        SFileListRow entry;
        entry.m_sFileName = CStr(FromUtf8(sName));
        entry.m_sFolder = folder.GetFolder();
        entry.m_fFolder = true;
        entry.m_uwNumber = eNoStatus;
        std::error_code ecTime;
        auto const tWrite = it->last_write_time(ecTime);
        // The file clock's starting point is not fixed by the language, so the time is converted
        // to the system clock and then to whole seconds. Without a readable time the entry keeps
        // its initial value.
        if (!ecTime)
            entry.m_tWriteTime = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::file_clock::to_sys(tWrite).time_since_epoch())
                                     .count();
        m_Entries.push_back(std::move(entry));
    }
}

bool CFileSelector::OpenSelectedFolder()
{
    std::vector<int> const rows = SelectedRows();
    SFileListRow const* pEntry = rows.size() == 1 ? RowEntry(rows.front()) : nullptr;
    if (!pEntry || !pEntry->m_fFolder)
        return false;
    CFileSpec folder;
    // The new path is put together before ChangeFolder is called, because that deletes the entry
    // pEntry points to. "/data/" and "sub" give "/data/sub/".
    folder.SetFolder(CStr(m_sFolder.Text() + pEntry->m_sFileName.Text() + L"/"));
    ChangeFolder(folder);
    // True even when ChangeFolder refused: the row was a folder, and the caller must not go on to
    // accept it as a file.
    return true;
}

void CFileSelector::OpenParentFolder()
{
    CFileSpec current;
    current.SetFolder(m_sFolder);
    std::wstring sFolder = current.GetFolder().Text();
    // The closing slash has to go first, or the search below would find it and return the same
    // folder. "/data/sub/" becomes "/data/sub", its last slash is at 5, and "/data/" is the
    // parent. A single "/" is kept, so the root leads to itself and ChangeFolder does nothing.
    while (sFolder.size() > 1 && (sFolder.back() == L'/' || sFolder.back() == L'\\'))
        sFolder.pop_back();
    std::size_t const iSlash = sFolder.find_last_of(L"/\\");
    if (iSlash == std::wstring::npos || IsShellLibrarySpec(CFileSpec(m_sFolder)))
        return;
    CFileSpec parent;
    parent.SetFolder(CStr(sFolder.substr(0, iSlash + 1)));
    ChangeFolder(parent);
}

TLResult CFileSelector::WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next)
{
    // Backspace in the list goes up to the parent folder, as in the system's dialog.
    if (msg.m_uMsg == eWmNotify && IsSystemMode() && m_pList)
        if (auto const* pHdr = reinterpret_cast<SNmHdr const*>(msg.m_lParam);
            pHdr && pHdr->m_uIdFrom == static_cast<std::uintptr_t>(eListId) &&
            pHdr->m_iCode == eLvnKeyDown &&
            reinterpret_cast<SNmLvKeyDown const*>(pHdr)->m_uVKey == eVkBack)
        {
            // By now the header's id and code have shown that the message is a key press in the
            // list, so reading it as the larger key structure was allowed. Returning here keeps
            // the key from the base class.
            OpenParentFolder();
            return 0;
        }
    return CVXFormDialog::WindowProc(wnd, msg, next);
}

void CFileSelector::OnNameEdited()
{
    std::wstring const& sText = m_sFileName.Text();
    // The search begins at the second character: "sub/plan.SMP" is split into folder and name,
    // while a slash that only stands in front does not count as a path.
    if (sText.size() > 1 && sText.find_first_of(L"/\\", 1) != std::wstring::npos)
    {
        // The path is copied first, since m_sFileName is overwritten two lines further on.
        CFileSpec const path(m_sFileName);
        m_sFolderField = path.GetFolder();
        m_sFileName = path.GetFileName();
        if (m_pFolderField)
        {
            m_pFolderField->Refresh();
            m_pFolderField->SetFocus();
        }
        CFileSpec folder;
        folder.SetFolder(m_sFolderField);
        // The error mark stays on the folder field, and OnAccept stops on it. The folder shown and
        // the list are not changed.
        if (!folder.FolderExists() || !IsWithinAllowedFolders(folder))
        {
            if (m_pFolderField)
                m_pFolderField->SetValid(false, CVXField::eErrRange, true);
            return;
        }
        if (m_pFolderField)
            m_pFolderField->SetValid(true, CVXField::eErrNone, true);
        ChangeFolder(folder);
        ShowNameText();
    }
    // A name that is already in the list needs no new selection and no new pattern.
    if (ListWnd())
        for (int i = 0, n = ListCount(); i < n; ++i)
            if (SFileListRow const* pEntry = RowEntry(i);
                pEntry && pEntry->m_sFileName == m_sFileName)
                return;
    // The typed name stands for no row, so rows still selected would contradict it and keep OK
    // enabled on their account.
    if (m_pList)
        m_pList->ClearSelection(-1);
    CFileSpec spec;
    spec.SetFolder(m_sFolder);
    spec.SetFileName(CFileSpec(m_sFileName).GetFileName());
    m_sFileName = spec.GetFileName();
    ShowNameText();
    bool fPatternChanged = false;
    // A name with a wildcard is a filter and becomes the pattern. A plain name leaves the pattern
    // as it is.
    if (m_sFileName != m_sPattern && spec.HasWildcard())
    {
        m_sPattern = m_sFileName;
        fPatternChanged = true;
    }
    if (!spec.GetFolder().IsEmpty() && spec.HasWildcard())
    {
        // ChangeFolder returns early when the folder is the same and would then not refresh the
        // list, so FillList is called for the new pattern in any case.
        ChangeFolder(spec);
        FillList();
    }
    else if (fPatternChanged)
        FillList();
    else
        UpdateOkButton();
}

void CFileSelector::OnFolderChanged()
{
    if (m_pFolderField)
        m_pFolderField->Refresh();
    CFileSpec spec(m_sFolderField);
    if (!IsShellLibrarySpec(spec))
    {
        spec = CFileSpec();
        spec.SetFolder(m_sFolderField);
    }
    ChangeFolder(spec);
}

void CFileSelector::OnStatusChanged()
{
    // The list is filled before the choice is stored, and filling reads m_lStatusChoice, not the
    // settings.
    FillList();
    if (m_pSettings && m_pStatus && m_pStatus->GetCurSel() >= 0)
        m_pSettings->SetStatus(
            static_cast<std::int32_t>(m_pStatus->GetItemData(m_pStatus->GetCurSel())));
}

void CFileSelector::OnPlaceChosen(int iIndex)
{
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_Places.size())
        return;
    // Places hold folders and libraries alike; a library is taken as a path, anything else wholly
    // as a folder.
    CFileSpec spec(m_Places[static_cast<std::size_t>(iIndex)]);
    if (!IsShellLibrarySpec(spec))
    {
        spec = CFileSpec();
        spec.SetFolder(m_Places[static_cast<std::size_t>(iIndex)]);
    }
    ChangeFolder(spec);
}

bool CFileSelector::ChangeFolder(CFileSpec const& spec)
{
    // The return value does not tell success from failure alone: an empty folder gives true
    // without a change, and the folder already shown gives false. The callers here pay no heed to
    // it.
    if (spec.GetFolder().IsEmpty())
        return true;
    bool const fLibrary = IsShellLibrarySpec(spec);
    // What does not exist is refused without a message. A library must also be there as a file,
    // since its path names one.
    if (!spec.DriveExists() || (!spec.GetDirectory().IsEmpty() && !spec.FolderExists()) ||
        (fLibrary && !spec.FileExists()))
        return false;
    if (!IsWithinAllowedFolders(spec))
    {
        CMsgBox().Show(CStr(eTextOutsideAllowed), GetSafeWnd());
        return false;
    }
    CStr const sFolder = fLibrary ? spec.GetPath() : spec.GetFolder();
    if (sFolder == m_sFolder)
        return false;
    // The folder in use and the text of its field are set together, so that the field shows where
    // the list comes from.
    m_sFolder = sFolder;
    m_sFolderField = sFolder;
    if (m_pFolderField)
        m_pFolderField->Refresh();
    // Must run before the list is read again, because it may change the pattern by which the rows
    // are chosen.
    if (IsSystemMode())
        FollowLibrary(false);
    RefreshList();
    return true;
}

void CFileSelector::FollowLibrary(bool fUseCurrentPattern)
{
    CFileSpec const folder(m_sFolder);
    if (!IsShellLibrarySpec(folder))
        return;
    int const iGroup = GetLibraryGroupForLibraryName(folder.GetName());
    if (iGroup == eNoLibraryGroup)
        return;
    // On opening, the current filter text decides, so the caller's wish holds. After a move to
    // another library, the type that belongs to that library decides.
    CStr const sPattern = fUseCurrentPattern
                              ? m_Filters.GetCurrent()
                              : CFileTypeData().FindByLibraryGroup(iGroup).m_sPattern;
    CStr const sExtension = PatternExtension(sPattern);
    if (sExtension.IsEmpty())
        return;
    for (std::size_t ui = 0; ui < m_Filters.GetCount(); ++ui)
    {
        CStr const sFilter = m_Filters.GetPattern(static_cast<std::uint32_t>(ui));
        // Compared by extension, so "*.SMP" and ".SMP" agree. A combined filter has no single
        // extension and is passed over, which makes the choice land on a filter for one type.
        if (PatternExtension(sFilter).CompareNoCase(sExtension) != 0)
            continue;
        if (m_pType && m_pType->GetSafeWnd())
            m_pType->SetSelection(static_cast<int>(ui), true);
        m_Filters.SetCurrent(sFilter);
        m_sPattern = CStr(L"*") + sExtension;
        // When saving, the typed name is the user's own and stays. Otherwise its extension follows
        // the library, and an empty name becomes a wildcard such as "*.SMP".
        if (!IsSaveStyle())
        {
            CFileSpec name;
            name.SetFileName(m_sFileName.IsEmpty() ? CStr(L"*") : m_sFileName);
            name.SetExtension(sExtension);
            m_sFileName = name.GetFileName();
            ShowNameText();
        }
        return;
    }
}

void CFileSelector::OnTypeChange(int iIndex)
{
    // An index beyond the list (no types at all) changes nothing.
    if (iIndex < 0 || static_cast<std::size_t>(iIndex) >= m_Filters.GetCount())
        return;
    CStr const sPattern = m_Filters.GetPattern(static_cast<std::uint32_t>(iIndex));
    std::vector<CStr> const parts = SplitPatterns(sPattern);
    // A combined filter lends the extension of its first part: "*.EMF; *.BMP" gives ".EMF".
    CStr sExtension = PatternExtension(parts.empty() ? sPattern : parts.front());
    // "*.*" has no extension to offer, so ".SMP" stands in for names and settings; the list itself
    // still goes by "*.*".
    if (sExtension.IsEmpty())
        sExtension = PatternExtension(CStr(L"*.SMP"));
    CFileSpec spec;
    spec.SetFileName(CStr(L"*") + sExtension);
    // The two differ on purpose of use: the current text is the one extension that
    // AddDefaultExtension may add, while m_sPattern keeps the whole pattern so that the list shows
    // each of its parts.
    m_Filters.SetCurrent(sExtension);
    m_sPattern = sPattern;
    CFileSpec name(m_sFileName);
    // A real name is kept and only changes its extension. An empty name or an old pattern gives
    // way to the new pattern.
    if (!m_sFileName.IsEmpty() && !name.HasWildcard())
    {
        name.SetExtension(sExtension);
        m_sFileName = name.GetFileName();
    }
    else
        m_sFileName = sPattern;
    ShowNameText();
    UpdateInfoForFile(spec);
    FillList();
}

// ---------------------------------------------------------------------------------------

CStr CFileSelector::GetFileDescription(CFileSpec const& file)
{
    CFileManager* pManager = Manager();
    if (!pManager)
        return CStr();
    CStr sDescription = pManager->GetCachedAttribute(file, 0);
    // The suffix needs both application names to be there and a filter of kind 2 with the same
    // text. One such filter is enough, so the search stops and the suffix is added once.
    if (!pManager->GetApplicationName(300).IsEmpty() &&
        !pManager->GetApplicationName(501).IsEmpty())
        for (SFileAttribute const& filter : pManager->GetAttributeFilters())
            if (filter.m_lKind == 2 && filter.m_sText == sDescription)
            {
                sDescription += CStr(eTextDescriptionSuffix);
                break;
            }
    return sDescription;
}

bool CFileSelector::IsFileAcceptable(CFileSpec const& file)
{
    CFileManager* pManager = Manager();
    CStr const sName = pManager ? pManager->GetCachedAttribute(file, 0) : CStr();
    bool const fExcluded = IsExcluded(sName);
    // A known application passes as in the list: a file listed is never refused for it.
    if (pManager && !fExcluded &&
        (IsNameInList(sName, pManager->GetAttributeFilters()) ||
         pManager->IsKnownApplication(sName)))
        return true;
    // What remains are names allowed for this selector, files that name no application, and
    // selections whose parameters set m_lAnyApplication.
    return (IsNameInList(sName, m_ExtraApplications) && !fExcluded) || sName.IsEmpty() ||
           m_Params.m_lAnyApplication != 0;
}

bool CFileSelector::IsStatusAcceptable(CFileSpec const& file)
{
    if (m_fIgnoreStatus)
        return true;
    CFileManager* pManager = Manager();
    CStr const sStatus = pManager ? pManager->GetCachedAttribute(file, 3) : CStr();
    // A file without a status, such as a new one, is not held against the mask. With mask 6 a
    // stored "2" passes and a stored "8" does not.
    if (sStatus.IsEmpty())
        return true;
    return m_ulStatusMask == 0 || (DecimalStatus(sStatus) & m_ulStatusMask) != 0;
}

void CFileSelector::AddDefaultExtension(CFileSpec& spec) const
{
    // The current text may be a pattern ("*.SMP"): only its extension is ever added.
    CStr const sExtension = PatternExtension(m_Filters.GetCurrent());
    if (sExtension.IsEmpty())
        return;
    if (spec.GetExtension().IsEmpty())
    {
        spec.SetExtension(sExtension);
        return;
    }
    if (spec.GetExtension().CompareNoCase(sExtension) == 0)
        return;
    // With the current text "*.SMP", "plan" becomes "plan.SMP" and "plan.smp" stays. Another
    // extension stays only if it belongs to a known type that one of the filters offers.
    if (CFileTypeData().FindByExtension(spec.GetPath()).m_lType != 0 && m_Filters.Matches(spec))
        return;
    // Added behind the name, not put in place of its ending: in "plan.v2" the last part may belong
    // to the name, and the result is "plan.v2.SMP".
    spec.SetPath(spec.GetPath() + sExtension);
}

bool CFileSelector::CheckSystemChoice(CFileSpec& file)
{
    int const iMode = m_Params.m_lMode;
    CWnd* pWnd = GetSafeWnd();
    // Done before the tests, since they must judge the name under which the file will be used. A
    // second call on the same name finds the extension there and changes nothing.
    if (!m_Params.m_fMustExist)
        AddDefaultExtension(file);
    // From mode 14 up only the extension is added; the questions below do not apply.
    if (iMode >= 14)
        return true;
    if (!file.FolderExists())
    {
        CMsgBox().Show(CStr(FormatFromStringId(eTextNoFolder) % file.GetFolder().Text()), pWnd);
        return false;
    }
    if (m_Params.m_fMustExist && !m_Filters.Matches(file))
    {
        CMsgBox().Show(CStr(eTextUnknownType), pWnd);
        return false;
    }
    // Moves the dialog to the folder of the chosen file. That rebuilds the rows, so OnAccept
    // collects the paths before it calls this method. While a library is shown it stays, as its
    // files lie in several folders.
    if (!IsShellLibrarySpec(CFileSpec(m_sFolder)))
        ChangeFolder(file);
    if (!IsFileAcceptable(file))
    {
        CMsgBox().Show(CStr(FormatFromStringId(eTextWrongApplication) % file.GetFileName().Text() %
                            GetFileDescription(file).Text()),
                       pWnd);
        return false;
    }
    // Modes 3 and 4 ask their own question about a new file; a file that must exist is
    // refused without one.
    if (iMode != 2 && iMode != 3 && iMode != 4 && !m_Params.m_fMustExist && !file.FileExists())
    {
        CMsgBox box;
        box.AskOkCancel(CStr(FormatFromStringId(eTextCreateNew) % file.GetFileName().Text()), pWnd);
        if (!box.IsYes())
            return false;
    }
    if (!IsStatusAcceptable(file))
    {
        CMsgBox().Show(CStr(eTextStatusRefused), pWnd);
        return false;
    }
    return true;
}

bool CFileSelector::CheckFirstPath()
{
    int const iMode = m_Params.m_lMode;
    CWnd* pWnd = GetSafeWnd();
    CFileSpec const first(GetSelectedPath());
    if (first.FileExists())
    {
        // To open a file it is enough that it exists; the questions below concern overwriting.
        if (!IsSaveStyle())
            return true;
        if (!m_Params.m_fAllowOverwrite)
        {
            // CheckSystemChoice does not test for overwriting, so in the system modes the refusal
            // is explained here. In the other modes the dialog just stays open.
            if (IsSystemMode())
                CMsgBox().Show(
                    CStr(FormatFromStringId(eTextNoOverwrite) % first.GetFileName().Text()), pWnd);
            return false;
        }
        CMsgBox box;
        box.AskYesNo(CStr(FormatFromStringId(eTextOverwrite) % first.GetPath().Text()), pWnd);
        return box.IsYes();
    }
    if (m_Params.m_fMustExist)
    {
        CMsgBox().Show(CStr(FormatFromStringId(eTextMissing) % first.GetPath().Text()), pWnd);
        return false;
    }
    // CheckSystemChoice leaves these two modes out of its question about a new file, so the user
    // is asked once, here.
    if (iMode == 3 || iMode == 4)
    {
        CMsgBox box;
        box.AskYesNo(CStr(FormatFromStringId(eTextCreateNew) % first.GetFileName().Text()), pWnd);
        return box.IsYes();
    }
    return true;
}

void CFileSelector::ClearList()
{
    // The rows point into the entries and have to go first.
    DeleteRows();
    m_Entries.clear();
}

void CFileSelector::DeleteRows()
{
    if (CWnd* pList = ListWnd())
    {
        // Deleting selected rows changes the selection; without this the handler would run for a
        // list that is being emptied.
        bool const fNotify = m_pList->GetNotifications();
        m_pList->SetNotifications(false);
        pList->SendMessage(eLvmDeleteAllItems);
        m_pList->SetNotifications(fNotify);
    }
}

bool CFileSelector::OnAccept()
{
    CWnd* pWnd = GetSafeWnd();
    // Sorting is remembered even if the choice is turned down further on.
    if (m_pSettings && m_pList)
    {
        m_pSettings->SetSortColumn(m_pList->GetSortColumn());
        m_pSettings->SetSortAscending(m_pList->IsSortAscending() ? 1 : 0);
    }
    // Enter on a subfolder opens it, as a double click does.
    if (OpenSelectedFolder())
        return false;
    // The folder comes before the name, because a name without a path is completed with m_sFolder.
    if (m_pFolderField)
    {
        if (m_pFolderField->IsChanged())
            m_pFolderField->TakeTypedFolder();
        if (m_pFolderField->HasError())
            return false;
    }
    if (m_pName)
    {
        // Enter in the name field commits it before this hook: a typed path or pattern is
        // applied here as on leaving the field.
        bool fEdited = m_pName->IsChanged();
        if (fEdited)
            m_pName->Commit();
        std::wstring const& sName = m_sFileName.Text();
        // After an earlier commit the field no longer counts as changed, so the text itself is
        // examined: a slash, or a wildcard that differs from the pattern, still has to be applied.
        fEdited = fEdited || sName.find_first_of(L"/\\") != std::wstring::npos ||
                  (m_sFileName != m_sPattern && CFileSpec(m_sFileName).HasWildcard());
        if (fEdited)
        {
            OnNameEdited();
            if (m_pFolderField && m_pFolderField->HasError())
                return false;
            if (CurrentSpec().HasWildcard() && SelectedRows().empty())
                return false; // the typed pattern only filtered the list
        }
    }
    // Trimmed only after the fields have been committed, since a commit may set these texts anew.
    m_sFolder.Trim();
    m_sFileName.Trim();
    m_sExtraText.Trim();
    m_SelectedPaths.clear();

    if (m_Params.m_lMode == eModeFolder)
    {
        CFileSpec folder;
        folder.SetFolder(m_sFolder);
        if (!folder.FolderExists())
        {
            CMsgBox().Show(CStr(FormatFromStringId(eTextNoFolder) % folder.GetFolder().Text()),
                           pWnd);
            return false;
        }
        m_SelectedPaths.push_back(folder.GetFolder());
    }
    else
    {
        CFileSpec spec = CurrentSpec();
        // Outside the system modes no filter supplies an extension, so the start path does.
        if (!IsSystemMode() && spec.GetExtension().IsEmpty())
            spec.SetExtension(m_StartSpec.GetExtension());
        std::vector<int> const rows = SelectedRows();
        // A library's row lies in its own folder, not in the library's folder for new files.
        if (rows.size() == 1 && IsShellLibrarySpec(CFileSpec(m_sFolder)))
            if (SFileListRow const* pEntry = RowEntry(rows.front());
                pEntry && pEntry->m_sFileName == m_sFileName)
                spec = CFileSpec(RowPath(rows.front()));
        // Subfolders are listed to be opened: they are never chosen.
        auto const isFile = [this](int i)
        {
            SFileListRow const* pEntry = RowEntry(i);
            return pEntry && !pEntry->m_fFolder;
        };
        // Rows count only while the name is a pattern. A single selected file has put its name
        // into the field, and a name typed over it wins against the selection.
        if (!rows.empty() && spec.HasWildcard())
        {
            if (m_Params.m_fMultiSelect)
            {
                for (int i : rows)
                    if (isFile(i))
                        m_SelectedPaths.push_back(RowPath(i));
            }
            else
                m_SelectedPaths.push_back(RowPath(rows.front()));
        }
        // A name typed in full is the file chosen, not every listed one.
        else if (m_fAcceptAllListed && ListCount() > 0 && spec.HasWildcard())
        {
            for (int i = 0, n = ListCount(); i < n; ++i)
                if (isFile(i))
                    m_SelectedPaths.push_back(RowPath(i));
        }
        else
        {
            if (IsSystemMode() && !m_Params.m_fMustExist)
                AddDefaultExtension(spec);
            // Without a folder there is nothing to check or to return, so the dialog stays open.
            if (!spec.IsFullPath())
                return false;
            // The status is read from the file itself, not from the cached attributes. A file that
            // does not exist yet has none and skips this.
            if (m_pStatus && spec.FileExists() && Manager())
            {
                CFileManager* pManager = Manager();
                CSubsetFile* pFile = pManager->OpenFile(nullptr, spec, CFileManager::eModeLook, 1,
                                                        CFileManager::eKindWritable);
                if (!pFile)
                {
                    if (pManager->GetLastError() == CFileManager::eErrNotWritable)
                        CMsgBox().PostUnique(CStr(FormatFromStringId(eTextOpenFailedNotWritable) %
                                                  spec.GetPath().Text()));
                    else
                        CMsgBox().Show(
                            CStr(FormatFromStringId(eTextOpenFailed) % spec.GetFileName().Text()),
                            pWnd);
                    return false;
                }
                // The attribute must be read before the file is closed, and the file is closed
                // before any message, so that it is not held open while the user reads.
                std::uint16_t const uwStatus = DecimalStatus(pFile->GetAttribute(3));
                pManager->CloseFileFor(nullptr, pFile);
                // Common bits decide again: mask 6 refuses status 8, which also has a message of
                // its own.
                if (m_ulStatusMask != 0 && (uwStatus & m_ulStatusMask) == 0)
                {
                    unsigned int const uiText =
                        uwStatus == 8 ? eTextStatusFailed : eTextStatusNotAllowed;
                    CMsgBox().Show(CStr(FormatFromStringId(uiText) % spec.GetFileName().Text()),
                                   pWnd);
                    return false;
                }
            }
            m_SelectedPaths.push_back(spec.GetPath());
        }
        if (IsSystemMode())
            for (CStr& sPath : m_SelectedPaths)
            {
                // Checked on a copy and written back, because the check may add an extension. One
                // refused path drops the whole choice, so no partial result is left behind.
                CFileSpec file(sPath);
                if (!CheckSystemChoice(file))
                {
                    m_SelectedPaths.clear();
                    return false;
                }
                sPath = file.GetPath();
            }
        // Only the first path is asked about here; the tests above covered each of them.
        if (!CheckFirstPath())
        {
            m_SelectedPaths.clear();
            return false;
        }
    }
    ClearList();
    // Stores the folder as shown, which may be a library.
    if (m_pSettings)
        m_pSettings->SetDirectory(m_sFolder);
    return true;
}

bool CFileSelector::OnCancelQuery()
{
    // The rows go before the entries here too, while the list window still exists.
    ClearList();
    return true;
}

bool CFileSelector::AskDestination()
{
    // Kept so that Cancel in the destination dialog can undo the file set on the next line.
    CReportDest const saved(m_ReportDest);
    // Set before the test below, so the destination names the chosen file even when no dialog asks
    // for one.
    m_ReportDest.SetFileFromPath(m_sChosenPath);
    if (!m_Params.m_fReportDestination)
        return true;
    // The dialog edits a copy, so that what it leaves behind on Cancel never counts.
    CReportDest edited(m_ReportDest);
    bool const fExport = m_Params.m_lMode == eModeExport;
    bool const fAccepted =
        fExport
            ? RunExportDestDlgHooked(GetAppMainWnd(), edited, m_fSeveralFiles, eTextExportContent)
            : RunReportDestDlgHooked(GetAppMainWnd(), edited, false, m_fSeveralFiles);
    if (!fAccepted)
    {
        // Refusing the destination refuses the file choice as well: Run returns false and the
        // cancel mark is set.
        m_ReportDest.Assign(saved);
        m_fCancelledChoice = true;
        return false;
    }
    m_ReportDest.Assign(edited);
    // For several files the destination keeps the folder only, with "*.*" as the name.
    if (!fExport && m_fSeveralFiles)
    {
        CFileSpec file = m_ReportDest.GetFileSpec();
        file.SetFileName(CStr(L"*.*"));
        m_ReportDest.SetFile(file);
    }
    return true;
}

bool CFileSelector::Run()
{
    // The results of an earlier run are cleared, so that the same selector can run again and a
    // cancelled run leaves no old path.
    m_SelectedPaths.clear();
    m_sChosenPath = CStr();
    m_fSeveralFiles = false;
    bool fResult = RunModal();
    if (fResult)
    {
        m_fCancelledChoice = false;
        m_sChosenPath = GetSelectedPath();
        // The folder of the chosen path replaces the one OnAccept stored. After a choice in a
        // library this is the folder where the file lies.
        if (m_pSettings && !m_sChosenPath.IsEmpty())
            m_pSettings->SetDirectory(CFileSpec(m_sChosenPath).GetFolder());
        // One text has to stand for several files. Modes 7 and 8 put a fixed text in place of the
        // name, the others use "*.*" and set the mark that AskDestination reads. The single paths
        // stay in m_SelectedPaths.
        if (m_SelectedPaths.size() >= 2)
        {
            CFileSpec chosen(m_sChosenPath);
            if (m_Params.m_lMode == 7 || m_Params.m_lMode == 8)
                chosen.SetName(CStr(eTextSeveralFiles));
            else
            {
                chosen.SetFileName(CStr(L"*.*"));
                m_fSeveralFiles = true;
            }
            m_sChosenPath = chosen.GetPath();
        }
        fResult = AskDestination();
    }
    else
        m_fCancelledChoice = true;
    // Accepting and cancelling both emptied the entries by way of ClearList, so they are read
    // again for the folder last used.
    RefreshList();
    return fResult;
}
