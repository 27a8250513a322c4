#include "datetime.h"

#include "pcsettings.h"
#include "pctestsupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using NPcTest::CScopedEnv;
using NPcTest::CTempFolder;
using NPcTest::ReadRecordedCalls;
using NPcTest::SRecordedCall;
using NPcTest::WriteFile;

namespace
{
// Central European time with its summer rule, given in full so that no zone file of the
// machine takes part.
constexpr char s_szZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";
// 10 July 2025, 14:23:45 summer time (12:23:45 UTC).
constexpr std::time_t s_tSummerNow = 1752150225;

std::time_t SummerNow()
{
    return s_tSummerNow;
}

// The board's zone for the scope of a test, put back however the test ends.
class CZoneScope
{
public:
    explicit CZoneScope(char const* pszZone) : m_oEnv(std::in_place, "TZ", pszZone) { tzset(); }
    ~CZoneScope()
    {
        m_oEnv.reset();
        tzset();
    }
    CZoneScope(CZoneScope const&) = delete;
    CZoneScope& operator=(CZoneScope const&) = delete;

private:
    std::optional<CScopedEnv> m_oEnv;
};

// A fixed "now" in that zone.
class DateTime : public ::testing::Test
{
protected:
    void SetUp() override { SetWallClock(&SummerNow); }
    void TearDown() override { SetWallClock(nullptr); }

    CZoneScope m_zone{s_szZone};
};

struct SDateText
{
    char const* m_pszText;
    bool m_fValid;
    int m_iDay, m_iMonth, m_iYear;
};

TEST(Date, ParsesDayMonthYearWithSlashesOnly)
{
    SDateText const aCases[] = {
        {"12/05/15", true, 12, 5, 15},
        {"12.05.15", false, 12, 5, 15},
        {"12/05", false, 12, 5, 0},
        {"12/05/", true, 12, 5, 0}, // the year ran into the end of the text: 2000
        {" 1/ 2/ 3", true, 1, 2, 3},
        {"12/05/15 and more", true, 12, 5, 15},
        {"29/02/2024", true, 29, 2, 2024},
        {"12/ab/15", false, 12, 0, 0},
        {"12/05/ab", false, 12, 5, 0}, // stopped before the end of the text
        {"/05/15", false, 0, 0, 0},
        {"12-05/15", false, 12, 5, 15},
        {"", false, 0, 0, 0},
    };
    for (SDateText const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszText);
        CDate date(1, 1, 1);
        EXPECT_EQ(date.SetValueString(c.m_pszText), c.m_fValid);
        EXPECT_EQ(date.IsValid(), c.m_fValid);
        EXPECT_EQ(date.GetDay(), c.m_iDay);
        EXPECT_EQ(date.GetMonth(), c.m_iMonth);
        EXPECT_EQ(date.GetYear(), c.m_iYear);
        EXPECT_EQ(CDate(std::string(c.m_pszText)).IsValid(), c.m_fValid);
    }
}

TEST(Date, RangeFollowsTheMonthLengthsAndGregorianLeapYears)
{
    struct SCase
    {
        char const* m_pszText;
        bool m_fInRange;
    };
    SCase const aCases[] = {
        {"29/02/24", true},   {"29/02/23", false}, {"29/02/00", true}, // 2000 is a leap year
        {"29/02/100", false},                                          // 2100 is not
        {"28/02/23", true},   {"31/04/23", false}, {"30/04/23", true},  {"31/06/23", false},
        {"31/09/23", false},  {"31/11/23", false}, {"31/12/99", true},  {"31/01/23", true},
        {"00/01/23", false},  {"01/13/23", false}, {"01/00/23", false}, {"-1/01/23", false},
        {"12.05.15", true}, // not valid, but the range check does not look at that
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszText);
        EXPECT_EQ(CDate(std::string(c.m_pszText)).IsInRange(), c.m_fInRange);
    }
}

TEST(Date, TextHasTwoDigitFieldsAndKeepsALongYear)
{
    EXPECT_EQ(CDate(5, 11, 19).GetValueString(), "05/11/19");
    EXPECT_EQ(CDate(31, 12, 0).GetValueString(), "31/12/00");
    EXPECT_EQ(CDate(1, 1, 2024).GetValueString(), "01/01/2024");
    EXPECT_EQ(CDate(std::string("29/02/2024")).GetValueString(), "29/02/2024");
}

TEST(Date, EqualityComparesTheFieldsOnly)
{
    EXPECT_TRUE(CDate(std::string("12.05.15")) == CDate(12, 5, 15));
    EXPECT_FALSE(CDate(12, 5, 15) == CDate(12, 5, 16));
    EXPECT_FALSE(CDate(12, 5, 15) == CDate(12, 6, 15));
    EXPECT_FALSE(CDate(12, 5, 15) == CDate(13, 5, 15));
}

struct STimeText
{
    char const* m_pszText;
    bool m_fValid;
    int m_iHour, m_iMinute, m_iSecond;
};

TEST(Time, ParsesHourWithOptionalMinuteAndSecond)
{
    STimeText const aCases[] = {
        {"14", true, 14, 0, 0},
        {"14:30", true, 14, 30, 0},
        {"14:30:15", true, 14, 30, 15},
        {"14:", true, 14, 0, 0},
        {" 9: 5: 7", true, 9, 5, 7},
        {"14:30:15:99", true, 14, 30, 15},
        {"14.30", false, 14, 30, 0},
        {"14:30.15", false, 14, 30, 15},
        {"14 30", false, 14, 0, 0}, // the blank is skipped, so "3" is the separator
        {"ab", false, 0, 0, 0},
        {"14:xx", false, 14, 0, 0},
        {"", true, 0, 0, 0}, // nothing read, no separator against the rule
    };
    for (STimeText const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszText);
        CTime time(1, 1, 1);
        EXPECT_EQ(time.SetValueString(c.m_pszText), c.m_fValid);
        EXPECT_EQ(time.IsValid(), c.m_fValid);
        EXPECT_EQ(time.GetHour(), c.m_iHour);
        EXPECT_EQ(time.GetMinute(), c.m_iMinute);
        EXPECT_EQ(time.GetSecond(), c.m_iSecond);
    }
}

TEST(Time, RangeIsADayOfMinutesAndSeconds)
{
    struct SCase
    {
        CTime m_time;
        bool m_fInRange;
    };
    SCase const aCases[] = {
        {CTime(24, 0, 0), false},  {CTime(12, 60, 0), false}, {CTime(12, 0, 60), false},
        {CTime(23, 59, 59), true}, {CTime(0, 0, 0), true},    {CTime(-1, 0, 0), false},
        {CTime(0, -1, 0), false},  {CTime(0, 0, -1), false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_time.GetValueString(true, true));
        EXPECT_EQ(c.m_time.IsInRange(), c.m_fInRange);
    }
    EXPECT_FALSE(CTime(std::string("24:00")).IsInRange());
    EXPECT_FALSE(CTime(std::string("12:60")).IsInRange());
    EXPECT_TRUE(CTime(std::string("23:59:59")).IsInRange());
}

TEST(Time, TextPadsTheHoursWithZerosOrBlanks)
{
    struct SCase
    {
        CTime m_time;
        bool m_fZeroPad, m_fSeconds;
        char const* m_pszText;
    };
    SCase const aCases[] = {
        {CTime(9, 5, 7), true, true, "09:05:07"},
        {CTime(9, 5, 7), false, false, "  9:05"},
        {CTime(9, 5, 7), true, false, "09:05"},
        {CTime(9, 5, 7), false, true, "  9:05:07"},
        {CTime(23, 59, 0), false, true, " 23:59:00"},
        {CTime(CTimeInterval(90'000'000)), true, true, "25:00:00"},
        {CTime(123, 4, 5), true, true, "123:04:05"},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(c.m_time.GetValueString(c.m_fZeroPad, c.m_fSeconds), c.m_pszText);
}

TEST(Time, DifferenceRunsForwardWithinADay)
{
    struct SCase
    {
        CTime m_later, m_earlier, m_difference;
    };
    SCase const aCases[] = {
        {CTime(1, 0, 0), CTime(23, 30, 0), CTime(1, 30, 0)},
        {CTime(0, 15, 0), CTime(23, 45, 0), CTime(0, 30, 0)},
        {CTime(12, 0, 0), CTime(12, 0, 0), CTime(0, 0, 0)},
        {CTime(10, 0, 5), CTime(9, 59, 10), CTime(0, 0, 55)},
        {CTime(0, 0, 0), CTime(0, 0, 1), CTime(23, 59, 59)},
        {CTime(14, 30, 15), CTime(9, 45, 20), CTime(4, 44, 55)},
    };
    for (SCase const& c : aCases)
    {
        CTime const difference = c.m_later - c.m_earlier;
        EXPECT_TRUE(difference == c.m_difference) << c.m_later.GetValueString(true, true) << " - "
                                                  << c.m_earlier.GetValueString(true, true) << " = "
                                                  << difference.GetValueString(true, true);
    }
}

TEST(Time, IntervalSplitsIntoUnreducedHoursMinutesAndSeconds)
{
    struct SCase
    {
        std::uint32_t m_ulMs;
        int m_iHour, m_iMinute, m_iSecond;
    };
    SCase const aCases[] = {
        {3'725'000, 1, 2, 5}, {90'000'000, 25, 0, 0}, {0, 0, 0, 0},
        {59'999, 0, 0, 59},   {3'599'999, 0, 59, 59}, {4'294'967'295u, 1193, 2, 47},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_ulMs);
        CTime const time{CTimeInterval(c.m_ulMs)};
        EXPECT_EQ(time.GetHour(), c.m_iHour);
        EXPECT_EQ(time.GetMinute(), c.m_iMinute);
        EXPECT_EQ(time.GetSecond(), c.m_iSecond);
    }
}

TEST(Time, EqualityComparesTheFieldsOnly)
{
    EXPECT_TRUE(CTime(std::string("14.30")) == CTime(14, 30, 0));
    EXPECT_FALSE(CTime(14, 30, 0) == CTime(14, 30, 1));
    EXPECT_FALSE(CTime(14, 30, 0) == CTime(14, 31, 0));
    EXPECT_FALSE(CTime(14, 30, 0) == CTime(15, 30, 0));
}

TEST_F(DateTime, NowIsTheLocalTimeOfTheWallClock)
{
    CDate const today;
    EXPECT_TRUE(today.IsValid());
    EXPECT_TRUE(today == CDate(10, 7, 25)) << today.GetValueString();
    CTime const now;
    EXPECT_TRUE(now.IsValid());
    EXPECT_EQ(now.GetValueString(true, true), "14:23:45"); // summer time, not UTC

    CDate date(1, 1, 1);
    date.SetToNow();
    EXPECT_TRUE(date == today);
    CTime time(1, 1, 1);
    time.SetToNow();
    EXPECT_TRUE(time == now);
}

TEST_F(DateTime, CalendarSecondsLeaveDaylightSavingToTheSystem)
{
    EXPECT_EQ(DateTimeToTimeT(CDate(10, 7, 25), CTime(14, 23, 45)), s_tSummerNow);
    EXPECT_EQ(DateTimeToTimeT(CDate(15, 1, 25), CTime(10, 0, 0)), 1736931600);
}

// The clocks are set to the new date at today's time of day, or to the new time today,
// also when the new moment lies in the other daylight-saving season.
TEST_F(DateTime, SettingTheDateKeepsTheTimeOfDayAndSettingTheTimeKeepsTheDate)
{
    std::tm const tmNow = LocalTimeNow();
    ASSERT_GT(tmNow.tm_isdst, 0);

    std::tm tmDate = CDate(15, 1, 25).MoveToThisDate(tmNow);
    EXPECT_EQ(std::mktime(&tmDate), 1736947425); // 15 January 2025, 14:23:45 winter time
    std::tm tmSameSeason = CDate(1, 8, 25).MoveToThisDate(tmNow);
    EXPECT_EQ(std::mktime(&tmSameSeason), DateTimeToTimeT(CDate(1, 8, 25), CTime(14, 23, 45)));

    std::tm tmTime = CTime(3, 4, 5).MoveToThisTime(tmNow);
    EXPECT_EQ(std::mktime(&tmTime), 1752109445); // 10 July 2025, 03:04:05 summer time
}

// Both clocks through the clock setter: the system clock stays off in tests, and the
// hardware clock's command goes to the recording stand-in, whose failure must come back.
TEST_F(DateTime, SettingTheClocksRunsTheHardwareClockAndReportsItsFailure)
{
    std::string const sStandIn = VTR_RECORDING_COMMAND;
    if (sStandIn.empty() || !std::filesystem::exists(sStandIn))
        GTEST_SKIP() << "no recording stand-in for the machine the tests run on";
    CTempFolder const folder;
    std::string const sLog = folder / "calls.log";
    CScopedEnv const envLog("VTR_RECORDING_LOG", sLog);
    WriteFile(folder / "clock.settings",
              "clock.system = off\ncommand.hwclock = " + sStandIn + "\n");
    CPcSettings settings;
    ASSERT_TRUE(settings.Load(folder / "clock.settings"));
    CClockSetter const setter(settings);

    struct SCase
    {
        char const* m_pszName;
        char const* m_pszExit;
        bool m_fDate;
        bool m_fSucceeds;
    };
    SCase const aCases[] = {
        {"date, hardware clock set", "0", true, true},
        {"date, hardware clock fails", "1", true, false},
        {"time, hardware clock set", "0", false, true},
        {"time, hardware clock fails", "3", false, false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::filesystem::remove(sLog);
        CScopedEnv const envExit("VTR_RECORDING_EXIT", c.m_pszExit);
        SClockResult const result = c.m_fDate ? CDate(29, 2, 24).SetSystemTime(setter)
                                              : CTime(6, 30, 0).SetSystemTime(setter);
        EXPECT_TRUE(result.m_fSystemSkipped);
        EXPECT_EQ(result.Succeeded(), c.m_fSucceeds) << result.Describe();
        std::vector<SRecordedCall> const vCalls = ReadRecordedCalls(sLog);
        ASSERT_EQ(vCalls.size(), 1u);
        EXPECT_EQ(vCalls[0].m_vsArgv, (std::vector<std::string>{sStandIn, "--systohc"}));
    }
}
} // namespace
