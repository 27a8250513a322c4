// The interactive editors' base: the split of the pane area and the quarters, the fields
// that follow the splitter, the selection marks of a curve, range changes of untracked panes
// and the remembered container size.
#include "inifile.h"
#include "interactive.h"
#include "reportmodel.h"
#include "tempdir.h"
#include "winmodel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
class InteractiveTest : public testing::Test
{
protected:
    InteractiveTest()
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 1000, 800};
        m_pEditor = m_model.CreateWindow(params);
    }
    ~InteractiveTest() override { m_model.DestroyWindow(m_pEditor->GetHandle()); }

    CWnd* Child(SRect const& rc)
    {
        SCreateParams params;
        params.m_uStyle = eWsChild | eWsVisible;
        params.m_rect = rc;
        params.m_hParent = m_pEditor->GetHandle();
        return m_model.CreateWindow(params);
    }

    CWinModel m_model;
    CWnd* m_pEditor = nullptr;
};

struct SRecorder : CInteractive
{
    using CInteractive::CInteractive;
    void OnRangeSelected(int nPane, double, double) override { m_vPanes.push_back(nPane); }
    std::vector<int> m_vPanes;
};

TEST_F(InteractiveTest, TheSplitKeepsFourHundredFiftyPixelsRightNeverGoesBelowZeroNorAboveTheForm)
{
    struct SCase
    {
        SPoint form;
        int cx, cy;
        int nWidth, nHeight, nX, nY;
    } const cases[] = {
        {{600, 400}, 1000, 800, 1000, 800, 550, 400}, // 640 would leave 360
        {{600, 400}, 1800, 800, 1800, 800, 1152, 400},
        {{600, 400}, 300, 200, 600, 400, 150, 400},   // the form's size
        {{300, 200}, 200, 100, 300, 200, 0, 200},     // narrower than the right part
        {{600, 400}, 1000, 600, 1000, 600, 550, 400}, // the lower panes below the form
    };
    for (SCase const& c : cases)
    {
        CInteractive ia(m_pEditor, c.form);
        CInteractive::SSplit const s = ia.ComputeSplit(c.cx, c.cy);
        EXPECT_EQ(s.m_nWidth, c.nWidth);
        EXPECT_EQ(s.m_nHeight, c.nHeight);
        EXPECT_EQ(s.m_nX, c.nX) << c.cx;
        EXPECT_EQ(s.m_nY, c.nY) << c.cx;
    }
    CInteractive ia(m_pEditor, {600, 400});
    EXPECT_EQ(ia.GetPaneRect(1, 1000, 800, 550, 400), (SRect{550, 0, 1000, 400}));
    EXPECT_EQ(ia.GetPaneRect(2, 1000, 800, 550, 400), (SRect{0, 400, 550, 800}));
    EXPECT_EQ(ia.GetPaneRect(7, 1000, 800, 550, 400), (SRect{}));
}

TEST_F(InteractiveTest, FieldsMoveOnlyByTheChangeOfTheSplit)
{
    CWnd* pPane = Child({0, 0, 10, 10});
    CWnd* pField = Child({10, 20, 110, 40});
    CWnd* pEmpty = Child({5, 5, 5, 5});
    CInteractive ia(m_pEditor, {600, 400});
    ia.LayoutPanes(1000, 800, pPane);
    EXPECT_EQ(pPane->GetRect(), (SRect{0, 0, 550, 400}));
    EXPECT_EQ(pField->GetRect(), (SRect{560, 20, 660, 40})); // the whole first split
    EXPECT_EQ(pEmpty->GetRect(), (SRect{5, 5, 5, 5}));
    ia.LayoutPanes(1800, 800, pPane);
    EXPECT_EQ(pField->GetRect(), (SRect{1162, 20, 1262, 40}));
    ia.LayoutPanes(1800, 900, pPane); // the height alone moves untracked fields not
    EXPECT_EQ(pField->GetRect(), (SRect{1162, 20, 1262, 40}));
    // Tracked fields follow their anchors.
    ia.TrackField(pField, CInteractive::eAnchorBoth);
    ia.LayoutPanes(1800, 1000, pPane);
    EXPECT_EQ(pField->GetRect(), (SRect{1162, 70, 1262, 90}));
}

TEST_F(InteractiveTest, MarksAreOneInsideTheRangeForPointsNotExcluded)
{
    CInteractive ia(m_pEditor, {600, 400});
    CReportModel columns;
    CReportGraphData graph;
    graph.AddAxis(0, 1, CStr(L"x"));
    graph.AddAxis(2, 2, CStr(L"y"));
    CDataSetColumn* pX = columns.NewDataSetColumn().m_pColumn.get();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const adX[] = {1, 2, 3, 4};
    pX->SetNumbers(adX, 4);
    CRSGraphCurveData* pCurve = graph.AddCurve(CStr(L"c"), pX, 1, pX, 2, nullptr, 0);
    ia.PlotGraph(pCurve, 2, 3, {0, 0, 1});
    CDataSetColumn* pMarks = pCurve->GetSlot(4).m_pColumn;
    ASSERT_TRUE(pMarks);
    EXPECT_EQ(pMarks->GetNumbers(), (std::vector<double>{0, 1, 0, 0}));
    double const adNan[] = {1, nan, 3};
    pX->SetNumbers(adNan, 3);
    ia.PlotAll(pCurve, {});
    EXPECT_EQ(pCurve->GetSlot(4).m_pColumn, pMarks); // the bound column is reused
    EXPECT_EQ(pMarks->GetNumbers(), (std::vector<double>{1, 0, 1}));
}

TEST_F(InteractiveTest, AnUntrackedPaneHearsARangeChangeOnlyWhenForced)
{
    SRecorder ia(m_pEditor, {600, 400});
    ia.CreateGraphPane(1, false);
    ia.OnRangeChanged(1, false, 0, 1);
    ia.OnRangeChanged(0, false, 0, 1);
    ia.OnRangeChanged(1, true, 0, 1);
    EXPECT_EQ(ia.m_vPanes, (std::vector<int>{0, 1}));
    ASSERT_TRUE(ia.GetGraphWin(1) && ia.GetGraphWin(1)->GetSafeWnd());
    ia.LayoutPanes(1000, 800);
    EXPECT_EQ(ia.GetGraphWin(1)->GetSafeWnd()->GetRect(), (SRect{550, 0, 1000, 400}));
}

TEST(InteractiveSizeTest, ABadStoredSizeReadsAsTheDefaultAndAnUnchangedOneIsNotWritten)
{
    CTempDir dir;
    CFileSpec const ini(CStr(dir.Folder() + L"4175.INI"));
    CIniFile file(ini);
    for (wchar_t const* psz : {L"0 5", L" ", L"12", L"-3 9"})
    {
        ASSERT_TRUE(file.WriteString(CIniFile::ePrivate, CStr(L"KynReportSize"), CStr(psz)));
        CInteractiveSize size(nullptr, CStr(L"KynReportSize"), {900, 620}, ini);
        SPoint const s = size.ReadSize({900, 620});
        EXPECT_EQ(s.m_x, 900) << psz;
        EXPECT_EQ(s.m_y, 620) << psz;
    }
    auto const stored = [&]
    {
        CStr sValue;
        file.ReadString(CIniFile::ePrivate, CStr(L"KynReportSize"), sValue, 512, CStr());
        return sValue.Text();
    };
    ASSERT_TRUE(file.WriteString(CIniFile::ePrivate, CStr(L"KynReportSize"), CStr(L"800  600")));
    {
        CInteractiveSize size(nullptr, CStr(L"KynReportSize"), {900, 620}, ini);
        EXPECT_EQ(size.ReadSize({900, 620}).m_x, 800);
    }
    EXPECT_EQ(stored(), L"800  600"); // never reported: kept
    {
        CInteractiveSize size(nullptr, CStr(L"KynReportSize"), {900, 620}, ini);
        size.SetSize({800, 600});
    }
    EXPECT_EQ(stored(), L"800  600"); // unchanged: not written
    {
        CInteractiveSize size(nullptr, CStr(L"KynReportSize"), {900, 620}, ini);
        size.SetSize({700, 500});
    }
    EXPECT_EQ(stored(), L"700 500");
}
} // namespace
