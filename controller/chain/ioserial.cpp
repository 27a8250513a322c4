/*
 * Timed serial input and output on a non-blocking descriptor, where poll does the waiting. Each
 * setter reads the current termios, edits a copy and hands it to Apply, which writes to the device
 * only on a difference and forgets the cached line mode. Reads first choose line or character mode
 * through SetEOL, then collect bytes until a terminator, a full buffer or the end of the time. The
 * constructor keeps the settings it found and the destructor puts them back. A port that failed to
 * open can still be called: its operations report false or zero bytes.
 */
#include "ioserial.h"

#include "debug.h"
#include "pcsettings.h"
#include "tmtimer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace
{
// The slots live in a function static, so they exist from the first call on; an empty one means
// "not opened yet". The index is not checked here, so callers pass 0 or 1.
std::unique_ptr<CIOSerial>& Port(int iIndex)
{
    static std::unique_ptr<CIOSerial> s_apPorts[2];
    return s_apPorts[iIndex];
}

// A scaled wait never drops below what a loaded machine needs to answer at all.
double RealSeconds(double dSeconds)
{
    // At scale 200, 5 s would shrink to 0.025 s and is raised to 1 s, while 0.5 s stays 0.5 s. At
    // scale 1 nothing changes.
    double const dScaled = dSeconds / TimeScale();
    return std::max(dScaled, std::min(dSeconds, 1.0));
}

bool SameSettings(termios const& a, termios const& b)
{
    // Compared field by field, so that padding in the structure cannot make equal settings look
    // different.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof(a.c_cc)) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// B0 stands for "not supported". As a real setting it would hang up the line, so the caller must
// refuse it.
speed_t SpeedCode(unsigned uiSpeed)
{
    switch (uiSpeed)
    {
    case 110:
        return B110;
    case 150:
        return B150;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}
} // namespace

CIOSerial::CIOSerial(char const* pszPath) : m_sPath(pszPath ? pszPath : "")
{
    // O_NOCTTY keeps the line from becoming the process's controlling terminal. O_NONBLOCK stops
    // open from waiting for a carrier and makes later reads and writes return at once.
    m_iFd = ::open(m_sPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_iFd < 0)
    {
        m_iError = errno;
        return;
    }
    if (tcgetattr(m_iFd, &m_sSaved) == 0)
    {
        // Only settings that were really read are put back at the end. Hardware flow control goes
        // off at once, and old bytes in both directions are dropped.
        m_fSaved = true;
        termios s = m_sSaved;
        s.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        IOFlush();
        Apply(s);
    }
}

CIOSerial::~CIOSerial()
{
    if (m_iFd < 0)
        return;
    if (m_fSaved)
        tcsetattr(m_iFd, TCSANOW, &m_sSaved);
    ::close(m_iFd);
}

CIOSerial& CIOSerial::GetDevice(int iIndex)
{
    if (iIndex != 0 && iIndex != 1)
    {
        VtrAssertFailed(10, "io_serial", 51);
        iIndex = 0;
    }
    std::unique_ptr<CIOSerial>& pPort = Port(iIndex);
    // The object stays in its slot even if the open failed, so no new attempt is made until
    // CloseDevices empties the slot.
    if (!pPort)
    {
        EDevice const eDevice = iIndex == 0 ? EDevice::Terminal : EDevice::ModuleChain;
        pPort = std::make_unique<CIOSerial>(CPcSettings::Instance().Device(eDevice).c_str());
    }
    return *pPort;
}

// References obtained from GetDevice dangle after this; callers must fetch the port again.
void CIOSerial::CloseDevices()
{
    Port(1).reset();
    Port(0).reset();
}

// True means the system accepted every byte, not that the line has sent them. After false, part of
// the text may already be on its way.
bool CIOSerial::WriteString(char const* psz) const
{
    if (m_iFd < 0 || !psz)
        return false;
    std::size_t const n = std::strlen(psz);
    std::size_t nDone = 0;
    while (nDone < n)
    {
        ssize_t const nWritten = ::write(m_iFd, psz + nDone, n - nDone);
        if (nWritten > 0)
        {
            nDone += static_cast<std::size_t>(nWritten);
            continue;
        }
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten < 0 && errno == EAGAIN)
        {
            // The line is slower than we are: wait for room, but not for ever.
            pollfd sPoll{m_iFd, POLLOUT, 0};
            if (::poll(&sPoll, 1, 1000) > 0)
                continue;
        }
        return false;
    }
    return true;
}

bool CIOSerial::WriteChar(char ch) const
{
    char const asz[2] = {ch, '\0'};
    // WriteString measures with strlen, so a NUL would count as an empty text and never be sent;
    // it is written directly.
    if (ch == '\0')
        return m_iFd >= 0 && ::write(m_iFd, &ch, 1) == 1;
    return WriteString(asz);
}

bool CIOSerial::GetAttributes(termios& s) const
{
    return m_iFd >= 0 && tcgetattr(m_iFd, &s) == 0;
}

bool CIOSerial::SetAttributes(termios const& s) const
{
    return Apply(s);
}

bool CIOSerial::Apply(termios const& s) const
{
    // Whatever this changes, the line mode is read from the device again next time.
    m_iLineMode = ciLineModeUnknown;
    termios sNow{};
    if (!GetAttributes(sNow))
        return false;
    if (SameSettings(sNow, s))
        return true;
    return tcsetattr(m_iFd, TCSANOW, &s) == 0;
}

bool CIOSerial::SetBaud(unsigned uiSpeed)
{
    termios s{};
    speed_t const eSpeed = SpeedCode(uiSpeed);
    if (eSpeed == B0 || !GetAttributes(s))
        return false;
    cfsetispeed(&s, eSpeed);
    cfsetospeed(&s, eSpeed);
    return Apply(s);
}

bool CIOSerial::SetDataBits(int iBits)
{
    tcflag_t uiSize;
    switch (iBits)
    {
    case 5:
        uiSize = CS5;
        break;
    case 6:
        uiSize = CS6;
        break;
    case 7:
        uiSize = CS7;
        break;
    case 8:
        uiSize = CS8;
        break;
    default:
        return false;
    }
    termios s{};
    if (!GetAttributes(s))
        return false;
    // The size is a field of several bits, so it is cleared first: on Linux, CS7 or-ed onto CS8
    // would stay CS8.
    s.c_cflag = (s.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | uiSize;
    return Apply(s);
}

bool CIOSerial::SetStopBits(int iBits)
{
    termios s{};
    if ((iBits != 1 && iBits != 2) || !GetAttributes(s))
        return false;
    if (iBits == 2)
        s.c_cflag |= CSTOPB;
    else
        s.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    return Apply(s);
}

bool CIOSerial::SetParity(EParity eParity)
{
    termios s{};
    if (!GetAttributes(s))
        return false;
    switch (eParity)
    {
    case eParityNone:
        s.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
        s.c_iflag &= ~static_cast<tcflag_t>(INPCK);
        break;
    case eParityOdd:
    case eParityEven:
        s.c_cflag |= PARENB;
        if (eParity == eParityOdd)
            s.c_cflag |= PARODD;
        else
            s.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        s.c_iflag |= INPCK;
        // With IGNPAR off, a byte with bad parity is handed to the reader instead of silently
        // vanishing from the reply.
        s.c_iflag &= ~static_cast<tcflag_t>(IGNPAR);
        break;
    default:
        return false;
    }
    return Apply(s);
}

bool CIOSerial::SetFlowControl(bool fXonXoff)
{
    termios s{};
    if (!GetAttributes(s))
        return false;
    if (fXonXoff)
        s.c_iflag |= IXON | IXOFF;
    else
        s.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    return Apply(s);
}

// Sets 19200 baud, 8 data bits, no parity, 1 stop bit. ICANON is left alone, since the line mode
// belongs to SetEOL.
void CIOSerial::SetupForEmbedded()
{
    termios s{};
    if (!GetAttributes(s))
        return;
    cfsetispeed(&s, B19200);
    cfsetospeed(&s, B19200);
    s.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CSTOPB | CSIZE | CRTSCTS | HUPCL);
    s.c_cflag |= CS8 | CREAD | CLOCAL;
    // Without ICRNL, INLCR and IGNCR the "\r\n" in replies arrives unchanged, as the boot loader's
    // checks expect.
    s.c_iflag &=
        ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ICRNL | INLCR | IGNCR | ISTRIP);
    s.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR | OCRNL);
    // Data bytes must never turn into signals or editing on this line.
    s.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    Apply(s);
}

void CIOSerial::IFlush() const
{
    if (m_iFd >= 0)
        tcflush(m_iFd, TCIFLUSH);
}

void CIOSerial::OFlush() const
{
    if (m_iFd >= 0)
        tcflush(m_iFd, TCOFLUSH);
}

void CIOSerial::IOFlush() const
{
    if (m_iFd >= 0)
        tcflush(m_iFd, TCIOFLUSH);
}

void CIOSerial::SetEOL(char chTerminator) const
{
    // Every chain query sets its line mode twice; the settings are the device's own and only
    // this object changes them, so the mode it set last needs no terminal calls.
    int const iMode = static_cast<unsigned char>(chTerminator);
    // The mode went through unsigned char, so no terminator can equal the unknown mark of -1.
    if (m_iLineMode == iMode)
        return;
    termios s{};
    if (!GetAttributes(s))
        return;
    if (chTerminator)
    {
        // In canonical mode the driver holds bytes back until VEOL, but a line feed also ends a
        // line, so one reply may take several reads.
        s.c_lflag |= ICANON;
        s.c_cc[VEOL] = static_cast<cc_t>(chTerminator);
        s.c_cc[VEOF] = 4;
    }
    else
    {
        s.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        s.c_cc[VMIN] = 1;
        s.c_cc[VTIME] = 0;
    }
    // Apply has just reset the cached mode, so it is recorded only afterwards and only on success.
    if (Apply(s))
        m_iLineMode = iMode;
}

bool CIOSerial::WaitReadable(double dSeconds) const
{
    if (m_iFd < 0)
        return false;
    pollfd sPoll{m_iFd, POLLIN, 0};
    // Rounded to the nearest millisecond: 0.0529 s becomes 53 ms.
    int const iMs = static_cast<int>(dSeconds * 1000.0 + 0.5);
    int iResult;
    while ((iResult = ::poll(&sPoll, 1, iMs)) < 0 && errno == EINTR)
    {
    }
    // A hang-up or error alone also makes poll return, but does not count as readable.
    return iResult > 0 && (sPoll.revents & POLLIN);
}

bool CIOSerial::GetChar(char& ch) const
{
    SetEOL(0);
    if (!WaitReadable(RealSeconds(5.0)))
        return false;
    return ::read(m_iFd, &ch, 1) == 1;
}

unsigned CIOSerial::Read(char* pBuffer, unsigned uiSize, float fTimeout, char chTerminator) const
{
    SetEOL(chTerminator);
    unsigned n = 0;
    // The time is split into ten rounds, each one wait and at most one read, so silence costs the
    // full time and a reply in several lines uses a round for each.
    double const dRound = RealSeconds(fTimeout) / 10.0;
    for (int iRound = 0; iRound < 10 && n < uiSize; ++iRound)
    {
        if (!WaitReadable(dRound))
            continue;
        ssize_t const nRead = ::read(m_iFd, pBuffer + n, uiSize - n);
        if (nRead <= 0)
            continue;
        n += static_cast<unsigned>(nRead);
        // Terminators ahead of the reply belong to an earlier one.
        unsigned uiLead = 0;
        // With terminator 0 nothing is stripped, since NUL bytes are then data.
        while (uiLead < n && pBuffer[uiLead] == chTerminator && chTerminator)
            ++uiLead;
        if (uiLead > 0)
        {
            std::memmove(pBuffer, pBuffer + uiLead, n - uiLead);
            n -= uiLead;
        }
        // The terminator stays in the buffer and counts in the result; no NUL is added.
        if (chTerminator && std::find(pBuffer, pBuffer + n, chTerminator) != pBuffer + n)
            break;
    }
    return n;
}

unsigned CIOSerial::Read(char* pBuffer, unsigned uiSize, char chTerminator) const
{
    return Read(pBuffer, uiSize, TimeoutFor(uiSize), chTerminator);
}

bool CIOSerial::ReplyContains(char const* pszText, char chTerminator) const
{
    char ach[128];
    // One byte of the buffer is kept for the closing NUL that strstr needs.
    unsigned const n = Read(ach, 127, TimeoutFor(127), chTerminator);
    ach[n] = '\0';
    return std::strstr(ach, pszText) != nullptr;
}
