// CQtDriver: the Qt side of CQtWindowSystem (qtwindowsystem.h). It fills the model's driver
// table, keeps one CQtWndWidget per window of the model, and is the model's input source:
// while the model waits for input it runs Qt's event loop, and the widgets queue what a
// person does as the model's input events. Widgets never hand input to the model directly,
// so the model's code runs from its own loop, not inside a Qt event handler; the one
// exception is painting, which asks the window for its colours (GetCtlColor), and a field
// answers that without changing anything.
//
// Only platform/win and its tests include this header.
#pragma once

#include "winmodel.h"

#include <QImage>
#include <QMargins>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QApplication;
class QMenuBar;
class CMenu;
class CQtDriver;

// The widget of one model window: its frame (the model's own non-client parts, an MDI
// child's caption and the scroll bars) around a client widget, which paints the window and
// holds its children's widgets, so that children are clipped to the client area as the
// window system clips them. It queues the person's keys, mouse and close requests.
class CQtWndWidget : public QWidget
{
public:
    CQtWndWidget(CQtDriver& driver, TWndHandle hWnd, QWidget* pParent, Qt::WindowFlags flags);
    TWndHandle GetHandle() const { return m_hWnd; }
    QWidget* GetClient() const { return m_pClient; }
    // The mouse as the frame or its client widget received it, at a point of the frame.
    void OnMouse(QMouseEvent& event, QPoint ptFrame);
    void OnWheel(QWheelEvent& event, QPoint ptFrame);
    // The model's minimised and maximised bits last given to Qt's window state.
    std::uint32_t m_uStateBits = 0;
    // The window manager's frame as it was when the window was last placed: a window framed
    // after it was placed goes back to its place instead of telling the model a new one.
    QMargins m_placedMargins;
    // A top-level window's menu bar, above its client widget; null without a menu.
    QMenuBar* m_pMenuBar = nullptr;

protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // How the press that holds the button goes to the model: as a click of the window
    // (buttons, labels, edits: a press and a release on one window) or as points.
    enum class EPress
    {
        eNone,
        eWindowClick,
        ePoints
    };
    CQtDriver& m_driver;
    TWndHandle m_hWnd;
    QWidget* m_pClient; // a child, deleted with the frame
    EPress m_ePress = EPress::eNone;
    bool m_fSwallowRelease = false; // the model's double click holds its release
};

// A key as Qt reports it, turned into the model's input events (none for keys the model
// does not know). The clipboard's text is given for Ctrl+V and Shift+Insert.
std::vector<SInputEvent> TranslateKey(int iKey, Qt::KeyboardModifiers modifiers,
                                      QString const& sText, QString const& sClipboard);

// A picture file's bytes (GIF, PNG and whatever else Qt's image readers take) as pixels.
bool QtDecodePicture(std::string_view bytes, SPicture& picture);

class CQtDriver : public IInputSource
{
public:
    CQtDriver(int& argc, char** argv);
    ~CQtDriver() override;

    void Attach(CWinModel& model);
    void Detach();
    CWinModel* GetModel() const { return m_pModel; }

    bool NextInput(SInputEvent& input) override;
    void QueueInput(SInputEvent const& input);
    // A move without a button: it replaces one still queued last.
    void QueueHover(SInputEvent const& input);
    // A press at the point of the move queued last takes that move's place.
    void DropHover(SInputEvent const& at);
    // A top-level window was moved, sized, minimised, maximised or restored by the window
    // system: the model hears its place and state when it takes the input (eWindowPlaced).
    void QueuePlaced(TWndHandle hWnd);
    // A key reached a window that the model does not hold active: the model activates it
    // before it takes the key.
    void QueueActivation(CQtWndWidget const& receiver);
    void WhenWaiting(std::function<void()> fnAction);
    void PostInputAfter(int iDelayMs, SInputEvent const& input);
    // Qt's key events, each iDelayMs after the one before, to what takes keys then. A click
    // (m_iClickId) presses and releases the mouse on that control of the active window
    // instead; it waits, asking again each iDelayMs, until the control can take it.
    struct SKeyPress
    {
        std::string m_sName;
        int m_iKey = 0;
        Qt::KeyboardModifiers m_modifiers;
        QString m_sText;
        int m_iClickId = 0;
        int m_iFocusId = 0;              // "focus=ID": waits until that control has the keyboard
        bool m_fRightClickFocus = false; // "rclick": the window with the keyboard
        // "drag=X1:Y1:X2:Y2": the left button dragged across the window with the keyboard,
        // in its client pixels, with the modifiers held
        bool m_fDrag = false;
        int m_aiDrag[4] = {0, 0, 0, 0};
        std::function<bool()> m_fnUntil; // a named wait: nothing is pressed once it holds
        // "shot=NAME": a PNG of the active window, NAME.png in the shot folder, taken once the
        // model waits for input; the receiver it names, once taken
        std::string m_sShot;
        std::shared_ptr<std::optional<std::string>> m_pShotTaken;
        std::chrono::steady_clock::time_point m_giveUpAt{};
    };
    static bool ParseKeyName(std::string const& sName, SKeyPress& key);
    // Where "shot=NAME" writes its PNG.
    void SetShotFolder(std::string sFolder) { m_sShotFolder = std::move(sFolder); }
    void PressKeysAfter(int iDelayMs, std::vector<SKeyPress> keys,
                        std::function<void(std::string const&, std::string const&)> fnPressed);
    // The visible, enabled control with the id in the active window (its first in z-order
    // at each level), else in the first other enabled top-level window that has one while
    // no modal window is up, or null.
    CWnd* ClickableControl(int iId) const;
    // Clicks the key's control once it can take the click; false while it is still waited
    // for. sReceiver says what was clicked.
    bool ClickAsAPerson(SKeyPress& click, std::string& sReceiver);
    // True once the key's control has the keyboard, or a person would have stopped waiting.
    bool FocusedAsAPerson(SKeyPress& key, std::string& sReceiver);
    static bool WaitedEnough(SKeyPress& key);

    // The widget of a window (its frame), or null; its client widget holds the children.
    CQtWndWidget* Widget(TWndHandle hWnd) const;
    QWidget* ClientWidget(TWndHandle hWnd) const;
    // A mouse event at a point of a window's frame, in the coordinates the model hit-tests:
    // a child's point in its parent's client area (so that a caption is hit), a top-level
    // window's or a dropped list's in its own.
    SInputEvent MouseInput(SInputEvent::EKind eKind, TWndHandle hWnd, QPoint ptFrame,
                           Qt::KeyboardModifiers modifiers) const;
    // The last input queued and not yet taken, or null.
    SInputEvent* LastQueued() { return m_input.empty() ? nullptr : &m_input.back(); }
    // The pop-up of a menu bar shown now, or null.
    QMenu* OpenPopup() const { return m_pPopup.data(); }
    // Where the client widget lies in the window's widget: below the menu bar, if any.
    QRect ClientArea(CWnd const& wnd) const;
    QImage Screenshot(TWndHandle hWnd);
    bool WaitUntilExposed(TWndHandle hWnd, int iTimeoutMs);
    // Deletes the widgets of destroyed windows; done where no widget's handler runs.
    void ReleaseDeadWidgets();

private:
    void OnCreated(CWnd const& wnd);
    void OnDestroying(CWnd const& wnd);
    void OnStyleChanged(CWnd const& wnd);
    void OnRectChanged(CWnd const& wnd);
    void OnZOrderChanged(CWnd const& wnd);
    void OnFocusChanged(TWndHandle hOld, TWndHandle hNew);
    void Update(TWndHandle hWnd);
    // The frame and client widgets take the window's frame and client rectangles; a dropped
    // list, a window of its own above all others, goes below its combo box on the screen.
    void Place(CWnd const& wnd);
    // Tells the window system that a top-level widget belongs to the owner's window.
    void KeepAboveOwner(QWidget& window, TWndHandle hOwner);
    int OnMessageBox(SMessageBoxRequest const& request);
    // The window's menu bar made, brought up to date or taken away; a shown pop-up follows
    // the states of its items.
    void OnMenuChanged(TWndHandle hWnd, CMenu const* pMenu);
    // Shows the model's pop-up below its item of the bar, or hides the one shown.
    void OnMenuPopup(TWndHandle hWnd, CMenu const* pPopup, int iIndex);
    // A menu's items and submenus; a chosen item posts its command unless the caller takes the
    // action exec returns.
    void FillMenu(QMenu& menu, TWndHandle hWnd, CMenu const& source, bool fPostCommands = true);
    // A context menu shown at the screen point until chosen from or closed: the command, or 0.
    unsigned int TrackPopup(TWndHandle hWnd, CMenu const& popup, SPoint ptScreen);
    static bool HasSameItems(QMenu const& menu, CMenu const& source);
    // Fills a queued eWindowPlaced from the widget as it is now; false when that is what the
    // model has already.
    bool TakePlacement(SInputEvent& input) const;
    // A queued eWindowPlaced that is the window manager's frame coming after the window was
    // placed: the window is placed again and the model hears nothing.
    bool Reframed(TWndHandle hWnd);

    std::unique_ptr<QApplication> m_pApplication; // when the process had none
    CWinModel* m_pModel = nullptr;
    std::map<TWndHandle, QPointer<CQtWndWidget>> m_widgets;
    std::vector<QPointer<CQtWndWidget>> m_dead;
    std::deque<SInputEvent> m_input;
    bool m_fHoverQueued = false; // the last input queued is a move without a button
    std::deque<std::function<void()>> m_actions;
    int m_iLaterInputs = 0; // PostInputAfter still to arrive
    std::string m_sShotFolder = ".";
    // Owns the timers of PostInputAfter, so that a detachment cancels them.
    std::unique_ptr<QObject> m_pLaterInputs = std::make_unique<QObject>();
    QTimer m_wake; // ends a wait when the model's next timer is due
    QPointer<QMenu> m_pPopup;
    TWndHandle m_hPopupWnd = 0;
    int m_iPopupIndex = -1;      // the bar's item whose pop-up is shown
    bool m_fHidingPopup = false; // the model hides it: nothing to tell it
};
