// Boot control against a root folder of its own: the marker, version and identity files,
// the program file's CRC, the end of the process through the exit hook, and what discovery
// datagrams do to the address (through recording stand-ins of the network commands).
#include "bootcontrol.h"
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
using SDatagram = CCommTCPBase::SInstrumentIPAddr;

// Exit statuses in the order the hook got them. The hook is a plain function pointer, so its
// record lives at file scope, and SetUp empties it before a test.
std::vector<int> g_viExits;
void RecordExit(int iStatus)
{
    g_viExits.push_back(iStatus);
}

// Fails the test when the bytes are shorter than 12. The check is EXPECT because ASSERT cannot be
// used in a function that returns a value; after a failure the fields stay zero and the test goes
// on.
SDatagram FromBytes(NLinkServerRef::TBytes const& bytes)
{
    SDatagram d;
    EXPECT_TRUE(d.Decode(bytes.data(), bytes.size()));
    return d;
}

constexpr std::uint32_t kLoopback = 0x7F000001; // 127.0.0.1, the desktop side in every test

// Runs against the root folder of m_Settings and replaces the end of the process with RecordExit,
// so Reboot comes back to the test and its status can be compared. The base set-up goes first.
// WriteIdentity stores the words that kDatagramMatch names; its ASSERT leaves only the helper, so
// a test still goes on after a failure there.
class BootControl : public CLinkServerTest
{
protected:
    void SetUp() override
    {
        CLinkServerTest::SetUp();
        g_viExits.clear();
        CBootControl::SetExitHook(&RecordExit);
    }
    void WriteIdentity() { ASSERT_TRUE(CBootControl::SetBroadcastID("4175", "S123", m_Settings)); }
};
} // namespace

TEST_F(BootControl, MarkerSelectsTheProgramAndRebootEndsThroughTheHook)
{
    EXPECT_FALSE(CBootControl::IsAppSelected(m_Settings));
    CBootControl::Reboot(true, m_Settings);
    EXPECT_TRUE(CBootControl::IsAppSelected(m_Settings));
    // The marker's existence is the whole message: it has no content, and its mode is read and
    // write for the owner alone (0600).
    EXPECT_TRUE(std::filesystem::is_empty(InRoot(CBootControl::s_szBootFlagName)));
    EXPECT_EQ((std::filesystem::status(InRoot(CBootControl::s_szBootFlagName)).permissions() &
               std::filesystem::perms::all),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(CBootControl::SetBootSelect(true, m_Settings)); // an existing marker stays
    CBootControl::Reboot(false, m_Settings);
    EXPECT_FALSE(CBootControl::IsAppSelected(m_Settings));
    EXPECT_TRUE(CBootControl::SetBootSelect(false, m_Settings)); // already gone
    // Two entries for the two Reboot calls; the SetBootSelect calls in between move the marker
    // without ending the process.
    EXPECT_EQ(g_viExits, (std::vector<int>{255, 255}));
}

TEST_F(BootControl, InitStateGoesFromSettingUpToReadyOrFailed)
{
    // A later InitDone replaces the state of an earlier one: success gives 1, failure after it
    // gives 2.
    CBootControl::InitDone(true);
    EXPECT_EQ(CBootControl::InitState(), 1);
    CBootControl::InitDone(false);
    EXPECT_EQ(CBootControl::InitState(), 2);
}

TEST_F(BootControl, VersionFileIsRewrittenWhole)
{
    // The old text is longer than the new one and has a second line, so writing over it without
    // truncating the file would leave a visible tail.
    WriteInRoot(CBootControl::s_szAppVersionFile, "4175 V4.00 Nov 23 2019 with a long tail\nold\n");
    CBootControl::SetAppVersion("4175 V4.01 Jan 2 2020", m_Settings);
    EXPECT_EQ(ReadText(InRoot(CBootControl::s_szAppVersionFile)), "4175 V4.01 Jan 2 2020\n");
    // 40 characters are cut to 31, and the line end is added after the cut.
    CBootControl::SetAppVersion(std::string(40, 'v').c_str(), m_Settings);
    EXPECT_EQ(ReadText(InRoot(CBootControl::s_szAppVersionFile)), std::string(31, 'v') + "\n");
    char ac[8];
    // A buffer of 8 gets 7 of the 31 characters and the terminator.
    CBootControl::GetAppVer(ac, sizeof ac);
    EXPECT_STREQ(ac, "vvvvvvv");
}

TEST_F(BootControl, BootVersionIsCutAtTheLineEndAndAtThirtyOneCharacters)
{
    char ac[CBootControl::eVersionSize];
    CBootControl::GetBootVer(ac, sizeof ac, m_Settings);
    EXPECT_STREQ(ac, "") << "missing file";
    WriteInRoot(CBootControl::s_szBootVersionFile, "BL V1.02 Jan 05 2019\r\nmore\n");
    // The missing file above was not remembered as an empty version: this call finds the new file.
    // The text ends before the carriage return, not just before the line feed.
    CBootControl::GetBootVer(ac, sizeof ac, m_Settings); // tried again
    EXPECT_STREQ(ac, "BL V1.02 Jan 05 2019");

    // The version read above is kept, so it has to be dropped before a second file can be seen.
    CBootControl::ForgetCaches();
    WriteInRoot(CBootControl::s_szBootVersionFile, std::string(40, 'b'));
    CBootControl::GetBootVer(ac, sizeof ac, m_Settings);
    EXPECT_EQ(std::string(ac), std::string(31, 'b'));
}

TEST_F(BootControl, ProgramCrcMatchesTheReference)
{
    // 0 stands for a file that cannot be read, and it is not cached, since the next call computes
    // the real value.
    EXPECT_EQ(CBootControl::GetAppCRC(m_Settings), 0) << "missing file";
    std::string sProgram;
    // Must give the same 3000 bytes that kProgramCRC was computed from. The step 7 is odd, so the
    // pattern runs through all 256 byte values before it repeats: 3, 10, 17 and so on up to 255 at
    // i = 36, then 6 at i = 37.
    for (int i = 0; i < 3000; ++i)
        sProgram += static_cast<char>((i * 7 + 3) & 0xFF);
    WriteInRoot(CBootControl::s_szAppFilename, sProgram);
    EXPECT_EQ(CBootControl::GetAppCRC(m_Settings), NLinkServerRef::kProgramCRC);
    WriteInRoot(CBootControl::s_szAppFilename, "changed");
    // The file now differs, but the CRC of the first successful read is what the process goes on
    // reporting.
    EXPECT_EQ(CBootControl::GetAppCRC(m_Settings), NLinkServerRef::kProgramCRC) << "cached";
}

TEST_F(BootControl, IdentityFileRoundTripAndItsWordsChecked)
{
    // Filled beforehand, so that the empty text checked below proves that a failed read clears the
    // word.
    std::string sFirst = "x", sSecond = "y";
    EXPECT_FALSE(CBootControl::GetBroadcastID(&sFirst, &sSecond, m_Settings));
    EXPECT_EQ(sFirst, "");
    WriteIdentity();
    EXPECT_EQ(ReadText(InRoot(CBootControl::s_szBroadcastIDFile)), "4175\nS123\n");
    // A null pointer leaves out a word the caller does not want; the result still speaks for the
    // file.
    EXPECT_TRUE(CBootControl::GetBroadcastID(&sFirst, nullptr, m_Settings));
    EXPECT_EQ(sFirst, "4175");
    // Without the final line feed the file counts as incomplete: the result is false, though the
    // second word is still handed over.
    WriteInRoot(CBootControl::s_szBroadcastIDFile, "4175\nS123");
    EXPECT_FALSE(CBootControl::GetBroadcastID(nullptr, &sSecond, m_Settings)) << "not whole";
    EXPECT_EQ(sSecond, "S123");
    // An empty word, a space or a line feed inside a word would spoil the format of one word to a
    // line, so such a pair is refused before anything is written.
    for (auto [pszFirst, pszSecond] :
         {std::pair{"", "S1"}, std::pair{"41 75", "S1"}, std::pair{"4175", "S\n1"}})
        EXPECT_FALSE(CBootControl::SetBroadcastID(pszFirst, pszSecond, m_Settings)) << pszSecond;
    // Still the hand-written text without its final line feed, so the refused calls did not touch
    // the file.
    EXPECT_EQ(ReadText(InRoot(CBootControl::s_szBroadcastIDFile)), "4175\nS123");
}

TEST_F(BootControl, DatagramMatchesOnlyTheStoredIdentity)
{
    using namespace NLinkServerRef;
    // No identity file: nothing matches, not even two empty fields.
    EXPECT_FALSE(AcceptBroadcast(FromBytes(kDatagramNul), m_Settings));
    EXPECT_FALSE(AcceptBroadcast(FromBytes(kDatagramMatch), m_Settings));
    WriteIdentity();
    EXPECT_TRUE(AcceptBroadcast(FromBytes(kDatagramMatch), m_Settings));
    EXPECT_FALSE(AcceptBroadcast(FromBytes(kDatagramOther), m_Settings));
    // The beginning of a stored word is not enough: the datagram's shorter words match below, once
    // 41 and S1 are stored.
    EXPECT_FALSE(AcceptBroadcast(FromBytes(kDatagramShortWords), m_Settings));
    ASSERT_TRUE(CBootControl::SetBroadcastID("41", "S1", m_Settings));
    EXPECT_TRUE(AcceptBroadcast(FromBytes(kDatagramShortWords), m_Settings));
    // Words longer than a field never match.
    ASSERT_TRUE(CBootControl::SetBroadcastID("41755", "S123", m_Settings));
    // Cut to the field's 4 characters, 41755 would equal 4175; the stored word is compared whole.
    EXPECT_FALSE(AcceptBroadcast(FromBytes(kDatagramMatch), m_Settings));
    SDatagram d;
    // One byte short of the 12 that Decode needs.
    EXPECT_FALSE(d.Decode(kDatagramMatch.data(), 11));
}

TEST_F(BootControl, AssignableAddressesLieInTheSendersNetwork)
{
    std::uint32_t const ulMask = 0xFFFFFF00; // 255.255.255.0
    struct SCase
    {
        char const* m_pszAddress;
        char const* m_pszSender;
        std::uint32_t m_ulMask;
        bool m_fOk;
    } const aCases[] = {
        {"10.1.2.3", "10.1.2.50", ulMask, true},
        {"10.1.3.3", "10.1.2.50", ulMask, false},
        {"10.1.3.3", "10.1.2.50", 0xFFFF0000, true},
        {"0.0.0.0", "10.1.2.50", 0, false},
        {"255.255.255.255", "10.1.2.50", ulMask, false},
        {"10.1.2.255", "10.1.2.50", ulMask, false},
        {"10.1.2.0", "10.1.2.50", ulMask, false},
        {"224.0.0.5", "224.0.0.9", ulMask, false},
        {"240.0.0.5", "240.0.0.9", ulMask, false},
        {"192.168.77.255", "192.168.76.9", 0xFFFFFE00, false},
        {"192.168.76.255", "192.168.76.9", 0xFFFFFE00, true},
        {"10.1.2.3", "10.1.2.50", 0xFF00FF00, false},
    };
    for (SCase const& c : aCases)
    {
        std::uint32_t ulAddress = 0, ulSender = 0;
        ASSERT_TRUE(NIPv4::Parse(c.m_pszAddress, ulAddress));
        ASSERT_TRUE(NIPv4::Parse(c.m_pszSender, ulSender));
        EXPECT_EQ(CBootControl::IsAssignableAddress(ulAddress, ulSender, c.m_ulMask), c.m_fOk)
            << c.m_pszAddress << " from " << c.m_pszSender;
    }
}

TEST_F(BootControl, WhatEachDatagramDoesToTheAddress)
{
    using namespace NLinkServerRef;
    WriteIdentity();
    WriteInRoot("/etc/network/interfaces", "auto eth0\niface eth0 inet static\n");
    struct SCase
    {
        char const* m_pszName;
        SDatagram m_Datagram;
        std::uint32_t m_ulSender;
        // The expected result of HandleBroadcast: true when the address was changed, also when it
        // was changed to get out of another instrument's way.
        bool m_fChanged;
        // The expected output flag. Matching words are not enough for it: a refused address leaves
        // it false.
        bool m_fNamed;
        char const* m_pszWritten; // address line of the rewritten file, or null
        // How far the fake clock must advance: 2000 ms whenever the words match, even if the
        // address is then refused, and nothing for another instrument's datagram.
        std::uint32_t m_ulWaitMs;
    } const aCases[] = {
        {"names it, current address", FromBytes(kDatagramMatch), kLoopback, false, true, nullptr,
         2000},
        {"names it, new address", FromBytes(kDatagramNewAddress), kLoopback, true, true,
         "\taddress 127.0.0.9\n", 2000},
        {"another instrument", FromBytes(kDatagramOther), kLoopback, false, false, nullptr, 0},
        {"another asks this one's address", FromBytes(kDatagramConflict), kLoopback, true, false,
         "\taddress 127.0.0.254\n", 0},
        {"names it, 0.0.0.0", SDatagram::Make("4175", "S123", 0), kLoopback, false, false, nullptr,
         2000},
        {"names it, broadcast", SDatagram::Make("4175", "S123", 0xFFFFFFFF), kLoopback, false,
         false, nullptr, 2000},
        {"names it, net broadcast", SDatagram::Make("4175", "S123", 0x7FFFFFFF), kLoopback, false,
         false, nullptr, 2000},
        {"names it, multicast", SDatagram::Make("4175", "S123", 0xE0000001), kLoopback, false,
         false, nullptr, 2000},
        {"names it, sender elsewhere", FromBytes(kDatagramNewAddress), 0x0A000002, false, false,
         nullptr, 2000},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        ForgetCalls();
        // Put back for each row, since a row that changes the address rewrites the file.
        WriteInRoot("/etc/network/interfaces", "auto eth0\niface eth0 inet static\n");
        std::uint32_t const ulBefore = NLinkTest::CFakeClock::Now();
        // Starts as the opposite of the expected value, so a call that leaves the flag alone
        // fails.
        bool fNamed = !c.m_fNamed;
        std::string sError;
        EXPECT_EQ(
            CBootControl::HandleBroadcast(c.m_Datagram, c.m_ulSender, fNamed, m_Settings, &sError),
            c.m_fChanged)
            << sError;
        EXPECT_EQ(fNamed, c.m_fNamed);
        EXPECT_EQ(NLinkTest::CFakeClock::Now() - ulBefore, c.m_ulWaitMs);
        std::string const sFile = ReadText(InRoot("/etc/network/interfaces"));
        if (c.m_pszWritten)
        {
            EXPECT_NE(sFile.find(c.m_pszWritten), std::string::npos) << sFile;
            EXPECT_NE(sFile.find("iface eth0 inet static\n"), std::string::npos);
            TCalls const vCalls = Calls();
            ASSERT_GE(vCalls.size(), 2u);
            // Just the last two commands are compared, as queries of the interface may come before
            // them. The order matters: eth0 goes down before it comes up with the new address.
            EXPECT_EQ(TCalls(vCalls.end() - 2, vCalls.end()), (TCalls{"ifdown eth0", "ifup eth0"}));
        }
        else
        {
            EXPECT_EQ(sFile, "auto eth0\niface eth0 inet static\n");
            // Without a change the interface may be queried but not taken down; an empty list
            // passes too.
            for (std::string const& s : Calls())
                EXPECT_EQ(s, "ifconfig eth0");
        }
    }
}

TEST_F(BootControl, QueryOfTheAddressReadsTheLiveInterface)
{
    // The file names a method but no address, so the values below can come only from the live
    // interface.
    WriteInRoot("/etc/network/interfaces", "auto eth0\niface eth0 inet static\n");
    std::uint8_t aubAddress[4] = {}, aubMask[4] = {};
    CBootControl::GetIP(aubAddress, aubMask, m_Settings);
    EXPECT_EQ(std::vector<int>(aubAddress, aubAddress + 4), (std::vector<int>{127, 0, 0, 5}));
    EXPECT_EQ(std::vector<int>(aubMask, aubMask + 4), (std::vector<int>{255, 0, 0, 0}));
    // An empty mask text leaves the mask out of the comparison; a given one has to match as well.
    EXPECT_TRUE(CBootControl::IsIP("127.0.0.5", "", m_Settings));
    EXPECT_TRUE(CBootControl::IsIP("127.0.0.5", "255.0.0.0", m_Settings));
    EXPECT_FALSE(CBootControl::IsIP("127.0.0.5", "255.255.0.0", m_Settings));
    EXPECT_FALSE(CBootControl::IsIP("127.0.0.6", "", m_Settings));
}
