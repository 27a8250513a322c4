// The file selector over the folder of 10,000 sample documents (filelistfolder.h), in the
// sample-open mode (3) of its dialog on the window model: the attribute cache's listing
// alone, as bench_filelist measures it (the reference); refreshing the selector (the same
// listing, the status texts, the list's 10,000 rows filled and sorted by name); filling the
// rows again from the entries; and sorting the filled list by its description column,
// ascending and descending in turn. The cache is hot in all of them.
#include "filelistfolder.h"

#include "appmainwnd.h"
#include "defaults.h"
#include "fileselector.h"
#include "filesubsystem.h"
#include "listctrlfield.h"
#include "logger.h"
#include "wininput.h"
#include "winmodel.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
using namespace bench_filelist;

// Runs the body inside the selector's dialog, then closes it.
void InSelector(benchmark::State& state, std::function<void(CFileSelector&)> const& fnBody)
{
    auto const pOldLogger = CLogger::SetInstance(std::make_shared<CLogger>());
    CDefaults::Instance().SetDataFolder(Folder().Spec().GetFolder());
    auto pFiles = std::make_unique<CFileSubsystem>(CStr(L"4175"));
    SetFilters(pFiles->GetFileManager());
    {
        CWinModel model;
        CScriptedInput input;
        model.SetInputSource(&input);
        SCreateParams main;
        main.m_uStyle = eWsPopup | eWsVisible;
        main.m_rect = SRect{0, 0, 1000, 700};
        SetAppMainWnd(model.CreateWindow(main));
        CFileSpec start = Folder().Spec();
        start.SetFileName(CStr(L"*.SMP"));
        CFileSelector selector(GetFileSelectParams(3), start.GetPath(), nullptr, 0, CStr(),
                               nullptr);
        input.Call(
            [&]
            {
                if (selector.GetEntries().size() != static_cast<std::size_t>(Files()))
                    state.SkipWithError("the selector lists too few files");
                else
                    fnBody(selector);
            });
        input.Key(eVkEscape);
        selector.Run();
        SetAppMainWnd(nullptr);
    }
    pFiles.reset();
    CDefaults::Instance().SetDataFolder(CStr());
    CLogger::SetInstance(pOldLogger);
}

void BM_ListingAlone(benchmark::State& state)
{
    CFileManager manager;
    SetFilters(manager);
    std::vector<SFileListRow> rows;
    manager.ListFileAttributes(Folder().Spec(), rows, {}, {});
    for (auto _ : state)
    {
        rows.clear();
        manager.ListFileAttributes(Folder().Spec(), rows, {}, {});
        benchmark::DoNotOptimize(rows.data());
    }
    if (rows.size() != static_cast<std::size_t>(Files()))
        state.SkipWithError("the listing is incomplete");
    state.SetItemsProcessed(state.iterations() * Files());
}

void BM_RefreshSelector(benchmark::State& state)
{
    InSelector(state,
               [&](CFileSelector& selector)
               {
                   for (auto _ : state)
                       selector.RefreshList();
               });
    state.SetItemsProcessed(state.iterations() * Files());
}

void BM_FillList(benchmark::State& state)
{
    InSelector(state,
               [&](CFileSelector& selector)
               {
                   for (auto _ : state)
                       selector.FillList();
               });
    state.SetItemsProcessed(state.iterations() * Files());
}

void BM_SortByDescription(benchmark::State& state)
{
    InSelector(state,
               [&](CFileSelector& selector)
               {
                   CWnd* pList = selector.GetListField()->GetSafeWnd();
                   TLvCompare const pfn = GetFileEntryComparer(true, false);
                   TLParam lSort = 2; // the description column, ascending
                   for (auto _ : state)
                   {
                       pList->SendMessage(eLvmSortItems, static_cast<TWParam>(lSort),
                                          reinterpret_cast<TLParam>(pfn));
                       lSort = -lSort;
                   }
               });
    state.SetItemsProcessed(state.iterations() * Files());
}

BENCHMARK(BM_ListingAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshSelector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByDescription)->Unit(benchmark::kMillisecond);
} // namespace
