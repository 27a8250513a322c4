// Channel 0 end to end on loopback: the desktop side's stand-in peer finds the controller
// with its datagram, connects, resets the link and talks to the start-up channel over the
// controller's TCP server and data link.
#include "commphysicaltcp.h"
#include "commstartupmass.h"
#include "linkpeer.h"
#include "linktestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "linkserver_ref.inc"

using namespace NLinkServerTest;
using NLinkPeer::CLinkLoop;
using NLinkPeer::CLinkPeer;
using NLinkTest::CRecordingChannel;
using NLinkTest::TBytes;

namespace
{
// Exit statuses in the order RecordExit was called. It is a global because the hook is a plain
// function with no object to write to, and SetUp empties it so that one test's exits are not
// counted in the next.
std::vector<int> g_viExits;
void RecordExit(int iStatus)
{
    g_viExits.push_back(iStatus);
}

// Lowest byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34 12.
TBytes U32(std::uint32_t ul)
{
    return {static_cast<unsigned char>(ul), static_cast<unsigned char>(ul >> 8),
            static_cast<unsigned char>(ul >> 16), static_cast<unsigned char>(ul >> 24)};
}

// The reverse of U32, starting at byte i. at() throws on a reply that is too short instead of
// reading past its end. The top byte is cast before the shift because a byte of 0x80 or more,
// promoted to int, would be shifted into the sign bit.
std::uint32_t AsU32(TBytes const& bytes, std::size_t i = 0)
{
    return bytes.at(i) | (bytes.at(i + 1) << 8) | (bytes.at(i + 2) << 16) |
           (static_cast<std::uint32_t>(bytes.at(i + 3)) << 24);
}

// The bytes run 3, 10, 17 and so on. As 7 is odd, each run of 256 bytes holds every byte value
// once, zero and newline included, so a text-minded read or write would show up. The content is
// the same on each call, which lets a test compare the file with a fresh copy.
std::string ProgramImage()
{
    std::string s;
    for (int i = 0; i < 3000; ++i)
        s += static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

// SetUp prepares only the files and the boot settings. Each test calls Start itself, because the
// boot loader flag is fixed when the start-up channel is constructed.
class StartupChannel : public CLinkServerTest
{
protected:
    void SetUp() override
    {
        CLinkServerTest::SetUp();
        // A skip in the base SetUp returns only from that function, so without this check the rest
        // of the setup would still run.
        if (IsSkipped())
            return;
        g_viExits.clear();
        CBootControl::SetExitHook(&RecordExit);
        ASSERT_TRUE(CBootControl::SetBroadcastID("4175", "S123", m_Settings));
        WriteInRoot("/etc/network/interfaces", "auto eth0\niface eth0 inet static\n");
        WriteInRoot(CBootControl::s_szBootVersionFile, "BL V1.02 Jan 05 2019\n");
        WriteInRoot(CBootControl::s_szAppFilename, ProgramImage());
        CBootControl::SetAppVersion("4175 V4.00 Nov 23 2019", m_Settings);
    }

    // The console process's part: server, data link and channel 0 (channels 1-3 record).
    void Start(bool fBootLoader = false)
    {
        // The data link is built on the server and the channels on the data link, each taking a
        // raw pointer to the one before, so this order is required.
        m_pServer = std::make_unique<CCommPhysicalTCP>(m_Settings);
        m_pLink = std::make_unique<CCommDataLink>(m_pServer.get());
        m_pStartup = std::make_unique<CCommStartupMass>(m_pLink.get(), fBootLoader, m_Settings);
        m_pChannel1 = std::make_unique<CRecordingChannel>(m_pLink.get(), 1);
        m_pPeer = std::make_unique<CLinkPeer>(m_Settings);
        m_Loop.Add(m_pServer.get());
        m_Loop.Add(&m_pPeer->m_Physical);
        // Start always ends up with initialisation marked done; a test that wants the other state
        // has to call InitDone(false) after Start.
        CBootControl::InitDone(true);

        // The loop gets a few turns after the datagram so that the server can deal with it before
        // the peer connects.
        ASSERT_TRUE(m_pPeer->SendDatagramBytes(NLinkServerRef::kDatagramMatch));
        m_Loop.Run(5, 2);
        ASSERT_TRUE(m_pPeer->Connect());
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pServer->IsConnected(); }));
        m_pPeer->Reset();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pPeer->IsUp(); }));
    }

    // Sends a request on channel 0 and returns the first reply to arrive, if any.
    bool Request(unsigned char ubID, TBytes const& data, CRecordingChannel::SMessage& reply,
                 unsigned uiMaxSteps = 400)
    {
        CRecordingChannel& channel = m_pPeer->Channel(0);
        // Counted before sending, because the channel keeps its earlier messages. With 2 already
        // held, the reply is the one at index 2, even if several arrive together.
        std::size_t const uiBefore = channel.m_aReceived.size();
        channel.Send(ubID, data);
        // False means that no message came within uiMaxSteps. Tests that expect silence pass a
        // small limit such as 40, since they always use it up, while full download blocks are
        // given 2000.
        if (!m_Loop.RunUntil([&] { return channel.m_aReceived.size() > uiBefore; }, uiMaxSteps))
            return false;
        reply = channel.m_aReceived[uiBefore];
        return true;
    }

    // Declared in the order they depend on each other, so destruction runs backwards: the channels
    // go before the data link, and the data link before the server. The loop comes last and so is
    // destroyed before the objects it was given pointers to.
    std::unique_ptr<CCommPhysicalTCP> m_pServer;
    std::unique_ptr<CCommDataLink> m_pLink;
    std::unique_ptr<CCommStartupMass> m_pStartup;
    std::unique_ptr<CRecordingChannel> m_pChannel1;
    std::unique_ptr<CLinkPeer> m_pPeer;
    CLinkLoop m_Loop;
};
} // namespace

TEST_F(StartupChannel, ResetRequestOnTheStreamIsTheGoldenFrame)
{
    Start();
    ASSERT_FALSE(m_pPeer->m_Physical.m_aFramesSent.empty());
    EXPECT_EQ(m_pPeer->m_Physical.m_aFramesSent[0], NLinkServerRef::kResetRequestFrame);
}

TEST_F(StartupChannel, QueryReplyCarriesStateVersionsCrcAndAddress)
{
    Start();
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(CCommStartupMassBase::eReqQuery, {}, reply));
    EXPECT_EQ(reply.m_ubID, CCommStartupMassBase::eRepQuery);
    EXPECT_EQ(reply.m_Data, NLinkServerRef::kQueryReply);
}

TEST_F(StartupChannel, QueryOfABootLoaderBuildSaysSoAndNotReadyYet)
{
    Start(true);
    CBootControl::InitDone(false);
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(CCommStartupMassBase::eReqQuery, {}, reply));
    // The size is checked first because the two reads below rely on it. The word at 0 is 2 for a
    // boot loader build, and the word at 4 is 0 while initialisation is not done.
    ASSERT_EQ(reply.m_Data.size(), 84u);
    EXPECT_EQ(AsU32(reply.m_Data, 0), 2u);
    EXPECT_EQ(AsU32(reply.m_Data, 4), 0u);
}

TEST_F(StartupChannel, SessionIdIsTheFirstOneReceived)
{
    Start();
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(CCommStartupMassBase::eReqSessionId, U32(0x12345678), reply));
    EXPECT_EQ(reply.m_ubID, CCommStartupMassBase::eRepSessionId);
    EXPECT_EQ(reply.m_Data, U32(0x12345678));
    // The second ID is answered, not ignored, but the answer still carries the first one.
    ASSERT_TRUE(Request(CCommStartupMassBase::eReqSessionId, U32(0x9ABCDEF0), reply));
    EXPECT_EQ(reply.m_Data, U32(0x12345678));
    EXPECT_EQ(m_pStartup->SessionId(), 0x12345678u);
}

TEST_F(StartupChannel, RequestsOfTheWrongSizeAreIgnored)
{
    Start();
    CRecordingChannel::SMessage reply;
    EXPECT_FALSE(Request(CCommStartupMassBase::eReqSessionId, TBytes(8, 1), reply, 40));
    EXPECT_FALSE(Request(CCommStartupMassBase::eReqSessionId, TBytes(2, 1), reply, 40));
    EXPECT_FALSE(Request(CCommStartupMassBase::eReqDownload, TBytes(9, 1), reply, 40));
    EXPECT_FALSE(Request(CCommStartupMassBase::eReqDownloadBlock, TBytes(100, 1), reply, 40));
    EXPECT_FALSE(Request(CCommStartupMassBase::eReqSetIPData, TBytes(8, 1), reply, 40));
    EXPECT_FALSE(Request(CCommStartupMassBase::eReqClearErrors, {}, reply, 40));
    EXPECT_FALSE(Request(99, {}, reply, 40));
    // Neither the 8-byte nor the 2-byte request left a session ID behind. The query that follows
    // shows that the channel still answers and that the ignored requests recorded no error.
    EXPECT_EQ(m_pStartup->SessionId(), 0u);
    ASSERT_TRUE(Request(CCommStartupMassBase::eReqQueryError, {}, reply));
    EXPECT_EQ(reply.m_ubID, CCommStartupMassBase::eRepError);
    EXPECT_EQ(reply.m_Data, U32(0));
}

TEST_F(StartupChannel, RestartHappensWithTheLinkResetThatFollowsTheReply)
{
    struct SCase
    {
        unsigned char m_ubRequest;
        unsigned char m_ubReply;
        bool m_fMarker;
    } const aCases[] = {
        {CCommStartupMassBase::eReqReset, CCommStartupMassBase::eRepReset, false},
        {CCommStartupMassBase::eReqExecute, CCommStartupMassBase::eRepExecute, true},
    };
    Start();
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(static_cast<int>(c.m_ubRequest));
        g_viExits.clear();
        // The selection starts as the opposite of what the request should leave, so the check
        // after the restart cannot pass on the old value.
        ASSERT_TRUE(CBootControl::SetBootSelect(!c.m_fMarker, m_Settings));
        CRecordingChannel::SMessage reply;
        ASSERT_TRUE(Request(c.m_ubRequest, {}, reply));
        EXPECT_EQ(reply.m_ubID, c.m_ubReply);
        EXPECT_TRUE(reply.m_Data.empty());
        m_Loop.Run(10);
        EXPECT_TRUE(g_viExits.empty()) << "only the link reset restarts";
        // Read before the reset so that the final wait sees a new link-up. Both cases share one
        // link, and the next request needs it up again.
        int const iUp = m_pPeer->m_Monitor.m_iLinkUp;
        m_pPeer->Reset();
        ASSERT_TRUE(m_Loop.RunUntil([&] { return !g_viExits.empty(); }));
        EXPECT_EQ(g_viExits, std::vector<int>{255});
        EXPECT_EQ(CBootControl::IsAppSelected(m_Settings), c.m_fMarker);
        // (The test's exit hook returns, so the link comes up again.)
        ASSERT_TRUE(m_Loop.RunUntil([&] { return m_pPeer->m_Monitor.m_iLinkUp > iUp; }));
    }
}

TEST_F(StartupChannel, ApplicationRefusesEveryDownload)
{
    Start();
    CRecordingChannel::SMessage reply;
    // A download request is five bytes: the kind, then the image size as U32 writes it.
    TBytes info = {1};
    TBytes const size = U32(100000);
    info.insert(info.end(), size.begin(), size.end());
    ASSERT_TRUE(Request(CCommStartupMassBase::eReqDownload, info, reply));
    EXPECT_EQ(reply.m_ubID, CCommStartupMassBase::eRepStatus);
    EXPECT_EQ(reply.m_Data, TBytes{1});
    EXPECT_FALSE(m_pStartup->IsDownloading());
    EXPECT_EQ(ReadText(InRoot(CBootControl::s_szAppFilename)), ProgramImage());
}

TEST_F(StartupChannel, BootLoaderBuildTakesADownloadInBlocks)
{
    struct SCase
    {
        // For 100000 bytes, three blocks of 32768 make 98304 and leave 1696 for the last. An image
        // of size 0 is still asked for once, with length 0, and then reported as done.
        std::uint8_t m_ubKind;
        std::uint32_t m_ulSize;
        std::vector<std::uint32_t> m_vulPieces; // lengths asked for, in order
        std::uint8_t m_ubStatus;
    } const aCases[] = {
        {1, 100000, {32768, 32768, 32768, 1696}, 0},
        {1, 0, {0}, 0},
        {0, 100, {}, 1}, // kind 0 is refused even here
    };
    Start(true);
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_ulSize);
        std::string sImage;
        // A different pattern from ProgramImage, so the file SetUp wrote cannot pass for the
        // downloaded one.
        for (std::uint32_t ul = 0; ul < c.m_ulSize; ++ul)
            sImage += static_cast<char>((ul * 13 + 1) & 0xFF);
        TBytes info = {c.m_ubKind};
        TBytes const size = U32(c.m_ulSize);
        info.insert(info.end(), size.begin(), size.end());

        std::vector<std::uint32_t> vulPieces;
        CRecordingChannel::SMessage reply;
        ASSERT_TRUE(Request(CCommStartupMassBase::eReqDownload, info, reply));
        // The channel leads the transfer: each block request names an offset and a length, and the
        // answer to the block sent is either the next request or the final status, which ends the
        // loop.
        while (reply.m_ubID == CCommStartupMassBase::eRepBlockRequest)
        {
            ASSERT_EQ(reply.m_Data.size(), 8u);
            std::uint32_t const ulOffset = AsU32(reply.m_Data, 0);
            std::uint32_t const ulLength = AsU32(reply.m_Data, 4);
            vulPieces.push_back(ulLength);
            // Must hold before the piece is cut out, since iterators past the end of the image
            // would be undefined.
            ASSERT_LE(ulOffset + ulLength, c.m_ulSize);
            TBytes const piece(sImage.begin() + ulOffset, sImage.begin() + ulOffset + ulLength);
            ASSERT_TRUE(Request(CCommStartupMassBase::eReqDownloadBlock, piece, reply, 2000));
        }
        EXPECT_EQ(reply.m_ubID, CCommStartupMassBase::eRepStatus);
        EXPECT_EQ(reply.m_Data, TBytes{c.m_ubStatus});
        EXPECT_EQ(vulPieces, c.m_vulPieces);
        if (c.m_ubStatus == 0)
        {
            EXPECT_EQ(ReadText(InRoot(CBootControl::s_szAppFilename)), sImage);
            // The mask drops the set-ID and sticky bits, leaving the nine access bits. They must
            // be exactly 0700.
            auto const perms =
                std::filesystem::status(InRoot(CBootControl::s_szAppFilename)).permissions() &
                std::filesystem::perms::all;
            EXPECT_EQ(perms, std::filesystem::perms::owner_all);
        }
        EXPECT_FALSE(m_pStartup->IsDownloading());
    }
}

TEST_F(StartupChannel, LinkResetDuringADownloadGivesItUp)
{
    Start(true);
    TBytes info = {1};
    // More than one block of 32768, and none is sent, so the download is still open when the link
    // is reset.
    TBytes const size = U32(70000);
    info.insert(info.end(), size.begin(), size.end());
    CRecordingChannel::SMessage reply;
    ASSERT_TRUE(Request(CCommStartupMassBase::eReqDownload, info, reply));
    ASSERT_EQ(reply.m_ubID, CCommStartupMassBase::eRepBlockRequest);
    EXPECT_TRUE(m_pStartup->IsDownloading());
    m_pPeer->Reset();
    int const iUp = m_pPeer->m_Monitor.m_iLinkUp;
    ASSERT_TRUE(m_Loop.RunUntil(
        [&] { return m_pPeer->m_Monitor.m_iLinkUp > iUp && !m_pStartup->IsDownloading(); }));
    // No reset or execute request came before this link reset, so it must not restart the
    // controller.
    EXPECT_TRUE(g_viExits.empty());
    // A block that comes now belongs to no download.
    EXPECT_FALSE(Request(CCommStartupMassBase::eReqDownloadBlock, TBytes(32768, 1), reply, 40));
}
