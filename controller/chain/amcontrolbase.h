// CAMControlBase: what the measuring logic of a module slot (analyzer, dispatcher, script
// steps) may ask of its analysis module. The control process's implementation is the proxy
// CAMControl, which sends commands to the chain process and reads the module's state from
// the slot's status block; a test or a simulation may put another behind it.
//
// The waiting forms (a valve move, an operation) return whether the module got there; they
// give up when the module stops answering or takes far longer than any real move.
#pragma once

#include "amstatus.h"
#include "amtypes.h"
#include "calibrationdata.h"

#include <string>

using EValve = SAMStatus::EValve;

class CAMControlBase
{
public:
    virtual bool IsPresent() const = 0;
    virtual int GetUnitNumber() const = 0;
    virtual bool ReadCalibrationFile(std::string const& sName) = 0;
    virtual bool LoadAMCalibration() = 0;
    virtual std::string GetSerialNumber(bool fFromModule) const = 0;
    virtual void SetSerialNumber(std::string const& sText) = 0;
    virtual int GetChamberVolume() const = 0;
    virtual void SetChamberVolume(int iVolume) = 0;
    virtual bool IsTemperatureControl() const = 0;
    virtual void SetTemperatureControl(bool fOn) = 0;
    virtual int IsReversePlumbed() const = 0; // 0, 1, or 2 when never set
    virtual void SetReversePlumbed(bool fOn) = 0;
    virtual bool IsHighPressure() const = 0;
    virtual void SetHighPressure(bool fOn) = 0;
    virtual ELEDState GetPowerLEDState() const = 0;
    virtual void SetPowerLEDState(ELEDState eState) = 0;
    virtual ELEDState GetBusyLEDState() const = 0;
    virtual void SetBusyLEDState(ELEDState eState) = 0;
    virtual float GetPressure(bool fUnused) const = 0;
    virtual float GetTemperature() const = 0;
    virtual bool OpenValve(EValve eValve, bool fWait) = 0;
    virtual bool CloseValve(EValve eValve, bool fWait) = 0;
    virtual bool SetValves(EValveState eFill, EValveState eExpansion, EValveState eVent,
                           EValveState eBypass, bool fWait) = 0;
    virtual EValveState GetValveState(EValve eValve) const = 0;
    virtual bool IsOpen(EValve eValve) const = 0;
    virtual bool IsClosed(EValve eValve) const = 0;
    virtual bool DoOperation(SOperation const& sOperation, bool fWait) = 0;
    virtual void AveragePressures(bool fOn) = 0;
    virtual bool IsIdle() const = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsOperationFinished() const = 0;
    virtual void CancelOperation() = 0;
    virtual SAMStatus* GetStatus() const = 0;
    virtual void SetSerialNumberQuery(std::string const& sText) = 0;
    virtual void UnsetSerialNumberQuery() = 0;
    virtual bool ZeroPressureGauge(bool fSend) = 0;
    virtual void SetSampleVolume(float) {}
    virtual void SetVolumeCalibration(int iInsert, float fCell, float fExpansion) = 0;
    virtual bool CalibrateTemperature(float fTemperature) = 0;
    virtual bool CalibratePressure(float fPressure) = 0;
    virtual bool SetCalibrationData(SCalibrationData const& sData) = 0;
    virtual float GetPressureScale() const = 0;
    virtual int GetPressureOffset() const = 0;
    virtual float GetCellVolume(int iInsert) const = 0;
    virtual float GetExpansionVolume(int iInsert) const = 0;
    virtual void ResetPressureCalibration() = 0;
    virtual void ResetTemperatureCalibration() = 0;
    virtual ~CAMControlBase() = default;
    virtual bool IsOperationQueued() const = 0;
    virtual int GetPressureOffsetTime() const = 0;
    // The name the module's files (calibration, options, data folder) go by: its serial
    // number, unless another module of the chain took that number's files first; and what
    // there is to tell the operator about it (empty when nothing).
    virtual std::string GetStorageName() const
    {
        std::string s = GetSerialNumber(false);
        std::size_t const uiFirst = s.find_first_not_of(' ');
        if (uiFirst == std::string::npos)
            return std::string();
        return s.substr(uiFirst, s.find_last_not_of(' ') - uiFirst + 1);
    }
    virtual std::string GetStorageNotice() const { return std::string(); }
    // False once the module's state has not been refreshed for longer than any real
    // exchange takes: the values it shows are not to be trusted.
    virtual bool IsAnswering() const { return true; }
    // Waits until the module's state has been read anew since the last call, so that the
    // next pressure is a reading of its own and not the one before once more (a chain that
    // falls behind the controller's clock refreshes less often than the steps read); false
    // when no new reading comes within the time any real exchange takes.
    virtual bool WaitForNewReading() { return true; }
};
