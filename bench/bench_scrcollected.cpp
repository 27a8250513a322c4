// A service-test run's recorded table: 1,000,000 points of pressure and temperature merged
// in blocks of 80 points into the collected data of a document in run mode (5), which saves
// its data block each time a table switches to a new one; alone (/0) and with every point
// read back after every 100th merge (/1). Beside it an SQLite table of the same rows in WAL
// mode with synchronous FULL, committing where the collected data saves, and read back
// alike. Files go to a temporary folder of the run.
#include "filemanager.h"
#include "scrcollecteddata.h"
#include "subsetfile.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
constexpr std::uint32_t culPoints = 1000000;
constexpr std::uint16_t cuiPerBlock = 80;
constexpr std::uint16_t cuiValues = 2;
constexpr std::uint32_t culReadEvery = 100;
// Points of a data block: a new one starts when 12 bytes x points exceed 56320.
constexpr std::uint32_t culPerDataBlock = 56320 / (4 * (cuiValues + 1)) + 1;

std::string TempFolder()
{
    std::string s = (std::filesystem::temp_directory_path() / "vtrbenchXXXXXX").string();
    char* psz = ::mkdtemp(s.data());
    return psz ? std::string(psz) + "/" : std::string("/tmp/");
}

// The service-test document, only its file matters here.
class CBenchDocument : public CCoordSubset
{
public:
    CBenchDocument(CFileManager* pHub, CFileSpec const& path)
        : CCoordSubset(pHub, path, CollectedDataBase::eModeRun, 1)
    {
        Connect();
    }
    std::int16_t GetSubsetId() override { return 1050; }
    void Clear() override {}
    std::uint32_t GetSize() override { return 1; }
    std::int16_t ReadBody(std::istream&) override { return 1; }
    std::int16_t WriteBody(std::ostream&) override { return 1; }
};

// Record block number n of the run, as the channel hands it over.
std::unique_ptr<CScrRecBlock> Block(std::uint32_t n)
{
    std::size_t const uiBytes = 12 + 4u * (cuiValues + 1u) * cuiPerBlock;
    std::unique_ptr<char[]> p(new char[uiBytes]());
    std::uint16_t const auiHeader[6] = {0,           cuiValues, 1, static_cast<std::uint16_t>(n),
                                        cuiPerBlock, 0};
    std::memcpy(p.get(), auiHeader, 12);
    for (std::uint16_t i = 0; i < cuiPerBlock; ++i)
    {
        CScrRecPoint point(p.get() + 12 + 4u * (cuiValues + 1u) * i);
        point.SetTime(CTimeInterval((n * cuiPerBlock + i) * 100u));
        point.Set(0, 12.5f + i * 1e-3f);
        point.Set(1, 25.0f);
    }
    return std::make_unique<CScrRecBlock>(std::move(p));
}

double ReadAll(CScrCollTableData& table)
{
    double d = 0;
    for (std::uint32_t i = 0; i < table.GetPointCount(); ++i)
        d += table.GetRecord(i).Get(0);
    return d;
}

void BM_MergeCollected(benchmark::State& state)
{
    bool const fRead = state.range(0) != 0;
    std::string const sFolder = TempFolder();
    for (auto _ : state)
    {
        std::string const sPath = sFolder + "run.ZEZ";
        std::filesystem::remove(sPath);
        CFileManager hub{CStr(L"4175"), true};
        CBenchDocument doc(&hub, CFileSpec(CStr(std::wstring(sPath.begin(), sPath.end()))));
        CScrCollectedData data(&doc);
        for (std::uint32_t n = 0; n < culPoints / cuiPerBlock; ++n)
        {
            data.MergeBlock(*Block(n));
            if (fRead && (n + 1) % culReadEvery == 0)
                benchmark::DoNotOptimize(ReadAll(data.GetTable(0)));
        }
        benchmark::DoNotOptimize(data.SaveTo(doc.GetRootFile()));
        if (data.GetTable(0).GetPointCount() != culPoints)
            state.SkipWithError("points lost");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * culPoints);
    std::filesystem::remove_all(sFolder);
}
BENCHMARK(BM_MergeCollected)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

double SqliteReadAll(sqlite3* pDb)
{
    sqlite3_stmt* pSelect = nullptr;
    sqlite3_prepare_v2(pDb, "SELECT Pressure FROM Points ORDER BY Time", -1, &pSelect, nullptr);
    double d = 0;
    while (sqlite3_step(pSelect) == SQLITE_ROW)
        d += sqlite3_column_double(pSelect, 0);
    sqlite3_finalize(pSelect);
    return d;
}

void BM_MergeSqlite(benchmark::State& state)
{
    bool const fRead = state.range(0) != 0;
    std::string const sFolder = TempFolder();
    for (auto _ : state)
    {
        std::string const sPath = sFolder + "run.db3";
        std::filesystem::remove(sPath);
        sqlite3* pDb = nullptr;
        sqlite3_open(sPath.c_str(), &pDb);
        sqlite3_exec(pDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                     nullptr);
        sqlite3_exec(pDb,
                     "CREATE TABLE Points (Time INTEGER PRIMARY KEY, Pressure REAL, Temperature "
                     "REAL)",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* pInsert = nullptr;
        sqlite3_prepare_v2(pDb, "INSERT INTO Points VALUES (?, ?, ?)", -1, &pInsert, nullptr);
        sqlite3_exec(pDb, "BEGIN", nullptr, nullptr, nullptr);
        std::uint32_t ulSinceCommit = 0;
        for (std::uint32_t n = 0; n < culPoints / cuiPerBlock; ++n)
        {
            std::unique_ptr<CScrRecBlock> const pBlock = Block(n);
            for (std::uint16_t i = 0; i < pBlock->GetNumPoints(); ++i)
            {
                CScrRecPoint const point = pBlock->GetPoint(i);
                sqlite3_bind_int64(pInsert, 1, point.GetTime().m_ulMs);
                sqlite3_bind_double(pInsert, 2, point.Get(0));
                sqlite3_bind_double(pInsert, 3, point.Get(1));
                sqlite3_step(pInsert);
                sqlite3_reset(pInsert);
                // The collected data saves as a table moves to its next data block.
                if (++ulSinceCommit == culPerDataBlock)
                {
                    sqlite3_exec(pDb, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
                    ulSinceCommit = 0;
                }
            }
            if (fRead && (n + 1) % culReadEvery == 0)
                benchmark::DoNotOptimize(SqliteReadAll(pDb));
        }
        sqlite3_finalize(pInsert);
        sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(pDb);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * culPoints);
    std::filesystem::remove_all(sFolder);
}
BENCHMARK(BM_MergeSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
