// The quantity kinds of the desktop program: one global CQuantityKind per kind, registered
// by the start-up code of units.cpp in this order (the comment gives the registry index and
// the base unit), and UnitDefaultsSetup, which sets the display units to their defaults and
// links the kinds that follow another kind's choice. Formatters hold pointers to these
// objects and read their index only when they convert a value.
#pragma once

#include "quantitykind.h"

extern CQuantityKind const AbsAnlTemp;           // 0: K, analysis temperatures
extern CQuantityKind const AbsTemp;              // 1: K
extern CQuantityKind const AbsTempInternalC;     // 2: °C, shown as AbsTemp is
extern CQuantityKind const AbsTempRate;          // 3: K/min
extern CQuantityKind const SurfaceArea;          // 4: m²/g, fixed
extern CQuantityKind const Area_cm;              // 5: cm²
extern CQuantityKind const Area_nm;              // 6: nm², fixed (molecular cross-section)
extern CQuantityKind const BJHPoreDim;           // 7: pore width
extern CQuantityKind const BJHPoreDim_Inv;       // 8: per pore width
extern CQuantityKind const Poresize;             // 9: pore diameter
extern CQuantityKind const Poresize_Inv;         // 10: per pore diameter
extern CQuantityKind const Counts;               // 11: fixed
extern CQuantityKind const Cumulative;           // 12: cumulative or incremental
extern CQuantityKind const Cumulative_Title;     // 13: follows Cumulative
extern CQuantityKind const Cumulative_Axis;      // 14: follows Cumulative
extern CQuantityKind const Cycles;               // 15: fixed
extern CQuantityKind const Density;              // 16: g/cm³, fixed
extern CQuantityKind const DifferentialArea;     // 17: m²/(g·Å)
extern CQuantityKind const DifferentialVolume;   // 18: cm³/(g·Å)
extern CQuantityKind const Energy;               // 19: kJ/mol, fixed
extern CQuantityKind const Force;                // 20: lbf
extern CQuantityKind const GasAdsorbed;          // 21: cm³/g STP
extern CQuantityKind const GasAmount;            // 22: cm³ STP
extern CQuantityKind const GasAdsorbed_Inv;      // 23: g/cm³ STP
extern CQuantityKind const GasUptake;            // 24: cm³/g STP
extern CQuantityKind const GasAdsorbed_STP;      // 25: cm³/g STP, fixed
extern CQuantityKind const GasPressure_Ln;       // 26: ln of mmHg
extern CQuantityKind const GasAdsorbed_Log;      // 27: log10 of cm³/g STP
extern CQuantityKind const GasPressure_Log;      // 28: log10 of mmHg
extern CQuantityKind const GasOutgasRate;        // 29: mmHg/min
extern CQuantityKind const GasSaturationSym;     // 30: symbol of the saturation pressure
extern CQuantityKind const GasPressure;          // 31: mmHg
extern CQuantityKind const GasPressureFlowChem;  // 32: psia
extern CQuantityKind const GasPressure_Inv;      // 33: per mmHg
extern CQuantityKind const GasPressureSym_Inv;   // 34: symbol of Po/P
extern CQuantityKind const GasPressureRate;      // 35: mmHg/min
extern CQuantityKind const GasPressureRate_s;    // 36: mmHg/s, same settings key as 35
extern CQuantityKind const GasPressureSym;       // 37: symbol of the relative pressure
extern CQuantityKind const GasPressure_Sqrt;     // 38: square root of mmHg
extern CQuantityKind const GasQuantityPV;        // 39: mmHg·L
extern CQuantityKind const GaugePressure;        // 40: psig
extern CQuantityKind const GaugePressureRate;    // 41: psig/min
extern CQuantityKind const PictureSize;          // 42: in, fixed
extern CQuantityKind const Height;               // 43: in
extern CQuantityKind const Height_Area;          // 44: in²
extern CQuantityKind const Intrusion;            // 45: mL/g
extern CQuantityKind const Intrusion_Normalized; // 46: follows Intrusion, not scaled
extern CQuantityKind const Intrusion_Total;      // 47: mL
extern CQuantityKind const GasPressureSym_Ln;    // 48: symbol of ln(P/Po)
extern CQuantityKind const NeutralKind;          // 49: no unit
extern CQuantityKind const LengthVolume;         // 50: by length or by volume
extern CQuantityKind const Length_cm;            // 51: cm
extern CQuantityKind const SampleMass;           // 52: g, fixed
extern CQuantityKind const TimeHours;            // 53: h, fixed
extern CQuantityKind const FlowRate;             // 54: cm³/min, fixed
extern CQuantityKind const FlowRate_STP;         // 55: cm³ STP/min, fixed
extern CQuantityKind const TimeMilliseconds;     // 56: ms, fixed
extern CQuantityKind const Frequency;            // 57: Hz, fixed
extern CQuantityKind const Percent;              // 58: %, fixed
extern CQuantityKind const Pressure;             // 59: psia
extern CQuantityKind const PressureRate;         // 60: psia/min
extern CQuantityKind const Pressure_Inv;         // 61: per psia
extern CQuantityKind const Pressure_Inv2;        // 62: per psia²
extern CQuantityKind const RelTemp;              // 63: temperature differences, K
extern CQuantityKind const Relation;             // 64: fraction
extern CQuantityKind const GasPressureSym_BET;   // 65: symbol of P/(Po-P)
extern CQuantityKind const Length;               // 66: Å
extern CQuantityKind const Length_Inv;           // 67: per Å
extern CQuantityKind const Length_Area;          // 68: Å²
extern CQuantityKind const Surface_m2;           // 69: m², fixed
extern CQuantityKind const Temperature_C;        // 70: °C, fixed
extern CQuantityKind const ThermalConductivity;  // 71: W/(m·K), fixed
extern CQuantityKind const LiquidVolume;         // 72: mL, fixed
extern CQuantityKind const TimeMinutes;          // 73: min, fixed
extern CQuantityKind const TimeSeconds;          // 74: s, fixed (equilibration time)
extern CQuantityKind const Voltage;              // 75: V, fixed
extern CQuantityKind const Viscosity;            // 76: cP
extern CQuantityKind const PoreVolume;           // 77: cm³/g, fixed
extern CQuantityKind const VolumeAbsolute;       // 78: cm³
extern CQuantityKind const VolumeSpecific;       // 79: cm³/g
extern CQuantityKind const Volume_STP;           // 80: cm³ STP, fixed
extern CQuantityKind const Volume_cm;            // 81: cm³
extern CQuantityKind const Weight_g;             // 82: g, fixed
extern CQuantityKind const ElectricCurrent;      // 83: mA, fixed

// Destroys the active units and sets them up again: the default unit of each kind that has
// a choice, then the followers with their leaders' units. The settings loader calls it
// before it reads the user's choices.
void UnitDefaultsSetup();
