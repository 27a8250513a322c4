// SAMStatus: the hardware image of one module slot in shared memory. The chain process
// writes what the module reports; the control process writes what it converts and what it
// asks for. Both hold the block's semaphore for one read or one update; main holds it from
// creation until the chain process has filled the block once, so that no reader sees a
// block that was never filled. The console process reads fields one at a time without it.
#pragma once

#include "calibrationdata.h"
#include "csemaphore.h"

#include <cstddef>
#include <cstdint>

struct SAMStatus
{
    enum EPresence : std::uint32_t
    {
        ePresenceUnknown = 0,
        ePresent = 1,
        eAbsent = 2
    };

    enum EValve
    {
        eValveFill = 0,
        eValveExpansion = 1,
        eValveVent = 2,
        eValveBypass = 3,
        eValveCount = 4
    };

    // The semaphore is made here; main then sets the fields the first fill relies on.
    SAMStatus() = default;
    void Clear()
    {
        m_ePresence = ePresenceUnknown;
        m_szSerialNumber[0] = '\0';
        m_ubOperationQueued = 0;
        m_ubSerialNumberQuery = 0;
        m_ubRefreshCount = 0;
    }

    // Layout (both builds, little-endian):
    //     0   4  semaphore            52  4  raw pressure (counts)
    //     4   4  presence             56  4  raw temperature (counts)
    //     8   8  serial number        60  4  pressure (f32)
    //    16   4  chamber volume       64  4  temperature (f32)
    //    20   4  option bits          68  1  operation queued
    //    24   4  module status        69  5  proposed serial number
    //    28  16  valves               74  1  proposal flag
    //    44   4  power light          75  1  refresh count
    //                                 76 84  calibration
    //    48   4  busy light           size 160
    CSemaphore m_Semaphore;
    EPresence m_ePresence;
    char m_szSerialNumber[8];
    std::int32_t m_iChamberVolume;
    std::uint32_t m_ulOptionBits;
    std::uint32_t m_ulModuleStatus;         // 'I' idle, 'A' active
    std::uint32_t m_aulValves[eValveCount]; // 0 closed, 1 open
    std::uint32_t m_ulPowerLight;           // '0', '1' or '2'
    std::uint32_t m_ulBusyLight;
    std::int32_t m_lRawPressure;
    std::int32_t m_lRawTemperature;
    float m_fPressure;
    float m_fTemperature;
    std::uint8_t m_ubOperationQueued;
    char m_szSerialNumberQuery[5];
    std::uint8_t m_ubSerialNumberQuery;
    // Counts up (wrapping) each time the chain process has read the module's status, so that
    // a waiting control process can tell a module that answers from one that went silent.
    std::uint8_t m_ubRefreshCount;
    SCalibrationData m_sCalibration;
};

static_assert(offsetof(SAMStatus, m_ePresence) == 4);
static_assert(offsetof(SAMStatus, m_iChamberVolume) == 16);
static_assert(offsetof(SAMStatus, m_aulValves) == 28);
static_assert(offsetof(SAMStatus, m_lRawPressure) == 52);
static_assert(offsetof(SAMStatus, m_fTemperature) == 64);
static_assert(offsetof(SAMStatus, m_ubOperationQueued) == 68);
static_assert(offsetof(SAMStatus, m_szSerialNumberQuery) == 69);
static_assert(offsetof(SAMStatus, m_ubSerialNumberQuery) == 74);
static_assert(offsetof(SAMStatus, m_ubRefreshCount) == 75);
static_assert(offsetof(SAMStatus, m_sCalibration) == 76);
static_assert(sizeof(SAMStatus) == 160);
