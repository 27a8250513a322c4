// The module proxy against the chain process's command server and the module simulator on
// a pseudo-terminal: what the proxy writes into the command pipe reaches the module as the
// chain commands it stands for, and the module's state comes back through the status block.
#include "amchain.h"
#include "amcontrol.h"
#include "amipcinterface.h"
#include "ioserial.h"
#include "msc1211.h"
#include "pctestsupport.h"
#include "simcontrol.h"
#include "simtestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace NSimTest;

namespace
{
// Drives a real proxy through a command pipe into the chain server, which passes the commands over
// a serial link to a simulated module and brings its state back through a shared status block. The
// order of setup matters: the simulator must be serving before the port is opened, and the chain
// must have found the module before the server starts. The steps of the single test build on each
// other, from valves and operations to settings, calibration, and a module that stops answering
// and returns. Results are checked on both sides, in the proxy and by asking the simulator
// directly.
std::string ReadAllOf(std::string const& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CShortWaits : public CAMControl
{
public:
    CShortWaits(int iPipe, SAMStatus& status, CSysRoot const& root)
        : CAMControl(0, iPipe, status, root)
    {
        // Gives up after 50 waits without a fresh status, which bounds the time the silent module
        // costs below.
        SetStaleWaits(50);
    }
};
} // namespace

TEST(AMControlOnTheSimulator, DrivesValvesFillAndVentAndReadsTheModuleBack)
{
    NPcTest::CTempFolder folder;
    CSimulator sim(folder);
    ASSERT_TRUE(sim.WaitUntilServing());
    CIOSerial port(sim.Link().c_str());
    ASSERT_TRUE(port.IsOpen());
    port.SetupForEmbedded();
    CMSC1211 boot(port, g_ab4170AMApp, g_ui4170AMAppLength);
    CAMChain chain(boot, 1);
    // Module 0 has to answer here, because the server is built on a chain whose modules are
    // already known.
    ASSERT_TRUE(chain.Query(0));

    // The server reads commands from end 0 and the proxy writes them to end 1.
    int aiPipe[2];
    ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC), 0);
    // Declared outside the inner scope, like the pipe, so that both outlive the server and the
    // proxy that use them.
    SAMStatus status{};
    {
        CChainServer server(aiPipe[0], status, chain);
        ASSERT_TRUE(server.IsPresent());
        CShortWaits control(aiPipe[1], status, CSysRoot(folder.Path().string()));
        EXPECT_TRUE(control.IsPresent());
        EXPECT_EQ(control.GetSerialNumber(true), "1001");
        // Must come before the readings: the conversion needs the offsets and scales taken over
        // here.
        ASSERT_TRUE(control.LoadAMCalibration()) << "the module's factory calibration";
        EXPECT_NEAR(control.GetTemperature(), 25.0f, 0.01f);
        // Within a few times the transducer's noise (8e-5 psig a reading).
        EXPECT_NEAR(control.GetPressure(false), 0.0f, 4e-4f);

        struct SStep
        {
            char const* m_pszName;
            std::function<bool()> m_fnDo;
            char const* m_pszValves; // what the module then reports
        };
        // Each step starts from the valves the last one left. The digit adds 1 for fill, 2 for
        // expansion, 4 for vent and 8 for bypass: "set four" gives 1 + 2 + 8 = 11 = B, and closing
        // expansion leaves 9.
        std::vector<SStep> const vSteps = {
            {"open fill", [&] { return control.OpenValve(SAMStatus::eValveFill, true); }, "1"},
            {"set four",
             [&]
             { return control.SetValves(eValveOpen, eValveOpen, eValveClosed, eValveOpen, true); },
             "B"},
            {"close expansion",
             [&] { return control.CloseValve(SAMStatus::eValveExpansion, true); }, "9"},
            {"close all",
             [&] {
                 return control.SetValves(eValveClosed, eValveClosed, eValveClosed, eValveClosed,
                                          true);
             },
             "0"},
            {"fill",
             [&]
             {
                 SOperation op;
                 // Nothing is set for the time after the operation, so the valves all close at the
                 // end and the module reports 0.
                 op.m_aeBefore[SAMStatus::eValveFill] = eValveOpen;
                 op.m_ulKind = '2';
                 op.m_lValue = 4000000;
                 return control.DoOperation(op, true);
             },
             "0"},
            {"vent",
             [&]
             {
                 SOperation op;
                 op.m_aeBefore[SAMStatus::eValveVent] = eValveOpen;
                 op.m_ulKind = '1';
                 op.m_lValue = 3000;
                 // Vent is also named for afterwards, so it stays open and the module reports 4.
                 op.m_aeAfter[SAMStatus::eValveVent] = eValveOpen;
                 return control.DoOperation(op, true);
             },
             "4"},
        };
        for (SStep const& s : vSteps)
        {
            SCOPED_TRACE(s.m_pszName);
            EXPECT_TRUE(s.m_fnDo());
            // Asked without a retry: the step has waited, so the module itself must already be in
            // the new state.
            EXPECT_EQ(sim.Get("valves"), std::string("ok ") + s.m_pszValves);
            EXPECT_TRUE(control.IsIdle());
            EXPECT_EQ(sim.Get("operation"), "ok none");
        }
        EXPECT_TRUE(control.IsOpen(SAMStatus::eValveVent));
        std::string const sLog = sim.Log();
        // In the DOP commands the fields are the valves before, the kind, the value and the valves
        // after. The fill is 1,2,4000000,0 and the vent 4,1,3000,4.
        for (char const* psz :
             {"0STV1;", "0STVB;", "0STV9;", "0DOP1,2,4000000,0;", "0DOP4,1,3000,4;"})
            EXPECT_NE(sLog.find(psz), std::string::npos) << psz;

        // Lights, configuration, serial number and calibration reach the module.
        control.SetPowerLEDState(eLEDOn);
        control.SetBusyLEDState(eLEDFlash);
        // These setters return without waiting, so the result is polled for. Commands keep their
        // order in the pipe, so once the busy light shows, the power light sent before it can be
        // checked directly.
        EXPECT_TRUE(WaitFor([&] { return control.GetBusyLEDState() == eLEDFlash; }));
        EXPECT_EQ(sim.Get("power"), "ok 1");
        control.SetChamberVolume(100);
        EXPECT_TRUE(WaitFor([&] { return sim.Get("volume") == "ok 100"; }));
        control.SetSerialNumber("0815");
        EXPECT_TRUE(WaitFor([&] { return control.GetSerialNumber(true) == "0815"; }));
        // The new serial number gives a new file name, and the calibration is saved whole under
        // it.
        EXPECT_EQ(ReadAllOf(control.GetCalibrationFilePath()).size(), 92u);

        ASSERT_EQ(sim.Send("set 0 pressure 700000"), "ok");
        // Waits until the new raw value has come through the block. The expected pressure is
        // (700000 - 635813) * 2.56e-6, about 0.164, well above the 0.1 used as the sign of its
        // arrival.
        EXPECT_TRUE(WaitFor([&] { return control.GetPressure(false) > 0.1f; }));
        EXPECT_NEAR(control.GetPressure(false), (700000 - 635813) * 2.56e-6f, 1e-4f);
        EXPECT_TRUE(control.ZeroPressureGauge(true));
        EXPECT_TRUE(WaitFor([&] { return sim.Get("calibration").rfind("ok 700000,", 0) == 0; }))
            << sim.Get("calibration");

        // A module that falls silent: the wait gives up instead of trusting old values.
        ASSERT_EQ(sim.Send("fault 0 silent"), "ok");
        EXPECT_FALSE(control.OpenValve(SAMStatus::eValveBypass, true));
        EXPECT_TRUE(control.HasStoppedAnswering());
        ASSERT_EQ(sim.Send("clear 0 all"), "ok");
        // Once the chain process has the module's status again, the proxy trusts it again.
        auto const fnCount = [&status]
        {
            status.m_Semaphore.Obtain();
            std::uint8_t const ub = status.m_ubRefreshCount;
            status.m_Semaphore.Release();
            return ub;
        };
        std::uint8_t const ubSilent = fnCount();
        // Tests for a different count, not a larger one, because the 8-bit counter wraps from 255
        // to 0.
        EXPECT_TRUE(WaitFor([&] { return fnCount() != ubSilent; }));
        EXPECT_TRUE(control.OpenValve(SAMStatus::eValveBypass, true));
        // The mark left by the failed wait is gone after one that succeeded, so the same proxy can
        // go on being used.
        EXPECT_FALSE(control.HasStoppedAnswering());
    }
    ::close(aiPipe[0]);
    ::close(aiPipe[1]);
}
