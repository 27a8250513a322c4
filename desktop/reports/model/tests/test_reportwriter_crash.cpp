// Crash safety of the report files (the report file, the workbook a report is saved as, the
// style file; the PDF and the other savers share the report file's way of replacing a
// file): a child saves generation after generation and is killed as it enters its Nth
// write or rename, for N = 1, 2, 3, ... until a run completes (crashtest.h). The file under
// the final name is then always the last generation reported saved or the next one, whole;
// never a cut one.
#include "crashtest.h"
#include "reportfilemodels.h"
#include "reportfilewrite.h"
#include "tempdir.h"
#include "xlssheetwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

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

// Saves generations 1 to s_nGenerations over generation 0; check gets the last generation
// reported saved after each run.
void CheckSavedGenerations(std::filesystem::path const& folder,
                           std::function<bool(int)> const& save,
                           std::function<void(int)> const& check)
{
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
            check(LastSaved(run));
            EXPECT_TRUE(!run.m_fCompleted || LastSaved(run) == s_nGenerations);
        });
    EXPECT_GT(lSteps, s_nGenerations);
}

// The file must be the bytes of the last generation reported saved or of the next.
std::function<void(int)> IsSavedOrNext(std::filesystem::path const& path,
                                       std::function<std::string(int)> const& bytesOf)
{
    return [=](int iSaved)
    {
        std::string const sFile = ReadAll(path);
        EXPECT_TRUE(sFile == bytesOf(iSaved) || sFile == bytesOf(iSaved + 1))
            << "a cut or mixed file of " << sFile.size() << " bytes";
    };
}

TEST(ReportWriterCrash, ReportFileIsTheLastSavedOrTheNextWhole)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempDir dir;
    std::filesystem::path const folder = std::filesystem::canonical(dir.Path());
    std::filesystem::path const path = folder / "run.REP";
    // Generations alternate between two models, so that a mix of them shows.
    auto model = [](int iGeneration) { return iGeneration % 2 ? TableModel() : TextModel(); };
    auto save = [&](int iGeneration)
    {
        auto const pModel = model(iGeneration);
        return WriteReplacingFile(CStr(path.wstring()),
                                  [&](std::filesystem::path const& temp)
                                  {
                                      std::ofstream os(temp, std::ios::binary | std::ios::trunc);
                                      pModel->WriteReportFile(os);
                                      os.close();
                                      return !os.fail();
                                  });
    };
    CheckSavedGenerations(
        folder, save,
        IsSavedOrNext(path, [&](int iGeneration) { return WrittenBytes(*model(iGeneration)); }));
}

// The workbook a report is saved as, with the generation in its first cell.
void FillSheet(CXlsSheetWriter& sheet, int iGeneration)
{
    sheet.PutNumber(0, 0, iGeneration);
    for (int i = 0; i < 200 + 50 * iGeneration; ++i)
        sheet.PutText(1 + i, i % 5, CStr(L"cell " + std::to_wstring(i)));
}

TEST(ReportWriterCrash, WorkbookIsTheLastSavedOrTheNextWhole)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    CTempDir dir;
    std::filesystem::path const folder = std::filesystem::canonical(dir.Path());
    std::filesystem::path const path = folder / "run.xls";
    auto save = [&](int iGeneration)
    {
        CXlsSheetWriter sheet(CStr(path.wstring()));
        FillSheet(sheet, iGeneration);
        return sheet.Save();
    };
    auto bytesOf = [](int iGeneration)
    {
        CXlsSheetWriter sheet(CStr(L"/unused.xls"));
        FillSheet(sheet, iGeneration);
        std::ostringstream os;
        sheet.GetWorkbook().Write(os);
        return os.str();
    };
    CheckSavedGenerations(folder, save, IsSavedOrNext(path, bytesOf));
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
    auto check = [](int iSaved)
    {
        SRptFont::ResetStyleTable();
        ASSERT_TRUE(SRptFont::LoadStyleTable());
        for (SRptStyle const& style : SRptFont::StyleTable())
        {
            int const iFound = style.m_nSize - 10;
            EXPECT_TRUE(iFound == iSaved || iFound == iSaved + 1) << iFound << " vs " << iSaved;
            EXPECT_EQ(style.m_nSize, SRptFont::StyleTable()[0].m_nSize) << "mixed";
        }
    };
    CheckSavedGenerations(folder, save, check);
    SRptFont::SetStyleFilePath(saved);
    SRptFont::ResetStyleTable();
}
} // namespace
