// CCommPhysicalTCP: the desktop's physical layer to a real instrument. It names the unit in
// a discovery datagram (which also tells the instrument the address to take), connects to
// it 3 s later and carries the data link's packets as frames over that one connection:
//
//   datagram, 12 bytes   0-3 model text, 4-7 serial, both cut to 4 characters and padded
//                        with NUL; 8-11 the instrument's address a.b.c.d as a, b, c, d
//   TCP frame            u16 LE length counting its own 2 bytes, then the packet
//
// While the data link holds sends, frames are kept (and announced as sent) and go to the
// socket together when it releases them or the batch is full; one read takes as many frames
// as have come.
//
// After a failed or lost connection it discovers again by itself, without limit; its
// owner (the unit's start-up) hears of the first connection, of giving up and of every
// close until it withdraws. Socket events come as window messages (1125 for the first
// layer) to one hidden window; one one-shot timer per layer paces discovery, the
// connection's time-out and a pump. Main thread only. Owned by the unit's start-up.
#pragma once

#include "comphys.h"
#include "cstr.h"
#include "tm1shot.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCommPhysicalTCP;

class CCommPhysicalTCPNotify
{
public:
    virtual ~CCommPhysicalTCPNotify() = default;
    virtual void OnConnected(CCommPhysicalTCP*) {}
    // Reason 4: the instrument's address is unusable; 0: anything else.
    virtual void OnConnectFailed(CCommPhysicalTCP*, int) {}
    virtual void OnClosed(CCommPhysicalTCP*) {}
};

// Where discovery goes and what it runs: unit section "DiscoveryAddr", "DiscoveryPort",
// "TCPPort"; section "private" "DiscoveryLocalPort" and "ARPPurgeProgram".
struct STCPLinkSettings
{
    std::string m_sDiscoveryAddr = "255.255.255.255";
    std::uint16_t m_uiDiscoveryPort = 7;
    std::uint16_t m_uiDiscoveryLocalPort = 1234;
    std::uint16_t m_uiTCPPort = 1040;
    // Run as {program, "-d", instrument address} before each connection, so that a stale
    // neighbour entry of an instrument that took a new address is gone; empty: never.
    std::string m_sArpPurgeProgram;

    static STCPLinkSettings Read(std::string const& sIniFile, std::wstring const& sUnitSection);
};

class CCommPhysicalTCP : public CCommPhysical, public CTimeOneShotEvH
{
public:
    enum : std::uint32_t
    {
        eDatagramSize = 12,
        eMaxPacket = 1034,
        eFrameHeader = 2,
        // A frame whose packet would not fit a receive buffer is not of this link.
        eMaxFrame = eFrameHeader + eBufferSize,
        eSendFrame = eFrameHeader + eMaxPacket,
        // The frames of one held pass of the data link go to the socket in one send.
        eSendBatch = 32 * eSendFrame,
        eFirstMessage = 1125,
        eDiscoveryWaitMs = 3000,
        eConnectWaitMs = 10000,
        ePumpMs = 4000,
        eReconnectWaitMs = 3000,
        eFullBuffersWaitMs = 100,
        eMaxSendFailures = 5,
        eReasonBadAddress = 4
    };
    enum EState : int
    {
        eClosed = 0,
        eDiscoverySent = 1,
        eConnecting = 2,
        eConnected = 3,
        eReconnecting = 5,
        eDiscoveryFailed = 6
    };

    explicit CCommPhysicalTCP(CCommPhysicalTCPNotify* pOwner);
    ~CCommPhysicalTCP() override;

    void Open(CStr const& sModel, CStr const& sSerial, CStr const& sInstAddr, int iPort,
              CStr const& sLocalAddr);
    void SetSettings(STCPLinkSettings const& settings) { m_Settings = settings; }
    void Start() { Broadcast(); }
    void ClearNotify() { m_pOwner = nullptr; }

    // CCommPhysical
    void Reconnect() override;
    bool IsFast() const override { return true; }
    bool IsReliable() const override { return true; }
    bool IsConnected() const override { return true; }
    void Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3) override;
    void ResetSend() override;
    void HoldSends(bool fHold) override;
    bool IsFatalComError() override { return m_iFatalError != 0; }
    void FillDebugStatus(char* psz) const override;
    std::string GetInstAddr() const override { return m_szInstAddr; }

    void TimeExpired() override;

    // The datagram of a model, a serial and an instrument address; false for an address
    // that is not a.b.c.d or is 0.0.0.0.
    static bool MakeDatagram(std::string const& sModel, std::string const& sSerial,
                             std::string const& sInstAddr,
                             std::array<unsigned char, eDatagramSize>& datagram);

    // Runs a command's argument vector and answers its exit status (-1: not run).
    using TCommandRunner = int (*)(std::vector<std::string> const& args);
    static void SetCommandRunner(TCommandRunner pfnRunner);

    // Inspection for the owner's debug text and for tests.
    int GetState() const { return m_eState; }
    unsigned int GetMessageNumber() const { return m_uMsg; }
    unsigned int GetReceiveCount() const { return m_uiRecvCount; }
    int GetSocket() const { return m_iSocket; }

private:
    friend class CTCPWindow;

    void Broadcast();
    void Connect();
    void Close();
    void RecvStep();
    void SendStep();
    void OnSocketEvent(unsigned int uEvent, int iError);
    void ReportFailed(int iReason);
    void CloseAndDiscover();

    CCommPhysicalTCPNotify* m_pOwner;
    std::string m_sModelWord;
    std::string m_sIdentWord;
    char m_szInstAddr[32] = {};
    char m_szLocalAddr[32] = {};
    int m_iPort = 0;
    STCPLinkSettings m_Settings;
    void ClearSend();

    // Frames kept while the data link holds sends (each announced as sent), then its one
    // pending frame, which is announced once its last byte is out.
    unsigned char m_aubSendFrame[eSendBatch + eSendFrame] = {};
    std::uint16_t m_uiSendDataSize = 0;
    std::uint32_t m_uiStart = 0; // bytes already taken by the socket
    std::uint32_t m_uiSize = 0;  // bytes in the buffer
    std::uint32_t m_uiOwnedStart = 0;
    bool m_fOwned = false;
    bool m_fHold = false;
    std::uint16_t m_uiRecvLength = 0;
    std::uint16_t m_uiRecvCount = 0;
    unsigned char m_aubRecvLength[eFrameHeader] = {};
    char* m_pRecvBuffer = nullptr;
    // Bytes of the stream read at once, for the frames in them to be cut out.
    unsigned char m_aubStage[32 * eMaxFrame] = {};
    std::uint32_t m_uiStagePosition = 0;
    std::uint32_t m_uiStageLength = 0;
    int m_iSocket = -1;
    CTimeOneShot m_Timer;
    unsigned int m_uMsg = 0;
    int m_iDiscoveryFailures = 0;
    int m_eState = eClosed;
    int dm_iSendError = 0;
    int dm_iRecvError = 0;
};
