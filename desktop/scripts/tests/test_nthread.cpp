#include "nthread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
TEST(NThreadTest, OwnersSecondLockGivesReentryAndReleasesOnce)
{
    NThread::CMutex mutex;
    {
        NThread::CMutexLock const outer(mutex);
        ASSERT_EQ(outer.GetResult(), NThread::eOk);
        NThread::CMutexLock const inner(mutex);
        EXPECT_EQ(inner.GetResult(), NThread::eReentry);
    }
    // The inner lock released nothing, the outer one its lock: another thread takes it.
    int iOther = -1;
    std::thread(
        [&]
        {
            iOther = mutex.Lock(0);
            if (iOther == 0)
                mutex.Unlock();
        })
        .join();
    EXPECT_EQ(iOther, NThread::eOk);
}

TEST(NThreadTest, HeldMutexTimesOutForAnotherThread)
{
    NThread::CMutex mutex;
    ASSERT_EQ(mutex.Lock(), NThread::eOk);
    int iOther = -1;
    std::thread([&] { iOther = mutex.Lock(1); }).join();
    EXPECT_EQ(iOther, NThread::eLimit);
    mutex.Unlock();
}

TEST(NThreadTest, SemaphoreKeepsItsMaximum)
{
    NThread::CCountingSemaphore sem(0, 1);
    EXPECT_EQ(sem.WaitFor(0), NThread::eTimeout);
    EXPECT_EQ(sem.Post(), NThread::eOk);
    EXPECT_EQ(sem.Post(), NThread::eLimit);
    EXPECT_EQ(sem.Wait(), NThread::eOk);
    EXPECT_EQ(sem.WaitFor(0), NThread::eTimeout);
}

// Ends with a throwing body; the object deletes itself after OnExit.
class CThrowingThread : public NThread::CDetachedThread
{
public:
    CThrowingThread(NThread::CCountingSemaphore& sem, std::atomic<int>& nDeleted)
        : m_sem(sem), m_nDeleted(nDeleted)
    {
    }
    ~CThrowingThread() override
    {
        ++m_nDeleted;
        m_sem.Post();
    }
    int Run() override { throw 1; }
    void OnExit() override { m_fExited = true; }

    NThread::CCountingSemaphore& m_sem;
    std::atomic<int>& m_nDeleted;
    bool m_fExited = false;
};

TEST(NThreadTest, DetachedThreadSurvivesAThrowAndDeletesItself)
{
    NThread::CCountingSemaphore sem(0, 0);
    std::atomic<int> nDeleted{0};
    auto* pThread = new CThrowingThread(sem, nDeleted);
    ASSERT_EQ(pThread->Start(2, 0), NThread::eOk);
    ASSERT_EQ(sem.WaitFor(60000), NThread::eOk);
    EXPECT_EQ(nDeleted.load(), 1);
}
} // namespace
