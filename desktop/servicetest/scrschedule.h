// The unit's diagnostic schedule as a stored part of its schedule file: four entries
// (monthly, weekly, daily, once), each a window of the day with its diagnostic templates,
// whether to ask before a skippable one and the countdown, a started flag each, the
// frequency the dialog shows, the weekly entry's weekday and the monthly entry's day.
//
// Stored body after the version byte (little-endian), entries 0 to 3 in order:
//   i64 window start, i64 window end, u32 n, n file records (CFileSpec), u16 ask,
//   u16 countdown minutes, u16 started
// then u32 frequency shown, u16 weekday (0 Sunday), u16 day of the month (0 for the 1st).
#pragma once

#include "coordsubset.h"
#include "unitdiagschedule.h"

#include <array>
#include <memory>

class CScrScheduleDiagnosticData : public CCoordSubset, public CUnitDiagSchedule
{
public:
    enum : std::uint16_t
    {
        eType = 1615
    };
    enum : unsigned int
    {
        eUnreadableText = 1419,
        eCompactPathChars = 54,
        eResultFolderKind = 4
    };

    // Bound to the file for edit and read from it; a file without the part gets it at once.
    CScrScheduleDiagnosticData(CFileManager* pHub, CFileSpec const& path, std::uint32_t ulFamily);
    // The record alone, without file.
    explicit CScrScheduleDiagnosticData(CFileManager* pHub);

    std::int16_t GetSubsetId() override { return eType; }
    void Clear() override;
    std::uint32_t GetSize() override;
    std::int16_t ReadBody(std::istream& is) override;
    std::int16_t WriteBody(std::ostream& os) override;

    SScheduleEntry const& GetEntry(int i) const override { return m_aEntries.at(i); }
    SScheduleEntry& EditEntry(int i) { return m_aEntries.at(i); }
    bool IsStarted(int i) const override { return m_awStarted.at(i) != 0; }
    void SetStarted(int i, bool fStarted) override { m_awStarted.at(i) = fStarted ? 1 : 0; }
    std::uint16_t GetWeekday() const override { return m_wWeekday; }
    std::uint16_t GetMonthDay() const override { return m_wMonthDay; }
    void SetWeekday(std::uint16_t w) { m_wWeekday = w; }
    void SetMonthDay(std::uint16_t w) { m_wMonthDay = w; }
    std::uint32_t GetShownFrequency() const { return m_ulShown; }
    void SetShownFrequency(std::uint32_t ul) { m_ulShown = ul; }
    void ResetEntry(int i) override;
    CStr GetFolder(int i) const override;
    void CreateFolders() override;
    bool Edit() override;
    bool Reload() override;
    bool Save() override;

    std::uint32_t GetFamily() const { return m_ulFamily; }

    // The defaults' window time: 1 January 1971, 00:00:00 local time.
    static TTime64 DefaultWindowTime();

private:
    std::uint32_t m_ulFamily = 0;
    std::array<SScheduleEntry, eEntryCount> m_aEntries;
    std::array<std::uint16_t, eEntryCount> m_awStarted{};
    std::uint32_t m_ulShown = eMonthly;
    std::uint16_t m_wWeekday = 0;
    std::uint16_t m_wMonthDay = 0;
};

// The unit's schedule bound to its schedule file, for the instrument system.
std::unique_ptr<CUnitDiagSchedule>
MakeDiagSchedule(std::shared_ptr<CInstConfigBase> const& pConfig);
