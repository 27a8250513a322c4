// The list kinds of the window model: list box, check-list box, combo box (with its drop-down
// list) and the report-style list view with its header. Each keeps its items in a kind state
// of its window (CWnd::GetKindState); programs reach them only through messages
// (winlistbase.h), painting and tests read the state here.
//
// What they do as the window system the program was written for does it: a list box reports
// a mouse selection when the button goes up and a keyboard selection at once, never the
// program's own; focus changes are always reported, selection and double clicks only with
// eLbsNotify; a combo box notifies eCbnDropDown before its list shows, and eCbnSelEndOk or
// eCbnSelEndCancel before eCbnCloseUp; a list view reports every state change of an item
// (eLvnItemChanged) and a click when the button goes up.
#pragma once

#include "winlistbase.h"
#include "winmodel.h"

#include <string>
#include <vector>

struct SListItem
{
    std::wstring m_sText;
    TLParam m_lData = 0;
    bool m_fSelected = false; // multiple and extended selection
    int m_iCheck = 0;         // check-list boxes
};

// The items of a list box, a check-list box or a combo box's list.
class CListBoxState : public CWndKindState
{
public:
    std::vector<SListItem> m_items;
    int m_iCurSel = -1; // single selection (and combo boxes)
    int m_iCaret = 0;
    int m_iAnchor = 0;
    int m_iTop = 0;
    int m_iItemHeight = 0; // 0: the font's line height
    int m_iHorizontalExtent = 0;
    std::vector<int> m_tabStops; // dialog units; empty: every 32
    bool m_fCaptured = false;    // the button went down on the list
    bool m_fVScroll = false;     // made with eWsVScroll (the shown bar owns the bit after)
};

class CComboBoxState : public CListBoxState
{
public:
    ~CComboBoxState() override;
    bool m_fDropped = false;
    int m_iFullHeight = 0; // the height it was made with: its field and its list
    TWndHandle m_hList = 0;
    TWndHandle m_hEdit = 0; // drop-down with an edit part
    bool m_fQuietEdit = false;
    class CWndHook* m_pEditHook = nullptr; // owned
};

struct SListViewRow
{
    std::vector<std::wstring> m_texts; // by sub-item
    TLParam m_lParam = 0;
    unsigned int m_uState = 0; // eLvisSelected, eLvisFocused
};

class CListViewState : public CWndKindState
{
public:
    std::vector<SListViewRow> m_rows;
    TWndHandle m_hHeader = 0;
    std::uint32_t m_uExStyle = 0;
    int m_iTop = 0;
    int m_iSelectedColumn = -1;
    bool m_fCaptured = false;
    bool m_fVScroll = false;
};

struct SHeaderItem
{
    std::wstring m_sText;
    int m_cxy = 0;
    int m_iFmt = eHdfString;
    unsigned int m_uBitmap = 0;
};

class CHeaderState : public CWndKindState
{
public:
    std::vector<SHeaderItem> m_items;
    int m_iPressed = -1;
};

// Header styles: items act as buttons (a list view without eLvsNoSortHeader).
inline constexpr std::uint32_t eHdsButtons = 0x0002;

// The kind state of a window of that kind, else null.
CListBoxState const* ListBoxStateOf(CWnd const& wnd); // list, check-list and combo boxes
CComboBoxState const* ComboBoxStateOf(CWnd const& wnd);
CListViewState const* ListViewStateOf(CWnd const& wnd);
CHeaderState const* HeaderStateOf(CWnd const& wnd);

// Pixel heights the kinds lay out with, from the window's font.
int ListItemHeight(CWnd const& wnd);
int HeaderHeight(CWnd const& wnd);
// The area inside a list's border.
SRect ListInnerRect(CWnd const& wnd);

// How the list kinds look (PaintWindow hands them on to it), in winpaintlists.cpp.
void PaintListWindow(CWnd& wnd, IDeviceContext& dc);

// A control tells its owner through eWmNotify: first reflected to itself (eWmReflect +
// eWmNotify), then to its parent when nobody answered. hdr's sender and code are filled in.
TLResult SendNotify(CWnd& control, int iCode, SNmHdr& hdr);
// A control asks its owner (measure and draw item, key to item): reflected first, the same way.
TLResult SendToOwner(CWnd& control, unsigned int uMsg, TWParam wParam, TLParam lParam);
