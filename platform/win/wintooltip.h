// Tooltips of the window model: a top-most pop-up (kind eToolTip, class "tooltips_class32")
// that shows a tool's text beside the pointer. Numbers and bits keep the values of the
// window system the program was written for; the names and the tool record are ours.
//
// A tool added with eTtfSubclass | eTtfIdIsHwnd is watched through its window's own message
// chain: while the pointer rests on it for the initial delay (s_uToolTipDelayMs on the
// model's clock, restarted by every move) the tip shows its text beside the pointer; it
// hides when the pointer leaves the tool, a button is pressed on it (and stays hidden until
// the pointer has left), or the tool goes. Without eTtsAlwaysTip a tip shows only while the
// tool's top-level window is active. The tip never takes the focus or activation.
#pragma once

#include "windc.h"
#include "winmodel.h"

#include <string>

enum EToolTipMessage : unsigned int
{
    eTtmGetToolCount = eWmUser + 13,
    eTtmAddToolW = eWmUser + 50, // lParam: STtToolInfo const*; answer: 1 when added
    eTtmDelToolW = eWmUser + 51  // lParam: STtToolInfo const* (owner and id)
};

inline constexpr std::uint32_t eTtsAlwaysTip = 0x01;
inline constexpr std::uint32_t eTtsNoPrefix = 0x02;

inline constexpr unsigned int eTtfIdIsHwnd = 0x0001; // the id is the tool's window
inline constexpr unsigned int eTtfSubclass = 0x0010; // the tip watches the tool's messages

inline constexpr wchar_t const s_szToolTipClass[] = L"tooltips_class32";
inline constexpr std::uint32_t s_uToolTipDelayMs = 500;
inline constexpr unsigned int s_uToolTipTimer = 1;

// One tool, as eTtmAddToolW takes it; the text is copied.
struct STtToolInfo
{
    unsigned int m_uFlags = 0;
    TWndHandle m_hWnd = 0;    // the window that owns the tool
    std::uintptr_t m_uId = 0; // with eTtfIdIsHwnd: the tool's window
    wchar_t const* m_pszText = nullptr;
};

// What the tip shows now; empty while hidden.
std::wstring GetToolTipText(CWnd const& tip);

// The tip's face: the text on the info colour inside a thin frame (winpaintbuttons.cpp).
void PaintToolTip(CWnd& wnd, IDeviceContext& dc, SRect const& rc);
