#include "datetime.h"

#include <cwchar>
#include <istream>
#include <limits>
#include <locale.h>
#include <ostream>
#include <stdexcept>
#include <string>
#include <wchar.h>

namespace
{
// The stored order of the fields.
constexpr std::int16_t SDateTime::*s_apFields[SDateTime::eFieldCount] = {
    &SDateTime::m_iSeconds, &SDateTime::m_iMinutes, &SDateTime::m_iHours,
    &SDateTime::m_iDay,     &SDateTime::m_iMonth,   &SDateTime::m_iYear,
    &SDateTime::m_iWeekday, &SDateTime::m_iYearDay, &SDateTime::m_iDaylightSaving};

// Every date or time text fits these; a longer result is a failed call and leaves the
// text empty.
constexpr std::size_t s_uiLocaleBuffer = 50;
constexpr std::size_t s_uiFixedBuffer = 128;

// The date category of the environment's locale, resolved at each use rather than once at
// start-up: a name that is not installed must never throw or abort (least of all before
// main), it just gives the classic texts.
class CTimeLocale
{
public:
    CTimeLocale()
    {
        m_hLocale = newlocale(LC_TIME_MASK, "", nullptr);
        if (m_hLocale == nullptr)
            m_hLocale = newlocale(LC_TIME_MASK, "C", nullptr);
    }
    ~CTimeLocale()
    {
        if (m_hLocale != nullptr)
            freelocale(m_hLocale);
    }
    CTimeLocale(CTimeLocale const&) = delete;
    CTimeLocale& operator=(CTimeLocale const&) = delete;

    CStr Format(wchar_t const* pszFormat, std::tm const& tm) const
    {
        if (m_hLocale == nullptr)
            return CStr();
        wchar_t awc[s_uiLocaleBuffer];
        std::size_t const n = wcsftime_l(awc, s_uiLocaleBuffer, pszFormat, &tm, m_hLocale);
        return CStr(std::wstring(awc, n));
    }

private:
    locale_t m_hLocale = nullptr;
};

CStr FormatFixed(wchar_t const* pszFormat, std::tm const& tm)
{
    wchar_t awc[s_uiFixedBuffer];
    std::size_t const n = std::wcsftime(awc, s_uiFixedBuffer, pszFormat, &tm);
    return CStr(std::wstring(awc, n));
}

// Date, one blank, time, or nothing: half a text would read as a whole one.
CStr Combined(CStr const& sDate, CStr const& sTime)
{
    if (sDate.IsEmpty() || sTime.IsEmpty())
        return CStr();
    CStr s(sDate);
    s.Append(L' ');
    s.Append(sTime);
    return s;
}
} // namespace

SDateTime::SDateTime()
{
    std::time_t const t = std::time(nullptr);
    if (t != static_cast<std::time_t>(-1))
        SetTime(t);
}

SDateTime::SDateTime(TTime64 tTime)
{
    SetTime(tTime);
}

SDateTime::~SDateTime() = default;

void SDateTime::SetTime(TTime64 tTime)
{
    std::time_t const t = static_cast<std::time_t>(tTime);
    // localtime_r, unlike localtime, need not look at TZ again; the stamp should follow the
    // zone the way mktime in GetTime does.
    tzset();
    std::tm tm{};
    if (static_cast<TTime64>(t) != tTime || localtime_r(&t, &tm) == nullptr ||
        tm.tm_year < std::numeric_limits<std::int16_t>::min() ||
        tm.tm_year > std::numeric_limits<std::int16_t>::max())
    {
        Clear();
        return;
    }
    SetFromTm(tm);
}

void SDateTime::SetFromTm(std::tm const& tm)
{
    m_iSeconds = static_cast<std::int16_t>(tm.tm_sec);
    m_iMinutes = static_cast<std::int16_t>(tm.tm_min);
    m_iHours = static_cast<std::int16_t>(tm.tm_hour);
    m_iDay = static_cast<std::int16_t>(tm.tm_mday);
    m_iMonth = static_cast<std::int16_t>(tm.tm_mon);
    m_iYear = static_cast<std::int16_t>(tm.tm_year);
    m_iWeekday = static_cast<std::int16_t>(tm.tm_wday);
    m_iYearDay = static_cast<std::int16_t>(tm.tm_yday);
    m_iDaylightSaving = static_cast<std::int16_t>(tm.tm_isdst);
}

void SDateTime::Clear()
{
    for (auto pField : s_apFields)
        this->*pField = 0;
}

std::tm SDateTime::ToTm() const
{
    std::tm tm{};
    tm.tm_sec = m_iSeconds;
    tm.tm_min = m_iMinutes;
    tm.tm_hour = m_iHours;
    tm.tm_mday = m_iDay;
    tm.tm_mon = m_iMonth;
    tm.tm_year = m_iYear;
    tm.tm_wday = m_iWeekday;
    tm.tm_yday = m_iYearDay;
    tm.tm_isdst = m_iDaylightSaving;
    return tm;
}

TTime64 SDateTime::GetTime() const
{
    std::tm tm = ToTm(); // mktime normalises its argument; the fields stay as they are
    std::time_t const t = std::mktime(&tm);
    return t > 0 ? static_cast<TTime64>(t) : 0;
}

bool SDateTime::IsEmpty() const
{
    for (auto pField : s_apFields)
        if (this->*pField != 0)
            return false;
    return true;
}

bool SDateTime::operator==(SDateTime const& other) const
{
    for (auto pField : s_apFields)
        if (this->*pField != other.*pField)
            return false;
    return true;
}

void SDateTime::LocaleTexts(bool fDate, bool fTime) const
{
    std::time_t const t = static_cast<std::time_t>(GetTime());
    std::tm tm{};
    bool const fBrokenDown = localtime_r(&t, &tm) != nullptr;
    CTimeLocale const locale;
    if (fDate)
        m_sDateText = fBrokenDown ? locale.Format(L"%x", tm) : CStr();
    if (fTime)
        m_sTimeText = fBrokenDown ? locale.Format(L"%X", tm) : CStr();
}

CStr const& SDateTime::GetDateText() const
{
    LocaleTexts(true, false);
    return m_sDateText;
}

CStr const& SDateTime::GetTimeText() const
{
    LocaleTexts(false, true);
    return m_sTimeText;
}

CStr const& SDateTime::GetDateTimeText() const
{
    LocaleTexts(true, true);
    m_sDateTimeText = Combined(m_sDateText, m_sTimeText);
    return m_sDateTimeText;
}

CStr const& SDateTime::GetFixedText() const
{
    if (IsEmpty())
    {
        // A cleared stamp must not show the text of the time it held before.
        m_sDateText.Clear();
        m_sTimeText.Clear();
        m_sDateTimeText.Clear();
        return m_sDateTimeText;
    }
    std::time_t const t = static_cast<std::time_t>(GetTime());
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr)
        throw std::invalid_argument("time stamp cannot be broken down into local time");
    m_sDateText = FormatFixed(FixedDateFormat(), tm);
    m_sTimeText = FormatFixed(FixedTimeFormat(), tm);
    m_sDateTimeText = Combined(m_sDateText, m_sTimeText);
    return m_sDateTimeText;
}

void SDateTime::Write(std::ostream& os) const
{
    char ac[eStoredSize];
    std::size_t i = 0;
    for (auto pField : s_apFields)
    {
        auto const u = static_cast<std::uint16_t>(this->*pField);
        ac[i++] = static_cast<char>(u & 0xFF);
        ac[i++] = static_cast<char>(u >> 8);
    }
    os.write(ac, eStoredSize);
}

void SDateTime::Read(std::istream& is)
{
    unsigned char aub[eStoredSize];
    if (!is.read(reinterpret_cast<char*>(aub), eStoredSize))
    {
        Clear();
        return;
    }
    std::size_t i = 0;
    for (auto pField : s_apFields)
    {
        this->*pField = static_cast<std::int16_t>(aub[i] | (aub[i + 1] << 8));
        i += 2;
    }
}
