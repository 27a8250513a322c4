#include "simserver.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// A log line still open after this long without a byte is ended, so the log can be read
// while the simulator runs.
constexpr auto kLogPause = std::chrono::milliseconds(50);
constexpr std::size_t kMaxControlLine = 4096;

void SetNonBlocking(int fd)
{
    int const iFlags = ::fcntl(fd, F_GETFL);
    if (iFlags >= 0)
        ::fcntl(fd, F_SETFL, iFlags | O_NONBLOCK);
}

void WriteAll(int fd, std::string const& s)
{
    std::size_t n = 0;
    while (n < s.size())
    {
        ssize_t const w = ::write(fd, s.data() + n, s.size() - n);
        if (w > 0)
            n += static_cast<std::size_t>(w);
        else if (w < 0 && errno == EAGAIN)
        {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0)
                return; // a client that reads nothing loses its reply
        }
        else if (w < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

bool IsFifo(std::string const& sPath)
{
    struct stat st;
    return ::stat(sPath.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
} // namespace

CSimServer::CSimServer(int iLine, CSimChain& chain, SServerOptions const& options)
    : m_iLine(iLine), m_Chain(chain), m_Options(options), m_Control(chain),
      m_Start(std::chrono::steady_clock::now())
{
    if (!(m_Options.dTimeScale > 0) || !std::isfinite(m_Options.dTimeScale))
        m_Options.dTimeScale = 1.0;
    if (::pipe2(m_aiWake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_aiWake[0] = m_aiWake[1] = -1;
    m_iEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    SetNonBlocking(m_iLine);
}

CSimServer::~CSimServer()
{
    for (SClient& c : m_Clients)
        ::close(c.iFd);
    if (m_iListen >= 0)
        ::close(m_iListen);
    if (m_fOwnSocketFile)
        ::unlink(m_Options.sControlPath.c_str());
    for (int fd : {m_iInterconnectIn, m_iInterconnectOut, m_aiWake[0], m_aiWake[1], m_iEpoll})
        if (fd >= 0)
            ::close(fd);
}

bool CSimServer::Open(std::string& sError)
{
    if (m_aiWake[0] < 0 || m_iEpoll < 0)
    {
        sError = "cannot make the wake-up pipe";
        return false;
    }
    Watch(m_aiWake[0], EPOLLIN);
    if (!m_Options.sLogPath.empty() && !m_Log.Open(m_Options.sLogPath, sError))
        return false;
    if (!m_Options.sControlPath.empty() && !OpenControl(sError))
        return false;
    if (m_Options.sInterconnectIn.empty() != m_Options.sInterconnectOut.empty())
    {
        sError = "the interconnect needs both lines";
        return false;
    }
    if (!m_Options.sInterconnectIn.empty() && !OpenInterconnect(sError))
        return false;
    Watch(m_iListen, EPOLLIN);
    Watch(m_iInterconnectIn, EPOLLIN);
    m_Log.Note(std::to_string(m_Chain.Count()) + " modules, time scale " +
                   std::to_string(m_Options.dTimeScale),
               WallSeconds());
    return true;
}

bool CSimServer::OpenControl(std::string& sError)
{
    std::string const& sPath = m_Options.sControlPath;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (sPath.size() >= sizeof addr.sun_path)
    {
        sError = "control socket path too long: " + sPath;
        return false;
    }
    std::memcpy(addr.sun_path, sPath.c_str(), sPath.size() + 1);
    // A socket left behind by an earlier run goes; any other file stays and is an error.
    struct stat st;
    if (::lstat(sPath.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(sPath.c_str());
    m_iListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_iListen < 0 || ::bind(m_iListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
        sError = "cannot make the control socket " + sPath + ": " + std::strerror(errno);
        return false;
    }
    m_fOwnSocketFile = true;
    ::chmod(sPath.c_str(), 0600);
    if (::listen(m_iListen, 8) != 0)
    {
        sError = "cannot listen on " + sPath + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool CSimServer::OpenInterconnect(std::string& sError)
{
    for (std::string const* p : {&m_Options.sInterconnectIn, &m_Options.sInterconnectOut})
    {
        if (!IsFifo(*p) && ::mkfifo(p->c_str(), 0600) != 0)
        {
            sError = "cannot make the FIFO " + *p + ": " + std::strerror(errno);
            return false;
        }
    }
    // Both held open for reading and writing, so that neither side sees an end of file or
    // a failed open while the other is away.
    m_iInterconnectIn = ::open(m_Options.sInterconnectIn.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    m_iInterconnectOut =
        ::open(m_Options.sInterconnectOut.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_iInterconnectIn < 0 || m_iInterconnectOut < 0)
    {
        sError = "cannot open the interconnect FIFOs: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

void CSimServer::Watch(int fd, std::uint32_t uiEvents)
{
    if (fd < 0)
        return;
    epoll_event e{};
    e.events = uiEvents;
    e.data.fd = fd;
    ::epoll_ctl(m_iEpoll, EPOLL_CTL_ADD, fd, &e);
}

void CSimServer::WatchLine()
{
    std::uint32_t const uiEvents =
        (m_fLineOpen ? EPOLLIN : 0u) | (m_fLineOpen && m_fLineBlocked ? EPOLLOUT : 0u);
    if (uiEvents == m_uiLineEvents)
        return;
    epoll_event e{};
    e.events = uiEvents;
    e.data.fd = m_iLine;
    int const iOp = m_uiLineEvents == 0 ? EPOLL_CTL_ADD
                    : uiEvents == 0     ? EPOLL_CTL_DEL
                                        : EPOLL_CTL_MOD;
    if (::epoll_ctl(m_iEpoll, iOp, m_iLine, &e) == 0)
        m_uiLineEvents = uiEvents;
}

void CSimServer::Stop()
{
    m_fStop = true;
    if (m_aiWake[1] >= 0)
    {
        char const ch = 1;
        [[maybe_unused]] ssize_t const n = ::write(m_aiWake[1], &ch, 1);
    }
}

std::uint64_t CSimServer::SimNowNs() const
{
    auto const wall = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now() - m_Start);
    return static_cast<std::uint64_t>(static_cast<double>(wall.count()) * m_Options.dTimeScale);
}

double CSimServer::WallSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
}

void CSimServer::Queue(std::string const& sBytes, std::uint64_t ullNowNs)
{
    for (char ch : sBytes)
    {
        m_ullLineFreeNs = std::max(m_ullLineFreeNs, ullNowNs) + kByteTimeNs;
        m_Pending.push_back({m_ullLineFreeNs, ch});
    }
}

std::size_t ArrivedBytes(std::deque<SLineByte> const& bytes, std::uint64_t ullNowNs,
                         std::uint64_t& ullNextNs)
{
    constexpr std::size_t nGroup = 16;
    ullNextNs = UINT64_MAX;
    std::size_t i = 0;
    while (i < bytes.size())
    {
        std::size_t j = i;
        while (j + 1 < bytes.size() && j + 1 - i < nGroup && bytes[j].ch != ';' &&
               bytes[j].ch != '>' && bytes[j].ch != '\n' &&
               bytes[j + 1].ullDueNs == bytes[j].ullDueNs + CSimServer::kByteTimeNs)
            ++j;
        if (bytes[j].ullDueNs > ullNowNs)
        {
            ullNextNs = bytes[j].ullDueNs;
            break;
        }
        i = j + 1;
    }
    return i;
}

void CSimServer::SendDue(std::uint64_t ullNowNs)
{
    // One write per group that has arrived, not one per byte: the line's timing is that of
    // the groups' last bytes.
    std::uint64_t ullNext = 0;
    std::size_t const nDue = ArrivedBytes(m_Pending, ullNowNs, ullNext);
    std::string s;
    s.reserve(nDue);
    for (std::size_t i = 0; i < nDue; ++i)
        s += m_Pending[i].ch;
    if (s.empty() || !m_fLineOpen)
        return;
    ssize_t const w = ::write(m_iLine, s.data(), s.size());
    if (w < 0)
    {
        // A full buffer (nobody reads the terminal) waits for room; anything else ends
        // the line's output.
        m_fLineBlocked = errno == EAGAIN;
        if (errno != EAGAIN && errno != EINTR)
            m_Pending.clear();
        return;
    }
    m_fLineBlocked = static_cast<std::size_t>(w) < s.size();
    if (m_Log.IsOpen())
    {
        m_Log.Sent(std::string_view(s.data(), static_cast<std::size_t>(w)), WallSeconds());
        m_LastLogByte = std::chrono::steady_clock::now();
    }
    m_Pending.erase(m_Pending.begin(), m_Pending.begin() + w);
}

void CSimServer::ReadLine()
{
    char ac[4096];
    ssize_t const n = ::read(m_iLine, ac, sizeof ac);
    if (n > 0)
    {
        std::string_view const bytes(ac, static_cast<std::size_t>(n));
        if (m_Log.IsOpen())
        {
            m_Log.Received(bytes, WallSeconds());
            m_LastLogByte = std::chrono::steady_clock::now();
        }
        // The controller's bytes cross the line at its speed too: the modules hear each
        // piece when its last byte is through, and answer from then on. Read at once all the
        // same, so that waiting for them costs no wake-up of its own.
        std::uint64_t const ullNow = SimNowNs();
        std::size_t nStart = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
        {
            m_ullReceiveFreeNs = std::max(m_ullReceiveFreeNs, ullNow) + kByteTimeNs;
            char const ch = bytes[i];
            if (ch != ';' && ch != '\r' && ch != '\n' && i + 1 < bytes.size())
                continue;
            Queue(m_Chain.Feed(bytes.substr(nStart, i + 1 - nStart), m_ullReceiveFreeNs / 1000),
                  m_ullReceiveFreeNs);
            nStart = i + 1;
        }
    }
    else if (n == 0 || (errno != EAGAIN && errno != EINTR))
    {
        // The far end is gone (a socketpair's peer closed); a pseudo-terminal whose slave
        // we hold open never gets here.
        m_fLineOpen = false;
        m_Log.Note("line closed", WallSeconds());
    }
}

void CSimServer::AcceptClient()
{
    int const fd = ::accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0)
    {
        m_Clients.push_back({fd, {}});
        Watch(fd, EPOLLIN);
    }
}

bool CSimServer::ServeClient(SClient& client)
{
    char ac[1024];
    ssize_t const n = ::read(client.iFd, ac, sizeof ac);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0)
        return false;
    client.sInput.append(ac, static_cast<std::size_t>(n));
    for (;;)
    {
        std::size_t const nl = client.sInput.find('\n');
        if (nl == std::string::npos)
            break;
        std::string const sLine = client.sInput.substr(0, nl);
        client.sInput.erase(0, nl + 1);
        m_Chain.Tick(SimNowNs() / 1000);
        std::string const sReply = m_Control.Execute(sLine);
        m_Log.Note("control: " + sLine + " -> " + sReply, WallSeconds());
        WriteAll(client.iFd, sReply + "\n");
        if (m_Control.QuitRequested())
            return false;
    }
    if (client.sInput.size() > kMaxControlLine)
    {
        WriteAll(client.iFd, "error line too long\n");
        return false;
    }
    return true;
}

void CSimServer::ReadInterconnect()
{
    char ac[64];
    ssize_t const n = ::read(m_iInterconnectIn, ac, sizeof ac);
    for (ssize_t i = 0; i < n; ++i)
    {
        char const ch = ac[i];
        if (ch == '1' || ch == '2')
        {
            m_Chain.ResetFirst(ch == '1');
            m_Log.Note(ch == '1' ? "interconnect: module 0 into its boot loader"
                                 : "interconnect: module 0 into its application",
                       WallSeconds());
            // The board acknowledges a reset with one byte.
            [[maybe_unused]] ssize_t const w = ::write(m_iInterconnectOut, &ch, 1);
        }
        else if (ch == '3')
        {
            m_Control.NoteBeep();
            m_Log.Note("interconnect: buzzer", WallSeconds());
        }
    }
}

void CSimServer::Run()
{
    while (!m_fStop && !m_Control.QuitRequested())
    {
        std::uint64_t const ullNow = SimNowNs();
        // A chain at rest is brought up to date by the next frame it hears.
        if (m_Chain.NeedsTicks())
            m_Chain.Tick(ullNow / 1000);
        SendDue(ullNow);

        // The next moment something is due, in simulated nanoseconds.
        std::uint64_t ullNext = UINT64_MAX;
        if (!m_Pending.empty() && !m_fLineBlocked)
            ArrivedBytes(m_Pending, ullNow, ullNext);
        if (std::optional<std::uint64_t> const t = m_Chain.NextEvent())
            ullNext = std::min(ullNext, *t * 1000);
        timespec ts{};
        timespec* pts = nullptr;
        if (ullNext != UINT64_MAX)
        {
            double const dWait = ullNext > ullNow
                                     ? static_cast<double>(ullNext - ullNow) / m_Options.dTimeScale
                                     : 0.0;
            std::uint64_t const ull = static_cast<std::uint64_t>(std::min(dWait, 1e9));
            ts.tv_sec = static_cast<time_t>(ull / 1000000000);
            ts.tv_nsec = static_cast<long>(ull % 1000000000);
            pts = &ts;
        }
        if (m_Log.HasOpenLine())
        {
            auto const left = m_LastLogByte + kLogPause - std::chrono::steady_clock::now();
            std::int64_t const llLeft = std::max<std::int64_t>(
                0, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count());
            if (!pts || llLeft < static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec)
            {
                ts.tv_sec = static_cast<time_t>(llLeft / 1000000000);
                ts.tv_nsec = static_cast<long>(llLeft % 1000000000);
                pts = &ts;
            }
        }

        WatchLine();
        epoll_event aEvents[16];
        int const nReady = ::epoll_pwait2(m_iEpoll, aEvents, 16, pts, nullptr);
        if (nReady < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (nReady == 0)
        {
            if (m_Log.HasOpenLine() &&
                std::chrono::steady_clock::now() - m_LastLogByte >= kLogPause)
                m_Log.Pause();
            continue;
        }
        std::uint32_t uiLine = 0;
        bool fWake = false;
        bool fListen = false;
        bool fInterconnect = false;
        int aiClients[16];
        int nClients = 0;
        for (int i = 0; i < nReady; ++i)
        {
            int const fd = aEvents[i].data.fd;
            if (fd == m_aiWake[0])
                fWake = true;
            else if (fd == m_iLine)
                uiLine = aEvents[i].events;
            else if (fd == m_iListen)
                fListen = true;
            else if (fd == m_iInterconnectIn)
                fInterconnect = true;
            else
                aiClients[nClients++] = fd;
        }
        if (fWake)
        {
            char ac[16];
            while (::read(m_aiWake[0], ac, sizeof ac) > 0)
            {
            }
        }
        if (uiLine & EPOLLOUT)
            m_fLineBlocked = false;
        if (uiLine & (EPOLLIN | EPOLLHUP | EPOLLERR))
            ReadLine();
        if (fListen)
            AcceptClient();
        if (fInterconnect)
            ReadInterconnect();
        for (int i = 0; i < nClients; ++i)
        {
            auto const it = std::find_if(m_Clients.begin(), m_Clients.end(),
                                         [&](SClient const& c) { return c.iFd == aiClients[i]; });
            if (it == m_Clients.end() || ServeClient(*it))
                continue;
            ::epoll_ctl(m_iEpoll, EPOLL_CTL_DEL, it->iFd, nullptr);
            ::close(it->iFd);
            m_Clients.erase(it);
        }
    }
    // What is already on its way still goes out, within a bound.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!m_Pending.empty() && m_fLineOpen && std::chrono::steady_clock::now() < deadline)
    {
        SendDue(UINT64_MAX);
        if (!m_Pending.empty())
        {
            pollfd p{m_iLine, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
    m_Log.Pause();
}
