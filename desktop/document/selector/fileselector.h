// CFileSelector: the one dialog through which the desktop program lets the user choose
// files or a folder, in every selection mode. It lists the documents of a folder, or of
// every folder of a shell library, with name, description, date, status and application
// from the folder's attribute cache, filters them by type, status and application, and
// checks the choice before it returns it. The caller takes a mode's parameters
// (GetFileSelectParams), adjusts them, makes the selector (MakeFileSelector), may add
// filters, runs it and reads the chosen paths.
//
// The selector refers to the parameters, the settings record and the owner window, which
// outlive it; it owns its fields, texts, report destination and the list's entries. The list rows'
// item data point into the entries, which are only ever replaced together with the rows.
//
// Modes 0, 11 and 12 are the program's own list dialog; the others stand in for the
// system's file dialog and add its rules: the type list, the places, the checks of a
// chosen file (folder, type, application, status, existence, overwrite) and, in mode 13,
// the choice of a folder.
#pragma once

#include "cstr.h"
#include "fileattr.h"
#include "filefilterlist.h"
#include "filelistrow.h"
#include "fileselectorinfo.h"
#include "fileselectparams.h"
#include "filespec.h"
#include "formdialog.h"
#include "reportdest.h"
#include "winlistbase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CFileManager;
class CSelectorFolderField;
class CVXComboBoxField;
class CVXListBoxField;
class CVXListCtrlField;
class CVXTextEditField;
template <class T> class CVXComboBoxTypedField;

class CFileSelector : public CVXFormDialog
{
public:
    enum : int
    {
        eOkId = 2124,
        eNameId = 1430,
        eExtraTextId = 1456,
        eExtraTextLabelId = 1458,
        eStatusId = 1433,
        eSecondComboId = 1449,
        eSecondComboLabelId = 1455,
        eHiddenInTemplateId = 1152,
        eFolderId = 1437,
        eListId = 1435,
        // Our own controls in the modes of the system's dialog.
        eTypeId = 30210,
        ePlacesId = 30211,
        // The template of modes 1, 2 and 13, which have none of their own.
        eOwnTemplateId = 30200
    };
    enum : int
    {
        eModeFolder = 13,
        eModeSaveSample = 15,
        eModeSaveTube = 16,
        eModeExport = 9,
        eModeNoShellFilter = 10
    };
    enum : unsigned int
    {
        eTextOpenFailedNotWritable = 1398,
        eTextOpenFailed = 1404,
        eTextWrongApplication = 1418,
        eTextUnknownType = 1423,
        eTextCreateNew = 1501,
        eTextOverwrite = 1502,
        eTextNoOverwrite = 1503,
        eTextMissing = 1504,
        eTextStatusNotAllowed = 1518,
        eTextStatusFailed = 1519,
        eTextStatusRefused = 1523,
        eTextNoFolder = 1932,
        eTextOutsideAllowed = 3690,
        eTextSeveralFiles = 1642,
        eTextExportContent = 1809,
        eTextDescriptionSuffix = 1383,
        eTextHomePlace = 29912,
        eTextDataPlace = 29913
    };
    enum : std::uint16_t
    {
        eNoStatus = 128
    };

    CFileSelector(SFileSelectParams const& params, CStr const& sInitialPath,
                  CFileSelectorInfo* pSettings, std::uint32_t ulStatusMask, CStr const& sExtraText,
                  CWnd* pOwner);
    ~CFileSelector() override;

    bool OnAccept() override;
    bool OnCancelQuery() override;
    bool BindFields() override;
    virtual bool Run();
    virtual void OnStatusChanged();
    virtual void OnFolderChanged();
    virtual void OnListSelection();
    virtual void OnListDoubleClick();
    virtual void OnNameEdited();
    virtual void FillList();
    virtual void AddListRow(SFileListRow& entry, std::size_t uiIndex);
    virtual void UpdateOkButton();

    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override;

    CStr const& GetSelectedPath() const;
    // After Run: the first path, or for several files a name that stands for them all.
    CStr const& GetChosenPath() const { return m_sChosenPath; }
    std::vector<CStr> const& GetSelectedPaths() const { return m_SelectedPaths; }
    bool IsCancelledChoice() const { return m_fCancelledChoice; }
    // Where a report of the choice goes: the parameters' report pattern at first, after a
    // choice the chosen path (as the destination dialog left it, when one was asked).
    CReportDest& GetReportDest() { return m_ReportDest; }
    CStr const& GetExtraText() const { return m_sExtraText; }
    CStr const& GetFolderText() const { return m_sFolder; }
    CStr const& GetFileNameText() const { return m_sFileName; }
    CStr const& GetPattern() const { return m_sPattern; }
    CFileFilterList& GetFilters() { return m_Filters; }
    CFileSelectorInfo* GetSettings() const { return m_pSettings; }
    std::vector<SFileListRow> const& GetEntries() const { return m_Entries; }
    std::vector<SFileAttribute> const& GetExcludedFilters() const { return m_Excluded; }
    SFileSelectParams const& GetParams() const { return m_Params; }
    CVXListCtrlField* GetListField() const { return m_pList; }
    std::vector<CStr> const& GetPlaces() const { return m_Places; }

    void SetTypeFilters(std::vector<int> const& types, CStr const& sCombinedDescription);
    void AddCombinedFilter(CStr const& sDescription);
    void AddTypeFilter(int iType);
    void AddExcludedKind1() { AddExcludedKind(1); }
    void AddExcludedKind2() { AddExcludedKind(2); }
    void AddExcludedKind4() { AddExcludedKind(4); }
    void AddExcludedKind5() { AddExcludedKind(5); }
    void AddExcludedKind6() { AddExcludedKind(6); }
    void AddExcludedApplication(CStr const& sName);
    void AddAllowedApplication(CStr const& sName);
    void IgnoreStatus() { m_fIgnoreStatus = true; }
    void SetAcceptAllListed();
    void ApplyMultiSelect() { SetAcceptAllListed(); }
    void UpdateInfoForFile(CFileSpec const& file);
    void RefreshList();
    // False for a missing drive or folder, a folder outside the allowed ones while users
    // sign in, and the current folder; true without change for a path without folder.
    bool ChangeFolder(CFileSpec const& spec);
    // The user picked another entry of the type list (0-based).
    void OnTypeChange(int iIndex);
    // The user picked a place (0-based).
    void OnPlaceChosen(int iIndex);

    // Every filter of the file manager whose kind is iKind (other than 0), in its order.
    void AddExcludedKind(int iKind);

    // The modes that stand in for the system's file dialog.
    bool IsSystemMode() const;
    bool IsSaveStyle() const;

protected:
    int OnNameCommit(zEvent* pEvent);
    int OnStatusSelChange(zEvent* pEvent);
    int OnFolderCommit(zEvent* pEvent);
    int OnListSelChange(zEvent* pEvent);
    int OnListDblClick(zEvent* pEvent);
    int OnTypeSelChange(zEvent* pEvent);
    int OnPlaceSelChange(zEvent* pEvent);

    CFileManager* Manager() const;
    CWnd* ListWnd() const;
    int ListCount() const;
    std::vector<int> SelectedRows() const;
    SFileListRow const* RowEntry(int iRow) const;
    CStr RowPath(int iRow) const;
    CFileSpec CurrentSpec() const;
    void ShowNameText();
    void FillPlaces();
    void FollowLibrary(bool fUseCurrentPattern);
    bool PassesItemFilter(SFileListRow const& entry) const;
    bool IsNameInList(CStr const& sName, std::vector<SFileAttribute> const& list) const;
    bool IsExcluded(CStr const& sName) const;
    bool IsFileAcceptable(CFileSpec const& file);
    bool IsStatusAcceptable(CFileSpec const& file);
    CStr GetFileDescription(CFileSpec const& file);
    void AddDefaultExtension(CFileSpec& spec) const;
    // The checks of the system's dialog on a chosen file; may amend it.
    bool CheckSystemChoice(CFileSpec& file);
    bool CheckFirstPath();
    // The destination takes the chosen path; when the parameters ask for it, the user
    // confirms it in the destination dialog. False when that was cancelled.
    bool AskDestination();
    void ClearList();
    // The modes of the system's dialog list the folder's subfolders too: a double click or
    // Enter opens one, Backspace goes up to the parent folder.
    void AddSubfolderEntries();
    bool OpenSelectedFolder();
    void OpenParentFolder();
    void DeleteRows();

    SFileSelectParams m_Params;
    CFileSelectorInfo* m_pSettings;
    CStr m_sFolder;
    CStr m_sFileName;
    CStr m_sExtraText;
    CStr m_sPattern;
    std::vector<SFileAttribute> m_ExtraApplications;
    std::vector<SFileAttribute> m_Excluded;
    std::int32_t m_lStatusChoice = 0;
    std::int32_t m_lSecondChoice = -1;
    std::int32_t m_lTypeChoice = 0;
    CStr m_sFolderField;
    CVXTextEditField* m_pName = nullptr;
    CVXTextEditField* m_pExtraText = nullptr;
    CVXComboBoxTypedField<std::int32_t>* m_pStatus = nullptr;
    CVXComboBoxTypedField<std::int32_t>* m_pSecondCombo = nullptr;
    CVXComboBoxTypedField<std::int32_t>* m_pType = nullptr;
    CSelectorFolderField* m_pFolderField = nullptr;
    CVXListCtrlField* m_pList = nullptr;
    CVXListBoxField* m_pPlaces = nullptr;
    std::vector<CStr> m_Places;
    std::vector<CStr> m_SelectedPaths;
    CStr m_sChosenPath;
    CFileSpec m_StartSpec;
    CFileFilterList m_Filters;
    std::vector<SFileListRow> m_Entries;
    CStr m_sFileNameCopy;
    CStr m_sExtraTextCopy;
    CStr m_sPatternCopy;
    std::uint32_t m_ulStatusMask;
    bool m_fAcceptAllListed = false;
    bool m_fFirstFilterCall = true;
    bool m_fIgnoreStatus = false;
    bool m_fCancelledChoice = false;
    CReportDest m_ReportDest;
    bool m_fSeveralFiles = false; // the chosen path's name stands for several files
};

std::unique_ptr<CFileSelector> MakeFileSelector(SFileSelectParams const& params,
                                                CStr const& sInitialPath);

// The list's order for a column (1 name, 2 description, 3 time, 4 status, 5 and 6 the
// optional texts; negative: descending). A strict weak order for every column: descending
// compares the other way round, and an unknown column puts nothing before anything.
bool CompareFileEntries(SFileListRow const& first, SFileListRow const& second, int iColumn);

// The list control's comparer for a selector whose list shows the status column or not and
// the column 1640 or not: it maps the list's columns to CompareFileEntries's.
TLvCompare GetFileEntryComparer(bool fStatusColumn, bool fColumn1640);

// The folder choice of every folder field (SetBrowseForFolderHook): the selector in its
// folder mode over the owner, started in the given folder; the chosen folder, or nothing
// when cancelled.
std::optional<CStr> ChooseFolder(CStr const& sFolder, CWnd* pOwner);

// Chooses an "*.EMF" or bitmap picture in the program's folder; empty when cancelled.
CFileSpec BrowseForEmfFile();

// Chooses one file of the pattern's type in the folder, to open (it must exist) or to save
// under the proposed name or another; empty when cancelled.
CFileSpec ChooseFileInFolder(bool fSave, int iTitleText, CStr const& sPattern, CStr const& sFolder,
                             CStr const& sProposed);
