// Every test process keeps what the programs keep for their user ($XDG_CONFIG_HOME) in a
// folder of its own, removed when it ends, so that no test reads or changes the settings of
// the account that runs it, nor those of a program running beside it. The programs a test
// starts inherit the folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace
{
class COwnConfigFolder
{
public:
    COwnConfigFolder()
    {
        std::error_code ec;
        std::filesystem::path const temp = std::filesystem::temp_directory_path(ec);
        std::string s =
            ((ec ? std::filesystem::path("/tmp") : temp) / "vtr-config-XXXXXX").string();
        if (::mkdtemp(s.data()) == nullptr || ::setenv("XDG_CONFIG_HOME", s.c_str(), 1) != 0)
        {
            std::perror("a configuration folder of the test's own");
            std::abort();
        }
        m_sFolder = s;
    }
    ~COwnConfigFolder()
    {
        // A forked child that ends leaves its parent's folder alone.
        if (::getpid() != m_pid)
            return;
        std::error_code ec;
        std::filesystem::remove_all(m_sFolder, ec);
    }
    COwnConfigFolder(COwnConfigFolder const&) = delete;
    COwnConfigFolder& operator=(COwnConfigFolder const&) = delete;

private:
    pid_t const m_pid = ::getpid();
    std::string m_sFolder;
};

COwnConfigFolder const g_ownConfig;
} // namespace
