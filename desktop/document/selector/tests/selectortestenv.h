// A clean program state for one selector test: a temporary data folder with the INI
// file in it, no option keys, nobody signed in, an empty library registry, no file
// subsystem, a log that is not open (so messages wait in its queue, where the test reads
// them), and everything put back afterwards.
#pragma once

#include "defaults.h"
#include "fileselectorinfo.h"
#include "logger.h"
#include "optionkeys.h"
#include "shelllibrary.h"
#include "signinstate.h"

#include "../../tests/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class SelectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_pOldLogger = CLogger::SetInstance(std::make_shared<CLogger>());
        CDefaults::Instance().SetDataFolder(CStr(DataFolder()));
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(Folder() + L"4175.INI")));
        CDefaults::Instance().SetInstrumentIniFile(CFileSpec(CStr(Folder() + L"4170.INI")));
        std::filesystem::create_directories(m_Dir.Path() / "data");
        for (int i = eFirstOptionKey; i <= eLastOptionKey; ++i)
            ClearOptionKey(i);
        SetSignInStateNone();
        SetSystemMajorVersion(10);
        ResetShellLibraries();
    }
    void TearDown() override
    {
        CLogger::SetInstance(m_pOldLogger);
        CDefaults::Instance().SetDataFolder(CStr());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CDefaults::Instance().SetInstrumentIniFile(CFileSpec());
        ClearOptionKey(eOptionSignIn);
        SetSignInStateNone();
        SetSystemMajorVersion(10);
        ResetShellLibraries();
    }

    std::wstring Folder() const { return m_Dir.Folder(); }
    std::wstring DataFolder() const { return m_Dir.Folder() + L"data/"; }
    std::filesystem::path Path(std::string const& sRelative) const
    {
        return m_Dir.Path() / sRelative;
    }
    void MakeFolder(std::string const& sRelative) const
    {
        std::filesystem::create_directories(Path(sRelative));
    }
    void WriteFile(std::string const& sRelative, std::string const& sBytes) const
    {
        std::filesystem::create_directories(Path(sRelative).parent_path());
        std::ofstream(Path(sRelative), std::ios::binary) << sBytes;
    }
    static std::string ReadFile(std::filesystem::path const& path)
    {
        std::ifstream is(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(is), {});
    }

    // The messages shown, posted or logged so far, with their kinds.
    std::vector<SPendingMessage> const& Messages() const
    {
        return CLogger::Instance().GetPending();
    }
    std::vector<std::wstring> MessagesOfKind(int iKind) const
    {
        std::vector<std::wstring> out;
        for (SPendingMessage const& m : Messages())
            if (m.m_iKind == iKind)
                out.push_back(m.m_sText.Text());
        return out;
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pOldLogger;
};
