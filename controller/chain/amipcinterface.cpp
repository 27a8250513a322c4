/*
 * Serves one analysis module for the chain process: takes a command from the slot's pipe, passes
 * it to the module over the chain, then polls the module and copies its replies into the shared
 * status block. CheckFDActivity reads the code, Handle the payload, and UpdateSHM refreshes the
 * block. Commands that carry several settings at once are completed from the block, so they build
 * on the last refresh. After the first fill the semaphore is held for copying only, not during
 * chain traffic or waits.
 */
#include "amipcinterface.h"

#include "amcommand.h"
#include "pipeio.h"
#include "timer.h"

#include <cstring>
#include <ctime>

namespace
{
// Holds the status block's semaphore, except while main still holds it for the first fill.
class CStatusLock
{
public:
    // The choice is made once and remembered, so the destructor releases exactly what was
    // obtained. While the presence is unknown, obtaining would wait for a release that comes only
    // at the end of the CAMIPCInterface constructor.
    explicit CStatusLock(SAMStatus& s)
        : m_rStatus(s), m_fTaken(s.m_ePresence != SAMStatus::ePresenceUnknown)
    {
        if (m_fTaken)
            m_rStatus.m_Semaphore.Obtain();
    }
    ~CStatusLock()
    {
        if (m_fTaken)
            m_rStatus.m_Semaphore.Release();
    }
    CStatusLock(CStatusLock const&) = delete;
    CStatusLock& operator=(CStatusLock const&) = delete;

private:
    SAMStatus& m_rStatus;
    bool m_fTaken;
};
} // namespace

CAMIPCInterface::CAMIPCInterface(int iAddress, int iPipe, SAMStatus& status, CAMChain& chain)
    : m_iAddress(iAddress), m_iPipe(iPipe), m_pStatus(&status), m_pChain(&chain)
{
    // The presence stays unknown during both updates, so their CStatusLock takes nothing. It is
    // set before the release, so whoever obtains the semaphore next finds it decided.
    if (m_pChain->Query(m_iAddress))
    {
        UpdateSHM();
        UpdateCalibrationSHM();
        m_pStatus->m_ePresence = SAMStatus::ePresent;
    }
    else
        m_pStatus->m_ePresence = SAMStatus::eAbsent;
    m_pStatus->m_Semaphore.Release();
}

void CAMIPCInterface::InitFDSet(fd_set* pRead, fd_set*, fd_set*) const
{
    if (m_iPipe >= 0)
        FD_SET(m_iPipe, pRead);
}

void CAMIPCInterface::CheckFDActivity(fd_set* pRead, fd_set*, fd_set*)
{
    if (m_iPipe < 0 || !FD_ISSET(m_iPipe, pRead))
        return;
    std::uint32_t ulCode = 0;
    if (!NPipeIO::ReadWithin(m_iPipe, &ulCode, sizeof(ulCode), ciPayloadWaitMs))
        return;
    if (ulCode < Command::eSetSerialNumber || ulCode > Command::eSetCalibrationData)
        return; // not a command: no module command, no refresh
    Handle(ulCode);
    UpdateSHM();
    // The block's calibration is what the link replies and the calibration file take: after the
    // module changed it, the copy from start-up would report an accepted calibration as refused.
    if (ulCode >= Command::eSetVolumeCalibration && ulCode <= Command::eSetCalibrationData)
        UpdateCalibrationSHM();
}

bool CAMIPCInterface::ReadPayload(void* p, unsigned n) const
{
    return NPipeIO::ReadWithin(m_iPipe, p, n, ciPayloadWaitMs);
}

// Each case with a payload reads it whole before it uses the chain; a short one returns with
// nothing sent, and CheckFDActivity still refreshes the block.
void CAMIPCInterface::Handle(std::uint32_t ulCode)
{
    CAMChain& chain = *m_pChain;
    SAMStatus& s = *m_pStatus;
    int const a = m_iAddress;
    switch (ulCode)
    {
    case Command::eSetSerialNumber:
    {
        char sz[5];
        if (!ReadPayload(sz, sizeof(sz)))
            return;
        // Sent only with the terminator in the fifth byte; without one strnlen stops at 5, inside
        // the buffer.
        if (::strnlen(sz, sizeof(sz)) == 4)
            chain.SetSerialNumber(a, sz);
        WaitForFlash();
        return;
    }
    case Command::eSetChamberVolume:
    case Command::eSetSpecialOption:
    {
        std::uint32_t ul = 0;
        if (!ReadPayload(&ul, sizeof(ul)))
            return;
        SConfiguration c;
        {
            // The module takes volume and options in one command, so the one not being changed
            // comes from the block.
            CStatusLock const lock(s);
            c.m_iChamberVolume = s.m_iChamberVolume;
            c.m_ulOptionBits = s.m_ulOptionBits;
        }
        if (ulCode == Command::eSetChamberVolume)
            c.m_iChamberVolume = static_cast<std::int32_t>(ul);
        else
            c.m_ulOptionBits = ul;
        chain.SetConfiguration(a, c);
        WaitForFlash();
        return;
    }
    case Command::eSetValves:
    {
        char ch = 0;
        if (!ReadPayload(&ch, 1))
            return;
        // These are the fallback: a character that is no hexadecimal digit closes all four valves.
        // '5' opens fill and vent, 1 + 4.
        EValveState ae[4] = {eValveClosed, eValveClosed, eValveClosed, eValveClosed};
        EValvesFromChar(ch, ae[0], ae[1], ae[2], ae[3]);
        chain.SetValves(a, ae[0], ae[1], ae[2], ae[3]);
        WaitAfterCommand();
        return;
    }
    case Command::eSetValve:
    {
        std::uint32_t aul[2] = {};
        if (!ReadPayload(aul, sizeof(aul)))
            return;
        EValveState ae[4];
        {
            CStatusLock const lock(s);
            for (int i = 0; i < 4; ++i)
                ae[i] = s.m_aulValves[i] ? eValveOpen : eValveClosed;
        }
        // Index 2 with state 0 closes the vent and resends the other three as the block has them;
        // an index of 4 or more resends all four unchanged.
        if (aul[0] < 4)
            ae[aul[0]] = aul[1] ? eValveOpen : eValveClosed;
        chain.SetValves(a, ae[0], ae[1], ae[2], ae[3]);
        WaitAfterCommand();
        return;
    }
    case Command::eSetPowerLEDState:
    case Command::eSetBusyLEDState:
    {
        std::uint32_t ul = 0;
        if (!ReadPayload(&ul, sizeof(ul)))
            return;
        SLEDs leds;
        {
            CStatusLock const lock(s);
            leds.m_ePower = static_cast<ELEDState>(s.m_ulPowerLight);
            leds.m_eBusy = static_cast<ELEDState>(s.m_ulBusyLight);
        }
        if (ulCode == Command::eSetPowerLEDState)
            leds.m_ePower = static_cast<ELEDState>(ul);
        else
            leds.m_eBusy = static_cast<ELEDState>(ul);
        chain.SetLEDs(a, leds);
        WaitAfterCommand();
        return;
    }
    case Command::eDoOperation:
    {
        SOperation op;
        if (!ReadPayload(&op, sizeof(op)))
            return;
        {
            // The block shows 'A' before the command leaves, so a reader cannot take the earlier
            // status for this operation's outcome. The refresh after Handle puts the module's own
            // status there.
            CStatusLock const lock(s);
            s.m_ulModuleStatus = 'A';
        }
        chain.DoOperation(a, op);
        WaitAfterCommand();
        // Cleared only after the command went out, so at no moment do both the queued mark and the
        // 'A' fail to show the operation.
        CStatusLock const lock(s);
        s.m_ubOperationQueued = 0;
        return;
    }
    case Command::eCancelOperation:
        chain.CancelOperation(a);
        WaitAfterCommand();
        return;
    case Command::eAveragePressures:
    {
        std::uint8_t ub = 0;
        if (!ReadPayload(&ub, 1))
            return;
        chain.AveragePressures(a, ub != 0);
        WaitAfterCommand();
        return;
    }
    case Command::eSetVolumeCalibration:
    {
        struct
        {
            std::int32_t m_iInsert;
            float m_fCell;
            float m_fExpansion;
        } sPayload{};
        // The fields are filled straight from the pipe, so padding would shift them against the 12
        // bytes of the payload.
        static_assert(sizeof(sPayload) == 12);
        if (!ReadPayload(&sPayload, sizeof(sPayload)))
            return;
        long const lNow = static_cast<long>(std::time(nullptr));
        chain.SetVolumeCalibration(a, sPayload.m_iInsert, sPayload.m_fCell, lNow,
                                   sPayload.m_fExpansion, lNow);
        WaitForFlash();
        return;
    }
    case Command::eZeroPressureGauge:
    case Command::eCalibrateTemperature:
    {
        std::int32_t l = 0;
        if (!ReadPayload(&l, sizeof(l)))
            return;
        if (ulCode == Command::eZeroPressureGauge)
            chain.ZeroPressureGauge(a, l);
        else
            chain.CalibrateTemperature(a, l);
        return;
    }
    case Command::eCalibratePressure:
    {
        float f = 0;
        if (!ReadPayload(&f, sizeof(f)))
            return;
        chain.CalibratePressure(a, f);
        return;
    }
    case Command::eSetCalibrationData:
    {
        SCalibrationData cal;
        if (!ReadPayload(&cal, sizeof(cal)))
            return;
        chain.SetCalibrationData(a, cal);
        return;
    }
    default:
        return;
    }
}

// Makes all the slow chain queries first and takes the lock only to copy the results. A query that
// fails leaves its part of the block at the last good value, so one block can hold values from
// different polls.
void CAMIPCInterface::UpdateSHM()
{
    CAMChain& chain = *m_pChain;
    int const a = m_iAddress;
    char szSerial[6] = {};
    bool const fSerial = chain.GetSerialNumber(a, szSerial, 5);
    SConfiguration config;
    bool const fConfig = chain.GetConfiguration(a, config);
    char chStatus = 0;
    bool const fStatus = chain.GetStatus(a, chStatus);
    EValveState ae[4] = {eValveClosed, eValveClosed, eValveClosed, eValveClosed};
    bool const fValves = chain.GetValves(a, ae[0], ae[1], ae[2], ae[3]);
    SLEDs leds;
    bool const fLEDs = chain.GetLEDs(a, leds);
    long lPressure = 0, lTemperature = 0;
    bool const fPressure = chain.GetPressure(a, lPressure);
    bool const fTemperature = chain.GetTemperature(a, lTemperature);

    SAMStatus& s = *m_pStatus;
    CStatusLock const lock(s);
    if (fSerial)
    {
        std::memcpy(s.m_szSerialNumber, szSerial, 5);
        s.m_szSerialNumber[5] = '\0';
    }
    if (fConfig)
    {
        s.m_iChamberVolume = config.m_iChamberVolume;
        s.m_ulOptionBits = config.m_ulOptionBits;
    }
    if (fStatus)
    {
        s.m_ulModuleStatus = static_cast<unsigned char>(chStatus);
        // Counts only polls whose status query was answered, so a silent module does not look
        // freshly read.
        ++s.m_ubRefreshCount;
    }
    if (fValves)
        for (int i = 0; i < 4; ++i)
            s.m_aulValves[i] = ae[i];
    if (fLEDs)
    {
        s.m_ulPowerLight = leds.m_ePower;
        s.m_ulBusyLight = leds.m_eBusy;
    }
    if (fPressure)
        s.m_lRawPressure = static_cast<std::int32_t>(lPressure);
    if (fTemperature)
        s.m_lRawTemperature = static_cast<std::int32_t>(lTemperature);
}

// A failed read keeps the earlier calibration whole.
void CAMIPCInterface::UpdateCalibrationSHM()
{
    SCalibrationData cal;
    if (!m_pChain->GetCalibrationData(m_iAddress, cal))
        return;
    CStatusLock const lock(*m_pStatus);
    m_pStatus->m_sCalibration = cal;
}

// Set commands are not acknowledged, so a fixed pause gives the module time before the refresh
// queries it. The sleep holds up the calling chain process too.
void CAMIPCInterface::WaitAfterCommand() const
{
    CTimer::SleepFor(0.010);
}

void CAMIPCInterface::WaitForFlash() const
{
    CTimer::SleepFor(0.100);
}
