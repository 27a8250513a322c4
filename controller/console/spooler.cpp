/*
 * Collects text written to a stream in a temporary file of this process and hands the finished
 * file to lpr, for a printer queue or a transmission queue. The stream's buffer writes straight to
 * a descriptor; the base class owns the folder, the file and the hand-over, while the derived
 * classes supply the lpr options, device test and message codes. A job runs from open() through
 * writing to Spool(), which opens the next file once lpr has accepted the last. The printer class
 * also lists the filters in a folder and selects one through a symbolic link.
 */
#include "spooler.h"

#include "cmdrunner.h"
#include "consoletexts.h"
#include "directory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int s_iFileCount = 100; // spool file numbers of a process: 0 to 99
// Compared in QueueFull with a count that starts below zero, so it is not itself the number of
// entries allowed.
constexpr int s_iQueueLimit = 80;
constexpr char s_szLinkFolder[] = "/var/opt/lib";
constexpr char s_szLinkName[] = "print_filter";
constexpr std::size_t s_uiMaxLinkTarget = 64 * 1024; // far beyond any real path

constexpr NNamedValues::EValue s_ePrinterError = static_cast<NNamedValues::EValue>(3706);
constexpr NNamedValues::EValue s_eTransmissionError = static_cast<NNamedValues::EValue>(3707);
constexpr NNamedValues::EValue s_eFailedToRespond = static_cast<NNamedValues::EValue>(4104);
constexpr NNamedValues::EValue s_ePrintQueueFull = static_cast<NNamedValues::EValue>(4105);
constexpr NNamedValues::EValue s_eTransmissionQueueFull = static_cast<NNamedValues::EValue>(4106);

std::string Reason(std::string const& sWhat, int iErr)
{
    std::string s = sWhat;
    s += ": ";
    s += std::strerror(iErr);
    return s;
}

// Repeats short writes until all n bytes are out and retries when a signal interrupts. A write
// that returns 0 counts as a failure, which keeps the loop from spinning; part of the text may
// then already be in the file.
bool WriteAll(int fd, char const* p, std::size_t n)
{
    while (n > 0)
    {
        ssize_t const k = write(fd, p, n);
        if (k < 0 && errno == EINTR)
            continue;
        if (k <= 0)
            return false;
        p += k;
        n -= static_cast<std::size_t>(k);
    }
    return true;
}

// A folder's entries other than "." and "..", in the system's order; empty when it cannot
// be read.
std::vector<std::string> ListFolder(std::string const& sPlace)
{
    std::vector<std::string> vs;
    CDirectoryResource const dir(sPlace);
    if (!dir.IsOpen())
        return vs;
    while (dirent const* pEntry = readdir(dir.GetHandle()))
    {
        if (std::strcmp(pEntry->d_name, ".") == 0 || std::strcmp(pEntry->d_name, "..") == 0)
            continue;
        vs.emplace_back(pEntry->d_name);
    }
    return vs;
}
} // namespace

// ---- CSpoolFileBuf ----

CSpoolFileBuf::CSpoolFileBuf()
{
    // The whole array is the put area, so overflow is called only when it is full.
    setp(m_acBuffer, m_acBuffer + sizeof m_acBuffer);
}

CSpoolFileBuf::~CSpoolFileBuf()
{
    Discard();
}

// Takes over the descriptor: Close or Discard will close it. A file still attached is closed first
// and its unwritten text dropped, and an earlier write failure is forgotten.
void CSpoolFileBuf::Attach(int fd)
{
    Discard();
    m_fd = fd;
    m_fFailed = false;
}

bool CSpoolFileBuf::Flush()
{
    // Counted before setp resets the pointers; the bytes themselves stay in the array for
    // WriteAll.
    std::size_t const n = static_cast<std::size_t>(pptr() - pbase());
    setp(m_acBuffer, m_acBuffer + sizeof m_acBuffer);
    // One failed write makes every later flush fail until Attach, so a file with a gap in it
    // cannot pass as whole.
    if (m_fd < 0 || m_fFailed)
        return false;
    if (!WriteAll(m_fd, m_acBuffer, n))
        m_fFailed = true;
    return !m_fFailed;
}

CSpoolFileBuf::int_type CSpoolFileBuf::overflow(int_type c)
{
    if (!Flush())
        return traits_type::eof();
    // An eof argument asks only for the flush. Any other character goes into the buffer just
    // emptied, where there is room for it.
    if (!traits_type::eq_int_type(c, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int CSpoolFileBuf::sync()
{
    return Flush() ? 0 : -1;
}

bool CSpoolFileBuf::Close()
{
    if (m_fd < 0)
        return false;
    // The descriptor is closed even when this flush fails; the result then tells the caller that
    // text was lost.
    bool fGood = Flush();
    // On Linux the descriptor is gone even when close reports EINTR: never retried.
    if (close(m_fd) != 0)
        fGood = false;
    m_fd = -1;
    return fGood;
}

// Unlike Close, drops the buffered text unwritten and reports nothing.
void CSpoolFileBuf::Discard()
{
    setp(m_acBuffer, m_acBuffer + sizeof m_acBuffer);
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

// ---- CLPD ----

int CLPD::s_iFile = 0;

CLPD::CLPD(CPcSettings const& settings)
    : m_pSettings(&settings), m_Root(settings.Root()),
      m_sTemporaryDirectory(s_szTemporaryDirectory), m_osOutput(&m_Buffer)
{
    // A failure here leaves the stream bad and the reason in m_sLastError; the object can still be
    // used, and Cancel tries again.
    open();
}

CLPD::~CLPD()
{
    // Must come before the folder is closed, because the file is unlinked relative to that
    // descriptor.
    RemoveTemporaryFile();
    if (m_fdFolder >= 0)
        close(m_fdFolder);
}

void CLPD::DropCurrentFile()
{
    m_Buffer.Discard();
    // The name carries this process's id and was new when it was made: it is ours.
    if (!m_sFileName.empty() && m_fdFolder >= 0)
        unlinkat(m_fdFolder, m_sFileName.c_str(), 0);
    m_sFileName.clear();
    m_sTemporaryFilePath.clear();
    m_fWhole = false;
}

bool CLPD::OpenTemporaryFolder()
{
    // Opened afresh for each job, so a folder removed in the meantime is made again.
    if (m_fdFolder >= 0)
    {
        close(m_fdFolder);
        m_fdFolder = -1;
    }
    std::string sError;
    std::string sPlace;
    if (!m_Root.Map(m_sTemporaryDirectory, sPlace, &sError) ||
        !m_Root.CreateParentFolders(m_sTemporaryDirectory, &sError))
    {
        m_sLastError = "spool folder " + sError;
        return false;
    }
    // A folder that already exists is accepted here and examined below through its descriptor.
    if (mkdir(sPlace.c_str(), 0700) != 0 && errno != EEXIST)
    {
        m_sLastError = Reason("spool folder " + sPlace, errno);
        return false;
    }
    // The folder itself, never what a link in its place leads to.
    int const fd = ::open(sPlace.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        m_sLastError = Reason("spool folder " + sPlace, errno);
        return false;
    }
    struct stat st
    {
    };
    // Checked on the open descriptor, so the answer concerns the very folder the files will be
    // made in, whatever happens to the path.
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
    {
        close(fd);
        m_sLastError = "spool folder " + sPlace + ": not a folder of this user";
        return false;
    }
    // Ours but open to others (made by an older version): closed again.
    if ((st.st_mode & 07077) != 0 && fchmod(fd, 0700) != 0)
    {
        // Kept before close, which may change errno.
        int const iErr = errno;
        close(fd);
        m_sLastError = Reason("spool folder " + sPlace, iErr);
        return false;
    }
    m_fdFolder = fd;
    m_sFolderPlace = sPlace;
    return true;
}

bool CLPD::open()
{
    // Comes first, while m_fdFolder is still the folder in which the old file was made.
    DropCurrentFile();
    m_osOutput.clear();
    if (!OpenTemporaryFolder())
    {
        m_osOutput.setstate(std::ios::badbit);
        return false;
    }
    // With process id 1234 and number 7 the file is named "1234-7".
    std::string const sPrefix = std::to_string(getpid()) + "-";
    // A name still taken (a job of an earlier process with this id that lpr has not
    // removed) is left alone and the next number tried.
    for (int iTry = 0; iTry < s_iFileCount; ++iTry)
    {
        std::string sName = sPrefix;
        sName += std::to_string(s_iFile);
        // Shared by all spoolers of the process and advanced on failure too, so that the next try
        // takes another name; 99 is followed by 0.
        s_iFile = (s_iFile + 1) % s_iFileCount;
        // O_EXCL makes the call fail on an existing name, so a file opened here is new and may
        // later be unlinked as ours.
        int const fd =
            openat(m_fdFolder, sName.c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            m_Buffer.Attach(fd);
            m_sTemporaryFilePath = m_sFolderPlace;
            m_sTemporaryFilePath += '/';
            m_sTemporaryFilePath += sName;
            m_sFileName = std::move(sName);
            return true;
        }
        // Only a taken name is worth another number; any other error would meet the next one as
        // well.
        if (errno != EEXIST)
        {
            m_sLastError = Reason("spool file " + m_sFolderPlace + "/" + sName, errno);
            break;
        }
        // Remains as the reason only if all 100 numbers are taken.
        m_sLastError = "spool folder " + m_sFolderPlace + ": every name of this process taken";
    }
    m_osOutput.setstate(std::ios::badbit);
    return false;
}

ESpoolResult CLPD::Spool()
{
    // Skipped on a repeated call: after a full queue or a failed lpr the file is already closed,
    // and m_fWhole remembers whether it was complete, so the same job can be offered again.
    if (m_Buffer.IsOpen())
    {
        m_osOutput.flush();
        bool const fWritten = !m_osOutput.fail();
        // Close stands first so that it runs even when the stream had already failed.
        m_fWhole = m_Buffer.Close() && fWritten;
        if (!m_fWhole)
            m_sLastError = "spool file " + m_sTemporaryFilePath + ": not all of it was written";
        // Like a closed file stream: what is written now is dropped.
        m_osOutput.setstate(std::ios::badbit);
    }
    if (m_sFileName.empty() || !m_fWhole)
        return ESpoolResult::eFailed;
    // The file is kept, and the caller may call Spool again later or drop the job with Cancel.
    if (QueueFull())
        return ESpoolResult::eQueueFull;

    std::vector<std::string> vsArgs = GetCommand();
    vsArgs.push_back(m_sTemporaryFilePath);
    SCommandResult const result = CCommandRunner(*m_pSettings).Run(ECommand::Lpr, vsArgs);
    if (!result.Succeeded())
    {
        // Not queued: the file stays ours and goes with Cancel or the object.
        m_sLastError = result.Describe();
        return ESpoolResult::eFailed;
    }
    // From here the file is the spooler's ("-r" has lpr remove it).
    m_sFileName.clear();
    m_sTemporaryFilePath.clear();
    m_fWhole = false;
    // The names were cleared first, or open would unlink the file lpr still has to read. If no new
    // file can be made, this job still counts as spooled and the next Spool returns eFailed.
    open();
    return ESpoolResult::eSpooled;
}

// Deletes the current file, if still ours, and starts an empty one.
void CLPD::Cancel()
{
    open();
}

// Leaves the stream bad, so later output is dropped until open() succeeds.
void CLPD::RemoveTemporaryFile()
{
    DropCurrentFile();
    m_osOutput.setstate(std::ios::badbit);
}

// A queue folder that cannot be mapped or opened counts as not full, which leaves the decision to
// lpr.
bool CLPD::QueueFull() const
{
    std::string sPlace;
    if (!m_Root.Map(GetQueueDirectory(), sPlace))
        return false;
    CDirectoryResource const dir(sPlace);
    if (!dir.IsOpen())
        return false;
    // The count starts at -4 with "." and ".." in it, so that 85 entries make a full queue;
    // the two dot entries are counted whether or not the file system lists them.
    int iCount = 2 - 4;
    while (dirent const* pEntry = readdir(dir.GetHandle()))
        if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0)
            ++iCount;
    // With 82 entries besides the dots the count is -2 + 82 = 80 and the queue still takes a job;
    // with 83 it is 81 and full.
    return iCount > s_iQueueLimit;
}

NNamedValues::EValue CLPD::ErrorText(ESpoolResult eResult) const
{
    switch (eResult)
    {
    case ESpoolResult::eQueueFull:
        return GetQueueFullText();
    case ESpoolResult::eFailed:
        return s_eFailedToRespond;
    case ESpoolResult::eSpooled:
        break;
    }
    return NNamedValues::eEmptyText;
}

// ---- CPrinter ----

CPrinter::CPrinter(CPcSettings const& settings) : CLPD(settings) {}

// Looks only at the directory entry and does not open the device. A link counts as present even if
// its target is missing.
CPrinter::operator bool() const
{
    struct stat st
    {
    };
    std::string const& sDevice = Settings().Device(EDevice::Printer);
    return lstat(sDevice.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::vector<std::string> CPrinter::GetDrivers() const
{
    std::string sPlace;
    if (!Root().Map(s_cszFilterDirectory, sPlace))
        return {};
    std::vector<std::string> vs = ListFolder(sPlace);
    // A file name cannot hold a slash, so a backslash stands for it on disk: the file "a\b" is
    // listed as "a/b". SetDriver turns it back.
    for (std::string& s : vs)
        std::replace(s.begin(), s.end(), '\\', '/');
    return vs;
}

// Full path of the link that selects the filter, or empty when its folder cannot be mapped.
std::string CPrinter::LinkPlace() const
{
    std::string sPlace;
    if (!Root().Map(s_szLinkFolder, sPlace))
        return std::string();
    if (sPlace != "/")
        sPlace += '/';
    sPlace += s_szLinkName;
    return sPlace;
}

// Derives the name from the link's target alone, so it is returned even when the filter file is
// gone; empty when there is no link.
std::string CPrinter::GetCurrentDriver() const
{
    std::string const sLink = LinkPlace();
    struct stat st
    {
    };
    if (sLink.empty() || lstat(sLink.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return std::string();
    // The target read whole, however long: readlink tells its length and adds no zero.
    std::string sTarget(256, '\0');
    for (;;)
    {
        ssize_t const n = readlink(sLink.c_str(), sTarget.data(), sTarget.size());
        if (n < 0)
            return std::string();
        // A result that fills the buffer may be cut short, so only a shorter one is accepted. The
        // buffer doubles from 256 bytes up to the limit, after which the link counts as
        // unreadable.
        if (static_cast<std::size_t>(n) < sTarget.size())
        {
            sTarget.resize(static_cast<std::size_t>(n));
            break;
        }
        if (sTarget.size() >= s_uiMaxLinkTarget)
            return std::string();
        sTarget.resize(sTarget.size() * 2);
    }
    std::size_t const iSlash = sTarget.rfind('/');
    std::string sName = iSlash == std::string::npos ? sTarget : sTarget.substr(iSlash + 1);
    std::replace(sName.begin(), sName.end(), '\\', '/');
    return sName;
}

bool CPrinter::SetDriver(std::string sName)
{
    std::vector<std::string> const vsDrivers = GetDrivers();
    // Only a name that GetDrivers lists, in its slash form, is accepted; otherwise the link stays
    // as it is.
    if (sName.empty() || std::find(vsDrivers.begin(), vsDrivers.end(), sName) == vsDrivers.end())
        return false;
    std::replace(sName.begin(), sName.end(), '/', '\\');
    std::string sTarget;
    std::string const sLink = LinkPlace();
    if (sLink.empty() || !Root().Map(s_cszFilterDirectory, sTarget))
        return false;
    sTarget += '/';
    sTarget += sName;
    // Made beside the old link and renamed over it, so that there is always a link and a
    // failure leaves the old one.
    std::string sNew = sLink;
    sNew += '.';
    sNew += std::to_string(getpid());
    // Clears a leftover from an earlier process with the same id, since symlink fails on an
    // existing name.
    unlink(sNew.c_str());
    if (symlink(sTarget.c_str(), sNew.c_str()) != 0)
        return false;
    if (rename(sNew.c_str(), sLink.c_str()) != 0)
    {
        unlink(sNew.c_str());
        return false;
    }
    return true;
}

// Writes directly to the device, past the queue and the temporary file. A null text is a success
// with nothing sent.
bool CPrinter::RawPrint(char const* pszText, CPcSettings const& settings)
{
    if (!pszText)
        return true;
    // No O_CREAT: with the device missing, nothing is written into /dev in its place.
    int const fd = ::open(settings.Device(EDevice::Printer).c_str(),
                          O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool fGood = WriteAll(fd, pszText, std::strlen(pszText));
    // An error may show only at close, so it counts as a failed print too.
    if (close(fd) != 0)
        fGood = false;
    return fGood;
}

// Options only; Spool appends the file's path as the last argument.
std::vector<std::string> CPrinter::GetCommand() const
{
    return {"-r", s_cszQueueOption};
}

NNamedValues::EValue CPrinter::GetErrorKind() const
{
    return s_ePrinterError;
}

NNamedValues::EValue CPrinter::GetQueueFullText() const
{
    return s_ePrintQueueFull;
}

// ---- CSerialTransmit ----

CSerialTransmit::CSerialTransmit(CPcSettings const& settings) : CLPD(settings) {}

CSerialTransmit::operator bool() const
{
    // Opening tests more than the printer's check does: the device must exist and admit this
    // process. O_NONBLOCK keeps the open from waiting for a carrier, and O_NOCTTY keeps the line
    // from becoming the controlling terminal.
    int const fd = ::open(Settings().Device(EDevice::Terminal).c_str(),
                          O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::vector<std::string> CSerialTransmit::GetCommand() const
{
    return {"-r", s_cszQueueOption};
}

NNamedValues::EValue CSerialTransmit::GetErrorKind() const
{
    return s_eTransmissionError;
}

// Reaches the caller through ErrorText when Spool returned eQueueFull.
NNamedValues::EValue CSerialTransmit::GetQueueFullText() const
{
    return s_eTransmissionQueueFull;
}
