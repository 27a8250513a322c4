// The window layer's vocabulary: handles, messages, style bits, key codes and command ids.
// Message numbers and bits keep the values of the window system the desktop program was
// written for, because the program's own code tests ranges of them (application messages
// above 0x400, registered messages from 0xC001) and stores some in settings; the names are
// ours. Only what some component relies on is listed; a new control kind adds its own.
#pragma once

#include <cstdint>
#include <string>

using TWndHandle = std::uint32_t; // 0: no window; never reused within a model
using TWParam = std::uintptr_t;
using TLParam = std::intptr_t;
using TLResult = std::intptr_t;
using TColorRef = std::uint32_t;   // 0x00BBGGRR
using TFontHandle = std::uint32_t; // index + 1 into the model's fonts; 0: the system font

struct SPoint
{
    int m_x = 0;
    int m_y = 0;
    bool operator==(SPoint const&) const = default;
};

struct SRect
{
    int m_left = 0;
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;

    int Width() const { return m_right - m_left; }
    int Height() const { return m_bottom - m_top; }
    bool IsEmpty() const { return Width() <= 0 || Height() <= 0; }
    bool operator==(SRect const&) const = default;
};

struct SMessage
{
    TWndHandle m_hWnd = 0;
    unsigned int m_uMsg = 0;
    TWParam m_wParam = 0;
    TLParam m_lParam = 0;
};

inline constexpr TColorRef MakeRgb(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
inline constexpr TWParam MakeWParam(unsigned lo, unsigned hi)
{
    return static_cast<TWParam>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16));
}
inline constexpr unsigned LowWord(std::uintptr_t v)
{
    return static_cast<unsigned>(v & 0xFFFF);
}
inline constexpr unsigned HighWord(std::uintptr_t v)
{
    return static_cast<unsigned>((v >> 16) & 0xFFFF);
}

enum EWinMessage : unsigned int
{
    eWmNull = 0x0000,
    eWmCreate = 0x0001,
    eWmDestroy = 0x0002,
    eWmMove = 0x0003,
    eWmSize = 0x0005,
    eWmActivate = 0x0006,
    eWmSetFocus = 0x0007,
    eWmKillFocus = 0x0008,
    eWmEnable = 0x000A,
    eWmSetRedraw = 0x000B,
    eWmSetText = 0x000C, // lParam: wchar_t const*
    eWmGetTextLength = 0x000E,
    eWmPaint = 0x000F,
    eWmClose = 0x0010,
    eWmShowWindow = 0x0018,
    eWmCancelMode = 0x001F, // a control lets go of the mouse capture and its menus
    eWmSetFont = 0x0030,    // wParam: font handle
    eWmGetFont = 0x0031,
    eWmGetMinMaxInfo = 0x0024,
    eWmDrawItem = 0x002B,    // lParam: SDrawItem* (winlistbase.h)
    eWmMeasureItem = 0x002C, // lParam: SMeasureItem*
    eWmVKeyToItem = 0x002E,  // wParam: key | caret << 16; answer -2: done, else the default
    eWmNotify = 0x004E,      // wParam: control id; lParam: SNmHdr* or a record that starts so
    eWmHelp = 0x0053,        // a request for help (F1)
    eWmNcDestroy = 0x0082,
    eWmGetDlgCode = 0x0087,
    eWmKeyDown = 0x0100,
    eWmKeyUp = 0x0101,
    eWmChar = 0x0102,
    eWmSysKeyDown = 0x0104,
    eWmSysKeyUp = 0x0105,
    eWmSysChar = 0x0106,
    eWmInitDialog = 0x0110, // wParam: the first tab item; answer non-zero to focus it
    eWmCommand = 0x0111,    // wParam: id | code << 16; lParam: the control's handle
    eWmSysCommand = 0x0112,
    eWmTimer = 0x0113,
    // Menus: eWmInitMenu (wParam: the CMenu*) when a menu bar is first opened,
    // eWmInitMenuPopup (wParam: the pop-up's CMenu*; lParam: its index | system menu << 16)
    // before a pop-up shows, eWmMenuSelect (wParam: item | EMenuSelect flags << 16; lParam:
    // the CMenu* it lies in) as an item is selected; flags 0xFFFF with lParam 0: the menu
    // closed.
    eWmInitMenu = 0x0116,
    eWmInitMenuPopup = 0x0117,
    eWmMenuSelect = 0x011F,
    eWmCtlColor = 0x0133,    // lParam: SCtlColor*, filled by who answers 1
    eWmMouseMove = 0x0200,   // mouse messages: lParam x | y << 16 in client coordinates
    eWmLButtonDown = 0x0201, // wParam: the keys held (EMouseKeys)
    eWmLButtonUp = 0x0202,
    eWmLButtonDblClk = 0x0203,
    eWmRButtonDown = 0x0204,
    eWmRButtonUp = 0x0205,
    eWmMouseWheel = 0x020A, // wParam: keys | delta << 16 (120 a notch, away from the user > 0)
    eWmMouseLeave = 0x02A3, // the pointer left a window that asked (TrackMouseLeave)
    eWmCopy = 0x0301,       // an edit's selection to the clipboard; a password edit gives nothing
    eWmPaste = 0x0302,
    eWmUser = 0x0400,
    eWmReflect = 0x2000, // + the message: a notification handed back to the control itself
    eWmApp = 0x8000,

    // Edit controls.
    eEmGetSel = 0x00B0, // answer: start | end << 16
    eEmSetSel = 0x00B1, // wParam start, lParam end (-1: to the end; start -1: no selection)
    eEmScrollCaret = 0x00B7,
    eEmReplaceSel = 0x00C2, // lParam: wchar_t const*
    eEmLimitText = 0x00C5,  // wParam: characters, 0 = the largest
    eEmGetLimitText = 0x00D5,
    eEmSetReadOnly = 0x00CF,

    // Buttons: the check state (EButtonCheck), the state with the pressed and focus bits,
    // and the image (wParam: EImageType; lParam: the icon handle; answer: the one before).
    eBmGetCheck = 0x00F0,
    eBmSetCheck = 0x00F1, // wParam: EButtonCheck
    eBmGetState = 0x00F2,
    eBmClick = 0x00F5,
    eBmGetImage = 0x00F6,
    eBmSetImage = 0x00F7,

    // Dialogs.
    eDmGetDefId = eWmUser + 0, // answer: id | 0x534B << 16

    // Status bars: one simple part (255) is all the model keeps.
    eSbSimple = eWmUser + 9,
    eSbSetText = eWmUser + 11 // wParam: part; lParam: wchar_t const*
};

// Notification codes, in the high word of eWmCommand's wParam; a menu's command comes with
// 0, an accelerator's with 1.
enum EWinNotify : unsigned int
{
    eBnClicked = 0,
    eCmdMenu = 0,
    eCmdAccelerator = 1,
    eEnChange = 0x0300
};

// Style bits (window, then edit, button and static kinds).
inline constexpr std::uint32_t eWsPopup = 0x80000000;
inline constexpr std::uint32_t eWsChild = 0x40000000;
inline constexpr std::uint32_t eWsVisible = 0x10000000;
inline constexpr std::uint32_t eWsDisabled = 0x08000000;
inline constexpr std::uint32_t eWsCaption = 0x00C00000;
inline constexpr std::uint32_t eWsBorder = 0x00800000;
inline constexpr std::uint32_t eWsVScroll = 0x00200000;
inline constexpr std::uint32_t eWsSysMenu = 0x00080000;
inline constexpr std::uint32_t eWsGroup = 0x00020000;
inline constexpr std::uint32_t eWsTabStop = 0x00010000;

inline constexpr std::uint32_t eWsExTopMost = 0x00000008;
inline constexpr std::uint32_t eWsExClientEdge = 0x00000200;

inline constexpr std::uint32_t eEsCenter = 0x0001;
inline constexpr std::uint32_t eEsRight = 0x0002; // single-line: the text at the right end
inline constexpr std::uint32_t eEsMultiline = 0x0004;
inline constexpr std::uint32_t eEsUppercase = 0x0008;
inline constexpr std::uint32_t eEsLowercase = 0x0010;
inline constexpr std::uint32_t eEsPassword =
    0x0020; // single-line: drawn as bullets, never copied out
inline constexpr wchar_t s_cPasswordBullet = L'\u25CF';
inline constexpr std::uint32_t eEsAutoHScroll = 0x0080;
inline constexpr std::uint32_t eEsReadOnly = 0x0800;
inline constexpr std::uint32_t eEsWantReturn = 0x1000;

inline constexpr std::uint32_t eBsTypeMask = 0x000F;
inline constexpr std::uint32_t eBsPushButton = 0x0000;
inline constexpr std::uint32_t eBsDefPushButton = 0x0001;
inline constexpr std::uint32_t eBsCheckBox = 0x0002;
inline constexpr std::uint32_t eBsAutoCheckBox = 0x0003;
inline constexpr std::uint32_t eBsRadioButton = 0x0004;
inline constexpr std::uint32_t eBsAutoRadioButton = 0x0009;
inline constexpr std::uint32_t eBsIcon = 0x0040; // the image in place of the text

inline constexpr std::uint32_t eSsCenter = 0x0001;
inline constexpr std::uint32_t eSsRight = 0x0002;
inline constexpr std::uint32_t eSsNoPrefix = 0x0080;

// A button's check state (eBmGetCheck, eBmSetCheck) and the bits eBmGetState adds.
enum EButtonCheck : unsigned int
{
    eBstUnchecked = 0x0,
    eBstChecked = 0x1,
    eBstIndeterminate = 0x2,
    eBstPushed = 0x4,
    eBstFocus = 0x8
};

// The image kinds of eBmSetImage; the model keeps icons only.
enum EImageType : unsigned int
{
    eImageBitmap = 0,
    eImageIcon = 1
};
using TIconHandle = std::uint32_t; // 0: none (winbuttons.h: LoadIconResource)

// Answers of eWmGetDlgCode.
enum EDlgCode : unsigned int
{
    eDlgcWantArrows = 0x0001,
    eDlgcWantTab = 0x0002,
    eDlgcWantAllKeys = 0x0004,
    eDlgcHasSetSel = 0x0008,
    eDlgcDefPushButton = 0x0010,
    eDlgcUndefPushButton = 0x0020,
    eDlgcRadioButton = 0x0040,
    eDlgcWantChars = 0x0080,
    eDlgcStatic = 0x0100,
    eDlgcButton = 0x2000
};

enum EVirtualKey : unsigned int
{
    eVkBack = 0x08,
    eVkTab = 0x09,
    eVkReturn = 0x0D,
    eVkShift = 0x10,
    eVkControl = 0x11,
    eVkMenu = 0x12, // Alt
    eVkEscape = 0x1B,
    eVkSpace = 0x20,
    eVkPrior = 0x21, // Page Up
    eVkNext = 0x22,  // Page Down
    eVkEnd = 0x23,
    eVkHome = 0x24,
    eVkLeft = 0x25,
    eVkUp = 0x26,
    eVkRight = 0x27,
    eVkDown = 0x28,
    eVkDelete = 0x2E,
    eVkF1 = 0x70,
    eVkF2 = 0x71,
    eVkF4 = 0x73,
    eVkF6 = 0x75,
    eVkF10 = 0x79
};

// Dialog and message-box results, and the command ids of OK and Cancel buttons.
enum EDialogResult : int
{
    eIdOk = 1,
    eIdCancel = 2,
    eIdAbort = 3,
    eIdYes = 6,
    eIdNo = 7
};

enum EMessageBoxType : unsigned int
{
    eMbOk = 0x0,
    eMbOkCancel = 0x1,
    eMbYesNoCancel = 0x3,
    eMbYesNo = 0x4,
    eMbTypeMask = 0xF,
    eMbIconError = 0x10,
    eMbIconQuestion = 0x20,
    eMbIconWarning = 0x30,
    eMbIconInformation = 0x40
};

enum ESysCommand : unsigned int
{
    eScMove = 0xF010,
    eScMinimize = 0xF020,
    eScMaximize = 0xF030,
    eScNextWindow = 0xF040,
    eScPrevWindow = 0xF050,
    eScClose = 0xF060,
    eScKeyMenu = 0xF100, // lParam: the character of Alt+key; 0 for F10 or Alt alone
    eScRestore = 0xF120,
    eScCommandMask = 0xFFF0 // the low four bits are the window system's own
};

// Mouse, non-client areas, scroll bars and MDI frames. Mouse messages carry the client
// point (x | y << 16) and the held keys (EMouseKeys); non-client ones the hit code
// (EHitTest) and the screen point; the wheel the keys | delta << 16 and the screen point.
enum EWinMouseMessage : unsigned int
{
    eWmEraseBkgnd = 0x0014, // wParam: IDeviceContext*; answer non-zero when it filled
    eWmNcActivate = 0x0086, // wParam: active
    eWmNcMouseMove = 0x00A0,
    eWmNcLButtonDown = 0x00A1,
    eWmNcLButtonUp = 0x00A2,
    eWmNcLButtonDblClk = 0x00A3,
    eWmHScroll = 0x0114, // wParam: EScrollCode | position << 16; lParam: 0 (the own bar)
    eWmVScroll = 0x0115,
    // To an MDI client (wParam: the child) and, for eWmMdiActivate, to the children
    // themselves (wParam: the one deactivated, lParam: the one activated).
    eWmMdiCreate = 0x0220, // lParam: SCreateParams const*; answer: the child
    eWmMdiDestroy = 0x0221,
    eWmMdiActivate = 0x0222,
    eWmMdiRestore = 0x0223,
    eWmMdiNext = 0x0224, // lParam: non-zero for the previous child
    eWmMdiMaximize = 0x0225,
    eWmMdiGetActive = 0x0229 // lParam: bool*, set when the child is maximised
};

// A point in a message's lParam: x in the low word, y in the high, each signed.
inline constexpr TLParam MakePointLParam(SPoint pt)
{
    return static_cast<TLParam>(
        MakeWParam(static_cast<unsigned>(pt.m_x), static_cast<unsigned>(pt.m_y)));
}
inline constexpr SPoint PointFromLParam(TLParam l)
{
    auto const u = static_cast<std::uintptr_t>(l);
    return SPoint{static_cast<std::int16_t>(LowWord(u)), static_cast<std::int16_t>(HighWord(u))};
}

enum EMouseKeys : unsigned int
{
    eMkLButton = 0x0001,
    eMkRButton = 0x0002,
    eMkShift = 0x0004,
    eMkControl = 0x0008
};

enum EHitTest : int
{
    eHtNowhere = 0,
    eHtClient = 1,
    eHtCaption = 2,
    eHtHScroll = 6,
    eHtVScroll = 7,
    eHtMinButton = 8,
    eHtMaxButton = 9,
    eHtClose = 20
};

enum EScrollCode : unsigned int
{
    eSbLineUp = 0,
    eSbLineDown = 1,
    eSbPageUp = 2,
    eSbPageDown = 3,
    eSbThumbPosition = 4,
    eSbThumbTrack = 5,
    eSbTop = 6,
    eSbBottom = 7,
    eSbEndScroll = 8
};

enum EScrollBar : int
{
    eSbHorz = 0,
    eSbVert = 1
};

// One scroll bar: the range min..max, the page (the part in view) and the position, which
// runs from min to max - page + 1. A bar is shown while its range is larger than the page.
struct SScrollInfo
{
    int m_iMin = 0;
    int m_iMax = 0;
    int m_iPage = 0;
    int m_iPos = 0;
    int m_iLine = 1; // pixels of one line step (arrows, the wheel)
    bool operator==(SScrollInfo const&) const = default;
};

// The system colours and metrics that drawing code asks for, indexed as the window system
// indexes them, with the values of its standard scheme (the model has no other).
enum ESysColor : int
{
    eColorWindow = 5,
    eColorWindowText = 8,
    eColorHighlight = 13,
    eColorHighlightText = 14,
    eColorBtnFace = 15,
    eColorBtnShadow = 16,
    eColorBtnHighlight = 20,
    eColor3dDkShadow = 21
};
inline constexpr TColorRef GetSysColor(int iIndex)
{
    switch (iIndex)
    {
    case eColorWindow:
    case eColorHighlightText:
    case eColorBtnHighlight:
        return 0xFFFFFF;
    case eColorHighlight:
        return 0xD77800;
    case eColorBtnFace:
        return 0xF0F0F0;
    case eColorBtnShadow:
        return 0xA0A0A0;
    case eColor3dDkShadow:
        return 0x696969;
    default:
        return 0;
    }
}
enum ESysMetric : int
{
    eSmCxFrame = 32,
    eSmCyFrame = 33,
    eSmCxEdge = 45,
    eSmCyEdge = 46
};
inline constexpr int GetSystemMetrics(int iIndex)
{
    return iIndex == eSmCxFrame || iIndex == eSmCyFrame ? 4
           : iIndex == eSmCxEdge || iIndex == eSmCyEdge ? 2
                                                        : 0;
}

inline constexpr int s_iWheelDelta = 120; // one notch of the wheel
inline constexpr int s_iWheelLines = 3;   // lines scrolled by one notch

inline constexpr std::uint32_t eWsMinimize = 0x20000000;
inline constexpr std::uint32_t eWsMaximize = 0x01000000;
inline constexpr std::uint32_t eWsHScroll = 0x00100000;
inline constexpr std::uint32_t eWsThickFrame = 0x00040000;
inline constexpr std::uint32_t eWsMinimizeBox = 0x00020000; // with a caption
inline constexpr std::uint32_t eWsMaximizeBox = 0x00010000; // with a caption
inline constexpr std::uint32_t eWsExMdiChild = 0x00000040;

// Message-box flags beyond the type and the icon.
inline constexpr unsigned int eMbSetForeground = 0x00010000;
inline constexpr unsigned int eMbTopMost = 0x00040000;

// The flags of eWmMenuSelect's high word.
enum EMenuSelect : unsigned int
{
    eMfGrayed = 0x0001,
    eMfDisabled = 0x0002,
    eMfChecked = 0x0008,
    eMfPopup = 0x0010,
    eMfSysMenu = 0x2000,
    eMfClosed = 0xFFFF // with lParam 0: the menu closed
};

// One key of a window's accelerator table: the key (a virtual key; letters and digits as
// their capitals) with the modifiers that must be held, and the command it gives.
struct SAccelerator
{
    unsigned int m_uKey = 0;
    bool m_fControl = false;
    bool m_fShift = false;
    bool m_fAlt = false;
    unsigned int m_uCommand = 0;
};

// Bit 29 of a key message's lParam: Alt was held.
inline constexpr TLParam s_lAltFlag = TLParam(1) << 29;

inline constexpr TColorRef s_crButtonFace = 0x00F0F0F0; // the system's button-face colour
inline constexpr TColorRef s_crWindow = 0x00FFFFFF;

struct SMinMaxInfo
{
    SPoint m_ptMinTrackSize;
    SPoint m_ptMaxTrackSize;
};

// Filled by the window that answers eWmReflect + eWmCtlColor with 1: how its background and
// text are painted.
struct SCtlColor
{
    TColorRef m_crBackground = s_crWindow;
    TColorRef m_crText = 0;
    bool m_fTransparentText = false; // text drawn without its own background
};

// The name of a message for sequence listings ("WM_CHAR" style names of our own), or its
// number in hex.
std::string MessageName(unsigned int uMsg);
