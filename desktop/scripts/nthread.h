// The small thread and lock wrappers of the report scripts' engine. They answer integer
// codes as the rest of the engine expects: 0 success, 1 no handle, 2 re-entry, 3 or 4
// time-out or limit, 5 failure.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

namespace NThread
{
enum : int
{
    eOk = 0,
    eNoHandle = 1,
    eReentry = 2,
    eTimeout = 3,
    eLimit = 4,
    eFailed = 5
};
inline constexpr std::uint32_t s_uInfinite = 0xFFFFFFFFu;

// A thread that owns itself once started: the object is deleted on the thread after Run
// and OnExit, unless someone still holds a reference on its block.
class CDetachedThread
{
public:
    enum EState : int
    {
        eCreated = 0,
        eRunning = 1,
        eEnded = 3
    };

    CDetachedThread();
    virtual ~CDetachedThread();
    CDetachedThread(CDetachedThread const&) = delete;
    CDetachedThread& operator=(CDetachedThread const&) = delete;

    // Priority codes 0 (lowest) to 4 (highest), any other normal; stack 0: the default.
    // 0 started, 1 the thread could not be made.
    int Start(int iPriority, std::size_t uiStackSize);
    virtual int Run() = 0;
    virtual void Unused() {}
    virtual void OnExit() {}
    EState GetState() const;

private:
    struct SBlock;
    static void* Body(void* pBlock);

    SBlock* m_pBlock;
    std::mutex* m_pLock;
};

class CMutex
{
public:
    CMutex() = default;
    CMutex(CMutex const&) = delete;
    CMutex& operator=(CMutex const&) = delete;

    // 0 taken, 2 the calling thread holds it already (not taken again), 4 time-out.
    int Lock(std::uint32_t uTimeoutMs = s_uInfinite);
    void Unlock();
    bool IsOwnedByCaller() const { return m_owner.load() == std::this_thread::get_id(); }

private:
    std::timed_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
};

class CMutexLock
{
public:
    explicit CMutexLock(CMutex& mutex, std::uint32_t uTimeoutMs = s_uInfinite)
        : m_mutex(mutex), m_iResult(mutex.Lock(uTimeoutMs))
    {
    }
    ~CMutexLock()
    {
        if (m_iResult == eOk)
            m_mutex.Unlock();
    }
    CMutexLock(CMutexLock const&) = delete;
    CMutexLock& operator=(CMutexLock const&) = delete;
    int GetResult() const { return m_iResult; }

private:
    CMutex& m_mutex;
    int m_iResult;
};

class CCountingSemaphore
{
public:
    // A maximum of 0 means 2,147,483,647.
    CCountingSemaphore(std::int32_t nInitial, std::int32_t nMaximum);
    CCountingSemaphore(CCountingSemaphore const&) = delete;
    CCountingSemaphore& operator=(CCountingSemaphore const&) = delete;

    int Wait();
    // 0 signalled, 3 nothing came within the time.
    int WaitFor(std::uint32_t uTimeoutMs);
    // 0 raised, 4 the maximum would be exceeded.
    int Post();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::int32_t m_nCount;
    std::int32_t m_nMaximum;
};
} // namespace NThread
