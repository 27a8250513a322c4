// CDate and CTime: the instrument's local date and time of day as the console shows, types
// and sets them, and as reports and data sets stamp them. Small values with a text form of
// fixed shape (dd/mm/yy, hh:mm:ss), a parser that says whether the typed text had that
// shape, a separate range check, and the operation that sets the board's clocks.
//
// "Now" is the wall clock of SetWallClock (the system's clock unless a test replaced it),
// read as local time of the board's time zone. Setting the clocks goes through a
// CClockSetter, which also brings the hardware clock along and reports what failed.
#pragma once

#include "clocksetter.h"
#include "tmtimer.h"

#include <ctime>
#include <string>
#include <string_view>

// Where the date and time types read "now"; null restores the system's clock.
using TWallClock = std::time_t (*)();
void SetWallClock(TWallClock pfnClock);
std::time_t WallClockNow();
// WallClockNow as local time.
std::tm LocalTimeNow();

class CDate
{
public:
    CDate();                                // today, valid
    CDate(int iDay, int iMonth, int iYear); // valid; the year counted from 2000
    explicit CDate(std::string_view svText) { SetValueString(svText); }

    void SetToNow();
    // True when the text had the shape day/month/year; see IsValid.
    bool SetValueString(std::string_view svText);
    // dd/mm/yy, each field at least two digits.
    std::string GetValueString() const;
    bool IsInRange() const;

    int GetDay() const { return m_iDay; }
    int GetMonth() const { return m_iMonth; }
    int GetYear() const { return m_iYear; }
    bool IsValid() const { return m_fValid; }

    bool operator==(CDate const& other) const
    {
        return m_iDay == other.m_iDay && m_iMonth == other.m_iMonth && m_iYear == other.m_iYear;
    }

    // The local time tmNow moved to this date, its time of day kept. The daylight-saving
    // state is left to the conversion: the new date may lie in the other season.
    std::tm MoveToThisDate(std::tm tmNow) const;
    // Sets the clocks to this date at the present time of day.
    SClockResult SetSystemTime(CClockSetter const& setter = CClockSetter()) const;

private:
    int m_iDay = 0;
    int m_iMonth = 0;
    int m_iYear = 0;
    bool m_fValid = false;
};

class CTime
{
public:
    CTime(); // now, valid
    // The fields as given, valid (only typed text can be invalid).
    CTime(int iHour, int iMinute, int iSecond);
    // A span as hours, minutes and seconds; the hours are not reduced to a day.
    explicit CTime(CTimeInterval interval);
    explicit CTime(std::string_view svText) { SetValueString(svText); }

    void SetToNow();
    // True when the text had the shape hour[:minute[:second]]; see IsValid.
    bool SetValueString(std::string_view svText);
    // Hours in two columns padded with "0" (fZeroPad) or three padded with blanks, then
    // ":mm" and, with fSeconds, ":ss".
    std::string GetValueString(bool fZeroPad, bool fSeconds) const;
    bool IsInRange() const;

    int GetHour() const { return m_iHour; }
    int GetMinute() const { return m_iMinute; }
    int GetSecond() const { return m_iSecond; }
    bool IsValid() const { return m_fValid; }

    bool operator==(CTime const& other) const
    {
        return m_iHour == other.m_iHour && m_iMinute == other.m_iMinute &&
               m_iSecond == other.m_iSecond;
    }
    // The time from other to this one within a day (across midnight when other is later).
    CTime operator-(CTime const& other) const;

    // The local time tmNow moved to this time of day, its date kept; daylight saving as
    // for CDate::MoveToThisDate.
    std::tm MoveToThisTime(std::tm tmNow) const;
    // Sets the clocks to this time of day, today.
    SClockResult SetSystemTime(CClockSetter const& setter = CClockSetter()) const;

private:
    int m_iHour = 0;
    int m_iMinute = 0;
    int m_iSecond = 0;
    bool m_fValid = false;
};

// The calendar second of a local date and time; the system decides daylight saving.
std::time_t DateTimeToTimeT(CDate const& date, CTime const& time);

// Sets the system clock to a broken-down local time (the second, as mktime converts it) and
// the hardware clock after it. The result says what failed; the caller decides whether the
// operator hears of it.
SClockResult SetTimeOfDay(std::tm tmLocal, CClockSetter const& setter = CClockSetter());
