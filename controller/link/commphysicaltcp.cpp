#include "commphysicaltcp.h"

#include "bootcontrol.h"
#include "debug.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace
{
constexpr int s_iBacklog = 5;
constexpr unsigned s_uiFramesPerCall = 64;

bool WouldBlock(int iErr)
{
    return iErr == EAGAIN || iErr == EWOULDBLOCK;
}

sockaddr_in ListenAddress(CPcSettings const& settings, std::uint16_t uiPort)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uiPort);
    if (inet_pton(AF_INET, settings.ListenAddress().c_str(), &addr.sin_addr) != 1)
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
    return addr;
}

// A descriptor beyond FD_SETSIZE cannot take part in select; it is given up at once.
int Usable(int fd)
{
    if (fd >= FD_SETSIZE)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

CCommPhysicalTCP::CCommPhysicalTCP(CPcSettings const& settings) : m_Settings(settings)
{
    InitListen();
}

CCommPhysicalTCP::~CCommPhysicalTCP()
{
    CloseSocket(m_iClientSocket);
    CloseSocket(m_iListenSocket);
    CloseSocket(m_iUdpSocket);
}

void CCommPhysicalTCP::CloseSocket(int& iSocket)
{
    if (iSocket >= 0)
        ::close(iSocket);
    iSocket = -1;
}

void CCommPhysicalTCP::InitListen()
{
    CloseSocket(m_iUdpSocket);
    CloseSocket(m_iListenSocket);

    // The server goes on without the socket; the line is all that tells why no datagram or
    // connection ever arrives.
    auto const fnFailed =
        [&](int& iSocket, char const* pszWhat, std::uint16_t uiPort, char const* pszCall, int iErr)
    {
        std::fprintf(stderr, "vtr_app: desktop link: %s port %u: %s failed: %s\n", pszWhat,
                     static_cast<unsigned>(uiPort), pszCall, std::strerror(iErr));
        CloseSocket(iSocket);
    };
    // A socket that select cannot take counts as none.
    auto const fnSocket = [&](int& iSocket, int iType, char const* pszWhat, std::uint16_t uiPort)
    {
        int const fd = ::socket(AF_INET, iType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            fnFailed(iSocket, pszWhat, uiPort, "socket", errno);
        else if ((iSocket = Usable(fd)) < 0)
            fnFailed(iSocket, pszWhat, uiPort, "socket", EMFILE);
        return iSocket >= 0;
    };
    auto const fnBind = [&](int& iSocket, char const* pszWhat, std::uint16_t uiPort)
    {
        sockaddr_in const addr = ListenAddress(m_Settings, uiPort);
        if (::bind(iSocket, reinterpret_cast<sockaddr const*>(&addr), sizeof addr) == 0)
            return true;
        fnFailed(iSocket, pszWhat, uiPort, "bind", errno);
        return false;
    };

    std::uint16_t const uiUdp = m_Settings.DiscoveryPort();
    if (fnSocket(m_iUdpSocket, SOCK_DGRAM, "discovery (UDP)", uiUdp))
        fnBind(m_iUdpSocket, "discovery (UDP)", uiUdp);
    std::uint16_t const uiTcp = m_Settings.LinkPort();
    if (fnSocket(m_iListenSocket, SOCK_STREAM, "connection (TCP)", uiTcp))
    {
        int iOn = 1;
        ::setsockopt(m_iListenSocket, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof iOn);
        if (fnBind(m_iListenSocket, "connection (TCP)", uiTcp) &&
            ::listen(m_iListenSocket, s_iBacklog) != 0)
            fnFailed(m_iListenSocket, "connection (TCP)", uiTcp, "listen", errno);
    }
}

void CCommPhysicalTCP::SetClock(TClock pfnClock)
{
    m_pfnClock = pfnClock;
}

std::uint64_t CCommPhysicalTCP::Now() const
{
    if (m_pfnClock)
        return m_pfnClock();
    // The idle limit is whole seconds: the coarse clock (a tick's resolution) is enough, and
    // it is read without the time counter, several times per message.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec / 1000000);
}

bool CCommPhysicalTCP::CheckIdle()
{
    unsigned int const uiIdle = m_Settings.LinkIdleSeconds();
    if (m_iClientSocket >= 0 && !CanRecieve())
        m_ullLastHeard = Now(); // not read while the slots are full: its silence is ours
    if (m_iClientSocket < 0 || uiIdle == 0)
        return false;
    std::uint64_t const ullNow = Now();
    std::uint64_t const ullLimit = std::uint64_t(uiIdle) * 1000u;
    // A frame is timed from its first byte: a byte now and then would otherwise hold the
    // one connection for good.
    bool const fFrameLate = m_uiRecievedCount > 0 && ullNow - m_ullFrameStart >= ullLimit;
    if (!fFrameLate && ullNow - m_ullLastHeard < ullLimit)
        return false;
    std::fprintf(stderr,
                 fFrameLate
                     ? "vtr_app: desktop link: a frame not complete in %u s, connection closed\n"
                     : "vtr_app: desktop link: nothing received for %u s, connection closed\n",
                 uiIdle);
    DropClient();
    return true;
}

int CCommPhysicalTCP::MaxFD(int n) const
{
    return std::max({n, m_iUdpSocket, m_iListenSocket, m_iClientSocket});
}

bool CCommPhysicalTCP::CanRecieve() const
{
    // A new frame is begun only when a slot is free for it.
    return m_uiRecievedCount > 0 || GetBufferState(GetWriteIndex()) == eFree;
}

void CCommPhysicalTCP::InitFDSet(fd_set* pRead, fd_set* pWrite, fd_set*) const
{
    if (m_iUdpSocket >= 0)
        FD_SET(m_iUdpSocket, pRead);
    if (m_iClientSocket >= 0)
    {
        if (CanRecieve())
            FD_SET(m_iClientSocket, pRead);
        // Frames already read wait for a slot, not for the socket: a writable socket brings
        // the loop back at once.
        if (m_uiSendPosition < m_uiSendLength || (HasStagedBytes() && CanRecieve()))
            FD_SET(m_iClientSocket, pWrite);
    }
    // A connection waits in the backlog until a datagram has named this instrument; watched
    // meanwhile, the listening socket would end every select at once.
    else if (m_iListenSocket >= 0 && m_fHandleBroadcast)
        FD_SET(m_iListenSocket, pRead);
}

void CCommPhysicalTCP::CheckFDActivity(fd_set const* pRead, fd_set const* pWrite, fd_set const*)
{
    if (m_iUdpSocket >= 0 && FD_ISSET(m_iUdpSocket, pRead))
    {
        int const iUdp = m_iUdpSocket;
        OnDatagram();
        if (m_iUdpSocket != iUdp || m_iUdpSocket < 0)
            return; // re-created after an address change: the sets are stale
    }
    if (m_iClientSocket < 0)
    {
        // A connection waits in the backlog until a datagram has named this instrument.
        if (m_iListenSocket >= 0 && FD_ISSET(m_iListenSocket, pRead) && m_fHandleBroadcast)
            OnAccept();
        return;
    }
    int const iClient = m_iClientSocket;
    if (FD_ISSET(iClient, pRead) || (HasStagedBytes() && CanRecieve()))
    {
        OnRecieveData();
        if (m_iClientSocket != iClient)
            return;
    }
    if (FD_ISSET(iClient, pWrite))
        OnSendData();
}

void CCommPhysicalTCP::OnDatagram()
{
    unsigned char aub[SInstrumentIPAddr::eSize + 1];
    sockaddr_in from{};
    socklen_t uiFrom = sizeof from;
    ssize_t const n = ::recvfrom(m_iUdpSocket, aub, sizeof aub, MSG_DONTWAIT | MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from), &uiFrom);
    SInstrumentIPAddr datagram;
    if (n < 0 || from.sin_family != AF_INET ||
        !datagram.Decode(aub, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof aub)))
        return;
    std::uint32_t const ulSender = ntohl(from.sin_addr.s_addr);
    bool fNamed = false;
    std::string sError;
    if (CBootControl::HandleBroadcast(datagram, ulSender, fNamed, m_Settings, &sError))
    {
        // A permission given under the old address does not carry over to the new one.
        m_fHandleBroadcast = false;
        InitListen();
        return;
    }
    if (!sError.empty())
    {
        m_sLastNetworkError = sError;
        std::fprintf(stderr, "vtr_app: %s\n", sError.c_str());
    }
    m_fHandleBroadcast = fNamed;
    if (fNamed)
        m_ulPermittedPeer = ulSender;
}

void CCommPhysicalTCP::OnAccept()
{
    sockaddr_in peer{};
    socklen_t uiPeer = sizeof peer;
    int const fd = Usable(::accept4(m_iListenSocket, reinterpret_cast<sockaddr*>(&peer), &uiPeer,
                                    SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (fd < 0)
        return;
    // Only the desktop program whose datagram unlocked the connection gets it.
    if (peer.sin_family != AF_INET || ntohl(peer.sin_addr.s_addr) != m_ulPermittedPeer)
    {
        ::close(fd);
        return;
    }
    m_iClientSocket = fd;
    m_ullLastHeard = Now();
    ClearSendState();
    ClearRecieveState();
}

void CCommPhysicalTCP::DropClient()
{
    CloseSocket(m_iClientSocket);
    ClearSendState();
    ClearRecieveState();
}

void CCommPhysicalTCP::ClearSendState()
{
    m_uiSendPosition = m_uiSendLength = m_uiOwnedStart = 0;
    m_fOwned = false;
}

void CCommPhysicalTCP::ClearRecieveState()
{
    // A slot taken for a frame that will never be finished is given back.
    if (m_pRecieveDest)
        m_aBuffers[m_uiWriteIndex].m_eState = eFree;
    m_pRecieveDest = nullptr;
    m_uiRecievedCount = 0;
    m_uiRecievedFrameLength = 0;
    m_uiStagePosition = m_uiStageLength = 0;
}

void CCommPhysicalTCP::Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3)
{
    n1 = p1 ? std::max(n1, 0) : 0;
    n2 = p2 ? std::max(n2, 0) : 0;
    n3 = p3 ? std::max(n3, 0) : 0;
    std::uint32_t const uiPacket = static_cast<std::uint32_t>(n1 + n2 + n3);
    if (uiPacket > eMaxSendPacket)
    {
        VtrAssertFailed(0, "commphysicaltcp", __LINE__);
        return;
    }
    // One pending frame of the data link at a time: one that has not started gives way.
    if (m_fOwned)
        ResetSend();
    if (m_uiSendPosition > 0)
    {
        std::memmove(m_aubSend, m_aubSend + m_uiSendPosition, m_uiSendLength - m_uiSendPosition);
        m_uiSendLength -= m_uiSendPosition;
        m_uiSendPosition = 0;
    }
    std::uint32_t const uiFrame = uiPacket + eFrameHeader;
    if (m_uiSendLength + uiFrame > eSendBuffer)
    {
        VtrAssertFailed(0, "commphysicaltcp", __LINE__);
        return;
    }
    m_uiOwnedStart = m_uiSendLength;
    unsigned char* p = m_aubSend + m_uiSendLength;
    p[0] = static_cast<unsigned char>(uiFrame & 0xFF);
    p[1] = static_cast<unsigned char>(uiFrame >> 8);
    p += eFrameHeader;
    for (auto [pPiece, nPiece] : {std::pair{p1, n1}, std::pair{p2, n2}, std::pair{p3, n3}})
        if (nPiece > 0)
        {
            std::memcpy(p, pPiece, static_cast<std::size_t>(nPiece));
            p += nPiece;
        }
    m_uiSendLength += uiFrame;
    // Kept for the rest of the batch: the stream takes it with the frames behind it.
    if (m_fHold && m_iClientSocket >= 0 && m_uiSendLength + eSendFrame <= eSendBatch)
    {
        NotifyDataSent();
        return;
    }
    m_fOwned = true;
    OnSendData();
}

void CCommPhysicalTCP::HoldSends(bool fHold)
{
    m_fHold = fHold;
    if (!fHold && m_uiSendPosition < m_uiSendLength)
        OnSendData();
}

void CCommPhysicalTCP::ResetSend()
{
    if (!m_fOwned)
        return;
    m_fOwned = false;
    // A frame with bytes on the stream is finished unannounced; one without is dropped.
    if (m_uiSendPosition <= m_uiOwnedStart)
        m_uiSendLength = m_uiOwnedStart;
    if (m_uiSendPosition >= m_uiSendLength)
        ClearSendState();
}

void CCommPhysicalTCP::OnSendData()
{
    if (m_iClientSocket < 0)
        return; // kept until a client is there, and dropped when one connects
    while (m_uiSendPosition < m_uiSendLength)
    {
        ssize_t const n = ::send(m_iClientSocket, m_aubSend + m_uiSendPosition,
                                 m_uiSendLength - m_uiSendPosition, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
        {
            m_uiSendPosition += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && WouldBlock(errno))
            return; // a full socket buffer: select tells when it has room again
        DropClient();
        return;
    }
    bool const fNotify = m_fOwned;
    ClearSendState();
    if (fNotify)
        NotifyDataSent();
}

void CCommPhysicalTCP::OnRecieveData()
{
    // Frames are read one after the other for as long as the socket has bytes and a slot is
    // free; each recv asks only for bytes of the current frame. A bound on the frames of
    // one call keeps a busy peer from starving the rest of the loop.
    bool fDrained = false;
    unsigned uiFrames = 0;
    for (;;)
    {
        ECut const eCut = CutFrames(uiFrames);
        if (eCut == ECut::eLost)
        {
            DropClient();
            return;
        }
        if (eCut == ECut::eStopped || m_iClientSocket < 0)
            return;
        // One recv takes as much of the stream as there is room for; frames are then cut
        // from it. A short read means the socket is drained for now.
        if (fDrained)
            return;
        ssize_t const n = ::recv(m_iClientSocket, m_aubStage, eStage, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && WouldBlock(errno))
            return;
        if (n <= 0)
        {
            DropClient();
            return;
        }
        m_ullLastHeard = Now();
        m_uiStagePosition = 0;
        m_uiStageLength = static_cast<std::uint32_t>(n);
        fDrained = static_cast<std::size_t>(n) < eStage;
    }
}

CCommPhysicalTCP::ECut CCommPhysicalTCP::CutFrames(unsigned& uiFrames)
{
    while (uiFrames < s_uiFramesPerCall && CanRecieve())
    {
        bool const fHeader = m_uiRecievedCount < eFrameHeader;
        unsigned char* pDest = fHeader ? m_aubRecieveLength + m_uiRecievedCount
                                       : reinterpret_cast<unsigned char*>(m_pRecieveDest) +
                                             m_uiRecievedCount - eFrameHeader;
        std::size_t const uiWant = fHeader
                                       ? eFrameHeader - m_uiRecievedCount
                                       : std::size_t(m_uiRecievedFrameLength) - m_uiRecievedCount;
        if (uiWant > 0)
        {
            if (!HasStagedBytes())
                return ECut::eNeedBytes;
            std::size_t const n =
                std::min<std::size_t>(uiWant, m_uiStageLength - m_uiStagePosition);
            if (m_uiRecievedCount == 0)
                m_ullFrameStart = m_ullLastHeard;
            std::memcpy(pDest, m_aubStage + m_uiStagePosition, n);
            m_uiStagePosition += static_cast<std::uint32_t>(n);
            m_uiRecievedCount = static_cast<std::uint16_t>(m_uiRecievedCount + n);
            if (n < uiWant)
                continue; // the rest of the frame is still in the socket
        }
        if (fHeader)
        {
            if (m_uiRecievedCount < eFrameHeader)
                continue;
            m_uiRecievedFrameLength =
                static_cast<std::uint16_t>(m_aubRecieveLength[0] | (m_aubRecieveLength[1] << 8));
            // Beyond the limits the stream has lost its framing.
            if (m_uiRecievedFrameLength < eFrameHeader ||
                m_uiRecievedFrameLength > eFrameHeader + eMaxRecievePacket)
                return ECut::eLost;
            m_pRecieveDest = GetRecieveBuff();
            if (!m_pRecieveDest)
                return ECut::eLost;
        }
        if (m_uiRecievedCount == m_uiRecievedFrameLength)
        {
            int const iPacket = m_uiRecievedFrameLength - static_cast<int>(eFrameHeader);
            m_pRecieveDest = nullptr;
            m_uiRecievedCount = 0;
            m_uiRecievedFrameLength = 0;
            ++uiFrames;
            NotifyDataAvailable(iPacket);
        }
    }
    return ECut::eStopped;
}

bool CCommPhysicalTCP::CutStream(unsigned char const* p, std::size_t n)
{
    m_uiStagePosition = 0;
    m_uiStageLength = static_cast<std::uint32_t>(std::min<std::size_t>(n, eStage));
    if (m_uiStageLength > 0)
        std::memcpy(m_aubStage, p, m_uiStageLength);
    // As the select loop does, cutting goes on while bytes are staged and a slot is free.
    for (;;)
    {
        unsigned uiFrames = 0;
        ECut const eCut = CutFrames(uiFrames);
        if (eCut == ECut::eLost)
        {
            ClearRecieveState();
            return false;
        }
        if (eCut == ECut::eNeedBytes || !HasStagedBytes() || !CanRecieve())
            return true;
    }
}
