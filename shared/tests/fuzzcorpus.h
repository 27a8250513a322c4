// The inputs a corpus replay test runs through its fuzz trial: every file of the folders
// that vtr_fuzz_corpus names ('|' between them); a folder that is not there is passed over.
// And the folder of a trial's own files, made once per process.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

inline std::vector<std::string> FuzzCorpusInputs(std::string const& sFolders)
{
    std::vector<std::string> inputs;
    std::size_t uiStart = 0;
    while (uiStart <= sFolders.size())
    {
        std::size_t uiEnd = sFolders.find('|', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = sFolders.size();
        std::error_code ec;
        std::filesystem::path const folder = sFolders.substr(uiStart, uiEnd - uiStart);
        if (!folder.empty() && std::filesystem::is_directory(folder, ec))
            for (auto const& e : std::filesystem::directory_iterator(folder, ec))
                if (e.is_regular_file())
                {
                    std::ifstream is(e.path(), std::ios::binary);
                    inputs.emplace_back(std::istreambuf_iterator<char>(is),
                                        std::istreambuf_iterator<char>());
                }
        uiStart = uiEnd + 1;
    }
    return inputs;
}

inline std::string const& FuzzTrialFolder()
{
    static std::string const s = []
    {
        std::string sTemplate = (std::filesystem::temp_directory_path() / "vtrfuzzXXXXXX").string();
        char* psz = ::mkdtemp(sTemplate.data());
        return std::string(psz ? psz : "/tmp") + "/";
    }();
    return s;
}
