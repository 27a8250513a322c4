// One-shot timers in one process-wide list sorted by expiry. They fire only inside
// CTimeOneShot::Tick, which the owning loop calls often; nothing here is thread-safe,
// everything runs on that loop's thread. A timer is owned by whoever embeds it.
#pragma once

#include "tmtimer.h"

#include <cstdint>

class CTimeOneShotEvH
{
public:
    virtual ~CTimeOneShotEvH() = default;
    virtual void TimeExpired() {}
};

class CTimeOneShot
{
public:
    enum EState : std::uint32_t
    {
        eStopped = 0,
        eRunning = 1,
        eSuspended = 2
    };

    CTimeOneShot();
    virtual ~CTimeOneShot();
    CTimeOneShot(CTimeOneShot const&) = delete;
    CTimeOneShot& operator=(CTimeOneShot const&) = delete;

    virtual void OnTimer();
    virtual bool HasHandler();

    void SetHandler(CTimeOneShotEvH* pHandler) { m_pHandler = pHandler; }
    void Start(CTimeInterval interval);
    void Stop();
    void Suspend();
    void Resume();
    bool IsRunning() const { return m_eState == eRunning; }
    EState GetState() const { return m_eState; }
    std::uint32_t GetExpiry() const { return m_ulExpiry; }
    std::uint32_t GetInterval() const { return m_ulInterval; }

    static void Tick();
    // The earliest running timer, or null; lets a loop sleep until it is due.
    static CTimeOneShot const* Head() { return ms_pcHead; }

private:
    void Link();
    void Unlink();

    CTimeOneShotEvH* m_pHandler = nullptr;
    CTimeOneShot* m_pPrev = nullptr;
    CTimeOneShot* m_pNext = nullptr;
    std::uint32_t m_ulExpiry = 0;
    EState m_eState = eStopped;
    std::uint32_t m_ulInterval = 0;
    CTimeTimer m_Timer;

    static CTimeOneShot* ms_pcHead;
};

// A one-shot that tells its owner which of its timers ran out.
template <class T, class ID> class CTimeIDOneShot : public CTimeOneShot
{
public:
    ~CTimeIDOneShot() override { Stop(); }

    void SetOwner(T* pOwner, ID id)
    {
        m_pOwner = pOwner;
        m_id = id;
    }

    void OnTimer() override
    {
        Stop();
        if (m_pOwner)
            m_pOwner->TimeExpired(m_id);
    }
    bool HasHandler() override { return m_pOwner != nullptr; }

private:
    T* m_pOwner = nullptr;
    ID m_id{};
};
