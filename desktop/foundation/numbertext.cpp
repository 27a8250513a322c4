#include "numbertext.h"

#include <charconv>
#include <climits>
#include <cmath>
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
