/*
 * Sets a time in two steps, the system clock through clock_settime and then the hardware clock
 * through an external command, and records how far it got. A local time is converted first and
 * then takes the same path. The command runs only when the system step succeeded or was switched
 * off.
 */
#include "clocksetter.h"

#include <cerrno>
#include <cstring>
#include <time.h>

bool SClockResult::Succeeded() const
{
    return (m_fSystemSkipped || m_fSystemSet) && m_fHardwareTried && m_Hardware.Succeeded();
}

std::string SClockResult::Describe() const
{
    // With neither system flag set the command was not run, so m_Hardware holds only its defaults
    // and must not be described.
    if (!m_fSystemSkipped && !m_fSystemSet)
        return std::string("system clock not set: ") + std::strerror(m_iSystemError);
    if (!m_Hardware.Succeeded())
        return "hardware clock not set: " + m_Hardware.Describe();
    return m_fSystemSkipped ? "hardware clock set; system clock left alone by the settings"
                            : "system and hardware clock set";
}

CClockSetter::CClockSetter(CPcSettings const& settings) : m_pSettings(&settings), m_Runner(settings)
{
}

CClockSetter::CClockSetter(CPcSettings const& settings, CCommandRunner const& runner)
    : m_pSettings(&settings), m_Runner(runner)
{
}

SClockResult CClockSetter::SetTime(std::time_t tTime) const
{
    SClockResult result;
    if (!m_pSettings->SetsSystemClock())
        result.m_fSystemSkipped = true;
    else
    {
        timespec const ts{tTime, 0};
        if (clock_settime(CLOCK_REALTIME, &ts) == 0)
            result.m_fSystemSet = true;
        else
        {
            // The clocks stay as they were: copying an unchanged system clock into the
            // hardware clock would only move the hardware clock.
            result.m_iSystemError = errno;
            return result;
        }
    }
    result.m_fHardwareTried = true;
    // The command copies the system clock; tTime is not passed to it, so with the system step
    // skipped it has no effect here.
    result.m_Hardware = m_Runner.Run(ECommand::Hwclock, {"--systohc"});
    return result;
}

SClockResult CClockSetter::SetLocalTime(std::tm tmLocal) const
{
    // mktime returns -1 both on failure and for the second before the epoch; errno, cleared first,
    // tells them apart.
    errno = 0;
    std::time_t const tTime = std::mktime(&tmLocal);
    if (tTime == static_cast<std::time_t>(-1) && errno != 0)
    {
        SClockResult result;
        result.m_iSystemError = errno;
        return result;
    }
    return SetTime(tTime);
}
