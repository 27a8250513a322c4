// The entry functions of the controller's child processes. Each runs for the life of its
// process and never returns.
//
// The chain process counts the modules on the chain (updating their software where needed),
// serves each present one's proxy and marks the other slots absent; the console process runs
// the keypad, the display, the terminal and the desktop link for every slot; each control
// process runs its module's analyzer and dispatcher, or, on a slot without a module, only
// keeps its key pipe drained.
#pragma once

#include "taskdata.h"

// The console process's exit status when, on a PC run, it could not open the desktop
// link's discovery or listening socket; main then ends the controller as a failed start.
inline constexpr int g_iConsoleStartupFailed = 3;

void TaskUI(STaskUIData const* psSlots, unsigned short uiCount);
void TaskChain(STaskChainModule const* psSlots, STaskControlData const& sFirst, int iCount,
               int iMainPid, int iConsolePid);
void TaskControl(STaskControlData const& sSlot, int iConsolePid);
