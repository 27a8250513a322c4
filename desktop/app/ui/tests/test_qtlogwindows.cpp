// The main frame with the error log window, a frame with a list view and a combo box, and a
// posted message, run twice: on the model alone with a script, and shown by the Qt driver
// and used through Qt's window events, a question box answered in its QMessageBox. The two
// records are equal, and the screenshot shows the windows.
#include "logwindowstesting.h"
#include "messagepost.h"
#include "msgsequence.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "winlists.h"
#include "winmdi.h"
#include "winpaint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int s_iRow = 16;     // a list row in the system font
constexpr int s_iViewRow = 20; // a list view row, and its header's height
constexpr int s_iCaption = 22; // the screenshot's caption bar

class CScene : public CLogWindowsScene
{
public:
    explicit CScene(CWinModel& model) : CLogWindowsScene(model, SRect{0, 0, 800, 600})
    {
        for (int i = 1; i <= 120; ++i)
            m_pUI->AddLine(CStr(L"12/17/26 08:00:00  Entry " + std::to_wstring(i)));
        m_pUI->ShowLogWindow(true);
        m_iLogRow = static_cast<int>(LogList()->SendMessage(eLbGetItemHeight));

        SCreateParams child;
        child.m_iId = 10;
        child.m_sText = L"Lot A-1";
        child.m_uStyle = eWsVisible | eWsSysMenu | eWsMinimizeBox | eWsMaximizeBox;
        child.m_rect = SRect{20, 330, 620, 580};
        CWnd* pChild = model.CreateMdiChild(m_pMain->GetHandle(), child);
        SCreateParams view;
        view.m_iId = 20;
        view.m_uStyle = eWsChild | eWsVisible;
        view.m_rect = pChild->GetClientRect();
        view.m_hParent = pChild->GetHandle();
        CWnd* pView = model.CreateWindow(view);
        m_pListView = Control(EWndKind::eListView, 13, pView, SRect{10, 10, 330, 120},
                              eLvsReport | eLvsSingleSel);
        for (auto const& [psz, cx] : {std::pair{L"Sample", 160}, std::pair{L"Density", 100}})
        {
            SLvColumn col;
            col.m_uMask = eLvcfText | eLvcfWidth;
            col.m_cx = cx;
            col.m_pszText = const_cast<wchar_t*>(psz);
            m_pListView->SendMessage(eLvmInsertColumn, 9, reinterpret_cast<TLParam>(&col));
        }
        for (wchar_t const* psz : {L"Quartz", L"Alumina", L"Cement"})
        {
            SLvItem item;
            item.m_uMask = eLvifText;
            item.m_iItem = 99;
            item.m_pszText = const_cast<wchar_t*>(psz);
            m_pListView->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
        }
        m_pCombo =
            Control(EWndKind::eComboBox, 12, pView, SRect{350, 10, 540, 110}, eCbsDropDownList);
        for (wchar_t const* psz : {L"Helium", L"Nitrogen", L"Argon"})
            m_pCombo->SendMessage(eCbAddString, 0, reinterpret_cast<TLParam>(psz));
        m_pCombo->SendMessage(eCbSetCurSel, 0);

        m_pUI->Show(CStr(L"The calibration file was saved."), eMsgPost, nullptr, true);
    }
    CWnd* LogList() const { return LogFrame()->GetView()->GetList()->GetWnd(); }
    CWnd* Post() const
    {
        auto* p = m_pUI->GetPosts().empty()
                      ? nullptr
                      : dynamic_cast<CMessagePost*>(m_pUI->GetPosts().front());
        return p ? p->GetWnd() : nullptr;
    }
    TWndHandle Header() const
    {
        return static_cast<TWndHandle>(m_pListView->SendMessage(eLvmGetHeader));
    }

    CWnd* m_pListView = nullptr;
    CWnd* m_pCombo = nullptr;
    int m_iAnswer = -1;
    int m_iLogRow = 0; // the log list's row height

private:
    CWnd* Control(EWndKind eKind, int iId, CWnd* pParent, SRect const& rect, std::uint32_t uStyle)
    {
        SCreateParams p;
        p.m_eKind = eKind;
        p.m_iId = iId;
        p.m_uStyle = eWsChild | eWsVisible | eWsTabStop | uStyle;
        p.m_rect = rect;
        p.m_hParent = pParent->GetHandle();
        return m_model.CreateWindow(p);
    }
};

// What a person does: a click at a point in a window's client coordinates (a caption lies
// above them), a push button pressed, or a question to answer.
struct SAction
{
    enum EKind
    {
        eClickAt,
        eButton,
        eQuestion
    };
    EKind m_eKind = eClickAt;
    TWndHandle m_hWnd = 0;
    SPoint m_pt{};
    bool m_fShot = false; // screenshots before the action
};

std::vector<std::function<SAction(CScene const&)>> Steps()
{
    return {
        // A row of the log, then the list view's second header and its second row.
        [](CScene const& s)
        {
            return SAction{.m_hWnd = s.LogList()->GetHandle(),
                           .m_pt = {60, 2 * s.m_iLogRow + s.m_iLogRow / 2}};
        },
        [](CScene const& s) {
            return SAction{.m_hWnd = s.Header(), .m_pt = {200, 5}};
        },
        [](CScene const& s) {
            return SAction{.m_hWnd = s.m_pListView->GetHandle(), .m_pt = {30, 2 * s_iViewRow + 5}};
        },
        // The combo box's arrow drops its list; its third item is picked.
        [](CScene const& s)
        {
            return SAction{.m_hWnd = s.m_pCombo->GetHandle(),
                           .m_pt = {s.m_pCombo->GetRect().Width() - 6, 8}};
        },
        [](CScene const& s)
        {
            return SAction{.m_hWnd = ComboBoxStateOf(*s.m_pCombo)->m_hList,
                           .m_pt = {20, 1 + 2 * s_iRow + 8},
                           .m_fShot = true};
        },
        [](CScene const&) { return SAction{.m_eKind = SAction::eQuestion}; },
        [](CScene const& s)
        {
            return SAction{.m_eKind = SAction::eButton,
                           .m_hWnd = s.Post()->GetDlgItem(eIdOk)->GetHandle()};
        },
        // The log's close box.
        [](CScene const& s)
        {
            CWnd const& frame = *s.LogFrame()->GetWnd();
            SRect const rcFrame = frame.GetFrameRect();
            SRect const rcBox = GetCaptionBoxes(frame, rcFrame.Width()).m_rcClose;
            return SAction{
                .m_hWnd = frame.GetHandle(),
                .m_pt = {rcBox.m_left + rcBox.Width() / 2 + rcFrame.m_left - frame.GetRect().m_left,
                         rcBox.m_top + rcBox.Height() / 2 + rcFrame.m_top - frame.GetRect().m_top}};
        },
    };
}

int Ask(CScene& s)
{
    return s.m_pUI->Show(CStr(L"Discard the changes to Lot A-1?"), eMsgAskYesNo, nullptr, true);
}

// The Qt run: Qt's window events at the point of the window's client widget; the question's
// box is answered by pressing No once it is there.
void Perform(CScene& s, SAction const& a)
{
    if (a.m_eKind == SAction::eQuestion)
    {
        CBoxButtonPress const press(QMessageBox::No);
        s.m_iAnswer = Ask(s);
        return;
    }
    QWidget* pClient = QtDriver().ClientWidget(a.m_hWnd);
    ASSERT_NE(pClient, nullptr);
    QWidget* pTop = pClient->window();
    QWindow* pWindow = pTop->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    QTest::mouseClick(pWindow, Qt::LeftButton, {},
                      pClient->mapTo(pTop, QPoint(a.m_pt.m_x, a.m_pt.m_y)));
}

void ExpectDone(CScene const& s)
{
    CErrorLogFrame* pLog = s.LogFrame();
    ASSERT_NE(pLog, nullptr);
    EXPECT_FALSE(pLog->GetWnd()->IsWindowVisible()); // hidden, not gone
    CWnd* pList = s.LogList();
    int const iTop = static_cast<int>(pList->SendMessage(eLbGetTopIndex));
    EXPECT_GT(iTop, 0); // scrolled to the newest line when it came
    EXPECT_EQ(pLog->GetView()->GetList()->GetCurSel(), iTop + 2);
    EXPECT_EQ(pList->SendMessage(eLbGetCount), 100);
    EXPECT_EQ(s.m_pListView->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected),
              1);
    EXPECT_EQ(s.m_pCombo->SendMessage(eCbGetCurSel), 2);
    EXPECT_EQ(s.m_iAnswer, eAnswerNo);
    EXPECT_TRUE(s.m_pUI->GetPosts().empty());
    ASSERT_EQ(s.m_model.GetMessageBoxes().size(), 1u);
    EXPECT_EQ(s.m_model.GetMessageBoxes()[0].m_iAnswer, eIdNo);
    EXPECT_TRUE(s.m_model.GetMessageBoxes()[0].IsTopMost());
}

TEST(QtLogWindows, APersonUsesTheLogFrameAndItsNeighboursAsTheScriptDoes)
{
    auto const steps = Steps();
    std::vector<SSeqEntry> scriptedRecord;
    {
        CWinModel model;
        CScriptedInput input;
        model.SetInputSource(&input);
        model.SetResponder([](SMessageBoxRequest const&) { return int(eIdNo); });
        CScene s(model);
        CMessageSequence seq(model);
        seq.Except({eWmReflect + eWmCtlColor});
        EXPECT_TRUE(RunScriptedSteps(model, input, steps.size(),
                                     [&](std::size_t i)
                                     {
                                         SAction const a = steps[i](s);
                                         if (a.m_eKind == SAction::eQuestion)
                                             s.m_iAnswer = Ask(s);
                                         else if (a.m_eKind == SAction::eButton)
                                         {
                                             // As the driver hands a person's click on a button.
                                             SInputEvent e;
                                             e.m_eKind = SInputEvent::eClick;
                                             e.m_hWnd = a.m_hWnd;
                                             model.ApplyInput(e);
                                         }
                                         else
                                             input.ClickAt(model.ClientToScreen(a.m_hWnd, a.m_pt),
                                                           s.m_pMain->GetHandle());
                                     }));
        scriptedRecord = seq.Entries();
        ExpectDone(s);
    }

    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    QImage shot;
    SPoint ptLogRow; // the log's clicked row, in the main window's client area
    CWinModel model;
    CQtAttachment attachment(model);
    CScene s(model);
    CMessageSequence seq(model);
    seq.Except({eWmReflect + eWmCtlColor});
    QtSystem().WhenWaiting(
        [&] { ASSERT_TRUE(QtSystem().WaitUntilExposed(s.m_pMain->GetHandle(), 5000)); });
    for (auto const& step : steps)
        QtSystem().WhenWaiting(
            [&]
            {
                SAction const a = step(s);
                if (a.m_fShot)
                {
                    shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
                    ptLogRow = model.ClientToScreen(s.LogList()->GetHandle(),
                                                    SPoint{300, 2 * s.m_iLogRow + s.m_iLogRow / 2});
                    EXPECT_TRUE(
                        QtSystem().SaveScreenshot(s.m_pMain->GetHandle(), sDir + "/logframe.png"));
                    EXPECT_TRUE(
                        QtSystem().SaveScreenshot(s.Post()->GetHandle(), sDir + "/logpost.png"));
                }
                Perform(s, a);
            });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    EXPECT_TRUE(seq.Matches(WithPoints(scriptedRecord)));
    ExpectDone(s);

    // The shot: the log's clicked row highlighted, the frame below it active.
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(800, s_iCaption + 600));
    EXPECT_EQ(shot.pixel(ptLogRow.m_x, s_iCaption + ptLogRow.m_y),
              QColor(ToQColor(s_crHighlight)).rgb());
    EXPECT_EQ(shot.pixel(20 + 5, s_iCaption + 330 - s_iMdiCaptionHeight + 2),
              QColor(ToQColor(s_crCaption)).rgb());
}
} // namespace
