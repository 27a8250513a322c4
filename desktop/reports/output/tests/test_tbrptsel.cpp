// The report window's selection bar on the window model: its list follows the model, Delete
// asks before types go, Show and Hide rebuild the tabs, the close button keeps to the
// bottom edge, and a provisional report can be neither saved nor printed from it.
#include "defaults.h"
#include "reportframe.h"
#include "reportwindowtesting.h"
#include "tbrptsel.h"
#include "tempdir.h"
#include "winlistbase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
namespace fs = std::filesystem;

// Runs each test on the window model and scripted input of the base fixture, with the settings
// file moved into a temporary folder so that the user's own is left alone.
class CSelBarTest : public CProgramWindowTest
{
protected:
    CSelBarTest()
    {
        m_savedSettings = CDefaults::Instance().m_SettingsFile;
        CDefaults::Instance().m_SettingsFile = CFileSpec(CStr((m_dir / "4175.INI").wstring()));
    }
    ~CSelBarTest() override
    {
        // The windows go while the settings path still points into the temporary folder; the saved
        // path returns only after them.
        for (TWndHandle h : std::vector<TWndHandle>(m_model.GetTopLevelWindows()))
            m_model.DestroyWindow(h);
        CDefaults::Instance().m_SettingsFile = m_savedSettings;
    }

    // A screen report window of the named types.
    CReportFrame* Show(std::vector<std::wstring> const& names, bool fProvisional = false)
    {
        // Each call replaces the report, so m_pReport is the model of the window shown last, which
        // is the one a test may compare with its frame.
        m_pReport = std::make_shared<CReportModel>();
        for (std::wstring const& s : names)
            m_pReport->AddReportType(CStr(s));
        // Set before the frame is created, so the bar is built with the report already
        // provisional.
        if (fProvisional)
            m_pReport->SetPreliminary();
        // The test never deletes the frame; it is taken down through its window, by a close, a
        // DestroyWindow or the fixture's destructor.
        auto* pFrame = new CReportFrame;
        if (!pFrame->CreateForModel(nullptr, m_pReport, CReportDest::eDestScreen))
            return nullptr;
        pFrame->ShowFrame();
        m_model.PumpMessages();
        return pFrame;
    }
    CWnd* Bar(CReportFrame& frame) const
    {
        // Null for a frame without a bar, which is how a printed report's frame looks.
        return frame.GetSelBar() ? frame.GetSelBar()->GetSafeWnd() : nullptr;
    }
    CWnd* List(CReportFrame& frame) const
    {
        CWnd* pBar = Bar(frame);
        return pBar ? pBar->GetDlgItem(CTBRptSel::eListId) : nullptr;
    }
    std::vector<std::wstring> Rows(CReportFrame& frame) const { return ListViewTexts(List(frame)); }
    void Select(CReportFrame& frame, std::vector<int> const& rows)
    {
        CWnd* pList = List(frame);
        ASSERT_NE(pList, nullptr);
        SLvItem item;
        item.m_uStateMask = eLvisSelected;
        // Item -1 addresses all rows at once. With the selected bit in the mask but not yet in the
        // state, this clears the old selection, so {0, 2} leaves exactly those two rows chosen.
        pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(-1),
                           reinterpret_cast<TLParam>(&item));
        item.m_uState = eLvisSelected;
        for (int i : rows)
            pList->SendMessage(eLvmSetItemState, static_cast<TWParam>(i),
                               reinterpret_cast<TLParam>(&item));
    }
    static void Press(CWnd& bar, int iId)
    {
        CWnd* pButton = bar.GetDlgItem(iId);
        ASSERT_NE(pButton, nullptr);
        // The command goes straight to the bar as the button's click notification, with the
        // identifier in the low word and the code in the high one. No mouse is involved, so the
        // button's enabled state is not tested here.
        bar.SendMessage(eWmCommand, MakeWParam(static_cast<unsigned>(iId), eBnClicked),
                        static_cast<TLParam>(pButton->GetHandle()));
    }
    std::vector<std::wstring> TabNames(CReportFrame& frame) const
    {
        std::vector<std::wstring> names;
        CRptTabCtrl& tabs = frame.GetView()->GetTabCtrl();
        // Each tab carries the pointer to its report type as its parameter, and the names are read
        // through that. A tab without one is left out of the result.
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            if (auto* pType = reinterpret_cast<CReportTypeData*>(tabs.GetParamAt(i)))
                names.push_back(pType->GetName().Text());
        return names;
    }

    CTempDir m_temp;
    // Initialised from m_temp, so it has to be declared after it.
    fs::path const m_dir = m_temp.Path();
    CFileSpec m_savedSettings;
    std::shared_ptr<CReportModel> m_pReport;
};

TEST_F(CSelBarTest, TheListFollowsTheModelAndSaveAsNeedsARow)
{
    CReportFrame* pEmpty = Show({});
    ASSERT_NE(pEmpty, nullptr);
    ASSERT_NE(Bar(*pEmpty), nullptr);
    EXPECT_TRUE(Rows(*pEmpty).empty());
    // Saving needs a row to work on, while printing stays available even for an empty list.
    EXPECT_FALSE(Bar(*pEmpty)->GetDlgItem(CTBRptSel::eSaveAsButton)->IsEnabled());
    EXPECT_TRUE(Bar(*pEmpty)->GetDlgItem(CTBRptSel::ePrintButton)->IsEnabled());

    CReportFrame* pFrame = Show({L"Summary", L"Isotherm plot with a long name"});
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(Rows(*pFrame),
              (std::vector<std::wstring>{L"Summary", L"Isotherm plot with a long name"}));
    CWnd* pList = List(*pFrame);
    int const iWidest = m_model.MeasureText(pList->GetFont(), L"Isotherm plot with a long name");
    // The first column fits the widest name plus 10 pixels, measured in the list's own font; the
    // second has no width and so stays out of sight.
    EXPECT_EQ(pList->SendMessage(eLvmGetColumnWidth, 0), iWidest + 10);
    EXPECT_EQ(pList->SendMessage(eLvmGetColumnWidth, 1), 0);
    EXPECT_TRUE(Bar(*pFrame)->GetDlgItem(CTBRptSel::eSaveAsButton)->IsEnabled());

    // The bar stands along the right edge; the view reaches 3 pixels under it.
    SRect const client = pFrame->GetSafeWnd()->GetClientRect();
    SRect const bar = Bar(*pFrame)->GetRect();
    EXPECT_EQ(bar.m_right, client.m_right);
    EXPECT_EQ(bar.Height(), client.Height());
    EXPECT_EQ(pFrame->GetView()->GetSafeWnd()->GetRect().m_right, bar.m_left + 3);
}

TEST_F(CSelBarTest, DeleteAsksFirstAndOnlyWithRowsChosen)
{
    enum class EWay
    {
        eButton,
        eKey
    };
    struct SCase
    {
        char const* m_pszWhat;
        std::vector<int> m_rows;
        EWay m_eWay;
        int m_iAnswer; // 0: no question expected
        std::vector<std::wstring> m_after;
    } const cases[] = {
        {"nothing chosen", {}, EWay::eButton, 0, {L"A", L"B", L"C"}},
        {"nothing chosen, Delete key", {}, EWay::eKey, 0, {L"A", L"B", L"C"}},
        {"two rows, OK", {0, 2}, EWay::eButton, eIdOk, {L"B"}},
        {"two rows, Delete key, OK", {0, 2}, EWay::eKey, eIdOk, {L"B"}},
        {"one row, Cancel", {1}, EWay::eButton, eIdCancel, {L"A", L"B", L"C"}},
    };
    for (SCase const& c : cases)
    {
        SCOPED_TRACE(c.m_pszWhat);
        // A new report and window for each case, since a confirmed deletion changes the model
        // itself.
        CReportFrame* pFrame = Show({L"A", L"B", L"C"});
        ASSERT_NE(pFrame, nullptr);
        Select(*pFrame, c.m_rows);
        std::wstring sAsked;
        // Queued before the press, because the question is modal and holds the press until it is
        // answered. The title of the active window shows later which question was asked.
        m_input.Call(
            [&]
            {
                CWnd* p = m_model.FromHandle(m_model.GetActiveWindow());
                sAsked = p ? p->GetText() : L"";
            });
        // Cases that expect no question queue Cancel, so one that came up anyway would be
        // dismissed without deleting.
        m_input.Click(c.m_iAnswer == eIdOk ? eIdOk : eIdCancel);
        if (c.m_eWay == EWay::eButton)
            Press(*Bar(*pFrame), CTBRptSel::eDeleteButton);
        else
        {
            m_model.SetFocus(List(*pFrame)->GetHandle());
            List(*pFrame)->SendMessage(eWmKeyDown, eVkDelete);
        }
        if (c.m_iAnswer == 0)
        {
            // Both queued steps, the call and the click, must still be waiting, which shows that
            // nothing modal ran. The script is then cleared so that the leftovers cannot answer
            // the next case.
            EXPECT_EQ(m_input.Remaining(), 2u) << "no question";
            m_input = CScriptedInput();
        }
        else
        {
            EXPECT_EQ(sAsked, L"Delete Reports");
            EXPECT_EQ(m_input.Remaining(), 0u);
        }
        // The list, the tabs and the model must agree after the answer: rows 0 and 2 deleted from
        // A, B, C leave only B in all three.
        EXPECT_EQ(Rows(*pFrame), c.m_after);
        EXPECT_EQ(TabNames(*pFrame), c.m_after);
        EXPECT_EQ(static_cast<int>(m_pReport->GetReportTypes().size()),
                  static_cast<int>(c.m_after.size()));
        m_model.DestroyWindow(pFrame->GetSafeHwnd());
    }
}

TEST_F(CSelBarTest, HideAndShowRebuildTheTabs)
{
    CReportFrame* pFrame = Show({L"A", L"B", L"C"});
    ASSERT_NE(pFrame, nullptr);
    CWnd& bar = *Bar(*pFrame);
    // Hiding rows 0 and 1 takes away the tabs A and B but leaves the types in the model, so they
    // can be shown again from the list.
    Select(*pFrame, {0, 1});
    Press(bar, CTBRptSel::eHideButton);
    EXPECT_EQ(TabNames(*pFrame), (std::vector<std::wstring>{L"C"}));
    EXPECT_EQ(Rows(*pFrame), (std::vector<std::wstring>{L"A", L"B", L"C"})) << "the list keeps all";

    Select(*pFrame, {1});
    Press(bar, CTBRptSel::eShowButton);
    // B comes back before C, so the tabs keep the model's order and not the order in which they
    // were shown. The type just shown is also the one on display.
    EXPECT_EQ(TabNames(*pFrame), (std::vector<std::wstring>{L"B", L"C"}));
    EXPECT_EQ(pFrame->GetView()->GetDisplayedType(), pFrame->TypeAt(1));

    // A double click in the list shows the chosen rows, the first one's tab on display.
    Select(*pFrame, {0, 2});
    // The double click is given to the bar as the notification the list would send, without any
    // mouse input.
    SNmHdr hdr;
    hdr.m_hWndFrom = List(*pFrame)->GetHandle();
    hdr.m_uIdFrom = CTBRptSel::eListId;
    hdr.m_iCode = eNmDblClk;
    bar.SendMessage(eWmNotify, CTBRptSel::eListId, reinterpret_cast<TLParam>(&hdr));
    // Rows 0 and 2 were chosen, yet B keeps its tab: showing adds the chosen types and hides none
    // of the others.
    EXPECT_EQ(TabNames(*pFrame), (std::vector<std::wstring>{L"A", L"B", L"C"}));
    EXPECT_EQ(pFrame->GetView()->GetDisplayedType(), pFrame->TypeAt(0));
}

TEST_F(CSelBarTest, TheCloseButtonKeepsToTheBottomWhenThereIsRoom)
{
    CReportFrame* pFrame = Show({L"A"});
    ASSERT_NE(pFrame, nullptr);
    CWnd& bar = *Bar(*pFrame);
    CWnd& close = *bar.GetDlgItem(CTBRptSel::eCloseButton);
    SRect const styles = bar.GetDlgItem(CTBRptSel::eStylesButton)->GetRect();
    SRect const rc = close.GetRect();
    // The least height at which the close button is still moved: two button heights below the
    // Styles button. With a bottom of 200 and a height of 24 that would be 248.
    int const iLowest = styles.m_bottom + 2 * styles.Height();

    SRect frameRect = pFrame->GetSafeWnd()->GetRect();
    // Tries ample room and then the exact limit, which still counts as enough.
    for (int cy : {iLowest + 200, iLowest})
    {
        SCOPED_TRACE(cy);
        pFrame->GetSafeWnd()->MoveWindow(
            {frameRect.m_left, frameRect.m_top, frameRect.m_right, frameRect.m_top + cy});
        EXPECT_EQ(bar.GetRect().Height(), cy);
        // The button keeps its size and its left and right edges; only its bottom moves, to 8
        // pixels above the bar's. A bar 400 high would put it at 392.
        EXPECT_EQ(close.GetRect(), (SRect{rc.m_left, cy - 8 - rc.Height(), rc.m_right, cy - 8}));
    }
    SRect const before = close.GetRect();
    // One pixel under the limit, where the button must stay at the place the last move gave it.
    pFrame->GetSafeWnd()->MoveWindow(
        {frameRect.m_left, frameRect.m_top, frameRect.m_right, frameRect.m_top + iLowest - 1});
    EXPECT_EQ(close.GetRect(), before) << "too low: left alone";
}

// The preview button opens the print preview of every type through the frame.
TEST_F(CSelBarTest, ThePreviewButtonOpensThePrintPreview)
{
    CReportFrame* pFrame = Show({L"A", L"B"});
    ASSERT_NE(pFrame, nullptr);
    ASSERT_NE(Bar(*pFrame), nullptr);
    Press(*Bar(*pFrame), CTBRptSel::ePreviewButton);
    m_model.PumpMessages();
    CPreviewWnd* pPreview = pFrame->GetView()->GetPreview();
    ASSERT_NE(pPreview, nullptr);
    // Both types go into the preview, whichever tab is displayed, and each of these empty ones
    // takes one page.
    EXPECT_EQ(pPreview->GetPageCount(), 2);
    pPreview->Close();
}

TEST_F(CSelBarTest, AProvisionalReportCanBeNeitherSavedNorPrinted)
{
    CReportFrame* pFrame = Show({L"A"}, true);
    ASSERT_NE(pFrame, nullptr);
    EXPECT_FALSE(Bar(*pFrame)->GetDlgItem(CTBRptSel::eSaveAsButton)->IsEnabled());
    EXPECT_FALSE(Bar(*pFrame)->GetDlgItem(CTBRptSel::ePrintButton)->IsEnabled());
    EXPECT_FALSE(Bar(*pFrame)->GetDlgItem(CTBRptSel::ePreviewButton)->IsEnabled());
    // Only saving, printing and previewing are barred; choosing the visible types still works.
    EXPECT_TRUE(Bar(*pFrame)->GetDlgItem(CTBRptSel::eShowButton)->IsEnabled());
}

TEST_F(CSelBarTest, CloseButtonClosesTheWindowAndOnlyScreenReportsHaveABar)
{
    CReportFrame* pFrame = Show({L"A"});
    ASSERT_NE(pFrame, nullptr);
    // Kept apart from the frame, because after the close only the handle can still be looked up in
    // the model.
    TWndHandle const h = pFrame->GetSafeHwnd();
    Press(*Bar(*pFrame), CTBRptSel::eCloseButton);
    EXPECT_NE(m_model.FromHandle(h), nullptr) << "posted, not yet";
    m_model.PumpMessages();
    EXPECT_EQ(m_model.FromHandle(h), nullptr);

    // Built by hand, since Show makes screen reports only.
    auto pModel = std::make_shared<CReportModel>();
    pModel->AddReportType(CStr(L"A"));
    auto* pPrinted = new CReportFrame;
    ASSERT_TRUE(pPrinted->CreateForModel(nullptr, pModel, CReportDest::eDestPrinter));
    EXPECT_EQ(pPrinted->GetSelBar(), nullptr);
}
} // namespace
