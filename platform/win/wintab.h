// The tab control of the window model: one row of tabs above a page, each tab with a text, an
// image index and the program's item data. Numbers and bits keep the values of the window
// system the program was written for; the names are ours. Its tabs live in the window's kind
// state; programs reach them through messages, painting and tests read the state here.
//
// What it does as the original control does: a press on a tab (it takes the focus first,
// unless eTcsFocusNever) and Left, Right, Home and End on the focused control change the
// selection, asking first (eTcnSelChanging, a non-zero answer refuses) and telling after
// (eTcnSelChange), both through eWmNotify, reflected to the control before its parent hears;
// the program's eTcmSetCurSel and eTcmSetCurFocus are never told. An owner-drawn control
// (eTcsOwnerDrawFixed) asks its owner to draw each tab (eWmDrawItem, reflected first) and
// paints the frame around the tabs and the page itself.
#pragma once

#include "winlistbase.h"
#include "winmodel.h"

#include <string>
#include <vector>

inline constexpr wchar_t s_szTabControlClass[] = L"SysTabControl32";

enum ETabMessage : unsigned int
{
    eTcmGetItemCount = 0x1304,
    eTcmDeleteItem = 0x1308, // wParam: index
    eTcmDeleteAllItems = 0x1309,
    eTcmGetItemRect = 0x130A, // wParam: index; lParam: SRect* in client coordinates
    eTcmGetCurSel = 0x130B,
    eTcmSetCurSel = 0x130C,   // answer: the one before, -1 for a bad index
    eTcmHitTest = 0x130D,     // lParam: STcHitTestInfo*; answer: the tab or -1
    eTcmAdjustRect = 0x1328,  // wParam: larger; lParam: SRect* (the parent's coordinates)
    eTcmSetItemSize = 0x1329, // lParam: cx | cy << 16; answer: the size before, packed so
    eTcmGetRowCount = 0x132C,
    eTcmGetCurFocus = 0x132F,
    eTcmSetCurFocus = 0x1330,
    eTcmGetItem = 0x133C,   // wParam: index; lParam: STcItem* (mask, buffer)
    eTcmSetItem = 0x133D,   // wParam: index; lParam: STcItem const*
    eTcmInsertItem = 0x133E // wParam: index (beyond the end: appended); answer: index or -1
};

// In SNmHdr::m_iCode.
enum ETabNotify : int
{
    eTcnSelChange = -551,
    eTcnSelChanging = -552 // answer non-zero to keep the old selection
};

inline constexpr std::uint32_t eTcsFixedWidth = 0x0400;
inline constexpr std::uint32_t eTcsFocusOnButtonDown = 0x1000; // a press focuses (always here)
inline constexpr std::uint32_t eTcsOwnerDrawFixed = 0x2000;
inline constexpr std::uint32_t eTcsFocusNever = 0x8000;

inline constexpr unsigned int eOdtTab = 101; // SDrawItem::m_uCtlType of a tab

enum ETabItemBits : unsigned int
{
    eTcifText = 0x1,
    eTcifImage = 0x2,
    eTcifParam = 0x8,
    eTchtNowhere = 0x1,
    eTchtOnItem = 0x6
};

struct STcItem
{
    unsigned int m_uMask = 0;
    wchar_t* m_pszText = nullptr; // in: the text; out: a buffer of m_cchTextMax
    int m_cchTextMax = 0;
    int m_iImage = -1;
    TLParam m_lParam = 0;
};

struct STcHitTestInfo
{
    SPoint m_pt;
    unsigned int m_uFlags = 0; // out: eTchtNowhere or eTchtOnItem
};

struct STabItem
{
    std::wstring m_sText;
    int m_iImage = -1;
    TLParam m_lParam = 0;
};

class CTabControlState : public CWndKindState
{
public:
    std::vector<STabItem> m_items;
    int m_iCurSel = -1;
    int m_iCurFocus = -1;
    int m_cxItem = 0; // eTcmSetItemSize; 0: the default
    int m_cyItem = 0;
};

CTabControlState const* TabControlStateOf(CWnd const& wnd);
// A tab's rectangle in the control's client area (the row starts 2 pixels in); empty for a
// bad index.
SRect TabItemRect(CWnd const& wnd, int iItem);
// The bottom of the row of tabs: the page begins there.
int TabRowBottom(CWnd const& wnd);

// How the tab control looks (PaintWindow hands it on to it), in winpainttab.cpp.
void PaintTabControl(CWnd& wnd, IDeviceContext& dc);
