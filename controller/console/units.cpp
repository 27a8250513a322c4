#include "units.h"

#include "sharedsetup.h"

namespace
{
using NNamedValues::EValue;

// Unit codes of the set-up's selections; 4703 is no named value, so that a value without a
// selectable unit never matches a selection.
constexpr EValue ePsig = static_cast<EValue>(800);
constexpr EValue eCm = static_cast<EValue>(802);
constexpr EValue eNoUnit = static_cast<EValue>(4703);

constexpr double cdPsiToKPa = 6.8947573;
constexpr double cdCm3ToIn3 = 0.06102374409473228;
constexpr double cdCm2ToIn2 = 0.15500031000062;
constexpr double cdCmToIn = 0.39370078740157477;
constexpr double cdPerPsiToPerKPa = 0.14503773758649924;

// The unit-selection object points at the shared block once main has attached it; a value
// made before that (or in a test without a block) follows no selection and shows its base
// unit.
EValue const* PressureUnitSlot()
{
    SSharedSetup const* pSetup = SUnitSelections::Instance()->m_pSharedSetup;
    return pSetup ? &pSetup->m_ePressureUnit : nullptr;
}

EValue const* SampleSizeUnitSlot()
{
    SSharedSetup const* pSetup = SUnitSelections::Instance()->m_pSharedSetup;
    return pSetup ? &pSetup->m_eSampleSizeUnit : nullptr;
}

constexpr SValueFormat Fixed(std::int32_t iWidth, std::int32_t iPrecision)
{
    return SValueFormat{iWidth, iPrecision, '.'};
}

constexpr SValueFormat Count(std::int32_t iWidth)
{
    return SValueFormat{iWidth, 0, '\0'};
}

// A type without a second unit: its second format is never used and stays unset.
TFormattedValue<double> SingleUnit(double dValue, double dMinimum, double dMaximum,
                                   SValueFormat const& sFormat, char const* pszUnit,
                                   std::int32_t iUnitGap = 1)
{
    return TFormattedValue<double>(dValue, dMinimum, dMaximum, sFormat, SValueFormat{}, pszUnit,
                                   std::string(), 1.0, iUnitGap, eNoUnit, nullptr);
}

TFormattedValue<double> SampleSizeUnit(double dValue, double dMinimum, double dMaximum,
                                       SValueFormat const& sFormat, char const* pszUnit,
                                       char const* pszUnit2, double dFactor)
{
    return TFormattedValue<double>(dValue, dMinimum, dMaximum, sFormat, sFormat, pszUnit, pszUnit2,
                                   dFactor, 1, eCm, SampleSizeUnitSlot());
}

template <class D>
void SetShared(SValueFormat const& sFormat, SValueFormat const& sFormat2, double dMinimum,
               double dMaximum)
{
    using TShared = TGloballyFormattedValue<D, double>;
    TShared::ms_sFormat = sFormat;
    TShared::ms_sFormat2 = sFormat2;
    TShared::ms_tMinimum = dMinimum;
    TShared::ms_tMaximum = dMaximum;
}
} // namespace

// ---- Switches of the shared types
//
// A switch also marks the type as set: otherwise the first value of the type constructed
// after a switch (a global volume is first made when a result is shown) would put the
// normal-cell values back while the large cell is in use.

void DPressure::SetSharedSettings(bool fHighPressure)
{
    if (fHighPressure)
        SetShared<DPressure>(Fixed(6, 2), Fixed(6, 1), 0.0, 500.0);
    else
        SetShared<DPressure>(Fixed(6, 3), Fixed(6, 2), 0.0, 19.85);
    ms_fIsInit = true;
}

void DEquilibrationRate::SetSharedSettings(bool fHighPressure)
{
    if (fHighPressure)
        SetShared<DEquilibrationRate>(Fixed(6, 3), Fixed(7, 3), 0.001, 99.0);
    else
        SetShared<DEquilibrationRate>(Fixed(6, 4), Fixed(7, 4), 0.0001, 9.0);
    ms_fIsInit = true;
}

void DCm3Volume::SetSharedSettings(ECellType eCellType)
{
    // No second unit: the second format keeps its start value.
    if (eCellType == eNormalCell)
    {
        ms_sFormat = Fixed(8, 4);
        ms_tMinimum = 0.01;
        ms_tMaximum = 999.0;
    }
    else if (eCellType == eLargeCell)
    {
        ms_sFormat = Fixed(8, 3);
        ms_tMinimum = 0.1;
        ms_tMaximum = 9999.0;
    }
    else
        return;
    ms_fIsInit = true;
}

void DExpansionVolume::SetSharedSettings(ECellType eCellType)
{
    if (eCellType == eNormalCell)
        ms_dMinimum = 0.5;
    else if (eCellType == eLargeCell)
        ms_dMinimum = 5.0;
    else
        return;
    ms_fIsInit = true;
}

void DCalibrationVolume::SetSharedSettings(ECellType eCellType)
{
    if (eCellType == eNormalCell)
    {
        ms_sFormat = Fixed(10, 6);
        ms_tMinimum = 0.000001;
        ms_tMaximum = 999.0;
    }
    else if (eCellType == eLargeCell)
    {
        ms_sFormat = Fixed(10, 5);
        ms_tMinimum = 0.00001;
        ms_tMaximum = 9999.0;
    }
    else
        return;
    ms_fIsInit = true;
}

void DGlobalVolume::SetSharedSettings(ECellType eCellType)
{
    if (eCellType == eNormalCell)
        SetShared<DGlobalVolume>(Fixed(8, 4), Fixed(8, 4), 0.0001, 100.0);
    else if (eCellType == eLargeCell)
        SetShared<DGlobalVolume>(Fixed(8, 3), Fixed(8, 3), 0.001, 9999.999);
    else
        return;
    ms_fIsInit = true;
}

void DMass::SetSharedSettings(ECellType eCellType)
{
    if (eCellType == eNormalCell)
        SetShared<DMass>(Fixed(8, 4), Fixed(8, 4), 0.0, 10000.0);
    else if (eCellType == eLargeCell)
        SetShared<DMass>(Fixed(9, 3), Fixed(9, 3), 0.0, 25000.0);
    else
        return;
    ms_fIsInit = true;
}

void SwitchPressureDependentTypes(bool fHighPressure)
{
    DPressure::SetSharedSettings(fHighPressure);
    DEquilibrationRate::SetSharedSettings(fHighPressure);
}

void SwitchCellDependentTypes(ECellType eCellType)
{
    DGlobalVolume::SetSharedSettings(eCellType);
    DCm3Volume::SetSharedSettings(eCellType);
    DExpansionVolume::SetSharedSettings(eCellType);
    DCalibrationVolume::SetSharedSettings(eCellType);
    DMass::SetSharedSettings(eCellType);
}

// ---- Shared types: the first value of a type in the process sets the type's statics.

DPressure::DPressure(double dValue)
    : TGloballyFormattedValue(dValue, "psig", "kPag", cdPsiToKPa, 1, ePsig, PressureUnitSlot())
{
    if (!ms_fIsInit)
        SetSharedSettings(false);
}

DEquilibrationRate::DEquilibrationRate(double dValue)
    : TGloballyFormattedValue(dValue, "psig/min", "kPag/min", cdPsiToKPa, 1, ePsig,
                              PressureUnitSlot())
{
    if (!ms_fIsInit)
        SetSharedSettings(false);
}

DCm3Volume::DCm3Volume(double dValue)
    : TGloballyFormattedValue(dValue, "cm3", std::string(), 1.0, 1, eNoUnit, nullptr)
{
    if (!ms_fIsInit)
        SetSharedSettings(eNormalCell);
}

DExpansionVolume::DExpansionVolume(double dValue) : DCm3Volume(dValue)
{
    if (!ms_fIsInit)
        SetSharedSettings(eNormalCell);
}

DCalibrationVolume::DCalibrationVolume(double dValue)
    : TGloballyFormattedValue(dValue, "cm3", std::string(), 1.0, 1, eNoUnit, nullptr)
{
    if (!ms_fIsInit)
        SetSharedSettings(eNormalCell);
}

DGlobalVolume::DGlobalVolume(double dValue)
    : TGloballyFormattedValue(dValue, "cm3", "in3", cdCm3ToIn3, 1, eCm, SampleSizeUnitSlot())
{
    if (!ms_fIsInit)
        SetSharedSettings(eNormalCell);
}

DMass::DMass(double dValue)
    : TGloballyFormattedValue(dValue, "g", std::string(), 1.0, 1, eNoUnit, nullptr)
{
    if (!ms_fIsInit)
        SetSharedSettings(eNormalCell);
}

// ---- Types with their own limits and formats

// The degree sign is the single ISO 8859-1 byte the LCD and the printer expect.
DTemperature::DTemperature(double dValue)
    : TFormattedValue(SingleUnit(dValue, -100.0, 100.0, Fixed(4, 1),
                                 "\xB0"
                                 "C"))
{
}

DEnteredTemperature::DEnteredTemperature(double dValue)
    : TFormattedValue(SingleUnit(dValue, 0.0, 50.0, Fixed(6, 3),
                                 "\xB0"
                                 "C"))
{
}

DDensity::DDensity(double dValue)
    : TFormattedValue(SingleUnit(dValue, -1000.0, 1000.0, Fixed(7, 4), "g/cm3"))
{
}

DSpecificGravity::DSpecificGravity(double dValue)
    : TFormattedValue(SingleUnit(dValue, -1000.0, 1000.0, Fixed(7, 4), ""))
{
}

DResinDensity::DResinDensity(double dValue)
    : TFormattedValue(SingleUnit(dValue, 0.0001, 99.9999, Fixed(7, 4), "g/cm3"))
{
}

// A percentage sits against its sign: unit gap 0.
DPercentage::DPercentage(double dValue, double dMinimum, double dMaximum)
    : TFormattedValue(SingleUnit(dValue, dMinimum, dMaximum, Fixed(6, 2), "%", 0))
{
}

DRunPrecisionTolerance::DRunPrecisionTolerance(double dValue) : DPercentage(dValue, 0.01, 50.0) {}

DLength::DLength(double dValue)
    : TFormattedValue(SampleSizeUnit(dValue, 0.0001, 9.9999, Fixed(6, 4), "cm", "in", cdCmToIn))
{
}

DArea::DArea(double dValue)
    : TFormattedValue(
          SampleSizeUnit(dValue, 0.0001, 999.9999, Fixed(6, 4), "cm2", "in2", cdCm2ToIn2))
{
}

DVolume::DVolume(double dValue)
    : TFormattedValue(SampleSizeUnit(dValue, 0.0001, 100.0, Fixed(8, 4), "cm3", "in3", cdCm3ToIn3))
{
}

DCompressibility::DCompressibility(double dValue)
    : TFormattedValue(
          SampleSizeUnit(dValue, -999.9999, 999.9999, Fixed(8, 4), "cm3", "in3", cdCm3ToIn3)),
      m_dPressureStep(1.0)
{
}

// The volume unit in force per the pressure unit in force of the pressure step.
std::string DCompressibility::GetUnit() const
{
    return TFormattedValue::GetUnit() + "/" + m_dPressureStep.GetUnit();
}

// The stored change is per pressure step in psig; shown per one unit of the pressure in force.
double DCompressibility::ConvertUnits(double dValue) const
{
    double const dVolume = TFormattedValue::ConvertUnits(dValue);
    return dVolume / m_dPressureStep.ConvertUnits(m_dPressureStep.GetValue());
}

DPercentCompressibility::DPercentCompressibility(double dValue)
    : TFormattedValue(dValue, -99.99, 99.99, Fixed(5, 2), Fixed(5, 2), "%/psig", "%/kPag",
                      cdPerPsiToPerKPa, 1, ePsig, PressureUnitSlot())
{
}

// ---- Counts

ICycleCount::ICycleCount(int iValue) : ICycleCount(iValue, 1) {}

ICycleCount::ICycleCount(int iValue, int iMinimum)
    : TFormattedValue(iValue, iMinimum, 999, Count(3), SValueFormat{}, std::string(), std::string(),
                      1, 1, eNoUnit, nullptr)
{
}

IPurgeCount::IPurgeCount(int iValue) : ICycleCount(iValue, 0) {}

IIntervalSeconds::IIntervalSeconds(int iValue)
    : TFormattedValue(iValue, 10, 99999, Count(5), SValueFormat{}, "s", std::string(), 1, 1,
                      eNoUnit, nullptr)
{
}

// ---- Texts

SZDescription::SZDescription(std::string sValue)
    : TFormattedValue(std::move(sValue), SValueFormat{20, 0, '-'})
{
}

SZIPAddress::SZIPAddress(std::string sValue)
    : TFormattedValue(std::move(sValue), SValueFormat{15, 0, '.'})
{
}

SZEMailAddress::SZEMailAddress(std::string sValue)
    : TFormattedValue(std::move(sValue), SValueFormat{320, 0, '.'})
{
}

std::string Pad(std::string const& sText, unsigned int uWidth)
{
    if (uWidth <= sText.size())
        return sText;
    return sText + std::string(uWidth - sText.size(), ' ');
}
