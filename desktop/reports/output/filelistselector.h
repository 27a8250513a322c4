// CFileListSelector: the file selector with a second list, the chosen files, beside the
// folder's files: Add takes the files selected in the folder's list (within a limit),
// Remove gives chosen files back, Ctrl+Up and Ctrl+Down move a chosen file. The caller owns
// the vector of chosen paths and the check-box flag; the dialog and its list work on them
// directly, so a cancelled run has changed them too: callers that keep their old choice
// copy it in and out. CSelectedFilesCtrl is the list of chosen paths (control 1450).
//
// InstallFileListSelectorHooks gives the overlay list its selector (the hook of the report
// model below).
#pragma once

#include "fancylist.h"
#include "fileselector.h"

#include <cstdint>
#include <vector>

class CVXButtonField;
class CVXCheckField;

class CSelectedFilesCtrl : public CVXFancyListCtrl
{
public:
    enum : int
    {
        eControlId = 1450
    };

    CSelectedFilesCtrl(CVXBaseView* pOwner, std::vector<CStr>* pChosen);
    ~CSelectedFilesCtrl() override;

    // Ctrl+Up and Ctrl+Down on the focused row.
    void MoveEntry(unsigned int uKey, int iIndex) override { OnMoveEntry(uKey, iIndex); }
    // 1 when the key was one of the two and the row a chosen one.
    int OnMoveEntry(unsigned int uKey, int iIndex);
    void Refresh() override { Refill(); }

    // Every chosen path as a row, in order; the first row selected.
    void Refill();
    // Before the first selected row (at the top without one); the inserted rows end up
    // selected, and only they.
    void InsertFiles(std::vector<CStr> const& paths);
    // Rows in ascending order.
    void RemoveItems(std::vector<int> const& rows);
    void MoveItem(int iFrom, int iTo);
    std::vector<int> SelectedRows() const;
    int GetTopRow() const;

    std::vector<CStr>* m_pChosen; // the caller's
    CVXBaseView* m_pViewOwner;

private:
    CWnd* ListWnd() const;
    void KeepVisible(int iTop, int iSelected);
};

class CFileListSelector : public CFileSelector
{
public:
    enum : int
    {
        eRemoveId = 1451,
        eAddId = 1444,
        eAllId = 1445,
        // Mode 12's list dialog with the chosen files beside it.
        eTemplateId = 30230
    };
    enum : unsigned int
    {
        eTextLimit = 2722
    };

    CFileListSelector(SFileSelectParams const& params, std::vector<CStr>* pChosen,
                      std::int16_t* pAllFlag, std::uint32_t ulFlags, CStr const& sFolder,
                      CFileSelectorInfo* pInfo, int nLimit);
    ~CFileListSelector() override;

    bool BindFields() override;
    bool OnAccept() override;
    void OnListDoubleClick() override;
    void AddListRow(SFileListRow& entry, std::size_t uiIndex) override;
    // The OK button stays enabled: an empty choice can be confirmed.
    void UpdateOkButton() override {}

    // The same file, compared as the file system does: case-sensitively.
    bool IsChosen(CStr const& sPath) const;
    void UpdateButtons();
    bool Add();
    bool Remove();
    // The folder shown becomes the selector info's.
    void SaveListSettings();

    CSelectedFilesCtrl* GetChosenCtrl() const { return m_pChosenCtrl; }
    CVXButtonField* GetAddButton() const { return m_pAddButton; }
    CVXButtonField* GetRemoveButton() const { return m_pRemoveButton; }

private:
    int OnAddClick(zEvent* pEvent);
    int OnRemoveClick(zEvent* pEvent);
    void EnableOk();

    CSelectedFilesCtrl* m_pChosenCtrl = nullptr;
    CVXButtonField* m_pRemoveButton = nullptr;
    CVXButtonField* m_pAddButton = nullptr;
    CVXCheckField* m_pAllCheck = nullptr;
    std::int16_t* m_pAllFlag;
    std::vector<CStr>* m_pChosen;
    int m_nLimit;
};

void InstallFileListSelectorHooks();
