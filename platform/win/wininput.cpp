/*
 * Builds a script of mouse and menu input by appending events to one queue; no window is touched
 * while it is built. The mouse methods all go through Mouse, while the menu methods fill an event
 * themselves because they carry a code and no point. Calls return the object, so they chain, and
 * their order is the order of the events.
 */
#include "wininput.h"

CScriptedInput& CScriptedInput::Mouse(SInputEvent::EKind eKind, SPoint pt, TWndHandle hWnd,
                                      int iDelta, bool fShift, bool fControl)
{
    SInputEvent e;
    e.m_eKind = eKind;
    e.m_pt = pt;
    e.m_hWnd = hWnd;
    e.m_iDelta = iDelta;
    e.m_fShift = fShift;
    e.m_fControl = fControl;
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::MouseDown(SPoint pt, TWndHandle hWnd, bool fShift, bool fControl)
{
    return Mouse(SInputEvent::eMouseDown, pt, hWnd, 0, fShift, fControl);
}

CScriptedInput& CScriptedInput::MouseMove(SPoint pt, TWndHandle hWnd)
{
    return Mouse(SInputEvent::eMouseMove, pt, hWnd);
}

CScriptedInput& CScriptedInput::MouseUp(SPoint pt, TWndHandle hWnd)
{
    return Mouse(SInputEvent::eMouseUp, pt, hWnd);
}

CScriptedInput& CScriptedInput::ClickAt(SPoint pt, TWndHandle hWnd, bool fShift, bool fControl)
{
    MouseDown(pt, hWnd, fShift, fControl);
    // Calls Mouse directly because MouseUp takes no Shift or Control, and the release must carry
    // the same keys as the press.
    return Mouse(SInputEvent::eMouseUp, pt, hWnd, 0, fShift, fControl);
}

CScriptedInput& CScriptedInput::DoubleClickAt(SPoint pt, TWndHandle hWnd)
{
    ClickAt(pt, hWnd);
    // No release follows: eDoubleClick stands for the second press and its release.
    return Mouse(SInputEvent::eDoubleClick, pt, hWnd);
}

CScriptedInput& CScriptedInput::RightClickAt(SPoint pt, TWndHandle hWnd)
{
    return Mouse(SInputEvent::eRightClick, pt, hWnd);
}

CScriptedInput& CScriptedInput::Drag(SPoint from, SPoint to, TWndHandle hWnd, int iSteps)
{
    // With a count below 1 the loop would queue no move at all.
    iSteps = iSteps < 1 ? 1 : iSteps;
    MouseDown(from, hWnd);
    // Multiplying before dividing makes the last move land exactly on the end: 10 to 15 in 2 steps
    // gives 12, then 15.
    for (int i = 1; i <= iSteps; ++i)
        MouseMove(SPoint{from.m_x + (to.m_x - from.m_x) * i / iSteps,
                         from.m_y + (to.m_y - from.m_y) * i / iSteps},
                  hWnd);
    return MouseUp(to, hWnd);
}

CScriptedInput& CScriptedInput::Wheel(SPoint pt, int iDelta, TWndHandle hWnd)
{
    return Mouse(SInputEvent::eWheel, pt, hWnd, iDelta);
}

CScriptedInput& CScriptedInput::MouseLeave()
{
    return Mouse(SInputEvent::eMouseLeave, SPoint{}, 0);
}

CScriptedInput& CScriptedInput::OpenMenu(std::size_t iItem, TWndHandle hWnd)
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eMenuOpen;
    // Here m_uCode is the pop-up's position in the bar, not a command id.
    e.m_uCode = static_cast<unsigned int>(iItem);
    e.m_hWnd = hWnd;
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::ChooseMenuItem(unsigned int uId, TWndHandle hWnd)
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eMenuCommand;
    e.m_uCode = uId;
    e.m_hWnd = hWnd;
    m_events.push_back(e);
    return *this;
}

CScriptedInput& CScriptedInput::CloseMenu()
{
    SInputEvent e;
    e.m_eKind = SInputEvent::eMenuClose;
    m_events.push_back(e);
    return *this;
}
