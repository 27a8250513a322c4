// A person's use of menu bars and accelerators, and the wait cursor. The model keeps which
// window's menu is open and which pop-up shows; the driver shows it and brings the person's
// choice back as input, so a script and a person send the program the same messages.
#include "winmenu.h"
#include "winmodel.h"

#include <cwctype>
#include <utility>

namespace
{
constexpr unsigned int s_uUnavailable = CMenu::eGrayed | CMenu::eDisabled;
} // namespace

TWndHandle CWinModel::MenuTarget(TWndHandle hWnd) const
{
    CWnd* pWnd = FromHandle(hWnd ? hWnd : m_hActive);
    if (!pWnd)
        return 0;
    TWndHandle const hTop = pWnd->GetTopLevel()->m_hWnd;
    return GetMenu(hTop) ? hTop : 0;
}

bool CWinModel::OpenMenuPopup(TWndHandle hWnd, std::size_t iItem)
{
    TWndHandle const h = MenuTarget(hWnd);
    CWnd* pWnd = FromHandle(h);
    CMenu* pMenu = GetMenu(h);
    if (!pWnd || !pWnd->IsEnabled() || !pMenu || iItem >= pMenu->GetItemCount())
        return false;
    if (m_hMenuWnd != h)
    {
        CloseMenu();
        m_hMenuWnd = h;
        SendMessage(h, eWmInitMenu, reinterpret_cast<TWParam>(pMenu));
    }
    // The program may change the menu while it hears of it: read it again after each.
    auto const readItem = [&]() -> CMenu::SItem const*
    {
        pMenu = GetMenu(h);
        return m_hMenuWnd == h && pMenu && iItem < pMenu->GetItemCount() ? &pMenu->GetItem(iItem)
                                                                         : nullptr;
    };
    CMenu::SItem const* pItem = readItem();
    if (pItem && pItem->m_pPopup && (pItem->m_uFlags & s_uUnavailable) == 0)
    {
        SendMessage(h, eWmInitMenuPopup, reinterpret_cast<TWParam>(pItem->m_pPopup.get()),
                    static_cast<TLParam>(MakeWParam(static_cast<unsigned>(iItem), 0)));
        pItem = readItem();
    }
    if (!pItem)
    {
        CloseMenu();
        return false;
    }
    unsigned int const uFlags = (pItem->m_uFlags & (s_uUnavailable | CMenu::eChecked)) |
                                (pItem->m_pPopup ? unsigned(eMfPopup) : 0u);
    SendMessage(h, eWmMenuSelect, MakeWParam(static_cast<unsigned>(iItem), uFlags),
                reinterpret_cast<TLParam>(pMenu));
    pItem = readItem();
    if (!pItem)
    {
        CloseMenu();
        return false;
    }
    CMenu const* pShown = (pItem->m_uFlags & s_uUnavailable) == 0 ? pItem->m_pPopup.get() : nullptr;
    m_iMenuPopup = pShown ? static_cast<int>(iItem) : -1;
    if (m_driver.m_fnMenuPopup)
        m_driver.m_fnMenuPopup(h, pShown, m_iMenuPopup);
    return true;
}

void CWinModel::CloseMenu()
{
    TWndHandle const h = std::exchange(m_hMenuWnd, 0);
    if (!h)
        return;
    m_iMenuPopup = -1;
    if (m_driver.m_fnMenuPopup)
        m_driver.m_fnMenuPopup(h, nullptr, -1);
    if (FromHandle(h))
        SendMessage(h, eWmMenuSelect, MakeWParam(0, eMfClosed), 0);
}

bool CWinModel::ChooseMenuItem(TWndHandle hWnd, unsigned int uId)
{
    TWndHandle const h = m_hMenuWnd ? m_hMenuWnd : MenuTarget(hWnd);
    CloseMenu();
    CMenu* pMenu = GetMenu(h);
    CMenu::SItem const* pItem = pMenu ? pMenu->FindItem(uId) : nullptr;
    if (!pItem || (pItem->m_uFlags & s_uUnavailable) != 0)
        return false;
    return PostMessage(h, eWmCommand, MakeWParam(uId, eCmdMenu), 0);
}

bool CWinModel::MenuKey(SInputEvent const& input)
{
    if (!m_hMenuWnd)
        return false;
    TWndHandle const h = m_hMenuWnd;
    CMenu* pMenu = GetMenu(h);
    switch (input.m_eKind)
    {
    case SInputEvent::eKey:
    {
        std::size_t const n = pMenu ? pMenu->GetItemCount() : 0;
        if (input.m_uCode == eVkEscape || n == 0)
            CloseMenu();
        else if ((input.m_uCode == eVkLeft || input.m_uCode == eVkRight) && m_iMenuPopup >= 0)
        {
            std::size_t const iStep = input.m_uCode == eVkRight ? 1 : n - 1;
            OpenMenuPopup(h, (static_cast<std::size_t>(m_iMenuPopup) + iStep) % n);
        }
        return true; // the open menu takes every key
    }
    case SInputEvent::eChar:
    case SInputEvent::eAltChar:
    {
        wchar_t const c = static_cast<wchar_t>(input.m_uCode);
        CMenu* pPopup = pMenu && m_iMenuPopup >= 0
                            ? pMenu->GetSubMenu(static_cast<std::size_t>(m_iMenuPopup))
                            : nullptr;
        if (int const i = pPopup ? pPopup->FindMnemonic(c) : -1; i >= 0)
        {
            CMenu::SItem const& item = pPopup->GetItem(static_cast<std::size_t>(i));
            // A greyed item's mnemonic leaves the menu open and does nothing.
            if (!item.m_pPopup && (item.m_uFlags & s_uUnavailable) == 0)
                ChooseMenuItem(h, item.m_uId);
        }
        else if (int const iBar = pMenu ? pMenu->FindMnemonic(c) : -1; iBar >= 0)
            OpenMenuPopup(h, static_cast<std::size_t>(iBar));
        return true;
    }
    case SInputEvent::eMouseDown:
    case SInputEvent::eDoubleClick:
    case SInputEvent::eClick:
    case SInputEvent::eClose:
        // A press elsewhere closes the menu, and goes on to where it was made.
        CloseMenu();
        return false;
    default:
        return false;
    }
}

void CWinModel::SetAccelerators(TWndHandle hWnd, std::vector<SAccelerator> table)
{
    if (!FromHandle(hWnd))
        return;
    if (table.empty())
        m_accelerators.erase(hWnd);
    else
        m_accelerators[hWnd] = std::move(table);
}

bool CWinModel::TranslateAccelerator(SMessage const& msg)
{
    // Ctrl and Shift combinations come as key downs; Alt ones as the system character.
    bool const fSysChar = msg.m_uMsg == eWmSysChar;
    if ((msg.m_uMsg != eWmKeyDown && !fSysChar) || m_accelerators.empty())
        return false;
    CWnd* pWnd = FromHandle(msg.m_hWnd);
    CWnd* pTop = pWnd ? pWnd->GetTopLevel() : nullptr;
    auto const it = pTop ? m_accelerators.find(pTop->m_hWnd) : m_accelerators.end();
    if (it == m_accelerators.end() || !pTop->IsEnabled())
        return false;
    unsigned int const uKey =
        fSysChar ? static_cast<unsigned int>(std::towupper(static_cast<wint_t>(msg.m_wParam)))
                 : static_cast<unsigned int>(msg.m_wParam);
    SAccelerator const* pFound = nullptr;
    for (SAccelerator const& a : it->second)
        if (a.m_uKey == uKey && a.m_fAlt == fSysChar && a.m_fControl == IsKeyDown(eVkControl) &&
            a.m_fShift == IsKeyDown(eVkShift))
            pFound = &a;
    if (!pFound)
        return false;
    unsigned int const uId = pFound->m_uCommand;
    TWndHandle const h = pTop->m_hWnd;
    if (CMenu* pMenu = GetMenu(h); pMenu && pMenu->FindItem(uId))
    {
        // As opening the menu would: the program brings the item's state up to date first.
        if (!m_hMenuWnd)
            SendMessage(h, eWmInitMenu, reinterpret_cast<TWParam>(pMenu));
        std::size_t iIndex = 0;
        if (CMenu* pMenuNow = GetMenu(h))
            if (CMenu* pPopup = pMenuNow->FindTopPopupOf(uId, iIndex))
                SendMessage(h, eWmInitMenuPopup, reinterpret_cast<TWParam>(pPopup),
                            static_cast<TLParam>(MakeWParam(static_cast<unsigned>(iIndex), 0)));
        CMenu* pMenuNow = GetMenu(h);
        CMenu::SItem const* pItem = pMenuNow ? pMenuNow->FindItem(uId) : nullptr;
        if (pItem && (pItem->m_uFlags & s_uUnavailable) != 0)
            return true;
    }
    if (FromHandle(h))
        SendMessage(h, eWmCommand, MakeWParam(uId, eCmdAccelerator), 0);
    return true;
}

void CWinModel::BeginWaitCursor()
{
    if (++m_iWaitCursor == 1 && m_driver.m_fnWaitCursor)
        m_driver.m_fnWaitCursor(true);
}

void CWinModel::EndWaitCursor()
{
    if (m_iWaitCursor > 0 && --m_iWaitCursor == 0 && m_driver.m_fnWaitCursor)
        m_driver.m_fnWaitCursor(false);
}
