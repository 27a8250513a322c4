// Channel 0 of the desktop against a far end that the tests play by hand: a complete link
// stack on the other side of a reliable simulated medium, whose channel 0 only records
// and sends what each test says.
#include "commstartupfe.h"
#include "linkharness.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace NLinkTest;

namespace
{
// One overridden call on the desktop's endpoint, stamped with fake-clock time. m_aArgs holds the
// call's numbers and m_Record the raw bytes of a message, so a test can compare either without
// knowing the record's layout.
struct SEvent
{
    std::string m_sName;
    std::uint32_t m_ulTime;
    std::vector<std::uint32_t> m_aArgs;
    TBytes m_Record;
};

// Packs each number as four bytes, lowest byte first, whatever the host's byte order: 70000 is
// 0x00011170 and becomes 70 11 01 00.
TBytes U32s(std::initializer_list<std::uint32_t> aul)
{
    TBytes bytes;
    for (std::uint32_t ul : aul)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(ul >> (8 * i)));
    return bytes;
}

// The real endpoint with its report hooks replaced by recorders. Apart from LinkUp, the overrides
// don't call the base, so whatever the base does in those hooks doesn't run in these tests.
class CRecordingStartup : public CCommStartupFE
{
public:
    using CCommStartupFE::CCommStartupFE;

    void LinkUp() override
    {
        // The time is taken before the base reacts, so later reports can be measured from it.
        // Link-ups stay out of m_aEvents; Names() therefore lists reports only.
        m_aLinkUps.push_back(CFakeClock::Now());
        CCommStartupFE::LinkUp();
    }

    // Copies the full fixed record size from the pointer, which lets a test compare the whole
    // payload and not just its first fields.
    void OnBoardInfo(unsigned char const* p) override { Note("board", {}, p, eBoardInfoSize); }
    void OnQueryReply(unsigned char const* p) override { Note("query", {}, p, eQueryReplySize); }
    void OnExtQueryReply(unsigned char const* p) override
    {
        Note("extquery", {}, p, eExtQueryReplySize);
    }
    void OnDownloadStarted(SDownloadInfo const& info, std::string const&) override
    {
        Note("started", {info.m_ubKind, info.m_ulImageSize});
    }
    void OnBlockSent(std::uint32_t ulOffset, std::uint32_t ulLength) override
    {
        Note("block", {ulOffset, ulLength});
    }
    void OnDownloadDone(std::uint8_t ubKind, std::uint8_t ubStatus) override
    {
        // The status is stored both as an argument and as a one-byte record, so that this event
        // can be compared with the message payload like the others.
        Note("done", {ubKind, ubStatus}, &ubStatus, 1);
    }
    void BeginDownload() override { Note("download"); }
    void OnExecuteDone() override { Note("executed"); }
    void OnLinkReady() override { Note("ready"); }
    void OnErrorCounters(unsigned char const* p) override
    {
        Note("counters", {}, p, eErrorCountersSize);
    }
    void OnErrorReply(unsigned char const* p) override { Note("error", {}, p, eErrorReplySize); }
    void OnSessionId(std::uint32_t ul) override
    {
        // The hook gets a decoded number; packing it again gives bytes that can be compared with
        // the payload that was sent.
        TBytes const bytes = U32s({ul});
        Note("session", {ul}, bytes.data(), bytes.size());
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> a;
        for (SEvent const& e : m_aEvents)
            a.push_back(e.m_sName);
        return a;
    }

    std::vector<std::vector<std::uint32_t>> Args() const
    {
        std::vector<std::vector<std::uint32_t>> a;
        for (SEvent const& e : m_aEvents)
            a.push_back(e.m_aArgs);
        return a;
    }

    std::vector<SEvent> m_aEvents;
    std::vector<std::uint32_t> m_aLinkUps;

private:
    // Copies the bytes, so an event doesn't depend on the caller's buffer after the hook returns.
    // A null pointer gives an empty record.
    void Note(char const* pszName, std::vector<std::uint32_t> aArgs = {},
              unsigned char const* p = nullptr, std::size_t n = 0)
    {
        m_aEvents.push_back(
            {pszName, CFakeClock::Now(), std::move(aArgs), p ? TBytes(p, p + n) : TBytes()});
    }
};

// Both ends of one simulated link, with m_Endpoint on side 0 and the hand-played m_Far on side 1.
// A test alternates between calling the endpoint, sending through Far() and running the medium,
// then reads m_aEvents and FarReceived().
struct SRig
{
    SRig()
        : m_Medium(CSimMedium::eReliable), m_Link(&m_Medium.Side(0)),
          m_Far(m_Medium.Side(1), {0}, false)
    {
    }

    CRecordingChannel& Far() { return m_Far.Channel(0); }
    bool RunUntil(std::function<bool()> const& fnDone, std::uint32_t ulMaxMs = 5000)
    {
        // The qualification is needed: inside the struct, the member of the same name hides the
        // namespace's function.
        return NLinkTest::RunUntil(m_Medium, fnDone, ulMaxMs);
    }
    void RunFor(std::uint32_t ulMs) { NLinkTest::RunFor(m_Medium, ulMs); }
    // Reset requests the desktop's link has sent so far.
    int LinkStarts() const
    {
        // Counts over the whole log since the rig was built. A test that has already brought the
        // link up must take the count first and compare against it.
        int i = 0;
        for (CSimMedium::SRecord const& r : m_Medium.m_aLog)
            i += r.m_iFrom == 0 && ControlWord(r.m_Packet) == CCommDataLink::eCtrlResetRequest;
        return i;
    }
    // Returns copies in order of arrival, from the start of the rig and not since the last call.
    // An element reached through the returned vector is gone after the full expression, so keep a
    // copy of it, not a reference.
    std::vector<CRecordingChannel::SMessage> FarReceived(unsigned char ubID) const
    {
        std::vector<CRecordingChannel::SMessage> a;
        for (auto const& m : m_Far.m_mapChannels.at(0)->m_aReceived)
            if (m.m_ubID == ubID)
                a.push_back(m);
        return a;
    }
    // Brings the link up the way a start-up does: the wait, then the link's handshake.
    void LinkReady()
    {
        m_Endpoint.StartLinkWait();
        ASSERT_TRUE(RunUntil([&] { return !m_Endpoint.m_aEvents.empty(); }));
        ASSERT_EQ(m_Endpoint.Names(), std::vector<std::string>{"ready"});
        // Only the events are cleared. m_aLinkUps keeps its first entry, which is why later tests
        // wait for a size of 2 to see the next link-up.
        m_Endpoint.m_aEvents.clear();
    }
    std::string WriteImage(TBytes const& image)
    {
        // The test's name and the process ID keep parallel runs apart. Two calls within one test
        // give the same path, and the second overwrites the first image.
        std::filesystem::path const path =
            std::filesystem::path(::testing::TempDir()) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
             std::to_string(::getpid()) + ".bin");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a download can open it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(image.data()),
                   static_cast<std::streamsize>(image.size()));
        m_aFiles.push_back(path);
        return path.string();
    }
    ~SRig()
    {
        for (auto const& path : m_aFiles)
            std::filesystem::remove(path);
    }

    CFakeClock m_Clock;
    CSimMedium m_Medium;
    // Declaration order matters here: the link holds on to a side of the medium and the endpoint
    // is given the link's address, so each must be built after, and destroyed before, what it
    // uses.
    CCommDataLink m_Link;
    CRecordingStartup m_Endpoint{&m_Link};
    SStack m_Far;
    std::vector<std::filesystem::path> m_aFiles;
};
} // namespace

TEST(StartupChannel, TheWaitStartsTheLinkOnceASecondLater)
{
    struct SCase
    {
        char const* m_pszName;
        bool m_fPeerAnswers;
        std::vector<std::string> m_aEvents;
    };
    for (SCase const& c :
         {SCase{"the link comes up", true, {"ready"}}, SCase{"no link-up", false, {}}})
    {
        SCOPED_TRACE(c.m_pszName);
        SRig t;
        t.m_Medium.Faults(1).m_fStall = !c.m_fPeerAnswers;
        std::uint32_t const ulStart = CFakeClock::Now();
        t.m_Endpoint.StartLinkWait();
        // One millisecond short of the 1000 ms wait, so a wait that ends early shows up as a link
        // start.
        t.RunFor(999);
        EXPECT_EQ(t.LinkStarts(), 0);
        // Up to just before the data link would repeat its own request.
        t.RunFor(1990);
        EXPECT_EQ(t.LinkStarts(), 1);
        // By now 999 + 1990 = 2989 ms have passed. The log's first packet from either side is
        // dated exactly 1000 ms after the start, so nothing went out earlier.
        EXPECT_EQ(t.m_Medium.m_aLog.front().m_ulTime, ulStart + 1000);
        EXPECT_FALSE(t.m_Endpoint.IsLinkWaitRunning());
        EXPECT_EQ(t.m_Endpoint.Names(), c.m_aEvents);
    }
}

TEST(StartupChannel, ALinkUpBeforeTheWaitEndsStopsIt)
{
    SRig t;
    t.m_Endpoint.StartLinkWait();
    t.RunFor(300);
    t.m_Link.Init();
    // The limit puts the link-up at 400 ms at the latest, well before the wait would end at 1000
    // ms; the report can't come from the wait.
    ASSERT_TRUE(t.RunUntil([&] { return !t.m_Endpoint.m_aEvents.empty(); }, 100));
    // Runs far past the 1000 ms mark, where a wait still running would have started the link a
    // second time.
    t.RunFor(3000);
    EXPECT_EQ(t.m_Endpoint.Names(), std::vector<std::string>{"ready"});
    EXPECT_FALSE(t.m_Endpoint.IsLinkWaitRunning());
    EXPECT_EQ(t.LinkStarts(), 1) << "only the test's own start";
}

// The controller acknowledges a reboot request, the endpoint starts the link again at
// once, and the reboot is reported a second after the link is up again, once.
TEST(StartupChannel, ARebootIsReportedASecondAfterTheLinkIsUpAgain)
{
    struct SCase
    {
        bool m_fReset;
        unsigned char m_ubRequest;
        unsigned char m_ubAnswer;
        char const* m_pszReport;
    };
    for (SCase const& c : {SCase{true, 0, 1, "download"}, SCase{false, 2, 3, "executed"}})
    {
        SCOPED_TRACE(c.m_pszReport);
        SRig t;
        t.LinkReady();
        // LinkReady() has already caused link starts, so the restart is counted from here.
        int const iStarts = t.LinkStarts();
        if (c.m_fReset)
            t.m_Endpoint.SendReset();
        else
            t.m_Endpoint.SendExecute();
        ASSERT_TRUE(t.RunUntil([&] { return !t.FarReceived(c.m_ubRequest).empty(); }));
        EXPECT_TRUE(t.FarReceived(c.m_ubRequest)[0].m_Data.empty());
        t.Far().Send(c.m_ubAnswer, {});
        // The first entry is from LinkReady(); the second is the link-up after the reboot.
        ASSERT_TRUE(t.RunUntil([&] { return t.m_Endpoint.m_aLinkUps.size() == 2; }));
        EXPECT_EQ(t.LinkStarts(), iStarts + 1);
        // Five seconds leave room for a second report, or a stray "ready", after the one due at
        // 1000 ms. The exact list below rules out both.
        t.RunFor(5000);
        ASSERT_EQ(t.m_Endpoint.Names(), std::vector<std::string>{c.m_pszReport});
        EXPECT_EQ(t.m_Endpoint.m_aEvents[0].m_ulTime, t.m_Endpoint.m_aLinkUps[1] + 1000);
        EXPECT_FALSE(t.m_Endpoint.IsResetPending() || t.m_Endpoint.IsExecutePending());
    }
}

TEST(StartupChannel, EveryLaterLinkUpIsReportedAgain)
{
    SRig t;
    t.LinkReady();
    // Drops and raises the link directly, without StartLinkWait(), so the new "ready" must come
    // from the link-up itself.
    t.m_Link.Disconnected();
    t.m_Link.Connected();
    ASSERT_TRUE(t.RunUntil([&] { return !t.m_Endpoint.m_aEvents.empty(); }));
    EXPECT_EQ(t.m_Endpoint.Names(), std::vector<std::string>{"ready"});
}

TEST(StartupChannel, TheImageGoesOutInTheBlocksAskedFor)
{
    SRig t;
    TBytes const image = Pattern(70000, 7);
    std::string const sPath = t.WriteImage(image);
    t.LinkReady();
    t.m_Endpoint.StartDownload(sPath, 1);
    ASSERT_TRUE(t.RunUntil([&] { return !t.FarReceived(6).empty(); }));
    // The kind, 1, is followed by the image size with its lowest byte first: 70000 is 0x00011170.
    EXPECT_EQ(t.FarReceived(6)[0].m_Data, (TBytes{0x01, 0x70, 0x11, 0x01, 0x00}));

    struct SBlock
    {
        std::uint32_t m_ulOffset;
        std::uint32_t m_ulLength;
    };
    // The far end chooses offset and length freely: these go backwards, and the second overlaps
    // the first. The third ends exactly at 69900 + 100 = 70000, and the last is empty at the very
    // end, which is still valid.
    SBlock const aBlocks[] = {{31744, 100}, {0, 32768}, {69900, 100}, {70000, 0}};
    for (SBlock const& b : aBlocks)
    {
        SCOPED_TRACE(b.m_ulOffset);
        // The wait is on the number of block messages, because the empty block must be answered
        // too and has no content to look for.
        std::size_t const uiBefore = t.FarReceived(8).size();
        t.Far().Send(7, U32s({b.m_ulOffset, b.m_ulLength}));
        ASSERT_TRUE(t.RunUntil([&] { return t.FarReceived(8).size() > uiBefore; }));
        EXPECT_EQ(
            t.FarReceived(8).back().m_Data,
            TBytes(image.begin() + b.m_ulOffset, image.begin() + b.m_ulOffset + b.m_ulLength));
    }
    t.Far().Send(9, {0});
    ASSERT_TRUE(t.RunUntil([&] { return t.m_Endpoint.m_aEvents.back().m_sName == "done"; }));
    EXPECT_FALSE(t.m_Endpoint.IsDownloading());
    // The first pair is kind and size, the middle ones are offset and length, and the last is the
    // kind given to StartDownload() with the status 0 from message 9.
    EXPECT_EQ(t.m_Endpoint.Args(),
              (std::vector<std::vector<std::uint32_t>>{
                  {1, 70000}, {31744, 100}, {0, 32768}, {69900, 100}, {70000, 0}, {1, 0}}));
}

TEST(StartupChannel, ABlockOutsideTheImageFailsTheDownload)
{
    SRig t;
    struct SCase
    {
        std::uint32_t m_ulOffset;
        std::uint32_t m_ulLength;
    };
    // An empty block is refused too once its offset is past the end, as with 70001. The last two
    // pairs add up to 1 in 32 bits, so a check on a wrapped sum would accept them.
    SCase const aCases[] = {{70000, 1}, {69999, 2},      {70001, 0},
                            {0, 70001}, {0xFFFFFFFF, 2}, {2, 0xFFFFFFFF}};
    std::string const sPath = t.WriteImage(Pattern(70000, 3));
    t.LinkReady();
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_ulOffset) + "+" + std::to_string(c.m_ulLength));
        t.m_Endpoint.m_aEvents.clear();
        // Each pass starts a new download on the same rig, so the failure before it must have left
        // the endpoint ready for another.
        t.m_Endpoint.StartDownload(sPath, 1);
        t.Far().Send(7, U32s({c.m_ulOffset, c.m_ulLength}));
        ASSERT_TRUE(t.RunUntil([&] { return t.m_Endpoint.m_aEvents.size() == 2; }));
        t.RunFor(50);
        // Messages add up over the passes, so this also covers blocks sent late for an earlier
        // case.
        EXPECT_TRUE(t.FarReceived(8).empty());
        ASSERT_EQ(t.m_Endpoint.Names(), (std::vector<std::string>{"started", "done"}));
        std::uint8_t const ubStatus =
            static_cast<std::uint8_t>(t.m_Endpoint.m_aEvents[1].m_aArgs[1]);
        EXPECT_EQ(CCommStartupFE::DownloadStatusText(ubStatus), 2354);
        EXPECT_FALSE(t.m_Endpoint.IsDownloading());
    }
}

TEST(StartupChannel, AnImageThatCannotBeOpenedEndsTheDownloadWithoutARequest)
{
    SRig t;
    t.LinkReady();
    t.m_Endpoint.StartDownload((std::filesystem::path(::testing::TempDir()) /
                                ("absent_" + std::to_string(::getpid()) + ".bin"))
                                   .string(),
                               1);
    t.RunFor(100);
    EXPECT_TRUE(t.Far().m_aReceived.empty());
    EXPECT_EQ(t.m_Endpoint.Names(), (std::vector<std::string>{"started", "done"}));
    // The start is still reported, with kind 1 and size 0, and the end follows with status 2.
    // Nothing reaches the far end.
    EXPECT_EQ(t.m_Endpoint.Args(), (std::vector<std::vector<std::uint32_t>>{{1, 0}, {1, 2}}));
    EXPECT_EQ(CCommStartupFE::DownloadStatusText(2), 2351);
}

TEST(StartupChannel, TheSessionIdRequestCarriesTheSameBytesEveryTime)
{
    // The clock is read on both sides of the rig's construction. The bounds at the end hold only
    // if the ID is a time taken while the endpoint was being built, not when it is sent.
    std::uint32_t const ulBefore = static_cast<std::uint32_t>(std::time(nullptr));
    SRig t;
    std::uint32_t const ulAfter = static_cast<std::uint32_t>(std::time(nullptr));
    t.LinkReady();
    t.m_Endpoint.SendSessionId();
    t.m_Endpoint.SendSessionId();
    ASSERT_TRUE(t.RunUntil([&] { return t.FarReceived(17).size() == 2; }));
    // Restarts the link between requests to show that the ID outlives a new handshake.
    t.m_Link.Init();
    ASSERT_TRUE(t.RunUntil([&] { return t.m_Endpoint.m_aLinkUps.size() == 2; }));
    t.m_Endpoint.SendSessionId();
    ASSERT_TRUE(t.RunUntil([&] { return t.FarReceived(17).size() == 3; }));
    TBytes const first = t.FarReceived(17)[0].m_Data;
    ASSERT_EQ(first.size(), 4u);
    for (auto const& m : t.FarReceived(17))
        EXPECT_EQ(m.m_Data, first);
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 128 or more
    // would be shifted into the sign bit.
    std::uint32_t const ulId =
        first[0] | first[1] << 8 | first[2] << 16 | static_cast<std::uint32_t>(first[3]) << 24;
    EXPECT_GE(ulId, ulBefore);
    EXPECT_LE(ulId, ulAfter);
}

// Each message is taken only at exactly its record's size; anything else is dropped and
// the next message of the right size is read as usual.
TEST(StartupChannel, MessagesOfAnotherSizeThanTheirRecordAreIgnored)
{
    SRig t;
    struct SCase
    {
        unsigned char m_ubID;
        std::size_t m_uiSize;
        char const* m_pszEvent;
    };
    // Rows with an event name give the one accepted size for that ID, and their neighbours are off
    // by a byte or empty. Message 7 needs 8 bytes, while 1 and 3 must be empty, so the sizes here
    // are all wrong for them.
    SCase const aCases[] = {
        {14, 84, "query"},   {14, 83, nullptr},    {14, 85, nullptr},  {14, 0, nullptr},
        {5, 2137, "board"},  {5, 2136, nullptr},   {5, 2138, nullptr}, {16, 2132, "extquery"},
        {16, 2133, nullptr}, {12, 19, "counters"}, {12, 18, nullptr},  {15, 4, "error"},
        {15, 0, nullptr},    {18, 4, "session"},   {18, 3, nullptr},   {18, 8, nullptr},
        {9, 1, "done"},      {9, 2, nullptr},      {9, 0, nullptr},    {7, 9, nullptr},
        {7, 7, nullptr},     {1, 1, nullptr},      {3, 4, nullptr},    {99, 4, nullptr},
    };
    std::string const sPath = t.WriteImage(Pattern(1000, 5));
    t.LinkReady();
    std::uint32_t ulSeed = 100;
    for (SCase const& c : aCases)
    {
        SCOPED_TRACE(std::to_string(c.m_ubID) + " of " + std::to_string(c.m_uiSize));
        // A download is running, so that a block request could be answered.
        t.m_Endpoint.StartDownload(sPath, 1);
        t.m_Endpoint.m_aEvents.clear();
        int const iStarts = t.LinkStarts();
        // A new seed for each row keeps a record left from an earlier row from matching.
        TBytes const payload = Pattern(c.m_uiSize, ++ulSeed);
        t.Far().Send(c.m_ubID, payload);
        // An answer to an ignored message would be out long before this.
        t.Far().Send(15, {0xAA, 0xBB, 0xCC, 0xDD});
        ASSERT_TRUE(t.RunUntil(
            [&] {
                return !t.m_Endpoint.m_aEvents.empty() &&
                       t.m_Endpoint.m_aEvents.back().m_sName == "error";
            }));
        // Needed for the row that itself sends a valid 15: the wait above can end at its "error",
        // before the closing one arrives.
        t.RunFor(50);
        std::vector<std::string> aExpected;
        if (c.m_pszEvent)
            aExpected.push_back(c.m_pszEvent);
        aExpected.push_back("error");
        EXPECT_EQ(t.m_Endpoint.Names(), aExpected);
        if (c.m_pszEvent)
        {
            EXPECT_EQ(t.m_Endpoint.m_aEvents[0].m_Record, payload);
        }
        EXPECT_EQ(t.m_Endpoint.m_aEvents.back().m_Record, (TBytes{0xAA, 0xBB, 0xCC, 0xDD}));
        // A wrongly sized 1 or 3 must not restart the link as a real reboot answer does.
        EXPECT_EQ(t.LinkStarts(), iStarts);
        EXPECT_TRUE(t.FarReceived(8).empty());
    }
}
