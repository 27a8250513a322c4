// The SPC reports of a store of 10,000 records: the tabular report's pages and 12 graph sets
// (six control charts and six correlations of three variables each) generated into a
// report model. bench/spcreports_peer.py does the same sums and texts with numpy on the
// same records, read from CSV; the records follow one rule on both sides.
#include "benchdocuments.h"
#include "filemanager.h"
#include "reportmodel.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "spcdata.h"
#include "spcopt.h"
#include "spcreport.h"
#include "spcvariable.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int s_nRecords = 10000;
constexpr std::uint16_t s_auwVars[] = {105, 106, 107};

// The rule bench/spcreports_peer.py repeats: the times visit the records out of file order.
double Value(int i, int k)
{
    double const x = 2.5 + (i % 97) * 0.01;
    if (k == 0)
        return x;
    if (k == 1)
        return 1.0 + 0.5 * x + (i % 13) * 0.001;
    return 10.0 + ((i * 7) % 101) * 0.1;
}

struct SStore
{
    SStore()
    {
        RegisterBenchDocuments(m_Manager);
        std::wstring const sFolder = std::filesystem::temp_directory_path().wstring() + L"/";
        m_pOptions = std::make_unique<NKyn::CSPCOpt>(
            &m_Manager, CFileSpec(CStr(sFolder + L"b.SPC")), CCoordSubset::eModeEdit, nullptr);
        for (std::uint16_t uw : s_auwVars)
            m_pOptions->GetVarList().AddVariable(NKyn::CSPCVariable(uw));
        m_pStore = std::make_unique<CSPCAllData>(m_pOptions.get());
        for (int i = 0; i < s_nRecords; ++i)
        {
            auto p = std::make_shared<CSPCData>(
                CFileSpec(CStr(sFolder + L"S" + std::to_wstring(10000 + i) + L".SMP")));
            p->SetTime(static_cast<TTime64>(1700000000 + 3600LL * ((i * 7919LL) % s_nRecords)));
            for (int k = 0; k < 3; ++k)
                p->SetValue(s_auwVars[k], Value(i, k));
            m_pStore->InsertByFile(p);
        }
        m_pStore->SortByTime();

        m_pTable = std::make_unique<CSPCTabularReport>(m_pOptions.get());
        m_pTable->Clear();
        m_pTable->m_setIds = {s_auwVars[0], s_auwVars[1], s_auwVars[2]};
        for (std::uint16_t uw = 0; uw < 12; ++uw)
        {
            auto p = std::make_unique<CSPCGraphSet>(m_pOptions.get(), CSPCGraphSet::eFirstId + uw);
            p->Clear();
            p->m_uwSort = uw % 2 == 0 ? NSPC::eSortTime : NSPC::eSortFileName;
            if (uw < 6)
            {
                p->m_uwCalc = CSPCGraphSet::eControlChart;
                p->m_auwYVars = {s_auwVars[0], s_auwVars[1], s_auwVars[2]};
                for (CSPCControlData& control : p->m_Control)
                {
                    control.m_uwCenter = CSPCControlData::eCenterMean;
                    control.m_uwLimit = CSPCControlData::eLimitSigma;
                    control.m_NSigma.SetValue(3);
                }
            }
            else
            {
                p->m_uwCalc = CSPCGraphSet::eCorrelation;
                p->m_uwXVar = s_auwVars[0];
                p->m_auwYVars = {s_auwVars[1], s_auwVars[2], 0};
            }
            m_vSets.push_back(std::move(p));
        }
    }
    ~SStore()
    {
        m_vSets.clear();
        m_pTable.reset();
        m_pStore.reset();
        m_pOptions.reset();
        SetDocumentFileManager(nullptr);
    }

    CFileManager m_Manager;
    std::unique_ptr<NKyn::CSPCOpt> m_pOptions;
    std::unique_ptr<CSPCAllData> m_pStore;
    std::unique_ptr<CSPCTabularReport> m_pTable;
    std::vector<std::unique_ptr<CSPCGraphSet>> m_vSets;
};

void BM_SpcReportsGenerated(benchmark::State& state)
{
    static SStore s_Store;
    std::size_t uiItems = 0;
    for (auto _ : state)
    {
        CReportModel model;
        for (int iPage = 0; iPage < s_Store.m_pTable->GetPageCount(); ++iPage)
            s_Store.m_pTable->GenerateReport(iPage, *s_Store.m_pStore, nullptr, model,
                                             model.AddReportType(CStr(L"table")));
        for (auto const& pSet : s_Store.m_vSets)
            pSet->GenerateReport(0, *s_Store.m_pStore, nullptr, model,
                                 model.AddReportType(CStr(L"graphs")));
        uiItems = model.GetColumns().GetCount();
        benchmark::DoNotOptimize(uiItems);
    }
    state.counters["columns"] = static_cast<double>(uiItems);
}
BENCHMARK(BM_SpcReportsGenerated)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
