// The desktop's link endpoints as trials of the desktop's fuzz target (selectors 7 and 8,
// fuzz_desktop.h): the TCP physical layer's frame reader; the reply sinks of channels 1-3,
// the start-up channel and a module's script channel. Inputs of 8 are records
// (fuzzrecords.h); a record's flags choose what it does:
//   flags % 8   0-4 a fragment to the endpoint of channel 1, 2, 3, 0 or the script channel
//               5 requests that wait for replies (first byte: which), 6 the link's sends
//               completed and the clock moved on, 7 a link reset, which resets every channel
#include "comfe.h"
#include "commphysicaltcp.h"
#include "commstartupfe.h"
#include "fuzz_desktop.h"
#include "fuzzcorpus.h"
#include "fuzzrecords.h"
#include "linkharness.h"
#include "loopback.h"
#include "scrcommtransport.h"
#include "scrscriptrecord.h"
#include "tmtimer.h"
#include "winmodel.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/socket.h>

using namespace NLinkTest;

namespace
{
// ---- 7: frames from the instrument over TCP ----

std::uint32_t s_ulNow = 5000;
// The count starts at 5000, is not reset between inputs and grows by one discovery wait per trial,
// so a new layer never sees time run backwards.
std::uint32_t FakeNow()
{
    return s_ulNow;
}
// Answers 0 whatever the arguments are, so a command that the layer hands to its runner during a
// trial starts nothing on the machine.
int NoCommand(std::vector<std::string> const&)
{
    return 0;
}

struct STcpHandler : CCommPhysicalEvH
{
    // Registers itself with the layer on construction, so it has to be built after the layer and
    // go before it.
    explicit STcpHandler(CCommPhysical* p) : CCommPhysicalEvH(p) { Register(); }
    void DataAvailable() override
    {
        // Every byte of a packet must be readable.
        unsigned char const* pub =
            reinterpret_cast<unsigned char const*>(m_pPhysical->GetPacketBuff());
        // The sum is compared with nothing; it is there so that each byte up to the reported size
        // is really read.
        for (int i = 0; i < m_pPhysical->GetPacketSize(); ++i)
            m_ulSum += pub[i];
        // The packet is given back after the last read, because pub points into the layer's packet
        // buffer.
        m_pPhysical->FreePacket();
    }
    void DataSent() override {}
    void Connected() override {}
    void Disconnected() override { ++m_iDisconnected; }
    std::uint32_t m_ulSum = 0;
    // Counts the ends of the connection; TcpFrameTrial pumps until it is above zero, which is how
    // a trial knows that the layer has finished with the bytes.
    int m_iDisconnected = 0;
};

// The instrument's sockets stay for the process; each input gets a layer of its own.
struct STcpPeer
{
    // The sockets have default initialisers, so they are open before this body runs and the
    // settings can name the ports they really got.
    STcpPeer()
    {
        m_Settings.m_sDiscoveryAddr = "127.0.0.1";
        m_Settings.m_uiDiscoveryPort = m_Udp.Port();
        m_Settings.m_uiDiscoveryLocalPort = 0;
        m_Settings.m_uiTCPPort = m_Listener.Port();
    }
    CWinModel m_Model;
    NLoopback::CSocket m_Udp = NLoopback::Udp();
    NLoopback::CSocket m_Listener = NLoopback::Tcp(true);
    STCPLinkSettings m_Settings;
};

// Brings a layer to the connected state against local sockets, sends it the input as one stream
// and pumps messages until it disconnects. The input is raw bytes here, not records.
void TcpFrameTrial(std::string const& bytes)
{
    static STcpPeer s_Peer;
    SetTimeSource(&FakeNow);
    CCommPhysicalTCP::SetCommandRunner(&NoCommand);
    {
        // These three are destroyed in reverse order: the handler goes before the layer it listens
        // to, and the layer before the owner it was given.
        CCommPhysicalTCPNotify owner;
        CCommPhysicalTCP layer(&owner);
        STcpHandler handler(&layer);
        layer.SetSettings(s_Peer.m_Settings);
        layer.Open(L"4175", L"S123", L"127.0.0.1", s_Peer.m_Settings.m_uiTCPPort, L"");
        // Datagrams of the layers before (each discovers again once closed) are gone first.
        while (!NLoopback::Receive(s_Peer.m_Udp, 64, 0).empty())
        {
        }
        layer.Start();
        // Waits for the layer's own discovery datagram and leaves it unanswered, so that the
        // search has begun before the clock is moved.
        NLoopback::Receive(s_Peer.m_Udp, 64);
        // Jumping the fake clock by the whole wait lets the next Tick end the discovery at once.
        // The layer then goes on to connect to the listener without real time passing.
        s_ulNow += CCommPhysicalTCP::eDiscoveryWaitMs;
        CTimeOneShot::Tick();
        NLoopback::CSocket const peer = NLoopback::Accept(s_Peer.m_Listener);
        // If no connection arrives, or the layer does not reach the connected state, the input is
        // dropped quietly and the trial still cleans up below.
        if (peer.Fd() >= 0 &&
            NLoopback::PumpUntil(s_Peer.m_Model,
                                 [&] { return layer.GetState() == CCommPhysicalTCP::eConnected; }))
        {
            // The end of the stream follows the bytes: the layer stops at one or the other.
            NLoopback::SendAll(peer, bytes);
            ::shutdown(peer.Fd(), SHUT_WR);
            NLoopback::PumpUntil(s_Peer.m_Model, [&] { return handler.m_iDisconnected > 0; });
        }
    }
    // The model outlives the trial, so messages left by the closed layer are drained here and the
    // next input starts with an empty queue.
    s_Peer.m_Model.PumpMessages();
    // The runner and the time source are taken away after the inner block, when the layer that
    // used them is already gone.
    CCommPhysicalTCP::SetCommandRunner(nullptr);
    SetTimeSource(nullptr);
}

// ---- 8: messages to the endpoints over a scripted medium ----

struct SInitSink : CComInitFENotify
{
    void RcvInstConfig(CComInitTypes::SInstConfig const& c) override
    {
        // Walks all eMaxModules rows whatever module count the reply claims, so the strings of
        // unused rows are read too.
        for (std::size_t ui = 0; ui < CComInitTypes::eMaxModules; ++ui)
            m_uiSum +=
                c.GetModule(ui).GetSerialNumber().size() + c.GetModule(ui).GetVersion().size();
    }
    std::size_t m_uiSum = 0;
};

struct SManualSink : CComManualFENotify
{
    void FullStatus(CComManualTypes::SFullHardwareState const&) override { ++m_iReplies; }
    int m_iReplies = 0;
};

struct SOperSink : CComOperFENotify
{
    // Shared by the four vector replies. It reads the last word and the last byte, the elements
    // that a wrong length would put out of bounds; the size is tested first, as Size() - 1 would
    // wrap on an empty vector.
    void Vectors(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                 TBytes const& b)
    {
        m_uiSum += f1.Size() + f2.Size() + f3.Size() + u.Size() + b.Size();
        if (u.Size() > 0)
            m_uiSum += u[u.Size() - 1];
        if (b.Size() > 0)
            m_uiSum += b[b.Size() - 1];
    }
    void RcvOperState(CComOperTypes::SOperationState const&) override { ++m_uiSum; }
    void RcvLogData(std::uint32_t ul, unsigned char const* pub) override
    {
        for (std::uint32_t i = 0; i < ul; ++i)
            m_uiSum += pub[i];
    }
    void RcvCalibration(CComOperTypes::SCalibration const&) override { ++m_uiSum; }
    void RcvZeroVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                 TWords const& u, TBytes const& b) override
    {
        Vectors(f1, f2, f3, u, b);
    }
    void RcvScaleVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                  TWords const& u, TBytes const& b) override
    {
        Vectors(f1, f2, f3, u, b);
    }
    void RcvAnalysisData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                         TBytes const& b) override
    {
        Vectors(f1, f2, f3, u, b);
    }
    void RcvRepeatData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                       TBytes const& b) override
    {
        Vectors(f1, f2, f3, u, b);
    }
    void RcvEquilData(std::uint32_t, std::uint32_t, std::uint32_t, TFloats const& f) override
    {
        m_uiSum += f.Size();
    }
    std::size_t m_uiSum = 0;
};

// The handlers receive bare pointers without a length. Those for replies with a size constant read
// the last byte of that size, so a reply passed on too short is read past its end.
class CFuzzStartup : public CCommStartupFE
{
public:
    using CCommStartupFE::CCommStartupFE;
    void OnBoardInfo(unsigned char const* pub) override { m_uiSum += pub[0]; }
    void OnQueryReply(unsigned char const* pub) override
    {
        m_uiSum += pub[CCommStartupBase::eQueryReplySize - 1];
    }
    void OnExtQueryReply(unsigned char const* pub) override
    {
        m_uiSum += pub[CCommStartupBase::eExtQueryReplySize - 1];
    }
    void OnErrorCounters(unsigned char const* pub) override
    {
        m_uiSum += pub[CCommStartupBase::eErrorCountersSize - 1];
    }
    void OnErrorReply(unsigned char const* pub) override { m_uiSum += pub[3]; }
    void OnSessionId(std::uint32_t ul) override { m_uiSum += ul; }
    std::size_t m_uiSum = 0;
};

struct SScriptState : CScrStateNotify
{
    using CScrStateNotify::CScrStateNotify;
    void OnStep(std::uint16_t uiCurrent, std::uint16_t uiHighest) override
    {
        m_uiSum += uiCurrent + uiHighest;
    }
    std::size_t m_uiSum = 0;
};

struct SScriptData : CScrDataNotify
{
    using CScrDataNotify::CScrDataNotify;
    void OnLogRecord(char const* p) override
    {
        // A record's length, at least 16, lies within the reply.
        std::uint16_t const uiLength = LoadU16(reinterpret_cast<unsigned char const*>(p));
        // The check comes before the read of p[uiLength - 1], since a length of 0 would index
        // before the record. Abort makes the broken rule end the run as a crash.
        if (uiLength < CScrCommTransport::eLogHeaderSize)
            std::abort();
        m_uiSum += static_cast<unsigned char>(p[uiLength - 1]);
    }
    void OnTableBlock(std::unique_ptr<CScrRecBlock> pBlock) override
    {
        // The block belongs to the parameter and is freed on return; a null pointer adds 0 to the
        // sum.
        m_uiSum += pBlock != nullptr;
    }
    std::size_t m_uiSum = 0;
};

// An image of more than one block for a download to ask for.
std::string const& ImagePath()
{
    // Written once per process, by the first input that starts a download. The temporary stream
    // closes at the end of its statement, so the file is complete before its path is used.
    static std::string const s = []
    {
        std::string const sPath = FuzzTrialFolder() + "image.bin";
        std::ofstream(sPath, std::ios::binary | std::ios::trunc) << std::string(70000, '\x5A');
        return sPath;
    }();
    return s;
}

struct SEndpoints
{
    SEndpoints() : m_Phys(true, false), m_Link(&m_Phys) {}
    // The link is reset while the endpoints and sinks still exist, because the members are
    // destroyed only after this body has run.
    ~SEndpoints() { m_Link.Reset(true); }
    void CompleteAll()
    {
        // Completing a send can let the next one start, so the loop is capped at 200 rounds to
        // keep one input from running on for ever.
        for (int i = 0; i < 200 && m_Phys.Complete(); ++i)
        {
        }
    }
    void Requests(unsigned char ubWhich)
    {
        // The remainder picks the request: 0 is the configuration, and 23 gives 23 % 12 = 11, the
        // default branch with reset and execute.
        switch (ubWhich % 12)
        {
        case 0:
            m_Init.ReqInstConfig(&m_InitSink);
            break;
        case 1:
            m_Manual.ReqFullStatus(&m_ManualSink);
            break;
        case 2:
            m_Oper.ReqOperState(&m_OperSink);
            m_Oper.ReqCalibration(1, &m_OperSink);
            break;
        case 3:
            m_Oper.ReqZeroVolumeReportData(1, 2, &m_OperSink);
            m_Oper.ReqScaleVolumeReportData(1, 2, &m_OperSink);
            break;
        case 4:
            m_Oper.ReqAnalysisData(0, &m_OperSink);
            m_Oper.ReqRepeatData(0, &m_OperSink);
            break;
        case 5:
            m_Oper.ReqP1EquilData(3, 0, &m_OperSink);
            m_Oper.ReqP2EquilData(3, 0, &m_OperSink);
            break;
        case 6:
            m_Startup.SendQuery();
            m_Startup.SendSessionId();
            m_Startup.SendErrorQuery();
            break;
        case 7:
            m_Startup.StartDownload(ImagePath(), 1);
            break;
        case 8:
            m_Script.ReqStatus();
            break;
        case 9:
            // The whole byte is passed on, not the remainder, so the argument varies over 9, 21,
            // 33 and so on up to 249.
            m_Script.ReqLogData(ubWhich, &m_ScriptData);
            break;
        case 10:
            m_Script.ReqTableBlock(ubWhich % 3, 0, &m_ScriptData);
            break;
        default:
            m_Startup.SendReset();
            m_Startup.SendExecute();
            break;
        }
    }
    // The order of members matters: the clock and the medium are built before the link, the link
    // before its endpoints, and the script sinks after the transport they point to.
    CFakeClock m_Clock;
    CScriptedPhysical m_Phys;
    CCommDataLink m_Link;
    CComInitFE m_Init{&m_Link};
    CComManualFE m_Manual{&m_Link};
    CComOperFE m_Oper{&m_Link};
    CFuzzStartup m_Startup{&m_Link};
    CScrCommTransport m_Script{&m_Link, 1};
    SInitSink m_InitSink;
    SManualSink m_ManualSink;
    SOperSink m_OperSink;
    SScriptState m_ScriptState{&m_Script};
    SScriptData m_ScriptData{&m_Script};
};

void EndpointTrial(std::string const& bytes)
{
    SEndpoints e;
    e.m_ScriptState.Attach();
    e.m_ScriptData.Attach();
    // The order has to match the flag values in the table at the top: flags of 11 give 11 % 8 = 3,
    // the start-up endpoint.
    CCommTransport* apEndpoints[] = {&e.m_Init, &e.m_Manual, &e.m_Oper, &e.m_Startup, &e.m_Script};
    for (SFuzzRecord const& r :
         FuzzRecords(reinterpret_cast<std::uint8_t const*>(bytes.data()), bytes.size()))
    {
        // Fragments and link resets are played by the harness, which answers true for them; flags
        // 5 and 6 are left for the code below.
        if (PlayLinkRecord(e.m_Link, apEndpoints, r))
            continue;
        if (r.m_ubFlags % 8 == 5)
            e.Requests(r.m_Bytes.empty() ? 0 : r.m_Bytes[0]);
        else
        {
            // Sends are completed before the clock moves, so the timers run by Tick find the link
            // with its sends done.
            e.CompleteAll();
            CFakeClock::Advance(1500);
            CTimeOneShot::Tick();
        }
    }
    // Requests queued by the last record are still sent before the endpoints go.
    e.CompleteAll();
}

// Runs during static initialisation, so the selectors are known before main. The second
// registration depends on the first answering true.
[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(7, TcpFrameTrial) &&
                                            TDesktopFuzzTrials::Register(8, EndpointTrial);
} // namespace
