// The graph property dialogs on the window model with scripted input: which controls a
// curve's kind and width enable, the width box's check, an axis without a logarithmic scale,
// limits that start at the shown range, Cancel, and a dialog whose window goes first.
#include "curvedefaults.h"
#include "graphpropdlg.h"
#include "wincolordlg.h"
#include "wininput.h"
#include "winlistbase.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class GraphPropDlgTest : public testing::Test
{
protected:
    GraphPropDlgTest()
    {
        SCreateParams params;
        params.m_uStyle = eWsPopup | eWsVisible;
        params.m_rect = {0, 0, 600, 400};
        m_pOwner = m_model.CreateWindow(params);
        m_model.SetInputSource(&m_input);
        m_model.SetResponder(
            [this](SMessageBoxRequest const& r)
            {
                m_boxes.push_back(r.m_sText);
                return eIdOk;
            });
    }
    ~GraphPropDlgTest() override
    {
        m_model.SetInputSource(nullptr);
        m_model.DestroyWindow(m_pOwner->GetHandle());
    }
    CWnd* Control(int iId) const
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h); p && p->GetDlgItem(iId))
                return p->GetDlgItem(iId);
        return nullptr;
    }
    // A drop list's choice as a person makes it: the list tells its dialog.
    void Choose(int iId, int iEntry)
    {
        m_input.Call(
            [this, iId, iEntry]
            {
                CWnd* p = Control(iId);
                ASSERT_NE(p, nullptr);
                p->SendMessage(eCbSetCurSel, static_cast<TWParam>(iEntry));
                p->GetParent()->SendMessage(eWmCommand,
                                            static_cast<TWParam>(iId | (eCbnSelChange << 16)),
                                            static_cast<TLParam>(p->GetHandle()));
            });
    }
    void TypeOver(int iId, std::wstring const& s)
    {
        m_input.Call(
            [this, iId]
            {
                CWnd* p = Control(iId);
                ASSERT_NE(p, nullptr);
                m_model.SetFocus(p->GetHandle());
                p->SendMessage(eEmSetSel, 0, -1);
            });
        m_input.Type(s);
    }
    bool Enabled(int iId) const
    {
        CWnd* p = Control(iId);
        return p && p->IsEnabled();
    }

    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pOwner = nullptr;
    CModalDlgManager m_manager;
    std::vector<std::wstring> m_boxes;
};
} // namespace

TEST(GraphHatchTest, TheHatchListMapsBothWays)
{
    std::int32_t const anHatch[] = {-1, 2, 4, 5, 3, 0, 1};
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(HatchFromPatternIndex(i), anHatch[i]) << i;
        EXPECT_EQ(PatternIndexFromHatch(anHatch[i]), i) << i;
    }
    EXPECT_EQ(PatternIndexFromHatch(6), 0);
    EXPECT_EQ(HatchFromPatternIndex(7), -1);
}

// What a kind and a width enable: bars the fill, lines the smoothing and, at one pixel,
// the line style; the default width counts where it is ticked.
TEST_F(GraphPropDlgTest, TheCurveKindAndWidthEnableTheirControls)
{
    struct SCase
    {
        int m_iType;
        bool m_bUseDefWidth;
        std::uint16_t m_uDefaultWidth;
        bool m_bHatch, m_bMarker, m_bSmoothing, m_bLineStyle;
    };
    SCase const aCases[] = {
        {0, false, 1, true, false, false, false},
        {1, true, 2, false, false, true, false},
        {1, true, 1, false, false, true, true},
        {3, false, 2, false, true, true, true}, // its own width of 1
        {2, false, 1, false, true, false, false},
    };
    SCurveDefaults& defaults = CurveDefaults();
    SCurveDefaults const saved = defaults;
    for (SCase const& c : aCases)
    {
        defaults.wLineWidth = c.m_uDefaultWidth;
        CRSGraphCurveData curve;
        curve.SetUseDefaultHatch(false);
        curve.SetUseDefaultWidth(c.m_bUseDefWidth);
        CRSGraphCurveDlg dlg(curve);
        Choose(CRSGraphCurveDlg::eGraphType, c.m_iType);
        m_input.Call(
            [&]
            {
                EXPECT_EQ(Enabled(CRSGraphCurveDlg::eHatch), c.m_bHatch) << c.m_iType;
                EXPECT_EQ(Enabled(CRSGraphCurveDlg::eFillColor), c.m_bHatch) << c.m_iType;
                EXPECT_EQ(Enabled(CRSGraphCurveDlg::eMarker), c.m_bMarker) << c.m_iType;
                EXPECT_EQ(Enabled(CRSGraphCurveDlg::eSmoothing), c.m_bSmoothing) << c.m_iType;
                EXPECT_EQ(Enabled(CRSGraphCurveDlg::eLineStyle), c.m_bLineStyle) << c.m_iType;
            });
        m_input.Click(eIdCancel);
        EXPECT_EQ(dlg.DoModal(CRSGraphCurveDlg::eTemplate, m_manager, m_pOwner), eIdCancel);
        // Cancel leaves the record as it was.
        EXPECT_EQ(curve.m_nGraphType, 1);
    }
    defaults = saved;
    EXPECT_EQ(m_manager.GetOpenDialog(), 0u);
}

// The width box takes one character and refuses 0 with the range message; OK then writes
// the record through its setters, so that a linked curve of the same look follows.
TEST_F(GraphPropDlgTest, TheWidthBoxRefusesZeroAndOkWritesTheCurve)
{
    CRSGraphCurveData curve;
    curve.SetUseDefaultWidth(false);
    curve.LinkCurve(std::make_unique<CRSGraphCurveData>());
    curve.GetLinkedCurve()->SetUseDefaultWidth(false);
    CRSGraphCurveDlg dlg(curve);
    m_input.Call(
        [this] { EXPECT_EQ(Control(CRSGraphCurveDlg::eWidth)->SendMessage(eEmGetLimitText), 1); });
    TypeOver(CRSGraphCurveDlg::eWidth, L"0");
    m_input.Click(eIdOk);
    m_input.Call([this] { EXPECT_NE(Control(CRSGraphCurveDlg::eWidth), nullptr); });
    TypeOver(CRSGraphCurveDlg::eWidth, L"3");
    TypeOver(CRSGraphCurveDlg::eName, L"Run 2");
    // The line colour from the colour dialog: a basic colour, then its green changed.
    m_input.Click(CRSGraphCurveDlg::eLineColor);
    Choose(eCcBasic, 9); // red
    TypeOver(eCcGreen, L"64");
    m_input.Click(eIdOk);
    Choose(CRSGraphCurveDlg::eGraphType, 2);
    Choose(CRSGraphCurveDlg::eMarker, 5);
    m_input.Click(eIdOk);
    ASSERT_EQ(dlg.DoModal(CRSGraphCurveDlg::eTemplate, m_manager, m_pOwner), eIdOk);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], L"Please enter an integer between 1 and 9.");
    dlg.Apply(curve);
    EXPECT_EQ(curve.m_sName.Text(), L"Run 2");
    EXPECT_EQ(curve.m_nLineWidth, 3);
    EXPECT_EQ(curve.m_nGraphType, 2);
    EXPECT_EQ(curve.m_nMarker, 5);
    EXPECT_EQ(curve.m_crLine, MakeRgb(255, 64, 0));
    EXPECT_EQ(curve.GetLinkedCurve()->m_nLineWidth, 3);
    EXPECT_EQ(curve.GetLinkedCurve()->m_nGraphType, 2);
}

// Unticking an automatic limit starts its box at the shown range; an axis without a
// logarithmic scale shows no scale choice and stays linear.
TEST_F(GraphPropDlgTest, FixedLimitsStartAtTheShownRange)
{
    CRSGraphAxisData axis;
    axis.m_bLogAllowed = false;
    axis.m_bAutoMin = axis.m_bAutoMax = true;
    CRSGraphAxisDlg dlg(axis, 0.0, 50.0);
    m_input.Call(
        [this]
        {
            EXPECT_FALSE(Enabled(CRSGraphAxisDlg::eMax));
            for (int iId :
                 {CRSGraphAxisDlg::eLinear, CRSGraphAxisDlg::eLog, CRSGraphAxisDlg::eScaleLabel})
                EXPECT_FALSE(Control(iId)->IsWindowVisible()) << iId;
        });
    m_input.Click(CRSGraphAxisDlg::eAutoMax);
    m_input.Call(
        [this]
        {
            EXPECT_TRUE(Enabled(CRSGraphAxisDlg::eMax));
            EXPECT_EQ(Control(CRSGraphAxisDlg::eMax)->GetText(), L"50");
        });
    TypeOver(CRSGraphAxisDlg::eMax, L"80");
    m_input.Click(eIdOk);
    ASSERT_EQ(dlg.DoModal(CRSGraphAxisDlg::eTemplate, m_manager, m_pOwner), eIdOk);
    dlg.Apply(axis);
    EXPECT_FALSE(axis.m_bAutoMax);
    EXPECT_TRUE(axis.m_bAutoMin);
    EXPECT_EQ(axis.m_dMax, 80.0);
    EXPECT_TRUE(axis.m_bLinear);
}

// The manager's window goes while the dialog is open: the dialog ends with 3 and the
// record is left alone.
TEST_F(GraphPropDlgTest, ADialogEndsWhenItsWindowGoes)
{
    auto pManager = std::make_unique<CModalDlgManager>();
    CRSGraphAxisData axis;
    CRSGraphAxisDlg dlg(axis, 0.0, 1.0);
    m_input.Call(
        [&]
        {
            EXPECT_NE(pManager->GetOpenDialog(), 0u);
            pManager.reset();
        });
    EXPECT_EQ(dlg.DoModal(CRSGraphAxisDlg::eTemplate, *pManager, m_pOwner),
              CModalDlgManager::eDlgWindowClosed);
    EXPECT_EQ(Control(CRSGraphAxisDlg::eMax), nullptr);
}
