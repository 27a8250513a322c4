/*
 * Checks a name and password by running one PAM transaction and logs each refusal or failure.
 * CheckCredentials compares the domain, fills an SConversation and starts PAM, whose modules call
 * Converse back for the answers. Authentication, the account check, the reading of the settled
 * identity and the guest list follow in that order, and the first step that fails decides the
 * outcome. ValidateCredentials reduces that outcome to a bool, while LogFailure goes through
 * WriteAuthLog to the file beside the program.
 */
#include "credentialcheck.h"

#include "accountsystem.h"
#include "defaults.h"
#include "inifile.h"
#include "programpath.h"
#include "utf8.h"

#include <security/pam_appl.h>

#include <sodium.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace
{
enum : int
{
    eSettingCapacity = 1024
};

std::string& PamConfigFolder()
{
    static std::string s_sFolder;
    return s_sFolder;
}

// sodium_memzero is used because a plain memset on a string about to go away may be optimised out.
// The wipe must come before clear, which sets the size to zero.
void WipeNarrow(std::string& s)
{
    if (!s.empty())
        sodium_memzero(s.data(), s.size());
    s.clear();
}

// What the conversation answers; wiped when the check ends.
struct SConversation
{
    std::string m_sUser;
    std::string m_sPassword;
    ~SConversation()
    {
        WipeNarrow(m_sUser);
        WipeNarrow(m_sPassword);
    }
};

int Converse(int iCount, pam_message const** ppMessages, pam_response** ppResponses, void* pData)
{
    if (iCount <= 0 || iCount > PAM_MAX_NUM_MSG || !ppResponses)
        return PAM_CONV_ERR;
    auto const* pConversation = static_cast<SConversation const*>(pData);
    // The zeroed memory matters: a null resp marks an entry without an answer, both for the test
    // below and for the clean-up. The array and its strings come from calloc and strdup because
    // PAM releases them with free.
    auto* pResponses = static_cast<pam_response*>(
        std::calloc(static_cast<std::size_t>(iCount), sizeof(pam_response)));
    if (!pResponses)
        return PAM_BUF_ERR;
    for (int i = 0; i < iCount; ++i)
    {
        char const* pszAnswer = nullptr;
        switch (ppMessages[i]->msg_style)
        {
        case PAM_PROMPT_ECHO_OFF:
            pszAnswer = pConversation->m_sPassword.c_str();
            break;
        case PAM_PROMPT_ECHO_ON:
            pszAnswer = pConversation->m_sUser.c_str();
            break;
        case PAM_ERROR_MSG:
        case PAM_TEXT_INFO:
            // Messages need no answer, so their entry keeps a null resp and skips the test that
            // would fail the conversation.
            continue;
        default:
            pszAnswer = nullptr;
            break;
        }
        if (pszAnswer)
            pResponses[i].resp = ::strdup(pszAnswer);
        // Null here means an unknown prompt style or a failed strdup. Earlier answers may hold the
        // password, so they are wiped before they are freed.
        if (!pResponses[i].resp)
        {
            // PAM owns the answers only when the conversation succeeds.
            for (int j = 0; j < i; ++j)
                if (pResponses[j].resp)
                {
                    sodium_memzero(pResponses[j].resp, std::strlen(pResponses[j].resp));
                    std::free(pResponses[j].resp);
                }
            std::free(pResponses);
            return PAM_CONV_ERR;
        }
    }
    *ppResponses = pResponses;
    return PAM_SUCCESS;
}

CStr ReadSetting(wchar_t const* pszKey, wchar_t const* pszDefault)
{
    CStr sValue;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadString(CIniFile::ePrivate, CStr(pszKey), sValue, eSettingCapacity, CStr(pszDefault));
    return sValue.Trim();
}

bool IsGuest(std::string const& sUser)
{
    CStr const sList = ReadSetting(L"GuestAccounts", L"guest,nobody");
    std::wstring const& s = sList.Text();
    // With "guest,nobody" the first pass takes positions 0 to 5, the second 6 to 12, and uFrom
    // becomes 13, past the size of 12, which ends the loop. Empty parts, as in "guest,,nobody",
    // are skipped.
    for (std::size_t uFrom = 0; uFrom <= s.size();)
    {
        std::size_t uComma = s.find(L',', uFrom);
        if (uComma == std::wstring::npos)
            uComma = s.size();
        CStr sName(s.substr(uFrom, uComma - uFrom));
        sName.Trim();
        if (!sName.IsEmpty() && ToUtf8(sName.Text()) == sUser)
            return true;
        uFrom = uComma + 1;
    }
    return false;
}

void LogFailure(unsigned int uTextId, CStr const& sUser, int iStatus)
{
    WriteAuthLog(sUser + L": " + CStr(MakeFormat(CStr(uTextId)) % iStatus));
}

// Ends the transaction whatever happened; the status of its last step goes with it.
class CPamTransaction
{
public:
    ~CPamTransaction()
    {
        if (m_pHandle)
            ::pam_end(m_pHandle, m_iStatus);
    }
    pam_handle_t* m_pHandle = nullptr;
    int m_iStatus = PAM_SUCCESS;
};
} // namespace

namespace NCredentialCheck
{
void SetPamConfigFolderForTests(std::string const& sFolder)
{
    PamConfigFolder() = sFolder;
}

EOutcome CheckCredentials(CStr const& sDomain, CStr const& sUser, CStr const& sPassword)
{
    // A foreign domain is refused before PAM starts, so the password is not tried against a local
    // account of the same name.
    if (!sDomain.IsEmpty() &&
        sDomain.CompareNoCase(CAccountSystem::Instance().GetComputerName()) != 0)
    {
        LogFailure(eForeignDomainText, sDomain + L"\\" + sUser, PAM_USER_UNKNOWN);
        return eRefused;
    }
    if (sUser.IsEmpty())
    {
        LogFailure(eAuthenticateFailedText, sUser, PAM_USER_UNKNOWN);
        return eRefused;
    }
    SConversation conversation;
    conversation.m_sUser = ToUtf8(sUser.Text());
    conversation.m_sPassword = ToUtf8(sPassword.Text());
    pam_conv const conv{&Converse, &conversation};
    std::string const sService = ToUtf8(ReadSetting(L"SignInService", L"4175").Text());
    // Declared after the conversation and therefore destroyed before it: pam_end runs while the
    // data that conv points to still exists.
    CPamTransaction pam;
    pam.m_iStatus =
        PamConfigFolder().empty()
            ? ::pam_start(sService.c_str(), conversation.m_sUser.c_str(), &conv, &pam.m_pHandle)
            : ::pam_start_confdir(sService.c_str(), conversation.m_sUser.c_str(), &conv,
                                  PamConfigFolder().c_str(), &pam.m_pHandle);
    if (pam.m_iStatus != PAM_SUCCESS || !pam.m_pHandle)
    {
        LogFailure(eStartFailedText, sUser, pam.m_iStatus);
        return eFailed;
    }
    pam.m_iStatus = ::pam_authenticate(pam.m_pHandle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // A conversation error says nothing about the password, so it is kept apart from refused
    // credentials.
    if (pam.m_iStatus == PAM_CONV_ERR)
    {
        LogFailure(eConversationFailedText, sUser, pam.m_iStatus);
        return eFailed;
    }
    if (pam.m_iStatus != PAM_SUCCESS)
    {
        LogFailure(eAuthenticateFailedText, sUser, pam.m_iStatus);
        return eRefused;
    }
    pam.m_iStatus = ::pam_acct_mgmt(pam.m_pHandle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    if (pam.m_iStatus != PAM_SUCCESS)
    {
        LogFailure(eAccountFailedText, sUser, pam.m_iStatus);
        return eAccountRefused;
    }
    // The identity the modules settled on, which may differ from the name typed.
    void const* pItem = nullptr;
    int const iItem = ::pam_get_item(pam.m_pHandle, PAM_USER, &pItem);
    if (iItem != PAM_SUCCESS || !pItem || !*static_cast<char const*>(pItem))
    {
        // pam_get_item can succeed and still give no name. PAM_USER_UNKNOWN is then used, so that
        // neither the log nor pam_end gets a success status.
        pam.m_iStatus = iItem != PAM_SUCCESS ? iItem : PAM_USER_UNKNOWN;
        LogFailure(eIdentityUnreadableText, sUser, pam.m_iStatus);
        return eFailed;
    }
    std::string const sIdentity(static_cast<char const*>(pItem));
    // Both names are tested, since a module may map the typed name to another account: either one
    // being on the list is enough to refuse.
    if (IsGuest(sIdentity) || IsGuest(conversation.m_sUser))
    {
        LogFailure(eGuestText, sUser, PAM_PERM_DENIED);
        return eGuest;
    }
    return eAccepted;
}
} // namespace NCredentialCheck

bool ValidateCredentials(CStr const& sDomain, CStr const& sUser, CStr const& sPassword)
{
    return NCredentialCheck::CheckCredentials(sDomain, sUser, sPassword) ==
           NCredentialCheck::eAccepted;
}

void WriteAuthLog(CStr const& sText)
{
    CFileSpec log = GetProgramFileSpec();
    log.SetFileName(CStr(L"auth.log"));
    std::string const sPath = log.GetNativePath();
    struct stat st
    {
    };
    // A failed stat, as for a log that does not exist yet, also chooses append, which creates the
    // file. At exactly 50000 bytes the entry is still appended; from 50001 on, "wb" empties the
    // log first.
    bool const fAppend =
        ::stat(sPath.c_str(), &st) != 0 || st.st_size <= NCredentialCheck::s_lMaxAuthLogSize;
    std::FILE* pFile = std::fopen(sPath.c_str(), fAppend ? "ab" : "wb");
    if (!pFile)
        return;
    std::time_t const now = std::time(nullptr);
    // ctime_r needs 26 bytes and ends its text with a newline, so the time has a line of its own
    // and the entry's text follows on the next. The substitute "?\n" keeps that shape.
    char acTime[32] = {};
    if (!::ctime_r(&now, acTime))
        std::strcpy(acTime, "?\n");
    std::string sEntry = std::string(acTime) + "  " + ToAnsi(sText.Text());
    if (sEntry.back() != '\n')
        sEntry += '\n';
    std::fwrite(sEntry.data(), 1, sEntry.size(), pFile);
    std::fflush(pFile);
    std::fclose(pFile);
}
