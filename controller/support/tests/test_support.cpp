/*
 * Checks the string, event group and interval timer classes through their public calls. The string
 * cases pin down when copies share a buffer and how null, empty and overlapping input behave. The
 * event group cases set flag bits directly or through a pipe reader that acts as the group's wait
 * handler. Cases in which time passes first put a CFakeClock on the stack, so waits advance
 * simulated milliseconds and the expected times can be exact.
 */
#include "eventgroup.h"
#include "linkharness.h"
#include "str.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

using NLinkTest::CFakeClock;

TEST(ControllerStr, CopiesShareUntilOneChanges)
{
    CStr a = "abc";
    CStr b = a;
    EXPECT_TRUE(a.SharesBufferWith(b));
    // The append must give b a buffer of its own first; writing into the shared one would change a
    // as well.
    b.Append('d');
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "abcd");
    EXPECT_FALSE(a.SharesBufferWith(b));
    CStr c = a;
    c.ConvertToLower();
    // A write through the raw pointer must reach c alone, although c began as a copy of a.
    c.GetUnsafeStringPtr()[0] = 'X';
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(c, "Xbc");
}

TEST(ControllerStr, EditingOperations)
{
    CStr s;
    EXPECT_STREQ(s.GetStringPtr(), "");
    s.SetString(static_cast<char const*>(nullptr));
    EXPECT_TRUE(s.IsEmpty());
    s.Append("hello world", nullptr);
    s.Append(" ");
    char const* pszTail = "tail";
    // The second pointer is one past the last character taken, so this adds "ta"; a null end, as
    // in the first Append, takes the whole string.
    s.Append(pszTail, pszTail + 2);
    s.Append(pszTail + 2, pszTail); // end before begin: nothing
    s.Append(static_cast<char const*>(nullptr));
    EXPECT_EQ(s, "hello world ta");
    EXPECT_EQ(s.Find('o'), 4);
    EXPECT_EQ(s.Find('o', 5), 7);
    EXPECT_EQ(CStr("abc").Find('c', 5), -1);
    // Source and target are the same buffer, so growing it must not lose the text still to be
    // copied.
    s.Append(s); // itself
    EXPECT_EQ(s, "hello world tahello world ta");

    CStr blank = "  \t";
    EXPECT_TRUE(blank.IsBlank());
    EXPECT_FALSE(CStr(" x").IsBlank());

    unsigned int const uiCapacity = s.GetCapacity();
    s.Erase();
    EXPECT_EQ(s, "");
    EXPECT_EQ(s.GetCapacity(), uiCapacity); // an own buffer keeps its room
    CStr shared = "xyz";
    CStr other = shared;
    // The text is still shared here, so Erase gives up the share, leaving capacity 0, and must not
    // clear what the other string sees.
    other.Erase();
    EXPECT_EQ(other.GetCapacity(), 0u);
    EXPECT_EQ(shared, "xyz");

    // Filled with z so that a missing terminator would show.
    char acBuf[8] = "zzzzzzz";
    CStr().CopyToBuf(acBuf);
    EXPECT_EQ(acBuf[0], '\0');
    CStr("ab").CopyToBuf(acBuf);
    EXPECT_STREQ(acBuf, "ab");
    CStr("ab").CopyToBuf(nullptr);

    CStr sized = "keep";
    sized.SetSize(100);
    EXPECT_EQ(sized, "");
    EXPECT_GE(sized.GetCapacity(), 100u);
}

TEST(ControllerStr, ComparisonsTreatNullAsEmpty)
{
    CStr const empty;
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE("" == empty);
    EXPECT_FALSE(empty != "");
    EXPECT_FALSE(empty < "");
    EXPECT_TRUE(empty <= "");
    EXPECT_FALSE(empty > "");
    EXPECT_TRUE(empty >= "");
    EXPECT_TRUE(empty == CStr(""));
    EXPECT_TRUE(empty == static_cast<char const*>(nullptr));

    CStr const abc = "abc";
    EXPECT_LT(abc.Compare("abd"), 0);
    // The 1 skips the first character of the argument, which leaves "abc".
    EXPECT_EQ(abc.Compare("xabc", 1), 0);
    EXPECT_EQ(abc.CompareNoCase("ABC"), 0);
    EXPECT_EQ(abc.Compare(static_cast<char const*>(nullptr)), -1);
    EXPECT_TRUE(abc < CStr("abd"));
    EXPECT_TRUE("abb" < abc);
    EXPECT_EQ(abc + "de", "abcde");
    EXPECT_EQ("x" + abc, "xabc");
    EXPECT_EQ(abc + abc, "abcabc");
}

namespace
{
// Waits for bytes on a pipe, as a control process reads its key pipe: each byte sets
// its value as an event bit. Time passes on the fake clock.
class CPipeWaiter : public CEventGroupArmImp
{
public:
    CPipeWaiter(CEventGroup& group) : m_Group(group)
    {
        // With O_NONBLOCK, read fails at once on an empty pipe and WaitHandleEvents can report a
        // timeout; a blocking read would hang the test.
        if (pipe(m_aiPipe) == 0)
            fcntl(m_aiPipe[0], F_SETFL, O_NONBLOCK);
    }
    ~CPipeWaiter() override
    {
        close(m_aiPipe[0]);
        close(m_aiPipe[1]);
    }
    // ASSERT_EQ returns from the enclosing function on failure, so this has to stay void.
    void Send(unsigned char ub) { ASSERT_EQ(write(m_aiPipe[1], &ub, 1), 1); }
    bool WaitHandleEvents(unsigned long ulMs) override
    {
        m_aulAsked.push_back(ulMs);
        unsigned char ub = 0;
        if (read(m_aiPipe[0], &ub, 1) == 1)
        {
            // A byte costs 10 ms, so the time left for the next wait visibly shrinks.
            CFakeClock::Advance(10);
            m_Group.Set(ub);
            return true;
        }
        CFakeClock::Advance(static_cast<std::uint32_t>(ulMs));
        return false;
    }
    // The timeouts asked for, in call order, which show how often and how long the group waited.
    std::vector<unsigned long> m_aulAsked;

private:
    CEventGroup& m_Group;
    int m_aiPipe[2] = {-1, -1};
};
} // namespace

TEST(EventGroup, BitsAlreadySetReturnAtOnceAndOnlyThoseAreCleared)
{
    CSemaphore semaphore;
    CEventGroup group(semaphore);
    // 0x0B is binary 1011 and the mask 0x06 is 0110, so only 0x02 matches and 0x09 stays set.
    group.Set(0x0B);
    unsigned long ulFound = 0;
    EXPECT_TRUE(group.RetrieveMS(0x06, &ulFound, 1000));
    EXPECT_EQ(ulFound, 0x02u);
    EXPECT_EQ(group.Flags(), 0x09u);
}

TEST(EventGroup, WithoutHandlerAndBitsItReturnsFalseAtOnce)
{
    CSemaphore semaphore;
    CEventGroup group(semaphore);
    // Starts nonzero to show that a failed wait writes 0.
    unsigned long ulFound = 7;
    EXPECT_FALSE(group.RetrieveMS(0x01, &ulFound, 0xFFFFFFFF));
    EXPECT_EQ(ulFound, 0u);
    EXPECT_FALSE(group.WaitHandleEvents(10));
}

TEST(EventGroup, WaitIsDelegatedToAPipeReader)
{
    CFakeClock clock;
    CSemaphore semaphore;
    CEventGroup group(semaphore);
    CPipeWaiter waiter(group);
    group.SetHandler(&waiter);

    waiter.Send(0x10); // not wanted: the wait goes on with the time left
    waiter.Send(0x04);
    unsigned long ulFound = 0;
    EXPECT_TRUE(group.RetrieveMS(0x04, &ulFound, 500));
    EXPECT_EQ(ulFound, 0x04u);
    EXPECT_EQ(waiter.m_aulAsked, (std::vector<unsigned long>{500, 490}));
    EXPECT_EQ(group.Flags(), 0x10u);

    waiter.m_aulAsked.clear();
    EXPECT_FALSE(group.RetrieveMS(0x04, &ulFound, 300)); // nothing comes
    EXPECT_EQ(waiter.m_aulAsked, std::vector<unsigned long>{300});
}

TEST(IntervalTimer, ExpiresAfterItsTotalAndRestarts)
{
    CFakeClock clock;
    // The total is 10000 ms in steps of 1000 ms, so IsExpired stays false up to 9000 and turns
    // true after the tenth sleep.
    CTimer timer(10, 1, 0);
    int iSteps = 0;
    while (!timer.IsExpired())
    {
        timer.Sleep();
        ++iSteps;
    }
    EXPECT_EQ(iSteps, 10);
    EXPECT_EQ(timer.ElapsedSteps(), 0u); // restarted
    EXPECT_EQ(timer.Elapsed(), 0u);
    timer.Sleep();
    EXPECT_EQ(timer.ElapsedSteps(), 1000u);
    EXPECT_FALSE(timer.IsExpired());
}

TEST(IntervalTimer, ShortWaitsRunOnTheTimeBase)
{
    CFakeClock clock(0);
    CTimer::BusyWaitMs(3);
    EXPECT_EQ(CFakeClock::Now(), 3u);
    // A thousand waits of 1 microsecond must add up to 1 ms, taking the clock from 3 to 4, so
    // parts of a millisecond may not be dropped.
    for (int i = 0; i < 1000; ++i)
        CTimer::BusyWaitUs(1);
    EXPECT_EQ(CFakeClock::Now(), 4u);
    CTimer::SleepFor(0.25);
    EXPECT_EQ(CFakeClock::Now(), 254u);
}
