// Direct texts of numbers: the digits of std::to_chars with a locale's decimal point,
// grouping and padding laid on as a wide stream would, without building a stream per text;
// and the matching reading of a plain number text. Either side declines (returns false)
// where it would not be certain to give what the general path gives, and the caller then
// takes the general path.
#pragma once

#include "formatter.h"

#include <cstddef>
#include <locale>
#include <sstream>
#include <string>

// The number punctuation of one locale's wide streams, read once per locale.
struct SNumberPunct
{
    wchar_t m_cDecimal = L'.';
    wchar_t m_cThousands = L',';
    std::string m_sGrouping; // empty when the locale does not group
    bool m_fDirect = false;  // false: the locale writes numbers its own way

    static SNumberPunct Of(std::locale const& locale);
};

namespace NNumberText
{
// The general path: a fresh wide stream imbued with the locale, the spec applied.
template <class N>
std::wstring WriteByStream(N value, SFormatSpec const& spec, std::locale const& locale)
{
    std::wostringstream os;
    os.imbue(locale);
    ApplyFormatSpec(os, spec);
    os << value;
    return os.str();
}

// The same texts without a stream; fixed and scientific notation only.
bool WriteDirect(double d, SFormatSpec const& spec, SNumberPunct const& punct, std::wstring& s);
bool WriteDirect(long long n, SFormatSpec const& spec, SNumberPunct const& punct, std::wstring& s);

// The number a whole text of blanks, sign, digits, the C runtime's decimal point and an
// exponent stands for, as the C runtime's wcstod reads it; false for anything else.
bool ReadDirect(wchar_t const* p, std::size_t n, double& d);
} // namespace NNumberText
