// The window kinds' own procedures, the end of every window's message chain. Internal to
// the window layer; README.md says how a kind is added.
#pragma once

#include "winmodel.h"

struct SWndProcs
{
    // By the window's kind.
    static TLResult Call(CWnd& wnd, SMessage const& msg);

    static TLResult DefWindowProc(CWnd& wnd, SMessage const& msg);
    static TLResult DialogProc(CWnd& wnd, SMessage const& msg);
    static TLResult StaticProc(CWnd& wnd, SMessage const& msg);
    // Push buttons, check boxes and radio buttons, in winbuttons.cpp.
    static TLResult ButtonProc(CWnd& wnd, SMessage const& msg);
    static TLResult EditProc(CWnd& wnd, SMessage const& msg);
    // The list kinds, in winlists.cpp.
    static TLResult ListBoxProc(CWnd& wnd, SMessage const& msg);
    static TLResult ComboBoxProc(CWnd& wnd, SMessage const& msg);
    static TLResult ComboListProc(CWnd& wnd, SMessage const& msg);
    static TLResult ListViewProc(CWnd& wnd, SMessage const& msg);
    static TLResult HeaderProc(CWnd& wnd, SMessage const& msg);
    // The tab control, in wintab.cpp.
    static TLResult TabControlProc(CWnd& wnd, SMessage const& msg);
    // The up-down control, in winupdown.cpp.
    static TLResult UpDownProc(CWnd& wnd, SMessage const& msg);
    // The grid, in wingrid.cpp.
    static TLResult GridProc(CWnd& wnd, SMessage const& msg);
    // Tooltips, in wintooltip.cpp.
    static TLResult ToolTipProc(CWnd& wnd, SMessage const& msg);
    // Pictures, in winpicture.cpp.
    static TLResult PictureProc(CWnd& wnd, SMessage const& msg);
    // The edit with a browse button, in wineditbrowse.cpp.
    static TLResult EditBrowseProc(CWnd& wnd, SMessage const& msg);
    // The date-time picker, in datetimepicker.cpp.
    static TLResult DateTimePickProc(CWnd& wnd, SMessage const& msg);

    // A single-line edit that hides its text; its text is wiped before it is released.
    static bool IsPasswordEdit(CWnd const& wnd);
    static void WipeText(std::wstring& s);
    // Replaces the edit's selection; a user's text is cut to the limit and to one line.
    static bool EditReplaceSel(CWnd& wnd, std::wstring sText, bool fByUser);
    static void SetText(CWnd& wnd, std::wstring const& sText);

    // System keys and commands, the non-client mouse, scroll bars and the wheel: the rest
    // of DefWindowProc (winmdi.cpp).
    static TLResult DefSystemProc(CWnd& wnd, SMessage const& msg);
    static TLResult MdiClientProc(CWnd& wnd, SMessage const& msg);
    static TLResult MdiChildProc(CWnd& wnd, SMessage const& msg);
    // Places a window with eWmMove and eWmSize (uSizeType: 0 restored, 1 minimised, 2
    // maximised) as far as they changed.
    static void PlaceWindow(CWnd& wnd, SRect const& rect, unsigned int uSizeType);
};
