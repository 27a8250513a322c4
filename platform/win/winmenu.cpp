#include "winmenu.h"

#include "resources.h"
#include "winmodel.h"

#include <algorithm>

CMenu::~CMenu()
{
    // A menu that goes while shown leaves its window without a menu bar.
    if (m_pModel && m_pModel->GetMenu(m_hWnd) == this)
        m_pModel->SetMenu(m_hWnd, nullptr);
}

bool CMenu::LoadMenu(CWinModel const& model, unsigned int uiId)
{
    DestroyMenu();
    auto const pfnFind = model.GetResourceSource().m_pfnFindMenu;
    SMenuResource const* pRes = pfnFind ? pfnFind(uiId) : nullptr;
    if (!pRes)
        return false;
    // The items come in source order with their depth: a stack of the open pop-ups.
    std::vector<CMenu*> open{this};
    for (unsigned int i = 0; i < pRes->m_uiItemCount; ++i)
    {
        SMenuItemResource const& r = pRes->m_pItems[i];
        if (r.m_uiDepth + 1 > open.size())
        {
            DestroyMenu(); // a depth the generator never writes
            return false;
        }
        open.resize(r.m_uiDepth + 1);
        CMenu& menu = *open.back();
        std::wstring const sText = model.LoadString(r.m_uiTextId);
        switch (r.m_uiKind)
        {
        case eMenuCommand:
            menu.AppendItem(r.m_uiCommand, sText, r.m_uiFlags);
            break;
        case eMenuPopup:
            open.push_back(&menu.AppendPopup(sText, r.m_uiFlags));
            break;
        case eMenuSeparator:
            menu.AppendSeparator();
            break;
        default:
            DestroyMenu();
            return false;
        }
    }
    return true;
}

void CMenu::DestroyMenu()
{
    m_items.clear();
    Changed();
}

void CMenu::AppendItem(unsigned int uId, std::wstring const& sText, unsigned int uFlags)
{
    InsertItem(m_items.size(), uId, sText, uFlags);
}

void CMenu::AppendSeparator()
{
    InsertSeparator(m_items.size());
}

CMenu& CMenu::AppendPopup(std::wstring const& sText, unsigned int uFlags)
{
    SItem item;
    item.m_sText = sText;
    item.m_uFlags = ePopup | (uFlags & (eGrayed | eDisabled));
    item.m_pPopup = std::make_unique<CMenu>();
    item.m_pPopup->m_pParent = this;
    CMenu& popup = *item.m_pPopup;
    m_items.push_back(std::move(item));
    Changed();
    return popup;
}

void CMenu::InsertItem(std::size_t nPos, unsigned int uId, std::wstring const& sText,
                       unsigned int uFlags)
{
    SItem item;
    item.m_uId = uId;
    item.m_sText = sText;
    item.m_uFlags = uFlags & (eGrayed | eDisabled | eChecked);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(nPos, m_items.size())),
                   std::move(item));
    Changed();
}

void CMenu::InsertSeparator(std::size_t nPos)
{
    SItem item;
    item.m_uFlags = eSeparator;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(nPos, m_items.size())),
                   std::move(item));
    Changed();
}

CMenu& CMenu::InsertPopup(std::size_t nPos, std::wstring const& sText,
                          std::unique_ptr<CMenu> pPopup)
{
    SItem item;
    item.m_sText = sText;
    item.m_uFlags = ePopup;
    item.m_pPopup = pPopup ? std::move(pPopup) : std::make_unique<CMenu>();
    item.m_pPopup->m_pParent = this;
    CMenu& popup = *item.m_pPopup;
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(nPos, m_items.size())),
                   std::move(item));
    Changed();
    return popup;
}

bool CMenu::DeleteItem(std::size_t nPos)
{
    if (nPos >= m_items.size())
        return false;
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(nPos));
    Changed();
    return true;
}

bool CMenu::CheckItemAt(std::size_t nPos, bool fCheck)
{
    if (nPos >= m_items.size())
        return false;
    SItem& item = m_items[nPos];
    unsigned const uNew = fCheck ? item.m_uFlags | eChecked : item.m_uFlags & ~eChecked;
    if (uNew != item.m_uFlags)
    {
        item.m_uFlags = uNew;
        Changed();
    }
    return true;
}

CMenu* CMenu::GetSubMenu(std::size_t i) const
{
    return i < m_items.size() ? m_items[i].m_pPopup.get() : nullptr;
}

CMenu::SItem* CMenu::Find(unsigned int uId)
{
    if (uId == 0)
        return nullptr;
    for (SItem& item : m_items)
    {
        if (item.m_pPopup)
        {
            if (SItem* p = item.m_pPopup->Find(uId))
                return p;
        }
        else if (item.m_uId == uId && (item.m_uFlags & eSeparator) == 0)
            return &item;
    }
    return nullptr;
}

CMenu::SItem const* CMenu::FindItem(unsigned int uId) const
{
    return const_cast<CMenu*>(this)->Find(uId);
}

bool CMenu::EnableMenuItem(unsigned int uId, bool fEnable)
{
    SItem* p = Find(uId);
    if (!p)
        return false;
    unsigned const uNew = fEnable ? p->m_uFlags & ~(eGrayed | eDisabled) : p->m_uFlags | eGrayed;
    if (uNew != p->m_uFlags)
    {
        p->m_uFlags = uNew;
        Changed();
    }
    return true;
}

bool CMenu::CheckMenuItem(unsigned int uId, bool fCheck)
{
    SItem* p = Find(uId);
    if (!p)
        return false;
    unsigned const uNew = fCheck ? p->m_uFlags | eChecked : p->m_uFlags & ~eChecked;
    if (uNew != p->m_uFlags)
    {
        p->m_uFlags = uNew;
        Changed();
    }
    return true;
}

int CMenu::GetMenuState(unsigned int uId) const
{
    SItem const* p = FindItem(uId);
    return p ? static_cast<int>(p->m_uFlags) : -1;
}

int CMenu::FindMnemonic(wchar_t c) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if ((m_items[i].m_uFlags & eSeparator) == 0 && HasMnemonic(m_items[i].m_sText, c))
            return static_cast<int>(i);
    return -1;
}

CMenu* CMenu::FindTopPopupOf(unsigned int uId, std::size_t& iIndex) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].m_pPopup && m_items[i].m_pPopup->FindItem(uId))
        {
            iIndex = i;
            return m_items[i].m_pPopup.get();
        }
    return nullptr;
}

void CMenu::SetShownBy(CWinModel* pModel, TWndHandle hWnd)
{
    m_pModel = pModel;
    m_hWnd = hWnd;
}

void CMenu::Changed()
{
    CMenu const* pTop = this;
    while (pTop->m_pParent)
        pTop = pTop->m_pParent;
    if (pTop->m_pModel && pTop->m_pModel->GetDriver().m_fnMenuChanged &&
        pTop->m_pModel->FromHandle(pTop->m_hWnd))
        pTop->m_pModel->GetDriver().m_fnMenuChanged(pTop->m_hWnd, pTop);
}

bool CMenu::EnableItemAt(std::size_t nPos, bool fEnable)
{
    if (nPos >= m_items.size())
        return false;
    SItem& item = m_items[nPos];
    unsigned const uNew =
        fEnable ? item.m_uFlags & ~(eGrayed | eDisabled) : item.m_uFlags | eGrayed;
    if (uNew != item.m_uFlags)
    {
        item.m_uFlags = uNew;
        Changed();
    }
    return true;
}
