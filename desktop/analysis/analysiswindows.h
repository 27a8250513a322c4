// Start-up of the analysis windows: installs into the instrument system the maker of every
// unit's three analysis controllers and the unit status view.
#pragma once

void InstallAnalysisWindows();
