// The unit's diagnostic schedule as the instrument system sees it: four entries (monthly,
// weekly, daily, once), each a time window of the day with the diagnostic templates to run,
// whether to ask before a skippable test and the countdown in minutes, and a started flag
// per entry. The service tests implement the stored part and its dialog and install the
// factory; until then a unit has no schedule. Only the local time of day of the window
// times counts.
//
// CSchedDiagRun: what a scheduled start asks of the unit's scheduled-diagnostic wizard.
#pragma once

#include "cstr.h"
#include "datetime.h"
#include "filespec.h"

#include <cstdint>
#include <memory>
#include <vector>

class CInstConfigBase;

struct SScheduleEntry
{
    TTime64 m_tStart = 0;
    TTime64 m_tEnd = 0;
    std::vector<CFileSpec> m_files;
    std::uint16_t m_wAsk = 0;
    std::uint16_t m_wCountdown = 15;
};

// Seconds since local midnight of a time value, in the time zone of the process; each
// part that cannot be converted counts as -1.
int SecondsOfDay(TTime64 tTime);

class CUnitDiagSchedule
{
public:
    enum : int
    {
        eMonthly = 0,
        eWeekly = 1,
        eDaily = 2,
        eOnce = 3,
        eEntryCount = 4,
        eFolderFirstText = 2800 // 2800 + entry: the entry's name and its results folder
    };

    virtual ~CUnitDiagSchedule() = default;

    virtual SScheduleEntry const& GetEntry(int i) const = 0;
    virtual bool IsStarted(int i) const = 0;
    virtual void SetStarted(int i, bool fStarted) = 0;
    virtual std::uint16_t GetWeekday() const = 0;  // 0 Sunday
    virtual std::uint16_t GetMonthDay() const = 0; // 0 for the 1st
    // Back to the defaults (the once entry after it ran).
    virtual void ResetEntry(int i) = 0;
    // The folder results of the entry go to, with its closing separator.
    virtual CStr GetFolder(int i) const = 0;
    virtual void CreateFolders() = 0;
    // The edit dialog; true when confirmed.
    virtual bool Edit() = 0;
    // From and to the schedule's own file; false when that failed.
    virtual bool Reload() = 0;
    virtual bool Save() = 0;

    std::size_t GetFileCount(int i) const { return GetEntry(i).m_files.size(); }
    bool IsAsk(int i) const { return GetEntry(i).m_wAsk != 0; }
    // No entry has a template.
    bool IsEmpty() const;
    // An entry whose window has ended by the time of day of tNow may start again: within a
    // day once past the end, over midnight once past the end and before the start.
    void ClearEndedWindows(TTime64 tNow);
};

// The unit's schedule bound to its schedule file (read when it exists, else saved there).
using TDiagScheduleFactory =
    std::unique_ptr<CUnitDiagSchedule> (*)(std::shared_ptr<CInstConfigBase> const& pConfig);
void SetDiagScheduleFactory(TDiagScheduleFactory pfn);
TDiagScheduleFactory GetDiagScheduleFactory();

class CSchedDiagRun
{
public:
    virtual ~CSchedDiagRun() = default;
    virtual void SetSchedule(std::vector<CFileSpec> const& files) = 0;
    virtual void SetAsk(std::uint16_t wAsk) = 0;
    virtual void SetCountdown(std::uint16_t wMinutes) = 0;
};
