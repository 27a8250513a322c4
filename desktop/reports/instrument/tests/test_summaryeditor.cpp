// The summary's editor page beside a sample's editor, on the program's templates.
#include "buttonfield.h"
#include "collecteddata4170.h"
#include "combinedreport.h"
#include "comboboxfield.h"
#include "filecombos.h"
#include "listboxfield.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "overlaylist.h"
#include "reportentries4170.h"
#include "reportoptions4170.h"
#include "reportoptseditor.h"
#include "reporttypewin.h"
#include "sample4170.h"
#include "sampleeditortest.h"
#include "sampleinfo4170.h"
#include "spumexinteractiveeditor.h"
#include "summaryreport.h"
#include "trendinteractiveeditor.h"
#include "trendploteditor.h"
#include "unitselectionchangenotify.h"
#include "winmenu.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    // A report-options file of the header text.
    void WriteOptionsFile(std::wstring const& sName, std::wstring const& sHeader)
    {
        std::unique_ptr<CCoordSubset> pFile(
            CreateReportOptions4170(Path(sName), CCoordSubset::eModeEdit));
        auto* pOptions = dynamic_cast<CReportOptions4170*>(pFile.get());
        ASSERT_NE(pOptions, nullptr);
        pOptions->m_sHeaderText = CStr(sHeader);
        ASSERT_NE(pOptions->Save(CFileSpec()), 0);
    }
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

    // A trend plot's page opens beside this one; a new Y renames its line here.
    int iLine = -1;
    for (std::size_t k = 0; k < values.size() && iLine < 0; ++k)
        if (dynamic_cast<CTrendPlotDataEdit*>(list.GetItem(values[k])))
            iLine = static_cast<int>(k);
    ASSERT_GE(iLine, 0);
    auto& trend = dynamic_cast<CTrendPlotDataEdit&>(*list.GetItem(values[iLine]));
    pListWnd->SendMessage(eWmKeyDown, eVkHome);
    for (int k = 0; k < iLine; ++k)
        pListWnd->SendMessage(eWmKeyDown, eVkDown);
    ASSERT_TRUE(pButton->IsEnabled());
    auto* pOpen = dynamic_cast<CVXButtonField*>(pEditor->FindField(1220));
    ASSERT_NE(pOpen, nullptr);
    pOpen->OnClicked();
    int const iTrendPage = pFrame->FindSubFrame(CTrendPlotEditor::eTemplate);
    ASSERT_GE(iTrendPage, 0);
    auto* pTrendPage = EditorOf<CTrendPlotEditor>(pFrame->GetSubFrame(iTrendPage));
    ASSERT_NE(pTrendPage, nullptr);
    trend.m_eYAxis = NTrendPlot::eYPorosity;
    ApplyTrendAxisChoices(*pTrendPage);
    EXPECT_TRUE(pList->GetItemText(iLine) == trend.GetName() + list.GetItemName(values[iLine]));
    EXPECT_NE(trend.GetName().Text().find(CStr(23073u).Text()), std::wstring::npos);
}
} // namespace

namespace
{
using TrendEditor = SummaryEditor;

TEST_F(TrendEditor, QuantitiesUnitsLimitsAndTheSwitchedOffValue)
{
    MakeSample(L"t.SMP");
    CContainer* pFrame = OpenFrame(L"t.SMP", 0);
    ASSERT_NE(pFrame, nullptr);
    ASSERT_FALSE(pFrame->GetEditors().empty());
    Editor* pOwner = pFrame->GetEditors().front();
    static std::deque<CTrendPlotDataEdit> s_Reports;
    CTrendPlotDataEdit& report =
        s_Reports.emplace_back(NTrendPlot::eXCycle, NTrendPlot::eYAsphaltVolume, false);
    report.m_Limit1 = DGraphRange(0.0);
    report.m_Limit2 = DGraphRange(0.0);
    report.m_ReferenceValue = DGraphRange(0.0);
    report.m_fSigmaLines = 0;
    report.OpenEditor(dynamic_cast<CVXBaseView*>(pOwner));
    int const iPage = pFrame->FindSubFrame(CTrendPlotEditor::eTemplate);
    ASSERT_GE(iPage, 0);
    auto* pEditor = EditorOf<CTrendPlotEditor>(pFrame->GetSubFrame(iPage));
    ASSERT_NE(pEditor, nullptr);
    CWnd* pWnd = pEditor->GetWnd();
    ASSERT_NE(pWnd, nullptr);

    // Nine quantities without the option; the stored quantity at 60 F selects none.
    auto* pY = dynamic_cast<CVXListBoxBase*>(pEditor->FindField(102));
    auto* pOverlay = dynamic_cast<CVXListBoxBase*>(pEditor->FindField(103));
    ASSERT_TRUE(pY && pOverlay);
    EXPECT_EQ(pY->GetCount(), 9);
    EXPECT_EQ(pOverlay->GetCount(), 11);
    EXPECT_LT(pY->GetCurSel(), 0);
    // Quantity 9 is a volume: its minimum raised the limits and the reference.
    double const dMin = g_fmtKynVolume.GetMinimum();
    EXPECT_EQ(report.m_Limit1.GetValue(), dMin);
    EXPECT_EQ(report.m_Limit2.GetValue(), dMin);
    EXPECT_EQ(report.m_ReferenceValue.GetValue(), dMin);
    EXPECT_EQ(report.m_YAxis.m_Minimum.GetValue(), std::max(dMin, 0.0));

    // Specific gravity has no unit labels; a volume has them.
    for (auto [eY, fShown] :
         {std::pair{NTrendPlot::eYSpecificGravity, false}, std::pair{NTrendPlot::eYVolume, true}})
    {
        report.m_eYAxis = eY;
        ApplyTrendAxisChoices(*pEditor);
        for (int iUnits : {107, 114, 117})
            EXPECT_EQ(pWnd->GetDlgItem(iUnits)->IsWindowVisible(), fShown) << iUnits << " " << eY;
        std::wstring const sCaption = pEditor->GetCaption().Text();
        EXPECT_NE(sCaption.find(CStr(23060u + 2u * eY).Text()), std::wstring::npos) << eY;
    }

    // The axes' ranges: an automatic range disables both limits, and the y limits show the
    // chosen quantity's unit.
    for (int iBase : {120, 140})
    {
        ASSERT_NE(pEditor->FindField(iBase), nullptr) << iBase;
        for (int iLimit : {iBase + 2, iBase + 3})
            EXPECT_FALSE(pWnd->GetDlgItem(iLimit)->IsEnabled()) << iLimit;
    }
    EXPECT_EQ(pWnd->GetDlgItem(144)->GetText(), g_fmtKynVolume.GetUnitLabel().Text());

    // Another trend plot read or cleared sets the shared range formatter to its own Y; the
    // page's values keep their quantity's unit when shown again.
    {
        CTrendPlotDataEdit other(NTrendPlot::eXCycle, NTrendPlot::eYDensity, false);
        pEditor->RefreshFields();
        for (int iUnits : {107, 114, 117})
            EXPECT_EQ(pWnd->GetDlgItem(iUnits)->GetText(), g_fmtKynVolume.GetUnitLabel().Text())
                << iUnits;
    }

    // A unit change anywhere applies the choices again.
    report.m_Limit1 = DGraphRange(0.0);
    NotifyUnitSelectionChanged(0, 0);
    EXPECT_EQ(report.m_Limit1.GetValue(), dMin);

    // The sigma count holds no error while its box is off.
    auto* pN = dynamic_cast<CTrendNumericEditField*>(pEditor->FindField(109));
    ASSERT_NE(pN, nullptr);
    pWnd->GetDlgItem(109)->SetWindowText(L"abc");
    EXPECT_EQ(pN->Validate(), 0);
    EXPECT_FALSE(pN->HasError());
    report.m_fSigmaLines = 1;
    EXPECT_NE(pN->Validate(), 0);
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

// The page opens with its first line (the combined report, not chosen) unticked, and
// Home then Space ticks it, whichever line was chosen before.
TEST_F(ReportOptionsPage, ATickGoesToItsOwnLine)
{
    MakeSample(L"t.SMP");
    CContainer* pFrame = nullptr;
    CReportOptsEditor* pEditor = OpenOptionsPage(L"t.SMP", pFrame);
    ASSERT_NE(pEditor, nullptr);
    CWnd* pWnd = pEditor->GetWnd();
    auto* pOptions = dynamic_cast<CReportOptions4170*>(SampleOf(pFrame).GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    CReportListStandard& list = pOptions->GetReportList();
    ASSERT_EQ(list.GetItem(0)->m_wInclude, 0);
    auto* pLines =
        dynamic_cast<CVXCheckListBoxField*>(pEditor->FindField(CReportOptsEditor::eReports));
    ASSERT_NE(pLines, nullptr);
    EXPECT_FALSE(pLines->IsItemChecked(0));
    EXPECT_EQ(pLines->GetCurSel(), 0);
    std::uint16_t const wThird = list.GetItem(2)->m_wInclude;
    m_input
        .Call([&] { m_model.SetFocus(pWnd->GetDlgItem(CReportOptsEditor::eReports)->GetHandle()); })
        .Key(eVkDown)
        .Key(eVkDown)
        .Key(eVkHome)
        .Key(eVkSpace);
    Play();
    EXPECT_NE(list.GetItem(0)->m_wInclude, 0);
    EXPECT_EQ(list.GetItem(2)->m_wInclude, wThird);
}

// A report's own page opened from the options' page renames its line there when the name
// changes: a trend plot's new Y, an equilibration report's new quantity.
TEST_F(ReportOptionsPage, AReportsPageRenamesItsLine)
{
    MakeSample(L"r.SMP");
    CContainer* pFrame = nullptr;
    CReportOptsEditor* pEditor = OpenOptionsPage(L"r.SMP", pFrame);
    ASSERT_NE(pEditor, nullptr);
    auto* pOptions = dynamic_cast<CReportOptions4170*>(SampleOf(pFrame).GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    CReportListStandard& list = pOptions->GetReportList();
    auto* pList = dynamic_cast<CVXCheckListBoxField*>(pEditor->FindField(1221));
    ASSERT_NE(pList, nullptr);
    auto lineOf = [&](CReport4170* pEntry)
    {
        for (int k = 0; k < pList->GetCount(); ++k)
            if (list.GetItem(static_cast<int>(pList->GetItemData(k))) == pEntry)
                return k;
        return -1;
    };
    auto nameOf = [&](CReport4170* pEntry)
    {
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i) == pEntry)
                return pEntry->GetName() + list.GetItemName(i);
        return CStr();
    };
    CTrendPlotDataEdit* pTrend = nullptr;
    CEquilReportDataEdit* pEquil = nullptr;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        if (!pTrend)
            pTrend = dynamic_cast<CTrendPlotDataEdit*>(list.GetItem(i));
        if (!pEquil)
            pEquil = dynamic_cast<CEquilReportDataEdit*>(list.GetItem(i));
    }
    ASSERT_TRUE(pTrend && pEquil);

    pTrend->OpenEditor(pEditor);
    int const iTrendPage = pFrame->FindSubFrame(CTrendPlotEditor::eTemplate);
    ASSERT_GE(iTrendPage, 0);
    auto* pTrendPage = EditorOf<CTrendPlotEditor>(pFrame->GetSubFrame(iTrendPage));
    ASSERT_NE(pTrendPage, nullptr);
    CStr const sTrendBefore = nameOf(pTrend);
    pTrend->m_eYAxis = NTrendPlot::eYPorosity;
    ApplyTrendAxisChoices(*pTrendPage);
    EXPECT_FALSE(nameOf(pTrend) == sTrendBefore);
    EXPECT_TRUE(pList->GetItemText(lineOf(pTrend)) == nameOf(pTrend));

    pEquil->OpenEditor(pEditor);
    int const iEquilPage = pFrame->FindSubFrame(CEquilReportEditor::eForm);
    ASSERT_GE(iEquilPage, 0);
    auto* pEquilPage = EditorOf<CEquilReportEditor>(pFrame->GetSubFrame(iEquilPage));
    ASSERT_NE(pEquilPage, nullptr);
    CStr const sEquilBefore = nameOf(pEquil);
    auto* pQuantity = dynamic_cast<CVXComboBoxField*>(pEquilPage->FindField(120));
    ASSERT_NE(pQuantity, nullptr);
    pQuantity->SetSelection(3, true);
    pEquilPage->OnQuantityChange(nullptr);
    EXPECT_FALSE(nameOf(pEquil) == sEquilBefore);
    EXPECT_TRUE(pList->GetItemText(lineOf(pEquil)) == nameOf(pEquil));

    // A tabular report's title, once committed, while its page stays open.
    CTabularReportDataEdit* pTabular = nullptr;
    for (int i = 0; i < list.GetCount() && !pTabular; ++i)
        if (list.GetItem(i) && list.GetItem(i)->m_wInclude != 0)
            pTabular = dynamic_cast<CTabularReportDataEdit*>(list.GetItem(i));
    ASSERT_NE(pTabular, nullptr);
    pTabular->OpenEditor(pEditor);
    int const iTabularPage = pFrame->FindSubFrame(CTabularReportEditor::eFormStandard);
    ASSERT_GE(iTabularPage, 0);
    auto* pTabularPage = EditorOf<CTabularReportEditor>(pFrame->GetSubFrame(iTabularPage));
    ASSERT_NE(pTabularPage, nullptr);
    CVXField* pTitle = pTabularPage->FindField(CTabularReportEditor::eTitle);
    ASSERT_NE(pTitle, nullptr);
    pTitle->GetWnd()->SetWindowText(L"Cycles by hand");
    EXPECT_TRUE(pTitle->Commit());
    EXPECT_TRUE(pList->GetItemText(lineOf(pTabular)).Text().find(L"Cycles by hand") !=
                std::wstring::npos);
}

// A trend plot's page opened from the combined report's page stays open when that page is
// closed first, and then calls no page that is gone.
TEST_F(ReportOptionsPage, APageWhoseOpenerClosedFirstCallsNoPageThatIsGone)
{
    MakeSample(L"o.SMP");
    CContainer* pFrame = nullptr;
    CReportOptsEditor* pEditor = OpenOptionsPage(L"o.SMP", pFrame);
    ASSERT_NE(pEditor, nullptr);
    auto* pOptions = dynamic_cast<CReportOptions4170*>(SampleOf(pFrame).GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    CReportListStandard& list = pOptions->GetReportList();
    CCombinedReportDataEdit* pCombined = nullptr;
    for (int i = 0; i < list.GetCount() && !pCombined; ++i)
        pCombined = dynamic_cast<CCombinedReportDataEdit*>(list.GetItem(i));
    ASSERT_NE(pCombined, nullptr);
    pCombined->OpenEditor(pEditor);
    int const iCombinedPage = pFrame->FindSubFrame(CCombinedReportEditor::eTemplate);
    ASSERT_GE(iCombinedPage, 0);
    CContainer* pCombinedFrame = pFrame->GetSubFrame(iCombinedPage);
    auto* pCombinedPage = EditorOf<CCombinedReportEditor>(pCombinedFrame);
    ASSERT_NE(pCombinedPage, nullptr);
    CTrendPlotDataEdit* pTrend = nullptr;
    CReportList4170& own = pCombined->GetList();
    for (int i = 0; i < own.GetCount() && !pTrend; ++i)
        pTrend = dynamic_cast<CTrendPlotDataEdit*>(own.GetItem(i));
    ASSERT_NE(pTrend, nullptr);
    pTrend->OpenEditor(pCombinedPage);
    int const iTrendPage = pFrame->FindSubFrame(CTrendPlotEditor::eTemplate);
    ASSERT_GE(iTrendPage, 0);
    CContainer* pTrendFrame = pFrame->GetSubFrame(iTrendPage);
    auto* pTrendPage = EditorOf<CTrendPlotEditor>(pTrendFrame);
    ASSERT_NE(pTrendPage, nullptr);

    CWinModel& model = pCombinedFrame->GetWnd()->GetModel();
    model.DestroyWindow(pCombinedFrame->GetWnd()->GetHandle());
    ASSERT_LT(pFrame->FindSubFrame(CCombinedReportEditor::eTemplate), 0);
    ASSERT_GE(pFrame->FindSubFrame(CTrendPlotEditor::eTemplate), 0);
    pTrend->m_eYAxis = NTrendPlot::eYPorosity;
    ApplyTrendAxisChoices(*pTrendPage);
    model.DestroyWindow(pTrendFrame->GetWnd()->GetHandle());
    EXPECT_LT(pFrame->FindSubFrame(CTrendPlotEditor::eTemplate), 0);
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
    ASSERT_NO_FATAL_FAILURE(WriteOptionsFile(L"lab.RPO", L"Laboratory 7"));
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

// Another report-options file chosen in the options page's combo (1171): a sound one gives
// the page its header and modifies it; a damaged one says so with its path and changes
// nothing.
TEST_F(ReportOptionsPage, AnotherOptionsFileInItsComboIsTakenOrNamedWhenDamaged)
{
    ASSERT_NO_FATAL_FAILURE(WriteOptionsFile(L"lab.RPO", L"Laboratory 7"));
    std::ofstream(std::filesystem::path(Path(L"bad.RPO").GetPath().Text()), std::ios::binary)
        << std::string("\x02\xe0\x01\x00\xff\xff\xff\x7f", 8);
    MakeSample(L"o.SMP");
    CContainer* pFrame = nullptr;
    CReportOptsEditor* pEditor = OpenOptionsPage(L"o.SMP", pFrame);
    ASSERT_NE(pEditor, nullptr);
    CWnd* pWnd = pEditor->GetWnd();
    CWnd* pCombo = pWnd->GetDlgItem(CReportOptsEditor::eFileCombo);
    ASSERT_NE(pCombo, nullptr);
    auto* pOptions = dynamic_cast<CReportOptions4170*>(SampleOf(pFrame).GetReportOptions());
    ASSERT_NE(pOptions, nullptr);
    struct SCase
    {
        wchar_t const* m_pszFile;
        bool m_fTaken;
    } const cases[] = {{L"bad.RPO", false}, {L"lab.RPO", true}};
    CComboAddBrowseCtrl::SetBrowseRunner(&ChooseTheOptions);
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pszFile, c.m_pszFile + std::wcslen(c.m_pszFile)));
        pEditor->SetModified(false);
        std::size_t const uBoxes = ShownTexts().size();
        s_chosenOptions = Path(c.m_pszFile);
        m_input.Call([&] { m_model.SetFocus(pCombo->GetHandle()); }).Key(eVkEnd);
        Play();
        EXPECT_EQ(pOptions->m_sHeaderText == CStr(L"Laboratory 7"), c.m_fTaken);
        EXPECT_EQ(pWnd->GetDlgItem(CReportOptsEditor::eHeaderText)->GetText() == L"Laboratory 7",
                  c.m_fTaken);
        EXPECT_EQ(pEditor->IsModified(), c.m_fTaken);
        ASSERT_EQ(ShownTexts().size(), uBoxes + (c.m_fTaken ? 0 : 1));
        if (!c.m_fTaken)
        {
            std::wstring const sText = ShownTexts().back();
            EXPECT_EQ(sText.rfind(CStr(CMsgBox::eFileErrorText).Left(10).Text(), 0), 0u)
                << std::string(sText.begin(), sText.end());
            EXPECT_NE(sText.find(s_chosenOptions.GetPath().Text()), std::wstring::npos);
        }
    }
    CComboAddBrowseCtrl::SetBrowseRunner(nullptr);
}
} // namespace

namespace
{
using TrendInteractive = SummaryEditor;

CStr s_overlayPath;
bool ChooseTheOverlay(SOverlaySelection& selection)
{
    selection.m_vChosen = {s_overlayPath};
    return true;
}

// The x values of the trend curve's linked curve of excluded points.
std::vector<double> ExcludedCycles(CReportGraphData const& graph, CStr const& sName)
{
    for (auto const& p : graph.GetCurves())
        if (p->m_sName == sName && p->GetLinkedCurve() && p->GetLinkedCurve()->GetSlot(0).m_pColumn)
            return p->GetLinkedCurve()->GetSlot(0).m_pColumn->GetNumbers();
    return {};
}

TEST_F(TrendInteractive, PanesInTheirQuartersACtrlClickExcludesACycleAndTheMassRegenerates)
{
    MakeSample(L"i.SMP");
    CContainer* pFrame = OpenFrame(L"i.SMP", 0);
    ASSERT_NE(pFrame, nullptr);
    CSample4170& sample = SampleOf(pFrame);
    SCellVolumes set;
    set.m_CellVolume = DKynCellVolume(10.0);
    set.m_ExpansionVolume = DKynExpansionVolume(8.0);
    CCollectedData4170& data = sample.GetCollected();
    data.SetCalibrationSet(0, set);
    data.SelectCalibrationSet(0, 1);
    float const afP1[] = {18.0f, 18.1f, 17.9f, 18.3f, 18.05f};
    for (std::uint16_t i = 0; i < 5; ++i)
        data.PutAnalysisCycle(afP1[i], 6.5f, 20.0f, 60u * (i + 1u), 0, i);
    sample.GetInfo().SetSampleMass(DKynSampleMass(2.0));
    // The standard list's four trend plots are the sample's report pages; the first opens.
    ASSERT_EQ(sample.GetReportCount(), 4);
    EXPECT_FALSE(sample.GetReportName(3).IsEmpty());
    pFrame->SetPage(2);
    auto* pEditor = EditorOf<CTrendPlotInteractiveEditor>(pFrame);
    ASSERT_NE(pEditor, nullptr);
    CTrendPlotDataEdit& report = pEditor->GetReport();
    CReportGraphData* pTrend = pEditor->GetGraphData(CTrendPlotInteractiveEditor::eTrendPane);
    CReportGraphData* pRange = pEditor->GetGraphData(CTrendPlotInteractiveEditor::eRangePane);
    CReportGraphRangeWin* pRangeWin = pEditor->GetGraphWin(CTrendPlotInteractiveEditor::eRangePane);
    ASSERT_TRUE(pTrend && pRange && pRangeWin && pRangeWin->GetSafeWnd());
    ASSERT_FALSE(pTrend->GetCurves().empty());
    ASSERT_FALSE(pRange->GetCurves().empty());
    EXPECT_EQ(pRange->GetCurves().front()->GetSlot(0).m_pColumn->GetNumbers().size(), 5u);

    // The panes in their quarters, the form's fields beside them in the upper right.
    pEditor->LayoutPanes(1000, 800);
    int const xSplit = pEditor->GetSplitX();
    EXPECT_EQ(xSplit, 550);
    EXPECT_EQ(pRangeWin->GetSafeWnd()->GetRect(), (SRect{550, 400, 1000, 800}));
    EXPECT_EQ(pEditor->GetGraphWin(0)->GetSafeWnd()->GetRect(), (SRect{0, 0, 550, 400}));
    EXPECT_GE(pEditor->GetWnd()->GetDlgItem(101)->GetRect().m_left, xSplit);

    // A Ctrl-click on a point of the range pane excludes that cycle in the collected data,
    // and the trend graph shows it excluded.
    EXPECT_TRUE(ExcludedCycles(*pTrend, report.GetName()).empty());
    CRecordingDC dc;
    pRangeWin->Paint(dc);
    bool fToggled = false;
    for (int y = 0; y < 400 && !fToggled; y += 6)
        for (int x = 0; x < 450 && !fToggled; x += 6)
            fToggled = pRangeWin->TogglePointAt({x, y});
    ASSERT_TRUE(fToggled);
    int nExcluded = 0;
    std::uint32_t ulCycle = 0;
    for (std::uint32_t i = 0; i < 5; ++i)
        if (data.GetAnalysisSet().m_Exclusion[i] != 0)
        {
            ++nExcluded;
            ulCycle = i;
        }
    EXPECT_EQ(nExcluded, 1);
    EXPECT_EQ(ExcludedCycles(*pTrend, report.GetName()), (std::vector<double>{ulCycle + 1.0}));

    // The graphs' menus tick the item by the report's selection; chosen twice, the selection
    // comes back, and the page is modified.
    std::vector<bool> ticks;
    m_model.SetMenuResponder(
        [&](CMenu const& popup, SPoint) -> unsigned int
        {
            CMenu::SItem const* p = popup.FindItem(CTrendPlotInteractiveEditor::eCmdSelected);
            ticks.push_back(p && (p->m_uFlags & CMenu::eChecked) != 0);
            return p ? p->m_uId : 0u;
        });
    std::uint16_t const wInclude = report.m_wInclude;
    pEditor->SetModified(false);
    pRangeWin->ShowContextMenu({10, 10});
    EXPECT_EQ(report.m_wInclude != 0, wInclude == 0);
    pRangeWin->ShowContextMenu({10, 10});
    m_model.SetMenuResponder(nullptr);
    EXPECT_EQ(report.m_wInclude, wInclude);
    EXPECT_EQ(ticks, (std::vector<bool>{wInclude != 0, wInclude == 0}));
    EXPECT_TRUE(pEditor->IsModified());

    // The standard list's summary shows its rows in the text pane.
    ASSERT_NE(pEditor->GetTextPaneTable(), nullptr);
    ASSERT_NE(pEditor->GetTextPaneTable()->m_pLabelColumn, nullptr);
    EXPECT_GT(pEditor->GetTextPaneTable()->m_pLabelColumn->GetCount(), 2u);

    // One calibration set: only its button shows, and a volume typed changes set 0.
    CWnd* pWnd = pEditor->GetWnd();
    EXPECT_TRUE((pWnd->GetDlgItem(1000)->GetStyle() & eWsVisible) != 0);
    EXPECT_FALSE((pWnd->GetDlgItem(1001)->GetStyle() & eWsVisible) != 0);
    EXPECT_FALSE((pWnd->GetDlgItem(1002)->GetStyle() & eWsVisible) != 0);
    pWnd->GetDlgItem(1005)->SetWindowText(L"12");
    EXPECT_NE(data.GetCellVolumes(0).m_CellVolume.GetValue(), 10.0);
    EXPECT_EQ(data.GetCellVolumes(0).m_ExpansionVolume.GetValue(), 8.0);

    // Overlay files chosen on the page mark it and show at the next change, here the mass.
    ASSERT_NE(sample.Save(CFileSpec()), 0);
    std::filesystem::copy_file(Path(L"i.SMP").GetPath().Text(), Path(L"o.SMP").GetPath().Text());
    s_overlayPath = Path(L"o.SMP").GetPath();
    SetOverlaySelectHook(&ChooseTheOverlay);
    report.m_eOverlay = NTrendPlot::eYOverlayFiles;
    std::size_t const nCurves = pTrend->GetCurves().size();
    pEditor->SetModified(false);
    dynamic_cast<CVXButtonField*>(pEditor->FindField(CTrendPlotInteractiveEditor::eOverlays))
        ->OnClicked();
    SetOverlaySelectHook(nullptr);
    EXPECT_TRUE(pEditor->IsModified());
    EXPECT_EQ(pTrend->GetCurves().size(), nCurves);

    // Typing the mass regenerates at once.
    double const dBefore = sample.GetInfo().GetMass().GetValue();
    pEditor->GetWnd()->GetDlgItem(CTrendPlotInteractiveEditor::eMassField)->SetWindowText(L"3");
    EXPECT_NE(sample.GetInfo().GetMass().GetValue(), dBefore);
    EXPECT_GT(pTrend->GetCurves().size(), nCurves);

    // A balance reading lands in the mass only while its field has the focus; Revert brings
    // the sample's mass back.
    pEditor->FindField(1005)->SetFocus();
    pEditor->GetInputs().BalanceValueReceived(7.5);
    EXPECT_EQ(sample.GetInfo().GetMass().GetValue(), 3.0);
    pEditor->FindField(CTrendPlotInteractiveEditor::eMassField)->SetFocus();
    pEditor->GetInputs().BalanceValueReceived(7.5);
    EXPECT_EQ(sample.GetInfo().GetMass().GetValue(), 7.5);
    pEditor->Undo();
    EXPECT_EQ(sample.GetInfo().GetMass().GetValue(), 2.0);
}
} // namespace

namespace
{
using FoamInteractive = SummaryEditor;

std::wstring PaneText(CSpumexInteractiveEditor& editor)
{
    std::wostringstream os;
    if (CReportTypeWin* pWin = editor.GetReportPaneWin())
        pWin->WriteAsText(os);
    return os.str();
}

TEST_F(FoamInteractive, TheRunChoiceTheExcludedPointsTheMassAndTheBalanceRegenerateThePage)
{
    for (std::uint16_t uwMethod : {1, 2})
    {
        SCOPED_TRACE(uwMethod);
        std::wstring const sName = uwMethod == 1 ? L"fa.SMP" : L"fb.SMP";
        MakeSample(sName, 8, uwMethod);
        CContainer* pFrame = OpenFrame(sName, 0);
        ASSERT_NE(pFrame, nullptr);
        CSample4170& sample = SampleOf(pFrame);
        CCollectedData4170& data = sample.GetCollected();
        data.SetAnalysisType(uwMethod);
        SCellVolumes set;
        set.m_CellVolume = DKynCellVolume(10.0);
        set.m_ExpansionVolume = DKynExpansionVolume(8.0);
        data.SetCalibrationSet(0, set);
        data.SelectCalibrationSet(0, 1);
        float const afP1[] = {18.0f, 18.1f, 17.9f, 18.3f, 18.05f};
        for (std::uint16_t i = 0; i < 5; ++i)
            data.PutAnalysisCycle(afP1[i], 6.5f, 20.0f, 60u * (i + 1u), 0, i);
        data.PutRepeatCycle(18.2f, 6.4f, 20.0f, 60u, 0, 0);
        sample.GetInfo().SetSampleMass(DKynSampleMass(2.0));
        // A foam sample's one report page, after its basic page, is its method's report.
        ASSERT_EQ(sample.GetReportCount(), 1);
        pFrame->SetPage(1);
        auto* pEditor = EditorOf<CSpumexInteractiveEditor>(pFrame);
        ASSERT_NE(pEditor, nullptr);
        CWnd* pWnd = pEditor->GetWnd();
        CReportGraphData* pGraph = pEditor->GetGraphData(CSpumexInteractiveEditor::eGraphPane);
        CReportGraphRangeWin* pGraphWin =
            pEditor->GetGraphWin(CSpumexInteractiveEditor::eGraphPane);
        ASSERT_TRUE(pGraph && pGraphWin && pGraphWin->GetSafeWnd() && pGraph->FindAxis(1));
        for (int iId : {1010, 1011})
            EXPECT_EQ((pWnd->GetDlgItem(iId)->GetStyle() & eWsVisible) != 0, uwMethod == 2);
        EXPECT_EQ(pGraph->FindAxis(1)->m_dMin, 1.0);
        EXPECT_EQ(pGraph->FindAxis(1)->m_dMax, 5.0);

        // The report below the graph spans the whole width.
        pEditor->OnSizeHook(0, 1000, 800);
        EXPECT_EQ(pEditor->GetReportPaneWin()->GetSafeWnd()->GetRect(), (SRect{0, 400, 1000, 800}));

        // A Ctrl-click excludes a cycle: the report marks it at once.
        std::wstring const sBefore = PaneText(*pEditor);
        ASSERT_FALSE(sBefore.empty());
        EXPECT_EQ(sBefore.find(L'*'), std::wstring::npos);
        CRecordingDC dc;
        pGraphWin->Paint(dc);
        bool fToggled = false;
        for (int y = 0; y < 400 && !fToggled; y += 6)
            for (int x = 0; x < 550 && !fToggled; x += 6)
                fToggled = pGraphWin->TogglePointAt({x, y});
        ASSERT_TRUE(fToggled);
        auto const& excluded = data.GetAnalysisSet().m_Exclusion;
        EXPECT_EQ(std::count(excluded.Data(), excluded.Data() + excluded.Size(), 1), 1);
        std::wstring const sExcluded = PaneText(*pEditor);
        EXPECT_NE(sExcluded.find(L'*'), std::wstring::npos);

        // The mass typed and from the balance while its field has the focus, not otherwise;
        // Revert brings the sample's mass back.
        pWnd->GetDlgItem(241)->SetWindowText(L"3");
        EXPECT_EQ(sample.GetInfo().GetMass().GetValue(), 3.0);
        EXPECT_NE(PaneText(*pEditor), sExcluded);
        pEditor->FindField(1005)->SetFocus();
        pEditor->GetInputs().BalanceValueReceived(7.5);
        EXPECT_EQ(sample.GetInfo().GetMass().GetValue(), 3.0);
        pEditor->FindField(241)->SetFocus();
        pEditor->GetInputs().BalanceValueReceived(7.5);
        EXPECT_EQ(sample.GetInfo().GetMass().GetValue(), 7.5);
        pEditor->Undo();
        EXPECT_EQ(sample.GetInfo().GetMass().GetValue(), 2.0);

        if (uwMethod != 2)
            continue;
        // The second run of the two-run method: its one cycle on an axis from 0 to 2.
        auto* pRun = dynamic_cast<CVXComboBoxField*>(pEditor->FindField(1011));
        ASSERT_NE(pRun, nullptr);
        pRun->GetSafeWnd()->SendMessage(eWmKeyDown, eVkDown);
        EXPECT_EQ(pEditor->GetRunChoice(), CSpumexInteractiveEditor::eSecondRun);
        EXPECT_EQ(pGraph->FindAxis(1)->m_dMin, 0.0);
        EXPECT_EQ(pGraph->FindAxis(1)->m_dMax, 2.0);
    }
}
} // namespace
