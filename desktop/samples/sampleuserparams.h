// The names of the user parameters of the sample document that is open, for the places that
// label values by them (the SPC catalogue names its variables 105-107 so). The sample
// documents install the source at start-up; without one no sample is open.
#pragma once

#include "cstr.h"

#include <functional>

// The name of user parameter uiIndex (0, 1 or 2) of the open sample; empty when none is open.
using TOpenSampleUserParameterName = std::function<CStr(unsigned int uiIndex)>;

// Empty: no sample is open.
void SetOpenSampleUserParameterSource(TOpenSampleUserParameterName source);
// Empty when no sample is open or the index is past the three parameters.
CStr GetOpenSampleUserParameterName(unsigned int uiIndex);
