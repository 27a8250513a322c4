// A second file that includes the start-up constants: its copies, for comparison.
#include "startupconstants.h"

CStr const* OtherFileSeparatorText()
{
    return &s_sSeparatorText;
}

unsigned int OtherFileMoveListBoxEntryMessage()
{
    return s_uiMoveListBoxEntryMessage;
}
