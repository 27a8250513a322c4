/*
 * Builds the new content in a temporary file in the target's own folder, because rename cannot
 * cross file systems. Each step runs only while the earlier ones succeeded, and a failure after
 * the open removes the temporary file.
 */
#include "filereplace.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool NFileReplace::Replace(std::string const& sPath, std::string_view svBytes)
{
    // "/etc/a.conf" gives 5, folder "/etc" and temporary "/etc/.a.conf.tmp"; without a slash, npos
    // + 1 wraps to 0.
    std::size_t const uiName = sPath.rfind('/') + 1; // 0 without a folder
    std::string const sFolder = uiName == 0 ? "." : uiName == 1 ? "/" : sPath.substr(0, uiName - 1);
    std::string const sTemporary = sPath.substr(0, uiName) + "." + sPath.substr(uiName) + ".tmp";
    // One that a crash left is made anew.
    (void)::unlink(sTemporary.c_str());
    int const fd =
        ::open(sTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool fOk = true;
    for (std::size_t uiDone = 0; fOk && uiDone < svBytes.size();)
    {
        ssize_t const n = ::write(fd, svBytes.data() + uiDone, svBytes.size() - uiDone);
        if (n < 0 && errno == EINTR)
            continue;
        fOk = n > 0;
        if (fOk)
            uiDone += static_cast<std::size_t>(n);
    }
    fOk = fOk && ::fsync(fd) == 0;
    // close stands before the && so that it runs even after a failed write.
    fOk = ::close(fd) == 0 && fOk;
    fOk = fOk && ::rename(sTemporary.c_str(), sPath.c_str()) == 0;
    if (!fOk)
    {
        int const iError = errno;
        (void)::unlink(sTemporary.c_str());
        errno = iError;
        return false;
    }
    // The target is already replaced, so a failure from here on is not reported.
    int const fdFolder = ::open(sFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder >= 0)
    {
        (void)::fsync(fdFolder);
        (void)::close(fdFolder);
    }
    return true;
}
