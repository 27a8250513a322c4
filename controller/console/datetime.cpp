#include "datetime.h"

#include <cstdio>
#include <locale>
#include <sstream>

namespace
{
std::time_t SystemWallClock()
{
    return std::time(nullptr);
}

TWallClock g_pfnWallClock = &SystemWallClock;

// The five items of a date or time: number, separator, number, separator, number. Each
// read skips blanks, and the reading stops at the first item that cannot be read; the
// separators not reached stay 0. The text counts as read when it was read to the end or
// nothing went wrong before its end.
struct SThreeFields
{
    int m_aiField[3] = {0, 0, 0};
    char m_acSeparator[2] = {0, 0};
    bool m_fRead = false;
};

SThreeFields ReadThreeFields(std::string_view svText)
{
    SThreeFields fields;
    std::istringstream in{std::string(svText)};
    // Typed digits never depend on the program's locale.
    in.imbue(std::locale::classic());
    in >> fields.m_aiField[0] >> fields.m_acSeparator[0] >> fields.m_aiField[1] >>
        fields.m_acSeparator[1] >> fields.m_aiField[2];
    fields.m_fRead = !in.fail() || in.eof();
    return fields;
}

bool IsLeapYear(int iYear)
{
    return (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0;
}
} // namespace

void SetWallClock(TWallClock pfnClock)
{
    g_pfnWallClock = pfnClock ? pfnClock : &SystemWallClock;
}

std::time_t WallClockNow()
{
    return g_pfnWallClock();
}

std::tm LocalTimeNow()
{
    std::time_t const tNow = WallClockNow();
    std::tm tmNow{};
    localtime_r(&tNow, &tmNow);
    return tmNow;
}

// ---- CDate ----

CDate::CDate()
{
    SetToNow();
}

CDate::CDate(int iDay, int iMonth, int iYear)
    : m_iDay(iDay), m_iMonth(iMonth), m_iYear(iYear), m_fValid(true)
{
}

void CDate::SetToNow()
{
    std::tm const tmNow = LocalTimeNow();
    m_iDay = tmNow.tm_mday;
    m_iMonth = tmNow.tm_mon + 1;
    m_iYear = tmNow.tm_year + 1900 - 2000;
    m_fValid = true;
}

bool CDate::SetValueString(std::string_view svText)
{
    SThreeFields const fields = ReadThreeFields(svText);
    m_iDay = fields.m_aiField[0];
    m_iMonth = fields.m_aiField[1];
    m_iYear = fields.m_aiField[2];
    m_fValid = fields.m_fRead && fields.m_acSeparator[0] == '/' && fields.m_acSeparator[1] == '/';
    return m_fValid;
}

std::string CDate::GetValueString() const
{
    char acText[40];
    std::snprintf(acText, sizeof acText, "%02d/%02d/%02d", m_iDay, m_iMonth, m_iYear);
    return acText;
}

bool CDate::IsInRange() const
{
    static int const s_aiMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m_iMonth < 1 || m_iMonth > 12)
        return false;
    int iLength = s_aiMonthLength[m_iMonth - 1];
    if (m_iMonth == 2 && IsLeapYear(m_iYear + 2000))
        iLength = 29;
    return m_iDay >= 1 && m_iDay <= iLength;
}

std::tm CDate::MoveToThisDate(std::tm tmNow) const
{
    tmNow.tm_mday = m_iDay;
    tmNow.tm_mon = m_iMonth - 1;
    tmNow.tm_year = m_iYear + 2000 - 1900;
    // Keeping today's flag would shift the time of day by the daylight-saving hour when the
    // new date lies in the other season.
    tmNow.tm_isdst = -1;
    return tmNow;
}

SClockResult CDate::SetSystemTime(CClockSetter const& setter) const
{
    return SetTimeOfDay(MoveToThisDate(LocalTimeNow()), setter);
}

// ---- CTime ----

CTime::CTime()
{
    SetToNow();
}

CTime::CTime(int iHour, int iMinute, int iSecond)
    : m_iHour(iHour), m_iMinute(iMinute), m_iSecond(iSecond), m_fValid(true)
{
}

CTime::CTime(CTimeInterval interval)
    : m_iHour(static_cast<int>(interval.m_ulMs / 3'600'000u)),
      m_iMinute(static_cast<int>(interval.m_ulMs / 60'000u % 60u)),
      m_iSecond(static_cast<int>(interval.m_ulMs / 1000u % 60u)), m_fValid(true)
{
}

void CTime::SetToNow()
{
    std::tm const tmNow = LocalTimeNow();
    m_iHour = tmNow.tm_hour;
    m_iMinute = tmNow.tm_min;
    m_iSecond = tmNow.tm_sec;
    m_fValid = true;
}

bool CTime::SetValueString(std::string_view svText)
{
    SThreeFields const fields = ReadThreeFields(svText);
    m_iHour = fields.m_aiField[0];
    m_iMinute = fields.m_aiField[1];
    m_iSecond = fields.m_aiField[2];
    m_fValid = fields.m_fRead;
    for (char const c : fields.m_acSeparator)
        if (c != 0 && c != ':')
            m_fValid = false;
    return m_fValid;
}

std::string CTime::GetValueString(bool fZeroPad, bool fSeconds) const
{
    char acText[64];
    int const n = std::snprintf(acText, sizeof acText, fZeroPad ? "%02d:%02d" : "%3d:%02d", m_iHour,
                                m_iMinute);
    if (fSeconds && n > 0 && static_cast<std::size_t>(n) < sizeof acText)
        std::snprintf(acText + n, sizeof acText - static_cast<std::size_t>(n), ":%02d", m_iSecond);
    return acText;
}

bool CTime::IsInRange() const
{
    return static_cast<unsigned int>(m_iHour) <= 23u &&
           static_cast<unsigned int>(m_iMinute) <= 59u &&
           static_cast<unsigned int>(m_iSecond) <= 59u;
}

CTime CTime::operator-(CTime const& other) const
{
    int iSecond = m_iSecond - other.m_iSecond;
    int iMinute = m_iMinute - other.m_iMinute;
    int iHour = m_iHour - other.m_iHour;
    if (iSecond < 0)
    {
        iSecond += 60;
        --iMinute;
    }
    if (iMinute < 0)
    {
        iMinute += 60;
        --iHour;
    }
    if (iHour < 0)
        iHour += 24;
    return CTime(iHour, iMinute, iSecond);
}

std::tm CTime::MoveToThisTime(std::tm tmNow) const
{
    tmNow.tm_hour = m_iHour;
    tmNow.tm_min = m_iMinute;
    tmNow.tm_sec = m_iSecond;
    // The new time of day may lie on the other side of today's daylight-saving change.
    tmNow.tm_isdst = -1;
    return tmNow;
}

SClockResult CTime::SetSystemTime(CClockSetter const& setter) const
{
    return SetTimeOfDay(MoveToThisTime(LocalTimeNow()), setter);
}

// ---- free functions ----

std::time_t DateTimeToTimeT(CDate const& date, CTime const& time)
{
    std::tm tmLocal{};
    tmLocal.tm_mday = date.GetDay();
    tmLocal.tm_mon = date.GetMonth() - 1;
    tmLocal.tm_year = date.GetYear() + 2000 - 1900;
    tmLocal.tm_hour = time.GetHour();
    tmLocal.tm_min = time.GetMinute();
    tmLocal.tm_sec = time.GetSecond();
    tmLocal.tm_isdst = -1;
    return std::mktime(&tmLocal);
}

SClockResult SetTimeOfDay(std::tm tmLocal, CClockSetter const& setter)
{
    return setter.SetLocalTime(tmLocal);
}
