// CBootControl: the controller program's own installation and identity, as process-wide
// services (no object is made): which program starts next (the run-application marker) and
// the end of the process that hands over to it; the version texts and the CRC of the
// installed program file for the start-up channel; the identity that discovery datagrams
// are compared with, and what a datagram does to the instrument's address.
//
// Every file lies under the root folder of the settings given (the process's settings
// unless a test gives its own); the address goes through a fresh CNetworkInterface each
// time, so it is always the current one. Console process only, single-threaded.
#pragma once

#include "commtcpbase.h"
#include "pcsettings.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CBootControl
{
public:
    static constexpr char const* s_szBootFlagName = "/var/opt/lib/vtr_runapp";
    static constexpr char const* s_szAppFilename = "/opt/bin/vtr_app.bin";
    static constexpr char const* s_szAppVersionFile = "/var/opt/lib/vtr_appversion";
    static constexpr char const* s_szBootVersionFile = "/var/opt/lib/vtr_bootversion";
    static constexpr char const* s_szBroadcastIDFile = "/var/opt/lib/vtr_broadcast_id";

    enum EInitState : int
    {
        eInitSettingUp = 0,
        eInitReady = 1,
        eInitFailed = 2
    };
    enum
    {
        eVersionSize = 32,
        eRebootStatus = 255 // exit status -1 asks the start-up script for a restart
    };

    using TSettings = CPcSettings const&;

    // Ends the process with status 255 through the exit hook; the default hook ends it at
    // once. A test's hook may return, and so then does Reboot.
    static void Reboot();
    static void Reboot(bool fRunApp, TSettings settings = CPcSettings::Instance());
    using TExitHook = void (*)(int iStatus);
    static void SetExitHook(TExitHook pfnHook); // null: the default

    // True: the marker is created (an existing one is left alone); false: removed.
    static bool SetBootSelect(bool fRunApp, TSettings settings = CPcSettings::Instance());
    static bool IsAppSelected(TSettings settings = CPcSettings::Instance());

    static void InitDone(bool fOk) { s_eInitState = fOk ? eInitReady : eInitFailed; }
    static int InitState() { return s_eInitState; }

    static char const* AppFilename() { return s_szAppFilename; }

    // Keeps at most 31 characters and writes them with a line feed as the version file's
    // whole content.
    static void SetAppVersion(char const* pszVersion, TSettings settings = CPcSettings::Instance());
    static char const* GetAppVersion() { return s_szAppVersion; }
    static void GetAppVer(char* pszOut, std::size_t n);
    static void GetBootVer(char* pszOut, std::size_t n,
                           TSettings settings = CPcSettings::Instance());
    static std::uint16_t GetAppCRC(TSettings settings = CPcSettings::Instance());
    // The cached boot version and CRC are read again at their next use.
    static void ForgetCaches();

    static bool IsIP(char const* pszAddress, char const* pszMask,
                     TSettings settings = CPcSettings::Instance());
    static bool SetIP(char const* pszAddress, char const* pszMask,
                      TSettings settings = CPcSettings::Instance(), std::string* psError = nullptr);
    static void GetIP(std::uint8_t (&aubAddress)[4], std::uint8_t (&aubMask)[4],
                      TSettings settings = CPcSettings::Instance());

    static bool GetBroadcastID(std::string* psFirst, std::string* psSecond,
                               TSettings settings = CPcSettings::Instance());
    // Each word non-empty, without blanks or control characters.
    static bool SetBroadcastID(char const* pszFirst, char const* pszSecond,
                               TSettings settings = CPcSettings::Instance());

    // What one discovery datagram from ulSender (first octet highest) does: fNamed tells
    // whether it named this instrument and may unlock the next connection; the result
    // whether the instrument's address was changed. Requested addresses are checked
    // (IsAssignableAddress); a refused request changes nothing and unlocks nothing.
    static bool HandleBroadcast(CCommTCPBase::SInstrumentIPAddr const& datagram,
                                std::uint32_t ulSender, bool& fNamed,
                                TSettings settings = CPcSettings::Instance(),
                                std::string* psError = nullptr);
    // A unicast host address in the sender's network under the instrument's mask: never
    // 0.0.0.0, a broadcast, a multicast or a reserved address, nor the network's own.
    static bool IsAssignableAddress(std::uint32_t ulAddress, std::uint32_t ulSender,
                                    std::uint32_t ulMask);

private:
    static inline int s_eInitState = eInitSettingUp;
    static inline char s_szAppVersion[eVersionSize] = {};
    static inline char s_szBootVersion[eVersionSize] = {};
    static inline std::uint16_t s_uiAppCRC16 = 0;
    static inline TExitHook ms_pfnExitHook = nullptr;
};

// The two steps of HandleBroadcast.
bool AcceptBroadcast(CCommTCPBase::SInstrumentIPAddr const& datagram,
                     CPcSettings const& settings = CPcSettings::Instance());
bool IsIPConflict(CCommTCPBase::SInstrumentIPAddr const& datagram,
                  CPcSettings const& settings = CPcSettings::Instance());
