/*
 * Shows and edits a date or time as a text of separate fields. The state attached to the window
 * holds the time, the format, the selected field and the digits typed so far. Render makes the
 * text from format and time and notes where each field lies; Show stores both, so that keys and
 * painting find the same fields. Edits by key go through ChangeField and then Changed, which also
 * notifies. Whoever changes the time or the format must call Show afterwards, or the text and the
 * field places no longer fit them.
 */
#include "datetimepicker.h"

#include "winlists.h"
#include "winpaint.h"
#include "winprocs.h"

#include <algorithm>
#include <ctime>
#include <cwctype>

namespace
{
using EField = CDateTimePickState::EField;

// 2024 and 2000 are leap years; 1900 is not, as it divides by 100 but not by 400.
bool IsLeap(int iYear)
{
    return (iYear % 4 == 0 && iYear % 100 != 0) || iYear % 400 == 0;
}

// Gives 0 for a month outside 1 to 12. ChangeField needs a valid month, as a length of 0 would
// leave Wrap a span of 0 to divide by.
int DaysInMonth(int iYear, int iMonth)
{
    static int const s_aDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (iMonth < 1 || iMonth > 12)
        return 0;
    return iMonth == 2 && IsLeap(iYear) ? 29 : s_aDays[iMonth - 1];
}

// Sakamoto's rule; 0 is Sunday.
std::uint16_t DayOfWeek(int y, int m, int d)
{
    static int const s_aOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    // January and February count as the end of the year before, so that a leap day is the last day
    // of the counted year. 1 January 2024 uses 2023: 2023 + 505 - 20 + 5 + 0 + 1 = 2514, and 2514
    // % 7 = 1, a Monday.
    if (m < 3)
        y -= 1;
    return static_cast<std::uint16_t>((y + y / 4 - y / 100 + y / 400 + s_aOffset[m - 1] + d) % 7);
}

// Only fills up with zeros and does not cut: 5 at width 2 gives "05", 12 at width 1 stays "12".
std::wstring Padded(int iValue, int iWidth)
{
    std::wstring s = std::to_wstring(iValue);
    if (static_cast<int>(s.size()) < iWidth)
        s.insert(0, static_cast<std::size_t>(iWidth) - s.size(), L'0');
    return s;
}

// The shown text of a time with the places of its fields.
std::wstring Render(std::wstring const& sFormat, SSystemTime const& st,
                    std::vector<CDateTimePickState::SPart>* pParts)
{
    // With "dd.MM.yyyy", 5 March 2024 gives "05.03.2024" and the parts day at 0, month at 3 and
    // year at 6, with lengths 2, 2 and 4.
    std::wstring sOut;
    std::size_t i = 0;
    // The place must be noted before the text is appended, as the start is the length of the
    // output so far. The parts are appended to the caller's list, which is not cleared here.
    auto const add = [&](EField eField, std::wstring const& sText)
    {
        if (pParts)
            pParts->push_back(
                {eField, static_cast<int>(sOut.size()), static_cast<int>(sText.size())});
        sOut += sText;
    };
    while (i < sFormat.size())
    {
        wchar_t const c = sFormat[i];
        std::size_t n = 1;
        // Counts how often the letter repeats, since the length of the run chooses the form of the
        // field.
        while (i + n < sFormat.size() && sFormat[i + n] == c)
            ++n;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int const iHour12 = st.m_wHour % 12 == 0 ? 12 : st.m_wHour % 12;
        switch (c)
        {
        case L'd':
            add(EField::eDay, Padded(st.m_wDay, n >= 2 ? 2 : 1));
            break;
        case L'M':
            add(EField::eMonth, Padded(st.m_wMonth, n >= 2 ? 2 : 1));
            break;
        case L'y':
            // Three or more letters give the full year. Two give its last two digits, and one
            // gives them without a leading zero: 2005 becomes "05" or "5".
            add(EField::eYear,
                n >= 3 ? Padded(st.m_wYear, 4) : Padded(st.m_wYear % 100, n >= 2 ? 2 : 1));
            break;
        case L'h':
            add(EField::eHour12, Padded(iHour12, n >= 2 ? 2 : 1));
            break;
        case L'H':
            add(EField::eHour24, Padded(st.m_wHour, n >= 2 ? 2 : 1));
            break;
        case L'm':
            add(EField::eMinute, Padded(st.m_wMinute, n >= 2 ? 2 : 1));
            break;
        case L's':
            add(EField::eSecond, Padded(st.m_wSecond, n >= 2 ? 2 : 1));
            break;
        case L't':
        {
            std::wstring const s = st.m_wHour < 12 ? L"AM" : L"PM";
            add(EField::eAmPm, n >= 2 ? s : s.substr(0, 1));
            break;
        }
        case L'\'':
        {
            // Quoted text up to the closing quote; '' stands for one quote.
            std::size_t j = i + 1;
            // The quote branches set i themselves and continue, so that the step by n at the
            // loop's end does not apply to them.
            if (j < sFormat.size() && sFormat[j] == L'\'')
            {
                sOut += L'\'';
                i += 2;
                continue;
            }
            // Without a closing quote the rest of the format is taken as text; i then lies beyond
            // the end and the loop stops.
            while (j < sFormat.size() && sFormat[j] != L'\'')
                sOut += sFormat[j++];
            i = j + 1;
            continue;
        }
        default:
            // Separators are copied without a part, so the arrow keys pass over them.
            sOut.append(n, c);
            break;
        }
        i += n;
    }
    return sOut;
}

// Null when the window has no state yet or one of another kind.
CDateTimePickState* StateOf(CWnd& wnd)
{
    return dynamic_cast<CDateTimePickState*>(wnd.GetKindState());
}

// Gives the window's state and makes it on first use, so the window procedure can rely on having
// one.
CDateTimePickState& KindState(CWnd& wnd)
{
    if (CDateTimePickState* p = StateOf(wnd))
        return *p;
    auto pState = std::make_unique<CDateTimePickState>();
    // A new picker shows today, as the window system's does.
    std::time_t const t = std::time(nullptr);
    std::tm tmNow{};
    if (localtime_r(&t, &tmNow))
    {
        // Only the date is taken from the clock; the time of day keeps the state's initial values.
        SSystemTime& st = pState->m_time;
        st.m_wYear = static_cast<std::uint16_t>(tmNow.tm_year + 1900);
        st.m_wMonth = static_cast<std::uint16_t>(tmNow.tm_mon + 1);
        st.m_wDay = static_cast<std::uint16_t>(tmNow.tm_mday);
        st.m_wDayOfWeek = DayOfWeek(st.m_wYear, st.m_wMonth, st.m_wDay);
    }
    wnd.SetKindState(std::move(pState));
    // pState is empty after the move, so the state is looked up again through the window.
    return *StateOf(wnd);
}

void Show(CWnd& wnd, CDateTimePickState& st)
{
    // Render only appends, so the places of the former text must go first.
    st.m_parts.clear();
    SWndProcs::SetText(wnd, Render(st.m_sFormat, st.m_time, &st.m_parts));
    // Another format may have fewer fields, so the selection is brought back into range. Without
    // any field it is 0, which is no valid index, and users of m_parts must check for an empty
    // list first.
    st.m_iSelected = st.m_parts.empty()
                         ? 0
                         : std::clamp(st.m_iSelected, 0, static_cast<int>(st.m_parts.size()) - 1);
    wnd.Invalidate();
}

// Follows an edit by the user. The text is renewed before the notification, so a handler that
// reads the window finds the new value. Setting the time by message calls Show alone and so
// notifies nobody.
void Changed(CWnd& wnd, CDateTimePickState& st)
{
    st.m_time.m_wDayOfWeek = DayOfWeek(st.m_time.m_wYear, st.m_time.m_wMonth, st.m_time.m_wDay);
    Show(wnd, st);
    SNmDateTimeChange nm;
    nm.m_st = st.m_time;
    SendNotify(wnd, eDtnDateTimeChange, nm.m_hdr);
}

int Wrap(int iValue, int iLow, int iHigh)
{
    int const iSpan = iHigh - iLow + 1;
    // The remainder of a negative number is negative in C++, hence the second addition of the
    // span. For months, 13 gives 1 + 0 = 1, and 0 gives 1 + (-1 + 12) = 12.
    return iLow + ((iValue - iLow) % iSpan + iSpan) % iSpan;
}

// Steps a field by iDelta, or sets it to iValue when fSet.
void ChangeField(SSystemTime& t, EField eField, int iDelta, bool fSet, int iValue)
{
    // Typed values stop at the nearest limit while steps go round: a typed 75 becomes minute 59,
    // but a step up from 59 gives 0.
    auto const apply = [&](int iOld, int iLow, int iHigh)
    { return fSet ? std::clamp(iValue, iLow, iHigh) : Wrap(iOld + iDelta, iLow, iHigh); };
    switch (eField)
    {
    // The upper limit is the length of the current month, so 31 typed in April becomes 30.
    case EField::eDay:
        t.m_wDay =
            static_cast<std::uint16_t>(apply(t.m_wDay, 1, DaysInMonth(t.m_wYear, t.m_wMonth)));
        break;
    // A step up from 31 January 2024 first gives 31 February; the limit at the end of the function
    // makes it the 29th.
    case EField::eMonth:
        t.m_wMonth = static_cast<std::uint16_t>(apply(t.m_wMonth, 1, 12));
        break;
    // The year stops at its limits even when stepped. 9999 is the largest that four typed digits
    // can give.
    case EField::eYear:
        t.m_wYear = static_cast<std::uint16_t>(fSet ? std::clamp(iValue, 1601, 9999)
                                                    : std::clamp(t.m_wYear + iDelta, 1601, 9999));
        break;
    case EField::eHour12:
    // Stepping works on the 24 hours for both forms, so in the 12 hour field a step up from 11 AM
    // gives 12 PM.
    case EField::eHour24:
        t.m_wHour = static_cast<std::uint16_t>(apply(t.m_wHour, 0, 23));
        break;
    case EField::eMinute:
        t.m_wMinute = static_cast<std::uint16_t>(apply(t.m_wMinute, 0, 59));
        break;
    case EField::eSecond:
        t.m_wSecond = static_cast<std::uint16_t>(apply(t.m_wSecond, 0, 59));
        break;
    // Up and down do the same here, as moving 12 hours either way ends at the same hour: 15
    // becomes 3 and 3 becomes 15.
    case EField::eAmPm:
        t.m_wHour = static_cast<std::uint16_t>((t.m_wHour + 12) % 24);
        break;
    }
    // A month or year change keeps the day within the new month.
    t.m_wDay =
        static_cast<std::uint16_t>(std::min<int>(t.m_wDay, DaysInMonth(t.m_wYear, t.m_wMonth)));
}

// The number of digits after which typing moves on to the next field.
int MaxDigits(EField eField)
{
    return eField == EField::eYear ? 4 : 2;
}
} // namespace

// The month is tested before the day, whose limit depends on it. The weekday is not looked at,
// since setting a time computes it anew.
bool IsValidSystemTime(SSystemTime const& st)
{
    return st.m_wYear >= 1601 && st.m_wYear <= 30827 && st.m_wMonth >= 1 && st.m_wMonth <= 12 &&
           st.m_wDay >= 1 && st.m_wDay <= DaysInMonth(st.m_wYear, st.m_wMonth) && st.m_wHour < 24 &&
           st.m_wMinute < 60 && st.m_wSecond < 60 && st.m_wMilliseconds < 1000;
}

std::wstring FormatDateTime(std::wstring const& sFormat, SSystemTime const& st)
{
    return Render(sFormat, st, nullptr);
}

// Unlike KindState this makes no state, so it also gives null for a picker that has none yet;
// painting copes with that.
CDateTimePickState const* DateTimePickStateOf(CWnd const& wnd)
{
    return wnd.GetKind() == EWndKind::eDateTimePick
               ? dynamic_cast<CDateTimePickState const*>(wnd.GetKindState())
               : nullptr;
}

char const* DateTimePickMessageName(unsigned int uMsg)
{
    switch (uMsg)
    {
    case eDtmGetSystemTime:
        return "eDtmGetSystemTime";
    case eDtmSetSystemTime:
        return "eDtmSetSystemTime";
    case eDtmSetFormat:
        return "eDtmSetFormat";
    default:
        return nullptr;
    }
}

TLResult SWndProcs::DateTimePickProc(CWnd& wnd, SMessage const& msg)
{
    CDateTimePickState& st = KindState(wnd);
    switch (msg.m_uMsg)
    {
    case eWmCreate:
        if (wnd.m_sClassName.empty())
            wnd.m_sClassName = s_pszDateTimePickClass;
        Show(wnd, st);
        return 0;
    case eWmGetDlgCode:
        // Asks a dialog to leave the arrow keys and characters to the picker, instead of using
        // them to move between controls.
        return eDlgcWantArrows | eDlgcWantChars;
    case eDtmGetSystemTime:
        if (msg.m_lParam)
            *reinterpret_cast<SSystemTime*>(msg.m_lParam) = st.m_time;
        return 0;
    case eDtmSetSystemTime:
    {
        auto const* p = reinterpret_cast<SSystemTime const*>(msg.m_lParam);
        // A refused time leaves the old one in place, and the result 0 tells the sender.
        if (!p || !IsValidSystemTime(*p))
            return 0;
        st.m_time = *p;
        // The sender's weekday is replaced, so it cannot disagree with the date.
        st.m_time.m_wDayOfWeek = DayOfWeek(p->m_wYear, p->m_wMonth, p->m_wDay);
        // Digits typed so far belong to the old value; kept, they would join the next digit.
        st.m_sTyped.clear();
        Show(wnd, st);
        return 1;
    }
    case eDtmSetFormat:
    {
        auto const* psz = reinterpret_cast<wchar_t const*>(msg.m_lParam);
        // A null format brings back the default one.
        st.m_sFormat = psz ? psz : s_pszDefaultDateFormat;
        st.m_sTyped.clear();
        Show(wnd, st);
        return 1;
    }
    case eWmLButtonDown:
        if (wnd.IsEnabled())
            wnd.GetModel().SetFocus(wnd.GetHandle());
        return 0;
    case eWmKillFocus:
    case eWmSetFocus:
        // Drops a year typed only in part, which leaves the former year standing. The repaint is
        // needed because the highlight shows only with the focus.
        st.m_sTyped.clear();
        wnd.Invalidate();
        return DefWindowProc(wnd, msg);
    case eWmKeyDown:
    {
        // A format without fields leaves nothing to select or step.
        if (st.m_parts.empty())
            return 0;
        int const iLast = static_cast<int>(st.m_parts.size()) - 1;
        switch (msg.m_wParam)
        {
        case eVkLeft:
        case eVkRight:
            st.m_sTyped.clear();
            // The selection stops at the first and last field and does not go round.
            st.m_iSelected =
                std::clamp(st.m_iSelected + (msg.m_wParam == eVkLeft ? -1 : 1), 0, iLast);
            wnd.Invalidate();
            return 0;
        case eVkUp:
        case eVkDown:
            st.m_sTyped.clear();
            ChangeField(st.m_time, st.m_parts[static_cast<std::size_t>(st.m_iSelected)].m_eField,
                        msg.m_wParam == eVkUp ? 1 : -1, false, 0);
            Changed(wnd, st);
            return 0;
        default:
            return DefWindowProc(wnd, msg);
        }
    }
    case eWmChar:
    {
        wchar_t const c = static_cast<wchar_t>(msg.m_wParam);
        if (st.m_parts.empty() || !std::iswdigit(c))
            return 0;
        EField const eField = st.m_parts[static_cast<std::size_t>(st.m_iSelected)].m_eField;
        // This field has no digits to type; the up and down keys switch it.
        if (eField == EField::eAmPm)
            return 0;
        // Each digit extends the number typed so far: in the month field "1" sets January at once,
        // and a following "2" makes 12, sets December and moves on. The text is emptied when full,
        // so stoi gets four digits at most.
        st.m_sTyped += c;
        int const iValue = std::stoi(st.m_sTyped);
        bool const fFull = static_cast<int>(st.m_sTyped.size()) >= MaxDigits(eField);
        // A year is taken once all its digits are there; the other fields at once.
        if (eField != EField::eYear || fFull)
        {
            ChangeField(st.m_time, eField, 0, true, iValue);
            Changed(wnd, st);
        }
        if (fFull)
        {
            st.m_sTyped.clear();
            // In the last field the selection stays where it is, and the next digit begins a new
            // number there.
            st.m_iSelected = std::min(st.m_iSelected + 1, static_cast<int>(st.m_parts.size()) - 1);
            wnd.Invalidate();
        }
        return 0;
    }
    default:
        return DefWindowProc(wnd, msg);
    }
}

void PaintDateTimePickWindow(CWnd& wnd, IDeviceContext& dc)
{
    SRect const rc = wnd.GetClientRect();
    CWinModel& model = wnd.GetModel();
    bool const fEnabled = wnd.IsEnabled();
    dc.FrameRect(rc, MakeRgb(122, 122, 122));
    SRect const rInner{rc.m_left + 1, rc.m_top + 1, rc.m_right - 1, rc.m_bottom - 1};
    if (rInner.IsEmpty())
        return;
    dc.FillRect(rInner, fEnabled ? s_crWindow : s_crButtonFace);

    // The drop button at the right end, as wide as the control is high (at most half).
    int const cxButton = std::min(rInner.Height(), rInner.Width() / 2);
    SRect const rButton{rInner.m_right - cxButton, rInner.m_top, rInner.m_right, rInner.m_bottom};
    dc.FillRect(rButton, s_crButtonFace);
    dc.DrawLine({rButton.m_left, rButton.m_top}, {rButton.m_left, rButton.m_bottom}, s_crShadow);
    int const xMid = (rButton.m_left + rButton.m_right) / 2;
    int const yTop = (rButton.m_top + rButton.m_bottom) / 2 - 2;
    TColorRef const crArrow = fEnabled ? s_crFrame : s_crGrayText;
    // Four rows, each starting one pixel further right and ending one further left, make a
    // triangle pointing down.
    for (int k = 0; k < 4; ++k)
        dc.DrawLine({xMid - 3 + k, yTop + k}, {xMid + 4 - k, yTop + k}, crArrow);

    SRect const rText{rInner.m_left + 2, rInner.m_top + 1, rButton.m_left - 1, rInner.m_bottom - 1};
    if (rText.IsEmpty())
        return;
    if (SFontDesc const* pFont = model.GetFontDesc(wnd.GetFont()))
        dc.SelectFont(*pFont);
    // Keeps a text too long for its place from running over the button; the clip is lifted again
    // at the end.
    dc.SetClipRect(&rText);
    std::wstring const& sText = wnd.GetText();
    CDateTimePickState const* pSt = DateTimePickStateOf(wnd);
    bool const fFocused = model.GetFocus() == wnd.GetHandle();
    int x = rText.m_left;
    // The text in runs: the selected field highlighted while the picker has the focus.
    auto const run = [&](int iFrom, int iTo, bool fSelected)
    {
        if (iTo <= iFrom)
            return;
        std::wstring const s =
            sText.substr(static_cast<std::size_t>(iFrom), static_cast<std::size_t>(iTo - iFrom));
        // Each run starts where the measured width of the one before ended, so the pieces join
        // into one line.
        int const cx = dc.TextWidth(s);
        SRect const r{x, rText.m_top, x + cx, rText.m_bottom};
        if (fSelected)
            dc.FillRect(r, s_crHighlight);
        // Being disabled goes before being selected in the choice of colour.
        dc.SetTextColor(!fEnabled ? s_crGrayText : fSelected ? s_crWindow : s_crFrame);
        dc.DrawText(r, s, eDtLeft | eDtVCenter | eDtSingleLine | eDtNoPrefix);
        x += cx;
    };
    int const iLength = static_cast<int>(sText.size());
    if (pSt && fFocused && !pSt->m_parts.empty())
    {
        auto const& part = pSt->m_parts[static_cast<std::size_t>(pSt->m_iSelected)];
        // The window's text need not be the one the parts were made for. The limits keep substr
        // from being called with a start beyond the end, where it would throw.
        int const iStart = std::clamp(part.m_iStart, 0, iLength);
        int const iEnd = std::clamp(part.m_iStart + part.m_iLength, iStart, iLength);
        run(0, iStart, false);
        run(iStart, iEnd, true);
        run(iEnd, iLength, false);
    }
    else
        run(0, iLength, false);
    dc.SetClipRect(nullptr);
}
