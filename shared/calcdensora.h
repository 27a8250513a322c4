// The arithmetic of a gas pycnometer, shared by both programs. From the pressures of one
// cycle (P1 before the expansion, P2 after it, in any one unit) and the calibrated cell
// and expansion volumes, the sample volume; with the mass, density and specific gravity;
// values corrected to 60 F for asphalt; statistics over the cycles.
//
// Units: cm3, g, g/cm3, degrees C. A degenerate cycle (equal pressures, a zero pressure,
// a volume or density not above 0, a non-finite input) gives 0, never inf or NaN.
#pragma once

#include "numdist.h"
#include "numvect.h"

double CelsiusToFahrenheit(double dCelsius);
// Volume factor to 60 F for a temperature in degrees F.
double VolumeCorrection(double dFahrenheit);

class CCalcDensoraCore
{
public:
    CCalcDensoraCore() = default;
    CCalcDensoraCore(double dCellVolume, double dExpansionVolume, bool fReversed,
                     double dSampleMass, double dVolumeOffset)
        : m_dCellVolume(dCellVolume), m_dExpansionVolume(dExpansionVolume),
          m_fReversedExpansion(fReversed), m_dSampleMass(dSampleMass),
          m_dVolumeOffset(dVolumeOffset)
    {
    }

    void SetCellVolume(double d) { m_dCellVolume = d; }
    void SetExpansionVolume(double d) { m_dExpansionVolume = d; }
    void SetReversedExpansion(bool f) { m_fReversedExpansion = f; }
    void SetSampleMass(double d) { m_dSampleMass = d; }
    void SetVolumeOffset(double d) { m_dVolumeOffset = d; }
    double GetCellVolume() const { return m_dCellVolume; }
    double GetExpansionVolume() const { return m_dExpansionVolume; }
    bool IsReversedExpansion() const { return m_fReversedExpansion; }
    double GetSampleMass() const { return m_dSampleMass; }
    double GetVolumeOffset() const { return m_dVolumeOffset; }

    double Volume(double dP1, double dP2) const;
    double Density(double dP1, double dP2) const;
    double SpecificGravity(double dP1, double dP2, double dTemperature) const;
    double AsphaltVolume60F(double dP1, double dP2, double dTemperature) const;
    double AsphaltDensity60F(double dP1, double dP2, double dTemperature) const;
    double AsphaltSpecificGravity60F(double dP1, double dP2, double dTemperature) const;

    using TVector = CNumVector<double>;
    TVector Volume(TVector const& p1, TVector const& p2) const;
    TVector Density(TVector const& p1, TVector const& p2) const;
    TVector SpecificGravity(TVector const& p1, TVector const& p2, TVector const& t) const;
    TVector AsphaltVolume60F(TVector const& p1, TVector const& p2, TVector const& t) const;
    TVector AsphaltDensity60F(TVector const& p1, TVector const& p2, TVector const& t) const;
    TVector AsphaltSpecificGravity60F(TVector const& p1, TVector const& p2, TVector const& t) const;

    static CNumDistribution Statistics(TVector const& v);
    // Cycles whose flag is true are left out.
    static CNumDistribution Statistics(TVector const& v, CNumVector<bool> const& excluded);
    static CNumDistribution Statistics(TVector const& v, CNumVector<unsigned char> const& excluded);

protected:
    template <class F> static TVector Each(TVector const& p1, TVector const& p2, F f);
    template <class F>
    static TVector Each(TVector const& p1, TVector const& p2, TVector const& t, F f);

private:
    double m_dCellVolume = 0;
    double m_dExpansionVolume = 0;
    bool m_fReversedExpansion = false;
    double m_dSampleMass = 0;
    double m_dVolumeOffset = 0;
};

// Adds porosity, pore volume and total solids concentration from reference densities.
class CCalcDensora : public CCalcDensoraCore
{
public:
    using CCalcDensoraCore::CCalcDensoraCore;

    void SetBulkDensity(double d) { m_dBulkDensity = d; }
    void SetSolidsDensity(double d) { m_dSolidsDensity = d; }
    void SetLiquidDensity(double d) { m_dLiquidDensity = d; }
    double GetBulkDensity() const { return m_dBulkDensity; }
    double GetSolidsDensity() const { return m_dSolidsDensity; }
    double GetLiquidDensity() const { return m_dLiquidDensity; }

    double PercentPorosity(double dP1, double dP2) const;
    double TotalPoreVolume(double dP1, double dP2) const;
    double TotalSolidsConcentration(double dP1, double dP2) const;
    TVector PercentPorosity(TVector const& p1, TVector const& p2) const;
    TVector TotalPoreVolume(TVector const& p1, TVector const& p2) const;
    TVector TotalSolidsConcentration(TVector const& p1, TVector const& p2) const;
    bool CanCalculateTotalSolidsConc() const { return m_dSolidsDensity > m_dLiquidDensity; }

private:
    [[maybe_unused]] double m_dUnused = 0; // kept in the layout; no calculation reads it
    double m_dBulkDensity = 0;
    double m_dSolidsDensity = 0;
    double m_dLiquidDensity = 0;
};
