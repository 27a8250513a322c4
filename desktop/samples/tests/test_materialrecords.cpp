// The saturation-pressure points, the mass-spectrometer gas list and the gas description:
// stored forms against the fixture script's struct layouts, and the published vapour-
// pressure anchors through the compressibility table's fit.
#include "gasdescription.h"
#include "materialdata_ref.inc"
#include "materialtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace
{
// The length is passed because the stored forms contain zero bytes, at which a plain C string
// would end.
std::string Bytes(char const* p, unsigned uiSize)
{
    return std::string(p, uiSize);
}

// Returns the bytes a record writes, and checks on the way that Write reports success with a
// nonzero result and that GetSize announces exactly the number of bytes written.
template <class R> std::string Written(R& record)
{
    std::ostringstream os;
    EXPECT_NE(record.Write(os), 0);
    EXPECT_EQ(record.GetSize(), os.str().size());
    return os.str();
}

// Returns whether Read succeeded. What the record left unread goes to pRest, taken straight from
// the stream's buffer so that white space bytes are not skipped; a test can thus tell a reader
// that stopped early from one that consumed its whole form.
template <class R> bool ReadAll(R& record, std::string const& bytes, std::string* pRest = nullptr)
{
    std::istringstream is(bytes);
    bool const fRead = record.Read(is) != 0;
    if (pRest)
        *pRest = std::string(std::istreambuf_iterator<char>(is), {});
    return fRead;
}

// The two columns may differ in length; the validity test uses this.
SMassSpecTableEntry Entry(wchar_t const* pszName, std::initializer_list<double> c1,
                          std::initializer_list<double> c2)
{
    SMassSpecTableEntry entry;
    entry.m_sName = CStr(pszName);
    entry.m_adColumn1 = Vector(c1);
    entry.m_adColumn2 = Vector(c2);
    return entry;
}

// A table of saturation pressures (kPa) at temperatures (K) for the fit, with a limit.
CGasCompressibilityTable SaturationTable(double const* pdT, double const* pdP, std::uint32_t n)
{
    CGasCompressibilityTable table;
    table.m_vTemperatures = CNumVector<double>(n);
    table.m_vPressures = Vector({1.0});
    // Sizes the series from the temperatures, so it must come after m_vTemperatures has its length
    // and before the loop writes into m_vTSeries1.
    table.SizeSeriesToTemperatures();
    for (std::uint32_t ui = 0; ui < n; ++ui)
    {
        table.m_vTemperatures[ui] = pdT[ui];
        table.m_vTSeries1[ui] = pdP[ui];
    }
    // Limits far above the anchors tested, which lie near 77 K, 4 K and 101 kPa.
    table.m_dLimitTemperature = 1000.0;
    table.m_dLimitPressure = 1e6;
    return table;
}
} // namespace

// One record is read into again and again, so each check also shows that nothing of the previous
// contents remains.
TEST(PsatVsT, DefaultTableAndStoredForms)
{
    CPsatVsTDC record;
    ASSERT_EQ(record.GetCount(), 10u);
    for (std::uint32_t ui = 0; ui < 10; ++ui)
    {
        // The nitrogen equation in torr: a mistyped digit moves a point well beyond this.
        EXPECT_NEAR(record.GetPressure(ui) / s_adN2DefaultTorr[ui], 1.0, 0.0015) << ui;
    }
    // An index equal to the count gives 0 instead of reading past the points.
    EXPECT_EQ(record.GetPressure(10), 0.0);
    EXPECT_EQ(record.GetTemperature(10), 0.0);
    // Ten points of two doubles take 160 bytes, which leaves 5 for everything else in the form.
    EXPECT_EQ(record.GetSize(), 165u);
    EXPECT_EQ(Written(record), Bytes(s_abPsatDefault, s_abPsatDefaultSize));

    // A stored empty table is valid and stays empty; the default table returns only after a failed
    // read.
    ASSERT_TRUE(ReadAll(record, Bytes(s_abPsatEmpty, s_abPsatEmptySize)));
    EXPECT_EQ(record.GetCount(), 0u);
    EXPECT_EQ(Written(record), Bytes(s_abPsatEmpty, s_abPsatEmptySize));

    // The form holds twelve points and the record keeps the first ten. The two surplus points must
    // still be read past, or whatever follows in the stream would be misread; the byte 0xAB is
    // there to show where reading stopped.
    std::string sRest;
    ASSERT_TRUE(ReadAll(record, Bytes(s_abPsatTwelve, s_abPsatTwelveSize), &sRest));
    EXPECT_EQ(record.GetCount(), 10u);
    EXPECT_EQ(record.GetPressure(9), 109.0);
    EXPECT_EQ(sRest, "\xAB") << "all twelve points consumed";

    // An older form is accepted, but writing always produces the current one, so the result is
    // compared with the converted bytes and not with the input.
    ASSERT_TRUE(ReadAll(record, Bytes(s_abPsatV1, s_abPsatV1Size)));
    EXPECT_EQ(record.GetCount(), 3u);
    EXPECT_EQ(record.GetPressure(1), 3.0);
    EXPECT_EQ(record.GetTemperature(2), 6.0);
    EXPECT_EQ(Written(record), Bytes(s_abPsatV1Converted, s_abPsatV1ConvertedSize));

    // Damage at several depths: cut among the points, one byte short, and a single byte only. The
    // last string needs its explicit length, since "\x00" alone would be empty.
    for (std::string const& damaged :
         {Bytes(s_abPsatTwelve, 40), Bytes(s_abPsatV1, s_abPsatV1Size - 1), std::string("\x03", 1),
          std::string("\x00", 1)})
    {
        // Emptied first, so that a count of ten can only come from the failed read restoring the
        // defaults.
        record.RemoveAll();
        EXPECT_FALSE(ReadAll(record, damaged));
        EXPECT_EQ(record.GetCount(), 10u) << "back to the default table";
    }
    // The record already holds ten points here, so points added beyond that leave the count as it
    // is.
    for (int i = 0; i < 12; ++i)
        record.AddPoint(1.0, 2.0);
    EXPECT_EQ(record.GetCount(), 10u);
}

// The version word 7 is read but does not decide how the rest is taken. The form is 2 bytes of
// version and 16 of coordinates, 18 in all.
TEST(PsatVsT, PointReadsAnyVersionWord)
{
    std::string bytes("\x07\x00", 2);
    double const ad[2] = {1.25, -3.5};
    bytes.append(reinterpret_cast<char const*>(ad), sizeof ad);
    CVXPoint point;
    ASSERT_TRUE(ReadAll(point, bytes));
    EXPECT_EQ(point[0], 1.25);
    // Index 3 gives the second coordinate, not an error.
    EXPECT_EQ(point[3], -3.5);
    // Ten bytes hold the version and the whole first coordinate, 1.25, but not the second. The
    // point is cleared all the same, so x is 0 and not half of a new point.
    EXPECT_FALSE(ReadAll(point, bytes.substr(0, 10)));
    EXPECT_EQ(point.x, 0.0);
}

// An entry is refused when a nonzero value in column 1 stands beside a 0 in column 2: 14 beside 0
// fails, 14 beside 7 passes. Only positions present in both columns count, so a shorter column 2
// passes. Not-a-number counts as nonzero in column 1.
TEST(MassSpecList, ValidityAndStoredForms)
{
    struct SCase
    {
        char const* m_pszName;
        SMassSpecTableEntry m_Entry;
        bool m_fValid;
    } const aCases[] = {
        {"no name", Entry(L"", {1.0}, {1.0}), false},
        {"14 has no partner", Entry(L"CO", {28.0, 14.0}, {100.0, 0.0}), false},
        {"pairs", Entry(L"CO", {28.0, 14.0}, {100.0, 7.0}), true},
        {"zeros", Entry(L"CO", {0.0, 0.0}, {0.0, 0.0}), true},
        {"column 2 shorter", Entry(L"CO", {28.0, 14.0}, {100.0}), true},
        {"not a number pairs with 0", Entry(L"CO", {std::nan("")}, {0.0}), false},
        {"0 pairs with not a number", Entry(L"CO", {0.0}, {std::nan("")}), true},
    };
    for (SCase const& c : aCases)
    {
        // A new list for each case, so the count shows just what this one Append did.
        CMassSpecList list;
        EXPECT_EQ(list.Append(c.m_Entry), c.m_fValid) << c.m_pszName;
        EXPECT_EQ(list.GetCount(), c.m_fValid ? 1 : 0) << c.m_pszName;
    }

    CMassSpecList list;
    EXPECT_EQ(list.GetSize(), 3u);
    EXPECT_EQ(Written(list), Bytes(s_abMassSpecEmpty, s_abMassSpecEmptySize));

    // Reading applies the same validity check as Append. Of three stored entries the second is
    // dropped, so Ar moves to index 1 and the list writes back as the two-entry form.
    ASSERT_TRUE(ReadAll(list, Bytes(s_abMassSpecThree, s_abMassSpecThreeSize)));
    ASSERT_EQ(list.GetCount(), 2) << "the invalid second entry dropped";
    EXPECT_EQ(list.GetEntry(1).m_sName, CStr(L"Ar"));
    EXPECT_EQ(Written(list), Bytes(s_abMassSpecTwo, s_abMassSpecTwoSize));
    // An index outside the list, too high or negative, gives one shared blank entry with no name
    // and ten zeros or more per column readable, so a caller gets a usable reference.
    SMassSpecTableEntry const& outside = list.GetEntry(5);
    EXPECT_TRUE(outside.m_sName.IsEmpty());
    EXPECT_EQ(outside.m_adColumn1.Size(), 10u);
    EXPECT_EQ(outside.m_adColumn2[9], 0.0);
    EXPECT_EQ(&list.GetEntry(-1), &outside);

    // Eight bytes short is one double missing at the end; the complete entries before it are not
    // kept either.
    EXPECT_FALSE(ReadAll(list, Bytes(s_abMassSpecThree, s_abMassSpecThreeSize - 8)));
    EXPECT_EQ(list.GetCount(), 0) << "a truncated list is cleared";
}

TEST(MassSpecList, UndoSnapshot)
{
    CMassSpecList list;
    list.Append(Entry(L"N2", {28.0}, {100.0}));
    list.PushUndo();
    EXPECT_TRUE(list.HasUndo());
    list.Append(Entry(L"Ar", {40.0}, {100.0}));
    // Restoring brings back the list as it was at PushUndo but keeps the snapshot, so it can be
    // restored again. Only PopUndo discards it.
    list.RestoreUndo();
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetEntry(0).m_sName, CStr(L"N2"));
    EXPECT_TRUE(list.HasUndo());
    list.PopUndo();
    EXPECT_FALSE(list.HasUndo());
}

TEST(GasDescription, DefaultsAndClear)
{
    GasDescription gas;
    // A reference into the gas, used again after Clear, which resets the data in place.
    SAdsorptiveData& d = gas.GetData();
    EXPECT_EQ(d.m_sName, CStr(3358u));
    EXPECT_TRUE(d.m_sMnemonic.IsEmpty());
    EXPECT_EQ(d.m_dHardSphereDiameter, 3.86);
    EXPECT_EQ(d.m_dNonIdealityFactor, 6.2e-05);
    EXPECT_EQ(d.m_dDensityConversionFactor, 0.0015468);
    EXPECT_EQ(d.m_CrossSectionalArea.GetValue(), 0.162);
    EXPECT_EQ(d.m_MolecularWeight.GetValue(), 28.01);
    EXPECT_EQ(d.m_ManifoldPressure.GetValue(), 925.0);
    EXPECT_EQ(d.m_VaporTemperature.GetValue(), 43.0);
    EXPECT_EQ(d.m_vMassSpecValues, Vector({0.0, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(d.m_PsatVsT.GetCount(), 10u);
    // Taken before the changes, as the measure of what Clear must bring back.
    std::string const fresh = Written(gas);
    d.m_sName = CStr(L"Xenon");
    d.m_fSwitch3499 = 1;
    d.m_PsatVsT.RemoveAll();
    d.m_MassSpecList.Append(Entry(L"Xe", {132.0}, {100.0}));
    gas.Clear();
    // The bytes match although the mass-spectrometer list still has an entry, so that list is not
    // part of what the gas description writes.
    EXPECT_EQ(Written(gas), fresh);
    EXPECT_EQ(d.m_fSwitch3499, 0);
    EXPECT_EQ(d.m_PsatVsT.GetCount(), 10u);
    EXPECT_EQ(d.m_MassSpecList.GetCount(), 1) << "the list is left as it is";
}

// All forms are read into the same gas, newest first, so a field that an older form lacks must be
// reset to its default and not keep the value of the read before.
TEST(GasDescription, StoredVersions)
{
    GasDescription gas;
    ASSERT_TRUE(ReadAll(gas, Bytes(s_abGas7, s_abGas7Size)));
    SAdsorptiveData const& d = gas.GetData();
    EXPECT_EQ(d.m_sName, CStr(L"Carbon monoxide"));
    EXPECT_EQ(gas.GetMnemonic(), CStr(L"CO"));
    EXPECT_EQ(d.m_ManifoldPressure.GetValue(), 800.0);
    EXPECT_EQ(gas.GetActiveGasConcentration().GetValue(), 12.5);
    EXPECT_EQ(d.m_Compressibility.m_nFlag, 1);
    EXPECT_EQ(d.m_Compressibility.m_Table.m_uiItem3488, 9u);
    EXPECT_EQ(d.m_sText3508, CStr(L"Grade 4.7"));
    EXPECT_EQ(d.m_sText3507, CStr(L"Supplier A"));
    EXPECT_EQ(d.m_fSwitch3505, 1);
    EXPECT_EQ(d.m_ThermalConductivity.GetValue(), 0.0247);
    EXPECT_EQ(d.m_eVaporPressureRelation, CAdsorptiveDataSubset::eRelation1);
    EXPECT_EQ(d.m_VaporParamC.GetValue(), -5.0);
    EXPECT_EQ(d.m_Temperature3497.GetValue(), 81.0);
    // Version 7 is the form that is written, so it comes back byte for byte.
    EXPECT_EQ(Written(gas), Bytes(s_abGas7, s_abGas7Size));

    ASSERT_TRUE(ReadAll(gas, Bytes(s_abGas1, s_abGas1Size)));
    EXPECT_EQ(d.m_sName, CStr(L"Argon"));
    EXPECT_EQ(d.m_MFCGasConstant.GetValue(), 1.39);
    // Back to the default 925 after the 800 of the previous read, since this form brings no
    // manifold pressure.
    EXPECT_EQ(d.m_ManifoldPressure.GetValue(), 925.0);
    EXPECT_EQ(d.m_ActiveGasConcentration.GetValue(), 0.0);
    EXPECT_EQ(d.m_Compressibility.m_nFlag, 0);
    EXPECT_EQ(d.m_CrossSectionalArea.GetValue(), 0.162);

    struct SCase
    {
        int m_iVersion;
        char const* m_p;
        unsigned m_uiSize;
    } const aCases[] = {{3, s_abGas3, s_abGas3Size},
                        {4, s_abGas4, s_abGas4Size},
                        {5, s_abGas5, s_abGas5Size},
                        {6, s_abGas6, s_abGas6Size}};
    for (SCase const& c : aCases)
    {
        std::string sRest;
        ASSERT_TRUE(ReadAll(gas, Bytes(c.m_p, c.m_uiSize), &sRest)) << c.m_iVersion;
        EXPECT_TRUE(sRest.empty()) << c.m_iVersion;
        EXPECT_EQ(d.m_ManifoldPressure.GetValue(), 700.0) << c.m_iVersion;
        // The active gas concentration is stored from version 4 on, and the text checked next from
        // version 6 on. Version 3 therefore gives 0 and versions 3 to 5 an empty text.
        EXPECT_EQ(d.m_ActiveGasConcentration.GetValue(), c.m_iVersion >= 4 ? 3.25 : 0.0);
        EXPECT_EQ(d.m_sText3507, CStr(c.m_iVersion >= 6 ? L"Supplier B" : L"")) << c.m_iVersion;
    }

    ASSERT_TRUE(ReadAll(gas, Bytes(s_abGasOld, s_abGasOldSize)));
    EXPECT_EQ(d.m_sName, CStr(L"Helium"));
    EXPECT_EQ(gas.GetMnemonic(), CStr(L"He"));
    EXPECT_EQ(d.m_MFCGasConstant.GetValue(), 1.0);

    // Cut short anywhere: cleared back to the defaults.
    for (unsigned uiCut : {1u, 20u, 60u, s_abGas7Size - 1})
    {
        EXPECT_FALSE(ReadAll(gas, Bytes(s_abGas7, uiCut))) << uiCut;
        EXPECT_EQ(d.m_sName, CStr(3358u)) << uiCut;
    }
}

TEST(GasDescription, StoichiometryItems)
{
    StoichiometryItem aItems[StoichiometryItem::eItemCount];
    // 2.0 differs from the default factor of 1.0, so both the lookup and the round trip show that
    // the value really came from this item.
    aItems[3].m_dFactor = 2.0;
    EXPECT_EQ(GetStoichiometryItemCount(), 12);
    EXPECT_EQ(GetStoichiometryItem(aItems, 3).m_dFactor, 2.0);
    // 12 is the first index past the twelve items; it gives the shared default item and not memory
    // behind the array.
    EXPECT_EQ(&GetStoichiometryItem(aItems, 12), &StoichiometryItem::DefaultStoichiometryItem());
    EXPECT_EQ(GetStoichiometryItem(aItems, 12).m_dFactor, 1.0);
    std::string const bytes = Written(aItems[3]);
    StoichiometryItem item;
    ASSERT_TRUE(ReadAll(item, bytes));
    EXPECT_EQ(item.m_dFactor, 2.0);
}

// At 101.325 kPa, one standard atmosphere, nitrogen boils at 77.355 K and helium at 4.222 K.
// Nitrogen is checked in both directions, pressure from temperature and back. The counts passed
// must not exceed the lengths of the arrays, which arrive as bare pointers.
TEST(SaturationAnchors, NitrogenAndHeliumThroughTheFit)
{
    CGasCompressibilityTable n2 = SaturationTable(s_adN2T, s_adN2P, 5);
    double dP = 0.0;
    ASSERT_TRUE(n2.GetSaturationPressure(&dP, 77.355, false));
    EXPECT_NEAR(dP / 101.325, 1.0, 0.002);
    double dT = 0.0;
    ASSERT_TRUE(n2.GetSaturationTemperature(&dT, 101.325, false));
    EXPECT_NEAR(dT, 77.355, 0.02);

    CGasCompressibilityTable he = SaturationTable(s_adHeT, s_adHeP, 2);
    // Two points are enough for the fit to give a temperature.
    ASSERT_TRUE(he.GetSaturationTemperature(&dT, 101.325, false));
    EXPECT_NEAR(dT, 4.222, 0.002);
}
