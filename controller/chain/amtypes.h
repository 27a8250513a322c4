// The values the controller exchanges with an analysis module: valve states and their
// one-character form, light states, the configuration, and a module operation (a fill or a
// timed vent with the valves before and after).
#pragma once

#include <cstdint>

enum EValveState : std::uint32_t
{
    eValveClosed = 0,
    eValveOpen = 1
};

// Light states travel as these characters.
enum ELEDState : std::uint32_t
{
    eLEDOff = '0',
    eLEDOn = '1',
    eLEDFlash = '2'
};

struct SLEDs
{
    ELEDState m_ePower = eLEDOff;
    ELEDState m_eBusy = eLEDOff;
};

struct SConfiguration
{
    std::int32_t m_iChamberVolume = 0;
    std::uint32_t m_ulOptionBits = '0'; // '0' plus the option flags
};

// The four valves (fill, expansion, vent, bypass) as one hexadecimal digit: fill is bit 0.
char EValvesToChar(EValveState eFill, EValveState eExpansion, EValveState eVent,
                   EValveState eBypass);
// Any character but a hexadecimal digit leaves the four states as they were.
void EValvesFromChar(char ch, EValveState& eFill, EValveState& eExpansion, EValveState& eVent,
                     EValveState& eBypass);

// A module operation, 40 bytes on the command pipe.
struct SOperation
{
    EValveState m_aeBefore[4] = {}; // fill, expansion, vent, bypass
    std::uint32_t m_ulKind = '0';   // '1' timed vent, '2' fill to a pressure
    std::int32_t m_lValue = 0;      // counts for a fill, milliseconds for a vent
    EValveState m_aeAfter[4] = {};
};
static_assert(sizeof(SOperation) == 40);
