// CQtWindowSystem: the window layer shown on a real screen. It attaches the Qt 6 driver to a
// window model: every window of the model gets a Qt widget that follows its creation, text,
// state, focus, z-order and place and paints through the window layer's own drawing; what a
// person types and clicks comes back as the model's input events, so the same code runs for
// a person and for a test. This header is free of Qt, so the program's start-up can use it.
//
// One per process (it owns the Qt application unless the process made one before); attach
// one model at a time. The model must not outlive the attachment: Detach, or destroy the
// model first.
#pragma once

#include "winmodel.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CQtDriver;

class CQtWindowSystem
{
public:
    // argc and argv are handed to the Qt application and must outlive this object.
    CQtWindowSystem(int& argc, char** argv);
    ~CQtWindowSystem();
    CQtWindowSystem(CQtWindowSystem const&) = delete;
    CQtWindowSystem& operator=(CQtWindowSystem const&) = delete;

    // The model's windows are shown from now on, and the model takes its input from here.
    void Attach(CWinModel& model);
    void Detach();

    // Runs once, when the model next waits for input and none has come (oldest first).
    void WhenWaiting(std::function<void()> fnAction);
    // Input that arrives after the delay as if a person gave it (the close box, a key).
    void PostInputAfter(int iDelayMs, SInputEvent const& input);
    // Keys pressed as a person types them, the first after the delay and each next one the
    // same delay later, into what takes keys then (an open menu, a message box, the focus):
    // "alt+f", "ctrl+l", "x", "return", "escape", "tab", "space", "period", "up", "down", "f1"
    // to "f12". "click=ID" clicks that control of the active window with the mouse instead,
    // once it is shown and enabled there, or of another window a modeless one lies above
    // (asked again each delay, at most a minute).
    // A name of waits presses nothing: the keys after it wait until its condition holds
    // (asked again each delay, at most a minute).
    // fnPressed hears each key with a description of what received it ("menu", "message box: TEXT",
    // "window: TITLE"); false when a key has no such name (nothing is pressed then).
    bool PressKeysAfter(
        int iDelayMs, std::vector<std::string> const& keys,
        std::function<void(std::string const& sKey, std::string const& sReceiver)> fnPressed,
        std::map<std::string, std::function<bool()>> const& waits = {});
    // Where the key "shot=NAME" of PressKeysAfter writes NAME.png, a screenshot of the active
    // window at that point of the keys (the current folder unless set).
    void SetShotFolder(std::string const& sFolder);
    // A PNG of the window with its children, under a caption bar when it has a caption.
    bool SaveScreenshot(TWndHandle hWnd, std::string const& sPath);
    // Waits, at most the time given, until the window system shows the window.
    bool WaitUntilExposed(TWndHandle hWnd, int iTimeoutMs);
    // The text on the system's clipboard, as another program would paste it.
    std::wstring ClipboardText() const;
    // The metafile a copy put there, or nothing.
    std::string ClipboardMetafile() const;

    CQtDriver& GetDriver() { return *m_pDriver; }

private:
    std::unique_ptr<CQtDriver> m_pDriver;
};
