// The up-down control of the window model: two arrow buttons that step a position within a
// range, optionally writing it into a buddy window (an edit beside it). Its state lives in
// the window's kind state; programs reach it through its messages, painting and tests read
// the state here.
//
// As the window system the program was written for has it: a press on an arrow (or Up and
// Down in the buddy, with eUdsArrowKeys) first asks the parent with eUdnDeltaPos, which may
// change the step or cancel it by a non-zero answer; then the position moves (to the other
// end with eUdsWrap, else it stops at the end), the buddy shows it (eUdsSetBuddyInt), and
// the parent gets eWmVScroll (eSbThumbPosition with the position; lParam: the control)
// whether or not it moved. The range may be inverted: the up arrow always moves towards the
// upper limit. Before a step the position is read back from the buddy's text, so that a
// typed number is stepped from. A press on an arrow hands the focus to an edit buddy.
#pragma once

#include "winlistbase.h"
#include "winmodel.h"

class IDeviceContext;

enum EUpDownMessage : unsigned int
{
    eUdmSetRange = eWmUser + 101, // lParam: upper | lower << 16, each signed 16-bit
    eUdmGetRange = eWmUser + 102, // answer: upper | lower << 16
    eUdmSetPos = eWmUser + 103,   // lParam: the position (low word); answer: the old one
    eUdmGetPos = eWmUser + 104,   // answer: position | error << 16 (the buddy's text is no
                                  // number within the range)
    eUdmSetBuddy = eWmUser + 105, // wParam: the buddy (0: none); answer: the old buddy
    eUdmGetBuddy = eWmUser + 106
};

inline constexpr int eUdnDeltaPos = -722; // SNmUpDown; a non-zero answer cancels the step

inline constexpr std::uint32_t eUdsWrap = 0x0001;
inline constexpr std::uint32_t eUdsSetBuddyInt = 0x0002;
inline constexpr std::uint32_t eUdsAlignRight = 0x0004; // sits in the buddy's right end
inline constexpr std::uint32_t eUdsAlignLeft = 0x0008;
inline constexpr std::uint32_t eUdsArrowKeys = 0x0020;
inline constexpr std::uint32_t eUdsNoThousands = 0x0080;

inline wchar_t const* const s_pszUpDownClass = L"msctls_updown32";

// The step asked for: the position before it and the change; the parent may change the
// change before it answers.
struct SNmUpDown
{
    SNmHdr m_hdr;
    int m_iPos = 0;
    int m_iDelta = 0;
};

class CUpDownState : public CWndKindState
{
public:
    enum EArrow : int
    {
        eNone = 0,
        eUp = 1,
        eDown = 2
    };
    explicit CUpDownState(CWinModel& model) : m_model(model) {}
    ~CUpDownState() override;
    CUpDownState(CUpDownState const&) = delete;
    CUpDownState& operator=(CUpDownState const&) = delete;

    // Hooks the buddy's keys (eUdsArrowKeys), leaving the old buddy; 0 leaves only.
    void SetBuddy(TWndHandle hBuddy, TWndHandle hUpDown);

    CWinModel& m_model;
    int m_iLower = 100; // the window system's default range runs from 100 down to 0
    int m_iUpper = 0;
    int m_iPos = 0;
    TWndHandle m_hBuddy = 0;
    CWndHook* m_pBuddyHook = nullptr; // owned; in the buddy's chain while it has one
    EArrow m_ePressed = eNone;        // held down by the mouse
};

CUpDownState const* UpDownStateOf(CWnd const& wnd);

// The arrow under a point of the control's client area.
CUpDownState::EArrow UpDownArrowAt(CWnd const& wnd, SPoint pt);

// How the up-down control looks (PaintWindow hands it on), in winpaintupdown.cpp.
void PaintUpDownWindow(CWnd& wnd, IDeviceContext& dc);

// The name of an up-down message, or null.
char const* UpDownMessageName(unsigned int uMsg);
