#include "messagequeue.h"

CMessageQueue& CMessageQueue::Instance()
{
    static CMessageQueue s_Instance;
    return s_Instance;
}

CMessage const* CMessageQueue::GetCurrentMessage() const
{
    // The queues are open to the producers, so the position is checked against what is
    // there rather than trusted.
    std::deque<CMessage> const& dqQueue = CurrentQueue();
    if (m_iPosition < 0 || m_iPosition >= int(dqQueue.size()))
        return nullptr;
    return &dqQueue[m_iPosition];
}

void CMessageQueue::GoToFirstMessage()
{
    m_iPosition = -1;
    m_eQueue = eQueueError;
}

void CMessageQueue::GoToNextMessage()
{
    ++m_iPosition;
    while (m_iPosition >= int(CurrentQueue().size()))
    {
        if (m_eQueue == eQueueResult)
        {
            GoToFirstMessage();
            return;
        }
        ++m_eQueue;
        m_iPosition = 0;
    }
}

void CMessageQueue::ClearCurrentMessage()
{
    if (OffEnd())
        return;
    std::deque<CMessage>& dqQueue = m_aQueues[m_eQueue];
    if (m_iPosition < int(dqQueue.size()))
        dqQueue.erase(dqQueue.begin() + m_iPosition);
    --m_iPosition;
    GoToNextMessage();
}

void CMessageQueue::Clear(EQueue eQueue)
{
    m_aQueues[eQueue].clear();
    if (eQueue == m_eQueue && !OffEnd())
    {
        m_iPosition = -1;
        GoToNextMessage();
    }
}

void CMessageQueue::Clear()
{
    for (std::deque<CMessage>& dqQueue : m_aQueues)
        dqQueue.clear();
    GoToFirstMessage();
}
