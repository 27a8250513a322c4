// Helpers of the tests on the module simulator: the simulator program on a pseudo-terminal
// of the test's folder with its control socket, and the chain process's command server of
// module 0 on a thread of its own.
#pragma once

#include "amchain.h"
#include "amipcinterface.h"
#include "pctestsupport.h"
#include "simcontrol.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace NSimTest
{
// Bounded: a condition that does not come true in five seconds fails the test.
inline bool WaitFor(std::function<bool()> const& fn)
{
    for (int i = 0; i < 500; ++i)
    {
        if (fn())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return fn();
}

class CSimulator
{
public:
    explicit CSimulator(NPcTest::CTempFolder const& folder, std::string const& sTimeScale = "10",
                        std::vector<std::string> const& vsMore = {})
        : m_sLink(folder / "ttyAM1"), m_sControl(folder / "module.ctl"),
          m_sLog(folder / "module.log")
    {
        std::vector<std::string> vs = {
            VTR_MODULE_SIMULATOR, "--link", m_sLink, "--modules",    "1",       "--control",
            m_sControl,           "--log",  m_sLog,  "--time-scale", sTimeScale};
        vs.insert(vs.end(), vsMore.begin(), vsMore.end());
        m_pid = ::fork();
        if (m_pid == 0)
        {
            std::vector<char*> vp;
            for (std::string& s : vs)
                vp.push_back(s.data());
            vp.push_back(nullptr);
            ::execv(vp[0], vp.data());
            std::_Exit(127);
        }
    }
    ~CSimulator()
    {
        if (m_pid > 0)
        {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    CSimulator(CSimulator const&) = delete;
    CSimulator& operator=(CSimulator const&) = delete;

    bool WaitUntilServing() const
    {
        return m_pid > 0 && WaitFor([&] { return std::filesystem::is_symlink(m_sLink); });
    }
    std::string const& Link() const { return m_sLink; }
    pid_t Pid() const { return m_pid; }
    std::string Log() const
    {
        std::ifstream in(m_sLog, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string Send(std::string const& sCommand) const
    {
        std::string sReply, sError;
        SendControlCommand(m_sControl, sCommand, sReply, sError);
        return sReply;
    }
    // The simulator's value of a key of module 0.
    std::string Get(std::string const& sKey) const { return Send("get 0 " + sKey); }

private:
    std::string m_sLink, m_sControl, m_sLog;
    pid_t m_pid = -1;
};

// The chain process's part: the command server of module 0 on its own thread, polling the
// module while no command waits.
class CChainServer
{
public:
    CChainServer(int iPipe, SAMStatus& status, CAMChain& chain)
    {
        status.m_Semaphore.Obtain(); // main's hold until the first fill
        m_pServer = std::make_unique<CAMIPCInterface>(0, iPipe, status, chain);
        m_thread = std::thread(
            [this]
            {
                while (!m_fStop)
                {
                    fd_set s;
                    FD_ZERO(&s);
                    m_pServer->InitFDSet(&s, nullptr, nullptr);
                    timeval t{0, 5000};
                    if (::select(m_pServer->MaxFD(-1) + 1, &s, nullptr, nullptr, &t) > 0)
                        m_pServer->CheckFDActivity(&s, nullptr, nullptr);
                    else
                        m_pServer->UpdateSHM();
                }
            });
    }
    ~CChainServer()
    {
        m_fStop = true;
        m_thread.join();
    }
    CChainServer(CChainServer const&) = delete;
    CChainServer& operator=(CChainServer const&) = delete;

    bool IsPresent() const { return m_pServer->IsPresent(); }

private:
    std::unique_ptr<CAMIPCInterface> m_pServer;
    std::atomic<bool> m_fStop{false};
    std::thread m_thread;
};
} // namespace NSimTest
