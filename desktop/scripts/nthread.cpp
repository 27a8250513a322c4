#include "nthread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace NThread
{
struct CDetachedThread::SBlock
{
    CDetachedThread* m_pThread = nullptr;
    std::atomic<int> m_nRefs{1};
    pthread_t m_hThread{};
    bool m_fHandle = false;
    std::atomic<int> m_nState{eCreated};
    int m_iPriority = 2;
};

CDetachedThread::CDetachedThread() : m_pBlock(new SBlock), m_pLock(new std::mutex)
{
    m_pBlock->m_pThread = this;
}

CDetachedThread::~CDetachedThread()
{
    delete m_pBlock;
    delete m_pLock;
}

CDetachedThread::EState CDetachedThread::GetState() const
{
    return static_cast<EState>(m_pBlock->m_nState.load());
}

int CDetachedThread::Start(int iPriority, std::size_t uiStackSize)
{
    std::lock_guard<std::mutex> const lock(*m_pLock);
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return eNoHandle;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (uiStackSize != 0)
        pthread_attr_setstacksize(&attr, uiStackSize);
    m_pBlock->m_iPriority = iPriority;
    // Running before the thread reads it: the thread sees 3 only when it ended already.
    m_pBlock->m_nState = eRunning;
    int const iErr = pthread_create(&m_pBlock->m_hThread, &attr, &Body, m_pBlock);
    pthread_attr_destroy(&attr);
    if (iErr != 0)
    {
        m_pBlock->m_nState = eCreated;
        return eNoHandle;
    }
    m_pBlock->m_fHandle = true;
    return eOk;
}

void* CDetachedThread::Body(void* pVoid)
{
    auto* pBlock = static_cast<SBlock*>(pVoid);
    CDetachedThread* pThread = pBlock->m_pThread;
    // Only lowering works without privileges; a raise that is refused leaves normal.
    static int const s_aNice[] = {10, 5, 0, -5, -10};
    int const iPriority = pBlock->m_iPriority;
    if (iPriority >= 0 && iPriority <= 4 && iPriority != 2)
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), s_aNice[iPriority]);
    if (pBlock->m_nState.load() == eEnded)
    {
        pThread->OnExit();
    }
    else
    {
        try
        {
            pThread->Run();
        }
        catch (...)
        {
        }
        try
        {
            pThread->OnExit();
        }
        catch (...)
        {
        }
        std::lock_guard<std::mutex> const lock(*pThread->m_pLock);
        pBlock->m_nState = eEnded;
    }
    if (--pBlock->m_nRefs < 1)
        delete pThread;
    return nullptr;
}

int CMutex::Lock(std::uint32_t uTimeoutMs)
{
    if (IsOwnedByCaller())
        return eReentry;
    if (uTimeoutMs == s_uInfinite)
        m_mutex.lock();
    else if (!m_mutex.try_lock_for(std::chrono::milliseconds(uTimeoutMs)))
        return eLimit;
    m_owner = std::this_thread::get_id();
    return eOk;
}

void CMutex::Unlock()
{
    m_owner = std::thread::id();
    m_mutex.unlock();
}

CCountingSemaphore::CCountingSemaphore(std::int32_t nInitial, std::int32_t nMaximum)
    : m_nCount(nInitial), m_nMaximum(nMaximum == 0 ? 2147483647 : nMaximum)
{
}

int CCountingSemaphore::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cond.wait(lock, [this] { return m_nCount > 0; });
    --m_nCount;
    return eOk;
}

int CCountingSemaphore::WaitFor(std::uint32_t uTimeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_cond.wait_for(lock, std::chrono::milliseconds(uTimeoutMs),
                         [this] { return m_nCount > 0; }))
        return eTimeout;
    --m_nCount;
    return eOk;
}

int CCountingSemaphore::Post()
{
    {
        std::lock_guard<std::mutex> const lock(m_mutex);
        if (m_nCount >= m_nMaximum)
            return eLimit;
        ++m_nCount;
    }
    m_cond.notify_one();
    return eOk;
}
} // namespace NThread
