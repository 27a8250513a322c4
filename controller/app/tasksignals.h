// The controller's signals and the flags their handlers set. Each process has its own
// copy of the flags; a handler only sets or toggles its flag, and the owning loop reads it
// with the signal blocked or after sigsuspend.
#pragma once

#include "comportsignal.h"

#include <csignal>

// Main: the chain process has brought the modules up.
extern volatile std::sig_atomic_t g_fIPCInitDoneFlag;
// Console: the chain process found at least one module.
extern volatile std::sig_atomic_t g_fTaskChainInitDone;
// Console: the serial terminal port is the console's (a control process borrows it for
// the processor test, signalling once before and once after).
extern volatile std::sig_atomic_t g_fCOMPortFree;

void IPCInitDoneHandler(int);
void TaskChainInitDone(int);
void TaskCOMPort(int);

// Installs a handler that interrupts no system call's restart; false when it failed.
bool InstallHandler(int iSignal, void (*pfnHandler)(int));
