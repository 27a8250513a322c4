#include "amcontrol.h"

#include "datetime.h"
#include "pipeio.h"
#include "timer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Holds the status block's semaphore for one access.
class CStatusAccess
{
public:
    explicit CStatusAccess(SAMStatus& s) : m_rStatus(s) { m_rStatus.m_Semaphore.Obtain(); }
    ~CStatusAccess() { m_rStatus.m_Semaphore.Release(); }
    CStatusAccess(CStatusAccess const&) = delete;
    CStatusAccess& operator=(CStatusAccess const&) = delete;

private:
    SAMStatus& m_rStatus;
};

std::int32_t Now()
{
    return static_cast<std::int32_t>(WallClockNow());
}

void PutU32(std::string& s, std::uint32_t ul)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((ul >> (8 * i)) & 0xFF));
}

std::uint32_t GetU32(std::string const& s, std::size_t& uiAt)
{
    std::uint32_t ul = 0;
    for (int i = 0; i < 4; ++i)
        ul |= std::uint32_t(static_cast<unsigned char>(s[uiAt + static_cast<std::size_t>(i)]))
              << (8 * i);
    uiAt += 4;
    return ul;
}

std::uint32_t Bits(float f)
{
    std::uint32_t ul;
    std::memcpy(&ul, &f, sizeof ul);
    return ul;
}

// The calibration is 21 four-byte fields without padding; each travels as one
// little-endian word, floats by their bits.
constexpr std::size_t cuiWords = sizeof(SCalibrationData) / 4;
static_assert(sizeof(SCalibrationData) == cuiWords * 4);

bool WriteWhole(int iFd, char const* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const i = ::write(iFd, p, n);
        if (i < 0 && errno == EINTR)
            continue;
        if (i <= 0)
            return false;
        p += i;
        n -= static_cast<std::size_t>(i);
    }
    return true;
}

std::string BaseName(std::string const& sPath)
{
    std::size_t const i = sPath.rfind('/');
    return i == std::string::npos ? sPath : sPath.substr(i + 1);
}

constexpr char cszSharedSerial[] = "0000";
} // namespace

CAMControl::CAMControl(int iIndex, int iCommandPipe, SAMStatus& status, CSysRoot const& root)
    : m_iIndex(iIndex), m_iCommandPipe(iCommandPipe), m_pStatus(&status), m_sCalibration(),
      m_Root(root), m_Directory(NConstants::szModel, iIndex + 1, root)
{
}

// ---- Status

bool CAMControl::IsPresent() const
{
    CStatusAccess const access(*m_pStatus);
    return m_pStatus->m_ePresence == SAMStatus::ePresent;
}

std::string CAMControl::GetSerialNumber(bool fFromModule) const
{
    if (!fFromModule)
        return m_sSerialNumber;
    CStatusAccess const access(*m_pStatus);
    return std::string(m_pStatus->m_szSerialNumber, ::strnlen(m_pStatus->m_szSerialNumber, 4));
}

ELEDState CAMControl::GetPowerLEDState() const
{
    CStatusAccess const access(*m_pStatus);
    return static_cast<ELEDState>(m_pStatus->m_ulPowerLight);
}

ELEDState CAMControl::GetBusyLEDState() const
{
    CStatusAccess const access(*m_pStatus);
    return static_cast<ELEDState>(m_pStatus->m_ulBusyLight);
}

void CAMControl::SetPowerLEDState(ELEDState eState)
{
    if (eState != GetPowerLEDState())
        WriteUInt(Command::eSetPowerLEDState, eState);
}

void CAMControl::SetBusyLEDState(ELEDState eState)
{
    if (eState != GetBusyLEDState())
        WriteUInt(Command::eSetBusyLEDState, eState);
}

std::int32_t CAMControl::RawPressure() const
{
    CStatusAccess const access(*m_pStatus);
    return m_pStatus->m_lRawPressure;
}

std::int32_t CAMControl::RawTemperature() const
{
    CStatusAccess const access(*m_pStatus);
    return m_pStatus->m_lRawTemperature;
}

// The difference is taken in 64 bits so that no pair of readings overflows; the product is
// single precision, as the module computes it.
float CAMControl::GetPressure(bool) const
{
    CStatusAccess const access(*m_pStatus);
    float const f = static_cast<float>(std::int64_t(m_pStatus->m_lRawPressure) -
                                       m_sCalibration.m_lPressureOffset) *
                    m_sCalibration.m_fPressureScale;
    m_pStatus->m_fPressure = f;
    return f;
}

float CAMControl::GetTemperature() const
{
    CStatusAccess const access(*m_pStatus);
    float const f = static_cast<float>(std::int64_t(m_pStatus->m_lRawTemperature) -
                                       m_sCalibration.m_lTemperatureOffset) *
                    cfTemperatureScale;
    m_pStatus->m_fTemperature = f;
    return f;
}

EValveState CAMControl::GetValveState(EValve eValve) const
{
    if (eValve < 0 || eValve >= SAMStatus::eValveCount)
        return eValveClosed;
    CStatusAccess const access(*m_pStatus);
    return m_pStatus->m_aulValves[eValve] ? eValveOpen : eValveClosed;
}

bool CAMControl::IsValveState(EValve eValve, EValveState eState) const
{
    return GetValveState(eValve) == eState;
}

bool CAMControl::IsIdle() const
{
    CStatusAccess const access(*m_pStatus);
    return m_pStatus->m_ulModuleStatus == 'I';
}

bool CAMControl::IsActive() const
{
    CStatusAccess const access(*m_pStatus);
    return m_pStatus->m_ulModuleStatus == 'A';
}

bool CAMControl::IsOperationQueued() const
{
    CStatusAccess const access(*m_pStatus);
    return m_pStatus->m_ubOperationQueued != 0;
}

bool CAMControl::IsOperationFinished() const
{
    return !IsOperationQueued() && IsIdle();
}

void CAMControl::SetSerialNumberQuery(std::string const& sText)
{
    std::size_t const n = std::min<std::size_t>(sText.size(), 4);
    std::memset(m_pStatus->m_szSerialNumberQuery, 0, sizeof m_pStatus->m_szSerialNumberQuery);
    std::memcpy(m_pStatus->m_szSerialNumberQuery, sText.data(), n);
    m_pStatus->m_ubSerialNumberQuery = 1;
}

void CAMControl::UnsetSerialNumberQuery()
{
    m_pStatus->m_ubSerialNumberQuery = 0;
}

// ---- Waiting for the module

void CAMControl::Wait() const
{
    CTimer::SleepFor(0.010);
}

// Polls the status every wait. The chain process counts each refresh of the block; a count
// that stands still for that many waits means the module (or the chain) no longer answers, and
// the values in the block are not to be trusted any more.
template <class F> bool CAMControl::WaitFor(F fnDone, int iMaxWaits)
{
    m_fNotAnswering = false;
    std::uint8_t ubLast = 0;
    int iStale = 0;
    for (int n = 0;; ++n)
    {
        std::uint8_t ubCount;
        {
            CStatusAccess const access(*m_pStatus);
            if (fnDone(*m_pStatus))
                return true;
            ubCount = m_pStatus->m_ubRefreshCount;
        }
        if (n == 0 || ubCount != ubLast)
        {
            ubLast = ubCount;
            iStale = 0;
        }
        else if (++iStale >= m_iStaleWaits)
            break;
        if (n >= iMaxWaits)
            break;
        Wait();
    }
    m_fNotAnswering = true;
    std::fprintf(stderr, "Unit %d: the module does not answer\n", GetUnitNumber());
    return false;
}

bool CAMControl::SetValves(EValveState eFill, EValveState eExpansion, EValveState eVent,
                           EValveState eBypass, bool fWait)
{
    char const ch = EValvesToChar(eFill, eExpansion, eVent, eBypass);
    Write(Command::eSetValves, &ch, 1);
    if (!fWait)
        return true;
    std::uint32_t const aul[4] = {eFill, eExpansion, eVent, eBypass};
    return WaitFor(
        [&aul](SAMStatus const& s)
        {
            for (int i = 0; i < 4; ++i)
                if ((s.m_aulValves[i] != 0) != (aul[i] != 0))
                    return false;
            return true;
        },
        eValveWaits);
}

bool CAMControl::ActuateValve(SValveOp const& sOp, bool fWait)
{
    std::string sPayload;
    PutU32(sPayload, sOp.m_ulValve);
    PutU32(sPayload, sOp.m_ulState);
    Write(Command::eSetValve, sPayload.data(), static_cast<unsigned>(sPayload.size()));
    if (!fWait)
        return true;
    // What the module cannot have is watched as the vent valve.
    std::uint32_t const ulValve =
        sOp.m_ulValve == 0 || sOp.m_ulValve == 1 || sOp.m_ulValve == 3 ? sOp.m_ulValve : 2;
    bool const fOpen = sOp.m_ulState != 0;
    return WaitFor([ulValve, fOpen](SAMStatus const& s)
                   { return (s.m_aulValves[ulValve] != 0) == fOpen; },
                   eValveWaits);
}

bool CAMControl::OpenValve(EValve eValve, bool fWait)
{
    return ActuateValve(SValveOp{static_cast<std::uint32_t>(eValve), 1}, fWait);
}

bool CAMControl::CloseValve(EValve eValve, bool fWait)
{
    return ActuateValve(SValveOp{static_cast<std::uint32_t>(eValve), 0}, fWait);
}

bool CAMControl::DoOperation(SOperation const& sOperation, bool fWait)
{
    {
        CStatusAccess const access(*m_pStatus);
        m_pStatus->m_ubOperationQueued = 1;
    }
    Write(Command::eDoOperation, reinterpret_cast<char const*>(&sOperation), sizeof sOperation);
    if (!fWait)
        return true;
    return WaitFor([](SAMStatus const& s)
                   { return s.m_ubOperationQueued == 0 && s.m_ulModuleStatus == 'I'; },
                   eOperationWaits);
}

void CAMControl::AveragePressures(bool fOn)
{
    char const ch = fOn ? 1 : 0;
    Write(Command::eAveragePressures, &ch, 1);
}

void CAMControl::CancelOperation()
{
    Write(Command::eCancelOperation);
}

// ---- Identity and options

void CAMControl::SetSerialNumber(std::string const& sText)
{
    m_sSerialNumber = sText.substr(0, 4);
    m_sSerialNumber.resize(4, ' ');
    WriteCalibrationFile();
    char ach[5];
    std::memcpy(ach, m_sSerialNumber.data(), 4);
    ach[4] = '\0';
    Write(Command::eSetSerialNumber, ach, sizeof ach);
}

void CAMControl::SetChamberVolume(int iVolume)
{
    m_iChamberVolume = iVolume;
    WriteCalibrationFile();
    WriteInt(Command::eSetChamberVolume, iVolume);
}

bool CAMControl::GetSpecialOption(ESpecialOption eOption) const
{
    return (m_ulOptionBits & eOption & ~std::uint32_t('0')) != 0;
}

std::uint32_t CAMControl::SetSpecialBits(ESpecialOption eOption, bool fOn) const
{
    std::uint32_t const ul =
        fOn ? m_ulOptionBits | eOption : m_ulOptionBits & ~std::uint32_t(eOption);
    return ul | '0';
}

void CAMControl::SetOptionBits(std::uint32_t ulBits)
{
    m_ulOptionBits = ulBits;
    WriteCalibrationFile();
    WriteUInt(Command::eSetSpecialOption, m_ulOptionBits);
}

void CAMControl::SetTemperatureControl(bool fOn)
{
    SetOptionBits(SetSpecialBits(eTemperatureControl, fOn));
}

int CAMControl::IsReversePlumbed() const
{
    if (!GetSpecialOption(eReversedPlumbingSet))
        return 2;
    return GetSpecialOption(eReversedPlumbing) ? 1 : 0;
}

void CAMControl::SetReversePlumbed(bool fOn)
{
    m_ulOptionBits = SetSpecialBits(eReversedPlumbingSet, true);
    SetOptionBits(SetSpecialBits(eReversedPlumbing, fOn));
}

void CAMControl::SetHighPressure(bool fOn)
{
    SetOptionBits(SetSpecialBits(eHighPressure, fOn));
}

// ---- Calibration

bool CAMControl::IsCalibrationGood(SCalibrationData const& s)
{
    return s.IsAcceptable();
}

float CAMControl::GetCellVolume(int iInsert) const
{
    return iInsert >= 0 && iInsert < SCalibrationData::eInserts
               ? m_sCalibration.m_afCellVolume[iInsert]
               : 0.0f;
}

float CAMControl::GetExpansionVolume(int iInsert) const
{
    return iInsert >= 0 && iInsert < SCalibrationData::eInserts
               ? m_sCalibration.m_afExpansionVolume[iInsert]
               : 0.0f;
}

int CAMControl::GetCellVolumeTime(int iInsert) const
{
    return iInsert >= 0 && iInsert < SCalibrationData::eInserts
               ? m_sCalibration.m_alCellVolumeTime[iInsert]
               : 0;
}

int CAMControl::GetExpansionVolumeTime(int iInsert) const
{
    return iInsert >= 0 && iInsert < SCalibrationData::eInserts
               ? m_sCalibration.m_alExpansionVolumeTime[iInsert]
               : 0;
}

bool CAMControl::ZeroPressureGauge(bool fSend)
{
    std::int32_t const lRaw = RawPressure();
    if (lRaw < clMinimumZeroCounts)
        return false;
    m_sCalibration.m_lPressureOffset = lRaw;
    m_sCalibration.m_lPressureOffsetTime = Now();
    WriteCalibrationFile();
    if (fSend)
        WriteInt(Command::eZeroPressureGauge, lRaw);
    return true;
}

bool CAMControl::CalibratePressure(float fPressure)
{
    float const fCounts =
        static_cast<float>(std::int64_t(RawPressure()) - m_sCalibration.m_lPressureOffset);
    float const fScale = fPressure / fCounts;
    bool const fHigh = IsHighPressure();
    float const fLow = fHigh ? 2.56e-5f : 2.048e-6f;
    float const fHighLimit = fHigh ? 3.84e-5f : 3.072e-6f;
    if (!(fScale >= fLow && fScale <= fHighLimit))
        return false;
    m_sCalibration.m_fPressureScale = fScale;
    m_sCalibration.m_lPressureScaleTime = Now();
    WriteCalibrationFile();
    WriteFloat(Command::eCalibratePressure, fScale);
    return true;
}

// A temperature whose count would not fit the module's 32-bit offset is refused.
bool CAMControl::CalibrateTemperature(float fTemperature)
{
    double const dCounts = std::trunc(double(fTemperature) / 0.0003759);
    std::int64_t const llOffset =
        std::isfinite(dCounts) && std::fabs(dCounts) < 4e9
            ? std::int64_t(RawTemperature()) - static_cast<std::int64_t>(dCounts)
            : std::int64_t(1) << 40;
    if (llOffset < INT32_MIN || llOffset > INT32_MAX)
        return false;
    m_sCalibration.m_lTemperatureOffset = static_cast<std::int32_t>(llOffset);
    m_sCalibration.m_lTemperatureOffsetTime = Now();
    WriteCalibrationFile();
    WriteInt(Command::eCalibrateTemperature, m_sCalibration.m_lTemperatureOffset);
    return true;
}

void CAMControl::SetVolumeCalibration(int iInsert, float fCell, float fExpansion)
{
    if (iInsert < 0 || iInsert >= SCalibrationData::eInserts)
        return;
    std::int32_t const lNow = Now();
    m_sCalibration.m_afCellVolume[iInsert] = fCell;
    m_sCalibration.m_alCellVolumeTime[iInsert] = lNow;
    m_sCalibration.m_afExpansionVolume[iInsert] = fExpansion;
    m_sCalibration.m_alExpansionVolumeTime[iInsert] = lNow;
    WriteCalibrationFile();
    std::string s;
    PutU32(s, static_cast<std::uint32_t>(iInsert));
    PutU32(s, Bits(fCell));
    PutU32(s, Bits(fExpansion));
    Write(Command::eSetVolumeCalibration, s.data(), static_cast<unsigned>(s.size()));
}

bool CAMControl::SetCalibrationData(SCalibrationData const& sData)
{
    if (!IsCalibrationGood(sData))
        return false;
    m_sCalibration = sData;
    WriteCalibrationFile();
    Write(Command::eSetCalibrationData, reinterpret_cast<char const*>(&m_sCalibration),
          sizeof m_sCalibration);
    return true;
}

void CAMControl::ResetPressureCalibration()
{
    m_sCalibration.m_lPressureOffset = clDefaultPressureOffset;
    m_sCalibration.m_lPressureOffsetTime = 0;
    m_sCalibration.m_fPressureScale = GetNominalPressureScale();
    m_sCalibration.m_lPressureScaleTime = 0;
    WriteCalibrationFile();
    Write(Command::eSetCalibrationData, reinterpret_cast<char const*>(&m_sCalibration),
          sizeof m_sCalibration);
}

void CAMControl::ResetTemperatureCalibration()
{
    m_sCalibration.m_lTemperatureOffset = clDefaultTemperatureOffset;
    m_sCalibration.m_lTemperatureOffsetTime = 0;
    WriteCalibrationFile();
    Write(Command::eSetCalibrationData, reinterpret_cast<char const*>(&m_sCalibration),
          sizeof m_sCalibration);
}

bool CAMControl::LoadAMCalibration()
{
    {
        CStatusAccess const access(*m_pStatus);
        SAMStatus const& s = *m_pStatus;
        if (!IsCalibrationGood(s.m_sCalibration))
            return false;
        m_sSerialNumber.assign(s.m_szSerialNumber, ::strnlen(s.m_szSerialNumber, 4));
        m_iChamberVolume = s.m_iChamberVolume;
        m_ulOptionBits = s.m_ulOptionBits;
        m_sCalibration = s.m_sCalibration;
    }
    return WriteCalibrationFile();
}

// ---- The calibration file

std::string CAMControl::EncodeFile(std::int32_t iChamberVolume, std::uint32_t ulOptionBits,
                                   SCalibrationData const& s)
{
    std::string sBytes;
    sBytes.reserve(eFileSize);
    PutU32(sBytes, static_cast<std::uint32_t>(iChamberVolume));
    PutU32(sBytes, ulOptionBits);
    std::uint32_t aul[cuiWords];
    std::memcpy(aul, &s, sizeof aul);
    for (std::uint32_t ul : aul)
        PutU32(sBytes, ul);
    return sBytes;
}

bool CAMControl::DecodeFile(std::string const& sBytes, std::int32_t& iChamberVolume,
                            std::uint32_t& ulOptionBits, SCalibrationData& s)
{
    if (sBytes.size() != static_cast<std::size_t>(eFileSize))
        return false;
    std::size_t uiAt = 0;
    iChamberVolume = static_cast<std::int32_t>(GetU32(sBytes, uiAt));
    ulOptionBits = GetU32(sBytes, uiAt);
    std::uint32_t aul[cuiWords];
    for (std::uint32_t& ul : aul)
        ul = GetU32(sBytes, uiAt);
    std::memcpy(&s, aul, sizeof aul);
    return true;
}

// The serial number names the file; see the header for the shared "0000".
std::string CAMControl::CalibrationFileName()
{
    std::string const sSerial = TrimSpaces(m_sSerialNumber);
    m_sNotice.clear();
    if (sSerial != cszSharedSerial)
        return sSerial;
    std::string const sOwn = std::string(cszSharedSerial) + "_" + std::to_string(GetUnitNumber());
    std::string const sLinked =
        m_Directory.UnitLinkExists() ? BaseName(m_Directory.GetUnitLinkTarget()) : std::string();
    auto const fnOwn = [&](int iUnit)
    {
        // Appended piece by piece: GCC 12 misreads "literal" + std::string&& at -O3.
        std::string sNotice = "Unit ";
        sNotice += std::to_string(GetUnitNumber());
        sNotice += ": serial number 0000";
        if (iUnit)
        {
            sNotice += " is also unit ";
            sNotice += std::to_string(iUnit);
            sNotice += "'s";
        }
        sNotice += "; calibration kept as ";
        sNotice += sOwn;
        m_sNotice = sNotice;
        return sOwn;
    };
    if (sLinked == cszSharedSerial)
        return sLinked;
    int iOther = 0;
    for (int iUnit = 1; iUnit <= 6 && iOther == 0; ++iUnit)
    {
        if (iUnit == GetUnitNumber())
            continue;
        CCalibrationDirectory const other(NConstants::szModel, iUnit, m_Root);
        if (other.UnitLinkExists() && BaseName(other.GetUnitLinkTarget()) == cszSharedSerial)
            iOther = iUnit;
    }
    if (sLinked == sOwn)
        return fnOwn(iOther);
    if (iOther != 0)
    {
        std::string const s = fnOwn(iOther);
        std::fprintf(stderr, "%s\n", m_sNotice.c_str());
        return s;
    }
    return cszSharedSerial;
}

std::string CAMControl::GetStorageName() const
{
    return m_sFileName.empty() ? CAMControlBase::GetStorageName() : m_sFileName;
}

bool CAMControl::IsAnswering() const
{
    std::uint8_t ubCount;
    {
        CStatusAccess const access(*m_pStatus);
        ubCount = m_pStatus->m_ubRefreshCount;
    }
    std::uint32_t const ulNow = CTimeTimer::Unsafe_Now();
    if (!m_fRefreshSeen || ubCount != m_ubLastRefresh)
    {
        m_fRefreshSeen = true;
        m_ubLastRefresh = ubCount;
        m_ulLastRefreshMs = ulNow;
        return true;
    }
    // A chain simulated faster than the line still gets a second of the machine's clock: a
    // simulator held back that long by a busy machine has not stopped answering.
    std::int32_t lLimitMs = 10 * m_iStaleWaits;
    if (TimeScale() > 1.0)
        lLimitMs =
            std::max(lLimitMs, static_cast<std::int32_t>(std::min(1000.0 * TimeScale(), 1e9)));
    return TimeDiff(ulNow, m_ulLastRefreshMs) <= lLimitMs;
}

bool CAMControl::WaitForNewReading()
{
    for (int n = 0;; ++n)
    {
        std::uint8_t ubCount;
        {
            CStatusAccess const access(*m_pStatus);
            ubCount = m_pStatus->m_ubRefreshCount;
        }
        if (!m_fReadingSeen || ubCount != m_ubLastReading)
        {
            m_fReadingSeen = true;
            m_ubLastReading = ubCount;
            return true;
        }
        if (n >= m_iStaleWaits)
            return false;
        Wait();
    }
}

std::string CAMControl::GetCalibrationFilePath() const
{
    return m_sFileName.empty() ? std::string() : m_Directory.PathTo(m_sFileName);
}

bool CAMControl::WriteCalibrationFile()
{
    {
        CStatusAccess const access(*m_pStatus);
        m_pStatus->m_iChamberVolume = m_iChamberVolume;
        m_pStatus->m_ulOptionBits = m_ulOptionBits;
        m_pStatus->m_sCalibration = m_sCalibration;
    }
    m_sFileName = CalibrationFileName();
    std::string const sPath = GetCalibrationFilePath();
    std::string const sWhat = "Unit " + std::to_string(GetUnitNumber()) + ": calibration file";
    if (m_sFileName.empty())
    {
        NSysRootReport::CannotWrite(m_Root, sWhat, m_Directory.GetPath(),
                                    "the module gives no serial number to name it by");
        return false;
    }
    if (sPath.empty())
    {
        std::string const sFile = m_Directory.GetPath() + "/" + m_sFileName;
        NSysRootReport::CannotWrite(m_Root, sWhat, sFile, m_Root.Refusal(sFile));
        return false;
    }
    std::string const sBytes = EncodeFile(m_iChamberVolume, m_ulOptionBits, m_sCalibration);
    std::string const sTemporary = sPath + ".new";
    int const iFd = ::open(sTemporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iFd < 0)
    {
        NSysRootReport::CannotWrite(m_Root, sWhat, sPath, errno);
        return false;
    }
    bool fOk = WriteWhole(iFd, sBytes.data(), sBytes.size()) && ::fsync(iFd) == 0;
    fOk = ::close(iFd) == 0 && fOk;
    fOk = fOk && ::rename(sTemporary.c_str(), sPath.c_str()) == 0;
    if (!fOk)
    {
        NSysRootReport::CannotWrite(m_Root, sWhat, sPath, errno);
        (void)::unlink(sTemporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int const iDir = ::open(m_Directory.GetPlace().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (iDir >= 0)
    {
        (void)::fsync(iDir);
        ::close(iDir);
    }
    m_Directory.UpdateUnitLink(m_sFileName);
    return true;
}

bool CAMControl::ReadCalibrationFile(std::string const& sName)
{
    m_sSerialNumber = sName;
    m_sFileName = CalibrationFileName();
    std::string const sPath = GetCalibrationFilePath();
    if (m_sFileName.empty() || sPath.empty())
        return false;
    int const iFd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd < 0)
        return false;
    std::string sBytes;
    char ach[eFileSize + 1];
    for (;;)
    {
        ssize_t const n = ::read(iFd, ach, sizeof ach);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sBytes.append(ach, static_cast<std::size_t>(n));
        if (sBytes.size() > static_cast<std::size_t>(eFileSize))
            break;
    }
    ::close(iFd);
    // Only a whole file is taken: a short or overlong one changes nothing.
    if (!DecodeFile(sBytes, m_iChamberVolume, m_ulOptionBits, m_sCalibration))
        return false;
    if (!IsCalibrationGood(m_sCalibration))
        return false;
    m_Directory.UpdateUnitLink(m_sFileName);
    WriteInt(Command::eSetChamberVolume, m_iChamberVolume);
    WriteUInt(Command::eSetSpecialOption, m_ulOptionBits);
    Write(Command::eSetCalibrationData, reinterpret_cast<char const*>(&m_sCalibration),
          sizeof m_sCalibration);
    return true;
}

// ---- The command pipe

void CAMControl::Write(Command::ECommand eCommand) const
{
    std::string s;
    PutU32(s, eCommand);
    NPipeIO::WriteAll(m_iCommandPipe, s.data(), s.size());
}

void CAMControl::Write(Command::ECommand eCommand, char const* pPayload, unsigned int uiSize) const
{
    Write(eCommand);
    if (uiSize > 0)
        NPipeIO::WriteAll(m_iCommandPipe, pPayload, uiSize);
}

void CAMControl::WriteInt(Command::ECommand eCommand, std::int32_t l) const
{
    WriteUInt(eCommand, static_cast<std::uint32_t>(l));
}

void CAMControl::WriteUInt(Command::ECommand eCommand, std::uint32_t ul) const
{
    std::string s;
    PutU32(s, ul);
    Write(eCommand, s.data(), 4);
}

void CAMControl::WriteFloat(Command::ECommand eCommand, float f) const
{
    WriteUInt(eCommand, Bits(f));
}
