// The stored forms the service-test report records share: arrays of u16 and f64, texts,
// and an older record's one condition item.
#pragma once

#include "cstr.h"
#include "numstored.h"
#include "scrrptitem.h"
#include "storedform.h"

#include <array>
#include <cstdint>
#include <istream>
#include <ostream>

namespace NScrStored
{
template <std::size_t N>
bool ReadU16s(std::istream& is, std::array<std::uint16_t, N>& a, std::size_t n = N)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!NStored::ReadU16(is, a[i]))
            return false;
    return true;
}

template <std::size_t N> void WriteU16s(std::ostream& os, std::array<std::uint16_t, N> const& a)
{
    for (std::uint16_t ui : a)
        NStored::WriteU16(os, ui);
}

inline bool ReadF64(std::istream& is, double& d)
{
    return NNumStored::ReadLE(is, d);
}

template <std::size_t N> bool ReadF64s(std::istream& is, std::array<double, N>& a)
{
    for (double& d : a)
        if (!ReadF64(is, d))
            return false;
    return true;
}

template <std::size_t N> void WriteF64s(std::ostream& os, std::array<double, N> const& a)
{
    for (double d : a)
        NNumStored::WriteLE(os, d);
}

inline bool ReadText(std::istream& is, CStr& s)
{
    s.Read(is);
    return static_cast<bool>(is);
}

inline bool ReadNarrow(std::istream& is, CStr& s, int n)
{
    if (!NStored::CanHold(is, 1, static_cast<std::uint64_t>(n)))
        return false;
    s.ReadAscii(is, n);
    return static_cast<bool>(is);
}

template <std::size_t N> bool ReadTexts(std::istream& is, std::array<CStr, N>& a)
{
    for (CStr& s : a)
        if (!ReadText(is, s))
            return false;
    return true;
}

template <std::size_t N> bool ReadNarrows(std::istream& is, std::array<CStr, N>& a, int n)
{
    for (CStr& s : a)
        if (!ReadNarrow(is, s, n))
            return false;
    return true;
}

template <std::size_t N> void WriteTexts(std::ostream& os, std::array<CStr, N> const& a)
{
    for (CStr const& s : a)
        s.Write(os);
}

template <std::size_t N> std::uint32_t TextsSize(std::array<CStr, N> const& a)
{
    std::uint32_t ul = 0;
    for (CStr const& s : a)
        ul += static_cast<std::uint32_t>(s.GetStoredSize());
    return ul;
}

// An older record's one condition item: N - 1 must be present; beyond the list, nothing.
inline void SetRequiredItem(CScrShowIfData& condition, std::uint32_t n)
{
    if (n == 0)
        return;
    std::vector<std::uint32_t>& states = condition.GetStates();
    if (n - 1 < states.size())
    {
        condition.SetAlways(0);
        states[n - 1] = 0;
    }
}
// How an item's version stores its show-if condition.
enum EScrConditionForm : int
{
    eConditionNone = 0,
    eConditionIndex = 1, // u32: 0 always shown, n: item n - 1 present
    eConditionRecord = 2
};
inline bool ReadScrCondition(std::istream& is, CScrShowIfData& condition, int eForm)
{
    if (eForm == eConditionRecord)
        return condition.Read(is) != 0;
    if (eForm == eConditionIndex)
    {
        std::uint32_t n = 0;
        if (!NStored::ReadU32(is, n))
            return false;
        SetRequiredItem(condition, n);
    }
    return true;
}

} // namespace NScrStored
