// The key pipe queue over a real pipe kept small, whose reader the test plays: order across
// partial writes, whole-or-nothing refusal at the cap, and a reader that went away.
#include "keypipequeue.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace
{
// The reader is the test: its end is non-blocking, and the pipe holds one page only, so
// that a message of a few kilobytes goes out in parts.
class KeyPipeQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        int ai[2];
        ASSERT_EQ(::pipe2(ai, O_CLOEXEC), 0);
        m_iRead = ai[0];
        m_iWrite = ai[1];
        ::fcntl(m_iRead, F_SETFL, O_NONBLOCK);
        m_nPipe = static_cast<std::size_t>(::fcntl(m_iWrite, F_SETPIPE_SZ, 4096));
        ASSERT_GE(m_nPipe, 4096u);
        struct sigaction sIgnore
        {
        };
        sIgnore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &sIgnore, &m_sOldPipe);
    }
    void TearDown() override
    {
        ::sigaction(SIGPIPE, &m_sOldPipe, nullptr);
        for (int fd : {m_iRead, m_iWrite})
            if (fd >= 0)
                ::close(fd);
    }
    std::string Read(std::size_t nMax = 1 << 20)
    {
        std::string s;
        char ach[512];
        while (s.size() < nMax)
        {
            ssize_t const n = ::read(m_iRead, ach, std::min(sizeof(ach), nMax - s.size()));
            if (n <= 0)
                break;
            s.append(ach, static_cast<std::size_t>(n));
        }
        return s;
    }

    int m_iRead = -1;
    int m_iWrite = -1;
    std::size_t m_nPipe = 0;
    struct sigaction m_sOldPipe
    {
    };
};

TEST_F(KeyPipeQueue, MessagesLeaveInOrderWhateverThePipeTakesAtATime)
{
    CKeyPipeQueue queue(m_iWrite);
    EXPECT_NE(::fcntl(m_iWrite, F_GETFL) & O_NONBLOCK, 0) << "the loop must never wait on it";
    std::string const sBig(3 * m_nPipe + 17, 'p');
    std::string sExpected = "k";
    ASSERT_TRUE(queue.Push("k", 1));
    ASSERT_TRUE(queue.Push({{"\x95\x00", 2}, {sBig.data(), sBig.size()}}));
    sExpected += std::string("\x95\x00", 2) + sBig;
    EXPECT_TRUE(queue.HasPending()) << "more than the pipe holds";
    for (char ch : std::string("abc"))
    {
        ASSERT_TRUE(queue.Push(&ch, 1));
        sExpected += ch;
    }

    fd_set set;
    FD_ZERO(&set);
    queue.InitFDSet(&set);
    EXPECT_TRUE(FD_ISSET(m_iWrite, &set));
    EXPECT_EQ(queue.MaxFD(-1), m_iWrite);

    // A slow reader: a little at a time, the queue drained between the reads.
    std::string sRead;
    for (int i = 0; i < 1000 && sRead.size() < sExpected.size(); ++i)
    {
        sRead += Read(777);
        FD_ZERO(&set);
        queue.InitFDSet(&set);
        queue.CheckFDActivity(&set);
    }
    EXPECT_EQ(sRead, sExpected);
    EXPECT_FALSE(queue.HasPending());
    FD_ZERO(&set);
    queue.InitFDSet(&set);
    EXPECT_FALSE(FD_ISSET(m_iWrite, &set)) << "an empty queue is not selected";
    EXPECT_EQ(queue.MaxFD(-1), -1);
}

TEST_F(KeyPipeQueue, AtTheCapAMessageIsRefusedWholeAndLaterOnesThatFitStillGo)
{
    CKeyPipeQueue queue(m_iWrite, 100);
    std::string const sFill(m_nPipe, 'f');
    ASSERT_EQ(::write(m_iWrite, sFill.data(), sFill.size()), static_cast<ssize_t>(m_nPipe));
    // The pipe is full: what follows waits in the queue.
    EXPECT_TRUE(queue.Push(std::string(60, 'a').data(), 60));
    EXPECT_FALSE(queue.Push(std::string(50, 'b').data(), 50)) << "60 + 50 is past 100";
    EXPECT_TRUE(queue.Push(std::string(40, 'c').data(), 40));
    EXPECT_EQ(queue.Pending(), 100u);
    EXPECT_FALSE(queue.Push("d", 1));
    EXPECT_FALSE(queue.Push(std::string(101, 'e').data(), 101));

    std::string sRead;
    for (int i = 0; i < 100 && sRead.size() < m_nPipe + 100; ++i)
    {
        sRead += Read();
        queue.Drain();
    }
    EXPECT_EQ(sRead, sFill + std::string(60, 'a') + std::string(40, 'c'));
}

TEST_F(KeyPipeQueue, AGoneReaderDropsTheQueueAndRefusesWhatFollows)
{
    CKeyPipeQueue queue(m_iWrite);
    std::string const sBig(2 * m_nPipe, 'x');
    ASSERT_TRUE(queue.Push(sBig.data(), sBig.size()));
    ASSERT_TRUE(queue.HasPending());
    ::close(m_iRead);
    m_iRead = -1;
    queue.Drain();
    EXPECT_TRUE(queue.IsBroken());
    EXPECT_FALSE(queue.HasPending());
    EXPECT_FALSE(queue.Push("k", 1));

    CKeyPipeQueue none;
    EXPECT_FALSE(none.Push("k", 1)) << "no pipe yet";
}
} // namespace
