#include "datetime.h"

#include "datetime_ref.inc"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <map>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Failures name the fields rather than dump the bytes of the stamp.
void PrintTo(SDateTime const& s, std::ostream* pos)
{
    *pos << s.m_iYear + 1900 << '-' << s.m_iMonth + 1 << '-' << s.m_iDay << ' ' << s.m_iHours << ':'
         << s.m_iMinutes << ':' << s.m_iSeconds << " wday " << s.m_iWeekday << " yday "
         << s.m_iYearDay << " dst " << s.m_iDaylightSaving;
}

namespace
{
// The variables a stamp's texts depend on, set for one test and put back afterwards so
// that neither the machine's zone nor the caller's locale leaks into a result.
class CEnvironment
{
public:
    CEnvironment()
    {
        for (char const* pszName : {"TZ", "LC_ALL", "LC_TIME", "LANG"})
        {
            char const* pszValue = std::getenv(pszName);
            m_saved[pszName] = pszValue ? std::optional<std::string>(pszValue) : std::nullopt;
        }
        Set("TZ", "UTC0");
        Set("LC_ALL", "C");
        Set("LC_TIME", nullptr);
        Set("LANG", nullptr);
    }
    ~CEnvironment()
    {
        for (auto const& [sName, value] : m_saved)
            Set(sName.c_str(), value ? value->c_str() : nullptr);
    }
    CEnvironment(CEnvironment const&) = delete;
    CEnvironment& operator=(CEnvironment const&) = delete;

    static void Set(char const* pszName, char const* pszValue)
    {
        if (pszValue)
            setenv(pszName, pszValue, 1);
        else
            unsetenv(pszName);
        tzset();
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

class DateTime : public testing::Test
{
protected:
    CEnvironment m_environment;
};

using DateTimeStamp = DateTime;
using DateTimeStored = DateTime;
using DateTimeFixed = DateTime;
using DateTimeLocale = DateTime;

using TFields = std::array<int, SDateTime::eFieldCount>;

constexpr std::int16_t SDateTime::*s_apFields[SDateTime::eFieldCount] = {
    &SDateTime::m_iSeconds, &SDateTime::m_iMinutes, &SDateTime::m_iHours,
    &SDateTime::m_iDay,     &SDateTime::m_iMonth,   &SDateTime::m_iYear,
    &SDateTime::m_iWeekday, &SDateTime::m_iYearDay, &SDateTime::m_iDaylightSaving};

TFields Fields(SDateTime const& s)
{
    TFields a{};
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = s.*s_apFields[i];
    return a;
}

TFields Fields(int const (&ai)[SDateTime::eFieldCount])
{
    TFields a{};
    std::copy(std::begin(ai), std::end(ai), a.begin());
    return a;
}

std::tm Tm(int const (&ai)[SDateTime::eFieldCount])
{
    std::tm tm{};
    tm.tm_sec = ai[0];
    tm.tm_min = ai[1];
    tm.tm_hour = ai[2];
    tm.tm_mday = ai[3];
    tm.tm_mon = ai[4];
    tm.tm_year = ai[5];
    tm.tm_wday = ai[6];
    tm.tm_yday = ai[7];
    tm.tm_isdst = ai[8];
    return tm;
}

SDateTime FromFields(int const (&ai)[SDateTime::eFieldCount])
{
    SDateTime s(0);
    s.SetFromTm(Tm(ai));
    return s;
}

std::string Image(SDateTime const& s)
{
    std::ostringstream os;
    s.Write(os);
    return os.str();
}

std::string Golden(char const* pBytes)
{
    return std::string(pBytes, SDateTime::eStoredSize);
}

std::string Trace(SGoldenStamp const& row)
{
    return std::string(row.m_pszTZ) + " at " + std::to_string(row.m_llTime);
}

SGoldenLocale const* FindLocale(std::string const& sName)
{
    for (auto const& row : s_aGoldenLocales)
        if (sName == row.m_pszName)
            return row.m_fInstalled ? &row : nullptr;
    return nullptr;
}

// 2019-03-07 14:05:09 UTC, the stamp the record format documents.
constexpr TTime64 s_tKnown = 1551967509;

// The first second whose year no longer fits the 16-bit field, from the runtime's own
// UTC calendar rather than from the code under test.
TTime64 FirstUnstorableYear(int iYearsSince1900)
{
    std::tm tm{};
    tm.tm_mday = 1;
    tm.tm_year = iYearsSince1900;
    return timegm(&tm);
}
} // namespace

TEST_F(DateTimeStamp, BreaksTimeDownInTheZone)
{
    for (auto const& row : s_aGoldenStamps)
    {
        SCOPED_TRACE(Trace(row));
        CEnvironment::Set("TZ", row.m_pszTZ);
        EXPECT_EQ(Fields(SDateTime(row.m_llTime)), Fields(row.m_aiFields));
        // Reusing a stamp must replace every field, the flags included.
        SDateTime s(s_tKnown + 12345);
        s.SetTime(row.m_llTime);
        EXPECT_EQ(Fields(s), Fields(row.m_aiFields));
    }
}

TEST_F(DateTimeStamp, TimeThatCannotBeBrokenDownOrStoredGivesEmptyStamp)
{
    TTime64 const tPastMax = FirstUnstorableYear(32768);
    TTime64 const tBeforeMin = FirstUnstorableYear(-32768) - 1;
    struct
    {
        TTime64 m_tTime;
        bool m_fEmpty;
    } const aCases[] = {
        {std::numeric_limits<TTime64>::max(), true}, // beyond what localtime_r can give
        {std::numeric_limits<TTime64>::min(), true},
        {tPastMax, true},       // year 34668: broken down, but not storable
        {tPastMax - 1, false},  // last second of year 34667
        {tBeforeMin, true},     // year -30869
        {tBeforeMin + 1, false} // first second of year -30868
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_tTime);
        SDateTime s(s_tKnown);
        s.SetTime(c.m_tTime);
        EXPECT_EQ(s.IsEmpty(), c.m_fEmpty);
        if (!c.m_fEmpty)
        {
            EXPECT_TRUE(s.m_iYear == 32767 || s.m_iYear == -32768) << s.m_iYear;
        }
    }
}

TEST_F(DateTimeStamp, TimeValueRoundTripsInEveryZoneWhenPositive)
{
    for (auto const& row : s_aGoldenStamps)
    {
        SCOPED_TRACE(Trace(row));
        CEnvironment::Set("TZ", row.m_pszTZ);
        EXPECT_EQ(SDateTime(row.m_llTime).GetTime(), row.m_llTime > 0 ? row.m_llTime : 0);
    }
}

TEST_F(DateTimeStamp, TimeValueNormalisesFieldsInItsOwnCopy)
{
    for (auto const& row : s_aGoldenNormalised)
    {
        SCOPED_TRACE(row.m_llTime);
        SDateTime const s = FromFields(row.m_aiFields);
        EXPECT_EQ(s.GetTime(), row.m_llTime);
        EXPECT_EQ(Fields(s), Fields(row.m_aiFields));
    }
}

TEST_F(DateTimeStamp, DefaultIsTheCurrentTime)
{
    std::time_t const tBefore = std::time(nullptr);
    SDateTime const s;
    std::time_t const tAfter = std::time(nullptr);
    EXPECT_GE(s.GetTime(), tBefore);
    EXPECT_LE(s.GetTime(), tAfter);
}

TEST_F(DateTimeStamp, Before1971ByTheLocalYear)
{
    struct
    {
        char const* m_pszTZ;
        TTime64 m_tTime;
        bool m_fBefore;
    } const aCases[] = {
        {"EST5EDT,M3.2.0,M11.1.0", 0, true}, // year field 69
        {"UTC0", 0, true},
        {"UTC0", 31535999, true},  // 1970-12-31 23:59:59
        {"UTC0", 31536000, false}, // 1971-01-01 00:00:00
        {"EST5EDT,M3.2.0,M11.1.0", 31536000, true},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 31532400, false}, // 1971-01-01 00:00 in Berlin
        {"UTC0", s_tKnown, false},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_pszTZ) + " at " + std::to_string(c.m_tTime));
        CEnvironment::Set("TZ", c.m_pszTZ);
        EXPECT_EQ(SDateTime(c.m_tTime).IsBefore1971(), c.m_fBefore);
    }
    SDateTime empty(s_tKnown);
    empty.Clear();
    EXPECT_TRUE(empty.IsBefore1971());
}

TEST_F(DateTimeStamp, EqualityAndEmptinessSeeEveryField)
{
    SDateTime const base(s_tKnown);
    for (std::size_t i = 0; i < SDateTime::eFieldCount; ++i)
    {
        SCOPED_TRACE(i);
        SDateTime other = base;
        EXPECT_TRUE(other == base);
        other.*s_apFields[i] = static_cast<std::int16_t>(other.*s_apFields[i] + 1);
        EXPECT_FALSE(other == base);
        EXPECT_TRUE(other != base);

        SDateTime one(s_tKnown);
        one.Clear();
        EXPECT_TRUE(one.IsEmpty());
        one.*s_apFields[i] = 1;
        EXPECT_FALSE(one.IsEmpty());
    }
}

TEST_F(DateTimeStamp, SameInstantUnderOtherDaylightSavingAssumptionDiffers)
{
    CEnvironment::Set("TZ", "EST5EDT,M3.2.0,M11.1.0");
    SDateTime const summer(1562256000); // 2019-07-04 12:00 EDT
    ASSERT_EQ(summer.m_iDaylightSaving, 1);
    SDateTime unknown = summer;
    unknown.m_iDaylightSaving = -1; // let the runtime decide: the same instant
    EXPECT_EQ(unknown.GetTime(), summer.GetTime());
    EXPECT_NE(unknown, summer);

    // 01:30 on the night the clocks go back exists twice; only the flag tells them apart.
    SDateTime const first(1572759000);
    SDateTime const second(1572762600);
    EXPECT_NE(first, second);
    EXPECT_EQ(first.GetTime(), 1572759000);
    EXPECT_EQ(second.GetTime(), 1572762600);
}

TEST_F(DateTimeStored, WriteGivesTheGoldenImage)
{
    for (auto const& row : s_aGoldenStamps)
    {
        SCOPED_TRACE(Trace(row));
        CEnvironment::Set("TZ", row.m_pszTZ);
        EXPECT_EQ(Image(SDateTime(row.m_llTime)), Golden(row.m_pBytes));
    }
    for (auto const& row : s_aGoldenImages)
    {
        SCOPED_TRACE(row.m_aiFields[0]);
        EXPECT_EQ(Image(FromFields(row.m_aiFields)), Golden(row.m_pBytes));
    }
}

TEST_F(DateTimeStored, ReadTakesExactlyTheImage)
{
    for (auto const& row : s_aGoldenImages)
    {
        SCOPED_TRACE(row.m_aiFields[0]);
        std::istringstream is(Golden(row.m_pBytes) + "Z");
        SDateTime s(s_tKnown);
        s.Read(is);
        ASSERT_TRUE(is.good());
        EXPECT_EQ(is.get(), 'Z');
        EXPECT_EQ(s, FromFields(row.m_aiFields));
        EXPECT_EQ(Image(s), Golden(row.m_pBytes));
    }
}

TEST_F(DateTimeStored, ShortStreamGivesEmptyStampAndFailedStream)
{
    std::string const sImage = Image(SDateTime(s_tKnown));
    for (std::size_t n = 0; n < SDateTime::eStoredSize; ++n)
    {
        SCOPED_TRACE(n);
        std::istringstream is(sImage.substr(0, n));
        SDateTime s(s_tKnown);
        s.Read(is);
        EXPECT_TRUE(is.fail());
        EXPECT_TRUE(s.IsEmpty());
    }
}

TEST_F(DateTimeFixed, TextOfEveryGoldenStampInAnyLocale)
{
    for (char const* pszLocale : {"C", "de_DE.UTF-8", "en_US.UTF-8"})
        for (auto const& row : s_aGoldenStamps)
        {
            SCOPED_TRACE(Trace(row) + " in " + pszLocale);
            CEnvironment::Set("LC_ALL", pszLocale);
            CEnvironment::Set("TZ", row.m_pszTZ);
            SDateTime const s(row.m_llTime);
            EXPECT_EQ(s.GetFixedText().Text(), row.m_pszFixed);
            EXPECT_EQ(s.m_sDateText.Text() + L" " + s.m_sTimeText.Text(), row.m_pszFixed);
        }
}

TEST_F(DateTimeFixed, EmptiedStampGivesEmptyTextNotTheStaleOne)
{
    std::tm const zero{};
    std::string const sZeros(SDateTime::eStoredSize, '\0');
    struct
    {
        char const* m_pszHow;
        void (*m_pEmpty)(SDateTime&, std::tm const&, std::string const&);
    } const aCases[] = {
        {"Clear", [](SDateTime& s, std::tm const&, std::string const&) { s.Clear(); }},
        {"SetFromTm", [](SDateTime& s, std::tm const& tm, std::string const&) { s.SetFromTm(tm); }},
        {"Read",
         [](SDateTime& s, std::tm const&, std::string const& sBytes)
         {
             std::istringstream is(sBytes);
             s.Read(is);
         }},
        {"SetTime", [](SDateTime& s, std::tm const&, std::string const&)
         { s.SetTime(std::numeric_limits<TTime64>::max()); }},
    };
    for (auto const& c : aCases)
        for (bool fLocaleFirst : {false, true})
        {
            SCOPED_TRACE(std::string(c.m_pszHow) + (fLocaleFirst ? " after locale text" : ""));
            SDateTime s(s_tKnown);
            ASSERT_FALSE((fLocaleFirst ? s.GetDateTimeText() : s.GetFixedText()).IsEmpty());
            c.m_pEmpty(s, zero, sZeros);
            ASSERT_TRUE(s.IsEmpty());
            EXPECT_EQ(s.GetFixedText().Text(), L"");
        }
}

TEST_F(DateTimeLocale, TextsFollowTheEnvironmentsDateLocale)
{
    struct
    {
        char const* m_pszAll;
        char const* m_pszTime;
        char const* m_pszLang;
        char const* m_pszExpected;
    } const aCases[] = {
        {"C", nullptr, nullptr, "C"},
        {"en_US.UTF-8", nullptr, nullptr, "en_US.UTF-8"},
        {"de_DE.UTF-8", nullptr, nullptr, "de_DE.UTF-8"},
        {"en_US.UTF-8", "de_DE.UTF-8", nullptr, "en_US.UTF-8"}, // LC_ALL first
        {nullptr, "de_DE.UTF-8", "en_US.UTF-8", "de_DE.UTF-8"}, // then LC_TIME
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE.UTF-8"},       // then LANG
        {nullptr, nullptr, nullptr, "C"},
        // Not installed: the classic texts, and no exception.
        {"xx_XX.UTF-8", nullptr, nullptr, "C"},
        {nullptr, "xx_XX.UTF-8", "de_DE.UTF-8", "C"},
        {nullptr, nullptr, "xx_XX", "C"},
    };
    for (auto const& c : aCases)
    {
        std::string const sTrace = std::string("LC_ALL=") + (c.m_pszAll ? c.m_pszAll : "-") +
                                   " LC_TIME=" + (c.m_pszTime ? c.m_pszTime : "-") +
                                   " LANG=" + (c.m_pszLang ? c.m_pszLang : "-");
        SCOPED_TRACE(sTrace);
        SGoldenLocale const* pExpected = FindLocale(c.m_pszExpected);
        if (pExpected == nullptr)
            continue; // that locale is not generated on this machine
        CEnvironment::Set("LC_ALL", c.m_pszAll);
        CEnvironment::Set("LC_TIME", c.m_pszTime);
        CEnvironment::Set("LANG", c.m_pszLang);
        SDateTime const s(s_tKnown);
        std::wstring const sDate = pExpected->m_pszDate;
        std::wstring const sTime = pExpected->m_pszTime;
        EXPECT_EQ(s.GetDateText().Text(), sDate);
        EXPECT_EQ(s.GetTimeText().Text(), sTime);
        EXPECT_EQ(s.GetDateTimeText().Text(), sDate + L" " + sTime);
        EXPECT_EQ(s.m_sDateText.Text(), sDate);
        EXPECT_EQ(s.m_sTimeText.Text(), sTime);
    }
}

TEST_F(DateTimeLocale, StampWithoutPositiveTimeShowsTimeZero)
{
    for (auto const& row : s_aGoldenLocales)
    {
        if (!row.m_fInstalled)
            continue;
        SCOPED_TRACE(row.m_pszName);
        CEnvironment::Set("LC_ALL", row.m_pszName);
        SDateTime empty(s_tKnown);
        empty.Clear();
        SDateTime before1970(-86400);
        for (SDateTime const* p : {&empty, &before1970})
        {
            EXPECT_EQ(p->GetDateText().Text(), row.m_pszEpochDate);
            EXPECT_EQ(p->GetTimeText().Text(), row.m_pszEpochTime);
        }
    }
}

// A locale name the machine lacks must not stop the program before main: run this very
// test program with one and see it finish its stamp tests.
TEST_F(DateTimeLocale, MissingLocaleDoesNotStopStartUp)
{
    std::vector<std::string> asEnvironment;
    for (char** pp = environ; *pp; ++pp)
    {
        std::string const s = *pp;
        if (s.rfind("LC_", 0) != 0 && s.rfind("LANG=", 0) != 0)
            asEnvironment.push_back(s);
    }
    for (char const* psz : {"LC_ALL=xx_XX.UTF-8", "LC_TIME=yy_YY.UTF-8", "LANG=zz_ZZ"})
        asEnvironment.emplace_back(psz);
    std::vector<char*> apszEnvironment;
    for (auto& s : asEnvironment)
        apszEnvironment.push_back(s.data());
    apszEnvironment.push_back(nullptr);

    std::string sProgram = "/proc/self/exe";
    std::string sFilter = "--gtest_filter=DateTimeFixed.*:DateTimeStored.*";
    char* apszArguments[] = {sProgram.data(), sFilter.data(), nullptr};

    posix_spawn_file_actions_t actions;
    ASSERT_EQ(posix_spawn_file_actions_init(&actions), 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int const iSpawn = posix_spawn(&pid, sProgram.c_str(), &actions, nullptr, apszArguments,
                                   apszEnvironment.data());
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(iSpawn, 0);
    int iStatus = 0;
    ASSERT_EQ(waitpid(pid, &iStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(iStatus)) << "signal " << WTERMSIG(iStatus);
    EXPECT_EQ(WEXITSTATUS(iStatus), 0);
}
