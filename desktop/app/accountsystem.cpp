/*
 * Answers who runs the program, on which computer, and which groups an account has, from the
 * system's user and group database. Callers go through Instance, which gives the installed
 * replacement or else the real object. Failed lookups come back as an empty text or list, not as
 * an error.
 */
#include "accountsystem.h"

#include "utf8.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>

namespace
{
CAccountSystem*& Installed()
{
    static CAccountSystem* s_pSystem = nullptr;
    return s_pSystem;
}
} // namespace

CAccountSystem& CAccountSystem::Instance()
{
    static CAccountSystem s_Real;
    return Installed() ? *Installed() : s_Real;
}

// The pointer is not owned: it must stay valid until replaced, and null brings the real object
// back.
void CAccountSystem::SetInstance(CAccountSystem* pSystem)
{
    Installed() = pSystem;
}

CStr CAccountSystem::GetUserName()
{
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* pResult = nullptr;
    // Asks for the effective user. An account without an entry returns 0 with a null result, so
    // both are tested.
    if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &pResult) != 0 || !pResult ||
        !pResult->pw_name)
        return CStr();
    return CStr(FromUtf8(pResult->pw_name));
}

CStr CAccountSystem::GetComputerName()
{
    char acHost[HOST_NAME_MAX + 1] = {};
    // One byte is held back so that the zeroed last one still ends a name that was cut off.
    if (::gethostname(acHost, sizeof(acHost) - 1) != 0)
        return CStr();
    std::string sHost(acHost);
    // Keeps the part before the first dot: "bench3.local" gives "bench3". Without a dot, find
    // gives npos and the whole name stays.
    sHost = sHost.substr(0, sHost.find('.'));
    CStr sName(FromUtf8(sHost));
    return sName.Left(eMaxComputerName);
}

std::vector<CStr> CAccountSystem::GetGroups(CStr const& sUser)
{
    std::vector<CStr> groups;
    std::string const sName = ToUtf8(sUser.Text());
    if (sName.empty())
        return groups;
    std::vector<char> buffer(16384);
    passwd pw{};
    passwd* pResult = nullptr;
    if (::getpwnam_r(sName.c_str(), &pw, buffer.data(), buffer.size(), &pResult) != 0 || !pResult)
        return groups;
    gid_t const primary = pResult->pw_gid;
    std::vector<gid_t> ids(64);
    int n = static_cast<int>(ids.size());
    // When 64 places are too few, the call fails and puts the needed number in n: with 80 groups
    // the list grows to 80 and the second call fills it. The primary group is included.
    if (::getgrouplist(sName.c_str(), primary, ids.data(), &n) < 0)
    {
        ids.resize(static_cast<std::size_t>(n));
        if (::getgrouplist(sName.c_str(), primary, ids.data(), &n) < 0)
            return groups;
    }
    ids.resize(static_cast<std::size_t>(n));
    for (gid_t id : ids)
    {
        group gr{};
        group* pGroup = nullptr;
        // Ids without a group entry are skipped. The name points into buffer, which the next
        // lookup overwrites, so it is converted at once.
        if (::getgrgid_r(id, &gr, buffer.data(), buffer.size(), &pGroup) == 0 && pGroup &&
            pGroup->gr_name)
            groups.emplace_back(FromUtf8(pGroup->gr_name));
    }
    return groups;
}
