#include "formatter.h"

#include "activeunit.h"
#include "localescope.h"
#include "units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

void PrintTo(SFormatSpec const& spec, std::ostream* pos)
{
    *pos << "{width " << spec.m_iWidth << ", precision " << spec.m_iPrecision << ", notation "
         << spec.m_iNotation << ", " << spec.m_dFixedMax << ", " << spec.m_dFixedMin << ", "
         << spec.m_iSciPrecision << "}";
}

namespace
{
SFormatSpec Spec(int iWidth, int iPrecision, int iNotation = SFormatSpec::eFixed)
{
    return {iWidth, iPrecision, iNotation, 0.0, 0.0, 0};
}

TFormatter<double> Plain(SFormatSpec const& padded, SFormatSpec const& unpadded)
{
    return TFormatter<double>(-1e300, 1e300, 0.0, padded, unpadded, CQuantity());
}

char ConversionOf(int iNotation)
{
    return iNotation == SFormatSpec::eFixed        ? 'f'
           : iNotation == SFormatSpec::eScientific ? 'e'
                                                   : 'g';
}

using FormatterTest = CDefaultUnitsTest;

using FormatterSpec = FormatterTest;
using FormatterText = FormatterTest;
using FormatterParse = FormatterTest;
using FormatterInput = FormatterTest;

// ---------------------------------------------------------------------------------------------
// Texts in each locale against glibc's printf with the grouping flag.

class FormatterLocale : public ::testing::TestWithParam<char const*>
{
protected:
    void SetUp() override
    {
        UnitDefaultsSetup();
        if (!m_scope.IsInstalled())
            GTEST_SKIP() << GetParam() << " is not installed here";
    }
    void TearDown() override { UnitDefaultsSetup(); }

    CLocaleScope m_scope{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Locales, FormatterLocale,
                         ::testing::Values("C", "en_US.UTF-8", "de_DE.UTF-8"), LocaleTestName);

TEST_P(FormatterLocale, DoublesMatchPrintf)
{
    struct SCase
    {
        double m_dValue;
        int m_iWidth;
        int m_iPrecision;
        int m_iNotation;
    } const aCases[] = {
        {0.0, 7, 2, 0},         {101.325, 8, 3, 0},        {1013.25, 8, 2, 0},
        {1234567.891, 6, 2, 0}, {12345678901.5, 16, 1, 0}, {-98765.4321, 10, 4, 0},
        {-5.0, 4, 1, 0},        {999.9995, 9, 3, 0},       {0.000123, 9, 6, 0},
        {-0.25, 5, 0, 0},       {12345.678, 12, 2, 1},     {-0.000123, 3, 4, 1},
        {1234567.0, 12, 5, 2},  {3.14159, 10, 4, 2},       {-42.0, 2, 0, 2},
        {1e-7, 0, 3, 0},        {987654321.0, 0, 0, 0},    {1.5e20, 0, 2, 1},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_dValue << " width " << c.m_iWidth << " precision "
                                        << c.m_iPrecision << " notation " << c.m_iNotation);
        TFormatter<double> const f = Plain(Spec(c.m_iWidth, c.m_iPrecision, c.m_iNotation),
                                           Spec(0, c.m_iPrecision, c.m_iNotation));
        std::string const sFormat = std::string("%'*.*") + ConversionOf(c.m_iNotation);
        int const iWidth = c.m_iWidth + (c.m_dValue < 0 ? 1 : 0);
        EXPECT_EQ(f.Format(c.m_dValue).Text(),
                  PrintfText(sFormat.c_str(), iWidth, c.m_iPrecision, c.m_dValue));
        if (c.m_iNotation != SFormatSpec::eSignificant)
        {
            EXPECT_EQ(f.FormatUnpadded(c.m_dValue).Text(),
                      PrintfText(sFormat.c_str(), 0, c.m_iPrecision, c.m_dValue));
        }
    }
}

TEST_P(FormatterLocale, IntegersMatchPrintf)
{
    SFormatSpec const spec = Spec(7, 2);
    TFormatter<unsigned short> const u16(0, 65535, 0, spec, Spec(0, 2), CQuantity());
    TFormatter<short> const s16(-32768, 32767, 0, spec, Spec(0, 2), CQuantity());
    TFormatter<unsigned long> const u32(0, 4294967295ul, 0, spec, Spec(0, 2), CQuantity());
    for (unsigned short u : {0, 7, 1234, 65535})
    {
        EXPECT_EQ(u16.Format(u).Text(), PrintfText("%'7u", unsigned{u}));
        EXPECT_EQ(u16.FormatUnpadded(u).Text(), PrintfText("%'u", unsigned{u}));
    }
    for (short n : {-32768, -1234, -1, 0, 999, 32767})
    {
        // A negative value takes one more place.
        EXPECT_EQ(s16.Format(n).Text(), PrintfText("%'*d", n < 0 ? 8 : 7, int{n}));
        EXPECT_EQ(s16.FormatUnpadded(n).Text(), PrintfText("%'d", int{n}));
    }
    for (unsigned long u : {0ul, 65536ul, 4294967295ul})
        EXPECT_EQ(u32.Format(u).Text(), PrintfText("%'7lu", u));
}

// The width rule of a pressure shown in other units: the same largest value stays readable.
TEST_P(FormatterLocale, GasPressureInDisplayUnits)
{
    TFormatter<double> const f(0.0, 7650.0, 0.0, Spec(7, 2), Spec(0, 2), CQuantity(&GasPressure));
    struct SCase
    {
        std::int16_t m_nUnit;
        double m_dFactor;
        int m_iWidth;
        int m_iPrecision;
    } const aCases[] = {
        {32, 0.1333224, 8, 3},
        {37, 0.01933684210526316, 7, 3},
        {33, 1.333224, 8, 2},
        {34, 1.0, 7, 2},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_nUnit);
        GasPressure.SelectUnit(c.m_nUnit);
        EXPECT_EQ(f.GetFormatSpec(), Spec(c.m_iWidth, c.m_iPrecision));
        EXPECT_EQ(f.Format(760.0).Text(),
                  PrintfText("%'*.*f", c.m_iWidth, c.m_iPrecision, 760.0 * c.m_dFactor));
    }
    GasPressure.SelectUnit(33);
    std::string const sLocale = GetParam();
    std::wstring const sExpected = sLocale == "C"             ? L" 1013.25"
                                   : sLocale == "de_DE.UTF-8" ? L"1.013,25"
                                                              : L"1,013.25";
    EXPECT_EQ(f.Format(760.0).Text(), sExpected);
    GasPressure.SelectUnit(32);
    EXPECT_EQ(f.Format(760.0).Text(), sLocale == "de_DE.UTF-8" ? L" 101,325" : L" 101.325");
}

// A text the formatter wrote reads back as the number printf rounds to.
TEST_P(FormatterLocale, ReadsItsOwnTexts)
{
    TFormatter<double> const f = Plain(Spec(12, 3), Spec(0, 3));
    for (double d : {0.0, 1.0005, -17.25, 1013.25, 1234567.891, -98765432.1})
    {
        SCOPED_TRACE(d);
        CLocaleScope const classic("C");
        char szPlain[64];
        std::snprintf(szPlain, sizeof szPlain, "%.3f", d);
        double const dExpected = std::strtod(szPlain, nullptr);
        CLocaleScope const again(GetParam());
        double dRead = -1.0;
        ASSERT_TRUE(f.Parse(f.Format(d), dRead)) << f.Format(d).GetAsciiPtr();
        EXPECT_EQ(dRead, dExpected);
        dRead = -1.0;
        ASSERT_TRUE(f.Parse(f.FormatUnpadded(d), dRead));
        EXPECT_EQ(dRead, dExpected);
    }
}

TEST_P(FormatterLocale, ReadsGroupedTexts)
{
    std::string const sLocale = GetParam();
    bool const fGerman = sLocale == "de_DE.UTF-8";
    TFormatter<double> const f = Plain(Spec(8, 2), Spec(0, 2));
    TFormatter<unsigned short> const u16(0, 65535, 0, Spec(7, 0), Spec(0, 0), CQuantity());
    double d = 0.0;
    ASSERT_TRUE(f.Parse(fGerman ? L"1.234,5" : L"1,234.5", d));
    EXPECT_EQ(d, 1234.5);
    EXPECT_FALSE(f.Parse(L"12 ", d));
    unsigned short u = 0;
    ASSERT_TRUE(u16.Parse(fGerman ? L"65.535" : L"65,535", u));
    EXPECT_EQ(u, 65535);
}

// The decimal point and the thousands separator of the C runtime locale are number
// characters; the other locale's are not.
TEST_P(FormatterLocale, NumberCharactersFollowTheLocale)
{
    std::string const sLocale = GetParam();
    EXPECT_TRUE(IsAllowedInputChar(sLocale == "de_DE.UTF-8" ? L',' : L'.', eCharNumber));
    bool const fGrouped = sLocale != "C";
    EXPECT_EQ(IsAllowedInputChar(sLocale == "de_DE.UTF-8" ? L'.' : L',', eCharNumber), fGrouped);
    for (wchar_t c : {L'-', L'+', L'e', L'E', L'd', L'D', L'0', L'9'})
        EXPECT_TRUE(IsAllowedInputChar(c, eCharNumber)) << static_cast<char>(c);
    for (wchar_t c : {L'x', L' ', L'/', L'f'})
        EXPECT_FALSE(IsAllowedInputChar(c, eCharNumber)) << static_cast<char>(c);
}

// ---------------------------------------------------------------------------------------------
// Specs re-derived for display units and for values.

TEST_F(FormatterSpec, GasPressureSpecsPerUnit)
{
    TFormatter<double> const f(0.0, 7650.0, 0.0, Spec(7, 2), Spec(0, 2), CQuantity(&GasPressure));
    struct SCase
    {
        std::int16_t m_nUnit;
        SFormatSpec m_padded;
        SFormatSpec m_unpadded;
    } const aCases[] = {
        {32, Spec(8, 3), Spec(0, 3)}, {33, Spec(8, 2), Spec(0, 2)}, {34, Spec(7, 2), Spec(0, 2)},
        {35, Spec(8, 5), Spec(0, 5)}, {36, Spec(8, 5), Spec(0, 5)}, {37, Spec(7, 3), Spec(0, 3)},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_nUnit);
        GasPressure.SelectUnit(c.m_nUnit);
        EXPECT_EQ(f.GetFormatSpec(), c.m_padded);
        EXPECT_EQ(f.GetUnpaddedSpec(), c.m_unpadded);
        EXPECT_EQ(f.GetRawFormatSpec(), Spec(7, 2));
        EXPECT_EQ(f.GetRawUnpaddedSpec(), Spec(0, 2));
    }
}

// Kinds of one unit each, whose factors sit on both sides of the decade boundaries (7, 70,
// 1/7, 1/70), so that the decimals move by whole decades.
TEST_F(FormatterSpec, DecimalsFollowTheFactorsDecade)
{
    static SUnitDef const s_aTables[][2] = {
        {{eUnitFixed, 10051, 10052, 1.0, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 6.99, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 7.0, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 69.9, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 70.0, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 0.15, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 0.14, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 0.0143, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 0.0142, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
        {{eUnitFixed, 10051, 10052, 0.001, 0.0}, {eUnitTableEnd, 0, 0, 0.0, 0.0}},
    };
    // Width 12 with 3 decimals leaves 8 integer digits: 99,999,999 in the base unit.
    SFormatSpec const aExpected[] = {
        Spec(12, 3), Spec(13, 3), Spec(12, 2), Spec(13, 2), Spec(12, 1),
        Spec(12, 3), Spec(13, 4), Spec(12, 4), Spec(13, 5), Spec(12, 6),
    };
    SFormatSpec const aNarrow[] = {
        // Width 4 with 1 decimal (99 in the base unit): at most 2 decimals fit.
        Spec(4, 1), Spec(5, 1), Spec(3, 0), Spec(4, 0), Spec(4, 0),
        Spec(4, 1), Spec(5, 2), Spec(4, 2), Spec(4, 2), Spec(2, 2),
    };
    for (std::size_t i = 0; i < std::size(s_aTables); ++i)
    {
        SCOPED_TRACE(s_aTables[i][0].m_dFactor);
        CQuantityKind const kind = QuantityKindRegister(s_aTables[i], L"", true, true);
        TFormatter<double> const f(0.0, 1.0, 0.0, Spec(12, 3), Spec(0, 3), CQuantity(&kind));
        EXPECT_EQ(f.GetFormatSpec(), aExpected[i]);
        EXPECT_EQ(f.GetUnpaddedSpec().m_iPrecision, aExpected[i].m_iPrecision);
        EXPECT_EQ(f.GetUnpaddedSpec().m_iWidth, 0);
        TFormatter<double> const narrow(0.0, 1.0, 0.0, Spec(4, 1), Spec(0, 1), CQuantity(&kind));
        EXPECT_EQ(narrow.GetFormatSpec(), aNarrow[i]);
    }
}

TEST_F(FormatterSpec, OnlyFixedSpecsOfUnitsAreReDerived)
{
    GasPressure.SelectUnit(32);
    SFormatSpec const scientific{7, 2, SFormatSpec::eScientific, 5.0, 6.0, 7};
    SFormatSpec const automatic{7, 2, SFormatSpec::eAutomatic, 1000.0, 0.001, 2};
    SFormatSpec const fixedWithLeftovers{7, 2, SFormatSpec::eFixed, 1000.0, 0.001, 2};
    for (SFormatSpec const& spec : {scientific, automatic})
    {
        TFormatter<double> const f(0.0, 1.0, 0.0, spec, spec, CQuantity(&GasPressure));
        EXPECT_EQ(f.GetFormatSpec(), spec);
    }
    TFormatter<double> const plain(0.0, 1.0, 0.0, fixedWithLeftovers, fixedWithLeftovers,
                                   CQuantity());
    EXPECT_EQ(plain.GetFormatSpec(), fixedWithLeftovers);
    // A re-derived format drops the automatic notation's fields.
    TFormatter<double> const unit(0.0, 1.0, 0.0, fixedWithLeftovers, fixedWithLeftovers,
                                  CQuantity(&GasPressure));
    EXPECT_EQ(unit.GetFormatSpec(), Spec(8, 3));
}

TEST_F(FormatterSpec, SpecsForValues)
{
    SFormatSpec const significant = Spec(10, 4, SFormatSpec::eSignificant);
    SFormatSpec const automatic{10, 3, SFormatSpec::eAutomatic, 1000.0, 0.001, 2};
    struct SCase
    {
        SFormatSpec m_spec;
        double m_dValue;
        SFormatSpec m_expected;
    } const aCases[] = {
        {significant, 3.14159, Spec(10, 4)},
        {significant, 314.159, Spec(10, 2)},
        {significant, -314.159, Spec(10, 2)},
        {significant, 9.99, Spec(10, 4)},
        {significant, 10.0, Spec(10, 3)},
        {significant, 99.999995, Spec(10, 2)}, // rounds into the next decade
        {significant, 99999.5, Spec(10, 0)},
        {significant, 0.0, Spec(10, 4)},
        {Spec(5, 4, SFormatSpec::eSignificant), 3.14159, Spec(5, 3)},
        {Spec(0, 4, SFormatSpec::eSignificant), 3.14159, Spec(0, 0)},
        {automatic, 0.0, Spec(10, 3)},
        {automatic, 12.5, Spec(10, 3)},
        {automatic, -999.9, Spec(10, 3)},
        {automatic, 0.0005, Spec(10, 2, SFormatSpec::eScientific)},
        {automatic, 12345.0, Spec(10, 2, SFormatSpec::eScientific)},
        {automatic, 1000.0, Spec(10, 2, SFormatSpec::eScientific)},
        {automatic, 0.001, Spec(10, 2, SFormatSpec::eScientific)},
        {SFormatSpec{6, 1, SFormatSpec::eScientific, 1.0, 2.0, 3}, 5.0,
         SFormatSpec{6, 1, SFormatSpec::eScientific, 1.0, 2.0, 3}},
        {SFormatSpec{6, 1, 7, 1.0, 2.0, 3}, 5.0, SFormatSpec{6, 1, 7, 1.0, 2.0, 3}},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_dValue << " notation " << c.m_spec.m_iNotation);
        EXPECT_EQ(TFormatter<double>::AdjustSpecForValue(c.m_spec, c.m_dValue), c.m_expected);
    }
}

// ---------------------------------------------------------------------------------------------
// Texts that depend on the notation and the sign.

TEST_F(FormatterText, AutomaticNotationByMagnitude)
{
    SFormatSpec const automatic{10, 3, SFormatSpec::eAutomatic, 1000.0, 0.001, 2};
    TFormatter<double> const f = Plain(automatic, SFormatSpec{0, 3, 3, 1000.0, 0.001, 2});
    struct SCase
    {
        double m_dValue;
        wchar_t const* m_pszPadded;
        wchar_t const* m_pszUnpadded;
    } const aCases[] = {
        {0.0, L"     0.000", L"0.000"},        {12.5, L"    12.500", L"12.500"},
        {-12.5, L"    -12.500", L"-12.500"},   {0.0005, L"  5.00e-04", L"5.00e-04"},
        {12345.0, L"  1.23e+04", L"1.23e+04"},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_dValue);
        EXPECT_EQ(f.Format(c.m_dValue).Text(), c.m_pszPadded);
        EXPECT_EQ(f.FormatUnpadded(c.m_dValue).Text(), c.m_pszUnpadded);
    }
}

TEST_F(FormatterText, SignificantDigits)
{
    SFormatSpec const significant = Spec(10, 4, SFormatSpec::eSignificant);
    TFormatter<double> const f = Plain(significant, Spec(0, 4, SFormatSpec::eSignificant));
    // Padded texts keep the stream's general form; running text resolves the digits, which
    // with no width leaves no decimals.
    EXPECT_EQ(f.Format(3.14159).Text(), L"     3.142");
    EXPECT_EQ(f.Format(314.159).Text(), L"     314.2");
    EXPECT_EQ(f.FormatUnpadded(3.14159).Text(), L"3");
    TFormatter<double> const wide = Plain(significant, significant);
    EXPECT_EQ(wide.FormatUnpadded(314.159).Text(), L"    314.16");
}

TEST_F(FormatterText, NegativeValuesWidenTheField)
{
    TFormatter<double> const f = Plain(Spec(4, 1), Spec(0, 1));
    EXPECT_EQ(f.Format(-5.0).Text(), L" -5.0");
    EXPECT_EQ(f.Format(5.0).Text(), L" 5.0");
    EXPECT_EQ(f.FormatUnpadded(-5.0).Text(), L"-5.0");
    // The base value's sign counts, not the displayed one: 0 K is below 0 °C.
    AbsTemp.SelectUnit(53);
    TFormatter<double> const t(0.0, 1000.0, 0.0, Spec(7, 2), Spec(0, 2), CQuantity(&AbsTemp));
    EXPECT_EQ(t.Format(0.0).Text(), L"-273.15");
    EXPECT_EQ(t.Format(-1.0).Text(), L" -274.15");
    TFormatter<short> const s16(-100, 100, 0, Spec(3, 0), Spec(0, 0), CQuantity());
    EXPECT_EQ(s16.Format(-5).Text(), L"  -5");
    EXPECT_EQ(s16.Format(5).Text(), L"  5");
}

TEST_F(FormatterText, IntegersShowTruncatedDisplayValues)
{
    GasPressure.SelectUnit(32);
    TFormatter<unsigned short> const u16(0, 65535, 0, Spec(5, 0), Spec(0, 0),
                                         CQuantity(&GasPressure));
    // In kPa the field is 7 wide: 101.325 kPa and 0.93 kPa toward zero.
    EXPECT_EQ(u16.Format(760).Text(), L"    101");
    EXPECT_EQ(u16.Format(7).Text(), L"      0");
    AbsTemp.SelectUnit(53);
    TFormatter<short> const s16(-300, 300, 0, Spec(5, 0), Spec(0, 0), CQuantity(&AbsTemp));
    EXPECT_EQ(s16.FormatUnpadded(0).Text(), L"-273"); // -273.15 °C toward zero
    EXPECT_EQ(s16.FormatUnpadded(300).Text(), L"26"); // 26.85 °C
    EXPECT_EQ(s16.GetDisplayedValue(0), -273);
    TFormatter<unsigned long> const u32(0, 4294967295ul, 0, Spec(5, 0), Spec(0, 0),
                                        CQuantity(&GasPressure));
    EXPECT_EQ(u32.FormatUnpadded(4294967295ul).Text(), L"572615347"); // 572615347.69 kPa
}

TEST_F(FormatterText, UnitLabel)
{
    TFormatter<double> const f(0.0, 1.0, 0.0, Spec(7, 2), Spec(0, 2), CQuantity(&GasPressure));
    GasPressure.SelectUnit(32);
    EXPECT_EQ(f.GetUnitLabel().Text(), L"kPa");
    GasPressure.SelectUnit(37);
    EXPECT_EQ(f.GetUnitLabel().Text(), L"psia");
    EXPECT_TRUE(Plain(Spec(7, 2), Spec(0, 2)).GetUnitLabel().IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Parsing.

TEST_F(FormatterParse, Doubles)
{
    TFormatter<double> const f = Plain(Spec(8, 2), Spec(0, 2));
    struct SCase
    {
        wchar_t const* m_pszText;
        bool m_fValid;
        double m_dValue;
    } const aCases[] = {
        {L"1234.5", true, 1234.5}, {L"1,234.5", true, 1234.5}, // the classic separator is ","
        {L"  12", true, 12.0},     {L"-0.25", true, -0.25},    {L"1e3", true, 1000.0},
        {L"", true, 0.0},          {L"12 ", false, 0.0},       {L"abc", false, 0.0},
        {L"1d3", false, 0.0},      {L"1.2.3", false, 0.0},     {L"-", false, 0.0},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << '"' << CStr(c.m_pszText).GetAsciiPtr() << '"');
        double d = -99.0;
        EXPECT_EQ(f.Parse(c.m_pszText, d), c.m_fValid);
        EXPECT_EQ(d, c.m_fValid ? c.m_dValue : -99.0);
    }
    // An embedded zero stops the conversion short of the text.
    double d = -99.0;
    EXPECT_FALSE(f.Parse(CStr(std::wstring(L"12\0"
                                           L"3",
                                           4)),
                         d));
    EXPECT_EQ(d, -99.0);
}

TEST_F(FormatterParse, IntegerRanges)
{
    TFormatter<unsigned short> const u16(0, 65535, 0, Spec(7, 0), Spec(0, 0), CQuantity());
    TFormatter<short> const s16(-32768, 32767, 0, Spec(7, 0), Spec(0, 0), CQuantity());
    TFormatter<unsigned long> const u32(0, 4294967295ul, 0, Spec(7, 0), Spec(0, 0), CQuantity());
    struct SCase
    {
        wchar_t const* m_pszText;
        int m_iU16; // -1: refused
        long m_lS16;
        long long m_llU32;
    } const aCases[] = {
        // text                  u16     s16      u32 (-1 refused; s16 refused as 99999)
        {L"0", 0, 0, 0},
        {L"65535", 65535, 99999, 65535},
        {L"65536", -1, 99999, 65536},
        {L"32767", 32767, 32767, 32767},
        {L"32768", 32768, 99999, 32768},
        {L"-32768", -1, -32768, -1},
        {L"-32769", -1, 99999, -1},
        {L"-1", -1, -1, -1},
        {L"-0", -1, 0, -1},
        {L"+5", -1, 5, -1},
        {L" 7", 7, 7, 7},
        {L"4294967295", -1, 99999, 4294967295ll},
        {L"4294967296", -1, 99999, -1},
        {L"18446744073709551616", -1, 99999, -1},
        {L"12.5", -1, 99999, -1},
        {L"1e3", -1, 99999, -1},
        {L"1,000", 1000, 1000, 1000},
        {L"", 0, 0, 0},
        {L"7 ", -1, 99999, -1},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << '"' << CStr(c.m_pszText).GetAsciiPtr() << '"');
        unsigned short u = 4242;
        EXPECT_EQ(u16.Parse(c.m_pszText, u), c.m_iU16 >= 0);
        EXPECT_EQ(u, c.m_iU16 >= 0 ? c.m_iU16 : 4242);
        short n = 4242;
        EXPECT_EQ(s16.Parse(c.m_pszText, n), c.m_lS16 != 99999);
        EXPECT_EQ(n, c.m_lS16 != 99999 ? c.m_lS16 : 4242);
        unsigned long ul = 4242;
        EXPECT_EQ(u32.Parse(c.m_pszText, ul), c.m_llU32 >= 0);
        EXPECT_EQ(ul, c.m_llU32 >= 0 ? static_cast<unsigned long>(c.m_llU32) : 4242ul);
    }
}

TEST_F(FormatterParse, TextsAreInDisplayUnits)
{
    GasPressure.SelectUnit(32);
    TFormatter<double> const f(0.0, 7650.0, 0.0, Spec(7, 2), Spec(0, 2), CQuantity(&GasPressure));
    double d = 0.0;
    ASSERT_TRUE(f.Parse(L"101.325", d));
    EXPECT_DOUBLE_EQ(d, 101.325 / 0.1333224);
    TFormatter<unsigned short> const u16(0, 65535, 0, Spec(5, 0), Spec(0, 0),
                                         CQuantity(&GasPressure));
    unsigned short u = 0;
    ASSERT_TRUE(u16.Parse(L"100", u));
    EXPECT_EQ(u, 750); // 750.06 mmHg toward zero

    // An empty text is 0 in the display unit, which is not 0 in the base unit.
    AbsTemp.SelectUnit(53);
    TFormatter<double> const t(0.0, 1000.0, 0.0, Spec(7, 2), Spec(0, 2), CQuantity(&AbsTemp));
    ASSERT_TRUE(t.Parse(L"", d));
    EXPECT_EQ(d, 273.1499938964844);
}

TEST_F(FormatterParse, DisplayedValues)
{
    TFormatter<double> const f = Plain(Spec(8, 3), Spec(0, 3));
    EXPECT_EQ(f.RoundToDisplay(1.23456), 1.235);
    EXPECT_EQ(f.RoundToDisplay(-1.23456), -1.235);
    GasPressure.SelectUnit(32);
    TFormatter<double> const p(0.0, 7650.0, 0.0, Spec(7, 2), Spec(0, 2), CQuantity(&GasPressure));
    EXPECT_DOUBLE_EQ(p.GetDisplayedValue(760.0), 101.325);
    EXPECT_DOUBLE_EQ(p.RoundToDisplay(760.0), 101.325 / 0.1333224);

    // Stream and runtime disagree on the decimal point: the text does not read back, and
    // the value stays as it is.
    struct SCommaPoint : std::numpunct<wchar_t>
    {
        wchar_t do_decimal_point() const override { return L','; }
        wchar_t do_thousands_sep() const override { return L'.'; }
    };
    CLocaleScope::UseStreamLocale(std::locale(std::locale::classic(), new SCommaPoint));
    EXPECT_EQ(f.Format(1.23456).Text(), L"   1,235");
    EXPECT_EQ(f.RoundToDisplay(1.23456), 1.23456);
}

// ---------------------------------------------------------------------------------------------
// Characters an edit field takes.

TEST_F(FormatterInput, CharacterClasses)
{
    struct SCase
    {
        unsigned int m_uiBits;
        wchar_t const* m_pszAllowed;
        wchar_t const* m_pszRefused;
    } const aCases[] = {
        {0, L"\"a5 \x01", L""},
        {eCharText, L"aZ .,;!", L"5\"\x01"},
        {eCharSignedDigits, L"09-+", L"a.e\""},
        {eCharDigits, L"0123456789", L"-+a.\""},
        {eCharNumber, L"0.-+eEdD", L"xf /\""},
        {eCharNumberAlt, L"0.-+eEdD", L"xf /\""},
        {eCharHex, L"09afAF", L"gG-\""},
        {eCharPrintable, L"a ~\x0100\x4E2D", L"\t\n\x7F\x01\""},
        {eCharMultiline, L"a ~\n\r\t", L"{}\x01\""},
        {eCharPath, L"aZ09 .\\/:_-+=$'{}~!#&^[]%(),", L"*?\"<>|;@"},
        {eCharPattern, L"aZ09 .\\/:_-+=$'{}~!#&^[]%(),*?", L"\"<>|;@"},
        {eCharFileName, L"aZ09 :_-+=$'{}~!#&^[]%(),", L".\\/*?\"<>|;@"},
        {0x800, L"", L"a5 "},
        // The first bit in the order of the classes decides.
        {eCharText | eCharDigits, L"a", L"5"},
        {eCharSignedDigits | eCharHex, L"-", L"a"},
        {eCharNumberAlt | eCharHex, L"e", L"a"},
        {eCharHex | eCharPrintable, L"a", L"z"},
        {eCharPrintable | eCharMultiline, L"{", L"\n"},
        {eCharPath | eCharPattern, L".", L"*"},
        {eCharPattern | eCharFileName, L"*", L"<"},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "bits 0x" << std::hex << c.m_uiBits);
        for (wchar_t const* p = c.m_pszAllowed; *p; ++p)
            EXPECT_TRUE(IsAllowedInputChar(*p, c.m_uiBits)) << "U+" << std::hex << int(*p);
        for (wchar_t const* p = c.m_pszRefused; *p; ++p)
            EXPECT_FALSE(IsAllowedInputChar(*p, c.m_uiBits)) << "U+" << std::hex << int(*p);
    }
}

// ---------------------------------------------------------------------------------------------
// The locale built before main.

// What the environment names, or the classic locale when it names one that is missing.
TEST(FormatterStartUp, LocaleIsTheEnvironments)
{
    locale_t hEnvironment = newlocale(LC_ALL_MASK, "", nullptr);
    locale_t hExpected = hEnvironment ? hEnvironment : newlocale(LC_ALL_MASK, "C", nullptr);
    ASSERT_NE(hExpected, nullptr);
    locale_t const hPrevious = uselocale(hExpected);
    std::wstring const sExpected = PrintfText("%'14.2f", 1234567.25);
    uselocale(hPrevious);
    freelocale(hExpected);
    TFormatter<double> const f = Plain(Spec(14, 2), Spec(0, 2));
    EXPECT_EQ(f.Format(1234567.25).Text(), sExpected);
}

// Runs the test above in a copy of this program under the given locale variables.
int RunStartUpTest(std::vector<std::string> const& asLocaleVariables)
{
    std::vector<std::string> asEnvironment;
    for (char** pp = environ; *pp; ++pp)
    {
        std::string const s = *pp;
        if (s.rfind("LC_", 0) != 0 && s.rfind("LANG=", 0) != 0)
            asEnvironment.push_back(s);
    }
    asEnvironment.insert(asEnvironment.end(), asLocaleVariables.begin(), asLocaleVariables.end());
    std::vector<char*> apszEnvironment;
    for (auto& s : asEnvironment)
        apszEnvironment.push_back(s.data());
    apszEnvironment.push_back(nullptr);
    std::string sProgram = "/proc/self/exe";
    std::string sFilter = "--gtest_filter=FormatterStartUp.LocaleIsTheEnvironments";
    char* apszArguments[] = {sProgram.data(), sFilter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int const iSpawn = posix_spawn(&pid, sProgram.c_str(), &actions, nullptr, apszArguments,
                                   apszEnvironment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (iSpawn != 0)
        return -1;
    int iStatus = 0;
    if (waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus))
        return -2;
    return WEXITSTATUS(iStatus);
}

TEST(FormatterStartUp, MissingLocaleFallsBackToClassic)
{
    EXPECT_EQ(RunStartUpTest({"LANG=zz_ZZ.UTF-8"}), 0);
    EXPECT_EQ(RunStartUpTest({"LC_ALL=xx_XX.UTF-8"}), 0);
    EXPECT_EQ(RunStartUpTest({"LANG=C", "LC_NUMERIC=yy_YY"}), 0);
}

TEST(FormatterStartUp, InstalledLocaleIsTaken)
{
    for (char const* pszName : {"de_DE.UTF-8", "en_US.UTF-8"})
    {
        locale_t h = newlocale(LC_ALL_MASK, pszName, nullptr);
        if (h == nullptr)
            GTEST_SKIP() << pszName << " is not installed here";
        freelocale(h);
        EXPECT_EQ(RunStartUpTest({std::string("LANG=") + pszName}), 0) << pszName;
    }
}
} // namespace
