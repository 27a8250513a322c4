// The folder dialogs of the main frame's file menu. CLibraryManagerDlg lists the document
// kinds whose folder is a shell library and opens the chosen library for managing, after
// dropping the folders that are gone. CreateDirectoryDlg makes a new folder of one name
// under a parent folder. Both live for one modal run on their command's stack and own their
// fields through the view.
#pragma once

#include "formdialog.h"

class CVXComboBoxField;

class CLibraryManagerDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1240,
        eCaptionText = 2926,
        eManageId = 2194,
        eLibraryListId = 2195
    };

    CLibraryManagerDlg();

    int OnManage(zEvent* pEvent);
    CVXComboBoxField* GetLibraryList() const { return m_pLibraryCombo; }

private:
    CVXComboBoxField* m_pLibraryCombo = nullptr;
    CVXButtonField* m_pManageButton = nullptr;
};

class CreateDirectoryDlg : public CVXFormDialog
{
public:
    enum : int
    {
        eTemplateId = 1383,
        eParentFolderId = 10016,
        eNameId = 10017,
        eMaxNameChars = 20,
        eCreatedText = 3660,
        eFailedText = 3692
    };

    CreateDirectoryDlg();

    // Makes the folder and says how it went; the dialog closes either way.
    bool OnAccept() override;
    // The new folder's path; empty when the name is no single folder name.
    CStr GetNewFolderPath() const;

    CStr m_sParentFolder;
    CStr m_sNewFolderName;
};
