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
}
