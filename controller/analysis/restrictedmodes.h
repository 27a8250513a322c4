// IRestrictedModes: what the dispatcher of a module hands to the restricted modes: the
// service key's restricted mode with its quality-test menu, the reset marker looked at
// when the dispatcher starts, and the two transfers of the calibration files by USB stick.
// Until those exist the dispatcher runs without one, and these keys do nothing.
//
// The control process owns the object; the dispatcher only points at it.
#pragma once

class CController;

class IRestrictedModes
{
public:
    virtual void CheckForReset(CController& controller) = 0;
    virtual void EnterRestrictedMode(CController& controller) = 0;
    virtual void CopyCalibrationToUSB(CController& controller) = 0;
    virtual void LoadCalibrationFromUSB(CController& controller) = 0;
    virtual ~IRestrictedModes() = default;
};
