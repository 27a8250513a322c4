// Test peers for the link layers: a fake clock, scripted and simulated media, and
// channel and monitor recorders. Two link stacks joined by a simulated medium behave as
// the desktop program and the controller would, driven only by the fake clock.
#pragma once

#include "comdtlnk.h"
#include "comphys.h"
#include "comtrns.h"
#include "tm1shot.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace NLinkTest
{
using TBytes = std::vector<unsigned char>;

// Installs a process-wide fake millisecond clock for its lifetime.
class CFakeClock
{
public:
    explicit CFakeClock(std::uint32_t ulStart = 1000);
    ~CFakeClock();
    static std::uint32_t Now();
    static void Set(std::uint32_t ul);
    static void Advance(std::uint32_t ul);

private:
    static void Sleep(std::uint64_t ullMicroseconds);
    static std::uint32_t ms_ulNow;
    static std::uint64_t ms_ullMicros; // sleeps shorter than a millisecond add up
};

std::uint16_t ControlWord(TBytes const& packet);
std::uint16_t SeqOf(TBytes const& packet);
std::uint16_t AckOf(TBytes const& packet);
std::uint16_t ChannelOf(TBytes const& packet);
bool IsControlPacket(TBytes const& packet);
TBytes MakePacket(std::uint16_t uiControl, TBytes const& payload, bool fWithCRC);

// A medium that the test drives by hand: it records what the link sends and lets the
// test complete sends and inject received packets.
class CScriptedPhysical : public CCommPhysical
{
public:
    CScriptedPhysical(bool fFast, bool fReliable) : m_fFast(fFast), m_fReliable(fReliable) {}

    bool IsFast() const override { return m_fFast; }
    bool IsReliable() const override { return m_fReliable; }
    bool IsConnected() const override { return m_fConnected; }
    bool IsFatalComError() override { return m_fFatal; }
    void Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3) override;
    void ResetSend() override;

    // Completes the outstanding send, if any.
    bool Complete();
    // Delivers a packet; false when no receive buffer was free.
    bool Inject(TBytes const& packet);

    std::vector<TBytes> m_aSent;
    bool m_fOutstanding = false;
    int m_iResetSends = 0;
    int m_iOverlappingSends = 0;
    bool m_fConnected = true;
    bool m_fFatal = false;

private:
    bool m_fFast;
    bool m_fReliable;
};

// Named faults of the simulated medium.
struct SFaults
{
    unsigned m_uiDropPercent = 0;      // any packet
    unsigned m_uiDuplicatePercent = 0; // data packets only, right after the original
    unsigned m_uiCorruptPercent = 0;   // a burst of at most 16 bits inside the CRC's bytes
    bool m_fBlackhole = false;         // every packet is lost
    bool m_fStall = false;             // sends never complete
};

class CSimMedium;

class CSimPhysical : public CCommPhysical
{
public:
    CSimPhysical(CSimMedium& medium, int iSide) : m_Medium(medium), m_iSide(iSide) {}
    bool IsFast() const override;
    bool IsReliable() const override;
    bool IsConnected() const override { return true; }
    void Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3) override;
    void ResetSend() override;

private:
    CSimMedium& m_Medium;
    int m_iSide;
};

// Two media joined back to back. Reliable: every packet is delivered intact and in order
// before its send completes, asynchronously in Pump. Lossy: a slow, seeded medium with
// latency and the faults of each direction.
class CSimMedium
{
public:
    enum EKind
    {
        eReliable,
        eLossy
    };
    struct SRecord
    {
        int m_iFrom;
        std::uint32_t m_ulTime;
        TBytes m_Packet;
    };

    CSimMedium(EKind eKind, std::uint32_t ulSeed = 1);

    CSimPhysical& Side(int i) { return *m_apSides[i]; }
    SFaults& Faults(int iFrom) { return m_aDirs[iFrom].m_Faults; }
    bool IsReliable() const { return m_eKind == eReliable; }
    // Moves packets whose time has come; returns whether anything happened.
    bool Pump();

    std::vector<SRecord> m_aLog; // every packet handed to the medium, before faults
    int m_iOverlappingSends = 0;
    int m_iCorrupted = 0;
    int m_iDropped = 0;
    int m_iDuplicated = 0;
    std::uint32_t m_ulLatencyMs = 3;

private:
    friend class CSimPhysical;
    struct SInTransit
    {
        std::uint32_t m_ulArrival;
        TBytes m_Packet;
    };
    struct SDirection
    {
        SFaults m_Faults;
        bool m_fOutstanding = false;
        std::uint32_t m_ulCompletion = 0;
        TBytes m_Outstanding; // reliable: not yet delivered
        std::deque<SInTransit> m_Transit;
    };

    void Submit(int iFrom, TBytes packet);
    void Abandon(int iFrom);
    unsigned Random(unsigned uiBelow);
    void Corrupt(TBytes& packet);

    EKind m_eKind;
    std::mt19937 m_Random;
    std::unique_ptr<CSimPhysical> m_apSides[2];
    SDirection m_aDirs[2];
};

// A channel that records everything its transport hands back.
class CRecordingChannel : public CCommTransport
{
public:
    struct SMessage
    {
        unsigned char m_ubID;
        TBytes m_Data;
    };

    CRecordingChannel(CCommDataLink* pLink, int iChannel) : CCommTransport(pLink, iChannel, true) {}

    // Queues a copy of the data, which the channel keeps until it is handed back.
    void Send(unsigned char ubID, TBytes const& data);

    void MessageSent(unsigned char ubID, char const* p, unsigned long ul) override;
    void MessageReset(unsigned char ubID, char const* p, unsigned long ul) override;
    char* GetMemory(unsigned char ubID, unsigned long ul) override;
    void MessageRecieved(unsigned char ubID, char* p, unsigned long ul) override;
    void DiscardMemory(unsigned char ubID, char* p, unsigned long ul) override;
    void NextPacketRecieved(unsigned char ubID, char const* p, unsigned long ul) override;

    std::vector<SMessage> m_aReceived;
    std::vector<SMessage> m_aSent;
    std::vector<SMessage> m_aReset;
    std::vector<unsigned char> m_aDiscarded; // identifiers of abandoned receptions
    std::vector<unsigned long> m_aGetMemory;
    bool m_fGiveMemory = true;
    TBytes m_Fragments; // bytes of messages received without a buffer
    std::function<void(unsigned char)> m_fnOnReset;

private:
    std::map<char const*, std::unique_ptr<TBytes>> m_Outgoing;
    std::map<char*, std::unique_ptr<TBytes>> m_Incoming;
};

class CRecordingMonitor : public CCommMonitor
{
public:
    explicit CRecordingMonitor(CCommDataLink* pLink) : CCommMonitor(pLink) { Register(); }
    void LinkUp() override { ++m_iLinkUp; }
    bool LinkFailing(unsigned long ulCount) override
    {
        m_aFailing.push_back(ulCount);
        return m_fTakeOver;
    }
    int m_iLinkUp = 0;
    std::vector<unsigned long> m_aFailing;
    bool m_fTakeOver = false;
};

// One link stack: a data link on a physical layer with recording channels.
struct SStack
{
    SStack(CCommPhysical& physical, std::vector<int> const& aChannels, bool fMonitor);
    CRecordingChannel& Channel(int i) { return *m_mapChannels.at(i); }

    CCommDataLink m_Link;
    std::unique_ptr<CRecordingMonitor> m_pMonitor;
    std::map<int, std::unique_ptr<CRecordingChannel>> m_mapChannels;
};

// Runs medium and timers one millisecond at a time until the condition holds or the
// limit passes; returns whether the condition held.
bool RunUntil(CSimMedium& medium, std::function<bool()> const& fnDone, std::uint32_t ulMaxMs);
void RunFor(CSimMedium& medium, std::uint32_t ulMs);

TBytes Pattern(std::size_t uiSize, std::uint32_t ulSeed);

// What reached one channel of the far end since the last call, each as its id followed by
// its payload; the medium runs 200 ms first.
std::vector<TBytes> TakeReceived(CSimMedium& medium, SStack& far, int iChannel);
} // namespace NLinkTest
