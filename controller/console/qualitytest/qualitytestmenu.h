// SQualityTestMenu: the quality-test menu behind the quality-test access code: it chooses a
// test group and runs it through the console's group editor. It holds the three groups
// for the life of the control process, so that a group's state outlasts one visit; escape
// in the menu puts back the state it had on entry.
//
// One per control process, made on first use and never deleted.
#pragma once

#include "qtanalysistest.h"
#include "qtcputest.h"
#include "qtinterconnecttest.h"

#include <cstdint>

struct SQualityTestMenu
{
    // The process's menu, made from these arguments on the first call; later calls ignore them.
    static SQualityTestMenu* Instance(CAnalyzer* pAnalyzer, int iConsolePid);

    SQualityTestMenu(CAnalyzer* pAnalyzer, int iConsolePid);
    // With the settings and root folder of the serial port, ping and the stick.
    SQualityTestMenu(CAnalyzer* pAnalyzer, int iConsolePid, CPcSettings const& settings,
                     CSysRoot root);

    // 1 when the operator left with key 23, 0 with escape.
    int Edit(CControllerConsole* pConsole);
    // Runs the group of the code; 255 for a code without a group.
    int EditSetupType(NNamedValues::EValue eGroup, CControllerConsole* pConsole);
    void SetDefaults();

    SQTAnalysisTest m_AnalysisTest;
    SQTInterconnectTest m_InterconnectTest;
    SQTCPUTest m_CPUTest;
    CQualityTestEditor::TOption m_tTestGroup;
    CAnalyzer* m_pAnalyzer;
    std::int32_t m_iConsolePid;

    static SQualityTestMenu* ms_pInstance;
};
