// The credential prompt of sign-in and what the shell does with it: the dialog in which the
// person types their user name and password (a password edit: bullets, nothing copied out),
// PromptCredentials with its five attempts checked through PAM, ConfirmUser for an operation
// the signed-in person must confirm, and UpdateDeveloperFlag, which tells the file
// subsystem whether the role is developer. Main thread only.
#pragma once

#include "editfield.h"
#include "formdialog.h"

class CCredentialPromptDlg : public CMessageFormDlg
{
public:
    enum : int
    {
        eTemplateId = 1148,
        eMessageId = 1000,
        eUserId = 1001,
        ePasswordId = 1002,
        eErrorId = 1003,
        eMaxUserLength = 512,
        eMaxPasswordLength = 255
    };

    // The user field starts with sUser; sError (empty the first time) says why the previous
    // attempt failed.
    CCredentialPromptDlg(CWnd* pParent, CStr const& sUser, CStr const& sError);
    ~CCredentialPromptDlg() override;

    bool BindFields() override;
    bool OnCancelQuery() override;

    CStr const& GetUser() const { return m_sUser; }
    CStr const& GetPassword() const { return m_sPassword; }
    void WipePassword();

private:
    CStr m_sUser;
    CStr m_sPassword;
    CStr m_sError;
};

// Splits "DOMAIN\name" at its first backslash; a name alone gets this computer's name.
void SplitDomainUser(CStr const& sEntered, CStr& sDomain, CStr& sUser);

// Asks for the credentials up to five times. sUser and sDomain pre-fill the user field and
// come back as entered; the password comes back only when accepted. With sRequiredUser set,
// only that account is accepted. Cancel answers false silently; five failures text 3700.
bool PromptCredentials(CStr& sUser, CStr& sPassword, CStr& sDomain, CWnd* pParent,
                       CStr const& sRequiredUser = CStr());

// The signed-in person confirms an operation with their own credentials (nobody else's);
// on success the file subsystem's developer flag is brought up to date.
bool ConfirmUser(CStr const& sUser, CStr const& sDomain, CWnd* pParent);
void UpdateDeveloperFlag();
// The sink that sets the file subsystem's developer flag (g_pFileSubsystem, when there is
// one); start-up installs it.
void InstallDeveloperFlagSink();
