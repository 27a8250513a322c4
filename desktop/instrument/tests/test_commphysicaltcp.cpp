// The TCP physical layer against the test's own peers on 127.0.0.1: the datagram's bytes
// (Python fixture), discovery to the configured destination, the purge command before the
// connection, framed reads in pieces and out of range, a send the socket takes in part, held
// frames, Reconnect, refused connections and failed discovery sends. Time is the fake clock's.
#include "commphysicaltcp.h"
#include "loopback.h"
#include "netsocket.h"

#include "winmodel.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "tcplink_ref.inc"

namespace
{
// Time stands still unless a test moves it through Advance(), so waits of several seconds take no
// real time and end exactly when the test says.
std::uint32_t s_ulNow = 0;
std::uint32_t FakeNow()
{
    return s_ulNow;
}

std::vector<std::vector<std::string>> s_commands;
// Stands in for running a program: the arguments are kept for comparison, and no process is
// started.
int RecordCommand(std::vector<std::string> const& args)
{
    s_commands.push_back(args);
    return 0;
}

// Built from the range and not from a C string, so zero bytes inside a datagram or frame are kept.
std::string Text(NTCPLinkRef::TBytes const& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

struct SOwner : CCommPhysicalTCPNotify
{
    void OnConnected(CCommPhysicalTCP*) override { ++m_iConnected; }
    void OnConnectFailed(CCommPhysicalTCP*, int iReason) override { m_failures.push_back(iReason); }
    void OnClosed(CCommPhysicalTCP*) override { ++m_iClosed; }
    int m_iConnected = 0;
    int m_iClosed = 0;
    std::vector<int> m_failures;
};

// The data link's side: counts the events and takes every packet at once.
struct SHandler : CCommPhysicalEvH
{
    explicit SHandler(CCommPhysical* p) : CCommPhysicalEvH(p) { Register(); }
    void DataSent() override { ++m_iSent; }
    void DataAvailable() override
    {
        // While holding, the packet is only counted and its receive buffer stays occupied, which
        // lets a test fill all the buffers.
        if (m_fHold)
            ++m_iHeld;
        else
            TakeOldest();
    }
    void TakeOldest()
    {
        // The explicit length keeps zero bytes and turns an empty packet into an empty string. The
        // copy has to be made before FreePacket() gives the buffer back.
        m_packets.emplace_back(m_pPhysical->GetPacketBuff(),
                               static_cast<std::size_t>(m_pPhysical->GetPacketSize()));
        m_pPhysical->FreePacket();
    }
    bool m_fHold = false; // the packets stay in the receive buffers until taken
    int m_iHeld = 0;
    void Connected() override { ++m_iConnected; }
    void Disconnected() override { ++m_iDisconnected; }
    int m_iSent = 0;
    int m_iConnected = 0;
    int m_iDisconnected = 0;
    std::vector<std::string> m_packets;
};

class CCommPhysicalTCPTest : public testing::Test
{
protected:
    // The sockets are members and so exist before this body runs, which is why their ports can be
    // put into the settings. The clock and the command runner are process-wide, so each test sets
    // them anew and clears the recorded commands.
    CCommPhysicalTCPTest()
    {
        s_ulNow = 5000;
        SetTimeSource(&FakeNow);
        s_commands.clear();
        CCommPhysicalTCP::SetCommandRunner(&RecordCommand);
        m_settings.m_sDiscoveryAddr = "127.0.0.1";
        m_settings.m_uiDiscoveryPort = m_udp.Port();
        // Binding to port 0 lets the system choose a free port, so the tests do not depend on the
        // default local port being available.
        m_settings.m_uiDiscoveryLocalPort = 0;
        m_settings.m_uiTCPPort = m_listener.Port();
        m_settings.m_sArpPurgeProgram = "purge-stand-in";
        m_layer.SetSettings(m_settings);
        m_layer.Open(L"4175", L"S123", L"127.0.0.1", m_settings.m_uiTCPPort, L"");
    }
    // Takes the process-wide clock and command runner out again, so that later tests in the same
    // program do not run on this fixture's fakes.
    ~CCommPhysicalTCPTest() override
    {
        CCommPhysicalTCP::SetCommandRunner(nullptr);
        SetTimeSource(nullptr);
    }
    void Advance(std::uint32_t ulMs)
    {
        // The clock moves first, because Tick() judges by the current time which one-shot timers
        // are due. Those timers fire inside this call, so their effects can be checked right after
        // it.
        s_ulNow += ulMs;
        CTimeOneShot::Tick();
    }
    // Used where the result depends on real sockets. The fake clock does not move meanwhile, so no
    // timer of the layer comes due through the waiting itself.
    bool Pump(std::function<bool()> const& fDone) { return NLoopback::PumpUntil(m_model, fDone); }
    // Discovery, then the connection 3 s later, accepted by the test.
    void Connect()
    {
        // A failed ASSERT in here returns from this helper only, not from the test that called it.
        // The count of exactly 1 below means that m_iConnected must be 0 on entry, so a test that
        // connects repeatedly has to reset it.
        m_layer.Start();
        ASSERT_EQ(NLoopback::Receive(m_udp, 64), Text(NTCPLinkRef::kDatagramLoopback));
        Advance(CCommPhysicalTCP::eDiscoveryWaitMs);
        m_peer = NLoopback::Accept(m_listener);
        ASSERT_GE(m_peer.Fd(), 0);
        ASSERT_TRUE(Pump([&] { return m_owner.m_iConnected == 1; }));
        EXPECT_EQ(m_handler.m_iConnected, 1);
        EXPECT_EQ(m_layer.GetState(), CCommPhysicalTCP::eConnected);
    }
    // Nothing came to the discovery port.
    bool NoDatagram() { return NLoopback::Receive(m_udp, 64, 0).empty(); }

    // The order of the members matters: the layer takes the owner's address and the handler
    // registers with the layer. Destruction runs the other way, so the handler goes before the
    // layer and the layer before the owner and the sockets.
    CWinModel m_model;
    NLoopback::CSocket m_udp = NLoopback::Udp();
    NLoopback::CSocket m_listener = NLoopback::Tcp(true);
    NLoopback::CSocket m_peer;
    STCPLinkSettings m_settings;
    SOwner m_owner;
    CCommPhysicalTCP m_layer{&m_owner};
    SHandler m_handler{&m_layer};
};

TEST(CCommPhysicalTCPDatagram, HoldsModelSerialAndAddress)
{
    std::array<unsigned char, CCommPhysicalTCP::eDatagramSize> datagram{};
    ASSERT_TRUE(CCommPhysicalTCP::MakeDatagram("4175", "AB", "192.168.77.101", datagram));
    EXPECT_EQ(NTCPLinkRef::TBytes(datagram.begin(), datagram.end()), NTCPLinkRef::kDatagramAB);
    // The same array is filled again without being cleared, and the comparison after the next call
    // covers all of it, so leftovers from an earlier call would show.
    ASSERT_TRUE(CCommPhysicalTCP::MakeDatagram("4175", "S123", "10.0.0.255", datagram));
    ASSERT_TRUE(CCommPhysicalTCP::MakeDatagram("41756", "S12345", "10.0.0.255", datagram));
    EXPECT_EQ(NTCPLinkRef::TBytes(datagram.begin(), datagram.end()),
              NTCPLinkRef::kDatagramLongTexts);
}

TEST_F(CCommPhysicalTCPTest, UnusableAddressGivesUpAtOnceWithoutDatagram)
{
    // The cases are the zero address, an empty text, three parts instead of four, a part above 255
    // and a name that is not looked up.
    for (wchar_t const* psz : {L"0.0.0.0", L"", L"1.2.3", L"300.1.1.1", L"instrument"})
    {
        m_owner.m_failures.clear();
        m_layer.Open(L"4175", L"S123", psz, m_settings.m_uiTCPPort, L"");
        m_layer.Start();
        // Neither the clock nor the message queue has moved since Start(), so the failure must be
        // reported from inside that call.
        EXPECT_EQ(m_owner.m_failures, std::vector<int>{CCommPhysicalTCP::eReasonBadAddress});
        EXPECT_TRUE(NoDatagram());
    }
}

TEST_F(CCommPhysicalTCPTest, LayersTakeMessagesFrom1125)
{
    EXPECT_EQ(m_layer.GetMessageNumber(), 1125u);
    // The fixture's own layer holds 1125 for as long as the test runs, so a second one gets the
    // next number.
    CCommPhysicalTCP second(nullptr);
    EXPECT_EQ(second.GetMessageNumber(), 1126u);
}

TEST_F(CCommPhysicalTCPTest, DiscoversPurgesTheInstrumentsEntryAndConnects)
{
    Connect();
    // Exactly one command has run by the time the link is up, and it names only the instrument's
    // address, not the whole table.
    EXPECT_EQ(s_commands,
              (std::vector<std::vector<std::string>>{{"purge-stand-in", "-d", "127.0.0.1"}}));
    EXPECT_TRUE(m_owner.m_failures.empty());
}

TEST_F(CCommPhysicalTCPTest, FramesArriveWholeWhateverTheirPieces)
{
    Connect();
    std::string const sFrame = Text(NTCPLinkRef::kFrame);
    // The first cut falls between the two bytes of the length field, so the layer has to keep half
    // a length as well as an unfinished frame.
    for (std::string const& sPiece : {sFrame.substr(0, 1), sFrame.substr(1, 1), sFrame.substr(2)})
    {
        EXPECT_TRUE(m_handler.m_packets.empty());
        unsigned int const uiBefore = m_layer.GetReceiveCount();
        ASSERT_TRUE(NLoopback::SendAll(m_peer, sPiece));
        // Waits until the layer has read this piece before the next is sent; otherwise the pieces
        // could merge in the socket and the test would no longer cover split reads.
        ASSERT_TRUE(Pump(
            [&] { return m_layer.GetReceiveCount() != uiBefore || !m_handler.m_packets.empty(); }));
    }
    // A frame without contents is valid: it arrives as a packet of length 0 and does not close the
    // link.
    ASSERT_TRUE(NLoopback::SendAll(m_peer, Text(NTCPLinkRef::kEmptyFrame)));
    ASSERT_TRUE(Pump([&] { return m_handler.m_packets.size() == 2; }));
    EXPECT_EQ(m_handler.m_packets,
              (std::vector<std::string>{Text(NTCPLinkRef::kPacket), std::string()}));
}

TEST_F(CCommPhysicalTCPTest, LengthOutOfRangeClosesAndDiscoversAgain)
{
    Connect();
    for (unsigned int uiLength : {0u, 1u, unsigned(CCommPhysicalTCP::eMaxFrame) + 1, 0xFFFFu})
    {
        // The first pass uses the connection made above; later passes find the peer reset and have
        // to connect again.
        if (m_peer.Fd() < 0)
            Connect();
        int const iDisconnected = m_handler.m_iDisconnected;
        // The length travels with its low byte first: 1 goes out as 01 00. The bytes sent after it
        // must not turn up as a packet.
        std::string const sLength{char(uiLength & 0xFF), char(uiLength >> 8)};
        ASSERT_TRUE(NLoopback::SendAll(m_peer, sLength + "xyz"));
        ASSERT_TRUE(Pump([&] { return m_handler.m_iDisconnected == iDisconnected + 1; }));
        EXPECT_TRUE(NLoopback::SeesEnd(m_peer)) << uiLength;
        // This also takes the new datagram off the port, so that the next Connect() reads the one
        // caused by its own Start().
        EXPECT_EQ(NLoopback::Receive(m_udp, 64), Text(NTCPLinkRef::kDatagramLoopback));
        EXPECT_EQ(m_layer.GetState(), CCommPhysicalTCP::eDiscoverySent);
        EXPECT_TRUE(m_handler.m_packets.empty());
        // Puts the fixture back to what Connect() expects: no peer, and connection counts that
        // start from 0.
        m_peer.Reset();
        m_owner.m_iConnected = 0;
        m_handler.m_iConnected = 0;
    }
}

TEST_F(CCommPhysicalTCPTest, LargestFrameIsTaken)
{
    Connect();
    ASSERT_TRUE(NLoopback::SendAll(m_peer, Text(NTCPLinkRef::kLargeFrame)));
    ASSERT_TRUE(Pump([&] { return m_handler.m_packets.size() == 1; }));
    EXPECT_EQ(m_handler.m_packets[0], Text(NTCPLinkRef::kLargePacket));
}

// Frames that came together beyond the free receive buffers wait for one, and come in order
// once the data link has freed some.
TEST_F(CCommPhysicalTCPTest, FramesBeyondTheFreeBuffersWaitForOne)
{
    Connect();
    m_handler.m_fHold = true;
    std::string const sFrame = Text(NTCPLinkRef::kFrame);
    std::string sBurst;
    // All frames go out as one string, three more than there are buffers, so a single read may
    // find more complete frames than can be stored.
    for (unsigned ui = 0; ui < CCommPhysical::eNumBuffers + 3; ++ui)
        sBurst += sFrame;
    ASSERT_TRUE(NLoopback::SendAll(m_peer, sBurst));
    ASSERT_TRUE(Pump([&] { return m_handler.m_iHeld == int(CCommPhysical::eNumBuffers); }));
    // One more round of polling gives the layer the chance to deliver too much; without it the
    // count below would prove little.
    NSocket::Poll(20);
    m_model.PumpMessages();
    EXPECT_EQ(m_handler.m_iHeld, int(CCommPhysical::eNumBuffers));
    // Holding ends before the buffers are freed, so the waiting frames are taken as they come and
    // do not fill the buffers again.
    m_handler.m_fHold = false;
    for (; m_handler.m_iHeld > 0; --m_handler.m_iHeld)
        m_handler.TakeOldest();
    // The layer looks again for a free buffer after a wait on the fake clock, so freeing the
    // buffers is not enough without moving the time.
    Advance(CCommPhysicalTCP::eFullBuffersWaitMs);
    ASSERT_TRUE(Pump([&] { return m_handler.m_packets.size() == CCommPhysical::eNumBuffers + 3; }));
    EXPECT_EQ(m_handler.m_packets,
              std::vector<std::string>(CCommPhysical::eNumBuffers + 3, Text(NTCPLinkRef::kPacket)));
}

TEST_F(CCommPhysicalTCPTest, SendTakenInPartIsSentOnceItsLastByteIsOut)
{
    Connect();
    // Small buffers on both sides make the socket fill up after fewer frames.
    int iSmall = 4096;
    ::setsockopt(m_layer.GetSocket(), SOL_SOCKET, SO_SNDBUF, &iSmall, sizeof(iSmall));
    ::setsockopt(m_peer.Fd(), SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof(iSmall));
    std::string const sPacket = Text(NTCPLinkRef::kLargePacket);
    int iSends = 0;
    // The peer reads nothing, so the socket fills and takes a frame only in part.
    while (iSends < 2000 && m_handler.m_iSent == iSends)
    {
        // The packet is passed in three parts of 10, 1000 and 24 bytes, 1034 together, and must
        // appear on the wire as one frame.
        m_layer.Send(sPacket.data(), 10, sPacket.data() + 10, 1000, sPacket.data() + 1010, 24);
        ++iSends;
    }
    ASSERT_EQ(m_handler.m_iSent, iSends - 1) << "the last frame went only in part";
    std::string const sFrame = Text(NTCPLinkRef::kLargeFrame);
    std::size_t const uiTotal = sFrame.size() * static_cast<std::size_t>(iSends);
    std::string sAll;
    ASSERT_TRUE(Pump(
        [&]
        {
            // Reading at the peer makes room in the socket, which lets the layer send the rest of
            // the unfinished frame.
            sAll += NLoopback::Receive(m_peer, 65536, 0);
            return sAll.size() == uiTotal && m_handler.m_iSent == iSends;
        }));
    for (int i = 0; i < iSends; ++i)
        EXPECT_EQ(sAll.substr(sFrame.size() * static_cast<std::size_t>(i), sFrame.size()), sFrame)
            << i;
    // Another round shows that the completed frame is not reported as sent a second time.
    NSocket::Poll(20);
    m_model.PumpMessages();
    EXPECT_EQ(m_handler.m_iSent, iSends);
}

// The data link holds sends for a pass of its work: each frame is announced at once and
// all go in one send when it lets go; a reset of its send meanwhile keeps the frames it was
// told are sent.
TEST_F(CCommPhysicalTCPTest, HeldFramesGoTogetherWhenReleased)
{
    Connect();
    std::string const sPacket = Text(NTCPLinkRef::kPacket);
    m_layer.HoldSends(true);
    for (int i = 0; i < 3; ++i)
        m_layer.Send(sPacket.data(), static_cast<int>(sPacket.size()), nullptr, 0, nullptr, 0);
    // No messages have been pumped, so the three events came from inside the Send() calls.
    EXPECT_EQ(m_handler.m_iSent, 3);
    m_layer.ResetSend();
    NSocket::Poll(20);
    // Empty although three frames were announced: nothing may reach the wire before the hold is
    // released.
    EXPECT_EQ(NLoopback::Receive(m_peer, 65536, 0), "");
    m_layer.HoldSends(false);
    std::string const sFrame = Text(NTCPLinkRef::kFrame);
    std::string sAll;
    ASSERT_TRUE(Pump(
        [&]
        {
            sAll += NLoopback::Receive(m_peer, 65536, 0);
            // Waiting for at least the expected length lets surplus bytes through to the
            // comparison below, which then shows them.
            return sAll.size() >= 3 * sFrame.size();
        }));
    EXPECT_EQ(sAll, sFrame + sFrame + sFrame);
    EXPECT_EQ(m_handler.m_iSent, 3);
}

TEST_F(CCommPhysicalTCPTest, ReconnectWhileConnectedHoldsTheLinkThenClosesAndDiscovers)
{
    Connect();
    m_layer.Reconnect();
    // From Reconnect() on the layer takes no more packets: this one is neither reported as sent
    // nor seen by the peer.
    m_layer.Send("abc", 3, nullptr, 0, nullptr, 0);
    EXPECT_EQ(m_handler.m_iSent, 0);
    EXPECT_TRUE(NLoopback::Receive(m_peer, 64, 0).empty());
    ASSERT_TRUE(NLoopback::SendAll(m_peer, Text(NTCPLinkRef::kFrame)));
    // Waits until the frame lies unread in the layer's socket. Without this, the check for no
    // packets could pass merely because the bytes had not arrived yet.
    ASSERT_TRUE(Pump(
        [&]
        {
            std::size_t n = 0;
            return NSocket::BytesWaiting(m_layer.GetSocket(), n) == 0 && n > 0;
        }));
    // Stops 100 ms short of the wait to show that the link is still open and unread; the last 100
    // ms below then close it.
    Advance(CCommPhysicalTCP::eReconnectWaitMs - 100);
    NSocket::Poll(20);
    m_model.PumpMessages();
    EXPECT_TRUE(m_handler.m_packets.empty());
    EXPECT_EQ(m_handler.m_iDisconnected, 0);

    Advance(100);
    EXPECT_EQ(m_handler.m_iDisconnected, 1);
    EXPECT_EQ(m_owner.m_iClosed, 1);
    EXPECT_TRUE(NLoopback::SeesEnd(m_peer));
    EXPECT_EQ(NLoopback::Receive(m_udp, 64), Text(NTCPLinkRef::kDatagramLoopback));
}

TEST_F(CCommPhysicalTCPTest, RefusedConnectionIsAFailedAttempt)
{
    // The socket keeps its port occupied but does not accept connections, so the attempt is
    // refused and no other program can answer there.
    NLoopback::CSocket const closed = NLoopback::Tcp(false);
    m_layer.Open(L"4175", L"S123", L"127.0.0.1", closed.Port(), L"");
    m_layer.Start();
    ASSERT_EQ(NLoopback::Receive(m_udp, 64), Text(NTCPLinkRef::kDatagramLoopback));
    Advance(CCommPhysicalTCP::eDiscoveryWaitMs);
    // The refusal alone leads back to discovery; the clock is not moved between the attempt and
    // the new datagram.
    ASSERT_TRUE(Pump([&] { return m_layer.GetState() == CCommPhysicalTCP::eDiscoverySent; }));
    EXPECT_EQ(NLoopback::Receive(m_udp, 64), Text(NTCPLinkRef::kDatagramLoopback));
    EXPECT_EQ(m_owner.m_iConnected, 0);
    EXPECT_EQ(m_handler.m_iConnected, 0);
    EXPECT_FALSE(m_layer.IsFatalComError());
    // The next attempt is not given up either.
    Advance(CCommPhysicalTCP::eDiscoveryWaitMs);
    EXPECT_TRUE(m_owner.m_failures.empty());
    EXPECT_EQ(m_layer.GetState(), CCommPhysicalTCP::eConnecting);
}

TEST_F(CCommPhysicalTCPTest, FiveFailedDiscoverySendsGiveUpOnce)
{
    m_settings.m_uiDiscoveryPort = 0; // not a port one can send to
    m_layer.SetSettings(m_settings);
    m_layer.Start();
    // Start() already makes the first failing send, so the loop counts from 1 and adds
    // eMaxSendFailures - 1 more. The last of these brings the report.
    for (unsigned i = 1; i < CCommPhysicalTCP::eMaxSendFailures; ++i)
    {
        EXPECT_EQ(m_layer.GetState(), CCommPhysicalTCP::eDiscoveryFailed);
        Advance(CCommPhysicalTCP::eDiscoveryWaitMs);
    }
    EXPECT_EQ(m_owner.m_failures, std::vector<int>{0});
    // Ten further waits bring no second report, so the layer has stopped trying and has not begun
    // a new count.
    Advance(10 * CCommPhysicalTCP::eDiscoveryWaitMs);
    EXPECT_EQ(m_owner.m_failures, std::vector<int>{0});
    EXPECT_TRUE(s_commands.empty());
}

TEST(STCPLinkSettings, DefaultsAndKeys)
{
    // A file that does not exist is no error: each setting takes its default.
    STCPLinkSettings const defaults = STCPLinkSettings::Read("/nonexistent/x.ini", L"Unit 1");
    EXPECT_EQ(defaults.m_sDiscoveryAddr, "255.255.255.255");
    EXPECT_EQ(defaults.m_uiDiscoveryPort, 7);
    EXPECT_EQ(defaults.m_uiDiscoveryLocalPort, 1234);
    EXPECT_EQ(defaults.m_uiTCPPort, 1040);
    EXPECT_EQ(defaults.m_sArpPurgeProgram, "");

    // The process id in the name keeps test programs that run at the same time from sharing the
    // file.
    std::string const sIni =
        testing::TempDir() + "tcplink_settings_" + std::to_string(::getpid()) + ".ini";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before Read() opens it. The keys are spread over the unit's own section and
    // [private], and both have to be found.
    std::ofstream(sIni) << "[Unit 2]\nDiscoveryAddr=127.0.0.1\nDiscoveryPort=4007\nTCPPort=4040\n"
                           "[private]\nDiscoveryLocalPort=0\nARPPurgeProgram=/usr/sbin/arp\n";
    STCPLinkSettings const set = STCPLinkSettings::Read(sIni, L"Unit 2");
    EXPECT_EQ(set.m_sDiscoveryAddr, "127.0.0.1");
    EXPECT_EQ(set.m_uiDiscoveryPort, 4007);
    EXPECT_EQ(set.m_uiDiscoveryLocalPort, 0);
    EXPECT_EQ(set.m_uiTCPPort, 4040);
    EXPECT_EQ(set.m_sArpPurgeProgram, "/usr/sbin/arp");
    std::remove(sIni.c_str());
}
} // namespace
