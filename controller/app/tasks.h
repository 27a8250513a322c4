// The entry functions of the controller's child processes. Each runs for the life of its
// process and never returns.
//
// For now the console, chain and control processes are the least that lets the controller
// start and stop as a whole: the chain process reports every slot present and releases the
// status blocks, the console process takes in its signals, and each control process binds
// its set-up options to the shared block, logs its start, keeps its module proxy, claims its
// slot's screen and reads its key pipe.
#pragma once

#include "taskdata.h"

// The console process's exit status when, on a PC run, it could not open the desktop
// link's discovery or listening socket; main then ends the controller as a failed start.
inline constexpr int g_iConsoleStartupFailed = 3;

void TaskUI(STaskUIData const* psSlots, unsigned short uiCount);
void TaskChain(STaskChainModule const* psSlots, STaskControlData const& sFirst, int iCount,
               int iMainPid, int iConsolePid);
void TaskControl(STaskControlData const& sSlot, int iConsolePid);
