// A unit's instrument log of 12,000 entries: reading it whole, newest first, through the
// log's iterator, and pruning it (read, decide, write the copy, flush, rename). The file is
// written afresh before each pruning, as the daily pruning finds it. bench/instlog_peer.py
// reads the same file with Python's struct module; bench/instlog_compare.py runs both.
//
// VTR_INSTLOG_FILE, when set, names a file that receives the log as it is measured, for
// the peer to read.
#include "instlog.h"
#include "instlogfile.h"
#include "instunitif.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{
constexpr std::size_t kEntries = 12000;

class CBenchUnit : public CInstUnitIf
{
public:
    explicit CBenchUnit(CStr sFolder) : m_sFolder(std::move(sFolder)) {}
    CStr GetSerial() const override { return CStr(L"B1"); }
    std::uint16_t GetUnit() const override { return 1; }
    void ReadSetting(CStr const& sKey, CStr& sOut, CStr const& sDefault, CIniFile const*,
                     bool) const override
    {
        auto const it = m_settings.find(sKey.Text());
        sOut = it == m_settings.end() ? sDefault : CStr(it->second);
    }
    void WriteSetting(CStr const& sKey, CStr const& sValue) const override
    {
        m_settings[sKey.Text()] = sValue.Text();
    }
    CFileSpec GetHardwareDir() const override { return CFileSpec(m_sFolder + L"B1.sst"); }
    CStr GetHardwareFolder() const override { return m_sFolder; }

    CStr m_sFolder;
    mutable std::map<std::wstring, std::wstring> m_settings;
};

struct SRig
{
    SRig()
    {
        m_Path = std::filesystem::temp_directory_path() / "vtrbenchinstlog";
        std::filesystem::create_directories(m_Path);
        m_pUnit = std::make_shared<CBenchUnit>(CStr(m_Path.wstring() + L"/"));
        m_pLog = CreateInstLog(m_pUnit);
        m_pFile = std::dynamic_pointer_cast<CInstLogFile>(m_pLog->GetConfig()->GetData().lock());
        // Mixed categories, one a minute, 12,000 newest back to about eight days ago.
        TTime64 const tNow = CInstLogFile::Now();
        for (std::size_t ui = 0; ui < kEntries; ++ui)
            AppendStoredLogEntry(m_sBytes,
                                 CStr(L"Analysis of sample " + std::to_wstring(ui) + L" finished"),
                                 static_cast<std::uint16_t>(ui % 6),
                                 SDateTime(tNow - 60 * static_cast<TTime64>(kEntries - ui)));
        Rewrite();
        if (char const* psz = std::getenv("VTR_INSTLOG_FILE"))
            std::ofstream(psz, std::ios::binary | std::ios::trunc) << m_sBytes;
    }
    ~SRig() { std::filesystem::remove_all(m_Path); }
    void Rewrite()
    {
        std::ofstream(m_pFile->GetLogFile().GetNativePath(), std::ios::binary | std::ios::trunc)
            << m_sBytes;
        m_pUnit->m_settings.clear();
    }

    std::filesystem::path m_Path;
    std::shared_ptr<CBenchUnit> m_pUnit;
    std::shared_ptr<CInstLog> m_pLog;
    std::shared_ptr<CInstLogFile> m_pFile;
    std::string m_sBytes;
};

SRig& Rig()
{
    static SRig s_Rig;
    return s_Rig;
}

void BM_ReadAll(benchmark::State& state)
{
    NInstLog::SFilter filter;
    filter.m_aCategories = {0, 1, 2, 3, 4, 5, 7};
    for (auto _ : state)
    {
        std::size_t uiCount = 0;
        for (NInstLog::CIterator it = Rig().m_pLog->CreateIterator(0, filter); !it.IsEnd();
             it.Next())
            ++uiCount;
        if (uiCount != kEntries)
            state.SkipWithError("the log did not read whole");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void BM_Prune(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Rig().Rewrite();
        state.ResumeTiming();
        if (!Rig().m_pFile->Prune())
            state.SkipWithError("the pruning failed");
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_ReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prune)->Unit(benchmark::kMillisecond);
} // namespace
