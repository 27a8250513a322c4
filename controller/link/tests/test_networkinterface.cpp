// The network record against a root folder of its own and recording stand-ins of ifconfig,
// ifdown and ifup: what it reads, what it writes, which commands it runs and in what order.
#include "crashtest.h"
#include "linktestsupport.h"
#include "networkinterface.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "linkserver_ref.inc"

using namespace NLinkServerTest;

namespace
{
using TCalls = std::vector<std::string>;
// The calls expected when the record was built without settings. A record constructed from the
// settings runs ifconfig first, so those tests list three calls.
TCalls const kRestart = {"ifdown eth0", "ifup eth0"};

class NetworkInterface : public CLinkServerTest
{
protected:
    std::string Interfaces() const { return ReadText(InRoot("/etc/network/interfaces")); }
    std::string Ssmtp() const { return ReadText(InRoot("/etc/ssmtp/ssmtp.conf")); }
    void WriteInterfaces(std::string const& sMethod)
    {
        WriteInRoot("/etc/network/interfaces",
                    "auto lo\niface lo inet loopback\n\nauto eth0\niface eth0 inet " + sMethod +
                        "\n");
    }
};
} // namespace

TEST(NetworkAddress, ParsesOnlyStrictDottedQuads)
{
    std::uint32_t ul = 0;
    // The first number lands in the top byte: 192, 168, 77, 101 are C0, A8, 4D, 65.
    EXPECT_TRUE(NIPv4::Parse("192.168.77.101", ul));
    EXPECT_EQ(ul, 0xC0A84D65u);
    EXPECT_EQ(NIPv4::Format(ul), "192.168.77.101");
    // The whole text must be the address. Blanks at either end, a leading zero and anything after
    // a newline are refused; a newline let through would become an extra line in the interfaces
    // file.
    for (char const* psz : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", " 1.2.3.4",
                            "1.2.3.4\nup rm", "a.b.c.d", "01.2.3.4"})
        EXPECT_FALSE(NIPv4::Parse(psz, ul)) << psz;
    // A mask is a run of ones from the top followed only by zeros. 0xFFFFFE00 is 23 ones, zero
    // counts as an empty run, and 0xFF00FF00 has a gap.
    EXPECT_TRUE(NIPv4::IsMask(0xFFFFFE00u));
    EXPECT_TRUE(NIPv4::IsMask(0));
    EXPECT_FALSE(NIPv4::IsMask(0xFF00FF00u));
}

TEST_F(NetworkInterface, NewRecordUnderDhcpWithoutAddressKeepsTheDefaults)
{
    WriteInterfaces("dhcp");
    // The method comes from the file and the address from ifconfig, so DHCP is seen as in use
    // while the address and mask stay at the record's defaults.
    SetIfconfig(g_sNoAddress);
    CNetworkInterface const network(m_Settings);
    EXPECT_TRUE(network.UsingDHCP());
    EXPECT_FALSE(network.HaveDHCPAddress());
    EXPECT_STREQ(network.GetIPAddress(), "192.168.77.101");
    EXPECT_STREQ(network.GetSubnetMask(), "255.255.254.0");
    EXPECT_EQ(Calls(), TCalls{"ifconfig eth0"});
}

TEST_F(NetworkInterface, LiveAddressComesFromTheInterfaceNotTheFile)
{
    WriteInterfaces("static\n\taddress 10.9.9.9\n\tnetmask 255.255.255.0");
    CNetworkInterface network(m_Settings);
    EXPECT_FALSE(network.UsingDHCP());
    EXPECT_FALSE(network.HaveDHCPAddress());
    EXPECT_STREQ(network.GetIPAddress(), "127.0.0.5");
    EXPECT_STREQ(network.GetSubnetMask(), "255.0.0.0");
    EXPECT_STREQ(network.GetBroadcastAddress(), "127.255.255.255");
    EXPECT_STREQ(network.GetGateway(), "127.0.0.1");

    WriteInterfaces("dhcp");
    network.ReadConfiguration(m_Settings);
    EXPECT_TRUE(network.UsingDHCP());
    // Needs both DHCP in the file and a live address. The same live address did not count above,
    // while the file said static.
    EXPECT_TRUE(network.HaveDHCPAddress());
}

TEST_F(NetworkInterface, NoFileOrNoStanzaLeavesTheRecordAndSkipsTheMailFile)
{
    WriteInRoot("/etc/ssmtp/ssmtp.conf", "mailhub=10.0.0.25\n");
    // The null entry stands for no file at all. The other has a DHCP stanza, but for lo, and it
    // must not be taken for eth0's.
    for (char const* pszFile : {static_cast<char const*>(nullptr), "auto lo\niface lo inet dhcp\n"})
    {
        std::filesystem::remove(InRoot("/etc/network/interfaces"));
        if (pszFile)
            WriteInRoot("/etc/network/interfaces", pszFile);
        CNetworkInterface network;
        network.ReadConfiguration(m_Settings);
        EXPECT_FALSE(network.UsingDHCP());
        EXPECT_STREQ(network.GetIPAddress(), "192.168.77.101");
        EXPECT_STREQ(network.GetEMailServer(), "");
    }
    // Without an eth0 stanza the read stops early: ifconfig is not run, and the mail server stays
    // empty although its file is there.
    EXPECT_EQ(CallCount(), 0u);
}

TEST_F(NetworkInterface, LiveAddressThatIsNoAddressIsNotTaken)
{
    WriteInterfaces("static");
    // The address text carries a newline and another word, so it fails the strict parse and the
    // default address stays.
    SetIfconfig(IfconfigOutput("127.0.0.5\n\tup", "255.0.0.0", "127.255.255.255"));
    CNetworkInterface const network(m_Settings);
    EXPECT_STREQ(network.GetIPAddress(), "192.168.77.101");
}

TEST_F(NetworkInterface, SameAddressSetsNoFlagAndRestartRunsNothing)
{
    CNetworkInterface network;
    // These are the values a new record already holds. The setters compare before they mark a
    // change, so nothing is pending and false here means that there was nothing to do.
    network.SetIPAddress("192.168.77.101");
    network.SetSubnetMask("255.255.254.0");
    network.UseDHCP(false);
    EXPECT_FALSE(network.IsNetworkChanged());
    EXPECT_FALSE(network.RestartIfChanged(m_Settings));
    EXPECT_EQ(CallCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(InRoot("/etc/network/interfaces")));
}

TEST_F(NetworkInterface, WrittenFileMatchesTheReferenceAndBroadcastFollowsTheMask)
{
    for (NLinkServerRef::SInterfacesCase const& c : NLinkServerRef::kInterfaces)
    {
        SCOPED_TRACE(std::string(c.m_pszAddress) + "/" + c.m_pszMask);
        ForgetCalls();
        // The file starts with the opposite method, so UseDHCP is a change in each case, even
        // where the address and mask happen to match what the record holds.
        WriteInterfaces(c.m_fDHCP ? "static" : "dhcp");
        CNetworkInterface network(m_Settings);
        network.UseDHCP(c.m_fDHCP);
        network.SetIPAddress(c.m_pszAddress);
        network.SetSubnetMask(c.m_pszMask);
        ASSERT_TRUE(network.IsNetworkChanged());
        std::string sError;
        EXPECT_TRUE(network.RestartIfChanged(m_Settings, &sError)) << sError;
        // A successful restart clears the flag; the tests with failures below expect it to stay
        // set.
        EXPECT_FALSE(network.IsNetworkChanged());
        EXPECT_EQ(Interfaces(), c.m_pszFile);
        EXPECT_STREQ(network.GetBroadcastAddress(), c.m_pszBroadcast);
        if (!c.m_fDHCP)
        {
            EXPECT_STREQ(network.GetGateway(), c.m_pszGateway);
        }
        // The ifconfig call comes from the constructor. The interface goes down before the file is
        // replaced and comes up on the new settings.
        EXPECT_EQ(Calls(), (TCalls{"ifconfig eth0", "ifdown eth0", "ifup eth0"}));
    }
}

TEST_F(NetworkInterface, TextThatIsNoAddressIsNeverWritten)
{
    WriteInRoot("/etc/network/interfaces", "untouched\n");
    // Each row spoils one field: a second line after the address, a mask with a gap, a gateway
    // with trailing text, and an empty address. An empty gateway is not what the other rows are
    // refused for.
    struct SCase
    {
        char const* m_pszAddress;
        char const* m_pszMask;
        char const* m_pszGateway;
    } const aCases[] = {
        {"10.0.0.7\nup x", "255.0.0.0", ""},
        {"10.0.0.7", "255.0.255.0", ""},
        {"10.0.0.7", "255.0.0.0", "10.0.0.1 up"},
        {"", "255.0.0.0", ""},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszAddress);
        // The recorded calls add up across the loop, so each case has to start from an empty list.
        ForgetCalls();
        CNetworkInterface network;
        network.SetIPAddress(c.m_pszAddress);
        network.SetSubnetMask(c.m_pszMask);
        network.SetGateway(c.m_pszGateway);
        std::string sError;
        EXPECT_FALSE(network.RestartIfChanged(m_Settings, &sError));
        EXPECT_FALSE(sError.empty());
        EXPECT_TRUE(network.IsNetworkChanged()) << "still to be applied";
        EXPECT_EQ(Interfaces(), "untouched\n");
        // Taken down for the change, so brought up again.
        EXPECT_EQ(Calls(), kRestart);
    }
}

TEST_F(NetworkInterface, FailedWriteBringsTheInterfaceUpAgainAndKeepsMailPending)
{
    std::filesystem::create_directories(InRoot("/etc/network/interfaces")); // cannot be a file
    CNetworkInterface network;
    network.SetIPAddress("10.1.2.3");
    network.SetEMailServer("10.0.0.25");
    std::string sError;
    EXPECT_FALSE(network.RestartIfChanged(m_Settings, &sError));
    EXPECT_NE(sError.find("/etc/network/interfaces"), std::string::npos) << sError;
    // The interface is brought up again although the write failed; otherwise the controller would
    // be left without a network.
    EXPECT_EQ(Calls(), kRestart);
    EXPECT_TRUE(network.IsNetworkChanged());
    // The mail file is not attempted once the network part has failed, so both changes stay
    // pending for a later call.
    EXPECT_TRUE(network.IsEMailChanged());
    EXPECT_FALSE(std::filesystem::exists(InRoot("/etc/ssmtp/ssmtp.conf")));
}

TEST_F(NetworkInterface, EveryCommandsExitStatusIsChecked)
{
    {
        // ifdown fails: nothing is written and the interface is asked up again.
        NPcTest::CScopedEnv exit("VTR_RECORDING_EXIT", "1");
        // The variable makes the recording commands exit with 1, and only within this block, since
        // the scoped object restores it at the closing brace. Both ifdown and ifup fail here, yet
        // ifup must still be tried.
        CNetworkInterface network;
        network.SetIPAddress("10.1.2.3");
        std::string sError;
        EXPECT_FALSE(network.RestartIfChanged(m_Settings, &sError));
        EXPECT_NE(sError.find("exit status 1"), std::string::npos) << sError;
        EXPECT_EQ(Calls(), kRestart);
        EXPECT_FALSE(std::filesystem::exists(InRoot("/etc/network/interfaces")));
        EXPECT_TRUE(network.IsNetworkChanged());
    }
    {
        // ifup fails after the file was written: reported, not success.
        ForgetCalls();
        // /bin/false fails without recording anything, so only ifdown appears in the calls. The
        // file keeps the new address, because the failure comes after the write.
        WriteSettings({{"ifup", "/bin/false"}});
        CNetworkInterface network;
        network.SetIPAddress("10.1.2.3");
        std::string sError;
        EXPECT_FALSE(network.RestartIfChanged(m_Settings, &sError));
        EXPECT_NE(sError.find("/bin/false"), std::string::npos) << sError;
        EXPECT_EQ(Calls(), TCalls{"ifdown eth0"});
        EXPECT_NE(Interfaces().find("address 10.1.2.3"), std::string::npos);
    }
}

TEST_F(NetworkInterface, SwitchingBetweenDhcpAndStaticMarksEachChange)
{
    CNetworkInterface network;
    network.UseDHCP(true);
    EXPECT_TRUE(network.IsNetworkChanged());
    EXPECT_TRUE(network.RestartIfChanged(m_Settings));
    // Under DHCP the static address is kept in the file, but commented out.
    EXPECT_NE(Interfaces().find("iface eth0 inet dhcp\n#\taddress"), std::string::npos);
    // The restart cleared the flag, and asking for the method already in use does not set it
    // again.
    network.UseDHCP(true);
    EXPECT_FALSE(network.IsNetworkChanged());
    network.UseDHCP(false);
    EXPECT_TRUE(network.IsNetworkChanged());
    EXPECT_FALSE(network.HaveDHCPAddress());
}

TEST_F(NetworkInterface, FileThatCannotBeWrittenIsNamedInTheError)
{
    struct SCase
    {
        char const* pszFile;
        // A pointer to member, so that both write methods go through the same checks.
        bool (CNetworkInterface::*pWrite)(CNetworkInterface::TSettings, std::string*);
    };
    for (SCase const& c :
         {SCase{"/etc/network/interfaces", &CNetworkInterface::WriteNetworkConfiguration},
          SCase{"/etc/ssmtp/ssmtp.conf", &CNetworkInterface::WriteEMailConfiguration}})
    {
        std::filesystem::create_directories(InRoot(c.pszFile)); // cannot be a file
        CNetworkInterface network;
        network.SetEMailServer("10.0.0.25");
        std::string sError;
        EXPECT_FALSE((network.*c.pWrite)(m_Settings, &sError));
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the file's path.
        EXPECT_EQ(sError.rfind(std::string(c.pszFile) + ": cannot be written: ", 0), 0u) << sError;
    }
}

TEST_F(NetworkInterface, MailConfigurationIsWrittenAndReadBack)
{
    CNetworkInterface network;
    network.SetEMailServer("10.0.0.25");
    EXPECT_TRUE(network.IsEMailChanged());
    // A mail change alone touches no interface and reports no restart.
    EXPECT_FALSE(network.RestartIfChanged(m_Settings));
    EXPECT_FALSE(network.IsEMailChanged());
    EXPECT_EQ(CallCount(), 0u);
    EXPECT_EQ(Ssmtp(), NLinkServerRef::kSsmtpConf);

    // A fresh record, so the server name can only have come from the file.
    CNetworkInterface again;
    EXPECT_TRUE(again.ReadEMailConfiguration(m_Settings));
    EXPECT_STREQ(again.GetEMailServer(), "10.0.0.25");
}

// Addresses and mail servers saved one after another by a child killed as it enters its Nth
// write or rename (crashtest.h): each file is always whole, the generation last reported
// saved or the next.
TEST_F(NetworkInterface, AKilledSaveLeavesEachFileTheLastSavedOrTheNext)
{
    if (!NCrashTest::Supported())
        GTEST_SKIP() << "no ptrace here";
    constexpr int ciGenerations = 3;
    auto const fnSave = [&](int iGeneration)
    {
        CNetworkInterface network;
        network.SetIPAddress(("10.0.0." + std::to_string(10 + iGeneration)).c_str());
        network.SetSubnetMask("255.255.255.0");
        network.SetEMailServer(("10.0.1." + std::to_string(10 + iGeneration)).c_str());
        return network.WriteConfiguration(m_Settings);
    };
    // Each generation's files as a whole save writes them.
    std::vector<std::string> vsInterfaces, vsSsmtp;
    // Generation 0 is included because it is the state each killed run starts from. The index into
    // both vectors is the generation number.
    for (int i = 0; i <= ciGenerations; ++i)
    {
        ASSERT_TRUE(fnSave(i));
        vsInterfaces.push_back(Interfaces());
        vsSsmtp.push_back(Ssmtp());
    }
    // canonical() throws if the folder does not exist, so this has to come after the saves above.
    std::string const sFolder = std::filesystem::canonical(InRoot("/etc")).string() + "/";
    // The first function puts generation 0 back, the second is the child's work of saving and
    // reporting 1 to 3, and the third checks what a run left on disk.
    long const lSteps = NCrashTest::RunEveryStep(
        sFolder, [&] { ASSERT_TRUE(fnSave(0)); },
        [&](NCrashTest::CReporter const& r)
        {
            for (int i = 1; i <= ciGenerations; ++i)
                if (fnSave(i))
                    r.Report(std::to_string(i));
        },
        [&](NCrashTest::SRun const& run, long lRun)
        {
            SCOPED_TRACE("killed at step " + std::to_string(lRun));
            EXPECT_TRUE(run.m_fCompleted || run.m_lSteps == lRun);
            // With no report the files may still be generation 0, so counting starts there.
            std::size_t const uiSaved =
                run.m_Reports.empty() ? 0u : std::stoul(run.m_Reports.back());
            auto const fnOneOf = [&](std::string const& sFile, std::vector<std::string> const& vs) {
                // The two files are judged separately, since a kill between them leaves one new
                // and one old. If the last report was 1, each file may hold generation 1 or 2. The
                // bound keeps the index inside the vector when generation 3 was already reported.
                return sFile == vs[uiSaved] ||
                       (uiSaved < vs.size() - 1 && sFile == vs[uiSaved + 1]);
            };
            EXPECT_TRUE(fnOneOf(Interfaces(), vsInterfaces)) << Interfaces();
            EXPECT_TRUE(fnOneOf(Ssmtp(), vsSsmtp)) << Ssmtp();
            EXPECT_TRUE(!run.m_fCompleted || uiSaved == ciGenerations);
        });
    // Two files over three generations make 6, so this fails if the run met no more than one step
    // for each file saved. It guards against a test that passes because hardly anything was
    // interrupted.
    EXPECT_GT(lSteps, 2 * ciGenerations);
}

TEST_F(NetworkInterface, MailhubLineIsFoundOnlyInItsOwnForm)
{
    // Static, so the pointer from c_str() in the table stays valid. The mailhub line is well
    // formed, but a line of 130 characters comes before it and the server is expected not to be
    // found.
    static std::string const s_sLongLine = std::string(130, '#') + "\nmailhub=x\n";
    // Blanks may come before the key but not between it and the equals sign, and the first match
    // wins. A value with a blank or carriage return in it is refused whole, whereas one that is
    // merely too long is cut to 15 characters.
    struct SCase
    {
        char const* m_pszFile;
        bool m_fFound;
        char const* m_pszServer;
    } const aCases[] = {
        {"root=\n  mailhub=10.0.0.25\n", true, "10.0.0.25"},
        {"mailhub =10.0.0.25\n", false, ""},
        {"=mailhub\nmailhubx=1\n", false, ""},
        {"mailhub=first.example\nmailhub=second\n", true, "first.example"},
        {"mailhub=mail.example.com.very.long\n", true, "mail.example.co"},
        {"mailhub=a b\n", false, ""},
        {"mailhub=10.0.0.25\r\n", false, ""},
        {s_sLongLine.c_str(), false, ""},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszFile);
        WriteInRoot("/etc/ssmtp/ssmtp.conf", c.m_pszFile);
        // A new record for each case, so a server found earlier cannot hide a failed read.
        CNetworkInterface network;
        EXPECT_EQ(network.ReadEMailConfiguration(m_Settings), c.m_fFound);
        EXPECT_STREQ(network.GetEMailServer(), c.m_pszServer);
    }
}

TEST_F(NetworkInterface, MailServerWithBlanksOrControlCharactersIsNotWritten)
{
    // A newline in the name would add a second setting to the mail file, as the "root=" case
    // shows.
    for (char const* psz : {"a b", "x\nroot=evil", "tab\there", "bell\a"})
    {
        SCOPED_TRACE(psz);
        std::filesystem::remove(InRoot("/etc/ssmtp/ssmtp.conf"));
        CNetworkInterface network;
        network.SetEMailServer(psz);
        std::string sError;
        EXPECT_FALSE(network.WriteEMailConfiguration(m_Settings, &sError));
        EXPECT_FALSE(sError.empty());
        // Only the mail setting is pending, so the result is false with or without an error. The
        // flag and the absent file below are what show that nothing was saved.
        EXPECT_FALSE(network.RestartIfChanged(m_Settings));
        EXPECT_TRUE(network.IsEMailChanged());
        EXPECT_FALSE(std::filesystem::exists(InRoot("/etc/ssmtp/ssmtp.conf")));
    }
}

TEST_F(NetworkInterface, SettersCutAtFifteenCharacters)
{
    CNetworkInterface network;
    network.SetEMailServer("mail.example.com.long");
    EXPECT_STREQ(network.GetEMailServer(), "mail.example.co");
    char szField[CNetworkInterface::eAddressSize] = "10.0.0.1";
    // The result tells whether the stored text changed, not whether the copy succeeded or was cut.
    // The same text gives false; the 18 digits give true and leave the first 15.
    EXPECT_FALSE(CNetworkInterface::CopyAddress(szField, "10.0.0.1"));
    EXPECT_TRUE(CNetworkInterface::CopyAddress(szField, "123456789012345678"));
    EXPECT_STREQ(szField, "123456789012345");
}
