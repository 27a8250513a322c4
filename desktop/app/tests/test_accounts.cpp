// Sign-in's ground on a program folder of the test's own: the cipher library's binding, the
// credential check through PAM with its authentication log, and the account state with its
// group check and role queries on an injected identity.
#include "accountcipherlib.h"
#include "accountstesting.h"
#include "inifile.h"
#include "utf8.h"

#if defined(VTR_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace
{
using NCredentialCheck::CheckCredentials;

// Runs sign-in end to end inside a folder of the test's own. WriteAccountFile encrypts the account
// names into the account file, the injected m_system answers who is logged in and which groups
// each name has, and SignInAtStart brings the two together in CAccountInfo. The role and
// permission queries then read that state, while m_shown collects the messages put before the
// person. CAccountInfo is one instance shared by the whole process, so a test that signs in
// repeatedly resets it and empties m_shown between cases. The credential tests take a separate
// path: PAM decides and auth.log tells why.
class Accounts : public ::testing::Test, public CAccountsGround
{
protected:
    // The account file as the program would find it beside itself.
    void WriteAccountFile(CStr const& sApplicationUser, CStr const& sDevelopers,
                          CStr const& sAnalysts, CStr const& sFolder = CStr())
    {
        // The library has to be in place before the binding is made; without it Encrypt writes no
        // file and gives ENOENT.
        InstallCipherLibrary();
        // Starts at a value that is not success, so that the zero below must have come from
        // Encrypt.
        std::int32_t iError = -1;
        CAccountCipherLib().Encrypt(sApplicationUser, CStr(L"app secret"), CStr(L"LABPC"),
                                    sDevelopers, sAnalysts, sFolder, GetAccountFilePath(), iError);
        ASSERT_EQ(iError, 0);
    }
    // Builds the expected message from the program's own text table with its one argument filled
    // in, so that the tests hold text numbers and not wording.
    std::wstring Text(unsigned int uId, wchar_t const* pszArgument) const
    {
        return CStr(MakeFormat(CStr(uId)) % pszArgument).Text();
    }
};

// ---------------------------------------------------------------------------------------
// The cipher library's binding

TEST_F(Accounts, WithoutTheLibraryDecryptCallsNothingAndGivesACode)
{
    // Each buffer is filled beforehand, so that a write by Decrypt, even of an empty text, would
    // show.
    wchar_t acUser[513] = L"keep";
    wchar_t acPassword[256] = L"keep";
    wchar_t acDomain[31] = L"keep";
    wchar_t acDevelopers[100] = L"keep";
    wchar_t acAnalysts[100] = L"keep";
    wchar_t acFolder[260] = L"keep";
    std::int32_t iError = 0;
    CAccountCipherLib lib;
    EXPECT_FALSE(lib.IsLoaded());
    lib.Decrypt(GetAccountFilePath(), acUser, acPassword, acDomain, acDevelopers, acAnalysts,
                acFolder, iError);
    EXPECT_EQ(iError, ENOENT);
    for (wchar_t const* p : {acUser, acPassword, acDomain, acDevelopers, acAnalysts, acFolder})
        EXPECT_EQ(std::wstring(p), L"keep");
    // The variable still holds ENOENT from Decrypt; cleared, it shows that Encrypt sets the code
    // itself.
    iError = 0;
    EXPECT_EQ(lib.Encrypt(CStr(L"u"), CStr(L"p"), CStr(), CStr(), CStr(), CStr(),
                          GetAccountFilePath(), iError),
              0);
    EXPECT_EQ(iError, ENOENT);
    EXPECT_FALSE(CFileSpec(GetAccountFilePath()).FileExists());

    // A file of that name that is no library: another code, still nothing called.
    std::ofstream(Path("vtr-crypto.so")) << "not a library";
    // A second binding is made because the first one was bound while no file was there.
    CAccountCipherLib bad;
    EXPECT_FALSE(bad.IsLoaded());
    bad.Decrypt(GetAccountFilePath(), acUser, acPassword, acDomain, acDevelopers, acAnalysts,
                acFolder, iError);
    // ELIBBAD tells a file that is there but cannot be loaded from one that is absent, which gave
    // ENOENT above.
    EXPECT_EQ(iError, ELIBBAD);
    EXPECT_EQ(std::wstring(acUser), L"keep");
}

// A round trip through the file: each of the six texts must come back in its own buffer, so a
// swapped pair of arguments on either side would show as a wrong name.
TEST_F(Accounts, TheLibraryBesideTheProgramKeepsTheSixTexts)
{
    InstallCipherLibrary();
    CAccountCipherLib lib;
    ASSERT_TRUE(lib.IsLoaded());
    std::int32_t iError = -1;
    lib.Encrypt(CStr(L"svc-4175"), CStr(L"app secret"), CStr(L"LABPC"), CStr(L"Developers"),
                CStr(L"Analysts"), CStr(L"/srv/repo"), GetAccountFilePath(), iError);
    ASSERT_EQ(iError, 0);
    // These buffers start without contents, so the error code is asserted before they are read as
    // strings.
    wchar_t acUser[513], acPassword[256], acDomain[31], acDevelopers[100], acAnalysts[100],
        acFolder[260];
    // Encrypt has left zero here; set back to -1, a Decrypt that reports nothing cannot pass as a
    // success.
    iError = -1;
    lib.Decrypt(GetAccountFilePath(), acUser, acPassword, acDomain, acDevelopers, acAnalysts,
                acFolder, iError);
    ASSERT_EQ(iError, 0);
    EXPECT_EQ(std::wstring(acUser), L"svc-4175");
    EXPECT_EQ(std::wstring(acPassword), L"app secret");
    EXPECT_EQ(std::wstring(acDomain), L"LABPC");
    EXPECT_EQ(std::wstring(acDevelopers), L"Developers");
    EXPECT_EQ(std::wstring(acAnalysts), L"Analysts");
    EXPECT_EQ(std::wstring(acFolder), L"/srv/repo");
    // The password is looked for both as wide and as narrow text, since either form on disk would
    // give it away.
    EXPECT_FALSE(AnyFileHolds(L"app secret", "app secret"));
}

// ---------------------------------------------------------------------------------------
// The credential check

TEST_F(Accounts, PamAcceptsOnlyTheRightPasswordOfAnAccountThatMayBeUsed)
{
    struct SCase
    {
        wchar_t const* m_pszDomain;
        wchar_t const* m_pszUser;
        wchar_t const* m_pszPassword;
        NCredentialCheck::EOutcome m_eOutcome;
        unsigned int m_uLogText; // 0: nothing logged
    };
    // An empty domain and the machine's own name in small letters are both accepted. A foreign
    // domain is refused with a log text of its own although the password is right. The last two
    // rows also have the right password: the locked account fails at the later account step, and
    // the guest gets an outcome of its own.
    SCase const cases[] = {
        {L"", L"operator", s_pszRightPasswordWide, NCredentialCheck::eAccepted, 0},
        {L"labpc", L"operator", s_pszRightPasswordWide, NCredentialCheck::eAccepted, 0},
        {L"", L"operator", L"wrong", NCredentialCheck::eRefused,
         NCredentialCheck::eAuthenticateFailedText},
        {L"", L"operator", L"", NCredentialCheck::eRefused,
         NCredentialCheck::eAuthenticateFailedText},
        {L"", L"stranger", s_pszRightPasswordWide, NCredentialCheck::eRefused,
         NCredentialCheck::eAuthenticateFailedText},
        {L"", L"", s_pszRightPasswordWide, NCredentialCheck::eRefused,
         NCredentialCheck::eAuthenticateFailedText},
        {L"OTHERPC", L"operator", s_pszRightPasswordWide, NCredentialCheck::eRefused,
         NCredentialCheck::eForeignDomainText},
        {L"", L"locked", s_pszRightPasswordWide, NCredentialCheck::eAccountRefused,
         NCredentialCheck::eAccountFailedText},
        {L"", L"guest", s_pszRightPasswordWide, NCredentialCheck::eGuest,
         NCredentialCheck::eGuestText},
    };
    // The log is removed before each case, so what is read below was written by this case's two
    // calls, CheckCredentials and ValidateCredentials.
    for (SCase const& c : cases)
    {
        ::unlink(Path("auth.log").c_str());
        EXPECT_EQ(CheckCredentials(CStr(c.m_pszDomain), CStr(c.m_pszUser), CStr(c.m_pszPassword)),
                  c.m_eOutcome)
            << c.m_pszUser << " " << c.m_pszPassword;
        // The yes-or-no form is true for eAccepted alone, so a guest with the right password still
        // gets false.
        EXPECT_EQ(
            ValidateCredentials(CStr(c.m_pszDomain), CStr(c.m_pszUser), CStr(c.m_pszPassword)),
            c.m_eOutcome == NCredentialCheck::eAccepted);
        std::string const sLog = ReadBytes(Path("auth.log"));
        if (c.m_uLogText == 0)
            EXPECT_EQ(sLog, "") << c.m_pszUser;
        else
        {
            // The text up to its status, in the ANSI code page.
            std::wstring sText = CStr(c.m_uLogText).Text();
            // The status number that replaces the placeholder is not known here, so the text is
            // compared up to its first percent sign. With no such sign, find gives npos and substr
            // keeps the whole text.
            sText = sText.substr(0, sText.find(L'%'));
            EXPECT_NE(sLog.find(ToAnsi(sText)), std::string::npos) << sLog;
        }
    }
    // Refused passwords must stay out of the files too, the log above all, so both the right and a
    // wrong one are searched for.
    EXPECT_FALSE(AnyFileHolds(s_pszRightPasswordWide, s_pszRightPassword));
    EXPECT_FALSE(AnyFileHolds(L"wrong", "wrong"));
}

// Both settings are tested by contrast: the same credentials are tried before and after a change,
// so the differing answer can be put down to that change.
TEST_F(Accounts, TheServiceAndTheGuestAccountsAreSettings)
{
    CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
    ini.WriteString(CIniFile::ePrivate, CStr(L"SignInService"), CStr(L"labcheck"));
    // No service file of that name in the folder: the check fails closed. (libpam itself
    // leaks a little on this path.)
#if defined(VTR_ADDRESS_SANITIZER)
    __lsan_disable();
#endif
    EXPECT_FALSE(ValidateCredentials(CStr(), CStr(L"operator"), CStr(s_pszRightPasswordWide)));
#if defined(VTR_ADDRESS_SANITIZER)
    // Leak checking is switched on again at once, so that allocations made by the calls below are
    // still watched.
    __lsan_enable();
#endif
    // With the service file present the same user and password pass, which shows that the refusal
    // above came from the missing file and not from the credentials.
    WriteService("labcheck");
    EXPECT_TRUE(ValidateCredentials(CStr(), CStr(L"operator"), CStr(s_pszRightPasswordWide)));
    // The visitor is an ordinary account until the setting names it a guest.
    EXPECT_TRUE(ValidateCredentials(CStr(), CStr(L"visitor"), CStr(s_pszRightPasswordWide)));
    // The blanks around the first name must be dropped for the visitor to match.
    ini.WriteString(CIniFile::ePrivate, CStr(L"GuestAccounts"), CStr(L" visitor , kiosk"));
    EXPECT_EQ(CheckCredentials(CStr(), CStr(L"visitor"), CStr(s_pszRightPasswordWide)),
              NCredentialCheck::eGuest);
    // The setting replaces the built-in guest list and does not add to it: "guest", refused as a
    // guest in the test before, now signs in like anyone else.
    EXPECT_TRUE(ValidateCredentials(CStr(), CStr(L"guest"), CStr(s_pszRightPasswordWide)));
}

// The two sizes lie on either side of the limit. A log of 50000 bytes is kept and the entry is put
// after it; one of 50001 bytes is dropped and the entry stands alone.
TEST_F(Accounts, TheAuthenticationLogStartsAgainOnlyBeyondFiftyThousandBytes)
{
    for (std::size_t uSize : {std::size_t{50000}, std::size_t{50001}})
    {
        std::ofstream(Path("auth.log"), std::ios::binary) << std::string(uSize, 'o');
        // The accented letter checks the encoding: it is one byte, E9, in Windows-1252 but would
        // be two in UTF-8, and the entry would then be 36 bytes long instead of 35.
        WriteAuthLog(CStr(L"entry \u00e9"));
        std::string const sLog = ReadBytes(Path("auth.log"));
        std::size_t const uKept = uSize == 50000 ? 50000 : 0;
        // The log must be longer than the kept part before it is cut there; substr throws when its
        // start lies beyond the end.
        ASSERT_GT(sLog.size(), uKept);
        EXPECT_EQ(sLog.substr(0, uKept), std::string(uKept, 'o'));
        std::string const sEntry = sLog.substr(uKept);
        // ctime's form: "Www Mmm dd hh:mm:ss yyyy\n", two blanks, the text in Windows-1252.
        ASSERT_EQ(sEntry.size(), 25u + 2u + 8u);
        // ctime's text is 25 characters with its line end, so the line end is at index 24 and the
        // two blanks begin at 25.
        EXPECT_EQ(sEntry[24], '\n');
        EXPECT_EQ(sEntry.substr(25), "  entry \xe9\n");
    }
}

// ---------------------------------------------------------------------------------------
// The account state

TEST_F(Accounts, TheGroupCheckGivesARoleOnlyForExactlyOneGroup)
{
    // One sign-in: the groups of the person and of the application account go in; the result, the
    // check's code, the role and the message come out. An m_uError of 0 means that no message is
    // expected.
    struct SCase
    {
        char const* m_pszName;
        std::vector<CStr> m_personGroups;
        std::vector<CStr> m_applicationGroups;
        bool m_fStarts;
        int m_iGroupCheck;
        int m_iRole;
        unsigned int m_uError;
        wchar_t const* m_pszErrorArgument;
    };
    CStr const dev(L"Developers"), ana(L"Analysts"), other(L"users");
    // A role needs the person in exactly one of the two named groups and the application account
    // in neither. Other groups do not count: in the "developer" case both accounts are also in
    // "users", and the sign-in still succeeds.
    SCase const cases[] = {
        {"both",
         {dev, ana},
         {},
         false,
         CAccountInfo::eGroupBoth,
         CAccountInfo::eRoleNone,
         CAccountInfo::eBothGroupsText,
         L"operator"},
        {"neither",
         {other},
         {},
         false,
         CAccountInfo::eGroupNeither,
         CAccountInfo::eRoleNone,
         CAccountInfo::eNeitherGroupText,
         L"operator"},
        {"application account a member",
         {dev},
         {ana},
         false,
         CAccountInfo::eGroupApplicationMember,
         CAccountInfo::eRoleNone,
         CAccountInfo::eApplicationMemberText,
         L"svc-4175"},
        {"developer",
         {other, dev},
         {other},
         true,
         CAccountInfo::eGroupNoFault,
         CAccountInfo::eRoleDeveloper,
         0,
         nullptr},
        {"analyst",
         {ana},
         {},
         true,
         CAccountInfo::eGroupNoFault,
         CAccountInfo::eRoleAnalyst,
         0,
         nullptr},
        // Group names are compared exactly.
        {"case matters",
         {CStr(L"developers")},
         {},
         false,
         CAccountInfo::eGroupNeither,
         CAccountInfo::eRoleNone,
         CAccountInfo::eNeitherGroupText,
         L"operator"},
    };
    // Written once for all cases, as the group names in the file stay the same and only the
    // memberships given by m_system change.
    WriteAccountFile(CStr(L"svc-4175"), dev, ana);
    for (SCase const& c : cases)
    {
        // The role and the error text of the case before would otherwise still stand in the shared
        // instance.
        CAccountInfo::Instance().Reset();
        m_shown.clear();
        // The application account's groups are filed under the name that the account file gives,
        // so the check must have read that name from the file to find them.
        m_system.m_groups = {{L"operator", c.m_personGroups}, {L"svc-4175", c.m_applicationGroups}};
        EXPECT_EQ(SignInAtStart(), c.m_fStarts) << c.m_pszName;
        CAccountInfo const& info = CAccountInfo::Instance();
        EXPECT_EQ(info.GetGroupCheck(), c.m_iGroupCheck) << c.m_pszName;
        EXPECT_EQ(info.GetRole(), c.m_iRole) << c.m_pszName;
        // Comparing the whole list, and not just its last entry, also catches a second message or
        // one shown on success.
        std::vector<std::wstring> const expected =
            c.m_uError ? std::vector<std::wstring>{Text(c.m_uError, c.m_pszErrorArgument)}
                       : std::vector<std::wstring>{};
        EXPECT_EQ(m_shown, expected) << c.m_pszName;
        EXPECT_EQ(info.GetErrorText().Text(), expected.empty() ? L"" : expected.front());
        // The names are filled in for refused sign-ins as well, so these three checks hold for
        // every case.
        EXPECT_EQ(info.GetLoggedInUser().Text(), L"operator");
        EXPECT_EQ(info.GetLoggedInDomain().Text(), L"LABPC");
        EXPECT_EQ(info.GetApplicationUser().Text(), L"svc-4175");
    }
    // The start of the last good sign-in is in the application log, never the password.
    EXPECT_FALSE(AnyFileHolds(L"app secret", "app secret"));
}

// Goes through a developer, an analyst and nobody signed in, each with sign-in first not required
// and then required.
TEST_F(Accounts, TheRoleDecidesWhatMayBeEditedWhenSignInIsRequired)
{
    WriteAccountFile(CStr(L"svc-4175"), CStr(L"Developers"), CStr(L"Analysts"), CStr(L"/srv/repo"));
    struct SCase
    {
        wchar_t const* m_pszGroup; // null: no sign-in made
        bool m_fAllowedWhenRequired;
        bool m_fMayEditOther;
        std::wstring m_sUserText;
    };
    // The developer may do everything asked here; the analyst and the person without a sign-in get
    // the same refusals and differ only in IsAnalystUser and in the user text.
    SCase const cases[] = {
        {L"Developers", true, true, Text(eDeveloperUserText, L"operator")},
        {L"Analysts", false, false, Text(eAnalystUserText, L"operator")},
        {nullptr, false, false, L""},
    };
    for (SCase const& c : cases)
    {
        CAccountInfo::Instance().Reset();
        if (c.m_pszGroup)
        {
            m_system.m_groups = {{L"operator", {CStr(c.m_pszGroup)}}};
            ASSERT_TRUE(SignInAtStart());
            // The folder is the sixth text of the account file, so this shows that it came through
            // sign-in to the repository query.
            EXPECT_EQ(GetCustomRepositoryDir().Text(), L"/srv/repo");
        }
        // Option key 8 is what makes sign-in required. While it is clear, even the case without a
        // sign-in is allowed.
        ClearOptionKey(8);
        EXPECT_TRUE(IsUserAllowed());
        SetOptionKey(8);
        EXPECT_EQ(IsUserAllowed(), c.m_fAllowedWhenRequired);
        // Type 300 may be edited in all three cases, even with sign-in required and nobody signed
        // in; the two types below are for developers.
        EXPECT_TRUE(MayEditDocumentType(300));
        EXPECT_EQ(MayEditDocumentType(1401), c.m_fMayEditOther);
        EXPECT_EQ(MayEditDocumentType(338), c.m_fMayEditOther);
        EXPECT_EQ(IsDeveloperUser(), c.m_fMayEditOther);
        // True for the analyst case alone: a group was given, but the right to edit other types
        // was not.
        EXPECT_EQ(IsAnalystUser(), c.m_pszGroup && !c.m_fMayEditOther);
        if (c.m_pszGroup)
        {
            EXPECT_EQ(GetCurrentUserText().Text(), c.m_sUserText);
        }
    }
    // No role: the name itself, or text 3723 without one.
    CAccountInfo::Instance().Reset();
    m_system.m_groups.clear();
    EXPECT_EQ(GetCurrentUserText().Text(), Text(eNoRoleUserText, L""));
    // SetAccount takes the names without checking any group, so the role stays eRoleNone although
    // both group names are passed, and the user text is the bare name.
    CAccountInfo::Instance().SetAccount(CStr(L"operator"), CStr(L"LABPC"), CStr(), CStr(),
                                        CStr(L"Developers"), CStr(L"Analysts"), CStr());
    EXPECT_EQ(CAccountInfo::Instance().GetRole(), CAccountInfo::eRoleNone);
    EXPECT_EQ(GetCurrentUserText().Text(), L"operator");
}

// This instrument's application asks for no sign-in; one that does signs in at start.
TEST_F(Accounts, SignInModeIsTheApplicationClassesChoice)
{
    WriteAccountFile(CStr(L"svc-4175"), CStr(L"Developers"), CStr(L"Analysts"));
    m_system.m_groups = {{L"operator", {CStr(L"Developers")}}};
    // The plain application class makes the step succeed without signing in: the key stays clear
    // and no role is given, although the operator is in the developers' group.
    EXPECT_TRUE(SignInStep(CSignInApplication()));
    EXPECT_FALSE(IsOptionKey(8));
    EXPECT_EQ(CAccountInfo::Instance().GetRole(), CAccountInfo::eRoleNone);

    // Overriding this one query is all an application needs to turn sign-in on.
    class CSignInApp : public CSignInApplication
    {
    public:
        bool IsSignInRequiredAtStart() const override { return true; }
    };
    // Here the step does two things: it sets option key 8, so that IsUserAllowed begins to ask for
    // a role, and it signs in to obtain that role.
    EXPECT_TRUE(SignInStep(CSignInApp()));
    EXPECT_TRUE(IsOptionKey(8));
    EXPECT_TRUE(IsDeveloperUser());
    EXPECT_TRUE(IsUserAllowed());
    // The start is in the application log.
    std::wstring const sStarted =
        CStr(MakeFormat(CStr(eSignedInDeveloperText)) % L"LABPC" % L"operator").Text();
    // The narrow text is one that no file is expected to hold, so a match has to come from the
    // wide form of the message.
    EXPECT_TRUE(AnyFileHolds(sStarted, "\x01never"));

    CAccountInfo::Instance().Reset();
    m_system.m_groups.clear();
    // With no groups the sign-in fails, and the step passes the failure on to its caller.
    EXPECT_FALSE(SignInStep(CSignInApp()));
}

TEST_F(Accounts, TheEnvironmentNamesNobody)
{
    WriteAccountFile(CStr(L"svc-4175"), CStr(L"Developers"), CStr(L"Analysts"));
    // The groups are set so that believing the environment would show: taken as "intruder", the
    // person would become a developer instead of an analyst.
    m_system.m_groups = {{L"operator", {CStr(L"Analysts")}}, {L"intruder", {CStr(L"Developers")}}};
    ::setenv("VTR_LOGGEDIN_USER", "intruder", 1);
    ::setenv("VTR_CONFIRM_DEVELOPER_GROUP", "Analysts", 1);
    ::setenv("USERNAME", "intruder", 1);
    EXPECT_TRUE(SignInAtStart());
    EXPECT_EQ(GetLoggedInUserName().Text(), L"operator");
    EXPECT_TRUE(IsAnalystUser());
    // The real system answers with the running account, whatever the variables say.
    CAccountSystem::SetInstance(nullptr);
    // The account is looked up by the effective user id, which the variables set above cannot
    // change.
    passwd const* pPw = ::getpwuid(::geteuid());
    ASSERT_NE(pPw, nullptr);
    EXPECT_EQ(ToUtf8(CAccountSystem::Instance().GetUserName().Text()), pPw->pw_name);
    // Thirty characters and the terminator just fill the 31 places that the domain buffer has in
    // the Decrypt calls above.
    EXPECT_LE(CAccountSystem::Instance().GetComputerName().GetLength(), 30);
    // The injected system is put back, so that what runs after this test body finds the identity
    // it expects.
    CAccountSystem::SetInstance(&m_system);
    ::unsetenv("VTR_LOGGEDIN_USER");
    ::unsetenv("VTR_CONFIRM_DEVELOPER_GROUP");
    ::unsetenv("USERNAME");
}

// Three different causes are told apart by their messages: a damaged account file, no account
// file, and no known user name.
TEST_F(Accounts, AnUnreadableAccountFileOrAnUnnamedPersonIsTold)
{
    WriteAccountFile(CStr(L"svc-4175"), CStr(L"Developers"), CStr(L"Analysts"));
    m_system.m_groups = {{L"operator", {CStr(L"Developers")}}};
    std::string sFile = ReadBytes(Path("auinfo.sec"));
    // Flipping one bit always changes the byte and keeps the file's length, so it is the contents
    // that must be found damaged.
    sFile.back() = static_cast<char>(sFile.back() ^ 1);
    std::ofstream(Path("auinfo.sec"), std::ios::binary) << sFile;
    EXPECT_FALSE(SignInAtStart());
    EXPECT_EQ(m_shown, std::vector<std::wstring>{
                           CStr(MakeFormat(CStr(eAccountFileUnreadableText)) % 1007).Text()});
    EXPECT_EQ(CAccountInfo::Instance().GetRole(), CAccountInfo::eRoleNone);

    // Without an account file there are no groups to be in.
    ::unlink(Path("auinfo.sec").c_str());
    m_shown.clear();
    // A missing file is not reported as unreadable. Sign-in goes on with no group names, so the
    // person counts as being in neither group.
    EXPECT_FALSE(SignInAtStart());
    EXPECT_EQ(m_shown,
              std::vector<std::wstring>{Text(CAccountInfo::eNeitherGroupText, L"operator")});

    m_shown.clear();
    // After the reset there is no user name, and that alone brings up the message.
    CAccountInfo::Instance().Reset();
    CheckSignedInUserKnown();
    EXPECT_EQ(m_shown, std::vector<std::wstring>{CStr(eUnknownUserText).Text()});
    m_shown.clear();
    // A name and a domain are enough for this check; the missing groups and role do not matter to
    // it.
    CAccountInfo::Instance().SetAccount(CStr(L"operator"), CStr(L"LABPC"), CStr(), CStr(), CStr(),
                                        CStr(), CStr());
    CheckSignedInUserKnown();
    EXPECT_TRUE(m_shown.empty());
}
} // namespace
