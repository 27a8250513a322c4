#include "tasks.h"

#include "amchain.h"
#include "amipcinterface.h"
#include "keycode.h"
#include "timer.h"
#include "tmtimer.h"
#include "virtualconsole.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/select.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char cszBlank[] = "                    ";

// A 20-character line with the unit digit written over one of its characters.
std::string Numbered(char const* pszLine, int iColumn, int iAddress)
{
    std::string s(pszLine);
    s[static_cast<std::size_t>(iColumn)] = static_cast<char>('1' + iAddress);
    return s;
}

void Show(CVirtualConsole& console, std::string const& sTop, char const* psz0, char const* psz1,
          char const* psz2)
{
    console.SetTopLine(sTop.c_str());
    console.SetLine(0, psz0);
    console.SetLine(1, psz1);
    console.SetLine(2, psz2);
}

[[noreturn]] void IdleForEver()
{
    for (;;)
        ::pause();
}

std::string Trimmed(char const* psz)
{
    std::string s(psz);
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Polls the modules in turn, as fast as the line answers, and serves a command as soon as
// one is waiting. Only a chain simulated faster than the line gets a moment's wait for
// commands between polls, so that it is not polled at full processor load.
[[noreturn]] void Serve(std::vector<std::unique_ptr<CAMIPCInterface>>& vpServers)
{
    if (vpServers.empty())
        IdleForEver();
    std::size_t k = 0;
    long const lWaitUs =
        TimeScale() > 1.0 ? std::max(2000L, static_cast<long>(10000.0 / TimeScale())) : 0;
    for (;;)
    {
        fd_set sRead, sWrite, sExcept;
        FD_ZERO(&sRead);
        FD_ZERO(&sWrite);
        FD_ZERO(&sExcept);
        int iMax = -1;
        for (auto const& p : vpServers)
        {
            p->InitFDSet(&sRead, &sWrite, &sExcept);
            iMax = p->MaxFD(iMax);
        }
        timeval sWait{0, lWaitUs};
        int const iReady = ::select(iMax + 1, &sRead, &sWrite, &sExcept, &sWait);
        if (iReady <= 0)
        {
            vpServers[k]->UpdateSHM();
            k = (k + 1) % vpServers.size();
            continue;
        }
        for (auto const& p : vpServers)
            p->CheckFDActivity(&sRead, &sWrite, &sExcept);
    }
}
} // namespace

void TaskChain(STaskChainModule const* psSlots, STaskControlData const& sFirst, int iCount,
               int iMainPid, int iConsolePid)
{
    auto pConsole = std::make_unique<CVirtualConsole>(
        sFirst.m_iKeyPipe, &sFirst.m_pShared->m_sScreenData, sFirst.m_pShared->m_ScrSystem);

    CIOSerial& port = CIOSerial::GetDevice(1);
    if (!port.IsOpen())
    {
        std::fprintf(stderr, "Module chain port %s cannot be opened: %s\n", port.Path().c_str(),
                     std::strerror(port.Error()));
        Show(*pConsole, cszBlank, "Module port missing ", "Check the controller", cszBlank);
        IdleForEver();
    }
    CMSC1211 boot(port, g_ab4170AMApp, g_ui4170AMAppLength);
    CAMChain chain(boot, 0);

    int iState = 0;
    int iCounted = 0;
    std::vector<std::string> vsSerials;
    int a = 0;
    for (; a < iCount; ++a)
    {
        chain.AppMode(a);
        bool const fExpected = chain.Query(a);
        iState = fExpected ? 1 : 0;
        if (fExpected)
        {
            char szSerial[8] = {};
            chain.GetSerialNumber(a, szSerial, 5);
            std::string const sSerial = Trimmed(szSerial);
            // The same module again: the chain has been walked round.
            if (sSerial != "0000" &&
                std::find(vsSerials.begin(), vsSerials.end(), sSerial) != vsSerials.end())
                break;
            vsSerials.push_back(sSerial);
            ++iCounted;
            continue;
        }
        std::string const sModel = chain.GetModel();
        if (!sModel.empty() && sModel != CAMChain::cszModel)
        {
            std::string const sReload = "Reload the " + sModel + "      ";
            Show(*pConsole, "Instrument has 4170", "software.           ", sReload.c_str(),
                 "application.        ");
            for (;;)
                CTimer::SleepFor(1.0);
        }
        bool const fNoReply = chain.NoReply();
        bool const fBootLoader = chain.FlashMode(a);
        if (fNoReply && !fBootLoader)
        {
            chain.Program(a); // no boot loader: fails at its first reply
            Show(*pConsole, "", cszBlank, cszBlank, cszBlank);
            iState = 1;
            break;
        }
        std::string const sUpdating = Numbered("Updating Unit       ", 14, a);
        Show(*pConsole, sUpdating, "with new software...", cszBlank, cszBlank);
        if (fBootLoader && chain.Program(a))
        {
            ++iCounted;
            continue;
        }
        pConsole->SetLine(0, "failed: Press[CLEAR]");
        while (pConsole->GetKey(1000) != eKeyClear)
        {
        }
        std::string const sUnplug = Numbered("unplug Unit  .      ", 12, a);
        Show(*pConsole, "Shut down the       ", "controller and      ", sUnplug.c_str(),
             "Then, turn power on.");
        break;
    }
    if (a == iCount)
        iState = 1;
    chain.SetNumDevices(iCounted);

    if (iCounted == 0)
        Show(*pConsole, "", "No A.C. Found       ", cszBlank, cszBlank);
    else
        ::kill(iConsolePid, SIGUSR2);
    pConsole.reset();
    if (iCounted > 0 && iState == 1)
        ::kill(iMainPid, SIGUSR1);

    std::vector<std::unique_ptr<CAMIPCInterface>> vpServers;
    int i = 0;
    for (; i < iCount && static_cast<int>(vpServers.size()) < iCounted; ++i)
    {
        auto p = std::make_unique<CAMIPCInterface>(i, psSlots[i].m_iCommandPipe,
                                                   *psSlots[i].m_pStatus, chain);
        bool const fPresent = p->IsPresent();
        if (fPresent)
            vpServers.push_back(std::move(p));
        if (!fPresent)
        {
            ++i;
            break;
        }
    }
    // Slots without a module: marked absent and released, so that no reader waits on
    // main's first hold for ever.
    for (; i < iCount; ++i)
    {
        psSlots[i].m_pStatus->m_ePresence = SAMStatus::eAbsent;
        psSlots[i].m_pStatus->m_Semaphore.Release();
    }
    Serve(vpServers);
}
