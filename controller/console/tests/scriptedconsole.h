// The module's virtual console for console tests: keys go into its real pipe as the console
// process writes them (or when the fake clock reaches their time), the buzzer is counted,
// and a screen (top line, lines 0 to 2, cursor) is recorded each time a key is asked for
// and the screen differs from the last one recorded.
#pragma once

#include "keycode.h"
#include "linkharness.h"
#include "namedvalues.h"
#include "taskuishared.h"
#include "virtualconsole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace NConsoleTest
{
using NLinkTest::CFakeClock;
using NNamedValues::EValue;
using TScreen = std::vector<std::string>; // top line, lines 0 to 2, cursor

inline std::string K(EKeyCode eKey)
{
    return std::string(1, static_cast<char>(eKey));
}

inline std::string const csEnter = K(eKeyEnter);
inline std::string const csDone = K(eKeyDone);
inline std::string const csEscape = K(eKeyEscape);
inline std::string const csChange = K(eKeyChange);
inline std::string const csClear = K(eKeyClear);

inline std::string Blank()
{
    return std::string(20, ' ');
}

// The screen as the display shows it.
inline TScreen ScreenOf(STaskUIScreenData const& s)
{
    TScreen screen{std::string(s.m_aszTopLine, ::strnlen(s.m_aszTopLine, 20))};
    for (auto const& achLine : s.m_aachLines)
        screen.emplace_back(achLine, 20);
    screen.push_back(s.m_ubCursorVisible ? "cursor " + std::to_string(s.m_ulCursorPosition >> 8) +
                                               "," + std::to_string(s.m_ulCursorPosition & 0xff)
                                         : "no cursor");
    return screen;
}

// The module's virtual console with the buzzer counted, keys released into its pipe when
// the fake clock reaches their time, and the screens recorded.
class CScriptedConsole : public CVirtualConsole
{
public:
    CScriptedConsole(int iRead, int iWrite, STaskUIScreenData* pScreen, CScrSystemArm& scripts)
        : CVirtualConsole(iRead, pScreen, scripts), m_iWrite(iWrite), m_pScreen(pScreen)
    {
        SetUnitString("1234", 10);
    }

    EKeyCode GetKey() override
    {
        while (!m_Due.empty() && TimeDiff(CFakeClock::Now(), m_Due.front().first) >= 0)
        {
            Write(std::string(1, m_Due.front().second));
            m_Due.pop_front();
        }
        // A script that runs out of keys would leave an editor waiting for ever: fail, and
        // escape from whatever waits.
        if (TimeDiff(CFakeClock::Now(), m_ulDeadline) > 0)
        {
            if (!m_fTimedOut)
                ADD_FAILURE() << "the console still waits for keys after 10 minutes";
            m_fTimedOut = true;
            return eKeyEscape;
        }
        Record();
        return CVirtualConsole::GetKey();
    }
    void Beep(int iCount) override { m_iBeeps += iCount; }

    void Write(std::string const& sKeys) const
    {
        ASSERT_EQ(::write(m_iWrite, sKeys.data(), sKeys.size()),
                  static_cast<ssize_t>(sKeys.size()));
    }
    void WriteAt(std::uint32_t ulAt, std::string const& sKeys)
    {
        for (char c : sKeys)
            m_Due.emplace_back(ulAt, c);
    }

    TScreen Screen() const { return ScreenOf(*m_pScreen); }
    void Record()
    {
        TScreen screen = Screen();
        if (m_aScreens.empty() || m_aScreens.back() != screen)
            m_aScreens.push_back(std::move(screen));
    }

    int m_iBeeps = 0;
    std::vector<TScreen> m_aScreens;

private:
    int m_iWrite;
    STaskUIScreenData* m_pScreen;
    std::uint32_t m_ulDeadline = CFakeClock::Now() + 600000;
    bool m_fTimedOut = false;
    std::deque<std::pair<std::uint32_t, char>> m_Due;
};

} // namespace NConsoleTest
