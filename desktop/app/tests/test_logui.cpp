// How the log's messages reach the screen, on a window layer of the test's own that notes
// what it is asked to show.
#include "logger.h"
#include "logui.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class CFakePost : public CLogPost
{
public:
    explicit CFakePost(CStr const& sText) : m_sText(sText) {}
    CStr const& GetText() const override { return m_sText; }
    void SetText(CStr const& sText) override { m_sText = sText; }

private:
    CStr m_sText;
};

// Notes what CLogUI asks of its window layer and answers from public fields: a test sets the
// outcome (the button pressed, whether a box can be shown, whether the log window can be made)
// before a call and reads the notes after it.
class CFakeWindows : public CLogUIWindows
{
public:
    CWnd* GetMainWindow() override { return m_pMain; }
    bool IsMainWindowMinimised() override { return m_fMinimised; }
    void RestoreMainWindow() override
    {
        m_fMinimised = false;
        ++m_iRestores;
    }
    void OpenPost(CLogUI& rOwner, CStr const& sText, bool) override
    {
        // The post is owned here and rOwner gets only a raw pointer, so taking a post off the
        // CLogUI list does not destroy it and the indexes in m_vpPosts stay as they are.
        m_vpPosts.push_back(std::make_unique<CFakePost>(sText));
        rOwner.AddPost(m_vpPosts.back().get());
    }
    bool MessageBox(CWnd*, CStr const& sText, EBoxKind eKind, EBoxAnswer& eAnswer) override
    {
        m_vsBoxes.push_back(sText.Text());
        m_veKinds.push_back(eKind);
        // Runs after the box is noted and before it is answered, so a test can call Show again
        // while the first box is still open.
        if (m_fnWhileOpen)
            m_fnWhileOpen();
        // The button is filled in even when m_fCanShow is false; the return value alone tells the
        // caller that nobody saw the box.
        eAnswer = m_eAnswer;
        return m_fCanShow;
    }
    int CreateLogWindow() override
    {
        // A failed creation leaves m_fLogWindow false, so HasLogWindow agrees with the -1
        // returned.
        m_fLogWindow = m_fCanCreate;
        return m_fCanCreate ? 0 : -1;
    }
    bool HasLogWindow() override { return m_fLogWindow; }
    int ShowLogWindow(bool fShow) override
    {
        m_fShown = fShow;
        return 1;
    }
    void AddLogLine(CStr const& sLine) override { m_vsLines.push_back(sLine.Text()); }
    void CloseAll() override {}

    CWnd* m_pMain = reinterpret_cast<CWnd*>(this); // only compared, never used
    bool m_fMinimised = false;
    int m_iRestores = 0;
    std::vector<std::unique_ptr<CFakePost>> m_vpPosts;
    std::vector<std::wstring> m_vsBoxes;
    std::vector<EBoxKind> m_veKinds;
    std::function<void()> m_fnWhileOpen;
    EBoxAnswer m_eAnswer = eBoxOk;
    bool m_fCanShow = true;
    bool m_fCanCreate = true;
    bool m_fLogWindow = false;
    bool m_fShown = false;
    std::vector<std::wstring> m_vsLines;
};

class LogUIWindows : public ::testing::Test
{
protected:
    LogUIWindows()
    {
        auto p = std::make_unique<CFakeWindows>();
        // The raw pointer has to be taken before std::move empties p. From then on the fake
        // belongs to the CLogUI side, so m_pWindows is for use only while m_pUI lives.
        m_pWindows = p.get();
        m_pUI = std::make_unique<CLogUI>(CFileSpec(L"/x/4175.LOG"), CFileSpec(L"/x/4175.INI"),
                                         std::move(p));
    }
    int Show(wchar_t const* psz, int iKind) { return m_pUI->Show(CStr(psz), iKind, nullptr, true); }

    CFakeWindows* m_pWindows;
    std::unique_ptr<CLogUI> m_pUI;
};
} // namespace

TEST_F(LogUIWindows, BoxesAnswerByKindAndButton)
{
    using W = CLogUIWindows;
    // Each row gives the message kind, the button pressed, the box expected and the answer
    // expected. Ok and Yes both come back as eAnswerOkYes, and the kind 99 gets the same warning
    // box as eMsgShow.
    struct SCase
    {
        int m_iKind;
        W::EBoxAnswer m_eButton;
        W::EBoxKind m_eBox;
        int m_iAnswer;
    } const cases[] = {
        {eMsgShow, W::eBoxOk, W::eBoxWarning, eAnswerOkYes},
        {eMsgAskYesNo, W::eBoxYes, W::eBoxYesNo, eAnswerOkYes},
        {eMsgAskYesNo, W::eBoxNo, W::eBoxYesNo, eAnswerNo},
        {eMsgAskYesNoCancel, W::eBoxCancel, W::eBoxYesNoCancel, eAnswerCancel},
        {eMsgAskOkCancel, W::eBoxCancel, W::eBoxOkCancel, eAnswerCancel},
        {eMsgAskOkCancel, W::eBoxOk, W::eBoxOkCancel, eAnswerOkYes},
        {99, W::eBoxOk, W::eBoxWarning, eAnswerOkYes},
    };
    for (SCase const& c : cases)
    {
        m_pWindows->m_eAnswer = c.m_eButton;
        EXPECT_EQ(Show(L"text", c.m_iKind), c.m_iAnswer) << c.m_iKind;
        EXPECT_EQ(m_pWindows->m_veKinds.back(), c.m_eBox) << c.m_iKind;
    }
    EXPECT_EQ(Show(L"log only", eMsgLog), eAnswerOkYes);
    // The eMsgLog call opened no box, so the count is still one per table row, seven.
    EXPECT_EQ(m_pWindows->m_vsBoxes.size(), std::size(cases));
}

// A question that nobody sees (a box is open already, no window can own it, no main
// window) is declined; a warning or post that cannot be shown answers 0.
TEST_F(LogUIWindows, AQuestionThatCannotBeShownIsDeclined)
{
    std::vector<int> viInner;
    m_pWindows->m_fnWhileOpen = [&]
    {
        m_pWindows->m_fnWhileOpen = nullptr;
        for (int iKind : {eMsgAskYesNo, eMsgAskYesNoCancel, eMsgAskOkCancel, eMsgShow})
            viInner.push_back(Show(L"inner", iKind));
    };
    EXPECT_EQ(Show(L"outer", eMsgShow), eAnswerOkYes);
    // The answers follow the order of the kinds in the loop: No where there is no cancel button,
    // Cancel for the two kinds that have one, and the ordinary answer for the plain message, which
    // asks nothing.
    EXPECT_EQ(viInner, (std::vector<int>{eAnswerNo, eAnswerCancel, eAnswerCancel, eAnswerOkYes}));
    // The inner messages were turned away before MessageBox was called, so only the outer text is
    // noted.
    EXPECT_EQ(m_pWindows->m_vsBoxes, std::vector<std::wstring>{L"outer"});

    m_pWindows->m_fCanShow = false;
    // The fake still offers eBoxOk here, so eAnswerNo can only come from the false return of
    // MessageBox.
    EXPECT_EQ(Show(L"owned by nobody", eMsgAskYesNo), eAnswerNo);
    m_pWindows->m_pMain = nullptr;
    EXPECT_EQ(Show(L"no main window", eMsgAskOkCancel), eAnswerCancel);
    EXPECT_EQ(Show(L"no main window", eMsgPost), eAnswerOkYes);
    EXPECT_TRUE(m_pWindows->m_vpPosts.empty());
}

TEST_F(LogUIWindows, PostUniqueOpensOneWindowPostOpensOneEachAndTheTextCanBeReplaced)
{
    m_pWindows->m_fMinimised = true;
    Show(L"busy", eMsgPostUnique);
    Show(L"busy", eMsgPostUnique);
    EXPECT_EQ(m_pUI->GetPosts().size(), 1u);
    // RestoreMainWindow clears m_fMinimised, so the second message finds the window restored and
    // the count stays at 1.
    EXPECT_EQ(m_pWindows->m_iRestores, 1) << "the main window comes back for a message";
    Show(L"done", eMsgPost);
    Show(L"done", eMsgPost);
    // A plain eMsgPost does not look for an equal text: one "busy" and two "done" make three.
    EXPECT_EQ(m_pUI->GetPosts().size(), 3u);

    EXPECT_TRUE(m_pUI->ReplacePostedText(CStr(L"busy"), CStr(L"busy: 50 %")));
    EXPECT_EQ(m_pWindows->m_vpPosts[0]->GetText().Text(), L"busy: 50 %");
    // The only "busy" now reads "busy: 50 %", and a text that merely begins with the one sought
    // does not match.
    EXPECT_FALSE(m_pUI->ReplacePostedText(CStr(L"busy"), CStr(L"x")));
    // A closed window leaves the list; the same text may be posted again.
    m_pUI->RemovePost(m_pWindows->m_vpPosts[0].get());
    Show(L"busy: 50 %", eMsgPostUnique);
    // The removal left the two "done" posts, and the new one makes three again.
    EXPECT_EQ(m_pUI->GetPosts().size(), 3u);
}

TEST_F(LogUIWindows, TheLogWindowTakesTheEarlyLinesWhenItIsMade)
{
    m_pWindows->m_fCanCreate = false;
    for (int i = 0; i < 150; ++i)
        m_pUI->AddLine(CStr(std::to_wstring(i).c_str()));
    // The failed creation is passed on as -1, and the early lines must not be dropped by it.
    EXPECT_EQ(m_pUI->ShowLogWindow(true), -1);
    EXPECT_EQ(m_pUI->GetEarlyLines().size(), 100u) << "kept for the next attempt";

    m_pWindows->m_fCanCreate = true;
    EXPECT_EQ(m_pUI->ShowLogWindow(true), 1);
    EXPECT_TRUE(m_pWindows->m_fShown);
    ASSERT_EQ(m_pWindows->m_vsLines.size(), 100u);
    // Lines "0" to "149" were added but only the newest 100 are kept, so the oldest left is 150 -
    // 100 = "50".
    EXPECT_EQ(m_pWindows->m_vsLines.front(), L"50");
    EXPECT_TRUE(m_pUI->GetEarlyLines().empty());
    m_pUI->AddLine(CStr(L"later"));
    // With the window made, a line goes straight to it and not to the early lines.
    EXPECT_EQ(m_pWindows->m_vsLines.back(), L"later");
    EXPECT_EQ(m_pUI->ShowLogWindow(false), 1);
    EXPECT_FALSE(m_pWindows->m_fShown);
}
