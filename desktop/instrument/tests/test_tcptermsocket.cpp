// Terminal sockets against the test's own listeners on 127.0.0.1: message ids and their
// reuse, the port the transports' factory gives, data queued before the connection, reads
// of at most 64 KiB, and the growing pauses between refused attempts on the fake clock.
#include "loopback.h"
#include "tcptermsocket.h"

#include "winmodel.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::uint32_t s_ulNow = 0;
// Stands in for the millisecond clock: time moves only when a test changes s_ulNow, so pauses of
// up to a minute pass without waiting.
std::uint32_t FakeNow()
{
    return s_ulNow;
}

// Keeps each OnData call as a chunk of its own instead of joining them, so that a test can check
// the size of single reads.
struct SObserver : CTCPTermFE::CObserver
{
    void OnData(char const* p, unsigned long n) override { m_chunks.emplace_back(p, n); }
    void OnConnected() override { ++m_iConnected; }
    void OnDisconnected() override { ++m_iDisconnected; }
    std::vector<std::string> m_chunks;
    int m_iConnected = 0;
    int m_iDisconnected = 0;
};

class CTCPTermSocketTest : public testing::Test
{
protected:
    CTCPTermSocketTest()
    {
        s_ulNow = 5000;
        SetTimeSource(&FakeNow);
    }
    // The factory and the time source are global; left in place they would reach into the tests
    // that run later in the same process.
    ~CTCPTermSocketTest() override
    {
        CTCPTermFE::SetFactory(nullptr);
        SetTimeSource(nullptr);
    }
    // Moving the clock fires nothing by itself; the Tick after it lets the one-shots that have
    // come due run.
    void Advance(std::uint32_t ulMs)
    {
        s_ulNow += ulMs;
        CTimeOneShot::Tick();
    }
    bool Pump(std::function<bool()> const& fDone) { return NLoopback::PumpUntil(m_model, fDone); }

    CWinModel m_model;
    // Lives in the fixture, so it outlasts the sockets local to a test body, which are destroyed
    // first and never have to remove it.
    SObserver m_observer;
};

TEST_F(CTCPTermSocketTest, MessageIdsAreTheLowestFree)
{
    auto a = std::make_unique<CTCPTermSocket>("127.0.0.1", 1);
    auto b = std::make_unique<CTCPTermSocket>("127.0.0.1", 2);
    auto c = std::make_unique<CTCPTermSocket>("127.0.0.1", 3);
    EXPECT_EQ(a->GetMessageNumber(), 1144u);
    EXPECT_EQ(b->GetMessageNumber(), 1145u);
    EXPECT_EQ(c->GetMessageNumber(), 1146u);
    // Frees 1145 while 1144 and 1146 stay taken, so the next socket must fill the gap instead of
    // going on to 1147.
    b.reset();
    CTCPTermSocket d("127.0.0.1", 4);
    EXPECT_EQ(d.GetMessageNumber(), 1145u);

    std::vector<std::unique_ptr<CTCPTermSocket>> more;
    while (more.size() < CTCPTermSocket::eMessageCount)
        more.push_back(std::make_unique<CTCPTermSocket>("127.0.0.1", 5));
    EXPECT_EQ(more.back()->GetMessageNumber(), 1164u) << "every further one shares 1164";
}

TEST_F(CTCPTermSocketTest, FactoryPortIsTheBasePlusTheChannel)
{
    CTCPTermSocket::Install(42000);
    // The caller asks for 51000 plus the channel; the factory keeps the offset 3 and puts it on
    // the installed base, 42000 + 3 = 42003.
    std::unique_ptr<CTCPTermFE> const p = CTCPTermFE::GetFactory()("127.0.0.1", 51000 + 3);
    EXPECT_EQ(static_cast<CTCPTermSocket const&>(*p).GetPort(), 42003);
}

TEST_F(CTCPTermSocketTest, DataQueuedUnconnectedGoesOutOnAccept)
{
    NLoopback::CSocket const listener = NLoopback::Tcp(true);
    CTCPTermSocket term("127.0.0.1", listener.Port());
    term.AddObserver(&m_observer);
    EXPECT_TRUE(term.Send("queued ", 7));
    EXPECT_TRUE(term.Send("before", 6));
    EXPECT_EQ(term.GetQueuedBytes(), 13u);
    term.Connect();
    NLoopback::CSocket const peer = NLoopback::Accept(listener);
    ASSERT_GE(peer.Fd(), 0);
    ASSERT_TRUE(Pump([&] { return m_observer.m_iConnected == 1; }));
    EXPECT_EQ(NLoopback::ReceiveAll(peer, 13), "queued before");
    EXPECT_EQ(term.GetQueuedBytes(), 0u);

    // Declared after the terminal and so destroyed before it; without the RemoveObserver below,
    // the terminal would keep a dangling pointer.
    SObserver late;
    term.AddObserver(&late);
    EXPECT_EQ(late.m_iConnected, 1) << "a connected terminal tells a new observer at once";
    term.RemoveObserver(&late);
}

TEST_F(CTCPTermSocketTest, ReadTakesAtMost64KiB)
{
    NLoopback::CSocket const listener = NLoopback::Tcp(true);
    CTCPTermSocket term("127.0.0.1", listener.Port());
    term.AddObserver(&m_observer);
    term.Connect();
    NLoopback::CSocket const peer = NLoopback::Accept(listener);
    ASSERT_TRUE(Pump([&] { return m_observer.m_iConnected == 1; }));
    // More than two full reads (2 * 65536 = 131072), so at least three chunks must arrive. Steps
    // of 7 run through all 256 byte values, zero included, before the pattern repeats.
    std::string sData(150000, '\0');
    for (std::size_t i = 0; i < sData.size(); ++i)
        sData[i] = static_cast<char>(i * 7);
    ASSERT_TRUE(NLoopback::SendAll(peer, sData));
    std::string sGot;
    ASSERT_TRUE(Pump(
        [&]
        {
            // The predicate runs many times, so the text is rebuilt from all chunks on each call;
            // otherwise earlier chunks would be counted twice.
            sGot.clear();
            for (std::string const& s : m_observer.m_chunks)
                sGot += s;
            return sGot.size() == sData.size();
        }));
    EXPECT_EQ(sGot, sData);
    for (std::string const& s : m_observer.m_chunks)
        EXPECT_LE(s.size(), CTCPTermSocket::eMaxRead);
}

TEST_F(CTCPTermSocketTest, RefusalsAreRetriedWithGrowingPauses)
{
    NLoopback::CSocket const closed = NLoopback::Tcp(false);
    CTCPTermSocket term("127.0.0.1", closed.Port());
    term.AddObserver(&m_observer);
    term.Connect();
    // The pause doubles from 1000 ms; after 32000 it would be 64000 but is held at 60000, and the
    // second 60000 shows that it stays there.
    for (std::uint32_t ulPause : {1000u, 2000u, 4000u, 8000u, 16000u, 32000u, 60000u, 60000u})
    {
        ASSERT_TRUE(Pump([&] { return term.GetRetryPause() != 0; })) << ulPause;
        EXPECT_EQ(term.GetRetryPause(), ulPause);
        Advance(ulPause - 100);
        EXPECT_EQ(term.GetRetryPause(), ulPause) << "still waiting";
        Advance(100);
        // Checked before the next pump, while the new attempt's refusal has not yet been taken in
        // and set another pause.
        EXPECT_EQ(term.GetRetryPause(), 0u) << "trying again";
    }
    EXPECT_EQ(m_observer.m_iConnected, 0);
}
} // namespace
