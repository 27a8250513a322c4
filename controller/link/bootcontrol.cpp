#include "bootcontrol.h"

#include "comcrc.h"
#include "networkinterface.h"
#include "sysroot.h"
#include "tmtimer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace
{
// The desktop program retries its datagram every 3 s; the pause lets the reply of a
// connection already under way settle before the network is touched.
constexpr std::uint64_t s_ullBroadcastWaitUs = 2000000;
constexpr std::uint32_t s_ulConflictHost = 254;

bool MapPath(CPcSettings const& settings, char const* pszPath, std::string& sMapped)
{
    return CSysRoot(settings.Root()).Map(pszPath, sMapped);
}

// For files this program writes; on the board their folders exist already.
bool MapForWriting(CPcSettings const& settings, char const* pszPath, std::string& sMapped)
{
    CSysRoot const root(settings.Root());
    return root.Map(pszPath, sMapped) && root.CreateParentFolders(pszPath);
}

bool WriteAll(int fd, char const* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const k = ::write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

void CopyText(char const* pszFrom, char* pszOut, std::size_t n)
{
    if (!pszOut || n == 0)
        return;
    std::size_t const uiLen = std::min(std::strlen(pszFrom), n - 1);
    std::memcpy(pszOut, pszFrom, uiLen);
    pszOut[uiLen] = '\0';
}

bool IsPlainWord(char const* psz)
{
    if (!psz || !*psz)
        return false;
    for (unsigned char const* p = reinterpret_cast<unsigned char const*>(psz); *p; ++p)
        if (*p <= ' ' || *p == 0x7F)
            return false;
    return true;
}

[[noreturn]] void DefaultExit(int iStatus)
{
    std::fflush(nullptr);
    std::_Exit(iStatus);
}
} // namespace

void CBootControl::SetExitHook(TExitHook pfnHook)
{
    ms_pfnExitHook = pfnHook;
}

void CBootControl::Reboot()
{
    if (ms_pfnExitHook)
        ms_pfnExitHook(eRebootStatus);
    else
        DefaultExit(eRebootStatus);
}

void CBootControl::Reboot(bool fRunApp, TSettings settings)
{
    if (!SetBootSelect(fRunApp, settings))
        std::fprintf(stderr, "vtr_app: the run-application marker could not be %s\n",
                     fRunApp ? "created" : "removed");
    Reboot();
}

bool CBootControl::SetBootSelect(bool fRunApp, TSettings settings)
{
    std::string sPath;
    if (!fRunApp)
        return MapPath(settings, s_szBootFlagName, sPath) &&
               (::unlink(sPath.c_str()) == 0 || errno == ENOENT);
    if (!MapForWriting(settings, s_szBootFlagName, sPath))
        return false;
    int const fd = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool CBootControl::IsAppSelected(TSettings settings)
{
    std::string sPath;
    if (!MapPath(settings, s_szBootFlagName, sPath))
        return false;
    int const fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void CBootControl::SetAppVersion(char const* pszVersion, TSettings settings)
{
    CopyText(pszVersion ? pszVersion : "", s_szAppVersion, sizeof s_szAppVersion);
    std::string sPath;
    if (!MapForWriting(settings, s_szAppVersionFile, sPath))
        return;
    // Truncated: a shorter version must not leave the tail of a longer one behind.
    int const fd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::string const sLine = std::string(s_szAppVersion) + "\n";
    WriteAll(fd, sLine.data(), sLine.size());
    ::close(fd);
}

void CBootControl::GetAppVer(char* pszOut, std::size_t n)
{
    CopyText(s_szAppVersion, pszOut, n);
}

void CBootControl::GetBootVer(char* pszOut, std::size_t n, TSettings settings)
{
    if (s_szBootVersion[0] == '\0')
    {
        std::string sPath;
        if (MapPath(settings, s_szBootVersionFile, sPath))
        {
            int const fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
            {
                char ac[eVersionSize] = {};
                std::size_t uiRead = 0;
                while (uiRead < sizeof ac)
                {
                    ssize_t const k = ::read(fd, ac + uiRead, sizeof ac - uiRead);
                    if (k < 0 && errno == EINTR)
                        continue;
                    if (k <= 0)
                        break;
                    uiRead += static_cast<std::size_t>(k);
                }
                ::close(fd);
                ac[eVersionSize - 1] = '\0';
                ac[std::strcspn(ac, "\r\n")] = '\0';
                std::memcpy(s_szBootVersion, ac, sizeof ac);
            }
        }
    }
    CopyText(s_szBootVersion, pszOut, n);
}

std::uint16_t CBootControl::GetAppCRC(TSettings settings)
{
    if (s_uiAppCRC16 != 0)
        return s_uiAppCRC16;
    std::string sPath;
    if (!MapPath(settings, s_szAppFilename, sPath))
        return 0;
    int const fd = ::open(sPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    CCommCRC const crc;
    unsigned short uiCRC = 0;
    char ac[1024];
    bool fOk = true;
    for (;;)
    {
        ssize_t const k = ::read(fd, ac, sizeof ac);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0)
            fOk = false;
        if (k <= 0)
            break;
        uiCRC = crc(ac, static_cast<unsigned>(k), uiCRC);
    }
    ::close(fd);
    // A file that could not be read whole has no CRC worth keeping.
    if (!fOk)
        return 0;
    s_uiAppCRC16 = uiCRC;
    return uiCRC;
}

void CBootControl::ForgetCaches()
{
    s_szBootVersion[0] = '\0';
    s_uiAppCRC16 = 0;
}

bool CBootControl::IsIP(char const* pszAddress, char const* pszMask, TSettings settings)
{
    CNetworkInterface const network(settings);
    return std::strcmp(network.GetIPAddress(), pszAddress) == 0 &&
           (!pszMask || !*pszMask || std::strcmp(network.GetSubnetMask(), pszMask) == 0);
}

bool CBootControl::SetIP(char const* pszAddress, char const* pszMask, TSettings settings,
                         std::string* psError)
{
    CNetworkInterface network(settings);
    network.UseDHCP(false);
    network.SetIPAddress(pszAddress);
    if (pszMask && *pszMask)
        network.SetSubnetMask(pszMask);
    return network.RestartIfChanged(settings, psError);
}

void CBootControl::GetIP(std::uint8_t (&aubAddress)[4], std::uint8_t (&aubMask)[4],
                         TSettings settings)
{
    CNetworkInterface const network(settings);
    std::uint32_t ulAddress = 0, ulMask = 0;
    if (!NIPv4::Parse(network.GetIPAddress(), ulAddress))
        ulAddress = 0;
    if (!NIPv4::Parse(network.GetSubnetMask(), ulMask))
        ulMask = 0;
    for (int i = 0; i < 4; ++i)
    {
        aubAddress[i] = static_cast<std::uint8_t>(ulAddress >> (24 - 8 * i));
        aubMask[i] = static_cast<std::uint8_t>(ulMask >> (24 - 8 * i));
    }
}

bool CBootControl::GetBroadcastID(std::string* psFirst, std::string* psSecond, TSettings settings)
{
    std::string sPath;
    if (!MapPath(settings, s_szBroadcastIDFile, sPath))
        return false;
    std::ifstream in(sPath);
    std::string sFirst, sSecond;
    bool const fBoth = static_cast<bool>(in >> sFirst >> sSecond);
    if (psFirst)
        *psFirst = sFirst;
    if (psSecond)
        *psSecond = sSecond;
    // A file written whole ends with a line feed behind the second word.
    return fBoth && in.peek() != std::ifstream::traits_type::eof();
}

bool CBootControl::SetBroadcastID(char const* pszFirst, char const* pszSecond, TSettings settings)
{
    if (!IsPlainWord(pszFirst) || !IsPlainWord(pszSecond))
        return false;
    std::string sPath;
    if (!MapForWriting(settings, s_szBroadcastIDFile, sPath))
        return false;
    int const fd = ::open(sPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string const sText = std::string(pszFirst) + "\n" + pszSecond + "\n";
    bool const fOk = WriteAll(fd, sText.data(), sText.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && fOk;
}

bool CBootControl::IsAssignableAddress(std::uint32_t ulAddress, std::uint32_t ulSender,
                                       std::uint32_t ulMask)
{
    if (!NIPv4::IsMask(ulMask))
        return false;
    std::uint32_t const ulFirst = ulAddress >> 24;
    if (ulAddress == 0 || ulFirst == 0 || ulFirst >= 224) // this network, multicast, reserved
        return false;
    if ((ulAddress & ulMask) != (ulSender & ulMask))
        return false;
    std::uint32_t const ulHost = ulAddress & ~ulMask;
    // Networks of one or two addresses have no network or broadcast address of their own.
    if (~ulMask > 1 && (ulHost == 0 || ulHost == ~ulMask))
        return false;
    return true;
}

bool CBootControl::HandleBroadcast(CCommTCPBase::SInstrumentIPAddr const& datagram,
                                   std::uint32_t ulSender, bool& fNamed, TSettings settings,
                                   std::string* psError)
{
    fNamed = AcceptBroadcast(datagram, settings);
    std::uint32_t ulWanted = datagram.Address();
    if (fNamed)
        SleepMicroseconds(s_ullBroadcastWaitUs);
    else if (IsIPConflict(datagram, settings))
        ulWanted = (ulWanted & 0xFFFFFF00u) | s_ulConflictHost;
    else
        return false;

    // Keeping the current address needs no check; a new one must be reachable from the
    // desktop program that asks for it.
    CNetworkInterface const current(settings);
    std::uint32_t ulCurrent = 0, ulMask = 0;
    bool const fKeep = NIPv4::Parse(current.GetIPAddress(), ulCurrent) && ulCurrent == ulWanted;
    if (!fKeep && (!NIPv4::Parse(current.GetSubnetMask(), ulMask) ||
                   !IsAssignableAddress(ulWanted, ulSender, ulMask)))
    {
        if (psError)
            *psError = "discovery asked for " + NIPv4::Format(ulWanted) + " from " +
                       NIPv4::Format(ulSender) + ", which is no address for this instrument";
        fNamed = false;
        return false;
    }
    return SetIP(NIPv4::Format(ulWanted).c_str(), "", settings, psError);
}

bool AcceptBroadcast(CCommTCPBase::SInstrumentIPAddr const& datagram, CPcSettings const& settings)
{
    std::string sFirst, sSecond;
    CBootControl::GetBroadcastID(&sFirst, &sSecond, settings);
    // Without an identity there is nothing to be named by, not even two empty fields.
    if (sFirst.empty() || sSecond.empty())
        return false;
    return datagram.Model() == sFirst && datagram.Serial() == sSecond;
}

bool IsIPConflict(CCommTCPBase::SInstrumentIPAddr const& datagram, CPcSettings const& settings)
{
    return NIPv4::Format(datagram.Address()) == CNetworkInterface(settings).GetIPAddress();
}
