#include "linkharness.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace NLinkTest
{
std::uint32_t CFakeClock::ms_ulNow = 0;
std::uint64_t CFakeClock::ms_ullMicros = 0;

CFakeClock::CFakeClock(std::uint32_t ulStart)
{
    ms_ulNow = ulStart;
    ms_ullMicros = 0;
    SetTimeSource(&CFakeClock::Now);
    SetSleeper(&CFakeClock::Sleep);
}

CFakeClock::~CFakeClock()
{
    SetTimeSource(nullptr);
    SetSleeper(nullptr);
}

void CFakeClock::Sleep(std::uint64_t ullMicroseconds)
{
    ms_ullMicros += ullMicroseconds;
    ms_ulNow += static_cast<std::uint32_t>(ms_ullMicros / 1000);
    ms_ullMicros %= 1000;
}

std::uint32_t CFakeClock::Now()
{
    return ms_ulNow;
}

void CFakeClock::Set(std::uint32_t ul)
{
    ms_ulNow = ul;
}

void CFakeClock::Advance(std::uint32_t ul)
{
    ms_ulNow += ul;
}

std::uint16_t ControlWord(TBytes const& packet)
{
    return static_cast<std::uint16_t>(packet.at(2) | (packet.at(3) << 8));
}
std::uint16_t AckOf(TBytes const& packet)
{
    return ControlWord(packet) & 0x1F;
}
std::uint16_t SeqOf(TBytes const& packet)
{
    return (ControlWord(packet) >> 5) & 0x1F;
}
std::uint16_t ChannelOf(TBytes const& packet)
{
    return (ControlWord(packet) >> 10) & 0x1F;
}
bool IsControlPacket(TBytes const& packet)
{
    return SeqOf(packet) == 31;
}

// CRC-16/XMODEM written out bit by bit, independent of the link's table.
static std::uint16_t BitwiseCRC(unsigned char const* p, std::size_t n)
{
    std::uint16_t uiCRC = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        uiCRC ^= static_cast<std::uint16_t>(p[i] << 8);
        for (int iBit = 0; iBit < 8; ++iBit)
            uiCRC = static_cast<std::uint16_t>(uiCRC & 0x8000 ? (uiCRC << 1) ^ 0x1021 : uiCRC << 1);
    }
    return uiCRC;
}

TBytes MakePacket(std::uint16_t uiControl, TBytes const& payload, bool fWithCRC)
{
    TBytes packet(4 + payload.size());
    packet[2] = static_cast<unsigned char>(uiControl & 0xFF);
    packet[3] = static_cast<unsigned char>(uiControl >> 8);
    std::copy(payload.begin(), payload.end(), packet.begin() + 4);
    if (fWithCRC)
    {
        std::uint16_t const uiCRC = BitwiseCRC(packet.data() + 2, packet.size() - 2);
        packet[0] = static_cast<unsigned char>(uiCRC & 0xFF);
        packet[1] = static_cast<unsigned char>(uiCRC >> 8);
    }
    return packet;
}

static TBytes Concat(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3)
{
    TBytes packet;
    for (auto [p, n] : {std::pair{p1, n1}, std::pair{p2, n2}, std::pair{p3, n3}})
        if (n > 0)
            packet.insert(packet.end(), reinterpret_cast<unsigned char const*>(p),
                          reinterpret_cast<unsigned char const*>(p) + n);
    return packet;
}

// ---- scripted medium ----

void CScriptedPhysical::Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3)
{
    if (m_fOutstanding)
        ++m_iOverlappingSends;
    m_fOutstanding = true;
    m_aSent.push_back(Concat(p1, n1, p2, n2, p3, n3));
}

void CScriptedPhysical::ResetSend()
{
    ++m_iResetSends;
    m_fOutstanding = false;
}

bool CScriptedPhysical::Complete()
{
    if (!m_fOutstanding)
        return false;
    m_fOutstanding = false;
    NotifyDataSent();
    return true;
}

bool CScriptedPhysical::Inject(TBytes const& packet)
{
    char* p = GetRecieveBuff();
    if (!p)
        return false;
    if (!packet.empty())
        std::memcpy(p, packet.data(), std::min<std::size_t>(packet.size(), eBufferSize));
    NotifyDataAvailable(static_cast<int>(std::min<std::size_t>(packet.size(), eBufferSize)));
    return true;
}

// ---- simulated medium ----

bool CSimPhysical::IsFast() const
{
    return m_Medium.IsReliable();
}

bool CSimPhysical::IsReliable() const
{
    return m_Medium.IsReliable();
}

void CSimPhysical::Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3)
{
    m_Medium.Submit(m_iSide, Concat(p1, n1, p2, n2, p3, n3));
}

void CSimPhysical::ResetSend()
{
    m_Medium.Abandon(m_iSide);
}

CSimMedium::CSimMedium(EKind eKind, std::uint32_t ulSeed) : m_eKind(eKind), m_Random(ulSeed)
{
    m_apSides[0] = std::make_unique<CSimPhysical>(*this, 0);
    m_apSides[1] = std::make_unique<CSimPhysical>(*this, 1);
}

unsigned CSimMedium::Random(unsigned uiBelow)
{
    // Raw engine output: the same sequence on every platform.
    return static_cast<unsigned>(m_Random() % uiBelow);
}

void CSimMedium::Corrupt(TBytes& packet)
{
    // A burst of 1-16 bits with its first and last bit flipped, wholly inside bytes 2..end,
    // so that the CRC always catches it.
    unsigned const uiBits = static_cast<unsigned>((packet.size() - 2) * 8);
    unsigned const uiLength = 1 + Random(std::min(16u, uiBits));
    unsigned const uiStart = 16 + Random(uiBits - uiLength + 1);
    for (unsigned ui = 0; ui < uiLength; ++ui)
    {
        bool const fFlip = ui == 0 || ui + 1 == uiLength || Random(2) == 1;
        if (fFlip)
        {
            unsigned const uiBit = uiStart + ui;
            packet[uiBit / 8] ^= static_cast<unsigned char>(0x80 >> (uiBit % 8));
        }
    }
    ++m_iCorrupted;
}

void CSimMedium::Submit(int iFrom, TBytes packet)
{
    SDirection& dir = m_aDirs[iFrom];
    std::uint32_t const ulNow = CFakeClock::Now();
    m_aLog.push_back({iFrom, ulNow, packet});
    if (dir.m_fOutstanding)
        ++m_iOverlappingSends;
    dir.m_fOutstanding = true;
    if (m_eKind == eReliable)
    {
        dir.m_Outstanding = std::move(packet);
        return;
    }
    // About 1 ms per 100 bytes on the line.
    dir.m_ulCompletion = ulNow + 1 + static_cast<std::uint32_t>(packet.size() / 100);
    SFaults const& faults = dir.m_Faults;
    bool const fControl = IsControlPacket(packet);
    bool const fData = !fControl && packet.size() > 4;
    if (faults.m_fBlackhole || Random(100) < faults.m_uiDropPercent)
    {
        ++m_iDropped;
        return;
    }
    TBytes copy = packet;
    if (Random(100) < faults.m_uiCorruptPercent)
        Corrupt(packet);
    std::uint32_t const ulArrival = ulNow + m_ulLatencyMs;
    dir.m_Transit.push_back({ulArrival, std::move(packet)});
    if (fData && Random(100) < faults.m_uiDuplicatePercent)
    {
        ++m_iDuplicated;
        dir.m_Transit.push_back({ulArrival, std::move(copy)});
    }
}

void CSimMedium::Abandon(int iFrom)
{
    SDirection& dir = m_aDirs[iFrom];
    dir.m_fOutstanding = false;
    dir.m_Outstanding.clear();
}

bool CSimMedium::Pump()
{
    // A reliable medium moves one packet per direction per call, so that a transfer takes
    // time; a lossy one moves everything whose time has come.
    bool fAny = false;
    bool fProgress = true;
    while (fProgress)
    {
        fProgress = false;
        if (fAny && m_eKind == eReliable)
            break;
        for (int iFrom = 0; iFrom < 2; ++iFrom)
        {
            SDirection& dir = m_aDirs[iFrom];
            CSimPhysical& to = *m_apSides[1 - iFrom];
            CSimPhysical& from = *m_apSides[iFrom];
            std::uint32_t const ulNow = CFakeClock::Now();
            if (m_eKind == eReliable)
            {
                if (!dir.m_fOutstanding || dir.m_Faults.m_fStall)
                    continue;
                char* p = to.GetRecieveBuff();
                if (!p)
                    continue; // the peer has not caught up; a reliable medium waits
                TBytes const packet = std::move(dir.m_Outstanding);
                dir.m_Outstanding.clear();
                dir.m_fOutstanding = false;
                std::memcpy(p, packet.data(), packet.size());
                to.NotifyDataAvailable(static_cast<int>(packet.size()));
                from.NotifyDataSent();
                fProgress = fAny = true;
                continue;
            }
            while (!dir.m_Transit.empty() &&
                   TimeDiff(ulNow, dir.m_Transit.front().m_ulArrival) >= 0)
            {
                SInTransit const transit = std::move(dir.m_Transit.front());
                dir.m_Transit.pop_front();
                fProgress = fAny = true;
                char* p = to.GetRecieveBuff();
                if (!p)
                {
                    ++m_iDropped;
                    continue;
                }
                std::memcpy(p, transit.m_Packet.data(), transit.m_Packet.size());
                to.NotifyDataAvailable(static_cast<int>(transit.m_Packet.size()));
            }
            if (dir.m_fOutstanding && !dir.m_Faults.m_fStall &&
                TimeDiff(ulNow, dir.m_ulCompletion) >= 0)
            {
                dir.m_fOutstanding = false;
                from.NotifyDataSent();
                fProgress = fAny = true;
            }
        }
    }
    return fAny;
}

// ---- recorders ----

void CRecordingChannel::Send(unsigned char ubID, TBytes const& data)
{
    auto pCopy = std::make_unique<TBytes>(data);
    // A distinct address even for an empty message.
    pCopy->reserve(1);
    char const* p = reinterpret_cast<char const*>(pCopy->data());
    m_Outgoing[p] = std::move(pCopy);
    SendMessage(ubID, p, data.size());
}

void CRecordingChannel::MessageSent(unsigned char ubID, char const* p, unsigned long ul)
{
    auto it = m_Outgoing.find(p);
    if (it == m_Outgoing.end())
        throw std::logic_error("MessageSent for data the channel never queued");
    if (it->second->size() != ul)
        throw std::logic_error("MessageSent with a changed size");
    m_aSent.push_back({ubID, *it->second});
    m_Outgoing.erase(it);
}

void CRecordingChannel::MessageReset(unsigned char ubID, char const* p, unsigned long ul)
{
    auto it = m_Outgoing.find(p);
    if (it == m_Outgoing.end() || it->second->size() != ul)
        throw std::logic_error("MessageReset for data the channel never queued");
    m_aReset.push_back({ubID, *it->second});
    m_Outgoing.erase(it);
    if (m_fnOnReset)
        m_fnOnReset(ubID);
}

char* CRecordingChannel::GetMemory(unsigned char, unsigned long ul)
{
    m_aGetMemory.push_back(ul);
    if (!m_fGiveMemory)
        return nullptr;
    auto pBuffer = std::make_unique<TBytes>(ul);
    char* p = reinterpret_cast<char*>(pBuffer->data());
    m_Incoming[p] = std::move(pBuffer);
    return p;
}

void CRecordingChannel::MessageRecieved(unsigned char ubID, char* p, unsigned long ul)
{
    if (!p)
    {
        m_aReceived.push_back({ubID, m_Fragments});
        m_Fragments.clear();
        return;
    }
    auto it = m_Incoming.find(p);
    if (it == m_Incoming.end() || it->second->size() != ul)
        throw std::logic_error("MessageRecieved with a buffer the channel never gave");
    m_aReceived.push_back({ubID, *it->second});
    m_Incoming.erase(it);
}

void CRecordingChannel::DiscardMemory(unsigned char ubID, char* p, unsigned long)
{
    m_aDiscarded.push_back(ubID);
    m_Incoming.erase(p);
}

void CRecordingChannel::NextPacketRecieved(unsigned char, char const* p, unsigned long ul)
{
    m_Fragments.insert(m_Fragments.end(), reinterpret_cast<unsigned char const*>(p),
                       reinterpret_cast<unsigned char const*>(p) + ul);
}

SStack::SStack(CCommPhysical& physical, std::vector<int> const& aChannels, bool fMonitor)
    : m_Link(&physical)
{
    if (fMonitor)
        m_pMonitor = std::make_unique<CRecordingMonitor>(&m_Link);
    for (int i : aChannels)
        m_mapChannels[i] = std::make_unique<CRecordingChannel>(&m_Link, i);
}

bool RunUntil(CSimMedium& medium, std::function<bool()> const& fnDone, std::uint32_t ulMaxMs)
{
    for (std::uint32_t ul = 0; ul <= ulMaxMs; ++ul)
    {
        medium.Pump();
        CTimeOneShot::Tick();
        medium.Pump();
        if (fnDone())
            return true;
        CFakeClock::Advance(1);
    }
    return false;
}

void RunFor(CSimMedium& medium, std::uint32_t ulMs)
{
    RunUntil(
        medium, [] { return false; }, ulMs);
}

std::vector<TBytes> TakeReceived(CSimMedium& medium, SStack& far, int iChannel)
{
    RunFor(medium, 200);
    std::vector<TBytes> a;
    auto& received = far.Channel(iChannel).m_aReceived;
    for (auto const& m : received)
    {
        TBytes b{m.m_ubID};
        b.insert(b.end(), m.m_Data.begin(), m.m_Data.end());
        a.push_back(std::move(b));
    }
    received.clear();
    return a;
}

TBytes Pattern(std::size_t uiSize, std::uint32_t ulSeed)
{
    std::mt19937 gen(ulSeed);
    TBytes data(uiSize);
    for (auto& ub : data)
        ub = static_cast<unsigned char>(gen());
    return data;
}
} // namespace NLinkTest
