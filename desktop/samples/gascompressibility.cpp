#include "gascompressibility.h"

#include "cstr.h"
#include "materialdescriptions.h"
#include "numintrp.h"
#include "numstored.h"
#include "storedform.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

namespace NMaterialStored
{
void ReadDoubles(std::istream& is, CNumVector<double>& v)
{
    std::uint32_t uiCount = 0;
    if (!NStored::ReadU32(is, uiCount))
        return;
    if (uiCount > CNumVector<double>::eMaxStoredCount ||
        !NStored::CanHold(is, uiCount, sizeof(double)))
    {
        is.setstate(std::ios::failbit);
        return;
    }
    CNumVector<double> read(uiCount);
    for (std::uint32_t ui = 0; ui < uiCount; ++ui)
        if (!NNumStored::ReadLE(is, read[ui]))
            return;
    v = std::move(read);
}

void WriteDoubles(std::ostream& os, CNumVector<double> const& v)
{
    NStored::WriteU32(os, v.Size());
    for (std::uint32_t ui = 0; ui < v.Size(); ++ui)
        NNumStored::WriteLE(os, v[ui]);
}

void ReadF64(std::istream& is, double& d)
{
    double dRead = 0.0;
    if (NNumStored::ReadLE(is, dRead))
        d = dRead;
}

void WriteF64(std::ostream& os, double d)
{
    NNumStored::WriteLE(os, d);
}
} // namespace NMaterialStored

using NMaterialStored::ReadDoubles;
using NMaterialStored::ReadF64;
using NMaterialStored::WriteDoubles;
using NMaterialStored::WriteF64;

namespace
{
// The straight line through two values where both are there, the one that is there, or
// -1 for none: a value of 0 or less is missing.
double Blend(double d0, double d1, double dFraction)
{
    if (d0 > 0.0 && d1 > 0.0)
        return d0 + (d1 - d0) * dFraction;
    if (d0 > 0.0)
        return d0;
    if (d1 > 0.0)
        return d1;
    return -1.0;
}

void ReadU32Into(std::istream& is, std::uint32_t& ul)
{
    std::uint32_t ulRead = 0;
    if (NStored::ReadU32(is, ulRead))
        ul = ulRead;
}
} // namespace

std::uint32_t CGasCompressibilityTable::GetStoredSize() const
{
    std::uint64_t const uiCells =
        std::uint64_t{m_mCompressibility.GetRows()} * m_mCompressibility.GetColumns();
    std::uint64_t const uiValues = uiCells + m_vPressures.Size() + m_vTemperatures.Size() +
                                   m_vTSeries1.Size() + m_vTSeries2.Size() + m_vTSeries3.Size() +
                                   m_vTSeries4.Size();
    return static_cast<std::uint32_t>(eFixedBytes + 8 * uiValues);
}

void CGasCompressibilityTable::ResetScalars()
{
    CGasCompressibilityTable const defaults;
    m_uiItem3488 = defaults.m_uiItem3488;
    m_dMolWeight = defaults.m_dMolWeight;
    m_dMFCGasConstant = defaults.m_dMFCGasConstant;
    m_fItem3511 = defaults.m_fItem3511;
    m_dHardSphereDiameter = defaults.m_dHardSphereDiameter;
    m_dThermalConductivity = defaults.m_dThermalConductivity;
    m_dItem3504 = defaults.m_dItem3504;
    m_dLimitTemperature = defaults.m_dLimitTemperature;
    m_dLimitPressure = defaults.m_dLimitPressure;
    m_dSecondTemperature = defaults.m_dSecondTemperature;
    m_dSecondPressure = defaults.m_dSecondPressure;
}

void CGasCompressibilityTable::SizeToTemperatures(CNumVector<double>& series, std::uint32_t n)
{
    series = CNumVector<double>(n);
    for (std::uint32_t ui = 0; ui < n; ++ui)
        series[ui] = 0.0;
}

void CGasCompressibilityTable::SizeSeriesToTemperatures()
{
    std::uint32_t const n = m_vTemperatures.Size();
    for (CNumVector<double>* pSeries : {&m_vTSeries1, &m_vTSeries2, &m_vTSeries3, &m_vTSeries4})
        SizeToTemperatures(*pSeries, n);
}

bool CGasCompressibilityTable::IsConsistent() const
{
    std::uint32_t const nT = m_vTemperatures.Size();
    if (m_mCompressibility.GetRows() != m_vPressures.Size())
        return false;
    for (std::uint32_t ui = 0; ui < m_mCompressibility.GetRows(); ++ui)
        if (m_mCompressibility[ui].Size() != nT)
            return false;
    for (CNumVector<double> const* pSeries :
         {&m_vTSeries1, &m_vTSeries2, &m_vTSeries3, &m_vTSeries4})
        if (pSeries->Size() != nT)
            return false;
    return true;
}

bool CGasCompressibilityTable::Read(std::istream& is)
{
    std::uint8_t ubVersion = 0;
    if (!NStored::ReadU8(is, ubVersion))
        return false;
    int const v = ubVersion == 0 ? 1 : (ubVersion > eVersion ? int{eVersion} : int{ubVersion});
    ResetScalars();
    SizeSeriesToTemperatures();
    if (v >= 7)
        ReadU32Into(is, m_uiItem3488);
    if (v >= 3)
        ReadF64(is, m_dMolWeight);
    if (v >= 4)
        ReadF64(is, m_dMFCGasConstant);
    if (v >= 5)
        ReadU32Into(is, m_fItem3511);
    if (v >= 3)
        ReadF64(is, m_dHardSphereDiameter);
    if (v >= 6)
        ReadF64(is, m_dThermalConductivity);
    if (v >= 7)
        ReadF64(is, m_dItem3504);
    if (v >= 3)
        for (double* pd :
             {&m_dLimitTemperature, &m_dLimitPressure, &m_dSecondTemperature, &m_dSecondPressure})
            ReadF64(is, *pd);
    ReadDoubles(is, m_vPressures);
    ReadDoubles(is, m_vTemperatures);
    m_mCompressibility.Read(is);
    SizeSeriesToTemperatures();
    if (v == 2)
    {
        CStr sDropped;
        sDropped.Read(is);
    }
    if (v >= 2)
        ReadDoubles(is, m_vTSeries1);
    if (v >= 3)
        ReadDoubles(is, m_vTSeries2);
    if (v >= 2)
    {
        ReadDoubles(is, m_vTSeries3);
        ReadDoubles(is, m_vTSeries4);
    }
    if (!is.fail() && !IsConsistent())
        *this = CGasCompressibilityTable();
    return !is.fail();
}

bool CGasCompressibilityTable::Write(std::ostream& os) const
{
    NStored::WriteU8(os, eVersion);
    NStored::WriteU32(os, m_uiItem3488);
    WriteF64(os, m_dMolWeight);
    WriteF64(os, m_dMFCGasConstant);
    NStored::WriteU32(os, m_fItem3511);
    for (double d :
         {m_dHardSphereDiameter, m_dThermalConductivity, m_dItem3504, m_dLimitTemperature,
          m_dLimitPressure, m_dSecondTemperature, m_dSecondPressure})
        WriteF64(os, d);
    WriteDoubles(os, m_vPressures);
    WriteDoubles(os, m_vTemperatures);
    NStored::WriteU32(os, m_mCompressibility.GetRows());
    NStored::WriteU32(os, m_mCompressibility.GetColumns());
    for (std::uint32_t uiRow = 0; uiRow < m_mCompressibility.GetRows(); ++uiRow)
    {
        CNumVector<double> const& row = m_mCompressibility[uiRow];
        for (std::uint32_t ui = 0; ui < m_mCompressibility.GetColumns(); ++ui)
            WriteF64(os, ui < row.Size() ? row[ui] : 0.0);
    }
    for (CNumVector<double> const* pSeries :
         {&m_vTSeries1, &m_vTSeries2, &m_vTSeries3, &m_vTSeries4})
        WriteDoubles(os, *pSeries);
    return !os.fail();
}

std::int32_t CGasCompressibilityTable::FindInterval(double dX, CNumVector<double> const& v,
                                                    std::int32_t iHint)
{
    std::int64_t const n = v.Size();
    std::int64_t i = iHint;
    if (i < 0 || i + 2 > n)
        i = 0;
    while (i > 0 && v[static_cast<std::uint32_t>(i)] > dX)
        --i;
    while (i + 2 < n && dX > v[static_cast<std::uint32_t>(i + 1)])
        ++i;
    return static_cast<std::int32_t>(i);
}

double CGasCompressibilityTable::GetCompressibilityFactor(double dPressure, double dTemperature)
{
    if (m_vPressures.Size() < 2 || m_vTemperatures.Size() < 2)
        return 1.0;
    // A table assembled by hand may not fit its axes: no value rather than a read past it.
    if (m_mCompressibility.GetRows() != m_vPressures.Size() ||
        m_mCompressibility.GetColumns() != m_vTemperatures.Size())
        return -1.0;
    std::int32_t const i = FindInterval(dPressure, m_vPressures, m_iPressureHint);
    std::int32_t const j = FindInterval(dTemperature, m_vTemperatures, m_iTemperatureHint);
    m_iPressureHint = i;
    m_iTemperatureHint = j;
    auto const ui = static_cast<std::uint32_t>(i);
    auto const uj = static_cast<std::uint32_t>(j);
    double const dT0 = m_vTemperatures[uj];
    double const dT1 = m_vTemperatures[uj + 1];
    double const dFractionT = (dTemperature - dT0) / (dT1 - dT0);
    double const dR0 =
        Blend(m_mCompressibility[ui][uj], m_mCompressibility[ui][uj + 1], dFractionT);
    double const dR1 =
        Blend(m_mCompressibility[ui + 1][uj], m_mCompressibility[ui + 1][uj + 1], dFractionT);
    double const dP0 = m_vPressures[ui];
    double const dP1 = m_vPressures[ui + 1];
    double const dFractionP = (dPressure - dP0) / (dP1 - dP0);
    return Blend(dR0, dR1, dFractionP);
}

bool CGasCompressibilityTable::FitSaturationCurve(std::int32_t i, CNumVector<double> const& series,
                                                  double& dA, double& dB) const
{
    if (i < 0 || static_cast<std::int64_t>(i) + 1 >= m_vTemperatures.Size() ||
        static_cast<std::int64_t>(i) + 1 >= series.Size())
        return false;
    auto const ui = static_cast<std::uint32_t>(i);
    double const dT0 = m_vTemperatures[ui];
    double const dT1 = m_vTemperatures[ui + 1];
    double const dP0 = series[ui];
    double const dP1 = series[ui + 1];
    if (dT0 == 0.0 || dT1 == 0.0 || dT0 == dT1 || !(dP0 > 0.0) || !(dP1 > 0.0) || dP0 == dP1)
        return false;
    dB = (std::log(dP1) - std::log(dP0)) / (1.0 / dT1 - 1.0 / dT0);
    dA = std::log(dP0) - dB / dT0;
    return true;
}

bool CGasCompressibilityTable::GetSaturationPressure(double* pdPressure, double dTemperature,
                                                     bool fSecondCurve)
{
    if (m_vPressures.Size() == 0 || m_vTemperatures.Size() == 0 ||
        dTemperature > m_dLimitTemperature || !(dTemperature > 0.0))
        return false;
    CNumVector<double> const& series = fSecondCurve ? m_vTSeries2 : m_vTSeries1;
    std::int32_t const i = FindInterval(dTemperature, m_vTemperatures, 0);
    double dA = 0.0;
    double dB = 0.0;
    if (!FitSaturationCurve(i, series, dA, dB))
        return false;
    if (pdPressure)
        *pdPressure = std::exp(dA + dB / dTemperature);
    return true;
}

bool CGasCompressibilityTable::GetSaturationTemperature(double* pdTemperature, double dPressure,
                                                        bool fSecondCurve)
{
    if (m_vPressures.Size() == 0 || m_vTemperatures.Size() == 0 || dPressure > m_dLimitPressure ||
        !(dPressure > 0.0))
        return false;
    CNumVector<double> const* pSeries = &m_vTSeries1;
    std::int32_t i = 0;
    bool fSecond = false;
    if (fSecondCurve)
    {
        i = FindInterval(dPressure, m_vTSeries2, 0);
        auto const ui = static_cast<std::uint32_t>(i);
        fSecond =
            ui + 1 < m_vTSeries2.Size() && m_vTSeries2[ui] != 0.0 && m_vTSeries2[ui + 1] != 0.0;
        if (fSecond)
            pSeries = &m_vTSeries2;
    }
    if (!fSecond)
        i = FindInterval(dPressure, m_vTSeries1, 0);
    double dA = 0.0;
    double dB = 0.0;
    if (!FitSaturationCurve(i, *pSeries, dA, dB))
        return false;
    double const d = std::log(dPressure) - dA;
    if (pdTemperature)
        *pdTemperature = d == 0.0 ? static_cast<double>(273.15f) : dB / d;
    return true;
}

double CGasCompressibilityTable::GetSeries4Value(double dTemperature)
{
    std::uint32_t const n = std::min(m_vTSeries4.Size(), m_vTemperatures.Size());
    std::uint32_t uiFirst = 0;
    while (uiFirst < n && !(m_vTSeries4[uiFirst] > 0.0))
        ++uiFirst;
    std::uint32_t uiEnd = uiFirst;
    while (uiEnd < n && m_vTSeries4[uiEnd] > 0.0)
        ++uiEnd;
    if (uiEnd == uiFirst || dTemperature > m_vTemperatures[uiEnd - 1])
        return 0.0;
    CNumInterpolate const line(uiEnd - uiFirst, m_vTemperatures.Data() + uiFirst,
                               m_vTSeries4.Data() + uiFirst, CNumInterpolate::eLinear);
    return line.Interpolate(dTemperature);
}

void CCompressibilityDataContainer::Clear()
{
    m_Table = CGasCompressibilityTable();
    m_nFlag = 0;
}

std::int16_t CCompressibilityDataContainer::ReadBody(std::istream& is)
{
    if (m_Table.Read(is))
    {
        std::uint16_t uwFlag = 0;
        if (NStored::ReadU16(is, uwFlag))
            m_nFlag = static_cast<std::int16_t>(uwFlag);
    }
    return is.good() ? 1 : 0;
}

std::int16_t CCompressibilityDataContainer::WriteBody(std::ostream& os)
{
    if (m_Table.Write(os))
        NStored::WriteU16(os, static_cast<std::uint16_t>(m_nFlag));
    return os.good() ? 1 : 0;
}

namespace
{
bool RegisterCompressibilityDescriptions()
{
    using NMeta::NameOf;
    using T = CGasCompressibilityTable;
    NMeta::TClassRegistration<T> table;
    table.Number(&T::m_uiItem3488, NameOf(3488))
        .Number(&T::m_dMolWeight, NameOf(3489))
        .Number(&T::m_dMFCGasConstant, NameOf(3490))
        .YesNo(&T::m_fItem3511, NameOf(3511))
        .Number(&T::m_dHardSphereDiameter, NameOf(3486))
        .Number(&T::m_dThermalConductivity, NameOf(3503))
        .Number(&T::m_dItem3504, NameOf(3504))
        .Number(&T::m_dLimitTemperature, NameOf(3509, 3512))
        .Number(&T::m_dLimitPressure, NameOf(3514, 3512))
        .Number(&T::m_dSecondTemperature, NameOf(3509, 3513))
        .Number(&T::m_dSecondPressure, NameOf(3514, 3513));
    for (CNumVector<double> T::*pSilent :
         {&T::m_vTemperatures, &T::m_vTSeries1, &T::m_vTSeries2, &T::m_vTSeries3, &T::m_vTSeries4})
        table.Member(pSilent, &NMaterialMeta::DescribeSilentMember);
    table.Member(&T::m_mCompressibility, &NMaterialMeta::DescribeSilentMember)
        .Member(&T::m_vPressures, &NMaterialMeta::DescribeSilentMember)
        .Register();
    NMeta::TClassRegistration<CCompressibilityDataContainer>(NameOf(3498))
        .Record(&CCompressibilityDataContainer::m_Table)
        .YesNo(&CCompressibilityDataContainer::m_nFlag, NameOf(3510))
        .Register();
    return true;
}

bool const s_fCompressibilityDescribed = RegisterCompressibilityDescriptions();
} // namespace
