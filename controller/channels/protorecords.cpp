/*
 * Converts between a module's status block or calibration form and the records that go over the
 * wire. Each Make function fills a local record field by field through Set and Get with field
 * descriptors and returns it by value, so the functions share no state and can be called in any
 * order. Calibration runs both ways: MakeCalibrationRecord builds the reply and
 * MakeCalibrationData reads a request, with TruncateToS32 turning its float offsets back into
 * integers. CopyWords instead writes into an image that its caller owns.
 */
#include "protorecords.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// The masks are applied to the option character itself, not to its value less '0'. '0' is 0x30 and
// has the low four bits clear, so '8' (0x38) sets only the high-pressure bit.
enum : std::uint32_t
{
    eOptionTemperatureControl = 1u << 0,
    eOptionReversedPlumbing = 1u << 1,
    eOptionHighPressure = 1u << 3
};

std::int32_t TruncateToS32(float f)
{
    // NaN has to go first: both range comparisons below are false for it, and the cast at the end
    // would then be undefined.
    if (std::isnan(f))
        return 0;
    // A double holds both 32-bit limits exactly, while a float would round 2147483647 up to
    // 2147483648.
    double const d = std::trunc(static_cast<double>(f));
    if (d >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}

// The text up to the first NUL or blank, within the field.
std::string FirstWord(char const* p, std::size_t uiSize)
{
    std::size_t uiLength = 0;
    // The length is tested before the character, so a field filled to its last byte without a NUL
    // gives the whole field and nothing past it is read.
    while (uiLength < uiSize && p[uiLength] && p[uiLength] != ' ')
        ++uiLength;
    return std::string(p, uiLength);
}
} // namespace

CComInitTypes::SInstModule MakeInstModule(SAMStatus const& status)
{
    using S = CComInitTypes::SInstModule;
    S module;
    // Length and text are both taken from this local copy, so a change in the block between the
    // two steps cannot make them disagree.
    char achSerial[sizeof status.m_szSerialNumber];
    std::memcpy(achSerial, status.m_szSerialNumber, sizeof achSerial);
    module.SetSerialNumber(FirstWord(achSerial, sizeof achSerial));
    module.SetVersion("1.1");
    module.Set(S::culChamberVolume, static_cast<std::uint32_t>(status.m_iChamberVolume));
    // Read once, so that the three flags describe the same option character.
    std::uint32_t const ulOptions = status.m_ulOptionBits;
    module.Set(S::culTemperatureControl, (ulOptions & eOptionTemperatureControl) ? 1u : 0u);
    module.Set(S::culReversedPlumbing, (ulOptions & eOptionReversedPlumbing) ? 1u : 0u);
    module.Set(S::culHighPressure, (ulOptions & eOptionHighPressure) ? 1u : 0u);
    return module;
}

CComManualTypes::SHardwareModule MakeHardwareModule(SAMStatus const& status,
                                                    std::uint32_t ulPreviousBusyLED)
{
    using S = CComManualTypes::SHardwareModule;
    S module;
    for (std::size_t ui = 0; ui < S::eValves; ++ui)
        module.SetValveOpen(ui, status.m_aulValves[ui] == 1);
    // The range test and the subtraction must see the same value, hence the local copy: '2' gives
    // 2.
    std::uint32_t const ulLight = status.m_ulBusyLight;
    module.Set(S::culBusyLED, ulLight >= '0' && ulLight <= '2' ? ulLight - '0' : ulPreviousBusyLED);
    module.Set(S::cfPressure, status.m_fPressure);
    module.Set(S::cfTemperature, status.m_fTemperature);
    char achQuestion[sizeof status.m_szSerialNumberQuery];
    std::memcpy(achQuestion, status.m_szSerialNumberQuery, sizeof achQuestion);
    std::size_t uiLength = 0;
    // The scan is bounded by the record's question length, so the status field must be at least
    // that long.
    while (uiLength < S::eQuestionLength && achQuestion[uiLength])
        ++uiLength;
    module.SetQuestion(std::string(achQuestion, uiLength));
    module.Set(S::culQuestionAsked, status.m_ubSerialNumberQuery ? 1u : 0u);
    return module;
}

CComOperTypes::SCalibration MakeCalibrationRecord(SCalibrationData const& data)
{
    using S = CComOperTypes::SCalibration;
    S record;
    // A float holds integers exactly up to 16777216; an offset beyond that may be rounded on its
    // way out.
    record.Set(S::cfPressureOffset, static_cast<float>(data.m_lPressureOffset));
    record.Set(S::clPressureOffsetTime, data.m_lPressureOffsetTime);
    record.Set(S::cfPressureScale, data.m_fPressureScale);
    record.Set(S::clPressureScaleTime, data.m_lPressureScaleTime);
    record.Set(S::cfTemperatureOffset, static_cast<float>(data.m_lTemperatureOffset));
    record.Set(S::clTemperatureOffsetTime, data.m_lTemperatureOffsetTime);
    for (std::size_t ui = 0; ui < SCalibrationData::eInserts; ++ui)
    {
        std::size_t const uiBase = S::CupBase(ui);
        record.Set(S::cfCellVolume, data.m_afCellVolume[ui], uiBase);
        record.Set(S::clCellVolumeTime, data.m_alCellVolumeTime[ui], uiBase);
        record.Set(S::cfExpansionVolume, data.m_afExpansionVolume[ui], uiBase);
        record.Set(S::clExpansionVolumeTime, data.m_alExpansionVolumeTime[ui], uiBase);
    }
    return record;
}

SCalibrationData MakeCalibrationData(CComOperTypes::SCalibration const& record)
{
    using S = CComOperTypes::SCalibration;
    SCalibrationData data;
    data.m_lPressureOffset = TruncateToS32(record.Get(S::cfPressureOffset));
    data.m_lPressureOffsetTime = record.Get(S::clPressureOffsetTime);
    data.m_fPressureScale = record.Get(S::cfPressureScale);
    data.m_lPressureScaleTime = record.Get(S::clPressureScaleTime);
    data.m_lTemperatureOffset = TruncateToS32(record.Get(S::cfTemperatureOffset));
    data.m_lTemperatureOffsetTime = record.Get(S::clTemperatureOffsetTime);
    for (std::size_t ui = 0; ui < SCalibrationData::eInserts; ++ui)
    {
        std::size_t const uiBase = S::CupBase(ui);
        data.m_afCellVolume[ui] = record.Get(S::cfCellVolume, uiBase);
        data.m_alCellVolumeTime[ui] = record.Get(S::clCellVolumeTime, uiBase);
        data.m_afExpansionVolume[ui] = record.Get(S::cfExpansionVolume, uiBase);
        data.m_alExpansionVolumeTime[ui] = record.Get(S::clExpansionVolumeTime, uiBase);
        // This word travels only inwards: MakeCalibrationRecord does not set it in a reply.
        data.m_aulReserved[ui] = record.Get(S::culCupCarried, uiBase);
    }
    return data;
}

void CopyWords(CComOperTypes::SOperationAMState& to, CComOperTypes::SOperationAMState const& from)
{
    for (std::size_t ui = 0; ui < CComOperTypes::SOperationAMState::eSize; ui += 4)
        to.Set(TWireField<std::uint32_t>{ui}, from.Get(TWireField<std::uint32_t>{ui}));
}
