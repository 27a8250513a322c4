// CNetworkInterface: the controller's Ethernet settings and the mail relay, as one plain
// record without pointers, so that it can head the shared set-up block and read the same in
// every process. It moves the settings between the record, the network file
// (/etc/network/interfaces), the relay file (/etc/ssmtp/ssmtp.conf) and the live interface
// eth0, through the root folder and the command runner of the settings given.
//
// Changes stay pending in the record (the changed flags) until RestartIfChanged applies
// them. Everything written into the two files is checked first: addresses are dotted IPv4
// texts, the relay host holds no white space or control character, so that no text can
// add a line (ifup runs the network file's "up" lines as commands).
#pragma once

#include "pcsettings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

// Dotted-decimal IPv4 texts, first octet in the highest byte of the number.
namespace NIPv4
{
// Strict: four decimal octets 0-255, no leading zeros, nothing else.
bool Parse(char const* psz, std::uint32_t& ulAddress);
std::string Format(std::uint32_t ulAddress);
// A network mask: contiguous ones from the top.
bool IsMask(std::uint32_t ulMask);
} // namespace NIPv4

class CNetworkInterface
{
public:
    enum
    {
        eAddressSize = 16 // 15 characters and the terminator
    };

    static constexpr char const* s_szNetworkConfigurationFileName = "/etc/network/interfaces";
    static constexpr char const* s_szEMailConfigurationFileName = "/etc/ssmtp/ssmtp.conf";

    // The defaults only: the shared block's record is made before anything is read, and a
    // record never touches a file or starts a command unless asked to.
    CNetworkInterface() { SetDefaults(); }
    // The defaults overlaid with what both files and the live interface give; the fresh
    // record that boot control makes for each look at the address.
    explicit CNetworkInterface(CPcSettings const& settings);

    // The changed flags stay: they tell what is still to be applied.
    void SetDefaults()
    {
        m_fUseDHCP = false;
        m_fHaveDHCPAddress = false;
        Copy(m_szIPAddress, "192.168.77.101");
        Copy(m_szBroadcastAddress, "192.168.77.255");
        Copy(m_szSubnetMask, "255.255.254.0");
        Copy(m_szGateway, "");
        Copy(m_szEMailServer, "");
    }

    bool UsingDHCP() const { return m_fUseDHCP; }
    bool HaveDHCPAddress() const { return m_fHaveDHCPAddress; }
    char const* GetIPAddress() const { return m_szIPAddress; }
    char const* GetSubnetMask() const { return m_szSubnetMask; }
    char const* GetBroadcastAddress() const { return m_szBroadcastAddress; }
    char const* GetEMailServer() const { return m_szEMailServer; }
    // An empty gateway becomes the address with last octet 1, kept in the record.
    char const* GetGateway();
    bool IsNetworkChanged() const { return m_fNetworkChanged; }
    bool IsEMailChanged() const { return m_fEMailChanged; }

    void UseDHCP(bool fUse);
    void SetIPAddress(char const* psz);
    void SetSubnetMask(char const* psz);
    void SetGateway(char const* psz);
    void SetEMailServer(char const* psz);
    // False, nothing changed, when the text is already there; else at most 15 characters.
    static bool CopyAddress(char (&szField)[eAddressSize], char const* psz);

    using TSettings = CPcSettings const&;

    // The network file only when it names eth0's method; the mail file only after it.
    void ReadConfiguration(TSettings settings = CPcSettings::Instance());
    bool ReadNetworkConfiguration(TSettings settings = CPcSettings::Instance());
    bool ParseIfconfig(TSettings settings = CPcSettings::Instance());
    bool ReadEMailConfiguration(TSettings settings = CPcSettings::Instance());

    // Each false with the reason in *psError when given.
    bool WriteNetworkConfiguration(TSettings settings = CPcSettings::Instance(),
                                   std::string* psError = nullptr);
    void FormatInterfacesLine(std::ostream& os, char const* pszKey, char const* pszValue) const;
    bool WriteEMailConfiguration(TSettings settings = CPcSettings::Instance(),
                                 std::string* psError = nullptr);
    bool WriteConfiguration(TSettings settings = CPcSettings::Instance(),
                            std::string* psError = nullptr);
    // True only when a network change was written and eth0 restarted. A change that fails
    // stays pending, and an interface taken down for it is brought up again.
    bool RestartIfChanged(TSettings settings = CPcSettings::Instance(),
                          std::string* psError = nullptr);
    // True when the command ran and exited with status 0.
    bool StopNetworking(TSettings settings = CPcSettings::Instance(),
                        std::string* psError = nullptr);
    bool StartNetworking(TSettings settings = CPcSettings::Instance(),
                         std::string* psError = nullptr);

private:
    static void Copy(char (&szField)[eAddressSize], char const* psz)
    {
        std::size_t const n = strnlen(psz, eAddressSize - 1);
        std::memmove(szField, psz, n);
        szField[n] = '\0';
    }

    friend struct SNetworkInterfaceLayout;

    bool m_fUseDHCP;
    bool m_fHaveDHCPAddress;
    char m_szIPAddress[eAddressSize];
    char m_szBroadcastAddress[eAddressSize];
    char m_szSubnetMask[eAddressSize];
    char m_szGateway[eAddressSize];
    char m_szEMailServer[eAddressSize];
    bool m_fNetworkChanged = false;
    bool m_fEMailChanged = false;
};

// The record is shared between processes built alike; its layout is fixed all the same.
struct SNetworkInterfaceLayout
{
    static_assert(offsetof(CNetworkInterface, m_szIPAddress) == 2);
    static_assert(offsetof(CNetworkInterface, m_szEMailServer) == 66);
    static_assert(offsetof(CNetworkInterface, m_fNetworkChanged) == 82);
    static_assert(offsetof(CNetworkInterface, m_fEMailChanged) == 83);
};
static_assert(sizeof(CNetworkInterface) == 84);
