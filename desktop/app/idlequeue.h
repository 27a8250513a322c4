// Idle queues: work spread over the application's idle time. Each queue holds a ring of
// interruptible tasks (QueueEntry); whenever the message loop becomes idle, RunIdleQueues
// advances the oldest task of every queue by one step. A queue's owner creates and deletes
// it (the file subsystem keeps three); g_IdleQueues lists the live ones in order of
// creation. UI thread only.
//
// The queues never own their entries: an entry's Run and Cancel decide what becomes of it
// (an entry made with new deletes itself when it finishes or is cancelled).
#pragma once

#include "dynamictable.h"

#include <cstdint>
#include <vector>

// An interruptible task. Run performs one step and answers the entry that takes its place:
// itself to run again, another entry to run next, or null when the task is finished.
// Cancel discards the task without running it.
class QueueEntry
{
public:
    virtual ~QueueEntry() = default;
    virtual QueueEntry* Run() = 0;
    virtual void Cancel() = 0;
};

// The ring's storage: entry pointers with a null default. As a record its body is the
// count, the default and the entries; the images are the pointers' own width (8 bytes
// here), and the queues never store it.
class CIntrFuncPtrTable : public TDynamicTable<QueueEntry*>
{
public:
    CIntrFuncPtrTable() : TDynamicTable<QueueEntry*>(nullptr) {}
};

class CIdleQueue
{
public:
    enum : std::uint16_t
    {
        eTableSize = 10,
        eMaxPending = eTableSize - 1
    };

    explicit CIdleQueue(int iContext);
    ~CIdleQueue();
    CIdleQueue(CIdleQueue const&) = delete;
    CIdleQueue& operator=(CIdleQueue const&) = delete;

    // One step of the oldest task; 0 when the queue is empty, 1 otherwise. A finished task
    // costs one more step, which moves past its slot.
    int RunNext();
    // Cancels every pending entry; the queue is empty afterwards.
    void Discard();
    // Places the entry behind the newest one. False for null and when 9 are pending
    // already (a finished task's slot counts until a step has moved past it).
    bool Add(QueueEntry* pEntry);

    bool IsEmpty() const { return m_uRead == m_uWrite; }
    std::uint16_t GetPendingCount() const;
    int GetContext() const { return m_iContext; }

private:
    static std::uint16_t Next(std::uint16_t u)
    {
        return static_cast<std::uint16_t>((u + 1) % eTableSize);
    }

    int m_iContext;
    std::uint16_t m_uRead = 0;
    std::uint16_t m_uWrite = 0;
    CIntrFuncPtrTable* m_pTable;
    bool m_bBusy = false;
};

extern std::vector<CIdleQueue*> g_IdleQueues;

// One step of every non-empty queue, in list order; 1 when any of them still had work.
int RunIdleQueues();
