// SCalibrationData: a module's calibration as the module keeps it and as the controller
// carries it in the calibration file, the status block and both pipes: 21 four-byte
// fields, native little-endian on the board and on a PC alike. Times are seconds since
// 1970.
#pragma once

#include <cstddef>
#include <cstdint>

struct SCalibrationData
{
    enum
    {
        eInserts = 3,
        eSize = 84
    };

    std::int32_t m_lPressureOffset = 0; // counts at zero pressure
    std::int32_t m_lPressureOffsetTime = 0;
    float m_fPressureScale = 0; // pressure per count
    std::int32_t m_lPressureScaleTime = 0;
    std::int32_t m_lTemperatureOffset = 0; // counts subtracted before scaling
    std::int32_t m_lTemperatureOffsetTime = 0;
    float m_afCellVolume[eInserts] = {};
    std::int32_t m_alCellVolumeTime[eInserts] = {};
    float m_afExpansionVolume[eInserts] = {};
    std::int32_t m_alExpansionVolumeTime[eInserts] = {};
    std::uint32_t m_aulReserved[3] = {}; // carried unchanged

    // What a module takes: offsets of at least one count, a positive pressure scale and no
    // negative time on the three head fields.
    bool IsAcceptable() const
    {
        return m_lPressureOffset >= 1 && m_lPressureOffsetTime >= 0 && m_fPressureScale > 0 &&
               m_lPressureScaleTime >= 0 && m_lTemperatureOffset >= 1 &&
               m_lTemperatureOffsetTime >= 0;
    }

    bool operator==(SCalibrationData const&) const = default;
};
static_assert(offsetof(SCalibrationData, m_afCellVolume) == 24);
static_assert(offsetof(SCalibrationData, m_aulReserved) == 72);
static_assert(sizeof(SCalibrationData) == SCalibrationData::eSize);
