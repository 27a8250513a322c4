// CInstLogFile: a unit's instrument log on disk, the log's data. Every entry is appended at
// once; after an append the file is pruned, at most once per local date, to its newest
// 10,000 entries and what the unit's retention settings keep beyond them.
// CFileIterator: a snapshot of the file's matching entries, taken when it is made.
//
// Files in the unit's folder, each named by the serial as one file-name component:
//   serial + ".log"   the entries, oldest first
//   serial + ".TMP"   the pruned copy, renamed over the log in one step
//   serial + ".bad"   bytes a reader could not read, moved out of the log by pruning
//
// The log has no header: entries follow one another, each written in one piece.
//
//   0  u16  version 2 (0 is read as 2; 1 is the older form below; above 2 ends reading)
//   2  ...  the text in the CStr stored form (0xE0, u16 1, u32 N, N bytes)
//   .  u16  category (ELogCategory)
//   .  18   the SDateTime stored form
//
// Version 1 has, in place of the stored text, u16 n and n bytes of Windows-1252 text.
// All little-endian.
#pragma once

#include "instlogmodel.h"

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>

// One entry as the file holds it.
struct SStoredLogEntry
{
    std::uint16_t m_nVersion = 2;
    CStr m_sText;
    std::uint16_t m_nCategory = 0;
    SDateTime m_Time{0};
};

// Hands each entry to fnEntry, oldest first, up to the first that is not a whole entry of a
// known version; returns the offset of that entry (the size when every byte was read).
std::size_t ReadStoredLogEntries(std::string_view bytes,
                                 std::function<void(SStoredLogEntry&&)> const& fnEntry);
// Always version 2.
void AppendStoredLogEntry(std::string& out, CStr const& sText, std::uint16_t nCategory,
                          SDateTime const& time);

class CInstLogFile : public NInstLog::CData
{
public:
    enum : std::size_t
    {
        eKeptNewest = 10000
    };
    enum : unsigned int
    {
        eSignInCopyText = 3675
    };

    // Seconds since 1970: the system's time or a test's.
    using TClock = TTime64 (*)();
    static void SetClock(TClock pfnClock); // null: the system's
    static TTime64 Now();
    // Called at each named step of pruning (a test stops the process there).
    using TPruneHook = void (*)(char const* pszPoint);
    static void SetPruneHook(TPruneHook pfnHook);

    explicit CInstLogFile(std::weak_ptr<NInstLog::CConfig> pConfig);

    void OnEntry(NInstLog::SEntry const& entry, bool fFlag) override { Write(entry, fFlag); }
    CFileSpec GetFilePattern(std::shared_ptr<CInstUnitIf> const& pUnit) const override;
    void SetFolder(CFileSpec const&) override {}
    NInstLog::CIterator CreateIterator(std::int32_t iMaximum,
                                       NInstLog::SFilter const& filter) const override;
    void Write(NInstLog::SEntry const& entry, bool fFlag) override;

    // Once per local date; true when the log was replaced by its pruned copy.
    bool Prune();

    CFileSpec const& GetLogFile() const { return m_LogFile; }
    CFileSpec const& GetTempFile() const { return m_TempFile; }
    CFileSpec const& GetSideFile() const { return m_SideFile; }

private:
    std::weak_ptr<NInstLog::CConfig> m_pConfig;
    CFileSpec m_LogFile;
    CFileSpec m_TempFile;
    CFileSpec m_SideFile;
};

class CFileIterator : public NInstLog::CIteratorImpl
{
public:
    CFileIterator(std::weak_ptr<NInstLog::CConfig> pConfig, CFileSpec const& file,
                  std::int32_t iMaximum, NInstLog::SFilter const& filter);

    void Next() override;
    bool IsEnd() const override { return m_itCurrent == m_entries.end(); }
    NInstLog::SEntry const& Current() const override;

private:
    std::list<NInstLog::SEntry> m_entries;
    std::list<NInstLog::SEntry>::const_iterator m_itCurrent;
    std::weak_ptr<NInstLog::CConfig> m_pConfig;
};
