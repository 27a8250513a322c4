/*
 * Runs a file dialog with the folder's files in one list and the chosen files in another, over a
 * vector of paths that the caller owns. Adding puts the paths of the selected rows into the vector
 * and then refills the folder list, whose AddListRow leaves out chosen paths; removing erases them
 * from the vector and refills the same way. The buttons follow the vector's size after each
 * change. The overlay hook runs this dialog on a copy and hands the copy back only when the run
 * was accepted.
 */
#include "filelistselector.h"

#include "buttonfield.h"
#include "checkfield.h"
#include "defaults.h"
#include "filesubsystem.h"
#include "listctrlfield.h"
#include "msgbox.h"
#include "overlaylist.h"
#include "redrawlock.h"
#include "winlistbase.h"
#include "winmodel.h"

#include <algorithm>

namespace
{
enum : int
{
    eOverlayParamsKind = 12,
    eSampleInfoKind = 1,
    eSampleDocumentType = 300
};

bool RunOverlaySelector(SOverlaySelection& selection)
{
    SFileSelectParams params = GetFileSelectParams(eOverlayParamsKind);
    params.m_lDialogId = CFileListSelector::eTemplateId;
    params.SetTitle(selection.m_sTitle);
    params.m_sOkText = CStr();
    params.SetPattern(CDefaults::Instance().GetFilePattern(eSampleDocumentType));
    params.SetNameEdit(false);
    // Without a file subsystem there is no selector info: the path then carries only the file
    // mask, and the dialog gets a null info.
    CFileSelectorInfo* pInfo =
        g_pFileSubsystem ? &g_pFileSubsystem->GetSelectorInfo(eSampleInfoKind) : nullptr;
    CFileSpec folder;
    if (pInfo)
        folder.SetFolder(pInfo->GetDirectoryText());
    folder.SetFileName(CStr(L"*.SMP"));
    // The dialog's check needs a variable to work on; its value is not passed back to the overlay
    // list.
    std::int16_t iAll = 0;
    // The dialog works on its list even when cancelled: the caller's stays as it was.
    std::vector<CStr> chosen = selection.m_vChosen;
    CFileListSelector selector(params, &chosen, &iAll,
                               static_cast<std::uint32_t>(selection.m_nSelectorFlags),
                               folder.GetPath(), pInfo, selection.m_nLimit);
    for (int iGroup : selection.m_vAttributeGroups)
        selector.AddExcludedKind(iGroup);
    if (!selector.Run())
        return false;
    selection.m_vChosen = std::move(chosen);
    return true;
}
} // namespace

void InstallFileListSelectorHooks()
{
    SetOverlaySelectHook(&RunOverlaySelector);
}

// ---------------------------------------------------------------------------------------

CSelectedFilesCtrl::CSelectedFilesCtrl(CVXBaseView* pOwner, std::vector<CStr>* pChosen)
    : CVXFancyListCtrl(pOwner, eControlId), m_pChosen(pChosen), m_pViewOwner(pOwner)
{
}

CSelectedFilesCtrl::~CSelectedFilesCtrl() = default;

CWnd* CSelectedFilesCtrl::ListWnd() const
{
    // Can be null, so the callers test the result before they send messages.
    return m_pField ? m_pField->GetWnd() : nullptr;
}

void CSelectedFilesCtrl::Refill()
{
    // The rows are rebuilt from the vector, so a row number is also an index into m_pChosen. The
    // other methods rely on this.
    m_pField->ResetContent();
    for (CStr const& s : *m_pChosen)
        m_pField->AddItem(s);
    if (m_pChosen->empty())
        return;
    // The message selects row 0: the 1 means select and the last argument is the row. Without a
    // window the field is asked to do it.
    if (CWnd* pList = ListWnd())
        pList->SendMessage(eLbSetSel, 1, 0);
    else
        m_pField->SetSelection(0, true);
}

std::vector<int> CSelectedFilesCtrl::SelectedRows() const
{
    std::vector<int> rows;
    CWnd* pList = ListWnd();
    if (!pList)
        return rows;
    int const n = static_cast<int>(pList->SendMessage(eLbGetCount));
    // Only a positive answer means selected, so an error value of -1 does not count. Walking
    // upwards gives the ascending order that InsertFiles and RemoveItems depend on.
    for (int i = 0; i < n; ++i)
        if (pList->SendMessage(eLbGetSel, static_cast<TWParam>(i)) > 0)
            rows.push_back(i);
    return rows;
}

int CSelectedFilesCtrl::GetTopRow() const
{
    CWnd* pList = ListWnd();
    // KeepVisible takes the -1 as having no position to restore.
    return pList ? static_cast<int>(pList->SendMessage(eLbGetTopIndex)) : -1;
}

void CSelectedFilesCtrl::InsertFiles(std::vector<CStr> const& paths)
{
    std::vector<int> const selected = SelectedRows();
    // With rows 2 and 4 selected, two new paths take indexes 2 and 3 and the old row 2 becomes row
    // 4. The minimum keeps the insertion point within the vector should the list show more rows
    // than it has.
    std::size_t const uiAt =
        selected.empty()
            ? 0
            : std::min<std::size_t>(static_cast<std::size_t>(selected.front()), m_pChosen->size());
    m_pChosen->insert(m_pChosen->begin() + static_cast<std::ptrdiff_t>(uiAt), paths.begin(),
                      paths.end());
    Refill();
    CWnd* pList = ListWnd();
    if (!pList || paths.empty())
        return;
    // Refill has selected row 0. A row of -1 with a 0 clears every selection, so that only the
    // inserted rows end up selected.
    pList->SendMessage(eLbSetSel, 0, -1);
    for (std::size_t ui = 0; ui < paths.size(); ++ui)
        pList->SendMessage(eLbSetSel, 1, static_cast<TLParam>(uiAt + ui));
}

void CSelectedFilesCtrl::RemoveItems(std::vector<int> const& rows)
{
    // Erasing from the back keeps the smaller indexes valid: for rows 1 and 3, taking 3 first
    // leaves row 1 naming the same path. In the other order the second erase would hit the wrong
    // one.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it >= 0 && static_cast<std::size_t>(*it) < m_pChosen->size())
            m_pChosen->erase(m_pChosen->begin() + *it);
    Refill();
}

void CSelectedFilesCtrl::MoveItem(int iFrom, int iTo)
{
    int const n = static_cast<int>(m_pChosen->size());
    if (iFrom < 0 || iFrom >= n || iTo < 0 || iTo >= n)
        return;
    CWnd* pList = ListWnd();
    // Read before rows are deleted and inserted, since that can scroll the list.
    int const iTop = GetTopRow();
    {
        CRedrawLock const lock(pList, true);
        // The two entries trade places, which equals a move only for neighbours; OnMoveEntry
        // passes just those.
        std::swap((*m_pChosen)[static_cast<std::size_t>(iFrom)],
                  (*m_pChosen)[static_cast<std::size_t>(iTo)]);
        // Each row is deleted and put back at its own index before the next one is touched, so the
        // count is restored and the second index still fits.
        for (int i : {std::min(iFrom, iTo), std::max(iFrom, iTo)})
        {
            m_pField->DeleteItem(i);
            m_pField->InsertItem(i, (*m_pChosen)[static_cast<std::size_t>(i)]);
        }
        if (pList)
        {
            // The re-inserted rows do not carry the selection over, so it is set again on the
            // moved file, and the caret goes with it for the next key press.
            pList->SendMessage(eLbSetSel, 0, -1);
            pList->SendMessage(eLbSetSel, 1, iTo);
            pList->SendMessage(eLbSetCaretIndex, static_cast<TWParam>(iTo));
        }
        KeepVisible(iTop, iTo);
    }
}

void CSelectedFilesCtrl::KeepVisible(int iTop, int iSelected)
{
    CWnd* pList = ListWnd();
    if (!pList || iTop < 0 || m_pChosen->empty())
        return;
    int iNewTop = iTop;
    // A row above the old top becomes the new top; otherwise the old top stays unless the selected
    // row would fall below the window.
    if (iSelected < iTop)
        iNewTop = iSelected;
    else
    {
        int const iClient = pList->GetClientRect().m_bottom - pList->GetClientRect().m_top;
        int iHeight = 0;
        // Adds up heights from the selected row upwards until they exceed the window. With rows 20
        // high, a window of 100, top row 2 and row 7 selected, rows 7 to 3 fill it and row 2 makes
        // 120, so row 3 becomes the top.
        for (int r = iSelected; r >= iTop; --r)
        {
            iHeight +=
                static_cast<int>(pList->SendMessage(eLbGetItemHeight, static_cast<TWParam>(r)));
            if (iHeight > iClient)
            {
                iNewTop = r == 0 ? 0 : r + 1;
                break;
            }
        }
    }
    pList->SendMessage(eLbSetTopIndex, static_cast<TWParam>(iNewTop));
}

int CSelectedFilesCtrl::OnMoveEntry(unsigned int uKey, int iIndex)
{
    if ((uKey != eVkUp && uKey != eVkDown) || iIndex < 0 ||
        static_cast<std::size_t>(iIndex) >= m_pChosen->size())
        return 0;
    // Moving the first row up passes -1, which MoveItem refuses; the last row is stopped by the
    // test below. The key counts as handled in both cases.
    if (uKey == eVkUp)
        MoveItem(iIndex, iIndex - 1);
    else if (static_cast<std::size_t>(iIndex) + 1 < m_pChosen->size())
        MoveItem(iIndex, iIndex + 1);
    if (m_pViewOwner)
        m_pViewOwner->SetModified(true);
    return 1;
}

// ---------------------------------------------------------------------------------------

CFileListSelector::CFileListSelector(SFileSelectParams const& params, std::vector<CStr>* pChosen,
                                     std::int16_t* pAllFlag, std::uint32_t ulFlags,
                                     CStr const& sFolder, CFileSelectorInfo* pInfo, int nLimit)
    : CFileSelector(params, sFolder, pInfo, ulFlags, CStr(), nullptr), m_pAllFlag(pAllFlag),
      m_pChosen(pChosen), m_nLimit(nLimit)
{
    m_pChosenCtrl = new CSelectedFilesCtrl(this, m_pChosen);
    m_pChosenCtrl->GetField()->SetCommitEnabled(false);
    m_pRemoveButton = new CVXButtonField(eRemoveId);
    AddField(m_pRemoveButton);
    m_pRemoveButton->Disable();
    m_pAddButton = new CVXButtonField(eAddId);
    AddField(m_pAddButton);
    m_pAllCheck = new CVXCheckField(eAllId, m_pAllFlag);
    AddField(m_pAllCheck);
    // A negative limit means no limit, and only then is the check shown. While it is checked, both
    // lists and the Add and Remove buttons have no use and are disabled.
    if (m_nLimit < 0)
    {
        m_pAllCheck->EnableWhenChecked(GetOkField(), false);
        m_pAllCheck->DisableWhenChecked(m_pChosenCtrl->GetField(), false);
        m_pAllCheck->DisableWhenChecked(m_pRemoveButton, false);
        m_pAllCheck->DisableWhenChecked(m_pAddButton, false);
        if (CVXListCtrlField* pList = GetListField())
            m_pAllCheck->DisableWhenChecked(pList, false);
    }
    else
        m_pAllCheck->Hide();
    m_pAddButton->AddHandler(this, &CFileListSelector::OnAddClick, eEventClick, eAddId);
    m_pRemoveButton->AddHandler(this, &CFileListSelector::OnRemoveClick, eEventClick, eRemoveId);
    m_pChosenCtrl->Refill();
}

CFileListSelector::~CFileListSelector() = default;

bool CFileListSelector::BindFields()
{
    bool const fBound = CFileSelector::BindFields();
    // The list box takes several selected rows only once it exists.
    m_pChosenCtrl->Refill();
    // The caller's vector may come in filled or already at the limit, so the buttons are set
    // before the first click.
    UpdateButtons();
    EnableOk();
    return fBound;
}

bool CFileListSelector::OnAccept()
{
    // Nothing is verified here, so an empty choice is accepted as well.
    SaveListSettings();
    return true;
}

void CFileListSelector::OnListDoubleClick()
{
    Add();
}

void CFileListSelector::AddListRow(SFileListRow& entry, std::size_t uiIndex)
{
    CFileSpec path;
    // A row without a folder of its own belongs to the folder shown. The full path is needed
    // because the chosen entries are full paths too.
    path.SetFolder(entry.m_sFolder.IsEmpty() ? GetFolderText() : entry.m_sFolder);
    path.SetFileName(entry.m_sFileName);
    if (!IsChosen(path.GetPath()))
        CFileSelector::AddListRow(entry, uiIndex);
}

bool CFileListSelector::IsChosen(CStr const& sPath) const
{
    CFileSpec const wanted(sPath);
    // Compares parsed file specs rather than raw text. Every call parses the chosen paths again,
    // so filling a long folder list costs rows times chosen files.
    return std::any_of(m_pChosen->begin(), m_pChosen->end(),
                       [&](CStr const& s) { return CFileSpec(s) == wanted; });
}

void CFileListSelector::UpdateButtons()
{
    // With a limit of 3, Add is enabled for up to two chosen files and disabled at three; a limit
    // of 0 leaves no room at all.
    bool const fRoom = m_nLimit < 0 || static_cast<int>(m_pChosen->size()) < m_nLimit;
    m_pAddButton->Enable(fRoom);
    m_pRemoveButton->Enable(!m_pChosen->empty());
}

void CFileListSelector::EnableOk()
{
    if (CVXButtonField* pOk = GetOkField())
        pOk->Enable(true);
}

bool CFileListSelector::Add()
{
    std::vector<int> const rows = SelectedRows();
    if (rows.empty())
        return false;
    if (m_Params.m_fMultiSelect)
    {
        std::vector<CStr> taken;
        {
            CRedrawLock const lockFiles(ListWnd(), true);
            CRedrawLock const lockChosen(m_pChosenCtrl->GetField()->GetWnd(), true);
            for (int iRow : rows)
            {
                // The paths taken so far are not in the vector yet, so both counts are added. With
                // a limit of 5, three files chosen and four rows selected, two are taken; the
                // third row meets 3 + 2, shows the message once and ends the loop, and the two are
                // still inserted.
                if (m_nLimit >= 0 && static_cast<int>(m_pChosen->size() + taken.size()) >= m_nLimit)
                {
                    CMsgBox().Show(CStr(FormatFromStringId(eTextLimit) % m_nLimit), GetSafeWnd());
                    break;
                }
                taken.push_back(RowPath(iRow));
            }
        }
        // The insertion must precede FillList, because AddListRow checks the vector to leave out
        // what was just taken. The row numbers are used up by then, as refilling makes them stale.
        m_pChosenCtrl->InsertFiles(taken);
        FillList();
    }
    UpdateButtons();
    EnableOk();
    return true;
}

bool CFileListSelector::Remove()
{
    std::vector<int> const rows = m_pChosenCtrl->SelectedRows();
    if (rows.empty())
        return false;
    {
        CRedrawLock const lock(m_pChosenCtrl->GetField()->GetWnd(), true);
        // Erasing comes first, so that the freed paths pass IsChosen when FillList runs and show
        // up again if their folder is the one displayed.
        m_pChosenCtrl->RemoveItems(rows);
        FillList();
        UpdateButtons();
        EnableOk();
    }
    return true;
}

void CFileListSelector::SaveListSettings()
{
    if (m_pSettings && m_pFolderField)
        m_pSettings->SetDirectory(m_sFolderField);
}

int CFileListSelector::OnAddClick(zEvent* /*pEvent*/)
{
    return Add() ? 1 : 0;
}

int CFileListSelector::OnRemoveClick(zEvent* /*pEvent*/)
{
    return Remove() ? 1 : 0;
}
