// IRestrictedModes: what the dispatcher of a module hands to the restricted modes: the
// service key's restricted mode with its quality-test menu, the reset marker looked at
// when the dispatcher starts, and the two transfers of the calibration files by USB stick.
// Without one the dispatcher runs and these keys do nothing.
//
// CRestrictedModes is the instrument's: service mode and quality-test mode behind their
// access codes (kept hashed in the settings), the one-time factory-reset message and the
// calibration file to and from a USB stick mounted through the command runner. The menu of
// the quality tests lies above this library, so CQualityTestModes completes the class.
//
// The control process owns the object; the dispatcher only points at it.
#pragma once

#include "cmdrunner.h"
#include "pcsettings.h"
#include "sysroot.h"

#include <string>

class CController;
class CControllerConsole;

class IRestrictedModes
{
public:
    virtual void CheckForReset(CController& controller) = 0;
    virtual void EnterRestrictedMode(CController& controller) = 0;
    virtual void CopyCalibrationToStick(CController& controller) = 0;
    virtual void LoadCalibrationFromStick(CController& controller) = 0;
    virtual ~IRestrictedModes() = default;
};

class CRestrictedModes : public IRestrictedModes
{
public:
    static constexpr char const* cszResetFileDirectory = "/var/opt/lib/";
    static constexpr char const* cszResetFile = "vtr_reset";
    static constexpr char const* cszMountPoint = "/mnt/usb";
    // The calibration file's exact size; anything else on a stick is not one.
    static constexpr std::size_t cnCalibrationFileSize = 92;

    explicit CRestrictedModes(CPcSettings const& settings = CPcSettings::Instance());
    CRestrictedModes(CPcSettings const& settings, CSysRoot root);

    void CheckForReset(CController& controller) override;
    void EnterRestrictedMode(CController& controller) override;
    void CopyCalibrationToStick(CController& controller) override;
    void LoadCalibrationFromStick(CController& controller) override;

    // The marker is deleted first, and only the process whose delete succeeded says so:
    // of modules starting together exactly one queues the message.
    bool CheckForReset(CController& controller, bool fQueue);
    // Asks for the code until it is right (true) or the operator escapes (false); a wrong
    // code only beeps.
    bool CheckPassword(CControllerConsole& console, SAccessCode const& code,
                       std::string const& sTitle);
    void EditServiceParameters(CController& controller);
    // The quality tests' menu, which lies above this library: CQualityTestModes runs it.
    virtual void EnterQltyTestMenu(CController& controller) = 0;
    // Mounts the stick, copies the file of that plain name between the calibration folder
    // and the stick, and unmounts; false, with the reason shown, when any step failed.
    bool TransferCalibrationFile(CController& controller, std::string const& sName, bool fToStick);

private:
    bool WaitForStick(CControllerConsole& console);

    CPcSettings const* m_pSettings;
    CSysRoot m_Root;
    CCommandRunner m_Runner;
};
