// The table pane on the recording backend: blocks of rows side by side, raised exponents,
// decimal alignment, the empty message, columns of unequal length, hiding columns, the
// context menu 201 and its copy, a table broken across printed pages; and the text form
// and cell export against the reference of reportviewer_ref.py.
#include "reportmodel.h"
#include "reporttablewin.h"
#include "reporttypewin.h"
#include "resources.h"
#include "winmenu.h"
#include "winmodel.h"
#include "winprinter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace
{
#include "reportviewer_ref.inc"

class TableWinTest : public testing::Test
{
protected:
    TableWinTest()
    {
        CWinModel::SResourceSource source;
        source.m_pfnFindString = &FindResourceString;
        source.m_pfnFindDialog = &FindDialogResource;
        source.m_pfnFindMenu = &FindMenuResource;
        m_model.SetResourceSource(source);
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 800, 600};
        m_pParent = m_model.CreateWindow(params);
        m_pType = m_report.AddReportType(CStr(L"Summary"));
        m_pTable = m_pType->AddTableItem();
        m_pTable->SetRect({0, 0, 599, 399}, false);
    }
    STableColumnInfo* AddStrings(std::wstring const& sHeading,
                                 std::vector<std::wstring> const& cells)
    {
        CDataSetColumnMap::SEntry& e = m_report.NewDataSetColumn();
        for (std::wstring const& s : cells)
            e.m_pColumn->AddString(CStr(s));
        return m_pTable->AddColumn(static_cast<int>(m_pTable->GetColumnCount()), CStr(sHeading),
                                   e.m_pColumn.get());
    }
    STableColumnInfo* AddNumbers(std::wstring const& sHeading, std::vector<double> const& v)
    {
        CDataSetColumnMap::SEntry& e = m_report.NewDataSetColumn();
        e.m_pColumn->SetNumbers(v.data(), v.size());
        return m_pTable->AddColumn(static_cast<int>(m_pTable->GetColumnCount()), CStr(sHeading),
                                   e.m_pColumn.get());
    }
    CReportTableWin& Pane()
    {
        if (!m_pane.GetSafeWnd())
            EXPECT_TRUE(m_pane.CreateItemWindow(m_pTable, m_pParent));
        m_pane.RecalcSize();
        m_pane.Layout(nullptr);
        return m_pane;
    }
    std::vector<SDrawOp> Draw()
    {
        CRecordingDC dc;
        Pane().DrawTable(dc);
        return dc.Ops();
    }
    static SDrawOp const* TextOp(std::vector<SDrawOp> const& ops, std::wstring const& s)
    {
        auto it = std::find_if(ops.begin(), ops.end(),
                               [&](SDrawOp const& op)
                               { return op.m_eKind == SDrawOp::eText && op.m_sText == s; });
        return it == ops.end() ? nullptr : &*it;
    }

    CWinModel m_model;
    CWnd* m_pParent = nullptr;
    CReportModel m_report;
    CReportTypeData* m_pType = nullptr;
    CReportTableData* m_pTable = nullptr;
    CReportTableWin m_pane;
};
} // namespace

TEST_F(TableWinTest, RowsSetInBlocksSideBySide)
{
    std::vector<std::wstring> cells;
    for (int i = 0; i < 10; ++i)
        cells.push_back(L"e" + std::to_wstring(i));
    AddStrings(L"A", cells);
    AddStrings(L"B", cells);
    // Three times the columns' width (2 × 96 pixels): 3 blocks, 10 entries in 4 lines.
    m_pTable->m_byDisplay |= CReportTableData::eRepeat;
    std::vector<SDrawOp> const ops = Draw();
    EXPECT_EQ(m_pane.GetBlocks(), 3);
    SDrawOp const* p0 = TextOp(ops, L"e0");
    SDrawOp const* p4 = TextOp(ops, L"e4");
    SDrawOp const* p8 = TextOp(ops, L"e8");
    SDrawOp const* p9 = TextOp(ops, L"e9");
    ASSERT_TRUE(p0 && p4 && p8 && p9);
    EXPECT_EQ(p8->m_rect.m_top, p0->m_rect.m_top);
    EXPECT_EQ(p4->m_rect.m_top, p0->m_rect.m_top);
    EXPECT_GT(p8->m_rect.m_left, p4->m_rect.m_left);
    EXPECT_EQ(p9->m_rect.m_left, p8->m_rect.m_left);
    EXPECT_EQ(p9->m_rect.m_top, p0->m_rect.m_top + m_pane.GetRowHeight());
    EXPECT_FALSE(TextOp(ops, L"e10"));
}

TEST_F(TableWinTest, ExponentsAreRaisedAndDecimalsAlignOnTheMiddle)
{
    STableColumnInfo* pExp = AddNumbers(L"Exp", {1.5e10, 2.5e-5, 3.0});
    pExp->m_eFormat = STableColumnInfo::eScientific;
    STableColumnInfo* pDec = AddNumbers(L"Dec", {12.0});
    pDec->m_eFormat = STableColumnInfo::eFixed;
    pDec->m_nPrecision = 0;
    pDec->SetAlignment(2);
    std::vector<SDrawOp> const ops = Draw();
    for (std::wstring const& s : {L"10", L"-5", L"0"})
    {
        SDrawOp const* p = TextOp(ops, s);
        ASSERT_TRUE(p) << std::string(s.begin(), s.end());
        // The mantissa, drawn just before it, stands half a line lower and ends where it
        // begins.
        ASSERT_GT(p, ops.data());
        SDrawOp const* it = p - 1;
        EXPECT_EQ(it->m_rect.m_right, p->m_rect.m_left);
        EXPECT_NE(it->m_sText.find(L"\u00D710"), std::wstring::npos);
        EXPECT_GT(it->m_rect.m_top, p->m_rect.m_top);
    }
    // "12" without a point: wholly left of the cell's middle.
    auto const it12 =
        std::find_if(ops.begin(), ops.end(),
                     [](SDrawOp const& op)
                     { return op.m_eKind == SDrawOp::eText && op.m_sText.ends_with(L"12"); });
    SDrawOp const* p12 = it12 == ops.end() ? nullptr : &*it12;
    ASSERT_TRUE(p12);
    EXPECT_NE(p12->m_uFormat & eDtRight, 0u);
    // The second column starts 96 pixels in; its text is 90 wide.
    EXPECT_EQ(p12->m_rect.m_right, m_pane.GetLeftMargin() + 96 + 45);
}

TEST_F(TableWinTest, AnEmptyTableOfOwnHeightsSaysSoAndUnequalColumnsKeepTheirPlaces)
{
    AddStrings(L"Nothing", {});
    std::vector<SDrawOp> ops = Draw();
    EXPECT_TRUE(TextOp(ops, m_model.LoadString(CReportTableWin::eEmptyText)));
    AddStrings(L"Three", {L"a", L"b", L"c"});
    AddStrings(L"One", {L"x"});
    ops = Draw();
    EXPECT_FALSE(TextOp(ops, m_model.LoadString(CReportTableWin::eEmptyText)));
    SDrawOp const* pA = TextOp(ops, L"a");
    SDrawOp const* pC = TextOp(ops, L"c");
    SDrawOp const* pX = TextOp(ops, L"x");
    ASSERT_TRUE(pA && pC && pX);
    EXPECT_EQ(pX->m_rect.m_top, pA->m_rect.m_top);
    EXPECT_GT(pX->m_rect.m_left, pA->m_rect.m_left);
    EXPECT_GT(pC->m_rect.m_top, pA->m_rect.m_top);
}

TEST_F(TableWinTest, HidingTheSelectedColumnMovesTheSelection)
{
    AddStrings(L"A", {L"1"});
    AddStrings(L"B", {L"2"});
    AddStrings(L"C", {L"3"});
    CReportTableWin& pane = Pane();
    // The pane has the focus, as when its menu runs a command.
    m_model.SetFocus(pane.GetSafeHwnd());
    pane.Select(1, 0);
    EXPECT_TRUE(pane.OnCommand(CReportTableWin::eCmdHideColumn + 1));
    EXPECT_FALSE(m_pTable->GetColumn(1)->IsShown());
    EXPECT_EQ(pane.GetSelColumn(), 2);
    EXPECT_TRUE(pane.OnCommand(CReportTableWin::eCmdHideColumn + 0));
    EXPECT_EQ(pane.GetSelColumn(), 2);
    // The only column shown: hidden, the selection stays.
    EXPECT_TRUE(pane.OnCommand(CReportTableWin::eCmdHideColumn + 2));
    EXPECT_EQ(pane.GetSelColumn(), 2);
    EXPECT_TRUE(pane.OnCommand(CReportTableWin::eCmdShowColumn + 1));
    EXPECT_TRUE(m_pTable->GetColumn(1)->IsShown());
    // Beyond the columns: ignored.
    EXPECT_FALSE(pane.OnCommand(CReportTableWin::eCmdShowColumn + 7));
}

TEST_F(TableWinTest, TheContextMenuAndItsCopy)
{
    AddStrings(L"Volume (cm3)", {L"1.5"});
    AddStrings(L"Mass", {L"2"});
    m_pTable->GetColumn(1)->m_byFlags = 0;
    m_pTable->ShowTitle(false);
    m_pTable->m_byFlags = CReportDataItemBase::eFlagEditable;
    CReportTableWin& pane = Pane();
    struct SSeen
    {
        std::vector<unsigned> m_ids;
        std::vector<bool> m_checks;
        std::vector<bool> m_enabled;
        bool m_fLeft = false;
        bool m_fRight = false;
    } seen;
    m_model.SetMenuResponder(
        [&](CMenu const& popup, SPoint) -> unsigned
        {
            for (std::size_t i = 0; i < popup.GetItemCount(); ++i)
                seen.m_enabled.push_back((popup.GetItem(i).m_uFlags & CMenu::eGrayed) == 0);
            if (CMenu const* pList = popup.GetSubMenu(6))
                for (std::size_t i = 0; i < pList->GetItemCount(); ++i)
                {
                    seen.m_ids.push_back(pList->GetItem(i).m_uId);
                    seen.m_checks.push_back((pList->GetItem(i).m_uFlags & CMenu::eChecked) != 0);
                    if (i == 0)
                        EXPECT_EQ(pList->GetItem(i).m_sText, L"Volume ");
                }
            seen.m_fLeft =
                (popup.GetMenuState(CReportTableWin::eCmdMoveLeft) & CMenu::eGrayed) == 0;
            seen.m_fRight =
                (popup.GetMenuState(CReportTableWin::eCmdMoveRight) & CMenu::eGrayed) == 0;
            return CReportTableWin::eCmdCopy;
        });
    // A right click on the first column selects it and opens the menu.
    int const x = pane.GetLeftMargin() + 10;
    m_model.SendMessage(pane.GetSafeHwnd(), eWmRButtonUp, 0, MakePointLParam({x, 5}));
    EXPECT_EQ(pane.GetSelColumn(), 0);
    EXPECT_EQ(seen.m_ids, (std::vector<unsigned>{1244, 1244 + 101 + 1}));
    EXPECT_EQ(seen.m_checks, (std::vector<bool>{true, false}));
    ASSERT_EQ(seen.m_enabled.size(), 14u);
    // Headings shown, a column selected, no title shown.
    for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 9u})
        EXPECT_TRUE(seen.m_enabled[i]) << i;
    EXPECT_FALSE(seen.m_enabled[11]);
    EXPECT_FALSE(seen.m_fLeft);
    EXPECT_TRUE(seen.m_fRight);
    std::wostringstream os;
    pane.CopyAsText(os);
    EXPECT_EQ(m_model.GetClipboardText(), os.str());
}

TEST_F(TableWinTest, AThreePageTableRepeatsTitleAndHeadings)
{
    std::vector<std::wstring> cells;
    for (int i = 0; i < 60; ++i)
        cells.push_back(L"row" + std::to_wstring(i));
    AddStrings(L"Cycle", cells);
    m_pTable->SetTitle(CStr(L"Long table"));
    m_pTable->ShowTitle(true);
    CReportTypeWin win(CReportTypeWin::ePrint);
    ASSERT_TRUE(win.Create(CStr(L"Print"), {0, 0, 400, 300}, m_pParent));
    win.AttachReport(m_pType);
    CRecordingDC measure;
    SDeviceCaps const caps{100, 100, 850, 400};
    measure.SetDeviceCaps(caps);
    win.SetupPrintMetrics(measure, {0, 0, 850, 400}, nullptr);
    int const n = win.PreparePrint(measure);
    ASSERT_EQ(n, 3);
    int nRows = 0;
    for (int p = 0; p < n; ++p)
    {
        CRecordingDC page;
        page.SetDeviceCaps(caps);
        win.PrintPage(page, p, p, n);
        std::vector<std::wstring> const t = CRecordingPrinterBackend::PageTexts(page);
        EXPECT_EQ(std::count(t.begin(), t.end(), L"Long table"), 1) << p;
        EXPECT_EQ(std::count(t.begin(), t.end(), L"Cycle"), 1) << p;
        for (SDrawOp const& op : page.Ops())
            if (op.m_eKind == SDrawOp::eText && op.m_sText.rfind(L"row", 0) == 0)
            {
                ++nRows;
                EXPECT_LE(op.m_rect.m_bottom, 400) << p;
            }
    }
    EXPECT_EQ(nRows, 60);
}

TEST_F(TableWinTest, TextFormAndCellsAsTheReference)
{
    for (STextTableRef const& ref : s_aTextTableRef)
    {
        CReportTypeData* pType = m_report.AddReportType(CStr(L"T"));
        CReportTableData* pTable = pType->AddTableItem();
        pTable->SetTitle(CStr(ref.m_pszTitle));
        pTable->m_byDisplay = static_cast<std::uint8_t>(ref.m_nDisplay);
        for (int c = 0; c < ref.m_nColumns; ++c)
        {
            STextColumnRef const& col = ref.m_aColumns[c];
            CDataSetColumnMap::SEntry& e = m_report.NewDataSetColumn();
            for (wchar_t const* p : col.m_apszCells)
                if (p)
                    e.m_pColumn->AddString(CStr(p));
            pTable->AddColumn(c, CStr(col.m_pszHeading), e.m_pColumn.get())->m_byFlags =
                static_cast<std::uint8_t>(col.m_nFlags);
        }
        CReportTableWin pane;
        pane.LinkData(pTable);
        std::wostringstream text;
        pane.CopyAsText(text);
        EXPECT_EQ(text.str(), ref.m_pszText) << ref.m_pszTitle;
        std::wostringstream cells;
        pane.ExportCells(cells);
        EXPECT_EQ(cells.str(), ref.m_pszCells) << ref.m_pszTitle;
    }
    // Three words over cells of four characters: a line each, over a column of 6.
    CDataSetColumnMap::SEntry& e = m_report.NewDataSetColumn();
    e.m_pColumn->AddString(CStr(L"12.5"));
    STextColumn const col(*m_pTable->AddColumn(0, CStr(L"Mean Volume, cm3"), e.m_pColumn.get()), 2);
    EXPECT_EQ(col.m_headingLines, (std::vector<std::wstring>{L"Mean", L"Volume", L"cm3"}));
    EXPECT_EQ(col.m_nWidth, 6);
}

TEST_F(TableWinTest, TheWidthDialogRefusesAWidthNotAboveZero)
{
    AddStrings(L"A", {L"1"});
    CReportTableWin& pane = Pane();
    m_model.SetFocus(pane.GetSafeHwnd());
    pane.Select(0, 0);
    static wchar_t const s_szZero[] = L"0";
    static wchar_t const s_szGood[] = L"1.5";
    // The person types 0 and presses OK, then 1.5 and OK.
    m_model.AddMessageHook(
        [this](SMessageRecord const& r)
        {
            if (r.m_msg.m_uMsg != eWmInitDialog)
                return;
            CWnd* pDlg = m_model.FromHandle(r.m_msg.m_hWnd);
            CWnd* pEdit = pDlg ? pDlg->GetDlgItem(CReportTableWin::eWidthEdit) : nullptr;
            ASSERT_TRUE(pEdit);
            for (wchar_t const* psz : {s_szZero, s_szGood})
            {
                m_model.PostMessage(pEdit->GetHandle(), eWmSetText, 0,
                                    reinterpret_cast<TLParam>(psz));
                m_model.PostMessage(pDlg->GetHandle(), eWmCommand, eIdOk);
            }
        });
    EXPECT_TRUE(pane.OnCommand(CReportTableWin::eCmdResize));
    m_model.ClearMessageHooks();
    ASSERT_EQ(m_model.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(m_model.GetMessageBoxes()[0].m_sText,
              m_model.LoadString(CReportTableWin::eWidthMessage));
    EXPECT_EQ(m_pTable->GetColumn(0)->m_nWidth, 150);
}

TEST_F(TableWinTest, TheTextFormDispatchesNothingWhileItWrites)
{
    // A close handled meanwhile would free the table being written.
    std::vector<std::wstring> cells(5001, L"x");
    AddStrings(L"A", cells);
    CReportTableWin& pane = Pane();
    m_model.PostMessage(m_pParent->GetHandle(), eWmClose);
    std::size_t const uQueued = m_model.GetQueueLength();
    std::wostringstream os;
    pane.CopyAsText(os);
    EXPECT_EQ(m_model.GetQueueLength(), uQueued);
    EXPECT_FALSE(m_model.IsWaitCursor());
}
