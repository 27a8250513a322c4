// The check of a user name and password without signing the user on, through PAM, and the
// authentication log "auth.log" beside the program in which its failures are noted (by text
// id and status, never with a password). Main thread only.
//
// Settings (section "private" of the application's settings file): "SignInService", the PAM
// service (default "4175"; without a file of its own the system's "other" stack applies), and
// "GuestAccounts", names of accounts that are never accepted, separated by commas (default
// "guest,nobody").
#pragma once

#include "cstr.h"

#include <string>

namespace NCredentialCheck
{
enum EOutcome : int
{
    eAccepted,
    eRefused,        // wrong name or password, or a domain this computer cannot check
    eAccountRefused, // the credentials are right but the account may not be used (locked)
    eGuest,          // a guest account
    eFailed          // the check itself could not be made
};

enum : unsigned int
{
    eIdentityUnreadableText = 3710,
    eStartFailedText = 3711,
    eAuthenticateFailedText = 3712,
    eAccountFailedText = 3713,
    eConversationFailedText = 3714,
    eForeignDomainText = 3715,
    eGuestText = 3716
};

inline constexpr long s_lMaxAuthLogSize = 50000;

// Every failure is noted in the authentication log and refuses: nothing counts as accepted
// unless each step said so. The domain may be empty; otherwise it must be this computer's.
EOutcome CheckCredentials(CStr const& sDomain, CStr const& sUser, CStr const& sPassword);

// Tests only: the folder that holds the PAM service file (empty: the system's).
void SetPamConfigFolderForTests(std::string const& sFolder);
} // namespace NCredentialCheck

// True only when the credentials are accepted and the account is no guest.
bool ValidateCredentials(CStr const& sDomain, CStr const& sUser, CStr const& sPassword);

// Appends one entry: the local time in ctime's form, two blanks, the text in the ANSI code
// page, a line end when the text has none. A log grown beyond 50,000 bytes starts again.
void WriteAuthLog(CStr const& sText);
