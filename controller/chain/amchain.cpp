#include "amchain.h"

#include "interconnect.h"
#include "timer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{
char AddressDigit(int iAddress)
{
    return static_cast<char>('0' + iAddress);
}

long Now()
{
    return static_cast<long>(std::time(nullptr));
}

// The option character of a configuration: the bits travel as '0' plus flags.
char OptionCharacter(std::uint32_t ulBits)
{
    return (ulBits & 48u) ? static_cast<char>(ulBits) : '0';
}

// The calibration record is the longest frame either way: the address, "SCD" or the reply's
// letters, eleven counts and times of at most 11 characters ("-2147483648"), seven %g
// floats of at most 12 ("-1.17549e-38"), 17 commas and ";".
static_assert(1 + 3 + 11 * 11 + 7 * 12 + 17 + 1 <= CAMChain::cuiMaxFrame,
              "the widest calibration record fits a frame");
} // namespace

CAMChain::CAMChain(CMSC1211& boot, int iDevices) : m_rBoot(boot), m_iDevices(iDevices) {}

void CAMChain::SendCommand(int iAddress, char const* pszText) const
{
    std::string sFrame(1, AddressDigit(iAddress));
    sFrame += pszText;
    sFrame += ';';
    // Line mode before the frame leaves: a reply that came whole before the switch would
    // not be seen as a line.
    m_rBoot.GetIO().SetEOL(';');
    m_rBoot.GetIO().WriteString(sFrame.c_str());
}

bool CAMChain::SendGet(int iAddress, char const* pszCommand, char* pszValue,
                       unsigned int uiLength) const
{
    // A reply that came after its query had given up answers no query any more; left on the
    // line it would be read as this one's, and every later query would read the one before's.
    m_rBoot.GetIO().IFlush();
    SendCommand(iAddress, pszCommand);
    char szReply[cuiMaxFrame + 1];
    unsigned const n = m_rBoot.GetIO().Read(szReply, cuiMaxFrame, ';');
    szReply[n] = '\0';
    pszValue[0] = '\0';
    if (n == 0)
        return false;
    if (char* p = std::strchr(szReply, ';'))
        *p = '\0';
    char szLetters[4] = {};
    std::memcpy(szLetters, pszCommand, std::min<std::size_t>(3, std::strlen(pszCommand)));
    char const* const pLetters = std::strstr(szReply, szLetters);
    if (!pLetters)
        return false;
    std::strncpy(pszValue, pLetters + 3, uiLength);
    return true;
}

bool CAMChain::Query(int iAddress)
{
    char szReply[33];
    unsigned n = 0;
    for (int iTry = 0; iTry < 2 && n == 0; ++iTry)
    {
        SendCommand(iAddress, "QRY");
        n = m_rBoot.GetIO().Read(szReply, 32, 2.0f, ';');
    }
    m_fNoReply = n == 0;
    if (n == 0)
        return false;
    szReply[n - 1] = '\0';
    szReply[n] = '\0';
    m_sModel.clear();
    char const* const pQuery = std::strstr(szReply, "QRY");
    if (!pQuery)
    {
        m_fNoReply = true;
        return false;
    }
    if (std::strlen(pQuery + 3) >= 4)
        m_sModel.assign(pQuery + 3, 4);
    char szExpected[16];
    std::strcpy(szExpected, cszExpectedReply);
    szExpected[0] = AddressDigit(iAddress);
    return std::strstr(szReply, szExpected) != nullptr;
}

void CAMChain::SetSerialNumber(int iAddress, char const* pszSerial) const
{
    char sz[16];
    std::snprintf(sz, sizeof(sz), "SSN%.4s", pszSerial ? pszSerial : "");
    SendCommand(iAddress, sz);
}

void CAMChain::SetConfiguration(int iAddress, SConfiguration const& s) const
{
    char sz[32];
    std::snprintf(sz, sizeof(sz), "SCF%i,%c", static_cast<int>(s.m_iChamberVolume),
                  OptionCharacter(s.m_ulOptionBits));
    SendCommand(iAddress, sz);
}

void CAMChain::SetValves(int iAddress, EValveState eFill, EValveState eExpansion, EValveState eVent,
                         EValveState eBypass) const
{
    char const sz[] = {'S', 'T', 'V', EValvesToChar(eFill, eExpansion, eVent, eBypass), '\0'};
    SendCommand(iAddress, sz);
}

void CAMChain::SetLEDs(int iAddress, SLEDs const& s) const
{
    char const sz[] = {
        'S', 'T', 'L', static_cast<char>(s.m_ePower), ',', static_cast<char>(s.m_eBusy), '\0'};
    SendCommand(iAddress, sz);
}

void CAMChain::DoOperation(int iAddress, SOperation const& s) const
{
    char sz[48];
    std::snprintf(sz, sizeof(sz), "DOP%c,%c,%ld,%c",
                  EValvesToChar(s.m_aeBefore[0], s.m_aeBefore[1], s.m_aeBefore[2], s.m_aeBefore[3]),
                  static_cast<char>(s.m_ulKind), static_cast<long>(s.m_lValue),
                  EValvesToChar(s.m_aeAfter[0], s.m_aeAfter[1], s.m_aeAfter[2], s.m_aeAfter[3]));
    SendCommand(iAddress, sz);
}

void CAMChain::CancelOperation(int iAddress) const
{
    SendCommand(iAddress, "CAN");
}

void CAMChain::AveragePressures(int iAddress, bool fOn) const
{
    SendCommand(iAddress, fOn ? "AVG1" : "AVG0");
}

void CAMChain::SetVolumeCalibration(int iAddress, int iInsert, float fCell, long lCellTime,
                                    float fExpansion, long lExpansionTime) const
{
    char sz[96];
    std::snprintf(sz, sizeof(sz), "CVL%i,%.5g,%.5g,%li,%li", iInsert, static_cast<double>(fCell),
                  static_cast<double>(fExpansion), lCellTime, lExpansionTime);
    SendCommand(iAddress, sz);
}

void CAMChain::ZeroPressureGauge(int iAddress, long lOffset) const
{
    char sz[64];
    std::snprintf(sz, sizeof(sz), "CPR%li,%li", lOffset, Now());
    SendCommand(iAddress, sz);
}

void CAMChain::CalibratePressure(int iAddress, float fScale) const
{
    char sz[64];
    std::snprintf(sz, sizeof(sz), "CPS%.5g,%li", static_cast<double>(fScale), Now());
    SendCommand(iAddress, sz);
}

void CAMChain::CalibrateTemperature(int iAddress, long lOffset) const
{
    char sz[64];
    std::snprintf(sz, sizeof(sz), "CTP%li,%li", lOffset, Now());
    SendCommand(iAddress, sz);
}

void CAMChain::SetCalibrationData(int iAddress, SCalibrationData const& s) const
{
    // Built at its full length: a record cut short leaves the module with a wrong last value
    // (mostly a time stamp) or, short of a field, makes it drop the record.
    std::string sText = "SCD";
    auto const fnField = [&sText](char const* pszFormat, auto value)
    {
        char sz[32];
        if (sText.size() > 3)
            sText += ',';
        std::snprintf(sz, sizeof(sz), pszFormat, value);
        sText += sz;
    };
    fnField("%li", static_cast<long>(s.m_lPressureOffset));
    fnField("%li", static_cast<long>(s.m_lPressureOffsetTime));
    fnField("%g", static_cast<double>(s.m_fPressureScale));
    fnField("%li", static_cast<long>(s.m_lPressureScaleTime));
    fnField("%li", static_cast<long>(s.m_lTemperatureOffset));
    fnField("%li", static_cast<long>(s.m_lTemperatureOffsetTime));
    for (int i = 0; i < SCalibrationData::eInserts; ++i)
    {
        fnField("%g", static_cast<double>(s.m_afCellVolume[i]));
        fnField("%g", static_cast<double>(s.m_afExpansionVolume[i]));
        fnField("%li", static_cast<long>(s.m_alCellVolumeTime[i]));
        fnField("%li", static_cast<long>(s.m_alExpansionVolumeTime[i]));
    }
    SendCommand(iAddress, sText.c_str());
}

bool CAMChain::GetSerialNumber(int iAddress, char* pszSerial, unsigned int uiLength) const
{
    return SendGet(iAddress, "GSN", pszSerial, uiLength);
}

bool CAMChain::GetConfiguration(int iAddress, SConfiguration& s) const
{
    char sz[257] = {};
    if (!SendGet(iAddress, "GCF", sz, 256))
        return false;
    int iVolume = 0;
    char chOption = '0';
    int const nRead = std::sscanf(sz, "%d,%c", &iVolume, &chOption);
    if (nRead < 1)
        return false;
    s.m_iChamberVolume = iVolume;
    s.m_ulOptionBits = static_cast<unsigned char>(nRead == 2 ? chOption : '0');
    return true;
}

bool CAMChain::GetStatus(int iAddress, char& chStatus) const
{
    char sz[2] = {};
    if (!SendGet(iAddress, "GTS", sz, 1) || sz[0] == '\0')
        return false;
    chStatus = sz[0];
    return true;
}

bool CAMChain::GetValves(int iAddress, EValveState& eFill, EValveState& eExpansion,
                         EValveState& eVent, EValveState& eBypass) const
{
    char sz[2] = {};
    if (!SendGet(iAddress, "GTV", sz, 1))
        return false;
    EValvesFromChar(sz[0], eFill, eExpansion, eVent, eBypass);
    return true;
}

bool CAMChain::GetLEDs(int iAddress, SLEDs& s) const
{
    char sz[8] = {};
    if (!SendGet(iAddress, "GTL", sz, 3))
        return false;
    char chPower = 0, chBusy = 0;
    if (std::sscanf(sz, "%c,%c", &chPower, &chBusy) != 2)
        return false;
    s.m_ePower = static_cast<ELEDState>(static_cast<unsigned char>(chPower));
    s.m_eBusy = static_cast<ELEDState>(static_cast<unsigned char>(chBusy));
    return true;
}

bool CAMChain::GetNumber(int iAddress, char const* pszCommand, long& lValue) const
{
    char sz[257] = {};
    if (!SendGet(iAddress, pszCommand, sz, 256))
        return false;
    char* pEnd = nullptr;
    long const l = std::strtol(sz, &pEnd, 10);
    // A number longer than ten characters is a garbled reply, not a reading.
    if (pEnd == sz || pEnd - sz > 10)
        return false;
    lValue = l;
    return true;
}

bool CAMChain::GetPressure(int iAddress, long& lCounts) const
{
    return GetNumber(iAddress, "GTP", lCounts);
}

bool CAMChain::GetTemperature(int iAddress, long& lCounts) const
{
    return GetNumber(iAddress, "GTT", lCounts);
}

bool CAMChain::GetCalibrationData(int iAddress, SCalibrationData& s) const
{
    char sz[257] = {};
    if (!SendGet(iAddress, "GCD", sz, 256))
        return false;
    long al[6][3] = {};
    float af[3][3] = {};
    long lPressureOffset, lPressureOffsetTime, lScaleTime, lTemperatureOffset,
        lTemperatureOffsetTime;
    float fScale;
    int const n = std::sscanf(
        sz, "%li,%li,%g,%li,%li,%li,%g,%g,%li,%li,%g,%g,%li,%li,%g,%g,%li,%li", &lPressureOffset,
        &lPressureOffsetTime, &fScale, &lScaleTime, &lTemperatureOffset, &lTemperatureOffsetTime,
        &af[0][0], &af[1][0], &al[0][0], &al[1][0], &af[0][1], &af[1][1], &al[0][1], &al[1][1],
        &af[0][2], &af[1][2], &al[0][2], &al[1][2]);
    if (n != 18)
        return false;
    s.m_lPressureOffset = static_cast<std::int32_t>(lPressureOffset);
    s.m_lPressureOffsetTime = static_cast<std::int32_t>(lPressureOffsetTime);
    s.m_fPressureScale = fScale;
    s.m_lPressureScaleTime = static_cast<std::int32_t>(lScaleTime);
    s.m_lTemperatureOffset = static_cast<std::int32_t>(lTemperatureOffset);
    s.m_lTemperatureOffsetTime = static_cast<std::int32_t>(lTemperatureOffsetTime);
    for (int i = 0; i < SCalibrationData::eInserts; ++i)
    {
        s.m_afCellVolume[i] = af[0][i];
        s.m_afExpansionVolume[i] = af[1][i];
        s.m_alCellVolumeTime[i] = static_cast<std::int32_t>(al[0][i]);
        s.m_alExpansionVolumeTime[i] = static_cast<std::int32_t>(al[1][i]);
    }
    return true;
}

bool CAMChain::AppMode(int iAddress) const
{
    if (iAddress > 0)
    {
        SendCommand(iAddress - 1, "EXE");
        CTimer::BusyWaitMs(150);
    }
    else
        CInterconnect().AppMode();
    return true;
}

bool CAMChain::FlashMode(int iAddress)
{
    for (int iTry = 0; iTry < 3; ++iTry)
    {
        if (iAddress > 0)
        {
            if (iTry > 0)
                ResetChain();
            SendCommand(iAddress - 1, "RST");
            DWNChain(iAddress);
            CTimer::BusyWaitMs(150);
        }
        else
            CInterconnect().FlashMode();
        if (m_rBoot.FlashMode())
            return true;
    }
    return false;
}

bool CAMChain::Program(int iAddress)
{
    bool const fProgrammed = m_rBoot.Program();
    if (iAddress > 0)
        ResetChain();
    AppMode(iAddress);
    return fProgrammed;
}

void CAMChain::ResetChain() const
{
    m_rBoot.GetIO().WriteString("&");
}

void CAMChain::DWNChain(int n) const
{
    for (int i = n - 1; i >= 0; --i)
        SendCommand(i, "DWN");
}

bool CAMChain::DeviceReplies(int iAddress, char const* pszText) const
{
    char szReply[17];
    unsigned const n = m_rBoot.GetIO().Read(szReply, 16, ';');
    szReply[n] = '\0';
    std::string sFrame(1, AddressDigit(iAddress));
    sFrame += pszText;
    sFrame += ';';
    return std::strstr(szReply, sFrame.c_str()) != nullptr;
}
