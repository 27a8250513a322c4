#include "instancemutex.h"

#include "defaults.h"
#include "inifile.h"
#include "utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CStr GetInstanceMutexName(CStr const& sExecutableName)
{
    return CStr(L"VeltranaCorporation") + sExecutableName + CStr(L"ApplicationRuning.lock");
}

SInstanceMutex* CreateInstanceMutex(CStr const& sFolder, CStr const& sExecutableName)
{
    auto* pMutex = new SInstanceMutex;
    std::string sDir = ToUtf8(sFolder.Text());
    while (sDir.size() > 1 && sDir.back() == '/')
        sDir.pop_back();
    ::mkdir(sDir.c_str(), 0755);
    std::string const sPath = sDir + "/" + ToUtf8(GetInstanceMutexName(sExecutableName).Text());
    // Read access is enough for flock, so an instance of another account can take a lock file
    // that this one made.
    int const fd = ::open(sPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        pMutex->m_dwError = static_cast<std::uint32_t>(errno);
        return pMutex;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        pMutex->m_dwError = errno == EWOULDBLOCK ? SInstanceMutex::eAlreadyExists
                                                 : static_cast<std::uint32_t>(errno);
        ::close(fd);
        return pMutex;
    }
    pMutex->m_hMutex = fd;
    return pMutex;
}

void CloseInstanceMutex(SInstanceMutex* pMutex)
{
    if (!pMutex)
        return;
    if (pMutex->m_hMutex >= 0)
        ::close(pMutex->m_hMutex);
    delete pMutex;
}

namespace
{
CStr& LockFolderOverride()
{
    static CStr s_sFolder;
    return s_sFolder;
}
} // namespace

void SetInstanceLockFolder(CStr const& sFolder)
{
    LockFolderOverride() = sFolder;
}

CStr GetInstanceLockFolder()
{
    if (!LockFolderOverride().IsEmpty())
        return LockFolderOverride();
    CStr sFolder;
    CIniFile(CDefaults::Instance().GetApplicationIniFile())
        .ReadString(CIniFile::ePrivate, CStr(L"LockFolder"), sFolder, 1024, CStr());
    return sFolder.IsEmpty() ? CStr(L"/tmp") : sFolder;
}
