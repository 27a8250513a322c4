// The one rule for file names made from a text the program did not choose, such as a
// unit's serial number: whatever the text holds, the name stays one file in the folder
// meant for it.
#pragma once

#include "cstr.h"

// Separators ("/" and "\"), NUL and control characters become "_"; a text that is "." or
// ".." becomes "_". Other characters, the empty text among them, stay as they are.
CStr MakeSafeFileName(CStr const& sText);
