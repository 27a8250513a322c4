#include "linkpeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

namespace NLinkPeer
{
namespace
{
sockaddr_in MakeAddress(std::string const& sAddress, std::uint16_t uiPort)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uiPort);
    inet_pton(AF_INET, sAddress.c_str(), &addr.sin_addr);
    return addr;
}

int ConnectTo(std::string const& sAddress, std::uint16_t uiPort, char const* pszLocal)
{
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (pszLocal)
    {
        sockaddr_in const local = MakeAddress(pszLocal, 0);
        if (::bind(fd, reinterpret_cast<sockaddr const*>(&local), sizeof local) != 0)
        {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in const addr = MakeAddress(sAddress, uiPort);
    if (::connect(fd, reinterpret_cast<sockaddr const*>(&addr), sizeof addr) != 0)
    {
        ::close(fd);
        return -1;
    }
    int iOn = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof iOn);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}
} // namespace

std::string PeerAddress(CPcSettings const& settings)
{
    return settings.ListenAddress() == "0.0.0.0" ? std::string("127.0.0.1")
                                                 : settings.ListenAddress();
}

// ---- client physical layer ----

bool CCommPhysicalTCPClient::Connect(std::string const& sAddress, std::uint16_t uiPort,
                                     char const* pszLocal)
{
    Close();
    m_iSocket = ConnectTo(sAddress, uiPort, pszLocal);
    return m_iSocket >= 0;
}

void CCommPhysicalTCPClient::Close()
{
    if (m_iSocket >= 0)
        ::close(m_iSocket);
    m_iSocket = -1;
    m_Out.clear();
    m_In.clear();
    m_fOwned = false;
    m_uiOwnedEnd = 0;
}

void CCommPhysicalTCPClient::Send(char const* p1, int n1, char const* p2, int n2, char const* p3,
                                  int n3)
{
    if (m_fOwned)
        ResetSend();
    // The frame is laid out at the end of the byte queue itself.
    std::size_t const uiStart = m_Out.size();
    m_Out.resize(uiStart + 2);
    // As bytes of the queue's own type, so that each piece goes in one copy.
    for (auto const& [p, n] : {std::pair{p1, n1}, std::pair{p2, n2}, std::pair{p3, n3}})
        if (p && n > 0)
        {
            auto const* pub = reinterpret_cast<unsigned char const*>(p);
            m_Out.insert(m_Out.end(), pub, pub + n);
        }
    std::size_t const uiFrame = m_Out.size() - uiStart;
    m_Out[uiStart] = static_cast<unsigned char>(uiFrame & 0xFF);
    m_Out[uiStart + 1] = static_cast<unsigned char>(uiFrame >> 8);
    if (m_fRecordFrames)
        m_aFramesSent.emplace_back(m_Out.begin() + static_cast<std::ptrdiff_t>(uiStart),
                                   m_Out.end());
    // Held: sent with the rest of the data link's pass, up to a batch of 32 KB.
    if (m_fHold && m_iSocket >= 0 && m_Out.size() < 32768)
    {
        NotifyDataSent();
        return;
    }
    m_fOwned = true;
    m_uiOwnedEnd = m_Out.size();
    m_uiOwnedSize = uiFrame;
    Flush();
}

void CCommPhysicalTCPClient::ResetSend()
{
    if (!m_fOwned)
        return;
    m_fOwned = false;
    // Not a byte of it written yet: it goes; otherwise it is finished quietly.
    if (m_Out.size() == m_uiOwnedEnd && m_uiOwnedEnd >= m_uiOwnedSize)
        m_Out.resize(m_uiOwnedEnd - m_uiOwnedSize);
}

void CCommPhysicalTCPClient::HoldSends(bool fHold)
{
    m_fHold = fHold;
    if (!fHold)
        Flush();
}

void CCommPhysicalTCPClient::Flush()
{
    if (m_iSocket < 0)
        return;
    while (!m_Out.empty())
    {
        ssize_t const k =
            ::send(m_iSocket, m_Out.data(), m_Out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (k <= 0)
        {
            Close();
            return;
        }
        m_Out.erase(m_Out.begin(), m_Out.begin() + k);
        m_uiOwnedEnd -= std::min<std::size_t>(m_uiOwnedEnd, static_cast<std::size_t>(k));
    }
    if (m_fOwned && m_uiOwnedEnd == 0)
    {
        m_fOwned = false;
        NotifyDataSent();
    }
}

void CCommPhysicalTCPClient::Recieve()
{
    for (;;)
    {
        unsigned char aub[8192];
        ssize_t const k = ::recv(m_iSocket, aub, sizeof aub, MSG_DONTWAIT);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (k <= 0)
        {
            Close();
            return;
        }
        m_In.insert(m_In.end(), aub, aub + k);
        // A short read took all there was: asking again would only hear "nothing yet",
        // one system call per message for nothing; the next select shows anything newer.
        if (static_cast<std::size_t>(k) < sizeof aub)
            break;
    }
    Deliver();
}

void CCommPhysicalTCPClient::Deliver()
{
    std::size_t uiPos = 0;
    while (m_iSocket >= 0 && m_In.size() - uiPos >= 2)
    {
        std::size_t const uiFrame = m_In[uiPos] | (m_In[uiPos + 1] << 8);
        if (uiFrame < 2 || uiFrame - 2 > eBufferSize)
        {
            ++m_iBadFrames;
            Close();
            return;
        }
        if (m_In.size() - uiPos < uiFrame)
            break;
        char* pSlot = GetRecieveBuff();
        if (!pSlot)
            break; // held until the link frees a slot
        std::memcpy(pSlot, m_In.data() + uiPos + 2, uiFrame - 2);
        uiPos += uiFrame;
        NotifyDataAvailable(static_cast<int>(uiFrame - 2));
    }
    if (m_iSocket >= 0)
        m_In.erase(m_In.begin(), m_In.begin() + static_cast<std::ptrdiff_t>(uiPos));
}

void CCommPhysicalTCPClient::AddToSets(fd_set* pRead, fd_set* pWrite, int& iMaxFd) const
{
    if (m_iSocket < 0)
        return;
    FD_SET(m_iSocket, pRead);
    if (!m_Out.empty())
        FD_SET(m_iSocket, pWrite);
    iMaxFd = std::max(iMaxFd, m_iSocket);
}

void CCommPhysicalTCPClient::CheckSets(fd_set const* pRead, fd_set const* pWrite)
{
    int const fd = m_iSocket;
    if (fd < 0)
        return;
    if (FD_ISSET(fd, pRead))
        Recieve();
    else if (!m_In.empty())
        Deliver();
    if (m_iSocket == fd && FD_ISSET(fd, pWrite))
        Flush();
}

// ---- the peer ----

CLinkPeer::CLinkPeer(CPcSettings const& settings)
    : m_Settings(settings), m_Link(&m_Physical), m_Monitor(&m_Link)
{
    for (int i = 0; i < ciChannels; ++i)
        m_apChannels[i] = std::make_unique<NLinkTest::CRecordingChannel>(&m_Link, i);
}

bool CLinkPeer::SendDatagram(CCommTCPBase::SInstrumentIPAddr const& datagram) const
{
    TBytes bytes(CCommTCPBase::SInstrumentIPAddr::eSize);
    datagram.Encode(bytes.data());
    return SendDatagramBytes(bytes);
}

bool CLinkPeer::SendDatagramBytes(TBytes const& bytes) const
{
    int const fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Unicast to the controller's own address: a test never broadcasts.
    sockaddr_in const local = MakeAddress(PeerAddress(m_Settings), 0);
    sockaddr_in const to = MakeAddress(PeerAddress(m_Settings), m_Settings.DiscoveryPort());
    bool const fOk =
        ::bind(fd, reinterpret_cast<sockaddr const*>(&local), sizeof local) == 0 &&
        ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr const*>(&to),
                 sizeof to) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    return fOk;
}

bool CLinkPeer::Connect(char const* pszLocal)
{
    return m_Physical.Connect(PeerAddress(m_Settings), m_Settings.LinkPort(), pszLocal);
}

// ---- the loop ----

void CLinkLoop::Step(unsigned ulWaitMs)
{
    fd_set setRead, setWrite, setExcept;
    FD_ZERO(&setRead);
    FD_ZERO(&setWrite);
    FD_ZERO(&setExcept);
    int iMax = -1;
    for (CCommPhysicalTCP* p : m_vpServers)
    {
        p->InitFDSet(&setRead, &setWrite, &setExcept);
        iMax = p->MaxFD(iMax);
    }
    for (CCommPhysicalTCPClient* p : m_vpClients)
        p->AddToSets(&setRead, &setWrite, iMax);
    timeval tv{0, static_cast<suseconds_t>(ulWaitMs) * 1000};
    int const n = ::select(iMax + 1, &setRead, &setWrite, &setExcept, &tv);
    if (n < 0)
    {
        FD_ZERO(&setRead);
        FD_ZERO(&setWrite);
    }
    for (CCommPhysicalTCP* p : m_vpServers)
    {
        if (n > 0)
            p->CheckFDActivity(&setRead, &setWrite, &setExcept);
        p->CheckIdle();
    }
    for (CCommPhysicalTCPClient* p : m_vpClients)
        p->CheckSets(&setRead, &setWrite);
}

bool CLinkLoop::RunUntil(std::function<bool()> const& fnDone, unsigned uiMaxSteps,
                         unsigned ulWaitMs)
{
    for (unsigned ui = 0; ui < uiMaxSteps; ++ui)
    {
        if (fnDone())
            return true;
        Step(ulWaitMs);
    }
    return fnDone();
}

void CLinkLoop::Run(unsigned uiSteps, unsigned ulWaitMs)
{
    for (unsigned ui = 0; ui < uiSteps; ++ui)
        Step(ulWaitMs);
}

// ---- plain sockets ----

CSocket& CSocket::operator=(CSocket&& other) noexcept
{
    if (this != &other)
    {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void CSocket::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CSocket CSocket::Connect(std::string const& sAddress, std::uint16_t uiPort, char const* pszLocal)
{
    return CSocket(ConnectTo(sAddress, uiPort, pszLocal));
}

bool CSocket::WriteAll(TBytes const& bytes) const
{
    std::size_t uiDone = 0;
    while (uiDone < bytes.size())
    {
        ssize_t const k = ::send(m_fd, bytes.data() + uiDone, bytes.size() - uiDone, MSG_NOSIGNAL);
        if (k < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (k <= 0)
            return false;
        uiDone += static_cast<std::size_t>(k);
    }
    return true;
}

TBytes CSocket::ReadAvailable() const
{
    TBytes out;
    for (;;)
    {
        unsigned char aub[8192];
        ssize_t const k = ::recv(m_fd, aub, sizeof aub, MSG_DONTWAIT);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            break;
        out.insert(out.end(), aub, aub + k);
    }
    return out;
}

bool CSocket::IsClosedByPeer() const
{
    unsigned char ub = 0;
    ssize_t const k = ::recv(m_fd, &ub, 1, MSG_DONTWAIT | MSG_PEEK);
    return k == 0 || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

namespace
{
// The port of 127.0.0.1 bound and let go again, 0 when it cannot be bound; port 0 asks
// the system for one.
std::uint16_t BindablePort(bool fUdp, std::uint16_t uiPort)
{
    int const fd = ::socket(AF_INET, (fUdp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    sockaddr_in addr = MakeAddress("127.0.0.1", uiPort);
    socklen_t uiLen = sizeof addr;
    std::uint16_t uiBound = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &uiLen) == 0)
        uiBound = ntohs(addr.sin_port);
    if (fd >= 0)
        ::close(fd);
    return uiBound;
}

// The lowest port that the system hands out by itself (to connections and binds to port 0).
unsigned FirstEphemeralPort()
{
    std::ifstream in("/proc/sys/net/ipv4/ip_local_port_range");
    unsigned uiFirst = 0;
    return in >> uiFirst ? uiFirst : 0;
}
} // namespace

std::uint16_t FreePort(bool fUdp)
{
    // Below the system's own range: a port it handed out could go to any other process's
    // connection before the caller binds it, which ends a controller's start-up.
    unsigned const uiEnd = FirstEphemeralPort();
    unsigned const uiBegin = 10000;
    if (uiEnd > uiBegin + 1000)
    {
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<unsigned> port(uiBegin, uiEnd - 1);
        for (int i = 0; i < 100; ++i)
            if (std::uint16_t const ui =
                    BindablePort(fUdp, static_cast<std::uint16_t>(port(random))))
                return ui;
    }
    return BindablePort(fUdp, 0);
}
} // namespace NLinkPeer
