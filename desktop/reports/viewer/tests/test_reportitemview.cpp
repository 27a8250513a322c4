// The item window base: rectangles between hundredths of an inch and pixels, own-rectangle
// mode, held change codes, the default reactions to change codes, the focus ring and the
// print layout (against the single-precision reference of reportviewer_ref.py).
#include "focusitem.h"
#include "reportitemview.h"
#include "reportmodel.h"
#include "reporttextwin.h"
#include "windc.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
#include "reportviewer_ref.inc"

// A text window that records what reaches it.
class CRecordingView : public CReportTextWin
{
public:
    void OnDataChange(std::uint32_t ulCode) override
    {
        if (!IsHoldingChanges())
            m_codes.push_back(ulCode);
        CReportTextWin::OnDataChange(ulCode);
    }
    void Redraw() override { ++m_nRedraws; }
    void UpdatePlacement() override { ++m_nPlacements; }
    std::vector<std::uint32_t> m_codes;
    int m_nRedraws = 0;
    int m_nPlacements = 0;
};

class ItemViewTest : public testing::Test
{
protected:
    ItemViewTest()
    {
        m_pType = m_report.AddReportType(CStr(L"Summary"));
        m_pItem = m_pType->AddTextItem();
        m_view.ReadDeviceResolution(nullptr);
        m_view.LinkData(m_pItem);
    }
    CRecordingDC Printer(int iDpi)
    {
        CRecordingDC dc;
        dc.SetDeviceCaps({iDpi, iDpi, 8 * iDpi, 11 * iDpi});
        return dc;
    }

    CReportModel m_report;
    CReportTypeData* m_pType = nullptr;
    CReportDataItemBase* m_pItem = nullptr;
    CRecordingView m_view;
};
} // namespace

TEST_F(ItemViewTest, PlacementRules)
{
    struct SCase
    {
        SRect m_rcItem;
        int m_nOffset;
        SRect m_rcPixels;
    } const cases[] = {
        {{0, 0, 99, 99}, 0, {0, 0, 96, 96}},
        {{0, 0, 99, 99}, 151, {0, 145, 96, 241}},
        {{75, 100, 774, 199}, 0, {72, 96, 744, 192}},
    };
    for (SCase const& c : cases)
    {
        m_pItem->SetRect(c.m_rcItem, false);
        m_view.SetScrollOffset(c.m_nOffset);
        EXPECT_EQ(m_view.GetPixelRect(), c.m_rcPixels) << c.m_nOffset;
    }
    // The window of (0, 0, 99, 99) is 97 pixels square.
    CWinModel model;
    SCreateParams params;
    params.m_uStyle = eWsPopup | eWsVisible;
    params.m_rect = {0, 0, 400, 400};
    CWnd* pParent = model.CreateWindow(params);
    m_pItem->SetRect({0, 0, 99, 99}, false);
    CReportTextWin win;
    ASSERT_TRUE(win.CreateItemWindow(m_pItem, pParent));
    win.OnDataChange(0);
    EXPECT_EQ(win.GetSafeWnd()->GetRect(), (SRect{0, 0, 97, 97}));

    m_pItem->SetRect({100, 200, 899, 499}, false);
    m_view.SetScrollOffset(0);
    CRecordingDC printer = Printer(600);
    EXPECT_EQ(m_view.GetPrintRect(printer), (SRect{600, 1200, 5394, 2994}));
    // Without an item everything is zero.
    m_view.LinkData(nullptr);
    EXPECT_EQ(m_view.GetPixelRect(), SRect{});
    EXPECT_EQ(m_view.GetPrintRect(printer), SRect{});
}

TEST_F(ItemViewTest, OwnRectangleModeKeepsTheModelAndMovesTheWholeRectangle)
{
    m_pItem->SetRect({0, 0, 99, 99}, false);
    m_view.SaveLayoutRect();
    m_view.SetPixelRect({10, 10, 109, 59}, true);
    m_view.MoveItemPixels(20, 30, true);
    EXPECT_EQ(m_view.GetPixelRect(), (SRect{20, 30, 119, 79}));
    m_view.SizeItemPixels(50, 40, true);
    EXPECT_EQ(m_view.GetPixelRect(), (SRect{20, 30, 69, 69}));
    EXPECT_EQ(m_view.m_codes, (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(m_pItem->GetRect(), (SRect{0, 0, 99, 99}));
    m_view.ClearLayoutRect();
    EXPECT_EQ(m_view.GetPixelRect(), (SRect{0, 0, 96, 96}));
}

TEST_F(ItemViewTest, HeldCodesArriveOnceEachInOrder)
{
    m_view.HoldChanges(true);
    for (std::uint32_t c : {2u, 2u, 1u})
        m_view.OnDataChange(c);
    EXPECT_TRUE(m_view.m_codes.empty());
    m_view.HoldChanges(false);
    EXPECT_EQ(m_view.m_codes, (std::vector<std::uint32_t>{2, 1}));
}

TEST_F(ItemViewTest, LinksChangedDoNothingAndContentOnlyRedraws)
{
    struct SCase
    {
        std::uint32_t m_ulCode;
        int m_nRedraws;
        int m_nPlacements;
    } const cases[] = {{4, 0, 0}, {5, 1, 0}, {0, 0, 1}, {3, 0, 1}, {9, 0, 0}};
    for (SCase const& c : cases)
    {
        m_view.m_nRedraws = m_view.m_nPlacements = 0;
        m_view.ApplyChange(c.m_ulCode);
        EXPECT_EQ(m_view.m_nRedraws, c.m_nRedraws) << c.m_ulCode;
        EXPECT_EQ(m_view.m_nPlacements, c.m_nPlacements) << c.m_ulCode;
    }
}

TEST_F(ItemViewTest, FocusNextOnLoneItems)
{
    m_pItem->m_byFlags = CReportDataItemBase::eFlagEditable;
    ASSERT_FALSE(m_view.IsFocused());
    m_view.FocusNext();
    EXPECT_TRUE(m_view.IsFocused());
    m_view.FocusNext();
    EXPECT_TRUE(m_view.IsFocused());
    // No longer interactive: it gives the focus up.
    m_pItem->m_byFlags = 0;
    m_view.FocusNext();
    EXPECT_FALSE(m_view.IsFocused());

    // A ring of three: the one that cannot take the focus is passed over.
    CRecordingView b;
    CRecordingView c;
    CReportDataItemBase* pB = m_pType->AddTextItem();
    CReportDataItemBase* pC = m_pType->AddTextItem();
    b.LinkData(pB);
    c.LinkData(pC);
    pB->m_byFlags = 0;
    pC->m_byFlags = CReportDataItemBase::eFlagEditable;
    m_pItem->m_byFlags = CReportDataItemBase::eFlagEditable;
    m_view.JoinRing(b);
    m_view.JoinRing(c);
    EXPECT_EQ(m_view.GetNextInRing(), &b);
    EXPECT_EQ(b.GetNextInRing(), &c);
    m_view.TakeFocus();
    m_view.FocusNext();
    EXPECT_TRUE(c.IsFocused());
    EXPECT_FALSE(m_view.IsFocused());
    c.FocusNext();
    EXPECT_TRUE(m_view.IsFocused());
    m_view.FocusPrevious();
    EXPECT_TRUE(c.IsFocused());
}

TEST_F(ItemViewTest, PrintLayoutInSinglePrecision)
{
    // At 100 dots per inch a hundredth is a printer pixel.
    CRecordingDC printer = Printer(100);
    SRect const rcPage{0, 0, 800, s_nRefPageHeight};
    SRect const rcBody{0, s_nRefBodyTop, 800, s_nRefPageHeight};
    for (SPrintTopRef const& c : s_aPrintTopRef)
    {
        m_pItem->SetRect({75, c.m_nTop, 774, c.m_nTop + 9}, false);
        EXPECT_EQ(m_view.LayoutForPrint(printer, rcPage, rcBody), c.m_nPage) << c.m_nTop;
        ASSERT_EQ(m_view.GetPlacements().size(), 1u);
        EXPECT_EQ(m_view.GetPlacementRect(c.m_nPage), (SRect{75, c.m_nY, 774, c.m_nY + 9}))
            << c.m_nTop;
    }
}

TEST_F(ItemViewTest, AnItemTallerThanTheBodyMovesOnAndIsCutOrLeftOut)
{
    CRecordingDC printer = Printer(100);
    SRect const rcPage{0, 0, 800, 6000};
    SRect const rcBody{0, 600, 800, 6000};
    m_pItem->SetRect({75, 600, 774, 8599}, false);
    EXPECT_EQ(m_view.LayoutForPrint(printer, rcPage, rcBody), 1);
    EXPECT_EQ(m_view.GetPlacementRect(1), (SRect{75, 600, 774, 6000}));
    m_pItem->m_byFlags |= CReportDataItemViewBase::eFlagWholeOrNothing;
    EXPECT_EQ(m_view.LayoutForPrint(printer, rcPage, rcBody), 0);
    EXPECT_TRUE(m_view.GetPlacements().empty());
}

TEST_F(ItemViewTest, ADamagedRectangleStaysDefined)
{
    // A header that fills the page leaves each further page one pixel of the strip.
    CRecordingDC printer = Printer(600);
    SRect const rcPage{0, 0, 4800, 6600};
    for (int nBodyTop : {600, 6600})
        for (int v : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        {
            m_pItem->SetRect({0, v, 10, v}, false);
            m_view.LayoutForPrint(printer, rcPage, {0, nBodyTop, 4800, 6600});
            EXPECT_EQ(m_view.GetPlacements().size(), 1u) << v;
        }
}
