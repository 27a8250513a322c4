// The analyzer through the real module proxy, the chain process's command server and the
// module simulator, with the controller's and the simulator's time both running 100 times
// as fast as the wall clock, so that a run of minutes takes seconds.
#include "amcontrol.h"
#include "analyzertestsupport.h"
#include "calcdensora.h"
#include "directory.h"
#include "ioserial.h"
#include "messagequeue.h"
#include "msc1211.h"
#include "simtestsupport.h"

#include <fcntl.h>

using NAnalyzerTest::CRecordingLog;
using NAnalyzerTest::CScriptConsole;

namespace
{
constexpr double cdTimeScale = 100;

// The proxy with a wider silence limit: at this time scale the default of 10 s of the
// controller's time is a tenth of a second of a busy machine's. Six seconds of the machine's
// leave a simulator stopped for one (and woken late on a loaded machine) answering.
class CPatientControl : public CAMControl
{
public:
    CPatientControl(int iPipe, SAMStatus& status, CSysRoot const& root)
        : CAMControl(0, iPipe, status, root)
    {
        SetStaleWaits(60000);
    }
    using CAMControl::SetStaleWaits;
};

// Everything of one module slot: simulator, chain server, proxy and analyzer.
class CSimulatedSlot
{
public:
    explicit CSimulatedSlot(std::vector<std::string> const& vsSimulator = {})
        : m_Sim(m_Folder, "100", vsSimulator),
          m_pRecords(std::make_unique<SSharedAnalysisInfo[]>(3))
    {
        SetTimeScale(cdTimeScale);
    }
    ~CSimulatedSlot()
    {
        m_pAnalyzer.reset();
        m_pControl.reset();
        m_pServer.reset();
        if (m_aiPipe[0] >= 0)
        {
            ::close(m_aiPipe[0]);
            ::close(m_aiPipe[1]);
        }
        SetTimeScale(1.0);
    }
    CSimulatedSlot(CSimulatedSlot const&) = delete;
    CSimulatedSlot& operator=(CSimulatedSlot const&) = delete;

    // How the set-up is made: from the module's volumes alone, or as the control process
    // does at its start, from the module's folders in the test's root.
    enum EStart
    {
        eFromModule,
        eFromDisk
    };

    // False when any part did not come up.
    bool Start(EStart eStart = eFromModule)
    {
        if (!m_Sim.WaitUntilServing())
            return false;
        m_pPort = std::make_unique<CIOSerial>(m_Sim.Link().c_str());
        if (!m_pPort->IsOpen())
            return false;
        m_pPort->SetupForEmbedded();
        m_pBoot = std::make_unique<CMSC1211>(*m_pPort, g_ab4170AMApp, g_ui4170AMAppLength);
        m_pChain = std::make_unique<CAMChain>(*m_pBoot, 1);
        if (!m_pChain->Query(0) || ::pipe2(m_aiPipe, O_CLOEXEC) != 0)
            return false;
        m_pServer = std::make_unique<NSimTest::CChainServer>(m_aiPipe[0], m_Status, *m_pChain);
        if (!m_pServer->IsPresent())
            return false;
        CSysRoot const root(m_Folder.Path().string());
        m_pControl = std::make_unique<CPatientControl>(m_aiPipe[1], m_Status, root);
        if (!m_pControl->LoadAMCalibration())
            return false;
        m_pAnalyzer = std::make_unique<CAnalyzer>(m_pControl.get(), &m_pRecords[0], &m_pRecords[1],
                                                  &m_pRecords[2], &m_Log);
        m_pAnalyzer->SetRoot(root);
        // The set-up takes the module's (factory) volumes, which are the simulator's true ones.
        if (eStart == eFromDisk)
            m_pAnalyzer->LoadDataSetsFromDisk();
        else
            m_pAnalyzer->LoadVolumeCalibration(SSetupOptions::Instance()->m_CalibrationData);
        SAnalysisParametersSetup& a = SSetupOptions::Instance()->m_AnalysisParameters;
        a.m_tPurgeCount.SetValue(1);
        a.m_tCycleCount.SetValue(3);
        // The top-up pulse after a fill is two commands apart on the wall clock, so at this
        // time scale it lets in a hundred times the gas; the fills leave room for that below
        // the 20.5 psig limit.
        a.m_tCycleFillPressure.SetValue(15.0);
        a.m_tPurgeFillPressure.SetValue(15.0);
        return true;
    }

    std::string Send(std::string const& s) const { return m_Sim.Send(s); }
    CAnalyzer& Analyzer() { return *m_pAnalyzer; }
    CCollectedData& Data() { return *m_pAnalyzer->GetCurrentData(); }
    SSharedAnalysisInfo& Record(int i) { return m_pRecords[static_cast<std::size_t>(i)]; }
    unsigned char StateByte(unsigned u) const
    {
        return static_cast<unsigned char volatile const&>(m_pRecords[0].m_sState.m_aubBytes[u]);
    }

    CSetupScope m_Setup;
    NPcTest::CTempFolder m_Folder;
    NSimTest::CSimulator m_Sim;
    std::unique_ptr<CIOSerial> m_pPort;
    std::unique_ptr<CMSC1211> m_pBoot;
    std::unique_ptr<CAMChain> m_pChain;
    int m_aiPipe[2] = {-1, -1};
    SAMStatus m_Status{};
    std::unique_ptr<NSimTest::CChainServer> m_pServer;
    std::unique_ptr<CPatientControl> m_pControl;
    std::unique_ptr<SSharedAnalysisInfo[]> m_pRecords;
    CRecordingLog m_Log;
    std::unique_ptr<CAnalyzer> m_pAnalyzer;
    CScriptConsole m_Console;
};

// Reads the shared record on a thread of its own, as the console process does, and keeps
// the distinct stage and step pairs in the order they first showed.
class CRecordReader
{
public:
    explicit CRecordReader(CSimulatedSlot& slot)
        : m_thread(
              [this, &slot]
              {
                  while (!m_fStop)
                  {
                      std::pair<int, int> const p{slot.StateByte(4), slot.StateByte(8)};
                      if (std::find(m_vSeen.begin(), m_vSeen.end(), p) == m_vSeen.end())
                          m_vSeen.push_back(p);
                      std::this_thread::sleep_for(std::chrono::microseconds(200));
                  }
              })
    {
    }
    std::vector<std::pair<int, int>> Stop()
    {
        m_fStop = true;
        m_thread.join();
        return m_vSeen;
    }

private:
    std::atomic<bool> m_fStop{false};
    std::vector<std::pair<int, int>> m_vSeen;
    std::thread m_thread;
};

// Stops the simulator for a second each time the analysis enters one of the given steps, as
// a busy machine that takes its core away would, while the controller's clock runs on: at
// this time scale a hundred seconds of the module's time in which the chain reads nothing.
class CSimulatorStops
{
public:
    CSimulatorStops(CSimulatedSlot& slot, std::vector<int> const& viSteps, int nStops)
        : m_thread(
              [this, &slot, viSteps, nStops]
              {
                  int iLast = -1;
                  while (!m_fStop && m_nStops < nStops)
                  {
                      int const iStep = slot.StateByte(CAnalyzer::eStateStep);
                      if (iStep != iLast &&
                          std::find(viSteps.begin(), viSteps.end(), iStep) != viSteps.end())
                      {
                          ::kill(slot.m_Sim.Pid(), SIGSTOP);
                          std::this_thread::sleep_for(std::chrono::seconds(1));
                          ::kill(slot.m_Sim.Pid(), SIGCONT);
                          ++m_nStops;
                      }
                      iLast = iStep;
                      std::this_thread::sleep_for(std::chrono::microseconds(200));
                  }
              })
    {
    }
    int Stop()
    {
        m_fStop = true;
        m_thread.join();
        return m_nStops;
    }

private:
    std::atomic<bool> m_fStop{false};
    int m_nStops = 0;
    std::thread m_thread;
};
} // namespace

TEST(AnalyzerOnTheSimulator, FiveCubicCentimetresInTheTenCubicCentimetreCell)
{
    CSimulatedSlot slot;
    ASSERT_TRUE(slot.Start());
    ASSERT_EQ(slot.Send("set 0 sample 5"), "ok");
    slot.Analyzer().GetParameters().m_tSampleMass.SetValue(10.0);
    std::vector<std::int32_t> vPhases;
    // A loaded machine can pass a whole phase without a key read (each wait already over when
    // it is first looked at), never without showing its readings.
    auto const note = [&]
    {
        std::int32_t const i = slot.Analyzer().GetPhase();
        if (vPhases.empty() || vPhases.back() != i)
            vPhases.push_back(i);
    };
    slot.m_Console.m_fnKey = [&]
    {
        note();
        return eKeyNone;
    };
    slot.m_Console.m_fnShown = note;
    CRecordReader reader(slot);
    slot.Analyzer().Analyze(slot.m_Console);
    std::vector<std::pair<int, int>> const vSeen = reader.Stop();
    for (CMessage const& m : slot.m_Console.m_vMessages)
        ADD_FAILURE() << m.GetFirstLine() << " / " << m.GetSecondLine();

    CCollectedData& data = slot.Data();
    ASSERT_EQ(data.m_nCycles, 3);
    double const dMean = data.VolumeDistribution().Ave();
    EXPECT_NEAR(dMean, 5.0, 5.0 * 0.001);
    // The calculation core with the volumes the module holds (single precision).
    CCalcDensora const core(slot.m_pControl->GetCellVolume(0),
                            slot.m_pControl->GetExpansionVolume(0), false, 10.0, 0.0);
    EXPECT_NEAR(data.Density(-1), core.Density(data.P1(-1), data.P2(-1)), 1e-9);
    EXPECT_NEAR(data.DensityDistribution().Ave(), 2.0, 2.0 * 0.001);

    // The run's summary waits in queue 2, the first message the Change key finds on the
    // idle screen: the volume display's average with its deviation.
    CMessageQueue& queue = CMessageQueue::Instance();
    EXPECT_EQ(queue.m_aQueues[CMessageQueue::eQueueResult].size(), 1u);
    queue.GoToFirstMessage();
    queue.GoToNextMessage();
    CMessage const* pSummary = queue.GetCurrentMessage();
    ASSERT_TRUE(pSummary);
    EXPECT_EQ(pSummary->GetFirstLine().rfind("Avg Vol=", 0), 0u) << pSummary->GetFirstLine();
    EXPECT_NEAR(std::stod(pSummary->GetFirstLine().substr(8)), dMean, 1e-4);
    EXPECT_EQ(pSummary->GetSecondLine().rfind("Std Dev=", 0), 0u) << pSummary->GetSecondLine();

    // The start's screens, the purge, then a zeroing before each cycle (the first is the dummy
    // cycle), then the end.
    std::vector<std::int32_t> const vExpected = {1300, 1301, 1304, 1302, 1304, 1302,
                                                 1304, 1302, 1304, 1302, 1303};
    EXPECT_EQ(vPhases, vExpected);
    std::vector<std::pair<int, int>> const vPairs = {{1, 0}, {1, 3}, {0, 4}, {2, 0},
                                                     {2, 1}, {2, 2}, {3, 3}};
    for (auto const& p : vPairs)
        EXPECT_NE(std::find(vSeen.begin(), vSeen.end(), p), vSeen.end())
            << "stage " << p.first << " step " << p.second;
    EXPECT_EQ(slot.StateByte(0), 5) << "idle at the end";
    EXPECT_TRUE(NSimTest::WaitFor([&] { return slot.Send("get 0 valves") == "ok 0"; }))
        << "vented and closed";
}

// Stopped at the start of the zeroing, of P1 and of P2 (the dummy cycle's and the first
// measured one's), the simulator answers nothing while the readings would be taken: each
// reading is one the module gave after the one before, so none of the stops passes for an
// equilibrium, and the zero is not taken from a filled cell.
TEST(AnalyzerOnTheSimulator, ASimulatorStoppedForSecondsAtATimeStillMeasuresTheSample)
{
    CSimulatedSlot slot;
    ASSERT_TRUE(slot.Start());
    ASSERT_EQ(slot.Send("set 0 sample 5"), "ok");
    CSimulatorStops stops(slot, {CAnalyzer::eStepZeroing, CAnalyzer::eStepP1, CAnalyzer::eStepP2},
                          6);
    slot.Analyzer().Analyze(slot.m_Console);
    EXPECT_EQ(stops.Stop(), 6);
    for (CMessage const& m : slot.m_Console.m_vMessages)
        ADD_FAILURE() << m.GetFirstLine() << " / " << m.GetSecondLine();
    ASSERT_EQ(slot.Data().m_nCycles, 3);
    EXPECT_NEAR(slot.Data().VolumeDistribution().Ave(), 5.0, 5.0 * 0.001);
}

// A reversed module's first start in a fresh folder (no options file, no calibration file):
// the module is given the plumbing of its cell size, and the very first analysis already
// computes with it.
TEST(AnalyzerOnTheSimulator, FirstRunOfAReversedModuleMeasuresWithItsPlumbing)
{
    CSimulatedSlot slot({"--module", "0:chamber=2000"});
    CSysRoot const root(slot.m_Folder.Path().string());
    ASSERT_FALSE(CSetupDirectory("4175", "1001", root).FileExists("1001"));
    ASSERT_FALSE(CCalibrationDirectory("4175", 1, root).FileExists("1001"));
    ASSERT_TRUE(slot.Start(CSimulatedSlot::eFromDisk));
    // Option bits: reversed (2) and set (4).
    EXPECT_TRUE(NSimTest::WaitFor([&] { return slot.Send("get 0 options") == "ok 6"; }))
        << "the module was given its plumbing";
    EXPECT_TRUE(SSetupOptions::Instance()->m_CalibrationData.m_fReversedPlumbing);
    ASSERT_EQ(slot.Send("set 0 sample 800"), "ok");
    slot.Analyzer().GetParameters().m_tSampleMass.SetValue(1600.0);
    slot.Analyzer().Analyze(slot.m_Console);
    for (CMessage const& m : slot.m_Console.m_vMessages)
        ADD_FAILURE() << m.GetFirstLine() << " / " << m.GetSecondLine();

    CCollectedData& data = slot.Data();
    ASSERT_EQ(data.m_nCycles, 3);
    EXPECT_NEAR(data.VolumeDistribution().Ave(), 800.0, 800.0 * 0.001);
    EXPECT_NEAR(data.DensityDistribution().Ave(), 2.0, 2.0 * 0.001);
}

TEST(AnalyzerOnTheSimulator, RunPrecisionEndsEarlyOnlyWithLittleNoise)
{
    struct SCase
    {
        char const* m_pszNoise;
        bool m_fByInterval; // so that noisy readings still end their equilibrations
        int m_nCycles;
    };
    for (SCase const& c : {SCase{"0.00005", false, 5}, SCase{"0.03", true, 10}})
    {
        SCOPED_TRACE(c.m_pszNoise);
        CSimulatedSlot slot;
        ASSERT_TRUE(slot.Start());
        ASSERT_EQ(slot.Send("set 0 sample 5"), "ok");
        ASSERT_EQ(slot.Send(std::string("fault 0 noisy ") + c.m_pszNoise), "ok");
        SAnalysisParametersSetup& a = SSetupOptions::Instance()->m_AnalysisParameters;
        a.m_tUseRunPrecision.SetValue(NNamedValues::eYes);
        a.m_tRunPrecision.SetValue(0.01); // % of the cell volume: 0.0012 cm3
        a.m_tCycleCount.SetValue(10);
        a.m_tPurgeCount.SetValue(0);
        if (c.m_fByInterval)
            a.m_tEquilibrationMode.SetValue(NNamedValues::EValue(401));
        a.m_tIntervalTime.SetValue(10);
        slot.Analyzer().Analyze(slot.m_Console);
        for (CMessage const& m : slot.m_Console.m_vMessages)
        {
            std::string const sLog = slot.m_Sim.Log();
            ADD_FAILURE() << m.GetFirstLine() << " / " << m.GetSecondLine() << "\n"
                          << sLog.substr(sLog.size() > 6000 ? sLog.size() - 6000 : 0);
        }
        EXPECT_EQ(slot.Data().m_nCycles, c.m_nCycles);
        EXPECT_EQ(slot.Data().m_fRunPrecisionReached, c.m_nCycles < 10);
    }
}

TEST(AnalyzerOnTheSimulator, FullCalibrationRecoversCellAndExpansionVolumes)
{
    CSimulatedSlot slot;
    ASSERT_TRUE(slot.Start());
    SCalibrationDataSetup& group = SSetupOptions::Instance()->m_CalibrationData;
    // From the nominal volumes of the cell size, the module told them too.
    group.ResetNominalVolumes(10, true);
    slot.Analyzer().SaveVolumeCalibration(group);
    slot.Analyzer().GetParameters().m_tCalStdVolume.SetValue(3.0);
    bool fInserted = false;
    slot.m_Console.m_fnKey = [&]
    {
        if (!fInserted && slot.Analyzer().GetOperation() == NOperation::eScaleCalibration)
        {
            fInserted = true;
            slot.Send("set 0 sample 3");
        }
        return eKeyNone;
    };
    slot.Analyzer().Calibrate(slot.m_Console);
    for (CMessage const& m : slot.m_Console.m_vMessages)
        ADD_FAILURE() << m.GetFirstLine() << " / " << m.GetSecondLine();
    ASSERT_TRUE(fInserted);
    // The simulator's true volumes; its README holds a cycle to 0.05 %.
    EXPECT_NEAR(group.GetCellVolume(0), 11.8427, 11.8427 * 0.001);
    EXPECT_NEAR(group.GetExpansionVolume(0), 8.5913, 8.5913 * 0.001);
    EXPECT_NEAR(slot.m_pControl->GetCellVolume(0), group.GetCellVolume(0), 1e-4);
    EXPECT_EQ(slot.Record(1).m_uiCycles, 3);
    EXPECT_EQ(slot.Record(2).m_uiCycles, 3);
    EXPECT_EQ(slot.Analyzer().GetOperation(), NOperation::eNone);
}

TEST(AnalyzerOnTheSimulator, ZeroingAndItsRefusal)
{
    CSimulatedSlot slot;
    ASSERT_TRUE(slot.Start());
    slot.Analyzer().ZeroPressure(slot.m_Console);
    EXPECT_TRUE(slot.m_Console.m_vMessages.empty());
    EXPECT_NEAR(slot.m_pControl->GetPressureOffset(), 635813, 200);
    EXPECT_TRUE(NSimTest::WaitFor(
        [&]
        {
            return slot.Send("get 0 calibration")
                       .rfind("ok " + std::to_string(slot.m_pControl->GetPressureOffset()) + ",",
                              0) == 0;
        }))
        << "the new zero reached the module";

    ASSERT_EQ(slot.Send("set 0 pressure 1500"), "ok");
    ASSERT_TRUE(NSimTest::WaitFor([&] { return slot.m_Status.m_lRawPressure == 1500; }));
    int const iOffset = slot.m_pControl->GetPressureOffset();
    slot.Analyzer().ZeroPressure(slot.m_Console);
    ASSERT_FALSE(slot.m_Console.m_vMessages.empty());
    EXPECT_EQ(slot.m_Console.m_vMessages.back().GetFirstLine(), "ZEROERR: Underrange");
    EXPECT_EQ(slot.m_pControl->GetPressureOffset(), iOffset);
    EXPECT_EQ(slot.Analyzer().GetOperation(), NOperation::eNone);
}

// Faults of the module stop the run with the fault's error message, vent (where the module still
// answers) and leave the module idle; none makes the run hang.
TEST(AnalyzerOnTheSimulator, FaultsStopTheRun)
{
    struct SCase
    {
        char const* m_pszFault;
        char const* m_pszFirst;
    };
    for (SCase const& c :
         {SCase{"overrange", "ANLSERR: Overrange"}, SCase{"silent", "ANLSERR: Timeout,"}})
    {
        SCOPED_TRACE(c.m_pszFault);
        CSimulatedSlot slot;
        ASSERT_TRUE(slot.Start());
        // The silence must be found well inside the fill's time limit (300 s, 3 s of the
        // machine's at this scale) even when the fault lands late in a busy machine's fill:
        // 80 s of silence leaves more than two real seconds.
        slot.m_pControl->SetStaleWaits(8000);
        ASSERT_EQ(slot.Send("set 0 sample 5"), "ok");
        bool fSent = false;
        slot.m_Console.m_fnKey = [&]
        {
            // The fault comes in the first cycle's fill.
            if (!fSent && slot.Analyzer().GetPhase() == CAnalyzer::ePhaseCycle)
            {
                fSent = true;
                slot.Send(std::string("fault 0 ") + c.m_pszFault);
            }
            return eKeyNone;
        };
        auto const start = std::chrono::steady_clock::now();
        slot.Analyzer().Analyze(slot.m_Console);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(120));
        ASSERT_FALSE(slot.m_Console.m_vMessages.empty());
        EXPECT_EQ(slot.m_Console.m_vMessages.front().GetFirstLine(), c.m_pszFirst);
        EXPECT_EQ(slot.Analyzer().GetOperation(), NOperation::eNone);
        EXPECT_EQ(slot.StateByte(0), 5);
        ASSERT_EQ(slot.Send("clear 0 all"), "ok");
        // Vented: the module's valves end closed once it answers again.
        EXPECT_TRUE(NSimTest::WaitFor([&] { return slot.Send("get 0 valves") == "ok 0"; }));
    }
}
