#include "taskui.h"

#include "bootcontrol.h"
#include "cominitbe.h"
#include "commanualbe.h"
#include "commphysicaltcp.h"
#include "commstartupmass.h"
#include "comoperbe.h"
#include "keycode.h"
#include "keypipequeue.h"
#include "pcsettings.h"
#include "physicalkeypad.h"
#include "physicalscreen.h"
#include "scrcommtransportmass.h"
#include "tasks.h"
#include "tasksignals.h"
#include "tm1shot.h"
#include "tmtimer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr long clSelectMicroseconds = 10000;
constexpr std::uint32_t culRefreshTurns = 10;
constexpr unsigned char cubTab = 9;

// Standard input's settings as the console process found them, for the way out.
termios g_sStandardInputSaved{};
volatile std::sig_atomic_t g_fStandardInputSaved = 0;

void OnTerminate(int)
{
    // A raw terminal left behind would swallow the shell's Ctrl-C; tcsetattr and _exit are
    // safe in a handler.
    if (g_fStandardInputSaved)
        ::tcsetattr(0, TCSANOW, &g_sStandardInputSaved);
    ::_exit(0);
}
} // namespace

// ---- Terminal input

CInputStream::CInputStream(int iFD, CPhysicalScreen& rScreen) : m_iFD(iFD), m_rScreen(rScreen)
{
    if (m_iFD < 0)
        return;
    int const iFlags = ::fcntl(m_iFD, F_GETFL);
    if (iFlags >= 0 && (iFlags & O_NONBLOCK))
        ::fcntl(m_iFD, F_SETFL, iFlags & ~O_NONBLOCK);
    if (::tcgetattr(m_iFD, &m_sSaved) != 0)
        return; // not a terminal: nothing to switch
    m_fSaved = true;
    termios sRaw = m_sSaved;
    sRaw.c_iflag &= ~(BRKINT | ISTRIP | INLCR | ICRNL | IUCLC | IXON);
    sRaw.c_lflag &= ~(ISIG | ICANON | ECHO);
    ::tcsetattr(m_iFD, TCSAFLUSH, &sRaw);
}

CInputStream::~CInputStream()
{
    if (m_iFD < 0)
        return;
    if (m_fSaved)
        ::tcsetattr(m_iFD, TCSANOW, &m_sSaved);
    if (m_iFD != 0)
        ::close(m_iFD);
}

bool CInputStream::IsSelectable() const
{
    // While a control process borrows the terminal port nothing is read from it, so it must
    // not be selected either: select would report it readable on every turn.
    return m_iFD >= 0 && m_iFD < FD_SETSIZE && !m_fAtEnd && g_fCOMPortFree;
}

void CInputStream::InitFDSet(fd_set* pSet) const
{
    if (IsSelectable())
        FD_SET(m_iFD, pSet);
}

int CInputStream::MaxFD(int iFD) const
{
    return std::max(iFD, m_iFD);
}

bool CInputStream::CheckFDActivity(fd_set const* pReadable, CKeyPipeQueue* pTarget, bool fRemote)
{
    if (!IsSelectable() || !FD_ISSET(m_iFD, pReadable))
        return true;
    unsigned char aub[32];
    ssize_t const n = ::read(m_iFD, aub, sizeof(aub));
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
    {
        // End of file, or a terminal that hung up: nothing will come, so stop selecting it.
        m_fAtEnd = true;
        return true;
    }
    if (n < 0)
        return true;
    unsigned char aubKept[sizeof(aub)];
    std::size_t nKept = 0;
    for (ssize_t i = 0; i < n; ++i)
    {
        unsigned char const ub = aub[i];
        if (ub == cubTab)
        {
            m_fTabPending = true;
            continue;
        }
        if (m_fTabPending)
        {
            m_fTabPending = false;
            if (ub >= '1' && ub <= '9')
            {
                if (m_rScreen.IsDisplayIndexValid(ub - '1'))
                    m_rScreen.ShowClient(ub - '1');
                continue;
            }
        }
        if (CPhysicalKeyPad::IsOperatorByte(ub))
            aubKept[nKept++] = ub;
    }
    if (fRemote || nKept == 0 || !pTarget)
        return true;
    // Behind what is queued for the slot; a queue at its cap or a gone reader loses them.
    pTarget->Push(aubKept, nKept);
    return true;
}

int OpenTerminalPort(std::string const& sDevice)
{
    return ::open(sDevice.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// ---- Clients

void CheckForNewClients(STaskUIData const* psSlots, unsigned short uiCount,
                        CPhysicalScreen* pScreen, CComOperBE* pOper, CPhysicalKeyPad* pKeyPad,
                        CCommPhysicalTCP const& tcp, CKeyPipeQueue* const* ppQueues)
{
    CheckForNewClients(psSlots, uiCount, pScreen, pOper, pKeyPad, tcp.IsConnected(), ppQueues);
}

void CheckForNewClients(STaskUIData const* psSlots, unsigned short uiCount,
                        CPhysicalScreen* pScreen, CComOperBE* pOper, CPhysicalKeyPad* pKeyPad,
                        bool fConnected, CKeyPipeQueue* const* ppQueues)
{
    constexpr int ciWidth = STaskUIScreenData::ciLineWidth;
    for (int i = 0; i < uiCount; ++i)
    {
        STaskUIShared* const pShared = psSlots[i].m_pShared;
        if (!pShared)
            continue;
        char* const pszUnit = pShared->m_sScreenData.m_aszTopLine;
        if (g_fTaskChainInitDone && static_cast<unsigned char>(pszUnit[4]) != 0xFF)
            pszUnit[4] = static_cast<char>('1' + i);
        // Another process writes the line: never trust its terminator.
        std::string const sUnit(pszUnit, ::strnlen(pszUnit, ciWidth));
        if (pScreen->IsDisplayIndexValid(i))
            pScreen->UpdateClient(i, sUnit);
        else if (pszUnit[0] != 0)
        {
            if (ppQueues)
                pKeyPad->SetOutputPipe(i, ppQueues[i]);
            else
                pKeyPad->SetOutputPipe(i, psSlots[i].m_iKeyPipe);
            pScreen->AddClient(i, sUnit, &pShared->m_sScreenData);
            if (pOper)
                pOper->SetLogMonitor(i, &pShared->m_ControllerLog);
            pScreen->SetRemoteMode(fConnected);
        }
    }
}

// ---- The loop

CConsoleLoop::CConsoleLoop(STaskUIData const* psSlots, unsigned short uiCount,
                           CPcSettings const& settings, int iStandardInput)
    : m_psSlots(psSlots), m_uiCount(uiCount)
{
    for (unsigned short i = 0; i < uiCount; ++i)
    {
        m_vpQueues.push_back(psSlots[i].m_iKeyPipe >= 0
                                 ? std::make_unique<CKeyPipeQueue>(psSlots[i].m_iKeyPipe)
                                 : nullptr);
        m_vpQueueList.push_back(m_vpQueues.back().get());
    }
    m_pScreen = std::make_unique<CPhysicalScreen>(uiCount, settings.Device(EDevice::Lcd));
    m_pStandardInput = std::make_unique<CInputStream>(iStandardInput, *m_pScreen);
    m_pKeyPad =
        std::make_unique<CPhysicalKeyPad>(*m_pScreen, uiCount, settings.Device(EDevice::Keypad));
    m_pTcp = std::make_unique<CCommPhysicalTCP>(settings);
    m_pLink = std::make_unique<CCommDataLink>(m_pTcp.get());
    m_pStartup = std::make_unique<CCommStartupMass>(m_pLink.get(), false, settings);
    m_pInit = std::make_unique<CComInitBE>(m_pLink.get(), psSlots, uiCount);
    m_pOper = std::make_unique<CComOperBE>(m_pLink.get(), m_pKeyPad.get(), psSlots, uiCount);
    m_pManual = std::make_unique<CComManualBE>(m_pLink.get(), m_pKeyPad.get(), psSlots, uiCount);
    m_apScripts = std::make_unique<std::unique_ptr<CScrCommTransportMass>[]>(uiCount);
    for (unsigned short i = 0; i < uiCount; ++i)
        if (psSlots[i].m_pShared)
            m_apScripts[i] = std::make_unique<CScrCommTransportMass>(
                m_pLink.get(), static_cast<unsigned short>(4 + i),
                psSlots[i].m_pShared->m_ScrSystem, static_cast<char>(eKeyScriptCommand),
                m_vpQueueList[i]);
    m_pTerminal = std::make_unique<CSerialStream>(
        OpenTerminalPort(settings.Device(EDevice::Terminal)), *m_pScreen);
}

CConsoleLoop::~CConsoleLoop()
{
    m_pScreen->RemoveAllClients();
}

void CConsoleLoop::Turn()
{
    CheckForNewClients(m_psSlots, m_uiCount, m_pScreen.get(), m_pOper.get(), m_pKeyPad.get(),
                       *m_pTcp, m_vpQueueList.data());

    fd_set read, write, except;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&except);
    m_pTcp->InitFDSet(&read, &write, &except);
    m_pStandardInput->InitFDSet(&read);
    m_pKeyPad->InitFDSet(&read);
    m_pTerminal->InitFDSet(&read);
    int iMax = m_pTerminal->MaxFD(m_pKeyPad->MaxFD(m_pTcp->MaxFD(m_pStandardInput->MaxFD(-1))));
    for (CKeyPipeQueue const* pQueue : m_vpQueueList)
        if (pQueue)
        {
            pQueue->InitFDSet(&write);
            iMax = pQueue->MaxFD(iMax);
        }
    // The turns until the next refresh; the earliest running timer (the desktop's link keeps
    // one always) ends the wait sooner when it is due before then.
    std::uint32_t const ulSpan =
        m_fIdleSleep ? (culRefreshTurns - m_ulTurns % culRefreshTurns) % culRefreshTurns + 1 : 1;
    long lWait = clSelectMicroseconds * static_cast<long>(ulSpan);
    if (CTimeOneShot const* pHead = CTimeOneShot::Head(); pHead && ulSpan > 1)
    {
        // Timers count in the scaled time of simulations; select waits in the wall clock's.
        std::int32_t const lDue = TimeDiff(pHead->GetExpiry(), CTimeTimer::Unsafe_Now());
        double const dWait =
            std::ceil(double(std::max<std::int32_t>(lDue, 0)) * 1000.0 / TimeScale());
        lWait = static_cast<long>(std::min(dWait, double(lWait)));
    }
    timeval tv{lWait / 1000000, lWait % 1000000};
    int const iReady = ::select(iMax + 1, &read, &write, &except, &tv);
    ++m_ulWakeUps;
    if (ulSpan > 1)
    {
        // Linux leaves the time not slept in tv: the turns slept through are skipped.
        long const lSlept = iReady == 0 ? lWait : lWait - (tv.tv_sec * 1000000 + tv.tv_usec);
        m_ulTurns += std::min(
            ulSpan - 1, static_cast<std::uint32_t>(std::max(0L, lSlept) / clSelectMicroseconds));
        if (iReady != 0 && lSlept >= clSelectMicroseconds)
            CheckForNewClients(m_psSlots, m_uiCount, m_pScreen.get(), m_pOper.get(),
                               m_pKeyPad.get(), *m_pTcp, m_vpQueueList.data());
    }
    if (iReady > 0)
    {
        for (CKeyPipeQueue* pQueue : m_vpQueueList)
            if (pQueue)
                pQueue->CheckFDActivity(&write);
        CKeyPipeQueue* const pTarget =
            m_pScreen->IsDisplayValid() ? m_vpQueueList[m_pScreen->GetCurrentIndex()] : nullptr;
        m_pTcp->CheckFDActivity(&read, &write, &except);
        bool const fConnected = m_pTcp->IsConnected();
        if (fConnected != m_pScreen->IsRemoteMode())
            m_pScreen->SetRemoteMode(fConnected);
        bool const fRemote = m_pScreen->IsRemoteMode();
        m_pStandardInput->CheckFDActivity(&read, pTarget, fRemote);
        m_pTerminal->CheckFDActivity(&read, pTarget, fRemote);
        m_pKeyPad->ProcessChars(&read, fRemote);
    }
    // An idle desktop makes no activity, so its end is looked for on every turn.
    if (m_pTcp->CheckIdle())
        m_pScreen->SetRemoteMode(false);
    CTimeOneShot::Tick();
    if (m_ulTurns % culRefreshTurns == 0)
    {
        m_pScreen->CheckUpdateScreen();
        if (m_pTcp->IsConnected())
            for (unsigned short i = 0; i < m_uiCount; ++i)
                if (m_apScripts[i])
                    m_apScripts[i]->CheckStatus();
    }
    ++m_ulTurns;
}

void TaskUI(STaskUIData const* psSlots, unsigned short uiCount)
{
    InstallHandler(SIGUSR2, TaskChainInitDone);
    InstallHandler(COMPortSignal(), TaskCOMPort);
    // A link peer or a display that went away is a failed write here, never the end of the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    if (::tcgetattr(0, &g_sStandardInputSaved) == 0)
        g_fStandardInputSaved = 1;
    InstallHandler(SIGTERM, OnTerminate);

    {
        CConsoleLoop loop(psSlots, uiCount);
        loop.SetIdleSleep(true);
        // On a PC a port in use is a mistake of the run, said at once; the board goes on
        // without the link, as it always has.
        if (loop.Tcp().IsListening() || CPcSettings::Instance().LoadedFrom().empty())
        {
            CBootControl::InitDone(true);
            for (;;)
                loop.Turn();
        }
        CBootControl::InitDone(false);
    } // the terminals get their settings back
    std::fflush(stderr);
    std::_Exit(g_iConsoleStartupFailed);
}
