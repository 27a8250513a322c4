/*
 * Holds the option flags as bits of one static set, reached only through range-checked calls.
 */
#include "optionkeys.h"

#include <bitset>

namespace
{
// One bit more than there are keys, so key 30 is bit 30 and bit 0 stays clear.
std::bitset<eLastOptionKey + 1> s_OptionKeys;

bool IsKnownKey(int iKey)
{
    return iKey >= eFirstOptionKey && iKey <= eLastOptionKey;
}
} // namespace

bool IsOptionKey(int iKey)
{
    return IsKnownKey(iKey) && s_OptionKeys.test(static_cast<std::size_t>(iKey));
}

void SetOptionKey(int iKey)
{
    if (IsKnownKey(iKey))
        s_OptionKeys.set(static_cast<std::size_t>(iKey));
}

void ClearOptionKey(int iKey)
{
    if (IsKnownKey(iKey))
        s_OptionKeys.reset(static_cast<std::size_t>(iKey));
}
