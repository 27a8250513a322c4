// The report-type window on the window model: item windows placed from rectangles and
// links, scroll ranges and scrolling, the header's offset, page layout and printing, the
// text output, and the tab control with its focus ring.
#include "reportgraph.h"
#include "reportheader.h"
#include "reportplainwin.h"
#include "reporttable.h"
#include "reporttablewin.h"
#include "reporttypewin.h"
#include "rpttabctrl.h"
#include "winmodel.h"
#include "winprinter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
CReportTextData* AddText(CReportTypeData& type, std::wstring const& s, int iTop)
{
    CReportDataItemBase* p = type.AddTextItem();
    auto* pText = static_cast<CReportTextData*>(p);
    pText->SetText(CStr(s));
    pText->SetRect({100, iTop, 799, iTop + 19}, false);
    return pText;
}

std::vector<std::wstring> Texts(CRecordingDC const& dc)
{
    return CRecordingPrinterBackend::PageTexts(dc);
}

bool Has(std::vector<std::wstring> const& v, std::wstring const& s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

class CReportTypeWinTest : public testing::Test
{
protected:
    CReportTypeWinTest()
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 600, 400};
        m_pParent = m_model.CreateWindow(params);
        m_pType = m_report.AddReportType(CStr(L"Summary"));
    }
    // A visible report-type window of the client size under the parent.
    std::unique_ptr<CReportTypeWin> Shown(int eMode, int W, int H)
    {
        auto pWin = std::make_unique<CReportTypeWin>(eMode);
        EXPECT_TRUE(pWin->Create(CStr(L"Rpt"), {0, 0, W, H}, m_pParent));
        pWin->AttachReport(m_pType);
        return pWin;
    }
    CReportDataItemViewBase* ViewOf(CReportTypeWin const& win, CReportDataItemBase* p)
    {
        return win.FindView(p->GetName());
    }

    CWinModel m_model;
    CWnd* m_pParent = nullptr;
    CReportModel m_report;
    CReportTypeData* m_pType = nullptr;
};

TEST_F(CReportTypeWinTest, ItemsFollowTheirAnchorsAndACycleEnds)
{
    CReportTextData* a = AddText(*m_pType, L"A", 0);
    CReportTextData* b = AddText(*m_pType, L"B", 500);
    CReportTextData* c = AddText(*m_pType, L"C", 100);
    // A is placed below C, 10 hundredths under it; B keeps its place.
    a->LinkTo(c, 10);
    auto pWin = Shown(CReportTypeWin::eBodyPane, 600, 400);
    EXPECT_EQ(a->GetRect().m_top, 100 + 19 + 1 + 10);
    EXPECT_EQ(b->GetRect().m_top, 500);
    EXPECT_EQ(ViewOf(*pWin, a)->GetLinks().m_pBelow, ViewOf(*pWin, c));
    EXPECT_EQ(ViewOf(*pWin, c)->GetLinks().m_pBelowNeighbour, ViewOf(*pWin, a));
    // A cycle: both passes end.
    c->m_nLinkMode1 = CReportDataItemBase::eLinkToSlot0;
    c->m_anLinkId[0] = static_cast<std::int32_t>(a->GetId());
    c->m_asLinkName[0] = a->GetName();
    pWin->OnReportChange(0);
    CRecordingDC dc;
    dc.SetDeviceCaps({100, 100, 800, 1000});
    pWin->SetupPrintMetrics(dc, {0, 0, 800, 1000}, nullptr);
    EXPECT_GE(pWin->PreparePrint(dc), 1);
}

// A table as tall as its rows, a graph below it and a text beside the graph: on screen as
// on paper each window keeps its own size, none lies over another, and the order is the
// paper's (below stays below, beside stays beside on the same top).
TEST_F(CReportTypeWinTest, LinkedItemsLieBelowAndBesideTheirAnchorsAsOnPaper)
{
    CReportTableData* pTable = m_pType->AddTableItem();
    pTable->SetRect({100, 0, 499, 99}, false);
    CDataSetColumnMap::SEntry& col = m_report.NewDataSetColumn();
    for (int i = 0; i < 12; ++i)
        col.m_pColumn->AddString(CStr(L"row " + std::to_wstring(i)));
    pTable->AddColumn(0, CStr(L"Condition"), col.m_pColumn.get());
    CReportDataItemBase* pGraph = m_pType->AddGraphItem();
    pGraph->SetRect({100, 0, 499, 299}, false);
    pGraph->LinkTo(pTable, 10);
    CReportTextData* pNote = AddText(*m_pType, L"Beside", 0);
    pNote->SetRect({0, 0, 199, 19}, false);
    pNote->SetAutoHeight(true);
    pNote->LinkTo(pTable, 10);
    pNote->m_nLinkMode2 = CReportDataItemBase::eLinkToSlot3;
    pNote->m_anLinkId[3] = static_cast<std::int32_t>(pGraph->GetId());
    pNote->m_asLinkName[3] = pGraph->GetName();
    pNote->m_anLinkValue[3] = 20;
    CReportDataItemBase* const apItem[] = {pTable, pGraph, pNote};
    auto check = [&](CReportTypeWin const& win, char const* pszWhen)
    {
        SRect r[3];
        for (int i = 0; i < 3; ++i)
        {
            r[i] = ViewOf(win, apItem[i])->GetPixelRect();
            EXPECT_GT(r[i].Height(), 10) << pszWhen << i;
            EXPECT_GT(r[i].Width(), 10) << pszWhen << i;
        }
        // Window rectangles are one pixel past the pixel rectangle, as the windows are.
        auto apart = [](SRect const& a, SRect const& b)
        {
            return a.m_right < b.m_left || b.m_right < a.m_left || a.m_bottom < b.m_top ||
                   b.m_bottom < a.m_top;
        };
        EXPECT_TRUE(apart(r[0], r[1]) && apart(r[0], r[2]) && apart(r[1], r[2])) << pszWhen;
        EXPECT_GT(r[1].m_top, r[0].m_bottom) << pszWhen;
        EXPECT_EQ(r[2].m_top, r[1].m_top) << pszWhen;
        EXPECT_GT(r[2].m_left, r[1].m_right) << pszWhen;
    };
    auto pWin = Shown(CReportTypeWin::eBodyPane, 600, 400);
    SRect const rcTable = ViewOf(*pWin, pTable)->GetPixelRect();
    check(*pWin, "shown ");
    EXPECT_EQ(ViewOf(*pWin, pTable)->GetPixelRect(), rcTable);
    // Laid out again (a new size): the same places.
    pWin->GetSafeWnd()->MoveWindow({0, 0, 700, 300});
    check(*pWin, "resized ");
    // Paper keeps the same order with the table's printed height.
    auto pPrint = Shown(CReportTypeWin::ePrint, 600, 400);
    CRecordingDC dc;
    dc.SetDeviceCaps({100, 100, 850, 1100});
    pPrint->SetupPrintMetrics(dc, {0, 0, 850, 1100}, nullptr);
    ASSERT_EQ(pPrint->PreparePrint(dc), 1);
    SRect p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = ViewOf(*pPrint, apItem[i])->GetPlacementRect(0);
    EXPECT_GT(p[1].m_top, p[0].m_bottom);
    EXPECT_EQ(p[2].m_top, p[1].m_top);
    EXPECT_GT(p[2].m_left, p[1].m_right);
    EXPECT_GT(p[2].Height(), 10);
}

// A table below a title hides a column from its menu: it stays below the title.
TEST_F(CReportTypeWinTest, ATableChangedFromItsMenuStaysBelowItsAnchor)
{
    CReportTextData* pTitle = AddText(*m_pType, L"Title", 0);
    CReportTableData* pTable = m_pType->AddTableItem();
    pTable->SetRect({100, 0, 499, 99}, false);
    for (wchar_t const* psz : {L"A", L"B"})
    {
        CDataSetColumnMap::SEntry& col = m_report.NewDataSetColumn();
        col.m_pColumn->AddString(CStr(psz));
        pTable->AddColumn(static_cast<int>(pTable->GetColumnCount()), CStr(psz),
                          col.m_pColumn.get());
    }
    pTable->LinkTo(pTitle, 10);
    auto pWin = Shown(CReportTypeWin::eBodyPane, 600, 400);
    auto* pView = dynamic_cast<CReportTableWin*>(ViewOf(*pWin, pTable));
    ASSERT_TRUE(pView);
    int const nTop = pView->GetPixelRect().m_top;
    ASSERT_GT(nTop, ViewOf(*pWin, pTitle)->GetPixelRect().m_bottom);
    ASSERT_TRUE(pView->OnCommand(CReportTableWin::eCmdHideColumn + 1));
    EXPECT_EQ(pView->GetPixelRect().m_top, nTop);
}

TEST_F(CReportTypeWinTest, AGraphAloneFillsTheWindowWithoutScrollBars)
{
    m_pType->AddGraphItem()->SetRect({75, 100, 774, 599}, false);
    auto pWin = Shown(CReportTypeWin::eBodyPane, 500, 300);
    CWnd* pWnd = pWin->GetSafeWnd();
    SRect const rcClient = pWnd->GetClientRect();
    CReportDataItemViewBase* pView = pWin->GetItemViews().front().m_pView.get();
    ASSERT_TRUE(pView->IsGraphItem());
    EXPECT_EQ(pView->GetPixelRect(), (SRect{0, 0, rcClient.Width(), rcClient.Height()}));
    EXPECT_FALSE(pWnd->IsScrollBarShown(eSbVert));
    EXPECT_FALSE(pWnd->IsScrollBarShown(eSbHorz));
}

TEST_F(CReportTypeWinTest, ScrollRangesCollapseWhenTheReportFitsAndLinesAreAnEighth)
{
    AddText(*m_pType, L"One", 0);
    AddText(*m_pType, L"Two", 50);
    auto pWin = Shown(CReportTypeWin::eBodyPane, 800, 100);
    CWnd* pWnd = pWin->GetSafeWnd();
    for (int iBar : {eSbVert, eSbHorz})
    {
        SScrollInfo const& si = pWnd->GetScrollInfo(iBar);
        EXPECT_EQ(si.m_iMax, si.m_iMin) << iBar;
        EXPECT_FALSE(pWnd->IsScrollBarShown(iBar)) << iBar;
    }
    for (int nCode : {eSbLineDown, eSbPageDown})
    {
        pWnd->SendMessage(eWmVScroll, MakeWParam(static_cast<unsigned>(nCode), 0));
        EXPECT_EQ(pWin->GetScrollPos(), 0) << nCode;
    }
    // Taller than the window: a line down moves an eighth of the 100-pixel page.
    AddText(*m_pType, L"Far", 2000);
    pWin->OnReportChange(0);
    ASSERT_EQ(pWnd->GetScrollInfo(eSbVert).m_iPage, 100);
    pWnd->SendMessage(eWmVScroll, MakeWParam(eSbLineDown, 0));
    EXPECT_EQ(pWin->GetScrollPos(), 12);
    pWnd->SendMessage(eWmVScroll, MakeWParam(eSbPageDown, 0));
    EXPECT_EQ(pWin->GetScrollPos(), 112);
    pWnd->SendMessage(eWmVScroll, MakeWParam(eSbTop, 0));
    EXPECT_EQ(pWin->GetScrollPos(), 0);
}

TEST_F(CReportTypeWinTest, ModesShowHeaderBodyOrBothTheBodyBelowTheHeader)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetHeaderText(CStr(L"Lab header"));
    pHeader->SetRect({75, 0, 774, 150}, false);
    CReportTextData* pBody = AddText(*m_pType, L"Body text", 300);
    struct SCase
    {
        int m_eMode;
        bool m_fHeader;
        bool m_fBody;
        bool m_fBelowHeader;
    } const cases[] = {{CReportTypeWin::eHeaderPane, true, false, false},
                       {CReportTypeWin::eBodyPane, false, true, false},
                       {CReportTypeWin::ePrint, true, true, true}};
    for (SCase const& c : cases)
    {
        auto pWin = Shown(c.m_eMode, 600, 400);
        EXPECT_EQ(pWin->GetHeaderWin() != nullptr, c.m_fHeader) << c.m_eMode;
        // The header's window is as high as its children stack.
        int const nOffset = c.m_fBelowHeader ? pWin->GetHeaderWin()->GetItemRect().m_bottom + 1 : 0;
        if (c.m_fBelowHeader)
            EXPECT_GT(nOffset, 20);
        if (CReportDataItemViewBase* pView = ViewOf(*pWin, pBody))
            EXPECT_EQ(pView->GetVertOffset(), nOffset) << c.m_eMode;
        else
            EXPECT_FALSE(c.m_fBody);
        CRecordingDC dc;
        dc.SetDeviceCaps({100, 100, 800, 1000});
        pWin->SetupPrintMetrics(dc, {0, 0, 800, 1000}, nullptr);
        ASSERT_EQ(pWin->PreparePrint(dc), 1) << c.m_eMode;
        pWin->PrintPage(dc, 0, 0, 1);
        EXPECT_EQ(Has(Texts(dc), L"Lab header"), c.m_fHeader) << c.m_eMode;
        EXPECT_EQ(Has(Texts(dc), L"Body text"), c.m_fBody) << c.m_eMode;
    }
}

TEST_F(CReportTypeWinTest, AHeaderAndOneGraphPrintAsOnePageTheGraphShrunk)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetRect({75, 0, 774, 99}, false);
    CReportDataItemBase* pGraph = m_pType->AddGraphItem();
    pGraph->SetRect({75, 0, 774, 1499}, false);
    auto pWin = Shown(CReportTypeWin::ePrint, 600, 400);
    CRecordingDC dc;
    dc.SetDeviceCaps({100, 100, 850, 1100});
    pWin->SetupPrintMetrics(dc, {0, 0, 850, 1100}, nullptr);
    EXPECT_EQ(pWin->PreparePrint(dc), 1);
    CReportDataItemViewBase* pView = ViewOf(*pWin, pGraph);
    SRect const rc = pView->GetPlacementRect(0);
    EXPECT_LE(rc.m_bottom, 1100);
    EXPECT_GT(rc.m_bottom, 1000);
    EXPECT_LT(pGraph->GetRect().m_bottom, 1499);
}

TEST_F(CReportTypeWinTest, TheHeaderPrintsAtItsPlaceOnEveryPageWithTheJobsPage)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetHeaderText(CStr(L"Lab header"));
    pHeader->SetRect({75, 0, 774, 99}, false);
    for (int i = 0; i < 3; ++i)
        AddText(*m_pType, L"Item " + std::to_wstring(i), i * 1150);
    auto pWin = Shown(CReportTypeWin::ePrint, 600, 400);
    CRecordingDC measure;
    measure.SetDeviceCaps({100, 100, 850, 1100});
    pWin->SetupPrintMetrics(measure, {0, 0, 850, 1100}, nullptr);
    int const n = pWin->PreparePrint(measure);
    ASSERT_EQ(n, 3);
    for (int p = 0; p < n; ++p)
    {
        CRecordingDC page;
        page.SetDeviceCaps({100, 100, 850, 1100});
        pWin->PrintPage(page, p, p + 4, 9);
        std::vector<std::wstring> const t = Texts(page);
        EXPECT_TRUE(Has(t, L"Lab header")) << p;
        EXPECT_TRUE(Has(t, L"Page " + std::to_wstring(p + 5) + L" of 9")) << p;
        EXPECT_TRUE(Has(t, L"Item " + std::to_wstring(p))) << p;
        auto const it = std::find_if(page.Ops().begin(), page.Ops().end(),
                                     [](SDrawOp const& op) { return op.m_sText == L"Lab header"; });
        ASSERT_NE(it, page.Ops().end());
        EXPECT_LT(it->m_rect.m_top, 100) << p;
    }
    // Without a count the cell shows the page alone.
    auto* pHeaderWin = dynamic_cast<CReportHeaderWin*>(pWin->GetHeaderWin());
    ASSERT_TRUE(pHeaderWin);
    pHeaderWin->SetPageNumber(4, 0);
    EXPECT_EQ(pHeaderWin->GetPageCellText(), CStr(L"Page 4"));
}

TEST_F(CReportTypeWinTest, TextOutputHeaderFirstThenTopToBottom)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetHeaderText(CStr(L"Head"));
    pHeader->SetRect({75, 0, 774, 99}, false);
    AddText(*m_pType, L"Second", 500);
    AddText(*m_pType, L"First", 200);
    auto pWin = Shown(CReportTypeWin::ePrint, 600, 400);
    std::wostringstream text;
    pWin->WriteAsText(text);
    std::wstring const s = text.str();
    EXPECT_EQ(s.find(L"Head"), 0u);
    // A text item writes its lines between two line ends.
    EXPECT_NE(s.find(L"\r\n\r\nFirst\r\n\r\n\r\nSecond\r\n\r\n"), std::wstring::npos) << s;
    CReportTypeWin none(CReportTypeWin::ePrint);
    std::wostringstream empty;
    none.WriteAsText(empty);
    none.ExportCells(empty);
    EXPECT_TRUE(empty.str().empty());
    CRecordingDC dc;
    EXPECT_EQ(none.PreparePrint(dc), 0);
}

TEST_F(CReportTypeWinTest, AnItemBelowAWindowlessHeaderIsFree)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetRect({75, 0, 774, 99}, false);
    CReportTextData* pText = AddText(*m_pType, L"Body", 400);
    pText->LinkTo(pHeader, 10);
    auto pWin = Shown(CReportTypeWin::eBodyPane, 600, 400);
    CReportDataItemViewBase* pView = ViewOf(*pWin, pText);
    ASSERT_TRUE(pView);
    EXPECT_EQ(pView->GetLinks().m_eVertLink, SItemLinks::eFree);
    EXPECT_EQ(pText->GetRect().m_top, 400);
}

TEST_F(CReportTypeWinTest, TabWalksTheFocusRingThroughTheTabControl)
{
    CRptTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(*m_pParent, {0, 0, 400, 300}, 0x121212));
    // No tabs: the row keeps its height of 21 (and the 4-pixel sizing frame).
    EXPECT_EQ(tabs.GetDisplayRect().m_top, 4 + CRptTabCtrl::eDefaultRowHeight);
    CReportTextData* a = AddText(*m_pType, L"A", 0);
    CReportTextData* b = AddText(*m_pType, L"B", 100);
    auto pWin = Shown(CReportTypeWin::eBodyPane, 600, 400);
    pWin->JoinFocusRing(tabs);
    CReportDataItemViewBase* pA = ViewOf(*pWin, a);
    CReportDataItemViewBase* pB = ViewOf(*pWin, b);
    EXPECT_EQ(tabs.GetNextInRing(), pA);
    EXPECT_EQ(pA->GetNextInRing(), pB);
    m_model.SetFocus(tabs.GetSafeHwnd());
    m_model.SendMessage(tabs.GetSafeHwnd(), eWmKeyDown, eVkTab);
    EXPECT_EQ(m_model.GetFocus(), pA->GetSafeHwnd());
    EXPECT_TRUE(pA->ShowsFocusFrame());
    m_model.SendMessage(pA->GetSafeHwnd(), eWmKeyDown, eVkTab);
    EXPECT_EQ(m_model.GetFocus(), pB->GetSafeHwnd());
    EXPECT_FALSE(pA->ShowsFocusFrame());
    m_model.SendMessage(pB->GetSafeHwnd(), eWmKeyDown, eVkTab);
    EXPECT_EQ(m_model.GetFocus(), tabs.GetSafeHwnd());
    EXPECT_TRUE(tabs.IsFocused());
    EXPECT_FALSE(pB->IsFocused());
}

class CCountingNotify : public CRptTabCtrlNotify
{
public:
    bool OnTabSelChange() override
    {
        ++m_iCalls;
        return true;
    }
    int m_iCalls = 0;
};

TEST_F(CReportTypeWinTest, TabControlFindsSelectsAndTellsEvenTheSameTab)
{
    CRptTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(*m_pParent, {0, 0, 400, 300}, 0x121212));
    CCountingNotify sink;
    tabs.SetNotify(&sink);
    tabs.InsertReportTab(CStr(L"One"), -1, 11);
    tabs.InsertReportTab(CStr(L"Three"), 5, 33);
    tabs.InsertReportTab(CStr(L"Two"), 1, 22);
    EXPECT_EQ(tabs.GetItemCount(), 3);
    EXPECT_EQ(tabs.FindTabByParam(22), 1);
    EXPECT_EQ(tabs.FindTabByParam(33), 2);
    EXPECT_EQ(tabs.FindTabByParam(44), -1);
    EXPECT_TRUE(tabs.SelectTabByParam(33));
    EXPECT_TRUE(tabs.SelectTabByParam(33));
    EXPECT_EQ(sink.m_iCalls, 2);
    EXPECT_EQ(tabs.GetSelectedParam(), 33);
    EXPECT_FALSE(tabs.SelectTabByParam(44));
    EXPECT_GT(tabs.GetDisplayRect().m_top, 0);
    tabs.ClearTabs();
    EXPECT_EQ(tabs.GetItemCount(), 0);
    EXPECT_EQ(tabs.GetSelectedParam(), 0);
}
} // namespace
