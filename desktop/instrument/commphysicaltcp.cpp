/*
 * Runs a TCP link as a state machine driven by socket events and a one-shot timer. Broadcast sends
 * a datagram naming the unit, the timer leads on to Connect, and a successful connect event opens
 * the link; a loss or time-out closes the socket and returns to Broadcast. While connected,
 * RecvStep cuts length-prefixed frames out of the byte stream into receive buffers, and Send
 * appends frames that SendStep pushes into the socket. The layers share one hidden window, one
 * discovery socket and the list in which the window looks up a layer.
 */
#include "commphysicaltcp.h"

#include "msgbox.h"
#include "netsocket.h"
#include "profile.h"
#include "socketsteps.h"
#include "socketwnd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
// Blocks until the child has ended. A child killed by a signal has no exit status and counts as
// -1, like one that could not be started.
int RunCommand(std::vector<std::string> const& args)
{
    if (args.empty() || args.front().empty())
        return -1;
    // The argument vector needs writable char pointers, so it points into these copies; they must
    // not change until the spawn is done.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& s : copies)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int iStatus = 0;
    // A signal can interrupt the wait; only then is it repeated, as otherwise the child would be
    // left uncollected.
    while (::waitpid(pid, &iStatus, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
}

CCommPhysicalTCP::TCommandRunner s_pfnRunner = &RunCommand;
std::vector<CCommPhysicalTCP*> s_layers; // newest first
int s_iDiscoverySocket = -1;

// May be called at any time: a later Broadcast finds -1 and opens a new socket.
void CloseDiscoverySocket()
{
    if (s_iDiscoverySocket < 0)
        return;
    int const iError = NSocket::Close(s_iDiscoverySocket);
    CMsgBox::LogSocketError(iError, eStepCloseSocket);
    s_iDiscoverySocket = -1;
}

std::string Word(CStr const& s)
{
    std::string sNarrow = ToAnsi(s.Text());
    sNarrow.resize(std::min<std::size_t>(sNarrow.size(), 4));
    return sNarrow;
}

void CopyAddress(char (&sz)[32], CStr const& s)
{
    std::string const sNarrow = ToAnsi(s.Text());
    std::size_t const n = std::min<std::size_t>(sNarrow.size(), sizeof(sz) - 1);
    std::memcpy(sz, sNarrow.data(), n);
    sz[n] = '\0';
}

// Clamps instead of just casting: 70000 becomes 65535, where a bare cast would give 4464, and
// negative values become 0.
std::uint16_t Port(int i)
{
    return static_cast<std::uint16_t>(std::clamp(i, 0, 65535));
}
} // namespace

// The one hidden window of all layers; it finds the layer by its message number.
class CTCPWindow : public CSocketWindow
{
public:
    explicit CTCPWindow(CWinModel& model) : CSocketWindow(model, L"VELTRA_TCPWINDOW", L"TCP Window")
    {
    }

protected:
    bool OnSocketMessage(unsigned int uMsg, int iSocket, unsigned int uEvent, int iError) override
    {
        for (CCommPhysicalTCP* pLayer : s_layers)
            if (pLayer->m_uMsg == uMsg)
            {
                // A message may still be queued for a socket this layer has closed since; its
                // number matches but its socket does not, and it is swallowed. Returning right
                // after the event also avoids walking on through a list that a callback may have
                // changed.
                if (pLayer->m_iSocket == iSocket)
                    pLayer->OnSocketEvent(uEvent, iError);
                return true;
            }
        return false;
    }
};

STCPLinkSettings STCPLinkSettings::Read(std::string const& sIniFile,
                                        std::wstring const& sUnitSection)
{
    // The initial values of the struct serve as the defaults handed to the profile calls, so they
    // are kept in one place.
    STCPLinkSettings s;
    std::wstring const sPrivate = L"private";
    s.m_sDiscoveryAddr = ToAnsi(
        NProfile::GetString(sIniFile, sUnitSection, L"DiscoveryAddr",
                            FromAnsi(s.m_sDiscoveryAddr.data(), s.m_sDiscoveryAddr.size()), 32));
    s.m_uiDiscoveryPort =
        Port(NProfile::GetInt(sIniFile, sUnitSection, L"DiscoveryPort", s.m_uiDiscoveryPort));
    s.m_uiTCPPort = Port(NProfile::GetInt(sIniFile, sUnitSection, L"TCPPort", s.m_uiTCPPort));
    s.m_uiDiscoveryLocalPort =
        Port(NProfile::GetInt(sIniFile, sPrivate, L"DiscoveryLocalPort", s.m_uiDiscoveryLocalPort));
    s.m_sArpPurgeProgram =
        ToAnsi(NProfile::GetString(sIniFile, sPrivate, L"ARPPurgeProgram", L"", 512));
    return s;
}

CCommPhysicalTCP::CCommPhysicalTCP(CCommPhysicalTCPNotify* pOwner) : m_pOwner(pOwner)
{
    CurrentSocketWindow<CTCPWindow>();
    // The lowest number free: layers come and go with their units.
    m_uMsg = eFirstMessage;
    // With 1125 and 1127 taken this ends at 1126. The layer must not be in s_layers yet, or it
    // would keep meeting its own number and never stop.
    while (std::any_of(s_layers.begin(), s_layers.end(),
                       [this](CCommPhysicalTCP const* p) { return p->m_uMsg == m_uMsg; }))
        ++m_uMsg;
    m_Timer.SetHandler(this);
    s_layers.insert(s_layers.begin(), this);
}

CCommPhysicalTCP::~CCommPhysicalTCP()
{
    m_Timer.Stop();
    // The owner is going or gone when its layer is deleted: it hears nothing more.
    m_pOwner = nullptr;
    if (m_iSocket >= 0)
        Close();
    // The window walks s_layers on each socket message, so a deleted layer must not stay in it.
    // The last layer to go also closes the shared discovery socket.
    s_layers.erase(std::find(s_layers.begin(), s_layers.end(), this));
    if (s_layers.empty())
        CloseDiscoverySocket();
}

void CCommPhysicalTCP::Open(CStr const& sModel, CStr const& sSerial, CStr const& sInstAddr,
                            int iPort, CStr const& sLocalAddr)
{
    // Only stores the values; nothing is sent before Start. The two words are cut to the four
    // bytes their datagram fields hold.
    m_sModelWord = Word(sModel);
    m_sIdentWord = Word(sSerial);
    CopyAddress(m_szInstAddr, sInstAddr);
    CopyAddress(m_szLocalAddr, sLocalAddr);
    m_iPort = iPort;
}

void CCommPhysicalTCP::SetCommandRunner(TCommandRunner pfnRunner)
{
    s_pfnRunner = pfnRunner ? pfnRunner : &RunCommand;
}

bool CCommPhysicalTCP::MakeDatagram(std::string const& sModel, std::string const& sSerial,
                                    std::string const& sInstAddr,
                                    std::array<unsigned char, eDatagramSize>& datagram)
{
    // The zero fill supplies the padding: a two-character model leaves bytes 2 and 3 as NUL.
    datagram.fill(0);
    std::memcpy(datagram.data(), sModel.data(), std::min<std::size_t>(sModel.size(), 4));
    std::memcpy(datagram.data() + 4, sSerial.data(), std::min<std::size_t>(sSerial.size(), 4));
    std::uint32_t ulAddress = 0;
    if (!NSocket::ParseIPv4(sInstAddr, ulAddress) || ulAddress == 0)
        return false;
    for (int i = 0; i < 4; ++i)
        datagram[8 + static_cast<std::size_t>(i)] =
            static_cast<unsigned char>(ulAddress >> (24 - 8 * i));
    return true;
}

void CCommPhysicalTCP::ReportFailed(int iReason)
{
    if (m_pOwner)
        m_pOwner->OnConnectFailed(this, iReason);
}

void CCommPhysicalTCP::Broadcast()
{
    std::array<unsigned char, eDatagramSize> datagram{};
    if (!MakeDatagram(m_sModelWord, m_sIdentWord, m_szInstAddr, datagram))
    {
        // No timer is started on this path, so an unusable address is reported once and not tried
        // again by the timer.
        ReportFailed(eReasonBadAddress);
        return;
    }
    // The socket stays open between datagrams and serves the other layers too, bound as the layer
    // that opened it asked.
    if (s_iDiscoverySocket < 0)
    {
        int iError = 0;
        int const iSocket = NSocket::OpenUdp(iError);
        if (iSocket < 0)
        {
            CMsgBox::LogSocketError(iError, eStepSocket);
            ReportFailed(0);
            return;
        }
        std::uint32_t ulLocal = 0;
        // A local address that cannot be parsed becomes 0, which leaves the choice of interface to
        // the system.
        if (!NSocket::ParseIPv4(m_szLocalAddr, ulLocal))
            ulLocal = 0;
        iError = NSocket::Bind(iSocket, ulLocal, m_Settings.m_uiDiscoveryLocalPort);
        if (iError != 0)
        {
            CMsgBox::LogSocketError(iError, eStepBind);
            NSocket::Close(iSocket);
            ReportFailed(0);
            return;
        }
        s_iDiscoverySocket = iSocket;
    }
    std::uint32_t ulTarget = 0;
    // Preset so that a discovery address that does not parse takes the same path as a failed send
    // and is counted with it.
    int iError = EDESTADDRREQ;
    if (NSocket::ParseIPv4(m_Settings.m_sDiscoveryAddr, ulTarget))
    {
        // Broadcasting only where the destination asks for it.
        bool const fBroadcast = NSocket::IsBroadcastAddress(ulTarget);
        iError = NSocket::SetBroadcast(s_iDiscoverySocket, fBroadcast);
        if (iError != 0)
        {
            CMsgBox::LogSocketError(iError, eStepSetSockOpt);
            ReportFailed(0);
            return;
        }
        iError = NSocket::SendTo(s_iDiscoverySocket, datagram.data(), datagram.size(), ulTarget,
                                 m_Settings.m_uiDiscoveryPort);
    }
    if (iError == 0)
    {
        m_eState = eDiscoverySent;
        m_iDiscoveryFailures = 0;
    }
    else
    {
        CMsgBox::LogSocketError(iError, eStepSendTo);
        m_eState = eDiscoveryFailed;
        // Counts failures in a row; a datagram that goes out sets the count back to 0. The first
        // four each wait 3 s and are tried again by TimeExpired, the fifth gives up and tells the
        // owner.
        if (++m_iDiscoveryFailures >= static_cast<int>(eMaxSendFailures))
        {
            m_iDiscoveryFailures = 0;
            m_eState = eClosed;
            ReportFailed(0);
            return;
        }
    }
    // One wait serves both outcomes: TimeExpired goes on to Connect from eDiscoverySent, but back
    // to Broadcast from eDiscoveryFailed.
    m_Timer.Start(eDiscoveryWaitMs);
}

void CCommPhysicalTCP::Connect()
{
    int iError = 0;
    m_iSocket = NSocket::OpenTcp(iError);
    if (m_iSocket < 0)
    {
        CMsgBox::LogSocketError(iError, eStepSocket);
        ReportFailed(0);
        return;
    }
    // Events are asked for before the connection is begun, so that its outcome can arrive as a
    // message.
    CTCPWindow* pWindow = CurrentSocketWindow<CTCPWindow>();
    if (!pWindow || !pWindow->Select(m_iSocket, m_uMsg,
                                     NSocket::eEvRead | NSocket::eEvWrite | NSocket::eEvConnect |
                                         NSocket::eEvClose))
        CMsgBox::LogSocketError(ENOTCONN, eStepSelect);
    std::uint32_t ulAddress = 0;
    NSocket::ParseIPv4(m_szInstAddr, ulAddress);
    // The result of the call is only logged. What counts is the connect or close event, or the
    // timer after 10 s, which closes the socket and discovers again.
    CMsgBox::LogSocketError(NSocket::Connect(m_iSocket, ulAddress, Port(m_iPort)), eStepConnect);
    m_eState = eConnecting;
    m_Timer.Start(eConnectWaitMs);
}

void CCommPhysicalTCP::Close()
{
    ClearSend();
    if (m_iSocket >= 0)
    {
        CMsgBox::LogSocketError(NSocket::Close(m_iSocket), eStepCloseSocket);
        m_iSocket = -1;
    }
    // A frame half received belongs to the connection that went.
    if (m_pRecvBuffer)
        m_aBuffers[m_uiWriteIndex].m_eState = eFree;
    m_pRecvBuffer = nullptr;
    m_uiRecvCount = 0;
    m_uiRecvLength = 0;
    // Staged bytes of the old stream are dropped as well; otherwise the next connection would
    // begin by cutting frames from them.
    m_uiStagePosition = m_uiStageLength = 0;
    // The layer is fully reset before the owner and the handler hear of it, so whatever they call
    // from there finds it closed. The timer is left running here; CloseAndDiscover stops it first.
    m_eState = eClosed;
    if (m_pOwner)
        m_pOwner->OnClosed(this);
    if (m_pHandler)
        m_pHandler->Disconnected();
}

void CCommPhysicalTCP::CloseAndDiscover()
{
    m_Timer.Stop();
    Close();
    Broadcast();
}

void CCommPhysicalTCP::Reconnect()
{
    // The socket stays open for another 3 s, but in this state Send, SendStep and RecvStep do
    // nothing and a close event is ignored. TimeExpired then closes it and discovers again.
    m_eState = eReconnecting;
    m_Timer.Start(eReconnectWaitMs);
}

void CCommPhysicalTCP::ClearSend()
{
    m_uiStart = m_uiSize = m_uiOwnedStart = 0;
    m_fOwned = false;
}

// Withdraws the pending frame if none of it has gone out. Say kept frames fill bytes 0-99 and the
// pending one 100-149: with m_uiStart at 60 the size is cut to 100 and the kept frames still go;
// at 100 nothing is left and the buffer is cleared; at 120 the frame is finished, but without a
// notification, since m_fOwned is off.
void CCommPhysicalTCP::ResetSend()
{
    if (!m_fOwned)
        return;
    m_fOwned = false;
    // The frames announced before it still go; it goes too once a byte of it is out, so that
    // the stream stays framed.
    if (m_uiStart <= m_uiOwnedStart)
        m_uiSize = m_uiOwnedStart;
    if (m_uiStart >= m_uiSize)
        ClearSend();
}

void CCommPhysicalTCP::HoldSends(bool fHold)
{
    m_fHold = fHold;
    if (!fHold && m_uiStart < m_uiSize)
        SendStep();
}

void CCommPhysicalTCP::TimeExpired()
{
    // While there is an owner, a fatal error ends the retries: the failure is reported and no
    // timer is started again. Without an owner the states go on as usual.
    if (m_iFatalError != 0 && m_pOwner)
    {
        ReportFailed(0);
        return;
    }
    switch (m_eState)
    {
    case eDiscoverySent:
        // RunCommand waits for the program to end, so the purge is over before Connect begins. Its
        // exit status is not looked at.
        if (!m_Settings.m_sArpPurgeProgram.empty())
            s_pfnRunner({m_Settings.m_sArpPurgeProgram, "-d", m_szInstAddr});
        Connect();
        break;
    case eConnecting:
        Close();
        Broadcast();
        break;
    case eConnected:
        // Started before the two steps because they may change it: RecvStep shortens the wait to
        // 100 ms when the buffers are full, and a lost connection sets the timer for discovery.
        m_Timer.Start(ePumpMs);
        RecvStep();
        SendStep();
        break;
    case eReconnecting:
        Close();
        Broadcast();
        break;
    case eDiscoveryFailed:
        Broadcast();
        break;
    default:
        break;
    }
}

void CCommPhysicalTCP::OnSocketEvent(unsigned int uEvent, int iError)
{
    // A refused or unfinished connection is only a failed attempt, never a fault of the link.
    bool const fFailedConnect = uEvent == NSocket::eEvConnect && iError != 0;
    SetFatalComError(fFailedConnect ? 0 : iError);
    switch (uEvent)
    {
    case NSocket::eEvRead:
        RecvStep();
        break;
    case NSocket::eEvWrite:
        SendStep();
        break;
    case NSocket::eEvConnect:
        // A connect event that comes after the time-out or a Reconnect no longer belongs to an
        // attempt and is ignored.
        if (m_eState != eConnecting)
            break;
        if (fFailedConnect)
        {
            CloseAndDiscover();
            break;
        }
        // Ends the 10 s time-out, which would otherwise close the new connection. Discovery is
        // over for this layer; another one that still needs the shared socket opens it again in
        // Broadcast.
        m_Timer.Stop();
        CloseDiscoverySocket();
        // Set before the owner and the handler are told, because Send drops packets in any other
        // state.
        m_eState = eConnected;
        m_Timer.Start(ePumpMs);
        CMsgBox::LogSocketError(NSocket::SetNoDelay(m_iSocket), eStepSetSockOpt);
        if (m_pOwner)
            m_pOwner->OnConnected(this);
        if (m_pHandler)
            m_pHandler->Connected();
        break;
    case NSocket::eEvClose:
        if (m_eState == eConnected || m_eState == eConnecting)
            CloseAndDiscover();
        break;
    default:
        break;
    }
}

void CCommPhysicalTCP::RecvStep()
{
    // One recv takes as much of the stream as the stage holds; the frames are cut from it. A
    // short read took all there was: asking again would only hear "nothing yet".
    bool fDrained = false;
    while (m_eState == eConnected && m_iFatalError == 0)
    {
        // Tested only between frames: a frame whose length is known already has its buffer and
        // must be finished. The timer calls RecvStep again after 100 ms, as bytes already staged
        // bring no new read event.
        if (m_uiRecvCount == 0 && GetBufferState(GetWriteIndex()) != eFree)
        {
            // All buffers are the data link's: the bytes wait meanwhile.
            m_Timer.Start(eFullBuffersWaitMs);
            return;
        }
        if (m_uiStagePosition == m_uiStageLength)
        {
            if (fDrained)
                return;
            int iError = 0;
            long const lRead = NSocket::Recv(m_iSocket, m_aubStage, sizeof m_aubStage, iError);
            if (lRead < 0 && iError != EWOULDBLOCK)
            {
                dm_iRecvError = iError;
                CMsgBox::LogSocketError(iError, eStepRecv);
                SetFatalComError(iError);
                return;
            }
            if (lRead <= 0)
                return; // the close event follows an end of the stream
            m_uiStagePosition = 0;
            m_uiStageLength = static_cast<std::uint32_t>(lRead);
            fDrained = m_uiStageLength < sizeof m_aubStage;
        }
        std::uint32_t const uiStaged = m_uiStageLength - m_uiStagePosition;
        unsigned char const* pStaged = m_aubStage + m_uiStagePosition;
        if (m_uiRecvCount < eFrameHeader)
        {
            std::uint32_t const n = std::min<std::uint32_t>(uiStaged, eFrameHeader - m_uiRecvCount);
            std::memcpy(m_aubRecvLength + m_uiRecvCount, pStaged, n);
            m_uiStagePosition += n;
            m_uiRecvCount = static_cast<std::uint16_t>(m_uiRecvCount + n);
            if (m_uiRecvCount < eFrameHeader)
                continue;
            // The two length bytes may come in separate reads and are collected first. They are
            // low byte first: 0x0C, 0x00 gives 12, so ten packet bytes follow.
            m_uiRecvLength =
                static_cast<std::uint16_t>(m_aubRecvLength[0] | (m_aubRecvLength[1] << 8));
            // After an impossible length the start of the next frame cannot be found in the
            // stream, so only a new connection helps. A length of exactly 2 is allowed and yields
            // an empty packet.
            if (m_uiRecvLength < eFrameHeader || m_uiRecvLength > eMaxFrame)
            {
                CloseAndDiscover();
                return;
            }
            m_pRecvBuffer = GetRecieveBuff();
        }
        else
        {
            // Takes no more than this frame still lacks; the bytes of the next one stay in the
            // stage. The count includes the two length bytes, which are not stored in the buffer,
            // hence the offset below.
            std::uint32_t const n =
                std::min<std::uint32_t>(uiStaged, m_uiRecvLength - m_uiRecvCount);
            std::memcpy(m_pRecvBuffer + (m_uiRecvCount - eFrameHeader), pStaged, n);
            m_uiStagePosition += n;
            m_uiRecvCount = static_cast<std::uint16_t>(m_uiRecvCount + n);
        }
        if (m_uiRecvCount == m_uiRecvLength)
        {
            // Both are cleared before the notification: if that leads to Close, a pointer still
            // set would make it free the buffer just handed over.
            m_uiRecvCount = 0;
            m_pRecvBuffer = nullptr;
            NotifyDataAvailable(m_uiRecvLength - eFrameHeader);
        }
    }
}

void CCommPhysicalTCP::Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3)
{
    int const iTotal = n1 + n2 + n3;
    // A frame still on its way keeps the stream framed; the data link never overlaps them.
    if (m_eState != eConnected || m_fOwned || iTotal < 0 || iTotal > static_cast<int>(eMaxPacket))
        return;
    // Moves the unsent bytes to the front to make room: with m_uiStart 300 and m_uiSize 500, 200
    // bytes move and the new frame begins at 200. m_uiOwnedStart needs no correction, as it is set
    // afresh below.
    if (m_uiStart > 0)
    {
        std::memmove(m_aubSendFrame, m_aubSendFrame + m_uiStart, m_uiSize - m_uiStart);
        m_uiSize -= m_uiStart;
        m_uiStart = 0;
    }
    // The length counts its own two bytes: a packet of 300 makes 302, or 0x012E, sent as 0x2E,
    // 0x01.
    std::uint16_t const uiFrame = static_cast<std::uint16_t>(iTotal + eFrameHeader);
    unsigned char* pOut = m_aubSendFrame + m_uiSize;
    pOut[0] = static_cast<unsigned char>(uiFrame & 0xFF);
    pOut[1] = static_cast<unsigned char>(uiFrame >> 8);
    pOut += eFrameHeader;
    for (auto [p, n] : {std::pair{p1, n1}, std::pair{p2, n2}, std::pair{p3, n3}})
        if (p && n > 0)
        {
            std::memcpy(pOut, p, static_cast<std::size_t>(n));
            pOut += n;
        }
    m_uiOwnedStart = m_uiSize;
    m_uiSize += uiFrame;
    // Kept for the rest of the pass: the socket takes it with the frames behind it.
    if (m_fHold && m_uiSize + eSendFrame <= eSendBatch)
    {
        // Announced although it is still in the buffer, so that the data link can go on with its
        // next packet. With full frames of 1036 bytes the 31st is still kept at a size of 32116;
        // the 32nd reaches 33152 and sends them all.
        NotifyDataSent();
        return;
    }
    // Set before SendStep, which may get everything out at once and decides by this flag whether
    // to notify.
    m_fOwned = true;
    SendStep();
}

void CCommPhysicalTCP::SendStep()
{
    if (m_eState != eConnected || m_uiSize == 0)
        return;
    while (m_uiStart < m_uiSize)
    {
        int iError = 0;
        long const lSent =
            NSocket::Send(m_iSocket, m_aubSendFrame + m_uiStart, m_uiSize - m_uiStart, iError);
        if (lSent < 0)
        {
            // The socket is full: m_uiStart remembers how far it got, and the next write event or
            // the pump goes on from there.
            if (iError == EWOULDBLOCK)
                return;
            dm_iSendError = iError;
            CMsgBox::LogSocketError(iError, eStepSend);
            CloseAndDiscover();
            return;
        }
        m_uiStart += static_cast<std::uint32_t>(lSent);
    }
    // The flag is saved because ClearSend wipes it, and the buffer is cleared first so that a Send
    // made from the notification finds it empty and is not refused.
    bool const fNotify = m_fOwned;
    ClearSend();
    if (fNotify)
        NotifyDataSent();
}

void CCommPhysicalTCP::FillDebugStatus(char* psz) const
{
    std::sprintf(psz,
                 "m_eState = %d\r\nm_uiStart = %d\r\nm_uiSize = %d\r\nm_uiSendDataSize = %d\r\n"
                 "dm_iSendError = %d\r\ndm_iRecvError = %d\r\n",
                 m_eState, static_cast<int>(m_uiStart), static_cast<int>(m_uiSize),
                 m_uiSendDataSize, dm_iSendError, dm_iRecvError);
}
