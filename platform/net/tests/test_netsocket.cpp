// Socket readiness as window messages on loopback: what a connection's life posts, that read
// and write are told once until the program reads or meets a full socket, that a refusal
// comes with the connect event, and that messages of a closed socket are dropped.
#include "loopback.h"
#include "netsocket.h"
#include "socketwnd.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace
{
using NSocket::eEvClose;
using NSocket::eEvConnect;
using NSocket::eEvRead;
using NSocket::eEvWrite;
using TEvents = std::vector<std::pair<unsigned int, int>>;

// Records event and error in order of arrival, so a test can compare the whole sequence.
class CRecorder : public CSocketWindow
{
public:
    explicit CRecorder(CWinModel& model) : CSocketWindow(model, L"TestSockets", L"") {}
    TEvents m_events;

protected:
    bool OnSocketMessage(unsigned int uMsg, int, unsigned int uEvent, int iError) override
    {
        if (uMsg != eMsg)
            return false;
        m_events.emplace_back(uEvent, iError);
        return true;
    }

public:
    static constexpr unsigned int eMsg = 1200;
};

class CNetSocketTest : public testing::Test
{
protected:
    // Runs before the members are destroyed, so Close can still take the socket off a living
    // model.
    ~CNetSocketTest() override
    {
        if (m_iSocket >= 0)
            NSocket::Close(m_iSocket);
    }
    void Open()
    {
        int iError = 0;
        m_iSocket = NSocket::OpenTcp(iError);
        ASSERT_GE(m_iSocket, 0);
        ASSERT_TRUE(m_window.Select(m_iSocket, CRecorder::eMsg,
                                    eEvRead | eEvWrite | eEvConnect | eEvClose));
    }
    bool PumpUntilEvents(std::size_t n)
    {
        return NLoopback::PumpUntil(m_model, [&] { return m_window.m_events.size() >= n; });
    }

    CWinModel m_model;
    // Declared after m_model so that it is built later and destroyed first; its destructor still
    // uses the model.
    CRecorder m_window{m_model};
    int m_iSocket = -1;
};

TEST(ParseIPv4, TakesOnlyFourDecimalParts)
{
    struct SCase
    {
        char const* m_psz;
        bool m_fOk;
        std::uint32_t m_ul;
    } const cases[] = {
        {"192.168.77.101", true, 0xC0A84D65u},
        {"0.0.0.0", true, 0},
        {"255.255.255.255", true, 0xFFFFFFFFu},
        {"127.000.0.1", true, 0x7F000001u},
        {"256.1.1.1", false, 0},
        {"1.2.3", false, 0},
        {"1.2.3.4.5", false, 0},
        {"1.2.3.4 ", false, 0},
        {"", false, 0},
        {"a.b.c.d", false, 0},
        {"1..2.3", false, 0},
        {"1.2.3.0004", false, 0},
        {"-1.2.3.4", false, 0},
    };
    for (SCase const& c : cases)
    {
        std::uint32_t ul = 0;
        EXPECT_EQ(NSocket::ParseIPv4(c.m_psz, ul), c.m_fOk) << c.m_psz;
        // For refused input this checks that ul kept the 0 it started with.
        EXPECT_EQ(ul, c.m_ul) << c.m_psz;
    }
}

// Follows one connection through five events, with two bytes left unread on purpose at the points
// where a repeated read or an early close could slip in.
TEST_F(CNetSocketTest, ConnectionTellsConnectWriteReadOnceAndCloseAfterTheData)
{
    NLoopback::CSocket const listener = NLoopback::Tcp(true);
    Open();
    EXPECT_EQ(NSocket::Connect(m_iSocket, 0x7F000001u, listener.Port()), EWOULDBLOCK);
    // The system completes the handshake for a listening socket by itself, so this works before
    // the first Poll.
    NLoopback::CSocket const peer = NLoopback::Accept(listener);
    ASSERT_TRUE(PumpUntilEvents(2));
    EXPECT_EQ(m_window.m_events, (TEvents{{eEvConnect, 0}, {eEvWrite, 0}}));

    ASSERT_TRUE(NLoopback::SendAll(peer, "ab"));
    ASSERT_TRUE(PumpUntilEvents(3));
    ASSERT_TRUE(NLoopback::SendAll(peer, "cd"));
    // Four bytes wait now, but the read event is disarmed, so this round must post nothing.
    NSocket::Poll(50);
    m_model.PumpMessages();
    EXPECT_EQ(m_window.m_events.size(), 3u) << "read is told once until the program reads";

    char ac[2];
    int iError = 0;
    // Takes 2 of the 4 bytes and arms the event again; the 2 left over cause the fourth event.
    EXPECT_EQ(NSocket::Recv(m_iSocket, ac, 2, iError), 2);
    ASSERT_TRUE(PumpUntilEvents(4)) << "the rest is told again";
    ::shutdown(peer.Fd(), SHUT_WR);
    // Poll sees the hang-up here, but BytesWaiting still reports 2, so it does not end the socket.
    NSocket::Poll(50);
    m_model.PumpMessages();
    EXPECT_EQ(m_window.m_events.size(), 4u) << "no close while data waits";
    EXPECT_EQ(NSocket::Recv(m_iSocket, ac, 2, iError), 2);
    // With the count at 0 the same hang-up now becomes the close event.
    ASSERT_TRUE(PumpUntilEvents(5));
    EXPECT_EQ(m_window.m_events,
              (TEvents{{eEvConnect, 0}, {eEvWrite, 0}, {eEvRead, 0}, {eEvRead, 0}, {eEvClose, 0}}));
}

TEST_F(CNetSocketTest, RefusalComesWithTheConnectEventOnly)
{
    // Bound but not listening: the port stays taken, so no other program can answer on it, and
    // connections are refused.
    NLoopback::CSocket const closed = NLoopback::Tcp(false);
    Open();
    EXPECT_EQ(NSocket::Connect(m_iSocket, 0x7F000001u, closed.Port()), EWOULDBLOCK);
    ASSERT_TRUE(PumpUntilEvents(1));
    // One more round shows that neither a write nor a close follows a failed connect.
    NSocket::Poll(50);
    m_model.PumpMessages();
    EXPECT_EQ(m_window.m_events, (TEvents{{eEvConnect, ECONNREFUSED}}));
}

// Leaves messages in the queue across a Close, then opens another socket that may get the same
// number.
TEST_F(CNetSocketTest, MessagesOfAClosedSocketAreDropped)
{
    NLoopback::CSocket const listener = NLoopback::Tcp(true);
    Open();
    NSocket::Connect(m_iSocket, 0x7F000001u, listener.Port());
    NLoopback::CSocket const peer = NLoopback::Accept(listener);
    // Polls without pumping, so the connect message is posted but not yet delivered.
    for (int i = 0; i < 500 && m_model.GetQueueLength() == 0; ++i)
        NSocket::Poll(10);
    ASSERT_GT(m_model.GetQueueLength(), 0u);
    NSocket::Close(m_iSocket);
    // A new socket may take the same number; the old one's messages still find nothing.
    int iError = 0;
    m_iSocket = NSocket::OpenTcp(iError);
    // The new socket is selected but never connected, so Poll would not watch it and whatever the
    // window recorded could only come from the old one. If the number is reused, the generation
    // alone tells the two apart.
    m_window.Select(m_iSocket, CRecorder::eMsg, eEvRead | eEvConnect);
    m_model.PumpMessages();
    EXPECT_TRUE(m_window.m_events.empty());
}
} // namespace
