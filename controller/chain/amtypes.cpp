/*
 * Converts four valve states to one hexadecimal digit and back, with the same bit weights 1, 2, 4
 * and 8 in both directions.
 */
#include "amtypes.h"

char EValvesToChar(EValveState eFill, EValveState eExpansion, EValveState eVent,
                   EValveState eBypass)
{
    unsigned const uiValue =
        (eFill ? 1u : 0u) | (eExpansion ? 2u : 0u) | (eVent ? 4u : 0u) | (eBypass ? 8u : 0u);
    // Fill, expansion and bypass open give 1 + 2 + 8 = 11, hence 'B'.
    return static_cast<char>(uiValue < 10 ? '0' + uiValue : 'A' + uiValue - 10);
}

void EValvesFromChar(char ch, EValveState& eFill, EValveState& eExpansion, EValveState& eVent,
                     EValveState& eBypass)
{
    unsigned uiValue;
    // Lower-case digits are accepted too, though EValvesToChar writes upper case only.
    if (ch >= '0' && ch <= '9')
        uiValue = static_cast<unsigned>(ch - '0');
    else if (ch >= 'A' && ch <= 'F')
        uiValue = static_cast<unsigned>(ch - 'A' + 10);
    else if (ch >= 'a' && ch <= 'f')
        uiValue = static_cast<unsigned>(ch - 'a' + 10);
    else
        return;
    auto const fnState = [uiValue](unsigned uiBit)
    { return (uiValue & uiBit) ? eValveOpen : eValveClosed; };
    eFill = fnState(1);
    eExpansion = fnState(2);
    eVent = fnState(4);
    eBypass = fnState(8);
}
