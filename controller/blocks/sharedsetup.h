// SSharedSetup: the settings that every process of the controller must see alike: the
// network record, the report mail address, and the selections of the serial port,
// language and units. One block in shared memory, made by main before the other processes
// start; texts and values read the selections each time they are shown, so a change made
// by one process shows at once in all of them.
#pragma once

#include "networkinterface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace NNamedValues
{
// Defined with its codes by the console's named values; the selections hold such codes.
enum EValue : std::int32_t;
} // namespace NNamedValues

struct SSharedSetup
{
    enum
    {
        eEMailAddressSize = 320
    };

    // The network record reads the system's configuration when it is made.
    SSharedSetup() { SetDefaults(); }

    // Leaves the network record alone: the network has its own defaults.
    void SetDefaults()
    {
        m_fFlag = false;
        std::memset(m_szEMailAddress, 0, sizeof(m_szEMailAddress));
        m_eBaudRate = NNamedValues::EValue(608);
        m_eDataBits = NNamedValues::EValue(701);
        m_eStopBits = NNamedValues::EValue(702);
        m_eParity = NNamedValues::EValue(704);
        m_eXonXoff = NNamedValues::EValue(707);
        m_eLanguage = NNamedValues::EValue(900);
        m_ePressureUnit = NNamedValues::EValue(800);
        m_eSampleSizeUnit = NNamedValues::EValue(802);
    }

    // Layout (both builds, little-endian):
    //     0   84  network record
    //    84    1  flag
    //    85  320  report mail address, terminated
    //   408   32  selections, one 32-bit named-value code each
    //   size 440
    CNetworkInterface m_NetworkInterface;
    bool m_fFlag;
    char m_szEMailAddress[eEMailAddressSize];
    NNamedValues::EValue m_eBaudRate;       // 602-609
    NNamedValues::EValue m_eDataBits;       // 700-701
    NNamedValues::EValue m_eStopBits;       // 702-703
    NNamedValues::EValue m_eParity;         // 704-706
    NNamedValues::EValue m_eXonXoff;        // 707-708
    NNamedValues::EValue m_eLanguage;       // 900-904
    NNamedValues::EValue m_ePressureUnit;   // 800 psig, 801 kPag
    NNamedValues::EValue m_eSampleSizeUnit; // 802 cm, 803 in.
};

static_assert(offsetof(SSharedSetup, m_fFlag) == 84);
static_assert(offsetof(SSharedSetup, m_szEMailAddress) == 85);
static_assert(offsetof(SSharedSetup, m_eBaudRate) == 408);
static_assert(offsetof(SSharedSetup, m_eSampleSizeUnit) == 436);
static_assert(sizeof(SSharedSetup) == 440);

// The process's pointer to the shared block. main stores it right after attaching the block
// and before it forks, so every process inherits it; until then it is null and readers use
// the defaults (English, base units).
struct SUnitSelections
{
    SSharedSetup* m_pSharedSetup = nullptr;

    static SUnitSelections* Instance()
    {
        static SUnitSelections s_sInstance;
        return &s_sInstance;
    }
};
