// Codes and sources of the records in a module's log rings, as the desktop program reads
// them. The analyzer's own message codes (1-11) join ELogMessage with the analyzer's log
// handler; the codes here are those the script steps and the control process write.
#pragma once

#include <cstdint>

enum ELogMessage : std::uint16_t
{
    eLogControllerStart = 0,    // with source 6, no values
    eLogRepeatLimit = 12,       // repeat count, last slope
    eLogStableByRepeat = 13,    // slope, 0
    eLogPressureWaitStart = 14, // pressure, 0
    eLogPressureWaitEnd = 15,   // pressure, 0
    eLogPressureWaitTimeout = 16,
    eLogPressureStable = 17, // pressure, rate per minute
    eLogStepReached = 18,    // step number as one u32
    eLogSuspended = 19,
    eLogResumed = 20,
    eLogCancelled = 21
};

enum ELogSource : std::uint16_t
{
    eLogSourceScript = 1,
    eLogSourceControllerStart = 6,
    eLogSourceFrontEnd = 7
};
