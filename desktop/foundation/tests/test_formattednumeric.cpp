#include "formattednumeric.h"

#include "localescope.h"
#include "units.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
SFormatSpec Spec(int iWidth, int iPrecision)
{
    return {iWidth, iPrecision, SFormatSpec::eFixed, 0.0, 0.0, 0};
}

using FormattedNumericTest = CDefaultUnitsTest;

using FormattedNumericSetValue = FormattedNumericTest;
using FormattedNumericText = FormattedNumericTest;

TEST_F(FormattedNumericSetValue, ClampsOnlyWhatShowsInsideTheLimits)
{
    TFormatter<double> const f(0.0, 100.0, 50.0, Spec(8, 3), Spec(0, 3), CQuantity());
    struct SCase
    {
        double m_dValue;
        double m_dStored;
    } const aCases[] = {
        {100.0004, 100.0},  // shows as 100.000: the limit exactly
        {100.2, 100.2},     // shows above the limit and stays for the field to report
        {-0.0004, 0.0},     // shows as -0.000
        {-0.2, -0.2},       //
        {99.9996, 99.9996}, // shows as 100.000 but is inside already
        {50.0, 50.0},       //
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_dValue);
        TFormattedNumeric<double> value(f);
        EXPECT_EQ(value.SetValue(c.m_dValue), c.m_dStored);
        EXPECT_EQ(value.GetValue(), c.m_dStored);
    }
}

// Integer values in another display unit: 1005 mmHg shows as 133 kPa, like the limit 1000.
TEST_F(FormattedNumericSetValue, IntegersCompareWithTheirOwnSign)
{
    GasPressure.SelectUnit(32);
    TFormatter<short> const s16(-1000, 1000, 0, Spec(5, 0), Spec(0, 0), CQuantity(&GasPressure));
    TFormatter<unsigned short> const u16(10, 1000, 10, Spec(5, 0), Spec(0, 0),
                                         CQuantity(&GasPressure));
    TFormattedNumeric<short> n(s16);
    EXPECT_EQ(n.SetValue(1005), 1000);   // shows 132 within -132..132: the minimum is negative
    EXPECT_EQ(n.SetValue(1008), 1008);   // shows 133
    EXPECT_EQ(n.SetValue(-1005), -1000); // shows -132
    EXPECT_EQ(n.SetValue(-1020), -1020);
    TFormattedNumeric<unsigned short> u(u16);
    EXPECT_EQ(u.SetValue(1005), 1000);
    EXPECT_EQ(u.SetValue(1008), 1008);
    EXPECT_EQ(u.SetValue(5), 10); // shows 0 like the minimum 10
    EXPECT_EQ(u.SetValue(9), 10);
    TFormatter<unsigned long> const u32(100, 200, 150, Spec(5, 0), Spec(0, 0), CQuantity());
    TFormattedNumeric<unsigned long> ul(u32);
    EXPECT_EQ(ul.SetValue(99), 99ul);
    EXPECT_EQ(ul.SetValue(201), 201ul);
    EXPECT_EQ(ul.SetValue(4294967295ul), 4294967295ul);
}

// Counts the displayed values asked of it.
class CCountingFormatter : public TFormatter<double>
{
public:
    using TFormatter<double>::TFormatter;
    double GetDisplayedValue(double value) const override
    {
        ++m_iCalls;
        return TFormatter<double>::GetDisplayedValue(value);
    }
    mutable int m_iCalls = 0;
};

TEST_F(FormattedNumericSetValue, TheLimitsShownAreKeptUntilTheUnitOrTheLocaleChanges)
{
    CCountingFormatter const f(0.0, 100.0, 50.0, Spec(8, 3), Spec(0, 3), CQuantity(&GasPressure));
    TFormattedNumeric<double> value(f);
    EXPECT_EQ(value.SetValue(100.00001), 100.0);
    EXPECT_EQ(value.SetValue(-0.2), -0.2);
    EXPECT_EQ(value.SetValue(100.2), 100.2);
    EXPECT_EQ(f.m_iCalls, 5) << "the two limits once, and each value";
    // Each change shows the limits anew: 100.2 shows as 100.2 in the next unit too.
    struct SCase
    {
        char const* m_pszChange;
        void (*m_pfnChange)();
    } const aCases[] = {
        {"unit", [] { GasPressure.SelectUnit(32); }},
        {"locale", [] { TFormatter<double>::UseLocale(TFormatter<double>::GetLocale()); }},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszChange);
        c.m_pfnChange();
        f.m_iCalls = 0;
        TFormatter<double> const plain(0.0, 100.0, 50.0, Spec(8, 3), Spec(0, 3),
                                       CQuantity(&GasPressure));
        for (double const d : {100.00001, 100.2, -0.2, -0.000001})
        {
            TFormattedNumeric<double> expected(plain);
            EXPECT_EQ(value.SetValue(d), expected.SetValue(d)) << d;
        }
        EXPECT_EQ(f.m_iCalls, 6);
    }
}

TEST_F(FormattedNumericSetValue, StartsWithTheDefaultAndCopiesBothFields)
{
    TFormatter<double> const f(0.01, 7650.0, 925.0, Spec(7, 2), Spec(0, 2), CQuantity());
    TFormatter<double> const g(0.0, 1.0, 0.5, Spec(5, 3), Spec(0, 3), CQuantity());
    TFormattedNumeric<double> value(f);
    EXPECT_EQ(value.GetValue(), 925.0);
    value.SetValue(12.5);
    TFormattedNumeric<double> copy(g);
    copy = value;
    EXPECT_EQ(copy.GetValue(), 12.5);
    EXPECT_EQ(&copy.GetFormatter(), &f);
    EXPECT_EQ(copy.Format().Text(), L"  12.50");
}

TEST_F(FormattedNumericText, SetFromText)
{
    TFormatter<double> const f(0.0, 100.0, 50.0, Spec(8, 3), Spec(0, 3), CQuantity());
    TFormattedNumeric<double> value(f);
    value.SetValue(12.5);
    EXPECT_EQ(value.SetFromText(L"12.5x"), 12.5);
    EXPECT_EQ(value.SetFromText(L"12 "), 12.5);
    EXPECT_EQ(value.GetValue(), 12.5);
    EXPECT_EQ(value.SetFromText(L"100.0004"), 100.0);
    EXPECT_EQ(value.SetFromText(L"250"), 250.0);
    EXPECT_EQ(value.SetFromText(L""), 0.0);
    TFormatter<unsigned short> const u16(0, 65535, 7, Spec(5, 0), Spec(0, 0), CQuantity());
    TFormattedNumeric<unsigned short> u(u16);
    EXPECT_EQ(u.SetFromText(L"65536"), 7);
    EXPECT_EQ(u.SetFromText(L"-1"), 7);
    EXPECT_EQ(u.SetFromText(L"65535"), 65535);
}

TEST_F(FormattedNumericText, TextWithUnit)
{
    TFormatter<double> const plain(0.0, 100.0, 42.0, Spec(8, 3), Spec(0, 3), CQuantity());
    EXPECT_EQ(TFormattedNumeric<double>(plain).GetTextWithUnit(0).Text(), L"42.000 ");
    GasPressure.SelectUnit(32);
    TFormatter<double> const p(0.0, 7650.0, 760.0, Spec(7, 2), Spec(0, 2), CQuantity(&GasPressure));
    TFormattedNumeric<double> const value(p);
    EXPECT_EQ(value.Format().Text(), L" 101.325");
    EXPECT_EQ(value.FormatUnpadded().Text(), L"101.325");
    EXPECT_EQ(value.GetUnitLabel().Text(), L"kPa");
    EXPECT_EQ(value.GetTextWithUnit(0).Text(), L"101.325 kPa");
    EXPECT_EQ(value.GetTextWithUnit(10077).Text(), L"101.325 mmHg");
}
} // namespace
