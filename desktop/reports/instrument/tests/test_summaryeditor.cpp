// The summary's editor page beside a sample's editor, on the program's templates.
#include "filecombos.h"
#include "optionkeys.h"
#include "reportoptions4170.h"
#include "reportoptseditor.h"
#include "sampleeditortest.h"
#include "summaryreport.h"

#include <gtest/gtest.h>

using namespace NKyn;

namespace
{
class SummaryEditor : public CSampleEditorTest
{
protected:
    SummaryEditor() { InstallReportOptions4170(); }
    // The report options' page of the sample, in the sample's frame.
    CReportOptsEditor* OpenOptionsPage(std::wstring const& sName, CContainer*& pFrame)
    {
        pFrame = OpenFrame(sName, 0);
        auto* pOptions =
            pFrame ? dynamic_cast<CReportOptions4170*>(SampleOf(pFrame).GetReportOptions())
                   : nullptr;
        return pOptions && pOptions->CreateEditors(pFrame) != 0
                   ? EditorOf<CReportOptsEditor>(pFrame)
                   : nullptr;
    }
    ~SummaryEditor() override { ClearOptionKey(eOptionAsphalt); }
};

TEST_F(SummaryEditor, TheLimitsOpenWithTheirTestAndTheAsphaltPageHasTenRows)
{
    for (bool fAsphalt : {false, true})
    {
        SCOPED_TRACE(fAsphalt);
        if (fAsphalt)
            SetOptionKey(eOptionAsphalt);
        else
            ClearOptionKey(eOptionAsphalt);
        MakeSample(fAsphalt ? L"b.SMP" : L"a.SMP");
        CContainer* pFrame = OpenFrame(fAsphalt ? L"b.SMP" : L"a.SMP", 0);
        ASSERT_NE(pFrame, nullptr);
        ASSERT_FALSE(pFrame->GetEditors().empty());
        Editor* pOwner = pFrame->GetEditors().front();
        // The pages live on until the fixture closes the windows.
        static std::deque<CSummaryReportDataEdit> s_Reports;
        CSummaryReportDataEdit& summary = s_Reports.emplace_back();
        summary.m_anLimitTest[1] = 1;
        summary.OpenEditor(dynamic_cast<CVXBaseView*>(pOwner));
        int const iTemplate = fAsphalt ? 23008 : 23007;
        int const iPage = pFrame->FindSubFrame(iTemplate);
        ASSERT_GE(iPage, 0);
        CContainer* pPage = pFrame->GetSubFrame(iPage);
        auto* pEditor = EditorOf<CSummaryReportEditor>(pPage);
        ASSERT_NE(pEditor, nullptr);
        CWnd* pWnd = pEditor->GetWnd();
        ASSERT_NE(pWnd, nullptr);
        for (int i = 0; i < 10; ++i)
        {
            CWnd* pLower = pWnd->GetDlgItem(150 + i);
            CWnd* pUpper = pWnd->GetDlgItem(180 + i);
            if (i >= (fAsphalt ? 10 : 7))
            {
                EXPECT_EQ(pLower, nullptr) << i;
                continue;
            }
            ASSERT_NE(pLower, nullptr) << i;
            ASSERT_NE(pUpper, nullptr) << i;
            for (int iBox : {100, 110, 120, 130})
                EXPECT_NE(pWnd->GetDlgItem(iBox + i), nullptr) << i;
            EXPECT_EQ(pLower->IsEnabled(), i == 1) << i;
            EXPECT_EQ(pUpper->IsEnabled(), i == 1) << i;
        }
        // A second request brings the same page forward.
        summary.OpenEditor(dynamic_cast<CVXBaseView*>(pOwner));
        EXPECT_EQ(pFrame->FindSubFrame(iTemplate), iPage);
    }
}
} // namespace

namespace
{
using ReportListDialog = SummaryEditor;

TEST_F(ReportListDialog, CancelRestoresTheTicksAndOkKeepsThem)
{
    for (bool fOk : {false, true})
    {
        SCOPED_TRACE(fOk);
        CReportListStandard list;
        std::size_t const nUndo = list.GetUndoCount();
        bool fTicked = false;
        {
            CReportListDlg dialog(m_pMain, list);
            // The first line is the combined report, not chosen by default.
            m_input.Key(eVkSpace);
            m_input.Call([&] { fTicked = list.GetItem(0)->m_wInclude != 0; });
            m_input.Key(fOk ? eVkReturn : eVkEscape);
            EXPECT_EQ(dialog.RunModal(), fOk);
        }
        EXPECT_TRUE(fTicked);
        EXPECT_EQ(list.GetItem(0)->m_wInclude != 0, fOk);
        EXPECT_EQ(list.GetSelectedCount(), fOk ? 3 : 2);
        EXPECT_EQ(list.GetUndoCount(), nUndo); // the dialog's snapshot goes with it
    }
}
} // namespace

namespace
{
using ReportOptionsPage = SummaryEditor;

// A sample's report options on their page: the logo and header bound, one line per report;
// a line unticked there leaves the report out and modifies the page, and the summary's line
// opens the summary's own page (23007).
TEST_F(ReportOptionsPage, ItBindsTheOptionsAndOpensTheSelectedReportsPage)
{
    MakeSample(L"o.SMP");
    CContainer* pFrame = nullptr;
    CReportOptsEditor* pEditor = OpenOptionsPage(L"o.SMP", pFrame);
    ASSERT_NE(pEditor, nullptr);
    CWnd* pWnd = pEditor->GetWnd();
    ASSERT_NE(pWnd, nullptr);
    EXPECT_EQ(pWnd->GetDlgItem(CReportOptsEditor::eLogoFile)->GetText(), L"vtrlogo.emf");
    auto* pOptions = dynamic_cast<CReportOptions4170*>(SampleOf(pFrame).GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    CReportListStandard& list = pOptions->GetReportList();
    ASSERT_TRUE(list.GetItem(1)->m_wInclude != 0); // the summary, chosen by default
    pEditor->SetModified(false);
    // The first line, the combined report, is selected; the next is the summary's.
    m_input
        .Call([&] { m_model.SetFocus(pWnd->GetDlgItem(CReportOptsEditor::eReports)->GetHandle()); })
        .Key(eVkDown)
        .Key(eVkSpace);
    Play();
    EXPECT_EQ(list.GetItem(1)->m_wInclude, 0);
    EXPECT_TRUE(pEditor->IsModified());
    EXPECT_TRUE(pWnd->GetDlgItem(CReportOptsEditor::eOpenReport)->IsEnabled());
    m_input.Click(CReportOptsEditor::eOpenReport);
    Play();
    EXPECT_GE(pFrame->FindSubFrame(23007), 0);
}

// A foam-method sample has no list of its own to edit: the list's controls are disabled,
// the header's and the logo's are not.
TEST_F(ReportOptionsPage, AFoamSamplesListControlsAreDisabled)
{
    for (std::uint16_t uType : {0, 2})
    {
        SCOPED_TRACE(uType);
        std::wstring const sName = uType == 0 ? L"s.SMP" : L"f.SMP";
        MakeSample(sName, 8, uType);
        CContainer* pFrame = nullptr;
        CReportOptsEditor* pEditor = OpenOptionsPage(sName, pFrame);
        ASSERT_NE(pEditor, nullptr);
        CWnd* pWnd = pEditor->GetWnd();
        for (int iId : {1217, 1171, 1221, 200, 201})
            EXPECT_EQ(pWnd->GetDlgItem(iId)->IsEnabled(), uType == 0) << iId;
        EXPECT_FALSE(uType != 0 && pWnd->GetDlgItem(1220)->IsEnabled());
        EXPECT_TRUE(pWnd->GetDlgItem(CReportOptsEditor::eHeaderText)->IsEnabled());
    }
}
} // namespace

namespace
{
CFileSpec s_chosenOptions;
bool ChooseTheOptions(CComboAddBrowseCtrl&, CStr const&, CFileSpec& chosen)
{
    chosen = s_chosenOptions;
    return true;
}

using BasicReportsCombo = SummaryEditor;

// A report-options file chosen in the basic editor's combo gives the sample its options and
// modifies the page.
TEST_F(BasicReportsCombo, AnOptionsFileChosenThereIsTakenAndModifiesThePage)
{
    {
        std::unique_ptr<CCoordSubset> pFile(
            CreateReportOptions4170(Path(L"lab.RPO"), CCoordSubset::eModeEdit));
        auto* pOptions = dynamic_cast<CReportOptions4170*>(pFile.get());
        ASSERT_NE(pOptions, nullptr);
        pOptions->m_sHeaderText = CStr(L"Laboratory 7");
        ASSERT_NE(pOptions->Save(CFileSpec()), 0);
    }
    MakeSample(L"n.SMP");
    CContainer* pFrame = OpenFrame(L"n.SMP", 0);
    ASSERT_NE(pFrame, nullptr);
    ASSERT_FALSE(pFrame->GetEditors().empty());
    Editor* pEditor = pFrame->GetEditors().front();
    CWnd* pCombo = pEditor->GetWnd()->GetDlgItem(CNoviceReportsSubEditor::eFileCombo);
    ASSERT_NE(pCombo, nullptr);
    pEditor->SetModified(false);
    s_chosenOptions = Path(L"lab.RPO");
    CComboAddBrowseCtrl::SetBrowseRunner(&ChooseTheOptions);
    // The browse entry is the last.
    m_input.Call([&] { m_model.SetFocus(pCombo->GetHandle()); }).Key(eVkEnd);
    Play();
    CComboAddBrowseCtrl::SetBrowseRunner(nullptr);
    auto* pOptions = dynamic_cast<CReportOptions4170*>(SampleOf(pFrame).GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    EXPECT_TRUE(pOptions->m_sHeaderText == CStr(L"Laboratory 7"));
    EXPECT_TRUE(pEditor->IsModified());
}
} // namespace
