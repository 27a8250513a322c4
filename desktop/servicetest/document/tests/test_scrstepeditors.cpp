// The step editors in the window model: which fields a wait's type enables, the set-valves
// buttons, and the recording editors' refusals and their care for the script's tables.
#include "logger.h"
#include "mainframe.h"
#include "scranlscript.h"
#include "scrstepeditors.h"
#include "winbase.h"
#include "wininput.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace
{
class CScrStepEditorTest : public ::testing::Test
{
protected:
    CScrStepEditorTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        m_model.SetInputSource(&m_input);
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 900, 700});
    }
    ~CScrStepEditorTest() override { CLogger::SetInstance(m_pPreviousLogger); }

    CWnd* Control(int iControlId) const
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(iControlId))
                return p->GetDlgItem(iControlId);
        return nullptr;
    }
    void TypeOver(int iControlId, std::wstring const& sText)
    {
        m_input.Call(
            [this, iControlId]
            {
                CWnd* pEdit = Control(iControlId);
                ASSERT_NE(pEdit, nullptr);
                m_model.SetFocus(pEdit->GetHandle());
                pEdit->SendMessage(eEmSetSel, 0, -1);
            });
        m_input.Type(sText);
    }
    std::vector<std::wstring> Messages() const
    {
        std::vector<std::wstring> texts;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            texts.push_back(m.m_sText.Text());
        return texts;
    }
    // The tables as name and references, to compare before and after an edit.
    static std::vector<std::pair<std::wstring, unsigned>> Tables(CScrRecTableList const& list)
    {
        std::vector<std::pair<std::wstring, unsigned>> v;
        for (std::uint16_t i = 0; i < list.GetCount(); ++i)
            v.emplace_back(list.GetAt(i)->m_sName.Text(), list.GetAt(i)->m_uiReferences);
        return v;
    }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
};

TEST_F(CScrStepEditorTest, AWaitForAPressureWithATimeLimitEnablesItsOwnFieldsOnly)
{
    std::vector<int> const fields = {1309, 1310, 1311, 1312, 1314, 1316,
                                     1317, 1318, 1319, 1324, 1326, 1328};
    std::set<int> enabled;
    CScrAnlWaitStep step;
    m_input.Click(1304).Call(
        [&]
        {
            for (int const i : fields)
                if (CWnd* p = Control(i); p && p->IsEnabled())
                    enabled.insert(i);
        });
    m_input.Key(eVkReturn);
    EXPECT_TRUE(EditScriptStep(step, m_pMain, {}));
    EXPECT_EQ(enabled, (std::set<int>{1310, 1311, 1318, 1319}));
    EXPECT_EQ(step.m_uiType, CScrAnlWaitStep::ePressureLimited);
}

TEST_F(CScrStepEditorTest, TheValveButtonsCopyTheStepAboveOrSetEveryValve)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint16_t m_uiPosition;
        std::vector<int> m_clicks;
        std::array<std::uint16_t, 4> m_states;
    };
    SCase const cases[] = {
        {"CopiesTheNearestAbove", 2, {1560}, {1, 0, 1, 0}},
        {"NothingAboveTheFirstLeavesItAsItWas", 0, {1560}, {2, 1, 2, 1}},
        {"ClosesAll", 2, {1561}, {0, 0, 0, 0}},
        {"LeavesAllUnchanged", 2, {1560, 1562}, {2, 2, 2, 2}},
    };
    CScrSetValvesStep above;
    above.m_auiState = {1, 0, 1, 0};
    CScrAnlWaitStep wait;
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        CScrSetValvesStep step;
        step.m_auiState = {2, 1, 2, 1};
        std::vector<CScrAnlStep*> steps = {&above, &wait, &step};
        if (c.m_uiPosition == 0)
            steps = {&step, &wait, &above};
        CScrAnlStep::SEditContext context;
        context.m_ppSteps = steps.data();
        context.m_nCount = static_cast<std::uint16_t>(steps.size());
        context.m_uiPosition = c.m_uiPosition;
        for (int const i : c.m_clicks)
            m_input.Click(i);
        m_input.Click(eIdOk);
        EXPECT_TRUE(EditScriptStep(step, m_pMain, context));
        EXPECT_EQ(step.m_auiState, c.m_states);
    }
}

// A record start "Continuous" of the pressure beside a store recording "Shared" of both
// signals.
class CScrRecordingEditorTest : public CScrStepEditorTest
{
protected:
    CScrRecordingEditorTest()
    {
        auto pStart = std::make_unique<CScrAnlRecordStart>();
        pStart->m_Record.Select(0, true);
        pStart->m_Record.Select(1, false);
        m_pStart = pStart.get();
        m_script.InsertStep(std::move(pStart), 0);
        auto pStore = std::make_unique<CScrAnlStoreRecording>();
        pStore->m_Record.SetName(CStr(L"Shared"));
        pStore->m_Record.Select(0, true);
        pStore->m_Record.Select(1, true);
        m_script.InsertStep(std::move(pStore), 1);
        m_context.m_pTables = &m_script.GetTableList();
        m_before = Tables(m_script.GetTableList());
    }
    bool Edit() { return EditScriptStep(*m_pStart, m_pMain, m_context); }
    // Whether the record start's dialog is still up.
    void ExpectStillOpen(bool& fOpen)
    {
        m_input.Call([this, &fOpen] { fOpen = Control(101) != nullptr; });
    }

    CScrAnlScript m_script;
    CScrAnlRecordStart* m_pStart = nullptr;
    CScrAnlStep::SEditContext m_context;
    std::vector<std::pair<std::wstring, unsigned>> m_before;
};

TEST_F(CScrRecordingEditorTest, RefusesNoSignalAndANameRecordingOtherSignals)
{
    struct SCase
    {
        char const* m_pszName;
        std::wstring m_sName;
        bool m_fUncheckPressure;
        unsigned m_uText;
    };
    SCase const cases[] = {
        {"NoSignal", L"", true, CScrAnlRecordStartEdit::eTextNoSignal},
        {"OtherSignals", L"Shared", false, CScrAnlRecordStartEdit::eTextOtherSignals},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        std::size_t const nBefore = Messages().size();
        if (!c.m_sName.empty())
            TypeOver(100, c.m_sName);
        if (c.m_fUncheckPressure)
            m_input.Click(102);
        m_input.Key(eVkReturn);
        bool fOpen = false;
        ExpectStillOpen(fOpen);
        m_input.Key(eVkEscape);
        EXPECT_FALSE(Edit());
        EXPECT_TRUE(fOpen);
        std::vector<std::wstring> const texts = Messages();
        ASSERT_EQ(texts.size(), nBefore + 1);
        EXPECT_EQ(texts.back(), CStr(c.m_uText).Text());
        EXPECT_EQ(m_pStart->m_Record.GetName(), CStr(L"Continuous"));
        EXPECT_EQ(Tables(m_script.GetTableList()), m_before);
    }
}

TEST_F(CScrRecordingEditorTest, CancelAfterARenameLeavesTheTablesAndOkMovesTheRecording)
{
    TypeOver(100, L"Renamed");
    m_input.Key(eVkEscape);
    EXPECT_FALSE(Edit());
    EXPECT_EQ(m_pStart->m_Record.GetName(), CStr(L"Continuous"));
    EXPECT_EQ(Tables(m_script.GetTableList()), m_before);

    TypeOver(100, L"Renamed");
    m_input.Key(eVkReturn);
    EXPECT_TRUE(Edit());
    EXPECT_EQ(Tables(m_script.GetTableList()),
              (std::vector<std::pair<std::wstring, unsigned>>{{L"Renamed", 1}, {L"Shared", 1}}));
}

TEST_F(CScrRecordingEditorTest, AReadOnlyEditorChangesNothing)
{
    m_context.m_fEditable = false;
    bool fNameEnabled = true;
    m_input.Call([&] { fNameEnabled = Control(100) && Control(100)->IsEnabled(); });
    m_input.Key(eVkReturn);
    EXPECT_FALSE(Edit());
    EXPECT_FALSE(fNameEnabled);
    EXPECT_EQ(Tables(m_script.GetTableList()), m_before);
}
} // namespace
