#include "scripttrust.h"

#include "userstore.h"
#include "utf8.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

namespace NScriptTrust
{
namespace
{
std::mutex g_mutex;
TAsk g_pfnAsk = nullptr;
std::set<std::string> g_setSession;
int g_nScopes = 0;
std::map<std::string, bool> g_mapScopeAnswers; // the answers of the scopes alive

std::set<std::string> ReadList()
{
    std::set<std::string> set;
    std::ifstream is(GetListFile());
    std::string sLine;
    while (std::getline(is, sLine))
        if (sLine.size() == 2 * crypto_hash_sha256_BYTES)
            set.insert(sLine);
    return set;
}

bool WriteAll(int fd, std::string const& s)
{
    std::size_t uiDone = 0;
    while (uiDone < s.size())
    {
        ssize_t const n = ::write(fd, s.data() + uiDone, s.size() - uiDone);
        if (n <= 0)
            return false;
        uiDone += static_cast<std::size_t>(n);
    }
    return true;
}
} // namespace

void SetAsker(TAsk pfnAsk)
{
    std::lock_guard<std::mutex> const lock(g_mutex);
    g_pfnAsk = pfnAsk;
}

std::string HashText(CStr const& sText)
{
    std::string const s = ToUtf8(sText.Text());
    unsigned char aHash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(aHash, reinterpret_cast<unsigned char const*>(s.data()), s.size());
    char szHex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(szHex, sizeof szHex, aHash, sizeof aHash);
    return szHex;
}

std::string GetListFile()
{
    return NUserStore::GetFolder() + "/trusted-scripts";
}

bool IsOnList(CStr const& sText)
{
    return ReadList().count(HashText(sText)) != 0;
}

bool AddToList(CStr const& sText)
{
    std::set<std::string> set = ReadList();
    if (!set.insert(HashText(sText)).second)
        return true;
    std::error_code ec;
    std::filesystem::create_directories(NUserStore::GetFolder(), ec);
    std::string sAll;
    for (std::string const& s : set)
        sAll += s + "\n";
    // A new file, the user's alone, put in place whole.
    std::string const sFile = GetListFile();
    std::string const sTemp = sFile + ".new";
    ::unlink(sTemp.c_str());
    int const fd = ::open(sTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool fOk = ::fchmod(fd, 0600) == 0 && WriteAll(fd, sAll) && ::fsync(fd) == 0;
    fOk = ::close(fd) == 0 && fOk;
    fOk = fOk && std::rename(sTemp.c_str(), sFile.c_str()) == 0;
    if (!fOk)
        ::unlink(sTemp.c_str());
    return fOk;
}

bool IsTrusted(CStr const& sText)
{
    {
        std::lock_guard<std::mutex> const lock(g_mutex);
        if (g_setSession.count(HashText(sText)))
            return true;
    }
    return IsOnList(sText);
}

CAskScope::CAskScope()
{
    std::lock_guard<std::mutex> const lock(g_mutex);
    ++g_nScopes;
}

CAskScope::~CAskScope()
{
    std::lock_guard<std::mutex> const lock(g_mutex);
    if (--g_nScopes == 0)
        g_mapScopeAnswers.clear();
}

bool MayAsk()
{
    std::lock_guard<std::mutex> const lock(g_mutex);
    return g_nScopes > 0 && g_pfnAsk;
}

bool CheckScript(CStr const& sName, CStr const& sText)
{
    if (IsTrusted(sText))
        return true;
    std::string const sHash = HashText(sText);
    TAsk pfnAsk = nullptr;
    {
        std::lock_guard<std::mutex> const lock(g_mutex);
        if (g_nScopes == 0 || !g_pfnAsk)
            return false;
        auto const it = g_mapScopeAnswers.find(sHash);
        if (it != g_mapScopeAnswers.end())
            return it->second;
        pfnAsk = g_pfnAsk;
    }
    EAnswer const eAnswer = pfnAsk(sName, sText);
    bool const fRun = eAnswer == eTrust || eAnswer == eRunNow;
    if (eAnswer == eTrust)
        AddToList(sText);
    std::lock_guard<std::mutex> const lock(g_mutex);
    if (fRun)
        g_setSession.insert(sHash);
    g_mapScopeAnswers[sHash] = fRun;
    return fRun;
}

void ForgetSession()
{
    std::lock_guard<std::mutex> const lock(g_mutex);
    g_setSession.clear();
    g_mapScopeAnswers.clear();
}
} // namespace NScriptTrust
