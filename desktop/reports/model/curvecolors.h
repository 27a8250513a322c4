// Colour helper of the report graphs: a colour with its channels moved towards their mean
// (factor below 1, a greyer colour) or apart (above 1).
#pragma once

#include "winbase.h"

TColorRef AdjustColorSaturation(TColorRef cr, float fFactor);
