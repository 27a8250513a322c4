// The TCP server and discovery on loopback, with the ports and the discovery destination of
// the test's settings: which datagrams unlock a connection, from whom it is taken, how
// frames are cut from the stream and written to it, and what a bad stream does.
#include "commphysicaltcp.h"
#include "linkpeer.h"
#include "linktestsupport.h"
#include "tmtimer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "linkserver_ref.inc"

using namespace NLinkServerTest;
using NLinkPeer::CLinkLoop;
using NLinkPeer::CLinkPeer;
using NLinkPeer::CSocket;
using NLinkTest::TBytes;

namespace
{
// The data link's place above the server: records packets, and frees them unless told to
// hold them (which fills the receive slots).
class CPacketRecorder : public CCommPhysicalEvH
{
public:
    // Registers itself as the server's event handler, so it has to be made after the server and
    // must not be used once the server is gone.
    explicit CPacketRecorder(CCommPhysical* pPhysical) : CCommPhysicalEvH(pPhysical) { Register(); }
    void DataSent() override { ++m_iSent; }
    void DataAvailable() override
    {
        if (m_fHold)
            ++m_iHeld;
        else
            TakeOldest();
    }
    void Connected() override {}
    void Disconnected() override {}
    void FreeHeld()
    {
        // Clear m_fHold before calling this, or packets that arrive as slots come free are held
        // again.
        for (; m_iHeld > 0; --m_iHeld)
            TakeOldest();
    }
    void TakeOldest()
    {
        // Copied out before FreePacket, because the slot may take another packet from then on.
        m_aPackets.emplace_back(m_pPhysical->GetPacketBuff(),
                                m_pPhysical->GetPacketBuff() + m_pPhysical->GetPacketSize());
        m_pPhysical->FreePacket();
    }

    std::vector<TBytes> m_aPackets;
    int m_iSent = 0;
    bool m_fHold = false;
    int m_iHeld = 0;
};

TBytes Frame(TBytes const& packet)
{
    TBytes frame(2 + packet.size());
    // The length counts its own two bytes and goes low byte first: a 10-byte packet starts with 0C
    // 00, one of 1022 bytes with 00 04.
    frame[0] = static_cast<unsigned char>(frame.size() & 0xFF);
    frame[1] = static_cast<unsigned char>(frame.size() >> 8);
    std::copy(packet.begin(), packet.end(), frame.begin() + 2);
    return frame;
}

// The frames of a byte stream; false when it does not cut into whole frames.
bool CutFrames(TBytes const& stream, std::vector<TBytes>& vPackets)
{
    std::size_t i = 0;
    while (i + 2 <= stream.size())
    {
        std::size_t const n = stream[i] | (stream[i + 1] << 8);
        // A length below 2 cannot cover its own header, and 0 would keep the loop on the same spot
        // for ever.
        if (n < 2 || i + n > stream.size())
            return false;
        vPackets.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(i + 2),
                              stream.begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
    }
    // A single byte left over, too short for a length, also makes the stream count as broken.
    return i == stream.size();
}

// The server's wall clock, moved by hand.
std::uint64_t g_ullNowMs = 0;
// SetClock is given a plain function, so the time it returns is a global. The value outlives a
// test; a test that installs this clock sets the time itself.
std::uint64_t FakeNow()
{
    return g_ullNowMs;
}

// SetUp prepares the files but makes no server, so that a test can first change the settings or
// the descriptors, or put a real data link in the recorder's place. A client's connect succeeds as
// soon as the system has queued it, before the server accepts or refuses it; that is why tests ask
// Accepted or IsClosedByPeer afterwards.
class TcpServer : public CLinkServerTest
{
protected:
    void SetUp() override
    {
        CLinkServerTest::SetUp();
        // A skip in the base set-up returns only from that function, so the rest has to be left
        // out here.
        if (IsSkipped())
            return;
        ASSERT_TRUE(CBootControl::SetBroadcastID("4175", "S123", m_Settings));
        WriteInRoot("/etc/network/interfaces", "auto eth0\niface eth0 inet static\n");
    }

    void MakeServer()
    {
        m_pServer = std::make_unique<CCommPhysicalTCP>(m_Settings);
        // The recorder is attached before the loop gets the server, so no packet can arrive
        // without a taker.
        m_pRecorder = std::make_unique<CPacketRecorder>(m_pServer.get());
        m_Loop.Add(m_pServer.get());
        ASSERT_GE(m_pServer->UdpSocket(), 0);
        ASSERT_GE(m_pServer->ListenSocket(), 0);
    }
    void Datagram(TBytes const& bytes)
    {
        ASSERT_TRUE(CLinkPeer(m_Settings).SendDatagramBytes(bytes));
        // The condition is never true, so the loop uses its whole allowance. A refused datagram
        // shows no common sign to wait for.
        m_Loop.RunUntil([&] { return false; }, 5, 2);
    }
    CSocket Connect(char const* pszLocal = nullptr)
    {
        return CSocket::Connect("127.0.0.1", m_Settings.LinkPort(), pszLocal);
    }
    bool Accepted()
    {
        // True at once if an earlier client is still connected, so a test that connects again must
        // first see the old one gone.
        return m_Loop.RunUntil([&] { return m_pServer->IsConnected(); }, 200);
    }
    TBytes ReadUntil(CSocket const& socket, std::size_t uiBytes)
    {
        TBytes got;
        m_Loop.RunUntil(
            [&]
            {
                TBytes const more = socket.ReadAvailable();
                got.insert(got.end(), more.begin(), more.end());
                return got.size() >= uiBytes;
            },
            400);
        // May hold fewer bytes than asked for when the loop gives up, or more when they arrived
        // together; comparing the whole result catches both.
        return got;
    }

    // Members are destroyed in reverse order, so the loop and the recorder, which both point to
    // the server, go before it.
    std::unique_ptr<CCommPhysicalTCP> m_pServer;
    std::unique_ptr<CPacketRecorder> m_pRecorder;
    CLinkLoop m_Loop;
};
} // namespace

TEST_F(TcpServer, NoSocketIsMinusOneAndNothingIsSentWithoutAClient)
{
    MakeServer();
    EXPECT_EQ(m_pServer->ClientSocket(), -1);
    EXPECT_FALSE(m_pServer->IsConnected());
    // Without a client the packet is dropped: it is neither announced as sent nor kept for the
    // client that connects below.
    m_pServer->Send("ab", 2, nullptr, 0, nullptr, 0);
    EXPECT_EQ(m_pRecorder->m_iSent, 0);
    // A frame from before the connection is not what the new client gets.
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const client = Connect();
    ASSERT_TRUE(Accepted());
    m_Loop.Run(10);
    EXPECT_TRUE(client.ReadAvailable().empty());
    // The argument is the highest descriptor so far, and -1 is below every valid one, so the
    // result is the highest of the server's own three.
    EXPECT_EQ(m_pServer->MaxFD(-1), std::max({m_pServer->UdpSocket(), m_pServer->ListenSocket(),
                                              m_pServer->ClientSocket()}));
}

TEST_F(TcpServer, DescriptorZeroIsAValidSocket)
{
    // With standard input closed the first socket made is descriptor 0.
    int const fdSaved = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
    ASSERT_GE(fdSaved, 0);
    ::close(0);
    MakeServer();
    // The system hands out the lowest free descriptor, so the discovery socket, made first, gets
    // 0. The results are kept in variables and checked at the end, because an ASSERT here would
    // leave the test with standard input still closed.
    bool const fUdpIsZero = m_pServer->UdpSocket() == 0;
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const client = Connect();
    bool const fAccepted = Accepted();
    // The recorder goes before the server it points to, and the server before descriptor 0 is
    // restored. Otherwise dup2 would replace the server's socket, and the server would later close
    // standard input.
    m_pRecorder.reset();
    m_pServer.reset();
    ::dup2(fdSaved, 0);
    ::close(fdSaved);
    EXPECT_TRUE(fUdpIsZero);
    EXPECT_TRUE(fAccepted);
}

TEST_F(TcpServer, MatchingDatagramUnlocksTheGoldenResetHandshake)
{
    // A whole link above the server: the reset request gets the acknowledgement.
    m_pServer = std::make_unique<CCommPhysicalTCP>(m_Settings);
    // Takes the recorder's place as the server's event handler. As a local object it is gone
    // before the fixture's server is.
    CCommDataLink link(m_pServer.get());
    m_Loop.Add(m_pServer.get());

    // Connects before any datagram and waits in the listen queue, neither accepted nor closed.
    CSocket const early = Connect();
    m_Loop.Run(20);
    EXPECT_FALSE(m_pServer->IsConnected()) << "no datagram yet";
    Datagram(NLinkServerRef::kDatagramOther);
    m_Loop.Run(20);
    EXPECT_FALSE(m_pServer->IsConnected()) << "another instrument's datagram";
    Datagram(NLinkServerRef::kDatagramMatch);
    ASSERT_TRUE(Accepted()) << "the waiting connection is taken now";
    ASSERT_TRUE(early.WriteAll(NLinkServerRef::kResetRequestFrame));
    EXPECT_EQ(ReadUntil(early, 6), NLinkServerRef::kResetAckFrame);
    // The datagram asks for the address the instrument already has, so the interface is queried
    // but never restarted.
    for (std::string const& s : Calls())
        EXPECT_EQ(s, "ifconfig eth0");
}

TEST_F(TcpServer, ConnectionIsTakenOnlyFromTheDatagramsSender)
{
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch); // from 127.0.0.1
    CSocket const stranger = Connect("127.0.0.2");
    ASSERT_GE(stranger.Get(), 0);
    // The system has already completed the connection, so a refusal shows as a close right after
    // it.
    m_Loop.RunUntil([&] { return stranger.IsClosedByPeer(); }, 200);
    EXPECT_TRUE(stranger.IsClosedByPeer());
    EXPECT_FALSE(m_pServer->IsConnected());
    // No new datagram is sent: turning the stranger away has not used up the permission of the
    // real sender.
    CSocket const client = Connect("127.0.0.1");
    EXPECT_TRUE(Accepted());
}

TEST_F(TcpServer, FrameSentOneByteAtATimeIsReceivedWhole)
{
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const client = Connect();
    ASSERT_TRUE(Accepted());
    for (unsigned char ub : NLinkServerRef::kHelloFrame)
    {
        // Checked before each byte goes out, so a packet handed on before the frame's last byte
        // fails here.
        EXPECT_TRUE(m_pRecorder->m_aPackets.empty());
        ASSERT_TRUE(client.WriteAll(TBytes{ub}));
        // Lets the server read the byte now; otherwise the system could join several into one
        // read.
        m_Loop.Run(3);
    }
    m_Loop.RunUntil([&] { return !m_pRecorder->m_aPackets.empty(); }, 50);
    ASSERT_EQ(m_pRecorder->m_aPackets.size(), 1u);
    EXPECT_EQ(m_pRecorder->m_aPackets[0], NLinkServerRef::kHelloPacket);
}

TEST_F(TcpServer, EmptyFramesAndBurstsAreCutFrameByFrame)
{
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const client = Connect();
    ASSERT_TRUE(Accepted());
    TBytes burst = NLinkServerRef::kEmptyFrame;
    burst.insert(burst.end(), NLinkServerRef::kHelloFrame.begin(),
                 NLinkServerRef::kHelloFrame.end());
    burst.insert(burst.end(), NLinkServerRef::kHelloSecondFrame.begin(),
                 NLinkServerRef::kHelloSecondFrame.end());
    // One write, so that a single read can bring several frames at once.
    ASSERT_TRUE(client.WriteAll(burst));
    m_Loop.RunUntil([&] { return m_pRecorder->m_aPackets.size() >= 3; }, 200);
    ASSERT_EQ(m_pRecorder->m_aPackets.size(), 3u);
    // A frame of length 2 holds no packet bytes, yet it is handed on as a packet of size 0 and not
    // skipped.
    EXPECT_TRUE(m_pRecorder->m_aPackets[0].empty());
    EXPECT_EQ(m_pRecorder->m_aPackets[1], NLinkServerRef::kHelloPacket);
    EXPECT_EQ(m_pRecorder->m_aPackets[2], TBytes(NLinkServerRef::kHelloSecondFrame.begin() + 2,
                                                 NLinkServerRef::kHelloSecondFrame.end()));
}

TEST_F(TcpServer, BadFrameLengthDropsTheClient)
{
    // Lengths 0 and 1 are smaller than the length field itself. The third row sends just the two
    // length bytes, so the server has to judge the length before any packet byte arrives.
    struct SCase
    {
        char const* m_pszName;
        TBytes m_Bytes;
    } const aCases[] = {
        {"length 0", {0x00, 0x00, 0xAA}},
        {"length 1", {0x01, 0x00, 0xAA}},
        {"beyond a slot", {0x0F, 0x04}}, // 1039: 1037 packet bytes
    };
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch);
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // A new client gets in without another datagram: dropping a client for a bad frame does
        // not lock the server.
        CSocket const client = Connect();
        ASSERT_TRUE(Accepted());
        ASSERT_TRUE(client.WriteAll(c.m_Bytes));
        m_Loop.RunUntil([&] { return !m_pServer->IsConnected(); }, 200);
        EXPECT_FALSE(m_pServer->IsConnected());
        EXPECT_TRUE(m_pRecorder->m_aPackets.empty());
        // No slot may stay reserved for the refused frame, or repeated bad clients would use them
        // all up.
        for (std::uint32_t i = 0; i < CCommPhysical::eNumBuffers; ++i)
            EXPECT_EQ(m_pServer->GetBufferState(i), CCommPhysical::eFree);
    }
    // The largest frame a slot holds is taken.
    CSocket const client = Connect();
    ASSERT_TRUE(Accepted());
    ASSERT_TRUE(client.WriteAll(Frame(TBytes(CCommPhysical::eBufferSize, 0x5A))));
    m_Loop.RunUntil([&] { return !m_pRecorder->m_aPackets.empty(); }, 200);
    ASSERT_EQ(m_pRecorder->m_aPackets.size(), 1u);
    EXPECT_EQ(m_pRecorder->m_aPackets[0].size(), CCommPhysical::eBufferSize);
}

TEST_F(TcpServer, ReadingStopsWhileEverySlotIsFull)
{
    MakeServer();
    m_pRecorder->m_fHold = true;
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const client = Connect();
    ASSERT_TRUE(Accepted());
    TBytes stream;
    // Twelve frames against 8 receive slots. Each packet is filled with its number, so a lost or
    // swapped one shows.
    for (int i = 0; i < 12; ++i)
    {
        TBytes const frame = Frame(TBytes(10, static_cast<unsigned char>(i)));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(client.WriteAll(stream));
    m_Loop.Run(50);
    // The 8 slots are full and the other four frames have to wait; that is no error, and the
    // client stays connected.
    EXPECT_EQ(m_pRecorder->m_iHeld, 8);
    EXPECT_TRUE(m_pServer->IsConnected());
    // Cleared before the slots are freed, so that the four waiting packets are taken as they come
    // in.
    m_pRecorder->m_fHold = false;
    m_pRecorder->FreeHeld();
    m_Loop.RunUntil([&] { return m_pRecorder->m_aPackets.size() >= 12; }, 200);
    ASSERT_EQ(m_pRecorder->m_aPackets.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(m_pRecorder->m_aPackets[i], TBytes(10, static_cast<unsigned char>(i)));
}

TEST_F(TcpServer, SecondClientWaitsUntilTheFirstLeaves)
{
    m_pServer = std::make_unique<CCommPhysicalTCP>(m_Settings);
    CCommDataLink link(m_pServer.get());
    m_Loop.Add(m_pServer.get());
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket first = Connect();
    ASSERT_TRUE(Accepted());
    CSocket const second = Connect();
    ASSERT_GE(second.Get(), 0);
    // The request lies in the system's socket buffer until the server accepts this client.
    ASSERT_TRUE(second.WriteAll(NLinkServerRef::kResetRequestFrame));
    m_Loop.Run(30);
    EXPECT_TRUE(second.ReadAvailable().empty()) << "neither accepted nor refused";
    EXPECT_FALSE(second.IsClosedByPeer());
    // The first leaves half-way through a frame; the second starts afresh.
    ASSERT_TRUE(first.WriteAll({0x0C, 0x00, 0x00}));
    // Makes the server read the half frame before the close arrives.
    m_Loop.Run(10);
    first.Close();
    // Had the 3 bytes of the 12-byte frame been kept, this request would be read as the rest of
    // that frame and get no answer.
    EXPECT_EQ(ReadUntil(second, 6), NLinkServerRef::kResetAckFrame);
}

TEST_F(TcpServer, FullSocketBufferWaitsAndNoFrameIsCutShort)
{
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const client = Connect();
    ASSERT_TRUE(Accepted());
    // Small buffers on both sides let a few frames fill them.
    int iSmall = 4096;
    ::setsockopt(m_pServer->ClientSocket(), SOL_SOCKET, SO_SNDBUF, &iSmall, sizeof iSmall);
    ::setsockopt(client.Get(), SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof iSmall);

    // Frames go out one after the other while the client reads nothing, until one waits.
    std::vector<TBytes> vSent;
    // The limit ends the loop if nothing ever waits; the ASSERT after it then tells so.
    while (m_pServer->PendingSendBytes() == 0 && vSent.size() < 2000)
    {
        TBytes const packet(1000, static_cast<unsigned char>(vSent.size()));
        int const iSentBefore = m_pRecorder->m_iSent;
        // The 1000 bytes are handed over as a head of 4, no middle part and a body of 996, which
        // must become one frame.
        m_pServer->Send(reinterpret_cast<char const*>(packet.data()), 4, nullptr, 0,
                        reinterpret_cast<char const*>(packet.data()) + 4, 996);
        vSent.push_back(packet);
        // A frame that was taken whole is announced before Send returns. No announcement means
        // this frame is waiting, and the next must not be sent on top of it.
        if (m_pRecorder->m_iSent == iSentBefore)
            break;
    }
    ASSERT_GT(m_pServer->PendingSendBytes(), 0u) << "the socket never filled";
    m_Loop.Run(10);
    EXPECT_TRUE(m_pServer->IsConnected()) << "a full buffer is no broken link";

    // The data link gives up the waiting frame (a reset) and sends another: whatever of the
    // waiting frame is on the stream already is finished first.
    m_pServer->ResetSend();
    TBytes const last(20, 0xEE);
    m_pServer->Send(reinterpret_cast<char const*>(last.data()), 20, nullptr, 0, nullptr, 0);
    vSent.push_back(last);

    TBytes stream;
    // Waits until the stream ends with the 20 bytes of the last packet and nothing is pending. The
    // size test comes first because stepping back 20 bytes needs that many in the stream.
    m_Loop.RunUntil(
        [&]
        {
            TBytes const more = client.ReadAvailable();
            stream.insert(stream.end(), more.begin(), more.end());
            return stream.size() >= 2 + last.size() && m_pServer->PendingSendBytes() == 0 &&
                   std::equal(last.begin(), last.end(), stream.end() - 20);
        },
        2000, 1);
    std::vector<TBytes> vGot;
    ASSERT_TRUE(CutFrames(stream, vGot)) << "the stream lost its framing";
    // The waiting frame, next to last in vSent, may be missing if none of it had gone out. With 10
    // packets sent, 9 or 10 frames are right.
    ASSERT_GE(vGot.size(), vSent.size() - 1);
    // Every frame before the waiting one whole and in order; the waiting one whole or absent.
    for (std::size_t i = 0; i + 2 < vSent.size(); ++i)
        EXPECT_EQ(vGot[i], vSent[i]) << i;
    EXPECT_EQ(vGot.back(), last);
    EXPECT_TRUE(m_pServer->IsConnected());
}

TEST_F(TcpServer, AddressChangeRewritesTheFileAndNeedsAnotherDatagram)
{
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch);
    ASSERT_TRUE(m_pServer->IsHandleBroadcast());
    // Drops the queries of the first datagram, so that the list below belongs to the address
    // change alone.
    ForgetCalls();
    Datagram(NLinkServerRef::kDatagramNewAddress);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ifconfig eth0", "ifconfig eth0", "ifdown eth0",
                                                 "ifup eth0"}));
    EXPECT_NE(ReadText(InRoot("/etc/network/interfaces")).find("\taddress 127.0.0.9\n"),
              std::string::npos);
    // After a change the earlier permission is gone, and a client has to wait until a datagram
    // names the instrument at its present address.
    EXPECT_FALSE(m_pServer->IsHandleBroadcast());
    ASSERT_GE(m_pServer->UdpSocket(), 0) << "sockets made again";
    ASSERT_GE(m_pServer->ListenSocket(), 0);
    // Connects to the new listening socket and waits there; the matching datagram below lets this
    // same client in.
    CSocket const client = Connect();
    m_Loop.Run(30);
    EXPECT_FALSE(m_pServer->IsConnected());
    // The instrument's stand-in address did not move, so the same datagram now matches it.
    Datagram(NLinkServerRef::kDatagramMatch);
    EXPECT_TRUE(Accepted());
}

TEST_F(TcpServer, RefusedAddressUnlocksNothing)
{
    MakeServer();
    Datagram(TBytes{0x34, 0x31, 0x37, 0x35, 0x53, 0x31, 0x32, 0x33, 0xE0, 0, 0, 1});
    EXPECT_FALSE(m_pServer->IsHandleBroadcast());
    EXPECT_FALSE(m_pServer->LastNetworkError().empty());
    // Shorter than 12 bytes: ignored; longer: the first 12 count.
    Datagram(
        TBytes(NLinkServerRef::kDatagramMatch.begin(), NLinkServerRef::kDatagramMatch.end() - 1));
    EXPECT_FALSE(m_pServer->IsHandleBroadcast());
    TBytes longer = NLinkServerRef::kDatagramMatch;
    longer.push_back(0x99);
    Datagram(longer);
    EXPECT_TRUE(m_pServer->IsHandleBroadcast());
    // The newest datagram decides: one for another instrument takes back the permission given just
    // before.
    Datagram(NLinkServerRef::kDatagramOther);
    EXPECT_FALSE(m_pServer->IsHandleBroadcast());
}

TEST_F(TcpServer, SilentClientIsClosedAfterTheIdleTimeAndTheNextIsTaken)
{
    // The clock steps below are worked out for 60 s and would prove nothing with another setting.
    ASSERT_EQ(m_Settings.LinkIdleSeconds(), 60u);
    MakeServer();
    // Set before the client connects, so that its idle time is measured on this clock from the
    // start.
    m_pServer->SetClock(FakeNow);
    g_ullNowMs = 1000000;
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const first = Connect();
    ASSERT_TRUE(Accepted());
    CSocket const second = Connect(); // waits in the backlog

    // A desktop polling every 5 s outlives the idle time many times over.
    for (int i = 0; i < 30; ++i)
    {
        g_ullNowMs += 5000;
        std::size_t const nBefore = m_pRecorder->m_aPackets.size();
        // An empty frame is enough to count as a sign of life. The 30 polls span 150 s, so a time
        // counted from the connection would run out at the twelfth.
        ASSERT_TRUE(first.WriteAll(NLinkServerRef::kEmptyFrame));
        // The clock may move on only after the server has read the poll, or the poll would be
        // dated 5 s late.
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pRecorder->m_aPackets.size() > nBefore; }));
        ASSERT_TRUE(m_pServer->IsConnected()) << "poll " << i;
    }
    // Then it goes silent: kept up to the idle time, closed at it.
    g_ullNowMs += 59999;
    m_Loop.Run(5);
    EXPECT_TRUE(m_pServer->IsConnected());
    // Completes 60000 ms since the last poll: the client is closed when the idle time is reached,
    // not after it.
    g_ullNowMs += 1;
    m_Loop.Run(1);
    EXPECT_EQ(m_pServer->ClientSocket(), -1);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return first.IsClosedByPeer(); }, 200));
    // Listening again: the waiting client is taken, and its idle time starts afresh.
    ASSERT_TRUE(Accepted());
    ASSERT_TRUE(second.WriteAll(NLinkServerRef::kHelloFrame));
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return m_pRecorder->m_aPackets.back() == NLinkServerRef::kHelloPacket; }));
    // Counted from the second client's own frame; one millisecond less than the idle time keeps it
    // connected.
    g_ullNowMs += 59999;
    m_Loop.Run(5);
    EXPECT_TRUE(m_pServer->IsConnected());
}

// A client that sends one byte of a frame every 5 s is never silent for the idle time, but
// the frame is not whole within it: closed then, and the waiting client links.
TEST_F(TcpServer, AFrameNotWholeWithinTheIdleTimeOfItsFirstByteClosesTheClient)
{
    NPcTest::WriteFile(m_folder / "test.settings",
                       ReadText(m_folder / "test.settings") + "net.idle_timeout = 10\n");
    std::string sError;
    // Loaded before MakeServer, which builds the server from these settings.
    ASSERT_TRUE(m_Settings.Load(m_folder / "test.settings", &sError)) << sError;
    ASSERT_EQ(m_Settings.LinkIdleSeconds(), 10u);
    MakeServer();
    m_pServer->SetClock(FakeNow);
    g_ullNowMs = 1000000;
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const trickler = Connect();
    ASSERT_TRUE(Accepted());
    CSocket const good = Connect(); // waits in the backlog

    // 1022 packet bytes and the length make 1024. At one byte every 5 s the frame would take 5115
    // s, while no pause reaches the idle time of 10 s.
    TBytes const frame = Frame(TBytes(1022, 0x5A));
    ASSERT_EQ(frame.size(), 1024u);
    auto const fnByte = [&](std::size_t i)
    {
        ASSERT_TRUE(trickler.WriteAll({frame[i]}));
        // The server has read every byte the socket holds.
        ASSERT_TRUE(m_Loop.RunUntil(
            [&]
            {
                int n = 1;
                // FIONREAD tells how many bytes are still unread. A closed client also ends the
                // wait, as the server may drop it over this very byte.
                return m_pServer->ClientSocket() < 0 ||
                       (::ioctl(m_pServer->ClientSocket(), FIONREAD, &n) == 0 && n == 0);
            }));
        m_Loop.Run(2);
    };
    // The 10 s for the whole frame start with this byte.
    fnByte(0);
    g_ullNowMs += 5000;
    fnByte(1);
    // 9999 ms after the first byte, though less than 5 s after the second.
    g_ullNowMs += 4999;
    m_Loop.Run(2);
    EXPECT_TRUE(m_pServer->IsConnected()) << "within the idle time of the frame's first byte";
    g_ullNowMs += 1;
    // This byte comes 5 s after the one before it, so the client is not silent; it is closed
    // because the frame is 10000 ms old and not whole.
    fnByte(2);
    EXPECT_TRUE(m_Loop.RunUntil([&] { return trickler.IsClosedByPeer(); }, 200))
        << "the frame is not whole at the idle time";
    // Nothing of the unfinished frame may be handed on as a packet.
    EXPECT_TRUE(m_pRecorder->m_aPackets.empty());

    ASSERT_TRUE(Accepted());
    ASSERT_TRUE(good.WriteAll(NLinkServerRef::kHelloFrame));
    ASSERT_TRUE(m_Loop.RunUntil([&] { return !m_pRecorder->m_aPackets.empty(); }));
    EXPECT_EQ(m_pRecorder->m_aPackets.back(), NLinkServerRef::kHelloPacket);
    g_ullNowMs += 9999;
    m_Loop.Run(5);
    EXPECT_TRUE(m_pServer->IsConnected());
}

TEST_F(TcpServer, IdleTimeRunsOnTheWallClockWhateverTheTimeScale)
{
    // Scaled, a minute would pass in 60 us.
    SetTimeScale(1e6);
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch);
    CSocket const client = Connect();
    bool const fAccepted = Accepted();
    m_Loop.Run(20);
    bool const fKept = m_pServer->IsConnected();
    // Put back before the checks, as a failed ASSERT would leave the scale to the tests that
    // follow.
    SetTimeScale(1.0);
    ASSERT_TRUE(fAccepted);
    EXPECT_TRUE(fKept);
}

TEST_F(TcpServer, PortsInUseAreToldAndLeaveNoSocket)
{
    CSocket const udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    CSocket const tcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(m_Settings.DiscoveryPort());
    ASSERT_EQ(::bind(udp.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    addr.sin_port = htons(m_Settings.LinkPort());
    ASSERT_EQ(::bind(tcp.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // On Linux a listening socket keeps its port from others even when they bind with
    // SO_REUSEADDR.
    ASSERT_EQ(::listen(tcp.Get(), 1), 0);

    ::testing::internal::CaptureStderr();
    CCommPhysicalTCP const server(m_Settings);
    std::string const sLog = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(server.IsListening());
    EXPECT_EQ(server.UdpSocket(), -1);
    EXPECT_EQ(server.ListenSocket(), -1);
    // Both ports have to be named: a failure on the first must not keep the second from being
    // tried and reported.
    for (std::uint16_t uiPort : {m_Settings.DiscoveryPort(), m_Settings.LinkPort()})
        EXPECT_NE(sLog.find("port " + std::to_string(uiPort) + ": bind failed: "),
                  std::string::npos)
            << sLog;
}

// Frames held for one pass of the data link reach the stream as the same bytes, in the same
// order, as frames sent one by one, and each is announced once: one frame and several, a
// batch that fills up, and a socket that cannot take them all at once.
TEST_F(TcpServer, HeldFramesReachTheStreamAsTheSameBytes)
{
    struct SCase
    {
        char const* m_pszName;
        // In the last row 120 frames of 1002 bytes, 120240 in all, meet small socket buffers.
        int m_iPackets;
        std::size_t m_uiSize;
        bool m_fSmallSocket;
    } const aCases[] = {
        {"one packet", 1, 16, false},
        {"several", 5, 300, false},
        {"more than a batch", 80, 1000, false},
        {"a full socket buffer", 120, 1000, true},
    };
    MakeServer();
    Datagram(NLinkServerRef::kDatagramMatch);
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CSocket const client = Connect();
        ASSERT_TRUE(Accepted());
        if (c.m_fSmallSocket)
        {
            int iSmall = 4096;
            ::setsockopt(m_pServer->ClientSocket(), SOL_SOCKET, SO_SNDBUF, &iSmall, sizeof iSmall);
            ::setsockopt(client.Get(), SOL_SOCKET, SO_RCVBUF, &iSmall, sizeof iSmall);
        }
        // Set back for each row, because the loop compares the count with the packet number.
        m_pRecorder->m_iSent = 0;
        TBytes expected;
        TBytes stream;
        auto const read = [&]
        {
            TBytes const more = client.ReadAvailable();
            stream.insert(stream.end(), more.begin(), more.end());
        };
        m_pServer->HoldSends(true);
        for (int i = 0; i < c.m_iPackets; ++i)
        {
            // As the data link does: the next packet only once the last is announced.
            if (m_pRecorder->m_iSent < i)
                m_Loop.RunUntil(
                    [&]
                    {
                        // The client has to read while waiting: with a full socket nothing drains
                        // otherwise, and the announcement would never come.
                        read();
                        return m_pRecorder->m_iSent >= i;
                    },
                    2000, 1);
            // Exactly i, not at least i, so a frame announced twice fails as well.
            ASSERT_EQ(m_pRecorder->m_iSent, i);
            // The fill runs from 1 to at most 120, so no two packets of a row are alike and a
            // change of order shows in the stream.
            TBytes const packet(c.m_uiSize, static_cast<unsigned char>(i + 1));
            m_pServer->Send(reinterpret_cast<char const*>(packet.data()), 4, nullptr, 0,
                            reinterpret_cast<char const*>(packet.data()) + 4,
                            static_cast<int>(c.m_uiSize) - 4);
            TBytes const frame = Frame(packet);
            expected.insert(expected.end(), frame.begin(), frame.end());
            if (c.m_fSmallSocket && i == c.m_iPackets / 2)
            {
                // The client reads nothing for a while: the socket fills.
                m_Loop.Run(5);
            }
        }
        // Sends what is still held; without it the last frames would not have to leave the server.
        m_pServer->HoldSends(false);
        m_Loop.RunUntil(
            [&]
            {
                read();
                return stream.size() >= expected.size() && m_pServer->PendingSendBytes() == 0;
            },
            4000, 1);
        EXPECT_EQ(stream, expected);
        EXPECT_EQ(m_pRecorder->m_iSent, c.m_iPackets);
        ::shutdown(client.Get(), SHUT_RDWR);
        // The old client must be gone before the next row, or Accepted would be true at once
        // because of it.
        m_Loop.RunUntil([&] { return !m_pServer->IsConnected(); }, 400);
        Datagram(NLinkServerRef::kDatagramMatch);
    }
}
