// The selection slots of the set-up that every module slot shares (serial port, language,
// units), and the process's way to them. Texts and values read the slots each time they are
// shown, so a change made by one process shows at once in all of them.
//
// Stand-in until the controller-processes step: that step replaces this header with the real
// shared block in shared memory (the network record at its head, created by main before the
// other processes start) and keeps these names, so the console code reading the slots stays.
#pragma once

#include <cstdint>

namespace NNamedValues
{
// Defined with its codes by the console's named values; the slots hold such codes.
enum EValue : std::int32_t;
} // namespace NNamedValues

struct SSharedSetup
{
    NNamedValues::EValue m_eBaudRate = NNamedValues::EValue(608);       // 602-609
    NNamedValues::EValue m_eDataBits = NNamedValues::EValue(701);       // 700-701
    NNamedValues::EValue m_eStopBits = NNamedValues::EValue(702);       // 702-703
    NNamedValues::EValue m_eParity = NNamedValues::EValue(704);         // 704-706
    NNamedValues::EValue m_eXonXoff = NNamedValues::EValue(707);        // 707-708
    NNamedValues::EValue m_eLanguage = NNamedValues::EValue(900);       // 900-904
    NNamedValues::EValue m_ePressureUnit = NNamedValues::EValue(800);   // 800 psig, 801 kPag
    NNamedValues::EValue m_eSampleSizeUnit = NNamedValues::EValue(802); // 802 cm, 803 in.

    void SetDefaults() { *this = SSharedSetup(); }
};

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
