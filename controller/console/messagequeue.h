// CMessageQueue: the messages of one control process that the operator should see later,
// in three kinds: errors of the module and its runs, reports that could not be printed,
// transmitted or e-mailed, and results and warnings of runs and calibrations. Producers
// append to the back of a kind's queue directly; the idle display steps through all kinds
// in order with the Change key and removes the shown message with the Clear key.
//
// One per control process (Instance()), made on first use; the processes do not share it,
// and each uses it from its one thread only, so there is no lock. A queue keeps the message
// part of what is appended, so an error never beeps again when it is shown from here.
#pragma once

#include "message.h"

#include <array>
#include <deque>

class CMessageQueue
{
public:
    enum EQueue
    {
        eQueueError = 0,
        eQueueOutput = 1,
        eQueueResult = 2,
    };
    static constexpr int ciQueueCount = 3;

    static CMessageQueue& Instance();

    CMessageQueue(CMessageQueue const&) = delete;
    CMessageQueue& operator=(CMessageQueue const&) = delete;

    // Null when no message is current.
    CMessage const* GetCurrentMessage() const;
    // Before the first message, so that GoToNextMessage shows the first one there is.
    void GoToFirstMessage();
    // The next message of the current kind, else the first of the next non-empty kind, else
    // off the end; from off the end it starts again at the first message.
    void GoToNextMessage();
    bool OffEnd() const { return m_iPosition == -1; }
    // Removes the current message; the one after it becomes current, as GoToNextMessage
    // from the one before would find it. Nothing happens off the end.
    void ClearCurrentMessage();
    // Empties one kind. When the current message was of that kind, the first message of a
    // later non-empty kind becomes current (else off the end), as if each had been removed
    // with ClearCurrentMessage: the position must never name a removed message.
    void Clear(EQueue eQueue);
    // Empties all kinds and goes before the first message.
    void Clear();

private:
    CMessageQueue() = default;

    std::deque<CMessage> const& CurrentQueue() const { return m_aQueues[m_eQueue]; }

    int m_iPosition = -1; // -1: before the first message, which is also off the end
    EQueue m_eQueue = eQueueError;

public:
    // Open to the producers, which append at the back; indexed by EQueue.
    std::array<std::deque<CMessage>, ciQueueCount> m_aQueues;
};

// The next kind; the last wraps to the first.
inline CMessageQueue::EQueue& operator++(CMessageQueue::EQueue& eQueue)
{
    eQueue = CMessageQueue::EQueue((eQueue + 1) % CMessageQueue::ciQueueCount);
    return eQueue;
}

inline CMessageQueue::EQueue operator++(CMessageQueue::EQueue& eQueue, int)
{
    CMessageQueue::EQueue const eOld = eQueue;
    ++eQueue;
    return eOld;
}
