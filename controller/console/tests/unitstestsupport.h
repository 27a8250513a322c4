// Fixture of the value-type tests: a shared set-up block of the test's own, bound to the
// process's unit-selection object, and the shared types' statics put back to their start
// values, as a freshly started process has them. Restores the binding afterwards.
#pragma once

#include "sharedsetup.h"
#include "units.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vtr_test
{
inline NNamedValues::EValue Code(int i)
{
    return static_cast<NNamedValues::EValue>(i);
}

inline NNamedValues::EValue const ePsig = Code(800);
inline NNamedValues::EValue const eKPag = Code(801);
inline NNamedValues::EValue const eCm = Code(802);
inline NNamedValues::EValue const eIn = Code(803);

template <class D> void ResetShared()
{
    using TShared = TGloballyFormattedValue<D, double>;
    TShared::ms_sFormat = SValueFormat{1, 1, '.'};
    TShared::ms_sFormat2 = SValueFormat{1, 1, '.'};
    TShared::ms_tMinimum = 0.0;
    TShared::ms_tMaximum = 0.0;
    D::ms_fIsInit = false;
}

// As at program start: no value of a shared type constructed yet.
inline void ResetSharedTypesToStart()
{
    ResetShared<DPressure>();
    ResetShared<DEquilibrationRate>();
    ResetShared<DCm3Volume>();
    ResetShared<DCalibrationVolume>();
    ResetShared<DGlobalVolume>();
    ResetShared<DMass>();
    DExpansionVolume::ms_dMinimum = 0.0;
    DExpansionVolume::ms_fIsInit = false;
}

class CUnitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSavedSetup = SUnitSelections::Instance()->m_pSharedSetup;
        SUnitSelections::Instance()->m_pSharedSetup = &m_sSetup;
        ResetSharedTypesToStart();
    }

    void TearDown() override
    {
        SUnitSelections::Instance()->m_pSharedSetup = m_pSavedSetup;
        ResetSharedTypesToStart();
    }

    void SelectUnits(NNamedValues::EValue ePressure, NNamedValues::EValue eSampleSize)
    {
        m_sSetup.m_ePressureUnit = ePressure;
        m_sSetup.m_eSampleSizeUnit = eSampleSize;
    }

    SSharedSetup m_sSetup;
    SSharedSetup* m_pSavedSetup = nullptr;
};
} // namespace vtr_test

// Table cases print as their names in failure messages.
template <class TCase>
requires requires(TCase const& c)
{
    c.pszName;
}
void PrintTo(TCase const& c, std::ostream* pos)
{
    *pos << c.pszName;
}
