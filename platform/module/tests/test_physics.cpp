// The modules' gas and transducers, driven through the chain protocol alone: the test
// plays the controller's measuring cycle (zeroing, fill with its top-up check, the
// Savitzky-Golay equilibration at one averaged reading a second, expansion, vent) on
// simulated time and computes the volume with the shared calculation core.
#include "calcdensora.h"
#include "controllerside.h"
#include "modulechain.h"
#include "numsmoothsg.h"
#include "pseudoterminal.h"
#include "simcontrol.h"
#include "simserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <poll.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// The controller's set-up defaults: psig per minute, psig.
constexpr double kEquilibrationRate = 0.005;
constexpr double kFillPressure = 19.5;
constexpr double kOverRange = 20.5;

void Set(CSimModule& m, char const* pszKey, std::string const& sValue)
{
    std::string sError;
    ASSERT_TRUE(m.Set(pszKey, sValue, sError)) << pszKey << ": " << sError;
}

double Number(CSimModule const& m, char const* pszKey)
{
    return std::stod(ModuleValue(m, pszKey));
}

// The controller's line to the modules: frames out, one reply up to ";" back, and the
// time between.
class CCycleLine
{
public:
    virtual ~CCycleLine() = default;
    virtual void Send(std::string const& sFrame) = 0;
    virtual std::string Read() = 0;
    virtual void Wait(double dSeconds) = 0;
    virtual double Seconds() const = 0;
};

// Straight into the chain, on simulated time that only the test moves.
class CSimulatedLine : public CCycleLine
{
public:
    explicit CSimulatedLine(CSimChain& chain) : m_Side(chain) {}
    void Send(std::string const& sFrame) override { m_Side.Write(sFrame); }
    std::string Read() override { return m_Side.ReadUpTo(';'); }
    void Wait(double dSeconds) override
    {
        m_Side.m_ullNow += static_cast<std::uint64_t>(dSeconds * 1e6);
    }
    double Seconds() const override { return static_cast<double>(m_Side.m_ullNow) * 1e-6; }

private:
    CControllerSide m_Side;
};

// The controller's port on the pseudo-terminal: raw, line mode ending at ";", so one read
// is one reply; the time is the wall clock's times the time scale.
class CTerminalLine : public CCycleLine
{
public:
    CTerminalLine(int fd, double dScale)
        : m_fd(fd), m_dScale(dScale), m_Start(std::chrono::steady_clock::now())
    {
        termios tio{};
        ::tcgetattr(fd, &tio);
        tio.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | IXOFF);
        tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
        tio.c_lflag |= ICANON;
        tio.c_cc[VEOL] = ';';
        tio.c_cc[VEOF] = 4;
        ::tcsetattr(fd, TCSANOW, &tio);
    }
    void Send(std::string const& sFrame) override
    {
        EXPECT_EQ(::write(m_fd, sFrame.data(), sFrame.size()), static_cast<ssize_t>(sFrame.size()));
    }
    std::string Read() override
    {
        // The controller's reply time-out, about a second.
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 1100) != 1)
            return {};
        char ac[256];
        ssize_t const n = ::read(m_fd, ac, sizeof ac);
        return n > 0 ? std::string(ac, static_cast<std::size_t>(n)) : std::string();
    }
    void Wait(double dSeconds) override
    {
        std::this_thread::sleep_for(std::chrono::duration<double>(dSeconds / m_dScale));
    }
    double Seconds() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count() *
               m_dScale;
    }

private:
    int m_fd;
    double m_dScale;
    std::chrono::steady_clock::time_point m_Start;
};

// What the controller does with one module, as its analyzer and proxy do it.
class CCycleDriver
{
public:
    // On the chain itself, with the module's calibration.
    explicit CCycleDriver(CSimChain& chain, int iAddress = 0)
        : m_pOwnLine(std::make_unique<CSimulatedLine>(chain)), m_Line(*m_pOwnLine),
          m_iAddress(iAddress)
    {
        SModuleCalibration const& cal = chain.Module(iAddress).Calibration();
        m_lOffset = cal.lPressureOffset;
        m_fScale = cal.fPressureScale;
    }
    CCycleDriver(CCycleLine& line, int iAddress, std::int32_t lOffset, float fScale)
        : m_Line(line), m_iAddress(iAddress), m_lOffset(lOffset), m_fScale(fScale)
    {
    }

private:
    std::unique_ptr<CCycleLine> m_pOwnLine;
    CCycleLine& m_Line;
    int m_iAddress;

public:
    std::int32_t m_lOffset = 0;
    float m_fScale = 0;
    bool m_fBypass = false; // the large cell's bypass valve
    int m_iMaxReadings = 999;

    void Wait(double dSeconds) { m_Line.Wait(dSeconds); }
    double Seconds() const { return m_Line.Seconds(); }
    void Send(std::string const& s)
    {
        m_Line.Send(std::string(1, char('0' + m_iAddress)) + s + ";");
    }
    // The reply's value after the address and the command letters, with its ";".
    std::string Ask(std::string const& s)
    {
        Send(s);
        std::string const sReply = m_Line.Read();
        return sReply.size() > 4 ? sReply.substr(4) : std::string(";");
    }

    std::int64_t Raw()
    {
        std::string const s = Ask("GTP");
        return s.size() > 1 ? std::stoll(s.substr(0, s.size() - 1)) : 0;
    }
    // The proxy's conversion, in single precision.
    double Pressure() { return static_cast<float>(Raw() - m_lOffset) * m_fScale; }
    char Status() { return Ask("GTS")[0]; }
    char Valves() { return Ask("GTV")[0]; }

    // One reading a second until max(|d1|, 2 |d2|) * 60 of the 9-point smoother is below
    // the rate; the smoothed pressure, or nothing after the reading limit.
    std::optional<double> Equilibrate(double dReference = -1)
    {
        Send("AVG1");
        CNumSmoothSG smoother(9);
        std::optional<double> result;
        for (int i = 0; i < m_iMaxReadings && !result; ++i)
        {
            double const p = Pressure();
            if (m_fBypass && dReference >= 0 && p - dReference < 0.3 && !m_fBypassOpen)
                OpenBypass();
            smoother.AddPoint(p);
            if (smoother.IsInitialized() &&
                std::max(std::fabs(smoother.Deriv1()), 2 * std::fabs(smoother.Deriv2())) * 60 <
                    kEquilibrationRate)
                result = smoother.Smooth();
            else
                Wait(1.0);
        }
        Send("AVG0");
        return result;
    }

    void SetValves(char ch)
    {
        m_fBypassOpen = false;
        Send(std::string("STV") + ch);
    }

    // Expansion and vent open, then expansion and bypass; the settled count is the zero.
    bool Zero()
    {
        SetValves('6');
        if (!Equilibrate(0.0))
            return false;
        SetValves('A');
        if (!Equilibrate(0.0))
            return false;
        m_lOffset = static_cast<std::int32_t>(Raw());
        SetValves('8');
        return true;
    }

    // The fill operation, polled every 0.5 s, then checked every 2 s with a top-up pulse
    // while the pressure is below the aim.
    bool Fill(double dTarget, bool fExpansionOpen = false)
    {
        std::int64_t const llCounts =
            static_cast<std::int64_t>(dTarget * 0.9995 / static_cast<double>(m_fScale)) + m_lOffset;
        char const chBefore = fExpansionOpen ? '3' : '1';
        char const chAfter = fExpansionOpen ? '2' : '0';
        Send(std::string("DOP") + chBefore + ",2," + std::to_string(llCounts) + "," + chAfter);
        m_lTopUps = 0;
        for (double t = 0; t < 300; t += 0.5)
        {
            if (Status() == 'I')
            {
                if (fExpansionOpen)
                    return true;
                for (;;)
                {
                    Wait(2.0);
                    double const p = Pressure();
                    if (p > kOverRange)
                        return false;
                    if (dTarget * 0.9995 < p)
                        return true;
                    Send("STV1");
                    Wait(0.02);
                    Send("STV0");
                    if (++m_lTopUps > 20)
                        return false;
                }
            }
            if (Pressure() > kOverRange)
            {
                Send("CAN");
                return false;
            }
            Wait(0.5);
        }
        Send("CAN");
        return false;
    }
    long m_lTopUps = 0;

    struct SCycle
    {
        double dP1 = 0;
        double dP2 = 0;
        double dTemperature = 0;
    };
    // Zeroing, then one measuring cycle; nothing when a step fails.
    std::optional<SCycle> Cycle(double dTarget = kFillPressure)
    {
        if (!Zero() || !Fill(dTarget))
            return std::nullopt;
        std::optional<double> const p1 = Equilibrate();
        if (!p1)
            return std::nullopt;
        SetValves('2');
        std::optional<double> const p2 = Equilibrate(m_dLastP2);
        if (!p2)
            return std::nullopt;
        SetValves('0');
        SetValves('4');
        std::string const s = Ask("GTT");
        double const t =
            static_cast<float>(std::stoll(s.substr(0, s.size() - 1)) - 1427188) * 0.0003759f;
        m_dLastP2 = *p2;
        return SCycle{*p1, *p2, t};
    }

private:
    void OpenBypass()
    {
        std::string const s = Ask("GTV");
        Send(std::string("STV") + ValveChar(ValveBits(s[0]) | 8));
        m_fBypassOpen = true;
    }

    bool m_fBypassOpen = false;
    double m_dLastP2 = -1;
};

CCalcDensoraCore Calculator(CSimModule const& m)
{
    SModuleCalibration const& cal = m.Calibration();
    return CCalcDensoraCore(cal.afCellVolume[0], cal.afExpansionVolume[0],
                            ModuleValue(m, "reversed") == "1", 0, 0);
}

// P2 from P1 by the gauge formula of the plumbing.
double ExpectedP2(CSimModule const& m, double dP1)
{
    double const vc = Number(m, "cell") - Number(m, "sample");
    double const ve = Number(m, "expansion");
    return ModuleValue(m, "reversed") == "1" ? dP1 * ve / (ve + vc) : dP1 * vc / (vc + ve);
}

struct SChamberCase
{
    int iChamber;
    bool fReversed;
};
SChamberCase const s_aChamberCases[] = {{1, false},   {1, true},   {10, false},   {10, true},
                                        {100, false}, {100, true}, {2000, false}, {2000, true}};

void SetUpChamber(CSimModule& m, SChamberCase const& c, double dSampleShare)
{
    Set(m, "chamber", std::to_string(c.iChamber));
    Set(m, "reversed", c.fReversed ? "1" : "0");
    Set(m, "sample", std::to_string(Number(m, "cell") * dSampleShare));
}
} // namespace

TEST(ModuleSimPhysics, AFillReachesItsTargetBusyThenIdle)
{
    struct
    {
        double dTarget;
        double dRate;
        bool fExpansionOpen; // a purge fill of reversed plumbing
    } const aCases[] = {
        {19.5, 1.0, false}, {5.0, 1.0, false}, {19.5, 4.0, false}, {10.0, 1.0, true}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.dTarget) + " psig at " + std::to_string(c.dRate));
        CSimChain chain(1);
        CSimModule& m = chain.Module(0);
        Set(m, "noise", "0");
        Set(m, "fillrate", std::to_string(c.dRate));
        CCycleDriver d(chain);
        std::int64_t const llTarget = static_cast<std::int64_t>(c.dTarget / 2.56e-6) + 635813;
        d.Send(std::string("DOP") + (c.fExpansionOpen ? "3" : "1") + ",2," +
               std::to_string(llTarget) + (c.fExpansionOpen ? ",2" : ",0"));
        EXPECT_EQ(d.Status(), 'A');
        EXPECT_EQ(d.Valves(), c.fExpansionOpen ? '3' : '1');
        double dShare = 1.0;
        if (c.fExpansionOpen)
            dShare = (Number(m, "cell") + Number(m, "expansion")) / Number(m, "cell");
        double const dExpected = c.dTarget / c.dRate * dShare;
        while (d.Status() == 'A' && d.Seconds() < 2 * dExpected)
            d.Wait(0.1);
        EXPECT_EQ(d.Status(), 'I');
        EXPECT_EQ(d.Valves(), c.fExpansionOpen ? '2' : '0');
        // The compression's heat shows a little early; it ends at the target's counts.
        EXPECT_NEAR(d.Seconds(), dExpected, 0.03 * dExpected + 0.1);
        // A purge fill's cell side is still catching up with the transducer's.
        if (!c.fExpansionOpen)
        {
            EXPECT_GE(d.Raw(), llTarget - 2000);
        }
    }
}

TEST(ModuleSimPhysics, AVentLowersThePressure)
{
    CSimChain chain(1);
    CCycleDriver d(chain);
    ASSERT_TRUE(d.Fill(kFillPressure));
    EXPECT_GT(d.Pressure(), kFillPressure * 0.9995);
    d.SetValves('4');
    d.Wait(1.0);
    double const p = d.Pressure();
    EXPECT_LT(p, kFillPressure / 2);
    d.Wait(10.0);
    EXPECT_LT(d.Pressure(), 0.005);
    // The timed venting of a purge ends idle with everything closed.
    ASSERT_TRUE(d.Fill(kFillPressure));
    d.Send("DOP6,1,10000,0");
    d.Wait(9.9);
    EXPECT_EQ(d.Status(), 'A');
    d.Wait(0.2);
    EXPECT_EQ(d.Status(), 'I');
    EXPECT_EQ(d.Valves(), '0');
    EXPECT_LT(std::fabs(Number(chain.Module(0), "gauge")), 0.005);
    EXPECT_LT(Number(chain.Module(0), "other"), 0.005);
}

TEST(ModuleSimPhysics, ExpansionGivesP2ByTheFormulaWithinTheNoise)
{
    for (SChamberCase const& c : s_aChamberCases)
    {
        SCOPED_TRACE(std::to_string(c.iChamber) + (c.fReversed ? " reversed" : " normal"));
        CSimChain chain(1);
        CSimModule& m = chain.Module(0);
        SetUpChamber(m, c, 0.4);
        CCycleDriver d(chain);
        ASSERT_TRUE(d.Fill(kFillPressure));
        d.Wait(60);
        d.Send("AVG1");
        double const p1 = d.Pressure();
        d.SetValves('2');
        d.Wait(60);
        double const p2 = d.Pressure();
        // Five times the averaged noise (2e-5 psig), and a count.
        EXPECT_NEAR(p2, ExpectedP2(m, p1), 1.2e-4);
        EXPECT_NEAR(Number(m, "other"), Number(m, "gauge"), 1e-9);
    }
}

TEST(ModuleSimPhysics, WithoutNoiseTheSettledPressuresAreExact)
{
    for (SChamberCase const& c : s_aChamberCases)
    {
        SCOPED_TRACE(std::to_string(c.iChamber) + (c.fReversed ? " reversed" : " normal"));
        CSimChain chain(1);
        CSimModule& m = chain.Module(0);
        SetUpChamber(m, c, 0.5);
        Set(m, "noise", "0");
        CCycleDriver d(chain);
        ASSERT_TRUE(d.Fill(kFillPressure));
        d.Wait(120);
        std::int64_t const llP1 = d.Raw();
        d.Wait(1);
        EXPECT_EQ(d.Raw(), llP1);
        d.SetValves('2');
        d.Wait(120);
        std::int64_t const llP2 = d.Raw();
        double const dExpected = ExpectedP2(m, static_cast<double>(llP1 - 635813) * 2.56e-6);
        EXPECT_NEAR(static_cast<double>(llP2 - 635813) * 2.56e-6, dExpected, 1.5 * 2.56e-6);
        d.Wait(1);
        EXPECT_EQ(d.Raw(), llP2);
    }
}

TEST(ModuleSimPhysics, TheCalculationCoreRecoversTheSampleVolume)
{
    for (double dNoise : {0.0, 8e-5})
        for (SChamberCase const& c : s_aChamberCases)
        {
            SCOPED_TRACE(std::to_string(c.iChamber) + (c.fReversed ? " reversed" : " normal") +
                         " noise " + std::to_string(dNoise));
            CSimChain chain(1);
            CSimModule& m = chain.Module(0);
            SetUpChamber(m, c, 0.45);
            Set(m, "noise", std::to_string(dNoise));
            CCycleDriver d(chain);
            d.m_fBypass = c.iChamber > 500;
            std::optional<CCycleDriver::SCycle> const cycle = d.Cycle();
            ASSERT_TRUE(cycle);
            double const v = Calculator(m).Volume(cycle->dP1, cycle->dP2);
            double const vs = Number(m, "sample");
            EXPECT_NEAR(v, vs, 0.0005 * vs) << "P1 " << cycle->dP1 << " P2 " << cycle->dP2;
            EXPECT_NEAR(cycle->dTemperature, 25.0, 0.15);
            // A plausible measuring time, and none of it spent on a fill failure.
            EXPECT_LT(d.Seconds(), 200.0);
        }
}

TEST(ModuleSimPhysics, RepeatedCyclesScatterByTheStatedAmount)
{
    CSimChain chain(1);
    CSimModule& m = chain.Module(0);
    Set(m, "sample", "5");
    CCycleDriver d(chain);
    CCalcDensoraCore const calc = Calculator(m);
    std::vector<double> av;
    for (int i = 0; i < 10; ++i)
    {
        std::optional<CCycleDriver::SCycle> const cycle = d.Cycle();
        ASSERT_TRUE(cycle) << i;
        av.push_back(calc.Volume(cycle->dP1, cycle->dP2));
    }
    double dMean = 0;
    for (double v : av)
        dMean += v / static_cast<double>(av.size());
    double dVar = 0;
    for (double v : av)
        dVar += (v - dMean) * (v - dMean) / static_cast<double>(av.size() - 1);
    // The README's figure: a standard deviation below 0.0002 cm3 for 5 cm3 in the 10 cm3 cell.
    EXPECT_LT(std::sqrt(dVar), 2e-4);
    EXPECT_GT(std::sqrt(dVar), 0.0);
    EXPECT_NEAR(dMean, 5.0, 0.0005 * 5.0);
}

TEST(ModuleSimPhysics, ACalibrationRecoversTheVolumes)
{
    // From the nominal volumes, an empty-cell cycle moves the cell volume, a standard's
    // cycle scales both: the calibration calculation's rules for one cycle each.
    struct
    {
        int iChamber;
        double dNominalCell;
        double dNominalExpansion;
    } const aCases[] = {{1, 1, 0.5}, {10, 10, 5}, {100, 100, 50}, {2000, 2000, 1000}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.iChamber);
        CSimChain chain(1);
        CSimModule& m = chain.Module(0);
        Set(m, "chamber", std::to_string(c.iChamber));
        bool const fReversed = ModuleValue(m, "reversed") == "1";
        CCycleDriver d(chain);
        d.m_fBypass = c.iChamber > 500;
        std::optional<CCycleDriver::SCycle> const empty = d.Cycle();
        ASSERT_TRUE(empty);
        CCalcDensoraCore calc(c.dNominalCell, c.dNominalExpansion, fReversed, 0, 0);
        double const dCell = c.dNominalCell - calc.Volume(empty->dP1, empty->dP2);
        double const dStandard = Number(m, "cell") * 0.6;
        Set(m, "sample", std::to_string(dStandard));
        std::optional<CCycleDriver::SCycle> const standard = d.Cycle();
        ASSERT_TRUE(standard);
        calc.SetCellVolume(dCell);
        double const s = dStandard / calc.Volume(standard->dP1, standard->dP2);
        EXPECT_NEAR(dCell * s, Number(m, "cell"), 0.0005 * Number(m, "cell"));
        EXPECT_NEAR(c.dNominalExpansion * s, Number(m, "expansion"),
                    0.0005 * Number(m, "expansion"));
    }
}

TEST(ModuleSimPhysics, ALeakShowsAsAFallingP2AndNoEquilibrium)
{
    CSimChain chain(1);
    CSimModule& m = chain.Module(0);
    Set(m, "sample", "5");
    std::string sError;
    ASSERT_TRUE(m.Faults().Set("leak", "0.05", sError)) << sError;
    CCycleDriver d(chain);
    ASSERT_TRUE(d.Fill(kFillPressure));
    d.SetValves('2');
    d.Wait(30);
    d.Send("AVG1");
    double const p30 = d.Pressure();
    d.Wait(60);
    double const p90 = d.Pressure();
    double const dShare =
        (Number(m, "cell") - 5) / (Number(m, "cell") - 5 + Number(m, "expansion"));
    EXPECT_NEAR(p30 - p90, 0.05 * dShare, 0.005);
    d.m_iMaxReadings = 120;
    EXPECT_FALSE(d.Equilibrate());
    std::string s;
    m.Get("faults", s);
    EXPECT_EQ(s, "leak=0.05");
}

TEST(ModuleSimPhysics, OverRangeShowsAboveTheControllersLimit)
{
    CSimChain chain(1);
    CSimModule& m = chain.Module(0);
    std::string sError;
    ASSERT_TRUE(m.Faults().Set("overrange", "", sError)) << sError;
    CCycleDriver d(chain);
    // The controller cancels when its reading passes 20.5 psig; the fill valve closes.
    EXPECT_FALSE(d.Fill(kFillPressure));
    EXPECT_EQ(d.Status(), 'I');
    EXPECT_EQ(d.Valves(), '0');
    EXPECT_GT(d.Pressure(), kOverRange);
    EXPECT_LT(d.Pressure(), 30.0);
    EXPECT_LT(d.Seconds(), 25.0);
}

// A top-up pulse whose closing command comes a minute late (a busy machine's delay, which
// the time scale multiplies) fills the cell up to the regulator, below the controller's
// limit.
TEST(ModuleSimPhysics, AFillValveShutLateLeavesTheCellBelowTheControllersLimit)
{
    CSimChain chain(1);
    CCycleDriver d(chain);
    ASSERT_TRUE(d.Fill(kFillPressure));
    d.Send("STV1");
    d.Wait(60);
    EXPECT_GT(d.Pressure(), kFillPressure);
    EXPECT_LT(d.Pressure(), kOverRange);
    d.Send("STV0");
}

TEST(ModuleSimPhysics, SlowAndFailedFills)
{
    struct
    {
        char const* pszFault;
        char const* pszArg;
        bool fEnds;
        double dSeconds;
    } const aCases[] = {{"slowfill", "4", true, 4 * 10.0 + 2}, {"nofill", "", false, 300}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.pszFault);
        CSimChain chain(1);
        CSimModule& m = chain.Module(0);
        std::string sError;
        ASSERT_TRUE(m.Faults().Set(c.pszFault, c.pszArg, sError)) << sError;
        CCycleDriver d(chain);
        bool const fFilled = d.Fill(10.0);
        EXPECT_EQ(fFilled, c.fEnds);
        EXPECT_NEAR(d.Seconds(), c.dSeconds, 0.1 * c.dSeconds);
        EXPECT_EQ(d.Status(), 'I');
        if (!c.fEnds)
        {
            EXPECT_LT(d.Pressure(), 0.01);
        }
    }
}

TEST(ModuleSimPhysics, AStuckValveStaysShutAndReadsBackSo)
{
    struct
    {
        char const* pszValve;
        char chSet;
        char chRead;
    } const aCases[] = {
        {"fill", '1', '0'}, {"expansion", 'F', 'D'}, {"vent", '6', '2'}, {"bypass", '8', '0'}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(c.pszValve);
        CSimChain chain(1);
        std::string sError;
        ASSERT_TRUE(chain.Module(0).Faults().Set("stuck", c.pszValve, sError)) << sError;
        CCycleDriver d(chain);
        d.SetValves(c.chSet);
        EXPECT_EQ(d.Valves(), c.chRead);
    }
    // An expansion that never happens: P2 stays P1.
    CSimChain chain(1);
    CCycleDriver d(chain);
    ASSERT_TRUE(d.Fill(kFillPressure));
    std::string sError;
    ASSERT_TRUE(chain.Module(0).Faults().Set("stuck", "", sError)) << sError;
    d.Wait(30);
    d.Send("AVG1");
    double const p1 = d.Pressure();
    d.SetValves('2');
    d.Wait(30);
    EXPECT_NEAR(d.Pressure(), p1, 1e-4);
}

TEST(ModuleSimPhysics, NoiseOfTheReadings)
{
    struct
    {
        char const* pszNoisy; // nullptr: the module's own noise
        bool fAverage;
        double dSigma;
    } const aCases[] = {{nullptr, false, 8e-5},
                        {nullptr, true, 2e-5},
                        {"0.01", false, 0.01},
                        {"0.01", true, 0.0025}};
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.dSigma));
        CSimChain chain(1);
        if (c.pszNoisy)
        {
            std::string sError;
            ASSERT_TRUE(chain.Module(0).Faults().Set("noisy", c.pszNoisy, sError)) << sError;
        }
        CCycleDriver d(chain);
        d.Send(c.fAverage ? "AVG1" : "AVG0");
        double dSum = 0, dSquares = 0;
        int const n = 400;
        for (int i = 0; i < n; ++i)
        {
            double const p = d.Pressure();
            dSum += p;
            dSquares += p * p;
            d.Wait(1);
        }
        double const dSigma = std::sqrt(dSquares / n - (dSum / n) * (dSum / n));
        EXPECT_NEAR(dSigma, c.dSigma, 0.15 * c.dSigma);
        EXPECT_NEAR(dSum / n, 0.0, 4 * c.dSigma / std::sqrt(n) + 2.56e-6);
    }
}

TEST(ModuleSimPhysics, TheSeedFixesTheNoise)
{
    auto readings = [](char const* pszSeed)
    {
        CSimChain chain(1);
        Set(chain.Module(0), "seed", pszSeed);
        std::string s;
        for (int i = 0; i < 5; ++i)
            s += chain.Feed("0GTP;", 0);
        return s;
    };
    EXPECT_EQ(readings("7"), readings("7"));
    EXPECT_NE(readings("7"), readings("8"));
}

TEST(ModuleSimPhysics, ZeroingAndPressureCalibrationMeanSomething)
{
    CSimChain chain(1);
    CSimModule& m = chain.Module(0);
    Set(m, "noise", "0");
    Set(m, "zero", "640000");
    Set(m, "span", "2.6e-6");
    CCycleDriver d(chain);
    // The factory offset no longer reads 0; zeroing takes the vented count.
    EXPECT_NEAR(d.Pressure(), (640000 - 635813) * 2.56e-6, 1e-6);
    ASSERT_TRUE(d.Zero());
    EXPECT_EQ(d.m_lOffset, 640000);
    EXPECT_NEAR(d.Pressure(), 0.0, 1e-6);
    // With the nominal scale a fill to 19.5 psig holds more; the calibration's scale is the
    // true pressure over the counts.
    ASSERT_TRUE(d.Fill(kFillPressure));
    d.Wait(60);
    std::int64_t const llRaw = d.Raw();
    double const dTrue = Number(m, "gauge");
    EXPECT_NEAR(dTrue, static_cast<double>(llRaw - 640000) * 2.6e-6, 2e-6);
    float const fScale = static_cast<float>(dTrue) / static_cast<float>(llRaw - d.m_lOffset);
    EXPECT_NEAR(fScale, 2.6e-6, 1e-11);
}

TEST(ModuleSimPhysics, TheTemperatureDriftsSlowly)
{
    struct
    {
        double dSeconds;
        double dCelsius;
    } const aCases[] = {{0, 25.0}, {900, 25.1}, {1800, 25.0}, {2700, 24.9}, {3600, 25.0}};
    CSimChain chain(1);
    EXPECT_EQ(chain.Feed("0GTT;", 0), "0GTT1493695;");
    CCycleDriver d(chain);
    for (auto const& c : aCases)
    {
        d.Wait(c.dSeconds - d.Seconds());
        std::string const s = d.Ask("GTT");
        double const t =
            (static_cast<double>(std::stoll(s.substr(0, s.size() - 1))) - 1427188) * 0.0003759;
        EXPECT_NEAR(t, c.dCelsius, 0.0004) << c.dSeconds;
    }
    Set(chain.Module(0), "ambient", "20");
    Set(chain.Module(0), "drift", "0");
    d.Wait(1000);
    EXPECT_EQ(d.Ask("GTT"), std::to_string(1427188 + 53206) + ";");
}

TEST(ModuleSimPhysics, ReadingsCanBeFixedAndGivenBack)
{
    CSimChain chain(1);
    CSimModule& m = chain.Module(0);
    Set(m, "pressure", "700000");
    EXPECT_EQ(chain.Feed("0GTP;", 0), "0GTP700000;");
    Set(m, "pressure", "model");
    Set(m, "noise", "0");
    EXPECT_EQ(chain.Feed("0GTP;", 0), "0GTP635813;");
}

TEST(ModuleSimPhysics, PhysicalSettingsByName)
{
    CSimChain chain(1);
    CSimModule& m = chain.Module(0);
    std::string sError;
    struct
    {
        char const* pszKey;
        char const* pszValue;
        bool fOk;
        char const* pszRead; // nullptr: as set
    } const aCases[] = {
        {"sample", "5.25", true, nullptr},     {"sample", "11.8427", false, "5.25"},
        {"cell", "5", false, "11.8427"},       {"cell", "20", true, nullptr},
        {"expansion", "0", false, "8.5913"},   {"reversed", "1", true, nullptr},
        {"reversed", "2", false, "1"},         {"gas", "nitrogen", true, nullptr},
        {"settle", "3", true, nullptr},        {"gas", "steam", false, "nitrogen"},
        {"noise", "-1", false, "8e-05"},       {"fillrate", "0", false, "1"},
        {"zero", "16777216", false, "635813"}, {"span", "3.2e-05", true, nullptr},
        {"ambient", "200", false, "25"},       {"seed", "x", false, "1"},
        {"chamber", "350", false, nullptr},    {"colour", "red", false, nullptr},
    };
    for (auto const& c : aCases)
    {
        SCOPED_TRACE(std::string(c.pszKey) + "=" + c.pszValue);
        EXPECT_EQ(m.Set(c.pszKey, c.pszValue, sError), c.fOk) << sError;
        std::string s;
        if (c.pszRead || c.fOk)
        {
            EXPECT_TRUE(m.Get(c.pszKey, s));
            EXPECT_EQ(s, c.pszRead ? c.pszRead : c.pszValue);
        }
    }
    // A cell size comes with its volumes, calibration and plumbing.
    ASSERT_TRUE(m.Set("chamber", "2000", sError)) << sError;
    EXPECT_EQ(chain.Feed("0GCF;", 0), "0GCF2000,0;");
    EXPECT_EQ(ModuleValue(m, "reversed"), "1");
    EXPECT_EQ(ModuleValue(m, "sample"), "0");
    EXPECT_EQ(ModuleValue(m, "cell"), "2133.63989");
    EXPECT_EQ(FormatFloat(m.Calibration().afExpansionVolume[2]), "1087.92");
    CSimControl control(chain);
    std::string const sPhysics = control.Execute("physics 0");
    EXPECT_EQ(sPhysics.substr(0, 25), "ok time=0.000 cell=2133.6") << sPhysics;
    EXPECT_NE(sPhysics.find(" reversed=1 gas=nitrogen settle=3 "), std::string::npos) << sPhysics;
    EXPECT_EQ(control.Execute("physics 1"), "error no module at address 1");
    EXPECT_EQ(control.Execute("set 0 sample 3000"),
              "error the sample volume is 0 or more and less than the cell's");
    EXPECT_EQ(control.Execute("fault 0 stuck lid"),
              "error the valve is fill, expansion, vent or bypass");
    EXPECT_EQ(control.Execute("fault 0 leak -1"), "error the argument is a number above 0");
    EXPECT_EQ(control.Execute("fault 0 stuck vent"), "ok");
    EXPECT_EQ(control.Execute("fault 0 noisy"), "ok");
    EXPECT_EQ(control.Execute("get 0 faults"), "ok stuck=vent,noisy=0.01");
    EXPECT_EQ(control.Execute("clear 0 stuck"), "ok");
    EXPECT_EQ(control.Execute("get 0 faults"), "ok noisy=0.01");
}

TEST(ModuleSimPhysics, CyclesOnThePseudoTerminalRecoverTheSampleVolumes)
{
    namespace fs = std::filesystem;
    std::string sDir = (fs::temp_directory_path() / "vtrphys.XXXXXX").string();
    ASSERT_NE(::mkdtemp(sDir.data()), nullptr);
    struct SCleanUp
    {
        std::string s;
        ~SCleanUp()
        {
            std::error_code ec;
            fs::remove_all(s, ec);
        }
    } const cleanUp{sDir};

    // The large reversed cell first on the chain, the normal 10 cm3 cell behind it.
    CSimChain chain(2);
    Set(chain.Module(0), "chamber", "2000");
    Set(chain.Module(0), "sample", "850");
    Set(chain.Module(1), "sample", "4.2");
    CPseudoTerminal pty;
    std::string sError;
    ASSERT_TRUE(pty.Open(sError)) << sError;
    std::string const sLink = sDir + "/ttyAM1";
    ASSERT_TRUE(pty.Link(sLink, sError)) << sError;
    SServerOptions o;
    o.dTimeScale = 100;
    CSimServer server(pty.Master(), chain, o);
    ASSERT_TRUE(server.Open(sError)) << sError;
    std::thread thread([&server] { server.Run(); });

    int const fd = ::open(sLink.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    std::optional<CCycleDriver::SCycle> aCycles[2];
    if (fd >= 0)
    {
        CTerminalLine line(fd, o.dTimeScale);
        for (int a = 0; a < 2; ++a)
        {
            CCycleDriver d(line, a, 635813, 2.56e-6f);
            d.m_fBypass = a == 0;
            aCycles[a] = d.Cycle();
        }
        ::close(fd);
    }
    server.Stop();
    thread.join();
    for (int a = 0; a < 2; ++a)
    {
        SCOPED_TRACE(a);
        ASSERT_TRUE(aCycles[a]);
        CSimModule const& m = chain.Module(a);
        double const v = Calculator(m).Volume(aCycles[a]->dP1, aCycles[a]->dP2);
        EXPECT_NEAR(v, Number(m, "sample"), 0.0005 * Number(m, "sample"));
    }
}
