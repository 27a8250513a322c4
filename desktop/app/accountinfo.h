// CAccountInfo: the account state of the whole program, one instance from start to end:
// who signed in (the system account that runs the program, with this computer as its
// domain), the application account and the two groups read from the account file
// "auinfo.sec" beside the program, and the role that membership of the groups gives:
// developer, analyst, or none while sign-in is off. The role decides what may be edited
// when sign-in is required (option flag 8). Main thread only.
//
// Identity never comes from the environment: the "VTR_*" variables of the account
// hand-over are not read. Groups come from the system's group database (CAccountSystem).
#pragma once

#include "cstr.h"

#include <functional>

class CAccountInfo
{
public:
    enum EGroupCheck : int
    {
        eGroupBoth = 0,
        eGroupNeither = 1,
        eGroupApplicationMember = 2,
        eGroupNoFault = 3
    };
    enum ERole : int
    {
        eRoleAnalyst = 0,
        eRoleDeveloper = 1,
        eRoleNone = 2
    };
    enum : unsigned int
    {
        eBothGroupsText = 3693,
        eNeitherGroupText = 3694,
        eApplicationMemberText = 3709
    };

    static CAccountInfo& Instance();

    // Stores the seven texts and runs the group check: a person in exactly one group gets its
    // role, unless the application account itself belongs to a group.
    void SetAccount(CStr const& sLoggedInUser, CStr const& sLoggedInDomain,
                    CStr const& sApplicationUser, CStr const& sApplicationDomain,
                    CStr const& sDeveloperGroup, CStr const& sAnalystGroup,
                    CStr const& sRepositoryFolder);
    // Empty without a group-check fault.
    CStr GetErrorText() const;

    CStr const& GetLoggedInUser() const { return m_sLoggedInUser; }
    CStr const& GetLoggedInDomain() const { return m_sLoggedInDomain; }
    CStr const& GetApplicationUser() const { return m_sApplicationUser; }
    CStr const& GetApplicationDomain() const { return m_sApplicationDomain; }
    CStr const& GetDeveloperGroup() const { return m_sDeveloperGroup; }
    CStr const& GetAnalystGroup() const { return m_sAnalystGroup; }
    CStr const& GetRepositoryFolder() const { return m_sRepositoryFolder; }
    CStr const& GetProgramName() const { return m_sProgramName; }
    int GetGroupCheck() const { return m_iGroupCheck; }
    int GetRole() const { return m_iRole; }

    // Back to the state of program start (tests).
    void Reset();

    // Whether the account is a member of the group, by exact names.
    static bool IsLocalGroupMember(CStr const& sUser, CStr const& sGroup);

private:
    CAccountInfo();

    CStr m_sLoggedInUser;
    CStr m_sLoggedInDomain;
    CStr m_sApplicationUser;
    CStr m_sApplicationDomain;
    CStr m_sDeveloperGroup;
    CStr m_sAnalystGroup;
    CStr m_sRepositoryFolder;
    CStr m_sProgramName;
    int m_iGroupCheck = eGroupNoFault;
    int m_iRole = eRoleNone;
};

enum : unsigned int
{
    eAccountPromptText = 3671,
    eSignedInDeveloperText = 3672,
    eSignedInAnalystText = 3673,
    eNoAccountProgramText = 3689,
    eAccountLockedText = 3695,
    eTooManyAttemptsText = 3700,
    eUnknownUserText = 3707,
    eNotValidatedText = 3708,
    eAccountFileUnreadableText = 3717,
    eAccountFileNotWrittenText = 3718,
    eDeveloperUserText = 3721,
    eAnalystUserText = 3722,
    eNoRoleUserText = 3723
};

inline constexpr wchar_t const* s_pszAccountFileName = L"auinfo.sec";

// What start-up asks of the application class about sign-in. This instrument's class asks
// for none, so sign-in stays off and the role stays "none".
class CSignInApplication
{
public:
    virtual ~CSignInApplication() = default;
    virtual bool IsSignInRequiredAtStart() const { return false; }
};
// Start-up's sign-in step: for an application that asks for it, option flag 8 is set and
// the person signs in. False ends the program.
bool SignInStep(CSignInApplication const& app);

// Called once by start-up in sign-in mode: the signed-in person is the running account; the
// account file gives the groups. True: go on starting. False (with the reason shown): end.
bool SignInAtStart();
// Text 3707 when the signed-in person has no name or no domain.
void CheckSignedInUserKnown();
bool IsUserAllowed();
bool IsDeveloperUser();
bool IsAnalystUser();
bool MayEditDocumentType(int iDocumentType);
CStr GetCurrentUserText();
CStr const& GetLoggedInUserName();
CStr const& GetLoggedInUserDomain();
CStr const& GetCustomRepositoryDir();
// The account file beside the program.
CStr GetAccountFilePath();

// How account messages reach the person (warnings); by default CMsgBox::Show. Tests and the
// shell install their own; null goes back to the default.
void SetAccountMessageHook(std::function<void(CStr const&)> fnShow);
void ShowAccountMessage(CStr const& sText);

// The file subsystem's developer flag lives above this library: the shell installs the
// sink that sets it; without one the flag is not kept anywhere.
void SetDeveloperFlagSink(std::function<void(bool)> fnSink);
std::function<void(bool)> const& GetDeveloperFlagSink();
