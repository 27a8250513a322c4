// The vocabulary of the list kinds: list box, check-list box, combo box, list view and its
// header. Numbers and bits keep the values of the window system the program was written for
// (the program tests ranges of them); the names are ours. The check-list box's own messages
// belong to the class library there and take numbers of our own.
#pragma once

#include "winbase.h"

class IDeviceContext;

enum EListMessage : unsigned int
{
    // List boxes. Indices are wParam; texts lParam (wchar_t const*); eLbErr answers a fault.
    eLbAddString = 0x0180,
    eLbInsertString = 0x0181,
    eLbDeleteString = 0x0182,
    eLbResetContent = 0x0184,
    eLbSetSel = 0x0185, // wParam: select; lParam: index, -1 all (multiple selection)
    eLbSetCurSel = 0x0186,
    eLbGetSel = 0x0187,
    eLbGetCurSel = 0x0188,
    eLbGetText = 0x0189, // lParam: wchar_t* large enough (eLbGetTextLen + 1)
    eLbGetTextLen = 0x018A,
    eLbGetCount = 0x018B,
    eLbSelectString = 0x018C, // wParam: start after; first item beginning with the text
    eLbGetTopIndex = 0x018E,
    eLbFindString = 0x018F, // wParam: start after (-1: from the start); prefix, any case
    eLbGetSelCount = 0x0190,
    eLbGetSelItems = 0x0191, // wParam: room; lParam: int*
    eLbSetTabStops = 0x0192, // wParam: count; lParam: int const* dialog units (0: every 8)
    eLbGetHorizontalExtent = 0x0193,
    eLbSetHorizontalExtent = 0x0194,
    eLbSetTopIndex = 0x0197,
    eLbGetItemRect = 0x0198, // lParam: SRect*
    eLbGetItemData = 0x0199,
    eLbSetItemData = 0x019A,
    eLbSetCaretIndex = 0x019E,
    eLbGetCaretIndex = 0x019F,
    eLbSetItemHeight = 0x01A0,
    eLbGetItemHeight = 0x01A1,
    eLbFindStringExact = 0x01A2, // whole text, any case
    eLbItemFromPoint = 0x01A9,   // lParam: x | y << 16; answer: index | outside << 16

    // Check-list boxes (our numbers): the check state of an item, 0 or 1.
    eClbSetCheck = eWmUser + 0x180, // wParam: index; lParam: state
    eClbGetCheck = eWmUser + 0x181,

    // Combo boxes.
    eCbAddString = 0x0143,
    eCbDeleteString = 0x0144,
    eCbGetCount = 0x0146,
    eCbGetCurSel = 0x0147,
    eCbGetLbText = 0x0148,
    eCbGetLbTextLen = 0x0149,
    eCbInsertString = 0x014A,
    eCbResetContent = 0x014B,
    eCbFindString = 0x014C,
    eCbSelectString = 0x014D,
    eCbSetCurSel = 0x014E,
    eCbShowDropDown = 0x014F, // wParam: drop down (1) or close up (0)
    eCbGetItemData = 0x0150,
    eCbSetItemData = 0x0151,
    eCbGetDroppedState = 0x0157,
    eCbFindStringExact = 0x0158,
    eCbGetTopIndex = 0x015B,
    eCbSetTopIndex = 0x015C,

    // List views (report style). Items and columns travel as SLvItem and SLvColumn.
    eLvmGetItemCount = 0x1004,
    eLvmDeleteItem = 0x1008,
    eLvmDeleteAllItems = 0x1009,
    eLvmGetNextItem = 0x100C, // wParam: start (-1: from the start); lParam: eLvni flags
    eLvmEnsureVisible = 0x1013,
    eLvmDeleteColumn = 0x101C,
    eLvmGetColumnWidth = 0x101D,
    eLvmSetColumnWidth = 0x101E, // wParam: column; lParam: width
    eLvmGetHeader = 0x101F,
    eLvmGetTopIndex = 0x1027,
    eLvmGetCountPerPage = 0x1028,
    eLvmSetItemState = 0x102B, // wParam: index, -1 all; lParam: SLvItem* (state, state mask)
    eLvmGetItemState = 0x102C, // wParam: index; lParam: mask
    eLvmSortItems = 0x1030,    // wParam: the sort parameter; lParam: TLvCompare
    eLvmGetSelectedCount = 0x1032,
    eLvmSetExtendedStyle = 0x1036, // wParam: mask (0: all); lParam: bits
    eLvmGetExtendedStyle = 0x1037,
    eLvmGetItem = 0x104B,
    eLvmSetItem = 0x104C,
    eLvmInsertItem = 0x104D,
    eLvmGetColumn = 0x105F,
    eLvmSetColumn = 0x1060,
    eLvmInsertColumn = 0x1061, // wParam: index; lParam: SLvColumn*
    eLvmGetItemText = 0x1073,  // wParam: index; lParam: SLvItem* (sub-item, buffer)
    eLvmSetItemText = 0x1074,
    eLvmSetSelectedColumn = 0x108C,

    // Headers: one item per column.
    eHdmGetItemCount = 0x1200,
    eHdmDeleteItem = 0x1202,
    eHdmGetItem = 0x120B, // wParam: index; lParam: SHdItem*
    eHdmSetItem = 0x120C,
    eHdmInsertItem = 0x120A
};

// Notification codes: list and combo boxes in eWmCommand's high word, list views and headers
// in SNmHdr::m_iCode.
enum EListNotify : int
{
    eLbnSelChange = 1,
    eLbnDblClk = 2,
    eLbnSelCancel = 3,
    eLbnSetFocus = 4,
    eLbnKillFocus = 5,
    eClbnChkChange = 40,
    eCbnSelChange = 1,
    eCbnDblClk = 2,
    eCbnSetFocus = 3,
    eCbnKillFocus = 4,
    eCbnEditChange = 5,
    eCbnEditUpdate = 6,
    eCbnDropDown = 7,
    eCbnCloseUp = 8,
    eCbnSelEndOk = 9,
    eCbnSelEndCancel = 10,
    eNmClick = -2,
    eNmDblClk = -3,
    eNmReturn = -4,
    eNmRClick = -5,
    eNmSetFocus = -7,
    eNmKillFocus = -8,
    eLvnItemChanged = -101,
    eLvnDeleteItem = -103,
    eLvnDeleteAllItems = -104,
    eLvnColumnClick = -108,
    eLvnKeyDown = -155,
    eHdnItemClick = -322
};

inline constexpr TLResult s_lLbErr = -1;

// Style bits.
inline constexpr std::uint32_t eLbsNotify = 0x0001;
inline constexpr std::uint32_t eLbsSort = 0x0002;
inline constexpr std::uint32_t eLbsMultipleSel = 0x0008;
inline constexpr std::uint32_t eLbsOwnerDrawFixed = 0x0010;
inline constexpr std::uint32_t eLbsOwnerDrawVariable = 0x0020;
inline constexpr std::uint32_t eLbsHasStrings = 0x0040;
inline constexpr std::uint32_t eLbsUseTabStops = 0x0080;
inline constexpr std::uint32_t eLbsNoIntegralHeight = 0x0100;
inline constexpr std::uint32_t eLbsWantKeyboardInput = 0x0400;
inline constexpr std::uint32_t eLbsExtendedSel = 0x0800;
inline constexpr std::uint32_t eLbsNoSel = 0x4000;

inline constexpr std::uint32_t eCbsSimple = 0x0001;
inline constexpr std::uint32_t eCbsDropDown = 0x0002;
inline constexpr std::uint32_t eCbsDropDownList = 0x0003;
inline constexpr std::uint32_t eCbsTypeMask = 0x0003;
inline constexpr std::uint32_t eCbsOwnerDrawFixed = 0x0010;
inline constexpr std::uint32_t eCbsAutoHScroll = 0x0040;
inline constexpr std::uint32_t eCbsSort = 0x0100;
inline constexpr std::uint32_t eCbsHasStrings = 0x0200;

inline constexpr std::uint32_t eLvsReport = 0x0001;
inline constexpr std::uint32_t eLvsSingleSel = 0x0004;
inline constexpr std::uint32_t eLvsShowSelAlways = 0x0008;
inline constexpr std::uint32_t eLvsNoSortHeader = 0x8000;
inline constexpr std::uint32_t eLvsExGridLines = 0x0001;
inline constexpr std::uint32_t eLvsExFullRowSelect = 0x0020;

// Owner-drawn items.
enum EOwnerDraw : unsigned int
{
    eOdtListBox = 2,
    eOdtComboBox = 3,
    eOdaDrawEntire = 0x1,
    eOdaSelect = 0x2,
    eOdaFocus = 0x4,
    eOdsSelected = 0x1,
    eOdsDisabled = 0x4,
    eOdsFocus = 0x10
};

struct SMeasureItem
{
    unsigned int m_uCtlType = 0;
    unsigned int m_uCtlId = 0;
    int m_iItem = 0;
    int m_iItemWidth = 0;
    int m_iItemHeight = 0; // filled by the owner
    TLParam m_lItemData = 0;
};

struct SDrawItem
{
    unsigned int m_uCtlType = 0;
    unsigned int m_uCtlId = 0;
    int m_iItem = -1; // -1: no item (an empty list's focus)
    unsigned int m_uAction = 0;
    unsigned int m_uState = 0;
    TWndHandle m_hWndItem = 0;
    IDeviceContext* m_pDC = nullptr;
    SRect m_rcItem;
    TLParam m_lItemData = 0;
};

// List-view items, columns and header items; a mask says which members count.
enum EListViewBits : unsigned int
{
    eLvifText = 0x1,
    eLvifParam = 0x4,
    eLvifState = 0x8,
    eLvisFocused = 0x1,
    eLvisSelected = 0x2,
    eLvniAll = 0x0,
    eLvniFocused = 0x1,
    eLvniSelected = 0x2,
    eLvniAbove = 0x100,
    eLvniBelow = 0x200,
    eLvcfFmt = 0x1,
    eLvcfWidth = 0x2,
    eLvcfText = 0x4,
    eLvcfSubItem = 0x8,
    eLvcfmtLeft = 0x0,
    eLvcfmtRight = 0x1,
    eLvcfmtCenter = 0x2,
    eHdiWidth = 0x1,
    eHdiText = 0x2,
    eHdiFormat = 0x4,
    eHdiBitmap = 0x10,
    eHdfLeft = 0x0,
    eHdfRight = 0x1,
    eHdfCenter = 0x2,
    eHdfSortDown = 0x0200,
    eHdfSortUp = 0x0400,
    eHdfBitmapOnRight = 0x1000,
    eHdfBitmap = 0x2000,
    eHdfString = 0x4000
};

struct SLvItem
{
    unsigned int m_uMask = 0;
    int m_iItem = 0;
    int m_iSubItem = 0;
    unsigned int m_uState = 0;
    unsigned int m_uStateMask = 0;
    wchar_t* m_pszText = nullptr; // in: the text; out: a buffer of m_cchTextMax
    int m_cchTextMax = 0;
    TLParam m_lParam = 0;
};

struct SLvColumn
{
    unsigned int m_uMask = 0;
    int m_iFmt = eLvcfmtLeft;
    int m_cx = 0;
    wchar_t* m_pszText = nullptr;
    int m_cchTextMax = 0;
    int m_iSubItem = 0;
};

struct SHdItem
{
    unsigned int m_uMask = 0;
    int m_cxy = 0;
    wchar_t* m_pszText = nullptr;
    int m_cchTextMax = 0;
    int m_iFmt = 0;
    unsigned int m_uBitmap = 0; // a bitmap resource id of the program's, 0: none
};

struct SNmHdr
{
    TWndHandle m_hWndFrom = 0;
    std::uintptr_t m_uIdFrom = 0;
    int m_iCode = 0;
};

// Item changes, clicks (m_iItem -1 outside the items), column clicks (m_iSubItem).
struct SNmListView
{
    SNmHdr m_hdr;
    int m_iItem = -1;
    int m_iSubItem = 0;
    unsigned int m_uNewState = 0;
    unsigned int m_uOldState = 0;
    unsigned int m_uChanged = 0;
    SPoint m_ptAction;
    TLParam m_lParam = 0;
};

struct SNmLvKeyDown
{
    SNmHdr m_hdr;
    unsigned int m_uVKey = 0;
    unsigned int m_uFlags = 0;
};

struct SNmHeader
{
    SNmHdr m_hdr;
    int m_iItem = 0;
    int m_iButton = 0;
    SHdItem* m_pItem = nullptr;
};

// The compare function of eLvmSortItems: the two items' lParams and the sort parameter;
// negative when the first goes before the second.
using TLvCompare = int (*)(TLParam lItem1, TLParam lItem2, TLParam lSort);

// The name of a message of the list kinds, or null.
char const* ListMessageName(unsigned int uMsg);
