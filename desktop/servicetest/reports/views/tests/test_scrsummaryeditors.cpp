// The summary report's editors in the window model, on the program's dialogs: moves that stop
// at the ends, duplicates that refuse or warn, formulas the check evaluates with every
// variable 0, names the variable editor refuses, and what Cancel and OK leave.
#include "../../../../app/tests/answeringlogui.h"

#include "appmainwnd.h"
#include "logger.h"
#include "msgbox.h"
#include "programpath.h"
#include "resources.h"
#include "scrfamily.h"
#include "scrrectablelist.h"
#include "scrsummaryeditors.h"
#include "tempdir.h"
#include "wininput.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <sstream>

namespace
{
SScrVariableDesc const s_aSummaryVariables[] = {{3509, 10062, 0, 3, 0}, {3479, 10074, 0, 3, 0}};

class CScrSummaryEditorsTest : public testing::Test
{
protected:
    CScrSummaryEditorsTest() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        CLogger::Instance().SetLogUIFactory(
            [this](CFileSpec const& log, CFileSpec const&)
            { return std::make_unique<CAnsweringLogUI>(m_shown, m_answers, log); });
        m_oldProgram = GetProgramFileSpec();
        SetProgramFileSpec(CFileSpec(CStr(m_dir.Folder() + L"4175")));
        CMsgBox::OpenLog();
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        m_model.SetResourceSource(source);
        m_model.SetInputSource(&m_input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 900, 700};
        m_pMain = m_model.CreateWindow(main);
        SetAppMainWnd(m_pMain);
        SetVariableTable(GetScriptTypeTable(0), 2, s_aSummaryVariables, nullptr);
        SScrRecTable* pEntry = m_list.Add(L"Continuous");
        pEntry->m_sName = L"Continuous";
        pEntry->m_vSignals = {0, 1};
    }
    ~CScrSummaryEditorsTest() override
    {
        SetVariableTable(GetScriptTypeTable(0), 0, nullptr, nullptr);
        SetAppMainWnd(nullptr);
        CLogger::SetInstance(m_pPreviousLogger);
        SetProgramFileSpec(m_oldProgram);
    }

    void InDialog(std::function<void()> fn) { m_input.Call(std::move(fn)); }
    void TypeInto(int iId, std::wstring const& sText)
    {
        m_input.Call(
            [this, iId]
            {
                CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
                m_model.SetFocus(pDialog->GetDlgItem(iId)->GetHandle());
            });
        m_input.Type(sText);
    }
    void Clear(int iId)
    {
        TypeInto(iId, L"");
        m_input.Key(eVkDelete);
    }
    bool IsEnabled(int iId)
    {
        CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
        CWnd* p = pDialog ? pDialog->GetDlgItem(iId) : nullptr;
        return p && p->IsEnabled();
    }
    void AddVar(CScrRptSummary& summary, wchar_t const* pszName, wchar_t const* pszLabel)
    {
        auto p = std::make_unique<CScrRptSummaryVar>(0);
        p->m_sName = pszName;
        p->m_sLabel = pszLabel;
        p->m_sDataSource = L"Continuous";
        summary.m_apVars.push_back(std::move(p));
    }
    void AddSub(CScrRptSummary& summary, wchar_t const* pszTitle, wchar_t const* pszFormula)
    {
        auto p = std::make_unique<CScrSummarySubRpt>(0, &summary);
        p->m_sTitle = pszTitle;
        p->m_sName = pszTitle;
        p->m_sFormula = pszFormula;
        summary.m_apSubRpts.push_back(std::move(p));
    }
    static std::wstring Names(CScrRptSummary const& summary)
    {
        std::wstring s;
        for (auto const& p : summary.m_apVars)
            s += p->m_sName.Text() + L";";
        return s;
    }
    static std::string Stored(CScrRptSummary& summary)
    {
        std::stringstream ss;
        summary.Write(ss);
        return ss.str();
    }
    bool Shown(unsigned int uiId) const
    {
        std::wstring const s = CStr(uiId).Text();
        for (SShown const& m : m_shown)
            if (m.m_sText.find(s) != std::wstring::npos)
                return true;
        return false;
    }

    CTempDir m_dir;
    CFileSpec m_oldProgram;
    std::shared_ptr<CLogger> m_pPreviousLogger;
    std::vector<SShown> m_shown;
    std::deque<int> m_answers;
    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CScrRecTableList m_list;
};

TEST_F(CScrSummaryEditorsTest, MovesStopAtTheEndsAndCancelRestoresTheSummary)
{
    CScrRptSummary summary(0);
    AddVar(summary, L"a", L"A");
    AddVar(summary, L"b", L"B");
    AddSub(summary, L"only", L"a");
    std::string const sBefore = Stored(summary);
    using E = CScrRptSummaryEdit;
    struct SStep
    {
        int m_iList, m_iSelect;
        int m_iCommand; // -1: none
        int m_iAfter;
        bool m_fUp, m_fDown, m_fObject;
        wchar_t const* m_pszNames;
    } const aSteps[] = {
        {0, 0, -1, 0, false, true, true, L"a;b;"},           // the first does not go up
        {0, 1, -1, 1, true, false, true, L"a;b;"},           // the last does not go down
        {0, 2, -1, 2, false, false, false, L"a;b;"},         // the empty entry
        {1, 0, -1, 0, false, false, true, L"a;b;"},          // a single object
        {0, 1, E::eMoveUp, 0, false, true, true, L"b;a;"},   //
        {0, 0, E::eMoveDown, 1, true, false, true, L"a;b;"}, //
        {0, 0, E::eCopy, 1, true, true, true, L"a;a-Copy1;b;"},
        {0, 1, E::eDelete, 1, true, false, true, L"a;b;"},
        {0, 0, E::eDeleteAll, 0, false, true, true, L"a;b;"}, // answered No
    };
    E* pDialog = nullptr;
    for (SStep const& s : aSteps)
    {
        InDialog(
            [&, s]
            {
                pDialog->GetList(s.m_iList)->SetSelection(s.m_iSelect, true);
                pDialog->UpdateButtons();
            });
        if (s.m_iCommand >= 0)
            m_input.Click(E::ButtonId(s.m_iList, static_cast<E::ECommand>(s.m_iCommand)));
        InDialog(
            [&, s]
            {
                SCOPED_TRACE(s.m_pszNames);
                EXPECT_EQ(pDialog->GetList(s.m_iList)->GetCurSel(), s.m_iAfter);
                EXPECT_EQ(Names(summary), s.m_pszNames);
                EXPECT_EQ(IsEnabled(E::ButtonId(s.m_iList, E::eMoveUp)), s.m_fUp);
                EXPECT_EQ(IsEnabled(E::ButtonId(s.m_iList, E::eMoveDown)), s.m_fDown);
                EXPECT_EQ(IsEnabled(E::ButtonId(s.m_iList, E::eEdit)), s.m_fObject);
                EXPECT_EQ(IsEnabled(E::ButtonId(s.m_iList, E::eDelete)), s.m_fObject);
                EXPECT_TRUE(IsEnabled(E::ButtonId(s.m_iList, E::eAdd)));
            });
    }
    InDialog([&] { pDialog->Run(1, E::eDelete); });
    m_input.Click(2);
    CScrRptSummaryEdit dialog(m_pMain, summary, &m_list);
    pDialog = &dialog;
    EXPECT_FALSE(dialog.RunModal());
    EXPECT_TRUE(Shown(2388));
    EXPECT_EQ(Stored(summary), sBefore);
    EXPECT_EQ(summary.GetUndoCount(), 0u);
    EXPECT_EQ(m_input.Remaining(), 0u);
}

TEST_F(CScrSummaryEditorsTest, AnAcceptedSummaryKeepsItsVariablesAndFormulasThroughItsStoredForm)
{
    CScrRptSummary summary(0);
    AddVar(summary, L"m1", L"Mean");
    AddVar(summary, L"s", L"SD");
    AddSub(summary, L"Ratio", L"(m1 - s) / s * 100");
    AddSub(summary, L"Square", L"m1 ^ 2 / pi");
    std::string const sBefore = Stored(summary);
    m_input.Click(1);
    EXPECT_TRUE(EditScrRptSummary(summary, m_pMain, &m_list));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(Stored(summary), sBefore);
    std::stringstream ss(sBefore);
    CScrRptSummary copy(0);
    ASSERT_NE(copy.Read(ss), 0);
    EXPECT_EQ(Names(copy), L"m1;s;");
    ASSERT_EQ(copy.m_apSubRpts.size(), 2u);
    EXPECT_EQ(copy.m_apSubRpts[1]->m_sFormula, L"m1 ^ 2 / pi");
    EXPECT_EQ(Stored(copy), sBefore);
}

TEST_F(CScrSummaryEditorsTest, DuplicateNamesAndBadFormulasRefuseOkWhileOtherDuplicatesWarn)
{
    struct SCase
    {
        wchar_t const* m_pszSecondName;
        wchar_t const* m_pszFormula;
        bool m_fAccepted;
        unsigned int m_uiFirst, m_uiHeader;
    } const aCases[] = {
        {L"a", L"a + b", false, 2679, 2680},
        // The check evaluates every variable as 0.
        {L"b", L"log(a)", false, 2670, 0},
        // Both share the label "L": a warning, and the editor closes.
        {L"b", L"a + b", true, 2681, 2699},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszFormula);
        CScrRptSummary summary(0);
        AddVar(summary, L"a", L"L");
        AddVar(summary, c.m_pszSecondName, L"L");
        AddSub(summary, L"r", c.m_pszFormula);
        CScrRptSummaryEdit* pDialog = nullptr;
        m_input.Click(1);
        if (c.m_fAccepted)
            m_input.Click(1); // the warning
        else
        {
            InDialog([&] { EXPECT_TRUE(pDialog->GetWnd()->IsWindowVisible()); });
            InDialog([&] { m_model.SetFocus(pDialog->GetWnd()->GetHandle()); });
            m_input.Click(2);
        }
        CScrRptSummaryEdit dialog(m_pMain, summary, &m_list);
        pDialog = &dialog;
        EXPECT_EQ(dialog.RunModal(), c.m_fAccepted);
        std::wstring const s = dialog.GetMessage().Text();
        EXPECT_EQ(s.find(CStr(c.m_uiFirst).Text()), 0u) << s;
        if (c.m_uiHeader != 0)
            EXPECT_NE(s.find(CStr(c.m_uiHeader).Text()), std::wstring::npos) << s;
    }
}

TEST_F(CScrSummaryEditorsTest, TheVariableAndSubReportEditorsRefuseAndWriteEveryField)
{
    CScrRptSummary summary(0);
    // A variable: an empty name, then one with a blank, then an accepted one.
    CScrRptSummaryVar var(0);
    var.m_sDataSource = L"Continuous";
    Clear(CScrRptSummaryVarEdit::eName);
    m_input.Click(1);
    TypeInto(CScrRptSummaryVarEdit::eName, L"m 1");
    m_input.Click(1);
    TypeInto(CScrRptSummaryVarEdit::eName, L"m1");
    TypeInto(CScrRptSummaryVarEdit::eDecimals, L"4");
    m_input.Click(CScrRptSummaryVarEdit::eShowValue);
    m_input.Click(CScrRptSummaryVarEdit::e2DRadio);
    InDialog([&] { EXPECT_FALSE(IsEnabled(1570)); });
    InDialog([&] { EXPECT_TRUE(IsEnabled(1571)); });
    m_input.Click(1);
    EXPECT_TRUE(EditScrRptSummaryVar(var, m_pMain, &m_list));
    EXPECT_TRUE(Shown(2668));
    EXPECT_TRUE(Shown(2669));
    EXPECT_EQ(var.m_sName, L"m1");
    EXPECT_EQ(var.m_sLabel, L"m1");
    EXPECT_EQ(var.m_wDecimals, 4);
    EXPECT_EQ(var.m_fShowValue, 1);
    EXPECT_EQ(var.m_eStat, CScrRptSummaryVar::eStat2D);
    summary.m_apVars.push_back(std::make_unique<CScrRptSummaryVar>(var));

    // A sub-report: no title, then a formula the check refuses, then one it takes.
    CScrSummarySubRpt sub(0, &summary);
    m_shown.clear();
    Clear(CScrSummarySubRptEdit::eTitle);
    m_input.Click(1);
    TypeInto(CScrSummarySubRptEdit::eTitle, L"Ratio");
    m_input.Click(1);
    TypeInto(CScrSummarySubRptEdit::eName, L"Ratio");
    TypeInto(CScrSummarySubRptEdit::eFormula, L"log(m1)");
    m_input.Click(1);
    TypeInto(CScrSummarySubRptEdit::eFormula, L"m1 * 2");
    TypeInto(CScrSummarySubRptEdit::eUnit, L"%");
    m_input.Click(CScrSummarySubRptEdit::eFirstLimit + 3 * 2);
    TypeInto(CScrSummarySubRptEdit::eFirstLimit + 3 * 2 + 1, L"1.5");
    TypeInto(CScrSummarySubRptEdit::eFirstLimit + 3 * 2 + 2, L"too high");
    m_input.Click(1);
    EXPECT_TRUE(EditScrSummarySubRpt(sub, m_pMain));
    EXPECT_TRUE(Shown(2678));
    EXPECT_TRUE(Shown(2670));
    EXPECT_EQ(sub.m_sTitle, L"Ratio");
    EXPECT_EQ(sub.m_sName, L"Ratio");
    EXPECT_EQ(sub.m_sFormula, L"m1 * 2");
    EXPECT_EQ(sub.m_sUnit, L"%");
    EXPECT_EQ(sub.m_awLimitOn[2], 1);
    EXPECT_DOUBLE_EQ(sub.m_adLimit[2], 1.5);
    EXPECT_EQ(sub.m_asLimitMsg[2], L"too high");

    // Cancel leaves the sub-report as it was.
    TypeInto(CScrSummarySubRptEdit::eFormula, L"m1");
    m_input.Click(2);
    EXPECT_FALSE(EditScrSummarySubRpt(sub, m_pMain));
    EXPECT_EQ(sub.m_sFormula, L"m1 * 2");
    EXPECT_EQ(sub.GetUndoCount(), 0u);
    EXPECT_EQ(m_input.Remaining(), 0u);
}
} // namespace
