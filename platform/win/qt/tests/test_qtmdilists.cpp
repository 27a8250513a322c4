// An MDI frame whose child holds a list box, a combo box and a report list view, run twice:
// once on the model alone with a script of points, once shown by the Qt driver and clicked,
// dragged and wheeled through Qt's own window events. The driver hands the model the points
// and the model hit-tests them, so the two records are equal.
#include "msgsequence.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "winlists.h"
#include "winmdi.h"
#include "winpaint.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int s_iRow = 16;     // a list row in the system font
constexpr int s_iViewRow = 20; // a list view row, and its header's height
constexpr int s_iCaption = 22; // the screenshot's caption bar

struct SScene
{
    CWnd* m_pMain = nullptr;
    CWnd* m_pChild = nullptr;
    CWnd* m_pView = nullptr; // the child's form view
    CWnd* m_pList = nullptr;
    CWnd* m_pCombo = nullptr;
    CWnd* m_pListView = nullptr;
    TWndHandle Header() const
    {
        return static_cast<TWndHandle>(m_pListView->SendMessage(eLvmGetHeader));
    }
    TWndHandle DroppedList() const { return ComboBoxStateOf(*m_pCombo)->m_hList; }
};

CWnd* Control(CWinModel& model, EWndKind eKind, int iId, CWnd* pParent, SRect const& rect,
              std::uint32_t uStyle)
{
    SCreateParams p;
    p.m_eKind = eKind;
    p.m_iId = iId;
    p.m_uStyle = eWsChild | eWsVisible | eWsTabStop | uStyle;
    p.m_rect = rect;
    p.m_hParent = pParent->GetHandle();
    return model.CreateWindow(p);
}

SScene MakeScene(CWinModel& model)
{
    SScene s;
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
    main.m_sText = L"Samples";
    main.m_rect = SRect{0, 0, 520, 380};
    s.m_pMain = model.CreateWindow(main);
    SCreateParams client;
    client.m_eKind = EWndKind::eMdiClient;
    client.m_iId = 2;
    client.m_uStyle = eWsChild | eWsVisible;
    client.m_rect = SRect{0, 0, 520, 380};
    client.m_hParent = s.m_pMain->GetHandle();
    model.CreateWindow(client);
    SCreateParams child;
    child.m_iId = 10;
    child.m_sText = L"Lot A-1";
    child.m_uStyle = eWsVisible | eWsSysMenu | eWsMinimizeBox | eWsMaximizeBox;
    child.m_rect = SRect{20, 40, 440, 330};
    s.m_pChild = model.CreateMdiChild(s.m_pMain->GetHandle(), child);
    SCreateParams view;
    view.m_iId = 20;
    view.m_uStyle = eWsChild | eWsVisible;
    view.m_rect = s.m_pChild->GetClientRect();
    view.m_hParent = s.m_pChild->GetHandle();
    s.m_pView = model.CreateWindow(view);

    s.m_pList = Control(model, EWndKind::eListBox, 11, s.m_pView, SRect{10, 10, 130, 100},
                        eLbsNotify | eWsVScroll);
    for (int i = 1; i <= 12; ++i)
    {
        std::wstring const sItem = L"Sample " + std::to_wstring(i);
        s.m_pList->SendMessage(eLbAddString, 0, reinterpret_cast<TLParam>(sItem.c_str()));
    }
    s.m_pCombo = Control(model, EWndKind::eComboBox, 12, s.m_pView, SRect{150, 10, 290, 110},
                         eCbsDropDownList);
    for (wchar_t const* psz : {L"Argon", L"Helium", L"Nitrogen"})
        s.m_pCombo->SendMessage(eCbAddString, 0, reinterpret_cast<TLParam>(psz));
    s.m_pCombo->SendMessage(eCbSetCurSel, 0);
    s.m_pListView = Control(model, EWndKind::eListView, 13, s.m_pView, SRect{10, 120, 290, 250},
                            eLvsReport | eLvsSingleSel);
    for (auto const& [psz, cx] : {std::pair{L"Name", 120}, std::pair{L"Volume", 80}})
    {
        SLvColumn col;
        col.m_uMask = eLvcfText | eLvcfWidth;
        col.m_cx = cx;
        col.m_pszText = const_cast<wchar_t*>(psz);
        s.m_pListView->SendMessage(eLvmInsertColumn, 9, reinterpret_cast<TLParam>(&col));
    }
    int k = 0;
    for (auto const& [psz, pszVolume] :
         {std::pair{L"Cell 1", L"12.5"}, std::pair{L"Cell 2", L"7.25"},
          std::pair{L"Cell 3", L"3.0"}})
    {
        SLvItem item;
        item.m_uMask = eLvifText;
        item.m_iItem = k;
        item.m_pszText = const_cast<wchar_t*>(psz);
        s.m_pListView->SendMessage(eLvmInsertItem, 0, reinterpret_cast<TLParam>(&item));
        SLvItem sub;
        sub.m_iSubItem = 1;
        sub.m_pszText = const_cast<wchar_t*>(pszVolume);
        s.m_pListView->SendMessage(eLvmSetItemText, static_cast<TWParam>(k++),
                                   reinterpret_cast<TLParam>(&sub));
    }
    // A form taller than its view: a vertical bar.
    model.SetScrollInfo(s.m_pView->GetHandle(), eSbVert, SScrollInfo{0, 399, 290, 0, 10});
    return s;
}

// One thing a person does, at points in a window's client coordinates (a caption lies above
// them), found when the step comes.
struct SAction
{
    enum EKind
    {
        eClick,
        eDoubleClick,
        eDrag,
        eWheel
    };
    EKind m_eKind = eClick;
    TWndHandle m_hWnd = 0;
    SPoint m_pt{};
    SPoint m_ptTo{};                 // drags
    int m_iDelta = 0;                // the wheel
    char const* m_pszShot = nullptr; // a screenshot before the action
};

std::vector<std::function<SAction(SScene const&)>> Steps()
{
    return {
        // The header's second column, then a row of the list view.
        [](SScene const& s) {
            return SAction{.m_hWnd = s.Header(), .m_pt = {160, 5}};
        },
        [](SScene const& s) {
            return SAction{.m_hWnd = s.m_pListView->GetHandle(), .m_pt = {30, s_iViewRow * 3 + 5}};
        },
        // A list box row clicked twice quickly; the wheel a notch towards the user.
        [](SScene const& s)
        {
            return SAction{.m_eKind = SAction::eDoubleClick,
                           .m_hWnd = s.m_pList->GetHandle(),
                           .m_pt = {20, 1 + s_iRow + 8}};
        },
        [](SScene const& s)
        {
            return SAction{.m_eKind = SAction::eWheel,
                           .m_hWnd = s.m_pList->GetHandle(),
                           .m_pt = {20, 40},
                           .m_iDelta = -120};
        },
        // The list box's bar a line down.
        [](SScene const& s)
        {
            SScrollBarParts const bar = GetScrollBarParts(*s.m_pList, eSbVert);
            return SAction{.m_hWnd = s.m_pList->GetHandle(),
                           .m_pt = {bar.m_rcMore.m_left + 8, bar.m_rcMore.m_top + 8}};
        },
        // The caption dragged, then the form view's bar a line down.
        [](SScene const& s)
        {
            return SAction{.m_eKind = SAction::eDrag,
                           .m_hWnd = s.m_pChild->GetHandle(),
                           .m_pt = {100, -10},
                           .m_ptTo = {130, 10}};
        },
        [](SScene const& s)
        {
            SScrollBarParts const bar = GetScrollBarParts(*s.m_pView, eSbVert);
            return SAction{.m_hWnd = s.m_pView->GetHandle(),
                           .m_pt = {bar.m_rcMore.m_left + 8, bar.m_rcMore.m_top + 8}};
        },
        // The combo box's arrow drops its list; its third item is picked.
        [](SScene const& s)
        {
            SRect const& r = s.m_pCombo->GetRect();
            return SAction{.m_hWnd = s.m_pCombo->GetHandle(), .m_pt = {r.Width() - 6, 8}};
        },
        [](SScene const& s)
        {
            return SAction{.m_hWnd = s.DroppedList(),
                           .m_pt = {20, 1 + 2 * s_iRow + 8},
                           .m_pszShot = "mdilists.png"};
        },
    };
}

// The scripted run gives every point in the main window's client area, which is the screen's
// origin here: the model finds the window under it.
void Script(CScriptedInput& input, CWinModel& model, TWndHandle hMain, SAction const& a)
{
    SPoint const pt = model.ClientToScreen(a.m_hWnd, a.m_pt);
    switch (a.m_eKind)
    {
    case SAction::eClick:
        input.ClickAt(pt, hMain);
        break;
    case SAction::eDoubleClick:
        input.DoubleClickAt(pt, hMain);
        break;
    case SAction::eDrag:
        input.Drag(pt, model.ClientToScreen(a.m_hWnd, a.m_ptTo), hMain);
        break;
    case SAction::eWheel:
        input.Wheel(pt, a.m_iDelta, hMain);
        break;
    }
}

// The Qt run: Qt's window events at the point of the window's client widget, delivered as
// the window system delivers a person's (to the widget under the point).
void Perform(SAction const& a)
{
    QWidget* pClient = QtDriver().ClientWidget(a.m_hWnd);
    ASSERT_NE(pClient, nullptr);
    QWidget* pTop = pClient->window();
    QWindow* pWindow = pTop->windowHandle();
    ASSERT_NE(pWindow, nullptr);
    auto const at = [&](SPoint pt) { return pClient->mapTo(pTop, QPoint(pt.m_x, pt.m_y)); };
    QPoint const pt = at(a.m_pt);
    switch (a.m_eKind)
    {
    case SAction::eClick:
        QTest::mouseClick(pWindow, Qt::LeftButton, {}, pt);
        break;
    case SAction::eDoubleClick:
        QTest::mouseDClick(pWindow, Qt::LeftButton, {}, pt);
        break;
    case SAction::eDrag:
    {
        QPoint const to = at(a.m_ptTo);
        QTest::mousePress(pWindow, Qt::LeftButton, {}, pt);
        QTest::mouseMove(pWindow, (pt + to) / 2);
        QTest::mouseMove(pWindow, to);
        QTest::mouseRelease(pWindow, Qt::LeftButton, {}, to);
        break;
    }
    case SAction::eWheel:
    {
        // QTest has no wheel: the event goes to the widget under the point.
        QWidget* pUnder = pTop->childAt(pt);
        QWidget* pTarget = pUnder ? pUnder : pTop;
        QPoint const local = pTarget->mapFrom(pTop, pt);
        QWheelEvent e(local, pTarget->mapToGlobal(local), QPoint(), QPoint(0, a.m_iDelta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(pTarget, &e);
        break;
    }
    }
}

// Mouse messages carry points: compared in full; elsewhere lParams hold the run's pointers.
std::vector<SSeqEntry> Comparable(std::vector<SSeqEntry> entries)
{
    std::set<std::string> const points = {
        MessageName(eWmLButtonDown),     MessageName(eWmLButtonUp),
        MessageName(eWmLButtonDblClk),   MessageName(eWmMouseMove),
        MessageName(eWmNcLButtonDown),   MessageName(eWmNcLButtonUp),
        MessageName(eWmNcLButtonDblClk), MessageName(eWmNcMouseMove),
        MessageName(eWmMouseWheel),      MessageName(eWmMove)};
    for (SSeqEntry& e : entries)
        e.m_iFlags |= points.count(e.m_sWhat) ? eParams : eWParam;
    return entries;
}

// What the person did shows in the windows.
void ExpectDone(CWinModel& model, SScene const& s, std::vector<SSeqEntry> const& record)
{
    EXPECT_EQ(s.m_pListView->SendMessage(eLvmGetNextItem, static_cast<TWParam>(-1), eLvniSelected),
              2);
    EXPECT_EQ(s.m_pList->SendMessage(eLbGetCurSel), 1);
    EXPECT_EQ(s.m_pList->SendMessage(eLbGetTopIndex), 4);
    EXPECT_EQ(s.m_pCombo->SendMessage(eCbGetCurSel), 2);
    EXPECT_EQ(s.m_pCombo->SendMessage(eCbGetDroppedState), 0);
    EXPECT_EQ(s.m_pChild->GetRect(), (SRect{50, 60, 470, 350}));
    EXPECT_EQ(s.m_pView->GetScrollInfo(eSbVert).m_iPos, 10);
    EXPECT_EQ(s.m_pList->GetRect().m_top, 0); // the form moved up a line
    EXPECT_EQ(model.GetMdiActive(s.m_pMain->GetHandle()), s.m_pChild->GetHandle());
    // The notifications the steps are for.
    std::set<std::pair<int, TWParam>> told;
    for (SSeqEntry const& e : record)
        if (e.m_iWindow == 20 && e.m_sWhat == MessageName(eWmCommand))
            told.insert({LowWord(e.m_wParam), HighWord(e.m_wParam)});
    for (auto const& [iId, uCode] :
         {std::pair{11, eLbnDblClk}, std::pair{12, eCbnSelEndOk}, std::pair{12, eCbnCloseUp}})
        EXPECT_TRUE(told.count({iId, uCode})) << iId << " " << uCode;
}

TEST(QtMdiLists, APersonsMouseGivesTheSameMessagesAsTheScript)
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
        EXPECT_TRUE(RunScriptedSteps(
            model, input, steps.size(),
            [&](std::size_t i) { Script(input, model, s.m_pMain->GetHandle(), steps[i](s)); }));
        scriptedRecord = seq.Entries();
        ExpectDone(model, s, scriptedRecord);
    }

    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    QImage shot;
    SPoint ptDropped; // the dropped list's top-left in the main window's client area
    CWinModel model;
    CQtAttachment attachment(model);
    SScene const s = MakeScene(model);
    CMessageSequence seq(model);
    seq.Except({eWmReflect + eWmCtlColor});
    QtSystem().WhenWaiting(
        [&] { ASSERT_TRUE(QtSystem().WaitUntilExposed(s.m_pMain->GetHandle(), 5000)); });
    for (auto const& step : steps)
        QtSystem().WhenWaiting(
            [&]
            {
                SAction const a = step(s);
                if (a.m_pszShot)
                {
                    shot = QtDriver().Screenshot(s.m_pMain->GetHandle());
                    ptDropped = model.ClientToScreen(s.DroppedList(), SPoint{});
                    EXPECT_TRUE(QtSystem().SaveScreenshot(s.m_pMain->GetHandle(),
                                                          sDir + "/" + a.m_pszShot));
                }
                Perform(a);
            });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    EXPECT_TRUE(seq.Matches(Comparable(scriptedRecord)));
    ExpectDone(model, s, seq.Entries());

    // The shot shows the dropped list above the child, its current item highlighted, and
    // the child's active caption where the drag left it.
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(520, s_iCaption + 380));
    EXPECT_EQ(shot.pixel(ptDropped.m_x + 130, s_iCaption + ptDropped.m_y + 1 + s_iRow / 2),
              QColor(ToQColor(s_crHighlight)).rgb());
    EXPECT_EQ(shot.pixel(50 + 5, s_iCaption + 60 - s_iMdiCaptionHeight + 2),
              QColor(ToQColor(s_crCaption)).rgb());
}
} // namespace
