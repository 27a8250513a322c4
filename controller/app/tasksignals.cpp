#include "tasksignals.h"

volatile std::sig_atomic_t g_fIPCInitDoneFlag = 0;
volatile std::sig_atomic_t g_fTaskChainInitDone = 0;
volatile std::sig_atomic_t g_fCOMPortFree = 1;

void IPCInitDoneHandler(int)
{
    g_fIPCInitDoneFlag = 1;
}
void TaskChainInitDone(int)
{
    g_fTaskChainInitDone = 1;
}
void TaskCOMPort(int)
{
    g_fCOMPortFree = !g_fCOMPortFree;
}

bool InstallHandler(int iSignal, void (*pfnHandler)(int))
{
    struct sigaction sAction
    {
    };
    sAction.sa_handler = pfnHandler;
    sigemptyset(&sAction.sa_mask);
    sAction.sa_flags = SA_RESTART;
    return sigaction(iSignal, &sAction, nullptr) == 0;
}
