// Listing a folder of 10,000 sample documents through the open-file manager: with a cold
// cache (no VTRDIR.DB3: every file is opened, read and stored), with a warm cache (a new
// manager loads the database and only looks at write times) and with a hot one (the same
// manager again, nothing changed). bench/filelist_peer.py does the same with os.scandir
// and sqlite3; bench/filelist_compare.py runs both over one folder.
//
// The folder is that of filelistfolder.h.
#include "filelistfolder.h"

#include <benchmark/benchmark.h>

namespace
{
namespace fs = std::filesystem;
using namespace bench_filelist;

void ListOnce(benchmark::State& state, CFileManager& manager)
{
    std::vector<SFileListRow> rows;
    if (manager.ListFileAttributes(Folder().Spec(), rows, {}, {}) != 0 ||
        rows.size() != static_cast<std::size_t>(Files()))
        state.SkipWithError("the listing is incomplete");
    benchmark::DoNotOptimize(rows.data());
}

void BM_ListColdCache(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        fs::remove(Folder().m_Path / "VTRDIR.DB3");
        state.ResumeTiming();
        CFileManager manager;
        SetFilters(manager);
        ListOnce(state, manager);
    }
    state.SetItemsProcessed(state.iterations() * Files());
}

void BM_ListWarmCache(benchmark::State& state)
{
    {
        CFileManager manager;
        SetFilters(manager);
        ListOnce(state, manager);
    }
    for (auto _ : state)
    {
        CFileManager manager;
        SetFilters(manager);
        ListOnce(state, manager);
    }
    state.SetItemsProcessed(state.iterations() * Files());
}

void BM_ListHotCache(benchmark::State& state)
{
    CFileManager manager;
    SetFilters(manager);
    ListOnce(state, manager);
    for (auto _ : state)
        ListOnce(state, manager);
    state.SetItemsProcessed(state.iterations() * Files());
}

BENCHMARK(BM_ListColdCache)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListWarmCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListHotCache)->Unit(benchmark::kMillisecond);
} // namespace
