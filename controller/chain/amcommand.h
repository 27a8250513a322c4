// The commands a control process writes into its slot's command pipe for the chain process:
// a 32-bit code, little-endian, then the command's payload.
#pragma once

#include <cstdint>

namespace Command
{
enum ECommand : std::uint32_t
{
    eSetSerialNumber = 48,      // 5 bytes: 4 characters and terminator
    eSetChamberVolume = 49,     // i32
    eSetSpecialOption = 50,     // u32 option bits
    eSetValves = 51,            // 1 byte valve character
    eSetValve = 52,             // u32 valve, u32 state
    eSetPowerLEDState = 53,     // u32 light state
    eSetBusyLEDState = 54,      // u32 light state
    eDoOperation = 55,          // SOperation
    eCancelOperation = 56,      // none
    eAveragePressures = 57,     // 1 byte bool
    eSetVolumeCalibration = 58, // i32 insert, f32 cell, f32 expansion
    eZeroPressureGauge = 59,    // i32 offset
    eCalibratePressure = 60,    // f32 scale
    eCalibrateTemperature = 61, // i32 offset
    eSetCalibrationData = 62    // SCalibrationData
};
} // namespace Command
