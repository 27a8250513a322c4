// Channels 1-3 end to end on loopback: the desktop side's stand-in peer finds the controller
// with its datagram, connects over the controller's TCP server and data link, and talks to
// the channel servers, whose keys land in real module pipes.
#include "channeltestsupport.h"
#include "cominitbe.h"
#include "commanualbe.h"
#include "commphysicaltcp.h"
#include "comoperbe.h"
#include "linkpeer.h"
#include "linktestsupport.h"
#include "operation.h"

#include <gtest/gtest.h>

#include <memory>

#include "linkserver_ref.inc"

using NChannelTest::CSlots;
using NLinkPeer::CLinkLoop;
using NLinkPeer::CLinkPeer;
using NLinkTest::CRecordingChannel;
using TBytes = NChannelTest::TBytes;

namespace
{
// Reads a little-endian word. The top byte is widened before its shift because an unsigned char
// promotes to int, where 0x80 << 24 would not fit. A reply that is too short makes at() throw,
// which fails the test.
std::uint32_t AsU32(TBytes const& v, std::size_t i)
{
    return v.at(i) | (v.at(i + 1) << 8) | (v.at(i + 2) << 16) |
           (static_cast<std::uint32_t>(v.at(i + 3)) << 24);
}

class ChannelLoopback : public NLinkServerTest::CLinkServerTest
{
protected:
    void SetUp() override
    {
        CLinkServerTest::SetUp();
        // A skip inside the base SetUp only returns from that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        ASSERT_TRUE(CBootControl::SetBroadcastID("4175", "S123", m_Settings));
        WriteInRoot("/etc/network/interfaces", "auto eth0\niface eth0 inet static\n");
        // Both modules start as unknown, so that the first configuration request finds the chain
        // process unfinished.
        m_Slots.SetPresence({SAMStatus::ePresenceUnknown, SAMStatus::ePresenceUnknown});

        // The console process's part: server, data link and the three channel servers.
        m_pServer = std::make_unique<CCommPhysicalTCP>(m_Settings);
        // The link is built over the server and the channel servers over the link, so the order of
        // these constructions is fixed.
        m_pLink = std::make_unique<CCommDataLink>(m_pServer.get());
        m_pInit = std::make_unique<CComInitBE>(m_pLink.get(), m_Slots.m_Link);
        m_pOper =
            std::make_unique<CComOperBE>(m_pLink.get(), m_Slots.m_pKeyPad.get(), m_Slots.m_Link);
        m_pManual =
            std::make_unique<CComManualBE>(m_pLink.get(), m_Slots.m_pKeyPad.get(), m_Slots.m_Link);
        m_pPeer = std::make_unique<CLinkPeer>(m_Settings);
        m_Loop.Add(m_pServer.get());
        m_Loop.Add(&m_pPeer->m_Physical);
        CBootControl::InitDone(true);

        // The peer announces itself by datagram, and the loop runs briefly so that the controller
        // can take it in before the TCP connection is tried.
        ASSERT_TRUE(m_pPeer->SendDatagramBytes(NLinkServerRef::kDatagramMatch));
        m_Loop.Run(5, 2);
        ASSERT_TRUE(m_pPeer->Connect());
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pServer->IsConnected(); }));
        // A TCP connection alone is not enough: the link protocol is reset over it, and requests
        // wait until the peer reports the link up.
        m_pPeer->Reset();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pPeer->IsUp(); }));
    }

    bool Request(int iChannel, unsigned char ubID, TBytes const& data,
                 CRecordingChannel::SMessage& reply)
    {
        CRecordingChannel& channel = m_pPeer->Channel(iChannel);
        // The count before sending is also the index of the next message to arrive, so replies
        // left from earlier requests are not mistaken for this one.
        std::size_t const uiBefore = channel.m_aReceived.size();
        channel.Send(ubID, data);
        if (!m_Loop.RunUntil([&] { return channel.m_aReceived.size() > uiBefore; }, 400))
            return false;
        reply = channel.m_aReceived[uiBefore];
        return true;
    }

    // Members are destroyed in reverse order: the loop and the peer first, then the channel
    // servers, then the link and the server they stand on, and the slots last.
    CSlots m_Slots{2};
    std::unique_ptr<CCommPhysicalTCP> m_pServer;
    std::unique_ptr<CCommDataLink> m_pLink;
    std::unique_ptr<CComInitBE> m_pInit;
    std::unique_ptr<CComOperBE> m_pOper;
    std::unique_ptr<CComManualBE> m_pManual;
    std::unique_ptr<CLinkPeer> m_pPeer;
    CLinkLoop m_Loop;
};
} // namespace

TEST_F(ChannelLoopback, ConfigurationIsNotReadyThenNamesTheModules)
{
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(1, CComInitTypes::eReqInstConfig, {}, reply));
    EXPECT_EQ(reply.m_ubID, CComInitTypes::eRcvInstConfig);
    // 344 bytes are two words, status and count, and six module entries of 56 bytes.
    ASSERT_EQ(reply.m_Data.size(), 344u);
    EXPECT_EQ(AsU32(reply.m_Data, 0), 0u);

    // The chain process has found both modules.
    m_Slots.SetPresence({SAMStatus::ePresent, SAMStatus::ePresent});
    ASSERT_TRUE(Request(1, CComInitTypes::eReqInstConfig, {}, reply));
    EXPECT_EQ(AsU32(reply.m_Data, 0), 1u);
    EXPECT_EQ(AsU32(reply.m_Data, 4), 2u);
    // Module 1 starts at 8 + 56 = 64 and its version text 8 bytes further on, after the serial
    // number.
    EXPECT_EQ(reply.m_Data.at(8 + 56 + 8), '1') << "version text of module 1";

    ASSERT_TRUE(Request(2, CComManualTypes::eReqFullStatus, {}, reply));
    EXPECT_EQ(reply.m_ubID, CComManualTypes::eFullStatus);
    // 388 bytes are the count word and six entries of 64 bytes.
    ASSERT_EQ(reply.m_Data.size(), 388u);
    EXPECT_EQ(AsU32(reply.m_Data, 0), 2u);
}

TEST_F(ChannelLoopback, OpenValveAndStartAnalysisReachTheModulesPipe)
{
    m_Slots.SetPresence({SAMStatus::ePresent, SAMStatus::ePresent});
    // Open the expansion valve (1) of module 1.
    m_pPeer->Channel(2).Send(CComManualTypes::eReqOpenValve, {1, 0, 0, 0, 1});
    TBytes keys;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&]
        {
            TBytes const more = m_Slots[1].TakeKeys();
            keys.insert(keys.end(), more.begin(), more.end());
            return !keys.empty();
        },
        400));
    // The opening keys start at 128, so valve 1 gives 129.
    EXPECT_EQ(keys, TBytes{129});

    CComOperTypes::SStartAnalysis start;
    start.Set(CComOperTypes::SStartAnalysis::clNumberOfCycles, 3);
    // The request is the 188-byte start image followed by the module number, here 0.
    TBytes request(start.m_aubBytes, start.m_aubBytes + 188);
    request.push_back(0);
    m_pPeer->Channel(3).Send(CComOperTypes::eStartAnalysis, request);
    CRecordingChannel::SMessage reply;
    // The state request follows the start on the same channel, so once its reply is here the start
    // has been handled and the pipe can be read without another wait.
    ASSERT_TRUE(Request(3, CComOperTypes::eReqOperState, {}, reply));
    ASSERT_EQ(reply.m_Data.size(), 532u);
    // Byte 68 is module 0's status word: 4 bytes of count, then 64 bytes into the first image.
    EXPECT_EQ(AsU32(reply.m_Data, 4 + 64), 1u) << "module 0 runs";
    TBytes const pipe = m_Slots[0].TakeKeys();
    ASSERT_EQ(pipe.size(), 189u);
    EXPECT_EQ(pipe[0], 142);
    // The module gets the key and the start image; the module number at the end of the request
    // only chose the pipe and is not passed on.
    EXPECT_EQ(TBytes(pipe.begin() + 1, pipe.end()), TBytes(request.begin(), request.end() - 1));
}
