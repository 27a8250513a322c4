#include "startupconstants.h"

CStr const g_sEmptyString;
