// What the quality-test pages share: their poll steps and the stepping of a sub-menu choice.
#pragma once

#include "controllerconsole.h"
#include "editor.h"
#include "timer.h"

#include <cstddef>

namespace NQualityTest
{
inline constexpr double cdPollSeconds = 0.2;
inline constexpr double cdValvePageSeconds = 0.1;
inline constexpr std::size_t cnWidth = CControllerConsole::ciLineWidth;
// The sub-menu of the board and interconnect pages.
inline constexpr NNamedValues::EValue ceNext = NNamedValues::EValue(3100);
inline constexpr NNamedValues::EValue ceTest = NNamedValues::EValue(3101);

// The next choice, from the last back to the first.
inline void Advance(CQualityTestEditor::TOption& choice)
{
    choice.SetValue(choice.GetValue() >= choice.GetMaximum()
                        ? choice.GetMinimum()
                        : NNamedValues::EValue(choice.GetValue() + 1));
}

// The next choice, shown at once on line 2.
inline void ShowNextChoice(CQualityTestEditor::TOption& choice, CControllerConsole& console)
{
    Advance(choice);
    console.SetLine(CControllerConsole::eEntryLine, CControllerConsole::Text(choice.GetValue()));
}

// Runs an option's page until it ends with Enter; any other ending starts it again after
// the pause. Returns Enter.
template <class TPage> int RepeatUntilEnter(TPage const& fnPage, double dPause = cdPollSeconds)
{
    while (fnPage() != eKeyEnter)
        CTimer::SleepFor(dPause);
    return eKeyEnter;
}

inline NNamedValues::EValue Clamped(CQualityTestEditor::TOption const& choice)
{
    if (choice.GetValue() < choice.GetMinimum())
        return choice.GetMinimum();
    if (choice.GetValue() > choice.GetMaximum())
        return choice.GetMaximum();
    return choice.GetValue();
}
} // namespace NQualityTest
