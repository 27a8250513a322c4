// CCommBalance: the analytical balance on a serial port. It owns the port, polls it every
// 200 ms from the main loop's one-shot timers, picks numbers out of what the balance sends
// and hands each reading to its listeners, the sample editors, which mix in
// CCommBalanceEvH. The program has one, made on first use (Instance) and kept to the end;
// tests make their own.
//
// Settings, application INI file, section "private":
//   Balances       int, 0       above 0: a balance is connected
//   BalancePort    "COM1"       port name (see CSerialPort)
//   BalanceParam   "9600,n,7,2" baud, parity, data bits, stop bits
//
// A reading is a run of "-0123456789." on one line, blanks skipped, ended by any other
// character; the rest of that line is passed over, and a line end (CR or LF) starts the
// next reading, also when it arrives in a later read.
#pragma once

#include "serialport.h"
#include "tm1shot.h"

#include <vector>

class CCommBalanceEvH;

class CCommBalance : public CTimeOneShotEvH
{
public:
    enum : unsigned int
    {
        eMaxListeners = 30,
        eMaxReading = 255,
        eReadBytes = 256,
        ePollMs = 200,
        eOpenFailedText = 3367
    };

    CCommBalance();
    ~CCommBalance() override;
    CCommBalance(CCommBalance const&) = delete;
    CCommBalance& operator=(CCommBalance const&) = delete;

    // The program's balance; opened again here whenever it is not open, so that each new
    // listener retries a port that could not be opened before.
    static CCommBalance* Instance();

    // (Re)opens the port from the settings. A failure is posted once (text 3367) until an
    // open succeeds again.
    void Open();
    // Reads what the balance has sent and restarts the poll timer.
    void Poll();
    void Close();
    void TimeExpired() override { Poll(); }

    bool IsOpen() const { return m_fOpen; }
    bool IsPolling() const { return m_PollTimer.IsRunning(); }
    std::vector<CCommBalanceEvH*> const& GetListeners() const { return m_vpListeners; }

private:
    friend class CCommBalanceEvH;

    void Scan(char const* pBytes, std::size_t uiCount);
    void EndReading();
    void Deliver(double dValue);

    std::vector<CCommBalanceEvH*> m_vpListeners;
    char m_acReading[eMaxReading + 1] = {};
    std::size_t m_uiReadingLength = 0;
    // After a reading has ended, the rest of its line is passed over.
    bool m_fSkipToLineEnd = false;
    CSerialPort m_Port;
    CTimeOneShot m_PollTimer;
    bool m_fOpen = false;
    bool m_fReportFailure = true;
};

// A listener of the balance: told every reading, in the order listeners were bound.
class CCommBalanceEvH
{
public:
    CCommBalanceEvH() = default;
    virtual ~CCommBalanceEvH();
    CCommBalanceEvH(CCommBalanceEvH const&) = delete;
    CCommBalanceEvH& operator=(CCommBalanceEvH const&) = delete;

    virtual void BalanceValueReceived(double dValue) = 0;

    // Binds to the balance and joins its listeners; nothing happens when it has its 30
    // already. Binding the listener that joined last again does not add it twice.
    void SetBalance(CCommBalance* pBalance);
    CCommBalance* GetBalance() const { return m_pBalance; }

private:
    friend class CCommBalance;
    CCommBalance* m_pBalance = nullptr;
};
