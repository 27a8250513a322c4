// What a run does on every analysis-data reply: 999 cycles stored into the collected data
// inside an update bracket and the part saved in place into its sample file; beside writing
// and fsyncing the same number of bytes to a plain file. Files go to a temporary folder of
// the run.
#include "collecteddata4170.h"
#include "filemanager.h"
#include "subsetfile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The sample document the part belongs to; only its file matters here.
class CBenchSample : public CCoordSubset
{
public:
    CBenchSample(CFileManager* pHub, CFileSpec const& path)
        : CCoordSubset(pHub, path, CCoordSubset::eModeEdit, 1)
    {
        Connect();
    }
    std::int16_t GetSubsetId() override { return 1401; }
    void Clear() override {}
    std::uint32_t GetSize() override { return 1; }
    std::int16_t ReadBody(std::istream&) override { return 1; }
    std::int16_t WriteBody(std::ostream&) override { return 1; }
};

std::string TempFolder()
{
    std::string s = (std::filesystem::temp_directory_path() / "vtrbenchXXXXXX").string();
    char* psz = ::mkdtemp(s.data());
    return psz ? std::string(psz) + "/" : std::string("/tmp/");
}

constexpr std::uint16_t uwCycles = 999;

void StoreReply(NKyn::CCollectedData4170& data, unsigned int uiRound)
{
    data.BeginUpdate();
    for (std::uint16_t uw = 0; uw < uwCycles; ++uw)
        data.PutAnalysisCycle(19.5f + uw * 1e-4f, 8.25f + uiRound * 1e-6f, 22.5f, uw * 60u, 0, uw);
}

void BM_StoreReplyAndSaveInPlace(benchmark::State& state)
{
    std::string const sPath = TempFolder() + "run.SMP";
    CFileManager hub{CStr(L"4175"), true};
    CBenchSample sample(&hub, CFileSpec(CStr(std::wstring(sPath.begin(), sPath.end()))));
    NKyn::CCollectedData4170 data(&sample);
    unsigned int uiRound = 0;
    for (auto _ : state)
    {
        StoreReply(data, ++uiRound);
        benchmark::DoNotOptimize(data.WriteSegment(sample.GetRootFile()));
        data.EndUpdate();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * data.GetSize());
    state.counters["bytes"] = data.GetSize();
    std::filesystem::remove_all(std::filesystem::path(sPath).parent_path());
}
BENCHMARK(BM_StoreReplyAndSaveInPlace)->Unit(benchmark::kMicrosecond);

void BM_WriteAndFsyncSameBytes(benchmark::State& state)
{
    NKyn::CCollectedData4170 data(nullptr);
    StoreReply(data, 1);
    data.EndUpdate();
    std::string const sBytes(data.GetSize(), 'c');
    std::string const sPath = TempFolder() + "plain.bin";
    int const fd = ::open(sPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
    {
        state.SkipWithError("cannot create the file");
        return;
    }
    for (auto _ : state)
    {
        if (::pwrite(fd, sBytes.data(), sBytes.size(), 0) != static_cast<ssize_t>(sBytes.size()) ||
            ::fsync(fd) != 0)
        {
            state.SkipWithError("write failed");
            break;
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sBytes.size());
    std::filesystem::remove_all(std::filesystem::path(sPath).parent_path());
}
BENCHMARK(BM_WriteAndFsyncSameBytes)->Unit(benchmark::kMicrosecond);
} // namespace
