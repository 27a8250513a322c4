// The step editors in the window model: which fields a wait's type enables, the set-valves
// buttons, and the recording editors' refusals and their care for the script's tables.
#include "appmainwnd.h"
#include "container.h"
#include "filemanager.h"
#include "framehooks.h"
#include "logger.h"
#include "mainframe.h"
#include "reportfilecommands.h"
#include "scranalysiscond.h"
#include "scranlscript.h"
#include "scrdocumenteditors.h"
#include "scrfamily.h"
#include "scrreportopt.h"
#include "scrrptlistedit.h"
#include "scrsample.h"
#include "scrscriptsubedit.h"
#include "scrstepeditors.h"
#include "tempdir.h"
#include "winbase.h"
#include "wininput.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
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

// The step list in the conditions' form, hosted by a dialog of that template.
class CStepListHost : public CVXFormDialog
{
public:
    CStepListHost(CWnd* pParent, CScrAnlScript& script, bool fEditable)
        : CVXFormDialog(pParent, 1122), m_Script(script), m_fEditable(fEditable)
    {
    }
    bool BindFields() override
    {
        m_pSteps = new CScrAnlScriptSubedit(this, m_Script, m_fEditable);
        bool const fBound = CVXFormDialog::BindFields();
        m_pSteps->FillLines();
        m_pSteps->Select(0);
        return fBound;
    }
    CScrAnlScriptSubedit* m_pSteps = nullptr;

private:
    CScrAnlScript& m_Script;
    bool m_fEditable;
};

class CScrStepListTest : public CScrStepEditorTest
{
protected:
    CScrStepListTest()
    {
        RegisterScriptCatalogue();
        CScrAnlStep::SetEditor(&EditScriptStep);
    }
    ~CScrStepListTest() override
    {
        CScrAnlStep::SetEditor(nullptr);
        ClearScriptTypeTables();
    }
    void Append(std::unique_ptr<CScrAnlStep> p)
    {
        m_script.InsertStep(std::move(p), m_script.GetCount());
    }
    // Runs the host with the input queued so far, then closes it.
    void Run(bool fEditable = true)
    {
        CStepListHost host(m_pMain, m_script, fEditable);
        m_pHost = &host;
        m_input.Call([&host] { host.OnCancel(); });
        host.RunModal();
        m_pHost = nullptr;
    }
    void At(std::function<void(CScrAnlScriptSubedit&)> fn)
    {
        m_input.Call([this, fn] { fn(*m_pHost->m_pSteps); });
    }
    // The enabled state of the buttons, in the order given.
    std::vector<bool> Enabled(std::vector<int> const& ids) const
    {
        std::vector<bool> v;
        for (int const i : ids)
            v.push_back(Control(i) && Control(i)->IsEnabled());
        return v;
    }

    CScrAnlScript m_script;
    CStepListHost* m_pHost = nullptr;
};

TEST_F(CScrStepListTest, ARepeatInsertedAtLineThreeBringsItsStopAndADeletedStopTakesItsStart)
{
    std::vector<CScrAnlStep*> original;
    for (int i = 0; i < 4; ++i)
    {
        Append(std::make_unique<CScrAnlWaitStep>());
        original.push_back(m_script.GetStep(static_cast<std::uint16_t>(i)));
    }
    std::vector<TColorRef> colours;
    std::vector<CStr> lines;
    At([](CScrAnlScriptSubedit& e) { e.Select(3); });
    m_input.Click(CScrAnlScriptSubedit::eInsert).Key(eVkHome).Key(eVkDown).Key(eVkReturn);
    m_input.Key(eVkReturn); // the repeat's own editor
    At(
        [&](CScrAnlScriptSubedit& e)
        {
            lines = e.GetLines();
            for (int i = 0; i < 7; ++i)
                colours.push_back(
                    static_cast<CVXFancyListField*>(m_pHost->FindField(1506))->GetItemColor(i));
            e.Select(4);
        });
    std::vector<CScrAnlStep*> afterInsert;
    std::vector<std::uint16_t> kinds;
    m_input.Call(
        [&]
        {
            afterInsert = m_script.GetStepArray();
            for (CScrAnlStep const* p : afterInsert)
                kinds.push_back(p->GetKind());
        });
    m_input.Click(CScrAnlScriptSubedit::eDelete);
    Run();
    using K = CScrAnlStep;
    EXPECT_EQ(kinds, (std::vector<std::uint16_t>{K::eWait, K::eWait, K::eWait, K::eRepeatStart,
                                                 K::eRepeatStop, K::eWait}));
    ASSERT_EQ(afterInsert.size(), 6u);
    EXPECT_EQ(afterInsert[5], original[3]);
    EXPECT_EQ(colours, (std::vector<TColorRef>{0, 0, 0, 0xFF0000, 0xFF0000, 0, 0}));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5], CStr(L"  6") + original[3]->GetSummaryText());
    EXPECT_TRUE(lines[6].IsEmpty());
    EXPECT_EQ(m_script.GetStepArray(), original);
}

TEST_F(CScrStepListTest, AWaitMovesPastARecordStartButNoBlockEndPassesAnother)
{
    Append(std::make_unique<CScrAnlRepeatStart>());
    Append(std::make_unique<CScrAnlRepeatStop>());
    auto pStart = std::make_unique<CScrAnlRecordStart>();
    pStart->m_Record.Select(0, true);
    Append(std::move(pStart));
    Append(std::make_unique<CScrAnlWaitStep>());
    Append(std::make_unique<CScrAnlRecordStop>());
    std::vector<CScrAnlStep*> const before = m_script.GetStepArray();
    std::vector<CScrAnlStep*> afterRefusal;
    std::vector<CStr> lines;
    At(
        [&](CScrAnlScriptSubedit& e)
        {
            lines = e.GetLines();
            e.Select(2);
        });
    m_input.Click(CScrAnlScriptSubedit::eMoveUp);
    m_input.Call([&] { afterRefusal = m_script.GetStepArray(); });
    At([](CScrAnlScriptSubedit& e) { e.Select(3); });
    m_input.Click(CScrAnlScriptSubedit::eMoveUp);
    Run();
    EXPECT_EQ(afterRefusal, before);
    // Inside the recording one level in, its ends level with each other.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], CStr(L"  4  ") + before[3]->GetSummaryText());
    EXPECT_EQ(lines[4], CStr(L"  5") + before[4]->GetSummaryText());
    EXPECT_EQ(m_script.GetStepArray(),
              (std::vector<CScrAnlStep*>{before[0], before[1], before[3], before[2], before[4]}));
}

TEST_F(CScrStepListTest, TheEmptyLineAndAReadOnlyListOfferOnlyWhatTheyMay)
{
    std::vector<int> const ids = {1502, 1503, 1504, 1505, 1511, 1518};
    std::vector<bool> empty, readOnly;
    m_input.Call([&] { empty = Enabled(ids); });
    Run();
    Append(std::make_unique<CScrAnlWaitStep>());
    bool fEditorUp = false;
    bool fEditorField = true;
    m_input.Call([&] { readOnly = Enabled(ids); });
    m_input.Click(CScrAnlScriptSubedit::eEdit);
    m_input.Call(
        [&]
        {
            fEditorUp = Control(1324) != nullptr;
            fEditorField = fEditorUp && Control(1324)->IsEnabled();
        });
    m_input.Click(eIdOk);
    Run(false);
    EXPECT_EQ(empty, (std::vector<bool>{true, false, false, true, false, true}));
    EXPECT_EQ(readOnly, (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_TRUE(fEditorUp);
    EXPECT_FALSE(fEditorField);
}
// Up and Down in the list: the detail line and the buttons follow the line they reach, and
// the steps are not changed by it.
TEST_F(CScrStepListTest, TheArrowKeysTakeTheDetailLineAndTheButtonsAlong)
{
    Append(std::make_unique<CScrAnlWaitStep>());
    std::wstring const sWait = m_script.GetStep(0)->GetDetailText().Text();
    std::vector<std::pair<std::wstring, bool>> seen; // the detail line, Delete enabled
    auto const look = [&] {
        m_input.Call([&]
                     { seen.emplace_back(Control(1507)->GetText(), Control(1504)->IsEnabled()); });
    };
    m_input.Call([&] { m_model.SetFocus(Control(1506)->GetHandle()); });
    look();
    m_input.Key(eVkDown);
    look();
    m_input.Key(eVkUp);
    look();
    bool fModified = true;
    At([&](CScrAnlScriptSubedit&) { fModified = m_pHost->IsModified(); });
    Run();
    // Only a change to the steps is one to save.
    EXPECT_FALSE(fModified);
    EXPECT_EQ(seen, (std::vector<std::pair<std::wstring, bool>>{
                        {sWait, true}, {L" ", false}, {sWait, true}}));
}

// The chooser of the import: the one file the test gives, counted.
CFileSpec s_importFile;
int s_iImportChoices = 0;
std::vector<CFileSpec> ChooseImportFile(SReportFileChoice const&)
{
    ++s_iImportChoices;
    return {s_importFile};
}

std::unique_ptr<CScrAnlRecordStart> Recording(std::uint32_t uiSignal)
{
    auto p = std::make_unique<CScrAnlRecordStart>();
    p->m_Record.Select(0, uiSignal == 0);
    p->m_Record.Select(1, uiSignal == 1);
    return p;
}

// Stand-alone conditions of a wait, a recording of pressure with a wait inside, imported
// into a script at its selected line; outside every block, and only when their recording
// records what this script's of that name does.
TEST_F(CScrStepListTest, ImportsAnotherScriptsStepsOnlyOutsideBlocksAndWithFittingRecordings)
{
    CTempDir dir;
    CFileManager hub(CStr(L"4175"), true);
    SetDocumentFileManager(&hub);
    TChooseReportFiles const pfnPrevious = SetReportFileChooser(&ChooseImportFile);
    CFileSpec const sac(CStr(dir.Folder() + L"steps.SAC"));
    std::vector<std::uint16_t> sourceKinds;
    {
        CScrAnalysisCond source(0, &hub, sac, CCoordSubset::eModeEdit);
        CScrAnlScript& script = source.GetScript();
        script.InsertStep(std::make_unique<CScrAnlWaitStep>(), 0);
        script.InsertStep(Recording(0), 1);
        script.InsertStep(std::make_unique<CScrAnlWaitStep>(), 2);
        script.InsertStep(std::make_unique<CScrAnlRecordStop>(), 3);
        for (CScrAnlStep const* p : script.GetStepArray())
            sourceKinds.push_back(p->GetKind());
        ASSERT_EQ(source.Save(CFileSpec()), 1);
    }
    CFileSpec const notContainer(CStr(dir.Folder() + L"text.SAC"));
    std::ofstream(dir.Path() / "text.SAC") << "not a container";
    using K = CScrAnlStep;
    struct SCase
    {
        char const* m_pszName;
        std::vector<std::uint16_t> m_kinds; // the script's, a recording of temperature
        int m_iSelect;
        CFileSpec m_file;
        unsigned m_uText; // the refusal's; 0: the steps go in
        int m_iChoices;
    };
    unsigned const uOpenError = 1; // the file's own open error
    SCase const cases[] = {
        {"InsideARepeat",
         {K::eRepeatStart, K::eWait, K::eRepeatStop},
         1,
         sac,
         CScrAnlScriptSubedit::eTextImportInsideBlock,
         0},
        {"OtherSignals",
         {K::eRecordStart, K::eRecordStop},
         2,
         sac,
         CScrAnlScriptSubedit::eTextImportIncompatible,
         1},
        {"NoContainer", {K::eWait}, 0, notContainer, uOpenError, 1},
        {"BetweenTwoWaits", {K::eWait, K::eWait}, 1, sac, 0, 1},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        m_script.Clear();
        for (std::uint16_t const uwKind : c.m_kinds)
            Append(uwKind == K::eRecordStart
                       ? Recording(1)
                       : GetScriptTypeTable(0).m_ppStepPrototypes[uwKind]->Clone());
        std::vector<CScrAnlStep*> const before = m_script.GetStepArray();
        s_importFile = c.m_file;
        s_iImportChoices = 0;
        std::size_t const nMessages = Messages().size();
        At([&c](CScrAnlScriptSubedit& e) { e.Select(c.m_iSelect); });
        m_input.Click(CScrAnlScriptSubedit::eImport);
        Run();
        EXPECT_EQ(s_iImportChoices, c.m_iChoices);
        std::vector<std::wstring> const texts = Messages();
        if (c.m_uText == uOpenError)
        {
            EXPECT_EQ(m_script.GetStepArray(), before);
            ASSERT_EQ(texts.size(), nMessages + 1) << ::testing::PrintToString(texts);
            EXPECT_NE(texts.back().find(c.m_file.GetPath().Text()), std::wstring::npos);
            continue;
        }
        if (c.m_uText != 0)
        {
            EXPECT_EQ(m_script.GetStepArray(), before);
            ASSERT_EQ(texts.size(), nMessages + 1);
            EXPECT_EQ(texts.back(), c.m_uText == CScrAnlScriptSubedit::eTextImportIncompatible
                                        ? CStr(FormatFromStringId(c.m_uText) % L"Continuous").Text()
                                        : CStr(c.m_uText).Text());
            continue;
        }
        EXPECT_EQ(texts.size(), nMessages);
        std::vector<std::uint16_t> kinds;
        for (CScrAnlStep const* p : m_script.GetStepArray())
            kinds.push_back(p->GetKind());
        EXPECT_EQ(kinds, (std::vector<std::uint16_t>{K::eWait, K::eWait, K::eRecordStart, K::eWait,
                                                     K::eRecordStop, K::eWait}));
        EXPECT_EQ(m_script.GetStep(0), before[0]);
        EXPECT_EQ(m_script.GetStep(5), before[1]);
        ASSERT_NE(m_script.GetTableList().Find(CStr(L"Continuous")), nullptr);
    }
    SetReportFileChooser(pfnPrevious);
    SetDocumentFileManager(nullptr);
}

// The report list in the report options' form, hosted by a dialog of that template: a log,
// an item list and a second log.
class CReportListHost : public CVXFormDialog
{
public:
    CReportListHost(CWnd* pParent, CScrRptList& list) : CVXFormDialog(pParent, 1124), m_List(list)
    {
    }
    bool BindFields() override
    {
        m_pReports = new CScrRptListSubEdit(this, m_List);
        bool const fBound = CVXFormDialog::BindFields();
        m_pReports->GetField()->Fill();
        m_pReports->UpdateButtons();
        return fBound;
    }
    CScrRptListSubEdit* m_pReports = nullptr;

private:
    CScrRptList& m_List;
};

class CScrReportListTest : public CScrStepEditorTest
{
protected:
    CScrReportListTest()
    {
        for (std::uint16_t const uwKind : {0, 1, 0})
            m_list.Insert(m_list.CreateReport(uwKind), m_list.GetCount());
        for (std::uint16_t i = 0; i < m_list.GetCount(); ++i)
            m_reports.push_back(m_list.GetReport(i));
    }
    std::vector<CScrRpt*> Order() const
    {
        std::vector<CScrRpt*> v;
        for (std::uint16_t i = 0; i < m_list.GetCount(); ++i)
            v.push_back(m_list.GetReport(i));
        return v;
    }
    std::vector<bool> Enabled() const
    {
        std::vector<bool> v;
        for (std::uint16_t i = 0; i < m_list.GetCount(); ++i)
            v.push_back(m_list.GetReport(i)->IsEnabled());
        return v;
    }

    CScrRptList m_list{0};
    std::vector<CScrRpt*> m_reports;
};

TEST_F(CScrReportListTest, MovesStopAtTheEndsAndDeleteAllAnsweredNoKeepsTheList)
{
    CReportListHost host(m_pMain, m_list);
    std::vector<CScrRpt*> afterEnds;
    auto const select = [&](int i)
    { m_input.Call([&host, i] { host.m_pReports->GetField()->SetSelection(i, true); }); };
    select(0);
    m_input.Click(CScrRptListSubEdit::eMoveUp);
    select(2);
    m_input.Click(CScrRptListSubEdit::eMoveDown);
    m_input.Call([&] { afterEnds = Order(); });
    select(1);
    m_input.Click(CScrRptListSubEdit::eMoveUp);
    m_input.Click(CScrRptListSubEdit::eDeleteAll);
    m_input.Call([&host] { host.OnCancel(); });
    host.RunModal();
    EXPECT_EQ(afterEnds, m_reports);
    EXPECT_EQ(Order(), (std::vector<CScrRpt*>{m_reports[1], m_reports[0], m_reports[2]}));
}

// Edit runs the selected report's editor, and on the empty row adds an item list as Add
// does; a report added and cancelled in its editor does not go in, and a log has no editor.
TEST_F(CScrReportListTest, AddAndEditRunTheReportsEditorAndEditOnTheEmptyRowAddsAnItemList)
{
    static std::vector<std::uint16_t> s_edited;
    static bool s_fAccept = true;
    s_edited.clear();
    SetScrRptEditor(
        [](CScrRpt& report, CWnd*, CScrRecTableList const&)
        {
            s_edited.push_back(report.GetKind());
            return s_fAccept;
        });
    CReportListHost host(m_pMain, m_list);
    auto const select = [&](int i)
    { m_input.Call([&host, i] { host.m_pReports->GetField()->SetSelection(i, true); }); };
    bool fEditOnALog = true;
    bool fModified = false;
    select(0);
    m_input.Call([&] { fEditOnALog = Control(CScrRptListSubEdit::eEdit)->IsEnabled(); });
    select(1);
    m_input.Click(CScrRptListSubEdit::eEdit);
    select(3); // the empty row
    m_input.Click(CScrRptListSubEdit::eEdit);
    select(0);
    m_input.Call([] { s_fAccept = false; });
    m_input.Click(CScrRptListSubEdit::eAddSummary);
    m_input.Call(
        [&]
        {
            fModified = host.IsModified();
            host.OnCancel();
        });
    host.RunModal();
    SetScrRptEditor(nullptr);
    s_fAccept = true;
    EXPECT_FALSE(fEditOnALog);
    EXPECT_TRUE(fModified);
    EXPECT_EQ(s_edited, (std::vector<std::uint16_t>{1, 1, 2}));
    std::vector<CScrRpt*> const order = Order();
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(std::vector<CScrRpt*>(order.begin(), order.begin() + 3), m_reports);
    EXPECT_EQ(order[3]->GetKind(), 1u);
}

TEST_F(CScrReportListTest, TheSelectionDialogKeepsItsChecksOnOkAndPutsEveryFlagBackOnCancel)
{
    m_input.Key(eVkSpace).Key(eVkDown).Key(eVkSpace).Key(eVkEscape);
    EXPECT_FALSE(EditReportSelection(m_pMain, m_list));
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true}));
    m_input.Key(eVkSpace).Key(eVkDown).Key(eVkSpace).Key(eVkReturn);
    EXPECT_TRUE(EditReportSelection(m_pMain, m_list));
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true}));
}

// The report options' file buttons in their form over stand-alone options of one log:
// reports added from another file go in as copies at the selection and leave that file as
// it was; a load takes the other file's title and list; a file without report options is
// refused with its error and the list stays; Save As writes options that read back.
class CReportFilesHost : public CVXFormDialog
{
public:
    CReportFilesHost(CWnd* pParent, CScrReportOpt& options)
        : CVXFormDialog(pParent, 1124), m_Options(options)
    {
    }
    bool BindFields() override
    {
        m_pReports = new CScrRptListSubEdit(this, m_Options.GetList());
        new CScrPartFilesSubEdit(this, m_Options, m_pReports);
        bool const fBound = CVXFormDialog::BindFields();
        m_pReports->Refresh();
        return fBound;
    }
    CScrRptListSubEdit* m_pReports = nullptr;

private:
    CScrReportOpt& m_Options;
};

TEST_F(CScrReportListTest, TheFileButtonsAddLoadAndSaveReportOptions)
{
    CTempDir dir;
    CFileManager hub(CStr(L"4175"), true);
    SetDocumentFileManager(&hub);
    TChooseReportFiles const pfnPrevious = SetReportFileChooser(&ChooseImportFile);
    auto const path = [&dir](wchar_t const* psz) { return CFileSpec(CStr(dir.Folder() + psz)); };
    {
        CScrReportOpt other(0, &hub, path(L"other.SRO"), CCoordSubset::eModeEdit);
        other.SetTitle(CStr(L"Other"));
        for (std::uint16_t const uwKind : {1, 0})
            other.GetList().Insert(other.GetList().CreateReport(uwKind),
                                   other.GetList().GetCount());
        ASSERT_EQ(other.Save(CFileSpec()), 1);
        CScrAnalysisCond conditions(0, &hub, path(L"steps.SAC"), CCoordSubset::eModeEdit);
        ASSERT_EQ(conditions.Save(CFileSpec()), 1);
    }
    auto const bytes = [&dir](char const* psz)
    {
        std::ifstream is(dir.Path() / psz, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(is), {});
    };
    std::string const sOther = bytes("other.SRO");
    CScrReportOpt options(0, &hub, path(L"own.SRO"), CCoordSubset::eModeEdit);
    options.SetTitle(CStr(L"Own"));
    options.GetList().Insert(options.GetList().CreateReport(0), 0);
    auto const kinds = [&options]
    {
        std::vector<std::uint16_t> v;
        for (std::uint16_t i = 0; i < options.GetList().GetCount(); ++i)
            v.push_back(options.GetList().GetReport(i)->GetKind());
        return v;
    };
    auto const press = [&](CFileSpec const& file, int iButton)
    {
        s_importFile = file;
        CReportFilesHost host(m_pMain, options);
        m_input.Call([&host] { host.m_pReports->GetField()->SetSelection(0, true); });
        m_input.Click(iButton);
        m_input.Call([&host] { host.OnCancel(); });
        host.RunModal();
    };

    press(path(L"other.SRO"), CScrPartFilesSubEdit::eAddReports);
    EXPECT_EQ(kinds(), (std::vector<std::uint16_t>{1, 0, 0}));
    EXPECT_EQ(options.GetTitle(), L"Own");
    EXPECT_EQ(bytes("other.SRO"), sOther);

    press(path(L"steps.SAC"), CScrPartFilesSubEdit::eLoad);
    std::vector<std::wstring> const refused = Messages();
    ASSERT_EQ(refused.size(), 1u) << ::testing::PrintToString(refused);
    EXPECT_NE(refused[0].find(path(L"steps.SAC").GetPath().Text()), std::wstring::npos);
    EXPECT_EQ(kinds(), (std::vector<std::uint16_t>{1, 0, 0}));

    press(path(L"other.SRO"), CScrPartFilesSubEdit::eLoad);
    EXPECT_EQ(kinds(), (std::vector<std::uint16_t>{1, 0}));
    EXPECT_EQ(options.GetTitle(), L"Other");

    options.SetTitle(CStr(L"Copy"));
    press(path(L"copy.SRO"), CScrPartFilesSubEdit::eSaveAs);
    EXPECT_EQ(Messages(), refused);
    {
        CScrReportOpt copy(0, &hub, path(L"copy.SRO"), CCoordSubset::eModeReadOnly);
        EXPECT_EQ(copy.GetTitle(), L"Copy");
        EXPECT_EQ(copy.GetList().GetCount(), 2u);
    }
    SetReportFileChooser(pfnPrevious);
    SetDocumentFileManager(nullptr);
}

// The information editors' button 1661 in the basic editor's form: a document that has not
// run takes the other document's parts; one that has run reads nothing and says so.
class CDocumentLoadHost : public CVXFormDialog
{
public:
    CDocumentLoadHost(CWnd* pParent, CScrSample& document)
        : CVXFormDialog(pParent, 1120), m_Document(document)
    {
    }
    bool BindFields() override
    {
        new CScrDocumentLoadSubEdit(this, m_Document);
        return CVXFormDialog::BindFields();
    }

private:
    CScrSample& m_Document;
};

TEST_F(CScrStepListTest, ADocumentThatHasNotRunTakesTheOtherDocumentsParts)
{
    CTempDir dir;
    CFileManager hub(CStr(L"4175"), true);
    TChooseReportFiles const pfnPrevious = SetReportFileChooser(&ChooseImportFile);
    auto const path = [&dir](wchar_t const* psz) { return CFileSpec(CStr(dir.Folder() + psz)); };
    {
        CScrSample source(0, &hub, path(L"source.ZEZ"), CCoordSubset::eModeEdit, false);
        source.GetConditions().SetTitle(CStr(L"from the source"));
        source.GetConditions().GetScript().InsertStep(std::make_unique<CScrAnlWaitStep>(), 0);
        ASSERT_EQ(source.Save(CFileSpec()), 1);
    }
    s_importFile = path(L"source.ZEZ");
    struct
    {
        std::uint16_t m_uStatus;
        bool m_fLoads;
    } const aCases[] = {{CSampleBase::eStatusAnalysed, false},
                        {CSampleBase::eStatusNotAnalysed, true}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uStatus);
        CScrSample target(0, &hub, path(L"target.ZEZ"), CCoordSubset::eModeEdit, false);
        ASSERT_TRUE(target.IsOpened());
        target.SetStatus(c.m_uStatus);
        std::size_t const nMessages = Messages().size();
        CDocumentLoadHost host(m_pMain, target);
        bool fModified = false;
        m_input.Click(CScrDocumentLoadSubEdit::eLoad);
        m_input.Call(
            [&host, &fModified]
            {
                fModified = host.IsModified();
                host.OnCancel();
            });
        host.RunModal();
        EXPECT_EQ(target.GetConditions().GetTitle() == L"from the source", c.m_fLoads);
        EXPECT_EQ(target.GetConditions().GetScript().GetCount(), c.m_fLoads ? 1u : 0u);
        EXPECT_EQ(fModified, c.m_fLoads);
        EXPECT_EQ(Messages().size(), nMessages + (c.m_fLoads ? 0 : 1));
    }
    SetReportFileChooser(pfnPrevious);
}

// The document's status locks its editors: once it has run, its prefix, the parts taken from
// other files, the titles and the steps stay as they ran; the reports may still be chosen, and
// the parts saved as files of their own.
TEST_F(CScrStepListTest, ADocumentThatHasRunLocksWhatItRanWith)
{
    CTempDir dir;
    CFileManager hub(CStr(L"4175"), true);
    CFrameSamples* const pPreviousSamples = GetFrameSamples();
    SetFrameSamples(&WrapFrameSamples(pPreviousSamples));
    CWnd* const pPreviousMain = GetAppMainWnd();
    SetAppMainWnd(m_pMain);
    struct
    {
        std::uint16_t m_uStatus;
        bool m_fOpen;
    } const aCases[] = {{CSampleBase::eStatusAnalysed, false},
                        {CSampleBase::eStatusNotAnalysed, true}};
    // The editor's template, then its controls.
    std::vector<std::pair<int, std::vector<int>>> const aControls = {
        {1120, {504, 1661}},
        {1121, {504, 1661, 1669}},
        {1122, {1500, 1661, 1502, 1663}},
        {1124, {1512, 1661, 1662, 1663}}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.m_uStatus);
        auto* pDocument = new CScrSample(0, &hub, CFileSpec(CStr(dir.Folder() + L"locked.ZEZ")),
                                         CCoordSubset::eModeEdit, false);
        pDocument->SetStatus(c.m_uStatus);
        // No report to open the frame on: it opens on the basic editor.
        pDocument->GetReportOptions().GetList().RemoveAll();
        auto* pFrame = new CContainer(pDocument, true);
        ASSERT_TRUE(pFrame->Create());
        std::map<int, std::vector<bool>> seen;
        for (int const iPage : {0, 1})
        {
            pFrame->SetPage(iPage);
            for (Editor* pEditor : pFrame->GetEditors())
                for (auto const& [iTemplate, ids] : aControls)
                    if (pEditor->GetTemplateId() == iTemplate)
                        for (int const iId : ids)
                        {
                            CWnd* pControl = pEditor->GetWnd()->GetDlgItem(iId);
                            seen[iTemplate].push_back(pControl && pControl->IsEnabled());
                        }
        }
        bool const f = c.m_fOpen;
        EXPECT_EQ(seen, (std::map<int, std::vector<bool>>{{1120, {f, f}},
                                                          {1121, {f, f, true}},
                                                          {1122, {f, f, f, true}},
                                                          {1124, {f, true, true, true}}}));
        m_model.DestroyWindow(pFrame->GetWnd()->GetHandle());
    }
    SetAppMainWnd(pPreviousMain);
    SetFrameSamples(pPreviousSamples);
}
} // namespace
