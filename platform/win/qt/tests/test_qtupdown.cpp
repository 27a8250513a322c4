// An edit with its up-down control, run twice: once on the model alone with a script of
// points, once shown by the Qt driver and its arrows clicked through Qt's own window events.
// The driver hands the model the points and the model finds the arrow, so the two records
// are equal.
#include "msgsequence.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "winpaint.h"
#include "winupdown.h"

#include <QImage>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int s_iCaption = 22; // the screenshot's caption bar

struct SScene
{
    CWnd* m_pMain = nullptr;
    CWnd* m_pEdit = nullptr;
    CWnd* m_pUpDown = nullptr;
};

SScene MakeScene(CWinModel& model)
{
    SScene s;
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
    main.m_sText = L"Cycles";
    main.m_rect = SRect{0, 0, 200, 80};
    s.m_pMain = model.CreateWindow(main);
    SCreateParams edit;
    edit.m_eKind = EWndKind::eEdit;
    edit.m_iId = 10;
    edit.m_uStyle = eWsChild | eWsVisible | eWsBorder | eWsTabStop;
    edit.m_rect = SRect{20, 20, 100, 42};
    edit.m_hParent = s.m_pMain->GetHandle();
    s.m_pEdit = model.CreateWindow(edit);
    SCreateParams updown = edit;
    updown.m_eKind = EWndKind::eUpDown;
    updown.m_iId = 11;
    updown.m_uStyle = eWsChild | eWsVisible | eUdsSetBuddyInt | eUdsAlignRight | eUdsArrowKeys;
    updown.m_rect = SRect{0, 0, 16, 22};
    s.m_pUpDown = model.CreateWindow(updown);
    s.m_pUpDown->SendMessage(eUdmSetBuddy, s.m_pEdit->GetHandle());
    s.m_pUpDown->SendMessage(eUdmSetRange, 0, static_cast<TLParam>(MakeWParam(10, 1)));
    s.m_pUpDown->SendMessage(eUdmSetPos, 0, 5);
    return s;
}

// The arrows' middles in the control's client area: up twice, down once.
std::vector<SPoint> Steps()
{
    return {SPoint{8, 5}, SPoint{8, 5}, SPoint{8, 16}};
}

std::vector<SSeqEntry> Comparable(std::vector<SSeqEntry> entries)
{
    std::set<std::string> const points = {MessageName(eWmLButtonDown), MessageName(eWmLButtonUp)};
    for (SSeqEntry& e : entries)
        e.m_iFlags |= points.count(e.m_sWhat) ? eParams : eWParam;
    return entries;
}

TEST(QtUpDown, APersonsClicksOnTheArrowsGiveTheSameMessagesAsTheScript)
{
    auto const steps = Steps();
    std::vector<SSeqEntry> scriptedRecord;
    {
        CWinModel model;
        CScriptedInput input;
        model.SetInputSource(&input);
        SScene const s = MakeScene(model);
        CMessageSequence seq(model);
        seq.Except({eWmReflect + eWmCtlColor});
        EXPECT_TRUE(RunScriptedSteps(model, input, steps.size(),
                                     [&](std::size_t i)
                                     {
                                         input.ClickAt(model.ClientToScreen(
                                                           s.m_pUpDown->GetHandle(), steps[i]),
                                                       s.m_pMain->GetHandle());
                                     }));
        scriptedRecord = seq.Entries();
        EXPECT_EQ(s.m_pEdit->GetText(), L"6");
    }
    // The up-down sits in the edit's right end (aligned), so the points hit it there.
    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    CWinModel model;
    CQtAttachment attachment(model);
    SScene const s = MakeScene(model);
    CMessageSequence seq(model);
    seq.Except({eWmReflect + eWmCtlColor});
    QImage shot;
    QtSystem().WhenWaiting(
        [&] { ASSERT_TRUE(QtSystem().WaitUntilExposed(s.m_pMain->GetHandle(), 5000)); });
    for (SPoint const& pt : steps)
        QtSystem().WhenWaiting(
            [&, pt]
            {
                QWidget* pClient = QtDriver().ClientWidget(s.m_pUpDown->GetHandle());
                ASSERT_NE(pClient, nullptr);
                QWidget* pTop = pClient->window();
                QPoint const at = pClient->mapTo(pTop, QPoint(pt.m_x, pt.m_y));
                QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, {}, at);
            });
    QtSystem().WhenWaiting(
        [&]
        {
            shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
            EXPECT_TRUE(QtSystem().SaveScreenshot(s.m_pMain->GetHandle(), sDir + "/updown.png"));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    EXPECT_TRUE(seq.Matches(Comparable(scriptedRecord)));
    EXPECT_EQ(s.m_pEdit->GetText(), L"6");

    // The control's two buttons show in the edit's right end: face colour, with the arrows'
    // dark tips in their middles.
    ASSERT_FALSE(shot.isNull());
    SRect const r = s.m_pUpDown->GetRect();
    EXPECT_EQ(r, (SRect{84, 20, 100, 42}));
    EXPECT_EQ(shot.pixel(r.m_left + 3, s_iCaption + r.m_top + 3),
              QColor(ToQColor(s_crButtonFace)).rgb());
    EXPECT_EQ(shot.pixel(r.m_left + 8, s_iCaption + r.m_top + 5),
              QColor(ToQColor(s_crFrame)).rgb());
}
} // namespace
