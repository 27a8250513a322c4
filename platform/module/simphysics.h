// The gas and the transducers of one simulated module: two chambers joined by the
// expansion valve (and the bypass valve beside it), the fill valve and the vent on the
// transducer's side, the pressure transducer and the temperature sensor with their counts.
// The module (simmodule.h) owns one and moves it through simulated time with its valves.
//
// Normally the transducer's side is the sample cell (its volume less the sample's) and the
// other side the expansion chamber; reversed plumbing swaps them, so that the gas is filled
// into the expansion chamber and expands into the cell. Pressures are gauge (psig): the
// gas in the two chambers is held isothermal, so joining them gives the volume-weighted
// mean of their gauge pressures, P2 = P1 Va / (Va + Vb) with the other side vented.
//
// What settles: the pressure difference across an open valve, the vented side towards 0,
// and a thermal excess on the transducer's side, raised by every pressure change (heating
// on compression, cooling on expansion) and decaying with the gas's time constant. The
// transducer reads the gas pressure plus that excess, plus seeded noise per reading.
//
// The fill valve passes gas from a regulator set, as on an instrument, between the highest
// fill and the controller's over-range limit: a valve shut late (a top-up pulse whose closing
// command a busy machine delays, a delay the time scale multiplies) leaves the cell at the
// regulator's pressure at most.
#pragma once

#include "simfaults.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

struct SPhysicsParameters
{
    double dCellVolume = 11.8427; // cm3, the factory calibration of insert 0
    double dExpansionVolume = 8.5913;
    double dSampleVolume = 0;
    bool fReversed = false;
    std::string sGas = "helium";
    double dSettle = 2.0;         // s, thermal time constant (set with the gas)
    double dHeat = 0.005;         // psig of excess per psig of change
    double dFillRate = 1.0;       // psig/s into the transducer's side alone
    double dSupply = 20.25;       // psig, the supply regulator (below the 20.5 psig limit)
    double dNoise = 8e-5;         // psig, one reading without averaging
    double dAmbient = 25.0;       // C
    double dDrift = 0.1;          // C, amplitude of the hourly drift
    std::int64_t llZero = 635813; // counts at 0 psig
    double dSpan = 2.56e-6;       // psig per count
    std::int64_t llTemperatureZero = 1427188;
    std::uint64_t ullSeed = 1;
};

class CSimPhysics
{
public:
    // Averaging spreads one reading over this many conversions.
    static constexpr double kAveragedConversions = 16;
    // The 24-bit converter's largest count.
    static constexpr std::int64_t kFullScale = 0xFFFFFF;
    static constexpr double kDegreesPerCount = 0.0003759;
    // Time constants of the valves' flows, s.
    static constexpr double kExpansionTau = 0.3;
    static constexpr double kBypassTau = 0.05;
    static constexpr double kVentTau = 0.5;

    CSimPhysics() { Seed(m_Parameters.ullSeed); }

    SPhysicsParameters const& Parameters() const { return m_Parameters; }

    // The physical settings by name (keys: simmodule.h); false with a reason.
    bool Set(std::string_view sKey, std::string_view sValue, std::string& sError);
    bool Get(std::string_view sKey, std::string& sValue) const;
    // Every physical setting and state, "key=value" words.
    std::string Describe() const;

    // Moves the gas on by dSeconds with the valves (valve character bits) as they are.
    void Step(double dSeconds, int iValves, SModuleFaults const& faults);
    // Nothing moves but the thermal excess: any span may go in one step.
    static bool IsQuiet(int iValves, SModuleFaults const& faults);

    // Gauge pressures: what the transducer's side holds, what the transducer shows
    // (with the thermal excess, without noise), and the other side.
    double GasPressure() const { return m_dSideA; }
    double Indicated() const { return m_dSideA + m_dExcess; }
    double OtherSide() const { return m_dSideB; }
    double VolumeA() const;
    double VolumeB() const;

    // Counts without noise, and one reading with it.
    std::int64_t PressureCounts() const;
    std::int64_t ReadPressure(bool fAverage, SModuleFaults const& faults);
    std::int64_t TemperatureCounts(std::uint64_t ullNowUs) const;
    double Temperature(std::uint64_t ullNowUs) const;

private:
    void Seed(std::uint64_t ullSeed);
    std::int64_t ToCounts(double dPsig) const;

    SPhysicsParameters m_Parameters;
    double m_dSideA = 0;
    double m_dSideB = 0;
    double m_dExcess = 0;
    std::mt19937_64 m_Random;
    std::normal_distribution<double> m_Normal{0.0, 1.0};
};
