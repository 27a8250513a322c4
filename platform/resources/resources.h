// The resource module of the desktop program: every text, dialog template and menu by its
// numeric id, compiled into the program from strings.txt, dialogs.txt and menus.txt by the
// build.
#pragma once

// The text of a string resource, or null when the module has no such id.
wchar_t const* FindResourceString(unsigned int uiId);

// Dialog templates and menus, compiled from dialogs.txt and menus.txt (gen_templates.py).
// Places and sizes are dialog units; texts are text ids of the string table (0: none).
enum EDialogItemKind : unsigned int
{
    eItemStatic = 1,
    eItemButton = 2,
    eItemEdit = 3,
    eItemListBox = 4,
    eItemCheckListBox = 5,
    eItemComboBox = 6,
    eItemListView = 7, // report style
    eItemCheckBox = 8, // buttons whose style gives their type (auto check box, auto radio)
    eItemRadio = 9,
    eItemUpDown = 10,
    eItemTabControl = 11,
    eItemGrid = 12,
    eItemPicture = 13,   // what the object behind it paints (a canvas)
    eItemEditBrowse = 14 // an edit with a browse button
};

struct SDialogItemResource
{
    unsigned int m_uiId; // 0xFFFF: a label nobody addresses
    unsigned int m_uiKind;
    unsigned int m_uiStyle;
    unsigned int m_uiExStyle;
    short m_x, m_y, m_cx, m_cy;
    unsigned int m_uiTextId;
};

struct SDialogResource
{
    unsigned int m_uiId;
    unsigned int m_uiStyle;
    short m_x, m_y, m_cx, m_cy;
    unsigned int m_uiCaptionId;
    unsigned int m_uiPointSize; // of the dialog font
    SDialogItemResource const* m_pItems;
    unsigned int m_uiItemCount;
};

enum EMenuItemKind : unsigned int
{
    eMenuCommand = 1,
    eMenuPopup = 2,
    eMenuSeparator = 3
};

// A menu is its items in source order; m_uiDepth says how deep in popups an item lies, so
// a popup's items follow it with a depth one greater.
struct SMenuItemResource
{
    unsigned int m_uiKind;
    unsigned int m_uiDepth;
    unsigned int m_uiCommand;
    unsigned int m_uiTextId;
    unsigned int m_uiFlags; // 0x1 grayed, 0x2 disabled, 0x8 checked
};

struct SMenuResource
{
    unsigned int m_uiId;
    SMenuItemResource const* m_pItems;
    unsigned int m_uiItemCount;
};

// Null when the module has no such template or menu.
SDialogResource const* FindDialogResource(unsigned int uiId);
SMenuResource const* FindMenuResource(unsigned int uiId);

// A bitmap of the module, as the bytes of a PNG file.
struct SBitmapResource
{
    unsigned int m_uiId;
    int m_iWidth;
    int m_iHeight;
    unsigned char const* m_pPng;
    unsigned int m_uiSize;
};

// Null when the module has no such bitmap.
SBitmapResource const* FindBitmapResource(unsigned int uiId);
