// The script channel behind a complete data link, with the desktop side's link stack on a
// simulated reliable medium and the fake clock; its commands go into a real key pipe
// through the slot's queue, which the test reads as the control process would.
#include "csemaphore.h"
#include "eventgroup.h"
#include "keypipequeue.h"
#include "linkharness.h"
#include "scrcommtransportmass.h"
#include "scrsystemarm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "scrstatus_ref.inc"

namespace
{
using NLinkTest::CRecordingChannel;
using NLinkTest::CSimMedium;
using NLinkTest::TBytes;
using B = CScrCommTransportBase;

constexpr int ciChannel = 4;

// Host byte order, as the pipe carries floats: 2.5 is 0, 0, 0x20, 0x40 on a little-endian machine.
TBytes F32(float f)
{
    unsigned char aub[4];
    std::memcpy(aub, &f, 4);
    return TBytes(aub, aub + 4);
}

// A command travels from the desktop stack over side 0 of the medium to m_Link on side 1, into the
// channel, through the queue and into the pipe, where Piped collects it. Replies come back the
// same way and wait in the desktop channel's received list. No control process runs here, so
// whatever changes in the script system was done by the channel or by the test itself.
class ScriptChannel : public ::testing::Test
{
protected:
    ScriptChannel()
        : m_Medium(CSimMedium::eReliable), m_Desktop(m_Medium.Side(0), {ciChannel}, true),
          m_Link(&m_Medium.Side(1)), m_Events(m_Semaphore),
          m_pSystem(std::make_unique<CScrSystemArm>(m_Events, 1))
    {
        int ai[2];
        if (::pipe2(ai, O_CLOEXEC) != 0)
            ADD_FAILURE() << "no pipe";
        m_iRead = ai[0];
        m_iWrite = ai[1];
        ::fcntl(m_iRead, F_SETFL, O_NONBLOCK);
        m_Queue.SetDescriptor(m_iWrite);
        // Made last, as it is given the link, the system and the queue, and the queue already has
        // its descriptor by then.
        m_pChannel = std::make_unique<CScrCommTransportMass>(&m_Link, ciChannel, *m_pSystem,
                                                             static_cast<char>(149), &m_Queue);
    }
    ~ScriptChannel() override
    {
        // The channel goes while the link, the queue and both pipe ends still exist.
        m_pChannel.reset();
        ::close(m_iRead);
        ::close(m_iWrite);
    }
    void SetUp() override
    {
        m_Desktop.m_Link.Init();
        // The link needs simulated time to come up. A failed assertion here keeps the test body
        // from running against a dead link.
        ASSERT_TRUE(NLinkTest::RunUntil(
            m_Medium, [&] { return m_Desktop.m_pMonitor->m_iLinkUp > 0; }, 60000));
        Settle();
        // Drops what the channel sent while the link came up, so that the tests count only their
        // own messages.
        Desktop().m_aReceived.clear();
    }

    CRecordingChannel& Desktop() { return m_Desktop.Channel(ciChannel); }
    // Runs the link until nothing more moves within a while.
    void Settle() { NLinkTest::RunFor(m_Medium, 300); }
    void Send(unsigned char ubID, TBytes const& data = {})
    {
        Desktop().Send(ubID, data);
        Settle();
    }
    std::vector<TBytes> Received(unsigned char ubID)
    {
        std::vector<TBytes> v;
        for (CRecordingChannel::SMessage const& m : Desktop().m_aReceived)
            if (m.m_ubID == ubID)
                v.push_back(m.m_Data);
        return v;
    }
    TBytes Piped()
    {
        TBytes v;
        unsigned char aub[4096];
        ssize_t n;
        // The read end does not block, so the loop ends with an error once the pipe is empty.
        // Reading consumes the bytes: each call returns only what arrived since the last one.
        while ((n = ::read(m_iRead, aub, sizeof aub)) > 0)
            v.insert(v.end(), aub, aub + n);
        return v;
    }
    void Log(unsigned short uiCode)
    {
        CScrLogMonitor& log = m_pSystem->GetLog();
        // Fills the ring's next record in place; it counts as logged only after StoreNextLog.
        log.GetNextLog(0).SetCode(uiCode);
        log.StoreNextLog();
    }
    void Record(unsigned short uiTable, unsigned uiPoints)
    {
        CScrRecData& data = m_pSystem->GetRecData();
        for (unsigned ui = 0; ui < uiPoints; ++ui)
        {
            // Each point carries its own index as value 0, so blocks differ in content; further
            // values are not set here.
            data.GetNextPoint(uiTable).Set(0, static_cast<float>(ui));
            data.StoreNextPoint(uiTable);
        }
    }
    // The order of these members matters: the clock comes before what runs on it, the medium
    // before the two stacks that take its sides, and the events before the script system that
    // refers to them.
    NLinkTest::CFakeClock m_Clock;
    CSimMedium m_Medium;
    NLinkTest::SStack m_Desktop;
    CCommDataLink m_Link;
    CSemaphore m_Semaphore;
    CEventGroup m_Events;
    std::unique_ptr<CScrSystemArm> m_pSystem;
    int m_iRead = -1;
    int m_iWrite = -1;
    CKeyPipeQueue m_Queue;
    std::unique_ptr<CScrCommTransportMass> m_pChannel;
};

TEST_F(ScriptChannel, StatusCarriesTheScriptSystemsFieldsAndTables)
{
    namespace R = NScrStatusRef;
    CScrControl& control = m_pSystem->GetControl();
    // A first wait with another kind and code is begun and ended, so the expected status can match
    // only if it carries the present wait and a counter that has moved on.
    control.StartExternalWait(2, 77);
    control.StopExternalWait();
    control.StartExternalWait(R::kExtKind, R::kExtCode);
    for (unsigned short ui = 0; ui < R::kNextLog; ++ui)
        Log(ui);
    CScrRecData& data = m_pSystem->GetRecData();
    data.Start();
    data.SetNumTables(2);
    for (unsigned short ui = 0; ui < 2; ++ui)
    {
        data.SetupTable(ui, static_cast<unsigned short>(R::kTables[ui].m_uiValues));
        Record(ui, R::kTables[ui].m_uiPoints);
    }
    // Only the records from kOldestLog on stay held.
    char* pCopy = nullptr;
    // Called for its effect on the ring, not for the copy; the array it hands out is the caller's
    // to delete.
    m_pSystem->GetLog().CopyData(R::kOldestLog, &pCopy);
    delete[] pCopy;

    m_pChannel->CheckStatus();
    Settle();
    ASSERT_EQ(Received(B::eStatus).size(), 1u);
    EXPECT_EQ(Received(B::eStatus)[0], TBytes(R::kStatus, R::kStatus + R::kSize));
    EXPECT_EQ(m_pChannel->MessagesPending(), 0);

    // CheckStatus sends only on a change, so the second poll must stay silent until the wait ends.
    // That end shows as kind 0 in byte 12 and a counter one higher in byte 10.
    Desktop().m_aReceived.clear();
    m_pChannel->CheckStatus();
    Settle();
    EXPECT_TRUE(Received(B::eStatus).empty()) << "nothing changed since";
    control.StopExternalWait();
    m_pChannel->CheckStatus();
    Settle();
    ASSERT_EQ(Received(B::eStatus).size(), 1u);
    EXPECT_EQ(Received(B::eStatus)[0].at(12), 0) << "the wait ended";
    EXPECT_EQ(Received(B::eStatus)[0].at(10), R::kExtCounter + 1);
}

TEST_F(ScriptChannel, AStatusAskedForWhileOneIsQueuedGoesAgainUnrefreshed)
{
    // Nothing runs the link between here and Settle, so this status stays queued. The request is
    // therefore passed to the channel directly: Send would settle the link and let the first
    // status leave.
    m_pChannel->UploadStatus();
    m_pSystem->GetControl().StartExternalWait(1, 9);
    // The request as the link delivers it, while the first status has not left.
    m_pChannel->MessageRecieved(B::eReqStatus, nullptr, 0);
    EXPECT_EQ(m_pChannel->MessagesPending(), 2);
    Settle();
    EXPECT_EQ(m_pChannel->MessagesPending(), 0);
    std::vector<TBytes> const v = Received(B::eStatus);
    ASSERT_EQ(v.size(), 2u);
    // Both messages must be the same bytes, although a wait began between them.
    EXPECT_EQ(v[0], v[1]);
    EXPECT_EQ(v[0].at(12), 0) << "the wait began after the first status was made";

    // The change is still there for the next poll, which brings it.
    m_pChannel->CheckStatus();
    Settle();
    ASSERT_EQ(Received(B::eStatus).size(), 3u);
    // Byte 12 is the kind of the wait, 1 as started above.
    EXPECT_EQ(Received(B::eStatus)[2].at(12), 1);
}

TEST_F(ScriptChannel, TwoHundredTablesReportAsTheHundredAndTwentyEightThereAre)
{
    m_pSystem->GetRecData().SetNumTables(200);
    Send(B::eReqStatus);
    ASSERT_EQ(Received(B::eStatus).size(), 1u);
    TBytes const v = Received(B::eStatus)[0];
    // The status has 28 fixed bytes and 8 for each table: 28 + 8 * 128 = 1052. The table count is
    // in bytes 26 and 27, low byte first.
    ASSERT_EQ(v.size(), 28u + 8 * 128);
    EXPECT_EQ(v[26] | (v[27] << 8), 128);
}

TEST_F(ScriptChannel, LogAndBlockRequestsSendCopiesOfTheSharedRecords)
{
    // The records get numbers 0 to 5 and codes 100 to 105. Asking from number 2 must bring four of
    // them, with codes 102 to 105.
    for (unsigned short ui = 0; ui < 6; ++ui)
        Log(static_cast<unsigned short>(100 + ui));
    CScrRecData& data = m_pSystem->GetRecData();
    data.Start();
    data.SetNumTables(1);
    data.SetupTable(0, 2);
    // With two values a point, 90 points spill into a second block: block 1 holds the last 6,
    // which leaves 84 in block 0.
    Record(0, 90);

    Send(B::eReqLogData, {2, 0, 0, 0});
    ASSERT_EQ(Received(B::eLogData).size(), 1u);
    TBytes const log = Received(B::eLogData)[0];
    // These records carry no values, so each is just a header and they can be stepped through at a
    // fixed distance.
    ASSERT_EQ(log.size(), 4u * CScrLogRecord::eHeaderSize);
    for (unsigned ui = 0; ui < 4; ++ui)
    {
        // The record class wants a writable pointer, but only getters are called on it, so the
        // constant bytes stay unchanged.
        CScrLogRecord const record(reinterpret_cast<char*>(
            const_cast<unsigned char*>(log.data() + ui * CScrLogRecord::eHeaderSize)));
        EXPECT_EQ(record.GetNumber(), 2 + ui);
        EXPECT_EQ(record.GetCode(), 102 + ui);
    }
    EXPECT_EQ(m_pSystem->GetLog().GetOldestLogNumber(), 2) << "the records before are dropped";

    // Table 0 and block 1, two bytes each with the low byte first.
    Send(B::eReqTableBlock, {0, 0, 1, 0});
    ASSERT_EQ(Received(B::eTableBlock).size(), 1u);
    CScrRecBlock const* pBlock = data.GetBlock(0, 1);
    // Only the part of the block filled by its 6 points is sent, so the comparison stops there.
    std::size_t const nSize = CScrRecBlock::CalcSize(2, 6);
    TBytes const block(pBlock->Memory(), pBlock->Memory() + nSize);
    EXPECT_EQ(Received(B::eTableBlock)[0], block);
}

TEST_F(ScriptChannel, OperatorCommandsSetTheirEventAndGoDownThePipe)
{
    struct SCase
    {
        char const* m_pszWhat;
        unsigned char m_ubID;
        unsigned char m_ubSub;
        unsigned long m_ulEvents; // set here, before the control process reads anything
    } const aCases[] = {
        {"continue", B::eContinue, 1, CScrControl::eEventContinue},
        {"skip", B::eSkip, 3, CScrControl::eEventSkip},
        {"suspend", B::eSuspend, 4, CScrControl::eEventSuspend},
        {"resume while not suspended", B::eResume, 5, 0},
        {"cancel: the control process's alone", B::eCancel, 6, 0},
        {"done: the control process's alone", B::eDone, 7, 0},
    };
    for (SCase const& c : aCases)
    {
        // Flags outlast a case, so each one starts from none; the pipe is emptied by Piped within
        // the case.
        m_Events.Clear(0xFFFFFFFFul);
        Send(c.m_ubID);
        EXPECT_EQ(Piped(), (TBytes{149, c.m_ubSub})) << c.m_pszWhat;
        // Nothing reads the pipe as a control process here, so a flag found set was set on the
        // channel's side. Resume sets none because the script is not suspended.
        EXPECT_EQ(m_Events.Flags(), c.m_ulEvents) << c.m_pszWhat;
    }
    Send(14);
    EXPECT_EQ(Piped(), TBytes{}) << "an unknown message";
}

TEST_F(ScriptChannel, ContinueWithAValueStoresItBeforeThePipeIsRead)
{
    Send(B::eContinueValue, F32(2.5f));
    // 2.5 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(m_pSystem->GetControl().GetExternalData(), 2.5f);
    EXPECT_EQ(m_Events.Flags(), CScrControl::eEventContinue);
    TBytes expected{149, 2};
    TBytes const value = F32(2.5f);
    expected.insert(expected.end(), value.begin(), value.end());
    EXPECT_EQ(Piped(), expected);
}

TEST_F(ScriptChannel, RequestsLargerThanTheirRecordAndOversizedProgramsGetNoBuffer)
{
    // These requests have four bytes at most and the status request has none, so each length asked
    // for here is too long and must get a null buffer.
    EXPECT_EQ(m_pChannel->GetMemory(B::eReqLogData, 5), nullptr);
    EXPECT_EQ(m_pChannel->GetMemory(B::eReqTableBlock, 8), nullptr);
    EXPECT_EQ(m_pChannel->GetMemory(B::eContinueValue, 5), nullptr);
    EXPECT_EQ(m_pChannel->GetMemory(B::eRunProgram, B::eMaxProgram + 1), nullptr);
    EXPECT_EQ(m_pChannel->GetMemory(B::eReqStatus, 4), nullptr);
    // The data pointer is null, as it would be after a refused buffer, so the length has to be
    // judged before the data is touched.
    m_pChannel->MessageRecieved(B::eRunProgram, nullptr, B::eMaxProgram + 1);
    m_pChannel->MessageRecieved(B::eContinueValue, nullptr, 5);
    EXPECT_EQ(Piped(), TBytes{});
    EXPECT_EQ(m_pSystem->GetControl().GetExternalData(), 0.0f);

    // The first four bytes alone would be a valid 2.5; the fifth makes the message too long, and
    // it must not be cut down to fit.
    Send(B::eContinueValue, TBytes{0, 0, 0x20, 0x40, 9});
    EXPECT_EQ(Piped(), TBytes{}) << "the oversized value is ignored";
    Send(B::eRunProgram, {1, 2, 3});
    // Shows that the channel still works after the refusals: key, sub-command 0, the length 3 in
    // four bytes, then the program.
    EXPECT_EQ(Piped(), (TBytes{149, 0, 3, 0, 0, 0, 1, 2, 3}));
}
} // namespace
