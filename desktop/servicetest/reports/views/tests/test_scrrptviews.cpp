// The live views of the service-test report items in the window model: the section is
// written once when the view opens, again at each merge into its table or entry into the
// run's log, and no more once the view has closed.
#include "appmainwnd.h"
#include "mainframebase.h"
#include "paneframe.h"
#include "parametertable.h"
#include "reportitem.h"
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
} // namespace
