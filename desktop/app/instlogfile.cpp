#include "instlogfile.h"

#include "fdwrite.h"
#include "instunitif.h"
#include "msgbox.h"
#include "optionkeys.h"
#include "safefilename.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <fstream>
#include <istream>
#include <iterator>
#include <sstream>

namespace
{
CInstLogFile::TClock g_pfnClock = nullptr;
CInstLogFile::TPruneHook g_pfnPruneHook = nullptr;

void Reached(char const* pszPoint)
{
    if (g_pfnPruneHook)
        g_pfnPruneHook(pszPoint);
}

// A read-only stream over bytes the caller keeps.
class CViewBuf : public std::streambuf
{
public:
    explicit CViewBuf(std::string_view bytes)
    {
        char* p = const_cast<char*>(bytes.data());
        setg(p, p, p + bytes.size());
    }
    std::size_t Offset() const { return static_cast<std::size_t>(gptr() - eback()); }
    bool AtEnd() const { return gptr() == egptr(); }
};

bool ReadU16(std::istream& is, std::uint16_t& n)
{
    unsigned char ac[2];
    if (!is.read(reinterpret_cast<char*>(ac), 2))
        return false;
    n = static_cast<std::uint16_t>(ac[0] | ac[1] << 8);
    return true;
}

void AppendU16(std::string& out, std::uint16_t n)
{
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
}

bool ReadWholeFile(CFileSpec const& file, std::string& bytes)
{
    bytes.clear();
    std::ifstream is(file.GetNativePath(), std::ios::binary);
    if (!is)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>());
    return !is.bad();
}

// Written, flushed to the disk and closed, or false.
bool WriteFile(CFileSpec const& file, int iFlags, std::string_view first, std::string_view second,
               char const* pszBetween)
{
    int const fd =
        ::open(file.GetNativePath().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | iFlags, 0666);
    if (fd < 0)
        return false;
    bool fOk = WriteAllToFd(fd, first.data(), first.size());
    if (fOk && pszBetween)
        Reached(pszBetween);
    fOk = fOk && WriteAllToFd(fd, second.data(), second.size());
    fOk = fOk && ::fsync(fd) == 0;
    return ::close(fd) == 0 && fOk;
}

void SyncFolder(CFileSpec const& file)
{
    int const fd = ::open(file.GetNativeFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// A number of days at the front of the text, 0 when there is none.
TTime64 RetentionSeconds(CStr const& sDays)
{
    long long llDays = std::wcstoll(sDays.GetStringPtr(), nullptr, 10);
    // About 2,700 years either way keeps the product in range.
    llDays = std::clamp<long long>(llDays, -1000000, 1000000);
    return static_cast<TTime64>(llDays) * 86400;
}

struct SRetention
{
    std::int32_t m_iCategory;
    wchar_t const* m_pszKey;
    wchar_t const* m_pszDefault;
};

// In the order the settings are read.
constexpr std::array<SRetention, 5> kRetention = {{{eLogAnalysis, L"Analysis", L"60"},
                                                   {eLogCalibration, L"Calibration", L"90"},
                                                   {eLogMessage, L"Message", L"60"},
                                                   {eLogConductivity, L"Conductivity", L"90"},
                                                   {eLogService, L"Service", L"60"}}};
} // namespace

std::size_t ReadStoredLogEntries(std::string_view bytes,
                                 std::function<void(SStoredLogEntry&&)> const& fnEntry)
{
    CViewBuf buf(bytes);
    std::istream is(&buf);
    std::size_t uiGood = 0;
    while (!buf.AtEnd())
    {
        SStoredLogEntry entry;
        if (!ReadU16(is, entry.m_nVersion) || entry.m_nVersion > 2)
            break;
        if (entry.m_nVersion == 1)
        {
            std::uint16_t nLength = 0;
            if (!ReadU16(is, nLength) || bytes.size() - buf.Offset() < nLength)
                break;
            entry.m_sText = CStr(FromAnsi(bytes.data() + buf.Offset(), nLength));
            is.ignore(nLength);
        }
        else
            entry.m_sText.Read(is);
        if (!is || !ReadU16(is, entry.m_nCategory))
            break;
        entry.m_Time.Read(is);
        if (!is)
            break;
        uiGood = buf.Offset();
        fnEntry(std::move(entry));
    }
    return uiGood;
}

void AppendStoredLogEntry(std::string& out, CStr const& sText, std::uint16_t nCategory,
                          SDateTime const& time)
{
    std::ostringstream os;
    sText.Write(os);
    time.Write(os);
    std::string const sBody = os.str();
    AppendU16(out, 2);
    out.append(sBody, 0, sBody.size() - SDateTime::eStoredSize);
    AppendU16(out, nCategory);
    out.append(sBody, sBody.size() - SDateTime::eStoredSize, std::string::npos);
}

void CInstLogFile::SetClock(TClock pfnClock)
{
    g_pfnClock = pfnClock;
}

TTime64 CInstLogFile::Now()
{
    return g_pfnClock ? g_pfnClock() : static_cast<TTime64>(std::time(nullptr));
}

void CInstLogFile::SetPruneHook(TPruneHook pfnHook)
{
    g_pfnPruneHook = pfnHook;
}

CInstLogFile::CInstLogFile(std::weak_ptr<NInstLog::CConfig> pConfig) : m_pConfig(std::move(pConfig))
{
    auto const pLocked = m_pConfig.lock();
    auto const pUnit = pLocked ? pLocked->GetInstrument() : nullptr;
    if (!pUnit)
        return;
    CStr const sFolder = pUnit->GetHardwareFolder();
    CStr const sName = MakeSafeFileName(pUnit->GetSerial());
    m_LogFile.SetPath(sFolder + sName + L".log");
    m_TempFile.SetPath(sFolder + sName + L".TMP");
    m_SideFile.SetPath(sFolder + sName + L".bad");
}

CFileSpec CInstLogFile::GetFilePattern(std::shared_ptr<CInstUnitIf> const& pUnit) const
{
    if (!pUnit)
        return {};
    return CFileSpec(pUnit->GetHardwareFolder() + MakeSafeFileName(pUnit->GetSerial()) + L".LOG");
}

NInstLog::CIterator CInstLogFile::CreateIterator(std::int32_t iMaximum,
                                                 NInstLog::SFilter const& filter) const
{
    return NInstLog::CIterator(
        std::make_shared<CFileIterator>(m_pConfig, m_LogFile, iMaximum, filter));
}

void CInstLogFile::Write(NInstLog::SEntry const& entry, bool fFlag)
{
    if (m_LogFile.IsEmpty())
        return;
    std::string sBytes;
    AppendStoredLogEntry(sBytes, entry.m_sText, static_cast<std::uint16_t>(entry.GetCategory()),
                         entry.m_Time);
    int const fd =
        ::open(m_LogFile.GetNativePath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
    {
        WriteAllToFd(fd, sBytes.data(), sBytes.size());
        ::close(fd);
    }
    Prune();
    if (!fFlag || !IsOptionKey(eOptionSignIn))
        return;
    auto const pConfig = m_pConfig.lock();
    auto const pUnit = pConfig ? pConfig->GetInstrument() : nullptr;
    if (pUnit)
        CMsgBox().Log(CStr(FormatFromStringId(eSignInCopyText) % pUnit->GetUnit() %
                           pUnit->GetSerial().Text() % entry.m_sText.Text()));
}

bool CInstLogFile::Prune()
{
    auto const pConfig = m_pConfig.lock();
    auto const pUnit = pConfig ? pConfig->GetInstrument() : nullptr;
    if (!pUnit || m_LogFile.IsEmpty())
        return false;
    TTime64 const tNow = Now();
    CStr const sToday = SDateTime(tNow).GetDateText();
    CStr sLast;
    pUnit->ReadSetting(CStr(L"LogFileUpdate"), sLast, CStr());
    if (sLast == sToday)
        return false;
    std::array<TTime64, eLogConductivity + 1> atCutoff{};
    for (SRetention const& r : kRetention)
    {
        CStr sDays;
        pUnit->ReadSetting(CStr(r.m_pszKey), sDays, CStr(r.m_pszDefault));
        atCutoff[static_cast<std::size_t>(r.m_iCategory)] = tNow - RetentionSeconds(sDays);
    }
    Reached("start");

    std::string sOld;
    ReadWholeFile(m_LogFile, sOld);
    std::vector<SStoredLogEntry> entries;
    std::size_t const uiGood = ReadStoredLogEntries(sOld, [&entries](SStoredLogEntry&& e)
                                                    { entries.push_back(std::move(e)); });
    std::size_t const uiCount = entries.size();
    std::string sNew;
    for (std::size_t ui = 0; ui < uiCount; ++ui)
    {
        SStoredLogEntry const& e = entries[ui];
        bool const fNewest = uiCount - ui <= eKeptNewest;
        bool const fKept =
            e.m_nCategory <= eLogConductivity && e.m_Time.GetTime() >= atCutoff[e.m_nCategory];
        // The stored category goes back as it was, also one without a descriptor.
        if (fNewest || fKept)
            AppendStoredLogEntry(sNew, e.m_sText, e.m_nCategory, e.m_Time);
    }
    std::string_view const sView(sNew);
    if (!WriteFile(m_TempFile, O_TRUNC, sView.substr(0, sView.size() / 2),
                   sView.substr(sView.size() / 2), "temp-half"))
        return false;
    Reached("temp-written");
    // What could not be read leaves the log only once it is safe in the side file; a crash
    // before the log is replaced may append it there twice, never lose it.
    if (uiGood < sOld.size())
    {
        if (!WriteFile(m_SideFile, O_APPEND, std::string_view(sOld).substr(uiGood), {}, nullptr))
            return false;
        Reached("side-written");
    }
    if (std::rename(m_TempFile.GetNativePath().c_str(), m_LogFile.GetNativePath().c_str()) != 0)
        return false;
    SyncFolder(m_LogFile);
    Reached("renamed");
    pUnit->WriteSetting(CStr(L"LogFileUpdate"), sToday);
    return true;
}

CFileIterator::CFileIterator(std::weak_ptr<NInstLog::CConfig> pConfig, CFileSpec const& file,
                             std::int32_t iMaximum, NInstLog::SFilter const& filter)
    : m_pConfig(std::move(pConfig))
{
    m_itCurrent = m_entries.end();
    auto const pLocked = m_pConfig.lock();
    std::string sBytes;
    if (!pLocked || file.IsEmpty() || !ReadWholeFile(file, sBytes))
        return;
    std::size_t const uiMaximum = iMaximum > 0 ? static_cast<std::size_t>(iMaximum) : 0;
    ReadStoredLogEntries(sBytes,
                         [&](SStoredLogEntry&& e)
                         {
                             if (!filter.Matches(e.m_nCategory, e.m_Time))
                                 return;
                             NInstLog::SEntry entry;
                             entry.m_pDesc = pLocked->GetEventDesc(e.m_nCategory, -1);
                             entry.m_sText = std::move(e.m_sText);
                             entry.m_Time = e.m_Time;
                             if (filter.m_fNewestFirst)
                                 m_entries.push_front(std::move(entry));
                             else
                                 m_entries.push_back(std::move(entry));
                             if (uiMaximum != 0 && m_entries.size() > uiMaximum)
                             {
                                 if (filter.m_fNewestFirst)
                                     m_entries.pop_back();
                                 else
                                     m_entries.pop_front();
                             }
                         });
    m_itCurrent = m_entries.begin();
}

void CFileIterator::Next()
{
    if (m_itCurrent != m_entries.end())
        ++m_itCurrent;
}

NInstLog::SEntry const& CFileIterator::Current() const
{
    return m_itCurrent == m_entries.end() ? NInstLog::SEntry::Empty() : *m_itCurrent;
}
