// The value types of the controller program: one small class per quantity, count or text,
// fixing its unit texts, the conversion into the operator's chosen unit, the unit selection
// it follows, its formats and its limits, so that an owner only passes the value.
//
// Pressure-like types follow the pressure unit of the shared set-up (psig or kPag); length,
// area and volume types follow the sample-size unit (cm or in.); the rest have one unit.
// DPressure, DEquilibrationRate, DCm3Volume (with DCellVolume and DExpansionVolume),
// DCalibrationVolume, DGlobalVolume and DMass share their limits and formats per process;
// the set-up switches them with SwitchPressureDependentTypes and SwitchCellDependentTypes.
#pragma once

#include "formattedvalue.h"

#include <cstdint>
#include <string>

// Cell size of the instrument: normal for a nominal cell volume of at most 500 cm3.
enum ECellType : std::int32_t
{
    eNormalCell = 0,
    eLargeCell = 1
};

// Limits and formats of the pressure types: for a normal or a high-pressure module.
void SwitchPressureDependentTypes(bool fHighPressure);
// Limits and formats of the volume and mass types; any other cell type changes nothing.
void SwitchCellDependentTypes(ECellType eCellType);

// ---- Shared (globally formatted) types

class DPressure : public TGloballyFormattedValue<DPressure, double>,
                  public TPressureDependentFormat<DPressure>
{
public:
    explicit DPressure(double dValue = 0.0);
    static void SetSharedSettings(bool fHighPressure);
};

class DEquilibrationRate : public TGloballyFormattedValue<DEquilibrationRate, double>,
                           public TPressureDependentFormat<DEquilibrationRate>
{
public:
    explicit DEquilibrationRate(double dValue = 0.0);
    static void SetSharedSettings(bool fHighPressure);
};

class DCm3Volume : public TGloballyFormattedValue<DCm3Volume, double>,
                   public TCellDependentFormat<DCm3Volume>
{
public:
    explicit DCm3Volume(double dValue = 0.0);
    static void SetSharedSettings(ECellType eCellType);
};

class DCellVolume : public DCm3Volume
{
public:
    explicit DCellVolume(double dValue = 0.0) : DCm3Volume(dValue) {}
};

// Formats and maximum of DCm3Volume; a minimum of its own, since an expansion volume cannot
// be as small as a cell volume.
class DExpansionVolume : public DCm3Volume, public TCellDependentFormat<DExpansionVolume>
{
public:
    explicit DExpansionVolume(double dValue = 0.0);
    static void SetSharedSettings(ECellType eCellType);

    double const& GetMinimum() const override { return ms_dMinimum; }
    void SetMinimum(double const& dMinimum) override { ms_dMinimum = dMinimum; }

    static inline double ms_dMinimum = 0.0;
    using TCellDependentFormat<DExpansionVolume>::ms_fIsInit;
};

class DCalibrationVolume : public TGloballyFormattedValue<DCalibrationVolume, double>,
                           public TCellDependentFormat<DCalibrationVolume>
{
public:
    explicit DCalibrationVolume(double dValue = 0.0);
    static void SetSharedSettings(ECellType eCellType);
};

class DGlobalVolume : public TGloballyFormattedValue<DGlobalVolume, double>,
                      public TCellDependentFormat<DGlobalVolume>
{
public:
    explicit DGlobalVolume(double dValue = 0.0);
    static void SetSharedSettings(ECellType eCellType);
};

class DMass : public TGloballyFormattedValue<DMass, double>, public TCellDependentFormat<DMass>
{
public:
    explicit DMass(double dValue = 0.0);
    static void SetSharedSettings(ECellType eCellType);
};

// ---- Types with limits and formats of their own

class DTemperature : public TFormattedValue<double>
{
public:
    explicit DTemperature(double dValue = 0.0);
};

class DEnteredTemperature : public TFormattedValue<double>
{
public:
    explicit DEnteredTemperature(double dValue = 0.0);
};

class DDensity : public TFormattedValue<double>
{
public:
    explicit DDensity(double dValue = 0.0);
};

class DSpecificGravity : public TFormattedValue<double>
{
public:
    explicit DSpecificGravity(double dValue = 0.0);
};

class DResinDensity : public TFormattedValue<double>
{
public:
    explicit DResinDensity(double dValue = 0.0);
};

class DPercentage : public TFormattedValue<double>
{
public:
    DPercentage(double dValue, double dMinimum, double dMaximum);
};

class DRunPrecisionTolerance : public DPercentage
{
public:
    explicit DRunPrecisionTolerance(double dValue = 0.0);
};

class DLength : public TFormattedValue<double>
{
public:
    explicit DLength(double dValue = 0.0);
};

class DArea : public TFormattedValue<double>
{
public:
    explicit DArea(double dValue = 0.0);
};

class DVolume : public TFormattedValue<double>
{
public:
    explicit DVolume(double dValue = 0.0);
};

class DGeometricVolume : public DVolume
{
public:
    explicit DGeometricVolume(double dValue = 0.0) : DVolume(dValue) {}
};

// A volume change per unit of pressure: cm3 or in3 per psig or kPag. The pressure step the
// stored change refers to is a pressure of its own (1.0 unless the owner changes it).
class DCompressibility : public TFormattedValue<double>
{
public:
    explicit DCompressibility(double dValue = 0.0);

    std::string GetUnit() const override;
    double ConvertUnits(double dValue) const override;

    DPressure const& GetPressureStep() const { return m_dPressureStep; }
    DPressure& GetPressureStep() { return m_dPressureStep; }

private:
    DPressure m_dPressureStep;
};

class DPercentCompressibility : public TFormattedValue<double>
{
public:
    explicit DPercentCompressibility(double dValue = 0.0);
};

// ---- Counts

class ICycleCount : public TFormattedValue<int>
{
public:
    explicit ICycleCount(int iValue = 1);

protected:
    ICycleCount(int iValue, int iMinimum);
};

class IPurgeCount : public ICycleCount
{
public:
    explicit IPurgeCount(int iValue = 0);
};

class IIntervalSeconds : public TFormattedValue<int>
{
public:
    explicit IIntervalSeconds(int iValue = 10);
};

// ---- Texts

class SZDescription : public TFormattedValue<std::string>
{
public:
    explicit SZDescription(std::string sValue = std::string());
};

class SZIPAddress : public TFormattedValue<std::string>
{
public:
    explicit SZIPAddress(std::string sValue = std::string());
};

class SZEMailAddress : public TFormattedValue<std::string>
{
public:
    explicit SZEMailAddress(std::string sValue = std::string());
};

// The text left-aligned in a field of uWidth blanks; a longer text is returned unchanged.
std::string Pad(std::string const& sText, unsigned int uWidth);
