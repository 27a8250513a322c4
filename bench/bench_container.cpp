// Writing and reading back many small and a few large records: 10,000 records of 1 KB
// appended to one sequential segment of a container file through its stream buffer of
// 64 KB, and 100 records of 1 MB as record segments of their own; beside SQLite, one table
// of blobs, and LMDB, the same bytes as keyed records. All flush to the disk: the container
// at each of its commits, which are each record and each buffer of appends. SQLite writes
// all records in one transaction (rollback journal, synchronous FULL), and, as LMDB does,
// commits where the container commits (every 64 records of 1 KB, every record of 1 MB),
// which is the same promise to a crash: SQLite with its rollback journal and in WAL mode
// with synchronous FULL. The disk's flush latency drifts within a run: bench/compare.py
// runs these interleaved in rounds. Files go to a temporary folder of the run.
#include "filemanager.h"
#include "seqsegment.h"
#include "storedform.h"
#include "subsetfile.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#if VTR_HAVE_LMDB
#include <lmdb.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <unistd.h>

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

// The system calls that the container's commits cannot do without, and nothing else:
// per commit the new bytes at the end and a directory image of 14,526 bytes in one of two
// places, a flush, the 32-byte header, a flush, and the mark on the freed place; then
// the bytes read back in pieces. The bound below which its format cannot go on this disk.
void CommitFloorRun(benchmark::State& state, std::size_t uiTotal, std::size_t uiPiece,
                    int iExtraCommits)
{
    std::string const sFolder = TempFolder();
    std::string const sPiece(uiPiece, 'r');
    std::string const sDir(14526, 'd');
    std::string const sHeader(32, 'h');
    std::string const sMark(18, 'f');
    std::string back(uiPiece, '\0');
    std::size_t const uiCommits = (uiTotal + uiPiece - 1) / uiPiece;
    for (auto _ : state)
    {
        std::string const sPath = sFolder + "bench.bin";
        std::filesystem::remove(sPath);
        int const iFd = ::open(sPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        std::uint64_t ulEnd = 32 + 2 * sDir.size();
        bool fOk = iFd >= 0 && ::pwrite(iFd, sHeader.data(), sHeader.size(), 0) > 0 &&
                   ::pwrite(iFd, sDir.data(), sDir.size(), 32) > 0 && ::fsync(iFd) == 0;
        for (std::size_t ui = 0; fOk && ui < uiCommits + std::size_t(iExtraCommits); ++ui)
        {
            std::size_t const n = ui < uiCommits ? std::min(uiPiece, uiTotal - ui * uiPiece) : 18;
            off_t const dir = static_cast<off_t>(32 + (ui % 2) * sDir.size());
            off_t const freed = static_cast<off_t>(32 + ((ui + 1) % 2) * sDir.size());
            fOk = ::pwrite(iFd, sPiece.data(), n, static_cast<off_t>(ulEnd)) > 0 &&
                  ::pwrite(iFd, sDir.data(), sDir.size(), dir) > 0 && ::fdatasync(iFd) == 0 &&
                  ::pwrite(iFd, sHeader.data(), sHeader.size(), 0) > 0 && ::fdatasync(iFd) == 0 &&
                  ::pwrite(iFd, sMark.data(), sMark.size(), freed) > 0;
            ulEnd += n;
        }
        std::size_t uiRead = 0;
        for (std::size_t ui = 0; fOk && ui < uiCommits; ++ui)
        {
            ssize_t const i = ::pread(iFd, back.data(), back.size(),
                                      static_cast<off_t>(32 + 2 * sDir.size() + ui * uiPiece));
            uiRead += i > 0 ? static_cast<std::size_t>(i) : 0;
        }
        if (iFd >= 0)
            ::close(iFd);
        if (!fOk)
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(uiRead);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(uiTotal) * 2);
    std::filesystem::remove_all(sFolder);
}

// A transaction of iPerCommit records at a time (all, when 0); fWal: in WAL mode with
// synchronous FULL, which flushes the log at each commit.
void SqliteRun(benchmark::State& state, int iCount, std::size_t uiBytes, int iPerCommit = 0,
               bool fWal = false)
{
    std::string const sFolder = TempFolder();
    std::string const sRecord(uiBytes, 'r');
    for (auto _ : state)
    {
        std::string const sPath = sFolder + "bench.db3";
        std::filesystem::remove(sPath);
        sqlite3* pDb = nullptr;
        sqlite3_open(sPath.c_str(), &pDb);
        if (fWal)
            sqlite3_exec(pDb, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr,
                         nullptr);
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
            if (iPerCommit > 0 && (i + 1) % iPerCommit == 0 && i + 1 < iCount)
                sqlite3_exec(pDb, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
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

#if VTR_HAVE_LMDB
// A write transaction of iPerCommit records at a time, each committed with its flush (the
// environment's defaults); keys are the records' numbers, read back in their order.
void LmdbRun(benchmark::State& state, int iCount, std::size_t uiBytes, int iPerCommit)
{
    std::string const sFolder = TempFolder();
    std::string sRecord(uiBytes, 'r');
    for (auto _ : state)
    {
        std::string const sPath = sFolder + "bench.mdb";
        std::filesystem::remove(sPath);
        std::filesystem::remove(sPath + "-lock");
        MDB_env* pEnv = nullptr;
        MDB_txn* pTxn = nullptr;
        MDB_dbi dbi = 0;
        bool fOk = mdb_env_create(&pEnv) == 0 &&
                   mdb_env_set_mapsize(pEnv, std::size_t(1) << 30) == 0 &&
                   mdb_env_open(pEnv, sPath.c_str(), MDB_NOSUBDIR, 0666) == 0 &&
                   mdb_txn_begin(pEnv, nullptr, 0, &pTxn) == 0 &&
                   mdb_dbi_open(pTxn, nullptr, MDB_INTEGERKEY, &dbi) == 0;
        for (int i = 0; fOk && i < iCount; ++i)
        {
            unsigned int uKey = static_cast<unsigned int>(i);
            MDB_val key{sizeof uKey, &uKey};
            MDB_val data{sRecord.size(), sRecord.data()};
            fOk = mdb_put(pTxn, dbi, &key, &data, MDB_APPEND) == 0;
            if (fOk && (i + 1) % iPerCommit == 0 && i + 1 < iCount)
            {
                fOk = mdb_txn_commit(pTxn) == 0;
                pTxn = nullptr;
                fOk = fOk && mdb_txn_begin(pEnv, nullptr, 0, &pTxn) == 0;
            }
        }
        if (pTxn)
            fOk = mdb_txn_commit(pTxn) == 0 && fOk;
        pTxn = nullptr;
        std::size_t uiRead = 0;
        MDB_cursor* pCursor = nullptr;
        if (fOk && mdb_txn_begin(pEnv, nullptr, MDB_RDONLY, &pTxn) == 0 &&
            mdb_cursor_open(pTxn, dbi, &pCursor) == 0)
        {
            MDB_val key, data;
            for (int iOp = MDB_FIRST;
                 mdb_cursor_get(pCursor, &key, &data, static_cast<MDB_cursor_op>(iOp)) == 0;
                 iOp = MDB_NEXT)
                uiRead += data.mv_size;
            mdb_cursor_close(pCursor);
        }
        if (pTxn)
            mdb_txn_abort(pTxn);
        if (pEnv)
            mdb_env_close(pEnv);
        if (!fOk || uiRead != uiBytes * static_cast<std::size_t>(iCount))
            state.SkipWithError("LMDB failed");
        benchmark::DoNotOptimize(uiRead);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * iCount *
                            static_cast<std::int64_t>(uiBytes) * 2);
    std::filesystem::remove_all(sFolder);
}
#endif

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
void BM_Sqlite_10000x1KB_CommitPer64KB(benchmark::State& state)
{
    SqliteRun(state, 10000, 1024, 64);
}
void BM_Sqlite_100x1MB_CommitEach(benchmark::State& state)
{
    SqliteRun(state, 100, 1 << 20, 1);
}
void BM_SqliteWal_10000x1KB_CommitPer64KB(benchmark::State& state)
{
    SqliteRun(state, 10000, 1024, 64, true);
}
void BM_SqliteWal_100x1MB_CommitEach(benchmark::State& state)
{
    SqliteRun(state, 100, 1 << 20, 1, true);
}
#if VTR_HAVE_LMDB
void BM_Lmdb_10000x1KB_CommitPer64KB(benchmark::State& state)
{
    LmdbRun(state, 10000, 1024, 64);
}
void BM_Lmdb_100x1MB_CommitEach(benchmark::State& state)
{
    LmdbRun(state, 100, 1 << 20, 1);
}
#endif
// With the commit that makes the sequential segment.
void BM_CommitFloor_10000x1KB(benchmark::State& state)
{
    CommitFloorRun(state, 10000 * 1024, 65536, 1);
}
void BM_CommitFloor_100x1MB(benchmark::State& state)
{
    CommitFloorRun(state, 100 * (1 << 20), 1 << 20, 0);
}
// The cost's growth with the work: 1,000, 10,000 and 100,000 records of 256 bytes, which
// keeps the largest within a sequential segment's size limit.
void BM_ContainerRecords(benchmark::State& state)
{
    ContainerRun(state, static_cast<int>(state.range(0)), 256);
}
} // namespace

BENCHMARK(BM_ContainerRecords)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Container_10000x1KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_10000x1KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Container_100x1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_100x1MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_10000x1KB_CommitPer64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_100x1MB_CommitEach)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWal_10000x1KB_CommitPer64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteWal_100x1MB_CommitEach)->Unit(benchmark::kMillisecond);
#if VTR_HAVE_LMDB
BENCHMARK(BM_Lmdb_10000x1KB_CommitPer64KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lmdb_100x1MB_CommitEach)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_CommitFloor_10000x1KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommitFloor_100x1MB)->Unit(benchmark::kMillisecond);
