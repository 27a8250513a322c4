// The legend and title painters on the recording backend: which curves get entries, the
// arrangements' sizes and anchors, and the title's wrapping.
#include "graphlegendview.h"

#include "datasetcolumn.h"
#include "rptdrawfont.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct SLegendGraph
{
    SLegendGraph() : m_X(m_AxisX), m_Y(m_AxisY)
    {
        std::vector<double> const v = {1, 2, 3};
        m_Col.AddNumbers(v.data(), v.size());
    }
    // A curve with points unless bEmpty, its painter appended to the list.
    CRSGraphCurveData& Add(wchar_t const* pszName, std::uint32_t crLine = 0, bool bEmpty = false)
    {
        auto p = std::make_unique<CRSGraphCurveData>();
        p->m_sName = CStr(pszName);
        p->m_crLine = crLine;
        if (!bEmpty)
        {
            p->SetColumn(0, &m_Col, 1);
            p->SetColumn(1, &m_Col, 2);
        }
        m_Curves.push_back(std::move(p));
        Rebuild();
        return *m_Curves.back();
    }
    void Rebuild()
    {
        m_Views.clear();
        for (auto const& p : m_Curves)
            m_Views.push_back(std::make_shared<CRSGraphCurveView>(*p, m_X, m_Y));
    }
    CRSGraphAxisData m_AxisX{CRSGraphAxisData::eBottom, 1};
    CRSGraphAxisData m_AxisY{CRSGraphAxisData::eLeft, 2};
    CRSGraphAxisView m_X;
    CRSGraphAxisView m_Y;
    CDataSetColumn m_Col{1};
    std::vector<std::unique_ptr<CRSGraphCurveData>> m_Curves;
    TCurveViews m_Views;
    SRSGraphLegendData m_Legend{4};
};

std::vector<SDrawOp> TextsOf(CRecordingDC const& dc)
{
    std::vector<SDrawOp> v;
    for (SDrawOp const& op : dc.Ops())
        if (op.m_eKind == SDrawOp::eText)
            v.push_back(op);
    return v;
}
} // namespace

TEST(GraphLegendView, OneEntryPerLookAndNoneWithoutNameOrPoints)
{
    SLegendGraph g;
    g.Add(L"p1");
    g.Add(L"p1");                     // the same look
    g.Add(L"p1", MakeRgb(255, 0, 0)); // another colour
    g.Add(L"");
    g.Add(L"empty", 0, true);
    CRSGraphLegendView legend(g.m_Legend, g.m_Views);
    std::vector<CRSGraphCurveView*> const entries = legend.Eligible();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], g.m_Views[0].get());
    EXPECT_EQ(entries[1], g.m_Views[2].get());
}

TEST(GraphLegendView, ArrangementsSizeAndAnchor)
{
    SLegendGraph g;
    for (wchar_t const* p : {L"a", L"b", L"c", L"d", L"e"})
        g.Add(p);
    CRecordingDC dc;
    CRSGraphLegendView legend(g.m_Legend, g.m_Views);
    g.m_Legend.m_nMode = 4; // stacked on the right
    legend.Measure(dc, 1000);
    int const w = g.m_Views[0]->GetTotalWidth();
    int const h = g.m_Views[0]->GetTotalHeight();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    EXPECT_EQ(legend.GetWidth(), w);
    EXPECT_EQ(legend.GetHeight(), 5 * h);
    legend.Draw(dc, 500, 100);
    std::vector<SDrawOp> texts = TextsOf(dc);
    ASSERT_EQ(texts.size(), 5u);
    // The name follows the sample inside the entry, which ends at the anchor.
    EXPECT_GT(texts[0].m_rect.m_left, 500 - w);
    EXPECT_LE(texts[0].m_rect.m_right, 500);
    EXPECT_EQ(texts[4].m_rect.m_top, 100 + 4 * h);

    g.m_Legend.m_nMode = 1; // stacked above: upward from the anchor
    legend.Measure(dc, 1000);
    CRecordingDC above;
    legend.Draw(above, 50, 400);
    EXPECT_EQ(TextsOf(above)[0].m_rect.m_top, 400 - 5 * h);

    g.m_Legend.m_nMode = 5; // a grid below, room for two and a half entries
    legend.Measure(dc, w * 5 / 2);
    EXPECT_EQ(legend.GetColumns(), 2);
    EXPECT_EQ(legend.GetHeight(), 3 * h);
    EXPECT_EQ(legend.GetWidth(), 2 * w);

    g.m_Legend.m_nMode = 6; // a row
    legend.Measure(dc, 10);
    EXPECT_EQ(legend.GetWidth(), 5 * w);
    EXPECT_EQ(legend.GetHeight(), h);

    g.m_Legend.m_nMode = 0;
    legend.Measure(dc, 1000);
    EXPECT_EQ(legend.GetWidth(), 0);
    CRecordingDC none;
    legend.Draw(none, 0, 0);
    EXPECT_TRUE(none.Ops().empty());
}

TEST(GraphLegendView, LinkedCurvesJoinTheLineOnlyWithTheirFlag)
{
    SLegendGraph g;
    CRSGraphCurveData& first = g.Add(L"up");
    auto pLinked = std::make_unique<CRSGraphCurveData>();
    pLinked->m_sName = CStr(L"down");
    CRSGraphCurveData& linked = *pLinked;
    first.LinkCurve(std::move(pLinked));
    g.Rebuild();
    CRecordingDC dc;
    for (bool bSameLine : {false, true})
    {
        SCOPED_TRACE(bSameLine);
        linked.m_bLegendSameLine = bSameLine;
        CRSGraphCurveView& view = *g.m_Views[0];
        view.MeasureLegendEntry(dc);
        int const iLinked = view.GetLinked()->GetTotalWidth();
        ASSERT_GT(iLinked, 0);
        EXPECT_EQ(view.GetTotalWidth(), view.GetEntryWidth() + (bSameLine ? iLinked : 0));
        CRecordingDC drawn;
        view.DrawLegendEntry(drawn, 0, 0);
        EXPECT_EQ(TextsOf(drawn).size(), bSameLine ? 2u : 1u);
    }
}

TEST(GraphTitleView, ATitleTwiceTheWrapWidthTakesTwoLinesOfOneAndAHalfHeights)
{
    CReportTextData title;
    CReportTextData subtitle;
    title.SetText(CStr(L"Pressure over time of the sample"));
    CRecordingDC dc;
    SFontDesc const font = FontOf(title.GetFont(), 96);
    dc.SelectFont(font);
    int const tw = dc.TextWidth(title.GetText().Text());
    int const th = dc.LineHeight();
    ASSERT_GT(tw, 8);
    int iArea = tw * 2 / 3 + 1; // three quarters of it: just over half the title
    CRSGraphTitleView view(title, subtitle, iArea);
    bool bHeight = false;
    bool bWidth = false;
    view.Measure(dc, &bHeight, &bWidth);
    EXPECT_TRUE(bHeight);
    EXPECT_TRUE(bWidth);
    EXPECT_EQ(view.GetWrapWidth(), static_cast<int>(iArea * 0.75));
    EXPECT_EQ(view.GetTitleHeight(), 2 * (th * 6 / 4));
    EXPECT_EQ(view.GetTotalHeight(), view.GetTitleHeight()); // an empty subtitle adds nothing
    view.Measure(dc, &bHeight, &bWidth);
    EXPECT_FALSE(bHeight);
    EXPECT_FALSE(bWidth);

    subtitle.SetText(CStr(L"one\ntwo"));
    view.Measure(dc, &bHeight, nullptr);
    EXPECT_TRUE(bHeight);
    view.SetPlotRect(100, 400, 500, 200);
    CRecordingDC drawn;
    view.Draw(drawn, 10);
    std::vector<SDrawOp> const texts = TextsOf(drawn);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].m_rect.m_top, 200 - view.GetTotalHeight() - 10);
    EXPECT_EQ(texts[0].m_uFormat & eDtWordBreak, static_cast<unsigned>(eDtWordBreak));
    EXPECT_EQ(texts[2].m_rect.m_bottom, 200 - 10);
}
