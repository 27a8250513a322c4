// A module for the script steps' tests: its pressure a function of the seconds since it was
// made (on the fake clock), its temperature fixed; it notes its valve calls.
#pragma once

#include "amcontrolbase.h"
#include "linkharness.h"

#include <functional>
#include <string>
#include <vector>

namespace NScrTest
{
using NLinkTest::CFakeClock;

// Only the pressure, the temperature and the valves behave like a module; the other overrides
// return fixed answers so that the class can be instantiated. OpenValve and CloseValve note the
// call and change the state that GetValveState, IsOpen and IsClosed report, whereas SetValves
// notes the call and leaves the states alone.
class CPinnedModule : public CAMControlBase
{
public:
    // Takes seconds, not milliseconds. A test replaces it to shape the curve, for example with 100
    // - s for a pressure that falls by one each second.
    std::function<double(double)> m_fnPressure = [](double) { return 0.0; };
    float m_fTemperature = 31.25f;
    std::vector<std::string> m_vsValveCalls;
    // Indexed directly by EValve, so only valves 0 to 3 may be passed. Each starts in the state
    // whose value is 0.
    EValveState m_aeValves[4] = {};
    // Read when the module is made, so the fake clock must be set before that.
    std::uint32_t m_ulStart = CFakeClock::Now();

    float GetPressure(bool) const override
    {
        // The cast comes before the division, which keeps fractions of a second: made at 1000 and
        // asked at 3500, the function is given 2.5.
        return static_cast<float>(
            m_fnPressure(static_cast<double>(CFakeClock::Now() - m_ulStart) / 1000.0));
    }
    float GetTemperature() const override { return m_fTemperature; }
    bool OpenValve(EValve e, bool) override { return Move("open", e, eValveOpen); }
    bool CloseValve(EValve e, bool) override { return Move("close", e, eValveClosed); }
    EValveState GetValveState(EValve e) const override { return m_aeValves[e]; }

    bool IsPresent() const override { return true; }
    int GetUnitNumber() const override { return 1; }
    bool ReadCalibrationFile(std::string const&) override { return false; }
    bool LoadAMCalibration() override { return false; }
    std::string GetSerialNumber(bool) const override { return "0001"; }
    void SetSerialNumber(std::string const&) override {}
    int GetChamberVolume() const override { return 10; }
    void SetChamberVolume(int) override {}
    bool IsTemperatureControl() const override { return false; }
    void SetTemperatureControl(bool) override {}
    int IsReversePlumbed() const override { return 0; }
    void SetReversePlumbed(bool) override {}
    bool IsHighPressure() const override { return false; }
    void SetHighPressure(bool) override {}
    ELEDState GetPowerLEDState() const override { return ELEDState{}; }
    void SetPowerLEDState(ELEDState) override {}
    ELEDState GetBusyLEDState() const override { return ELEDState{}; }
    void SetBusyLEDState(ELEDState) override {}
    bool SetValves(EValveState, EValveState, EValveState, EValveState, bool) override
    {
        m_vsValveCalls.push_back("all");
        return true;
    }
    bool IsOpen(EValve e) const override { return m_aeValves[e] == eValveOpen; }
    bool IsClosed(EValve e) const override { return m_aeValves[e] == eValveClosed; }
    // Operations are accepted and, by the answers below, already finished, so code that waits for
    // the end of one goes straight on.
    bool DoOperation(SOperation const&, bool) override { return true; }
    void AveragePressures(bool) override {}
    bool IsIdle() const override { return true; }
    bool IsActive() const override { return false; }
    bool IsOperationFinished() const override { return true; }
    void CancelOperation() override {}
    // There is no status record behind this module; code under test must not read through the
    // result.
    SAMStatus* GetStatus() const override { return nullptr; }
    void SetSerialNumberQuery(std::string const&) override {}
    void UnsetSerialNumberQuery() override {}
    bool ZeroPressureGauge(bool) override { return false; }
    void SetVolumeCalibration(int, float, float) override {}
    bool CalibrateTemperature(float) override { return false; }
    bool CalibratePressure(float) override { return false; }
    bool SetCalibrationData(SCalibrationData const&) override { return false; }
    float GetPressureScale() const override { return 0; }
    int GetPressureOffset() const override { return 0; }
    float GetCellVolume(int) const override { return 0; }
    float GetExpansionVolume(int) const override { return 0; }
    void ResetPressureCalibration() override {}
    void ResetTemperatureCalibration() override {}
    bool IsOperationQueued() const override { return false; }
    int GetPressureOffsetTime() const override { return 0; }

private:
    // The valve is noted by its number, so opening the valve of value 2 adds "open 2". The note is
    // made even if the valve is already in that state, so repeated calls show up, and the move
    // succeeds without exception.
    bool Move(char const* pszWhat, EValve e, EValveState eState)
    {
        m_vsValveCalls.push_back(std::string(pszWhat) + " " + std::to_string(e));
        m_aeValves[e] = eState;
        return true;
    }
};

} // namespace NScrTest
