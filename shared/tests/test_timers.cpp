#include "linkharness.h"
#include "tm1shot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using NLinkTest::CFakeClock;

namespace
{
struct SLog : CTimeOneShotEvH
{
    SLog(std::vector<std::string>& a, std::string s) : m_a(a), m_s(std::move(s)) {}
    void TimeExpired() override { m_a.push_back(m_s); }
    std::vector<std::string>& m_a;
    std::string m_s;
};

struct SIdOwner
{
    void TimeExpired(unsigned long ul) { m_a.push_back(ul); }
    std::vector<unsigned long> m_a;
};
} // namespace

TEST(Stopwatch, SuspendedTimeDoesNotCount)
{
    CFakeClock clock(5000);
    CTimeTimer timer;
    CFakeClock::Advance(1200);
    timer.Suspend();
    CFakeClock::Advance(5000);
    EXPECT_EQ(timer.Elapsed(), 1200u);
    timer.Suspend(); // a second pause changes nothing
    timer.Resume();
    CFakeClock::Advance(300);
    EXPECT_EQ(timer.Elapsed(), 1500u);
    timer.Resume();
    EXPECT_EQ(timer.Elapsed(), 1500u);
    timer.Reset();
    EXPECT_EQ(timer.Elapsed(), 0u);
}

TEST(Stopwatch, ElapsedAcrossTheWrapOfTheCounter)
{
    CFakeClock clock(0xFFFFFF00u);
    CTimeTimer timer;
    CFakeClock::Advance(0x200);
    EXPECT_EQ(timer.Elapsed(), 0x200u);
}

TEST(OneShot, FiresWhenDueAndNotBefore)
{
    CFakeClock clock;
    std::vector<std::string> log;
    SLog handler(log, "a");
    CTimeOneShot timer;
    timer.SetHandler(&handler);
    timer.Start(10);
    CFakeClock::Advance(9);
    CTimeOneShot::Tick();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(timer.IsRunning());
    CFakeClock::Advance(1);
    CTimeOneShot::Tick();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    EXPECT_FALSE(timer.IsRunning());
    CTimeOneShot::Tick();
    EXPECT_EQ(log.size(), 1u);
}

TEST(OneShot, EqualExpiriesFireInReverseOrderOfStarting)
{
    CFakeClock clock;
    std::vector<std::string> log;
    SLog h1(log, "first"), h2(log, "second"), h3(log, "third");
    CTimeOneShot t1, t2, t3;
    t1.SetHandler(&h1);
    t2.SetHandler(&h2);
    t3.SetHandler(&h3);
    t1.Start(5);
    t2.Start(5);
    t3.Start(3);
    CFakeClock::Advance(5);
    CTimeOneShot::Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "first"}));
}

TEST(OneShot, HandlerMayRestartItsTimerAndZeroFiresInTheSameTick)
{
    CFakeClock clock;
    struct SRestart : CTimeOneShotEvH
    {
        CTimeOneShot* m_p = nullptr;
        int m_i = 0;
        void TimeExpired() override
        {
            if (++m_i < 3)
                m_p->Start(0);
        }
    } handler;
    CTimeOneShot timer;
    handler.m_p = &timer;
    timer.SetHandler(&handler);
    timer.Start(0);
    CTimeOneShot::Tick();
    EXPECT_EQ(handler.m_i, 3);
    EXPECT_FALSE(timer.IsRunning());
}

TEST(OneShot, SuspendAndResumeKeepTheTimeLeft)
{
    CFakeClock clock;
    std::vector<std::string> log;
    SLog handler(log, "x");
    CTimeOneShot timer;
    timer.SetHandler(&handler);
    timer.Start(100);
    CFakeClock::Advance(30);
    timer.Suspend();
    EXPECT_EQ(timer.GetState(), CTimeOneShot::eSuspended);
    EXPECT_EQ(timer.GetInterval(), 70u);
    CFakeClock::Advance(1000);
    CTimeOneShot::Tick();
    EXPECT_TRUE(log.empty());
    timer.Resume();
    CFakeClock::Advance(69);
    CTimeOneShot::Tick();
    EXPECT_TRUE(log.empty());
    CFakeClock::Advance(1);
    CTimeOneShot::Tick();
    EXPECT_EQ(log.size(), 1u);
}

TEST(OneShot, SuspendAfterTheIntervalLeavesZero)
{
    CFakeClock clock;
    std::vector<std::string> log;
    SLog handler(log, "x");
    CTimeOneShot timer;
    timer.SetHandler(&handler);
    timer.Start(50);
    CFakeClock::Advance(80); // no Tick in between
    timer.Suspend();
    EXPECT_EQ(timer.GetInterval(), 0u);
    timer.Resume();
    CTimeOneShot::Tick();
    EXPECT_EQ(log.size(), 1u);
}

TEST(OneShot, ResumeAndSuspendOutsideTheirStatesChangeNothing)
{
    CFakeClock clock;
    CTimeOneShot timer;
    timer.Resume();
    EXPECT_EQ(timer.GetState(), CTimeOneShot::eStopped);
    timer.Suspend();
    EXPECT_EQ(timer.GetState(), CTimeOneShot::eStopped);
    timer.Start(40);
    timer.Resume();
    EXPECT_EQ(timer.GetState(), CTimeOneShot::eRunning);
    EXPECT_EQ(timer.GetExpiry(), CFakeClock::Now() + 40);
    timer.Suspend();
    timer.Stop();
    EXPECT_EQ(timer.GetState(), CTimeOneShot::eStopped);
    timer.Resume();
    EXPECT_EQ(timer.GetState(), CTimeOneShot::eStopped);
}

TEST(OneShot, DestroyedRunningTimerLeavesTheListIntact)
{
    CFakeClock clock;
    std::vector<std::string> log;
    SLog ha(log, "a"), hc(log, "c");
    CTimeOneShot a, c;
    a.SetHandler(&ha);
    c.SetHandler(&hc);
    a.Start(10);
    {
        CTimeOneShot b;
        b.Start(20);
        c.Start(30);
    }
    CFakeClock::Advance(30);
    CTimeOneShot::Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(CTimeOneShot::Head(), nullptr);
}

TEST(OneShot, FiresAcrossTheWrapOfTheCounter)
{
    CFakeClock clock(0xFFFFFFFFu - 99); // 100 ms before the wrap
    std::vector<std::string> log;
    SLog h1(log, "late"), h2(log, "early");
    CTimeOneShot late, early;
    late.SetHandler(&h1);
    early.SetHandler(&h2);
    late.Start(150);
    early.Start(100);
    CFakeClock::Advance(99);
    CTimeOneShot::Tick();
    EXPECT_TRUE(log.empty());
    CFakeClock::Advance(1); // the counter is now 0
    CTimeOneShot::Tick();
    EXPECT_EQ(log, std::vector<std::string>{"early"});
    CFakeClock::Advance(50);
    CTimeOneShot::Tick();
    EXPECT_EQ(log, (std::vector<std::string>{"early", "late"}));
}

TEST(OneShot, IdentifiedTimersTellTheirOwnerWhichRanOut)
{
    CFakeClock clock;
    SIdOwner owner;
    CTimeIDOneShot<SIdOwner, unsigned long> t31, t32;
    EXPECT_FALSE(t31.HasHandler());
    t31.SetOwner(&owner, 31);
    t32.SetOwner(&owner, 32);
    EXPECT_TRUE(t31.HasHandler());
    t31.Start(5);
    t32.Start(2);
    CFakeClock::Advance(5);
    CTimeOneShot::Tick();
    EXPECT_EQ(owner.m_a, (std::vector<unsigned long>{32, 31}));
    EXPECT_FALSE(t31.IsRunning());
}

// Setting the system time must not move the link's timers: "now" is the monotonic clock.
TEST(TimeBase, MonotonicByDefault)
{
    SetTimeSource(nullptr);
    std::uint32_t const ul1 = CTimeTimer::Unsafe_Now();
    std::uint32_t const ul2 = MonotonicNowMs();
    EXPECT_LE(TimeDiff(ul2, ul1), 1000);
    EXPECT_GE(TimeDiff(ul2, ul1), 0);
}
