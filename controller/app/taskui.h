// The console process: the controller's one contact with the outside. One loop over
// select (turns of 10 ms) takes keypad keys, the bytes of two character terminals (standard input
// and the serial terminal port) and the desktop program's link, and turns them into bytes
// on the key pipe of the module slot concerned; it mirrors the shown slot's screen record
// onto the LCD and polls the slots' script channels while the desktop program is there.
//
// Everything for a slot's key pipe (keypad keys, the PC's front-end records, terminal
// bytes, script commands) goes through the slot's one CKeyPipeQueue, which the loop drains
// whenever select finds the pipe writable: no writer waits on a slow control process, and
// messages never interleave.
//
// Terminal input: TAB then a digit 1-9 shows that slot (when it is a client) and neither
// byte goes anywhere; every other byte goes to the slot that was shown when the turn began,
// unless the PC operates the instrument. Only operator bytes pass: the PC's commands
// 128-150 and 255 never come from a terminal. A terminal at its end (standard input from
// /dev/null, a terminal that hung up) leaves the select set instead of being reported
// readable on every turn; so does the serial port while a control process borrows it.
//
// CConsoleLoop owns every object of the process, built in the order of their dependence;
// TaskUI makes one and turns it for ever. Tests make their own and turn it by hand.
#pragma once

#include "pcsettings.h"
#include "taskdata.h"

#include <sys/select.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCommDataLink;
class CCommPhysicalTCP;
class CCommStartupMass;
class CComInitBE;
class CComManualBE;
class CComOperBE;
class CKeyPipeQueue;
class CPhysicalKeyPad;
class CPhysicalScreen;
class CScrCommTransportMass;

class CInputStream
{
public:
    // Takes the descriptor (closed by the destructor unless it is standard input), makes it
    // blocking and, when it is a terminal, switches it to raw input; the destructor puts
    // the terminal's settings back.
    CInputStream(int iFD, CPhysicalScreen& rScreen);
    virtual ~CInputStream();
    CInputStream(CInputStream const&) = delete;
    CInputStream& operator=(CInputStream const&) = delete;

    void InitFDSet(fd_set* pSet) const;
    int MaxFD(int iFD) const;
    // Handles what is there to read; the bytes that stay go into the target's queue (none:
    // dropped). Always true.
    bool CheckFDActivity(fd_set const* pReadable, CKeyPipeQueue* pTarget, bool fRemote);

    int Descriptor() const { return m_iFD; }
    bool AtEnd() const { return m_fAtEnd; }

private:
    bool IsSelectable() const;

    int m_iFD;
    termios m_sSaved{};
    bool m_fSaved = false;
    CPhysicalScreen& m_rScreen;
    bool m_fTabPending = false;
    bool m_fAtEnd = false;
};

class CSerialStream : public CInputStream
{
public:
    CSerialStream(int iFD, CPhysicalScreen& rScreen) : CInputStream(iFD, rScreen) {}
};

// One turn's registration of the slots as display clients. The second form is the first
// with the link's state given directly. With the slots' queues (one per slot) the keypad
// writes into them; without, into the slots' pipes directly.
void CheckForNewClients(STaskUIData const* psSlots, unsigned short uiCount,
                        CPhysicalScreen* pScreen, CComOperBE* pOper, CPhysicalKeyPad* pKeyPad,
                        CCommPhysicalTCP const& tcp, CKeyPipeQueue* const* ppQueues = nullptr);
void CheckForNewClients(STaskUIData const* psSlots, unsigned short uiCount,
                        CPhysicalScreen* pScreen, CComOperBE* pOper, CPhysicalKeyPad* pKeyPad,
                        bool fConnected, CKeyPipeQueue* const* ppQueues = nullptr);

class CConsoleLoop
{
public:
    // Builds the console process's objects from the settings (devices, ports). The
    // standard input is descriptor 0 in the process; tests give a terminal of their own.
    CConsoleLoop(STaskUIData const* psSlots, unsigned short uiCount,
                 CPcSettings const& settings = CPcSettings::Instance(), int iStandardInput = 0);
    ~CConsoleLoop();
    CConsoleLoop(CConsoleLoop const&) = delete;
    CConsoleLoop& operator=(CConsoleLoop const&) = delete;

    // One turn: registration, select (up to the next refresh), input, timers, refresh and polls.
    void Turn();
    // With it, a turn sleeps until the next refresh or the earliest running timer, whichever
    // is due first, and counts as the turns it slept through: the display keeps its pace
    // while the process, with or without a desktop, stops waking a hundred times a second
    // for nothing.
    void SetIdleSleep(bool fOn) { m_fIdleSleep = fOn; }

    CPhysicalScreen& Screen() { return *m_pScreen; }
    CPhysicalKeyPad& KeyPad() { return *m_pKeyPad; }
    CCommPhysicalTCP& Tcp() { return *m_pTcp; }
    CInputStream& StandardInput() { return *m_pStandardInput; }
    CSerialStream& Terminal() { return *m_pTerminal; }
    // A slot's key pipe queue; null for a slot without a pipe.
    CKeyPipeQueue* KeyPipe(unsigned short uiSlot) { return m_vpQueueList[uiSlot]; }
    std::uint32_t Turns() const { return m_ulTurns; }
    // The returns from select: how often the process woke.
    std::uint32_t WakeUps() const { return m_ulWakeUps; }

private:
    STaskUIData const* m_psSlots;
    unsigned short m_uiCount;
    std::vector<std::unique_ptr<CKeyPipeQueue>> m_vpQueues;
    std::vector<CKeyPipeQueue*> m_vpQueueList; // the same, as CheckForNewClients takes them
    std::unique_ptr<CPhysicalScreen> m_pScreen;
    std::unique_ptr<CInputStream> m_pStandardInput;
    std::unique_ptr<CPhysicalKeyPad> m_pKeyPad;
    std::unique_ptr<CCommPhysicalTCP> m_pTcp;
    std::unique_ptr<CCommDataLink> m_pLink;
    std::unique_ptr<CCommStartupMass> m_pStartup;
    std::unique_ptr<CComInitBE> m_pInit;
    std::unique_ptr<CComOperBE> m_pOper;
    std::unique_ptr<CComManualBE> m_pManual;
    std::unique_ptr<std::unique_ptr<CScrCommTransportMass>[]> m_apScripts;
    std::unique_ptr<CSerialStream> m_pTerminal;
    std::uint32_t m_ulTurns = 0;
    std::uint32_t m_ulWakeUps = 0;
    bool m_fIdleSleep = false;
};

// The device of the serial terminal, opened as the console process opens it: read-only,
// not as the controlling terminal, non-blocking (the stream then makes it blocking). -1
// when it cannot be opened.
int OpenTerminalPort(std::string const& sDevice);
