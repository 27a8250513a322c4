// The desktop's own link (its TCP layer, the data link and channel 1, driven by the window
// model's socket messages as the program is) against the controller's link server in a
// process of its own (linkbench_controller beside this program), as two programs run it:
// the round trip of a channel-1 request and its reply, and a 1 MB message answered with one
// byte. The reference: blocking loopback TCP without poll to a process of its own moving the
// same bytes, the fastest a user could pick.
#include "benchchannel.h"
#include "blockingio.h"
#include "commphysicaltcp.h"
#include "netsocket.h"
#include "tm1shot.h"
#include "winmodel.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace
{
using NLinkBench::CBenchChannel;
using NLinkBench::TBytes;

TBytes Pattern(std::size_t n)
{
    TBytes data(n);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<unsigned char>((i * 131u) >> 3);
    return data;
}

// The far end, started with the arguments given and ended with this object; its first line
// tells its ports.
class CHelper
{
public:
    explicit CHelper(std::vector<std::string> args)
    {
        std::error_code ec;
        std::string const sPath =
            (std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() /
             "linkbench_controller")
                .string();
        args.insert(args.begin(), sPath);
        std::vector<char*> argv;
        for (std::string& s : args)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        int afd[2] = {-1, -1};
        if (ec || ::pipe(afd) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, afd[1], 1);
        posix_spawn_file_actions_addclose(&actions, afd[0]);
        if (::posix_spawn(&m_pid, sPath.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(afd[1]);
        if (FILE* pf = ::fdopen(afd[0], "r"))
        {
            unsigned uiUdp = 0, uiTcp = 0;
            m_fOk = m_pid > 0 && std::fscanf(pf, "%u %u", &uiUdp, &uiTcp) == 2 && uiTcp != 0;
            m_uiUdp = static_cast<std::uint16_t>(uiUdp);
            m_uiTcp = static_cast<std::uint16_t>(uiTcp);
            std::fclose(pf);
        }
    }
    ~CHelper()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        int iStatus = 0;
        ::waitpid(m_pid, &iStatus, 0);
    }
    CHelper(CHelper const&) = delete;
    CHelper& operator=(CHelper const&) = delete;

    pid_t m_pid = -1;
    bool m_fOk = false;
    std::uint16_t m_uiUdp = 0;
    std::uint16_t m_uiTcp = 0;
};

// Discovery's 3 s and the connection's time-out pass on a clock of the benchmark's own,
// which stands still while it measures: no timer of the link runs out meanwhile.
std::uint32_t s_ulNow = 1000;
std::uint32_t FakeNow()
{
    return s_ulNow;
}

struct SMonitor : CCommMonitor
{
    explicit SMonitor(CCommDataLink* pLink) : CCommMonitor(pLink) { Register(); }
    void LinkUp() override { m_fUp = true; }
    bool LinkFailing(unsigned long) override { return false; }
    bool m_fUp = false;
};

class CDesktopRig
{
public:
    CDesktopRig() : m_Helper({"link"})
    {
        SetTimeSource(&FakeNow);
        if (!m_Helper.m_fOk)
            return;
        STCPLinkSettings settings;
        settings.m_sDiscoveryAddr = "127.0.0.1";
        settings.m_uiDiscoveryPort = m_Helper.m_uiUdp;
        settings.m_uiDiscoveryLocalPort = 0;
        settings.m_uiTCPPort = m_Helper.m_uiTcp;
        m_Physical.SetSettings(settings);
        m_Physical.Open(CStr(L"4175"), CStr(L"S123"), CStr(L"127.0.0.1"), m_Helper.m_uiTcp,
                        CStr(L""));
        m_Link.Init();
        m_Physical.Start();
        s_ulNow += CCommPhysicalTCP::eDiscoveryWaitMs;
        CTimeOneShot::Tick();
        m_fOk = PumpUntil([&] { return m_Monitor.m_fUp; }, 2000);
    }
    ~CDesktopRig() { SetTimeSource(nullptr); }

    // The program's message loop: waits in poll for the sockets, then works off the
    // messages; bounded by the number of turns.
    template <class F> bool PumpUntil(F fnDone, int iTurns = 1000000)
    {
        for (int i = 0; i < iTurns && !fnDone(); ++i)
        {
            NSocket::Poll(100);
            m_Model.PumpMessages();
        }
        return fnDone();
    }

    CHelper m_Helper;
    CWinModel m_Model;
    CCommPhysicalTCP m_Physical{nullptr};
    CCommDataLink m_Link{&m_Physical};
    SMonitor m_Monitor{&m_Link};
    CBenchChannel m_Channel{&m_Link, false};
    bool m_fOk = false;
};

// Argument: the size of the request; with eAckId, the answer is one byte.
void Exchange(benchmark::State& state, unsigned char ubID)
{
    CDesktopRig rig;
    if (!rig.m_fOk)
    {
        state.SkipWithError("no link to the controller's process");
        return;
    }
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    TBytes const data = Pattern(uiSize);
    CBenchChannel& channel = rig.m_Channel;
    for (auto _ : state)
    {
        std::size_t const uiBefore = channel.m_uiReceived;
        channel.Send(ubID, data);
        if (!rig.PumpUntil([&] { return channel.m_uiReceived > uiBefore; }))
        {
            state.SkipWithError("no answer");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(uiSize));
}

void BM_DesktopLinkRoundTrip(benchmark::State& state)
{
    Exchange(state, CBenchChannel::eEchoId);
}
BENCHMARK(BM_DesktopLinkRoundTrip)->Arg(16)->Arg(1024)->UseRealTime();

void BM_DesktopLinkTransfer(benchmark::State& state)
{
    Exchange(state, CBenchChannel::eAckId);
}
BENCHMARK(BM_DesktopLinkTransfer)->Arg(1 << 20)->UseRealTime();

// The reference: the same bytes over blocking loopback TCP to the far end's process.
void PlainExchange(benchmark::State& state, bool fEcho)
{
    std::size_t const uiSize = static_cast<std::size_t>(state.range(0));
    CHelper helper({fEcho ? "echo" : "sink", std::to_string(uiSize)});
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(helper.m_uiTcp);
    if (!helper.m_fOk || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
        ::close(fd);
        state.SkipWithError("no connection to the far end's process");
        return;
    }
    int iOn = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof iOn);
    TBytes const data = Pattern(uiSize);
    TBytes back(fEcho ? uiSize : 1);
    for (auto _ : state)
        if (!NLinkBench::SendAll(fd, data.data(), uiSize) ||
            !NLinkBench::RecvAll(fd, back.data(), back.size()))
        {
            state.SkipWithError("socket failed");
            break;
        }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(uiSize));
}

void BM_TwoProcessTcpRoundTrip(benchmark::State& state)
{
    PlainExchange(state, true);
}
BENCHMARK(BM_TwoProcessTcpRoundTrip)->Arg(16)->Arg(1024)->UseRealTime();

void BM_TwoProcessTcpTransfer(benchmark::State& state)
{
    PlainExchange(state, false);
}
BENCHMARK(BM_TwoProcessTcpTransfer)->Arg(1 << 20)->UseRealTime();
} // namespace
