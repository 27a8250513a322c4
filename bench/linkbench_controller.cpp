// The far end of bench_desktoplink, a process of its own as the controller is:
//   linkbench_controller link        the controller's link server, channel 1 answering
//   linkbench_controller echo SIZE   blocking loopback TCP answering SIZE bytes with them
//   linkbench_controller sink SIZE   blocking loopback TCP answering SIZE bytes with one
// Its first line on standard output is its ports, "UDP TCP" (UDP 0 for plain TCP); it runs
// until its client or its parent is gone. Not a benchmark by itself.
#include "blockingio.h"
#include "linkserverrig.h"
#include "tm1shot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
void NoSleep(std::uint64_t) {}

volatile std::sig_atomic_t g_fEnd = 0;
void End(int)
{
    g_fEnd = 1;
}

int Link()
{
    NLinkBench::CServerRig rig;
    if (!rig.m_fOk)
        return 1;
    SetSleeper(&NoSleep); // the datagram's pause
    std::printf("%u %u\n", static_cast<unsigned>(rig.m_Settings.DiscoveryPort()),
                static_cast<unsigned>(rig.m_Settings.LinkPort()));
    std::fflush(stdout);
    NLinkPeer::CLinkLoop loop;
    loop.Add(rig.m_pServer.get());
    // The parent's end comes as a signal, as its SIGTERM does: a pass of the console's loop
    // makes no call of its own, and neither does this one. The run folder goes with the rig.
    pid_t const parent = ::getppid();
    std::signal(SIGTERM, End);
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
        return 1;
    while (!g_fEnd)
    {
        loop.Step(200);
        CTimeOneShot::Tick();
    }
    return 0;
}

int Plain(bool fEcho, std::size_t uiSize)
{
    int const fdListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t uiLen = sizeof addr;
    if (::bind(fdListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fdListen, 1) != 0 ||
        ::getsockname(fdListen, reinterpret_cast<sockaddr*>(&addr), &uiLen) != 0)
        return 1;
    std::printf("0 %u\n", static_cast<unsigned>(ntohs(addr.sin_port)));
    std::fflush(stdout);
    int const fd = ::accept4(fdListen, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(fdListen);
    if (fd < 0)
        return 1;
    int iOn = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &iOn, sizeof iOn);
    std::vector<unsigned char> buffer(uiSize);
    unsigned char const ubAck = 1;
    while (NLinkBench::RecvAll(fd, buffer.data(), uiSize) &&
           (fEcho ? NLinkBench::SendAll(fd, buffer.data(), uiSize)
                  : NLinkBench::SendAll(fd, &ubAck, 1)))
    {
    }
    ::close(fd);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "link") == 0)
        return Link();
    if (argc == 3 && (std::strcmp(argv[1], "echo") == 0 || std::strcmp(argv[1], "sink") == 0))
        return Plain(argv[1][0] == 'e', std::strtoul(argv[2], nullptr, 10));
    std::fprintf(stderr, "usage: linkbench_controller link | echo SIZE | sink SIZE\n");
    return 2;
}
