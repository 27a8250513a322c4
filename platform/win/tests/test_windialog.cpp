/*
 * Makes dialogs from resource templates and checks their controls, the path of the focus, and how
 * keys, clicks and closing end a modal run. Input is scripted before RunModalDialog, which plays
 * it, and a Call event looks at the state while the dialog is still open. CDlgHook ends the dialog
 * with the id of the button pressed, so the result of the run tells which button it was. Where the
 * order of focus matters, it is read from recorded eWmSetFocus messages. A script has to end the
 * dialog itself, or the run stops with eIdAbort when the input is used up.
 */
#include "wintesting.h"

#include <string>
#include <vector>

namespace
{
// Template 500: label "&Name:", edit 101, label "&Sample", edit 102 (tab stop), edit 103
// (hidden), edit 104 (disabled), label 105 "S&ize" without prefix, OK (default), Cancel.
class CDialogTest : public CWinTest
{
protected:
    // The windows go before the test's dialog procedure does.
    ~CDialogTest() override
    {
        // The hook is a member and goes after this body has run, so every dialog that may still
        // call it is destroyed here first.
        while (!m_model.GetTopLevelWindows().empty())
            m_model.DestroyWindow(m_model.GetTopLevelWindows().front());
    }

    // A dialog procedure of the test: ends the dialog on OK and Cancel, notes commands.
    class CDlgHook : public CWndHook
    {
    public:
        TLResult OnMessage(CWnd& wnd, SMessage const& msg, CNextHook const& next) override
        {
            if (msg.m_uMsg == eWmInitDialog)
            {
                // The default set-up runs first, and only its answer is replaced: 1 lets the
                // dialog focus its first tab stop, 0 leaves the focus as it is.
                next(msg);
                return m_fFocusFirst ? 1 : 0;
            }
            // Other notifications and other controls go on to the next handler. Of the commands,
            // only a click from OK or Cancel ends the dialog.
            if (msg.m_uMsg == eWmCommand && HighWord(msg.m_wParam) == eBnClicked &&
                (LowWord(msg.m_wParam) == eIdOk || LowWord(msg.m_wParam) == eIdCancel))
            {
                // The button's id becomes the result of RunModalDialog.
                wnd.GetModel().EndDialog(wnd.GetHandle(), static_cast<int>(LowWord(msg.m_wParam)));
                return 0;
            }
            return next(msg);
        }
        // Has to be changed before the dialog is made, since it is read during eWmInitDialog.
        bool m_fFocusFirst = true;
    };

    int FocusId()
    {
        CWnd* p = m_model.FromHandle(m_model.GetFocus());
        return p ? p->GetDlgCtrlId() : -1;
    }

    CDlgHook m_hook;
};

TEST_F(CDialogTest, TemplateMakesTheControlsInOrder)
{
    TWndHandle const h = m_model.CreateDialogFromTemplate(500, 0, &m_hook);
    CWnd* pDlg = m_model.FromHandle(h);
    ASSERT_NE(pDlg, nullptr);
    EXPECT_EQ(pDlg->GetText(), L"Test dialog");
    EXPECT_FALSE(pDlg->IsWindowVisible()); // the template has no visible style
    std::vector<int> ids;
    for (TWndHandle c : pDlg->GetChildren())
        ids.push_back(m_model.FromHandle(c)->GetDlgCtrlId());
    // The two labels in front of the edits share the id 0xFFFF, so the order shows where they
    // stand. Label 105 has an id of its own.
    EXPECT_EQ(ids, (std::vector<int>{0xFFFF, 101, 0xFFFF, 102, 103, 104, 105, 1, 2}));
    // Dialog units of the 8-point font: x * 6 / 4, y * 13 / 8.
    EXPECT_EQ(pDlg->GetRect(), (SRect{15, 16, 315, 179}));
    // The left edge, 75 pixels, is 50 units: 50 * 6 / 4.
    EXPECT_EQ(pDlg->GetDlgItem(101)->GetRect(), (SRect{75, 8, 225, 28}));
    EXPECT_EQ(pDlg->GetDlgItem(1)->GetText(), L"OK");
    EXPECT_EQ(pDlg->GetDlgItem(101)->GetFont(), pDlg->GetFont());
    EXPECT_EQ(FocusId(), 101); // the first tab stop
    // A template that does not exist gives the handle 0.
    EXPECT_EQ(m_model.CreateDialogFromTemplate(599, 0, &m_hook), 0u);
}

TEST_F(CDialogTest, TabStopsAreVisibleEnabledAndWrap)
{
    // Recording begins before the dialog exists, so the first entry is the focus it sets on 101 at
    // the start.
    CMessageSequence seq(m_model);
    seq.Only({eWmSetFocus});
    // Four Tabs go 102, 1, 2 and round to 101. Two with Shift go back to 2 and 1. Escape then ends
    // the run, and cancels although OK has the focus.
    m_input.Tab().Tab().Tab().Tab().Tab(true).Tab(true).Key(eVkEscape);
    EXPECT_EQ(m_model.RunModalDialog(500, 0, &m_hook), eIdCancel);
    EXPECT_SEQUENCE(seq, {
                             Sent(101, eWmSetFocus),
                             Sent(102, eWmSetFocus), // 103 hidden, 104 disabled
                             Sent(1, eWmSetFocus),
                             Sent(2, eWmSetFocus),
                             Sent(101, eWmSetFocus),
                             Sent(2, eWmSetFocus),
                             Sent(1, eWmSetFocus),
                         });
}

TEST_F(CDialogTest, EnterPressesTheDefaultButtonEscapeCancels)
{
    struct SCase
    {
        SInputEvent::EKind m_eKind;
        // A virtual key for eKey, a control id for eClick, and unused for eClose.
        unsigned int m_uKey;
        int m_iEnd;
    };
    for (SCase const& c :
         {SCase{SInputEvent::eKey, eVkReturn, eIdOk},
          SCase{SInputEvent::eKey, eVkEscape, eIdCancel}, SCase{SInputEvent::eClose, 0, eIdCancel},
          SCase{SInputEvent::eClick, 2, eIdCancel}, SCase{SInputEvent::eClick, 1, eIdOk}})
    {
        // A script of its own for each case, so no input left over from one run can reach the
        // next.
        CScriptedInput input;
        m_model.SetInputSource(&input);
        if (c.m_eKind == SInputEvent::eKey)
            input.Key(c.m_uKey);
        else if (c.m_eKind == SInputEvent::eClose)
            input.Close();
        else
            input.Click(static_cast<int>(c.m_uKey));
        EXPECT_EQ(m_model.RunModalDialog(500, 0, &m_hook), c.m_iEnd) << c.m_uKey;
    }
}

TEST_F(CDialogTest, MnemonicsFocusTheControlAfterTheLabel)
{
    // The lower-case s finds "&Sample", so case does not matter. After the first focus on 101, s
    // gives 102 and N gives 101, while i and q add no entry.
    CMessageSequence seq(m_model);
    seq.Only({eWmSetFocus});
    // "&Sample" gives 102; "S&ize" takes no prefix; no control has "&q".
    m_input.Alt(L's').Alt(L'N').Alt(L'i').Alt(L'q').Key(eVkEscape);
    EXPECT_EQ(m_model.RunModalDialog(500, 0, &m_hook), eIdCancel);
    EXPECT_SEQUENCE(seq, {
                             Sent(101, eWmSetFocus),
                             Sent(102, eWmSetFocus),
                             Sent(101, eWmSetFocus),
                         });
}

TEST_F(CDialogTest, CharactersTypedOnAButtonWorkAsMnemonics)
{
    // The focus goes from 101 to 102 and then to OK. It must be on a button, as an edit would take
    // the n as text.
    m_input.Tab().Tab(); // OK
    m_input.Type(L"n");
    int iFocus = 0;
    // Reads the focus during the run, because the dialog is gone when RunModalDialog returns.
    m_input.Call([&] { iFocus = FocusId(); }).Key(eVkEscape);
    m_model.RunModalDialog(500, 0, &m_hook);
    EXPECT_EQ(iFocus, 101);
}

TEST_F(CDialogTest, ModalRunDisablesTheOwnerAndGivesItBack)
{
    CWnd* pMain = Create(EWndKind::eGeneric, 1, 0);
    bool fOwnerEnabledDuring = true;
    // The only event, and it does not close the dialog, so the run ends for want of input.
    m_input.Call([&] { fOwnerEnabledDuring = pMain->IsEnabled(); });
    EXPECT_EQ(m_model.RunModalDialog(500, pMain->GetHandle(), &m_hook), eIdAbort); // ran out
    EXPECT_FALSE(fOwnerEnabledDuring);
    EXPECT_TRUE(pMain->IsEnabled());
    EXPECT_EQ(m_model.GetFocus(), pMain->GetHandle());
    // Only the owner is left, so the dialog was destroyed even though no button ended it.
    EXPECT_EQ(m_model.GetTopLevelWindows().size(), 1u);
    // A missing template gives -1, and the owner must not stay disabled for a dialog that never
    // opened.
    EXPECT_EQ(m_model.RunModalDialog(599, pMain->GetHandle(), &m_hook), -1);
    EXPECT_TRUE(pMain->IsEnabled());
}

TEST_F(CDialogTest, DialogWithoutControls)
{
    m_input.Key(eVkReturn); // no default button: IDOK anyway
    EXPECT_EQ(m_model.RunModalDialog(501, 0, &m_hook), eIdOk);
}

TEST_F(CDialogTest, FocusSetByTheProgramAtSetUpStays)
{
    // Makes the hook answer 0, as a program does that has placed the focus itself. Nothing here
    // places it, so no window has it afterwards.
    m_hook.m_fFocusFirst = false;
    TWndHandle const h = m_model.CreateDialogFromTemplate(500, 0, &m_hook);
    EXPECT_EQ(m_model.GetFocus(), 0u);
    // The dialog hands the focus on when it gets it.
    m_model.SetFocus(h);
    EXPECT_EQ(FocusId(), 101);
    m_model.SetFocus(m_model.FromHandle(h)->GetDlgItem(102)->GetHandle());
    // A second window takes the focus away, so that giving it back to the dialog shows whether 102
    // was remembered.
    CWnd* pOther = Create(EWndKind::eGeneric, 9, 0);
    m_model.SetFocus(pOther->GetHandle());
    m_model.SetFocus(h);
    EXPECT_EQ(FocusId(), 102); // the control that had it last
}

TEST_F(CDialogTest, ProgramTemplatesOfTheResourceModule)
{
    for (unsigned int uiId : {1259u, 1263u})
    {
        SDialogResource const* p = FindDialogResource(uiId);
        ASSERT_NE(p, nullptr) << uiId;
        std::vector<unsigned int> ids;
        for (unsigned int i = 0; i < p->m_uiItemCount; ++i)
            ids.push_back(p->m_pItems[i].m_uiId);
        EXPECT_EQ(ids, (std::vector<unsigned int>{1007, 1, 2})) << uiId;
        // Item 1 is the OK button by the order checked above. Items hold a text id, and the words
        // come from the string resources.
        EXPECT_STREQ(FindResourceString(p->m_pItems[1].m_uiTextId), L"OK");
    }
    EXPECT_NE(FindMenuResource(128), nullptr); // the main menu
}
} // namespace
