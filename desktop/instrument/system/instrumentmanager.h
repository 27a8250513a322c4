// The instrument managers, one per unit set, as the application's start-up and its main
// window reach them: start-up stores a start callback in manager 0 and asks the main window
// to run it once the message loop runs; the main window starts, asks and shuts them down.
// So far a manager holds its callback and state only: the units come with the instrument
// system.
#pragma once

#include <cstdint>

class CInstrumentManager
{
public:
    using TStartup = void (*)(CInstrumentManager& manager);
    enum : unsigned int
    {
        eStartupMessage = 1334, // + the manager's index
        eManagerCount = 2
    };

    explicit CInstrumentManager(int iIndex) : m_iIndex(iIndex) {}

    void SetStartup(TStartup pfnStartup, int iValue);
    // Runs the stored callback once.
    void Start();
    bool CanClose() const { return true; }
    void Shutdown();

    int GetIndex() const { return m_iIndex; }
    int GetStartupValue() const { return m_iStartupValue; }
    bool IsStarted() const { return m_fStarted; }
    int GetMaxUnits() const { return m_iMaxUnits; }
    void SetMaxUnits(int iUnits) { m_iMaxUnits = iUnits; }

private:
    int m_iIndex;
    TStartup m_pfnStartup = nullptr;
    int m_iStartupValue = 0;
    bool m_fStarted = false;
    int m_iMaxUnits = 0;
};

// Manager n (0 or 1), made on first use; null for any other n.
CInstrumentManager* GetInstrumentManager(int n);
// Stores the callback and the value in manager n and posts message 1334 + n to the
// application's main window; false when there is no such manager or no main window.
bool SetInstrumentStartup(CInstrumentManager::TStartup pfnStartup, int n, int iValue);
void StartInstrumentManager(int n);
// Managers 0 and 1 in order, stopping at the first refusal.
bool CanInstrumentsClose(int iUnused);
void ShutDownInstruments();
void ShutdownInstrumentManager(CInstrumentManager* pManager);
// The data link's retransmission time-out, read for every packet it sends.
void SetRetransmitTimeout(std::uint32_t ulMs);

// This model's start callback: up to six units on manager 0.
void RegisterUnitStartup4170(CInstrumentManager& manager);
