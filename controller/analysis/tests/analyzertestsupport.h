// Helpers of the analyzer tests: a simulated time that moves only when the analyzer sleeps,
// a module with simple gas physics on that time (fill, expansion, vent, leak and named
// faults), and a console whose keys and answers a test scripts and whose screens it records.
#pragma once

#include "amcontrolbase.h"
#include "analyzer.h"
#include "analyzerconsole.h"
#include "loghandler.h"
#include "messagequeue.h"
#include "pctestsupport.h"
#include "setupscope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace NAnalyzerTest
{
// ---- Simulated time: sleeping moves it on at once.

inline std::uint64_t g_ullNowUs = 0;

inline std::uint32_t SimulatedNowMs()
{
    return static_cast<std::uint32_t>(g_ullNowUs / 1000);
}

inline void SimulatedSleep(std::uint64_t ullMicroseconds)
{
    g_ullNowUs += ullMicroseconds;
}

class CSimulatedTime
{
public:
    CSimulatedTime()
    {
        g_ullNowUs = 1000000;
        SetTimeSource(&SimulatedNowMs);
        SetSleeper(&SimulatedSleep);
    }
    ~CSimulatedTime()
    {
        SetSleeper(nullptr);
        SetTimeSource(nullptr);
    }
    CSimulatedTime(CSimulatedTime const&) = delete;
    CSimulatedTime& operator=(CSimulatedTime const&) = delete;
    static double Seconds() { return static_cast<double>(g_ullNowUs) / 1e6; }
};

// ---- A module with simple physics: side A (the transducer's, the cell less the sample)
// and side B (the expansion chamber), isothermal, exponential flows.

class CFakeModule : public CAMControlBase
{
public:
    double m_dCell = 11.8427;
    double m_dExpansion = 8.5913;
    double m_dSample = 0.0;
    double m_dFillRate = 1.0;   // psig/s
    double m_dSupply = 25.0;    // psig
    double m_dNoise = 0.0;      // psig, one reading
    double m_dLeak = 0.0;       // psig/min from side A
    bool m_fSilent = false;     // stops answering: state frozen, IsAnswering false
    double m_dSilentAfter = -1; // seconds of simulated time; -1 never
    bool m_fHighPressure = false;
    bool m_fOverrange = false;  // a fill runs on to the supply pressure
    double m_dOvershoot = 0.01; // psig a fill ends above its target
    int m_iReversed = 0;
    std::int32_t m_lZero = 635813;    // raw counts at 0 psig
    std::int32_t m_lRawOverride = -1; // fixed raw pressure when not -1
    SCalibrationData m_sCalibration;
    std::string m_sSerial = "1001";
    int m_iChamber = 10;
    std::vector<std::string> m_vsLog; // commands, for the tests' checks

    CFakeModule()
    {
        m_sCalibration.m_lPressureOffset = 635813;
        m_sCalibration.m_fPressureScale = 2.56e-6f;
        m_sCalibration.m_lTemperatureOffset = 1427188;
        m_sCalibration.m_afCellVolume[0] = 11.8427f;
        m_sCalibration.m_afCellVolume[1] = 4.5105f;
        m_sCalibration.m_afCellVolume[2] = 1.3519f;
        for (float& f : m_sCalibration.m_afExpansionVolume)
            f = 8.5913f;
        m_dLastUs = g_ullNowUs;
    }

    // ---- Physics

    void Advance() const
    {
        if (IsSilent())
        {
            m_dLastUs = g_ullNowUs;
            return;
        }
        while (m_dLastUs + 10000 <= g_ullNowUs)
        {
            m_dLastUs += 10000;
            Step(0.01);
        }
    }

    bool IsSilent() const
    {
        return m_fSilent || (m_dSilentAfter >= 0 && CSimulatedTime::Seconds() >= m_dSilentAfter);
    }

    double SideA() const
    {
        Advance();
        return m_dA;
    }

    // ---- CAMControlBase

    bool IsPresent() const override { return true; }
    int GetUnitNumber() const override { return 1; }
    bool ReadCalibrationFile(std::string const& sName) override
    {
        m_vsLog.push_back("read " + sName);
        m_sSerialUsed = sName;
        return m_fFileReadable;
    }
    bool LoadAMCalibration() override { return m_fOwnCalibration; }
    std::string GetSerialNumber(bool fFromModule) const override
    {
        if (fFromModule && !m_vsSerialReads.empty())
        {
            std::string const s = m_vsSerialReads.front();
            if (m_vsSerialReads.size() > 1)
                m_vsSerialReads.pop_front();
            return s;
        }
        return m_sSerialUsed.empty() ? m_sSerial : m_sSerialUsed;
    }
    void SetSerialNumber(std::string const& sText) override { m_sSerialUsed = sText; }
    int GetChamberVolume() const override { return m_iChamber; }
    void SetChamberVolume(int iVolume) override { m_iChamber = iVolume; }
    bool IsTemperatureControl() const override { return false; }
    void SetTemperatureControl(bool) override {}
    int IsReversePlumbed() const override { return m_iReversed; }
    void SetReversePlumbed(bool fOn) override { m_iReversed = fOn ? 1 : 0; }
    bool IsHighPressure() const override { return m_fHighPressure; }
    void SetHighPressure(bool fOn) override { m_fHighPressure = fOn; }
    ELEDState GetPowerLEDState() const override { return m_ePower; }
    void SetPowerLEDState(ELEDState e) override { m_ePower = e; }
    ELEDState GetBusyLEDState() const override { return m_eBusy; }
    void SetBusyLEDState(ELEDState e) override { m_eBusy = e; }
    float GetPressure(bool fAveraged) const override
    {
        return static_cast<float>(
            static_cast<double>(RawPressure(fAveraged) - m_sCalibration.m_lPressureOffset) *
            m_sCalibration.m_fPressureScale);
    }
    float GetTemperature() const override { return 25.0f; }
    bool OpenValve(EValve eValve, bool) override
    {
        Advance();
        if (!IsSilent())
            m_aeValves[eValve] = eValveOpen;
        return !IsSilent();
    }
    bool CloseValve(EValve eValve, bool) override
    {
        Advance();
        if (!IsSilent())
            m_aeValves[eValve] = eValveClosed;
        return !IsSilent();
    }
    bool SetValves(EValveState eFill, EValveState eExpansion, EValveState eVent,
                   EValveState eBypass, bool) override
    {
        Advance();
        m_vsLog.push_back(std::string("valves ") +
                          EValvesToChar(eFill, eExpansion, eVent, eBypass));
        if (!IsSilent())
        {
            m_aeValves[0] = eFill;
            m_aeValves[1] = eExpansion;
            m_aeValves[2] = eVent;
            m_aeValves[3] = eBypass;
        }
        return !IsSilent();
    }
    EValveState GetValveState(EValve eValve) const override
    {
        Advance();
        return m_aeValves[eValve];
    }
    bool IsOpen(EValve eValve) const override { return GetValveState(eValve) == eValveOpen; }
    bool IsClosed(EValve eValve) const override { return GetValveState(eValve) == eValveClosed; }
    bool DoOperation(SOperation const& s, bool) override
    {
        Advance();
        m_vsLog.push_back("op " + std::to_string(char(s.m_ulKind) - '0') + " " +
                          std::to_string(s.m_lValue));
        m_fQueued = true;
        if (IsSilent())
            return false;
        m_fQueued = false;
        m_sOperation = s;
        m_fActive = true;
        m_dOperationStart = CSimulatedTime::Seconds();
        for (int i = 0; i < 4; ++i)
            m_aeValves[i] = s.m_aeBefore[i];
        return true;
    }
    void AveragePressures(bool fOn) override { m_fAveraging = fOn; }
    bool IsIdle() const override
    {
        Advance();
        return !m_fActive;
    }
    bool IsActive() const override { return !IsIdle(); }
    bool IsOperationFinished() const override { return !m_fQueued && IsIdle(); }
    void CancelOperation() override
    {
        m_vsLog.push_back("cancel");
        if (m_fActive && !IsSilent())
            EndOperation();
    }
    SAMStatus* GetStatus() const override { return nullptr; }
    void SetSerialNumberQuery(std::string const& sText) override { m_sQuery = sText; }
    void UnsetSerialNumberQuery() override { m_sQuery.clear(); }
    bool ZeroPressureGauge(bool fSend) override
    {
        std::int32_t const lRaw = RawPressure(true);
        m_vsLog.push_back("zero " + std::to_string(lRaw) + (fSend ? " sent" : ""));
        if (lRaw < 2000)
            return false;
        m_sCalibration.m_lPressureOffset = lRaw;
        return true;
    }
    void SetVolumeCalibration(int iInsert, float fCell, float fExpansion) override
    {
        if (iInsert < 0 || iInsert > 2)
            return;
        m_sCalibration.m_afCellVolume[iInsert] = fCell;
        m_sCalibration.m_afExpansionVolume[iInsert] = fExpansion;
    }
    bool CalibrateTemperature(float) override { return true; }
    bool CalibratePressure(float fPressure) override
    {
        float const fScale =
            fPressure / static_cast<float>(RawPressure(true) - m_sCalibration.m_lPressureOffset);
        float const fLow = m_fHighPressure ? 2.56e-5f : 2.048e-6f;
        float const fHigh = m_fHighPressure ? 3.84e-5f : 3.072e-6f;
        if (!(fScale >= fLow && fScale <= fHigh))
            return false;
        m_sCalibration.m_fPressureScale = fScale;
        return true;
    }
    bool SetCalibrationData(SCalibrationData const& s) override
    {
        if (s.m_fPressureScale <= 0)
            return false;
        m_sCalibration = s;
        return true;
    }
    float GetPressureScale() const override { return m_sCalibration.m_fPressureScale; }
    int GetPressureOffset() const override { return m_sCalibration.m_lPressureOffset; }
    float GetCellVolume(int i) const override { return m_sCalibration.m_afCellVolume[i]; }
    float GetExpansionVolume(int i) const override { return m_sCalibration.m_afExpansionVolume[i]; }
    void ResetPressureCalibration() override { m_vsLog.push_back("reset pressure"); }
    void ResetTemperatureCalibration() override { m_vsLog.push_back("reset temperature"); }
    bool IsOperationQueued() const override { return m_fQueued; }
    int GetPressureOffsetTime() const override { return 0; }
    bool IsAnswering() const override { return !IsSilent(); }

    // ---- For the tests

    bool m_fFileReadable = true;
    bool m_fOwnCalibration = true;
    mutable std::deque<std::string> m_vsSerialReads;
    std::string m_sSerialUsed;
    std::string m_sQuery;
    bool m_fAveraging = false;

private:
    std::int32_t RawPressure(bool fAveraged) const
    {
        if (m_lRawOverride >= 0)
            return m_lRawOverride;
        double dNoise = 0;
        if (m_dNoise > 0)
            dNoise =
                std::normal_distribution<double>(0.0, m_dNoise / (fAveraged ? 4 : 1))(m_Random);
        return m_lZero + static_cast<std::int32_t>(std::lround((SideA() + dNoise) / 2.56e-6));
    }

    void EndOperation() const
    {
        for (int i = 0; i < 4; ++i)
            m_aeValves[i] = m_sOperation.m_aeAfter[i];
        m_fActive = false;
    }

    void Step(double dt) const
    {
        double const dVa = m_dCell - m_dSample;
        if (m_aeValves[0] == eValveOpen)
            m_dA = std::min(m_dA + m_dFillRate * dt, std::max(m_dA, m_dSupply));
        if (m_aeValves[2] == eValveOpen)
            m_dA -= m_dA * (1 - std::exp(-dt / 0.5));
        if (m_aeValves[1] == eValveOpen || m_aeValves[3] == eValveOpen)
        {
            double const dMean = (m_dA * dVa + m_dB * m_dExpansion) / (dVa + m_dExpansion);
            double const k = 1 - std::exp(-dt / 0.3);
            m_dA += (dMean - m_dA) * k;
            m_dB += (dMean - m_dB) * k;
        }
        if (m_dLeak > 0 && m_dA > 0)
            m_dA = std::max(0.0, m_dA - m_dLeak / 60 * dt);
        if (m_fActive)
        {
            double const dElapsed = CSimulatedTime::Seconds() - m_dOperationStart;
            if (m_sOperation.m_ulKind == '1' && dElapsed * 1000 >= m_sOperation.m_lValue)
                EndOperation();
            else if (m_sOperation.m_ulKind == '2' && !m_fOverrange &&
                     m_lZero + (m_dA - m_dOvershoot) / 2.56e-6 >= m_sOperation.m_lValue)
                EndOperation(); // the regulator closes a little late, as a real one does
        }
    }

    mutable std::uint64_t m_dLastUs = 0;
    mutable std::mt19937 m_Random{1};
    mutable double m_dA = 0;
    mutable double m_dB = 0;
    mutable EValveState m_aeValves[4] = {eValveClosed, eValveClosed, eValveClosed, eValveClosed};
    ELEDState m_ePower = eLEDOff;
    ELEDState m_eBusy = eLEDOff;
    SOperation m_sOperation;
    mutable bool m_fActive = false;
    bool m_fQueued = false;
    double m_dOperationStart = 0;
};

// ---- A console the test scripts.

class CScriptConsole : public CAnalyzerConsole
{
public:
    struct SScreen
    {
        std::string m_sLine1;
        std::string m_sLine2;
        bool operator==(SScreen const&) const = default;
    };

    // Called at every key read; returns the key to give (eKeyNone for none).
    std::function<EKeyCode()> m_fnKey;
    // Called at every screen shown.
    std::function<void()> m_fnShown;
    // Answers of the editors in turn: the key; a toggle flips the flag before it is given.
    struct SEditAnswer
    {
        int m_iKey;
        bool m_fToggle = false;
    };
    std::deque<SEditAnswer> m_dqEdits;
    std::deque<int> m_dqStarts; // ConfirmStartOperation answers (13 when none left)
    bool m_fConfirmCancel = true;
    bool m_fRemote = false;

    std::vector<SScreen> m_vScreens;    // every two-line screen, consecutive repeats once
    std::vector<std::string> m_vsEdits; // label | value text of every edit
    std::vector<CMessage> m_vMessages;  // every message shown
    int m_nBeeps = 0;
    int m_nCancelQuestions = 0;

    bool IsRemote() const override { return m_fRemote; }
    EKeyCode GetKey() override { return m_fnKey ? m_fnKey() : eKeyNone; }
    void Beep(int iCount) override { m_nBeeps += iCount; }
    void BeepAtInterval(unsigned long, int iCount) override { m_nBeeps += iCount; }
    void SetLinesWithValves(EValveState, EValveState, EValveState, EValveState,
                            std::string const& s1, std::string const& s2, bool) override
    {
        Show(s1, s2);
    }
    void SetValveLine(EValveState, EValveState, EValveState, EValveState) override {}
    void SetLines(std::string const& s1, std::string const& s2, bool) override { Show(s1, s2); }
    void SetLine(int, std::string const& s, bool) override { Show(s, std::string()); }
    void SetMessage(CMessage const& m, bool) override { m_vMessages.push_back(m); }
    void SetMessageAndWait(CMessage const& m) override { m_vMessages.push_back(m); }
    int ConfirmStartOperation(NNamedValues::EValue, std::string const&) override
    {
        if (m_dqStarts.empty())
            return eKeyEnter;
        int const i = m_dqStarts.front();
        m_dqStarts.pop_front();
        return i;
    }
    bool ConfirmCancelOperation(NNamedValues::EValue) override
    {
        ++m_nCancelQuestions;
        return m_fConfirmCancel;
    }
    int Edit(std::string const& sLabel, TText& value, bool fDisplayOnly,
             std::string_view svRefused) override
    {
        m_sLastRefused = svRefused;
        return Answer(sLabel + "|" + value.GetValueString(true) + (fDisplayOnly ? "|ro" : ""),
                      nullptr);
    }
    int Edit(std::string const& sLabel, TChoice& choice, bool) override
    {
        int const iKey = Answer(sLabel + "|" + std::to_string(choice.GetValue()), nullptr);
        if (m_fChoiceYes)
            choice.SetValue(NNamedValues::eYes);
        return iKey;
    }
    int EditExclusion(std::string const& s1, std::string const& s2, bool& fExcluded) override
    {
        return Answer(s1 + "|" + s2 + (fExcluded ? "|x" : ""), &fExcluded);
    }
    int SubEdit(std::string const& sLabel, TFormattedValue<double>& value,
                bool fDisplayOnly) override
    {
        return Answer(sLabel + "|" + value.GetValueString(true, 0) + (fDisplayOnly ? "|ro" : ""),
                      nullptr);
    }
    int EditSampleCup(std::string const& sLabel, std::int32_t& eCup, int) override
    {
        return Answer(sLabel + "|" + std::to_string(eCup), nullptr);
    }

    bool m_fChoiceYes = false; // choices come back as yes
    std::string m_sLastRefused;

    bool Showed(std::string const& s1, std::string const& s2) const
    {
        return std::find(m_vScreens.begin(), m_vScreens.end(), SScreen{s1, s2}) != m_vScreens.end();
    }
    bool ShowedMessage(std::string const& s1, std::string const& s2) const
    {
        return std::any_of(m_vMessages.begin(), m_vMessages.end(),
                           [&](CMessage const& m)
                           { return m.GetFirstLine() == s1 && m.GetSecondLine() == s2; });
    }

private:
    void Show(std::string const& s1, std::string const& s2)
    {
        if (m_fnShown)
            m_fnShown();
        if (m_vScreens.empty() || !(m_vScreens.back() == SScreen{s1, s2}))
            m_vScreens.push_back({s1, s2});
    }
    int Answer(std::string const& sWhat, bool* pfFlag)
    {
        m_vsEdits.push_back(sWhat);
        // A script that ran out leaves every dialogue.
        if (m_dqEdits.empty())
            return eKeyEscape;
        SEditAnswer const a = m_dqEdits.front();
        m_dqEdits.pop_front();
        if (a.m_fToggle && pfFlag)
            *pfFlag = !*pfFlag;
        return a.m_iKey;
    }
};

class CRecordingLog : public ILogHandler
{
public:
    void SendLogMessage(std::uint16_t uiCode) override { m_vui.push_back(uiCode); }
    void SendLogMessage(std::uint16_t uiCode, unsigned short uiValue) override
    {
        m_vui.push_back(static_cast<std::uint16_t>(uiCode * 1000 + uiValue));
    }
    void ClearMessages() override {}
    bool Has(std::uint16_t ui) const
    {
        return std::find(m_vui.begin(), m_vui.end(), ui) != m_vui.end();
    }
    std::vector<std::uint16_t> m_vui;
};

// One analyzer on a fake module, with the set-up restored and files in a folder of the
// test's own.
class CAnalyzerFixture : public ::testing::Test
{
protected:
    CAnalyzerFixture()
        : m_pRecords(std::make_unique<SSharedAnalysisInfo[]>(3)),
          m_Analyzer(&m_Module, &m_pRecords[0], &m_pRecords[1], &m_pRecords[2], &m_Log)
    {
        m_Analyzer.SetRoot(CSysRoot(m_Folder.Path().string()));
        CMessageQueue::Instance().Clear();
        SAnalysisParametersSetup& a = Options().m_AnalysisParameters;
        a.m_tPurgeCount.SetValue(2);
        a.m_tCycleCount.SetValue(3);
        Options().m_CalibrationData.ResetNominalVolumes(10, true);
        Options().m_CalibrationData.m_atCellVolume[0].SetValue(11.8427);
        Options().m_CalibrationData.m_atExpansionVolume[0].SetValue(8.5913);
    }

    SSetupOptions& Options() { return m_Setup.Options(); }
    std::uint8_t StateByte(unsigned u) const { return m_pRecords[0].m_sState.m_aubBytes[u]; }
    std::uint32_t StateWord(unsigned u) const
    {
        unsigned char const* p = m_pRecords[0].m_sState.m_aubBytes + u;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    CCollectedData& Data() { return *m_Analyzer.GetCurrentData(); }

    CSetupScope m_Setup;
    NPcTest::CTempFolder m_Folder;
    CSimulatedTime m_Time;
    CFakeModule m_Module;
    CRecordingLog m_Log;
    std::unique_ptr<SSharedAnalysisInfo[]> m_pRecords;
    CAnalyzer m_Analyzer;
    CScriptConsole m_Console;
};
} // namespace NAnalyzerTest
