/*
 * Plays the far end of a connection for tests, with sockets that stay outside the NSocket table
 * and so post no messages. Waiting is done by poll() before a read or accept, so a silent peer
 * ends in an empty result rather than a hang. PumpUntil drives the side under test by alternating
 * NSocket::Poll with the model's queue.
 */
#include "loopback.h"

#include "netsocket.h"
#include "winmodel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace NLoopback
{
namespace
{
bool Readable(int iFd, int iWaitMs)
{
    pollfd fd{iFd, POLLIN, 0};
    return ::poll(&fd, 1, iWaitMs) > 0;
}

// Port 0 in the zeroed address lets the system pick a free port, which Port() reads back. A failed
// bind gives a CSocket holding -1.
CSocket Bound(int iType)
{
    CSocket s(::socket(AF_INET, iType | SOCK_CLOEXEC, 0));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(s.Fd(), reinterpret_cast<sockaddr const*>(&sa), sizeof(sa)) != 0)
        s.Reset();
    return s;
}
} // namespace

CSocket& CSocket::operator=(CSocket&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_iFd = other.m_iFd;
        other.m_iFd = -1;
    }
    return *this;
}

void CSocket::Reset()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
    m_iFd = -1;
}

std::uint16_t CSocket::Port() const
{
    return NSocket::LocalPort(m_iFd);
}

CSocket Tcp(bool fListen)
{
    CSocket s = Bound(SOCK_STREAM);
    if (fListen && s.Fd() >= 0 && ::listen(s.Fd(), 4) != 0)
        s.Reset();
    return s;
}

CSocket Udp()
{
    return Bound(SOCK_DGRAM);
}

CSocket Accept(CSocket const& listener, int iWaitMs)
{
    if (!Readable(listener.Fd(), iWaitMs))
        return CSocket();
    return CSocket(::accept4(listener.Fd(), nullptr, nullptr, SOCK_CLOEXEC));
}

// Empty stands for a timeout, an error and the peer's end alike.
std::string Receive(CSocket const& s, std::size_t n, int iWaitMs)
{
    std::string sData(n, '\0');
    if (!Readable(s.Fd(), iWaitMs))
        return std::string();
    ssize_t const r = ::recv(s.Fd(), sData.data(), n, MSG_DONTWAIT);
    sData.resize(r > 0 ? static_cast<std::size_t>(r) : 0);
    return sData;
}

// The wait starts anew for each part, so the total can exceed iWaitMs.
std::string ReceiveAll(CSocket const& s, std::size_t n, int iWaitMs)
{
    std::string sData;
    while (sData.size() < n)
    {
        std::string const sPart = Receive(s, n - sData.size(), iWaitMs);
        if (sPart.empty())
            break;
        sData += sPart;
    }
    return sData;
}

bool SendAll(CSocket const& s, std::string const& sData)
{
    std::size_t uiDone = 0;
    while (uiDone < sData.size())
    {
        ssize_t const r =
            ::send(s.Fd(), sData.data() + uiDone, sData.size() - uiDone, MSG_NOSIGNAL);
        if (r <= 0)
            return false;
        uiDone += static_cast<std::size_t>(r);
    }
    return true;
}

// Data still waiting is read and thrown away; a receive error counts as the end too.
bool SeesEnd(CSocket const& s, int iWaitMs)
{
    char ac[4096];
    while (Readable(s.Fd(), iWaitMs))
    {
        ssize_t const r = ::recv(s.Fd(), ac, sizeof(ac), MSG_DONTWAIT);
        if (r <= 0)
            return true;
    }
    return false;
}

// 5000 ms gives at most 500 rounds of up to 10 ms each; below 10 ms only the final check runs.
bool PumpUntil(CWinModel& model, std::function<bool()> const& fDone, int iWaitMs)
{
    for (int i = 0; i < iWaitMs / 10 && !fDone(); ++i)
    {
        NSocket::Poll(10);
        model.PumpMessages();
    }
    return fDone();
}
} // namespace NLoopback
