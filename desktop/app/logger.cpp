#include "logger.h"

#include "datetime.h"
#include "documentlog.h"
#include "fdwrite.h"
#include "logui.h"
#include "msgbox.h"
#include "programpath.h"
#include "utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr std::size_t s_uiChunk = 4096; // bytes per read while converting or cutting

std::shared_ptr<CLogger>& InstanceHolder()
{
    // Never destroyed: other files' exit code may still log.
    static auto* s_pHolder = new std::shared_ptr<CLogger>(std::make_shared<CLogger>());
    return *s_pHolder;
}

void LogDocumentNote(CStr const& sText)
{
    CMsgBox().Log(sText);
}

// The logger exists from static initialisation on, and the document store's notes reach it.
[[maybe_unused]] bool const s_fLoggerMade =
    (CLogger::Instance(), SetApplicationLogWriter(&LogDocumentNote), true);

// The line as the file keeps it: every further line of the text begins with a tab, which
// no entry does.
std::wstring FileForm(std::wstring const& sLine)
{
    std::wstring s = sLine;
    while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r'))
        s.pop_back();
    std::wstring out;
    out.reserve(s.size());
    for (std::size_t ui = 0; ui < s.size(); ++ui)
    {
        if (s[ui] == L'\r' || s[ui] == L'\n')
        {
            if (s[ui] == L'\r' && ui + 1 < s.size() && s[ui + 1] == L'\n')
                ++ui;
            out += L"\n\t";
        }
        else
            out += s[ui];
    }
    return out;
}

bool WriteAll(int iFd, char const* p, std::size_t n)
{
    return WriteAllToFd(iFd, p, n);
}

bool WriteAll(int iFd, std::string const& bytes)
{
    return WriteAll(iFd, bytes.data(), bytes.size());
}

ssize_t ReadAt(int iFd, char* p, std::size_t n, off_t pos)
{
    for (;;)
    {
        ssize_t const iRead = ::pread(iFd, p, n, pos);
        if (iRead >= 0 || errno != EINTR)
            return iRead;
    }
}

// Copies the log from a position to its end into another file; false on any failure.
bool CopyFrom(int iFrom, off_t pos, int iTo)
{
    char acBuffer[s_uiChunk];
    for (;;)
    {
        ssize_t const n = ReadAt(iFrom, acBuffer, sizeof(acBuffer), pos);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(iTo, acBuffer, static_cast<std::size_t>(n)))
            return false;
        pos += n;
    }
}

// The first byte after the first line feed unit at or after pos; the end when none.
off_t AfterLineFeed(int iFd, off_t pos, off_t size)
{
    char acBuffer[s_uiChunk];
    while (pos + 1 < size)
    {
        ssize_t const n = ReadAt(iFd, acBuffer, sizeof(acBuffer), pos);
        if (n < 2)
            break;
        for (ssize_t i = 0; i + 1 < n; i += 2)
            if (acBuffer[i] == '\n' && acBuffer[i + 1] == '\0')
                return pos + i + 2;
        pos += n & ~static_cast<ssize_t>(1);
    }
    return size;
}

std::string CopyPath(CFileSpec const& log)
{
    CFileSpec copy(log);
    copy.SetExtension(CStr(L"CPY"));
    return copy.GetNativePath();
}

std::string const s_sByteOrderMark("\xFF\xFE", 2);
} // namespace

CLogger::CLogger() = default;

CLogger::~CLogger()
{
    CloseFile();
}

CLogger& CLogger::Instance()
{
    return *InstanceHolder();
}

std::shared_ptr<CLogger> CLogger::SetInstance(std::shared_ptr<CLogger> pLogger)
{
    std::shared_ptr<CLogger> pOld = InstanceHolder();
    InstanceHolder() = pLogger ? std::move(pLogger) : std::make_shared<CLogger>();
    return pOld;
}

void CLogger::CloseFile()
{
    if (m_iFd >= 0)
        ::close(m_iFd);
    m_iFd = -1;
    m_bOpen = false;
}

int CLogger::ReopenAtEnd(std::string const& sPath)
{
    int const iFd = ::open(sPath.c_str(), O_RDWR | O_CLOEXEC);
    if (iFd < 0)
        return errno;
    ::lseek(iFd, 0, SEEK_END);
    m_iFd = iFd;
    return 0;
}

bool CLogger::Open()
{
    CFileSpec const program = GetProgramFileSpec();
    CFileSpec log(program);
    log.SetExtension(CStr(L"LOG"));
    CFileSpec settings(program);
    settings.SetExtension(CStr(L"INI"));
    m_pLogUI.reset();
    m_pLogUI = m_Factory ? m_Factory(log, settings) : std::make_unique<CLogUI>(log, settings);

    int const iError = OpenFile();
    if (m_bOpen)
    {
        std::vector<SPendingMessage> pending;
        pending.swap(m_Pending);
        // Questions asked before the log was there have had their answer: only logged.
        for (SPendingMessage const& message : pending)
            Report(message.m_sText,
                   message.m_iKind >= eMsgLog && message.m_iKind <= eMsgShow ? message.m_iKind
                                                                             : eMsgLog,
                   nullptr, true);
        return true;
    }
    Report(CStr(FormatFromStringId(eOpenFailedText) % iError), eMsgShow, nullptr, true);
    return false;
}

void CLogger::Write(CStr const& sText)
{
    if (sText.IsEmpty())
        return;
    CStr const sLine(MakeFormat(L"%s  %s") % SDateTime().GetFixedText().Text() % sText.Text());
    if (m_pLogUI)
        m_pLogUI->AddLine(sLine);
    if (!m_bOpen)
        return;
    off_t size = ::lseek(m_iFd, 0, SEEK_END);
    if (size >= 0 && static_cast<unsigned long long>(size) >=
                         static_cast<unsigned long long>(m_pLogUI->GetMaxLogSize()) + eCutMargin)
    {
        CloseFile();
        OpenFile();
        if (!m_bOpen)
            return;
        size = ::lseek(m_iFd, 0, SEEK_END);
    }
    std::string bytes;
    if (size >= 2)
    {
        // A log cut by a crash or a copy goes on from its last whole unit, and on a line
        // of its own, so that neither the new entry nor the ones after it are lost.
        off_t const whole = size & ~static_cast<off_t>(1);
        char acLast[2] = {};
        if (whole > 2 &&
            (ReadAt(m_iFd, acLast, 2, whole - 2) != 2 || acLast[0] != '\n' || acLast[1] != '\0'))
            AppendUtf16LE(bytes, L"\n");
        if (whole != size)
            ::lseek(m_iFd, whole, SEEK_SET);
    }
    AppendUtf16LE(bytes, FileForm(sLine.Text()) + L'\n');
    WriteAll(m_iFd, bytes); // unchecked: a full disk loses the line
}

int CLogger::Report(CStr const& sText, int iKind, CWnd* pParent, bool fPostStyle)
{
    if (m_pLogUI)
    {
        Write(sText);
        return m_pLogUI->Show(sText, iKind, pParent, fPostStyle);
    }
    m_Pending.push_back({sText, iKind});
    if (iKind == eMsgAskYesNo)
        return eAnswerNo;
    if (iKind == eMsgAskYesNoCancel || iKind == eMsgAskOkCancel)
        return eAnswerCancel;
    return eAnswerOkYes;
}

int CLogger::OpenFile()
{
    CloseFile();
    if (!m_pLogUI)
        return 0;
    CFileSpec const log = m_pLogUI->GetLogFile();
    unsigned long long const ullMax = m_pLogUI->GetMaxLogSize();
    std::string const sPath = log.GetNativePath();
    struct stat st = {};
    bool const fExisted = ::stat(sPath.c_str(), &st) == 0;

    int const iFd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (iFd < 0)
        return errno;
    m_iFd = iFd;
    if (!fExisted)
        WriteAll(m_iFd, s_sByteOrderMark);
    else
    {
        char acHead[2] = {};
        if (ReadAt(m_iFd, acHead, 2, 0) != 2 || acHead[0] != '\xFF' || acHead[1] != '\xFE')
        {
            // An older log in single-byte text: rewritten as UTF-16 through a copy.
            std::string const sCopy = CopyPath(log);
            int const iCopy = ::open(sCopy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (iCopy < 0)
            {
                int const iError = errno;
                CloseFile();
                return iError;
            }
            bool fGood = WriteAll(iCopy, s_sByteOrderMark);
            char acBuffer[s_uiChunk];
            for (off_t pos = 0; fGood;)
            {
                ssize_t const n = ReadAt(m_iFd, acBuffer, sizeof(acBuffer), pos);
                if (n <= 0)
                {
                    fGood = n == 0;
                    break;
                }
                // Each byte is the unit of the same value: no byte is lost or guessed at.
                std::string units;
                units.reserve(2 * static_cast<std::size_t>(n));
                for (ssize_t i = 0; i < n; ++i)
                    units += {acBuffer[i], '\0'};
                fGood = WriteAll(iCopy, units);
                pos += n;
            }
            // On the disk before it replaces the log, or a crash could leave a cut copy.
            fGood = fGood && ::fsync(iCopy) == 0;
            int iError = fGood ? 0 : (errno ? errno : EIO);
            if (::close(iCopy) != 0 && fGood)
            {
                fGood = false;
                iError = errno;
            }
            CloseFile();
            if (fGood && ::rename(sCopy.c_str(), sPath.c_str()) != 0)
            {
                fGood = false;
                iError = errno;
            }
            if (!fGood)
            {
                ::unlink(sCopy.c_str());
                return iError;
            }
            if (int const iReopen = ReopenAtEnd(sPath))
                return iReopen;
        }
    }

    off_t const size = ::lseek(m_iFd, 0, SEEK_END);
    if (size >= 0 && static_cast<unsigned long long>(size) >= ullMax + eCutMargin)
    {
        std::string const sCopy = CopyPath(log);
        int const iCopy = ::open(sCopy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A copy that cannot be made leaves the log as it is.
        if (iCopy >= 0)
        {
            // Entries start on whole units, behind the byte-order mark.
            off_t pos = size - static_cast<off_t>(ullMax);
            pos += pos & 1;
            bool fGood = WriteAll(iCopy, s_sByteOrderMark) &&
                         CopyFrom(m_iFd, AfterLineFeed(m_iFd, pos, size), iCopy) &&
                         ::fsync(iCopy) == 0;
            fGood = ::close(iCopy) == 0 && fGood;
            CloseFile();
            if (!fGood || ::rename(sCopy.c_str(), sPath.c_str()) != 0)
                ::unlink(sCopy.c_str());
            if (int const iReopen = ReopenAtEnd(sPath))
                return iReopen;
        }
    }
    ::lseek(m_iFd, 0, SEEK_END);
    m_bOpen = true;
    return 0;
}
