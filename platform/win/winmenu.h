// CMenu: a menu of the window model, a tree of command items, separators and pop-ups,
// loaded from a menu resource or built in code. Whoever creates a menu owns it; a window
// shows it as its menu bar through CWinModel::SetMenu, and the driver hears of changes to
// the items' state while the menu is shown.
#pragma once

#include "winbase.h"

#include <memory>
#include <string>
#include <vector>

class CWinModel;

// Whether the text marks c as its mnemonic: "&c" in any case; "&&" is a plain "&".
bool HasMnemonic(std::wstring const& sText, wchar_t c);

class CMenu
{
public:
    enum EItemFlags : unsigned int
    {
        eGrayed = 0x1,
        eDisabled = 0x2,
        eChecked = 0x8,
        ePopup = 0x10,
        eSeparator = 0x800
    };

    struct SItem
    {
        unsigned int m_uId = 0; // command id; 0 for pop-ups and separators
        std::wstring m_sText;
        unsigned int m_uFlags = 0;
        std::unique_ptr<CMenu> m_pPopup;
    };

    CMenu() = default;
    virtual ~CMenu();
    CMenu(CMenu const&) = delete;
    CMenu& operator=(CMenu const&) = delete;

    // Replaces the items by the menu resource's, texts through the model's resource source;
    // false (and no items) when there is no such menu.
    bool LoadMenu(CWinModel const& model, unsigned int uiId);
    void DestroyMenu();

    void AppendItem(unsigned int uId, std::wstring const& sText, unsigned int uFlags = 0);
    void AppendSeparator();
    CMenu& AppendPopup(std::wstring const& sText, unsigned int uFlags = 0);
    // By position: a position past the end appends; deleting past the end does nothing.
    CMenu& InsertPopup(std::size_t nPos, std::wstring const& sText, std::unique_ptr<CMenu> pPopup);
    bool DeleteItem(std::size_t nPos);
    // Before the item at nPos; at the end when nPos is past the last item.
    void InsertItem(std::size_t nPos, unsigned int uId, std::wstring const& sText,
                    unsigned int uFlags = 0);
    void InsertSeparator(std::size_t nPos);
    // The check mark of the item at nPos; false when there is none there.
    bool CheckItemAt(std::size_t nPos, bool fCheck);
    // The item at nPos (a pop-up too) enabled, or greyed; false when there is none there.
    bool EnableItemAt(std::size_t nPos, bool fEnable);

    std::size_t GetItemCount() const { return m_items.size(); }
    SItem const& GetItem(std::size_t i) const { return m_items.at(i); }
    CMenu* GetSubMenu(std::size_t i) const;
    // The command item with that id anywhere in the tree.
    SItem const* FindItem(unsigned int uId) const;
    // Both answer false when no item has the id.
    bool EnableMenuItem(unsigned int uId, bool fEnable);
    bool CheckMenuItem(unsigned int uId, bool fCheck);
    // The item's flags, or -1 when no item has the id.
    int GetMenuState(unsigned int uId) const;
    // The first item whose text marks c as its mnemonic, or -1.
    int FindMnemonic(wchar_t c) const;
    // The pop-up of this menu's top row that holds the command item anywhere below it, and
    // that row's index; null when none does.
    CMenu* FindTopPopupOf(unsigned int uId, std::size_t& iIndex) const;

    // Set by the model while a window shows the menu.
    void SetShownBy(CWinModel* pModel, TWndHandle hWnd);

private:
    SItem* Find(unsigned int uId);
    void Changed();

    std::vector<SItem> m_items;
    CWinModel* m_pModel = nullptr;
    TWndHandle m_hWnd = 0;
    CMenu* m_pParent = nullptr;
};
