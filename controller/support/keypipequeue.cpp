#include "keypipequeue.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{
// Enough small messages per system call that a burst of keys goes out in one.
constexpr int ciMaxPieces = 64;
} // namespace

CKeyPipeQueue::CKeyPipeQueue(int iDescriptor, std::size_t nCap) : m_nCap(nCap)
{
    SetDescriptor(iDescriptor);
}

void CKeyPipeQueue::SetDescriptor(int iDescriptor)
{
    if (iDescriptor != m_iFD)
    {
        Drop();
        m_fBroken = false;
    }
    m_iFD = iDescriptor;
    if (m_iFD < 0)
        return;
    int const iFlags = ::fcntl(m_iFD, F_GETFL);
    if (iFlags >= 0 && !(iFlags & O_NONBLOCK))
        ::fcntl(m_iFD, F_SETFL, iFlags | O_NONBLOCK);
}

bool CKeyPipeQueue::Push(std::initializer_list<SPiece> pieces)
{
    if (m_iFD < 0 || m_fBroken)
        return false;
    std::size_t n = 0;
    for (SPiece const& piece : pieces)
        n += piece.m_n;
    if (n == 0)
        return true;
    if (n > m_nCap - m_nPending)
        return false;
    std::vector<unsigned char> v;
    v.reserve(n);
    for (SPiece const& piece : pieces)
    {
        if (piece.m_n == 0)
            continue;
        auto const* pub = static_cast<unsigned char const*>(piece.m_p);
        v.insert(v.end(), pub, pub + piece.m_n);
    }
    m_Messages.push_back(std::move(v));
    m_nPending += n;
    Drain();
    return !m_fBroken;
}

void CKeyPipeQueue::Drain()
{
    while (m_nPending != 0 && m_iFD >= 0)
    {
        iovec aio[ciMaxPieces];
        int iPieces = 0;
        for (auto it = m_Messages.begin(); it != m_Messages.end() && iPieces < ciMaxPieces;
             ++it, ++iPieces)
        {
            std::size_t const nSkip = iPieces == 0 ? m_nFrontDone : 0;
            aio[iPieces].iov_base = it->data() + nSkip;
            aio[iPieces].iov_len = it->size() - nSkip;
        }
        ssize_t const iWritten = ::writev(m_iFD, aio, iPieces);
        if (iWritten < 0)
        {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
            {
                // The reader is gone (or the descriptor is no pipe): nothing queued can
                // reach anyone any more.
                Drop();
                m_fBroken = true;
            }
            return;
        }
        std::size_t nLeft = static_cast<std::size_t>(iWritten);
        m_nPending -= nLeft;
        while (nLeft != 0)
        {
            std::size_t const nFront = m_Messages.front().size() - m_nFrontDone;
            if (nLeft < nFront)
            {
                m_nFrontDone += nLeft;
                break;
            }
            nLeft -= nFront;
            m_Messages.pop_front();
            m_nFrontDone = 0;
        }
    }
}

void CKeyPipeQueue::InitFDSet(fd_set* pWrite) const
{
    if (m_nPending != 0 && m_iFD >= 0 && m_iFD < FD_SETSIZE)
        FD_SET(m_iFD, pWrite);
}

int CKeyPipeQueue::MaxFD(int iDescriptor) const
{
    return m_nPending != 0 ? std::max(iDescriptor, m_iFD) : iDescriptor;
}

void CKeyPipeQueue::CheckFDActivity(fd_set const* pWritable)
{
    if (m_nPending != 0 && m_iFD >= 0 && m_iFD < FD_SETSIZE && FD_ISSET(m_iFD, pWritable))
        Drain();
}

void CKeyPipeQueue::Drop()
{
    m_Messages.clear();
    m_nFrontDone = 0;
    m_nPending = 0;
}
