// Loopback peers for the socket tests here and in the folders built on them: blocking
// sockets on 127.0.0.1 with bounded waits, and a pump of the window model that stops as
// soon as the awaited state is reached.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CWinModel;

namespace NLoopback
{
// A socket of the test's own; closed when it goes.
class CSocket
{
public:
    CSocket() = default;
    explicit CSocket(int iFd) : m_iFd(iFd) {}
    ~CSocket() { Reset(); }
    CSocket(CSocket&& other) noexcept : m_iFd(other.m_iFd) { other.m_iFd = -1; }
    CSocket& operator=(CSocket&& other) noexcept;
    CSocket(CSocket const&) = delete;
    CSocket& operator=(CSocket const&) = delete;

    int Fd() const { return m_iFd; }
    void Reset();
    std::uint16_t Port() const;

private:
    int m_iFd = -1;
};

// Bound to 127.0.0.1 on a free port; listening when asked (else it refuses connections).
CSocket Tcp(bool fListen);
CSocket Udp();
// -1 in the socket when nothing came within the wait.
CSocket Accept(CSocket const& listener, int iWaitMs = 5000);
// The bytes that came within the wait, at most n; empty when none.
std::string Receive(CSocket const& s, std::size_t n, int iWaitMs = 5000);
// Exactly n bytes, or fewer when the peer stopped or the wait ran out.
std::string ReceiveAll(CSocket const& s, std::size_t n, int iWaitMs = 5000);
bool SendAll(CSocket const& s, std::string const& sData);
// True when the peer has closed the connection within the wait.
bool SeesEnd(CSocket const& s, int iWaitMs = 5000);

// Polls the sockets and works off the model's queue until fDone, for at most about
// iWaitMs; fDone's final answer.
bool PumpUntil(CWinModel& model, std::function<bool()> const& fDone, int iWaitMs = 5000);
} // namespace NLoopback
