// Two complete link stacks, as the desktop program and the controller, joined by a
// simulated medium and driven only by the fake clock.
#include "linkharness.h"

#include <gtest/gtest.h>

#include <string>

using namespace NLinkTest;

namespace
{
std::vector<int> const kChannels = {0, 1, 2, 3, 5};
std::vector<std::size_t> const kSizes = {0, 1, 1024, 1025, 3000, 65536};
std::vector<int> const kBusy = {1, 2, 5};

struct SMediumCase
{
    char const* m_pszName;
    CSimMedium::EKind m_eKind;
    std::uint32_t m_ulSeed;
    SFaults m_Faults;
};

SFaults Lossy()
{
    SFaults faults;
    faults.m_uiDropPercent = 5;
    faults.m_uiDuplicatePercent = 5;
    faults.m_uiCorruptPercent = 5;
    return faults;
}

class CLinkPair
{
public:
    explicit CLinkPair(SMediumCase const& c, std::uint32_t ulClock = 1000)
        : m_Clock(ulClock), m_Medium(c.m_eKind, c.m_ulSeed),
          m_Desktop(m_Medium.Side(0), kChannels, true),
          m_Controller(m_Medium.Side(1), kChannels, false)
    {
        m_Medium.Faults(0) = c.m_Faults;
        m_Medium.Faults(1) = c.m_Faults;
    }

    bool Connect()
    {
        m_Desktop.m_Link.Init();
        int const iUp = m_Desktop.m_pMonitor->m_iLinkUp;
        return RunUntil(
            m_Medium, [&] { return m_Desktop.m_pMonitor->m_iLinkUp > iUp; }, 60000);
    }

    // Queues every size on every busy channel, in both directions, with ids that tell
    // them apart; returns the count queued per direction.
    std::size_t QueueAll(std::uint32_t ulSeed)
    {
        std::size_t uiCount = 0;
        for (int iChannel : kBusy)
            for (std::size_t ui = 0; ui < kSizes.size(); ++ui)
            {
                auto const ubID = static_cast<unsigned char>(iChannel * 16 + ui);
                m_Desktop.Channel(iChannel).Send(ubID, Pattern(kSizes[ui], ulSeed + ubID));
                m_Controller.Channel(iChannel).Send(ubID,
                                                    Pattern(kSizes[ui], ulSeed + 1000 + ubID));
                ++uiCount;
            }
        return uiCount;
    }

    std::size_t Received(SStack& stack)
    {
        std::size_t ui = 0;
        for (int iChannel : kBusy)
            ui += stack.Channel(iChannel).m_aReceived.size();
        return ui;
    }

    bool AllDelivered(std::size_t uiEach)
    {
        return Received(m_Desktop) >= uiEach && Received(m_Controller) >= uiEach &&
               Sent(m_Desktop) >= uiEach && Sent(m_Controller) >= uiEach;
    }

    std::size_t Sent(SStack& stack)
    {
        std::size_t ui = 0;
        for (int iChannel : kBusy)
            ui += stack.Channel(iChannel).m_aSent.size();
        return ui;
    }

    // Every message arrived exactly once, in order and intact, and came back as sent.
    void ExpectExactlyOnce(std::uint32_t ulSeed)
    {
        for (int iChannel : kBusy)
        {
            SCOPED_TRACE(iChannel);
            for (int iDir = 0; iDir < 2; ++iDir)
            {
                CRecordingChannel& to = (iDir ? m_Desktop : m_Controller).Channel(iChannel);
                CRecordingChannel& from = (iDir ? m_Controller : m_Desktop).Channel(iChannel);
                std::uint32_t const ulBase = ulSeed + (iDir ? 1000 : 0);
                ASSERT_EQ(to.m_aReceived.size(), kSizes.size());
                ASSERT_EQ(from.m_aSent.size(), kSizes.size());
                EXPECT_TRUE(from.m_aReset.empty());
                for (std::size_t ui = 0; ui < kSizes.size(); ++ui)
                {
                    auto const ubID = static_cast<unsigned char>(iChannel * 16 + ui);
                    EXPECT_EQ(to.m_aReceived[ui].m_ubID, ubID);
                    EXPECT_EQ(to.m_aReceived[ui].m_Data, Pattern(kSizes[ui], ulBase + ubID));
                    EXPECT_EQ(from.m_aSent[ui].m_ubID, ubID);
                }
            }
        }
        EXPECT_EQ(m_Medium.m_iOverlappingSends, 0);
    }

    CFakeClock m_Clock;
    CSimMedium m_Medium;
    SStack m_Desktop;
    SStack m_Controller;
};

class LinkStacks : public testing::TestWithParam<SMediumCase>
{
};

void PrintTo(SMediumCase const& c, std::ostream* pos)
{
    *pos << c.m_pszName;
}

std::vector<SMediumCase> const kMedia = {
    {"reliable", CSimMedium::eReliable, 1, {}},
    {"lossy_seed1", CSimMedium::eLossy, 1, Lossy()},
    {"lossy_seed2", CSimMedium::eLossy, 2, Lossy()},
    {"lossy_seed3", CSimMedium::eLossy, 3, Lossy()},
};
} // namespace

TEST_P(LinkStacks, EverySizeArrivesExactlyOnceOnSeveralChannels)
{
    CLinkPair pair(GetParam());
    ASSERT_TRUE(pair.Connect());
    std::size_t const uiEach = pair.QueueAll(100);
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.AllDelivered(uiEach); }, 600000));
    RunFor(pair.m_Medium, 100); // nothing more turns up
    pair.ExpectExactlyOnce(100);
    if (!pair.m_Medium.IsReliable())
    {
        // The faults did happen.
        EXPECT_GT(pair.m_Medium.m_iDropped, 0);
        EXPECT_GT(pair.m_Medium.m_iCorrupted, 0);
        EXPECT_GT(pair.m_Medium.m_iDuplicated, 0);
    }
}

TEST_P(LinkStacks, TheWrapOfTheMillisecondClockIsHarmless)
{
    CLinkPair pair(GetParam(), 0xFFFFFFFFu - 20);
    ASSERT_TRUE(pair.Connect());
    std::size_t const uiEach = pair.QueueAll(300);
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.AllDelivered(uiEach); }, 600000));
    pair.ExpectExactlyOnce(300);
    // The keep-alive runs across the wrap too.
    std::size_t const uiBefore = pair.m_Medium.m_aLog.size();
    RunFor(pair.m_Medium, 5200);
    EXPECT_LT(CFakeClock::Now(), 0x80000000u); // the run did cross the wrap
    bool fPolled = false;
    for (std::size_t ui = uiBefore; ui < pair.m_Medium.m_aLog.size(); ++ui)
        fPolled |= ControlWord(pair.m_Medium.m_aLog[ui].m_Packet) == 0x03FE;
    EXPECT_TRUE(fPolled);
}

TEST_P(LinkStacks, ResetInTheMiddleOfATransfer)
{
    CLinkPair pair(GetParam());
    ASSERT_TRUE(pair.Connect());
    pair.QueueAll(500);
    // Part of the way: some messages through, the biggest one under way.
    auto bigUnderWay = [&]
    {
        CRecordingChannel const& channel = pair.m_Controller.Channel(2);
        return !channel.m_aGetMemory.empty() && channel.m_aGetMemory.back() == 65536 &&
               channel.m_aReceived.size() < kSizes.size();
    };
    ASSERT_TRUE(RunUntil(pair.m_Medium, bigUnderWay, 600000));
    pair.m_Desktop.m_Link.Init();

    // Every queued message came back one way or the other, on both sides.
    for (int iChannel : kBusy)
    {
        CRecordingChannel& channel = pair.m_Desktop.Channel(iChannel);
        EXPECT_EQ(channel.m_aSent.size() + channel.m_aReset.size(), kSizes.size());
    }
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.m_Desktop.m_pMonitor->m_iLinkUp == 2; }, 60000));
    for (int iChannel : kBusy)
    {
        CRecordingChannel& channel = pair.m_Controller.Channel(iChannel);
        EXPECT_EQ(channel.m_aSent.size() + channel.m_aReset.size(), kSizes.size());
    }
    // A partly received big message was abandoned somewhere.
    std::size_t uiDiscarded = 0;
    for (int iChannel : kBusy)
        uiDiscarded += pair.m_Desktop.Channel(iChannel).m_aDiscarded.size() +
                       pair.m_Controller.Channel(iChannel).m_aDiscarded.size();
    EXPECT_GT(uiDiscarded, 0u);

    // What arrived before the reset arrived in order and intact, with nothing twice.
    for (int iChannel : kBusy)
    {
        auto const& received = pair.m_Controller.Channel(iChannel).m_aReceived;
        for (std::size_t ui = 1; ui < received.size(); ++ui)
            EXPECT_LT(received[ui - 1].m_ubID, received[ui].m_ubID);
        for (auto const& message : received)
            EXPECT_EQ(message.m_Data, Pattern(kSizes[message.m_ubID % 16], 500 + message.m_ubID));
    }

    // After the reset a whole new round goes through.
    for (SStack* pStack : {&pair.m_Desktop, &pair.m_Controller})
        for (int iChannel : kBusy)
        {
            CRecordingChannel& channel = pStack->Channel(iChannel);
            channel.m_aReceived.clear();
            channel.m_aSent.clear();
            channel.m_aReset.clear();
        }
    std::size_t const uiEach = pair.QueueAll(700);
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.AllDelivered(uiEach); }, 600000));
    pair.ExpectExactlyOnce(700);
}

TEST_P(LinkStacks, PollAfterFiveSecondsWithoutTraffic)
{
    SMediumCase c = GetParam();
    c.m_Faults = {}; // a clean line: the timing is the point here
    CLinkPair pair(c);
    ASSERT_TRUE(pair.Connect());
    pair.m_Desktop.Channel(1).Send(1, {1, 2, 3});
    ASSERT_TRUE(RunUntil(
        pair.m_Medium,
        [&] { return pair.Received(pair.m_Controller) == 1 && pair.Sent(pair.m_Desktop) == 1; },
        1000));
    RunFor(pair.m_Medium, 200); // let every send and acknowledgement complete

    // Each side polls 5000 ms after its last completed send, and again 5000 ms after the
    // poll's own send completed; the polls get no reply.
    auto isPoll = [](CSimMedium::SRecord const& r) { return ControlWord(r.m_Packet) == 0x03FE; };
    auto completion = [&](CSimMedium::SRecord const& r)
    {
        return r.m_ulTime + (pair.m_Medium.IsReliable()
                                 ? 0
                                 : 1 + static_cast<std::uint32_t>(r.m_Packet.size() / 100));
    };
    std::size_t const uiBefore = pair.m_Medium.m_aLog.size();
    RunFor(pair.m_Medium, 10100);
    for (int iSide = 0; iSide < 2; ++iSide)
    {
        SCOPED_TRACE(iSide);
        CSimMedium::SRecord const* pLast = nullptr;
        std::vector<CSimMedium::SRecord const*> aPolls;
        for (std::size_t ui = 0; ui < pair.m_Medium.m_aLog.size(); ++ui)
        {
            CSimMedium::SRecord const& r = pair.m_Medium.m_aLog[ui];
            if (r.m_iFrom != iSide)
                continue;
            if (ui < uiBefore)
                pLast = &r;
            else
            {
                EXPECT_TRUE(isPoll(r)) << "only polls on an idle link";
                aPolls.push_back(&r);
            }
        }
        ASSERT_NE(pLast, nullptr);
        ASSERT_EQ(aPolls.size(), 2u);
        EXPECT_EQ(aPolls[0]->m_ulTime, completion(*pLast) + 5000);
        EXPECT_EQ(aPolls[1]->m_ulTime, completion(*aPolls[0]) + 5000);
    }
}

TEST_P(LinkStacks, UnfinishedPollIsRepeatedAfterTheTimeOut)
{
    SMediumCase c = GetParam();
    c.m_Faults = {};
    CLinkPair pair(c);
    ASSERT_TRUE(pair.Connect());
    pair.m_Controller.Channel(1).Send(1, {1});
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.Sent(pair.m_Controller) == 1; }, 1000));
    RunFor(pair.m_Medium, 100);
    pair.m_Medium.Faults(1).m_fStall = true; // the controller's sends stop completing
    std::size_t const uiBefore = pair.m_Medium.m_aLog.size();
    RunFor(pair.m_Medium, 5000 + 2000 * 3 + 100);
    std::vector<std::uint32_t> aTimes;
    for (std::size_t ui = uiBefore; ui < pair.m_Medium.m_aLog.size(); ++ui)
        if (pair.m_Medium.m_aLog[ui].m_iFrom == 1)
        {
            EXPECT_EQ(ControlWord(pair.m_Medium.m_aLog[ui].m_Packet), 0x03FE);
            aTimes.push_back(pair.m_Medium.m_aLog[ui].m_ulTime);
        }
    ASSERT_EQ(aTimes.size(), 4u); // the poll, then one repeat every 2000 ms
    for (std::size_t ui = 1; ui < aTimes.size(); ++ui)
        EXPECT_EQ(aTimes[ui] - aTimes[ui - 1], 2000u);
    EXPECT_EQ(pair.m_Controller.m_Link.GetRetryCount(), 3u);
    EXPECT_EQ(pair.m_Medium.m_iOverlappingSends, 0);
}

INSTANTIATE_TEST_SUITE_P(Media, LinkStacks, testing::ValuesIn(kMedia),
                         [](auto const& info) { return std::string(info.param.m_pszName); });

TEST(LinkStacksReliable, CompletedSendsAreTheAcknowledgements)
{
    CLinkPair pair({"reliable", CSimMedium::eReliable, 1, {}});
    ASSERT_TRUE(pair.Connect());
    std::size_t const uiEach = pair.QueueAll(900);
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.AllDelivered(uiEach); }, 100000));
    pair.ExpectExactlyOnce(900);
    ASSERT_GE(pair.m_Medium.m_aLog.size(), 2u);
    EXPECT_EQ(pair.m_Medium.m_aLog[0].m_Packet, (TBytes{0x00, 0x00, 0xE0, 0x03}));
    EXPECT_EQ(pair.m_Medium.m_aLog[1].m_Packet, (TBytes{0x00, 0x00, 0xFF, 0x03}));
    for (CSimMedium::SRecord const& r : pair.m_Medium.m_aLog)
    {
        EXPECT_EQ(r.m_Packet[0], 0);
        EXPECT_EQ(r.m_Packet[1], 0);                    // no CRC
        EXPECT_EQ(ControlWord(r.m_Packet) & 0x8000, 0); // never compressed
        if (!IsControlPacket(r.m_Packet))
        {
            EXPECT_GT(r.m_Packet.size(), 4u) << "an acknowledgement-only packet";
        }
    }
    EXPECT_EQ(pair.m_Desktop.m_Link.GetNumBuffered(), 0u);
}

TEST(LinkStacksLossy, WindowHoldsThirtyUnacknowledgedPackets)
{
    CLinkPair pair({"lossy", CSimMedium::eLossy, 4, {}});
    ASSERT_TRUE(pair.Connect());
    pair.m_Medium.Faults(1).m_fBlackhole = true; // no acknowledgement comes back
    std::size_t const uiBefore = pair.m_Medium.m_aLog.size();
    for (int i = 0; i < 40; ++i)
        pair.m_Desktop.Channel(2).Send(static_cast<unsigned char>(i), Pattern(200, i));
    RunFor(pair.m_Medium, 1900); // less than one time-out
    std::size_t uiData = 0;
    for (std::size_t ui = uiBefore; ui < pair.m_Medium.m_aLog.size(); ++ui)
        if (pair.m_Medium.m_aLog[ui].m_iFrom == 0 &&
            !IsControlPacket(pair.m_Medium.m_aLog[ui].m_Packet))
            ++uiData;
    EXPECT_EQ(uiData, 30u);
    EXPECT_EQ(pair.m_Desktop.m_Link.GetNumBuffered(), 30u);
    EXPECT_EQ(pair.m_Controller.Channel(2).m_aReceived.size(), 30u);

    pair.m_Medium.Faults(1).m_fBlackhole = false;
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.m_Desktop.Channel(2).m_aSent.size() == 40; }, 60000));
    auto const& received = pair.m_Controller.Channel(2).m_aReceived;
    ASSERT_EQ(received.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(received[i].m_Data, Pattern(200, i));
}

TEST(LinkStacksLossy, MonitorTakesOverAndARestartRecovers)
{
    CLinkPair pair({"lossy", CSimMedium::eLossy, 5, {}});
    ASSERT_TRUE(pair.Connect());
    pair.m_Desktop.m_pMonitor->m_fTakeOver = true;
    pair.m_Medium.Faults(0).m_fBlackhole = true;
    pair.m_Desktop.Channel(1).Send(1, {1});
    RunFor(pair.m_Medium, 6100);
    EXPECT_TRUE(pair.m_Desktop.m_Link.IsFailed());
    EXPECT_EQ(pair.m_Desktop.m_pMonitor->m_aFailing, std::vector<unsigned long>{3});
    pair.m_Medium.Faults(0).m_fBlackhole = false;
    ASSERT_TRUE(pair.Connect());
    EXPECT_EQ(pair.m_Desktop.Channel(1).m_aReset.size(), 1u);
    pair.m_Desktop.Channel(1).Send(2, {2});
    ASSERT_TRUE(RunUntil(
        pair.m_Medium, [&] { return pair.m_Controller.Channel(1).m_aReceived.size() == 1; },
        10000));
}
