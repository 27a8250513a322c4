/*
 * Lets the operator step through the quality-test groups and run the chosen one on the console.
 * Edit owns the key loop and passes the current group code to EditSetupType, which picks the
 * member to run. The result comes back into the same loop, where escape or done from a group also
 * closes the menu. The groups are members of one long-lived object, so Edit can undo a visit by
 * copying the whole object back.
 */
#include "qualitytestmenu.h"

#include "controllerconsole.h"
#include "qtpages.h"
#include "timer.h"

using NNamedValues::EValue;

namespace
{
constexpr EValue ceTitle = EValue(2100);
constexpr EValue ceAnalysisTest = EValue(2101);
constexpr EValue ceInterconnectTest = EValue(2102);
constexpr EValue ceCPUTest = EValue(2103);
constexpr EValue ceLastGroup = EValue(2108);
} // namespace

SQualityTestMenu* SQualityTestMenu::ms_pInstance = nullptr;

SQualityTestMenu* SQualityTestMenu::Instance(CAnalyzer* pAnalyzer, int iConsolePid)
{
    if (!ms_pInstance)
        ms_pInstance = new SQualityTestMenu(pAnalyzer, iConsolePid);
    return ms_pInstance;
}

SQualityTestMenu::SQualityTestMenu(CAnalyzer* pAnalyzer, int iConsolePid)
    : SQualityTestMenu(pAnalyzer, iConsolePid, CPcSettings::Instance(),
                       CSysRoot(CPcSettings::Instance().Root()))
{
}

SQualityTestMenu::SQualityTestMenu(CAnalyzer* pAnalyzer, int iConsolePid,
                                   CPcSettings const& settings, CSysRoot root)
    : m_AnalysisTest(pAnalyzer), m_InterconnectTest(pAnalyzer),
      m_CPUTest(pAnalyzer, iConsolePid, settings, std::move(root)),
      m_tTestGroup(ceAnalysisTest, ceAnalysisTest, ceLastGroup), m_pAnalyzer(pAnalyzer),
      m_iConsolePid(iConsolePid)
{
}

void SQualityTestMenu::SetDefaults()
{
    m_AnalysisTest = SQTAnalysisTest(m_pAnalyzer);
    // Assigning a fresh group resets its option to the first one; the analyzer pointer stays the
    // same.
    m_InterconnectTest = SQTInterconnectTest(m_pAnalyzer);
    // The settings and root folder stay: only the test's own state goes back.
    m_CPUTest.m_tOption = SQTCPUTest(m_pAnalyzer, m_iConsolePid).m_tOption;
    m_tTestGroup = CQualityTestEditor::TOption(ceAnalysisTest, ceAnalysisTest, ceLastGroup);
}

int SQualityTestMenu::EditSetupType(EValue eGroup, CControllerConsole* pConsole)
{
    switch (static_cast<int>(eGroup))
    {
    case int(ceAnalysisTest):
        return pConsole->EditQltyTestGroup(m_AnalysisTest);
    case int(ceInterconnectTest):
        return pConsole->EditQltyTestGroup(m_InterconnectTest);
    case int(ceCPUTest):
        return pConsole->EditQltyTestGroup(m_CPUTest);
    default:
        // Codes 2104 to 2108 lie within the menu's range but have no case here, so they end up at
        // this result and Edit just redraws.
        return eKeyNone;
    }
}

int SQualityTestMenu::Edit(CControllerConsole* pConsole)
{
    // Taken before the selection is reset, so escape also restores the group chosen on the
    // previous visit.
    SQualityTestMenu const kept = *this;
    m_tTestGroup.SetValue(ceAnalysisTest);
    auto const fnShow = [&]
    {
        pConsole->SetLines("", CControllerConsole::Text(ceTitle),
                           CControllerConsole::Text(m_tTestGroup.GetValue()));
    };
    fnShow();
    for (;;)
    {
        EKeyCode eKey = pConsole->GetKey();
        if (eKey == eKeyEnter)
        {
            int const iResult = EditSetupType(m_tTestGroup.GetValue(), pConsole);
            // The group's ending replaces the key, so the checks below treat it as if pressed in
            // the menu. Escape from a group thus rolls back changes made in every group since
            // entry.
            if (iResult == eKeyEscape || iResult == eKeyDone)
                eKey = EKeyCode(iResult);
            else
                fnShow();
        }
        else if (eKey == eKeyChange)
        {
            NQualityTest::Advance(m_tTestGroup);
            fnShow();
        }
        else if (eKey != eKeyNone && eKey != eKeyDone && eKey != eKeyEscape)
            pConsole->Beep(1);
        if (eKey == eKeyDone)
            return 1;
        if (eKey == eKeyEscape)
        {
            *this = kept;
            return 0;
        }
        CTimer::SleepFor(NQualityTest::cdPollSeconds);
    }
}
