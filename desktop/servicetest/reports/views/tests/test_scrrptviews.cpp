// The live views of the service-test report items in the window model: the section is
// written once when the view opens, again at each merge into its table or entry into the
// run's log, and no more once the view has closed.
#include "appmainwnd.h"
#include "comboboxfield.h"
#include "formview.h"
#include "mainframebase.h"
#include "paneframe.h"
#include "parametertable.h"
#include "reportitem.h"
#include "resources.h"
#include "scrgraphitem.h"
#include "scrhistogram.h"
#include "scrrpt.h"
#include "scrrptviews.h"
#include "scrrun.h"
#include "scrsummary.h"
#include "scrtableitem.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class CScrRptViewsTest : public testing::Test
{
protected:
    CScrRptViewsTest()
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        m_model.SetResourceSource(source);
        m_pMain = std::make_unique<CMainFrameBase>(0, nullptr);
        m_pMain->Create(m_model, SRect{0, 0, 1000, 700});
        SetAppMainWnd(m_pMain->GetSafeWnd());
        m_pFrame = new CPaneFrame;
        m_pFrame->CreateFrame(SRect{0, 0, 900, 500});
        m_desc.m_vSignals = {0, 1};
    }
    ~CScrRptViewsTest() override
    {
        if (m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        m_pMain.reset();
        SetAppMainWnd(nullptr);
    }

    // The first n records of the reference run into table 0, from record i on.
    void Merge(std::size_t i, std::size_t n)
    {
        SScrRunSeries const& s = ScrRunSeries();
        auto const part = [&](std::vector<double> const& v)
        {
            return std::vector<double>(v.begin() + static_cast<std::ptrdiff_t>(i),
                                       v.begin() + static_cast<std::ptrdiff_t>(i + n));
        };
        std::vector<std::uint32_t> const vTimes(s.m_vTimes.begin() + static_cast<std::ptrdiff_t>(i),
                                                s.m_vTimes.begin() +
                                                    static_cast<std::ptrdiff_t>(i + n));
        m_uiBlock = MergeScrRun(m_data, m_uiTable, vTimes, {part(s.m_vTemp), part(s.m_vPressure)},
                                m_uiBlock);
    }
    // The title of the view's only table, empty when it has another count of items.
    static std::wstring TableTitle(CScrRptModelView& view)
    {
        auto const& items = view.GetReportType()->GetItems();
        auto const* p = items.size() == 1
                            ? dynamic_cast<CReportTableData const*>(items.front().m_pItem.get())
                            : nullptr;
        return p ? p->GetTitle().Text() : std::wstring();
    }

    CWinModel m_model;
    std::unique_ptr<CMainFrameBase> m_pMain;
    CPaneFrame* m_pFrame = nullptr;
    CScrCollectedData m_data{nullptr};
    SScrRecTable m_desc;
    std::uint16_t m_uiTable = 0;
    std::uint16_t m_uiBlock = 0;
};

TEST_F(CScrRptViewsTest, TheStatisticsViewsRefillAtEachMergeAndStopAtClose)
{
    CScrRpt1DStat one(0);
    one.m_sTitle = L"Pressure";
    one.m_choice.m_wVariable = 1;
    one.m_awShow[e1DMean] = one.m_awShow[e1DMax] = 1;
    CScrRpt2DStat two(0);
    two.m_sTitle = L"Pressure in time";
    two.m_choice.m_eXMode = e2DElapsedTime;
    two.m_choice.m_iYVariable = 1;
    two.m_aReport[e2DSlope] = 1;
    for (CScrRptItem* pItem : {static_cast<CScrRptItem*>(&one), static_cast<CScrRptItem*>(&two)})
    {
        SCOPED_TRACE(pItem->GetTitle().Text());
        m_uiBlock = 0;
        CScrCollTableData& table = m_data.GetTable(m_uiTable);
        // An empty table is not written: the view waits for the first records.
        CScrRptModelView* pView =
            CreateScrItemView(*pItem, m_pFrame, SRect{0, 0, 600, 400}, m_desc, table);
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(pView->GetFillCount(), 0);
        EXPECT_EQ(pView->GetModel().GetReportTypes().size(), 1u);
        // 100 records of two values are two blocks: each merge writes the section again,
        // in place of the one before.
        Merge(0, 100);
        EXPECT_EQ(pView->GetFillCount(), 2);
        EXPECT_EQ(TableTitle(*pView), pItem->GetTitle().Text());
        Merge(100, 100);
        EXPECT_EQ(pView->GetFillCount(), 4);
        EXPECT_EQ(TableTitle(*pView), pItem->GetTitle().Text());
        EXPECT_EQ(pView->GetReportWin().GetItemViews().size(), 1u);
        m_model.DestroyWindow(pView->GetSafeWnd()->GetHandle());
        // The closed view is gone from the table's observers: a merge reaches nobody.
        Merge(200, 10);
        ++m_uiTable;
    }
}

TEST_F(CScrRptViewsTest, GraphHistogramTableAndSubReportViewsRefillAtEachMergeAndStopAtClose)
{
    CScrRptGraph graph(0);
    CScrRptHistogram histogram(0);
    CScrRptTable table(0);
    CScrRptSummary summary(0);
    CScrSummarySubRpt sub(0, &summary);
    sub.m_sFormula = L"pi";
    for (CScrRptItem* pItem : std::initializer_list<CScrRptItem*>{&graph, &histogram, &table, &sub})
    {
        SCOPED_TRACE(pItem->GetItemKind());
        m_uiBlock = 0;
        CScrCollTableData& recorded = m_data.GetTable(m_uiTable);
        recorded.SetOwner(&m_data);
        CScrRptModelView* pView =
            CreateScrItemView(*pItem, m_pFrame, SRect{0, 0, 600, 400}, m_desc, recorded);
        ASSERT_NE(pView, nullptr);
        int const nBefore = pView->GetFillCount();
        // The sub-report's view reads every table: the ones filled before count.
        EXPECT_EQ(nBefore, pItem == &sub ? 1 : 0);
        Merge(0, 100);
        EXPECT_EQ(pView->GetFillCount(), nBefore + 2);
        EXPECT_FALSE(pView->GetReportType()->GetItems().empty());
        // Only the graph offers editing in the pane.
        bool const fReadOnly = pItem != &graph;
        for (auto const& entry : pView->GetReportType()->GetItems())
            EXPECT_EQ((entry.m_pItem->m_byFlags & CReportDataItemBase::eFlagEditable) == 0,
                      fReadOnly);
        EXPECT_EQ(pView->GetReportWin().GetItemViews().size(),
                  pView->GetReportType()->GetItems().size());
        m_model.DestroyWindow(pView->GetSafeWnd()->GetHandle());
        // A closed view still registered would be used after it is gone.
        Merge(100, 10);
        ++m_uiTable;
    }
}

TEST_F(CScrRptViewsTest, TheLogViewShowsAnEmptyLogAndRefillsAtEachEntryUntilClosed)
{
    CSampleLog log(nullptr);
    CScrRptLog report;
    auto* pView = new CScrRptLogView(m_pFrame, SRect{0, 0, 600, 400}, report, &log);
    EXPECT_EQ(pView->GetFillCount(), 1);
    EXPECT_EQ(TableTitle(*pView).empty(), false) << "the empty log's table";
    ASSERT_TRUE(log.AddItem(SDateTime(), L"Script started"));
    ASSERT_TRUE(log.AddItem(SDateTime(), L"Valve 3 open"));
    EXPECT_EQ(pView->GetFillCount(), 3);
    EXPECT_EQ(pView->GetReportType()->GetItems().size(), 1u);
    m_model.DestroyWindow(pView->GetSafeWnd()->GetHandle());
    EXPECT_TRUE(log.AddItem(SDateTime(), L"After the view"));
}

// The run view's list of entries and its pane: the chosen entry's live view, one at a time,
// closed with the report's view.
TEST_F(CScrRptViewsTest, TheReportViewListsItsEntriesAndShowsTheChosenOne)
{
    CScrRecTableList tables;
    tables.Add(L"Continuous")->m_vSignals = {0, 1};
    auto* pHost = new CVXFormView(m_pFrame, 1272, SRect{0, 0, 800, 500});
    auto* pList = new CVXComboBoxField(2253);
    ASSERT_EQ(pHost->AddField(pList).m_pField, pList);
    pHost->BindFields();
    auto const log = std::make_shared<CSampleLog>(nullptr);
    SRect const pane{15, 35, 785, 440};

    CScrRptData data(0);
    for (wchar_t const* psz : {L"Mean", L"Drift"})
    {
        auto p = std::make_unique<CScrRpt1DStat>(0);
        p->m_sTitle = psz;
        p->m_choice.m_wVariable = 1;
        p->m_awShow[e1DMean] = 1;
        data.m_vItems.push_back(std::move(p));
    }
    CScrRptSummary summary(0);
    for (wchar_t const* psz : {L"Ratio", L"Circle", L"Spread"})
    {
        summary.m_apSubRpts.push_back(std::make_unique<CScrSummarySubRpt>(0, &summary));
        summary.m_apSubRpts.back()->m_sTitle = psz;
        summary.m_apSubRpts.back()->m_sFormula = L"pi";
    }
    CScrRptLog report;
    report.m_sTitle = L"Run log";
    // Shown before the run records, an entry fills at the first merge.
    {
        std::unique_ptr<CScrRptView> pView = CreateScrRptView(data, m_pFrame, tables, m_data, log);
        pView->FillEntryList(*pList, 0);
        pView->ShowEntry(*pList, pane);
        CScrRptModelView* pEntry = static_cast<CScrRptDataView&>(*pView).GetEntryView();
        ASSERT_NE(pEntry, nullptr);
        EXPECT_EQ(pEntry->GetFillCount(), 0);
        Merge(0, 100);
        EXPECT_EQ(pEntry->GetFillCount(), 2);
    }
    struct SCase
    {
        CScrRpt* m_pReport;
        int m_iSelect;
        std::wstring m_sEntries; // the list, the selected one in brackets
    } const aCases[] = {
        {&data, 1, L"Mean;[Drift];"},
        {&summary, 2, L"Ratio;Circle;[Spread];"},
        {&report, 0, L"[Run log];"},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pReport->GetTitle().Text());
        std::unique_ptr<CScrRptView> pView =
            CreateScrRptView(*c.m_pReport, m_pFrame, tables, m_data, log);
        ASSERT_NE(pView, nullptr);
        ASSERT_TRUE(pView->HasEntryList());
        int const n = pView->FillEntryList(*pList, c.m_iSelect);
        std::wstring sEntries;
        for (int i = 0; i < pList->GetCount(); ++i)
            sEntries += (i == pList->GetCurSel() ? L"[" + pList->GetItemText(i).Text() + L"]"
                                                 : pList->GetItemText(i).Text()) +
                        L";";
        EXPECT_EQ(sEntries, c.m_sEntries);
        EXPECT_EQ(n, pList->GetCount());
        auto& view = static_cast<CScrRptDataView&>(*pView);
        TWndHandle hBefore{};
        for (int i = n - 1; i >= 0; --i)
        {
            pList->SelectIndex(i, true);
            pView->ShowEntry(*pList, pane);
            CScrRptModelView* pEntry = view.GetEntryView();
            ASSERT_NE(pEntry, nullptr) << i;
            // One entry view at a time: the one before is closed.
            if (hBefore != TWndHandle{})
                EXPECT_EQ(m_model.FromHandle(hBefore), nullptr) << i;
            hBefore = pEntry->GetSafeWnd()->GetHandle();
            EXPECT_EQ(pEntry->GetReportType()->GetName().Text(), pList->GetItemText(i).Text());
            EXPECT_EQ(pEntry->GetSafeWnd()->GetRect().Width(), pane.Width());
        }
        // The previous entry views are gone and this one goes with the report's view: a merge
        // that reached any of them would be a use after free.
        pView.reset();
        EXPECT_EQ(m_model.FromHandle(hBefore), nullptr);
        Merge(100, 10);
    }

    // Without its data source the item-list report shows nothing, nor does a summary when the
    // run lists no data source at all.
    for (CScrRpt* pReport : {static_cast<CScrRpt*>(&data), static_cast<CScrRpt*>(&summary)})
    {
        CScrRecTableList none;
        if (pReport == &data)
        {
            none.Add(L"Other")->m_vSignals = {0, 1};
            data.m_sDataSource = L"Missing";
        }
        std::unique_ptr<CScrRptView> pView =
            CreateScrRptView(*pReport, m_pFrame, none, m_data, log);
        pView->FillEntryList(*pList, 0);
        pView->ShowEntry(*pList, pane);
        EXPECT_EQ(static_cast<CScrRptDataView&>(*pView).GetEntryView(), nullptr)
            << pReport->GetTitle().Text();
    }
}
} // namespace
