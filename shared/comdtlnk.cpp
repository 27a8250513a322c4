#include "comdtlnk.h"

#include "comcompr.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <vector>

unsigned long CCommDataLink::ms_ulTimeoutLengthmsec = 2000;
unsigned long CCommDataLink::ms_ulConfirmTimeoutmsec = 5000;

namespace
{
constexpr unsigned kAckMask = 0x001F;
constexpr unsigned kSeqShift = 5;
constexpr unsigned kChannelShift = 10;
constexpr unsigned kCompressed = 0x8000;
constexpr unsigned kCompressThreshold = 128;
constexpr unsigned kMaxPayload = 1029; // a message header and a 1024-byte fragment

unsigned short MakeControl(unsigned uiAck, unsigned uiSeq, unsigned uiChannel)
{
    return static_cast<unsigned short>((uiAck & kAckMask) | ((uiSeq & 0x1F) << kSeqShift) |
                                       ((uiChannel & 0x1F) << kChannelShift));
}

// Appends printf-style text to a bounded buffer, always zero-terminated.
class CBoundedText
{
public:
    CBoundedText(char* psz, std::size_t uiCap) : m_psz(psz), m_uiCap(uiCap) { m_psz[0] = '\0'; }
    void Add(char const* pszFormat, ...) __attribute__((format(printf, 2, 3)))
    {
        if (m_uiLen + 1 >= m_uiCap)
            return;
        va_list args;
        va_start(args, pszFormat);
        int const i = std::vsnprintf(m_psz + m_uiLen, m_uiCap - m_uiLen, pszFormat, args);
        va_end(args);
        if (i > 0)
            m_uiLen = std::min(m_uiCap - 1, m_uiLen + static_cast<std::size_t>(i));
    }
    void AddText(char const* psz) { Add("%s", psz); }

private:
    char* m_psz;
    std::size_t m_uiCap;
    std::size_t m_uiLen = 0;
};

char const* TrueFalse(bool f)
{
    return f ? "true" : "false";
}
} // namespace

// ---- channel and monitor registrations ----

CCommDataLinkChannel::CCommDataLinkChannel(CCommDataLink* pLink, int iChannel)
    : m_pLink(pLink), m_iChannel(iChannel > 31 || iChannel < 0 ? 0 : iChannel)
{
}

CCommDataLinkChannel::~CCommDataLinkChannel()
{
    if (m_fRegistered && m_pLink)
        m_pLink->UnRegister(this);
}

void CCommDataLinkChannel::Register()
{
    if (m_pLink)
        m_pLink->Register(this);
    m_fRegistered = true;
}

CCommMonitor::~CCommMonitor()
{
    if (m_fRegistered && m_pLink)
        m_pLink->UnRegister(this);
}

void CCommMonitor::Register()
{
    if (m_pLink)
        m_pLink->Register(this);
    m_fRegistered = true;
}

// ---- the link ----

CCommDataLink::CCommDataLink(CCommPhysical* pPhysical)
    : CCommPhysicalEvH(pPhysical), m_pPhysical(pPhysical)
{
    for (CTimeOneShot& timer : m_aSlotTimers)
        timer.SetHandler(this);
    m_KeepAliveTimer.SetOwner(this, eKeepAliveId);
    m_PollTimer.SetOwner(this, ePollId);
    Reset(true);
    CCommPhysicalEvH::Register();
}

CCommDataLink::~CCommDataLink()
{
    m_PollTimer.Stop();
    m_KeepAliveTimer.Stop();
    for (CTimeOneShot& timer : m_aSlotTimers)
        timer.Stop();
    // The base destructor unregisters from the physical layer.
}

void CCommDataLink::Register(CCommDataLinkChannel* pChannel)
{
    m_apChannels[pChannel->GetChannel()] = pChannel;
    m_uRegistered |= 1u << pChannel->GetChannel();
    m_uMayHaveData |= 1u << pChannel->GetChannel();
}

void CCommDataLink::UnRegister(CCommDataLinkChannel* pChannel)
{
    if (m_apChannels[pChannel->GetChannel()] == pChannel)
    {
        m_apChannels[pChannel->GetChannel()] = nullptr;
        m_uRegistered &= ~(1u << pChannel->GetChannel());
        m_uMayHaveData &= m_uRegistered;
    }
}

void CCommDataLink::CommFailed()
{
    if (m_pMonitor)
        m_pMonitor->LinkFailing(0);
}

bool CCommDataLink::Between(unsigned a, unsigned b, unsigned c)
{
    return (a <= b && b < c) || (c < a && a <= b) || (b < c && c < a);
}

void CCommDataLink::PutHeader(unsigned char* pWire, SHeader const& header)
{
    pWire[0] = static_cast<unsigned char>(header.m_uiCRC & 0xFF);
    pWire[1] = static_cast<unsigned char>(header.m_uiCRC >> 8);
    pWire[2] = static_cast<unsigned char>(header.m_uiControl & 0xFF);
    pWire[3] = static_cast<unsigned char>(header.m_uiControl >> 8);
}

void CCommDataLink::StartTimer(unsigned short uiTimer)
{
    if (uiTimer < eNumSeq)
        m_aSlotTimers[uiTimer].Start(ms_ulTimeoutLengthmsec);
    else if (uiTimer == eKeepAliveId)
    {
        m_fKeepAliveDue = false;
        m_KeepAliveTimer.Start(ms_ulConfirmTimeoutmsec);
    }
    else
        m_PollTimer.Start(ms_ulTimeoutLengthmsec);
}

void CCommDataLink::StopTimer(unsigned short uiTimer)
{
    if (uiTimer < eNumSeq)
        m_aSlotTimers[uiTimer].Stop();
    else if (uiTimer == eKeepAliveId)
    {
        m_fKeepAliveDue = false;
        m_KeepAliveTimer.Stop();
    }
    else
        m_PollTimer.Stop();
}

void CCommDataLink::Reset(bool fResetChannels)
{
    ++m_uiResetCount;
    m_pPhysical->ResetSend();
    m_fSending = false;
    for (; m_uiNumRcv > 0; --m_uiNumRcv)
        m_pPhysical->FreePacket();
    m_uiNumRcv = 0;
    for (unsigned short ui = 0; ui <= ePollId; ++ui)
        StopTimer(ui);
    m_uiLastChanel = eNumChannels - 1;
    m_fInitializing = false;
    m_fDoInit = false;
    m_uiAckExpected = 0;
    m_uiPacketExpected = 0;
    m_uiNextPacket = 0;
    m_uiNextResend = 0;
    m_uiNumBuffered = 0;
    m_uiRetryCount = 0;
    m_fFailed = false;
    m_fAckSent = true;
    if (fResetChannels)
        ResetChannels();
}

void CCommDataLink::Stop()
{
    Reset(false);
    m_fStopped = true;
    for (CCommDataLinkChannel* pChannel : m_apChannels)
        if (pChannel)
            pChannel->LinkStopped();
    m_uMayHaveData = m_uRegistered;
}

void CCommDataLink::ResetChannels()
{
    for (CCommDataLinkChannel* pChannel : m_apChannels)
        if (pChannel)
            pChannel->ResetChannel();
    m_uMayHaveData = m_uRegistered;
}

void CCommDataLink::Init()
{
    if (m_fStopped)
        return;
    if (m_fWorking)
    {
        m_fDoInit = true;
        return;
    }
    // The channels are reset only once the link is initializing: a hook that queues again
    // must not get a data packet out ahead of the reset request.
    Reset(false);
    m_fInitializing = true;
    ResetChannels();
    m_fDoInit = false;
    SendSpecial(eResetRequest);
    m_pPhysical->Reconnect();
}

void CCommDataLink::DataReadyToSend(int iChannel)
{
    if (iChannel >= 0 && iChannel < static_cast<int>(eNumChannels))
        m_uMayHaveData |= (1u << iChannel) & m_uRegistered;
    NotifyWork();
}

void CCommDataLink::SetSocketCom(bool fOn)
{
    if (!fOn)
    {
        m_fSocketCom = false;
        return;
    }
    if (m_fSocketCom)
        return;
    m_fSocketCom = true;
    Reset(false);
    StartTimer(eKeepAliveId);
    if (m_pMonitor)
        m_pMonitor->LinkUp();
}

void CCommDataLink::SendPacket(unsigned short uiSlot)
{
    SSlot& slot = m_aSlots[uiSlot];
    unsigned const uiAck = m_uiPacketExpected == 0 ? eNumSeq - 1 : m_uiPacketExpected - 1u;
    unsigned short uiControl = MakeControl(uiAck, uiSlot, slot.m_uiChannel);

    char const* p1 = slot.m_p1;
    int n1 = slot.m_n1;
    char const* p2 = slot.m_p2;
    int n2 = slot.m_n2;

    if (!m_pPhysical->IsFast() && n2 > static_cast<int>(kCompressThreshold) &&
        n1 + n2 <= static_cast<int>(kMaxPayload))
    {
        // Behind one spare byte, which takes the pass count in front of the result.
        unsigned char* pWork1 = m_aubSendWork[0] + 1;
        unsigned char* pWork2 = m_aubSendWork[1] + 1;
        if (n1 > 0)
            std::memcpy(pWork1, p1, static_cast<std::size_t>(n1));
        std::memcpy(pWork1 + n1, p2, static_cast<std::size_t>(n2));
        unsigned char ubPasses = 0;
        unsigned char* pOut = nullptr;
        unsigned short uiOut = 0;
        s_CompressRep(pWork1, static_cast<unsigned short>(n1 + n2), pWork1, pWork2, m_aubTable,
                      &ubPasses, &pOut, &uiOut);
        pOut[-1] = ubPasses;
        uiControl = static_cast<unsigned short>(uiControl | kCompressed);
        p1 = reinterpret_cast<char const*>(pOut - 1);
        n1 = uiOut + 1;
        p2 = nullptr;
        n2 = 0;
    }

    slot.m_Header.m_uiControl = uiControl;
    slot.m_Header.m_uiCRC = 0;
    if (!m_pPhysical->IsReliable())
    {
        unsigned char aubControl[2] = {static_cast<unsigned char>(uiControl & 0xFF),
                                       static_cast<unsigned char>(uiControl >> 8)};
        unsigned short uiCRC = m_CRC(reinterpret_cast<char const*>(aubControl), 2, 0);
        if (n1 > 0)
            uiCRC = m_CRC(p1, static_cast<unsigned>(n1), uiCRC);
        if (n2 > 0)
            uiCRC = m_CRC(p2, static_cast<unsigned>(n2), uiCRC);
        slot.m_Header.m_uiCRC = uiCRC;
    }
    PutHeader(slot.m_aubWire, slot.m_Header);

    m_fSending = true;
    m_fAckSent = true;
    StopTimer(eKeepAliveId);
    m_fLastSpecial = false;
    std::uint32_t const uiResetCount = m_uiResetCount;
    m_pPhysical->Send(reinterpret_cast<char const*>(slot.m_aubWire), eHeaderSize, p1, n1, p2, n2);
    // Timed from the send on: a reliable medium that took the packet at once has completed it
    // already, and its timer would only be started to be stopped (a clock reading a packet).
    if (m_uiResetCount == uiResetCount && m_uiNumBuffered > 0 &&
        Between(m_uiAckExpected, uiSlot, m_uiNextPacket))
        StartTimer(uiSlot);
}

void CCommDataLink::SendSpecial(ESpecialType eType)
{
    unsigned short uiControl = eCtrlResetRequest;
    switch (eType)
    {
    case eResetRequest:
        uiControl = eCtrlResetRequest;
        break;
    case eResetAck:
        uiControl = eCtrlResetAck;
        break;
    case eAckOnly:
    {
        unsigned const uiAck = m_uiPacketExpected == 0 ? eNumSeq - 1 : m_uiPacketExpected - 1u;
        uiControl = MakeControl(uiAck, m_uiNextPacket, 0);
        m_fAckSent = true;
        break;
    }
    case ePoll:
        uiControl = eCtrlPoll;
        break;
    }
    m_SpecialHeader.m_uiControl = uiControl;
    m_SpecialHeader.m_uiCRC = 0;
    if (!m_pPhysical->IsReliable())
    {
        unsigned char aubControl[2] = {static_cast<unsigned char>(uiControl & 0xFF),
                                       static_cast<unsigned char>(uiControl >> 8)};
        m_SpecialHeader.m_uiCRC = m_CRC(reinterpret_cast<char const*>(aubControl), 2, 0);
    }
    PutHeader(m_aubSpecialWire, m_SpecialHeader);

    // A repeated reset request or poll replaces one whose send never completed; the medium
    // takes only one packet at a time.
    if (m_fSending)
        m_pPhysical->ResetSend();
    m_fSending = true;
    if (eType == eResetRequest)
        StartTimer(0);
    else if (eType == ePoll)
    {
        StopTimer(eKeepAliveId);
        StartTimer(ePollId);
    }
    m_fLastSpecial = true;
    m_pPhysical->Send(reinterpret_cast<char const*>(m_aubSpecialWire), eHeaderSize, nullptr, 0,
                      nullptr, 0);
}

void CCommDataLink::CompleteOldestSlot()
{
    if (m_uiNumBuffered == 0)
        return;
    SSlot const& slot = m_aSlots[m_uiAckExpected];
    CCommDataLinkChannel* pChannel = m_apChannels[slot.m_uiChannel];
    StopTimer(m_uiAckExpected);
    m_uiRetryCount = 0;
    --m_uiNumBuffered;
    // A go-back-N pass still under way must not resend a slot the peer has just confirmed:
    // its channel already has its data back.
    if (m_uiNextResend == m_uiAckExpected)
        m_uiNextResend = Next(m_uiNextResend);
    m_uiAckExpected = Next(m_uiAckExpected);
    if (pChannel && (slot.m_n1 > 0 || slot.m_n2 > 0))
    {
        // A message made on demand may send its next fragment once this one is through.
        m_uMayHaveData |= (1u << slot.m_uiChannel) & m_uRegistered;
        pChannel->DataSent();
    }
}

void CCommDataLink::HandleRecievePacket()
{
    std::uint32_t const uiResetCount = m_uiResetCount;
    char const* pPacket = m_pPhysical->GetPacketBuff();
    int const iSize = m_pPhysical->GetPacketSize();
    bool const fReliable = m_pPhysical->IsReliable();

    auto handle = [&]()
    {
        if (iSize < eHeaderSize || iSize > static_cast<int>(CCommPhysical::eBufferSize))
            return;
        unsigned char const* pub = reinterpret_cast<unsigned char const*>(pPacket);
        unsigned const uiControl = pub[2] | (pub[3] << 8u);
        if (!fReliable)
        {
            unsigned const uiCRC = pub[0] | (pub[1] << 8u);
            if (m_CRC(pPacket + 2, static_cast<unsigned>(iSize - 2), 0) != uiCRC)
                return;
        }
        char const* pPayload = pPacket + eHeaderSize;
        int iPayload = iSize - eHeaderSize;
        if (uiControl & kCompressed)
        {
            if (iPayload < 1 || (pub[eHeaderSize] & 0xF0) != 0)
                return;
            unsigned char* pOut = nullptr;
            unsigned short uiOut = 0;
            // A corrupt count or data could expand beyond the work buffers: dropped.
            if (!s_UncompressRepBounded(const_cast<unsigned char*>(pub) + eHeaderSize + 1,
                                        static_cast<unsigned short>(iPayload - 1), m_aubRecvWork[0],
                                        m_aubRecvWork[1], eWorkBuffer, m_aubTable, pub[eHeaderSize],
                                        &pOut, &uiOut))
                return;
            pPayload = reinterpret_cast<char const*>(pOut);
            iPayload = uiOut;
        }
        unsigned const uiAck = uiControl & kAckMask;
        unsigned const uiSeq = (uiControl >> kSeqShift) & 0x1F;
        unsigned const uiChannel = (uiControl >> kChannelShift) & 0x1F;

        if (m_fInitializing)
        {
            if ((uiControl & 0x3FF) == eCtrlResetAck)
            {
                Reset(true);
                if (m_pMonitor)
                    m_pMonitor->LinkUp();
            }
            return;
        }
        if ((uiControl & 0x3FF) == eCtrlResetRequest)
        {
            Reset(true);
            SendSpecial(eResetAck);
            return;
        }
        if (uiSeq == eNumSeq || m_fSocketCom)
            return; // polls and other control packets get no reply

        if (!fReliable)
            while (m_uiNumBuffered > 0 && Between(m_uiAckExpected, uiAck, m_uiNextPacket))
            {
                CompleteOldestSlot();
                if (m_uiResetCount != uiResetCount)
                    return;
            }

        if (uiSeq == m_uiPacketExpected)
        {
            if (iPayload == 0)
                return;
            m_uiPacketExpected = Next(m_uiPacketExpected);
            if (!fReliable)
                m_fAckSent = false;
            if (CCommDataLinkChannel* pChannel = m_apChannels[uiChannel])
                pChannel->DataRecieved(pPayload, iPayload);
        }
        else if (iPayload > 0 && !fReliable)
            m_fAckSent = false;
    };
    handle();

    if (m_uiResetCount == uiResetCount)
    {
        m_pPhysical->FreePacket();
        --m_uiNumRcv;
    }
}

bool CCommDataLink::HandleSendPacket()
{
    if (m_fInitializing)
        return false;
    if (m_uiNextResend != m_uiNextPacket)
    {
        unsigned short const uiSlot = m_uiNextResend;
        m_uiNextResend = Next(m_uiNextResend);
        SendPacket(uiSlot);
        return true;
    }
    static_assert(eNumChannels == 32, "a channel is a bit of m_uRegistered");
    // Only the channels that may have data (this runs after every event), round from the one
    // after the last served: bit k of the rotated set is channel uiFirst + k. A channel left
    // out has none, so the turns are those of asking every registered channel.
    unsigned const uiFirst = (m_uiLastChanel + 1) % eNumChannels;
    if (m_uiNumBuffered < eWindow)
        for (std::uint32_t uRest = std::rotr(m_uMayHaveData, static_cast<int>(uiFirst)); uRest;
             uRest &= uRest - 1)
        {
            unsigned const uiChannel =
                (uiFirst + static_cast<unsigned>(std::countr_zero(uRest))) % eNumChannels;
            CCommDataLinkChannel* pChannel = m_apChannels[uiChannel];
            if (!pChannel->HasDataToSend())
            {
                m_uMayHaveData &= ~(1u << uiChannel);
                continue;
            }
            unsigned short const uiSlot = m_uiNextPacket;
            SSlot& slot = m_aSlots[uiSlot];
            slot.m_p1 = slot.m_p2 = nullptr;
            slot.m_n1 = slot.m_n2 = 0;
            pChannel->GetDataToSend(&slot.m_p1, &slot.m_n1, &slot.m_p2, &slot.m_n2);
            slot.m_uiChannel = uiChannel;
            m_uiNextPacket = Next(m_uiNextPacket);
            m_uiNextResend = m_uiNextPacket;
            ++m_uiNumBuffered;
            m_uiLastChanel = uiChannel;
            SendPacket(uiSlot);
            return true;
        }
    if (!m_fAckSent)
    {
        SendSpecial(eAckOnly);
        return true;
    }
    return false;
}

bool CCommDataLink::AskMonitor()
{
    return m_pMonitor && m_pMonitor->LinkFailing(m_uiRetryCount);
}

bool CCommDataLink::DoWork()
{
    if (m_pPhysical->IsFatalComError())
    {
        m_fFailed = true;
        if (AskMonitor())
            return false;
        m_fFailed = false;
    }
    if (m_fFailed)
        return false;
    bool fDid = false;
    while (m_uiNumRcv > 0)
    {
        HandleRecievePacket();
        fDid = true;
    }
    if (!m_fSending && !m_fDoInit && HandleSendPacket())
        fDid = true;
    return fDid;
}

void CCommDataLink::NotifyWork()
{
    if (m_fWorking || m_fStopped)
        return;
    m_fWorking = true;
    if (m_pPhysical->IsFatalComError() && AskMonitor())
    {
        m_fWorking = false;
        return;
    }
    // The packets of one pass go to the medium together; the peer cannot tell.
    m_pPhysical->HoldSends(true);
    while (DoWork())
    {
    }
    m_fWorking = false;
    if (m_fKeepAliveDue)
        StartTimer(eKeepAliveId);
    m_pPhysical->HoldSends(false);
    if (m_fDoInit)
    {
        m_fDoInit = false;
        Init();
    }
}

void CCommDataLink::DataAvailable()
{
    ++m_uiNumRcv;
    NotifyWork();
}

void CCommDataLink::DataSent()
{
    if (m_fStopped)
        return;
    if (!m_fLastSpecial)
    {
        if (m_pPhysical->IsReliable())
            CompleteOldestSlot();
    }
    else
        StopTimer(ePollId);
    // Within a pass of the work the quiet time starts when the pass ends, which no timer can
    // tell from the last packet's send: one clock reading a pass instead of one a packet.
    if (!m_fInitializing && m_fWorking)
        m_fKeepAliveDue = true;
    else if (!m_fInitializing)
        StartTimer(eKeepAliveId);
    m_fSending = false;
    NotifyWork();
}

void CCommDataLink::Connected()
{
    // A link still being started, or started again by a lost connection, asks at once
    // rather than at the next retry.
    if (m_fInitializing && !m_fFailed)
        SendSpecial(eResetRequest);
    for (CCommDataLinkChannel* pChannel : m_apChannels)
        if (pChannel)
            pChannel->Connect();
    m_uMayHaveData = m_uRegistered;
}

void CCommDataLink::Disconnected()
{
    // The peer of the next connection starts afresh, so this side starts again too: it
    // initializes as before the first connection, without asking the medium to reconnect
    // (it is doing so already). The retries go on counting towards the monitor, and a
    // link its monitor has taken over stays stopped.
    std::uint32_t const uiRetryCount = m_uiRetryCount;
    bool const fFailed = m_fFailed;
    Reset(false);
    m_fSocketCom = false;
    m_fInitializing = true;
    m_uiRetryCount = uiRetryCount;
    m_fFailed = fFailed;
    // The window goes with the channels' messages: its slots point into them.
    ResetChannels();
    if (!m_fFailed)
        StartTimer(0);
}

void CCommDataLink::TimeExpired(unsigned long ulId)
{
    if (!m_pPhysical->IsConnected())
        return;
    if (ulId == eKeepAliveId)
        SendSpecial(ePoll);
    else if (ulId == ePollId)
        TimeExpired();
}

void CCommDataLink::TimeExpired()
{
    if (m_fFailed)
        return;
    for (unsigned short ui = 0; ui < eNumSeq; ++ui)
        StopTimer(ui);
    StopTimer(ePollId);
    ++m_uiRetryCount;
    if (m_uiRetryCount % 3 == 0 || m_pPhysical->IsFatalComError())
    {
        m_fFailed = true;
        if (AskMonitor())
            return;
        m_fFailed = false;
    }
    if (m_fInitializing)
        SendSpecial(eResetRequest);
    else if (m_fLastSpecial && m_uiNumBuffered == 0)
        SendSpecial(ePoll);
    // With data outstanding the time-out always goes back N, even when the last packet out
    // was an acknowledgement: otherwise the stopped slot timers would never resend it.
    else
    {
        m_pPhysical->ResetSend();
        m_fSending = false;
        m_uiNextResend = m_uiAckExpected;
        NotifyWork();
    }
}

void CCommDataLink::FillDebugStatus(char* psz) const
{
    CBoundedText text(psz, eDebugBuffer);
    text.Add("m_fSending = %s \r\n", TrueFalse(m_fSending));
    text.Add("m_uiNumRcv = %d \r\n", m_uiNumRcv);
    text.Add("m_fLastSpecial = %s \r\n", TrueFalse(m_fLastSpecial));
    text.Add("m_uiRetryCount = %d \r\n", static_cast<int>(m_uiRetryCount));
    text.Add("m_fFailed = %s \r\n", TrueFalse(m_fFailed));
    text.Add("m_fWorking = %s\r\n", TrueFalse(m_fWorking));
    text.Add("m_fInitializing = %s\r\n", TrueFalse(m_fInitializing));
    text.Add("m_fDoInit = %s\r\n", TrueFalse(m_fDoInit));
    text.Add("m_uiAckExpected = %d\r\n", m_uiAckExpected);
    text.Add("m_uiPacketExpected = %d\r\n", m_uiPacketExpected);
    text.Add("m_fAckSent = %s\r\n", TrueFalse(m_fAckSent));
    for (unsigned ui = 0; ui < eNumSeq; ++ui)
    {
        unsigned const uiControl = m_aSlots[ui].m_Header.m_uiControl;
        text.Add("Packet %d: uiChannel = %d  uiAck = %d uiSeq = %d\r\n", static_cast<int>(ui),
                 static_cast<int>(m_aSlots[ui].m_uiChannel), static_cast<int>(uiControl & kAckMask),
                 static_cast<int>((uiControl >> kSeqShift) & 0x1F));
    }
    text.Add("m_uiNextPacket = %d\r\n", m_uiNextPacket);
    text.Add("m_uiNextResend = %d\r\n", m_uiNextResend);
    text.Add("m_uiNumBuffered = %d\r\n", static_cast<int>(m_uiNumBuffered));
    text.Add("m_uiLastChanel = %d\r\n", static_cast<int>(m_uiLastChanel));
    std::vector<char> scratch(eDebugBuffer, '\0');
    for (unsigned ui = 0; ui < eNumChannels; ++ui)
        if (CCommDataLinkChannel* pChannel = m_apChannels[ui])
        {
            text.Add("\r\nChannel: %d\r\n", static_cast<int>(ui));
            scratch[0] = '\0';
            pChannel->FillDebugStatus(scratch.data());
            scratch.back() = '\0';
            text.AddText(scratch.data());
        }
    scratch[0] = '\0';
    m_pPhysical->FillDebugStatus(scratch.data());
    scratch.back() = '\0';
    if (scratch[0] != '\0')
    {
        text.AddText("\r\nPhysical\r\n");
        text.AddText(scratch.data());
    }
}

void CCommDataLink::FillDebugStatus(std::ostream& os) const
{
    std::vector<char> buffer(eDebugBuffer, '\0');
    FillDebugStatus(buffer.data());
    os << buffer.data();
}
