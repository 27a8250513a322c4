// The folder of 10,000 sample documents that the listing benchmarks share: a few real
// documents made by the container, copied under 10,000 names with fixed times.
//
// The folder is VTR_FILELIST_DIR when that is set (filled on first use and kept), else a
// temporary folder of the run; VTR_FILELIST_FILES gives another number of documents (at
// most 100,000), for the growth of the listing's cost with the folder.
#pragma once

#include "filemanager.h"
#include "storedform.h"
#include "subsetfile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace bench_filelist
{
namespace fs = std::filesystem;

inline int Files()
{
    static int const s_iFiles = []
    {
        char const* psz = std::getenv("VTR_FILELIST_FILES");
        int const i = psz ? std::atoi(psz) : 0;
        return i > 0 && i <= 100000 ? i : 10000;
    }();
    return s_iFiles;
}
inline constexpr int kTemplates = 16;

class CRecord : public CFileVXI
{
public:
    explicit CRecord(std::string s) : m_sData(std::move(s)) {}
    std::int16_t GetSubsetId() override { return 1401; }
    void Clear() override { m_sData.clear(); }
    std::uint32_t GetSize() override { return 5 + static_cast<std::uint32_t>(m_sData.size()); }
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
        NStored::WriteU32(os, static_cast<std::uint32_t>(m_sData.size()));
        os.write(m_sData.data(), static_cast<std::streamsize>(m_sData.size()));
        return 1;
    }

private:
    std::string m_sData;
};

inline CStr Wide(std::string const& s)
{
    return CStr(fs::path(s).wstring());
}

inline std::string FileName(int i)
{
    char sz[32];
    std::snprintf(sz, sizeof sz, "S%05d.SMP", i);
    return sz;
}

// Every document read once: a "cold" listing is one without the folder's attribute cache,
// not one of files that the system has let go of from memory meanwhile (a folder of
// 100,000 is 4.4 GB, and memory pressure elsewhere drops it), which would measure the disk.
inline void ReadFolder(fs::path const& folder)
{
    std::string buf(1 << 16, '\0');
    for (int i = 0; i < Files(); ++i)
    {
        int const fd = ::open((folder / FileName(i)).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        while (::read(fd, buf.data(), buf.size()) > 0)
        {
        }
        ::close(fd);
    }
}

inline void FillFolder(fs::path const& folder)
{
    fs::create_directories(folder);
    if (fs::exists(folder / FileName(Files() - 1)))
    {
        ReadFolder(folder);
        return;
    }
    std::string aTemplates[kTemplates];
    for (int i = 0; i < kTemplates; ++i)
    {
        fs::path const p = folder / ("template" + std::to_string(i) + ".tmp");
        {
            CSubsetFile file(nullptr, CFileSpec(Wide(p.string())), SSubsetKey{}, 2);
            file.SetAttribute(0, CStr(i % 4 == 3 ? L"4170" : L"4175"));
            file.SetAttribute(4, CStr(L"Sample " + std::to_wstring(i)));
            file.SetAttribute(9, CStr(L"Operator " + std::to_wstring(i % 5)));
            file.SetAttribute(3, CStr(std::to_wstring(1 << (i % 4))));
            CRecord record(std::string(600, static_cast<char>('a' + i)));
            file.WriteSubset(&record);
            file.Commit();
        }
        std::ifstream is(p, std::ios::binary);
        aTemplates[i].assign(std::istreambuf_iterator<char>(is), {});
        fs::remove(p);
    }
    for (int i = 0; i < Files(); ++i)
    {
        fs::path const p = folder / FileName(i);
        std::ofstream(p, std::ios::binary) << aTemplates[i % kTemplates];
        fs::last_write_time(p, std::chrono::file_clock::from_sys(
                                   std::chrono::sys_seconds(std::chrono::seconds(1700000000 + i))));
    }
    // The 440 MB (of 10,000) just written would otherwise still be going to the disk while
    // the first benchmark runs, and writers are held back meanwhile: the side measured first
    // would pay for it.
    ::sync();
}

struct SFolder
{
    SFolder()
    {
        if (char const* psz = std::getenv("VTR_FILELIST_DIR"))
            m_Path = psz;
        else
        {
            std::string s = (fs::temp_directory_path() / "vtrlistXXXXXX").string();
            if (::mkdtemp(s.data()))
                m_Path = s;
            m_fOwn = true;
        }
        FillFolder(m_Path);
    }
    ~SFolder()
    {
        std::error_code ec;
        if (m_fOwn)
            fs::remove_all(m_Path, ec);
    }
    CFileSpec Spec() const { return CFileSpec(Wide(m_Path.string() + "/")); }
    fs::path m_Path;
    bool m_fOwn = false;
};

inline SFolder& Folder()
{
    static SFolder s_Folder;
    return s_Folder;
}

inline void SetFilters(CFileManager& manager)
{
    manager.SetAttributeFilters({SFileAttribute(0, L"4170", 6), SFileAttribute(0, L"4175", 6)});
}
} // namespace bench_filelist
