// What a run does on every analysis-data reply: 999 cycles stored into the collected data
// inside an update bracket and the part saved in place into its sample file; beside writing
// and flushing what the save writes and flushes to a plain file. Files go to a temporary
// folder of the run. And a report's cycle table of 100, 999 and 10,000 rows built and
// written as the report's XML text, and built alone.
#include "calcdensora.h"
#include "collecteddata4170.h"
#include "cycletables.h"
#include "filemanager.h"
#include "reportmodel.h"
#include "reportxmlfile.h"
#include "subsetfile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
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

// The reference writes and flushes what a save does: the part's bytes with the directory
// behind them, flushed, then the header that points at the directory, flushed.
void BM_WriteAndFlushAsTheSave(benchmark::State& state)
{
    std::string const sFolder = TempFolder();
    std::string const sSample = sFolder + "run.SMP";
    CFileManager hub{CStr(L"4175"), true};
    CBenchSample sample(&hub, CFileSpec(CStr(std::wstring(sSample.begin(), sSample.end()))));
    NKyn::CCollectedData4170 data(&sample);
    StoreReply(data, 1);
    data.WriteSegment(sample.GetRootFile());
    data.EndUpdate();
    std::int32_t const lDirectory = sample.GetRootFile()->GetHeader().m_lDirLength;
    std::string const sBody(data.GetSize() + static_cast<std::size_t>(std::max(lDirectory, 0)),
                            'c');
    std::string const sHeader(32, 'h');
    std::string const sPath = sFolder + "plain.bin";
    int const fd = ::open(sPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0)
    {
        state.SkipWithError("cannot create the file");
        return;
    }
    for (auto _ : state)
    {
        if (::pwrite(fd, sBody.data(), sBody.size(), 32) != static_cast<ssize_t>(sBody.size()) ||
            ::fdatasync(fd) != 0 ||
            ::pwrite(fd, sHeader.data(), sHeader.size(), 0) !=
                static_cast<ssize_t>(sHeader.size()) ||
            ::fdatasync(fd) != 0)
        {
            state.SkipWithError("write failed");
            break;
        }
    }
    ::close(fd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(sBody.size() + sHeader.size()));
    state.counters["bytes"] = static_cast<double>(sBody.size() + sHeader.size());
    std::filesystem::remove_all(sFolder);
}
BENCHMARK(BM_WriteAndFlushAsTheSave)->Unit(benchmark::kMicrosecond);

// A table's rows as a run of ulRows cycles leaves them.
struct SCycleRows
{
    explicit SCycleRows(std::uint32_t ulRows)
        : m_Elapsed(ulRows), m_P1(ulRows), m_P2(ulRows), m_Temperature(ulRows)
    {
        for (std::uint32_t ul = 0; ul < ulRows; ++ul)
        {
            m_Elapsed[ul] = ul * 60u + 7u;
            m_P1[ul] = 19.5f + static_cast<float>(ul) * 1e-4f;
            m_P2[ul] = 8.25f + static_cast<float>(ul) * 1e-5f;
            m_Temperature[ul] = 22.5f;
        }
        StoreReply(m_Data, 1);
        m_Data.EndUpdate();
        m_Calculator = m_Data.MakeVolumeCalculator();
    }

    CReportDataItemBase* Write(CReportModel& model) const
    {
        CReportTypeData* pType = model.AddReportType(CStr(L"bench"));
        return NKyn::WriteCycleTable(m_Calculator, pType, model, true, nullptr, 23228, m_Elapsed,
                                     m_P1, m_P2, m_Temperature);
    }

    NKyn::CCollectedData4170 m_Data{nullptr};
    CCalcDensoraCore m_Calculator;
    CNumVector<std::uint32_t> m_Elapsed;
    CNumVector<float> m_P1;
    CNumVector<float> m_P2;
    CNumVector<float> m_Temperature;
};

// The bytes handed to the stream, counted and let go: what the writer does, without the
// cost of a sink (a string stream would add regrowing its string, which no save does; a
// file, the file system's work, which is the same for any writer).
class CCountingBuf : public std::streambuf
{
public:
    std::size_t m_uiBytes = 0;

protected:
    int_type overflow(int_type c) override
    {
        m_uiBytes += traits_type::eq_int_type(c, traits_type::eof()) ? 0 : 1;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(char const*, std::streamsize n) override
    {
        m_uiBytes += static_cast<std::size_t>(n);
        return n;
    }
};

void BM_CycleTableBuiltAndWritten(benchmark::State& state)
{
    SCycleRows const rows(static_cast<std::uint32_t>(state.range(0)));
    std::size_t uiBytes = 0;
    for (auto _ : state)
    {
        CReportModel model;
        rows.Write(model);
        CCountingBuf sink;
        std::ostream os(&sink);
        benchmark::DoNotOptimize(SaveReportXml(model, os));
        uiBytes = sink.m_uiBytes;
    }
    state.counters["bytes"] = static_cast<double>(uiBytes);
}
BENCHMARK(BM_CycleTableBuiltAndWritten)
    ->Arg(100)
    ->Arg(999)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// The same table built into its report and the report let go, without writing it.
void BM_CycleTableBuilt(benchmark::State& state)
{
    SCycleRows const rows(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state)
    {
        CReportModel model;
        benchmark::DoNotOptimize(rows.Write(model));
    }
}
BENCHMARK(BM_CycleTableBuilt)->Arg(100)->Arg(999)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
