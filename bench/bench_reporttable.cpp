// The table pane's text form of a table of 20,000 rows and 8 columns (the cells of
// reporttable_peer.py), beside Python's csv module writing the same cells
// (bench/compare.py runs both).
#include "reportmodel.h"
#include "reporttablewin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>

namespace
{
constexpr int s_nRows = 20000;
constexpr int s_nColumns = 8;

void BM_TableCopyAsText(benchmark::State& state)
{
    CReportModel model;
    CReportTypeData* pType = model.AddReportType(CStr(L"Bench"));
    CReportTableData* pTable = pType->AddTableItem();
    for (int c = 0; c < s_nColumns; ++c)
    {
        CDataSetColumnMap::SEntry& e = model.NewDataSetColumn();
        for (int r = 0; r < s_nRows; ++r)
        {
            wchar_t buf[32];
            std::swprintf(buf, 32, L"%.4f", r * 0.001 + c);
            e.m_pColumn->AddString(CStr(buf));
        }
        pTable->AddColumn(c, CStr(L"Column " + std::to_wstring(c)), e.m_pColumn.get());
    }
    CReportTableWin pane;
    pane.LinkData(pTable);
    std::size_t uChars = 0;
    for (auto _ : state)
    {
        std::wostringstream os;
        pane.CopyAsText(os);
        uChars = os.str().size();
        benchmark::DoNotOptimize(uChars);
    }
    state.counters["chars"] = static_cast<double>(uChars);
}
} // namespace

BENCHMARK(BM_TableCopyAsText)->Unit(benchmark::kMillisecond)->Iterations(5);
