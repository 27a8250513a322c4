// The operations a module's analyzer runs, as named-value codes.
#pragma once

#include <cstdint>

namespace NOperation
{
enum EOperation : std::int32_t
{
    eNone = 1100,
    eAnalysis = 1101,
    eOffsetCalibration = 1102, // "Cal1"
    eScaleCalibration = 1103,  // "Cal2"
    eZeroPressure = 1104,
    eRepeatAnalysis = 1105 // second series of the recutting method
};
} // namespace NOperation
