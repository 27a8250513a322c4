// Channel 0 of demo mode's simulated instrument: the desktop's own start-up channel runs a
// whole start-up against it (query, download, execute, query, error query, session id), and
// single requests get the answers of a boot loader.
#include "commstartupfe.h"
#include "demolink_ref.inc"
#include "demophysical4170.h"
#include "localrig.h"
#include "simulatestartuparm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using NLinkTest::TBytes;

namespace
{
TBytes Ref(char const* p, std::size_t n)
{
    return TBytes(reinterpret_cast<unsigned char const*>(p),
                  reinterpret_cast<unsigned char const*>(p) + n);
}

TBytes U32(std::uint32_t ul)
{
    TBytes b(4);
    StoreU32(b.data(), ul);
    return b;
}

// The handshake's steps as the unit's start-up takes them, each noted.
class CDemoHandshake : public CCommStartupFE
{
public:
    CDemoHandshake(CCommDataLink* pLink, std::string sImage)
        : CCommStartupFE(pLink), m_sImage(std::move(sImage))
    {
    }

    // Each callback sends the next request, so the chain goes on only while the answers are right:
    // query, download, execute, query, error query, session id. A wrong answer stops it, and the
    // test then runs into its time limit.
    void OnLinkReady() override
    {
        m_aSteps.push_back("ready");
        SendQuery();
    }
    void OnExecuteDone() override
    {
        // The second query is what brings the CRC of the program now running.
        m_aSteps.push_back("executed");
        SendQuery();
    }
    void BeginDownload() override { StartDownload(m_sImage, 1); }
    void OnQueryReply(unsigned char const* p) override
    {
        m_aSteps.push_back("query");
        // The reply is copied so that the test can compare it after the callback has returned.
        m_aQueries.emplace_back(p, p + eQueryReplySize);
        // Zero in the word at offset 4 is the boot loader's answer and leads to the download.
        // Otherwise a program is running, and the chain goes on only if the word at offset 8 is
        // the image's CRC.
        if (LoadU32(p + 4) == 0)
            BeginDownload();
        else if (LoadU32(p + 8) == NDemoLinkRef::kImageCRC)
            SendErrorQuery();
    }
    void OnBlockSent(std::uint32_t ulOffset, std::uint32_t ulLength) override
    {
        m_aBlocks.push_back({ulOffset, ulLength});
    }
    void OnDownloadDone(std::uint8_t, std::uint8_t ubStatus) override
    {
        m_aSteps.push_back("done " + std::to_string(ubStatus));
        // A status other than 0 is noted but not followed by an execute, so a failed download ends
        // the chain here.
        if (ubStatus == 0)
            SendExecute();
    }
    void OnErrorReply(unsigned char const*) override
    {
        m_aSteps.push_back("error");
        SendSessionId();
    }
    void OnSessionId(std::uint32_t ul) override
    {
        m_aSteps.push_back("session");
        m_ulSessionId = ul;
    }

    std::string m_sImage;
    std::vector<std::string> m_aSteps;
    std::vector<TBytes> m_aQueries;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_aBlocks;
    // Zero stands for no id yet; the test waits for it to change.
    std::uint32_t m_ulSessionId = 0;
};

struct SImageFile
{
    // The process id in the name keeps test processes running side by side from sharing or
    // deleting one another's image. The stream is closed when the constructor ends, so the file is
    // complete before a download opens it.
    SImageFile()
        : m_Path(std::filesystem::temp_directory_path() /
                 ("vtr_demo_image_" + std::to_string(::getpid()) + ".BIN"))
    {
        std::ofstream os(m_Path, std::ios::binary);
        for (unsigned ui = 0; ui < NDemoLinkRef::kImageSize; ++ui)
            os.put(static_cast<char>(NDemoLinkRef::ImageByte(ui)));
    }
    ~SImageFile() { std::filesystem::remove(m_Path); }
    std::filesystem::path m_Path;
};
} // namespace

TEST(SimulateStartupArm, DemoStartUpDownloadsTheImageAndReportsItsCRC)
{
    SLocalLoop loop;
    SImageFile image;
    // Declared in order of use: the link holds the simulator's address and the handshake the
    // link's, so they have to be destroyed in reverse.
    CDemoPhysical4170 demo(1);
    CCommDataLink link(&demo);
    CDemoHandshake handshake(&link, image.m_Path.string());
    handshake.StartLinkWait();
    ASSERT_TRUE(loop.RunUntil([&] { return handshake.m_ulSessionId != 0; }, 20000));

    // The word query appears twice, before the download and after the execute; the two replies are
    // compared one by one below.
    EXPECT_EQ(handshake.m_aSteps, (std::vector<std::string>{"ready", "query", "done 0", "executed",
                                                            "query", "error", "session"}));
    std::vector<std::pair<std::uint32_t, std::uint32_t>> aExpected;
    for (NDemoLinkRef::SBlock const& b : NDemoLinkRef::kBlocks)
        aExpected.emplace_back(b.m_uiOffset, b.m_uiLength);
    EXPECT_EQ(handshake.m_aBlocks, aExpected);
    ASSERT_EQ(handshake.m_aQueries.size(), 2u);
    EXPECT_EQ(handshake.m_aQueries[0], Ref(NDemoLinkRef::kQueryBoot, 84));
    EXPECT_EQ(handshake.m_aQueries[1], Ref(NDemoLinkRef::kQueryApp, 84));
    EXPECT_EQ(handshake.m_ulSessionId, handshake.GetOwnSessionId());
    // The id has to come back in the reply and also be kept by the simulator.
    EXPECT_EQ(demo.GetStartup()->GetSessionId(), handshake.GetOwnSessionId());
    EXPECT_EQ(demo.GetStartup()->GetProgramFlag(), 1u);
}

TEST(SimulateStartupArm, RequestsGetTheAnswersOfABootLoader)
{
    struct SRequest
    {
        unsigned char m_ubID;
        TBytes m_Data;
    };
    struct SReply
    {
        unsigned char m_ubID;
        TBytes m_Data;
        bool operator==(SReply const&) const = default;
    };
    // Builds the message with which the simulator asks for image data: id 7, then offset and
    // length as 32-bit values.
    auto const blockRequest = [](std::uint32_t ulOffset, std::uint32_t ulLength)
    {
        TBytes b = U32(ulOffset);
        TBytes const l = U32(ulLength);
        b.insert(b.end(), l.begin(), l.end());
        return SReply{7, b};
    };
    // A byte 1 and then the image size, low byte first, so 100 bytes. The simulator answers by
    // asking for block (0, 100).
    TBytes const download100 = {1, 100, 0, 0, 0};
    TBytes const boot = Ref(NDemoLinkRef::kQueryBoot, 84);
    // With no image downloaded, the two query replies differ in byte 4 alone: 0 before the
    // execute, 1 after it.
    TBytes application = boot;
    application[4] = 1;
    struct SCase
    {
        char const* m_pszName;
        std::vector<SRequest> m_aRequests;
        std::vector<SReply> m_aReplies;
    };
    // An empty reply list means the request must stay unanswered, as for a session id of 3 bytes.
    // A block of 101 bytes where 100 were asked for is passed over, and the right one after it
    // still completes the download. An empty image still takes one block, of length 0.
    SCase const aCases[] = {
        {"session id", {{17, U32(12345)}}, {{18, U32(12345)}}},
        {"session id of 3 bytes", {{17, {1, 2, 3}}}, {}},
        {"error query", {{11, {}}}, {{15, TBytes(4, 0)}}},
        {"empty image", {{6, {1, 0, 0, 0, 0}}, {8, {}}}, {blockRequest(0, 0), {9, {0}}}},
        {"block larger than asked",
         {{6, download100}, {8, TBytes(101, 7)}, {8, TBytes(100, 7)}},
         {blockRequest(0, 100), {9, {0}}}},
        {"address data and clearing", {{10, TBytes(8, 1)}, {13, {}}}, {}},
        {"reset and execute",
         {{0, {}}, {4, {}}, {2, {}}, {4, {}}},
         {{1, {}}, {14, boot}, {3, {}}, {14, application}}},
    };
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(c.m_pszName);
        // Loop, simulator and stack are new for each case, so a download or execute in one cannot
        // change the answers in the next.
        SLocalLoop loop;
        CDemoPhysical4170 demo(1);
        NLinkTest::SStack pc(demo, {0}, true);
        pc.m_Link.Init();
        ASSERT_TRUE(loop.RunUntil([&] { return pc.m_pMonitor->m_iLinkUp == 1; }, 100));
        for (SRequest const& r : c.m_aRequests)
        {
            pc.Channel(0).Send(r.m_ubID, r.m_Data);
            // Five milliseconds let an answer arrive before the next request goes out, which keeps
            // the replies in the order of the requests.
            loop.RunFor(5);
        }
        std::vector<SReply> aReplies;
        for (auto const& m : pc.Channel(0).m_aReceived)
            aReplies.push_back({m.m_ubID, m.m_Data});
        // The comparison below gives just true or false, so the count is checked separately to
        // show in a failure whether replies are lacking or extra.
        EXPECT_EQ(aReplies.size(), c.m_aReplies.size());
        EXPECT_TRUE(aReplies == c.m_aReplies);
    }
}
