// One simulated analysis module on the chain: its application firmware (the command
// parser and answerer of the chain protocol, with the values it keeps), its boot loader,
// and the faults it shows on request. The chain (modulechain.h) owns the modules and
// carries bytes between them.
//
// In its application a module reads frames "<digit><command><fields>;". A frame for its
// own address it executes (queries are answered, set commands are silent); any other frame
// it passes on down the chain whole. "DWN" makes it pass every byte down unread until the
// chain reset "&"; "EXE" and "RST" reset the next module into its application or boot
// loader. Serial number, configuration and calibration survive resets (the module keeps
// them in non-volatile memory); valves, lights and any operation do not.
//
// Its gas and transducers (simphysics.h) move with the simulated time that comes in with
// every byte and tick: before a frame is executed the gas is brought up to that moment
// with the valves as they stood. A fill ends when the transducer reaches its target
// counts, a timed operation at its time.
#pragma once

#include "bootloader.h"
#include "chainframes.h"
#include "simfaults.h"
#include "simphysics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CSimModule
{
public:
    enum class EMode
    {
        eApplication,
        ePassDown,
        eBootLoader
    };
    enum class EAction
    {
        eNone,
        eResetNextToApplication,
        eResetNextToBootLoader
    };

    // Simulated time is in microseconds throughout.
    explicit CSimModule(int iAddress);
    CSimModule(CSimModule const&) = delete;
    CSimModule& operator=(CSimModule const&) = delete;

    int Address() const { return m_iAddress; }

    // One character from up the chain. What goes on down is appended to sDown, the
    // module's own answer to sReply; a frame that resets the next module says so.
    EAction Receive(char ch, std::uint64_t ullNow, std::string& sDown, std::string& sReply);

    // Moves the gas up to ullNow and ends an operation whose time has come.
    void Tick(std::uint64_t ullNow);
    std::optional<std::uint64_t> NextEvent() const;
    // Whether anything moves before the next frame: gas flowing or an operation running.
    // At rest the next frame brings the gas up to date in one step anyway.
    bool NeedsTicks() const;

    void ResetToApplication();
    void ResetToBootLoader();

    // Values by name, as the control interface and the command line give them:
    // serial, volume, options (flag bits 0-15), model, version, status, valves (hex digit),
    // power, busy, pressure, temperature (raw counts that stay fixed, or "model" for the
    // physics' readings), calibration (the 18 fields, or "factory" or "blank"), chamber
    // (1, 10, 100 or 2000: a factory-calibrated module of that cell size), and the
    // physical settings of simphysics.h: cell, expansion, sample, reversed, gas, settle,
    // heat, fillrate, supply, noise, ambient, drift, zero, span, tzero, seed; read-only:
    // mode, firmware, average, downloads, records, rejection, operation, register.XX,
    // faults, gauge, other.
    bool Set(std::string_view sKey, std::string_view sValue, std::string& sError);
    bool Get(std::string_view sKey, std::string& sValue) const;
    // Every value on one line, "key=value" words.
    std::string Describe() const;

    SModuleFaults& Faults() { return m_Faults; }
    EMode Mode() const { return m_eMode; }
    SFirmware const& Firmware() const { return m_Firmware; }
    CSimBootLoader const& BootLoader() const { return m_Boot; }
    SModuleCalibration const& Calibration() const { return m_Calibration; }
    CSimPhysics const& Physics() const { return m_Physics; }
    // Simulated time the gas has reached, microseconds.
    std::uint64_t Clock() const { return m_ullClock; }

private:
    EAction ExecuteFrame(std::string_view sBody, std::uint64_t ullNow, std::string& sReply);
    bool Query(std::string_view sCommand, std::string& sValue);
    bool SetCommand(std::string_view sCommand, std::string_view sFields, std::uint64_t ullNow);
    void ClearVolatile();
    void Advance(std::uint64_t ullNow);
    void EndOperationIfDue();
    bool SetChamber(std::string_view sValue, std::string& sError);
    // The valves as they stand: a stuck one stays shut, and the module reads it back so.
    int Valves() const;

    int m_iAddress;
    EMode m_eMode = EMode::eApplication;
    std::string m_sFrame;
    bool m_fInFrame = false;

    // Kept in non-volatile memory.
    std::string m_sSerialNumber;
    std::int32_t m_iChamberVolume = 10;
    char m_chOptions = '0';
    SModuleCalibration m_Calibration = SModuleCalibration::Factory();
    SFirmware m_Firmware;

    // Readings from the physics, unless someone fixes them.
    CSimPhysics m_Physics;
    std::uint64_t m_ullClock = 0;
    std::optional<std::int64_t> m_ollFixedPressure;
    std::optional<std::int64_t> m_ollFixedTemperature;

    // Lost on reset.
    int m_iValves = 0;
    char m_chPowerLight = '0';
    char m_chBusyLight = '0';
    char m_chStatus = 'I';
    bool m_fAverage = false;
    bool m_fOperation = false;
    char m_chOperationKind = 0;
    int m_iValvesAfter = 0;
    std::uint64_t m_ullOperationEnd = 0; // timed operations
    std::int32_t m_lFillTarget = 0;      // fills, counts

    SModuleFaults m_Faults;
    CSimBootLoader m_Boot;
};
