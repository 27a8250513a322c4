// The SPC options editor and its variable dialog on the window model with the program's
// templates: the rules that tie the controls to the options.
#include "buttonfield.h"
#include "checkfield.h"
#include "listboxfield.h"
#include "optionkeys.h"
#include "radiofield.h"
#include "sampleeditortest.h"
#include "spceditors.h"
#include "spcreport.h"
#include "spcvariabledefs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
class SpcEditors : public CSampleEditorTest
{
protected:
    // The index of the first variable that only foam lists take: the first foam sub-dialog's.
    static int FirstFoamOnly()
    {
        for (SSPCVariableDef const& def : NSPCVariableDefs::GetAll())
            if (def.m_uKind == eSPCVarFoam)
                return def.m_uId - 100;
        return 0;
    }

    // The options in a frame that owns them, with their editor.
    NKyn::CSPCOptEditor* Open(std::vector<std::uint16_t> const& vIds = {})
    {
        m_pOptions =
            new NKyn::CSPCOpt(&Manager(), Path(L"t.SPC"), CCoordSubset::eModeEdit, nullptr);
        for (std::uint16_t uw : vIds)
            m_pOptions->GetVarList().AddVariable(NKyn::CSPCVariable(uw));
        m_pFrame = new CContainer(m_pOptions, true);
        EXPECT_TRUE(m_pFrame->Create());
        m_pFrame->ShowEditor(0, false);
        return EditorOf<NKyn::CSPCOptEditor>(m_pFrame);
    }

    // The options' reports: the tabular one and one graph set.
    CSPCTabularReport* AddReports()
    {
        SetOptionKey(CSPCReport::eOptionKey);
        CReportListBase& list = m_pOptions->GetReportList();
        list.SetOwner(1);
        auto* pTable = new CSPCTabularReport(m_pOptions);
        pTable->Clear();
        list.Add(pTable);
        auto* pSet = new CSPCGraphSet(m_pOptions, CSPCGraphSet::eFirstId);
        pSet->Clear();
        list.Add(pSet);
        return pTable;
    }
    // Focuses the options' report list and selects its first entry.
    void SelectFirstReport(NKyn::CSPCOptEditor* pEditor)
    {
        m_input.Call(
            [this, pEditor]
            {
                m_model.SetFocus(
                    pEditor->GetWnd()->GetDlgItem(CSPCReportOptEditor::eReportList)->GetHandle());
            });
        m_input.Key(eVkHome);
    }

    NKyn::CSPCOpt* m_pOptions = nullptr;
    CContainer* m_pFrame = nullptr;
};

TEST_F(SpcEditors, ShowReportsIsOpenOnlyWhileTheSamplesResolveToFiles)
{
    MakeSample(L"a.SMP");
    NKyn::CSPCOptEditor* const pEditor = Open();
    ASSERT_NE(pEditor, nullptr);
    CVXField* const pShow = pEditor->FindField(CSPCReportOptEditor::eShowReportsButton);
    ASSERT_NE(pShow, nullptr);
    struct SCase
    {
        std::vector<std::wstring> m_vFiles;
        std::uint16_t m_uwWhole;
        bool m_fOpen;
    };
    for (SCase const& c :
         {SCase{{}, 0, false}, SCase{{L"a.SMP"}, 0, true}, SCase{{L"gone/a.SMP"}, 1, false}})
    {
        m_pOptions->GetSampleList().m_Files.clear();
        for (std::wstring const& s : c.m_vFiles)
            m_pOptions->GetSampleList().m_Files.push_back(Path(s));
        m_pOptions->GetSampleList().m_uwWholeFolder = c.m_uwWhole;
        pEditor->RefreshFields();
        EXPECT_EQ(pShow->IsEnabled(), c.m_fOpen) << c.m_vFiles.size() << " " << c.m_uwWhole;
    }
}

// Foam mode asked about and declined leaves the list in standard mode, and the radio too.
TEST_F(SpcEditors, DecliningFoamModeKeepsStandard)
{
    NKyn::CSPCOptEditor* const pEditor = Open({101, 103});
    ASSERT_NE(pEditor, nullptr);
    ASSERT_NE(pEditor->GetModeField(), nullptr);
    m_answers = {eAnswerNo};
    CWnd* const pFoam = pEditor->GetWnd()->GetDlgItem(NKyn::CSPCOptEditor::eFoamRadio);
    ASSERT_NE(pFoam, nullptr);
    pFoam->PostMessage(eWmLButtonDown, 1, 0);
    pFoam->PostMessage(eWmLButtonUp, 0, 0);
    Play();
    ASSERT_EQ(ShownTexts().size(), 1u);
    EXPECT_EQ(ShownTexts()[0], Text(NKyn::CSPCVarList::eTextRemoveOtherMode));
    EXPECT_EQ(m_pOptions->GetSPCVarList().m_uwMode, NKyn::eSPCStandard);
    EXPECT_EQ(pEditor->GetModeField()->GetValue(), 0);
    EXPECT_NE(m_pOptions->GetVarList().FindVariable(103), nullptr);
}

// Without option flag 28 the variables 171-179 are not offered: the dialog opens modified
// with them unchecked, and OK drops them.
TEST_F(SpcEditors, TheVariableDialogDropsTheRestrictedVariablesWithoutFlag28)
{
    ClearOptionKey(NKyn::CSPCVarListEditor::eRestrictOption);
    NKyn::CSPCVarList list;
    for (std::uint16_t uw : {100, 116, 175})
        list.AddVariable(NKyn::CSPCVariable(uw));
    bool fModified = false;
    bool fChecked175 = true;
    bool fChecked116 = false;
    NKyn::CSPCVarListEditor* pShown = nullptr;
    m_input.Call(
        [&]
        {
            if (!pShown)
                return;
            fModified = pShown->IsModified();
            fChecked175 = pShown->m_auwFlags[75] != 0;
            fChecked116 = pShown->m_auwFlags[16] != 0;
        });
    m_input.Click(1);
    NKyn::CSPCVarListEditor dlg(m_pMain, list);
    pShown = &dlg;
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_TRUE(fModified);
    EXPECT_FALSE(fChecked175);
    EXPECT_TRUE(fChecked116);
    EXPECT_EQ(list.GetIds(), (std::vector<std::uint16_t>{0, 100, 116}));
}

// A foam sub-dialog works on the variable dialog's flags: Cancel puts them back, OK keeps them.
TEST_F(SpcEditors, AFoamSubDialogKeepsItsChangesOnlyOnOk)
{
    for (int iButton : {2, 1})
    {
        SCOPED_TRACE(iButton);
        std::array<std::uint16_t, NKyn::CSPCVarListEditor::eFlags> flags{};
        flags[1] = 1;
        int const iBox = NKyn::CSPCVarListEditor::eFirstCheck + FirstFoamOnly();
        m_input.Click(iBox);
        m_input.Click(iButton);
        NKyn::CSPCFoamEditor dlg(m_pMain, NKyn::CSPCVarListEditor::eFirstFoamTemplate, flags);
        EXPECT_EQ(dlg.RunModal(), iButton == 1);
        EXPECT_EQ(flags[1], 1);
        EXPECT_EQ(flags[FirstFoamOnly()], iButton == 1 ? 1 : 0);
    }
}

// The open sample's user parameters: a shown one names its box, a hidden one hides its box
// and leaves its variable out.
TEST_F(SpcEditors, AHiddenUserParameterHidesItsBoxAndDropsItsVariable)
{
    auto* pSample = dynamic_cast<NKyn::CSample4170*>(m_Files.GetTypeData(1401));
    ASSERT_NE(pSample, nullptr);
    CUserParameter& shown = pSample->GetInfo().m_UserParameters.GetParameter(0);
    shown.SetName(CStr(L"Hardness"));
    shown.SetHiddenFlag(0);
    pSample->GetInfo().m_UserParameters.GetParameter(1).SetHiddenFlag(1);
    NKyn::CSPCVarList list;
    for (std::uint16_t uw : {100, 105, 106})
        list.AddVariable(NKyn::CSPCVariable(uw));
    NKyn::CSPCVarListEditor dlg(m_pMain, list);
    std::wstring sShownText;
    bool fHiddenVisible = true;
    m_input.Call(
        [&]
        {
            CWnd* const pWnd = dlg.GetWnd();
            if (!pWnd)
                return;
            sShownText = pWnd->GetDlgItem(1305)->GetText();
            fHiddenVisible = pWnd->GetDlgItem(1306)->IsWindowVisible();
        });
    m_input.Click(1);
    EXPECT_TRUE(dlg.RunModal());
    EXPECT_EQ(sShownText, L"Hardness");
    EXPECT_FALSE(fHiddenVisible);
    EXPECT_EQ(list.GetIds(), (std::vector<std::uint16_t>{0, 100, 105}));
}
// The tabular report's editor opens once, in a sub-frame of the options' frame: its list
// offers the options' variables without the id-0 entry, checked as the report holds them; a
// sort it does not offer becomes the time order, and unchecking removes the id.
TEST_F(SpcEditors, TheTabularEditorListsTheOptionsVariablesAndOpensOnce)
{
    NKyn::CSPCOptEditor* const pEditor = Open({100, 101, 116});
    ASSERT_NE(pEditor, nullptr);
    CSPCTabularReport* const pTable = AddReports();
    pTable->m_setIds = {101, 116};
    pTable->m_uwSort = NSPC::eSortMinutes;
    pEditor->RefreshFields();
    CVXField* const pEdit = pEditor->FindField(CSPCReportOptEditor::eEditReportButton);
    ASSERT_NE(pEdit, nullptr);
    EXPECT_FALSE(pEdit->IsEnabled());
    SelectFirstReport(pEditor);
    m_input.Click(CSPCReportOptEditor::eEditReportButton);
    Play();
    EXPECT_TRUE(pEdit->IsEnabled());
    ASSERT_EQ(m_pFrame->GetSubFrameCount(), 1u);
    auto* const pTabular = EditorOf<CSPCTabularEditor>(m_pFrame->GetSubFrame(0));
    ASSERT_NE(pTabular, nullptr);
    EXPECT_EQ(pTable->m_uwSort, NSPC::eSortTime);
    auto* const pList =
        dynamic_cast<CVXCheckListBoxField*>(pTabular->FindField(CSPCTabularEditor::eVariableList));
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetCount(), 3);
    std::vector<std::wstring> vTexts;
    std::vector<bool> vChecked;
    for (int i = 0; i < 3; ++i)
    {
        vTexts.push_back(pList->GetItemText(i).Text());
        vChecked.push_back(pList->IsItemChecked(i));
    }
    std::vector<std::wstring> vWant;
    for (std::uint16_t uw : {100, 101, 116})
        vWant.push_back(pTable->GetVariableText(uw).Text());
    EXPECT_EQ(vTexts, vWant);
    EXPECT_EQ(vChecked, (std::vector<bool>{false, true, true}));
    // The second item (101) unchecked, the first (100) checked.
    m_input.Call([this, pList] { m_model.SetFocus(pList->GetWnd()->GetHandle()); });
    m_input.Key(eVkHome).Key(eVkDown).Key(eVkSpace).Key(eVkUp).Key(eVkSpace);
    Play();
    EXPECT_EQ(pTable->m_setIds, (std::set<std::uint16_t>{100, 116}));
    // Asked again, the open editor comes forward.
    SelectFirstReport(pEditor);
    m_input.Click(CSPCReportOptEditor::eEditReportButton);
    Play();
    EXPECT_EQ(m_pFrame->GetSubFrameCount(), 1u);
}

// A report's key is selected once however often its box reports the check.
TEST_F(SpcEditors, AReportCheckedTwiceIsSelectedOnce)
{
    NKyn::CSPCOptEditor* const pEditor = Open({100});
    ASSERT_NE(pEditor, nullptr);
    AddReports();
    while (m_pOptions->m_wSelCount > 0)
        m_pOptions->DeselectReport(m_pOptions->m_awSelKeys[0]);
    pEditor->RefreshFields();
    SelectFirstReport(pEditor);
    m_input.Key(eVkSpace);
    Play();
    pEditor->OnReportChecked(nullptr);
    EXPECT_EQ(m_pOptions->m_wSelCount, 1);
    EXPECT_TRUE(m_pOptions->IsKeySelected(CSPCTabularReport::eReportKey));
}

// Options whose list is not this instrument's get no standard/foam choice.
TEST_F(SpcEditors, AListOfAnotherKindGetsNoModeRadio)
{
    class CPlainList : public CBaseSPCVarList
    {
    public:
        CPlainList() : CBaseSPCVarList(std::make_unique<NKyn::CSPCVariable>(0)) {}
    };
    class CPlainListOpt : public NKyn::CSPCOpt
    {
    public:
        using NKyn::CSPCOpt::CSPCOpt;
        void UsePlainList() { m_pVarList = std::make_unique<CPlainList>(); }
    };
    auto* pOptions =
        new CPlainListOpt(&Manager(), Path(L"p.SPC"), CCoordSubset::eModeEdit, nullptr);
    pOptions->UsePlainList();
    m_pFrame = new CContainer(pOptions, true);
    ASSERT_TRUE(m_pFrame->Create());
    m_pFrame->ShowEditor(0, false);
    auto* const pEditor = EditorOf<NKyn::CSPCOptEditor>(m_pFrame);
    ASSERT_NE(pEditor, nullptr);
    EXPECT_EQ(pEditor->GetModeField(), nullptr);
    EXPECT_EQ(pEditor->FindField(NKyn::CSPCOptEditor::eStandardRadio), nullptr);
}
// The graph set's editor: control-chart mode takes the x variable and its range away and
// gives the sort; in correlation mode the x range follows its automatic box.
TEST_F(SpcEditors, TheGraphSetEditorFollowsItsMode)
{
    NKyn::CSPCOptEditor* const pEditor = Open({100, 101});
    ASSERT_NE(pEditor, nullptr);
    AddReports();
    auto* pSet = dynamic_cast<CSPCGraphSet*>(m_pOptions->GetReportList().GetAt(1));
    ASSERT_NE(pSet, nullptr);
    pSet->m_uwCalc = CSPCGraphSet::eCorrelation;
    pSet->m_XAxis.m_fAutoRange = 1;
    pSet->m_uwXVar = 150;
    pEditor->RefreshFields();
    SelectFirstReport(pEditor);
    m_input.Key(eVkDown);
    m_input.Click(CSPCReportOptEditor::eEditReportButton);
    Play();
    ASSERT_EQ(m_pFrame->GetSubFrameCount(), 1u);
    auto* const pGraphs = EditorOf<CSPCGraphSetEditor>(m_pFrame->GetSubFrame(0));
    ASSERT_NE(pGraphs, nullptr);
    // An x id the list lacks selects nothing; a commit then stores the first entry's id.
    auto* const pXCombo =
        dynamic_cast<CSPCVarComboBox*>(pGraphs->FindField(CSPCGraphSetEditor::eXCombo));
    ASSERT_NE(pXCombo, nullptr);
    EXPECT_EQ(pXCombo->GetCount(), 3);
    EXPECT_LT(pXCombo->GetCurSel(), 0);
    EXPECT_TRUE(pXCombo->Commit());
    EXPECT_EQ(pSet->m_uwXVar, m_pOptions->GetVarList().GetIds().front());
    CWnd* const pWnd = pGraphs->GetWnd();
    auto enabled = [pWnd](int iId) { return pWnd->GetDlgItem(iId)->IsEnabled(); };
    struct SStep
    {
        int m_iClick;
        bool m_fX, m_fXRange, m_fSort;
    };
    // Automatic x, then control charts, back to correlations, then x unchecked automatic.
    for (SStep const& step : {SStep{0, true, false, false},
                              SStep{CSPCGraphSetEditor::eControlChartRadio, false, false, true},
                              SStep{CSPCGraphSetEditor::eCorrelationRadio, true, false, false},
                              SStep{CSPCGraphSetEditor::eXAutomatic, true, true, false}})
    {
        SCOPED_TRACE(step.m_iClick);
        if (step.m_iClick)
        {
            m_input.Click(step.m_iClick);
            Play();
        }
        EXPECT_EQ(enabled(CSPCGraphSetEditor::eXCombo), step.m_fX);
        EXPECT_EQ(enabled(CSPCGraphSetEditor::eXAutomatic), step.m_fX);
        EXPECT_EQ(enabled(CSPCGraphSetEditor::eXMinimum), step.m_fXRange);
        EXPECT_EQ(enabled(CSPCGraphSetEditor::eXMaximum), step.m_fXRange);
        for (int iId = CSPCGraphSetEditor::eFirstSortRadio;
             iId <= CSPCGraphSetEditor::eLastSortRadio; ++iId)
            EXPECT_EQ(enabled(iId), step.m_fSort) << iId;
    }
    EXPECT_EQ(pSet->m_XAxis.m_fAutoRange, 0);
}

// Limit mode 2 opens the stored limits and closes N sigma; Cancel after typing new limits
// leaves the record's bytes as they were.
TEST_F(SpcEditors, TheControlDataDialogCancelsTypedLimits)
{
    CSPCControlData control;
    control.Clear();
    control.m_uwLimit = CSPCControlData::eLimitSigma;
    std::ostringstream before;
    control.Write(before);
    bool fUpper = false, fLower = false, fSigma = true;
    m_input.Click(CSPCControlDataEdit::eFirstLimit + 2);
    m_input.Call(
        [&]
        {
            CWnd* const pWnd = m_model.FromHandle(m_model.GetFocus());
            CWnd* const pDlg = pWnd ? pWnd->GetParent() : nullptr;
            if (!pDlg)
                return;
            fUpper = pDlg->GetDlgItem(CSPCControlDataEdit::eUpper)->IsEnabled();
            fLower = pDlg->GetDlgItem(CSPCControlDataEdit::eLower)->IsEnabled();
            fSigma = pDlg->GetDlgItem(CSPCControlDataEdit::eNSigma)->IsEnabled();
        });
    m_input.Click(CSPCControlDataEdit::eUpper).Key(eVkEnd).Type(L"7");
    m_input.Click(CSPCControlDataEdit::eLower).Key(eVkEnd).Type(L"5");
    m_input.Click(2);
    EXPECT_TRUE(control.Edit(nullptr, 1));
    EXPECT_TRUE(fUpper);
    EXPECT_TRUE(fLower);
    EXPECT_FALSE(fSigma);
    std::ostringstream after;
    control.Write(after);
    EXPECT_EQ(after.str(), before.str());
}

} // namespace
