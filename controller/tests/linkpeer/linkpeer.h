// The peer of the controller's link server until the desktop program's own link exists: a
// TCP client with the 2-byte length framing, the link library's data link on it, and raw
// recording transports on channels 0 to 9 (start-up, the three operation channels and
// the six script channels); plus the discovery datagram and one select loop
// that drives a server and its peers together in one thread.
//
// The client's framing is written apart from the server's (a byte queue each way rather
// than slots and positions), so that each checks the other. It talks to the address and
// ports of the settings given, by unicast; it never broadcasts.
#pragma once

#include "commphysicaltcp.h"
#include "commtcpbase.h"
#include "linkharness.h"
#include "pcsettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <sys/select.h>
#include <vector>

namespace NLinkPeer
{
using NLinkTest::TBytes;

// 127.0.0.1 for a listen address of 0.0.0.0.
std::string PeerAddress(CPcSettings const& settings);

class CCommPhysicalTCPClient : public CCommPhysical
{
public:
    ~CCommPhysicalTCPClient() override { Close(); }

    // Blocking connect (loopback answers at once); from pszLocal when given.
    bool Connect(std::string const& sAddress, std::uint16_t uiPort, char const* pszLocal = nullptr);
    void Close();
    int Socket() const { return m_iSocket; }

    bool IsFast() const override { return true; }
    bool IsReliable() const override { return true; }
    bool IsConnected() const override { return m_iSocket >= 0; }
    void Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3) override;
    void ResetSend() override;
    void HoldSends(bool fHold) override;

    void AddToSets(fd_set* pRead, fd_set* pWrite, int& iMaxFd) const;
    void CheckSets(fd_set const* pRead, fd_set const* pWrite);

    // Every frame handed to the stream, as it went (length field included), unless the
    // recording is turned off (benchmarks).
    std::vector<TBytes> m_aFramesSent;
    bool m_fRecordFrames = true;
    int m_iBadFrames = 0;

private:
    void Flush();
    void Recieve();
    void Deliver();

    int m_iSocket = -1;
    std::vector<unsigned char> m_Out;
    std::size_t m_uiOwnedEnd = 0; // bytes of m_Out up to the end of the link's pending frame
    bool m_fOwned = false;
    std::size_t m_uiOwnedSize = 0;
    bool m_fHold = false;
    std::vector<unsigned char> m_In;
};

// The desktop side: client, data link, monitor and recording channels 0-9.
class CLinkPeer
{
public:
    static constexpr int ciChannels = 10;

    explicit CLinkPeer(CPcSettings const& settings);

    bool SendDatagram(CCommTCPBase::SInstrumentIPAddr const& datagram) const;
    bool SendDatagramBytes(TBytes const& bytes) const;
    bool Connect(char const* pszLocal = nullptr);
    // Starts the link: the reset request goes out, LinkUp follows the acknowledgement.
    void Reset() { m_Link.Init(); }
    bool IsUp() const { return m_Monitor.m_iLinkUp > 0; }

    NLinkTest::CRecordingChannel& Channel(int i) { return *m_apChannels[i]; }

    CPcSettings const& m_Settings;
    CCommPhysicalTCPClient m_Physical;
    CCommDataLink m_Link;
    NLinkTest::CRecordingMonitor m_Monitor;

private:
    std::unique_ptr<NLinkTest::CRecordingChannel> m_apChannels[ciChannels];
};

// One select loop over a server, peers and plain sockets, as the console process would run
// it; timers are left to the caller (tests keep their fake clock still).
class CLinkLoop
{
public:
    void Add(CCommPhysicalTCP* pServer) { m_vpServers.push_back(pServer); }
    void Add(CCommPhysicalTCPClient* pClient) { m_vpClients.push_back(pClient); }
    // One pass: select (waiting at most ulWaitMs), the activity checks and the idle check.
    void Step(unsigned ulWaitMs = 5);
    // Steps until the condition holds; bounded by the number of passes.
    bool RunUntil(std::function<bool()> const& fnDone, unsigned uiMaxSteps = 2000,
                  unsigned ulWaitMs = 5);
    void Run(unsigned uiSteps, unsigned ulWaitMs = 1);

private:
    std::vector<CCommPhysicalTCP*> m_vpServers;
    std::vector<CCommPhysicalTCPClient*> m_vpClients;
};

// A plain TCP or UDP socket of a test, closed with its owner.
class CSocket
{
public:
    CSocket() = default;
    explicit CSocket(int fd) : m_fd(fd) {}
    ~CSocket() { Close(); }
    CSocket(CSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    CSocket& operator=(CSocket&& other) noexcept;
    CSocket(CSocket const&) = delete;
    CSocket& operator=(CSocket const&) = delete;

    int Get() const { return m_fd; }
    void Close();

    // Connected TCP client, blocking; from pszLocal when given.
    static CSocket Connect(std::string const& sAddress, std::uint16_t uiPort,
                           char const* pszLocal = nullptr);
    bool WriteAll(TBytes const& bytes) const;
    // What is there now, without waiting.
    TBytes ReadAvailable() const;
    // True when the peer has closed (or reset) the connection.
    bool IsClosedByPeer() const;

private:
    int m_fd = -1;
};

// A free TCP or UDP port of 127.0.0.1 at the time of asking, outside the range the system
// hands out by itself where it can.
std::uint16_t FreePort(bool fUdp);
} // namespace NLinkPeer
