/*
 * Decides at program start who is signed in and with which role, and answers the program's later
 * questions about rights from that. SignInStep sets the option flag and calls SignInAtStart, which
 * takes the person from the system and the groups from the account file and hands both to
 * SetAccount. The group check there gives either a role or a fault, and GetErrorText turns a fault
 * into the message that ends the start. The free functions below read the one CAccountInfo
 * instance, so their answers mean little before sign-in has run.
 */
#include "accountinfo.h"

#include "accountcipherlib.h"
#include "accountsystem.h"
#include "hookregistry.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "programpath.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{
enum : int
{
    eSignInRequiredKey = 8,
    eEditableDocumentType = 300
};

// Kept inside a function so that it is built at first use, whatever the order in which static
// objects are initialized.
std::function<void(CStr const&)>& MessageHook()
{
    static std::function<void(CStr const&)> s_fn;
    return s_fn;
}

std::function<void(bool)>& DeveloperFlagSink()
{
    static std::function<void(bool)> s_fn;
    return s_fn;
}

// Runs during static initialization; the call builds the sink first, so the registration refers to
// a finished, still empty function.
NHooks::CRegistration const s_hookDeveloperFlagSink("SetDeveloperFlagSink", &DeveloperFlagSink());

// sodium_memzero is not optimized away as a plain memset before the end of a buffer's life may be.
// It counts bytes, hence the factor for wchar_t.
template <std::size_t N> void WipeBuffer(std::array<wchar_t, N>& buffer)
{
    sodium_memzero(buffer.data(), buffer.size() * sizeof(wchar_t));
}
} // namespace

CAccountInfo& CAccountInfo::Instance()
{
    static CAccountInfo s_Info;
    return s_Info;
}

CAccountInfo::CAccountInfo()
{
    Reset();
}

void CAccountInfo::Reset()
{
    m_sLoggedInUser = m_sLoggedInDomain = m_sApplicationUser = m_sApplicationDomain = CStr();
    m_sDeveloperGroup = m_sAnalystGroup = m_sRepositoryFolder = CStr();
    m_sProgramName = GetProgramFileSpec().GetName();
    m_iGroupCheck = eGroupNoFault;
    m_iRole = eRoleNone;
}

// An empty name is a member of nothing, so groups left empty by an absent account file match
// nobody. The comparison is case-sensitive.
bool CAccountInfo::IsLocalGroupMember(CStr const& sUser, CStr const& sGroup)
{
    if (sUser.IsEmpty() || sGroup.IsEmpty())
        return false;
    std::vector<CStr> const groups = CAccountSystem::Instance().GetGroups(sUser);
    return std::any_of(groups.begin(), groups.end(),
                       [&](CStr const& s) { return s.Text() == sGroup.Text(); });
}

void CAccountInfo::SetAccount(CStr const& sLoggedInUser, CStr const& sLoggedInDomain,
                              CStr const& sApplicationUser, CStr const& sApplicationDomain,
                              CStr const& sDeveloperGroup, CStr const& sAnalystGroup,
                              CStr const& sRepositoryFolder)
{
    m_sLoggedInUser = sLoggedInUser;
    m_sLoggedInDomain = sLoggedInDomain;
    m_sApplicationUser = sApplicationUser;
    m_sApplicationDomain = sApplicationDomain;
    m_sDeveloperGroup = sDeveloperGroup;
    m_sAnalystGroup = sAnalystGroup;
    m_sRepositoryFolder = sRepositoryFolder;
    bool const fDeveloper = IsLocalGroupMember(m_sLoggedInUser, m_sDeveloperGroup);
    bool const fAnalyst = IsLocalGroupMember(m_sLoggedInUser, m_sAnalystGroup);
    // The person is checked first; the application account matters only for a person in exactly
    // one group. If both settings name the same group, its members end in eGroupBoth and get no
    // role here.
    if (fDeveloper && fAnalyst)
        m_iGroupCheck = eGroupBoth;
    else if (!fDeveloper && !fAnalyst)
        m_iGroupCheck = eGroupNeither;
    else if (IsLocalGroupMember(m_sApplicationUser, m_sDeveloperGroup) ||
             IsLocalGroupMember(m_sApplicationUser, m_sAnalystGroup))
        m_iGroupCheck = eGroupApplicationMember;
    else
    {
        m_iGroupCheck = eGroupNoFault;
        m_iRole = fDeveloper ? eRoleDeveloper : eRoleAnalyst;
    }
}

CStr CAccountInfo::GetErrorText() const
{
    switch (m_iGroupCheck)
    {
    case eGroupBoth:
        return CStr(MakeFormat(CStr(eBothGroupsText)) % m_sLoggedInUser);
    case eGroupNeither:
        return CStr(MakeFormat(CStr(eNeitherGroupText)) % m_sLoggedInUser);
    case eGroupApplicationMember:
        return CStr(MakeFormat(CStr(eApplicationMemberText)) % m_sApplicationUser);
    default:
        return CStr();
    }
}

CStr GetAccountFilePath()
{
    CFileSpec file = GetProgramFileSpec();
    file.SetFileName(CStr(s_pszAccountFileName));
    return file.GetPath();
}

// Returns false after showing a message when the file cannot be read or the group check finds a
// fault.
bool SignInAtStart()
{
    CAccountInfo& info = CAccountInfo::Instance();
    CAccountSystem& system = CAccountSystem::Instance();
    CStr const sUser = system.GetUserName();
    CStr const sDomain = system.GetComputerName();
    // Sizes are the capacities Decrypt expects. All buffers start zeroed, so without an account
    // file they read as empty texts.
    std::array<wchar_t, 513> user{};
    std::array<wchar_t, 256> password{};
    std::array<wchar_t, 31> domain{};
    std::array<wchar_t, 100> developers{};
    std::array<wchar_t, 100> analysts{};
    std::array<wchar_t, 260> folder{};
    CFileSpec const accountFile(GetAccountFilePath());
    // A missing file is not reported as such: the empty group names lead to eGroupNeither, and the
    // start ends with that message.
    if (accountFile.FileExists())
    {
        std::int32_t iError = 0;
        CAccountCipherLib().Decrypt(accountFile.GetPath(), user.data(), password.data(),
                                    domain.data(), developers.data(), analysts.data(),
                                    folder.data(), iError);
        // The application account's password has no use here: the hand-over is not made.
        WipeBuffer(password);
        // Tested after the wipe, so the password is cleared on the failure path too.
        if (iError != 0)
        {
            ShowAccountMessage(CStr(MakeFormat(CStr(eAccountFileUnreadableText)) % iError));
            return false;
        }
    }
    // Without a folder in the account file, the program's own folder becomes the repository
    // folder.
    CStr sFolder(folder.data());
    if (sFolder.IsEmpty())
        sFolder = GetProgramFileSpec().GetFolder();
    info.SetAccount(sUser, sDomain, CStr(user.data()), CStr(domain.data()), CStr(developers.data()),
                    CStr(analysts.data()), sFolder);
    CStr const sError = info.GetErrorText();
    if (!sError.IsEmpty())
    {
        ShowAccountMessage(sError);
        return false;
    }
    // Reached only with a role assigned, so the log gets a sign-in line for successful sign-ins
    // only.
    CMsgBox::OpenLog();
    unsigned int const uText = info.GetRole() == CAccountInfo::eRoleDeveloper
                                   ? eSignedInDeveloperText
                                   : eSignedInAnalystText;
    CMsgBox().Log(
        CStr(MakeFormat(CStr(uText)) % info.GetLoggedInDomain() % info.GetLoggedInUser()));
    return true;
}

bool SignInStep(CSignInApplication const& app)
{
    if (!app.IsSignInRequiredAtStart())
        return true;
    // Set before the sign-in and left set if it fails; from here on IsUserAllowed asks for the
    // developer role.
    SetOptionKey(eSignInRequiredKey);
    if (!SignInAtStart())
        return false;
    // Only warns: a missing user or domain name does not stop the start.
    CheckSignedInUserKnown();
    return true;
}

void CheckSignedInUserKnown()
{
    CAccountInfo const& info = CAccountInfo::Instance();
    if (info.GetLoggedInUser().IsEmpty() || info.GetLoggedInDomain().IsEmpty())
        ShowAccountMessage(CStr(eUnknownUserText));
}

bool IsDeveloperUser()
{
    return CAccountInfo::Instance().GetRole() == CAccountInfo::eRoleDeveloper;
}

bool IsAnalystUser()
{
    return CAccountInfo::Instance().GetRole() == CAccountInfo::eRoleAnalyst;
}

// With the flag off everyone is allowed; with it on, developers are and analysts are not.
bool IsUserAllowed()
{
    return !IsOptionKey(eSignInRequiredKey) || IsDeveloperUser();
}

// Looks at the role and not at the option flag: an analyst, or a person without a role, may edit
// type 300 and nothing else.
bool MayEditDocumentType(int iDocumentType)
{
    return IsDeveloperUser() || iDocumentType == eEditableDocumentType;
}

CStr GetCurrentUserText()
{
    CAccountInfo const& info = CAccountInfo::Instance();
    switch (info.GetRole())
    {
    case CAccountInfo::eRoleDeveloper:
        return CStr(MakeFormat(CStr(eDeveloperUserText)) % info.GetLoggedInUser());
    case CAccountInfo::eRoleAnalyst:
        return CStr(MakeFormat(CStr(eAnalystUserText)) % info.GetLoggedInUser());
    // Without a role the bare user name is the answer; the text for no role appears only when that
    // name is empty.
    default:
        if (info.GetLoggedInUser().IsEmpty())
            return CStr(MakeFormat(CStr(eNoRoleUserText)) % info.GetLoggedInUser());
        return info.GetLoggedInUser();
    }
}

// This and the next two return references into the single instance, so a later SetAccount or Reset
// changes the text behind a kept reference.
CStr const& GetLoggedInUserName()
{
    return CAccountInfo::Instance().GetLoggedInUser();
}

CStr const& GetLoggedInUserDomain()
{
    return CAccountInfo::Instance().GetLoggedInDomain();
}

CStr const& GetCustomRepositoryDir()
{
    return CAccountInfo::Instance().GetRepositoryFolder();
}

void SetAccountMessageHook(std::function<void(CStr const&)> fnShow)
{
    MessageHook() = std::move(fnShow);
}

void ShowAccountMessage(CStr const& sText)
{
    // An installed hook replaces the message box; the two are not shown together.
    if (MessageHook())
        MessageHook()(sText);
    else
        CMsgBox().Show(sText);
}

void SetDeveloperFlagSink(std::function<void(bool)> fnSink)
{
    DeveloperFlagSink() = std::move(fnSink);
}

// May be empty, and calling an empty std::function throws, so test it before the call.
std::function<void(bool)> const& GetDeveloperFlagSink()
{
    return DeveloperFlagSink();
}
