/*
 * Runs the three console checks of the interconnect group: key echo, scrolling characters and lit
 * pixels. EditOption hands each option to DoInterconnectTest, whose small sub-menu either moves on
 * or starts the matching test. Each test polls the console in its own loop and ends with Enter,
 * and that result also ends the repeat loop around the page. No test records a pass or fail; the
 * operator judges by eye.
 */
#include "qtinterconnecttest.h"

#include "controllerconsole.h"
#include "qtpages.h"
#include "timer.h"

#include <array>
#include <cstring>

using NNamedValues::EValue;
using namespace NQualityTest;

namespace
{
constexpr EValue ceKeypad = EValue(2900);
constexpr EValue ceDisplay = EValue(2901);
constexpr EValue cePixel = EValue(2902);

// The typed text is cut back to one line's worth beyond this.
constexpr std::size_t cnKeypadLimit = 320;
constexpr double cdDisplaySeconds = 0.5;
constexpr int ciFirstCharacter = 32;
constexpr int ciLastCharacter = 127;

// The text of a line as the console holds it: 20 characters at most, not terminated.
std::string Line(char const* psz)
{
    // The length is bounded because a full line has no terminator to stop at; a null pointer gives
    // an empty string.
    return psz ? std::string(psz, ::strnlen(psz, cnWidth)) : std::string();
}
} // namespace

SQTInterconnectTest::SQTInterconnectTest(CAnalyzer* pAnalyzer)
    : m_tOption(ceKeypad, ceKeypad, cePixel), m_pAnalyzer(pAnalyzer)
{
}

EValue SQTInterconnectTest::GetFirstOption() const
{
    return ceKeypad;
}

EValue SQTInterconnectTest::GetLastOption() const
{
    return cePixel;
}

std::string SQTInterconnectTest::Title() const
{
    return CControllerConsole::Text(EValue(2102));
}

char SQTInterconnectTest::KeyCharacter(int iKey)
{
    switch (iKey)
    {
    case 1:
        return 'A';
    case 15:
        return 'C';
    case 16:
        return 'P';
    case 18:
        return 'R';
    case 20:
        return 'T';
    case 21:
        return 'S';
    case 23:
        return 'V';
    case 24:
        return 'L';
    case 25:
        return 'M';
    case 26:
        return 'Z';
    case 27:
        return 'E';
    default:
        // Codes without a letter of their own pass through unchanged, so a key whose code is
        // already a character shows as itself.
        return static_cast<char>(iKey);
    }
}

int SQTInterconnectTest::EditOption(TOption& option, CControllerConsole& console)
{
    EValue const eOption = option.GetValue();
    if (eOption < ceKeypad || eOption > cePixel)
        return eKeyNone;
    // Escape does not leave the option: any result but Enter makes the page start again after the
    // pause, with the choice back on ceNext.
    return RepeatUntilEnter([&] { return DoInterconnectTest(eOption, console); });
}

int SQTInterconnectTest::DoInterconnectTest(EValue eOption, CControllerConsole& console)
{
    TOption choice(ceNext, ceNext, ceTest);
    console.SetLines(CControllerConsole::Text(eOption), CControllerConsole::Text(ceNext));
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEscape)
            return eKey;
        if (eKey == eKeyChange)
            ShowNextChoice(choice, console);
        else if (eKey == eKeyEnter || eKey == eKeyDone)
        {
            if (choice.GetValue() == ceNext)
                return eKeyEnter;
            if (eOption == ceKeypad)
                return DoTestKeypad(console);
            if (eOption == ceDisplay)
                return DoTestDisplay(console);
            // EditOption has already checked the range, so only cePixel is left here.
            return DoTestPixel(console);
        }
        CTimer::SleepFor(cdPollSeconds);
    }
}

int SQTInterconnectTest::DoTestKeypad(CControllerConsole& console)
{
    std::string sTyped;
    console.SetLine(CControllerConsole::eEntryLine, "");
    console.SetCursorPosition(1);
    console.ShowCursor();
    for (;;)
    {
        EKeyCode const eKey = console.GetKey();
        if (eKey == eKeyEnter)
        {
            console.HideCursor();
            return eKeyEnter;
        }
        if (eKey != eKeyNone)
        {
            // Escape, change and done are echoed like other keys; only Enter ends this test.
            sTyped += KeyCharacter(eKey);
            // At 321 characters the first 301 go and the last 20 stay. Those are the ones on
            // display, so the operator sees no jump.
            if (sTyped.size() > cnKeypadLimit)
                sTyped.erase(0, sTyped.size() - cnWidth);
            std::size_t const nShown = std::min(sTyped.size(), cnWidth);
            console.SetLine(CControllerConsole::eEntryLine, sTyped.substr(sTyped.size() - nShown));
            // The cursor stands behind the last character, at position 4 after three keys, and
            // stays on position 20 once the line is full.
            console.SetCursorPosition(static_cast<int>(std::min(sTyped.size() + 1, cnWidth)));
            console.ShowCursor();
        }
        CTimer::SleepFor(cdPollSeconds);
    }
}

int SQTInterconnectTest::DoTestDisplay(CControllerConsole& console)
{
    std::string sText;
    int iCharacter = ciFirstCharacter;
    for (;;)
    {
        if (console.GetKey() == eKeyEnter)
            return eKeyEnter;
        sText += static_cast<char>(iCharacter);
        if (sText.size() > cnWidth)
            sText.erase(0, sText.size() - cnWidth);
        console.SetLine(CControllerConsole::eEntryLine, sText);
        // Codes run from 32 to 127 and then start over: 96 characters at half a second each, so a
        // full round takes about 48 seconds.
        iCharacter = iCharacter >= ciLastCharacter ? ciFirstCharacter : iCharacter + 1;
        CTimer::SleepFor(cdDisplaySeconds);
    }
}

int SQTInterconnectTest::DoTestPixel(CControllerConsole& console)
{
    CConsoleBase& screen = console.Console();
    // All four lines are copied as strings before being overwritten, since they are put back when
    // the test ends.
    std::string const sTop = Line(screen.GetTopLine());
    std::array<std::string, 3> asLines;
    for (int i = 0; i < 3; ++i)
        asLines[static_cast<std::size_t>(i)] = Line(screen.GetLine(i));

    std::string const sFull(cnWidth, '\xff');
    screen.SetTopLine(sFull.c_str());
    for (int i = 0; i < 3; ++i)
        screen.SetLine(i, sFull.c_str());
    screen.UpdateDisplay();
    // Keys are read only every half second, so Enter may take that long to act; other keys are
    // dropped.
    while (console.GetKey() != eKeyEnter)
        CTimer::SleepFor(cdDisplaySeconds);

    screen.SetTopLine(sTop.c_str());
    for (int i = 0; i < 3; ++i)
        screen.SetLine(i, asLines[static_cast<std::size_t>(i)].c_str());
    screen.UpdateDisplay();
    return eKeyEnter;
}
