// CPcSettings: where the controller finds its devices, system files, system commands,
// ports and time scale. The defaults are the board's own values, so the board runs without
// a settings file; on a PC one file names the stand-ins (pseudo-terminals, a run folder as
// the root of every system path, recording programs in place of the system commands) so
// that a run never touches the machine's /etc, /var, /opt, clock or network.
//
// The program owns one instance (Instance()), loaded once at start-up before any process
// is forked; the other layers read it. Tests make their own.
//
// File form: one "key = value" per line, blank lines, and comment lines whose first
// non-blank character is "#" ("#" inside a value belongs to the value, since paths may
// hold one). Relative paths are taken relative to the settings file's folder.
#pragma once

#include "accesscode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The system commands the controller starts; each has its own program setting.
enum class ECommand
{
    Ifup,
    Ifdown,
    Ifconfig,
    Hwclock,
    Lpr,
    Sendmail,
    Mount,
    Umount,
    Ping,
    Sync,
};
inline constexpr std::size_t g_nCommands = static_cast<std::size_t>(ECommand::Sync) + 1;

// The device files the controller opens.
enum class EDevice
{
    ModuleChain,     // serial line of the analysis modules
    Terminal,        // serial terminal
    Lcd,             // LCD of the front panel
    Keypad,          // keypad of the front panel
    InterconnectIn,  // interconnect board, line opened read-write (buzzer, inputs)
    InterconnectOut, // interconnect board, line opened read-only and non-blocking
    Printer,         // USB printer, written to directly
    UsbDisk,         // USB stick without a partition table
    UsbPartition,    // first partition of a USB stick
};
inline constexpr std::size_t g_nDevices = static_cast<std::size_t>(EDevice::UsbPartition) + 1;

class CPcSettings
{
public:
    CPcSettings(); // the board's values
    static CPcSettings& Instance();

    // Reads a settings file; what it does not set takes the board's value. Any error (the
    // file cannot be read, a malformed line, an unknown or repeated key, a bad value) leaves
    // every value as it was and returns false with a message that names the line.
    bool Load(std::string const& sPath, std::string* psError = nullptr);
    void SetDefaults();

    // Makes the process-wide settings take effect (the time scale of every timer). Called
    // once at start-up, before any timer runs.
    void Apply() const;

    std::string const& Root() const { return m_sRoot; }
    std::string const& Device(EDevice eDevice) const
    {
        return m_asDevice[static_cast<std::size_t>(eDevice)];
    }
    std::string const& Program(ECommand eCommand) const
    {
        return m_asProgram[static_cast<std::size_t>(eCommand)];
    }
    unsigned int CommandTimeoutSeconds() const { return m_uiCommandTimeout; }
    std::string const& ListenAddress() const { return m_sListenAddress; }
    std::uint16_t DiscoveryPort() const { return m_uiDiscoveryPort; }
    std::uint16_t LinkPort() const { return m_uiLinkPort; }
    bool DiscoveryBroadcast() const { return m_fBroadcast; }
    // A desktop connection that sends nothing for this long is closed; 0 keeps it for ever.
    // Wall-clock seconds: the time scale does not shorten it.
    unsigned int LinkIdleSeconds() const { return m_uiLinkIdle; }
    // The domain of the instrument's mail sender address ("mail.domain").
    std::string const& MailDomain() const { return m_sMailDomain; }
    double TimeScale() const { return m_dTimeScale; }
    bool SetsSystemClock() const { return m_fSystemClock; }
    // The console's access codes, kept as salted hashes ("access.service",
    // "access.qualitytest"); the defaults are those the instrument ships with.
    SAccessCode const& ServiceModeCode() const { return m_ServiceModeCode; }
    SAccessCode const& QualityTestModeCode() const { return m_QualityTestModeCode; }

    // The settings file last loaded (empty on the board) and the keys it did not set,
    // which therefore keep the board's values: a PC run warns about them at start-up.
    std::string const& LoadedFrom() const { return m_sLoadedFrom; }
    std::vector<std::string> const& KeysLeftAtDefault() const { return m_vsLeftAtDefault; }

    static std::string_view CommandName(ECommand eCommand);
    static std::vector<std::string> KeyNames();

private:
    // Stores one value; false with the problem when the key is unknown or the value bad.
    bool SetValue(std::string_view svKey, std::string_view svValue, std::string const& sFolder,
                  std::string& sProblem);

    std::string m_sRoot;
    std::array<std::string, g_nDevices> m_asDevice;
    std::array<std::string, g_nCommands> m_asProgram;
    unsigned int m_uiCommandTimeout = 0;
    std::string m_sListenAddress;
    std::string m_sMailDomain;
    std::uint16_t m_uiDiscoveryPort = 0;
    std::uint16_t m_uiLinkPort = 0;
    bool m_fBroadcast = true;
    unsigned int m_uiLinkIdle = 0;
    double m_dTimeScale = 1.0;
    bool m_fSystemClock = true;
    SAccessCode m_ServiceModeCode;
    SAccessCode m_QualityTestModeCode;
    std::string m_sLoadedFrom;
    std::vector<std::string> m_vsLeftAtDefault;
};
