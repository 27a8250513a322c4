// CKeyPipeQueue: everything the console process writes into one slot's key pipe (keys,
// front-end records, script commands), in order, drained as the pipe takes it. The pipe's
// write end is non-blocking, so the console loop never waits on a control process that is
// busy or gone; a script program of a megabyte goes out over many turns while the loop
// keeps serving the link. Each message is queued whole or refused whole, and it is the
// only writer of its pipe, so no message gets another's bytes inside it.
//
// A cap on the queued bytes keeps a reader that stopped from growing the queue without
// end. A reader that is gone for good (a broken pipe) drops what is queued, and every
// later message is refused. The console process ignores SIGPIPE, so that is a failed
// write there.
//
// The owner keeps the descriptor open; one thread only.
#pragma once

#include <sys/select.h>

#include <cstddef>
#include <deque>
#include <initializer_list>
#include <vector>

class CKeyPipeQueue
{
public:
    // A few megabytes: several programs of the largest size, and any number of keys.
    static constexpr std::size_t cnDefaultCap = 4 * 1024 * 1024;

    struct SPiece
    {
        void const* m_p;
        std::size_t m_n;
    };

    explicit CKeyPipeQueue(int iDescriptor = -1, std::size_t nCap = cnDefaultCap);
    CKeyPipeQueue(CKeyPipeQueue const&) = delete;
    CKeyPipeQueue& operator=(CKeyPipeQueue const&) = delete;

    // Makes the write end non-blocking; -1 leaves the queue without a pipe, refusing all.
    void SetDescriptor(int iDescriptor);
    int Descriptor() const { return m_iFD; }

    // One message made of the pieces, back to back. True when it was taken whole; what the
    // pipe takes at once is written at once. False without a pipe, beyond the cap, or when
    // the pipe broke (then the queue is dropped).
    bool Push(std::initializer_list<SPiece> pieces);
    bool Push(void const* p, std::size_t n) { return Push({SPiece{p, n}}); }

    // Writes what the pipe takes now.
    void Drain();

    // The select write set gets the descriptor while bytes wait; a turn whose set has it
    // drains the queue.
    void InitFDSet(fd_set* pWrite) const;
    int MaxFD(int iDescriptor) const;
    void CheckFDActivity(fd_set const* pWritable);

    bool HasPending() const { return m_nPending != 0; }
    std::size_t Pending() const { return m_nPending; }
    bool IsBroken() const { return m_fBroken; }

private:
    void Drop();

    int m_iFD = -1;
    std::size_t m_nCap;
    std::deque<std::vector<unsigned char>> m_Messages;
    std::size_t m_nFrontDone = 0; // bytes of the oldest message already written
    std::size_t m_nPending = 0;
    bool m_fBroken = false;
};
