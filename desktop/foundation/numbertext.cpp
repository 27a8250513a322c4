#include "numbertext.h"

#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <langinfo.h>
#include <typeinfo>

SNumberPunct SNumberPunct::Of(std::locale const& locale)
{
    SNumberPunct punct;
    auto const& np = std::use_facet<std::numpunct<wchar_t>>(locale);
    punct.m_cDecimal = np.decimal_point();
    punct.m_cThousands = np.thousands_sep();
    std::string const sGrouping = np.grouping();
    if (!sGrouping.empty() && static_cast<signed char>(sGrouping[0]) > 0 &&
        sGrouping[0] != CHAR_MAX)
        punct.m_sGrouping = sGrouping;
    // A locale with a writer of its own (not the library's) may write anything; group sizes
    // of zero or below inside the grouping are read differently by different libraries.
    auto const& writer = std::use_facet<std::num_put<wchar_t>>(locale);
    punct.m_fDirect = typeid(writer) == typeid(std::num_put<wchar_t>);
    for (char const c : sGrouping)
        if (static_cast<signed char>(c) <= 0)
            punct.m_fDirect = false;
    return punct;
}

namespace
{
// The longest narrow text laid: the digits of the widest fixed or scientific number asked for.
constexpr std::size_t uiNarrowMax = 128;

// The integer digits [pBegin, pEnd) from q on, the thousands separator between groups counted
// from the right; the last group size repeats, and one of 0 or CHAR_MAX ends the grouping.
// Returns the end of what it wrote: at most two wide characters a digit.
wchar_t* PutGrouped(wchar_t* q, char const* pBegin, char const* pEnd, SNumberPunct const& punct)
{
    std::string const& g = punct.m_sGrouping;
    // Group sizes from the right, and how many digits lead before the first separator.
    int aiGroups[64];
    int nGroups = 0;
    std::ptrdiff_t nLeft = pEnd - pBegin;
    std::size_t iGroup = 0;
    while (!g.empty() && nGroups < 64)
    {
        int const iSize = static_cast<signed char>(g[iGroup]);
        if (iSize <= 0 || g[iGroup] == CHAR_MAX || nLeft <= iSize)
            break;
        nLeft -= iSize;
        aiGroups[nGroups++] = iSize;
        if (iGroup + 1 < g.size())
            ++iGroup;
    }
    char const* p = pBegin;
    for (; p != pBegin + nLeft; ++p)
        *q++ = static_cast<wchar_t>(*p);
    while (nGroups > 0)
    {
        *q++ = punct.m_cThousands;
        for (int i = aiGroups[--nGroups]; i > 0; --i)
            *q++ = static_cast<wchar_t>(*p++);
    }
    return q;
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Narrow text of the number, the decimal point '.', into s as the stream lays it out. The
// wide text is made on the stack and goes into s at once: one allocation at most.
void Lay(char const* pBegin, char const* pEnd, int iWidth, SNumberPunct const& punct,
         std::wstring& s)
{
    wchar_t aText[2 * uiNarrowMax];
    wchar_t* q = aText;
    char const* p = pBegin;
    if (*p == '-' || *p == '+')
        *q++ = static_cast<wchar_t>(*p++);
    // Only a run of digits is grouped: not "inf" nor "nan".
    char const* pDigits = p;
    while (p != pEnd && IsAsciiDigit(*p))
        ++p;
    if (!punct.m_sGrouping.empty() && p != pDigits)
        q = PutGrouped(q, pDigits, p, punct);
    else
        for (char const* r = pDigits; r != p; ++r)
            *q++ = static_cast<wchar_t>(*r);
    for (; p != pEnd; ++p)
        *q++ = *p == '.' ? punct.m_cDecimal : static_cast<wchar_t>(*p);
    // Blanks on the left up to the width, after the grouping has taken its places.
    std::size_t const uiLength = static_cast<std::size_t>(q - aText);
    std::size_t const uiWidth = static_cast<std::size_t>(std::max(iWidth, 0));
    std::size_t const uiBlanks = uiWidth > uiLength ? uiWidth - uiLength : 0;
    s.clear();
    s.reserve(uiBlanks + uiLength);
    s.append(uiBlanks, L' ').append(aText, uiLength);
}

// Fixed notation with at most nine decimals straight from the binary value d = m * 2^e: the
// integer part is m's upper bits, and the decimals are the rest times 10^p, below 2^83,
// rounded half to even as std::to_chars and printf round. Null where the integer part would
// not fit 64 bits, and for infinities and NaN: to_chars writes those.
constexpr int iFewDecimalsMax = 9;

#ifdef __SIZEOF_INT128__
char* PutFewDecimals(char* p, double d, int iPrecision)
{
    auto const uiBits = std::bit_cast<std::uint64_t>(d);
    int const iBiased = static_cast<int>((uiBits >> 52) & 0x7FF);
    std::uint64_t uiMantissa = uiBits & ((std::uint64_t(1) << 52) - 1);
    if (iBiased == 0x7FF)
        return nullptr;
    int iExponent = -1074;
    if (iBiased != 0)
    {
        uiMantissa |= std::uint64_t(1) << 52;
        iExponent = iBiased - 1075;
    }
    if (iExponent > 11)
        return nullptr;
    std::uint64_t uiScale = 1;
    for (int i = 0; i < iPrecision; ++i)
        uiScale *= 10;
    std::uint64_t uiInteger = 0;
    std::uint64_t uiDecimals = 0;
    if (iExponent >= 0)
        uiInteger = uiMantissa << iExponent;
    else
    {
        int const iShift = -iExponent;
        std::uint64_t uiRest = uiMantissa;
        if (iShift < 64)
        {
            uiInteger = uiMantissa >> iShift;
            uiRest = uiMantissa - (uiInteger << iShift);
        }
        // With a longer shift the rest is below half of the last decimal's place: zeros.
        if (iShift <= 84)
        {
            using TWide = unsigned __int128;
            TWide const uiScaled = TWide(uiRest) * uiScale;
            uiDecimals = static_cast<std::uint64_t>(uiScaled >> iShift);
            TWide const uiLeft = uiScaled - (TWide(uiDecimals) << iShift);
            TWide const uiHalf = TWide(1) << (iShift - 1);
            bool const fOdd = ((iPrecision > 0 ? uiDecimals : uiInteger) & 1) != 0;
            if (uiLeft > uiHalf || (uiLeft == uiHalf && fOdd))
                ++uiDecimals;
            if (uiDecimals == uiScale)
            {
                uiDecimals = 0;
                ++uiInteger;
            }
        }
    }
    if (std::signbit(d))
        *p++ = '-';
    p = std::to_chars(p, p + 24, uiInteger).ptr;
    if (iPrecision > 0)
    {
        *p = '.';
        for (int i = iPrecision; i > 0; --i, uiDecimals /= 10)
            p[i] = static_cast<char>('0' + uiDecimals % 10);
        p += iPrecision + 1;
    }
    return p;
}
#else
// Without 128-bit integers every number goes to to_chars.
char* PutFewDecimals(char*, double, int)
{
    return nullptr;
}
#endif
} // namespace

namespace NNumberText
{
bool WriteDirect(double d, SFormatSpec const& spec, SNumberPunct const& punct, std::wstring& s)
{
    if (!punct.m_fDirect || spec.m_iPrecision < 0 || spec.m_iPrecision > 40)
        return false;
    std::chars_format format;
    if (spec.m_iNotation == SFormatSpec::eFixed)
    {
        // Huge fixed-point numbers would need a long buffer; they are rare enough to stream.
        if (std::isfinite(d) && std::fabs(d) >= 1e40)
            return false;
        format = std::chars_format::fixed;
    }
    else if (spec.m_iNotation == SFormatSpec::eScientific)
        format = std::chars_format::scientific;
    else
        return false;
    char sz[uiNarrowMax];
    if (format == std::chars_format::fixed && spec.m_iPrecision <= iFewDecimalsMax)
        if (char const* pEnd = PutFewDecimals(sz, d, spec.m_iPrecision))
        {
            Lay(sz, pEnd, spec.m_iWidth, punct, s);
            return true;
        }
    auto const r = std::to_chars(sz, sz + sizeof sz, d, format, spec.m_iPrecision);
    if (r.ec != std::errc())
        return false;
    Lay(sz, r.ptr, spec.m_iWidth, punct, s);
    return true;
}

bool WriteDirect(long long n, SFormatSpec const& spec, SNumberPunct const& punct, std::wstring& s)
{
    if (!punct.m_fDirect)
        return false;
    char sz[32];
    auto const r = std::to_chars(sz, sz + sizeof sz, n);
    if (r.ec != std::errc())
        return false;
    Lay(sz, r.ptr, spec.m_iWidth, punct, s);
    return true;
}

bool ReadDirect(wchar_t const* p, std::size_t n, double& d)
{
    // The C runtime's decimal point, of this thread's locale; only a single ASCII one here.
    char const* pszRadix = nl_langinfo(RADIXCHAR);
    if (pszRadix == nullptr || pszRadix[0] == '\0' || pszRadix[1] != '\0' ||
        static_cast<unsigned char>(pszRadix[0]) >= 0x80 || IsAsciiDigit(pszRadix[0]))
        return false;
    wchar_t const cRadix = static_cast<wchar_t>(pszRadix[0]);
    wchar_t const* const pEnd = p + n;
    while (p != pEnd && *p == L' ')
        ++p;
    char sz[96];
    std::size_t k = 0;
    auto const put = [&](wchar_t c)
    {
        if (k == sizeof sz)
            return false;
        sz[k++] = static_cast<char>(c);
        return true;
    };
    if (p != pEnd && *p == L'-')
        if (!put(*p++))
            return false;
    if (p != pEnd && *p == L'+' && k == 0)
        ++p; // from_chars takes no plus; the value is the same without it
    std::size_t nDigits = 0;
    for (; p != pEnd && *p >= L'0' && *p <= L'9'; ++p, ++nDigits)
        if (!put(*p))
            return false;
    if (p != pEnd && *p == cRadix)
    {
        ++p;
        if (!put(L'.'))
            return false;
        for (; p != pEnd && *p >= L'0' && *p <= L'9'; ++p, ++nDigits)
            if (!put(*p))
                return false;
    }
    if (nDigits == 0)
        return false;
    if (p != pEnd && (*p == L'e' || *p == L'E'))
    {
        if (!put(L'e'))
            return false;
        ++p;
        if (p != pEnd && (*p == L'-' || *p == L'+'))
            if (!put(*p++))
                return false;
        std::size_t nExponent = 0;
        for (; p != pEnd && *p >= L'0' && *p <= L'9'; ++p, ++nExponent)
            if (!put(*p))
                return false;
        if (nExponent == 0)
            return false;
    }
    if (p != pEnd)
        return false;
    double dValue = 0.0;
    auto const r = std::from_chars(sz, sz + k, dValue);
    // Out of range: wcstod's own infinity or denormal is wanted, so the general path reads it.
    if (r.ec != std::errc() || r.ptr != sz + k)
        return false;
    d = dValue;
    return true;
}
} // namespace NNumberText
