// Writing and reading back many small and a few large records: 10,000 records of 1 KB
// appended to one sequential segment of a container file through its stream buffer, and
// 100 records of 1 MB as record segments of their own; beside SQLite, one table of blobs
// written in one transaction. Both flush to the disk (SQLite's default synchronous mode;
// the container commits each record and each buffer of appends). Files go to a temporary
// folder of the run.
#include "filemanager.h"
#include "seqsegment.h"
#include "storedform.h"
#include "subsetfile.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace
{
// Writes a view of the caller's bytes, as SQLite binds them without a copy; reads into
// its own string.
class CBlob : public CFileVXI
{
public:
    CBlob(std::int16_t iId, std::string_view s) : m_iId(iId), m_Out(s) {}
    std::int16_t GetSubsetId() override { return m_iId; }
    void Clear() override { m_sData.clear(); }
    std::uint32_t GetSize() override { return 5 + static_cast<std::uint32_t>(m_Out.size()); }
    std::int16_t ReadBody(std::istream& is) override
    {
        std::uint32_t ul = 0;
        if (!NStored::ReadU32(is, ul) || !NStored::CanHold(is, ul, 1))
            return 0;
        m_sData.assign(ul, '\0');
        return is.read(m_sData.data(), ul) ? 1 : 0;
    }
    std::int16_t WriteBody(std::ostream& os) override
    {
        NStored::WriteU32(os, static_cast<std::uint32_t>(m_Out.size()));
        os.write(m_Out.data(), static_cast<std::streamsize>(m_Out.size()));
        return 1;
    }
    std::int16_t m_iId;
    std::string_view m_Out;
    std::string m_sData;
};

struct CClient : CBaseVXI
{
    using CBaseVXI::CBaseVXI;
    void OnNotify(SSubsetKey const&, CBaseRequest&) override {}
    int OnRequest(SSubsetKey const&, CBaseRequest&) override { return CBaseRequest::eNotConcerned; }
};

std::string TempFolder()
{
    std::string s = (std::filesystem::temp_directory_path() / "vtrbenchXXXXXX").string();
    char* psz = ::mkdtemp(s.data());
    return psz ? std::string(psz) + "/" : std::string("/tmp/");
}

void ContainerRun(benchmark::State& state, int iCount, std::size_t uiBytes)
{
    std::string const sFolder = TempFolder();
    std::string const sRecord(uiBytes, 'r');
    for (auto _ : state)
    {
        std::string const sPath = sFolder + "bench.smp";
        std::filesystem::remove(sPath);
        CFileManager hub;
        CFileSpec const path(CStr(std::wstring(sPath.begin(), sPath.end())));
        SSubsetKey key;
        key.m_sPath = path.GetPath();
        CSubsetFile file(&hub, path, key, 2);
        CClient client(&hub);
        hub.Connect(&client, 0, path.GetPath(), 1);
        std::size_t uiRead = 0;
        if (uiBytes <= 4096)
        {
            {
                CSeqSegmentStreambuff buf(file.OpenWriter(&client), 65536);
                std::ostream os(&buf);
                for (int i = 0; i < iCount; ++i)
                    os.write(sRecord.data(), static_cast<std::streamsize>(sRecord.size()));
            }
            CSeqSegmentStreambuff in(file.OpenReader(&client, 2000, true), 65536);
            std::istream is(&in);
            std::string back(uiBytes, '\0');
            while (is.read(back.data(), static_cast<std::streamsize>(back.size())))
                uiRead += back.size();
        }
        else
        {
            for (int i = 0; i < iCount; ++i)
            {
                CBlob blob(static_cast<std::int16_t>(200 + i), sRecord);
                file.WriteSubset(&blob);
            }
            for (int i = 0; i < iCount; ++i)
            {
                CBlob blob(static_cast<std::int16_t>(200 + i), {});
                file.ReadSubset(&blob, false);
                uiRead += blob.m_sData.size();
            }
        }
        benchmark::DoNotOptimize(uiRead);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * iCount *
                            static_cast<std::int64_t>(uiBytes) * 2);
    std::filesystem::remove_all(sFolder);
}

void SqliteRun(benchmark::State& state, int iCount, std::size_t uiBytes)
{
    std::string const sFolder = TempFolder();
    std::string const sRecord(uiBytes, 'r');
    for (auto _ : state)
    {
        std::string const sPath = sFolder + "bench.db3";
        std::filesystem::remove(sPath);
        sqlite3* pDb = nullptr;
        sqlite3_open(sPath.c_str(), &pDb);
        sqlite3_exec(pDb, "CREATE TABLE Records (Id INTEGER PRIMARY KEY, Data BLOB)", nullptr,
                     nullptr, nullptr);
        sqlite3_exec(pDb, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* pInsert = nullptr;
        sqlite3_prepare_v2(pDb, "INSERT INTO Records (Id, Data) VALUES (?, ?)", -1, &pInsert,
                           nullptr);
        for (int i = 0; i < iCount; ++i)
        {
            sqlite3_bind_int(pInsert, 1, i);
            sqlite3_bind_blob(pInsert, 2, sRecord.data(), static_cast<int>(sRecord.size()),
                              SQLITE_STATIC);
            sqlite3_step(pInsert);
            sqlite3_reset(pInsert);
        }
        sqlite3_finalize(pInsert);
        sqlite3_exec(pDb, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt* pSelect = nullptr;
        sqlite3_prepare_v2(pDb, "SELECT Data FROM Records ORDER BY Id", -1, &pSelect, nullptr);
        std::size_t uiRead = 0;
        while (sqlite3_step(pSelect) == SQLITE_ROW)
            uiRead += static_cast<std::size_t>(sqlite3_column_bytes(pSelect, 0));
        sqlite3_finalize(pSelect);
        sqlite3_close(pDb);
        benchmark::DoNotOptimize(uiRead);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * iCount *
                            static_cast<std::int64_t>(uiBytes) * 2);
    std::filesystem::remove_all(sFolder);
}

void BM_Container_10000x1KB(benchmark::State& state)
{
    ContainerRun(state, 10000, 1024);
}
void BM_Sqlite_10000x1KB(benchmark::State& state)
{
    SqliteRun(state, 10000, 1024);
}
void BM_Container_100x1MB(benchmark::State& state)
{
    ContainerRun(state, 100, 1 << 20);
}
void BM_Sqlite_100x1MB(benchmark::State& state)
{
    SqliteRun(state, 100, 1 << 20);
}
} // namespace

BENCHMARK(BM_Container_10000x1KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_10000x1KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Container_100x1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_100x1MB)->Unit(benchmark::kMillisecond);
