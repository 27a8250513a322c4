/*
 * Fills and runs two modal forms. In the library form each combo row carries its group number as
 * item data, and the button handler turns that number back into a path at the click. The folder
 * form's fields write into two member strings; accepting joins them into one path, tries to create
 * it and shows the outcome in a message box.
 */
#include "librarydialogs.h"

#include "appmainwnd.h"
#include "comboboxfield.h"
#include "defaults.h"
#include "dirselecteditfield.h"
#include "editfield.h"
#include "msgbox.h"
#include "shelllibrary.h"

namespace
{
// Printable characters; an empty text is allowed.
constexpr unsigned int s_uNameOptions = 0x10020;
} // namespace

CLibraryManagerDlg::CLibraryManagerDlg() : CVXFormDialog(GetAppMainWnd(), eTemplateId)
{
    m_pLibraryCombo = new CVXComboBoxField(eLibraryListId);
    AddField(m_pLibraryCombo);
    bool fFirst = true;
    // Skipped groups leave no row, so a row's index is not its group number: with only groups 0
    // and 2 listed, row 1 carries 2.
    for (int iGroup = 0; iGroup <= eLastLibraryGroup; ++iGroup)
    {
        if (!UseShellLibraries(iGroup))
            continue;
        CFileSpec const library(GetLibraryPathForGroup(iGroup));
        if (!library.IsComplete() || !library.FileExists())
            continue;
        m_pLibraryCombo->AddItemData(library.GetName(), static_cast<std::uint32_t>(iGroup), fFirst);
        fFirst = false;
    }
    m_pManageButton = new CVXButtonField(eManageId);
    AddField(m_pManageButton);
    m_pManageButton->AddHandler(this, &CLibraryManagerDlg::OnManage, eEventClick, eManageId);
}

int CLibraryManagerDlg::OnManage(zEvent*)
{
    int const i = m_pLibraryCombo->GetCurSel();
    // A negative index means no row is chosen, as with an empty list.
    if (i < 0)
        return 1;
    CFileSpec const library(
        GetLibraryPathForGroup(static_cast<int>(m_pLibraryCombo->GetItemData(i))));
    // The path is fetched anew here, so it is checked again before anything changes the library.
    if (!IsShellLibrarySpec(library))
        return 1;
    PruneLibraryFolders(library);
    ManageLibrary(library);
    return 1;
}

CreateDirectoryDlg::CreateDirectoryDlg()
    : CVXFormDialog(GetAppMainWnd(), eTemplateId),
      m_sParentFolder(CDefaults::Instance().m_strProgramFolder)
{
    AddField(new CVXDirSelectEditField(eParentFolderId, &m_sParentFolder));
    AddField(new CVXTextEditField(eNameId, &m_sNewFolderName, eMaxNameChars, s_uNameOptions, 0, 0));
}

CStr CreateDirectoryDlg::GetNewFolderPath() const
{
    // One folder under the parent: a name that walks elsewhere is none.
    std::wstring const& sName = m_sNewFolderName.Text();
    if (sName.empty() || sName == L"." || sName == L".." ||
        sName.find_first_of(L"/\\") != std::wstring::npos)
        return CStr();
    std::wstring sParent = m_sParentFolder.Text();
    // A separator goes in only where the parent lacks one: "C:/Docs" and "C:/Docs/" with "New"
    // both give "C:/Docs/New/".
    if (!sParent.empty() && sParent.back() != L'/' && sParent.back() != L'\\')
        sParent += L'/';
    return CStr(sParent + sName + L"/");
}

bool CreateDirectoryDlg::OnAccept()
{
    CStr const sPath = GetNewFolderPath();
    bool const fMade = !sPath.IsEmpty() && CFileSpec(sPath).CreateFolder();
    // A rejected name has no path, so the failure text shows parent and name joined as entered.
    CStr const sShown =
        sPath.IsEmpty() ? CStr(m_sParentFolder.Text() + m_sNewFolderName.Text()) : sPath;
    CMsgBox().Show(
        CStr(
            MakeFormat(CStr(static_cast<unsigned int>(fMade ? eCreatedText : eFailedText)).Text()) %
            sShown.Text()),
        GetWnd());
    return true;
}
