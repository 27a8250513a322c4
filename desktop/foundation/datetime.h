// SDateTime: the desktop program's time stamp (sample analysed, file written, log entry
// made). It keeps the C runtime's broken-down local time, field for field, and turns it into
// texts in the system default locale or in a fixed numeric form. Each stamp is owned by the
// record that holds it; the texts are caches of the last text operation, not part of the
// value.
//
// Stored form, 18 bytes, nothing before or after:
//
//   0  i16  seconds        0..60
//   2  i16  minutes        0..59
//   4  i16  hours          0..23
//   6  i16  day of month   1..31
//   8  i16  month          0..11, January is 0
//  10  i16  year           years since 1900
//  12  i16  weekday        0..6, Sunday is 0
//  14  i16  day of year    0..365
//  16  i16  daylight-saving flag, positive, 0 or negative as the runtime gives it
//
// All little-endian. All nine fields 0 is the empty stamp (no time set).
//
// The system default locale is the one the environment names for dates (LC_ALL, LC_TIME,
// LANG, in that order), looked up at each text operation; a name that is not installed
// gives the classic "C" texts.
#pragma once

#include "cstr.h"

#include <cstdint>
#include <ctime>
#include <iosfwd>

// Seconds since 1970-01-01 00:00 UTC; 64 bits on every build.
using TTime64 = std::int64_t;

struct SDateTime
{
    enum : std::size_t
    {
        eStoredSize = 18,
        eFieldCount = 9
    };

    SDateTime();                       // the current local time
    explicit SDateTime(TTime64 tTime); // the given time as local time
    SDateTime(SDateTime const&) = default;
    SDateTime(SDateTime&&) = default;
    SDateTime& operator=(SDateTime const&) = default;
    SDateTime& operator=(SDateTime&&) = default;
    ~SDateTime();

    // A value the runtime cannot break down, or whose year does not fit the 16-bit field,
    // gives the empty stamp.
    void SetTime(TTime64 tTime);
    // Each field cut to 16 bits.
    void SetFromTm(std::tm const& tm);
    void Clear();

    // The fields as local time, normalised by the runtime in its own copy; 0 when that is
    // not a positive time value.
    TTime64 GetTime() const;
    bool IsEmpty() const;
    bool IsBefore1971() const { return m_iYear < 71; }

    // All nine fields, the weekday, day of year and daylight-saving flag included.
    bool operator==(SDateTime const& other) const;
    bool operator!=(SDateTime const& other) const { return !(*this == other); }

    // Texts of the stamp's time value (0 when not positive) in the system default locale.
    CStr const& GetDateText() const;
    CStr const& GetTimeText() const;
    // Date, one blank, time; empty unless both are there.
    CStr const& GetDateTimeText() const;
    // "%m/%d/%y %H:%M:%S" of the stamp; empty for the empty stamp.
    CStr const& GetFixedText() const;

    static wchar_t const* FixedDateFormat() { return L"%m/%d/%y"; }
    static wchar_t const* FixedTimeFormat() { return L"%H:%M:%S"; }

    void Write(std::ostream& os) const;
    // A short stream leaves the stamp empty and the stream failed.
    void Read(std::istream& is);

    std::int16_t m_iSeconds = 0;
    std::int16_t m_iMinutes = 0;
    std::int16_t m_iHours = 0;
    std::int16_t m_iDay = 0;
    std::int16_t m_iMonth = 0;
    std::int16_t m_iYear = 0;
    std::int16_t m_iWeekday = 0;
    std::int16_t m_iYearDay = 0;
    std::int16_t m_iDaylightSaving = 0;

    mutable CStr m_sDateText;
    mutable CStr m_sTimeText;
    mutable CStr m_sDateTimeText;

private:
    std::tm ToTm() const;
    void LocaleTexts(bool fDate, bool fTime) const;
};
