/*
 * Runs the terminals' TCP connections from socket events and two one-shot timers, without
 * blocking. The shared window looks up the terminal an event belongs to in s_terminals and passes
 * it to OnSocketEvent, which reads, writes or changes the connection state. Send only queues and
 * calls Flush, which empties the queue as far as the socket takes it. Errors go through Fail to
 * Retry, which disconnects and starts the retry timer, and that leads back to Connect.
 */
#include "tcptermsocket.h"

#include "hookregistry.h"
#include "msgbox.h"
#include "netsocket.h"
#include "profile.h"
#include "socketsteps.h"
#include "socketwnd.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace
{
// Pointers without ownership: the constructor adds a terminal and the destructor takes it out, so
// each entry is a living object.
std::vector<CTCPTermSocket*> s_terminals;
unsigned short s_uiPortBase = CTCPTermSocket::eDefaultPortBase;
// The factory's storage sits in the shared code below this list; the desktop names it here.
NHooks::CRegistration const s_hookTerminalFactory("CTCPTermFE::SetFactory", []
                                                  { return CTCPTermFE::GetFactory() != nullptr; });

// Only the distance from the default base counts: with a base of 52000, port 51003 becomes 52003.
std::unique_ptr<CTCPTermFE> MakeTerminal(std::string const& sHost, unsigned short uiPort)
{
    // The transport names the port from the fixed base; the setting moves it.
    int const iPort = uiPort - static_cast<int>(CTCPTermSocket::eDefaultPortBase) + s_uiPortBase;
    return std::make_unique<CTCPTermSocket>(sHost, static_cast<unsigned short>(iPort));
}
} // namespace

class CTCPTermWindow : public CSocketWindow
{
public:
    explicit CTCPTermWindow(CWinModel& model)
        : CSocketWindow(model, L"VELTRA_TCPTERM", L"TCP Term Window")
    {
    }

protected:
    bool OnSocketMessage(unsigned int uMsg, int iSocket, unsigned int uEvent, int iError) override
    {
        // The message number alone is not enough, because terminals beyond the twentieth share
        // one; the socket tells them apart.
        for (CTCPTermSocket* pTerminal : s_terminals)
            if (pTerminal->m_uMsg == uMsg && pTerminal->m_iSocket == iSocket)
            {
                pTerminal->OnSocketEvent(uEvent, iError);
                return true;
            }
        return false;
    }
};

CTCPTermSocket::CTCPTermSocket(std::string sHost, unsigned short uiPort, unsigned int uiPollMs)
    : m_sHost(std::move(sHost)), m_uiPort(uiPort), m_uMsg(eFirstMessage), m_uiPollMs(uiPollMs)
{
    CurrentSocketWindow<CTCPTermWindow>();
    auto const inUse = [](unsigned int uMsg)
    {
        return std::any_of(s_terminals.begin(), s_terminals.end(),
                           [uMsg](CTCPTermSocket const* p) { return p->m_uMsg == uMsg; });
    };
    // Takes the lowest free number: with 1144 and 1146 in use it is 1145. When all twenty are
    // taken the loop stops at 1164, in use or not.
    while (m_uMsg < eFirstMessage + eMessageCount && inUse(m_uMsg))
        ++m_uMsg;
    s_terminals.push_back(this);
}

CTCPTermSocket::~CTCPTermSocket()
{
    // This still calls OnDisconnected, so observers that remain registered must outlive the
    // terminal.
    Disconnect();
    s_terminals.erase(std::find(s_terminals.begin(), s_terminals.end(), this));
}

void CTCPTermSocket::Install(unsigned short uiPortBase)
{
    // Counts for terminals made from now on; existing ones keep their port.
    s_uiPortBase = uiPortBase;
    SetFactory(&MakeTerminal);
}

std::vector<unsigned short> CTCPTermSocket::GetPorts()
{
    std::vector<unsigned short> v;
    for (CTCPTermSocket const* p : s_terminals)
        v.push_back(p->m_uiPort);
    return v;
}

unsigned short CTCPTermSocket::ReadPortBase(std::string const& sIniFile)
{
    int const i = NProfile::GetInt(sIniFile, L"private", L"TermPortBase", eDefaultPortBase);
    // The upper limit of 65503 leaves room to add a channel of up to 32 without overflowing 16
    // bits.
    return static_cast<unsigned short>(std::clamp(i, 0, 65535 - 32));
}

void CTCPTermSocket::AddObserver(CObserver* pObserver)
{
    // A null or already registered observer is ignored, so nobody is told the same event twice.
    if (!pObserver ||
        std::find(m_observers.begin(), m_observers.end(), pObserver) != m_observers.end())
        return;
    m_observers.push_back(pObserver);
    // A socket still connecting is no connection yet.
    if (m_fConnected)
        pObserver->OnConnected();
}

void CTCPTermSocket::RemoveObserver(CObserver* pObserver)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), pObserver),
                      m_observers.end());
}

void CTCPTermSocket::CloseSocket()
{
    if (m_iSocket < 0)
        return;
    CMsgBox::LogSocketError(NSocket::Close(m_iSocket), eStepCloseSocket);
    m_iSocket = -1;
}

void CTCPTermSocket::Connect()
{
    // A pending retry must be cancelled first, or its expiry would call Connect again and close
    // the socket opened here.
    m_RetryTimer.Stop();
    m_ulWaitingRetryMs = 0;
    CloseSocket();
    m_fConnected = false;
    int iError = 0;
    m_iSocket = NSocket::OpenTcp(iError);
    if (m_iSocket < 0)
    {
        Fail(iError, eStepSocket);
        return;
    }
    CTCPTermWindow* pWindow = CurrentSocketWindow<CTCPTermWindow>();
    // Events are selected before connecting so that the outcome, which arrives as eEvConnect, has
    // somewhere to go. A failed selection is logged and the attempt goes on.
    if (!pWindow || !pWindow->Select(m_iSocket, m_uMsg,
                                     NSocket::eEvRead | NSocket::eEvWrite | NSocket::eEvConnect |
                                         NSocket::eEvClose))
        CMsgBox::LogSocketError(ENOTCONN, eStepSelect);
    std::uint32_t ulAddress = 0;
    NSocket::ParseIPv4(m_sHost, ulAddress);
    CMsgBox::LogSocketError(NSocket::Connect(m_iSocket, ulAddress, m_uiPort), eStepConnect);
    m_FlushTimer.Start(eConnectCheckMs);
}

void CTCPTermSocket::Disconnect()
{
    m_RetryTimer.Stop();
    m_ulWaitingRetryMs = 0;
    m_fConnected = false;
    CloseSocket();
    // Observers() returns a copy, so an observer may remove itself during the call without
    // upsetting the loop. The queue is left alone and waits for the next connection.
    for (CObserver* p : Observers())
        p->OnDisconnected();
}

void CTCPTermSocket::Retry()
{
    // The waiting pause is set after Disconnect because that clears it. Failures in a row wait
    // 1000, 2000, 4000, 8000, 16000 and 32000 ms, then 60000 each time.
    std::uint32_t const ulPause = m_ulNextRetryMs;
    Disconnect();
    m_ulWaitingRetryMs = ulPause;
    m_ulNextRetryMs = std::min<std::uint32_t>(ulPause * 2, eMaxRetryMs);
    m_RetryTimer.Start(ulPause);
}

void CTCPTermSocket::Fail(int iError, int iStep)
{
    CMsgBox::LogSocketError(iError, iStep);
    std::string const sText = ToAnsi(GetSocketErrorText(iError).Text());
    // Observers hear OnError before the OnDisconnected that Retry brings.
    for (CObserver* p : Observers())
        p->OnError(sText);
    Retry();
}

bool CTCPTermSocket::Send(char const* p, unsigned long n)
{
    if (n > 0)
        m_queue.emplace_back(p, n);
    Flush();
    // True means accepted, not sent: without a connection the data stays queued.
    return true;
}

std::uint32_t CTCPTermSocket::GetRetryPause() const
{
    // Gives the full length of the pause, not the time left of it.
    return m_RetryTimer.IsRunning() ? m_ulWaitingRetryMs : 0;
}

std::size_t CTCPTermSocket::GetQueuedBytes() const
{
    std::size_t n = 0;
    for (std::string const& s : m_queue)
        n += s.size();
    return n;
}

void CTCPTermSocket::OnSocketEvent(unsigned int uEvent, int iError)
{
    switch (uEvent)
    {
    case NSocket::eEvRead:
        Receive();
        break;
    case NSocket::eEvWrite:
        Flush();
        break;
    case NSocket::eEvConnect:
        if (iError != 0)
        {
            // A refusal is the usual answer here: told to nobody, tried again later.
            Retry();
            break;
        }
        CMsgBox::LogSocketError(NSocket::SetNoDelay(m_iSocket), eStepSetSockOpt);
        m_fConnected = true;
        // Only a connection that came up resets the pause; merely calling Connect leaves it as it
        // has grown.
        m_ulNextRetryMs = eFirstRetryMs;
        for (CObserver* p : Observers())
            p->OnConnected();
        Flush();
        break;
    case NSocket::eEvClose:
        Retry();
        break;
    default:
        break;
    }
}

void CTCPTermSocket::Receive()
{
    if (!m_fConnected)
        return;
    std::string sData;
    for (;;)
    {
        std::size_t uiWaiting = 0;
        // Reads until nothing waits or 64 KiB are gathered, so one call delivers a single bounded
        // block. With 70000 bytes waiting, 65536 are taken and the rest stays in the socket.
        if (NSocket::BytesWaiting(m_iSocket, uiWaiting) != 0 || uiWaiting == 0 ||
            sData.size() >= eMaxRead)
            break;
        std::size_t const uiHave = sData.size();
        std::size_t const uiWant = std::min<std::size_t>(uiWaiting, eMaxRead - uiHave);
        sData.resize(uiHave + uiWant);
        int iError = 0;
        long const lRead = NSocket::Recv(m_iSocket, sData.data() + uiHave, uiWant, iError);
        // Trims the buffer to what really arrived; an error's negative result counts as 0 bytes.
        sData.resize(uiHave + static_cast<std::size_t>(std::max(lRead, 0L)));
        if (lRead < 0 && iError != EWOULDBLOCK)
        {
            Fail(iError, eStepRecv);
            return;
        }
        if (lRead <= 0)
            break;
    }
    if (sData.empty())
        return;
    for (CObserver* p : Observers())
        p->OnData(sData.data(), static_cast<unsigned long>(sData.size()));
}

void CTCPTermSocket::Flush()
{
    if (!m_fConnected)
    {
        // A timer already running is not started again, so frequent Send calls cannot keep pushing
        // its expiry back.
        if (!m_queue.empty() && !m_FlushTimer.IsRunning())
            m_FlushTimer.Start(eFlushMs);
        return;
    }
    while (!m_queue.empty())
    {
        std::string& sHead = m_queue.front();
        int iError = 0;
        long const lSent = NSocket::Send(m_iSocket, sHead.data(), sHead.size(), iError);
        if (lSent < 0)
        {
            // A full socket is no failure: the rest goes out on the next write event or when the
            // timer expires.
            if (iError == EWOULDBLOCK)
                break;
            Fail(iError, eStepSend);
            return;
        }
        // After a partial send only the unsent tail stays at the front, which keeps the byte
        // order: 4 of 10 bytes sent leave 6.
        if (static_cast<std::size_t>(lSent) < sHead.size())
        {
            sHead.erase(0, static_cast<std::size_t>(lSent));
            continue;
        }
        m_queue.pop_front();
    }
    // Leftover data brings the timer back after 100 ms. With an empty queue it runs only for
    // polling, at the terminal's own interval.
    if (!m_queue.empty())
        m_FlushTimer.Start(eFlushMs);
    else if (m_uiPollMs != 0)
        m_FlushTimer.Start(m_uiPollMs);
}

void CTCPTermSocket::OnFlushTimer()
{
    // If Flush fails, the connection is already down and Receive returns at once.
    Flush();
    Receive();
}

void CTCPTermSocket::OnRetryTimer()
{
    Connect();
}
