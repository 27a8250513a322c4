// The log's windows on the window model with the program's own templates and texts: the
// error log window's list, posted message windows and the boxes.
#include "logwindowstesting.h"
#include "messagepost.h"
#include "winlistbase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each test gets a fresh window model with the log scene built on it. The three raw pointers are
// borrowed from the scene and are valid as long as the scene lives.
class LogWindows : public testing::Test
{
protected:
    LogWindows()
    {
        m_model.SetInputSource(&m_input);
        m_pMain = m_scene.m_pMain;
        m_pWindows = m_scene.m_pWindows;
        m_pUI = m_scene.m_pUI.get();
    }

    // The expectation inside is not fatal, so a null frame can come back; tests that go on to use
    // the frame assert it first. It also requires the log to be hidden at the call, so calling it
    // twice without hiding the log between fails.
    CErrorLogFrame* ShownLog()
    {
        EXPECT_EQ(m_pUI->ShowLogWindow(true), 0); // it was hidden
        return m_pWindows->GetLogFrame();
    }
    // Reads through the list field, not by window messages, and needs a frame whose view and list
    // already exist.
    static std::vector<std::wstring> Lines(CErrorLogFrame* pFrame)
    {
        std::vector<std::wstring> lines;
        CVXListBoxField* pList = pFrame->GetView()->GetList();
        for (int i = 0; i < pList->GetCount(); ++i)
            lines.push_back(pList->GetItemText(i).Text());
        return lines;
    }
    static std::wstring Line(int i) { return L"line " + std::to_wstring(i); }
    // The posted message windows, oldest first, with their texts.
    std::vector<std::wstring> PostTexts()
    {
        std::vector<std::wstring> texts;
        for (CLogPost const* p : m_pUI->GetPosts())
        {
            // A post that is no CMessagePost gives null here. It then fails the expectation below
            // and adds no text, so the result can be shorter than the list of posts.
            auto const* pPost = dynamic_cast<CMessagePost const*>(p);
            CWnd* pWnd = pPost ? const_cast<CMessagePost*>(pPost)->GetWnd() : nullptr;
            EXPECT_TRUE(pWnd && pWnd->IsWindowVisible());
            if (pWnd)
            {
                EXPECT_EQ(pWnd->GetText(), L"4175");
                texts.push_back(pWnd->GetDlgItem(CMessagePost::eTextId)->GetText());
            }
        }
        return texts;
    }

    CWinModel m_model;
    CScriptedInput m_input;
    // Built from m_model, so it must stay declared after it. Members are destroyed in reverse
    // order, so the scene goes before the model it refers to.
    CLogWindowsScene m_scene{m_model, SRect{0, 0, 900, 700}};
    CWnd* m_pMain;
    CLogWindows* m_pWindows;
    CLogUI* m_pUI;
};
} // namespace

// The lines are added before the log is first shown, so they wait as early lines. Of 150, the
// window takes the last 100, which are 51 to 150.
TEST_F(LogWindows, TheWindowShowsTheLast100EarlyLinesAndKeepsAtMost101)
{
    for (int i = 1; i <= 150; ++i)
        m_pUI->AddLine(CStr(Line(i)));
    CErrorLogFrame* pFrame = ShownLog();
    ASSERT_NE(pFrame, nullptr);
    CWnd* pWnd = pFrame->GetWnd();
    EXPECT_TRUE(pWnd->IsWindowVisible());
    EXPECT_EQ(pWnd->GetText(), L"Error Log");
    EXPECT_EQ(m_model.GetMdiActive(m_pMain->GetHandle()), pWnd->GetHandle());
    SPoint size;
    ASSERT_TRUE(CErrorLogFrame::GetTemplateSize(m_model, size));
    EXPECT_EQ(pWnd->GetClientRect(), (SRect{0, 0, size.m_x, size.m_y}));
    // The early lines were handed over when the window was made; none may stay behind to be shown
    // a second time.
    EXPECT_TRUE(m_pUI->GetEarlyLines().empty());

    std::vector<std::wstring> lines = Lines(pFrame);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), Line(51));
    EXPECT_EQ(lines.back(), Line(150));
    CVXListBoxField* pList = pFrame->GetView()->GetList();
    // 100 lines: the next is simply appended; 101: the two oldest go first.
    m_pUI->AddLine(CStr(Line(151)));
    lines = Lines(pFrame);
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.front(), Line(51));
    m_pUI->AddLine(CStr(Line(152)));
    lines = Lines(pFrame);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), Line(53));
    EXPECT_EQ(lines.back(), Line(152));
    // Index 99 is the last of 100. The window is asked by message and the field by its own method,
    // so the two must agree.
    EXPECT_EQ(pList->GetWnd()->SendMessage(eLbGetCurSel), 99);
    EXPECT_EQ(pList->GetCurSel(), 99);
    // The keys reach the list: Up selects the line before.
    EXPECT_EQ(m_model.GetFocus(), pList->GetWnd()->GetHandle());
    SInputEvent up;
    up.m_eKind = SInputEvent::eKey;
    up.m_uCode = eVkUp;
    m_model.ApplyInput(up);
    // The key's messages are dispatched here, before the selection is read; Up moves it from 99 to
    // 98.
    m_model.PumpMessages();
    EXPECT_EQ(pList->GetCurSel(), 98);
}

TEST_F(LogWindows, TheCloseBoxHidesTheLogAndShowingItAgainShowsTheSameLines)
{
    for (int i = 1; i <= 3; ++i)
        m_pUI->AddLine(CStr(Line(i)));
    CErrorLogFrame* pFrame = ShownLog();
    ASSERT_NE(pFrame, nullptr);
    TWndHandle const h = pFrame->GetWnd()->GetHandle();
    m_model.SendMessage(h, eWmSysCommand, eScClose);
    // The handle must still lead to the same window: the close box hides the frame and does not
    // destroy it. The assertion is fatal because the rest of the test uses pFrame.
    ASSERT_EQ(m_model.FromHandle(h), pFrame->GetWnd());
    EXPECT_FALSE(pFrame->GetWnd()->IsWindowVisible());
    // Added while the log is hidden, this line goes to the existing list and appears as the fourth
    // when the log is shown again.
    m_pUI->AddLine(CStr(Line(4)));
    EXPECT_EQ(ShownLog(), pFrame);
    EXPECT_TRUE(pFrame->GetWnd()->IsWindowVisible());
    EXPECT_EQ(Lines(pFrame), (std::vector<std::wstring>{Line(1), Line(2), Line(3), Line(4)}));
    // A size given by the person reaches the list.
    pFrame->GetWnd()->MoveWindow(SRect{0, 0, 300, 200});
    EXPECT_EQ(pFrame->GetView()->GetList()->GetWnd()->GetRect(),
              pFrame->GetView()->GetWnd()->GetClientRect());
    // The view gets the full 300 by 200 given to the frame, with nothing taken off for a border,
    // and the list in turn fills the view.
    EXPECT_EQ(pFrame->GetView()->GetWnd()->GetRect(), (SRect{0, 0, 300, 200}));
}

TEST_F(LogWindows, PostsOpenWindowsThatLeaveWhenClosed)
{
    // eMsgPostUnique opens one window per text. The second call answers like the first but adds no
    // window, whereas eMsgPost below opens two windows for the same text.
    EXPECT_EQ(m_pUI->Show(CStr(L"Disk full"), eMsgPostUnique, nullptr, true), eAnswerOkYes);
    EXPECT_EQ(m_pUI->Show(CStr(L"Disk full"), eMsgPostUnique, nullptr, true), eAnswerOkYes);
    EXPECT_EQ(PostTexts(), (std::vector<std::wstring>{L"Disk full"}));
    m_pUI->Show(CStr(L"Printed"), eMsgPost, nullptr, false);
    m_pUI->Show(CStr(L"Printed"), eMsgPost, nullptr, true);
    EXPECT_EQ(PostTexts(), (std::vector<std::wstring>{L"Disk full", L"Printed", L"Printed"}));

    EXPECT_TRUE(m_pUI->ReplacePostedText(CStr(L"Disk full"), CStr(L"Disk full (2)")));
    // The call before changed the text, so no post reads "Disk full" any more and there is nothing
    // to replace.
    EXPECT_FALSE(m_pUI->ReplacePostedText(CStr(L"Disk full"), CStr(L"x")));
    EXPECT_EQ(PostTexts(), (std::vector<std::wstring>{L"Disk full (2)", L"Printed", L"Printed"}));

    // OK closes the first; the close box the second.
    auto const post = [&](std::size_t i)
    {
        auto it = m_pUI->GetPosts().begin();
        std::advance(it, i);
        return dynamic_cast<CMessagePost*>(*it)->GetWnd()->GetHandle();
    };
    TWndHandle const hFirst = post(0);
    m_model.SendMessage(hFirst, eWmCommand, eIdOk);
    // Index 0 again: OK has already taken the first post from the list, before any messages are
    // pumped, so the front entry is now the older "Printed".
    TWndHandle const hSecond = post(0);
    m_model.SendMessage(hSecond, eWmClose);
    m_model.PumpMessages();
    EXPECT_EQ(m_model.FromHandle(hFirst), nullptr);
    EXPECT_EQ(m_model.FromHandle(hSecond), nullptr);
    EXPECT_EQ(PostTexts(), (std::vector<std::wstring>{L"Printed"}));
    // The same text may be posted once more now that its window is gone.
    m_pUI->Show(CStr(L"Disk full (2)"), eMsgPostUnique, nullptr, true);
    EXPECT_EQ(PostTexts().size(), 2u);
}

// The responder runs while the outer box is open, so the questions it asks are nested ones. They
// must come back at once with the declining answer of their kind and leave no box in the model's
// record.
TEST_F(LogWindows, AQuestionAskedWhileABoxIsOpenIsDeclinedUnseen)
{
    struct SCase
    {
        int m_iKind;
        int m_iAnswer;
    } const cases[] = {{eMsgAskYesNo, eAnswerNo},
                       {eMsgAskYesNoCancel, eAnswerCancel},
                       {eMsgAskOkCancel, eAnswerCancel},
                       {eMsgShow, eAnswerOkYes}};
    std::vector<int> inner;
    m_model.SetResponder(
        [&](SMessageBoxRequest const&)
        {
            for (SCase const& c : cases)
                inner.push_back(m_pUI->Show(CStr(L"Overwrite?"), c.m_iKind, nullptr, true));
            // This answers the outer box, whose Show turns eIdYes into eAnswerOkYes.
            return int(eIdYes);
        });
    EXPECT_EQ(m_pUI->Show(CStr(L"Delete?"), eMsgAskYesNo, nullptr, true), eAnswerOkYes);
    // Fatal, because the loop below uses the same index for both arrays. Four answers also show
    // that the responder ran once.
    ASSERT_EQ(inner.size(), std::size(cases));
    for (std::size_t i = 0; i < inner.size(); ++i)
        EXPECT_EQ(inner[i], cases[i].m_iAnswer) << cases[i].m_iKind;
    ASSERT_EQ(m_model.GetMessageBoxes().size(), 1u);
    SMessageBoxRequest const& box = m_model.GetMessageBoxes()[0];
    EXPECT_EQ(box.m_hOwner, m_pMain->GetHandle());
    EXPECT_EQ(box.m_sCaption, L"4175");
    EXPECT_EQ(box.m_sText, L"Delete?");
    EXPECT_TRUE(box.IsTopMost());
    // The mask leaves just the button set, so other flags in the type, such as topmost, do not
    // disturb the comparison.
    EXPECT_EQ(box.m_uType & eMbTypeMask, unsigned(eMbYesNo));
}

// The newest line is selected and in view, also for the lines the window takes when it is
// made.
TEST_F(LogWindows, TheNewestLineIsInView)
{
    for (int i = 1; i <= 40; ++i)
        m_pUI->AddLine(CStr(Line(i)));
    CErrorLogFrame* pFrame = ShownLog();
    ASSERT_NE(pFrame, nullptr);
    CWnd* pList = pFrame->GetView()->GetList()->GetWnd();
    ASSERT_NE(pList, nullptr);
    m_model.PumpMessages();
    EXPECT_EQ(pList->SendMessage(eLbGetCurSel), 39);
    int const iTop = static_cast<int>(pList->SendMessage(eLbGetTopIndex));
    // Whole rows that fit, rounded down. With a top index of 30 and 12 rows, 39 - 30 = 9 is below
    // 12, so the last line is in view.
    int const iRows =
        pList->GetClientRect().Height() / static_cast<int>(pList->SendMessage(eLbGetItemHeight));
    // A top index above 0 shows that the list really scrolled. The test therefore relies on a
    // window too low for 40 rows.
    EXPECT_GT(iTop, 0);
    EXPECT_LT(39 - iTop, iRows) << "top " << iTop << ", rows " << iRows;
}
