// An edit with a browse button, run twice: once on the model alone with a script of points,
// once shown by the Qt driver and clicked through Qt's own window events, on its edit part
// and on its button. The driver hands the model the points and the model finds the button,
// so the two records are equal; the screenshot shows the button at the edit's right end.
#include "msgsequence.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "wineditbrowse.h"
#include "winpaint.h"

#include <QImage>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

// Its own namespace: the test sources build in batches with names of their own.
namespace NQtEditBrowse
{
constexpr int s_iCaption = 22; // the screenshot's caption bar
constexpr int s_iControl = 10;

struct SScene
{
    CWnd* m_pMain = nullptr;
    CWnd* m_pCtl = nullptr;
};

SScene MakeScene(CWinModel& model)
{
    SScene s;
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
    main.m_sText = L"Folder";
    main.m_rect = SRect{0, 0, 240, 70};
    s.m_pMain = model.CreateWindow(main);
    SCreateParams ctl;
    ctl.m_eKind = EWndKind::eEditBrowse;
    ctl.m_iId = s_iControl;
    ctl.m_uStyle = eWsChild | eWsVisible | eWsBorder | eWsTabStop;
    ctl.m_sText = L"/data/reports";
    ctl.m_rect = SRect{20, 20, 220, 42};
    ctl.m_hParent = s.m_pMain->GetHandle();
    s.m_pCtl = model.CreateWindow(ctl);
    s.m_pCtl->SendMessage(eWmSetFont,
                          model.FindOrCreateFont(MakeDialogFontDesc(L"MS Shell Dlg 2", 8)));
    return s;
}

// In the control's client area: the edit part, then the button's middle twice.
std::vector<SPoint> Clicks()
{
    return {SPoint{40, 11}, SPoint{189, 11}, SPoint{189, 11}};
}

std::vector<SSeqEntry> Comparable(std::vector<SSeqEntry> entries)
{
    std::set<std::string> const points = {MessageName(eWmLButtonDown), MessageName(eWmLButtonUp)};
    for (SSeqEntry& e : entries)
        e.m_iFlags |= points.count(e.m_sWhat) ? eParams : eWParam;
    return entries;
}

int BrowseRequests(std::vector<SSeqEntry> const& entries)
{
    int n = 0;
    for (SSeqEntry const& e : entries)
        if (e.m_iWindow == 0 && e.m_sWhat == MessageName(eWmCommand) &&
            e.m_wParam == MakeWParam(s_iControl, eEbnBrowse))
            ++n;
    return n;
}

TEST(QtEditBrowse, APersonsClicksOnTheButtonAskForBrowsingAsTheScriptDoes)
{
    auto const clicks = Clicks();
    std::vector<SSeqEntry> scriptedRecord;
    {
        CWinModel model;
        CScriptedInput input;
        model.SetInputSource(&input);
        SScene const s = MakeScene(model);
        CMessageSequence seq(model);
        seq.Except({eWmReflect + eWmCtlColor});
        EXPECT_TRUE(RunScriptedSteps(model, input, clicks.size(),
                                     [&](std::size_t i)
                                     {
                                         input.ClickAt(
                                             model.ClientToScreen(s.m_pCtl->GetHandle(), clicks[i]),
                                             s.m_pMain->GetHandle());
                                     }));
        scriptedRecord = seq.Entries();
        EXPECT_EQ(BrowseRequests(scriptedRecord), 2) << CMessageSequence::Listing(scriptedRecord);
    }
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
    for (SPoint const& pt : clicks)
        QtSystem().WhenWaiting(
            [&, pt]
            {
                QWidget* pClient = QtDriver().ClientWidget(s.m_pCtl->GetHandle());
                ASSERT_NE(pClient, nullptr);
                QWidget* pTop = pClient->window();
                QPoint const at = pClient->mapTo(pTop, QPoint(pt.m_x, pt.m_y));
                QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, {}, at);
            });
    QtSystem().WhenWaiting(
        [&]
        {
            shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
            EXPECT_TRUE(
                QtSystem().SaveScreenshot(s.m_pMain->GetHandle(), sDir + "/editbrowse.png"));
        });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    EXPECT_TRUE(seq.Matches(Comparable(scriptedRecord)));
    EXPECT_EQ(model.GetFocus(), s.m_pCtl->GetHandle());

    // The button is the face-coloured square at the right end, its dots dark in its middle;
    // the edit part is white.
    ASSERT_FALSE(shot.isNull());
    SRect const r = s.m_pCtl->GetRect();
    SRect const b = EditBrowseButtonRect(*s.m_pCtl);
    EXPECT_EQ(b, (SRect{178, 0, 200, 22}));
    int const y = s_iCaption + r.m_top;
    EXPECT_EQ(shot.pixel(r.m_left + b.m_left + 3, y + 3), QColor(ToQColor(s_crButtonFace)).rgb());
    EXPECT_EQ(shot.pixel(r.m_left + (b.m_left + b.m_right) / 2 - 1, y + 11),
              QColor(ToQColor(s_crFrame)).rgb());
    EXPECT_EQ(shot.pixel(r.m_left + 150, y + 18), QColor(ToQColor(s_crWindow)).rgb());
}
} // namespace NQtEditBrowse
