// The balance on a pseudo-terminal: the test writes what a balance would send to the
// master side and lets the poll timer run on a fake clock.
#include "commbalance.h"
#include "defaults.h"
#include "inifile.h"
#include "logger.h"
#include "msgbox.h"
#include "utf8.h"

#include "../../document/tests/tempdir.h"
#include "filebytes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Feeds bytes to a CCommBalance over a real pseudo-terminal and checks the readings that reach its
// listeners. Settings writes the port and line parameters that the next Open reads, Send puts
// bytes on the master side, and RunTimers moves the fake clock and ticks the one-shot timers, upon
// which the balance polls the slave side and parses what waits there. So a test has to write the
// settings before Open and send before it runs the timers. The last tests need no terminal: they
// check the listener list, the port names and the line parameters directly.
std::uint32_t s_ulNow = 0;
std::uint32_t FakeNow()
{
    return s_ulNow;
}

using TLog = std::vector<std::pair<int, double>>;

// Notes each value with the listener's number, so that one shared log shows who was told and in
// which order. The log is held by reference and has to outlive the listener.
struct SListener : CCommBalanceEvH
{
    SListener(TLog& log, int iId) : m_Log(log), m_iId(iId) {}
    void BalanceValueReceived(double dValue) override { m_Log.emplace_back(m_iId, dValue); }
    TLog& m_Log;
    int m_iId;
};

class CommBalanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh logger for each test, so that OpenFailures counts no message left by another;
        // the old one is kept for TearDown.
        m_pOldLogger = CLogger::SetInstance(std::make_shared<CLogger>());
        CDefaults::Instance().SetApplicationIniFile(CFileSpec(CStr(m_Dir.Folder() + L"4175.INI")));
        s_ulNow = 5000;
        SetTimeSource(&FakeNow);
        ASSERT_EQ(::openpty(&m_iMaster, &m_iSlave, nullptr, nullptr, nullptr), 0);
        // ttyname returns a buffer that a later call may overwrite, so the name is copied into a
        // string.
        m_sSlave = ::ttyname(m_iSlave);
    }
    void TearDown() override
    {
        ::close(m_iMaster);
        ::close(m_iSlave);
        // The time source, the settings file and the logger are shared by the whole process and
        // have to be put back for the tests that follow.
        SetTimeSource(nullptr);
        CDefaults::Instance().SetApplicationIniFile(CFileSpec());
        CLogger::SetInstance(m_pOldLogger);
    }

    // An open balance does not notice a change made here; it takes effect at the next Open.
    void Settings(int iBalances, std::string const& sPort,
                  std::string const& sParams = "9600,n,7,2")
    {
        CIniFile const ini(CDefaults::Instance().GetApplicationIniFile());
        ini.WriteInt(CIniFile::ePrivate, CStr(L"Balances"), iBalances);
        ini.WriteString(CIniFile::ePrivate, CStr(L"BalancePort"), CStr(FromUtf8(sPort)));
        ini.WriteString(CIniFile::ePrivate, CStr(L"BalanceParam"), CStr(FromUtf8(sParams)));
    }
    // Writes to the balance's side and waits, bounded, until the bytes can be read there.
    void Send(std::string const& s)
    {
        ASSERT_EQ(::write(m_iMaster, s.data(), s.size()), static_cast<ssize_t>(s.size()));
        int n = 0;
        // Waits at most 2000 times one millisecond, about two seconds. The poll call has no
        // descriptors and serves as a plain sleep.
        for (int i = 0;
             i < 2000 && (::ioctl(m_iSlave, FIONREAD, &n) != 0 || n < static_cast<int>(s.size()));
             ++i)
            ::poll(nullptr, 0, 1);
        ASSERT_GE(n, static_cast<int>(s.size()));
    }
    // By default one whole poll interval passes, so a poll that was due is made by the single
    // Tick.
    void RunTimers(std::uint32_t ulMs = CCommBalance::ePollMs)
    {
        s_ulNow += ulMs;
        CTimeOneShot::Tick();
    }
    std::vector<SPendingMessage> OpenFailures() const
    {
        // Only messages of the unique-post kind with the open-failed text are counted, so other
        // log traffic does not disturb the tests.
        std::vector<SPendingMessage> v;
        for (SPendingMessage const& m : CLogger::Instance().GetPending())
            if (m.m_iKind == eMsgPostUnique &&
                m.m_sText.Text() == CStr(CCommBalance::eOpenFailedText).Text())
                v.push_back(m);
        return v;
    }

    CTempDir m_Dir;
    std::shared_ptr<CLogger> m_pOldLogger;
    int m_iMaster = -1;
    int m_iSlave = -1; // held by the test: the balance's own open must not be the only one
    std::string m_sSlave;
};

// Each case gives the bytes of successive polls and the values expected in the end. Every case has
// a balance of its own, so no half-read line passes from one to the next.
TEST_F(CommBalanceTest, Readings)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<std::string> m_vsReads;
        std::vector<double> m_vdValues;
    };
    // 300 digits without a break, to overrun the space for one reading; the "3 g" on the next line
    // must still come through.
    std::string const sLong(300, '7');
    std::string sBlock;
    // 40 lines of 11 bytes make 440 bytes, all sent before a single run of the timers, which must
    // deliver all 40 values.
    for (int i = 0; i < 40; ++i)
        sBlock += "12.0001 g\r\n";
    // Blanks are dropped, so "1 2.5" reads as 12.5. A number is passed on once another character
    // ends it: "12.5" alone gives nothing, while "13." and then "00 g" give 13 without a line end.
    // After that the rest of the line is skipped, even across polls, so the 99 and 9 after "1.0 g"
    // are no reading. "12.34.5" and "1-2" are converted as far as they make a number, giving 12.34
    // and 1.
    SCase const aCases[] = {
        {"blanks and unit", {"  12.3456 g\r\n"}, {12.3456}},
        {"negative", {"-0.0021 g\r\n"}, {-0.0021}},
        {"blanks inside", {"1 2.5 g\r\n"}, {12.5}},
        {"split over two polls", {"12.", "34 g\r\n"}, {12.34}},
        {"not ended yet", {"12.5"}, {}},
        {"ended by the line end", {"7.25\r\n8\n"}, {7.25, 8}},
        {"leading plus", {"+12.3 g\r\n"}, {}},
        {"leading letter", {"N 12.3 g\r\n"}, {}},
        {"a line after a refused one", {"N 1.0\r\n5.5 g\r\n"}, {5.5}},
        {"rest of a read kept", {"12.34 g\r\n13.", "00 g"}, {12.34, 13.00}},
        {"two lines in one read", {"1.5 g\r\n2.5 g\r\n"}, {1.5, 2.5}},
        {"line rest skipped across reads", {"1.0 g 99", "9 kg\r\n2.0 g\r\n"}, {1.0, 2.0}},
        {"more than one read's worth", {sBlock}, std::vector<double>(40, 12.0001)},
        {"conversion stops", {"12.34.5 g\r\n1-2 g\r\n"}, {12.34, 1}},
        {"no digits", {"- g\r\n. g\r\n--- g\r\n"}, {}},
        {"overlong run dropped", {sLong + "\r\n3 g\r\n"}, {3}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        Settings(1, m_sSlave);
        TLog log;
        {
            // Declared before the listener, so the listener goes first and takes itself off a
            // balance that still exists.
            CCommBalance balance;
            SListener listener(log, 1);
            listener.SetBalance(&balance);
            balance.Open();
            ASSERT_TRUE(balance.IsOpen());
            for (std::string const& s : c.m_vsReads)
            {
                Send(s);
                RunTimers();
                // The timer must be set again after every poll, also after one that completed no
                // reading.
                EXPECT_TRUE(balance.IsPolling());
            }
        }
        std::vector<double> vd;
        for (auto const& [iId, dValue] : log)
            vd.push_back(dValue);
        // The doubles are compared exactly, so the conversion has to give the same value as the
        // literal in the table.
        EXPECT_EQ(vd, c.m_vdValues);
    }
}

TEST_F(CommBalanceTest, PollsOnlyOnItsTimer)
{
    Settings(1, m_sSlave);
    CCommBalance balance;
    TLog log;
    SListener first(log, 1), second(log, 2);
    first.SetBalance(&balance);
    second.SetBalance(&balance);
    balance.Open();
    Send("3.5 g\r\n");
    // One millisecond short of the interval nothing may be read, although the bytes are already
    // waiting; the next millisecond makes the poll due.
    RunTimers(CCommBalance::ePollMs - 1);
    EXPECT_TRUE(log.empty());
    RunTimers(1);
    // One reading goes to both listeners, in the order in which they joined.
    EXPECT_EQ(log, (TLog{{1, 3.5}, {2, 3.5}}));
    Send("4 g\r\n");
    RunTimers();
    EXPECT_EQ(log.size(), 4u);
    balance.Close();
    EXPECT_FALSE(balance.IsPolling());
    Send("5 g\r\n");
    RunTimers();
    // Still two readings times two listeners: the line sent after Close was not read.
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(CommBalanceTest, CloseDropsWhatWaitsAndThePartReading)
{
    Settings(1, m_sSlave);
    CCommBalance balance;
    TLog log;
    SListener listener(log, 1);
    listener.SetBalance(&balance);
    balance.Open();
    // This poll takes "9." into the balance as an unfinished reading, while the bytes sent next
    // are still in the terminal when it closes.
    Send("9.");
    RunTimers();
    Send("99 g\r\n");
    balance.Close();
    balance.Open();
    Send("1 g\r\n");
    RunTimers();
    // Each kind of leftover would give a value of its own: 9.1 if the part reading stayed, 99 if
    // the waiting bytes stayed, 9.99 if both did.
    EXPECT_EQ(log, (TLog{{1, 1}}));
}

TEST_F(CommBalanceTest, OpenFromTheSettings)
{
    std::string const sFile = (m_Dir.Path() / "plain").string();
    // A file that exists and can be opened but is no terminal, so the failure has to be found
    // after the open itself.
    WriteBytes(sFile, "not a port");
    struct SCase
    {
        int m_iBalances;
        std::string m_sPort;
        std::string m_sParams;
        bool m_fOpen;
        bool m_fReported;
    };
    // No balances, or a port named just "COM", means that none is wanted: nothing opens and
    // nothing is reported. Wrong parameters or a port that cannot be used are reported. A count of
    // 2 opens the port just as 1 does.
    SCase const aCases[] = {
        {0, m_sSlave, "9600,n,7,2", false, false},
        {-1, m_sSlave, "9600,n,7,2", false, false},
        {1, "COM", "9600,n,7,2", false, false},
        {1, m_sSlave, "9600,n,7,2", true, false},
        {2, m_sSlave, "9600,n,7,2", true, false},
        {1, m_sSlave, "9600,x,7,2", false, true},
        {1, "/nonexistent/tty", "9600,n,7,2", false, true},
        {1, sFile, "9600,n,7,2", false, true},
        {1, "LPT1", "9600,n,7,2", false, true},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.m_iBalances << " " << c.m_sPort << " " << c.m_sParams);
        // A new logger for each case keeps the count below to this case's own failure.
        CLogger::SetInstance(std::make_shared<CLogger>());
        Settings(c.m_iBalances, c.m_sPort, c.m_sParams);
        CCommBalance balance;
        balance.Open();
        EXPECT_EQ(balance.IsOpen(), c.m_fOpen);
        EXPECT_EQ(balance.IsPolling(), c.m_fOpen);
        EXPECT_EQ(OpenFailures().size(), c.m_fReported ? 1u : 0u);
    }
}

TEST_F(CommBalanceTest, OpenSetsTheLineAndHoldsThePort)
{
    Settings(1, m_sSlave, "9600,e,7,2");
    CCommBalance balance;
    balance.Open();
    ASSERT_TRUE(balance.IsOpen());
    termios tio{};
    // The line settings belong to the terminal and not to one descriptor, so what the balance set
    // can be read through the test's own.
    ASSERT_EQ(::tcgetattr(m_iSlave, &tio), 0);
    EXPECT_EQ(::cfgetispeed(&tio), B9600);
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);          // a pseudo-terminal keeps no data bits or parity
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u); // raw: nothing echoed back to the balance

    CCommBalance other;
    other.Open();
    // The first balance holds the port for itself, so the second is refused and reports it,
    // although the device is there.
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(OpenFailures().size(), 1u);
    balance.Close();
    other.Open();
    EXPECT_TRUE(other.IsOpen());
    // A balance's own hold on the port must not stop it from opening that port again.
    other.Open(); // reopened over its own open port
    EXPECT_TRUE(other.IsOpen());
}

TEST_F(CommBalanceTest, AFailureIsToldOnceUntilAnOpenSucceeds)
{
    CCommBalance balance;
    Settings(1, "/nonexistent/tty");
    balance.Open();
    // The second failure in a row is silent, so a caller that keeps retrying does not fill the
    // log.
    balance.Open();
    EXPECT_EQ(OpenFailures().size(), 1u);
    Settings(1, m_sSlave);
    balance.Open();
    EXPECT_TRUE(balance.IsOpen());
    Settings(1, "/nonexistent/tty");
    // Opening with a bad port also gives up the good one held until now, and polling stops with
    // it.
    balance.Open();
    EXPECT_FALSE(balance.IsOpen());
    EXPECT_FALSE(balance.IsPolling());
    // The success in between made the report due again, hence a second message.
    EXPECT_EQ(OpenFailures().size(), 2u);
}

TEST_F(CommBalanceTest, InstanceRetriesUntilOpen)
{
    Settings(1, "/nonexistent/tty");
    // Instance itself tries to open the port and returns the balance even when that fails.
    CCommBalance* const pBalance = CCommBalance::Instance();
    EXPECT_FALSE(pBalance->IsOpen());
    EXPECT_EQ(CCommBalance::Instance(), pBalance);
    Settings(1, m_sSlave);
    // The balance was still closed, so this call tried again and found the corrected settings. The
    // two failures before it were reported once.
    EXPECT_TRUE(CCommBalance::Instance()->IsOpen());
    EXPECT_EQ(OpenFailures().size(), 1u);
    // The instance lives on after this test, so its port is closed before the fixture takes the
    // terminal and the clock away.
    pBalance->Close();
}

TEST(CommBalanceListeners, ListIsBoundedAndKeepsNoDuplicateOrStaleEntry)
{
    TLog log;
    std::vector<std::unique_ptr<SListener>> vp;
    CCommBalance balance;
    // 31 listeners ask for 30 places. Number 28 asks twice; had it been entered twice, number 29
    // would have found the list full.
    for (int i = 0; i < 31; ++i)
    {
        vp.push_back(std::make_unique<SListener>(log, i));
        vp.back()->SetBalance(&balance);
        if (i == 28)
            vp.back()->SetBalance(&balance); // the last one again: not added twice
    }
    ASSERT_EQ(balance.GetListeners().size(), 30u);
    EXPECT_EQ(balance.GetListeners().back(), vp[29].get());
    // The listener that was refused is left without a balance and does not point at one that does
    // not know it.
    EXPECT_EQ(vp[30]->GetBalance(), nullptr);

    // Only the entry just before counts as a duplicate; going removes every occurrence.
    CCommBalance other;
    SListener a(log, 100);
    {
        SListener b(log, 101);
        a.SetBalance(&other);
        b.SetBalance(&other);
        a.SetBalance(&other);
        // The second entry of a is accepted because b stands between the two.
        EXPECT_EQ(other.GetListeners(), (std::vector<CCommBalanceEvH*>{&a, &b, &a}));
    }
    EXPECT_EQ(other.GetListeners(), (std::vector<CCommBalanceEvH*>{&a, &a}));
    vp[3].reset();
    vp[4].reset();
    // Two listeners destroyed leave 28 of the 30, with no pointer to them remaining in the list.
    EXPECT_EQ(balance.GetListeners().size(), 28u);
}

// The opposite order of going: the balance must clear the pointer in its listeners, or the
// listener's own destruction would reach for a balance that is gone.
TEST(CommBalanceListeners, OutliveTheirBalance)
{
    TLog log;
    SListener listener(log, 1);
    {
        CCommBalance balance;
        listener.SetBalance(&balance);
    }
    EXPECT_EQ(listener.GetBalance(), nullptr);
}

TEST(SerialPort, DevicePath)
{
    // COM ports count from one and ttyS devices from zero, so COM22 is ttyS21. The letters' case
    // does not matter and a full device path passes unchanged, but a zero, a leading zero or
    // trailing characters are refused.
    std::pair<char const*, char const*> const aCases[] = {
        {"COM1", "/dev/ttyS0"}, {"COM22", "/dev/ttyS21"},
        {"com3", "/dev/ttyS2"}, {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {"COM", nullptr},       {"COM0", nullptr},
        {"COM01", nullptr},     {"COMx", nullptr},
        {"COM1x", nullptr},     {"ttyUSB0", nullptr},
        {"", nullptr},
    };
    for (auto const& [pszPort, pszDevice] : aCases)
    {
        std::optional<std::string> const device = CSerialPort::DevicePath(pszPort);
        EXPECT_EQ(device.has_value(), pszDevice != nullptr) << pszPort;
        // A mismatch has already been reported above; the device is read only when both sides have
        // one.
        if (device && pszDevice)
        {
            EXPECT_EQ(*device, pszDevice) << pszPort;
        }
    }
}

TEST(SerialPort, LineParameters)
{
    // One parameter text and the line it should give. Short speeds are understood, 96 as 9600 and
    // 19 as 19200, and blanks around a field are ignored. A field that is empty or left out keeps
    // the port's own value, so ",,6," changes the data bits alone. Mark and space parity both use
    // CMSPAR and differ in PARODD.
    struct SCase
    {
        char const* m_pszParams;
        bool m_fValid;
        speed_t m_speed;
        tcflag_t m_parity;
        tcflag_t m_size;
        bool m_fTwoStops;
    };
    // The port starts at 1200, 8 data bits, no parity, one stop bit.
    SCase const aCases[] = {
        {"9600,n,7,2", true, B9600, 0, CS7, true},
        {"96,E,8,1", true, B9600, PARENB, CS8, false},
        {"19,o,7,1", true, B19200, PARENB | PARODD, CS7, false},
        {"115200, m , 8 ,1", true, B115200, PARENB | PARODD | CMSPAR, CS8, false},
        {"2400,s,5,2", true, B2400, PARENB | CMSPAR, CS5, true},
        {"4800", true, B4800, 0, CS8, false},
        {",,6,", true, B1200, 0, CS6, false},
        {"9601,n,7,2", false, 0, 0, 0, false},
        {"9600,x,7,2", false, 0, 0, 0, false},
        {"9600,nn,7,2", false, 0, 0, 0, false},
        {"9600,n,9,2", false, 0, 0, 0, false},
        {"9600,n,4,2", false, 0, 0, 0, false},
        {"9600,n,7,1.5", false, 0, 0, 0, false},
        {"9600,n,7,2,p", false, 0, 0, 0, false},
        {"baud=9600", false, 0, 0, 0, false},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszParams);
        termios tio{};
        ::cfmakeraw(&tio);
        tio.c_cflag = (tio.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB)) | CS8;
        ::cfsetispeed(&tio, B1200);
        ::cfsetospeed(&tio, B1200);
        // Kept to show that a refused text leaves the control flags alone, even when its first
        // fields were good, as in "9600,n,9,2".
        termios const before = tio;
        bool const fValid = CSerialPort::ApplyLineParams(c.m_pszParams, tio);
        EXPECT_EQ(fValid, c.m_fValid);
        if (!fValid)
        {
            EXPECT_EQ(tio.c_cflag, before.c_cflag); // refused: nothing changed
            // The remaining columns of a refused case are mere fillers and must not be compared.
            continue;
        }
        EXPECT_EQ(::cfgetospeed(&tio), c.m_speed);
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.m_parity);
        EXPECT_EQ(tio.c_cflag & CSIZE, c.m_size);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.m_fTwoStops);
    }
}
} // namespace
