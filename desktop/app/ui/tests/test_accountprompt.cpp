// The credential prompt on the window model with the program's own template, checked
// through a PAM service of the test's own: attempts, refusals and their messages, the
// signed-in person's confirmation and the file subsystem's developer flag.
#include "accountprompt.h"
#include "appmainwnd.h"
#include "dialogfont.h"
#include "filesubsystem.h"
#include "mainframe.h"
#include "windc.h"
#include "winpaint.h"

#include "../../tests/accountstesting.h"

namespace
{
// Drives the modal credential prompt from a script and checks what it showed, returned and
// reported. A test queues its keystrokes and callbacks in m_input first, because PromptCredentials
// and ConfirmUser return only once the dialog has ended; the dialog's loop then plays the script.
// Callbacks run while the prompt is open and copy its texts into m_prefilled and m_errors, which
// are compared after the call together with the messages in m_shown. The last test needs no window
// and checks how an entered name is split into domain and user.
class CredentialPrompt : public ::testing::Test, public CAccountsGround
{
protected:
    CredentialPrompt()
    {
        m_model.SetInputSource(&m_input);
        m_pMain = CreateMainFrame(m_model, SRect{0, 0, 900, 700});
        SetAppMainWnd(m_pMain);
    }
    ~CredentialPrompt() override
    {
        // The destructor body runs before the members go, so the main window pointer is cleared
        // while m_model still exists.
        SetAppMainWnd(nullptr);
        ReleaseFonts();
    }

    // Recognises the prompt as the top-level window that has a password field, then looks up the
    // wanted control in it. Gives null when no prompt is open, so it is of use only from a
    // callback in the script.
    CWnd* Control(int iControlId) const
    {
        for (TWndHandle h : m_model.GetTopLevelWindows())
            if (CWnd* p = m_model.FromHandle(h);
                p && p->GetDlgItem(CCredentialPromptDlg::ePasswordId))
                return p->GetDlgItem(iControlId);
        return nullptr;
    }
    // One attempt: the user field replaced when sUser is given, the password typed, Enter.
    void Attempt(std::wstring const& sPassword, wchar_t const* pszUser = nullptr)
    {
        // Runs before this attempt types anything, so entry i of both vectors shows what attempt i
        // - 1 left in the dialog.
        m_input.Call(
            [this, pszUser]
            {
                CWnd* pUser = Control(CCredentialPromptDlg::eUserId);
                ASSERT_NE(pUser, nullptr);
                m_prefilled.push_back(pUser->GetText());
                m_errors.push_back(Control(CCredentialPromptDlg::eErrorId)->GetText());
                if (pszUser)
                {
                    m_model.SetFocus(pUser->GetHandle());
                    // Selects the whole prefilled name, so that the typed one replaces it instead
                    // of being added to it.
                    pUser->SendMessage(eEmSetSel, 0, -1);
                }
            });
        if (pszUser)
            m_input.Type(pszUser);
        // A callback of its own, because the focus may move to the password only after the name
        // queued above has been typed.
        m_input.Call(
            [this] { m_model.SetFocus(Control(CCredentialPromptDlg::ePasswordId)->GetHandle()); });
        m_input.Type(sPassword).Key(eVkReturn);
    }
    std::wstring Text(unsigned int uId, wchar_t const* pszArgument) const
    {
        return CStr(MakeFormat(CStr(uId)) % pszArgument).Text();
    }

    CWinModel m_model;
    CScriptedInput m_input;
    CWnd* m_pMain = nullptr;
    std::vector<std::wstring> m_prefilled;
    std::vector<std::wstring> m_errors;
};

TEST_F(CredentialPrompt, TheRightPasswordPassesAtOnceAndIsDrawnAsBullets)
{
    std::vector<std::wstring> drawn;
    std::wstring sMessage;
    m_input.Call(
        [&]
        {
            sMessage = Control(CCredentialPromptDlg::eMessageId)->GetText();
            m_model.SetFocus(Control(CCredentialPromptDlg::ePasswordId)->GetHandle());
        });
    m_input.Type(s_pszRightPasswordWide);
    // The field has to be painted between typing and Enter, as the accepted password closes the
    // dialog.
    m_input.Call(
        [&]
        {
            CRecordingDC dc;
            PaintWindow(*Control(CCredentialPromptDlg::ePasswordId), dc);
            for (SDrawOp const& op : dc.Ops())
                if (op.m_eKind == SDrawOp::eText)
                    drawn.push_back(op.m_sText);
        });
    m_input.Key(eVkReturn);
    // The password starts with a wrong value, so the comparison below proves that the prompt
    // overwrote it.
    CStr sUser(L"operator"), sDomain(L"LABPC"), sPassword(L"stale");
    EXPECT_TRUE(PromptCredentials(sUser, sPassword, sDomain, nullptr));
    EXPECT_EQ(sMessage, CStr(eAccountPromptText).Text());
    // One text operation is expected, with one bullet for each character typed.
    EXPECT_EQ(drawn, std::vector<std::wstring>{std::wstring(
                         std::wstring(s_pszRightPasswordWide).size(), s_cPasswordBullet)});
    EXPECT_EQ(sUser.Text(), L"operator");
    EXPECT_EQ(sDomain.Text(), L"LABPC");
    EXPECT_EQ(sPassword.Text(), s_pszRightPasswordWide);
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(ReadBytes(Path("auth.log")), "");
}

TEST_F(CredentialPrompt, FiveFailedAttemptsEndWithText3700)
{
    // Only the third attempt enters a name. The fourth and fifth keep it, so the messages name
    // operator twice and stranger three times.
    for (int i = 0; i < 5; ++i)
        Attempt(L"wrong " + std::to_wstring(i), i == 2 ? L"stranger" : nullptr);
    CStr sUser(L"operator"), sDomain, sPassword;
    EXPECT_FALSE(PromptCredentials(sUser, sPassword, sDomain, nullptr));
    std::vector<std::wstring> expected;
    for (wchar_t const* psz : {L"operator", L"operator", L"stranger", L"stranger", L"stranger"})
        expected.push_back(Text(eNotValidatedText, psz));
    // The closing text comes after the fifth refusal's own message, which makes six messages for
    // five attempts.
    expected.push_back(CStr(eTooManyAttemptsText).Text());
    EXPECT_EQ(m_shown, expected);
    // Each attempt starts with what was entered last and says why the last one failed.
    EXPECT_EQ(m_prefilled, (std::vector<std::wstring>{L"operator", L"operator", L"operator",
                                                      L"stranger", L"stranger"}));
    EXPECT_EQ(m_errors[0], L"");
    EXPECT_EQ(m_errors[1], expected[0]);
    EXPECT_TRUE(sPassword.IsEmpty());
    EXPECT_FALSE(AnyFileHolds(L"wrong 1", "wrong 1"));
}

TEST_F(CredentialPrompt, CancelEndsSilentlyAndALockedAccountIsTold)
{
    m_input.Key(eVkEscape);
    CStr sUser(L"operator"), sDomain, sPassword;
    EXPECT_FALSE(PromptCredentials(sUser, sPassword, sDomain, nullptr));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_EQ(ReadBytes(Path("auth.log")), "");

    Attempt(s_pszRightPasswordWide, L"LABPC\\locked");
    // A refused attempt leaves the prompt open, so the script needs Escape to end it.
    m_input.Key(eVkEscape);
    EXPECT_FALSE(PromptCredentials(sUser, sPassword, sDomain, nullptr));
    // The messages carry the bare user name without the LABPC part, and the refusal comes before
    // the reason.
    EXPECT_EQ(m_shown, (std::vector<std::wstring>{Text(eNotValidatedText, L"locked"),
                                                  Text(eAccountLockedText, L"locked")}));
    // Another computer's account cannot be checked here.
    m_shown.clear();
    Attempt(s_pszRightPasswordWide, L"OTHERPC\\operator");
    m_input.Key(eVkEscape);
    EXPECT_FALSE(PromptCredentials(sUser, sPassword, sDomain, nullptr));
    EXPECT_EQ(m_shown, std::vector<std::wstring>{Text(eNotValidatedText, L"operator")});
}

TEST_F(CredentialPrompt, OnlyTheSignedInPersonConfirmsAndTheDeveloperFlagFollows)
{
    m_system.m_groups = {{L"operator", {CStr(L"Developers")}}};
    CAccountInfo::Instance().SetAccount(CStr(L"operator"), CStr(L"LABPC"), CStr(), CStr(),
                                        CStr(L"Developers"), CStr(L"Analysts"), CStr());
    ASSERT_TRUE(IsDeveloperUser());
    // The flag starts at 0 although the signed-in user is already a developer; it changes only
    // through a confirmation or an explicit update.
    CFileSubsystem subsystem(CStr(L"4175"));
    InstallDeveloperFlagSink();
    ASSERT_EQ(subsystem.m_fUserType1, 0);
    // Somebody else's right password confirms nothing.
    Attempt(s_pszRightPasswordWide, L"visitor");
    Attempt(s_pszRightPasswordWide, L"operator");
    EXPECT_TRUE(ConfirmUser(CStr(L"operator"), CStr(L"LABPC"), m_pMain));
    EXPECT_EQ(m_prefilled.front(), L"LABPC\\operator");
    EXPECT_EQ(m_shown, std::vector<std::wstring>{Text(eNotValidatedText, L"visitor")});
    EXPECT_EQ(subsystem.m_fUserType1, 1);

    m_input.Key(eVkEscape);
    // Set back by hand, so that a cancelled confirmation that raised the flag would be noticed.
    // UpdateDeveloperFlag then raises it without a prompt.
    subsystem.m_fUserType1 = 0;
    EXPECT_FALSE(ConfirmUser(CStr(L"operator"), CStr(L"LABPC"), m_pMain));
    EXPECT_EQ(subsystem.m_fUserType1, 0);
    UpdateDeveloperFlag();
    EXPECT_EQ(subsystem.m_fUserType1, 1);
}

TEST(SplitDomainUser, AtTheFirstBackslashOrWithThisComputer)
{
    CFakeAccountSystem system;
    // The fake supplies LABPC, the domain expected for names without a backslash. It is a local
    // object, so the instance must be reset before the test returns.
    CAccountSystem::SetInstance(&system);
    struct SCase
    {
        wchar_t const* m_pszEntered;
        wchar_t const* m_pszDomain;
        wchar_t const* m_pszUser;
    };
    // Only the first backslash splits: a\b\c gives domain a and user b\c. A leading backslash
    // gives an empty domain, not this computer's name.
    for (SCase const& c : {SCase{L"LAB\\anna", L"LAB", L"anna"}, SCase{L"anna", L"LABPC", L"anna"},
                           SCase{L"a\\b\\c", L"a", L"b\\c"}, SCase{L"\\anna", L"", L"anna"},
                           SCase{L"x y\"z", L"LABPC", L"x y\"z"}})
    {
        CStr sDomain, sUser;
        SplitDomainUser(CStr(c.m_pszEntered), sDomain, sUser);
        EXPECT_EQ(sDomain.Text(), c.m_pszDomain) << c.m_pszEntered;
        EXPECT_EQ(sUser.Text(), c.m_pszUser) << c.m_pszEntered;
    }
    CAccountSystem::SetInstance(nullptr);
}
} // namespace
