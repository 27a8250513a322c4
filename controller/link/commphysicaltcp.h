// CCommPhysicalTCP: the controller's physical layer of the link to the desktop program. A
// TCP server for one client at a time that also listens for the discovery datagram, which
// names the instrument, may assign it an address and unlocks the next connection (from the
// datagram's sender only). Frames are those of CCommTCPBase. Driven entirely from the
// console process's select loop (InitFDSet, select, CheckFDActivity); no thread.
//
// Sends never block: a frame the socket does not take at once is finished when select
// reports the socket writable; while the data link holds sends, frames are kept (and
// announced as sent) until it releases them or the batch is full, and a frame of which some bytes
// are on the stream is always finished, even when the data link drops it, so that the stream stays
// framed. Receiving stops while every receive slot is full (frames already read wait in the stage
// for one). A frame length below 2 or beyond a receive slot drops the client, and so does a client
// that sends nothing for the settings' idle time (a peer gone without closing would otherwise hold
// the one connection for good) or does not finish a frame within that time of its first byte. Every
// new connection starts with empty send and receive state.
//
// A discovery or listening socket that cannot be made is told on standard error, naming
// the port; the server then never sees a datagram or a connection there.
//
// Owned by the console process for its lifetime; the destructor closes the sockets.
#pragma once

#include "commtcpbase.h"
#include "comphys.h"
#include "pcsettings.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/select.h>

class CCommPhysicalTCP : public CCommPhysical, public CCommTCPBase
{
public:
    explicit CCommPhysicalTCP(CPcSettings const& settings = CPcSettings::Instance());
    ~CCommPhysicalTCP() override;

    bool IsFast() const override { return true; }
    bool IsReliable() const override { return true; }
    bool IsConnected() const override { return m_iClientSocket >= 0; }
    void Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3) override;
    void ResetSend() override;
    void HoldSends(bool fHold) override;

    // (Re)creates the discovery and listening sockets; the client is left alone.
    void InitListen();
    // Both the discovery and the listening socket are open.
    bool IsListening() const { return m_iUdpSocket >= 0 && m_iListenSocket >= 0; }
    // Closes a client that has sent nothing for the idle time, or whose frame has not come
    // whole within it, true when it did; called on every loop turn, since an idle client
    // makes no activity.
    bool CheckIdle();

    // Milliseconds of a clock that runs with the wall clock whatever the time scale; null
    // restores the monotonic clock. Tests set their own before a client connects.
    using TClock = std::uint64_t (*)();
    void SetClock(TClock pfnClock);
    int MaxFD(int n) const;
    void InitFDSet(fd_set* pRead, fd_set* pWrite, fd_set* pExcept) const;
    void CheckFDActivity(fd_set const* pRead, fd_set const* pWrite, fd_set const* pExcept);

    // -1 means no such socket.
    int UdpSocket() const { return m_iUdpSocket; }
    int ListenSocket() const { return m_iListenSocket; }
    int ClientSocket() const { return m_iClientSocket; }
    bool IsHandleBroadcast() const { return m_fHandleBroadcast; }
    // Bytes handed to the stream but not yet taken by the socket.
    std::uint32_t PendingSendBytes() const { return m_uiSendLength - m_uiSendPosition; }
    // The last failure of an address change that a datagram asked for.
    std::string const& LastNetworkError() const { return m_sLastNetworkError; }

    // The frame reader on bytes as one recv of the stream would bring them (at most a
    // stage's worth), without a client: frames are cut into receive slots for as long as
    // bytes are left and a slot is free; bytes an earlier call left staged are replaced.
    // False when the stream has lost its framing, where a client would be dropped; the
    // partial frame is then given up. For the fuzz trial of the reader.
    bool CutStream(unsigned char const* p, std::size_t n);

private:
    enum : std::uint32_t
    {
        eSendFrame = eFrameHeader + eMaxSendPacket,
        // Room for the frames of one held pass of the data link, the rest of a frame that
        // must be finished and the frame behind it.
        eSendBatch = 32 * eSendFrame,
        eSendBuffer = eSendBatch + 2 * eSendFrame,
        // Bytes of the stream read at once, for the frames in them to be cut out.
        eStage = 32 * (eFrameHeader + eMaxRecievePacket)
    };
    enum class ECut
    {
        eNeedBytes, // the stage is used up within or before a frame
        eStopped,   // one call's frames are cut, or no slot is free for the next
        eLost       // a frame length beyond the limits, or no slot for it
    };
    // Cuts frames out of the staged bytes; uiFrames counts them against one call's bound.
    ECut CutFrames(unsigned& uiFrames);
    bool HasStagedBytes() const { return m_uiStagePosition < m_uiStageLength; }

    void CloseSocket(int& iSocket);
    void DropClient();
    void ClearSendState();
    void ClearRecieveState();
    bool CanRecieve() const;
    void OnSendData();
    void OnRecieveData();
    void OnDatagram();
    void OnAccept();
    std::uint64_t Now() const;

    CPcSettings const& m_Settings;
    unsigned char m_aubSend[eSendBuffer] = {};
    std::uint32_t m_uiSendPosition = 0; // bytes already taken by the socket
    std::uint32_t m_uiSendLength = 0;   // bytes in the buffer
    std::uint32_t m_uiOwnedStart = 0;   // where the data link's pending frame begins
    bool m_fOwned = false;              // the data link waits for that frame's DataSent
    bool m_fHold = false;               // frames are kept to go out together
    char* m_pRecieveDest = nullptr;     // the receive slot of the current frame
    unsigned char m_aubRecieveLength[2] = {};
    std::uint16_t m_uiRecievedFrameLength = 0;
    std::uint16_t m_uiRecievedCount = 0;
    unsigned char m_aubStage[eStage] = {};
    std::uint32_t m_uiStagePosition = 0; // the next byte of the stage to cut
    std::uint32_t m_uiStageLength = 0;
    int m_iUdpSocket = -1;
    int m_iListenSocket = -1;
    int m_iClientSocket = -1;
    // Set by a datagram that named this instrument, cleared by one that named another and by
    // an address change; the connection is then taken only from that datagram's sender. It is
    // the process's one s_fHandleBroadcast, kept per link so that links side by side (the
    // tests') do not share it; a controller has one link.
    bool m_fHandleBroadcast = false;
    std::uint32_t m_ulPermittedPeer = 0;
    TClock m_pfnClock = nullptr;
    std::uint64_t m_ullLastHeard = 0;  // when the client last sent a byte
    std::uint64_t m_ullFrameStart = 0; // when the first byte of the current frame came
    std::string m_sLastNetworkError;
};
