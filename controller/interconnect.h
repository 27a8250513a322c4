// CInterconnect: the interconnect board's two device lines, opened for as long as the
// object lives. The buzzer sounds once for each "3" written to the first line. A line that
// cannot be opened makes the commands go nowhere: the board is optional on a PC, and a
// beep is never worth an error.
//
// Made on the spot by whoever needs the board (the console's Beep, the board tests) and
// dropped right after, so no process keeps the devices open.
#pragma once

#include "pcsettings.h"

#include <cerrno>
#include <fcntl.h>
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
    void Buzzer() const
    {
        if (m_iIn < 0)
            return;
        char const ch = '3';
        while (::write(m_iIn, &ch, 1) < 0 && errno == EINTR)
        {
        }
    }

private:
    static int Open(EDevice eDevice, int iFlags)
    {
        std::string const& sPath = CPcSettings::Instance().Device(eDevice);
        return sPath.empty() ? -1 : ::open(sPath.c_str(), iFlags | O_CLOEXEC);
    }

    int m_iIn;
    int m_iOut;
};
