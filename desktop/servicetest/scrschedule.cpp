#include "scrschedule.h"

#include "filemanager.h"
#include "filesubsystem.h"
#include "formatter.h"
#include "instconfigbase.h"
#include "msgbox.h"
#include "storedform.h"
#include "subsetfile.h"

#include <ctime>

namespace
{
constexpr std::uint32_t s_ulEntryBytes = 8 + 8 + 4 + 2 + 2 + 2;
constexpr std::uint32_t s_ulTailBytes = 4 + 2 + 2;

bool ReadScheduleTime(std::istream& is, TTime64& t)
{
    std::uint32_t ulLow = 0, ulHigh = 0;
    if (!NStored::ReadU32(is, ulLow) || !NStored::ReadU32(is, ulHigh))
        return false;
    t = static_cast<TTime64>((static_cast<std::uint64_t>(ulHigh) << 32) | ulLow);
    return true;
}

void WriteScheduleTime(std::ostream& os, TTime64 t)
{
    auto const ull = static_cast<std::uint64_t>(t);
    NStored::WriteU32(os, static_cast<std::uint32_t>(ull));
    NStored::WriteU32(os, static_cast<std::uint32_t>(ull >> 32));
}
} // namespace

CScrScheduleDiagnosticData::CScrScheduleDiagnosticData(CFileManager* pHub, CFileSpec const& path,
                                                       std::uint32_t ulFamily)
    : CCoordSubset(pHub, path, eModeEdit, 1), m_ulFamily(ulFamily)
{
    Clear();
    CSubsetFile* pRoot = GetRootFile();
    bool fRead = false;
    if (pRoot && pRoot->GetSegmentIds().count(eType) != 0)
    {
        Connect();
        fRead = Reload();
    }
    else if (pRoot)
    {
        // A unit's first start: the file gets the empty schedule now.
        Connect();
        fRead = Save();
    }
    if (!fRead)
    {
        Clear();
        CMsgBox().PostUnique(CStr(FormatFromStringId(eUnreadableText) %
                                  path.GetCompactText(eCompactPathChars).Text()));
    }
}

CScrScheduleDiagnosticData::CScrScheduleDiagnosticData(CFileManager* pHub) : CCoordSubset(pHub)
{
    Clear();
}

TTime64 CScrScheduleDiagnosticData::DefaultWindowTime()
{
    std::tm tm{};
    tm.tm_year = 71;
    tm.tm_mday = 1;
    tm.tm_isdst = -1;
    return static_cast<TTime64>(std::mktime(&tm));
}

void CScrScheduleDiagnosticData::ResetEntry(int i)
{
    SScheduleEntry& entry = m_aEntries.at(i);
    entry = SScheduleEntry();
    entry.m_tStart = entry.m_tEnd = DefaultWindowTime();
    m_awStarted.at(i) = 0;
}

void CScrScheduleDiagnosticData::Clear()
{
    for (int i = 0; i < eEntryCount; ++i)
        ResetEntry(i);
    m_ulShown = eMonthly;
    m_wWeekday = 0;
    m_wMonthDay = 0;
}

std::uint32_t CScrScheduleDiagnosticData::GetSize()
{
    std::uint32_t ul = 1 + eEntryCount * s_ulEntryBytes + s_ulTailBytes;
    for (SScheduleEntry& entry : m_aEntries)
        for (CFileSpec& file : entry.m_files)
            ul += file.GetSize();
    return ul;
}

std::int16_t CScrScheduleDiagnosticData::ReadBody(std::istream& is)
{
    for (int i = 0; i < eEntryCount; ++i)
    {
        SScheduleEntry& entry = m_aEntries[i];
        std::uint32_t ulFiles = 0;
        if (!ReadScheduleTime(is, entry.m_tStart) || !ReadScheduleTime(is, entry.m_tEnd) ||
            !NStored::ReadU32(is, ulFiles))
            return 0;
        // Each file record takes three bytes at least.
        std::int64_t const llLeft = NStored::BytesLeft(is);
        if (llLeft >= 0 && ulFiles > static_cast<std::uint64_t>(llLeft) / 3)
            return 0;
        entry.m_files.clear();
        for (std::uint32_t ul = 0; ul < ulFiles; ++ul)
        {
            CFileSpec file;
            if (!file.Read(is))
                return 0;
            entry.m_files.push_back(file);
        }
        if (!NStored::ReadU16(is, entry.m_wAsk) || !NStored::ReadU16(is, entry.m_wCountdown) ||
            !NStored::ReadU16(is, m_awStarted[i]))
            return 0;
    }
    return NStored::ReadU32(is, m_ulShown) && NStored::ReadU16(is, m_wWeekday) &&
                   NStored::ReadU16(is, m_wMonthDay)
               ? 1
               : 0;
}

std::int16_t CScrScheduleDiagnosticData::WriteBody(std::ostream& os)
{
    for (int i = 0; i < eEntryCount; ++i)
    {
        SScheduleEntry& entry = m_aEntries[i];
        WriteScheduleTime(os, entry.m_tStart);
        WriteScheduleTime(os, entry.m_tEnd);
        NStored::WriteU32(os, static_cast<std::uint32_t>(entry.m_files.size()));
        for (CFileSpec& file : entry.m_files)
            file.Write(os);
        NStored::WriteU16(os, entry.m_wAsk);
        NStored::WriteU16(os, entry.m_wCountdown);
        NStored::WriteU16(os, m_awStarted[i]);
    }
    NStored::WriteU32(os, m_ulShown);
    NStored::WriteU16(os, m_wWeekday);
    NStored::WriteU16(os, m_wMonthDay);
    return os ? 1 : 0;
}

CStr CScrScheduleDiagnosticData::GetFolder(int i) const
{
    CStr sFolder;
    if (g_pFileSubsystem)
        sFolder = g_pFileSubsystem->GetSelectorInfo(eResultFolderKind).GetDirectoryText();
    if (!sFolder.IsEmpty() && sFolder.Right(1) != L"/")
        sFolder += L"/";
    return sFolder + CStr(static_cast<unsigned int>(eFolderFirstText + i)) + L"/";
}

void CScrScheduleDiagnosticData::CreateFolders()
{
    for (int i = 0; i < eEntryCount; ++i)
    {
        CFileSpec folder;
        folder.SetFolder(GetFolder(i));
        if (!folder.FolderExists())
            folder.CreateFolder();
    }
}

bool CScrScheduleDiagnosticData::Reload()
{
    return CCoordSubset::Reload(GetRootFile()) != 0;
}

bool CScrScheduleDiagnosticData::Save()
{
    return CCoordSubset::Save(CFileSpec()) != 0 && CommitIfWritable() != 0;
}

std::unique_ptr<CUnitDiagSchedule> MakeDiagSchedule(std::shared_ptr<CInstConfigBase> const& pConfig)
{
    if (!pConfig)
        return nullptr;
    return std::make_unique<CScrScheduleDiagnosticData>(GetDocumentFileManager(),
                                                        pConfig->GetSchedDiagFile(), 0);
}
