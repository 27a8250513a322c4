// The application's 100 ms timer on the model's clock: the one-shot timers, on the same
// fake clock, fire at the first tick at or after their expiry, and not once the timer is
// gone.
#include "apptimer.h"

#include "tm1shot.h"

#include <gtest/gtest.h>

namespace
{
std::uint32_t s_ulNow = 0;
std::uint32_t FakeNow()
{
    return s_ulNow;
}

struct SExpiries : CTimeOneShotEvH
{
    void TimeExpired() override { ++m_iCount; }
    int m_iCount = 0;
};

// A window's own timers, counted.
class CTimerCount : public CSubclassWnd
{
public:
    int m_iOwn = 0;
    int m_iOthers = 0;

protected:
    TLResult WindowProc(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
    {
        if (msg.m_uMsg == eWmTimer)
            ++(msg.m_wParam == 7 ? m_iOwn : m_iOthers);
        return CSubclassWnd::WindowProc(wnd, msg, next);
    }
};

class CAppTimerTest : public testing::Test
{
protected:
    CAppTimerTest()
    {
        s_ulNow = 1000;
        m_model.SetClock(&FakeNow);
        SetTimeSource(&FakeNow);
        m_shot.SetHandler(&m_expiries);
    }
    ~CAppTimerTest() override { SetTimeSource(nullptr); }
    void Advance(std::uint32_t ulMs)
    {
        s_ulNow += ulMs;
        m_model.PumpMessages();
    }

    CWinModel m_model;
    SExpiries m_expiries;
    CTimeOneShot m_shot;
};

TEST_F(CAppTimerTest, TicksTheOneShotsWithinATick)
{
    CAppTimer timer(m_model);
    ASSERT_TRUE(timer.IsRunning());
    EXPECT_NE(m_model.FindMessageWindow(L"VtrAppTimer"), 0u);
    m_shot.Start(250);
    for (int const iExpected : {0, 0, 1, 1})
    {
        Advance(CAppTimer::eIntervalMs);
        EXPECT_EQ(m_expiries.m_iCount, iExpected) << s_ulNow;
    }
    // Started again between ticks: it fires at the first tick after its interval.
    m_shot.Start(100);
    Advance(CAppTimer::eIntervalMs);
    EXPECT_EQ(m_expiries.m_iCount, 2);
}

TEST_F(CAppTimerTest, RunsOnAGivenWindowAndStopsWithIt)
{
    SCreateParams params;
    params.m_uStyle = eWsPopup;
    CWnd* pMain = m_model.CreateWindow(params);
    CTimerCount count;
    count.SubclassWindow(m_model, pMain->GetHandle());
    m_model.SetTimer(pMain->GetHandle(), 7, CAppTimer::eIntervalMs);
    {
        CAppTimer timer(m_model, pMain->GetHandle());
        EXPECT_EQ(m_model.FindMessageWindow(L"VtrAppTimer"), 0u);
        m_shot.Start(50);
        Advance(CAppTimer::eIntervalMs);
        EXPECT_EQ(m_expiries.m_iCount, 1);
        EXPECT_EQ(count.m_iOwn, 1); // the window's own timer still reaches it
        EXPECT_EQ(count.m_iOthers, 0);
    }
    m_shot.Start(50);
    Advance(CAppTimer::eIntervalMs);
    EXPECT_EQ(m_expiries.m_iCount, 1);
    EXPECT_EQ(count.m_iOwn, 2);
    EXPECT_EQ(count.m_iOthers, 0);
    m_shot.Stop();
}

TEST_F(CAppTimerTest, OwnWindowGoesWithIt)
{
    {
        CAppTimer timer(m_model);
    }
    EXPECT_EQ(m_model.FindMessageWindow(L"VtrAppTimer"), 0u);
    m_shot.Start(50);
    Advance(CAppTimer::eIntervalMs);
    EXPECT_EQ(m_expiries.m_iCount, 0);
    m_shot.Stop();
}
} // namespace
