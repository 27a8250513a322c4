// SQTInterconnectTest: the quality-test group of the module's console: every key of the
// keypad echoed as a character, the display's characters scrolling through, and every
// pixel of the four lines switched on.
//
// A member of the quality-test menu; the analyzer is borrowed and not needed by its tests.
#pragma once

#include "editor.h"

class CAnalyzer;

struct SQTInterconnectTest : public CQualityTestEditor
{
    explicit SQTInterconnectTest(CAnalyzer* pAnalyzer);

    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    std::string Title() const override;

    // The character the keypad test shows for a key code.
    static char KeyCharacter(int iKey);

    TOption m_tOption;
    CAnalyzer* m_pAnalyzer;

private:
    int DoInterconnectTest(NNamedValues::EValue eOption, CControllerConsole& console);
    int DoTestKeypad(CControllerConsole& console);
    int DoTestDisplay(CControllerConsole& console);
    int DoTestPixel(CControllerConsole& console);
};
