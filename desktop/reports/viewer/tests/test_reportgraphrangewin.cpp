// The range window's markers and point flags on a graph of x 0 to 10 and y 0 to 100 in the
// item rectangle {0, 0, 400, 300}: the plot's pixels run 64 to 319 and 239 up to 24.
#include "graphaxisview.h"
#include "reportgraph.h"
#include "reportgraphrangewin.h"
#include "reportmodel.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr TColorRef s_crBlue = MakeRgb(0, 0, 255);

struct SSink : CReportGraphRangeWinNotify
{
    void OnPointsExcluded(int nPane, TExclusionFlags const& flags) override
    {
        m_nPane = nPane;
        m_Flags = flags;
        ++m_nCalls;
    }
    int m_nPane = -1;
    int m_nCalls = 0;
    TExclusionFlags m_Flags;
};

class ReportGraphRangeWinTest : public testing::Test
{
protected:
    ReportGraphRangeWinTest()
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 600, 400};
        m_pParent = m_model.CreateWindow(params);
        m_graph.SetRect({0, 0, 400, 300}, false);
        m_graph.m_byFlags |= CReportDataItemBase::eFlagEditable;
        m_pXAxis = m_graph.AddAxis(0, 1, CStr(L"Cycle"));
        m_pYAxis = m_graph.AddAxis(2, 2, CStr(L"Volume"));
        for (CRSGraphAxisData* p : {m_pXAxis, m_pYAxis})
        {
            p->m_bAutoMin = p->m_bAutoMax = false;
            p->m_dMin = 0.0;
            p->m_nMajorGrid = p->m_nMinorGrid = 0;
        }
        m_pXAxis->m_dMax = 10.0;
        m_pYAxis->m_dMax = 100.0;
        m_pX = m_columns.NewDataSetColumn().m_pColumn.get();
        m_pY = m_columns.NewDataSetColumn().m_pColumn.get();
        m_pX->SetNumbers(m_adX, std::size(m_adX));
        m_pY->SetNumbers(m_adY, std::size(m_adY));
        m_graph.AddCurve(CStr(L"Run"), m_pX, 1, m_pY, 2, nullptr, 0)->SetGraphType(2);
        EXPECT_TRUE(m_win.CreateItemWindow(&m_graph, m_pParent));
        m_win.SetSelection({}, &m_sink, 3);
    }
    ~ReportGraphRangeWinTest() override { m_model.DestroyWindow(m_pParent->GetHandle()); }

    std::vector<SDrawOp> Paint()
    {
        CRecordingDC dc;
        m_win.Paint(dc);
        return dc.Ops();
    }
    static SPoint Pixel(double dX, double dY)
    {
        double const dOffset = CRSGraphAxisView::s_dPixelRounding;
        return {static_cast<int>(std::floor(255.0 * dX / 10.0 + 64 + dOffset)),
                static_cast<int>(std::floor(-215.0 * dY / 100.0 + 239 + dOffset))};
    }
    static std::vector<int> MarkerLines(std::vector<SDrawOp> const& ops)
    {
        std::vector<int> v;
        for (SDrawOp const& op : ops)
            if (op.m_eKind == SDrawOp::eLine && op.m_pen.m_cr == s_crBlue && op.m_pen.m_iWidth == 2)
            {
                EXPECT_EQ(op.m_rect.m_left, op.m_rect.m_right);
                EXPECT_EQ(std::minmax(op.m_rect.m_top, op.m_rect.m_bottom),
                          std::minmax(24, 239)); // clipped to the plot
                v.push_back(op.m_rect.m_left);
            }
        return v;
    }
    void Send(unsigned int uMsg, SPoint pt, unsigned int uKeys = 0)
    {
        m_win.GetSafeWnd()->SendMessage(uMsg, uKeys, static_cast<TLParam>(pt.m_x | (pt.m_y << 16)));
    }
    void Drag(SPoint a, SPoint b)
    {
        Send(eWmMouseMove, a);
        Send(eWmLButtonDown, a);
        Send(eWmMouseMove, b);
        Send(eWmLButtonUp, b);
        Paint();
    }
    void CtrlClick(SPoint pt)
    {
        Send(eWmLButtonDown, pt, eMkControl);
        Send(eWmLButtonUp, pt, eMkControl);
    }

    CWinModel m_model;
    CWnd* m_pParent = nullptr;
    CReportModel m_columns;
    CReportGraphData m_graph;
    CReportGraphRangeWin m_win;
    SSink m_sink;
    CRSGraphAxisData* m_pXAxis = nullptr;
    CRSGraphAxisData* m_pYAxis = nullptr;
    CDataSetColumn* m_pX = nullptr;
    CDataSetColumn* m_pY = nullptr;
    double m_adX[4] = {1, 2.5, 7, 10};
    double m_adY[4] = {10, 55.5, 20, 90};
};

TEST_F(ReportGraphRangeWinTest, MarkersDragAlongTheXAxisAndKeepTheEdgeValuePastIt)
{
    EXPECT_EQ(MarkerLines(Paint()), (std::vector<int>{64, 64}));
    // Both lie at 0: the first wins, and the cursor turns to the resize shape over it.
    Send(eWmMouseMove, {64, 100});
    EXPECT_EQ(m_win.GetMarkerState(), CReportGraphRangeWin::eOverMarker1);
    EXPECT_EQ(m_model.GetCursorResource(), CWinModel::eCursorSizeWE);
    Drag({64, 100}, {Pixel(4, 0).m_x, 100});
    EXPECT_NEAR(m_win.GetMarker(0), 4.0, 0.05);
    EXPECT_EQ(m_win.GetMarker(1), 0.0);
    EXPECT_EQ(MarkerLines(Paint()), (std::vector<int>{Pixel(4, 0).m_x, 64}));
    // Dragged past the right edge and released outside the plot: the edge's value.
    SPoint const at4{Pixel(4, 0).m_x, 100};
    Send(eWmMouseMove, at4);
    Send(eWmLButtonDown, at4);
    Send(eWmMouseMove, {500, 100});
    Send(eWmLButtonUp, {500, 100});
    EXPECT_EQ(m_win.GetMarker(0), 10.0);
    EXPECT_EQ(m_win.GetMarkerState(), CReportGraphRangeWin::eIdle);
    EXPECT_EQ(m_model.GetCursorResource(), 0u);
    // Marker 2 back from 0, marker 1 back to 0; on a logarithmic axis 0 gives marker 2 twice.
    Paint();
    Drag({64, 100}, {Pixel(7, 0).m_x, 100});
    Drag({319, 100}, {0, 100});
    double dLow = -1, dHigh = -1;
    ASSERT_TRUE(m_win.GetSelectedRange(*m_pXAxis, dLow, dHigh));
    EXPECT_EQ(dLow, 0.0);
    EXPECT_NEAR(dHigh, 7.0, 0.05);
    EXPECT_FALSE(m_win.GetSelectedRange(*m_pYAxis, dLow, dHigh));
    m_pXAxis->m_bLinear = false;
    ASSERT_TRUE(m_win.GetSelectedRange(*m_pXAxis, dLow, dHigh));
    EXPECT_EQ(dLow, dHigh);
    EXPECT_NEAR(dHigh, 7.0, 0.05);
}

TEST_F(ReportGraphRangeWinTest, ACtrlClickWithinNinePixelsTogglesTheNearestPoint)
{
    Paint();
    SPoint const p = Pixel(2.5, 55.5);
    CtrlClick({p.m_x + 10, p.m_y});
    EXPECT_EQ(m_sink.m_nCalls, 0);
    CtrlClick({p.m_x + 9, p.m_y});
    EXPECT_EQ(m_sink.m_nPane, 3);
    EXPECT_EQ(m_sink.m_Flags, (TExclusionFlags{0, 1, 0, 0}));
    CtrlClick({p.m_x, p.m_y - 9});
    EXPECT_EQ(m_win.GetPointFlags(), (TExclusionFlags{0, 0, 0, 0}));
    // After the curve grew, a toggle starts from cleared flags.
    m_win.SetSelection({1, 1, 1, 1}, &m_sink, 3);
    double const adX[5] = {1, 2.5, 7, 10, 5};
    m_pX->SetNumbers(adX, 5);
    Paint();
    CtrlClick(Pixel(7, 20));
    EXPECT_EQ(m_sink.m_Flags, (TExclusionFlags{0, 0, 1, 0, 0}));
    EXPECT_EQ(m_sink.m_nCalls, 3);
}

TEST_F(ReportGraphRangeWinTest, WithoutALeftAxisNoMarkerIsDrawnGrabbedOrPointToggled)
{
    m_pYAxis->m_nKind = CRSGraphAxisData::eRight;
    EXPECT_TRUE(MarkerLines(Paint()).empty());
    Send(eWmMouseMove, {64, 100});
    EXPECT_EQ(m_win.GetMarkerState(), CReportGraphRangeWin::eIdle);
    EXPECT_FALSE(m_win.TogglePointAt(Pixel(7, 20)));
    double dLow = 0, dHigh = 0;
    EXPECT_FALSE(m_win.GetSelectedRange(*m_pXAxis, dLow, dHigh));
}

TEST_F(ReportGraphRangeWinTest, AnAutomaticRescaleStartsTheXAxisFromBothMarkers)
{
    Paint();
    m_pXAxis->m_bAutoMin = m_pXAxis->m_bAutoMax = true;
    m_win.OnDataChange(CReportDataItemViewBase::eNoticeRescale);
    EXPECT_EQ(m_pXAxis->m_dAutoLow, 0.0); // the markers at 0; the data start at 1
    EXPECT_EQ(m_pXAxis->m_dAutoHigh, 10.0);
    m_win.ShowRange(false);
    EXPECT_TRUE(MarkerLines(Paint()).empty());
}
} // namespace
