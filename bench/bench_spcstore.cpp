// The SPC store of 1,000 sample documents rebuilt from their files (each sample opened once,
// every variable 100-179 computed), beside only opening and loading the same documents,
// which is the floor of any rebuild. The samples go to a temporary folder of the run.
#include "benchdocuments.h"
#include "filemanager.h"
#include "sample4170.h"
#include "samplefamily4170.h"
#include "sampleinfo4170.h"
#include "spcopt.h"
#include "spcvariabledefs.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int s_nSamples = 1000;

std::string TempFolder()
{
    std::string s = (std::filesystem::temp_directory_path() / "vtrbenchXXXXXX").string();
    char* psz = ::mkdtemp(s.data());
    return psz ? std::string(psz) + "/" : std::string("/tmp/");
}

struct SSamples
{
    SSamples()
    {
        RegisterBenchDocuments(m_Manager);
        std::string const sFolder = TempFolder();
        m_sFolder = std::wstring(sFolder.begin(), sFolder.end());
        for (int i = 0; i < s_nSamples; ++i)
        {
            CFileSpec const path(CStr(m_sFolder + L"S" + std::to_wstring(i) + L".SMP"));
            std::unique_ptr<NKyn::CSample4170> p(
                dynamic_cast<NKyn::CSample4170*>(CreateSample4170(path, CCoordSubset::eModeEdit)));
            p->GetInfo().m_Mass.m_SampleMass = DSampleMass(2.5 + i * 1e-3);
            for (std::uint16_t uw = 0; uw < 10; ++uw)
                p->GetCollected().PutAnalysisCycle(18.0f + uw * 0.01f, 7.5f, 21.0f, uw * 60u, 0,
                                                   uw);
            p->SetStatus(CSampleBase::eStatusAnalysed);
            p->Save(CFileSpec());
            m_Files.push_back(path);
        }
    }
    ~SSamples()
    {
        SetDocumentFileManager(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(std::string(m_sFolder.begin(), m_sFolder.end()), ec);
    }

    CFileManager m_Manager;
    std::wstring m_sFolder;
    std::vector<CFileSpec> m_Files;
};

SSamples& Samples()
{
    static SSamples s_Samples;
    return s_Samples;
}

void BM_RebuildStore(benchmark::State& state)
{
    SSamples& samples = Samples();
    NKyn::CSPCOpt options(&samples.m_Manager, CFileSpec(CStr(samples.m_sFolder + L"b.SPC")),
                          CCoordSubset::eModeEdit, nullptr);
    for (std::uint16_t uw = NSPCVariableDefs::eFirstId; uw <= NSPCVariableDefs::eLastId; ++uw)
        options.GetVarList().AddVariable(NKyn::CSPCVariable(uw));
    options.GetSampleList().m_Files = samples.m_Files;
    for (auto _ : state)
    {
        options.GetAllData().Rebuild();
        benchmark::DoNotOptimize(options.GetAllData().GetCount());
    }
    state.SetItemsProcessed(state.iterations() * s_nSamples);
}
BENCHMARK(BM_RebuildStore)->Unit(benchmark::kMillisecond);

void BM_LoadSamplesOnly(benchmark::State& state)
{
    SSamples& samples = Samples();
    for (auto _ : state)
        for (CFileSpec const& file : samples.m_Files)
        {
            std::unique_ptr<CCoordSubset> p(
                CreateSampleForSpc(&samples.m_Manager, file, CCoordSubset::eModeReadOnly));
            benchmark::DoNotOptimize(p->IsLoaded());
        }
    state.SetItemsProcessed(state.iterations() * s_nSamples);
}
BENCHMARK(BM_LoadSamplesOnly)->Unit(benchmark::kMillisecond);
} // namespace
