/*
 * Asks for a user name and password in a modal dialog, has them checked, and repeats this a
 * limited number of times. Each attempt gets a new dialog that starts with the last name entered
 * and the last error. The password is handed out only on acceptance and is wiped on refusal, on
 * cancel and when a dialog is destroyed. Confirming an operation uses the same prompt, restricted
 * to the signed-in user, and then passes the developer role on through a sink that start-up must
 * have installed.
 */
#include "accountprompt.h"

#include "accountinfo.h"
#include "accountsystem.h"
#include "appmainwnd.h"
#include "credentialcheck.h"
#include "filesubsystem.h"
#include "passwordhash.h"

namespace
{
enum : int
{
    eAttempts = 5
};

// Names and passwords may hold any character the keyboard gives.
class CAnyTextEditField : public CVXTextEditField
{
public:
    using CVXTextEditField::CVXTextEditField;
    bool IsValidChar(wchar_t) override { return true; }
};
} // namespace

CCredentialPromptDlg::CCredentialPromptDlg(CWnd* pParent, CStr const& sUser, CStr const& sError)
    : CMessageFormDlg(pParent, eTemplateId, false, GetApplicationName()), m_sUser(sUser),
      m_sError(sError)
{
    // The fields work on the dialog's own strings through these pointers, which is where GetUser
    // and GetPassword read the result. Only the password field may be left empty.
    auto* pUser = new CAnyTextEditField(eUserId, &m_sUser, eMaxUserLength, 0u, 0, 0);
    AddField(pUser);
    AddField(new CAnyTextEditField(ePasswordId, &m_sPassword, eMaxPasswordLength,
                                   CVXEditField::eOptEmptyAllowed, 0, 0));
    SetCurrentField(pUser);
}

CCredentialPromptDlg::~CCredentialPromptDlg()
{
    WipePassword();
}

void CCredentialPromptDlg::WipePassword()
{
    // The wipe must come before the assignment, which leaves nothing in the member to wipe.
    NPasswordHash::Wipe(m_sPassword);
    m_sPassword = CStr();
}

bool CCredentialPromptDlg::BindFields()
{
    bool const fBound = CMessageFormDlg::BindFields();
    if (CWnd* pWnd = GetWnd())
    {
        if (CWnd* pMessage = pWnd->GetDlgItem(eMessageId))
            pMessage->SetWindowText(CStr(eAccountPromptText).Text());
        if (CWnd* pError = pWnd->GetDlgItem(eErrorId))
            pError->SetWindowText(m_sError.Text());
    }
    return fBound;
}

bool CCredentialPromptDlg::OnCancelQuery()
{
    WipePassword();
    return true;
}

void SplitDomainUser(CStr const& sEntered, CStr& sDomain, CStr& sUser)
{
    int const iSlash = sEntered.Find(L'\\');
    if (iSlash < 0)
    {
        sDomain = CAccountSystem::Instance().GetComputerName();
        sUser = sEntered;
        return;
    }
    sDomain = sEntered.Left(iSlash);
    sUser = sEntered.Mid(iSlash + 1);
}

bool PromptCredentials(CStr& sUser, CStr& sPassword, CStr& sDomain, CWnd* pParent,
                       CStr const& sRequiredUser)
{
    // Clears what the caller passed in, so sPassword is empty on each return of false.
    NPasswordHash::Wipe(sPassword);
    sPassword = CStr();
    CStr sEntered = !sDomain.IsEmpty() && !sUser.IsEmpty() ? sDomain + L"\\" + sUser : sUser;
    CStr sError;
    for (int iLeft = eAttempts; iLeft > 0; --iLeft)
    {
        CCredentialPromptDlg dlg(pParent ? pParent : GetAppMainWnd(), sEntered, sError);
        if (!dlg.RunModal())
        {
            // Cancelling and failing to show the dialog both answer false; only the failure is
            // logged.
            if (!dlg.IsCancelled())
                WriteAuthLog(CStr(L"Credential prompt: the dialog could not be shown"));
            return false;
        }
        sEntered = dlg.GetUser();
        SplitDomainUser(sEntered, sDomain, sUser);
        // Starts as refused, so a name other than the required one is never checked against its
        // password but still uses up an attempt.
        NCredentialCheck::EOutcome eOutcome = NCredentialCheck::eRefused;
        if (!sRequiredUser.IsEmpty() && sUser.Text() != sRequiredUser.Text())
            WriteAuthLog(sUser + L": not the signed-in user " + sRequiredUser);
        else
            eOutcome = NCredentialCheck::CheckCredentials(sDomain, sUser, dlg.GetPassword());
        if (eOutcome == NCredentialCheck::eAccepted)
        {
            sPassword = dlg.GetPassword();
            return true;
        }
        // Wiped before the messages, so the password is not held while they are up.
        dlg.WipePassword();
        CStr const sRefused(MakeFormat(CStr(eNotValidatedText)) % sUser);
        ShowAccountMessage(sRefused);
        if (eOutcome == NCredentialCheck::eAccountRefused)
            ShowAccountMessage(CStr(MakeFormat(CStr(eAccountLockedText)) % sUser));
        sError = sRefused;
    }
    ShowAccountMessage(CStr(eTooManyAttemptsText));
    return false;
}

void UpdateDeveloperFlag()
{
    if (GetDeveloperFlagSink())
        GetDeveloperFlagSink()(IsDeveloperUser());
}

bool ConfirmUser(CStr const& sUser, CStr const& sDomain, CWnd* pParent)
{
    CStr sSignedIn = GetLoggedInUserName();
    if (sSignedIn.IsEmpty())
    {
        ShowAccountMessage(CStr(eUnknownUserText));
        return false;
    }
    // sUser only pre-fills the field. The name that must be entered is the signed-in one, passed
    // as the required user below.
    CStr sEntered = sUser.IsEmpty() ? sSignedIn : sUser;
    CStr sEnteredDomain = sDomain;
    CStr sPassword;
    bool const fConfirmed =
        PromptCredentials(sEntered, sPassword, sEnteredDomain, pParent, sSignedIn);
    // Only the answer matters here, so the password goes whatever the outcome.
    NPasswordHash::Wipe(sPassword);
    if (fConfirmed)
        UpdateDeveloperFlag();
    return fConfirmed;
}

void InstallDeveloperFlagSink()
{
    SetDeveloperFlagSink(
        [](bool fDeveloper)
        {
            // Tested at each call, since the subsystem is created after start-up begins and
            // deleted at exit.
            if (g_pFileSubsystem)
                g_pFileSubsystem->m_fUserType1 = fDeveloper ? 1 : 0;
        });
}
