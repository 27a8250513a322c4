// CInterconnect: the interconnect board's two device lines, opened for as long as the
// object lives. One character written to the first line is a command: "1" resets the first
// module into its boot loader, "2" into its application, "3" sounds the buzzer once; after
// a reset the board acknowledges with one byte on the second line. A line that cannot be
// opened makes the commands go nowhere: the board is optional on a PC, and a beep is never
// worth an error.
//
// Made on the spot by whoever needs the board (the console's Beep, the board tests) and
// dropped right after, so no process keeps the devices open.
#pragma once

#include "pcsettings.h"
#include "tmtimer.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class CInterconnect
{
public:
    CInterconnect()
        : m_iIn(Open(EDevice::InterconnectIn, O_RDWR)),
          m_iOut(Open(EDevice::InterconnectOut, O_RDONLY | O_NONBLOCK))
    {
    }
    ~CInterconnect()
    {
        if (m_iIn >= 0)
            ::close(m_iIn);
        if (m_iOut >= 0)
            ::close(m_iOut);
    }
    CInterconnect(CInterconnect const&) = delete;
    CInterconnect& operator=(CInterconnect const&) = delete;

    // One beep.
    void Buzzer() const { Command('3'); }

    void FlashMode() const
    {
        FlushFIFO();
        Command('1');
        WaitAfterReset();
    }
    void AppMode() const
    {
        FlushFIFO();
        Command('2');
        WaitAfterReset();
    }

    // The board's acknowledgement of a reset, if it comes within 5 s.
    bool WaitAfterReset() const
    {
        if (m_iOut < 0)
            return false;
        pollfd sPoll{m_iOut, POLLIN, 0};
        int const iMs = static_cast<int>(5000.0 / std::max(TimeScale(), 1.0));
        if (::poll(&sPoll, 1, std::max(iMs, 250)) <= 0)
            return false;
        char ch;
        return ::read(m_iOut, &ch, 1) == 1;
    }

    // Drops whatever the board said before.
    void FlushFIFO() const
    {
        if (m_iOut < 0)
            return;
        char ach[64];
        while (::read(m_iOut, ach, sizeof(ach)) > 0)
        {
        }
    }

private:
    void Command(char ch) const
    {
        if (m_iIn < 0)
            return;
        while (::write(m_iIn, &ch, 1) < 0 && errno == EINTR)
        {
        }
    }

    static int Open(EDevice eDevice, int iFlags)
    {
        std::string const& sPath = CPcSettings::Instance().Device(eDevice);
        return sPath.empty() ? -1 : ::open(sPath.c_str(), iFlags | O_CLOEXEC);
    }

    int m_iIn;
    int m_iOut;
};
