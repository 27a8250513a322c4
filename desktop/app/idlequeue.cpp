/*
 * Runs each queue as a ring with a read and a write index. A finished task leaves null in its
 * slot, and a later step moves the read index past it. Queues join the global list when
 * constructed and leave it when destroyed.
 */
#include "idlequeue.h"

#include <algorithm>

std::vector<CIdleQueue*> g_IdleQueues;

CIdleQueue::CIdleQueue(int iContext) : m_iContext(iContext), m_pTable(new CIntrFuncPtrTable)
{
    m_pTable->SetCount(eTableSize);
    g_IdleQueues.push_back(this);
}

CIdleQueue::~CIdleQueue()
{
    auto const it = std::find(g_IdleQueues.begin(), g_IdleQueues.end(), this);
    if (it != g_IdleQueues.end())
        g_IdleQueues.erase(it);
    Discard();
    delete m_pTable;
}

int CIdleQueue::RunNext()
{
    if (IsEmpty())
        return 0;
    // A step that pumped messages lets the loop become idle again before it returns.
    if (m_bBusy)
        return 1;
    m_bBusy = true;
    if (QueueEntry* const pEntry = m_pTable->GetAt(m_uRead))
        m_pTable->GetAt(m_uRead) = pEntry->Run();
    else
        m_uRead = Next(m_uRead);
    m_bBusy = false;
    return 1;
}

void CIdleQueue::Discard()
{
    for (; m_uRead != m_uWrite; m_uRead = Next(m_uRead))
    {
        QueueEntry*& pEntry = m_pTable->GetAt(m_uRead);
        if (QueueEntry* const p = pEntry)
        {
            // Cleared first, since Cancel may delete the entry.
            pEntry = nullptr;
            p->Cancel();
        }
    }
}

bool CIdleQueue::Add(QueueEntry* pEntry)
{
    // One slot stays free, because a full ring would have equal indices and look empty.
    if (!pEntry || GetPendingCount() >= eMaxPending)
        return false;
    m_pTable->GetAt(m_uWrite) = pEntry;
    m_uWrite = Next(m_uWrite);
    return true;
}

std::uint16_t CIdleQueue::GetPendingCount() const
{
    // Adding the table size keeps the difference positive after a wrap: read 8 and write 2 give 4.
    return static_cast<std::uint16_t>((m_uWrite + eTableSize - m_uRead) % eTableSize);
}

int RunIdleQueues()
{
    int iResult = 0;
    // By index: a step may create or delete a queue.
    for (std::size_t i = 0; i < g_IdleQueues.size(); ++i)
        if (g_IdleQueues[i]->RunNext() != 0)
            iResult = 1;
    return iResult;
}
