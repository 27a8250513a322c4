// The axis painter against tests/fixtures/graphaxis_ref.py: scaling, tick walks, label texts
// and the pixel mapping as a table of cases, then what it draws on the recording backend.
#include "graphaxis_ref.inc"
#include "graphaxisview.h"

#include "winmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
CRSGraphAxisData AxisOf(SRefScale const& c)
{
    CRSGraphAxisData axis(CRSGraphAxisData::eBottom, 1);
    axis.m_bLinear = c.m_bLinear;
    axis.m_bAutoMin = c.m_bAutoMin;
    axis.m_bAutoMax = c.m_bAutoMax;
    axis.m_dMin = c.m_dMin;
    axis.m_dMax = c.m_dMax;
    axis.m_dMinSpan = c.m_dSpan;
    return axis;
}

std::vector<SDrawOp> OpsOf(CRecordingDC const& dc, SDrawOp::EKind eKind)
{
    std::vector<SDrawOp> v;
    for (SDrawOp const& op : dc.Ops())
        if (op.m_eKind == eKind)
            v.push_back(op);
    return v;
}

bool HasText(CRecordingDC const& dc, std::wstring const& s)
{
    std::vector<SDrawOp> const texts = OpsOf(dc, SDrawOp::eText);
    return std::any_of(texts.begin(), texts.end(),
                       [&s](SDrawOp const& op) { return op.m_sText == s; });
}

// A placed painter over 0 .. 7.3 on a plot from 100 to 400 across and 300 up to 50.
struct SPlaced
{
    explicit SPlaced(std::uint8_t nKind, double dLow = 0.0, double dHigh = 7.3)
        : m_Axis(nKind, 1), m_View(m_Axis)
    {
        m_View.SetDataRange(dLow, dHigh);
        m_View.Measure(m_dc, 800, 600, nullptr, nullptr);
        m_View.SetPlotRect(100, 300, 400, 50, true);
        m_View.ComputeTicks(15);
        m_dc = CRecordingDC();
    }
    CRSGraphAxisData m_Axis;
    CRSGraphAxisView m_View;
    CRecordingDC m_dc;
};
} // namespace

TEST(GraphAxisView, ScalesTicksAndLabelsAsTheReference)
{
    for (SRefScale const& c : kRefScales)
    {
        SCOPED_TRACE(c.m_pszName);
        CRSGraphAxisData axis = AxisOf(c);
        CRSGraphAxisView view(axis);
        view.SetDataRange(c.m_dDataLow, c.m_dDataHigh);
        EXPECT_EQ(view.ComputeTicks(c.m_iTarget), c.m_iCount);
        EXPECT_EQ(view.GetMinimum(), c.m_dLo);
        EXPECT_EQ(view.GetMaximum(), c.m_dHi);
        EXPECT_EQ(view.GetFirstMajorTick(), c.m_dFirst);
        EXPECT_EQ(view.GetMajorStep(), c.m_dMajor);
        EXPECT_EQ(view.GetMinorStep(), c.m_dMinor);
        EXPECT_EQ(view.HasScientificLabels(), c.m_bScientific);
        EXPECT_EQ(view.IsMantissaShown(), c.m_bMantissa);
        std::vector<double> const ticks = view.Ticks(c.m_dFirst, c.m_dHi, c.m_dMajor);
        ASSERT_EQ(static_cast<int>(ticks.size()), c.m_iTicks);
        for (std::size_t i = 0; i < std::min<std::size_t>(ticks.size(), 32); ++i)
            EXPECT_EQ(ticks[i], c.m_adTicks[i]) << i;
        for (std::size_t i = 0; i < std::min<std::size_t>(ticks.size(), 4); ++i)
        {
            CRSGraphAxisView::SLabel const label = CRSGraphAxisView::FormatTickLabel(
                ticks[i], c.m_dMajor, c.m_bLinear, c.m_bScientific, c.m_bMantissa);
            EXPECT_EQ(label.m_sMantissa, c.m_apszMantissa[i]) << i;
            EXPECT_EQ(label.m_sExponent, c.m_apszExponent[i]) << i;
        }
        // Every refinement the search went through gives the reference's count.
        CRSGraphAxisData again = AxisOf(c);
        CRSGraphAxisView stages(again);
        stages.SetDataRange(c.m_dDataLow, c.m_dDataHigh);
        auto const [lo, hi] = stages.GetDisplayRange();
        for (int i = 0; i < c.m_iStages; ++i)
            EXPECT_EQ(stages.ApplyTickSteps(c.m_adStageMajor[i], c.m_adStageMinor[i], lo, hi),
                      c.m_aiStageCount[i])
                << "stage " << i;
    }
}

TEST(GraphAxisView, LabelTextsAsTheReference)
{
    for (SRefLabel const& c : kRefLabels)
    {
        SCOPED_TRACE(testing::Message() << c.m_dValue << " step " << c.m_dStep);
        CRSGraphAxisView::SLabel const label = CRSGraphAxisView::FormatTickLabel(
            c.m_dValue, c.m_dStep, c.m_bLinear, c.m_bScientific, c.m_bMantissa);
        EXPECT_EQ(label.m_sMantissa, c.m_pszMantissa);
        EXPECT_EQ(label.m_sExponent, c.m_pszExponent);
    }
}

TEST(GraphAxisView, PixelsAndBackAsTheReference)
{
    for (SRefPixel const& c : kRefPixels)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.m_iKind << " value " << c.m_dValue);
        SPlaced placed(static_cast<std::uint8_t>(c.m_iKind));
        placed.m_Axis.m_bReversed = c.m_bReversed;
        EXPECT_EQ(placed.m_View.ValueToPixel(c.m_dValue), c.m_iPixel);
        EXPECT_EQ(placed.m_View.PixelToValue(c.m_iPixel), c.m_dBack);
    }
    SPlaced placed(CRSGraphAxisData::eBottom);
    bool bInside = true;
    EXPECT_EQ(placed.m_View.ValueToPixelChecked(9.0, bInside), 0);
    EXPECT_FALSE(bInside);
    EXPECT_EQ(placed.m_View.ValueToPixelChecked(7.3, bInside), 400);
    EXPECT_TRUE(bInside);
    placed.m_Axis.m_bLinear = false;
    EXPECT_EQ(placed.m_View.ValueToPixelChecked(0.0, bInside), 0);
    EXPECT_FALSE(bInside) << "0 lies outside any logarithmic axis";
}

TEST(GraphAxisView, DepthOffsetsAndLabelBoxes)
{
    CRSGraphAxisData axis(CRSGraphAxisData::eDepthFront, 3);
    CRSGraphAxisView view(axis);
    view.SetDataRange(1.0, 5.0);
    CRecordingDC dc;
    view.Measure(dc, 800, 400, nullptr, nullptr);
    view.SetPlotRect(100, 300, 400, 50, true);
    view.ComputeTicks(15);
    EXPECT_EQ(view.GetDepthWidth(), 200);
    EXPECT_EQ(view.GetDepthHeight(), 100);
    EXPECT_EQ(view.DepthOffsetX(view.GetMinimum()), 0);
    EXPECT_EQ(view.DepthOffsetY(view.GetMinimum()), 0);
    EXPECT_EQ(view.DepthOffsetX(view.GetMaximum()), 200);
    EXPECT_EQ(view.DepthOffsetY(view.GetMaximum()), -100);
    axis.m_bReversed = true;
    EXPECT_EQ(view.DepthOffsetX(view.GetMaximum()), 0);

    // The recording backend measures a character 6 wide and a line 13 high: the mantissa
    // box starts half the exponent's height down, the exponent stands right of it.
    CRSGraphAxisView::SLabel const label{L"2.5 x 10", L"9"};
    EXPECT_EQ(CRSGraphAxisView::MeasureTickLabelText(dc, label).m_cx, 9 * 6);
    EXPECT_EQ(CRSGraphAxisView::MeasureTickLabelText(dc, label).m_cy, 6 + 13);
    struct SCase
    {
        int m_iKind;
        int m_x, m_y; // the box's top-left corner for an anchor at (100, 50)
    } const aCases[] = {{0, 100 - 27, 50}, {1, 100 - 27, 50 - 19}, {2, 100 - 54, 50 - 9},
                        {3, 100, 50 - 9},  {4, 100 - 54, 50 - 9},  {5, 100, 50 - 9}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_iKind);
        CRecordingDC out;
        CRSGraphAxisView::DrawTickLabelText(out, label, 100, 50, c.m_iKind);
        std::vector<SDrawOp> const texts = OpsOf(out, SDrawOp::eText);
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].m_rect.m_left, c.m_x);
        EXPECT_EQ(texts[0].m_rect.m_top, c.m_y + 6);
        EXPECT_EQ(texts[1].m_rect.m_left, c.m_x + 48);
        EXPECT_EQ(texts[1].m_rect.m_top, c.m_y) << "the exponent is raised";
    }
}

TEST(GraphAxisView, AxesDrawTicksLabelsAndRaisedExponents)
{
    SPlaced plain(CRSGraphAxisData::eBottom);
    plain.m_View.Draw(plain.m_dc);
    std::vector<SDrawOp> const lines = OpsOf(plain.m_dc, SDrawOp::eLine);
    // The axis line, 15 major and 74 minor ticks.
    EXPECT_EQ(lines.size(), 1u + 15u + 74u);
    EXPECT_TRUE(HasText(plain.m_dc, L"0.0"));
    EXPECT_TRUE(HasText(plain.m_dc, L"7.0"));
    EXPECT_FALSE(HasText(plain.m_dc, L"7.5"));

    SPlaced big(CRSGraphAxisData::eLeft, 0.0, 3e9);
    big.m_View.Draw(big.m_dc);
    EXPECT_TRUE(HasText(big.m_dc, L"1.0 x 10"));
    std::vector<SDrawOp> const texts = OpsOf(big.m_dc, SDrawOp::eText);
    auto const it = std::find_if(texts.begin(), texts.end(),
                                 [](SDrawOp const& op) { return op.m_sText == L"9"; });
    ASSERT_NE(it, texts.end());
    EXPECT_LT(it->m_rect.m_top, (it - 1)->m_rect.m_top) << "the exponent stands raised";

    // Hidden axes draw nothing; a depth axis draws no title.
    SPlaced hidden(CRSGraphAxisData::eBottom);
    hidden.m_Axis.SetVisible(false);
    hidden.m_View.Draw(hidden.m_dc);
    hidden.m_View.DrawGrid(hidden.m_dc, CRSGraphAxisView::eKeep, CRSGraphAxisView::eKeep);
    EXPECT_TRUE(hidden.m_dc.Ops().empty());
}

TEST(GraphAxisView, TitlesOfOneAndTwoLinesAndStackedPanels)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint8_t m_nKind;
        wchar_t const* m_pszTitle;
        int m_iLines;
    } const aCases[] = {
        {"left, one line", CRSGraphAxisData::eLeft, L"Pressure", 1},
        {"right, one line", CRSGraphAxisData::eRight, L"Pressure", 1},
        {"left, two lines", CRSGraphAxisData::eLeft,
         L"Pressure of the sample chamber in kilopascal", 2},
        {"right, two lines", CRSGraphAxisData::eRight,
         L"Pressure of the sample chamber in kilopascal", 2},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CRSGraphAxisData axis(c.m_nKind, 1);
        axis.m_sTitle = c.m_pszTitle;
        CRSGraphAxisView view(axis);
        view.SetDataRange(0, 10);
        CRecordingDC dc;
        view.SetPlotRect(100, 300, 400, 50, true); // 250 pixels of axis to break into
        view.Measure(dc, 800, 600, nullptr, nullptr);
        view.SetPlotRect(100, 300, 400, 50, false);
        EXPECT_EQ(view.GetTitleLines(), c.m_iLines);
        EXPECT_EQ(view.GetTitleHeight(), c.m_iLines * 13);
        view.Draw(dc);
        std::vector<SDrawOp> texts = OpsOf(dc, SDrawOp::eText);
        std::erase_if(
            texts, [&](SDrawOp const& op)
            { return std::wstring(c.m_pszTitle).find(op.m_sText) != 0 && op.m_sText.size() < 10; });
        ASSERT_EQ(static_cast<int>(texts.size()), c.m_iLines);
        if (c.m_iLines == 2)
        {
            // The second piece lies one line further out, rightwards on the left axis.
            int const iStep = texts[1].m_rect.m_left - texts[0].m_rect.m_left;
            EXPECT_EQ(iStep, c.m_nKind == CRSGraphAxisData::eLeft ? 13 : -13);
        }
        EXPECT_EQ(texts[0].m_sFace.empty(), false);
    }

    // Even stacked panels move the left title 20 pixels further out than odd ones.
    auto const titleCentre = [](int iPanel)
    {
        CRSGraphAxisData axis(CRSGraphAxisData::eLeft, 1);
        axis.m_sTitle = L"y";
        CRSGraphAxisView view(axis);
        view.SetDataRange(0, 10);
        CRecordingDC dc;
        view.Measure(dc, 800, 600, nullptr, nullptr);
        view.SetPlotRect(100, 300, 400, 50, false);
        dc = CRecordingDC();
        view.Draw(dc, iPanel);
        for (SDrawOp const& op : OpsOf(dc, SDrawOp::eText))
            if (op.m_sText == L"y")
                return op.m_rect.m_left;
        return -1;
    };
    EXPECT_EQ(titleCentre(1) - titleCentre(2), CRSGraphAxisView::eStackedTitleShift);
    EXPECT_EQ(titleCentre(1), titleCentre(-1));
}

TEST(GraphAxisView, DottedGridsBeginAtTheFirstMajorTick)
{
    SPlaced placed(CRSGraphAxisData::eLeft, 0.05, 7.3);
    placed.m_Axis.m_bAutoMin = false;
    placed.m_Axis.m_dMin = 0.05;
    placed.m_View.ComputeTicks(15);
    ASSERT_EQ(placed.m_View.GetFirstMajorTick(), 0.5);
    placed.m_Axis.m_nMinorGrid = 2;
    placed.m_Axis.m_nMajorGrid = 1;
    placed.m_Axis.m_crAxis = 0x00123456;
    placed.m_View.DrawGrid(placed.m_dc, CRSGraphAxisView::eKeep, CRSGraphAxisView::eKeep);
    int iLowest = 1 << 30;
    int iDotted = 0;
    int iSolid = 0;
    for (SDrawOp const& op : OpsOf(placed.m_dc, SDrawOp::eLine))
    {
        iLowest = std::min(iLowest, placed.m_View.ValueToPixel(0.5) - op.m_rect.m_top);
        EXPECT_TRUE(op.m_fOpaque) << "gaps take the background";
        EXPECT_EQ(op.m_cr, 0x00123456u);
        EXPECT_EQ(op.m_rect.m_left, 100);
        EXPECT_EQ(op.m_rect.m_right, 400);
        (op.m_pen.m_iStyle == ePenDot ? iDotted : iSolid) += 1;
    }
    EXPECT_FALSE(placed.m_dc.IsOpaque()) << "the state is put back";
    EXPECT_EQ(iLowest, 0) << "no grid line below the first major tick";
    // Minor lines every 0.1 from 0.5 to 7.3 but for the top edge; major ones every 0.5.
    EXPECT_EQ(iDotted, 68);
    EXPECT_EQ(iSolid, 14);
}

TEST(GraphAxisView, CursorBoxesOfEveryKind)
{
    for (std::uint8_t nKind : {0, 1, 2, 3})
    {
        SCOPED_TRACE(int(nKind));
        SPlaced placed(nKind);
        placed.m_View.ShowCursorValue(nullptr, 0, true, 250, 175);
        ASSERT_TRUE(placed.m_View.IsCursorPending(0));
        SRect const box = placed.m_View.GetCursorBox(0);
        int const iTick = placed.m_View.GetTickLength();
        switch (nKind)
        {
        case 0:
            EXPECT_EQ(box.m_top, 300 + iTick);
            EXPECT_EQ(box.m_left + box.Width() / 2, 250);
            break;
        case 1:
            EXPECT_EQ(box.m_bottom, 50 - iTick);
            break;
        case 2:
            EXPECT_EQ(box.m_right, 100 - iTick);
            break;
        default:
            EXPECT_EQ(box.m_left, 400 + iTick);
            break;
        }
        placed.m_View.DrawCursorValues(placed.m_dc);
        std::vector<SDrawOp> const fills = OpsOf(placed.m_dc, SDrawOp::eFill);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].m_cr, CRSGraphAxisView::s_crCursorBox);
        EXPECT_EQ(OpsOf(placed.m_dc, SDrawOp::eFrame).at(0).m_cr, MakeRgb(0, 0, 0));
        placed.m_View.ShowCursorValue(nullptr, 0, false, 0, 0);
        EXPECT_FALSE(placed.m_View.IsCursorPending(0));
    }
    // Cursor 2 and depth axes show nothing.
    SPlaced other(CRSGraphAxisData::eBottom);
    other.m_View.ShowCursorValue(nullptr, 2, true, 250, 175);
    other.m_View.DrawCursorValues(other.m_dc);
    SPlaced depth(CRSGraphAxisData::eDepthFront);
    depth.m_View.ShowCursorValue(nullptr, 0, true, 250, 175);
    depth.m_View.DrawCursorValues(depth.m_dc);
    EXPECT_TRUE(other.m_dc.Ops().empty());
    EXPECT_TRUE(depth.m_dc.Ops().empty());
}
