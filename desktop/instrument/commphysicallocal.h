// The physical layer of demo mode: two in-process ends that hand packets to each other
// through the window layer's queue, so that a packet is never received inside the call
// that sent it. CCommPhysicalLocal is the PC's end; it holds the far end and the far
// side's data link, on which the simulated instrument's endpoints register. The PC's own
// data link is built over it by the unit's start-up, which owns it.
//
// Each end takes one of the 20 message numbers 1524-1543 (the lowest free) and a process-
// wide id that is never reused; a delivery names its end by that id, so a message for an
// end gone meanwhile finds nobody. An end made while all 20 numbers are taken gets 3068,
// is not usable and never sends: its unit's start-up asks IsUsable and fails with text
// eTextNoLocalEnd. A packet that finds all of the peer's receive buffers held waits there
// until the peer frees one; only then does the sender hear that it was sent. Main thread
// only.
#pragma once

#include "comdtlnk.h"
#include "comphys.h"

#include <cstdint>

class CCommPhysicalLocalBase : public CCommPhysical
{
public:
    enum : unsigned int
    {
        eNoMessage = 3068,
        eMaxPacket = 1034,
        eTextNoLocalEnd = 2390
    };

    explicit CCommPhysicalLocalBase(CCommPhysicalLocalBase* pPeer);
    ~CCommPhysicalLocalBase() override;

    // CCommPhysical
    bool IsFast() const override { return true; }
    bool IsReliable() const override { return true; }
    bool IsLocal() const override { return true; }
    bool IsConnected() const override { return true; }
    void Send(char const* p1, int n1, char const* p2, int n2, char const* p3, int n3) override;
    void ResetSend() override;

    // The posted message m for this end (called by the link's delivery handler).
    void Deliver(unsigned int uMsg);

    bool IsUsable() const { return m_uMsg != eNoMessage; }
    unsigned int GetMessageNumber() const { return m_uMsg; }
    std::uint32_t GetId() const { return m_uiId; }
    bool IsPending() const { return m_fPending; }
    bool IsWaitingForBuffer() const;

    // The end of an id, or null when it is gone.
    static CCommPhysicalLocalBase* FromId(std::uint32_t uiId);

protected:
    void BufferFreed() override;

private:
    void Post();

    CCommPhysicalLocalBase* m_pPeer;
    struct SPart
    {
        char const* m_p = nullptr;
        int m_n = 0;
    };
    SPart m_aParts[3];
    bool m_fPending = false;
    bool m_fCancelled = false;
    unsigned int m_uMsg = eNoMessage;
    std::uint32_t m_uiId = 0;
    // The sender whose packet waits for one of this end's buffers; 0: none.
    std::uint32_t m_uiWaitingSender = 0;
};

class CCommPhysicalLocal : public CCommPhysicalLocalBase
{
public:
    CCommPhysicalLocal();
    ~CCommPhysicalLocal() override;

    // Both ends got a message number of the pool.
    bool IsUsable() const { return CCommPhysicalLocalBase::IsUsable() && m_FarEnd.IsUsable(); }
    CCommPhysicalLocalBase& GetFarEnd() { return m_FarEnd; }
    CCommDataLink& GetFarLink() { return m_FarLink; }

private:
    // Declared in this order so that the far link goes first, then the far end.
    CCommPhysicalLocalBase m_FarEnd;
    CCommDataLink m_FarLink;
};
