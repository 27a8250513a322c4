// The manual-control view in the window model, on layout A with plain valves: the mouse and
// keys on its controls, the current control its observers hear of, the valves' colours in the
// recorded blits, and the focus frame of a control without a focus look of its own.
#include "appmainwnd.h"
#include "dialogfont.h"
#include "mainframe.h"
#include "manualcontrolview.h"
#include "paneframe.h"
#include "viewframe.h"
#include "windc.h"
#include "wininput.h"
#include "winmodel.h"

#include <gtest/gtest.h>

namespace
{

class CRecordingObserver : public CManualControlObserver
{
public:
    void OnCurrentControlChanged(int iIndex) override { m_seen.push_back(iIndex); }
    std::vector<int> m_seen;
};

class ManualControlViewTest : public ::testing::Test
{
protected:
    ManualControlViewTest()
        : m_protos(MakeSchematicPrototypes(
              [](int, bool fVertical, char cKey)
              { return std::make_unique<CMCCtrlValve>(fVertical, false, cKey); }))
    {
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 1000, 700});
        SetAppMainWnd(m_pMain);
        m_model.SetInputSource(&m_input);
        m_pFrame = new CPaneFrame;
        m_pFrame->CreateFrame(SRect{0, 0, 900, 300});
        m_pView = new CManualControlViewGraph(m_pFrame, SRect{0, 0, 480, 232});
        m_pFrame->AddView(m_pView);
        m_pView->Build(CManualControlGraph::PrepareGrid(ManualControlGrid(EManualLayout::eA)),
                       m_protos.Pointers());
        m_observer.Attach(m_pView);
        CRecordingDC dc; // the first paint sizes the bitmap pieces
        m_pView->Draw(dc);
    }
    ~ManualControlViewTest() override
    {
        if (m_pFrame->GetWnd())
            m_model.DestroyWindow(m_pFrame->GetWnd()->GetHandle());
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }
    int IndexOfValve(char cKey) const
    {
        for (int i = 0; i < m_pView->GetControlCount(); ++i)
            if (auto* p = dynamic_cast<CMCCtrlValve*>(m_pView->GetControl(i));
                p && p->GetKey() == cKey)
                return i;
        return -1;
    }
    CMCCtrlValve* Valve(char cKey) const
    {
        return static_cast<CMCCtrlValve*>(m_pView->GetControl(IndexOfValve(cKey)));
    }
    void Play()
    {
        m_model.RunUntil([this] { return m_input.Remaining() == 0; });
        m_model.PumpMessages();
    }
    TWndHandle View() const { return m_pView->GetWnd()->GetHandle(); }
    // The colour of a valve's mask pass in a full paint.
    TColorRef PaintedColour(char cKey)
    {
        CRecordingDC dc;
        m_pView->Draw(dc);
        SPoint const pt = Valve(cKey)->GetPosition();
        for (SDrawOp const& op : dc.Ops())
            if (op.m_eKind == SDrawOp::eBlit && op.m_rect.m_left == pt.m_x &&
                op.m_rect.m_top == pt.m_y && op.m_uRop == eSrcCopy)
                return op.m_cr;
        return 0xDEAD;
    }

    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    CPaneFrame* m_pFrame = nullptr;
    SSchematicPrototypes m_protos;
    CManualControlViewGraph* m_pView = nullptr;
    CRecordingObserver m_observer;
};
} // namespace

TEST_F(ManualControlViewTest, DoubleClickActivatesOnlyWhenInteractive)
{
    SPoint const ptF{80 + 10, 192 + 8};
    m_input.DoubleClickAt(ptF, View());
    Play();
    EXPECT_EQ(m_pView->GetCurrent(), IndexOfValve('F'));
    EXPECT_EQ(Valve('F')->GetState(), 0u); // not interactive: current only
    EXPECT_EQ(PaintedColour('F'), 0xFFFFFFu);

    m_pView->SetInteractive(true);
    EXPECT_EQ(PaintedColour('F'), 0x80FFFFu);
    m_input.DoubleClickAt(ptF, View());
    Play();
    EXPECT_EQ(Valve('F')->GetState(), 1u);
    EXPECT_EQ(PaintedColour('F'), 0x00C000u);
    EXPECT_EQ(m_model.GetCursorResource(), 0u);
    m_input.MouseMove(ptF, View());
    Play();
    EXPECT_EQ(m_model.GetCursorResource(), 1046u);
    m_input.MouseMove(SPoint{5, 5}, View());
    Play();
    EXPECT_EQ(m_model.GetCursorResource(), 0u);
}

TEST_F(ManualControlViewTest, EmptySpaceAndNoCurrentControlChangeNothing)
{
    m_pView->SetInteractive(true);
    m_input.RightClickAt(SPoint{5, 5}, View()).ClickAt(SPoint{5, 5}, View());
    Play();
    EXPECT_EQ(m_pView->GetCurrent(), -1);
    m_pView->OnKeyDown(eVkTab);
    m_pView->OnKeyDown(eVkSpace);
    EXPECT_EQ(m_pView->GetCurrent(), -1);
    EXPECT_TRUE(m_observer.m_seen.empty());
}

TEST_F(ManualControlViewTest, TabAndArrowsFollowTheTabOrder)
{
    m_pView->SetInteractive(true);
    m_pView->SelectIfSelectable(IndexOfValve('F'));
    struct
    {
        unsigned int m_uVk;
        char m_cTo;
    } const aCases[] = {{eVkTab, 'E'},   {eVkTab, 'V'},  {eVkTab, 'F'}, {eVkLeft, 'V'},
                        {eVkRight, 'F'}, {eVkDown, 'E'}, {eVkUp, 'F'}};
    for (auto const& c : aCases)
    {
        m_pView->OnKeyDown(c.m_uVk);
        EXPECT_EQ(m_pView->GetCurrent(), IndexOfValve(c.m_cTo)) << c.m_uVk;
    }
    // Space works the current valve; P changes nothing.
    m_pView->OnKeyDown(eVkSpace);
    EXPECT_EQ(Valve('F')->GetState(), 1u);
    m_pView->OnKeyDown('P');
    EXPECT_EQ(Valve('F')->GetState(), 1u);
    // Observers heard every change, and -1 when the current control is cleared.
    m_pView->SetCurrent(m_pView->GetCurrent(), -1);
    ASSERT_FALSE(m_observer.m_seen.empty());
    EXPECT_EQ(m_observer.m_seen.front(), IndexOfValve('F'));
    EXPECT_EQ(m_observer.m_seen.back(), -1);
}

// Closing the view tells its observers, which forget it; an observer gone first has left.
TEST_F(ManualControlViewTest, ObserversLeaveWithTheViewOrBeforeIt)
{
    {
        CRecordingObserver early;
        early.Attach(m_pView);
    }
    m_pView->SelectIfSelectable(IndexOfValve('E'));
    EXPECT_EQ(m_observer.GetView(), m_pView);
    m_model.DestroyWindow(m_pView->GetWnd()->GetHandle());
    EXPECT_EQ(m_observer.GetView(), nullptr);
}

TEST_F(ManualControlViewTest, NotInteractiveKeysDoNothing)
{
    m_pView->SelectIfSelectable(IndexOfValve('E'));
    m_pView->OnKeyDown(eVkSpace);
    m_pView->OnKeyDown('P');
    EXPECT_EQ(Valve('E')->GetState(), 0u);
    EXPECT_EQ(m_pView->GetCurrent(), IndexOfValve('E'));
}

TEST_F(ManualControlViewTest, AControlQueuedTwiceIsDrawnOnce)
{
    int const nBefore = m_pView->FlushCount();
    m_pView->FlushPendingRepaints(); // nothing queued: nothing flushed
    EXPECT_EQ(m_pView->FlushCount(), nBefore);
    m_pView->AddPendingRepaint(Valve('F'));
    m_pView->AddPendingRepaint(Valve('F'));
    m_pView->AddPendingRepaint(nullptr);
    m_pView->AddPendingRepaint(Valve('V'));
    m_pView->FlushPendingRepaints();
    EXPECT_EQ(m_pView->FlushCount(), nBefore + 1);
    EXPECT_EQ(m_pView->LastFlushed(), (std::vector<CMCControl*>{Valve('F'), Valve('V')}));
}

namespace
{
class CRecordingPane : public CVXDrawView
{
public:
    using CVXDrawView::CVXDrawView;
    void Draw(IDeviceContext&) override {}
    bool AcceptsFocus() override { return true; }
    void FocusFirst() override { m_seen.push_back("first"); }
    void FocusLast() override { m_seen.push_back("last"); }
    std::vector<std::string> m_seen;
};
} // namespace

// With one valve, Tab from it (current and focused) leaves the schematic for the frame's next
// pane, Shift+Tab for the previous one.
TEST_F(ManualControlViewTest, TabFromTheOnlyValveMovesToTheNextPane)
{
    m_pView->Build(CManualControlGraph::PrepareGrid({"          ", "  F1--    ", "          "}),
                   m_protos.Pointers());
    auto* pPane = new CRecordingPane(m_pFrame, SRect{0, 240, 100, 280}, 0xFFFFFF);
    m_pFrame->AddView(pPane);
    CRecordingDC dc;
    m_pView->Draw(dc);
    m_pView->SetInteractive(true);
    m_pView->SetActive(true);
    ASSERT_EQ(m_pView->GetCurrent(), 0);
    ASSERT_TRUE(m_pView->GetControl(0)->IsFocused());
    m_input.Tab();
    Play();
    EXPECT_EQ(m_pView->GetCurrent(), -1);
    EXPECT_EQ(pPane->m_seen, (std::vector<std::string>{"first"}));

    m_pView->SetActive(true);
    m_pFrame->SetActiveView(m_pView);
    ASSERT_EQ(m_pView->GetCurrent(), 0);
    m_input.Tab(true);
    Play();
    EXPECT_EQ(pPane->m_seen, (std::vector<std::string>{"first", "last"}));
}

namespace
{
// Selectable, 16 pixels square, with no focus look of its own.
class CPlainControl : public CMCControl
{
public:
    CPlainControl() : CMCControl(true, 0, 0) { SetSize(16, 16); }
    char GetKey() const override { return 'Q'; }
    void Draw(IDeviceContext& dc) override
    {
        dc.FillRect(SRect{m_ptPos.m_x, m_ptPos.m_y, m_ptPos.m_x + 16, m_ptPos.m_y + 16}, 0x808080);
    }
    CMCControl* Clone(SPoint pt, char) const override
    {
        auto* p = new CPlainControl;
        p->SetPosition(pt.m_x, pt.m_y);
        return p;
    }
};
} // namespace

// The current, focused control of an active view is framed 2 pixels out in black when it has
// no focus look of its own; a valve draws its own and is not framed, nor is any control of a
// view that is not active.
TEST_F(ManualControlViewTest, OnlyAControlWithoutItsOwnFocusLookIsFramed)
{
    CPlainControl plain;
    std::vector<CMCControl*> protos = m_protos.Pointers();
    protos.push_back(&plain);
    m_pView->Build(
        CManualControlGraph::PrepareGrid({"            ", "  Q   F1--  ", "            "}), protos);
    CRecordingDC first;
    m_pView->Draw(first);
    m_pView->SetInteractive(true);
    m_pView->SetActive(true);
    int const iPlain = dynamic_cast<CPlainControl*>(m_pView->GetControl(0)) ? 0 : 1;
    ASSERT_TRUE(dynamic_cast<CPlainControl*>(m_pView->GetControl(iPlain)));
    auto frames = [&]
    {
        CRecordingDC dc;
        m_pView->Draw(dc);
        std::vector<SDrawOp> a;
        for (SDrawOp const& op : dc.Ops())
            if (op.m_eKind == SDrawOp::eFocus)
                a.push_back(op);
        return a;
    };
    m_pView->SetCurrent(m_pView->GetCurrent(), iPlain);
    std::vector<SDrawOp> const framed = frames();
    ASSERT_EQ(framed.size(), 1u);
    EXPECT_EQ(framed[0].m_rect, (SRect{14, 6, 34, 26}));
    EXPECT_EQ(framed[0].m_cr, 0u);
    m_pView->SetCurrent(iPlain, 1 - iPlain);
    EXPECT_TRUE(frames().empty()) << "the valve";
    m_pView->SetCurrent(1 - iPlain, iPlain);
    m_pView->SetActive(false);
    EXPECT_TRUE(frames().empty()) << "not active";
}
