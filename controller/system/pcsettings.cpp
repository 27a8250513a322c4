/*
 * Keeps the controller's settings, starting from the board's values, and replaces them from a text
 * file of key = value lines. Load passes each line to SetValue on a fresh object; SetValue finds
 * the key, checks the value and stores it. The fresh object takes the place of the current
 * settings only when the whole file is good. The two tables serve the defaults, the key lookup and
 * the list of keys alike. Loading does not put the time scale into effect; Apply does.
 */
#include "pcsettings.h"

#include "tmtimer.h"

#include <arpa/inet.h>
#include <cctype>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{
// A row's position is its device's index in m_asDevice, so a row out of order would give one
// device another's path.
struct SDeviceKey
{
    char const* m_pszKey;
    // The path that holds until a settings file names the key.
    char const* m_pszBoard;
};

// In the order of EDevice. The interconnect board's driver offers two device files, one per
// direction, under the names the board's own code opens.
constexpr std::array<SDeviceKey, g_nDevices> s_asDeviceKeys = {{
    {"device.chain", "/dev/ttyAM1"},
    {"device.terminal", "/dev/ttyAM0"},
    {"device.lcd", "/dev/lcd"},
    {"device.keypad", "/dev/kpd"},
    {"device.interconnect_in", "/dev/interconnect_in"},
    {"device.interconnect_out", "/dev/interconnect_out"},
    {"device.printer", "/dev/usb/lp0"},
    {"device.usb_disk", "/dev/sda"},
    {"device.usb_partition", "/dev/sda1"},
}};

// Rows are indexed by the enumerator without a check, so the table and ECommand must change
// together.
struct SCommandKey
{
    // Stored without the "command." prefix, which SetValue strips and KeyNames puts back.
    char const* m_pszName;
    char const* m_pszBoard;
};

// In the order of ECommand; the key is "command." and the name.
constexpr std::array<SCommandKey, g_nCommands> s_asCommandKeys = {{
    {"ifup", "/sbin/ifup"},
    {"ifdown", "/sbin/ifdown"},
    {"ifconfig", "/sbin/ifconfig"},
    {"hwclock", "/sbin/hwclock"},
    {"lpr", "/usr/bin/lpr"},
    {"sendmail", "/usr/sbin/sendmail"},
    {"mount", "/bin/mount"},
    {"umount", "/bin/umount"},
    {"ping", "/bin/ping"},
    {"sync", "/bin/sync"},
}};

// A key outside the tables needs a branch in SetValue, a place in KeyNames and a default in
// SetDefaults.
constexpr char const* s_pszRootKey = "root";
constexpr char const* s_pszTimeoutKey = "command.timeout";
constexpr char const* s_pszAddressKey = "net.address";
constexpr char const* s_pszUdpPortKey = "net.udp_port";
constexpr char const* s_pszTcpPortKey = "net.tcp_port";
constexpr char const* s_pszBroadcastKey = "net.broadcast";
constexpr char const* s_pszIdleKey = "net.idle_timeout";
constexpr char const* s_pszMailDomainKey = "mail.domain";
constexpr char const* s_pszTimeScaleKey = "time.scale";
constexpr char const* s_pszSystemClockKey = "clock.system";
constexpr char const* s_pszServiceCodeKey = "access.service";
constexpr char const* s_pszQualityTestCodeKey = "access.qualitytest";
// The codes the instrument ships with, as hashes only.
constexpr char const* s_pszDefaultServiceCode =
    "pbkdf2-sha256$20000$d388bdc43c89eedae3093e81cb6d3a2c$"
    "74c4fd6cd8c8e02bbfac6cca01e2543165839023db951d97a872446f85f5ccba";
constexpr char const* s_pszDefaultQualityTestCode =
    "pbkdf2-sha256$20000$b56d43a261cefb8e9c68259fc9cc0a48$"
    "0695272aad9aae9c751fd9e878b9ca6bdf35537ddc440718d2c038b157160f04";

// Long enough for a DHCP lease behind ifup, short enough that a hung tool cannot stall the
// controller for good.
constexpr unsigned int s_uiBoardCommandTimeout = 30;
// The messages in SetValue spell out this bound and the idle bounds as text, so they must change
// along with the numbers.
constexpr unsigned int s_uiMaxCommandTimeout = 3600;
// A live desktop program polls at least every 5 s; a minute without a byte is a peer that
// has gone without closing. Shorter than twice the poll would drop live ones.
constexpr unsigned int s_uiBoardLinkIdle = 60;
constexpr unsigned int s_uiMinLinkIdle = 10;
constexpr unsigned int s_uiMaxLinkIdle = 86400;

// The result is a view into the caller's text and lives no longer than that. Dropping '\r' lets
// files with CRLF line ends load; a line of blanks becomes empty.
std::string_view Trim(std::string_view sv)
{
    auto const fBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!sv.empty() && fBlank(sv.front()))
        sv.remove_prefix(1);
    while (!sv.empty() && fBlank(sv.back()))
        sv.remove_suffix(1);
    return sv;
}

bool ParseUnsigned(std::string_view sv, unsigned long ulMin, unsigned long ulMax,
                   unsigned long& ulValue)
{
    unsigned long ul = 0;
    auto const [p, ec] = std::from_chars(sv.data(), sv.data() + sv.size(), ul);
    // from_chars takes no leading blank or sign and reports overflow as an error. The end check
    // refuses trailing text: "30s" stops at the 's'. ulValue is written only after every check has
    // passed.
    if (ec != std::errc() || p != sv.data() + sv.size() || ul < ulMin || ul > ulMax)
        return false;
    ulValue = ul;
    return true;
}

// The words match exactly, in lower case only, so "On" is refused. fValue keeps its old value when
// nothing matches.
bool ParseBool(std::string_view sv, bool& fValue)
{
    for (char const* psz : {"on", "true", "yes", "1"})
        if (sv == psz)
            return fValue = true, true;
    for (char const* psz : {"off", "false", "no", "0"})
        if (sv == psz)
            return fValue = false, true;
    return false;
}

// A relative path names something beside the settings file, so that a run folder can be
// moved or copied as a whole.
std::string ResolvePath(std::string_view svValue, std::string const& sFolder)
{
    std::filesystem::path path(svValue);
    if (path.is_absolute())
        return std::string(svValue);
    // The path is tidied as text alone, so its target need not exist yet: "../b" in folder
    // "/run/a" becomes "/run/b". An absolute value is kept as written.
    return (std::filesystem::path(sFolder) / path).lexically_normal().string();
}
} // namespace

CPcSettings::CPcSettings()
{
    SetDefaults();
}

CPcSettings& CPcSettings::Instance()
{
    // Made on the first call. Load assigns into the existing object, so pointers that command
    // runners and clock setters keep to it stay valid and see the new values.
    static CPcSettings s_settings;
    return s_settings;
}

void CPcSettings::SetDefaults()
{
    m_sRoot = std::string("/"); // not = "/": GCC 12 -Wrestrict false alarm at -O3
    for (std::size_t i = 0; i < g_nDevices; ++i)
        m_asDevice[i] = s_asDeviceKeys[i].m_pszBoard;
    for (std::size_t i = 0; i < g_nCommands; ++i)
        m_asProgram[i] = s_asCommandKeys[i].m_pszBoard;
    m_uiCommandTimeout = s_uiBoardCommandTimeout;
    m_sListenAddress = "0.0.0.0";
    m_sMailDomain = "localdomain";
    m_uiDiscoveryPort = 7;
    m_uiLinkPort = 1040;
    m_fBroadcast = true;
    m_uiLinkIdle = s_uiBoardLinkIdle;
    m_dTimeScale = 1.0;
    m_fSystemClock = true;
    m_ServiceModeCode.Parse(s_pszDefaultServiceCode);
    m_QualityTestModeCode.Parse(s_pszDefaultQualityTestCode);
    // Load fills these two after a good read; cleared, they say that no file has been loaded.
    m_sLoadedFrom.clear();
    m_vsLeftAtDefault.clear();
}

void CPcSettings::Apply() const
{
    SetTimeScale(m_dTimeScale);
}

// Gives the bare name, such as "ifup", without the key's prefix.
std::string_view CPcSettings::CommandName(ECommand eCommand)
{
    return s_asCommandKeys[static_cast<std::size_t>(eCommand)].m_pszName;
}

// Load compares this list with the keys it has seen. A key left out here could still be set, but
// would never be reported as left at its default.
std::vector<std::string> CPcSettings::KeyNames()
{
    std::vector<std::string> vs{s_pszRootKey};
    for (SDeviceKey const& key : s_asDeviceKeys)
        vs.emplace_back(key.m_pszKey);
    for (SCommandKey const& key : s_asCommandKeys)
        vs.push_back(std::string("command.") + key.m_pszName);
    for (char const* psz : {s_pszTimeoutKey, s_pszAddressKey, s_pszUdpPortKey, s_pszTcpPortKey,
                            s_pszBroadcastKey, s_pszIdleKey, s_pszTimeScaleKey, s_pszSystemClockKey,
                            s_pszServiceCodeKey, s_pszQualityTestCodeKey, s_pszMailDomainKey})
        vs.emplace_back(psz);
    return vs;
}

// Returns at the first key that matches. Values are checked before they are stored, so a refused
// one changes no setting and leaves its reason in sProblem.
bool CPcSettings::SetValue(std::string_view svKey, std::string_view svValue,
                           std::string const& sFolder, std::string& sProblem)
{
    std::string const sBad =
        "bad value \"" + std::string(svValue) + "\" for \"" + std::string(svKey) + "\"";
    // Returns false so that a branch can report the problem and leave in one statement.
    auto const fBad = [&](char const* pszExpected)
    {
        sProblem = sBad + " (" + pszExpected + ")";
        return false;
    };

    if (svKey == s_pszRootKey)
    {
        m_sRoot = ResolvePath(svValue, sFolder);
        return true;
    }
    for (std::size_t i = 0; i < g_nDevices; ++i)
        if (svKey == s_asDeviceKeys[i].m_pszKey)
        {
            m_asDevice[i] = ResolvePath(svValue, sFolder);
            return true;
        }
    // 8 is the length of "command.". The key "command.timeout" also passes through this loop; it
    // reaches its own branch below only because no table row is named "timeout".
    for (std::size_t i = 0; i < g_nCommands; ++i)
        if (svKey.starts_with("command.") && svKey.substr(8) == s_asCommandKeys[i].m_pszName)
        {
            m_asProgram[i] = ResolvePath(svValue, sFolder);
            return true;
        }
    if (svKey == s_pszTimeoutKey)
    {
        unsigned long ul = 0;
        // Zero is refused: as a bound in RunProgram it would put the deadline at the start, and a
        // command still running at the first check would be killed.
        if (!ParseUnsigned(svValue, 1, s_uiMaxCommandTimeout, ul))
            return fBad("whole seconds, 1 to 3600");
        m_uiCommandTimeout = static_cast<unsigned int>(ul);
        return true;
    }
    if (svKey == s_pszAddressKey)
    {
        in_addr addr{};
        // inet_pton needs a terminated string, which a view into the line is not. It takes only
        // the full four-part form, so "10.1" is refused.
        std::string const sValue(svValue);
        if (inet_pton(AF_INET, sValue.c_str(), &addr) != 1)
            return fBad("a dotted IPv4 address");
        m_sListenAddress = sValue;
        return true;
    }
    if (svKey == s_pszUdpPortKey || svKey == s_pszTcpPortKey)
    {
        unsigned long ul = 0;
        // The range makes the cast to 16 bits below lossless.
        if (!ParseUnsigned(svValue, 1, 65535, ul))
            return fBad("a port, 1 to 65535");
        (svKey == s_pszUdpPortKey ? m_uiDiscoveryPort : m_uiLinkPort) =
            static_cast<std::uint16_t>(ul);
        return true;
    }
    if (svKey == s_pszMailDomainKey)
    {
        // It ends the sender address of every mail header: a plain host name only.
        bool fGood = !svValue.empty() && svValue.front() != '.' && svValue.front() != '-';
        // The cast to unsigned char is needed because isalnum is undefined for negative values,
        // which bytes above 127 can be as plain char.
        for (char c : svValue)
            fGood = fGood && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-');
        if (!fGood)
            return fBad("a domain name: letters, digits, '.' and '-'");
        m_sMailDomain = std::string(svValue);
        return true;
    }
    if (svKey == s_pszIdleKey)
    {
        unsigned long ul = 0;
        // Zero passes the range and skips the minimum: 0 and 10 are taken, 5 is refused.
        if (!ParseUnsigned(svValue, 0, s_uiMaxLinkIdle, ul) || (ul > 0 && ul < s_uiMinLinkIdle))
            return fBad("whole seconds, 0 for never or 10 to 86400");
        m_uiLinkIdle = static_cast<unsigned int>(ul);
        return true;
    }
    if (svKey == s_pszBroadcastKey || svKey == s_pszSystemClockKey)
    {
        bool f = false;
        if (!ParseBool(svValue, f))
            return fBad("on or off");
        (svKey == s_pszBroadcastKey ? m_fBroadcast : m_fSystemClock) = f;
        return true;
    }
    if (svKey == s_pszTimeScaleKey)
    {
        double d = 0.0;
        auto const [p, ec] = std::from_chars(svValue.data(), svValue.data() + svValue.size(), d);
        // from_chars also reads "inf" and "nan", hence the isfinite test. It ignores the locale,
        // so "2,5" stops at the comma and is refused.
        if (ec != std::errc() || p != svValue.data() + svValue.size() || !std::isfinite(d) ||
            d <= 0.0)
            return fBad("a positive number");
        m_dTimeScale = d;
        return true;
    }
    if (svKey == s_pszServiceCodeKey || svKey == s_pszQualityTestCodeKey)
    {
        SAccessCode& code =
            svKey == s_pszServiceCodeKey ? m_ServiceModeCode : m_QualityTestModeCode;
        // Parse works directly on the live member, which is sound because it leaves the code
        // untouched when it returns false.
        if (!code.Parse(svValue))
            return fBad("pbkdf2-sha256$iterations$salt$hash, as tools/make_access_code.py writes");
        return true;
    }
    // An unknown key makes Load fail, so a misspelt one is not silently passed over.
    sProblem = "unknown key \"" + std::string(svKey) + "\"";
    return false;
}

// On false the current settings are unchanged and the message is in *psError; psError may be null
// when the caller does not want it.
bool CPcSettings::Load(std::string const& sPath, std::string* psError)
{
    auto const fFail = [&](std::string const& sMessage)
    {
        if (psError)
            *psError = sMessage;
        return false;
    };

    std::ifstream in(sPath, std::ios::binary);
    if (!in)
        return fFail(sPath + ": cannot be read");

    std::error_code ec;
    // Made absolute now, so that paths resolved against the folder do not shift if the working
    // directory changes later.
    std::filesystem::path const folder = std::filesystem::absolute(sPath, ec).parent_path();
    if (ec)
        return fFail(sPath + ": " + ec.message());

    // A file starts from the board's values, so that it alone decides a run; and it is read
    // into a copy, so that a bad line leaves no half-read settings behind.
    CPcSettings next;
    std::set<std::string, std::less<>> setSeen;
    std::string sLine;
    unsigned int uiLine = 0;
    while (std::getline(in, sLine))
    {
        // Blank and comment lines count too, so the number in a message matches the one an editor
        // shows.
        ++uiLine;
        std::string const sWhere = sPath + ":" + std::to_string(uiLine) + ": ";
        std::string_view const svLine = Trim(sLine);
        if (svLine.empty() || svLine.front() == '#')
            continue;
        // The first '=' splits the line, so a value may contain more of them. '#' starts a comment
        // only at the front of a line: in "root = a # b" the value is "a # b".
        std::size_t const iEq = svLine.find('=');
        // A NUL byte would cut the value short wherever it is later used as a C string.
        if (svLine.find('\0') != std::string_view::npos || iEq == std::string_view::npos)
            return fFail(sWhere + "not a \"key = value\" line");
        std::string_view const svKey = Trim(svLine.substr(0, iEq));
        std::string_view const svValue = Trim(svLine.substr(iEq + 1));
        if (svKey.empty())
            return fFail(sWhere + "no key before \"=\"");
        if (svValue.empty())
            return fFail(sWhere + "no value for \"" + std::string(svKey) + "\"");
        std::string sProblem;
        if (!next.SetValue(svKey, svValue, folder.string(), sProblem))
            return fFail(sWhere + sProblem);
        // By now the second value has overwritten the first, but only in next, which is dropped on
        // failure.
        if (!setSeen.emplace(svKey).second)
            return fFail(sWhere + "\"" + std::string(svKey) + "\" is set twice");
    }
    // getline stops in the same way at the end of the file and on a read error; without this test
    // a file read in part would count as complete.
    if (in.bad())
        return fFail(sPath + ": read error after line " + std::to_string(uiLine));

    next.m_sLoadedFrom = sPath;
    next.m_vsLeftAtDefault.clear();
    for (std::string const& sKey : KeyNames())
        if (!setSeen.contains(sKey))
            next.m_vsLeftAtDefault.push_back(sKey);
    *this = std::move(next);
    return true;
}
