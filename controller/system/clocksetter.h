// CClockSetter: sets the controller's clock when the operator changes the date or time:
// first the system clock, then the board's battery-backed hardware clock from it, so that
// the new time survives a power cycle. On a PC the settings switch the first step off
// (clock.system = off): the machine's clock is never changed there, while the hardware-clock
// command still goes through the command runner, to a recording stand-in.
//
// A failure of either step is reported to the caller, who decides what the operator sees.
// A setter holds only references; make one where needed.
#pragma once

#include "cmdrunner.h"
#include "pcsettings.h"

#include <ctime>
#include <string>

struct SClockResult
{
    bool m_fSystemSkipped = false; // the settings keep the system clock as it is
    bool m_fSystemSet = false;
    int m_iSystemError = 0;        // errno of a failed system step
    bool m_fHardwareTried = false; // not after a failed system step
    SCommandResult m_Hardware;

    bool Succeeded() const;
    std::string Describe() const;
};

class CClockSetter
{
public:
    explicit CClockSetter(CPcSettings const& settings = CPcSettings::Instance());
    CClockSetter(CPcSettings const& settings, CCommandRunner const& runner);

    // Sets the clocks to this second (0 microseconds).
    SClockResult SetTime(std::time_t tTime) const;
    // The same for a broken-down local time, converted by mktime (its daylight-saving field
    // as the caller gives it).
    SClockResult SetLocalTime(std::tm tmLocal) const;

private:
    CPcSettings const* m_pSettings;
    CCommandRunner m_Runner;
};
