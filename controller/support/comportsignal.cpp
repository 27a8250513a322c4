#include "comportsignal.h"

#include <csignal>

int COMPortSignal()
{
    return SIGRTMIN + 2;
}
