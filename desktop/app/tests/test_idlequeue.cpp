// The idle queues: steps in turn, hand-overs in place, the ring's limit and the
// cancellation of what is still pending when a queue goes.
#include "idlequeue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Answers itself until its runs are used up, then the follower (null: finished). Records
// what happened to it in the shared log.
class CTask : public QueueEntry
{
public:
    CTask(std::string sName, int iRuns, std::vector<std::string>& log,
          QueueEntry* pFollower = nullptr)
        : m_sName(std::move(sName)), m_iRuns(iRuns), m_log(log), m_pFollower(pFollower)
    {
    }
    QueueEntry* Run() override
    {
        m_log.push_back("run " + m_sName);
        return --m_iRuns > 0 ? this : m_pFollower;
    }
    void Cancel() override { m_log.push_back("cancel " + m_sName); }

private:
    std::string m_sName;
    int m_iRuns;
    std::vector<std::string>& m_log;
    QueueEntry* m_pFollower;
};

// Runs the queue until it answers 0; the number of steps that answered 1.
int StepsUntilEmpty(CIdleQueue& queue)
{
    int iSteps = 0;
    while (queue.RunNext() != 0 && iSteps < 100)
        ++iSteps;
    return iSteps;
}
} // namespace

TEST(IdleQueues, NoQueuesOrOnlyEmptyOnesHaveNoWork)
{
    ASSERT_TRUE(g_IdleQueues.empty());
    EXPECT_EQ(RunIdleQueues(), 0);
    CIdleQueue a(2);
    CIdleQueue b(4);
    EXPECT_EQ(g_IdleQueues, (std::vector<CIdleQueue*>{&a, &b}));
    EXPECT_EQ(RunIdleQueues(), 0);
}

TEST(IdleQueues, ATaskThatRunsFourTimesTakesFiveSteps)
{
    std::vector<std::string> log;
    CTask task("a", 4, log);
    CIdleQueue queue(2);
    ASSERT_TRUE(queue.Add(&task));
    EXPECT_EQ(StepsUntilEmpty(queue), 5);
    EXPECT_EQ(log, std::vector<std::string>(4, "run a"));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(IdleQueues, AnEntryHandsOverInItsPlaceBeforeTheNextOneRuns)
{
    std::vector<std::string> log;
    CTask second("b", 1, log);
    CTask first("a", 1, log, &second);
    CTask later("c", 1, log);
    CIdleQueue queue(8);
    ASSERT_TRUE(queue.Add(&first));
    ASSERT_TRUE(queue.Add(&later));
    EXPECT_EQ(StepsUntilEmpty(queue), 5); // a, b, past the slot, c, past its slot
    EXPECT_EQ(log, (std::vector<std::string>{"run a", "run b", "run c"}));
}

TEST(IdleQueues, EveryQueueStepsOncePerIdleCallInOrderOfCreation)
{
    std::vector<std::string> log;
    CTask a("a", 2, log);
    CTask b("b", 1, log);
    CIdleQueue first(2);
    CIdleQueue empty(4);
    CIdleQueue second(8);
    first.Add(&a);
    second.Add(&b);
    EXPECT_EQ(RunIdleQueues(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"run a", "run b"}));
    EXPECT_EQ(RunIdleQueues(), 1); // a again; second moves past b's slot
    EXPECT_EQ(RunIdleQueues(), 1); // first moves past a's slot
    EXPECT_EQ(RunIdleQueues(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"run a", "run b", "run a"}));
}

TEST(IdleQueues, TheRingHoldsNinePendingEntriesAndRefusesTheTenth)
{
    std::vector<std::string> log;
    std::vector<CTask> tasks;
    tasks.reserve(11);
    for (int i = 0; i < 11; ++i)
        tasks.emplace_back(std::to_string(i), 1, log);
    CIdleQueue queue(2);
    // Start part-way round the ring, so that the indices wrap.
    ASSERT_TRUE(queue.Add(&tasks[10]));
    EXPECT_EQ(StepsUntilEmpty(queue), 2);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(queue.Add(&tasks[static_cast<std::size_t>(i)])) << i;
    EXPECT_FALSE(queue.Add(&tasks[9]));
    EXPECT_FALSE(queue.Add(nullptr));
    EXPECT_EQ(queue.GetPendingCount(), 9);
    EXPECT_EQ(queue.RunNext(), 1); // task 0 finishes, but its slot is still taken
    EXPECT_FALSE(queue.Add(&tasks[9]));
    EXPECT_EQ(queue.RunNext(), 1);
    EXPECT_TRUE(queue.Add(&tasks[9]));
    EXPECT_EQ(StepsUntilEmpty(queue), 18);
    ASSERT_EQ(log.size(), 11u);
    EXPECT_EQ(log.back(), "run 9");
}

TEST(IdleQueues, AQueueThatGoesCancelsItsPendingEntriesAndRunsNone)
{
    std::vector<std::string> log;
    CTask a("a", 1, log);
    CTask b("b", 3, log);
    CTask c("c", 1, log);
    CIdleQueue other(2);
    {
        CIdleQueue queue(4);
        queue.Add(&a);
        queue.Add(&b);
        queue.Add(&c);
        EXPECT_EQ(g_IdleQueues.size(), 2u);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"cancel a", "cancel b", "cancel c"}));
    EXPECT_EQ(g_IdleQueues, std::vector<CIdleQueue*>{&other});
}

TEST(IdleQueues, AStepThatReachesTheIdleLoopAgainDoesNotRunTwice)
{
    // The entry's step pumps messages; the loop's idle processing comes back into the queue.
    struct CPumping : QueueEntry
    {
        CIdleQueue* m_pQueue = nullptr;
        int m_iRuns = 0;
        int m_iInner = -1;
        QueueEntry* Run() override
        {
            ++m_iRuns;
            m_iInner = m_pQueue->RunNext();
            return nullptr;
        }
        void Cancel() override {}
    } task;
    CIdleQueue queue(2);
    task.m_pQueue = &queue;
    queue.Add(&task);
    EXPECT_EQ(RunIdleQueues(), 1);
    EXPECT_EQ(task.m_iRuns, 1);
    EXPECT_EQ(task.m_iInner, 1);
}

TEST(IdleQueues, TheTableIsARecordOfTenNullEntries)
{
    CIntrFuncPtrTable table;
    table.SetCount(CIdleQueue::eTableSize);
    EXPECT_EQ(table.GetAt(9), nullptr);
    EXPECT_EQ(table.GetAt(10), nullptr); // out of range: the default
    EXPECT_EQ(table.GetSize(), 3 + sizeof(QueueEntry*) * 11);
}
