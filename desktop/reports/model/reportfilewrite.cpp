/*
 * Writes a file beside its target, syncs it and renames it over the target, so whoever opens the
 * target finds the old content or the new. A failure in any of these steps removes the temporary
 * file and shows the error.
 */
#include "reportfilewrite.h"

#include "msgbox.h"
#include "utf8.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::filesystem::path NativeReportPath(CStr const& sPath)
{
    return std::filesystem::path(ToUtf8(sPath.Text()));
}

int SyncFile(std::filesystem::path const& path)
{
    int const fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // errno is read before close, which may change it.
    int const iError = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return iError;
}

bool WriteReplacingFile(CStr const& sPath,
                        std::function<bool(std::filesystem::path const& temp)> const& write)
{
    static std::atomic<unsigned int> s_uCount{0};
    std::filesystem::path const target = NativeReportPath(sPath);
    std::filesystem::path temp = target;
    // Process id and counter keep two writes of one target apart: r.rpt is written as
    // r.rpt.tmp812-0, then as r.rpt.tmp812-1.
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(s_uCount++);
    // Cleared so that a failing writer does not report an older error; EIO stands in when the
    // writer sets none.
    errno = 0;
    bool fGood = write(temp);
    int iError = fGood ? SyncFile(temp) : (errno ? errno : EIO);
    if (fGood && iError == 0)
    {
        std::error_code ec;
        std::filesystem::rename(temp, target, ec);
        iError = ec.value();
    }
    if (iError == 0)
        return true;
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    CMsgBox::ShowFileError(iError, CFileSpec(sPath));
    return false;
}
