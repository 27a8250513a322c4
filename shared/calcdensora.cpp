#include "calcdensora.h"

#include "numintrp.h"

#include <algorithm>
#include <cmath>

namespace
{
// Degenerate input gives 0 in place of a value, as every guard of these formulas does.
double Finite(double d)
{
    return std::isfinite(d) ? d : 0;
}

constexpr double kWaterAt60F = 0.999017;
} // namespace

double CelsiusToFahrenheit(double dCelsius)
{
    return dCelsius * 1.8 + 32;
}

double VolumeCorrection(double dF)
{
    return 4.498813e-8 * dF * dF - 0.0003548988118 * dF + 1.0211326242;
}

double CCalcDensoraCore::Volume(double dP1, double dP2) const
{
    if (dP1 == dP2 || dP2 == 0)
        return 0;
    double const r = dP1 / dP2;
    double const dV = m_fReversedExpansion
                          ? m_dCellVolume - (r - 1) * m_dExpansionVolume - m_dVolumeOffset
                          : m_dCellVolume - m_dExpansionVolume / (r - 1) - m_dVolumeOffset;
    return Finite(dV);
}

double CCalcDensoraCore::Density(double dP1, double dP2) const
{
    double const dV = Volume(dP1, dP2);
    return dV > 0 ? Finite(m_dSampleMass / dV) : 0;
}

double CCalcDensoraCore::SpecificGravity(double dP1, double dP2, double dTemperature) const
{
    double const dWater = WaterDensity().Interpolate(dTemperature);
    return dWater > 0 ? Finite(Density(dP1, dP2) / dWater) : 0;
}

double CCalcDensoraCore::AsphaltVolume60F(double dP1, double dP2, double dTemperature) const
{
    return Finite(Volume(dP1, dP2) * VolumeCorrection(CelsiusToFahrenheit(dTemperature)));
}

double CCalcDensoraCore::AsphaltDensity60F(double dP1, double dP2, double dTemperature) const
{
    double const dV = AsphaltVolume60F(dP1, dP2, dTemperature);
    return dV > 0 ? Finite(m_dSampleMass / dV) : 0;
}

double CCalcDensoraCore::AsphaltSpecificGravity60F(double dP1, double dP2,
                                                   double dTemperature) const
{
    return AsphaltDensity60F(dP1, dP2, dTemperature) / kWaterAt60F;
}

template <class F>
CCalcDensoraCore::TVector CCalcDensoraCore::Each(TVector const& p1, TVector const& p2, F f)
{
    TVector result(std::min(p1.Size(), p2.Size()));
    for (std::uint32_t ui = 0; ui < result.Size(); ++ui)
        result[ui] = f(p1[ui], p2[ui]);
    return result;
}

template <class F>
CCalcDensoraCore::TVector CCalcDensoraCore::Each(TVector const& p1, TVector const& p2,
                                                 TVector const& t, F f)
{
    TVector result(std::min({p1.Size(), p2.Size(), t.Size()}));
    for (std::uint32_t ui = 0; ui < result.Size(); ++ui)
        result[ui] = f(p1[ui], p2[ui], t[ui]);
    return result;
}

CCalcDensoraCore::TVector CCalcDensoraCore::Volume(TVector const& p1, TVector const& p2) const
{
    return Each(p1, p2, [this](double a, double b) { return Volume(a, b); });
}

CCalcDensoraCore::TVector CCalcDensoraCore::Density(TVector const& p1, TVector const& p2) const
{
    return Each(p1, p2, [this](double a, double b) { return Density(a, b); });
}

CCalcDensoraCore::TVector CCalcDensoraCore::SpecificGravity(TVector const& p1, TVector const& p2,
                                                            TVector const& t) const
{
    return Each(p1, p2, t,
                [this](double a, double b, double c) { return SpecificGravity(a, b, c); });
}

CCalcDensoraCore::TVector CCalcDensoraCore::AsphaltVolume60F(TVector const& p1, TVector const& p2,
                                                             TVector const& t) const
{
    return Each(p1, p2, t,
                [this](double a, double b, double c) { return AsphaltVolume60F(a, b, c); });
}

CCalcDensoraCore::TVector CCalcDensoraCore::AsphaltDensity60F(TVector const& p1, TVector const& p2,
                                                              TVector const& t) const
{
    return Each(p1, p2, t,
                [this](double a, double b, double c) { return AsphaltDensity60F(a, b, c); });
}

CCalcDensoraCore::TVector CCalcDensoraCore::AsphaltSpecificGravity60F(TVector const& p1,
                                                                      TVector const& p2,
                                                                      TVector const& t) const
{
    return Each(p1, p2, t,
                [this](double a, double b, double c)
                { return AsphaltSpecificGravity60F(a, b, c); });
}

CNumDistribution CCalcDensoraCore::Statistics(TVector const& v)
{
    CNumDistribution dist;
    dist.Add(v.Size(), v.Data());
    return dist;
}

CNumDistribution CCalcDensoraCore::Statistics(TVector const& v, CNumVector<bool> const& excluded)
{
    CNumDistribution dist;
    // A flag vector shorter than the values leaves the cycles beyond it out.
    std::uint32_t const n = std::min(v.Size(), excluded.Size());
    for (std::uint32_t ui = 0; ui < n; ++ui)
        if (!excluded[ui])
            dist.Add(v[ui]);
    return dist;
}

CNumDistribution CCalcDensoraCore::Statistics(TVector const& v,
                                              CNumVector<unsigned char> const& excluded)
{
    return Statistics(v, ToBool(excluded));
}

double CCalcDensora::PercentPorosity(double dP1, double dP2) const
{
    double const d = Density(dP1, dP2);
    return d > 0 ? Finite((1 - m_dBulkDensity / d) * 100) : 0;
}

double CCalcDensora::TotalPoreVolume(double dP1, double dP2) const
{
    double const d = Density(dP1, dP2);
    double const dDen = m_dBulkDensity * d;
    return dDen > 0 ? Finite((d - m_dBulkDensity) / dDen) : 0;
}

double CCalcDensora::TotalSolidsConcentration(double dP1, double dP2) const
{
    double const dDiff = m_dSolidsDensity - m_dLiquidDensity;
    double const d = Density(dP1, dP2);
    if (!(dDiff > 0) || !(d > 0))
        return 0;
    return Finite(m_dSolidsDensity / dDiff * (1 - m_dLiquidDensity / d) * 100);
}

CCalcDensora::TVector CCalcDensora::PercentPorosity(TVector const& p1, TVector const& p2) const
{
    return Each(p1, p2, [this](double a, double b) { return PercentPorosity(a, b); });
}

CCalcDensora::TVector CCalcDensora::TotalPoreVolume(TVector const& p1, TVector const& p2) const
{
    return Each(p1, p2, [this](double a, double b) { return TotalPoreVolume(a, b); });
}

CCalcDensora::TVector CCalcDensora::TotalSolidsConcentration(TVector const& p1,
                                                             TVector const& p2) const
{
    return Each(p1, p2, [this](double a, double b) { return TotalSolidsConcentration(a, b); });
}
