#include "numbertext.h"

#include "localescope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

namespace
{
using NNumberText::ReadDirect;
using NNumberText::WriteByStream;
using NNumberText::WriteDirect;

class NumberText : public ::testing::TestWithParam<char const*>
{
protected:
    void SetUp() override
    {
        if (!m_scope.IsInstalled())
            GTEST_SKIP() << GetParam() << " is not installed here";
        m_locale = TFormatter<double>::GetLocale();
        m_punct = SNumberPunct::Of(m_locale);
    }

    CLocaleScope m_scope{GetParam()};
    std::locale m_locale;
    SNumberPunct m_punct;
};

INSTANTIATE_TEST_SUITE_P(Locales, NumberText, ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8"),
                         LocaleTestName);

double const s_dTextInf = std::numeric_limits<double>::infinity();
double const s_dTextNaN = std::numeric_limits<double>::quiet_NaN();

// Values that differ in kind: zeros of both signs, ties that round to even and away,
// carries into a new digit and a new group, tiny and huge, NaN and the infinities.
std::vector<double> const& KindsOfDoubles()
{
    static std::vector<double> const s_ad = {
        0.0,         -0.0,          0.5,         1.5,         2.5,        -2.5,      0.125,
        0.375,       1.0005,        999.9995,    9.995,       99999.5,    -999999.5, 1234.5,
        1013.25,     101.325,       1234567.891, -98765.43,   12345678.0, 1e15,      -1e-300,
        5e-324,      1.7976931e308, 1e39,        -7e39,       1e-7,       0.1,       2.0 / 3.0,
        -s_dTextInf, s_dTextInf,    s_dTextNaN,  -s_dTextNaN,
    };
    return s_ad;
}

TEST_P(NumberText, DirectDoublesAreTheStreamsTexts)
{
    for (int iNotation : {SFormatSpec::eFixed, SFormatSpec::eScientific})
        for (int iWidth : {0, 1, 5, 10, 16, 40})
            for (int iPrecision : {0, 1, 2, 3, 6, 17, 40})
                for (double d : KindsOfDoubles())
                {
                    SFormatSpec const spec{iWidth, iPrecision, iNotation, 0.0, 0.0, 0};
                    SCOPED_TRACE(testing::Message() << d << " width " << iWidth << " precision "
                                                    << iPrecision << " notation " << iNotation);
                    std::wstring s;
                    bool const fDirect = WriteDirect(d, spec, m_punct, s);
                    // Only fixed-point numbers too long for the buffer go the long way.
                    EXPECT_EQ(fDirect, iNotation != SFormatSpec::eFixed ||
                                           !(std::isfinite(d) && std::fabs(d) >= 1e40));
                    if (fDirect)
                    {
                        EXPECT_EQ(s, WriteByStream(d, spec, m_locale));
                    }
                }
}

// Few decimals are worked out from the value's bits: mantissas at the ends of their range
// over every exponent where the integer part, the decimals or the rounding change hands,
// and ties of the last decimal.
TEST_P(NumberText, FewDecimalsAreTheStreamsAcrossTheBits)
{
    std::vector<double> ad = {
        4503599627370495.5,    0.5, 0.25, 0.0625, 0.000000125, 0.0000005, 18446744073709549568.0,
        18446744073709551616.0};
    for (int iExponent = -90; iExponent <= 66; ++iExponent)
        for (double dMantissa : {1.0, 1.9999999999999998, 1.1})
            ad.push_back(std::ldexp(dMantissa, iExponent));
    for (int iPrecision : {0, 1, 6, 9, 10})
        for (double d : ad)
            for (double dSigned : {d, -d})
            {
                SFormatSpec const spec{0, iPrecision, SFormatSpec::eFixed, 0.0, 0.0, 0};
                SCOPED_TRACE(testing::Message() << dSigned << " precision " << iPrecision);
                std::wstring s;
                ASSERT_TRUE(WriteDirect(dSigned, spec, m_punct, s));
                EXPECT_EQ(s, WriteByStream(dSigned, spec, m_locale));
            }
}

TEST_P(NumberText, OtherNotationsAndPrecisionsAreLeftToTheStream)
{
    std::wstring s;
    EXPECT_FALSE(WriteDirect(1.5, {10, 3, SFormatSpec::eSignificant, 0.0, 0.0, 0}, m_punct, s));
    EXPECT_FALSE(WriteDirect(1.5, {10, 3, SFormatSpec::eAutomatic, 0.0, 0.0, 0}, m_punct, s));
    EXPECT_FALSE(WriteDirect(1.5, {10, -1, SFormatSpec::eFixed, 0.0, 0.0, 0}, m_punct, s));
    EXPECT_FALSE(WriteDirect(1.5, {10, 41, SFormatSpec::eFixed, 0.0, 0.0, 0}, m_punct, s));
}

TEST_P(NumberText, DirectIntegersAreTheStreamsTexts)
{
    for (long long n :
         {0LL, 7LL, -1LL, 999LL, 1000LL, -1000LL, 65535LL, -32768LL, 1234567LL, 4294967295LL})
        for (int iWidth : {0, 3, 7, 12})
        {
            SFormatSpec const spec{iWidth, 2, SFormatSpec::eFixed, 0.0, 0.0, 0};
            SCOPED_TRACE(testing::Message() << n << " width " << iWidth);
            std::wstring s;
            ASSERT_TRUE(WriteDirect(n, spec, m_punct, s));
            EXPECT_EQ(s, WriteByStream(n, spec, m_locale));
        }
}

// Grouping rules a locale may have beyond the ones installed here.
TEST(NumberTextGrouping, GroupSizesRepeatAndStop)
{
    struct SCase
    {
        char const* m_pszGrouping;
        double m_dValue;
        wchar_t const* m_pszText;
    } const aCases[] = {
        {"\3", 1234567.25, L"1,234,567.2"},
        {"\3\2", 123456789.0, L"12,34,56,789.0"},
        {"\2\1", 12345.0, L"1,2,3,45.0"},
        {"\3\x7f", 123456789.0, L"123456,789.0"},
        {"", 1234567.0, L"1234567.0"},
        {"\3", -1234.0, L"-1,234.0"},
        {"\3", 123.0, L"123.0"},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszText);
        struct CPunct : std::numpunct<wchar_t>
        {
            explicit CPunct(std::string s) : m_s(std::move(s)) {}
            std::string do_grouping() const override { return m_s; }
            std::string m_s;
        };
        std::locale const locale(std::locale::classic(), new CPunct(c.m_pszGrouping));
        SFormatSpec const spec{0, 1, SFormatSpec::eFixed, 0.0, 0.0, 0};
        std::wstring s;
        ASSERT_TRUE(WriteDirect(c.m_dValue, spec, SNumberPunct::Of(locale), s));
        EXPECT_EQ(s, WriteByStream(c.m_dValue, spec, locale));
        EXPECT_EQ(s, c.m_pszText);
    }
}

TEST(NumberTextGrouping, AZeroGroupInsideIsLeftToTheStream)
{
    struct CPunct : std::numpunct<wchar_t>
    {
        std::string do_grouping() const override { return std::string("\1\0", 2); }
    };
    std::locale const locale(std::locale::classic(), new CPunct);
    std::wstring s;
    EXPECT_FALSE(
        WriteDirect(1234.0, {0, 1, SFormatSpec::eFixed, 0.0, 0.0, 0}, SNumberPunct::Of(locale), s));
}

// What the direct reading takes, it reads as wcstod does; what it declines, wcstod decides.
TEST_P(NumberText, DirectReadingIsTheRuntimes)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        bool m_fDirect;
    } const aCases[] = {
        {L"0", true},
        {L"-0.000", true},
        {L"   12.5", true},
        {L"+3.25", true},
        {L"1013.250", true},
        {L"0.1", true},
        {L"1.2345e+05", true},
        {L"-7.5E-3", true},
        {L"12345678901234567890.5", true},
        {L"2.2250738585072011e-308", true},
        {L"1e999", false},
        {L"1e-999", false},
        {L"\t12", false},
        {L"-+1", false},
        {L"1e", false},
        {L".", false},
        {L"-", false},
        {L"", false},
        {L"nan", false},
        {L"inf", false},
        {L"0x1p3", false},
        {L"12 ", false},
        {L"1,5", false},
    };
    for (auto const& c : aCases)
    {
        std::wstring sText = c.m_pszText;
        // The C runtime's decimal point of this locale.
        if (std::string(GetParam()) == "de_DE.UTF-8")
            for (wchar_t& w : sText)
                w = w == L'.' ? L',' : w == L',' ? L'.' : w;
        SCOPED_TRACE(testing::Message() << std::string(sText.begin(), sText.end()));
        double d = -1.0;
        bool const fDirect = ReadDirect(sText.c_str(), sText.size(), d);
        EXPECT_EQ(fDirect, c.m_fDirect);
        if (fDirect)
        {
            wchar_t* pEnd = nullptr;
            double const dRuntime = std::wcstod(sText.c_str(), &pEnd);
            EXPECT_EQ(pEnd, sText.c_str() + sText.size());
            EXPECT_EQ(std::signbit(d), std::signbit(dRuntime));
            EXPECT_EQ(d, dRuntime);
        }
    }
}
} // namespace
