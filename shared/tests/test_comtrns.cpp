#include "debug.h"
#include "linkharness.h"

#include <gtest/gtest.h>

#include <string>

using namespace NLinkTest;

namespace
{
// A transport on a fast, reliable scripted medium whose sends the test completes.
struct STransport
{
    STransport() : m_Phys(true, true), m_Link(&m_Phys), m_Channel(&m_Link, 2) {}

    void CompleteAll()
    {
        while (m_Phys.Complete())
        {
        }
    }
    // Payload sizes of the packets sent so far (the 4-byte header left out).
    std::vector<std::size_t> FragmentSizes() const
    {
        std::vector<std::size_t> a;
        for (TBytes const& packet : m_Phys.m_aSent)
            a.push_back(packet.size() - 4);
        return a;
    }
    void Inject(TBytes const& fragment)
    {
        m_Phys.Inject(MakePacket(static_cast<std::uint16_t>(30 | (m_uiSeq << 5) | (2 << 10)),
                                 fragment, false));
        m_uiSeq = static_cast<std::uint16_t>((m_uiSeq + 1) % 31);
    }

    CFakeClock m_Clock;
    CScriptedPhysical m_Phys;
    CCommDataLink m_Link;
    CRecordingChannel m_Channel;
    std::uint16_t m_uiSeq = 0;
};

TBytes Header(unsigned char ubID, std::uint32_t ulSize)
{
    return {ubID, static_cast<unsigned char>(ulSize), static_cast<unsigned char>(ulSize >> 8),
            static_cast<unsigned char>(ulSize >> 16), static_cast<unsigned char>(ulSize >> 24)};
}
} // namespace

TEST(Transport, MessagesAreCutIntoTheirFragments)
{
    struct SCase
    {
        std::size_t m_uiSize;
        std::vector<std::size_t> m_aFragments;
        std::size_t m_uiHeader;
    };
    std::vector<SCase> const cases = {
        {0, {1}, 1},
        {1, {2}, 1},
        {1024, {1025}, 1},
        {1025, {1029, 1}, 5},
        {3000, {1029, 1024, 952}, 5},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_uiSize);
        STransport t;
        TBytes const data = Pattern(c.m_uiSize, 5);
        t.m_Channel.Send(77, data);
        t.CompleteAll();
        EXPECT_EQ(t.FragmentSizes(), c.m_aFragments);
        TBytes const& first = t.m_Phys.m_aSent.front();
        EXPECT_EQ(first[4], 77);
        if (c.m_uiHeader == 5)
        {
            EXPECT_EQ(TBytes(first.begin() + 4, first.begin() + 9), Header(77, c.m_uiSize));
        }
        ASSERT_EQ(t.m_Channel.m_aSent.size(), 1u);
        EXPECT_EQ(t.m_Channel.m_aSent[0].m_Data, data);

        // Fed back, the fragments rebuild the message.
        STransport r;
        for (TBytes const& packet : t.m_Phys.m_aSent)
            r.Inject(TBytes(packet.begin() + 4, packet.end()));
        ASSERT_EQ(r.m_Channel.m_aReceived.size(), 1u);
        EXPECT_EQ(r.m_Channel.m_aReceived[0].m_ubID, 77);
        EXPECT_EQ(r.m_Channel.m_aReceived[0].m_Data, data);
        EXPECT_EQ(r.m_Channel.m_aGetMemory.size(), c.m_uiSize ? 1u : 0u);
    }
}

TEST(Transport, QueueHoldsSixtyFourMessages)
{
    STransport t;
    for (int i = 0; i < 64; ++i)
        t.m_Channel.Send(static_cast<unsigned char>(i), TBytes{1});
    EXPECT_TRUE(t.m_Channel.IsSendQueueFull());
    EXPECT_EQ(t.m_Channel.SendQueueRoom(), 0u);
    t.m_Channel.SendMessage(200, "x", 1); // dropped without a word
    EXPECT_TRUE(t.m_Phys.Complete());     // the oldest is acknowledged
    EXPECT_EQ(t.m_Channel.SendQueueRoom(), 1u);
    t.m_Channel.Send(100, TBytes{2});
    EXPECT_TRUE(t.m_Channel.IsSendQueueFull());
    t.CompleteAll();
    ASSERT_EQ(t.m_Channel.m_aSent.size(), 65u);
    EXPECT_EQ(t.m_Channel.m_aSent.back().m_ubID, 100);
    EXPECT_TRUE(t.m_Channel.IsSendQueueEmpty());
}

TEST(Transport, LinkResetGivesBackQueuedMessagesOldestFirst)
{
    STransport t;
    t.m_Channel.Send(1, Pattern(3000, 1));
    t.m_Channel.Send(2, TBytes{1});
    t.m_Channel.Send(3, TBytes{});
    t.m_Phys.Complete(); // the first fragment of message 1 is through
    // A hook may queue again while the reset is being given back.
    t.m_Channel.m_fnOnReset = [&](unsigned char ubID)
    {
        if (ubID == 3)
            t.m_Channel.Send(9, TBytes{9});
    };
    t.m_Link.Reset(true);
    ASSERT_EQ(t.m_Channel.m_aReset.size(), 3u);
    EXPECT_EQ(t.m_Channel.m_aReset[0].m_ubID, 1);
    EXPECT_EQ(t.m_Channel.m_aReset[1].m_ubID, 2);
    EXPECT_EQ(t.m_Channel.m_aReset[2].m_ubID, 3);
    EXPECT_EQ(t.m_Channel.SendQueueRoom(), 63u);
}

TEST(Transport, ResetAbandonsAPartlyReceivedMessage)
{
    STransport t;
    TBytes first = Header(4, 2000);
    TBytes const data = Pattern(1024, 3);
    first.insert(first.end(), data.begin(), data.end());
    t.Inject(first);
    t.m_Link.Reset(true);
    EXPECT_EQ(t.m_Channel.m_aDiscarded, std::vector<unsigned char>{4});
    EXPECT_TRUE(t.m_Channel.m_aReceived.empty());
}

TEST(Transport, FragmentBeyondTheAnnouncedSizeFillsOnlyUpToIt)
{
    STransport t;
    TBytes first = Header(6, 1030);
    TBytes const data = Pattern(1024, 4);
    first.insert(first.end(), data.begin(), data.end());
    t.Inject(first);
    t.Inject(TBytes(100, 0xAB));
    ASSERT_EQ(t.m_Channel.m_aReceived.size(), 1u);
    TBytes expected = data;
    expected.insert(expected.end(), 6, 0xAB);
    EXPECT_EQ(t.m_Channel.m_aReceived[0].m_Data, expected);
}

TEST(Transport, WithoutAReceiveBufferFragmentsArriveOneByOne)
{
    STransport t;
    t.m_Channel.m_fGiveMemory = false;
    TBytes first = Header(8, 1500);
    TBytes const data = Pattern(1500, 8);
    first.insert(first.end(), data.begin(), data.begin() + 1024);
    t.Inject(first);
    t.Inject(TBytes(data.begin() + 1024, data.end()));
    ASSERT_EQ(t.m_Channel.m_aReceived.size(), 1u);
    EXPECT_EQ(t.m_Channel.m_aReceived[0].m_Data, data);
}

TEST(Transport, MessageProducedOnDemandKeepsThreeFragmentsInFlight)
{
    struct SOnDemand : CRecordingChannel
    {
        using CRecordingChannel::CRecordingChannel;
        char const* GetNextPacket(unsigned char, unsigned long ul) override
        {
            m_aFragments.push_back(
                std::make_unique<TBytes>(ul, static_cast<unsigned char>(m_aFragments.size())));
            return reinterpret_cast<char const*>(m_aFragments.back()->data());
        }
        void DiscardPacket(unsigned char, char const* p) override { m_aDiscarded2.push_back(p); }
        void MessageSent(unsigned char ubID, char const*, unsigned long ul) override
        {
            m_aDone.push_back({ubID, ul});
        }
        std::vector<std::unique_ptr<TBytes>> m_aFragments;
        std::vector<char const*> m_aDiscarded2;
        std::vector<std::pair<unsigned char, unsigned long>> m_aDone;
    };
    // A slow medium, so that fragments stay in flight until acknowledged.
    CFakeClock clock;
    CScriptedPhysical phys(false, false);
    CCommDataLink link(&phys);
    SOnDemand channel(&link, 1);
    channel.SendMessage(12, nullptr, 5000);
    while (phys.Complete())
    {
    }
    ASSERT_EQ(phys.m_aSent.size(), 3u);
    ASSERT_EQ(channel.m_aFragments.size(), 3u);
    phys.Inject(MakePacket(0 | (0 << 5), {}, true)); // acknowledges the first fragment
    while (phys.Complete())
    {
    }
    ASSERT_EQ(channel.m_aDiscarded2.size(), 1u);
    EXPECT_EQ(channel.m_aDiscarded2[0],
              reinterpret_cast<char const*>(channel.m_aFragments[0]->data()));
    EXPECT_EQ(phys.m_aSent.size(), 4u);
    phys.Inject(MakePacket(3, {}, true)); // acknowledges the second to the fourth
    while (phys.Complete())
    {
    }
    phys.Inject(MakePacket(4, {}, true)); // and the fifth, the last
    while (phys.Complete())
    {
    }
    EXPECT_EQ(channel.m_aFragments.size(), 5u);
    EXPECT_EQ(channel.m_aDiscarded2.size(), 5u);
    ASSERT_EQ(channel.m_aDone.size(), 1u);
    EXPECT_EQ(channel.m_aDone[0].second, 5000u);
}

TEST(Transport, FlushGivesUpWaitingMessagesNewestFirst)
{
    STransport t;
    t.m_Channel.Send(1, Pattern(3000, 1)); // under way
    t.m_Channel.Send(2, TBytes{2});
    t.m_Channel.Send(3, TBytes{3});
    t.m_Channel.FlushSendQueue();
    ASSERT_EQ(t.m_Channel.m_aReset.size(), 2u);
    EXPECT_EQ(t.m_Channel.m_aReset[0].m_ubID, 3);
    EXPECT_EQ(t.m_Channel.m_aReset[1].m_ubID, 2);
    t.CompleteAll();
    ASSERT_EQ(t.m_Channel.m_aSent.size(), 1u);
    EXPECT_EQ(t.m_Channel.m_aSent[0].m_ubID, 1);
}

// While the link starts (again) nothing goes out: the oldest message is withdrawn too.
TEST(Transport, FlushGivesUpTheOldestMessageWhenNothingOfItHasGone)
{
    STransport t;
    t.m_Link.Init();
    t.m_Channel.Send(5, TBytes{5});
    t.m_Channel.FlushSendQueue();
    ASSERT_EQ(t.m_Channel.m_aReset.size(), 1u);
    EXPECT_EQ(t.m_Channel.m_aReset[0].m_ubID, 5);
    EXPECT_TRUE(t.m_Channel.IsSendQueueEmpty());
}

TEST(Transport, AStoppedLinkGivesBackEveryMessageAndSendsNothingMore)
{
    STransport t;
    t.m_Channel.Send(1, Pattern(3000, 1)); // under way: a flush would leave it to the link
    t.m_Channel.Send(2, TBytes{2});
    TBytes first = Header(4, 2000);
    TBytes const data = Pattern(1024, 3);
    first.insert(first.end(), data.begin(), data.end());
    t.Inject(first);
    std::size_t const uiSent = t.m_Phys.m_aSent.size();
    t.m_Link.Stop();
    EXPECT_TRUE(t.m_Link.IsStopped());
    ASSERT_EQ(t.m_Channel.m_aReset.size(), 2u);
    EXPECT_EQ(t.m_Channel.m_aReset[0].m_ubID, 1);
    EXPECT_EQ(t.m_Channel.m_aReset[1].m_ubID, 2);
    EXPECT_EQ(t.m_Channel.m_aDiscarded, std::vector<unsigned char>{4});
    EXPECT_TRUE(t.m_Channel.IsSendQueueEmpty());
    // What is queued now stays in the queue for its owner to take back.
    t.m_Channel.Send(3, TBytes{3});
    t.CompleteAll();
    t.m_Link.Init();
    EXPECT_EQ(t.m_Phys.m_aSent.size(), uiSent);
    t.m_Channel.FlushSendQueue();
    ASSERT_EQ(t.m_Channel.m_aReset.size(), 3u);
    EXPECT_EQ(t.m_Channel.m_aReset[2].m_ubID, 3);
    EXPECT_TRUE(t.m_Channel.m_aSent.empty());
}

namespace
{
// A terminal connection of the desktop program, played by the test.
class CFakeTerminal : public CTCPTermFE
{
public:
    void AddObserver(CObserver* p) override { m_pObserver = p; }
    void RemoveObserver(CObserver*) override { m_pObserver = nullptr; }
    void Connect() override { ++m_iConnects; }
    void Disconnect() override
    {
        ++m_iDisconnects;
        if (m_fConnected && m_pObserver)
        {
            m_fConnected = false;
            m_pObserver->OnDisconnected();
        }
    }
    bool IsConnected() const override { return m_fConnected; }
    bool Send(char const* p, unsigned long n) override
    {
        m_Written.insert(m_Written.end(), p, p + n);
        return !m_fFailWrites;
    }
    void Up()
    {
        m_fConnected = true;
        m_pObserver->OnConnected();
    }

    CObserver* m_pObserver = nullptr;
    int m_iConnects = 0;
    int m_iDisconnects = 0;
    bool m_fConnected = false;
    bool m_fFailWrites = false;
    TBytes m_Written;
    std::string m_sHost;
    unsigned short m_uiPort = 0;

    static inline CFakeTerminal* ms_pLast = nullptr;
    static std::unique_ptr<CTCPTermFE> Make(std::string const& sHost, unsigned short uiPort)
    {
        auto p = std::make_unique<CFakeTerminal>();
        p->m_sHost = sHost;
        p->m_uiPort = uiPort;
        ms_pLast = p.get();
        return p;
    }
};

struct SNamedPhysical : CScriptedPhysical
{
    SNamedPhysical(bool fLocal) : CScriptedPhysical(true, true), m_fLocal(fLocal) {}
    bool IsLocal() const override { return m_fLocal; }
    std::string GetInstAddr() const override { return "127.0.0.1"; }
    bool m_fLocal;
};

struct STerminalFactory
{
    STerminalFactory() { CTCPTermFE::SetFactory(&CFakeTerminal::Make); }
    ~STerminalFactory() { CTCPTermFE::SetFactory(nullptr); }
};
} // namespace

TEST(TransportTerminal, NoTerminalWithoutAFactoryOrOnALocalMedium)
{
    CFakeClock clock;
    SNamedPhysical phys(false);
    CCommDataLink link(&phys);
    CRecordingChannel channel(&link, 1);
    EXPECT_FALSE(channel.HasTerminal());

    STerminalFactory factory;
    SNamedPhysical local(true);
    CCommDataLink localLink(&local);
    CRecordingChannel localChannel(&localLink, 1);
    EXPECT_FALSE(localChannel.HasTerminal());
}

TEST(TransportTerminal, ConnectedTerminalCarriesWholeMessages)
{
    CFakeClock clock;
    STerminalFactory factory;
    SNamedPhysical phys(false);
    CCommDataLink link(&phys);
    CRecordingChannel channel(&link, 3);
    CFakeTerminal& term = *CFakeTerminal::ms_pLast;
    EXPECT_EQ(term.m_sHost, "127.0.0.1");
    EXPECT_EQ(term.m_uiPort, 51003);
    EXPECT_EQ(term.m_iConnects, 1); // the connect flag connects at once
    channel.Connect();
    EXPECT_EQ(term.m_iConnects, 1); // asked only once

    term.Up();
    EXPECT_TRUE(link.IsSocketCom());
    channel.Send(7, {1, 2, 3});
    EXPECT_EQ(term.m_Written, (TBytes{7, 3, 0, 0, 0, 1, 2, 3}));
    ASSERT_EQ(channel.m_aSent.size(), 1u);
    EXPECT_TRUE(phys.m_aSent.empty());

    // Two messages, split across reads anywhere.
    TBytes const stream = {5, 2, 0, 0, 0, 'h', 'i', 6, 0, 0, 0, 0, 9, 1, 0, 0, 0, 'z'};
    term.m_pObserver->OnData(reinterpret_cast<char const*>(stream.data()), 3);
    term.m_pObserver->OnData(reinterpret_cast<char const*>(stream.data()) + 3, 10);
    term.m_pObserver->OnData(reinterpret_cast<char const*>(stream.data()) + 13, 5);
    ASSERT_EQ(channel.m_aReceived.size(), 3u);
    EXPECT_EQ(channel.m_aReceived[0].m_Data, (TBytes{'h', 'i'}));
    EXPECT_EQ(channel.m_aReceived[1].m_ubID, 6);
    EXPECT_TRUE(channel.m_aReceived[1].m_Data.empty());
    EXPECT_EQ(channel.m_aReceived[2].m_Data, (TBytes{'z'}));

    // A failed write resets the link, which reconnects the terminal.
    term.m_fFailWrites = true;
    channel.Send(8, {4});
    EXPECT_EQ(term.m_iDisconnects, 1);
    EXPECT_EQ(term.m_iConnects, 2);
    EXPECT_FALSE(channel.IsTerminalConnected());
}

TEST(TransportTerminal, WithoutTheConnectFlagTheTerminalWaitsForTheLink)
{
    CFakeClock clock;
    STerminalFactory factory;
    SNamedPhysical phys(false);
    CCommDataLink link(&phys);
    struct SStartup : CCommTransport
    {
        SStartup(CCommDataLink* p) : CCommTransport(p, 0, false) {}
    } startup(&link);
    CFakeTerminal& term = *CFakeTerminal::ms_pLast;
    EXPECT_EQ(term.m_iConnects, 0);
    link.Connected();
    EXPECT_EQ(term.m_iConnects, 1);
}

TEST(Transport, FragmentItsProducerCannotSupplyGoesAsZeros)
{
    struct SPlain : CCommTransport
    {
        using CCommTransport::CCommTransport;
        void MessageSent(unsigned char, char const*, unsigned long ul) override { m_ulSent = ul; }
        unsigned long m_ulSent = 0;
    };
    CFakeClock clock;
    CScriptedPhysical phys(true, true);
    CCommDataLink link(&phys);
    SPlain channel(&link, 2, true);
    channel.SendMessage(3, nullptr, 10); // produced on demand; the default gives nothing
    while (phys.Complete())
    {
    }
    ASSERT_EQ(phys.m_aSent.size(), 1u);
    EXPECT_EQ(phys.m_aSent[0], (TBytes{0, 0, 0x1E, 0x08, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(channel.m_ulSent, 10u);
}
