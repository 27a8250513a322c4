/*
 * Turns board paths into places under a root folder, creates folders there, and reports a missing
 * root or a failed write once per cause. Map is the gate: it checks the text of the path, joins it
 * to the root and, under a root other than "/", follows symbolic links to see where the path ends.
 * Folder creation and Refusal go through Map, so they refuse the same paths. The reports share one
 * process-wide set of told keys and a sink behind a mutex, and CannotWrite asks CheckRoot first so
 * that a missing root takes the place of the line about the file.
 */
#include "sysroot.h"

#include "pcsettings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
bool Fail(std::string* psError, std::string_view svPath, std::string const& sWhy)
{
    // The path is shown with "?" for each NUL byte, since a message printed as a C string would
    // end there. The result is false in every case, so a caller can return the call itself.
    if (psError)
    {
        std::string sShown(svPath);
        for (char& c : sShown)
            if (c == '\0')
                c = '?';
        *psError = "\"" + sShown + "\": " + sWhy;
    }
    return false;
}

// The components of an absolute path, without empty and "." ones.
std::vector<std::string_view> Components(std::string_view sv)
{
    // The parts are views into the caller's text and must not outlive it. "/a//b/./c/" gives a, b
    // and c.
    std::vector<std::string_view> v;
    while (!sv.empty())
    {
        std::size_t const i = sv.find('/');
        std::string_view const svPart = sv.substr(0, i);
        if (!svPart.empty() && svPart != ".")
            v.push_back(svPart);
        if (i == std::string_view::npos)
            break;
        sv.remove_prefix(i + 1);
    }
    return v;
}

bool IsWithin(std::string const& sPath, std::string const& sFolder)
{
    if (sFolder == "/")
        return true;
    // The character after the prefix must be a slash: "/run/r2" begins with "/run/r" but is not
    // inside it.
    return sPath == sFolder ||
           (sPath.size() > sFolder.size() && sPath.compare(0, sFolder.size(), sFolder) == 0 &&
            sPath[sFolder.size()] == '/');
}

std::string Parent(std::string const& sPath)
{
    // The parent of "/a" and of "/" is "/", so ".." can never climb above the top, as in the
    // kernel.
    std::size_t const i = sPath.rfind('/');
    return i == 0 || i == std::string::npos ? std::string("/") : sPath.substr(0, i);
}

// Follows the path from the real root the way the kernel would, through every symbolic
// link that exists on the way, and says whether it ends inside the root. The check guards
// against a run folder holding a link to the machine's own folders; it is no defence
// against someone changing the folder between the check and the use.
bool LeadsOutOfRoot(std::string const& sRealRoot, std::vector<std::string_view> const& vsvParts)
{
    // The parts still to be walked, as owned strings, because link targets read on the way are put
    // in among them.
    std::deque<std::string> dqPending(vsvParts.begin(), vsvParts.end());
    std::string sCurrent = sRealRoot;
    bool fMissing = false;
    unsigned int uiLinks = 0;
    while (!dqPending.empty())
    {
        std::string const sPart = std::move(dqPending.front());
        dqPending.pop_front();
        if (sPart.empty() || sPart == ".")
            continue;
        // Map refuses ".." in the path itself, so one met here comes from a link's target.
        if (sPart == "..")
        {
            sCurrent = Parent(sCurrent);
            continue;
        }
        std::string const sNext = sCurrent == "/" ? "/" + sPart : sCurrent + "/" + sPart;
        struct stat st
        {
        };
        if (fMissing || lstat(sNext.c_str(), &st) != 0)
        {
            // Nothing below a missing entry can be a link; the rest is plain text.
            fMissing = true;
            sCurrent = sNext;
            continue;
        }
        if (!S_ISLNK(st.st_mode))
        {
            sCurrent = sNext;
            continue;
        }
        if (++uiLinks > 40) // the kernel's own limit; a loop of links ends here
            return true;
        // readlink writes no terminating NUL, so the string is built from the count it returns.
        std::vector<char> vcTarget(PATH_MAX + 1);
        ssize_t const n = readlink(sNext.c_str(), vcTarget.data(), PATH_MAX);
        if (n <= 0)
            return true;
        std::string const sTarget(vcTarget.data(), static_cast<std::size_t>(n));
        // An absolute target starts again at the machine's "/", not at the run folder, because the
        // kernel would do so. A relative one goes on from sCurrent, which is still the folder that
        // holds the link.
        if (sTarget.front() == '/')
            sCurrent = std::string("/"); // not = "/": GCC 12 -Wrestrict false alarm at -O3
        std::deque<std::string> dqTarget;
        std::string_view svTarget(sTarget);
        while (!svTarget.empty())
        {
            std::size_t const i = svTarget.find('/');
            dqTarget.emplace_back(svTarget.substr(0, i));
            if (i == std::string_view::npos)
                break;
            svTarget.remove_prefix(i + 1);
        }
        // The target goes before the remaining parts, so it is resolved first. With root /run/r
        // and etc linked to "../../etc", the path /etc/x leaves "..", "..", "etc", "x" pending and
        // ends at /etc/x, outside the root.
        dqPending.insert(dqPending.begin(), dqTarget.begin(), dqTarget.end());
    }
    return !IsWithin(sCurrent, sRealRoot);
}
} // namespace

// The root is copied here, so an object made before the settings are loaded keeps the earlier
// root.
CSysRoot::CSysRoot() : CSysRoot(CPcSettings::Instance().Root()) {}

CSysRoot::CSysRoot(std::string sRoot)
{
    // lexically_normal keeps a trailing slash ("/run/./r/" becomes "/run/r/"), which the loop
    // drops because IsWithin and the joining in Map expect none. An empty root becomes "/".
    std::string s = std::filesystem::path(sRoot).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    m_sRoot = s.empty() ? std::string("/") : s;
}

// sMapped is assigned in the last step, so a refusal leaves the caller's string as it was.
bool CSysRoot::Map(std::string_view svPath, std::string& sMapped, std::string* psError) const
{
    if (svPath.empty())
        return Fail(psError, svPath, "empty path");
    // The system calls take C strings and would stop at the NUL, using a shorter path than the one
    // checked.
    if (svPath.find('\0') != std::string_view::npos)
        return Fail(psError, svPath, "holds a NUL byte");
    if (svPath.front() != '/')
        return Fail(psError, svPath, "not an absolute path");
    std::vector<std::string_view> const vsvParts = Components(svPath);
    // Whole components are compared, so a name such as "a..b" is accepted.
    for (std::string_view const svPart : vsvParts)
        if (svPart == "..")
            return Fail(psError, svPath, "holds \"..\"");

    // The root "/" contributes nothing, otherwise "/etc/x" would come out as "//etc/x".
    std::string sResult = m_sRoot == "/" ? std::string() : m_sRoot;
    for (std::string_view const svPart : vsvParts)
        sResult.append("/").append(svPart);
    if (sResult.empty())
        sResult = std::string("/");

    if (m_sRoot != "/")
    {
        // The board's own folders may well be links (to the flash partition); only a run
        // folder is held to stay inside itself.
        char* pszReal = realpath(m_sRoot.c_str(), nullptr);
        if (!pszReal)
            return Fail(psError, svPath, "root folder " + m_sRoot + ": " + std::strerror(errno));
        // The link check compares real paths, because the root folder may itself be reached
        // through a link; the mapped result keeps the configured spelling.
        std::string const sRealRoot(pszReal);
        std::free(pszReal);
        if (LeadsOutOfRoot(sRealRoot, vsvParts))
            return Fail(psError, svPath, "a symbolic link on the way leads out of the root folder");
    }
    sMapped = std::move(sResult);
    return true;
}

bool CSysRoot::CreateFolders(std::string_view svPath, std::string* psError) const
{
    return CreateFoldersOf(svPath, true, psError);
}

bool CSysRoot::CreateParentFolders(std::string_view svPath, std::string* psError) const
{
    return CreateFoldersOf(svPath, false, psError);
}

bool CSysRoot::CreateFoldersOf(std::string_view svPath, bool fIncludingLast,
                               std::string* psError) const
{
    std::string sMapped;
    // Mapping comes first, so a refused path creates no folder at all.
    if (!Map(svPath, sMapped, psError))
        return false;
    std::vector<std::string_view> vsvParts = Components(svPath);
    if (!fIncludingLast && !vsvParts.empty())
        vsvParts.pop_back();
    std::string sFolder = m_sRoot == "/" ? std::string() : m_sRoot;
    for (std::string_view const svPart : vsvParts)
    {
        sFolder.append("/").append(svPart);
        // Trying mkdir and sorting out EEXIST afterwards also copes with another process creating
        // the same folder meanwhile. Folders made before a later failure stay.
        if (mkdir(sFolder.c_str(), 0755) == 0)
            continue;
        // Saved before stat, which may overwrite errno. stat follows links, so a link to a folder
        // counts as a folder.
        int const iErr = errno;
        struct stat st
        {
        };
        if (iErr == EEXIST && stat(sFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            continue;
        return Fail(psError, svPath,
                    sFolder + ": " + (iErr == EEXIST ? "not a folder" : std::strerror(iErr)));
    }
    return true;
}

std::string CSysRoot::Refusal(std::string_view svPath) const
{
    std::string sMapped, sError;
    return Map(svPath, sMapped, &sError) ? std::string() : sError;
}

namespace
{
struct SReports
{
    std::mutex m_Mutex;
    std::set<std::string> m_ssTold;
    std::function<void(std::string const&)> m_fnSink;
};

SReports& Reports()
{
    static SReports s_Reports;
    return s_Reports;
}

// One line for the key, the first time only.
void Tell(std::string const& sKey, std::string const& sLine)
{
    SReports& r = Reports();
    std::lock_guard const lock(r.m_Mutex);
    if (!r.m_ssTold.insert(sKey).second)
        return;
    // The sink runs with the mutex held, so it must not call back into these reports.
    if (r.m_fnSink)
        r.m_fnSink(sLine);
    else
    {
        std::string const s = sLine + "\n";
        std::fwrite(s.data(), 1, s.size(), stderr);
        std::fflush(stderr);
    }
}
} // namespace

bool NSysRootReport::CheckRoot(CSysRoot const& root)
{
    struct stat st
    {
    };
    int const iStat = ::stat(root.Root().c_str(), &st);
    if (iStat == 0 && S_ISDIR(st.st_mode))
        return true;
    // Tell prints this cause once, but the result stays false on each call while the folder is
    // missing.
    std::string const sWhy = iStat == 0 ? "not a folder" : std::strerror(errno);
    Tell("root " + root.Root(), "vtr_app: root folder " + root.Root() + ": " + sWhy +
                                    "; no calibration, options or data file can be kept until "
                                    "it is there (\"root\" in the settings)");
    return false;
}

void NSysRootReport::CannotWrite(CSysRoot const& root, std::string_view svWhat,
                                 std::string const& sFile, std::string_view svWhy)
{
    if (!CheckRoot(root))
        return;
    std::string sLine = "vtr_app: ";
    sLine.append(svWhat).append(" ").append(sFile).append(" cannot be written: ").append(svWhy);
    // The key holds the file and not the reason, so a second failure of the same file for another
    // reason stays silent.
    Tell("file " + sFile, sLine);
}

void NSysRootReport::CannotWrite(CSysRoot const& root, std::string_view svWhat,
                                 std::string const& sFile, int iErrno)
{
    // The caller hands over the error number it saved, because the stat in CheckRoot may change
    // errno.
    CannotWrite(root, svWhat, sFile, std::strerror(iErrno));
}

void NSysRootReport::SetSink(std::function<void(std::string const&)> fnSink)
{
    SReports& r = Reports();
    // Sink and told keys change under one lock, so no line can slip in between and be forgotten.
    std::lock_guard const lock(r.m_Mutex);
    r.m_fnSink = std::move(fnSink);
    r.m_ssTold.clear();
}
