// Helpers of the settings, root-folder and command tests: a temporary folder removed
// however the test ends, environment variables put back, and the reader of the recording
// stand-in's log (recording_command.cpp describes the record).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace NPcTest
{
// A file's bytes, empty when it cannot be read.
inline std::string ReadText(std::string const& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class CTempFolder
{
public:
    CTempFolder()
    {
        std::string sTemplate =
            (std::filesystem::temp_directory_path() / "vtr-pcsettings-XXXXXX").string();
        if (char* psz = mkdtemp(sTemplate.data()))
            m_path = std::filesystem::path(psz);
        else
            ADD_FAILURE() << "no temporary folder";
    }
    ~CTempFolder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    CTempFolder(CTempFolder const&) = delete;
    CTempFolder& operator=(CTempFolder const&) = delete;

    std::filesystem::path const& Path() const { return m_path; }
    std::string operator/(std::string const& sName) const { return (m_path / sName).string(); }

private:
    std::filesystem::path m_path;
};

inline void WriteFile(std::string const& sPath, std::string const& sText)
{
    std::ofstream out(sPath, std::ios::binary | std::ios::trunc);
    out << sText;
    ASSERT_TRUE(out.good()) << sPath;
}

// Sets an environment variable for the scope of a test and restores what was there.
class CScopedEnv
{
public:
    CScopedEnv(char const* pszName, std::string const& sValue) : m_sName(pszName)
    {
        if (char const* psz = std::getenv(pszName))
            m_osOld = psz;
        setenv(pszName, sValue.c_str(), 1);
    }
    ~CScopedEnv()
    {
        if (m_osOld)
            setenv(m_sName.c_str(), m_osOld->c_str(), 1);
        else
            unsetenv(m_sName.c_str());
    }
    CScopedEnv(CScopedEnv const&) = delete;
    CScopedEnv& operator=(CScopedEnv const&) = delete;

private:
    std::string m_sName;
    std::optional<std::string> m_osOld;
};

struct SRecordedCall
{
    int m_iPid = 0;
    int m_iGroup = 0;
    std::vector<std::string> m_vsArgv;
    std::string m_sInput;
    std::string m_sDescriptors;
};

// The calls recorded in the log, in order; a damaged record is a test failure.
inline std::vector<SRecordedCall> ReadRecordedCalls(std::string const& sLog)
{
    std::vector<SRecordedCall> vCalls;
    std::ifstream in(sLog, std::ios::binary);
    if (!in)
        return vCalls;
    std::string const sText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t i = 0;
    auto const fWord = [&]() -> std::string
    {
        std::size_t const iEnd = sText.find_first_of(" \n", i);
        std::string sWord =
            sText.substr(i, iEnd == std::string::npos ? std::string::npos : iEnd - i);
        i = iEnd == std::string::npos ? sText.size() : iEnd + 1;
        return sWord;
    };
    auto const fField = [&]() -> std::string
    {
        std::size_t const iColon = sText.find(':', i);
        if (iColon == std::string::npos)
            return ADD_FAILURE() << "field without length", i = sText.size(), std::string();
        std::size_t const n = std::stoul(sText.substr(i, iColon - i));
        std::string sValue = sText.substr(iColon + 1, n);
        i = iColon + 1 + n + 1;
        return sValue;
    };
    while (i < sText.size())
    {
        if (fWord() != "call")
        {
            ADD_FAILURE() << "damaged log " << sLog;
            break;
        }
        SRecordedCall call;
        call.m_iPid = std::stoi(fWord());
        call.m_iGroup = std::stoi(fWord());
        for (std::string sTag = fWord(); i < sText.size(); sTag = fWord())
        {
            if (sTag == "arg")
                call.m_vsArgv.push_back(fField());
            else if (sTag == "stdin")
                call.m_sInput = fField();
            else if (sTag == "fds")
            {
                std::size_t const iEnd = sText.find('\n', i);
                call.m_sDescriptors = sText.substr(i, iEnd - i);
                i = iEnd + 1;
            }
            else if (sTag == "end")
                break;
            else
            {
                ADD_FAILURE() << "unknown tag " << sTag;
                return vCalls;
            }
        }
        vCalls.push_back(std::move(call));
    }
    return vCalls;
}
} // namespace NPcTest
