#include "formatter.h"

#include "numbertext.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <exception>
#include <langinfo.h>
#include <sstream>
#include <string>
#include <type_traits>

namespace
{
// Display values become integers by truncation toward zero, then take the width of the
// original program's type: a short wraps as a signed 16-bit number, the unsigned ones wrap
// at 16 and 32 bits. Going through a saturated 64-bit integer keeps NaN and huge values
// defined.
template <class T> T TruncateToType(double d)
{
    if constexpr (std::is_floating_point_v<T>)
        return d;
    else
    {
        if (std::isnan(d))
            return 0;
        double const dTrunc = std::trunc(d);
        constexpr double dTwoPow63 = 9223372036854775808.0;
        long long const n = dTrunc >= dTwoPow63   ? LLONG_MAX
                            : dTrunc < -dTwoPow63 ? LLONG_MIN
                                                  : static_cast<long long>(dTrunc);
        if constexpr (std::is_same_v<T, unsigned long>)
            return static_cast<std::uint32_t>(n);
        else
            return static_cast<T>(n);
    }
}

// The characters of one lconv field in the current C runtime locale (may be multi-byte).
std::wstring WidenLconvField(char const* psz)
{
    if (psz == nullptr || *psz == '\0')
        return {};
    std::mbstate_t state{};
    char const* p = psz;
    std::size_t const n = std::mbsrtowcs(nullptr, &p, 0, &state);
    if (n == static_cast<std::size_t>(-1))
        return {};
    std::wstring s(n, L'\0');
    p = psz;
    state = {};
    std::mbsrtowcs(s.data(), &p, n, &state);
    return s;
}

bool IsNumberChar(wchar_t c)
{
    if (c == L'\0')
        return false;
    std::lconv const* pConv = std::localeconv();
    std::wstring sChars = WidenLconvField(pConv->thousands_sep);
    sChars += WidenLconvField(pConv->decimal_point);
    sChars += WidenLconvField(pConv->positive_sign);
    std::wstring const sNegative = WidenLconvField(pConv->negative_sign);
    // The classic locale has no sign characters, yet its conversions take "-": a user whose
    // locale is missing must still be able to type a negative number.
    sChars += sNegative.empty() ? std::wstring(L"-") : sNegative;
    sChars += L"+eEdD";
    return sChars.find(c) != std::wstring::npos;
}

bool IsIn(wchar_t c, wchar_t const* pszSet)
{
    return c != L'\0' && std::wcschr(pszSet, c) != nullptr;
}

bool IsPathChar(wchar_t c, wchar_t const* pszPunctuation)
{
    wint_t const w = static_cast<wint_t>(c);
    return std::iswalnum(w) || std::iswspace(w) || IsIn(c, pszPunctuation);
}
} // namespace

void ApplyFormatSpec(std::wostream& os, SFormatSpec const& spec)
{
    switch (spec.m_iNotation)
    {
    case SFormatSpec::eFixed:
        os.setf(std::ios_base::fixed, std::ios_base::floatfield);
        break;
    case SFormatSpec::eScientific:
        os.setf(std::ios_base::scientific, std::ios_base::floatfield);
        break;
    case SFormatSpec::eSignificant:
        os.unsetf(std::ios_base::floatfield);
        break;
    default:
        break;
    }
    os.precision(spec.m_iPrecision);
    os.width(spec.m_iWidth);
}

bool IsAllowedInputChar(wchar_t c, unsigned int uiClassBits)
{
    if (uiClassBits == 0)
        return true;
    if (c == L'"')
        return false;
    wint_t const w = static_cast<wint_t>(c);
    if (uiClassBits & eCharText)
        return std::iswalpha(w) || std::iswspace(w) || std::iswpunct(w);
    if (uiClassBits & eCharSignedDigits)
        return std::iswdigit(w) || c == L'-' || c == L'+';
    if (uiClassBits & eCharDigits)
        return std::iswdigit(w);
    if (uiClassBits & (eCharNumber | eCharNumberAlt))
        return std::iswdigit(w) || IsNumberChar(c);
    if (uiClassBits & eCharHex)
        return std::iswxdigit(w);
    if (uiClassBits & eCharPrintable)
        return std::iswprint(w) || c > 255;
    if (uiClassBits & eCharMultiline)
        return (std::iswprint(w) || IsIn(c, L"\n\r\t")) && c != L'{' && c != L'}';
    if (uiClassBits & eCharPath)
        return IsPathChar(c, L".\\/:_-+=$'{}~!#&^[]%(),");
    if (uiClassBits & eCharPattern)
        return IsPathChar(c, L".\\/:_-+=$'{}~!#&^[]%(),*?");
    if (uiClassBits & eCharFileName)
        return IsPathChar(c, L":_-+=$'{}~!#&^[]%(),");
    return false;
}

std::locale MakeUserLocale()
{
    try
    {
        return std::locale("");
    }
    catch (std::exception const&)
    {
        return std::locale::classic();
    }
}

CStr CBaseFormatter::GetUnitLabel() const
{
    return m_quantity.GetUnitLabel(true);
}

SFormatSpec CBaseFormatter::AdjustSpecToUnit(SFormatSpec const& spec) const
{
    if (spec.m_iNotation != SFormatSpec::eFixed || m_quantity.IsEmpty())
        return spec;
    int const iWidth = spec.m_iWidth;
    int const iPrecision = spec.m_iPrecision;
    // Integer digits the width leaves, and the largest value they hold in the base unit.
    int const k = iWidth - iPrecision - (iPrecision > 0 ? 1 : 0);
    double const dLargest = std::pow(10.0, k) - 1.0;

    double const dFactor = m_quantity.GetFactor();
    double const dLargestShown = dLargest * dFactor;
    // A width too narrow for its decimals leaves no integer digits to carry over.
    int const iDigits = dLargestShown > 0.0 && std::isfinite(dLargestShown)
                            ? static_cast<int>(std::ceil(std::log10(dLargestShown)))
                            : 0;
    double const dDecade = dFactor == 0.0 ? 0.0 : std::log10(std::fabs(dFactor));
    // Decades are counted from 7 rather than 10, so that a factor just below a power of ten
    // does not cost a decimal.
    double const t = 1.0 - std::log10(7.0);
    int iShift = 0;
    if (std::isfinite(dDecade))
        iShift = dDecade < 0.0 ? static_cast<int>(std::ceil(dDecade - t))
                               : static_cast<int>(std::floor(t + dDecade));

    SFormatSpec result;
    result.m_iNotation = SFormatSpec::eFixed;
    result.m_iPrecision = std::max(0, iPrecision - iShift);
    result.m_iWidth = iWidth;
    if (iWidth > 0)
    {
        // A width of 1 would ask for negative decimals; none is the most it can give.
        result.m_iPrecision = std::max(0, std::min(result.m_iPrecision, iWidth - 2));
        result.m_iWidth = iDigits + result.m_iPrecision + (result.m_iPrecision > 0 ? 1 : 0);
    }
    return result;
}

template <class T> struct TFormatter<T>::SLocaleStore
{
    std::locale m_locale;
    SNumberPunct m_punct;
    unsigned int m_uiGeneration = 0; // counts the changes of locale
};

template <class T>
SFormatSpec TFormatter<T>::AdjustSpecForValue(SFormatSpec const& spec, double dValue)
{
    double const dMagnitude = std::fabs(dValue);
    SFormatSpec result = spec;
    if (spec.m_iNotation == SFormatSpec::eAutomatic)
    {
        if (dMagnitude == 0.0 || (dMagnitude > spec.m_dFixedMin && dMagnitude < spec.m_dFixedMax))
            result.m_iNotation = SFormatSpec::eFixed;
        else
        {
            result.m_iNotation = SFormatSpec::eScientific;
            result.m_iPrecision = spec.m_iSciPrecision;
        }
    }
    else if (spec.m_iNotation == SFormatSpec::eSignificant)
    {
        int iExponent = 0;
        // The small nudge makes a value that rounds up into the next decade count there.
        if (dMagnitude >= 10.0 && std::isfinite(dMagnitude))
            iExponent = static_cast<int>(
                std::floor(std::log10(dMagnitude + std::pow(10.0, -spec.m_iPrecision - 1))));
        result.m_iPrecision =
            std::max(0, std::min(spec.m_iWidth - 2, spec.m_iPrecision) - iExponent);
        result.m_iNotation = SFormatSpec::eFixed;
    }
    else
        return spec;
    result.m_dFixedMax = 0.0;
    result.m_dFixedMin = 0.0;
    result.m_iSciPrecision = 0;
    return result;
}

template <class T> SFormatSpec TFormatter<T>::GetFormatSpecFor(double dDisplay) const
{
    return AdjustSpecForValue(GetFormatSpec(), dDisplay);
}

template <class T> SFormatSpec TFormatter<T>::GetFormatSpec() const
{
    return AdjustSpecToUnit(m_padded);
}

template <class T> SFormatSpec TFormatter<T>::PaddedSpecFor(T value, double dDisplay) const
{
    SFormatSpec spec = m_padded.m_iNotation == SFormatSpec::eAutomatic ? GetFormatSpecFor(dDisplay)
                                                                       : GetFormatSpec();
    // The sign takes a place of its own, so that columns of mixed signs keep their digits.
    if constexpr (std::is_signed_v<T>)
        if (value < 0)
            ++spec.m_iWidth;
    return spec;
}

template <class T> CStr TFormatter<T>::Format(T value) const
{
    double const dDisplay = ToDisplayUnit(static_cast<double>(value));
    return Write(dDisplay, PaddedSpecFor(value, dDisplay));
}

template <class T> CStr TFormatter<T>::FormatUnpadded(T value) const
{
    double const dDisplay = ToDisplayUnit(static_cast<double>(value));
    return Write(dDisplay, GetUnpaddedSpecFor(dDisplay));
}

template <class T> SFormatSpec TFormatter<T>::GetUnpaddedSpecFor(double dDisplay) const
{
    return AdjustSpecForValue(GetUnpaddedSpec(), dDisplay);
}

template <class T> SFormatSpec TFormatter<T>::GetUnpaddedSpec() const
{
    return AdjustSpecToUnit(m_unpadded);
}

template <class T> double TFormatter<T>::ToDisplayUnit(double dBase) const
{
    return GetQuantity().ToDisplayUnit(dBase);
}

template <class T> double TFormatter<T>::FromDisplayUnit(double dDisplay) const
{
    return GetQuantity().FromDisplayUnit(dDisplay);
}

template <class T> bool TFormatter<T>::Parse(CStr const& sText, T& value) const
{
    // The text without its thousands separators, in a buffer of the stack when it fits.
    wchar_t const cSeparator = LocaleStore().m_punct.m_cThousands;
    std::wstring const& sFull = sText.Text();
    wchar_t aShort[64];
    std::wstring sLong;
    wchar_t* pOut = aShort;
    if (sFull.size() >= std::size(aShort))
    {
        sLong.resize(sFull.size() + 1);
        pOut = sLong.data();
    }
    wchar_t* const pBegin = pOut;
    for (wchar_t const c : sFull)
        if (c != cSeparator || cSeparator == L'\0')
            *pOut++ = c;
    *pOut = L'\0';

    // The conversion must take every character; an embedded zero stops it short, too.
    wchar_t const* const pStop = pOut;
    wchar_t* pEnd = nullptr;
    errno = 0;
    if constexpr (std::is_floating_point_v<T>)
    {
        double d = 0.0;
        if (!NNumberText::ReadDirect(pBegin, static_cast<std::size_t>(pStop - pBegin), d))
        {
            d = std::wcstod(pBegin, &pEnd);
            if (pEnd != pStop)
                return false;
        }
        value = FromDisplayUnit(d);
        return true;
    }
    else if constexpr (std::is_signed_v<T>)
    {
        long const n = std::wcstol(pBegin, &pEnd, 10);
        if (pEnd != pStop || errno == ERANGE || n < SHRT_MIN || n > SHRT_MAX)
            return false;
        value = TruncateToType<T>(FromDisplayUnit(static_cast<double>(n)));
        return true;
    }
    else
    {
        // The runtime's unsigned conversion would take a sign and negate the number.
        wchar_t const* p = pBegin;
        while (p != pStop && std::iswspace(static_cast<wint_t>(*p)))
            ++p;
        if (p != pStop && (*p == L'-' || *p == L'+'))
            return false;
        unsigned long long const n = std::wcstoull(pBegin, &pEnd, 10);
        constexpr unsigned long long nMax =
            std::is_same_v<T, unsigned short> ? 0xFFFFull : 0xFFFFFFFFull;
        if (pEnd != pStop || errno == ERANGE || n > nMax)
            return false;
        value = TruncateToType<T>(FromDisplayUnit(static_cast<double>(n)));
        return true;
    }
}

template <class T> T TFormatter<T>::GetDisplayedValue(T value) const
{
    return TruncateToType<T>(ToDisplayUnit(static_cast<double>(RoundToDisplay(value))));
}

template <class T> std::pair<T, T> TFormatter<T>::GetDisplayedLimits() const
{
    // The texts of the limits follow from their display values and formats, the locale's
    // punctuation, and the way back: the display unit's map (two points fix it) and the C
    // runtime's decimal point.
    double const dLow = ToDisplayUnit(static_cast<double>(m_tMinimum));
    double const dHigh = ToDisplayUnit(static_cast<double>(m_tMaximum));
    double const adDisplay[4] = {dLow, dHigh, FromDisplayUnit(0.0), FromDisplayUnit(1.0)};
    SFormatSpec const aSpecs[2] = {PaddedSpecFor(m_tMinimum, dLow),
                                   PaddedSpecFor(m_tMaximum, dHigh)};
    unsigned int const uiLocale = LocaleStore().m_uiGeneration;
    char const* const pszRadix = nl_langinfo(RADIXCHAR);
    wchar_t const cRadix = pszRadix ? static_cast<wchar_t>(pszRadix[0]) : L'\0';
    SShownLimits& shown = m_shownLimits;
    std::lock_guard<std::mutex> const lock(shown.m_mutex);
    if (!shown.m_fValid || !std::equal(adDisplay, adDisplay + 4, shown.m_adDisplay) ||
        !(aSpecs[0] == shown.m_aSpecs[0]) || !(aSpecs[1] == shown.m_aSpecs[1]) ||
        uiLocale != shown.m_uiLocale || cRadix != shown.m_cRadix)
    {
        shown.m_tLow = GetDisplayedValue(m_tMinimum);
        shown.m_tHigh = GetDisplayedValue(m_tMaximum);
        std::copy(adDisplay, adDisplay + 4, shown.m_adDisplay);
        shown.m_aSpecs[0] = aSpecs[0];
        shown.m_aSpecs[1] = aSpecs[1];
        shown.m_uiLocale = uiLocale;
        shown.m_cRadix = cRadix;
        shown.m_fValid = true;
    }
    return {shown.m_tLow, shown.m_tHigh};
}

template <class T> T TFormatter<T>::RoundToDisplay(T value) const
{
    T parsed = value;
    if (Parse(Format(value), parsed))
        return parsed;
    return value;
}

template <class T> CStr TFormatter<T>::Write(double dDisplay, SFormatSpec const& spec) const
{
    // Nothing is cached between texts, so that a unit change shows at once; only the locale's
    // punctuation is read once per locale.
    SLocaleStore const& store = LocaleStore();
    std::wstring s;
    if constexpr (std::is_floating_point_v<T>)
    {
        if (!NNumberText::WriteDirect(dDisplay, spec, store.m_punct, s))
            s = NNumberText::WriteByStream(dDisplay, spec, store.m_locale);
    }
    else
    {
        T const value = TruncateToType<T>(dDisplay);
        if (!NNumberText::WriteDirect(static_cast<long long>(value), spec, store.m_punct, s))
            s = NNumberText::WriteByStream(value, spec, store.m_locale);
    }
    return CStr(std::move(s));
}

template <class T> typename TFormatter<T>::SLocaleStore& TFormatter<T>::LocaleStore()
{
    static SLocaleStore s_store = []
    {
        SLocaleStore store;
        store.m_locale = MakeUserLocale();
        store.m_punct = SNumberPunct::Of(store.m_locale);
        return store;
    }();
    return s_store;
}

template <class T> std::locale const& TFormatter<T>::GetLocale()
{
    return LocaleStore().m_locale;
}

template <class T> void TFormatter<T>::UseLocale(std::locale const& locale)
{
    SLocaleStore& store = LocaleStore();
    store.m_locale = locale;
    store.m_punct = SNumberPunct::Of(locale);
    ++store.m_uiGeneration;
}

template class TFormatter<double>;
template class TFormatter<unsigned short>;
template class TFormatter<short>;
template class TFormatter<unsigned long>;

namespace
{
// The locale of every instance type is built before the program's main entry, from the
// environment, so that the first text shown does not pay for it.
struct SFormatterLocales
{
    SFormatterLocales()
    {
        TFormatter<double>::GetLocale();
        TFormatter<unsigned short>::GetLocale();
        TFormatter<short>::GetLocale();
        TFormatter<unsigned long>::GetLocale();
    }
} const s_formatterLocales;
} // namespace
