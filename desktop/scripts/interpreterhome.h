// The embedded interpreter's home folder (where its library lies), set once at start-up;
// the interpreter itself comes with the user-defined report scripts.
#pragma once

#include "cstr.h"

// Sets the home unless one is set already.
void SetInterpreterHome(CStr const& sFolder);
CStr const& GetInterpreterHome();
