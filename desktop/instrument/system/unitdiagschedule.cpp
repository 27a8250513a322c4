/*
 * Turns times into seconds of the local day, uses them to clear the started flag of entries whose
 * window is over, and keeps the factory that supplies a unit's schedule.
 */
#include "unitdiagschedule.h"

#include "hookregistry.h"
#include <ctime>

namespace
{
TDiagScheduleFactory g_pfnScheduleFactory = nullptr;
NHooks::CRegistration const s_hookDiagSchedule("SetDiagScheduleFactory", &g_pfnScheduleFactory);
} // namespace

int SecondsOfDay(TTime64 tTime)
{
    std::time_t const t = static_cast<std::time_t>(tTime);
    std::tm tm{};
    // The failure value is -3661, below every real result from 0 upwards.
    if (!localtime_r(&t, &tm))
        return -3600 - 60 - 1;
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

bool CUnitDiagSchedule::IsEmpty() const
{
    for (int i = 0; i < eEntryCount; ++i)
        if (GetFileCount(i) != 0)
            return false;
    return true;
}

void CUnitDiagSchedule::ClearEndedWindows(TTime64 tNow)
{
    int const t = SecondsOfDay(tNow);
    for (int i = 0; i < eEntryCount; ++i)
    {
        if (!IsStarted(i))
            continue;
        SScheduleEntry const& entry = GetEntry(i);
        int const s = SecondsOfDay(entry.m_tStart);
        // For a window from 22:00 to 02:00, s is 79200 and e is 7200. At 03:00, t is 10800 and the
        // flag is cleared; at 23:00, t is 82800 and it stays. The end second itself still belongs
        // to the window.
        int const e = SecondsOfDay(entry.m_tEnd);
        // Over midnight the window has ended only between its end and its next start.
        bool const fEnded = s <= e ? t > e : (t > e && t < s);
        if (fEnded)
            SetStarted(i, false);
    }
}

void SetDiagScheduleFactory(TDiagScheduleFactory pfn)
{
    g_pfnScheduleFactory = pfn;
}

TDiagScheduleFactory GetDiagScheduleFactory()
{
    return g_pfnScheduleFactory;
}
