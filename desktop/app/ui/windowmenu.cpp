// The main frame's Window menu: its own list of the open MDI children, kept in the order in
// which the menu first saw them, nine of them in the menu with numbered mnemonics and the
// rest behind "&More Windows...". The list holds window handles, so that an entry whose
// window has gone since the menu was built is recognised without touching the window.
#include "windowmenu.h"

#include "appmainwnd.h"
#include "listboxfield.h"
#include "mainframebase.h"
#include "zmenu.h"

#include <algorithm>
#include <string>

namespace
{
// The Window pop-up's own items, which the list of windows follows.
constexpr std::size_t s_uiKeptItems = 3;
constexpr std::size_t s_uiListedWindows = 9;
} // namespace

// Finds the pop-up by the Next Window command it holds, not by its place in the menu bar. Null
// when there is no main menu, so callers test the result.
CMenu* CMainFrameBase::GetWindowPopup() const
{
    zMenu* pMenu = GetMainMenu();
    std::size_t iIndex = 0;
    return pMenu ? pMenu->FindTopPopupOf(eNextWindowCommand, iIndex) : nullptr;
}

std::vector<TWndHandle> CMainFrameBase::GetShownMdiChildren() const
{
    std::vector<TWndHandle> shown;
    CWnd* pClient = GetMdiClient();
    if (!pClient)
        return shown;
    // A handle that no longer resolves is skipped. The client's order is kept, which
    // BuildWindowList needs to find the active window at the front.
    for (TWndHandle h : pClient->GetChildren())
        if (CWnd* p = pClient->GetModel().FromHandle(h);
            p && p->GetKind() == EWndKind::eMdiChild && (p->GetStyle() & eWsVisible) != 0)
            shown.push_back(h);
    return shown;
}

std::vector<TWndHandle> CMainFrameBase::GetWindowMenuOrder() const
{
    std::vector<TWndHandle> const shown = GetShownMdiChildren();
    std::vector<TWndHandle> order;
    // Windows already in the menu keep their places and new ones follow in the client's order.
    // With A, B, C in the menu and C, D, A shown, the first loop gives A, C and the second adds D.
    for (TWndHandle h : m_lstWindowMenu)
        if (std::find(shown.begin(), shown.end(), h) != shown.end())
            order.push_back(h);
    for (TWndHandle h : shown)
        if (std::find(order.begin(), order.end(), h) == order.end())
            order.push_back(h);
    return order;
}

void CMainFrameBase::BuildWindowList()
{
    CMenu* pPopup = GetWindowPopup();
    CWinModel* pModel = GetModel();
    if (!pPopup || !pModel)
        return;
    std::vector<TWndHandle> const shown = GetShownMdiChildren(); // top of the z-order first
    TWndHandle const hActive = shown.empty() ? 0 : shown.front();
    std::vector<TWndHandle> const order = GetWindowMenuOrder();
    // Stored even when no window is shown, so handles of closed windows drop out here, and
    // OnWindowCommand later indexes the same list the items were made from.
    m_lstWindowMenu.assign(order.begin(), order.end());
    // Items move up as one is deleted, so deleting at the same index empties the tail and leaves
    // the pop-up's own three.
    while (pPopup->GetItemCount() > s_uiKeptItems)
        pPopup->DeleteItem(s_uiKeptItems);
    if (!hActive)
        return;
    auto const itActive = std::find(m_lstWindowMenu.begin(), m_lstWindowMenu.end(), hActive);
    std::size_t k = static_cast<std::size_t>(std::distance(m_lstWindowMenu.begin(), itActive));
    if (k >= s_uiListedWindows)
    {
        m_lstWindowMenu.splice(m_lstWindowMenu.end(), m_lstWindowMenu, m_lstWindowMenu.begin());
        k = s_uiListedWindows;
    }
    pPopup->AppendSeparator();
    std::size_t i = 0;
    for (auto it = m_lstWindowMenu.begin(); it != m_lstWindowMenu.end() && i < s_uiListedWindows;
         ++it, ++i)
    {
        // A handle that does not resolve still gets an item, with a number and no title, so that
        // command numbers and list positions stay in step.
        CWnd* pWnd = pModel->FromHandle(*it);
        pPopup->AppendItem(eFirstWindowCommand + static_cast<unsigned int>(i),
                           L"&" + std::to_wstring(i + 1) + L" " +
                               (pWnd ? pWnd->GetText() : std::wstring()));
    }
    if (m_lstWindowMenu.size() > s_uiListedWindows)
        pPopup->AppendItem(eMoreWindowsCommand,
                           CStr(static_cast<unsigned int>(eMoreWindowsText)).Text());
    // The separator takes index 3, so the listed window at position k is item k + 4: the second
    // window, k = 1, is item 5.
    pPopup->CheckItemAt(k + s_uiKeptItems + 1, true);
}

void CMainFrameBase::ActivateMdiChild(TWndHandle hChild)
{
    CWinModel* pModel = GetModel();
    CWnd* pClient = GetMdiClient();
    // The handle may come from a menu or list filled earlier, so it is looked up again before the
    // client is asked to act on it.
    if (!pModel || !pClient || !pModel->FromHandle(hChild))
        return;
    pClient->SendMessage(eWmMdiActivate, static_cast<TWParam>(hChild));
    pClient->SendMessage(eWmMdiRestore, static_cast<TWParam>(hChild));
}

void CMainFrameBase::OnWindowCommand(unsigned int uId)
{
    if (uId >= eFirstWindowCommand && uId < eMoreWindowsCommand)
    {
        // The command's distance from eFirstWindowCommand is the position in the list as
        // BuildWindowList last left it: the third item gives i = 2.
        std::size_t const i = uId - eFirstWindowCommand;
        if (GetWindowPopup() && i < m_lstWindowMenu.size())
            ActivateMdiChild(*std::next(m_lstWindowMenu.begin(), static_cast<std::ptrdiff_t>(i)));
    }
    else if (uId == eMoreWindowsCommand)
    {
        CWindowMenuDlg dialog(*this);
        dialog.RunModal();
    }
}

int CMainFrameBase::OnNextWindow(zEvent*)
{
    if (CWnd* pClient = GetMdiClient())
        pClient->SendMessage(eWmMdiNext, 0, 0);
    return 1;
}

CWindowMenuDlg::CWindowMenuDlg(CMainFrameBase& frame)
    : CVXFormDialog(frame.GetSafeWnd(), eTemplateId), m_frame(frame)
{
    m_pList = new CVXListBoxField(eListId);
    AddField(m_pList);
    auto* pActivate = new CVXButtonField(eActivateId);
    pActivate->AddHandler(this, &CWindowMenuDlg::OnActivate, eEventClick, eActivateId);
    AddField(pActivate);
    auto* pClose = new CVXButtonField(eCloseWindowId);
    pClose->AddHandler(this, &CWindowMenuDlg::OnCloseWindow, eEventClick, eCloseWindowId);
    AddField(pClose);
    m_pList->AddHandler(this, &CWindowMenuDlg::OnActivate, eEventDblClick, eListId);
}

bool CWindowMenuDlg::OnInitDialog()
{
    CVXFormDialog::OnInitDialog();
    if (CWnd* pWnd = GetWnd())
        if (CWnd* pHelp = pWnd->GetDlgItem(eHelpButtonId))
            pHelp->ShowWindow(false);
    FillList();
    return true;
}

void CWindowMenuDlg::FillList()
{
    // Read before the reset below clears the list. The choice is kept by position, not by window:
    // after the last of three rows is closed, 2 is clamped to 1. No selection counts as row 0.
    int const iChosen = std::max(m_pList->GetCurSel(), 0);
    m_pList->ResetContent();
    m_vecListed = m_frame.GetWindowMenuOrder();
    CWinModel* pModel = m_frame.GetModel();
    for (TWndHandle h : m_vecListed)
    {
        // m_vecListed and the rows must match one to one, since GetChosen turns a row into a
        // handle; an unresolved window therefore gets a blank row.
        CWnd* pWnd = pModel ? pModel->FromHandle(h) : nullptr;
        m_pList->AddString(CStr(pWnd ? pWnd->GetText() : std::wstring()));
    }
    if (!m_vecListed.empty())
        m_pList->SetSelection(std::min<int>(iChosen, static_cast<int>(m_vecListed.size()) - 1),
                              true);
}

TWndHandle CWindowMenuDlg::GetChosen()
{
    int const i = m_pList->GetCurSel();
    return i >= 0 && i < static_cast<int>(m_vecListed.size())
               ? m_vecListed[static_cast<std::size_t>(i)]
               : 0;
}

int CWindowMenuDlg::OnActivate(zEvent*)
{
    if (TWndHandle const h = GetChosen())
    {
        m_frame.ActivateMdiChild(h);
        OnOK();
    }
    return 1;
}

int CWindowMenuDlg::OnCloseWindow(zEvent*)
{
    CWinModel* pModel = m_frame.GetModel();
    if (TWndHandle const h = GetChosen(); h && pModel)
        if (CWnd* pWnd = pModel->FromHandle(h))
            pWnd->SendMessage(eWmClose);
    // SendMessage returns after the window has dealt with the request, so the refill shows the
    // outcome: a window that stayed open keeps its row.
    FillList();
    return 1;
}
