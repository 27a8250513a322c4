// A window with a grid, run twice: once on the model alone with a script, once shown by the
// Qt driver, where QTest clicks a cell, moves down with the arrow and types into the cell.
// The click becomes the model's point events and the keys its key events, so the two
// records are equal; a screenshot shows the in-place editor over its cell.
#include "msgsequence.h"
#include "qpainterdc.h"
#include "qttesting.h"
#include "wingrid.h"
#include "winpaint.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWindow>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int s_iCaption = 22; // the screenshot's caption bar

struct SScene
{
    CWnd* m_pMain = nullptr;
    std::unique_ptr<CGridCtrl> m_pGrid;
    SPoint Middle(int iRow, int iColumn) const
    {
        SRect const r = m_pGrid->GetCellRect(iRow, iColumn);
        SRect const& g = m_pGrid->GetSafeWnd()->GetRect();
        return SPoint{g.m_left + (r.m_left + r.m_right) / 2, g.m_top + (r.m_top + r.m_bottom) / 2};
    }
};

std::unique_ptr<SScene> MakeScene(CWinModel& model)
{
    auto p = std::make_unique<SScene>();
    SCreateParams main;
    main.m_uStyle = eWsPopup | eWsCaption | eWsVisible;
    main.m_sText = L"Gases";
    main.m_rect = SRect{0, 0, 300, 150};
    p->m_pMain = model.CreateWindow(main);
    p->m_pGrid = std::make_unique<CGridCtrl>(4, 3, 1, 1);
    CGridCtrl& grid = *p->m_pGrid;
    grid.Create(model, p->m_pMain->GetHandle(), 10, SRect{10, 10, 290, 140});
    grid.SetColumnWidth(0, 30);
    grid.SetItemText(0, 1, L"Name");
    grid.SetItemText(0, 2, L"Volume");
    wchar_t const* const apszRows[3][2] = {
        {L"Argon", L"12"}, {L"Helium", L"7"}, {L"Nitrogen", L"300"}};
    for (int r = 1; r < 4; ++r)
    {
        grid.SetItemText(r, 0, std::to_wstring(r));
        grid.SetItemText(r, 1, apszRows[r - 1][0]);
        grid.SetItemText(r, 2, apszRows[r - 1][1]);
    }
    return p;
}

// One thing a person does: a click at a point of the main window's client area, or a key
// or a character for the window with the focus.
struct SAction
{
    SPoint m_pt{-1, -1};
    unsigned int m_uKey = 0;
    wchar_t m_cChar = 0;
    char const* m_pszShot = nullptr; // a screenshot before the action
};

std::vector<std::function<SAction(SScene const&)>> Steps()
{
    return {
        [](SScene const& s) { return SAction{.m_pt = s.Middle(1, 2)}; },
        [](SScene const&) { return SAction{.m_uKey = eVkDown}; },
        [](SScene const&) { return SAction{.m_cChar = L'9'}; },
        [](SScene const&) { return SAction{.m_cChar = L'5'}; },
        [](SScene const&) { return SAction{.m_uKey = eVkReturn, .m_pszShot = "grid.png"}; },
        [](SScene const&) { return SAction{.m_uKey = eVkF2}; },
        [](SScene const&) { return SAction{.m_uKey = eVkEscape}; },
    };
}

void Script(CScriptedInput& input, SScene const& s, SAction const& a)
{
    if (a.m_pt.m_x >= 0)
        input.ClickAt(a.m_pt, s.m_pMain->GetHandle());
    else if (a.m_uKey)
        input.Key(a.m_uKey);
    else
        input.Type(std::wstring(1, a.m_cChar));
}

void Perform(SScene const& s, SAction const& a)
{
    QWidget* pClient = QtDriver().ClientWidget(s.m_pMain->GetHandle());
    ASSERT_NE(pClient, nullptr);
    if (a.m_pt.m_x >= 0)
    {
        QWidget* pTop = pClient->window();
        QTest::mouseClick(pTop->windowHandle(), Qt::LeftButton, {},
                          pClient->mapTo(pTop, QPoint(a.m_pt.m_x, a.m_pt.m_y)));
        return;
    }
    QWidget* pFocus = QApplication::focusWidget();
    ASSERT_NE(pFocus, nullptr);
    if (a.m_uKey)
    {
        Qt::Key const eKey = a.m_uKey == eVkDown     ? Qt::Key_Down
                             : a.m_uKey == eVkReturn ? Qt::Key_Return
                             : a.m_uKey == eVkF2     ? Qt::Key_F2
                                                     : Qt::Key_Escape;
        QTest::keyClick(pFocus, eKey);
    }
    else
        QTest::keyClick(pFocus, static_cast<char>(a.m_cChar));
}

// Mouse messages carry points: compared in full; elsewhere lParams hold the run's pointers.
std::vector<SSeqEntry> Comparable(std::vector<SSeqEntry> entries)
{
    std::set<std::string> const points = {MessageName(eWmLButtonDown), MessageName(eWmLButtonUp)};
    for (SSeqEntry& e : entries)
        e.m_iFlags |= points.count(e.m_sWhat) ? eParams : eWParam;
    return entries;
}

void ExpectDone(SScene const& s)
{
    CGridCtrl const& grid = *s.m_pGrid;
    EXPECT_EQ(grid.GetItemText(2, 2), L"95");
    EXPECT_EQ(grid.GetFocusCell(), (SCellId{2, 2}));
    EXPECT_FALSE(grid.IsEditing());
}

TEST(QtGrid, APersonsClickAndKeysGiveTheSameMessagesAsTheScript)
{
    auto const steps = Steps();
    std::vector<SSeqEntry> scriptedRecord;
    {
        CWinModel model;
        CScriptedInput input;
        model.SetInputSource(&input);
        auto const s = MakeScene(model);
        CMessageSequence seq(model);
        seq.Except({eWmReflect + eWmCtlColor});
        EXPECT_TRUE(RunScriptedSteps(model, input, steps.size(),
                                     [&](std::size_t i) { Script(input, *s, steps[i](*s)); }));
        scriptedRecord = seq.Entries();
        ExpectDone(*s);
    }
    ASSERT_FALSE(scriptedRecord.empty());

    std::string const sDir = VTR_SCREENSHOT_DIR;
    std::filesystem::create_directories(sDir);
    QImage shot;
    SRect rEditor;
    CWinModel model;
    CQtAttachment attachment(model);
    auto const s = MakeScene(model);
    CMessageSequence seq(model);
    seq.Except({eWmReflect + eWmCtlColor});
    QtSystem().WhenWaiting(
        [&] { ASSERT_TRUE(QtSystem().WaitUntilExposed(s->m_pMain->GetHandle(), 5000)); });
    for (auto const& step : steps)
        QtSystem().WhenWaiting(
            [&]
            {
                SAction const a = step(*s);
                if (a.m_pszShot)
                {
                    shot = QtDriver().Screenshot(s->m_pMain->GetHandle());
                    if (CWnd* p = model.FromHandle(s->m_pGrid->GetInPlaceWnd()))
                        rEditor = p->GetRect();
                    EXPECT_TRUE(QtSystem().SaveScreenshot(s->m_pMain->GetHandle(),
                                                          sDir + "/" + a.m_pszShot));
                }
                Perform(*s, a);
            });
    EXPECT_TRUE(RunUntilWaitingIsDone(model));
    EXPECT_TRUE(seq.Matches(Comparable(scriptedRecord)));
    ExpectDone(*s);

    // The shot shows the headings raised in the face colour, and the editor (white, with
    // the caret after "95") over the cell below the one clicked.
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(300, s_iCaption + 150));
    SPoint const ptHeading = s->Middle(0, 2);
    EXPECT_EQ(shot.pixel(ptHeading.m_x, s_iCaption + ptHeading.m_y - 6),
              QColor(ToQColor(s_crButtonFace)).rgb());
    SRect const rCell = s->m_pGrid->GetCellRect(2, 2);
    EXPECT_EQ(rEditor, rCell);
    SRect const& rGrid = s->m_pGrid->GetSafeWnd()->GetRect();
    EXPECT_EQ(
        shot.pixel(rGrid.m_left + rCell.m_right - 4, s_iCaption + rGrid.m_top + rCell.m_top + 4),
        qRgb(255, 255, 255));
}
} // namespace
