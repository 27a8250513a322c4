// A small numpy report script run as a job of the embedded interpreter, against the same
// work done by `python3 script.py` as a process of its own (start-up, imports and all).
#include <boost/python.hpp>

#include "udrscript.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

extern char** environ;

namespace
{
char const s_szWork[] = "x = np.arange(1.0, 101.0)\n"
                        "y = 11.88 + 0.01 * np.sin(x)\n"
                        "fit = np.polyval(np.polyfit(x, y, 2), x)\n";

// The same work, graphed through the helper module.
wchar_t const s_szJob[] = L"x = np.arange(1.0, 101.0)\n"
                          L"y = 11.88 + 0.01 * np.sin(x)\n"
                          L"fit = np.polyval(np.polyfit(x, y, 2), x)\n"
                          L"graph('Fit', 'Cycle', 'Volume').add('fit', x, fit)\n";

class CBenchScript : public CUDRScript
{
public:
    CBenchScript() : CUDRScript(std::make_shared<CUDRSubReport>(), CStr(), CStr(s_szJob)) {}
    CStr GetDataType() override { return CStr(L"Pycnometry"); }
    bool FillParameters(boost::python::dict&) override { return true; }
};

void BM_ScriptJob(benchmark::State& state)
{
    // The interpreter starts once, outside the measured runs.
    auto pFirst = std::make_shared<CBenchScript>();
    CPyManager::Instance().QueueScript(pFirst);
    pFirst->GetDoneSemaphore().Wait();
    for (auto _ : state)
    {
        auto pJob = std::make_shared<CBenchScript>();
        CPyManager::Instance().QueueScript(pJob);
        pJob->GetDoneSemaphore().Wait();
        if (!pJob->GetError().IsEmpty() || pJob->GetResults()->CountGraphs() != 1)
            state.SkipWithError("the script failed");
    }
}
BENCHMARK(BM_ScriptJob)->Unit(benchmark::kMillisecond);

void BM_PythonProcess(benchmark::State& state)
{
    std::string const sFile = "/tmp/vtr_bench_script_" + std::to_string(::getpid()) + ".py";
    {
        std::ofstream os(sFile);
        os << "import numpy as np\n" << s_szWork << "print(len(fit))\n";
    }
    for (auto _ : state)
    {
        char szPython[] = "/usr/bin/python3";
        std::string sArg = sFile;
        char* apszArgs[] = {szPython, sArg.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int const iErr = posix_spawn(&pid, szPython, &actions, nullptr, apszArgs, environ);
        posix_spawn_file_actions_destroy(&actions);
        int iStatus = 0;
        if (iErr != 0 || ::waitpid(pid, &iStatus, 0) != pid || !WIFEXITED(iStatus) ||
            WEXITSTATUS(iStatus) != 0)
            state.SkipWithError("python3 failed");
    }
    std::remove(sFile.c_str());
}
BENCHMARK(BM_PythonProcess)->Unit(benchmark::kMillisecond);
} // namespace
