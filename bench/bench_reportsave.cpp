// Saving a report's data: a workbook of 65,536 rows by 8 numbers and a PDF of 50 pages,
// beside LibreOffice headless converting the same numbers from CSV into a workbook.
#include "vtrpdf.h"
#include "windc.h"
#include "xlsworkbook.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr long s_lRows = 65536;
constexpr long s_lCols = 8;

double Value(long r, long c)
{
    return static_cast<double>(r * s_lCols + c) + 0.25;
}

void BM_Workbook65536By8(benchmark::State& state)
{
    std::size_t uBytes = 0;
    for (auto _ : state)
    {
        CXlsWorkbook book;
        for (long r = 0; r < s_lRows; ++r)
            for (long c = 0; c < s_lCols; ++c)
                book.SetNumber(r, c, Value(r, c));
        std::ostringstream os;
        book.Write(os);
        uBytes = os.str().size();
        benchmark::DoNotOptimize(uBytes);
    }
    state.counters["bytes"] = static_cast<double>(uBytes);
}
BENCHMARK(BM_Workbook65536By8)->Unit(benchmark::kMillisecond);

void BM_Pdf50Pages(benchmark::State& state)
{
    std::filesystem::path const file = std::filesystem::temp_directory_path() /
                                       ("bench_pdf_" + std::to_string(::getpid()) + ".pdf");
    for (auto _ : state)
    {
        int const i = DPLCreateLibrary();
        for (int p = 0; p < 50; ++p)
        {
            auto* pDC = static_cast<IDeviceContext*>(DPLGetCanvasDC(i, 793, 1123));
            SFontDesc font;
            font.m_iPixelHeight = 14;
            pDC->SelectFont(font);
            for (int line = 0; line < 40; ++line)
                pDC->DrawText({96, 96 + line * 22, 700, 116 + line * 22},
                              L"Run " + std::to_wstring(p * 40 + line) + L"\t1.2345 g/cm\u00b3",
                              eDtLeft | eDtSingleLine | eDtNoPrefix);
            pDC->FrameRect({90, 90, 703, 1000}, 0);
            if (p == 0)
                DPLLoadFromCanvasDC(i, 96, 3);
            else
                DPLNewPageFromCanvasDC(i, 96, 3);
        }
        DPLSaveToFile(i, file.wstring().c_str());
        DPLReleaseLibrary(i);
    }
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file, ec));
    std::filesystem::remove(file, ec);
}
BENCHMARK(BM_Pdf50Pages)->Unit(benchmark::kMillisecond);

// A CSV of lRows rows converted by LibreOffice headless, its start included, with a profile
// of its own that the first run makes.
void RunLibreOffice(benchmark::State& state, long lRows)
{
    std::filesystem::path const dir =
        std::filesystem::temp_directory_path() / ("bench_soffice_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream os(dir / "data.csv");
        for (long r = 0; r < lRows; ++r)
            for (long c = 0; c < s_lCols; ++c)
                os << Value(r, c) << (c + 1 < s_lCols ? ',' : '\n');
    }
    std::string const sCommand = "soffice -env:UserInstallation=file://" + dir.string() +
                                 "/profile --headless --convert-to xls --outdir " + dir.string() +
                                 " " + (dir / "data.csv").string() + " >/dev/null 2>&1";
    // The profile is made once, outside the measured runs.
    if (std::system(sCommand.c_str()) != 0)
        state.SkipWithError("soffice failed");
    for (auto _ : state)
        if (std::system(sCommand.c_str()) != 0)
            state.SkipWithError("soffice failed");
    std::error_code ec;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(dir / "data.xls", ec));
    std::filesystem::remove_all(dir, ec);
}

// The same numbers as CSV, converted by LibreOffice headless (its start included).
void BM_LibreOfficeCsvToXls(benchmark::State& state)
{
    RunLibreOffice(state, s_lRows);
}
BENCHMARK(BM_LibreOfficeCsvToXls)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Its start alone: one row converted. The conversion's own time is the difference.
void BM_LibreOfficeStart(benchmark::State& state)
{
    RunLibreOffice(state, 1);
}
BENCHMARK(BM_LibreOfficeStart)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
} // namespace
