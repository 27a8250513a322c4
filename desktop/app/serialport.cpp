#include "serialport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace
{
struct SBaud
{
    unsigned int m_uValue;
    speed_t m_speed;
};

// The short forms of the mode command come first: "19" is 19200, not a rate of its own.
SBaud const s_aBauds[] = {
    {11, B110},        {15, B150},        {30, B300},      {60, B600},      {12, B1200},
    {24, B2400},       {48, B4800},       {96, B9600},     {19, B19200},    {110, B110},
    {150, B150},       {300, B300},       {600, B600},     {1200, B1200},   {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400}, {57600, B57600},
    {115200, B115200}, {230400, B230400},
};

std::string Trimmed(std::string const& s)
{
    std::size_t const b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::vector<std::string> Fields(std::string const& s)
{
    std::vector<std::string> v;
    std::size_t uiStart = 0;
    for (;;)
    {
        std::size_t const uiComma = s.find(',', uiStart);
        v.push_back(Trimmed(s.substr(uiStart, uiComma - uiStart)));
        if (uiComma == std::string::npos)
            return v;
        uiStart = uiComma + 1;
    }
}

bool IsPseudoTerminal(int iFd)
{
    struct stat st;
    // The slave sides of pseudo-terminals have the character-device majors 136 to 143.
    return ::fstat(iFd, &st) == 0 && S_ISCHR(st.st_mode) && ::major(st.st_rdev) >= 136 &&
           ::major(st.st_rdev) <= 143;
}

bool Number(std::string const& s, unsigned int& u)
{
    char const* const pEnd = s.data() + s.size();
    auto const r = std::from_chars(s.data(), pEnd, u);
    return r.ec == std::errc() && r.ptr == pEnd;
}
} // namespace

std::optional<std::string> CSerialPort::DevicePath(std::string const& sPort)
{
    if (!sPort.empty() && sPort[0] == '/')
        return sPort;
    if (sPort.size() < 4 || ::strncasecmp(sPort.c_str(), "COM", 3) != 0)
        return std::nullopt;
    unsigned int uNumber = 0;
    if (!Number(sPort.substr(3), uNumber) || uNumber == 0 || sPort[3] == '0')
        return std::nullopt;
    return "/dev/ttyS" + std::to_string(uNumber - 1);
}

bool CSerialPort::ApplyLineParams(std::string const& sParams, termios& tio)
{
    std::vector<std::string> const vs = Fields(sParams);
    if (vs.size() > 4)
        return false;
    termios t = tio;
    std::string const sNone;
    auto field = [&](std::size_t i) -> std::string const& { return i < vs.size() ? vs[i] : sNone; };

    if (!field(0).empty())
    {
        unsigned int uBaud = 0;
        if (!Number(field(0), uBaud))
            return false;
        SBaud const* const pBaud =
            std::find_if(std::begin(s_aBauds), std::end(s_aBauds),
                         [uBaud](SBaud const& b) { return b.m_uValue == uBaud; });
        if (pBaud == std::end(s_aBauds) || ::cfsetispeed(&t, pBaud->m_speed) != 0 ||
            ::cfsetospeed(&t, pBaud->m_speed) != 0)
            return false;
    }
    if (!field(1).empty())
    {
        if (field(1).size() != 1)
            return false;
        t.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR);
        switch (std::tolower(static_cast<unsigned char>(field(1)[0])))
        {
        case 'n':
            break;
        case 'e':
            t.c_cflag |= PARENB;
            break;
        case 'o':
            t.c_cflag |= PARENB | PARODD;
            break;
        case 'm': // the parity bit is always 1
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case 's':
            t.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            return false;
        }
    }
    if (!field(2).empty())
    {
        static tcflag_t const s_aSizes[] = {CS5, CS6, CS7, CS8};
        unsigned int uBits = 0;
        if (!Number(field(2), uBits) || uBits < 5 || uBits > 8)
            return false;
        t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | s_aSizes[uBits - 5];
    }
    if (!field(3).empty())
    {
        // One and a half stop bits has no termios setting.
        if (field(3) == "1")
            t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
        else if (field(3) == "2")
            t.c_cflag |= CSTOPB;
        else
            return false;
    }
    tio = t;
    return true;
}

bool CSerialPort::Open(std::string const& sPort, std::string const& sParams, std::string& sError)
{
    Close();
    std::optional<std::string> const device = DevicePath(sPort);
    if (!device)
    {
        sError = sPort + " names no serial port";
        return false;
    }
    // Not blocking: a port without carrier would otherwise hold the open.
    int const iFd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (iFd < 0)
    {
        sError = *device + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](char const* pszStep)
    {
        sError = *device + ": " + pszStep + ": " + std::strerror(errno);
        ::close(iFd);
        return false;
    };
    // TIOCEXCL keeps others out but not the super-user; the lock is what other programs
    // on serial ports respect as well.
    if (::flock(iFd, LOCK_EX | LOCK_NB) != 0)
        return fail("in use");
    termios tio{};
    if (::tcgetattr(iFd, &tio) != 0)
        return fail("not a serial port");
    if (::ioctl(iFd, TIOCEXCL) != 0)
        return fail("cannot be held exclusively");
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (!ApplyLineParams(sParams, tio))
    {
        sError = *device + ": line parameters \"" + sParams + "\" not understood";
        ::close(iFd);
        return false;
    }
    // A pseudo-terminal keeps 8 bits without parity whatever it is asked, and the C
    // library reports that as a refusal; the rest of the settings did take.
    if (::tcsetattr(iFd, TCSANOW, &tio) != 0 && !(errno == EINVAL && IsPseudoTerminal(iFd)))
        return fail("line parameters refused");
    m_iFd = iFd;
    return true;
}

void CSerialPort::Close()
{
    if (m_iFd < 0)
        return;
    ::tcflush(m_iFd, TCIOFLUSH);
    ::ioctl(m_iFd, TIOCNXCL);
    ::close(m_iFd);
    m_iFd = -1;
}

std::size_t CSerialPort::BytesWaiting() const
{
    int n = 0;
    if (m_iFd < 0 || ::ioctl(m_iFd, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return static_cast<std::size_t>(n);
}

long CSerialPort::Read(char* pBuffer, std::size_t uiSize)
{
    if (m_iFd < 0)
        return -1;
    ssize_t n;
    do
        n = ::read(m_iFd, pBuffer, uiSize);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    return static_cast<long>(n);
}
