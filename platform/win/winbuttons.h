// The button kind's check boxes, radio buttons and images. A button's type is the low four
// bits of its style (eBsTypeMask): push buttons, check boxes and radio buttons, each plain or
// automatic. What they do, as the window system the program was written for does it:
//
// - An auto check box toggles and an auto radio button checks itself (unchecking the other
//   auto radio buttons of its group) when clicked, before its parent hears eBnClicked; a
//   click is the mouse released on it, Space released while it has the focus, or eBmClick.
// - A radio button holds the tab stop while it is checked: Tab enters a group at its checked
//   button. In a dialog the arrow keys move the focus to the next or previous radio button
//   of the group (wrapping) and check it when it is automatic.
// - A group runs from a control with eWsGroup to the control before the next one with it.
// - eBmSetImage gives a button an icon of the resource module, drawn in its middle; with
//   eBsIcon in place of the text.
#pragma once

#include "windc.h"
#include "winmodel.h"

#include <string>
#include <vector>

// What a button keeps beyond CWnd.
class CButtonState : public CWndKindState
{
public:
    unsigned int m_uCheck = eBstUnchecked;
    TIconHandle m_hIcon = 0;
};

// The button's state, null before it has any.
CButtonState const* ButtonStateOf(CWnd const& wnd);
bool IsCheckBox(CWnd const& wnd);
bool IsRadioButton(CWnd const& wnd);

// Icons are the resource module's bitmaps 2100 to 2119, and 2051 to 2066 of the run
// header's buttons; the handle of an icon is its id. 0 when there is no such icon.
inline constexpr unsigned int s_uiFirstIconId = 2100;
inline constexpr unsigned int s_uiLastIconId = 2119;
inline constexpr unsigned int s_uiFirstRunIconId = 2051;
inline constexpr unsigned int s_uiLastRunIconId = 2066;
TIconHandle LoadIconResource(unsigned int uiId);
// The icon's size in pixels; 0 by 0 for no icon.
SPoint IconSize(TIconHandle hIcon);

// The controls of hCtl's group among its siblings, in z-order (the tab order).
std::vector<TWndHandle> GetDlgGroup(CWinModel const& model, TWndHandle hCtl);
// Checks the button iCheckId and unchecks the others of the ids iFirstId to iLastId that the
// dialog holds (eBmSetCheck to each); false when iCheckId is not among them.
bool CheckRadioButton(CWnd& dlg, int iFirstId, int iLastId, int iCheckId);
// The dialog manager's arrow keys on a radio button: the focus to the next (or previous)
// visible, enabled radio button of its group, checked when automatic. False when hFocus is no
// radio button.
bool MoveInRadioGroup(CWinModel& model, TWndHandle hFocus, bool fPrevious);

// A text as a label shows it: "&x" as x, "&&" as "&".
std::wstring TextAsShown(std::wstring const& sText);

// How check boxes and radio buttons look (their box or circle with the mark, the text beside
// it, grey when disabled, the focus around the text), and a push button's face content: its
// image in the middle, with eBsIcon instead of the text (winpaintbuttons.cpp).
void PaintCheckButton(CWnd& wnd, IDeviceContext& dc, SRect const& rc);
void PaintPushButtonContent(CWnd& wnd, IDeviceContext& dc, SRect const& rText);
