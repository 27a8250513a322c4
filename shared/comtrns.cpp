#include "comtrns.h"

#include "comwire.h"
#include "debug.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
constexpr unsigned kMaxGiveBack = 260;
} // namespace

CCommTransport::CCommTransport(CCommDataLink* pLink, int iChannel, bool fConnect)
    : CCommDataLinkChannel(pLink, iChannel), m_iChannelNumber(iChannel)
{
    Register();
    CTCPTermFE::TFactory const pfnFactory = CTCPTermFE::GetFactory();
    CCommPhysical* pPhysical = pLink ? pLink->GetPhysical() : nullptr;
    if (pfnFactory && pPhysical && !pPhysical->IsLocal())
    {
        m_pTerminal = pfnFactory(pPhysical->GetInstAddr(),
                                 static_cast<unsigned short>(eTerminalBasePort + m_iChannelNumber));
        if (m_pTerminal)
        {
            m_pTerminal->AddObserver(this);
            if (fConnect)
                ConnectTerminal();
        }
    }
}

CCommTransport::~CCommTransport()
{
    if (m_pTerminal)
        m_pTerminal->RemoveObserver(this);
}

unsigned CCommTransport::SendQueueRoom() const
{
    std::uint32_t const uiUsed = (m_uiNextQueueItem + eQueueSize - m_uiCurrentItem) % eQueueSize;
    return eQueueSize - 1 - uiUsed;
}

void CCommTransport::SendMessage(unsigned char ubID, char const* pData, unsigned long ulSize)
{
    if (m_pTerminal && m_fTermConnected && m_pLink->IsSocketCom())
    {
        unsigned char aubHeader[eLongHeader] = {ubID, static_cast<unsigned char>(ulSize & 0xFF),
                                                static_cast<unsigned char>((ulSize >> 8) & 0xFF),
                                                static_cast<unsigned char>((ulSize >> 16) & 0xFF),
                                                static_cast<unsigned char>((ulSize >> 24) & 0xFF)};
        bool const fOk = m_pTerminal->Send(reinterpret_cast<char const*>(aubHeader), eLongHeader) &&
                         (ulSize == 0 || m_pTerminal->Send(pData, ulSize));
        MessageSent(ubID, pData, ulSize);
        if (!fOk)
            m_pLink->Reset(true);
        return;
    }
    if (IsSendQueueFull())
        return;
    SQueueItem& item = m_aQueue[m_uiNextQueueItem];
    item = SQueueItem{};
    item.m_ubID = ubID;
    item.m_uiSize = static_cast<std::uint32_t>(ulSize);
    item.m_aubHeader[0] = ubID;
    for (int i = 0; i < 4; ++i)
        item.m_aubHeader[1 + i] = static_cast<unsigned char>((ulSize >> (8 * i)) & 0xFF);
    item.m_pData = pData;
    item.m_fOnDemand = pData == nullptr && ulSize > 0;
    m_uiNextQueueItem = NextIndex(m_uiNextQueueItem);
    m_pLink->DataReadyToSend(GetChannel());
}

bool CCommTransport::Unsent(SQueueItem const& item) const
{
    return item.m_iSent < 0 || static_cast<std::uint32_t>(item.m_iSent) != item.m_uiSize;
}

bool CCommTransport::HasDataToSend()
{
    // The oldest unfinished message goes first; a message produced on demand holds back the
    // queue while three of its fragments are in flight, so that the link never takes a
    // later message's fragment out of order.
    for (std::uint32_t ui = m_uiCurrentItem; ui != m_uiNextQueueItem; ui = NextIndex(ui))
    {
        SQueueItem const& item = m_aQueue[ui];
        if (Unsent(item))
            return !item.m_fOnDemand || item.m_iSent < 0 || item.m_uiInFlight < eFragmentRing;
    }
    return false;
}

void CCommTransport::GetDataToSend(char const** pp1, int* pn1, char const** pp2, int* pn2)
{
    *pp1 = *pp2 = nullptr;
    *pn1 = *pn2 = 0;
    std::uint32_t ui = m_uiCurrentItem;
    while (ui != m_uiNextQueueItem && !Unsent(m_aQueue[ui]))
        ui = NextIndex(ui);
    if (ui == m_uiNextQueueItem)
        return;
    SQueueItem& item = m_aQueue[ui];
    if (item.m_iSent < 0)
    {
        *pp1 = reinterpret_cast<char const*>(item.m_aubHeader);
        *pn1 = item.m_uiSize <= eFragment ? eShortHeader : eLongHeader;
        item.m_iSent = 0;
        item.m_uiInFlight = 0;
        item.m_uiFragmentIndex = 0;
    }
    std::uint32_t const uiSent = static_cast<std::uint32_t>(item.m_iSent);
    std::uint32_t const uiLength = std::min<std::uint32_t>(item.m_uiSize - uiSent, eFragment);
    if (item.m_fOnDemand)
    {
        char const* pFragment = GetNextPacket(item.m_ubID, uiLength);
        item.m_apFragments[item.m_uiFragmentIndex] = pFragment;
        item.m_uiFragmentIndex = (item.m_uiFragmentIndex + 1) % eFragmentRing;
        // A fragment its producer cannot supply goes as zeros, so that the message keeps
        // the length its header announced.
        static char const s_acZeros[eFragment] = {};
        *pp2 = pFragment ? pFragment : s_acZeros;
    }
    else
        *pp2 = item.m_pData ? item.m_pData + uiSent : nullptr;
    *pn2 = static_cast<int>(uiLength);
    item.m_iSent = static_cast<std::int32_t>(uiSent + uiLength);
    ++item.m_uiInFlight;
}

void CCommTransport::DataSent()
{
    if (IsSendQueueEmpty())
        return;
    SQueueItem& item = m_aQueue[m_uiCurrentItem];
    if (item.m_uiInFlight == 0)
        return;
    if (item.m_fOnDemand)
    {
        std::uint32_t const uiOldest =
            (item.m_uiFragmentIndex + eFragmentRing - item.m_uiInFlight) % eFragmentRing;
        DiscardPacket(item.m_ubID, item.m_apFragments[uiOldest]);
    }
    if (--item.m_uiInFlight == 0 && !Unsent(item))
    {
        SQueueItem const done = item;
        m_uiCurrentItem = NextIndex(m_uiCurrentItem);
        MessageSent(done.m_ubID, done.m_pData, done.m_uiSize);
    }
}

void CCommTransport::DataRecieved(char const* p, int n)
{
    if (n <= 0)
        return;
    unsigned char const* pub = reinterpret_cast<unsigned char const*>(p);
    std::uint32_t uiLength = static_cast<std::uint32_t>(n);
    if (!m_fRecieving)
    {
        m_RcvHeader.ubID = pub[0];
        std::uint32_t uiHeader = eShortHeader;
        if (uiLength - 1 <= eFragment)
            m_RcvHeader.uiSize = uiLength - 1;
        else
        {
            m_RcvHeader.uiSize = LoadU32(pub + 1);
            uiHeader = eLongHeader;
        }
        pub += uiHeader;
        uiLength -= uiHeader;
        m_pRcvBuffer =
            m_RcvHeader.uiSize > 0 ? GetMemory(m_RcvHeader.ubID, m_RcvHeader.uiSize) : nullptr;
        m_uiRecieved = 0;
        m_fRecieving = true;
    }
    ReceiveData(pub, uiLength);
}

std::uint32_t CCommTransport::ReceiveData(unsigned char const* pub, std::uint32_t uiLength)
{
    // Never beyond the announced size.
    std::uint32_t const uiTake = std::min(uiLength, m_RcvHeader.uiSize - m_uiRecieved);
    if (uiTake > 0)
    {
        if (m_pRcvBuffer)
            std::memcpy(m_pRcvBuffer + m_uiRecieved, pub, uiTake);
        else
            NextPacketRecieved(m_RcvHeader.ubID, reinterpret_cast<char const*>(pub), uiTake);
    }
    m_uiRecieved += uiTake;
    if (m_uiRecieved == m_RcvHeader.uiSize)
    {
        m_fRecieving = false;
        char* const pBuffer = m_pRcvBuffer;
        m_pRcvBuffer = nullptr;
        MessageRecieved(m_RcvHeader.ubID, pBuffer, m_RcvHeader.uiSize);
    }
    return uiTake;
}

void CCommTransport::CollectItem(SQueueItem& item, SGiveBack* pList, unsigned& uiCount,
                                 int iFragLine, int iMsgLine)
{
    if (item.m_fOnDemand)
        for (std::uint32_t ui = item.m_uiInFlight; ui > 0; --ui)
        {
            if (uiCount >= kMaxGiveBack)
            {
                VtrAssertFailed(10, "comtrns", iFragLine);
                return;
            }
            std::uint32_t const uiPos =
                (item.m_uiFragmentIndex + eFragmentRing - ui) % eFragmentRing;
            pList[uiCount++] = {true, item.m_ubID, item.m_apFragments[uiPos], 0};
        }
    if (uiCount >= kMaxGiveBack)
    {
        VtrAssertFailed(10, "comtrns", iMsgLine);
        return;
    }
    pList[uiCount++] = {false, item.m_ubID, item.m_pData, item.m_uiSize};
}

void CCommTransport::GiveBack(SGiveBack const* pList, unsigned uiCount)
{
    for (unsigned ui = 0; ui < uiCount; ++ui)
        if (pList[ui].m_fFragment)
            DiscardPacket(pList[ui].m_ubID, pList[ui].m_p);
        else
            MessageReset(pList[ui].m_ubID, pList[ui].m_p, pList[ui].m_uiSize);
}

void CCommTransport::ResetReceive()
{
    if (m_fRecieving && m_pRcvBuffer)
    {
        char* const pBuffer = m_pRcvBuffer;
        m_pRcvBuffer = nullptr;
        m_fRecieving = false;
        m_uiRecieved = 0;
        DiscardMemory(m_RcvHeader.ubID, pBuffer, m_RcvHeader.uiSize);
    }
    m_fRecieving = false;
    m_uiRecieved = 0;
    m_pRcvBuffer = nullptr;
    m_uiTermHeader = 0;
}

void CCommTransport::GiveBackAll()
{
    SGiveBack aList[kMaxGiveBack];
    unsigned uiCount = 0;
    for (std::uint32_t ui = m_uiCurrentItem; ui != m_uiNextQueueItem; ui = NextIndex(ui))
        CollectItem(m_aQueue[ui], aList, uiCount, 664, 679);
    m_uiCurrentItem = m_uiNextQueueItem = 0;
    GiveBack(aList, uiCount);
    ResetReceive();
}

void CCommTransport::LinkStopped()
{
    GiveBackAll();
}

void CCommTransport::ResetChannel()
{
    GiveBackAll();

    if (m_pTerminal && m_fTermAsked)
    {
        m_pTerminal->Disconnect();
        m_pTerminal->Connect();
    }
}

void CCommTransport::FlushSendQueue()
{
    // Only messages of which nothing has gone to the link yet can be withdrawn; the link
    // still holds pointers into any message it has started.
    SGiveBack aList[kMaxGiveBack];
    unsigned uiCount = 0;
    if (IsSendQueueEmpty())
        return;
    std::uint32_t uiLast = m_uiNextQueueItem;
    while (uiLast != m_uiCurrentItem)
    {
        std::uint32_t const uiPrev = (uiLast + eQueueSize - 1) % eQueueSize;
        if (m_aQueue[uiPrev].m_iSent >= 0)
            break;
        CollectItem(m_aQueue[uiPrev], aList, uiCount, 476, 491);
        uiLast = uiPrev;
    }
    m_uiNextQueueItem = uiLast;
    GiveBack(aList, uiCount);
}

void CCommTransport::FillDebugStatus(char* psz)
{
    int iLen = std::sprintf(psz, "m_uiNextQueueItem = %d\r\nm_uiCurrentItem = %d\r\n",
                            static_cast<int>(m_uiNextQueueItem), static_cast<int>(m_uiCurrentItem));
    for (std::uint32_t ui = 0; ui < eQueueSize; ++ui)
        iLen += std::sprintf(psz + iLen, "QueueItem  %d: ID = %d  Size = %ld Sent = %ld\r\n",
                             static_cast<int>(ui), m_aQueue[ui].m_ubID,
                             static_cast<long>(m_aQueue[ui].m_uiSize),
                             static_cast<long>(m_aQueue[ui].m_iSent));
    std::sprintf(psz + iLen,
                 "m_fRecieving = %s\r\nm_RcvHeader.ubID = %d\r\nm_RcvHeader.uiSize = %ld\r\n"
                 "m_uiRecieved = %ld\r\n",
                 m_fRecieving ? "true" : "false", m_RcvHeader.ubID,
                 static_cast<long>(m_RcvHeader.uiSize), static_cast<long>(m_uiRecieved));
}

void CCommTransport::ConnectTerminal()
{
    if (!m_pTerminal || m_fTermAsked || m_pTerminal->IsConnected())
        return;
    m_fTermAsked = true;
    m_pTerminal->Connect();
}

void CCommTransport::Connect()
{
    ConnectTerminal();
}

void CCommTransport::OnConnected()
{
    m_fTermConnected = true;
    m_pLink->SetSocketCom(true);
}

void CCommTransport::OnDisconnected()
{
    if (m_fTermConnected)
    {
        m_fTermConnected = false;
        ResetReceive();
    }
}

void CCommTransport::OnData(char const* p, unsigned long n)
{
    // The terminal stream carries each message as a 5-byte header and its data, with
    // several messages or parts of one in any read.
    unsigned char const* pub = reinterpret_cast<unsigned char const*>(p);
    while (n > 0)
    {
        if (!m_fRecieving)
        {
            m_aubTermHeader[m_uiTermHeader++] = *pub++;
            --n;
            if (m_uiTermHeader < eLongHeader)
                continue;
            m_uiTermHeader = 0;
            m_RcvHeader.ubID = m_aubTermHeader[0];
            m_RcvHeader.uiSize = LoadU32(m_aubTermHeader + 1);
            m_uiRecieved = 0;
            if (m_RcvHeader.uiSize == 0)
            {
                MessageRecieved(m_RcvHeader.ubID, nullptr, 0);
                continue;
            }
            m_pRcvBuffer = GetMemory(m_RcvHeader.ubID, m_RcvHeader.uiSize);
            m_fRecieving = true;
            continue;
        }
        std::uint32_t const uiTake =
            ReceiveData(pub, static_cast<std::uint32_t>(std::min<unsigned long>(n, 0xFFFFFFFFul)));
        pub += uiTake;
        n -= uiTake;
    }
}
