/*
 * Moves bytes through pipe descriptors, with time limits on the reading side, and carries on when
 * a signal interrupts a call. The reading functions call WaitReadable before each read(), so the
 * limit applies to each gap between parts and not to the whole transfer; WriteAll has no limit.
 */
#include "pipeio.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

bool NPipeIO::WaitReadable(int iFd, int iMilliseconds)
{
    pollfd sPoll{iFd, POLLIN, 0};
    int iResult;
    while ((iResult = ::poll(&sPoll, 1, iMilliseconds)) < 0 && errno == EINTR)
    {
    }
    return iResult > 0;
}

bool NPipeIO::ReadWithin(int iFd, void* pBuffer, std::size_t n, int iMilliseconds)
{
    auto* const pub = static_cast<unsigned char*>(pBuffer);
    std::size_t nHave = 0;
    while (nHave < n)
    {
        if (!WaitReadable(iFd, iMilliseconds))
            return false;
        ssize_t const nRead = ::read(iFd, pub + nHave, n - nHave);
        if (nRead < 0 && errno == EINTR)
            continue;
        // A result of 0 means the writing end is closed. Bytes that came earlier stay in pBuffer,
        // but they are not a whole record.
        if (nRead <= 0)
            return false;
        nHave += static_cast<std::size_t>(nRead);
    }
    return true;
}

void NPipeIO::Drain(int iFd, int iMilliseconds)
{
    char ach[4096];
    while (WaitReadable(iFd, iMilliseconds))
    {
        ssize_t const nRead = ::read(iFd, ach, sizeof(ach));
        if (nRead == 0 || (nRead < 0 && errno != EINTR))
            return;
    }
}

bool NPipeIO::WriteAll(int iFd, void const* pBuffer, std::size_t n)
{
    auto const* const pub = static_cast<unsigned char const*>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < n)
    {
        ssize_t const nWritten = ::write(iFd, pub + nDone, n - nDone);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        nDone += static_cast<std::size_t>(nWritten);
    }
    return true;
}
