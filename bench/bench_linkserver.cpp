// The controller's link server over loopback TCP, in one thread as the console process runs
// it: the round trip of a channel-1 request and its reply, and a 1 MB message on one channel,
// each against plain TCP moving the same bytes on the same machine as the limit, and against
// blocking loopback TCP and a UNIX socket pair without poll, the fastest a user could pick.
#include "blockingio.h"
#include "linkserverrig.h"
#include "tmtimer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>

using NLinkPeer::CLinkLoop;
using NLinkPeer::CLinkPeer;
using NLinkTest::TBytes;

namespace
{
using NLinkBench::CBenchChannel;

void NoSleep(std::uint64_t) {}

// The server's side with the test stand-in of the desktop beside it, in one thread.
class CRig : public NLinkBench::CServerRig
{
public:
    CRig()
    {
        m_pPeer = std::make_unique<CLinkPeer>(m_Settings);
        m_pPeerChannel = std::make_unique<CBenchChannel>(&m_pPeer->m_Link, false);
        m_pPeer->m_Physical.m_fRecordFrames = false;
        m_Loop.Add(m_pServer.get());
        m_Loop.Add(&m_pPeer->m_Physical);

        SetSleeper(&NoSleep); // the datagram's pause
        m_fOk = m_fOk &&
                m_pPeer->SendDatagram(
                    CCommTCPBase::SInstrumentIPAddr::Make("4175", "S123", 0x7F000001)) &&
                m_Loop.RunUntil([&] { return m_pServer->IsHandleBroadcast(); }) &&
                m_pPeer->Connect() && m_Loop.RunUntil([&] { return m_pServer->IsConnected(); });
        SetSleeper(nullptr);
        if (m_fOk)
        {
            m_pPeer->Reset();
            m_fOk = m_Loop.RunUntil([&] { return m_pPeer->IsUp(); });
        }
    }
    ~CRig()
    {
        m_pPeerChannel.reset();
        m_pPeer.reset();
    }

    std::unique_ptr<CLinkPeer> m_pPeer;
    std::unique_ptr<CBenchChannel> m_pPeerChannel;
    CLinkLoop m_Loop;
};

void BM_LinkRoundTrip(benchmark::State& state)
{
    CRig rig;
    if (!rig.m_fOk)
    {
        state.SkipWithError("no loopback link");
        return;
    }
    TBytes const data = NLinkTest::Pattern(static_cast<std::size_t>(state.range(0)), 1);
    CBenchChannel& channel = *rig.m_pPeerChannel;
    for (auto _ : state)
    {
        std::size_t const uiBefore = channel.m_uiReceived;
        channel.Send(7, data);
        rig.m_Loop.RunUntil([&] { return channel.m_uiReceived > uiBefore; }, 100000, 0);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_LinkRoundTrip)->Arg(16)->Arg(1024);

void BM_LinkTransfer(benchmark::State& state)
{
    CRig rig;
    if (!rig.m_fOk)
    {
        state.SkipWithError("no loopback link");
        return;
    }
    rig.m_pEcho->m_fEcho = false;
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    TBytes const data = NLinkTest::Pattern(uiSize, 2);
    CBenchChannel& channel = *rig.m_pPeerChannel;
    for (auto _ : state)
    {
        std::size_t const uiBefore = rig.m_pEcho->m_uiReceived;
        channel.Send(9, data);
        rig.m_Loop.RunUntil([&] { return rig.m_pEcho->m_uiReceived > uiBefore; }, 1000000, 0);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uiSize));
}
BENCHMARK(BM_LinkTransfer)->Arg(1 << 20);

// ---- the limit: plain loopback TCP ----

struct SPlainPair
{
    SPlainPair()
    {
        int const fdListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t uiLen = sizeof addr;
        ::bind(fdListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fdListen, 1);
        ::getsockname(fdListen, reinterpret_cast<sockaddr*>(&addr), &uiLen);
        m_fdA = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_fOk = ::connect(m_fdA, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        m_fdB = ::accept4(fdListen, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(fdListen);
        int iOn = 1;
        for (int fd : {m_fdA, m_fdB})
        {
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof iOn);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
        m_fOk = m_fOk && m_fdB >= 0;
    }
    ~SPlainPair()
    {
        ::close(m_fdA);
        ::close(m_fdB);
    }

    // Moves n bytes from one socket to the other, both non-blocking, in one thread.
    static void Move(int fdFrom, int fdTo, unsigned char const* p, unsigned char* pOut,
                     std::size_t n)
    {
        std::size_t uiSent = 0, uiGot = 0;
        while (uiGot < n)
        {
            pollfd apfd[2] = {{fdFrom, static_cast<short>(uiSent < n ? POLLOUT : 0), 0},
                              {fdTo, POLLIN, 0}};
            ::poll(apfd, 2, 1000);
            if (uiSent < n)
            {
                ssize_t const k = ::send(fdFrom, p + uiSent, n - uiSent, MSG_NOSIGNAL);
                if (k > 0)
                    uiSent += static_cast<std::size_t>(k);
            }
            ssize_t const k = ::recv(fdTo, pOut + uiGot, n - uiGot, 0);
            if (k > 0)
                uiGot += static_cast<std::size_t>(k);
        }
    }

    int m_fdA = -1;
    int m_fdB = -1;
    bool m_fOk = false;
};

void BM_TcpEchoRoundTrip(benchmark::State& state)
{
    SPlainPair pair;
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    TBytes const data = NLinkTest::Pattern(uiSize, 1);
    TBytes middle(uiSize), back(uiSize);
    for (auto _ : state)
    {
        SPlainPair::Move(pair.m_fdA, pair.m_fdB, data.data(), middle.data(), uiSize);
        SPlainPair::Move(pair.m_fdB, pair.m_fdA, middle.data(), back.data(), uiSize);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_TcpEchoRoundTrip)->Arg(16)->Arg(1024);

void BM_TcpTransfer(benchmark::State& state)
{
    SPlainPair pair;
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    TBytes const data = NLinkTest::Pattern(uiSize, 2);
    TBytes got(uiSize);
    for (auto _ : state)
    {
        SPlainPair::Move(pair.m_fdA, pair.m_fdB, data.data(), got.data(), uiSize);
        benchmark::DoNotOptimize(got.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uiSize));
}
BENCHMARK(BM_TcpTransfer)->Arg(1 << 20);

// ---- the fastest a user could pick: blocking sockets without poll ----

// Loopback TCP (no delay) or a UNIX socket pair, both ends blocking.
struct SBlockingPair
{
    explicit SBlockingPair(bool fTcp)
    {
        if (!fTcp)
        {
            int afd[2] = {-1, -1};
            m_fOk = ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, afd) == 0;
            m_fdA = afd[0];
            m_fdB = afd[1];
            return;
        }
        SPlainPair plain;
        m_fOk = plain.m_fOk;
        std::swap(m_fdA, plain.m_fdA);
        std::swap(m_fdB, plain.m_fdB);
        for (int fd : {m_fdA, m_fdB})
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    ~SBlockingPair()
    {
        ::close(m_fdA);
        ::close(m_fdB);
    }
    SBlockingPair(SBlockingPair const&) = delete;
    SBlockingPair& operator=(SBlockingPair const&) = delete;

    int m_fdA = -1;
    int m_fdB = -1;
    bool m_fOk = false;
};

// Argument: the size; the second, 1 for TCP and 0 for the socket pair. One thread: the
// small messages fit the socket buffers.
void BM_BlockingEchoRoundTrip(benchmark::State& state)
{
    SBlockingPair pair(state.range(1) != 0);
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    TBytes const data = NLinkTest::Pattern(uiSize, 1);
    TBytes middle(uiSize), back(uiSize);
    for (auto _ : state)
        if (!NLinkBench::SendAll(pair.m_fdA, data.data(), uiSize) ||
            !NLinkBench::RecvAll(pair.m_fdB, middle.data(), uiSize) ||
            !NLinkBench::SendAll(pair.m_fdB, middle.data(), uiSize) ||
            !NLinkBench::RecvAll(pair.m_fdA, back.data(), uiSize))
        {
            state.SkipWithError("socket failed");
            break;
        }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_BlockingEchoRoundTrip)->Args({16, 1})->Args({1024, 1})->Args({16, 0})->Args({1024, 0});

// A sending thread and the receiving one, as two programs would be.
void BM_BlockingTransfer(benchmark::State& state)
{
    SBlockingPair pair(state.range(1) != 0);
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    TBytes const data = NLinkTest::Pattern(uiSize, 2);
    TBytes got(uiSize);
    for (auto _ : state)
    {
        bool fSent = false;
        std::thread sender([&] { fSent = NLinkBench::SendAll(pair.m_fdA, data.data(), uiSize); });
        bool const fGot = NLinkBench::RecvAll(pair.m_fdB, got.data(), uiSize);
        sender.join();
        if (!fSent || !fGot)
        {
            state.SkipWithError("socket failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * uiSize));
}
BENCHMARK(BM_BlockingTransfer)->Args({1 << 20, 1})->Args({1 << 20, 0})->UseRealTime();
} // namespace
