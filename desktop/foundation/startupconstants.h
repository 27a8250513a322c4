// Constants every source file of the desktop program may include. Each file that includes
// this header gets its own copy, built at the start of that file's start-up code in this
// order; the registered message id is asked for again in every file and is the same in all.
// Also the one program-wide empty text.
#pragma once

#include "cstr.h"
#include "registeredmessage.h"

#include <vector>

// Where a function needs a list and the caller has none.
[[maybe_unused]] static std::vector<CStr> const s_asEmptyList;
[[maybe_unused]] static CStr const s_sDialogFontFace(L"Microsoft Sans Serif");
[[maybe_unused]] static CStr const s_sSeparatorText(L"-----");
[[maybe_unused]] static char const s_szModelText[] = "4175";
// Sent to a list box to move one of its entries.
[[maybe_unused]] static unsigned int const s_uiMoveListBoxEntryMessage =
    RegisterNamedMessage(L"WM_MOVELISTBOXENTRY");

// The empty text of the whole program, built by the start-up code of its own file.
extern CStr const g_sEmptyString;
