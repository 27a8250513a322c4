// The service-test wizards without windows: the check that keeps a script from being sent,
// and the wizard's record in the unit's state file.
#include "scranlscript.h"
#include "scranlstep.h"
#include "scrrunview.h"
#include "scrselectstate.h"

#include <gtest/gtest.h>

namespace
{
void AddRecordings(CScrAnlScript& script, int nTables)
{
    for (int i = 0; i < nTables; ++i)
    {
        auto p = std::make_unique<CScrAnlStoreRecording>();
        p->m_Record.SetName(CStr((MakeFormat(L"T%03d") % i).str()));
        script.InsertStep(std::move(p), script.GetCount());
    }
}
} // namespace

TEST(CServiceTestSelection, SendsAScriptOnlyWhenTheModuleCanRunIt)
{
    struct SCase
    {
        int m_nTables;
        unsigned int m_uiText;
    };
    for (SCase const c : {SCase{0, CServiceTestSelectSamplesState::eNoStepsText}, SCase{128, 0},
                          SCase{129, CServiceTestSelectSamplesState::eTooManyTablesText}})
    {
        SCOPED_TRACE(c.m_nTables);
        CScrAnlScript script(0);
        AddRecordings(script, c.m_nTables);
        EXPECT_EQ(CServiceTestSelectSamplesState::CheckScript(script), c.m_uiText);
    }
}

TEST(CServiceTestRunView, ReadsTheSplitIntoItsRange)
{
    struct SCase
    {
        wchar_t const* m_pszText;
        double m_dSplit;
    };
    for (SCase const c :
         {SCase{L"0.5", 0.5}, SCase{L"0.25", 0.25}, SCase{L"0.05", 0.1}, SCase{L"2", 0.9},
          SCase{L"-3", 0.1}, SCase{L"nan", 0.5}, SCase{L"inf", 0.5}, SCase{L"-inf", 0.5},
          SCase{L"", 0.5}, SCase{L"x", 0.5}})
    {
        SCOPED_TRACE(CStr(c.m_pszText).GetAsciiPtr());
        EXPECT_EQ(ParseBodyPos(CStr(c.m_pszText)), c.m_dSplit);
    }
}
