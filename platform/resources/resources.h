// The resource module of the desktop program: every text by its numeric id, compiled into
// the program from strings.txt by the build.
#pragma once

// The text of a string resource, or null when the module has no such id.
wchar_t const* FindResourceString(unsigned int uiId);
