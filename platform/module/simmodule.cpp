#include "simmodule.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace
{
// Longer frames are line noise: the longest the controller sends, the calibration data,
// stays well below.
constexpr std::size_t kMaxFrame = 255;

// The gas moves in steps of this much simulated time while anything flows; the firmware
// checks a fill's target as often.
constexpr std::uint64_t kStepUs = 10'000;

// Factory-calibrated modules of the four cell sizes: nominal size, the true cell volume
// with inserts 0-2 and the expansion volume, and the plumbing the size comes with (the
// smallest and the largest cell are reversed).
struct SChamber
{
    std::int32_t lSize;
    float afCell[3];
    float fExpansion;
    bool fReversed;
};
SChamber const s_aChambers[] = {
    {1, {1.2381f, 0.1534f, 0.1534f}, 0.6472f, true},
    {10, {11.8427f, 4.5105f, 1.3519f}, 8.5913f, false},
    {100, {118.214f, 45.3712f, 13.1187f}, 61.7034f, false},
    {2000, {2133.64f, 1412.55f, 721.38f}, 1087.92f, true},
};

bool IsLight(char ch)
{
    return ch == '0' || ch == '1' || ch == '2';
}

bool ParseInt64(std::string_view s, std::int64_t& ll)
{
    std::string const t(s);
    char* pEnd = nullptr;
    errno = 0;
    long long const v = std::strtoll(t.c_str(), &pEnd, 10);
    if (t.empty() || *pEnd != '\0' || errno != 0)
        return false;
    ll = v;
    return true;
}

bool IsWord(std::string_view s, std::size_t nMax)
{
    if (s.empty() || s.size() > nMax)
        return false;
    for (char ch : s)
        if (ch <= ' ' || ch > '~' || ch == ';' || ch == ',')
            return false;
    return true;
}

// A float setting as text that reads back as the same float.
std::string FloatText(float f)
{
    char ac[32];
    std::snprintf(ac, sizeof ac, "%.9g", static_cast<double>(f));
    return ac;
}

char const* ModeName(CSimModule::EMode eMode, bool fValid)
{
    switch (eMode)
    {
    case CSimModule::EMode::eApplication:
        return fValid ? "application" : "dead";
    case CSimModule::EMode::ePassDown:
        return "passdown";
    case CSimModule::EMode::eBootLoader:
        return "bootloader";
    }
    return "?";
}
} // namespace

CSimModule::CSimModule(int iAddress)
    : m_iAddress(iAddress), m_sSerialNumber(std::to_string(1001 + iAddress)),
      m_Boot(m_Firmware, m_Faults)
{
}

CSimModule::EAction CSimModule::Receive(char ch, std::uint64_t ullNow, std::string& sDown,
                                        std::string& sReply)
{
    switch (m_eMode)
    {
    case EMode::eBootLoader:
    {
        std::string s;
        m_Boot.Receive(ch, s);
        sReply += m_Faults.Shape(s);
        return EAction::eNone;
    }
    case EMode::ePassDown:
        sDown += ch;
        if (ch == '&')
        {
            m_eMode = EMode::eApplication;
            m_fInFrame = false;
        }
        return EAction::eNone;
    case EMode::eApplication:
        break;
    }
    // Without a program the processor hears nothing and passes nothing on.
    if (!m_Firmware.fValid)
        return EAction::eNone;
    if (ch == '&')
    {
        m_fInFrame = false;
        sDown += ch;
        return EAction::eNone;
    }
    if (!m_fInFrame)
    {
        // A frame begins with its address digit; anything before one is not heard.
        if (ch >= '0' && ch <= '9')
        {
            m_fInFrame = true;
            m_sFrame.assign(1, ch);
        }
        return EAction::eNone;
    }
    if (ch == ';')
    {
        m_fInFrame = false;
        if (m_sFrame[0] - '0' != m_iAddress)
        {
            sDown += m_sFrame;
            sDown += ';';
            return EAction::eNone;
        }
        return ExecuteFrame(m_sFrame, ullNow, sReply);
    }
    if (ch < ' ' || ch > '~' || m_sFrame.size() >= kMaxFrame)
    {
        m_fInFrame = false;
        return EAction::eNone;
    }
    m_sFrame += ch;
    return EAction::eNone;
}

CSimModule::EAction CSimModule::ExecuteFrame(std::string_view sBody, std::uint64_t ullNow,
                                             std::string& sReply)
{
    // The gas has moved with the old valves until this frame.
    Advance(ullNow);
    SChainFrame frame;
    if (!SplitFrame(sBody, frame))
        return EAction::eNone;
    std::string sValue;
    if (frame.sFields.empty() && Query(frame.sCommand, sValue))
    {
        std::string const s = std::string(1, static_cast<char>('0' + m_iAddress)) +
                              std::string(frame.sCommand) + sValue + ';';
        sReply += m_Faults.Shape(s);
        return EAction::eNone;
    }
    if (frame.sFields.empty())
    {
        if (frame.sCommand == "EXE")
            return EAction::eResetNextToApplication;
        if (frame.sCommand == "RST")
            return EAction::eResetNextToBootLoader;
        if (frame.sCommand == "DWN")
        {
            m_eMode = EMode::ePassDown;
            return EAction::eNone;
        }
    }
    SetCommand(frame.sCommand, frame.sFields, ullNow);
    return EAction::eNone;
}

bool CSimModule::Query(std::string_view sCommand, std::string& sValue)
{
    if (sCommand == "QRY")
        sValue = (m_Faults.sForeignModel.empty() ? m_Firmware.sModel : m_Faults.sForeignModel) +
                 ',' + (m_Faults.sOldVersion.empty() ? m_Firmware.sVersion : m_Faults.sOldVersion);
    else if (sCommand == "GSN")
        sValue = m_sSerialNumber;
    else if (sCommand == "GCF")
        sValue = std::to_string(m_iChamberVolume) + ',' + m_chOptions;
    else if (sCommand == "GTS")
        sValue = m_chStatus;
    else if (sCommand == "GTV")
        sValue = ValveChar(Valves());
    else if (sCommand == "GTL")
        sValue = std::string{m_chPowerLight, ',', m_chBusyLight};
    else if (sCommand == "GTP")
        sValue = std::to_string(m_ollFixedPressure ? *m_ollFixedPressure
                                                   : m_Physics.ReadPressure(m_fAverage, m_Faults));
    else if (sCommand == "GTT")
        sValue = std::to_string(m_ollFixedTemperature ? *m_ollFixedTemperature
                                                      : m_Physics.TemperatureCounts(m_ullClock));
    else if (sCommand == "GCD")
        sValue = FormatCalibrationFields(m_Calibration);
    else
        return false;
    return true;
}

bool CSimModule::SetCommand(std::string_view sCommand, std::string_view sFields,
                            std::uint64_t ullNow)
{
    // A malformed set command is dropped whole: the module never acts on half of one.
    std::vector<std::string_view> const as = SplitFields(sFields);
    std::int32_t l1 = 0, l2 = 0, l3 = 0;
    float f1 = 0, f2 = 0;
    if (sCommand == "SSN")
    {
        if (sFields.empty() || sFields.size() > 4)
            return false;
        m_sSerialNumber = sFields;
    }
    else if (sCommand == "SCF")
    {
        if (as.size() != 2 || !ParseInt32(as[0], l1) || as[1].size() != 1 || as[1][0] < ' ' ||
            as[1][0] > '~')
            return false;
        m_iChamberVolume = l1;
        m_chOptions = as[1][0];
    }
    else if (sCommand == "STV")
    {
        if (sFields.size() != 1 || ValveBits(sFields[0]) < 0)
            return false;
        m_iValves = ValveBits(sFields[0]);
    }
    else if (sCommand == "STL")
    {
        if (as.size() != 2 || as[0].size() != 1 || as[1].size() != 1 || !IsLight(as[0][0]) ||
            !IsLight(as[1][0]))
            return false;
        m_chPowerLight = as[0][0];
        m_chBusyLight = as[1][0];
    }
    else if (sCommand == "DOP")
    {
        if (as.size() != 4 || as[0].size() != 1 || as[1].size() != 1 || as[3].size() != 1 ||
            ValveBits(as[0][0]) < 0 || ValveBits(as[3][0]) < 0 || !ParseInt32(as[2], l1))
            return false;
        m_iValves = ValveBits(as[0][0]);
        m_iValvesAfter = ValveBits(as[3][0]);
        m_chOperationKind = as[1][0];
        m_chStatus = 'A';
        m_fOperation = true;
        // A fill runs until the transducer reaches its target; a venting for its time;
        // any other kind ends at once.
        std::uint64_t ullTime = 0;
        if (m_chOperationKind == '1')
            ullTime = l1 > 0 ? static_cast<std::uint64_t>(l1) * 1000 : 0;
        m_lFillTarget = l1;
        m_ullOperationEnd = ullNow + ullTime;
    }
    else if (sCommand == "CAN")
    {
        if (!sFields.empty())
            return false;
        if (m_fOperation)
            m_iValves = m_iValvesAfter;
        m_fOperation = false;
        m_chStatus = 'I';
    }
    else if (sCommand == "AVG")
    {
        if (!ParseInt32(sFields, l1))
            return false;
        m_fAverage = l1 != 0;
    }
    else if (sCommand == "CVL")
    {
        if (as.size() != 5 || !ParseInt32(as[0], l1) || l1 < 0 || l1 > 2 ||
            !ParseFloat(as[1], f1) || !ParseFloat(as[2], f2) || !ParseInt32(as[3], l2) ||
            !ParseInt32(as[4], l3))
            return false;
        m_Calibration.afCellVolume[l1] = f1;
        m_Calibration.afExpansionVolume[l1] = f2;
        m_Calibration.alCellVolumeTime[l1] = l2;
        m_Calibration.alExpansionVolumeTime[l1] = l3;
    }
    else if (sCommand == "CPR" || sCommand == "CTP")
    {
        if (as.size() != 2 || !ParseInt32(as[0], l1) || !ParseInt32(as[1], l2))
            return false;
        (sCommand == "CPR" ? m_Calibration.lPressureOffset : m_Calibration.lTemperatureOffset) = l1;
        (sCommand == "CPR" ? m_Calibration.lPressureOffsetTime
                           : m_Calibration.lTemperatureOffsetTime) = l2;
    }
    else if (sCommand == "CPS")
    {
        if (as.size() != 2 || !ParseFloat(as[0], f1) || !ParseInt32(as[1], l1))
            return false;
        m_Calibration.fPressureScale = f1;
        m_Calibration.lPressureScaleTime = l1;
    }
    else if (sCommand == "SCD")
        return ParseCalibrationFields(sFields, m_Calibration);
    else
        return false;
    return true;
}

void CSimModule::Tick(std::uint64_t ullNow)
{
    Advance(ullNow);
    EndOperationIfDue();
}

void CSimModule::EndOperationIfDue()
{
    if (!m_fOperation)
        return;
    bool fDone = m_ullClock >= m_ullOperationEnd;
    // The firmware shuts the fill valve at the target, unless it has failed to (the
    // over-range fault); a fill that never gets there runs until it is cancelled.
    if (m_chOperationKind == '2')
        fDone = m_Faults.dOverrange <= 0 && m_Physics.PressureCounts() >= m_lFillTarget;
    if (fDone)
    {
        m_fOperation = false;
        m_iValves = m_iValvesAfter;
        m_chStatus = 'I';
    }
}

void CSimModule::Advance(std::uint64_t ullNow)
{
    while (m_ullClock < ullNow)
    {
        int const iValves = Valves();
        bool const fFilling = m_fOperation && m_chOperationKind == '2';
        std::uint64_t ullNext = ullNow;
        // At rest any span goes in one step; while gas flows, in small ones.
        if (fFilling || !CSimPhysics::IsQuiet(iValves, m_Faults))
            ullNext = std::min(ullNext, m_ullClock + kStepUs);
        if (m_fOperation && !fFilling && m_ullOperationEnd > m_ullClock)
            ullNext = std::min(ullNext, m_ullOperationEnd);
        m_Physics.Step(static_cast<double>(ullNext - m_ullClock) * 1e-6, iValves, m_Faults);
        m_ullClock = ullNext;
        EndOperationIfDue();
    }
}

int CSimModule::Valves() const
{
    return m_Faults.iStuckValve >= 0 ? m_iValves & ~(1 << m_Faults.iStuckValve) : m_iValves;
}

bool CSimModule::NeedsTicks() const
{
    return m_fOperation || !CSimPhysics::IsQuiet(Valves(), m_Faults);
}

std::optional<std::uint64_t> CSimModule::NextEvent() const
{
    // A fill's end shows at the next query, which brings the gas up to date first.
    if (m_fOperation && m_chOperationKind != '2')
        return m_ullOperationEnd;
    return std::nullopt;
}

bool CSimModule::SetChamber(std::string_view sValue, std::string& sError)
{
    std::int32_t l = 0;
    for (SChamber const& c : s_aChambers)
        if (ParseInt32(sValue, l) && l == c.lSize)
        {
            // Sample first, so that a smaller cell is never below it.
            std::string const asSettings[][2] = {{"sample", "0"},
                                                 {"cell", FloatText(c.afCell[0])},
                                                 {"expansion", FloatText(c.fExpansion)},
                                                 {"reversed", c.fReversed ? "1" : "0"}};
            for (auto const& kv : asSettings)
                if (!m_Physics.Set(kv[0], kv[1], sError))
                    return false;
            m_iChamberVolume = c.lSize;
            for (int i = 0; i < 3; ++i)
            {
                m_Calibration.afCellVolume[i] = c.afCell[i];
                m_Calibration.afExpansionVolume[i] = c.fExpansion;
            }
            return true;
        }
    sError = "a chamber is 1, 10, 100 or 2000";
    return false;
}

void CSimModule::ClearVolatile()
{
    m_fInFrame = false;
    m_iValves = 0;
    m_chPowerLight = '0';
    m_chBusyLight = '0';
    m_chStatus = 'I';
    m_fAverage = false;
    m_fOperation = false;
}

void CSimModule::ResetToApplication()
{
    ClearVolatile();
    m_eMode = EMode::eApplication;
}

void CSimModule::ResetToBootLoader()
{
    ClearVolatile();
    m_eMode = EMode::eBootLoader;
    m_Boot.Reset();
}

bool CSimModule::Set(std::string_view sKey, std::string_view sValue, std::string& sError)
{
    std::int32_t l = 0;
    std::int64_t ll = 0;
    std::string const sBad = "bad value for " + std::string(sKey);
    if (sKey == "serial")
    {
        if (!IsWord(sValue, 4))
            return sError = "a serial number is 1 to 4 characters", false;
        m_sSerialNumber = sValue;
    }
    else if (sKey == "volume")
    {
        if (!ParseInt32(sValue, l))
            return sError = sBad, false;
        m_iChamberVolume = l;
    }
    else if (sKey == "options")
    {
        if (!ParseInt32(sValue, l) || l < 0 || l > 15)
            return sError = "options are flag bits 0-15", false;
        m_chOptions = static_cast<char>('0' + l);
    }
    else if (sKey == "model")
    {
        if (!IsWord(sValue, 4) || sValue.size() != 4)
            return sError = "a model is four characters", false;
        m_Firmware.sModel = sValue;
    }
    else if (sKey == "version")
    {
        if (!IsWord(sValue, 8))
            return sError = sBad, false;
        m_Firmware.sVersion = sValue;
    }
    else if (sKey == "status")
    {
        if (sValue.size() != 1 || !IsWord(sValue, 1))
            return sError = sBad, false;
        m_chStatus = sValue[0];
    }
    else if (sKey == "valves")
    {
        if (sValue.size() != 1 || ValveBits(sValue[0]) < 0)
            return sError = "valves are one hexadecimal digit", false;
        m_iValves = ValveBits(sValue[0]);
    }
    else if (sKey == "power" || sKey == "busy")
    {
        if (sValue.size() != 1 || !IsLight(sValue[0]))
            return sError = "a light is 0, 1 or 2", false;
        (sKey == "power" ? m_chPowerLight : m_chBusyLight) = sValue[0];
    }
    else if (sKey == "pressure" || sKey == "temperature")
    {
        // Any count, also ones too long for the controller's reader, so that its limit
        // can be tried; "model" gives the reading back to the physics.
        std::optional<std::int64_t>& oll =
            sKey == "pressure" ? m_ollFixedPressure : m_ollFixedTemperature;
        if (sValue == "model")
            oll.reset();
        else if (ParseInt64(sValue, ll))
            oll = ll;
        else
            return sError = sBad, false;
    }
    else if (sKey == "chamber")
        return SetChamber(sValue, sError);
    else if (sKey == "calibration")
    {
        if (sValue == "factory")
            m_Calibration = SModuleCalibration::Factory();
        else if (sValue == "blank")
            m_Calibration = SModuleCalibration();
        else if (!ParseCalibrationFields(sValue, m_Calibration))
            return sError = "calibration is 18 fields, factory or blank", false;
    }
    else
        return m_Physics.Set(sKey, sValue, sError);
    return true;
}

bool CSimModule::Get(std::string_view sKey, std::string& sValue) const
{
    if (sKey == "serial")
        sValue = m_sSerialNumber;
    else if (sKey == "volume")
        sValue = std::to_string(m_iChamberVolume);
    else if (sKey == "options")
        sValue = std::to_string(m_chOptions - '0');
    else if (sKey == "model")
        sValue = m_Firmware.sModel;
    else if (sKey == "version")
        sValue = m_Firmware.sVersion;
    else if (sKey == "firmware")
        sValue = m_Firmware.fValid ? m_Firmware.sModel + ',' + m_Firmware.sVersion : "none";
    else if (sKey == "mode")
        sValue = ModeName(m_eMode, m_Firmware.fValid);
    else if (sKey == "status")
        sValue = m_chStatus;
    else if (sKey == "valves")
        sValue = ValveChar(Valves());
    else if (sKey == "power")
        sValue = m_chPowerLight;
    else if (sKey == "busy")
        sValue = m_chBusyLight;
    else if (sKey == "average")
        sValue = m_fAverage ? "1" : "0";
    else if (sKey == "operation")
        sValue = m_fOperation ? std::string(1, m_chOperationKind) : "none";
    else if (sKey == "pressure")
        sValue =
            std::to_string(m_ollFixedPressure ? *m_ollFixedPressure : m_Physics.PressureCounts());
    else if (sKey == "temperature")
        sValue = std::to_string(m_ollFixedTemperature ? *m_ollFixedTemperature
                                                      : m_Physics.TemperatureCounts(m_ullClock));
    else if (sKey == "calibration")
        sValue = FormatCalibrationFields(m_Calibration);
    else if (sKey == "downloads")
        sValue = std::to_string(m_Boot.Downloads());
    else if (sKey == "records")
        sValue = std::to_string(m_Boot.RecordsTaken());
    else if (sKey == "rejection")
        sValue = m_Boot.LastRejection().empty() ? "none" : m_Boot.LastRejection();
    else if (sKey == "faults")
        sValue = m_Faults.Describe();
    else if (sKey.substr(0, 9) == "register." && sKey.size() == 11)
    {
        int const hi = HexDigitValue(sKey[9]);
        int const lo = HexDigitValue(sKey[10]);
        if (hi < 0 || lo < 0)
            return false;
        char ac[4];
        std::snprintf(ac, sizeof ac, "%02X", m_Boot.Register(hi * 16 + lo));
        sValue = ac;
    }
    else
        return m_Physics.Get(sKey, sValue);
    return true;
}

std::string CSimModule::Describe() const
{
    static char const* const s_apszKeys[] = {
        "mode", "firmware", "serial",    "volume",   "options",     "status",    "valves", "power",
        "busy", "average",  "operation", "pressure", "temperature", "downloads", "faults"};
    std::string s = "address=" + std::to_string(m_iAddress);
    for (char const* pszKey : s_apszKeys)
    {
        std::string sValue;
        Get(pszKey, sValue);
        s += std::string(" ") + pszKey + '=' + sValue;
    }
    return s;
}
