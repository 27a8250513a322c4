// Start-up of the unit windows: installs into the instrument system the factories of its
// controllers and its scheduled starts, and the views the instrument and status windows
// show until the manual-control and status views of this model come.
#pragma once

#include "unitwindows.h"

void InstallInstrumentWindows();

// The content of a unit window that has no view of its own yet: the unit's title on the
// unit's colours.
TUnitViewFactory UnitTitleViewFactory();
