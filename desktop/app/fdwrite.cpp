/*
 * Pushes a buffer through write in a loop, moving past whatever each call accepted.
 */
#include "fdwrite.h"

#include <unistd.h>

#include <cerrno>

bool WriteAllToFd(int iFd, char const* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const iDone = ::write(iFd, p, n);
        if (iDone < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying it could loop forever.
        if (iDone <= 0)
            return false;
        p += iDone;
        n -= static_cast<std::size_t>(iDone);
    }
    return true;
}
