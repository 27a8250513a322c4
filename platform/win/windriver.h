// SWinDriver: the table through which the window model tells a presentation backend what
// changed. Every entry may stay empty: the model then does without (the null driver of the
// tests is the empty table). A backend starts with the few entries it needs and grows; the
// model never waits for one. Calls come after the model's own state has changed, so the
// backend reads the window it is given and copies what it shows.
#pragma once

#include "winbase.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CWnd;
class CMenu;
class IDeviceContext;
struct SFontDesc;
struct SMessageBoxRequest;
struct SPicture;

struct SWinDriver
{
    // A window exists (children after their parent); it is about to go.
    std::function<void(CWnd const&)> m_fnCreated;
    std::function<void(CWnd const&)> m_fnDestroying;
    // Text, style (enabled, visible and the rest), place, or z-order among its siblings.
    std::function<void(CWnd const&)> m_fnTextChanged;
    std::function<void(CWnd const&)> m_fnStyleChanged;
    std::function<void(CWnd const&)> m_fnRectChanged;
    std::function<void(CWnd const&)> m_fnZOrderChanged;
    // The keyboard focus moved (either handle may be 0).
    std::function<void(TWndHandle hOld, TWndHandle hNew)> m_fnFocusChanged;
    // The window's look changed (colours, selection): paint it again.
    std::function<void(CWnd const&)> m_fnInvalidate;
    // A window's menu bar was set or one of its items changed.
    std::function<void(TWndHandle, CMenu const*)> m_fnMenuChanged;
    // The window's menu opened pop-up iIndex of its bar (the model has initialised it), or
    // closed (null, -1): show it below its item of the bar, or hide it.
    std::function<void(TWndHandle, CMenu const* pPopup, int iIndex)> m_fnMenuPopup;
    // The wait cursor came or went.
    std::function<void(bool fWait)> m_fnWaitCursor;
    // A window's cursor over its client area is now resource uiId (0: the arrow).
    std::function<void(TWndHandle, unsigned int uiId)> m_fnCursorChanged;
    // Shows a context menu at a screen point until a person chooses (the command) or closes
    // it (0).
    std::function<unsigned int(TWndHandle, CMenu const&, SPoint ptScreen)> m_fnTrackPopup;
    // A copy was made: the text goes on the system's clipboard as Unicode text.
    std::function<void(std::wstring const&)> m_fnClipboardText;
    // A copy of a picture: the metafile, a PNG of the same pixels and the text go on the
    // clipboard together.
    std::function<void(std::string const& sMetafile, SPicture const&, std::wstring const& sText)>
        m_fnClipboardPicture;
    // Draws into an image of that size (white first) and gives its pixels; false when the
    // backend has no images.
    std::function<bool(int iWidth, int iHeight, std::function<void(IDeviceContext&)> const&,
                       SPicture&)>
        m_fnRenderPicture;
    // Pixel width of a text; empty: the model's average-width estimate.
    std::function<int(SFontDesc const&, std::wstring const&)> m_fnMeasureText;
    // Shows a message box and answers it; empty, or an answer of 0: the model's own answer.
    std::function<int(SMessageBoxRequest const&)> m_fnMessageBox;
    // Called on any thread: the message box shown now, if any, closes unanswered (its
    // m_fnMessageBox answers 0). It must be safe on every thread.
    std::function<void()> m_fnEndMessageBox;
    // The font faces installed, for the font dialog; empty: a few the backends know.
    std::function<std::vector<std::wstring>()> m_fnListFontFaces;

    // Pictures and other threads.
    // A picture file's bytes decoded into pixels (any format the backend reads); false when
    // it cannot. Empty: nothing decodes.
    std::function<bool(std::string_view, SPicture&)> m_fnDecodePicture;
    // Called on any thread after a post from another thread: the wait for input ends, so that
    // the model's loop comes round and takes the post. It must be safe on every thread.
    std::function<void()> m_fnWake;
};
