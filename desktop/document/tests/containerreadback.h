// Reads a container file back with tests/fixtures/container_ref.py, the reader written
// from the file's layout alone: the record bytes by segment id and the texts by attribute
// id. The including target defines VTR_PYTHON_EXE and VTR_CONTAINER_REF_PY.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

// What container_ref.py reads from a file: segment id to record bytes (hex), attribute id
// to text; the reader's exit code.
struct SReadBack
{
    int m_iExit = -1;
    std::map<int, std::string> m_Segments;
    std::map<int, std::string> m_Attributes;
};

inline std::string Unhex(std::string const& s)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

inline SReadBack ReadBack(std::string const& sFile)
{
    std::string const sOut = sFile + ".lines";
    std::vector<std::string> args{VTR_PYTHON_EXE, VTR_CONTAINER_REF_PY, "--read", sFile};
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    SReadBack r;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int iStatus = 0;
        waitpid(pid, &iStatus, 0);
        r.m_iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream is(sOut);
    std::string sKind, sHex;
    int iId = 0;
    std::string sLine;
    while (std::getline(is, sLine))
    {
        std::istringstream line(sLine);
        line >> sKind >> iId;
        if (sKind == "segment")
        {
            std::size_t uiLength = 0;
            line >> uiLength;
            sHex.clear();
            line >> sHex;
            r.m_Segments[iId] = Unhex(sHex);
        }
        else if (sKind == "attribute")
        {
            sHex.clear();
            line >> sHex;
            r.m_Attributes[iId] = Unhex(sHex);
        }
    }
    ::unlink(sOut.c_str());
    return r;
}
