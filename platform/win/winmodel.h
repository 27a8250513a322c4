// The desktop program's window system: a deterministic model of windows, controls, focus,
// message queue, timers, idle work, dialogs from templates, menus and message boxes. Tests
// drive it directly; a presentation backend (the Qt driver) is told of every change through
// the driver table (windriver.h) and feeds a person's input in as the model's input events.
// Nothing here knows of any toolkit.
//
// Ownership: the model owns every window (CWnd) and destroys it with DestroyWindow or at its
// own end. Code outside keeps handles; a destroyed window's handle resolves to null and is
// never handed out again. Objects that react to a window's messages hook into its message
// chain (CWndHook, "subclassing"); they are not owned by the window and unhook themselves
// before they go.
//
// One model is current at a time (the newest one alive): the program makes one at start-up,
// each test makes its own.
#pragma once

#include "winbase.h"
#include "windriver.h"
#include "wininput.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CWnd;
class CWinModel;
class CMenu;
struct SDialogTemplate;
struct SDialogResource;
struct SMenuResource;
struct SWindowPlacement;

enum class EWndKind : int
{
    eGeneric = 0, // frames, views, the main window: the default procedure only
    eDialog = 1,
    eStatic = 2,
    eButton = 3,
    eEdit = 4,
    eStatusBar = 5,
    // The list kinds (winlists.h); their state lives in CWnd's kind state.
    eListBox = 20,
    eCheckListBox = 21, // a list box with a check box per item
    eComboBox = 22,
    eComboList = 23, // a combo box's drop-down list, a sibling shown above the others
    eListView = 24,  // report style
    eHeader = 25,    // a list view's column header, its child
    // MDI (winmdi.h): the client area of a main window, and the child frames inside it.
    eMdiClient = 30,
    eMdiChild = 31,
    // A tooltip (wintooltip.h): a top-most pop-up that shows a tool's text while the pointer
    // rests on it.
    eToolTip = 40,
    // The up-down control (winupdown.h), its state in CWnd's kind state.
    eUpDown = 41,
    // The tab control (wintab.h); its tabs live in CWnd's kind state.
    eTabControl = 42,
    // A grid (wingrid.h); its cells live in its CGridCtrl object.
    eGrid = 43,
    // A picture (winpicture.h): the object behind it paints it.
    ePicture = 44,
    // An edit with a browse button at its right end (wineditbrowse.h).
    eEditBrowse = 45,
    // The date-time picker (datetimepicker.h), its date and format in CWnd's kind state.
    eDateTimePick = 46
};

// What a kind keeps beyond the members of CWnd (the list kinds' items).
class CWndKindState
{
public:
    virtual ~CWndKindState() = default;
};

// The rest of a window's message chain, handed to each hook.
class CNextHook
{
public:
    CNextHook(CWinModel& model, TWndHandle hWnd, std::vector<class CWndHook*> const& chain,
              std::size_t iNext)
        : m_model(model), m_hWnd(hWnd), m_chain(chain), m_iNext(iNext)
    {
    }
    TLResult operator()(SMessage const& msg) const;

private:
    CWinModel& m_model;
    TWndHandle m_hWnd;
    std::vector<CWndHook*> const& m_chain;
    std::size_t m_iNext;
};

// One link of a window's message chain. The newest hook sees a message first; it answers it
// or passes it on with next(msg); the end of the chain is the window kind's own procedure.
class CWndHook
{
public:
    virtual ~CWndHook() = default;
    virtual TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) = 0;
};

// A font of the model: what the driver needs to make the real one, and the metrics the
// model lays dialogs out and measures texts with.
struct SFontDesc
{
    std::wstring m_sFace;
    int m_iPointHeight10 = 80; // tenths of a point
    int m_iWeight = 400;
    int m_iHeight = 13;      // pixels: the line height, the dialog unit's base
    int m_iAveCharWidth = 6; // pixels: the dialog unit's horizontal base
    // Report and printer fonts: a height in the device's own pixels (0: from the points at
    // 96 dots per inch), the effects, and the angle of the text line in tenths of a degree
    // counter-clockwise.
    int m_iPixelHeight = 0;
    bool m_fItalic = false;
    bool m_fUnderline = false;
    bool m_fStrikeOut = false;
    int m_iEscapement = 0;
};

// The dialog font's metrics: those of the font as it is drawn, or without a driver that
// draws, at 96 dpi, 8 points giving the 6 x 13 pixel base of dialog units.
SFontDesc MakeDialogFontDesc(std::wstring const& sFace, int iPoints);

// How the driver that draws measures a font: fills the description's average character
// width (the dialog base unit's, from the alphabet) and line height. Fonts are the
// process's, as its drawing is; an empty function leaves descriptions their own metrics.
void SetFontMetricsSource(std::function<void(SFontDesc&)> fnFill);
void FillFontMetrics(SFontDesc& desc);

// A window of the model. Reached through its handle; all changes go through the model so
// that the driver hears of them and messages go out as the window system sends them.
class CWnd
{
public:
    ~CWnd();
    CWnd(CWnd const&) = delete;
    CWnd& operator=(CWnd const&) = delete;

    TWndHandle GetHandle() const { return m_hWnd; }
    CWinModel& GetModel() const { return m_model; }
    EWndKind GetKind() const { return m_eKind; }
    int GetDlgCtrlId() const { return m_iId; }
    std::wstring const& GetText() const { return m_sText; }
    std::uint32_t GetStyle() const { return m_uStyle; }
    std::uint32_t GetExStyle() const { return m_uExStyle; }
    SRect const& GetRect() const
    {
        return m_rect;
    } // in the parent's client area (top level: screen)
    // The rectangle less the scroll bars shown, at 0, 0.
    SRect GetClientRect() const;
    // The rectangle with the model's own non-client part (an MDI child's caption above it),
    // in the parent's client area.
    SRect GetFrameRect() const;
    std::wstring const& GetClassName() const { return m_sClassName; }
    bool IsMessageOnly() const { return m_fMessageOnly; }
    bool IsIconic() const { return (m_uStyle & eWsMinimize) != 0; }
    bool IsZoomed() const { return (m_uStyle & eWsMaximize) != 0; }
    SScrollInfo const& GetScrollInfo(int iBar) const { return m_aScroll[iBar == eSbVert]; }
    bool IsScrollBarShown(int iBar) const { return m_afScrollShown[iBar == eSbVert]; }
    TFontHandle GetFont() const { return m_hFont; }
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    // Children, top of the z-order (first in tab order) first.
    std::vector<TWndHandle> const& GetChildren() const { return m_children; }
    CWnd* GetDlgItem(int iId) const;
    bool IsChildOf(TWndHandle hAncestor) const; // a descendant of it, not itself
    CWnd* GetTopLevel();                        // itself when it has no parent

    // Own style bits; IsWindowVisible also needs every ancestor visible.
    bool IsEnabled() const { return (m_uStyle & eWsDisabled) == 0; }
    bool IsWindowVisible() const;
    bool IsDestroying() const { return m_fDestroying; }

    // Sends eWmSetText.
    void SetWindowText(std::wstring const& sText);
    bool EnableWindow(bool fEnable);
    bool ShowWindow(bool fShow);
    void ModifyStyle(std::uint32_t uRemove, std::uint32_t uAdd);
    void ModifyStyleEx(std::uint32_t uRemove, std::uint32_t uAdd);
    void MoveWindow(SRect const& rect);
    TLResult SendMessage(unsigned int uMsg, TWParam wParam = 0, TLParam lParam = 0);
    bool PostMessage(unsigned int uMsg, TWParam wParam = 0, TLParam lParam = 0);
    void Invalidate();

    void Hook(CWndHook* pHook);
    void Unhook(CWndHook* pHook);
    bool IsHookedBy(CWndHook const* pHook) const;
    // Oldest first; for finding which object stands behind a window.
    std::vector<CWndHook*> const& GetHooks() const { return m_hooks; }

    // Edit controls: the selection (caret at its end) and the longest text a user may type.
    int GetSelStart() const { return m_iSelStart; }
    int GetSelEnd() const { return m_iSelEnd; }
    int GetLimitText() const { return m_iLimitText; }
    // Push buttons (and an edit's browse button): held down by the mouse, not yet released.
    bool IsPressed() const { return m_fPressed; }
    CWndKindState* GetKindState() const { return m_pKindState.get(); }
    void SetKindState(std::unique_ptr<CWndKindState> pState) { m_pKindState = std::move(pState); }

private:
    friend class CWinModel;
    friend struct SWndProcs;
    CWnd(CWinModel& model, TWndHandle hWnd, EWndKind eKind)
        : m_model(model), m_hWnd(hWnd), m_eKind(eKind)
    {
    }

    CWinModel& m_model;
    TWndHandle m_hWnd;
    EWndKind m_eKind;
    int m_iId = 0;
    std::wstring m_sText;
    std::uint32_t m_uStyle = 0;
    std::uint32_t m_uExStyle = 0;
    SRect m_rect;
    TFontHandle m_hFont = 0;
    TWndHandle m_hParent = 0;
    TWndHandle m_hOwner = 0;
    std::vector<TWndHandle> m_children;
    std::vector<CWndHook*> m_hooks; // oldest first
    bool m_fDestroying = false;
    // Edit.
    int m_iSelStart = 0;
    int m_iSelEnd = 0;
    int m_iLimitText = 0x7FFFFFFE;
    // Button (and an edit's browse button): pressed by the mouse, waiting for the release.
    bool m_fPressed = false;
    // Dialog: the child that had the focus last, given it back when the dialog gets it.
    TWndHandle m_hLastFocus = 0;
    // Dialog: ended with EndDialog, and the code.
    bool m_fEnded = false;
    int m_iEndCode = 0;
    std::wstring m_sClassName;
    bool m_fMessageOnly = false;
    // Scroll bars, horizontal then vertical.
    SScrollInfo m_aScroll[2];
    bool m_afScrollShown[2] = {false, false};
    // MDI client: its active child; MDI child: its place before it was minimised or maximised.
    TWndHandle m_hMdiActive = 0;
    SRect m_rcRestore;
    // Placement (winplacement.h): what the program set and reads back; a top-level window
    // keeps its normal rectangle in m_rcRestore while minimised or maximised.
    std::uint32_t m_uPlacementFlags = 0;
    SPoint m_ptMinPosition{-1, -1};
    SPoint m_ptMaxPosition{-1, -1};
    std::unique_ptr<CWndKindState> m_pKindState;
};

struct SCreateParams
{
    EWndKind m_eKind = EWndKind::eGeneric;
    int m_iId = 0;
    std::uint32_t m_uStyle = eWsChild | eWsVisible;
    std::uint32_t m_uExStyle = 0;
    std::wstring m_sText;
    SRect m_rect;
    TWndHandle m_hParent = 0;    // with eWsChild
    TWndHandle m_hOwner = 0;     // a top-level window's owner
    CWndHook* m_pHook = nullptr; // hooked before the first message
    std::wstring m_sClassName;   // found by FindWindow
    bool m_fMessageOnly = false; // top-level, never shown: a target for messages only
};

// A message box as the program asked for it.
struct SMessageBoxRequest
{
    TWndHandle m_hOwner = 0;
    std::wstring m_sText;
    std::wstring m_sCaption;
    unsigned int m_uType = eMbOk;
    int m_iAnswer = 0;
    bool IsTopMost() const { return (m_uType & eMbTopMost) != 0; }
};

// What the message hooks see: every message as a window's chain receives it.
struct SMessageRecord
{
    SMessage m_msg;
    bool m_fPosted = false; // came through the queue, else sent
};

class CWinModel
{
public:
    using TClock = std::uint32_t (*)(); // milliseconds, wrapping
    using TMessageHook = std::function<void(SMessageRecord const&)>;
    using TResponder = std::function<int(SMessageBoxRequest const&)>;
    using TIdleHandler = std::function<bool(int iCount)>; // true: more idle work wanted
    // Texts, templates and menus by id; each may be null (nothing found).
    struct SResourceSource
    {
        wchar_t const* (*m_pfnFindString)(unsigned int) = nullptr;
        SDialogResource const* (*m_pfnFindDialog)(unsigned int) = nullptr;
        SMenuResource const* (*m_pfnFindMenu)(unsigned int) = nullptr;
    };

    CWinModel();
    ~CWinModel();
    CWinModel(CWinModel const&) = delete;
    CWinModel& operator=(CWinModel const&) = delete;

    // The newest model alive; null when there is none.
    static CWinModel* Current();

    // Set-up.
    void SetDriver(SWinDriver const& driver);
    SWinDriver const& GetDriver() const { return m_driver; }
    void SetClock(TClock pfnClock); // null: the monotonic clock
    std::uint32_t Now() const;
    void SetInputSource(IInputSource* pSource) { m_pInput = pSource; }
    void SetResourceSource(SResourceSource const& source) { m_resources = source; }
    SResourceSource const& GetResourceSource() const { return m_resources; }
    std::wstring LoadString(unsigned int uiId) const;

    // Windows.
    CWnd* CreateWindow(SCreateParams const& params);
    bool DestroyWindow(TWndHandle hWnd);
    CWnd* FromHandle(TWndHandle hWnd) const;
    std::vector<TWndHandle> const& GetTopLevelWindows() const { return m_topLevel; }
    // To the top or the bottom of its siblings' z-order.
    void PlaceInZOrder(TWndHandle hWnd, bool fTop);

    // Focus and activation.
    TWndHandle GetFocus() const { return m_hFocus; }
    TWndHandle GetActiveWindow() const { return m_hActive; }
    // The window that had the focus, or 0; a destroyed window takes nothing.
    TWndHandle SetFocus(TWndHandle hWnd);

    // Messages.
    TLResult SendMessage(TWndHandle hWnd, unsigned int uMsg, TWParam wParam = 0,
                         TLParam lParam = 0);
    bool PostMessage(TWndHandle hWnd, unsigned int uMsg, TWParam wParam = 0, TLParam lParam = 0);
    // A control tells its parent: first handed back to the control as eWmReflect +
    // eWmCommand (the class library's reflection); when no hook answers it non-zero, the
    // parent gets eWmCommand (id | code << 16, the control's handle).
    void NotifyParent(TWndHandle hControl, unsigned int uCode);
    // Painting's messages (eWmEraseBkgnd, eWmPaint) go through the window's chain but not
    // the message hooks: the driver paints whenever the screen needs it, so a record is the
    // same with and without a driver.
    TLResult SendPaintMessage(TWndHandle hWnd, unsigned int uMsg, TWParam wParam);
    // How a control is painted: asks the control itself (eWmReflect + eWmCtlColor), then its
    // kind's default.
    SCtlColor GetCtlColor(TWndHandle hWnd);
    unsigned int RegisterMessage(wchar_t const* pszName);

    // Posting from other threads: the one call of the model a worker thread may make. The
    // message joins the queue on the model's own thread, before anything else the loops do
    // next, and the driver's wait is woken (m_fnWake). Nothing checks the window until then.
    void PostFromThread(TWndHandle hWnd, unsigned int uMsg, TWParam wParam = 0, TLParam lParam = 0);
    // Posts from other threads are waiting to join the queue (any thread may ask).
    bool HasThreadPosts() const;
    // Enhanced metafiles by the layer's own reader, any other picture by the driver's decoder
    // (m_fnDecodePicture); false without one.
    bool DecodePicture(std::string_view bytes, SPicture& picture) const;
    std::size_t GetQueueLength() const { return m_queue.size(); }
    void AddMessageHook(TMessageHook hook) { m_hooks.push_back(std::move(hook)); }
    void ClearMessageHooks() { m_hooks.clear(); }

    // Timers on the model's clock: eWmTimer (id) is posted when due and the queue is empty.
    bool SetTimer(TWndHandle hWnd, unsigned int uId, std::uint32_t uElapseMs);
    bool KillTimer(TWndHandle hWnd, unsigned int uId);
    // Milliseconds until the next timer is due (0: due now); false when none is waiting. An
    // input source that waits for a person wakes up then, so that timers tick meanwhile.
    bool NextTimerDue(std::uint32_t& uMs) const;
    // Idle work runs whenever the loops find the queue empty.
    int AddIdleHandler(TIdleHandler handler);
    void RemoveIdleHandler(int iToken);

    // Loops. PumpMessages works off the queue, idle work and due timers without waiting for
    // input, and answers the messages dispatched.
    int PumpMessages();
    // Runs until fDone answers true; takes input from the input source when there is nothing
    // else to do. False when the input ran out first.
    bool RunUntil(std::function<bool()> const& fDone);
    // The dialog manager's keyboard handling (Tab, Enter, Escape, mnemonics) for a message
    // meant for a window of the dialog; true when it took the message.
    bool IsDialogMessage(TWndHandle hDlg, SMessage const& msg);
    // Translates and hands one input event to the windows (to the focus, or the active window).
    void ApplyInput(SInputEvent const& input);
    bool IsKeyDown(unsigned int uVk) const;
    // A copy: the driver puts it on the system's clipboard too (m_fnClipboardText).
    void SetClipboardText(std::wstring const& sText)
    {
        m_sClipboard = sText;
        if (m_driver.m_fnClipboardText)
            m_driver.m_fnClipboardText(sText);
    }
    std::wstring const& GetClipboardText() const { return m_sClipboard; }
    // A picture copied as a metafile with its text form; the driver adds a PNG of it.
    void SetClipboardPicture(std::string sMetafile, SPicture const& picture,
                             std::wstring const& sText)
    {
        m_sClipboardMetafile = std::move(sMetafile);
        m_sClipboard = sText;
        if (m_driver.m_fnClipboardPicture)
            m_driver.m_fnClipboardPicture(m_sClipboardMetafile, picture, sText);
    }
    std::string const& GetClipboardMetafile() const { return m_sClipboardMetafile; }
    // A drawing as pixels, through the driver; false without one that draws images.
    bool RenderPicture(int iWidth, int iHeight, std::function<void(IDeviceContext&)> const& fnDraw,
                       SPicture& picture) const
    {
        return m_driver.m_fnRenderPicture &&
               m_driver.m_fnRenderPicture(iWidth, iHeight, fnDraw, picture);
    }

    // Dialogs. A template by id from the resource source, or given; 0 when there is none.
    // hDialogHook sees every message of the dialog from its first one.
    TWndHandle CreateDialogFromTemplate(unsigned int uiTemplateId, TWndHandle hOwner,
                                        CWndHook* pDialogHook, TLParam lInitParam = 0);
    // The template's controls under a window, in template order at the bottom of the
    // z-order, each with the font; false when one cannot be made (those made stay).
    bool CreateTemplateControls(TWndHandle hParent, SDialogTemplate const& tmpl,
                                SFontDesc const& font, TFontHandle hFont);
    TWndHandle CreateDialogIndirect(SDialogTemplate const& tmpl, TWndHandle hOwner,
                                    CWndHook* pDialogHook, TLParam lInitParam = 0);
    // Creates, shows and runs the dialog until EndDialog; the end code, -1 when it could not
    // be created, eIdAbort when the input ran out first.
    int RunModalDialog(unsigned int uiTemplateId, TWndHandle hOwner, CWndHook* pDialogHook,
                       TLParam lInitParam = 0);
    int RunModalDialogIndirect(SDialogTemplate const& tmpl, TWndHandle hOwner,
                               CWndHook* pDialogHook, TLParam lInitParam = 0);
    bool EndDialog(TWndHandle hDlg, int iCode);
    // The next (or previous) tab stop after hCtl among the dialog's children: visible,
    // enabled, with eWsTabStop; wraps around; hCtl 0 starts at the ends.
    TWndHandle GetNextDlgTabItem(TWndHandle hDlg, TWndHandle hCtl, bool fPrevious) const;
    // Dialog units of the dialog's font to pixels.
    SRect MapDialogRect(TWndHandle hDlg, SRect const& rect) const;

    // Fonts.
    TFontHandle CreateFont(SFontDesc const& desc);
    // The model's font of that face, size and weight, made on first use.
    TFontHandle FindOrCreateFont(SFontDesc const& desc);
    SFontDesc const* GetFontDesc(TFontHandle hFont) const;
    // Pixel width of a text in a font (the driver's measure when it has one).
    int MeasureText(TFontHandle hFont, std::wstring const& sText) const;

    // Window classes: the first top-level window of that class (and title, when given), 0
    // when there is none; message-only windows are found only by FindMessageWindow.
    TWndHandle FindWindow(std::wstring const& sClass, std::wstring const& sTitle = L"") const;
    TWndHandle FindMessageWindow(std::wstring const& sClass,
                                 std::wstring const& sTitle = L"") const;
    // Points between a window's client area and the screen (top-level rectangles).
    SPoint ClientToScreen(TWndHandle hWnd, SPoint pt) const;
    SPoint ScreenToClient(TWndHandle hWnd, SPoint pt) const;
    // The mouse cursor a window set from the resource module over its client area (0: the
    // arrow); the driver hears of a change (m_fnCursorChanged).
    enum : unsigned int
    {
        eCursorSizeWE = 32644 // not of the resource module: the horizontal-resize shape
    };
    void SetCursorResource(unsigned int uiId) { SetCursorResource(0, uiId); }
    void SetCursorResource(TWndHandle hWnd, unsigned int uiId);
    unsigned int GetCursorResource() const { return m_uiCursorResource; }

    // A context menu tracked as a pop-up at a screen point: the command chosen, or 0. The
    // test's menu responder answers when set, else the driver shows it, else nobody: 0.
    using TMenuResponder = std::function<unsigned int(CMenu const&, SPoint ptScreen)>;
    unsigned int TrackPopupMenu(TWndHandle hOwner, CMenu const& popup, SPoint ptScreen);
    void SetMenuResponder(TMenuResponder responder) { m_menuResponder = std::move(responder); }

    // MDI frames (winmdi.cpp). A main window holds one eMdiClient child; the child frames
    // (eMdiChild) live in it, their rectangles are their client areas and their captions
    // the model's own, above them. One child of a client is active.
    // The client of a main window (or the client itself).
    CWnd* GetMdiClient(TWndHandle hFrameOrClient) const;
    // A new child of the client (given it or its main window), active; an empty rectangle
    // takes the default cascade place. Styles: eWsChild and the caption are added.
    CWnd* CreateMdiChild(TWndHandle hFrameOrClient, SCreateParams params);
    TWndHandle GetMdiActive(TWndHandle hFrameOrClient) const;
    // eWmNcActivate and eWmMdiActivate to the child deactivated, then to the one
    // activated, which comes to the top and takes the focus unless it holds it.
    void MdiActivate(TWndHandle hChild);
    // Where the next new child goes: staggered by a caption's height, wrapping before the
    // children would leave the client.
    SRect GetDefaultMdiRect(TWndHandle hFrameOrClient) const;

    // Scroll bars (eSbHorz, eSbVert). The position is kept within the range; a bar shows
    // while the range exceeds the page and then takes its strip of the client area.
    void SetScrollInfo(TWndHandle hWnd, int iBar, SScrollInfo const& info);
    // The position within the range; the old one.
    int SetScrollPos(TWndHandle hWnd, int iBar, int iPos);
    // Moves the window's children by dx, dy (the content scrolls).
    void ScrollWindow(TWndHandle hWnd, int dx, int dy);

    // The window under a point in hBase's client area: the topmost visible, enabled
    // descendant (or hBase) whose frame holds it, the hit code and the point in its client
    // coordinates.
    struct SHit
    {
        TWndHandle m_hWnd = 0;
        int m_iHit = eHtNowhere;
        SPoint m_pt;
    };
    SHit HitTest(TWndHandle hBase, SPoint pt) const;
    // The window that has the mouse while its button is down.
    TWndHandle GetCapture() const { return m_hCapture; }
    // A window that follows a drag takes the mouse: every move and the release go to it,
    // also off its rectangle, until it lets go (or the button goes up).
    void SetCapture(TWndHandle hWnd)
    {
        m_hCapture = hWnd;
        m_iCaptureHit = eHtClient;
    }
    void ReleaseCapture() { m_hCapture = 0; }
    // The window is posted eWmMouseLeave once, when the pointer next moves off it (onto
    // another window or out of the model's windows); one window is tracked at a time.
    void TrackMouseLeave(TWndHandle hWnd) { m_hTrackLeave = hWnd; }

    // Placements (winplacement.h): the show state and normal rectangle (the frame, in the
    // parent's client area; a top-level window's on the screen). Setting it places and shows
    // the window as the show command says (hidden: only placed). False when there is no
    // such window.
    bool GetWindowPlacement(TWndHandle hWnd, SWindowPlacement& placement) const;
    bool SetWindowPlacement(TWndHandle hWnd, SWindowPlacement const& placement);
    // The screen area a maximised top-level window fills; a driver gives its screen's.
    void SetWorkArea(SRect const& rect) { m_rcWorkArea = rect; }
    SRect const& GetWorkArea() const { return m_rcWorkArea; }

    // Menus: a window's menu bar; the model does not own it.
    void SetMenu(TWndHandle hWnd, CMenu* pMenu);
    CMenu* GetMenu(TWndHandle hWnd) const;
    // A person's use of a menu bar (winmenuinput.cpp), as the input events bring it (a
    // window of 0: the active one). Opening pop-up iItem of the bar sends eWmInitMenu when
    // the menu was closed, then eWmInitMenuPopup and eWmMenuSelect, and the driver shows the
    // pop-up (m_fnMenuPopup); a greyed pop-up is selected but not shown. False when the
    // window has no menu or no such item.
    bool OpenMenuPopup(TWndHandle hWnd, std::size_t iItem);
    // The menu closes: eWmMenuSelect (eMfClosed, 0), and the driver hides the pop-up.
    void CloseMenu();
    // An item chosen: the menu closes, and a command item that is neither greyed nor
    // disabled posts eWmCommand (id, eCmdMenu); false when nothing was posted.
    bool ChooseMenuItem(TWndHandle hWnd, unsigned int uId);
    // The window whose menu is open (0: none) and the pop-up shown (-1: none).
    TWndHandle GetMenuWindow() const { return m_hMenuWnd; }
    int GetOpenMenuPopup() const { return m_iMenuPopup; }
    // A window's accelerators: a key down (with exactly the modifiers held) in the window or
    // any of its descendants gives its command instead; a command of the window's menu
    // first sends eWmInitMenu and eWmInitMenuPopup as opening it would, and nothing more
    // when the item is then greyed or disabled; else eWmCommand (id, eCmdAccelerator).
    // Nothing while the window is disabled (under a modal dialog).
    void SetAccelerators(TWndHandle hWnd, std::vector<SAccelerator> table);

    // The wait cursor, shown while any Begin is not yet ended; the driver hears of each
    // change (m_fnWaitCursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    bool IsWaitCursor() const { return m_iWaitCursor > 0; }

    // Message boxes: the test's responder answers when set, else the driver, else the most
    // careful answer (OK for a box with only OK, otherwise Cancel or No).
    int MessageBox(TWndHandle hOwner, std::wstring const& sText, std::wstring const& sCaption,
                   unsigned int uType);
    void SetResponder(TResponder responder) { m_responder = std::move(responder); }
    // Any thread: the box shown now and every later one end at once with the careful answer,
    // asking nobody; for a program asked to end before it has a window of its own.
    void EndMessageBoxesFromThread();
    std::vector<SMessageBoxRequest> const& GetMessageBoxes() const { return m_boxes; }

private:
    unsigned int m_uiCursorResource = 0;
    TMenuResponder m_menuResponder;
    friend class CNextHook;
    friend class CWnd;
    friend struct SWndProcs;
    struct STimer
    {
        TWndHandle m_hWnd;
        unsigned int m_uId;
        std::uint32_t m_uElapse;
        std::uint32_t m_uDue;
        bool m_fPending;
    };

    TLResult Deliver(CWnd& wnd, SMessage const& msg, bool fPosted);
    TLResult CallChain(TWndHandle hWnd, std::vector<CWndHook*> const& chain, std::size_t iNext,
                       SMessage const& msg);
    TLResult DefaultProc(CWnd& wnd, SMessage const& msg);
    void Dispatch(SMessage const& msg);
    void TakeThreadPosts();
    bool RunIdle();
    bool PostDueTimer();
    bool StepOnce(bool fWaitForInput, bool& fInputEnded);
    void DestroyTree(CWnd& wnd);
    void ReleaseGraveyard();
    void Unlink(CWnd& wnd);
    TWndHandle DialogOf(TWndHandle hWnd) const;
    bool HandleMnemonic(CWnd& dlg, wchar_t c);
    int RunModal(TWndHandle hDlg, TWndHandle hOwner);
    void ApplyMouseInput(SInputEvent const& input);
    bool TranslateMdiKey(SMessage const& msg);
    bool TranslateAccelerator(SMessage const& msg);
    // While a menu is open, keys go to it: a mnemonic of the shown pop-up chooses its item,
    // Escape closes it; true when the menu took the key.
    bool MenuKey(SInputEvent const& input);
    TWndHandle MenuTarget(TWndHandle hWnd) const;
    void MdiChildLeaving(CWnd& child);
    // A top-level window normal (eSwShowNormal at rect), minimised or maximised (at rect).
    void SetShowState(CWnd& wnd, int iState, SRect const& rect);
    void ApplyWindowPlaced(SInputEvent const& input);

    static CWinModel* ms_pCurrent;
    CWinModel* m_pPrevious;

    SWinDriver m_driver;
    TClock m_pfnClock = nullptr;
    IInputSource* m_pInput = nullptr;
    SResourceSource m_resources;

    std::map<TWndHandle, std::unique_ptr<CWnd>> m_windows;
    std::vector<std::unique_ptr<CWnd>> m_graveyard; // destroyed during a dispatch
    int m_iDispatchDepth = 0;
    TWndHandle m_hNext = 1;
    std::vector<TWndHandle> m_topLevel; // top of the z-order first
    TWndHandle m_hFocus = 0;
    TWndHandle m_hActive = 0;

    std::deque<SMessage> m_queue;
    // Posts from other threads, the driver's wake-up and the end of message boxes, under one
    // lock.
    mutable std::mutex m_threadMutex;
    std::vector<SMessage> m_threadPosts;
    std::function<void()> m_fnThreadWake;
    std::function<void()> m_fnThreadEndBox;
    bool m_fBoxesEnded = false;
    std::vector<TMessageHook> m_hooks;
    std::vector<STimer> m_timers;
    std::vector<std::pair<int, TIdleHandler>> m_idle;
    int m_iNextIdleToken = 1;
    bool m_fKeys[256] = {};
    std::wstring m_sClipboard;
    std::string m_sClipboardMetafile;

    std::vector<SFontDesc> m_fonts;
    std::map<TWndHandle, CMenu*> m_menus;
    std::map<TWndHandle, std::vector<SAccelerator>> m_accelerators;
    TWndHandle m_hMenuWnd = 0; // whose menu is open
    int m_iMenuPopup = -1;
    int m_iWaitCursor = 0;

    TResponder m_responder;
    std::vector<SMessageBoxRequest> m_boxes;

    // The mouse: the window that had the press, and a caption or scroll thumb being dragged.
    TWndHandle m_hCapture = 0;
    int m_iCaptureHit = eHtNowhere;
    SPoint m_ptDragFrom; // screen
    SRect m_rcDragFrom;
    int m_iDragPos = 0;
    bool m_fDragThumb = false;
    TWndHandle m_hTrackLeave = 0; // told when the pointer leaves it
    // F10 or Alt went down and up with nothing between: the menu key.
    bool m_fLoneSysKey = false;
    SRect m_rcWorkArea{0, 0, 1280, 1024};
};

// The wait cursor for a scope.
class CWaitCursor
{
public:
    explicit CWaitCursor(CWinModel& model) : m_model(model) { m_model.BeginWaitCursor(); }
    ~CWaitCursor() { m_model.EndWaitCursor(); }
    CWaitCursor(CWaitCursor const&) = delete;
    CWaitCursor& operator=(CWaitCursor const&) = delete;

private:
    CWinModel& m_model;
};

// A dialog template with its texts resolved: what CreateDialogIndirect builds from.
struct SDialogItemTemplate
{
    EWndKind m_eKind = EWndKind::eStatic;
    int m_iId = 0;
    std::uint32_t m_uStyle = eWsChild | eWsVisible;
    std::uint32_t m_uExStyle = 0;
    SRect m_rect; // dialog units
    std::wstring m_sText;
};

struct SDialogTemplate
{
    unsigned int m_uiId = 0;
    std::uint32_t m_uStyle = eWsPopup | eWsCaption | eWsSysMenu;
    SRect m_rect; // dialog units
    std::wstring m_sCaption;
    std::wstring m_sFontFace = L"MS Shell Dlg 2";
    int m_iPointSize = 8;
    std::vector<SDialogItemTemplate> m_items;
};

// Dialog units of a template in its font to pixels, as the model lays its dialogs out.
SRect DialogUnitsToPixels(SFontDesc const& font, SRect const& rect);

// The template of a resource, texts looked up through the model's resource source; false
// when the source has no such template or it names an unknown control kind.
bool LoadDialogTemplate(CWinModel const& model, unsigned int uiId, SDialogTemplate& tmpl);
