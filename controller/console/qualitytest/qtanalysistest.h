// SQTAnalysisTest: the quality-test group that works the analysis module by hand: its
// status and power LEDs, its four valves one at a time or cycling, and its temperature and
// pressure readings. Every page shows only what the module's shared state reports; nothing
// waits for the module to carry a command out.
//
// A member of the quality-test menu; the analyzer is borrowed from the control process.
#pragma once

#include "amcontrolbase.h"
#include "editor.h"
#include "tmtimer.h"

class CAnalyzer;

struct SQTAnalysisTest : public CQualityTestEditor
{
    explicit SQTAnalysisTest(CAnalyzer* pAnalyzer);

    NNamedValues::EValue GetFirstOption() const override;
    NNamedValues::EValue GetLastOption() const override;
    void IncrementOption(TOption& option) override;
    int EditOption(TOption& option, CControllerConsole& console) override;
    std::string Title() const override;

    TOption m_tOption;
    CAnalyzer* m_pAnalyzer;

private:
    // A valve page's cycling: while set, the valve toggles each time the timer has run a
    // second.
    struct SCycle
    {
        EValve m_eValve = SAMStatus::eValveFill;
        bool m_fCycling = false;
        CTimeTimer m_Timer;
    };

    int EditSubMenu(NNamedValues::EValue eTitle, TOption& choice, CControllerConsole& console,
                    SCycle* pCycle);
    int EditLEDs(NNamedValues::EValue eOption, TOption& choice, CControllerConsole& console);
    int EditValve(NNamedValues::EValue eOption, TOption& choice, CControllerConsole& console,
                  SCycle& cycle);
    int LEDPage(NNamedValues::EValue eOption, CControllerConsole& console);
    int ValvePage(NNamedValues::EValue eOption, CControllerConsole& console);
    int ReadingPage(NNamedValues::EValue eOption, CControllerConsole& console);
    void SetLEDs(NNamedValues::EValue eOption, ELEDState eState);
    void CycleIfDue(SCycle& cycle);
};
