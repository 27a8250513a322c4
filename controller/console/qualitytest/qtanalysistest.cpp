/*
 * Lets an operator work the analysis module from the keypad, with EditOption sending the chosen
 * option to an LED, valve or reading page. LED and valve pages have two levels: EditLEDs or
 * EditValve waits on Next, and Change leads into a run of sub-menus, each offering one action that
 * Enter carries out. Change moves on through the choices until Next comes round again, and Enter
 * on Next leaves the page. Valve cycling has no thread of its own: the key loops call CycleIfDue
 * whenever no key is waiting, so it lasts only as long as the valve page.
 */
#include "qtanalysistest.h"

#include "analyzer.h"
#include "controllerconsole.h"
#include "qtpages.h"
#include "timer.h"
#include "units.h"

using NNamedValues::EValue;
using namespace NQualityTest;

namespace
{
// These values are both menu options and text numbers. EditOption tests them by range, so the LEDs
// must stay together and the valves must stay together.
constexpr EValue ceStatusLED = EValue(2200);
constexpr EValue cePowerLED = EValue(2201);
constexpr EValue ceBothLEDs = EValue(2202);
constexpr EValue ceTemperature = EValue(2203);
constexpr EValue cePressure = EValue(2204);
// The four valves take 2205 to 2208 without a gap, because ValvePage gets the valve's number by
// subtracting this value.
constexpr EValue ceFillValve = EValue(2205);
constexpr EValue ceBypassValve = EValue(2208);

// LED page: Next, On/Off, Blink; the actions On, Off, Blink, Stop Blink.
constexpr EValue ceLEDNext = EValue(2300);
constexpr EValue ceLEDOnOff = EValue(2301);
constexpr EValue ceLEDBlink = EValue(2302);
// The two actions of a pair must be neighbours: Action takes the second one as the first plus 1.
// The same holds for the blink, open and cycle pairs.
constexpr EValue ceOn = EValue(2400);
constexpr EValue ceOff = EValue(2401);
constexpr EValue ceBlink = EValue(2500);
constexpr EValue ceStopBlink = EValue(2501);

// Valve page: Next, Open/Close, Cycle; the actions Open, Close, Cycle, Stop Cycle.
constexpr EValue ceValveNext = EValue(2600);
constexpr EValue ceValveOpenClose = EValue(2601);
constexpr EValue ceValveCycle = EValue(2602);
constexpr EValue ceOpen = EValue(2700);
constexpr EValue ceClose = EValue(2701);
constexpr EValue ceCycle = EValue(2800);
constexpr EValue ceStopCycle = EValue(2801);

constexpr std::uint32_t culCycleMs = 1000;
constexpr std::uint32_t culReadingMs = 2000;

// The action that a sub-menu choice offers, as a choice of its pair.
CQualityTestEditor::TOption Action(EValue eFirst, bool fSecond)
{
    // The arguments are the value, the lowest and the highest. Action(ceOn, true) gives 2401
    // within 2400 to 2401, so an LED that is on gets Off offered.
    return CQualityTestEditor::TOption(EValue(eFirst + (fSecond ? 1 : 0)), eFirst,
                                       EValue(eFirst + 1));
}

CQualityTestEditor::TOption LEDAction(EValue eChoice, ELEDState eState)
{
    // A flashing LED does not count as on: its On/Off choice offers On, while its Blink choice
    // offers Stop Blink.
    return eChoice == ceLEDOnOff ? Action(ceOn, eState == eLEDOn)
                                 : Action(ceBlink, eState == eLEDFlash);
}
} // namespace

SQTAnalysisTest::SQTAnalysisTest(CAnalyzer* pAnalyzer)
    : m_tOption(EValue(2200), EValue(2200), EValue(2208)), m_pAnalyzer(pAnalyzer)
{
}

EValue SQTAnalysisTest::GetFirstOption() const
{
    return ceStatusLED;
}

EValue SQTAnalysisTest::GetLastOption() const
{
    return ceBypassValve;
}

void SQTAnalysisTest::IncrementOption(TOption& option)
{
    CQualityTestEditor::IncrementOption(option);
}

std::string SQTAnalysisTest::Title() const
{
    return CControllerConsole::Text(EValue(2101));
}

int SQTAnalysisTest::EditOption(TOption& option, CControllerConsole& console)
{
    EValue const eOption = option.GetValue();
    if (eOption >= ceStatusLED && eOption <= ceBothLEDs)
        return LEDPage(eOption, console);
    if (eOption == ceTemperature || eOption == cePressure)
        return ReadingPage(eOption, console);
    if (eOption >= ceFillValve && eOption <= ceBypassValve)
        return ValvePage(eOption, console);
    // A value outside the three groups opens no page.
    return eKeyNone;
}

int SQTAnalysisTest::EditSubMenu(EValue eTitle, TOption& choice, CControllerConsole& console,
                                 SCycle* pCycle)
{
    // Works on a copy. The caller's choice is written only on Change; on Enter it keeps the value
    // it came with, which is the action the caller then carries out.
    TOption shown = choice;
    shown.SetValue(Clamped(choice));
    console.SetLines(CControllerConsole::Text(eTitle), CControllerConsole::Text(shown.GetValue()));
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEnter || eKey == eKeyDone || eKey == eKeyEscape)
            return eKey;
        if (eKey == eKeyChange)
        {
            choice = shown;
            return eKey;
        }
        // Keeps a cycling valve moving while the menu waits for a key; LED pages pass a null
        // cycle.
        if (eKey == eKeyNone && pCycle)
            CycleIfDue(*pCycle);
        CTimer::SleepFor(cdPollSeconds);
    }
}

void SQTAnalysisTest::CycleIfDue(SCycle& cycle)
{
    // The time runs from the last toggle, and a late call does not catch up: after 2500 ms the
    // valve toggles once and the count starts again from 0.
    if (!cycle.m_fCycling || cycle.m_Timer.Elapsed() < culCycleMs)
        return;
    m_pAnalyzer->ToggleValve(cycle.m_eValve);
    cycle.m_Timer.Reset();
}

// An option other than the status or the power LED means both, and both then get the same state.
void SQTAnalysisTest::SetLEDs(EValue eOption, ELEDState eState)
{
    CAMControlBase& module = *m_pAnalyzer->GetModule();
    if (eOption == ceStatusLED)
        module.SetBusyLEDState(eState);
    else if (eOption == cePowerLED)
        module.SetPowerLEDState(eState);
    else if (eState == eLEDOn)
    {
        module.SetPowerLEDState(eState);
        module.SetBusyLEDState(eState);
    }
    else
    {
        module.SetBusyLEDState(eState);
        module.SetPowerLEDState(eState);
    }
}

int SQTAnalysisTest::EditLEDs(EValue eOption, TOption& choice, CControllerConsole& console)
{
    CAMControlBase& module = *m_pAnalyzer->GetModule();
    console.SetLines(CControllerConsole::Text(eOption),
                     CControllerConsole::Text(choice.GetValue()));
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEnter || eKey == eKeyDone || eKey == eKeyEscape)
            return eKey;
        if (eKey == eKeyChange)
        {
            Advance(choice);
            // The module is asked once per run through the sub-menus; after that eState follows
            // the commands given, so the next action offered fits without waiting for the module.
            // With both LEDs chosen, the power LED speaks for the pair.
            ELEDState eState =
                eOption == ceStatusLED ? module.GetBusyLEDState() : module.GetPowerLEDState();
            while (choice.GetValue() != ceLEDNext)
            {
                // Built anew on each pass, so after Off was carried out the same choice offers On.
                // Done and Escape fall through to here and only show the sub-menu again.
                TOption action = LEDAction(choice.GetValue(), eState);
                int const iKey = EditSubMenu(eOption, action, console, nullptr);
                if (iKey == eKeyEnter)
                {
                    switch (static_cast<int>(action.GetValue()))
                    {
                    case int(ceOn):
                        eState = eLEDOn;
                        break;
                    case int(ceBlink):
                        eState = eLEDFlash;
                        break;
                    // Off and Stop Blink both end here, since either one leaves the LED dark.
                    default:
                        eState = eLEDOff;
                        break;
                    }
                    SetLEDs(eOption, eState);
                }
                else if (iKey == eKeyChange)
                    Advance(choice);
            }
            // The choice is back at Next here. The sub-menus left their action on the entry line,
            // so it has to be written again; the title above is the same for both levels.
            console.SetLine(CControllerConsole::eEntryLine,
                            CControllerConsole::Text(choice.GetValue()));
        }
        CTimer::SleepFor(cdPollSeconds);
    }
}

int SQTAnalysisTest::LEDPage(EValue eOption, CControllerConsole& console)
{
    CAMControlBase& module = *m_pAnalyzer->GetModule();
    // The status LED starts its page dark, while the other two options start from the state they
    // find.
    if (eOption == ceStatusLED)
        module.SetBusyLEDState(eLEDOff);
    RepeatUntilEnter(
        [&]
        {
            // A fresh choice for each repeat, so a page restarted by Done or Escape begins at Next
            // again.
            TOption choice(ceLEDNext, ceLEDNext, ceLEDBlink);
            int const iKey = EditLEDs(eOption, choice, console);
            return iKey == eKeyEnter && choice.GetValue() == ceLEDNext ? eKeyEnter : eKeyNone;
        });
    // Whatever the operator tried, the page leaves the status LED off and the power LED on, as far
    // as the option covers them.
    if (eOption == ceStatusLED)
        module.SetBusyLEDState(eLEDOff);
    else if (eOption == cePowerLED)
        module.SetPowerLEDState(eLEDOn);
    else
    {
        module.SetPowerLEDState(eLEDOn);
        module.SetBusyLEDState(eLEDOff);
    }
    return eKeyEnter;
}

int SQTAnalysisTest::EditValve(EValue eOption, TOption& choice, CControllerConsole& console,
                               SCycle& cycle)
{
    CAMControlBase& module = *m_pAnalyzer->GetModule();
    console.SetLines(CControllerConsole::Text(eOption),
                     CControllerConsole::Text(choice.GetValue()));
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEnter || eKey == eKeyDone || eKey == eKeyEscape)
            return eKey;
        // Cycling goes on while the page waits at Next, not only inside the sub-menus.
        if (eKey == eKeyNone)
            CycleIfDue(cycle);
        else if (eKey == eKeyChange)
        {
            Advance(choice);
            // Read again on each entry into the sub-menus, because a cycling valve may have
            // toggled since the last one.
            EValveState eState = m_pAnalyzer->GetValveState(cycle.m_eValve);
            while (choice.GetValue() != ceValveNext)
            {
                // Open/Close offers the opposite of the valve's state, and Cycle goes by whether
                // cycling is on: with cycling on, the offer is 2801, Stop Cycle.
                TOption action = choice.GetValue() == ceValveOpenClose
                                     ? Action(ceOpen, eState == eValveOpen)
                                     : Action(ceCycle, cycle.m_fCycling);
                int const iKey = EditSubMenu(eOption, action, console, &cycle);
                if (iKey == eKeyEnter)
                {
                    switch (static_cast<int>(action.GetValue()))
                    {
                    case int(ceOpen):
                        // Cycling has to stop with the command, or the next due toggle would undo
                        // the position just asked for. Close does the same.
                        cycle.m_fCycling = false;
                        module.OpenValve(cycle.m_eValve, false);
                        eState = eValveOpen;
                        break;
                    case int(ceClose):
                        cycle.m_fCycling = false;
                        module.CloseValve(cycle.m_eValve, false);
                        eState = eValveClosed;
                        break;
                    case int(ceCycle):
                        if (!cycle.m_fCycling)
                        {
                            cycle.m_fCycling = true;
                            // The first toggle happens at once, so the operator sees an effect
                            // without waiting a second; the timer then starts for the next one.
                            m_pAnalyzer->ToggleValve(cycle.m_eValve);
                            cycle.m_Timer.Reset();
                        }
                        break;
                    default:
                        // Stop Cycle leaves the valve where the last toggle put it, so the state
                        // is read back to offer the right Open or Close next.
                        cycle.m_fCycling = false;
                        eState = m_pAnalyzer->GetValveState(cycle.m_eValve);
                        break;
                    }
                }
                else if (iKey == eKeyChange)
                    Advance(choice);
            }
            console.SetLine(CControllerConsole::eEntryLine,
                            CControllerConsole::Text(choice.GetValue()));
        }
        CTimer::SleepFor(cdPollSeconds);
    }
}

int SQTAnalysisTest::ValvePage(EValue eOption, CControllerConsole& console)
{
    // Lives outside the lambda, so cycling carries on when Done or Escape restarts the page. It
    // ends with this function, since no other loop calls CycleIfDue for it.
    SCycle cycle;
    // ceFillValve itself gives 0 and ceBypassValve gives 3, so the order of EValve must match the
    // order of the menu options.
    cycle.m_eValve = EValve(eOption - ceFillValve);
    return RepeatUntilEnter(
        [&]
        {
            TOption choice(ceValveNext, ceValveNext, ceValveCycle);
            int const iKey = EditValve(eOption, choice, console, cycle);
            return iKey == eKeyEnter && choice.GetValue() == ceValveNext ? eKeyEnter : eKeyNone;
        },
        cdValvePageSeconds);
}

int SQTAnalysisTest::ReadingPage(EValue eOption, CControllerConsole& console)
{
    CAMControlBase& module = *m_pAnalyzer->GetModule();
    bool const fTemperature = eOption == ceTemperature;
    auto const fnRead = [&] {
        return static_cast<double>(fTemperature ? module.GetTemperature()
                                                : module.GetPressure(true));
    };
    auto const fnText = [&](double dValue, bool fUnit)
    {
        return fTemperature ? DTemperature(dValue).GetValueString(fUnit, 0)
                            : DPressure(dValue).GetValueString(fUnit, 0);
    };
    // Two readings at once, so that the line has an old and a new value before the first interval
    // is over.
    double dPrevious = fnRead();
    double dCurrent = fnRead();
    // A pressure takes six characters and its unit five more, which leaves three of the
    // line's 20 for the labels: the pressure's "o" and "n" go without their colons, which
    // would push the unit off the line's end.
    auto const fnLine = [&]
    {
        // The unit follows the new value only; the line has no room for it twice.
        return (fTemperature ? "o: " : "o") + fnText(dPrevious, false) +
               (fTemperature ? " n: " : " n") + fnText(dCurrent, true);
    };
    std::string sLine = fnLine();
    CTimeTimer timer;
    for (;;)
    {
        if (timer.Elapsed() >= culReadingMs)
        {
            // The values move along: after readings of 20 and 21, a third of 23 shows 21 as old
            // and 23 as new.
            dPrevious = dCurrent;
            dCurrent = fnRead();
            sLine = fnLine();
            timer.Reset();
        }
        // Enter is the one result that leaves the page. The text changes only when the timer is
        // due, so the passes in between show the same line.
        if (console.Edit(CControllerConsole::Text(eOption), sLine) == eKeyEnter)
            return eKeyEnter;
        CTimer::SleepFor(cdPollSeconds);
    }
}
