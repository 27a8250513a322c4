// The edit with a browse button (kind eEditBrowse): an edit whose right end is a small
// button. Everything but the button is the edit: typing, selection, its notifications and
// colours. A press on the button hands the focus to the edit and holds the button down; the
// release on it asks for the browse action with eEbnBrowse through NotifyParent, so the
// field behind the control (which hooks it) hears of it first, as the reflected
// eWmCommand, and only an unanswered request reaches the parent. What browsing does is the
// field's: the control only asks.
#pragma once

#include "winmodel.h"

class IDeviceContext;

// A notification code of ours: the browse button was clicked.
inline constexpr unsigned int eEbnBrowse = 0x0F01;

// The button's place in the control's client area: its right end, as wide as the control
// is high, never more than half the control.
SRect EditBrowseButtonRect(CWnd const& wnd);
// The rest of the client area, where the edit shows its text.
SRect EditBrowseEditRect(CWnd const& wnd);

// How the button looks (PaintWindow paints the edit part as any edit, then this).
void PaintEditBrowseButton(CWnd& wnd, IDeviceContext& dc);
