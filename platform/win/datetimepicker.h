// The date-time picker of the window model (kind eDateTimePick): a date and time shown as
// text in the format the program sets (eDtmSetFormat), one field of which is selected. Left
// and Right select the field, Up and Down step it (a day or month wraps inside its range and
// the day follows the month's length), digits type it; each change tells the parent with
// eDtnDateTimeChange. The window text is always the shown text, so that a program can read
// the date back in the format it set. The drop-down calendar is not modelled.
#pragma once

#include "winlistbase.h"
#include "winmodel.h"

#include <cstdint>
#include <string>
#include <vector>

class IDeviceContext;

enum EDateTimeMessage : unsigned int
{
    eDtmGetSystemTime = 0x1001, // lParam: SSystemTime*; answer 0 (a valid time)
    eDtmSetSystemTime = 0x1002, // lParam: SSystemTime const*; answer 0 when refused
    eDtmSetFormat = 0x1032      // lParam: wchar_t const* format; null: the short date
};

inline constexpr int eDtnDateTimeChange = -759; // SNmDateTimeChange
inline constexpr wchar_t const* s_pszDateTimePickClass = L"SysDateTimePick32";
// The format of a picker that was given none.
inline constexpr wchar_t const* s_pszDefaultDateFormat = L"M/d/yyyy";

// As the window system has it: month 1 to 12, day of week 0 (Sunday) to 6.
struct SSystemTime
{
    std::uint16_t m_wYear = 1970;
    std::uint16_t m_wMonth = 1;
    std::uint16_t m_wDayOfWeek = 4;
    std::uint16_t m_wDay = 1;
    std::uint16_t m_wHour = 0;
    std::uint16_t m_wMinute = 0;
    std::uint16_t m_wSecond = 0;
    std::uint16_t m_wMilliseconds = 0;
};

struct SNmDateTimeChange
{
    SNmHdr m_hdr;
    std::uint32_t m_dwFlags = 0; // 0: a valid time
    SSystemTime m_st;
};

// True for a date from 1601 to 30827 with a day that its month has and a time of day.
bool IsValidSystemTime(SSystemTime const& st);

// The text of a time in a format: d dd M MM yy yyyy h hh H HH m mm s ss t tt; text in
// single quotes and every other character are copied ('' is one quote).
std::wstring FormatDateTime(std::wstring const& sFormat, SSystemTime const& st);

class CDateTimePickState : public CWndKindState
{
public:
    enum class EField : int
    {
        eDay,
        eMonth,
        eYear,
        eHour12,
        eHour24,
        eMinute,
        eSecond,
        eAmPm
    };
    struct SPart
    {
        EField m_eField;
        int m_iStart = 0; // in the shown text
        int m_iLength = 0;
    };

    SSystemTime m_time;
    std::wstring m_sFormat = s_pszDefaultDateFormat;
    std::vector<SPart> m_parts; // the fields of the shown text, in order
    int m_iSelected = 0;        // into m_parts
    std::wstring m_sTyped;      // digits typed into the selected field so far
};

CDateTimePickState const* DateTimePickStateOf(CWnd const& wnd);

// How the picker looks (PaintWindow hands it on).
void PaintDateTimePickWindow(CWnd& wnd, IDeviceContext& dc);

// The name of a date-time picker message, or null.
char const* DateTimePickMessageName(unsigned int uMsg);
