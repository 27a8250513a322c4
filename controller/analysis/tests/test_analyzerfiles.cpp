// The module's files as the analyzer keeps them through the real module proxy: a second
// module that reports the shared serial number "0000" gets an options file and a data
// folder of its own, named as its calibration file is; and the proxy's watch on the status
// block tells a silent module.
#include "amcontroltestsupport.h"
#include "analyzertestsupport.h"

#include <filesystem>

using namespace NAMControlTest;

TEST(AnalyzerFiles, SecondModuleWithSerialZeroKeepsItsOwnFiles)
{
    NAnalyzerTest::CSimulatedTime const time;
    CFixedClock const clock;
    CSetupScope const setup;
    NPcTest::CTempFolder folder;
    CSysRoot const root(folder.Path().string());
    CCommandPipe pipe;
    SAMStatus status1{};
    SAMStatus status2{};
    FillStatus(status1);
    FillStatus(status2);
    for (SAMStatus* p : {&status1, &status2})
    {
        std::memcpy(p->m_szSerialNumber, "0000", 5);
        p->m_sCalibration = FactoryCalibration();
    }
    CAMControl first(0, pipe.WriteEnd(), status1, root);
    CAMControl second(1, pipe.WriteEnd(), status2, root);
    ASSERT_TRUE(first.LoadAMCalibration());
    ASSERT_TRUE(second.LoadAMCalibration());
    EXPECT_EQ(first.GetStorageName(), "0000");
    EXPECT_EQ(second.GetStorageName(), "0000_2");

    auto const pRecords = std::make_unique<SSharedAnalysisInfo[]>(3);
    NAnalyzerTest::CRecordingLog log;
    NAnalyzerTest::CScriptConsole console;
    CMessageQueue::Instance().Clear();
    struct SUnit
    {
        CAMControl* m_pControl;
        char const* m_pszName;
        bool m_fNotice;
    };
    for (SUnit const& u : {SUnit{&first, "0000", false}, SUnit{&second, "0000_2", true}})
    {
        SCOPED_TRACE(u.m_pszName);
        CAnalyzer analyzer(u.m_pControl, &pRecords[0], &pRecords[1], &pRecords[2], &log);
        analyzer.SetRoot(root);
        analyzer.LoadDataSetsFromDisk();
        CSetupDirectory const options("4175", u.m_pszName, root);
        EXPECT_TRUE(options.FileExists(u.m_pszName)) << "the options file";
        auto const& dq = CMessageQueue::Instance().m_aQueues[CMessageQueue::eQueueError];
        EXPECT_EQ(!dq.empty(), u.m_fNotice);
        if (u.m_fNotice && !dq.empty())
        {
            EXPECT_EQ(dq.back().GetFirstLine(), "SN 0000 shared");
            EXPECT_EQ(dq.back().GetSecondLine(), "files as 0000_2");
        }
        analyzer.GetParameters().m_tSampleID.SetValue("run");
        analyzer.SetOperation(NOperation::eAnalysis);
        analyzer.Initialize(console);
        CDataDirectory const data("4175", u.m_pszName, root);
        EXPECT_TRUE(data.FileExists("run")) << "the data folder";
        EXPECT_EQ(analyzer.GetCurrentData()->m_sSerialNumber, "0000")
            << "the file still names the module's own serial number";
        analyzer.SetOperation(NOperation::eNone);
    }
    // The unit links still tell which unit has which files.
    EXPECT_EQ(
        CCalibrationDirectory("4175", 2, root)
            .GetUnitLinkTarget()
            .substr(CCalibrationDirectory("4175", 2, root).GetUnitLinkTarget().rfind('/') + 1),
        "0000_2");
}

TEST(AnalyzerFiles, ProxyTellsAModuleThatStoppedAnswering)
{
    NAnalyzerTest::CSimulatedTime const time;
    NPcTest::CTempFolder folder;
    CCommandPipe pipe;
    SAMStatus status{};
    FillStatus(status);
    CAMControl control(0, pipe.WriteEnd(), status, CSysRoot(folder.Path().string()));
    EXPECT_TRUE(control.IsAnswering());
    SleepMicroseconds(9000000);
    EXPECT_TRUE(control.IsAnswering()) << "9 s without a refresh is still a slow chain";
    ++status.m_ubRefreshCount;
    EXPECT_TRUE(control.IsAnswering());
    SleepMicroseconds(9000000);
    EXPECT_TRUE(control.IsAnswering());
    SleepMicroseconds(2000000);
    EXPECT_FALSE(control.IsAnswering()) << "over 10 s since the last refresh";
    ++status.m_ubRefreshCount;
    EXPECT_TRUE(control.IsAnswering());

    // Simulated 50 times faster, 10 s of the chain's are a fifth of a second of the
    // machine's: the limit is a second of the machine's then.
    SetTimeScale(50);
    ++status.m_ubRefreshCount;
    EXPECT_TRUE(control.IsAnswering());
    SleepMicroseconds(49000000);
    EXPECT_TRUE(control.IsAnswering()) << "0.98 s of the machine's";
    SleepMicroseconds(2000000);
    EXPECT_FALSE(control.IsAnswering()) << "over a second of the machine's";
    SetTimeScale(1.0);
}

// The plumbing the set-up computes with after the start is the module's: what it had, or,
// on its first start, what it was just given by its cell size; never the options file's.
TEST(AnalyzerFiles, PlumbingAtStartIsWhatTheModuleHas)
{
    struct SCase
    {
        char const* m_pszName;
        int m_iChamber;
        char m_chOptions;      // reversed 2, set 4
        int m_iFile;           // an earlier options file: -1 none, 0 normal, 1 reversed
        char m_chOptionsAfter; // the module's bits after the start
    };
    SCase const aCases[] = {
        {"first start, 2000 cm3, no options file", 2000, '0', -1, '6'},
        {"first start, 1 cm3, the file said normal", 1, '0', 0, '6'},
        {"first start, 10 cm3, the file said reversed", 10, '0', 1, '4'},
        {"set normal, the file said reversed", 2000, '4', 1, '4'},
        {"set reversed, the file said normal", 10, '6', 0, '6'},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        NAnalyzerTest::CSimulatedTime const time;
        CFixedClock const clock;
        CSetupScope const setup;
        NPcTest::CTempFolder folder;
        CSysRoot const root(folder.Path().string());
        SSetupOptions::Instance()->SetDefaults();
        if (c.m_iFile >= 0)
        {
            SSetupOptions::Instance()->m_CalibrationData.m_fReversedPlumbing = c.m_iFile == 1;
            // Without the shared block it says false, the options file written all the same.
            SSetupOptions::Instance()->Save("4175", "1001", 0, root);
            ASSERT_TRUE(CSetupDirectory("4175", "1001", root).FileExists("1001"));
        }
        CCommandPipe pipe;
        SAMStatus status{};
        FillStatus(status);
        status.m_iChamberVolume = c.m_iChamber;
        status.m_ulOptionBits = static_cast<std::uint32_t>(c.m_chOptions);
        status.m_sCalibration = FactoryCalibration();
        CAMControl control(0, pipe.WriteEnd(), status, root);
        ASSERT_TRUE(control.LoadAMCalibration());
        NAnalyzerTest::CRecordingLog log;
        auto const pRecords = std::make_unique<SSharedAnalysisInfo[]>(3);
        CAnalyzer analyzer(&control, &pRecords[0], &pRecords[1], &pRecords[2], &log);
        analyzer.SetRoot(root);
        analyzer.LoadDataSetsFromDisk();

        bool const fReversed = c.m_chOptionsAfter == '6';
        EXPECT_EQ(control.IsReversePlumbed(), fReversed ? 1 : 0);
        EXPECT_EQ(SSetupOptions::Instance()->m_CalibrationData.m_fReversedPlumbing, fReversed);
        std::vector<SCommand> const vCommands = pipe.Take();
        SCommand const given{50, LE({std::uint32_t(c.m_chOptionsAfter)})};
        EXPECT_EQ(std::count(vCommands.begin(), vCommands.end(), given),
                  c.m_chOptions == '0' ? 1 : 0)
            << "the option bits go to the module only when it had none";
        // The next start finds the same in the options file.
        SSetupOptions::Instance()->m_CalibrationData.m_fReversedPlumbing = !fReversed;
        ASSERT_TRUE(SSetupOptions::Instance()->Load("4175", "1001", root, nullptr));
        EXPECT_EQ(SSetupOptions::Instance()->m_CalibrationData.m_fReversedPlumbing, fReversed);
    }
}

// A calibration record that the module refuses (the desktop program's, through the
// dispatcher) leaves the module, its calibration file, the set-up and the options file as
// they were, and only the log tells of it; a good one changes them all.
TEST(AnalyzerFiles, ARefusedCalibrationChangesNothing)
{
    NAnalyzerTest::CSimulatedTime const time;
    CFixedClock const clock;
    CSetupScope const setup;
    NPcTest::CTempFolder folder;
    CSysRoot const root(folder.Path().string());
    CCommandPipe pipe;
    SAMStatus status{};
    FillStatus(status);
    status.m_sCalibration = FactoryCalibration();
    CAMControl control(0, pipe.WriteEnd(), status, root);
    ASSERT_TRUE(control.LoadAMCalibration());
    NAnalyzerTest::CRecordingLog log;
    auto const pRecords = std::make_unique<SSharedAnalysisInfo[]>(3);
    CAnalyzer analyzer(&control, &pRecords[0], &pRecords[1], &pRecords[2], &log);
    analyzer.SetRoot(root);
    analyzer.LoadDataSetsFromDisk();
    pipe.Take();

    CSetupDirectory const options("4175", "1001", root);
    std::string const sOptionsFile = options.PathTo(options.GetFileName());
    std::string const sCalibrationFile = control.GetCalibrationFilePath();
    std::string const sOptionsBefore = ReadAll(sOptionsFile);
    std::string const sCalibrationBefore = ReadAll(sCalibrationFile);
    ASSERT_FALSE(sOptionsBefore.empty());
    ASSERT_FALSE(sCalibrationBefore.empty());
    SCalibrationDataSetup const groupBefore = SSetupOptions::Instance()->m_CalibrationData;
    SCalibrationData const before = control.GetCalibrationData();

    // New volumes in every cup, a standard's volume too, so that any copy would show.
    SCalibrationData good = FactoryCalibration();
    good.m_lPressureOffsetTime = 1765000000;
    for (int i = 0; i < SCalibrationData::eInserts; ++i)
    {
        good.m_afCellVolume[i] = 12.25f - static_cast<float>(i);
        good.m_afExpansionVolume[i] = 7.5f + static_cast<float>(i);
        good.m_aulReserved[i] = FloatBits(3.5f);
    }
    struct SCase
    {
        char const* m_pszName;
        void (*m_fnBreak)(SCalibrationData&);
    };
    SCase const aCases[] = {
        {"pressure offset 0", [](SCalibrationData& s) { s.m_lPressureOffset = 0; }},
        {"pressure offset negative", [](SCalibrationData& s) { s.m_lPressureOffset = -5; }},
        {"temperature offset 0", [](SCalibrationData& s) { s.m_lTemperatureOffset = 0; }},
        {"pressure scale 0", [](SCalibrationData& s) { s.m_fPressureScale = 0.0f; }},
        {"pressure scale negative", [](SCalibrationData& s) { s.m_fPressureScale = -2.56e-6f; }},
        {"pressure offset time negative",
         [](SCalibrationData& s) { s.m_lPressureOffsetTime = -1; }},
        {"pressure scale time negative", [](SCalibrationData& s) { s.m_lPressureScaleTime = -1; }},
        {"temperature time negative", [](SCalibrationData& s) { s.m_lTemperatureOffsetTime = -1; }},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        SCalibrationData bad = good;
        c.m_fnBreak(bad);
        log.m_vui.clear();
        analyzer.SetAMCalibration(bad);
        EXPECT_EQ(log.m_vui, std::vector<std::uint16_t>{CAnalyzer::eLogCalibrationRefused});
        EXPECT_TRUE(pipe.Take().empty()) << "nothing went to the module";
        EXPECT_TRUE(control.GetCalibrationData() == before);
        EXPECT_EQ(ReadAll(sCalibrationFile), sCalibrationBefore);
        EXPECT_EQ(ReadAll(sOptionsFile), sOptionsBefore);
        SCalibrationDataSetup const& group = SSetupOptions::Instance()->m_CalibrationData;
        for (int i = 0; i < SCalibrationData::eInserts; ++i)
        {
            EXPECT_EQ(group.GetCellVolume(i), groupBefore.GetCellVolume(i)) << i;
            EXPECT_EQ(group.GetExpansionVolume(i), groupBefore.GetExpansionVolume(i)) << i;
            auto const ui = static_cast<std::size_t>(i);
            EXPECT_EQ(group.m_atReferenceVolume[ui].GetValue(),
                      groupBefore.m_atReferenceVolume[ui].GetValue())
                << i;
        }
    }

    log.m_vui.clear();
    analyzer.SetAMCalibration(good);
    EXPECT_TRUE(log.m_vui.empty());
    std::vector<SCommand> const vCommands = pipe.Take();
    ASSERT_EQ(vCommands.size(), 1u);
    EXPECT_EQ(vCommands[0].m_ulCode, 62u);
    EXPECT_TRUE(control.GetCalibrationData() == good);
    EXPECT_NE(ReadAll(sCalibrationFile), sCalibrationBefore);
    EXPECT_NE(ReadAll(sOptionsFile), sOptionsBefore);
    SCalibrationDataSetup const& group = SSetupOptions::Instance()->m_CalibrationData;
    for (int i = 0; i < SCalibrationData::eInserts; ++i)
    {
        EXPECT_NEAR(group.GetCellVolume(i), 12.25 - i, 1e-4) << i;
        EXPECT_NEAR(group.GetExpansionVolume(i), 7.5 + i, 1e-4) << i;
        EXPECT_NEAR(group.m_atReferenceVolume[static_cast<std::size_t>(i)].GetValue(), 3.5, 1e-4)
            << i;
    }
}
