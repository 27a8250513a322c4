// CController: the dispatcher of one module's control process. It turns the module's keys
// into actions: the idle display, the message viewer, the menus and prompts that lead to an
// analysis, a calibration, a zeroing or manual valve control, and the front-end keys that
// the console process writes for the desktop program (valves, busy LED, starts with their
// records, calibration values). The measuring itself is the analyzer's.
//
// Ownership: the console, the analyzer, the log handler and the restricted modes are
// borrowed from the control process and outlive the dispatcher. One thread; an operation
// started by a key runs inside that key's turn.
#pragma once

#include "analyzer.h"
#include "analyzerconsole.h"
#include "controllerconsole.h"
#include "keycode.h"
#include "loghandler.h"
#include "namedvalues.h"
#include "timer.h"
#include "units.h"

#include <cstdint>

class IRestrictedModes;

class CController
{
public:
    static constexpr double cdIdlePeriod = 2.0; // s, between the idle value's switches
    static constexpr double cdIdleStep = 0.4;   // s, one turn of the key loop
    static constexpr std::uint32_t culOverrangeBeepMs = 10000;

    CController(CControllerConsole* pConsole, CAnalyzer* pAnalyzer, ILogHandler* pLogHandler,
                int iConsolePid, IRestrictedModes* pRestricted = nullptr);
    CController(CController const&) = delete;
    CController& operator=(CController const&) = delete;

    void Initialize();
    [[noreturn]] void StartInputLoop();
    void ProcessAKey();

    bool ViewCurrentMessage();
    bool ViewNextMessage();
    bool ClearCurrentMessage();
    void ClearFrontEndMessages();

    // ---- Keypad operations
    void Analyze();
    bool EditSpumexParameters(SAnalysisParameters& p);
    void ZeroPressureOrVolume();
    void ZeroPressure();
    void ZeroVolume();
    void Calibrate();
    void CalibrateVolume();
    void StartVolumeCalibration(SAnalysisParameters& p);
    void CalibrateTemperature();
    void CalibratePressure();
    void ResetPressureCalibration();
    void SetUp();
    void EnterManualMode();

    // ---- Idle display
    void UpdateIdleDisplay();
    void ShowCurrentPressure(bool fAveraged);
    void ShowCurrentTemperature();

    bool ChamberVolumesArePositive(std::int32_t eCup);

    // ---- Editors: true on Enter (go on); false on Escape, or on 23 after storing p.
    bool EditParameter(NNamedValues::EValue eLabel, std::int32_t& eCup, SAnalysisParameters& p);
    bool EditParameter(NNamedValues::EValue eLabel, TFormattedValue<std::string>& value,
                       SAnalysisParameters& p);
    bool EditParameter(NNamedValues::EValue eLabel, TFormattedValue<double>& value,
                       SAnalysisParameters& p);
    bool EditParameter(NNamedValues::EValue eLabel, TFormattedValue<int>& value,
                       SAnalysisParameters& p);
    bool EditParameter(NNamedValues::EValue eLabel, TChoice& choice, SAnalysisParameters& p);

    // ---- State, for the restricted modes and the tests
    CControllerConsole& GetConsole() const { return *m_pConsole; }
    CAnalyzerConsole& GetAnalyzerConsole() { return m_Adapter; }
    CAnalyzer& GetAnalyzer() const { return *m_pAnalyzer; }
    int GetConsolePid() const { return m_iConsolePid; }
    NNamedValues::EValue GetIdleValue() const { return m_eCurrentIdleValue; }
    bool IsMessageShown() const { return m_fMessageShown; }

private:
    CAMControlBase& Module() const { return *m_pAnalyzer->GetModule(); }
    bool IsRemote() const { return m_pConsole->Console().IsRemote(); }
    void BusyLED(ELEDState eState) const;
    // What a prompt's ending key means: 1 go on, 0 stop, -1 edit again.
    int EndOfEdit(int iKey, SAnalysisParameters const& p);
    // Sample cup (when asked for), cup mass (when asked for, else 0 g) and the positive
    // chamber check, shared by the analysis and the volume operations.
    bool EditCupAndMass(SAnalysisParameters& p);
    // One of the front-end keys 128 to 150; false for any other key.
    bool ProcessFrontEndKey(EKeyCode eKey);

    NNamedValues::EValue m_eCurrentIdleValue;
    NNamedValues::EValue m_eFirstIdleValue;
    NNamedValues::EValue m_eLastIdleValue;
    CControllerConsole* m_pConsole;
    CAnalyzer* m_pAnalyzer;
    ILogHandler* m_pLogHandler;
    CTimer m_IdleTimer;
    bool m_fMessageShown = false;
    int m_iConsolePid;
    IRestrictedModes* m_pRestricted;
    CControllerConsoleAdapter m_Adapter;
};
