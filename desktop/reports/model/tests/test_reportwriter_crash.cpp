// Crash safety of the report files: a child saves generation after generation and is killed
// as it enters its Nth write or rename, for N = 1, 2, 3, ... until a run completes
// (crashtest.h). The file under the final name is then always the last generation reported
// saved or the next one, whole; never a cut one.
#include "crashtest.h"
#include "reportfilemodels.h"
#include "reportfilewrite.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
std::string ReadAll(std::filesystem::path const& path)
{
    std::ifstream is(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(is), {});
}

int LastSaved(NCrashTest::SRun const& run)
{
    return run.m_Reports.empty() ? 0 : std::stoi(run.m_Reports.back());
}

int const s_nGenerations = 4;

TEST(ReportWriterCrash, ReportFileIsTheLastSavedOrTheNextWhole)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempDir dir;
    std::filesystem::path const folder = std::filesystem::canonical(dir.Path());
    std::filesystem::path const path = folder / "run.REP";
    // Generations alternate between two models, so that a mix of them shows.
    std::string const asBytes[2] = {WrittenBytes(*TextModel()), WrittenBytes(*TableModel())};
    auto save = [&](int iGeneration)
    {
        auto const pModel = iGeneration % 2 ? TableModel() : TextModel();
        return WriteReplacingFile(CStr(path.wstring()),
                                  [&](std::filesystem::path const& temp)
                                  {
                                      std::ofstream os(temp, std::ios::binary | std::ios::trunc);
                                      pModel->WriteReportFile(os);
                                      os.close();
                                      return !os.fail();
                                  });
    };
    long const lSteps = NCrashTest::RunEveryStep(
        folder.string() + "/", [&] { ASSERT_TRUE(save(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= s_nGenerations; ++i)
                if (save(i))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            int const iSaved = LastSaved(run);
            std::string const sFile = ReadAll(path);
            EXPECT_TRUE(sFile == asBytes[iSaved % 2] || sFile == asBytes[(iSaved + 1) % 2])
                << "a cut or mixed file of " << sFile.size() << " bytes";
            CReportModel model;
            std::istringstream is(sFile);
            model.ReadReportFile(is);
            EXPECT_TRUE(!run.m_fCompleted || iSaved == s_nGenerations);
        });
    EXPECT_GT(lSteps, s_nGenerations);
}

TEST(ReportWriterCrash, StyleFileHoldsTheLastSavedStylesOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempDir dir;
    std::filesystem::path const folder = std::filesystem::canonical(dir.Path());
    std::filesystem::path const saved = SRptFont::GetStyleFilePath();
    SRptFont::SetStyleFilePath(folder / "font.dta");
    auto save = [](int iGeneration)
    {
        SRptFont::ResetStyleTable();
        for (std::size_t ui = 0; ui < SRptFont::eStyleCount; ++ui)
            SRptFont::StyleTable()[ui].m_nSize = 10 + iGeneration;
        return SRptFont::SaveStyleTable();
    };
    long const lSteps = NCrashTest::RunEveryStep(
        folder.string() + "/", [&] { ASSERT_TRUE(save(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= s_nGenerations; ++i)
                if (save(i))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            SRptFont::ResetStyleTable();
            ASSERT_TRUE(SRptFont::LoadStyleTable());
            int const iSaved = LastSaved(run);
            for (SRptStyle const& style : SRptFont::StyleTable())
            {
                int const iFound = style.m_nSize - 10;
                EXPECT_TRUE(iFound == iSaved || iFound == iSaved + 1) << iFound << " vs " << iSaved;
                EXPECT_EQ(style.m_nSize, SRptFont::StyleTable()[0].m_nSize) << "mixed";
            }
        });
    EXPECT_GT(lSteps, s_nGenerations);
    SRptFont::SetStyleFilePath(saved);
    SRptFont::ResetStyleTable();
}
} // namespace
