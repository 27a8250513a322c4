// Demo mode's local physical layer: message numbers, deliveries through the window queue,
// cut packets, withdrawn sends, a receiver without free buffers, and the endpoints of the
// simulated instrument on the far side.
#include "commphysicallocal.h"
#include "demophysical4170.h"
#include "localdelivery.h"
#include "localrig.h"
#include "simulatestartuparm.h"
#include "winsubclass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using NLinkTest::TBytes;

namespace
{
// What a medium tells the layer above; packets are kept (buffers held) unless told to free.
class CEndEvents : public CCommPhysicalEvH
{
public:
    // Registers itself on construction, so the layer passed in must already exist and the events
    // object has to be declared after it, as SPair does.
    explicit CEndEvents(CCommPhysical* p) : CCommPhysicalEvH(p) { Register(); }
    void DataSent() override { m_aEvents.push_back("sent"); }
    void DataAvailable() override
    {
        // Noted before any buffer is freed, so a packet that stays held still counts as an
        // "available" event.
        m_aEvents.push_back("available");
        if (m_fFree)
            Take();
    }
    // The oldest packet held, into m_aPackets; its buffer is freed.
    void Take()
    {
        // Pointer and size are read and the bytes copied before FreePacket(), because the buffer
        // is the layer's and may be filled again once it is given back.
        char const* p = m_pPhysical->GetPacketBuff();
        m_aPackets.emplace_back(p, p + m_pPhysical->GetPacketSize());
        m_pPhysical->FreePacket();
    }
    void Connected() override {}
    void Disconnected() override {}

    // With false, each packet keeps its receive buffer until a test calls Take(); that is how the
    // buffers are made to run out.
    bool m_fFree = true;
    std::vector<TBytes> m_aPackets;
    std::vector<std::string> m_aEvents;
};

// Two bare ends joined to each other, each with its events.
struct SPair : SLocalLoop
{
    // m_A receives the address of m_B before m_B is constructed, so the constructor may keep that
    // pointer but not use it. The events come last because they register with finished ends.
    SPair() : m_A(&m_B), m_B(&m_A), m_AEvents(&m_A), m_BEvents(&m_B) {}
    CCommPhysicalLocalBase m_A;
    CCommPhysicalLocalBase m_B;
    CEndEvents m_AEvents;
    CEndEvents m_BEvents;
};

// Byte i is i * k + 1, cut to eight bits: Pattern(4, 3) gives 1, 4, 7, 10. A different k for each
// part makes swapped or misplaced parts visible in a comparison.
TBytes Pattern(std::size_t n, unsigned k)
{
    TBytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i * k + 1);
    return bytes;
}

// For an empty vector data() may be null, so a part of length 0 can reach Send() with a null
// pointer.
char const* Chars(TBytes const& b)
{
    return reinterpret_cast<char const*>(b.data());
}
} // namespace

TEST(CommPhysicalLocal, EndsTakeTheLowestFreeMessageNumberAndTheirOwnIds)
{
    auto pFirst = std::make_unique<CCommPhysicalLocalBase>(nullptr);
    auto pSecond = std::make_unique<CCommPhysicalLocalBase>(nullptr);
    EXPECT_EQ(pFirst->GetMessageNumber(), 1524u);
    EXPECT_EQ(pSecond->GetMessageNumber(), 1525u);
    std::uint32_t const uiFirstId = pFirst->GetId();
    // Gives 1524 back while pSecond still holds 1525, so the next end has to fill the gap and not
    // continue at 1526.
    pFirst.reset();
    CCommPhysicalLocalBase third(nullptr);
    EXPECT_EQ(third.GetMessageNumber(), 1524u);
    // The number comes back; the id does not, so a delivery of the old end finds nobody.
    EXPECT_NE(third.GetId(), uiFirstId);
    EXPECT_EQ(CCommPhysicalLocalBase::FromId(uiFirstId), nullptr);
    EXPECT_EQ(CCommPhysicalLocalBase::FromId(third.GetId()), &third);
}

TEST(CommPhysicalLocal, AnEndBeyondThePoolIsNotUsableAndNeverSends)
{
    SLocalLoop loop;
    std::vector<std::unique_ptr<CCommPhysicalLocal>> aLinks;
    // Each link takes two numbers, one for each of its ends. Ten links use up 1524 to 1543, and
    // the far end of the last one holds 1543.
    for (int i = 0; i < 10; ++i)
    {
        aLinks.push_back(std::make_unique<CCommPhysicalLocal>());
        EXPECT_TRUE(aLinks.back()->IsUsable());
    }
    EXPECT_EQ(aLinks.back()->GetFarEnd().GetMessageNumber(), 1543u);

    // The eleventh link finds no number left. Both of its ends then report 3068, which lies
    // outside the range and is not unique, so IsUsable() is what tells such a link apart.
    CCommPhysicalLocal beyond;
    EXPECT_FALSE(beyond.IsUsable());
    EXPECT_EQ(beyond.GetMessageNumber(), 3068u);
    EXPECT_EQ(beyond.GetFarEnd().GetMessageNumber(), 3068u);
    CEndEvents events(&beyond);
    TBytes const packet = Pattern(8, 3);
    beyond.Send(Chars(packet), 8, nullptr, 0, nullptr, 0);
    loop.RunFor(10);
    // Sending on an unusable link is silent: there is no "sent" event, and nothing is left in the
    // window queue.
    EXPECT_TRUE(events.m_aEvents.empty());
    EXPECT_EQ(loop.m_Model.GetQueueLength(), 0u);

    // Numbers freed by a unit that went serve the next one.
    aLinks[3].reset();
    // The link at index 3 held 1524 + 2 * 3 = 1530 and 1531, and exactly this pair is handed out
    // again.
    CCommPhysicalLocal next;
    EXPECT_TRUE(next.IsUsable());
    EXPECT_EQ(next.GetMessageNumber(), 1530u);
    EXPECT_EQ(next.GetFarEnd().GetMessageNumber(), 1531u);
}

TEST(CommPhysicalLocal, PartsArriveJoinedAndCutAt1034Bytes)
{
    struct SCase
    {
        int n1, n2, n3;
        std::size_t uiExpected;
    };
    // The limit applies to the joined length, so the cut falls on the last parts: 4 + 1030 + 10 is
    // 1044 bytes, and the ten bytes of the third part are lost. In {1034, 0, 1} the single last
    // byte goes. Three empty parts still make one packet, of length 0.
    SCase const aCases[] = {
        {4, 1030, 10, 1034}, {4, 1030, 0, 1034}, {4, 100, 7, 111},
        {0, 0, 0, 0},        {1034, 0, 1, 1034}, {0, 0, 1034, 1034},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.n1) + "+" + std::to_string(c.n2) + "+" +
                     std::to_string(c.n3));
        SPair pair;
        TBytes const p1 = Pattern(static_cast<std::size_t>(c.n1), 3);
        TBytes const p2 = Pattern(static_cast<std::size_t>(c.n2), 5);
        TBytes const p3 = Pattern(static_cast<std::size_t>(c.n3), 7);
        pair.m_A.Send(Chars(p1), c.n1, Chars(p2), c.n2, Chars(p3), c.n3);
        // Never inside the call that sent it.
        EXPECT_TRUE(pair.m_BEvents.m_aPackets.empty());
        // Waits for the sender's event but then checks the receiver's packets, so the packet has
        // to be there by the time "sent" is reported.
        pair.RunUntil([&] { return !pair.m_AEvents.m_aEvents.empty(); }, 5);

        TBytes whole = p1;
        whole.insert(whole.end(), p2.begin(), p2.end());
        whole.insert(whole.end(), p3.begin(), p3.end());
        // The expected size is at most the sum of the parts, so this only cuts and never pads.
        whole.resize(c.uiExpected);
        ASSERT_EQ(pair.m_BEvents.m_aPackets.size(), 1u);
        EXPECT_EQ(pair.m_BEvents.m_aPackets[0], whole);
        EXPECT_EQ(pair.m_AEvents.m_aEvents, std::vector<std::string>{"sent"});
    }
}

TEST(CommPhysicalLocal, ResetSendBeforeDeliveryDropsThePacket)
{
    SPair pair;
    TBytes const first = Pattern(20, 3), second = Pattern(30, 5);
    pair.m_A.Send(Chars(first), 20, nullptr, 0, nullptr, 0);
    // The delivery is already posted at this point. When it arrives it must find nothing to hand
    // over, and the sender hears no "sent" for the withdrawn packet.
    pair.m_A.ResetSend();
    pair.RunFor(10);
    EXPECT_TRUE(pair.m_BEvents.m_aPackets.empty());
    EXPECT_TRUE(pair.m_AEvents.m_aEvents.empty());

    // The next packet arrives once, though two deliveries were posted for it.
    pair.m_A.Send(Chars(first), 20, nullptr, 0, nullptr, 0);
    pair.m_A.ResetSend();
    // A delivery message carries the sender's id and nothing about the packet. The one left from
    // the withdrawn send can therefore deliver this packet, and the other then finds nothing.
    pair.m_A.Send(Chars(second), 30, nullptr, 0, nullptr, 0);
    pair.RunFor(10);
    EXPECT_EQ(pair.m_BEvents.m_aPackets, std::vector<TBytes>{second});
    EXPECT_EQ(pair.m_AEvents.m_aEvents, std::vector<std::string>{"sent"});
}

TEST(CommPhysicalLocal, APacketWaitsForAFreeBufferAndIsThenDelivered)
{
    SPair pair;
    pair.m_BEvents.m_fFree = false;
    std::vector<TBytes> aPackets;
    // The bound is inclusive: one packet more than there are buffers. Packet ui has 10 + ui bytes
    // and its own step, so no two are alike and a wrong order shows.
    for (unsigned ui = 0; ui <= CCommPhysical::eNumBuffers; ++ui)
        aPackets.push_back(Pattern(10 + ui, ui + 1));
    for (unsigned ui = 0; ui < CCommPhysical::eNumBuffers; ++ui)
    {
        pair.m_A.Send(Chars(aPackets[ui]), static_cast<int>(aPackets[ui].size()), nullptr, 0,
                      nullptr, 0);
        // Lets each packet arrive before the next Send(), so that a send does not meet one still
        // under way.
        pair.RunFor(2);
    }
    ASSERT_EQ(pair.m_BEvents.m_aEvents.size(), CCommPhysical::eNumBuffers);

    TBytes const& last = aPackets.back();
    pair.m_A.Send(Chars(last), static_cast<int>(last.size()), nullptr, 0, nullptr, 0);
    pair.RunFor(20);
    // The packet stays with the sender while the receiver is full, and its "sent" event is held
    // back until it has really been delivered.
    EXPECT_TRUE(pair.m_A.IsWaitingForBuffer());
    EXPECT_EQ(pair.m_BEvents.m_aEvents.size(), CCommPhysical::eNumBuffers);
    EXPECT_EQ(pair.m_AEvents.m_aEvents.size(), CCommPhysical::eNumBuffers);

    pair.m_BEvents.Take();
    EXPECT_EQ(pair.m_BEvents.m_aEvents.size(), CCommPhysical::eNumBuffers); // not inside it
    pair.RunFor(2);
    EXPECT_FALSE(pair.m_A.IsWaitingForBuffer());
    EXPECT_EQ(pair.m_BEvents.m_aEvents.size(), CCommPhysical::eNumBuffers + 1);
    EXPECT_EQ(pair.m_AEvents.m_aEvents.size(), CCommPhysical::eNumBuffers + 1);
    // One packet more than the number of buffers was delivered and one was taken above, so the
    // buffers are full again and take exactly this many calls to empty.
    for (unsigned ui = 0; ui < CCommPhysical::eNumBuffers; ++ui)
        pair.m_BEvents.Take();
    EXPECT_EQ(pair.m_BEvents.m_aPackets, aPackets);
}

TEST(CommPhysicalLocal, ADeliveryForAnEndThatWentFindsNobody)
{
    SLocalLoop loop;
    CCommPhysicalLocalBase receiver(nullptr);
    CEndEvents events(&receiver);
    auto pSender = std::make_unique<CCommPhysicalLocalBase>(&receiver);
    TBytes const packet = Pattern(12, 3);
    pSender->Send(Chars(packet), 12, nullptr, 0, nullptr, 0);
    // The receiver is still alive, yet it gets nothing: the posted message names the sender by id,
    // and that id no longer leads to an end.
    pSender.reset();
    loop.RunFor(5);
    EXPECT_TRUE(events.m_aPackets.empty());
}

TEST(CommPhysicalLocal, DeliveriesGoThroughTheMainWindowOnceItHandsThemOn)
{
    // The main window's procedure as the frame passes these messages on.
    class CMain : public CSubclassWnd
    {
    protected:
        TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
        {
            // A message that Deliver() accepts is finished here; the others must still reach the
            // base class, or the window would lose its normal handling.
            if (NLocalDelivery::Deliver(msg.m_uMsg, msg.m_wParam, msg.m_lParam))
                return 0;
            return CSubclassWnd::WindowProc(wnd, msg, next);
        }
    };
    for (bool fMain : {false, true})
    {
        SCOPED_TRACE(fMain ? "main window" : "own window");
        SPair pair;
        CMain main;
        SCreateParams params;
        params.m_uStyle = 0;
        ASSERT_TRUE(main.CreateWindow(pair.m_Model, params));
        if (fMain)
            NLocalDelivery::SetMainWindow(main.GetSafeHwnd());
        std::vector<SMessage> aPosted;
        pair.m_Model.AddMessageHook(
            [&](SMessageRecord const& r)
            {
                // Only posted messages are recorded, so a delivery that was sent directly would
                // leave aPosted empty and fail the count below.
                if (r.m_fPosted && NLocalDelivery::IsDeliveryMessage(r.m_msg.m_uMsg))
                    aPosted.push_back(r.m_msg);
            });
        TBytes const packet = Pattern(16, 3);
        pair.m_A.Send(Chars(packet), 16, nullptr, 0, nullptr, 0);
        pair.RunFor(3);
        // The main window is shared by all ends and outlives this pass, so it is cleared before
        // the first ASSERT below, which could leave the test early.
        NLocalDelivery::SetMainWindow(0);

        ASSERT_EQ(aPosted.size(), 1u);
        EXPECT_EQ(aPosted[0].m_uMsg, pair.m_A.GetMessageNumber());
        EXPECT_EQ(aPosted[0].m_wParam, 0u);
        EXPECT_EQ(aPosted[0].m_lParam, static_cast<TLParam>(pair.m_A.GetId()));
        // Only the target window differs between the two passes; message number, parameters and
        // delivered packet are the same.
        EXPECT_EQ(aPosted[0].m_hWnd == main.GetSafeHwnd(), fMain);
        EXPECT_EQ(pair.m_BEvents.m_aPackets, std::vector<TBytes>{packet});
    }
}

TEST(DemoPhysical4170, FarSideHoldsTheEndpointsOfItsModules)
{
    struct SCase
    {
        int iModules;
        int iChannels;
    };
    // The expected channels are four fixed ones plus one for each module, with at most six modules
    // counted: 3 modules give 7 channels, while 6 and 7 both give 10.
    for (SCase const c : {SCase{1, 5}, SCase{6, 10}, SCase{3, 7}, SCase{7, 10}})
    {
        SCOPED_TRACE(c.iModules);
        CDemoPhysical4170 demo(c.iModules);
        EXPECT_TRUE(demo.IsUsable());
        EXPECT_TRUE(demo.IsFast() && demo.IsReliable() && demo.IsLocal() && demo.IsConnected());
        for (int i = 0; i < CCommDataLink::eNumChannels; ++i)
        {
            CCommDataLinkChannel* const pChannel = demo.GetFarLink().GetChannel(i);
            EXPECT_EQ(pChannel != nullptr, i < c.iChannels) << "channel " << i;
            // GetEndpoint() is asked only for places below eNumPlaces. Where a place has no
            // channel, both calls have to return null.
            if (i < CDemoPhysical4170::eNumPlaces)
            {
                EXPECT_EQ(pChannel, demo.GetEndpoint(i)) << "channel " << i;
            }
        }
        EXPECT_EQ(demo.GetFarLink().GetChannel(0), demo.GetStartup());
        // Script channels are numbered from 0 but sit behind the four fixed places: with 3
        // modules, script channels 0 to 2 are endpoints 4 to 6.
        for (int i = 0; i < c.iChannels - 4; ++i)
            EXPECT_EQ(demo.GetScriptChannel(i), demo.GetEndpoint(4 + i));
    }
}
