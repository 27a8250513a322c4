// The summary's editor page beside a sample's editor, on the program's templates.
#include "combinedreport.h"
#include "listboxfield.h"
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
using CombinedEditor = SummaryEditor;

TEST_F(CombinedEditor, TheButtonFollowsTheSelectedEntryAndEmptyNamesAreLeftOut)
{
    MakeSample(L"c.SMP");
    CContainer* pFrame = OpenFrame(L"c.SMP", 0);
    ASSERT_NE(pFrame, nullptr);
    ASSERT_FALSE(pFrame->GetEditors().empty());
    Editor* pOwner = pFrame->GetEditors().front();
    static std::deque<CCombinedReportDataEdit> s_Reports;
    CCombinedReportDataEdit& combined = s_Reports.emplace_back();
    combined.Clear();
    CReportList4170& list = combined.GetList();
    // The first tabular report without a title has no line; the others keep their index.
    int iUntitled = -1;
    for (int i = 0; i < list.GetCount() && iUntitled < 0; ++i)
        if (auto* p = dynamic_cast<CTabularReportDataEdit*>(list.GetItem(i)))
        {
            p->m_sTitle = CStr();
            iUntitled = i;
        }
    ASSERT_GE(iUntitled, 0);
    combined.OpenEditor(dynamic_cast<CVXBaseView*>(pOwner));
    int const iPage = pFrame->FindSubFrame(CCombinedReportEditor::eTemplate);
    ASSERT_GE(iPage, 0);
    auto* pEditor = EditorOf<CCombinedReportEditor>(pFrame->GetSubFrame(iPage));
    ASSERT_NE(pEditor, nullptr);
    pEditor->RefreshReportNames();
    auto* pList = dynamic_cast<CVXCheckListBoxField*>(pEditor->FindField(1221));
    ASSERT_NE(pList, nullptr);
    std::vector<int> values;
    for (int k = 0; k < pList->GetCount(); ++k)
        values.push_back(static_cast<int>(pList->GetItemData(k)));
    std::vector<int> expected;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i) && i != iUntitled)
            expected.push_back(i);
    ASSERT_EQ(values, expected);

    // Down the list: the button is open exactly for entries with a page of their own.
    CWnd* pButton = pEditor->GetWnd()->GetDlgItem(1220);
    ASSERT_NE(pButton, nullptr);
    std::vector<std::pair<bool, bool>> seen; // has a page, button enabled
    CWnd* pListWnd = pList->GetWnd();
    ASSERT_NE(pListWnd, nullptr);
    for (std::size_t k = 0; k < values.size(); ++k)
    {
        pListWnd->SendMessage(eWmKeyDown, k == 0 ? eVkHome : eVkDown);
        CReport4170* p = list.GetItem(values[k]);
        seen.emplace_back(p->HasEditor() != 0, pButton->IsEnabled());
    }
    ASSERT_EQ(seen.size(), values.size());
    for (std::size_t k = 0; k < seen.size(); ++k)
        EXPECT_EQ(seen[k].first, seen[k].second) << values[k];
    // The last two lines are the options and sample-log reports.
    EXPECT_FALSE(seen.back().second);
}
} // namespace
