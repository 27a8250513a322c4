// Whole reads and writes on blocking sockets, for the link benchmarks' references.
#pragma once

#include <sys/socket.h>

#include <cstddef>

namespace NLinkBench
{
inline bool SendAll(int fd, unsigned char const* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const k = ::send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

inline bool RecvAll(int fd, unsigned char* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const k = ::recv(fd, p, n, 0);
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}
} // namespace NLinkBench
