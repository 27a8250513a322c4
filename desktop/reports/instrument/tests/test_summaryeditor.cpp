// The summary's editor page beside a sample's editor, on the program's templates.
#include "comboboxfield.h"
#include "optionkeys.h"
#include "reportentries4170.h"
#include "reportoptions4170.h"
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
// The tabular report's page: 20 column kinds, 26 with the asphalt option, the stored one
// chosen; statistics boxes for the quantities offered; a kind chosen reaches the record.
TEST_F(SummaryEditor, TheTabularPageOffersItsKindsAndQuantities)
{
    for (bool fAsphalt : {false, true})
    {
        SCOPED_TRACE(fAsphalt);
        if (fAsphalt)
            SetOptionKey(eOptionAsphalt);
        else
            ClearOptionKey(eOptionAsphalt);
        MakeSample(fAsphalt ? L"d.SMP" : L"c.SMP");
        CContainer* pFrame = OpenFrame(fAsphalt ? L"d.SMP" : L"c.SMP", 0);
        ASSERT_NE(pFrame, nullptr);
        ASSERT_FALSE(pFrame->GetEditors().empty());
        Editor* pOwner = pFrame->GetEditors().front();
        static std::deque<CTabularReportDataEdit> s_Reports;
        CTabularReportDataEdit& report =
            s_Reports.emplace_back(CStr(L"Tab"), CTabularReportDataEdit::eStandardKind);
        report.OpenEditor(dynamic_cast<CVXBaseView*>(pOwner));
        int const iPage = pFrame->FindSubFrame(fAsphalt ? 23010 : 23009);
        ASSERT_GE(iPage, 0);
        auto* pEditor = EditorOf<CTabularReportEditor>(pFrame->GetSubFrame(iPage));
        ASSERT_NE(pEditor, nullptr);
        auto* pSecond = dynamic_cast<CVXComboBoxField*>(pEditor->FindField(103));
        ASSERT_NE(pSecond, nullptr);
        EXPECT_EQ(pSecond->GetCount(), fAsphalt ? 26 : 20);
        EXPECT_EQ(pSecond->GetCurSel(), 4); // the volume
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(pEditor->FindField(129 + i) != nullptr, i < (fAsphalt ? 10 : 7)) << i;
        pSecond->SetSelection(14, true);
        EXPECT_TRUE(pSecond->Commit());
        EXPECT_EQ(report.m_aeColumn[1], 14);
    }
}
// The equilibration page: 8 quantities, 11 with the asphalt option; the automatic range
// disables both limits; a new quantity retypes the y limits, keeping their numbers.
TEST_F(SummaryEditor, TheEquilibrationPageRetypesItsYLimits)
{
    for (bool fAsphalt : {false, true})
    {
        SCOPED_TRACE(fAsphalt);
        if (fAsphalt)
            SetOptionKey(eOptionAsphalt);
        else
            ClearOptionKey(eOptionAsphalt);
        MakeSample(fAsphalt ? L"f.SMP" : L"e.SMP");
        CContainer* pFrame = OpenFrame(fAsphalt ? L"f.SMP" : L"e.SMP", 0);
        ASSERT_NE(pFrame, nullptr);
        ASSERT_FALSE(pFrame->GetEditors().empty());
        Editor* pOwner = pFrame->GetEditors().front();
        static std::deque<CEquilReportDataEdit> s_Reports;
        CEquilReportDataEdit& report = s_Reports.emplace_back(eQuantityP2);
        report.m_YAxis.m_fAutoRange = 0;
        report.OpenEditor(dynamic_cast<CVXBaseView*>(pOwner));
        int const iPage = pFrame->FindSubFrame(23012);
        ASSERT_GE(iPage, 0);
        auto* pEditor = EditorOf<CEquilReportEditor>(pFrame->GetSubFrame(iPage));
        ASSERT_NE(pEditor, nullptr);
        auto* pQuantity = dynamic_cast<CVXComboBoxField*>(pEditor->FindField(120));
        ASSERT_NE(pQuantity, nullptr);
        EXPECT_EQ(pQuantity->GetCount(), fAsphalt ? 11 : 8);
        EXPECT_EQ(pQuantity->GetCurSel(), 1);
        CWnd* pWnd = pEditor->GetWnd();
        ASSERT_NE(pWnd, nullptr);
        EXPECT_FALSE(pWnd->GetDlgItem(102)->IsEnabled()); // x automatic
        EXPECT_FALSE(pWnd->GetDlgItem(103)->IsEnabled());
        EXPECT_TRUE(pWnd->GetDlgItem(112)->IsEnabled()); // y fixed
        EXPECT_EQ(&report.m_XAxis.m_Minimum.GetFormatter(), &g_fmtKynEquilTime);
        EXPECT_EQ(&report.m_YAxis.m_Minimum.GetFormatter(), &g_fmtKynFillPressure);
        double const dMaximum = report.m_YAxis.m_Maximum.GetValue();
        pQuantity->SetSelection(3, true);
        pEditor->OnQuantityChange(nullptr);
        EXPECT_EQ(report.m_eQuantity, eQuantityDensity);
        EXPECT_EQ(&report.m_YAxis.m_Maximum.GetFormatter(), &g_fmtKynDensity);
        EXPECT_EQ(report.m_YAxis.m_Maximum.GetValue(), dMaximum); // the number kept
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
