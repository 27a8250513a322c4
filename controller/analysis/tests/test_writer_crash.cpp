// Crash safety of the controller's writers of users' files: a child saves generation after
// generation and is killed as it enters its Nth write or rename, for N = 1, 2, 3, ... until
// a run completes (crashtest.h). After each, the file reads whole and holds the generation
// last reported saved or the one after it, never a mix.
#include "collecteddata.h"
#include "crashtest.h"
#include "pctestsupport.h"
#include "setupoptions.h"
#include "setupscope.h"
#include "sharedsetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using NPcTest::CTempFolder;

namespace
{
int const s_nGenerations = 5;

int LastSaved(NCrashTest::SRun const& run)
{
    return run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
}

std::string Folder(CTempFolder const& folder)
{
    return std::filesystem::canonical(folder.Path()).string() + "/";
}

CCollectedData RunData(int iGeneration)
{
    CCollectedData data("4175", "1234", 10, CCollectedData::eAnalysis);
    data.m_Parameters.m_tSampleID.SetValue("generation " + std::to_string(iGeneration));
    data.m_nCycles = 20 + iGeneration;
    for (auto* pv : {&data.m_vP1, &data.m_vP2, &data.m_vTemperature})
    {
        pv->SetDim(static_cast<std::uint32_t>(data.m_nCycles), true);
        for (std::uint32_t ui = 0; ui < pv->Size(); ++ui)
            (*pv)[ui] = iGeneration + ui / 8.0;
    }
    data.m_vElapsedTime.SetDim(static_cast<std::uint32_t>(data.m_nCycles), true);
    data.m_vExcluded.SetDim(static_cast<std::uint32_t>(data.m_nCycles), true);
    for (std::uint32_t ui = 0; ui < data.m_vExcluded.Size(); ++ui)
    {
        data.m_vElapsedTime[ui] = 1000 * ui;
        data.m_vExcluded[ui] = ui % 7 == 3;
    }
    return data;
}

TEST(ControllerWriterCrash, DataFileHoldsTheLastSavedRunOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempFolder const folder;
    std::string const sPath = Folder(folder) + "run";
    long const lSteps = NCrashTest::RunEveryStep(
        Folder(folder), [&] { ASSERT_TRUE(RunData(0).SaveDataFile(sPath, 0)); },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= s_nGenerations; ++i)
                if (RunData(i).SaveDataFile(sPath, 0))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            CCollectedData read("4175", "", 0, CCollectedData::eAnalysis);
            ASSERT_TRUE(read.LoadDataFile(sPath));
            int const iSaved = LastSaved(run);
            std::string const sID = read.m_Parameters.m_tSampleID.GetValue();
            int const iFound = std::stoi(sID.substr(sID.find(' ') + 1));
            EXPECT_TRUE(iFound == iSaved || iFound == iSaved + 1) << iFound << " vs " << iSaved;
            // The run's times are the clock's when it was made.
            CCollectedData want = RunData(iFound);
            want.m_tStartDate = read.m_tStartDate;
            want.m_tStartTime = read.m_tStartTime;
            want.m_tEndDate = read.m_tEndDate;
            want.m_tEndTime = read.m_tEndTime;
            EXPECT_EQ(read.FormatDataFile(0), want.FormatDataFile(0)) << "mixed";
            EXPECT_TRUE(!run.m_fCompleted || iSaved == s_nGenerations);
        });
    EXPECT_GT(lSteps, s_nGenerations);
}

TEST(ControllerWriterCrash, OptionsFilesHoldTheLastSavedOptionsOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CSetupScope const scope;
    CTempFolder const folder;
    CSysRoot const root(folder.Path().string());
    std::filesystem::create_directories(folder.Path() / "var/opt/lib/4175/setup");
    SSharedSetup shared;
    auto set = [&](int iGeneration)
    {
        SSetupOptions& options = *SSetupOptions::Instance();
        options = SSetupOptions();
        options.Bind(&shared);
        shared.SetDefaults();
        options.m_AnalysisParameters.m_tPurgeCount.SetValue(1 + iGeneration);
        std::string const sMail = "g" + std::to_string(iGeneration) + "@lab";
        std::strcpy(shared.m_szEMailAddress, sMail.c_str());
    };
    long const lSteps = NCrashTest::RunEveryStep(
        Folder(folder),
        [&]
        {
            set(0);
            ASSERT_TRUE(SSetupOptions::Instance()->Save("4175", "1234", 0, root));
        },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= s_nGenerations; ++i)
            {
                set(i);
                if (SSetupOptions::Instance()->Save("4175", "1234", 0, root))
                    r.Report(std::to_string(i));
            }
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            set(99);
            std::string sProblem;
            EXPECT_TRUE(SSetupOptions::Instance()->Load("4175", "1234", root, &sProblem))
                << sProblem;
            int const iSaved = LastSaved(run);
            int const iModule =
                SSetupOptions::Instance()->m_AnalysisParameters.m_tPurgeCount.GetValue() - 1;
            EXPECT_TRUE(iModule == iSaved || iModule == iSaved + 1) << iModule << " vs " << iSaved;
            std::string const sMail = shared.m_szEMailAddress;
            EXPECT_TRUE(sMail == "g" + std::to_string(iSaved) + "@lab" ||
                        sMail == "g" + std::to_string(iSaved + 1) + "@lab")
                << sMail << " vs " << iSaved;
            EXPECT_TRUE(!run.m_fCompleted || iSaved == s_nGenerations);
        });
    EXPECT_GT(lSteps, s_nGenerations);
}
} // namespace
