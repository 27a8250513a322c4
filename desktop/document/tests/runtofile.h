// Runs a program (no shell) with its standard output into a file; its exit code, -1 when it
// could not start or did not exit.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

inline int RunToFile(std::vector<std::string> args, std::string const& sOut)
{
    std::vector<char*> argv;
    for (std::string& s : args)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, sOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int iExit = -1;
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int iStatus = 0;
        waitpid(pid, &iStatus, 0);
        iExit = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return iExit;
}
