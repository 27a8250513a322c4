// The module chain as the chain process speaks it: the serial port's timed reads, the
// chain protocol's frames and replies, the boot loader's dialogue and the command server,
// each against a peer that answers on the far side of a pseudo-terminal.
#include "amchain.h"
#include "amcommand.h"
#include "amipcinterface.h"
#include "debug.h"
#include "ioserial.h"
#include "msc1211.h"
#include "tmtimer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/sem.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The far end of the line: what the controller sent, and answers made by a test's rule.
class CPeer
{
public:
    // Gets the bytes of one command, returns the answer ("" for none).
    using TRule = std::function<std::string(std::string const&)>;

    // With fFrames the input is cut at ";" as chain frames, without it as boot-loader commands. If
    // the pseudo-terminal cannot be made, the path stays empty and no thread starts, so the port
    // under test fails to open.
    explicit CPeer(TRule fnRule, bool fFrames = true)
        : m_fnRule(std::move(fnRule)), m_fFrames(fFrames)
    {
        m_iMaster = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_iMaster < 0 || ::grantpt(m_iMaster) < 0 || ::unlockpt(m_iMaster) < 0)
            return;
        m_sPath = ::ptsname(m_iMaster);
        // Started last, because Run uses the descriptor at once. The path is complete by then and
        // does not change again, which lets Path() do without the lock.
        m_thread = std::thread([this] { Run(); });
    }
    ~CPeer()
    {
        // The thread must have ended before the descriptor is closed under it. Its poll gives up
        // after 20 ms, so the join is short unless a rule is still running.
        m_fStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_iMaster >= 0)
            ::close(m_iMaster);
    }
    CPeer(CPeer const&) = delete;
    CPeer& operator=(CPeer const&) = delete;

    std::string const& Path() const { return m_sPath; }
    // Everything the controller wrote so far, in order.
    std::string Received()
    {
        std::lock_guard const lock(m_mutex);
        return m_sAll;
    }
    std::vector<std::string> Commands()
    {
        std::lock_guard const lock(m_mutex);
        return m_vsCommands;
    }

private:
    void Run()
    {
        std::string sPending;
        while (!m_fStop)
        {
            pollfd s{m_iMaster, POLLIN, 0};
            if (::poll(&s, 1, 20) <= 0)
                continue;
            char ach[512];
            ssize_t const n = ::read(m_iMaster, ach, sizeof(ach));
            // A read of the far end can fail while nobody holds the near end open. The peer
            // carries on, since the port is opened only after the peer has started.
            if (n <= 0)
                continue;
            std::string const sChunk(ach, static_cast<std::size_t>(n));
            {
                std::lock_guard const lock(m_mutex);
                // The raw bytes are kept before any splitting, so Received() also shows ";" and
                // the parts of unfinished commands.
                m_sAll += sChunk;
            }
            sPending += sChunk;
            for (;;)
            {
                // Chain frames end with ";"; a boot-loader command is what came in one write,
                // except the download, which is answered record by record.
                std::size_t nEnd;
                // For "L:10" the colon is at 1, so nEnd is 0 and "L" comes out alone; the record
                // then waits in sPending for its line feed.
                if (m_fFrames)
                    nEnd = sPending.find(';');
                else if (!sPending.empty() && sPending[0] == ':')
                    nEnd = sPending.find('\n');
                else if (sPending.find(':') != std::string::npos)
                    nEnd = sPending.find(':') - 1; // "L" and the first record in one read
                else
                    nEnd = sPending.empty() ? std::string::npos : sPending.size() - 1;
                if (nEnd == std::string::npos)
                    break;
                // A frame loses its ";" while a boot-loader command keeps its last byte: "1ASK;"
                // gives nEnd 4 and "1ASK", and "E" gives nEnd 0 and "E". The erase takes the last
                // byte in both cases.
                std::string const sCommand = sPending.substr(0, nEnd + (m_fFrames ? 0 : 1));
                sPending.erase(0, nEnd + 1);
                {
                    // Recorded before the answer is written, so a test that has seen the reply
                    // also finds the command in the list.
                    std::lock_guard const lock(m_mutex);
                    m_vsCommands.push_back(sCommand);
                }
                // The rule runs on the peer's thread and outside the lock. What it captures by
                // reference must outlive the peer, so tests declare such variables before their
                // fixture.
                std::string const sAnswer = m_fnRule(sCommand);
                if (!sAnswer.empty() && ::write(m_iMaster, sAnswer.data(), sAnswer.size()) < 0)
                    return;
            }
        }
    }

    TRule m_fnRule;
    bool m_fFrames;
    int m_iMaster = -1;
    std::string m_sPath;
    std::atomic<bool> m_fStop{false};
    // Guards m_sAll and m_vsCommands, which the thread fills while a test reads copies of them.
    std::mutex m_mutex;
    std::string m_sAll;
    std::vector<std::string> m_vsCommands;
    std::thread m_thread;
};

// Time runs fast so that the boot loader's pauses cost little; reply time-outs keep a
// floor that a loaded machine needs.
class CFastTime
{
public:
    // The scale is shared state outside this object, so the old value is put back for the tests
    // that follow. At 200, GetChar's 5 s wait becomes the 1 s floor.
    CFastTime() : m_dOld(TimeScale()) { SetTimeScale(200); }
    ~CFastTime() { SetTimeScale(m_dOld); }

private:
    double m_dOld;
};

// The order of the members matters: the port needs the peer's path, the boot loader the port and
// the chain the boot loader. Destruction runs backwards, so the port closes while its peer still
// exists and the time scale comes back last.
struct SChainFixture
{
    explicit SChainFixture(CPeer::TRule fnRule, bool fFrames = true)
        : peer(std::move(fnRule), fFrames), port(peer.Path().c_str()),
          boot(port, g_ab4170AMApp, g_ui4170AMAppLength), chain(boot, 0)
    {
    }
    CFastTime fast;
    CPeer peer;
    CIOSerial port;
    CMSC1211 boot;
    CAMChain chain;
};
} // namespace

// ---- Serial port

TEST(IOSerial, ReadsUpToTheTerminatorAndDropsStrayOnesAhead)
{
    // The two leading ";" each end a line of their own. Read gets ";" twice and drops it both
    // times, then gets the seven characters "0GTS I;" with the count back at 0.
    CPeer peer([](std::string const& s) { return s == "1ASK" ? std::string(";;0GTS I;") : ""; });
    CIOSerial port(peer.Path().c_str());
    ASSERT_TRUE(port.IsOpen());
    port.SetupForEmbedded();
    // The mode is set before the command goes out, because a change of mode does not end a line
    // that has already arrived.
    port.SetEOL(';');
    port.WriteString("1ASK;");
    char ach[64] = {};
    unsigned const n = port.Read(ach, 63, 1.0f, ';');
    EXPECT_EQ(std::string(ach, n), "0GTS I;");

    // Time is sped up only for the silent read: 2 s at scale 200 becomes the 1 s floor, ten rounds
    // of 100 ms.
    CFastTime const fast;
    EXPECT_EQ(port.Read(ach, 63, 2.0f, ';'), 0u) << "nothing came";
}

TEST(IOSerial, ReplyContainsReadsAcrossLinesToThePrompt)
{
    // The line feed ends a line before the prompt does, so the reply arrives as "ok\r\n" and then
    // ">". Read has to go on past the first piece until it sees ">".
    CPeer peer([](std::string const&) { return std::string("ok\r\n>"); }, false);
    CIOSerial port(peer.Path().c_str());
    port.SetupForEmbedded();
    port.SetEOL('>');
    port.WriteString("CP0000");
    EXPECT_TRUE(port.ReplyContains("ok", '>'));
}

TEST(IOSerial, RefusedSettingsChangeNothingAndAMissingDeviceIsNoFault)
{
    CPeer peer([](std::string const&) { return std::string(); });
    CIOSerial port(peer.Path().c_str());
    termios sBefore{};
    ASSERT_TRUE(port.GetAttributes(sBefore));
    // Values outside the supported ones are refused before the device is touched, so the control
    // flags must compare equal afterwards.
    EXPECT_FALSE(port.SetDataBits(9));
    EXPECT_FALSE(port.SetStopBits(3));
    termios sAfter{};
    ASSERT_TRUE(port.GetAttributes(sAfter));
    EXPECT_EQ(sBefore.c_cflag, sAfter.c_cflag);

    // A failed open neither throws nor asserts: the object exists, keeps the errno and answers
    // later calls with 0 or false.
    CIOSerial missing("/nonexistent/ttyAM1");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.Error(), ENOENT);
    char ach[8];
    EXPECT_EQ(missing.Read(ach, 8, 0.01f, ';'), 0u);
    EXPECT_FALSE(missing.WriteString("0QRY;"));
}

TEST(IOSerial, AnIndexOtherThanTheTwoPortsIsAFaultAndGivesPortZero)
{
    struct SCounter : CDebugHandler
    {
        int m_iCount = 0;
        // Counts only code 10, the one GetDevice reports for a bad index, so other assertions
        // would not disturb the count.
        void AssertFailed(int iCode, char const*, int) override { m_iCount += iCode == 10; }
    } counter;
    CDebugHandler::SetHandler(&counter);
    CIOSerial& port = CIOSerial::GetDevice(2);
    // The handler is a local object, so it is taken out before it goes out of scope.
    CDebugHandler::SetHandler(nullptr);
    EXPECT_EQ(counter.m_iCount, 1);
    // Only addresses are compared, so the test holds whether or not the configured device exists
    // on this machine.
    EXPECT_EQ(&port, &CIOSerial::GetDevice(0));
    // Empties the static slots, so that later tests do not inherit a port opened here.
    CIOSerial::CloseDevices();
}

// ---- Chain protocol

TEST(AMChain, QueryTellsTheExpectedFirmwareFromOthers)
{
    // Only model 4170 with version 1.1 gives true. A wrong version or model still counts as an
    // answer, while a reply that does not repeat the query counts as none and leaves the model
    // empty.
    struct SCase
    {
        char const* pszReply;
        bool fResult;
        char const* pszModel;
        bool fNoReply;
    } const asCases[] = {
        {"2QRY4170,1.1;", true, "4170", false},
        {"2QRY4170,1.0;", false, "4170", false},
        {"2QRY4888,1.1;", false, "4888", false},
        {"2XYZ;", false, "", true},
    };
    for (SCase const& c : asCases)
    {
        std::string const sReply = c.pszReply;
        // A new fixture for each case, so that no model or reply state carries over from the one
        // before.
        SChainFixture f([&](std::string const& s) { return s == "2QRY" ? sReply : ""; });
        EXPECT_EQ(f.chain.Query(2), c.fResult) << c.pszReply;
        EXPECT_EQ(f.chain.GetModel(), c.pszModel) << c.pszReply;
        EXPECT_EQ(f.chain.NoReply(), c.fNoReply) << c.pszReply;
    }
}

TEST(AMChain, QueryAsksAgainOnlyWhenTheFirstGotNothing)
{
    int iAsked = 0;
    // The && counts "0QRY" frames only. The first gets silence and the second the reply, so a
    // count of 2 shows one repeat and no third query.
    SChainFixture f([&](std::string const& s)
                    { return s == "0QRY" && ++iAsked == 2 ? std::string("0QRY4170,1.1;") : ""; });
    EXPECT_TRUE(f.chain.Query(0));
    EXPECT_EQ(iAsked, 2);
}

TEST(AMChain, QueriesParseTheirRepliesAndRefuseBadOnes)
{
    // The test changes these between queries. The peer reads them only when a frame arrives, so
    // each query sees the text set just before it.
    std::string sPressure, sConfig, sCalibration;
    SChainFixture f(
        [&](std::string const& s) -> std::string
        {
            if (s == "1GTP")
                return "1GTP" + sPressure + ";";
            if (s == "1GCF")
                return "1GCF" + sConfig + ";";
            if (s == "1GCD")
                return "1GCD" + sCalibration + ";";
            if (s == "1GTV")
                return "1GTVB;";
            if (s == "1GTL")
                return "1GTL2,1;";
            return "";
        });
    long lCounts = 7;
    // Ten digits are accepted and this value fits in 32 bits. Eleven digits are refused, and the
    // caller's variable keeps its earlier value.
    sPressure = "1234567890";
    EXPECT_TRUE(f.chain.GetPressure(1, lCounts));
    EXPECT_EQ(lCounts, 1234567890);
    sPressure = "12345678901";
    EXPECT_FALSE(f.chain.GetPressure(1, lCounts)) << "eleven digits";
    EXPECT_EQ(lCounts, 1234567890);

    SConfiguration config;
    // A reply without a second field counts as option '0'. The option bits hold the character
    // code, so "9" is stored as '9' and not as the number 9.
    sConfig = "100";
    EXPECT_TRUE(f.chain.GetConfiguration(1, config));
    EXPECT_EQ(config.m_iChamberVolume, 100);
    EXPECT_EQ(config.m_ulOptionBits, static_cast<std::uint32_t>('0'));
    sConfig = "2000,9";
    EXPECT_TRUE(f.chain.GetConfiguration(1, config));
    EXPECT_EQ(config.m_ulOptionBits, static_cast<std::uint32_t>('9'));

    SCalibrationData cal;
    // Eighteen fields: pressure offset, scale and temperature offset, each followed by its time,
    // then for each of three inserts the cell volume, expansion volume and their two times. The
    // second insert is 9,4.5,23,24 and the third 8,4,25,26.
    sCalibration = "100,11,2.5e-06,12,200,13,10,5,21,22,9,4.5,23,24,8,4,25,26";
    ASSERT_TRUE(f.chain.GetCalibrationData(1, cal));
    EXPECT_EQ(cal.m_lPressureOffset, 100);
    EXPECT_EQ(cal.m_fPressureScale, 2.5e-06f);
    EXPECT_EQ(cal.m_afCellVolume[1], 9.0f);
    EXPECT_EQ(cal.m_afExpansionVolume[2], 4.0f);
    EXPECT_EQ(cal.m_alExpansionVolumeTime[2], 26);
    sCalibration = "100,11,2.5e-06,12,200,13,10,5,21,22,9,4.5,23,24,8,4,25";
    SCalibrationData const before = cal;
    // A record one field short is refused as a whole; the structure must not be left half filled.
    EXPECT_FALSE(f.chain.GetCalibrationData(1, cal)) << "seventeen fields";
    EXPECT_EQ(cal, before);

    EValveState ae[4] = {};
    EXPECT_TRUE(f.chain.GetValves(1, ae[0], ae[1], ae[2], ae[3]));
    // The digit is hexadecimal with the first valve in the lowest bit: B is 1011, so the first,
    // second and fourth valves are open.
    EXPECT_EQ(std::vector<int>(ae, ae + 4), (std::vector<int>{1, 1, 0, 1}));
    SLEDs leds;
    EXPECT_TRUE(f.chain.GetLEDs(1, leds));
    EXPECT_EQ(leds.m_ePower, eLEDFlash);
    EXPECT_EQ(leds.m_eBusy, eLEDOn);
}

// A module that answered a query twice (once too late, in truth) leaves a reply on the line
// that answers no query: the next query still reads its own.
TEST(AMChain, AReplyLeftOnTheLineIsNotTakenForTheNextQuery)
{
    SChainFixture f(
        [](std::string const& s) -> std::string
        {
            // The first copy answers the status query and the second stays on the line. GetValves
            // must get past it to "1GTV3;", where 3 is 0011 and so the first two valves.
            if (s == "1GTS")
                return "1GTSA;1GTSA;";
            if (s == "1GTV")
                return "1GTV3;";
            return "";
        });
    char ch = 0;
    ASSERT_TRUE(f.chain.GetStatus(1, ch));
    EXPECT_EQ(ch, 'A');
    EValveState ae[4] = {};
    EXPECT_TRUE(f.chain.GetValves(1, ae[0], ae[1], ae[2], ae[3]));
    EXPECT_EQ(std::vector<int>(ae, ae + 4), (std::vector<int>{1, 1, 0, 0}));
}

TEST(AMChain, SetCommandsSendTheirFrames)
{
    SChainFixture f([](std::string const&) { return std::string(); });
    // The option 5 is not a digit character and goes out as 0, while '0' + 9 in the next call goes
    // out as 9.
    f.chain.SetConfiguration(3, {10, 5});
    f.chain.SetConfiguration(3, {100, '0' + 9});
    // First, third and fourth valves open make 1 + 4 + 8 = 13, sent as the hexadecimal digit D.
    f.chain.SetValves(0, eValveOpen, eValveClosed, eValveOpen, eValveOpen);
    f.chain.SetLEDs(1, {eLEDOn, eLEDFlash});
    SOperation op;
    op.m_aeBefore[0] = eValveOpen;
    op.m_ulKind = '2';
    op.m_lValue = 123456;
    f.chain.DoOperation(2, op);
    // 12.345678 goes out rounded as 12.346. The frame carries both volumes first and then both
    // times, unlike the order of the arguments.
    f.chain.SetVolumeCalibration(4, 1, 12.345678f, 1000, 6.5f, 2000);
    SCalibrationData cal;
    cal.m_lPressureOffset = 100;
    cal.m_fPressureScale = 2.5e-6f;
    cal.m_afCellVolume[0] = 10.5f;
    // The reserved value must not show up in the frame, which ends after the eighteen calibration
    // fields.
    cal.m_aulReserved[0] = 77;
    f.chain.SetCalibrationData(5, cal);
    f.chain.SetSerialNumber(0, "AB12");
    // These commands bring no reply to wait for, so the peer's thread gets a moment to read the
    // last frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(f.peer.Commands(),
              (std::vector<std::string>{"3SCF10,0", "3SCF100,9", "0STVD", "1STL1,2",
                                        "2DOP1,2,123456,0", "4CVL1,12.346,6.5,1000,2000",
                                        "5SCD100,0,2.5e-06,0,0,0,10.5,0,0,0,0,0,0,0,0,0,0,0",
                                        "0SSNAB12"}));
}

TEST(AMChain, TheWidestCalibrationRecordReachesTheModuleWhole)
{
    SChainFixture f([](std::string const&) { return std::string(); });
    SCalibrationData cal;
    // The smallest 32-bit integer takes 11 characters. The smallest normal float, made negative,
    // takes 12 as "-1.17549e-38", because its sign, six digits and negative exponent all show.
    std::int32_t const lWidest = std::numeric_limits<std::int32_t>::min();
    float const fWidest = -std::numeric_limits<float>::min();
    cal.m_lPressureOffset = cal.m_lPressureOffsetTime = cal.m_lPressureScaleTime = lWidest;
    cal.m_lTemperatureOffset = cal.m_lTemperatureOffsetTime = lWidest;
    cal.m_fPressureScale = fWidest;
    for (int i = 0; i < SCalibrationData::eInserts; ++i)
    {
        cal.m_afCellVolume[i] = cal.m_afExpansionVolume[i] = fWidest;
        cal.m_alCellVolumeTime[i] = cal.m_alExpansionVolumeTime[i] = lWidest;
    }
    // The last field differs from the others, so a frame cut short at its end cannot pass for a
    // whole one.
    cal.m_alExpansionVolumeTime[2] = 1700000009;
    f.chain.SetCalibrationData(5, cal);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A command is listed only once its ";" has arrived, so a list that is no longer empty holds
    // the complete frame. The deadline only keeps a failing run from hanging.
    while (f.peer.Commands().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string const sInt = "-2147483648";
    std::string const sFloat = "-1.17549e-38";
    std::string const sInsert = "," + sFloat + "," + sFloat + "," + sInt + "," + sInt;
    // The expected text is 225 characters long, or 226 with the ";" that the peer cuts off.
    std::string const sExpected = "5SCD" + sInt + "," + sInt + "," + sFloat + "," + sInt + "," +
                                  sInt + "," + sInt + sInsert + sInsert + "," + sFloat + "," +
                                  sFloat + "," + sInt + ",1700000009";
    EXPECT_EQ(f.peer.Commands(), std::vector<std::string>{sExpected});
    EXPECT_LE(sExpected.size() + 1, CAMChain::cuiMaxFrame) << "with its \";\"";
}

// ---- Boot loader

namespace
{
// A boot loader that answers as a good one does, except where a test says otherwise.
struct SBootRules
{
    std::string sFailCommand; // answered with sFailReply instead
    std::string sFailReply;
    int iBadRecord = -1; // the record answered with "x"
    int iRecords = 0;

    std::string operator()(std::string const& s)
    {
        // Checked first, so a test can replace the answer to any command, download records
        // included.
        if (s == sFailCommand)
            return sFailReply;
        if (s == "\r")
            return "Ver 1.0\r\n>";
        if (s == "E")
            return "E\r\n>";
        // Repeats the command before the line end and the prompt; Program looks only for the line
        // end here.
        if (s.rfind("RWF", 0) == 0)
            return s + "\r\n>";
        if (s == "RRFB")
            return "15\r\n>";
        if (s == "RRFC")
            return "65\r\n>";
        if (s == "RRFD")
            return "56\r\n>";
        if (s.rfind("CP", 0) == 0 || s == "M8000")
            return "ok\r\n>";
        if (!s.empty() && s[0] == ':')
        {
            // The end record of Intel HEX. SendHex takes "T" as success after the last byte and
            // "." after the records before it.
            bool const fLast = s.rfind(":00000001FF", 0) == 0;
            // The count before the increment is compared, so records are numbered from 0, and the
            // refused one is counted too. The default of -1 matches no record.
            return iRecords++ == iBadRecord ? "x" : (fLast ? "T" : ".");
        }
        return "";
    }
};

std::vector<std::string> Erases(std::vector<std::string> const& vs)
{
    std::vector<std::string> v;
    for (std::string const& s : vs)
        if (s.rfind("CP", 0) == 0)
            v.push_back(s);
    return v;
}
} // namespace

TEST(MSC1211, ProgramsTheWholeImageRecordByRecord)
{
    SBootRules rules;
    // std::ref lets the peer work on this very object; a copy inside std::function would leave
    // rules.iRecords at 0 for the check below.
    SChainFixture f(std::ref(rules), false);
    ASSERT_TRUE(f.boot.FlashMode());
    EXPECT_TRUE(f.boot.Program());
    std::vector<std::string> const vs = f.peer.Commands();
    // 0x7C00 is 31744 bytes, which makes 248 pages of 128; the last starts at 0x7B80.
    EXPECT_EQ(Erases(vs).size(), 248u);
    EXPECT_EQ(Erases(vs).back(), "CP7B80");
    // No command before the download contains an "L", so the first one found is the load command,
    // and the first record must follow it directly.
    EXPECT_EQ(f.peer.Received().find(":"), f.peer.Received().find("L") + 1);
    EXPECT_EQ(rules.iRecords, static_cast<int>(std::count(
                                  g_ab4170AMApp, g_ab4170AMApp + g_ui4170AMAppLength, ':')));
}

TEST(MSC1211, AFailedStepEndsWithTheRestOfTheSequenceAndNoErase)
{
    // With a bad "RRFC", the rest is "RRFD" and "L". A bad echo to "E" is acted on only after
    // "RWFB15" has been sent, so that command opens the tail. The page at 0x0100 is the third,
    // after 0x0000 and 0x0080, and its failure sends just "L".
    struct SCase
    {
        char const* pszCommand;
        char const* pszReply;
        char const* pszTail; // what was written after the failed step
        std::size_t nErases;
    } const asCases[] = {
        {"RRFC", "66\r\n>", "RRFDL", 0},
        {"E", "?\r\n>", "RWFB15RWFC65RWFD56RRFBRRFCRRFDL", 0},
        {"CP0100", "error\r\n>", "L", 3},
    };
    for (SCase const& c : asCases)
    {
        SBootRules rules;
        rules.sFailCommand = c.pszCommand;
        rules.sFailReply = c.pszReply;
        SChainFixture f(std::ref(rules), false);
        EXPECT_FALSE(f.boot.Program()) << c.pszCommand;
        // The closing commands are written without waiting for replies, so Program may return
        // before the peer has read them.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The raw bytes are compared, not the command list: commands written back to back can
        // reach the peer in one read and be listed as one.
        std::string const sAll = f.peer.Received();
        std::size_t const nFailed = sAll.rfind(c.pszCommand);
        ASSERT_NE(nFailed, std::string::npos) << c.pszCommand;
        EXPECT_EQ(sAll.substr(nFailed + std::strlen(c.pszCommand)), c.pszTail) << c.pszCommand;
        EXPECT_EQ(Erases(f.peer.Commands()).size(), c.nErases) << c.pszCommand;
    }
}

TEST(MSC1211, ARecordNotAcknowledgedStopsTheDownload)
{
    SBootRules rules;
    // Counted from 0, so the third record gets "x". Three records seen in all means that nothing
    // followed the refused one.
    rules.iBadRecord = 2;
    SChainFixture f(std::ref(rules), false);
    EXPECT_FALSE(f.boot.Program());
    EXPECT_EQ(rules.iRecords, 3);
}

// ---- Command server

namespace
{
struct SServerFixture
{
    // The log belongs to the test and is filled from the peer's thread, so it must be declared
    // before the fixture.
    explicit SServerFixture(std::vector<std::string>* pvsLog)
        : chain(
              [pvsLog, this](std::string const& s) -> std::string
              {
                  pvsLog->push_back(s);
                  // Skips the module digit and takes the three command letters. The replies carry
                  // module 0, the number the tests give the server.
                  std::string const sCommand = s.substr(1, 3);
                  if (sCommand == "QRY")
                      return "0QRY4170,1.1;";
                  if (sCommand == "GTV")
                      return "0GTV4;";
                  if (sCommand == "GTL")
                      return "0GTL1,0;";
                  if (sCommand == "GTS")
                      return "0GTSA;";
                  if (sCommand == "GSN")
                      return "0GSNS123;";
                  if (sCommand == "GCF")
                      return "0GCF10,0;";
                  if (sCommand == "GTP" || sCommand == "GTT")
                      return "0" + sCommand + "5;";
                  if (sCommand == "GCD")
                      return "0GCD" + sCalibration + ";";
                  return "";
              })
    {
        // The pipe stands in for the connection that commands come through: the server gets the
        // read end and Write uses the other.
        int aiPipe[2];
        if (::pipe(aiPipe) == 0)
        {
            iRead = aiPipe[0];
            iWrite = aiPipe[1];
        }
        status.Clear();
        status.m_Semaphore.Obtain(); // main's hold
    }
    ~SServerFixture()
    {
        ::close(iRead);
        ::close(iWrite);
    }
    // A command is its four-byte code followed by the raw bytes of its arguments, if it has any.
    void Write(std::uint32_t ulCode, void const* p = nullptr, std::size_t n = 0) const
    {
        ASSERT_EQ(::write(iWrite, &ulCode, 4), 4);
        if (n)
        {
            ASSERT_EQ(::write(iWrite, p, n), static_cast<ssize_t>(n));
        }
    }
    void Serve(CAMIPCInterface& server) const
    {
        fd_set s;
        FD_ZERO(&s);
        // No select call lies between the two steps, so the server takes its descriptor as ready.
        // A test must therefore write a command before it calls this.
        server.InitFDSet(&s, nullptr, nullptr);
        server.CheckFDActivity(&s, nullptr, nullptr);
    }

    // Declared before the chain, whose peer answers from it.
    std::string sCalibration = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1";
    SChainFixture chain;
    SAMStatus status;
    int iRead = -1;
    int iWrite = -1;
};

// Keeps the frames that change something on the module, in order: those with an S after the module
// digit, and DOP. "0STV5" stays and "0GTV4" goes.
std::vector<std::string> Sets(std::vector<std::string> const& vs)
{
    std::vector<std::string> v;
    for (std::string const& s : vs)
        if (s.size() > 1 && s[1] == 'S' && s.substr(1, 3) != "SCF")
            v.push_back(s);
        else if (s.substr(1, 3) == "SCF" || s.substr(1, 3) == "DOP")
            v.push_back(s);
    return v;
}
} // namespace

TEST(AMIPCInterface, ServesCommandsFromThePipeWithTheStatusBlockFilledIn)
{
    std::vector<std::string> vsLog;
    SServerFixture f(&vsLog);
    CAMIPCInterface server(0, f.iRead, f.status, f.chain.chain);
    ASSERT_TRUE(server.IsPresent());
    EXPECT_EQ(semctl(f.status.m_Semaphore.GetId(), 0, GETVAL), 1) << "main's hold balanced";
    // The module answered "0GTV4;", and 4 is 0100, so the third valve shows as open.
    EXPECT_EQ(f.status.m_aulValves[2], 1u);

    // Open the fill valve: the other three come from the status block (vent open).
    std::uint32_t const aulValve[2] = {0, 1};
    // Valve 0 is to become 1. Together with the third valve, already open, that gives 1 + 4 = 5
    // and the frame "0STV5".
    f.Write(Command::eSetValve, aulValve, sizeof(aulValve));
    f.Serve(server);
    // A serial number of three characters is read and dropped.
    f.Write(Command::eSetSerialNumber, "ABC\0", 5);
    f.Serve(server);
    f.status.m_ubOperationQueued = 1;
    SOperation op;
    op.m_ulKind = '1';
    op.m_lValue = 10000;
    f.Write(Command::eDoOperation, &op, sizeof(op));
    f.Serve(server);
    // The test set this flag itself; serving the operation must clear it.
    EXPECT_EQ(f.status.m_ubOperationQueued, 0);
    EXPECT_EQ(Sets(vsLog), (std::vector<std::string>{"0STV5", "0DOP0,1,10000,0"}));

    // A code outside the table: no module command and no refresh.
    std::size_t const nBefore = vsLog.size();
    f.Write(63);
    f.Serve(server);
    // Refresh queries would be logged as well, so an unchanged size shows that nothing at all went
    // to the module.
    EXPECT_EQ(vsLog.size(), nBefore);
}

TEST(AMIPCInterface, ACalibrationCommandRefreshesTheBlocksCalibrationFromTheModule)
{
    std::vector<std::string> vsLog;
    SServerFixture f(&vsLog);
    CAMIPCInterface server(0, f.iRead, f.status, f.chain.chain);
    ASSERT_TRUE(server.IsPresent());
    EXPECT_EQ(f.status.m_sCalibration.m_lTemperatureOffsetTime, 1);

    // The module takes the new offset and stamps it; a valve command leaves the copy alone.
    f.sCalibration = "1,1,1,1,-40,900,1,1,1,1,1,1,1,1,1,1,1,1";
    std::uint32_t const aulValve[2] = {0, 1};
    f.Write(Command::eSetValve, aulValve, sizeof(aulValve));
    f.Serve(server);
    // Still the time read when the server was built, so the valve command did not fetch the record
    // again.
    EXPECT_EQ(f.status.m_sCalibration.m_lTemperatureOffsetTime, 1);
    std::int32_t const lOffset = -40;
    f.Write(Command::eCalibrateTemperature, &lOffset, sizeof(lOffset));
    f.Serve(server);
    // Both values come from the module's new record; the time of 900 was not part of the command,
    // so it can only have been read back.
    EXPECT_EQ(f.status.m_sCalibration.m_lTemperatureOffset, -40);
    EXPECT_EQ(f.status.m_sCalibration.m_lTemperatureOffsetTime, 900);
}
