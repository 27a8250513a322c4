/*
 * Keeps a table of sockets by descriptor and turns what poll() reports about them into messages
 * posted to a window. A socket enters the table when opened, gets its target from Select, and is
 * watched by Poll once Connect has started. Poll disarms read and write as it announces them;
 * Recv, and a Send that meets a full socket, arm them again. A model with selected sockets has one
 * idle handler running Poll, installed with its first selection and removed with its last.
 */
#include "netsocket.h"

#include "winmodel.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace NSocket
{
namespace
{
// Poll moves a socket from connecting to connected or ended. Unselect clears the target but leaves
// this state and the armed flags, so a later Select goes on from there.
struct SSocket
{
    std::uint32_t m_ulGeneration = 0;
    CWinModel* m_pModel = nullptr; // null: not selected
    TWndHandle m_hWnd = 0;
    unsigned int m_uMsg = 0;
    unsigned int m_uEvents = 0;
    bool m_fConnecting = false;
    bool m_fConnected = false; // read, write and close are only watched from then on
    int m_iConnectError = 0;   // a connect() that failed at once, told at the next poll
    bool m_fReadArmed = true;
    // Starts false because Poll announces the first write itself when the connection completes.
    bool m_fWriteArmed = false;
    bool m_fEnded = false; // close or failed connect told: nothing more to say
};

// One entry per model with selected sockets, erased when m_iSockets falls to 0.
struct SIdle
{
    int m_iToken = 0;
    int m_iSockets = 0;
};

std::map<int, SSocket>& Sockets()
{
    static std::map<int, SSocket> s_sockets;
    return s_sockets;
}

std::map<CWinModel const*, SIdle>& IdleOf()
{
    static std::map<CWinModel const*, SIdle> s_idle;
    return s_idle;
}

std::uint32_t& NextGeneration()
{
    static std::uint32_t s_ul = 0;
    return s_ul;
}

sockaddr_in Address(std::uint32_t ulAddress, std::uint16_t uiPort)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(ulAddress);
    sa.sin_port = htons(uiPort);
    return sa;
}

// Must run before the table entry is erased or its target replaced, or the model's count would
// stay too high and its idle handler would never go.
void Unselect(SSocket& s)
{
    if (!s.m_pModel)
        return;
    auto it = IdleOf().find(s.m_pModel);
    if (it != IdleOf().end() && --it->second.m_iSockets == 0)
    {
        s.m_pModel->RemoveIdleHandler(it->second.m_iToken);
        IdleOf().erase(it);
    }
    s.m_pModel = nullptr;
    s.m_uEvents = 0;
}

int Open(int iType, int& iError)
{
    int const iSocket = ::socket(AF_INET, iType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (iSocket < 0)
    {
        iError = errno;
        return -1;
    }
    iError = 0;
    SSocket s;
    s.m_ulGeneration = ++NextGeneration();
    Sockets()[iSocket] = s;
    return iSocket;
}

// Reading SO_ERROR also clears it, so the result must be used from this one call.
int SocketError(int iSocket)
{
    int iError = 0;
    socklen_t len = sizeof(iError);
    if (::getsockopt(iSocket, SOL_SOCKET, SO_ERROR, &iError, &len) != 0)
        return errno;
    return iError;
}

int Post(int iSocket, SSocket const& s, unsigned int uEvent, int iError)
{
    if (!s.m_pModel || (s.m_uEvents & uEvent) == 0)
        return 0;
    // With a 64-bit TWParam, socket 5 of generation 3 gives 0x0000000300000005. Going through
    // uint32_t keeps sign extension out of the generation half.
    TWParam const wParam =
        static_cast<TWParam>(static_cast<std::uint32_t>(iSocket)) |
        (static_cast<TWParam>(s.m_ulGeneration) << (sizeof(TWParam) >= 8 ? 32 : 0));
    TLParam const lParam =
        static_cast<TLParam>(uEvent | ((static_cast<unsigned int>(iError) & 0xFFFFu) << 16));
    return s.m_pModel->PostMessage(s.m_hWnd, s.m_uMsg, wParam, lParam) ? 1 : 0;
}
} // namespace

int OpenTcp(int& iError)
{
    return Open(SOCK_STREAM, iError);
}

int OpenUdp(int& iError)
{
    return Open(SOCK_DGRAM, iError);
}

int Close(int iSocket)
{
    auto it = Sockets().find(iSocket);
    if (it != Sockets().end())
    {
        // The entry goes before the descriptor is closed, since the system may hand the number out
        // again right away.
        Unselect(it->second);
        Sockets().erase(it);
    }
    return ::close(iSocket) == 0 ? 0 : errno;
}

bool Select(int iSocket, CWinModel& model, TWndHandle hWnd, unsigned int uMsg, unsigned int uEvents)
{
    auto it = Sockets().find(iSocket);
    if (it == Sockets().end())
        return false;
    SSocket& s = it->second;
    // Dropping the old target first keeps the count right when a socket is selected again, also
    // for the same model.
    Unselect(s);
    if (uEvents == 0)
        return true;
    // A new model gets an entry with count 0, and only the step from 0 to 1 installs the handler.
    // Poll(0) serves the sockets of all models, not just this one.
    SIdle& idle = IdleOf()[&model];
    if (idle.m_iSockets++ == 0)
        idle.m_iToken = model.AddIdleHandler(
            [](int)
            {
                Poll(0);
                return false;
            });
    s.m_pModel = &model;
    s.m_hWnd = hWnd;
    s.m_uMsg = uMsg;
    s.m_uEvents = uEvents;
    return true;
}

void ForgetWindow(CWinModel const& model, TWndHandle hWnd)
{
    // Unselect erases nothing from this map, so the loop stays valid; the sockets themselves stay
    // open.
    for (auto& [iSocket, s] : Sockets())
        if (s.m_pModel == &model && s.m_hWnd == hWnd)
            Unselect(s);
}

// Messages queued before a Close fail here. Selecting the same socket again keeps its generation,
// so its older messages still pass.
bool IsCurrent(TWParam wParam)
{
    auto it = Sockets().find(SocketOf(wParam));
    if (it == Sockets().end() || !it->second.m_pModel)
        return false;
    if constexpr (sizeof(TWParam) >= 8)
        return static_cast<std::uint32_t>(wParam >> 32) == it->second.m_ulGeneration;
    return true;
}

int Poll(int iTimeoutMs)
{
    std::vector<pollfd> fds;
    int iPosted = 0;
    for (auto& [iSocket, s] : Sockets())
    {
        if (!s.m_pModel || s.m_fEnded)
            continue;
        // poll() is not asked about a connect that failed at once; m_fEnded then keeps the socket
        // out of later rounds until the next Connect.
        if (s.m_fConnecting && s.m_iConnectError != 0)
        {
            s.m_fConnecting = false;
            s.m_fEnded = true;
            iPosted += Post(iSocket, s, eEvConnect, s.m_iConnectError);
            continue;
        }
        short sEvents = 0;
        if (s.m_fConnecting)
            sEvents = POLLOUT;
        else if (s.m_fConnected)
        {
            if (s.m_uEvents & (eEvRead | eEvClose))
                sEvents |= POLLIN | POLLRDHUP;
            // A connection is writable most of the time, so asking for POLLOUT without need would
            // make poll() return at once.
            if (s.m_fWriteArmed && (s.m_uEvents & eEvWrite))
                sEvents |= POLLOUT;
        }
        if (sEvents)
            fds.push_back(pollfd{iSocket, sEvents, 0});
    }
    // Once something is posted, nothing more is waited for. With no socket to watch it returns
    // without waiting, and a failed poll() counts like a timeout.
    if (fds.empty() || ::poll(fds.data(), fds.size(), iPosted ? 0 : iTimeoutMs) <= 0)
        return iPosted;
    for (pollfd const& fd : fds)
    {
        auto it = Sockets().find(fd.fd);
        if (fd.revents == 0 || it == Sockets().end())
            continue;
        SSocket& s = it->second;
        if (s.m_fConnecting)
        {
            // Success and refusal both wake poll(), so SO_ERROR decides: 0 means connected.
            int const iError = SocketError(fd.fd);
            s.m_fConnecting = false;
            iPosted += Post(fd.fd, s, eEvConnect, iError);
            s.m_fConnected = iError == 0;
            if (iError != 0)
                s.m_fEnded = true;
            else if (s.m_uEvents & eEvWrite)
            {
                // A new connection can be written to at once.
                iPosted += Post(fd.fd, s, eEvWrite, 0);
            }
            continue;
        }
        if ((fd.revents & POLLOUT) && s.m_fWriteArmed)
        {
            s.m_fWriteArmed = false;
            iPosted += Post(fd.fd, s, eEvWrite, 0);
        }
        if (fd.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR))
        {
            // Readable without a hang-up or an error: bytes wait, and the count need not be
            // asked for (a system call a message).
            std::size_t n = 0;
            // After a hang-up the count decides: with 2 bytes unread it is still a matter of
            // reading, and the close waits for a later Poll that finds 0.
            if ((fd.revents & (POLLRDHUP | POLLHUP | POLLERR)) == 0 ||
                (BytesWaiting(fd.fd, n) == 0 && n > 0))
            {
                if (s.m_fReadArmed)
                {
                    s.m_fReadArmed = false;
                    iPosted += Post(fd.fd, s, eEvRead, 0);
                }
            }
            else
            {
                // Everything read and nothing more can come.
                s.m_fEnded = true;
                iPosted += Post(fd.fd, s, eEvClose, SocketError(fd.fd));
            }
        }
    }
    return iPosted;
}

int Connect(int iSocket, std::uint32_t ulAddress, std::uint16_t uiPort)
{
    sockaddr_in const sa = Address(ulAddress, uiPort);
    int const iResult = ::connect(iSocket, reinterpret_cast<sockaddr const*>(&sa), sizeof(sa));
    // A socket outside the table has no event to carry the result, so its caller gets the plain
    // errno, EINPROGRESS included.
    int const iError = iResult == 0 ? 0 : errno;
    auto it = Sockets().find(iSocket);
    if (it == Sockets().end())
        return iError;
    SSocket& s = it->second;
    // Set even when connect() succeeded at once: Poll then finds the socket writable with SO_ERROR
    // 0 and posts the usual event.
    s.m_fConnecting = true;
    s.m_fEnded = false;
    s.m_iConnectError = iError == EINPROGRESS ? 0 : iError;
    // The outcome, whatever it is, comes with the connect event.
    return EWOULDBLOCK;
}

int Bind(int iSocket, std::uint32_t ulAddress, std::uint16_t uiPort)
{
    int iOn = 1;
    ::setsockopt(iSocket, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn));
    sockaddr_in const sa = Address(ulAddress, uiPort);
    return ::bind(iSocket, reinterpret_cast<sockaddr const*>(&sa), sizeof(sa)) == 0 ? 0 : errno;
}

std::uint16_t LocalPort(int iSocket)
{
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (::getsockname(iSocket, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return 0;
    return ntohs(sa.sin_port);
}

// A short count does not arm the write event; a caller with bytes left must go on sending until
// EWOULDBLOCK to be told of room. MSG_NOSIGNAL makes a broken connection answer EPIPE instead of
// raising SIGPIPE.
long Send(int iSocket, void const* p, std::size_t n, int& iError)
{
    ssize_t const r = ::send(iSocket, p, n, MSG_NOSIGNAL);
    iError = r < 0 ? errno : 0;
    if (r < 0 && (iError == EWOULDBLOCK || iError == EAGAIN))
    {
        iError = EWOULDBLOCK;
        auto it = Sockets().find(iSocket);
        if (it != Sockets().end())
            it->second.m_fWriteArmed = true;
    }
    return static_cast<long>(r);
}

long Recv(int iSocket, void* p, std::size_t n, int& iError)
{
    // Armed whatever recv() returns: if only part was read, the next Poll announces the rest.
    auto it = Sockets().find(iSocket);
    if (it != Sockets().end())
        it->second.m_fReadArmed = true;
    ssize_t const r = ::recv(iSocket, p, n, 0);
    iError = r < 0 ? errno : 0;
    if (iError == EAGAIN)
        iError = EWOULDBLOCK;
    return static_cast<long>(r);
}

int SendTo(int iSocket, void const* p, std::size_t n, std::uint32_t ulAddress, std::uint16_t uiPort)
{
    sockaddr_in const sa = Address(ulAddress, uiPort);
    ssize_t const r =
        ::sendto(iSocket, p, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr const*>(&sa), sizeof(sa));
    return r == static_cast<ssize_t>(n) ? 0 : (r < 0 ? errno : EMSGSIZE);
}

int BytesWaiting(int iSocket, std::size_t& n)
{
    int iCount = 0;
    if (::ioctl(iSocket, FIONREAD, &iCount) != 0)
    {
        n = 0;
        return errno;
    }
    n = iCount > 0 ? static_cast<std::size_t>(iCount) : 0;
    return 0;
}

int SetNoDelay(int iSocket)
{
    int iOn = 1;
    return ::setsockopt(iSocket, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof(iOn)) == 0 ? 0 : errno;
}

int SetBroadcast(int iSocket, bool fOn)
{
    int iOn = fOn ? 1 : 0;
    return ::setsockopt(iSocket, SOL_SOCKET, SO_BROADCAST, &iOn, sizeof(iOn)) == 0 ? 0 : errno;
}

bool ParseIPv4(std::string const& s, std::uint32_t& ulAddress)
{
    std::uint32_t ulResult = 0;
    std::size_t i = 0;
    for (int iPart = 0; iPart < 4; ++iPart)
    {
        if (iPart > 0)
        {
            if (i >= s.size() || s[i] != '.')
                return false;
            ++i;
        }
        unsigned int uValue = 0;
        std::size_t const uStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - uStart < 3)
            uValue = uValue * 10 + static_cast<unsigned int>(s[i++] - '0');
        // A digit left here is a fourth one: for 0004 the loop stops after 000, and the 4 fails
        // the part.
        if (i == uStart || uValue > 255 || (i < s.size() && s[i] >= '0' && s[i] <= '9'))
            return false;
        ulResult = (ulResult << 8) | uValue;
    }
    if (i != s.size())
        return false;
    ulAddress = ulResult;
    return true;
}

bool IsBroadcastAddress(std::uint32_t ulAddress)
{
    if (ulAddress == 0xFFFFFFFFu)
        return true;
    ifaddrs* pList = nullptr;
    if (::getifaddrs(&pList) != 0)
        return false;
    bool fFound = false;
    for (ifaddrs const* p = pList; p && !fFound; p = p->ifa_next)
        if ((p->ifa_flags & IFF_BROADCAST) && p->ifa_broadaddr &&
            p->ifa_broadaddr->sa_family == AF_INET)
            fFound =
                ntohl(reinterpret_cast<sockaddr_in const*>(p->ifa_broadaddr)->sin_addr.s_addr) ==
                ulAddress;
    ::freeifaddrs(pList);
    return fFound;
}
} // namespace NSocket
