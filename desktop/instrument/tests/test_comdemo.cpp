// The demo instrument's channels 1-3 answering the desktop's own endpoints across a reliable
// simulated medium, on the fake clock. Fixed series and the share of the cell that the demo's
// sample fills come from comdemo_ref.py; volumes are worked out as the desktop does, from the
// reply's pressures and the cup's volumes of reply 102.
#include "calcdensora.h"
#include "comdemo.h"
#include "comfe.h"
#include "linkharness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace NLinkTest;

namespace
{
#include "comdemo_ref.inc"

using SAM = CComOperTypes::SOperationAMState;
using SStart = CComOperTypes::SStartAnalysis;
using SCalibration = CComOperTypes::SCalibration;

// Finds a reference reply by name. An unknown name is recorded as a failure and gives empty bytes,
// so the caller's comparison goes on without reading anything invalid.
TBytes Golden(std::string const& sName)
{
    for (NComDemoRef::SReply const& r : NComDemoRef::kReplies)
        if (sName == r.m_pszName)
            return TBytes(r.m_pBytes, r.m_pBytes + r.m_uiSize);
    ADD_FAILURE() << "no golden reply " << sName;
    return {};
}

// A vector reply as the sink saw it, and in its wire form.
struct SSeries
{
    // Stays 0 until a vector reply arrives, then holds 103 to 106 according to the callback that
    // was called.
    int m_iID = 0;
    SVectorReply m_Vectors;
    TBytes m_Wire;
};

// Keeps the replies in order of arrival instead of the last one alone, because a test compares the
// first answer with the second.
class CInitSink : public CComInitFENotify
{
public:
    void RcvInstConfig(CComInitTypes::SInstConfig const& config) override
    {
        m_aConfigs.push_back(config);
    }
    std::vector<CComInitTypes::SInstConfig> m_aConfigs;
};

class CManualSink : public CComManualFENotify
{
public:
    void FullStatus(CComManualTypes::SFullHardwareState const& state) override
    {
        m_State = state;
        ++m_iReplies;
    }
    CComManualTypes::SFullHardwareState m_State;
    int m_iReplies = 0;
};

// Each callback stores its reply over the one before and raises the one shared counter. SRig::Ask
// waits on that counter, so a new callback has to raise it too, or its request will seem to go
// unanswered.
class COperSink : public CComOperFENotify
{
public:
    void RcvOperState(CComOperTypes::SOperationState const& state) override
    {
        m_State = state;
        ++m_iReplies;
    }
    void RcvCalibration(SCalibration const& calibration) override
    {
        m_Calibration = calibration;
        ++m_iReplies;
    }
    // The four vector callbacks have the same parameters, so each adds its own number.
    // SRig::Series compares that number with the one it asked for, and a reply delivered to the
    // wrong callback is noticed.
    void RcvZeroVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                 TWords const& u, TBytes const& b) override
    {
        Series(103, f1, f2, f3, u, b);
    }
    void RcvScaleVolumeReportData(TFloats const& f1, TFloats const& f2, TFloats const& f3,
                                  TWords const& u, TBytes const& b) override
    {
        Series(104, f1, f2, f3, u, b);
    }
    void RcvAnalysisData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                         TBytes const& b) override
    {
        Series(105, f1, f2, f3, u, b);
    }
    void RcvRepeatData(TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                       TBytes const& b) override
    {
        Series(106, f1, f2, f3, u, b);
    }
    void RcvEquilData(std::uint32_t ulCycle, std::uint32_t ulElapsed, std::uint32_t ulKind,
                      TFloats const& readings) override
    {
        m_Equil.m_ulCycle = ulCycle;
        m_Equil.m_ulElapsed = ulElapsed;
        m_Equil.m_ulKind = ulKind;
        m_Equil.m_Readings = readings;
        ++m_iReplies;
    }

    CComOperTypes::SOperationState m_State;
    SCalibration m_Calibration;
    SSeries m_Series;
    SEquilReply m_Equil;
    int m_iReplies = 0;

private:
    void Series(int iID, TFloats const& f1, TFloats const& f2, TFloats const& f3, TWords const& u,
                TBytes const& b)
    {
        m_Series.m_iID = iID;
        m_Series.m_Vectors.m_F1 = f1;
        m_Series.m_Vectors.m_F2 = f2;
        m_Series.m_Vectors.m_F3 = f3;
        m_Series.m_Vectors.m_U = u;
        m_Series.m_Vectors.m_B = b;
        // The vectors are encoded again so that a test can compare a whole reply with golden bytes
        // at once. The buffer gets its full size first, since the writer works on a bare pointer.
        m_Series.m_Wire.assign(SVectorReply::EncodedSize(f1, f2, f3, u, b), 0);
        CWireWriter w(m_Series.m_Wire.data());
        SVectorReply::Encode(w, f1, f2, f3, u, b);
        ++m_iReplies;
    }
};

// The mode decides where the target goes: mode 0 writes it as the equilibration rate, the others
// as the interval time. Start(1, 0, 0.2f, 0) is one cycle by rate to 0.2, while mode 2 runs
// without equilibration and takes a target of 0. In the tests below method 2 adds a second series
// that waits for Continue.
SStart Start(std::int32_t lCycles, std::uint32_t ulMode, float fTarget, std::uint32_t ulMethod,
             std::uint8_t ubCup = 0, bool fExcluded = false)
{
    SStart start;
    start.Set(SStart::culSampleCup, std::uint32_t{ubCup});
    start.Set(SStart::clNumberOfCycles, lCycles);
    start.Set(SStart::culEndByInterval, ulMode);
    start.Set(ulMode == 0 ? SStart::cfEquilibrationRate : SStart::cfIntervalTime, fTarget);
    start.Set(SStart::culUseRunPrecision, fExcluded ? 1u : 0u);
    start.Set(SStart::culMethod, ulMethod);
    return start;
}

// Returns the module's record by value, so it can be taken from a temporary such as the result of
// Poll.
SAM ModuleOf(CComOperTypes::SOperationState const& state, unsigned uiModule)
{
    return state.GetModule(uiModule);
}

// Cell and expansion volume of a cup in a calibration record.
double Cell(SCalibration const& calibration, unsigned uiCup)
{
    // CupBase moves the field to the cup's own block. Blocks are seven words apart: the tests
    // below use word 6 for the cell of cup 0 and word 13 for that of cup 1.
    return calibration.Get(SCalibration::cfCellVolume, SCalibration::CupBase(uiCup));
}
double Expansion(SCalibration const& calibration, unsigned uiCup)
{
    return calibration.Get(SCalibration::cfExpansionVolume, SCalibration::CupBase(uiCup));
}

// The demo's far ends on one side, the desktop's endpoints on the other.
struct SRig
{
    // The initialisers follow the order of the members: the medium exists before either link takes
    // a side of it, and each link exists before the objects built on it.
    explicit SRig(int iModules)
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)), m_Monitor(&m_Link),
          m_FarLink(&m_Medium.Side(1)), m_InitDemo(&m_FarLink, iModules),
          m_ManualDemo(&m_FarLink, iModules), m_OperDemo(&m_FarLink, iModules)
    {
        m_Link.Init();
        // Waits for the link to come up, so a test can send its first request straight after
        // building the rig.
        EXPECT_TRUE(Until([&] { return m_Monitor.m_iLinkUp > 0; }));
    }
    bool Until(std::function<bool()> const& fnDone)
    {
        // The limit of 5000 ms is counted on the fake clock, so a condition that never holds fails
        // the test without five seconds of real waiting.
        return NLinkTest::RunUntil(m_Medium, fnDone, 5000);
    }
    void RunFor(std::uint32_t ulMs) { NLinkTest::RunFor(m_Medium, ulMs); }
    // Sends a request that takes a reply and waits for the reply.
    bool Ask(std::function<bool()> const& fnRequest)
    {
        // The count is taken before the request goes out, so an earlier reply cannot be mistaken
        // for this one. A refused request answers false at once, without waiting.
        int const iBefore = m_Sink.m_iReplies;
        return fnRequest() && Until([&] { return m_Sink.m_iReplies > iBefore; });
    }
    // Asking is not neutral: each operation state request moves the running analyses one step on.
    // Tests therefore count their polls, and an extra Poll shifts all later expectations.
    CComOperTypes::SOperationState Poll()
    {
        EXPECT_TRUE(Ask([&] { return m_Oper.ReqOperState(&m_Sink); }));
        return m_Sink.m_State;
    }
    void Polls(int iCount)
    {
        for (int i = 0; i < iCount; ++i)
            Poll();
    }
    SCalibration Calibration(unsigned char ubModule)
    {
        EXPECT_TRUE(Ask([&] { return m_Oper.ReqCalibration(ubModule, &m_Sink); }));
        return m_Sink.m_Calibration;
    }
    // Asks for one of the four vector replies by number; a number other than 103, 104 or 105 is
    // taken as the repeat series, 106.
    SSeries Series(int iID, unsigned char ubModule)
    {
        EXPECT_TRUE(Ask(
            [&]
            {
                switch (iID)
                {
                case 103:
                    return m_Oper.ReqZeroVolumeReportData(ubModule, 0, &m_Sink);
                case 104:
                    return m_Oper.ReqScaleVolumeReportData(ubModule, 0, &m_Sink);
                case 105:
                    return m_Oper.ReqAnalysisData(ubModule, &m_Sink);
                default:
                    return m_Oper.ReqRepeatData(ubModule, &m_Sink);
                }
            }));
        // The sink keeps the last series it got, so this check also fails when an older one of
        // another kind is still there.
        EXPECT_EQ(m_Sink.m_Series.m_iID, iID);
        return m_Sink.m_Series;
    }
    // Waits until the far end has taken a request that the operation state shows.
    void Arrive(std::function<bool(CComOperTypes::SOperationState const&)> const& fnSeen)
    {
        // Looks straight at the demo's state instead of polling over the link, so waiting for a
        // request to arrive does not advance an analysis.
        EXPECT_TRUE(Until([&] { return fnSeen(m_OperDemo.GetState()); }));
    }

    CFakeClock m_Clock;
    CSimMedium m_Medium;
    CCommDataLink m_Link;
    CRecordingMonitor m_Monitor;
    CComInitFE m_Init{&m_Link};
    CComManualFE m_Manual{&m_Link};
    CComOperFE m_Oper{&m_Link};
    CCommDataLink m_FarLink;
    CComInitDemo m_InitDemo;
    CComManualDemo m_ManualDemo;
    CComOperDemo m_OperDemo;
    // One sink serves all requests made through the operation endpoint, so a result has to be
    // copied or checked before the next request overwrites it.
    COperSink m_Sink;
};

// Volumes of the series' cycles as the desktop works them out for a cup of a module.
std::vector<double> Volumes(SSeries const& series, SCalibration const& calibration, unsigned uiCup,
                            bool fReversed)
{
    // The core takes the cup's two volumes from the calibration passed in. This must be the record
    // that was in force when the series was answered, or the volumes come out for another cell.
    CCalcDensoraCore const core(Cell(calibration, uiCup), Expansion(calibration, uiCup), fReversed,
                                0, 0);
    std::vector<double> adVolumes;
    // F2 is indexed by the size of F1, so both vectors must have one entry per cycle.
    for (std::uint32_t k = 0; k < series.m_Vectors.m_F1.Size(); ++k)
        adVolumes.push_back(core.Volume(series.m_Vectors.m_F1[k], series.m_Vectors.m_F2[k]));
    return adVolumes;
}

bool IsReversed(CComInitTypes::SInstConfig const& config, unsigned uiModule)
{
    return config.GetModule(uiModule).Get(CComInitTypes::SInstModule::culReversedPlumbing) != 0;
}

CComInitTypes::SInstConfig Config(SRig& t)
{
    CInitSink sink;
    EXPECT_TRUE(t.m_Init.ReqInstConfig(&sink));
    EXPECT_TRUE(t.Until([&] { return !sink.m_aConfigs.empty(); }));
    // With no reply the failure is already recorded above, and an empty record is returned because
    // back() on an empty vector is not allowed.
    return sink.m_aConfigs.empty() ? CComInitTypes::SInstConfig{} : sink.m_aConfigs.back();
}
} // namespace

TEST(DemoInstrument, ConfigurationIsReadyOnTheSecondAsk)
{
    SRig t(2);
    CInitSink sink;
    // Both requests go out without a wait between them. The answers come back in order, the first
    // with status 0 and the second with status 1.
    ASSERT_TRUE(t.m_Init.ReqInstConfig(&sink));
    ASSERT_TRUE(t.m_Init.ReqInstConfig(&sink));
    ASSERT_TRUE(t.Until([&] { return sink.m_aConfigs.size() == 2; }));
    using SInstModule = CComInitTypes::SInstModule;
    using SInstConfig = CComInitTypes::SInstConfig;
    EXPECT_EQ(sink.m_aConfigs[0].Get(SInstConfig::culStatus), 0u);
    EXPECT_EQ(sink.m_aConfigs[1].Get(SInstConfig::culStatus), 1u);
    SInstConfig const& config = sink.m_aConfigs[1];
    EXPECT_EQ(config.Get(SInstConfig::culModuleCount), 2u);
    struct SCase
    {
        char const* m_pszName;
        std::uint32_t m_ulVolume, m_ulReversed;
    };
    // The third row lies beyond the module count of 2 and must read as blank: empty strings and
    // zero values.
    SCase const aCases[] = {{"Demo1", 10, 0}, {"Demo2", 2000, 1}, {"", 0, 0}};
    for (unsigned ui = 0; ui < std::size(aCases); ++ui)
    {
        SCOPED_TRACE(ui);
        SInstModule const module = config.GetModule(ui);
        EXPECT_EQ(module.GetSerialNumber(), aCases[ui].m_pszName);
        EXPECT_EQ(module.GetVersion(), ui < 2 ? "Demo 1.0" : "");
        EXPECT_EQ(module.Get(SInstModule::culChamberVolume), aCases[ui].m_ulVolume);
        EXPECT_EQ(module.Get(SInstModule::culReversedPlumbing), aCases[ui].m_ulReversed);
    }
}

TEST(DemoInstrument, SixModuleKinds)
{
    SRig t(6);
    // A single ask is enough here: the module rows are already filled in the first answer, and
    // this test does not look at the status.
    CComInitTypes::SInstConfig const config = Config(t);
    using SInstModule = CComInitTypes::SInstModule;
    struct SCase
    {
        // The last three numbers are compared below with temperature control, reversed plumbing
        // and high pressure, in that order.
        std::uint32_t m_ulVolume, m_ul44, m_ul48, m_ul52;
    };
    // The third and fourth modules share a volume of 100 and differ only in the high-pressure
    // flag, so volume alone does not identify a module kind.
    SCase const aCases[] = {{10, 0, 0, 0},  {2000, 0, 1, 0}, {100, 0, 0, 0},
                            {100, 0, 0, 1}, {1, 0, 1, 0},    {350, 0, 0, 0}};
    EXPECT_EQ(config.Get(CComInitTypes::SInstConfig::culModuleCount), 6u);
    for (unsigned ui = 0; ui < 6; ++ui)
    {
        SCOPED_TRACE(ui);
        SInstModule const module = config.GetModule(ui);
        EXPECT_EQ(module.GetSerialNumber(), "Demo" + std::to_string(ui + 1));
        EXPECT_EQ(module.Get(SInstModule::culChamberVolume), aCases[ui].m_ulVolume);
        EXPECT_EQ(module.Get(SInstModule::culTemperatureControl), aCases[ui].m_ul44);
        EXPECT_EQ(module.Get(SInstModule::culReversedPlumbing), aCases[ui].m_ul48);
        EXPECT_EQ(module.Get(SInstModule::culHighPressure), aCases[ui].m_ul52);
    }
}

TEST(DemoInstrument, ValvesChangeTheReadingsOfTheirModuleOnly)
{
    SRig t(2);
    CManualSink sink;
    // Per step: module 0 then module 1, open valves as bits, pressure, temperature.
    struct SModuleState
    {
        unsigned m_uiValves;
        float m_fPressure, m_fTemperature;
    };
    struct SCase
    {
        char const* m_pszName;
        std::function<void()> m_fnRequest;
        SModuleState m_aModules[2];
    };
    // The steps build on each other on one rig, so each row shows the whole state after all steps
    // so far. Closing valve 1 turns 0xF into 0xD; opening a valve gives 12.8 and 35, closing one
    // gives 18.5 and 28, and closing all leaves the readings alone. Ignored requests repeat the
    // row before.
    std::vector<SCase> const aCases = {
        {"fresh", [] {}, {{0xF, 14.5f, 32.0f}, {0xF, 14.5f, 32.0f}}},
        {"open 2 on 0",
         [&] { t.m_Manual.ReqOpenValve(2, 0); },
         {{0xF, 12.8f, 35.0f}, {0xF, 14.5f, 32.0f}}},
        {"close 1 on 1",
         [&] { t.m_Manual.ReqCloseValve(1, 1); },
         {{0xF, 12.8f, 35.0f}, {0xD, 18.5f, 28.0f}}},
        {"close all on 0",
         [&] { t.m_ManualDemo.ReqCloseAllValves(0); },
         {{0x0, 12.8f, 35.0f}, {0xD, 18.5f, 28.0f}}},
        {"open 3 on 0",
         [&] { t.m_Manual.ReqOpenValve(3, 0); },
         {{0x8, 12.8f, 35.0f}, {0xD, 18.5f, 28.0f}}},
        {"valve 4 ignored",
         [&] { t.m_Manual.ReqOpenValve(4, 1); },
         {{0x8, 12.8f, 35.0f}, {0xD, 18.5f, 28.0f}}},
        {"module 6 ignored",
         [&] { t.m_Manual.ReqCloseValve(0, 6); },
         {{0x8, 12.8f, 35.0f}, {0xD, 18.5f, 28.0f}}},
        {"module 255 ignored",
         [&] { t.m_ManualDemo.ReqCloseAllValves(255); },
         {{0x8, 12.8f, 35.0f}, {0xD, 18.5f, 28.0f}}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        c.m_fnRequest();
        int const iBefore = sink.m_iReplies;
        // The status request follows the valve request over the same reliable link, so its answer
        // already includes the change.
        ASSERT_TRUE(t.m_Manual.ReqFullStatus(&sink));
        ASSERT_TRUE(t.Until([&] { return sink.m_iReplies > iBefore; }));
        EXPECT_EQ(sink.m_State.Get(CComManualTypes::SFullHardwareState::culModuleCount), 2u);
        for (unsigned uiModule = 0; uiModule < 2; ++uiModule)
        {
            SCOPED_TRACE(uiModule);
            CComManualTypes::SHardwareModule const module = sink.m_State.GetModule(uiModule);
            unsigned uiValves = 0;
            // Packs the four valves into bits, valve 0 lowest; with valve 1 closed the result is 1
            // + 4 + 8 = 0xD.
            for (unsigned uiValve = 0; uiValve < 4; ++uiValve)
                uiValves |= module.IsValveOpen(uiValve) ? 1u << uiValve : 0u;
            EXPECT_EQ(uiValves, c.m_aModules[uiModule].m_uiValves);
            EXPECT_EQ(module.Get(module.cfPressure), c.m_aModules[uiModule].m_fPressure);
            EXPECT_EQ(module.Get(module.cfTemperature), c.m_aModules[uiModule].m_fTemperature);
        }
    }
}

TEST(DemoInstrument, AnalysesEquilibrateAndCountCyclesOnPolls)
{
    struct SPoll
    {
        std::uint32_t m_ulMode; // +44
        float m_fValue;         // +48
        std::uint32_t m_ulCycle, m_ulStatus;
    };
    struct SCase
    {
        char const* m_pszName;
        SStart m_Start;
        std::vector<SPoll> m_aPolls;
    };
    // With interval target 3 the value counts 1, 2, 3 and the fourth poll completes the cycle, so
    // two cycles take eight polls; the ninth shows that a finished analysis stays as it is. By
    // rate the value halves, 0.5, 0.25, 0.125, and the poll after it has fallen below 0.2
    // completes the cycle. Without equilibration each poll is a cycle.
    std::vector<SCase> const aCases = {
        {"by interval, target 3, 2 cycles",
         Start(2, 1, 3.0f, 0),
         {{1, 1, 0, 1},
          {1, 2, 0, 1},
          {1, 3, 0, 1},
          {2, 0, 1, 1},
          {1, 1, 1, 1},
          {1, 2, 1, 1},
          {1, 3, 1, 1},
          {2, 0, 2, 2},
          {2, 0, 2, 2}}},
        {"by rate, target 0.2, 1 cycle",
         Start(1, 0, 0.2f, 0),
         {{0, 0.5f, 0, 1}, {0, 0.25f, 0, 1}, {0, 0.125f, 0, 1}, {2, 1, 1, 2}}},
        {"no equilibration, 3 cycles",
         Start(3, 2, 0, 0),
         {{2, 0, 1, 1}, {2, 0, 2, 1}, {2, 0, 3, 2}}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Each case gets a new rig, so its polls are counted from an idle instrument.
        SRig t(2);
        ASSERT_TRUE(t.m_Oper.StartAnalysis(c.m_Start, 1));
        for (std::size_t ui = 0; ui < c.m_aPolls.size(); ++ui)
        {
            SCOPED_TRACE(ui + 1);
            CComOperTypes::SOperationState const state = t.Poll();
            SAM const module = ModuleOf(state, 1);
            SPoll const& p = c.m_aPolls[ui];
            EXPECT_EQ(module.Get(SAM::culEquilibrationMode), p.m_ulMode);
            EXPECT_EQ(module.Get(SAM::cfEquilibrationValue), p.m_fValue);
            EXPECT_EQ(module.Get(SAM::culProgressCurrent), p.m_ulCycle);
            EXPECT_EQ(module.Get(SAM::culOperationStatus), p.m_ulStatus);
            // The other module was not started and stays idle.
            EXPECT_EQ(ModuleOf(state, 0).Get(SAM::culOperationStatus), SAM::eStatusIdle);
            EXPECT_EQ(ModuleOf(state, 0).Get(SAM::culElapsedTime), 0u);
        }
    }
}

TEST(DemoInstrument, SecondSeriesWaitsForContinueOnTheWaitingModuleOnly)
{
    SRig t(2);
    // Module 0 runs two series of two cycles, module 1 a single series of six. Module 1 advances
    // on each of the six polls, which shows that the waiting of module 0 does not hold it up.
    ASSERT_TRUE(t.m_Oper.StartAnalysis(Start(2, 2, 0, 2), 0));
    ASSERT_TRUE(t.m_Oper.StartAnalysis(Start(6, 2, 0, 0), 1));
    // Per poll: module 0's cycle, repeat points, waiting flag, status; module 1's cycle.
    struct SStep
    {
        char const* m_pszName;
        std::function<void()> m_fnBefore;
        std::uint32_t m_ulCycle0, m_ulRepeat0, m_ulWaiting0, m_ulStatus0, m_ulCycle1;
    };
    // After two cycles module 0 sets its waiting flag and stays at cycle 2. A Continue sent to
    // module 1 changes nothing there; the one sent to module 0 clears the flag and restarts the
    // cycle count at 1, with the repeat points counting alongside.
    std::vector<SStep> const aSteps = {
        {"cycle 1", [] {}, 1, 0, 0, 1, 1},
        {"first series done", [] {}, 2, 0, 1, 1, 2},
        {"module 0 waits", [] {}, 2, 0, 1, 1, 3},
        {"Continue on a one-series module", [&] { t.m_Oper.Continue(1); }, 2, 0, 1, 1, 4},
        {"Continue", [&] { t.m_Oper.Continue(0); }, 1, 1, 0, 1, 5},
        {"second series done", [] {}, 2, 2, 0, 2, 6},
    };
    for (SStep const& s : aSteps)
    {
        SCOPED_TRACE(s.m_pszName);
        // Continue is sent ahead of the poll on the same link, so that very poll already counts
        // the first cycle of the second series.
        s.m_fnBefore();
        CComOperTypes::SOperationState const state = t.Poll();
        SAM const m0 = ModuleOf(state, 0), m1 = ModuleOf(state, 1);
        EXPECT_EQ(m0.Get(SAM::culProgressCurrent), s.m_ulCycle0);
        EXPECT_EQ(m0.Get(SAM::culRepeatDataPoints), s.m_ulRepeat0);
        EXPECT_EQ(m0.Get(SAM::culWaitingForRecut), s.m_ulWaiting0);
        EXPECT_EQ(m0.Get(SAM::culOperationStatus), s.m_ulStatus0);
        EXPECT_EQ(m1.Get(SAM::culProgressCurrent), s.m_ulCycle1);
    }
    // Reads the state kept from the last step; another poll is not needed.
    EXPECT_EQ(ModuleOf(t.m_Sink.m_State, 1).Get(SAM::culOperationStatus), SAM::eStatusFinished);
    EXPECT_EQ(t.Series(106, 0).m_Vectors.m_F1.Size(), 2u);
}

TEST(DemoInstrument, TimedOperationCompletesOnTheFifthSecond)
{
    SRig t(2);
    // Both records are read before the operation starts, so that the end of the test can show what
    // changed on module 1 and that module 0 kept its own.
    SCalibration const other = t.Calibration(0);
    SCalibration const before = t.Calibration(1);
    ASSERT_TRUE(t.m_Oper.ZeroPressureGauge(1));
    // Waits until the demo has begun, so the one-second runs below are measured from the start of
    // the operation and not from the sending of the request.
    t.Arrive([](auto const& s)
             { return ModuleOf(s, 1).Get(SAM::culOperationKind) == SAM::eKindZeroPressure; });
    // After each second: step, stage, elapsed, waiting, kind, status.
    struct SSecond
    {
        std::uint32_t m_ulStep, m_ulStage, m_ulElapsed, m_ulWaiting, m_ulKind, m_ulStatus;
    };
    // The step climbs to 3 and stays there, and the stage turns to 3 in the fourth second. In the
    // fifth, waiting drops to 0, the kind goes from 4 to 5 and the status from 1 to 2. The sixth
    // row equals the fifth, so the elapsed time stops at 5.
    SSecond const aSeconds[] = {
        {1, 0, 1, 1, 4, 1}, {2, 0, 2, 1, 4, 1}, {3, 0, 3, 1, 4, 1},
        {3, 3, 4, 1, 4, 1}, {3, 3, 5, 0, 5, 2}, {3, 3, 5, 0, 5, 2},
    };
    for (std::size_t ui = 0; ui < std::size(aSeconds); ++ui)
    {
        SCOPED_TRACE(ui + 1);
        t.RunFor(1000);
        SAM const module = ModuleOf(t.m_OperDemo.GetState(), 1);
        SSecond const& s = aSeconds[ui];
        EXPECT_EQ(module.Get(SAM::culStep), s.m_ulStep);
        EXPECT_EQ(module.Get(SAM::culStage), s.m_ulStage);
        EXPECT_EQ(module.Get(SAM::culElapsedTime), s.m_ulElapsed);
        EXPECT_EQ(module.Get(SAM::culWaiting), s.m_ulWaiting);
        EXPECT_EQ(module.Get(SAM::culOperationKind), s.m_ulKind);
        EXPECT_EQ(module.Get(SAM::culOperationStatus), s.m_ulStatus);
    }
    SCalibration const after = t.Calibration(1);
    // The completed zeroing adds 1 to the pressure offset and 1 to the cell volume of cup 0, and
    // leaves the expansion volume as it was.
    EXPECT_EQ(after.Get(SCalibration::cfPressureOffset),
              before.Get(SCalibration::cfPressureOffset) + 1.0f);
    EXPECT_EQ(Cell(after, 0), Cell(before, 0) + 1.0f);
    EXPECT_EQ(Expansion(after, 0), Expansion(before, 0));
    EXPECT_EQ(t.Calibration(0), other);
}

TEST(DemoInstrument, ModulesTimeTheirOwnOperations)
{
    SRig t(2);
    ASSERT_TRUE(t.m_Oper.ZeroPressureGauge(0));
    // A gap of half a second past a whole one keeps the two modules' seconds apart, so a timer
    // shared by both would show in the checks below.
    t.RunFor(2500);
    ASSERT_TRUE(t.m_Oper.CalibrateVolumeOffset(Start(3, 2, 0, 0), 1, 0));
    t.Arrive([](auto const& s)
             { return ModuleOf(s, 1).Get(SAM::culOperationKind) == SAM::eKindZeroVolume; });
    struct SAt
    {
        std::uint32_t m_ulMs;
        std::uint32_t m_ulStatus0, m_ulStatus1;
    };
    // Module 0 started 2.5 s before module 1; each finishes five seconds after its own start.
    SAt const aTimes[] = {{2300, 1, 1}, {300, 2, 1}, {2300, 2, 1}, {200, 2, 2}};
    // The runs add up to 2300, 2600, 4900 and 5100 ms for module 1, and to about 4800, 5100, 7400
    // and 7600 ms for module 0. Each end is thus checked shortly before and after five seconds,
    // with some 100 ms left for the requests to cross the medium.
    for (SAt const& at : aTimes)
    {
        t.RunFor(at.m_ulMs);
        CComOperTypes::SOperationState const& state = t.m_OperDemo.GetState();
        EXPECT_EQ(ModuleOf(state, 0).Get(SAM::culOperationStatus), at.m_ulStatus0);
        EXPECT_EQ(ModuleOf(state, 1).Get(SAM::culOperationStatus), at.m_ulStatus1);
    }
    EXPECT_EQ(ModuleOf(t.m_OperDemo.GetState(), 1).Get(SAM::culOperationKind), SAM::eKindIdle);
}

TEST(DemoInstrument, CancelStopsATimedOperationAndDoneToIdleClearsIt)
{
    SRig t(1);
    ASSERT_TRUE(t.m_Oper.ZeroPressureGauge(0));
    // One full second passes before the cancel, which is why the elapsed time below has to be 1.
    t.RunFor(1500);
    ASSERT_TRUE(t.m_Oper.Cancel(0));
    // Runs longer than the whole operation would have taken. An elapsed time still at 1 proves
    // that the timer was stopped and not merely hidden by the status.
    t.RunFor(5000);
    SAM module = ModuleOf(t.m_OperDemo.GetState(), 0);
    EXPECT_EQ(module.Get(SAM::culOperationKind), SAM::eKindIdle);
    EXPECT_EQ(module.Get(SAM::culOperationStatus), SAM::eStatusCancelled);
    EXPECT_EQ(module.Get(SAM::culElapsedTime), 1u);
    ASSERT_TRUE(t.m_Oper.DoneToIdle(0));
    // The cancelled status stays until DoneToIdle has arrived. The poll follows that request on
    // the link, so its answer shows the cleared module.
    module = ModuleOf(t.Poll(), 0);
    EXPECT_EQ(module.Get(SAM::culOperationStatus), SAM::eStatusIdle);
    EXPECT_EQ(module.Get(SAM::culProgressValid), 0u);
}

TEST(DemoInstrument, FreshModulesSendTheFixedSeries)
{
    SRig t(6);
    for (unsigned m = 0; m < 6; ++m)
    {
        // Even modules ask for excluded points and odd ones do not, so one run covers both golden
        // variants. The second loop has to use the same rule.
        bool const fExcluded = m % 2 == 0;
        SCOPED_TRACE(m);
        ASSERT_TRUE(t.m_Oper.StartAnalysis(Start(NComDemoRef::kCycles, 2, 0, 0, 0, fExcluded),
                                           static_cast<unsigned char>(m)));
    }
    // One poll advances all running modules, so kCycles polls finish all six analyses together.
    t.Polls(NComDemoRef::kCycles);
    for (unsigned m = 0; m < 6; ++m)
    {
        SCOPED_TRACE(m);
        bool const fExcluded = m % 2 == 0;
        unsigned char const ub = static_cast<unsigned char>(m);
        EXPECT_EQ(ModuleOf(t.m_Sink.m_State, m).Get(SAM::culOperationStatus), SAM::eStatusFinished);
        // The same golden bytes serve all six modules: with cup 0 as built, the series does not
        // depend on the module's volume. The flag for excluded points changes replies 105 and 103
        // but not the repeat series.
        EXPECT_EQ(t.Series(105, ub).m_Wire, Golden(fExcluded ? "analysisExcluded" : "analysis"));
        EXPECT_EQ(t.Series(106, ub).m_Wire, Golden("repeat"));
        EXPECT_EQ(t.Series(103, ub).m_Wire,
                  Golden(fExcluded ? "zeroVolumeExcluded" : "zeroVolume"));
    }
}

TEST(DemoInstrument, FixedSeriesValues)
{
    SRig t(1);
    ASSERT_TRUE(t.m_Oper.StartAnalysis(Start(3, 2, 0, 0, 0, true), 0));
    t.Polls(3);
    SSeries const analysis = t.Series(105, 0);
    ASSERT_EQ(analysis.m_Vectors.m_F1.Size(), 3u);
    // The pressures swing around 19.5 by 0.01 / 1.1^k with alternating sign: 19.51, then about
    // 19.4909, then about 19.5083.
    float const afP1[] = {19.51f, static_cast<float>(19.5 - 0.01 / 1.1),
                          static_cast<float>(19.5 + 0.01 / 1.21)};
    for (unsigned k = 0; k < 3; ++k)
    {
        EXPECT_EQ(analysis.m_Vectors.m_F1[k], afP1[k]);
        // Cycles are 20 seconds apart, so the three entries are 0, 20 and 40.
        EXPECT_EQ(analysis.m_Vectors.m_U[k], 20 * k);
        EXPECT_EQ(analysis.m_Vectors.m_B[k], 0); // fewer than six cycles: none marked
    }
    SSeries const zero = t.Series(103, 0);
    ASSERT_EQ(zero.m_Vectors.m_F1.Size(), 10u);
    float const afZero[] = {14.07f, 14.056f, 14.042f, 14.028f, 14.014f, 14.0f};
    for (unsigned k = 0; k < 10; ++k)
    {
        SCOPED_TRACE(k);
        // The value falls from 14.07 in steps of 0.014 and reaches 14.0 at the sixth entry; min(k,
        // 5) repeats that value for the other four. The five entries before it are the marked
        // ones.
        EXPECT_FLOAT_EQ(zero.m_Vectors.m_F1[k], afZero[std::min(k, 5u)]);
        EXPECT_EQ(zero.m_Vectors.m_B[k], k < 5 ? 1 : 0);
    }
    // Equilibration readings: cycle, its second, kind and the decaying readings.
    struct SCase
    {
        bool m_fP1;
        std::uint32_t m_ulCycle, m_ulCount;
        double m_dBase, m_dRate;
    };
    // The base follows the same alternating series, with 1.1^3 = 1.331 for cycle 3 and 1.1^2 =
    // 1.21 for cycle 2. The second pressure swings the other way around 8, so an even cycle is
    // below its base there.
    SCase const aCases[] = {{true, 3, 1000, 19.5 - 0.01 / 1.331, 0.2},
                            {false, 2, 2000, 8 - 0.01 / 1.21, 0.3}};
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_ulCycle);
        ASSERT_TRUE(t.Ask(
            [&]
            {
                return c.m_fP1 ? t.m_Oper.ReqP1EquilData(c.m_ulCycle, 0, &t.m_Sink)
                               : t.m_Oper.ReqP2EquilData(c.m_ulCycle, 0, &t.m_Sink);
            }));
        SEquilReply const& e = t.m_Sink.m_Equil;
        EXPECT_EQ(e.m_ulCycle, c.m_ulCycle);
        EXPECT_EQ(e.m_ulElapsed, 20 * c.m_ulCycle);
        EXPECT_EQ(e.m_ulKind, c.m_fP1 ? 1u : 2u);
        ASSERT_EQ(e.m_Readings.Size(), c.m_ulCount);
        // The first reading is the base plus 1, about 20.4925 for cycle 3, and the excess decays
        // with the rate given. The last index is included to show that the decay runs on to the
        // end of the reply.
        for (std::uint32_t ui : {0u, 1u, 10u, c.m_ulCount - 1})
            EXPECT_EQ(e.m_Readings[ui], static_cast<float>(c.m_dBase + std::exp(-c.m_dRate * ui)));
    }
}

TEST(DemoInstrument, CycleVolumesFollowTheCupsCalibration)
{
    SRig t(6);
    CComInitTypes::SInstConfig const config = Config(t);
    for (unsigned uiCup : {1u, 2u})
    {
        for (unsigned m = 0; m < 6; ++m)
        {
            // The module with a nominal volume of 1 is not run with cup 2. The checking loop must
            // skip it in the same way, or it would compare the series left from cup 1 with the
            // volumes of cup 2.
            if (uiCup == 2 && CComInitDemo::NominalVolume(m) == 1)
                continue;
            ASSERT_TRUE(t.m_Oper.StartAnalysis(
                Start(NComDemoRef::kCycles, 2, 0, 0, static_cast<std::uint8_t>(uiCup)),
                static_cast<unsigned char>(m)));
        }
        t.Polls(NComDemoRef::kCycles);
        for (unsigned m = 0; m < 6; ++m)
        {
            if (uiCup == 2 && CComInitDemo::NominalVolume(m) == 1)
                continue;
            SCOPED_TRACE("module " + std::to_string(m) + " cup " + std::to_string(uiCup));
            unsigned char const ub = static_cast<unsigned char>(m);
            SCalibration const calibration = t.Calibration(ub);
            double const dCell = Cell(calibration, uiCup);
            struct SKind
            {
                int m_iID;
                double const* m_pdFraction;
            };
            for (SKind const& kind : {SKind{105, NComDemoRef::kAnalysisFraction[m]},
                                      SKind{106, NComDemoRef::kRepeatFraction[m]}})
            {
                SCOPED_TRACE(kind.m_iID);
                SSeries const series = t.Series(kind.m_iID, ub);
                std::vector<double> const adVolumes =
                    Volumes(series, calibration, uiCup, IsReversed(config, m));
                // Stops the test when the count is wrong, because the loop below reads the
                // reference fractions with the same index.
                ASSERT_EQ(adVolumes.size(), NComDemoRef::kCycles);
                for (unsigned k = 0; k < adVolumes.size(); ++k)
                {
                    SCOPED_TRACE(k);
                    // The reference gives the share of the cell that the sample fills, so the
                    // expected volume scales with the cup. The tolerance is a millionth of the
                    // cell, which leaves room for pressures sent as floats.
                    EXPECT_NEAR(adVolumes[k], kind.m_pdFraction[k] * dCell, 1e-6 * dCell);
                    EXPECT_GT(adVolumes[k], 0);
                    EXPECT_LT(adVolumes[k], dCell);
                }
                if (kind.m_iID == 105)
                {
                    auto const [itMin, itMax] =
                        std::minmax_element(adVolumes.begin(), adVolumes.end());
                    // The volumes of one analysis may spread by at most 2.5 % of the smallest;
                    // with a smallest volume of 4 the largest may be 4.1. The repeat series is not
                    // held to this.
                    EXPECT_LE(*itMax - *itMin, 0.025 * *itMin);
                }
            }
            // The equilibration readings do not follow the calibration.
            ASSERT_TRUE(t.Ask([&] { return t.m_Oper.ReqP1EquilData(2, ub, &t.m_Sink); }));
            // For cycle 2 the first reading is 19.5 + 0.01 / 1.21 + 1, about 20.5083, for each
            // module and cup.
            EXPECT_EQ(t.m_Sink.m_Equil.m_Readings[0], static_cast<float>(19.5 + 0.01 / 1.21 + 1));
        }
    }
}

TEST(DemoInstrument, CalibratedCupsGiveZeroAndTheReferenceVolume)
{
    SRig t(6);
    CComInitTypes::SInstConfig const config = Config(t);
    SStart const start = Start(3, 2, 0, 0, 0, true);
    for (unsigned uiCup = 0; uiCup < 3; ++uiCup)
    {
        SCOPED_TRACE(uiCup);
        unsigned char const ubCup = static_cast<unsigned char>(uiCup);
        for (unsigned m = 0; m < 6; ++m)
            ASSERT_TRUE(
                t.m_Oper.CalibrateVolumeOffset(start, static_cast<unsigned char>(m), ubCup));
        // The operations take five seconds and the extra 100 ms cover the way of the requests
        // across the medium. All six modules run at the same time.
        t.RunFor(5100);
        for (unsigned m = 0; m < 6; ++m)
        {
            SCOPED_TRACE(m);
            unsigned char const ub = static_cast<unsigned char>(m);
            // Read again after the operation, which may have changed the record; the volumes are
            // worked out with the values now in force.
            SCalibration const calibration = t.Calibration(ub);
            double const dCell = Cell(calibration, uiCup);
            std::vector<double> const adVolumes =
                Volumes(t.Series(103, ub), calibration, uiCup, IsReversed(config, m));
            ASSERT_EQ(adVolumes.size(), 10u);
            // An empty calibrated cup must come out as zero in all ten entries, within a millionth
            // of its cell.
            for (double dVolume : adVolumes)
                EXPECT_NEAR(dVolume, 0, 1e-6 * dCell);
        }
        // A reference volume inside the cell, then one beyond it (the sample's share then).
        for (double dShare : {0.4, 3.0})
        {
            SCOPED_TRACE(dShare);
            std::vector<float> afReference;
            for (unsigned m = 0; m < 6; ++m)
            {
                unsigned char const ub = static_cast<unsigned char>(m);
                // The reference is rounded to float here and kept, since the demo stores a float
                // and the check below asks for exact equality.
                afReference.push_back(static_cast<float>(dShare * Cell(t.Calibration(ub), uiCup)));
                ASSERT_TRUE(t.m_Oper.CalibrateVolumeScale(start, afReference.back(), ub, ubCup));
            }
            t.RunFor(5100);
            for (unsigned m = 0; m < 6; ++m)
            {
                SCOPED_TRACE(m);
                unsigned char const ub = static_cast<unsigned char>(m);
                SCalibration const calibration = t.Calibration(ub);
                double const dCell = Cell(calibration, uiCup);
                // The reference volume of a cup lies at word 10 + 7 * cup, so at byte 40, 68 or 96
                // for cups 0, 1 and 2.
                ASSERT_EQ(calibration.Get(TWireField<float>{4 * (10 + 7 * uiCup)}), afReference[m]);
                // Makes sure that the cell after the calibration is still on the intended side of
                // the reference, as the expected volume below depends on that comparison.
                EXPECT_EQ(afReference[m] < dCell, dShare < 1);
                std::vector<double> const adVolumes =
                    Volumes(t.Series(104, ub), calibration, uiCup, IsReversed(config, m));
                ASSERT_EQ(adVolumes.size(), 10u);
                // A reference that fits the cell has to come back as the measured volume. For a
                // cell of 10, a share of 0.4 gives 4; a share of 3 asks for 30, which cannot fit,
                // so the sample's usual fraction of the cell is expected instead.
                for (unsigned k = 0; k < adVolumes.size(); ++k)
                    EXPECT_NEAR(adVolumes[k],
                                afReference[m] < dCell
                                    ? afReference[m]
                                    : NComDemoRef::kAnalysisFraction[m][k] * dCell,
                                1e-6 * dCell);
            }
        }
    }
}

TEST(DemoInstrument, CupsWithoutRoomKeepTheFixedSeries)
{
    struct SCase
    {
        char const* m_pszName;
        std::uint8_t m_ubCup;
        unsigned m_uiWord; // set through SendCalibration; 0 leaves the record alone
        float m_fValue;
        bool m_fFixed;
    };
    // Words 6 and 8 are the cell and expansion volume of cup 0; 13 is the cell of cup 1 and 22 = 8
    // + 2 * 7 the expansion of cup 2. Sending back 10.1, the value cup 0 was built with, still
    // counts as unchanged, while a moved value makes the series follow the cup. A zero cell or
    // negative expansion falls back to the fixed series.
    SCase const aCases[] = {
        {"fresh cup 0", 0, 0, 0, true},
        {"cup 0 with its construction volumes sent back", 0, 6, 10.1f, true},
        {"cup 0 cell moved", 0, 6, 12.0f, false},
        {"cup 0 expansion moved", 0, 8, 4.0f, false},
        {"cup 1", 1, 0, 0, false},
        {"cup 1 with no cell", 1, 13, 0.0f, true},
        {"cup 2 with a negative expansion", 2, 22, -1.0f, true},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SRig t(1);
        if (c.m_uiWord)
        {
            // The record is read, changed in one word and sent back whole, so the other words keep
            // the demo's own values.
            SCalibration calibration = t.Calibration(0);
            calibration.Set(TWireField<float>{4 * c.m_uiWord}, c.m_fValue);
            ASSERT_TRUE(t.m_Oper.SendCalibration(calibration, 0));
        }
        ASSERT_TRUE(t.m_Oper.StartAnalysis(Start(NComDemoRef::kCycles, 2, 0, 0, c.m_ubCup), 0));
        t.Polls(NComDemoRef::kCycles);
        // Compares two truth values, so a case fails both when a fixed series differs from the
        // golden bytes and when a calibrated one still equals them.
        EXPECT_EQ(t.Series(105, 0).m_Wire == Golden("analysis"), c.m_fFixed);
        EXPECT_EQ(t.Series(103, 0).m_Wire == Golden("zeroVolume"), c.m_fFixed);
    }
}

TEST(DemoInstrument, RequestsBeyondTheRecordsAreIgnored)
{
    // A far end on a link that never starts: whatever a handler queues stays in the queue.
    CFakeClock clock;
    CScriptedPhysical physical(true, true);
    CCommDataLink link(&physical);
    // Both far ends are built for two modules, yet module 5 is answered in the last case: the
    // calibration records go up to index 5 whatever the module count, and index 6 is the first one
    // refused.
    CComManualDemo manual(&link, 2);
    CComOperDemo oper(&link, 2);
    SStart const start = Start(3, 2, 0, 0);
    SStart const startCup3 = Start(3, 2, 0, 0, 3);
    struct SCase
    {
        char const* m_pszName;
        std::function<void()> m_fnCall;
        bool m_fAnswered;
    };
    // The handlers are called directly, so indexes such as -1 and -128 reach them without a
    // desktop endpoint in between. The answered case has to stay last, because its reply remains
    // queued and would make a later check for an empty queue fail.
    std::vector<SCase> const aCases = {
        {"calibration of module 6", [&] { oper.ReqCalibration(6); }, false},
        {"calibration of module -1", [&] { oper.ReqCalibration(-1); }, false},
        {"analysis data of module 6", [&] { oper.ReqAnalysisData(6); }, false},
        {"zero-volume data of module 7", [&] { oper.ReqZeroVolumeReportData(7, 0); }, false},
        {"equilibration of module -128", [&] { oper.ReqP1EquilData(0, -128); }, false},
        {"temperature offset of module 6", [&] { oper.CalibrateTemperatureOffset(1, 6); }, false},
        {"pressure reset of module 9", [&] { oper.ResetPressureCalibration(9); }, false},
        {"zeroing of module 6", [&] { oper.ZeroPressureGauge(6); }, false},
        {"volume offset of cup 3", [&] { oper.CalibrateVolumeOffset(start, 0, 3); }, false},
        {"volume scale of cup -1", [&] { oper.CalibrateVolumeScale(start, 1, 0, -1); }, false},
        {"volume scale of module 6", [&] { oper.CalibrateVolumeScale(start, 1, 6, 0); }, false},
        {"start with cup 3", [&] { oper.StartAnalysis(startCup3, 0); }, false},
        {"start of module 6", [&] { oper.StartAnalysis(start, 6); }, false},
        {"sent calibration for module 6", [&] { oper.SendCalibration(SCalibration{}, 6); }, false},
        {"cancel of module 6", [&] { oper.Cancel(6); }, false},
        {"valve 4", [&] { manual.ReqOpenValve(CFixedEnum32<CComManualTypes::EValve>(4u), 0); },
         false},
        {"all valves of module 6", [&] { manual.ReqCloseAllValves(6); }, false},
        {"calibration of module 5", [&] { oper.ReqCalibration(5); }, true},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Everything a handler could change is copied before the call: the operation state, the
        // valves and readings, and all six calibration records.
        CComOperTypes::SOperationState const state = oper.GetState();
        CComManualTypes::SFullHardwareState const hardware = manual.GetState();
        std::vector<SCalibration> aCalibrations;
        for (unsigned m = 0; m < 6; ++m)
            aCalibrations.push_back(oper.GetCalibration(m));
        c.m_fnCall();
        // Gives a timer that a refused request might have started the chance to run before the
        // states are compared.
        CTimeOneShot::Tick();
        // A refused request must not queue even an error reply; the manual endpoint stays silent
        // in all cases, including the answered one.
        EXPECT_EQ(!oper.IsSendQueueEmpty(), c.m_fAnswered);
        EXPECT_TRUE(manual.IsSendQueueEmpty());
        EXPECT_EQ(oper.GetState(), state);
        EXPECT_EQ(manual.GetState(), hardware);
        for (unsigned m = 0; m < 6; ++m)
            EXPECT_EQ(oper.GetCalibration(m), aCalibrations[m]);
    }
    // The answer that the link has taken goes back to its endpoint when its send completes.
    while (physical.Complete())
    {
    }
}
