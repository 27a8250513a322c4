#include "linkharness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace NLinkTest;

namespace
{
std::uint16_t Ctrl(unsigned uiAck, unsigned uiSeq, unsigned uiChannel)
{
    return static_cast<std::uint16_t>(uiAck | (uiSeq << 5) | (uiChannel << 10));
}

// The link under test answers a peer that the test plays by hand.
struct SScripted
{
    SScripted(bool fFast, bool fReliable)
        : m_Phys(fFast, fReliable), m_Stack(m_Phys, {0, 1, 2}, true)
    {
    }
    // Completes every send the link makes, as a medium would.
    void CompleteAll()
    {
        while (m_Phys.Complete())
        {
        }
    }
    TBytes const& Last() const { return m_Phys.m_aSent.back(); }

    CFakeClock m_Clock;
    CScriptedPhysical m_Phys;
    SStack m_Stack;
};

TBytes Bytes(std::string const& s)
{
    return TBytes(s.begin(), s.end());
}
} // namespace

TEST(DataLink, ResetHandshakeBytesOnAReliableMedium)
{
    SScripted desktop(true, true);
    desktop.m_Stack.m_Link.Init();
    ASSERT_EQ(desktop.m_Phys.m_aSent.size(), 1u);
    EXPECT_EQ(desktop.Last(), (TBytes{0x00, 0x00, 0xE0, 0x03}));
    EXPECT_TRUE(desktop.m_Stack.m_Link.IsInitializing());

    SScripted controller(true, true);
    controller.m_Phys.Inject(desktop.Last());
    EXPECT_EQ(controller.Last(), (TBytes{0x00, 0x00, 0xFF, 0x03}));

    desktop.CompleteAll();
    desktop.m_Phys.Inject(controller.Last());
    EXPECT_FALSE(desktop.m_Stack.m_Link.IsInitializing());
    EXPECT_EQ(desktop.m_Stack.m_pMonitor->m_iLinkUp, 1);
}

TEST(DataLink, ControlPacketsCarryTheirCRCOnASlowMedium)
{
    SScripted desktop(false, false);
    desktop.m_Stack.m_Link.Init();
    EXPECT_EQ(desktop.Last(), (TBytes{0xD1, 0x20, 0xE0, 0x03})); // CRC 0x20D1 of E0 03
    SScripted controller(false, false);
    controller.m_Phys.Inject(desktop.Last());
    EXPECT_EQ(controller.Last(), (TBytes{0x9C, 0x33, 0xFF, 0x03})); // CRC 0x339C of FF 03
}

TEST(DataLink, SequenceNumbersWrapAndTheWindowHoldsThirty)
{
    SScripted link(false, false);
    CRecordingChannel& channel = link.m_Stack.Channel(1);
    for (int i = 0; i < 45; ++i)
        channel.Send(static_cast<unsigned char>(i), Bytes("m"));
    link.CompleteAll();
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 30u);
    EXPECT_EQ(AckOf(link.m_Phys.m_aSent[0]), 30); // nothing received yet
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[i]), i);
    EXPECT_EQ(link.m_Stack.m_Link.GetNumBuffered(), 30u);

    // The peer acknowledges 0-9: ten more go out, 30 then 0-8.
    link.m_Phys.Inject(MakePacket(Ctrl(9, 0, 0), {}, true));
    link.CompleteAll();
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 40u);
    EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[30]), 30);
    EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[31]), 0);
    EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[39]), 8);
    EXPECT_EQ(channel.m_aSent.size(), 10u);
    EXPECT_EQ(link.m_Phys.m_iOverlappingSends, 0);
}

TEST(DataLink, CumulativeAcknowledgementCompletesSlotsInOrder)
{
    SScripted link(false, false);
    CRecordingChannel& one = link.m_Stack.Channel(1);
    CRecordingChannel& two = link.m_Stack.Channel(2);
    for (int i = 0; i < 8; ++i)
        (i % 2 ? two : one).Send(static_cast<unsigned char>(i), Bytes("data"));
    link.CompleteAll();
    link.m_Phys.Inject(MakePacket(Ctrl(2, 0, 0), {}, true)); // completes 0-2
    ASSERT_EQ(one.m_aSent.size() + two.m_aSent.size(), 3u);
    link.m_Phys.Inject(MakePacket(Ctrl(5, 0, 0), {}, true)); // 3-7 outstanding: completes 3, 4, 5
    ASSERT_EQ(one.m_aSent.size(), 3u);
    ASSERT_EQ(two.m_aSent.size(), 3u);
    EXPECT_EQ(one.m_aSent[1].m_ubID, 2);
    EXPECT_EQ(one.m_aSent[2].m_ubID, 4);
    EXPECT_EQ(two.m_aSent[1].m_ubID, 3);
    EXPECT_EQ(two.m_aSent[2].m_ubID, 5);
    EXPECT_EQ(link.m_Stack.m_Link.GetAckExpected(), 6);
    // An acknowledgement outside the window completes nothing.
    link.m_Phys.Inject(MakePacket(Ctrl(20, 0, 0), {}, true));
    EXPECT_EQ(link.m_Stack.m_Link.GetNumBuffered(), 2u);
}

TEST(DataLink, EmptyPacketInSequenceOnlyCarriesItsAcknowledgement)
{
    SScripted link(false, false);
    link.m_Phys.Inject(MakePacket(Ctrl(30, 0, 1), {}, true));
    EXPECT_EQ(link.m_Stack.m_Link.GetPacketExpected(), 0);
    EXPECT_TRUE(link.m_Stack.Channel(1).m_aReceived.empty());
    EXPECT_TRUE(link.m_Phys.m_aSent.empty()); // nothing owed to the peer
}

TEST(DataLink, OutOfOrderPacketIsDiscardedAndTheLastInOrderAcknowledged)
{
    SScripted link(false, false);
    link.m_Phys.Inject(MakePacket(Ctrl(30, 0, 1),
                                  Bytes("\x07"
                                        "first"),
                                  true));
    link.CompleteAll();
    link.m_Phys.Inject(MakePacket(Ctrl(30, 2, 1),
                                  Bytes("\x07"
                                        "third"),
                                  true));
    ASSERT_EQ(link.m_Stack.Channel(1).m_aReceived.size(), 1u);
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 2u);
    TBytes const& ack = link.Last();
    EXPECT_EQ(ack.size(), 4u);
    EXPECT_EQ(AckOf(ack), 0);
    EXPECT_EQ(SeqOf(ack), 0); // the sender's next number, not 31
    EXPECT_EQ(link.m_Stack.m_Link.GetPacketExpected(), 1);
}

TEST(DataLink, PacketForAnUnregisteredChannelIsAcknowledgedAndDropped)
{
    SScripted link(false, false);
    link.m_Phys.Inject(MakePacket(Ctrl(30, 0, 9), Bytes("\x01z"), true));
    EXPECT_EQ(link.m_Stack.m_Link.GetPacketExpected(), 1);
    link.CompleteAll();
    EXPECT_EQ(AckOf(link.Last()), 0);
}

TEST(DataLink, ResetRequestWithDataOutstandingClearsTheWindow)
{
    SScripted link(false, false);
    CRecordingChannel& channel = link.m_Stack.Channel(1);
    for (int i = 0; i < 3; ++i)
        channel.Send(static_cast<unsigned char>(i), Bytes("abc"));
    link.CompleteAll();
    ASSERT_EQ(link.m_Stack.m_Link.GetNumBuffered(), 3u);
    link.m_Phys.Inject(MakePacket(0x03E0, {}, true));
    EXPECT_EQ(link.m_Stack.m_Link.GetNumBuffered(), 0u);
    EXPECT_EQ(link.m_Stack.m_Link.GetNextPacket(), 0);
    ASSERT_EQ(channel.m_aReset.size(), 3u);
    EXPECT_EQ(channel.m_aReset[0].m_ubID, 0);
    EXPECT_EQ(ControlWord(link.Last()), 0x03FF);
    EXPECT_EQ(link.m_Phys.m_iOverlappingSends, 0);
}

TEST(DataLink, PayloadAbove128BytesIsCompressedOnASlowMedium)
{
    struct SCase
    {
        std::size_t m_uiMessage; // the second piece: the fragment's data
        bool m_fCompressed;
    };
    for (SCase c : {SCase{128, false}, SCase{129, true}, SCase{1024, true}})
    {
        SCOPED_TRACE(c.m_uiMessage);
        SScripted link(false, false);
        TBytes const data(c.m_uiMessage, 'q');
        link.m_Stack.Channel(1).Send(5, data);
        TBytes const& packet = link.Last();
        EXPECT_EQ((ControlWord(packet) & 0x8000) != 0, c.m_fCompressed);
        if (c.m_fCompressed)
        {
            EXPECT_LT(packet.size(), 4 + 1 + data.size());
        }

        // The peer's link expands it back.
        SScripted peer(false, false);
        peer.m_Phys.Inject(packet);
        ASSERT_EQ(peer.m_Stack.Channel(1).m_aReceived.size(), 1u);
        EXPECT_EQ(peer.m_Stack.Channel(1).m_aReceived[0].m_Data, data);
    }
}

TEST(DataLink, IncompressibleDataGoesWithTheBitSetAndCountZero)
{
    SScripted link(false, false);
    TBytes const data = Pattern(600, 11);
    link.m_Stack.Channel(2).Send(9, data);
    TBytes const& packet = link.Last();
    EXPECT_NE(ControlWord(packet) & 0x8000, 0);
    ASSERT_EQ(packet.size(), 4u + 1 + 1 + data.size());
    EXPECT_EQ(packet[4], 0); // pass count
    EXPECT_EQ(packet[5], 9); // the message header follows as it is
    EXPECT_TRUE(std::equal(data.begin(), data.end(), packet.begin() + 6));
}

TEST(DataLink, DamagedPacketsAreDroppedSilently)
{
    TBytes good = MakePacket(Ctrl(30, 0, 1), Bytes("\x03ok"), true);
    TBytes badCRC = good;
    badCRC[5] ^= 0x01;
    TBytes flags(200, 0xFF); // one pass that would expand to 1600 bytes
    flags.insert(flags.begin(), 1);
    struct SCase
    {
        char const* m_pszName;
        TBytes m_Packet;
    };
    std::vector<SCase> const cases = {
        {"short", {0x00, 0x00, 0x20}},
        {"bad CRC", badCRC},
        {"compressed, empty payload", MakePacket(Ctrl(30, 0, 1) | 0x8000, {}, true)},
        {"compressed, count with high bits",
         MakePacket(Ctrl(30, 0, 1) | 0x8000, {0x10, 0x00}, true)},
        {"compressed, expands beyond the buffer", MakePacket(Ctrl(30, 0, 1) | 0x8000, flags, true)},
        {"control packet of unknown kind", MakePacket(Ctrl(7, 31, 0), {}, true)},
        {"poll", MakePacket(0x03FE, {}, true)},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        SScripted link(false, false);
        link.m_Phys.Inject(c.m_Packet);
        EXPECT_EQ(link.m_Stack.m_Link.GetPacketExpected(), 0);
        EXPECT_TRUE(link.m_Phys.m_aSent.empty());  // no reply
        EXPECT_EQ(link.m_Phys.GetReadIndex(), 1u); // the buffer was given back
        link.m_Phys.Inject(good);
        ASSERT_EQ(link.m_Stack.Channel(1).m_aReceived.size(), 1u);
        EXPECT_EQ(link.m_Stack.Channel(1).m_aReceived[0].m_Data, Bytes("ok"));
    }
}

TEST(DataLink, ChannelsTakeTurnsFromTheOneAfterTheLastServedAndWrapAround)
{
    CFakeClock clock;
    CScriptedPhysical phys(true, true);
    SStack stack(phys, {0, 5, 31}, false);
    auto sent = [&phys](std::size_t uiFrom)
    {
        std::vector<int> aChannels;
        for (std::size_t ui = uiFrom; ui < phys.m_aSent.size(); ++ui)
            aChannels.push_back(ChannelOf(phys.m_aSent[ui]));
        return aChannels;
    };
    // Queued while one send is out, so that the turns decide the order.
    stack.Channel(5).Send(1, Bytes("a"));
    for (int i = 0; i < 2; ++i)
        for (int iChannel : {0, 5, 31})
            stack.Channel(iChannel).Send(2, Bytes("b"));
    while (phys.Complete())
    {
    }
    EXPECT_EQ(sent(0), (std::vector<int>{5, 31, 0, 5, 31, 0, 5}));

    // A channel that goes takes no more turns; the next after it does.
    std::size_t const uiBefore = phys.m_aSent.size();
    {
        CRecordingChannel extra(&stack.m_Link, 7);
        extra.Send(3, Bytes("c"));
        stack.Channel(0).Send(3, Bytes("c"));
        stack.Channel(31).Send(3, Bytes("c"));
        while (phys.Complete())
        {
        }
        EXPECT_EQ(sent(uiBefore), (std::vector<int>{7, 31, 0}));
        stack.Channel(31).Send(4, Bytes("d"));
        extra.Send(4, Bytes("d"));
        stack.m_Link.UnRegister(&extra);
        while (phys.Complete())
        {
        }
        EXPECT_EQ(sent(uiBefore + 3), (std::vector<int>{31}));
    }
}

TEST(DataLink, ChannelNumberAbove31BecomesZero)
{
    CScriptedPhysical phys(true, true);
    CCommDataLink link(&phys);
    CRecordingChannel channel(&link, 40);
    EXPECT_EQ(channel.GetChannel(), 0);
    EXPECT_EQ(link.GetChannel(0), &channel);
}

TEST(DataLink, TimeOutsGoBackNAndEveryThirdAsksTheMonitor)
{
    SScripted link(false, false);
    CRecordingChannel& channel = link.m_Stack.Channel(1);
    channel.Send(1, Bytes("a"));
    channel.Send(2, Bytes("b"));
    link.CompleteAll();
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 2u);
    for (int iRound = 1; iRound <= 3; ++iRound)
    {
        CFakeClock::Advance(1999);
        CTimeOneShot::Tick();
        link.CompleteAll();
        ASSERT_EQ(link.m_Phys.m_aSent.size(), 2u * iRound) << "no resend before 2000 ms";
        CFakeClock::Advance(1);
        CTimeOneShot::Tick();
        link.CompleteAll();
        ASSERT_EQ(link.m_Phys.m_aSent.size(), 2u * iRound + 2);
        EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[2 * iRound]), 0);
        EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[2 * iRound + 1]), 1);
    }
    EXPECT_EQ(link.m_Stack.m_pMonitor->m_aFailing, std::vector<unsigned long>{3});

    // A monitor that takes over leaves the link failed until it is started again.
    link.m_Stack.m_pMonitor->m_fTakeOver = true;
    for (int i = 0; i < 3; ++i)
    {
        CFakeClock::Advance(2000);
        CTimeOneShot::Tick();
        link.CompleteAll();
    }
    EXPECT_TRUE(link.m_Stack.m_Link.IsFailed());
    std::size_t const uiSent = link.m_Phys.m_aSent.size();
    CFakeClock::Advance(20000);
    CTimeOneShot::Tick();
    channel.Send(3, Bytes("c"));
    link.CompleteAll();
    // Only the keep-alive's polls go out; no data.
    for (std::size_t ui = uiSent; ui < link.m_Phys.m_aSent.size(); ++ui)
        EXPECT_EQ(ControlWord(link.m_Phys.m_aSent[ui]), 0x03FE);
    link.m_Stack.m_Link.Init();
    EXPECT_FALSE(link.m_Stack.m_Link.IsFailed());
    EXPECT_EQ(ControlWord(link.Last()), 0x03E0);
    EXPECT_EQ(channel.m_aReset.size(), 3u);
}

// A reliable medium completes most packets within their send, which leaves nothing to time;
// one it is still sending when the send returns times out as on any medium.
TEST(DataLink, APacketAReliableMediumIsStillSendingIsTimed)
{
    SScripted link(true, true);
    link.m_Stack.m_Link.Init();
    link.CompleteAll();
    link.m_Phys.Inject(MakePacket(0x03FF, {}, false));
    ASSERT_EQ(link.m_Stack.m_pMonitor->m_iLinkUp, 1);
    link.m_Stack.Channel(1).Send(1, Bytes("stuck"));
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 2u);
    CFakeClock::Advance(1999);
    CTimeOneShot::Tick();
    EXPECT_EQ(link.m_Phys.m_aSent.size(), 2u) << "no resend before 2000 ms";
    CFakeClock::Advance(1);
    CTimeOneShot::Tick();
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 3u);
    EXPECT_EQ(link.m_Phys.m_aSent[2], link.m_Phys.m_aSent[1]);
    EXPECT_EQ(link.m_Stack.m_Link.GetRetryCount(), 1u);
}

TEST(DataLink, ResetRequestRepeatsUntilAcknowledged)
{
    SScripted link(false, false);
    link.m_Stack.m_Link.Init();
    link.CompleteAll();
    for (int i = 0; i < 4; ++i)
    {
        CFakeClock::Advance(2000);
        CTimeOneShot::Tick();
        link.CompleteAll();
    }
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 5u);
    for (TBytes const& packet : link.m_Phys.m_aSent)
        EXPECT_EQ(ControlWord(packet), 0x03E0);
    // While initializing, data is ignored.
    link.m_Phys.Inject(MakePacket(Ctrl(30, 0, 1), Bytes("\x01x"), true));
    EXPECT_TRUE(link.m_Stack.Channel(1).m_aReceived.empty());
    link.m_Phys.Inject(MakePacket(0x03FF, {}, true));
    EXPECT_FALSE(link.m_Stack.m_Link.IsInitializing());
    EXPECT_EQ(link.m_Stack.m_pMonitor->m_iLinkUp, 1);
}

TEST(DataLink, InitFromAHookWaitsForTheWorkLoop)
{
    struct SReinit : CRecordingChannel
    {
        using CRecordingChannel::CRecordingChannel;
        void MessageRecieved(unsigned char ubID, char* p, unsigned long ul) override
        {
            CRecordingChannel::MessageRecieved(ubID, p, ul);
            GetLink()->Init();
        }
    };
    CFakeClock clock;
    CScriptedPhysical phys(true, true);
    CCommDataLink link(&phys);
    SReinit channel(&link, 3);
    phys.Inject(MakePacket(Ctrl(30, 0, 3), Bytes("\x01x"), false));
    ASSERT_EQ(channel.m_aReceived.size(), 1u);
    EXPECT_TRUE(link.IsInitializing());
    ASSERT_EQ(phys.m_aSent.size(), 1u);
    EXPECT_EQ(ControlWord(phys.m_aSent[0]), 0x03E0);
}

TEST(DataLink, FatalMediumErrorIsReportedToTheMonitor)
{
    SScripted link(true, true);
    link.m_Phys.m_fFatal = true;
    link.m_Stack.m_pMonitor->m_fTakeOver = true;
    link.m_Stack.Channel(1).Send(1, Bytes("x"));
    EXPECT_TRUE(link.m_Phys.m_aSent.empty());
    EXPECT_FALSE(link.m_Stack.m_pMonitor->m_aFailing.empty());
}

TEST(DataLink, DebugTextListsStateSlotsAndChannels)
{
    SScripted link(true, true);
    char sz[CCommDataLink::eDebugBuffer];
    link.m_Stack.m_Link.FillDebugStatus(sz);
    std::string const s(sz);
    for (char const* pszLine :
         {"m_fSending = false \r\n", "m_uiNumRcv = 0 \r\n", "m_fWorking = false\r\n",
          "Packet 30: uiChannel = 0  uiAck = 0 uiSeq = 0\r\n", "m_uiLastChanel = 31\r\n",
          "\r\nChannel: 2\r\nm_uiNextQueueItem = 0\r\n",
          "QueueItem  64: ID = 0  Size = 0 Sent = -1\r\n", "m_uiRecieved = 0\r\n"})
        EXPECT_NE(s.find(pszLine), std::string::npos) << pszLine;
    EXPECT_EQ(s.find("Physical"), std::string::npos);
    EXPECT_LT(s.size(), sizeof sz);
}

TEST(DataLink, GoBackNSkipsSlotsConfirmedWhileItResends)
{
    SScripted link(false, false);
    CRecordingChannel& channel = link.m_Stack.Channel(1);
    for (int i = 0; i < 5; ++i)
        channel.Send(static_cast<unsigned char>(i), Bytes("data"));
    link.CompleteAll();
    CFakeClock::Advance(2000);
    CTimeOneShot::Tick(); // go back N: slot 0 goes out again
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 6u);
    EXPECT_EQ(SeqOf(link.Last()), 0);
    link.m_Phys.Inject(MakePacket(Ctrl(2, 0, 0), {}, true)); // the peer confirms 0-2 meanwhile
    link.CompleteAll();
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 8u);
    EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[6]), 3);
    EXPECT_EQ(SeqOf(link.m_Phys.m_aSent[7]), 4);
    EXPECT_EQ(channel.m_aSent.size(), 3u);
}

TEST(DataLink, InitSendsTheResetRequestBeforeAnythingRequeuedByAHook)
{
    SScripted link(true, true);
    CRecordingChannel& channel = link.m_Stack.Channel(1);
    channel.Send(1, Bytes("queued before"));
    link.m_Phys.m_aSent.clear();
    link.m_Phys.m_fOutstanding = false;
    channel.m_fnOnReset = [&](unsigned char) { channel.Send(2, Bytes("queued again")); };
    link.m_Stack.m_Link.Init();
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 1u);
    EXPECT_EQ(ControlWord(link.m_Phys.m_aSent[0]), 0x03E0);
    link.CompleteAll();
    link.m_Phys.Inject(MakePacket(0x03FF, {}, false));
    link.CompleteAll();
    ASSERT_EQ(link.m_Phys.m_aSent.size(), 2u);
    EXPECT_EQ(link.m_Phys.m_aSent[1][4], 2); // the requeued message, after the link is up
}

TEST(DataLink, DisconnectGivesBackTheWindowWithTheMessages)
{
    SScripted link(false, false);
    CRecordingChannel& channel = link.m_Stack.Channel(1);
    for (int i = 0; i < 3; ++i)
        channel.Send(static_cast<unsigned char>(i), TBytes(200, static_cast<unsigned char>(i)));
    link.CompleteAll();
    link.m_Stack.m_Link.Disconnected();
    EXPECT_EQ(channel.m_aReset.size(), 3u);
    EXPECT_EQ(link.m_Stack.m_Link.GetNumBuffered(), 0u);
    std::size_t const uiSent = link.m_Phys.m_aSent.size();
    CFakeClock::Advance(5000);
    CTimeOneShot::Tick(); // no slot timer left to resend given-back data
    for (std::size_t ui = uiSent; ui < link.m_Phys.m_aSent.size(); ++ui)
        EXPECT_TRUE(IsControlPacket(link.m_Phys.m_aSent[ui]));
}

// A lost connection starts the link again: the request goes out on the timer while the
// medium is away (and is dropped there), counting towards the monitor, and at once when
// it is back; a monitor that took over keeps the link stopped.
TEST(DataLink, ALostConnectionStartsTheLinkAgain)
{
    struct SCase
    {
        char const* m_pszName;
        bool m_fUpBefore;
        bool m_fTakeOver;
        int m_iTicksToFailing; // retries after the loss until the monitor is asked
        int m_iLinkUps;        // after the peer's acknowledge on the new connection
    };
    SCase const aCases[] = {
        {"up, lost, found", true, false, 3, 2},
        {"never up: the retries before the loss count", false, false, 1, 1},
        {"the monitor takes over while the medium is away", true, true, 3, 1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SScripted link(true, true);
        CCommDataLink& dl = link.m_Stack.m_Link;
        CRecordingMonitor& monitor = *link.m_Stack.m_pMonitor;
        dl.Init();
        link.CompleteAll();
        if (c.m_fUpBefore)
            link.m_Phys.Inject(MakePacket(0x03FF, {}, false));
        else
            for (int i = 0; i < 2; ++i)
            {
                CFakeClock::Advance(2000);
                CTimeOneShot::Tick();
            }
        ASSERT_EQ(monitor.m_iLinkUp, c.m_fUpBefore ? 1 : 0);
        monitor.m_fTakeOver = c.m_fTakeOver;

        link.m_Phys.m_fConnected = false;
        dl.Disconnected();
        EXPECT_TRUE(dl.IsInitializing());
        int iTicks = 0;
        while (monitor.m_aFailing.empty() && iTicks < 5)
        {
            std::size_t const uiSent = link.m_Phys.m_aSent.size();
            CFakeClock::Advance(2000);
            CTimeOneShot::Tick();
            ++iTicks;
            if (monitor.m_aFailing.empty())
            {
                ASSERT_EQ(link.m_Phys.m_aSent.size(), uiSent + 1);
                EXPECT_EQ(ControlWord(link.Last()), 0x03E0);
            }
        }
        EXPECT_EQ(iTicks, c.m_iTicksToFailing);
        EXPECT_EQ(monitor.m_aFailing, std::vector<unsigned long>{3});

        std::size_t const uiSent = link.m_Phys.m_aSent.size();
        link.m_Phys.m_fConnected = true;
        dl.Connected();
        if (c.m_fTakeOver)
            EXPECT_EQ(link.m_Phys.m_aSent.size(), uiSent);
        else
        {
            ASSERT_EQ(link.m_Phys.m_aSent.size(), uiSent + 1);
            EXPECT_EQ(ControlWord(link.Last()), 0x03E0);
        }
        link.CompleteAll();
        link.m_Phys.Inject(MakePacket(0x03FF, {}, false));
        EXPECT_EQ(monitor.m_iLinkUp, c.m_iLinkUps);
        EXPECT_EQ(dl.IsInitializing(), c.m_fTakeOver);
    }
}
