#include "analysiswindows.h"

void InstallAnalysisWindows() {}
