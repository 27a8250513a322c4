// The editors of item-list reports and their statistics items in the window model, on the
// program's dialogs: the list's trailing empty entry, moves that stop at the ends, the
// choosers' offers, and what Cancel leaves.
#include "appmainwnd.h"
#include "comboboxfield.h"
#include "listboxfield.h"
#include "resources.h"
#include "scrfamily.h"
#include "scrrectablelist.h"
#include "scrrpteditors.h"
#include "wininput.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

namespace
{
// Temperature, a variable without a name, pressure; the pressure in two units.
SScrVariableDesc const s_aVariables[] = {
    {3509, 10062, 0, 3, 0}, {0, 0, 0, 3, 0}, {3479, 10074, 0, 3, 0}};
std::uint16_t const s_aPressureUnits[] = {10074, 10207};
double const s_adPressureFactors[] = {1.0, 0.145};
SScrUnitChoice const s_aUnitChoices[] = {{}, {}, {2, s_aPressureUnits, s_adPressureFactors}};

class CScrRptEditorsTest : public testing::Test
{
protected:
    CScrRptEditorsTest()
    {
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
        SetVariableTable(GetScriptTypeTable(0), 3, s_aVariables, s_aUnitChoices);
        SScrRecTable* pEntry = m_list.Add(L"Continuous");
        pEntry->m_sName = L"Continuous";
        pEntry->m_vSignals = {0, 1, 2};
    }
    ~CScrRptEditorsTest() override
    {
        SetVariableTable(GetScriptTypeTable(0), 0, nullptr, nullptr);
        SetAppMainWnd(nullptr);
    }

    // Runs fn inside the dialog that is up when the input gets there.
    void InDialog(std::function<void()> fn) { m_input.Call(std::move(fn)); }
    // Focuses a control of the dialog that is up then (its text selected) and types.
    void TypeInto(int iId, std::wstring const& sText)
    {
        Focus(iId);
        m_input.Type(sText);
    }
    void Focus(int iId)
    {
        m_input.Call(
            [this, iId]
            {
                CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
                m_model.SetFocus(pDialog->GetDlgItem(iId)->GetHandle());
            });
    }
    bool IsEnabled(int iId)
    {
        CWnd* pDialog = m_model.FromHandle(m_model.GetActiveWindow());
        CWnd* p = pDialog ? pDialog->GetDlgItem(iId) : nullptr;
        return p && p->IsEnabled();
    }
    static std::wstring Titles(CScrRptData const& report)
    {
        std::wstring s;
        for (auto const& p : report.m_vItems)
            s += p->GetTitle().Text() + L";";
        return s;
    }
    static std::unique_ptr<CScrRpt1DStat> Item(wchar_t const* psz)
    {
        auto p = std::make_unique<CScrRpt1DStat>(0);
        p->m_sTitle = psz;
        return p;
    }

    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CScrRecTableList m_list;
};

TEST_F(CScrRptEditorsTest, TheListsEmptyEntryInsertsAtTheEndAndMovesStopAtTheEnds)
{
    CScrRptData report(0);
    report.m_vItems.push_back(Item(L"a"));
    report.m_vItems.push_back(Item(L"b"));
    struct SStep
    {
        int m_iSelect; // the list's selection before the button
        int m_iButton; // 0: none
        int m_iAfter;  // the selection after it
        bool m_fItemButtons;
        wchar_t const* m_pszTitles;
    } const aSteps[] = {
        {2, 0, 2, false, L"a;b;"},                               // the empty entry: no item
        {0, CScrRptDataEdit::eUpButton, 0, true, L"a;b;"},       // the first does not go up
        {1, CScrRptDataEdit::eDownButton, 1, true, L"a;b;"},     // the last does not go down
        {1, CScrRptDataEdit::eUpButton, 0, true, L"b;a;"},       //
        {0, CScrRptDataEdit::eDownButton, 1, true, L"a;b;"},     //
        {2, CScrRptDataEdit::eInsert1D, 3, false, L"a;b;new;"},  // appended
        {0, CScrRptDataEdit::eDeleteButton, 0, true, L"b;new;"}, //
    };
    CScrRptDataEdit* pDialog = nullptr;
    for (SStep const& s : aSteps)
    {
        InDialog(
            [&, s]
            {
                pDialog->GetList()->SetSelection(s.m_iSelect, true);
                pDialog->GetList()->FireEvent(pDialog->GetList(), eEventSelChange,
                                              CScrRptDataEdit::eItemList);
            });
        if (s.m_iButton != 0)
            m_input.Click(s.m_iButton);
        if (s.m_iButton == CScrRptDataEdit::eInsert1D)
        {
            // The new item's own dialog.
            TypeInto(CScrStatEditorBase::eTitle, L"new");
            m_input.Click(1);
        }
        InDialog(
            [&, s]
            {
                SCOPED_TRACE(s.m_pszTitles);
                EXPECT_EQ(pDialog->GetList()->GetCurSel(), s.m_iAfter);
                EXPECT_EQ(Titles(report), s.m_pszTitles);
                EXPECT_EQ(pDialog->GetList()->GetCount(),
                          static_cast<int>(report.m_vItems.size()) + 1);
                EXPECT_EQ(IsEnabled(CScrRptDataEdit::eEditButton), s.m_fItemButtons);
                EXPECT_EQ(IsEnabled(CScrRptDataEdit::eDeleteButton), s.m_fItemButtons);
                for (int iId : {CScrRptDataEdit::eInsertTable, CScrRptDataEdit::eInsertGraph,
                                CScrRptDataEdit::eInsertHistogram, CScrRptDataEdit::eInsert2D})
                    EXPECT_TRUE(IsEnabled(iId));
            });
    }
    m_input.Click(1);
    CScrRptDataEdit dialog(m_pMain, report, m_list);
    pDialog = &dialog;
    EXPECT_TRUE(dialog.RunModal());
    EXPECT_EQ(Titles(report), L"b;new;");
    EXPECT_EQ(m_input.Remaining(), 0u);
}

TEST_F(CScrRptEditorsTest, ACancelledReportOrTwoDimensionalItemIsLeftAsItWas)
{
    CScrRptData report(0);
    report.m_vItems.push_back(Item(L"a"));
    InDialog([&] { report.m_vItems.clear(); });
    m_input.Click(2);
    EXPECT_FALSE(EditScrRptData(report, m_pMain, m_list));
    EXPECT_EQ(Titles(report), L"a;");
    EXPECT_EQ(report.GetUndoCount(), 0u);

    for (int iButton : {2, 1})
    {
        CScrRpt2DStat item(0);
        item.m_sTitle = L"Fit";
        item.m_choice.m_eXMode = e2DVariable;
        item.m_choice.m_iXVariable = 0;
        item.m_choice.m_iYVariable = 2;
        TypeInto(CScrStatEditorBase::eTitle, L"Changed");
        // x becomes elapsed time as the user chooses it: written into the item at once.
        Focus(CNoviceRpt2DStatSubEditor::eXCombo);
        m_input.Key(eVkUp);
        InDialog([&] { EXPECT_EQ(item.m_choice.m_eXMode, e2DElapsedTime); });
        m_input.Click(iButton);
        bool const fOk = EditScrRptItem(item, m_pMain, m_list.Find(L"Continuous"));
        EXPECT_EQ(fOk, iButton == 1);
        EXPECT_EQ(item.m_sTitle, iButton == 1 ? L"Changed" : L"Fit") << iButton;
        EXPECT_EQ(item.m_choice.m_eXMode, iButton == 1 ? e2DElapsedTime : e2DVariable) << iButton;
        EXPECT_EQ(item.GetUndoCount(), 0u);
    }
}

// The show-if button edits a condition only when it lists items; the families have no
// editor step for it yet, so a click changes nothing.
TEST_F(CScrRptEditorsTest, TheShowIfButtonIsEnabledOnlyForAConditionWithItems)
{
    for (std::size_t nStates : {0u, 1u})
    {
        // The families' conditions store no items; one is put in by hand.
        CScrRpt1DStat item(0);
        item.GetCondition().SetAlways(0);
        item.GetCondition().GetStates().assign(nStates, 0);
        InDialog([&] { EXPECT_EQ(IsEnabled(CScrShowIfButton::eControlId), nStates > 0); });
        m_input.Click(CScrShowIfButton::eControlId);
        m_input.Click(2);
        EXPECT_FALSE(EditScrRptItem(item, m_pMain, m_list.Find(L"Continuous")));
        EXPECT_FALSE(EditScrCondition(item, m_pMain));
    }
}

TEST_F(CScrRptEditorsTest, TableGraphAndHistogramEditorsWriteOnOkAndLeaveTheItemOnCancel)
{
    auto stored = [](CScrRptItem& item)
    {
        std::stringstream ss;
        item.Write(ss);
        return ss.str();
    };
    for (int iKind : {eScrItemTable, eScrItemGraph, eScrItemHistogram})
        for (int iButton : {2, 1})
        {
            SCOPED_TRACE(iKind * 10 + iButton);
            std::unique_ptr<CScrRptItem> p;
            // A combo each editor opens on its second entry, and a number field.
            int iCombo = 0, iNumber = 0;
            if (iKind == eScrItemTable)
            {
                p = std::make_unique<CScrRptTable>(0);
                iCombo = CScrReportOptionsTableEditor::eFirstColumn;
                iNumber = 2000;
            }
            else if (iKind == eScrItemGraph)
            {
                p = std::make_unique<CScrRptGraph>(0);
                iCombo = CScrRptGraphEditor::eFirstCombo;
                iNumber = 2000;
            }
            else
            {
                p = std::make_unique<CScrRptHistogram>(0);
                iCombo = CScrRptHistogramEditor::eFirstCombo + 1;
                iNumber = CScrRptHistogramEditor::eBins;
            }
            std::string const sBefore = stored(*p);
            TypeInto(CScrStatEditorBase::eTitle, L"Changed");
            TypeInto(iNumber, L"30");
            Focus(iCombo);
            m_input.Key(eVkDown);
            m_input.Click(iButton);
            EXPECT_EQ(EditScrRptItem(*p, m_pMain, m_list.Find(L"Continuous")), iButton == 1);
            EXPECT_EQ(p->GetUndoCount(), 0u);
            if (iButton == 2)
            {
                EXPECT_EQ(stored(*p), sBefore);
                continue;
            }
            EXPECT_EQ(p->GetTitle(), L"Changed");
            // The first variable of the data source, the temperature (0).
            if (auto* pTable = dynamic_cast<CScrRptTable*>(p.get()))
            {
                EXPECT_EQ(pTable->m_sel.m_iStep, 30);
                EXPECT_EQ(pTable->m_aColumnKind[0], CScrRptTable::eColumnVariable);
                EXPECT_EQ(pTable->m_aColumnVariable[0], 0);
            }
            else if (auto* pGraph = dynamic_cast<CScrRptGraph*>(p.get()))
            {
                EXPECT_EQ(pGraph->m_sel.m_iStep, 30);
                EXPECT_EQ(pGraph->m_eXMode, CScrRptGraph::eXVariable);
                EXPECT_EQ(pGraph->m_aVariable[0], 0);
                EXPECT_EQ(pGraph->m_aShown[2], 0);
            }
            else if (auto* pHistogram = dynamic_cast<CScrRptHistogram*>(p.get()))
            {
                EXPECT_EQ(pHistogram->m_nBins, 30);
                EXPECT_EQ(pHistogram->m_aShown[1], 1);
                EXPECT_EQ(pHistogram->m_aVariable[1], 0);
            }
        }
    EXPECT_EQ(m_input.Remaining(), 0u);
}

TEST_F(CScrRptEditorsTest, TheXYChooserOffersNamedVariablesAtTheirPositions)
{
    struct SCase
    {
        bool m_fDesc;
        std::uint16_t m_uiMode, m_uiX, m_uiY;
        std::uint16_t m_uiXChoice, m_uiYChoice, m_uiModeAfter;
        int m_nXUnits;
    } const aCases[] = {
        // The nameless variable 1 is not offered; pressure keeps item data 2 + 2.
        {true, e2DVariable, 2, 0, 4, 0, e2DVariable, 2},
        {true, e2DVariable, 0, 2, 2, 2, e2DVariable, 1},
        // An x variable the data source does not record opens in elapsed time.
        {true, e2DVariable, 7, 2, 1, 2, e2DElapsedTime, 1},
        {false, e2DClockTime, 0, 2, 0, 2, e2DClockTime, 1},
    };
    SScrRecTable desc;
    desc.m_vSignals = {0, 1, 2};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_uiX);
        CScrRpt2DStat item(0);
        item.m_choice.m_eXMode = c.m_uiMode;
        item.m_choice.m_iXVariable = c.m_uiX;
        item.m_choice.m_iYVariable = c.m_uiY;
        CScrRpt2DStatEditor editor(m_pMain, item, c.m_fDesc ? &desc : nullptr);
        CNoviceRpt2DStatSubEditor& chooser = editor.GetChooser();
        EXPECT_EQ(chooser.GetXChoice(), c.m_uiXChoice);
        EXPECT_EQ(chooser.GetYChoice(), c.m_uiYChoice);
        EXPECT_EQ(item.m_choice.m_eXMode, c.m_uiModeAfter);
        EXPECT_EQ(chooser.GetXCombo()->GetCount(), 4);
        EXPECT_EQ(chooser.GetXCombo()->GetItemData(3), 4u);
        EXPECT_EQ(chooser.GetYCombo()->GetItemData(1), 2u);
        EXPECT_EQ(chooser.GetXUnitCombo()->GetCount(), c.m_nXUnits);
        if (c.m_nXUnits == 1 && c.m_uiXChoice < 2)
            EXPECT_EQ(chooser.GetXUnitCombo()->GetItemText(0), CStr(10279u));
        item.m_choice.m_iYVariable = 0;
        chooser.StoreVariables();
        // Without a data source the y variable is the family's variable at the choice.
        EXPECT_EQ(item.m_choice.m_iYVariable, c.m_uiYChoice);
    }
}
} // namespace
