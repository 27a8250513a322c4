#include "activeunit.h"
#include "quantity.h"
#include "units.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class QuantityUnits : public ::testing::Test
{
protected:
    void SetUp() override { UnitDefaultsSetup(); }
    void TearDown() override { UnitDefaultsSetup(); }
};

CQuantityKind const& FixedTimesTwo()
{
    static SUnitDef const s_aRows[] = {{eUnitFixed, 10055, 10056, 2.0, 0.0},
                                       {eUnitTableEnd, 0, 0, 0.0, 0.0}};
    static CQuantityKind const s_kind = QuantityKindRegister(s_aRows, L"", true, true);
    return s_kind;
}
} // namespace

TEST_F(QuantityUnits, ConvertsThroughTheKindsInTheirOrderBothWays)
{
    GasPressure.SelectUnit(32);
    AbsTemp.SelectUnit(53);
    Length.SelectUnit(0);
    double const dKPa = 0.1333224;
    double const dOffset = -273.1499938964844;
    struct SCase
    {
        char const* m_pszWhat;
        CQuantity m_quantity;
        double m_dBase;
        double m_dShown;
        double m_dBack; // FromDisplayUnit of m_dShown
    };
    SCase const cases[] = {
        {"plain number", CQuantity(), 7.5, 7.5, 7.5},
        {"one kind", CQuantity(&GasPressure), 760, 101.325024, 760},
        {"an offset", CQuantity(&AbsTemp), 300, 26.850006103515625, 300},
        {"two factors", CQuantity{&GasPressure, &Length}, 10, 10 * dKPa * 0.1, 10},
        // Back goes through the kinds in the same order, so offset and factor do not undo
        // each other.
        {"offset, then factor", CQuantity{&AbsTemp, &GasPressure}, 300, (300 + dOffset) * dKPa,
         ((300 + dOffset) * dKPa - dOffset) / dKPa},
        {"factor, then offset", CQuantity{&GasPressure, &AbsTemp}, 300, 300 * dKPa + dOffset,
         (300 * dKPa + dOffset) / dKPa - dOffset},
        {"fixed kind", CQuantity(&FixedTimesTwo()), 3, 6, 3},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        double const dShown = c.m_quantity.ToDisplayUnit(c.m_dBase);
        EXPECT_DOUBLE_EQ(dShown, c.m_dShown);
        EXPECT_DOUBLE_EQ(c.m_quantity.FromDisplayUnit(dShown), c.m_dBack);
    }
}

TEST_F(QuantityUnits, FactorIsTheProductOverTheKinds)
{
    GasPressure.SelectUnit(32);
    Length.SelectUnit(18);
    Pressure.SelectUnit(22); // Pressure_Inv has no row for it
    AbsTemp.SelectUnit(53);
    struct SCase
    {
        char const* m_pszWhat;
        CQuantity m_quantity;
        double m_dFactor;
    };
    SCase const cases[] = {
        {"no kind", CQuantity(), 1.0},
        {"one kind", CQuantity(&GasPressure), 0.1333224},
        {"two kinds", CQuantity{&GasPressure, &Length}, 0.1333224 * 0.0001},
        {"a kind without the row counts 1", CQuantity{&Pressure_Inv, &GasPressure}, 0.1333224},
        {"a fixed kind's first row", CQuantity{&FixedTimesTwo(), &Length}, 2 * 0.0001},
        {"an offset is not a factor", CQuantity(&AbsTemp), 1.0},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        EXPECT_DOUBLE_EQ(c.m_quantity.GetFactor(), c.m_dFactor);
    }
}

TEST_F(QuantityUnits, UnitLabels)
{
    Length.SelectUnit(0);
    struct SCase
    {
        char const* m_pszWhat;
        CQuantity m_quantity;
        bool m_fLabel;
        wchar_t const* m_pszLabel;
    };
    SCase const cases[] = {
        {"no kind", CQuantity(), true, L""},
        {"one kind", CQuantity(&GasPressure), true, L"mmHg"},
        {"one kind that is not labelled", CQuantity(&Poresize), true, L"Pore Diameter"},
        {"joined by a middle dot", CQuantity{&GasPressure, &Percent}, true, L"mmHg\u00B7%"},
        {"names instead of labels", CQuantity{&GasPressure, &Percent}, false, L"mmHg\u00B7Percent"},
        {"a text beginning with /", CQuantity{&GasPressure, &Length_Inv}, true, L"mmHg/nm"},
        {"/ at the front", CQuantity{&Length_Inv, &GasPressure}, true, L"/nm\u00B7mmHg"},
        {"unlabelled kinds left out", CQuantity{&Poresize, &GasPressure, &Poresize}, true, L"mmHg"},
        {"empty texts left out", CQuantity{&GasPressure_Ln, &Percent, &GasPressure_Ln}, true, L"%"},
        {"three kinds", CQuantity{&Volume_cm, &GasPressure_Inv, &SampleMass}, true,
         L"cm³/mmHg\u00B7g"},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        EXPECT_EQ(c.m_quantity.GetUnitLabel(c.m_fLabel).Text(), std::wstring(c.m_pszLabel));
    }
}

TEST_F(QuantityUnits, LabelsFollowTheSelectedUnit)
{
    CQuantity const quantity{&GaugePressure, &Percent};
    EXPECT_EQ(quantity.GetUnitLabel(true).Text(), L"psig\u00B7%");
    GaugePressure.SelectUnit(21);
    EXPECT_EQ(quantity.GetUnitLabel(true).Text(), L"kPag\u00B7%");
    GaugePressure.SelectUnit(34); // no such row: nothing to show for it
    EXPECT_EQ(quantity.GetUnitLabel(true).Text(), L"%");
    EXPECT_TRUE(CQuantity(&GaugePressure).GetUnitLabel(true).IsEmpty());
}

TEST(Quantity, IsIncludedInComparesKindsByRegistryIndex)
{
    CQuantityKind const sameAsGasPressure(GasPressure.GetIndex());
    struct SCase
    {
        char const* m_pszWhat;
        CQuantity m_this;
        CQuantity m_other;
        bool m_fIncluded;
    };
    SCase const cases[] = {
        {"nothing in nothing", CQuantity(), CQuantity(), true},
        {"nothing in one kind", CQuantity(), CQuantity(&Length), true},
        {"one kind in nothing", CQuantity(&Length), CQuantity(), false},
        {"the same kind", CQuantity(&Length), CQuantity(&Length), true},
        {"another kind", CQuantity(&Length), CQuantity(&Length_cm), false},
        {"in a product", CQuantity(&GasPressure), CQuantity{&Length, &GasPressure}, true},
        {"a product in one of its kinds", CQuantity{&Length, &GasPressure}, CQuantity(&GasPressure),
         false},
        {"order does not matter", CQuantity{&Length, &GasPressure},
         CQuantity{&GasPressure, &Length}, true},
        {"another object of the same kind", CQuantity(&sameAsGasPressure), CQuantity(&GasPressure),
         true},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        EXPECT_EQ(c.m_this.IsIncludedIn(c.m_other), c.m_fIncluded);
        CQuantity const copy(c.m_this);
        EXPECT_EQ(copy.IsIncludedIn(c.m_other), c.m_fIncluded);
    }
}
