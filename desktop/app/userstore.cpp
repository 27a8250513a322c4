/*
 * Reads and writes per-user string values in one INI file whose path is worked out anew on each
 * call, so a change made by SetFolder takes effect at once. Writing first creates the folder;
 * reading and deleting do not. The override string is the only state kept here.
 */
#include "userstore.h"

#include "profile.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace NUserStore
{
namespace
{
std::string& FolderOverride()
{
    static std::string s_sFolder;
    return s_sFolder;
}

std::string HomeFolder()
{
    // The account's own entry, not $HOME, which a caller can point anywhere.
    long const lSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may answer -1 for no fixed limit, hence the fallback size.
    std::vector<char> buffer(lSize > 0 ? static_cast<std::size_t>(lSize) : 16384);
    passwd entry = {};
    passwd* pEntry = nullptr;
    // An unknown user is reported by a zero return with a null pEntry, so both are tested.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &pEntry) != 0 ||
        pEntry == nullptr || pEntry->pw_dir == nullptr)
        return std::string();
    return pEntry->pw_dir;
}

std::string FileOf()
{
    return GetFolder() + "/registry.ini";
}

// Every missing folder of the path, from the top down.
bool MakeFolders(std::string const& sFolder)
{
    // Starting at 1 skips the leading slash: "/a/b" makes "/a" and then "/a/b".
    for (std::size_t ui = 1; ui <= sFolder.size(); ++ui)
    {
        if (ui < sFolder.size() && sFolder[ui] != '/')
            continue;
        std::string const sPart = sFolder.substr(0, ui);
        if (::mkdir(sPart.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    // EEXIST also comes back for a plain file of that name, so the end result is checked to be a
    // folder.
    struct stat st = {};
    return ::stat(sFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

std::string GetFolder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    char const* const pszConfig = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the base directory standard asks.
    std::string sBase = pszConfig != nullptr && pszConfig[0] == '/' ? std::string(pszConfig)
                                                                    : HomeFolder() + "/.config";
    return sBase + "/4175";
}

void SetFolder(std::string const& sFolder)
{
    std::string s = sFolder;
    // The root "/" alone keeps its slash.
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    FolderOverride() = s;
}

std::optional<std::wstring> ReadValue(std::wstring const& sKey, std::wstring const& sName)
{
    return NProfile::ReadValue(FileOf(), sKey, sName);
}

bool WriteValue(std::wstring const& sKey, std::wstring const& sName, std::wstring const& sValue)
{
    return MakeFolders(GetFolder()) && NProfile::WriteString(FileOf(), sKey, sName, sValue);
}

bool DeleteValue(std::wstring const& sKey, std::wstring const& sName)
{
    if (!ReadValue(sKey, sName))
        return true; // also when the store does not exist yet
    return NProfile::DeleteKey(FileOf(), sKey, sName);
}
} // namespace NUserStore
