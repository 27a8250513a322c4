// Shared ground of the sign-in tests: a program folder of the test's own (settings, account
// file, cipher library, logs), an injected account system, and a PAM service file in that
// folder whose stack checks passwords with a script (pam_exec with expose_authtok), then
// pam_permit: no user database is needed, so the tests run as any account.
#pragma once

#include "accountinfo.h"
#include "accountsystem.h"
#include "credentialcheck.h"
#include "defaults.h"
#include "logger.h"
#include "optionkeys.h"
#include "programpath.h"

#include "../../document/tests/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFakeAccountSystem : public CAccountSystem
{
public:
    CStr GetUserName() override { return m_sUser; }
    CStr GetComputerName() override { return m_sHost; }
    std::vector<CStr> GetGroups(CStr const& sUser) override
    {
        auto const it = m_groups.find(sUser.Text());
        return it == m_groups.end() ? std::vector<CStr>() : it->second;
    }

    CStr m_sUser = CStr(L"operator");
    CStr m_sHost = CStr(L"LABPC");
    std::map<std::wstring, std::vector<CStr>> m_groups;
};

// Accounts the service's script accepts, with their passwords.
inline constexpr char const* s_pszRightPassword = "r\xc3\xafght pass \"1\"";
inline constexpr wchar_t const* s_pszRightPasswordWide = L"r\u00efght pass \"1\"";

class CAccountsGround
{
public:
    CAccountsGround() : m_pPreviousLogger(CLogger::SetInstance(std::make_shared<CLogger>()))
    {
        SetProgramFileSpec(CFileSpec(CStr(m_dir.Folder() + L"4175")));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_dir.Folder() + L"4175.INI")));
        CAccountSystem::SetInstance(&m_system);
        CAccountInfo::Instance().Reset();
        SetAccountMessageHook([this](CStr const& sText) { m_shown.push_back(sText.Text()); });
        WriteService("4175");
        NCredentialCheck::SetPamConfigFolderForTests(m_dir.Path().string());
    }
    ~CAccountsGround()
    {
        NCredentialCheck::SetPamConfigFolderForTests(std::string());
        SetAccountMessageHook(nullptr);
        SetDeveloperFlagSink(nullptr);
        CAccountInfo::Instance().Reset();
        CAccountSystem::SetInstance(nullptr);
        ClearOptionKey(8);
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CLogger::SetInstance(m_pPreviousLogger);
        SetProgramFileSpec(CFileSpec());
    }
    CAccountsGround(CAccountsGround const&) = delete;
    CAccountsGround& operator=(CAccountsGround const&) = delete;

    std::string Path(char const* pszName) const { return m_dir.Path().string() + "/" + pszName; }

    // The service file and its scripts: "operator", "guest" and "locked" have the right
    // password; "locked" fails the account step.
    void WriteService(char const* pszService) const
    {
        std::string const sCheck = Path("check.sh");
        std::string const sAccount = Path("account.sh");
        std::ofstream(sCheck)
            << "#!/bin/sh\n"
               "pw=$(tr -d '\\000')\n"
               "case \"$PAM_USER\" in operator|guest|locked|visitor) ;; *) exit 1;; esac\n"
               "[ \"$pw\" = '"
            << s_pszRightPassword << "' ]\n";
        std::ofstream(sAccount) << "#!/bin/sh\n[ \"$PAM_USER\" != locked ]\n";
        ::chmod(sCheck.c_str(), 0700);
        ::chmod(sAccount.c_str(), 0700);
        std::ofstream(Path(pszService))
            << "auth required pam_exec.so expose_authtok quiet " << sCheck << "\n"
            << "auth required pam_permit.so\n"
            << "account required pam_exec.so quiet " << sAccount << "\n"
            << "account required pam_permit.so\n";
    }

    // The cipher library beside the test's program.
    void InstallCipherLibrary() const
    {
        std::filesystem::copy_file(VTR_CRYPTO_LIBRARY, Path("vtr-crypto.so"),
                                   std::filesystem::copy_options::overwrite_existing);
    }

    static std::string ReadBytes(std::string const& sPath)
    {
        std::ifstream is(sPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
    }

    // Whether any file of the folder holds the text, as UTF-8 or UTF-16LE.
    bool AnyFileHolds(std::wstring const& sText, std::string const& sUtf8) const
    {
        std::string sUtf16;
        for (wchar_t c : sText)
            sUtf16 += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF)};
        for (auto const& entry : std::filesystem::directory_iterator(m_dir.Path()))
        {
            if (entry.path().filename() == "check.sh")
                continue;
            std::string const sBytes = ReadBytes(entry.path().string());
            if (sBytes.find(sUtf8) != std::string::npos || sBytes.find(sUtf16) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::wstring> PendingTexts() const
    {
        std::vector<std::wstring> texts;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            texts.push_back(m.m_sText.Text());
        return texts;
    }

    std::shared_ptr<CLogger> m_pPreviousLogger;
    CTempDir m_dir;
    CFakeAccountSystem m_system;
    std::vector<std::wstring> m_shown;
};
