// Input of the window model: what a person does, as events that the model turns into its
// messages (ApplyInput). The modal loop asks its input source for the next event whenever
// it has nothing else to do; the Qt driver's source waits for the person, a test's source
// (CScriptedInput) plays a script and then says it has run out.
#pragma once

#include "winbase.h"

#include <deque>
#include <functional>
#include <string>

struct SInputEvent
{
    enum EKind : int
    {
        eChar,    // a typed character: eWmChar to the focus
        eKey,     // a key pressed and released: eWmKeyDown, eWmKeyUp (Shift/Ctrl held as given);
                  // Backspace, Tab, Enter, Escape and Space give their eWmChar between
        eAltChar, // Alt with a character: eWmSysKeyDown, eWmSysChar, eWmSysKeyUp
        ePaste,   // the clipboard takes the text and the focus gets eWmPaste
        eClick,   // the mouse clicks m_hWnd, or else the control with the id in the active window
        eClose,   // the close box of m_hWnd, or else of the active window: eWmClose
        eCall,    // the script calls back (checks, the clock moved on, program actions)
        // The mouse at m_pt, in the client coordinates of m_hWnd (0: the active window).
        // The window under the point gets the message; while the button is down, moves and
        // the release go to the window that had the press.
        eMouseDown,   // the left button pressed: eWmLButtonDown (eWmNcLButtonDown on a caption)
        eMouseMove,   // eWmMouseMove
        eMouseUp,     // the left button released: eWmLButtonUp
        eDoubleClick, // the second press of a double click and its release: eWmLButtonDblClk
        eWheel,       // the wheel turned by m_iDelta (120 a notch, away from the user > 0)
        eMouseLeave,  // the pointer left the model's windows: eWmMouseLeave where tracked
        // The window system placed top-level m_hWnd (a person moved, sized, minimised,
        // maximised or restored it): m_uCode the state (eSwShowNormal, eSwShowMinimized,
        // eSwShowMaximized), m_rect its rectangle on the screen (empty: a maximised window
        // fills the work area, a restored one goes back to its normal rectangle).
        eWindowPlaced,
        // The menu bar of m_hWnd (0: the active window): pop-up m_uCode of the bar opened,
        // command m_uCode chosen, or the menu closed without a choice.
        eMenuOpen,
        eMenuCommand,
        eMenuClose,
        // The right button pressed and released at m_pt: eWmRButtonDown, eWmRButtonUp.
        eRightClick
    };
    EKind m_eKind = eChar;
    unsigned int m_uCode = 0; // character, key or control id
    bool m_fShift = false;
    bool m_fControl = false;
    // eKey: the key was down before (an auto-repeat): its eWmKeyDown says so (bit 30).
    bool m_fRepeat = false;
    std::wstring m_sText;
    std::function<void()> m_fnCall;
    // A person's clicks and closes name the window they hit; a script's give 0.
    TWndHandle m_hWnd = 0;
    SPoint m_pt;
    int m_iDelta = 0;
    SRect m_rect;
};

class IInputSource
{
public:
    virtual ~IInputSource() = default;
    // The next event, or false when there will be none.
    virtual bool NextInput(SInputEvent& input) = 0;
};

// A script of input events, played in order.
class CScriptedInput : public IInputSource
{
public:
    CScriptedInput& Type(std::wstring const& sText);
    CScriptedInput& Key(unsigned int uVk, bool fShift = false, bool fControl = false);
    CScriptedInput& Tab(bool fShift = false) { return Key(eVkTab, fShift); }
    CScriptedInput& Alt(wchar_t c);
    CScriptedInput& Paste(std::wstring const& sText);
    CScriptedInput& Click(int iControlId);
    CScriptedInput& Close();
    CScriptedInput& Call(std::function<void()> fn);
    // The mouse, at points in the client coordinates of hWnd (0: the active window).
    CScriptedInput& MouseDown(SPoint pt, TWndHandle hWnd = 0, bool fShift = false,
                              bool fControl = false);
    CScriptedInput& MouseMove(SPoint pt, TWndHandle hWnd = 0);
    CScriptedInput& MouseUp(SPoint pt, TWndHandle hWnd = 0);
    CScriptedInput& ClickAt(SPoint pt, TWndHandle hWnd = 0, bool fShift = false,
                            bool fControl = false);
    CScriptedInput& DoubleClickAt(SPoint pt, TWndHandle hWnd = 0);
    CScriptedInput& RightClickAt(SPoint pt, TWndHandle hWnd = 0);
    // Press at from, iSteps moves on the line to to, release there.
    CScriptedInput& Drag(SPoint from, SPoint to, TWndHandle hWnd = 0, int iSteps = 2);
    CScriptedInput& Wheel(SPoint pt, int iDelta, TWndHandle hWnd = 0);
    CScriptedInput& MouseLeave();
    // The menu bar of hWnd (0: the active window).
    CScriptedInput& OpenMenu(std::size_t iItem, TWndHandle hWnd = 0);
    CScriptedInput& ChooseMenuItem(unsigned int uId, TWndHandle hWnd = 0);
    CScriptedInput& CloseMenu();

    bool NextInput(SInputEvent& input) override;
    std::size_t Remaining() const { return m_events.size(); }

private:
    CScriptedInput& Mouse(SInputEvent::EKind eKind, SPoint pt, TWndHandle hWnd, int iDelta = 0,
                          bool fShift = false, bool fControl = false);
    std::deque<SInputEvent> m_events;
};
