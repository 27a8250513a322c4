#include "quantitykind.h"
#include "resources.h"
#include "units.h"

#include "units_ref.inc"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
SUnitDef const* FindRow(SQuantityKindEntry const& entry, short nUnit)
{
    for (SUnitDef const* pRow = entry.m_pUnits; pRow->m_nUnit != eUnitTableEnd; ++pRow)
        if (pRow->m_nUnit == nUnit)
            return pRow;
    return nullptr;
}

std::string Where(SUnitRef const& ref)
{
    return "kind " + std::to_string(ref.m_iKind) + " unit " + std::to_string(ref.m_nUnit);
}

constexpr int kKinds = sizeof(s_aKindRefs) / sizeof(s_aKindRefs[0]);
} // namespace

TEST(QuantityKindRegistry, KindsAreRegisteredInOrderWithTheirUnitTables)
{
    ASSERT_GE(GetQuantityKindCount(), kKinds);
    for (int i = 0; i < kKinds; ++i)
    {
        SCOPED_TRACE("kind " + std::to_string(i));
        SKindRef const& ref = s_aKindRefs[i];
        SQuantityKindEntry const& entry = GetQuantityKindEntry(i);
        EXPECT_EQ(entry.m_sName.Text(), std::wstring(ref.m_pszName));
        EXPECT_EQ(entry.m_fLabelled, ref.m_fLabelled);
        EXPECT_EQ(entry.m_fFixedUnit, ref.m_fFixedUnit);
        SUnitDef const* pRow = entry.m_pUnits;
        for (int j = 0; j < ref.m_iUnitCount; ++j, ++pRow)
        {
            SUnitRef const& unit = s_aUnitRefs[ref.m_iFirstUnit + j];
            ASSERT_NE(pRow->m_nUnit, eUnitTableEnd) << "table ends early";
            EXPECT_EQ(pRow->m_nUnit, unit.m_nUnit);
            EXPECT_EQ(pRow->m_uiNameId, unit.m_uiNameId) << "unit " << unit.m_nUnit;
            EXPECT_EQ(pRow->m_uiLabelId, unit.m_uiLabelId) << "unit " << unit.m_nUnit;
        }
        EXPECT_EQ(pRow->m_nUnit, eUnitTableEnd) << "rows beyond the last unit";
    }
}

TEST(QuantityKindRegistry, GlobalKindsHoldTheirRegistryIndex)
{
    struct SCase
    {
        CQuantityKind const& m_kind;
        int m_iIndex;
    };
    SCase const cases[] = {{AbsAnlTemp, 0},     {SurfaceArea, 4},      {GasPressure_Ln, 26},
                           {GasPressure, 31},   {GasPressureRate, 35}, {GasPressureRate_s, 36},
                           {GaugePressure, 40}, {NeutralKind, 49},     {Percent, 58},
                           {Length, 66},        {Weight_g, 82},        {ElectricCurrent, 83}};
    for (SCase const& c : cases)
        EXPECT_EQ(c.m_kind.GetIndex(), c.m_iIndex);
}

TEST(QuantityKindRegistry, RegisteringATableAgainGivesTheSameKind)
{
    static SUnitDef const s_aTable[] = {{1, 10051, 10052, 2.0, 0.0},
                                        {eUnitTableEnd, 0, 0, 0.0, 0.0}};
    int const iCount = GetQuantityKindCount();
    CQuantityKind const first = QuantityKindRegister(s_aTable, L"TestRegisterTwice", true, false);
    EXPECT_EQ(first.GetIndex(), iCount);
    CQuantityKind const again = QuantityKindRegister(s_aTable, L"Other", false, true);
    EXPECT_EQ(again.GetIndex(), first.GetIndex());
    EXPECT_EQ(GetQuantityKindCount(), iCount + 1);
    // The first registration's entry stays as it was.
    EXPECT_EQ(again.GetEntry().m_sName.Text(), L"TestRegisterTwice");
    EXPECT_FALSE(again.GetEntry().m_fFixedUnit);

    CQuantityKind const gauge =
        QuantityKindRegister(GaugePressure.GetEntry().m_pUnits, L"", false, false);
    EXPECT_EQ(gauge.GetIndex(), GaugePressure.GetIndex());
}

// Factors and offsets of every unit against the exact definitions; where the program keeps
// another figure, that figure and its stated deviation from the exact value.
TEST(QuantityKindConversions, FactorsAgainstTheExactDefinitions)
{
    for (SUnitRef const& ref : s_aUnitRefs)
    {
        SCOPED_TRACE(Where(ref) + (*ref.m_pszWhy ? std::string(": ") + ref.m_pszWhy : ""));
        SUnitDef const* pRow = FindRow(GetQuantityKindEntry(ref.m_iKind), ref.m_nUnit);
        ASSERT_NE(pRow, nullptr);
        EXPECT_DOUBLE_EQ(pRow->m_dFactor, ref.m_dFactor);
        if (ref.m_dFactorDeviation == 0)
            EXPECT_DOUBLE_EQ(pRow->m_dFactor, ref.m_dExactFactor);
        else
            EXPECT_NEAR(pRow->m_dFactor / ref.m_dExactFactor - 1, ref.m_dFactorDeviation,
                        0.01 * std::fabs(ref.m_dFactorDeviation));
        if (ref.m_dOffset == 0)
            EXPECT_EQ(pRow->m_dOffset, 0.0);
        else
            EXPECT_DOUBLE_EQ(pRow->m_dOffset, ref.m_dOffset);
        if (ref.m_dOffsetDeviation == 0)
            EXPECT_EQ(pRow->m_dOffset, ref.m_dExactOffset);
        else
            EXPECT_NEAR(pRow->m_dOffset - ref.m_dExactOffset, ref.m_dOffsetDeviation,
                        0.01 * std::fabs(ref.m_dOffsetDeviation));
    }
}

TEST(QuantityKindConversions, EveryUnitConvertsToAndFromTheBaseUnit)
{
    for (double const dBase : {2.5, -40.0, 1234.5})
        for (SUnitRef const& ref : s_aUnitRefs)
        {
            SCOPED_TRACE(Where(ref) + " value " + std::to_string(dBase));
            CQuantityKind const kind(ref.m_iKind);
            double const dShown = kind.ToUnit(dBase, ref.m_nUnit);
            EXPECT_NEAR(dShown, dBase * ref.m_dFactor + ref.m_dOffset,
                        1e-13 * (std::fabs(dBase * ref.m_dFactor) + std::fabs(ref.m_dOffset)));
            EXPECT_NEAR(kind.FromUnit(dShown, ref.m_nUnit), dBase, 1e-12 * std::fabs(dBase));
        }
}

TEST(QuantityKindConversions, TheWorkedExamples)
{
    EXPECT_DOUBLE_EQ(GasPressure.ToUnit(760, 32), 101.325024);
    EXPECT_DOUBLE_EQ(GasPressure.FromUnit(101.325024, 32), 760);
    // The offset is 273.15 in single precision, so the results are not the round figures.
    EXPECT_EQ(AbsTemp.ToUnit(300, 53), 26.850006103515625);
    EXPECT_DOUBLE_EQ(AbsTempInternalC.ToUnit(26.85, 54), 299.9999938964844);
    EXPECT_DOUBLE_EQ(GaugePressure.ToUnit(1, 21), 6.8947332607512255);
    EXPECT_DOUBLE_EQ(Volume_cm.ToUnit(16.387064, 52), 1.0);
}

TEST(QuantityKindConversions, UnitsWithoutARowLeaveTheValueAndFixedKindsUseTheirFirstRow)
{
    static SUnitDef const s_aFixed[] = {{eUnitFixed, 10055, 10056, 2.0, 1.0},
                                        {eUnitTableEnd, 0, 0, 0.0, 0.0}};
    static CQuantityKind const s_fixed = QuantityKindRegister(s_aFixed, L"", true, true);
    struct SCase
    {
        char const* m_pszWhat;
        CQuantityKind const& m_kind;
        std::int16_t m_nUnit;
        double m_dBase;
        double m_dShown;
    };
    SCase const cases[] = {
        {"a unit of another kind", GasPressure, 12, 5.0, 5.0},
        {"an id that no kind has", GaugePressure, 999, -3.0, -3.0},
        {"the table's end marker", Length, eUnitTableEnd, 7.0, 7.0},
        {"fixed kind, its own id", s_fixed, eUnitFixed, 3.0, 7.0},
        {"fixed kind, any id", s_fixed, 21, 3.0, 7.0},
        {"fixed kind, the neutral unit", s_fixed, eUnitNeutral, 0.5, 2.0},
        {"neutral kind", NeutralKind, 34, 4.5, 4.5},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        EXPECT_DOUBLE_EQ(c.m_kind.ToUnit(c.m_dBase, c.m_nUnit), c.m_dShown);
        EXPECT_DOUBLE_EQ(c.m_kind.FromUnit(c.m_dShown, c.m_nUnit), c.m_dBase);
    }
}

TEST(QuantityKindTexts, LabelOrNameOfTheRowThatServesTheUnit)
{
    struct SCase
    {
        char const* m_pszWhat;
        CQuantityKind const& m_kind;
        std::int16_t m_nUnit;
        bool m_fLabel;
        wchar_t const* m_pszText;
    };
    SCase const cases[] = {
        {"label", GaugePressureRate, 21, true, L"kPag/min"},
        {"name", GaugePressureRate, 21, false, L"kPag"},
        {"label of a base unit", GasPressure, 34, true, L"mmHg"},
        {"fixed kind, any id", PictureSize, 999, true, L"in"},
        {"fixed kind with a name of its own", Percent, 12, false, L"Percent"},
        {"neutral kind", NeutralKind, 34, true, L""},
        {"unknown unit", GaugePressure, 34, true, L""},
        {"follower without the leader's unit", Pressure_Inv, 22, true, L""},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        EXPECT_EQ(c.m_kind.GetUnitText(c.m_nUnit, c.m_fLabel).Text(), std::wstring(c.m_pszText));
    }
    // The neutral kind's text is whatever text 10046 holds, whatever unit is asked for.
    EXPECT_EQ(NeutralKind.GetUnitText(eUnitNeutral, false).Text(), CStr(10046u).Text());
}

TEST(QuantityKindTexts, EveryNameAndLabelIsInTheResourceModule)
{
    for (int i = 0; i < kKinds; ++i)
        for (SUnitDef const* pRow = GetQuantityKindEntry(i).m_pUnits;
             pRow->m_nUnit != eUnitTableEnd; ++pRow)
        {
            EXPECT_NE(FindResourceString(pRow->m_uiNameId), nullptr)
                << "kind " << i << " name " << pRow->m_uiNameId;
            EXPECT_NE(FindResourceString(pRow->m_uiLabelId), nullptr)
                << "kind " << i << " label " << pRow->m_uiLabelId;
        }
}

// The settings loader takes the first row whose name matches the stored text.
TEST(QuantityKindTexts, TheUnitsOfAStoredKindHaveDistinctNames)
{
    for (int i = 0; i < kKinds; ++i)
    {
        SQuantityKindEntry const& entry = GetQuantityKindEntry(i);
        if (entry.m_sName.IsEmpty() || entry.m_fFixedUnit)
            continue;
        std::vector<std::wstring> asNames;
        for (SUnitDef const* pRow = entry.m_pUnits; pRow->m_nUnit != eUnitTableEnd; ++pRow)
        {
            std::wstring const sName = CStr(static_cast<unsigned int>(pRow->m_uiNameId)).Text();
            EXPECT_FALSE(sName.empty()) << "kind " << i << " unit " << pRow->m_nUnit;
            EXPECT_EQ(std::count(asNames.begin(), asNames.end(), sName), 0)
                << "kind " << i << " unit " << pRow->m_nUnit;
            asNames.push_back(sName);
        }
    }
}
