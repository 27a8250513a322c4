// The whole controller on the module simulator, operated from the desktop side over
// loopback: the stand-in peer announces itself with the discovery datagram, connects to the
// console process's TCP server and talks to channels 1-3 as the desktop program would. The
// control processes run the real dispatcher and analyzer, so a valve or an analysis asked
// for on the link reaches the simulated modules and comes back as state and cycle data.
#include "amcontrol.h"
#include "calcdensora.h"
#include "chainframes.h"
#include "comchannels.h"
#include "directory.h"
#include "protorecords.h"
#include "pseudoterminal.h"
#include "remotefixture.h"
#include "setupoptions.h"
#include "sharedsetup.h"
#include "simcontrol.h"
#include "sysroot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace NRemoteTest;
using SModuleState = CComOperTypes::SOperationAMState;

namespace
{
// Simulated time runs this many times as fast in the controller and in the simulator, so
// that an analysis of a few cycles lasts seconds. A reading that a loaded machine delays
// by a few real milliseconds comes this many times later in simulated time, so the scale
// stays moderate: six modules equilibrating at once on a busy machine read their
// pressures too late at 50.
constexpr int ciTimeScale = 25;

// A standard analysis with fixed equilibration intervals: the module's own cell, no cup.
CComOperTypes::SStartAnalysis StartRecord(int iCycles, float fSampleMass)
{
    using S = CComOperTypes::SStartAnalysis;
    S start;
    start.Set(S::culSampleCup, 0u);
    start.Set(S::cfSampleMass, fSampleMass);
    start.Set(S::cfCupMass, 0.0f);
    start.Set(S::cfCupDensity, 1.0f);
    start.Set(S::clNumberOfPurges, 1);
    start.Set(S::cfPurgeFillPressure, 19.0f);
    start.Set(S::clNumberOfCycles, iCycles);
    start.Set(S::cfCycleFillPressure, 19.0f);
    start.Set(S::culEndByInterval, 1u);
    start.Set(S::cfEquilibrationRate, 0.005f);
    start.Set(S::cfIntervalTime, 10.0f);
    start.Set(S::culUseRunPrecision, 0u);
    start.Set(S::culRecordP1, 0u);
    start.Set(S::culRecordP2, 0u);
    start.Set(S::culMethod, 0u);
    return start;
}

class RemoteOperation : public NRemoteTest::CRemoteFixture
{
protected:
    explicit RemoteOperation(int iTimeScale = ciTimeScale) : CRemoteFixture(iTimeScale) {}

    bool AnalysisData(int iModule, SVectorReply& data)
    {
        TBytes reply;
        return Request(3, CComOperTypes::eReqAnalysisData, {static_cast<unsigned char>(iModule)},
                       CComOperTypes::eRcvAnalysisData, reply) &&
               data.Decode(reply.data(), reply.size());
    }
    bool Calibration(int iModule, CComOperTypes::SCalibration& calibration)
    {
        TBytes reply;
        return Request(3, CComOperTypes::eReqCalibration, {static_cast<unsigned char>(iModule)},
                       CComOperTypes::eRcvCalibration, reply) &&
               FromBytes(reply, calibration);
    }
    void StartAnalysis(int iModule, CComOperTypes::SStartAnalysis const& start)
    {
        TBytes request = ToBytes(start);
        request.push_back(static_cast<unsigned char>(iModule));
        Send(3, CComOperTypes::eStartAnalysis, request);
    }
    void DoneToIdle(int iModule)
    {
        Send(3, CComOperTypes::eDoneToIdle, {static_cast<unsigned char>(iModule)});
    }
    // Polls the operation state until fnDone accepts it (answers go through the link).
    template <class F>
    bool WaitForState(F fnDone, CComOperTypes::SOperationState& state,
                      std::chrono::milliseconds timeout)
    {
        auto const tEnd = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            if (!OperState(state))
                return false;
            if (fnDone(state))
                return true;
            if (std::chrono::steady_clock::now() > tEnd)
                return false;
            PumpUntil([] { return false; }, 200ms);
        }
    }

    // The results the controller's calculation gives for the cycles the reply carried:
    // density of the last cycle, and the deviation of the included cycles' densities.
    static void ExpectResultsOfCycles(SModuleState const& module, SVectorReply const& data,
                                      CComOperTypes::SCalibration const& calibration,
                                      float fSampleMass, bool fReversed)
    {
        using C = CComOperTypes::SCalibration;
        std::size_t const uiCup = C::CupBase(0);
        CCalcDensoraCore const core(calibration.Get(C::cfCellVolume, uiCup),
                                    calibration.Get(C::cfExpansionVolume, uiCup), fReversed,
                                    fSampleMass, 0.0);
        std::uint32_t const n = data.m_F1.Size();
        ASSERT_GT(n, 0u);
        CCalcDensoraCore::TVector p1(n), p2(n);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            p1[i] = data.m_F1[i];
            p2[i] = data.m_F2[i];
        }
        double const dDensity = core.Density(p1[n - 1], p2[n - 1]);
        double const dDeviation =
            CCalcDensoraCore::Statistics(core.Density(p1, p2), data.m_B).StdDev();
        std::string sCalibration;
        for (std::size_t c = 0; c < 3; ++c)
            sCalibration += " cup " + std::to_string(c) + ": " +
                            std::to_string(calibration.Get(C::cfCellVolume, C::CupBase(c))) + "/" +
                            std::to_string(calibration.Get(C::cfExpansionVolume, C::CupBase(c)));
        for (std::uint32_t i = 0; i < n; ++i)
            sCalibration += " P1 " + std::to_string(p1[i]) + " P2 " + std::to_string(p2[i]) +
                            " V " + std::to_string(core.Volume(p1[i], p2[i]));
        SCOPED_TRACE(sCalibration);
        EXPECT_NEAR(module.Get(SModuleState::cfDensity), dDensity, 1e-4 * dDensity);
        EXPECT_NEAR(module.Get(SModuleState::cfDensityDeviation), dDeviation, 1e-4 * dDensity);
    }

    static std::string Describe(SModuleState const& m)
    {
        std::string s;
        for (std::size_t ui = 0; ui < SModuleState::eSize; ui += 4)
        {
            std::uint32_t const ul = m.Get(TWireField<std::uint32_t>{ui});
            s += " " + std::to_string(ui) + ":" + std::to_string(ul);
            if (ui == 24 || ui == 28 || ui == 48 || ui == 52)
                s += "(" + std::to_string(m.Get(TWireField<float>{ui})) + ")";
        }
        return s;
    }
};
} // namespace

// The configuration is not ready while the chain is still being walked (module 1 needs new
// firmware first), then names the modules; the full hardware state follows.
TEST_F(RemoteOperation, ConfigurationIsNotReadyUntilTheModulesAreKnownThenTheFullStatus)
{
    ASSERT_NO_FATAL_FAILURE(Start(3, {"--module", "1:version=1.0"}));
    ASSERT_NO_FATAL_FAILURE(Link());

    std::vector<std::uint32_t> vulStatus;
    CComInitTypes::SInstConfig config;
    auto const tEnd = std::chrono::steady_clock::now() + 120s;
    do
    {
        ASSERT_TRUE(InstConfig(config));
        vulStatus.push_back(config.Get(CComInitTypes::SInstConfig::culStatus));
        if (vulStatus.back() != 1)
            PumpUntil([] { return false; }, 100ms);
    } while (vulStatus.back() != 1 && std::chrono::steady_clock::now() < tEnd);
    ASSERT_EQ(vulStatus.back(), 1u) << "the modules never became known";
    EXPECT_EQ(vulStatus.front(), 0u) << "asked while the chain was being walked";
    for (std::uint32_t ul : vulStatus)
        EXPECT_LE(ul, 1u);

    using M = CComInitTypes::SInstModule;
    ASSERT_EQ(config.Get(CComInitTypes::SInstConfig::culModuleCount), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        M const module = config.GetModule(i);
        EXPECT_EQ(module.GetSerialNumber(), std::to_string(1001 + i)) << i;
        EXPECT_EQ(module.GetVersion(), "1.1") << i;
        EXPECT_EQ(module.Get(M::culChamberVolume), 10u) << i;
        EXPECT_EQ(module.Get(M::culTemperatureControl), 0u) << i;
        EXPECT_EQ(module.Get(M::culReversedPlumbing), 0u) << i;
        EXPECT_EQ(module.Get(M::culHighPressure), 0u) << i;
    }

    // The control processes convert pressure and temperature once they run.
    ASSERT_NO_FATAL_FAILURE(WaitUntilModulesReady(3));
    using H = CComManualTypes::SHardwareModule;
    CComManualTypes::SFullHardwareState state;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            if (!FullStatus(state))
                return false;
            for (std::size_t i = 0; i < 3; ++i)
                if (std::fabs(state.GetModule(i).Get(H::cfTemperature) - 25.0f) > 0.5f)
                    return false;
            return true;
        },
        60s))
        << "module 0 reads " << state.GetModule(0).Get(H::cfTemperature) << " C";
    EXPECT_EQ(state.Get(CComManualTypes::SFullHardwareState::culModuleCount), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        H const module = state.GetModule(i);
        for (std::size_t v = 0; v < 4; ++v)
            EXPECT_FALSE(module.IsValveOpen(v)) << i << " valve " << v;
        EXPECT_NEAR(module.Get(H::cfPressure), 0.0f, 0.1f) << i << " vented";
        EXPECT_EQ(module.Get(H::culQuestionAsked), 0u) << i;
    }
}

// A valve opened on the manual channel is open in the module, and shows in the full status.
TEST_F(RemoteOperation, AValveOpenedFromTheLinkOpensInTheModuleAndClosesAgain)
{
    ASSERT_NO_FATAL_FAILURE(Start(2));
    CComInitTypes::SInstConfig config;
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));

    struct SCase
    {
        int iModule;
        std::uint32_t ulValve;
        char const* pszOpen; // the simulator's valve digit: fill 1, expansion 2, vent 4, bypass 8
    };
    for (SCase const& c : {SCase{0, CComManualTypes::eExpansion, "ok 2"},
                           SCase{1, CComManualTypes::eBypass, "ok 8"}})
    {
        std::string const sModule = std::to_string(c.iModule);
        std::string const sOther = std::to_string(1 - c.iModule);
        SCOPED_TRACE("module " + sModule + ", valve " + std::to_string(c.ulValve));
        TBytes const request = {static_cast<unsigned char>(c.ulValve), 0, 0, 0,
                                static_cast<unsigned char>(c.iModule)};
        Send(2, CComManualTypes::eReqOpenValve, request);
        EXPECT_TRUE(WaitFor(
            [&] { return m_pInstance->Simulator("get " + sModule + " valves") == c.pszOpen; }, 20s))
            << m_pInstance->Simulator("get " + sModule + " valves") << Screen(c.iModule);
        EXPECT_EQ(m_pInstance->Simulator("get " + sOther + " valves"), "ok 0");
        CComManualTypes::SFullHardwareState state;
        EXPECT_TRUE(WaitFor(
            [&] { return FullStatus(state) && state.GetModule(c.iModule).IsValveOpen(c.ulValve); },
            20s));
        EXPECT_FALSE(state.GetModule(1 - c.iModule).IsValveOpen(c.ulValve));

        Send(2, CComManualTypes::eReqCloseValve, request);
        EXPECT_TRUE(WaitFor(
            [&] { return m_pInstance->Simulator("get " + sModule + " valves") == "ok 0"; }, 20s))
            << m_pInstance->Simulator("get " + sModule + " valves");
        EXPECT_TRUE(WaitFor(
            [&] { return FullStatus(state) && !state.GetModule(c.iModule).IsValveOpen(c.ulValve); },
            20s));
    }
}

// A start record runs the module through an analysis; the cycle data and the results come
// back, the results are those of the cycles, and done-to-idle makes the module idle again.
TEST_F(RemoteOperation, AnAnalysisStartedFromTheLinkRunsAndReportsItsCycles)
{
    ASSERT_NO_FATAL_FAILURE(Start(1));
    ASSERT_EQ(m_pInstance->Simulator("set 0 sample 4.2"), "ok");
    CComInitTypes::SInstConfig config;
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));

    CComOperTypes::SOperationState state;
    ASSERT_TRUE(WaitForState(
        [](auto const& s) {
            return s.GetModule(0).Get(SModuleState::culOperationStatus) ==
                   SModuleState::eStatusIdle;
        },
        state, 30s));
    EXPECT_EQ(state.Get(state.culModuleCount), 1u);
    EXPECT_EQ(state.GetModule(0).Get(SModuleState::culOperationKind), SModuleState::eKindIdle);

    constexpr int ciCycles = 3;
    constexpr float cfMass = 5.0f;
    StartAnalysis(0, StartRecord(ciCycles, cfMass));
    ASSERT_TRUE(OperState(state));
    EXPECT_EQ(state.GetModule(0).Get(SModuleState::culOperationStatus),
              SModuleState::eStatusRunning)
        << "running from the moment the request is handled";

    // Cycle data arrive while the analysis runs; the state says finished at the end.
    std::uint32_t ulMostPoints = 0;
    bool fSawCycles = false;
    ASSERT_TRUE(WaitForState(
        [&](auto const& s)
        {
            SModuleState const m = s.GetModule(0);
            ulMostPoints = std::max(ulMostPoints, m.Get(SModuleState::culDataPoints));
            fSawCycles |= m.Get(SModuleState::culStage) == SModuleState::eStageCycles;
            return m.Get(SModuleState::culOperationStatus) == SModuleState::eStatusFinished;
        },
        state, 180s))
        << "status " << state.GetModule(0).Get(SModuleState::culOperationStatus) << ", stage "
        << state.GetModule(0).Get(SModuleState::culStage) << ", "
        << state.GetModule(0).Get(SModuleState::culDataPoints) << " points";
    EXPECT_TRUE(fSawCycles);
    SModuleState const finished = state.GetModule(0);
    SCOPED_TRACE("finished:" + Describe(finished) + Screen(0));
    EXPECT_EQ(finished.Get(SModuleState::culOperationKind), SModuleState::eKindIdle);
    EXPECT_EQ(finished.Get(SModuleState::culDataPoints), std::uint32_t(ciCycles));
    EXPECT_EQ(finished.Get(SModuleState::culCurrentDataPoints), std::uint32_t(ciCycles));

    SVectorReply data;
    ASSERT_TRUE(AnalysisData(0, data));
    ASSERT_EQ(data.m_F1.Size(), std::uint32_t(ciCycles));
    for (std::uint32_t i = 0; i < data.m_F1.Size(); ++i)
    {
        EXPECT_GT(data.m_F1[i], 15.0f) << i << ": filled towards 19 psig";
        EXPECT_LT(data.m_F2[i], data.m_F1[i]) << i << ": expanded";
        EXPECT_NEAR(data.m_F3[i], 25.0f, 0.5f) << i;
        EXPECT_EQ(data.m_B[i], 0) << i;
        if (i > 0)
        {
            EXPECT_GT(data.m_U[i], data.m_U[i - 1]) << i;
        }
    }
    CComOperTypes::SCalibration calibration;
    ASSERT_TRUE(Calibration(0, calibration));
    ASSERT_NO_FATAL_FAILURE(ExpectResultsOfCycles(finished, data, calibration, cfMass, false));
    // The simulated module holds 4.2 cm3 of sample; short fixed intervals under a fast clock
    // leave the gas a little short of settled, so this is only a sanity bound.
    EXPECT_NEAR(finished.Get(SModuleState::cfDensity), cfMass / 4.2, 0.1 * cfMass / 4.2);

    DoneToIdle(0);
    ASSERT_TRUE(WaitForState(
        [](auto const& s) {
            return s.GetModule(0).Get(SModuleState::culOperationStatus) ==
                   SModuleState::eStatusIdle;
        },
        state, 10s));
    EXPECT_EQ(state.GetModule(0).Get(SModuleState::culOperationKind), SModuleState::eKindIdle);
    EXPECT_EQ(m_pInstance->Simulator("get 0 operation"), "ok none");
}

// A calibration record that the module refuses (pressure offset 0) changes nothing: the next
// reply 102, the module's calibration, its calibration file and its options file stay as
// they were. A good record still takes effect everywhere.
TEST_F(RemoteOperation, ACalibrationTheModuleRefusesChangesNothing)
{
    using C = CComOperTypes::SCalibration;
    ASSERT_NO_FATAL_FAILURE(Start(1));
    CComInitTypes::SInstConfig config;
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));

    CSysRoot const root(m_pInstance->Path("root"));
    CSetupDirectory const options("4175", "1001", root);
    std::string const sOptionsFile = options.PathTo(options.GetFileName());
    std::string const sCalibrationFile = CCalibrationDirectory("4175", 1, root).PathTo("1001");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(sOptionsFile); }, 20s));
    ASSERT_TRUE(std::filesystem::exists(sCalibrationFile));
    std::string const sOptionsBefore = NLinkServerTest::ReadText(sOptionsFile);
    std::string const sCalibrationFileBefore = NLinkServerTest::ReadText(sCalibrationFile);
    std::string const sModuleBefore = m_pInstance->Simulator("get 0 calibration");
    C before;
    ASSERT_TRUE(Calibration(0, before));
    float const fCell = before.Get(C::cfCellVolume, C::CupBase(0));
    ASSERT_GT(fCell, 1.0f);

    auto const fnSend = [&](C const& record)
    {
        TBytes request = ToBytes(record);
        request.push_back(0);
        Send(3, CComOperTypes::eSendCalibration, request);
    };
    C refused = before;
    refused.Set(C::cfPressureOffset, 0.0f);
    refused.Set(C::cfCellVolume, fCell + 1.0f, C::CupBase(0));
    fnSend(refused);
    C reply;
    ASSERT_TRUE(Calibration(0, reply));
    EXPECT_EQ(ToBytes(reply), ToBytes(before)) << "the next reply carries the old calibration";

    // A valve key behind the record in the module's key pipe: once the valve has opened,
    // the control process has had the record.
    TBytes const vent = {CComManualTypes::eVent, 0, 0, 0, 0};
    Send(2, CComManualTypes::eReqOpenValve, vent);
    ASSERT_TRUE(WaitFor([&] { return m_pInstance->Simulator("get 0 valves") == "ok 4"; }, 20s))
        << Screen(0);
    Send(2, CComManualTypes::eReqCloseValve, vent);
    ASSERT_TRUE(WaitFor([&] { return m_pInstance->Simulator("get 0 valves") == "ok 0"; }, 20s));
    EXPECT_EQ(m_pInstance->Simulator("get 0 calibration"), sModuleBefore);
    EXPECT_EQ(NLinkServerTest::ReadText(sCalibrationFile), sCalibrationFileBefore);
    EXPECT_EQ(NLinkServerTest::ReadText(sOptionsFile), sOptionsBefore);
    ASSERT_TRUE(Calibration(0, reply));
    EXPECT_EQ(ToBytes(reply), ToBytes(before));

    C good = before;
    good.Set(C::cfCellVolume, fCell + 0.125f, C::CupBase(0));
    fnSend(good);
    EXPECT_TRUE(WaitFor(
        [&]
        {
            return m_pInstance->Simulator("get 0 calibration") != sModuleBefore &&
                   NLinkServerTest::ReadText(sOptionsFile) != sOptionsBefore &&
                   NLinkServerTest::ReadText(sCalibrationFile) != sCalibrationFileBefore;
        },
        20s))
        << "a good record reaches the module and both files";
    ASSERT_TRUE(Calibration(0, reply));
    EXPECT_EQ(reply.Get(C::cfCellVolume, C::CupBase(0)), fCell + 0.125f);
}

// A module's calibration in its own 18 fields, from each place that holds it.
namespace
{
SModuleCalibration ModuleFields(SCalibrationData const& s)
{
    SModuleCalibration m;
    m.lPressureOffset = s.m_lPressureOffset;
    m.lPressureOffsetTime = s.m_lPressureOffsetTime;
    m.fPressureScale = s.m_fPressureScale;
    m.lPressureScaleTime = s.m_lPressureScaleTime;
    m.lTemperatureOffset = s.m_lTemperatureOffset;
    m.lTemperatureOffsetTime = s.m_lTemperatureOffsetTime;
    for (int i = 0; i < 3; ++i)
    {
        m.afCellVolume[i] = s.m_afCellVolume[i];
        m.afExpansionVolume[i] = s.m_afExpansionVolume[i];
        m.alCellVolumeTime[i] = s.m_alCellVolumeTime[i];
        m.alExpansionVolumeTime[i] = s.m_alExpansionVolumeTime[i];
    }
    return m;
}

SCalibrationData CalibrationData(SModuleCalibration const& m)
{
    SCalibrationData s;
    s.m_lPressureOffset = m.lPressureOffset;
    s.m_lPressureOffsetTime = m.lPressureOffsetTime;
    s.m_fPressureScale = m.fPressureScale;
    s.m_lPressureScaleTime = m.lPressureScaleTime;
    s.m_lTemperatureOffset = m.lTemperatureOffset;
    s.m_lTemperatureOffsetTime = m.lTemperatureOffsetTime;
    for (int i = 0; i < 3; ++i)
    {
        s.m_afCellVolume[i] = m.afCellVolume[i];
        s.m_afExpansionVolume[i] = m.afExpansionVolume[i];
        s.m_alCellVolumeTime[i] = m.alCellVolumeTime[i];
        s.m_alExpansionVolumeTime[i] = m.alExpansionVolumeTime[i];
    }
    return s;
}

// A module of one size and the true calibration that the simulator gave it.
struct SCalibratedModule
{
    int iChamber;
    SModuleCalibration trueCalibration;
};

class RemoteCalibration : public RemoteOperation
{
protected:
    std::string ModuleText(int iModule) const
    {
        std::string const sReply =
            m_pInstance->Simulator("get " + std::to_string(iModule) + " calibration");
        return sReply.substr(std::min<std::size_t>(3, sReply.size()));
    }

    // Where the module, reply 102, the calibration file and the options file differ from
    // want; empty when all four hold it.
    std::string Disagreements(int iModule, SModuleCalibration const& want)
    {
        std::string const sWant = FormatCalibrationFields(want);
        std::string const sSerial = std::to_string(1001 + iModule);
        std::string s;
        auto const fnCompare = [&](char const* pszWhere, std::string const& sHeld)
        {
            if (sHeld != sWant)
                s += std::string("\n  ") + pszWhere + ": " + sHeld;
        };
        fnCompare("module", ModuleText(iModule));
        CComOperTypes::SCalibration reply;
        fnCompare("reply 102",
                  Calibration(iModule, reply)
                      ? FormatCalibrationFields(ModuleFields(MakeCalibrationData(reply)))
                      : "none");
        CSysRoot const root(m_pInstance->Path("root"));
        std::string const sFile = NLinkServerTest::ReadText(
            CCalibrationDirectory("4175", iModule + 1, root).PathTo(sSerial));
        std::int32_t iChamber = 0;
        std::uint32_t ulOptions = 0;
        SCalibrationData file;
        fnCompare("calibration file", CAMControl::DecodeFile(sFile, iChamber, ulOptions, file)
                                          ? FormatCalibrationFields(ModuleFields(file))
                                          : "unreadable");
        SSharedSetup shared;
        SSetupOptions options;
        options.Bind(&shared);
        shared.SetDefaults();
        if (!options.Load("4175", sSerial, root, nullptr))
            return s + "\n  options file: unreadable";
        for (int c = 0; c < 3; ++c)
        {
            double const dCell = options.m_CalibrationData.GetCellVolume(c);
            double const dExpansion = options.m_CalibrationData.GetExpansionVolume(c);
            if (std::abs(dCell - want.afCellVolume[c]) > 1e-5 * want.afCellVolume[c] ||
                std::abs(dExpansion - want.afExpansionVolume[c]) > 1e-5 * want.afExpansionVolume[c])
                s += "\n  options file, cup " + std::to_string(c) + ": " + std::to_string(dCell) +
                     "/" + std::to_string(dExpansion);
        }
        return s.empty() ? s : "module " + std::to_string(iModule) + ", sent " + sWant + s;
    }
    // All four come to hold want (the control process writes the files after the command).
    void ExpectEverywhere(int iModule, SModuleCalibration const& want)
    {
        std::string s;
        WaitFor([&] { return (s = Disagreements(iModule, want)).empty(); }, 30s);
        EXPECT_EQ(s, "");
    }
};
} // namespace

// Modules of each size start with a cup-0 cell volume 1 cm3 above their true one; the true
// calibration, every time stamp at ten digits (the longest command the controller sends),
// goes to each from the link. It reaches the module whole, and the module, reply 102, the
// calibration file and the options file agree, after the command and after a restart; the
// next analysis on the 100 cm3 module then finds the true sample.
TEST_F(RemoteCalibration, ACalibrationFromTheLinkReachesEveryModuleWholeAndOutlivesARestart)
{
    std::vector<SCalibratedModule> vModules = {{10, {}}, {100, {}}, {2000, {}}};
    m_fnPrepare = [&](std::string const& sFolder)
    {
        for (std::size_t i = 0; i < vModules.size(); ++i)
        {
            std::string const sModule = std::to_string(i);
            std::string sReply, sError;
            ASSERT_TRUE(SendControlCommand(sFolder + "/module.ctl",
                                           "get " + sModule + " calibration", sReply, sError))
                << sError;
            ASSERT_TRUE(ParseCalibrationFields(sReply.substr(3), vModules[i].trueCalibration))
                << sReply;
            SModuleCalibration wrong = vModules[i].trueCalibration;
            wrong.afCellVolume[0] += 1.0f;
            ASSERT_TRUE(SendControlCommand(sFolder + "/module.ctl",
                                           "set " + sModule + " calibration " +
                                               FormatCalibrationFields(wrong),
                                           sReply, sError))
                << sError;
        }
    };
    std::vector<std::string> vsModules;
    for (std::size_t i = 0; i < vModules.size(); ++i)
        vsModules.insert(vsModules.end(), {"--module", std::to_string(i) + ":chamber=" +
                                                           std::to_string(vModules[i].iChamber)});
    ASSERT_NO_FATAL_FAILURE(Start(int(vModules.size()), vsModules));
    constexpr int ciLarge = 1;
    constexpr double cdSample = 50.0;
    ASSERT_EQ(m_pInstance->Simulator("set " + std::to_string(ciLarge) + " sample " +
                                     std::to_string(cdSample)),
              "ok");
    CComInitTypes::SInstConfig config;
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));
    // The controller took each module's wrong volume at the first start.
    for (std::size_t i = 0; i < vModules.size(); ++i)
    {
        SModuleCalibration wrong = vModules[i].trueCalibration;
        wrong.afCellVolume[0] += 1.0f;
        ASSERT_NO_FATAL_FAILURE(ExpectEverywhere(int(i), wrong));
    }

    std::vector<SModuleCalibration> vSent;
    for (std::size_t i = 0; i < vModules.size(); ++i)
    {
        SModuleCalibration sent = vModules[i].trueCalibration;
        std::int32_t lStamp = 1766000001 + std::int32_t(i) * 100;
        for (std::int32_t* p :
             {&sent.lPressureOffsetTime, &sent.lPressureScaleTime, &sent.lTemperatureOffsetTime})
            *p = lStamp++;
        for (int c = 0; c < 3; ++c)
        {
            sent.alCellVolumeTime[c] = lStamp++;
            sent.alExpansionVolumeTime[c] = lStamp++;
        }
        vSent.push_back(sent);
        TBytes request = ToBytes(MakeCalibrationRecord(CalibrationData(sent)));
        request.push_back(static_cast<unsigned char>(i));
        Send(3, CComOperTypes::eSendCalibration, request);
    }
    for (std::size_t i = 0; i < vModules.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(ExpectEverywhere(int(i), vSent[i]));

    ASSERT_NO_FATAL_FAILURE(Restart());
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));
    for (std::size_t i = 0; i < vModules.size(); ++i)
        ASSERT_NO_FATAL_FAILURE(ExpectEverywhere(int(i), vSent[i]));

    // Intervals long against the gas's settling, so that the result is the calibration's.
    constexpr float cfMass = 100.0f;
    CComOperTypes::SStartAnalysis start = StartRecord(3, cfMass);
    start.Set(CComOperTypes::SStartAnalysis::cfIntervalTime, 40.0f);
    StartAnalysis(ciLarge, start);
    CComOperTypes::SOperationState state;
    ASSERT_TRUE(WaitForState(
        [&](auto const& s)
        {
            return s.GetModule(ciLarge).Get(SModuleState::culOperationStatus) ==
                   SModuleState::eStatusFinished;
        },
        state, 240s))
        << Screen(ciLarge);
    float const fDensity = state.GetModule(ciLarge).Get(SModuleState::cfDensity);
    ASSERT_GT(fDensity, 0.0f);
    EXPECT_NEAR(cfMass / fDensity, cdSample, 1e-3 * cdSample) << Screen(ciLarge);
}

// Six modules at once: three run analyses of their own lengths on samples of their own (one
// of them a larger module), three stay idle, and each reports only its own state.
TEST_F(RemoteOperation, SixModulesRunAtOnceEachWithItsOwnState)
{
    // Module 5 is a 100 cm3 module: a calibration of its own as well.
    ASSERT_NO_FATAL_FAILURE(Start(6, {"--module", "5:chamber=100"}));
    struct SRun
    {
        int iModule;
        int iCycles;
        double dSample;
    };
    std::vector<SRun> const vRuns = {{0, 2, 3.0}, {2, 3, 5.0}, {5, 4, 60.0}};
    for (SRun const& r : vRuns)
        ASSERT_EQ(m_pInstance->Simulator("set " + std::to_string(r.iModule) + " sample " +
                                         std::to_string(r.dSample)),
                  "ok");
    CComInitTypes::SInstConfig config;
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));
    ASSERT_EQ(config.Get(config.culModuleCount), 6u);

    constexpr float cfMass = 5.0f;
    CComOperTypes::SOperationState state;
    auto const fnStatus = [&](int i)
    { return state.GetModule(i).Get(SModuleState::culOperationStatus); };
    ASSERT_TRUE(WaitForState(
        [&](auto const&)
        {
            for (int i = 0; i < 6; ++i)
                if (fnStatus(i) != SModuleState::eStatusIdle)
                    return false;
            return true;
        },
        state, 30s));
    for (SRun const& r : vRuns)
        StartAnalysis(r.iModule, StartRecord(r.iCycles, cfMass));
    ASSERT_TRUE(OperState(state));
    for (int i = 0; i < 6; ++i)
    {
        bool const fRuns = i == 0 || i == 2 || i == 5;
        EXPECT_EQ(fnStatus(i), fRuns ? SModuleState::eStatusRunning : SModuleState::eStatusIdle)
            << i;
    }

    // All three run at the same time: each is seen measuring before any has finished.
    bool afMeasuring[6] = {};
    ASSERT_TRUE(WaitForState(
        [&](auto const&)
        {
            bool fAll = true;
            for (SRun const& r : vRuns)
            {
                SModuleState const m = state.GetModule(r.iModule);
                if (m.Get(SModuleState::culOperationStatus) == SModuleState::eStatusRunning &&
                    m.Get(SModuleState::culStage) == SModuleState::eStageCycles)
                    afMeasuring[r.iModule] = true;
                fAll &= m.Get(SModuleState::culOperationStatus) == SModuleState::eStatusFinished;
            }
            return fAll;
        },
        state, 240s))
        << fnStatus(0) << fnStatus(2) << fnStatus(5);
    for (SRun const& r : vRuns)
        EXPECT_TRUE(afMeasuring[r.iModule]) << r.iModule;
    for (int i : {1, 3, 4})
        EXPECT_EQ(fnStatus(i), SModuleState::eStatusIdle) << i;

    for (SRun const& r : vRuns)
    {
        SModuleState const m = state.GetModule(r.iModule);
        EXPECT_EQ(m.Get(SModuleState::culDataPoints), std::uint32_t(r.iCycles))
            << r.iModule << "\n"
            << Screen(r.iModule);
        SVectorReply data;
        ASSERT_TRUE(AnalysisData(r.iModule, data));
        EXPECT_EQ(data.m_F1.Size(), std::uint32_t(r.iCycles)) << r.iModule;
        CComOperTypes::SCalibration calibration;
        ASSERT_TRUE(Calibration(r.iModule, calibration));
        SCOPED_TRACE("module " + std::to_string(r.iModule));
        ExpectResultsOfCycles(m, data, calibration, cfMass, false);
        // Its own sample: its density lies nearer to that sample's than to the others'. A
        // late command on a busy machine costs a module seconds at this scale, and a small
        // sample's volume a fifth.
        auto const fnOff = [&](SRun const& o)
        { return std::abs(std::log(m.Get(SModuleState::cfDensity) * o.dSample / cfMass)); };
        for (SRun const& o : vRuns)
            if (o.iModule != r.iModule)
                EXPECT_LT(fnOff(r), fnOff(o))
                    << m.Get(SModuleState::cfDensity) << " against module " << o.iModule;
    }

    // Done-to-idle for one module leaves the others' results waiting.
    DoneToIdle(2);
    ASSERT_TRUE(WaitForState([&](auto const&) { return fnStatus(2) == SModuleState::eStatusIdle; },
                             state, 10s));
    EXPECT_EQ(fnStatus(0), SModuleState::eStatusFinished);
    EXPECT_EQ(fnStatus(5), SModuleState::eStatusFinished);
}

// A foam analysis by recutting, started with the desktop program's start record: the
// controller asks for the sample to be cut, the link's continue starts the repeat analysis,
// and only then are the reports queued, with both analyses. A compressibility test's
// transmission carries its two volume changes before its cycle count.
namespace
{
// One module alone keeps up with a faster clock.
class FastRemoteOperation : public RemoteOperation
{
protected:
    FastRemoteOperation() : RemoteOperation(50) {}
};
} // namespace

TEST_F(FastRemoteOperation, ARecuttingAnalysisReportsBothRunsOnceTheSampleIsRecut)
{
    m_fnPrepare = [](std::string const& sFolder)
    {
        SSetupOptions options;
        options.SetDefaults();
        options.m_ReportOptions.m_tPrintReport.SetValue(NNamedValues::eYes);
        options.m_ReportOptions.m_tTransmitReport.SetValue(NNamedValues::eYes);
        options.m_ReportOptions.m_tTransmissionFormat.SetValue(NNamedValues::EValue(501));
        (void)options.Save("4175", "1001", 0, CSysRoot(sFolder + "/root"));
        std::filesystem::create_directories(sFolder + "/dev/usb");
        NPcTest::WriteFile(sFolder + "/dev/usb/lp0", "");
    };
    ASSERT_NO_FATAL_FAILURE(Start(1));
    CComInitTypes::SInstConfig config;
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));
    std::string const sLog = m_pInstance->Path("calls.log");
    auto const fnJobs = [&]
    {
        std::vector<std::string> vsFiles;
        for (NPcTest::SRecordedCall const& c : NPcTest::ReadRecordedCalls(sLog))
            if (c.m_vsArgv.size() >= 2 && c.m_vsArgv[c.m_vsArgv.size() - 2].rfind("-P", 0) == 0)
                vsFiles.push_back(c.m_vsArgv[c.m_vsArgv.size() - 2] + " " + c.m_vsArgv.back());
        return vsFiles;
    };

    using S = CComOperTypes::SStartAnalysis;
    S start = StartRecord(1, 5.0f);
    start.Set(S::clNumberOfPurges, 0);
    start.Set(S::culMethod, 2u);
    start.Set(S::culSampleVolumeBy, 1u);
    start.Set(S::cfGeometricVolume, 10.0f);
    start.Set(S::cfCellWallDensity, 1.2f);
    StartAnalysis(0, start);
    CComOperTypes::SOperationState state;
    ASSERT_TRUE(WaitForState([](auto const& s)
                             { return s.GetModule(0).Get(SModuleState::culWaitingForRecut) == 1; },
                             state, 60s))
        << Screen(0);
    EXPECT_TRUE(fnJobs().empty()) << "nothing is queued before the sample is recut";
    Send(3, CComOperTypes::eContinue, {0});
    ASSERT_TRUE(WaitFor([&] { return fnJobs().size() == 2; }, 60s)) << Screen(0);
    std::vector<std::string> const vsJobs = fnJobs();
    ASSERT_EQ(vsJobs[0].rfind("-PPrint ", 0), 0u) << vsJobs[0];
    ASSERT_EQ(vsJobs[1].rfind("-PSerial_Transmission ", 0), 0u) << vsJobs[1];
    std::string const sPrinted = NLinkServerTest::ReadText(vsJobs[0].substr(8));
    std::string const sSent = NLinkServerTest::ReadText(vsJobs[1].substr(22));
    std::string const sHTML = NLinkServerTest::ReadText(
        CHTMLDirectory("4175", "1001", CSysRoot(m_pInstance->Path("root"))).RecentFilePath(0));
    for (std::string const* p : {&sPrinted, &sHTML})
    {
        std::size_t const uiFirst = p->find("Analysis Prior to Recutting");
        std::size_t const uiRepeat = p->find("Repeat Analysis After Recutting");
        ASSERT_NE(uiFirst, std::string::npos) << *p;
        ASSERT_NE(uiRepeat, std::string::npos) << *p;
        EXPECT_LT(p->find("\n   1 ", uiFirst), uiRepeat) << *p;
        EXPECT_NE(p->find("\n   1 ", uiRepeat), std::string::npos) << *p;
        EXPECT_NE(p->find("Open Cell Volume:", uiRepeat), std::string::npos) << *p;
    }
    EXPECT_NE(sSent.find("\"Corr. by recutting\"\r\n"), std::string::npos) << sSent;
    std::size_t const uiTable1 = sSent.find("\r\n\r\n\r\n1, ");
    ASSERT_NE(uiTable1, std::string::npos) << sSent;
    EXPECT_NE(sSent.find("\r\n1\r\n\r\n\r\n\r\n1, ", uiTable1), std::string::npos)
        << "the repeat analysis' count and table: " << sSent;
    ASSERT_TRUE(WaitForState(
        [](auto const& s) {
            return s.GetModule(0).Get(SModuleState::culOperationStatus) ==
                   SModuleState::eStatusFinished;
        },
        state, 30s));
    DoneToIdle(0);
    ASSERT_TRUE(WaitForState(
        [](auto const& s) {
            return s.GetModule(0).Get(SModuleState::culOperationStatus) ==
                   SModuleState::eStatusIdle;
        },
        state, 10s));

    // The compressibility test: two pressures, so two cycles.
    start.Set(S::culMethod, 4u);
    start.Set(S::cfInitialPressure, 10.0f);
    start.Set(S::cfPressureIncrement, 8.0f);
    start.Set(S::cfFinalPressure, 18.0f);
    StartAnalysis(0, start);
    ASSERT_TRUE(WaitFor([&] { return fnJobs().size() == 4; }, 60s)) << Screen(0);
    std::string const sCompressibility = NLinkServerTest::ReadText(fnJobs()[3].substr(22));
    std::size_t const uiMethod = sCompressibility.find("\"Compressibility test\"\r\n");
    ASSERT_NE(uiMethod, std::string::npos) << sCompressibility;
    // After Vgeo: C1, C2, three zeros, then the cycle count.
    std::size_t const uiCount = sCompressibility.find("\r\n10\r\n", uiMethod);
    ASSERT_NE(uiCount, std::string::npos) << sCompressibility;
    std::istringstream is(sCompressibility.substr(uiCount + 6));
    std::vector<std::string> vsLines;
    for (std::string sLine; vsLines.size() < 6 && std::getline(is, sLine);)
        vsLines.push_back(sLine);
    ASSERT_EQ(vsLines.size(), 6u);
    EXPECT_NE(vsLines[0], "0\r");
    EXPECT_EQ(vsLines[2], "0\r");
    EXPECT_EQ(vsLines[3], "0\r");
    EXPECT_EQ(vsLines[4], "0\r");
    EXPECT_EQ(vsLines[5], "2\r");
}

// An analysis with "Print Report?", "Transmit Report?" and "E-mail Report?" set to Yes gives
// one job on each queue and one call of the mailer, whose input is the header, an empty line
// and the run's HTML file. Afterwards, from the keypad: Print and Transmit queue the report
// again, a missing printer is reported and the job spooled all the same, and Escape while
// the job waits cancels it.
TEST_F(FastRemoteOperation, AnAnalysisWithEveryReportOptionPrintsTransmitsAndMailsOnce)
{
    // The keypad, and the serial port that transmissions go to.
    CPseudoTerminal keypad, serial;
    m_fnPrepare = [&](std::string const& sFolder)
    {
        std::string sError;
        if (!keypad.Open(sError) || !keypad.Link(sFolder + "/dev/kpd", sError) ||
            !serial.Open(sError) || !serial.Link(sFolder + "/dev/ttyAM0", sError))
            ADD_FAILURE() << sError;
        SSharedSetup shared;
        SSetupOptions options;
        options.SetDefaults();
        options.Bind(&shared);
        std::strcpy(shared.m_szEMailAddress, "lab@example.org");
        for (TChoice* p :
             {&options.m_ReportOptions.m_tPrintReport, &options.m_ReportOptions.m_tTransmitReport,
              &options.m_ReportOptions.m_tEMailReport})
            p->SetValue(NNamedValues::eYes);
        (void)options.Save("4175", "1001", 0, CSysRoot(sFolder + "/root"));
        std::filesystem::create_directories(sFolder + "/root/etc/ssmtp");
        NPcTest::WriteFile(sFolder + "/root/etc/ssmtp/ssmtp.conf", "mailhub=127.0.0.1\n");
        std::filesystem::create_directories(sFolder + "/dev/usb");
        NPcTest::WriteFile(sFolder + "/dev/usb/lp0", "");
    };
    ASSERT_NO_FATAL_FAILURE(Start(1));
    CComInitTypes::SInstConfig config;
    ASSERT_NO_FATAL_FAILURE(LinkUntilReady(config));
    std::string const sLog = m_pInstance->Path("calls.log");
    auto const fnReports = [&]
    {
        std::vector<NPcTest::SRecordedCall> vCalls;
        for (NPcTest::SRecordedCall const& c : NPcTest::ReadRecordedCalls(sLog))
        {
            std::string const sName = std::filesystem::path(c.m_vsArgv.at(0)).filename();
            if (sName == "lpr" || sName == "sendmail")
                vCalls.push_back(c);
        }
        return vCalls;
    };

    using S = CComOperTypes::SStartAnalysis;
    S start = StartRecord(1, 5.0f);
    start.Set(S::clNumberOfPurges, 0);
    StartAnalysis(0, start);
    ASSERT_TRUE(WaitFor([&] { return fnReports().size() >= 3; }, 60s)) << Screen(0);
    CComOperTypes::SOperationState state;
    ASSERT_TRUE(WaitForState(
        [](auto const& s) {
            return s.GetModule(0).Get(SModuleState::culOperationStatus) ==
                   SModuleState::eStatusFinished;
        },
        state, 30s));
    std::vector<NPcTest::SRecordedCall> const vCalls = fnReports();
    ASSERT_EQ(vCalls.size(), 3u);
    EXPECT_EQ(vCalls[0].m_vsArgv.at(vCalls[0].m_vsArgv.size() - 2), "-PPrint");
    EXPECT_EQ(vCalls[1].m_vsArgv.at(vCalls[1].m_vsArgv.size() - 2), "-PSerial_Transmission");
    ASSERT_EQ(vCalls[2].m_vsArgv.size(), 2u);
    EXPECT_EQ(vCalls[2].m_vsArgv[1], "lab@example.org");
    std::string const sHTML = NLinkServerTest::ReadText(
        CHTMLDirectory("4175", "1001", CSysRoot(m_pInstance->Path("root"))).RecentFilePath(0));
    EXPECT_EQ(sHTML.rfind("<pre>\n", 0), 0u) << sHTML;
    EXPECT_NE(sHTML.find("Density and Volume Report"), std::string::npos) << sHTML;
    EXPECT_EQ(vCalls[2].m_sInput, "From: 4175@instrument.localdomain\nContent-type: text/html\n"
                                  "Subject: 4175 SN: 1001\n\n" +
                                      sHTML + "\n\n");

    // The keypad is read only while no desktop is linked.
    m_Loop = NLinkPeer::CLinkLoop();
    m_pPeer.reset();
    ASSERT_TRUE(WaitFor(
        [&]
        {
            for (STaskUIShared const* p : m_pInstance->m_vpShared)
                if (p->m_sScreenData.m_ubRemote != 0)
                    return false;
            return true;
        }));
    auto const fnKeys = [&](std::string const& sKeys)
    {
        return ::write(keypad.Master(), sKeys.data(), sKeys.size()) ==
               static_cast<ssize_t>(sKeys.size());
    };
    auto const fnQueues = [&]
    {
        std::vector<std::string> vsQueues;
        for (NPcTest::SRecordedCall const& c : fnReports())
            if (c.m_vsArgv.size() >= 2 && c.m_vsArgv.at(0).ends_with("lpr"))
                vsQueues.push_back(c.m_vsArgv[c.m_vsArgv.size() - 2]);
        return vsQueues;
    };
    auto const fnShows = [&](std::string const& sFirst, std::string const& sSecond)
    {
        std::string const sScreen = Screen(0);
        return sScreen.find(sFirst) != std::string::npos &&
               sScreen.find(sSecond) != std::string::npos;
    };

    // Print (A 6), then Transmit (A 3).
    ASSERT_TRUE(fnKeys("A6"));
    ASSERT_TRUE(WaitFor([&] { return fnQueues().size() == 3; })) << Screen(0);
    EXPECT_EQ(fnQueues().back(), "-PPrint");
    ASSERT_TRUE(fnKeys("A3"));
    ASSERT_TRUE(WaitFor([&] { return fnQueues().size() == 4; })) << Screen(0);
    EXPECT_EQ(fnQueues().back(), "-PSerial_Transmission");

    // No printer device: the job is spooled all the same, and the port's error waits among
    // the reports that did not go out.
    std::filesystem::remove(m_pInstance->Path("dev/usb/lp0"));
    // The port's own line stands on the screen for a tenth of a second at this time scale,
    // too short to be sure of seeing it on a loaded machine; the dispatch's tests read it.
    ASSERT_TRUE(fnKeys("A6"));
    ASSERT_TRUE(WaitFor([&] { return fnQueues().size() == 5; })) << Screen(0);
    EXPECT_EQ(fnQueues().back(), "-PPrint");
    ASSERT_TRUE(fnKeys("C"));
    EXPECT_TRUE(WaitFor([&] { return fnShows("PRT_ERR: Timeout,", "failed to respond"); }))
        << Screen(0);
    ASSERT_TRUE(fnKeys("X"));
    EXPECT_TRUE(WaitFor([&] { return !fnShows("PRT_ERR:", "failed to respond"); })) << Screen(0);
}
