// The data link of the instrument link: an ordered, acknowledged, retransmitted packet
// service for up to 32 channels over one physical layer (go-back-N, sequence numbers
// modulo 31, a window of 30 packets, CRC-16 and optional payload compression).
//
// Packet on the wire:
//   bytes 0-1  CRC-16/XMODEM over bytes 2.. (u16 LE); 0 on a reliable medium
//   bytes 2-3  control word (u16 LE): bits 0-4 ack, 5-9 seq (31 = control packet),
//              10-14 channel, 15 compressed payload
//   bytes 4..  payload; when compressed: a pass count (0-15) and the compressed data
//
// The link is owned by whoever owns the physical layer; channels and the monitor are
// owned elsewhere and register themselves. Single-threaded; re-entry from channel hooks
// is expected and deferred by the work loop.
#pragma once

#include "comcrc.h"
#include "comphys.h"
#include "tm1shot.h"

#include <cstdint>
#include <iosfwd>

class CCommDataLink;

// A channel's registration on the link; in this system every channel is a transport.
// The link asks a channel for data again only after it has said it has some
// (DataReadyToSend) or after the link's own calls into it (DataSent, a reset, Connect).
class CCommDataLinkChannel
{
public:
    CCommDataLinkChannel(CCommDataLink* pLink, int iChannel);
    virtual ~CCommDataLinkChannel();
    CCommDataLinkChannel(CCommDataLinkChannel const&) = delete;
    CCommDataLinkChannel& operator=(CCommDataLinkChannel const&) = delete;

    virtual void ResetChannel() = 0;
    virtual void DataSent() = 0;
    virtual void DataRecieved(char const* p, int n) = 0;
    virtual bool HasDataToSend() = 0;
    virtual void GetDataToSend(char const** pp1, int* pn1, char const** pp2, int* pn2) = 0;
    virtual void FillDebugStatus(char* psz) = 0;
    virtual void Connect() = 0;
    // The link has stopped for good and points into nothing of the channel's any more.
    virtual void LinkStopped() = 0;

    void Register();
    int GetChannel() const { return m_iChannel; }
    CCommDataLink* GetLink() const { return m_pLink; }

protected:
    bool m_fRegistered = false;
    CCommDataLink* m_pLink;
    int m_iChannel;
};

// Told when the link comes up and when it keeps failing.
class CCommMonitor
{
public:
    explicit CCommMonitor(CCommDataLink* pLink) : m_pLink(pLink) {}
    virtual ~CCommMonitor();
    CCommMonitor(CCommMonitor const&) = delete;
    CCommMonitor& operator=(CCommMonitor const&) = delete;

    virtual void LinkUp() = 0;
    // True: the monitor takes over and the link stays failed until it is started again.
    virtual bool LinkFailing(unsigned long ulCount) = 0;

    void Register();

protected:
    bool m_fRegistered = false;
    CCommDataLink* m_pLink;
};

class CCommDataLink : public CCommPhysicalEvH, public CTimeOneShotEvH
{
public:
    enum ESpecialType
    {
        eResetRequest = 0,
        eResetAck = 1,
        eAckOnly = 2,
        ePoll = 3
    };
    enum : std::uint16_t
    {
        eNumChannels = 32,
        eNumSeq = 31, // sequence numbers 0-30
        eWindow = 30, // unacknowledged packets at most
        eKeepAliveId = 31,
        ePollId = 32,
        eHeaderSize = 4,
        eWorkBuffer = 1159, // a count byte and a worst-case compression of 1029 bytes
        eDebugBuffer = 20480
    };
    enum : std::uint16_t
    {
        eCtrlResetRequest = 0x03E0,
        eCtrlResetAck = 0x03FF,
        eCtrlPoll = 0x03FE
    };

    explicit CCommDataLink(CCommPhysical* pPhysical);
    ~CCommDataLink() override;

    void Init();
    void Reset(bool fResetChannels);
    // Before the owner takes the link and its channels down: the link sends and takes in
    // nothing more, and every channel gets back what it queued, also the messages the link
    // had begun to send (a channel that goes while the link runs must leave those to it).
    void Stop();
    bool IsStopped() const { return m_fStopped; }
    // A channel has queued data.
    void DataReadyToSend(int iChannel);
    void SetSocketCom(bool fOn);
    bool IsSocketCom() const { return m_fSocketCom; }

    void Register(CCommDataLinkChannel* pChannel);
    void UnRegister(CCommDataLinkChannel* pChannel);
    void Register(CCommMonitor* pMonitor) { m_pMonitor = pMonitor; }
    void UnRegister(CCommMonitor*) { m_pMonitor = nullptr; }
    void CommFailed();

    // CCommPhysicalEvH
    void DataSent() override;
    void DataAvailable() override;
    // A lost connection puts the link back into its starting state: initializing, with the
    // reset request sent on the next Connected and repeated on the retry timer.
    void Connected() override;
    void Disconnected() override;

    // Slot timers (and, through TimeExpired(32), the poll timer).
    void TimeExpired() override;
    // Keep-alive (31) and poll (32) timers.
    void TimeExpired(unsigned long ulId);

    // Writes at most eDebugBuffer bytes, zero-terminated.
    void FillDebugStatus(char* psz) const;
    void FillDebugStatus(std::ostream& os) const;

    CCommPhysical* GetPhysical() const { return m_pPhysical; }
    CCommDataLinkChannel* GetChannel(int iChannel) const { return m_apChannels[iChannel]; }

    // State for tests and diagnostics.
    bool IsInitializing() const { return m_fInitializing; }
    bool IsFailed() const { return m_fFailed; }
    bool IsSending() const { return m_fSending; }
    std::uint32_t GetNumBuffered() const { return m_uiNumBuffered; }
    std::uint32_t GetRetryCount() const { return m_uiRetryCount; }
    std::uint16_t GetNextPacket() const { return m_uiNextPacket; }
    std::uint16_t GetPacketExpected() const { return m_uiPacketExpected; }
    std::uint16_t GetAckExpected() const { return m_uiAckExpected; }

    static unsigned long ms_ulTimeoutLengthmsec;
    static unsigned long ms_ulConfirmTimeoutmsec;

private:
    struct SHeader
    {
        std::uint16_t m_uiCRC = 0;
        std::uint16_t m_uiControl = 0;
    };
    struct SSlot
    {
        char const* m_p1 = nullptr;
        int m_n1 = 0;
        char const* m_p2 = nullptr;
        int m_n2 = 0;
        std::uint32_t m_uiChannel = 0;
        SHeader m_Header;
        unsigned char m_aubWire[eHeaderSize] = {};
    };

    void StartTimer(unsigned short uiTimer);
    void StopTimer(unsigned short uiTimer);
    void SendPacket(unsigned short uiSlot);
    void SendSpecial(ESpecialType eType);
    void HandleRecievePacket();
    bool HandleSendPacket();
    bool DoWork();
    void NotifyWork();
    void CompleteOldestSlot();
    bool AskMonitor();
    void ResetChannels();

    static unsigned short Next(unsigned short ui) { return ui + 1 == eNumSeq ? 0 : ui + 1; }
    static bool Between(unsigned a, unsigned b, unsigned c);
    static void PutHeader(unsigned char* pWire, SHeader const& header);

    bool m_fSocketCom = false;
    bool m_fStopped = false;
    CCommPhysical* m_pPhysical;
    bool m_fSending = false;
    int m_uiNumRcv = 0;
    bool m_fLastSpecial = false;
    CCommDataLinkChannel* m_apChannels[eNumChannels] = {};
    std::uint32_t m_uRegistered = 0; // a bit per channel that m_apChannels holds
    // The registered channels that may have data to send: a bit goes when its channel, asked,
    // has none, and comes back with anything that can give it data (a queued message, a
    // completed packet, a reset, a connection).
    std::uint32_t m_uMayHaveData = 0;
    CCommMonitor* m_pMonitor = nullptr;
    CTimeOneShot m_aSlotTimers[eNumSeq];
    CTimeIDOneShot<CCommDataLink, unsigned long> m_KeepAliveTimer;
    CTimeIDOneShot<CCommDataLink, unsigned long> m_PollTimer;
    std::uint32_t m_uiRetryCount = 0;
    bool m_fFailed = false;
    bool m_fWorking = false;
    // The keep-alive timer is to be started as the current pass of the work ends.
    bool m_fKeepAliveDue = false;
    bool m_fInitializing = false;
    bool m_fDoInit = false;
    std::uint16_t m_uiAckExpected = 0;
    std::uint16_t m_uiPacketExpected = 0;
    bool m_fAckSent = true;
    SSlot m_aSlots[eNumSeq];
    SHeader m_SpecialHeader;
    unsigned char m_aubSpecialWire[eHeaderSize] = {};
    std::uint16_t m_uiNextPacket = 0;
    std::uint16_t m_uiNextResend = 0;
    std::uint32_t m_uiNumBuffered = 0;
    std::uint32_t m_uiLastChanel = eNumChannels - 1;
    // Separate pairs for each direction: a compressed packet may still be on its way out
    // while a received one is being expanded.
    unsigned char m_aubSendWork[2][eWorkBuffer] = {};
    unsigned char m_aubRecvWork[2][eWorkBuffer] = {};
    unsigned char m_aubTable[256] = {};
    // Counts resets, so that a packet freed by a reset during its own handling is not
    // freed a second time.
    std::uint32_t m_uiResetCount = 0;
    CCommCRC m_CRC;
};
