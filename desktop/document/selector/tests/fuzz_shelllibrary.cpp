// The shell library's XML as a trial of the desktop's fuzz target (selector 9,
// fuzz_desktop.h): a file is loaded; one that loads takes a folder, is saved and loads again
// with the same folders.
#include "fuzz_desktop.h"
#include "fuzzcorpus.h"
#include "shelllibrary.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
void ShellLibraryTrial(std::string const& bytes)
{
    std::string const sPath = FuzzTrialFolder() + "Methods.library-ms";
    std::ofstream(sPath, std::ios::binary | std::ios::trunc) << bytes;
    CFileSpec const file(CStr(std::wstring(sPath.begin(), sPath.end())));
    CShellLibrary library;
    if (library.Load(file) == eShellOk)
    {
        CFileSpec folder;
        folder.SetFolder(CStr(L"/data/fuzz/"));
        library.AddFolder(folder);
        library.GetDefaultSaveFolder();
        if (library.Commit() != eShellOk)
            std::abort();
        CShellLibrary again;
        if (again.Load(file) != eShellOk ||
            again.GetFolders().size() != library.GetFolders().size())
            std::abort();
    }
    std::filesystem::remove(sPath);
}

[[maybe_unused]] bool const s_fRegistered = TDesktopFuzzTrials::Register(9, ShellLibraryTrial);
} // namespace
