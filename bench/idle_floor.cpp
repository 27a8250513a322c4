// The floor of an idle process on this machine: a loop that does nothing but wake from a
// select time-out N times a second, as the chain's queries and the simulator's answers
// wake the idle system. bench/idle_cpu.py runs it beside the system and reads its /proc/PID/stat.
//
//     idle_floor WAKEUPS_PER_SECOND
#include <sys/select.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    long const lRate = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
    long const lMicroseconds = lRate > 0 ? 1000000 / lRate : 10000;
    for (;;)
    {
        timeval tv{0, lMicroseconds};
        ::select(0, nullptr, nullptr, nullptr, &tv);
    }
}
