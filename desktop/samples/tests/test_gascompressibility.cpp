// The compressibility table's lookups against an independent implementation (the fixture
// script) and scipy's grid interpolator, its stored versions, and the container around it.
#include "gascompressibility.h"
#include "materialdata_ref.inc"
#include "materialtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <sstream>
#include <string>

namespace
{
// The length is passed explicitly because the stored bytes contain zeros, at which a plain C
// string would end.
std::istringstream Stream(char const* p, unsigned uiSize)
{
    return std::istringstream(std::string(p, uiSize));
}

// Besides a successful read, the stream must be at its end, so a reader that stops short of the
// last field is caught. EXPECT is used because ASSERT cannot return from a function with a result.
CGasCompressibilityTable ReadTable(char const* p, unsigned uiSize)
{
    std::istringstream is = Stream(p, uiSize);
    CGasCompressibilityTable table;
    EXPECT_TRUE(table.Read(is));
    EXPECT_EQ(is.peek(), std::char_traits<char>::eof());
    return table;
}

// Z 1, 2 at pressure 1 and 3, 4 at pressure 2, temperatures 100 and 200.
CGasCompressibilityTable Grid2x2(double z00, double z01, double z10, double z11)
{
    CGasCompressibilityTable table;
    table.m_vPressures = Vector({1.0, 2.0});
    table.m_vTemperatures = Vector({100.0, 200.0});
    table.m_mCompressibility.SetDim(2, 2);
    table.m_mCompressibility[0][0] = z00;
    table.m_mCompressibility[0][1] = z01;
    table.m_mCompressibility[1][0] = z10;
    table.m_mCompressibility[1][1] = z11;
    // Must follow the temperatures, whose number gives the length of the series. The series are
    // all zeros until a test fills them.
    table.SizeSeriesToTemperatures();
    return table;
}

// The tolerance scales with the expected value. An expected 0 allows no deviation at all, and a
// NaN fails because its comparison is false.
void ExpectRelative(double dGot, double dWant, double dTolerance)
{
    EXPECT_LE(std::fabs(dGot - dWant), dTolerance * std::fabs(dWant)) << dGot << " vs " << dWant;
}

std::string WrittenTable(CGasCompressibilityTable const& table)
{
    std::ostringstream os;
    EXPECT_TRUE(table.Write(os));
    return os.str();
}
} // namespace

TEST(GasCompressibility, SaturationLookupsEqualTheTwoPointFit)
{
    CGasCompressibilityTable table = ReadTable(s_abSaturationTable, s_abSaturationTableSize);
    using TLookup = bool (CGasCompressibilityTable::*)(double*, double, bool);
    // Both lookups have the same signature, so a member pointer lets one loop run the pressure and
    // the temperature cases.
    struct SLookup
    {
        char const* m_pszName;
        TLookup m_pfn;
        std::span<SLookupCase const> m_Cases;
    } const aLookups[] = {
        {"pressure", &CGasCompressibilityTable::GetSaturationPressure, s_aSaturationPressure},
        {"temperature", &CGasCompressibilityTable::GetSaturationTemperature,
         s_aSaturationTemperature},
    };
    for (SLookup const& lookup : aLookups)
        for (SLookupCase const& c : lookup.m_Cases)
        {
            double d = -7.0;
            // The success flag is compared first; where the lookup is expected to fail, the output
            // is not looked at.
            ASSERT_EQ((table.*lookup.m_pfn)(&d, c.m_dIn, c.m_fSecond), c.m_fOk)
                << lookup.m_pszName << " at " << c.m_dIn << " second " << c.m_fSecond;
            if (c.m_fOk)
                ExpectRelative(d, c.m_dOut, 1e-12);
        }
}

TEST(GasCompressibility, GridLookupsEqualScipyAndHintsChangeNothing)
{
    CGasCompressibilityTable table = ReadTable(s_abGridTable, s_abGridTableSize);
    for (SGridCase const& c : s_aGridCases)
    {
        // A copy with both hints at 0 keeps each case independent of where the previous lookup
        // ended.
        CGasCompressibilityTable fresh = table;
        fresh.m_iPressureHint = fresh.m_iTemperatureHint = 0;
        ExpectRelative(fresh.GetCompressibilityFactor(c.m_dP, c.m_dT), c.m_dZ, 1e-12);
    }
    // Up and down both axes with hints carried from call to call.
    CGasCompressibilityTable swept = table;
    // The second pass runs from high to low, so the carried hints lie above the interval wanted
    // and the search has to go back. Pressures run from 0.2 to 22.2 and temperatures from 60 to
    // 320.
    for (int iPass = 0; iPass < 2; ++iPass)
        for (int i = 0; i <= 200; ++i)
        {
            int const k = iPass == 0 ? i : 200 - i;
            double const dP = 0.2 + 0.11 * k;
            double const dT = 60.0 + 1.3 * k;
            CGasCompressibilityTable fresh = table;
            // Exact equality is intended: a hint may change where the search starts, but not the
            // interval found or the arithmetic.
            EXPECT_EQ(swept.GetCompressibilityFactor(dP, dT),
                      fresh.GetCompressibilityFactor(dP, dT))
                << dP << ", " << dT;
        }
}

TEST(GasCompressibility, TheSmallCasesOfTheTable)
{
    CGasCompressibilityTable empty;
    double d = 0.0;
    // A table without a grid answers 1, the factor of an ideal gas, unlike a grid without usable
    // values, which answers -1.
    EXPECT_EQ(empty.GetCompressibilityFactor(5.0, 300.0), 1.0);
    EXPECT_FALSE(empty.GetSaturationPressure(&d, 77.0, false));
    EXPECT_FALSE(empty.GetSaturationTemperature(&d, 100.0, false));
    EXPECT_EQ(empty.GetSeries4Value(77.0), 0.0);

    // Rows are pressures, columns are temperatures, and a 0 means that no value is present. At 150
    // the full grid gives 1.5 and 3.5 for its rows, hence 2.5 at pressure 1.5 and, carried on at 2
    // per unit of pressure, 5.5 at pressure 3.
    struct SCase
    {
        char const* m_pszName;
        double m_adZ[4];
        double m_dP;
        double m_dT;
        double m_dWant;
    } const aCases[] = {
        {"inside", {1, 2, 3, 4}, 1.5, 150.0, 2.5},
        {"pressure beyond: extended", {1, 2, 3, 4}, 3.0, 150.0, 5.5},
        {"row of pressure 2 missing", {1, 2, 0, 0}, 1.8, 150.0, 1.5},
        {"row missing, beyond", {1, 2, 0, 0}, 3.0, 200.0, 2.0},
        {"one value of a row", {1, 0, 3, 4}, 1.0, 150.0, 1.0},
        {"no values", {0, 0, 0, 0}, 1.5, 150.0, -1.0},
    };
    // With the row of pressure 2 missing, the row of pressure 1 answers alone: 1.5 at 150 and 2 at
    // 200, with no extension in pressure. Likewise, a row with one value gives that value at any
    // temperature tried here.
    for (SCase const& c : aCases)
    {
        CGasCompressibilityTable table = Grid2x2(c.m_adZ[0], c.m_adZ[1], c.m_adZ[2], c.m_adZ[3]);
        EXPECT_DOUBLE_EQ(table.GetCompressibilityFactor(c.m_dP, c.m_dT), c.m_dWant) << c.m_pszName;
    }

    // A grid whose matrix does not fit its axes answers no value instead of reading past.
    CGasCompressibilityTable bad = Grid2x2(1, 2, 3, 4);
    // Three pressures now stand over a matrix of two rows, and 2.5 lies in the interval that would
    // need the third row.
    bad.m_vPressures = Vector({1.0, 2.0, 3.0});
    EXPECT_EQ(bad.GetCompressibilityFactor(2.5, 150.0), -1.0);
}

TEST(GasCompressibility, SaturationLimitsAndDegenerateFits)
{
    CGasCompressibilityTable table = Grid2x2(1, 1, 1, 1);
    table.m_vTSeries1 = Vector({50.0, 200.0});
    // The limit itself still belongs to the curve: 200 gives the stored 200, and the next
    // representable number above it is refused.
    table.m_dLimitTemperature = 200.0;
    table.m_dLimitPressure = 500.0;
    double d = 0.0;
    EXPECT_TRUE(table.GetSaturationPressure(&d, 200.0, false));
    EXPECT_NEAR(d, 200.0, 1e-9);
    EXPECT_FALSE(table.GetSaturationPressure(&d, std::nextafter(200.0, 300.0), false));
    EXPECT_FALSE(table.GetSaturationPressure(&d, 150.0, true)) << "second curve all zeros";

    // Equal pressures make the slope of the logarithm over 1/T zero, so no temperature can be
    // solved for.
    table.m_vTSeries1 = Vector({80.0, 80.0});
    EXPECT_FALSE(table.GetSaturationTemperature(&d, 80.0, false)) << "p0 = p1";

    // The second curve with a 0 at one end of its interval: the first curve answers.
    table.m_vTSeries1 = Vector({50.0, 200.0});
    // The temperature lookup falls back to the first curve, and the exact equality below shows
    // that nothing of the second is mixed in. The pressure lookup above fails on an all-zero
    // second curve instead.
    table.m_vTSeries2 = Vector({0.0, 300.0});
    double dFirst = 0.0;
    ASSERT_TRUE(table.GetSaturationTemperature(&dFirst, 100.0, false));
    ASSERT_TRUE(table.GetSaturationTemperature(&d, 100.0, true));
    EXPECT_EQ(d, dFirst);
}

TEST(GasCompressibility, ExactZeroOfTheLogGivesTheSinglePrecisionIcePoint)
{
    CGasCompressibilityTable table = Grid2x2(1, 1, 1, 1);
    table.m_vTSeries1 = Vector({50.0, 200.0});
    // Set high so that the pressure tried below, about 800, is not refused for being over the
    // limit.
    table.m_dLimitPressure = 1e6;
    // The fit as the table makes it, and a pressure whose logarithm is A to the last bit.
    double const dB = (std::log(200.0) - std::log(50.0)) / (1.0 / 200.0 - 1.0 / 100.0);
    // The fit is ln P = A + B / T, solved as T = B / (ln P - A). With 50 at 100 and 200 at 200, B
    // is about -277.3 and A about 6.68, so P = exp(A) is about 800 and makes the divisor zero.
    double const dA = std::log(50.0) - dB / 100.0;
    double dP = std::exp(dA);
    // Rounding in exp and log can leave the logarithm a few last bits away from A, so P moves one
    // representable number at a time towards it. The ASSERT after the loop makes sure that the
    // exact case was reached.
    for (int i = 0; i < 64 && std::log(dP) != dA; ++i)
        dP = std::nextafter(dP, std::log(dP) < dA ? 1e300 : 0.0);
    ASSERT_EQ(std::log(dP), dA);
    double d = 0.0;
    ASSERT_TRUE(table.GetSaturationTemperature(&d, dP, false));
    // This is 273.15 rounded to single precision and widened to double, so comparing with 273.15
    // itself would fail.
    EXPECT_EQ(d, 273.1499938964844);
}

TEST(GasCompressibility, Series4UsesTheFirstRunOfValues)
{
    CGasCompressibilityTable table;
    table.m_vTemperatures = Vector({10.0, 20.0, 30.0, 40.0, 50.0, 60.0});
    // Zeros are gaps. The first run is 5 at 30 and 6 at 40, and its line is extended downwards: 4
    // at 20 and 3 at 10. Above the run the answer is 0, even at 60, where a 7 is stored.
    table.m_vTSeries4 = Vector({0.0, 0.0, 5.0, 6.0, 0.0, 7.0});
    struct SCase
    {
        double m_dT;
        double m_dWant;
    } const aCases[] = {{30.0, 5.0}, {35.0, 5.5}, {40.0, 6.0}, {20.0, 4.0},
                        {10.0, 3.0}, {40.5, 0.0}, {60.0, 0.0}};
    for (SCase const& c : aCases)
        EXPECT_DOUBLE_EQ(table.GetSeries4Value(c.m_dT), c.m_dWant) << c.m_dT;
    // One value has no slope, so it is returned unchanged, here for 25 although it belongs to 30.
    table.m_vTSeries4 = Vector({0.0, 0.0, 5.0, 0.0, 0.0, 0.0});
    EXPECT_EQ(table.GetSeries4Value(25.0), 5.0) << "a single pair";
}

TEST(GasCompressibility, StoredVersions)
{
    // Version 1 carries none of the fields checked here except the grid. They keep their defaults,
    // and the four series become zeros, one for each of the three temperatures.
    CGasCompressibilityTable const v1 = ReadTable(s_abTableV1, s_abTableV1Size);
    CGasCompressibilityTable const defaults;
    EXPECT_EQ(v1.m_uiItem3488, defaults.m_uiItem3488);
    EXPECT_EQ(v1.m_dMFCGasConstant, 1.0);
    EXPECT_EQ(v1.m_dItem3504, 1.0);
    EXPECT_EQ(v1.m_mCompressibility[1][2], 6.0);
    for (CNumVector<double> const* p :
         {&v1.m_vTSeries1, &v1.m_vTSeries2, &v1.m_vTSeries3, &v1.m_vTSeries4})
        EXPECT_EQ(*p, Vector({0.0, 0.0, 0.0}));

    // Version 2 adds series 1, 3 and 4 but not 2, which stays at zeros.
    CGasCompressibilityTable const v2 = ReadTable(s_abTableV2, s_abTableV2Size);
    EXPECT_EQ(v2.m_vTSeries1, Vector({10.0, 20.0, 30.0}));
    EXPECT_EQ(v2.m_vTSeries2, Vector({0.0, 0.0, 0.0}));
    EXPECT_EQ(v2.m_vTSeries3, Vector({1.0, 2.0, 3.0}));
    EXPECT_EQ(v2.m_vTSeries4, Vector({4.0, 5.0, 6.0}));

    CGasCompressibilityTable v7 = ReadTable(s_abTableV7, s_abTableV7Size);
    EXPECT_EQ(v7.m_uiItem3488, 9u);
    EXPECT_EQ(v7.m_dSecondPressure, 360.0);
    EXPECT_EQ(v7.m_vTSeries2, Vector({11.0, 21.0, 31.0}));
    // The lookup is made for its side effect on the hints. The comparison after it would fail if
    // Write stored them.
    v7.GetCompressibilityFactor(1.5, 250.0);
    std::string const bytes = WrittenTable(v7);
    EXPECT_EQ(bytes, std::string(s_abTableV7, s_abTableV7Size)) << "hints are not stored";
    EXPECT_EQ(v7.GetStoredSize(), bytes.size());
    EXPECT_EQ(defaults.GetStoredSize(), WrittenTable(defaults).size());

    // Versions 0 and 8 are read as 1 and 7.
    std::string v0(s_abTableV1, s_abTableV1Size);
    // The first byte is the version, and the rest of the data keeps the layout of version 1.
    v0[0] = 0;
    std::istringstream is0(v0);
    CGasCompressibilityTable t0;
    EXPECT_TRUE(t0.Read(is0));
    EXPECT_EQ(t0.m_mCompressibility[0][1], 2.0);
    std::string v8(s_abTableV7, s_abTableV7Size);
    v8[0] = 8;
    std::istringstream is8(v8);
    CGasCompressibilityTable t8;
    EXPECT_TRUE(t8.Read(is8));
    EXPECT_EQ(t8.m_uiItem3488, 9u);
}

TEST(GasCompressibility, DamagedTablesFailOrStayDefault)
{
    // A vector count of 10,000,001 fails the stream.
    std::string bytes(s_abTableV1, 1);
    // The count follows the version byte with its low byte first: 0x00989681 is 10,000,001. The
    // length 4 is needed to keep the trailing zero byte.
    bytes += std::string("\x81\x96\x98\x00", 4);
    std::istringstream is(bytes);
    CGasCompressibilityTable table;
    EXPECT_FALSE(table.Read(is));
    // Three bytes short, so the read begins well and fails only at the end of the data.
    std::istringstream shortened(std::string(s_abTableV7, s_abTableV7Size - 3));
    EXPECT_FALSE(table.Read(shortened));
}

TEST(GasCompressibility, ContainerStoredForm)
{
    CCompressibilityDataContainer fresh;
    std::ostringstream os;
    ASSERT_TRUE(fresh.Write(os));
    // The stored form is a version byte of 1, the table and a flag of two bytes. GetSize has to
    // count all three.
    std::string const want =
        std::string("\x01", 1) + WrittenTable(CGasCompressibilityTable()) + std::string("\0\0", 2);
    EXPECT_EQ(os.str(), want);
    EXPECT_EQ(fresh.GetSize(), want.size());

    std::istringstream is = Stream(s_abContainer, s_abContainerSize);
    CCompressibilityDataContainer c;
    ASSERT_TRUE(c.Read(is));
    // A flag with only its high byte set shows that both bytes are read and in which order.
    EXPECT_EQ(c.m_nFlag, 0x0100);
    EXPECT_EQ(c.m_Table.m_uiItem3488, 9u);
    EXPECT_EQ(c.GetSize(), s_abContainerSize);
    std::ostringstream again;
    ASSERT_TRUE(c.Write(again));
    EXPECT_EQ(again.str(), std::string(s_abContainer, s_abContainerSize));

    // Ends inside the table: a cleared record, whatever the flag would have been.
    std::istringstream cut = Stream(s_abContainer, s_abContainerSize - 40);
    EXPECT_FALSE(c.Read(cut));
    EXPECT_EQ(c.m_nFlag, 0);
    EXPECT_EQ(c.m_Table.m_vTemperatures.Size(), 0u);

    // Sizes that disagree: read to the end, left as a default table, the flag still read.
    std::istringstream bad = Stream(s_abContainerBadSizes, s_abContainerBadSizesSize);
    // The read succeeds because the stream itself is intact. Only the table is dropped, and its
    // lookup then answers 1 like that of an empty one.
    ASSERT_TRUE(c.Read(bad));
    EXPECT_EQ(bad.peek(), std::char_traits<char>::eof());
    EXPECT_EQ(c.m_nFlag, 1);
    EXPECT_EQ(c.m_Table.m_vPressures.Size(), 0u);
    EXPECT_EQ(c.m_Table.GetCompressibilityFactor(1.5, 150.0), 1.0);

    // The container takes version 1 only, while the table inside accepts the neighbours of its own
    // range, 0 and 8.
    for (std::uint8_t ubVersion : {0, 2})
    {
        std::string other(s_abContainer, s_abContainerSize);
        other[0] = static_cast<char>(ubVersion);
        std::istringstream refused(other);
        EXPECT_FALSE(c.Read(refused)) << int{ubVersion};
    }
}
