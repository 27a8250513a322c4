// The TCP frame reader of the desktop link as a trial of the controller's fuzz target
// (selector 10, fuzz_controller.h): the input's first byte is the size of the pieces (0: one
// piece) in which the rest reaches the reader, as reads of the stream would bring it. The
// packets handed on must be the stream's frames, cut as the format says, up to the first
// length beyond the limits.
#include "commphysicaltcp.h"
#include "fuzz_controller.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The data link's place: takes every packet at once, so that a slot is always free.
class CPacketTaker : public CCommPhysicalEvH
{
public:
    explicit CPacketTaker(CCommPhysical* pPhysical) : CCommPhysicalEvH(pPhysical) { Register(); }
    void DataSent() override {}
    void DataAvailable() override
    {
        m_sPackets.emplace_back(m_pPhysical->GetPacketBuff(),
                                static_cast<std::size_t>(m_pPhysical->GetPacketSize()));
        m_pPhysical->FreePacket();
    }
    void Connected() override {}
    void Disconnected() override {}

    std::vector<std::string> m_sPackets;
};

// A port the system has free on loopback now.
unsigned FreePort()
{
    int const fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t uiSize = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &uiSize) != 0)
        std::abort();
    ::close(fd);
    return ntohs(addr.sin_port);
}

// Loopback and a free port: the server's sockets stay out of the way.
CPcSettings const& TrialSettings()
{
    static CPcSettings const s_Settings = []
    {
        CPcSettings settings;
        unsigned const uiPort = FreePort();
        std::filesystem::path const file =
            std::filesystem::temp_directory_path() / ("vtr-fuzz-tcp-" + std::to_string(::getpid()));
        std::ofstream(file) << "net.address=127.0.0.1\nnet.udp_port=" << uiPort
                            << "\nnet.tcp_port=" << uiPort << "\n";
        bool const fLoaded = settings.Load(file.string());
        std::filesystem::remove(file);
        if (!fLoaded)
            std::abort();
        return settings;
    }();
    return s_Settings;
}

// The frames of the whole stream, cut by the format alone; false at a length beyond the
// limits.
bool ReferenceFrames(std::string const& sStream, std::vector<std::string>& vs)
{
    std::size_t i = 0;
    while (sStream.size() - i >= CCommTCPBase::eFrameHeader)
    {
        std::size_t const n =
            static_cast<unsigned char>(sStream[i]) |
            (static_cast<std::size_t>(static_cast<unsigned char>(sStream[i + 1])) << 8);
        if (n < CCommTCPBase::eFrameHeader ||
            n > CCommTCPBase::eFrameHeader + CCommTCPBase::eMaxRecievePacket)
            return false;
        if (sStream.size() - i < n)
            break;
        vs.push_back(
            sStream.substr(i + CCommTCPBase::eFrameHeader, n - CCommTCPBase::eFrameHeader));
        i += n;
    }
    return true;
}

void TcpFramesTrial(std::string const& bytes)
{
    if (bytes.empty())
        return;
    std::size_t const uiPiece = static_cast<unsigned char>(bytes[0]);
    std::string const sStream = bytes.substr(1);
    CCommPhysicalTCP server(TrialSettings());
    CPacketTaker taker(&server);
    bool fFramed = true;
    for (std::size_t i = 0; fFramed && i < sStream.size();)
    {
        std::size_t const n =
            uiPiece == 0 ? sStream.size() - i : std::min(uiPiece, sStream.size() - i);
        fFramed = server.CutStream(reinterpret_cast<unsigned char const*>(sStream.data()) + i, n);
        i += n;
    }
    std::vector<std::string> vsExpected;
    if (ReferenceFrames(sStream, vsExpected) != fFramed || taker.m_sPackets != vsExpected)
        std::abort();
}

[[maybe_unused]] bool const s_fRegistered = TControllerFuzzTrials::Register(10, TcpFramesTrial);
} // namespace
