// The analyzer's sequences on a module with simple physics and a simulated time that moves
// only when the analyzer sleeps, so whole analyses run at once and deterministically.
#include "analyzertestsupport.h"

#include "calcdensora.h"
#include "controllerconsole.h"
#include "virtualconsole.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <sstream>

using namespace NAnalyzerTest;

namespace
{
// The P2 that gives exactly this sample volume from P1 with the factory volumes of insert 0.
double P2For(double dVolume, double dP1)
{
    return dP1 / (1 + 8.5913 / (11.8427 - dVolume));
}

std::string Progress(int n, int iTotal, bool fAddOne)
{
    std::ostringstream os;
    CAnalyzer::FormatProgress(os, n, iTotal, fAddOne);
    return os.str();
}

struct SPhaseStep
{
    std::int32_t m_iPhase;
    int m_iStage;
    int m_iStep;
    bool operator==(SPhaseStep const&) const = default;
};

std::ostream& operator<<(std::ostream& os, SPhaseStep const& s)
{
    return os << "{" << s.m_iPhase << "," << s.m_iStage << "," << s.m_iStep << "}";
}

class CRecordingReports : public CReportDispatch
{
public:
    void PrintHTMLReport(CAnalyzer const&, bool fNew) override { ++(fNew ? m_nNew : m_nRewrite); }
    void Print(CAnalyzer&, CAnalyzerConsole&) override { ++m_nPrint; }
    void Transmit(CAnalyzer&, CAnalyzerConsole&) override { ++m_nTransmit; }
    void SendEMailReport(CAnalyzer&, CAnalyzerConsole&) override { ++m_nMail; }
    int m_nNew = 0, m_nRewrite = 0, m_nPrint = 0, m_nTransmit = 0, m_nMail = 0;
};
} // namespace

// ---- Formatting

TEST(AnalyzerFormat, ProgressAndResultLines)
{
    CSetupScope const setup;
    EXPECT_EQ(Progress(-1, 10, true), "  0/10");
    EXPECT_EQ(Progress(12, 10, false), " 12/10");
    EXPECT_EQ(Progress(2, 3, true), "  3/3");

    struct SCase
    {
        std::int32_t m_iLabel;
        double m_dValue;
        int m_iIndex;
        char const* m_pszLine;
    };
    SCase const aCases[] = {
        {200, 5.0, 3, "V[3]=  5.0000    cm3"},
        {200, 5.0, -1, "V=  5.0000       cm3"},
        {208, 4.99987, -1, "Avg Vol=  4.9999 cm3"},
        {203, -0.00012, 12, "Dv[12]= -0.0001  cm3"},
    };
    for (SCase const& c : aCases)
        EXPECT_EQ(CAnalyzer::FormatResult(NNamedValues::EValue(c.m_iLabel), DVolume(c.m_dValue),
                                          c.m_iIndex),
                  c.m_pszLine);
    EXPECT_EQ(CAnalyzer::FormatResult(NNamedValues::EValue(201), DDensity(2.0), 2),
              "Dn[2]= 2.0000  g/cm3");

    EXPECT_EQ(CAnalyzer::FormatPressureReading("", NAction::eActionReports, DPressure(0.0)),
              "      P = 0.000 psig");
    EXPECT_EQ(
        CAnalyzer::FormatPressureReading("Anls", NAction::eActionEquilibrateP1, DPressure(19.5)),
        "Anls  P1=19.500 psig");
    EXPECT_EQ(
        CAnalyzer::FormatPressureReading("Cal2", NAction::eActionEquilibrateP2, DPressure(8.25)),
        "Cal2  P2= 8.250 psig");
}

// ---- Module access and the state record

TEST_F(CAnalyzerFixture, BypassValveReadsClosedWithoutOne)
{
    m_Module.OpenValve(SAMStatus::eValveBypass, false);
    EXPECT_EQ(m_Analyzer.GetValveState(SAMStatus::eValveBypass), eValveClosed);
    m_Module.m_fHighPressure = true;
    EXPECT_EQ(m_Analyzer.GetValveState(SAMStatus::eValveBypass), eValveOpen);
    EXPECT_DOUBLE_EQ(m_Analyzer.GetMaximumPressure(), 520.0);
}

TEST_F(CAnalyzerFixture, OperationKindsAndTheIdleImage)
{
    struct SCase
    {
        NOperation::EOperation m_eOperation;
        std::uint32_t m_ulKind;
    };
    for (SCase const& c : {SCase{NOperation::eAnalysis, 0},
                           {NOperation::eOffsetCalibration, 1},
                           {NOperation::eScaleCalibration, 2},
                           {NOperation::eZeroPressure, 4},
                           {NOperation::eRepeatAnalysis, 0}})
    {
        m_Analyzer.SetOperation(c.m_eOperation);
        EXPECT_EQ(StateWord(0), c.m_ulKind) << c.m_eOperation;
        EXPECT_EQ(m_pRecords[0].m_eOperation, c.m_eOperation);
    }
    std::fill_n(m_pRecords[0].m_sState.m_aubBytes, 88, 0x77);
    m_Analyzer.SetOperation(NOperation::eNone);
    EXPECT_EQ(StateWord(0), 5u);
    EXPECT_EQ(StateWord(12), 0u);
    EXPECT_EQ(StateWord(20), 0u);
    EXPECT_EQ(StateWord(32), 0u);
    EXPECT_EQ(StateWord(44), 2u);
    EXPECT_EQ(StateByte(4), 0x77) << "other bytes keep their values";
}

TEST_F(CAnalyzerFixture, WaitKeys)
{
    // Escape while terminated leaves at once; else the question comes first, and declining
    // it goes on with the same timer.
    m_Console.m_fnKey = [] { return eKeyEscape; };
    EXPECT_FALSE(m_Analyzer.Wait(m_Console, 5.0));
    EXPECT_EQ(m_Console.m_nCancelQuestions, 0);

    m_Analyzer.SetOperation(NOperation::eAnalysis);
    m_Analyzer.Initialize(m_Console);
    int n = 0;
    m_Console.m_fnKey = [&n] { return ++n == 3 ? eKeyEscape : eKeyNone; };
    m_Console.m_fConfirmCancel = false;
    double const dStart = CSimulatedTime::Seconds();
    EXPECT_TRUE(m_Analyzer.Wait(m_Console, 5.0));
    EXPECT_NEAR(CSimulatedTime::Seconds() - dStart, 5.0, 0.15);
    EXPECT_EQ(m_Console.m_nCancelQuestions, 1);

    // Print without a cycle: no data.
    n = 0;
    m_Console.m_fnKey = [&n] { return ++n == 5 ? eKeyPrint : eKeyNone; };
    EXPECT_TRUE(m_Analyzer.Wait(m_Console, 1.0));
    EXPECT_TRUE(m_Console.ShowedMessage("DTA_ERR:", "No data to compute"));
}

TEST_F(CAnalyzerFixture, ShowErrorDetailByOperation)
{
    struct SCase
    {
        NOperation::EOperation m_eOperation;
        char const* m_pszFirst;
        char const* m_pszSecond;
    };
    SCase const aCases[] = {
        {NOperation::eAnalysis, "ANLSERR: Overrange", "  0/3 completed"},
        {NOperation::eOffsetCalibration, "CAL1ERR: Overrange", "  0/3 completed"},
        {NOperation::eRepeatAnalysis, "ANLSERR: Overrange", ""},
        {NOperation::eZeroPressure, "ZEROERR: Overrange", ""},
        {NOperation::eNone, "None Overrange", ""},
    };
    for (SCase const& c : aCases)
    {
        m_Analyzer.SetOperation(c.m_eOperation);
        m_Analyzer.ShowError(m_Console, NNamedValues::EValue(4004), CAnalyzer::eLogOverrange);
        ASSERT_FALSE(m_Console.m_vMessages.empty());
        EXPECT_EQ(m_Console.m_vMessages.back().GetFirstLine(), c.m_pszFirst);
        EXPECT_EQ(m_Console.m_vMessages.back().GetSecondLine(), c.m_pszSecond);
    }
    EXPECT_EQ(CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError].size(), 5u);
    EXPECT_EQ(m_Log.m_vui.size(), 5u);
}

// ---- A whole analysis

TEST_F(CAnalyzerFixture, AnalysisOfFiveCubicCentimetres)
{
    m_Module.m_dSample = 5.0;
    m_Analyzer.GetParameters().m_tSampleMass.SetValue(10.0);
    CRecordingReports reports;
    m_Analyzer.SetReportDispatch(&reports);
    Options().m_ReportOptions.m_tPrintReport.SetValue(NNamedValues::eYes);

    std::vector<SPhaseStep> vSeen;
    m_Console.m_fnKey = [&]
    {
        SPhaseStep const s{m_Analyzer.GetPhase(), StateByte(4), StateByte(8)};
        if (vSeen.empty() || !(vSeen.back() == s))
            vSeen.push_back(s);
        return eKeyNone;
    };
    m_Analyzer.Analyze(m_Console);

    CCollectedData& data = Data();
    ASSERT_EQ(data.m_nCycles, 3);
    double const dMean = data.VolumeDistribution().Ave();
    EXPECT_NEAR(dMean, 5.0, 0.005);
    CCalcDensora const core(11.8427, 8.5913, false, 10.0, 0.0);
    EXPECT_NEAR(data.Density(-1), core.Density(data.P1(-1), data.P2(-1)), 1e-12);
    EXPECT_NEAR(data.Density(-1), 2.0, 0.002);

    // Purges fill then vent; each cycle is preceded by its zeroing; the dummy cycle after
    // the purges is one more zeroing and cycle.
    std::vector<SPhaseStep> vPurge = {{1301, 1, 0}, {1301, 1, 3}};
    std::vector<SPhaseStep> vCycle = {{1304, 0, 4}, {1302, 2, 0}, {1302, 2, 1}, {1302, 2, 2}};
    std::vector<SPhaseStep> vExpected;
    for (int i = 0; i < 2; ++i)
        vExpected.insert(vExpected.end(), vPurge.begin(), vPurge.end());
    for (int i = 0; i < 4; ++i)
        vExpected.insert(vExpected.end(), vCycle.begin(), vCycle.end());
    vExpected.push_back({1303, 3, 3});
    // The "Reports" pause before the end still stands in the last cycle's phase and step.
    std::vector<SPhaseStep> vSeenWithoutPause;
    for (SPhaseStep const& s : vSeen)
        if (vSeenWithoutPause.empty() || !(vSeenWithoutPause.back() == s))
            vSeenWithoutPause.push_back(s);
    EXPECT_EQ(vSeenWithoutPause, vExpected);
    EXPECT_TRUE(m_Console.Showed("Anls  P = 0.000 psig", "Initialization      "))
        << "phase 1300 shows before anything moves";
    EXPECT_TRUE(std::any_of(m_Console.m_vScreens.begin(), m_Console.m_vScreens.end(),
                            [](CScriptConsole::SScreen const& s) {
                                return s.m_sLine1.rfind("      P =", 0) == 0 &&
                                       s.m_sLine2 == "Reports";
                            }));

    // Idle again, with the last cycle's result and the run reported.
    EXPECT_EQ(m_Analyzer.GetPhase(), CAnalyzer::ePhaseTerminated);
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
    EXPECT_EQ(StateWord(0), 5u);
    EXPECT_EQ(StateWord(20), 0u) << "the idle reset clears the result flag";
    EXPECT_EQ(data.m_eOperation, NOperation::eNone);
    EXPECT_EQ(m_pRecords[0].m_uiCycles, 3);
    EXPECT_FLOAT_EQ(m_pRecords[0].m_afP1[2], static_cast<float>(data.P1(2)));
    EXPECT_EQ(reports.m_nNew, 1);
    EXPECT_EQ(reports.m_nPrint, 1);
    EXPECT_EQ(reports.m_nTransmit, 0);
    EXPECT_EQ(m_Module.m_vsLog.back(), "valves 0") << "vented, then all closed";
    EXPECT_EQ(m_Console.m_nBeeps, 3);

    // The data file holds the three cycles.
    CCollectedData reread("4175", "1001", 10, CCollectedData::eAnalysis);
    reread.SetRoot(CSysRoot(m_Folder.Path().string()));
    ASSERT_TRUE(reread.LoadDataFile(0));
    EXPECT_EQ(reread.m_nCycles, 3);
}

TEST_F(CAnalyzerFixture, RunningScreenLines)
{
    m_Module.m_dSample = 5.0;
    Options().m_AnalysisParameters.m_tPurgeCount.SetValue(3);
    m_Analyzer.Analyze(m_Console);
    auto const fnStatus = [&](std::string const& s)
    {
        return std::any_of(m_Console.m_vScreens.begin(), m_Console.m_vScreens.end(),
                           [&](CScriptConsole::SScreen const& x) { return x.m_sLine2 == s; });
    };
    // The second purge's venting countdown, a fill, a P1 and a P2 reading.
    EXPECT_TRUE(fnStatus("Purg  2/3   wait  10"));
    EXPECT_TRUE(fnStatus("Purg  3/3   fill   2"));
    EXPECT_TRUE(fnStatus("Cycl  1/3   equil  3"));
    EXPECT_TRUE(fnStatus("Zero  2/3   equil  1"));
    EXPECT_TRUE(std::any_of(m_Console.m_vScreens.begin(), m_Console.m_vScreens.end(),
                            [](CScriptConsole::SScreen const& s)
                            { return s.m_sLine1.rfind("Anls  P2=", 0) == 0; }));
    // Every progress line is a whole line; the pressure lines fit it.
    for (CScriptConsole::SScreen const& s : m_Console.m_vScreens)
    {
        if (s.m_sLine2 != "Reports")
        {
            EXPECT_EQ(s.m_sLine2.size(), 20u) << s.m_sLine2;
        }
        EXPECT_LE(s.m_sLine1.size(), 20u) << s.m_sLine1;
    }
}

TEST_F(CAnalyzerFixture, RunPrecisionEndsEarlyOnlyWhenQuiet)
{
    Options().m_AnalysisParameters.m_tUseRunPrecision.SetValue(NNamedValues::eYes);
    Options().m_AnalysisParameters.m_tCycleCount.SetValue(10);
    m_Module.m_dSample = 5.0;
    m_Analyzer.Analyze(m_Console);
    EXPECT_EQ(Data().m_nCycles, 5);
    EXPECT_TRUE(Data().m_fRunPrecisionReached);

    m_Module.m_dNoise = 0.2;
    Options().m_AnalysisParameters.m_tEquilibrationMode.SetValue(NNamedValues::EValue(401));
    Options().m_AnalysisParameters.m_tIntervalTime.SetValue(10);
    m_Analyzer.Analyze(m_Console);
    EXPECT_EQ(Data().m_nCycles, 10);
    EXPECT_FALSE(Data().m_fRunPrecisionReached);
    EXPECT_EQ(Data().IncludedCycles(), 5) << "only the last five stay included";
    EXPECT_EQ(m_pRecords[0].m_aubExcluded[0], 1);
    EXPECT_EQ(m_pRecords[0].m_aubExcluded[9], 0);
}

TEST_F(CAnalyzerFixture, CancelDuringP2OfCycleFourKeepsThree)
{
    Options().m_AnalysisParameters.m_tCycleCount.SetValue(10);
    m_Module.m_dSample = 5.0;
    bool fSent = false;
    m_Console.m_fnKey = [&]
    {
        if (!fSent && m_Analyzer.GetPhase() == CAnalyzer::ePhaseCycle && StateByte(8) == 2 &&
            Data().m_nCycles == 3)
        {
            fSent = true;
            return eKeyEscape;
        }
        return eKeyNone;
    };
    CRecordingReports reports;
    m_Analyzer.SetReportDispatch(&reports);
    Options().m_ReportOptions.m_tTransmitReport.SetValue(NNamedValues::eYes);
    m_Analyzer.Analyze(m_Console);
    ASSERT_TRUE(fSent);
    EXPECT_EQ(Data().m_nCycles, 3);
    EXPECT_EQ(m_Console.m_nCancelQuestions, 1);
    EXPECT_EQ(reports.m_nTransmit, 1) << "the three cycles are reported";
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
    EXPECT_EQ(StateWord(0), 5u);
    // Vented: expansion and vent open, then everything closed.
    auto const it = std::find(m_Module.m_vsLog.rbegin(), m_Module.m_vsLog.rend(), "valves 6");
    EXPECT_NE(it, m_Module.m_vsLog.rend());
    EXPECT_EQ(m_Module.m_vsLog.back(), "valves 0");
    CCollectedData reread("4175", "1001", 10, CCollectedData::eAnalysis);
    reread.SetRoot(CSysRoot(m_Folder.Path().string()));
    ASSERT_TRUE(reread.LoadDataFile(0));
    EXPECT_EQ(reread.m_nCycles, 3);
    EXPECT_EQ(reread.m_eOperation, NOperation::eNone);
}

// The failures that stop a run: each is shown with its text, logged, vented, and the
// module is left idle.
TEST_F(CAnalyzerFixture, FailuresStopTheRun)
{
    struct SCase
    {
        char const* m_pszName;
        std::function<void(CFakeModule&)> m_fnFault;
        char const* m_pszFirst;
        char const* m_pszSecond;
        std::uint16_t m_uiLog;
    };
    std::vector<SCase> const vCases = {
        {"over range", [](CFakeModule& m) { m.m_fOverrange = true; }, "ANLSERR: Overrange",
         "  0/3 completed", CAnalyzer::eLogOverrange},
        {"no gas", [](CFakeModule& m) { m.m_dFillRate = 0; }, "ANLSERR:Fill failure",
         "  0/3 completed", CAnalyzer::eLogFillFailure},
        {"leak", [](CFakeModule& m) { m.m_dLeak = 0.05; }, "ANLSERR: Eq failure", "  0/3 completed",
         CAnalyzer::eLogEquilibrationFailure},
        {"silent", [](CFakeModule& m) { m.m_dSilentAfter = CSimulatedTime::Seconds() + 150; },
         "ANLSERR: Timeout,", "failed to respond", CAnalyzer::eLogNone},
        // The expansion barely lowers the pressure: a volume of millions of cm3 below zero.
        {"no expansion", [](CFakeModule& m) { m.m_dExpansion = 1e-4; }, "ANLSERR:Out of range",
         "  0/3 completed", CAnalyzer::eLogNone},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CFakeModule module;
        module.m_dSample = 5.0;
        c.m_fnFault(module);
        CRecordingLog log;
        CAnalyzer analyzer(&module, &m_pRecords[0], &m_pRecords[1], &m_pRecords[2], &log);
        analyzer.SetRoot(CSysRoot(m_Folder.Path().string()));
        CScriptConsole console;
        double const dStart = CSimulatedTime::Seconds();
        analyzer.Analyze(console);
        EXPECT_LT(CSimulatedTime::Seconds() - dStart, 3600) << "ends, never hangs";
        ASSERT_FALSE(console.m_vMessages.empty());
        EXPECT_EQ(console.m_vMessages.front().GetFirstLine(), c.m_pszFirst);
        EXPECT_EQ(console.m_vMessages.front().GetSecondLine(), c.m_pszSecond);
        if (c.m_uiLog != CAnalyzer::eLogNone)
        {
            EXPECT_TRUE(log.Has(c.m_uiLog));
        }
        EXPECT_EQ(analyzer.GetOperation(), NOperation::eNone);
        EXPECT_EQ(StateWord(0), 5u);
        EXPECT_FALSE(module.m_fAveraging) << "an equilibration cut short stops the averaging";
        EXPECT_NE(std::find(module.m_vsLog.begin(), module.m_vsLog.end(), "valves 6"),
                  module.m_vsLog.end())
            << "vent commanded";
        EXPECT_EQ(module.m_vsLog.back(), "valves 0");
    }
}

TEST_F(CAnalyzerFixture, CycleCountIsReachedOrPassed)
{
    struct SCase
    {
        char const* m_pszName;
        int m_iMethod;
        int m_iCycles;
        double m_dInitial, m_dIncrement, m_dFinal;
        int m_iSetupCycles; // after the run
        int m_nRun;
    };
    SCase const aCases[] = {
        {"negative count from the desktop", 4200, -4, 0, 0, 0, -4, 0},
        {"count zero", 4200, 0, 0, 0, 0, 0, 0},
        {"final below initial", 4204, 3, 10.0, 2.0, 5.0, -1, 0},
        {"no increment", 4204, 3, 10.0, 0.0, 5.0, 1, 1},
        {"increment too small for any run", 4204, 3, 1.0, 1e-300, 19.0, 999, -1},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SAnalysisParametersSetup& a = Options().m_AnalysisParameters;
        a.m_tAnalysisMethod.SetValue(NNamedValues::EValue(c.m_iMethod));
        a.m_tCycleCount.SetValue(c.m_iCycles);
        a.m_tPurgeCount.SetValue(0);
        SAnalysisParameters& p = m_Analyzer.GetParameters();
        p.m_tAnalysisMethod.SetValue(NNamedValues::EValue(c.m_iMethod));
        p.m_tInitialPressure.SetValue(c.m_dInitial);
        p.m_tPressureIncrement.SetValue(c.m_dIncrement);
        p.m_tFinalPressure.SetValue(c.m_dFinal);
        if (c.m_nRun < 0)
        {
            // Only the count is checked: the operator cancels at once.
            m_Console.m_fnKey = [] { return eKeyEscape; };
            m_Analyzer.Analyze(m_Console);
            m_Console.m_fnKey = nullptr;
        }
        else
        {
            m_Analyzer.Analyze(m_Console);
            EXPECT_EQ(Data().m_nCycles, c.m_nRun);
        }
        EXPECT_EQ(a.m_tCycleCount.GetValue(), c.m_iSetupCycles);
        EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
    }
}

TEST_F(CAnalyzerFixture, CompressibilityAndFractureFillPressures)
{
    struct SCase
    {
        int m_iMethod;
        double m_dFinal;
        std::vector<double> m_vdFills;
    };
    std::vector<SCase> const vCases = {
        {4204, 19.0, {5, 7, 9, 11, 13, 15, 17, 19}},
        {4204, 18.0, {5, 7, 9, 11, 13, 15, 17, 18}},
        {4205, 0.0, {6, 15, 6}},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_iMethod);
        Options().m_AnalysisParameters.m_tAnalysisMethod.SetValue(
            NNamedValues::EValue(c.m_iMethod));
        SAnalysisParameters& p = m_Analyzer.GetParameters();
        p.m_tAnalysisMethod.SetValue(NNamedValues::EValue(c.m_iMethod));
        p.m_tInitialPressure.SetValue(5.0);
        p.m_tPressureIncrement.SetValue(2.0);
        p.m_tFinalPressure.SetValue(c.m_dFinal);
        p.m_tLowPressure.SetValue(6.0);
        p.m_tFracturePressure.SetValue(15.0);
        m_Analyzer.Analyze(m_Console);
        ASSERT_EQ(Data().m_nCycles, static_cast<int>(c.m_vdFills.size()));
        for (std::size_t i = 0; i < c.m_vdFills.size(); ++i)
            EXPECT_NEAR(Data().P1(static_cast<int>(i)), c.m_vdFills[i], 0.03) << i;
    }
}

TEST_F(CAnalyzerFixture, NoPurgesNoDummyCycle)
{
    Options().m_AnalysisParameters.m_tPurgeCount.SetValue(0);
    Options().m_AnalysisParameters.m_tCycleCount.SetValue(1);
    m_Module.m_dSample = 2.0;
    m_Analyzer.Analyze(m_Console);
    EXPECT_EQ(Data().m_nCycles, 1);
    long const nFills = std::count_if(m_Module.m_vsLog.begin(), m_Module.m_vsLog.end(),
                                      [](std::string const& s) { return s.rfind("op 2", 0) == 0; });
    EXPECT_EQ(nFills, 1) << "one fill: no purge, no dummy cycle";
}

// The rings of equilibration readings: only real cycles write them (the dummy run is cycle
// -1), and a fixed interval ends at its eleventh reading, never before the smoother's nine.
TEST_F(CAnalyzerFixture, EquilibrationReadingsAndFixedInterval)
{
    struct SCase
    {
        int m_iInterval;
        std::uint32_t m_ulReadings;
    };
    for (SCase const& c : {SCase{10, 11}, SCase{2, 9}})
    {
        SCOPED_TRACE(c.m_iInterval);
        SAnalysisParametersSetup& a = Options().m_AnalysisParameters;
        a.m_tEquilibrationMode.SetValue(NNamedValues::EValue(401));
        a.m_tIntervalTime.SetValue(c.m_iInterval);
        SAnalysisParameters& p = m_Analyzer.GetParameters();
        p.m_fRecordP1Equilibration = true;
        p.m_ulP1EquilibrationSize = 100;
        m_Analyzer.Analyze(m_Console);
        SSharedEquilibrationInfo const& ring = m_pRecords[0].m_aEquilibration[0];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(ring.m_aulCount[i], c.m_ulReadings) << "cycle " << i;
        EXPECT_EQ(ring.m_aulCount[3], 0u);
    }
}

TEST_F(CAnalyzerFixture, PressureZeroingAndItsRefusal)
{
    m_Module.m_lRawOverride = 700000;
    m_Analyzer.ZeroPressure(m_Console);
    EXPECT_EQ(m_Module.GetPressureOffset(), 700000);
    EXPECT_NE(std::find(m_Module.m_vsLog.begin(), m_Module.m_vsLog.end(), "zero 700000 sent"),
              m_Module.m_vsLog.end());
    EXPECT_TRUE(m_Console.m_vMessages.empty());
    EXPECT_EQ(StateWord(0), 5u);

    m_Module.m_lRawOverride = 1500;
    m_Analyzer.ZeroPressure(m_Console);
    EXPECT_EQ(m_Module.GetPressureOffset(), 700000) << "refused: the zero stays";
    ASSERT_FALSE(m_Console.m_vMessages.empty());
    EXPECT_EQ(m_Console.m_vMessages.back().GetFirstLine(), "ZEROERR: Underrange");
    EXPECT_TRUE(m_Log.Has(CAnalyzer::eLogUnderrange));
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
    EXPECT_EQ(m_Module.GetValveState(SAMStatus::eValveExpansion), eValveClosed);
}

// From the nominal volumes of the 10 cm3 cell, a full calibration finds the module's true
// cell and expansion volumes.
TEST_F(CAnalyzerFixture, FullCalibrationRecoversTheVolumes)
{
    SCalibrationDataSetup& group = Options().m_CalibrationData;
    group.ResetNominalVolumes(10, true);
    double const dNominalCell = group.GetCellVolume(0);
    m_Analyzer.GetParameters().m_tCalStdVolume.SetValue(3.0);
    m_Analyzer.GetParameters().m_eSampleCup = 0;
    m_Console.m_dqStarts = {eKeyEnter};
    bool fInserted = false;
    m_Console.m_fnKey = [&]
    {
        if (!fInserted && m_Analyzer.GetOperation() == NOperation::eScaleCalibration)
        {
            fInserted = true;
            m_Module.m_dSample = 3.0;
        }
        return eKeyNone;
    };
    m_Analyzer.Calibrate(m_Console);
    EXPECT_NEAR(group.GetCellVolume(0), 11.8427, 11.8427 * 5e-4);
    EXPECT_NEAR(group.GetExpansionVolume(0), 8.5913, 8.5913 * 5e-4);
    EXPECT_DOUBLE_EQ(group.m_atCal1CellVolume[0].GetValue(), dNominalCell);
    EXPECT_NEAR(m_Module.GetCellVolume(0), 11.8427, 0.01) << "the module has them too";
    EXPECT_EQ(m_pRecords[1].m_uiCycles, 3);
    EXPECT_EQ(m_pRecords[2].m_uiCycles, 3);
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
}

TEST_F(CAnalyzerFixture, CalibrationDeclinedAtTheStandardKeepsTheOffsetPart)
{
    SCalibrationDataSetup& group = Options().m_CalibrationData;
    group.ResetNominalVolumes(10, true);
    double const dNominalCell = group.GetCellVolume(0);
    m_Console.m_dqStarts = {eKeyDone, eKeyEscape}; // 23 beeps and asks again
    m_Analyzer.Calibrate(m_Console);
    EXPECT_NE(group.GetCellVolume(0), dNominalCell);
    EXPECT_EQ(m_pRecords[1].m_uiCycles, 3);
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
    EXPECT_EQ(StateWord(0), 5u);
    EXPECT_GE(m_Console.m_nBeeps, 1 + 3 + 3);
}

TEST_F(CAnalyzerFixture, FailedFirstCalibrationPartLeavesTheModuleIdle)
{
    m_Module.m_fOverrange = true;
    m_Analyzer.Calibrate(m_Console);
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
    EXPECT_EQ(StateWord(0), 5u);
    EXPECT_EQ(m_Console.m_vMessages.front().GetFirstLine(), "CAL1ERR: Overrange");
}

TEST_F(CAnalyzerFixture, CalibrationPressureSwitchesHighPressureAbove20Point5)
{
    struct SCase
    {
        double m_dPressure;
        std::int32_t m_lRaw;
        bool m_fHigh;
    };
    for (SCase const& c :
         {SCase{25.0, 635813 + 781250, true}, SCase{20.5, 635813 + 8007812, false}})
    {
        m_Module.m_fHighPressure = !c.m_fHigh;
        m_Module.m_lRawOverride = c.m_lRaw;
        EXPECT_TRUE(m_Analyzer.SetCalibrationPressure(DPressure(c.m_dPressure)));
        EXPECT_EQ(m_Module.IsHighPressure(), c.m_fHigh) << c.m_dPressure;
    }
    // A refused calibration gives the module its flag back.
    m_Module.m_fHighPressure = false;
    m_Module.m_lRawOverride = 635813 + 10;
    EXPECT_FALSE(m_Analyzer.SetCalibrationPressure(DPressure(25.0)));
    EXPECT_FALSE(m_Module.IsHighPressure());
}

TEST_F(CAnalyzerFixture, PowerFailureTerminatesTheInterruptedOperation)
{
    m_Analyzer.SetOperation(NOperation::eOffsetCalibration);
    m_Analyzer.Initialize(m_Console);
    for (int i = 0; i < 2; ++i)
        m_Analyzer.AddDataPoint(19.5, P2For(0.0, 19.5), 25.0, CTimeInterval());
    Data().m_eOperation = NOperation::eOffsetCalibration;
    CNumVector<double> const vBefore = Data().m_vP1;
    m_Analyzer.ReleasePressure(m_Console, 30.0, true);
    auto const& dq = CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError];
    ASSERT_FALSE(dq.empty());
    EXPECT_EQ(dq.back().GetFirstLine(), "SYS_ERR: Power Fail");
    EXPECT_EQ(dq.back().GetSecondLine(), "  2/3 completed");
    EXPECT_TRUE(m_Log.Has(CAnalyzer::eLogPowerFailure));
    EXPECT_EQ(m_pRecords[1].m_uiCycles, 2) << "the calibration's results are stored";
    EXPECT_EQ(m_Analyzer.GetOperation(), NOperation::eNone);
    EXPECT_EQ(Data().m_eOperation, NOperation::eNone);
}

TEST_F(CAnalyzerFixture, ReleasePressureOpensThenClosesTheValves)
{
    m_Analyzer.ReleasePressure(m_Console, 30.0, true);
    EXPECT_EQ(m_Module.m_vsLog.front(), "valves E");
    EXPECT_EQ(m_Module.m_vsLog.back(), "valves 0");
    EXPECT_TRUE(m_Console.m_vMessages.empty());
}

// ---- Results and review

class CAnalyzerResults : public CAnalyzerFixture
{
protected:
    // A run of cycles with these sample volumes, mass 10 g.
    void MakeRun(NOperation::EOperation eOperation, std::vector<double> const& vdVolumes)
    {
        m_Analyzer.GetParameters().m_tSampleMass.SetValue(10.0);
        m_Analyzer.SetOperation(eOperation);
        m_Analyzer.Initialize(m_Console);
        for (double d : vdVolumes)
            m_Analyzer.AddDataPoint(19.5, P2For(d, 19.5), 25.0, CTimeInterval());
    }
    std::deque<CMessage> const& ResultQueue() const
    {
        return CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueResult];
    }
};

TEST_F(CAnalyzerResults, CycleResultScreensAndMessages)
{
    Options().m_ReportOptions.m_tDisplayMode.SetValue(NNamedValues::EValue(103));
    MakeRun(NOperation::eAnalysis, {5.0, 5.0});
    m_Analyzer.ShowCycleResult(m_Console);
    EXPECT_TRUE(m_Console.Showed("V[2]=  5.0000    cm3", "Dn[2]= 2.0000  g/cm3"));
    ASSERT_EQ(ResultQueue().size(), 1u);
    EXPECT_EQ(ResultQueue()[0].GetFirstLine(), "Avg Den= 2.0000g/cm3");
    EXPECT_EQ(ResultQueue()[0].GetSecondLine(), "Std Dev= 0.0000g/cm3");
    EXPECT_EQ(StateWord(20), 1u);
    float fDensity;
    std::memcpy(&fDensity, m_pRecords[0].m_sState.m_aubBytes + 24, 4);
    EXPECT_NEAR(fDensity, 2.0f, 1e-5f);

    // One small cycle: both warnings, and the volume summary of the volume display.
    Options().m_ReportOptions.m_tDisplayMode.SetValue(NNamedValues::EValue(102));
    MakeRun(NOperation::eAnalysis, {0.5});
    m_Analyzer.ShowCycleResult(m_Console);
    EXPECT_TRUE(m_Console.Showed("V[1]=  0.5000    cm3", "Dn[1]=20.0000  g/cm3"));
    ASSERT_EQ(ResultQueue().size(), 3u);
    EXPECT_EQ(ResultQueue()[0].GetFirstLine(), "DTA_WRN: Volume <");
    EXPECT_EQ(ResultQueue()[0].GetSecondLine(), "10% of full-scale");
    EXPECT_EQ(ResultQueue()[1].GetFirstLine(), "DTA_WRN:Only 1 cycle");
    EXPECT_EQ(ResultQueue()[1].GetSecondLine(), "std dev not computed");
    EXPECT_EQ(ResultQueue()[2].GetFirstLine(), "Avg Vol=  0.5000 cm3");
    EXPECT_TRUE(m_Log.Has(CAnalyzer::eLogSampleBelowTenPercent));

    // Only a positive volume below 10% warns.
    m_Log.m_vui.clear();
    MakeRun(NOperation::eAnalysis, {-0.05, -0.05});
    m_Analyzer.ShowCycleResult(m_Console);
    EXPECT_FALSE(m_Log.Has(CAnalyzer::eLogSampleBelowTenPercent));
}

TEST_F(CAnalyzerResults, ScriptedReviewExcludesACycle)
{
    Options().m_ReportOptions.m_tRequestSampleID.SetValue(NNamedValues::eYes);
    MakeRun(NOperation::eAnalysis, {5.0, 5.1, 4.9});
    m_Analyzer.Terminate(m_Console);
    m_Console.m_vsEdits.clear();
    // Sample ID, temperature, start, end: Enter; cycle 1 next; cycle 2 excluded (and shown
    // again), then next; cycle 3: store and stop.
    m_Console.m_dqEdits = {{13}, {13}, {13}, {13}, {13}, {14, true}, {13}, {23}};
    m_Analyzer.Review(m_Console);
    EXPECT_TRUE(Data().IsExcluded(1));
    EXPECT_FALSE(Data().IsExcluded(0));
    EXPECT_EQ(m_Console.m_sLastRefused, "\"");
    ASSERT_EQ(m_Console.m_vsEdits.size(), 8u);
    EXPECT_EQ(m_Console.m_vsEdits[0], "Sample ID:|");
    EXPECT_EQ(m_Console.m_vsEdits[1], "Temperature:|25.0 \xB0"
                                      "C|ro");
    // (The first deviation is a rounding error from 0, shown with its sign.)
    EXPECT_EQ(m_Console.m_vsEdits[4].substr(0, 27), "V[1]=  5.0000    cm3|Dv[1]=");
    EXPECT_EQ(m_Console.m_vsEdits[5], "V[2]=  5.1000    cm3|Dv[2]=  0.1000   cm3");
    EXPECT_EQ(m_Console.m_vsEdits[6], "V[2]=  5.1000    cm3|Dv[2]=  0.1500   cm3|x")
        << "the deviation from the mean of the cycles still included";

    // Escape in the cycle review puts the exclusions back as they were.
    m_Console.m_dqEdits = {{13}, {13}, {13}, {13}, {14, true}, {27}};
    m_Analyzer.Review(m_Console);
    EXPECT_TRUE(Data().IsExcluded(1));
    EXPECT_FALSE(Data().IsExcluded(0));
}

TEST_F(CAnalyzerResults, ReviewWithoutData)
{
    m_Analyzer.Review(m_Console);
    ASSERT_EQ(m_Console.m_vMessages.size(), 1u);
    EXPECT_EQ(m_Console.m_vMessages[0].GetFirstLine(), "USR_ERR:");
    EXPECT_EQ(m_Console.m_vMessages[0].GetSecondLine(), "No data to review");
}

TEST_F(CAnalyzerResults, CalibrationReviewEscapeRestoresAndRecomputes)
{
    m_Analyzer.GetParameters().m_tCalStdVolume.SetValue(3.0);
    MakeRun(NOperation::eScaleCalibration, {3.0, 3.0});
    m_Analyzer.Terminate(m_Console);
    SCalibrationDataSetup& group = Options().m_CalibrationData;
    double const dCell = group.GetCellVolume(0);
    // Reference volume 3.0 -> Escape: the old parameters, and the calibration again.
    group.m_atCellVolume[0].SetValue(1.0);
    m_Console.m_dqEdits = {{27}};
    m_Analyzer.Review(m_Console);
    EXPECT_NE(group.GetCellVolume(0), 1.0) << "recomputed from the data set";
    EXPECT_DOUBLE_EQ(group.m_atCal2CellVolume[0].GetValue(), 1.0)
        << "a review's recalculation keeps the copy from before it as a scale calibration's";
    (void)dCell;
}

// ---- The module's real console over its virtual console: the lines as the LCD gets them

namespace
{
// Looks at the screen record at every key the analyzer reads.
class CWatchedConsole : public CControllerConsoleAdapter
{
public:
    CWatchedConsole(CControllerConsole& console, STaskUIScreenData const& screen)
        : CControllerConsoleAdapter(console), m_rScreen(screen)
    {
    }
    EKeyCode GetKey() override
    {
        std::string s;
        for (int i = 0; i < 3; ++i)
            s += std::string(m_rScreen.m_aachLines[i], 20) + "|";
        if (m_vsScreens.empty() || m_vsScreens.back() != s)
            m_vsScreens.push_back(s);
        return CControllerConsoleAdapter::GetKey();
    }
    bool Showed(std::string const& s) const
    {
        return std::find(m_vsScreens.begin(), m_vsScreens.end(), s) != m_vsScreens.end();
    }
    std::vector<std::string> m_vsScreens;

private:
    STaskUIScreenData const& m_rScreen;
};
} // namespace

TEST_F(CAnalyzerFixture, ScreensOnTheVirtualConsole)
{
    int aiPipe[2];
    ASSERT_EQ(::pipe2(aiPipe, O_CLOEXEC | O_NONBLOCK), 0);
    auto const pShared = std::make_unique<STaskUIShared>();
    {
        CVirtualConsole virtualConsole(aiPipe[0], &pShared->m_sScreenData, pShared->m_ScrSystem);
        CControllerConsole console(&virtualConsole);
        CWatchedConsole watched(console, pShared->m_sScreenData);
        m_Module.m_dSample = 5.0;
        m_Analyzer.Analyze(watched);
        // The second purge's venting countdown under the valve line (expansion and vent
        // open), and the first cycle's result.
        EXPECT_TRUE(std::any_of(watched.m_vsScreens.begin(), watched.m_vsScreens.end(),
                                [](std::string const& s) {
                                    return s.rfind("       X-O-O        |", 0) == 0 &&
                                           s.substr(42) == "Purg  2/2   wait  10|";
                                }));
        // (The rate criterion leaves the last 1e-4 cm3 of the settling.)
        EXPECT_TRUE(std::any_of(watched.m_vsScreens.begin(), watched.m_vsScreens.end(),
                                [](std::string const& s)
                                {
                                    return s.rfind("       X-X-O        |V[1]=  5.000", 0) == 0 &&
                                           s.substr(38, 8) == "cm3|Dn[1" &&
                                           s.substr(57) == "g/cm3|";
                                }));
    }
    ::close(aiPipe[0]);
    ::close(aiPipe[1]);
}

// ---- The start-up calibration search

TEST_F(CAnalyzerFixture, CalibrationSearchConfirmsTheSerialNumber)
{
    struct SCase
    {
        char const* m_pszName;
        std::vector<std::string> m_vsReads;
        char const* m_pszFile; // in the calibration folder
        char const* m_pszRead; // the file read, "" for none
    };
    std::vector<SCase> const vCases = {
        {"third read confirms", {"A12", "A13", "A13", "A14"}, "A13", "read A13"},
        {"five different reads: the fifth", {"S1", "S2", "S3", "S4", "S5", "S6"}, "S5", "read S5"},
        {"empty reads never confirm", {"", "", "", "", "", "E1"}, "E1", ""},
    };
    for (SCase const& c : vCases)
    {
        SCOPED_TRACE(c.m_pszName);
        CFakeModule module;
        module.m_vsSerialReads.assign(c.m_vsReads.begin(), c.m_vsReads.end());
        CAnalyzer analyzer(&module, &m_pRecords[0], &m_pRecords[1], &m_pRecords[2], &m_Log);
        // A folder of the case's own: the search links the slot to the file it found.
        NPcTest::CTempFolder folder;
        CSysRoot const root(folder.Path().string());
        analyzer.SetRoot(root);
        CCalibrationDirectory const dir("4175", 1, root);
        std::ofstream(dir.PathTo(c.m_pszFile)) << "x";
        EXPECT_TRUE(analyzer.LoadCalibrationData(m_Console));
        bool const fRead = std::find(module.m_vsLog.begin(), module.m_vsLog.end(),
                                     std::string(c.m_pszRead)) != module.m_vsLog.end();
        EXPECT_EQ(fRead, *c.m_pszRead != '\0');
        EXPECT_EQ(std::count_if(module.m_vsLog.begin(), module.m_vsLog.end(),
                                [](std::string const& s) { return s.rfind("read ", 0) == 0; }),
                  *c.m_pszRead != '\0' ? 1 : 0);
    }
}

// A module whose serial number has no file, in a slot whose link names B77's: "No" makes it
// the replacement of B77, "Yes" a new module with its own calibration.
TEST_F(CAnalyzerFixture, CalibrationSearchAsksWhetherTheModuleIsNew)
{
    for (bool const fNew : {false, true})
    {
        SCOPED_TRACE(fNew ? "new module" : "replaces B77");
        CFakeModule module;
        module.m_vsSerialReads = {"C01"};
        module.m_sSerial = "C01";
        CAnalyzer analyzer(&module, &m_pRecords[0], &m_pRecords[1], &m_pRecords[2], &m_Log);
        NPcTest::CTempFolder folder;
        CSysRoot const root(folder.Path().string());
        analyzer.SetRoot(root);
        CCalibrationDirectory dir("4175", 1, root);
        std::ofstream(dir.PathTo("B77")) << "x";
        ASSERT_TRUE(dir.UpdateUnitLink("B77"));
        CScriptConsole console;
        console.m_dqEdits = {{eKeyEnter}};
        console.m_fChoiceYes = fNew;
        EXPECT_TRUE(analyzer.LoadCalibrationData(console));
        ASSERT_FALSE(console.m_vsEdits.empty());
        EXPECT_EQ(console.m_vsEdits[0], "Add unit SN C01?|0");
        EXPECT_TRUE(module.m_sQuery.empty()) << "the question is withdrawn";
        bool const fReadB77 = std::find(module.m_vsLog.begin(), module.m_vsLog.end(), "read B77") !=
                              module.m_vsLog.end();
        EXPECT_EQ(fReadB77, !fNew);
        EXPECT_EQ(module.GetSerialNumber(false), fNew ? "C01" : "B77");
    }
}
