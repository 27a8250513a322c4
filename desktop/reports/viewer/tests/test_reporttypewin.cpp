// The plain panes: which items each mode shows and in what order, page breaks between items
// and table rows with the header on every page, the text and cell outputs, and the tab
// control's selection reports.
#include "reportheader.h"
#include "reporttable.h"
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

CReportTableData* AddTable(CReportTypeData& type, CReportModel& model, int iRows)
{
    CReportTableData* pTable = type.AddTableItem();
    for (int c = 0; c < 2; ++c)
    {
        CDataSetColumnMap::SEntry& e = model.NewDataSetColumn();
        for (int r = 0; r < iRows; ++r)
            e.m_pColumn->AddString(CStr(L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c)));
        pTable->AddColumn(c, CStr(L"H" + std::to_wstring(c)), e.m_pColumn.get());
    }
    return pTable;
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
    CWinModel m_model;
    CWnd* m_pParent = nullptr;
    CReportModel m_report;
    CReportTypeData* m_pType = nullptr;
};

TEST_F(CReportTypeWinTest, LinkedItemFollowsItsAnchorAndACycleEnds)
{
    CReportTextData* a = AddText(*m_pType, L"A", 0);
    CReportTextData* b = AddText(*m_pType, L"B", 0);
    CReportTextData* c = AddText(*m_pType, L"C", 0);
    // A is placed below C: C first, then A; B keeps its place.
    a->m_nLinkMode1 = CReportDataItemBase::eLinkToSlot0;
    a->m_anLinkId[0] = static_cast<std::int32_t>(c->GetId());
    CReportTypeWin win(CReportTypeWin::eBodyPane);
    win.AttachReport(m_pType);
    std::vector<CReportDataItemBase*> const order = win.OutputOrder();
    EXPECT_EQ(order, (std::vector<CReportDataItemBase*>{c, a, b}));
    c->m_nLinkMode1 = CReportDataItemBase::eLinkToSlot0;
    c->m_anLinkId[0] = static_cast<std::int32_t>(a->GetId());
    EXPECT_EQ(win.OutputOrder().size(), 3u);
}

TEST_F(CReportTypeWinTest, ModesShowHeaderBodyOrBoth)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetHeaderText(CStr(L"Lab header"));
    AddText(*m_pType, L"Body text", 300);
    struct SCase
    {
        int m_eMode;
        bool m_fHeader;
        bool m_fBody;
    } const cases[] = {{CReportTypeWin::eHeaderPane, true, false},
                       {CReportTypeWin::eBodyPane, false, true},
                       {CReportTypeWin::ePrint, true, true}};
    for (SCase const& c : cases)
    {
        CReportTypeWin win(c.m_eMode);
        win.AttachReport(m_pType);
        CRecordingDC dc;
        dc.SetDeviceCaps({100, 100, 800, 1000});
        win.SetupPrintMetrics(dc, {0, 0, 800, 1000}, nullptr);
        ASSERT_EQ(win.PreparePrint(dc), 1) << c.m_eMode;
        win.PrintPage(dc, 0, 0, 1);
        EXPECT_EQ(Has(Texts(dc), L"Lab header"), c.m_fHeader) << c.m_eMode;
        EXPECT_EQ(Has(Texts(dc), L"Body text"), c.m_fBody) << c.m_eMode;
    }
}

TEST_F(CReportTypeWinTest, PagesBreakBetweenTableRowsAndTheHeaderRepeats)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetHeaderText(CStr(L"Lab header"));
    AddTable(*m_pType, m_report, 40);
    CReportTypeWin win(CReportTypeWin::ePrint);
    win.AttachReport(m_pType);
    CRecordingDC measure;
    measure.SetDeviceCaps({100, 100, 800, 400});
    win.SetupPrintMetrics(measure, {0, 0, 800, 400}, nullptr);
    int const n = win.PreparePrint(measure);
    ASSERT_GT(n, 1);
    int iRowsSeen = 0;
    for (int p = 0; p < n; ++p)
    {
        CRecordingDC page;
        page.SetDeviceCaps({100, 100, 800, 400});
        win.PrintPage(page, p, p, n);
        std::vector<std::wstring> const t = Texts(page);
        EXPECT_TRUE(Has(t, L"Lab header")) << p;
        EXPECT_TRUE(Has(t, L"Page " + std::to_wstring(p + 1) + L"/" + std::to_wstring(n))) << p;
        for (int r = 0; r < 40; ++r)
            if (Has(t, L"r" + std::to_wstring(r) + L"c0"))
            {
                // A row is whole on its page.
                EXPECT_TRUE(Has(t, L"r" + std::to_wstring(r) + L"c1"));
                ++iRowsSeen;
            }
        for (SDrawOp const& op : page.Ops())
        {
            if (op.m_eKind == SDrawOp::eText)
            {
                EXPECT_LE(op.m_rect.m_bottom, 400) << p;
            }
        }
    }
    EXPECT_EQ(iRowsSeen, 40);
}

TEST_F(CReportTypeWinTest, TextAndCellOutputs)
{
    auto* pHeader = static_cast<CReportHeaderData*>(m_pType->AddHeaderItem());
    pHeader->SetHeaderText(CStr(L"Head"));
    AddText(*m_pType, L"Second", 500);
    AddText(*m_pType, L"First", 200);
    AddTable(*m_pType, m_report, 2)->SetRect({100, 800, 799, 900}, false);
    CReportTypeWin win(CReportTypeWin::ePrint);
    win.AttachReport(m_pType);
    std::wostringstream text;
    win.WriteAsText(text);
    std::wstring const s = text.str();
    ASSERT_EQ(s.find(L"Head"), s.find_first_not_of(L"\r\n"));
    EXPECT_LT(s.find(L"First\r\n"), s.find(L"Second\r\n"));
    std::wostringstream cells;
    win.ExportCells(cells);
    EXPECT_EQ(cells.str(), L"r0c0\tr0c1\nr1c0\tr1c1\n");
    CReportTypeWin none(CReportTypeWin::ePrint);
    std::wostringstream empty;
    none.WriteAsText(empty);
    none.ExportCells(empty);
    EXPECT_TRUE(empty.str().empty());
    CRecordingDC dc;
    EXPECT_EQ(none.PreparePrint(dc), 0);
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

TEST_F(CReportTypeWinTest, AHeadingWiderThanItsColumnWrapsAsMeasured)
{
    CReportTableData* pTable = AddTable(*m_pType, m_report, 2);
    pTable->GetColumn(0)->m_sHeading = CStr(L"Temperature (°C)");
    pTable->GetColumn(0)->m_nWidth = 100; // an inch
    CReportTypeWin win(CReportTypeWin::ePrint);
    win.AttachReport(m_pType);
    // 8 pixels a character: the heading takes 128 of the column's 96 inside.
    auto const measure = [](SFontDesc const&, std::wstring const& s)
    { return 8 * static_cast<int>(s.size()); };
    CRecordingDC dc(measure);
    std::vector<std::wstring> lines;
    int iHeadingBottom = 0;
    int iFirstCellTop = 0;
    int iTop = 0;
    for (CReportTypeWin::SPlainBlock const& block : win.BuildBody(dc, 100))
    {
        for (CReportTypeWin::SPlainOp const& op : block.m_ops)
            if (op.m_eKind == CReportTypeWin::SPlainOp::eText && !op.m_sText.empty())
            {
                EXPECT_LE(measure({}, op.m_sText), op.m_rc.Width()) << op.m_sText;
                if (op.m_sText == L"Temperature" || op.m_sText == L"(°C)")
                {
                    lines.push_back(op.m_sText);
                    iHeadingBottom = std::max(iHeadingBottom, iTop + op.m_rc.m_bottom);
                }
                if (op.m_sText == L"r0c0")
                    iFirstCellTop = iTop + op.m_rc.m_top;
            }
        iTop += block.m_iHeight;
    }
    EXPECT_EQ(lines, (std::vector<std::wstring>{L"Temperature", L"(°C)"}));
    // The heading's row holds both lines, above the first row of cells.
    EXPECT_LE(iHeadingBottom, iFirstCellTop);
}
